// CRTOBY: bodies made from topology graphs (the box numbered as the body
// builder numbers it, closed edges, wires, acorns), every refused graph with
// its state and failing identifier, bad arguments, large and adversarial
// graphs, and roll-back.
#include <chrono>
#include <functional>
#include <string>

#include "platform/pk/pk_crtoby_test_support.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_test_support.h"

using namespace pk_test;
using namespace pk_crtoby_test;

namespace {

const pk_layer::TopologyData* topology(int tag) {
    const pk_layer::Entity* entity = pk_layer::session().find(tag);
    return entity ? std::get_if<pk_layer::TopologyData>(entity) : nullptr;
}

// The children of a made entity, as identifiers (tags less the body's tag,
// plus 1), signs kept.
std::vector<int> child_ids(int tag, int body) {
    std::vector<int> ids;
    for (int child : topology(tag)->child_tags()) ids.push_back(child > 0 ? child - body + 1 : child + body - 1);
    return ids;
}

int body_type(int body) {
    const pk_layer::TopologyData* data = topology(body);
    return data && data->extras ? data->extras->body_type : 0;
}

// The wire body of one edge: body, shell, face, a loop running along the
// edge both ways, the edge, its two vertices.
Graph one_edge_wire() {
    Graph g;
    g.add(KI_class_body, {2});
    g.add(KI_class_shell, {3});
    g.add(KI_class_face, {4});
    g.add(KI_class_loop, {5, -5});
    g.add(KI_class_edge, {6, 7});
    g.add(KI_class_vertex);
    g.add(KI_class_vertex);
    return g;
}

// Two solids' faces in one shell, or each in its own: the unit box and a
// copy of it with every id moved by 100.
Solid two_boxes(bool one_shell) {
    Solid box = unit_box(), both = unit_box();
    std::vector<Face> moved = box.shells[0];
    for (Face& face : moved)
        for (auto& loop : face.loops)
            for (Use& use : loop) use.edge += 100;
    for (const auto& edge : box.edges) both.edges[edge.first + 100] = {edge.second.first + 100, edge.second.second + 100};
    if (one_shell) both.shells[0].insert(both.shells[0].end(), moved.begin(), moved.end());
    else both.shells.push_back(moved);
    return both;
}

// A sheet of three faces A (v, a, b), B (b, a, c, d), C (d, c, v): A and B
// share the edge a-b, B and C the edge c-d, and A and C only the vertex v,
// where their edges are not connected through any loop.
Solid pinched_sheet() {
    Solid sheet;
    // Vertices: v 1, a 2, b 3, c 4, d 5.
    sheet.edges = {{1, {1, 2}}, {2, {2, 3}}, {3, {3, 1}}, {4, {2, 4}},
                   {5, {4, 5}}, {6, {5, 3}}, {7, {4, 1}}, {8, {1, 5}}};
    Face a{1, {{{1, 1}, {2, 1}, {3, 1}}}};
    Face b{1, {{{2, -1}, {4, 1}, {5, 1}, {6, 1}}}};
    Face c{1, {{{5, -1}, {7, 1}, {8, 1}}}};
    sheet.shells = {{a, b, c}};
    return sheet;
}

int vertex_number(const Graph& g, int vertex_id) {
    for (std::size_t k = 0; k < g.vertex_ids.size(); ++k)
        if (g.vertex_ids[k] == vertex_id) return static_cast<int>(g.ids.size() - g.vertex_ids.size() + k) + 1;
    return 0;
}

}  // namespace

