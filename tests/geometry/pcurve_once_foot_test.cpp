// Point inversion onto a pcurve inverted once (project_point_on_pcurve_once),
// on the iso curves of a table of psurfaces made in place: a polynomial and a
// rational waving sheet, a folded sheet whose iso curves double back past
// themselves, a rational bilinear patch and a clamped form. For points near
// the curves and a little beyond their ends (as the projections onto a
// surface ask), the foot is the one that the whole inversion
// (project_point_on_pcurve, on the same curve made as a new pcurve with its
// sample table) finds: the same distance within the tolerance and the same
// foot, feet apart only where two lie at the same distance; beyond an end,
// both find the foot on the end span continued. For points far from a curve
// the foot is at least as near as the nearest point of the curve's domain
// (found by brute force).
#include "geometry/pcurve_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/pcurve_eval.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/surface_test_support.h"
#include "support/pcurve_nearest_point.h"

using namespace surftest;

namespace {

double foot_distance(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A psurface of the net given row by row (x, y, z, w per point) on clamped
// uniform knots over [0, 1] x [0, 1].
gco_psurface* foot_net_surface(int p, int q, int ncols, int nrows, const std::vector<double>& net, bool rational) {
    auto knots = [](int degree, int count) {
        std::vector<double> k(static_cast<size_t>(degree), 0.0);
        const int inner = count - degree - 1;
        for (int i = 1; i <= inner; ++i) k.push_back(static_cast<double>(i) / (inner + 1));
        k.insert(k.end(), static_cast<size_t>(degree), 1.0);
        return k;
    };
    const std::vector<double> uk = knots(p, ncols), vk = knots(q, nrows);
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, p, q, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(), origin, 0, 0,
                           rational ? 1 : 0, 0, 0, 0, 0);
}

// A sheet folded over along v: the rows run out along x and come back above
// themselves, so that a curve of constant u passes a point twice.
gco_psurface* folded_sheet() {
    const double xs[6] = {0.0, 2.0, 4.0, 4.6, 2.0, 0.0};
    const double zs[6] = {0.0, 0.1, 0.3, 0.9, 1.2, 1.3};
    std::vector<double> net;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 5; ++c) net.insert(net.end(), {xs[r] + 0.1 * c, 1.0 * c, zs[r], 1.0});
    }
    return foot_net_surface(3, 3, 5, 6, net, false);
}

// A rational bilinear patch over a 5 x 5 net of uneven heights and weights.
gco_psurface* rational_bilinear() {
    Random rnd(71);
    std::vector<double> net;
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) net.insert(net.end(), {1.0 * c, 1.0 * r, rnd(-1.0, 1.0), rnd(0.3, 4.0)});
    }
    return foot_net_surface(1, 1, 5, 5, net, true);
}

gco_psurface* clamped_sheet() {
    gco_psurface* n = random_psurface(3, 2, 6, 5, true, 27);
    gco_psurface* s = create_psurface(800, 3, 2, 6, 5, n->rows[0], 0.0);
    s->rational = 1;
    free_psurface(&n);
    return s;
}

struct SurfaceCase {
    const char* name;
    std::function<gco_psurface*()> make;
};

const SurfaceCase kSurfaces[] = {
    {"polynomial", [] { return random_psurface(3, 3, 7, 6, false, 5); }},
    {"rational", [] { return random_psurface(3, 2, 6, 7, true, 6); }},
    {"folded", folded_sheet},
    {"rational bilinear", rational_bilinear},
    {"clamped form", clamped_sheet},
};

// The points asked of a curve: near it, far from it (far true), and a little
// beyond both ends (along the end tangent, a little off it).
struct Query {
    std::vector<double> P;
    bool far;
};

