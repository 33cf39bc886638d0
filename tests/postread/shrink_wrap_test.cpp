// Shrink wrap: plates with through holes and bosses, sewn from loose faces,
// hole size limits, tag mode, shells split, and the strip value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "postread/sewing_support.h"
#include "postread/shrink_wrap.h"
#include "postread/solid_sewing.h"
#include "support/brep_test_solids.h"
#include "support/postread_test_support.h"
#include "support/sew_test_faces.h"

namespace {

// The tests build polygonal plates and cubes from flat faces, run shrink_wrap_solid on them and
// count the faces and inner loops of what comes back. make_plate appends loose faces and sews
// them, so that the wrap starts from a solid whose faces are joined. When the wrap rebuilds a
// solid, the results arrive in count and list and the input slot is dropped; in tag mode the solid
// stays and a marker point is appended instead. The environment variable and feature_owner_index
// outlive a single test, so they are reset both before and after each one.
class ShrinkWrapTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        run_options.info = 1;
        // A value inherited from the shell would switch off the limit on wall faces and change the
        // result of the twelve-face test.
        unsetenv("KW_LIMIT_HOLE_SIZE_OFF");
        feature_owner_index = -1;
    }
    void TearDown() override {
        unsetenv("KW_LIMIT_HOLE_SIZE_OFF");
        feature_owner_index = -1;
        PostReadTest::TearDown();
    }
    TestBlock b;
    gco_block* blk() { return &b.block; }

    // The face numbers are those from before sewing. solid stays -1 unless sewing ends with
    // exactly one body, which is what the checks for a number above 0 catch.
    struct Plate {
        int32_t solid = -1;
        std::vector<int32_t> walls;   // faces lining the hole or the boss
        int32_t top = -1, bottom = -1;
    };

    // A prism plate of n_outer sides (radius 20, thickness 5) with an n_hole
    // sided hole (radius 5) through it, or with a boss of height boss on
    // top; sewn into one closed solid.
    Plate make_plate(int n_outer, int n_hole, double boss = 0.0, double hole_radius = 5.0) {
        // The points run counterclockwise seen from above, starting on the x axis. For n = 4 and r
        // = 20 they are (20, 0), (0, 20), (-20, 0) and (0, -20).
        auto ring = [](int n, double r, double z) {
            SewLoop l;
            for (int i = 0; i < n; ++i) {
                const double a = 2 * M_PI * i / n;
                l.push_back({r * std::cos(a), r * std::sin(a), z});
            }
            return l;
        };
        const double t = 5.0;
        const SewLoop P0 = ring(n_outer, 20, 0), Pt = ring(n_outer, 20, t);
        const SewLoop H0 = ring(n_hole, hole_radius, 0), Ht = ring(n_hole, hole_radius, t);
        // The order of a loop sets which way its face points. The top keeps the counterclockwise
        // order and faces up, the bottom is reversed and faces down, and an inner loop runs
        // against the outer loop of its face.
        auto reversed = [](SewLoop l) {
            std::reverse(l.begin(), l.end());
            return l;
        };
        Plate out;
        std::vector<int32_t> faces;
        // The top has an inner loop in both cases, as the mouth of the hole or the foot of the
        // boss. Only a through hole gives the bottom one as well.
        out.top = append_sew_face(blk(), Pt, {reversed(Ht)});
        out.bottom = boss > 0 ? append_sew_face(blk(), reversed(P0)) : append_sew_face(blk(), reversed(P0), {H0});
        faces = {out.top, out.bottom};
        for (int i = 0; i < n_outer; ++i) {
            const int j = (i + 1) % n_outer;
            faces.push_back(append_sew_face(blk(), {P0[i], P0[j], Pt[j], Pt[i]}));
        }
        if (boss > 0) {
            const SewLoop Hb = ring(n_hole, hole_radius, t + boss);
            for (int i = 0; i < n_hole; ++i) {
                const int j = (i + 1) % n_hole;
                out.walls.push_back(append_sew_face(blk(), {Ht[i], Ht[j], Hb[j], Hb[i]}));
            }
            // The cap counts as a wall too, so a four-sided boss has 5 of them and its plate 2 + 4
            // + 5 = 11 faces.
            out.walls.push_back(append_sew_face(blk(), Hb));
        } else {
            for (int i = 0; i < n_hole; ++i) {
                const int j = (i + 1) % n_hole;
                // H0[j] comes before H0[i], the opposite of the outer sides, so these faces point
                // towards the axis of the hole, away from the material.
                out.walls.push_back(append_sew_face(blk(), {H0[j], H0[i], Ht[i], Ht[j]}));
            }
        }
        faces.insert(faces.end(), out.walls.begin(), out.walls.end());
        std::vector<int32_t> bodies{append_sew_solid(blk(), faces)};
        int32_t count = 1;
        // The body list and the count are both input and output: one body goes in, and exactly one
        // must remain after sewing.
        EXPECT_EQ(sew_solids(blk(), bodies, &count, 0.01), 0);
        EXPECT_EQ(count, 1);
        if (count == 1) out.solid = bodies[0];
        EXPECT_EQ(live_type(b.slots(), b.count(), out.solid), GCO_BREP);
        return out;
    }
    const gco_brep* solid(int32_t id) { return sew_solid(blk(), id); }
    int type(int32_t id) { return live_type(b.slots(), b.count(), id); }
    int32_t face_count(int32_t id) { return static_cast<int32_t>(solid_face_ids(solid(id)).size()); }
    int inner_loops(int32_t id) {
        int n = 0;
        // One domain of each face is its outer boundary, so the others are inner loops. A plate
        // with a through hole gives 2, one on top and one at the bottom.
        for (const int32_t f : solid_face_ids(solid(id))) n += sew_face(blk(), f)->ndom - 1;
        return n;
    }
};

