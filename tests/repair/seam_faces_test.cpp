// Sorting of seam-split entries into cells and the faces made on the seam
// grid: a cylinder face across the seam or the half-period line becomes two
// faces that share their grid edges (the second in the opposite sense), each
// on its own surface copy trimmed to its cell; a face whose loops continue
// directly is left alone; a refused split leaves the block as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_edit.h"
#include "geometry/surface_param_range.h"
#include "geometry/topology_lists.h"
#include "repair/seam_faces.h"
#include "repair/seam_split.h"
#include "repair/split_face_vertex_merge.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"
#include "support/test_constants.h"
#include "support/topology_invariants.h"

namespace seam_faces_tests {

constexpr double kTurn = 2 * kPi;
const double kC[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};

int32_t count_entries(const gco_face* f) {
    int32_t n = 0;
    for (int32_t l = 0; l < f->ndom; ++l) n += f->nedges[l];
    return n;
}

// The signed (u, v) area of a face's loops from their control polygons
// (straight curves here), counter-clockwise positive.
double uv_area(const gco_face* f) {
    double a = 0;
    for (int32_t e = 0; e < count_entries(f); ++e) {
        const gco_pcurve* c = f->curvelist[e];
        for (int32_t i = 1; i < c->npoints; ++i) {
            const double u0 = c->points[4 * (i - 1)] + c->origin[0], v0 = c->points[4 * (i - 1) + 1] + c->origin[1];
            const double u1 = c->points[4 * i] + c->origin[0], v1 = c->points[4 * i + 1] + c->origin[1];
            a += 0.5 * (u0 * v1 - u1 * v0);
        }
    }
    return a;
}

// A face on a closed surface of one open solid in its own block.
struct SeamFixture {
    gco_block block = make_test_block(256);
    TestSolid solid;
    double range[4] = {0, 0, 0, 0};
    int32_t cu = 0, cv = 0;
    int32_t saved_errors = run_options.errors;
    bool ok = false;
    SeamFixture(int type, void* surface, const std::vector<std::vector<double>>& loops) {
        run_options.errors = 1;
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        ok = append_uv_polygon_face(&block, type, surface, loops, 1, 1, &solid);
        if (ok) ok = check_surface_closed(block.gco_data, solid.surfaces[0], &cu, &cv, range) == 0;
        if (ok) ok = grow_gco_block(&block, 128) == 0;
    }
    ~SeamFixture() {
        free_gco_block(&block);
        run_options.errors = saved_errors;
    }
    gco_face* face(int32_t id) { return static_cast<gco_face*>(block.gco_data[id].entity); }
    const double* object_vertex(int32_t id) { return static_cast<gco_vertex*>(block.gco_data[id].entity)->org; }
    // Seam split in every closed direction, then the sort; new faces join the solid.
    int split(std::vector<int32_t>* made) {
        const int32_t f = solid.faces[0];
        double grid[6];
        make_seam_grid(range, grid);
        int32_t next = block.num_ents;
        if (cu == 1 && split_face_edges_at_seam(block.gco_data, f, 1, grid, &next, block.max_ents) != 0) return -2;
        if (cv == 1 && split_face_edges_at_seam(block.gco_data, f, 2, grid, &next, block.max_ents) != 0) return -2;
        block.num_ents = next;
        int32_t n = 0;
        int32_t* ids = nullptr;
        const int status = sort_split_seam_face_edges(&block, f, &next, cu, cv, range, &n, &ids);
        block.num_ents = next;
        if (made) made->assign(ids, ids + n);
        auto* brep = static_cast<gco_brep*>(block.gco_data[solid.solid].entity);
        if (status == 0 && n > 0) {
            const int32_t total = brep->nfaces[0];
            brep->faceid = static_cast<int32_t*>(std::realloc(brep->faceid, sizeof(int32_t) * (total + n)));
            for (int32_t k = 0; k < n; ++k) brep->faceid[total + k] = ids[k];
            brep->nfaces[0] += n;
        }
        std::free(ids);
        return status;
    }
    // Every control point of every curve of the face lies within [lo, hi] in v (d 2) or u (d 1).
    bool within(int32_t face_id, int d, double lo, double hi, double tol) {
        const gco_face* f = face(face_id);
        for (int32_t e = 0; e < count_entries(f); ++e) {
            const gco_pcurve* c = f->curvelist[e];
            for (int32_t i = 0; i < c->npoints; ++i) {
                const double x = c->points[4 * i + d - 1] + c->origin[d - 1];
                if (x < lo - tol || x > hi + tol) return false;
            }
        }
        return true;
    }
};

// The edges two faces share, each with both faces named and used once in
// each face, in opposite senses.
int shared_edges(SeamFixture& fx, int32_t a, int32_t b) {
    const gco_face* fa = fx.face(a);
    const gco_face* fb = fx.face(b);
    int shared = 0;
    for (int32_t i = 0; i < count_entries(fa); ++i)
        for (int32_t j = 0; j < count_entries(fb); ++j) {
            if (fa->edgeptr[i] <= 0 || fa->edgeptr[i] != fb->edgeptr[j]) continue;
            const auto* edge = static_cast<const gco_edge*>(fx.block.gco_data[fa->edgeptr[i]].entity);
            EXPECT_EQ(edge->nface, 2);
            EXPECT_TRUE((edge->faceid[0] == a && edge->faceid[1] == b) || (edge->faceid[0] == b && edge->faceid[1] == a));
            EXPECT_NE(fa->direction[i] >= 1, fb->direction[j] >= 1);
            ++shared;
        }
    return shared;
}

TEST(SortSplitSeamFaceEdges, CylinderFaceAcrossTheSeamBecomesTwoFacesSharingTheSeamEdge) {
    // v is the angle of the cylinder: the patch runs from v = 5.9 over the seam to 6.6.
    SeamFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{0.0, 5.9, 1.0, 5.9, 1.0, 6.6, 0.0, 6.6}});
    ASSERT_TRUE(fx.ok);
    ASSERT_EQ(fx.cv, 1);
    const int32_t face = fx.solid.faces[0];
    const double before = uv_area(fx.face(face));
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(&made), 0);
    ASSERT_EQ(made.size(), 1u);
    const int32_t other = made[0];
    // One face in [pi, 2 pi], the other in [0, pi], each with one loop.
    const double t = 1e-6;
    const bool first_high = fx.within(face, 2, kPi, kTurn, t);
    EXPECT_TRUE(first_high ? fx.within(other, 2, 0, kPi, t) : fx.within(face, 2, 0, kPi, t));
    EXPECT_TRUE(first_high || fx.within(other, 2, kPi, kTurn, t));
    EXPECT_EQ(fx.face(face)->ndom, 1);
    EXPECT_EQ(fx.face(other)->ndom, 1);
    // The two pieces cover the patch.
    EXPECT_NEAR(uv_area(fx.face(face)) + uv_area(fx.face(other)), before, 1e-9);
    EXPECT_GT(uv_area(fx.face(face)), 0);
    EXPECT_GT(uv_area(fx.face(other)), 0);
    // They share the seam edge: both faces named, used in opposite senses.
    EXPECT_EQ(shared_edges(fx, face, other), 1);
    // Each face has its own surface copy, trimmed to its cell.
    const int32_t s0 = fx.face(face)->surfid, s1 = fx.face(other)->surfid;
    EXPECT_NE(s0, fx.solid.surfaces[0]);
    EXPECT_NE(s0, s1);
    EXPECT_EQ(fx.face(face)->dirn, 1);
    EXPECT_EQ(fx.face(other)->dirn, 1);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(SortSplitSeamFaceEdges, FacesOnEitherSideOfTheHalfPeriodLineShareEveryGridEdgeOnIt) {
    // A loop from v = 2 to 4 with a notch vertex on v = pi: the line is met
    // at two crossings and one vertex, so the grid run is cut there.
    SeamFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ),
                   {{0.0, 2.0, 1.0, 2.0, 1.0, 4.0, 0.0, 4.0}, {0.3, 2.5, 0.3, 3.8, 0.6, 3.8, 0.6, 2.5}});
    ASSERT_TRUE(fx.ok);
    const int32_t face = fx.solid.faces[0];
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(&made), 0);
    ASSERT_EQ(made.size(), 1u);
    // The line is crossed by the outer loop twice and by the hole twice: the
    // grid run along it falls into two edges, both shared.
    EXPECT_EQ(shared_edges(fx, face, made[0]), 2);
    for (int32_t f : {face, made[0]}) {
        const gco_face* g = fx.face(f);
        for (int32_t e = 0; e < count_entries(g); ++e) {
            if (g->edgeptr[e] <= 0) continue;
            const auto* edge = static_cast<const gco_edge*>(fx.block.gco_data[g->edgeptr[e]].entity);
            EXPECT_EQ(edge->nface, 1 + (edge->faceid[1] > 0 ? 1 : 0));
        }
    }
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(SortSplitSeamFaceEdges, GridEdgeOnACylinderGeneratorRunsBetweenItsVertices) {
    // A patch across the seam between the heights 2 and 5, beyond the unit
    // segment of the cylinder's generator: the seam edge's 3D curve starts
    // and ends at its two vertices.
    SeamFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{2.0, 5.9, 5.0, 5.9, 5.0, 6.6, 2.0, 6.6}});
    ASSERT_TRUE(fx.ok);
    const int32_t face = fx.solid.faces[0];
    const int32_t first = fx.block.num_ents;
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(&made), 0);
    ASSERT_EQ(made.size(), 1u);
    int checked = 0;
    for (int32_t id = first; id < fx.block.num_ents; ++id) {
        if (slot_entity_type(fx.block.gco_data, id) != 24) continue;
        const auto* edge = static_cast<const gco_edge*>(fx.block.gco_data[id].entity);
        if (edge->nface != 2) continue;
        const double t[2] = {0.0, 1.0};
        double ends[6];
        ASSERT_EQ(eval_gco_curve(fx.block.gco_data, edge->curvid, 2, t, 1, ends), 0);
        for (int k = 0; k < 2; ++k) {
            const double* p = fx.object_vertex(edge->vertid[k]);
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(ends[3 * k + a], p[a], 1e-9) << "edge " << id << " end " << k;
        }
        ++checked;
    }
    EXPECT_GE(checked, 1);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
    (void)face;
}

