// Conditioning of contours and pipe centre lines: joints within 0.1 mm closed
// at their midpoint and larger gaps refused (in millimetre and inch models),
// one-curve contours cut in two halves, conics and strings converted unless
// kept, tiny curves dropped, curves moved by both transforms in order, and
// everything fitted into the contour plane.
#include "catia4/csg/contour_conditioning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_test_support.h"
#include "support/test_constants.h"
#include "support/test_progress_file.h"

namespace {

// The xy plane as plane axes: origin 0, u = x, v = y (interleaved).
constexpr double kCcdXyAxes[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0};

// A block of slots grown through the block's own routine; frees what it holds.
class CcdBlock {
public:
    // The member initialisers run before this body, so grow_gco_block starts from a zeroed block
    // and adds n slots to it.
    explicit CcdBlock(int n) { grow_gco_block(&block, n); }
    ~CcdBlock() {
        // The loop runs over the capacity, not over num_ents, so it also reaches slots that the
        // code under test filled itself, such as the second half of a split curve. A slot with
        // just a header or just an entity is freed too.
        for (int i = 0; i < block.max_ents; ++i) {
            if (block.gco_data[i].header || block.gco_data[i].entity) free_gco_entity_slot(block.gco_data, i);
        }
        block.num_ents = 0;
        free_gco_block(&block);
    }
    // The destructor frees the slots, so a copied object would free the same entities a second
    // time.
    CcdBlock(const CcdBlock&) = delete;
    CcdBlock& operator=(const CcdBlock&) = delete;

    // Appends the object with a header of the given type; its id.
    int32_t add(int type, void* object) {
        // A full block grows by one slot, so the size given to the constructor is a starting
        // capacity and not a limit. The growth comes before the slot reference is taken, which
        // keeps that reference inside the array as it stands afterwards.
        if (num_ents >= block.max_ents) grow_gco_block(&block, 1);
        const int32_t id = num_ents++;
        gco_data& s = block.gco_data[id];
        s.header = create_entity_header(601, type);
        s.entity = object;
        // The id differs from slot to slot (500, 501, ...), which lets a test see that a split-off
        // half carries the id of its source and not one of its own.
        s.he_id = 500 + id;
        s.tg_id = 0;
        return id;
    }
    gco_data* slots() { return block.gco_data; }
    int32_t type(int32_t id) const { return slot_entity_type(block.gco_data, id); }
    // Start and end (6 doubles) of the curve id.
    std::vector<double> ends(int32_t id) {
        // The NAN fill makes a failed evaluation visible later as well: a comparison with NAN is
        // false, so EXPECT_NEAR fails and ccd_has_end finds no match, where zeros could pass for
        // the origin.
        std::vector<double> e(6, NAN);
        EXPECT_EQ(gco_curve_end_points(block.gco_data, id, e.data()), 0) << "curve " << id;
        return e;
    }

    gco_block block{};
    // The number of slots handed out, kept apart from block.num_ents, which add() does not touch.
    // The split tests pass its address, so that new halves are counted here and later calls of
    // add() do not overwrite them.
    int32_t num_ents = 0;
};

// Takes x, y, z triples, so the point count is the length divided by three. The caller owns the
// result until it is given to CcdBlock::add; strings that stay outside a block must be released
// with free_string.
gco_string* ccd_string(const std::vector<double>& xyz) {
    return create_string(301, static_cast<int>(xyz.size() / 3), xyz.data(), 304);
}
gco_string* ccd_segment(double x0, double y0, double x1, double y1, double z0 = 0, double z1 = 0) {
    return ccd_string({x0, y0, z0, x1, y1, z1});
}
// An arc in a plane of constant z = 0 about the centre (cx, cy), with angles in radians. For
// example r = 5 from -pi/2 to 0 about (20, 5) starts at (20, 0) and ends at (25, 5).
gco_conic* ccd_circle(double r, double start, double end, double cx = 0, double cy = 0) {
    const double vertex[3] = {cx, cy, 0};
    return create_conic(200, vertex, r, start, end, curve_test::kIdentity);
}

void ccd_expect_point(const double* got, double x, double y, double z, double tol = 1e-9) {
    EXPECT_NEAR(got[0], x, tol);
    EXPECT_NEAR(got[1], y, tol);
    EXPECT_NEAR(got[2], z, tol);
}

// Every curve ends where the next begins (and the last where the first
// begins when closed).
void ccd_expect_chained(CcdBlock& b, const std::vector<int32_t>& ids, int32_t count, bool closed) {
    for (int32_t i = 0; i < count; ++i) {
        if (!closed && i + 1 == count) break;
        const std::vector<double> a = b.ends(ids[i]);
        const std::vector<double> c = b.ends(ids[(i + 1) % count]);
        ccd_expect_point(&a[3], c[0], c[1], c[2]);
    }
}

// Whether some curve of the list starts or ends at (x, y, 0).
bool ccd_has_end(CcdBlock& b, const std::vector<int32_t>& ids, double x, double y) {
    for (int32_t id : ids) {
        const std::vector<double> e = b.ends(id);
        for (int k : {0, 3}) {
            if (std::fabs(e[k] - x) < 1e-9 && std::fabs(e[k + 1] - y) < 1e-9 && std::fabs(e[k + 2]) < 1e-9) return true;
        }
    }
    return false;
}

// Shared setup: the global run_options get known values, and messages go to a progress file that
// log() reads back. The options are global, so each test must put back what it found, or its unit
// and debug level would leak into the next one.
class ContourConditioning : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything can fail: when the ASSERT below stops SetUp, TearDown still runs
        // and copies saved_ back.
        saved_ = run_options;
        run_options.errors = 1;
        run_options.warnings = 1;
        run_options.info = 1;
        run_options.units = 1.0;
        run_options.keep_cntr_form = 0;
        run_options.debug_level = 0;
        ASSERT_TRUE(progress_.open("contour_conditioning_"));
    }
    void TearDown() override {
        progress_.close();
        run_options = saved_;
    }
    std::string log() const { return progress_.written(); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }

    // A closed 10 x 10 square of strings, counter-clockwise, whose third
    // corner (10, 10) is reached by the second side at (10, 10 - gap).
    std::vector<int32_t> square_with_gap(CcdBlock& b, double gap) {
        // Elements of a braced list are evaluated from left to right, so on an empty block the
        // sides get the ids 0 to 3 in contour order. With gap 0.05 the second side stops at (10,
        // 9.95) while the third starts at (10, 10).
        return {b.add(GCO_STRING, ccd_segment(0, 0, 10, 0)), b.add(GCO_STRING, ccd_segment(10, 0, 10, 10 - gap)),
                b.add(GCO_STRING, ccd_segment(10, 10, 0, 10)), b.add(GCO_STRING, ccd_segment(0, 10, 0, 0))};
    }

