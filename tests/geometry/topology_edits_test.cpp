// In-place topology edits of the repair toolbox: a loop taken out of a face,
// an edge found in a face's loops, the previous edge entry of a loop, the
// neighbour of an edge at a vertex, an edge id taken out of a vertex's list;
// and the topology of a solid after a face is deleted from it.
#include <gtest/gtest.h>

#include <vector>

#include "base/run_options.h"

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/entity_deletion.h"
#include "geometry/face_entry_curves.h"
#include "geometry/loop_uv_periods.h"
#include "geometry/solid_face_deletion.h"
#include "geometry/topology_lists.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"
#include "support/topology_invariants.h"

namespace {

// A face with the given loops (edge ids, 0 or negated vertex ids), every
// entry running along its edge, each entry with a (u, v) line of its own.
gco_face* make_loops_face(const std::vector<std::vector<int32_t>>& loops) {
    int total = 0;
    for (const auto& l : loops) total += static_cast<int>(l.size());
    gco_face* face = create_face(2100, 0, 0, static_cast<int>(loops.size()), total, 1);
    int at = 0;
    for (size_t d = 0; d < loops.size(); ++d) {
        face->nedges[d] = static_cast<int32_t>(loops[d].size());
        for (int32_t e : loops[d]) {
            face->edgeptr[at] = e;
            face->direction[at] = 1;
            create_uv_line(at, 0, at + 1, 0, &face->curvelist[at]);
            ++at;
        }
    }
    return face;
}

void release_face(gco_face* face) { free_face(&face); }

std::vector<int32_t> entries(const gco_face* face) {
    int n = face_entry_count(face);
    return std::vector<int32_t>(face->edgeptr, face->edgeptr + (n > 0 ? n : 0));
}

TEST(RemoveFaceDomain, TheLoopsEntriesAndCountGoAndTheLaterLoopsMoveDown) {
    gco_face* face = make_loops_face({{1, 2, 3}, {4, 5}, {6}});
    gco_pcurve* kept = face->curvelist[5];
    ASSERT_EQ(remove_face_domain(1, face), 0);
    EXPECT_EQ(face->ndom, 2);
    EXPECT_EQ(face->nedges[0], 3);
    EXPECT_EQ(face->nedges[1], 1);
    EXPECT_EQ(entries(face), (std::vector<int32_t>{1, 2, 3, 6}));
    EXPECT_EQ(face->curvelist[3], kept);
    EXPECT_EQ(face->curvelist[4], nullptr);
    release_face(face);
}

TEST(RemoveFaceDomain, AnIndexEqualToNdomOrBeyondGivesMinusThreeAndChangesNothing) {
    gco_face* face = make_loops_face({{1, 2}, {3}});
    const int32_t saved = run_options.errors;
    run_options.errors = 1;
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("domain_"));
    for (int32_t d : {2, 3, -1}) EXPECT_EQ(remove_face_domain(d, face), -3) << d;
    const std::string log = progress.written();
    progress.close();
    run_options.errors = saved;
    EXPECT_NE(log.find("Error - face domain removal is required for a non"), std::string::npos) << log;
    EXPECT_NE(log.find("existing face domain\n"), std::string::npos) << log;
    EXPECT_EQ(face->ndom, 2);
    EXPECT_EQ(entries(face), (std::vector<int32_t>{1, 2, 3}));
    for (int k = 0; k < 3; ++k) EXPECT_NE(face->curvelist[k], nullptr);
    release_face(face);
}

TEST(LoopFindEdge, TheFirstUseWithItsLoopAndPositionsOrMinusOne) {
    gco_face* face = make_loops_face({{1, 2, 3}, {4, 2}});
    int32_t loop = 9, position = 9, entry = 9;
    ASSERT_EQ(loop_find_edge(face, 2, &loop, &position, &entry), 0);
    EXPECT_EQ(loop, 0);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(entry, 1);
    ASSERT_EQ(loop_find_edge(face, 4, &loop, &position, &entry), 0);
    EXPECT_EQ(loop, 1);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(entry, 3);
    EXPECT_EQ(loop_find_edge(face, 7, &loop, &position, &entry), -1);
    EXPECT_EQ(loop, -1);
    release_face(face);
}

