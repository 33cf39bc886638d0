// Facet boundary data of a solid's faces: one-face solids on a plane whose
// edge points, vertex points and (u, v) boundary data come back through the
// facetting attributes, with the edge tolerance rule, loop entries without an
// edge, a closed edge at one vertex, and broken topology reported without
// attributes.
#include "facet/facet_boundary_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "base/program_code.h"
#include "base/run_options.h"
#include "facet/chord_counts.h"
#include "geometry/face_test_support.h"
#include "facet/facet_records.h"
#include "facet/edge_uv_points.h"
#include "facet/face_from_surface.h"
#include "facet/grid_edge_points.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/surface_test_support.h"
#include "support/test_progress_file.h"
#include "support/test_constants.h"

namespace {


// A block of slots freed at the end, with its counts for the stage.
class BoundaryBlock {
public:
    explicit BoundaryBlock(int n) : slots_(static_cast<size_t>(n)) {
        for (gco_data& s : slots_) set_unused_slot(s);
        block_.gco_data = slots_.data();
        block_.num_ents = n;
        block_.max_ents = n;
    }
    ~BoundaryBlock() {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].header) free_gco_entity_slot(slots_.data(), static_cast<int>(i));
    }
    void put(int id, int type, void* object) {
        gco_data& s = slots_[static_cast<size_t>(id)];
        s.header = create_entity_header(601, type);
        s.entity = object;
        s.he_id = 1000 + id;
        s.tg_id = 0;
    }
    gco_data* slots() { return slots_.data(); }
    gco_block* block() { return &block_; }
    template <typename T>
    T* at(int id) { return static_cast<T*>(slots_[static_cast<size_t>(id)].entity); }

private:
    std::vector<gco_data> slots_;
    gco_block block_{};
};

// Solid 1 with face 2 on the plane z = 0 (slot 3, u = x, v = y): the unit
// square from (0, 0) with vertices 10 to 13 at its corners, edges 20, 21 and
// 23 on strings 30, 31, 33 and the top edge 22 on the half circle (curve 32)
// of radius 0.5 about (0.5, 1) from (1, 1) to (0, 1). With `pole` the loop has
// an entry without an edge between edges 21 and 22.
void square_face(BoundaryBlock& b, bool pole = false) {
    const int32_t nfaces[1] = {1}, faceid[1] = {2};
    b.put(1, GCO_BREP, create_bsolid(2400, 0, 1, nfaces, faceid));
    std::vector<int> loop = {20, 21, 22, 23};
    if (pole) loop = {20, 21, 0, 22, 23};
    gco_face* f = create_face(2100, 1, 3, 1, static_cast<int>(loop.size()), 1);
    f->nedges[0] = static_cast<int32_t>(loop.size());
    const double corner[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    int k = 0;
    for (size_t j = 0; j < loop.size(); ++j) {
        f->edgeptr[j] = loop[j];
        f->direction[j] = 1;
        if (loop[j] == 0) {
            f->curvelist[j] = create_uv_line(1, 1, 1, 1, nullptr);
            continue;
        }
        f->curvelist[j] = create_uv_line(corner[k][0], corner[k][1], corner[k + 1][0], corner[k + 1][1], nullptr);
        ++k;
    }
    b.put(2, GCO_FACE, f);
    b.put(3, GCO_PLANE, create_plane(-1));
    const double pts[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int v = 0; v < 4; ++v) {
        const int32_t edges[2] = {20 + (v + 3) % 4, 20 + v};
        b.put(10 + v, GCO_VERTEX, create_vertex(2300, pts[v], 1, 2, edges));
    }
    for (int e = 0; e < 4; ++e) {
        const int32_t faces[2] = {2, -1}, verts[2] = {10 + e, 10 + (e + 1) % 4};
        b.put(20 + e, GCO_EDGE, create_edge(2200, 30 + e, 1, faces, verts));
    }
    b.put(30, GCO_STRING, surftest::string_through({0, 0, 0, 1, 0, 0}));
    b.put(31, GCO_STRING, surftest::string_through({1, 0, 0, 1, 1, 0}));
    b.put(32, GCO_CONIC, surftest::arc(0.5, 1, 0, 0.5, 0, kPi));
    b.put(33, GCO_STRING, surftest::string_through({0, 1, 0, 0, 0, 0}));
}

// Run options of these tests, put back afterwards.
class BoundaryData : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(progress_.open("boundary_data_"));
        saved_ = run_options;
        run_options.errors = 1;
        run_options.warnings = 1;
        run_options.info = 1;
        run_options.units = 1.0;
        run_options.soltol = 0.8;   // edge tolerance 0.08: the half circle in 7 segments (steps of at most a sixth of 3.14159)
        run_options.edgetol = -1.0;
        run_options.soldiags = 0;
        saved_label_ = entity_id_label;
        entity_id_label = "CATIA id";
    }
    void TearDown() override {
        entity_id_label = saved_label_;
        run_options.errors = saved_.errors;
        run_options.warnings = saved_.warnings;
        run_options.info = saved_.info;
        run_options.units = saved_.units;
        run_options.soltol = saved_.soltol;
        run_options.edgetol = saved_.edgetol;
        run_options.soldiags = saved_.soldiags;
        progress_.close();
    }
    std::string log() const { return progress_.written(); }

    // The records that the attributes of solid 1 give back.
    struct Read {
        facet_surface_block* blocks = nullptr;
        facet_edge_record* edges = nullptr;
        int nb = 0, ne = 0;
        ~Read() { free_ogl_fsurfs(blocks, edges, nb, ne); }
    };
    void read(BoundaryBlock& b, Read& r) { ASSERT_EQ(init_ogl_fsurfs(b.slots(), 1, &r.blocks, &r.edges, &r.nb, &r.ne), 0); }

    TestProgressFile progress_;
    RunOptions saved_{};
    const char* saved_label_ = nullptr;
};

