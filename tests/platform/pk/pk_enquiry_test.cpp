// Enquiries of bodies: IDCOEN (constituents, bodies of a result list, fins,
// curves), IDPOFV, ENBYTY, the PK_BODY_ask_ calls, PK_SHELL_ask_oriented_
// faces, OUBSED, OUGEEF and CLPTEN; Open CASCADE's seams never show; bad
// input gives codes.
#include <BRepPrimAPI_MakeBox.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "platform/pk/pk_body_test_support.h"
#include "platform/pk/pk_graph_test_support.h"
#include "platform/pk/pk_rework_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

namespace {

// IDCOEN's list, read and deleted; the ifail in *code.
std::vector<int> idcoen(int entity, int type, int* code = nullptr) {
    int list = 0, count = -1, ifail = -1;
    IDCOEN(&entity, &type, &list, &count, &ifail);
    if (code) *code = ifail;
    if (ifail != KI_no_errors) return {};
    std::vector<int> tags = pk_test::values_of(list);
    EXPECT_EQ(static_cast<int>(tags.size()), count);
    EXPECT_EQ(pk_test::delent(list), KI_no_errors);
    return tags;
}

int idcoen_code(int entity, int type) {
    int code = -1;
    idcoen(entity, type, &code);
    return code;
}

std::vector<double> reals_of(int list) {
    int count = 0;
    EXPECT_EQ(pk_test::length_of(list, &count), KI_no_errors);
    std::vector<double> values(static_cast<std::size_t>(count));
    int start = 1, ifail = -1;
    if (count > 0) GTRLLI(&list, &start, &count, values.data(), &ifail);
    EXPECT_EQ(pk_test::delent(list), KI_no_errors);
    return values;
}

using EnquiryTest = PkTest;

TEST_F(EnquiryTest, ConstituentsOfABoxInGraphOrder) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 2.0, 3.0);
    pk_test::attach_box(box);
    EXPECT_EQ(idcoen(box.body, KI_class_shell), std::vector<int>{box.shell});
    EXPECT_EQ(idcoen(box.body, KI_class_face), box.faces);
    EXPECT_EQ(idcoen(box.body, KI_class_loop).size(), 6u);
    EXPECT_EQ(idcoen(box.body, KI_class_edge).size(), 12u);
    EXPECT_EQ(idcoen(box.body, KI_class_vertex).size(), 8u);
    EXPECT_EQ(idcoen(box.body, KI_class_body), std::vector<int>{box.body});
    // A face's edges in its loop's order; an edge's vertices, start first.
    std::vector<int> face_edges;
    for (int signed_edge : pk_test::children_of(box.loops[1])) face_edges.push_back(std::abs(signed_edge));
    EXPECT_EQ(idcoen(box.faces[1], KI_class_edge), face_edges);
    const int(*ends)[2] = pk_test::box_edge_ends();
    EXPECT_EQ(idcoen(box.edges[4], KI_class_vertex),
              (std::vector<int>{box.vertices[ends[4][0]], box.vertices[ends[4][1]]}));
    EXPECT_EQ(idcoen(box.vertices[2], KI_class_body), std::vector<int>{box.body});
    EXPECT_EQ(idcoen(box.faces[2], KI_class_face), std::vector<int>{box.faces[2]});
    // The bodies of a result list: each once.
    const int results = pk_test::list_of(KI_class_tag_list, {box.faces[0], box.edges[3], box.body, 999999});
    EXPECT_EQ(idcoen(results, KI_class_body), std::vector<int>{box.body});
    EXPECT_EQ(pk_test::delent(results), KI_no_errors);
}

TEST_F(EnquiryTest, ACylinderShowsItsTwoCircleEdgesOnly) {
    const pk_test::RoundGraph cylinder = pk_test::cylinder_solid(0.5, 1.0);
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    ASSERT_EQ(pk_layer::complete_body(cylinder.body, &completed), KI_no_errors);
    EXPECT_EQ(idcoen(cylinder.body, KI_class_edge), cylinder.edges);
    EXPECT_EQ(idcoen(cylinder.edges[0], KI_class_vertex), std::vector<int>{cylinder.vertices[0]});
    int count = 0;
    PK_EDGE_t* edges = nullptr;
    ASSERT_EQ(PK_BODY_ask_edges(cylinder.body, &count, &edges), KI_no_errors);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(PK_MEMORY_free(edges), KI_no_errors);
    // Each circle edge has two fins: the side and its plane.
    EXPECT_EQ(idcoen(cylinder.edges[0], KI_class_fin).size(), 2u);
}

