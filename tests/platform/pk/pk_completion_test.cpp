// Completion: bodies in the kernel's form (a box of planes, lines and
// points; a cylinder without a seam; a cone and a sphere with vertex loops)
// made into valid Open CASCADE solids of exact volume, area and centre; an
// inside-out body stays inside out; missing geometry gives a code.
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <memory>

#include "platform/pk/pk_graph_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

namespace {

using pk_layer::CompletedBody;

std::shared_ptr<const CompletedBody> completed(int body) {
    std::shared_ptr<const CompletedBody> out;
    EXPECT_EQ(pk_layer::complete_body(body, &out), KI_no_errors);
    return out;
}

double volume_of(const TopoDS_Shape& shape, gp_Pnt* centre = nullptr) {
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    if (centre) *centre = properties.CentreOfMass();
    return properties.Mass();
}

double area_of(const TopoDS_Shape& shape) {
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(shape, properties);
    return properties.Mass();
}

int count_of(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind) {
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map.Extent();
}

void expect_relative(double value, double exact) { EXPECT_NEAR(value, exact, 1e-9 * std::fabs(exact)); }

using CompletionTest = PkTest;

TEST_F(CompletionTest, BoxOfPlanesLinesAndPointsIsAValidSolidOfExactVolumeAreaAndCentre) {
    // 2 x 3 x 4 m: inside, millimetres.
    const pk_test::BoxGraph box = pk_test::box_graph(2.0, 3.0, 4.0);
    pk_test::attach_box(box);
    const auto body = completed(box.body);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->shape.ShapeType(), TopAbs_SOLID);
    EXPECT_TRUE(BRepCheck_Analyzer(body->shape).IsValid());
    gp_Pnt centre;
    expect_relative(volume_of(body->shape, &centre), 24e9);
    expect_relative(area_of(body->shape), 2 * (6e6 + 8e6 + 12e6));
    EXPECT_NEAR(centre.X(), 1000.0, 1e-9);
    EXPECT_NEAR(centre.Y(), 1500.0, 1e-9);
    EXPECT_NEAR(centre.Z(), 2000.0, 1e-9);
    EXPECT_EQ(count_of(body->shape, TopAbs_FACE), 6);
    EXPECT_EQ(count_of(body->shape, TopAbs_EDGE), 12);
    EXPECT_EQ(count_of(body->shape, TopAbs_VERTEX), 8);
    // Every entity of the graph has its shape, and the shape its tag.
    for (const std::vector<int>* tags : {&box.faces, &box.loops, &box.edges, &box.vertices}) {
        for (int tag : *tags) {
            const TopoDS_Shape* shape = body->find(tag);
            ASSERT_NE(shape, nullptr) << tag;
            ASSERT_TRUE(body->tag_of.IsBound(*shape));
            EXPECT_EQ(body->tag_of.Find(*shape), tag);
        }
    }
    EXPECT_EQ(body->tag_of.Find(body->shape), box.body);
}

TEST_F(CompletionTest, KeptShapeServesUntilTheBodyChanges) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    const auto first = completed(box.body);
    EXPECT_EQ(completed(box.body), first);
    int ifail = -1;
    DETGEO(&box.faces[0], &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    std::shared_ptr<const CompletedBody> again;
    EXPECT_EQ(pk_layer::complete_body(box.body, &again), KI_geometry_missing);
}

TEST_F(CompletionTest, EveryFaceSenseFlippedGivesANegativeVolume) {
    // The same planes and loops, each face's normal against its surface's.
    const pk_test::BoxGraph box = pk_test::box_graph(2.0, 3.0, 4.0, /*inside_out=*/true);
    pk_test::attach_box(box, /*face_sense=*/0);
    const auto body = completed(box.body);
    ASSERT_TRUE(body);
    EXPECT_TRUE(BRepCheck_Analyzer(body->shape).IsValid());
    expect_relative(volume_of(body->shape), -24e9);
}

TEST_F(CompletionTest, CylinderWithTwoCircleLoopsAndNoSeam) {
    const double r = 0.5, h = 2.0;
    const pk_test::RoundGraph cylinder = pk_test::cylinder_solid(r, h);
    const auto body = completed(cylinder.body);
    ASSERT_TRUE(body);
    EXPECT_TRUE(BRepCheck_Analyzer(body->shape).IsValid());
    expect_relative(volume_of(body->shape), M_PI * r * r * h * 1e9);
    expect_relative(area_of(body->shape), (2 * M_PI * r * r + 2 * M_PI * r * h) * 1e6);
    // The seam is Open CASCADE's: it has no tag.
    EXPECT_EQ(count_of(body->shape, TopAbs_EDGE), 3);
    int tagged_edges = 0;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(body->shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) tagged_edges += body->tag_of.IsBound(edges(i)) ? 1 : 0;
    EXPECT_EQ(tagged_edges, 2);
    for (int tag : cylinder.edges) EXPECT_NE(body->find(tag), nullptr);
}

TEST_F(CompletionTest, ConeWithItsBaseLoopAndAnApexVertexLoop) {
    const double r = 0.5, h = 1.5;
    const pk_test::RoundGraph cone = pk_test::cone_solid(r, h);
    const auto body = completed(cone.body);
    ASSERT_TRUE(body);
    EXPECT_TRUE(BRepCheck_Analyzer(body->shape).IsValid());
    expect_relative(volume_of(body->shape), M_PI * r * r * h / 3.0 * 1e9);
    // The apex vertex keeps its tag.
    const TopoDS_Shape* apex = body->find(cone.vertices[1]);
    ASSERT_NE(apex, nullptr);
    EXPECT_EQ(apex->ShapeType(), TopAbs_VERTEX);
}

TEST_F(CompletionTest, SphereWithTwoPoleVertexLoops) {
    const double r = 0.75;
    const pk_test::RoundGraph sphere = pk_test::sphere_solid(r);
    const auto body = completed(sphere.body);
    ASSERT_TRUE(body);
    EXPECT_TRUE(BRepCheck_Analyzer(body->shape).IsValid());
    expect_relative(volume_of(body->shape), 4.0 / 3.0 * M_PI * r * r * r * 1e9);
    expect_relative(area_of(body->shape), 4 * M_PI * r * r * 1e6);
    for (int pole : sphere.vertices) EXPECT_NE(body->find(pole), nullptr);
}

TEST_F(CompletionTest, GeometryMissingGivesACodeForEachKindOfEntity) {
    // A face, an edge, a vertex without geometry.
    for (int missing = 0; missing < 3; ++missing) {
        pk_layer_reset();
        const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
        pk_test::attach_box(box);
        const int entity = missing == 0 ? box.faces[2] : missing == 1 ? box.edges[5] : box.vertices[7];
        int ifail = -1;
        DETGEO(&entity, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        std::shared_ptr<const CompletedBody> out;
        EXPECT_EQ(pk_layer::complete_body(box.body, &out), KI_geometry_missing) << missing;
        EXPECT_FALSE(out);
    }
}

TEST_F(CompletionTest, BadTagsGiveCodes) {
    std::shared_ptr<const CompletedBody> out;
    EXPECT_EQ(pk_layer::complete_body(0, &out), KI_bad_tag);
    EXPECT_EQ(pk_layer::complete_body(12345, &out), KI_bad_tag);
    EXPECT_EQ(pk_layer::complete_body(pk_test::point_at(0, 0, 0), &out), KI_wrong_class);
}

}  // namespace
