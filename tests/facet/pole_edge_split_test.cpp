// Edges through poles: a sphere cut into two halves by the great circle in
// the plane x = 0 has two edges, each over one pole. Splitting a face's edges
// at the poles gives each a new vertex on its pole and a new edge after it,
// in both faces, taking three ids per split; the solid stays linked, and the
// prepared solid gets (u, v) curves on its surfaces of revolution; bad faces
// are refused. The solid driver sums its faces' results. The split point test
// samples the edge either side of the split and refuses samples at a pole
// side or outside the range.
#include "facet/pole_edge_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "geometry/analytic_srevolution.h"
#include "geometry/brep_link_check.h"
#include "facet/degenerate_surfaces.h"
#include "facet/face_preparation.h"
#include "geometry/face_test_support.h"
#include "geometry/face_topology.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"
#include "support/test_constants.h"

namespace {


// The unit sphere at the origin cut by the plane x = 0: face A (x > 0, v from
// 0 to pi) and face B (x < 0, v from pi to 2 pi) on spheres of their own,
// vertices V1 = (0, 1, 0) and V2 = (0, -1, 0), edge E1 over the north pole
// from V1 to V2 and E2 over the south pole from V2 back to V1.
struct HalvedSphere {
    gco_block block;
    int32_t solid = -1, face_a = -1, face_b = -1, e1 = -1, e2 = -1, v1 = -1, v2 = -1;
    explicit HalvedSphere(double r = 1.0) {
        block = make_test_block(32);
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');   // id 0 means none
        // Sphere angle v = 0 along -y, pi / 2 along +x: face A spans v 0 .. pi.
        const double c[3] = {0, 0, 0}, x[3] = {0, -1, 0}, z[3] = {0, 0, 1};
        const int32_t sa = append_test_entity(&block, GCO_SPHERE, create_sphere(3200, r, c, x, z));
        const int32_t sb = append_test_entity(&block, GCO_SPHERE, create_sphere(3200, r, c, x, z));
        // Arcs in the plane x = 0: local x along +y, local y along +z.
        const double orient[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
        const int32_t c1 = append_test_entity(&block, GCO_CONIC, create_conic(200, c, r, 0.0, kPi, orient));
        const int32_t c2 = append_test_entity(&block, GCO_CONIC, create_conic(200, c, r, kPi, 2 * kPi, orient));
        const double p1[3] = {0, r, 0}, p2[3] = {0, -r, 0};
        solid = append_test_entity(&block, GCO_BREP, nullptr, 'n');
        face_a = solid + 1;
        face_b = solid + 2;
        e1 = solid + 3;
        e2 = solid + 4;
        v1 = solid + 5;
        v2 = solid + 6;
        const int32_t nfaces[1] = {2}, faces[2] = {face_a, face_b};
        block.gco_data[solid].entity = create_bsolid(2400, 1, 1, nfaces, faces);
        gco_face* a = face_test::face_with(sa, {{{e1, 1}, {e2, 1}}});
        gco_face* b = face_test::face_with(sb, {{{e2, -1}, {e1, -1}}});
        a->solid = b->solid = solid;
        EXPECT_EQ(append_test_entity(&block, GCO_FACE, a), face_a);
        EXPECT_EQ(append_test_entity(&block, GCO_FACE, b), face_b);
        const int32_t both[2] = {face_a, face_b}, ends1[2] = {v1, v2}, ends2[2] = {v2, v1};
        EXPECT_EQ(append_test_entity(&block, GCO_EDGE, create_edge(2200, c1, 2, both, ends1)), e1);
        EXPECT_EQ(append_test_entity(&block, GCO_EDGE, create_edge(2200, c2, 2, both, ends2)), e2);
        const int32_t edges[2] = {e1, e2};
        EXPECT_EQ(append_test_entity(&block, GCO_VERTEX, create_vertex(2300, p1, solid, 2, edges)), v1);
        EXPECT_EQ(append_test_entity(&block, GCO_VERTEX, create_vertex(2300, p2, solid, 2, edges)), v2);
    }
    ~HalvedSphere() { free_gco_block(&block); }
    gco_face* face(int32_t id) { return object<gco_face>(block, id); }
};

// The vertex ids of the block that sit at p.
std::vector<int32_t> vertices_at(const gco_block& b, const double p[3]) {
    std::vector<int32_t> found;
    for (int32_t id = 0; id < b.num_ents; ++id) {
        if (b.gco_data[id].he_id < 0 || slot_entity_type(b.gco_data, id) != GCO_VERTEX) continue;
        const double* o = object<gco_vertex>(b, id)->org;
        if (std::fabs(o[0] - p[0]) + std::fabs(o[1] - p[1]) + std::fabs(o[2] - p[2]) < 1e-9) found.push_back(id);
    }
    return found;
}

}  // namespace

TEST(PoleEdgeSplit, EdgesOverThePolesAreSplitInBothFaces) {
    HalvedSphere s;
    ASSERT_EQ(check_brep_solid(&s.block, s.solid), 0);
    const int32_t before = s.block.num_ents;
    int32_t next = before;
    ASSERT_EQ(split_degenerate_edges(s.face_a, &s.block, &next), 0);
    EXPECT_EQ(next, before + 6);   // one split per pole, three ids each
    EXPECT_EQ(s.block.num_ents, next);
    for (int32_t f : {s.face_a, s.face_b}) {
        EXPECT_EQ(s.face(f)->nedges[0], 4) << "face " << f;
        for (int k = 0; k < 4; ++k) EXPECT_GT(s.face(f)->edgeptr[k], 0);
    }
    const double north[3] = {0, 0, 1}, south[3] = {0, 0, -1};
    for (const double* pole : {north, south}) {
        const std::vector<int32_t> at = vertices_at(s.block, pole);
        ASSERT_EQ(at.size(), 1u);
        const gco_vertex* v = object<gco_vertex>(s.block, at[0]);
        EXPECT_EQ(v->ncurves, 2);
        // Both edges at the pole end or start there, and their curves do too.
        for (int k = 0; k < v->ncurves; ++k) {
            const gco_edge* e = object<gco_edge>(s.block, v->edgelist[k]);
            EXPECT_TRUE(e->vertid[0] == at[0] || e->vertid[1] == at[0]);
            double ends[6];
            ASSERT_EQ(gco_curve_end_points(s.block.gco_data, e->curvid, ends), 0);
            const double* end = e->vertid[0] == at[0] ? ends : ends + 3;
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(end[c], pole[c], 1e-9);
        }
    }
    EXPECT_EQ(check_brep_solid(&s.block, s.solid), 0);
    // Splitting again finds nothing left to split.
    const int32_t after = next;
    ASSERT_EQ(split_degenerate_edges(s.face_b, &s.block, &next), 0);
    EXPECT_EQ(next, after);
}

// On a sphere smaller than the distance within which a pole counts as near
// an edge, each pole is farther from the other pole's edge than that
// distance allows for a curve that length: each edge is split at its own
// pole, once.
TEST(PoleEdgeSplit, EdgesOverThePolesOfASmallSphereAreSplitAtTheirPoles) {
    const double r = 0.01;
    HalvedSphere s(r);
    const int32_t before = s.block.num_ents;
    int32_t next = before;
    ASSERT_EQ(split_degenerate_edges(s.face_a, &s.block, &next), 0);
    EXPECT_EQ(next, before + 6);
    const double north[3] = {0, 0, r}, south[3] = {0, 0, -r};
    for (const double* pole : {north, south}) EXPECT_EQ(vertices_at(s.block, pole).size(), 1u);
    EXPECT_EQ(check_brep_solid(&s.block, s.solid), 0);
}

TEST(PoleEdgeSplit, PreparedHalvesGetCurvesOnSurfacesOfRevolution) {
    HalvedSphere s;
    ASSERT_EQ(prepare_face_for_ogl(&s.block, s.solid), 0);
    EXPECT_EQ(check_brep_solid(&s.block, s.solid), 0);
    for (int32_t f : {s.face_a, s.face_b}) {
        const gco_face* face = s.face(f);
        EXPECT_EQ(slot_entity_type(s.block.gco_data, face->surfid), GCO_SREVOLUTION);
        ASSERT_EQ(face->nedges[0], 4);
        for (int k = 0; k < 4; ++k) EXPECT_NE(face->curvelist[k], nullptr) << "face " << f << " entry " << k;
    }
}

TEST(PoleEdgeSplit, BadFacesAreRefusedWithoutChange) {
    HalvedSphere s;
    int32_t next = s.block.num_ents;
    EXPECT_EQ(split_degenerate_edges(s.e1, &s.block, &next), -1);      // not a face
    EXPECT_EQ(split_degenerate_edges(999, &s.block, &next), -1);
    EXPECT_EQ(split_degenerate_edges(s.face_a, nullptr, &next), -1);
    EXPECT_EQ(split_degenerate_edges(s.face_a, &s.block, nullptr), -1);
    // An edge without a curve that can be measured: reported, -1.
    object<gco_edge>(s.block, s.e1)->curvid = s.face_b;
    const int32_t saved = run_options.errors;
    run_options.errors = 1;
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("pole_split_"));
    EXPECT_EQ(split_degenerate_edges(s.face_a, &s.block, &next), -1);
    progress.close();
    run_options.errors = saved;
    EXPECT_NE(progress.written().find("length for edge split"), std::string::npos);
    EXPECT_EQ(next, s.block.num_ents);
    // A face on a surface without poles is left alone.
    gco_block cube_block = make_test_block(64);
    const TestSolid cube = append_test_cube(&cube_block);
    int32_t cube_next = cube_block.num_ents;
    EXPECT_EQ(split_degenerate_edges(cube.faces[0], &cube_block, &cube_next), 0);
    EXPECT_EQ(cube_next, cube_block.num_ents);
    free_gco_block(&cube_block);
}