TEST_F(BoundaryData, EdgePointsVertexPointsAndTheirUvComeBackAsAttributes) {
    BoundaryBlock b(40);
    square_face(b);
    ASSERT_EQ(facet_face_grid(b.block(), 1), 0) << log();
    Read r;
    read(b, r);
    ASSERT_EQ(r.nb, 1);
    ASSERT_EQ(r.ne, 4);
    EXPECT_EQ(r.blocks[0].nedges[0], 4);
    const int32_t want_edges[8] = {20, 21, 22, 23, 0, 1, 2, 3};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(r.blocks[0].edges[k], want_edges[k]);
    // Vertices 10 to 13 are the store's points 0 to 3.
    for (int e = 0; e < 4; ++e) {
        const facet_edge_record& rec = r.edges[e];
        ASSERT_GE(rec.npts, 2);
        EXPECT_EQ(rec.ipts[0], e) << "edge " << e;
        EXPECT_EQ(rec.ipts[rec.npts - 1], (e + 1) % 4) << "edge " << e;
        EXPECT_EQ(rec.face_block[0], 0);
        EXPECT_EQ(rec.face_block[1], -1);
        EXPECT_EQ(rec.edge_data_3, e);
        EXPECT_LT(rec.tpt[0], rec.tpt[1]);   // used forwards
    }
    const facet_edge_record& arc = r.edges[2];
    ASSERT_EQ(arc.npts, 8);
    EXPECT_EQ(r.edges[0].npts, 2);
    EXPECT_GE(arc.ipts[1], 4);   // interior points follow the vertices in the store
    EXPECT_NE(arc.ipts[1], arc.ipts[2]);
    // The (u, v) lie on the face's (u, v) curve of the edge, the straight line
    // v = 1 from u = 1 to u = 0; on the plane u = x, and the interior points'
    // parameters are drawn from even spacing towards the points' x.
    for (int k = 0; k < 8; ++k) {
        const double t = kPi * k / 7.0;
        EXPECT_NEAR(arc.t[k], t, 1e-12);
        EXPECT_NEAR(arc.uv[2 * k + 1], 1.0, 1e-12) << k;
        const double x = 0.5 + 0.5 * std::cos(t), even = 1.0 - k / 7.0;
        if (k == 0 || k == 7) {
            EXPECT_NEAR(arc.uv[2 * k], x, 1e-12) << k;
        } else {
            EXPECT_LT(std::fabs(arc.uv[2 * k] - x), 0.5 * std::fabs(even - x)) << k;
        }
    }
    EXPECT_NEAR(arc.tpt[4], 1.0, 1e-12);   // first computed point
    EXPECT_NEAR(arc.tpt[7], 0.0, 1e-12);   // last computed point
}

TEST_F(BoundaryData, TheEdgeToleranceIsEdgetolOnlyWhenItIsBelowTheChordTolerance) {
    struct Case {
        double edgetol;
        double soltol;
        int arc_points;
    };
    // Tolerance 0.001 on a radius of 0.5: 25 segments; 0.0005: 36.
    const Case cases[] = {{0.001, 0.01, 26}, {0.05, 0.01, 26}, {-1.0, 0.01, 26}, {0.0005, 0.01, 37}};
    for (const Case& c : cases) {
        BoundaryBlock b(40);
        square_face(b);
        run_options.edgetol = c.edgetol;
        run_options.soltol = c.soltol;
        ASSERT_EQ(facet_face_grid(b.block(), 1), 0);
        Read r;
        read(b, r);
        EXPECT_EQ(r.edges[2].npts, c.arc_points) << "edgetol " << c.edgetol;
        EXPECT_DOUBLE_EQ(run_options.soltol, c.soltol);   // the option is as it was
    }
}