private:
    RunOptions saved_{};
    TestProgressFile progress_;
};

// ---- Joints ----------------------------------------------------------------------

struct CcdGapCase {
    double units;  // model unit in millimetres
    double gap;    // in model units
    bool joined;
};

class ContourConditioningGap : public ContourConditioning, public ::testing::WithParamInterface<CcdGapCase> {};

// One square per case, with the gap at a single corner. The unit is set before the call because
// the limit for a joint depends on it.
TEST_P(ContourConditioningGap, JoinsWithinTheToleranceAtTheMidpointElseRefuses) {
    const CcdGapCase& c = GetParam();
    run_options.units = c.units;
    CcdBlock b(8);
    std::vector<int32_t> ids = square_with_gap(b, c.gap);
    int32_t count = 4;
    double frame[12];
    const int status =
        prepare_contour(b.slots(), ids.data(), &count, 1, kCcdXyAxes, kIdentityPlacement, kIdentityPlacement, frame);
    // A refused contour ends the case here, since the checks that follow describe a contour that
    // was joined.
    if (!c.joined) {
        EXPECT_EQ(status, -1);
        EXPECT_TRUE(logged("Error: gap in contour - non joined elements\n")) << log();
        return;
    }
    ASSERT_EQ(status, 0) << log();
    EXPECT_FALSE(logged("Error")) << log();
    ASSERT_EQ(count, 4);
    ccd_expect_chained(b, ids, count, true);
    // The open joint is closed at its midpoint; the other corners stay put
    // (the chain may run either way round).
    EXPECT_TRUE(ccd_has_end(b, ids, 10, 10 - c.gap / 2));
    EXPECT_TRUE(ccd_has_end(b, ids, 0, 0));
    EXPECT_TRUE(ccd_has_end(b, ids, 10, 0));
    EXPECT_TRUE(ccd_has_end(b, ids, 0, 10));
    for (int32_t id : ids) EXPECT_EQ(b.type(id), GCO_PCURVE);
    // The frame holds four vectors of three doubles: origin, u, v and normal. For the xy axes the
    // normal is u x v = (0, 0, 1).
    ccd_expect_point(frame, 0, 0, 0);
    ccd_expect_point(frame + 9, 0, 0, 1);
}

INSTANTIATE_TEST_SUITE_P(Tolerance, ContourConditioningGap,
                         ::testing::Values(CcdGapCase{1.0, 0.05, true}, CcdGapCase{1.0, 0.2, false},
                                           CcdGapCase{1.0, 0.0, true}, CcdGapCase{25.4, 0.003, true},
                                           CcdGapCase{25.4, 0.005, false}, CcdGapCase{0.01, 0.09, true},
                                           CcdGapCase{0.01, 0.11, false}));

