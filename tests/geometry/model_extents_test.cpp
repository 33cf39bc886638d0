// Model extents: the per-type point rules, the filters and the empty box of a
// model space, exact instance boxes against a brute-force box of placed
// points, the instance estimate, and walks over details placed inside
// themselves.
#include "geometry/model_extents.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "support/postread_test_support.h"
#include "support/test_constants.h"

namespace {


// Adds nothing to its base; the type of its own gives these tests a suite name.
class ModelExtentsTest : public PostReadTest {};

// The checks do not stop at the first mismatch, so a failure reports every side that is off, with
// its axis number.
void expect_box(const extents_box& box, const double min[3], const double max[3], double tolerance = 1e-12) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.min[k], min[k], tolerance) << "min " << k;
        EXPECT_NEAR(box.max[k], max[k], tolerance) << "max " << k;
    }
}

// The box_add_ functions only grow the box they are given, so they need this as a starting point.
// get_block_box and get_block_box_estimate start the box themselves and are called with an unset
// one.
extents_box empty_box() {
    extents_box box;
    reset_extents_box(&box);
    return box;
}

TEST_F(ModelExtentsTest, ResetBoxIsEmptyAndGrowsByPoints) {
    extents_box box = empty_box();
    EXPECT_TRUE(extents_box_is_empty(box));
    // Reversed limits make the first point replace both sides of each axis, so no separate flag
    // for an empty box is needed in the adding code.
    EXPECT_EQ(box.min[1], DBL_MAX);
    EXPECT_EQ(box.max[2], -DBL_MAX);
    box_add_point(1, -2, 3, &box);
    const double p[3] = {-1, 5, 0};
    box_add_point_vec(p, &box);
    const double min[3] = {-1, -2, 0};
    const double max[3] = {1, 5, 3};
    expect_box(box, min, max);
}

// Three points are each kept out for a different reason: a subordinate usage, a view realm and a
// he_id of -1. Their coordinates 5, 7 and 9 differ, so a wrong box shows which filter let a point
// through.
TEST_F(ModelExtentsTest, NothingQualifyingGivesTheUnitBox) {
    ::TestBlock block;
    block.add(GCO_POINT, create_point(100, 5.0, 5.0, 5.0), 'g');   // subordinate
    const int32_t in_view = block.add(GCO_POINT, create_point(100, 7.0, 7.0, 7.0));
    block.slots()[in_view].header->realm = 'v';
    block.slots()[in_view].header->realm_id = 3;
    const int32_t dead = block.add(GCO_POINT, create_point(100, 9.0, 9.0, 9.0));
    block.slots()[dead].he_id = -1;
    const double min[3] = {-1, -1, -1};
    const double max[3] = {1, 1, 1};
    extents_box box;
    get_block_box(block.slots(), block.count(), 'm', 0, &box);
    expect_box(box, min, max);
    get_block_box_estimate(block.slots(), block.count(), 'm', 0, &box);
    expect_box(box, min, max);
    // The realm letter alone does not qualify an entity. The point belongs to view 3, so view 4
    // gets the fallback box and view 3 gets the point.
    get_block_box(block.slots(), block.count(), 'v', 4, &box);   // another view
    expect_box(box, min, max);
    // The box still holds the unit box from the call before. Getting exactly (7, 7, 7) shows that
    // each call starts afresh instead of growing what it finds.
    get_block_box(block.slots(), block.count(), 'v', 3, &box);
    const double view[3] = {7, 7, 7};
    expect_box(box, view, view);
    // A null block with a count of zero is valid input and ends in the same fallback.
    get_block_box(nullptr, 0, 'm', 0, &box);
    expect_box(box, min, max);
}

TEST_F(ModelExtentsTest, FullCircleAddsItsFourExtremes) {
    gco_conic* circle = create_conic(-1);
    extents_box box = empty_box();
    box_add_conic(circle, &box);
    const double min[3] = {-1, -1, 0};
    const double max[3] = {1, 1, 0};
    expect_box(box, min, max);
    free_conic(&circle);
}

// Between 0.2 and 0.4 radians there is no multiple of pi / 2, so the end points alone decide.
// Cosine falls and sine rises over the range, so x runs from 2 cos 0.4 = 1.842 to 2 cos 0.2 =
// 1.960, and the angles swap places for y.
TEST_F(ModelExtentsTest, ArcWithoutAnExtremeInsideAddsItsEndPoints) {
    const double vertex[3] = {0, 0, 0};
    const double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    gco_conic* arc = create_conic(200, vertex, 2.0, 0.2, 0.4, orient);
    extents_box box = empty_box();
    box_add_conic(arc, &box);
    const double min[3] = {2 * std::cos(0.4), 2 * std::sin(0.2), 0};
    const double max[3] = {2 * std::cos(0.2), 2 * std::sin(0.4), 0};
    expect_box(box, min, max);
    free_conic(&arc);
}

