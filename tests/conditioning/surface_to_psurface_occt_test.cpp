// The psurfaces made from surfaces of revolution and tabulated cylinders,
// evaluated by Open CASCADE as B-spline surfaces of their nets and compared
// with Open CASCADE's own surface of revolution and linear extrusion of the
// same generator: the conversions are exact, so the two agree to rounding.
#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <vector>

#include "conditioning/surface_to_psurface.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"

namespace surface_to_psurface_occt_tests {

// Added to atan2 results, which lie between minus and plus pi, so that a turn can be followed past
// half a circle; it is also the end angle of the full-turn case.
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Distinct values and multiplicities of a stored knot vector with its two
// clamped end values added back (the OCCT form).
void occt_knots(const double* k, int n, int degree, std::vector<double>* values, std::vector<int>* mults) {
    // The stored vector holds npoints + degree - 1 values, two short of the npoints + degree + 1
    // that Open CASCADE counts with multiplicities, so one more copy of each end is put back. The
    // quarter circle's {0, 0, 1, 1} becomes {0, 0, 0, 1, 1, 1}: values {0, 1}, multiplicities {3,
    // 3}, and 6 = 3 + 2 + 1.
    std::vector<double> flat;
    flat.push_back(k[0]);
    flat.insert(flat.end(), k, k + n);
    flat.push_back(k[n - 1]);
    (void)degree;
    // Only bitwise equal neighbours merge, so repeated knots must be stored identically. Both
    // output vectors must arrive empty, since the loop compares with their last entry and appends.
    // The cubic's knots give values {0, 0.4, 1} with multiplicities {4, 1, 4}.
    for (const double t : flat) {
        if (!values->empty() && t == values->back()) {
            ++mults->back();
        } else {
            values->push_back(t);
            mults->push_back(1);
        }
    }
}

TColStd_Array1OfReal reals(const std::vector<double>& v) {
    TColStd_Array1OfReal a(1, static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i) a.SetValue(static_cast<int>(i) + 1, v[i]);
    return a;
}
TColStd_Array1OfInteger ints(const std::vector<int>& v) {
    TColStd_Array1OfInteger a(1, static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i) a.SetValue(static_cast<int>(i) + 1, v[i]);
    return a;
}

// Points are stored relative to the curve's origin with four numbers each, and x, y, z are not
// multiplied by the weight. The quarter circle's middle point (3.5, 0, 0.75) plus the origin (0.5,
// 0, 0.25) gives the pole (4, 0, 1), and its weight goes into the separate array.
Handle(Geom_BSplineCurve) occt_curve(const gco_pcurve* c) {
    TColgp_Array1OfPnt poles(1, c->npoints);
    TColStd_Array1OfReal weights(1, c->npoints);
    for (int i = 0; i < c->npoints; ++i) {
        const double* p = c->points + 4 * i;
        poles.SetValue(i + 1, gp_Pnt(p[0] + c->origin[0], p[1] + c->origin[1], p[2] + c->origin[2]));
        weights.SetValue(i + 1, p[3]);
    }
    std::vector<double> k;
    std::vector<int> m;
    occt_knots(c->knots, c->npoints + c->degree - 1, c->degree, &k, &m);
    return new Geom_BSplineCurve(poles, weights, reals(k), ints(m), c->degree);
}

// A row runs along u and the rows follow each other in v, while Open CASCADE indexes poles by u
// first. Hence column c of row r goes to (c + 1, r + 1); exchanging the two would transpose the
// net.
Handle(Geom_BSplineSurface) occt_surface(const gco_psurface* s) {
    TColgp_Array2OfPnt poles(1, s->ncols, 1, s->nrows);
    TColStd_Array2OfReal weights(1, s->ncols, 1, s->nrows);
    for (int r = 0; r < s->nrows; ++r)
        for (int c = 0; c < s->ncols; ++c) {
            const double* p = &s->rows[r][c * 4];
            poles.SetValue(c + 1, r + 1, gp_Pnt(p[0] + s->origin[0], p[1] + s->origin[1], p[2] + s->origin[2]));
            weights.SetValue(c + 1, r + 1, p[3]);
        }
    std::vector<double> uk, vk;
    std::vector<int> um, vm;
    occt_knots(s->uknots, s->ncols + s->udegree - 1, s->udegree, &uk, &um);
    occt_knots(s->vknots, s->nrows + s->vdegree - 1, s->vdegree, &vk, &vm);
    // The constructor raises a Standard_Failure when knots, multiplicities and poles do not fit
    // together, which is why the tests build the surface inside their try blocks.
    return new Geom_BSplineSurface(poles, weights, reals(uk), reals(vk), ints(um), ints(vm), s->udegree, s->vdegree);
}

// A quarter circle of radius 1 about (3, 0, 0) in the xz plane (rational,
// stored about an origin), and a cubic of five points with an inner knot.
gco_pcurve* quarter_generator() {
    // The cosine of 45 degrees, the weight that the middle control point of an exact quarter
    // circle needs.
    const double h = std::sqrt(0.5);
    const double origin[3] = {0.5, 0, 0.25};
    const double pts[12] = {4 - 0.5, 0, -0.25, 1, 4 - 0.5, 0, 1 - 0.25, h, 3 - 0.5, 0, 1 - 0.25, 1};
    const double knots[4] = {0, 0, 1, 1};
    return create_pcurve(702, 2, 3, pts, knots, origin, 0, nullptr, 0, 1, 0, 0, 0);
}
gco_pcurve* cubic_generator() {
    const double origin[3] = {0, 0, 0};
    // All x values are 2 or more and the weights are positive, so the curve stays at least 2 away
    // from the z axis and its turn angle is defined everywhere.
    const double pts[20] = {2, 0, 0, 1, 3, 0.5, 1, 1, 2.5, -0.5, 2, 1, 4, 0.25, 3, 1, 3, 0, 4, 1};
    const double knots[7] = {0, 0, 0, 0.4, 1, 1, 1};
    return create_pcurve(702, 3, 5, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
}

gco_string* two_point_string(const double a[3], const double b[3]) {
    const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    return create_string(301, 2, pts, 304);
}

// The net's v is not an angle, so the turn is measured on each net point P and passed to Open
// CASCADE's surface. The distance then shows errors in radius and height only; errors in the sweep
// are caught by the separate checks on theta.
TEST(SurfaceToPsurfaceOcct, RevolutionNetsMatchOpenCascadesSurfaceOfRevolution) {
    // The generator is held as a function, so each case builds its own curve and can free it. The
    // sweeps are 2.5 radians, a full turn, and 3 radians from a negative start.
    struct Case {
        gco_pcurve* (*generator)();
        double start, end;
    } cases[] = {{quarter_generator, 0.3, 2.8}, {quarter_generator, 0.0, kTwoPi}, {cubic_generator, -1.0, 2.0}};
    const double O[3] = {0, 0, 0}, top[3] = {0, 0, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        gco_pcurve* curve = c.generator();
        gco_string* axis = two_point_string(O, top);
        gco_generator* gen = create_generator(1200, 6, &curve);
        gco_srevolution* srev = create_srevolution(1300, c.start, c.end, &axis, &gen);
        gco_psurface* ps = nullptr;
        ASSERT_EQ(srevolution_to_psurface(srev, &ps), 0);
        ASSERT_NE(ps, nullptr);
        try {
            Handle(Geom_BSplineCurve) g = occt_curve(curve);
            Handle(Geom_SurfaceOfRevolution) rev = new Geom_SurfaceOfRevolution(g, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
            Handle(Geom_BSplineSurface) net = occt_surface(ps);
            // There are ncols + udegree - 1 stored knots, so the last has index ncols + udegree -
            // 2. For the quarter circle that is 3 + 2 - 2 = 3, the last of four.
            const double u0 = ps->uknots[0], u1 = ps->uknots[ps->ncols + ps->udegree - 2];
            const double v0 = ps->vknots[0], v1 = ps->vknots[ps->nrows + ps->vdegree - 2];
            double worst = 0.0;
            for (int i = 0; i <= 12; ++i) {
                const double u = u0 + (u1 - u0) * i / 12.0;
                // The same u goes to the generator and to the net, so the test also requires that
                // the conversion keeps the generator's parameter.
                const gp_Pnt G = g->Value(u);
                const double r = std::hypot(G.X(), G.Y());
                // On the axis a point has no turn angle, so the atan2 below needs a radius clearly
                // above zero.
                ASSERT_GT(r, 1e-3);
                // Starting just below the start angle keeps a first angle of, say, -1e-17 from
                // being raised by a full turn. In the full-turn case the last atan2 is about 0
                // while previous is near 5.9, so 2 pi is added and theta reaches the end angle.
                double previous = c.start - 1e-9;
                for (int j = 0; j <= 20; ++j) {
                    const double v = v0 + (v1 - v0) * j / 20.0;
                    const gp_Pnt P = net->Value(u, v);
                    // The turn of P about the axis from the generator point.
                    double theta = std::atan2(G.X() * P.Y() - G.Y() * P.X(), G.X() * P.X() + G.Y() * P.Y());
                    while (theta < previous - 1e-9) theta += kTwoPi;
                    // A step backwards in v would have been raised by a full turn above, and so
                    // would exceed the end angle here.
                    EXPECT_LE(theta, c.end + 1e-9);
                    if (j == 0) {
                        EXPECT_NEAR(theta, c.start, 1e-12);
                    }
                    if (j == 20) {
                        EXPECT_NEAR(theta, c.end, 1e-12);
                    }
                    previous = theta;
                    // Open CASCADE's surface of revolution takes the angle first and the curve
                    // parameter second, the reverse of the net's order.
                    const gp_Pnt Q = rev->Value(theta, u);
                    worst = std::fmax(worst, P.Distance(Q));
                }
            }
            EXPECT_LT(worst, 1e-12);
        } catch (const Standard_Failure& e) {
            // The exception becomes a test failure here, so the frees below still run and the next
            // case follows.
            ADD_FAILURE() << e.GetMessageString();
        }
        free_pcurve(&curve);
        free_string(&axis);
        free_generator(&gen);
        free_psurface(&ps);
        free_srevolution(&srev);
    }
}

TEST(SurfaceToPsurfaceOcct, TabulatedCylinderNetsMatchOpenCascadesLinearExtrusion) {
    const double D0[3] = {1, 2, 3}, D1[3] = {2, 2, 7};
    for (gco_pcurve* (*make)() : {quarter_generator, cubic_generator}) {
        gco_pcurve* curve = make();
        gco_string* directrix = two_point_string(D0, D1);
        const double low = -1.0, high = 3.0;
        gco_tcylinder* tc = create_tcylinder(1100, low, high, 3, &directrix, 6, &curve);
        gco_psurface* ps = nullptr;
        ASSERT_EQ(tcylinder_to_psurface(tc, &ps), 0);
        ASSERT_NE(ps, nullptr);
        try {
            Handle(Geom_BSplineCurve) g = occt_curve(curve);
            // Translated returns a general geometry handle, hence the downcast. The move by D0 is
            // needed because the tabulated cylinder starts at the generator shifted by the first
            // directrix point.
            Handle(Geom_BSplineCurve) moved = Handle(Geom_BSplineCurve)::DownCast(g->Translated(gp_Vec(D0[0], D0[1], D0[2])));
            const gp_Vec along(D1[0] - D0[0], D1[1] - D0[1], D1[2] - D0[2]);
            Handle(Geom_SurfaceOfLinearExtrusion) ext = new Geom_SurfaceOfLinearExtrusion(moved, gp_Dir(along));
            Handle(Geom_BSplineSurface) net = occt_surface(ps);
            const double u0 = ps->uknots[0], u1 = ps->uknots[ps->ncols + ps->udegree - 2];
            double worst = 0.0;
            for (int i = 0; i <= 12; ++i)
                for (int j = 0; j <= 8; ++j) {
                    const double u = u0 + (u1 - u0) * i / 12.0, v = low + (high - low) * j / 8.0;
                    // gp_Dir normalises the direction, so the extrusion's second parameter is a
                    // length, while the net's v runs from low to high. At v = 1, halfway from -1
                    // to 3, the length is half of sqrt(17), about 2.06.
                    const gp_Pnt Q = ext->Value(u, along.Magnitude() * (v - low) / (high - low));
                    worst = std::fmax(worst, net->Value(u, v).Distance(Q));
                }
            EXPECT_LT(worst, 1e-12);
        } catch (const Standard_Failure& e) {
            ADD_FAILURE() << e.GetMessageString();
        }
        free_pcurve(&curve);
        free_string(&directrix);
        free_psurface(&ps);
        free_tcylinder(&tc);
    }
}

}  // namespace surface_to_psurface_occt_tests
