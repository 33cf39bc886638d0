// One-face solid copy: the copy holds exactly the face's topology, every id it
// stores names a live entity of the target block, and the copy passes the
// link check; seams, vertex loops and closed edges keep their shape; bad
// sources are refused without a partial solid being reported.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "geometry/brep_link_check.h"
#include "geometry/face_topology.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "support/block_references.h"
#include "support/brep_test_solids.h"

namespace {

// A one-face solid on a cylinder with a seam edge S (V0 to V1), a circle C1 at
// V1 and a circle C0 at V0; the loop is S, C1, -S, -C0. Returns the face id.
int32_t append_seam_face(gco_block* block) {
    if (block->num_ents == 0) append_test_entity(block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');   // id 0 means none
    const int32_t base = block->num_ents;
    // ids: V0, V1, curves S C1 C0, edges S C1 C0, surface, face, solid
    const int32_t V0 = base, V1 = base + 1, S = base + 5, C1 = base + 6, C0 = base + 7, surf = base + 8,
                  face = base + 9, solid = base + 10;
    const double p0[3] = {1, 0, 0}, p1[3] = {1, 0, 2};
    const int32_t l0[3] = {S, C0, C0}, l1[3] = {S, C1, C1};
    append_test_entity(block, GCO_VERTEX, create_vertex(2300, p0, solid, 3, l0));
    append_test_entity(block, GCO_VERTEX, create_vertex(2300, p1, solid, 3, l1));
    for (int k = 0; k < 3; ++k) append_test_entity(block, GCO_STRING, create_string(302, 1.0, 0.0, 0.0, 1.0, 0.0, 2.0, 304));
    const int32_t twice[2] = {face, face}, once[1] = {face};
    const int32_t vs[2] = {V0, V1}, v11[2] = {V1, V1}, v00[2] = {V0, V0};
    append_test_entity(block, GCO_EDGE, create_edge(2200, base + 2, 2, twice, vs));
    append_test_entity(block, GCO_EDGE, create_edge(2200, base + 3, 1, once, v11));
    append_test_entity(block, GCO_EDGE, create_edge(2200, base + 4, 1, once, v00));
    append_test_entity(block, GCO_CYLINDER, create_cylinder(-1));
    gco_face* f = create_face(2100, solid, surf, 1, 4, 1);
    f->nedges[0] = 4;
    const int32_t entries[4] = {S, C1, S, C0}, dirs[4] = {1, 1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        f->edgeptr[k] = entries[k];
        f->direction[k] = dirs[k];
    }
    append_test_entity(block, GCO_FACE, f);
    const int32_t nf[1] = {1}, fid[1] = {face};
    append_test_entity(block, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nf, fid), 'n');
    return face;
}

// Every stored id of the target is live and of the right type, and the new
// solid passes the link check.
void expect_sound_copy(const gco_block& target, int32_t solid) {
    const std::vector<std::string> bad = check_block_references(target);
    for (const std::string& line : bad) ADD_FAILURE() << line;
    EXPECT_EQ(check_brep_solid(&target, solid), 0);
    EXPECT_EQ(target.gco_data[solid].header->entity_type, GCO_OPEN_SOLID);
    const gco_brep* s = object<gco_brep>(target, solid);
    ASSERT_EQ(s->nshells, 1);
    EXPECT_EQ(s->nfaces[0], 1);
    EXPECT_EQ(s->faceid[0], solid + 1);
}

TEST(OneFaceSolid, CubeFaceIntoOtherBlock) {
    gco_block source = make_test_block(64);
    const TestSolid cube = append_test_cube(&source);
    source.gco_data[cube.faces[3]].he_id = 4711;
    gco_block target = make_test_block(4);
    int32_t solid = -1;
    ASSERT_EQ(rebuild_face_topology(source.gco_data, cube.faces[3], 0, &target, &solid), 0);
    EXPECT_EQ(solid, 0);
    // Solid, face, surface, four edges with their curves, four vertices.
    EXPECT_EQ(target.num_ents, 15);
    expect_sound_copy(target, solid);
    EXPECT_EQ(target.gco_data[solid].he_id, 4711);
    EXPECT_EQ(target.gco_data[solid + 1].he_id, 4711);
    EXPECT_EQ(target.gco_data[solid].tg_id, -1);
    const gco_face* f = object<gco_face>(target, solid + 1);
    EXPECT_EQ(f->surfid, 2);
    EXPECT_EQ(f->solid, 0);
    EXPECT_EQ(target.gco_data[2].he_id, source.gco_data[cube.surfaces[3]].he_id);
    std::set<int32_t> vertices;
    for (int k = 0; k < 4; ++k) {
        const gco_edge* e = object<gco_edge>(target, f->edgeptr[k]);
        EXPECT_EQ(e->nface, 1);
        EXPECT_EQ(e->faceid[0], 1);
        EXPECT_EQ(f->direction[k], object<gco_face>(source, cube.faces[3])->direction[k]);
        vertices.insert(e->vertid[0]);
        vertices.insert(e->vertid[1]);
    }
    EXPECT_EQ(vertices.size(), 4u);
    for (int32_t v : vertices) {
        EXPECT_EQ(object<gco_vertex>(target, v)->ncurves, 2);
        EXPECT_EQ(object<gco_vertex>(target, v)->solid, solid);
    }
    // The source is untouched.
    EXPECT_EQ(check_brep_solid(&source, cube.solid), 0);
    free_gco_block(&target);
    free_gco_block(&source);
}

TEST(OneFaceSolid, SameBlockThatMustGrow) {
    gco_block block = make_test_block(64);
    const TestSolid cube = append_test_cube(&block);
    while (block.num_ents < block.max_ents) append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const int32_t k = block.num_ents;
    int32_t solid = -1;
    ASSERT_EQ(rebuild_face_topology(block.gco_data, cube.faces[0], 1, &block, &solid), 0);
    EXPECT_EQ(solid, k);
    EXPECT_EQ(block.num_ents, k + 15);
    expect_sound_copy(block, solid);
    EXPECT_EQ(check_brep_solid(&block, cube.solid), 0);
    free_gco_block(&block);
}

TEST(OneFaceSolid, SeamEdgeBecomesOneEdgeWithTwoUses) {
    gco_block source = make_test_block(16);
    const int32_t face = append_seam_face(&source);
    ASSERT_EQ(check_brep_solid(&source, face + 1), 0);
    gco_block target = make_test_block(4);
    int32_t solid = -1;
    ASSERT_EQ(rebuild_face_topology(source.gco_data, face, 0, &target, &solid), 0);
    expect_sound_copy(target, solid);
    // Solid, face, surface, three edges with curves, two vertices.
    EXPECT_EQ(target.num_ents, 11);
    const gco_face* f = object<gco_face>(target, solid + 1);
    EXPECT_EQ(f->edgeptr[0], f->edgeptr[2]);
    const gco_edge* seam = object<gco_edge>(target, f->edgeptr[0]);
    EXPECT_EQ(seam->nface, 2);
    EXPECT_EQ(seam->faceid[0], solid + 1);
    EXPECT_EQ(seam->faceid[1], solid + 1);
    EXPECT_NE(seam->vertid[0], seam->vertid[1]);
    const gco_edge* c1 = object<gco_edge>(target, f->edgeptr[1]);
    const gco_edge* c0 = object<gco_edge>(target, f->edgeptr[3]);
    EXPECT_EQ(c1->vertid[0], seam->vertid[1]);
    EXPECT_EQ(c1->vertid[1], seam->vertid[1]);
    EXPECT_EQ(c0->vertid[0], seam->vertid[0]);
    EXPECT_EQ(c0->vertid[1], seam->vertid[0]);
    free_gco_block(&target);
    free_gco_block(&source);
}

TEST(OneFaceSolid, VertexLoopAndClosedEdgeLoop) {
    // A disc face: one loop of a single closed edge, one loop of a vertex.
    gco_block source = make_test_block(16);
    append_test_entity(&source, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');   // id 0 means none
    const int32_t b = source.num_ents;
    const int32_t V = b, P = b + 1, C = b + 2, E = b + 3, surf = b + 4, face = b + 5, solid = b + 6;
    const double p[3] = {1, 0, 0}, q[3] = {0, 0, 0};
    const int32_t le[1] = {E}, other[1] = {99};
    append_test_entity(&source, GCO_VERTEX, create_vertex(2300, p, solid, 1, le));
    append_test_entity(&source, GCO_VERTEX, create_vertex(2300, q, solid, 1, other));
    append_test_entity(&source, GCO_STRING, create_string(302, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 304));
    const int32_t once[1] = {face}, vv[2] = {V, V};
    append_test_entity(&source, GCO_EDGE, create_edge(2200, C, 1, once, vv));
    append_test_entity(&source, GCO_PLANE, create_plane(-1));
    gco_face* f = create_face(2100, solid, surf, 2, 2, 1);
    f->nedges[0] = f->nedges[1] = 1;
    f->edgeptr[0] = E;
    f->edgeptr[1] = -P;
    append_test_entity(&source, GCO_FACE, f);
    const int32_t nf[1] = {1}, fid[1] = {face};
    append_test_entity(&source, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nf, fid), 'n');

    gco_block target = make_test_block(4);
    int32_t out = -1;
    ASSERT_EQ(rebuild_face_topology(source.gco_data, face, 0, &target, &out), 0);
    expect_sound_copy(target, out);
    const gco_face* g = object<gco_face>(target, out + 1);
    ASSERT_LT(g->edgeptr[1], 0);
    const gco_vertex* loop_vertex = object<gco_vertex>(target, -g->edgeptr[1]);
    EXPECT_EQ(loop_vertex->solid, out);
    EXPECT_EQ(loop_vertex->org[0], 0.0);
    const gco_edge* e = object<gco_edge>(target, g->edgeptr[0]);
    EXPECT_EQ(e->vertid[0], e->vertid[1]);
    const gco_vertex* v = object<gco_vertex>(target, e->vertid[0]);
    ASSERT_EQ(v->ncurves, 1);
    EXPECT_EQ(v->edgelist[0], g->edgeptr[0]);
    free_gco_block(&target);
    free_gco_block(&source);
}

TEST(OneFaceSolid, BadSourcesAreRefused) {
    gco_block block = make_test_block(64);
    const TestSolid cube = append_test_cube(&block);
    const int32_t before = block.num_ents;
    int32_t out = -5;
    // Not a face; out of the block.
    EXPECT_EQ(rebuild_face_topology(block.gco_data, cube.edges[0], 1, &block, &out), -1);
    EXPECT_EQ(rebuild_face_topology(block.gco_data, 5000, 1, &block, &out), -1);
    // A face its solid does not list.
    object<gco_brep>(block, cube.solid)->faceid[5] = cube.faces[4];
    EXPECT_EQ(rebuild_face_topology(block.gco_data, cube.faces[5], 1, &block, &out), -2);
    object<gco_brep>(block, cube.solid)->faceid[5] = cube.faces[5];
    // A face naming a curve as its solid.
    object<gco_face>(block, cube.faces[5])->solid = cube.curves[0];
    EXPECT_EQ(rebuild_face_topology(block.gco_data, cube.faces[5], 1, &block, &out), -2);
    object<gco_face>(block, cube.faces[5])->solid = cube.solid;
    EXPECT_EQ(block.num_ents, before);
    EXPECT_EQ(out, -5);
    // An edge entry naming a surface: the copy stops, and the partial copy
    // stays counted, so the block frees it (solid_blocks_test: the wrapper
    // that undoes it).
    object<gco_face>(block, cube.faces[2])->edgeptr[1] = cube.surfaces[0];
    EXPECT_EQ(rebuild_face_topology(block.gco_data, cube.faces[2], 1, &block, &out), -1);
    EXPECT_GT(block.num_ents, before);
    free_gco_block(&block);
}

}  // namespace