// A degree-1 (u, v) curve through the given (u, v) points.
gco_pcurve* uv_polyline(const std::vector<std::pair<double, double>>& pts) {
    std::vector<double> p, knots;
    for (size_t i = 0; i < pts.size(); ++i) {
        p.insert(p.end(), {pts[i].first, pts[i].second, 0.0, 1.0});
        knots.push_back(static_cast<double>(i));
    }
    const double origin[3] = {0, 0, 0}, ext[2] = {0, static_cast<double>(pts.size() - 1)};
    return create_pcurve(702, 1, static_cast<int>(pts.size()), p.data(), knots.data(), origin, 0, ext, 0, 0, 0, 0, 0);
}

// With (u, v) curves on the faces, the split cuts them too: every entry's
// curve, on its face's surface, lies on its edge after the split.
TEST(PoleEdgeSplit, UvCurvesAreSplitWithTheirEdges) {
    HalvedSphere s;
    const double h = kPi / 2, T = 2 * kPi;
    // Face A: E1 from V1 (v = pi) up over the north pole to V2 (v = 0), E2
    // from V2 down over the south pole back to V1.
    s.face(s.face_a)->curvelist[0] = uv_polyline({{0, kPi}, {h, kPi}, {h, 0}, {0, 0}});
    s.face(s.face_a)->curvelist[1] = uv_polyline({{0, 0}, {-h, 0}, {-h, kPi}, {0, kPi}});
    // Face B runs both edges against their sense: E2 from V1 over the south
    // pole to V2 (v = 2 pi), then E1 back over the north pole.
    s.face(s.face_b)->curvelist[0] = uv_polyline({{0, kPi}, {-h, kPi}, {-h, T}, {0, T}});
    s.face(s.face_b)->curvelist[1] = uv_polyline({{0, T}, {h, T}, {h, kPi}, {0, kPi}});
    int32_t next = s.block.num_ents;
    ASSERT_EQ(split_degenerate_edges(s.face_a, &s.block, &next), 0);
    EXPECT_EQ(next, s.block.num_ents);
    for (int32_t f : {s.face_a, s.face_b}) {
        const gco_face* face = s.face(f);
        ASSERT_EQ(face->nedges[0], 4);
        for (int k = 0; k < 4; ++k) {
            ASSERT_NE(face->curvelist[k], nullptr);
            const gco_edge* edge = object<gco_edge>(s.block, face->edgeptr[k]);
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                double uv[3], p[3], foot[3], param = 0, distance = 1;
                ASSERT_EQ(eval_pcurve(face->curvelist[k], 1, &t, 1, uv), 0);
                ASSERT_EQ(eval_gco_surface(s.block.gco_data, face->surfid, 1, uv, p), 0);
                ASSERT_EQ(project_point_to_gco_curve(s.block.gco_data, edge->curvid, p, foot, &param, &distance), 0);
                EXPECT_LT(distance, 1e-6) << "face " << f << " entry " << k << " t " << t;
            }
            // The use starts at the vertex where its (u, v) curve starts.
            double uv[3], p[3];
            const double t0 = 0.0;
            ASSERT_EQ(eval_pcurve(face->curvelist[k], 1, &t0, 1, uv), 0);
            ASSERT_EQ(eval_gco_surface(s.block.gco_data, face->surfid, 1, uv, p), 0);
            const gco_vertex* v = object<gco_vertex>(s.block, edge->vertid[face->direction[k] >= 1 ? 0 : 1]);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(v->org[c], p[c], 1e-6) << "face " << f << " entry " << k;
        }
    }
    EXPECT_EQ(check_brep_solid(&s.block, s.solid), 0);
}

