// B-rep link check: a sound cube passes silently; each kind of broken link is
// reported with its tagged line, counted in its class and decides the result;
// a corrupt body is read without leaving its arrays.
#include "geometry/brep_link_check.h"

#include <gtest/gtest.h>

#include <string>

#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

namespace {

// A cube in a block of its own, the info level on and a progress file open
// while the fixture lives.
class LinkCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // The option is global, so its old value is kept for TearDown. It is read before the
        // assertion below because googletest runs TearDown even when SetUp fails fatally.
        saved_info_ = run_options.info;
        run_options.info = 1;
        ASSERT_TRUE(progress_.open("link_"));
        block_ = make_test_block(64);
        cube_ = append_test_cube(&block_);
    }
    void TearDown() override {
        progress_.close();
        free_gco_block(&block_);
        run_options.info = saved_info_;
    }
    template <class T>
    T* object(int32_t id) {
        // The cast is unchecked: the caller must name the type that the entity at this id really
        // has, and the id must index the block.
        return static_cast<T*>(block_.gco_data[id].entity);
    }
    gco_face* face(int k) { return object<gco_face>(cube_.faces[k]); }
    gco_edge* edge(int k) { return object<gco_edge>(cube_.edges[k]); }
    gco_vertex* vertex(int k) { return object<gco_vertex>(cube_.vertices[k]); }
    int check() { return check_brep_solid(&block_, cube_.solid); }
    std::string log() const { return progress_.written(); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    // A format may use fewer than four numbers, since snprintf ignores surplus arguments. A line
    // beyond 255 characters would be cut, and a search for it could then match only its beginning.
    static std::string format(const char* f, int a, int b = 0, int c = 0, int d = 0) {
        char line[256];
        std::snprintf(line, sizeof line, f, a, b, c, d);
        return line;
    }

    gco_block block_{};
    TestSolid cube_;
    TestProgressFile progress_;
    int32_t saved_info_ = 0;
};

TEST_F(LinkCheck, SoundCubeGivesZeroAndNoMessage) {
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(log(), "");
}

TEST_F(LinkCheck, SoundOpenSolidWithBoundaryEdgePasses) {
    // Drop the top face: its four edges now have one face each.
    gco_data& solid = block_.gco_data[cube_.solid];
    solid.header->entity_type = GCO_OPEN_SOLID;
    gco_brep* brep = object<gco_brep>(cube_.solid);
    brep->nfaces[0] = 5;
    // Slot 0 keeps face 0, and faces 2 to 5 move down to slots 1 to 4, which closes the gap left
    // by face 1 and matches the count of 5.
    for (int k = 2; k < 6; ++k) brep->faceid[k - 1] = cube_.faces[k];
    for (int32_t e : cube_.edges) {
        gco_edge* ed = object<gco_edge>(e);
        // The remaining face has to stand in slot 0, because a count of 1 covers only that slot.
        // When the dropped face was in slot 0, the other one moves down first; -1 then marks slot
        // 1 as empty.
        if (ed->faceid[1] == cube_.faces[1]) {
            ed->nface = 1;
            ed->faceid[1] = -1;
        } else if (ed->faceid[0] == cube_.faces[1]) {
            ed->nface = 1;
            ed->faceid[0] = ed->faceid[1];
            ed->faceid[1] = -1;
        }
    }
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(log(), "");
}

TEST_F(LinkCheck, SolidWithoutShellsGivesZero) {
    // The face list stays filled, so the zero result comes from the shell count alone.
    object<gco_brep>(cube_.solid)->nshells = 0;
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(log(), "");
}

TEST_F(LinkCheck, EntityThatIsNoSolidIsRefused) {
    EXPECT_EQ(check_brep_solid(&block_, cube_.faces[0]), -1);
    EXPECT_TRUE(logged(format("#TMSG0 Error - entity %d is not a brep solid or open solid\n", cube_.faces[0])));
    // Ids past the end of the block and below zero must be refused before they are used as an
    // index.
    EXPECT_EQ(check_brep_solid(&block_, 100000), -1);
    EXPECT_EQ(check_brep_solid(&block_, -4), -1);
}