// A pcurve edge is counted to the edge tolerance, as a conic is: its count
// reads the run's chord tolerance, which is the edge tolerance while the
// edges are counted (and is put back afterwards).
TEST_F(BoundaryData, APcurveEdgeIsCountedToTheEdgeTolerance) {
    BoundaryBlock b(40);
    square_face(b);
    free_gco_entity_slot(b.slots(), 32);
    // A cubic from (1, 1) to (0, 1) bulging 0.375 above the square.
    b.put(32, GCO_PCURVE, surftest::cubic_pcurve({1, 1, 0, 1, 1, 1.5, 0, 1, 0, 1.5, 0, 1, 0, 1, 0, 1}));
    run_options.soltol = 0.01;
    const auto* curve = b.at<const gco_pcurve>(32);
    const int at_chord_tol = pcurve_segment_count(curve);
    run_options.soltol = 0.001;
    const int at_edge_tol = pcurve_segment_count(curve);
    run_options.soltol = 0.01;
    ASSERT_GT(at_edge_tol, at_chord_tol);
    ASSERT_EQ(facet_face_grid(b.block(), 1), 0) << log();
    Read r;
    read(b, r);
    EXPECT_EQ(r.edges[2].npts, at_edge_tol + 1);
    EXPECT_DOUBLE_EQ(run_options.soltol, 0.01);
}

TEST_F(BoundaryData, AnEntryWithoutAnEdgeIsLeftOutButStillCountsInPositions) {
    BoundaryBlock b(40);
    square_face(b, true);
    ASSERT_EQ(facet_face_grid(b.block(), 1), 0) << log();
    Read r;
    read(b, r);
    EXPECT_EQ(r.blocks[0].nedges[0], 4);
    EXPECT_EQ(r.blocks[0].edges[2], 22);
    EXPECT_EQ(r.edges[2].edge_data_3, 3);   // entry 2 is the one without an edge
    EXPECT_EQ(r.edges[3].edge_data_3, 4);
}

TEST_F(BoundaryData, AClosedEdgeAtOneVertexSharesThatVertexsPointAtBothEnds) {
    BoundaryBlock b(40);
    const int32_t nfaces[1] = {1}, faceid[1] = {2};
    b.put(1, GCO_BREP, create_bsolid(2400, 0, 1, nfaces, faceid));
    gco_face* f = face_test::face_with(3, {{{20, 1}}});
    f->solid = 1;
    // The (u, v) circle as a line from (1, 0) back to (1, 0): the points are
    // refined onto the 3D circle.
    f->curvelist[0] = create_uv_line(1, 0, 0.999, 0.001, nullptr);
    b.put(2, GCO_FACE, f);
    b.put(3, GCO_PLANE, create_plane(-1));
    const double org[3] = {1, 0, 0};
    const int32_t vedges[1] = {20};
    b.put(10, GCO_VERTEX, create_vertex(2300, org, 1, 1, vedges));
    const int32_t faces[2] = {2, -1}, verts[2] = {10, 10};
    b.put(20, GCO_EDGE, create_edge(2200, 30, 1, faces, verts));
    b.put(30, GCO_CONIC, surftest::arc(0, 0, 0, 1, 0, 2 * kPi));
    ASSERT_EQ(facet_face_grid(b.block(), 1), 0) << log();
    Read r;
    read(b, r);
    ASSERT_EQ(r.ne, 1);
    const facet_edge_record& e = r.edges[0];
    ASSERT_GE(e.npts, 4);
    EXPECT_EQ(e.ipts[0], 0);
    EXPECT_EQ(e.ipts[e.npts - 1], 0);
}

// The face of a bare cylinder uses its seam twice: first along the angle 0,
// then back along the angle 2 pi. Each use has its own side in the seam's
// edge record, with the (u, v) of its own loop entry.
TEST_F(BoundaryData, ASeamUsedTwiceByItsFaceGetsTheUvOfEachUse) {
    BoundaryBlock b(40);
    const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    b.put(1, GCO_CYLINDER, create_cylinder(3000, 2.0, centre, ref, axis));
    b.block()->num_ents = 2;
    int32_t solid = -1, next = 2;
    ASSERT_EQ(make_face_from_surface(b.block(), 1, &solid, &next), 0) << log();
    ASSERT_EQ(facet_face_grid(b.block(), solid), 0) << log();
    facet_surface_block* blocks = nullptr;
    facet_edge_record* edges = nullptr;
    int nb = 0, ne = 0;
    ASSERT_EQ(init_ogl_fsurfs(b.slots(), solid, &blocks, &edges, &nb, &ne), 0);
    int seams = 0;
    for (int k = 0; k < ne; ++k) {
        const facet_edge_record& e = edges[k];
        if (e.face_block[0] != 0 || e.face_block[1] != 0) continue;
        ++seams;
        EXPECT_EQ(e.edge_data_3, 0);
        EXPECT_EQ(e.edge_data_4, 2);
        for (int m = 0; m < e.npts; ++m) {
            EXPECT_NEAR(e.uv[2 * m + 1], 0.0, 1e-9) << m;
            EXPECT_NEAR(e.uv[2 * (e.npts + m) + 1], 2 * kPi, 1e-9) << m;
            EXPECT_NEAR(e.uv[2 * m], e.uv[2 * (e.npts + m)], 1e-9) << m;
        }
        EXPECT_LT(e.tpt[0], e.tpt[1]);   // the first use runs along the curve,
        EXPECT_GT(e.tpt[2], e.tpt[3]);   // the second against it
    }
    EXPECT_EQ(seams, 1);
    free_ogl_fsurfs(blocks, edges, nb, ne);
}