TEST(LoopPreviousEdge, CyclicStepsOverEmptyEntriesNeedThreeEntries) {
    struct Row {
        std::vector<int32_t> loop;
        int32_t entry;
        int32_t expected;   // -1: none
    };
    const Row rows[] = {
        {{1, 2, 3}, 1, 0},    // the entry before
        {{1, 2, 3}, 0, 2},    // the first entry: the last
        {{1, 0, 3}, 2, 0},    // an empty entry before: the one before that
        {{0, 2, 3}, 1, 2},    // second entry after an empty first: the last
        {{0, 2}, 1, -1},      // ... not in a loop of two
        {{1, 2, 0}, 0, 1},    // first entry, last empty: the one before the last
        {{1, 0}, 0, -1},      // ... not in a loop of two
        {{5}, 0, 0},          // a loop of one: the entry itself
    };
    for (const Row& r : rows) {
        gco_face* face = make_loops_face({r.loop});
        int32_t previous = -7;
        const int status = loop_previous_edge(face, r.entry, 0, 0, static_cast<int32_t>(r.loop.size()) - 1, &previous);
        if (r.expected < 0) {
            EXPECT_EQ(status, -1) << r.entry;
        } else {
            EXPECT_EQ(status, 0) << r.entry;
            EXPECT_EQ(previous, r.expected) << r.entry;
        }
        release_face(face);
    }
    gco_face* face = make_loops_face({{1, 2, 3}});
    int32_t previous = 0;
    EXPECT_EQ(loop_previous_edge(face, 3, 0, 0, 2, &previous), -1);   // outside the loop
    EXPECT_EQ(loop_previous_edge(face, 1, 1, 0, 2, &previous), -1);   // no such loop
    release_face(face);
}

class TopologyEditsCube : public ::testing::Test {
protected:
    void SetUp() override {
        block_ = make_test_block(64);
        cube_ = append_test_cube(&block_);
    }
    void TearDown() override { free_gco_block(&block_); }
    gco_block block_{};
    TestSolid cube_;
};

TEST_F(TopologyEditsCube, TheNeighbourOfAnEdgeAtEachOfItsVerticesIsTheNextOrPreviousEdgeOfTheLoop) {
    const int32_t face_id = cube_.faces[0];
    const gco_face* face = object<gco_face>(block_, face_id);
    ASSERT_EQ(face->nedges[0], 4);
    for (int k = 0; k < 4; ++k) {
        const int32_t e = face->edgeptr[k];
        const gco_edge* edge = object<gco_edge>(block_, e);
        const bool forward = face->direction[k] >= 1;
        // The vertex where the loop arrives at entry k meets the entry before.
        const int32_t arrive = forward ? edge->vertid[0] : edge->vertid[1];
        const int32_t leave = forward ? edge->vertid[1] : edge->vertid[0];
        int32_t other = 0;
        ASSERT_EQ(find_edge_vertex_index(block_.gco_data, face_id, e, arrive, &other), 0);
        EXPECT_EQ(other, face->edgeptr[(k + 3) % 4]);
        ASSERT_EQ(find_edge_vertex_index(block_.gco_data, face_id, e, leave, &other), 0);
        EXPECT_EQ(other, face->edgeptr[(k + 1) % 4]);
    }
    int32_t other = 0;
    EXPECT_EQ(find_edge_vertex_index(block_.gco_data, face_id, face->edgeptr[0], cube_.vertices[7], &other), -1);
    EXPECT_EQ(find_edge_vertex_index(block_.gco_data, face_id, cube_.faces[1], cube_.vertices[0], &other), -1);
}

TEST_F(TopologyEditsCube, AnEdgeIdListedTwiceGoesTwiceAndOneNotListedChangesNothing) {
    gco_vertex* v = object<gco_vertex>(block_, cube_.vertices[0]);
    ASSERT_EQ(v->ncurves, 3);
    const int32_t a = v->edgelist[0], b = v->edgelist[1], c = v->edgelist[2];
    v->edgelist[2] = a;
    ASSERT_EQ(int_array_remove_value(v, a), 0);
    EXPECT_EQ(v->ncurves, 1);
    EXPECT_EQ(v->edgelist[0], b);
    ASSERT_EQ(int_array_remove_value(v, c), 0);
    EXPECT_EQ(v->ncurves, 1);
}

TEST_F(TopologyEditsCube, AfterFacesAreDeletedTheTopologyOfTheOpenSolidStillHolds) {
    ASSERT_EQ(join_violations(solid_topology_violations(&block_, cube_.solid)), "");
    ASSERT_EQ(delete_solid_face(block_.gco_data, block_.num_ents, cube_.faces[1]), 0);
    // The open solid's boundary edges are used once, by their one face.
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, cube_.solid)), "");
    EXPECT_EQ(join_violations(block_topology_violations(&block_)), "");
    ASSERT_EQ(delete_solid_face(block_.gco_data, block_.num_ents, cube_.faces[0]), 0);
    EXPECT_EQ(join_violations(block_topology_violations(&block_)), "");
    EXPECT_EQ(object<gco_brep>(block_, cube_.solid)->nfaces[0], 4);
}

