// Linkage check of a B-rep solid in a slot array: a sound solid passes
// silently; every kind of broken link or misplaced vertex is reported with its
// line and fails the check; ids outside the array are reported, never
// followed; every converter's block passes, and the box's faults are named.
#include "primitives/brep_linkage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"
#include "primitives/primitive_kinds.h"
#include "primitives/primitive_test_support.h"
#include "primitives/primitive_to_brep.h"
#include "support/test_progress_file.h"

namespace {

class Linkage : public ::testing::Test {
protected:
    void SetUp() override {
        saved_errors_ = run_options.errors;
        run_options.errors = 1;
        ASSERT_TRUE(progress_.open("linkage_"));
        block_ = make_test_block(64);
        cube_ = append_test_cube(&block_, 2.0);
    }
    void TearDown() override {
        progress_.close();
        free_gco_block(&block_);
        run_options.errors = saved_errors_;
    }
    template <class T>
    T* object(int32_t id) {
        return static_cast<T*>(block_.gco_data[id].entity);
    }
    int check() { return validate_brep_linkage(block_.gco_data, block_.num_ents, cube_.solid); }
    std::string log() const { return progress_.written(); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }

    gco_block block_{};
    TestSolid cube_;
    TestProgressFile progress_;
    int32_t saved_errors_ = 0;
};

TEST_F(Linkage, SoundSolidPassesSilently) {
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(log(), "");
}

TEST_F(Linkage, SlotThatIsNoSolidIsRefused) {
    const int32_t face = cube_.faces[0];
    EXPECT_EQ(validate_brep_linkage(block_.gco_data, block_.num_ents, face), -1);
    char line[96];
    std::snprintf(line, sizeof line, "Error - entity %d is not a brep solid\n", face);
    EXPECT_EQ(log(), line);
    // Ids outside the array are no solid either.
    EXPECT_EQ(validate_brep_linkage(block_.gco_data, block_.num_ents, block_.num_ents), -1);
    EXPECT_EQ(validate_brep_linkage(block_.gco_data, block_.num_ents, -3), -1);
}

// One broken link per case: the change, then a line that must be reported.
struct BrokenLink {
    const char* name;
    void (*breakit)(gco_block&, const TestSolid&);
    const char* expected;   // printf form, filled with the ids below by expected_line
};

gco_edge* edge_of(gco_block& b, int32_t id) { return static_cast<gco_edge*>(b.gco_data[id].entity); }
gco_face* face_of(gco_block& b, int32_t id) { return static_cast<gco_face*>(b.gco_data[id].entity); }
gco_vertex* vertex_of(gco_block& b, int32_t id) { return static_cast<gco_vertex*>(b.gco_data[id].entity); }

class LinkageFaults : public Linkage, public ::testing::WithParamInterface<BrokenLink> {};

TEST_P(LinkageFaults, AreReportedAndFailTheCheck) {
    GetParam().breakit(block_, cube_);
    EXPECT_EQ(check(), -1);
    // The lines name the face by its place in the solid's list and its id, the
    // edge by its place in the face's loop and its id.
    const int32_t f0 = cube_.faces[0];
    const gco_face* face = face_of(block_, f0);
    char line[256];
    std::snprintf(line, sizeof line, GetParam().expected, cube_.solid, f0, face->edgeptr[0],
                  block_.num_ents + 5);
    EXPECT_TRUE(logged(line)) << "missing: " << line << "\nlog:\n" << log();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LinkageFaults,
    ::testing::Values(
        BrokenLink{"EdgeListsOneFace",
                   [](gco_block& b, const TestSolid& c) {
                       gco_edge* e = edge_of(b, face_of(b, c.faces[0])->edgeptr[0]);
                       if (e->faceid[0] == c.faces[0]) e->faceid[1] = -1;
                       else e->faceid[0] = e->faceid[1], e->faceid[1] = -1;
                       e->nface = 1;
                   },
                   "Error - solid %d face 0 (id %d) edge 0 (id %d) - nfaces incorrect 1\n"},
        BrokenLink{"EdgeDoesNotListFace",
                   [](gco_block& b, const TestSolid& c) {
                       gco_edge* e = edge_of(b, face_of(b, c.faces[0])->edgeptr[0]);
                       for (int32_t& f : e->faceid)
                           if (f == c.faces[0]) f = c.faces[5];
                   },
                   "Error - solid %d face 0 (id %d) edge 0 (id %d) does not link to face\n"},
        BrokenLink{"UseRunsTheSameWayAsItsTwin",
                   [](gco_block& b, const TestSolid& c) { face_of(b, c.faces[0])->direction[0] *= -1; },
                   "Error - solid %d face 0 (id %d) edge 0 (id %d) - usage incorrect"},
        BrokenLink{"VertexIdZero",
                   [](gco_block& b, const TestSolid& c) {
                       edge_of(b, face_of(b, c.faces[0])->edgeptr[0])->vertid[1] = 0;
                   },
                   "Error - solid %d face 0 (id %d) edge 0 (id %d) vertex 1 (id 0) invalid\n"},
        BrokenLink{"VertexNamesAnotherSolid",
                   [](gco_block& b, const TestSolid& c) {
                       vertex_of(b, edge_of(b, face_of(b, c.faces[0])->edgeptr[0])->vertid[0])->solid = 7;
                   },
                   "Error - solid %d face 0 (id %d) edge 0 (id %d) vertex 0 (id "},
        BrokenLink{"VertexForgetsTheEdge",
                   [](gco_block& b, const TestSolid& c) {
                       gco_vertex* v = vertex_of(b, edge_of(b, face_of(b, c.faces[0])->edgeptr[0])->vertid[0]);
                       for (int i = 0; i < v->ncurves; ++i) v->edgelist[i] = -5;
                   },
                   "does not link to edge\n"},
        BrokenLink{"EdgeIdBeyondTheArray",
                   [](gco_block& b, const TestSolid& c) {
                       face_of(b, c.faces[0])->edgeptr[0] = b.num_ents + 5;
                   },
                   "Error - solid %d face 0 (id %d) edge 0 (id %d) is not a edge\n"},
        BrokenLink{"FaceIdNamesACurve",
                   [](gco_block& b, const TestSolid& c) {
                       static_cast<gco_brep*>(b.gco_data[c.solid].entity)->faceid[0] = c.curves[0];
                   },
                   "Error - solid %d face 0 (id "},
        BrokenLink{"FaceCountBeyondItsList",
                   [](gco_block& b, const TestSolid& c) {
                       static_cast<gco_brep*>(b.gco_data[c.solid].entity)->nfaces[0] = -2;
                   },
                   "Error - solid %d has an unreadable face list\n"}),
    [](const ::testing::TestParamInfo<BrokenLink>& info) { return std::string(info.param.name); });

TEST_F(Linkage, VertexOffItsCurvesIsMeasured) {
    // Move one corner 0.001 along the x edge that leaves it: it lies off the
    // end of every curve meeting there, by 0.001 on that edge's own curve.
    const int32_t v = cube_.vertices[0];
    vertex_of(block_, v)->org[0] -= 0.001;
    EXPECT_EQ(check(), -1);
    EXPECT_TRUE(logged("not on curve 0.001000\n")) << log();
    char line[96];
    std::snprintf(line, sizeof line, "vertex 0 (id %d) not on curve 0.001000\n", v);
    EXPECT_TRUE(logged(line)) << log();
    EXPECT_TRUE(logged("Maximum distance error found was 0.001000\n")) << log();
}

TEST_F(Linkage, ToleranceIsTheRootOfOneTenMillionth) {
    EXPECT_NEAR(brep_linkage_tolerance(), 0.000316228, 1e-9);
    // A vertex moved less than the tolerance passes; more fails.
    const int32_t v = cube_.vertices[0];
    vertex_of(block_, v)->org[0] -= 0.0003;
    EXPECT_EQ(check(), 0);
    vertex_of(block_, v)->org[0] -= 0.00002;
    EXPECT_EQ(check(), -1);
}

// Gives face f of the cube the (u, v) curves of its loop on its plane.
void add_uv_curves(gco_block& b, int32_t face_id) {
    gco_face* face = face_of(b, face_id);
    const gco_plane* plane = static_cast<const gco_plane*>(b.gco_data[face->surfid].entity);
    for (int i = 0; i < face->nedges[0]; ++i) {
        const gco_edge* e = edge_of(b, face->edgeptr[i]);
        const int32_t from = face->direction[i] >= 1 ? e->vertid[0] : e->vertid[1];
        const int32_t to = face->direction[i] >= 1 ? e->vertid[1] : e->vertid[0];
        double uv[2][2];
        const int32_t ends[2] = {from, to};
        for (int k = 0; k < 2; ++k) {
            const double* p = vertex_of(b, ends[k])->org;
            double d[3] = {p[0] - plane->org[0], p[1] - plane->org[1], p[2] - plane->org[2]};
            uv[k][0] = d[0] * plane->uvec[0] + d[1] * plane->uvec[1] + d[2] * plane->uvec[2];
            uv[k][1] = d[0] * plane->vvec[0] + d[1] * plane->vvec[1] + d[2] * plane->vvec[2];
        }
        create_uv_line(uv[0][0], uv[0][1], uv[1][0], uv[1][1], &face->curvelist[i]);
    }
}

TEST_F(Linkage, UvCurvesOnTheSurfacePass) {
    for (int32_t f : cube_.faces) add_uv_curves(block_, f);
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(log(), "");
}

TEST_F(Linkage, UvCurveEndAwayFromTheVertexIsReported) {
    for (int32_t f : cube_.faces) add_uv_curves(block_, f);
    // Shift the first (u, v) curve of face 0 by 0.01 along u: its ends map to
    // points on the plane 0.01 from the vertices, which lie on the plane.
    gco_face* face = face_of(block_, cube_.faces[0]);
    face->curvelist[0]->origin[0] += 0.01;
    EXPECT_EQ(check(), -1);
    EXPECT_TRUE(logged("not on face uv curve 0.010000\n")) << log();
    EXPECT_TRUE(logged("Maximum distance error found was 0.010000\n")) << log();
}

TEST_F(Linkage, VertexOffTheSurfaceIsReportedAsSuch) {
    for (int32_t f : cube_.faces) add_uv_curves(block_, f);
    // Lift face 0's plane by 0.002 along its normal: the vertices stay on
    // their curves but lie off the plane.
    gco_face* face = face_of(block_, cube_.faces[0]);
    gco_plane* plane = static_cast<gco_plane*>(block_.gco_data[face->surfid].entity);
    const double n[3] = {plane->uvec[1] * plane->vvec[2] - plane->uvec[2] * plane->vvec[1],
                         plane->uvec[2] * plane->vvec[0] - plane->uvec[0] * plane->vvec[2],
                         plane->uvec[0] * plane->vvec[1] - plane->uvec[1] * plane->vvec[0]};
    for (int i = 0; i < 3; ++i) plane->org[i] += 0.002 * n[i];
    plane->d = plane->a * plane->org[0] + plane->b * plane->org[1] + plane->c * plane->org[2];
    EXPECT_EQ(check(), -1);
    EXPECT_TRUE(logged("not on surface 0.002000\n")) << log();
    EXPECT_FALSE(logged("not on curve")) << log();
}

}  // namespace

