// Removal of a face from its solid: the face leaves the shell list with the
// others keeping their order, shared edges become single-sided, the face's
// own edges go with their curves, and a vertex left without edges goes too;
// a slot that is not a face changes nothing.
#include "geometry/solid_face_deletion.h"

#include <gtest/gtest.h>

#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"

namespace {

class SolidFaceDeletion : public ::testing::Test {
protected:
    void SetUp() override {
        block_ = make_test_block(64);
        cube_ = append_test_cube(&block_);
    }
    void TearDown() override { free_gco_block(&block_); }

    template <class T>
    T* object(int32_t id) {
        return static_cast<T*>(block_.gco_data[id].entity);
    }
    int remove(int32_t id) { return delete_solid_face(block_.gco_data, block_.num_ents, id); }
    bool live(int32_t id) const { return slot_entity_type(block_.gco_data, id) != 0; }
    std::vector<int32_t> shell() {
        const auto* solid = object<gco_brep>(cube_.solid);
        return std::vector<int32_t>(solid->faceid, solid->faceid + solid->nfaces[0]);
    }
    // The cube's edge between vertex numbers a and b.
    int32_t edge_between(int a, int b) {
        for (const int32_t e : cube_.edges) {
            const auto* edge = object<gco_edge>(e);
            const int32_t va = cube_.vertices[a], vb = cube_.vertices[b];
            if ((edge->vertid[0] == va && edge->vertid[1] == vb) || (edge->vertid[0] == vb && edge->vertid[1] == va))
                return e;
        }
        return -1;
    }

    gco_block block_{};
    TestSolid cube_;
};

TEST_F(SolidFaceDeletion, SharedEdgesBecomeSingleSidedAndTheOtherFacesKeepTheirOrder) {
    const int32_t top = cube_.faces[1];   // vertices 4, 5, 7, 6
    ASSERT_EQ(remove(top), 0);

    EXPECT_EQ(shell(), (std::vector<int32_t>{cube_.faces[0], cube_.faces[2], cube_.faces[3], cube_.faces[4],
                                             cube_.faces[5]}));
    EXPECT_FALSE(live(top));
    EXPECT_FALSE(live(cube_.surfaces[1]));
    // Deleted slots carry the deletion marks.
    EXPECT_EQ(block_.gco_data[top].he_id, -1);
    EXPECT_EQ(block_.gco_data[top].tg_id, -999);
    // The solid is open now.
    EXPECT_EQ(slot_entity_type(block_.gco_data, cube_.solid), GCO_OPEN_SOLID);
    EXPECT_EQ(object<gco_brep>(cube_.solid)->complet, 1);
    for (const auto& pair : {std::pair<int, int>{4, 5}, {5, 7}, {7, 6}, {6, 4}}) {
        const int32_t e = edge_between(pair.first, pair.second);
        ASSERT_GT(e, 0);
        const auto* edge = object<gco_edge>(e);
        EXPECT_EQ(edge->nface, 1) << "edge " << e;
        EXPECT_NE(edge->faceid[0], top);
        EXPECT_EQ(edge->faceid[1], -1);
        EXPECT_TRUE(live(edge->curvid));
    }
    for (const int32_t v : cube_.vertices) EXPECT_TRUE(live(v));
}

TEST_F(SolidFaceDeletion, OwnEdgesGoWithTheirCurvesAndAVertexLeftWithoutEdgesGoes) {
    // Faces 0, 2 and 4 all meet at vertex 0; once the first two are gone,
    // the edges 0-1 and then 0-2, 0-4 belong to one face only.
    const int32_t e01 = edge_between(0, 1), e02 = edge_between(0, 2), e04 = edge_between(0, 4);
    const int32_t c01 = object<gco_edge>(e01)->curvid, c02 = object<gco_edge>(e02)->curvid;
    ASSERT_EQ(remove(cube_.faces[0]), 0);
    ASSERT_EQ(remove(cube_.faces[2]), 0);
    EXPECT_FALSE(live(e01));
    EXPECT_FALSE(live(c01));
    EXPECT_TRUE(live(e02));
    EXPECT_TRUE(live(cube_.vertices[0]));
    EXPECT_EQ(object<gco_vertex>(cube_.vertices[0])->ncurves, 2);

    ASSERT_EQ(remove(cube_.faces[4]), 0);
    EXPECT_FALSE(live(e02));
    EXPECT_FALSE(live(c02));
    EXPECT_FALSE(live(e04));
    EXPECT_FALSE(live(cube_.vertices[0]));
    EXPECT_TRUE(live(cube_.vertices[1]));
    EXPECT_EQ(object<gco_vertex>(cube_.vertices[1])->ncurves, 2);
    EXPECT_EQ(shell(), (std::vector<int32_t>{cube_.faces[1], cube_.faces[3], cube_.faces[5]}));
}

TEST_F(SolidFaceDeletion, ASlotThatIsNoFaceChangesNothing) {
    for (const int32_t id : {cube_.solid, cube_.edges[0], cube_.vertices[0], cube_.surfaces[0], int32_t{-3},
                             block_.num_ents, block_.num_ents + 100}) {
        EXPECT_EQ(remove(id), -1) << "slot " << id;
    }
    EXPECT_EQ(shell().size(), 6u);
    for (const int32_t e : cube_.edges) EXPECT_EQ(object<gco_edge>(e)->nface, 2);
}

TEST_F(SolidFaceDeletion, AFaceNoSolidListsIsRefusedWithMinusTwo) {
    auto* solid = object<gco_brep>(cube_.solid);
    const int32_t face = cube_.faces[2];
    solid->faceid[2] = cube_.faces[3];   // the list names face 3 twice, face 2 not at all
    EXPECT_EQ(remove(face), -2);
    object<gco_face>(face)->solid = cube_.edges[0];
    EXPECT_EQ(remove(face), -2);
    EXPECT_TRUE(live(face));
    EXPECT_EQ(slot_entity_type(block_.gco_data, cube_.solid), GCO_BREP);
    for (const int32_t e : cube_.edges) EXPECT_EQ(object<gco_edge>(e)->nface, 2);
}

}  // namespace