TEST_F(ShrinkWrapTest, APlateWithAThroughHoleBecomesOneClosedSolid) {
    const Plate plate = make_plate(4, 4);
    ASSERT_GT(plate.solid, 0);
    // Top and bottom, 4 outer sides and 4 hole walls make 10. The wrap removes the walls and
    // closes both mouths, which leaves 6.
    EXPECT_EQ(face_count(plate.solid), 10);
    int32_t count = 0;
    std::vector<int32_t> list;
    ASSERT_EQ(shrink_wrap_solid(blk(), plate.solid, &count, list), 0);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(type(list[0]), GCO_BREP);
    EXPECT_EQ(face_count(list[0]), 6);
    EXPECT_EQ(inner_loops(list[0]), 0);
    // The input solid is gone after the wrap, so a caller must go on with the numbers in list.
    EXPECT_EQ(b.slots()[plate.solid].he_id, -1);
    EXPECT_NE(written().find("Process face "), std::string::npos);
}

TEST_F(ShrinkWrapTest, AWallOfTwelveFacesBeyondTheLimitStays) {
    const Plate plate = make_plate(26, 12);   // 2 + 26 + 12 = 40 faces: the limit is 10
    ASSERT_GT(plate.solid, 0);
    ASSERT_EQ(face_count(plate.solid), 40);
    int32_t count = 0;
    std::vector<int32_t> list;
    ASSERT_EQ(shrink_wrap_solid(blk(), plate.solid, &count, list), 0);
    EXPECT_NE(written().find("Leaving hole with 12 faces : maximum faces in a hole is 10\n"), std::string::npos);
    // The number of solids is left open here. Summing over the list shows that no face was lost,
    // and an empty list would fail with a total of 0.
    int total = 0;
    for (const int32_t s : list) total += face_count(s);
    EXPECT_EQ(total, 40);
}

TEST_F(ShrinkWrapTest, WithTheLimitOffTheTwelveWallFacesGo) {
    setenv("KW_LIMIT_HOLE_SIZE_OFF", "1", 1);
    const Plate plate = make_plate(26, 12);
    int32_t count = 0;
    std::vector<int32_t> list;
    ASSERT_EQ(shrink_wrap_solid(blk(), plate.solid, &count, list), 0);
    ASSERT_EQ(count, 1);
    // Top, bottom and 26 outer sides remain from the 40 faces.
    EXPECT_EQ(face_count(list[0]), 28);
    EXPECT_EQ(type(list[0]), GCO_BREP);
    EXPECT_EQ(written().find("Leaving hole"), std::string::npos);
}

TEST_F(ShrinkWrapTest, ABossIsNoHole) {
    // The foot of the boss is an inner loop on the top face, just like the mouth of a hole. The
    // faces beyond it end in a cap and do not lead to a second inner loop, so they must stay.
    const Plate plate = make_plate(4, 4, 3.0);
    ASSERT_GT(plate.solid, 0);
    int32_t count = 0;
    std::vector<int32_t> list;
    ASSERT_EQ(shrink_wrap_solid(blk(), plate.solid, &count, list), 0);
    int total = 0;
    for (const int32_t s : list) total += face_count(s);
    EXPECT_EQ(total, 11);   // every face of the plate and the boss remains
}

