// Split of a curve entity at a parameter: the piece before the parameter in
// the curve's own slot, the piece after it in the new slot, with copies of
// the header, attributes and he_id; a string that is not one straight line is
// refused. A table of strings, pcurves and conics checks that the pieces meet
// at the split point and together reproduce the original curve. Also the
// (u, v) box of a pcurve and the in-place sort of parameter values.
#include "geometry/curve_entity_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_dispatch.h"
#include "support/brep_test_solids.h"
#include "support/test_constants.h"

namespace {

// Identity axes, the same whether read by rows or by columns, so no test here depends on how a
// rotated frame is stored.
const double kSplitFrame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The centre lies off the origin on all three axes, so in the table test a piece that lost or
// changed its centre would miss the original curve.
gco_conic* arc(double r, double a0, double a1) {
    const double centre[3] = {1, 2, 3};
    return create_conic(200, centre, r, a0, a1, kSplitFrame);
}

// Two points make a single straight section, the one kind of string the split accepts; the string
// "line" rows and the quarter test rely on that.
gco_string* line(const double a[3], const double b[3]) {
    const double p[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    return create_string(301, 2, p, 304);
}

// A rational cubic NURBS of 6 points on knots 0 .. 3 (the outermost left out).
gco_pcurve* nurbs() {
    // Four values per control point: x, y, z and weight. The weights 0.8, 1.2 and 0.9 differ from
    // 1, so a split that treated the curve as polynomial would leave the original.
    const double pts[24] = {0, 0, 0, 1, 1, 2, 0, 0.8, 2, 3, 1, 1.2, 4, 2, 0, 1, 5, 0, 2, 0.9, 7, 1, 1, 1};
    // Eight knots are 6 points + degree 3 - 1. The end knots stand three times, so the curve's
    // range is 0 to 3 with inner knots at 1 and 2.
    const double knots[8] = {0, 0, 0, 1, 2, 3, 3, 3};
    const double origin[3] = {0.5, -1, 2};
    return create_pcurve(702, 3, 6, pts, knots, origin, 0, nullptr, 0, 1, 0, 0, 0);
}

class CurveEntitySplit : public ::testing::Test {
protected:
    void SetUp() override { block_ = make_test_block(16); }
    void TearDown() override { free_gco_block(&block_); }
    int32_t put(int type, void* object) { return append_test_entity(&block_, type, object); }
    // An empty slot counted as used, for the second piece.
    int32_t empty_slot() {
        // The next id is the present count. Growing comes before the increment, so the counted
        // slot exists. The tests fetch object pointers only after this call, so growing cannot
        // leave them holding stale ones.
        const int32_t id = block_.num_ents;
        if (id >= block_.max_ents) grow_gco_block(&block_, 8);
        // Counting the slot is what makes it a valid target: an id equal to num_ents is refused,
        // as the test of bad ids shows.
        ++block_.num_ents;
        return id;
    }
    std::vector<double> point(int32_t id, double fraction) {
        std::vector<double> p(3);
        EXPECT_EQ(eval_gco_curve(block_.gco_data, id, 1, &fraction, 1, p.data()), 0);
        return p;
    }
    gco_block block_{};
};

// The split point is 0 + 0.25 * 10 = 2.5 on x. Both 0.25 and 2.5 are exact in binary, so the
// points are compared with == and no tolerance.
TEST_F(CurveEntitySplit, ALineSplitAtAQuarterKeepsTheFirstQuarterInItsSlot) {
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    const int32_t id = put(GCO_STRING, line(a, b));
    const int32_t next = empty_slot();
    ASSERT_EQ(split_string_entity_at(&block_, id, next, 0.25), 0);
    const gco_string* first = object<gco_string>(block_, id);
    const gco_string* second = object<gco_string>(block_, next);
    ASSERT_NE(second, nullptr);
    const std::vector<double> p0(first->sections[0].points, first->sections[0].points + 6);
    const std::vector<double> p1(second->sections[0].points, second->sections[0].points + 6);
    EXPECT_EQ(p0, (std::vector<double>{0, 0, 0, 2.5, 0, 0}));
    EXPECT_EQ(p1, (std::vector<double>{2.5, 0, 0, 10, 0, 0}));
    EXPECT_EQ(slot_entity_type(block_.gco_data, next), GCO_STRING);
}

// The conic is split at an angle in radians, not at a fraction: 0 to pi cut at pi / 2 gives two
// quarter turns. The he_id and the attribute are set before the split, because the new slot gets
// them from the old one during it.
TEST_F(CurveEntitySplit, AnArcSplitAtHalfPiKeepsOneHeIdAndEqualAttributeCopies) {
    const int32_t id = put(GCO_CONIC, arc(2.0, 0.0, kPi));
    const double tol[2] = {0.25, 0.5};
    ASSERT_EQ(attach_double_attribute(block_.gco_data, id, 5001, "EDGE_TOL", 2, tol), 0);
    block_.gco_data[id].he_id = 4711;
    const int32_t next = empty_slot();
    ASSERT_EQ(split_conic_entity_at(&block_, id, next, kPi / 2), 0);
    const gco_conic* first = object<gco_conic>(block_, id);
    const gco_conic* second = object<gco_conic>(block_, next);
    EXPECT_DOUBLE_EQ(first->start_angle, 0.0);
    EXPECT_DOUBLE_EQ(first->end_angle, kPi / 2);
    EXPECT_DOUBLE_EQ(second->start_angle, kPi / 2);
    EXPECT_DOUBLE_EQ(second->end_angle, kPi);
    EXPECT_EQ(block_.gco_data[next].he_id, 4711);
    ASSERT_NE(block_.gco_data[next].attributes, nullptr);
    // Equal contents are not enough: with one list shared by two slots, a change made through one
    // would show in the other. The loop below then reads the same row from both.
    EXPECT_NE(block_.gco_data[next].attributes, block_.gco_data[id].attributes);
    for (const int32_t slot : {id, next}) {
        int32_t key = 0;
        char type = 0;
        int count = 0;
        ASSERT_EQ(get_attribute_row_info(block_.gco_data, slot, 0, &key, &type, &count), 0);
        EXPECT_EQ(key, 5001);
        EXPECT_EQ(type, 'd');
        ASSERT_EQ(count, 2);
        double values[2] = {0, 0};
        int n = 2;
        ASSERT_EQ(get_attribute_doubles(block_.gco_data, slot, 0, &n, values), 0);
        EXPECT_EQ(values[0], 0.25);
        EXPECT_EQ(values[1], 0.5);
    }
}

// The points turn a corner at (1, 0, 0), so the string has two spans. The refusal must come before
// anything is written: the new slot has neither header nor entity, and the old string still has
// its three points.
TEST_F(CurveEntitySplit, AThreePointStringIsRefusedAndTheNewSlotStaysEmpty) {
    const double p[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    const int32_t id = put(GCO_STRING, create_string(301, 3, p, 304));
    const int32_t next = empty_slot();
    EXPECT_EQ(split_string_entity_at(&block_, id, next, 0.5), -1);
    EXPECT_EQ(block_.gco_data[next].header, nullptr);
    EXPECT_EQ(block_.gco_data[next].entity, nullptr);
    EXPECT_EQ(object<gco_string>(block_, id)->sections[0].num_points, 3);
}

TEST_F(CurveEntitySplit, BadIdsOrATargetInUseAreRefusedWithNothingChanged) {
    const int32_t id = put(GCO_CONIC, arc(1.0, 0.0, kPi));
    const int32_t other = put(GCO_CONIC, arc(1.0, 0.0, kPi));
    EXPECT_EQ(split_conic_entity_at(&block_, id, other, 1.0), -1);            // target holds an entity
    // num_ents is one past the last used id, so this is the smallest id that is too high.
    EXPECT_EQ(split_conic_entity_at(&block_, id, block_.num_ents, 1.0), -1);  // beyond the used slots
    EXPECT_EQ(split_conic_entity_at(&block_, id, -2, 1.0), -1);
    // Source and target are the same slot; the second piece would overwrite the first.
    EXPECT_EQ(split_conic_entity_at(&block_, id, id, 1.0), -1);
    const int32_t next = empty_slot();
    EXPECT_EQ(split_pcurve_entity_at(&block_, id, next, 1.0), -1);            // not a pcurve
    // NaN compares false with every number, so a check of the form t < start or t > end would not
    // catch it; it must still be refused.
    EXPECT_EQ(split_conic_entity_at(&block_, id, next, std::nan("")), -1);
    EXPECT_EQ(split_conic_entity_at(nullptr, id, next, 1.0), -1);
    EXPECT_EQ(object<gco_conic>(block_, id)->end_angle, kPi);
    EXPECT_EQ(block_.gco_data[next].entity, nullptr);
}

// 1.2 lies inside the span from knot 1 to knot 2. Only the lengths 1.2 and 3 - 1.2 = 1.8 are
// checked, so the test does not fix where each piece's own range begins.
TEST_F(CurveEntitySplit, AnUntrimmedPcurveOnKnotsZeroToThreeSplitAtOnePointTwo) {
    const int32_t id = put(GCO_PCURVE, nurbs());
    const int32_t next = empty_slot();
    ASSERT_EQ(split_pcurve_entity_at(&block_, id, next, 1.2), 0);
    double s = 0, e = 0;
    ASSERT_EQ(get_gco_curve_extents(block_.gco_data, id, &s, &e), 0);
    EXPECT_NEAR(e - s, 1.2, 1e-12);
    ASSERT_EQ(get_gco_curve_extents(block_.gco_data, next, &s, &e), 0);
    EXPECT_NEAR(e - s, 1.8, 1e-12);
}

// Every row: the original curve, a parameter of its range; the two pieces
// meet at the split point and follow the original on either side of it.
TEST_F(CurveEntitySplit, PiecesOfStringsPcurvesAndConicsReproduceTheOriginal) {
    // make is a factory because each row needs two equal curves: one is split in place, the other
    // stays whole for comparison. t is in the curve's own parameter, not a fraction of its range.
    struct Row {
        std::string name;
        int type;
        std::function<void*()> make;
        double t;
    };
    const double a[3] = {-1, 2, 5}, b[3] = {3, -4, 6};
    const double centre[3] = {0, 0, 0};
    // The cases include a cut close to an end, a full ellipse, and NURBS cuts both on an existing
    // knot (2.0) and between knots (0.35), where the knot has to be inserted a different number of
    // times.
    const std::vector<Row> rows = {
        {"line", GCO_STRING, [&] { return static_cast<void*>(line(a, b)); }, 0.7},
        {"line near start", GCO_STRING, [&] { return static_cast<void*>(line(a, b)); }, 1e-3},
        {"arc", GCO_CONIC, [] { return static_cast<void*>(arc(3.0, -0.5, 2.5)); }, 0.3},
        {"ellipse", GCO_CONIC,
         [&] { return static_cast<void*>(create_conic(204, centre, 0.4, 5.0, 2.0, 0.0, 2 * kPi, kSplitFrame)); }, 4.0},
        {"nurbs at a knot", GCO_PCURVE, [] { return static_cast<void*>(nurbs()); }, 2.0},
        {"nurbs inside a span", GCO_PCURVE, [] { return static_cast<void*>(nurbs()); }, 0.35},
    };
    for (const Row& row : rows) {
        gco_block block = make_test_block(8);
        const int32_t original = append_test_entity(&block, row.type, row.make());
        const int32_t id = append_test_entity(&block, row.type, row.make());
        const int32_t next = block.num_ents++;
        double S = 0, E = 0;
        // The range is read before the split, since afterwards slot id covers only the first
        // piece.
        ASSERT_EQ(get_gco_curve_extents(block.gco_data, id, &S, &E), 0) << row.name;
        // Starting from -1 makes a row whose type matches none of the three branches fail instead
        // of passing untested.
        int status = -1;
        if (row.type == GCO_STRING) status = split_string_entity_at(&block, id, next, row.t);
        if (row.type == GCO_CONIC) status = split_conic_entity_at(&block, id, next, row.t);
        if (row.type == GCO_PCURVE) status = split_pcurve_entity_at(&block, id, next, row.t);
        ASSERT_EQ(status, 0) << row.name;
        // For the arc from -0.5 to 2.5 cut at 0.3 this is 0.8 / 3, about 0.267.
        const double split = (row.t - S) / (E - S);   // the split as a fraction of the original range
        auto at = [&](int32_t slot, double f) {
            std::vector<double> p(3);
            EXPECT_EQ(eval_gco_curve(block.gco_data, slot, 1, &f, 1, p.data()), 0) << row.name;
            return p;
        };
        // Infinite bounds of the opposite sign let the first sample set both; the box of 21
        // samples on the uncut curve gives its size.
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (int k = 0; k <= 20; ++k) {
            const std::vector<double> p = at(original, k / 20.0);
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min(lo[c], p[c]);
                hi[c] = std::max(hi[c], p[c]);
            }
        }
        const double size = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
        // The tolerance grows with the curve. The line spans 4, 6 and 1, so its size is sqrt(53),
        // about 7.28, and the tolerance about 7.3e-11.
        const double tol = 1e-12 * size * 10;
        const std::vector<double> end1 = at(id, 1.0), start2 = at(next, 0.0), there = at(original, split);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(end1[c], start2[c], tol) << row.name;
            EXPECT_NEAR(end1[c], there[c], tol) << row.name;
        }
        // Points are compared at matching fractions, so the pieces must keep the original's
        // parametrisation and not just its shape. With split = 0.4 and f = 0.5, the first piece is
        // held against fraction 0.2 of the original and the second against 0.7.
        for (int k = 0; k <= 16; ++k) {
            const double f = k / 16.0;
            const std::vector<double> p1 = at(id, f), q1 = at(original, f * split);
            const std::vector<double> p2 = at(next, f), q2 = at(original, split + f * (1 - split));
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(p1[c], q1[c], tol) << row.name << " first piece at " << f;
                EXPECT_NEAR(p2[c], q2[c], tol) << row.name << " second piece at " << f;
            }
        }
        free_gco_block(&block);
    }
}

