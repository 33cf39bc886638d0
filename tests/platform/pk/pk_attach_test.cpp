// ATTGEO and DETGEO: pairings, senses, the geometry check of interface
// parameters 10 and 12, bad input, and roll-back.
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/pk/pk_body_test_support.h"
#include "platform/pk/pk_graph_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

namespace {

using pk_test::attgeo;

int detgeo(int entity) {
    int ifail = -1;
    DETGEO(&entity, &ifail);
    return ifail;
}

const pk_layer::TopologyData& topology_of(int tag) {
    return std::get<pk_layer::TopologyData>(*pk_layer::session().find(tag));
}

// A B-spline curve of order 2 through the points (metres).
int polyline(const std::vector<double>& points) {
    const int dimension = 3, order = 2, count = static_cast<int>(points.size() / 3), knot_count = 0;
    std::vector<double> knots = {0.0};
    for (int i = 0; i < count; ++i) knots.push_back(i);
    knots.push_back(count - 1);
    int state = -1, curve = 0, ifail = -1;
    CRBSPC(&dimension, &order, &count, points.data(), knots.data(), &knot_count, &state, &curve, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return curve;
}

// A B-spline surface of order 2 x 2, 3 x 2 points, folded (or flat) along
// its middle column.
int folded_surface(bool folded) {
    const double z = folded ? 1.0 : 0.0;
    const std::vector<double> points = {0, 0, 0, 1, 0, z, 2, 0, 0, 0, 1, 0, 1, 1, z, 2, 1, 0};
    const std::vector<double> u_knots = {0, 0, 1, 2, 2}, v_knots = {0, 0, 1, 1};
    const int dimension = 3, order = 2, columns = 3, rows = 2, knot_count = 0;
    int state = -1, surface = 0, ifail = -1;
    CRBSPS(&dimension, &order, &order, &columns, &rows, points.data(), u_knots.data(), v_knots.data(), &knot_count,
           &state, &surface, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return surface;
}

using AttachTest = PkTest;

TEST_F(AttachTest, KeepsACopyUnderTheGeometrysTagAndTheSense) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    const double origin[3] = {0, 0, 0}, down[3] = {0, 0, -1};
    const int plane = pk_test::plane(origin, down);
    ASSERT_EQ(attgeo(box.faces[0], plane, 0), KI_no_errors);
    const pk_layer::TopologyData& face = topology_of(box.faces[0]);
    ASSERT_TRUE(face.geometry);
    EXPECT_EQ(face.geometry->tag, plane);
    EXPECT_FALSE(face.same_sense);
    ASSERT_EQ(attgeo(box.faces[1], pk_test::plane(origin, down), 1), KI_no_errors);
    EXPECT_TRUE(topology_of(box.faces[1]).same_sense);
    // The geometry entity stays alive and may be attached again elsewhere.
    EXPECT_EQ(pk_test::class_of(plane), KI_class_surface);
    EXPECT_EQ(attgeo(box.faces[2], plane, 1), KI_no_errors);
}

TEST_F(AttachTest, EachChangeGivesTheBodyANewVersion) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    const std::uint64_t before = topology_of(box.body).extras->version;
    ASSERT_EQ(attgeo(box.vertices[0], pk_test::point_at(0, 0, 0), 1), KI_no_errors);
    const std::uint64_t attached = topology_of(box.body).extras->version;
    EXPECT_NE(attached, before);
    ASSERT_EQ(detgeo(box.vertices[0]), KI_no_errors);
    EXPECT_NE(topology_of(box.body).extras->version, attached);
}

TEST_F(AttachTest, WrongPairingsGiveWrongGeometryClass) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, up[3] = {0, 0, 1};
    const int point = pk_test::point_at(0, 0, 0), line = pk_test::line_through(a, b), plane = pk_test::plane(a, up);
    struct Case {
        int entity, geometry;
    };
    for (const Case& c : {Case{box.faces[0], line}, Case{box.faces[0], point}, Case{box.edges[0], plane},
                          Case{box.edges[0], point}, Case{box.vertices[0], line}, Case{box.vertices[0], plane}}) {
        EXPECT_EQ(attgeo(c.entity, c.geometry, 1), KI_wrong_geometry_class) << c.entity << " " << c.geometry;
        EXPECT_FALSE(topology_of(c.entity).geometry);
    }
}

