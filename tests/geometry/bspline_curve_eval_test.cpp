// B-spline curve kernels on views: the direct evaluation, the span cache (one
// parameter per call) and the list evaluation, against a plain de Boor
// evaluation written here, with derivatives from derivative control points.
// Random curves of degrees 1 to 9 (the cache keeps spans up to degree 9),
// rational and not, clamped and not, with interior knots of multiplicity up to
// the degree; parameters in random and in sorted order, on every knot, at the
// ends, just beyond them and far beyond them. The cache's key is checked by
// changing a curve under a warm cache in every way its coefficients depend on,
// one number at a time on every point layout, and a cached answer is compared
// with a cold one.
#include "geometry/bspline_curve_eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "math/bspline_basis.h"
#include "gco/objects/pcurve.h"
#include "geometry/bspline_reference.h"
#include "geometry/pcurve_eval.h"

// ---- Allocation counter --------------------------------------------------------------
//
// The evaluations must not allocate: the replaced global operator new counts
// the allocations made while counting is switched on (this test program only),
// and forwards everything to malloc and free.
namespace {
thread_local bool g_count_allocations = false;
thread_local long g_allocations = 0;
}  // namespace

// Not inlined: the compiler would otherwise see a new matched by a free.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (g_count_allocations) ++g_allocations;
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using test_bspline::de_boor_rows;
using test_bspline::norm3;
using test_bspline::Spline;

// A random spline: knot gaps 0.2 .. 1.5 with now and then an interior knot of
// multiplicity 2 .. p; clamped (end knots p times) or with distinct end
// knots; points in a box; weights 0.5 .. 2.
Spline random_spline(std::mt19937& rng, int p, int m, bool rational, bool clamped) {
    std::uniform_real_distribution<double> gap(0.2, 1.5), coord(-5.0, 5.0), weight(0.5, 2.0);
    std::uniform_int_distribution<int> coin(0, 4), mult(2, std::max(2, p));
    Spline s;
    s.p = p;
    s.m = m;
    s.rational = rational;
    const int n = m + p - 1;
    double value = coord(rng);
    if (clamped) s.knots.assign(p, value);
    const int last_inner = clamped ? n - p : n;   // knots before the clamped end
    while (static_cast<int>(s.knots.size()) < last_inner) {
        value += gap(rng);
        const int room = last_inner - static_cast<int>(s.knots.size());
        int times = (p >= 2 && coin(rng) == 0) ? std::min(mult(rng), room) : 1;
        // Unclamped vectors keep their first and last p knots simple, so that
        // the end spans are not empty.
        const int at = static_cast<int>(s.knots.size());
        if (!clamped && (at < p || at + times > n - p)) times = 1;
        s.knots.insert(s.knots.end(), times, value);
    }
    if (clamped) s.knots.insert(s.knots.end(), p, value + gap(rng));
    for (int i = 0; i < 3 * m; ++i) s.xyz.push_back(coord(rng));
    for (int i = 0; i < m; ++i) s.w.push_back(rational ? weight(rng) : 1.0);
    return s;
}

