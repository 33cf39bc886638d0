// Exact solid reader: the bodies of a SOLIDE read into B-rep solids that
// carry the SOLIDE's identity, and SOLIDEs that are not read keeping their
// faces from the face loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/brep/brep_readers.h"
#include "catia4/brep/solide_reader.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/well_known_attributes.h"
#include "brep_read_test_support.h"
#include "support/brep_test_solids.h"

namespace {

class SolideReaderTest : public BrepTest {
protected:
    void SetUp() override {
        BrepTest::SetUp();
        select_all_entity_types();
    }
    // A SOLIDE of two box bodies (unit box at the origin, box of side 2 at x = 5).
    int add_two_box_solide(CatiaWriterModel& m) {
        const std::vector<int> a = catia_add_planar_faces(m, catia_box_sides(1));
        const std::vector<int> b = catia_add_planar_faces(m, catia_box_sides(2, {5, 0, 0}));
        const std::vector<int> ones(6, 1);
        const int s = catia_add_solide(m, {{a, {6}, ones}, {b, {6}, ones}});
        catia_set_identifier(m.entities[static_cast<size_t>(s)], "BLOCK");
        m.entities[static_cast<size_t>(s)].layer = 9;
        faces_ = a;
        faces_.insert(faces_.end(), b.begin(), b.end());
        return s;
    }
    int read() {
        LogCapture log;
        block_.num_ents = next_ == 0 ? 1 : next_;
        const int r = read_solide_gco(1, ids_.data(), &block_, drawings_);
        next_ = block_.num_ents;
        log_ += log.text();
        return r;
    }
    std::string tag(int32_t id) {
        char text[128] = "";
        return get_tag_attribute(all(), id, text, sizeof text) == 0 ? std::string(text) : std::string("<none>");
    }

    DrawingList drawings_;
    std::vector<int> faces_;
    std::string log_;
};

TEST_F(SolideReaderTest, BodiesBecomeSolidsCarryingTheSolidesIdentity) {
    CatiaWriterModel m;
    const int s = add_two_box_solide(m);
    ASSERT_TRUE(open_model(m));
    EXPECT_EQ(count_solide_bodies(number(s)), 2);
    std::vector<int32_t> bodies;
    ASSERT_EQ(list_solide_bodies(number(s), &bodies), 2);
    EXPECT_EQ(bodies, (std::vector<int32_t>{number(s + 2), number(s + 3)}));

    run_options.cnode = 51095;
    ASSERT_EQ(read(), 0) << log_;
    EXPECT_EQ(ids_[number(s)], 0);
    const double expected[2] = {1.0, 8.0};
    for (int k = 0; k < 2; ++k) {
        const int32_t solid = ids_[number(s + 2 + k)];
        ASSERT_GT(solid, 0) << log_;
        EXPECT_EQ(slot_entity_type(all(), solid), GCO_BREP);
        EXPECT_EQ(all()[solid].he_id, number(s));
        EXPECT_EQ(all()[solid].header->layer_number, 9);
        EXPECT_NEAR(signed_planar_volume(&block_, solid), expected[k], 1e-9);
    }
    EXPECT_EQ(tag(ids_[number(s + 2)]), "BLOCK");
    EXPECT_EQ(tag(ids_[number(s + 3)]), "BLOCK#1");
}

TEST_F(SolideReaderTest, ASolideLeftOutKeepsItsFacesFromTheFaceLoops) {
    CatiaWriterModel m;
    const int s = add_two_box_solide(m);
    ASSERT_TRUE(open_model(m));
    EXPECT_EQ(set_nosolide_gco(1, number(s), ids_.data()), 0);
    for (int f : faces_) {
        EXPECT_EQ(ids_[number(f)], 0);
        EXPECT_EQ(ids_[number(f - 1)], 0);   // its plane
    }
}

TEST_F(SolideReaderTest, EntitiesWithoutABodyContainerHaveNoBodies) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(1, 2, 3));
    const int v = catia_add_planar_volume(m, catia_box_sides(1), std::vector<int>(6, 1));
    ASSERT_TRUE(open_model(m));
    EXPECT_EQ(count_solide_bodies(number(0)), -1);
    EXPECT_EQ(count_solide_bodies(number(v)), -1);
    EXPECT_EQ(count_solide_bodies(-4), -1);
}

}  // namespace
