// Degeneracy check of a face's NURBS base surface: a collapsed start band
// trimmed away (no PDEGEN), a corner collapsed along one side only (PDEGEN 6
// and a read with problems, also at debug level 200 without the status), the
// 1.5 x band tolerance at its limit, a trim range too short to cut, and the
// surfaces the check leaves alone.
#include "catia4/brep/face_surface_degeneracy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_test_support.h"
#include "catia4/brep/brep_test_support.h"

namespace {

constexpr int kPdegen = 200108;

using NetPoint = std::function<void(int r, int c, double out[3])>;

// A degree-1 NURBS net of nrows x ncols points from f, uniform knots unless given.
gco_psurface* net(int ncols, int nrows, const NetPoint& f, std::vector<double> vknots = {}) {
    std::vector<double> pts;
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) {
            double p[3];
            f(r, c, p);
            pts.insert(pts.end(), {p[0], p[1], p[2], 1.0});
        }
    std::vector<double> uknots;
    for (int i = 0; i < ncols; ++i) uknots.push_back(i);
    if (vknots.empty())
        for (int i = 0; i < nrows; ++i) vknots.push_back(i);
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, 1, 1, ncols, nrows, pts.data(), 0.0, uknots.data(), vknots.data(), origin, 0, 0, 0,
                           0, 0, 0, 0);
}

// Slot 1 the surface, slot 2 a face on it without edges.
struct FaceOn {
    curve_test::TestBlock block{3};
    gco_psurface* surface;
    explicit FaceOn(gco_psurface* s, int type = 7) : surface(s) {
        block.put(1, type, s);
        block.put(2, 25, create_face(2100, 0, 1, 1, 1, 1));
    }
    std::string check(double x) {
        brep_test::LogCapture capture;
        check_face_surface_degeneracy(block.slots(), 2, x);
        return capture.text();
    }
    int pdegen() {
        int index = -1;
        if (find_attribute_by_key(block.slots(), 1, kPdegen, &index) != 0) return -1;
        int32_t value = -1, count = 1;
        get_int_attribute_values(block.slots(), 1, index, &count, &value);
        return value;
    }
};

class SurfaceDegeneracy : public ::testing::Test {
protected:
    void SetUp() override { read_status = 0; }
    void TearDown() override {
        read_status = 0;
        run_options.debug_level = 0;
    }
};

}  // namespace

TEST_F(SurfaceDegeneracy, AWholeCollapsedStartBandIsTrimmedAway) {
    // Rows 0 and 1 are the same in every column: the first v span is empty.
    FaceOn f(net(3, 4, [](int r, int c, double p[3]) {
        p[0] = c;
        p[1] = r == 0 ? 0.0 : r - 1;
        p[2] = 0.1 * c * p[1];
    }));
    const std::string log = f.check(0.001);
    EXPECT_NE(log.find("Surface degenerate rows have been removed"), std::string::npos) << log;
    EXPECT_EQ(log.find("partial degeneracy"), std::string::npos) << log;
    EXPECT_EQ(f.surface->nrows, 3);
    EXPECT_EQ(f.surface->ncols, 3);
    EXPECT_EQ(f.pdegen(), -1);
    EXPECT_EQ(read_status, 0);
    EXPECT_EQ(f.surface->pdegen_code, 0);
}

TEST_F(SurfaceDegeneracy, AnEndColumnBandIsTrimmedInU) {
    // The last two columns coincide in every row.
    FaceOn f(net(4, 3, [](int r, int c, double p[3]) {
        p[0] = c == 3 ? 2.0 : c;
        p[1] = r;
        p[2] = 0.0;
    }));
    const std::string log = f.check(0.001);
    EXPECT_NE(log.find("Surface degenerate columns have been removed"), std::string::npos) << log;
    EXPECT_EQ(f.surface->ncols, 3);
    EXPECT_EQ(f.pdegen(), -1);
}

