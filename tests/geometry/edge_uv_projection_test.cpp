// Projection of curve samples to (u, v): on every surface type the samples
// land on (u, v) whose surface image is the sample (measured in 3D), across
// seams once unwrapped, and at poles; bad points fail with a message.
#include "geometry/edge_uv_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "geometry/surface_param_range.h"
#include "geometry/surface_uv_range.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "geometry/edge_uv_seams.h"
#include "geometry/edge_uv_tangents.h"
#include "geometry/edge_uv_test_support.h"
#include "geometry/surface_eval.h"

namespace {

using curve_test::TestBlock;
using edge_uv_test::kPi;
using edge_uv_test::Path;
using edge_uv_test::PathSamples;
using edge_uv_test::sample_path;
using edge_uv_test::surface_zoo;
using edge_uv_test::worst_image_distance;

constexpr double kTol = 1e-7;

// The projected list differs from the drawn path by whole periods only, the
// same number all along (so the list is continuous).
void expect_path_up_to_periods(const std::vector<double>& got, const std::vector<double>& drawn,
                               const double R[4], int closed_u, int closed_v) {
    for (int k = 0; k < 2; ++k) {
        const double P = R[2 + k] - R[k];
        const bool closed = k == 0 ? closed_u == 1 : closed_v == 1;
        const double shift0 = got[k] - drawn[k];
        const double periods = closed ? std::round(shift0 / P) : 0.0;
        for (size_t i = k; i < got.size(); i += 2) {
            EXPECT_NEAR(got[i] - drawn[i], periods * P, 1e-5) << "direction " << k << " sample " << i / 2;
        }
    }
}

}  // namespace

// Every surface type, samples of a path inside the box and (for closed
// directions) a path across the seam: the whole-list projection puts each
// sample at (u, v) whose surface point is the sample, and after unwrapping
// the list is the drawn path shifted by whole periods.
TEST(EdgeUvProjection, EverySurfaceTypeInsideAndAcrossSeams) {
    for (const auto& z : surface_zoo()) {
        TestBlock block(1);
        block.put(0, z.type, z.make());
        gco_data* s = block.slots();
        int32_t uc = 0, vc = 0;
        double R[4];
        ASSERT_EQ(check_surface_closed(s, 0, &uc, &vc, R), 0) << z.name;
        EXPECT_EQ(uc, z.closed_u) << z.name;
        EXPECT_EQ(vc, z.closed_v) << z.name;
        std::vector<Path> paths = {{z.u0, z.v0, z.u1, z.v1, 1.0}, {z.u1, z.v1 - 0.1 * (z.v1 - z.v0), z.u0, z.v0, -0.5}};
        // Across the seam of each closed direction, both ways.
        const double mid_u = 0.5 * (z.u0 + z.u1), mid_v = 0.5 * (z.v0 + z.v1);
        if (z.closed_v == 1) {
            paths.push_back({mid_u - 0.2 * (z.u1 - z.u0), R[3] - 0.6, mid_u, R[3] + 0.7, 0.3});
            paths.push_back({mid_u, R[1] + 0.5, mid_u + 0.1 * (z.u1 - z.u0), R[1] - 0.8, 0.0});
        }
        if (z.closed_u == 1) {
            const double w = 0.1 * (R[2] - R[0]);
            paths.push_back({R[2] - w, mid_v, R[2] + w, mid_v + 0.2 * (z.v1 - z.v0), 0.2});
        }
        for (size_t p = 0; p < paths.size(); ++p) {
            SCOPED_TRACE(z.name + " path " + std::to_string(p));
            for (int n : {2, 3, 21}) {
                const PathSamples ps = sample_path(s, 0, paths[p], n);
                std::vector<double> sd(9 * n), uv(2 * n, 0.0);
                ASSERT_EQ(point_list_normals(ps.points.data(), n, s, 0, kTol, sd.data(), uv.data()), 0) << n;
                EXPECT_LT(worst_image_distance(s, 0, uv, ps.points), 1e-6) << n;
                for (int i = 0; i < n; ++i) {
                    for (int k = 0; k < 3; ++k) EXPECT_NEAR(sd[9 * i + k], ps.points[3 * i + k], 1e-6);
                }
                ASSERT_EQ(classify_points_near_domain_edge(uv.data(), n, uc, vc, R), 0);
                if (n == 21) expect_path_up_to_periods(uv, ps.uv, R, uc, vc);
            }
        }
    }
}

