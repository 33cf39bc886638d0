// One-face open solid of a psurface: its boundary curves run along the
// surface's boundaries (also the reversed ones over uneven knots), the edges,
// vertices and face link up as the B-rep link check wants, a pole gets no
// edge, and a failure leaves no slot behind.
#include "geometry/surface_open_solid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

namespace {

// Uneven knots: a reversed boundary with the knots left in their order would
// leave the surface.
const std::vector<double> kOpenSolidUKnots = {0, 0, 0, 1, 4, 4, 4};  // degree 3, 5 columns
const std::vector<double> kOpenSolidVKnots = {2, 2, 3, 7, 7};        // degree 2, 4 rows

// A curved 5 x 4 net of degrees 3 and 2 on those knots; pole_column squeezes
// column 0 into one point; rational gives uneven weights.
gco_psurface* open_solid_test_surface(bool pole_column, bool rational = false) {
    std::vector<double> net;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) {
            const double x = pole_column && c == 0 ? 0.0 : 3.0 * c + 0.4 * r * r;
            const double y = pole_column && c == 0 ? 0.0 : 2.0 * r + 0.3 * c * c;
            const double z = pole_column && c == 0 ? 1.0 : 0.5 * std::sin(c + 2.0 * r);
            net.insert(net.end(), {x, y, z, rational ? 1.0 + 0.5 * ((c + r) % 2) : 1.0});
        }
    const double origin[3] = {5, -2, 1};
    return create_psurface(802, 3, 2, 5, 4, net.data(), 0.0, kOpenSolidUKnots.data(), kOpenSolidVKnots.data(), origin,
                           0, 0, 0, 0, 0, 0, 0);
}

class SurfaceOpenSolid : public ::testing::Test {
protected:
    void SetUp() override {
        saved_errors_ = run_options.errors;
        saved_info_ = run_options.info;
        run_options.errors = 1;
        run_options.info = 1;
        ASSERT_TRUE(progress_.open("surface_open_solid_"));
        block_ = make_test_block(64);
    }
    void TearDown() override {
        free_gco_block(&block_);
        progress_.close();
        run_options.errors = saved_errors_;
        run_options.info = saved_info_;
    }
    std::string log() const { return progress_.written(); }
    int32_t add_surface(bool pole_column, bool rational = false) {
        gco_psurface* s = open_solid_test_surface(pole_column, rational);
        EXPECT_NE(s, nullptr);
        return append_test_entity(&block_, GCO_PSURFACE, s);
    }
    // The surface point at the fractions (a, b) of its knot ranges.
    void surface_point(int32_t surf, double a, double b, double p[3]) {
        const double uv[2] = {0 + 4 * a, 2 + 5 * b};
        ASSERT_EQ(eval_gco_surface(block_.gco_data, surf, 1, uv, p), 0);
    }

    gco_block block_{};

private:
    int32_t saved_errors_ = 0, saved_info_ = 0;
    TestProgressFile progress_;
};

// Fractions (a, b) of the knot ranges at fraction f along boundary j.
void open_solid_boundary_uv(int j, double f, double* a, double* b) {
    switch (j) {
        case 0:
            *a = f, *b = 0;
            break;
        case 1:
            *a = 1, *b = f;
            break;
        case 2:
            *a = 1 - f, *b = 1;
            break;
        default:
            *a = 0, *b = 1 - f;
            break;
    }
}

TEST_F(SurfaceOpenSolid, BoundaryCurvesRunAlongTheSurfaceBoundaries) {
    for (bool rational : {false, true}) {
        const int32_t surf = add_surface(false, rational);
        const gco_psurface* s = object<gco_psurface>(block_, surf);
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(std::to_string(j) + (rational ? " rational" : ""));
            gco_pcurve* curve = nullptr;
            ASSERT_EQ(psurface_boundary_pcurve(s, j, &curve), 0);
            EXPECT_EQ(curve->degree, j % 2 == 0 ? 3 : 2);
            EXPECT_EQ(curve->npoints, j % 2 == 0 ? 5 : 4);
            EXPECT_EQ(curve->trim_flag, 0);
            for (double f : {0.0, 0.1, 0.3, 0.5, 0.8, 1.0}) {
                double a = 0, b = 0, on_surface[3], on_curve[3];
                open_solid_boundary_uv(j, f, &a, &b);
                surface_point(surf, a, b, on_surface);
                ASSERT_EQ(eval_pcurve(curve, 1, &f, 1, on_curve), 0);
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(on_curve[i], on_surface[i], 1e-9) << "f " << f;
            }
            free_pcurve(&curve);
        }
        EXPECT_EQ(psurface_boundary_pcurve(s, 4, nullptr), -1);
    }
}

// The sum of squared steps along the boundary decides: 0.0009 is a point,
// 0.0011 a curve.
TEST_F(SurfaceOpenSolid, ShortBoundaryIsAPoint) {
    for (double sum : {0.0009, 0.0011}) {
        const double step = std::sqrt(sum / 2.0);
        const double net[24] = {0, 0, 0, 1, step, 0, 0, 1, 2 * step, 0, 0, 1, 0, 5, 0, 1, 1, 5, 0, 1, 2, 5, 0, 1};
        gco_psurface* s = create_psurface(801, 2, 1, 3, 2, net, 0.0);
        ASSERT_NE(s, nullptr);
        gco_pcurve* curve = nullptr;
        EXPECT_EQ(psurface_boundary_pcurve(s, 0, &curve), sum < 0.001 ? -1 : 0) << sum;
        EXPECT_EQ(curve == nullptr, sum < 0.001);
        if (curve != nullptr) {
            EXPECT_DOUBLE_EQ(curve->knots[0], 0.0);  // the Bezier form's clamped knots
            EXPECT_DOUBLE_EQ(curve->knots[3], 1.0);
            free_pcurve(&curve);
        }
        free_psurface(&s);
    }
}

