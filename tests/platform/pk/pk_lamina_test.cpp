// Minimal bodies and scribing: an acorn at a point, edges scribed onto it
// into chains, a closed chain dividing the face into two faces without
// surfaces that share the loop, crossings refused, roll-back.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <TopoDS_Edge.hxx>

#include <limits>
#include <map>
#include <vector>

#include "pk_body_test_support.h"
#include "pk_curve_test_support.h"
#include "pk_test_support.h"
#include "support/test_constants.h"

namespace {

using namespace pk_test;
using pk_layer::TopologyData;

class PkLaminaTest : public PkTest {};


int crmino(int point, int* body) {
    int ifail = -1;
    CRMINO(&point, body, &ifail);
    return ifail;
}

// An acorn at a position.
int acorn_at(const Xyz& at) {
    int point = 0, body = 0;
    EXPECT_EQ(crcapo(at[0], at[1], at[2], &point), KI_no_errors);
    EXPECT_EQ(crmino(point, &body), KI_no_errors);
    return body;
}

int scribe(int body, int curve, const Xyz& start, const Xyz& end, int* edge = nullptr) {
    int made = 0, ifail = -1;
    SCRIBE(&body, &curve, start.data(), end.data(), &made, &ifail);
    if (edge) *edge = made;
    return ifail;
}

// A line from a to b (its interval runs from a to b).
int line(const Xyz& a, const Xyz& b) {
    int curve = 0;
    EXPECT_EQ(crlicu(a, {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, &curve), KI_no_errors);
    return curve;
}

// Scribes the line from a to b.
int scribe_line(int body, const Xyz& a, const Xyz& b, int* edge = nullptr) {
    return scribe(body, line(a, b), a, b, edge);
}

const TopologyData& entity(int tag) {
    const TopologyData* found = nullptr;
    EXPECT_EQ(pk_layer::find_topology(tag, &found), KI_no_errors);
    static const TopologyData none;
    return found ? *found : none;
}

int lamina_body_type(int body) {
    const TopologyData& data = entity(body);
    return data.extras ? data.extras->body_type : 0;
}

std::map<int, int> lamina_class_counts(int body) {
    std::map<int, int> counts;
    for (int tag : pk_layer::body_entities(body)) ++counts[entity(tag).cls];
    return counts;
}

// The faces of the body's only shell, and each face's loops' children.
std::vector<int> faces_of(int body) {
    const TopologyData& b = entity(body);
    EXPECT_EQ(b.child_tags().size(), 1u);
    return b.child_tags().empty() ? std::vector<int>{} : entity(b.child_tags()[0]).child_tags();
}

std::vector<std::vector<int>> loops_of(int face) {
    std::vector<std::vector<int>> loops;
    for (int loop : entity(face).child_tags()) loops.push_back(entity(loop).child_tags());
    return loops;
}

gp_Pnt point_of(int vertex) {
    const TopologyData& v = entity(vertex);
    const gp_Pnt* p = v.geometry ? std::get_if<gp_Pnt>(&v.geometry->geometry) : nullptr;
    return p ? *p : gp_Pnt(kNaN, kNaN, kNaN);
}

TEST_F(PkLaminaTest, AMinimalBodyIsOneVertexInAFaceWithoutASurface) {
    int point = 0, body = 0;
    ASSERT_EQ(crcapo(0.1, 0.2, 0.3, &point), KI_no_errors);
    ASSERT_EQ(crmino(point, &body), KI_no_errors);
    EXPECT_EQ(lamina_body_type(body), KI_body_acorn);
    const std::map<int, int> expected = {
        {KI_class_body, 1}, {KI_class_shell, 1}, {KI_class_face, 1}, {KI_class_loop, 1}, {KI_class_vertex, 1}};
    EXPECT_EQ(lamina_class_counts(body), expected);
    const std::vector<int> faces = faces_of(body);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(entity(faces[0]).geometry, nullptr);
    const std::vector<std::vector<int>> loops = loops_of(faces[0]);
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(loops[0].size(), 1u);
    const int vertex = loops[0][0];
    EXPECT_EQ(entity(vertex).cls, KI_class_vertex);
    EXPECT_EQ(entity(vertex).geometry->tag, point);
    // The vertex keeps its own copy: the point entity may go.
    EXPECT_EQ(delent(point), KI_no_errors);
    EXPECT_TRUE(point_of(vertex).IsEqual(gp_Pnt(100, 200, 300), 1e-9));
    for (int tag : pk_layer::body_entities(body)) EXPECT_EQ(entity(tag).body, body);
}

TEST_F(PkLaminaTest, AMinimalBodyNeedsALivePoint) {
    int curve = line({0, 0, 0}, {1, 0, 0});
    const long live = pk_layer::session().live_entities();
    int body = -1, ifail = -1;
    EXPECT_EQ(crmino(curve, &body), KI_wrong_class);
    EXPECT_EQ(crmino(12345, &body), KI_bad_tag);
    CRMINO(nullptr, &body, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    EXPECT_EQ(body, -1);
    EXPECT_EQ(pk_layer::session().live_entities(), live);
}

TEST_F(PkLaminaTest, AWholeCircleOnAnAcornGivesTwoFacesSharingItsLoop) {
    // The pipe's disc: the circle through Q, scribed from Q to Q.
    const int body = acorn_at({0, 0, 0});
    int circle = 0;
    ASSERT_EQ(crcicu({0.5, 0, 0}, {0, 1, 0}, 0.01, &circle), KI_no_errors);
    const Xyz q = {0.51, 0, 0};
    int edge = 0;
    ASSERT_EQ(scribe(body, circle, q, q, &edge), KI_no_errors);
    EXPECT_EQ(lamina_body_type(body), KI_body_sheet);
    const std::vector<int> faces = faces_of(body);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(loops_of(faces[0]), (std::vector<std::vector<int>>{{edge}}));
    EXPECT_EQ(loops_of(faces[1]), (std::vector<std::vector<int>>{{-edge}}));
    for (int face : faces) EXPECT_EQ(entity(face).geometry, nullptr);
    // One vertex, on the circle: the acorn's vertex was not on it.
    ASSERT_EQ(entity(edge).child_tags().size(), 1u);
    EXPECT_TRUE(point_of(entity(edge).child_tags()[0]).IsEqual(gp_Pnt(510, 0, 0), 1e-9));
    EXPECT_EQ(lamina_class_counts(body)[KI_class_vertex], 1);
    EXPECT_EQ(entity(edge).geometry->tag, circle);
}

TEST_F(PkLaminaTest, AClosedChainOfLinesGivesTwoFacesSharingTheLoop) {
    const Xyz a = {0, 0, 0}, b = {0.1, 0, 0}, c = {0.1, 0.1, 0}, d = {0, 0.1, 0};
    const int body = acorn_at(a);
    const int acorn_vertex = loops_of(faces_of(body)[0])[0][0];
    int e1 = 0, e2 = 0, e3 = 0, e4 = 0;
    ASSERT_EQ(scribe_line(body, a, b, &e1), KI_no_errors);
    EXPECT_EQ(lamina_body_type(body), KI_body_wire);
    ASSERT_EQ(scribe_line(body, b, c, &e2), KI_no_errors);
    // The third line runs from d to c; it is scribed from c to d, against it.
    ASSERT_EQ(scribe(body, line(d, c), c, d, &e3), KI_no_errors);
    EXPECT_EQ(lamina_body_type(body), KI_body_wire);
    std::map<int, int> counts = lamina_class_counts(body);
    EXPECT_EQ(counts[KI_class_face], 1);
    EXPECT_EQ(counts[KI_class_loop], 3);
    EXPECT_EQ(counts[KI_class_edge], 3);
    EXPECT_EQ(counts[KI_class_vertex], 4);
    // The wire's form: each edge in a loop of its own, both ways.
    EXPECT_EQ(loops_of(faces_of(body)[0]), (std::vector<std::vector<int>>{{e1, -e1}, {e2, -e2}, {e3, -e3}}));
    // The acorn's vertex stays where the chain starts; the edges share theirs.
    EXPECT_EQ(entity(e1).child_tags()[0], acorn_vertex);
    EXPECT_EQ(entity(e1).child_tags()[1], entity(e2).child_tags()[0]);
    EXPECT_EQ(entity(e3).child_tags()[1], entity(e2).child_tags()[1]);  // e3 runs d -> c

    ASSERT_EQ(scribe_line(body, d, a, &e4), KI_no_errors);
    EXPECT_EQ(lamina_body_type(body), KI_body_sheet);
    counts = lamina_class_counts(body);
    EXPECT_EQ(counts[KI_class_shell], 1);
    EXPECT_EQ(counts[KI_class_face], 2);
    EXPECT_EQ(counts[KI_class_loop], 2);
    EXPECT_EQ(counts[KI_class_edge], 4);
    EXPECT_EQ(counts[KI_class_vertex], 4);
    const std::vector<int> faces = faces_of(body);
    ASSERT_EQ(faces.size(), 2u);
    // The first face's loop runs the way the chain was scribed.
    EXPECT_EQ(loops_of(faces[0]), (std::vector<std::vector<int>>{{e4, e1, e2, -e3}}));
    EXPECT_EQ(loops_of(faces[1]), (std::vector<std::vector<int>>{{e3, -e2, -e1, -e4}}));
    // A divided lamina takes no more scribing.
    EXPECT_EQ(scribe_line(body, {0.2, 0, 0}, {0.3, 0, 0}), KI_wrong_class);
}

TEST_F(PkLaminaTest, SeparateChainsJoinAndClose) {
    const Xyz a = {0, 0, 0}, b = {0.1, 0, 0}, c = {0.1, 0.1, 0}, d = {0, 0.1, 0};
    const int body = acorn_at({-1, -1, -1});
    ASSERT_EQ(scribe_line(body, a, b), KI_no_errors);
    ASSERT_EQ(scribe_line(body, c, d), KI_no_errors);   // a second chain
    EXPECT_EQ(lamina_class_counts(body)[KI_class_vertex], 4);  // the acorn's vertex is gone
    ASSERT_EQ(scribe_line(body, b, c), KI_no_errors);   // joins them
    ASSERT_EQ(scribe_line(body, d, a), KI_no_errors);   // closes the only chain
    EXPECT_EQ(lamina_body_type(body), KI_body_sheet);
    EXPECT_EQ(faces_of(body).size(), 2u);
}

TEST_F(PkLaminaTest, AnArcAndALineCloseAChain) {
    // A half disc: the arc from (0.1, 0, 0) over (0, 0.1, 0) to (-0.1, 0, 0),
    // then the diameter back.
    const int body = acorn_at({0.1, 0, 0});
    int circle = 0, arc = 0, diameter = 0;
    ASSERT_EQ(crcicu({0, 0, 0}, {0, 0, 1}, 0.1, &circle), KI_no_errors);
    ASSERT_EQ(scribe(body, circle, {0.1, 0, 0}, {-0.1, 0, 0}, &arc), KI_no_errors);
    ASSERT_EQ(scribe_line(body, {-0.1, 0, 0}, {0.1, 0, 0}, &diameter), KI_no_errors);
    EXPECT_EQ(lamina_body_type(body), KI_body_sheet);
    const std::vector<int> faces = faces_of(body);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(loops_of(faces[0]), (std::vector<std::vector<int>>{{diameter, arc}}));
    // The arc's vertices lie at its ends.
    ASSERT_EQ(entity(arc).child_tags().size(), 2u);
    EXPECT_TRUE(point_of(entity(arc).child_tags()[0]).IsEqual(gp_Pnt(100, 0, 0), 1e-9));
    EXPECT_TRUE(point_of(entity(arc).child_tags()[1]).IsEqual(gp_Pnt(-100, 0, 0), 1e-9));
    // A chord of the closed circle through the arc's middle would cross it.
    const int other = acorn_at({0.1, 0, 0});
    ASSERT_EQ(scribe(other, circle, {0.1, 0, 0}, {-0.1, 0, 0}), KI_no_errors);
    EXPECT_EQ(scribe_line(other, {0, 0.2, 0}, {0, 0.05, 0}), KI_edge_crossing);
}

TEST_F(PkLaminaTest, AnImportedWireBodyTakesScribing) {
    // A wire body made from an Open CASCADE edge, in the kernel's form.
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));
    int body = 0;
    ASSERT_EQ(pk_layer::import_shape(edge, KI_body_wire, nullptr, &body), KI_no_errors);
    int added = 0;
    ASSERT_EQ(scribe_line(body, {0.1, 0, 0}, {0.1, 0.1, 0}, &added), KI_no_errors);
    EXPECT_EQ(lamina_body_type(body), KI_body_wire);
    std::map<int, int> counts = lamina_class_counts(body);
    EXPECT_EQ(counts[KI_class_edge], 2);
    EXPECT_EQ(counts[KI_class_vertex], 3);
    EXPECT_EQ(counts[KI_class_loop], 2);
    ASSERT_EQ(scribe_line(body, {0.1, 0.1, 0}, {0, 0, 0}), KI_no_errors);
    EXPECT_EQ(lamina_body_type(body), KI_body_sheet);
    EXPECT_EQ(faces_of(body).size(), 2u);
}

TEST_F(PkLaminaTest, CrossingsAndVerticesInTheWayAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::pair<Xyz, Xyz>> chain;  // scribed first
        std::pair<Xyz, Xyz> last;                // refused
        int code;
    };
    const std::vector<Case> cases = {
        {"a self-crossing contour",
         {{{0, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {1, 0, 0}}},
         {{1, 0, 0}, {0, 1, 0}},
         KI_edge_crossing},
        {"ending inside an edge", {{{0, 0, 0}, {1, 0, 0}}}, {{0.5, 1, 0}, {0.5, 0, 0}}, KI_edge_crossing},
        {"running along an edge", {{{0, 0, 0}, {1, 0, 0}}}, {{1, 0, 0}, {0.2, 0, 0}}, KI_edge_crossing},
        {"through the vertex between two edges",
         {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}},
         {{2, -1, 0}, {0, 1, 0}},
         KI_through_vertex},
        {"through a chain's end", {{{0, 0, 0}, {1, 0, 0}}}, {{1, -1, 0}, {1, 1, 0}}, KI_through_vertex},
        {"closing at an inner vertex",
         {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0, 1, 0}}},
         {{0, 1, 0}, {1, 0, 0}},
         KI_bad_value},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int body = acorn_at(c.chain[0].first);
        for (const auto& segment : c.chain) ASSERT_EQ(scribe_line(body, segment.first, segment.second), KI_no_errors);
        const int curve = line(c.last.first, c.last.second);
        const std::string before = body_digest(body);
        const long live = pk_layer::session().live_entities();
        EXPECT_EQ(scribe(body, curve, c.last.first, c.last.second), c.code);
        EXPECT_EQ(body_digest(body), before);
        EXPECT_EQ(pk_layer::session().live_entities(), live);
    }
}

