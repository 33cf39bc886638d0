// Prism, pyramid, pipe and vase primitives read from generated models: the
// records they make (contour domains, chord tolerance, angles under a
// mirroring placement, joined centre lines), bad input refused with the
// services' messages and no psol, and every kind read converting into a
// closed solid whose volume matches the values written.
#include "catia4/csg/contour_primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "catia4/csg/csg_pass_test_support.h"
#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/csg_reader.h"
#include "catia4/model/model_state.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "geometry/curve_dispatch.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_to_brep.h"
#include "support/brep_solid_mesh.h"
#include "support/catia_csg_models.h"
#include "support/catia_csg_writer.h"
#include "support/catia_spline_writer.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

// The end angle of an arc that starts at 0 and runs the full circle.
constexpr double kCprTwoPi = 2.0 * kPi;

// A test adds entities to model_, then read_primitive() writes and opens the model and reads the
// one primitive. The indices returned by the add functions belong to the current model_. A test
// that starts a new model must therefore also set plane_ back to -1.
class ContourPrimitiveTest : public CsgPrimitiveTest {
protected:
    void SetUp() override {
        CsgPrimitiveTest::SetUp();
        // The solid takes index 0, so the entities of a test start at 1.
        model_ = model_with_solid();
    }

    // Appends an entity to the model under construction; its index.
    int add(const CatiaWriterEntity& e) {
        model_.entities.push_back(e);
        return static_cast<int>(model_.entities.size()) - 1;
    }
    // Lines through the points in turn (closed: back to the first); their indices.
    std::vector<int> add_polygon(const std::vector<CatiaPoint3>& points, bool closed = true) {
        std::vector<int> out;
        const size_t n = points.size();
        // Four points give four lines when closed and three when open. The bound adds to n and
        // does not subtract from it, so an empty list gives no lines and the unsigned size does
        // not wrap round. The remainder brings the last line back to point 0.
        for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i)
            out.push_back(add(catia_line(points[i], points[(i + 1) % n])));
        return out;
    }
    // The xy plane entity (made once).
    int xy_plane() {
        // The index is kept so that several arcs share one plane. It is valid just for the model
        // it was made in.
        if (plane_ < 0) plane_ = add(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        return plane_;
    }
    // A circular arc in the xy plane.
    int add_arc(double cx, double cy, double r, double start, double end) {
        // The plane is added before the arc, since the arc refers to it by index.
        const int plane = xy_plane();
        return add(catia_conic({0, cx, cy, r, 0, start, end}, plane));
    }
    // Adds the primitive, opens the model and reads the primitive through the
    // dispatcher; its status.
    int32_t read_primitive(const CatiaPrimitive& p) {
        const int index = catia_add_primitive(model_, p);
        // A value of its own, so that a model that failed to open can be told from a refusal by
        // the reader.
        if (!open_model(model_)) return -12345;
        next_ = 1;  // slot 0 holds the design in a model's block: GCO ids start at 1
        return dispatch(index);
    }
    // The psols made; every one must be the last entity.
    std::vector<int32_t> psols() const {
        std::vector<int32_t> out;
        // Scans the slots in use, so a failed read that left a psol behind would be found.
        for (int32_t i = 0; i < next_; ++i)
            if (slot_entity_type(block_.gco_data, i) == GCO_PSOL) out.push_back(i);
        return out;
    }
    // The record of the one psol (the last slot), of the sub-type; null otherwise.
    template <typename Record>
    const Record* record_of(int subtype) {
        const std::vector<int32_t> p = psols();
        // The psol must be the single one and sit in the last slot, because the curves it refers
        // to are read before it.
        if (p.size() != 1 || p[0] != next_ - 1) return nullptr;
        const psol* s = psol_at(p[0]);
        // The cast below depends on this check: the caller has to name the record type that
        // belongs to the sub-type.
        if (s->subtype != subtype) return nullptr;
        return static_cast<const Record*>(s->prim.record);
    }
    // Start and end of the curve in slot id.
    std::vector<double> ends(int32_t id) {
        // Filled with NaN, so that after a failed call a later comparison fails too and does not
        // pass on zeros. Places 0 to 2 are the start and 3 to 5 the end.
        std::vector<double> e(6, NAN);
        EXPECT_EQ(gco_curve_end_points(all(), id, e.data()), 0) << "curve " << id;
        return e;
    }

    CatiaWriterModel model_;
    int plane_ = -1;
};

// The plane z = 0 as an equation, used for contours and for lower limits.
const CatiaPlaneEquation kCprXy = {0, 0, 1, 0};

