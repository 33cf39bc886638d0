// Helpers of the surface tests: surfaces of every GCO type made from a few
// numbers, a one-slot entity array that owns its object, a plain textbook
// evaluation of B-spline surfaces (the second route the psurface evaluators are
// checked against) and finite-difference derivatives.
#ifndef KW_TESTS_GEOMETRY_SURFACE_TEST_SUPPORT_H
#define KW_TESTS_GEOMETRY_SURFACE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "support/test_constants.h"

namespace surftest {

using ::kPi;

// A one-entity slot array owning its object (freed by type at the end).
struct OneSlot {
    gco_data slot{};
    OneSlot(int type, void* object) {
        slot.he_id = 0;
        slot.tg_id = 0;
        slot.header = create_entity_header(601, type);
        slot.entity = object;
    }
    ~OneSlot() { free_gco_entity_slot(&slot, 0); }
    OneSlot(const OneSlot&) = delete;
    OneSlot& operator=(const OneSlot&) = delete;
    gco_data* slots() { return &slot; }
};

// Uniform random numbers from a fixed seed.
struct Random {
    std::mt19937 engine;
    explicit Random(unsigned seed) : engine(seed) {}
    double operator()(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); }
};

// Stored clamped knots of degree p for n points on [a, b] with uneven inner
// knots (n + p - 1 values).
inline std::vector<double> uneven_knots(int p, int n, double a, double b, Random& rnd) {
    std::vector<double> inner;
    double x = 0.0;
    for (int i = 0; i < n - p - 1; ++i) inner.push_back(x += rnd(0.5, 1.5));
    const double total = x + rnd(0.5, 1.5);
    std::vector<double> k(p, a);
    for (double y : inner) k.push_back(a + (b - a) * y / total);
    k.insert(k.end(), p, b);
    return k;
}

// Form 'n' psurface with random points in a box (weights 0.5 .. 2 when
// rational, else 1), uneven knots over [ua, ub] x [va, vb] and the origin.
inline gco_psurface* random_psurface(int p, int q, int ncols, int nrows, bool rational, unsigned seed,
                                     double ua = 0.0, double ub = 1.0, double va = 0.0, double vb = 1.0,
                                     const double origin[3] = nullptr) {
    Random rnd(seed);
    std::vector<double> net;
    for (int r = 0; r < nrows; ++r) {
        for (int c = 0; c < ncols; ++c) {
            net.push_back(c + rnd(-0.3, 0.3));
            net.push_back(r + rnd(-0.3, 0.3));
            net.push_back(rnd(-1.0, 1.0));
            net.push_back(rational ? rnd(0.5, 2.0) : 1.0);
        }
    }
    std::vector<double> uk = uneven_knots(p, ncols, ua, ub, rnd), vk = uneven_knots(q, nrows, va, vb, rnd);
    const double zero[3] = {0, 0, 0};
    return create_psurface(802, p, q, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(),
                           origin ? origin : zero, 0, 0, rational ? 1 : 0, 0, 0, 0, 0);
}

// Textbook B-spline basis value N(i, p) at t on the full knot vector U
// (Cox-de Boor recursion, 0/0 taken as 0). Half-open spans: call with t
// strictly inside the range.
inline double textbook_basis(const std::vector<double>& U, int i, int p, double t) {
    if (p == 0) return (U[i] <= t && t < U[i + 1]) ? 1.0 : 0.0;
    double a = 0.0, b = 0.0;
    const double d1 = U[i + p] - U[i], d2 = U[i + p + 1] - U[i + 1];
    if (d1 > 0) a = (t - U[i]) / d1 * textbook_basis(U, i, p - 1, t);
    if (d2 > 0) b = (U[i + p + 1] - t) / d2 * textbook_basis(U, i + 1, p - 1, t);
    return a + b;
}

// Full knot vector of a psurface direction (stored knots with the end knots
// repeated once more), clamped integer knots for forms 's' and 'z'.
inline std::vector<double> full_knots(const gco_psurface* s, bool u_direction) {
    const int p = u_direction ? s->udegree : s->vdegree;
    const int n = u_direction ? s->ncols : s->nrows;
    std::vector<double> k;
    const double* stored = u_direction ? s->uknots : s->vknots;
    if (s->type == 'n') {
        k.assign(stored, stored + n + p - 1);
    } else {
        for (int i = 0; i < p; ++i) k.push_back(0.0);
        for (int i = 1; i < n - p; ++i) k.push_back(i);
        for (int i = 0; i < p; ++i) k.push_back(n - p);
    }
    k.insert(k.begin(), k.front());
    k.push_back(k.back());
    return k;
}

