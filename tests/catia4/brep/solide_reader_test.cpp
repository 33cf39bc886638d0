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

// Reads SOLIDE entities from models built in memory and checks the solids made from their bodies,
// then checks the text report of face features on a cube built by hand. The reader tests go from
// add_two_box_solide through open_model to read(), which hands the slot count to the block and
// takes it back, so next_ and block_.num_ents agree afterwards. The report tests need no CATIA
// model: they attach primitive ids to cube faces with name() and compare the text that report()
// captures.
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
        // One side value of 1 for each of the six faces, and the {6} below puts all six faces of a
        // body into one group.
        const std::vector<int> ones(6, 1);
        const int s = catia_add_solide(m, {{a, {6}, ones}, {b, {6}, ones}});
        // Identifier and layer are set on the SOLIDE alone, so a solid that shows them can only
        // have taken them from there.
        catia_set_identifier(m.entities[static_cast<size_t>(s)], "BLOCK");
        m.entities[static_cast<size_t>(s)].layer = 9;
        faces_ = a;
        // Holds the faces of both bodies, the first body's six before the second's, so that a test
        // can check all twelve.
        faces_.insert(faces_.end(), b.begin(), b.end());
        return s;
    }
    int read() {
        LogCapture log;
        // An empty test block starts with a count of 1, which keeps slot 0 out of the read. A
        // second read goes on from where the first one stopped.
        block_.num_ents = next_ == 0 ? 1 : next_;
        const int r = read_solide_gco(1, ids_.data(), &block_, drawings_);
        next_ = block_.num_ents;
        log_ += log.text();
        return r;
    }
    std::string tag(int32_t id) {
        char text[128] = "";
        // A missing tag gives a text of its own, so a failed comparison shows whether the tag was
        // absent or merely different.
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
    // The writer places the two body entities two and three places after the SOLIDE. The tests
    // below use the same offsets to find each body's map entry.
    EXPECT_EQ(bodies, (std::vector<int32_t>{number(s + 2), number(s + 3)}));

    run_options.cnode = 51095;
    ASSERT_EQ(read(), 0) << log_;
    // The solids are entered in the map under the numbers of their bodies, and the SOLIDE's own
    // entry stays 0. The way back to the SOLIDE is he_id, which both solids share.
    EXPECT_EQ(ids_[number(s)], 0);
    // The volumes follow from the sides of the boxes: 1 x 1 x 1 = 1 and 2 x 2 x 2 = 8. As the
    // volume is signed, a body turned inside out would give -1 or -8 and fail too.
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
    // The first body takes the identifier unchanged and the second adds #1, so the two tags stay
    // distinct.
    EXPECT_EQ(tag(ids_[number(s + 3)]), "BLOCK#1");
}

TEST_F(SolideReaderTest, TheFaceFeatureReportFollowsTheReadOnlyAtItsDebugLevel) {
    CatiaWriterModel m;
    add_two_box_solide(m);
    ASSERT_TRUE(open_model(m));
    run_options.debug = 1;
    run_options.face_feat_attr = 1;
    // Level 20 is the last value without a report and 21 the first with one, so the two reads test
    // the limit from both sides.
    run_options.debug_level = 20;
    ASSERT_EQ(read(), 0) << log_;
    EXPECT_EQ(log_.find("<FEAT>"), std::string::npos) << log_;
    ASSERT_TRUE(open_model(m));
    run_options.debug_level = 21;
    // read() appends to log_, so the text of the first read has to go before the lists of the
    // second are counted.
    log_.clear();
    ASSERT_EQ(read(), 0) << log_;
    // Both bodies are listed, without primitives: the readers attach no feature attributes.
    size_t lists = 0;
    // Each search starts one character after the last match, so the count rises once per list and
    // the loop ends when no further list is found.
    for (size_t at = log_.find("(post-sort): 0 primitives stored"); at != std::string::npos;
         at = log_.find("(post-sort): 0 primitives stored", at + 1))
        ++lists;
    EXPECT_EQ(lists, 2u) << log_;
}

