// Psurface reports: the tangent continuity test across C0 knots (parallel
// legs with one ratio, a mismatch either way, zero legs, other kinds), the
// knot list check with its tightening and its end test, the patch listing
// and the comparison across patches, coincident edge ends, the degree
// reduction's variant and its levels, and surfaces that cannot be read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "conditioning/psurface_degree_reduction.h"
#include "conditioning/psurface_reports.h"
#include "gco/objects/psurface.h"
#include "support/postread_test_support.h"

namespace {

// Net of nrows rows of ncols points (x, y, z, w), row after row.
gco_psurface* rep_surface(int du, int dv, int ncols, int nrows, const std::vector<double>& net,
                          const std::vector<double>& uk, const std::vector<double>& vk, int rational = 0) {
    const double origin[3] = {100.0, 200.0, 300.0};
    return create_psurface(802, du, dv, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(), origin, 0, 0, rational,
                           0, 0, 0, 0);
}

// A net from per-row (x, y, z) lists, weight 1.
std::vector<double> rep_net(const std::vector<std::vector<double>>& rows) {
    std::vector<double> net;
    for (const auto& row : rows)
        for (std::size_t i = 0; i + 2 < row.size(); i += 3) net.insert(net.end(), {row[i], row[i + 1], row[i + 2], 1.0});
    return net;
}

std::size_t rep_count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Quadratic in u with a C0 knot at 0.5 (columns 0 .. 4, the break at column
// 2), linear in v: row r's x values as given, y = the row index, z as given.
gco_psurface* c0_surface(const std::vector<std::vector<double>>& xz) {
    std::vector<std::vector<double>> rows;
    for (std::size_t r = 0; r < xz.size(); ++r) {
        std::vector<double> row;
        for (int c = 0; c < 5; ++c) row.insert(row.end(), {xz[r][c], 1.0 * r, xz[r][5 + c]});
        rows.push_back(row);
    }
    return rep_surface(2, 1, 5, static_cast<int>(rows.size()), rep_net(rows), {0, 0, 0.5, 0.5, 1, 1}, {0, 1});
}

class PsurfaceReportsTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        run_options.info = 1;
    }
    void TearDown() override {
        for (gco_psurface* s : made_)
            if (s) free_psurface(&s);
        unsetenv("DEG_RED_PSURF");
        PostReadTest::TearDown();
    }
    gco_psurface* keep(gco_psurface* s) {
        made_.push_back(s);
        return s;
    }
    std::vector<gco_psurface*> made_;
};

}  // namespace

TEST_F(PsurfaceReportsTest, ContinuityFlagAtC0Knots) {
    struct Case {
        const char* what;
        std::vector<std::vector<double>> xz;  // per row: x of the five columns, then z
        int flag;
    };
    const std::vector<Case> cases = {
        {"parallel legs, one ratio in every row", {{0, 1, 2, 4, 5, 0, 0, 0, 0, 0}, {0, 1, 2, 4, 5, 1, 1, 1, 1, 1}}, 1},
        {"second row's leg shorter than the ratio says", {{0, 1, 2, 4, 5, 0, 0, 0, 0, 0}, {0, 1, 2, 3.5, 5, 0, 0, 0, 0, 0}},
         0},
        // The mismatch of the other sign breaks the tangent just as much.
        {"second row's leg longer than the ratio says", {{0, 1, 2, 4, 5, 0, 0, 0, 0, 0}, {0, 1, 2, 4.5, 5, 0, 0, 0, 0, 0}},
         0},
        {"a kink in z in every row", {{0, 1, 2, 3, 4, 0, 0, 0, 1, 2}, {0, 1, 2, 3, 4, 0, 0, 0, 1, 2}}, 0},
        {"a mismatch within the limit", {{0, 1, 2, 4, 5, 0, 0, 0, 0, 0}, {0, 1, 2, 4.0015, 5, 0, 0, 0, 0, 0}}, 1},
        {"a zero leg before the knot", {{0, 1, 1, 2, 3, 0, 0, 0, 0, 0}, {0, 1, 1, 2, 3, 0, 0, 0, 0, 0}}, 0},
    };
    for (const Case& c : cases) {
        gco_psurface* s = keep(c0_surface(c.xz));
        int flag = -1;
        EXPECT_EQ(check_psurface_knot_continuity(s, &flag), 0) << c.what;
        EXPECT_EQ(flag, c.flag) << c.what;
    }
}

