// Edge tolerance improvement on a cube whose edge curves were pushed off
// their faces: only sharp edges (type and form 1) whose stored tolerance
// exceeds the limit are rebuilt on the intersection of their two planes, the
// progress report appears only when asked for, and entities of the wrong
// kind are refused.
#include "repair/edge_tolerance_improvement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

namespace {

// A cube of side 10 with two of its edges moved off both their faces by 0.02
// along the sum of the faces' normals; each carries "EDGE_TOL" 0.05 and
// "EDGE_TYPE_AND_FORM" 1 (sharp) or 101 (tangent).
struct ImproveCase {
    gco_block block = make_test_block(128);
    TestSolid cube;
    int32_t sharp = -1, tangent = -1;

    ImproveCase(double edge_tol = 0.05) {
        cube = append_test_cube(&block, 10.0);
        sharp = cube.edges[0];
        tangent = cube.edges[5];
        for (int32_t edge : {sharp, tangent}) {
            push_off(edge);
            attach_double_attribute(block.gco_data, edge, 5001, "EDGE_TOL", 1, &edge_tol);
            attach_int_attribute(block.gco_data, edge, 5101, "EDGE_TYPE_AND_FORM", edge == sharp ? 1 : 101);
        }
    }
    ~ImproveCase() { free_gco_block(&block); }

    const gco_plane* face_plane(int32_t face_id) const {
        const gco_face* face = object<gco_face>(block, face_id);
        return object<gco_plane>(block, face->surfid);
    }
    void push_off(int32_t edge_id) {
        const gco_edge* edge = object<gco_edge>(block, edge_id);
        const gco_plane* a = face_plane(edge->faceid[0]);
        const gco_plane* b = face_plane(edge->faceid[1]);
        const double shift[3] = {0.02 * (a->a + b->a), 0.02 * (a->b + b->b), 0.02 * (a->c + b->c)};
        gco_string* line = object<gco_string>(block, edge->curvid);
        for (int i = 0; i < line->sections[0].num_points; ++i)
            for (int k = 0; k < 3; ++k) line->sections[0].points[3 * i + k] += shift[k];
    }
    // Largest distance of 11 points of the edge's curve from its two planes.
    double plane_gap(int32_t edge_id) {
        const gco_edge* edge = object<gco_edge>(block, edge_id);
        double worst = 0.0;
        for (int i = 0; i <= 10; ++i) {
            const double t = i / 10.0;
            double p[3];
            EXPECT_EQ(eval_gco_curve(block.gco_data, edge->curvid, 1, &t, 1, p), 0);
            for (int32_t face_id : {edge->faceid[0], edge->faceid[1]}) {
                const gco_plane* plane = face_plane(face_id);
                const double d = plane->a * p[0] + plane->b * p[1] + plane->c * p[2] - plane->d;
                worst = std::fmax(worst, std::fabs(d));
            }
        }
        return worst;
    }
    int curve_type(int32_t edge_id) const {
        return block.gco_data[object<gco_edge>(block, edge_id)->curvid].header->entity_type;
    }
};

TEST(ImproveEdgeTolerances, SharpEdgeIsRebuiltAndReportedTangentEdgeNever) {
    ImproveCase c;
    ASSERT_GT(c.plane_gap(c.sharp), 0.019);
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("improve_"));
    EXPECT_EQ(improve_edge_tolerances(&c.block, c.cube.solid, 0.01, 1), 0);
    const std::string text = progress.written();
    progress.close();
    EXPECT_LT(c.plane_gap(c.sharp), 0.01);
    // The tangent edge keeps its string where it was.
    EXPECT_EQ(c.curve_type(c.tangent), GCO_STRING);
    EXPECT_GT(c.plane_gap(c.tangent), 0.019);
    const std::string line = "Edge " + std::to_string(c.sharp) + " tolerance improved from 0.050000 to ";
    EXPECT_EQ(text.rfind(line, 0), 0u) << text;
    EXPECT_EQ(text.find("Edge " + std::to_string(c.tangent) + " "), std::string::npos) << text;
    // One line, ended by the new gap or by the failed measurement's words.
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\n'), text.size() - 1);
}

TEST(ImproveEdgeTolerances, ReportFlagZeroWritesNothing) {
    ImproveCase c;
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("improve_"));
    EXPECT_EQ(improve_edge_tolerances(&c.block, c.cube.solid, 0.01, 0), 0);
    EXPECT_EQ(progress.written(), "");
    progress.close();
    EXPECT_LT(c.plane_gap(c.sharp), 0.01);
}

TEST(ImproveEdgeTolerances, ToleranceWithinTheLimitIsLeftAlone) {
    ImproveCase c(0.005);   // EDGE_TOL below the limit 0.01
    EXPECT_EQ(improve_edge_tolerances(&c.block, c.cube.solid, 0.01, 0), 0);
    EXPECT_EQ(c.curve_type(c.sharp), GCO_STRING);
    EXPECT_GT(c.plane_gap(c.sharp), 0.019);
    // An edge without the attributes is not looked at either.
    int index = -1;
    ASSERT_EQ(find_attribute_by_key(c.block.gco_data, c.sharp, 5101, &index), 0);
    ASSERT_EQ(delete_attribute(c.block.gco_data, c.sharp, index), 0);
    EXPECT_EQ(improve_edge_tolerances(&c.block, c.cube.solid, 0.001, 0), 0);
    EXPECT_EQ(c.curve_type(c.sharp), GCO_STRING);
}

TEST(ImproveEdgeTolerances, OnlySolidsAreTaken) {
    ImproveCase c;
    EXPECT_EQ(improve_edge_tolerances(&c.block, c.cube.faces[0], 0.01, 0), -1);
    EXPECT_EQ(improve_edge_tolerances(&c.block, -3, 0.01, 0), -1);
    EXPECT_EQ(improve_edge_tolerances(&c.block, c.block.num_ents + 5, 0.01, 0), -1);
    EXPECT_EQ(improve_edge_tolerances(nullptr, c.cube.solid, 0.01, 0), -1);
    EXPECT_EQ(c.curve_type(c.sharp), GCO_STRING);
}

TEST(ImproveEdgeGeometry, EdgeOfOneFaceIsRefused) {
    ImproveCase c;
    const gco_edge* edge = object<gco_edge>(c.block, c.sharp);
    const int32_t faces[1] = {edge->faceid[0]};
    const int32_t single = append_test_entity(&c.block, GCO_EDGE, create_edge(2200, edge->curvid, 1, faces, edge->vertid));
    EXPECT_EQ(improve_edge_geometry(&c.block, single, 0.01), -1);
    EXPECT_EQ(improve_edge_geometry(&c.block, c.cube.vertices[0], 0.01), -1);
    // The edge of two faces itself is rebuilt, its vertices staying on the cube's corners.
    ASSERT_EQ(improve_edge_geometry(&c.block, c.sharp, 0.01), 0);
    EXPECT_LT(c.plane_gap(c.sharp), 0.01);
}

}  // namespace