// The closed mesh of the converted psol; its volume is checked against the
// expected one within the mesh's area times the chord tolerance.
void cpr_expect_closed_volume(gco_data* slots, int32_t id, double volume, double chord) {
    gco_data* block = nullptr;
    int32_t count = 0;
    LogCapture log;
    // A failure here leaves this function alone; the calling test goes on, so a tolerance that it
    // changed is still put back.
    ASSERT_EQ(primitive_to_brep(slots, id, &block, &count), 0) << log.text();
    std::vector<MeshTriangle> mesh;
    // The checks from here on do not stop the function, so the block is freed at the end even when
    // one fails.
    EXPECT_TRUE(facet_brep_solid(block, 0, &mesh));
    const MeshCheck m = check_triangle_mesh(mesh, 1e-6);
    // An empty mesh would also have no open edges, so the triangle count is checked first.
    EXPECT_GT(m.triangles, 0);
    EXPECT_EQ(m.open_edges, 0);
    // In a consistently oriented mesh two neighbouring triangles run along their common edge in
    // opposite directions. If they did not, the volume below would have no meaning.
    EXPECT_EQ(m.same_way_edges, 0);
    // If the facets stay within the chord tolerance of the true surface, the volume is off by at
    // most about area times chord. A 10 x 10 x 2 block with chord 0.01 has area 280 and so a
    // margin of 2.8 on 200. The second term covers rounding.
    EXPECT_NEAR(m.volume, volume, m.area * chord + 1e-9 * volume);
    free_brep_entity_block(&block, count);
}

// ---- Records ----

TEST_F(ContourPrimitiveTest, PipeCarriesTheChordToleranceOfItsArcDivisions) {
    // A quarter turn cut into n divisions gives arcs of pi / (2n). The chord of such an arc
    // departs from it by r * (1 - cos(pi / (4n))). For r = 10 this is about 0.19 with n = 4 and
    // about 2.93 with n = 1.
    const struct {
        int nseg;
        double chord;
    } cases[] = {
        {4, 10.0 * (1.0 - std::cos(kPi / 16.0))},
        {1, 10.0 * (1.0 - std::cos(kPi / 4.0))},
        // No divisions given: one division per quarter turn, not a division by zero.
        {0, 10.0 * (1.0 - std::cos(kPi / 4.0))},
        {-3, 10.0 * (1.0 - std::cos(kPi / 4.0))},
    };
    // Ties the formula of the table to a plain number, so that an error in the formula does not go
    // unnoticed.
    EXPECT_NEAR(cases[0].chord, 0.1921, 1e-4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nseg);
        // Each case gets a new model, and with it the remembered plane index is no longer valid.
        model_ = model_with_solid();
        plane_ = -1;
        const int line = add(catia_line({0, 0, 0}, {50, 0, 0}));
        ASSERT_EQ(read_primitive(catia_pipe_primitive({line}, 10.0, c.nseg)), 0) << log_;
        const ppipe* pipe = record_of<ppipe>(PSOL_PIPE);
        ASSERT_NE(pipe, nullptr);
        // value3 is where the pipe's record keeps its chord tolerance. The volume checks further
        // down read it from there.
        EXPECT_NEAR(pipe->value3, c.chord, 1e-12);
        EXPECT_TRUE(std::isfinite(pipe->value3));
        EXPECT_DOUBLE_EQ(pipe->radius.value, 10.0);
        EXPECT_STREQ(pipe->radius.expr, "10");
        ASSERT_EQ(pipe->curve_count, 1);
        // The curve refers to the line it was read from, while the psol two lines down refers to
        // the solid and takes the solid's layer.
        EXPECT_EQ(all()[pipe->curves[0]].he_id, number(line));
        EXPECT_EQ(all()[next_ - 1].he_id, solid());
        EXPECT_EQ(all()[next_ - 1].header->layer_number, kCsgSolidLayer);
    }
    // The function itself, without a model in between.
    EXPECT_NEAR(pipe_chord_tolerance(10.0, 4), 10.0 * (1.0 - std::cos(kPi / 16.0)), 1e-15);
}

TEST_F(ContourPrimitiveTest, ClosedPipeCentreLineMeetsAtTheMidpointOfItsClosingGap) {
    // A triangle whose last line stops 0.04 short of the first line's start.
    const int a = add(catia_line({0, 0, 0}, {10, 0, 0}));
    const int b = add(catia_line({10, 0, 0}, {0, 10, 0}));
    const int c = add(catia_line({0, 10, 0}, {0.02, 0.04, 0}));
    // The last argument marks the centre line as closed. This is what makes its two ends be
    // joined.
    ASSERT_EQ(read_primitive(catia_pipe_primitive({a, b, c}, 1.0, 4, 1)), 0) << log_;
    const ppipe* pipe = record_of<ppipe>(PSOL_PIPE);
    ASSERT_NE(pipe, nullptr);
    ASSERT_EQ(pipe->curve_count, 3);
    const std::vector<double> first = ends(pipe->curves[0]);
    const std::vector<double> last = ends(pipe->curves[2]);
    // The gap runs from (0.02, 0.04, 0) to (0, 0, 0). Both ends move to its middle, (0.01, 0.02,
    // 0), so the first line's start changes as well as the last line's end.
    expect_xyz(first.data(), 0.01, 0.02, 0.0);
    expect_xyz(last.data() + 3, 0.01, 0.02, 0.0);
    // The inner joints stay where they were.
    expect_xyz(first.data() + 3, 10, 0, 0);
}

