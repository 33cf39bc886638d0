// Body checks and mending: CHCKEN finds nothing in a good box and the
// faults of boxes broken on purpose (inside out, a vertex moved off its
// edges, an edge's curve moved off its faces, a loop run backwards,
// geometry missing), on the entities of the graph; PK_BODY_check gives the
// same as records; MENDEN heals what it can, keeps the tags, and leaves a
// body it cannot heal as it was; a roll-back undoes a mend.
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/pk/pk_body_test_support.h"
#include "platform/pk/pk_graph_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

namespace {

using CheckTest = PkTest;

// What CHCKEN gave, its lists read and deleted (the position list with the
// real lists it holds).
struct Checked {
    // The -1 marks an output the call has not written, so a test can tell a call that stopped
    // early (n still -1) from a check that found nothing (n is 0).
    int ifail = -1;
    int n = -1;
    // In the order CHCKEN gives them: fault tokens, entities at fault, and positions, the last a
    // list of the tags of real lists. They are 0 when there is no fault.
    int lists[3] = {-1, -1, -1};
    // Parallel to positions: index i in all three is the same fault.
    std::vector<int> tokens, entities;
    std::vector<std::array<double, 3>> positions;

    // Token and entity must match at the same index; a token on one entity and that entity under
    // another token do not count as a find.
    bool has(int token, int entity) const {
        for (std::size_t i = 0; i < tokens.size(); ++i)
            if (tokens[i] == token && entities[i] == entity) return true;
        return false;
    }
    bool has_token(int token) const { return std::find(tokens.begin(), tokens.end(), token) != tokens.end(); }
};

// Runs the check without options and copies the result out before deleting the lists, so callers
// can compare entity counts and need not clean up.
Checked chcken(int body) {
    Checked c;
    // With a count of 0 the options pointer may be null; a count of 1 with a null pointer is
    // refused with KI_null_argument, as the bad-argument test shows.
    const int none = 0;
    CHCKEN(&body, &none, nullptr, &c.n, &c.lists[0], &c.lists[1], &c.lists[2], &c.ifail);
    // A failed call gives no lists to read, and a check without faults gives 0 for their tags, so
    // both cases must leave before the lists are read.
    if (c.ifail != KI_no_errors || c.n == 0) return c;
    c.tokens = pk_test::values_of(c.lists[0]);
    c.entities = pk_test::values_of(c.lists[1]);
    const std::vector<int> points = pk_test::values_of(c.lists[2]);
    // These are EXPECTs, so a wrong length is reported and the reading goes on; has() and
    // listing() index entities by the length of tokens and rely on the two being equal.
    EXPECT_EQ(static_cast<int>(c.tokens.size()), c.n);
    EXPECT_EQ(static_cast<int>(c.entities.size()), c.n);
    EXPECT_EQ(static_cast<int>(points.size()), c.n);
    for (int point : points) {
        std::array<double, 3> p{};
        // Entries are counted from 1: start 1 and count 3 read x, y and z.
        int start = 1, count = 3, ifail = -1;
        GTRLLI(&point, &start, &count, p.data(), &ifail);
        EXPECT_EQ(ifail, KI_no_errors);
        c.positions.push_back(p);
        // The real list goes as soon as its coordinates are copied; its tag is already held in
        // points, so the list of tags can be deleted after the loop.
        EXPECT_EQ(pk_test::delent(point), KI_no_errors);
    }
    for (int list : c.lists) EXPECT_EQ(pk_test::delent(list), KI_no_errors);
    return c;
}

// One "token@entity " for each fault, in the order found, as the message of a failed expectation.
std::string listing(const Checked& c) {
    std::string text;
    for (std::size_t i = 0; i < c.tokens.size(); ++i)
        text += std::to_string(c.tokens[i]) + "@" + std::to_string(c.entities[i]) + " ";
    return text;
}

// Returns the error code and leaves what the mend achieved in state. A body that cannot be mended
// is no error: the code is KI_no_errors and the state KI_mend_failed. The default option 1 is
// accepted, 2 is refused with KI_bad_token.
int menden(int body, int* state, int option = 1) {
    int ifail = -1;
    MENDEN(&body, &option, state, &ifail);
    return ifail;
}

// MENDEN of a body that it mends: state 15501, and the check finds nothing
// afterwards.
void expect_mended(int body) {
    int state = -1;
    // An ASSERT in a helper leaves the helper, not the test, so the caller's own expectations
    // still run after a failure here.
    ASSERT_EQ(menden(body, &state), KI_no_errors);
    EXPECT_EQ(state, KI_mend_done);
    // The state is what the mend claims; a second check tests the claim on the body itself.
    EXPECT_EQ(chcken(body).n, 0);
}

// Puts other geometry on an entity of a body (DETGEO, then ATTGEO).
// Gives a topological entity other children.
void set_children(int tag, std::vector<int> children) {
    // Works on a copy of the entity's data. The tag must be of a live topological entity, since
    // the result of find is dereferenced and std::get throws for any other kind of data.
    pk_layer::TopologyData data = std::get<pk_layer::TopologyData>(*pk_layer::session().find(tag));
    // Taken before data is moved into the session below, as touch_body still needs it afterwards.
    const int body = data.body;
    // The old list is const and may be shared, so a new one is put in its place and other holders
    // of the old one see no change.
    data.children = std::make_shared<const std::vector<int>>(std::move(children));
    ASSERT_EQ(pk_layer::session().replace(tag, std::move(data)), KI_no_errors);
    ASSERT_EQ(pk_layer::touch_body(body), KI_no_errors);
}

using pk_test::volume_of;

// The box's edges that end at vertex v, and its faces that hold v.
std::vector<int> edges_at(const pk_test::BoxGraph& box, int v) {
    // v is an index from 0 to 7 into the box's corners, while the result holds tags, ready to
    // compare with the entities of faults. A corner of a box gives three edges.
    std::vector<int> edges;
    for (int e = 0; e < 12; ++e)
        if (pk_test::box_edge_ends()[e][0] == v || pk_test::box_edge_ends()[e][1] == v) edges.push_back(box.edges[e]);
    return edges;
}
std::vector<int> faces_at(const pk_test::BoxGraph& box, int v) {
    std::vector<int> faces;
    for (int f = 0; f < 6; ++f) {
        // A face's cycle holds corner indices, not tags, so v can be looked up in it directly;
        // three faces hold a given corner.
        const std::vector<int>& cycle = box.face_cycles[f];
        if (std::find(cycle.begin(), cycle.end(), v) != cycle.end()) faces.push_back(box.faces[f]);
    }
    return faces;
}

TEST_F(CheckTest, GoodBoxHasNoFaultAndNoListIsMade) {
    const pk_test::BoxGraph box = pk_test::box_graph(0.2, 0.1, 0.05);
    pk_test::attach_box(box);
    // Counted after the box is complete, so an equal count at the end means the check made no list
    // and left no helper entity behind.
    const long entities = pk_layer_live_entities();
    const Checked c = chcken(box.body);
    ASSERT_EQ(c.ifail, KI_no_errors);
    EXPECT_EQ(c.n, 0);
    for (int list : c.lists) EXPECT_EQ(list, 0);
    EXPECT_EQ(pk_layer_live_entities(), entities);
}

TEST_F(CheckTest, InsideOutBoxIsOneFaultOnTheBodyAtOneOfItsCorners) {
    const pk_test::BoxGraph box = pk_test::box_graph(2.0, 3.0, 4.0, /*inside_out=*/true);
    pk_test::attach_box(box, /*face_sense=*/0);
    // The digest is compared again after the check: finding a fault must not change the body.
    const std::string before = pk_test::body_digest(box.body);
    const Checked c = chcken(box.body);
    ASSERT_EQ(c.ifail, KI_no_errors);
    // Must be an ASSERT, as the lines below read element 0 of the lists.
    ASSERT_EQ(c.n, 1) << listing(c);
    EXPECT_EQ(c.tokens[0], KI_fault_inside_out);
    EXPECT_EQ(c.entities[0], box.body);
    // A point of the body: one of its corners.
    const double sizes[3] = {2.0, 3.0, 4.0};
    // A coordinate must be 0 or the box's size along that axis; when all three are, the point is
    // one of the eight corners, such as (2, 0, 4).
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::fabs(c.positions[0][k]) < 1e-12 || std::fabs(c.positions[0][k] - sizes[k]) < 1e-12)
            << k << ": " << c.positions[0][k];
    EXPECT_EQ(pk_test::body_digest(box.body), before);
}

