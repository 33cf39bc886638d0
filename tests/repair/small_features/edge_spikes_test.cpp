// Edge spikes: a spike that folds back over its whole neighbour goes with
// it, one that ends inside its neighbour is cut off there, a spike shorter
// than the tolerance is deleted as a short edge, and the face's edge-edge
// widths are re-measured and rewritten.
#include "repair/small_features/edge_spikes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "repair/face_checks.h"
#include "small_features_rig.h"
#include "support/face_check_faces.h"

namespace {

constexpr double kSpikeTol = 0.01;

class EdgeSpikes : public SmallFeatureRig {
protected:
    // The square 0..4 whose top side runs from (4, 4) to P = (2, 4), then a
    // spike down to T = (2, tip) and back up to back = (2, back_y), then on
    // to (0, 4): loop 0, 1, 2, P, T, [back], 6.
    void spike_face(double tip, double back_y, bool uv = true) {
        std::vector<std::array<double, 2>> pts = {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, tip}, {2, back_y}, {0, 4}};
        const bool fold = back_y == 4.0;
        face_ = append_planar_test_face(&block_, pts, {fold ? std::vector<int>{0, 1, 2, 3, 4, 3, 6}
                                                            : std::vector<int>{0, 1, 2, 3, 4, 5, 6}},
                                        uv);
    }
    std::vector<int32_t> uses() {
        const auto* f = get<gco_face>(face_.face);
        return std::vector<int32_t>(f->edgeptr, f->edgeptr + f->nedges[0]);
    }
    // The loop's corners follow one another: each use ends where the next
    // starts.
    void expect_closed_loop() {
        const auto* f = get<gco_face>(face_.face);
        const int n = f->nedges[0];
        for (int k = 0; k < n; ++k) {
            const auto* a = get<gco_edge>(f->edgeptr[k]);
            const auto* b = get<gco_edge>(f->edgeptr[(k + 1) % n]);
            const int32_t end = f->direction[k] > 0 ? a->vertid[1] : a->vertid[0];
            const int32_t start = f->direction[(k + 1) % n] > 0 ? b->vertid[0] : b->vertid[1];
            EXPECT_EQ(end, start) << "use " << k;
        }
    }
    std::vector<double> widths() {
        const auto* f = get<gco_face>(face_.face);
        std::vector<double> w(static_cast<std::size_t>(f->nedges[0]), 2.0 * kSpikeTol);
        for (int k = 0; k < f->nedges[0]; ++k) {
            double v = 0.0;
            if (face_edge_edge_width(&block_, face_.face, k, kSpikeTol, &v) == 0 && v < kSpikeTol) w[k] = v;
        }
        return w;
    }
    int rows(int32_t id, int key) {
        int n = 0, index = -1;
        while (find_next_attribute_by_key(block_.gco_data, id, key, &index) == 0) ++n;
        return n;
    }
    TestPlanarFace face_;
};

TEST_F(EdgeSpikes, ASpikeOverItsWholeNeighbourGoesWithIt) {
    spike_face(2.0, 4.0);
    const std::vector<int32_t> before = uses();
    ASSERT_EQ(before.size(), 7u);
    const int32_t spike = before[3], back = before[4];
    EXPECT_EQ(fix_edge_spike(&block_, face_.face, 3, kSpikeTol), 0);
    const std::vector<int32_t> after = uses();
    EXPECT_EQ(after.size(), 5u);
    EXPECT_EQ(std::count(after.begin(), after.end(), spike), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), back), 0);
    EXPECT_FALSE(live(back));
    expect_closed_loop();
}

TEST_F(EdgeSpikes, ASpikeEndingInsideItsNeighbourIsCutOffThere) {
    // Down from P to T = (2, 1), back up only to (2, 3): the second edge is
    // the spike, its tip (2, 3) lies inside the first.
    spike_face(1.0, 3.0);
    const std::vector<int32_t> before = uses();
    const int32_t down = before[3], spike = before[4];
    EXPECT_EQ(fix_edge_spike(&block_, face_.face, 4, kSpikeTol), 0);
    const std::vector<int32_t> after = uses();
    EXPECT_EQ(after.size(), 6u);
    EXPECT_EQ(std::count(after.begin(), after.end(), spike), 0);
    ASSERT_EQ(std::count(after.begin(), after.end(), down), 1);
    // The first edge now ends at the spike's tip (2, 3).
    const auto* d = get<gco_edge>(down);
    const double* end = get<gco_vertex>(d->vertid[1])->org;
    EXPECT_NEAR(end[0], 2.0, 1e-9);
    EXPECT_NEAR(end[1], 3.0, 1e-9);
    expect_closed_loop();
}

