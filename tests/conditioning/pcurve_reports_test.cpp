// Pcurve reports: the structure report of a single segment and of several,
// the spike check (a tangent against its chord, straight segments, the index
// of the segment), the rational flag cleared by the check, invalid knot
// vectors with their tightening, curves that cannot be read, the id rule, and
// the cost of a long rational curve.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "conditioning/pcurve_reports.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "support/postread_test_support.h"

namespace {

gco_pcurve* pr_curve(int p, const std::vector<double>& points, const std::vector<double>& knots, int rational = 0) {
    const double origin[3] = {10.0, 20.0, 30.0};
    return create_pcurve(702, p, static_cast<int>(points.size() / 4), points.data(), knots.data(), origin, 0, nullptr,
                         0, rational, 0, 0, 0);
}

std::vector<double> pr_unit(const std::vector<double>& xyz) {
    std::vector<double> out;
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) out.insert(out.end(), {xyz[i], xyz[i + 1], xyz[i + 2], 1.0});
    return out;
}

std::size_t pr_count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

bool pr_has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class PcurveReportsTest : public PostReadTest {
protected:
    void TearDown() override {
        for (gco_pcurve* c : made_)
            if (c) free_pcurve(&c);
        PostReadTest::TearDown();
    }
    gco_pcurve* keep(gco_pcurve* c) {
        made_.push_back(c);
        return c;
    }
    // What was written since the last call.
    std::string fresh() {
        const std::string all = written();
        const std::string out = all.substr(seen_);
        seen_ = all.size();
        return out;
    }
    std::vector<gco_pcurve*> made_;
    std::size_t seen_ = 0;
};

}  // namespace

TEST_F(PcurveReportsTest, SingleSegmentReportsOneSegment) {
    run_options.info = 1;
    // A straight cubic of length 3 along x.
    gco_pcurve* c = keep(pr_curve(3, pr_unit({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}), {0, 0, 0, 2, 2, 2}));
    check_gco_pcurve(nullptr, -1, c, 0.001);
    const std::string text = fresh();
    EXPECT_EQ(text.rfind("----------- GCO PCURVE OBJECT STRUCTURE -----------\n"
                         "     Pcurve degree    = 3\n"
                         "     # of control pts = 4\n"
                         "     Knot vector OK with tol 0.000000020000000\n"
                         "     # of segments    = 1\n",
                         0),
              0u);
    EXPECT_FALSE(pr_has(text, "Gco id of Pcurve"));
    EXPECT_FALSE(pr_has(text, "Intermediate knot mults"));
    EXPECT_EQ(pr_count(text, "\n     Segment "), 1u);
    EXPECT_TRUE(pr_has(text, "     Pcurve org       = 10.0000000000000, 20.0000000000000, 30.0000000000000\n"));
    EXPECT_TRUE(pr_has(text, "     End param        = 2.0000000000000 (Diff = 2.0000000000000)\n"));
    EXPECT_TRUE(pr_has(text, "     Pcurve is NOT rational\n"));
    EXPECT_TRUE(pr_has(text, "      Param range [0.0000000000000, 2.0000000000000]  Diff = 2.0000000000000\n"
                             "       0.0000000000000 is 0.000000 per cent along param range\n"
                             "      Start:\n"
                             "       Pnt  =  10.000000 20.000000 30.000000\n"
                             "       du   =  1.500000 0.000000 0.000000\n"));
    EXPECT_EQ(pr_count(text, "(Cur = 0.000000, Rad = Infinite)\n"), 2u);
    EXPECT_TRUE(pr_has(text, "       Mult =  3\n      Segment length =  3.0000000000000\n"
                             "      Length per unit param for segment = 1.5000000000000\n"));
    EXPECT_TRUE(pr_has(text, "       Index [3] (13.000000 20.000000 30.000000 1.000000)\n"));
    EXPECT_TRUE(pr_has(text, "     Total curve length =  3.0000000000000\n"));
    EXPECT_TRUE(pr_has(text, "     Knots       0.000000      0.000000      0.000000      2.000000      2.000000      "
                             "2.000000 \n-------------------------------------------------\n"));
}