// Over a whole block: each solid's faces on spheres get their pole edges
// split (two splits for the halved sphere; the second face finds its edges
// split already), a cube none. Every face answers 0.
TEST(PoleEdgeSplit, EverySolidOfTheBlockIsSplit) {
    HalvedSphere s;
    append_test_cube(&s.block);
    const int32_t before = s.block.num_ents;
    EXPECT_EQ(split_all_degenerate_edges(&s.block), 0);
    EXPECT_EQ(s.block.num_ents, before + 6);
    EXPECT_EQ(s.face(s.face_a)->nedges[0], 4);
    EXPECT_EQ(s.face(s.face_b)->nedges[0], 4);
    EXPECT_EQ(check_brep_solid(&s.block, s.solid), 0);
    EXPECT_EQ(split_all_degenerate_edges(&s.block), 0);
    EXPECT_EQ(s.block.num_ents, before + 6);
    EXPECT_EQ(split_all_degenerate_edges(nullptr), 0);
}

// The solid driver: the sum of its faces' results, two splits made; no live
// solid, -1.
TEST(SplitSolidDegenerateEdges, SumOfTheFaceResults) {
    HalvedSphere s;
    const int32_t before = s.block.num_ents;
    EXPECT_EQ(split_solid_degenerate_edges(&s.block, s.solid), 0);
    EXPECT_EQ(s.block.num_ents, before + 6);
    for (int32_t f : {s.face_a, s.face_b}) EXPECT_EQ(s.face(f)->nedges[0], 4) << f;
    EXPECT_EQ(check_brep_solid(&s.block, s.solid), 0);

    EXPECT_EQ(split_solid_degenerate_edges(&s.block, s.face_a), -1);   // a face
    EXPECT_EQ(split_solid_degenerate_edges(&s.block, s.block.num_ents), -1);
    EXPECT_EQ(split_solid_degenerate_edges(&s.block, -1), -1);
    EXPECT_EQ(split_solid_degenerate_edges(nullptr, s.solid), -1);
    s.block.gco_data[s.solid].he_id = -1;   // no longer live
    EXPECT_EQ(split_solid_degenerate_edges(&s.block, s.solid), -1);
}

