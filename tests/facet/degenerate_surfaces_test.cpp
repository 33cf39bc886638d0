// Degenerate surfaces and short edges: a cone split in two halves whose apex
// is two vertices joined by a tiny edge is repaired into a sound solid with
// one apex vertex on the pole; short-edge tests and pole merges by table;
// broken vertex use stops the repair with its message.
#include "facet/degenerate_surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "geometry/brep_link_check.h"
#include "facet/brep_solid_facetting.h"
#include "facet/face_preparation.h"
#include "facet/facet_records.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"
#include "support/test_constants.h"
#include "support/topology_invariants.h"
#include "support/triangle_mesh_check.h"

namespace {

gco_string* segment(const double a[3], const double b[3]) {
    const double p[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    return create_string(303, p, 304);
}

// A cone (apex at the origin, axis +z, base circle of radius 1 at z = 2) cut
// into two half faces F1 and F2 along two lines from the apex, and a base
// face. The apex is two vertices A1 (near the apex) and A2 joined by the
// short edge Z; B1 = (1, 0, 2) and B2 = (-1, 0, 2) end the lines S1 and S2.
//   F1: S1 (A1 to B1), C1 (B1 to B2), S2 reversed (B2 to A2), Z reversed
//   F2: S1 reversed, Z (A1 to A2), S2 (A2 to B2), C2 (B2 to B1)
//   base: C2 reversed, C1 reversed
// With own_surfaces F2 lies on a cone entity of its own (appended last).
struct SplitCone {
    gco_block block;
    int32_t solid, A1, A2, B1, B2, S1, S2, Z, C1, C2, F1, F2, base;
    SplitCone(const double a1[3], const double a2[3], bool own_surfaces = false) {
        block = make_test_block(40);
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');   // id 0 means none
        const int32_t first = block.num_ents;
        // Ids: A1 A2 B1 B2, curves of S1 S2 Z C1 C2, edges S1 S2 Z C1 C2,
        // cone, plane, F1 F2 base, solid.
        A1 = first;
        A2 = first + 1;
        B1 = first + 2;
        B2 = first + 3;
        S1 = first + 9;
        S2 = first + 10;
        Z = first + 11;
        C1 = first + 12;
        C2 = first + 13;
        const int32_t cone = first + 14, plane = first + 15;
        F1 = first + 16;
        F2 = first + 17;
        base = first + 18;
        solid = first + 19;
        const double b1[3] = {1, 0, 2}, b2[3] = {-1, 0, 2};
        const int32_t la1[2] = {S1, Z}, la2[2] = {Z, S2}, lb1[3] = {S1, C1, C2}, lb2[3] = {C1, S2, C2};
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, a1, solid, 2, la1));
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, a2, solid, 2, la2));
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, b1, solid, 3, lb1));
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, b2, solid, 3, lb2));
        append_test_entity(&block, GCO_STRING, segment(a1, b1));
        append_test_entity(&block, GCO_STRING, segment(a2, b2));
        append_test_entity(&block, GCO_STRING, segment(a1, a2));
        append_test_entity(&block, GCO_STRING, segment(b1, b2));
        append_test_entity(&block, GCO_STRING, segment(b2, b1));
        auto edge = [&](int32_t curve, int32_t fa, int32_t fb, int32_t va, int32_t vb) {
            const int32_t faces[2] = {fa, fb}, verts[2] = {va, vb};
            append_test_entity(&block, GCO_EDGE, create_edge(2200, curve, 2, faces, verts));
        };
        edge(first + 4, F1, F2, A1, B1);
        edge(first + 5, F1, F2, A2, B2);
        edge(first + 6, F1, F2, A1, A2);
        edge(first + 7, F1, base, B1, B2);
        edge(first + 8, F2, base, B2, B1);
        const double centre[3] = {0, 0, 2};
        append_test_entity(&block, GCO_CONE, create_cone(3102, 1.0, std::atan(0.5), centre));
        const double org[3] = {0, 0, 2}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        append_test_entity(&block, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 2.0, org, x, y));
        auto face = [&](int32_t surf, std::vector<std::pair<int32_t, int32_t>> loop) {
            gco_face* f = create_face(2100, solid, surf, 1, static_cast<int>(loop.size()), 1);
            f->nedges[0] = static_cast<int32_t>(loop.size());
            for (size_t k = 0; k < loop.size(); ++k) {
                f->edgeptr[k] = loop[k].first;
                f->direction[k] = loop[k].second;
            }
            append_test_entity(&block, GCO_FACE, f);
        };
        face(cone, {{S1, 1}, {C1, 1}, {S2, -1}, {Z, -1}});
        face(cone, {{S1, -1}, {Z, 1}, {S2, 1}, {C2, 1}});
        face(plane, {{C2, -1}, {C1, -1}});
        const int32_t nf[1] = {3}, fid[3] = {F1, F2, base};
        append_test_entity(&block, GCO_BREP, create_bsolid(2400, 1, 1, nf, fid), 'n');
        if (own_surfaces) {
            object<gco_face>(block, F2)->surfid =
                append_test_entity(&block, GCO_CONE, create_cone(3102, 1.0, std::atan(0.5), centre));
        }
    }
    ~SplitCone() { free_gco_block(&block); }
    gco_vertex* vertex(int32_t id) { return object<gco_vertex>(block, id); }
    bool live(int32_t id) const { return slot_entity_type(block.gco_data, id) != 0; }
};

