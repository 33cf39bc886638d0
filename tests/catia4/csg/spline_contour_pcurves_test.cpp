// CATIA spline curves of a contour as pcurves: the segments of the span the
// curve uses become one pcurve each, in curve order (a span running over the
// end of the curve goes on with its first segments), and tangent-continuous
// neighbours are joined. Curves are written by the test-only spline writer
// and extracted from the opened model as the contour reader extracts them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "catia4/brep/brep_read_test_support.h"
#include "catia4/csg/spline_contour_pcurves.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/xmat.h"
#include "gco/objects/pcurve.h"
#include "geometry/pcurve_eval.h"
#include "support/catia_spline_writer.h"

namespace {

using ScpPoint = std::array<double, 3>;

// Three cubic arcs meeting with tangent legs of different lengths.
std::vector<CatiaWriterSegment> scp_tangent_chain() {
    return {catia_cubic_bezier_segment({0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}),
            catia_cubic_bezier_segment({3, 1, 0}, {5, 1, 0}, {6, 3, 1}, {7, 4, 1}),
            catia_cubic_bezier_segment({7, 4, 1}, {7.5, 4.5, 1}, {9, 4, 0}, {10, 0, 0})};
}

// n cubic arcs around the square of side 10, meeting at its corners (a
// closed curve for n = 4).
std::vector<CatiaWriterSegment> scp_corner_chain(int n) {
    const ScpPoint corners[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    std::vector<CatiaWriterSegment> out;
    for (int i = 0; i < n; ++i) {
        const ScpPoint& a = corners[i];
        const ScpPoint& b = corners[i + 1];
        ScpPoint p1, p2;
        for (int k = 0; k < 3; ++k) {
            p1[k] = a[k] + (b[k] - a[k]) / 3.0;
            p2[k] = a[k] + 2.0 * (b[k] - a[k]) / 3.0;
        }
        p1[2] = 1.0;  // bowed out of the plane so that each arc is a true cubic
        out.push_back(catia_cubic_bezier_segment(a, p1, p2, b));
    }
    return out;
}

// The segment's point at t from its power form.
ScpPoint scp_segment_point(const CatiaWriterSegment& s, double t) {
    ScpPoint out{};
    const std::vector<double>* c[3] = {&s.x, &s.y, &s.z};
    for (int k = 0; k < 3; ++k) {
        double v = 0.0;
        for (size_t i = c[k]->size(); i-- > 0;) v = v * t + (*c[k])[i];
        out[k] = v;
    }
    return out;
}

ScpPoint scp_curve_point(const gco_pcurve* c, double t) {
    ScpPoint out{};
    EXPECT_EQ(eval_pcurve(c, 1, &t, 0, out.data()), 0);
    return out;
}

double scp_gap(const ScpPoint& a, const ScpPoint& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

class SplineContourPcurvesTest : public BrepTest {
protected:
    void TearDown() override {
        for (gco_pcurve*& c : pcurves_) {
            if (c) free_pcurve(&c);
        }
        BrepTest::TearDown();
    }
    // Writes a model of the one curve, extracts its data and converts it:
    // spline_to_pcurves' result (-99 when the model does not open).
    int convert(const CatiaWriterEntity& curve) {
        for (gco_pcurve*& c : pcurves_) {
            if (c) free_pcurve(&c);
        }
        pcurves_.clear();
        CatiaWriterModel m;
        m.entities.push_back(curve);
        if (!open_model(m)) return -99;
        int32_t model = 1, entity = number(0), type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0,
                from_mode = 0;
        if (entity_info(&model, &entity, &type, &subtype, &size, &layer, &shown, &colour, &from_mode) != 0) return -99;
        EXPECT_EQ(type, 3);
        std::vector<XmatCell> cells(500);
        if (dr_cat_data_buffer(model, entity, size, cells) != 0) return -99;
        count_ = -1;
        return spline_to_pcurves(cells.data(), size, &count_, &pcurves_);
    }
    int32_t count_ = 0;
    std::vector<gco_pcurve*> pcurves_;
};

TEST_F(SplineContourPcurvesTest, WholeTangentSplineBecomesOneCubicWithDoubleJunctionKnots) {
    const std::vector<CatiaWriterSegment> segments = scp_tangent_chain();
    ASSERT_EQ(convert(catia_spline_span(segments, 1, 3, 0.0, 1.0)), 0);
    ASSERT_EQ(count_, 1);
    ASSERT_EQ(pcurves_.size(), 1u);
    const gco_pcurve* c = pcurves_[0];
    EXPECT_EQ(c->type, 'n');
    EXPECT_EQ(c->degree, 3);
    EXPECT_EQ(c->npoints, 8);
    EXPECT_EQ(c->trim_flag, 0);
    // Knots 0 0 0 a a b b c c c: the junctions have multiplicity 2.
    const double* k = c->knots;
    EXPECT_TRUE(k[0] == 0.0 && k[1] == 0.0 && k[2] == 0.0);
    EXPECT_TRUE(k[3] == k[4] && k[4] > k[2]);
    EXPECT_TRUE(k[5] == k[6] && k[5] > k[4]);
    EXPECT_TRUE(k[7] == k[8] && k[8] == k[9] && k[7] > k[6]);
    // Each segment lies on its knot interval.
    const double bounds[4] = {0.0, k[3], k[5], k[9]};
    for (int s = 0; s < 3; ++s) {
        for (double t : {0.0, 0.3, 0.5, 1.0}) {
            const ScpPoint want = scp_segment_point(segments[static_cast<size_t>(s)], t);
            const ScpPoint got = scp_curve_point(c, bounds[s] + t * (bounds[s + 1] - bounds[s]));
            EXPECT_LT(scp_gap(want, got), 1e-9) << "segment " << s << " at " << t;
        }
    }
}

TEST_F(SplineContourPcurvesTest, SegmentsMeetingAtCornersStaySeparate) {
    const std::vector<CatiaWriterSegment> segments = scp_corner_chain(3);
    ASSERT_EQ(convert(catia_spline_span(segments, 1, 3, 0.0, 1.0)), 0);
    ASSERT_EQ(count_, 3);
    for (int s = 0; s < 3; ++s) {
        const gco_pcurve* c = pcurves_[static_cast<size_t>(s)];
        EXPECT_EQ(c->degree, 3);
        EXPECT_EQ(c->npoints, 4);
        EXPECT_EQ(c->trim_flag, 0);
        // Origin at the segment's start, knots 0 0 0 L L L.
        EXPECT_LT(scp_gap({c->origin[0], c->origin[1], c->origin[2]}, scp_segment_point(segments[s], 0.0)), 1e-12);
        const double length = c->knots[3];
        EXPECT_GT(length, 0.0);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(c->knots[j], 0.0);
        for (int j = 3; j < 6; ++j) EXPECT_EQ(c->knots[j], length);
        EXPECT_LT(scp_gap(scp_curve_point(c, 0.4 * length), scp_segment_point(segments[s], 0.4)), 1e-9);
    }
}

// From the middle of segment 2 to the middle of segment 3 of four: two
// pcurves, the first trimmed at its start, the last at its end.
TEST_F(SplineContourPcurvesTest, ClippedSpanTrimsItsEndSegments) {
    const std::vector<CatiaWriterSegment> segments = scp_corner_chain(4);
    ASSERT_EQ(convert(catia_spline_span(segments, 2, 3, 0.5, 0.25)), 0);
    ASSERT_EQ(count_, 2);
    const gco_pcurve* a = pcurves_[0];
    const gco_pcurve* b = pcurves_[1];
    EXPECT_EQ(a->trim_flag, 1);
    EXPECT_EQ(b->trim_flag, 1);
    EXPECT_DOUBLE_EQ(a->extents[0], 0.5 * a->knots[3]);
    EXPECT_DOUBLE_EQ(a->extents[1], a->knots[3]);
    EXPECT_DOUBLE_EQ(b->extents[0], 0.0);
    EXPECT_DOUBLE_EQ(b->extents[1], 0.25 * b->knots[3]);
    EXPECT_LT(scp_gap(scp_curve_point(a, a->extents[0]), scp_segment_point(segments[1], 0.5)), 1e-9);
    EXPECT_LT(scp_gap(scp_curve_point(b, b->extents[1]), scp_segment_point(segments[2], 0.25)), 1e-9);
}

// Segment 4 of a closed curve of four runs on into segments 1 and 2.
TEST_F(SplineContourPcurvesTest, SpanOverTheEndContinuesFromTheFirstSegment) {
    const std::vector<CatiaWriterSegment> segments = scp_corner_chain(4);
    ASSERT_EQ(convert(catia_spline_span(segments, 4, 6, 0.25, 0.75)), 0);
    ASSERT_EQ(count_, 3);
    const int order[3] = {3, 0, 1};
    for (int i = 0; i < 3; ++i) {
        const gco_pcurve* c = pcurves_[static_cast<size_t>(i)];
        const CatiaWriterSegment& s = segments[static_cast<size_t>(order[i])];
        const double start = i == 0 ? 0.25 : 0.0, end = i == 2 ? 0.75 : 1.0;
        const double length = c->knots[3];
        EXPECT_EQ(c->trim_flag, i == 1 ? 0 : 1);
        EXPECT_LT(scp_gap(scp_curve_point(c, c->extents[0]), scp_segment_point(s, start)), 1e-9) << i;
        EXPECT_LT(scp_gap(scp_curve_point(c, c->extents[1]), scp_segment_point(s, end)), 1e-9) << i;
        EXPECT_NEAR(c->extents[1] - c->extents[0], (end - start) * length, 1e-12);
    }
}

TEST_F(SplineContourPcurvesTest, EndSegmentBeforeTheStartOneGivesNoPcurve) {
    for (int last : {2, 1}) {
        SCOPED_TRACE(last);
        ASSERT_EQ(convert(catia_spline_span(scp_corner_chain(3), 3, last, 0.5, 0.5)), 0);
        EXPECT_EQ(count_, 0);
        EXPECT_TRUE(pcurves_.empty());
    }
}

// Damaged curves: segment numbers that do not fit the segments, and a
// segment of one coefficient (no curve of degree 0).
TEST_F(SplineContourPcurvesTest, DamagedCurvesAreRefused) {
    struct Case {
        const char* name;
        int first, last;
        bool constant_segment;
    };
    const Case cases[] = {
        {"start 0", 0, 2, false},
        {"start past the count", 4, 4, false},
        {"end past twice the count", 2, 7, false},
        {"order 1", 1, 3, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<CatiaWriterSegment> segments = scp_corner_chain(3);
        if (k.constant_segment) segments[1] = CatiaWriterSegment{{10}, {0}, {0}};
        ASSERT_EQ(convert(catia_spline_span(segments, k.first, k.last, 0.0, 1.0)), -1);
        EXPECT_TRUE(pcurves_.empty());
    }
}

}  // namespace