TEST_F(AttachTest, BadInputGivesCodesAndChangesNothing) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, up[3] = {0, 0, 1};
    const int line = pk_test::line_through(a, b), plane = pk_test::plane(a, up);
    const int list = pk_test::list_of(KI_class_tag_list, {1});
    const std::string digest = pk_test::body_digest(box.body);
    EXPECT_EQ(attgeo(999999, line, 1), KI_bad_tag);
    EXPECT_EQ(attgeo(box.edges[0], 999999, 1), KI_bad_tag);
    EXPECT_EQ(attgeo(box.loops[0], line, 1), KI_wrong_class);   // a loop carries nothing
    EXPECT_EQ(attgeo(box.body, plane, 1), KI_wrong_class);
    EXPECT_EQ(attgeo(list, line, 1), KI_wrong_class);
    EXPECT_EQ(attgeo(box.edges[0], list, 1), KI_wrong_class);
    EXPECT_EQ(attgeo(box.faces[0], plane, 2), KI_bad_value);
    EXPECT_EQ(attgeo(box.edges[0], line, 0), KI_bad_value);   // edges take sense 1 only
    int ifail = -1, sense = 1;
    ATTGEO(nullptr, &line, &sense, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    ATTGEO(&box.edges[0], &line, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    DETGEO(nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    EXPECT_EQ(detgeo(box.edges[0]), KI_geometry_missing);
    EXPECT_EQ(detgeo(999999), KI_bad_tag);
    EXPECT_EQ(detgeo(line), KI_wrong_class);
    EXPECT_EQ(pk_test::body_digest(box.body), digest);
}

TEST_F(AttachTest, GeometryAttachedTwiceIsRefused) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    const int first = pk_test::line_through(a, b), second = pk_test::line_through(a, b);
    ASSERT_EQ(attgeo(box.edges[0], first, 1), KI_no_errors);
    EXPECT_EQ(attgeo(box.edges[0], second, 1), KI_geometry_attached);
    EXPECT_EQ(topology_of(box.edges[0]).geometry->tag, first);
    ASSERT_EQ(detgeo(box.edges[0]), KI_no_errors);
    EXPECT_EQ(attgeo(box.edges[0], second, 1), KI_no_errors);
    EXPECT_EQ(topology_of(box.edges[0]).geometry->tag, second);
}

TEST_F(AttachTest, CheckedGeometryMustBeG1AndNotDegenerate) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    const int corner = polyline({0, 0, 0, 1, 0, 0, 1, 1, 0});         // C0 where its tangent turns
    const int straight = polyline({0, 0, 0, 0.5, 0, 0, 1, 0, 0});     // C0 knot, tangent along: G1
    const int tiny = polyline({0, 0, 0, 1e-9, 0, 0});                  // shorter than 1e-8 m
    const int fold = folded_surface(true), flat = folded_surface(false);
    struct Case {
        int entity, geometry, checked, relaxed;  // codes with parameter 10 on and with 12 on as well
    };
    const Case cases[] = {
        {box.edges[0], corner, KI_invalid_geometry, KI_no_errors},
        {box.edges[1], straight, KI_no_errors, KI_no_errors},
        {box.edges[2], tiny, KI_invalid_geometry, KI_no_errors},
        {box.faces[0], fold, KI_invalid_geometry, KI_no_errors},
        {box.faces[1], flat, KI_no_errors, KI_no_errors},
    };
    for (const Case& c : cases) {
        // Default: parameter 10 is 1, 12 is 0: checked.
        EXPECT_EQ(attgeo(c.entity, c.geometry, 1), c.checked) << c.geometry;
        if (c.checked == KI_no_errors) {
            ASSERT_EQ(detgeo(c.entity), KI_no_errors);
        }
        ASSERT_EQ(pk_test::seintp(KI_param_relax_checks, 1, 0.0), KI_no_errors);
        EXPECT_EQ(attgeo(c.entity, c.geometry, 1), c.relaxed) << c.geometry;
        ASSERT_EQ(detgeo(c.entity), KI_no_errors);
        ASSERT_EQ(pk_test::seintp(KI_param_relax_checks, 0, 0.0), KI_no_errors);
        // The body builder's nocheck mode: 10 off.
        ASSERT_EQ(pk_test::seintp(KI_param_check_geometry, 0, 0.0), KI_no_errors);
        EXPECT_EQ(attgeo(c.entity, c.geometry, 1), KI_no_errors) << c.geometry;
        ASSERT_EQ(detgeo(c.entity), KI_no_errors);
        ASSERT_EQ(pk_test::seintp(KI_param_check_geometry, 1, 0.0), KI_no_errors);
    }
}