TEST_F(EnquiryTest, FinsAreMadeOnceAndRolledBackLikeAnyEntity) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    const std::vector<int> fins = idcoen(box.edges[0], KI_class_fin);
    ASSERT_EQ(fins.size(), 2u);
    int signs = 0;
    for (int fin : fins) {
        EXPECT_EQ(pk_test::class_of(fin), KI_class_fin);
        const pk_layer::TopologyData& data = std::get<pk_layer::TopologyData>(*pk_layer::session().find(fin));
        ASSERT_EQ(data.child_tags().size(), 3u);
        EXPECT_EQ(data.child_tags()[0], box.edges[0]);
        EXPECT_EQ(idcoen(data.child_tags()[1], KI_class_edge).size(), 4u);  // a face of the box
        signs += data.child_tags()[2];
    }
    EXPECT_EQ(signs, 0);  // one use each way
    EXPECT_EQ(idcoen(box.edges[0], KI_class_fin), fins);
    // A face's fins: one per edge of its loop, the edge's own among them.
    const std::vector<int> face_fins = idcoen(box.faces[0], KI_class_fin);
    EXPECT_EQ(face_fins.size(), 4u);
    // Fins made after a mark go with a roll-back; asked again, new ones come.
    int mark = 0;
    ASSERT_EQ(pk_test::rolsmk(&mark), KI_no_errors);
    const std::vector<int> other = idcoen(box.edges[7], KI_class_fin);  // in neither face asked before
    ASSERT_EQ(other.size(), 2u);
    ASSERT_EQ(pk_test::rolblm(), KI_no_errors);
    EXPECT_EQ(pk_test::class_of(other[0]), KI_bad_tag);
    EXPECT_EQ(pk_test::class_of(other[1]), KI_bad_tag);
    const std::vector<int> again = idcoen(box.edges[7], KI_class_fin);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_GT(again[0], other[1]);
    EXPECT_EQ(idcoen(box.edges[0], KI_class_fin), fins);
}

