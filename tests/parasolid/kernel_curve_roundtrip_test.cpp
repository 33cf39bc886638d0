// GCO curves made into kernel curves from the arguments the body builder
// hands the kernel (kernel_geometry_conversion.h), evaluated through ENPOPC
// and compared with the GCO evaluators at 50 parameters: this pins the
// kernel's orientations, knot vectors, parameter origins and units against
// the GCO side.
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_conversion.h"
#include "geometry/conic_eval.h"
#include "geometry/pcurve_eval.h"
#include "geometry/string_eval.h"
#include "parasolid/kernel_geometry_conversion.h"
#include "platform/pk/pk_curve_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "support/test_constants.h"

using kernel_conversion::kKernelScale;
using kernel_conversion::Vector3;
using pk_test::Xyz;

namespace {

constexpr int kSamples = 50;
constexpr double kTolerance = 1e-9;  // metres

Xyz xyz(const Vector3& v) { return {v.v[0], v.v[1], v.v[2]}; }

// A right-handed orthonormal frame, rows of the matrix whose columns are the
// local axes, turned by three angles.
void frame(double a, double b, double c, double orient[9]) {
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                 sc = std::sin(c);
    // R = Rz(a) Ry(b) Rx(c).
    const double r[3][3] = {{ca * cb, ca * sb * sc - sa * cc, ca * sb * cc + sa * sc},
                            {sa * cb, sa * sb * sc + ca * cc, sa * sb * cc - ca * sc},
                            {-sb, cb * sc, cb * cc}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) orient[3 * i + j] = r[i][j];
}

// The GCO point (model units) divided by the kernel scale.
Xyz metres(const double* model) { return {model[0] / kKernelScale, model[1] / kKernelScale, model[2] / kKernelScale}; }

void expect_same_point(const Xyz& kernel, const Xyz& gco, const std::string& what) {
    EXPECT_LE(pk_test::distance(kernel, gco), kTolerance)
        << what << ": kernel (" << kernel[0] << ", " << kernel[1] << ", " << kernel[2] << "), GCO (" << gco[0]
        << ", " << gco[1] << ", " << gco[2] << ")";
}

struct ConicDeleter {
    void operator()(gco_conic* c) const { free_conic(&c); }
};
struct PcurveDeleter {
    void operator()(gco_pcurve* c) const { free_pcurve(&c); }
};
using Conic = std::unique_ptr<gco_conic, ConicDeleter>;
using Pcurve = std::unique_ptr<gco_pcurve, PcurveDeleter>;

Conic make_arc(const double vertex[3], double radius, double start, double end, const double orient[9]) {
    return Conic(create_conic(200, vertex, radius, start, end, orient));
}

// A NURBS pcurve (form 'n', untrimmed) of the given degree, control points
// (x, y, z, w) and stored knots.
Pcurve make_pcurve(int degree, const std::vector<double>& points, const std::vector<double>& knots,
                   const double origin[3], bool rational) {
    const int n = static_cast<int>(points.size() / 4);
    return Pcurve(create_pcurve(702, degree, n, points.data(), knots.data(), origin, 0, nullptr, 0, rational ? 1 : 0,
                                0, 0, 0));
}

}  // namespace

