// The block preparation for the kernel: faces on surfaces of revolution
// split at the middle of a generator arc longer than pi (and the new faces'
// place in their shell), flat patches made planes, ruled surfaces made
// psurfaces, straight edge pcurves made strings, negative weights split
// away, generator ends snapped onto the axis and ranges widened to faces;
// many faces split in one solid; a block without solids left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_ranges.h"
#include "repair/parasolid_preparation.h"
#include "repair/solid_kernel_preparation.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"
#include "support/test_progress_file.h"

namespace kernel_block_preparation_tests {

constexpr double kPi = 3.14159265358979323846;

// A surface of revolution about the z axis whose generator is an arc of
// radius 1 about (3, 0, 0) in the x-z plane over [0, sweep]; v the angle
// from 0 to 1.5.
gco_srevolution* revolved_arc(double sweep) {
    // The arc runs through (3 + cos t, 0, sin t), so x stays between 2 and 4 and the generator
    // never meets the axis, whatever the sweep. Axis cases are left to revolved_line.
    const double vertex[3] = {3, 0, 0};
    // Columns: x (1, 0, 0), y (0, 0, 1), z (0, -1, 0).
    const double orient[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    gco_conic* conic = create_conic(200, vertex, 1.0, 0.0, sweep, orient);
    gco_generator* g = create_generator(1200, GCO_CONIC, static_cast<void*>(&conic));
    gco_string* axis = create_string(302, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 304);
    gco_srevolution* s = create_srevolution(1300, 0.0, 1.5, &axis, &g);
    // The local conic, generator and axis are released here while the callers go on using s, so
    // the surface must not depend on these handles after it is made.
    free_conic(&conic);
    free_generator(&g);
    free_string(&axis);
    return s;
}

// Saves the three run options it changes and puts them back on destruction, so a test may build
// one in each turn of a loop. The saved values are member initialisers and so are read before the
// constructor body overwrites the options; moving them into the body after the assignments would
// save the test's own values.
struct Fixture {
    gco_block block = make_test_block(256);
    int32_t saved_errors = run_options.errors;
    double saved_units = run_options.units;
    int32_t saved_check = run_options.surf_check;
    TestProgressFile progress;
    Fixture() {
        run_options.errors = 1;
        run_options.units = 1.0;
        run_options.surf_check = 0;
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        progress.open("kernel_block_");
    }
    ~Fixture() {
        progress.close();
        free_gco_block(&block);
        run_options.errors = saved_errors;
        run_options.units = saved_units;
        run_options.surf_check = saved_check;
    }
    // A face on the surface over the (u, v) box as the one face of a solid
    // made a B-rep solid (type 26).
    TestSolid face_solid(int type, void* surface, double u0, double v0, double u1, double v1) {
        TestSolid s;
        // EXPECT_TRUE is needed here: the ASSERT macros return without a value and do not compile
        // in a function returning a TestSolid. The four (u, v) pairs go round the box from (u0,
        // v0) by way of (u1, v0).
        EXPECT_TRUE(append_uv_polygon_face(&block, type, surface, {{u0, v0, u1, v0, u1, v1, u0, v1}}, 2, 1, &s));
        // The type in the header is what takes a solid into the walk of fix_solid_ps. Tests below
        // set the same field to GCO_OPEN_SOLID to keep a solid out of it.
        block.gco_data[s.solid].header->entity_type = GCO_BREP;
        return s;
    }
    gco_brep* brep(int32_t id) { return object<gco_brep>(block, id); }
    gco_face* face(int32_t id) { return object<gco_face>(block, id); }
};

TEST(FixSolidPs, RevolutionFaceIsSplitOnlyBeyondHalfATurn) {
    // The limit is exclusive: a generator of exactly pi leaves one face, and 0.001 more gives two.
    // The face spans nearly the whole sweep, so it straddles the middle, which for the longer arc
    // is at about 1.5713.
    for (double sweep : {kPi, kPi + 0.001}) {
        Fixture fx;
        const TestSolid s = fx.face_solid(GCO_SREVOLUTION, revolved_arc(sweep), 0.05, 0.1, sweep - 0.05, 1.4);
        int32_t count = fx.block.num_ents;
        ASSERT_EQ(fix_solid_ps(&fx.block, &count), 0);
        // The count is passed in and out: entities added by the split must show up in it as well
        // as in the block.
        EXPECT_EQ(count, fx.block.num_ents);
        const gco_brep* b = fx.brep(s.solid);
        if (sweep == kPi) {
            EXPECT_EQ(b->nfaces[0], 1);
            continue;
        }
        ASSERT_EQ(b->nfaces[0], 2);
        // The old face keeps its slot and its place in the list as one of the halves; only the
        // other half is a new entity.
        EXPECT_EQ(b->faceid[0], s.faces[0]);
        const double mid = 0.5 * sweep;
        for (int k = 0; k < 2; ++k) {
            double box[4];
            ASSERT_EQ(face_uv_bounds(fx.face(b->faceid[k]), box), 0);
            // box[0] and box[2] are the lowest and highest u of the face. Each half has to lie on
            // one side of the middle, with 1e-6 allowed for the cut itself.
            EXPECT_TRUE(box[2] <= mid + 1e-6 || box[0] >= mid - 1e-6) << box[0] << " " << box[2];
        }
        EXPECT_EQ(fx.progress.written().find("failures processing faces"), std::string::npos);
    }
}

// Only face a can split: its generator sweeps pi + 0.5, while those of c and d sweep 1.0 and 1.2.
TEST(FixSolidPs, NewFaceFollowsItsShellAndTheNextShellKeepsItsOrder) {
    Fixture fx;
    const double sweep = kPi + 0.5;
    const TestSolid a = fx.face_solid(GCO_SREVOLUTION, revolved_arc(sweep), 0.1, 0.1, sweep - 0.1, 1.4);
    TestSolid c;
    ASSERT_TRUE(append_uv_polygon_face(&fx.block, GCO_SREVOLUTION, revolved_arc(1.0), {{0.1, 0.1, 0.9, 0.1, 0.9, 1.4, 0.1, 1.4}},
                                       2, 1, &c));
    TestSolid d;
    ASSERT_TRUE(append_uv_polygon_face(&fx.block, GCO_SREVOLUTION, revolved_arc(1.2), {{0.1, 0.1, 0.9, 0.1, 0.9, 1.4, 0.1, 1.4}},
                                       2, 1, &d));
    // Shell 1: face a and face c; shell 2: face d.
    const int32_t nf[2] = {2, 1};
    // The face ids of all shells form one flat list, and nf tells how many belong to each shell in
    // turn. A face added to shell 1 therefore has to push the entries of shell 2 along.
    const int32_t ids[3] = {a.faces[0], c.faces[0], d.faces[0]};
    const int32_t two = append_test_entity(&fx.block, GCO_BREP, create_bsolid(2400, 0, 2, nf, ids));
    // The solids the faces came with are left out of the walk.
    for (int32_t old : {a.solid, c.solid, d.solid}) fx.block.gco_data[old].header->entity_type = GCO_OPEN_SOLID;
    // Read after the last append, since each appended entity raises num_ents and the call must
    // start from the current number.
    int32_t count = fx.block.num_ents;
    ASSERT_EQ(fix_solid_ps(&fx.block, &count), 0);
    const gco_brep* sb = fx.brep(two);
    ASSERT_EQ(sb->nshells, 2);
    // The list goes from a, c | d to a, c, new | d. The new face stands at the end of its shell,
    // not next to the face it was cut from, and d moves from index 2 to 3.
    ASSERT_EQ(sb->nfaces[0], 3);
    EXPECT_EQ(sb->nfaces[1], 1);
    EXPECT_EQ(sb->faceid[0], a.faces[0]);
    EXPECT_EQ(sb->faceid[1], c.faces[0]);
    EXPECT_GT(sb->faceid[2], d.faces[0]);   // the new face, made after them all
    EXPECT_EQ(slot_entity_type(fx.block.gco_data, sb->faceid[2]), GCO_FACE);
    EXPECT_EQ(sb->faceid[3], d.faces[0]);
}

TEST(FixSolidPs, ManyFacesToSplitAreAllRecorded) {
    Fixture fx;
    const double sweep = kPi + 0.3;
    std::vector<int32_t> faces;
    for (int k = 0; k < 40; ++k) {
        TestSolid s;
        ASSERT_TRUE(append_uv_polygon_face(&fx.block, GCO_SREVOLUTION, revolved_arc(sweep),
                                           {{0.1, 0.1, sweep - 0.1, 0.1, sweep - 0.1, 1.4, 0.1, 1.4}}, 2, 1, &s));
        // The solid made with each face is taken out of the walk, so the face is reached only
        // through the one large solid built below.
        fx.block.gco_data[s.solid].header->entity_type = GCO_OPEN_SOLID;
        faces.push_back(s.faces[0]);
    }
    const int32_t nf[1] = {static_cast<int32_t>(faces.size())};
    const int32_t solid = append_test_entity(&fx.block, GCO_BREP, create_bsolid(2400, 0, 1, nf, faces.data()));
    int32_t count = fx.block.num_ents;
    ASSERT_EQ(fix_solid_ps(&fx.block, &count), 0);
    const gco_brep* b = fx.brep(solid);
    ASSERT_EQ(b->nfaces[0], 80);
    // The 40 old faces keep their order at the front, and the 40 new ones fill places 40 to 79
    // behind them, again at the end of the shell.
    for (int k = 0; k < 40; ++k) EXPECT_EQ(b->faceid[k], faces[k]);
    for (int k = 40; k < 80; ++k) EXPECT_EQ(slot_entity_type(fx.block.gco_data, b->faceid[k]), GCO_FACE) << k;
}

TEST(FixSolidPs, FlatPatchBecomesAPlaneRuledSurfaceAPsurface) {
    Fixture fx;
    // Four corners as x, y, z and weight: a 10 by 10 square in the plane z = 0, with two points in
    // each direction.
    const double pts[] = {0, 0, 0, 1, 10, 0, 0, 1, 0, 10, 0, 1, 10, 10, 0, 1};
    const TestSolid s = fx.face_solid(GCO_PSURFACE, create_psurface(800, 1, 1, 2, 2, pts, 0.0), 0.1, 0.1, 0.9, 0.9);
    // The id is kept over the call because the conversion changes what is in the slot, not the
    // slot number. The face goes on naming the same surface.
    const int32_t surf = fx.face(s.faces[0])->surfid;
    int32_t count = fx.block.num_ents;
    ASSERT_EQ(fix_solid_ps(&fx.block, &count), 0);
    EXPECT_EQ(slot_entity_type(fx.block.gco_data, surf), GCO_PLANE);
    // A ruled surface: a psurface, and being flat, then a plane.
    const TestSolid r = fx.face_solid(GCO_RSURFACE, create_rsurface(-1), 0.1, 0.1, 0.9, 0.9);
    const int32_t rs = fx.face(r.faces[0])->surfid;
    // The block has grown by the second face and its solid, so the count is read again. This run
    // also walks the first solid, whose surface is a plane by now.
    count = fx.block.num_ents;
    ASSERT_EQ(fix_solid_ps(&fx.block, &count), 0);
    EXPECT_EQ(slot_entity_type(fx.block.gco_data, rs), GCO_PLANE);
    // An open solid is not walked.
    const TestSolid o = fx.face_solid(GCO_PSURFACE, create_psurface(800, 1, 1, 2, 2, pts, 0.0), 0.1, 0.1, 0.9, 0.9);
    fx.block.gco_data[o.solid].header->entity_type = GCO_OPEN_SOLID;
    count = fx.block.num_ents;
    ASSERT_EQ(fix_solid_ps(&fx.block, &count), 0);
    EXPECT_EQ(slot_entity_type(fx.block.gco_data, fx.face(o.faces[0])->surfid), GCO_PSURFACE);
}

// ---- The curve stage ----------------------------------------------------------

TEST(PrepareCurves, StraightDegreeOnePcurveBecomesAStringOthersNurbs) {
    Fixture fx;
    const TestSolid cube = append_test_cube(&fx.block, 10.0);
    // Edge 0 runs from (0, 0, 0) to (10, 0, 0): a degree-1 pcurve through a
    // middle point 5e-6 off the chord; edge 1's curve 0.01 off.
    const double near[] = {0, 0, 0, 1, 5, 5e-6, 0, 1, 10, 0, 0, 1};
    ASSERT_EQ(replace_gco_entity(fx.block.gco_data, cube.curves[0], GCO_PCURVE, create_pcurve(700, 1, 3, near)), 0);
    const auto* e1 = object<gco_edge>(fx.block, cube.edges[1]);
    const auto* v0 = object<gco_vertex>(fx.block, e1->vertid[0]);
    const auto* v1 = object<gco_vertex>(fx.block, e1->vertid[1]);
    double far[12];
    for (int k = 0; k < 3; ++k) {
        far[k] = v0->org[k];
        far[4 + k] = 0.5 * (v0->org[k] + v1->org[k]);
        far[8 + k] = v1->org[k];
    }
    far[3] = far[7] = far[11] = 1;
    // The middle point is moved in both x and z, so an edge along any one of the axes still has
    // its curve at least 0.01 off the chord; a shift along the edge alone would leave it straight.
    far[4] += 0.01;
    far[6] += 0.01;
    ASSERT_EQ(replace_gco_entity(fx.block.gco_data, cube.curves[1], GCO_PCURVE, create_pcurve(700, 1, 3, far)), 0);
    int32_t count = fx.block.num_ents;
    EXPECT_EQ(prepare_curves_for_parasolid(&fx.block, &count), 0);
    EXPECT_EQ(slot_entity_type(fx.block.gco_data, cube.curves[0]), GCO_STRING);
    ASSERT_EQ(slot_entity_type(fx.block.gco_data, cube.curves[1]), GCO_PCURVE);
    const auto* c = object<gco_pcurve>(fx.block, cube.curves[1]);
    // A pcurve made by the short create_pcurve call starts as type 's', as the last test shows, so
    // 'n' proves that the stage converted it. Three points of degree 1 give the range 0 to 2.
    EXPECT_EQ(c->type, 'n');
    EXPECT_EQ(c->extents[0], 0.0);
    EXPECT_EQ(c->extents[1], 2.0);   // npoints - degree
}

// A quadratic with the weights 1, -0.5, 1. Its denominator (1-t)^2 - t(1-t) + t^2 is 0.25 at t =
// 0.5 and positive over the whole span, so the curve is finite everywhere and can be compared
// before and after a split.
gco_pcurve* negative_arc() {
    const double pts[] = {1, 0, 0, 1, 1, 1, 0, -0.5, 0, 1, 0, 1};
    const double knots[] = {0, 0, 1, 1};
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 2, 3, pts, knots, origin, 0, nullptr, 0, 1, 0, 0, 0);
}

TEST(NegativeWeights, QuadraticSpanBecomesTwoSpansOfPositiveWeights) {
    gco_pcurve* c = negative_arc();
    // The curve is changed in place, so its shape has to be sampled first: 11 points from t = 0 to
    // 1, three coordinates each.
    std::vector<double> before;
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        double p[3];
        ASSERT_EQ(eval_pcurve(c, 1, &t, 0, p), 0);
        before.insert(before.end(), p, p + 3);
    }
    ASSERT_EQ(split_negative_weight_spans(c), 0);
    // Halving the span at 0.5 averages the weights 1, -0.5, 1 to 0.25 and 0.25, and those to 0.25,
    // which gives 1, 0.25, 0.25, 0.25, 1: five points, all positive.
    EXPECT_EQ(c->npoints, 5);
    for (int i = 0; i < c->npoints; ++i) EXPECT_GT(c->points[4 * i + 3], 0.0) << i;
    const double knots[] = {0, 0, 0.5, 0.5, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(c->knots[i], knots[i]) << i;
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        double p[3];
        ASSERT_EQ(eval_pcurve(c, 1, &t, 0, p), 0);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], before[3 * i + k], 1e-12) << t;
    }
    free_pcurve(&c);
}