// The last side ends at (0, 10), ten units from the start. That is an error when the contour is
// flagged closed and no concern when it is open.
TEST_F(ContourConditioning, ClosingJointIsCheckedOnlyForAClosedContour) {
    for (int closed : {0, 1}) {
        // A new block for each pass, because conditioning rewrites the curves in place and the
        // second pass needs the original sides.
        CcdBlock b(8);
        // Three sides of a square: the contour does not come back to (0, 0).
        std::vector<int32_t> ids = {b.add(GCO_STRING, ccd_segment(0, 0, 10, 0)),
                                    b.add(GCO_STRING, ccd_segment(10, 0, 10, 10)),
                                    b.add(GCO_STRING, ccd_segment(10, 10, 0, 10))};
        int32_t count = 3;
        double frame[12];
        const int status = prepare_contour(b.slots(), ids.data(), &count, closed, kCcdXyAxes, kIdentityPlacement,
                                           kIdentityPlacement, frame);
        EXPECT_EQ(status, closed == 1 ? -1 : 0) << "closed " << closed;
    }
}

TEST_F(ContourConditioning, CurvesListedBackwardsAreReversedIntoOneChain) {
    CcdBlock b(8);
    // A square whose second and fourth sides are stored backwards; the
    // closing joint has a 0.06 gap at (0, 0).
    std::vector<int32_t> ids = {
        b.add(GCO_STRING, ccd_segment(0, 0, 10, 0)), b.add(GCO_STRING, ccd_segment(10, 10, 10, 0)),
        b.add(GCO_STRING, ccd_segment(10, 10, 0, 10)), b.add(GCO_STRING, ccd_segment(0, 0.06, 0, 10))};
    const std::vector<int32_t> before = ids;
    int32_t count = 4;
    double frame[12];
    ASSERT_EQ(
        prepare_contour(b.slots(), ids.data(), &count, 1, kCcdXyAxes, kIdentityPlacement, kIdentityPlacement, frame), 0)
        << log();
    // Reversal happens inside the curves; the list keeps its order, so an id still names the same
    // side afterwards.
    EXPECT_EQ(ids, before);
    ccd_expect_chained(b, ids, count, true);
    const std::vector<double> first = b.ends(ids[0]);
    // The fourth side leaves (0, 0.06) open against (0, 0), so the joint lands halfway at (0,
    // 0.03).
    ccd_expect_point(first.data(), 0, 0.03, 0);  // the first keeps its direction
    ccd_expect_point(&first[3], 10, 0, 0);
}

// The expected texts include the column padding, so a changed number width fails here. The second
// side is 10 - 0.2 = 9.8 long, and its joint with the first at (10, 0, 0) shows a gap of 0.
TEST_F(ContourConditioning, GapDebugLinesAtTheReaderDebugLevel) {
    run_options.debug_level = 21;
    CcdBlock b(8);
    std::vector<int32_t> ids = square_with_gap(b, 0.2);
    int32_t count = 4;
    double frame[12];
    EXPECT_EQ(
        prepare_contour(b.slots(), ids.data(), &count, 1, kCcdXyAxes, kIdentityPlacement, kIdentityPlacement, frame),
        -1);
    EXPECT_TRUE(logged("<FEAT> :   0 -        0        0        0         10          0          0\n")) << log();
    EXPECT_TRUE(logged("<FEAT> :   1 length      9.8\n")) << log();
    EXPECT_TRUE(logged("<FEAT> :   1        0       10          0          0\n")) << log();
    // The chain is turned round at the gap (an unplaced side meets its free
    // start), so the gap is met at the closing joint.
    EXPECT_TRUE(logged("<FEAT> :   0      0.2\nError: gap in contour - non joined elements\n")) << log();
}

// ---- Curves dropped, kept and converted -------------------------------------------

TEST_F(ContourConditioning, InsignificantCurveIsDroppedAndItsGapJudged) {
    run_options.debug_level = 21;
    CcdBlock b(8);
    // A 0.005 line between the second and third sides.
    std::vector<int32_t> ids = {
        b.add(GCO_STRING, ccd_segment(0, 0, 10, 0)), b.add(GCO_STRING, ccd_segment(10, 0, 10, 10)),
        b.add(GCO_STRING, ccd_segment(10, 10, 9.995, 10)), b.add(GCO_STRING, ccd_segment(10, 10, 0, 10)),
        b.add(GCO_STRING, ccd_segment(0, 10, 0, 0))};
    int32_t count = 5;
    double frame[12];
    ASSERT_EQ(
        prepare_contour(b.slots(), ids.data(), &count, 1, kCcdXyAxes, kIdentityPlacement, kIdentityPlacement, frame), 0)
        << log();
    ASSERT_EQ(count, 4);
    // The surviving ids are moved up over the dropped one, so the valid part is the first count
    // entries. With the tiny line gone, the second side's end (10, 10) is compared directly with
    // the fourth curve's start (10, 10), which leaves no gap.
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.begin() + 4), (std::vector<int32_t>{0, 1, 3, 4}));
    EXPECT_TRUE(logged("<FEAT> :   2 length    0.005- insignificant\n")) << log();
    ccd_expect_chained(b, ids, count, true);
}