TEST_F(TopologyEditsCube, TheCheckerFindsAnEdgePointingAtADeletedVertex) {
    gco_edge* edge = object<gco_edge>(block_, cube_.edges[0]);
    const int32_t v = edge->vertid[0];
    block_.gco_data[v].he_id = -1;
    block_.gco_data[v].tg_id = -999;
    const std::string report = join_violations(solid_topology_violations(&block_, cube_.solid));
    EXPECT_NE(report.find("is no live vertex"), std::string::npos) << report;
}

// A rectangle a x b in (u, v) from four straight lines, counter-clockwise or
// clockwise.
gco_face* rectangle_face(double a, double b, bool counter_clockwise) {
    gco_face* face = create_face(2100, 0, 0, 1, 4, 1);
    face->nedges[0] = 4;
    double corners[5][2] = {{0, 0}, {a, 0}, {a, b}, {0, b}, {0, 0}};
    if (!counter_clockwise) {
        corners[1][0] = 0;
        corners[1][1] = b;
        corners[3][0] = a;
        corners[3][1] = 0;
    }
    for (int k = 0; k < 4; ++k) {
        face->edgeptr[k] = k + 1;
        create_uv_line(corners[k][0], corners[k][1], corners[k + 1][0], corners[k + 1][1], &face->curvelist[k]);
    }
    return face;
}

TEST(LoopUvArea, ACounterClockwiseRectangleGivesMinusTwiceItsAreaAlongUAndPlusAlongV) {
    const double a = 3.0, b = 2.0;
    gco_face* ccw = rectangle_face(a, b, true);
    gco_face* cw = rectangle_face(a, b, false);
    double value = 0.0;
    ASSERT_EQ(loop_uv_area(ccw, 0, 1, 1, &value), 0);
    EXPECT_NEAR(value, -2 * a * b, 1e-9);
    ASSERT_EQ(loop_uv_area(ccw, 0, 1, 2, &value), 0);
    EXPECT_NEAR(value, 2 * a * b, 1e-9);
    ASSERT_EQ(loop_uv_area(cw, 0, 1, 1, &value), 0);
    EXPECT_NEAR(value, 2 * a * b, 1e-9);
    // A gap closed by the straight connection: the last line left out.
    free_pcurve(&ccw->curvelist[3]);
    ASSERT_EQ(loop_uv_area(ccw, 0, 1, 1, &value), 0);
    EXPECT_NEAR(value, -2 * a * b, 1e-9);
    // Open along v: the missing closing side, from (0, b) down to (0, 0),
    // would have added (0 + 0)(0 - b) = 0; the side from (a, b) to (0, b),
    // now a connection, still counts.
    ASSERT_EQ(loop_uv_area(ccw, 0, 0, 2, &value), 0);
    EXPECT_NEAR(value, 2 * a * b, 1e-9);
    EXPECT_EQ(loop_uv_area(ccw, 1, 1, 1, &value), -1);
    release_face(ccw);
    release_face(cw);
}

TEST_F(TopologyEditsCube, AnEdgeCurveOfAnUnsupportedTypeGetsBothMessagesAndNoUvCurve) {
    const int32_t saved = run_options.errors;
    run_options.errors = 1;
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("uv_type_"));
    double ends[6];
    gco_pcurve* out = nullptr;
    EXPECT_EQ(make_face_edge_uv_pcurve(block_.gco_data, cube_.surfaces[0], cube_.vertices[0], 1, ends, &out), -1);
    const std::string log = progress.written();
    progress.close();
    run_options.errors = saved;
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(log.find("Error in creation of edge curve "), std::string::npos) << log;
    EXPECT_NE(log.find("- unsupported curve type 23\n"), std::string::npos) << log;
}

TEST_F(TopologyEditsCube, DeletingASlotTwiceOnlyRewritesItsMarks) {
    const int32_t curve = cube_.curves[0];
    const double tol[1] = {0.5};
    ASSERT_EQ(attach_double_attribute(block_.gco_data, curve, 5001, "EDGE_TOL", 1, tol), 0);
    ASSERT_EQ(delete_gco_entity(block_.gco_data, curve), 0);
    const gco_data& slot = block_.gco_data[curve];
    EXPECT_EQ(slot.entity, nullptr);
    EXPECT_EQ(slot.attributes, nullptr);
    ASSERT_NE(slot.header, nullptr);   // the header stays, of type 0
    EXPECT_EQ(slot.header->entity_type, 0);
    EXPECT_EQ(slot.he_id, -1);
    EXPECT_EQ(slot.tg_id, -999);
    ASSERT_EQ(delete_gco_entity(block_.gco_data, curve), 0);   // nothing is freed again
    EXPECT_EQ(slot.he_id, -1);
    EXPECT_EQ(slot.tg_id, -999);
    EXPECT_EQ(delete_gco_entity(block_.gco_data, -1), -1);
    EXPECT_NE(join_violations(solid_topology_violations(&block_, cube_.solid)).find("is no live curve"), std::string::npos);
}

}  // namespace
