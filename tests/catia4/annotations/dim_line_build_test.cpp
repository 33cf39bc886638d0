// Dimension line and leader components of V4 annotations: the main line's
// overruns (shortening, radius variants by standard), the arc's, secondary
// components laid out from the line or the horizontal, leaders from the
// middle of a line or an arc, the second leader segment, the component
// reader's counts, kinds and refusals (index out of range, type 15 left
// alone, degenerate geometry).
#include <gtest/gtest.h>

#include <cmath>

#include "catia4/annotations/annotations_test_support.h"
#include "catia4/annotations/dim_line_build.h"

namespace {

DimLineGeometry line_geometry(int type, double x1, double y1, double x2, double y2, int side = 1) {
    DimLineGeometry g;
    g.type = type;
    g.side = side;
    g.P1[0] = x1;
    g.P1[1] = y1;
    g.P2[0] = x2;
    g.P2[1] = y2;
    return g;
}

// Points within 1e-7: the rules' pi is 3.141592654.
void expect_segment(const double out[6], double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(out[0], x1, 1e-7);
    EXPECT_NEAR(out[1], y1, 1e-7);
    EXPECT_NEAR(out[2], x2, 1e-7);
    EXPECT_NEAR(out[3], y2, 1e-7);
}

TEST(DimLineRules, NegativeFirstOverrunKeepsTheLastPart) {
    double out[6];
    ASSERT_EQ(dim_main_line_rule(line_geometry(1, 0, 0, 20, 0), -5, 0, out), 0);
    expect_segment(out, 15, 0, 20, 0);
    DimLineGeometry g = line_geometry(4, 0, 0, 20, 0);
    g.sub = 4;
    ASSERT_EQ(dim_main_line_rule(g, -5, 0, out), 0);
    expect_segment(out, 0, 0, 5, 0);
}

TEST(DimLineRules, OverrunsExtendByTheSide) {
    double out[6];
    ASSERT_EQ(dim_main_line_rule(line_geometry(1, 0, 0, 10, 0, 1), 2, 3, out), 0);
    expect_segment(out, -2, 0, 13, 0);
    ASSERT_EQ(dim_main_line_rule(line_geometry(1, 0, 0, 10, 0, 2), 2, 3, out), 0);
    expect_segment(out, -3, 0, 12, 0);
    ASSERT_EQ(dim_main_line_rule(line_geometry(1, 0, 0, 10, 0), 0, 1, out), 0);
    expect_segment(out, -1, 0, 11, 0);
    // A radius extends one end only.
    ASSERT_EQ(dim_main_line_rule(line_geometry(4, 0, 0, 10, 0, 2), 0, 1, out), 0);
    expect_segment(out, 0, 0, 11, 0);
    // A negative second overrun keeps the last |b|.
    ASSERT_EQ(dim_main_line_rule(line_geometry(1, 0, 0, 10, 0), 0, -4, out), 0);
    expect_segment(out, 6, 0, 10, 0);
}

TEST(DimLineRules, RadiusWithoutFirstOverrunByStandard) {
    double out[6];
    for (bool ansi : {false, true}) {
        DimLineGeometry g = line_geometry(4, 0, 0, 10, 0);
        g.sub = 2;
        g.ansi = ansi;
        ASSERT_EQ(dim_main_line_rule(g, 0.00001, 3, out), 0);
        expect_segment(out, 13, 0, 0, 0);
    }
    DimLineGeometry g = line_geometry(4, 0, 0, 10, 0);
    g.sub = 2;
    g.ansi = true;
    g.n_sec = 1;
    ASSERT_EQ(dim_main_line_rule(g, 0, 3, out), 0);
    expect_segment(out, 0, 0, 13, 0);
}

TEST(DimLineRules, CoincidentPointsWithOverrunRefused) {
    double out[6];
    EXPECT_EQ(dim_main_line_rule(line_geometry(1, 1, 1, 1, 1), 0, 2, out), KW_DIM_LINE_DEGENERATE);
    EXPECT_EQ(dim_main_line_rule(line_geometry(1, 1, 1, 1, 1), 0, 0, out), 0);
}

TEST(DimLineRules, ArcOverrunsTurnAboutTheCentre) {
    // Quarter arc of radius 10 from (10, 0) to (0, 10).
    DimLineGeometry g = line_geometry(3, 10, 0, 0, 10, 1);
    double out[6];
    const double s = 10 * 3.141592654 / 2;   // a quarter turn of arc length
    ASSERT_EQ(dim_main_arc_rule(g, s, 0, out), 0);
    expect_segment(out, 0, -10, 0, 10);
    ASSERT_EQ(dim_main_arc_rule(g, -s, 0, out), 0);   // only the last quarter: the whole arc
    expect_segment(out, 10, 0, 0, 10);
    g.P1[0] = 0;   // P1 on the centre: no radius
    EXPECT_EQ(dim_main_arc_rule(g, 1, 0, out), KW_DIM_LINE_DEGENERATE);
}

TEST(DimLineRules, SecondaryOnSideOneFromTheHorizontal) {
    dim_line_params q;
    q.length1 = 5;
    q.orient2 = 2;
    double out[6];
    ASSERT_EQ(dim_secondary_rule(line_geometry(1, 0, 0, 10, 0, 1), q, out), 0);
    expect_segment(out, 0, 0, -5, 0);   // laid out towards negative x
    DimLineGeometry arc = line_geometry(3, 10, 0, 0, 10, 1);
    ASSERT_EQ(dim_secondary_arc_rule(arc, q, out), 0);
    expect_segment(out, 10, 0, 15, 0);  // towards positive x on an arc
    q.orient2 = 1;
    ASSERT_EQ(dim_secondary_rule(line_geometry(1, 0, 0, 10, 0, 2), q, out), 0);
    expect_segment(out, 10, 0, 15, 0);  // along the line
}

TEST(DimLineRules, LeaderFromTheMiddle) {
    double out[6];
    // Side 2: the angle is taken as it is from the line's direction.
    ASSERT_EQ(dim_leader_rule(line_geometry(1, 0, 0, 10, 0, 2), 4, 3.141592654 / 2, out), 0);
    expect_segment(out, 5, 0, 5, 4);
    // Side 1: pi - angle.
    ASSERT_EQ(dim_leader_rule(line_geometry(1, 0, 0, 10, 0, 1), 4, 0, out), 0);
    expect_segment(out, 5, 0, 1, 0);
    // A chamfer starts at its first point.
    ASSERT_EQ(dim_leader_rule(line_geometry(6, 0, 0, 10, 0, 1), 4, 0, out), 0);
    expect_segment(out, 0, 0, 4, 0);
}

TEST(DimLineRules, LeaderFromTheMiddleOfAnArc) {
    DimLineGeometry g = line_geometry(3, 10, 0, 0, 10, 1);
    double out[6];
    // Radial (alpha pi/2: gamma 0) from the arc's middle.
    ASSERT_EQ(dim_leader_arc_rule(g, 2, 3.141592654 / 2, out), 0);
    const double m = 10 / std::sqrt(2.0), e = 12 / std::sqrt(2.0);
    expect_segment(out, m, m, e, e);
    // A chord longer than the diameter is refused.
    g.P2[0] = -30;
    g.P2[1] = 0;
    EXPECT_EQ(dim_leader_arc_rule(g, 2, 0, out), KW_DIM_LINE_DEGENERATE);
}

TEST(DimLineRules, SecondSegmentFromTheHorizontal) {
    dim_line_params q;
    q.angle1 = 3.141592654 / 2;
    q.angle2 = 0;
    q.orient2 = 2;
    double out[6];
    // Side 2: first segment up from the middle, then 3 to the right.
    ASSERT_EQ(dim_second_segment_rule(line_geometry(1, 0, 0, 10, 0, 2), q, 4, 3, out), 0);
    expect_segment(out, 5, 4, 8, 4);
    // Side 1: an angle of exactly 0 becomes pi.
    ASSERT_EQ(dim_second_segment_rule(line_geometry(1, 0, 0, 10, 0, 1), q, 4, 3, out), 0);
    expect_segment(out, 5, 4, 2, 4);
}

TEST(DimLineRules, StepRotated) {
    const double P[2] = {1, 1}, d[2] = {1, 0};
    double out[2];
    step_rotated(P, 2, 3.141592654 / 2, d, out);
    EXPECT_NEAR(out[0], 1, 1e-9);
    EXPECT_NEAR(out[1], 3, 1e-9);
    EXPECT_STREQ(dim_line_component_name(3), "main component of the leader");
}

using LineBuildTest = AnnotationTest;

CatiaAnnotation line_annotation(int type, int b5 = 0) {
    CatiaAnnotation a;
    a.type = type;
    a.doubles.assign(8, 0.0);
    a.floats.assign(40, 0.0);
    a.shorts.assign(10, 0);
    a.param_bytes.assign(60, 0);
    a.values.resize(1);
    a.geometry_bytes = {{1, 1}, {2, 1}, {5, b5}};
    a.geometry_doubles = {{8, 0.0}, {16, 0.0}, {24, 20.0}, {32, 0.0}};
    a.floats[5] = 2.0;    // second overrun (ISO, no counts)
    a.floats[27] = 0.5;   // thickness of types 1 and 2
    a.shorts[5] = 3;      // colour
    return a;
}

TEST_P(LineBuildTest, MainComponentOfADistance) {
    open_annotations({line_annotation(1)});
    dim_line_component c;
    ASSERT_EQ(read_dim_line_component(address(0), 1, &c), 0);
    EXPECT_EQ(c.kind, KW_DIM_MAIN_COMPONENT);
    EXPECT_EQ(c.plot_type, 1);
    expect_segment(c.points, -2, 0, 22, 0);
    EXPECT_EQ(c.points[4], 0.0);
    EXPECT_NEAR(c.thickness, 0.5, 1e-6);
    EXPECT_EQ(c.colour, 3);
    EXPECT_EQ(c.texture, 1);
    int32_t plot = 0;
    double points[6] = {};
    ASSERT_EQ(get_reference_line(address(0), 1, &plot, points), 0);
    EXPECT_EQ(plot, 1);
    expect_segment(points, -2, 0, 22, 0);
    EXPECT_EQ(get_reference_line(address(0), 5, &plot, points), -6);
}

TEST_P(LineBuildTest, IndexOutOfRange) {
    open_annotations({line_annotation(2), line_annotation(1, 1)});
    dim_line_component c;
    EXPECT_EQ(read_dim_line_component(address(0), 101, &c), -6);
    EXPECT_EQ(read_dim_line_component(address(0), 2, &c), -6);
    EXPECT_EQ(read_dim_line_component(address(0), 0, &c), -6);
    // Byte 5 = 1: the lowest bit is cleared, no secondary component.
    EXPECT_EQ(read_dim_line_component(address(1), 2, &c), -6);
}

TEST_P(LineBuildTest, SecondaryComponentFromTheCount) {
    CatiaAnnotation a = line_annotation(1, 3);   // n_sec = 2
    a.floats[16] = 6.0;      // stage 2 length (ISO type 1: p = s + 16)
    a.param_bytes[25] = 1;   // stored length
    a.floats[9] = 0.0;       // first overrun
    open_annotations({a});
    dim_line_component c;
    ASSERT_EQ(read_dim_line_component(address(0), 2, &c), 0);
    EXPECT_EQ(c.kind, KW_DIM_SECONDARY_COMPONENT);
    // Side 1, from the horizontal: from P1' towards negative x.
    expect_segment(c.points, -2, 0, -8, 0);
}

TEST_P(LineBuildTest, ChamferWithLeaderSegments) {
    // Byte 69 = 2: byte 5 counts leader segments; component 1 is the first
    // segment (kind 1), component 2 the second (kind 2). ISO type 6, stage 2:
    // first overrun F[9], stored length (B[31] = 1) F[18].
    CatiaAnnotation a = line_annotation(6, 2);
    a.geometry_bytes.push_back({69, 2});
    a.floats[9] = 3.0;
    a.param_bytes[31] = 1;
    a.floats[18] = 4.0;
    open_annotations({a});
    dim_line_component c;
    ASSERT_EQ(read_dim_line_component(address(0), 1, &c), 0);
    EXPECT_EQ(c.kind, KW_DIM_MAIN_COMPONENT);
    expect_segment(c.points, 0, 0, 3, 0);
    ASSERT_EQ(read_dim_line_component(address(0), 2, &c), 0);
    EXPECT_EQ(c.kind, KW_DIM_SECONDARY_COMPONENT);
    expect_segment(c.points, 3, 0, 7, 0);
    EXPECT_EQ(read_dim_line_component(address(0), 3, &c), -6);
}

TEST_P(LineBuildTest, TextWithLeaderLeftAlone) {
    CatiaAnnotation a = line_annotation(15);
    open_annotations({a});
    dim_line_component c;
    c.kind = 77;
    EXPECT_EQ(read_dim_line_component(address(0), 1, &c), 0);
    EXPECT_EQ(c.kind, 77);
}

TEST_P(LineBuildTest, MissingRecords) {
    CatiaAnnotation no_geometry = line_annotation(1);
    no_geometry.has163 = false;
    CatiaAnnotation angle = line_annotation(3);
    angle.has164 = false;
    CatiaAnnotation no_header = line_annotation(1);
    no_header.has160 = false;
    open_annotations({no_geometry, angle, no_header});
    dim_line_component c;
    EXPECT_EQ(read_dim_line_component(address(0), 1, &c), -4);
    EXPECT_EQ(read_dim_line_component(address(1), 1, &c), -2);
    EXPECT_EQ(read_dim_line_component(address(2), 1, &c), -7);
}

KW_ANNOTATION_FORMS(LineBuildTest);

}  // namespace
