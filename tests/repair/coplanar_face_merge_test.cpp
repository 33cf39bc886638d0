// Merge of neighbouring coplanar plane faces of one solid.
#include "repair/coplanar_face_merge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "support/brep_test_solids.h"
#include "support/polyhedron_test_solids.h"
#include "support/topology_invariants.h"

namespace {

// A solid of plane faces from corners and face corner loops (edges made once
// per pair of corners met along the loops, in the order met).
struct PlanarSolid {
    gco_block block = make_test_block(64);
    TestSolid solid;
    std::vector<PolyEdge> edges;
    ~PlanarSolid() { free_gco_block(&block); }

    void make(const std::vector<PolyPoint>& points, const std::vector<std::vector<int>>& faces) {
        for (const auto& f : faces)
            for (size_t k = 0; k < f.size(); ++k) {
                const int a = f[k], b = f[(k + 1) % f.size()];
                bool known = false;
                for (const PolyEdge& e : edges) known = known || (e.a == a && e.b == b) || (e.a == b && e.b == a);
                if (!known) edges.push_back({a, b, {}});
            }
        std::vector<std::vector<int>> loops;
        for (const auto& f : faces) loops.push_back(poly_loop(edges, f));
        solid = append_test_polyhedron(&block, points, edges, loops);
    }
    gco_face* face(int k) { return object<gco_face>(block, solid.faces[static_cast<size_t>(k)]); }
    gco_plane* plane(int k) { return object<gco_plane>(block, face(k)->surfid); }
    gco_brep* brep() { return object<gco_brep>(block, solid.solid); }
    int32_t face_total() { return static_cast<int32_t>(brep_face_total(brep()->nshells, brep()->nfaces)); }
    bool lists_face(int k) {
        for (int32_t i = 0; i < face_total(); ++i)
            if (brep()->faceid[i] == solid.faces[static_cast<size_t>(k)]) return true;
        return false;
    }
    // The edge between corners a and b.
    int32_t edge_between(int a, int b) {
        for (size_t k = 0; k < edges.size(); ++k)
            if ((edges[k].a == a && edges[k].b == b) || (edges[k].a == b && edges[k].b == a)) return solid.edges[k];
        return -1;
    }
    // Turns face k over onto the opposite normal, keeping it where it is:
    // plane normal and v axis negated, dirn -1, each loop run backwards.
    void flip_plane(int k) {
        gco_plane* p = plane(k);
        p->a = -p->a, p->b = -p->b, p->c = -p->c, p->d = -p->d;
        for (double& c : p->vvec) c = -c;
        gco_face* f = face(k);
        f->dirn = -f->dirn;
        int32_t first = 0;
        for (int32_t d = 0; d < f->ndom; first += f->nedges[d], ++d) {
            const int32_t n = f->nedges[d];
            for (int32_t i = 0; i < n / 2; ++i) {
                std::swap(f->edgeptr[first + i], f->edgeptr[first + n - 1 - i]);
                std::swap(f->direction[first + i], f->direction[first + n - 1 - i]);
            }
            for (int32_t i = first; i < first + n; ++i) f->direction[i] = -f->direction[i];
        }
    }
    // Moves the loop of face `hole` (one loop, running round the hole the
    // other way) into face `host` as its second loop; the hole face leaves
    // the solid and its slot is emptied.
    void make_inner_loop(int host, int hole) {
        gco_face* top = face(host);
        gco_face* from = face(hole);
        const int32_t top_id = solid.faces[static_cast<size_t>(host)], hole_id = solid.faces[static_cast<size_t>(hole)];
        const int32_t n0 = top->nedges[0], n1 = from->nedges[0];
        gco_face* merged = create_face(2100, static_cast<int>(solid.solid), static_cast<int>(top->surfid), 2,
                                       static_cast<int>(n0 + n1), 1);
        merged->nedges[0] = n0;
        merged->nedges[1] = n1;
        for (int32_t k = 0; k < n0; ++k) merged->edgeptr[k] = top->edgeptr[k], merged->direction[k] = top->direction[k];
        for (int32_t k = 0; k < n1; ++k) {
            merged->edgeptr[n0 + k] = from->edgeptr[k];
            merged->direction[n0 + k] = from->direction[k];
            for (int32_t& f : object<gco_edge>(block, from->edgeptr[k])->faceid)
                if (f == hole_id) f = top_id;
        }
        free_face(&top);
        block.gco_data[top_id].entity = merged;
        free_face(&from);
        block.gco_data[hole_id].entity = nullptr;
        block.gco_data[hole_id].header->entity_type = 0;
        gco_brep* b = brep();
        const int32_t total = face_total();
        int32_t at = 0;
        for (int32_t i = 0; i < total; ++i)
            if (b->faceid[i] != hole_id) b->faceid[at++] = b->faceid[i];
        b->nfaces[0] = at;
    }
    void expect_sound(double volume) {
        EXPECT_EQ(check_brep_solid(&block, solid.solid), 0);
        EXPECT_EQ(join_violations(solid_topology_violations(&block, solid.solid)), "");
        EXPECT_NEAR(signed_planar_volume(&block, solid.solid), volume, 1e-12);
    }
};

// A box 2 x 1 x 1 whose top is two unit squares, faces: 0 bottom, 1 top
// left, 2 top right, 3 front, 4 back, 5 left, 6 right.
void split_top_box(PlanarSolid* s) {
    s->make({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1},
             {0, 1, 1}},
            {{0, 3, 2, 1}, {4, 5, 8, 9}, {5, 6, 7, 8}, {0, 1, 6, 5, 4}, {3, 9, 8, 7, 2}, {0, 4, 9, 3}, {1, 2, 7, 6}});
}