// The box as the body builder numbers it: body 1, shell 2, faces 3-8, loops
// 9-14, edges 15-26 in order of first use (the bottom face, direction -1,
// taken backwards), vertices 27-34 at first use in edge order.
TEST_F(PkTest, BoxNumberedAsTheBodyBuilderNumbersIt) {
    const Graph g = number_topology(unit_box());
    ASSERT_EQ(g.ids.size(), 34u);
    const std::vector<std::vector<int>> expected = {
        {2},
        {3, 4, 5, 6, 7, 8},
        {9}, {10}, {11}, {12}, {13}, {14},
        {-15, -16, -17, -18},  // bottom: e4, e3, e2, e1 against their senses
        {19, 20, 21, 22},
        {18, 23, -19, -24},
        {17, 25, -20, -23},
        {16, 26, -21, -25},
        {15, 24, -22, -26},
        {27, 28}, {29, 27}, {30, 29}, {28, 30}, {31, 32}, {32, 33}, {33, 34}, {34, 31},
        {30, 32}, {28, 31}, {29, 33}, {27, 34},
        {}, {}, {}, {}, {}, {}, {}, {}};
    EXPECT_EQ(g.children, expected);
    EXPECT_EQ(g.edge_ids, (std::vector<int>{4, 3, 2, 1, 5, 6, 7, 8, 10, 9, 11, 12}));
    EXPECT_EQ(g.vertex_ids, (std::vector<int>{4, 1, 3, 2, 5, 6, 7, 8}));

    const long before = pk_layer_live_entities();
    const Made made = crtoby(KI_topology_solid, g);
    ASSERT_EQ(made.ifail, KI_no_errors);
    ASSERT_EQ(made.state, KI_topology_ok);
    EXPECT_EQ(made.failing_id, 0);
    ASSERT_EQ(made.tags.size(), 34u);
    EXPECT_EQ(pk_layer_live_entities(), before + 34);
    const int body = made.tags[0];
    for (std::size_t i = 0; i < made.tags.size(); ++i) {
        EXPECT_EQ(made.tags[i], body + static_cast<int>(i));  // in order, one after another
        EXPECT_EQ(class_of(made.tags[i]), g.types[i]);
        EXPECT_EQ(topology(made.tags[i])->body, body);
        EXPECT_EQ(child_ids(made.tags[i], body), g.children[i]) << "entity " << i + 1;
    }
    EXPECT_EQ(body_type(body), KI_body_solid);
    EXPECT_TRUE(topology(body)->extras->version > 0);
}

TEST_F(PkTest, ClosedEdgesTakeOneVertex) {
    // A lens: two faces bounded by one closed edge, used each way.
    Graph lens;
    lens.add(KI_class_body, {2});
    lens.add(KI_class_shell, {3, 4});
    lens.add(KI_class_face, {5});
    lens.add(KI_class_face, {6});
    lens.add(KI_class_loop, {7});
    lens.add(KI_class_loop, {-7});
    lens.add(KI_class_edge, {8});
    lens.add(KI_class_vertex);
    Made made = crtoby(KI_topology_solid, lens);
    ASSERT_EQ(made.state, KI_topology_ok);
    EXPECT_EQ(topology(made.tags[6])->child_tags(), (std::vector<int>{made.tags[7]}));

    // The same vertex named twice is a repeated child.
    lens.children[6] = {8, 8};
    made = crtoby(KI_topology_solid, lens);
    EXPECT_EQ(made.ifail, KI_no_errors);
    EXPECT_EQ(made.state, KI_topology_duplicate_child);
    EXPECT_EQ(made.failing_id, 8);

    // A disc: one face, one closed edge, one use: a sheet but no solid.
    Graph disc;
    disc.add(KI_class_body, {2});
    disc.add(KI_class_shell, {3});
    disc.add(KI_class_face, {4});
    disc.add(KI_class_loop, {5});
    disc.add(KI_class_edge, {6});
    disc.add(KI_class_vertex);
    made = crtoby(KI_topology_sheet, disc);
    EXPECT_EQ(made.state, KI_topology_ok);
    EXPECT_EQ(body_type(made.tags[0]), KI_body_sheet);
    made = crtoby(KI_topology_solid, disc);
    EXPECT_EQ(made.state, KI_topology_too_few_parents);
    EXPECT_EQ(made.failing_id, 5);

    // A ring edge (no vertex) bounds a face alone.
    disc.children[4] = {};
    disc.types.pop_back();
    disc.ids.pop_back();
    disc.children.pop_back();
    made = crtoby(KI_topology_sheet, disc);
    EXPECT_EQ(made.state, KI_topology_ok);
}