TEST(SortSplitSeamFaceEdges, LoopInsideOneCellMakesNothing) {
    SeamFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{0.0, 1.0, 1.0, 1.0, 1.0, 2.0, 0.0, 2.0}});
    ASSERT_TRUE(fx.ok);
    const int32_t before = fx.block.num_ents;
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(&made), 0);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(fx.block.num_ents, before);
    EXPECT_EQ(fx.face(fx.solid.faces[0])->surfid, fx.solid.surfaces[0]);
}

TEST(SortSplitSeamFaceEdges, TorusPatchAcrossTheHalfPeriodLineBecomesTwoFacesWithoutFreeEdges) {
    // A torus patch across u = pi: its two pieces share their u_mid edges,
    // no grid edge is left with one face, so no free-edge face is made.
    SeamFixture fx(GCO_TORUS, create_torus(3300, 5.0, 1.0, kC, kX, kZ), {{2.0, 1.0, 4.0, 1.0, 4.0, 2.0, 2.0, 2.0}});
    ASSERT_TRUE(fx.ok);
    ASSERT_EQ(fx.cu + fx.cv, 2);
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(&made), 0);
    ASSERT_EQ(made.size(), 1u);
    const int32_t a = fx.solid.faces[0], b = made[0];
    EXPECT_GE(shared_edges(fx, a, b), 1);
    EXPECT_TRUE(fx.within(a, 2, 1.0, 2.0, 1e-9));
    EXPECT_TRUE(fx.within(b, 2, 1.0, 2.0, 1e-9));
    EXPECT_TRUE(fx.within(a, 1, 0.0, kPi, 1e-9));
    EXPECT_TRUE(fx.within(b, 1, kPi, kTurn, 1e-9));
    EXPECT_NEAR(uv_area(fx.face(a)) + uv_area(fx.face(b)), 2.0, 1e-9);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(SortSplitSeamFaceEdges, DoublyClosedFaceWithoutGridBoundaryGetsTheFourCellFaces) {
    // A torus face whose only loop (clockwise, a hole) lies inside cell 1,
    // behind an empty first domain: cell 1's face holds the hole, the three
    // other cells become free-edge faces; every grid edge has two faces.
    SeamFixture fx(GCO_TORUS, create_torus(3300, 5.0, 1.0, kC, kX, kZ), {{1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 2.0, 1.0}});
    ASSERT_TRUE(fx.ok);
    const int32_t face = fx.solid.faces[0];
    gco_face* f = fx.face(face);
    // The empty domain in front, as the domain preparation puts it.
    f->ndom = 2;
    f->nedges = static_cast<int32_t*>(std::realloc(f->nedges, 2 * sizeof(int32_t)));
    f->nedges[1] = f->nedges[0];
    f->nedges[0] = 0;
    const int32_t first = fx.block.num_ents;
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(&made), 0);
    ASSERT_EQ(made.size(), 3u);
    const std::vector<int32_t> all = {face, made[0], made[1], made[2]};
    // Side neighbours share two grid edges (a cell touches each side
    // neighbour on both periodic sides); diagonal cells share none.
    int pairs = 0, shared = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const int n = shared_edges(fx, all[i], all[j]);
            EXPECT_TRUE(n == 0 || n == 2) << all[i] << " " << all[j];
            pairs += n > 0;
            shared += n;
        }
    EXPECT_EQ(pairs, 4);
    EXPECT_EQ(shared, 8);
    // Every new edge has two faces.
    for (int32_t id = first; id < fx.block.num_ents; ++id) {
        if (slot_entity_type(fx.block.gco_data, id) != 24) continue;
        const auto* edge = static_cast<const gco_edge*>(fx.block.gco_data[id].entity);
        EXPECT_EQ(edge->nface, 2) << "edge " << id;
    }
    // The four cells are covered once each; total (u, v) area the torus's
    // less the hole.
    double area = 0;
    for (int32_t id : all) area += uv_area(fx.face(id));
    EXPECT_NEAR(area, kTurn * kTurn - 1.0, 1e-9);
    EXPECT_EQ(fx.face(face)->ndom, 2);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