TEST_F(BoundaryData, ASecondRunReplacesTheAttributesOfTheFirst) {
    BoundaryBlock b(40);
    square_face(b);
    ASSERT_EQ(facet_face_grid(b.block(), 1), 0);
    run_options.soltol = 0.01;
    ASSERT_EQ(facet_face_grid(b.block(), 1), 0);
    for (int id : {1, 2, 20, 22}) {
        const gco_attribute_list* list = b.slots()[id].attributes;
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->num_attributes; ++i)
            for (int j = i + 1; j < list->num_attributes; ++j)
                EXPECT_NE(list->attributes[i].key, list->attributes[j].key) << "entity " << id;
    }
    Read r;
    read(b, r);
    EXPECT_EQ(r.edges[2].npts, 26);
}

TEST_F(BoundaryData, BrokenTopologyIsReportedAndLeavesNoAttributes) {
    struct Case {
        const char* what;
        void (*spoil)(BoundaryBlock&);
        const char* message;
    };
    const Case cases[] = {
        {"edge naming no face", [](BoundaryBlock& b) { b.at<gco_edge>(21)->faceid[0] = 0; },
         "Error in face linkage for edge id 21 - face not defined - 1021 21\n"},
        {"invalid face", [](BoundaryBlock& b) { b.slots()[2].he_id = -9999; },
         "Error - this solid contains an invalid face - gco id 2\n"},
        {"edge without a curve", [](BoundaryBlock& b) { b.at<gco_edge>(23)->curvid = 39; },
         "Error in processing edge curve CATIA id 39 to tolerance"},
        {"loop naming a vertex as an edge", [](BoundaryBlock& b) { b.at<gco_face>(2)->edgeptr[1] = 11; },
         "cannot be facetted: this is not an edge: 11"},
    };
    for (const Case& c : cases) {
        BoundaryBlock b(40);
        square_face(b);
        c.spoil(b);
        EXPECT_EQ(facet_face_grid(b.block(), 1), -1) << c.what;
        EXPECT_NE(log().find(c.message), std::string::npos) << c.what << "\n" << log();
        int row = -1;
        EXPECT_NE(find_attribute_by_key(b.slots(), 1, kOglSolidHeaderKey, &row), 0) << c.what;
    }
    BoundaryBlock b(40);
    square_face(b);
    EXPECT_EQ(facet_face_grid(b.block(), 2), -1);
    EXPECT_NE(log().find("Error - entity 2 is not a brep solid or open solid\n"), std::string::npos);
    run_options.soltol = -1.0;
    EXPECT_EQ(facet_face_grid(b.block(), 1), -1);
    EXPECT_EQ(facet_face_grid(nullptr, 1), -1);
}

TEST_F(BoundaryData, NaNVertexPositionsAreReportedNotFacetted) {
    BoundaryBlock b(40);
    square_face(b);
    b.at<gco_vertex>(12)->org[0] = std::nan("");
    EXPECT_EQ(facet_face_grid(b.block(), 1), -1);
    EXPECT_NE(log().find("Vertex CATIA id 1012 position is not a number\n"), std::string::npos);
    int row = -1;
    EXPECT_NE(find_attribute_by_key(b.slots(), 1, kOglSolidHeaderKey, &row), 0);
}

TEST_F(BoundaryData, DiscontinuousUvCurvesWarnOnlyWhenTheGapIsLargeAgainstTheirLength) {
    struct Case {
        double gap;       // the top edge's (u, v) curve starts this far from where the right one ends
        bool warning;
    };
    const Case cases[] = {{0.02, false}, {0.005, false}, {0.5, true}};
    for (const Case& c : cases) {
        BoundaryBlock b(40);
        square_face(b);
        gco_face* f = b.at<gco_face>(2);
        gco_pcurve* top = f->curvelist[2];
        top->points[0] += c.gap;
        const size_t before = log().size();
        facet_face_grid(b.block(), 1);
        const std::string text = log().substr(before);
        EXPECT_EQ(text.find("discontuity - face CATIA id 1002 edge 2\n") != std::string::npos, c.warning) << c.gap;
    }
}

TEST(VectorLength, IsTheEuclideanLength) {
    const double v[3] = {3, 4, 12};
    EXPECT_DOUBLE_EQ(vector_length(v), 13.0);
}

}  // namespace

