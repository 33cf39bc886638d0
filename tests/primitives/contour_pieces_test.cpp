// Contour and centre-line pieces: strings give straight pieces, B-splines one
// piece per knot span (repeated knots once), rational curves degree-7 pieces
// on the curve, trimmed curves are cut in the model first and counted as the
// pieces made; unsupported and unusable curves fail with their messages and
// leave nothing behind. Pieces are checked against the source curve evaluated
// at the matching parameters.
#include "primitives/contour_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/pcurve_eval.h"
#include "primitives/primitive_test_support.h"
#include "support/brep_test_solids.h"

namespace {

// Pieces freed at the end of the test.
struct ContourPieceList {
    // The list owns these pointers. Tests may copy them into other vectors for reading, but only
    // this list releases them.
    std::vector<gco_pcurve*> pieces;
    // A failed ASSERT returns from the test early, and the destructor still runs then, so the
    // pieces are released on that path too.
    ~ContourPieceList() { free_contour_pieces(&pieces); }
};

// Seven cubic poles (weight 1) over a bent polygon.
const std::vector<double> kContourCubicPoles = {0, 0, 0, 1,  1, 2, 0, 1, 2, 2, 1, 1, 3, 0,
                                                2, 1, 4, -1, 0, 1, 5, 1, 1, 1, 6, 0, 0, 1};

// The knot vector holds npoints + degree - 1 values, here 7 + 3 - 1 = 9, so each caller has to
// pass nine knots; only the bare pointer goes on and the size is not checked. Null extents give a
// curve with trim flag 0.
gco_pcurve* contour_cubic(const std::vector<double>& knots, const double* extents = nullptr) {
    const double origin[3] = {1, 2, 3};
    const double zero_extents[2] = {0, 0};
    return create_pcurve(702, 3, 7, kContourCubicPoles.data(), knots.data(), origin, extents ? 1 : 0,
                         extents ? extents : zero_extents, 0, 0, 0, 0, 0);
}

// A model of curves: ids returned by add.
struct ContourModel {
    PrimitiveModel model;
    int32_t add(int type, void* object) { return append_test_entity(&model.block, type, object, 'n'); }
    // Each section is a flat list of x, y, z triples, so six numbers make two points. An empty
    // outer list leaves a string without sections, which the tests of unusable curves rely on.
    // EXPECT is used in the loop because ASSERT needs a function that returns void.
    int32_t add_string(const std::vector<std::vector<double>>& sections) {
        gco_string* s = create_string(0);
        for (const auto& section : sections)
            EXPECT_NE(modify_string(&s, 1, static_cast<int>(section.size() / 3), section.data()), nullptr);
        return add(GCO_STRING, s);
    }
    // The pointer is read from the block at each call, and the tests ask for it after their last
    // add, so it covers all the curves they appended.
    gco_data* slots() { return model.block.gco_data; }
    // The cast is unchecked: the id must come from an add with GCO_PCURVE.
    gco_pcurve* pcurve(int32_t id) { return static_cast<gco_pcurve*>(model.block.gco_data[id].entity); }
};

// Every piece is a NURBS Bezier span of the degree on knots {0..0, 1..1}.
void expect_bezier_piece(const gco_pcurve* piece, int degree) {
    // The ASSERTs here leave only this helper, not the calling test; they guard the pointer and
    // the array reads that follow.
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->type, 'n');
    EXPECT_EQ(piece->degree, degree);
    ASSERT_EQ(piece->npoints, degree + 1);
    // With degree + 1 poles the knot count is (degree + 1) + degree - 1 = 2 * degree. Degree 1
    // must give {0, 1} and degree 3 {0, 0, 0, 1, 1, 1}, compared exactly.
    std::vector<double> knots(piece->knots, piece->knots + 2 * degree);
    std::vector<double> expected(static_cast<size_t>(degree), 0.0);
    expected.insert(expected.end(), static_cast<size_t>(degree), 1.0);
    EXPECT_EQ(knots, expected);
    // Poles are stored as four doubles with the weight last. Unit weights are demanded even for
    // pieces cut from a rational curve, so those pieces are polynomial and can only approximate
    // it.
    for (int i = 0; i <= degree; ++i) EXPECT_EQ(piece->points[4 * i + 3], 1.0);
    EXPECT_EQ(piece->trim_flag, 0);
    EXPECT_EQ(piece->extents[0], 0.0);
    EXPECT_EQ(piece->extents[1], 1.0);
    EXPECT_EQ(piece->uniform, 0);
    EXPECT_EQ(piece->rational, 0);
    EXPECT_EQ(piece->closed, 0);
    EXPECT_EQ(piece->iges_type, 0);
    EXPECT_EQ(piece->planar, 0);
}