TEST(DegenerateSurface, ShortEdgeAtConeApexIsRemoved) {
    const double a1[3] = {1e-4, 0, 0}, a2[3] = {-2e-3, 1e-3, 0};
    SplitCone c(a1, a2);
    ASSERT_EQ(check_brep_solid(&c.block, c.solid), 0);
    int32_t count = c.block.num_ents;
    EXPECT_EQ(process_degenerate_surface(c.block.gco_data, c.solid, &count, 0.05), 0);
    // The short edge and one apex vertex are gone; the other sits on the apex.
    EXPECT_FALSE(c.live(c.Z));
    EXPECT_FALSE(c.live(c.A1));
    ASSERT_TRUE(c.live(c.A2));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.vertex(c.A2)->org[i], 0.0, 1e-9) << i;
    EXPECT_EQ(c.vertex(c.A2)->ncurves, 2);
    // At the apex, a pole of the cone, both faces keep its use as an empty
    // entry, and the solid is sound again.
    for (const int32_t f : {c.F1, c.F2}) {
        const gco_face* face = object<gco_face>(c.block, f);
        ASSERT_EQ(face->nedges[0], 4);
        int empty = 0;
        for (int k = 0; k < 4; ++k) {
            EXPECT_NE(face->edgeptr[k], c.Z);
            empty += face->edgeptr[k] == 0;
        }
        EXPECT_EQ(empty, 1);
    }
    EXPECT_EQ(check_brep_solid(&c.block, c.solid), 0);
    // The lines from the apex start on it.
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(c.block.gco_data, object<gco_edge>(c.block, c.S2)->curvid, ends), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ends[i], 0.0, 1e-9);
}

