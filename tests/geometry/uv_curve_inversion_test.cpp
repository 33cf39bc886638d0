// The parameter of a face's (u, v) curve whose surface point is nearest a 3D
// point: on the curve's image and off it along the surface normal, near its
// ends and inside; beyond its ends (the end parameters exactly); and the
// failures with their messages.
#include "geometry/uv_curve_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"

namespace {

using curve_test::TestBlock;
const double kAxisOrigin[3] = {0, 0, 0};

// The surface point of (u, v) curve c at parameter t.
void surface_point_of(gco_data* slots, int32_t surf, const gco_pcurve* c, double t, double out[3]) {
    double p[3];
    ASSERT_EQ(eval_pcurve(c, 1, &t, 0, p), 0);
    ASSERT_EQ(eval_gco_surface(slots, surf, 1, p, out), 0);
}

}  // namespace

// On a cylinder of radius 2 (u the height, v the angle), a quadratic (u, v)
// curve of two knot spans over [1, 3]: a point on its image, or moved out
// along the surface normal, gives back its parameter, at the ends' inner
// samples as well as inside the spans.
TEST(FaceEdgeCurvePoints, PointsOnTheImageGiveTheirParameter) {
    TestBlock b(1);
    b.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, kAxisOrigin));
    gco_pcurve* c = surftest::uv_curve(2, {0, 0.2, 0.5, 1.0, 1.0, 1.5, 1.5, 2.5}, {1, 1, 2, 3, 3});
    for (double t : {1.0005, 1.01, 1.37, 2.0, 2.61, 2.995, 2.9995}) {
        for (double lift : {0.0, 0.3}) {
            SCOPED_TRACE(testing::Message() << "t " << t << " lift " << lift);
            double X[3];
            surface_point_of(b.slots(), 0, c, t, X);
            const double rho = std::hypot(X[0], X[1]);
            X[0] *= (rho + lift) / rho;
            X[1] *= (rho + lift) / rho;
            double found = -1;
            ASSERT_EQ(face_edge_curve_points(b.slots(), 0, c, X, &found), 0);
            EXPECT_NEAR(found, t, 1e-7);
        }
    }
    free_pcurve(&c);
}

// A straight (u, v) curve along the cylinder's height over [1, 3]: a target
// below its start gives the start parameter, one above its end the end
// parameter, exactly.
TEST(FaceEdgeCurvePoints, TargetsBeyondTheEndsGiveTheEndParameters) {
    TestBlock b(1);
    b.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, kAxisOrigin));
    gco_pcurve* c = surftest::uv_curve(1, {0.0, 0.5, 4.0, 0.5}, {1, 3});
    const double below[3] = {2 * std::cos(0.5), 2 * std::sin(0.5), -1.0};
    const double above[3] = {2 * std::cos(0.7), 2 * std::sin(0.7), 6.0};
    double found = 0;
    ASSERT_EQ(face_edge_curve_points(b.slots(), 0, c, below, &found), 0);
    EXPECT_EQ(found, 1.0);
    ASSERT_EQ(face_edge_curve_points(b.slots(), 0, c, above, &found), 0);
    EXPECT_EQ(found, 3.0);
    free_pcurve(&c);
}

// A (u, v) curve that stays at one point: its sample points coincide around
// any target, and the bracket cannot be refined.
TEST(FaceEdgeCurvePoints, CoincidentSurfacePointsFail) {
    TestBlock b(1);
    b.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, kAxisOrigin));
    gco_pcurve* c = surftest::uv_curve(1, {1.0, 0.5, 1.0, 0.5}, {0, 1});
    const double X[3] = {3, 0, 1};
    double found = -5;
    ProgressCapture log;
    EXPECT_EQ(face_edge_curve_points(b.slots(), 0, c, X, &found), -1);
    EXPECT_EQ(log.text(), "Error in processing of coincident face edge curve points\n");
    EXPECT_EQ(found, -5);
    free_pcurve(&c);
}

TEST(FaceEdgeCurvePoints, EvaluationFailuresAreReported) {
    TestBlock b(2);
    b.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, kAxisOrigin));
    b.put(1, GCO_STRING, surftest::string_through({0, 0, 0, 1, 0, 0}));
    gco_pcurve* c = surftest::uv_curve(1, {0.0, 0.5, 4.0, 0.5}, {0, 1});
    gco_pcurve* no_range = surftest::uv_curve(1, {0.0, 0.5, 4.0, 0.5}, {2, 2});
    const double X[3] = {2, 0, 1};
    double found = -5;
    {
        ProgressCapture log;
        EXPECT_EQ(face_edge_curve_points(b.slots(), 1, c, X, &found), -1);   // a string is no surface
        EXPECT_EQ(log.text(), "Error in evaluation of surface points for face edge\n");
    }
    {
        ProgressCapture log;
        EXPECT_EQ(face_edge_curve_points(b.slots(), 0, no_range, X, &found), -1);
        EXPECT_EQ(face_edge_curve_points(b.slots(), 0, nullptr, X, &found), -1);
        EXPECT_EQ(log.text(),
                  "Error in evaluation of face edge curve points\nError in evaluation of face edge curve points\n");
    }
    c->type = 'x';   // a form no evaluator reads
    {
        ProgressCapture log;
        EXPECT_EQ(face_edge_curve_points(b.slots(), 0, c, X, &found), -1);
        EXPECT_EQ(log.text(), "Error in evaluation of face edge curve points\n");
    }
    c->type = 'n';
    EXPECT_EQ(found, -5);
    free_pcurve(&c);
    free_pcurve(&no_range);
}