TEST_F(PcurveReportsTest, SegmentsWithTheirMultiplicitiesAndShortPieces) {
    run_options.info = 1;
    // Quadratic with interior knots of multiplicity 1 and 2; its last
    // segment is shorter than the tolerance.
    gco_pcurve* c = keep(pr_curve(2, pr_unit({0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 4, 0, 0, 4, 1e-5, 0, 4, 2e-5, 0}),
                                  {0, 0, 1, 2, 2, 3, 4, 4}));
    check_gco_pcurve(nullptr, -1, c, 0.001);
    const std::string text = fresh();
    EXPECT_TRUE(pr_has(text, "     # of segments    = 4\n"));
    EXPECT_TRUE(pr_has(text, "     Intermediate knot mults are MIXED\n"));
    EXPECT_EQ(pr_count(text, "\n     Segment "), 4u);
    EXPECT_TRUE(pr_has(text, "       3.0000000000000 is 75.000000 per cent along param range\n"));
    // Segment 3 is shaped by the points 4 .. 6 (e = 0, 1, 3, 4).
    EXPECT_TRUE(pr_has(text, "     Segment 3\n"));
    EXPECT_TRUE(pr_has(text, "       Index [6] (14.000000 20.000020 30.000000 1.000000)\n"));
    EXPECT_TRUE(pr_has(text, "*     Segment length =  0.0000"));
}

TEST_F(PcurveReportsTest, SpikeInASegmentIsReportedWithItsIndex) {
    // Info off: the spike check writes into the progress file anyway.
    // Two cubic segments joined at a knot of multiplicity 3: the first runs
    // straight, the second ends heading back against its chord.
    gco_pcurve* c = keep(pr_curve(3, pr_unit({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 5, 1, 0, 6, 0, 0, 4, 0, 0}),
                                  {0, 0, 0, 1, 1, 1, 2, 2, 2}));
    check_pcurve_spikes(nullptr, -1, c);
    EXPECT_EQ(fresh(), "*    Potential spike in segment [1]\n");

    gco_pcurve* straight = keep(pr_curve(3, pr_unit({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}), {0, 0, 0, 1, 1, 1}));
    check_pcurve_spikes(nullptr, -1, straight);
    EXPECT_EQ(fresh(), "");

    // Its start tangent against the chord.
    gco_pcurve* back = keep(pr_curve(2, pr_unit({0, 0, 0, -1, 1, 0, 3, 0, 0}), {0, 0, 1, 1}));
    check_pcurve_spikes(nullptr, -1, back);
    EXPECT_EQ(fresh(), "*    Potential spike in segment [0]\n");
    // The structure report is info-level only.
    check_gco_pcurve(nullptr, -1, back, 0.001);
    EXPECT_EQ(fresh(), "");
}

TEST_F(PcurveReportsTest, EqualWeightsAreNotRationalOnceTheSpikeCheckRan) {
    run_options.info = 1;
    std::vector<double> pts = pr_unit({0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0});
    for (std::size_t i = 3; i < pts.size(); i += 4) pts[i] = 2.0;
    gco_pcurve* c = keep(pr_curve(2, pts, {0, 0, 1, 2, 2}, 1));
    check_pcurve_spikes(nullptr, -1, c);
    EXPECT_EQ(c->rational, 0);
    check_gco_pcurve(nullptr, -1, c, 0.001);
    EXPECT_TRUE(pr_has(fresh(), "     Pcurve is NOT rational\n"));

    // Weights that differ keep the flag, through the check and the report.
    pts[7] = 0.5;
    gco_pcurve* r = keep(pr_curve(2, pts, {0, 0, 1, 2, 2}, 1));
    check_pcurve_spikes(nullptr, -1, r);
    check_gco_pcurve(nullptr, -1, r, 0.001);
    EXPECT_EQ(r->rational, 1);
    EXPECT_TRUE(pr_has(fresh(), "     Pcurve is rational\n"));
}

