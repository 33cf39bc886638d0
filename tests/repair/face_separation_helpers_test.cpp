// Face-separation helpers: the sewing tolerance is read from a double row
// only; at every cube corner the first face corner that reaches it takes a
// vertex of its own with that corner's two edges and the old vertex keeps
// the third, so that each corner splits once and every edge still names
// vertices that list it; a face's surface and edge curves land in another
// block coloured, free-standing, one layer each, an edge used twice copied
// twice; an edge id copies nothing.
#include "repair/face_separation_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/test_progress_file.h"

namespace {

class SeparationHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.screenprint = 0;
        ASSERT_TRUE(progress_.open("separation_helpers_"));
    }
    void TearDown() override {
        progress_.close();
        free_gco_block(&block_);
        free_gco_block(&target_);
        reset_run_options(run_options);
    }
    gco_block block_ = make_test_block(128);
    gco_block target_ = make_test_block(2);
    TestProgressFile progress_;
};

TEST_F(SeparationHelpers, SewingToleranceFromItsDoubleRow) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    double value = -1;
    EXPECT_EQ(get_sewing_tolerance(block_.gco_data, cube.solid, &value), 0);
    EXPECT_EQ(value, -1);
    ASSERT_EQ(set_sewing_tolerance_attribute(block_.gco_data, cube.solid, 0.025), 0);
    EXPECT_EQ(get_sewing_tolerance(block_.gco_data, cube.solid, &value), 1);
    EXPECT_EQ(value, 0.025);
    // Another entity's rows are not the solid's.
    EXPECT_EQ(get_sewing_tolerance(block_.gco_data, cube.faces[0], &value), 0);
    EXPECT_EQ(get_sewing_tolerance(block_.gco_data, -1, &value), 0);
    EXPECT_EQ(get_sewing_tolerance(nullptr, cube.solid, &value), 0);
}

TEST_F(SeparationHelpers, SewingToleranceRowOfAnotherValueTypeIsNotRead) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    ASSERT_EQ(add_int_attribute_k_u(block_.gco_data, cube.solid, ATTR_KEY_SEWING_TOLERANCE, "SEWING_TOLERANCE", 7,
                                    ATTR_KNOWN),
              0);
    double value = -1;
    EXPECT_EQ(get_sewing_tolerance(block_.gco_data, cube.solid, &value), 0);
    EXPECT_EQ(value, -1);
}

// The corners of every face: for each vertex of a solid's faces, whether each
// edge it lists names it, and each edge's vertices list the edge.
void expect_edges_and_vertices_agree(const gco_block& b, const TestSolid& solid, int32_t first_new, int32_t last) {
    for (int32_t e : solid.edges) {
        const auto* edge = object<gco_edge>(b, e);
        for (int m = 0; m < 2; ++m) {
            const auto* v = object<gco_vertex>(b, edge->vertid[m]);
            ASSERT_NE(v, nullptr);
            EXPECT_NE(std::find(v->edgelist, v->edgelist + v->ncurves, e), v->edgelist + v->ncurves)
                << "edge " << e << " vertex " << edge->vertid[m];
        }
    }
    std::vector<int32_t> all = solid.vertices;
    for (int32_t id = first_new; id < last; ++id) all.push_back(id);
    for (int32_t id : all) {
        const auto* v = object<gco_vertex>(b, id);
        for (int32_t i = 0; i < v->ncurves; ++i) {
            const auto* edge = object<gco_edge>(b, v->edgelist[i]);
            EXPECT_TRUE(edge->vertid[0] == id || edge->vertid[1] == id) << "vertex " << id;
        }
    }
}