TEST_F(ModelExtentsTest, ArcRangeBeyondOneTurnFindsShiftedExtremes) {
    const double vertex[3] = {1, 2, 3};
    const double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // 3 pi / 4 to 9 pi / 4 passes pi (x minimum), 3 pi / 2 (y minimum) and 2 pi (x maximum).
    gco_conic* arc = create_conic(200, vertex, 1.0, 0.75 * kPi, 2.25 * kPi, orient);
    extents_box box = empty_box();
    box_add_conic(arc, &box);
    const double min[3] = {0, 1, 3};
    // The y maximum comes from the end points: the top of the circle, at pi / 2 or 5 pi / 2, lies
    // outside the range, and both ends have the sine 0.7071.
    const double max[3] = {2, 2 + std::sin(0.75 * kPi), 3};
    expect_box(box, min, max, 1e-12);
    free_conic(&arc);
}

TEST_F(ModelExtentsTest, FaceIgnoresNullEdgeUses) {
    ::TestBlock block;
    const int32_t curve = block.add(GCO_STRING, create_string(302, 0.0, 0.0, 0.0, 4.0, 5.0, 6.0, 304), 'g');
    // Ids count up from 0 in the order of adding, so curve, edge and face become 0, 1 and 2. That
    // lets the edge name its face before the face exists; another entity added earlier would break
    // the link.
    const int32_t faces[1] = {2};
    const int32_t vertices[2] = {0, 0};
    const int32_t edge = block.add(GCO_EDGE, create_edge(2200, curve, 1, faces, vertices), 'g');
    gco_face* face = create_face(2100, 0, 0, 1, 3, 1);
    face->nedges[0] = 3;
    // The one real edge sits between a 0 and a -1. A walk that stopped at the first null use would
    // never reach it and would leave the box empty.
    face->edgeptr[0] = 0;
    face->edgeptr[1] = edge;
    face->edgeptr[2] = -1;
    const int32_t face_id = block.add(GCO_FACE, face);
    extents_box box = empty_box();
    box_add_face(block.slots(), block.count(), face_id, &box);
    const double min[3] = {0, 0, 0};
    const double max[3] = {4, 5, 6};
    expect_box(box, min, max);
}

// Point k is (10k, 10k + 1, 10k + 2), so the upper corner tells which points were counted: 50
// means all six, 10 means only points 0 and 1.
TEST_F(ModelExtentsTest, FsolWithTextureCoordinatesAddsItsFirstThird) {
    ::TestBlock block;
    fsol* solid = create_fsol(2851, 6, 0);
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 3; ++j) solid->points[k][j] = 10.0 * k + j;
    const int32_t id = block.add(GCO_FSOL, solid);
    extents_box box = empty_box();
    box_add_fsol(block.slots(), block.count(), id, &box);
    const double all_min[3] = {0, 1, 2};
    const double all_max[3] = {50, 51, 52};
    expect_box(box, all_min, all_max);
    // The attribute hangs on the entity in the block and not on the fsol itself, which is why the
    // box function takes the block and an id. With it, 6 / 3 = 2 points count as positions.
    attach_text_attribute(block.slots(), id, ATTR_KEY_TEXTURE_UV, "TEXTURE_UV", "1");
    // Without this reset the second result would still contain the larger first one, because
    // adding never shrinks a box.
    box = empty_box();
    box_add_fsol(block.slots(), block.count(), id, &box);
    const double third_max[3] = {10, 11, 12};
    expect_box(box, all_min, third_max);
}