// Both curves are 0.001 long and are dropped, so the count falls to 0. The caller gets -1 and a
// message of its own for this case, not a success with an empty contour.
TEST_F(ContourConditioning, ContourOfOnlyInsignificantCurvesIsRefused) {
    CcdBlock b(4);
    std::vector<int32_t> ids = {b.add(GCO_STRING, ccd_segment(0, 0, 0.001, 0)),
                                b.add(GCO_STRING, ccd_segment(0.001, 0, 0, 0))};
    int32_t count = 2;
    double frame[12];
    EXPECT_EQ(
        prepare_contour(b.slots(), ids.data(), &count, 1, kCcdXyAxes, kIdentityPlacement, kIdentityPlacement, frame),
        -1);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(logged("Error: contour without elements\n")) << log();
}

TEST_F(ContourConditioning, KeptFormsAreTransformedButConicsNeitherConvertedNorMoved) {
    for (int keep : {0, 1}) {
        run_options.keep_cntr_form = keep;
        CcdBlock b(4);
        // Upper half circle of radius 5 and its diameter, moved by (1, 2, 0).
        std::vector<int32_t> ids = {b.add(GCO_CONIC, ccd_circle(5, 0, kPi)),
                                    b.add(GCO_STRING, ccd_segment(-5, 0, 5, 0, 0, 0.02))};
        // A placement is nine rotation values followed by the translation, here (1, 2, 0).
        const double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 0};
        int32_t count = 2;
        double frame[12];
        ASSERT_EQ(prepare_contour(b.slots(), ids.data(), &count, 1, kCcdXyAxes, shift, kIdentityPlacement, frame), 0)
            << log();
        EXPECT_EQ(b.type(ids[0]), keep ? GCO_CONIC : GCO_PCURVE) << "keep " << keep;
        EXPECT_EQ(b.type(ids[1]), keep ? GCO_STRING : GCO_PCURVE) << "keep " << keep;
        const std::vector<double> arc = b.ends(0);
        // The arc's ends move from (5, 0) and (-5, 0) to (6, 2) and (-4, 2) in both passes, so a
        // conic that keeps its form still takes the placement.
        ccd_expect_point(arc.data(), 6, 2, 0);
        ccd_expect_point(&arc[3], -4, 2, 0);
        // The diameter's end, 0.02 above the arc's start, is joined and fitted
        // into the plane.
        const std::vector<double> diameter = b.ends(1);
        ccd_expect_point(&diameter[3], 6, 2, 0);
        ccd_expect_chained(b, ids, count, true);
    }
}