TEST_F(EdgeSpikes, ASpikeShorterThanTheToleranceIsDeletedAsAShortEdgeNotFolded) {
    // The spike runs 0.004 down and back: its polyline is shorter than x.
    spike_face(4.0 - 0.004, 4.0);
    const std::vector<int32_t> before = uses();
    const int32_t spike = before[3], back = before[4];
    EXPECT_EQ(fix_edge_spike(&block_, face_.face, 3, kSpikeTol), 0);
    EXPECT_FALSE(live(spike));
    // A fold would have taken the neighbour too.
    EXPECT_TRUE(live(back));
    const std::vector<int32_t> after = uses();
    EXPECT_EQ(after.size(), 6u);
    EXPECT_EQ(std::count(after.begin(), after.end(), back), 1);
}

TEST_F(EdgeSpikes, AShortSpikeInASolidIsDeletedAndTheSolidStaysSound) {
    const NotchedCube c = notched_cube(0.5 * kSpikeTol / std::sqrt(2.0));
    build(c.points, c.edges, c.faces);
    const int32_t top = solid_.faces[1], short_edge = solid_.edges[13];
    const std::vector<int32_t> l = loop(top);
    const int32_t k = static_cast<int32_t>(std::find(l.begin(), l.end(), short_edge) - l.begin());
    ASSERT_LT(k, static_cast<int32_t>(l.size()));
    EXPECT_EQ(fix_edge_spike(&block_, top, k, kSpikeTol), 0);
    EXPECT_FALSE(live(short_edge));
    expect_sound();
}