namespace {

TEST_F(BoundaryData, SolidDiagnosticsListTheVertexPointsAndEachEdgesPointIndices) {
    BoundaryBlock b(40);
    square_face(b);
    run_options.soldiags = 1;
    ASSERT_EQ(facet_face_grid(b.block(), 1), 0);
    const std::string text = log();
    EXPECT_NE(text.find("vertex CATIA id 1010 -> solid vertex 0\n"), std::string::npos);
    EXPECT_NE(text.find("vertex CATIA id 1013 -> solid vertex 3\n"), std::string::npos);
    // The half circle runs from vertex 12 (point 2) through new points 4 to 9 to vertex 13.
    EXPECT_NE(text.find("curve CATIA id 1032 verts 2 4 5 6 7 8 9 3  \n"), std::string::npos) << text;
}

TEST_F(BoundaryData, APlaneBlockGetsNoGridValues) {
    BoundaryBlock b(40);
    square_face(b);
    int32_t nedges[1] = {4}, edges[8] = {20, 21, 22, 23, 0, 1, 2, 3};
    facet_surface_block block{};
    block.surfid = 3;
    block.surface_type = GCO_PLANE;
    block.ndom = 1;
    block.nedges = nedges;
    block.edges = edges;
    EXPECT_EQ(surface_segment_distribution(b.slots(), 0, &block, 0.1), 0);
    EXPECT_EQ(block.nuvals, 0);
    EXPECT_EQ(block.nvvals, 0);
    EXPECT_EQ(block.uvals, nullptr);
}

}  // namespace

namespace {

TEST(EdgeEndPoints, EquallyNearVerticesPutTheOneSharedWithThePreviousEdgeFirst) {
    BoundaryBlock b(30);
    // The face's loop runs 20, 21 (reversed: its curve's range is swapped in
    // tpt), 22; records 0, 1, 2 are those edges.
    gco_face* f = face_test::face_with(3, {{{20, 1}, {21, -1}, {22, 1}}});
    f->curvelist[0] = create_uv_line(0, 0, 1, 0, nullptr);
    f->curvelist[1] = create_uv_line(1, 0, 0, 0, nullptr);
    f->curvelist[2] = create_uv_line(0, 0, 0, 1, nullptr);
    b.put(2, GCO_FACE, f);
    // A tiny edge whose first computed point lies half way between its
    // vertices, 1e-5 from each: their distances say nothing.
    facet_vertex_record v[3] = {};
    for (int i = 0; i < 3; ++i) v[i].point = 100 + i;
    v[2].org[0] = -1e-5;
    v[1].org[0] = 1e-5;
    int32_t at_a[2] = {1, 0}, at_b[2] = {1, 2}, ends[2] = {0, 0};
    v[1].ncurves = 2;   // vertex A: records 1 and 0 (only itself when ncurves is 1)
    v[1].edge_index = at_a;
    v[1].edge_end = ends;
    v[2].ncurves = 2;   // vertex B: records 1 and 2
    v[2].edge_index = at_b;
    v[2].edge_end = ends;
    int32_t ipts[2] = {-1, -1};
    facet_edge_record e[3] = {};
    for (int r = 0; r < 3; ++r) {
        e[r].faceid[0] = 2;
        e[r].faceid[1] = -1;
        e[r].edge_data_3 = r;
    }
    e[1].npts = 2;
    e[1].ipts = ipts;
    struct Row {
        int start, end, a_count;
        int32_t first, last;
    } rows[] = {
        {1, 2, 2, 101, 102},   // starts at A, shared with the edge before: first
        {2, 1, 2, 101, 102},   // starts at B, shared with the edge after: last
        {1, 2, 1, 102, 101},   // A lists no other edge of the face: the start goes last
    };
    for (const Row& r : rows) {
        e[1].vertid[0] = r.start;
        e[1].vertid[1] = r.end;
        v[1].ncurves = r.a_count;
        ASSERT_EQ(assign_edge_end_vertices(b.slots(), v, 3, e, 1), 0);
        EXPECT_EQ(ipts[0], r.first) << r.start << " " << r.a_count;
        EXPECT_EQ(ipts[1], r.last) << r.start << " " << r.a_count;
        EXPECT_DOUBLE_EQ(e[1].tpt[0], 1.0);
        EXPECT_DOUBLE_EQ(e[1].tpt[1], 0.0);
    }
    // The nearer vertex decides when the two are clearly apart, also on an
    // edge shorter than 1e-4 (both vertices within 1e-4 of its first point,
    // one 1e-5 from it and the other 2e-5), whatever the loop says.
    for (double far : {1.0, 2e-5}) {
        v[2].org[0] = far;
        v[1].ncurves = 1;
        e[1].vertid[0] = 2;
        e[1].vertid[1] = 1;
        ASSERT_EQ(assign_edge_end_vertices(b.slots(), v, 3, e, 1), 0);
        EXPECT_EQ(ipts[0], 101) << far;
        EXPECT_EQ(ipts[1], 102) << far;
        e[1].vertid[0] = 1;
        e[1].vertid[1] = 2;
        ASSERT_EQ(assign_edge_end_vertices(b.slots(), v, 3, e, 1), 0);
        EXPECT_EQ(ipts[0], 101) << far;
        EXPECT_EQ(ipts[1], 102) << far;
    }
    // A missing vertex record is refused.
    e[1].vertid[1] = 7;
    EXPECT_EQ(assign_edge_end_vertices(b.slots(), v, 3, e, 1), -1);
}

}  // namespace