TEST_F(PkTest, WireAndAcornBodiesOfGeneralGraphs) {
    // The wire body of one edge: the edge run both ways in one loop.
    Made made = crtoby(KI_topology_general, one_edge_wire());
    ASSERT_EQ(made.state, KI_topology_ok);
    ASSERT_EQ(made.tags.size(), 7u);
    EXPECT_EQ(body_type(made.tags[0]), KI_body_wire);
    EXPECT_EQ(child_ids(made.tags[3], made.tags[0]), (std::vector<int>{5, -5}));

    // A closed chain of three edges: two loops, each the other reversed.
    Graph ring;
    ring.add(KI_class_body, {2});
    ring.add(KI_class_shell, {3});
    ring.add(KI_class_face, {4, 5});
    ring.add(KI_class_loop, {6, 7, 8});
    ring.add(KI_class_loop, {-8, -7, -6});
    ring.add(KI_class_edge, {9, 10});
    ring.add(KI_class_edge, {10, 11});
    ring.add(KI_class_edge, {11, 9});
    for (int v = 0; v < 3; ++v) ring.add(KI_class_vertex);
    made = crtoby(KI_topology_general, ring);
    EXPECT_EQ(made.state, KI_topology_ok);
    EXPECT_EQ(body_type(made.tags[0]), KI_body_wire);

    // An open chain: out along both edges and back.
    Graph chain;
    chain.add(KI_class_body, {2});
    chain.add(KI_class_shell, {3});
    chain.add(KI_class_face, {4});
    chain.add(KI_class_loop, {5, 6, -6, -5});
    chain.add(KI_class_edge, {7, 8});
    chain.add(KI_class_edge, {8, 9});
    for (int v = 0; v < 3; ++v) chain.add(KI_class_vertex);
    made = crtoby(KI_topology_general, chain);
    EXPECT_EQ(made.state, KI_topology_ok);
    EXPECT_EQ(body_type(made.tags[0]), KI_body_wire);

    // An acorn: one face, one vertex loop.
    Graph acorn;
    acorn.add(KI_class_body, {2});
    acorn.add(KI_class_shell, {3});
    acorn.add(KI_class_face, {4});
    acorn.add(KI_class_loop, {5});
    acorn.add(KI_class_vertex);
    made = crtoby(KI_topology_general, acorn);
    EXPECT_EQ(made.state, KI_topology_ok);
    EXPECT_EQ(body_type(made.tags[0]), KI_body_acorn);

    // A general graph of a closed box is taken, as a sheet.
    made = crtoby(KI_topology_general, number_topology(unit_box()));
    EXPECT_EQ(made.state, KI_topology_ok);
    EXPECT_EQ(body_type(made.tags[0]), KI_body_sheet);
}

TEST_F(PkTest, VertexLoopsShareNumberingWithEdgeEnds) {
    // A cone: its side face has the base circle and an apex vertex loop; the
    // base face the circle the other way. The apex is numbered first.
    Solid cone;
    cone.edges = {{1, {2, 2}}};
    Face side{1, {{{1, 1}}, {{-1, 1}}}};
    Face base{1, {{{1, -1}}}};
    cone.shells = {{side, base}};
    const Graph g = number_topology(cone);
    EXPECT_EQ(g.vertex_ids, (std::vector<int>{1, 2}));
    const Made made = crtoby(KI_topology_solid, g);
    ASSERT_EQ(made.state, KI_topology_ok);
    ASSERT_EQ(made.tags.size(), 10u);  // body, shell, 2 faces, 3 loops, edge, 2 vertices
    EXPECT_EQ(child_ids(made.tags[5], made.tags[0]), (std::vector<int>{9}));  // the apex loop: vertex 9
    EXPECT_EQ(child_ids(made.tags[7], made.tags[0]), (std::vector<int>{10}));  // the edge: vertex 10

    // An edge ending at the vertex of a vertex loop is refused.
    Graph bad = g;
    bad.children[7] = {9};
    const Made refused = crtoby(KI_topology_solid, bad);
    EXPECT_EQ(refused.state, KI_topology_wrong_parent_type);
    EXPECT_EQ(refused.failing_id, 9);
}

