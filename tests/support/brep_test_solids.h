// Test helper: small B-rep solids built entity by entity in a block, with
// consistent topology (every edge used once each way by its two faces, every
// vertex listing its edges and naming the solid), for the tests that check,
// copy or repair solids.
#ifndef KW_TESTS_SUPPORT_BREP_TEST_SOLIDS_H
#define KW_TESTS_SUPPORT_BREP_TEST_SOLIDS_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// The ids of a solid appended by a builder below.
struct TestSolid {
    int32_t solid = -1;               // the B-rep (26) or open (27) solid
    std::vector<int32_t> faces;       // its faces, in the solid's faceid order
    std::vector<int32_t> surfaces;    // the face surfaces, same order
    std::vector<int32_t> edges;       // its edges
    std::vector<int32_t> curves;      // the edge curves, same order as edges
    std::vector<int32_t> vertices;    // its vertices
};

// An axis-aligned cube of side size with a corner at the origin: 8 vertices,
// 12 straight string edges, 6 plane faces, one shell. solid_type is 26 or 27.
// The block grows as needed; in an empty block slot 0 receives a point first
// (id 0 means "none" in the topology fields). Vertex k sits at (k & 1, k >> 1 & 1, k >> 2 & 1)
// times size; edge k runs from its smaller vertex number to its larger.
TestSolid append_test_cube(gco_block* block, double size = 1.0, int solid_type = 26);

// The same cube as the face reader leaves it before the faces of a volume are
// merged: the 12 curves are shared, but every face has its own 4 edges (nface
// 1, running with their curves) and its own 4 vertices, consecutive edges of
// a face sharing one. No solid is made (solid is -1, the vertices name none);
// edges and vertices are listed face after face, 24 each.
TestSolid append_test_cube_faces(gco_block* block, double size = 1.0);

// Appends object under a new header of the type (layer 1, model space, usage
// as given) in the next slot, with he_id its id and tg_id 0; the block grows as
// needed. The new id.
int32_t append_test_entity(gco_block* block, int type, void* object, char usage = 'g');

// Signed volume enclosed by the faces of a solid (all shells) whose faces lie
// on planes, by the divergence theorem: each face's outer loop (the start
// vertex of every edge use, in order) gives its area and a point, and the
// face's normal is its plane's uvec x vvec times dirn. Positive when the
// faces point outward. NaN when a face is not on a plane or a loop vertex is
// missing.
double signed_planar_volume(const gco_block* block, int32_t solid);

// A new block with room for n slots (source system 1); free with free_gco_block.
gco_block make_test_block(int32_t n = 64);

// The entity in slot id of b, as the type the test knows it to be.
template <class T>
T* object(const gco_block& b, int32_t id) {
    return static_cast<T*>(b.gco_data[id].entity);
}

#endif
