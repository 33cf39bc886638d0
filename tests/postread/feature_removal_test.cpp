// Feature removal: a box with a through hole becomes a plain box (or gets a
// named point per hole in the tagging mode), small solids are stripped, only
// the outer shell of a solid with a void is kept, detail members are
// replaced in place, and the cleanup pass marks faces whose edges disagree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "postread/feature_removal.h"
#include "postread/sewing_support.h"
#include "postread/shrink_wrap.h"
#include "support/brep_test_solids.h"
#include "support/postread_test_support.h"
#include "support/sew_test_faces.h"

namespace {

// Shared set-up for the feature removal tests, which all work on the one block b.
// feature_owner_index is a global, so it is put back to -1 both before and after each test and no
// value passes from one test to the next.
class FeatureRemovalTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        run_options.info = 1;
        run_options.remove_features = 1;
        feature_owner_index = -1;
    }
    void TearDown() override {
        feature_owner_index = -1;
        PostReadTest::TearDown();
    }
    gco_block* blk() { return &b.block; }

    // A square plate (corners at radius 20, thickness 5: volume 4000) with a
    // square hole of corner radius 5 through it, as loose faces of one open
    // solid.
    int32_t plate_with_hole() {
        // Corners of a regular n-gon at height z, counter-clockwise seen from above and starting
        // on the x axis. For n = 4 and r = 20 the area is 2 * 20 * 20 = 800.
        auto ring = [](int n, double r, double z) {
            SewLoop l;
            for (int i = 0; i < n; ++i) {
                const double a = 2 * M_PI * i / n;
                l.push_back({r * std::cos(a), r * std::sin(a), z});
            }
            return l;
        };
        auto reversed = [](SewLoop l) {
            std::reverse(l.begin(), l.end());
            return l;
        };
        const double t = 5.0;
        const SewLoop P0 = ring(4, 20, 0), Pt = ring(4, 20, t), H0 = ring(4, 5, 0), Ht = ring(4, 5, t);
        // Outer loops run counter-clockwise seen from outside the plate and holes the other way.
        // The top therefore takes Pt as it is with its hole reversed, and the bottom the reverse
        // of both.
        std::vector<int32_t> faces{append_sew_face(blk(), Pt, {reversed(Ht)}),
                                   append_sew_face(blk(), reversed(P0), {H0})};
        // Each pass adds one outer wall and one hole wall, with j wrapping from 3 to 0. The hole
        // walls start from corner j so that they face into the hole. With top and bottom this
        // makes 2 + 8 = 10 faces.
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            faces.push_back(append_sew_face(blk(), {P0[i], P0[j], Pt[j], Pt[i]}));
            faces.push_back(append_sew_face(blk(), {H0[j], H0[i], Ht[i], Ht[j]}));
        }
        const int32_t solid = append_sew_solid(blk(), faces);
        b.block.gco_data[solid].header->usage = 'n';
        return solid;
    }

    // The live solids of the block.
    std::vector<int32_t> live_solids() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < b.block.num_ents; ++i) {
            const gco_data& s = b.block.gco_data[i];
            // Removed solids keep their slot with a negative he_id and must be skipped. Both solid
            // types are accepted, because the plate starts as an open solid and these tests don't
            // fix the type of the result.
            if (s.he_id >= 0 && s.header && (s.header->entity_type == GCO_BREP || s.header->entity_type == GCO_OPEN_SOLID))
                out.push_back(i);
        }
        return out;
    }
    // Counts hole loops over all faces of a solid. ndom includes the outer loop, hence the minus
    // one: the plate gives 1 for the top, 1 for the bottom and 0 for each wall, 2 in all.
    int inner_loops(int32_t id) {
        int n = 0;
        for (const int32_t f : solid_face_ids(sew_solid(blk(), id))) n += sew_face(blk(), f)->ndom - 1;
        return n;
    }
    TestBlock b;
};