TEST_F(ContourPrimitiveTest, VaseAnglesAreNegatedAndExchangedUnderAMirroringPlacement) {
    // A rectangle in the plane y = 0, from 2 to 4 off the z axis and 5 high.
    const std::vector<int> profile = add_polygon({{2, 0, 0}, {4, 0, 0}, {4, 0, 5}, {2, 0, 5}});
    const double a = 0.2, b = 1.0;
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "direct");
        CatiaPrimitive p = catia_vase_primitive(profile, {0, 0, 1}, {0, 0, 0}, a, b, {0, 1, 0, 0});
        // Reverses x alone, so the determinant is -1 and the placement turns a right-handed frame
        // into a left-handed one.
        if (mirrored) p.placed(catia_matrix({-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}));
        // read_primitive() appends the primitive to model_. Putting the copy back gives the second
        // pass the same profile without the first primitive.
        CatiaWriterModel saved = model_;
        ASSERT_EQ(read_primitive(p), 0) << log_;
        model_ = saved;
        const prswp* vase = record_of<prswp>(PSOL_ROTATIONAL_SWEEP);
        ASSERT_NE(vase, nullptr);
        // Seen in a mirror, a turn by t is a turn by -t, so 0.2 to 1.0 becomes -0.2 to -1.0.
        // Exchanging the two gives -1.0 to -0.2, and the start stays below the end.
        const double start = mirrored ? -b : a, end = mirrored ? -a : b;
        EXPECT_NEAR(vase->angle1.value, start, 1e-12);
        EXPECT_NEAR(vase->angle2.value, end, 1e-12);
        // The value is in radians, while its text is in degrees: 0.2 is written as about 11.46.
        EXPECT_NEAR(std::stod(vase->angle1.expr), start * 180.0 / kPi, 1e-9);
        EXPECT_NEAR(std::stod(vase->angle2.expr), end * 180.0 / kPi, 1e-9);
        // The z axis is not changed by reversing x, so the mirroring has to show in the angles.
        expect_xyz(vase->axis_dir, 0, 0, 1);
        ASSERT_NE(vase->contour, nullptr);
        ASSERT_EQ(vase->contour->nsols, 1);
        ASSERT_EQ(vase->contour->sols[0]->ndoms, 1);
        // The four lines of the rectangle form one domain, in both placements.
        EXPECT_EQ(vase->contour->sols[0]->doms[0]->curve_count, 4);
    }
}

TEST_F(ContourPrimitiveTest, PrismOfOneFullCircleGetsADomainOfTwoCurves) {
    const int circle = add_arc(0, 0, 5, 0, kCprTwoPi);
    ASSERT_EQ(read_primitive(catia_prism_primitive({{circle}}, {0, 0, 1}, kCprXy, {0, 0, 1, -10}, kCprXy)), 0) << log_;
    const plswp* prism = record_of<plswp>(PSOL_LINEAR_SWEEP);
    ASSERT_NE(prism, nullptr);
    ASSERT_EQ(prism->contour->nsols, 1);
    const cont_sol* sol = prism->contour->sols[0];
    ASSERT_EQ(sol->ndoms, 1);
    // One circle starts and ends at the same point. It is cut into two curves in slots of their
    // own, and both still refer to the circle they came from.
    ASSERT_EQ(sol->doms[0]->curve_count, 2);
    EXPECT_NE(sol->doms[0]->curves[0], sol->doms[0]->curves[1]);
    EXPECT_EQ(sol->flag, 1);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(all()[sol->doms[0]->curves[k]].he_id, number(circle));
    // The lengths are measured from the contour's plane along the sweep direction. The limits z =
    // 0 and z = 10 give 0 and 10.
    EXPECT_NEAR(prism->length1.value, 0.0, 1e-12);
    EXPECT_NEAR(prism->length2.value, 10.0, 1e-12);
    EXPECT_STREQ(prism->length2.expr, "10");
    // The mode is 1 here, where both limits are parallel to the contour's plane, and 0 in the
    // later test with an inclined limit.
    EXPECT_EQ(prism->mode, 1);
    expect_xyz(prism->direction, 0, 0, 1);
}