// A dimension2 with one text block of one absolute line of four characters.
dimension2* text_annotation(char justification, char vertical, int32_t sub_type) {
    dimension2* object = create_dimension2(-1);
    object->sub_type = sub_type;
    object->ntext = 1;
    object->text = static_cast<Gco_char_block2**>(gco_calloc(1, sizeof(Gco_char_block2*)));
    Gco_char_block2* block = create_dimension2_text(0);
    object->text[0] = block;
    // The block supplies the height z = 7 and the plane, while the line below supplies its own x
    // and y.
    block->origin = {0.0, 0.0, 7.0};
    block->params.justification = justification;
    block->params.vjustification = vertical;
    // The identity orientation keeps the block's axes on the model's, so the expected boxes can be
    // read straight from the coordinates.
    for (int k = 0; k < 3; ++k) block->orient[k][k] = 1.0;
    block->nstxt = 1;
    block->stxt = static_cast<dim2_text_line**>(gco_calloc(1, sizeof(dim2_text_line*)));
    dim2_text_line* line = create_dimension2_text_line(0);
    block->stxt[0] = line;
    line->origin_in_use = 1;
    line->origin = {10.0, 20.0};
    // The tests expect a text width of characters times character width, 4 * 2 = 8, and a height
    // of 3. The character codes stay zero, as only their number matters here.
    line->string->nchars = 4;
    line->string->chars = static_cast<int32_t*>(gco_calloc(4, sizeof(int32_t)));
    line->params.width = 2.0;
    line->params.height = 3.0;
    object->ngraphics = 1;
    object->graphics = static_cast<dim2_graphic**>(gco_calloc(1, sizeof(dim2_graphic*)));
    dim2_graphic* graphic = static_cast<dim2_graphic*>(gco_calloc(1, sizeof(dim2_graphic)));
    graphic->sub_type = 0;
    graphic->visible = 'y';
    // The line lies at negative x and y, away from the text at (10, 20), so a box shows at once
    // whether graphics, text or both were added.
    graphic->dim_graphics.dim_line = {{-5.0, -6.0}, {-4.0, -3.0}};
    object->graphics[0] = graphic;
    return object;
}

TEST_F(ModelExtentsTest, RightBottomTextSpansLeftAndUp) {
    dimension2* object = text_annotation('r', 'b', 0);
    // The hidden graphic must not count, which leaves the text alone. Right justification runs it
    // from x = 10 back to 10 - 8 = 2, and bottom justification takes y from 20 up to 23.
    object->graphics[0]->visible = 'n';
    extents_box box = empty_box();
    box_add_dimension2(object, &box);
    const double min[3] = {2, 20, 7};
    const double max[3] = {10, 23, 7};
    expect_box(box, min, max);
    free_dimension2(&object);
}

TEST_F(ModelExtentsTest, RenderedAnnotationAddsOnlyItsGraphics) {
    // The sub-type 99 selects the rendered case: the text is still present in the object but is
    // left out of the first box.
    dimension2* object = text_annotation('l', 'b', 99);
    extents_box box = empty_box();
    box_add_dimension2(object, &box);
    // The graphic lies in the first block's plane: (x, y, z0) through the identity.
    const double min[3] = {-5, -6, 7};
    const double max[3] = {-4, -3, 7};
    expect_box(box, min, max);
    box = empty_box();
    // The flat variant adds text and graphic together. The graphic counts at z = 0 instead of in
    // the block's plane, hence the z range from 0 to 7, and the left-justified text ends at x = 10
    // + 8 = 18.
    box_add_dimension2_flat(object, &box);
    const double flat_min[3] = {-5, -6, 0};
    const double flat_max[3] = {18, 23, 7};
    expect_box(box, flat_min, flat_max);
    free_dimension2(&object);
}

TEST_F(ModelExtentsTest, SampledPcurveLiesInsideItsControlPoints) {
    gco_pcurve* curve = create_pcurve(-1);
    extents_box control = empty_box();
    box_add_pcurve_points(curve, &control);
    extents_box sampled = empty_box();
    box_add_pcurve_sampled(curve, &sampled);
    // The control points reach y = 1 but the curve itself stays below them. The two limits on the
    // sampled box show that it follows the curve and that the samples are not all at its base.
    EXPECT_EQ(control.max[1], 1.0);
    EXPECT_LT(sampled.max[1], 0.9);
    EXPECT_GT(sampled.max[1], 0.0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(sampled.min[k], control.min[k]);
        EXPECT_LE(sampled.max[k], control.max[k]);
    }
    free_pcurve(&curve);
}

// ---- Instances ---------------------------------------------------------------