TEST_F(SurfaceOpenSolid, PlainSurfaceGivesOneFaceBoundedByItsFourBoundaries) {
    const int32_t surf = add_surface(false);
    const int32_t first = block_.num_ents;
    int32_t solid = -1;
    ASSERT_EQ(make_surface_open_solid(block_.gco_data, surf, &solid, &block_.num_ents), 0);
    EXPECT_EQ(block_.num_ents, first + 14);
    EXPECT_EQ(solid, first + 12);
    EXPECT_EQ(check_brep_solid(&block_, solid), 0);
    const int32_t face_id = solid + 1;
    for (int32_t id = first; id <= face_id; ++id) {
        const int type = id < first + 4    ? GCO_PCURVE
                         : id < first + 8  ? GCO_EDGE
                         : id < first + 12 ? GCO_VERTEX
                         : id == solid     ? GCO_OPEN_SOLID
                                           : GCO_FACE;
        EXPECT_EQ(slot_entity_type(block_.gco_data, id), type) << id;
        EXPECT_EQ(block_.gco_data[id].header->usage, id == solid ? 'n' : 'g') << id;
        EXPECT_EQ(block_.gco_data[id].header->layer_number, id == face_id ? 0 : 1) << id;
    }
    const gco_brep* brep = object<gco_brep>(block_, solid);
    EXPECT_EQ(brep->nshells, 1);
    EXPECT_EQ(brep->faceid[0], face_id);
    const gco_face* face = object<gco_face>(block_, face_id);
    EXPECT_EQ(face->solid, solid);
    EXPECT_EQ(face->surfid, surf);
    EXPECT_EQ(face->dirn, 1);
    ASSERT_EQ(face->ndom, 1);
    ASSERT_EQ(face->nedges[0], 4);
    const double corner[4][2] = {{0, 2}, {4, 2}, {4, 7}, {0, 7}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(face->edgeptr[k], first + 4 + k);
        EXPECT_EQ(face->direction[k], 1);
        const gco_pcurve* uv = face->curvelist[k];
        EXPECT_DOUBLE_EQ(uv->origin[0], corner[k][0]);
        EXPECT_DOUBLE_EQ(uv->origin[1], corner[k][1]);
        EXPECT_DOUBLE_EQ(uv->points[4] + uv->origin[0], corner[(k + 1) % 4][0]);
        EXPECT_DOUBLE_EQ(uv->points[5] + uv->origin[1], corner[(k + 1) % 4][1]);
        // The vertex at the start of edge k is the surface's corner k.
        const gco_edge* edge = object<gco_edge>(block_, first + 4 + k);
        EXPECT_EQ(edge->curvid, first + k);
        EXPECT_EQ(edge->faceid[0], face_id);
        const gco_vertex* vertex = object<gco_vertex>(block_, edge->vertid[0]);
        double p[3];
        surface_point(surf, k == 1 || k == 2 ? 1 : 0, k >= 2 ? 1 : 0, p);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(vertex->org[i], p[i], 1e-9);
    }
}

// A pole column (boundary 3) gets no curve and no edge: three of each, three
// vertices, and the face's fourth edge pointer 0.
TEST_F(SurfaceOpenSolid, PoleColumnLeavesBoundaryThreeWithoutEdge) {
    const int32_t surf = add_surface(true);
    const int32_t first = block_.num_ents;
    int32_t solid = -1;
    ASSERT_EQ(make_surface_open_solid(block_.gco_data, surf, &solid, &block_.num_ents), 0);
    EXPECT_EQ(block_.num_ents, first + 11);
    EXPECT_EQ(solid, first + 9);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(slot_entity_type(block_.gco_data, first + k), GCO_PCURVE);
        EXPECT_EQ(slot_entity_type(block_.gco_data, first + 3 + k), GCO_EDGE);
        EXPECT_EQ(slot_entity_type(block_.gco_data, first + 6 + k), GCO_VERTEX);
    }
    const gco_face* face = object<gco_face>(block_, solid + 1);
    const int32_t expected[4] = {first + 3, first + 4, first + 5, 0};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(face->edgeptr[k], expected[k]) << k;
    EXPECT_EQ(check_brep_solid(&block_, solid), 0);
    // The last edge closes the loop at the pole's vertex (vertex 0).
    const gco_edge* last = object<gco_edge>(block_, first + 5);
    EXPECT_EQ(last->vertid[1], first + 6);
}

TEST_F(SurfaceOpenSolid, FailureLeavesNoSlotBehind) {
    // Every boundary a point: nothing to bound the face with.
    const double net[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const int32_t point_surf = append_test_entity(&block_, GCO_PSURFACE, create_psurface(801, 1, 1, 2, 2, net, 0.0));
    const int32_t not_surface = append_test_entity(&block_, GCO_PCURVE, create_uv_line(0, 0, 1, 1, nullptr));
    for (int32_t surf : {point_surf, not_surface, int32_t{-1}, int32_t{60}}) {
        SCOPED_TRACE(surf);
        const int32_t before = block_.num_ents;
        int32_t solid = -7;
        EXPECT_EQ(make_surface_open_solid(block_.gco_data, surf, &solid, &block_.num_ents), -1);
        EXPECT_EQ(block_.num_ents, before);
        EXPECT_EQ(solid, -7);
        EXPECT_EQ(block_.gco_data[before].header, nullptr);
    }
    EXPECT_NE(log().find("Error: surface open solid cannot be made: every boundary of the surface is a point"),
              std::string::npos);
    EXPECT_NE(log().find("is not a psurface"), std::string::npos);
}

}  // namespace