// Both faces use an edge whose curve cannot be measured: each face's split
// fails and counts -1, and the second face is still split at its other edge.
TEST(SplitSolidDegenerateEdges, EachFailedFaceCountsMinusOne) {
    HalvedSphere s;
    object<gco_edge>(s.block, s.e1)->curvid = s.face_b;
    const int32_t saved = run_options.errors;
    run_options.errors = 1;
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("pole_split_sum_"));
    const int32_t before = s.block.num_ents;
    EXPECT_EQ(split_solid_degenerate_edges(&s.block, s.solid), -2);
    progress.close();
    run_options.errors = saved;
    EXPECT_EQ(s.block.num_ents, before + 3);   // E2 split over the south pole
    EXPECT_NE(progress.written().find("length for edge split"), std::string::npos);
}

// Surfaces of revolution are split when they are turned from a conic (as the
// sphere's halves are); the same surfaces turned from a pcurve are left.
TEST(SplitSolidDegenerateEdges, RevolutionsFromAConicOnly) {
    for (bool conic : {true, false}) {
        SCOPED_TRACE(conic ? "conic" : "pcurve");
        HalvedSphere s;
        for (int32_t f : {s.face_a, s.face_b}) {
            const int32_t surf = s.face(f)->surfid;
            const double range[4] = {-kPi / 2, 0, kPi / 2, 2 * kPi};
            gco_srevolution* srev = nullptr;
            ASSERT_EQ(sphere_to_srevolution_range(object<gco_sphere>(s.block, surf), range, &srev), 0);
            if (!conic) {
                gco_pcurve* pc = nullptr;
                ASSERT_EQ(conic_to_nurbs_pcurve(static_cast<gco_conic*>(srev->generator->object), &pc), 0);
                free_generator(&srev->generator);
                srev->generator = create_generator(1200, GCO_PCURVE, &pc);
                free_pcurve(&pc);
            }
            free_gco_entity_slot(s.block.gco_data, surf);
            s.block.gco_data[surf].header = create_entity_header(601, GCO_SREVOLUTION);
            s.block.gco_data[surf].entity = srev;
            s.block.gco_data[surf].he_id = surf;
        }
        const int32_t before = s.block.num_ents;
        EXPECT_EQ(split_solid_degenerate_edges(&s.block, s.solid), 0);
        EXPECT_EQ(s.block.num_ents, conic ? before + 6 : before);
        EXPECT_EQ(s.face(s.face_a)->nedges[0], conic ? 4 : 2);
    }
}

