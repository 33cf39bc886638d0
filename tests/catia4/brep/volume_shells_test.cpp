// Volume shells: grouping a volume's faces into shells, orienting them, the
// check against the volume's domain data, the outward check and the closure
// of psurfaces that two faces of one CATIA surface share.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "catia4/brep/volume_shells.h"
#include "catia4/model/model_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"

namespace {

gco_face* face(gco_block& b, int32_t id) { return static_cast<gco_face*>(b.gco_data[id].entity); }

// Every edge used by two faces is used in opposite senses once the faces'
// sides are taken into account.
bool edges_used_oppositely(gco_block& b, const TestSolid& s) {
    for (int32_t eid : s.edges) {
        const gco_edge* e = static_cast<gco_edge*>(b.gco_data[eid].entity);
        int sense[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const gco_face* f = face(b, e->faceid[i]);
            for (int k = 0; k < f->nedges[0]; ++k)
                if (f->edgeptr[k] == eid) sense[i] = f->direction[k] * f->dirn;
        }
        if (sense[0] == 0 || sense[0] != -sense[1]) return false;
    }
    return true;
}

// The domain data of a volume: shell count, face counts, then one flag byte
// per face from the first 8-byte boundary after the counts.
std::vector<unsigned char> domain_data(const std::vector<int>& counts, const std::vector<unsigned char>& flags) {
    const size_t n = counts.size();
    std::vector<unsigned char> d(8 * (n / 4) + 8, 0);
    d[0] = 0;
    d[1] = static_cast<unsigned char>(n);
    for (size_t s = 0; s < n; ++s) d[2 * (s + 1) + 1] = static_cast<unsigned char>(counts[s]);
    d.insert(d.end(), flags.begin(), flags.end());
    return d;
}

class VolumeShellsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        run_options.errors = 1;
        run_options.warnings = 1;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        free_gco_block(&block_);
        ModelTest::TearDown();
    }
    int32_t count() const { return block_.num_ents; }

    gco_block block_{};
};

TEST_F(VolumeShellsTest, ShellSortOrientsAMisorientedBoxFromItsFirstFace) {
    const TestSolid cube = append_test_cube(&block_);
    for (int i : {1, 3, 4}) face(block_, cube.faces[i])->dirn = -1;
    ASSERT_FALSE(edges_used_oppositely(block_, cube));

    int32_t shells = 0;
    std::vector<int32_t> counts;
    ASSERT_EQ(util_vol_shell_sort(6, cube.faces.data(), block_.gco_data, count(), &shells, &counts), 0);
    EXPECT_EQ(shells, 1);
    EXPECT_EQ(counts, std::vector<int32_t>{6});
    EXPECT_TRUE(edges_used_oppositely(block_, cube));
    for (int32_t f : cube.faces) EXPECT_EQ(face(block_, f)->dirn, 1);

    // Starting from a reversed first face turns the whole shell round.
    face(block_, cube.faces[0])->dirn = -1;
    ASSERT_EQ(orient_shell_faces(6, cube.faces[0], block_.gco_data, count()), 0);
    for (int32_t f : cube.faces) EXPECT_EQ(face(block_, f)->dirn, -1);
}

TEST_F(VolumeShellsTest, TwoShellsMustStandOneAfterTheOther) {
    const TestSolid a = append_test_cube(&block_);
    const TestSolid b = append_test_cube(&block_, 0.5);
    std::vector<int32_t> grouped = a.faces;
    grouped.insert(grouped.end(), b.faces.begin(), b.faces.end());
    int32_t shells = 0;
    std::vector<int32_t> counts;
    ASSERT_EQ(util_vol_shell_sort(12, grouped.data(), block_.gco_data, count(), &shells, &counts), 0);
    EXPECT_EQ(shells, 2);
    EXPECT_EQ(counts, (std::vector<int32_t>{6, 6}));

    std::vector<int32_t> mixed = grouped;
    std::swap(mixed[2], mixed[8]);
    EXPECT_EQ(util_vol_shell_sort(12, mixed.data(), block_.gco_data, count(), &shells, &counts), -1);
    EXPECT_EQ(shells, 0);
}

