// Dimension lines cut by the text mask, their angles and the geometry
// counts of V4 annotations: a straight line crossing the mask once, twice,
// three or four times, crossings before the start or after the end, arcs
// cut at the mask corners (unwrapped past 2 pi), the polar angle rule, the
// mask information by standard, and the score count (no frame flag, a
// chamfer's doubled count).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "catia4/annotations/annotation_geometry_counts.h"
#include "catia4/annotations/annotation_lines.h"
#include "catia4/annotations/annotations_test_support.h"
#include "catia4/annotations/dim_text_engine.h"
#include "catia4/annotations/text_mask_box.h"
#include "catia4/annotations/annotation_reader.h"
#include "gco/gco_block.h"
#include "gco/objects/dimension2.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The edges of the box [x0, x1] x [y0, y1], corner 1 top-left onwards.
void lines_box_edges(double x0, double y0, double x1, double y1, double e[4][4]) {
    const double c[4][2] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    for (int k = 0; k < 4; ++k) {
        e[k][0] = c[k][0];
        e[k][1] = c[k][1];
        e[k][2] = c[(k + 1) % 4][0];
        e[k][3] = c[(k + 1) % 4][1];
    }
}

TEST(MaskLinePieces, TwoCrossingsCutTheLine) {
    double e[4][4];
    lines_box_edges(4, -1, 6, 1, e);
    const double p[6] = {0, 0, 10, 0, 0, 0};
    double pieces[2][6];
    bool cut = false;
    ASSERT_EQ(mask_line_pieces(p, e, 4, pieces, &cut), 2);
    EXPECT_TRUE(cut);
    EXPECT_DOUBLE_EQ(pieces[0][0], 0);
    EXPECT_DOUBLE_EQ(pieces[0][2], 4);
    EXPECT_DOUBLE_EQ(pieces[1][0], 10);
    EXPECT_DOUBLE_EQ(pieces[1][2], 6);
    // The other way round: the nearer crossing is still the one at the start.
    const double q[6] = {10, 0, 0, 0, 0, 0};
    ASSERT_EQ(mask_line_pieces(q, e, 4, pieces, &cut), 2);
    EXPECT_DOUBLE_EQ(pieces[0][2], 6);
    EXPECT_DOUBLE_EQ(pieces[1][2], 4);
}

TEST(MaskLinePieces, OtherCrossingCountsKeepTheLineWhole) {
    const double p[6] = {0, 0, 10, 0, 0, 0};
    double pieces[2][6];
    bool cut = true;
    // Once: a single edge across the line.
    double one[1][4] = {{5, -1, 5, 1}};
    ASSERT_EQ(mask_line_pieces(p, one, 1, pieces, &cut), 1);
    EXPECT_FALSE(cut);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(pieces[0][c], p[c]);
    // Three: a box whose corner lies on the line counts its two edges there.
    double three[4][4] = {{5, 1, 6, 0}, {6, 0, 5, -1}, {4, -1, 4, 1}, {0, 5, 1, 5}};
    ASSERT_EQ(mask_line_pieces(p, three, 4, pieces, &cut), 1);
    EXPECT_FALSE(cut);
    // Four: a diamond standing on the line with corners on it.
    double four[4][4] = {{5, 1, 6, 0}, {6, 0, 5, -1}, {5, -1, 4, 0}, {4, 0, 5, 1}};
    ASSERT_EQ(mask_line_pieces(p, four, 4, pieces, &cut), 1);
    EXPECT_FALSE(cut);
    // None: a line parallel to two edges and away from the box.
    double e[4][4];
    lines_box_edges(4, 3, 6, 5, e);
    ASSERT_EQ(mask_line_pieces(p, e, 4, pieces, &cut), 1);
    EXPECT_FALSE(cut);
}