namespace {

TEST(GridValues, ACylinderOfRevolutionIsDividedAroundAndNotAlong) {
    BoundaryBlock b(10);
    b.put(3, GCO_SREVOLUTION,
          surftest::srevolution_with(surftest::string_generator({1, 0, 0, 1, 0, 2}), {0, 0, 0, 0, 0, 1}));
    facet_surface_block block{};
    block.surfid = 3;
    block.surface_type = GCO_SREVOLUTION;
    ASSERT_EQ(surface_segment_distribution(b.slots(), 0, &block, 0.01), 0);
    // Radius 1, chord height 0.01: 23 segments around; the generator is straight.
    const bool u_around = block.nuvals > block.nvvals;
    const int around = u_around ? block.nuvals : block.nvvals, along = u_around ? block.nvvals : block.nuvals;
    EXPECT_GE(around, 23);
    EXPECT_LE(around, 25);
    EXPECT_EQ(along, 2);
    const double* values[2] = {block.uvals, block.vvals};
    const int counts[2] = {block.nuvals, block.nvvals};
    for (int d = 0; d < 2; ++d)
        for (int k = 1; k < counts[d]; ++k) EXPECT_LT(values[d][k - 1], values[d][k]);
    const double* around_values = u_around ? block.uvals : block.vvals;
    EXPECT_NEAR(around_values[around - 1] - around_values[0], 2 * kPi, 1e-9);
    std::free(block.uvals);
    std::free(block.vvals);
}

}  // namespace

namespace {

// The square face of the tests above on a cylinder of revolution (radius 1
// about the z axis), trimmed around the face: its grid is 2 by about 8 values.
TEST_F(BoundaryData, TheUserLimitOnGridValuesLowersThemOrSkipsTheFace) {
    struct Case {
        const char* value;
        const char* message;   // null: no message
        bool fails;
    };
    const Case cases[] = {
        {"3", "), reset to user max (3)\n", false},
        {"-3", ") - skipping face\n", true},
        {"0", nullptr, false},
    };
    for (const Case& c : cases) {
        BoundaryBlock b(40);
        square_face(b);
        free_gco_entity_slot(b.slots(), 3);
        b.put(3, GCO_SREVOLUTION,
              surftest::srevolution_with(surftest::string_generator({1, 0, 0, 1, 0, 2}), {0, 0, 0, 0, 0, 1}));
        run_options.soltol = 0.01;
        setenv("KW_MAX_FACE_UV", c.value, 1);
        forget_max_face_uv_limit();
        const size_t before = log().size();
        const int result = facet_face_grid(b.block(), 1);
        const std::string text = log().substr(before);
        if (c.message) {
            EXPECT_NE(text.find("ERROR: irregular face data (nuvals="), std::string::npos) << c.value;
            EXPECT_NE(text.find(c.message), std::string::npos) << c.value << "\n" << text;
        } else {
            EXPECT_EQ(text.find("irregular face data"), std::string::npos) << c.value;
        }
        if (c.fails) {
            EXPECT_EQ(result, -1);
            int row = -1;
            EXPECT_NE(find_attribute_by_key(b.slots(), 1, kOglSolidHeaderKey, &row), 0);
        }
    }
    unsetenv("KW_MAX_FACE_UV");
    forget_max_face_uv_limit();
}

}  // namespace

namespace {

TEST_F(BoundaryData, FarOffVerticesAndOpenLoopsEndInAnAnswerNotACrash) {
    struct Case {
        const char* what;
        void (*spoil)(BoundaryBlock&);
    };
    const Case cases[] = {
        {"vertex far off its edges", [](BoundaryBlock& b) {
             gco_vertex* v = b.at<gco_vertex>(12);
             v->org[0] = 5;
             v->org[1] = -3;
         }},
        {"vertex off the plane", [](BoundaryBlock& b) { b.at<gco_vertex>(12)->org[2] = 0.5; }},
        {"open loop", [](BoundaryBlock& b) { b.at<gco_face>(2)->edgeptr[3] = 0; }},
    };
    for (const Case& c : cases) {
        BoundaryBlock b(40);
        square_face(b);
        c.spoil(b);
        const int result = facet_face_grid(b.block(), 1);
        int row = -1;
        EXPECT_EQ(find_attribute_by_key(b.slots(), 1, kOglSolidHeaderKey, &row) == 0, result == 0) << c.what;
        if (result != 0) {
            EXPECT_NE(log().find("Error"), std::string::npos) << c.what;
        }
    }
}

}  // namespace

