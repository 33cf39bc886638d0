// Face loop checks and shell orientation on a cube: a reversed entry breaks
// the vertex connectivity of its loop on both sides with the hint to reverse
// it, an entry from elsewhere breaks it without a hint, an edge entered twice
// in a row is counted per position, and the shell vote follows the faces'
// senses (votes +1, -1, +1 still point outwards). The point listing is
// clamped to 20 points and thinned for short curves.
#include "repair/face_loop_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

namespace {

class FaceLoopChecks : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.screenprint = 0;
        ASSERT_TRUE(progress_.open("loops_"));
        cube_ = append_test_cube(&block_, 10.0);
        // The vote is for solids whose completeness the producer left at 0.
        object<gco_brep>(block_, cube_.solid)->complet = 0;
    }
    void TearDown() override {
        progress_.close();
        free_gco_block(&block_);
        reset_run_options(run_options);
    }
    gco_face* face(int i) { return object<gco_face>(block_, cube_.faces[i]); }
    // The int values of every row with the key on entity id.
    std::vector<int32_t> int_rows(int32_t id, int key) {
        std::vector<int32_t> values;
        int index = -1;
        while (find_next_attribute_by_key(block_.gco_data, id, key, &index) == 0) {
            int32_t v = 0;
            int count = 1;
            if (get_int_attribute_values(block_.gco_data, id, index, &count, &v) == 0) values.push_back(v);
        }
        return values;
    }
    int count_lines(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    gco_block block_ = make_test_block(128);
    TestSolid cube_;
    TestProgressFile progress_;
};

TEST_F(FaceLoopChecks, SoundCubeHasNoDefects) {
    for (int f = 0; f < 6; ++f) {
        int32_t n = -1;
        ASSERT_EQ(check_face_loop_connectivity(&block_, cube_.faces[f], 3, &n), 0);
        EXPECT_EQ(n, 0);
        ASSERT_EQ(check_edge_adjacency(&block_, cube_.faces[f], 3, &n), 0);
        EXPECT_EQ(n, 0);
    }
    EXPECT_EQ(progress_.written(), "");
    int32_t n = 0;
    EXPECT_EQ(check_face_loop_connectivity(&block_, cube_.edges[0], 1, &n), -1);
    EXPECT_EQ(check_edge_adjacency(&block_, cube_.solid, 1, &n), -1);
    EXPECT_EQ(check_edge_adjacency(&block_, block_.num_ents, 1, &n), -1);
}

