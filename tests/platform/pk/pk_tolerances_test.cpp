// Tolerances of edges and vertices: SETLEN sets one within its limits,
// keeps vertex >= edge, keeps the entity's tag and the body valid, and a
// roll-back gives back the tolerance before; OUTLEN reads it back; a refused
// or bad call changes nothing.
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/pk/pk_body_test_support.h"
#include "platform/pk/pk_graph_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

namespace {

using TolerancesTest = PkTest;

struct Set {
    int ifail = -1;
    int results = -1;
    int second = -1;
};

Set setlen(int entity, double tolerance) {
    Set set;
    SETLEN(&entity, &tolerance, &set.results, &set.second, &set.ifail);
    return set;
}

double outlen(int entity) {
    double tolerance = -1.0;
    int ifail = -1;
    OUTLEN(&entity, &tolerance, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return tolerance;
}

// A 0.1 m cube of planes, lines and points.
pk_test::BoxGraph cube() {
    pk_test::BoxGraph box = pk_test::box_graph(0.1, 0.1, 0.1);
    pk_test::attach_box(box);
    return box;
}

bool body_valid(int body) {
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    if (pk_layer::complete_body(body, &completed) != KI_no_errors) return false;
    return BRepCheck_Analyzer(completed->shape).IsValid();
}

TEST_F(TolerancesTest, AnEdgeTakesAToleranceAndKeepsItsTag) {
    const pk_test::BoxGraph box = cube();
    const int edge = box.edges[0];
    const double before = outlen(edge);
    const double far_vertex = outlen(box.vertices[7]);
    EXPECT_LE(before, 1e-8);

    const Set set = setlen(edge, 1e-5);
    ASSERT_EQ(set.ifail, KI_no_errors);
    EXPECT_EQ(pk_test::values_of(set.results), std::vector<int>{edge});
    EXPECT_EQ(set.second, 0);
    EXPECT_NEAR(outlen(edge), 1e-5, 1e-18);
    // The edge's vertices are raised to it, the other edges keep theirs.
    const int(*ends)[2] = pk_test::box_edge_ends();
    EXPECT_GE(outlen(box.vertices[ends[0][0]]), 1e-5 - 1e-18);
    EXPECT_GE(outlen(box.vertices[ends[0][1]]), 1e-5 - 1e-18);
    EXPECT_NEAR(outlen(box.edges[1]), before, 1e-18);
    EXPECT_EQ(outlen(box.vertices[7]), far_vertex);
    EXPECT_TRUE(body_valid(box.body));
    EXPECT_EQ(pk_test::delent(set.results), KI_no_errors);
}

TEST_F(TolerancesTest, AToleranceOutsideTheLimitsIsRefusedAndChangesNothing) {
    const pk_test::BoxGraph box = cube();
    const int edge = box.edges[3];
    const std::string digest = pk_test::body_digest(box.body);
    const double before = outlen(edge);
    const long entities = pk_layer_live_entities();
    struct Case {
        double tolerance;
        int code;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case c : {Case{1e-9, KI_bad_tolerance}, Case{0.0, KI_bad_tolerance}, Case{-1e-5, KI_bad_tolerance},
                         Case{0.0101, KI_bad_tolerance}, Case{nan, KI_bad_value},
                         Case{HUGE_VAL, KI_bad_value}}) {
        SCOPED_TRACE(c.tolerance);
        const Set set = setlen(edge, c.tolerance);
        EXPECT_EQ(set.ifail, c.code);
        EXPECT_EQ(set.results, -1);
        EXPECT_EQ(pk_layer_live_entities(), entities);
        EXPECT_EQ(pk_test::body_digest(box.body), digest);
        EXPECT_EQ(outlen(edge), before);
    }
    // Just below a tenth of the edge's 0.1 m is taken; a vertex takes up to a
    // tenth of its shortest edge.
    const Set set = setlen(edge, 0.0099);
    EXPECT_EQ(set.ifail, KI_no_errors);
    EXPECT_EQ(setlen(box.vertices[0], 0.0101).ifail, KI_bad_tolerance);
}

TEST_F(TolerancesTest, AVertexStaysAtLeastAsTolerantAsItsEdges) {
    const pk_test::BoxGraph box = cube();
    const int(*ends)[2] = pk_test::box_edge_ends();
    const int edge = box.edges[0];
    const int vertex = box.vertices[ends[0][0]];
    ASSERT_EQ(setlen(edge, 2e-5).ifail, KI_no_errors);
    // Below the edge's: the vertex keeps the edge's.
    ASSERT_EQ(setlen(vertex, 1e-6).ifail, KI_no_errors);
    EXPECT_NEAR(outlen(vertex), 2e-5, 1e-18);
    // Above: taken as given.
    ASSERT_EQ(setlen(vertex, 5e-5).ifail, KI_no_errors);
    EXPECT_NEAR(outlen(vertex), 5e-5, 1e-18);
    // An edge lowered leaves its vertices as they are.
    ASSERT_EQ(setlen(edge, 1e-6).ifail, KI_no_errors);
    EXPECT_NEAR(outlen(edge), 1e-6, 1e-18);
    EXPECT_NEAR(outlen(vertex), 5e-5, 1e-18);
    EXPECT_NEAR(outlen(box.vertices[ends[0][1]]), 2e-5, 1e-18);
    EXPECT_TRUE(body_valid(box.body));
}

TEST_F(TolerancesTest, ARollBackGivesBackTheToleranceBefore) {
    const pk_test::BoxGraph box = cube();
    const int edge = box.edges[5];
    const double before = outlen(edge);
    const std::string digest = pk_test::body_digest(box.body);
    const long entities = pk_layer_live_entities();
    int mark = 0;
    ASSERT_EQ(pk_test::rolsmk(&mark), KI_no_errors);
    const Set set = setlen(edge, 3e-5);
    ASSERT_EQ(set.ifail, KI_no_errors);
    EXPECT_NEAR(outlen(edge), 3e-5, 1e-18);
    ASSERT_EQ(pk_test::rolblm(), KI_no_errors);
    EXPECT_EQ(outlen(edge), before);
    EXPECT_EQ(pk_test::body_digest(box.body), digest);
    EXPECT_EQ(pk_layer_live_entities(), entities);
    EXPECT_EQ(pk_test::class_of(set.results), KI_bad_tag);
}

// The tolerance of an edge or vertex in the body's completed shape
// (metres).
double shape_tolerance(int body, int entity) {
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    EXPECT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
    const TopoDS_Shape* shape = completed ? completed->find(entity) : nullptr;
    if (!shape) return -1.0;
    const double own = shape->ShapeType() == TopAbs_EDGE ? BRep_Tool::Tolerance(TopoDS::Edge(*shape))
                                                         : BRep_Tool::Tolerance(TopoDS::Vertex(*shape));
    return own / 1000.0;
}

TEST_F(TolerancesTest, EveryEdgeTakesItsToleranceWithoutACopyOfTheShapePerCall) {
    const pk_test::BoxGraph box = cube();
    std::shared_ptr<const pk_layer::CompletedBody> before;
    ASSERT_EQ(pk_layer::complete_body(box.body, &before), KI_no_errors);
    for (std::size_t i = 0; i < box.edges.size(); ++i) {
        const Set set = setlen(box.edges[i], 1e-6 * static_cast<double>(i + 1));
        ASSERT_EQ(set.ifail, KI_no_errors);
        EXPECT_EQ(pk_test::delent(set.results), KI_no_errors);
        // The shape kept for the body's geometry is still the one made first.
        std::shared_ptr<const pk_layer::CompletedBody> geometry;
        ASSERT_EQ(pk_layer::complete_body_geometry(box.body, &geometry), KI_no_errors);
        EXPECT_EQ(geometry, before);
    }
    // The whole shape, when asked for, holds every tolerance set; the first
    // shape is as it was.
    for (std::size_t i = 0; i < box.edges.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(shape_tolerance(box.body, box.edges[i]), 1e-6 * static_cast<double>(i + 1), 1e-15);
        EXPECT_NEAR(outlen(box.edges[i]), 1e-6 * static_cast<double>(i + 1), 1e-18);
    }
    EXPECT_LE(BRep_Tool::Tolerance(TopoDS::Edge(*before->find(box.edges.back()))), 1e-5);
    EXPECT_TRUE(body_valid(box.body));
}

TEST_F(TolerancesTest, AToleranceOutlivesAChangeToTheBodysGeometry) {
    const pk_test::BoxGraph box = cube();
    const int(*ends)[2] = pk_test::box_edge_ends();
    const int edge = box.edges[0];
    const int vertex = box.vertices[ends[0][0]];
    ASSERT_EQ(setlen(edge, 2e-5).ifail, KI_no_errors);
    ASSERT_EQ(setlen(vertex, 3e-5).ifail, KI_no_errors);
    ASSERT_TRUE(body_valid(box.body));
    // The face opposite the edge's faces gets its plane again: the body's
    // shape is made anew from its graph.
    double corner[3];
    pk_test::box_corner(box, 7, corner);
    const double up[3] = {0.0, 0.0, 1.0};
    pk_test::replace_geometry(box.faces[1], pk_test::plane(corner, up));
    EXPECT_NEAR(outlen(edge), 2e-5, 1e-18);
    EXPECT_NEAR(outlen(vertex), 3e-5, 1e-18);
    EXPECT_NEAR(shape_tolerance(box.body, edge), 2e-5, 1e-15);
    EXPECT_NEAR(shape_tolerance(box.body, vertex), 3e-5, 1e-15);
    EXPECT_TRUE(body_valid(box.body));
}

TEST_F(TolerancesTest, OnlyEdgesAndVerticesOfLiveBodiesHaveTolerances) {
    const pk_test::BoxGraph box = cube();
    int point = 0;
    ASSERT_EQ(pk_test::crcapo(0, 0, 0, &point), KI_no_errors);
    for (int entity : {box.faces[0], box.loops[0], box.shell, box.body, point}) {
        SCOPED_TRACE(entity);
        EXPECT_EQ(setlen(entity, 1e-5).ifail, KI_wrong_class);
        double tolerance = -1.0;
        int ifail = -1;
        OUTLEN(&entity, &tolerance, &ifail);
        EXPECT_EQ(ifail, KI_wrong_class);
        EXPECT_EQ(tolerance, -1.0);
    }
    EXPECT_EQ(setlen(0, 1e-5).ifail, KI_bad_tag);
    EXPECT_EQ(setlen(box.body + 1000, 1e-5).ifail, KI_bad_tag);
    // A body whose geometry is missing cannot be completed.
    const pk_test::BoxGraph bare = pk_test::box_graph(0.1, 0.1, 0.1);
    EXPECT_EQ(setlen(bare.edges[0], 1e-5).ifail, KI_geometry_missing);
    // After the body is deleted its edges are gone.
    EXPECT_EQ(pk_test::delent(box.body), KI_no_errors);
    EXPECT_EQ(setlen(box.edges[0], 1e-5).ifail, KI_bad_tag);
}

}  // namespace