TEST_F(EnquiryTest, CurvesOfEdgesAndFins) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    const int line = std::get<pk_layer::TopologyData>(*pk_layer::session().find(box.edges[0])).geometry->tag;
    EXPECT_EQ(idcoen(box.edges[0], KI_class_curve), std::vector<int>{line});
    const std::vector<int> fins = idcoen(box.edges[0], KI_class_fin);
    ASSERT_EQ(fins.size(), 2u);
    EXPECT_EQ(idcoen(fins[1], KI_class_curve), std::vector<int>{line});
    EXPECT_EQ(idcoen(box.faces[0], KI_class_curve).size(), 4u);
    // The line entity moved away: the edge's own curve comes as a new
    // entity, the same one on the next ask.
    int move = 0, ifail = -1;
    const double along[3] = {0, 0, 1}, distance = 5.0;
    CRETRA(along, &distance, &move, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    APPTRA(&line, &move, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const std::vector<int> own = idcoen(box.edges[0], KI_class_curve);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_NE(own[0], line);
    EXPECT_EQ(idcoen(box.edges[0], KI_class_curve), own);
    double start[3], end[3];
    ENCUPA(&own[0], &start[0], &end[0], &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const double t = 0.5;
    double point[3];
    ENPOPC(&own[0], &t, point, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_NEAR(point[2], 0.0, 1e-12);  // not moved with the line entity
}

TEST_F(EnquiryTest, IdcoenBadInput) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    const int ints = pk_test::list_of(KI_class_integer_list, {box.body});
    EXPECT_EQ(idcoen_code(999999, KI_class_face), KI_bad_tag);
    EXPECT_EQ(idcoen_code(box.body, 4242), KI_bad_token);
    EXPECT_EQ(idcoen_code(pk_test::point_at(0, 0, 0), KI_class_face), KI_wrong_class);
    EXPECT_EQ(idcoen_code(ints, KI_class_body), KI_wrong_list_type);
    EXPECT_EQ(idcoen_code(ints, KI_class_face), KI_wrong_class);
    int list = 0, count = 0, ifail = -1, type = KI_class_face;
    IDCOEN(&box.body, &type, nullptr, &count, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    IDCOEN(&box.body, nullptr, &list, &count, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    EXPECT_EQ(pk_test::delent(ints), KI_no_errors);
}

TEST_F(EnquiryTest, PointOfAVertexOrNone) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    int point = -1, ifail = -1;
    IDPOFV(&box.vertices[3], &point, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(point, 0);  // no point attached yet: not a failure
    const int given = pk_test::point_at(0.25, 0.5, 0.75);
    ASSERT_EQ(pk_test::attgeo(box.vertices[3], given, 1), KI_no_errors);
    IDPOFV(&box.vertices[3], &point, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(point, given);
    double position[3];
    ASSERT_EQ(pk_test::outpoi(point, position), KI_no_errors);
    EXPECT_DOUBLE_EQ(position[2], 0.75);
    IDPOFV(&box.edges[0], &point, &ifail);
    EXPECT_EQ(ifail, KI_wrong_class);
    IDPOFV(&box.vertices[3], nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
}

// The points IDPOFV makes for the vertices of a body imported from a shape
// (they had no point entity) belong to the body: deleting the body deletes
// them, so that a body that is made, asked about and given up leaves
// nothing behind. A point the caller attached stays the caller's.
TEST_F(EnquiryTest, PointsMadeForAVertexGoWithItsBody) {
    const long before = pk_layer_live_entities();
    const int body = pk_test::body_from(BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape(), KI_body_solid);
    ASSERT_NE(body, 0);
    std::vector<int> made;
    for (int vertex : pk_test::entities_of(body, KI_class_vertex)) {
        int point = 0, ifail = -1;
        IDPOFV(&vertex, &point, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        ASSERT_NE(point, 0);
        made.push_back(point);
    }
    ASSERT_EQ(made.size(), 8u);
    EXPECT_EQ(pk_test::delent(body), KI_no_errors);
    EXPECT_EQ(pk_layer_live_entities(), before);
    for (int point : made) {
        PK_CLASS_t cls = 0;
        EXPECT_EQ(PK_ENTITY_ask_class(point, &cls), KI_bad_tag) << point;
    }

    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    const int given = pk_test::point_at(0.0, 0.0, 0.0);
    ASSERT_EQ(pk_test::attgeo(box.vertices[0], given, 1), KI_no_errors);
    EXPECT_EQ(pk_test::delent(box.body), KI_no_errors);
    PK_CLASS_t cls = 0;
    EXPECT_EQ(PK_ENTITY_ask_class(given, &cls), KI_no_errors);
    EXPECT_EQ(pk_test::delent(given), KI_no_errors);
}

TEST_F(EnquiryTest, BodyTypesAndMembers) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::GraphBuilder sheet(KI_body_sheet);
    int type = 0, ifail = -1;
    ENBYTY(&box.body, &type, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(type, KI_body_solid);
    const int sheet_body = sheet.body();
    ENBYTY(&sheet_body, &type, &ifail);
    EXPECT_EQ(type, KI_body_sheet);
    PK_BODY_type_t pk_type = 0;
    EXPECT_EQ(PK_BODY_ask_type(box.body, &pk_type), KI_no_errors);
    EXPECT_EQ(pk_type, KI_body_solid);
    EXPECT_EQ(PK_BODY_ask_type(box.faces[0], &pk_type), KI_wrong_class);
    EXPECT_EQ(PK_BODY_ask_type(999999, &pk_type), KI_bad_tag);
    ENBYTY(&box.faces[0], &type, &ifail);
    EXPECT_EQ(ifail, KI_wrong_class);

    int count = 0;
    PK_FACE_t* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(box.body, &count, &faces), KI_no_errors);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(std::vector<int>(faces, faces + count), box.faces);
    EXPECT_EQ(PK_MEMORY_free(faces), KI_no_errors);
    ASSERT_EQ(PK_BODY_ask_faces(box.body, &count, nullptr), KI_no_errors);  // the count alone
    EXPECT_EQ(count, 6);
    PK_SHELL_t* shells = nullptr;
    ASSERT_EQ(PK_BODY_ask_shells(box.body, &count, &shells), KI_no_errors);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(shells[0], box.shell);
    EXPECT_EQ(PK_MEMORY_free(shells), KI_no_errors);
    PK_LOGICAL_t* orients = nullptr;
    ASSERT_EQ(PK_SHELL_ask_oriented_faces(box.shell, &count, &faces, &orients), KI_no_errors);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(std::vector<int>(faces, faces + count), box.faces);
    for (int i = 0; i < count; ++i) EXPECT_EQ(orients[i], 1);
    EXPECT_EQ(PK_MEMORY_free(faces), KI_no_errors);
    EXPECT_EQ(PK_MEMORY_free(orients), KI_no_errors);
    EXPECT_EQ(PK_SHELL_ask_oriented_faces(box.body, &count, &faces, &orients), KI_wrong_class);
    EXPECT_EQ(PK_BODY_ask_edges(box.shell, &count, nullptr), KI_wrong_class);
    EXPECT_EQ(PK_BODY_ask_edges(box.body, nullptr, nullptr), KI_null_argument);
    // An empty sheet: no faces, no block.
    faces = reinterpret_cast<PK_FACE_t*>(&count);
    ASSERT_EQ(PK_BODY_ask_faces(sheet_body, &count, &faces), KI_no_errors);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(faces, nullptr);
}

TEST_F(EnquiryTest, BSplineOfAnEdgeBetweenItsVertices) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 2.0, 3.0);
    pk_test::attach_box(box);
    const double tolerance = 1e-6;
    const int option = 0;
    int dimension = 0, order = 0, count = 0, points = 0, knots = 0, properties = 0, property_count = -1, ifail = -1;
    // Edge 4 runs along y from (0, 0, 0) to (0, 2, 0): a line of parameter
    // metres from 0 to 2.
    OUBSED(&box.edges[4], &tolerance, &option, &dimension, &order, &count, &points, &knots, &properties,
           &property_count, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(dimension, 3);
    EXPECT_EQ(order, 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(property_count, 0);
    const std::vector<double> p = reals_of(points), k = reals_of(knots);
    ASSERT_EQ(p.size(), 6u);
    const std::vector<double> expected = {0, 0, 0, 0, 2, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(p[i], expected[i], 1e-12);
    ASSERT_EQ(k.size(), 4u);
    EXPECT_NEAR(k.front(), 0.0, 1e-12);
    EXPECT_NEAR(k.back(), 2.0, 1e-12);
    EXPECT_EQ(pk_test::delent(properties), KI_no_errors);
}

TEST_F(EnquiryTest, BSplineOfAClosedCircleEdgeRunsTheWholeTurnFromItsVertex) {
    const pk_test::RoundGraph cylinder = pk_test::cylinder_solid(0.5, 1.0);
    const double tolerance = 1e-6;
    const int option = 0;
    int dimension = 0, order = 0, count = 0, points = 0, knots = 0, properties = 0, property_count = -1, ifail = -1;
    OUBSED(&cylinder.edges[1], &tolerance, &option, &dimension, &order, &count, &points, &knots, &properties,
           &property_count, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(dimension, 4);  // rational
    const std::vector<double> p = reals_of(points), k = reals_of(knots);
    ASSERT_EQ(p.size(), static_cast<std::size_t>(count * 4));
    // Starts and ends at the vertex (0.5, 0, 1), never periodic.
    const double vertex[3] = {0.5, 0, 1};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(p[c], vertex[c], 1e-12);
        EXPECT_NEAR(p[p.size() - 4 + c], vertex[c], 1e-12);
    }
    EXPECT_NEAR(k.back() - k.front(), 2 * M_PI, 1e-12);
    EXPECT_EQ(pk_test::delent(properties), KI_no_errors);
}

TEST_F(EnquiryTest, OubsedBadInput) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    double tolerance = 1e-6;
    int option = 0;
    int dimension = 0, order = 0, count = 0, points = 0, knots = 0, properties = 0, property_count = -1, ifail = -1;
    auto oubsed = [&](int edge) {
        OUBSED(&edge, &tolerance, &option, &dimension, &order, &count, &points, &knots, &properties,
               &property_count, &ifail);
        return ifail;
    };
    EXPECT_EQ(oubsed(box.edges[0]), KI_invalid_surface);  // no curve attached
    pk_test::attach_box(box);
    EXPECT_EQ(oubsed(box.faces[0]), KI_wrong_class);
    EXPECT_EQ(oubsed(999999), KI_bad_tag);
    tolerance = 0.0;
    EXPECT_EQ(oubsed(box.edges[0]), KI_bad_value);
    tolerance = 1e-6;
    option = 1;
    EXPECT_EQ(oubsed(box.edges[0]), KI_bad_token);
    option = 0;
    // A body that cannot be completed: completion's code.
    int detach = box.faces[0];
    DETGEO(&detach, &ifail);
    EXPECT_EQ(oubsed(box.edges[0]), KI_geometry_missing);
    OUBSED(&box.edges[0], &tolerance, &option, nullptr, &order, &count, &points, &knots, &properties,
           &property_count, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
}

TEST_F(EnquiryTest, FinCurveDataRunsWithTheFin) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 2.0, 3.0);
    pk_test::attach_box(box);
    const std::vector<int> fins = idcoen(box.edges[8], KI_class_fin);  // (0,0,0) to (0,0,3)
    ASSERT_EQ(fins.size(), 2u);
    for (int fin : fins) {
        const int sign = std::get<pk_layer::TopologyData>(*pk_layer::session().find(fin)).child_tags()[2];
        double parameters[2], points[6];
        int type = 0, sense = -1, ifail = -1;
        OUGEEF(&fin, parameters, &type, &sense, points, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        EXPECT_EQ(type, KI_curve_line);
        EXPECT_EQ(sense, sign > 0 ? 1 : 0);
        EXPECT_NEAR(parameters[0], sign > 0 ? 0.0 : 3.0, 1e-12);
        EXPECT_NEAR(parameters[1], sign > 0 ? 3.0 : 0.0, 1e-12);
        EXPECT_NEAR(points[2], sign > 0 ? 0.0 : 3.0, 1e-12);
        EXPECT_NEAR(points[5], sign > 0 ? 3.0 : 0.0, 1e-12);
    }
    double parameters[2], points[6];
    int type = 0, sense = 0, ifail = -1;
    OUGEEF(&box.edges[8], parameters, &type, &sense, points, &ifail);
    EXPECT_EQ(ifail, KI_wrong_class);
    OUGEEF(&fins[0], nullptr, &type, &sense, points, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
}

TEST_F(EnquiryTest, ClosestPointOfAnEdgeOrACurve) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 2.0, 3.0);
    pk_test::attach_box(box);
    const int edge = box.edges[8];  // (0,0,0) to (0,0,3)
    const std::vector<int> curve = idcoen(edge, KI_class_curve);
    ASSERT_EQ(curve.size(), 1u);
    struct Case {
        double point[3];
        double parameter, distance;  // on the edge
        double curve_parameter;      // on the (unbounded) line
    };
    const Case cases[] = {
        {{0.3, 0.4, 1.0}, 1.0, 0.5, 1.0},  // beside the edge
        {{0.0, 0.0, 5.0}, 3.0, 2.0, 5.0},  // beyond its end: the end on the edge, the foot on the line
    };
    for (const Case& c : cases) {
        double t = 0, d = 0, foot[3];
        int ifail = -1;
        CLPTEN(&edge, c.point, &t, &d, foot, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        EXPECT_NEAR(t, c.parameter, 1e-9);
        EXPECT_NEAR(d, c.distance, 1e-9);
        EXPECT_NEAR(foot[2], c.parameter, 1e-9);
        CLPTEN(&curve[0], c.point, &t, &d, foot, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        EXPECT_NEAR(t, c.curve_parameter, 1e-9);
    }
    const double far[3] = {0, 0, 600.0}, near[3] = {0, 0, 0};
    double t = 0, d = 0, foot[3];
    int ifail = -1;
    CLPTEN(&edge, far, &t, &d, foot, &ifail);
    EXPECT_EQ(ifail, KI_bad_position);
    CLPTEN(&box.faces[0], near, &t, &d, foot, &ifail);
    EXPECT_EQ(ifail, KI_wrong_class);
    CLPTEN(&edge, near, nullptr, &d, foot, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
}

TEST_F(EnquiryTest, EnquiriesLeaveTheBodyAsItWasAfterARollBack) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    const std::string before = pk_test::body_digest(box.body);
    int mark = 0;
    ASSERT_EQ(pk_test::rolsmk(&mark), KI_no_errors);
    idcoen(box.body, KI_class_fin);
    idcoen(box.body, KI_class_curve);
    ASSERT_EQ(pk_test::rolblm(), KI_no_errors);
    EXPECT_EQ(pk_test::body_digest(box.body), before);
}

}  // namespace