// A random rotation (Rodrigues) as twelve ditto values with a translation.
void random_placement(std::mt19937& random, double values[12]) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    double axis[3] = {unit(random), unit(random), unit(random)};
    // The small addend keeps the division below defined even if all three random components are
    // zero.
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]) + 1e-9;
    for (double& a : axis) a /= length;
    const double angle = 3.0 * unit(random);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // K is the cross-product matrix of the axis. The loop below builds I + sin(angle) K + (1 -
    // cos(angle)) K^2 from it, with kk as the entry of K^2.
    const double K[3][3] = {{0, -axis[2], axis[1]}, {axis[2], 0, -axis[0]}, {-axis[1], axis[0], 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double kk = 0;
            for (int m = 0; m < 3; ++m) kk += K[i][m] * K[m][j];
            values[3 * i + j] = (i == j ? 1.0 : 0.0) + s * K[i][j] + (1 - c) * kk;
        }
    for (int j = 0; j < 3; ++j) values[9 + j] = 10.0 * unit(random);
}

// p placed by the instance: p (scale M) + t, with the matrix M row by row in
// the first nine values of its transform and t in the last three.
void place(const ditto& instance, double p[3]) {
    const double* v = instance.transform;
    // Each placed coordinate reads all three of p, so the results are collected here first;
    // writing into p directly would feed changed values into the next coordinate.
    double placed[3];
    for (int j = 0; j < 3; ++j)
        placed[j] = instance.scale * (p[0] * v[j] + p[1] * v[3 + j] + p[2] * v[6 + j]) + v[9 + j];
    for (int j = 0; j < 3; ++j) p[j] = placed[j];
}

// The expected box is built from 3 outer points and 2 * 4 inner ones. Turning a detail's finished
// box and boxing its corners would usually give something larger, so agreement to 1e-9 shows that
// the points themselves are placed.
TEST_F(ModelExtentsTest, PlacedInstanceBoxIsTheBoxOfItsPlacedPoints) {
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> coordinate(-5.0, 5.0);
    std::uniform_real_distribution<double> scale(0.5, 2.0);
    for (int trial = 0; trial < 25; ++trial) {
        ::TestBlock block;
        // An inner detail of points, an outer detail of points and two
        // instances of the inner one, and one instance of the outer detail.
        std::vector<int32_t> inner_members;
        std::vector<std::vector<double>> inner_points;
        for (int k = 0; k < 4; ++k) {
            std::vector<double> p = {coordinate(random), coordinate(random), coordinate(random)};
            // The usage 'g' makes the point count only through its detail. Without it the unplaced
            // point would qualify on its own and widen the box.
            inner_members.push_back(block.add(GCO_POINT, create_point(101, p.data()), 'g'));
            inner_points.push_back(p);
        }
        const int32_t inner =
            block.add(GCO_DETAIL, create_detail(2700, static_cast<int>(inner_members.size()), inner_members.data()), 'g');
        std::vector<int32_t> outer_members;
        std::vector<std::vector<double>> outer_points;
        for (int k = 0; k < 3; ++k) {
            std::vector<double> p = {coordinate(random), coordinate(random), coordinate(random)};
            outer_members.push_back(block.add(GCO_POINT, create_point(101, p.data()), 'g'));
            outer_points.push_back(p);
        }
        std::vector<int32_t> nested;
        for (int k = 0; k < 2; ++k) {
            double values[12];
            random_placement(random, values);
            nested.push_back(block.add(GCO_DITTO, create_ditto(2710, inner, scale(random), values), 'g'));
            outer_members.push_back(nested.back());
        }
        const int32_t outer =
            block.add(GCO_DETAIL, create_detail(2700, static_cast<int>(outer_members.size()), outer_members.data()), 'g');
        double values[12];
        random_placement(random, values);
        // The only entity added without 'g', so everything in the box is reached through this
        // instance.
        const int32_t top = block.add(GCO_DITTO, create_ditto(2710, outer, scale(random), values));

        // Brute force: every point placed by its instances.
        extents_box expected = empty_box();
        const ditto& top_instance = *static_cast<ditto*>(block.slots()[top].entity);
        // The loop takes each point by value because place overwrites its argument. The inner
        // points are used again for the second nested instance and must keep their detail
        // coordinates.
        for (std::vector<double> p : outer_points) {
            place(top_instance, p.data());
            box_add_point_vec(p.data(), &expected);
        }
        for (int32_t id : nested) {
            const ditto& inner_instance = *static_cast<ditto*>(block.slots()[id].entity);
            for (std::vector<double> p : inner_points) {
                // The order matters: the nested instance maps into the outer detail, and only then
                // does the top instance map into the model. Rotations, scales and translations do
                // not commute.
                place(inner_instance, p.data());
                place(top_instance, p.data());
                box_add_point_vec(p.data(), &expected);
            }
        }
        extents_box box;
        get_block_box(block.slots(), block.count(), 'm', 0, &box);
        expect_box(box, expected.min, expected.max, 1e-9);
    }
}