namespace {

// A unit sphere whose angle v is pi / 2 along +x, with one face whose only
// entry is an arc in the plane y = 0 over half a turn from angle a0 (the point
// at angle t is (cos t, 0, sin t)): the north pole is at t = pi / 2, where v
// jumps from pi / 2 to the projection's -pi / 2 (3 pi / 2 in the range).
struct ArcOverThePole {
    gco_block block;
    int32_t face = -1;
    explicit ArcOverThePole(double a0) {
        block = make_test_block(8);
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        const double c[3] = {0, 0, 0}, x[3] = {0, -1, 0}, z[3] = {0, 0, 1};
        const int32_t sphere = append_test_entity(&block, GCO_SPHERE, create_sphere(3200, 1.0, c, x, z));
        const double plane_y0[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
        const int32_t arc = append_test_entity(&block, GCO_CONIC, create_conic(200, c, 1.0, a0, a0 + kPi, plane_y0));
        const int32_t faces[2] = {-1, -1}, ends[2] = {0, 0};
        const int32_t edge = append_test_entity(&block, GCO_EDGE, create_edge(2200, arc, 0, faces, ends));
        face = append_test_entity(&block, GCO_FACE, face_test::face_with(sphere, {{{edge, 1}}}));
    }
    ~ArcOverThePole() { free_gco_block(&block); }
};

}  // namespace

// The samples lie a tenth of the range either side of the split, or half way
// to an end nearer than a fifth of it; a sample at a pole side named by the
// codes (within 1e-6 of the range's width) or outside the range refuses the
// split.
TEST(CheckEdgeSplitPoint, SamplesEitherSideOfTheSplit) {
    const double P = kPi, sphere[4] = {-P / 2, 0, P / 2, 2 * P};
    struct Case {
        const char* name;
        double a0, x;   // arc start, split parameter
        int32_t pu, pv;
        std::vector<double> range;
        int expected;
    };
    const std::vector<Case> cases = {
        {"samples either side of the pole", 0, 0.45 * P, 3, 0, {}, 0},
        {"a tenth past the split is the pole", 0, 0.4 * P, 3, 0, {}, -1},
        {"a tenth before the split is the pole", 0, 0.6 * P, 3, 0, {}, -1},
        {"5 % from the start: half way back is the pole", 0.475 * P, 0.525 * P, 3, 0, {}, -1},
        {"5 % from the start: a tenth on is the pole", 0.35 * P, 0.4 * P, 3, 0, {}, -1},
        {"5 % from the start, clear of the pole", 0.3 * P, 0.35 * P, 3, 0, {}, 0},
        {"5 % from the end: half way on is the pole", -0.475 * P, 0.475 * P, 3, 0, {}, -1},
        {"within 1e-6 of the pole side", 0, (0.4 - 5e-7) * P, 3, 0, {}, -1},
        {"2e-6 from the pole side", 0, (0.4 - 2e-6) * P, 3, 0, {}, 0},
        {"no pole named", 0, 0.4 * P, 0, 0, {}, 0},
        {"on a v side named a pole", 0, 0.3 * P, 0, 1, {-P / 2, P / 2, P / 2, 2 * P}, -1},
        {"away from the v side named", 0, 0.3 * P, 0, 2, {-P / 2, P / 2, P / 2, 2 * P}, 0},
        {"u outside the range", 0, 0.3 * P, 0, 0, {-P / 2, 0, 1.0, 2 * P}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ArcOverThePole s(k.a0);
        const double extents[2] = {k.a0, k.a0 + P};
        const double* range = k.range.empty() ? sphere : k.range.data();
        EXPECT_EQ(check_edge_split_point(s.block.gco_data, s.face, 0, k.x, extents, k.pu, k.pv, range), k.expected);
    }
}

TEST(CheckEdgeSplitPoint, NoEdgeOrNoRangeIsRefused) {
    ArcOverThePole s(0);
    const double extents[2] = {0, kPi}, empty[2] = {1, 1}, range[4] = {-kPi / 2, 0, kPi / 2, 2 * kPi};
    EXPECT_EQ(check_edge_split_point(s.block.gco_data, s.face, 0, 0.3, extents, 3, 0, range), 0);
    EXPECT_EQ(check_edge_split_point(s.block.gco_data, s.face, 1, 0.3, extents, 3, 0, range), -1);
    EXPECT_EQ(check_edge_split_point(s.block.gco_data, s.face - 1, 0, 0.3, extents, 3, 0, range), -1);
    EXPECT_EQ(check_edge_split_point(s.block.gco_data, s.face, 0, 1.0, empty, 3, 0, range), -1);
}