TEST_F(ContourPrimitiveTest, PrismWhoseFirstContourLosesATooShortCurveKeepsTheIdsContiguous) {
    // Outer square with a 0.005 step in its right side; a square hole.
    const std::vector<int> outer = {add(catia_line({0, 0, 0}, {10, 0, 0})), add(catia_line({10, 0, 0}, {10, 0.005, 0})),
                                    add(catia_line({10, 0.005, 0}, {10, 10, 0})),
                                    add(catia_line({10, 10, 0}, {0, 10, 0})), add(catia_line({0, 10, 0}, {0, 0, 0}))};
    // The second contour is what this test is about. Losing one curve of the first moves every
    // later place by one, so a start computed from the original counts would take the wrong
    // curves.
    const std::vector<int> hole = add_polygon({{3, 3, 0}, {6, 3, 0}, {6, 6, 0}, {3, 6, 0}});
    ASSERT_EQ(read_primitive(catia_prism_primitive({outer, hole}, {0, 0, 2}, kCprXy, {0, 0, 1, -4}, kCprXy)), 0)
        << log_;
    const plswp* prism = record_of<plswp>(PSOL_LINEAR_SWEEP);
    ASSERT_NE(prism, nullptr);
    const cont_sol* sol = prism->contour->sols[0];
    ASSERT_EQ(sol->ndoms, 2);
    ASSERT_EQ(sol->doms[0]->curve_count, 4);
    ASSERT_EQ(sol->doms[1]->curve_count, 4);
    // Sets are used because the domain may store its curves in another order than the primitive
    // lists them.
    std::set<int32_t> outer_sources, hole_sources, expected_hole, all_ids;
    for (int k = 0; k < 4; ++k) {
        outer_sources.insert(all()[sol->doms[0]->curves[k]].he_id);
        hole_sources.insert(all()[sol->doms[1]->curves[k]].he_id);
        all_ids.insert(sol->doms[0]->curves[k]);
        all_ids.insert(sol->doms[1]->curves[k]);
        expected_hole.insert(number(hole[static_cast<size_t>(k)]));
    }
    // Eight different slots, so no curve is shared between the two domains or used twice.
    EXPECT_EQ(all_ids.size(), 8u);
    // Exactly the four lines of the hole; a shift by one would bring in a line of the outer square
    // or lose one of these.
    EXPECT_EQ(hole_sources, expected_hole);
    // The step of 0.005 is the curve that was left out, and its neighbours closed over it.
    EXPECT_EQ(outer_sources.count(number(outer[1])), 0u);
    EXPECT_NEAR(prism->length2.value, 4.0, 1e-12);
}

TEST_F(ContourPrimitiveTest, PrismLimitsGivenDescendingComeOutAscendingWithTheirPlanes) {
    const std::vector<int> square = add_polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    // The limits are z = 30 first and z = -5 second, on either side of the contour at z = 0.
    ASSERT_EQ(read_primitive(catia_prism_primitive({square}, {0, 0, 1}, {0, 0, 1, -30}, {0, 0, 1, 5}, kCprXy)), 0)
        << log_;
    const plswp* prism = record_of<plswp>(PSOL_LINEAR_SWEEP);
    ASSERT_NE(prism, nullptr);
    EXPECT_NEAR(prism->length1.value, -5.0, 1e-12);
    EXPECT_NEAR(prism->length2.value, 30.0, 1e-12);
    EXPECT_STREQ(prism->length1.expr, "-5");
    // The planes have to change places together with the lengths. If they did not, the sweep would
    // run from -5 but be cut by the plane at 30.
    EXPECT_NEAR(prism->plane1[2], -5.0, 1e-12);
    EXPECT_NEAR(prism->plane2[2], 30.0, 1e-12);
    EXPECT_EQ(prism->mode, 1);
}

TEST_F(ContourPrimitiveTest, VaseWhoseAxisIsBesideItsPlaneIsReadOnTheCorrectedPlane) {
    const std::vector<int> profile = add_polygon({{2, 0, 0}, {4, 0, 0}, {4, 0, 5}, {2, 0, 5}});
    // The warning is expected to set this global to 1, so it starts from a known value. It is
    // cleared again after the check, so that the setting does not reach later tests.
    read_status = 0;
    // The plane y = 0.02: the axis (the z axis) lies 0.02 beside it.
    ASSERT_EQ(read_primitive(catia_vase_primitive(profile, {0, 0, 1}, {0, 0, 0}, 0, kPi, {0, 1, 0, -0.02})), 0) << log_;
    EXPECT_TRUE(logged("Warning: only - continuing with corrected plane definition\n")) << log_;
    EXPECT_EQ(read_status, 1);
    read_status = 0;
    const prswp* vase = record_of<prswp>(PSOL_ROTATIONAL_SWEEP);
    ASSERT_NE(vase, nullptr);
    // The plane moves onto the axis, from y = 0.02 to y = 0, and not the axis onto the plane.
    EXPECT_NEAR(vase->contour->frame[1], 0.0, 1e-12);  // origin y on the axis's plane
}

