// Curve hull trees: building over conics, strings and pcurves, refusing
// degenerate curves, and the intersection of two trees (crossings, near
// misses, touching at the end of the searched range).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "repair/curve_hull_tree.h"

namespace {

// Owns a string built from a flat list of x, y, z values for the length of one test, so an ASSERT
// that returns early still frees it.
struct StringHolder {
    gco_string* s = nullptr;
    StringHolder(std::initializer_list<double> pts) {
        std::vector<double> v(pts);
        // The point count is the list length divided by three: twelve numbers make four points,
        // and {1, 1, 1} makes the single-point string that the build must refuse.
        s = create_string(301, static_cast<int>(v.size() / 3), v.data(), 304);
    }
    ~StringHolder() { free_string(&s); }
};

// Starts out null and is filled through &t.t by the build. The destructor also runs after a
// refused build, when t is still null.
struct TreeHolder {
    curve_hull_tree* t = nullptr;
    ~TreeHolder() { free_curve_hull_tree(t); }
};

// Walks the segments depth first, a segment's own result before those of its children, and counts
// the results carrying the given code. *last ends up at the final match of that walk and is left
// untouched when nothing matches, so a caller must check the count before reading it. The pointer
// is borrowed from the tree and dies with it.
int count_results(const curve_hull_tree* tree, int code, const curve_pair_result** last) {
    int n = 0;
    for (const curve_hull_segment& s : tree->segments) {
        if (s.result && s.result->code == code) {
            ++n;
            *last = s.result.get();
        }
        if (s.child) n += count_results(s.child.get(), code, last);
    }
    return n;
}

// Four points give three spans, each one unit of parameter long, so segment 1 covers 1 to 2.
TEST(CurveHullTree, StringGetsOneSegmentPerSpan) {
    StringHolder a({0, 0, 0, 1, 0, 0, 1, 1, 0, 3, 1, 0});
    TreeHolder t;
    ASSERT_EQ(build_curve_hull_tree_of(a.s, GCO_STRING, &t.t), 0);
    ASSERT_EQ(t.t->segments.size(), 3u);
    EXPECT_DOUBLE_EQ(t.t->segments[1].t0, 1.0);
    EXPECT_DOUBLE_EQ(t.t->segments[1].t1, 2.0);
    // The box of a string span is the box of its two points.
    EXPECT_DOUBLE_EQ(t.t->segments[2].box[0], 1.0);
    // The box holds the three minima first and then the three maxima. Span 2 runs from (1, 1, 0)
    // to (3, 1, 0), so box[3] is its largest x and box[4] its largest y.
    EXPECT_DOUBLE_EQ(t.t->segments[2].box[3], 3.0);
    EXPECT_DOUBLE_EQ(t.t->segments[2].box[4], 1.0);
    EXPECT_EQ(t.t->segments[0].level, 1);
}

TEST(CurveHullTree, ConicIsCutByItsRangeAndBoxedByItsHull) {
    const double vertex[3] = {0, 0, 0}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    gco_conic* arc = create_conic(200, vertex, 1.0, 0.0, 3.141592653589793, orient);
    TreeHolder t;
    ASSERT_EQ(build_curve_hull_tree_of(arc, GCO_CONIC, &t.t), 0);
    ASSERT_EQ(t.t->segments.size(), 4u);  // 1 + truncate(pi)
    // The Hermite hull reaches beyond the arc's points: the boxes together
    // cover the top of the half circle.
    double top = 0;
    // Only the largest y over all boxes matters here. The half circle peaks at y = 1, so a smaller
    // maximum would mean that the boxes leave part of the arc uncovered.
    for (const auto& s : t.t->segments) top = std::max(top, s.box[4]);
    EXPECT_GE(top, 1.0);
    // Children are made on demand, one segment at a time. Subdividing gives five parts one level
    // further down.
    ASSERT_EQ(subdivide_curve_segment(t.t, 1), 0);
    ASSERT_TRUE(t.t->segments[1].child);
    const auto& kids = t.t->segments[1].child->segments;
    ASSERT_EQ(kids.size(), 5u);
    EXPECT_EQ(kids[0].level, 2);
    // The last part has to end exactly where its parent ends, otherwise a piece of the curve would
    // belong to no leaf.
    EXPECT_DOUBLE_EQ(kids[4].t1, t.t->segments[1].t1);
    // The first three entries of start are a point. With the centre at the origin and radius 1, an
    // inner division point must lie at distance 1, which a point on the chord would not.
    EXPECT_NEAR(std::hypot(kids[2].start[0], kids[2].start[1]), 1.0, 1e-12);
    free_conic(&arc);
}

TEST(CurveHullTree, PcurveFollowsItsSampleTable) {
    const double pts[16] = {0, 0, 0, 1, 1, 2, 0, 1, 2, -2, 0, 1, 3, 0, 0, 1};
    gco_pcurve* c = create_pcurve(701, 3, 4, pts);
    ASSERT_NE(c, nullptr);
    TreeHolder t;
    ASSERT_EQ(build_curve_hull_tree_of(c, GCO_PCURVE, &t.t), 0);
    ASSERT_NE(c->samples, nullptr);
    // For a short table each interval between neighbouring samples becomes one segment, hence one
    // fewer than the samples. Long tables are grouped instead, as the next test shows.
    EXPECT_EQ(static_cast<int32_t>(t.t->segments.size()), c->samples->nsamples - 1);
    ASSERT_EQ(subdivide_curve_segment(t.t, 0), 0);
    EXPECT_GE(t.t->segments[0].span_hint, 0);
    free_pcurve(&c);
}

TEST(CurveHullTree, GroupedPcurveSegmentsSubdivideOnTheCurve) {
    // A long wavy cubic: its sample table has more than 200 entries, so the
    // level-1 segments group several table intervals and run over several
    // knot spans; the points of their parts must still lie on the curve.
    const int n = 260;
    std::vector<double> pts;
    for (int i = 0; i < n; ++i) pts.insert(pts.end(), {0.5 * i, (i % 2) ? 0.4 : -0.4, 0.0, 1.0});
    // Frees the curve on every way out, since a failing ASSERT returns from the test at once.
    struct PcurveHolder {
        gco_pcurve* c;
        ~PcurveHolder() { free_pcurve(&c); }
    } holder{create_pcurve(700, 3, n, pts.data())};
    ASSERT_NE(holder.c, nullptr);
    TreeHolder t;
    ASSERT_EQ(build_curve_hull_tree_of(holder.c, GCO_PCURVE, &t.t), 0);
    ASSERT_GT(holder.c->samples->nsamples, 200);
    // Fewer segments than table intervals proves that grouping took place; without it the loop
    // below would not exercise the case under test.
    ASSERT_LT(static_cast<int32_t>(t.t->segments.size()), holder.c->samples->nsamples - 1);
    bool spans_several_knots = false;
    for (size_t i = 0; i < t.t->segments.size(); ++i) {
        const curve_hull_segment& seg = t.t->segments[i];
        // Whole parameter values are taken as the knots. A segment from 0.3 to 1.2 counts, as
        // floor gives 1 against 0, while one from 0 to 1 does not, because the 1e-9 pulls an end
        // lying on a knot back into its own span.
        if (std::floor(seg.t1 - 1e-9) > std::floor(seg.t0)) spans_several_knots = true;
        ASSERT_EQ(subdivide_curve_segment(t.t, static_cast<int32_t>(i)), 0);
        for (const curve_hull_segment& k : t.t->segments[i].child->segments) {
            double ref[6];
            // Asking for one derivative fills six values, the point and then the first derivative,
            // so the loop below checks both halves of start against a direct evaluation.
            ASSERT_EQ(eval_pcurve_derivs(holder.c, 1, &k.t0, 0, ref), 0);
            for (int c = 0; c < 6; ++c) EXPECT_NEAR(k.start[c], ref[c], 1e-9) << "segment " << i << " at " << k.t0;
        }
    }
    EXPECT_TRUE(spans_several_knots);
}

// Refused input returns -1 and leaves the tree pointer null; input that is merely degenerate must
// build, and its intersection must come to an end.
TEST(CurveHullTree, DegenerateCurvesAreRefusedOrBounded) {
    TreeHolder t;
    // A string of one point has no span.
    StringHolder one({1, 1, 1});
    EXPECT_EQ(build_curve_hull_tree_of(one.s, GCO_STRING, &t.t), -1);
    EXPECT_EQ(t.t, nullptr);
    // A conic over a range that is not a number, or absurdly long.
    const double vertex[3] = {0, 0, 0}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    gco_conic* arc = create_conic(200, vertex, 1.0, 0.0, 1.0, orient);
    // The bad angles are written into a valid arc after its creation, so it is the tree build that
    // has to reject them.
    arc->end_angle = std::nan("");
    EXPECT_EQ(build_curve_hull_tree_of(arc, GCO_CONIC, &t.t), -1);
    // At one segment per unit of angle plus one, this range would ask for about 1e12 segments.
    arc->end_angle = 1e12;
    EXPECT_EQ(build_curve_hull_tree_of(arc, GCO_CONIC, &t.t), -1);
    free_conic(&arc);
    // Another type, no curve.
    EXPECT_EQ(build_curve_hull_tree_of(one.s, 22, &t.t), -1);
    EXPECT_EQ(build_curve_hull_tree_of(nullptr, GCO_STRING, &t.t), -1);
    // A string whose points coincide builds, and intersecting it ends.
    StringHolder zero({2, 2, 0, 2, 2, 0});
    StringHolder line({0, 0, 0, 4, 4, 0});
    TreeHolder a, b;
    ASSERT_EQ(build_curve_hull_tree_of(zero.s, GCO_STRING, &a.t), 0);
    ASSERT_EQ(build_curve_hull_tree_of(line.s, GCO_STRING, &b.t), 0);
    const double ra[2] = {0, 1}, rb[2] = {0, 1};
    // The return value is not checked. The doubled point (2, 2, 0) lies on the line at its middle,
    // and what counts is that the call returns and how deep it has subdivided.
    curve_tree_intersect(a.t, b.t, ra, rb, 1e-3);
    for (const auto& s : a.t->segments) {
        ASSERT_TRUE(!s.child || s.child->segments.size() == 5u);
        if (s.child) {
            for (const auto& k : s.child->segments) EXPECT_FALSE(k.child);  // two levels at most
        }
    }
}

// The diagonals of a 2 x 2 square cross at (1, 1), halfway along each string, so both parameters
// are 0.5. The result is read from the tree passed first, and its _a members belong to that tree's
// curve.
TEST(CurveHullTree, CrossingStringsMeetOnceAtTheCrossing) {
    StringHolder a({0, 0, 0, 2, 2, 0});
    StringHolder b({0, 2, 0, 2, 0, 0});
    TreeHolder ta, tb;
    ASSERT_EQ(build_curve_hull_tree_of(a.s, GCO_STRING, &ta.t), 0);
    ASSERT_EQ(build_curve_hull_tree_of(b.s, GCO_STRING, &tb.t), 0);
    const double ra[2] = {0, 1}, rb[2] = {0, 1};
    EXPECT_EQ(curve_tree_intersect(ta.t, tb.t, ra, rb, 1e-3), 0);
    const curve_pair_result* r = nullptr;
    ASSERT_EQ(count_results(ta.t, 1, &r), 1);
    EXPECT_NEAR(r->point_a[0], 1.0, 1e-7);
    EXPECT_NEAR(r->point_a[1], 1.0, 1e-7);
    EXPECT_NEAR(r->point_b[0], 1.0, 1e-7);
    EXPECT_NEAR(r->param_a, 0.5, 1e-7);
    EXPECT_NEAR(r->param_b, 0.5, 1e-7);
    EXPECT_EQ(r->read_mark, -1);
    // A segment holding a result is not tested again.
    EXPECT_EQ(curve_tree_intersect(ta.t, tb.t, ra, rb, 1e-3), 0);
    EXPECT_EQ(count_results(ta.t, 1, &r), 1);
}

// b starts 0.0005 above a's line, inside the tolerance of 1e-3, and gives code 2; the other string
// starts 0.01 above it and must give no result of any of the three codes.
TEST(CurveHullTree, NearMissWithinTheToleranceGivesTheClosestPoints) {
    StringHolder a({0, 0, 0, 2, 0, 0});
    StringHolder b({1, 0.0005, 0, 1, 2, 0});
    StringHolder far({1, 0.01, 0, 1, 2, 0});
    TreeHolder ta, tb, tf;
    ASSERT_EQ(build_curve_hull_tree_of(a.s, GCO_STRING, &ta.t), 0);
    ASSERT_EQ(build_curve_hull_tree_of(b.s, GCO_STRING, &tb.t), 0);
    ASSERT_EQ(build_curve_hull_tree_of(far.s, GCO_STRING, &tf.t), 0);
    const double ra[2] = {0, 1}, rb[2] = {0, 1};
    // b's tree goes first here, so point_b in the result is the foot on a, at (1, 0, 0).
    curve_tree_intersect(tb.t, ta.t, rb, ra, 1e-3);
    const curve_pair_result* r = nullptr;
    int found = count_results(tb.t, 2, &r);
    ASSERT_GE(found, 1);
    EXPECT_NEAR(r->distance, 0.0005, 1e-6);
    EXPECT_NEAR(r->point_b[0], 1.0, 1e-6);
    EXPECT_NEAR(r->point_b[1], 0.0, 1e-9);
    EXPECT_EQ(count_results(tb.t, 1, &r), 0);
    // Further than the tolerance: nothing.
    curve_tree_intersect(tf.t, ta.t, rb, ra, 1e-3);
    EXPECT_EQ(count_results(tf.t, 1, &r) + count_results(tf.t, 2, &r) + count_results(tf.t, 3, &r), 0);
}

// a starts at (1, 0, 0), the middle of b. The first leaf of a and the third of b's five are
// therefore the pair that holds the meeting point, at parameter 0 on a and 0.5 on b.
TEST(CurveHullTree, LeafStartOnTheOtherCurveReportsAtOnce) {
    StringHolder a({1, 0, 0, 1, 2, 0});
    StringHolder b({0, 0, 0, 2, 0, 0});
    TreeHolder ta, tb;
    ASSERT_EQ(build_curve_hull_tree_of(a.s, GCO_STRING, &ta.t), 0);
    ASSERT_EQ(build_curve_hull_tree_of(b.s, GCO_STRING, &tb.t), 0);
    ASSERT_EQ(subdivide_curve_segment(ta.t, 0), 0);
    ASSERT_EQ(subdivide_curve_segment(tb.t, 0), 0);
    curve_hull_segment& leaf_a = ta.t->segments[0].child->segments[0];
    curve_hull_segment& leaf_b = tb.t->segments[0].child->segments[2];
    const double ra[2] = {0, 1}, rb[2] = {0, 1};
    // The outputs start at -1, a value none of the checks below accepts, so an output that was
    // never written shows up as a failure.
    double pa = -1, pb = -1, xa[3], xb[3], d = -1;
    int32_t code = -1;
    ASSERT_EQ(segment_pair_closest_approach(ta.t, leaf_a, tb.t, leaf_b, ra, rb, 1e-3, &pa, &pb, xa, xb, &d, &code), 0);
    EXPECT_EQ(code, 1);
    EXPECT_DOUBLE_EQ(pa, 0.0);
    EXPECT_NEAR(pb, 0.5, 1e-12);
}

// The counterpart of the near miss above: there the close point is at b's parameter 0 and gives
// code 2, here it is at parameter 1, with a gap of 0.0004 against 1e-3.
TEST(CurveHullTree, TouchingAtTheEndOfTheSearchedRangeIsCodeThree) {
    // b ends just short of a's line, within the tolerance, and runs away.
    StringHolder a({0, 0, 0, 2, 0, 0});
    StringHolder b({1, 2, 0, 1, 0.0004, 0});
    TreeHolder ta, tb;
    ASSERT_EQ(build_curve_hull_tree_of(a.s, GCO_STRING, &ta.t), 0);
    ASSERT_EQ(build_curve_hull_tree_of(b.s, GCO_STRING, &tb.t), 0);
    const double ra[2] = {0, 1}, rb[2] = {0, 1};
    curve_tree_intersect(tb.t, ta.t, rb, ra, 1e-3);
    const curve_pair_result* r = nullptr;
    ASSERT_EQ(count_results(tb.t, 3, &r), 1);
    EXPECT_NEAR(r->param_a, 1.0, 1e-12);
}

// With all weights 1 the arch is x = 3t, y = 6t(1 - t). At x = 1.2 this gives t = 0.4 and y = 6 *
// 0.4 * 0.6 = 1.44, the values expected below.
TEST(CurveHullTree, PcurveCrossingAStringMeetsOnBoth) {
    // A cubic arch from (0, 0) to (3, 0) crossed by the line x = 1.2.
    const double pts[16] = {0, 0, 0, 1, 1, 2, 0, 1, 2, 2, 0, 1, 3, 0, 0, 1};
    struct PcurveHolder {
        gco_pcurve* c;
        ~PcurveHolder() { free_pcurve(&c); }
    } holder{create_pcurve(701, 3, 4, pts)};
    gco_pcurve* c = holder.c;
    StringHolder line({1.2, -1, 0, 1.2, 3, 0});
    TreeHolder tp, ts;
    ASSERT_EQ(build_curve_hull_tree_of(c, GCO_PCURVE, &tp.t), 0);
    ASSERT_EQ(build_curve_hull_tree_of(line.s, GCO_STRING, &ts.t), 0);
    double rp[2], rs[2];
    // The searched ranges are taken from the trees themselves, so both curves are searched over
    // their full length.
    hull_tree_range(tp.t, rp);
    hull_tree_range(ts.t, rs);
    // Both ways round: the string's tree first, then the pcurve's.
    curve_tree_intersect(ts.t, tp.t, rs, rp, 1e-4);
    const curve_pair_result* r = nullptr;
    ASSERT_EQ(count_results(ts.t, 1, &r), 1);
    EXPECT_NEAR(r->point_a[0], 1.2, 1e-9);
    EXPECT_NEAR(r->point_a[1], 1.44, 1e-7);
    double foot[3], t = 0, d = 1;
    // An independent check: the point found on the string is projected onto the pcurve, and both
    // the distance and the parameter must agree with the stored result.
    ASSERT_EQ(project_point_on_pcurve(c, r->point_a, 1e-9, foot, &t, &d), 0);
    EXPECT_LT(d, 1e-7);
    EXPECT_NEAR(t, r->param_b, 1e-6);
    // The crossing lies at t = 0.4, where two of the pcurve's leaves meet:
    // each may hold it (the face rows keep one crossing per place).
    curve_tree_intersect(tp.t, ts.t, rp, rs, 1e-4);
    const int found = count_results(tp.t, 1, &r);
    EXPECT_GE(found, 1);
    EXPECT_LE(found, 2);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->point_a[0], 1.2, 1e-7);
    EXPECT_NEAR(r->point_a[1], 1.44, 1e-7);
    EXPECT_NEAR(r->point_b[0], 1.2, 1e-12);
}