TEST_F(LinkCheck, FaceIdNamingCurveIsCorruptBody) {
    object<gco_brep>(cube_.solid)->faceid[2] = cube_.curves[0];
    // An entry of the wrong entity type gives -2, while links that merely disagree give -1 in the
    // tests below.
    EXPECT_EQ(check(), -2);
    EXPECT_TRUE(logged(format("#TMSG1 Error - solid %d face %d (id %d) is not a face\n", cube_.solid, 2,
                              cube_.curves[0])));
    EXPECT_TRUE(logged("#TMSG0     1 Entity type errors - corrupt body\n"));
    EXPECT_TRUE(logged(format("#TMSG0 Topology exceptions for solid id %d ...\n", cube_.solid)));
    // The skipped face still lists its edges, so nothing else breaks.
    EXPECT_FALSE(logged("Back pointer"));
}

TEST_F(LinkCheck, FaceIdsOutsideTheBlockAreNoFaces) {
    object<gco_brep>(cube_.solid)->faceid[0] = 1 << 30;
    object<gco_brep>(cube_.solid)->faceid[1] = -7;
    EXPECT_EQ(check(), -2);
    EXPECT_TRUE(logged(format("#TMSG1 Error - solid %d face %d (id %d) is not a face\n", cube_.solid, 1, -7)));
}

TEST_F(LinkCheck, FaceWithUnreadableLoopsIsCorruptNotRead) {
    // A negative loop size has to be caught before it is used to step through the edge entries.
    // The face is then reported with the same line as an id that names no face.
    face(3)->nedges[0] = -5;
    EXPECT_EQ(check(), -2);
    EXPECT_TRUE(logged(format("#TMSG1 Error - solid %d face %d (id %d) is not a face\n", cube_.solid, 3,
                              cube_.faces[3])));
    // The loop size is made valid again so that the null edge array is the only defect left for
    // the second call.
    face(3)->nedges[0] = 4;
    face(3)->ndom = 1;
    int32_t* saved = face(3)->edgeptr;
    face(3)->edgeptr = nullptr;
    EXPECT_EQ(check(), -2);
    // The local variable holds the only pointer to the array by now, so the face must get it back
    // before the fixture is torn down.
    face(3)->edgeptr = saved;
}

TEST_F(LinkCheck, EdgeEntryNamingSurfaceIsNotAnEdge) {
    // The id is kept because the linkage message expected at the end names the edge that was
    // replaced, not the surface put in its place.
    const int32_t e = face(0)->edgeptr[1];
    face(0)->edgeptr[1] = cube_.surfaces[0];
    // Both an entity type error and a linkage error are present here, and the type error decides
    // the result.
    EXPECT_EQ(check(), -2);
    EXPECT_TRUE(logged(format("#TMSG1 Error - solid %d face id %d edge id %d is not an edge\n", cube_.solid,
                              cube_.faces[0], cube_.surfaces[0])));
    // The other face of the edge no longer finds it in face 0: linkage.
    EXPECT_TRUE(logged(format("edge id %d - linkage incorrect\n", e)));
}

TEST_F(LinkCheck, FaceNotNamingItsSolidIsBackPointerError) {
    face(4)->solid = cube_.solid + 1;
    EXPECT_EQ(check(), -1);
    EXPECT_TRUE(logged(format("#TMSG2 Error - solid %d face id %d does not link to solid\n", cube_.solid,
                              cube_.faces[4])));
    EXPECT_TRUE(logged("#TMSG0     1 Back pointer errors\n#TMSG0 It may be possible to extract and resew the faces\n"));
}

TEST_F(LinkCheck, EdgeNotNamingFaceIsBackPointerError) {
    gco_edge* ed = edge(0);
    // Remembered before the overwrite: the error is reported from the face that still lists the
    // edge but is no longer named by it.
    const int32_t f = ed->faceid[0];
    ed->faceid[0] = ed->faceid[1];   // the edge now names its other face twice
    EXPECT_EQ(check(), -1);
    EXPECT_TRUE(logged(format("#TMSG2 Error - solid %d face id %d edge id %d does not link to face\n", cube_.solid,
                              f, cube_.edges[0])));
}

TEST_F(LinkCheck, FaceReversedGivesUsageIncorrect) {
    // The two uses of a sound edge run opposite ways, +1 and -1, and sum to 0. Reversing this face
    // turns its +1 into -1, so the sum becomes -2; a use of -1 gives +2 in the same way.
    face(5)->dirn = -1;
    EXPECT_EQ(check(), -1);
    // Both uses now run the face's way reversed: the sum is twice minus the
    // face's own direction.
    EXPECT_TRUE(logged(format("#TMSG3 Error - solid %d face id %d edge id %d - usage incorrect %d\n", cube_.solid,
                              cube_.faces[5], face(5)->edgeptr[0], -2 * face(5)->direction[0])));
    // Four edges, each seen from both of its faces.
    EXPECT_TRUE(logged("#TMSG0     8 Orientation errors\n"));
    EXPECT_FALSE(logged("Back pointer"));
}