TEST_F(ContourPrimitiveTest, CompositeCurvesOfAContourBecomeTheirMembersInOrder) {
    // A square of a composite of three sides (listed as one element) and a line.
    const int composite = catia_add_composite(
        model_,
        {catia_line({0, 0, 0}, {10, 0, 0}), catia_line({10, 0, 0}, {10, 10, 0}), catia_line({10, 10, 0}, {0, 10, 0})});
    const int closing = add(catia_line({0, 10, 0}, {0, 0, 0}));
    // Two elements are listed, but the domain must hold 3 + 1 = 4 curves.
    ASSERT_EQ(read_primitive(catia_prism_primitive({{composite, closing}}, {0, 0, 1}, kCprXy, {0, 0, 1, -3}, kCprXy)),
              0)
        << log_;
    const plswp* prism = record_of<plswp>(PSOL_LINEAR_SWEEP);
    ASSERT_NE(prism, nullptr);
    const cont_dom* dom = prism->contour->sols[0]->doms[0];
    ASSERT_EQ(dom->curve_count, 4);
    int from_composite = 0;
    std::set<int32_t> ids;
    for (int k = 0; k < 4; ++k) {
        const int32_t id = dom->curves[k];
        ASSERT_GT(id, 0);
        // The psol itself is in slot next_ - 1, so each curve lies before it.
        ASSERT_LT(id, next_ - 1);
        ids.insert(id);
        if (all()[id].he_id == number(composite)) ++from_composite;
        // Chained: each curve starts where the one before it ends.
        const std::vector<double> e = ends(id);
        // The curve before k in the ring: adding 3 modulo 4 steps back by one and takes 0 to 3,
        // which also tests the closing joint.
        const std::vector<double> before = ends(dom->curves[(k + 3) % 4]);
        expect_xyz(e.data(), before[3], before[4], before[5]);
    }
    EXPECT_EQ(ids.size(), 4u);
    // The member lines count as the composite's; the fourth curve has the closing line as its
    // source.
    EXPECT_EQ(from_composite, 3);
}

// A spline read as two pieces and a spline of an empty span (dropped) in one
// contour: the counts still add up to the elements listed, but the list has
// lost its step with them; it is rebuilt from the slots the curves were read
// into, so that every curve of the square is in the domain once.
TEST_F(ContourPrimitiveTest, ContourOfASplitSplineAndAnEmptySpanKeepsEveryCurveOnce) {
    // Both arcs are straight, but they meet at a right angle at (10,0,0), so the spline is read as
    // two pcurves: the bottom and the right side of the square.
    const int corner =
        add(catia_spline_span({catia_cubic_bezier_segment({0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {10, 0, 0}),
                               catia_cubic_bezier_segment({10, 0, 0}, {10, 3, 0}, {10, 6, 0}, {10, 10, 0})},
                              1, 2, 0.0, 1.0));
    const int top = add(catia_line({10, 10, 0}, {0, 10, 0}));
    // The first segment lies after the last, so nothing is read. Its points run down the left
    // side, which the plain line added next covers.
    const int empty = add(catia_spline_span({catia_cubic_bezier_segment({0, 10, 0}, {0, 9, 0}, {0, 8, 0}, {0, 7, 0}),
                                             catia_cubic_bezier_segment({0, 7, 0}, {0, 6, 0}, {0, 5, 0}, {0, 4, 0})},
                                            2, 1, 0.0, 1.0));
    const int left = add(catia_line({0, 10, 0}, {0, 0, 0}));
    ASSERT_EQ(
        read_primitive(catia_prism_primitive({{corner, top, empty, left}}, {0, 0, 1}, kCprXy, {0, 0, 1, -2}, kCprXy)),
        0)
        << log_;
    const plswp* prism = record_of<plswp>(PSOL_LINEAR_SWEEP);
    ASSERT_NE(prism, nullptr);
    const cont_dom* dom = prism->contour->sols[0]->doms[0];
    // The count is 2 + 1 + 0 + 1 = 4, equal to the four elements listed, so comparing the counts
    // does not show that anything changed. After reading, the list holds the last slots 2, 3 and
    // 4, and slot 1 is named nowhere in it.
    ASSERT_EQ(dom->curve_count, 4);
    std::set<int32_t> ids(dom->curves, dom->curves + 4);
    // Slots 1 and 2 are the spline, 3 the top and 4 the left side. A set of four also excludes a
    // curve taken twice.
    EXPECT_EQ(ids, (std::set<int32_t>{1, 2, 3, 4}));
    const double saved_tolerance = run_options.soltol;
    // The facet tolerance is a global option, set to the chord given to the check and put back
    // afterwards.
    run_options.soltol = 0.01;
    // The square of 10 by 10 swept by 2. A lost or repeated side would leave the solid open.
    cpr_expect_closed_volume(all(), next_ - 1, 200.0, 0.01);
    run_options.soltol = saved_tolerance;
}

TEST_F(ContourPrimitiveTest, PyramidOfOneCircleGetsABaseOfTwoCurvesAndThePlacedApex) {
    const int circle = add_arc(0, 0, 5, 0, kCprTwoPi);
    CatiaPrimitive p = catia_pyramid_primitive({circle}, {0, 0, 6}, kCprXy);
    // A pure shift by (1, 2, 3). The apex (0, 0, 6) goes to (1, 2, 9) and the origin of the base
    // to (1, 2, 3).
    p.placed(catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}));
    ASSERT_EQ(read_primitive(p), 0) << log_;
    const pprmd* pyramid = record_of<pprmd>(PSOL_PYRAMID);
    ASSERT_NE(pyramid, nullptr);
    // The circle is cut in two for a pyramid's base just as for a prism's contour.
    EXPECT_EQ(pyramid->curve_count, 2);
    expect_xyz(pyramid->apex, 1, 2, 9);
    expect_xyz(pyramid->frame, 1, 2, 3);
}