// Straight sides joined at corners of every kind scribe into closed
// contours, each with its two faces: corners wide and narrow, beyond and
// below the angle at which joined sides are taken to meet only there
// unmeasured, a narrow spike among them.
TEST_F(PkLaminaTest, PolygonsWithCornersOfEveryAngleClose) {
    struct Case {
        const char* what;
        std::vector<Xyz> corners;  // metres, in order round the contour
    };
    const std::vector<Case> cases = {
        {"a square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"a triangle with a corner of 30 degrees", {{0, 0, 0}, {1, 0, 0}, {0, 0.57735026918962584, 0}}},
        {"a triangle with a corner of 10 degrees", {{0, 0, 0}, {1, 0, 0}, {0, 0.17632698070846498, 0}}},
        {"a wide corner of 150 degrees", {{0, 0, 0}, {1, 0, 0}, {1.8660254037844386, 0.5, 0}, {0, 1, 0}}},
        {"a narrow spike", {{0, 0, 0}, {1, 0, 0}, {0.1, 0.01, 0}, {0, 1, 0}}},
        {"an L", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int body = acorn_at(c.corners[0]);
        const std::size_t n = c.corners.size();
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(scribe_line(body, c.corners[i], c.corners[(i + 1) % n]), KI_no_errors) << "side " << i;
        EXPECT_EQ(faces_of(body).size(), 2u);
        EXPECT_EQ(lamina_class_counts(body)[KI_class_edge], static_cast<int>(n));
    }
}

TEST_F(PkLaminaTest, BadArgumentsAreRefusedWithoutAChange) {
    const int body = acorn_at({0, 0, 0});
    const int curve = line({0, 0, 0}, {1, 0, 0});
    int plane = 0, ifail = -1;
    const double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
    CRPLSU(origin, normal, &plane, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const double uv[4] = {0, 0, 1, 0}, knots[4] = {0, 0, 1, 1};
    int dimension = 2, order = 2, count = 2, knot_count = 0, split = 1, n = 0, list = 0;
    CRSPCU(&plane, &dimension, &order, &count, uv, knots, &knot_count, &split, &n, &list, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const int sp = values_of(list)[0];
    const std::string before = body_digest(body);
    const long live = pk_layer::session().live_entities();
    EXPECT_EQ(scribe(body, curve, {0, 0, 0}, {0.5, 0.1, 0}), KI_not_on_curve);
    EXPECT_EQ(scribe(body, curve, {kNaN, 0, 0}, {0.5, 0, 0}), KI_bad_position);
    EXPECT_EQ(scribe(body, curve, {0.5, 0, 0}, {0.5, 0, 0}), KI_bad_value);  // no length
    EXPECT_EQ(scribe(body, sp, {0, 0, 0}, {1, 0, 0}), KI_wrong_curve_type);
    EXPECT_EQ(scribe(body, plane, {0, 0, 0}, {1, 0, 0}), KI_wrong_class);
    EXPECT_EQ(scribe(curve, curve, {0, 0, 0}, {1, 0, 0}), KI_wrong_class);
    EXPECT_EQ(scribe(99999, curve, {0, 0, 0}, {1, 0, 0}), KI_bad_tag);
    const int b = body, c = curve;
    SCRIBE(&b, &c, nullptr, origin, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    EXPECT_EQ(body_digest(body), before);
    EXPECT_EQ(pk_layer::session().live_entities(), live);
}

TEST_F(PkLaminaTest, RollingBackUndoesEachScribeAndTheMinimalBody) {
    const Xyz a = {0, 0, 0}, b = {0.1, 0, 0}, c = {0.1, 0.1, 0};
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    const long live = pk_layer::session().live_entities();
    const int body = acorn_at(a);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(body_digest(body), "");
    EXPECT_EQ(pk_layer::session().live_entities(), live);

    const int lamina = acorn_at(a);
    // Each kind of change: the first edge, an edge from a chain's end, the
    // closing edge; a whole circle on an acorn.
    const std::vector<std::pair<Xyz, Xyz>> steps = {{a, b}, {b, c}, {c, a}};
    for (const auto& step : steps) {
        const int curve = line(step.first, step.second);
        const std::string before = body_digest(lamina);
        ASSERT_EQ(rolsmk(&mark), KI_no_errors);
        ASSERT_EQ(scribe(lamina, curve, step.first, step.second), KI_no_errors);
        EXPECT_NE(body_digest(lamina), before);
        ASSERT_EQ(rolblm(), KI_no_errors);
        EXPECT_EQ(body_digest(lamina), before);
        ASSERT_EQ(scribe(lamina, curve, step.first, step.second), KI_no_errors);
    }
    EXPECT_EQ(lamina_body_type(lamina), KI_body_sheet);

    const int disc = acorn_at(a);
    int circle = 0;
    ASSERT_EQ(crcicu({0, 0, 0}, {0, 0, 1}, 0.05, &circle), KI_no_errors);
    const std::string before = body_digest(disc);
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    ASSERT_EQ(scribe(disc, circle, {0.05, 0, 0}, {0.05, 0, 0}), KI_no_errors);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(body_digest(disc), before);
}

}  // namespace

// A closed chain with a plane on its first face: the check passes the
// surface-less second face over (the back of the lamina, which the shape
// leaves out); before the plane, both faces lack a surface.
TEST_F(PkLaminaTest, TheCheckPassesTheBackOfALaminaOver) {
    const Xyz a = {0, 0, 0}, b = {0.1, 0, 0}, c = {0.1, 0.1, 0}, d = {0, 0.1, 0};
    const int body = acorn_at(a);
    for (const auto& [from, to] : {std::pair<Xyz, Xyz>{a, b}, {b, c}, {c, d}, {d, a}})
        ASSERT_EQ(scribe_line(body, from, to), KI_no_errors);
    auto faults_of = [](int tag) {
        int n = -1, faults = 0, entities = 0, positions = 0, ifail = -1;
        const int none = 0;
        CHCKEN(&tag, &none, nullptr, &n, &faults, &entities, &positions, &ifail);
        EXPECT_EQ(ifail, KI_no_errors);
        std::vector<int> tokens = n > 0 ? values_of(faults) : std::vector<int>{};
        if (n > 0) {
            for (int list : values_of(positions)) delent(list);
            for (int list : {faults, entities, positions}) delent(list);
        }
        return tokens;
    };
    EXPECT_EQ(faults_of(body), (std::vector<int>{KI_fault_no_geometry, KI_fault_no_geometry}));
    const double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
    int plane = 0, ifail = -1;
    CRPLSU(origin, normal, &plane, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const int face = faces_of(body)[0];
    const int sense = 1;
    ATTGEO(&face, &plane, &sense, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_TRUE(faults_of(body).empty());
}