TEST_F(LinkCheck, EdgeWithOneFaceInClosedSolidHasWrongFaceCount) {
    // Both face ids stay in place and only the count is wrong. The same count of 1 is accepted on
    // a boundary edge of an open solid.
    edge(3)->nface = 1;
    EXPECT_EQ(check(), -1);
    EXPECT_TRUE(logged(format("edge id %d - nfaces incorrect 1\n", cube_.edges[3])));
}

TEST_F(LinkCheck, VertexWithoutTheEdgeIsBackPointerError) {
    gco_vertex* v = vertex(0);
    // Vertex 0 lists edges 0, 1, 2 (to vertices 1, 2, 4); drop edge 0.
    ASSERT_EQ(v->edgelist[0], cube_.edges[0]);
    // Edge 2 is now listed twice and edge 0 not at all. The list keeps its length, so only the
    // missing back link is wrong.
    v->edgelist[0] = v->edgelist[2];
    EXPECT_EQ(check(), -1);
    const int32_t e = cube_.edges[0];
    EXPECT_TRUE(logged(format("edge id %d vertex 0 (id %d) does not link to edge\n", e, cube_.vertices[0])));
    EXPECT_TRUE(logged("#TMSG0     2 Back pointer errors\n"));   // one line per face of the edge
}

TEST_F(LinkCheck, VertexOfOtherSolidAndNoVertexAreReported) {
    vertex(7)->solid = 3;
    // A vertex id that names a face is a type error, so the result is -2 although the other vertex
    // alone would give -1.
    edge(11)->vertid[0] = cube_.faces[0];
    EXPECT_EQ(check(), -2);
    EXPECT_TRUE(logged(format("vertex 1 (id %d) does not link to solid\n", cube_.vertices[7])));
    EXPECT_TRUE(logged(format("vertex 0 (id %d) is not a vertex\n", cube_.faces[0])));
    // Id 0 takes a message of its own, yet it still counts towards -2: the wrong solid left on
    // vertex 7 could only give -1.
    edge(11)->vertid[0] = 0;
    EXPECT_EQ(check(), -2);
    EXPECT_TRUE(logged(format("#TMSG4 Error - solid %d face id %d  edge id %d  vertex id 0  invalid\n",
                              cube_.solid, edge(11)->faceid[0], cube_.edges[11])));
}

TEST_F(LinkCheck, BrokenVertexSequenceHidesBackPointerSummary) {
    // Edge 0 (vertex 0 to 1) now ends at vertex 3, which does not list it.
    edge(0)->vertid[1] = cube_.vertices[3];
    EXPECT_EQ(check(), -1);
    EXPECT_TRUE(logged(format("#TMSG2 Error - solid %d face id %d edge id %d vert %d does not link to\n",
                              cube_.solid, cube_.faces[0], face(0)->edgeptr[2], cube_.vertices[1])));
    EXPECT_TRUE(logged("#TMSG2                        next edge id "));
    EXPECT_TRUE(logged("does not link to edge\n"));
    // The single back pointer lines are still written, as checked just above; only the summary
    // with their count is left out.
    EXPECT_FALSE(logged("Back pointer errors"));
}

TEST_F(LinkCheck, VertexLoopOfOtherSolidIsReported) {
    // A second loop on the top face: a vertex loop at a vertex of no solid,
    // then one at a face.
    gco_face* f = face(1);
    // Three loops with six entries in all: the four edges of the old loop and two vertex loops of
    // one entry each, 4 + 1 + 1.
    gco_face* g = create_face(2100, f->solid, f->surfid, 3, 6, 1);
    g->nedges[0] = 4;
    g->nedges[1] = 1;
    g->nedges[2] = 1;
    for (int k = 0; k < 4; ++k) {
        g->edgeptr[k] = f->edgeptr[k];
        g->direction[k] = f->direction[k];
    }
    const double p[3] = {0.5, 0.5, 1};
    // The new vertex takes the first unused slot, so its id equals the old entity count. The
    // assertion keeps the writes below inside the block.
    const int32_t vid = block_.num_ents;
    ASSERT_LT(vid, block_.max_ents);
    block_.gco_data[vid].he_id = vid;
    block_.gco_data[vid].header = create_entity_header(600, GCO_VERTEX, 1, 'm', 'y', 'y', 'g');
    block_.gco_data[vid].entity = create_vertex(2300, p, 0, 0, &vid);
    ++block_.num_ents;
    // A vertex loop is a loop of one entry holding the negated vertex id. The second one negates a
    // face id, and the message expected for it prints that negative number.
    g->edgeptr[4] = -vid;
    g->edgeptr[5] = -cube_.faces[2];
    // All that is needed from the old face has been copied by now. The block's slot holds a stale
    // address until the next line stores the new face there.
    free_face(&f);
    block_.gco_data[cube_.faces[1]].entity = g;
    EXPECT_EQ(check(), -2);
    EXPECT_TRUE(logged(format("#TMSG5 Error - vertex id %d does not link to solid %d\n", vid, cube_.solid)));
    EXPECT_TRUE(logged(format("#TMSG1 Error - solid %d face id %d edge id %d is not a vertex loop\n", cube_.solid,
                              cube_.faces[1], -cube_.faces[2])));
}