// The repair chain of the facetter: a cone whose apex is a zero-length edge,
// or an edge shorter than the tolerance, loses that edge, and the prepared
// solid (surfaces of revolution, every entry with its (u, v) curve) passes the
// link check.
TEST(DegenerateSurface, ConeApexEdgeRepairedAndPreparedPassesLinkCheck) {
    const double apex[3] = {0, 0, 0}, near_apex[3] = {1e-4, 0, 0}, short_end[3] = {-2e-3, 1e-3, 0};
    for (const double* a1 : {apex, near_apex}) {
        SplitCone c(a1, a1 == apex ? apex : short_end, true);
        ASSERT_EQ(check_brep_solid(&c.block, c.solid), 0);
        int32_t count = c.block.num_ents;
        EXPECT_EQ(process_degenerate_surface(c.block.gco_data, c.solid, &count, 0.05), 0);
        EXPECT_FALSE(c.live(c.Z));
        ASSERT_EQ(prepare_face_for_ogl(&c.block, c.solid), 0);
        EXPECT_EQ(check_brep_solid(&c.block, c.solid), 0);
        for (int32_t f : {c.F1, c.F2}) {
            const gco_face* face = object<gco_face>(c.block, f);
            EXPECT_EQ(slot_entity_type(c.block.gco_data, face->surfid), GCO_SREVOLUTION);
            // The apex edge's use stays as an empty entry at the pole.
            ASSERT_EQ(face->nedges[0], 4);
            for (int k = 0; k < 4; ++k) {
                ASSERT_NE(face->curvelist[k], nullptr) << "face " << f << " entry " << k;
                if (face->edgeptr[k] == 0) continue;
                // The entry's (u, v) curve lies on its 3D edge: at its ends,
                // and along the lines from the apex (the base edges are
                // chords, off the cone between their ends).
                const int32_t e = face->edgeptr[k];
                const gco_edge* edge = object<gco_edge>(c.block, e);
                const std::vector<double> ts = e == c.S1 || e == c.S2 ? std::vector<double>{0.0, 0.25, 0.5, 1.0}
                                                                      : std::vector<double>{0.0, 1.0};
                for (double t : ts) {
                    double uv[3], p[3], foot[3], param = 0, distance = 1;
                    ASSERT_EQ(eval_pcurve(face->curvelist[k], 1, &t, 1, uv), 0);
                    ASSERT_EQ(eval_gco_surface(c.block.gco_data, face->surfid, 1, uv, p), 0);
                    ASSERT_EQ(project_point_to_gco_curve(c.block.gco_data, edge->curvid, p, foot, &param, &distance), 0);
                    EXPECT_LT(distance, 1e-4) << "face " << f << " entry " << k << " t " << t;
                }
            }
        }
    }
}