TEST_F(VolumeShellsTest, ShellSortRefusesFacesReachedButNotListedAndNonFaces) {
    const TestSolid cube = append_test_cube(&block_);
    int32_t shells = 0;
    std::vector<int32_t> counts;
    // The last face is reached through its edges but missing from the list.
    EXPECT_EQ(util_vol_shell_sort(5, cube.faces.data(), block_.gco_data, count(), &shells, &counts), -1);
    const int32_t not_a_face[2] = {cube.faces[0], cube.edges[0]};
    EXPECT_EQ(util_vol_shell_sort(2, not_a_face, block_.gco_data, count(), &shells, &counts), -1);
    const int32_t beyond[1] = {count() + 5};
    EXPECT_EQ(util_vol_shell_sort(1, beyond, block_.gco_data, count(), &shells, &counts), -1);
}

TEST_F(VolumeShellsTest, AnEdgeMissingFromItsOtherFaceIsATopologyError) {
    const TestSolid cube = append_test_cube(&block_);
    gco_face* f = face(block_, cube.faces[1]);
    const int32_t lost = f->edgeptr[0];
    f->edgeptr[0] = 0;
    LogCapture log;
    // Walking from a neighbour of the damaged face finds the edge missing there.
    const gco_edge* e = static_cast<gco_edge*>(block_.gco_data[lost].entity);
    const int32_t start = e->faceid[0] == cube.faces[1] ? e->faceid[1] : e->faceid[0];
    EXPECT_EQ(orient_shell_faces(6, start, block_.gco_data, count()), -1);
    EXPECT_NE(log.text().find("Topology error in face sort - edge " + std::to_string(lost)), std::string::npos);
}

TEST_F(VolumeShellsTest, ConflictingSidesFailUnlessTheDebugLevelIs100) {
    const TestSolid cube = append_test_cube(&block_);
    // A face that uses an edge in the same sense as one neighbour and the
    // opposite sense to another cannot be given one side.
    gco_face* f = face(block_, cube.faces[2]);
    f->direction[0] = -f->direction[0];
    {
        LogCapture log;
        EXPECT_EQ(orient_shell_faces(6, cube.faces[0], block_.gco_data, count()), -1);
        EXPECT_NE(log.text().find("Topology error in face sort - faces"), std::string::npos);
        EXPECT_NE(log.text().find("dirn "), std::string::npos);
    }
    run_options.debug_level = 100;
    LogCapture log;
    EXPECT_EQ(orient_shell_faces(6, cube.faces[0], block_.gco_data, count()), 0);
    EXPECT_NE(log.text().find("Warning: Topology error in face sort - faces"), std::string::npos);
}

TEST_F(VolumeShellsTest, DomainDataReverseAShellThatDisagreesThroughout) {
    const TestSolid cube = append_test_cube(&block_);
    // Word-first bytes say +1 for 1..127, word-second bytes for odd values.
    const std::vector<unsigned char> agree = {1, 1, 127, 3, 5, 7};
    const std::vector<unsigned char> disagree = {0, 2, 200, 4, 0, 0};
    std::vector<unsigned char> d = domain_data({6}, agree);
    EXPECT_EQ(check_volume_domains(block_.gco_data, cube.solid, d.data(), d.size()), 0);
    for (int32_t f : cube.faces) EXPECT_EQ(face(block_, f)->dirn, 1);

    d = domain_data({6}, disagree);
    EXPECT_EQ(check_volume_domains(block_.gco_data, cube.solid, d.data(), d.size()), 0);
    for (int32_t f : cube.faces) EXPECT_EQ(face(block_, f)->dirn, -1);
}