// Piece k of the list covers the source's parameters [starts[k], starts[k + 1]].
void expect_pieces_follow(const gco_pcurve* source, const std::vector<gco_pcurve*>& pieces,
                          const std::vector<double>& starts, double tol) {
    // One more start than pieces is needed, since the loop reads starts[k + 1] for the last piece.
    ASSERT_EQ(starts.size(), pieces.size() + 1);
    for (size_t k = 0; k < pieces.size(); ++k) {
        for (double s : {0.0, 0.25, 0.5, 0.8, 1.0}) {
            // Each piece runs over 0..1, so s maps linearly into its source span: with starts {0,
            // 1, 2, 3, 4}, piece 2 at s = 0.25 is compared with the source at t = 2.25.
            const double t = starts[k] + s * (starts[k + 1] - starts[k]);
            double expected[3], got[3];
            ASSERT_EQ(eval_pcurve(source, 1, &t, 0, expected), 0);
            ASSERT_EQ(eval_pcurve(pieces[k], 1, &s, 0, got), 0);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], tol) << "piece " << k << " at " << s;
        }
    }
}

using ContourPiecesTest = PrimitiveLogTest;

TEST_F(ContourPiecesTest, StringsGiveStraightPiecesOfTheirFirstSection) {
    ContourModel m;
    // The second section lies far off at 40..50, so using it by mistake would change the piece
    // count or the chord.
    const int32_t a = m.add_string({{1, 2, 3, 4, 6, 3}, {40, 40, 40, 50, 50, 50}});
    // This section has three points but must still give one piece, from its first point to its
    // second; the third point, the origin, is left out.
    const int32_t b = m.add_string({{4, 6, 3, 4, 6, 8, 0, 0, 0}});
    const int32_t ids[2] = {a, b};
    ContourPieceList list;
    std::vector<int32_t> counts;
    ASSERT_EQ(split_sweep_contour(2, ids, m.slots(), &counts, &list.pieces), 0);
    EXPECT_EQ(counts, std::vector<int32_t>({1, 1}));
    ASSERT_EQ(list.pieces.size(), 2u);
    const double origins[2][3] = {{1, 2, 3}, {4, 6, 3}};
    // A straight piece keeps its first point as origin and its poles relative to that. For the
    // first string the chord is (4, 6, 3) - (1, 2, 3) = (3, 4, 0), so pole 0 is zero and pole 1,
    // at index 4, is the chord.
    const double chords[2][3] = {{3, 4, 0}, {0, 0, 5}};
    for (int k = 0; k < 2; ++k) {
        expect_bezier_piece(list.pieces[k], 1);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(list.pieces[k]->origin[c], origins[k][c]);
            EXPECT_EQ(list.pieces[k]->points[c], 0.0);
            EXPECT_EQ(list.pieces[k]->points[4 + c], chords[k][c]);
        }
    }
    EXPECT_EQ(log(), "");
}

struct ContourSplitCase {
    const char* name;
    std::vector<double> knots;
    // Holds one value more than the number of pieces, with repeated or merged knots listed once.
    std::vector<double> breaks;  // source parameters of the pieces' ends
    double tol;                  // the snapped knots move the curve by about their gap
};

TEST_F(ContourPiecesTest, CubicSplitsOncePerDistinctKnotSpan) {
    // Nine knots are needed in every row, so a repeated interior knot costs a span: {1, 2, 3}
    // gives four pieces, {1, 1, 2} three and {1, 1, 1} two. In the third row the gap of 1e-9 over
    // a range of 3 is about 3e-10 of the range, below the 1e-7 limit, so no sliver piece may
    // appear.
    const ContourSplitCase cases[] = {
        {"three distinct interior knots", {0, 0, 0, 1, 2, 3, 4, 4, 4}, {0, 1, 2, 3, 4}, 1e-12},
        {"a double interior knot", {0, 0, 0, 1, 1, 2, 3, 3, 3}, {0, 1, 2, 3}, 1e-12},
        {"knots closer than 1e-7 of the range", {0, 0, 0, 1, 1 + 1e-9, 2, 3, 3, 3}, {0, 1, 2, 3}, 1e-8},
        {"a triple interior knot", {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 1, 2}, 1e-12},
    };
    for (const ContourSplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ContourModel m;
        const int32_t id = m.add(GCO_PCURVE, contour_cubic(c.knots));
        ContourPieceList list;
        std::vector<int32_t> counts;
        ASSERT_EQ(split_sweep_contour(1, &id, m.slots(), &counts, &list.pieces), 0);
        ASSERT_EQ(list.pieces.size(), c.breaks.size() - 1);
        EXPECT_EQ(counts, std::vector<int32_t>({static_cast<int32_t>(list.pieces.size())}));
        for (const gco_pcurve* piece : list.pieces) {
            expect_bezier_piece(piece, 3);
            EXPECT_EQ(piece->origin[0], 1.0);
            EXPECT_EQ(piece->origin[1], 2.0);
            EXPECT_EQ(piece->origin[2], 3.0);
        }
        // The untrimmed model curve serves as its own reference here, after the split; a trimmed
        // one could not, because splitting cuts it in place.
        expect_pieces_follow(m.pcurve(id), list.pieces, c.breaks, c.tol);
    }
}