// One refused graph per state, each with the identifier the state names.
TEST_F(PkTest, EveryRefusedGraphGivesItsStateAndFailingIdentifier) {
    struct Case {
        const char* what;
        int body_class;
        std::function<Graph()> graph;
        int state;
        int failing_id;
    };
    auto box = [] { return number_topology(unit_box()); };
    auto edited = [box](std::function<void(Graph&)> edit) {
        return [box, edit] {
            Graph g = box();
            edit(g);
            return g;
        };
    };
    auto more = [](Graph& g, int type, std::vector<int> kids) { g.add(type, std::move(kids)); };
    const std::vector<Case> cases = {
        {"body second", KI_topology_solid,
         edited([](Graph& g) {
             std::swap(g.types[0], g.types[1]);
             std::swap(g.ids[0], g.ids[1]);
             std::swap(g.children[0], g.children[1]);
         }),
         KI_topology_bad_body, 2},
        {"two bodies", KI_topology_solid, edited([](Graph& g) { g.types[33] = KI_class_body; }), KI_topology_bad_body,
         34},
        {"no entity", KI_topology_solid, [] { return Graph(); }, KI_topology_bad_body, 0},
        {"id twice", KI_topology_solid, edited([](Graph& g) { g.ids[33] = 33; }), KI_topology_duplicate_id, 33},
        {"child not an id", KI_topology_solid, edited([](Graph& g) { g.children[8][0] = 99; }),
         KI_topology_undefined_child, 99},
        {"negative face", KI_topology_solid, edited([](Graph& g) { g.children[1][2] = -5; }),
         KI_topology_undefined_child, -5},
        {"negative vertex in a loop", KI_topology_solid, edited([](Graph& g) { g.children[8] = {-27}; }),
         KI_topology_undefined_child, -27},
        {"face twice in a shell", KI_topology_solid, edited([](Graph& g) { g.children[1].push_back(3); }),
         KI_topology_duplicate_child, 3},
        {"edge in a shell", KI_topology_solid, edited([](Graph& g) { g.children[1].push_back(15); }),
         KI_topology_wrong_child_type, 2},
        {"body in a face (a cycle)", KI_topology_solid, edited([](Graph& g) { g.children[2].push_back(1); }),
         KI_topology_wrong_child_type, 3},
        {"loop without children", KI_topology_solid, edited([](Graph& g) { g.children[8] = {}; }),
         KI_topology_too_few_children, 9},
        {"shell without faces", KI_topology_sheet,
         edited([more](Graph& g) {
             g.children[0].push_back(35);
             more(g, KI_class_shell, {});
         }),
         KI_topology_too_few_children, 35},
        {"edge of three vertices", KI_topology_solid, edited([](Graph& g) { g.children[14].push_back(29); }),
         KI_topology_too_many_children, 15},
        {"vertex with a child", KI_topology_solid, edited([](Graph& g) { g.children[26] = {28}; }),
         KI_topology_too_many_children, 27},
        {"vertex loop with an edge", KI_topology_solid, edited([](Graph& g) { g.children[8].push_back(27); }),
         KI_topology_too_many_children, 9},
        {"edge twice in one sense", KI_topology_solid, edited([](Graph& g) { g.children[8][0] = 15; }),
         KI_topology_wrong_parent_type, 15},
        {"vertex of no edge", KI_topology_solid, edited([more](Graph& g) { more(g, KI_class_vertex, {}); }),
         KI_topology_too_few_parents, 35},
        {"edge of no loop", KI_topology_solid, edited([more](Graph& g) { more(g, KI_class_edge, {27, 28}); }),
         KI_topology_too_few_parents, 35},
        {"face in two shells", KI_topology_sheet,
         edited([more](Graph& g) {
             g.children[0].push_back(35);
             more(g, KI_class_shell, {3});
         }),
         KI_topology_too_many_parents, 3},
        {"edge in three loops", KI_topology_sheet,
         edited([more](Graph& g) {
             g.children[7].push_back(35);
             more(g, KI_class_loop, {15, -15});
         }),
         KI_topology_too_many_parents, 15},
        {"wire face with an edge run once", KI_topology_general,
         [] {
             Graph g = one_edge_wire();
             g.children[2].push_back(8);
             g.add(KI_class_loop, {9});  // 8: a loop of a closed edge
             g.add(KI_class_edge, {6});  // 9
             return g;
         },
         KI_topology_disconnected_wire, 8},
        {"two loops of a wire that do not match", KI_topology_general,
         [] {
             Graph g;
             g.add(KI_class_body, {2});
             g.add(KI_class_shell, {3});
             g.add(KI_class_face, {4, 5});
             g.add(KI_class_loop, {6, 7, 8});
             g.add(KI_class_loop, {-8, -7, -9});  // back along 8 and 7, then along 9 beside 6
             g.add(KI_class_edge, {10, 11});
             g.add(KI_class_edge, {11, 12});
             g.add(KI_class_edge, {12, 10});
             g.add(KI_class_edge, {10, 11});
             for (int v = 0; v < 3; ++v) g.add(KI_class_vertex);
             return g;
         },
         KI_topology_disconnected_wire, 4},
        {"loop out of order", KI_topology_solid, edited([](Graph& g) { std::swap(g.children[8][1], g.children[8][2]); }),
         KI_topology_invalid_loop, 9},
        {"edge in one loop", KI_topology_sheet, [] {
             Graph g = one_edge_wire();
             g.children[3] = {5};
             return g;
         },
         KI_topology_invalid_loop, 4},
        {"faces of one edge in two shells", KI_topology_solid,
         edited([more](Graph& g) {
             g.children[1] = {3, 4, 5};
             g.children[0].push_back(35);
             more(g, KI_class_shell, {6, 7, 8});
         }),
         KI_topology_connected_shells, 15},
        {"two boxes in one shell", KI_topology_solid, [] { return number_topology(two_boxes(true)); },
         KI_topology_disjoint_shell, 2},
        {"faces meeting at a vertex only", KI_topology_sheet, [] { return number_topology(pinched_sheet()); },
         KI_topology_non_manifold_vertex, vertex_number(number_topology(pinched_sheet()), 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long before = pk_layer_live_entities();
        const int next = pk_layer::session().last_tag();
        const Made made = crtoby(c.body_class, c.graph());
        EXPECT_EQ(made.ifail, KI_no_errors);
        EXPECT_EQ(made.state, c.state);
        EXPECT_EQ(made.failing_id, c.failing_id);
        EXPECT_EQ(made.list, 0);
        EXPECT_EQ(pk_layer_live_entities(), before);
        EXPECT_GT(pk_layer::session().last_tag(), next);  // the lists were made; nothing else lives
    }
    // Two boxes each in their own shell are one body of two shells.
    EXPECT_EQ(crtoby(KI_topology_solid, number_topology(two_boxes(false))).state, KI_topology_ok);
}

TEST_F(PkTest, BadArgumentsGiveCodesAndMakeNothing) {
    const Graph g = number_topology(unit_box());
    const int types = list_of(KI_class_integer_list, g.types);
    const int ids = list_of(KI_class_integer_list, g.ids);
    std::vector<int> lists;
    for (const auto& kids : g.children) lists.push_back(kids.empty() ? 0 : list_of(KI_class_integer_list, kids));
    const int children = list_of(KI_class_tag_list, lists);
    const int short_ids = list_of(KI_class_integer_list, std::vector<int>(g.ids.begin(), g.ids.end() - 1));
    std::vector<int> zero_ids = g.ids, bad_types = g.types;
    zero_ids[5] = 0;
    bad_types[5] = KI_class_assembly;
    const int zero_id_list = list_of(KI_class_integer_list, zero_ids);
    const int bad_type_list = list_of(KI_class_integer_list, bad_types);
    std::vector<int> lists_with_tag_list = lists, lists_with_dead = lists;
    lists_with_tag_list[8] = children;
    int dead = 0;
    ASSERT_EQ(crlist(KI_class_integer_list, &dead), KI_no_errors);
    ASSERT_EQ(delent(dead), KI_no_errors);
    lists_with_dead[8] = dead;
    const int children_tag_list = list_of(KI_class_tag_list, lists_with_tag_list);
    const int children_dead = list_of(KI_class_tag_list, lists_with_dead);
    int point = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);

    struct Case {
        int body_class, types, ids, children, code;
    };
    const Case cases[] = {
        {15204, types, ids, children, KI_bad_token},
        {KI_topology_solid, dead, ids, children, KI_bad_tag},
        {KI_topology_solid, point, ids, children, KI_wrong_class},
        {KI_topology_solid, children, ids, children, KI_wrong_list_type},
        {KI_topology_solid, types, ids, types, KI_wrong_list_type},
        {KI_topology_solid, types, short_ids, children, KI_out_of_range},
        {KI_topology_solid, types, zero_id_list, children, KI_bad_value},
        {KI_topology_solid, bad_type_list, ids, children, KI_bad_token},
        {KI_topology_solid, types, ids, children_tag_list, KI_wrong_list_type},
        {KI_topology_solid, types, ids, children_dead, KI_bad_tag},
    };
    const long before = pk_layer_live_entities();
    for (const Case& c : cases) {
        int tags = -7, state = -7, failing = -7, ifail = -1;
        CRTOBY(&c.body_class, &c.types, &c.ids, &c.children, &tags, &state, &failing, &ifail);
        EXPECT_EQ(ifail, c.code);
        EXPECT_EQ(tags, -7);
        EXPECT_EQ(state, -7);
        EXPECT_EQ(failing, -7);
        EXPECT_EQ(pk_layer_live_entities(), before);
    }
    int body_class = KI_topology_solid, tags = 0, state = 0, failing = 0, ifail = -1;
    CRTOBY(&body_class, &types, &ids, nullptr, &tags, &state, &failing, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    CRTOBY(&body_class, &types, &ids, &children, &tags, &state, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    CRTOBY(&body_class, &types, &ids, &children, &tags, &state, &failing, nullptr);  // no ifail: nothing happens
    EXPECT_EQ(pk_layer_live_entities(), before);
}

TEST_F(PkTest, RollBackUndoesAMadeBody) {
    const std::vector<int> kept = make_unit_box();
    const long before = pk_layer_live_entities();
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    const std::vector<int> tags = make_unit_box();
    ASSERT_EQ(tags.size(), 34u);
    EXPECT_EQ(pk_layer_live_entities(), before + 34);
    ASSERT_EQ(rolblm(), KI_no_errors);
    for (int tag : tags) EXPECT_EQ(class_of(tag), KI_bad_tag);
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(class_of(kept[i]), class_of(kept[0] + static_cast<int>(i)));
    EXPECT_EQ(class_of(kept[0]), KI_class_body);
    EXPECT_EQ(pk_layer_live_entities(), before);
    // Made again after the roll-back: new tags, never the stale ones.
    const std::vector<int> again = make_unit_box();
    ASSERT_EQ(again.size(), 34u);
    EXPECT_GT(again[0], tags.back());
}

// A strip of 25,000 square faces as a sheet (about 175,000 entities) is
// checked and made; 20,000 loops given one shared list of 20,000 edges are
// refused after walking it twice, not 20,000 times (which would take
// minutes).
TEST_F(PkTest, LargeAndAdversarialGraphsStayNearLinear) {
    const int n = 25000;
    Graph g;
    {
        // Numbered directly (the body builder's linear searches would take
        // long): faces, loops, edges (the bottom run, the rungs, the top
        // run), vertices (along y = 0, then along y = 1).
        g.add(KI_class_body, {2});
        std::vector<int> shell;
        for (int i = 0; i < n; ++i) shell.push_back(3 + i);
        g.add(KI_class_shell, shell);
        for (int i = 0; i < n; ++i) g.add(KI_class_face, {3 + n + i});
        const int bottom = 3 + 2 * n, rung = bottom + n, top = rung + n + 1, vertex = top + n;
        for (int i = 0; i < n; ++i) g.add(KI_class_loop, {bottom + i, rung + i + 1, -(top + i), -(rung + i)});
        for (int i = 0; i < n; ++i) g.add(KI_class_edge, {vertex + i, vertex + i + 1});
        for (int i = 0; i <= n; ++i) g.add(KI_class_edge, {vertex + i, vertex + n + 1 + i});
        for (int i = 0; i < n; ++i) g.add(KI_class_edge, {vertex + n + 1 + i, vertex + n + 2 + i});
        for (int i = 0; i < 2 * (n + 1); ++i) g.add(KI_class_vertex);
    }
    auto start = std::chrono::steady_clock::now();
    Made made = crtoby(KI_topology_sheet, g);
    EXPECT_EQ(made.state, KI_topology_ok);
    EXPECT_EQ(made.tags.size(), g.ids.size());
    EXPECT_EQ(crtoby(KI_topology_solid, g).state, KI_topology_too_few_parents);

    // Loops given one shared list of edges: the third loop is one parent
    // too many for its first edge.
    const int m = 20000;
    std::vector<int> types{KI_class_body, KI_class_shell, KI_class_face}, ids{1, 2, 3}, loops, edges;
    for (int i = 0; i < m; ++i) loops.push_back(4 + i);
    for (int i = 0; i < m; ++i) edges.push_back(4 + m + i);
    const int vertex = 4 + 2 * m;
    std::vector<int> child_lists{list_of(KI_class_integer_list, {2}), list_of(KI_class_integer_list, {3}),
                                 list_of(KI_class_integer_list, loops)};
    const int shared_edges = list_of(KI_class_integer_list, edges);
    const int ends = list_of(KI_class_integer_list, {vertex});
    for (int i = 0; i < m; ++i) {
        types.push_back(KI_class_loop);
        ids.push_back(4 + i);
        child_lists.push_back(shared_edges);
    }
    for (int i = 0; i < m; ++i) {
        types.push_back(KI_class_edge);
        ids.push_back(4 + m + i);
        child_lists.push_back(ends);
    }
    types.push_back(KI_class_vertex);
    ids.push_back(vertex);
    child_lists.push_back(0);
    const int type_list = list_of(KI_class_integer_list, types), id_list = list_of(KI_class_integer_list, ids);
    const int children = list_of(KI_class_tag_list, child_lists);
    const int body_class = KI_topology_sheet;
    int tags = -7, state = -7, failing = -7, ifail = -1;
    CRTOBY(&body_class, &type_list, &id_list, &children, &tags, &state, &failing, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(state, KI_topology_too_many_parents);
    EXPECT_EQ(failing, 4 + m);
    EXPECT_EQ(tags, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 20.0);
}