TEST_F(PcurveReportsTest, KnotRepeatedBeyondTheDegreeEndsBothDiagnostics) {
    run_options.info = 1;
    // Quadratic with 1 three times within 1e-11 of the range (2).
    gco_pcurve* c = keep(pr_curve(2, pr_unit({0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 4, 0, 0, 5, 1, 0}),
                                  {0, 0, 1, 1 + 4e-12, 1 + 8e-12, 2, 2}));
    check_gco_pcurve(nullptr, -1, c, 0.001);
    std::string text = fresh();
    EXPECT_TRUE(pr_has(text, "* Multiplicity > deg found. Tightening knot tol to 0.000000002000000\n"
                             "* Multiplicity > deg found. Tightening knot tol to 0.000000000200000\n"
                             "* Multiplicity > deg found. Tightening knot tol to 0.000000000020000\n"
                             "* Multiplicity > deg found. Tightening knot tol to 0.000000000002000\n"
                             "*      Possible invalid knot vector. Terminating dump.\n"
                             "         Tolerance checked to = 0.000000000020000\n"
                             "     \n"
                             "     Knots       0.0000000000000      0.0000000000000      1.0000000000000      "
                             "1.0000000000040      1.0000000000080 \n      2.0000000000000      2.0000000000000 \n"
                             "-------------------------------------------------\n"));
    EXPECT_FALSE(pr_has(text, "Segment"));
    check_pcurve_spikes(nullptr, -1, c);
    EXPECT_EQ(fresh(), "*  Curve has invalid knot vector, cannot check for spikes\n\n"
                       "Knots  0.0000000000000 0.0000000000000 1.0000000000000 1.0000000000040 1.0000000000080 \n"
                       " 2.0000000000000 2.0000000000000 \n");
}

TEST_F(PcurveReportsTest, ShortEndMultiplicityIsInvalidWithoutTightening) {
    run_options.info = 1;
    gco_pcurve* c = keep(pr_curve(2, pr_unit({0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0}), {0, 0.5, 1.5, 2, 2}));
    check_gco_pcurve(nullptr, -1, c, 0.001);
    const std::string text = fresh();
    EXPECT_TRUE(pr_has(text, "*      Multiplicity < deg found at one end of knot vector\n"
                             "*      Possible invalid knot vector. Terminating dump.\n"
                             "         Tolerance checked to = 0.000000020000000\n"));
    EXPECT_FALSE(pr_has(text, "Tightening"));
}