TEST_F(LinkCheck, EdgeUsedTwiceNeedsDoubleLink) {
    // A seam: one loop uses one edge forwards and backwards.
    gco_face* f = face(2);
    const int32_t e = f->edgeptr[0];
    gco_edge* ed = object<gco_edge>(e);
    f->edgeptr[2] = e;
    // Opposite directions on entries 0 and 2 make the two uses of the seam cancel, d + (-d) = 0.
    f->direction[2] = -f->direction[0];
    ed->nface = 2;
    ed->faceid[0] = ed->faceid[1] = cube_.faces[2];
    // Whatever else breaks, the double link keeps the seam itself quiet.
    check();
    EXPECT_FALSE(logged("used twice by face"));
    EXPECT_EQ(edge_use_sense_sum(&block_, e), 0);
    // Both slots still name the face, but with a count of 1 they no longer make a double link.
    ed->nface = 1;
    check();
    EXPECT_TRUE(logged(format("#TMSG2 Error - solid %d face id %d edge id %d used twice by face does not have double "
                              "link\n",
                              cube_.solid, cube_.faces[2], e)));
}

TEST(LinkCheckSense, SeamSearchUsesTwoEntries) {
    gco_block block = make_test_block(64);
    const TestSolid cube = append_test_cube(&block);
    for (int32_t e : cube.edges) EXPECT_EQ(edge_use_sense_sum(&block, e), 0) << e;
    // Two uses of +1 or -1 sum to -2, 0 or 2, so the odd results 1 and 3 cannot be mistaken for a
    // sum.
    EXPECT_EQ(edge_use_sense_sum(&block, cube.faces[0]), 1);    // not an edge
    gco_edge* ed = static_cast<gco_edge*>(block.gco_data[cube.edges[0]].entity);
    ed->faceid[1] = ed->faceid[0];   // only one entry of that face names it
    // With both slots naming one face, a second entry of that face is looked for. None exists,
    // which gives 3 and not the same entry counted twice.
    EXPECT_EQ(edge_use_sense_sum(&block, cube.edges[0]), 3);
    free_gco_block(&block);
}

TEST(LinkCheckNextEntry, TableOfLoops) {
    struct Case {
        std::vector<int32_t> entries;   // one loop
        int p;
        int expected;   // -1 none
    };
    // The search wraps at the loop's end and steps over a single 0: in {0, 6, 7} from 2 it meets
    // the 0 at index 0 and returns 1. Two zeros in a row give none, and so does {0, 6} from 1,
    // where the step leads back to the start. A loop of one entry is its own successor.
    const Case cases[] = {
        {{5, 6, 7}, 0, 1},      {{5, 6, 7}, 2, 0},     {{5, 0, 7}, 0, 2},     {{5, 0, 0, 8}, 0, -1},
        {{5, 6, 0}, 1, 0},      {{0, 6, 7}, 2, 1},     {{0, 6}, 1, -1},       {{9}, 0, 0},
        {{5, -3, 0, 8}, 3, 0},  {{0, 0, 7}, 2, -1},    {{5, 6, 0, 0}, 1, -1},
    };
    for (const Case& c : cases) {
        gco_face* f = create_face(2100, 0, 0, 1, static_cast<int>(c.entries.size()), 1);
        f->nedges[0] = static_cast<int32_t>(c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) f->edgeptr[i] = c.entries[i];
        // No case expects -99, so a call that reports success without writing the index fails the
        // comparison.
        int next = -99;
        const int result = next_loop_edge_entry(f, c.p, 0, 0, static_cast<int>(c.entries.size()) - 1, &next);
        EXPECT_EQ(result == 0 ? next : -1, c.expected) << "p " << c.p << " size " << c.entries.size();
        free_face(&f);
    }
}

}  // namespace