// ---- Vertex merge along the loops of split faces ----

// Gives the use at entry k of face f a vertex of its own at its start: a new
// vertex offset by `offset` in x from the shared one, the edge moved from the
// shared vertex's list to the new one's. The new vertex's id.
int32_t detach_use_start(gco_block* block, int32_t f, int32_t k, double offset) {
    gco_face* face = static_cast<gco_face*>(block->gco_data[f].entity);
    const int32_t id = face->edgeptr[k];
    auto* edge = static_cast<gco_edge*>(block->gco_data[id].entity);
    const int end = face->direction[k] >= 1 ? 0 : 1;
    const int32_t shared = edge->vertid[end];
    auto* v = static_cast<gco_vertex*>(block->gco_data[shared].entity);
    const double p[3] = {v->org[0] + offset, v->org[1], v->org[2]};
    const int32_t own = append_test_entity(block, GCO_VERTEX, create_vertex(2300, p, v->solid, 0, nullptr));
    v = static_cast<gco_vertex*>(block->gco_data[shared].entity);
    int32_t kept = 0;
    for (int32_t j = 0; j < v->ncurves; ++j)
        if (v->edgelist[j] != id) v->edgelist[kept++] = v->edgelist[j];
    v->ncurves = kept;
    edge = static_cast<gco_edge*>(block->gco_data[id].entity);
    edge->vertid[end] = own;
    vertex_add_edge(block->gco_data, own, id);
    return own;
}

