// Curves that lie on a surface through a (u, v) curve (SP curves, and curves
// trimmed from them): evaluated, located, trimmed, read back, chorded and
// moved through their surface. The SP curves are put into the session as
// the layer keeps them, a (u, v) B-spline on a cylinder of radius 0.1 m about
// the z axis, whose point at (u, v) is (0.1 cos u, 0.1 sin u, v / 1000) m.
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Ax3.hxx>

#include <cmath>

#include "platform/pk/pk_curve_test_support.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_test_support.h"

using namespace pk_test;

namespace {

constexpr double kRadius = 0.1;  // metres

// The cylinder's point at (u, v) in metres (v in millimetres along z).
Xyz on_cylinder(double u, double v) { return {kRadius * std::cos(u), kRadius * std::sin(u), v / 1000.0}; }

// The (u, v) quadratic from (0, 0) through (1, 20) towards (3, 60) on the
// knots 0 0 0 2 2 2, and its point at t.
Handle(Geom2d_BSplineCurve) uv_curve() {
    TColgp_Array1OfPnt2d poles(1, 3);
    poles.SetValue(1, gp_Pnt2d(0, 0));
    poles.SetValue(2, gp_Pnt2d(1, 20));
    poles.SetValue(3, gp_Pnt2d(3, 60));
    TColStd_Array1OfReal knots(1, 2);
    knots.SetValue(1, 0);
    knots.SetValue(2, 2);
    TColStd_Array1OfInteger mults(1, 2);
    mults.SetValue(1, 3);
    mults.SetValue(2, 3);
    return new Geom2d_BSplineCurve(poles, knots, mults, 2);
}

Xyz expected_at(double t) {
    const double s = t / 2;
    const double b1 = 2 * s * (1 - s), b2 = s * s;  // the first pole is (0, 0)
    return on_cylinder(b1 * 1 + b2 * 3, b1 * 20 + b2 * 60);
}

class SpCurveTest : public PkTest {
protected:
    void SetUp() override {
        PkTest::SetUp();
        cylinder_ = new Geom_CylindricalSurface(gp_Ax3(gp::Origin(), gp::DZ()), kRadius * 1000);
        pk_layer::SurfaceData surface;
        surface.surface = cylinder_;
        ASSERT_EQ(pk_layer::session().add(std::move(surface), &surface_), KI_no_errors);
        sp_ = add_sp_curve();
    }

    // A new SP curve on the cylinder entity, sharing its surface's handle.
    int add_sp_curve() {
        pk_layer::CurveData curve;
        curve.type = KI_curve_sp;
        curve.uv = uv_curve();
        curve.on = cylinder_;
        curve.surface = surface_;
        int tag = 0;
        EXPECT_EQ(pk_layer::session().add(std::move(curve), &tag), KI_no_errors);
        return tag;
    }

    Handle(Geom_CylindricalSurface) cylinder_;
    int surface_ = 0;
    int sp_ = 0;
};

void expect_near(const Xyz& actual, const Xyz& expected, double tolerance) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "coordinate " << i;
}

}  // namespace

TEST_F(SpCurveTest, PointIsTheSurfacesAtTheUvCurvesPoint) {
    double t0 = -1, t1 = -1;
    ASSERT_EQ(encupa(sp_, &t0, &t1), KI_no_errors);
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 2.0);
    for (int i = 0; i <= 20; ++i) {
        const double t = 2.0 * i / 20;
        expect_near(point_at(sp_, t), expected_at(t), 1e-15);
        double located = -1;
        ASSERT_EQ(enpapc(sp_, expected_at(t), &located), KI_no_errors) << t;
        EXPECT_NEAR(located, t, 1e-9) << t;
    }
    Xyz unused;
    EXPECT_EQ(enpopc(sp_, 2.1, &unused), KI_bad_value);
    double t = -1;
    EXPECT_EQ(enpapc(sp_, on_cylinder(0.5, 30), &t), KI_not_on_curve);
    CurveForm form;
    ASSERT_EQ(outcur(sp_, &form), KI_no_errors);
    EXPECT_EQ(form.type, KI_curve_sp);
    expect_near(form.point, expected_at(0), 1e-16);
    expect_near(form.first, expected_at(2), 1e-16);
}

