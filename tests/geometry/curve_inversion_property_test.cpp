// Property of every curve inversion: for random points near random curves of
// each kind (arcs, ellipses, hyperbolas, parabolas, strings, polynomial and
// rational pcurves of several degrees), the foot lies on the curve at the
// parameter returned, the vector from the foot to the point is normal to the
// curve there (or the foot is an end of the range), and, except on flat
// ellipses, no point of the curve's range is nearer than the foot.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "gco/gco_types.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/string_eval.h"

using namespace curve_test;

namespace {

// The conic inversions search a range widened by 0.025 of its width at both
// ends: a foot beyond an end stops at the end of that range.
constexpr double kConicSlack = 0.0251;

// A point near the curve at parameter s: off along a random direction by up to
// `off` (relative to the local scale of the curve).
void near_point(const CurveEval& eval, double s, double off, std::mt19937& rng, double P[3]) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    double r[6];
    ASSERT_EQ(eval(s, r), 0);
    for (int k = 0; k < 3; ++k) P[k] = r[k] + off * u(rng);
}

struct Kind {
    const char* name;
    int type;          // GCO type for project_point_on_curve
    void* object;      // the curve
    CurveEval eval;    // point and derivative at a native parameter
    double start, end; // range searched
    double offset;     // size of the offsets
    double end_slack;  // a foot this far (in parameter) beyond an end counts as the end
    bool nearest;      // the foot is also the nearest point of the range
};

void check_kind(const Kind& kind, std::mt19937& rng, int points) {
    SCOPED_TRACE(kind.name);
    std::uniform_real_distribution<double> where(0.05, 0.95);
    for (int i = 0; i < points; ++i) {
        const double s = kind.start + (kind.end - kind.start) * where(rng);
        double P[3];
        near_point(kind.eval, s, kind.offset, rng, P);
        double foot[3], t = 0, dist = 0;
        ASSERT_EQ(project_point_on_curve(kind.object, kind.type, P, 1e-7, foot, &t, &dist), 0) << "point " << i;
        expect_foot(kind.eval, kind.start, kind.end, P, foot, t, dist, 1e-8, 1e-6, kind.end_slack);
        if (kind.nearest) {
            EXPECT_LE(dist, nearest_distance(kind.eval, kind.start, kind.end, P) + 1e-8) << "point " << i;
        }
    }
}

}  // namespace