TEST_F(ModelExtentsTest, InstanceInsideAGroupIsEstimated) {
    ::TestBlock block;
    const int32_t a = block.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'g');
    const int32_t b = block.add(GCO_POINT, create_point(100, 2.0, 4.0, 4.0), 'g');
    const int32_t members[2] = {a, b};
    const int32_t detail_id = block.add(GCO_DETAIL, create_detail(2700, 2, members), 'g');
    const double values[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 0, 0};   // quarter turn, then x + 100
    const int32_t instance = block.add(GCO_DITTO, create_ditto(2710, detail_id, 3.0, values));
    extents_box exact;
    // No group exists yet, so the instance qualifies by itself and is followed exactly. The second
    // point (2, 4, 4) goes to 3 * (-4, 2, 4) + (100, 0, 0) = (88, 6, 12), the far corner.
    get_block_box(block.slots(), block.count(), 'm', 0, &exact);
    // (x, y, z) -> 3 (-y, x, z) + (100, 0, 0)
    const double exact_min[3] = {88, 0, 0};
    const double exact_max[3] = {100, 6, 12};
    expect_box(exact, exact_min, exact_max);

    // The same instance in a group: centre (1, 2, 2) placed without the scale
    // at (98, 1, 2), half side 0.35 x 6.
    block.slots()[instance].header->usage = 'g';
    const int32_t group_members[1] = {instance};
    block.add(GCO_GROUP, create_detail(2701, 1, group_members));
    extents_box estimate;
    get_block_box(block.slots(), block.count(), 'm', 0, &estimate);
    // The 6 is the diagonal of the detail's box, sqrt(2^2 + 4^2 + 4^2). The scale 3 does not
    // enter, so the estimate is no bound: it starts at x = 95.9 where the exact box starts at 88.
    const double e = 0.35 * 6.0;
    const double estimate_min[3] = {98 - e, 1 - e, 2 - e};
    const double estimate_max[3] = {98 + e, 1 + e, 2 + e};
    expect_box(estimate, estimate_min, estimate_max);
}

TEST_F(ModelExtentsTest, DetailPlacedInsideItselfEndsTheWalk) {
    run_options.errors = 1;
    ::TestBlock block;
    const int32_t point = block.add(GCO_POINT, create_point(100, 1.0, 1.0, 1.0), 'g');
    // Members 2 and 3 are named before they exist and rely on the order of adding, with the point
    // as 0 and the detail as 1. As the detail holds itself twice, a walk without a stop would also
    // double its work at each level.
    const int32_t members[3] = {point, 2, 3};
    const int32_t detail_id = block.add(GCO_DETAIL, create_detail(2700, 3, members), 'g');
    const double values[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
    block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, values), 'g');   // id 2: the detail inside itself
    block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, values), 'g');   // id 3: and again
    const int32_t top = block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, values));
    extents_box box;
    get_block_box(block.slots(), block.count(), 'm', 0, &box);
    // Following the inner instances even one level would move the point by one more and give a
    // maximum x of 3.
    const double min[3] = {2, 1, 1};   // the point, placed once, moved by one
    const double max[3] = {2, 1, 1};
    expect_box(box, min, max);
    box = empty_box();
    box_add_ditto_estimate(block.slots(), block.count(), top, &box);
    EXPECT_TRUE(extents_box_is_empty(box));   // a single point has no diagonal
    EXPECT_NE(written().find("Model extents: detail 1 is placed inside itself - not followed\n"), std::string::npos);
}

// References are broken at two levels: one instance names a missing detail, the other a valid
// detail whose members 57 and -3 lie above and below the ids in the block. Neither adds a point,
// so the result is the fallback box.
TEST_F(ModelExtentsTest, ReferencesOutsideTheBlockAddNothing) {
    ::TestBlock block;
    const int32_t members[2] = {57, -3};
    const int32_t detail_id = block.add(GCO_DETAIL, create_detail(2700, 2, members), 'g');
    const double values[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    block.add(GCO_DITTO, create_ditto(2710, 99, 1.0, values));
    block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, values));
    extents_box box;
    get_block_box(block.slots(), block.count(), 'm', 0, &box);
    const double min[3] = {-1, -1, -1};
    const double max[3] = {1, 1, 1};
    expect_box(box, min, max);
}

}  // namespace