TEST_F(ContourPiecesTest, RationalArcGivesDegreeSevenPiecesOnTheArc) {
    // A circle of radius 2 about the origin in three rational quadratic spans
    // of 60 degrees.
    const double r = 2.0, third = std::atan(1.0) * 4.0 / 3.0, w = std::cos(third / 2.0);
    std::vector<double> poles;
    for (int k = 0; k <= 6; ++k) {
        // Even poles lie on the circle, at multiples of 60 degrees, with weight 1. Odd poles are
        // the tangent corners between them, at distance 2 / cos(30 degrees) = 2.309, with weight
        // cos(30 degrees) = 0.866.
        const double t = k * third / 2.0, weight = (k % 2 == 0) ? 1.0 : w;
        poles.insert(poles.end(), {r * std::cos(t) / weight, r * std::sin(t) / weight, 0.0, weight});
    }
    const std::vector<double> knots = {0, 0, third, third, 2 * third, 2 * third, 3 * third, 3 * third};
    // This array serves as the origin and also as the extents of an untrimmed curve.
    const double zero[3] = {0, 0, 0};
    ContourModel m;
    const int32_t id =
        m.add(GCO_PCURVE, create_pcurve(702, 2, 7, poles.data(), knots.data(), zero, 0, zero, 0, 1, 0, 2, 1));
    ContourPieceList list;
    ASSERT_EQ(split_pipe_centre_line(1, &id, m.slots(), &list.pieces), 0);
    ASSERT_EQ(list.pieces.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        expect_bezier_piece(list.pieces[k], 7);
        for (int i = 0; i <= 40; ++i) {
            const double s = i / 40.0;
            double p[3];
            ASSERT_EQ(eval_pcurve(list.pieces[k], 1, &s, 0, p), 0);
            // The degree-7 polynomial only approximates the circle between its ends, so the radius
            // gets a relative tolerance of 1e-6, while the end points below must match to 1e-12.
            EXPECT_NEAR(std::hypot(p[0], p[1]), r, 1e-6 * r) << k << " " << s;
            EXPECT_EQ(p[2], 0.0);
        }
        // The span's ends are the arc's points at its knots.
        double start[3], end[3];
        const double s0 = 0.0, s1 = 1.0;
        ASSERT_EQ(eval_pcurve(list.pieces[k], 1, &s0, 0, start), 0);
        ASSERT_EQ(eval_pcurve(list.pieces[k], 1, &s1, 0, end), 0);
        // The start angle reduces to third * k: piece 1 starts at x = 2 cos 60 = 1 and ends at y =
        // 2 sin 120 = 1.732.
        EXPECT_NEAR(start[0], r * std::cos(2.0 * third * k / 2.0), 1e-12);
        EXPECT_NEAR(end[1], r * std::sin(third * (k + 1)), 1e-12);
    }
}

TEST_F(ContourPiecesTest, TrimmedCurveIsCutInTheModelAndCountedAsMade) {
    // The cubic on 0..4 trimmed to 1.5..2.5: the spans 0..1 and 3..4 are left
    // out whole, so two pieces are made and the curve counts two.
    const std::vector<double> knots = {0, 0, 0, 1, 2, 3, 4, 4, 4};
    // Knot 2 is the only one strictly inside this range, so the cut falls into 1.5..2 and 2..2.5.
    const double extents[2] = {1.5, 2.5};
    ContourModel m;
    const int32_t line = m.add_string({{0, 0, 0, 1, 2, 3}});
    const int32_t id = m.add(GCO_PCURVE, contour_cubic(knots, extents));
    // A separate uncut copy is the reference, because the split changes the model's curve and
    // moves its knots to start at 0. It is never added to the model, so the test frees it.
    gco_pcurve* untrimmed = contour_cubic(knots);
    const int32_t ids[2] = {line, id};
    ContourPieceList list;
    std::vector<int32_t> counts;
    ASSERT_EQ(split_sweep_contour(2, ids, m.slots(), &counts, &list.pieces), 0);
    EXPECT_EQ(counts, std::vector<int32_t>({1, 2}));
    EXPECT_EQ(list.pieces.size(), 3u);
    // The model's curve stays cut: untrimmed, knots from 0.
    const gco_pcurve* cut = m.pcurve(id);
    EXPECT_EQ(cut->trim_flag, 0);
    EXPECT_EQ(cut->knots[0], 0.0);
    // Skips piece 0, which belongs to the string. The copy holds borrowed pointers only.
    const std::vector<gco_pcurve*> cubic_pieces(list.pieces.begin() + 1, list.pieces.end());
    expect_pieces_follow(untrimmed, cubic_pieces, {1.5, 2.0, 2.5}, 1e-9);
    free_pcurve(&untrimmed);
}