// The test fills in only start and end, each a point followed by a direction along x. a covers x
// from 0 to 1 and b from 5 to 6, so they share no stretch along their direction and the pair is
// rejected.
TEST(CurveHullTree, PairPreTestRejectsSegmentsSideBySide) {
    curve_hull_segment a, b;
    const double a0[6] = {0, 0, 0, 1, 0, 0}, a1[6] = {1, 0, 0, 1, 0, 0};
    const double b0[6] = {5, 1, 0, 1, 0, 0}, b1[6] = {6, 1, 0, 1, 0, 0};
    std::copy(a0, a0 + 6, a.start);
    std::copy(a1, a1 + 6, a.end);
    std::copy(b0, b0 + 6, b.start);
    std::copy(b1, b1 + 6, b.end);
    EXPECT_EQ(segment_pair_may_approach(a, b), 0);
    // Moved to x from 0.5 to 1.5, b now overlaps a between 0.5 and 1. The pair is kept although
    // the two still lie 1 apart in y.
    const double c0[6] = {0.5, 1, 0, 1, 0, 0}, c1[6] = {1.5, 1, 0, 1, 0, 0};
    std::copy(c0, c0 + 6, b.start);
    std::copy(c1, c1 + 6, b.end);
    EXPECT_EQ(segment_pair_may_approach(a, b), 1);
}

}  // namespace