TEST_F(ShrinkWrapTest, StripValueDropsASmallSet) {
    run_options.strip_val = 5.0;
    // The boss is 2 by 2 wide and 1 high, so the diagonal is sqrt(4 + 4 + 1) = 3. That is below
    // the strip value of 5, and the boss goes although it is no hole, leaving the 6 faces of a
    // plain plate.
    const Plate plate = make_plate(4, 4, 1.0, 1.0);   // a boss whose box diagonal is 3
    int32_t count = 0;
    std::vector<int32_t> list;
    ASSERT_EQ(shrink_wrap_solid(blk(), plate.solid, &count, list), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(face_count(list[0]), 6);
}

TEST_F(ShrinkWrapTest, TagModeAddsAGreenNamedPointAndLeavesTheSolid) {
    run_options.tag_holes = 1;
    const Plate plate = make_plate(4, 4);
    const int32_t group = b.add(GCO_DETAIL, create_detail(2700, 1, &plate.solid));
    feature_owner_index = group;
    // New entities go into the next free slot, so the count before the call is also the number of
    // the point that the call appends.
    const int32_t before = b.count();
    int32_t count = 0;
    std::vector<int32_t> list;
    ASSERT_EQ(shrink_wrap_solid(blk(), plate.solid, &count, list), 0);
    EXPECT_EQ(count, 0);
    EXPECT_GE(b.slots()[plate.solid].he_id, 0);
    EXPECT_EQ(inner_loops(plate.solid), 2);
    ASSERT_EQ(b.count(), before + 1);
    const int32_t point = before;
    EXPECT_EQ(type(point), GCO_POINT);
    int32_t c0 = 0, c1 = 0;
    ASSERT_EQ(get_colour_attribute(b.slots(), point, &c0, &c1), 0);
    EXPECT_EQ(c0, 100);
    EXPECT_EQ(c1, 0x00ff00);
    char tag[64] = {};
    get_tag_attribute(b.slots(), point, tag, sizeof tag);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // rest of the name open.
    EXPECT_EQ(std::string(tag).rfind("Hole-Location-", 0), 0u) << tag;
    const auto* d = static_cast<const detail*>(b.slots()[group].entity);
    ASSERT_EQ(d->num_ents, 2);
    // The point is added behind the solid in the group named by feature_owner_index, and its usage
    // becomes that of a group member.
    EXPECT_EQ(d->members[1], point);
    EXPECT_EQ(b.slots()[point].header->usage, 'g');
    EXPECT_NE(written().find("*** Tag Hole at "), std::string::npos);
}

TEST_F(ShrinkWrapTest, ThreeShellsGiveThreeSolids) {
    const TestSolid a = append_test_cube(blk(), 1.0);
    const TestSolid c = append_test_cube(blk(), 2.0);
    const TestSolid d = append_test_cube(blk(), 3.0);
    std::vector<int32_t> faces = a.faces;
    faces.insert(faces.end(), c.faces.begin(), c.faces.end());
    faces.insert(faces.end(), d.faces.begin(), d.faces.end());
    const int32_t nfaces[3] = {6, 6, 6};
    // One solid with 18 faces in three shells. None of the cubes has an inner loop, so having
    // several shells is enough for the solid to be rebuilt, unlike the single cube in the next
    // test.
    const int32_t s = b.add(GCO_BREP, create_bsolid(2400, 0, 3, nfaces, faces.data()));
    int32_t count = 0;
    std::vector<int32_t> list;
    ASSERT_EQ(shrink_wrap_solid(blk(), s, &count, list), 0);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(list.size(), 3u);
    for (const int32_t id : list) {
        EXPECT_EQ(solid(id)->nshells, 1);
        EXPECT_EQ(face_count(id), 6);
    }
    EXPECT_EQ(b.slots()[s].he_id, -1);
}

TEST_F(ShrinkWrapTest, ASolidWithoutInnerDomainsIsLeftAlone) {
    const TestSolid cube = append_test_cube(blk(), 1.0);
    // Both outputs start with leftover values, so the checks below show that the call clears them
    // even when it has nothing to do.
    int32_t count = 5;
    std::vector<int32_t> list{7};
    ASSERT_EQ(shrink_wrap_solid(blk(), cube.solid, &count, list), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(list.empty());
    EXPECT_GE(b.slots()[cube.solid].he_id, 0);
}

TEST_F(ShrinkWrapTest, PerFaceOperations) {
    const Plate plate = make_plate(4, 4);
    // This call must come before tag_holes is set, because in tag mode the same function leaves
    // the loops in place, as the bottom face shows further down.
    remove_inner_domains(blk(), plate.top);
    EXPECT_EQ(sew_face(blk(), plate.top)->ndom, 1);
    run_options.tag_holes = 1;
    const int32_t before = b.count();
    tag_possible_hole(blk(), plate.bottom);
    ASSERT_EQ(b.count(), before + 1);
    int32_t c0 = 0, c1 = 0;
    get_colour_attribute(b.slots(), before, &c0, &c1);
    // A possible hole is marked yellow, while a confirmed one is green. The point is appended even
    // though no owning group is set here.
    EXPECT_EQ(c1, 0xffff00);
    remove_inner_domains(blk(), plate.bottom);   // tag mode: nothing removed
    EXPECT_EQ(sew_face(blk(), plate.bottom)->ndom, 2);
    EXPECT_NE(written().find("*** Tag Possible Hole at "), std::string::npos);
}

TEST_F(ShrinkWrapTest, DamagedFaceListsDoNotCrash) {
    const Plate plate = make_plate(4, 4);
    gco_brep* s = sew_solid(blk(), plate.solid);
    // One number lies far beyond the last slot and the other is negative, so both ends of the
    // range are tried. What the wrap makes of such a solid is left open; the call only has to
    // return.
    s->faceid[1] = 100000;
    s->faceid[2] = -5;
    int32_t count = 0;
    std::vector<int32_t> list;
    shrink_wrap_solid(blk(), plate.solid, &count, list);
    SUCCEED();
}

}  // namespace
