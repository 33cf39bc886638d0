// Helpers of the curve tests: conics by field, pcurves from plain arrays, a
// general rotation, a small block of slots that frees its entities, and the
// checks that a point found by an inversion is a foot.
#ifndef KW_TESTS_GEOMETRY_CURVE_TEST_SUPPORT_H
#define KW_TESTS_GEOMETRY_CURVE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "support/test_constants.h"

namespace curve_test {

using ::kPi;
constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// A conic of any type letter with the given fields; orient rows as given.
inline gco_conic conic(char type, const double vertex[3], double theta, double a, double b, double start,
                       double end, const double orient[9] = kIdentity) {
    gco_conic c{};
    c.gco_type = 2;
    c.type = type;
    c.vertex = {vertex[0], vertex[1], vertex[2]};
    c.theta = theta;
    c.hmajor = a;
    c.hminor = b;
    c.start_angle = start;
    c.end_angle = end;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c.orient[i][j] = orient[3 * i + j];
    return c;
}

// A proper rotation (rows), columns orthonormal: about the axis (1, 2, 2)/3 by angle.
inline void rotation(double m[9], double angle = 0.7) {
    const double k[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
    const double c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[3 * i + j] = (i == j ? c : 0.0) + (1 - c) * k[i] * k[j];
    m[1] -= s * k[2];
    m[2] += s * k[1];
    m[3] += s * k[2];
    m[5] -= s * k[0];
    m[6] -= s * k[1];
    m[7] += s * k[0];
}

// Form 'n' pcurve: points as x, y, z, w quadruples, the stored knots, untrimmed
// unless extents are given.
inline gco_pcurve* nurbs(int degree, const std::vector<double>& points, const std::vector<double>& knots,
                         int rational = 0, const double* extents = nullptr, const double origin[3] = nullptr) {
    const double zero[3] = {0, 0, 0};
    const int n = static_cast<int>(points.size() / 4);
    return create_pcurve(702, degree, n, points.data(), knots.data(), origin ? origin : zero, extents ? 1 : 0,
                         extents, 0, rational, 0, 0, 0);
}

// Quadruples (x, y, z, 1) of the given xyz triples.
inline std::vector<double> unit_weights(const std::vector<double>& xyz) {
    std::vector<double> out;
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) out.insert(out.end(), {xyz[i], xyz[i + 1], xyz[i + 2], 1.0});
    return out;
}

// A few slots whose entities are freed with the block.
class TestBlock {
public:
    explicit TestBlock(int n) : slots_(static_cast<size_t>(n)) {
        for (gco_data& s : slots_) s.he_id = GCO_SLOT_UNUSED;
    }
    ~TestBlock() {
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].header || slots_[i].entity) free_gco_entity_slot(slots_.data(), static_cast<int>(i));
        }
    }
    TestBlock(const TestBlock&) = delete;
    TestBlock& operator=(const TestBlock&) = delete;

    // Puts the object with a header of the given type into slot id.
    void put(int id, int type, void* object) {
        gco_data& s = slots_[static_cast<size_t>(id)];
        s.header = create_entity_header(601, type);
        s.entity = object;
        s.he_id = 100 + id;
    }
    gco_data* slots() { return slots_.data(); }
    gco_data& operator[](int id) { return slots_[static_cast<size_t>(id)]; }

private:
    std::vector<gco_data> slots_;
};

// Point and first derivative (6 doubles) of a curve at a native parameter.
using CurveEval = std::function<int(double t, double out[6])>;

// Smallest distance from P to the curve over [a, b]: dense samples, then a
// ternary search about the best one.
inline double nearest_distance(const CurveEval& eval, double a, double b, const double P[3]) {
    auto dist = [&](double t) {
        double r[6];
        if (eval(t, r) != 0) return HUGE_VAL;
        return std::sqrt((P[0] - r[0]) * (P[0] - r[0]) + (P[1] - r[1]) * (P[1] - r[1]) + (P[2] - r[2]) * (P[2] - r[2]));
    };
    const int n = 4000;
    int best = 0;
    double bd = HUGE_VAL;
    for (int i = 0; i <= n; ++i) {
        double d = dist(a + (b - a) * i / n);
        if (d < bd) {
            bd = d;
            best = i;
        }
    }
    double lo = a + (b - a) * (best > 0 ? best - 1 : 0) / n, hi = a + (b - a) * (best < n ? best + 1 : n) / n;
    for (int it = 0; it < 200; ++it) {
        double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (dist(m1) < dist(m2)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    double d = dist((lo + hi) / 2);
    return d < bd ? d : bd;
}

// A foot found at parameter t: the curve passes through it at t, its distance
// is |P - foot|, and P - foot is normal to the curve there (its component
// along the tangent below tangential), unless the foot is an end of [a, b]
// (within end_tol in parameter).
inline void expect_foot(const CurveEval& eval, double a, double b, const double P[3], const double foot[3], double t,
                        double dist, double tol = 1e-7, double tangential = 1e-6, double end_tol = 1e-6) {
    double r[6];
    ASSERT_EQ(eval(t, r), 0) << "t " << t;
    const double scale = 1.0 + std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(foot[k], r[k], tol * scale) << "t " << t;
    const double v[3] = {P[0] - foot[0], P[1] - foot[1], P[2] - foot[2]};
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_NEAR(dist, len, tol * scale);
    const bool at_end = std::fabs(t - a) < end_tol || std::fabs(t - b) < end_tol;
    const double tl = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
    if (!at_end && tl > 0.0) {
        const double along = (v[0] * r[3] + v[1] * r[4] + v[2] * r[5]) / tl;
        EXPECT_LT(std::fabs(along), tangential * scale) << "t " << t << " dist " << len;
    }
}

// The stored knots of a NURBS pcurve (npoints + degree - 1 of them).
inline std::vector<double> knots_of(const gco_pcurve* c) {
    return std::vector<double>(c->knots, c->knots + c->npoints + c->degree - 1);
}

}  // namespace curve_test

#endif
