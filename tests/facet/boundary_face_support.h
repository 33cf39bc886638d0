// Test helpers of the boundary polygon code: a surface block with edge
// records made from (u, v) point lists, and a test fixture that reads what
// the message log wrote during the test.
#ifndef KW_TESTS_FACET_BOUNDARY_FACE_SUPPORT_H
#define KW_TESTS_FACET_BOUNDARY_FACE_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_options.h"
#include "facet/facet_records.h"
#include "gco/gco_types.h"
#include "support/test_progress_file.h"

namespace boundarytest {

// Errors on and a progress file of the test's own, read back by log().
class LoggedTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(progress_.open("boundary_"));
        saved_errors_ = run_options.errors;
        run_options.errors = 1;
    }
    void TearDown() override {
        run_options.errors = saved_errors_;
        progress_.close();
    }
    std::string log() const { return progress_.written(); }

    TestProgressFile progress_;
    int32_t saved_errors_ = 0;
};

// Edge records and one surface block made from (u, v) point lists. Every edge
// lies on block 0 as its first face; its points get store indices given by
// the caller for the ends and fresh ones inside.
struct Face {
    std::vector<std::vector<int32_t>> ipts;
    std::vector<std::vector<double>> uv;
    std::vector<facet_edge_record> edges;
    std::vector<int32_t> nedges, edge_list;
    std::vector<double> uvals{0.0, 0.5, 1.0}, vvals{0.0, 0.5, 1.0};
    facet_surface_block block{};
    int next_point = 100;

    // An edge whose curve runs through pts (u, v pairs) from store point a to
    // b; `forward` false makes the face's curve range run backwards.
    int add_edge(const std::vector<double>& pts, int a, int b, bool forward = true) {
        const int n = static_cast<int>(pts.size() / 2);
        std::vector<int32_t> ip(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) ip[static_cast<size_t>(i)] = i == 0 ? a : (i == n - 1 ? b : next_point++);
        std::vector<double> both(pts);
        both.resize(4 * static_cast<size_t>(n), 0.0);
        ipts.push_back(ip);
        uv.push_back(both);
        facet_edge_record e{};
        e.curvid = 500 + static_cast<int>(edges.size());
        e.npts = n;
        e.face_block[0] = 0;
        e.face_block[1] = -1;
        e.tpt[0] = forward ? 0.0 : 1.0;
        e.tpt[1] = forward ? 1.0 : 0.0;
        edges.push_back(e);
        return static_cast<int>(edges.size()) - 1;
    }
    // Loops of record indices; wires the block and the record pointers.
    void set_loops(const std::vector<std::vector<int>>& loops, int surface_type = GCO_PSURFACE) {
        nedges.clear();
        edge_list.clear();
        std::vector<int32_t> recs;
        for (const auto& l : loops) {
            nedges.push_back(static_cast<int32_t>(l.size()));
            for (int r : l) {
                edge_list.push_back(1000 + r);
                recs.push_back(r);
            }
        }
        edge_list.insert(edge_list.end(), recs.begin(), recs.end());
        for (size_t i = 0; i < edges.size(); ++i) {
            edges[i].ipts = ipts[i].data();
            edges[i].uv = uv[i].data();
        }
        block.surfid = 77;
        block.surface_type = surface_type;
        block.dirn = 1;
        block.ndom = static_cast<int32_t>(nedges.size());
        block.nedges = nedges.data();
        block.edges = edge_list.data();
        block.nuvals = static_cast<int32_t>(uvals.size());
        block.nvvals = static_cast<int32_t>(vvals.size());
        block.uvals = uvals.data();
        block.vvals = vvals.data();
    }
};

}  // namespace boundarytest

#endif
