// Faces on cylinders, cones, spheres and tori get surfaces of revolution: the
// face's (u, v) curves evaluated on the new surface give the same points as
// the old curves on the old surface (so they still land on the 3D edges);
// cylinders and cones have their generator cut to the face and their curves
// mapped, spheres and tori keep their curves; narrow faces get their own
// angles; a face without curves only has its surface replaced; bad surfaces
// are refused with the surface left as it was; a surface that two faces share
// is converted once for both.
#include "facet/face_preparation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "geometry/face_test_support.h"
#include "facet/pole_edge_split.h"
#include "geometry/face_topology.h"
#include "gco/objects/brep_solid.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_param_range.h"
#include "geometry/surface_test_support.h"
#include "support/brep_test_solids.h"
#include "support/test_constants.h"

namespace {


// A block with the surface at id 1 and a face at id 2 whose one loop runs
// counter-clockwise (or clockwise) around the (u, v) box with straight
// curves; entries holds the loop's edgeptr values (fake edge ids: only their
// sign is read here).
struct FaceOnSurface {
    gco_block block;
    std::vector<gco_pcurve*> before;   // copies of the curves before the conversion
    FaceOnSurface(int type, void* surface, const double box[4], std::vector<int> entries = {3, 4, 5, 6},
                  bool ccw = true) {
        block = make_test_block(8);
        block.num_ents = 3;
        block.gco_data[1].he_id = 1;
        block.gco_data[1].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'g');
        block.gco_data[1].entity = surface;
        std::vector<std::pair<int, int>> loop;
        for (int e : entries) loop.push_back({e, 1});
        gco_face* face = face_test::face_with(1, {loop});
        const double corners[4][2] = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}};
        for (int k = 0; k < 4; ++k) {
            const double* a = corners[ccw ? k : (4 - k) % 4];
            const double* b = corners[ccw ? (k + 1) % 4 : (3 - k) % 4];
            create_uv_line(a[0], a[1], b[0], b[1], &face->curvelist[k]);
            gco_pcurve* holder = face->curvelist[k];
            before.push_back(copy_pcurve(&holder));
        }
        block.gco_data[2].he_id = 2;
        block.gco_data[2].header = create_entity_header(600, GCO_FACE, 1, 'm', 'y', 'y', 'g');
        block.gco_data[2].entity = face;
    }
    ~FaceOnSurface() {
        for (gco_pcurve*& c : before) free_pcurve(&c);
        free_gco_block(&block);
    }
    gco_face* face() { return static_cast<gco_face*>(block.gco_data[2].entity); }
    gco_srevolution* srev() {
        EXPECT_EQ(block.gco_data[1].header->entity_type, GCO_SREVOLUTION);
        return static_cast<gco_srevolution*>(block.gco_data[1].entity);
    }
};

// Every curve of the face, evaluated on the new surface, gives the points of
// the curve before on the old surface (eval_old).
template <class F>
void expect_curves_land_on_old_points(FaceOnSurface& f, F eval_old, double tol = 1e-9) {
    gco_srevolution* s = f.srev();
    ASSERT_NE(s, nullptr);
    for (size_t k = 0; k < f.before.size(); ++k) {
        for (int i = 0; i <= 10; ++i) {
            const double t = i / 10.0;
            double old_uv[3], new_uv[3], expect[3], got[3];
            ASSERT_EQ(eval_pcurve(f.before[k], 1, &t, 1, old_uv), 0);
            ASSERT_EQ(eval_pcurve(f.face()->curvelist[k], 1, &t, 1, new_uv), 0);
            ASSERT_EQ(eval_old(old_uv, expect), 0);
            ASSERT_EQ(eval_srev_points(s, 1, new_uv, got), 0);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expect[c], tol) << "entry " << k << " t " << t;
        }
    }
}

const double kC[3] = {1, 2, -1}, kX[3] = {0, 1, 0}, kZ[3] = {1, 0, 0};

}  // namespace

TEST(AnalyticFaceConversion, CylinderPatchGetsItsRangeAndMappedCurves) {
    gco_cylinder* ref = create_cylinder(3000, 2.0, kC, kX, kZ);
    const double box[4] = {2, 0.5, 5, 2.5};
    FaceOnSurface f(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), box);
    ASSERT_EQ(cylinder_face_to_srevolution(f.block.gco_data, 2, 1), 0);
    EXPECT_DOUBLE_EQ(f.srev()->start_angle, 0.5);
    EXPECT_DOUBLE_EQ(f.srev()->end_angle, 2.5);
    // The generator runs from O + rX + 2Z to O + rX + 5Z.
    const gco_string* g = static_cast<const gco_string*>(f.srev()->generator->object);
    ASSERT_EQ(g->sections[0].num_points, 2);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(g->sections[0].points[c], kC[c] + 2 * kX[c] + 2 * kZ[c], 1e-12);
        EXPECT_NEAR(g->sections[0].points[3 + c], kC[c] + 2 * kX[c] + 5 * kZ[c], 1e-12);
    }
    expect_curves_land_on_old_points(f, [&](const double* uv, double* p) { return eval_cylinder_points(ref, 1, uv, p); });
    free_cylinder(&ref);
}

