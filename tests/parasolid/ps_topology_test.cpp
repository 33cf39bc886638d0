// The kernel topology of GCO B-rep solids: the numbering and child lists that
// create_ps_topology hands to CRTOBY, read back from the kernel's body; the
// lines that explain a refused graph; and solids whose ids lead nowhere,
// which must be refused with a message before the kernel is called.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "parasolid/ps_geometry_test_support.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_topology.h"
#include "platform/pk/pk_test_support.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

using ::testing::HasSubstr;

namespace {

// A fresh kernel session, default run options with the errors and info
// levels on, and a progress file of the test's own.
class PsTopologyTest : public PsBlockTest {
public:
    PsTopologyTest() : PsBlockTest("ps_topology_") {}

    gco_face* face(int32_t id) { return static_cast<gco_face*>(block_.gco_data[id].entity); }
    gco_edge* edge(int32_t id) { return static_cast<gco_edge*>(block_.gco_data[id].entity); }
    gco_brep* brep(int32_t id) { return static_cast<gco_brep*>(block_.gco_data[id].entity); }

    // A vertex, an edge and a face of one loop per list of (edge, direction)
    // uses, appended to the block.
    int32_t add_vertex(double x, double y, double z) {
        const double p[3] = {x, y, z};
        return append_test_entity(&block_, GCO_VERTEX, create_vertex(2300, p, -1, 0, nullptr));
    }
    int32_t add_edge(int32_t from, int32_t to) {
        const int32_t faces[2] = {-1, -1};
        const int32_t ends[2] = {from, to};
        return append_test_entity(&block_, GCO_EDGE, create_edge(2200, 0, 0, faces, ends));
    }
    using Loop = std::vector<std::pair<int32_t, int>>;   // (edge id or -vertex id, direction) per use
    static gco_face* make_face(const std::vector<Loop>& loops, int dirn, int32_t solid = 0, int32_t surface = 0) {
        int total = 0;
        for (const Loop& loop : loops) total += static_cast<int>(loop.size());
        gco_face* f = create_face(2100, solid, surface, static_cast<int>(loops.size()), total, dirn);
        int k = 0;
        for (size_t d = 0; d < loops.size(); ++d) {
            f->nedges[d] = static_cast<int32_t>(loops[d].size());
            for (const auto& use : loops[d]) {
                f->edgeptr[k] = use.first;
                f->direction[k] = use.second;
                ++k;
            }
        }
        return f;
    }
    int32_t add_face(const std::vector<Loop>& loops, int dirn) {
        return append_test_entity(&block_, GCO_FACE, make_face(loops, dirn));
    }
    // The uses of a face's first loop.
    Loop first_loop_of(int32_t id) {
        const gco_face* f = face(id);
        Loop loop;
        for (int32_t k = 0; k < f->nedges[0]; ++k) loop.emplace_back(f->edgeptr[k], f->direction[k]);
        return loop;
    }
    // Gives face id these loops instead of its own.
    void set_face_loops(int32_t id, const std::vector<Loop>& loops) {
        gco_face* old = face(id);
        gco_face* changed = make_face(loops, old->dirn, old->solid, old->surfid);
        free_face(&old);
        block_.gco_data[id].entity = changed;
    }
    // Shares the solid's faces (or the faces given), in their order, among
    // shells of these sizes.
    void set_shells(int32_t id, const std::vector<int32_t>& sizes, const std::vector<int32_t>& faces = {}) {
        gco_brep* old = brep(id);
        gco_brep* changed = create_bsolid(2400, 1, static_cast<int>(sizes.size()), sizes.data(),
                                          faces.empty() ? old->faceid : faces.data());
        free_bsolid(&old);
        block_.gco_data[id].entity = changed;
    }
    int32_t add_solid(const std::vector<std::vector<int32_t>>& shells) {
        std::vector<int32_t> counts;
        std::vector<int32_t> faces;
        for (const auto& shell : shells) {
            counts.push_back(static_cast<int32_t>(shell.size()));
            faces.insert(faces.end(), shell.begin(), shell.end());
        }
        return append_test_entity(&block_, GCO_BREP,
                                  create_bsolid(2400, 1, static_cast<int>(shells.size()), counts.data(),
                                                faces.data()),
                                  'n');
    }