TEST(NegativeWeights, NonRationalAndPositiveCurvesAreNotChanged) {
    gco_pcurve* c = negative_arc();
    // With the rational flag off the weights do not count, so the -0.5 still stored in the middle
    // point must not cause a split.
    c->rational = 0;
    EXPECT_EQ(split_negative_weight_spans(c), 0);
    EXPECT_EQ(c->npoints, 3);
    c->rational = 1;
    // Index 7 is the weight of the middle point (4 * 1 + 3). With 0.5 there the curve is rational
    // but has nothing to split away.
    c->points[7] = 0.5;
    EXPECT_EQ(split_negative_weight_spans(c), 0);
    EXPECT_EQ(c->npoints, 3);
    free_pcurve(&c);
    EXPECT_EQ(split_negative_weight_spans(nullptr), 0);
}

TEST(NegativeWeights, ZeroOrUnusableCurvesAreRefusedUnchanged) {
    // A span whose insertion would meet a zero weight: refused, unchanged.
    const double pts[] = {1, 0, 0, 1, 1, 1, 0, -1, 0, 1, 0, 1};
    const double knots[] = {0, 0, 1, 1};
    const double origin[3] = {0, 0, 0};
    gco_pcurve* c = create_pcurve(702, 2, 3, pts, knots, origin, 0, nullptr, 0, 1, 0, 0, 0);
    // Halving the weights 1, -1, 1 averages them to 0 and 0, so the point at t = 0.5 would have
    // weight zero. The refusal must come before the curve is touched, as the checks of the count
    // and the weight show.
    EXPECT_EQ(split_negative_weight_spans(c), -1);
    EXPECT_EQ(c->npoints, 3);
    EXPECT_EQ(c->points[7], -1.0);
    // Fewer points than its order.
    c->points[7] = -0.5;
    c->degree = 4;
    EXPECT_EQ(split_negative_weight_spans(c), -1);
    EXPECT_EQ(c->npoints, 3);
    free_pcurve(&c);
}