TEST(AnalyticFaceConversion, FullTurnCylinderKeepsTheWholeTurn) {
    gco_cylinder* ref = create_cylinder(3000, 2.0, kC, kX, kZ);
    const double box[4] = {-1, 0, 3, 2 * kPi};
    FaceOnSurface f(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), box);
    ASSERT_EQ(cylinder_face_to_srevolution(f.block.gco_data, 2, 1), 0);
    EXPECT_DOUBLE_EQ(f.srev()->start_angle, 0.0);
    EXPECT_DOUBLE_EQ(f.srev()->end_angle, 2 * kPi);
    expect_curves_land_on_old_points(f, [&](const double* uv, double* p) { return eval_cylinder_points(ref, 1, uv, p); });
    free_cylinder(&ref);
}

TEST(AnalyticFaceConversion, ConeFaceWithNullGeometryEntryIsMapped) {
    gco_cone* ref = create_cone(3100, 1.0, 0.3, kC, kX, kZ);
    const double box[4] = {1, 0, 3, kPi};
    FaceOnSurface f(GCO_CONE, create_cone(3100, 1.0, 0.3, kC, kX, kZ), box, {3, 4, 5, 0});
    ASSERT_EQ(cone_face_to_srevolution(f.block.gco_data, 2, 1), 0);
    EXPECT_DOUBLE_EQ(f.srev()->end_angle, kPi);
    expect_curves_land_on_old_points(f, [&](const double* uv, double* p) { return eval_cone_points(ref, 1, uv, p); });
    free_cone(&ref);
}

TEST(AnalyticFaceConversion, SphereNarrowsOnlyACounterClockwisePatch) {
    gco_sphere* ref = create_sphere(3200, 3.0, kC, kX, kZ);
    const double box[4] = {-0.5, 1.0, 0.7, 2.5};
    {
        FaceOnSurface f(GCO_SPHERE, create_sphere(3200, 3.0, kC, kX, kZ), box);
        ASSERT_EQ(sphere_face_to_srevolution(f.block.gco_data, 2, 1), 0);
        EXPECT_DOUBLE_EQ(f.srev()->start_angle, 1.0);
        EXPECT_DOUBLE_EQ(f.srev()->end_angle, 2.5);
        const gco_conic* arc = static_cast<const gco_conic*>(f.srev()->generator->object);
        EXPECT_DOUBLE_EQ(arc->start_angle, -0.5);
        EXPECT_DOUBLE_EQ(arc->end_angle, 0.7);
        expect_curves_land_on_old_points(f, [&](const double* uv, double* p) { return eval_sphere_points(ref, 1, uv, p); });
    }
    {
        // The same loop run clockwise bounds the rest of the sphere: whole surface.
        FaceOnSurface f(GCO_SPHERE, create_sphere(3200, 3.0, kC, kX, kZ), box, {3, 4, 5, 6}, false);
        ASSERT_EQ(sphere_face_to_srevolution(f.block.gco_data, 2, 1), 0);
        EXPECT_DOUBLE_EQ(f.srev()->start_angle, 0.0);
        EXPECT_DOUBLE_EQ(f.srev()->end_angle, 2 * kPi);
        const gco_conic* arc = static_cast<const gco_conic*>(f.srev()->generator->object);
        EXPECT_NEAR(arc->start_angle, -kPi / 2, 1e-12);
        EXPECT_NEAR(arc->end_angle, kPi / 2, 1e-12);
        expect_curves_land_on_old_points(f, [&](const double* uv, double* p) { return eval_sphere_points(ref, 1, uv, p); });
    }
    free_sphere(&ref);
}