TEST_F(SpCurveTest, TrimmedSpCurveKeepsItsSurfaceAndParameters) {
    int trimmed = 0;
    ASSERT_EQ(crtrcu(sp_, 0.5, 1.5, &trimmed), KI_no_errors);
    double t0 = 0, t1 = 0;
    ASSERT_EQ(encupa(trimmed, &t0, &t1), KI_no_errors);
    EXPECT_EQ(t0, 0.5);
    EXPECT_EQ(t1, 1.5);
    for (int i = 0; i <= 10; ++i) expect_near(point_at(trimmed, 0.5 + i / 10.0), expected_at(0.5 + i / 10.0), 1e-15);
    int basis = 0;
    std::array<double, 6> ends{};
    std::array<double, 2> parameters{};
    ASSERT_EQ(outrcu(trimmed, &basis, &ends, &parameters), KI_no_errors);
    EXPECT_EQ(basis, sp_);
    expect_near({ends[3], ends[4], ends[5]}, expected_at(1.5), 1e-15);
    EXPECT_EQ(crtrcu(sp_, 1.5, 2.5, &basis), KI_bad_value);
}

// The B-spline form of a curve on a surface is an approximation within the
// tolerance, with the (u, v) curve's parameter.
TEST_F(SpCurveTest, BSplineFormFollowsTheCurveWithinTheTolerance) {
    int trimmed = 0;
    ASSERT_EQ(crtrcu(sp_, 0.5, 1.5, &trimmed), KI_no_errors);
    for (int curve : {sp_, trimmed}) {
        BSplineForm form;
        ASSERT_EQ(oubscu(curve, 1e-7, &form), KI_no_errors);
        double t0 = 0, t1 = 0;
        ASSERT_EQ(encupa(curve, &t0, &t1), KI_no_errors);
        EXPECT_NEAR(form.knots[form.order - 1], t0, 1e-15);
        EXPECT_NEAR(form.knots[form.count], t1, 1e-15);
        for (int i = 0; i <= 40; ++i) {
            const double t = t0 + (t1 - t0) * i / 40;
            EXPECT_LE(distance(de_boor(form.dimension, form.order, form.points, form.knots, t), expected_at(t)), 1e-7)
                << t;
        }
    }
}

TEST_F(SpCurveTest, ChordPointsLieOnTheSurface) {
    std::vector<Xyz> points;
    ASSERT_EQ(oucocu(sp_, expected_at(0.2), expected_at(1.8), 1e-6, 0.05, 0.002, &points), KI_no_errors);
    ASSERT_GT(points.size(), 10u);
    expect_near(points.front(), expected_at(0.2), 1e-15);
    expect_near(points.back(), expected_at(1.8), 1e-15);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(std::hypot(points[i][0], points[i][1]), kRadius, 1e-15);
        if (i > 0) {
            EXPECT_LE(distance(points[i - 1], points[i]), 0.002 * (1 + 1e-12));
            EXPECT_GT(points[i][2], points[i - 1][2]);
        }
    }
}

// APPTRA moves the SP curve with its own copy of the surface: another SP
// curve on the same surface stays where it is, and a roll-back puts the
// moved one back.
TEST_F(SpCurveTest, MovedSpCurveTakesItsOwnSurfaceAlong) {
    const int other = add_sp_curve();
    int lift = 0, mark = 0;
    ASSERT_EQ(cretra({0, 0, 1}, 0.25, &lift), KI_no_errors);
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    ASSERT_EQ(apptra(sp_, lift), KI_no_errors);
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 5.0;
        Xyz lifted = expected_at(t);
        lifted[2] += 0.25;
        expect_near(point_at(sp_, t), lifted, 1e-15);
        expect_near(point_at(other, t), expected_at(t), 1e-15);
    }
    EXPECT_EQ(cylinder_->Position().Location().Z(), 0.0);
    ASSERT_EQ(rolblm(), KI_no_errors);
    expect_near(point_at(sp_, 1.0), expected_at(1.0), 1e-15);
}