TEST_F(CheckTest, VertexMovedOffItsEdgesIsFoundOnTheEdgesAndFaces) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    // Vertex 7, the corner (1, 1, 1), moved 1 cm outwards.
    pk_test::replace_geometry(box.vertices[7], pk_test::point_at(1.01, 1.01, 1.01));
    // The vertex is now 0.01 from the three face planes and 0.01 * sqrt(2), about 0.014, from the
    // three edge lines, so its edges and its faces are both at fault.
    const Checked c = chcken(box.body);
    ASSERT_EQ(c.ifail, KI_no_errors);
    for (int edge : edges_at(box, 7)) EXPECT_TRUE(c.has(KI_fault_vertex_off_edge, edge)) << edge << ": " << listing(c);
    for (int face : faces_at(box, 7)) EXPECT_TRUE(c.has(KI_fault_vertex_off_face, face)) << face << ": " << listing(c);
    // Three edges and three faces meet at the corner: 3 + 3 = 6, with no further fault on the
    // vertex or the body.
    EXPECT_EQ(c.n, 6) << listing(c);
    // Every fault lies on an entity of the body.
    const std::vector<int> all = pk_layer::body_entities(box.body);
    for (int entity : c.entities) EXPECT_NE(std::find(all.begin(), all.end(), entity), all.end()) << entity;
}