// Rows 0 .. nderiv of ours agree with the reference within 1e-12 of each row's
// size (a row that is exactly zero in the reference, a derivative above the
// degree, must be zero within 1e-12 of the curve's size).
::testing::AssertionResult rows_agree(const double* ours, const double* ref, int nderiv, double tol = 1e-12) {
    for (int d = 0; d <= nderiv; ++d) {
        double diff[3];
        for (int j = 0; j < 3; ++j) diff[j] = ours[3 * d + j] - ref[3 * d + j];
        const double size = norm3(ref + 3 * d);
        const double allowed = tol * (size > 0.0 ? size : 10.0);
        if (!(norm3(diff) <= allowed)) {
            return ::testing::AssertionFailure()
                   << "row " << d << " differs by " << norm3(diff) << " (relative " << norm3(diff) / size << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

bool same_bits(const double* a, const double* b, int n) { return std::memcmp(a, b, sizeof(double) * n) == 0; }

// Parameters on the domain: random ones, every knot of the domain, the ends.
std::vector<double> domain_parameters(std::mt19937& rng, const Spline& s, int count) {
    std::uniform_real_distribution<double> where(s.domain_start(), s.domain_end());
    std::vector<double> ts;
    for (int i = 0; i < count; ++i) ts.push_back(where(rng));
    for (int i = s.p - 1; i <= s.m - 1; ++i) ts.push_back(s.knots[i]);
    return ts;
}

// One curve of each kind per degree, several sizes.
template <class Fn>
void for_random_curves(int seed, int max_degree, Fn fn) {
    std::mt19937 rng(seed);
    for (int p = 1; p <= max_degree; ++p) {
        for (int rational = 0; rational <= 1; ++rational) {
            for (int clamped = 0; clamped <= 1; ++clamped) {
                for (int size = 0; size < 3; ++size) {
                    const int m = p + 1 + size * (p + 3);
                    Spline s = random_spline(rng, p, m, rational != 0, clamped != 0);
                    SCOPED_TRACE("p " + std::to_string(p) + " m " + std::to_string(m) + " rational " +
                                 std::to_string(rational) + " clamped " + std::to_string(clamped));
                    fn(rng, s);
                }
            }
        }
    }
}

}  // namespace

// ---- Agreement with de Boor -----------------------------------------------------------

TEST(BsplineCurveEval, EveryPathAgreesWithDeBoorOnItsDomain) {
    int held = 0;
    for_random_curves(424242, 9, [&](std::mt19937& rng, const Spline& s) {
        const bspline_curve_view v = s.view();
        std::vector<double> random_order = domain_parameters(rng, s, 60);
        std::shuffle(random_order.begin(), random_order.end(), rng);
        std::vector<double> sorted = random_order;
        std::sort(sorted.begin(), sorted.end());
        for (int nderiv = 0; nderiv <= 2; ++nderiv) {
            SCOPED_TRACE("nderiv " + std::to_string(nderiv));
            for (const std::vector<double>* params : {&random_order, &sorted}) {
                const int n = static_cast<int>(params->size());
                const int stride = 3 * (nderiv + 1);
                std::vector<double> list(static_cast<std::size_t>(n) * stride);
                bspline_span_cache list_cache, call_cache;
                reset_bspline_span_cache(&list_cache);
                reset_bspline_span_cache(&call_cache);
                ASSERT_EQ(eval_bspline_curve_list(&v, &list_cache, nderiv, n, params->data(), list.data()), 0);
                for (int i = 0; i < n; ++i) {
                    const double t = (*params)[i];
                    double ref[9], direct[9], cached[9];
                    de_boor_rows(s, t, nderiv, ref);
                    ASSERT_EQ(eval_bspline_curve(&v, nderiv, t, direct), 0) << "t " << t;
                    ASSERT_EQ(eval_bspline_curve_cached(&v, &call_cache, nderiv, t, cached), 0) << "t " << t;
                    EXPECT_TRUE(rows_agree(direct, ref, nderiv)) << "direct, t " << t;
                    EXPECT_TRUE(rows_agree(cached, ref, nderiv)) << "cached, t " << t;
                    EXPECT_TRUE(rows_agree(&list[static_cast<std::size_t>(i) * stride], ref, nderiv)) << "list, t " << t;
                    // The list follows the same spans as calls one by one.
                    EXPECT_TRUE(same_bits(cached, &list[static_cast<std::size_t>(i) * stride], stride)) << "t " << t;
                }
                if (params == &sorted && call_cache.state == 2) ++held;
            }
        }
    });
    // The walks did go through held coefficients, not only the direct path.
    EXPECT_GT(held, 300);
}

// On a span the caller names, the numbers are those of the basis on that span
// followed by the weighted sum, bit for bit, the parameter on the span or off
// it (extrapolated); a span outside the control points, a parameter that is
// not finite and an empty span are refused.
TEST(BsplineCurveEval, OnANamedSpanAsTheBasisOnThatSpan) {
    for_random_curves(4747, 9, [&](std::mt19937& rng, const Spline& s) {
        const bspline_curve_view v = s.view();
        const int32_t nknots = s.m + s.p - 1;
        std::vector<double> ts = domain_parameters(rng, s, 10);
        ts.push_back(s.domain_start() - 0.3);
        ts.push_back(s.domain_end() + 0.3);
        for (int32_t first = 0; first <= s.m - s.p - 1; ++first) {
            const int32_t span = first + s.p - 1;
            const bool usable = s.knots[span] < s.knots[span + 1];
            for (int nderiv = 0; nderiv <= 2; ++nderiv) {
                for (double t : ts) {
                    double got[9], want[9];
                    const int status = eval_bspline_curve_on_span(&v, nderiv, t, first, got);
                    if (!usable) {
                        EXPECT_EQ(status, -1) << "empty span " << span;
                        continue;
                    }
                    std::vector<double> basis(static_cast<std::size_t>(s.p + 1) * (nderiv + 1));
                    ASSERT_EQ(bspline_basis_derivs(nknots, s.p, s.knots.data(), t, nderiv, first, basis.data()), 0);
                    ASSERT_EQ(eval_bspline_from_basis(&v, nderiv, basis.data(), first, want), 0);
                    ASSERT_EQ(status, 0) << "t " << t << " first " << first;
                    EXPECT_TRUE(same_bits(got, want, 3 * (nderiv + 1))) << "t " << t << " first " << first;
                }
            }
        }
        double out[9];
        EXPECT_EQ(eval_bspline_curve_on_span(&v, 0, s.domain_start(), -1, out), -1);
        EXPECT_EQ(eval_bspline_curve_on_span(&v, 0, s.domain_start(), s.m - s.p, out), -1);
        EXPECT_EQ(eval_bspline_curve_on_span(&v, 0, std::numeric_limits<double>::infinity(), 0, out), -1);
        EXPECT_EQ(eval_bspline_curve_on_span(&v, 0, s.domain_start(), 0, nullptr), -1);
    });
}

TEST(BsplineCurveEval, BeyondTheEndsTheCacheGivesTheDirectAnswer) {
    for_random_curves(77, 5, [](std::mt19937& rng, const Spline& s) {
        const bspline_curve_view v = s.view();
        const double R = s.range();
        const double lo = s.knots.front(), hi = s.knots.back();
        // Parameters on the knot range but off the domain (unclamped curves),
        // beyond the ends, within the end snap, and rejected ones.
        std::vector<double> ts = {lo,          hi,          lo - 1e-11 * R, hi + 1e-11 * R, lo - 0.01 * R,
                                  hi + 0.01 * R, lo - 1.5 * R, hi + 1.5 * R, lo - 2.5 * R,  hi + 2.5 * R};
        std::uniform_real_distribution<double> where(lo, hi);
        for (int i = 0; i < 20; ++i) ts.push_back(where(rng));
        std::sort(ts.begin(), ts.end());
        bspline_span_cache cache;
        reset_bspline_span_cache(&cache);
        for (double t : ts) {
            for (int nderiv = 0; nderiv <= 2; ++nderiv) {
                double direct[9] = {0}, cached[9] = {0};
                const int rd = eval_bspline_curve(&v, nderiv, t, direct);
                const int rc = eval_bspline_curve_cached(&v, &cache, nderiv, t, cached);
                ASSERT_EQ(rc, rd) << "t " << t;
                if (rd != 0) continue;
                // On the domain, or moved onto its end by the end snapping.
                const double snap = 1e-10 * R;
                const bool on_domain = t > s.domain_start() - snap && t < s.domain_end() + snap;
                if (on_domain) {
                    EXPECT_TRUE(rows_agree(cached, direct, nderiv, 1e-13)) << "t " << t;
                } else {
                    EXPECT_TRUE(same_bits(cached, direct, 3 * (nderiv + 1))) << "t " << t;
                }
            }
        }
        // Within 1e-10 R of the end knot the parameter is the end knot, directly
        // and from a held span alike (on the last span: a curve of one span
        // snaps at its start only, as the search takes its span for the first).
        if (s.m == s.p + 1) return;
        double at_end[9], near_end[9];
        ASSERT_EQ(eval_bspline_curve(&v, 2, hi, at_end), 0);
        ASSERT_EQ(eval_bspline_curve(&v, 2, hi + 1e-11 * R, near_end), 0);
        EXPECT_TRUE(same_bits(at_end, near_end, 9));
        // The end knot ends the domain only on a clamped curve; elsewhere it
        // lies beyond, where the cache holds nothing.
        if (s.domain_end() != hi) return;
        bspline_span_cache warm;
        reset_bspline_span_cache(&warm);
        ASSERT_EQ(eval_bspline_curve_cached(&v, &warm, 2, hi, at_end), 0);
        ASSERT_EQ(eval_bspline_curve_cached(&v, &warm, 2, hi, at_end), 0);
        ASSERT_EQ(warm.state, 2);
        ASSERT_EQ(eval_bspline_curve_cached(&v, &warm, 2, hi + 1e-11 * R, near_end), 0);
        EXPECT_TRUE(same_bits(at_end, near_end, 9));
    });
}

TEST(BsplineCurveEval, PcurveListsUseTheCacheAndAgreeWithDeBoor) {
    for_random_curves(99, 5, [](std::mt19937& rng, const Spline& s) {
        std::vector<double> pts;
        for (int i = 0; i < s.m; ++i) pts.insert(pts.end(), {s.xyz[3 * i], s.xyz[3 * i + 1], s.xyz[3 * i + 2], s.w[i]});
        const double origin[3] = {0.0, 0.0, 0.0}, ext[2] = {0.0, 0.0};
        gco_pcurve* curve = create_pcurve(702, s.p, s.m, pts.data(), s.knots.data(), origin, 0, ext, 0,
                                          s.rational ? 1 : 0, 0, 0, 0);
        ASSERT_NE(curve, nullptr);
        std::vector<double> ts = domain_parameters(rng, s, 150);
        std::sort(ts.begin(), ts.end());
        const int n = static_cast<int>(ts.size());
        std::vector<double> points(3 * ts.size()), derivs(6 * ts.size());
        ASSERT_EQ(eval_pcurve(curve, n, ts.data(), 0, points.data()), 0);
        ASSERT_EQ(eval_nurbs_pcurve_derivs_local(curve, n, ts.data(), 0, derivs.data()), 0);
        for (int i = 0; i < n; ++i) {
            double ref[9];
            de_boor_rows(s, ts[i], 1, ref);
            EXPECT_TRUE(rows_agree(&points[3 * i], ref, 0)) << "t " << ts[i];
            EXPECT_TRUE(rows_agree(&derivs[6 * i], ref, 1)) << "t " << ts[i];
        }
        free_pcurve(&curve);
    });
}

// ---- The cache: cold and warm answers, changes under a warm cache ----------------------

namespace {

// On each span of the curve's domain, two parameters: the first warms a cache
// (two calls), the second is then answered from it. That answer must be the
// cold one (a fresh cache built at the second parameter) bit for bit, and the
// direct evaluation to rounding. more, when given, checks further answers
// from the warm cache at the same parameter against the cold one.
void expect_warm_answers_cold(
    std::mt19937& rng, const Spline& s, const bspline_curve_view& v,
    const std::function<void(bspline_span_cache&, int nderiv, double t, const double* cold, int span)>& more = {}) {
    for (int span = s.p - 1; span <= s.m - 2; ++span) {
        if (!(s.knots[span + 1] > s.knots[span])) continue;
        std::uniform_real_distribution<double> on(s.knots[span], s.knots[span + 1]);
        const double t1 = on(rng), t2 = on(rng);
        for (int nderiv = 0; nderiv <= 2; ++nderiv) {
            SCOPED_TRACE("span " + std::to_string(span) + " nderiv " + std::to_string(nderiv));
            double warm[9], cold[9], direct[9], scratch[9];
            bspline_span_cache cache;
            reset_bspline_span_cache(&cache);
            ASSERT_EQ(eval_bspline_curve_cached(&v, &cache, nderiv, t1, scratch), 0);
            ASSERT_EQ(eval_bspline_curve_cached(&v, &cache, nderiv, t1, scratch), 0);
            ASSERT_EQ(cache.state, 2);
            ASSERT_EQ(eval_bspline_curve_cached(&v, &cache, nderiv, t2, warm), 0);
            // Cold: a new cache builds the span at t2 itself.
            bspline_span_cache fresh;
            reset_bspline_span_cache(&fresh);
            ASSERT_EQ(eval_bspline_curve_cached(&v, &fresh, nderiv, t2, scratch), 0);
            ASSERT_EQ(eval_bspline_curve_cached(&v, &fresh, nderiv, t2, cold), 0);
            EXPECT_TRUE(same_bits(warm, cold, 3 * (nderiv + 1)));
            ASSERT_EQ(eval_bspline_curve(&v, nderiv, t2, direct), 0);
            EXPECT_TRUE(rows_agree(warm, direct, nderiv, 1e-13));
            if (more) more(cache, nderiv, t2, cold, span);
        }
    }
}

}  // namespace

TEST(BsplineSpanCache, AWarmAnswerIsTheColdOneBitForBit) {
    for_random_curves(5150, 9, [](std::mt19937& rng, const Spline& s) { expect_warm_answers_cold(rng, s, s.view()); });
}

namespace {

// Warms a cache on the span that holds t (two calls), then lets change() alter
// the curve's arrays. The next answer at t must be the direct one for the
// changed curve (to rounding: it may come from a rebuilt span or, when t now
// lies elsewhere, be evaluated directly), and the one after it, from a held
// span, the cold answer bit for bit: that of a new cache called twice at t.
template <class Change>
void check_change(const char* what, Spline& s, double t, Change change, bool answer_changes) {
    SCOPED_TRACE(what);
    bspline_curve_view v = s.view();
    double before[9], first_after[9], after[9], cold[9], direct[9];
    bspline_span_cache cache;
    reset_bspline_span_cache(&cache);
    ASSERT_EQ(eval_bspline_curve_cached(&v, &cache, 2, t, before), 0);
    ASSERT_EQ(eval_bspline_curve_cached(&v, &cache, 2, t, before), 0);
    ASSERT_EQ(cache.state, 2);
    change(s);
    v = s.view();
    ASSERT_EQ(eval_bspline_curve(&v, 2, t, direct), 0);
    ASSERT_EQ(eval_bspline_curve_cached(&v, &cache, 2, t, first_after), 0);
    EXPECT_TRUE(rows_agree(first_after, direct, 2, 1e-13));
    ASSERT_EQ(eval_bspline_curve_cached(&v, &cache, 2, t, after), 0);
    ASSERT_EQ(cache.state, 2);
    bspline_span_cache fresh;
    reset_bspline_span_cache(&fresh);
    ASSERT_EQ(eval_bspline_curve_cached(&v, &fresh, 2, t, cold), 0);
    ASSERT_EQ(eval_bspline_curve_cached(&v, &fresh, 2, t, cold), 0);
    EXPECT_TRUE(same_bits(after, cold, 9));
    EXPECT_EQ(!same_bits(before, after, 9), answer_changes);
}

}  // namespace

TEST(BsplineSpanCache, AChangedCurveIsNeverAnsweredFromStaleCoefficients) {
    std::mt19937 rng(31337);
    for (int p = 1; p <= 5; ++p) {
        for (int rational = 0; rational <= 1; ++rational) {
            SCOPED_TRACE("p " + std::to_string(p) + " rational " + std::to_string(rational));
            const int m = p + 12;
            const Spline original = random_spline(rng, p, m, rational != 0, true);
            // A parameter on an interior span: the span of point `first` on.
            int s_idx = p - 1 + 5;
            while (!(original.knots[s_idx + 1] > original.knots[s_idx])) ++s_idx;
            const double t = 0.3 * original.knots[s_idx] + 0.7 * original.knots[s_idx + 1];
            const int first = s_idx - p + 1;

            Spline s = original;
            // A control point of the span, in place.
            check_change("a point of the span", s, t, [&](Spline& c) { c.xyz[3 * (first + p / 2) + 1] += 0.25; }, true);
            s = original;
            // A point outside the span: the answer stays, still from a valid cache.
            check_change("a point off the span", s, t, [&](Spline& c) { c.xyz[3 * (first + p + 2)] += 1.0; }, false);
            if (rational) {
                s = original;
                check_change("a weight", s, t, [&](Spline& c) { c.w[first] *= 1.5; }, true);
            }
            s = original;
            // A knot of the span's support, kept in order.
            // Knots of the span's support, kept in order.
            check_change("a knot of the support", s, t, [&](Spline& c) {
                for (std::size_t k = static_cast<std::size_t>(s_idx) + 1; k < c.knots.size(); ++k) c.knots[k] += 0.1;
            }, true);
            s = original;
            // The first knot: the knot range, hence the search's tolerances,
            // change; the span's polynomial does not.
            check_change("the first knot", s, t, [&](Spline& c) { c.knots[0] -= 0.5; }, false);
            if (p <= 2) {
                // Just above a knot, a parameter belongs to the span on the
                // left when it lies within 1e-9 R of it: a longer knot range
                // moves it from the held span to the previous one, where the
                // p-th derivative differs.
                s = original;
                const double R = original.range();
                const double above_knot = original.knots[s_idx] + 2e-9 * R;
                check_change("the first knot, near a knot", s, above_knot, [&](Spline& c) { c.knots[0] -= 9.0 * R; },
                             true);
            }
            s = original;
            // Another curve of the same size in the same arrays.
            check_change("another curve in the same arrays", s, t, [&](Spline& c) {
                Spline other = random_spline(rng, p, m, rational != 0, true);
                // Moved along so that t lies inside its domain.
                const double move = t - 0.5 * (other.domain_start() + other.domain_end());
                for (double& x : other.knots) x += move;
                std::copy(other.knots.begin(), other.knots.end(), c.knots.begin());
                std::copy(other.xyz.begin(), other.xyz.end(), c.xyz.begin());
                std::copy(other.w.begin(), other.w.end(), c.w.begin());
            }, true);
        }
    }
}

TEST(BsplineSpanCache, OneCacheServesCurvesOfAnyShapeInTurn) {
    std::mt19937 rng(2718);
    bspline_span_cache cache;
    reset_bspline_span_cache(&cache);
    for (int round = 0; round < 40; ++round) {
        const int p = 1 + round % 5;
        const Spline s = random_spline(rng, p, p + 2 + round % 7, round % 2 == 1, round % 3 != 0);
        const bspline_curve_view v = s.view();
        std::vector<double> ts = domain_parameters(rng, s, 10);
        std::sort(ts.begin(), ts.end());
        for (double t : ts) {
            double cached[9], direct[9];
            ASSERT_EQ(eval_bspline_curve_cached(&v, &cache, 2, t, cached), 0);
            ASSERT_EQ(eval_bspline_curve(&v, 2, t, direct), 0);
            EXPECT_TRUE(rows_agree(cached, direct, 2, 1e-13)) << "round " << round << " t " << t;
        }
    }
    reset_bspline_span_cache(&cache);
    EXPECT_EQ(cache.state, 0);
}

// ---- The cache on every point layout ------------------------------------------------

namespace {

// How a caller may lay a curve out: coordinates packed (stride 3) or padded to
// four doubles (stride 4); weights in an array of their own (unit stride, or
// stride 4 beside padded points) or in the padding itself, as a pcurve keeps
// them.
enum class Layout { Packed, PackedWeights, Padded, PaddedWeightsBetween, PaddedWeightsApart };

const char* layout_name(Layout l) {
    switch (l) {
        case Layout::Packed: return "packed";
        case Layout::PackedWeights: return "packed, weights apart";
        case Layout::Padded: return "padded";
        case Layout::PaddedWeightsBetween: return "padded, weights in the padding";
        default: return "padded, weights apart";
    }
}

bool layout_rational(Layout l) { return l != Layout::Packed && l != Layout::Padded; }

struct LaidOut {
    int p = 0, m = 0;
    Layout layout = Layout::Packed;
    std::vector<double> knots, points, weights;   // weights stays empty when they lie in the padding

    int stride() const { return layout == Layout::Packed || layout == Layout::PackedWeights ? 3 : 4; }
    int weight_stride() const { return layout == Layout::PackedWeights ? 1 : 4; }
    double* weight(int i) {
        return layout == Layout::PaddedWeightsBetween ? &points[4 * i + 3] : &weights[i * weight_stride()];
    }
    bspline_curve_view view() const {
        const double* w = nullptr;
        if (layout == Layout::PaddedWeightsBetween) w = points.data() + 3;
        if (layout == Layout::PackedWeights || layout == Layout::PaddedWeightsApart) w = weights.data();
        return bspline_curve_view{points.data(), w, knots.data(), m, p, 3, stride(), weight_stride(),
                                  layout_rational(layout) ? 1 : 0};
    }
};

// The spline s (its weights when the layout has them) laid out so; the
// padding of points without weights holds a number the curve does not use.
LaidOut lay_out(const Spline& s, Layout layout) {
    LaidOut c;
    c.p = s.p;
    c.m = s.m;
    c.layout = layout;
    c.knots = s.knots;
    for (int i = 0; i < s.m; ++i) {
        for (int k = 0; k < 3; ++k) c.points.push_back(s.xyz[3 * i + k]);
        if (c.stride() == 4) c.points.push_back(layout == Layout::PaddedWeightsBetween ? s.w[i] : 1e6 + i);
    }
    if (layout == Layout::PackedWeights) c.weights = s.w;
    if (layout == Layout::PaddedWeightsApart) {
        for (int i = 0; i < s.m; ++i) c.weights.insert(c.weights.end(), {s.w[i], -1.0, -2.0, -3.0});
    }
    return c;
}

// A clamped spline with simple interior knots (gaps 0.3 .. 1.2), so that any
// one knot can move a little and the knots stay in order.
Spline plain_spline(std::mt19937& rng, int p, int m, bool rational) {
    std::uniform_real_distribution<double> gap(0.3, 1.2), coord(-5.0, 5.0), weight(0.5, 2.0);
    Spline s;
    s.p = p;
    s.m = m;
    s.rational = rational;
    const int n = m + p - 1;
    double value = coord(rng);
    s.knots.assign(p, value);
    while (static_cast<int>(s.knots.size()) < n - p) s.knots.push_back(value += gap(rng));
    s.knots.insert(s.knots.end(), p, value + gap(rng));
    for (int i = 0; i < 3 * m; ++i) s.xyz.push_back(coord(rng));
    for (int i = 0; i < m; ++i) s.w.push_back(rational ? weight(rng) : 1.0);
    return s;
}

// Knot k moved a quarter of the way to a neighbour that differs from it (or by
// 0.5 beyond an end), so that the knots stay in order.
void move_knot(std::vector<double>& x, int k) {
    const int n = static_cast<int>(x.size());
    if (k + 1 < n && x[k + 1] > x[k]) {
        x[k] += 0.25 * (x[k + 1] - x[k]);
    } else if (k + 1 == n) {
        x[k] += 0.5;
    } else if (k > 0 && x[k] > x[k - 1]) {
        x[k] -= 0.25 * (x[k] - x[k - 1]);
    } else {
        x[k] -= 0.5;
    }
}

const Layout kLayouts[] = {Layout::Packed, Layout::PackedWeights, Layout::Padded, Layout::PaddedWeightsBetween,
                           Layout::PaddedWeightsApart};

}  // namespace

TEST(BsplineSpanCache, OnEveryLayoutAWarmAnswerIsTheColdOneBitForBit) {
    std::mt19937 rng(4242);
    for (Layout layout : kLayouts) {
        for (int p = 1; p <= 7; ++p) {
            SCOPED_TRACE(std::string(layout_name(layout)) + ", p " + std::to_string(p));
            const Spline s = random_spline(rng, p, p + 9, layout_rational(layout), true);
            const LaidOut c = lay_out(s, layout);
            const bspline_curve_view v = c.view();
            expect_warm_answers_cold(rng, s, v,
                                     [&v](bspline_span_cache& cache, int nderiv, double t, const double* cold, int) {
                                         // The same from a cache that compares two doubles at a
                                         // time, as noted on a processor without wider registers.
                                         double narrow[9];
                                         cache.wide_key = 0;
                                         ASSERT_EQ(eval_bspline_curve_cached(&v, &cache, nderiv, t, narrow), 0);
                                         EXPECT_TRUE(same_bits(narrow, cold, 3 * (nderiv + 1)));
                                         // The list evaluation serves the same numbers.
                                         double listed[9];
                                         ASSERT_EQ(eval_bspline_curve_list(&v, &cache, nderiv, 1, &t, listed), 0);
                                         EXPECT_TRUE(same_bits(listed, cold, 3 * (nderiv + 1)));
                                     });
        }
    }
}

// Every number the held coefficients and their window depend on, changed on
// its own under a warm cache: each knot of the span's support, each end knot,
// each coordinate and weight of the span's points, and the padding. The next
// answer is the direct one for the changed curve, and the one after it the
// cold answer bit for bit.
TEST(BsplineSpanCache, EveryNumberOfTheKeyIsCompared) {
    std::mt19937 rng(777);
    for (Layout layout : kLayouts) {
        for (int p = 1; p <= 9; ++p) {
            SCOPED_TRACE(std::string(layout_name(layout)) + ", p " + std::to_string(p));
            const Spline s = plain_spline(rng, p, 2 * p + 8, layout_rational(layout));
            const LaidOut original = lay_out(s, layout);
            const int n = static_cast<int>(s.knots.size());
            const int span = p - 1 + (s.m - p) / 2;   // an interior span
            const int first = span - p + 1;
            const double t = 0.4 * s.knots[span] + 0.6 * s.knots[span + 1];

            // What to change: a knot, a double of the point array, a weight
            // kept apart.
            struct Place {
                int array;   // 0 knots, 1 points, 2 weights
                int index;
                bool moves;  // the change must move the answer
            };
            std::vector<Place> places;
            for (int k = first; k < first + 2 * p; ++k) places.push_back({0, k, false});
            for (int k : {0, p - 1, p, n - p - 1, n - p, n - 1}) places.push_back({0, k, false});
            const int stride = original.stride();
            for (int i = first; i <= first + p; ++i) {
                for (int k = 0; k < stride; ++k) {
                    const bool weight = layout == Layout::PaddedWeightsBetween && k == 3;
                    places.push_back({1, stride * i + k, k < 3 || weight});
                }
                if (layout == Layout::PackedWeights || layout == Layout::PaddedWeightsApart)
                    places.push_back({2, i * original.weight_stride(), true});
            }

            // Each change under a cache as noted, one that compares two
            // doubles at a time (as noted on a processor without wider
            // registers), and one that a list evaluation then uses.
            for (int use = 0; use < 3; ++use) {
                for (const Place& place : places) {
                    SCOPED_TRACE("array " + std::to_string(place.array) + " index " + std::to_string(place.index) +
                                 " use " + std::to_string(use));
                    LaidOut c = original;
                    bspline_curve_view v = c.view();
                    double before[9], first_after[9], after[9], cold[9], direct[9];
                    bspline_span_cache cache;
                    reset_bspline_span_cache(&cache);
                    for (int call = 0; call < 3; ++call) {
                        ASSERT_EQ(eval_bspline_curve_cached(&v, &cache, 2, t, before), 0);
                    }
                    ASSERT_EQ(cache.state, 2);
                    if (use == 1) cache.wide_key = 0;
                    if (place.array == 0) move_knot(c.knots, place.index);
                    if (place.array == 1) {
                        double& x = c.points[place.index];
                        x = place.index % 2 == 0 ? 1.5 * x + 0.25 : 0.75 * x - 0.5;
                    }
                    if (place.array == 2) c.weights[place.index] *= 1.5;
                    v = c.view();
                    ASSERT_EQ(eval_bspline_curve(&v, 2, t, direct), 0);
                    if (use == 2) {
                        ASSERT_EQ(eval_bspline_curve_list(&v, &cache, 2, 1, &t, first_after), 0);
                    } else {
                        ASSERT_EQ(eval_bspline_curve_cached(&v, &cache, 2, t, first_after), 0);
                    }
                    EXPECT_TRUE(rows_agree(first_after, direct, 2, 1e-13));
                    if (use == 1) cache.wide_key = 0;
                    ASSERT_EQ(eval_bspline_curve_cached(&v, &cache, 2, t, after), 0);
                    bspline_span_cache fresh;
                    reset_bspline_span_cache(&fresh);
                    ASSERT_EQ(eval_bspline_curve_cached(&v, &fresh, 2, t, cold), 0);
                    ASSERT_EQ(eval_bspline_curve_cached(&v, &fresh, 2, t, cold), 0);
                    EXPECT_TRUE(same_bits(after, cold, 9));
                    if (place.moves) {
                        EXPECT_FALSE(rows_agree(before, direct, 2, 1e-9));
                    }
                }
            }
        }
    }
}

// Two views of one shape, one reading the weights from the padding of the
// points, the other from an array of their own: a cache warmed through the
// first does not answer the second from the padding.
TEST(BsplineSpanCache, WeightsOutsideThePaddingAreReadWhereTheViewPoints) {
    std::mt19937 rng(99);
    for (int p = 1; p <= 6; ++p) {
        SCOPED_TRACE("p " + std::to_string(p));
        const Spline s = plain_spline(rng, p, p + 8, true);
        const LaidOut between = lay_out(s, Layout::PaddedWeightsBetween);
        const bspline_curve_view v1 = between.view();
        // The same points and knots; weights apart, stride 4: those of the
        // even points twice the padding's, the others as there.
        std::vector<double> apart;
        for (int i = 0; i < s.m; ++i) apart.insert(apart.end(), {i % 2 == 0 ? 2.0 * s.w[i] : s.w[i], 0.0, 0.0, 0.0});
        bspline_curve_view v2 = v1;
        v2.weights = apart.data();
        const int span = p - 1 + (s.m - p) / 2;
        const double t = 0.5 * (s.knots[span] + s.knots[span + 1]);
        double warm[9], answer[9], direct[9];
        bspline_span_cache cache;
        reset_bspline_span_cache(&cache);
        for (int call = 0; call < 3; ++call) ASSERT_EQ(eval_bspline_curve_cached(&v1, &cache, 2, t, warm), 0);
        ASSERT_EQ(cache.state, 2);
        ASSERT_EQ(eval_bspline_curve(&v2, 2, t, direct), 0);
        for (int call = 0; call < 2; ++call) {
            ASSERT_EQ(eval_bspline_curve_cached(&v2, &cache, 2, t, answer), 0);
            EXPECT_TRUE(rows_agree(answer, direct, 2, 1e-13)) << "call " << call;
        }
        // Back to the padding: its answer again.
        ASSERT_EQ(eval_bspline_curve_cached(&v1, &cache, 2, t, answer), 0);
        EXPECT_TRUE(rows_agree(answer, warm, 2, 1e-13));
    }
}

// ---- Lists, bad input, allocations ----------------------------------------------------

TEST(BsplineCurveEval, ListStopsAtTheFirstFailingParameter) {
    std::mt19937 rng(11);
    const Spline s = random_spline(rng, 3, 8, true, true);
    const bspline_curve_view v = s.view();
    const double R = s.range();
    const double ts[4] = {s.knots.front(), s.knots.back(), s.knots.back() + 3.0 * R, s.knots.front()};
    double out[4 * 6];
    for (double& o : out) o = -777.0;
    EXPECT_EQ(eval_bspline_curve_list(&v, nullptr, 1, 4, ts, out), -1);
    for (int i = 0; i < 12; ++i) EXPECT_NE(out[i], -777.0);   // the first two are written
    for (int i = 12; i < 24; ++i) EXPECT_EQ(out[i], -777.0);  // nothing after the failure
    EXPECT_EQ(eval_bspline_curve_list(&v, nullptr, 1, 0, nullptr, nullptr), 0);
    EXPECT_EQ(eval_bspline_curve_list(&v, nullptr, 1, -1, ts, out), -1);
    EXPECT_EQ(eval_bspline_curve_list(&v, nullptr, 1, 2, nullptr, out), -1);
    EXPECT_EQ(eval_bspline_curve_list(&v, nullptr, -1, 2, ts, out), -1);
    bspline_curve_view bad = v;
    bad.weights = nullptr;
    EXPECT_EQ(eval_bspline_curve_list(&bad, nullptr, 1, 2, ts, out), -1);
    bspline_span_cache cache;
    reset_bspline_span_cache(&cache);
    EXPECT_EQ(eval_bspline_curve_cached(&bad, &cache, 1, ts[0], out), -1);
    EXPECT_EQ(eval_bspline_curve_cached(nullptr, &cache, 1, ts[0], out), -1);
    EXPECT_EQ(eval_bspline_curve_cached(&v, &cache, 1, ts[0], nullptr), -1);
    const double nan = std::nan("");
    EXPECT_EQ(eval_bspline_curve_cached(&v, &cache, 1, nan, out), -1);
}

TEST(BsplineCurveEval, TheEvaluationsAllocateNothing) {
    std::mt19937 rng(8);
    const Spline s = random_spline(rng, 5, 40, true, true);
    const bspline_curve_view v = s.view();
    std::vector<double> ts = domain_parameters(rng, s, 200);
    std::sort(ts.begin(), ts.end());
    std::vector<double> pts;
    for (int i = 0; i < s.m; ++i) pts.insert(pts.end(), {s.xyz[3 * i], s.xyz[3 * i + 1], s.xyz[3 * i + 2], s.w[i]});
    const double origin[3] = {1.0, 2.0, 3.0}, ext[2] = {0.0, 0.0};
    gco_pcurve* curve =
        create_pcurve(702, s.p, s.m, pts.data(), s.knots.data(), origin, 0, ext, 0, 1, 0, 0, 0);
    gco_pcurve* implied = create_pcurve(700, s.p, s.m, pts.data());   // form 's', on its implied knots
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(implied, nullptr);
    std::vector<double> fractions;
    for (int i = 0; i <= 100; ++i) fractions.push_back(i / 100.0);
    std::vector<double> out(9 * ts.size());
    bspline_span_cache cache;
    reset_bspline_span_cache(&cache);

    g_allocations = 0;
    g_count_allocations = true;
    for (double t : ts) {
        eval_bspline_curve_cached(&v, &cache, 2, t, out.data());
        eval_bspline_curve(&v, 2, t, out.data());
        eval_rational_bspline(s.xyz.data(), s.m, s.p, s.knots.data(), 1, s.w.data(), 3, 2, t, out.data());
    }
    eval_bspline_curve_list(&v, nullptr, 2, static_cast<int>(ts.size()), ts.data(), out.data());
    eval_pcurve(curve, static_cast<int>(ts.size()), ts.data(), 0, out.data());
    eval_pcurve_derivs(curve, static_cast<int>(ts.size()), ts.data(), 0, out.data());
    eval_pcurve_derivs(implied, static_cast<int>(fractions.size()), fractions.data(), 1, out.data());
    g_count_allocations = false;
    EXPECT_EQ(g_allocations, 0);
    free_pcurve(&curve);
    free_pcurve(&implied);
}