    // The constituents of one type of the entity of tag, in the order of
    // the kernel's graph (a loop's edges in the order it runs them).
    static std::vector<int> kernel_constituents(int tag, int type) {
        int list = 0;
        int count = 0;
        int ifail = -1;
        IDCOEN(&tag, &type, &list, &count, &ifail);
        if (ifail != KI_no_errors) return {};
        std::vector<int> values = pk_test::values_of(list);
        DELENT(&list, &ifail);
        return values;
    }

    // A cube in a new block, spoiled, must be refused, leaving nothing in the
    // session (the lists made for the call are deleted): what it logged.
    using Spoiler = std::function<void(PsTopologyTest*, const TestSolid&)>;
    std::string refuse_spoiled_cube(const Spoiler& spoil) {
        free_gco_block(&block_);
        block_ = make_test_block();
        const TestSolid cube = append_test_cube(&block_);
        spoil(this, cube);
        const size_t before = log_.written().size();
        ps_topology topology;
        EXPECT_EQ(create_ps_topology(&block_, cube.solid, &topology), -1);
        EXPECT_TRUE(topology.tags.empty());
        EXPECT_EQ(pk_layer_live_entities(), 0);
        return log_.written().substr(before);
    }
};

}  // namespace

// The cube's graph: one body, one shell, six faces of one loop each, twelve
// edges of two vertices, eight vertices; every list made for the call is
// deleted, so the session holds the body's entities alone.
TEST_F(PsTopologyTest, CubeGivesOneSolidBodyAndNoListIsLeft) {
    const TestSolid cube = append_test_cube(&block_, 50.0);
    ps_topology topology;
    ASSERT_EQ(create_ps_topology(&block_, cube.solid, &topology), 0) << log_.written();
    EXPECT_EQ(topology.shells, 1);
    EXPECT_EQ(topology.faces, 6);
    EXPECT_EQ(topology.loops, 6);
    EXPECT_EQ(topology.edges, 12);
    EXPECT_EQ(topology.vertices, 8);
    ASSERT_EQ(topology.tags.size(), 34u);
    EXPECT_EQ(pk_layer_live_entities(), 34);
    for (int tag : topology.tags) EXPECT_GT(tag, 0);

    int type = 0;
    int body = topology.body_tag();
    int ifail = -1;
    ENBYTY(&body, &type, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(type, KI_body_solid);

    // Edges in order of first use, each vertex once.
    std::vector<int32_t> first_use;
    for (int32_t f : cube.faces)
        for (int k = 0; k < 4; ++k)
            if (std::find(first_use.begin(), first_use.end(), face(f)->edgeptr[k]) == first_use.end())
                first_use.push_back(face(f)->edgeptr[k]);
    EXPECT_EQ(topology.edge_ids, first_use);
    std::vector<int32_t> vertices = topology.vertex_ids;
    std::sort(vertices.begin(), vertices.end());
    EXPECT_EQ(vertices, cube.vertices);

    // Each face's loop as the kernel holds it: the edges of the face in
    // their order (their senses the kernel checked when it took the loops).
    for (int f = 0; f < 6; ++f) {
        const int loop_tag = topology.tags[static_cast<size_t>(topology.first_face() + 6 + f)];
        std::vector<int> expected;
        for (int k = 0; k < 4; ++k) {
            const int32_t e = face(cube.faces[static_cast<size_t>(f)])->edgeptr[k];
            const size_t index = static_cast<size_t>(
                std::find(topology.edge_ids.begin(), topology.edge_ids.end(), e) - topology.edge_ids.begin());
            const int tag = topology.tags[static_cast<size_t>(topology.first_edge()) + index];
            expected.push_back(tag);
        }
        EXPECT_EQ(kernel_constituents(loop_tag, kPsEdge), expected) << "face " << f;
    }
}

// Two triangles on the same three edges make a closed graph: the first face
// runs e1, e2, e3 (directions +1), the second stores the same loop with dirn
// -1, so its loop is taken backwards and negated: -e3, -e2, -e1. The shared
// edges are listed once. (The kernel takes the second loop only with all
// three edges negated: run backwards unnegated they would not join.)
TEST_F(PsTopologyTest, ReversedFaceTakesItsLoopBackwardsAndNegated) {
    const int32_t v0 = add_vertex(0, 0, 0), v1 = add_vertex(1, 0, 0), v2 = add_vertex(0, 1, 0);
    const int32_t e1 = add_edge(v0, v1), e2 = add_edge(v1, v2), e3 = add_edge(v2, v0);
    const int32_t top = add_face({{{e1, 1}, {e2, 1}, {e3, 1}}}, 1);
    const int32_t bottom = add_face({{{e1, 1}, {e2, 1}, {e3, 1}}}, -1);
    const int32_t solid = add_solid({{top, bottom}});

    ps_topology topology;
    ASSERT_EQ(create_ps_topology(&block_, solid, &topology), 0) << log_.written();
    ASSERT_EQ(topology.edges, 3);
    EXPECT_EQ(topology.edge_ids, (std::vector<int32_t>{e1, e2, e3}));
    const int t1 = topology.tags[static_cast<size_t>(topology.first_edge())];
    const int t2 = topology.tags[static_cast<size_t>(topology.first_edge() + 1)];
    const int t3 = topology.tags[static_cast<size_t>(topology.first_edge() + 2)];
    const size_t first_loop = static_cast<size_t>(topology.first_face() + topology.faces);
    EXPECT_EQ(kernel_constituents(topology.tags[first_loop], kPsEdge), (std::vector<int>{t1, t2, t3}));
    EXPECT_EQ(kernel_constituents(topology.tags[first_loop + 1], kPsEdge), (std::vector<int>{t3, t2, t1}));
}

// A closed edge (both ends the same vertex) has one child. Two faces bound
// by the one closed edge, each the other's reverse, and a vertex loop on a
// vertex of its own make a valid graph; the vertex-loop vertex comes first
// among the vertices.
TEST_F(PsTopologyTest, ClosedEdgeHasOneChildAndVertexLoopVertexComesFirst) {
    const int32_t v = add_vertex(1, 0, 0);
    const int32_t apex = add_vertex(0, 0, 1);
    const int32_t ring = add_edge(v, v);
    const int32_t cap = add_face({{{ring, 1}}}, 1);
    const int32_t cone = add_face({{{ring, -1}}, {{-apex, 1}}}, 1);
    const int32_t solid = add_solid({{cap, cone}});

    ps_topology topology;
    ASSERT_EQ(create_ps_topology(&block_, solid, &topology), 0) << log_.written();
    EXPECT_EQ(topology.loops, 3);
    EXPECT_EQ(topology.edges, 1);
    EXPECT_EQ(topology.vertex_ids, (std::vector<int32_t>{apex, v}));
    const int edge_tag = topology.tags[static_cast<size_t>(topology.first_edge())];
    EXPECT_EQ(kernel_constituents(edge_tag, kPsVertex),
              (std::vector<int>{topology.tags[static_cast<size_t>(topology.first_vertex() + 1)]}));
    const int vertex_loop = topology.tags[static_cast<size_t>(topology.first_face() + 2 + 2)];
    EXPECT_EQ(kernel_constituents(vertex_loop, kPsVertex),
              (std::vector<int>{topology.tags[static_cast<size_t>(topology.first_vertex())]}));
}

// With the diagnostics switch the counts and every child list are logged.
TEST_F(PsTopologyTest, DiagnosticsLogTheChildLists) {
    run_options.tolm_diags = 1;
    const TestSolid cube = append_test_cube(&block_);
    ps_topology topology;
    ASSERT_EQ(create_ps_topology(&block_, cube.solid, &topology), 0);
    const std::string log = log_.written();
    EXPECT_THAT(log, HasSubstr("Initial topology count total 62, faces 6 loops 6 edges 24\n"));
    EXPECT_THAT(log, HasSubstr("body 1   shells 2 \n"));
    EXPECT_THAT(log, HasSubstr("shell [2] faces -  3  4  5  6  7  8  \n for children of 2\n"));
    EXPECT_THAT(log, HasSubstr("face [  3] loops -  9  \n for children of 3\n"));
    EXPECT_THAT(log, HasSubstr("loop [  9] edges -   15  16  -17  -18  \n for children of 9\n"));
    EXPECT_THAT(log, HasSubstr("edge [ 15] vertices -   27 28\n"));
}

namespace {

// A refused graph: how the cube is spoiled, the state CRTOBY gives and the
// entity number it names.
struct RefusedCase {
    const char* name;
    int state;
    const char* line;   // the state's line, with the failing number in place
};

}  // namespace

// Every refusal a GCO solid can meet gives the state's own INFO line with the
// failing entity's number, and the body is left to sewing.
TEST_F(PsTopologyTest, RefusedGraphsGiveTheirStateLine) {
    struct Spoiled {
        RefusedCase expected;
        Spoiler spoil;   // spoils the cube
    };
    // Numbers in the cube: body 1, shell 2, faces 3..8, loops 9..14, edges
    // 15..26 in first use (face 0's edges 15..18, edge 16 joining corners 2
    // and 3, which faces 0 and 3 share), vertices 27..34.
    const std::vector<Spoiled> cases = {
        {{"edge twice in one loop", 15105,
          "INFO : ... duplicate child: entity has an id (15) repeated in its child list\n"},
         [](PsTopologyTest* t, const TestSolid& cube) {
             Loop loop = t->first_loop_of(cube.faces[0]);
             loop.push_back(loop[0]);
             t->set_face_loops(cube.faces[0], {loop});
         }},
        {{"shell without faces", 15107, "INFO : ... too few children of entity 3\n"},
         [](PsTopologyTest* t, const TestSolid& cube) {
             t->set_shells(cube.solid, {6, 0});
         }},
        {{"vertex loop on an edge's vertex", 15109, "INFO : ... wrong type of parents of entity 28 \n"},
         [](PsTopologyTest* t, const TestSolid& cube) {
             // Face 0 gains a second loop, a vertex loop on cube vertex 0,
             // which its edges also end at: the same vertex number (28, the
             // first vertex, after 7 loops).
             t->set_face_loops(cube.faces[0], {t->first_loop_of(cube.faces[0]), {{-cube.vertices[0], 1}}});
         }},
        {{"open cube", 15110, "INFO : ... too few parents of entity 17\n"},
         [](PsTopologyTest* t, const TestSolid& cube) {
             t->brep(cube.solid)->nfaces[0] = 5;   // the first face's edges have one loop
             std::rotate(t->brep(cube.solid)->faceid, t->brep(cube.solid)->faceid + 1,
                         t->brep(cube.solid)->faceid + 6);
         }},
        {{"loop out of order", 15113,
          "INFO : ... invalid loop 9 : the start and end vertices of the edges in a loop, taking sense into account, "
          "do not all match up\n"},
         [](PsTopologyTest* t, const TestSolid& cube) {
             gco_face* f = t->face(cube.faces[0]);
             std::swap(f->edgeptr[1], f->edgeptr[2]);
             std::swap(f->direction[1], f->direction[2]);
         }},
        {{"faces of one cube in two shells", 15114,
          "INFO : ... connected shells: two faces sharing an edge (16) are in different shells\n"},
         [](PsTopologyTest* t, const TestSolid& cube) {
             t->set_shells(cube.solid, {3, 3});
         }},
        {{"two cubes in one shell", 15115,
          "INFO : ... disjoint shell 2 : the faces in a shell are not all connected (by edges)\n"},
         [](PsTopologyTest* t, const TestSolid& cube) {
             const TestSolid second = append_test_cube(&t->block_);
             std::vector<int32_t> faces = cube.faces;
             faces.insert(faces.end(), second.faces.begin(), second.faces.end());
             t->set_shells(cube.solid, {12}, faces);
         }},
    };
    for (const Spoiled& c : cases) {
        SCOPED_TRACE(c.expected.name);
        const std::string log = refuse_spoiled_cube(c.spoil);
        EXPECT_THAT(log, HasSubstr("INFO : A fault (" + std::to_string(c.expected.state) +
                           ") has been encountered when creating the topology of the body :-\n"));
        EXPECT_THAT(log, HasSubstr(c.expected.line));
        EXPECT_THAT(log, HasSubstr("INFO : ... The body will be created by sewing\n"));
    }
}

// Two cubes in two shells sharing one corner (the second cube's corner 0 is
// the first's corner 7): a non-manifold vertex, reported at error level with
// where the vertex lies, its edges and faces, and its neighbours in the
// vertex list.
TEST_F(PsTopologyTest, NonManifoldVertexGivesItsVertexLines) {
    const TestSolid first = append_test_cube(&block_, 2.0);
    const TestSolid second = append_test_cube(&block_, 2.0);
    const int32_t shared = first.vertices[7];
    for (int32_t e : second.edges)
        for (int end = 0; end < 2; ++end)
            if (edge(e)->vertid[end] == second.vertices[0]) edge(e)->vertid[end] = shared;
    const int32_t solid = add_solid({first.faces, second.faces});

    ps_topology topology;
    EXPECT_EQ(create_ps_topology(&block_, solid, &topology), -1);
    const std::string log = log_.written();
    // body, 2 shells, 12 faces, 12 loops, 24 edges: the vertices start at 52;
    // the first cube's corners come in first use: 0, 2, 3, 1, 4, 5, 7, so
    // corner 7 is the seventh vertex, 58, between corners 5 and 6.
    EXPECT_THAT(log, HasSubstr("INFO : A fault (15116) has been encountered when creating the topology of the body :-\n"));
    EXPECT_THAT(log, HasSubstr("ERROR: ... non-manifold vertex 58 : this will be returned where the edges at a vertex are "
                       "not all loop-connected.\n"));
    EXPECT_THAT(log, HasSubstr("INFO : ... Vertex at 2.000000 2.000000 2.000000\n"
                       "INFO : ... Vertex has 3 edges\n"));
    // Corner 7's edges join it to corners 3, 5 and 6, each on two of the
    // first cube's faces (their positions in its solid's face list).
    for (int32_t e : first.edges) {
        const gco_edge* ed = edge(e);
        if (ed->vertid[0] != shared && ed->vertid[1] != shared) continue;
        const auto position = [&](int32_t f) {
            return static_cast<int>(std::find(first.faces.begin(), first.faces.end(), f) - first.faces.begin());
        };
        const std::string line = "INFO : ...  edge " + std::to_string(e) + " - faces " +
                                 std::to_string(ed->faceid[0]) + " " + std::to_string(ed->faceid[1]) + ", index " +
                                 std::to_string(position(ed->faceid[0])) + " " +
                                 std::to_string(position(ed->faceid[1])) + "\n";
        EXPECT_THAT(log, HasSubstr(line)) << line;
    }
    EXPECT_THAT(log, HasSubstr("INFO : ... Next vertex at 0.000000 2.000000 2.000000\n"
                       "INFO : ... Last vertex at 2.000000 0.000000 2.000000\n"
                       "INFO : ... The body will be created by sewing\n"));
}

// The fault report on its own: a kernel failure, a state the table lacks,
// and a non-manifold vertex whose number lies outside the vertex list.
TEST_F(PsTopologyTest, FaultReportWithoutAVertexToShow) {
    EXPECT_EQ(report_topology_fault(KI_bad_tag, 0, 0, 0, nullptr, 0, &block_), 0);
    EXPECT_EQ(report_topology_fault(KI_no_errors, 15199, 7, 0, nullptr, 0, &block_), 0);
    EXPECT_EQ(report_topology_fault(KI_no_errors, 15116, 40, 2, std::vector<int32_t>{1, 2}.data(), 30, &block_), 0);
    EXPECT_EQ(report_topology_fault(KI_no_errors, 15116, 31, 1, std::vector<int32_t>{999}.data(), 30, nullptr), 0);
    const std::string log = log_.written();
    EXPECT_THAT(log, HasSubstr("INFO : A problem (" + std::to_string(KI_bad_tag) +
                       ") has been encountered when creating the topology of the body\n"
                       "INFO : ... The body will be created by sewing\n"));
    EXPECT_THAT(log, HasSubstr("INFO : A fault (15199) has been encountered when creating the topology of the body :-\n"
                       "INFO : ... unexpected return code\n"));
    EXPECT_THAT(log, HasSubstr("INFO : ... Cannot locate vertex coords - failid 40\n"));
    EXPECT_THAT(log, HasSubstr("INFO : ... Cannot locate vertex coords - failid 31\n"));
}

// A kernel failure of CRTOBY itself, and of the lists, fails the build with
// its message; nothing is left in the session.
TEST_F(PsTopologyTest, KernelFailuresFailTheBuild) {
    const TestSolid cube = append_test_cube(&block_);
    struct Failure {
        const char* call;
        int code;
        std::string line;
    };
    const std::vector<Failure> failures = {
        {"CRTOBY", KI_out_of_range,
         "INFO : A problem (" + std::to_string(KI_out_of_range) +
             ") has been encountered when creating the topology of the body\n"},
        {"CRLIST", KI_out_of_memory, "Error " + std::to_string(KI_out_of_memory) + " in opening list entity\n"},
        {"PTINLI", KI_bad_count, "Error " + std::to_string(KI_bad_count) + " in creating integer list entity\n"},
        {"PTTGLI", KI_bad_count, "Error " + std::to_string(KI_bad_count) + " in creating tag list entity\n"},
        {"GTTGLI", KI_bad_count, "Error " + std::to_string(KI_bad_count) + " in reading list of topology tags\n"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.call);
        pk_layer_fail_call(f.call, f.code);
        const size_t before = log_.written().size();
        ps_topology topology;
        EXPECT_EQ(create_ps_topology(&block_, cube.solid, &topology), -1);
        pk_layer_fail_call(f.call, 0);
        EXPECT_THAT(log_.written().substr(before), HasSubstr(f.line));
        if (std::string(f.call) == "GTTGLI") {
            // The body was made before the tags could be read: it stays, the
            // lists go.
            EXPECT_EQ(pk_layer_live_entities(), 34);
            pk_layer_reset();
        } else {
            EXPECT_EQ(pk_layer_live_entities(), 0);
        }
    }
}

// Solids whose ids lead nowhere are refused with a message naming the entity,
// before the kernel is asked for anything.
TEST_F(PsTopologyTest, BadSolidsAreRefusedWithAMessage) {
    struct Bad {
        const char* name;
        Spoiler spoil;   // spoils the cube
        std::string line;
    };
    // The cube from slot 1 on (slot 0 holds a point): vertices 1..8, curves
    // 9..20, edges 21..32, surfaces 33..38, faces 39..44, the solid 45.
    const std::vector<Bad> cases = {
        {"negative face count",
         [](PsTopologyTest* t, const TestSolid& cube) {
             t->brep(cube.solid)->nfaces[0] = -6;
         },
         "Topology: solid 45 has bad shell or face counts (1 shells)\n"},
        {"face id out of the block",
         [](PsTopologyTest* t, const TestSolid& cube) {
             t->brep(cube.solid)->faceid[2] = 1 << 30;
         },
         "Topology: solid 45 face id 1073741824 is not a face with usable loops\n"},
        {"loop count without edge counts",
         [](PsTopologyTest* t, const TestSolid& cube) {
             gco_face* f = t->face(cube.faces[0]);
             f->ndom = 1;
             free(f->nedges);
             f->nedges = nullptr;   // a loop count without its edge counts
         },
         "Topology: solid 45 face id 39 is not a face with usable loops\n"},
        {"negative edge count",
         [](PsTopologyTest* t, const TestSolid& cube) {
             t->face(cube.faces[1])->nedges[0] = -4;
         },
         "Topology: solid 45 face id 40 is not a face with usable loops\n"},
        {"loop of null edges",
         [](PsTopologyTest* t, const TestSolid& cube) {
             gco_face* f = t->face(cube.faces[0]);
             for (int k = 0; k < 4; ++k) f->edgeptr[k] = 0;
         },
         "Face 39 heid 39 has no edges !\n"},
        {"edge id out of the block",
         [](PsTopologyTest* t, const TestSolid& cube) {
             t->face(cube.faces[0])->edgeptr[2] = 99999;
         },
         "Face 39 heid 39: edge id 99999 is not an edge\n"},
        {"edge id naming a surface",
         [](PsTopologyTest* t, const TestSolid& cube) {
             t->face(cube.faces[0])->edgeptr[1] = cube.surfaces[0];
         },
         "Face 39 heid 39: edge id 33 is not an edge\n"},
        {"edge end naming a curve",
         [](PsTopologyTest* t, const TestSolid& cube) {
             const int32_t e = t->face(cube.faces[0])->edgeptr[0];
             t->edge(e)->vertid[1] = cube.curves[0];
         },
         "Edge 22: vertex id 9 is not a vertex (face 39)\n"},
        {"vertex loop on an edge",
         [](PsTopologyTest* t, const TestSolid& cube) {
             gco_face* f = t->face(cube.faces[0]);
             f->nedges[0] = 1;
             f->edgeptr[0] = -cube.edges[3];
         },
         "Face 39 heid 39: vertex loop id 24 is not a vertex\n"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(refuse_spoiled_cube(c.spoil), HasSubstr(c.line));
    }

    // Ids that name no solid.
    for (const int32_t id : {append_test_cube(&block_).faces[0], block_.num_ents + 100, -1}) {
        const size_t before = log_.written().size();
        ps_topology topology;
        EXPECT_EQ(create_ps_topology(&block_, id, &topology), -1);
        EXPECT_THAT(log_.written().substr(before),
                    HasSubstr("Topology: GCO Id " + std::to_string(id) + " is not a B-rep solid\n"));
    }
}

// A face without loops (the whole of a closed surface) has no child list:
// alone in its shell it makes a body of one face.
TEST_F(PsTopologyTest, FaceWithoutLoopsHasNoChildList) {
    const int32_t sphere = append_test_entity(&block_, GCO_FACE, create_face(2100, 0, 0, 0, 0, 1));
    const int32_t solid = add_solid({{sphere}});
    ps_topology topology;
    ASSERT_EQ(create_ps_topology(&block_, solid, &topology), 0) << log_.written();
    EXPECT_EQ(topology.faces, 1);
    EXPECT_EQ(topology.loops, 0);
    EXPECT_EQ(topology.edges, 0);
    EXPECT_EQ(topology.vertices, 0);
    ASSERT_EQ(topology.tags.size(), 3u);
    EXPECT_TRUE(kernel_constituents(topology.tags[2], kPsLoop).empty());
    EXPECT_EQ(pk_layer_live_entities(), 3);
}