// ---- Bad input ----

TEST_F(ContourPrimitiveTest, BadContoursAreRefusedWithTheirMessageAndNoPsol) {
    const struct {
        const char* name;
        int32_t type;
        const char* message;
    } cases[] = {
        {"empty prism block", 24, "Error: reading prism contour data - solid "},
        {"empty pyramid block", 25, "Error: reading pyramid contour data - solid "},
        {"empty pipe block", 32, "Error: reading pipe contour data - solid "},
        {"empty vase block", 40, "Error: reading vase contour data - solid "},
        {"gap", 24, "Error: gap in contour - non joined elements\n"},
        {"sweep in plane", 24, "Sweep vector in plane of contour\n"},
        {"null sweep", 24, "Invalid sweep vector\n"},
        {"degenerate limit", 24, "Degenerate plane defined\n"},
        {"point in contour", 24, "of type 1 cannot be transformed\n"},
        {"vase axis across plane", 40, "Invalid rotational solid\n"},
        {"pyramid gap", 25, "Error: gap in contour - non joined elements\n"},
        {"pipe of a point", 32, "of type 1 cannot be transformed\n"},
        {"pipe link missing", 32, "Error: reading pipe data - solid "},
        {"prism of no curves", 24, "lists 0 curves in 1 contours\n"},
        {"vase angle not a number", 40, "holds a value that is not a number\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model_ = model_with_solid();
        plane_ = -1;
        const std::string name = c.name;
        CatiaPrimitive p;
        const std::vector<CatiaPoint3> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
        if (name == "empty prism block") {
            // A primitive made from its sub-type alone has no contour values, so the first read,
            // of the contour description, fails.
            p = catia_primitive_of_subtype(CATIA_PRIM_PRISM);
        } else if (name == "empty pyramid block") {
            p = catia_primitive_of_subtype(CATIA_PRIM_PYRAMID);
        } else if (name == "empty pipe block") {
            p = catia_primitive_of_subtype(CATIA_PRIM_PIPE);
        } else if (name == "empty vase block") {
            p = catia_primitive_of_subtype(CATIA_PRIM_VASE);
        } else if (name == "gap" || name == "pyramid gap") {
            // The first line ends at (10, 0, 0) and the second starts at (10, 0.2, 0). A gap of
            // 0.2 is too wide to be closed by moving the ends.
            const std::vector<int> lines = {add(catia_line({0, 0, 0}, {10, 0, 0})),
                                            add(catia_line({10, 0.2, 0}, {10, 10, 0})),
                                            add(catia_line({10, 10, 0}, {0, 0, 0}))};
            p = name == "gap" ? catia_prism_primitive({lines}, {0, 0, 1}, kCprXy, {0, 0, 1, -1}, kCprXy)
                              : catia_pyramid_primitive(lines, {0, 0, 5}, kCprXy);
        } else if (name == "sweep in plane") {
            // A sweep along x stays within the plane z = 0 and would give a solid without
            // thickness.
            p = catia_prism_primitive({add_polygon(square)}, {1, 0, 0}, kCprXy, {0, 0, 1, -1}, kCprXy);
        } else if (name == "null sweep") {
            p = catia_prism_primitive({add_polygon(square)}, {0, 0, 0}, kCprXy, {0, 0, 1, -1}, kCprXy);
        } else if (name == "degenerate limit") {
            // The upper limit has a zero normal and so describes no plane.
            p = catia_prism_primitive({add_polygon(square)}, {0, 0, 1}, kCprXy, {0, 0, 0, -1}, kCprXy);
        } else if (name == "point in contour") {
            std::vector<int> lines = add_polygon(square);
            // The four lines are a good contour by themselves; the point is a fifth element of a
            // kind that cannot be part of one.
            lines.push_back(add(catia_point(5, 5, 0)));
            p = catia_prism_primitive({lines}, {0, 0, 1}, kCprXy, {0, 0, 1, -1}, kCprXy);
        } else if (name == "vase axis across plane") {
            const std::vector<int> profile = add_polygon({{2, 0, 0}, {4, 0, 0}, {4, 0, 5}, {2, 0, 5}});
            // The axis runs along (0, 1, 1) and leaves the profile's plane y = 0, so it is not
            // enough to move the plane as for an axis that lies beside it.
            p = catia_vase_primitive(profile, {0, 1, 1}, {0, 0, 0}, 0, 1, {0, 1, 0, 0});
        } else if (name == "pipe of a point") {
            p = catia_pipe_primitive({add(catia_point(5, 5, 0))}, 1.0, 4);
        } else if (name == "pipe link missing") {
            // An open polygon of three lines, so the links run from 10 to 12.
            p = catia_pipe_primitive(add_polygon(square, false), 1.0, 4);
            p.elements.pop_back();  // the block counts three elements, link 12 names none
        } else if (name == "prism of no curves") {
            // One contour with no elements. The block is well formed, so the refusal has to come
            // from the number of curves.
            p = catia_prism_primitive({{}}, {0, 0, 1}, kCprXy, {0, 0, 1, -1}, kCprXy);
        } else if (name == "vase angle not a number") {
            const std::vector<int> profile = add_polygon({{2, 0, 0}, {4, 0, 0}, {4, 0, 5}, {2, 0, 5}});
            // Every ordered comparison with NaN is false, so a range check written in the usual
            // way can let it through. It needs a test of its own.
            p = catia_vase_primitive(profile, {0, 0, 1}, {0, 0, 0}, 0, std::nan(""), {0, 1, 0, 0});
        }
        EXPECT_NE(read_primitive(p), 0);
        EXPECT_TRUE(logged(c.message)) << log_;
        EXPECT_TRUE(logged(" primitive type " + std::to_string(c.type) + " ")) << log_;
        // A refusal may leave curves that were read before it, but there must be no primitive that
        // refers to them.
        EXPECT_TRUE(psols().empty());
    }
}

// ---- Conversion of what was read ----

TEST_F(ContourPrimitiveTest, EveryKindReadConvertsToAClosedSolidOfItsVolume) {
    const double saved_tolerance = run_options.soltol;
    const double chord = 0.01;
    // The facets are made with the same tolerance that the volume checks allow for.
    run_options.soltol = chord;
    // A quarter turn about z and a shift. This is a rigid move without mirroring, so each volume
    // below holds for both passes.
    const CatiaMatrix3x4 moved = catia_matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, -2, 1});
    for (bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed" : "as written");
        // Takes its primitive by value, so the placed and the plain pass each work on a copy of
        // their own.
        const auto place = [&](CatiaPrimitive p) { return placed ? p.placed(moved) : p; };
        {
            SCOPED_TRACE("prism");
            model_ = model_with_solid();
            plane_ = -1;
            const std::vector<int> outer = add_polygon({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}});
            const int hole = add_arc(10, 5, 3, 0, kCprTwoPi);
            ASSERT_EQ(read_primitive(
                          place(catia_prism_primitive({outer, {hole}}, {0, 0, 1}, kCprXy, {0, 0, 1, -30}, kCprXy))),
                      0)
                << log_;
            // The rectangle of 20 by 10 less a hole of radius 3, times the height of 30: about
            // 5152. A hole that was ignored would give 6000, far outside the margin.
            cpr_expect_closed_volume(all(), next_ - 1, (200.0 - 9.0 * kPi) * 30.0, chord);
        }
        {
            SCOPED_TRACE("pyramid");
            model_ = model_with_solid();
            plane_ = -1;
            const std::vector<int> base = add_polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
            ASSERT_EQ(read_primitive(place(catia_pyramid_primitive(base, {5, 5, 6}, kCprXy))), 0) << log_;
            // Base area times height over three, 100 * 6 / 3 = 200.
            cpr_expect_closed_volume(all(), next_ - 1, 100.0 * 6.0 / 3.0, chord);
        }
        {
            SCOPED_TRACE("vase");
            model_ = model_with_solid();
            plane_ = -1;
            const std::vector<int> profile = add_polygon({{2, 0, 0}, {4, 0, 0}, {4, 0, 5}, {2, 0, 5}});
            ASSERT_EQ(read_primitive(place(catia_vase_primitive(profile, {0, 0, 1}, {0, 0, 0}, 0, kPi, {0, 1, 0, 0}))),
                      0)
                << log_;
            // Pappus: the profile's area times the path of its centroid (radius 3) over half a turn.
            cpr_expect_closed_volume(all(), next_ - 1, 10.0 * 3.0 * kPi, chord);
        }
        {
            SCOPED_TRACE("prism to an inclined plane");
            model_ = model_with_solid();
            plane_ = -1;
            const std::vector<int> square = add_polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
            // Upper limit z = 10 + x / 2 (plane equations carry a unit normal).
            const double k = 1.0 / std::sqrt(1.25);
            // With the factor k taken out the limit reads -x / 2 + z - 10 = 0. Multiplying by k
            // gives the normal unit length and leaves the plane where it is.
            ASSERT_EQ(read_primitive(
                          place(catia_prism_primitive({square}, {0, 0, 1}, kCprXy, {-0.5 * k, 0, k, -10 * k}, kCprXy))),
                      0)
                << log_;
            const plswp* prism = record_of<plswp>(PSOL_LINEAR_SWEEP);
            ASSERT_NE(prism, nullptr);
            // An inclined limit has no single length, so the planes and not the lengths decide the
            // shape.
            EXPECT_EQ(prism->mode, 0);
            // The height rises from 10 at x = 0 to 15 at x = 10. The mean of 12.5 over an area of
            // 100 gives 1250.
            cpr_expect_closed_volume(all(), next_ - 1, 10.0 * (100.0 + 25.0), chord);
        }
        {
            SCOPED_TRACE("vase of an open profile");
            model_ = model_with_solid();
            plane_ = -1;
            // Ends on the axis: closed through it into a cylinder of radius 3 and height 5.
            const std::vector<int> profile = add_polygon({{0, 0, 0}, {3, 0, 0}, {3, 0, 5}, {0, 0, 5}}, false);
            ASSERT_EQ(read_primitive(
                          place(catia_vase_primitive(profile, {0, 0, 1}, {0, 0, 0}, 0, kPi / 2.0, {0, 1, 0, 0}, 0))),
                      0)
                << log_;
            // A quarter of the cylinder, since the angles run from 0 to pi / 2: about 35.3.
            cpr_expect_closed_volume(all(), next_ - 1, kPi * 9.0 * 5.0 / 4.0, chord);
        }
        {
            SCOPED_TRACE("pipe");
            model_ = model_with_solid();
            plane_ = -1;
            const int run = add(catia_line({0, 0, 0}, {20, 0, 0}));
            // The arc starts at (20, 0, 0), where the line ends, and leaves along x, so the centre
            // line has no corner at the joint. It ends at (30, 10, 0).
            const int bend = add_arc(20, 10, 10, -kPi / 2.0, 0.0);
            const double r = 2.0;
            ASSERT_EQ(read_primitive(place(catia_pipe_primitive({run, bend}, r, 4))), 0) << log_;
            const ppipe* pipe = record_of<ppipe>(PSOL_PIPE);
            ASSERT_NE(pipe, nullptr);
            // The cross-section times the length of the centre line, 20 + 5 * pi: about 448.7.
            // With radius 2 and 4 divisions the pipe's own tolerance is about 0.038. That is
            // coarser than the 0.01 set here, so the larger of the two decides the margin.
            cpr_expect_closed_volume(all(), next_ - 1, kPi * r * r * (20.0 + 10.0 * kPi / 2.0),
                                     std::max(chord, pipe->value3));
        }
    }
    run_options.soltol = saved_tolerance;
}