std::vector<Query> query_points(gco_pcurve* curve, Random& rnd) {
    std::vector<Query> points;
    const double a = curve->knots[curve->degree - 1], b = curve->knots[curve->npoints - 1];
    for (int i = 0; i < 6; ++i) {
        const double t = a + (b - a) * rnd(0.0, 1.0);
        double on[3];
        if (eval_nurbs_pcurve(curve, 1, &t, 0, on) != 0) continue;
        points.push_back({{on[0] + rnd(-0.2, 0.2), on[1] + rnd(-0.2, 0.2), on[2] + rnd(-0.2, 0.2)}, false});
        points.push_back({{on[0] + rnd(-4, 4), on[1] + rnd(-4, 4), on[2] + rnd(-4, 4)}, true});
    }
    for (double t : {a, b}) {
        double rec[6];
        if (eval_nurbs_pcurve_derivs(curve, 1, &t, 0, rec) != 0) continue;
        const double length = std::sqrt(rec[3] * rec[3] + rec[4] * rec[4] + rec[5] * rec[5]);
        for (int i = 0; i < 2; ++i) {
            const double out = (t == a ? -1.0 : 1.0) * rnd(0.02, 0.2) / length;
            points.push_back({{rec[0] + out * rec[3] + rnd(-0.02, 0.02), rec[1] + out * rec[4] + rnd(-0.02, 0.02),
                               rec[2] + out * rec[5] + rnd(-0.02, 0.02)},
                              false});
        }
    }
    return points;
}

class OnceFoot : public ::testing::TestWithParam<int> {};

TEST_P(OnceFoot, TheFootOfTheWholeInversion) {
    const SurfaceCase& c = kSurfaces[GetParam()];
    SCOPED_TRACE(c.name);
    gco_psurface* s = c.make();
    ASSERT_NE(s, nullptr);
    Random rnd(900 + GetParam());
    int queries = 0, beyond = 0;
    for (int direction = 1; direction <= 2; ++direction) {
        for (double fraction : {0.02, 0.3, 0.55, 0.97}) {
            gco_pcurve* whole = nullptr;
            ASSERT_EQ(surface_iso_curve(s, direction, fraction, 1, &whole), 0);
            const double a = whole->knots[whole->degree - 1], b = whole->knots[whole->npoints - 1];
            for (const Query& q : query_points(whole, rnd)) {
                const double* P = q.P.data();
                for (double tol : {5e-8, 1e-6, 1e-4}) {
                    SCOPED_TRACE("direction " + std::to_string(direction) + " at " + std::to_string(fraction) +
                                 " point " + std::to_string(P[0]) + " " + std::to_string(P[1]) + " " +
                                 std::to_string(P[2]) + " tol " + std::to_string(tol));
                    double F1[3], t1 = 0, d1 = 0, F2[3], t2 = 0, d2 = 0;
                    gco_pcurve once;
                    ASSERT_EQ(surface_iso_curve_in_place(s, direction, fraction, 1, &once), 0);
                    ASSERT_EQ(project_point_on_pcurve_once(&once, P, tol, F2, &t2, &d2), 0);
                    EXPECT_EQ(once.samples, nullptr);
                    EXPECT_NEAR(d2, foot_distance(F2, P), 1e-12 * (1 + d2));
                    ++queries;
                    if (q.far) {
                        const NearestCurvePoint truth = nearest_pcurve_point(whole, P);
                        ASSERT_TRUE(truth.found);
                        EXPECT_LE(d2, truth.dist + tol);
                        continue;
                    }
                    ASSERT_EQ(project_point_on_pcurve(whole, P, tol, F1, &t1, &d1), 0);
                    EXPECT_NEAR(d2, d1, tol);
                    const bool same_foot = foot_distance(F1, F2) <= 10 * tol;
                    const bool tie = std::fabs(d1 - d2) <= 1e-3 * tol;
                    EXPECT_TRUE(same_foot || tie) << "feet at t " << t1 << " and " << t2 << ", distances " << d1
                                                  << " and " << d2;
                    if (t1 < a || t1 > b) {
                        ++beyond;
                        EXPECT_TRUE(t2 < a || t2 > b) << "t " << t2 << " inside " << a << " .. " << b;
                    }
                }
            }
            free_pcurve(&whole);
        }
    }
    EXPECT_GT(queries, 0);
    EXPECT_GT(beyond, 0) << "no point found its foot beyond an end";
    free_psurface(&s);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, OnceFoot, ::testing::Range(0, static_cast<int>(std::size(kSurfaces))));

}  // namespace