namespace {

TEST_F(BoundaryData, AVertexListingAnEdgeThatDoesNotEndThereChangesNoEdgeEnd) {
    BoundaryBlock b(40);
    square_face(b);
    b.at<gco_vertex>(12)->edgelist[0] = 20;   // vertex 12 lists edge 20 (10 to 11) instead of 21
    ASSERT_EQ(facet_face_grid(b.block(), 1), 0) << log();
    Read r;
    read(b, r);
    EXPECT_EQ(r.edges[0].ipts[0], 0);
    EXPECT_EQ(r.edges[0].ipts[r.edges[0].npts - 1], 1);
    // Edge 21 lost its link from vertex 12 and gets it back by the link repair.
    EXPECT_EQ(r.edges[1].ipts[r.edges[1].npts - 1], 2);
}

}  // namespace

namespace {

// Solid 1 with face 2 on the bicubic Bezier patch of slot 3 whose control
// points (i, j, 0), i and j 0 to 3, span the square [0, 3] x [0, 3], bounded
// by its four sides: vertices 10 to 13 at its corners, edges 20 to 23 on the
// pcurves 30 to 33 that the patch's outer rows and columns define, and the
// sides of the unit (u, v) square as the face's (u, v) curves. The bottom row
// (v = 0) runs (0, 0, 0), (1, -1, 0), (bottom_x, -2, 0), (3, 0, 0): its third
// point is the one the cases move, in the surface and in edge 20's curve
// (edge_too) or in the surface alone.
void bicubic_patch_face(BoundaryBlock& b, double bottom_x, bool edge_too) {
    std::vector<double> net;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) net.insert(net.end(), {double(i), double(j), 0.0, 1.0});
    const double bottom[4][2] = {{0, 0}, {1, -1}, {bottom_x, -2}, {3, 0}};
    for (int i = 0; i < 4; ++i) {
        net[4 * static_cast<size_t>(i)] = bottom[i][0];
        net[4 * static_cast<size_t>(i) + 1] = bottom[i][1];
    }
    b.put(3, GCO_PSURFACE, create_psurface(801, 3, 3, 4, 4, net.data(), 0.0));
    const int32_t nfaces[1] = {1}, faceid[1] = {2};
    b.put(1, GCO_BREP, create_bsolid(2400, 0, 1, nfaces, faceid));
    gco_face* f = create_face(2100, 1, 3, 1, 4, 1);
    f->nedges[0] = 4;
    const double corner[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int k = 0; k < 4; ++k) {
        f->edgeptr[k] = 20 + k;
        f->direction[k] = 1;
        f->curvelist[k] = create_uv_line(corner[k][0], corner[k][1], corner[k + 1][0], corner[k + 1][1], nullptr);
    }
    b.put(2, GCO_FACE, f);
    // Net indices of each side in the loop's direction.
    const int side[4][4] = {{0, 1, 2, 3}, {3, 7, 11, 15}, {15, 14, 13, 12}, {12, 8, 4, 0}};
    for (int e = 0; e < 4; ++e) {
        std::vector<double> points;
        for (int m : side[e]) points.insert(points.end(), net.begin() + 4 * m, net.begin() + 4 * m + 4);
        if (e == 0 && !edge_too) points[8] = 2.0;   // edge 20 stays near the square
        b.put(30 + e, GCO_PCURVE, surftest::cubic_pcurve(points));
        const int32_t faces[2] = {2, -1}, verts[2] = {10 + e, 10 + (e + 1) % 4};
        b.put(20 + e, GCO_EDGE, create_edge(2200, 30 + e, 1, faces, verts));
    }
    const int corner_point[4] = {0, 3, 15, 12};
    for (int v = 0; v < 4; ++v) {
        const double* p = &net[4 * static_cast<size_t>(corner_point[v])];
        const int32_t edges[2] = {20 + (v + 3) % 4, 20 + v};
        b.put(10 + v, GCO_VERTEX, create_vertex(2300, p, 1, 2, edges));
    }
}

// A face whose geometry reaches so far from the origin that its coordinates
// cannot hold the chord tolerance is refused before its edges are divided.
// Measured on such a face, the chords' deviations are rounding noise that
// asks for ever more edge points (here thousands on edge 20 where the sane
// patch has 14; up to the count limit of a million on a model face), each
// then placed and projected for nothing, and the face came out as if sound.
// The same patch with its point near the square facets.
TEST_F(BoundaryData, AFaceReachingTooFarForTheChordToleranceIsRefusedBeforeItsEdgesAreDivided) {
    run_options.soltol = 0.5;
    run_options.edgetol = 0.25;
    struct Case {
        const char* what;
        double bottom_x;
        bool edge_too;
    };
    const Case refused[] = {
        {"edge curve and surface far out", 1e29, true},
        {"surface net alone far out", 1e24, false},
        {"just beyond 2^42 chord tolerances", 0.5 * 4398046511104.0 * 1.001, true},
    };
    for (const Case& c : refused) {
        BoundaryBlock b(40);
        bicubic_patch_face(b, c.bottom_x, c.edge_too);
        const size_t before = log().size();
        EXPECT_EQ(facet_face_grid(b.block(), 1), -1) << c.what;
        const std::string said = log().substr(before);
        EXPECT_NE(said.find("Error - face CATIA id 1002 reaches"), std::string::npos) << c.what << "\n" << said;
        EXPECT_NE(said.find("too far for the chord tolerance 0.5; solid 1 not facetted\n"), std::string::npos)
            << c.what << "\n" << said;
        int row = -1;
        EXPECT_NE(find_attribute_by_key(b.slots(), 1, kOglSolidHeaderKey, &row), 0) << c.what;
    }
    BoundaryBlock b(40);
    bicubic_patch_face(b, 2.0, true);
    const size_t before = log().size();
    ASSERT_EQ(facet_face_grid(b.block(), 1), 0) << log();
    EXPECT_EQ(log().find("too far for the chord tolerance", before), std::string::npos);
    Read r;
    read(b, r);
    ASSERT_EQ(r.ne, 4);
}

}  // namespace