TEST_F(VolumeShellsTest, DomainDataMismatchesAreReportedWithoutReversal) {
    const TestSolid cube = append_test_cube(&block_);
    struct Case {
        std::vector<unsigned char> data;
        int expected;   // 0: the id of the face at position 3
    };
    const std::vector<unsigned char> one_off = {1, 1, 1, 0, 1, 1};
    const std::vector<Case> cases = {
        {domain_data({6}, one_off), 0},
        {domain_data({6, 1}, one_off), -1},
        {domain_data({5}, one_off), -2},
        {domain_data({6}, {1, 1}), -2},     // flags cut short
        {{0}, -1},                          // not even the shell count
        {{0, 1, 0}, -2},                    // shell count without its face count
    };
    for (const Case& c : cases) {
        const int expected = c.expected == 0 ? cube.faces[3] : c.expected;
        EXPECT_EQ(check_volume_domains(block_.gco_data, cube.solid, c.data.data(), c.data.size()), expected);
        for (int32_t f : cube.faces) EXPECT_EQ(face(block_, f)->dirn, 1);
    }
    EXPECT_EQ(check_volume_domains(block_.gco_data, cube.faces[0], cases[0].data.data(), cases[0].data.size()), -1);
}

TEST_F(VolumeShellsTest, OutwardCheckTurnsAnInwardBoxRoundAndLeavesAnOutwardOneAlone) {
    const TestSolid cube = append_test_cube(&block_, 2.0);
    ASSERT_EQ(check_volume_outward(block_.gco_data, cube.solid), 0);
    for (int32_t f : cube.faces) EXPECT_EQ(face(block_, f)->dirn, 1);
    EXPECT_NEAR(signed_planar_volume(&block_, cube.solid), 8.0, 1e-9);

    for (int32_t f : cube.faces) face(block_, f)->dirn = -1;
    EXPECT_NEAR(signed_planar_volume(&block_, cube.solid), -8.0, 1e-9);
    ASSERT_EQ(check_volume_outward(block_.gco_data, cube.solid), 0);
    for (int32_t f : cube.faces) EXPECT_EQ(face(block_, f)->dirn, 1);
    EXPECT_NEAR(signed_planar_volume(&block_, cube.solid), 8.0, 1e-9);
}

TEST_F(VolumeShellsTest, OutwardCheckReportsACurveItCannotEvaluate) {
    const TestSolid cube = append_test_cube(&block_);
    for (int32_t f : cube.faces) face(block_, f)->dirn = -1;
    // The corner of greatest x is first met on face 0 at vertex 1 (x = 1).
    for (int32_t e : cube.edges) static_cast<gco_edge*>(block_.gco_data[e].entity)->curvid = cube.surfaces[0];
    LogCapture log;
    EXPECT_EQ(check_volume_outward(block_.gco_data, cube.solid), -1);
    EXPECT_NE(log.text().find("Error: in evaluating edge curve for volume check"), std::string::npos);
    for (int32_t f : cube.faces) EXPECT_EQ(face(block_, f)->dirn, -1);
}

// ---- Shared surface closure ----

// A degree-1 NURBS band whose rows run round the unit square with the last
// point gap away from the first in x.
gco_psurface* band(double gap) {
    const double ring[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {gap, 0}};
    std::vector<double> net;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) net.insert(net.end(), {ring[c][0], ring[c][1], static_cast<double>(r), 1.0});
    const double uk[5] = {0, 1, 2, 3, 4}, vk[2] = {0, 1}, zero[3] = {0, 0, 0};
    return create_psurface(802, 1, 1, 5, 2, net.data(), 0.0, uk, vk, zero, 0, 0, 0, 0, 0, 0, 0);
}

double row_gap(const gco_psurface* s) { return std::fabs(s->rows[0][4 * 4] - s->rows[0][0]); }