// Circular arcs through the trimmed-arc route (CRCICU, ENPAPC of the arc's
// ends, 2 pi added when the second lies before the first, CRTRCU) and the
// generator route (CRCUPC), sense +1 and -1: at the fraction s of the arc,
// the kernel curve is at t0 + s (t1 - t0) for sense +1 and at
// t0 + (1 - s) (t1 - t0) for sense -1.
TEST_F(PkTest, CircularArcsEvaluateToTheGcoArc) {
    const struct {
        double vertex[3];
        double radius, start, end;
        double angles[3];
    } arcs[] = {
        {{10, -20, 5}, 37.5, 0.3, 2.0, {0.4, -0.7, 1.1}},
        {{-120, 40, 0}, 12.0, 1.2, 4.9, {2.5, 0.3, -0.2}},
        {{0, 0, 30}, 250.0, 5.5, 7.5, {0, 0, 0}},
        {{3, 4, -5}, 8.0, -2.0, 3.0, {-1.0, 1.2, 0.6}},
        {{50, 50, 50}, 20.0, 0.0, 2 * std::acos(-1.0) - 0.01, {0.3, 0.2, 0.1}},
    };
    int crossed_the_seam = 0;
    for (const auto& row : arcs) {
        double orient[9];
        frame(row.angles[0], row.angles[1], row.angles[2], orient);
        Conic arc = make_arc(row.vertex, row.radius, row.start, row.end, orient);
        ASSERT_TRUE(arc);
        for (int sense : {1, -1}) {
            for (bool generator : {false, true}) {
                const std::string what = "arc " + std::to_string(row.start) + ".." + std::to_string(row.end) +
                                         " sense " + std::to_string(sense) + (generator ? " generator" : " edge");
                const auto c = kernel_conversion::circle_arguments(*arc, sense);
                int circle = 0;
                ASSERT_EQ(pk_test::crcicu(xyz(c.centre), xyz(c.normal), c.radius, &circle), KI_no_errors) << what;
                Vector3 first, second;
                ASSERT_TRUE(kernel_conversion::arc_end_points(*arc, sense, &first, &second));
                int curve = 0;
                if (generator) {
                    ASSERT_EQ(pk_test::crcupc(circle, xyz(first), xyz(second), &curve), KI_no_errors) << what;
                } else {
                    double t1 = 0, t2 = 0;
                    ASSERT_EQ(pk_test::enpapc(circle, xyz(first), &t1), KI_no_errors) << what;
                    ASSERT_EQ(pk_test::enpapc(circle, xyz(second), &t2), KI_no_errors) << what;
                    if (t2 < t1) t2 += 2 * kPi;
                    ASSERT_EQ(pk_test::crtrcu(circle, t1, t2, &curve), KI_no_errors) << what;
                }
                double t0 = 0, t1 = 0;
                ASSERT_EQ(pk_test::encupa(curve, &t0, &t1), KI_no_errors);
                if (t1 > 2 * kPi) ++crossed_the_seam;
                EXPECT_NEAR(t1 - t0, row.end - row.start, 1e-12) << what;
                for (int i = 0; i < kSamples; ++i) {
                    const double s = i / (kSamples - 1.0);
                    double model[3];
                    ASSERT_EQ(eval_conic(arc.get(), 1, &s, 1, model), 0);
                    const double k = t0 + (sense > 0 ? s : 1 - s) * (t1 - t0);
                    expect_same_point(pk_test::point_at(curve, k), metres(model), what + " s " + std::to_string(s));
                }
                ASSERT_EQ(pk_test::delent(curve), KI_no_errors);
                ASSERT_EQ(pk_test::delent(circle), KI_no_errors);
            }
        }
    }
    EXPECT_GT(crossed_the_seam, 0);
}

// Ellipses as whole curves (CRELCU): the GCO angle phi is the kernel's angle
// for sense +1 and pi - phi for sense -1 (the curve runs the other way).
TEST_F(PkTest, EllipsesEvaluateToTheGcoEllipse) {
    const struct {
        double vertex[3];
        double theta, major, minor, start, end;
        double angles[3];
    } ellipses[] = {
        {{0, 0, 0}, 0.0, 40.0, 10.0, 0.0, 2 * std::acos(-1.0), {0, 0, 0}},
        {{15, -8, 22}, 0.7, 25.0, 24.0, -1.0, 2.5, {1.3, -0.4, 2.2}},
        {{-300, 100, 5}, -2.1, 120.0, 3.5, 0.5, 6.0, {0.2, 0.9, -1.7}},
    };
    for (const auto& row : ellipses) {
        double orient[9];
        frame(row.angles[0], row.angles[1], row.angles[2], orient);
        Conic conic(create_conic(204, row.vertex, row.theta, row.major, row.minor, row.start, row.end, orient));
        ASSERT_TRUE(conic);
        for (int sense : {1, -1}) {
            const std::string what = "ellipse theta " + std::to_string(row.theta) + " sense " + std::to_string(sense);
            const auto e = kernel_conversion::ellipse_arguments(*conic, sense);
            int ellipse = 0;
            ASSERT_EQ(pk_test::crelcu(xyz(e.centre), xyz(e.normal), e.major_radius, xyz(e.major_axis), e.minor_radius,
                                      &ellipse),
                      KI_no_errors)
                << what;
            for (int i = 0; i < kSamples; ++i) {
                const double phi = row.start + (row.end - row.start) * i / (kSamples - 1.0);
                double model[3];
                ASSERT_EQ(eval_conic(conic.get(), 1, &phi, 0, model), 0);
                const double k = sense > 0 ? phi : kPi - phi;
                expect_same_point(pk_test::point_at(ellipse, k), metres(model), what + " phi " + std::to_string(phi));
            }
            ASSERT_EQ(pk_test::delent(ellipse), KI_no_errors);
        }
    }
}