TEST_F(SeparationHelpers, EachCubeCornerSplitsOnceAtTheFirstFaceCornerReachingIt) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    for (int32_t v : cube.vertices) block_.gco_data[v].he_id = 500 + v;
    const int32_t before = block_.num_ents;
    const auto* face0 = object<gco_face>(block_, cube.faces[0]);
    const int32_t first_use = face0->edgeptr[0], last_use = face0->edgeptr[3];
    const auto* first_edge = object<gco_edge>(block_, first_use);
    const int32_t corner = face0->direction[0] < 1 ? first_edge->vertid[1] : first_edge->vertid[0];
    double at[3];
    std::copy(object<gco_vertex>(block_, corner)->org, object<gco_vertex>(block_, corner)->org + 3, at);

    ASSERT_EQ(split_multi_edge_vertices(&block_, cube.solid), 0);
    ASSERT_EQ(block_.num_ents, before + 8);
    // The first new vertex is face 0's first corner: its two edges, the old
    // vertex's position, header and he_id, owned by the solid.
    const auto* made = object<gco_vertex>(block_, before);
    ASSERT_EQ(made->ncurves, 2);
    EXPECT_EQ(made->edgelist[0], first_use);
    EXPECT_EQ(made->edgelist[1], last_use);
    EXPECT_EQ(made->solid, cube.solid);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(made->org[i], at[i]);
    EXPECT_EQ(block_.gco_data[before].he_id, 500 + corner);
    ASSERT_NE(block_.gco_data[before].header, nullptr);
    EXPECT_EQ(block_.gco_data[before].header->entity_type, GCO_VERTEX);
    const auto* old_corner = object<gco_vertex>(block_, corner);
    ASSERT_EQ(old_corner->ncurves, 1);
    EXPECT_NE(old_corner->edgelist[0], first_use);
    EXPECT_NE(old_corner->edgelist[0], last_use);
    // Every old vertex keeps one edge; every new one has two.
    for (int32_t v : cube.vertices) EXPECT_EQ(object<gco_vertex>(block_, v)->ncurves, 1);
    for (int32_t v = before; v < block_.num_ents; ++v) EXPECT_EQ(object<gco_vertex>(block_, v)->ncurves, 2);
    expect_edges_and_vertices_agree(block_, cube, before, block_.num_ents);
    // Nothing is left to split.
    ASSERT_EQ(split_multi_edge_vertices(&block_, cube.solid), 0);
    EXPECT_EQ(block_.num_ents, before + 8);
}

TEST_F(SeparationHelpers, LoopEndingInANullUsePairsTheFirstCornerWithItsLastEdge) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // Face 0 gets a collapsed side (a null use) after its four edges.
    gco_face* old_face = object<gco_face>(block_, cube.faces[0]);
    gco_face* face = create_face(2100, static_cast<int>(cube.solid), static_cast<int>(old_face->surfid), 1, 5, 1);
    face->nedges[0] = 5;
    for (int i = 0; i < 4; ++i) {
        face->edgeptr[i] = old_face->edgeptr[i];
        face->direction[i] = old_face->direction[i];
    }
    free_face(&old_face);
    block_.gco_data[cube.faces[0]].entity = face;
    const int32_t before = block_.num_ents;
    ASSERT_EQ(split_multi_edge_vertices(&block_, cube.solid), 0);
    ASSERT_EQ(block_.num_ents, before + 8);
    const auto* made = object<gco_vertex>(block_, before);
    ASSERT_EQ(made->ncurves, 2);
    EXPECT_EQ(made->edgelist[0], face->edgeptr[0]);
    EXPECT_EQ(made->edgelist[1], face->edgeptr[3]);
    expect_edges_and_vertices_agree(block_, cube, before, block_.num_ents);
}

TEST_F(SeparationHelpers, SplittingGrowsAFullBlock) {
    gco_block tight = make_test_block(1);
    const TestSolid cube = append_test_cube(&tight, 1.0);
    tight.max_ents = tight.num_ents;   // no spare slot: the first split must grow the array
    const int32_t before = tight.num_ents;
    EXPECT_EQ(split_multi_edge_vertices(&tight, cube.solid), 0);
    EXPECT_EQ(tight.num_ents, before + 8);
    expect_edges_and_vertices_agree(tight, cube, before, tight.num_ents);
    free_gco_block(&tight);
}

TEST_F(SeparationHelpers, SplittingSomethingOtherThanASolidChangesNothing) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    const int32_t before = block_.num_ents;
    EXPECT_EQ(split_multi_edge_vertices(&block_, cube.faces[0]), 0);
    EXPECT_EQ(split_multi_edge_vertices(&block_, block_.num_ents + 3), 0);
    EXPECT_EQ(split_multi_edge_vertices(nullptr, 1), 0);
    EXPECT_EQ(block_.num_ents, before);
}

TEST_F(SeparationHelpers, BrokenIdsInTheLoopsAreStepped) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    auto* face = object<gco_face>(block_, cube.faces[0]);
    face->edgeptr[1] = block_.num_ents + 40;
    object<gco_edge>(block_, face->edgeptr[2])->vertid[0] = -7;
    EXPECT_EQ(split_multi_edge_vertices(&block_, cube.solid), 0);
}