// ---- On the converters' blocks ----

namespace {

using namespace primitive_kinds;

class BlockLinkage : public PrimitiveLogTest {
protected:
    int convert(int32_t id, OwnedBlock* b) { return to_brep(model_, id, *b); }
    PrimitiveModel model_;
};

TEST_F(BlockLinkage, EveryKindsBlockPassesSilently) {
    for (const Kind& k : kKinds)
        for (double size : {1.0, 50.0}) {
            SCOPED_TRACE(std::string(k.name) + " size " + std::to_string(size));
            OwnedBlock b;
            ASSERT_EQ(convert(k.make(model_, size), &b), 0) << log();
            EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0);
        }
    // Nothing reported at the error level.
    EXPECT_EQ(log().find("Error"), std::string::npos) << log();
}

TEST_F(BlockLinkage, BoxFaultsAreReportedByTheirLines) {
    OwnedBlock b;
    ASSERT_EQ(convert(model_.add_unit_cube(), &b), 0) << log();
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 1), -1);
    EXPECT_NE(log().find("Error - entity 1 is not a brep solid\n"), std::string::npos) << log();

    // Vertex 37 moved 0.001 along edge 13, which starts there.
    ASSERT_EQ(b.at<gco_edge>(13)->vertid[0], 37);
    double ends[6];
    const gco_edge* edge = b.at<gco_edge>(13);
    const gco_string* line = b.at<gco_string>(edge->curvid);
    for (int i = 0; i < 6; ++i) ends[i] = line->sections[0].points[i];
    const double length = std::sqrt((ends[3] - ends[0]) * (ends[3] - ends[0]) + (ends[4] - ends[1]) * (ends[4] - ends[1]) +
                                    (ends[5] - ends[2]) * (ends[5] - ends[2]));
    double* org = b.at<gco_vertex>(37)->org;
    for (int i = 0; i < 3; ++i) org[i] += 0.001 * (ends[3 + i] - ends[i]) / length;
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), -1);
    const std::string text = log();
    EXPECT_NE(text.find("Error - solid 0 face 0 (id 2) edge 0 (id 13) vertex 0 (id 37) not on curve 0.001000\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Maximum distance error found was 0.001000\n"), std::string::npos) << text;
}

}  // namespace