TEST(CoplanarFaceMerge, TwoTopSquaresBecomeOneFace) {
    PlanarSolid s;
    split_top_box(&s);
    s.expect_sound(2.0);
    const int32_t shared = s.edge_between(5, 8);
    EXPECT_EQ(merge_coplanar_faces(&s.block, s.solid.solid), 0);
    EXPECT_EQ(s.face_total(), 6);
    EXPECT_FALSE(s.lists_face(2));
    EXPECT_EQ(s.face(1)->ndom, 1);
    EXPECT_EQ(s.face(1)->nedges[0], 6);
    EXPECT_TRUE(slot_is_deleted(&s.block, shared));
    EXPECT_TRUE(slot_is_deleted(&s.block, s.solid.faces[2]));
    s.expect_sound(2.0);
}

TEST(CoplanarFaceMerge, OppositeNormalIsReversedThenMerged) {
    PlanarSolid s;
    split_top_box(&s);
    s.flip_plane(2);
    s.expect_sound(2.0);
    EXPECT_EQ(merge_coplanar_faces(&s.block, s.solid.solid), 0);
    EXPECT_EQ(s.face_total(), 6);
    EXPECT_FALSE(s.lists_face(2));
    EXPECT_EQ(s.face(1)->nedges[0], 6);
    s.expect_sound(2.0);
}

// The right square's normal tilted so that the two unit normals' dot product
// is 1 - gap.
void tilt_right_top(PlanarSolid* s, double gap) {
    const double angle = std::acos(1.0 - gap);
    gco_plane* p = s->plane(2);
    p->a = std::sin(angle);
    p->b = 0.0;
    p->c = std::cos(angle);
}

TEST(CoplanarFaceMerge, NormalsBeyondTheToleranceAreNeverMerged) {
    PlanarSolid s;
    split_top_box(&s);
    tilt_right_top(&s, 2e-9);
    EXPECT_EQ(merge_coplanar_faces(&s.block, s.solid.solid), 0);
    EXPECT_EQ(s.face_total(), 7);
    EXPECT_TRUE(s.lists_face(2));
    EXPECT_EQ(s.face(1)->nedges[0], 4);
    s.expect_sound(2.0);
}

TEST(CoplanarFaceMerge, NormalsWithinTheToleranceAreMerged) {
    PlanarSolid s;
    split_top_box(&s);
    tilt_right_top(&s, 0.5e-9);
    EXPECT_EQ(merge_coplanar_faces(&s.block, s.solid.solid), 0);
    EXPECT_EQ(s.face_total(), 6);
    EXPECT_EQ(s.face(1)->nedges[0], 6);
}