// The live vertices named by the edges of the faces that lie within r of p.
int vertices_near(const gco_block& block, const std::vector<int32_t>& faces, const double p[3], double r) {
    std::vector<int32_t> seen;
    for (int32_t f : faces) {
        const auto* face = static_cast<const gco_face*>(block.gco_data[f].entity);
        for (int32_t e = 0; e < count_entries(face); ++e) {
            if (face->edgeptr[e] <= 0) continue;
            const auto* edge = static_cast<const gco_edge*>(block.gco_data[face->edgeptr[e]].entity);
            for (int32_t v : edge->vertid) {
                if (slot_is_deleted(&block, v) || std::find(seen.begin(), seen.end(), v) != seen.end()) continue;
                const auto* vx = static_cast<const gco_vertex*>(block.gco_data[v].entity);
                const double dx = vx->org[0] - p[0], dy = vx->org[1] - p[1], dz = vx->org[2] - p[2];
                if (std::sqrt(dx * dx + dy * dy + dz * dz) < r) seen.push_back(v);
            }
        }
    }
    return static_cast<int>(seen.size());
}

TEST(MergeSplitFaceVertices, SplitWithCoincidentVerticesEndsWithOneVertexPerPlace) {
    // The cylinder patch across the seam, its loop broken at the corner
    // (1, 6.6): the third side starts at a vertex of its own 1e-5 from the
    // second side's end vertex.
    SeamFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{0.0, 5.9, 1.0, 5.9, 1.0, 6.6, 0.0, 6.6}});
    ASSERT_TRUE(fx.ok);
    const int32_t face = fx.solid.faces[0];
    const int32_t own = detach_use_start(&fx.block, face, 2, 1e-5);
    const double place[3] = {fx.object_vertex(own)[0], fx.object_vertex(own)[1], fx.object_vertex(own)[2]};
    // The checker sees the broken chain before the split.
    EXPECT_FALSE(block_topology_violations(&fx.block).empty());
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(&made), 0);
    ASSERT_EQ(made.size(), 1u);
    const std::vector<int32_t> faces = {face, made[0]};
    EXPECT_EQ(vertices_near(fx.block, faces, place, 1e-3), 1);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
    // Every vertex of the pieces stands at a place of its own.
    std::vector<int32_t> all;
    for (int32_t f : faces) {
        const gco_face* g = fx.face(f);
        for (int32_t e = 0; e < count_entries(g); ++e) {
            if (g->edgeptr[e] <= 0) continue;
            const auto* edge = static_cast<const gco_edge*>(fx.block.gco_data[g->edgeptr[e]].entity);
            for (int32_t v : edge->vertid) all.push_back(v);
        }
    }
    for (int32_t v : all) EXPECT_EQ(vertices_near(fx.block, faces, fx.object_vertex(v), 1e-3), 1) << v;
}