TEST_F(ContourPiecesTest, ConicFailsBeforeAnythingIsMade) {
    const std::vector<double> knots = {0, 0, 0, 1, 2, 3, 4, 4, 4};
    const double extents[2] = {1.5, 2.5};
    ContourModel m;
    const int32_t trimmed = m.add(GCO_PCURVE, contour_cubic(knots, extents));
    const int32_t conic = m.add(GCO_CONIC, create_conic(-1));
    // The trimmed curve comes first on purpose: it stays uncut only if all types are checked
    // before the first curve is worked on.
    const int32_t ids[2] = {trimmed, conic};
    ContourPieceList list;
    // The 42 is a marker that shows a failed call leaves the caller's counts untouched.
    std::vector<int32_t> counts = {42};
    EXPECT_EQ(split_sweep_contour(2, ids, m.slots(), &counts, &list.pieces), -1);
    EXPECT_TRUE(list.pieces.empty());
    EXPECT_EQ(counts, std::vector<int32_t>({42}));
    EXPECT_EQ(log(), "Error - unsupported curve for split contour - type 2\n");
    // The first curve was not trimmed either.
    EXPECT_EQ(m.pcurve(trimmed)->trim_flag, 1);
    EXPECT_EQ(split_pipe_centre_line(2, ids, m.slots(), &list.pieces), -1);
    EXPECT_TRUE(list.pieces.empty());
}

TEST_F(ContourPiecesTest, UnusableCurvesAreReportedByTheirId) {
    ContourModel m;
    const int32_t good = m.add_string({{0, 0, 0, 1, 0, 0}});
    const int32_t single = m.add_string({{1, 2, 3}});
    const int32_t none = m.add_string({});
    const int32_t empty_pcurve = m.add(GCO_PCURVE, create_pcurve(0));
    const int32_t empty_slot = m.add(GCO_STRING, nullptr);
    // In turn: one point only, no section, a B-spline created without data, a slot with a null
    // entity, and an id that is no slot at all.
    const int32_t cases[] = {single, none, empty_pcurve, empty_slot, -1};
    for (int32_t bad : cases) {
        SCOPED_TRACE(bad);
        // The usable string goes first, so its piece must not survive the failure of the second
        // curve.
        const int32_t ids[2] = {good, bad};
        // The log grows over all the cases, so its length is noted and only the text added by this
        // call is compared.
        const size_t before = log().size();
        ContourPieceList list;
        std::vector<int32_t> counts;
        EXPECT_EQ(split_sweep_contour(2, ids, m.slots(), &counts, &list.pieces), -1);
        EXPECT_TRUE(list.pieces.empty());
        EXPECT_TRUE(counts.empty());
        EXPECT_EQ(log().substr(before), "Error - contour curve " + std::to_string(bad) + " cannot be split\n");
    }
}

TEST_F(ContourPiecesTest, FailedTrimFreesThePiecesMadeBefore) {
    // The second curve keeps a sliver of 1e-9 of its cubic: too short to trim.
    const std::vector<double> knots = {0, 0, 0, 1, 2, 3, 4, 4, 4};
    const double extents[2] = {2.0, 2.0 + 1e-9};
    ContourModel m;
    const int32_t first = m.add(GCO_PCURVE, contour_cubic(knots));
    const int32_t sliver = m.add(GCO_PCURVE, contour_cubic(knots, extents));
    const int32_t ids[2] = {first, sliver};
    ContourPieceList list;
    // The first curve alone is worth four pieces; none of them may remain in the list when the
    // second fails.
    EXPECT_EQ(split_pipe_centre_line(2, ids, m.slots(), &list.pieces), -1);
    EXPECT_TRUE(list.pieces.empty());
    const std::string text = log();
    const std::string tail = "Pipe centre line curve cannot be trimmed\nError in conversion\n";
    // Without this check the unsigned subtraction below would wrap for a short log and substr
    // would throw. Only the tail is compared, so lines logged earlier in the conversion do not
    // matter.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(ContourPiecesTest, NoCurvesGiveNoPieces) {
    ContourModel m;
    ContourPieceList list;
    // The stale entry must go: a successful call with no curves empties counts, unlike a failed
    // one, which leaves them alone. A null id array is accepted with a count of 0.
    std::vector<int32_t> counts = {3};
    EXPECT_EQ(split_sweep_contour(0, nullptr, m.slots(), &counts, &list.pieces), 0);
    EXPECT_TRUE(list.pieces.empty());
    EXPECT_TRUE(counts.empty());
}

}  // namespace
