// Faces on closed surfaces: loop continuity across the seam, loops a period
// outside the range, the seam edge of a full cylinder face removed.
#include "repair/closed_face_surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "facet/face_from_surface.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/surface_param_range.h"
#include "support/brep_test_solids.h"

namespace {

gco_pcurve* closed_test_line(double u0, double v0, double u1, double v1) {
    const double pts[8] = {u0, v0, 0, 1, u1, v1, 0, 1};
    const double knots[2] = {0, 1};
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 1, 2, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 1);
}

double start_u(const gco_pcurve* c) { return c->origin[0] + c->points[0]; }
double end_u(const gco_pcurve* c) { return c->origin[0] + c->points[4 * (c->npoints - 1)]; }

// A face object of one loop with the given straight (u, v) lines and edge
// entries 1, 2, 3, ...
struct ClosedSurfaceLoopFace {
    gco_face* face = nullptr;
    explicit ClosedSurfaceLoopFace(const std::vector<std::vector<double>>& lines) {
        face = create_face(2100, 0, 1, 1, static_cast<int>(lines.size()), 1);
        face->nedges[0] = static_cast<int32_t>(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            face->edgeptr[i] = static_cast<int32_t>(i + 1);
            face->curvelist[i] = closed_test_line(lines[i][0], lines[i][1], lines[i][2], lines[i][3]);
        }
    }
    ~ClosedSurfaceLoopFace() { free_face(&face); }
};

const double two_pi = 6.283185307179586;

TEST(ClosedFaceCycles, CurveJumpingByOnePeriodIsShiftedOntoThePreviousEnd) {
    // Closed in u over [0, 2 pi]: the second curve starts one period below
    // where the first ends; it and the curves after it move up by a period.
    ClosedSurfaceLoopFace f({{6.0, 0, two_pi, 0}, {0, 0, 0.2, 0}, {0.2, 0, 0.2, 1}, {0.2, 1, 6.0, 1}, {6.0, 1, 6.0, 0}});
    const double range[4] = {0, 0, two_pi, 1};
    EXPECT_EQ(process_closed_face_cycles(f.face, 1, 0, range), 0);
    EXPECT_DOUBLE_EQ(start_u(f.face->curvelist[1]), two_pi);
    EXPECT_DOUBLE_EQ(end_u(f.face->curvelist[2]), two_pi + 0.2);
    // The loop is back where it started: the fourth curve ends at 6 + 2 pi,
    // one period from the fifth's start, which follows it.
    EXPECT_DOUBLE_EQ(start_u(f.face->curvelist[4]), 6.0 + two_pi);
}

TEST(ClosedFaceCycles, LoopWhollyAPeriodBelowTheRangeMovesUp) {
    ClosedSurfaceLoopFace f({{-3, 0, -2, 0}, {-2, 0, -2, 1}, {-2, 1, -3, 1}, {-3, 1, -3, 0}});
    const double range[4] = {0, 0, two_pi, 1};
    process_closed_face_cycles(f.face, 1, 0, range);
    EXPECT_DOUBLE_EQ(start_u(f.face->curvelist[0]), -3 + two_pi);
    EXPECT_DOUBLE_EQ(start_u(f.face->curvelist[2]), -2 + two_pi);
}

TEST(ClosedFaceCycles, LoopPartlyInsideIsLeftAlone) {
    ClosedSurfaceLoopFace f({{-0.5, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, -0.5, 1}, {-0.5, 1, -0.5, 0}});
    const double range[4] = {0, 0, two_pi, 1};
    process_closed_face_cycles(f.face, 1, 0, range);
    EXPECT_DOUBLE_EQ(start_u(f.face->curvelist[0]), -0.5);
}

TEST(ClosedFaceCycles, MissingCurveIsPassedOver) {
    ClosedSurfaceLoopFace f({{-3, 0, -2, 0}, {-2, 0, -2, 1}, {-2, 1, -3, 1}, {-3, 1, -3, 0}});
    free_pcurve(&f.face->curvelist[1]);
    const double range[4] = {0, 0, two_pi, 1};
    EXPECT_EQ(process_closed_face_cycles(f.face, 1, 1, range), 0);
    EXPECT_DOUBLE_EQ(start_u(f.face->curvelist[0]), -3 + two_pi);
}

// The face of a bare cylinder: one loop running along the seam, the side at
// the high parameter, the seam back and the side at the low parameter.
struct CylinderFace {
    gco_block block = make_test_block(64);
    int32_t face = -1, surf = -1, seam = -1;
    CylinderFace() {
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
        surf = append_test_entity(&block, GCO_CYLINDER, create_cylinder(3000, 2.0, centre, ref, axis));
        int32_t solid = -1, next = block.num_ents;
        if (make_face_from_surface(&block, surf, &solid, &next) != 0) return;
        block.num_ents = std::max(block.num_ents, next);
        face = solid + 1;
        seam = object<gco_face>(block, face)->edgeptr[0];
    }
    ~CylinderFace() { free_gco_block(&block); }
};

TEST(ClosedFaceSurface, FullCylinderFaceLosesItsSeamAndKeepsItsRange) {
    CylinderFace c;
    ASSERT_GT(c.face, 0);
    const gco_face* face = object<gco_face>(c.block, c.face);
    ASSERT_EQ(face->ndom, 1);
    ASSERT_EQ(face->nedges[0], 4);
    int32_t uc = 0, vc = 0;
    double before[4], after[4];
    ASSERT_EQ(check_surface_closed(c.block.gco_data, c.surf, &uc, &vc, before), 0);
    EXPECT_EQ(process_closed_face_surface(c.block.gco_data, c.face), 0);
    face = object<gco_face>(c.block, c.face);
    EXPECT_EQ(face->ndom, 2);
    for (int32_t i = 0; i < face->nedges[0] + face->nedges[1]; ++i) {
        EXPECT_NE(face->edgeptr[i], c.seam);
        EXPECT_EQ(face->curvelist[i], nullptr);   // freed for later stages
    }
    EXPECT_EQ(c.block.gco_data[c.seam].he_id, -1);
    ASSERT_EQ(check_surface_closed(c.block.gco_data, c.surf, &uc, &vc, after), 0);
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(after[k], before[k]);
}

TEST(ClosedFaceSurface, PlaneFaceIsLeftAsItIs) {
    gco_block block = make_test_block(8);
    append_test_entity(&block, GCO_POINT, nullptr);
    const int32_t plane = append_test_entity(&block, GCO_PLANE, create_plane(0));
    gco_face* f = create_face(2100, 0, plane, 1, 1, 1);
    f->nedges[0] = 1;
    f->curvelist[0] = closed_test_line(0, 0, 1, 0);
    const int32_t face = append_test_entity(&block, GCO_FACE, f);
    EXPECT_EQ(process_closed_face_surface(block.gco_data, face), 0);
    EXPECT_NE(object<gco_face>(block, face)->curvelist[0], nullptr);
    free_gco_block(&block);
}

}  // namespace