// Pcurves through CRBSPC: a cubic NURBS with inner knots, a rational cubic,
// and the exact rational pcurve of a parabola; sense +1 and -1. The GCO
// parameter t is the kernel's for sense +1 and last knot - t for sense -1.
TEST_F(PkTest, PcurvesEvaluateToTheGcoPcurve) {
    const double origin[3] = {5, -3, 2};
    const double none[3] = {0, 0, 0};
    Pcurve cubic = make_pcurve(3,
                               {0, 0, 0, 1, 20, 35, 5, 1, 45, 40, -10, 1, 70, 5, 0, 1, 90, -20, 15, 1, 120, 10, 20, 1,
                                150, 35, 0, 1, 170, 20, -5, 1},
                               {2, 2, 2, 2.6, 3.35, 3.5, 4.4, 5, 5, 5}, origin, false);
    Pcurve rational = make_pcurve(3,
                                  {0, 0, 0, 1, 10, 30, 0, 0.5, 40, 45, 10, 2, 70, 30, 20, 0.8, 90, 0, 10, 1.5, 100, -20,
                                   0, 1},
                                  {0, 0, 0, 0.3, 0.7, 1, 1, 1}, none, true);
    const double vertex[3] = {20, -10, 4};
    double orient[9];
    frame(0.5, -0.3, 0.8, orient);
    Conic parabola(create_conic(208, vertex, 0.4, 15.0, -30.0, 45.0, orient));
    ASSERT_TRUE(cubic && rational && parabola);
    gco_pcurve* exact = nullptr;
    ASSERT_EQ(conic_to_nurbs_pcurve(parabola.get(), &exact), 0);
    Pcurve parabola_pcurve(exact);
    ASSERT_GT(parabola_pcurve->rational, 0);
    const struct {
        const char* what;
        const gco_pcurve* pcurve;
    } rows[] = {{"cubic", cubic.get()}, {"rational cubic", rational.get()}, {"parabola", parabola_pcurve.get()}};
    for (const auto& row : rows) {
        const gco_pcurve& p = *row.pcurve;
        const double first = p.knots[0];
        const double last = p.knots[p.npoints + p.degree - 2];
        for (int sense : {1, -1}) {
            const std::string what = std::string(row.what) + " sense " + std::to_string(sense);
            kernel_conversion::BSplineArguments b;
            ASSERT_TRUE(kernel_conversion::bspline_arguments(p, sense, &b));
            int curve = 0;
            ASSERT_EQ(pk_test::crbspc(b.dimension, b.order, b.count, b.points, b.knots, &curve), KI_no_errors) << what;
            double t0 = 0, t1 = 0;
            ASSERT_EQ(pk_test::encupa(curve, &t0, &t1), KI_no_errors);
            EXPECT_EQ(t0, sense > 0 ? first : 0.0) << what;
            EXPECT_EQ(t1, sense > 0 ? last : last - first) << what;
            for (int i = 0; i < kSamples; ++i) {
                const double t = first + (last - first) * i / (kSamples - 1.0);
                double model[3];
                ASSERT_EQ(eval_pcurve(&p, 1, &t, 0, model), 0);
                const double k = sense > 0 ? t : last - t;
                expect_same_point(pk_test::point_at(curve, k), metres(model), what + " t " + std::to_string(t));
            }
            ASSERT_EQ(pk_test::delent(curve), KI_no_errors);
        }
    }
}

// A two-point string: a kernel line whose parameter runs from 0 at the
// first point to |d| at the second.
TEST_F(PkTest, TwoPointStringEvaluatesToTheGcoString) {
    gco_string* string = create_string(302, 12.0, -40.0, 7.5, -80.0, 15.0, 33.0, 304);
    ASSERT_NE(string, nullptr);
    const auto l = kernel_conversion::line_arguments(string->sections[0]);
    int line = 0;
    ASSERT_EQ(pk_test::crlicu(xyz(l.point), xyz(l.direction), &line), KI_no_errors);
    double t0 = 0, t1 = 0;
    ASSERT_EQ(pk_test::encupa(line, &t0, &t1), KI_no_errors);
    for (int i = 0; i < kSamples; ++i) {
        const double s = i / (kSamples - 1.0);
        double model[3];
        ASSERT_EQ(eval_string(string, 1, &s, 1, model), 0);
        expect_same_point(pk_test::point_at(line, t0 + s * (t1 - t0)), metres(model), "s " + std::to_string(s));
    }
    free_string(&string);
}