TEST_F(SurfaceDegeneracy, ACornerCollapsedAlongOneSideIsMarkedAndMakesTheReadFail) {
    // A triangular corner: rows 0 and 1 meet in column 0 only.
    auto corner = [](int r, int c, double p[3]) {
        p[0] = c;
        p[1] = r * c;
        p[2] = 0.0;
    };
    FaceOn f(net(3, 4, corner));
    const std::string log = f.check(0.001);
    EXPECT_NE(log.find("Surface partial degeneracy located"), std::string::npos) << log;
    EXPECT_EQ(f.pdegen(), 6);
    EXPECT_EQ(read_status, 1);
    EXPECT_EQ(f.surface->nrows, 4);
    EXPECT_EQ(f.surface->pdegen_code, 0);

    // Debug level 200: the same report and mark, the read status unchanged.
    read_status = 0;
    run_options.debug_level = 200;
    FaceOn g(net(3, 4, corner));
    const std::string log200 = g.check(0.001);
    EXPECT_NE(log200.find("   Row 2 : u0 == 1, n0 = 0"), std::string::npos) << log200;
    EXPECT_EQ(g.pdegen(), 6);
    EXPECT_EQ(read_status, 0);
}

TEST_F(SurfaceDegeneracy, AnExistingMarkKeepsItsFirstValue) {
    FaceOn f(net(3, 4, [](int r, int c, double p[3]) {
        p[0] = c;
        p[1] = r * c;
        p[2] = 0.0;
    }));
    attach_int_attribute(f.block.slots(), 1, kPdegen, "PDEGEN", 5);
    f.check(0.001);
    EXPECT_EQ(f.pdegen(), 5);
}

TEST_F(SurfaceDegeneracy, TheBandTestAllowsOneAndAHalfTimesTheTolerance) {
    // Column 0 meets exactly; the far columns are apart by 1.2 x (a band,
    // trimmed) or 1.6 x (a partial collapse).
    const double x = 0.001;
    for (const auto& [apart, trimmed] : std::vector<std::pair<double, bool>>{{1.2, true}, {1.6, false}}) {
        const double gap = apart * x;
        FaceOn f(net(3, 4, [gap](int r, int c, double p[3]) {
            p[0] = c;
            p[1] = r == 0 ? (c == 0 ? 0.0 : -gap) : r - 1;
            p[2] = 0.0;
        }));
        f.check(x);
        EXPECT_EQ(f.surface->nrows, trimmed ? 3 : 4) << apart;
        EXPECT_EQ(f.pdegen(), trimmed ? -1 : 6) << apart;
    }
}

TEST_F(SurfaceDegeneracy, ATrimRangeTooShortLeavesTheBandReportedAsPartial) {
    FaceOn f(net(
        3, 3,
        [](int r, int c, double p[3]) {
            p[0] = c;
            p[1] = r == 0 ? 0.0 : r - 1;
            p[2] = 0.0;
        },
        {0.0, 1.0, 1.00005}));
    f.check(0.001);
    EXPECT_EQ(f.surface->nrows, 3);
    EXPECT_EQ(f.pdegen(), 6);
}

TEST_F(SurfaceDegeneracy, OtherSurfacesAndKindsAreLeftAlone) {
    const double pts[16] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1};
    gco_psurface* bspline = create_psurface(800, 1, 1, 2, 2, pts, 0.0);
    FaceOn f(bspline);
    EXPECT_EQ(f.check(0.001), "");
    EXPECT_EQ(f.pdegen(), -1);
    EXPECT_EQ(read_status, 0);
    // A face on a plane, and a slot that is no face.
    curve_test::TestBlock b(3);
    b.put(1, 22, create_plane(0));
    b.put(2, 25, create_face(2100, 0, 1, 1, 1, 1));
    check_face_surface_degeneracy(b.slots(), 2, 0.001);
    int index = -1;
    EXPECT_NE(find_attribute_by_key(b.slots(), 1, kPdegen, &index), 0);
    check_face_surface_degeneracy(f.block.slots(), 1, 0.001);
    check_face_surface_degeneracy(f.block.slots(), -3, 0.001);
    EXPECT_EQ(read_status, 0);
}