TEST_F(EdgeSpikes, AnEdgeThatRunsAlongNoNeighbourIsLeftAlone) {
    spike_face(1.0, 3.0);
    const std::string before = fingerprint();
    for (const int32_t k : {0, 1, 2}) EXPECT_EQ(fix_edge_spike(&block_, face_.face, k, kSpikeTol), 0);
    EXPECT_EQ(fingerprint(), before);
    EXPECT_EQ(fix_edge_spike(&block_, face_.face, -1, kSpikeTol), -1);
    EXPECT_EQ(fix_edge_spike(&block_, face_.face, 7, kSpikeTol), -1);
    EXPECT_EQ(fix_edge_spike(&block_, face_.edges[0], 0, kSpikeTol), -1);
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(EdgeSpikes, TheFaceFixRemovesTheSpikeAndDropsTheWidthRow) {
    spike_face(2.0, 4.0);
    std::vector<double> w = widths();
    ASSERT_LT(w[3], kSpikeTol);
    ASSERT_EQ(attach_double_attribute(block_.gco_data, face_.face, kFaceEdgeEdgeWidthKey, "FACE_EDGE_EDGE_WIDTH",
                                      static_cast<int>(w.size()), w.data()),
              0);
    ASSERT_EQ(attach_double_attribute(block_.gco_data, face_.face, kFaceEdgeEdgeWidthKey, "FACE_EDGE_EDGE_WIDTH",
                                      static_cast<int>(w.size()), w.data()),
              0);
    capture();
    EXPECT_EQ(fix_face_all_edge_edge_width(&block_, face_.face, static_cast<int32_t>(w.size()), w.data(), kSpikeTol),
              0);
    const std::string log = progress_.written();
    EXPECT_NE(log.find("#AMSG00 Face " + std::to_string(face_.face) + " edge "), std::string::npos) << log;
    EXPECT_NE(log.find("Edge Spike FIXED"), std::string::npos) << log;
    EXPECT_EQ(uses().size(), 5u);
    EXPECT_EQ(rows(face_.face, kFaceEdgeEdgeWidthKey), 0);
    EXPECT_EQ(log.find("FACE_EDGE_EDGE_WIDTH added"), std::string::npos) << log;
}

TEST_F(EdgeSpikes, AWidthOfExactlyTheLimitIsNotFixedAndNarrowWidthsAreWrittenBack) {
    spike_face(2.0, 4.0);
    std::vector<double> w(7, 2.0 * kSpikeTol);
    w[3] = 1.001 * kSpikeTol;
    capture();
    EXPECT_EQ(fix_face_all_edge_edge_width(&block_, face_.face, 7, w.data(), kSpikeTol), 0);
    const std::string log = progress_.written();
    EXPECT_EQ(log.find("has edge-edge width value"), std::string::npos) << log;
    EXPECT_EQ(uses().size(), 7u);
    // The re-measure found the spike: its widths, and 2 x elsewhere.
    const std::vector<double> expected = widths();
    ASSERT_EQ(rows(face_.face, kFaceEdgeEdgeWidthKey), 1);
    int index = -1;
    ASSERT_EQ(find_attribute_by_key(block_.gco_data, face_.face, kFaceEdgeEdgeWidthKey, &index), 0);
    int count = 7;
    double stored[7];
    ASSERT_EQ(get_attribute_doubles(block_.gco_data, face_.face, index, &count, stored), 0);
    ASSERT_EQ(count, 7);
    for (int k = 0; k < 7; ++k) {
        EXPECT_DOUBLE_EQ(stored[k], expected[k]) << k;
        EXPECT_DOUBLE_EQ(w[k], expected[k]) << k;
    }
    EXPECT_LT(stored[3], kSpikeTol);
    EXPECT_DOUBLE_EQ(stored[0], 2.0 * kSpikeTol);
    EXPECT_NE(log.find("FACE_EDGE_EDGE_WIDTH added to face " + std::to_string(face_.face)), std::string::npos);
}

TEST_F(EdgeSpikes, ASpikeThatCannotBeFixedKeepsItsNarrowWidth) {
    // Without (u, v) curves the neighbour cannot be cut: the fix fails and
    // the rewritten row still holds the spike's width.
    spike_face(1.0, 3.0, false);
    std::vector<double> w = widths();
    ASSERT_LT(w[4], kSpikeTol);
    EXPECT_EQ(fix_face_all_edge_edge_width(&block_, face_.face, 7, w.data(), kSpikeTol), 0);
    EXPECT_EQ(uses().size(), 7u);
    EXPECT_EQ(rows(face_.face, kFaceEdgeEdgeWidthKey), 1);
    EXPECT_LT(w[4], kSpikeTol);
}

TEST_F(EdgeSpikes, ABufferOfOneValueIsNeverReadPastAndLosesTheRow) {
    spike_face(2.0, 4.0);
    std::vector<double> w = widths();
    ASSERT_EQ(attach_double_attribute(block_.gco_data, face_.face, kFaceEdgeEdgeWidthKey, "FACE_EDGE_EDGE_WIDTH", 7,
                                      w.data()),
              0);
    // A heap buffer of exactly one value: the sanitizer catches any read or
    // write past it.
    std::unique_ptr<double[]> one(new double[1]);
    one[0] = 2.0 * kSpikeTol;
    EXPECT_EQ(fix_face_all_edge_edge_width(&block_, face_.face, 1, one.get(), kSpikeTol), 0);
    EXPECT_EQ(rows(face_.face, kFaceEdgeEdgeWidthKey), 0);
    EXPECT_EQ(uses().size(), 7u);
}

TEST_F(EdgeSpikes, AFaceWhoseEveryUseIsANullEntryIsWalkedWithoutAFix) {
    spike_face(2.0, 4.0);
    auto* f = get<gco_face>(face_.face);
    for (int k = 0; k < f->nedges[0]; ++k) f->edgeptr[k] = 0;
    EXPECT_EQ(fix_edge_spike(&block_, face_.face, 3, kSpikeTol), -1);
    std::vector<double> w(7, 0.0);
    ASSERT_EQ(attach_double_attribute(block_.gco_data, face_.face, kFaceEdgeEdgeWidthKey, "FACE_EDGE_EDGE_WIDTH", 7,
                                      w.data()),
              0);
    const std::string before = fingerprint();
    capture();
    EXPECT_EQ(fix_face_all_edge_edge_width(&block_, face_.face, 7, w.data(), kSpikeTol), 0);
    EXPECT_EQ(progress_.written().find("Edge Spike FIXED"), std::string::npos);
    EXPECT_EQ(fingerprint(), before);
    // Nothing narrow was measured: the row is gone and every width is 2 x.
    EXPECT_EQ(rows(face_.face, kFaceEdgeEdgeWidthKey), 0);
    for (const double v : w) EXPECT_DOUBLE_EQ(v, 2.0 * kSpikeTol);
}

TEST_F(EdgeSpikes, DeleteAttributesByKeyTakesEveryRowOfTheKeyOnly) {
    spike_face(2.0, 4.0);
    const double v[2] = {1.0, 2.0};
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(attach_double_attribute(block_.gco_data, face_.face, 5026, "FACE_EDGE_EDGE_WIDTH", 2, v), 0);
    ASSERT_EQ(attach_double_attribute(block_.gco_data, face_.face, 5025, "FACE_SLIVER_WIDTH", 1, v), 0);
    EXPECT_EQ(delete_attributes_by_key(&block_, face_.face, 5026), 0);
    EXPECT_EQ(rows(face_.face, 5026), 0);
    EXPECT_EQ(rows(face_.face, 5025), 1);
    // No list, a negative id, an id past the block: nothing to do.
    EXPECT_EQ(delete_attributes_by_key(&block_, face_.edges[0], 5026), 0);
    EXPECT_EQ(delete_attributes_by_key(&block_, -4, 5026), 0);
    EXPECT_EQ(delete_attributes_by_key(&block_, block_.num_ents + 10, 5026), 0);
    EXPECT_EQ(delete_attributes_by_key(nullptr, 1, 5026), 0);
}

}  // namespace