// ---- Generators on the axis, ranges widened -------------------------------------

gco_srevolution* revolved_line(double x0) {
    // A line in the x-z plane from (x0, 0, 0) to (2, 0, 3). x0 is the distance of its first end
    // from the z axis, the axis of rotation.
    gco_string* line = create_string(302, x0, 0.0, 0.0, 2.0, 0.0, 3.0, 304);
    gco_generator* g = create_generator(1200, GCO_STRING, static_cast<void*>(&line));
    gco_string* axis = create_string(302, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 304);
    gco_srevolution* s = create_srevolution(1300, 0.0, 1.5, &axis, &g);
    free_string(&line);
    free_generator(&g);
    free_string(&axis);
    return s;
}

TEST(SrevGenerator, EndNearTheAxisIsMovedOntoIt) {
    // With a tolerance of 0.001 the end at 0.0005 is moved to exactly 0, while the end at 0.002 is
    // too far away and keeps its value.
    for (double x0 : {0.0005, 0.002}) {
        gco_srevolution* s = revolved_line(x0);
        EXPECT_EQ(snap_srev_generator_ends(s, 0.001), 0);
        const auto* line = static_cast<gco_string*>(s->generator->object);
        EXPECT_EQ(line->sections[0].points[0], x0 == 0.0005 ? 0.0 : 0.002);
        EXPECT_EQ(line->sections[0].points[3], 2.0);   // the far end stays
        free_srevolution(&s);
    }
}