TEST(CurveInversionProperty, RandomPointsNearRandomCurves) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> coord(-5.0, 5.0), unit(0.0, 1.0);
    for (int trial = 0; trial < 10; ++trial) {
        double orient[9];
        rotation(orient, 3.0 * unit(rng));
        const double vertex[3] = {coord(rng), coord(rng), coord(rng)};
        const double theta = 2.0 * unit(rng) - 1.0;
        const double a = 1.0 + 3.0 * unit(rng), b = a * (0.4 + 0.6 * unit(rng)), thin = a * (0.05 + 0.35 * unit(rng));

        const double s0 = 2.0 * unit(rng) - 1.0;
        gco_conic arc = conic('a', vertex, 0.0, a, 0.0, s0, s0 + 0.5 + 5.0 * unit(rng), orient);
        gco_conic ellipse = conic('e', vertex, theta, a, b, s0, s0 + 0.5 + 5.7 * unit(rng), orient);
        gco_conic flat = conic('e', vertex, theta, a, thin, s0, s0 + 0.5 + 5.7 * unit(rng), orient);
        gco_conic hyperbola = conic('h', vertex, theta, a, b, -1.3 * unit(rng), 1.3 * unit(rng) + 0.05, orient);
        gco_conic parabola = conic('p', vertex, theta, a, 0.0, -3.0 * unit(rng), 3.0 * unit(rng) + 0.1, orient);

        // A string of a few sections' worth of points, sampled near span middles.
        std::vector<double> xyz;
        for (int i = 0; i < 6; ++i) xyz.insert(xyz.end(), {coord(rng), coord(rng), coord(rng)});
        gco_string* string = create_string(301, 6, xyz.data(), 304);

        // Pcurves: a polynomial one of degree 2 to 5 and a rational one, both
        // with an origin and uneven knots.
        const int p = 2 + trial % 4, m = p + 4;
        std::vector<double> knots(static_cast<size_t>(p), 0.0);
        double k = 0.0;
        for (int i = 0; i < m - p - 1; ++i) knots.push_back(k += 0.5 + unit(rng));
        knots.insert(knots.end(), static_cast<size_t>(p), k + 0.5 + unit(rng));
        std::vector<double> poly, rational;
        for (int i = 0; i < m; ++i) {
            const double x = 2.0 * i + coord(rng) * 0.1, y = coord(rng) * 0.2, z = coord(rng) * 0.2;
            poly.insert(poly.end(), {x, y, z, 1.0});
            rational.insert(rational.end(), {x, y, z, 0.5 + 1.5 * unit(rng)});
        }
        const double origin[3] = {vertex[0], vertex[1], vertex[2]};
        gco_pcurve* pc = nurbs(p, poly, knots, 0, nullptr, origin);
        gco_pcurve* rc = nurbs(p, rational, knots, 1, nullptr, origin);

        auto conic_of = [](const gco_conic* c) {
            return CurveEval([c](double t, double out[6]) { return eval_conic_derivs(c, 1, &t, 0, out); });
        };
        auto pcurve_of = [](gco_pcurve* c) {
            return CurveEval([c](double t, double out[6]) { return eval_nurbs_pcurve_derivs(c, 1, &t, 0, out); });
        };
        const double last = knots.back();
        const Kind kinds[] = {
            {"arc", GCO_CONIC, &arc, conic_of(&arc), arc.start_angle, arc.end_angle, 0.05 * a, 1e-6, true},
            {"ellipse", GCO_CONIC, &ellipse, conic_of(&ellipse), ellipse.start_angle, ellipse.end_angle, 0.1 * b,
             kConicSlack * (ellipse.end_angle - ellipse.start_angle), true},
            // On a flat ellipse the nine samples may bracket a foot that is not
            // the nearest one: only the foot property holds.
            {"flat ellipse", GCO_CONIC, &flat, conic_of(&flat), flat.start_angle, flat.end_angle, 0.1 * thin,
             kConicSlack * (flat.end_angle - flat.start_angle), false},
            {"hyperbola", GCO_CONIC, &hyperbola, conic_of(&hyperbola), hyperbola.start_angle, hyperbola.end_angle,
             0.1 * b, kConicSlack * (hyperbola.end_angle - hyperbola.start_angle), true},
            {"parabola", GCO_CONIC, &parabola, conic_of(&parabola), parabola.start_angle, parabola.end_angle, 0.1,
             kConicSlack * (parabola.end_angle - parabola.start_angle), true},
            {"polynomial pcurve", GCO_PCURVE, pc, pcurve_of(pc), 0.0, last, 0.05, 1e-6, true},
            {"rational pcurve", GCO_PCURVE, rc, pcurve_of(rc), 0.0, last, 0.05, 1e-6, true},
        };
        SCOPED_TRACE(trial);
        for (const Kind& kind : kinds) check_kind(kind, rng, 25);

        // The string: points near the middle of each span, feet on that span.
        const CurveEval string_eval = [string](double t, double out[6]) {
            return eval_string_derivs(string, 1, &t, 0, out);
        };
        for (int span = 0; span < 5; ++span) {
            double P[3];
            near_point(string_eval, span + 0.5, 0.01, rng, P);
            double foot[3], t = 0, dist = 0;
            ASSERT_EQ(project_point_on_curve(string, GCO_STRING, P, 1e-7, foot, &t, &dist), 0);
            expect_foot(string_eval, 0.0, 5.0, P, foot, t, dist, 1e-12, 1e-9);
        }
        free_string(&string);
        free_pcurve(&pc);
        free_pcurve(&rc);
    }
}