TEST(MergeSplitFaceVertices, VerticesFartherApartThanTheToleranceStay) {
    SeamFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{0.0, 5.9, 1.0, 5.9, 1.0, 6.6, 0.0, 6.6}});
    ASSERT_TRUE(fx.ok);
    const int32_t face = fx.solid.faces[0];
    const int32_t own = detach_use_start(&fx.block, face, 2, 0.01);
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(&made), 0);
    EXPECT_FALSE(slot_is_deleted(&fx.block, own));
    EXPECT_FALSE(block_topology_violations(&fx.block).empty());
}

TEST(MergeSplitFaceVertices, ShortEdgeBetweenTheTwoVerticesIsCollapsed) {
    // A loop broken at one corner, and a short edge of no face from the
    // use's own start vertex to the vertex the loop arrives at: the edge is
    // collapsed, the arriving vertex goes and the loop meets at the other.
    SeamFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{0.0, 1.0, 1.0, 1.0, 1.0, 2.0, 0.0, 2.0}});
    ASSERT_TRUE(fx.ok);
    const int32_t face = fx.solid.faces[0];
    gco_face* f = fx.face(face);
    const auto* before = static_cast<const gco_edge*>(fx.block.gco_data[f->edgeptr[1]].entity);
    const int32_t arriving = f->direction[1] >= 1 ? before->vertid[1] : before->vertid[0];
    const int32_t own = detach_use_start(&fx.block, face, 2, 1e-5);
    const double* a = fx.object_vertex(own);
    const double* b = fx.object_vertex(arriving);
    const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    const int32_t curve = append_test_entity(&fx.block, GCO_STRING, create_string(301, 2, pts, 304));
    const int32_t no_faces[2] = {-1, -1}, ends[2] = {own, arriving};
    const int32_t tiny = append_test_entity(&fx.block, GCO_EDGE, create_edge(2200, curve, 0, no_faces, ends));
    vertex_add_edge(fx.block.gco_data, own, tiny);
    vertex_add_edge(fx.block.gco_data, arriving, tiny);
    ASSERT_EQ(merge_split_face_vertices(&fx.block, face, 0.001), 0);
    EXPECT_TRUE(slot_is_deleted(&fx.block, tiny));
    EXPECT_TRUE(slot_is_deleted(&fx.block, arriving));
    EXPECT_FALSE(slot_is_deleted(&fx.block, own));
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(MergeSplitFaceVertices, RefusesWhatIsNoFaceAndLeavesAClosedChainAlone) {
    SeamFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{0.0, 1.0, 1.0, 1.0, 1.0, 2.0, 0.0, 2.0}});
    ASSERT_TRUE(fx.ok);
    EXPECT_EQ(merge_split_face_vertices(&fx.block, fx.solid.surfaces[0], 0.001), -1);
    EXPECT_EQ(merge_split_face_vertices(&fx.block, fx.block.num_ents + 5, 0.001), -1);
    const int32_t before = fx.block.num_ents;
    ASSERT_EQ(merge_split_face_vertices(&fx.block, fx.solid.faces[0], 0.001), 0);
    EXPECT_EQ(fx.block.num_ents, before);
    for (int32_t v : fx.solid.vertices) EXPECT_FALSE(slot_is_deleted(&fx.block, v));
    EXPECT_TRUE(block_topology_violations(&fx.block).empty());
}