// The forward marching alone, and the whole-list route of an open NURBS
// patch started from either end, give the same samples.
TEST(EdgeUvProjection, MarchingsAgreeOnAnOpenPatch) {
    TestBlock block(1);
    block.put(0, GCO_PSURFACE, surftest::random_psurface(3, 3, 6, 5, false, 11));
    gco_data* s = block.slots();
    const int n = 15;
    PathSamples ps = sample_path(s, 0, {0.1, 0.2, 0.9, 0.8, 0.5}, n);
    std::vector<double> sd1(9 * n), uv1(2 * n), sd2(9 * n), uv2(2 * n), sd3(9 * n), uv3(2 * n);
    ASSERT_EQ(project_point_list_forward(ps.points.data(), n, s, 0, kTol, sd1.data(), uv1.data()), 0);
    ASSERT_EQ(project_point_list_on_nurbs(ps.points.data(), n, s, 0, kTol, sd2.data(), uv2.data()), 0);
    // First two points together: the whole list is marched from its last end.
    std::vector<double> pts = ps.points;
    for (int k = 0; k < 3; ++k) pts[3 + k] = pts[k] + 1e-9;
    ASSERT_EQ(project_point_list_on_nurbs(pts.data(), n, s, 0, kTol, sd3.data(), uv3.data()), 0);
    for (int i = 0; i < 2 * n; ++i) {
        EXPECT_NEAR(uv1[i], ps.uv[i], 1e-6);
        EXPECT_NEAR(uv2[i], ps.uv[i], 1e-6);
        if (i >= 4) {
            EXPECT_NEAR(uv3[i], ps.uv[i], 1e-6);
        }
    }
    // Both ends too short: the whole-list route does not apply.
    for (int k = 0; k < 3; ++k) pts[3 * (n - 2) + k] = pts[3 * (n - 1) + k];
    EXPECT_EQ(project_point_list_on_nurbs(pts.data(), n, s, 0, kTol, sd3.data(), uv3.data()), -1);
}