// ---- Through the CSG solid reader ----

// CSG solids of one contour primitive each, read by the CSG pass as the model
// reader runs it into a block whose slot 0 stands for the design.
class CprCsgSolidTest : public CsgPassTest {};

TEST_F(CprCsgSolidTest, SolidsOfEachContourKindGiveClosedPrimitivesOfTheirVolumes) {
    CatiaWriterModel m;
    // Adds the solids ready-made, so their sizes are known here just through the volumes expected
    // below.
    catia_add_contour_primitive_solids(m);
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    const double saved_tolerance = run_options.soltol;
    const double chord = 0.01;
    run_options.soltol = chord;
    std::set<int> kinds;
    for (int32_t id = 1; id < block_.num_ents; ++id) {
        // The block also holds other entities, such as the curves that the primitives refer to.
        if (slot_entity_type(block_.gco_data, id) != GCO_PSOL) continue;
        const psol* p = static_cast<const psol*>(block_.gco_data[id].entity);
        SCOPED_TRACE(p->subtype);
        kinds.insert(p->subtype);
        switch (p->subtype) {
            case PSOL_LINEAR_SWEEP:
                cpr_expect_closed_volume(block_.gco_data, id, (200.0 - 9.0 * kPi) * 30.0, chord);
                break;
            case PSOL_PYRAMID:
                cpr_expect_closed_volume(block_.gco_data, id, 200.0, chord);
                break;
            case PSOL_ROTATIONAL_SWEEP:
                // The rectangle of area 10 turned at radius 3 through a full circle, about 188.5,
                // twice the half turn of the test before.
                cpr_expect_closed_volume(block_.gco_data, id, 10.0 * kCprTwoPi * 3.0, chord);
                break;
            case PSOL_PIPE: {
                const double r = 2.0;
                const auto* pipe = static_cast<const ppipe*>(p->prim.record);
                cpr_expect_closed_volume(block_.gco_data, id, kPi * r * r * (20.0 + 10.0 * kPi / 2.0),
                                         std::max(chord, pipe->value3));
                break;
            }
            default:
                // A psol of another kind fails the test and is not passed over, since no volume is
                // stated for it.
                ADD_FAILURE() << "unexpected psol sub-type " << p->subtype;
        }
    }
    run_options.soltol = saved_tolerance;
    // A pass that made no psol would leave the loop without a single check. Comparing the kinds
    // found makes sure that each of the four was really converted.
    EXPECT_EQ(kinds, (std::set<int>{PSOL_LINEAR_SWEEP, PSOL_PYRAMID, PSOL_ROTATIONAL_SWEEP, PSOL_PIPE})) << log_text_;
}

}  // namespace