TEST(MaskLinePieces, CrossingsOutsideTheLineDropAPiece) {
    double e[4][4];
    const double p[6] = {0, 0, 10, 0, 0, 0};
    double pieces[2][6];
    bool cut = false;
    // Both before the start: only the piece from the end.
    lines_box_edges(-6, -1, -2, 1, e);
    ASSERT_EQ(mask_line_pieces(p, e, 4, pieces, &cut), 1);
    EXPECT_TRUE(cut);
    EXPECT_DOUBLE_EQ(pieces[0][0], 10);
    EXPECT_DOUBLE_EQ(pieces[0][2], -2);
    // Both after the end: only the piece from the start.
    lines_box_edges(12, -1, 14, 1, e);
    ASSERT_EQ(mask_line_pieces(p, e, 4, pieces, &cut), 1);
    EXPECT_DOUBLE_EQ(pieces[0][0], 0);
    EXPECT_DOUBLE_EQ(pieces[0][2], 12);
    // A crossing exactly at the start drops the first piece.
    lines_box_edges(0, -1, 3, 1, e);
    ASSERT_EQ(mask_line_pieces(p, e, 4, pieces, &cut), 1);
    EXPECT_DOUBLE_EQ(pieces[0][0], 10);
    EXPECT_DOUBLE_EQ(pieces[0][2], 3);
}

TEST(MaskArcAngles, CornersBelowTheEndCutTheArc) {
    // Arc of radius 10 about the origin from 0 to 90 degrees.
    const double p[6] = {10, 0, 0, 10, 0, 0};
    double a_s = 0.0, a_e = kPi / 2;
    // All corners at polar angles above the end: the arc stays whole.
    double above[2][4] = {{-1, 1, -2, 1}, {-1, -1, -1, -2}};
    mask_arc_angles(p, above, 2, 0.0, &a_s, &a_e);
    EXPECT_NEAR(a_e, kPi / 2, 1e-12);
    a_s = 0.0;
    // One corner at 45 degrees: the end angle drops to it.
    double one[1][4] = {{5, 5, 6, 6}};
    mask_arc_angles(p, one, 1, 0.0, &a_s, &a_e);
    EXPECT_NEAR(a_e, kPi / 4, 1e-12);
    EXPECT_NEAR(a_s, kPi / 4, 1e-12);
}

TEST(MaskArcAngles, UnwrappedArcShiftsTheCorners) {
    // From 270 to 90 degrees through 0: unwrapped by 2 pi.
    const double p[6] = {0, -10, 0, 10, 0, 0};
    double a_s = 1.5 * kPi, a_e = 0.5 * kPi + 2 * kPi;
    // A corner at 10 degrees lies inside the arc once shifted.
    const double r = 5.0;
    double corner[1][4] = {{r * std::cos(kPi / 18), r * std::sin(kPi / 18), 0, 0}};
    mask_arc_angles(p, corner, 1, 2 * kPi, &a_s, &a_e);
    EXPECT_NEAR(a_e, kPi / 18 + 2 * kPi, 1e-12);
    EXPECT_NEAR(a_s, kPi / 18 + 2 * kPi, 1e-12);
}

TEST(AnnotPolarAngle, Quadrants) {
    EXPECT_DOUBLE_EQ(annot_polar_angle(1, 0), 0.0);
    EXPECT_NEAR(annot_polar_angle(0, 1), kPi / 2, 1e-15);
    EXPECT_NEAR(annot_polar_angle(-1, 0), kPi, 1e-15);
    EXPECT_NEAR(annot_polar_angle(0, -1), 1.5 * kPi, 1e-15);
    EXPECT_NEAR(annot_polar_angle(1, -1), 1.75 * kPi, 1e-15);
    EXPECT_EQ(annot_polar_angle(1e-6, -1e-6), 0.0);
}