TEST(MergeSplitFaceVertices, ToleranceFollowsTheUnitScale) {
    EXPECT_DOUBLE_EQ(split_face_merge_tolerance(1.0), 0.001);
    EXPECT_DOUBLE_EQ(split_face_merge_tolerance(25.4), 0.001 / 25.4);
    EXPECT_DOUBLE_EQ(split_face_merge_tolerance(0.0), 0.001);
    EXPECT_DOUBLE_EQ(split_face_merge_tolerance(-2.0), 0.001);
    EXPECT_DOUBLE_EQ(split_face_merge_tolerance(100000.0), 0.001);
}

TEST(RemoveSingleUseSmallEdges, KeepsEdgesWithTwoVerticesSharedOrLong) {
    // A patch on a cylinder split in two: its grid edges have two vertices,
    // or two faces, so none of the rows names an edge to delete.
    SeamFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{0.0, 5.9, 1.0, 5.9, 1.0, 6.6, 0.0, 6.6}});
    ASSERT_TRUE(fx.ok);
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(&made), 0);
    ASSERT_EQ(made.size(), 1u);
    const gco_face* f = fx.face(fx.solid.faces[0]);
    std::vector<int32_t> rows;
    for (int32_t e = 0; e < count_entries(f); ++e) {
        const int32_t id = f->edgeptr[e];
        if (id <= 0) continue;
        const auto* edge = static_cast<const gco_edge*>(fx.block.gco_data[id].entity);
        // As if used by one face so far, in either sense.
        rows.insert(rows.end(), {edge->vertid[0], edge->vertid[1], e % 2 ? 1 : -1, id, 3});
    }
    ASSERT_FALSE(rows.empty());
    const int32_t count = static_cast<int32_t>(rows.size() / 5);
    remove_single_use_small_edges(&fx.block, rows.data(), count);
    for (int32_t r = 0; r < count; ++r)
        EXPECT_EQ(slot_entity_type(fx.block.gco_data, rows[5 * r + 3]), 24) << "edge " << rows[5 * r + 3];
    // A row naming no edge, a bad id, or no table at all is passed over.
    const int32_t odd[10] = {0, 0, 1, 0, 3, 0, 0, 1, fx.block.num_ents + 7, 3};
    remove_single_use_small_edges(&fx.block, odd, 2);
    remove_single_use_small_edges(&fx.block, nullptr, 4);
    remove_single_use_small_edges(nullptr, odd, 2);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(GridEndLink, LinesAndCorners) {
    const double grid[6] = {0, 0, 1, 2, 2, 4};
    double c = -1;
    EXPECT_EQ(grid_end_link(grid, 1, 0, 1.0, 0.5, 1, 1, &c), 3);
    EXPECT_DOUBLE_EQ(c, 0.5);
    EXPECT_EQ(grid_end_link(grid, 0, 1, 0.7, 4.0, 3, 2, &c), 6);
    EXPECT_DOUBLE_EQ(c, 0.7);
    EXPECT_EQ(grid_end_link(grid, 1, 1, 0.5, 1.0, 1, 1, &c), -1);  // on no line
    // Corner (u_mid, v_mid): a start in cell 1 arrives along u_mid, an end leaves along v_mid.
    EXPECT_EQ(grid_end_link(grid, 1, 1, 1.0, 2.0, 1, 1, &c), 3);
    EXPECT_DOUBLE_EQ(c, 2.0);
    EXPECT_EQ(grid_end_link(grid, 1, 1, 1.0, 2.0, 1, 2, &c), 4);
    EXPECT_DOUBLE_EQ(c, 1.0);
    // Corner (u_min, v_mid) does not bound cell 2 or 4.
    EXPECT_EQ(grid_end_link(grid, 1, 1, 0.0, 2.0, 2, 1, &c), -1);
    // (u_max, v_max) for every cell.
    EXPECT_EQ(grid_end_link(grid, 1, 1, 2.0, 4.0, 4, 1, &c), 5);
    EXPECT_DOUBLE_EQ(c, 4.0);
}