// A closed or pole-bearing surface never takes the whole-list route.
TEST(EdgeUvProjection, WholeListRouteOnlyOnOpenNurbsPatches) {
    TestBlock block(2);
    const double origin[3] = {0, 0, 0};
    block.put(0, GCO_SPHERE, create_sphere(3202, 2.0, origin));
    gco_psurface* closed = surftest::random_psurface(3, 3, 6, 5, false, 3);
    closed->uclosed = 1;
    block.put(1, GCO_PSURFACE, closed);
    const double pts[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
    double sd[27], uv[6];
    EXPECT_EQ(project_point_list_on_nurbs(pts, 3, block.slots(), 0, kTol, sd, uv), -1);
    EXPECT_EQ(project_point_list_on_nurbs(pts, 3, block.slots(), 1, kTol, sd, uv), -1);
}

// A sample whose foot lies on the far side of a sphere is projected again
// without a guess and replaced only by a nearer foot.
TEST(EdgeUvProjection, RetryReplacesOnlyANearerFoot) {
    TestBlock block(1);
    block.put(0, GCO_SPHERE, create_sphere(3202, 2.0, std::vector<double>{0, 0, 0}.data()));
    gco_data* s = block.slots();
    const double P[3] = {0, 0, 2.1};   // above the north pole
    double sd[9] = {0}, uv[2] = {-1.0, 0.0};
    for (int k = 0; k < 3; ++k) sd[k] = -P[k];   // a foot on the far side
    double bound = 100.0;
    ASSERT_EQ(retry_projection_without_guess(P, s, 0, kTol, &bound, sd, uv), 0);
    EXPECT_NEAR(bound, 0.01, 1e-9);
    EXPECT_NEAR(sd[2], 2.0, 1e-9);
    EXPECT_NEAR(uv[0], kPi / 2, 1e-6);
    bound = 0.001;   // the new foot is no nearer than that
    sd[2] = 123.0;
    EXPECT_EQ(retry_projection_without_guess(P, s, 0, kTol, &bound, sd, uv), -1);
    EXPECT_EQ(sd[2], 123.0);
    EXPECT_EQ(bound, 0.001);
}

// Points that are not numbers fail the list with the two error lines, never
// leaving a NaN behind as a result.
TEST(EdgeUvProjection, PointsThatAreNotNumbersFail) {
    TestBlock block(1);
    block.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, std::vector<double>{0, 0, 0}.data()));
    gco_data* s = block.slots();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Row {
        int bad;              // index of the bad point
        double value;
        const char* message;  // of project_point_list_forward
    } rows[] = {
        {0, nan, "Error in defining normal of 1st point of list\n"},
        {1, inf, "Error in defining normal of first point of list\n"},
        {3, nan, "Error in defining normal of point 3 of list\n"},
    };
    for (const Row& r : rows) {
        std::vector<double> pts;
        for (int i = 0; i < 5; ++i) pts.insert(pts.end(), {2.0 * std::cos(0.3 * i), 2.0 * std::sin(0.3 * i), 0.5 * i});
        pts[3 * r.bad + 1] = r.value;
        double sd[45], uv[10];
        {
            ProgressCapture capture;
            EXPECT_EQ(project_point_list_forward(pts.data(), 5, s, 0, kTol, sd, uv), -1);
            EXPECT_NE(capture.text().find(r.message), std::string::npos) << capture.text();
            EXPECT_NE(capture.text().find("  at location "), std::string::npos);
        }
        ProgressCapture quiet;
        EXPECT_EQ(point_list_normals(pts.data(), 5, s, 0, kTol, sd, uv), -1);
    }
    // A single point, a second point and a start point.
    const double one[3] = {nan, 0, 0};
    double sd[18], uv[4] = {0, 0};
    ProgressCapture capture;
    EXPECT_EQ(project_point_list_forward(one, 1, s, 0, kTol, sd, uv), -1);
    EXPECT_EQ(project_point_list_from_start(one, 1, s, 0, kTol, std::vector<double>{1, 0, 0}.data(), sd, uv), -1);
    EXPECT_NE(capture.text().find("Error in defining normal of only point of list\n"), std::string::npos);
    EXPECT_NE(capture.text().find("Error in defining normal of start point of list\n"), std::string::npos);
}

// A surface slot that holds no surface fails the list.
TEST(EdgeUvProjection, NoSurfaceFails) {
    TestBlock block(2);
    block.put(0, GCO_STRING, surftest::string_through({0, 0, 0, 1, 0, 0}));
    const double pts[6] = {0, 0, 0, 1, 0, 0};
    double sd[18], uv[4];
    ProgressCapture capture;
    EXPECT_EQ(point_list_normals(pts, 2, block.slots(), 0, kTol, sd, uv), -1);
    EXPECT_EQ(point_list_normals(pts, 2, block.slots(), 1, kTol, sd, uv), -1);
}

// Pole-crossing test on a sphere: a meridian arc that runs past the north
// pole has its end moved onto the pole; one that touches the pole in its
// middle, or ends short of it, is left alone.
TEST(EdgeUvProjection, CurveParamsAtPoles) {
    const double R = 3.0;
    const double orient[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};   // columns x, z, -y: the xz plane
    TestBlock block(4);
    block.put(0, GCO_SPHERE, create_sphere(3202, R, std::vector<double>{0, 0, 0}.data()));
    const double centre[3] = {0, 0, 0};
    block.put(1, GCO_CONIC, create_conic(200, centre, R, 0.0, kPi / 2 + 0.1, orient));   // past the pole
    block.put(2, GCO_CONIC, create_conic(200, centre, R, 0.2, kPi - 0.2, orient));       // pole in the middle
    block.put(3, GCO_CONIC, create_conic(200, centre, R, 0.0, 1.0, orient));             // short of it
    gco_data* s = block.slots();
    int32_t pu = 0, pv = 0;
    double range[4];
    surface_param_range(s, 0, &pu, &pv, range);
    ASSERT_EQ(pu, 3);
    int32_t found = -1;
    double params[2] = {-7, -7};
    ASSERT_EQ(find_curve_params_at_poles(s, 0, 1, pu, pv, 1e-6, &found, params), 0);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(params[0], 0.0, 1e-12);
    EXPECT_NEAR(params[1], kPi / 2, 1e-6);
    for (int curve : {2, 3}) {
        found = -1;
        params[0] = params[1] = -7;
        ASSERT_EQ(find_curve_params_at_poles(s, 0, curve, pu, pv, 1e-6, &found, params), 0);
        EXPECT_EQ(found, 0) << curve;
        EXPECT_EQ(params[0], -7) << curve;
    }
    // A curve that cannot be evaluated.
    ProgressCapture capture;
    EXPECT_EQ(find_curve_params_at_poles(s, 0, 0, pu, pv, 1e-6, &found, params), -1);
}