namespace {

// A loop of edges on strings of the plane z = 0, each string given by its
// points; the chord rule gives a string one chord.
struct ThinLoopCase {
    const char* what;
    std::vector<std::vector<double>> strings;   // the loop's edges, 3D points (z = 0) in order
    int points;                                 // points each edge must get
};

class BoundaryDataShapeKeepingCounts : public BoundaryData, public ::testing::WithParamInterface<ThinLoopCase> {};

// The case as GoogleTest prints it.
void PrintTo(const ThinLoopCase& c, std::ostream* os) { *os << c.what; }

std::string thin_loop_case_name(const ::testing::TestParamInfo<ThinLoopCase>& info) {
    std::string s = info.param.what;
    for (char& ch : s)
        if (ch == ' ') ch = '_';
    return s;
}

}  // namespace

// An edge whose curve strays from its one chord by more than a quarter of
// the chord's length takes two chords, and one that closes on itself three,
// so that a loop of one or two such edges (the rim of a cap smaller than the
// tolerance) bounds an area. Edges whose chord keeps near the curve (a
// quarter circle, a straight side) keep their one chord.
TEST_P(BoundaryDataShapeKeepingCounts, EachEdgeTakesTheChordsThatKeepItsShape) {
    const ThinLoopCase& c = GetParam();
    const int n = static_cast<int>(c.strings.size());
    BoundaryBlock b(40);
    const int32_t nfaces[1] = {1}, faceid[1] = {2};
    b.put(1, GCO_BREP, create_bsolid(2400, 0, 1, nfaces, faceid));
    std::vector<std::pair<int, int>> loop;
    for (int e = 0; e < n; ++e) loop.push_back({20 + e, 1});
    gco_face* f = face_test::face_with(3, {loop});
    f->solid = 1;
    for (int e = 0; e < n; ++e) {
        const std::vector<double>& s = c.strings[static_cast<size_t>(e)];
        f->curvelist[e] = create_uv_line(s[0], s[1], s[s.size() - 3], s[s.size() - 2], nullptr);
    }
    b.put(2, GCO_FACE, f);
    b.put(3, GCO_PLANE, create_plane(-1));
    for (int v = 0; v < n; ++v) {
        const std::vector<double>& s = c.strings[static_cast<size_t>(v)];
        const int32_t vedges[2] = {20 + (v + n - 1) % n, 20 + v};
        b.put(10 + v, GCO_VERTEX, create_vertex(2300, s.data(), 1, n == 1 ? 1 : 2, vedges));
    }
    for (int e = 0; e < n; ++e) {
        const int32_t faces[2] = {2, -1}, verts[2] = {10 + e, 10 + (e + 1) % n};
        b.put(20 + e, GCO_EDGE, create_edge(2200, 30 + e, 1, faces, verts));
        b.put(30 + e, GCO_STRING, surftest::string_through(c.strings[static_cast<size_t>(e)]));
    }
    ASSERT_EQ(facet_face_grid(b.block(), 1), 0) << log();
    Read r;
    read(b, r);
    ASSERT_EQ(r.ne, n);
    for (int e = 0; e < n; ++e) EXPECT_EQ(r.edges[e].npts, c.points) << c.what << " edge " << e;
}

INSTANTIATE_TEST_SUITE_P(
    Loops, BoundaryDataShapeKeepingCounts,
    ::testing::Values(
        ThinLoopCase{"one closed string", {{1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0, 1, 0, 0}}, 4},
        ThinLoopCase{"two half strings", {{1, 0, 0, 0, 1, 0, -1, 0, 0}, {-1, 0, 0, 0, -1, 0, 1, 0, 0}}, 3},
        ThinLoopCase{"four quarter strings",
                     {{1, 0, 0, 0.70710678, 0.70710678, 0, 0, 1, 0},
                      {0, 1, 0, -0.70710678, 0.70710678, 0, -1, 0, 0},
                      {-1, 0, 0, -0.70710678, -0.70710678, 0, 0, -1, 0},
                      {0, -1, 0, 0.70710678, -0.70710678, 0, 1, 0, 0}},
                     2},
        ThinLoopCase{"three straight strings", {{0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 0}}, 2}),
    thin_loop_case_name);
