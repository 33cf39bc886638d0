// Seam edges taken out of faces on closed surfaces leave sound loops: no
// loop runs out and back along one edge, no edge lies in two loops of a
// face. A whole torus face, whose loop runs along both seams twice, keeps
// its seams (taking either out leaves the other as two loops over one edge);
// a whole cylinder face loses its seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "facet/face_from_surface.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "repair/brep_split.h"
#include "repair/closed_face_surfaces.h"
#include "support/brep_test_solids.h"

namespace {

// True when a loop of the face runs out and back along one edge (two uses
// of one edge and nothing else) or an edge lies in two of its loops.
bool has_degenerate_loop(const gco_face* face) {
    std::set<int32_t> seen;
    int32_t e = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        std::set<int32_t> own;
        int uses = 0;
        for (int32_t i = 0; i < face->nedges[d]; ++i, ++e)
            if (face->edgeptr[e] > 0) {
                own.insert(face->edgeptr[e]);
                ++uses;
            }
        if (own.size() == 1 && uses == 2) return true;
        for (int32_t id : own)
            if (seen.count(id)) return true;
        seen.insert(own.begin(), own.end());
    }
    return false;
}

// The face of a bare surface (an open solid of one face).
struct BareFace {
    gco_block block = make_test_block(64);
    int32_t face = -1, surf = -1, solid = -1;
    BareFace(int type, void* surface) {
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        surf = append_test_entity(&block, type, surface);
        int32_t next = block.num_ents;
        if (make_face_from_surface(&block, surf, &solid, &next) != 0) return;
        block.num_ents = std::max(block.num_ents, next);
        for (int32_t i = 0; i < block.num_ents; ++i)
            if (slot_entity_type(block.gco_data, i) == GCO_FACE) face = i;
    }
    ~BareFace() { free_gco_block(&block); }
    const gco_face* get() const { return object<gco_face>(block, face); }
    // Positive entries of the face's loops.
    int edge_uses() const {
        int n = 0;
        const gco_face* f = get();
        int32_t total = 0;
        for (int32_t d = 0; d < f->ndom; ++d) total += f->nedges[d];
        for (int32_t i = 0; i < total; ++i) n += f->edgeptr[i] > 0;
        return n;
    }
};

gco_torus* whole_torus() {
    const double centre[3] = {0, 0, 0};
    return create_torus(3302, 10.0, 2.0, centre);
}

TEST(SeamRemovalLoops, WholeTorusFaceKeepsItsSeams) {
    BareFace t(GCO_TORUS, whole_torus());
    ASSERT_GT(t.face, 0);
    ASSERT_EQ(t.get()->ndom, 1);
    ASSERT_EQ(t.get()->nedges[0], 4);
    ASSERT_FALSE(has_degenerate_loop(t.get()));
    EXPECT_EQ(process_closed_face_surface(t.block.gco_data, t.face), 0);
    EXPECT_FALSE(has_degenerate_loop(t.get()));
    EXPECT_EQ(t.get()->ndom, 1);
    EXPECT_EQ(t.edge_uses(), 4);
}

TEST(SeamRemovalLoops, WholeCylinderFaceLosesItsSeamIntoTwoSoundLoops) {
    const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    BareFace c(GCO_CYLINDER, create_cylinder(3000, 2.0, centre, ref, axis));
    ASSERT_GT(c.face, 0);
    EXPECT_EQ(process_closed_face_surface(c.block.gco_data, c.face), 0);
    EXPECT_EQ(c.get()->ndom, 2);
    EXPECT_FALSE(has_degenerate_loop(c.get()));
}

// Through the preparation: the torus face's solid is prepared without a
// face of degenerate loops, in the copy when there is one, else in place.
TEST(SeamRemovalLoops, PreparedTorusSolidHasNoDegenerateLoops) {
    BareFace t(GCO_TORUS, whole_torus());
    ASSERT_GT(t.face, 0);
    int32_t flag = 0;
    gco_block out{nullptr, 0, 0, 0xFFFFFFFFu};
    ASSERT_EQ(prepare_brep(&t.block, t.solid, &flag, &out), 0);
    const gco_block& kept = flag == 1 ? out : t.block;
    const int32_t solid = flag == 1 ? 0 : t.solid;
    const gco_brep* s = object<gco_brep>(kept, solid);
    ASSERT_NE(s, nullptr);
    for (int32_t i = 0; i < s->nfaces[0]; ++i) {
        const gco_face* f = object<gco_face>(kept, s->faceid[i]);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(has_degenerate_loop(f)) << "face " << s->faceid[i];
    }
    free_gco_block(&out);
}

}  // namespace
