// The sense of a face within its shell, from the uses of its edges.
#include "facet/face_shell_sense.h"

#include <gtest/gtest.h>

#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"

namespace {

class FaceShellSenseTest : public ::testing::Test {
protected:
    void SetUp() override { cube_ = append_test_cube(&block_, 2.0); }
    void TearDown() override { free_gco_block(&block_); }
    gco_face* face(size_t k) { return object<gco_face>(block_, cube_.faces[k]); }

    gco_block block_ = make_test_block();
    TestSolid cube_;
};

}  // namespace

// In a sound cube no face runs against its shell.
TEST_F(FaceShellSenseTest, NoFaceOfASoundCubeRunsAgainstItsShell) {
    for (int32_t f : cube_.faces) EXPECT_FALSE(face_runs_against_shell(&block_, f)) << f;
}

// A face whose sense flag is turned, its loops left: it runs against its
// shell, while each neighbour still has three of its four edges with it.
TEST_F(FaceShellSenseTest, AFaceWithItsSenseTurnedRunsAgainstItsShell) {
    for (size_t k = 0; k < cube_.faces.size(); ++k) {
        face(k)->dirn = -face(k)->dirn;
        for (size_t j = 0; j < cube_.faces.size(); ++j)
            EXPECT_EQ(face_runs_against_shell(&block_, cube_.faces[j]), j == k) << k << " " << j;
        face(k)->dirn = -face(k)->dirn;
    }
}

// Two neighbouring faces turned: each has the edge between them with it and
// its three others against, so both run against the shell.
TEST_F(FaceShellSenseTest, TwoNeighboursTurnedBothRunAgainstTheShell) {
    int32_t first = cube_.faces[0], second = -1;
    const gco_face* f0 = face(0);
    const auto* edge = object<gco_edge>(block_, f0->edgeptr[0]);
    second = edge->faceid[0] == first ? edge->faceid[1] : edge->faceid[0];
    object<gco_face>(block_, first)->dirn *= -1;
    object<gco_face>(block_, second)->dirn *= -1;
    EXPECT_TRUE(face_runs_against_shell(&block_, first));
    EXPECT_TRUE(face_runs_against_shell(&block_, second));
}

// Slots that hold no face, or a face that cannot be read, say nothing.
TEST_F(FaceShellSenseTest, NoFaceSaysNothing) {
    EXPECT_FALSE(face_runs_against_shell(&block_, cube_.solid));
    EXPECT_FALSE(face_runs_against_shell(&block_, -1));
    EXPECT_FALSE(face_runs_against_shell(&block_, block_.num_ents));
    EXPECT_FALSE(face_runs_against_shell(nullptr, cube_.faces[0]));
    face(0)->nedges[0] = -1;
    EXPECT_FALSE(face_runs_against_shell(&block_, cube_.faces[0]));
}