TEST(AnalyticFaceConversion, TorusPatchKeepsItsCurves) {
    gco_torus* ref = create_torus(3300, 5.0, 1.5, kC, kX, kZ);
    const double box[4] = {0.5, 1.0, 4.0, 2.0};
    FaceOnSurface f(GCO_TORUS, create_torus(3300, 5.0, 1.5, kC, kX, kZ), box);
    ASSERT_EQ(torus_face_to_srevolution(f.block.gco_data, 2, 1), 0);
    EXPECT_DOUBLE_EQ(f.srev()->start_angle, 1.0);
    EXPECT_DOUBLE_EQ(f.srev()->end_angle, 2.0);
    const gco_conic* arc = static_cast<const gco_conic*>(f.srev()->generator->object);
    EXPECT_DOUBLE_EQ(arc->start_angle, 0.5);
    EXPECT_DOUBLE_EQ(arc->end_angle, 4.0);
    expect_curves_land_on_old_points(f, [&](const double* uv, double* p) { return eval_torus_points(ref, 1, uv, p); });
    free_torus(&ref);
}

TEST(AnalyticFaceConversion, FaceWithoutCurvesOnlyGetsTheSurface) {
    const double box[4] = {0, 0, 1, 1};
    FaceOnSurface f(GCO_SPHERE, create_sphere(3200, 3.0, kC, kX, kZ), box);
    for (int k = 0; k < 4; ++k) free_pcurve(&f.face()->curvelist[k]);
    ASSERT_EQ(sphere_face_to_srevolution(f.block.gco_data, 2, 1), 0);
    const gco_conic* arc = static_cast<const gco_conic*>(f.srev()->generator->object);
    EXPECT_NEAR(arc->start_angle, -kPi / 2, 1e-12);
    EXPECT_NEAR(arc->end_angle, kPi / 2, 1e-12);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(f.face()->curvelist[k], nullptr);

    FaceOnSurface c(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), box);
    for (int k = 0; k < 4; ++k) free_pcurve(&c.face()->curvelist[k]);
    ASSERT_EQ(cylinder_face_to_srevolution(c.block.gco_data, 2, 1), 0);
    EXPECT_DOUBLE_EQ(c.srev()->end_angle, 2 * kPi);
}

TEST(AnalyticFaceConversion, BadSurfacesAndWrongKindsAreRefused) {
    const double box[4] = {0, 0, 1, 1};
    FaceOnSurface f(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), box);
    static_cast<gco_cylinder*>(f.block.gco_data[1].entity)->centre_vector[2] = kNaN;
    EXPECT_EQ(cylinder_face_to_srevolution(f.block.gco_data, 2, 1), -1);
    EXPECT_EQ(f.block.gco_data[1].header->entity_type, GCO_CYLINDER);
    EXPECT_EQ(cone_face_to_srevolution(f.block.gco_data, 2, 1), -1);     // not a cone
    EXPECT_EQ(sphere_face_to_srevolution(f.block.gco_data, 1, 2), -1);   // ids swapped
    EXPECT_EQ(torus_face_to_srevolution(f.block.gco_data, 2, 7), -1);    // empty slot
    // The curves were not touched.
    for (size_t k = 0; k < f.before.size(); ++k)
        EXPECT_EQ(f.face()->curvelist[k]->origin[0], f.before[k]->origin[0]);

    FaceOnSurface t(GCO_TORUS, create_torus(3300, 5.0, 0.0, kC, kX, kZ), box);   // no tube
    EXPECT_EQ(torus_face_to_srevolution(t.block.gco_data, 2, 1), -1);
    FaceOnSurface s(GCO_SPHERE, create_sphere(3200, -1.0, kC, kX, kZ), box);
    EXPECT_EQ(sphere_face_to_srevolution(s.block.gco_data, 2, 1), -1);
}

