// Joining of tangent-continuous pcurves: runs of neighbours whose end legs
// point the same way become one pcurve with junction knots of multiplicity
// degree - 1 that passes through the same points as the pcurves it replaces.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/pcurve.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_tangent_join.h"

namespace {

using TjPoint = std::array<double, 3>;

// A one-span NURBS pcurve of the Bezier points (knots: degree zeros, degree
// copies of `length`), its origin the first point; trimmed to [t0, t1] when given.
gco_pcurve* tj_bezier(const std::vector<TjPoint>& pts, double length, double t0 = -1.0, double t1 = -1.0) {
    const int p = static_cast<int>(pts.size()) - 1;
    std::vector<double> points, knots;
    for (const TjPoint& q : pts) {
        for (int k = 0; k < 3; ++k) points.push_back(q[k] - pts[0][k]);
        points.push_back(1.0);
    }
    for (int k = 0; k < p; ++k) knots.push_back(0.0);
    for (int k = 0; k < p; ++k) knots.push_back(length);
    const int trim = t0 >= 0.0 ? 1 : 0;
    const double extents[2] = {trim ? t0 : 0.0, trim ? t1 : length};
    return create_pcurve(702, p, p + 1, points.data(), knots.data(), pts[0].data(), trim, extents, 0, 0, 0, 0, 0);
}

TjPoint tj_at(const gco_pcurve* c, double t) {
    TjPoint out{};
    EXPECT_EQ(eval_pcurve(c, 1, &t, 0, out.data()), 0);
    return out;
}

double tj_distance(const TjPoint& a, const TjPoint& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The distinct stored knots and their multiplicities.
void tj_distinct(const gco_pcurve* c, std::vector<double>* values, std::vector<int>* mults) {
    values->clear();
    mults->clear();
    for (int k = 0; k < c->npoints + c->degree - 1; ++k) {
        if (!values->empty() && c->knots[k] == values->back()) {
            ++mults->back();
        } else {
            values->push_back(c->knots[k]);
            mults->push_back(1);
        }
    }
}

// Points of original pcurve i (on [0, length_i]) against the joined pcurve on
// its i-th knot interval.
void tj_expect_same_curve(const std::vector<gco_pcurve*>& originals, const gco_pcurve* joined) {
    std::vector<double> values;
    std::vector<int> mults;
    tj_distinct(joined, &values, &mults);
    ASSERT_EQ(values.size(), originals.size() + 1);
    for (size_t i = 0; i < originals.size(); ++i) {
        const gco_pcurve* c = originals[i];
        const double length = c->knots[c->degree];
        for (int s = 0; s <= 10; ++s) {
            const double u = s / 10.0;
            const TjPoint want = tj_at(c, u * length);
            const TjPoint got = tj_at(joined, values[i] + u * (values[i + 1] - values[i]));
            EXPECT_LT(tj_distance(want, got), 1e-9) << "pcurve " << i << " at " << u;
        }
    }
}

class PcurveTangentJoinTest : public ::testing::Test {
protected:
    void SetUp() override { reset_run_options(run_options); }
    void TearDown() override {
        for (gco_pcurve*& c : made_) {
            if (c) free_pcurve(&c);
        }
        for (gco_pcurve*& c : kept_) {
            if (c) free_pcurve(&c);
        }
        reset_run_options(run_options);
    }
    // Copies kept for comparison, and the list handed to the join.
    void add(gco_pcurve* c) {
        ASSERT_NE(c, nullptr);
        made_.push_back(c);
        gco_pcurve* holder = c;
        kept_.push_back(copy_pcurve(&holder));
    }
    int32_t join() {
        int32_t n = static_cast<int32_t>(made_.size());
        EXPECT_EQ(join_tangent_pcurves(made_.data(), &n), 0);
        for (size_t k = static_cast<size_t>(n); k < made_.size(); ++k) EXPECT_EQ(made_[k], nullptr);
        made_.resize(static_cast<size_t>(n));
        return n;
    }
    std::vector<gco_pcurve*> made_, kept_;
};

// Three cubic arcs whose junction legs point the same way but differ in
// length (ratios 2 and 0.5).
TEST_F(PcurveTangentJoinTest, ThreeTangentCubicsBecomeOneWithDoubleJunctionKnots) {
    add(tj_bezier({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}}, 3.0));
    add(tj_bezier({{3, 1, 0}, {5, 1, 0}, {6, 3, 1}, {7, 4, 1}}, 5.0));
    add(tj_bezier({{7, 4, 1}, {7.5, 4.5, 1}, {9, 4, 0}, {10, 0, 0}}, 2.0));
    ASSERT_EQ(join(), 1);
    const gco_pcurve* j = made_[0];
    EXPECT_EQ(j->degree, 3);
    // The junction points are dropped: 12 points less two per join.
    EXPECT_EQ(j->npoints, 8);
    std::vector<double> values;
    std::vector<int> mults;
    tj_distinct(j, &values, &mults);
    EXPECT_EQ(mults, (std::vector<int>{3, 2, 2, 3}));
    EXPECT_EQ(j->trim_flag, 0);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(j->origin[k], 0.0);
    tj_expect_same_curve(kept_, j);
}

// Pairs that must not join: a corner, another degree, ends that do not
// meet, a first leg of the second pcurve within the tolerance.
TEST_F(PcurveTangentJoinTest, PairsThatDoNotMeetTangentiallyStaySeparate) {
    struct Case {
        const char* name;
        std::vector<TjPoint> second;
    };
    const std::vector<Case> cases = {
        {"corner", {{3, 1, 0}, {3, 2, 0}, {4, 3, 0}, {5, 3, 0}}},
        {"degree", {{3, 1, 0}, {4, 1, 0}, {5, 2, 0}}},
        {"gap", {{3.01, 1, 0}, {4, 1, 0}, {5, 2, 0}, {6, 2, 0}}},
        {"short leg", {{3, 1, 0}, {3.0005, 1, 0}, {5, 2, 0}, {6, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        made_.clear();
        kept_.clear();
        SetUp();
        add(tj_bezier({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}}, 3.0));
        add(tj_bezier(c.second, 2.0));
        const gco_pcurve* first = made_[0];
        ASSERT_EQ(join(), 2);
        EXPECT_EQ(made_[0], first);
    }
}

// The tolerance is 0.001 mm in model units: a first leg of 0.0005, too short
// in a millimetre model, is long enough in an inch model (0.001 / 25.4).
TEST_F(PcurveTangentJoinTest, LegToleranceFollowsTheModelUnit) {
    run_options.units = 25.4;
    add(tj_bezier({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}}, 3.0));
    add(tj_bezier({{3, 1, 0}, {3.0005, 1, 0}, {5, 2, 0}, {6, 2, 0}}, 2.0));
    ASSERT_EQ(join(), 1);
    tj_expect_same_curve(kept_, made_[0]);
}

// Only the tangent pair in the middle joins; the outer pcurves stay as they
// were, in their places.
TEST_F(PcurveTangentJoinTest, OnlyTheRunOfTangentNeighboursIsReplaced) {
    add(tj_bezier({{0, -3, 0}, {0, -2, 0}, {0, -1, 0}, {0, 0, 0}}, 3.0));
    add(tj_bezier({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}}, 3.0));
    add(tj_bezier({{3, 1, 0}, {4, 1, 0}, {5, 2, 0}, {6, 2, 0}}, 3.0));
    add(tj_bezier({{6, 2, 0}, {6, 3, 0}, {6, 4, 0}, {6, 5, 0}}, 3.0));
    const gco_pcurve* outer_first = made_[0];
    const gco_pcurve* outer_last = made_[3];
    ASSERT_EQ(join(), 3);
    EXPECT_EQ(made_[0], outer_first);
    EXPECT_EQ(made_[2], outer_last);
    EXPECT_EQ(made_[1]->npoints, 6);
    tj_expect_same_curve({kept_[1], kept_[2]}, made_[1]);
}

// A trimmed start on the first pcurve and a trimmed end on the last one
// carry over: the joined pcurve starts and ends at the same points.
TEST_F(PcurveTangentJoinTest, TrimmedEndsOfTheListCarryOver) {
    add(tj_bezier({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}}, 3.0, 1.5, 3.0));
    add(tj_bezier({{3, 1, 0}, {5, 1, 0}, {6, 3, 1}, {7, 4, 1}}, 5.0, 0.0, 2.0));
    ASSERT_EQ(join(), 1);
    const gco_pcurve* j = made_[0];
    EXPECT_EQ(j->trim_flag, 1);
    EXPECT_DOUBLE_EQ(j->extents[0], 1.5);
    EXPECT_LT(tj_distance(tj_at(j, j->extents[0]), tj_at(kept_[0], 1.5)), 1e-9);
    EXPECT_LT(tj_distance(tj_at(j, j->extents[1]), tj_at(kept_[1], 2.0)), 1e-9);
}

TEST_F(PcurveTangentJoinTest, ASinglePcurveOrNoneIsLeftAlone) {
    int32_t n = 0;
    EXPECT_EQ(join_tangent_pcurves(nullptr, &n), 0);
    EXPECT_EQ(n, 0);
    add(tj_bezier({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}}, 3.0));
    const gco_pcurve* only = made_[0];
    ASSERT_EQ(join(), 1);
    EXPECT_EQ(made_[0], only);
}

}  // namespace