// The cone of SplitCone whose apex is a tiny cap face instead of one short
// edge: A1 and A2, 0.01 apart beside the apex, are joined by Z1 (in F1) and
// Z2 (in F2), and the cap face on the plane z = 0 is bounded by Z1 and Z2.
//   F1: S1, C1, S2 reversed, Z1 reversed      F2: S1 reversed, Z2, S2, C2
//   cap: Z1, Z2 reversed                      base: C2 reversed, C1 reversed
struct CappedCone {
    gco_block block;
    int32_t solid, A1, A2, S1, S2, Z1, Z2, C1, C2, F1, F2, cap, base, cap_plane;
    // arcs: the base edges are half circles (else chords, as in SplitCone).
    explicit CappedCone(bool arcs = false) {
        block = make_test_block(48);
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        const int32_t first = block.num_ents;
        A1 = first;
        A2 = first + 1;
        const int32_t B1 = first + 2, B2 = first + 3;
        S1 = first + 10;
        S2 = first + 11;
        Z1 = first + 12;
        Z2 = first + 13;
        C1 = first + 14;
        C2 = first + 15;
        const int32_t cone = first + 16, plane = first + 17;
        cap_plane = first + 18;
        F1 = first + 19;
        F2 = first + 20;
        cap = first + 21;
        base = first + 22;
        solid = first + 23;
        const double a1[3] = {0.005, 0, 0}, a2[3] = {-0.005, 0, 0}, b1[3] = {1, 0, 2}, b2[3] = {-1, 0, 2};
        const int32_t la1[3] = {S1, Z1, Z2}, la2[3] = {Z1, Z2, S2}, lb1[3] = {S1, C1, C2}, lb2[3] = {C1, S2, C2};
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, a1, solid, 3, la1));
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, a2, solid, 3, la2));
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, b1, solid, 3, lb1));
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, b2, solid, 3, lb2));
        append_test_entity(&block, GCO_STRING, segment(a1, b1));
        append_test_entity(&block, GCO_STRING, segment(a2, b2));
        append_test_entity(&block, GCO_STRING, segment(a1, a2));
        append_test_entity(&block, GCO_STRING, segment(a1, a2));
        if (arcs) {
            const double rim[3] = {0, 0, 2}, frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            append_test_entity(&block, GCO_CONIC, create_conic(200, rim, 1.0, 0.0, kPi, frame));
            append_test_entity(&block, GCO_CONIC, create_conic(200, rim, 1.0, kPi, 2 * kPi, frame));
        } else {
            append_test_entity(&block, GCO_STRING, segment(b1, b2));
            append_test_entity(&block, GCO_STRING, segment(b2, b1));
        }
        auto edge = [&](int32_t curve, int32_t fa, int32_t fb, int32_t va, int32_t vb) {
            const int32_t faces[2] = {fa, fb}, verts[2] = {va, vb};
            append_test_entity(&block, GCO_EDGE, create_edge(2200, curve, 2, faces, verts));
        };
        edge(first + 4, F1, F2, A1, B1);
        edge(first + 5, F1, F2, A2, B2);
        edge(first + 6, F1, cap, A1, A2);
        edge(first + 7, F2, cap, A1, A2);
        edge(first + 8, F1, base, B1, B2);
        edge(first + 9, F2, base, B2, B1);
        const double centre[3] = {0, 0, 2};
        append_test_entity(&block, GCO_CONE, create_cone(3102, 1.0, std::atan(0.5), centre));
        const double org[3] = {0, 0, 2}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, below[3] = {0, 0, 0};
        append_test_entity(&block, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 2.0, org, x, y));
        append_test_entity(&block, GCO_PLANE, create_plane(2500, 0.0, 0.0, -1.0, 0.0, below, x, y));
        auto face = [&](int32_t surf, std::vector<std::pair<int32_t, int32_t>> loop) {
            gco_face* f = create_face(2100, solid, surf, 1, static_cast<int>(loop.size()), 1);
            f->nedges[0] = static_cast<int32_t>(loop.size());
            for (size_t k = 0; k < loop.size(); ++k) {
                f->edgeptr[k] = loop[k].first;
                f->direction[k] = loop[k].second;
            }
            append_test_entity(&block, GCO_FACE, f);
        };
        face(cone, {{S1, 1}, {C1, 1}, {S2, -1}, {Z1, -1}});
        face(cone, {{S1, -1}, {Z2, 1}, {S2, 1}, {C2, 1}});
        face(cap_plane, {{Z1, 1}, {Z2, -1}});
        face(plane, {{C2, -1}, {C1, -1}});
        const int32_t nf[1] = {4}, fid[4] = {F1, F2, cap, base};
        append_test_entity(&block, GCO_BREP, create_bsolid(2400, 1, 1, nf, fid), 'n');
    }
    ~CappedCone() { free_gco_block(&block); }
    bool live(int32_t id) const { return slot_entity_type(block.gco_data, id) != 0; }
};

// The pole repair deletes the short edges of the apex with the cap face they
// bound: one apex vertex is left, on the apex, and the cone faces keep the
// apex as an empty entry each.
TEST(DegenerateSurface, ATinyCapFaceOfTwoShortEdgesAtTheApexIsRemoved) {
    CappedCone c;
    ASSERT_EQ(check_brep_solid(&c.block, c.solid), 0);
    ASSERT_EQ(join_violations(solid_topology_violations(&c.block, c.solid)), "");
    int32_t count = c.block.num_ents;
    EXPECT_EQ(process_degenerate_surface(c.block.gco_data, c.solid, &count, 0.05), 0);
    for (const int32_t id : {c.cap, c.cap_plane, c.Z1, c.Z2}) EXPECT_FALSE(c.live(id)) << id;
    EXPECT_NE(c.live(c.A1), c.live(c.A2));
    const int32_t apex = c.live(c.A1) ? c.A1 : c.A2;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(object<gco_vertex>(c.block, apex)->org[i], 0.0, 1e-9) << i;
    const gco_brep* solid = object<gco_brep>(c.block, c.solid);
    ASSERT_EQ(solid->nfaces[0], 3);
    EXPECT_EQ(std::vector<int32_t>(solid->faceid, solid->faceid + 3), (std::vector<int32_t>{c.F1, c.F2, c.base}));
    EXPECT_EQ(slot_entity_type(c.block.gco_data, c.solid), GCO_BREP);
    EXPECT_EQ(join_violations(solid_topology_violations(&c.block, c.solid)), "");
    EXPECT_EQ(join_violations(block_topology_violations(&c.block)), "");
    EXPECT_EQ(check_brep_solid(&c.block, c.solid), 0);
}