TEST_F(PcurveReportsTest, CurvesThatCannotBeReadEndCleanly) {
    run_options.info = 1;
    // More degree than points: no usable knot vector (and none is listed
    // beyond the knots the curve holds).
    gco_pcurve* steep = keep(pr_curve(2, pr_unit({0, 0, 0, 1, 1, 0, 2, 0, 0}), {0, 0, 1, 1}));
    steep->degree = 4;
    check_gco_pcurve(nullptr, -1, steep, 0.001);
    check_pcurve_spikes(nullptr, -1, steep);
    std::string text = fresh();
    EXPECT_TRUE(pr_has(text, "*      Possible invalid knot vector. Terminating dump.\n"));
    EXPECT_TRUE(pr_has(text, "*  Curve has invalid knot vector, cannot check for spikes\n"));
    EXPECT_FALSE(pr_has(text, "Knots "));
    steep->degree = 2;

    // No knot array, no points.
    gco_pcurve* bare = keep(pr_curve(2, pr_unit({0, 0, 0, 1, 1, 0, 2, 0, 0}), {0, 0, 1, 1}));
    double* knots = bare->knots;
    bare->knots = nullptr;
    check_gco_pcurve(nullptr, -1, bare, 0.001);
    check_pcurve_spikes(nullptr, -1, bare);
    bare->knots = knots;
    double* points = bare->points;
    bare->points = nullptr;
    check_gco_pcurve(nullptr, -1, bare, 0.001);
    bare->points = points;
    text = fresh();
    EXPECT_EQ(pr_count(text, "*      Possible invalid knot vector. Terminating dump.\n"), 2u);

    // Knots that decrease inside the vector: the derivatives cannot be had.
    gco_pcurve* unsorted = keep(pr_curve(3, pr_unit({0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 4, 0, 0, 5, 1, 0}),
                                         {0, 0, 0, 0.8, 0.5, 1, 1, 1}));
    check_gco_pcurve(nullptr, -1, unsorted, 0.001);
    check_pcurve_spikes(nullptr, -1, unsorted);
    text = fresh();
    EXPECT_TRUE(pr_has(text, "     Error obtaining derivative data\n"));
    EXPECT_TRUE(pr_has(text, "\nError obtaining derivative data\n"));

    // A point that is not a number is printed as it is.
    gco_pcurve* nan = keep(pr_curve(2, pr_unit({0, 0, 0, 1, 1, 0, 2, 0, 0}), {0, 0, 1, 1}));
    nan->points[4] = std::numeric_limits<double>::quiet_NaN();
    check_gco_pcurve(nullptr, -1, nan, 0.001);
    check_pcurve_spikes(nullptr, -1, nan);
    EXPECT_TRUE(pr_has(fresh(), "     Segment 0\n"));

    // Null objects.
    check_pcurve_spikes(nullptr, -1, nullptr);
    check_gco_pcurve(nullptr, -1, nullptr, 0.001);
    EXPECT_TRUE(pr_has(fresh(), " NULL \n"));
}

TEST_F(PcurveReportsTest, IdNamesTheSlotsPcurve) {
    run_options.info = 1;
    TestBlock block;
    block.add(GCO_PCURVE, pr_curve(2, pr_unit({0, 0, 0, -1, 1, 0, 3, 0, 0}), {0, 0, 1, 1}));
    gco_pcurve* other = keep(pr_curve(3, pr_unit({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}), {0, 0, 0, 1, 1, 1}));
    check_pcurve_spikes(&block.block, 0, other);
    EXPECT_EQ(fresh(), "*    Potential spike in segment [0]\n");
    check_gco_pcurve(&block.block, 0, other, 0.001);
    std::string text = fresh();
    EXPECT_TRUE(pr_has(text, "     Gco id of Pcurve = 0\n     Pcurve degree    = 2\n"));
    // An id past the block, or a slot without a pcurve.
    check_gco_pcurve(&block.block, 5, other, 0.001);
    check_pcurve_spikes(&block.block, 5, other);
    text = fresh();
    EXPECT_TRUE(pr_has(text, "     Gco id of Pcurve = 5\n NULL \n"));
    EXPECT_FALSE(pr_has(text, "Pcurve degree"));
}

TEST_F(PcurveReportsTest, LongRationalCurveStaysLinearInItsSegments) {
    // 29999 segments of a rational quadratic whose last weight alone differs:
    // the equal-weight test is made once, not once a segment (a test per
    // segment made this run last many seconds; the time itself is not
    // asserted, so that a loaded machine cannot fail it).
    const int n = 30001;
    std::vector<double> pts, knots{0, 0};
    for (int i = 0; i < n; ++i) pts.insert(pts.end(), {1.0 * i, (i % 2) * 0.5, 0.0, 1.0});
    pts.back() = 2.0;
    for (int i = 1; i < n - 2; ++i) knots.push_back(i);
    knots.insert(knots.end(), {static_cast<double>(n - 2), static_cast<double>(n - 2)});
    gco_pcurve* c = keep(pr_curve(2, pts, knots, 1));
    check_pcurve_spikes(nullptr, -1, c);
    check_gco_pcurve(nullptr, -1, c, 0.001);
    EXPECT_EQ(c->rational, 1);
    EXPECT_EQ(fresh(), "");
}