TEST_F(FeatureRemovalTest, ABoxWithAThroughHoleBecomesAPlainBox) {
    const int32_t plate = plate_with_hole();
    EXPECT_EQ(remove_block_features(blk()), 0);
    // The plate isn't changed in place: its slot dies and another solid takes over.
    EXPECT_EQ(b.block.gco_data[plate].he_id, -1);
    const std::vector<int32_t> solids = live_solids();
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_EQ(inner_loops(solids[0]), 0);
    // Of the ten faces the four hole walls are gone.
    EXPECT_EQ(solid_face_ids(sew_solid(blk(), solids[0])).size(), 6u);
    // With the hole the volume would be 4000 - 50 * 5 = 3750, so 4000 shows that it was really
    // filled. The sign depends on the face orientation and is dropped.
    EXPECT_NEAR(std::fabs(signed_planar_volume(blk(), solids[0])), 4000.0, 1e-6);
}

TEST_F(FeatureRemovalTest, TheTaggingModeAddsANamedPointPerHoleAndKeepsTheHole) {
    run_options.tag_holes = 1;
    plate_with_hole();
    EXPECT_EQ(remove_block_features(blk()), 0);
    int points = 0;
    for (int32_t i = 0; i < b.block.num_ents; ++i) {
        const gco_data& s = b.block.gco_data[i];
        // The attribute check picks out the named point. A single point is expected although the
        // hole shows as two inner loops, one in the top and one in the bottom.
        if (s.he_id >= 0 && s.header && s.header->entity_type == GCO_POINT && s.attributes) ++points;
    }
    EXPECT_EQ(points, 1);
    const std::vector<int32_t> solids = live_solids();
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_EQ(inner_loops(solids[0]), 2);
}

TEST_F(FeatureRemovalTest, SolidsNoLargerThanTheStripValueGo) {
    const TestSolid small = append_test_cube(blk(), 1.0, GCO_BREP);
    const TestSolid large = append_test_cube(blk(), 10.0, GCO_BREP);
    const TestSolid member = append_test_cube(blk(), 1.0, GCO_BREP);
    b.block.gco_data[small.solid].header->usage = 'n';
    b.block.gco_data[large.solid].header->usage = 'n';
    // The member cube is as small as the first one, so it must go too, and the detail has to drop
    // it from its list: num_ents falls to 0 and no dead id stays behind.
    const int32_t d = b.add(GCO_DETAIL, create_detail(2700, 1, &member.solid));
    // A cube of side 1 has a diagonal of about 1.73 and falls under the limit; one of side 10 has
    // about 17.3 and stays.
    strip_small_solids(blk(), 1.8);   // the small cubes' diagonal is 1.73
    EXPECT_EQ(b.block.gco_data[small.solid].he_id, -1);
    EXPECT_EQ(b.block.gco_data[member.solid].he_id, -1);
    EXPECT_GE(b.block.gco_data[large.solid].he_id, 0);
    EXPECT_EQ(static_cast<detail*>(b.block.gco_data[d].entity)->num_ents, 0);
    // A faceless solid keeps the reset box, whose diagonal beats any value.
    const int32_t nf[1] = {0};
    const int32_t empty = b.add(GCO_BREP, create_bsolid(2400, 0, 1, nf, nullptr));
    strip_small_solids(blk(), 1000.0);
    EXPECT_GE(b.block.gco_data[empty].he_id, 0);
}

TEST_F(FeatureRemovalTest, OnlyTheOuterShellOfASolidWithAVoidIsKept) {
    const TestSolid outer = append_test_cube(blk(), 10.0, GCO_BREP);
    const TestSolid inner = append_test_cube(blk(), 2.0, GCO_BREP);
    gco_brep* s = sew_solid(blk(), outer.solid);
    std::vector<int32_t> all = outer.faces;
    all.insert(all.end(), inner.faces.begin(), inner.faces.end());
    // Six faces per shell. The face list runs on across the shells, so the outer cube's faces,
    // which come first, form shell one and the inner cube's shell two.
    const int32_t nf[2] = {6, 6};
    gco_brep* two = create_bsolid(2400, 1, 2, nf, all.data());
    // The old body is freed and the slot is then pointed at the two-shell body, which must happen
    // before anything reads the solid again. The later check on two->nshells relies on the
    // stripping working on this same body.
    free_bsolid(&s);
    b.block.gco_data[outer.solid].entity = two;
    EXPECT_EQ(strip_solid_voids(blk(), outer.solid), 0);
    EXPECT_EQ(two->nshells, 1);
    for (int32_t f : inner.faces) EXPECT_EQ(b.block.gco_data[f].he_id, -1);
    for (int32_t f : outer.faces) EXPECT_GE(b.block.gco_data[f].he_id, 0);
    // The void's edges must die along with its faces.
    for (int32_t e : inner.edges) EXPECT_EQ(b.block.gco_data[e].he_id, -1);
}