// The same cone with round base edges, repaired, facets into a closed mesh
// around the cone's volume (pi r^2 h / 3).
TEST(DegenerateSurface, AConeWhoseApexCapWasRemovedFacetsIntoAClosedMesh) {
    const int32_t saved_info = run_options.info;
    const double saved_units = run_options.units, saved_edgetol = run_options.edgetol;
    run_options.info = 0;
    run_options.units = 1.0;
    run_options.edgetol = -1.0;
    CappedCone c(true);
    object<gco_face>(c.block, c.base)->dirn = -1;   // the base faces down, against its plane's normal
    int32_t count = c.block.num_ents;
    ASSERT_EQ(process_degenerate_surface(c.block.gco_data, c.solid, &count, 0.05), 0);
    ASSERT_FALSE(c.live(c.cap));
    facet_set out{};
    ASSERT_EQ(facet_brep_solid(&c.block, c.solid, &out), 0);
    const MeshCheck m = check_triangle_mesh(facet_set_triangles(out), 1e-6);
    free_facet_set_arrays(&out);
    run_options.info = saved_info;
    run_options.units = saved_units;
    run_options.edgetol = saved_edgetol;
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    EXPECT_NEAR(std::fabs(m.volume), kPi * 2.0 / 3.0, 0.02 * kPi * 2.0 / 3.0);
}

TEST(DegenerateSurface, VertexUsedMoreOftenThanItHasEdgesStops) {
    const double a1[3] = {1e-4, 0, 0}, a2[3] = {-2e-3, 1e-3, 0};
    SplitCone c(a1, a2);
    c.vertex(c.A1)->ncurves = 1;   // A1 starts two uses
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("degenerate_"));
    int32_t count = c.block.num_ents;
    EXPECT_EQ(process_degenerate_surface(c.block.gco_data, c.solid, &count, 0.05), -1);
    progress.close();
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "Error in vertex gco_id %d x,y,z %g, %g, %g topology check for degenerate surfaces\n", c.A1, 1e-4,
                  0.0, 0.0);
    EXPECT_NE(progress.written().find(expected), std::string::npos) << progress.written();
    // Nothing was moved or deleted.
    EXPECT_TRUE(c.live(c.Z));
    EXPECT_EQ(c.vertex(c.A1)->org[0], 1e-4);
}

TEST(DegenerateSurface, FarVerticesAndBadSolidsAreLeft) {
    const double a1[3] = {0.3, 0, 0.6}, a2[3] = {-0.3, 0, 0.6};
    SplitCone c(a1, a2);
    int32_t count = c.block.num_ents;
    // Neither apex vertex is within tol of the pole: nothing changes.
    EXPECT_EQ(process_degenerate_surface(c.block.gco_data, c.solid, &count, 0.05), 0);
    EXPECT_TRUE(c.live(c.Z));
    EXPECT_EQ(c.vertex(c.A1)->org[0], 0.3);
    EXPECT_EQ(process_degenerate_surface(c.block.gco_data, c.F1, &count, 0.05), -1);
    EXPECT_EQ(process_degenerate_surface(c.block.gco_data, 5000, &count, 0.05), -1);
}