// The order shows in the numbers. Shifting first gives (10, 0) to (15, 0), and the turn then gives
// (0, 10) to (0, 15); turning first would end at (10, 0) to (10, 5).
TEST_F(ContourConditioning, TransformsApplyPrimitiveFirstAndPlaneByTheParentOnly) {
    CcdBlock b(2);
    std::vector<int32_t> ids = {b.add(GCO_STRING, ccd_segment(0, 0, 5, 0))};
    const double translate[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
    // Each group of three is the image of one axis: x goes to (0, 1, 0) and y to (-1, 0, 0).
    const double turn[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};  // 90 degrees about z
    int32_t count = 1;
    double frame[12];
    ASSERT_EQ(prepare_contour(b.slots(), ids.data(), &count, 0, kCcdXyAxes, translate, turn, frame), 0) << log();
    const std::vector<double> e = b.ends(ids[0]);
    ccd_expect_point(e.data(), 0, 10, 0);
    ccd_expect_point(&e[3], 0, 15, 0);
    // The plane takes the second placement alone, so its origin stays at 0; with the translation
    // included it would lie at (0, 10, 0). Its u and v turn with the parent.
    ccd_expect_point(frame, 0, 0, 0);
    ccd_expect_point(frame + 3, 0, 1, 0);
    ccd_expect_point(frame + 6, -1, 0, 0);
    ccd_expect_point(frame + 9, 0, 0, 1);
}

TEST_F(ContourConditioning, TrimmedLinesAreRebuiltOnTheirExtents) {
    CcdBlock b(4);
    const double ext[2] = {0.2, 0.8};
    // A NURBS line and a B-spline line from (0, 0) to (10, 0), both trimmed.
    gco_pcurve* nurbs = curve_test::nurbs(1, {0, 0, 0, 1, 10, 0, 0, 1}, {0, 1}, 0, ext);
    const double pts[8] = {0, 0, 0, 1, 10, 0, 0, 1};
    gco_pcurve* spline = create_pcurve(700, 1, 2, pts);
    ASSERT_TRUE(spline);
    // create_pcurve takes no trim range here, so the flag and the extents are set by hand to match
    // the NURBS line.
    spline->trim_flag = 1;
    spline->extents[0] = 0.2;
    spline->extents[1] = 0.8;
    for (gco_pcurve* c : {nurbs, spline}) {
        std::vector<int32_t> ids = {b.add(GCO_PCURVE, c)};
        int32_t count = 1;
        double frame[12];
        ASSERT_EQ(prepare_contour(b.slots(), ids.data(), &count, 0, kCcdXyAxes, kIdentityPlacement, kIdentityPlacement,
                                  frame),
                  0)
            << log();
        // Read through the original pointer, so the line has to be rebuilt within the same object.
        // The extents 0.2 and 0.8 on a line of length 10 give the new ends 2 and 8, and the trim
        // flag is cleared because the geometry itself now stops there.
        EXPECT_EQ(c->trim_flag, 0);
        const std::vector<double> e = b.ends(ids[0]);
        ccd_expect_point(e.data(), 2, 0, 0);
        ccd_expect_point(&e[3], 8, 0, 0);
    }
    // The knots take over the trim range instead of being reset to 0..1, so the start of the
    // shortened line still has the parameter 0.2. Its origin moves to the new start point.
    EXPECT_NEAR(nurbs->knots[0], 0.2, 1e-15);
    EXPECT_NEAR(nurbs->knots[1], 0.8, 1e-15);
    ccd_expect_point(nurbs->origin, 2, 0, 0);
}

// Three separate refusals, each with -1: a plane whose axes span no area, an entity that is a
// point and not a curve, and a contour with a count of zero.
TEST_F(ContourConditioning, RefusesDegeneratePlanesAndCurvesThatAreNoCurves) {
    CcdBlock b(4);
    std::vector<int32_t> ids = {b.add(GCO_STRING, ccd_segment(0, 0, 5, 0))};
    int32_t count = 1;
    double frame[12];
    const double flat[9] = {0, 1, 2, 0, 0, 0, 0, 0, 0};  // u and v parallel
    EXPECT_EQ(prepare_contour(b.slots(), ids.data(), &count, 0, flat, kIdentityPlacement, kIdentityPlacement, frame),
              -1);
    EXPECT_TRUE(logged("Degenerate plane defined\n")) << log();

    std::vector<int32_t> points = {b.add(GCO_POINT, create_point(100, 1.0, 2.0, 3.0))};
    EXPECT_EQ(
        prepare_contour(b.slots(), points.data(), &count, 0, kCcdXyAxes, kIdentityPlacement, kIdentityPlacement, frame),
        -1);
    EXPECT_TRUE(logged("cannot be transformed")) << log();
    int32_t none = 0;
    EXPECT_EQ(
        prepare_contour(b.slots(), ids.data(), &none, 0, kCcdXyAxes, kIdentityPlacement, kIdentityPlacement, frame),
        -1);
}

// ---- One-curve contours -----------------------------------------------------------

TEST_F(ContourConditioning, FullCircleBecomesTwoHalvesThenTwoJoinedRationalPcurves) {
    // Room for one entity, so the second half does not fit until the split grows the block. This
    // is why the split takes the block itself and the slots are fetched again after the call.
    CcdBlock b(1);
    const int32_t circle = b.add(GCO_CONIC, ccd_circle(5, 0, 2 * kPi));
    std::vector<int32_t> ids = {circle};
    int32_t counts[1] = {1};
    split_single_curve_contours(0, 1, counts, &ids, &b.block, &b.num_ents);
    ASSERT_EQ(counts[0], 2);
    ASSERT_EQ(ids, (std::vector<int32_t>{0, 1}));
    ASSERT_EQ(b.num_ents, 2);
    ASSERT_EQ(b.type(1), GCO_CONIC);
    // The new half carries the id of its source, 500, and not 501, which add() would have given to
    // slot 1.
    EXPECT_EQ(b.slots()[1].he_id, b.slots()[0].he_id);
    const auto* first = static_cast<gco_conic*>(b.slots()[0].entity);
    const auto* second = static_cast<gco_conic*>(b.slots()[1].entity);
    EXPECT_NEAR(first->start_angle, 0, 1e-15);
    EXPECT_NEAR(first->end_angle, kPi, 1e-15);
    EXPECT_NEAR(second->start_angle, kPi, 1e-15);
    EXPECT_NEAR(second->end_angle, 2 * kPi, 1e-15);

    int32_t count = 2;
    double frame[12];
    ASSERT_EQ(
        prepare_contour(b.slots(), ids.data(), &count, 1, kCcdXyAxes, kIdentityPlacement, kIdentityPlacement, frame), 0)
        << log();
    for (int32_t id : ids) {
        ASSERT_EQ(b.type(id), GCO_PCURVE);
        // A circular arc has no exact polynomial form, so each half must become a rational curve
        // with weights.
        EXPECT_GT(static_cast<gco_pcurve*>(b.slots()[id].entity)->rational, 0);
    }
    ccd_expect_chained(b, ids, count, true);
    const std::vector<double> e = b.ends(ids[0]);
    // The halves meet at angle pi, which is (-5, 0), and the first one keeps its start at angle 0.
    ccd_expect_point(e.data(), 5, 0, 0);
    ccd_expect_point(&e[3], -5, 0, 0);
}

TEST_F(ContourConditioning, SplitsOnlyOneCurveContoursOfSeveral) {
    CcdBlock b(2);
    const double ext[2] = {1.0, 3.0};
    // Contour 0: two lines; contour 1: an untrimmed cubic over 0..2;
    // contour 2: a trimmed quadratic; contour 3: an empty contour.
    const int32_t l0 = b.add(GCO_STRING, ccd_segment(0, 0, 1, 0));
    const int32_t l1 = b.add(GCO_STRING, ccd_segment(1, 0, 0, 0));
    // Knot vectors here leave out the extra knot at either end: 5 points of degree 3 take 5 + 3 -
    // 1 = 7 knots.
    const int32_t cubic =
        b.add(GCO_PCURVE, curve_test::nurbs(3, curve_test::unit_weights({0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0, 4, 0, 0}),
                                            {0, 0, 0, 1, 2, 2, 2}));
    const int32_t quad = b.add(
        GCO_PCURVE,
        curve_test::nurbs(2, curve_test::unit_weights({0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0}), {0, 0, 2, 4, 4}, 0, ext));
    std::vector<int32_t> ids = {l0, l1, cubic, quad, 77};  // an entry beyond the counts is kept
    int32_t counts[4] = {2, 1, 1, 0};
    split_single_curve_contours(0, 4, counts, &ids, &b.block, &b.num_ents);
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), (std::vector<int32_t>{2, 2, 2, 0}));
    // Each new half goes in directly behind its source, so the entries of later contours shift
    // along. Slots 0 to 3 were taken, so the halves get 4 and 5, and the counts of one become two
    // while 2 and 0 stay.
    EXPECT_EQ(ids, (std::vector<int32_t>{l0, l1, cubic, 4, quad, 5, 77}));
    ASSERT_EQ(b.num_ents, 6);
    const auto* c0 = static_cast<gco_pcurve*>(b.slots()[cubic].entity);
    const auto* c1 = static_cast<gco_pcurve*>(b.slots()[4].entity);
    // The cubic had no trim range, so its halves receive one: the domain 0..2 is cut at 1. The
    // quadratic is cut in the middle of its extents 1..3, at 2.
    EXPECT_EQ(c0->trim_flag, 1);
    EXPECT_EQ(c1->trim_flag, 1);
    EXPECT_DOUBLE_EQ(c0->extents[0], 0);
    EXPECT_DOUBLE_EQ(c0->extents[1], 1);
    EXPECT_DOUBLE_EQ(c1->extents[0], 1);
    EXPECT_DOUBLE_EQ(c1->extents[1], 2);
    const auto* q0 = static_cast<gco_pcurve*>(b.slots()[quad].entity);
    const auto* q1 = static_cast<gco_pcurve*>(b.slots()[5].entity);
    EXPECT_DOUBLE_EQ(q0->extents[0], 1);
    EXPECT_DOUBLE_EQ(q0->extents[1], 2);
    EXPECT_DOUBLE_EQ(q1->extents[0], 2);
    EXPECT_DOUBLE_EQ(q1->extents[1], 3);
    // The halves meet where the whole curve had its middle.
    const std::vector<double> a = b.ends(cubic), c = b.ends(4);
    ccd_expect_point(&a[3], c[0], c[1], c[2]);
    ccd_expect_point(a.data(), 0, 0, 0);
    ccd_expect_point(&c[3], 4, 0, 0);
}