// Edges that end at a pole (sphere, cone apex, surface of revolution whose
// generator starts on its axis): the samples project onto the surface, and
// after the tangents and the pole-end repair the pole sample takes the free
// coordinate of the iso line the edge leaves along.
TEST(EdgeUvProjection, EdgesEndingAtAPole) {
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    const double apex = -2.0 / std::sin(0.3);
    struct Row {
        const char* name;
        int type;
        std::function<void*()> make;
        Path path;   // starts at the pole, v held at 1
    } rows[] = {
        {"sphere", GCO_SPHERE, [&] { return static_cast<void*>(create_sphere(3200, 3.0, c, a, n)); },
         {kPi / 2, 1.0, 0.3, 1.0, 0.0}},
        {"cone", GCO_CONE, [&] { return static_cast<void*>(create_cone(3100, 2.0, 0.3, c, a, n)); },
         {apex, 1.0, apex + 4.0, 1.0, 0.0}},
        {"surface of revolution", GCO_SREVOLUTION,
         [] {
             return static_cast<void*>(
                 surftest::srevolution_with(surftest::string_generator({0, 0, 0, 3, 4, 0}), {0, 0, 0, 0, 1, 0}));
         },
         {0.0, 1.0, 0.8, 1.0, 0.0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestBlock block(1);
        block.put(0, r.type, r.make());
        gco_data* s = block.slots();
        int32_t pu = 0, pv = 0, uc = 0, vc = 0;
        double R[4];
        surface_param_range(s, 0, &pu, &pv, R);
        ASSERT_NE(pu, 0);
        ASSERT_EQ(check_surface_closed(s, 0, &uc, &vc, R), 0);
        const int count = 12;
        const PathSamples ps = sample_path(s, 0, r.path, count);
        std::vector<double> sd(9 * count), uv(2 * count), T(2 * count);
        ASSERT_EQ(point_list_normals(ps.points.data(), count, s, 0, kTol, sd.data(), uv.data()), 0);
        EXPECT_LT(worst_image_distance(s, 0, uv, ps.points), 1e-6);
        classify_points_near_domain_edge(uv.data(), count, uc, vc, R);
        ASSERT_EQ(uv_tangents_from_curve(ps.curve.data(), sd.data(), uv.data(), ps.t.data(), count, pu, pv, R,
                                         T.data()),
                  0);
        fix_uv_at_degenerate_ends(uv.data(), T.data(), count, 1e-5, pu, pv, R);
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(uv[2 * i], ps.uv[2 * i], 1e-6) << i;
            EXPECT_NEAR(uv[2 * i + 1], 1.0, 1e-6) << i;
        }
        EXPECT_LT(worst_image_distance(s, 0, uv, ps.points), 1e-6);
    }
}

// A zero-length edge: every sample at one point projects to one (u, v).
TEST(EdgeUvProjection, ZeroLengthEdge) {
    TestBlock block(1);
    const double c[3] = {0, 0, 0};
    block.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, c));
    std::vector<double> pts;
    for (int i = 0; i < 5; ++i) pts.insert(pts.end(), {0.0, 2.0, 1.0});
    double sd[45], uv[10];
    ASSERT_EQ(point_list_normals(pts.data(), 5, block.slots(), 0, kTol, sd, uv), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(uv[2 * i], 1.0, 1e-9);
        EXPECT_NEAR(uv[2 * i + 1], kPi / 2, 1e-9);
    }
}