// A cone face bounded by its base circle and a vertex loop at the apex: the
// new generator starts exactly on the axis and the face's edge data are made
// again on the new surface, the apex loop's curve along its pole side.
TEST(AnalyticFaceConversion, ConeApexLoopSnapsAndRegeneratesEdgeData) {
    gco_block block = make_test_block(16);
    append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');   // id 0 means none
    const double centre[3] = {0, 0, 2}, apex[3] = {0, 0, 0}, b0[3] = {1, 0, 2};
    const double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const int32_t cone = append_test_entity(&block, GCO_CONE, create_cone(3102, 1.0, std::atan(0.5), centre));
    const int32_t circle = append_test_entity(&block, GCO_CONIC, create_conic(200, centre, 1.0, 0.0, 2 * kPi, orient));
    const int32_t solid = block.num_ents, face_id = solid + 1, edge_id = solid + 2, va = solid + 3, vb = solid + 4;
    const int32_t nf[1] = {1}, fid[1] = {face_id};
    append_test_entity(&block, GCO_OPEN_SOLID, create_bsolid(2400, 0, 1, nf, fid), 'n');
    gco_face* f = face_test::face_with(cone, {{{edge_id, 1}}, {{-va, 1}}});
    f->solid = solid;
    append_test_entity(&block, GCO_FACE, f);
    const int32_t faces[2] = {face_id, -1}, ends[2] = {vb, vb}, one[1] = {edge_id};
    append_test_entity(&block, GCO_EDGE, create_edge(2200, circle, 1, faces, ends));
    append_test_entity(&block, GCO_VERTEX, create_vertex(2300, apex, solid, 0, one));
    append_test_entity(&block, GCO_VERTEX, create_vertex(2300, b0, solid, 1, one));
    ASSERT_EQ(generate_face_topology(block.gco_data, face_id, 1e-5, 0), 0);

    ASSERT_EQ(cone_face_to_srevolution(block.gco_data, face_id, cone), 0);
    ASSERT_EQ(slot_entity_type(block.gco_data, cone), GCO_SREVOLUTION);
    const gco_srevolution* s = static_cast<gco_srevolution*>(block.gco_data[cone].entity);
    const gco_string* g = static_cast<const gco_string*>(s->generator->object);
    const double* p = g->sections[0].points;
    const double* nearer = std::hypot(p[0], p[1]) < std::hypot(p[3], p[4]) ? p : p + 3;
    EXPECT_NEAR(nearer[0], 0.0, 1e-12);
    EXPECT_NEAR(nearer[1], 0.0, 1e-12);
    EXPECT_NEAR(nearer[2], 0.0, 1e-9);
    const gco_face* face = static_cast<gco_face*>(block.gco_data[face_id].entity);
    for (int k = 0; k < 2; ++k) {
        ASSERT_NE(face->curvelist[k], nullptr) << k;
        for (double t : {0.0, 0.3, 0.7, 1.0}) {
            double uv[3], q[3];
            ASSERT_EQ(eval_pcurve(face->curvelist[k], 1, &t, 1, uv), 0);
            ASSERT_EQ(eval_gco_surface(block.gco_data, cone, 1, uv, q), 0);
            if (k == 0) {
                EXPECT_NEAR(std::hypot(q[0], q[1]), 1.0, 1e-4) << t;   // on the base circle
                EXPECT_NEAR(q[2], 2.0, 1e-4) << t;
            } else {
                EXPECT_NEAR(std::hypot(q[0], q[1]) + std::fabs(q[2]), 0.0, 1e-6) << t;   // at the apex
            }
        }
    }
    free_gco_block(&block);
}

// A face without loops has no curves: its surface is replaced, its edges at
// the poles (none) left alone.
TEST(AnalyticFaceConversion, FaceWithoutLoopsOnlyGetsTheSurface) {
    gco_block block = make_test_block(8);
    append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const int32_t sphere = append_test_entity(&block, GCO_SPHERE, create_sphere(3200, 3.0, kC, kX, kZ));
    const int32_t face = append_test_entity(&block, GCO_FACE, create_face(2100, 0, sphere, 0, 0, 1));
    int32_t next = block.num_ents;
    EXPECT_EQ(split_degenerate_edges(face, &block, &next), 0);
    EXPECT_EQ(next, block.num_ents);
    ASSERT_EQ(sphere_face_to_srevolution(block.gco_data, face, sphere), 0);
    EXPECT_EQ(slot_entity_type(block.gco_data, sphere), GCO_SREVOLUTION);
    free_gco_block(&block);
}

namespace {

// Two faces on one surface (id 1) of an open solid, each with one loop
// running counter-clockwise around its own (u, v) box with straight curves,
// and a second copy of the surface (id 5, on no face) to measure against.
struct TwoFacesOnSurface {
    gco_block block;
    std::vector<std::vector<gco_pcurve*>> before;   // per face, its curves before the preparation
    static constexpr int32_t kSurface = 1, kSolid = 4, kReference = 5;
    TwoFacesOnSurface(int type, void* surface, void* reference, const double box_a[4], const double box_b[4]) {
        block = make_test_block(16);
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');   // id 0 means none
        append_test_entity(&block, type, surface);
        int entry = 10;
        for (const double* box : {box_a, box_b}) {
            gco_face* face =
                face_test::face_with(kSurface, {{{entry, 1}, {entry + 1, 1}, {entry + 2, 1}, {entry + 3, 1}}});
            entry += 4;
            face->solid = kSolid;
            const double corners[4][2] = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}};
            before.emplace_back();
            for (int k = 0; k < 4; ++k) {
                create_uv_line(corners[k][0], corners[k][1], corners[(k + 1) % 4][0], corners[(k + 1) % 4][1],
                               &face->curvelist[k]);
                gco_pcurve* holder = face->curvelist[k];
                before.back().push_back(copy_pcurve(&holder));
            }
            append_test_entity(&block, GCO_FACE, face);
        }
        const int32_t nf[1] = {2}, fid[2] = {2, 3};
        append_test_entity(&block, GCO_OPEN_SOLID, create_bsolid(2400, 0, 1, nf, fid), 'n');
        append_test_entity(&block, type, reference);
    }
    ~TwoFacesOnSurface() {
        for (auto& face : before)
            for (gco_pcurve*& c : face) free_pcurve(&c);
        free_gco_block(&block);
    }
    gco_face* face(int k) { return static_cast<gco_face*>(block.gco_data[2 + k].entity); }
};

}  // namespace