// A closed triangle stored as one string cannot be halved. The failure must leave the count, the
// list and the entity number as they were, and slot 1 empty, so that the contour can still be used
// whole.
TEST_F(ContourConditioning, UnsplittableSingleCurveLeavesTheContourUsable) {
    CcdBlock b(2);
    const int32_t s = b.add(GCO_STRING, ccd_string({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}));
    std::vector<int32_t> ids = {s};
    int32_t counts[1] = {1};
    split_single_curve_contours(0, 1, counts, &ids, &b.block, &b.num_ents);
    EXPECT_TRUE(logged("Split curve for unsupported curve - type 3\n")) << log();
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(ids, (std::vector<int32_t>{s}));
    EXPECT_EQ(b.num_ents, 1);
    EXPECT_EQ(b.slots()[1].header, nullptr);
    EXPECT_EQ(b.slots()[1].entity, nullptr);
}

TEST_F(ContourConditioning, SplitRefusesListsShorterThanTheirCounts) {
    CcdBlock b(2);
    const int32_t circle = b.add(GCO_CONIC, ccd_circle(5, 0, 2 * kPi));
    // The counts {2, 1} ask for three entries from a list of two, and a negative count makes the
    // positions of later contours meaningless. The second contour has one curve in both cases, so
    // without the check up front it would be split.
    for (std::vector<int32_t> counts : {std::vector<int32_t>{2, 1}, std::vector<int32_t>{-1, 1}}) {
        std::vector<int32_t> ids = {circle, circle};
        split_single_curve_contours(0, 2, counts.data(), &ids, &b.block, &b.num_ents);
        EXPECT_EQ(ids.size(), 2u);
        EXPECT_EQ(counts[1], 1);
        EXPECT_EQ(b.num_ents, 1);
    }
    EXPECT_TRUE(logged("Error: contour curve list does not match its counts\n")) << log();
}