// Homogeneous evaluation: sum N_i N_j (w x, w y, w z, w), divided by the last
// component, plus the origin. Weights count only when the surface is rational.
inline void homogeneous_point(const gco_psurface* s, double u, double v, double out[3]) {
    std::vector<double> U = full_knots(s, true), V = full_knots(s, false);
    double h[4] = {0, 0, 0, 0};
    for (int r = 0; r < s->nrows; ++r) {
        const double nv = textbook_basis(V, r, s->vdegree, v);
        if (nv == 0.0) continue;
        for (int c = 0; c < s->ncols; ++c) {
            const double nu = textbook_basis(U, c, s->udegree, u);
            const double* P = s->rows[r] + 4 * c;
            const double w = s->rational ? P[3] : 1.0;
            for (int k = 0; k < 3; ++k) h[k] += nu * nv * w * P[k];
            h[3] += nu * nv * w;
        }
    }
    for (int k = 0; k < 3; ++k) out[k] = h[k] / h[3] + s->origin[k];
}

// Central-difference derivatives of a point evaluator at (u, v): d/du then
// d/dv (6 doubles).
inline void finite_differences(const std::function<void(double, double, double*)>& point, double u, double v,
                               double h, double out[6]) {
    double a[3], b[3];
    point(u + h, v, a);
    point(u - h, v, b);
    for (int k = 0; k < 3; ++k) out[k] = (a[k] - b[k]) / (2 * h);
    point(u, v + h, a);
    point(u, v - h, b);
    for (int k = 0; k < 3; ++k) out[3 + k] = (a[k] - b[k]) / (2 * h);
}

// Generators holding copies of the given curve (the caller keeps its curve).
inline gco_generator* generator_of(int kind, void* holder) { return create_generator(1200, kind, holder); }

// A string of one section through the given points (3 doubles each).
inline gco_string* string_through(const std::vector<double>& xyz) {
    return create_string(301, static_cast<int>(xyz.size() / 3), xyz.data(), 304);
}

// Arc in the plane with the given centre and the identity frame.
inline gco_conic* arc(double cx, double cy, double cz, double radius, double start, double end) {
    const double vertex[3] = {cx, cy, cz};
    const double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return create_conic(200, vertex, radius, start, end, orient);
}

// A generator holding a copy of the curve of the given kind; the curve itself
// is freed (the generator takes its place).
inline gco_generator* generator_taking(int kind, void* curve) {
    gco_generator* g = generator_of(kind, &curve);
    free_curve_object(kind, curve);
    return g;
}

// A generator holding a string through the given points.
inline gco_generator* string_generator(const std::vector<double>& xyz) {
    return generator_taking(GCO_STRING, string_through(xyz));
}

// A generator holding the arc of radius 2.5 about (1, 2, 3) in the xy plane.
inline gco_generator* arc_generator(double start, double end) {
    return generator_taking(GCO_CONIC, arc(1, 2, 3, 2.5, start, end));
}

// The surfaces below take over the generators they are given (freed here).

// Tabulated cylinder along the directrix string (two points) over low .. high.
inline gco_tcylinder* tcylinder_with(gco_generator* g, double low, double high,
                                     const std::vector<double>& directrix = {1, 0, -1, 2, 1, 3}) {
    gco_string* d = string_through(directrix);
    gco_tcylinder* t = create_tcylinder(1100, low, high, GCO_STRING, static_cast<void*>(&d),
                                        static_cast<int>(g->kind), static_cast<void*>(&g->object));
    free_string(&d);
    free_generator(&g);
    return t;
}

// Surface of revolution about the axis string over the angles a0 .. a1.
inline gco_srevolution* srevolution_with(gco_generator* g, const std::vector<double>& axis, double a0 = 0.0,
                                         double a1 = 2 * kPi) {
    gco_string* a = string_through(axis);
    gco_srevolution* s = create_srevolution(1300, a0, a1, &a, &g);
    free_string(&a);
    free_generator(&g);
    return s;
}

// Ruled surface between the curves of g1 and g2.
inline gco_rsurface* rsurface_with(int jdir, gco_generator* g1, gco_generator* g2) {
    gco_string* s = string_through({0, 0, 0, 1, 0, 0});
    gco_rsurface* r = create_rsurface(1400, jdir, 0, 0.0, 1.0, &s, &g1, &g2);
    free_string(&s);
    free_generator(&g1);
    free_generator(&g2);
    return r;
}