TEST(SrevGenerator, FaceBeyondTheRotationRangeWidensIt) {
    Fixture fx;
    const TestSolid s = fx.face_solid(GCO_SREVOLUTION, revolved_line(1.0), 0.1, 0.2, 0.9, 1.5);
    auto* srev = object<gco_srevolution>(fx.block, fx.face(s.faces[0])->surfid);
    // The range is cut down only after the face is made, so the surface stops at 1.2 while its
    // face still reaches 1.5.
    srev->end_angle = 1.2;   // the face reaches 1.5
    EXPECT_EQ(widen_srev_to_face(&fx.block, s.faces[0]), 1);
    double range[4];
    srevolution_range(srev, range);
    // The new end is the face's 1.5 plus a margin of 5e-5 times the face's extent in v, 1.5 - 0.2
    // = 1.3, so about 1.500065. The start stays at 0, as it already lies below the face's 0.2.
    EXPECT_NEAR(range[3], 1.5 + 5e-5 * 1.3, 1e-9);
    EXPECT_NEAR(range[1], 0.0, 1e-12);
    EXPECT_EQ(widen_srev_to_face(&fx.block, s.faces[0]), 0);   // nothing left to widen
    EXPECT_EQ(widen_tcyl_to_face(&fx.block, s.faces[0]), -1);  // not a tabulated cylinder
}

TEST(PrepareBlock, BlockWithoutSolidsIsLeftAsItWas) {
    Fixture fx;
    // The middle point is only 1e-7 off the chord, nearer than the curve that becomes a string in
    // the curve stage test. Finding it still a pcurve of type 's' shows that the curve stage did
    // not touch it.
    const double pts[] = {0, 0, 0, 1, 1, 1e-7, 0, 1, 2, 0, 0, 1};
    const int32_t c = append_test_entity(&fx.block, GCO_PCURVE, create_pcurve(700, 1, 3, pts));
    EXPECT_EQ(prepare_block_for_parasolid(&fx.block, fx.block.num_ents), 0);
    EXPECT_EQ(slot_entity_type(fx.block.gco_data, c), GCO_PCURVE);
    EXPECT_EQ(object<gco_pcurve>(fx.block, c)->type, 's');
    EXPECT_EQ(fx.progress.written().find("ERROR"), std::string::npos);
}

}  // namespace kernel_block_preparation_tests