TEST(CoplanarFaceMerge, MiddleStripAbsorbsBothNeighbours) {
    // A box 3 x 1 x 1 with its top in three strips; the middle strip comes
    // first in the face list.
    PlanarSolid s;
    s.make({{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {3, 1, 1},
            {2, 1, 1}, {1, 1, 1}, {0, 1, 1}},
           {{0, 3, 2, 1}, {5, 6, 9, 10}, {4, 5, 10, 11}, {6, 7, 8, 9}, {0, 1, 7, 6, 5, 4}, {3, 11, 10, 9, 8, 2},
            {0, 4, 11, 3}, {1, 2, 8, 7}});
    s.expect_sound(3.0);
    EXPECT_EQ(merge_coplanar_faces(&s.block, s.solid.solid), 0);
    EXPECT_EQ(s.face_total(), 6);
    EXPECT_EQ(s.face(1)->ndom, 1);
    EXPECT_EQ(s.face(1)->nedges[0], 8);
    EXPECT_FALSE(s.lists_face(2));
    EXPECT_FALSE(s.lists_face(3));
    s.expect_sound(3.0);
}

TEST(CoplanarFaceMerge, SecondSharedEdgeGoesAsASlit) {
    // A box 2 x 2 x 1 whose top is an L and the square in its corner; they
    // share the edges 6-7 and 7-8.
    PlanarSolid s;
    s.make({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1}, {1, 2, 1},
            {0, 2, 1}, {2, 2, 1}},
           {{0, 3, 2, 1}, {4, 5, 6, 7, 8, 9}, {7, 6, 10, 8}, {0, 1, 5, 4}, {1, 2, 10, 6, 5}, {3, 9, 8, 10, 2},
            {0, 4, 9, 3}});
    s.expect_sound(4.0);
    const int32_t first = s.edge_between(6, 7), second = s.edge_between(7, 8);
    const int32_t inner_corner = s.solid.vertices[7];
    EXPECT_EQ(merge_coplanar_faces(&s.block, s.solid.solid), 0);
    EXPECT_EQ(s.face_total(), 6);
    EXPECT_EQ(s.face(1)->ndom, 1);
    EXPECT_EQ(s.face(1)->nedges[0], 6);
    EXPECT_TRUE(slot_is_deleted(&s.block, first));
    EXPECT_TRUE(slot_is_deleted(&s.block, second));
    EXPECT_TRUE(slot_is_deleted(&s.block, inner_corner));
    s.expect_sound(4.0);
}

TEST(CoplanarFaceMerge, NonPlaneNeighbourAndNonSolidAreLeftAlone) {
    gco_block block = make_test_block(64);
    const TestSolid cube = append_test_cube(&block, 1.0);
    // No two faces of a cube are coplanar.
    EXPECT_EQ(merge_coplanar_faces(&block, cube.solid), 0);
    EXPECT_EQ(brep_face_total(object<gco_brep>(block, cube.solid)->nshells, object<gco_brep>(block, cube.solid)->nfaces), 6);
    // A face id is no solid.
    EXPECT_EQ(merge_coplanar_faces(&block, cube.faces[0]), 0);
    EXPECT_EQ(merge_coplanar_faces(&block, block.num_ents + 5), 0);
    EXPECT_EQ(check_brep_solid(&block, cube.solid), 0);
    free_gco_block(&block);
}

TEST(CoplanarFaceMerge, MergeAcrossRefusesWhatIsNoSharedOuterEdge) {
    PlanarSolid s;
    split_top_box(&s);
    // Not an edge, outside the block, an edge of one face.
    EXPECT_EQ(merge_faces_across_edge(&s.block, s.solid.faces[0]), -1);
    EXPECT_EQ(merge_faces_across_edge(&s.block, s.block.num_ents), -1);
    EXPECT_EQ(merge_faces_across_edge(&s.block, -1), -1);
    gco_edge* e = object<gco_edge>(s.block, s.edge_between(5, 8));
    e->nface = 1;
    EXPECT_EQ(merge_faces_across_edge(&s.block, s.edge_between(5, 8)), -1);
    e->nface = 2;
    // Faces that name different solids.
    s.face(2)->solid = s.solid.solid + 100;
    EXPECT_EQ(merge_faces_across_edge(&s.block, s.edge_between(5, 8)), -1);
    s.face(2)->solid = s.solid.solid;
    EXPECT_EQ(s.face_total(), 7);
    s.expect_sound(2.0);
}