TEST_F(FeatureRemovalTest, ASolidOfOneFaceIsRefused) {
    const TestSolid cube = append_test_cube(blk(), 1.0, GCO_BREP);
    const int32_t nf[1] = {1};
    const int32_t id = b.add(GCO_BREP, create_bsolid(2400, 1, 1, nf, &cube.faces[0]));
    // Starts at 5 so that the 0 expected below shows that the call itself reset it.
    int32_t count = 5;
    std::vector<int32_t> list;
    // The refusal isn't reported through the result, which is 0 here as well; it shows in the
    // progress file message and the zero count.
    EXPECT_EQ(remove_solid_features(blk(), id, -1, -1, &count, list), 0);
    EXPECT_EQ(count, 0);
    EXPECT_NE(written().find("Error: failed to remove_features from sol gco_id " + std::to_string(id) + "\n"),
              std::string::npos);
}

TEST_F(FeatureRemovalTest, ADetailMemberIsReplacedInPlace) {
    const int32_t plate = plate_with_hole();
    // Replaces the 'n' set by the helper, since the plate now belongs to a detail. The solid that
    // takes its place must carry the same usage.
    b.block.gco_data[plate].header->usage = 'g';
    const TestSolid other = append_test_cube(blk(), 1.0, GCO_BREP);
    const int32_t members[2] = {plate, other.solid};
    const int32_t d = b.add(GCO_DETAIL, create_detail(2700, 2, members));
    EXPECT_EQ(remove_block_features(blk()), 0);
    const auto* group = static_cast<detail*>(b.block.gco_data[d].entity);
    ASSERT_EQ(group->num_ents, 2);
    // The new solid takes over position 0 under another id, while the cube, having no hole, keeps
    // its own id at position 1.
    EXPECT_NE(group->members[0], plate);
    EXPECT_EQ(b.block.gco_data[group->members[0]].header->usage, 'g');
    EXPECT_EQ(inner_loops(group->members[0]), 0);
    EXPECT_EQ(group->members[1], other.solid);
}

TEST_F(FeatureRemovalTest, TheCleanupMarksAFaceWhoseEdgeListHoldsAVertex) {
    run_options.remove_features = 2;
    const TestSolid cube = append_test_cube(blk(), 1.0, GCO_BREP);
    gco_face* f = sew_face(blk(), cube.faces[0]);
    // Puts a vertex id where the face expects its second edge. The id is valid in the block but
    // has the wrong type, which is what the cleanup has to notice.
    f->edgeptr[1] = cube.vertices[0];
    EXPECT_EQ(remove_features(blk()), 1);
    EXPECT_EQ(b.block.gco_data[cube.faces[0]].he_id, -1);
    EXPECT_NE(written().find("remove_features: Solid " + std::to_string(cube.solid) + " Face " +
                             std::to_string(cube.faces[0]) + " EdgeList Invalid Edge id " +
                             std::to_string(cube.vertices[0]) + " (not EDGE)\n"),
              std::string::npos);
    EXPECT_NE(written().find("remove_features: Solid " + std::to_string(cube.solid) + " Face marked as invalid " +
                             std::to_string(cube.faces[0]) + "\n"),
              std::string::npos);
    // The solid must still list its untouched faces after the cleanup. The vertex belongs to the
    // solid's geometry but isn't one of its faces, so the answer for it is false.
    EXPECT_TRUE(face_in_solid(blk(), cube.solid, cube.faces[1]));
    EXPECT_FALSE(face_in_solid(blk(), cube.solid, cube.vertices[0]));
}

}  // namespace