TEST_F(ContourConditioning, SplitCurveCopyNeedsAFreeSlot) {
    CcdBlock b(2);
    const int32_t a = b.add(GCO_CONIC, ccd_circle(5, 0, 2 * kPi));
    const int32_t c = b.add(GCO_CONIC, ccd_circle(2, 0, kPi));
    // The target slot is occupied. The source must keep its full range up to 2 pi, because
    // shortening it without a place for the other half would lose half the circle, and the target
    // must keep its radius of 2.
    EXPECT_EQ(split_curve_copy(&b.slots()[a], &b.slots()[c]), -1);
    EXPECT_DOUBLE_EQ(static_cast<gco_conic*>(b.slots()[a].entity)->end_angle, 2 * kPi);
    EXPECT_DOUBLE_EQ(static_cast<gco_conic*>(b.slots()[c].entity)->hmajor, 2);
}

// ---- Strings and plane fits ---------------------------------------------------------

TEST_F(ContourConditioning, StringBecomesTheLineOfItsFirstTwoPoints) {
    CcdBlock b(2);
    const int32_t s = b.add(GCO_STRING, ccd_string({1, 2, 3, 4, 6, 3, 9, 9, 9}));
    ASSERT_EQ(string_to_line_pcurve(&b.slots()[s]), 0);
    ASSERT_EQ(b.type(s), GCO_PCURVE);
    const auto* c = static_cast<gco_pcurve*>(b.slots()[s].entity);
    EXPECT_EQ(c->degree, 1);
    EXPECT_EQ(c->npoints, 2);
    EXPECT_EQ(c->iges_type, 1);
    EXPECT_EQ(c->trim_flag, 0);
    // Points are stored relative to the origin as x, y, z and weight. The origin is the first
    // point (1, 2, 3), so the second, (4, 6, 3), is stored as (3, 4, 0), and the third point has
    // no effect.
    ccd_expect_point(c->origin, 1, 2, 3);
    ccd_expect_point(c->points, 0, 0, 0);
    ccd_expect_point(c->points + 4, 3, 4, 0);
    EXPECT_EQ(c->points[7], 1.0);

    // One point gives no line; the call fails and the slot remains a string.
    const int32_t single = b.add(GCO_STRING, ccd_string({1, 2, 3}));
    EXPECT_EQ(string_to_line_pcurve(&b.slots()[single]), -1);
    EXPECT_EQ(b.type(single), GCO_STRING);
}

struct CcdOffPlaneCase {
    double offset;
    bool warned;
};

class ContourConditioningOffPlane : public ContourConditioning,
                                    public ::testing::WithParamInterface<CcdOffPlaneCase> {};