// A surface that two faces share is replaced once for both: each face's
// (u, v) curves, evaluated on the new surface, give the points that the
// curves gave on the old one, and lie within the new surface's range (the
// second face's curves were left in the old parametrisation, and the new
// surface was cut to the first face alone).
TEST(AnalyticFaceConversion, ASurfaceSharedByTwoFacesIsConvertedForBoth) {
    struct Case {
        const char* what;
        int type;
        std::function<void*()> make;
        std::array<double, 4> a, b;
        int becomes;
    };
    const Case cases[] = {
        {"cylinder", GCO_CYLINDER, [] { return create_cylinder(3000, 2.0, kC, kX, kZ); }, {0, 0.2, 3, 2.0},
         {1, 2.5, 4, 5.5}, GCO_SREVOLUTION},
        {"cone", GCO_CONE, [] { return create_cone(3100, 1.0, 0.3, kC, kX, kZ); }, {1, 0.2, 2, 2.0},
         {1.5, 2.5, 3, 5.5}, GCO_SREVOLUTION},
        {"sphere", GCO_SPHERE, [] { return create_sphere(3200, 3.0, kC, kX, kZ); }, {-0.5, 1.0, 0.3, 2.5},
         {0.0, 3.0, 0.7, 4.0}, GCO_SREVOLUTION},
        {"torus", GCO_TORUS, [] { return create_torus(3300, 5.0, 1.5, kC, kX, kZ); }, {0.5, 1.0, 2.0, 2.0},
         {2.5, 1.5, 4.0, 3.0}, GCO_SREVOLUTION},
        {"ruled surface", GCO_RSURFACE,
         [] {
             return surftest::rsurface_with(0, surftest::string_generator({0, 0, 0, 4, 0, 0}),
                                            surftest::string_generator({0, 3, 1, 4, 3, 1}));
         },
         {0.1, 0.1, 0.5, 0.5}, {0.5, 0.2, 0.9, 0.8}, GCO_PSURFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoFacesOnSurface f(c.type, c.make(), c.make(), c.a.data(), c.b.data());
        ASSERT_EQ(prepare_face_for_ogl(&f.block, TwoFacesOnSurface::kSolid), 0);
        gco_data* slots = f.block.gco_data;
        ASSERT_EQ(slot_entity_type(slots, TwoFacesOnSurface::kSurface), c.becomes);
        int32_t pu = 0, pv = 0;
        double range[4];
        surface_param_range(slots, TwoFacesOnSurface::kSurface, &pu, &pv, range);
        const double slack[2] = {1e-9 * (1 + range[2] - range[0]), 1e-9 * (1 + range[3] - range[1])};
        for (int k = 0; k < 2; ++k) {
            for (size_t e = 0; e < 4; ++e) {
                const gco_pcurve* now = f.face(k)->curvelist[e];
                ASSERT_NE(now, nullptr);
                for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                    double old_uv[3], new_uv[3], expect[3], got[3];
                    ASSERT_EQ(eval_pcurve(f.before[static_cast<size_t>(k)][e], 1, &t, 1, old_uv), 0);
                    ASSERT_EQ(eval_pcurve(now, 1, &t, 1, new_uv), 0);
                    ASSERT_EQ(eval_gco_surface(slots, TwoFacesOnSurface::kReference, 1, old_uv, expect), 0);
                    ASSERT_EQ(eval_gco_surface(slots, TwoFacesOnSurface::kSurface, 1, new_uv, got), 0);
                    for (int a = 0; a < 3; ++a)
                        EXPECT_NEAR(got[a], expect[a], 1e-9) << "face " << k << " entry " << e << " t " << t;
                    EXPECT_GE(new_uv[0], range[0] - slack[0]) << "face " << k;
                    EXPECT_LE(new_uv[0], range[2] + slack[0]) << "face " << k;
                    EXPECT_GE(new_uv[1], range[1] - slack[1]) << "face " << k;
                    EXPECT_LE(new_uv[1], range[3] + slack[1]) << "face " << k;
                }
            }
        }
    }
}