TEST(ShortEdge, LengthOfTheCurveCounts) {
    gco_block block = make_test_block(16);
    append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const double p[3] = {0, 0, 0}, q[3] = {0.01, 0, 0};
    const int32_t none[1] = {0};
    const int32_t v0 = append_test_entity(&block, GCO_VERTEX, create_vertex(2300, p, 0, 0, none));
    const int32_t v1 = append_test_entity(&block, GCO_VERTEX, create_vertex(2300, q, 0, 0, none));
    const int32_t straight = append_test_entity(&block, GCO_STRING, segment(p, q));
    // A loop out to x = 5 and back: the vertices are close, the curve long.
    const double loop[12] = {0, 0, 0, 5, 0, 0, 5, 1, 0, 0.01, 0, 0};
    const int32_t looped = append_test_entity(&block, GCO_STRING, create_string(301, 4, loop, 304));
    const int32_t faces[2] = {-1, -1}, verts[2] = {v0, v1};
    const int32_t e1 = append_test_entity(&block, GCO_EDGE, create_edge(2200, straight, 0, faces, verts));
    const int32_t e2 = append_test_entity(&block, GCO_EDGE, create_edge(2200, looped, 0, faces, verts));
    struct Case {
        int32_t edge;
        double tol;
        int expected;
    };
    const Case cases[] = {{e1, 0.05, 1}, {e1, 0.01, 0}, {e1, 0.0101, 1}, {e2, 0.05, 0}, {e2, 100.0, 1},
                          {v0, 0.05, -1}, {straight, 0.05, -1}};
    for (const Case& k : cases) EXPECT_EQ(is_short_edge(block.gco_data, k.edge, k.tol), k.expected) << k.edge << " " << k.tol;
    free_gco_block(&block);
}

TEST(PoleMerge, OneHitAndSeveralHits) {
    gco_block block = make_test_block(16);
    append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    // A bilinear psurface 2 x 2 over the unit square whose u_min side is a pole
    // at (0, 0, 0) in a face with code u 1 (4 x 1 + 0 = 4).
    const double net[16] = {0, 0, 0, 1, 1, 0, 0, 1, 0.001, 0.002, 0, 1, 1, 1, 0, 1};
    const double uk[2] = {0, 1}, vk[2] = {0, 1}, zero[3] = {0, 0, 0};
    const int32_t surf = append_test_entity(&block, GCO_PSURFACE,
                             create_psurface(802, 1, 1, 2, 2, net, 0.0, uk, vk, zero, 0, 0, 0, 0, 0, 0, 0));
    const int32_t face = append_test_entity(&block, GCO_FACE, create_face(2100, 0, surf, 0, 0, 1));
    const double p[3] = {0.01, 0.01, 0.01};
    const int32_t none[1] = {0};
    const int32_t v = append_test_entity(&block, GCO_VERTEX, create_vertex(2300, p, 0, 0, none));
    // Face index 0: the psurface face, poles (0,0,0) and (0,0,1); face index
    // 1: a face of code 3 in v with poles (0, 0, 0.002) and (5, 5, 5).
    const double poles[12] = {0, 0, 0, 0, 0, 1, 0, 0, 0.002, 5, 5, 5};
    const int codes[2] = {4, 3};
    const int32_t ids[2] = {face, -1};
    {
        const int fi[1] = {0}, pi[1] = {1};   // pole 1 of a face without a code 3
        EXPECT_EQ(merge_vertex_at_poles(block.gco_data, v, 1, fi, pi, poles, codes, ids), -1);
    }
    {
        const int fi[1] = {1}, pi[1] = {1};   // pole 1 of a code 3 face
        EXPECT_EQ(merge_vertex_at_poles(block.gco_data, v, 1, fi, pi, poles, codes, ids), 0);
        EXPECT_EQ(object<gco_vertex>(block, v)->org[0], 5.0);
    }
    {
        const int fi[2] = {0, 1}, pi[2] = {0, 0};
        EXPECT_EQ(merge_vertex_at_poles(block.gco_data, v, 2, fi, pi, poles, codes, ids), 0);
        const gco_vertex* vx = object<gco_vertex>(block, v);
        EXPECT_NEAR(vx->org[2], 0.001, 1e-15);
        // The psurface's u_min control points (first of each row) went there.
        const gco_psurface* s = object<gco_psurface>(block, surf);
        for (int r = 0; r < 2; ++r) {
            EXPECT_NEAR(s->rows[r][0], 0.0, 1e-15);
            EXPECT_NEAR(s->rows[r][1], 0.0, 1e-15);
            EXPECT_NEAR(s->rows[r][2], 0.001, 1e-15);
        }
        EXPECT_EQ(s->rows[0][4], 1.0);   // the u_max side is untouched
    }
    free_gco_block(&block);
}

}  // namespace