TEST_F(CheckTest, AVertexWithinTheToleranceSetForItIsNotOffItsEdges) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    // Vertex 7 moved 2 microns outwards: beyond the kernel's precision.
    pk_test::replace_geometry(box.vertices[7], pk_test::point_at(1.0 + 2e-6, 1.0 + 2e-6, 1.0 + 2e-6));
    // Shows that the move is a fault without a tolerance, so that the 0 found later is due to
    // SETLEN. The vertex is 2 microns from the planes and about 2.8 from the edge lines, both
    // within the 10 microns set below.
    EXPECT_EQ(chcken(box.body).n, 6);
    // A tolerance of 10 microns covers the gap (as a tolerant model does).
    int vertex = box.vertices[7], results = 0, second = 0, ifail = -1;
    const double tolerance = 1e-5;
    SETLEN(&vertex, &tolerance, &results, &second, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const Checked c = chcken(box.body);
    ASSERT_EQ(c.ifail, KI_no_errors);
    EXPECT_EQ(c.n, 0) << listing(c);
    // SETLEN hands back an entity in results, which the caller has to delete.
    EXPECT_EQ(pk_test::delent(results), KI_no_errors);
}

TEST_F(CheckTest, EdgeCurveMovedOffItsFacesIsFoundOnTheFaces) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    // Edge 0 runs from (0, 0, 0) to (1, 0, 0) between the faces at z = 0
    // and y = 0; its line moved 1 cm off both.
    const double from[3] = {0.0, -0.01, -0.01}, to[3] = {1.0, -0.01, -0.01};
    // The new line stays parallel to the old one, 0.01 from both planes and about 0.014 from the
    // end vertices, which do not move. That is why a fault on the edge itself is allowed below.
    pk_test::replace_geometry(box.edges[0], pk_test::line_through(from, to));
    const Checked c = chcken(box.body);
    ASSERT_EQ(c.ifail, KI_no_errors);
    EXPECT_TRUE(c.has(KI_fault_edge_off_face, box.faces[0])) << listing(c);
    // Nothing is found away from the edge: every fault is on one of its two
    // faces or on the edge itself.
    for (int entity : c.entities)
        EXPECT_TRUE(entity == box.faces[0] || entity == box.faces[2] || entity == box.edges[0]) << listing(c);
}