// Cubic Bezier span as a form 'n' pcurve on [a, b] from four control points
// (x, y, z, w each); rational when asked.
inline gco_pcurve* cubic_pcurve(const std::vector<double>& xyzw, double a = 0.0, double b = 1.0,
                                bool rational = false) {
    const double knots[6] = {a, a, a, b, b, b};
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 3, 4, xyzw.data(), knots, origin, 0, nullptr, 0, rational ? 1 : 0, 0, 0, 0);
}

// A (u,v) pcurve of form 'n' of degree p from (u, v) control points and its
// stored knots (origin 0, weights 1).
inline gco_pcurve* uv_curve(int p, const std::vector<double>& uv, const std::vector<double>& knots) {
    std::vector<double> pts;
    for (size_t i = 0; i < uv.size() / 2; ++i) pts.insert(pts.end(), {uv[2 * i], uv[2 * i + 1], 0.0, 1.0});
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, p, static_cast<int>(uv.size() / 2), pts.data(), knots.data(), origin, 0, nullptr, 0, 0,
                         0, 0, 0);
}

// Point of a curve object (conic, string or pcurve) at t through the curve
// dispatcher (flag 1: t is a fraction of the range). 0 or -1.
inline int curve_point_at(int type, void* curve, double t, int flag, double out[3]) {
    curve_object_slot view;
    make_curve_object_slot(type, curve, &view);
    return eval_gco_curve(&view.slot, 0, 1, &t, flag, out);
}

// The foot checks of the inversion tests: feet are drawn at random in the
// box [u0, u1] x [v0, v1] (seeded), each moved by up to hmax along the unit
// normal d/du x d/dv, and the point inverted. invert(P, uv, record) must
// return 0 with the record of the surface at uv (eval(uv, record) is the
// surface's own evaluation), P - foot normal to both derivatives within
// 1e-6, and the foot no farther than the drawn one; with same_foot, the foot
// and the parameters must also be the drawn ones (within 1e-7 and 1e-6).
struct OffsetFeet {
    std::function<int(const double*, double*)> eval;           // (uv, record) -> status
    std::function<int(const double*, double*, double*)> invert; // (P, uv, record) -> status
    double u0, u1, v0, v1;                                      // box of the drawn feet
    double hmax;                                                // largest offset
    bool same_foot = true;                                      // the drawn foot must be found
};

inline void check_offset_feet(const OffsetFeet& c, int count = 25, unsigned seed = 42) {
    Random rnd(seed);
    for (int i = 0; i < count; ++i) {
        const double at[2] = {rnd(c.u0, c.u1), rnd(c.v0, c.v1)};
        double drawn[9], n[3];
        ASSERT_EQ(c.eval(at, drawn), 0);
        n[0] = drawn[4] * drawn[8] - drawn[5] * drawn[7];
        n[1] = drawn[5] * drawn[6] - drawn[3] * drawn[8];
        n[2] = drawn[3] * drawn[7] - drawn[4] * drawn[6];
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(len > 1e-9)) continue;
        const double h = rnd(-c.hmax, c.hmax);
        const double P[3] = {drawn[0] + h * n[0] / len, drawn[1] + h * n[1] / len, drawn[2] + h * n[2] / len};
        double uv[2] = {0.0, 0.0}, rec[9], check[9];
        SCOPED_TRACE(testing::Message() << "drawn at " << at[0] << ", " << at[1] << ", offset " << h);
        ASSERT_EQ(c.invert(P, uv, rec), 0);
        ASSERT_EQ(c.eval(uv, check), 0);
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(rec[k], check[k], 1e-9) << "record component " << k;
        double w[3], dist2 = 0.0, gu = 0.0, gv = 0.0, nu = 0.0, nv = 0.0;
        for (int k = 0; k < 3; ++k) {
            w[k] = P[k] - rec[k];
            dist2 += w[k] * w[k];
            gu += w[k] * rec[3 + k];
            gv += w[k] * rec[6 + k];
            nu += rec[3 + k] * rec[3 + k];
            nv += rec[6 + k] * rec[6 + k];
        }
        EXPECT_NEAR(gu / std::sqrt(nu), 0.0, 1e-6);
        EXPECT_NEAR(gv / std::sqrt(nv), 0.0, 1e-6);
        EXPECT_LE(std::sqrt(dist2), std::fabs(h) + 1e-7);
        if (c.same_foot) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(rec[k], drawn[k], 1e-7);
            EXPECT_NEAR(uv[0], at[0], 1e-6);
            EXPECT_NEAR(uv[1], at[1], 1e-6);
        }
    }
}

}  // namespace surftest

#endif