TEST_F(SeparationHelpers, FaceGeometryLandsColouredOneLayerEach) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    int32_t layer = 7;
    ASSERT_EQ(copy_face_geometry_coloured(&target_, &layer, &block_, cube.faces[0]), 0);
    EXPECT_EQ(layer, 12);
    ASSERT_EQ(target_.num_ents, 5);
    EXPECT_EQ(slot_entity_type(target_.gco_data, 0), GCO_PLANE);
    for (int32_t id = 0; id < 5; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(target_.gco_data[id].header->usage, 'n');
        EXPECT_EQ(target_.gco_data[id].header->layer_number, 7 + id);
        int32_t c0 = 0, c1 = 0;
        ASSERT_EQ(get_colour_attribute(target_.gco_data, id, &c0, &c1), 0);
        EXPECT_EQ(c0, 100);
        EXPECT_EQ(c1, id == 0 ? 0x00FF00 : 0xFF0000);
        EXPECT_EQ(slot_entity_type(target_.gco_data, id), id == 0 ? GCO_PLANE : GCO_STRING);
    }
    // The curves follow the uses.
    const auto* face = object<gco_face>(block_, cube.faces[0]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(target_.gco_data[1 + i].he_id,
                  block_.gco_data[object<gco_edge>(block_, face->edgeptr[i])->curvid].he_id);
    // The source keeps its own colours (none).
    int32_t c0 = 0, c1 = 0;
    EXPECT_EQ(get_colour_attribute(block_.gco_data, cube.surfaces[0], &c0, &c1), -1);
}

TEST_F(SeparationHelpers, EdgeUsedTwiceIsCopiedTwice) {
    const TestSolid cylinder = append_psurface_cylinder(&block_, 5.0, 3.0);
    int32_t layer = 1;
    ASSERT_EQ(copy_face_geometry_coloured(&target_, &layer, &block_, cylinder.faces[0]), 0);
    EXPECT_EQ(target_.num_ents, 5);
    EXPECT_EQ(slot_entity_type(target_.gco_data, 0), GCO_PSURFACE);
    EXPECT_EQ(target_.gco_data[2].he_id, target_.gco_data[4].he_id);
}

TEST_F(SeparationHelpers, EdgeIdCopiesNothing) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    int32_t layer = 3;
    const int32_t slots = target_.max_ents;
    EXPECT_EQ(copy_face_geometry_coloured(&target_, &layer, &block_, cube.edges[0]), -1);
    EXPECT_EQ(copy_face_geometry_coloured(&target_, &layer, &block_, block_.num_ents + 1), -1);
    EXPECT_EQ(copy_face_geometry_coloured(&target_, &layer, &block_, -1), -1);
    EXPECT_EQ(copy_face_geometry_coloured(&target_, nullptr, &block_, cube.faces[0]), -1);
    EXPECT_EQ(target_.num_ents, 0);
    EXPECT_EQ(target_.max_ents, slots);
    EXPECT_EQ(layer, 3);
}

TEST_F(SeparationHelpers, IdsThatNameNothingArePassedOverWithAMessage) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    auto* face = object<gco_face>(block_, cube.faces[0]);
    face->edgeptr[1] = block_.num_ents + 9;
    object<gco_edge>(block_, face->edgeptr[2])->curvid = cube.solid;   // a solid is not copied alone
    object<gco_edge>(block_, face->edgeptr[3])->curvid = cube.faces[1];   // nor a face
    face->surfid = -5;
    int32_t layer = 0;
    EXPECT_EQ(copy_face_geometry_coloured(&target_, &layer, &block_, cube.faces[0]), 0);
    EXPECT_EQ(target_.num_ents, 1);
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(slot_entity_type(target_.gco_data, 0), GCO_STRING);
    // The slot a failed copy was tried in is left unused for the next.
    EXPECT_EQ(target_.gco_data[1].header, nullptr);
    EXPECT_EQ(target_.gco_data[1].he_id, -1);
    const std::string log = progress_.written();
    EXPECT_NE(log.find("Error trying to copy surface id -5"), std::string::npos) << log;
    EXPECT_NE(log.find("Error trying to copy curve of edge id " + std::to_string(block_.num_ents + 9)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Error trying to copy curve id " + std::to_string(cube.solid)), std::string::npos) << log;
    EXPECT_NE(log.find("Error trying to copy curve id " + std::to_string(cube.faces[1])), std::string::npos) << log;
}

TEST_F(SeparationHelpers, CopyIntoTheSameBlockGrowsItSafely) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    block_.max_ents = block_.num_ents;   // appending must grow the array the face is read from
    const int32_t before = block_.num_ents;
    int32_t layer = 0;
    ASSERT_EQ(copy_face_geometry_coloured(&block_, &layer, &block_, cube.faces[2]), 0);
    EXPECT_EQ(block_.num_ents, before + 5);
    EXPECT_EQ(slot_entity_type(block_.gco_data, before), GCO_PLANE);
}

}  // namespace