TEST_F(AttachTest, RollBackPutsTheBodyBack) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 2.0, 3.0);
    pk_test::attach_box(box);
    for (int kind = 0; kind < 2; ++kind) {
        const std::string before = pk_test::body_digest(box.body);
        int mark = 0;
        ASSERT_EQ(pk_test::rolsmk(&mark), KI_no_errors);
        if (kind == 0) {
            ASSERT_EQ(detgeo(box.faces[3]), KI_no_errors);
            ASSERT_EQ(detgeo(box.edges[3]), KI_no_errors);
        } else {
            ASSERT_EQ(detgeo(box.vertices[3]), KI_no_errors);
            ASSERT_EQ(attgeo(box.vertices[3], pk_test::point_at(9, 9, 9), 1), KI_no_errors);
        }
        EXPECT_NE(pk_test::body_digest(box.body), before);
        ASSERT_EQ(pk_test::rolblm(), KI_no_errors);
        EXPECT_EQ(pk_test::body_digest(box.body), before) << kind;
        // The body completes again as it was.
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        ASSERT_EQ(pk_layer::complete_body(box.body, &completed), KI_no_errors);
        GProp_GProps properties;
        BRepGProp::VolumeProperties(completed->shape, properties);
        EXPECT_NEAR(properties.Mass(), 6e9, 6e9 * 1e-9);
    }
}

TEST_F(AttachTest, SpCurveOnAnEdgeCompletes) {
    // The box's first x edge (0,0,0)-(1,0,0) gets a (u, v) line on the bottom
    // plane (normal -z: its frame's x is the world's x, its y the world's -y).
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    ASSERT_EQ(detgeo(box.edges[0]), KI_no_errors);
    const double origin[3] = {0, 0, 0}, down[3] = {0, 0, -1};
    const int plane = pk_test::plane(origin, down);
    const double points[4] = {0, 0, 1, 0}, knots[4] = {0, 0, 1, 1};
    const int dimension = 2, order = 2, count = 2, knot_count = 0, split = 1;
    int n = 0, list = 0, ifail = -1;
    CRSPCU(&plane, &dimension, &order, &count, points, knots, &knot_count, &split, &n, &list, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const std::vector<int> curves = pk_test::values_of(list);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(attgeo(box.edges[0], curves[0], 1), KI_no_errors);
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    ASSERT_EQ(pk_layer::complete_body(box.body, &completed), KI_no_errors);
    EXPECT_TRUE(BRepCheck_Analyzer(completed->shape).IsValid());
    GProp_GProps properties;
    BRepGProp::VolumeProperties(completed->shape, properties);
    EXPECT_NEAR(properties.Mass(), 1e9, 1e9 * 1e-9);
    EXPECT_EQ(pk_test::delent(list), KI_no_errors);
}

}  // namespace