TEST_F(SolideReaderTest, ASolideLeftOutKeepsItsFacesFromTheFaceLoops) {
    CatiaWriterModel m;
    const int s = add_two_box_solide(m);
    ASSERT_TRUE(open_model(m));
    EXPECT_EQ(set_nosolide_gco(1, number(s), ids_.data()), 0);
    for (int f : faces_) {
        // Entries of 0 are what the call leaves for the faces of the SOLIDE and for the planes
        // under them. The model's solids are never read here.
        EXPECT_EQ(ids_[number(f)], 0);
        EXPECT_EQ(ids_[number(f - 1)], 0);   // its plane
    }
}

TEST_F(SolideReaderTest, EntitiesWithoutABodyContainerHaveNoBodies) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(1, 2, 3));
    const int v = catia_add_planar_volume(m, catia_box_sides(1), std::vector<int>(6, 1));
    ASSERT_TRUE(open_model(m));
    // The result is -1 for a point, for a volume made without a SOLIDE and for a negative entity
    // number, which keeps these cases apart from a count of zero.
    EXPECT_EQ(count_solide_bodies(number(0)), -1);
    EXPECT_EQ(count_solide_bodies(number(v)), -1);
    EXPECT_EQ(count_solide_bodies(-4), -1);
}

// The face feature report over a hand-made cube whose faces name three
// stand-in primitives by their GCO ids.
class FaceFeatureReportTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        run_options.debug = 1;
        run_options.errors = 1;
        block_ = make_test_block(64);
        cube_ = append_test_cube(&block_);
        // The tags are stored in the order p(0), p(1), p(2). They differ in form so that the sort
        // has to place a number in brackets, a number after a dot and a tag with no number.
        for (const char* tag : {"PAD (3)", "HOLE.12", "X)"}) {
            const int32_t id = append_test_entity(&block_, 200, nullptr);
            set_tag_attribute(block_.gco_data, id, tag);
            prims_.push_back(id);
        }
    }
    void TearDown() override {
        free_gco_block(&block_);
        ModelTest::TearDown();
    }
    void name(int32_t face, const std::vector<int32_t>& prims) {
        // An ASSERT in a helper leaves only the helper. The test itself runs on after a failed
        // attach, with the failure recorded.
        ASSERT_EQ(attach_int_array_attribute(block_.gco_data, face, kFaceFeatureKey, "FACE_FEATURE_ATTR",
                                             static_cast<int>(prims.size()), prims.data()),
                  0);
    }
    std::string report() {
        LogCapture log;
        // With a start of 1 the report has to return the block's entity count, here and in each
        // test that uses this helper.
        EXPECT_EQ(report_solid_face_features(block_.gco_data, block_.num_ents, 1), block_.num_ents);
        return log.text();
    }
    std::string f(int k) const { return std::to_string(cube_.faces[static_cast<size_t>(k)]); }
    std::string p(int k) const { return std::to_string(prims_[static_cast<size_t>(k)]); }

    gco_block block_{};
    TestSolid cube_;
    std::vector<int32_t> prims_;   // "PAD (3)", "HOLE.12", "X)"
};

TEST_F(FaceFeatureReportTest, PrimitivesAreListedAsMetThenByTheNumberInTheirTags) {
    const int32_t hole = prims_[1], pad = prims_[0], x = prims_[2];
    // Primitives are listed in the order the faces first name them: face 0 gives HOLE.12 and PAD
    // (3), face 2 adds nothing new, and face 3 adds X). That is the order before the sort; after
    // it X) comes first, then PAD (3), then HOLE.12.
    name(cube_.faces[0], {hole, pad});
    name(cube_.faces[2], {pad});
    name(cube_.faces[3], {x, hole});
    const std::string solid = std::to_string(cube_.solid);
    const std::string text = report();
    const std::string expected_faces =
        "<FEAT> : Face id " + f(0) + " Solid " + solid + " Feature(s) : " + p(1) + " (HOLE.12) " + p(0) +
        " (PAD (3))\n" + "<FEAT> : Face id " + f(2) + " Solid " + solid + " Feature(s) : " + p(0) +
        " (PAD (3))\n" + "<FEAT> : Face id " + f(3) + " Solid " + solid + " Feature(s) : " + p(2) + " (X)) " +
        p(1) + " (HOLE.12)\n";
    // Each primitive line turns the face lines round and lists the faces that name it. HOLE.12 is
    // named by faces 0 and 3, so both ids follow it in face order.
    const std::string hole_line = "<FEAT> : Primitive gco id : " + p(1) + " (HOLE.12) : Faces : " + f(0) + " " + f(3);
    const std::string pad_line = "<FEAT> : Primitive gco id : " + p(0) + " (PAD (3)) : Faces : " + f(0) + " " + f(2);
    const std::string x_line = "<FEAT> : Primitive gco id : " + p(2) + " (X)) : Faces : " + f(3);
    const std::string pre = "<FEAT> : Solid " + solid +
                            " : Feature attribute information (pre-sort): 3 primitives stored \n" + hole_line +
                            "\n" + pad_line + "\n" + x_line + "\n";
    const std::string post = "<FEAT> : Solid " + solid +
                             " : Feature attribute information (post-sort): 3 primitives stored \n" + x_line +
                             "\n" + pad_line + "\n" + hole_line + "\n";
    // The three parts are searched for as one string, so other text between the face lines and the
    // two lists would fail the test as well.
    EXPECT_NE(text.find(expected_faces + pre + post), std::string::npos) << text;
}

