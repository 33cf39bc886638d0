// Skin reader: skins of faces read into open solids whose faces share their
// edges and take their sides from the skin's data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/brep/skin_reader.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "brep_read_test_support.h"

namespace {

// Builds small CATIA models in memory, reads one entity of each through RD_skin_CATIA and checks
// the open solid, the face sides, the shared edges and the id map that come out. A test adds its
// entities, opens the model and only then calls read_skin, because the reader works on the opened
// model. read_skin notes in first_ the slot where the read begins, and solid(), face() and
// shared_edges() look things up from there, so they hold only after a read that made a solid. The
// log text gathers over all reads of a test.
class SkinReaderTest : public BrepTest {
protected:
    void TearDown() override {
        // The environment belongs to the whole process, so a variable left set would change the
        // tests that follow. Clearing it here also covers a test that an ASSERT ended early.
        unsetenv("KW_DONT_CHECK_CATIA_SKINS");
        BrepTest::TearDown();
    }
    // The bottom (z = 0) and front (y = 0) sides of the unit box: they share
    // the edge along x, and the skin naming them.
    int add_two_face_skin(CatiaWriterModel& m, const std::vector<double>& sides = {}, int scale = -1) {
        const std::vector<CatiaWriterPlanarSide> box = catia_box_sides(1);
        faces_ = catia_add_planar_faces(m, {box[0], box[2]});
        m.entities.push_back(catia_skin(faces_, sides, scale));
        return static_cast<int>(m.entities.size()) - 1;
    }
    int read_skin(int index, int type = 13) {
        // The first read starts at slot 1, which keeps a map entry of 0 distinct from a real slot.
        // Later reads append after what is there.
        if (next_ == 0) next_ = 1;
        first_ = next_;
        LogCapture log;
        const int r = RD_skin_CATIA(1, number(index), 0, 4, 0, type, ids_.data(), slots_, &next_, acc_);
        log_ += log.text();
        return r;
    }
    const gco_brep* solid() { return static_cast<const gco_brep*>(all()[first_].entity); }
    const gco_face* face(int k) { return static_cast<const gco_face*>(all()[solid()->faceid[k]].entity); }
    // Edges used by both faces.
    int shared_edges() {
        // Counts matching pairs in the first loop of each face. Ids that are not positive are left
        // out, so two empty entries do not pass for a shared edge.
        int n = 0;
        for (int q = 0; q < face(0)->nedges[0]; ++q)
            for (int p = 0; p < face(1)->nedges[0]; ++p)
                if (face(0)->edgeptr[q] > 0 && face(0)->edgeptr[q] == face(1)->edgeptr[p]) ++n;
        return n;
    }

    std::vector<int> faces_;
    int32_t first_ = 0;
    MassAccumulator acc_;
    std::string log_;
};

TEST_F(SkinReaderTest, ASkinBecomesAnOpenSolidWhoseFacesShareTheirEdge) {
    CatiaWriterModel m;
    const int k = add_two_face_skin(m, {-1, 1});
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(read_skin(k), 0) << log_;
    EXPECT_EQ(slot_entity_type(all(), first_), GCO_OPEN_SOLID);
    EXPECT_EQ(ids_[number(k)], first_);
    EXPECT_EQ(all()[first_].he_id, number(k));
    ASSERT_EQ(solid()->nshells, 1);
    ASSERT_EQ(solid()->nfaces[0], 2);
    EXPECT_EQ(face(0)->dirn, -1);
    EXPECT_EQ(face(1)->dirn, 1);
    EXPECT_EQ(shared_edges(), 1);
    EXPECT_EQ(item_start, next_);
}

TEST_F(SkinReaderTest, UncheckedSkinsKeepSeparateEdges) {
    setenv("KW_DONT_CHECK_CATIA_SKINS", "1", 1);
    CatiaWriterModel m;
    const int k = add_two_face_skin(m);
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(read_skin(k), 0) << log_;
    EXPECT_EQ(shared_edges(), 0);
    EXPECT_EQ(face(0)->dirn, 1);
    EXPECT_EQ(face(1)->dirn, 1);
}

TEST_F(SkinReaderTest, AnOffsetSkinIsSkippedWithAWarning) {
    CatiaWriterModel m;
    const int k = add_two_face_skin(m, {0.5, 0.5}, 1);
    ASSERT_TRUE(open_model(m));
    EXPECT_EQ(read_skin(k), 0) << log_;
    EXPECT_NE(log_.find("Warning: Limit 2 Offset Skin " + std::to_string(number(k)) + " not processed"),
              std::string::npos);
    // Status 0 does not show that a solid was made: the skipped skin also returns 0, and only the
    // unmoved slot count tells the two apart.
    EXPECT_EQ(next_, first_);
    // Scale 0: the floats only give the sides.
    CatiaWriterModel m2;
    const int k2 = add_two_face_skin(m2, {0.5, -0.5}, 0);
    ASSERT_TRUE(open_model(m2));
    ASSERT_EQ(read_skin(k2), 0) << log_;
    EXPECT_EQ(face(0)->dirn, 1);
    EXPECT_EQ(face(1)->dirn, -1);
}

TEST_F(SkinReaderTest, OneFaceSkinsAndFacesReadAsSkins) {
    CatiaWriterModel m;
    const std::vector<CatiaWriterPlanarSide> box = catia_box_sides(1);
    const std::vector<int> f = catia_add_planar_faces(m, {box[0]});
    m.entities.push_back(catia_skin(f));
    const int k = static_cast<int>(m.entities.size()) - 1;
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(read_skin(k), 0) << log_;
    int index = 0;
    // The lookup returns 0 when the attribute is found. Read as type 13 the one-face skin has it;
    // the bare face read as type 6 below must not.
    EXPECT_EQ(find_attribute_by_key(all(), first_, 60904, &index), 0);
    ASSERT_EQ(read_skin(f[0], 6), 0) << log_;
    EXPECT_NE(find_attribute_by_key(all(), first_, 60904, &index), 0);
}

TEST_F(SkinReaderTest, ASkinWithAnEdgeMemberFailsAndLeavesNothing) {
    CatiaWriterModel m;
    const int k = add_two_face_skin(m);
    // The link is changed before open_model, so that the opened model already holds the wrong
    // member.
    m.entities[static_cast<size_t>(k)].links[1].target = faces_[1] + 2;   // an edge of the second face
    ASSERT_TRUE(open_model(m));
    EXPECT_EQ(read_skin(k), -20) << log_;
    EXPECT_EQ(next_, first_);
    EXPECT_EQ(ids_[number(k)], 0);
    // The valid first face ends at -1 and the skin at 0, so neither map entry names a slot that
    // was given back.
    EXPECT_EQ(ids_[number(faces_[0])], -1);
}

}  // namespace