TEST_P(ContourConditioningOffPlane, StringIsProjectedAndLargeOffsetsReported) {
    const CcdOffPlaneCase& c = GetParam();
    gco_string* s = ccd_string({0, 0, 0, 5, 1, c.offset, 10, 0, 0});
    // The joints are the start and end the curve must take, as six doubles. They replace the first
    // and last point, while the points between are projected onto the plane.
    const double joints[6] = {0.01, 0, 0, 10, 0.02, 0};
    const double frame[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(fit_string_to_plane(s, joints, frame), 0);
    const double* p = s->sections[0].points;
    ccd_expect_point(p, 0.01, 0, 0);
    ccd_expect_point(p + 3, 5, 1, 0);
    ccd_expect_point(p + 6, 10, 0.02, 0);
    // The message shows the size of the offset without its sign, so 0.2 and -0.2 give the same
    // text. The return value is 0 either way: an offset is reported but does not stop the fit.
    EXPECT_EQ(logged("Warning: contour curve not in defined plane- error 0.200000\n"), c.warned) << log();
    if (!c.warned) {
        EXPECT_FALSE(logged("Warning")) << log();
    }
    free_string(&s);
}

INSTANTIATE_TEST_SUITE_P(Offsets, ContourConditioningOffPlane,
                         ::testing::Values(CcdOffPlaneCase{0.2, true}, CcdOffPlaneCase{-0.2, true},
                                           CcdOffPlaneCase{0.05, false}));

// The string lies at z = 1 above the plane z = 0, so the unchanged height after the call shows
// that the refusal came before any point was moved.
TEST_F(ContourConditioning, StringOfSeveralSectionsIsLeftAlone) {
    gco_string* s = ccd_string({0, 0, 1, 1, 0, 1});
    const double more[6] = {1, 0, 1, 2, 0, 1};
    ASSERT_TRUE(modify_string(&s, 1, 2, more));
    const double joints[6] = {0, 0, 0, 2, 0, 0};
    const double frame[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(fit_string_to_plane(s, joints, frame), -1);
    EXPECT_EQ(s->sections[0].points[2], 1.0);
    free_string(&s);
}

TEST_F(ContourConditioning, PcurveIsFittedIntoATiltedPlane) {
    // The plane x = z (normal (1, 0, -1) / sqrt 2) through (0, 0, 0).
    const double r = 1 / std::sqrt(2.0);
    const double frame[12] = {0, 0, 0, 0, 1, 0, r, 0, r, r, 0, -r};
    const double origin[3] = {1, 0, 0};
    // The points are relative to the origin (1, 0, 0), so the middle one, (1, 1, 2), lies at (2,
    // 1, 2), already in the plane. Its weight of 0.5 is stored beside the coordinates and must
    // survive the fit.
    gco_pcurve* c = curve_test::nurbs(2, {0, 0, 0, 1, 1, 1, 2, 0.5, 2, 0, 2, 1}, {0, 0, 1, 1}, 1, nullptr, origin);
    const double joints[6] = {0.9, 0, 1.1, 3, 0.1, 3};
    EXPECT_EQ(fit_pcurve_to_plane(c, joints, frame), 0);
    // The joint is 0.2 / sqrt 2 off the plane, and moving it back along the normal changes x by
    // +0.1 and z by -0.1. The remaining points are then restated relative to the new origin.
    ccd_expect_point(c->origin, 1, 0, 1);  // (0.9, 0, 1.1) projected
    ccd_expect_point(c->points, 0, 0, 0);
    ccd_expect_point(c->points + 4, 1, 1, 1);  // (2, 1, 2) in the plane, relative
    EXPECT_EQ(c->points[7], 0.5);
    ccd_expect_point(c->points + 8, 2, 0.1, 2);
    EXPECT_EQ(c->points[11], 1.0);
    free_pcurve(&c);
}

// ---- Pipe centre lines -----------------------------------------------------------------

TEST_F(ContourConditioning, CentreLineGapsAreJoinedSilently) {
    run_options.keep_cntr_form = 1;  // has no say for centre lines
    CcdBlock b(4);
    std::vector<int32_t> ids = {b.add(GCO_STRING, ccd_segment(0, 0, 10, 0)),
                                b.add(GCO_STRING, ccd_segment(20, 0, 11, 0)),
                                b.add(GCO_CONIC, ccd_circle(5, -kPi / 2, 0, 20, 5))};
    ASSERT_EQ(prepare_centre_line(b.slots(), ids.data(), 3, 0, kIdentityPlacement, kIdentityPlacement), 0);
    EXPECT_EQ(log(), "");
    for (int32_t id : ids) EXPECT_EQ(b.type(id), GCO_PCURVE);
    ccd_expect_chained(b, ids, 3, false);
    const std::vector<double> first = b.ends(ids[0]);
    ccd_expect_point(&first[3], 10.5, 0, 0);
}

TEST_F(ContourConditioning, ClosedCentreLineMeetsAtTheMidpoint) {
    CcdBlock b(4);
    std::vector<int32_t> ids = {b.add(GCO_STRING, ccd_segment(0, 0, 10, 0)),
                                b.add(GCO_STRING, ccd_segment(10, 0, 0, 10)),
                                b.add(GCO_STRING, ccd_segment(0, 10, 0, 1))};
    ASSERT_EQ(prepare_centre_line(b.slots(), ids.data(), 3, 1, kIdentityPlacement, kIdentityPlacement), 0);
    ccd_expect_chained(b, ids, 3, true);
    const std::vector<double> first = b.ends(ids[0]);
    // The last line stops at (0, 1) and the first starts at (0, 0), so with the closed flag set
    // both move to (0, 0.5).
    ccd_expect_point(first.data(), 0, 0.5, 0);
}

// Compares points on the curve and not its control points, because conditioning may store the
// trimmed piece differently. The curve is open and has no neighbour, so no joint may move its
// ends.
TEST_F(ContourConditioning, TrimmedCentreLineCurveKeepsItsShape) {
    CcdBlock b(2);
    const double ext[2] = {0.5, 1.5};
    // A quadratic over 0..2 trimmed to 0.5..1.5.
    gco_pcurve* c =
        curve_test::nurbs(2, curve_test::unit_weights({0, 0, 0, 2, 4, 0, 4, 0, 0, 6, 2, 0}), {0, 0, 1, 2, 2}, 0, ext);
    const int32_t id = b.add(GCO_PCURVE, c);
    std::vector<double> before(9);
    // Start, middle and end of the curve; three points of three coordinates fill the nine doubles.
    const double fractions[3] = {0, 0.5, 1};
    ASSERT_EQ(eval_gco_curve(b.slots(), id, 3, fractions, 1, before.data()), 0);
    std::vector<int32_t> ids = {id};
    ASSERT_EQ(prepare_centre_line(b.slots(), ids.data(), 1, 0, kIdentityPlacement, kIdentityPlacement), 0) << log();
    std::vector<double> after(9);
    ASSERT_EQ(eval_gco_curve(b.slots(), id, 3, fractions, 1, after.data()), 0);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(after[k], before[k], 1e-9) << k;
}

}  // namespace
