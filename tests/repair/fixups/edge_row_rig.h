// Test rig of the edge refits: a block with vertex and edge rows built from
// points and curves, as the edge pass would hand them to a fix.
#ifndef KW_TESTS_REPAIR_FIXUPS_EDGE_ROW_RIG_H
#define KW_TESTS_REPAIR_FIXUPS_EDGE_ROW_RIG_H

#include <gtest/gtest.h>

#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"

class EdgeRowRig : public ::testing::Test {
protected:
    void SetUp() override { block_ = make_test_block(32); }
    void TearDown() override { free_gco_block(&block_); }
    int32_t vertex_row(const CPoint& p) {
        gco_vertex* v = create_vertex(-1);
        for (int k = 0; k < 3; ++k) v->org[k] = p[k];
        vertices_.push_back(vertex_gap_row{});
        vertices_.back().vertex = append_test_entity(&block_, GCO_VERTEX, v);
        return static_cast<int32_t>(vertices_.size()) - 1;
    }
    // An edge row over the curve between two vertex rows on surfaces a, b.
    edge_gap_row edge_row(int32_t curve, int32_t vs, int32_t ve, int32_t a = -1, int32_t b = -1) {
        gco_edge* e = create_edge(-1);
        e->curvid = curve;
        e->vertid[0] = vertices_[vs].vertex;
        e->vertid[1] = vertices_[ve].vertex;
        edge_gap_row r;
        r.edge = append_test_entity(&block_, GCO_EDGE, e);
        r.start_vertex_row = vs;
        r.end_vertex_row = ve;
        r.surface_a = a;
        r.surface_b = b;
        return r;
    }
    int32_t add(int type, void* object) { return append_test_entity(&block_, type, object); }
    gco_vertex* vertex(int32_t row) { return object<gco_vertex>(block_, vertices_[row].vertex); }
    const vertex_gap_row* rows() const { return vertices_.data(); }
    int32_t row_count() const { return static_cast<int32_t>(vertices_.size()); }
    gco_block block_{};
    std::vector<vertex_gap_row> vertices_;
};

#endif