TEST(ClassifyCurveCell, StartsOffAndOnTheLines) {
    const double grid[6] = {0, 0, kPi, 1, kTurn, 2};
    gco_pcurve* c = nullptr;
    create_uv_line(1.0, 0.2, 2.0, 0.3, &c);
    EXPECT_EQ(classify_curve_cell(c, grid, 1), 1);
    free_pcurve(&c);
    create_uv_line(kPi, 0.2, 4.0, 0.3, &c);  // from u_mid into cell 2
    EXPECT_EQ(classify_curve_cell(c, grid, 1), 2);
    free_pcurve(&c);
    // On u_min running up in v: moved to u_max, cell 2.
    create_uv_line(0.0, 0.2, 0.0, 0.8, &c);
    EXPECT_EQ(classify_curve_cell(c, grid, 1), 2);
    double p[6];
    ASSERT_EQ(pcurve_end_points(c, p), 0);
    EXPECT_NEAR(p[0], kTurn, 1e-12);
    free_pcurve(&c);
    // On u_min running down: cell 1, not moved.
    create_uv_line(0.0, 0.8, 0.0, 0.2, &c);
    EXPECT_EQ(classify_curve_cell(c, grid, 1), 1);
    free_pcurve(&c);
}

TEST(JointTurnsClockwise, CrossProductOfTheEndAndStartDirections) {
    gco_pcurve* a = nullptr;
    gco_pcurve* b = nullptr;
    create_uv_line(0, 0, 1, 0, &a);
    create_uv_line(1, 0, 1, -1, &b);  // right turn
    EXPECT_EQ(joint_turns_clockwise(a, b), 1);
    free_pcurve(&b);
    create_uv_line(1, 0, 1, 1, &b);  // left turn
    EXPECT_EQ(joint_turns_clockwise(a, b), 0);
    free_pcurve(&a);
    free_pcurve(&b);
    EXPECT_EQ(joint_turns_clockwise(nullptr, nullptr), 0);
}

}  // namespace seam_faces_tests
