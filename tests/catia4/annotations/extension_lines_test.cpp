// Extension and leader line components of V4 annotations: the reach of an
// extension line held to twice the distance to the dimension line, the
// origins of the first and second line, the second line of an angle measured
// from the first origin's radius, single lines and their start, the leader
// polyline's segments across records with their style blocks, and refusals
// (component past the count, leader records past the record).
#include <gtest/gtest.h>

#include <cmath>

#include "base/run_options.h"
#include "catia4/annotations/annotations_test_support.h"
#include "catia4/annotations/dim_text_angle.h"
#include "catia4/annotations/extension_lines.h"

namespace {

class ExtensionLineTest : public AnnotationTest {};

// A distance (ISO) with the parameter sections the counts read.
CatiaAnnotation ext_distance() {
    CatiaAnnotation a;
    a.doubles = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    a.floats.assign(30, 0.0);
    a.shorts.assign(8, 0);
    a.param_bytes.assign(80, 0);
    a.values.resize(1);
    a.geometry_bytes = {{1, 1}};
    return a;
}

// Two extension lines: dimension line from (0, 0) to (10, 0), origins
// (0, -10) and (10, -10).
CatiaAnnotation ext_two_lines() {
    CatiaAnnotation a = ext_distance();
    a.geometry_doubles = {{8, 0.0},  {16, 0.0},  {24, 10.0},  {32, 0.0},
                          {80, 0.0}, {88, -10.0}, {120, 10.0}, {128, -10.0}};
    return a;
}

void ext_expect_points(const double p[6], double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(p[0], x1, 1e-9);
    EXPECT_NEAR(p[1], y1, 1e-9);
    EXPECT_NEAR(p[2], x2, 1e-9);
    EXPECT_NEAR(p[3], y2, 1e-9);
    EXPECT_EQ(p[4], 0.0);
    EXPECT_EQ(p[5], 0.0);
}

TEST_P(ExtensionLineTest, ReachHeldToTwiceTheDistance) {
    open_annotations({ext_two_lines()});
    int32_t line = 0, colour = 0;
    double p[6], t = 0.0;
    // d = 10, b = 2, x = 30: 32 is more than twice 12, so 12.
    ASSERT_EQ(read_extension_line(address(0), 1, 30.0, 2.0, 0.0, &line, p, &t, &colour), 0);
    EXPECT_EQ(line, 1);
    ext_expect_points(p, 0, -10, 0, 2);
    // x = 15: 17 stays.
    ASSERT_EQ(read_extension_line(address(0), 1, 15.0, 2.0, 1.0, &line, p, &t, &colour), 0);
    ext_expect_points(p, 0, -9, 0, 7);
    // x = 5 (or -5): at least d + b.
    ASSERT_EQ(read_extension_line(address(0), 1, -5.0, 2.0, 0.0, &line, p, &t, &colour), 0);
    ext_expect_points(p, 0, -10, 0, 2);
    // The second line from origin 2 towards point 2.
    ASSERT_EQ(read_extension_line(address(0), 2, 15.0, 2.0, 1.0, &line, p, &t, &colour), 0);
    EXPECT_EQ(line, 2);
    ext_expect_points(p, 10, -9, 10, 7);
}

TEST_P(ExtensionLineTest, FreeAttachmentFromTheStoredLengths) {
    // Distance 15 (double 1), gap 1 (float 0), overrun 2 (float 1).
    CatiaAnnotation a = ext_two_lines();
    a.doubles[1] = 15.0;
    a.floats[0] = 1.0f;
    a.floats[1] = 2.0f;
    open_annotations({a});
    int32_t kind = 0;
    double p[6] = {1, 1, 1, 1, 1, 1};
    ASSERT_EQ(annot_free_attach_point(address(0), 1, &kind, p), 0);
    EXPECT_EQ(kind, 1);
    ext_expect_points(p, 0, -9, 0, 7);
    ASSERT_EQ(annot_free_attach_point(address(0), 2, &kind, p), 0);
    ext_expect_points(p, 10, -9, 10, 7);
    // A component past the extension line count fails as the line does.
    EXPECT_EQ(annot_free_attach_point(address(0), 3, &kind, p), -30);
}

// A diameter of sub-type 6 (extension lines inclined to its dimension
// line) with an inclination of 30 degrees among its doubles: the parameter
// reader gives no inclination for this layout (its second double is 0), so
// the free attachment keeps the stored distance, as for any diameter, and
// reads the diameter's own style positions without a complaint.
TEST_P(ExtensionLineTest, InclinedDiameterFreeAttachmentKeepsTheStoredDistance) {
    CatiaAnnotation a = ext_two_lines();
    a.type = 5;
    a.sub_type = 6;
    a.doubles[1] = 15.0;
    a.doubles[2] = kAnnotPi / 6.0;
    a.doubles[3] = kAnnotPi / 6.0;
    a.floats[0] = 1.0f;
    a.floats[1] = 2.0f;
    a.floats[17] = 0.5f;   // the thickness of a sub-type 6 diameter
    open_annotations({a});
    run_options.debug = 1;
    run_options.debug_level = 1;
    LogCapture log;
    int32_t kind = 0;
    double p[6] = {1, 1, 1, 1, 1, 1};
    const int first = annot_free_attach_point(address(0), 1, &kind, p);
    run_options.debug_level = 0;
    run_options.debug = 0;
    ASSERT_EQ(first, 0);
    EXPECT_EQ(kind, 1);
    ext_expect_points(p, 0, -9, 0, 7);
    ASSERT_EQ(annot_free_attach_point(address(0), 2, &kind, p), 0);
    ext_expect_points(p, 10, -9, 10, 7);
    EXPECT_EQ(log.text(), "") << log.text();
}

// The distance of a free extension line by annotation and inclination: a
// sub-type 6 diameter's stored distance over the sine of its inclination;
// lines along the dimension line (sine within 0.0001 of 0), no inclination
// and every other annotation keep the stored distance.
TEST(InclinedAttachDistance, OverTheSineForSubTypeSixDiameters) {
    const struct {
        int32_t type, sub;
        double inclination, expected;
    } cases[] = {
        {5, 6, kAnnotPi / 6.0, 30.0},  {5, 6, kAnnotPi / 2.0, 15.0}, {5, 6, -kAnnotPi / 6.0, -30.0},
        {5, 6, 0.0, 15.0},             {5, 6, kAnnotPi, 15.0},       {5, 6, 0.00005, 15.0},
        {5, 1, kAnnotPi / 6.0, 15.0},  {4, 6, kAnnotPi / 6.0, 15.0}, {1, 6, kAnnotPi / 6.0, 15.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << "/" << c.sub << " at " << c.inclination);
        EXPECT_NEAR(inclined_attach_distance(c.type, c.sub, 15.0, c.inclination), c.expected, 1e-6);
    }
}

TEST_P(ExtensionLineTest, ZeroReachGivesNoNaN) {
    CatiaAnnotation a = ext_two_lines();
    a.geometry_doubles = {{8, 0.0}, {16, 0.0}, {24, 10.0}, {32, 0.0},
                          {80, 0.0}, {88, 0.0}, {120, 10.0}, {128, -10.0}};   // origin 1 on point 1
    open_annotations({a});
    int32_t line = 0, colour = 0;
    double p[6], t = 0.0;
    ASSERT_EQ(read_extension_line(address(0), 1, 5.0, 0.0, 0.0, &line, p, &t, &colour), 0);
    for (double v : p) EXPECT_FALSE(std::isnan(v));
    ext_expect_points(p, 0, 0, 0, 0);
}

// An angle between lines about (0, 0): origins at radii r1 and r2.
CatiaAnnotation ext_angle(double r1, double r2) {
    CatiaAnnotation a = ext_distance();
    a.type = 3;
    a.sub_type = 1;
    // wb = 2: origin 1 at 96, 104, origin 2 at 136, 144; point 2 30 beyond origin 2.
    a.geometry_doubles = {{8, r1 + 30.0}, {16, 0.0}, {24, 0.0}, {32, r2 + 30.0}, {40, 0.0}, {48, 0.0},
                          {96, r1},       {104, 0.0}, {136, 0.0}, {144, r2}};
    return a;
}

TEST_P(ExtensionLineTest, SecondLineOfAnAngleMeasuredFromTheFirstOrigin) {
    open_annotations({ext_angle(30.0, 40.0), ext_angle(40.0, 30.0)});
    int32_t line = 0, colour = 0;
    double p[6], t = 0.0;
    // x = 50 from the first origin (radius 30): the second (radius 40) gets 40.
    ASSERT_EQ(read_extension_line(address(0), 2, 50.0, 0.0, 0.0, &line, p, &t, &colour), 0);
    ext_expect_points(p, 0, 40, 0, 80);
    // The second origin the closer one: 60.
    ASSERT_EQ(read_extension_line(address(1), 2, 50.0, 0.0, 0.0, &line, p, &t, &colour), 0);
    ext_expect_points(p, 0, 30, 0, 90);
    // The first line keeps x.
    ASSERT_EQ(read_extension_line(address(0), 1, 50.0, 0.0, 0.0, &line, p, &t, &colour), 0);
    ext_expect_points(p, 30, 0, 80, 0);
}

TEST_P(ExtensionLineTest, SingleLineAwayFromItsOrigin) {
    CatiaAnnotation a = ext_distance();
    a.geometry_words = {{48, 1}};   // one extension line
    a.geometry_doubles = {{8, 0.0}, {16, 0.0}, {24, 10.0}, {32, 0.0}, {80, 0.0}, {88, -10.0}};
    CatiaAnnotation on = a;         // point 1 on origin 1: towards point 2
    on.geometry_doubles = {{8, 0.0}, {16, -10.0}, {24, 10.0}, {32, -10.0}, {80, 0.0}, {88, -10.0}};
    open_annotations({a, on});
    int32_t line = 0, colour = 0;
    double p[6], t = 0.0;
    ASSERT_EQ(read_extension_line(address(0), 1, 10.0, 0.0, 0.0, &line, p, &t, &colour), 0);
    EXPECT_EQ(line, 1);
    ext_expect_points(p, 0, -10, 0, 0);
    ASSERT_EQ(read_extension_line(address(1), 1, 10.0, 0.0, 0.0, &line, p, &t, &colour), 0);
    ext_expect_points(p, 0, -10, 10, -10);
    EXPECT_EQ(read_extension_line(address(0), 2, 10.0, 0.0, 0.0, &line, p, &t, &colour), -4);
    EXPECT_EQ(read_extension_line(address(0), 0, 10.0, 0.0, 0.0, &line, p, &t, &colour), -4);
}

CatiaAnnotation ext_leader_text() {
    CatiaAnnotation a = ext_distance();
    a.type = 15;
    a.anchor_x = 100.0;
    a.anchor_y = 50.0;
    CatiaAnnotationLeader first;
    first.long_head = true;
    first.thickness = 0.5;
    first.colour = 3;
    first.points = {{1, 2}, {3, 4}};
    CatiaAnnotationLeader second;
    second.points = {{5, 6}, {7, 8}, {9, 10}};
    CatiaAnnotationLeader third;
    third.long_head = true;
    third.thickness = 0.25;
    third.colour = 7;
    third.points = {{11, 12}};
    a.leaders = {first, second, third};
    return a;
}

TEST_P(ExtensionLineTest, LeaderSegmentsAcrossRecords) {
    open_annotations({ext_leader_text()});
    int32_t line = 0, colour = 0;
    double p[6], t = 0.0;
    struct Row {
        int j;
        double x1, y1, x2, y2;
    } rows[] = {
        {1, 3, 4, 1, 2}, {2, 3, 4, 100, 50}, {3, 7, 8, 5, 6}, {4, 9, 10, 7, 8}, {5, 9, 10, 100, 50}, {6, 11, 12, 100, 50},
    };
    for (const Row& r : rows) {
        colour = 0;
        t = 0.0;
        ASSERT_EQ(read_extension_line(address(0), r.j, 0, 0, 0, &line, p, &t, &colour), 0) << r.j;
        ext_expect_points(p, r.x1, r.y1, r.x2, r.y2);
        EXPECT_EQ(line, r.j);
        // The style of the last block passed.
        EXPECT_EQ(colour, r.j == 6 ? 7 : 3) << r.j;
        EXPECT_DOUBLE_EQ(t, r.j == 6 ? 0.25 : 0.5) << r.j;
    }
    EXPECT_EQ(read_extension_line(address(0), 7, 0, 0, 0, &line, p, &t, &colour), -4);
}

TEST_P(ExtensionLineTest, LeaderRecordsPastTheGeometryRecordRefused) {
    CatiaAnnotation a = ext_leader_text();
    a.geometry_words = {{48, 400}};   // more leader records than the record holds
    open_annotations({a});
    int32_t line = 0, colour = 0;
    double p[6], t = 0.0;
    EXPECT_LT(read_extension_line(address(0), 1, 0, 0, 0, &line, p, &t, &colour), 0);
    for (double v : p) EXPECT_EQ(v, 0.0);
}

TEST_P(ExtensionLineTest, ChainLinksOfALoneAnnotation) {
    open_annotations({ext_two_lines()});
    int32_t code = -1, role = -1;
    EXPECT_EQ(owner_terminator_code(address(0), &code), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(annot_link_role(address(0), &role), 0);
    EXPECT_EQ(role, 0);
    EXPECT_EQ(owner_terminator_code(-8, &code), -2);
}

KW_ANNOTATION_FORMS(ExtensionLineTest);

}  // namespace