TEST_F(CheckTest, LoopRunBackwardsIsABadLoopOfItsFace) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    // The top face's loop the other way round: edges reversed in order and
    // sense.
    std::vector<int> edges = pk_test::children_of(box.loops[1]);
    // Both steps are needed to keep the loop joined end to end: edges a, b, c, d become -d, -c,
    // -b, -a, where a negative tag is an edge run against its own direction. Reversing just the
    // order or just the signs would break the ring.
    std::reverse(edges.begin(), edges.end());
    for (int& edge : edges) edge = -edge;
    set_children(box.loops[1], edges);
    const Checked c = chcken(box.body);
    ASSERT_EQ(c.ifail, KI_no_errors);
    // The loop is still a closed ring on the right edges, so its direction is the one thing to
    // find, and the fault goes to the face, not to the loop.
    ASSERT_EQ(c.n, 1) << listing(c);
    EXPECT_TRUE(c.has(KI_fault_bad_loops, box.faces[1])) << listing(c);
}

TEST_F(CheckTest, BSplineWithACornerIsInvalidGeometryOnItsCurve) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    // Edge 0, (0, 0, 0) to (1, 0, 0), given a polyline with a corner in its
    // middle, attached with the geometry checks off (as the body builder
    // attaches geometry by default).
    ASSERT_EQ(pk_test::seintp(KI_param_check_geometry, 0, 0.0), KI_no_errors);
    // Order 2 is degree 1: straight pieces between the three poles. The 3 + 2 = 5 knots hold 0.5
    // once, so the curve is continuous there but its direction is not.
    const int dimension = 3, order = 2, count = 3, knot_count = 0;
    // The middle pole is 1 mm off the straight edge half-way along: the curve rises at 0.002 and
    // falls at 0.002, a turn of about 0.004 radians at the corner.
    const double points[9] = {0.0, 0.0, 0.0, 0.5, 0.0, 0.001, 1.0, 0.0, 0.0};
    const double knots[5] = {0.0, 0.0, 0.5, 1.0, 1.0};
    int state = -1, curve = 0, ifail = -1;
    CRBSPC(&dimension, &order, &count, points, knots, &knot_count, &state, &curve, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    pk_test::replace_geometry(box.edges[0], curve);
    const Checked c = chcken(box.body);
    ASSERT_EQ(c.ifail, KI_no_errors);
    // The fault names the curve, not the edge it is attached to.
    EXPECT_TRUE(c.has(KI_fault_invalid_geometry, curve)) << listing(c);
    // Counts this token alone: the curve also leaves the plane z = 0 by 1 mm, so faults of other
    // kinds may stand beside it.
    EXPECT_EQ(std::count(c.tokens.begin(), c.tokens.end(), KI_fault_invalid_geometry), 1) << listing(c);
}

TEST_F(CheckTest, SolidsOfRevolutionInTheKernelsFormHaveNoFault) {
    for (const pk_test::RoundGraph& round : {pk_test::cylinder_solid(0.5, 1.5), pk_test::cone_solid(0.5, 1.5),
                                             pk_test::sphere_solid(0.5), pk_test::hemisphere_solid(0.5)}) {
        // These bodies have circular edges and surfaces that close on themselves or shrink to a
        // point, where a check made for flat faces would tend to report faults that are not there.
        const Checked c = chcken(round.body);
        EXPECT_EQ(c.ifail, KI_no_errors);
        EXPECT_EQ(c.n, 0) << listing(c);
    }
}

