// Solid orientation: a cube read with every face reversed is turned round,
// one already outward (also by its faces' senses) is left alone, a close vote
// goes to the ray test, incomplete B-rep solids and standalone groups are not
// touched, and details and instances are walked.
#include <gtest/gtest.h>

#include <string>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/psurface_edit.h"
#include "postread/solid_orientation.h"
#include "support/brep_test_solids.h"
#include "support/postread_test_support.h"

namespace {

// Each test places cubes in a block, turns some of their faces or planes, runs orient_solids over
// the whole block and reads the outcome from signed_planar_volume. That value is positive when the
// faces point outward and negative when they point inward, and its size is the volume. A cube is
// reached either as a standalone solid, marked 'n', or through a detail or instance, in which case
// it is marked 'g'.
class SolidOrientationTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        b = make_test_block(256);
    }
    void TearDown() override {
        free_gco_block(&b);
        PostReadTest::TearDown();
    }
    void reverse_all(const TestSolid& s) {
        for (int32_t f : s.faces) reverse_face(object<gco_face>(b, f));
    }
    TestSolid standalone_cube(double size, int type) {
        TestSolid s = append_test_cube(&b, size, type);
        b.gco_data[s.solid].header->usage = 'n';
        // The flag matters for B-rep solids: the test of the incomplete one clears it again, and
        // the solid is then left as it is.
        object<gco_brep>(b, s.solid)->complet = 1;
        return s;
    }
    gco_block b{};
};

TEST_F(SolidOrientationTest, ACubeWithEveryFaceReversedComesOutPointingOutward) {
    const TestSolid cube = standalone_cube(10.0, GCO_OPEN_SOLID);
    ASSERT_GT(signed_planar_volume(&b, cube.solid), 0.0);
    reverse_all(cube);
    // The two checks prove the starting state, so the positive volume at the end can only come
    // from orient_solids. With a side of 10 it must be 1000.
    ASSERT_LT(signed_planar_volume(&b, cube.solid), 0.0);
    EXPECT_EQ(orient_solids(&b), 0);
    EXPECT_NEAR(signed_planar_volume(&b, cube.solid), 1000.0, 1e-6);
}

TEST_F(SolidOrientationTest, AnOutwardCubeIsUntouched) {
    const TestSolid cube = standalone_cube(10.0, GCO_OPEN_SOLID);
    EXPECT_EQ(orient_solids(&b), 0);
    EXPECT_NEAR(signed_planar_volume(&b, cube.solid), 1000.0, 1e-6);
    for (int32_t f : cube.faces) EXPECT_EQ(object<gco_face>(b, f)->dirn, 1);
}

TEST_F(SolidOrientationTest, FacesOutwardThroughTheirSenseAreNotTurnedInward) {
    // Planes turned inward, every face's sense reversed: the faces point
    // outward, so nothing changes.
    const TestSolid cube = standalone_cube(10.0, GCO_OPEN_SOLID);
    // Turning the plane and then the sense of the face cancels out. A test of the plane normals
    // alone would take this cube for an inward one and spoil it.
    for (int32_t s : cube.surfaces) reverse_plane(object<gco_plane>(b, s));
    reverse_all(cube);
    ASSERT_GT(signed_planar_volume(&b, cube.solid), 0.0);
    EXPECT_EQ(orient_solids(&b), 0);
    EXPECT_NEAR(signed_planar_volume(&b, cube.solid), 1000.0, 1e-6);
    for (int32_t f : cube.faces) EXPECT_EQ(object<gco_face>(b, f)->dirn, -1);
}

TEST_F(SolidOrientationTest, ACloseVoteGoesToTheRayTest) {
    // With the model centre beyond a corner of the inward cube, three faces
    // vote outward and three inward: the rays decide, and turn it round.
    const TestSolid cube = standalone_cube(1.0, GCO_OPEN_SOLID);
    reverse_all(cube);
    const double far[3] = {100, 100, 100};
    // The cube has a side of 1, so a point this far away pulls the centre of the model well
    // outside it.
    append_test_entity(&b, GCO_POINT, create_point(101, far), 'n');
    EXPECT_EQ(orient_solids(&b), 0);
    EXPECT_NEAR(signed_planar_volume(&b, cube.solid), 1.0, 1e-9);
}

TEST_F(SolidOrientationTest, AnIncompleteBrepSolidIsNeverChanged) {
    const TestSolid cube = standalone_cube(10.0, GCO_BREP);
    object<gco_brep>(b, cube.solid)->complet = 0;
    reverse_all(cube);
    // Passing over an incomplete solid is not a failure, so the result is still 0.
    EXPECT_EQ(orient_solids(&b), 0);
    EXPECT_LT(signed_planar_volume(&b, cube.solid), 0.0);
}

TEST_F(SolidOrientationTest, SolidsInDetailsAndInstancesAreWalkedButNotInStandaloneGroups) {
    const TestSolid in_detail = append_test_cube(&b, 10.0, GCO_OPEN_SOLID);
    const TestSolid in_group = append_test_cube(&b, 10.0, GCO_OPEN_SOLID);
    reverse_all(in_detail);
    reverse_all(in_group);
    b.gco_data[in_detail.solid].header->usage = 'g';
    b.gco_data[in_group.solid].header->usage = 'g';
    const int32_t d = append_test_entity(&b, GCO_DETAIL, create_detail(2700, 1, &in_detail.solid), 'g');
    append_test_entity(&b, GCO_GROUP, create_detail(2701, 1, &in_group.solid), 'n');
    // Nine values of an identity matrix and a zero shift, with scale 1.0 below: the instance
    // leaves its detail where it is. The detail is itself marked 'g', so the walk gets to it
    // through the instance.
    const double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    append_test_entity(&b, GCO_DITTO, create_ditto(2710, d, 1.0, placement), 'n');
    EXPECT_EQ(orient_solids(&b), 0);
    EXPECT_GT(signed_planar_volume(&b, in_detail.solid), 0.0);
    EXPECT_LT(signed_planar_volume(&b, in_group.solid), 0.0);
}

TEST_F(SolidOrientationTest, ADetailHoldingItselfEndsTheWalk) {
    const TestSolid cube = append_test_cube(&b, 10.0, GCO_OPEN_SOLID);
    reverse_all(cube);
    b.gco_data[cube.solid].header->usage = 'g';
    // This is the number the detail is about to receive, which lets it list itself as its second
    // member.
    const int32_t d = b.num_ents;
    const int32_t members[2] = {cube.solid, d};
    append_test_entity(&b, GCO_DETAIL, create_detail(2700, 2, members), 'n');
    EXPECT_EQ(orient_solids(&b), 0);
    EXPECT_NE(written().find("nested deeper than 64 levels"), std::string::npos);
    // The walk can meet the cube again at every level. Once turned outward it must stay so, since
    // a flip on each visit could undo the first one.
    EXPECT_GT(signed_planar_volume(&b, cube.solid), 0.0);
}

}  // namespace