TEST_F(FaceLoopChecks, ReversedEntryBreaksBothSidesWithTheHintToReverseIt) {
    gco_face* f = face(0);
    ASSERT_EQ(f->nedges[0], 4);
    const int32_t e0 = f->edgeptr[0], e1 = f->edgeptr[1], e2 = f->edgeptr[2];
    f->direction[1] = f->direction[1] >= 1 ? 0 : 1;
    int32_t n = 0;
    ASSERT_EQ(check_face_loop_connectivity(&block_, cube_.faces[0], 3, &n), 0);
    EXPECT_EQ(n, 2);
    const std::string text = progress_.written();
    const std::string face_id = std::to_string(cube_.faces[0]);
    EXPECT_NE(text.find("#AMSG4  Face " + face_id + " edge " + std::to_string(e0) + " to " + std::to_string(e1) +
                        " vertex connectivity error\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("#AMSG4  Face " + face_id + " edge " + std::to_string(e1) + " to " + std::to_string(e2) +
                        " vertex connectivity error\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(count_lines(text, "#AMSG4     Reverse edge " + std::to_string(e1) + " to achieve vertex connectivity\n"),
              2)
        << text;
    EXPECT_EQ(int_rows(e0, 6050), std::vector<int32_t>({e1}));
    EXPECT_EQ(int_rows(e1, 6050), std::vector<int32_t>({e0, e2}));
    EXPECT_EQ(int_rows(e2, 6050), std::vector<int32_t>({e1}));
}

TEST_F(FaceLoopChecks, ModesReportAndMarkApart) {
    face(0)->direction[1] = face(0)->direction[1] >= 1 ? 0 : 1;
    const int32_t e1 = face(0)->edgeptr[1];
    int32_t n = 0;
    ASSERT_EQ(check_face_loop_connectivity(&block_, cube_.faces[0], 2, &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(progress_.written(), "");
    EXPECT_EQ(int_rows(e1, 6050).size(), 2u);
    ASSERT_EQ(check_face_loop_connectivity(&block_, cube_.faces[0], 1, &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_NE(progress_.written(), "");
    EXPECT_EQ(int_rows(e1, 6050).size(), 2u);   // nothing more marked
}

TEST_F(FaceLoopChecks, EntryFromElsewhereBreaksTheLoopWithoutHint) {
    // The entry of face 0 replaced by an edge of another face that shares no
    // vertex with its neighbours in face 0's loop.
    gco_face* f = face(0);
    const gco_edge* prev = object<gco_edge>(block_, f->edgeptr[1]);
    const gco_edge* next = object<gco_edge>(block_, f->edgeptr[3]);
    int32_t stranger = -1;
    for (int32_t e : cube_.edges) {
        const gco_edge* g = object<gco_edge>(block_, e);
        bool touches = false;
        for (int32_t v : g->vertid)
            for (int32_t w : {prev->vertid[0], prev->vertid[1], next->vertid[0], next->vertid[1]}) touches |= v == w;
        if (!touches) stranger = e;
    }
    ASSERT_GT(stranger, 0);
    f->edgeptr[2] = stranger;
    int32_t n = 0;
    ASSERT_EQ(check_face_loop_connectivity(&block_, cube_.faces[0], 1, &n), 0);
    EXPECT_EQ(n, 2);
    const std::string text = progress_.written();
    EXPECT_EQ(count_lines(text, "vertex connectivity error\n"), 2) << text;
    EXPECT_EQ(text.find("Reverse"), std::string::npos) << text;
}

TEST_F(FaceLoopChecks, EdgeTwiceInARowCountsPerPosition) {
    gco_face* f = face(0);
    const int32_t e = f->edgeptr[0];
    // A loop of exactly these two entries: both positions count.
    f->nedges[0] = 2;
    f->edgeptr[1] = e;
    int32_t n = 0;
    ASSERT_EQ(check_edge_adjacency(&block_, cube_.faces[0], 3, &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(count_lines(progress_.written(), "#AMSG4  Face " + std::to_string(cube_.faces[0]) + " edge " +
                                                   std::to_string(e) + " used twice in adjacent positions\n"),
              2);
    EXPECT_EQ(int_rows(e, 6060), std::vector<int32_t>({e, e, e, e}));
    // A loop of one entry has no previous entry but itself.
    f->nedges[0] = 1;
    ASSERT_EQ(check_edge_adjacency(&block_, cube_.faces[0], 1, &n), 0);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(check_face_loop_connectivity(&block_, cube_.faces[0], 1, &n), 0);
    EXPECT_EQ(n, 0);
    // Two entries, the second an empty place: the first is passed over (the
    // wrap past an empty place needs three entries).
    f->nedges[0] = 2;
    f->edgeptr[1] = 0;
    ASSERT_EQ(check_edge_adjacency(&block_, cube_.faces[0], 1, &n), 0);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(check_face_loop_connectivity(&block_, cube_.faces[0], 1, &n), 0);
    EXPECT_EQ(n, 0);
    // The same with three entries: the wrap reaches the entry before the last.
    f->nedges[0] = 3;
    f->edgeptr[1] = e;
    f->edgeptr[2] = 0;
    f->direction[1] = f->direction[0];
    ASSERT_EQ(check_edge_adjacency(&block_, cube_.faces[0], 1, &n), 0);
    EXPECT_EQ(n, 2);
}

// The face of the cube whose plane has the given outward normal axis (0 x, 1
// y, 2 z) at the far side.
int far_face(const TestSolid& cube, const gco_block& block, int axis) {
    for (size_t i = 0; i < cube.faces.size(); ++i) {
        const gco_face* f = object<gco_face>(block, cube.faces[i]);
        const gco_plane* p = object<gco_plane>(block, f->surfid);
        const double n[3] = {p->a, p->b, p->c};
        if (std::fabs(n[axis]) > 0.9 && std::fabs(p->d) > 1.0) return static_cast<int>(i);
    }
    return -1;
}

TEST_F(FaceLoopChecks, ShellVoteFollowsTheFaceSenses) {
    int32_t direction = 7;
    ASSERT_GT(signed_planar_volume(&block_, cube_.solid), 0.0);
    ASSERT_EQ(check_shell_orientation(&block_, cube_.solid, 0, &direction), 0);
    EXPECT_EQ(direction, 1);
    // Votes +1, -1, +1: the far y face reversed.
    const int y = far_face(cube_, block_, 1), x = far_face(cube_, block_, 0);
    ASSERT_GE(y, 0);
    ASSERT_GE(x, 0);
    face(y)->dirn = -face(y)->dirn;
    ASSERT_EQ(check_shell_orientation(&block_, cube_.solid, 0, &direction), 0);
    EXPECT_EQ(direction, 1);
    // -1, -1, +1.
    face(x)->dirn = -face(x)->dirn;
    ASSERT_EQ(check_shell_orientation(&block_, cube_.solid, 0, &direction), 0);
    EXPECT_EQ(direction, -1);
    // Every face reversed.
    for (int f = 0; f < 6; ++f)
        if (f != x && f != y) face(f)->dirn = -face(f)->dirn;
    ASSERT_EQ(check_shell_orientation(&block_, cube_.solid, 0, &direction), 0);
    EXPECT_EQ(direction, -1);
}

TEST_F(FaceLoopChecks, ShellVoteRefusesWrongSolidsAndEmptyVotes) {
    int32_t direction = 7;
    EXPECT_EQ(check_shell_orientation(&block_, cube_.solid, 1, &direction), -1);
    EXPECT_EQ(check_shell_orientation(&block_, cube_.solid, -1, &direction), -1);
    EXPECT_EQ(check_shell_orientation(&block_, cube_.faces[0], 0, &direction), -1);
    EXPECT_EQ(direction, 7);
    gco_brep* solid = object<gco_brep>(block_, cube_.solid);
    solid->complet = 1;
    EXPECT_EQ(check_shell_orientation(&block_, cube_.solid, 0, &direction), -1);
    EXPECT_EQ(direction, 7);
    solid->complet = 0;
    // No face normal can be formed: every face's surface is a point.
    for (int f = 0; f < 6; ++f) face(f)->surfid = 0;
    EXPECT_EQ(check_shell_orientation(&block_, cube_.solid, 0, &direction), -1);
    EXPECT_EQ(direction, 0);
    // An open solid is no B-rep solid here.
    TestSolid open = append_test_cube(&block_, 1.0, 27);
    object<gco_brep>(block_, open.solid)->complet = 0;
    EXPECT_EQ(check_shell_orientation(&block_, open.solid, 0, &direction), -1);
}

TEST_F(FaceLoopChecks, CurvePointsAreClampedAndThinned) {
    const int32_t curve = cube_.curves[0];   // a straight edge of length 10
    const double interval[2] = {0.0, 1.0};
    print_curve_points(&block_, curve, interval, 30, 0.1, "P ");
    EXPECT_EQ(count_lines(progress_.written(), "P "), 20);
    progress_.close();
    ASSERT_TRUE(progress_.open("loops_short_"));
    // Shorter than L: one point, the one at t0.
    print_curve_points(&block_, curve, interval, 5, 100.0, "Q ");
    const std::string one = progress_.written();
    EXPECT_EQ(count_lines(one, "Q "), 1) << one;
    progress_.close();
    ASSERT_TRUE(progress_.open("loops_thin_"));
    // 5 points over 0 .. 0.8 span 8, below 4 L = 12: int((8 - 0.003) / 3) + 1 = 3.
    print_curve_points(&block_, curve, interval, 5, 3.0, "R ");
    EXPECT_EQ(count_lines(progress_.written(), "R "), 3) << progress_.written();
    progress_.close();
    ASSERT_TRUE(progress_.open("loops_face_"));
    print_face_edge_points(&block_, cube_.faces[0], 5, 1.0, "#AMSG04     ");
    EXPECT_EQ(count_lines(progress_.written(), "#AMSG04     "), 20);
}

}  // namespace