TEST_F(CheckTest, SheetsCoveringASphereAndATorusHaveNoFault) {
    // The torus's tube radius 0.1 is less than its ring radius 0.5, so the surface does not cut
    // itself and no fault is due.
    const double origin[3] = {0.1, 0.2, 0.3}, up[3] = {0, 0, 1}, r = 0.5, major = 0.5, minor = 0.1;
    int sphere = 0, torus = 0, ifail = -1;
    CRSPSU(origin, &r, &sphere, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    CRTOSU(origin, up, &major, &minor, &torus, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    for (int surface : {sphere, torus}) {
        const int option = 0;
        int face = 0, shell = 0, body = 0;
        CRBYGE(&surface, &option, &face, &shell, &body, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        const Checked c = chcken(body);
        EXPECT_EQ(c.ifail, KI_no_errors);
        EXPECT_EQ(c.n, 0) << listing(c);
    }
}

TEST_F(CheckTest, ConeWithoutAVertexAtItsApexIsFoundOnItsSide) {
    // The cone of cone_solid without the apex's vertex loop.
    pk_test::GraphBuilder g(KI_body_solid);
    const int v0 = g.vertex();
    // A closed edge: it is given one vertex, which is both its start and its end. The base runs it
    // backwards and the side forwards, as two neighbouring faces must.
    const int e0 = g.edge({v0});
    const int base = g.face({g.loop({-e0})});
    const int side = g.face({g.loop({e0})});
    g.finish({g.shell({base, side})});
    const double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, r = 0.5, h = 1.5;
    ASSERT_EQ(pk_test::attgeo(base, pk_test::plane(origin, down), 1), KI_no_errors);
    // The half-angle atan(0.5 / 1.5), about 0.32 radians, takes the cone from radius 0.5 to a
    // point over the height 1.5.
    const double angle = std::atan(r / h);
    int cone = 0, ifail = -1;
    CRCOSU(origin, up, &r, &angle, &cone, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    ASSERT_EQ(pk_test::attgeo(side, cone, 1), KI_no_errors);
    ASSERT_EQ(pk_test::attgeo(e0, pk_test::circle(origin, up, r), 1), KI_no_errors);
    // The vertex has to lie on the circle of e0, or vertex faults would join the one looked for.
    ASSERT_EQ(pk_test::attgeo(v0, pk_test::point_at(r, 0, 0), 1), KI_no_errors);
    const Checked c = chcken(g.body());
    ASSERT_EQ(c.ifail, KI_no_errors);
    EXPECT_TRUE(c.has(KI_fault_no_vertex_at_pole, side)) << listing(c);
}

TEST_F(CheckTest, MissingGeometryIsAFaultOnEachEntityLackingIt) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    int ifail = -1;
    for (int entity : {box.faces[3], box.edges[5], box.vertices[2]}) {
        DETGEO(&entity, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
    }
    const Checked c = chcken(box.body);
    ASSERT_EQ(c.ifail, KI_no_errors);
    // Exactly one fault for each entity stripped: their neighbours are not reported as off
    // geometry that is no longer there.
    ASSERT_EQ(c.n, 3) << listing(c);
    for (int entity : {box.faces[3], box.edges[5], box.vertices[2]})
        EXPECT_TRUE(c.has(KI_fault_no_geometry, entity)) << entity << ": " << listing(c);
}

TEST_F(CheckTest, BadArgumentsGiveCodesAndMakeNothing) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    const long entities = pk_layer_live_entities();
    int n = -1, lists[3] = {-1, -1, -1}, ifail = -1;
    const int none = 0, negative = -1;
    struct Case {
        const char* name;
        int body;
        const int* n_options;
        int expected;
    };
    // A tag far above those made so far in the test, so it names no entity.
    const int dead = box.body + 100000;
    const Case cases[] = {
        {"dead tag", dead, &none, KI_bad_tag},
        {"a face", box.faces[0], &none, KI_wrong_class},
        {"a point", pk_test::point_at(0, 0, 0), &none, KI_wrong_class},
        {"negative option count", box.body, &negative, KI_bad_count},
        {"options missing", box.body, &lists[0] /* 1 after the next line */, KI_null_argument},
    };
    // The last case points at lists[0] and reads it at the call, so setting it here gives that
    // case an option count of 1 with no options behind it. The calls below write their lists to
    // lists[1] and lists[2] and so leave this value alone.
    lists[0] = 1;
    // Counted again because building the cases made a point; the difference of 1 is checked at the
    // end.
    const long with_point = pk_layer_live_entities();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        n = -1;
        CHCKEN(&k.body, k.n_options, nullptr, &n, &lists[1], &lists[2], &lists[2], &ifail);
        EXPECT_EQ(ifail, k.expected);
        // A refused call leaves the count as it was, not at 0, which would read as a sound body.
        EXPECT_EQ(n, -1);
    }
    CHCKEN(&box.body, &none, nullptr, nullptr, &lists[1], &lists[2], &lists[2], &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    EXPECT_EQ(pk_layer_live_entities(), with_point);
    EXPECT_EQ(with_point, entities + 1);

    // PK_BODY_check and MENDEN too.
    PK_BODY_check_o_t options{};
    options.o_t_version = 5;
    PK_check_fault_t* faults = nullptr;
    EXPECT_EQ(PK_BODY_check(dead, &options, &n, &faults), KI_bad_tag);
    EXPECT_EQ(PK_BODY_check(box.faces[0], &options, &n, &faults), KI_wrong_class);
    EXPECT_EQ(PK_BODY_check(box.body, nullptr, &n, &faults), KI_null_argument);
    // Set after the earlier cases, so that the tag, the class and the null options are each
    // refused for their own reason with otherwise valid options.
    options.max_faults = -1;
    EXPECT_EQ(PK_BODY_check(box.body, &options, &n, &faults), KI_bad_count);
    // Still null after four refused calls: there is no block to free.
    EXPECT_EQ(faults, nullptr);
    int state = -1;
    EXPECT_EQ(menden(dead, &state), KI_bad_tag);
    EXPECT_EQ(menden(box.edges[0], &state), KI_wrong_class);
    EXPECT_EQ(menden(box.body, &state, 2), KI_bad_token);
    // None of the three refused calls wrote a state.
    EXPECT_EQ(state, -1);
}

TEST_F(CheckTest, BodyCheckGivesTheFaultsAsRecordsUpToTheLimit) {
    const pk_test::BoxGraph box = pk_test::box_graph(2.0, 3.0, 4.0, /*inside_out=*/true);
    pk_test::attach_box(box, /*face_sense=*/0);
    // The options as the JT writer fills them.
    PK_BODY_check_o_t options{};
    options.o_t_version = 5;
    options.max_faults = 10;
    const int checks[14] = {18284, 18291, 25942, 18303, 18311, 18321, 18331,
                            18341, 18351, 18361, 23651, 23661, 24720, 25230};
    std::copy(checks, checks + 14, options.checks);
    int n = -1;
    PK_check_fault_t* faults = nullptr;
    ASSERT_EQ(PK_BODY_check(box.body, &options, &n, &faults), KI_no_errors);
    ASSERT_EQ(n, 1);
    ASSERT_NE(faults, nullptr);
    EXPECT_EQ(faults[0].state, KI_fault_inside_out);
    EXPECT_EQ(faults[0].entity_1, box.body);
    // This fault concerns the body alone, so the second entity is 0; faults between two entities
    // name both, as the vertex faults below do.
    EXPECT_EQ(faults[0].entity_2, 0);
    EXPECT_TRUE(faults[0].point[2] == 0.0 || std::fabs(faults[0].point[2] - 4.0) < 1e-12) << faults[0].point[2];
    // The block of records belongs to the caller and is freed as a whole.
    EXPECT_EQ(PK_MEMORY_free(faults), KI_no_errors);

    // Several faults, cut to the limit; a good body gives none and no block.
    const pk_test::BoxGraph broken = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(broken);
    pk_test::replace_geometry(broken.vertices[7], pk_test::point_at(1.01, 1.01, 1.01));
    const Checked all = chcken(broken.body);
    ASSERT_GT(all.n, 1);
    // A limit of 0 means no limit: all the faults CHCKEN lists are expected, in the same order.
    options.max_faults = 0;
    ASSERT_EQ(PK_BODY_check(broken.body, &options, &n, &faults), KI_no_errors);
    ASSERT_EQ(n, all.n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(faults[i].state, all.tokens[i]);
        EXPECT_EQ(faults[i].entity_1, all.entities[i]);
        // Compared without a tolerance: both calls must give the very same coordinates.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(faults[i].point[k], all.positions[i][k]);
        if (faults[i].state == KI_fault_vertex_off_edge || faults[i].state == KI_fault_vertex_off_face) {
            // The edge or face is the first entity, the vertex that lies off it the second.
            EXPECT_EQ(faults[i].entity_2, broken.vertices[7]);
        }
    }
    EXPECT_EQ(PK_MEMORY_free(faults), KI_no_errors);
    // With a limit of 1 the first fault in CHCKEN's order is kept.
    options.max_faults = 1;
    ASSERT_EQ(PK_BODY_check(broken.body, &options, &n, &faults), KI_no_errors);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(faults[0].state, all.tokens[0]);
    EXPECT_EQ(PK_MEMORY_free(faults), KI_no_errors);

    const pk_test::BoxGraph good = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(good);
    ASSERT_EQ(PK_BODY_check(good.body, &options, &n, &faults), KI_no_errors);
    EXPECT_EQ(n, 0);
    // The variable still held the address of the block freed above, so a null here shows that the
    // call itself sets it when there is nothing to report.
    EXPECT_EQ(faults, nullptr);
}

// The tolerances of a body's vertices, in the order its shape holds them.
std::vector<double> vertex_tolerances(int body) {
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    std::vector<double> tolerances;
    if (pk_layer::complete_body(body, &completed) != KI_no_errors) return tolerances;
    // The explorer meets a shared vertex once for each use of it, so the list is longer than the
    // number of vertices. The order stays the same while the shape does, so two lists can be
    // compared element by element.
    for (TopExp_Explorer v(completed->shape, TopAbs_VERTEX); v.More(); v.Next())
        tolerances.push_back(BRep_Tool::Tolerance(TopoDS::Vertex(v.Current())));
    return tolerances;
}

// A six-faced body whose planes are tilted far off its vertices (from a fuzz
// input): Open CASCADE's self-interference test, run on the body's own
// shape, widened one vertex's tolerance, and the next check then found one
// face crossing another fewer. A check leaves the body as it found it, so
// every check of it finds the same.
TEST_F(CheckTest, ACheckLeavesTheBodyAsItFoundItSoEveryCheckFindsTheSame) {
    TopoDS_Shape shape;
    BRep_Builder builder;
    ASSERT_TRUE(BRepTools::Read(shape, KW_TEST_DATA_DIR "/check_bodies/tilted-planes-box.brep", builder));
    int body = 0;
    ASSERT_EQ(pk_layer::import_shape(shape, KI_body_solid, nullptr, &body), KI_no_errors);
    // Read before the first check, since a change made by that check is what the comparison looks
    // for.
    const std::vector<double> tolerances = vertex_tolerances(body);
    int ifail = -1;
    const std::vector<pk_test::CheckFault> first = pk_test::listed_faults(body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const std::string found = pk_test::fault_listing(first);
    // The listing must hold a face pair fault, written as token and "@"; without one the repeated
    // checks would not test what the case is about.
    ASSERT_NE(found.find(std::to_string(KI_fault_face_face) + "@"), std::string::npos) << found;
    EXPECT_EQ(vertex_tolerances(body), tolerances);
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(pk_test::fault_listing(pk_test::listed_faults(body, &ifail)), found) << again;
        EXPECT_EQ(ifail, KI_no_errors);
    }
}

TEST_F(CheckTest, MendTurnsAnInsideOutBoxRightWayOutKeepingItsTags) {
    const pk_test::BoxGraph box = pk_test::box_graph(2.0, 3.0, 4.0, /*inside_out=*/true);
    pk_test::attach_box(box, /*face_sense=*/0);
    expect_mended(box.body);
    // 2 * 3 * 4 = 24, and positive: the faces now point outwards.
    EXPECT_NEAR(volume_of(box.body), 24.0, 1e-9);
    const std::vector<int> all = pk_layer::body_entities(box.body);
    // Callers keep tags across a mend, so the faces, edges and vertices must still be found in the
    // body under the tags they had.
    for (const std::vector<int>* tags : {&box.faces, &box.edges, &box.vertices})
        for (int tag : *tags) EXPECT_NE(std::find(all.begin(), all.end(), tag), all.end()) << tag;
}

TEST_F(CheckTest, MendOfAGoodBodyKeepsItAndRollBackUndoesAMend) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0, /*inside_out=*/true);
    pk_test::attach_box(box, /*face_sense=*/0);
    const std::string before = pk_test::body_digest(box.body);
    int mark = 0;
    // The mark must be set before the mend, as rolblm below goes back to it.
    ASSERT_EQ(pk_test::rolsmk(&mark), KI_no_errors);
    int state = -1;
    ASSERT_EQ(menden(box.body, &state), KI_no_errors);
    ASSERT_EQ(state, KI_mend_done);
    // Shows that the mend did change the body, so that the equal digest after the roll-back means
    // something.
    EXPECT_NE(pk_test::body_digest(box.body), before);
    ASSERT_EQ(pk_test::rolblm(), KI_no_errors);
    EXPECT_EQ(pk_test::body_digest(box.body), before);
    const Checked again = chcken(box.body);
    ASSERT_EQ(again.n, 1);
    EXPECT_EQ(again.tokens[0], KI_fault_inside_out);

    // Mending what is sound changes nothing that the check would see.
    const pk_test::BoxGraph good = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(good);
    // A sound body also gives KI_mend_done; there is no separate state for nothing to mend.
    expect_mended(good.body);
    EXPECT_NEAR(volume_of(good.body), 1.0, 1e-12);
}

TEST_F(CheckTest, MendWidensTheToleranceOfAVertexOffItsEdges) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    pk_test::replace_geometry(box.vertices[7], pk_test::point_at(1.00001, 1.00001, 1.00001));
    // The vertex is 10 microns from its face planes and about 14 from its edge lines, enough to be
    // a fault to start with.
    ASSERT_GT(chcken(box.body).n, 0);
    expect_mended(box.body);
    // The mend covers the gap with a tolerance and is not to move the planes, so the volume stays
    // close to 1.
    EXPECT_NEAR(volume_of(box.body), 1.0, 1e-4);
    const std::vector<int> all = pk_layer::body_entities(box.body);
    for (int tag : box.vertices) EXPECT_NE(std::find(all.begin(), all.end(), tag), all.end()) << tag;
}