TEST(StoreLines, ArcOnItsCentreIsRefused) {
    dimension2* dim = create_dimension2(-1);
    ASSERT_TRUE(dim);
    // Start on the centre: no radius to draw or cut it by.
    double p[6] = {0, 0, 10, 0, 0, 0};
    EXPECT_EQ(dr_cat_dim_store_lines_v4(0, 1, 0, 1, 0.2, 0, 1, 2, p, 0, 0, false, dim, 0), -1);
    // End on the centre.
    double q[6] = {10, 0, 5, 5, 5, 5};
    EXPECT_EQ(dr_cat_dim_store_lines_v4(0, 1, 0, 1, 0.2, 0, 1, 2, q, 0, 0, false, dim, 0), -1);
    EXPECT_EQ(dim->ngraphics, 0);
    // A proper arc is stored whole without a mask.
    double r[6] = {10, 0, 0, 10, 0, 0};
    EXPECT_EQ(dr_cat_dim_store_lines_v4(0, 1, 0, 1, 0.2, 0, 1, 2, r, 0, 0, false, dim, 0), 0);
    ASSERT_EQ(dim->ngraphics, 1);
    EXPECT_EQ(dim->graphics[0]->sub_type, 1);
    free_dimension2(&dim);
}

class AnnotationLinesTest : public AnnotationTest {};

CatiaAnnotation lines_plain_distance(int standard = 1) {
    CatiaAnnotation a;
    a.standard = standard;
    a.doubles = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    a.floats.assign(30, 0.0);
    a.shorts.assign(8, 0);
    a.param_bytes.assign(80, 0);
    a.values.resize(1);
    return a;
}

