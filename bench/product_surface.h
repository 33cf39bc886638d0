// The test surface of the surface benchmarks: z = g(x) k(y) over [0, 10]^2
// for two cubics g and k (coefficients lowest power first), held exactly as
// a bicubic net of n x n Bezier patches, in our form and in Open CASCADE's.
#ifndef KW_BENCH_PRODUCT_SURFACE_H
#define KW_BENCH_PRODUCT_SURFACE_H

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <vector>

#include "gco/objects/psurface.h"

// The blossom of the cubic c at (t1, t2, t3): its Bezier ordinates on an
// interval are the blossoms at the interval's ends repeated.
inline double product_surface_blossom(const double c[4], double t1, double t2, double t3) {
    return c[0] + c[1] * (t1 + t2 + t3) / 3.0 + c[2] * (t1 * t2 + t1 * t3 + t2 * t3) / 3.0 + c[3] * t1 * t2 * t3;
}

// The net's (3n + 1)^2 poles (x, y, z, weight 1), x and y evenly spaced.
inline std::vector<double> product_surface_poles(int n, const double g[4], const double k[4]) {
    const int m = 3 * n + 1;
    const double h = 10.0 / (3 * n);
    std::vector<double> ordinates_x(m), ordinates_y(m);
    for (int i = 0; i < m; ++i) {
        const int patch = std::min(i / 3, n - 1), j = i - 3 * patch;
        const double a = 10.0 * patch / n, b = 10.0 * (patch + 1) / n;
        const double t[3] = {j >= 3 ? b : a, j >= 2 ? b : a, j >= 1 ? b : a};
        ordinates_x[i] = product_surface_blossom(g, t[0], t[1], t[2]);
        ordinates_y[i] = product_surface_blossom(k, t[0], t[1], t[2]);
    }
    std::vector<double> poles;
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < m; ++c) poles.insert(poles.end(), {c * h, r * h, ordinates_x[c] * ordinates_y[r], 1.0});
    return poles;
}

// Ours: NURBS form, knots 0 .. n each of multiplicity 3 (stored without the
// outermost ones), weights 1.
inline gco_psurface* our_product_surface(int n, const double g[4], const double k[4]) {
    const int m = 3 * n + 1;
    std::vector<double> knots;
    for (int i = 0; i <= n; ++i) knots.insert(knots.end(), 3, static_cast<double>(i));
    const std::vector<double> poles = product_surface_poles(n, g, k);
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, 3, 3, m, m, poles.data(), 0.0, knots.data(), knots.data(), origin, 0, 0, 0, 0, 0, 0, 0);
}

// Open CASCADE's: the same poles and knots.
inline Handle(Geom_BSplineSurface) occt_product_surface(int n, const double g[4], const double k[4]) {
    const int m = 3 * n + 1;
    const std::vector<double> poles = product_surface_poles(n, g, k);
    TColgp_Array2OfPnt net(1, m, 1, m);
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < m; ++c) {
            const double* p = &poles[4 * (r * m + c)];
            net.SetValue(c + 1, r + 1, gp_Pnt(p[0], p[1], p[2]));
        }
    TColStd_Array1OfReal knots(1, n + 1);
    TColStd_Array1OfInteger mults(1, n + 1);
    for (int i = 0; i <= n; ++i) {
        knots.SetValue(i + 1, i);
        mults.SetValue(i + 1, i == 0 || i == n ? 4 : 3);
    }
    return new Geom_BSplineSurface(net, knots, knots, mults, mults, 3, 3);
}

#endif