TEST_F(CheckTest, MendCannotGiveMissingGeometryAndLeavesTheBody) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    int ifail = -1;
    DETGEO(&box.faces[2], &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const std::string before = pk_test::body_digest(box.body);
    const long entities = pk_layer_live_entities();
    int state = -1;
    ASSERT_EQ(menden(box.body, &state), KI_no_errors);
    // The call itself succeeds; that the body could not be healed is told by the state alone.
    EXPECT_EQ(state, KI_mend_failed);
    EXPECT_EQ(pk_test::body_digest(box.body), before);
    // Whatever the attempt made on the way is gone again, and the digest above shows the body as
    // it was.
    EXPECT_EQ(pk_layer_live_entities(), entities);
}

TEST_F(CheckTest, FailureInsideTheCallLeavesNothing) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0, /*inside_out=*/true);
    pk_test::attach_box(box, /*face_sense=*/0);
    const std::string before = pk_test::body_digest(box.body);
    const long entities = pk_layer_live_entities();
    for (const char* name : {"CHCKEN", "MENDEN"}) {
        SCOPED_TRACE(name);
        // Makes the named call fail inside until it is set back to 0 at the end of the loop body,
        // so the failure for one name does not reach the next round.
        pk_layer_throw_in_call(name, 1);
        int n = -1, lists[3] = {-1, -1, -1}, state = -1;
        const int none = 0;
        int ifail = -1;
        if (std::string(name) == "CHCKEN")
            CHCKEN(&box.body, &none, nullptr, &n, &lists[0], &lists[1], &lists[2], &ifail);
        else
            ifail = menden(box.body, &state);
        // Which code comes back is left open; what counts is that the failure is reported and the
        // outputs keep their -1.
        EXPECT_NE(ifail, KI_no_errors);
        EXPECT_EQ(n, -1);
        EXPECT_EQ(state, -1);
        pk_layer_throw_in_call(name, 0);
    }
    // Checked after both failures: neither a half-made list nor a half-done mend may remain.
    EXPECT_EQ(pk_test::body_digest(box.body), before);
    EXPECT_EQ(pk_layer_live_entities(), entities);
}

}  // namespace