TEST_F(FaceFeatureReportTest, SortingStopsWhenOnlyNegativeNumbersRemain) {
    // "X)" (-1) met before a second "(-5)": the unsorted negatives keep their order.
    const int32_t minus = append_test_entity(&block_, 200, nullptr);
    set_tag_attribute(block_.gco_data, minus, "CUT (-5)");
    name(cube_.faces[1], {prims_[2], minus, prims_[1]});
    const std::string text = report();
    const size_t post = text.find("(post-sort)");
    ASSERT_NE(post, std::string::npos) << text;
    // The searches start at the post-sort heading, because the same tags already stand in the face
    // lines and in the pre-sort list above it.
    const size_t x_at = text.find("(X))", post), cut_at = text.find("(CUT (-5))", post),
                 hole_at = text.find("(HOLE.12)", post);
    EXPECT_LT(x_at, cut_at) << text;
    EXPECT_LT(cut_at, hole_at) << text;
}

TEST_F(FaceFeatureReportTest, UnreadableAttributesAreReportedAndLeftOut) {
    const double wrong[2] = {3.0, 4.0};
    // Doubles under the key that the report reads as integers bring about the array error. The
    // size error below comes from a negative value count.
    ASSERT_EQ(attach_double_attribute(block_.gco_data, cube_.faces[4], kFaceFeatureKey, "FACE_FEATURE_ATTR", 2, wrong),
              0);
    name(cube_.faces[5], {prims_[0]});
    int row = 0;
    ASSERT_EQ(find_attribute_by_key(block_.gco_data, cube_.faces[5], kFaceFeatureKey, &row), 0);
    gco_attribute& broken = block_.gco_data[cube_.faces[5]].attributes->attributes[row];
    const int16_t kept = broken.num_values;
    broken.num_values = -1;
    const std::string text = report();
    // The true count goes back before TearDown frees the block, so the attribute is whole again
    // when it is released.
    broken.num_values = kept;
    const std::string solid = std::to_string(cube_.solid);
    EXPECT_NE(text.find("<ERROR> : Face id " + f(4) + " Solid " + solid + " : Feature Attribute Array Error\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<ERROR> : Face id " + f(5) + " Solid " + solid + " : Feature Attributes Size Error\n"),
              std::string::npos)
        << text;
    // Face 5 names a real primitive, yet the list is empty: a face whose attribute cannot be read
    // adds nothing to it.
    EXPECT_NE(text.find("(pre-sort): 0 primitives stored"), std::string::npos) << text;
}

TEST_F(FaceFeatureReportTest, AnIdOutsideTheBlockHasNoTagAndSolidsWithoutALiveIdAreSkipped) {
    // One id lies past the end of the block and one below zero. Both are still printed, with empty
    // brackets where the tag would stand.
    name(cube_.faces[0], {999999, -7});
    std::string text = report();
    EXPECT_NE(text.find(" 999999 () -7 ()\n"), std::string::npos) << text;
    // With he_id at -1 the solid counts as not live, so even its face lines are missing although
    // the attributes are still attached.
    block_.gco_data[cube_.solid].he_id = -1;
    text = report();
    EXPECT_EQ(text.find("<FEAT>"), std::string::npos) << text;
}

}  // namespace