class SharedSurfaceTest : public VolumeShellsTest {
protected:
    // Two faces on copies of one CATIA surface (he_id 77); the first face's
    // outer loop has `shared` edges whose other face is the second face.
    void make(double gap_first, double gap_second, int shared, int he_second = 77) {
        // Id 0 means "none" in the topology fields.
        if (block_.num_ents == 0) append_test_entity(&block_, GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
        s1_ = append_test_entity(&block_, GCO_PSURFACE, band(gap_first));
        s2_ = append_test_entity(&block_, GCO_PSURFACE, band(gap_second));
        block_.gco_data[s1_].he_id = 77;
        block_.gco_data[s2_].he_id = he_second;
        f1_ = append_test_entity(&block_, GCO_FACE, create_face(2100, 0, s1_, 1, 4, 1));
        f2_ = append_test_entity(&block_, GCO_FACE, create_face(2100, 0, s2_, 1, 4, 1));
        face(block_, f1_)->nedges[0] = 4;
        for (int k = 0; k < 4; ++k) {
            const int32_t faces[2] = {f1_, k < shared ? f2_ : -1};
            const int32_t verts[2] = {0, 0};
            face(block_, f1_)->edgeptr[k] =
                append_test_entity(&block_, GCO_EDGE, create_edge(2200, 0, k < shared ? 2 : 1, faces, verts));
        }
    }
    gco_psurface* surface(int32_t id) { return static_cast<gco_psurface*>(block_.gco_data[id].entity); }

    int32_t s1_ = 0, s2_ = 0, f1_ = 0, f2_ = 0;
};

TEST_F(SharedSurfaceTest, ANetClosingWithinAThousandthBecomesExactlyClosedOnBothFaces) {
    make(0.0005, 0.05, 0);
    const int32_t faces[2] = {f1_, f2_};
    EXPECT_EQ(close_shared_surfaces(2, faces, block_.gco_data), 0);
    EXPECT_EQ(row_gap(surface(s1_)), 0.0);
    EXPECT_EQ(row_gap(surface(s2_)), 0.0);
}

TEST_F(SharedSurfaceTest, ACoarserGapClosesOnlyWhenTheFacesShareTwoEdges) {
    make(0.05, 0.05, 2);
    const int32_t pair[2] = {f1_, f2_};
    EXPECT_EQ(close_shared_surfaces(2, pair, block_.gco_data), 0);
    EXPECT_EQ(row_gap(surface(s1_)), 0.0);
    EXPECT_EQ(row_gap(surface(s2_)), 0.0);
}

TEST_F(SharedSurfaceTest, NetsAreLeftAloneWithOneSharedEdgeOrDifferentSurfaces) {
    make(0.05, 0.0005, 1);
    const int32_t pair[2] = {f1_, f2_};
    close_shared_surfaces(2, pair, block_.gco_data);
    EXPECT_NEAR(row_gap(surface(s1_)), 0.05, 1e-12);
    EXPECT_NEAR(row_gap(surface(s2_)), 0.0005, 1e-12);

    make(0.0005, 0.05, 0, 78);
    const int32_t other[2] = {f1_, f2_};
    close_shared_surfaces(2, other, block_.gco_data);
    EXPECT_NEAR(row_gap(surface(s2_)), 0.05, 1e-12);
}

// A face pairs with the later faces on its CATIA surface only, wherever they
// stand in the list: a and b (surface 77) are two places apart and close
// together; c comes before d on surface 78, and c's net does not close
// within a thousandth, so neither is touched although d's would close.
TEST_F(SharedSurfaceTest, FacesPairWithTheLaterFacesOfTheirSurfaceInListOrder) {
    make(0.0005, 0.05, 0);
    const int32_t a = f1_, b = f2_, sa = s1_, sb = s2_;
    make(0.05, 0.0005, 0);
    block_.gco_data[s1_].he_id = block_.gco_data[s2_].he_id = 78;
    const int32_t c = f1_, d = f2_, sc = s1_, sd = s2_;
    const int32_t faces[4] = {a, c, b, d};
    EXPECT_EQ(close_shared_surfaces(4, faces, block_.gco_data), 0);
    EXPECT_EQ(row_gap(surface(sa)), 0.0);
    EXPECT_EQ(row_gap(surface(sb)), 0.0);
    EXPECT_NEAR(row_gap(surface(sc)), 0.05, 1e-12);
    EXPECT_NEAR(row_gap(surface(sd)), 0.0005, 1e-12);
}

}  // namespace
