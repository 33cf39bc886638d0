// Seams, domain sides and pole ends of (u, v) samples, and the (u, v)
// tangents of edge samples.
#include "geometry/edge_uv_seams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/surface_param_range.h"
#include "gco/gco_types.h"
#include "geometry/edge_uv_tangents.h"
#include "geometry/edge_uv_test_support.h"

namespace {

using curve_test::TestBlock;
using edge_uv_test::kPi;
using edge_uv_test::Path;
using edge_uv_test::PathSamples;
using edge_uv_test::sample_path;
using edge_uv_test::surface_zoo;

std::vector<double> u_list(const std::vector<double>& u) {
    std::vector<double> uv;
    for (double x : u) uv.insert(uv.end(), {x, 0.5});
    return uv;
}

void expect_u(const std::vector<double>& uv, const std::vector<double>& want) {
    ASSERT_EQ(uv.size(), 2 * want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(uv[2 * i], want[i], 1e-12) << "sample " << i;
}

}  // namespace

TEST(EdgeUvSeams, UnwrapAcrossTheSeam) {
    const double R[4] = {0, 0, 1, 1};
    struct Row {
        const char* what;
        std::vector<double> in, out;
        int cu;
    } rows[] = {
        {"forward across", {0.97, 0.99, 0.01, 0.02}, {0.97, 0.99, 1.01, 1.02}, 1},
        {"a single flipped sample", {0.98, 0.01, 0.99}, {0.98, 1.01, 0.99}, 1},
        {"backward across, mean below", {0.02, 0.01, 0.99, 0.97, 0.96}, {1.02, 1.01, 0.99, 0.97, 0.96}, 1},
        {"a jump of 2.4 periods", {0.1, 2.5}, {0.1, 0.5}, 1},
        {"a jump of 2.6 periods", {0.5, 3.1}, {0.5, 0.1}, 1},
        {"not closed", {0.97, 0.99, 0.01, 0.02}, {0.97, 0.99, 0.01, 0.02}, 0},
        {"closed flag other than 1", {0.97, 0.01}, {0.97, 0.01}, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<double> uv = u_list(r.in);
        EXPECT_EQ(classify_points_near_domain_edge(uv.data(), static_cast<int32_t>(r.in.size()), r.cu, 0, R), 0);
        expect_u(uv, r.out);
    }
    // v alike, and a range of zero width or values that are not numbers change nothing.
    std::vector<double> v = {0.5, 5.0, 0.5, 0.1};
    const double Rv[4] = {0, 0, 1, 2 * kPi};
    classify_points_near_domain_edge(v.data(), 2, 0, 1, Rv);
    EXPECT_NEAR(v[3], 0.1 + 2 * kPi, 1e-12);
    const double flat[4] = {0, 0, 0, 1};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> odd = {0.5, 0.5, 3.0, 0.5, nan, 0.5, 0.2, 0.5};
    classify_points_near_domain_edge(odd.data(), 4, 1, 0, flat);
    EXPECT_EQ(odd[2], 3.0);
    const double unit[4] = {0, 0, 1, 1};
    classify_points_near_domain_edge(odd.data(), 4, 1, 0, unit);
    EXPECT_TRUE(std::isnan(odd[4]));
}

TEST(EdgeUvSeams, ClipParameterList) {
    struct Row {
        std::vector<double> in;
        double t0, t1;
        std::vector<double> out;
    } rows[] = {
        {{0, 1, 2, 3}, 0.5, 2.5, {0.5, 1, 2, 2.5}},
        {{0, 1, 2, 3}, -1, 4, {0, 1, 2, 3}},
        {{0, 1, 2, 3}, 1.5, 3, {1.5, 2, 3}},
        {{0, 1, 2, 3}, 0, 1.5, {0, 1, 1.5}},
        {{0, 1, 2, 3}, 1.2, 1.8, {1.2, 1.8}},
        {{0, 1, 2, 3}, 1.0, 3, {1.0, 2, 3}},   // a start on a value replaces it
    };
    for (const Row& r : rows) {
        std::vector<double> list = r.in;
        int32_t n = static_cast<int32_t>(list.size());
        const double range[2] = {r.t0, r.t1};
        clip_param_list_to_range(range, &n, list.data());
        ASSERT_EQ(n, static_cast<int32_t>(r.out.size())) << r.t0 << " " << r.t1;
        for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(list[i], r.out[i], 1e-12);
    }
}

// Samples of an edge along the side u = u_min of a psurface, a little off it,
// snap onto it; where the edge turns away along u its v snaps to a v side.
TEST(EdgeUvSeams, SnapOntoDomainSides) {
    const double R[4] = {0, 0, 1, 1};
    // Partials of length 1: the parameter tolerance is tol itself.
    std::vector<double> sd;
    const int n = 6;
    for (int i = 0; i < n; ++i) sd.insert(sd.end(), {0, 0, 0, 1, 0, 0, 0, 1, 0});
    std::vector<double> uv = {3e-6, 0.2, -2e-6, 0.4, 4e-6, 0.6, 1e-6, 0.8, 0.3, 1.0 - 2e-6, 0.6, 1.0 + 3e-6};
    snap_uv_points_to_domain_edges(uv.data(), sd.data(), n, 1e-5, R);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(uv[2 * i], 0.0) << i;
    EXPECT_EQ(uv[9], 1.0);    // the turn along u snaps its v
    EXPECT_EQ(uv[11], 1.0);   // and the last sample follows its neighbour
    EXPECT_EQ(uv[1], 0.2);    // the free coordinates stay
    EXPECT_EQ(uv[8], 0.3);
    // Samples off the sides by more than their tolerance stay where they are.
    std::vector<double> far = {0.01, 0.2, 0.01, 0.4, 0.01, 0.6};
    const std::vector<double> before = far;
    snap_uv_points_to_domain_edges(far.data(), sd.data(), 3, 1e-5, R);
    EXPECT_EQ(far, before);
}

// An edge leaving the pole u = u_min of a pole-bearing surface: with more
// than nine samples whose samples 2 to 4 share v, the first four take that v
// and a zero v tangent; with fewer, v(0) is extrapolated.
TEST(EdgeUvSeams, PoleEnds) {
    const double R[4] = {0, 0, 1, 2};
    const int n = 12;
    std::vector<double> uv, tangents;
    for (int i = 0; i < n; ++i) {
        uv.insert(uv.end(), {0.05 * i, 0.5 + 0.0002 * i});
        tangents.insert(tangents.end(), {1.0, 0.01});
    }
    uv[1] = 1.7;   // arbitrary v at the pole
    std::vector<double> a = uv, ta = tangents;
    fix_uv_at_degenerate_ends(a.data(), ta.data(), n, 1e-5, 1, 0, R);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(a[2 * i + 1], 0.5006, 1e-12) << i;
        EXPECT_EQ(ta[2 * i + 1], 0.0);
    }
    // Nine samples: extrapolated v(0) = 3 v1 - 3 v2 + v3, tangent 2 t1 - t2.
    std::vector<double> b(uv.begin(), uv.begin() + 18), tb(tangents.begin(), tangents.begin() + 18);
    tb[3] = 0.03;
    fix_uv_at_degenerate_ends(b.data(), tb.data(), 9, 1e-5, 1, 0, R);
    EXPECT_NEAR(b[1], 3 * 0.5002 - 3 * 0.5004 + 0.5006, 1e-12);
    EXPECT_NEAR(tb[1], 2 * 0.03 - 0.01, 1e-12);
    // The same edge backwards: its last end.
    std::vector<double> c(2 * n), tc(2 * n);
    for (int i = 0; i < n; ++i) {
        c[2 * i] = uv[2 * (n - 1 - i)];
        c[2 * i + 1] = uv[2 * (n - 1 - i) + 1];
    }
    fix_uv_at_degenerate_ends(c.data(), tc.data(), n, 1e-5, 1, 0, R);
    EXPECT_NEAR(c[2 * (n - 1) + 1], 0.5006, 1e-12);
    // No pole named at that side, or too few samples: nothing changes.
    std::vector<double> d = uv, td = tangents;
    fix_uv_at_degenerate_ends(d.data(), td.data(), n, 1e-5, 2, 0, R);
    EXPECT_EQ(d, uv);
    fix_uv_at_degenerate_ends(d.data(), td.data(), 3, 1e-5, 1, 0, R);
    EXPECT_EQ(d, uv);
    EXPECT_EQ(set_iso_run_at_pole_end(d.data(), td.data(), 9, 1, 0), -1);
}

// The sampled polyline route: an end at a pole takes its neighbour's free
// coordinate, also when only its jump shows that it lies at the pole.
TEST(EdgeUvSeams, SampledPoleEnds) {
    const double R[4] = {-kPi / 2, 0, kPi / 2, 2 * kPi};
    std::vector<double> uv = {kPi / 2, 4.0, 1.2, 1.0, 1.0, 1.0, 0.8, 1.0};
    fix_sampled_uv_ends_at_poles(uv.data(), 4, 3, 0, R);
    EXPECT_EQ(uv[1], 1.0);
    // Found by its jump: u(0) 0.005 short of the pole, v far from v(1) = v(2).
    std::vector<double> jump = {kPi / 2 - 0.005, 4.5, 1.2, 1.0, 1.0, 1.0, -1.2, 1.0};
    fix_sampled_uv_ends_at_poles(jump.data(), 4, 3, 0, R);
    EXPECT_EQ(jump[1], 1.0);
    EXPECT_NEAR(jump[0], kPi / 2, 1e-12);   // a jump over half the v range puts it on the side
    EXPECT_EQ(jump[7], 1.0);
    // An end that runs along the pole side keeps its value.
    std::vector<double> along = {-kPi / 2, 4.0, -kPi / 2, 3.0, -1.0, 3.0};
    fix_sampled_uv_ends_at_poles(along.data(), 3, 3, 0, R);
    EXPECT_EQ(along[1], 4.0);
}

// Two routes to the tangent: on every surface type, for a path whose
// derivative is known, the tangents from the curve derivative and the
// surface partials are the path's (du/dt, dv/dt).
TEST(EdgeUvTangents, FromTheCurveDerivativeOnEverySurface) {
    for (const auto& z : surface_zoo()) {
        SCOPED_TRACE(z.name);
        TestBlock block(1);
        block.put(0, z.type, z.make());
        gco_data* s = block.slots();
        int32_t pu = 0, pv = 0;
        double R[4];
        surface_param_range(s, 0, &pu, &pv, R);
        const Path path{z.u0, z.v0, z.u1, z.v1, 0.7};
        const int n = 9;
        const PathSamples ps = sample_path(s, 0, path, n);
        std::vector<double> T(2 * n);
        const int status = uv_tangents_from_curve(ps.curve.data(), ps.sdata.data(), ps.uv.data(), ps.t.data(), n, pu,
                                                  pv, R, T.data());
        ASSERT_EQ(status, 0);
        for (int i = 0; i < n; ++i) {
            double uv[2], d[2];
            path.at(ps.t[i], uv, d);
            const double* Su = ps.sdata.data() + 9 * i + 3;
            const double* Sv = Su + 3;
            const double lu = std::sqrt(Su[0] * Su[0] + Su[1] * Su[1] + Su[2] * Su[2]);
            const double lv = std::sqrt(Sv[0] * Sv[0] + Sv[1] * Sv[1] + Sv[2] * Sv[2]);
            const double cosine = (Su[0] * Sv[0] + Su[1] * Sv[1] + Su[2] * Sv[2]) / (lu * lv);
            // Ill-conditioned samples take finite differences: looser.
            const bool fd = std::fabs(cosine) > 0.95 || lu > 100 * lv || lv > 100 * lu;
            EXPECT_NEAR(T[2 * i], d[0], fd ? 0.05 * std::fabs(d[0]) + 0.05 : 1e-8) << "sample " << i;
            EXPECT_NEAR(T[2 * i + 1], d[1], fd ? 0.05 * std::fabs(d[1]) + 0.05 : 1e-8) << "sample " << i;
        }
    }
}

// A meridian of a sphere from its north pole: the first sample sits where
// dS/dv vanishes and takes the speed along u, pointing away from the pole;
// run backwards, the last sample does. A vanishing partial at an inner sample
// fails the call.
TEST(EdgeUvTangents, PoleEndsOnASphere) {
    TestBlock block(1);
    const double c[3] = {0, 0, 0};
    block.put(0, GCO_SPHERE, create_sphere(3202, 2.0, c));
    gco_data* s = block.slots();
    int32_t pu = 0, pv = 0;
    double R[4];
    surface_param_range(s, 0, &pu, &pv, R);
    const int n = 5;
    const PathSamples down = sample_path(s, 0, {kPi / 2, 1.0, 0.0, 1.0, 0.0}, n);
    std::vector<double> T(2 * n);
    ASSERT_EQ(uv_tangents_from_curve(down.curve.data(), down.sdata.data(), down.uv.data(), down.t.data(), n, pu, pv, R,
                                     T.data()),
              0);
    EXPECT_NEAR(T[0], -kPi / 2, 1e-9);
    EXPECT_EQ(T[1], 0.0);
    const PathSamples up = sample_path(s, 0, {0.0, 1.0, kPi / 2, 1.0, 0.0}, n);
    ASSERT_EQ(uv_tangents_from_curve(up.curve.data(), up.sdata.data(), up.uv.data(), up.t.data(), n, pu, pv, R,
                                     T.data()),
              0);
    EXPECT_NEAR(T[2 * (n - 1)], kPi / 2, 1e-9);
    // Through the pole: the middle sample has no tangent.
    const PathSamples through = sample_path(s, 0, {0.5, 1.0, kPi / 2 + (kPi / 2 - 0.5), 1.0, 0.0}, n);
    std::vector<double> uv = through.uv;
    uv[4] = kPi / 2;
    EXPECT_EQ(uv_tangents_from_curve(through.curve.data(), through.sdata.data(), uv.data(), through.t.data(), n, pu, pv,
                                     R, T.data()),
              -1);
}

TEST(EdgeUvTangents, SingularEndsAndBadInput) {
    const double R[4] = {0, 0, 1, 1};
    const double Cd[3] = {2, 1, 0}, eu[3] = {1, 0, 0}, ev[3] = {1, 0, 0};
    double T[2];
    // On the side u = 0, stepping mostly in u: a pure u tangent.
    const double at[2] = {0.0, 0.3}, mostly_u[2] = {0.2, 0.31}, mixed[2] = {0.2, 0.35};
    ASSERT_EQ(uv_tangent_at_singular_end(Cd, eu, ev, at, mostly_u, 4.0, 1.0, R, T), 0);
    EXPECT_EQ(T[0], 0.5);
    EXPECT_EQ(T[1], 0.0);
    EXPECT_EQ(uv_tangent_at_singular_end(Cd, eu, ev, at, mixed, 4.0, 1.0, R, T), -1);
    // Two samples with the same curve parameter on an ill-conditioned strip
    // give no tangent rather than a NaN.
    std::vector<double> curve = {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    std::vector<double> sd = {0, 0, 0, 1000, 0, 0, 0, 1, 0, 1, 0, 0, 1000, 0, 0, 0, 1, 0};
    std::vector<double> uv = {0.1, 0.1, 0.2, 0.1}, t = {0.5, 0.5}, out(4);
    EXPECT_EQ(uv_tangents_from_curve(curve.data(), sd.data(), uv.data(), t.data(), 2, 0, 0, R, out.data()), -1);
    // Both partials vanishing.
    std::vector<double> flat(18, 0.0);
    t = {0.0, 1.0};
    EXPECT_EQ(uv_tangents_from_curve(curve.data(), flat.data(), uv.data(), t.data(), 2, 0, 0, R, out.data()), -1);
}