TEST(CoplanarFaceMerge, EdgeInAnInnerLoopIsNotMergedAcross) {
    // A 3 x 3 x 1 box whose top has a square hole filled by a square face
    // that comes first in the list.
    PlanarSolid s;
    s.make({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {0, 0, 1}, {3, 0, 1}, {3, 3, 1}, {0, 3, 1}, {1, 1, 1},
            {2, 1, 1}, {2, 2, 1}, {1, 2, 1}},
           {{8, 9, 10, 11}, {4, 5, 6, 7}, {8, 11, 10, 9}, {0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6},
            {3, 0, 4, 7}});
    s.make_inner_loop(1, 2);
    ASSERT_EQ(check_brep_solid(&s.block, s.solid.solid), 0);
    // Every edge round the hole names the inlay first and the top second.
    const int32_t inner = s.edge_between(8, 9);
    EXPECT_EQ(merge_faces_across_edge(&s.block, inner), -1);
    EXPECT_EQ(merge_coplanar_faces(&s.block, s.solid.solid), 0);
    EXPECT_EQ(s.face_total(), 7);
    EXPECT_EQ(s.face(0)->nedges[0], 4);
    EXPECT_EQ(s.face(1)->ndom, 2);
    EXPECT_EQ(check_brep_solid(&s.block, s.solid.solid), 0);
}

TEST(CoplanarFaceMerge, InnerLoopsOfAFaceOfOtherSenseAreTurnedWithIt) {
    // The box of two top squares, the right one with a square hole and an
    // inlay in it, and stored on the opposite normal with sense -1.
    PlanarSolid s;
    s.make({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1},
            {0, 1, 1}, {1.25, 0.25, 1}, {1.75, 0.25, 1}, {1.75, 0.75, 1}, {1.25, 0.75, 1}},
           {{0, 3, 2, 1}, {4, 5, 8, 9}, {5, 6, 7, 8}, {10, 13, 12, 11}, {10, 11, 12, 13}, {0, 1, 6, 5, 4},
            {3, 9, 8, 7, 2}, {0, 4, 9, 3}, {1, 2, 7, 6}});
    s.make_inner_loop(2, 3);
    s.flip_plane(2);
    s.expect_sound(2.0);
    // Merged directly: the senses differ.
    EXPECT_EQ(merge_faces_across_edge(&s.block, s.edge_between(5, 8)), 0);
    EXPECT_EQ(s.face_total(), 7);
    EXPECT_EQ(s.face(1)->ndom, 2);
    EXPECT_EQ(s.face(1)->nedges[0], 6);
    EXPECT_EQ(s.face(1)->nedges[1], 4);
    s.expect_sound(2.0);
}

TEST(CoplanarFaceMerge, AbsorbedFaceMissingFromTheListStillTakesItsEdge) {
    PlanarSolid s;
    split_top_box(&s);
    // The right square is taken out of the solid's list beforehand.
    gco_brep* b = s.brep();
    for (int32_t i = 2; i + 1 < 7; ++i) b->faceid[i] = b->faceid[i + 1];
    b->nfaces[0] = 6;
    const int32_t shared = s.edge_between(5, 8);
    EXPECT_EQ(merge_faces_across_edge(&s.block, shared), 0);
    EXPECT_EQ(s.face_total(), 6);
    EXPECT_EQ(s.face(1)->nedges[0], 6);
    EXPECT_TRUE(slot_is_deleted(&s.block, s.solid.faces[2]));
    // The edge is in no loop any more, so it does not stay behind.
    EXPECT_TRUE(slot_is_deleted(&s.block, shared));
    s.expect_sound(2.0);
}

TEST(CoplanarFaceMerge, FaceWithoutItsCurveArrayIsNotMerged) {
    PlanarSolid s;
    split_top_box(&s);
    gco_face* f = s.face(2);
    std::free(f->curvelist);
    f->curvelist = nullptr;
    EXPECT_EQ(merge_faces_across_edge(&s.block, s.edge_between(5, 8)), -1);
    EXPECT_EQ(merge_coplanar_faces(&s.block, s.solid.solid), 0);
    EXPECT_EQ(s.face_total(), 7);
    EXPECT_EQ(s.face(1)->nedges[0], 4);
}

}  // namespace