// The box is u min, v min, u max, v max. Control points reach from 0 to 7 in u and 0 to 3 in v;
// the origin (0.5, -1) shifts this to 0.5 .. 7.5 and -1 .. 2. The point with v = 3 has weight 1.2,
// so coordinates are taken without dividing by the weight.
TEST(PcurveUvBox, TheBoxOfTheControlPointsWithTheOrigin) {
    gco_pcurve* curve = nurbs();
    double box[4];
    ASSERT_EQ(pcurve_uv_box(curve, box), 0);
    EXPECT_EQ(box[0], 0.5);
    EXPECT_EQ(box[1], -1.0);
    EXPECT_EQ(box[2], 7.5);
    EXPECT_EQ(box[3], 2.0);
    free_pcurve(&curve);
    EXPECT_EQ(pcurve_uv_box(nullptr, box), -1);
}

// The duplicate 1 must survive the sort. The return value is checked on its own: 1 for sorted
// input, where the first pass exchanges nothing, equal neighbours included, and 0 for a count of
// zero.
TEST(SortDoublesAscending, ExchangeSortStopsAfterAPassWithoutExchange) {
    double v[4] = {3, 1, 2, 1};
    sort_doubles_ascending(v, 4);
    EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{1, 1, 2, 3}));
    double sorted[5] = {1, 2, 2, 4, 9};
    EXPECT_EQ(sort_doubles_ascending(sorted, 5), 1);
    EXPECT_EQ(sort_doubles_ascending(sorted, 0), 0);
}

}  // namespace