TEST_P(AnnotationLinesTest, MaskPointsOnlyUnderAnsi) {
    open_annotations({lines_plain_distance(1), lines_plain_distance(2), lines_plain_distance(3)});
    for (size_t k = 0; k < 3; ++k) {
        int32_t type = 9, points = 9, reserved = 9, status = 9;
        cygami(0, entity(k), 1, &type, &points, &reserved, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(type, 0);
        EXPECT_EQ(reserved, 0);
        EXPECT_EQ(points, k == 1 ? 4 : 0) << k;
    }
    // A non-ANSI annotation has no mask edge.
    int32_t found = 9, status = 9;
    double v[6] = {1, 1, 1, 1, 1, 1};
    cygamg(0, entity(0), 1, 1, &found, v, &status);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(status, 0);
    for (double x : v) EXPECT_EQ(x, 0.0);
}

TEST_P(AnnotationLinesTest, ScoreCountNeedsTheFrameFlag) {
    CatiaAnnotation a = lines_plain_distance();
    a.param_bytes[3] = 2;
    open_annotations({a});
    int32_t n = -1;
    EXPECT_EQ(annot_score_count(address(0), &n), 0);
    EXPECT_EQ(n, 0);
}

// A framed chamfer (token of shape 3) with main score code 2.
CatiaAnnotation lines_framed_chamfer(int value_mode) {
    CatiaAnnotation a = lines_plain_distance();
    a.type = 6;
    a.value_mode = value_mode;
    a.values.resize(2);
    a.tokens = {{(8 << 8) | (4 << 4) | 9, 0, 0, 0, 0, 0, 0, 0, 0x0017, 0, 0}};
    a.param_bytes[3] = 2;
    a.param_bytes[17] = 1;    // dual score code (byte 3G + 11 + 6)
    return a;
}

TEST_P(AnnotationLinesTest, ChamferValueModeFourDoublesTheScores) {
    open_annotations({lines_framed_chamfer(1), lines_framed_chamfer(4)});
    int32_t n = -1;
    ASSERT_EQ(annot_score_count(address(0), &n), 0);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(annot_score_count(address(1), &n), 0);
    EXPECT_EQ(n, 2);
}

// A distance whose main component runs from (x1, 0) to (x2, 0) before its
// 2 mm overruns, with origins for two extension lines.
CatiaAnnotation lines_line_annotation(double x1, double x2) {
    CatiaAnnotation a;
    a.type = 1;
    a.doubles.assign(8, 0.0);
    a.floats.assign(40, 0.0);
    a.shorts.assign(10, 0);
    a.param_bytes.assign(60, 0);
    a.values.resize(1);
    a.geometry_bytes = {{1, 1}, {2, 1}, {5, 0}};
    a.geometry_doubles = {{8, x1},  {16, 0.0},  {24, x2},   {32, 0.0},
                          {80, x1}, {88, -10.0}, {120, x2 + 10.0}, {128, -10.0}};
    a.floats[5] = 2.0;    // second overrun
    a.floats[27] = 0.5;   // thickness
    a.shorts[5] = 3;      // colour
    return a;
}

TEST_P(AnnotationLinesTest, AnglesFromTheLastLineAndTheFirstExtension) {
    open_annotations({lines_line_annotation(0.0, 20.0)});
    dimension2* dim = create_dimension2(-1);
    ASSERT_TRUE(dim);
    // Two dimension line components asked, one present: the angle of the
    // one read.
    dr_cat_dim_lines_v4(0, entity(0), 2, 2, 0, 0, dim, 0x00FF00, 1);
    EXPECT_NEAR(dim->dim_angle, 180.0, 1e-9);
    // Extension 1 runs up from (0, -10): 270; extension 2 from (30, -10)
    // towards (20, 0) would give 315.
    EXPECT_NEAR(dim->proj_angle, 270.0, 1e-9);
    ASSERT_EQ(dim->ngraphics, 3);
    EXPECT_EQ(dim->graphics[0]->type, 0);
    EXPECT_EQ(dim->graphics[1]->type, 1);
    EXPECT_EQ(dim->graphics[2]->type, 1);
    free_dimension2(&dim);
}

TEST_P(AnnotationLinesTest, ChainMemberJoinsTheRelatedLine) {
    CatiaAnnotation head = lines_line_annotation(0.0, 20.0);
    head.chain_element = true;
    head.subtype = 3;
    head.has167 = true;
    CatiaAnnotation first = lines_line_annotation(0.0, 20.0);
    first.entity_type = 133;
    first.chain_element = true;
    CatiaAnnotation second = lines_line_annotation(0.0, 30.0);
    second.entity_type = 133;
    second.chain_element = true;
    std::vector<CatiaWriterEntity> entities = {catia_annotation(head, form()), catia_annotation(first, form()),
                                               catia_annotation(second, form())};
    catia_link_annotation_chain(entities, 0, {1, 2});
    open_entities(entities);
    dim_line_component c;
    // The last member starts where the first member's line starts: it is
    // drawn from that line's end to its own.
    ASSERT_EQ(read_chained_dim_line_component(address(2), 1, 1, &c), 0);
    EXPECT_NEAR(c.points[0], 22.0, 1e-9);
    EXPECT_NEAR(c.points[2], 32.0, 1e-9);
    // The first member (after the head) keeps its own line.
    ASSERT_EQ(read_chained_dim_line_component(address(1), 1, 1, &c), 0);
    EXPECT_NEAR(c.points[0], -2.0, 1e-9);
    EXPECT_NEAR(c.points[2], 22.0, 1e-9);
}

// An ANSI distance with its value 25.4 on the line from (0, 0) to (20, 0).
CatiaAnnotation lines_ansi_distance(int standard = 2) {
    CatiaAnnotation a = lines_line_annotation(0.0, 20.0);
    a.standard = standard;
    a.param_bytes.assign(80, 0);
    CatiaAnnotationValue value;
    value.value = 25.4;
    value.precision = 0.1;
    a.values = {value};
    a.text_scale = 3.5;
    a.geometry_bytes = {{1, 1}, {2, 1}, {5, 1}};
    return a;
}

TEST_P(AnnotationLinesTest, AnsiValueCutsItsDimensionLine) {
    open_annotations({lines_ansi_distance(2), lines_ansi_distance(1)});
    AnnotTextInfo t;
    ASSERT_EQ(place_dim_text(address(0), 1, &t), 0);
    const double hw = 0.5 * t.metrics[0], hh = 0.5 * t.metrics[1];
    const double cx = t.positions[0], cy = t.positions[1];
    // The mask: the value's box.
    double u[2], c[8];
    ASSERT_EQ(annot_text_mask_box(address(0), u, c), 0);
    EXPECT_NEAR(u[0], 1.0, 1e-9);
    const double want[8] = {cx - hw, cy + hh, cx + hw, cy + hh, cx + hw, cy - hh, cx - hw, cy - hh};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(c[i], want[i], 1e-9) << i;
    // Its edges grown by 2 mm: edge 1 along the top.
    int32_t found = 0, status = 0;
    double e[6];
    cygamg(0, entity(0), 1, 1, &found, e, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(found, 1);
    EXPECT_NEAR(e[0], cx - hw - 2.0, 1e-9);
    EXPECT_NEAR(e[1], cy + hh + 2.0, 1e-9);
    EXPECT_NEAR(e[2], cx + hw + 2.0, 1e-9);
    EXPECT_NEAR(e[3], cy + hh + 2.0, 1e-9);
    ASSERT_LT(std::fabs(cy), hh + 2.0);   // the value stands on its line
    // No score lines, separator, arc or bars.
    int32_t n = -1;
    ASSERT_EQ(annot_geometry_count(address(0), &n), 0);
    EXPECT_EQ(n, 0);
    for (size_t k = 0; k < 2; ++k) {
        dimension2* dim = create_dimension2(-1);
        ASSERT_TRUE(dim);
        int32_t masks = 0;
        ASSERT_EQ(annot_mask_count(address(k), &masks), 0);
        dr_cat_dim_lines_v4(0, entity(k), 1, 0, 0, masks, dim, 0x00FF00, 1);
        if (k == 0) {
            // The line (-2, 0)-(22, 0) in two pieces outside the mask, each
            // from its own end.
            ASSERT_EQ(dim->ngraphics, 2);
            const dim2_line& a = dim->graphics[0]->dim_graphics.dim_line;
            const dim2_line& b = dim->graphics[1]->dim_graphics.dim_line;
            EXPECT_NEAR(a.start.x, -2.0, 1e-9);
            EXPECT_NEAR(a.end.x, cx - hw - 2.0, 1e-9);
            EXPECT_NEAR(b.start.x, 22.0, 1e-9);
            EXPECT_NEAR(b.end.x, cx + hw + 2.0, 1e-9);
        } else {
            // Not ANSI: never cut.
            EXPECT_EQ(dim->ngraphics, 1);
        }
        free_dimension2(&dim);
    }
}

TEST_P(AnnotationLinesTest, UnplacedTextKeepsTheLines) {
    // Values without a text height: the text cannot be laid out, so no
    // geometric component can be counted; the lines are kept.
    CatiaAnnotation a = lines_line_annotation(0.0, 20.0);
    a.text_scale = 0.0;
    open_annotations({a});
    int32_t n = -1;
    const int counted = annot_geometry_count(address(0), &n);
    gco_block block{};
    block.gco_data = static_cast<gco_data*>(std::calloc(4, sizeof(gco_data)));
    block.max_ents = 4;
    for (int i = 0; i < 4; ++i) set_unused_slot(block.gco_data[i]);
    int32_t next = 0;
    EXPECT_NE(counted, 0);
    ASSERT_EQ(dr_cat_dim_v4(0, entity(0), 2, 3, 'n', 0, 0x112233, &next, &block), 0) << counted;
    block.num_ents = next;
    const auto* d = static_cast<const dimension2*>(block.gco_data[0].entity);
    EXPECT_EQ(d->ngraphics, 2);   // its two extension lines
    free_gco_block(&block);
}

KW_ANNOTATION_FORMS(AnnotationLinesTest);

}  // namespace