TEST_F(PsurfaceReportsTest, ContinuityFlagInVAndForOtherForms) {
    // The same kinked net with u and v exchanged: the break is found in v.
    std::vector<std::vector<double>> rows;
    const double z[5] = {0, 0, 0, 1, 2};
    for (int r = 0; r < 5; ++r) rows.push_back({0, 1.0 * r, z[r], 1, 1.0 * r, z[r]});
    gco_psurface* kinked = keep(rep_surface(1, 2, 2, 5, rep_net(rows), {0, 1}, {0, 0, 0.5, 0.5, 1, 1}));
    int flag = -1;
    check_psurface_knot_continuity(kinked, &flag);
    EXPECT_EQ(flag, 0);

    // A knot of multiplicity below the degree is not a C0 knot: nothing to test.
    gco_psurface* smooth = keep(rep_surface(2, 1, 4, 2,
                                            rep_net({{0, 0, 0, 1, 0, 0, 2, 0, 5, 3, 0, 0}, {0, 1, 0, 1, 1, 0, 2, 1, 5, 3, 1, 0}}),
                                            {0, 0, 0.5, 1, 1}, {0, 1}));
    check_psurface_knot_continuity(smooth, &flag);
    EXPECT_EQ(flag, 1);

    gco_psurface* bezier = keep(create_psurface(-1));
    flag = -1;
    check_psurface_knot_continuity(bezier, &flag);
    EXPECT_EQ(flag, 1);
    flag = -1;
    check_psurface_knot_continuity(nullptr, &flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(check_psurface_knot_continuity(bezier, nullptr), 0);
}

TEST_F(PsurfaceReportsTest, SinglePatchPrintsOnePatchAndNoComparison) {
    // Bilinear patch: corner 0 at (0,0,0), the twist P11 - P10 - P01 + P00 = (0,0,1).
    gco_psurface* s = keep(rep_surface(1, 1, 2, 2, rep_net({{0, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 1, 1}}), {0, 1}, {0, 1}));
    EXPECT_EQ(print_psurface_derivatives(s, 0.001), 0);
    const std::string text = written();
    EXPECT_TRUE(has(text, "Checking Uknotslist:\n  Uknotslist OK\nChecking Vknotslist:\n  Vknotslist OK\n"));
    EXPECT_TRUE(has(text, "# of patches in u-direction:  1\n# of patches in v-direction:  1\n"));
    EXPECT_EQ(rep_count(text, "Patch ("), 1u);
    EXPECT_EQ(rep_count(text, "  Corner "), 4u);
    EXPECT_TRUE(has(text, "  Corner 0:\n    Pnt  =  X100.000000 Y200.000000 Z300.000000\n"));
    EXPECT_TRUE(has(text, "    dudv =  0.000000 0.000000 1.000000\n"
                          "            Magnitude = 1.000000, Unit dirn = 0.000000 0.000000 1.000000\n"));
    EXPECT_TRUE(has(text, "    d2u  =  0.000000 0.000000 0.000000  (Cur = 0.000000, Rad = Infinite)\n"));
    EXPECT_TRUE(has(text, "      Patch width corners  0 -> 1 =  1.000000\n"));
    EXPECT_TRUE(has(text, "      Dist per unit param along vmin =  1.000000\n"));
    EXPECT_TRUE(has(text, "U knots  0.000000 1.000000 \n \nV knots  0.000000 1.000000 \n \n"));
    EXPECT_FALSE(has(text, "Comparing derivatives"));
    EXPECT_FALSE(has(text, "Surface flagged as RATIONAL"));
}

TEST_F(PsurfaceReportsTest, KnotRepeatedBeyondTheDegreeStaysInvalid) {
    // u degree 2 with 0.5 three times within 1e-11 of the range (1).
    const std::vector<double> uk = {0, 0, 0.5, 0.5 + 2e-12, 0.5 + 4e-12, 1, 1};
    std::vector<std::vector<double>> rows(2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c) rows[r].insert(rows[r].end(), {1.0 * c, 1.0 * r, 0.0});
    gco_psurface* s = keep(rep_surface(2, 1, 6, 2, rep_net(rows), uk, {0, 1}));
    print_psurface_derivatives(s, 0.001);
    const std::string text = written();
    EXPECT_EQ(rep_count(text, "  Warning: Having to tighten tol to resolve multiplicity > degree\n"), 4u);
    EXPECT_TRUE(has(text, "* Possible invalid Uknotslist:\n"
                          "    Breakpoint [1] has multiplicity 3 but degu = 2\n"
                          "    Tolerance checked to = 0.000000000010000\n"
                          "    Multiple knot value = 0.500000000000000\n"));
    EXPECT_TRUE(has(text, "  Vknotslist OK\n"));
    EXPECT_TRUE(has(text, "Unable to continue due to knotlist error\n"));
    EXPECT_FALSE(has(text, "Patch ("));

    // The reduction's variant: merging distances from 1e-7 down to 1e-11 of
    // this range of 1 (five passes), the u warnings at the warning level.
    run_options.warnings = 0;
    run_options.errors = 0;
    print_psurface_derivatives_reduction(s, 0.001);
    const std::string more = written().substr(text.size());
    EXPECT_EQ(rep_count(more, "Having to tighten"), 0u);
    EXPECT_TRUE(has(more, "  Possible invalid Uknotslist:\n    Breakpoint [1] has multiplicity 3 but degu = 2\n"
                          "    Tolerance checked to = 0.000000000010000\n"));
    EXPECT_FALSE(has(more, "Unable to continue"));
    run_options.warnings = 1;
    print_psurface_derivatives_reduction(s, 0.001);
    EXPECT_EQ(rep_count(written().substr(text.size() + more.size()), "Having to tighten"), 5u);
}

TEST_F(PsurfaceReportsTest, ShortEndMultiplicityIsInvalidWithoutTightening) {
    std::vector<std::vector<double>> rows(2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) rows[r].insert(rows[r].end(), {1.0 * c, 1.0 * r, 0.0});
    gco_psurface* s = keep(rep_surface(2, 1, 4, 2, rep_net(rows), {0, 0.3, 0.6, 1, 1}, {0, 1}));
    print_psurface_derivatives(s, 0.001);
    const std::string text = written();
    EXPECT_TRUE(has(text, "* Multiplicity < deg found at one end of Uknot vector\n* Possible invalid Uknotslist:\n"
                          "Checking Vknotslist:\n"));
    EXPECT_FALSE(has(text, "Having to tighten"));
    EXPECT_FALSE(has(text, "Breakpoint ["));
    EXPECT_TRUE(has(text, "Unable to continue due to knotlist error\n"));
}

TEST_F(PsurfaceReportsTest, C0KinkIsReportedAcrossThePatchesInU) {
    // The kinked net: du jumps from (1,0,0)/0.5 to (1,0,1)/0.5 at the knot.
    gco_psurface* kinked = keep(c0_surface({{0, 1, 2, 3, 4, 0, 0, 0, 1, 2}, {0, 1, 2, 3, 4, 0, 0, 0, 1, 2}}));
    print_psurface_derivatives(kinked, 0.001);
    std::string text = written();
    EXPECT_TRUE(has(text, "# of patches in u-direction:  2\n"));
    EXPECT_EQ(rep_count(text, "Patch ("), 2u);
    EXPECT_TRUE(has(text, "Comparing derivatives across adjacent patches in u-direction\n"
                          "Differences between patches (0,0) & (0,1):\n"
                          "    du for (0,0) corner 1  =  4.000000 0.000000 0.000000\n"
                          "    du for (0,1) corner 0  =  4.000000 0.000000 4.000000\n"));
    EXPECT_TRUE(has(text, "    du for (0,0) corner 3  =  4.000000 0.000000 0.000000\n"));
    EXPECT_TRUE(has(text, "   Max du magnitude difference found ................ = 4.000000\n"
                          "       across patches (0,0) & (0,1), corners 1 & 0\n"));
    EXPECT_FALSE(has(text, "in v-direction\n"));

    // A smooth join (legs of one ratio) differs nowhere.
    gco_psurface* smooth = keep(c0_surface({{0, 1, 2, 3, 4, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 1, 1, 1, 1, 1}}));
    const std::size_t before = text.size();
    print_psurface_derivatives(smooth, 0.001);
    text = written().substr(before);
    EXPECT_TRUE(has(text, "Comparing derivatives across adjacent patches in u-direction\n"
                          "   No differences beyond tol found\n\n"));

    // The reduction's variant: each vector with its own magnitude, three maxima.
    const std::size_t before2 = written().size();
    print_psurface_derivatives_reduction(kinked, 0.001);
    text = written().substr(before2);
    EXPECT_TRUE(has(text, "    du for (0,0) corner 1  =  4.000000 0.000000 0.000000\n"
                          "       Magnitude = 4.000000\n"
                          "       Unit dirn = 1.000000 0.000000 0.000000\n"));
    EXPECT_TRUE(has(text, "   Max first derivative difference found    = 4.000000\n"));
    EXPECT_TRUE(has(text, "      Chordal width corners  0 -> 1 =  2.000000\n"));
    EXPECT_FALSE(has(text, "Patch width"));
    EXPECT_FALSE(has(text, "across patches"));
}

TEST_F(PsurfaceReportsTest, CoincidentEdgeEndsOnlyOnAnOpenSide) {
    // Quadratic in u: the vmin row returns to within 1e-4 of its start.
    gco_psurface* open = keep(rep_surface(2, 1, 3, 2, rep_net({{0, 0, 0, 1, 2, 0, 1e-4, 0, 0}, {0, 0, 1, 1, 2, 1, 2, 0, 1}}),
                                          {0, 0, 1, 1}, {0, 1}));
    print_psurface_derivatives(open, 0.001);
    std::string text = written();
    EXPECT_TRUE(has(text, "\n*  Vmin edge end pts coincident but edge has length = "));
    EXPECT_TRUE(has(text, "      Distance between end points = 0.000100\n"));
    EXPECT_FALSE(has(text, "Vmax edge end pts"));

    // Both rows close: the surface is closed in u and nothing is reported.
    gco_psurface* closed = keep(rep_surface(2, 1, 3, 2, rep_net({{0, 0, 0, 1, 2, 0, 1e-4, 0, 0}, {0, 0, 1, 1, 2, 1, 0, 0, 1}}),
                                            {0, 0, 1, 1}, {0, 1}));
    const std::size_t before = text.size();
    print_psurface_derivatives(closed, 0.001);
    text = written().substr(before);
    EXPECT_TRUE(has(text, "Patch ("));
    EXPECT_FALSE(has(text, "end pts coincident"));
}

TEST_F(PsurfaceReportsTest, DegreeReductionPrintsTheReportBeforeAndAfter) {
    setenv("DEG_RED_PSURF", "1", 1);
    // A rational quadratic (a quarter cylinder) becomes a bicubic.
    const double w = std::sqrt(0.5);
    std::vector<double> net;
    for (int r = 0; r < 3; ++r) net.insert(net.end(), {5, 0, 4.0 * r, 1, 5, 5, 4.0 * r, w, 0, 5, 4.0 * r, 1});
    gco_psurface* s = keep(rep_surface(2, 2, 3, 3, net, {0, 0, 1, 1}, {0, 0, 1, 1}, 1));
    ASSERT_EQ(reduce_psurface_degree(s, 0.01), 0);
    const std::string text = written();
    EXPECT_EQ(rep_count(text, "Checking Uknotslist:\n"), 2u);
    const std::size_t first = text.find("Degree in u-direction:  2\n");
    const std::size_t second = text.find("Degree in u-direction:  3\n");
    const std::size_t compare = text.find("Comparing original and new surfaces at 50 points across main diagonal\n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(compare, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, compare);
    EXPECT_TRUE(has(text, "      Chordal height corners 1 -> 3 =  "));
    EXPECT_FALSE(has(text, "Surface flagged as RATIONAL"));
}

TEST_F(PsurfaceReportsTest, SurfacesThatCannotBeReadEndCleanly) {
    EXPECT_EQ(print_psurface_derivatives(nullptr, 0.001), 0);
    EXPECT_EQ(print_psurface_derivatives_reduction(nullptr, 0.001), 0);

    // A Bezier patch stores no knot vectors.
    gco_psurface* bezier = keep(create_psurface(-1));
    EXPECT_EQ(print_psurface_derivatives(bezier, 0.001), 0);
    std::string text = written();
    EXPECT_TRUE(has(text, "* Possible invalid Uknotslist:\n"));
    EXPECT_TRUE(has(text, "Unable to continue due to knotlist error\n"));

    // Knots that decrease inside a span: the corners cannot be evaluated.
    std::vector<std::vector<double>> rows(2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) rows[r].insert(rows[r].end(), {1.0 * c, 1.0 * r, 0.0});
    gco_psurface* unsorted = keep(rep_surface(2, 1, 5, 2, rep_net(rows), {0, 0, 0.8, 0.4, 1, 1}, {0, 1}));
    std::size_t before = text.size();
    EXPECT_EQ(print_psurface_derivatives(unsorted, 0.001), 0);
    text = written().substr(before);
    EXPECT_TRUE(has(text, "*  UNABLE TO EVALUATE SURFACE\n"));
    EXPECT_FALSE(has(text, "Patch ("));

    // A control point that is not a number is printed as it is.
    gco_psurface* nan = keep(rep_surface(1, 1, 2, 2, rep_net({{0, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 1, 1}}), {0, 1}, {0, 1}));
    nan->rows[1][4] = std::numeric_limits<double>::quiet_NaN();
    before = written().size();
    EXPECT_EQ(print_psurface_derivatives(nan, 0.001), 0);
    EXPECT_EQ(print_psurface_derivatives_reduction(nan, 0.001), 0);
    EXPECT_TRUE(has(written().substr(before), "Patch (0,0):\n"));

    // A missing row: the knot lists are checked, the net is not read.
    gco_psurface* holed = keep(rep_surface(1, 1, 2, 2, rep_net({{0, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 1, 1}}), {0, 1}, {0, 1}));
    double* row = holed->rows[1];
    holed->rows[1] = nullptr;
    before = written().size();
    EXPECT_EQ(print_psurface_derivatives(holed, 0.001), 0);
    int flag = -1;
    check_psurface_knot_continuity(holed, &flag);
    EXPECT_EQ(flag, 1);
    holed->rows[1] = row;
    text = written().substr(before);
    EXPECT_TRUE(has(text, "Unable to continue due to knotlist error\n"));
    EXPECT_FALSE(has(text, "Patch ("));
}

TEST_F(PsurfaceReportsTest, ManyPatchesStayLinear) {
    // 20000 patches in u (degree 1, a flat strip: every knot a C0 knot whose
    // legs line up), with info off: each report and the continuity test walk
    // them once (the time is not asserted, so that a loaded machine cannot
    // fail it).
    run_options.info = 0;
    const int n = 20001;
    std::vector<std::vector<double>> rows(2);
    std::vector<double> uk;
    for (int c = 0; c < n; ++c) {
        uk.push_back(c);
        for (int r = 0; r < 2; ++r) rows[r].insert(rows[r].end(), {1.0 * c, 1.0 * r, 0.0});
    }
    gco_psurface* s = keep(rep_surface(1, 1, n, 2, rep_net(rows), uk, {0, 1}));
    print_psurface_derivatives(s, 0.001);
    print_psurface_derivatives_reduction(s, 0.001);
    int flag = -1;
    check_psurface_knot_continuity(s, &flag);
    EXPECT_EQ(flag, 1);
}
