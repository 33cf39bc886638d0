// Crease tests of surfaces and curves by their knots, and triangle normals.
#include "facet/facet_normals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_test_support.h"
#include "geometry/surface_test_support.h"
#include "support/brep_test_solids.h"

using namespace surftest;

namespace {

// Stored knots (first and last value left out) of degree p on [0, 3] with
// an interior knot 1 of multiplicity m and a simple knot 2.
std::vector<double> knots_with(int p, int m) {
    // This gives 2p + m + 1 values: p = 3 and m = 2 yield 0 0 0 1 1 2 3 3 3. A degree p spline is
    // p - m times continuously differentiable at a knot of multiplicity m, so m = 3 on a cubic
    // keeps only the position continuous there, while m = 2 still keeps the derivative.
    std::vector<double> k(static_cast<size_t>(p), 0.0);
    k.insert(k.end(), static_cast<size_t>(m), 1.0);
    k.push_back(2.0);
    k.insert(k.end(), static_cast<size_t>(p), 3.0);
    return k;
}

// A form 'n' psurface of degree 3 in both directions with the given knot
// multiplicity at u = 1 and at v = 1.
gco_psurface* nurbs_surface(int mu, int mv, char form = 'n') {
    const int p = 3;
    const std::vector<double> uk = knots_with(p, mu), vk = knots_with(p, mv);
    // With the two outer knots left out, the number of control points is the stored count minus p
    // plus 1. Multiplicity 3 stores 10 knots and so needs 8 control points, multiplicity 1 stores
    // 8 and needs 6.
    const int ncols = static_cast<int>(uk.size()) - p + 1, nrows = static_cast<int>(vk.size()) - p + 1;
    std::vector<double> net;
    // Columns run fastest, and each control point is x, y, z and a weight of 1; the height 0.1 * c
    // * r keeps the net from being flat.
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) net.insert(net.end(), {double(c), double(r), 0.1 * c * r, 1.0});
    const double zero[3] = {0, 0, 0};
    if (form != 'n') return create_psurface(800, p, p, ncols, nrows, net.data(), 0.0);
    return create_psurface(802, p, p, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(), zero, 0, 0, 0, 0, 0, 0,
                           0);
}

// A form 'n' cubic pcurve with multiplicity m at its interior knot 1.
gco_pcurve* nurbs_curve(int m) {
    const std::vector<double> k = knots_with(3, m);
    const int n = static_cast<int>(k.size()) - 3 + 1;
    std::vector<double> pts;
    for (int i = 0; i < n; ++i) pts.insert(pts.end(), {double(i), std::sin(double(i)), 0.0, 1.0});
    return curve_test::nurbs(3, pts, k);
}

}  // namespace

// A flag of 0 means a crease was found, which takes multiplicity 3 at these degree 3 knots;
// multiplicity 2 in both directions still counts as smooth.
TEST(SurfaceIsSmooth, PsurfaceCreasesFollowFullMultiplicityKnots) {
    struct Case {
        int mu, mv;
        char form;
        int32_t flag;
    } cases[] = {
        {3, 1, 'n', 0},  // a u knot of full multiplicity
        {2, 1, 'n', 1},
        {1, 3, 'n', 0},  // v is tested when u is smooth
        {2, 2, 'n', 1},
        {3, 3, 's', 1},  // only the NURBS form is looked at
    };
    for (const Case& c : cases) {
        gco_block block = make_test_block();
        const int32_t id = append_test_entity(&block, GCO_PSURFACE, nurbs_surface(c.mu, c.mv, c.form));
        // Neither answer is -5, so a call that returns 0 without writing the flag fails the
        // comparison.
        int32_t flag = -5;
        EXPECT_EQ(surface_is_smooth(block.gco_data, id, &flag), 0);
        EXPECT_EQ(flag, c.flag) << c.mu << " " << c.mv << " " << c.form;
        free_gco_block(&block);
    }
}

TEST(SurfaceIsSmooth, SweptRuledAnalyticAndOtherEntities) {
    gco_block block = make_test_block();
    const int32_t tcyl = append_test_entity(&block, GCO_TCYLINDER,
                                            tcylinder_with(generator_taking(GCO_PCURVE, nurbs_curve(3)), 0.0, 1.0));
    const int32_t srev_smooth = append_test_entity(
        &block, GCO_SREVOLUTION, srevolution_with(generator_taking(GCO_PCURVE, nurbs_curve(2)), {0, 0, 0, 0, 0, 1}));
    const int32_t srev_arc =
        append_test_entity(&block, GCO_SREVOLUTION, srevolution_with(arc_generator(0.0, 1.0), {0, 0, 0, 0, 0, 1}));
    // One creased curve of the pair is enough for flag 0, although the curve opposite is smooth.
    const int32_t ruled_mixed = append_test_entity(
        &block, GCO_RSURFACE,
        rsurface_with(0, generator_taking(GCO_PCURVE, nurbs_curve(3)), string_generator({0, 1, 0, 1, 1, 0})));
    const int32_t ruled_smooth = append_test_entity(
        &block, GCO_RSURFACE,
        rsurface_with(0, generator_taking(GCO_PCURVE, nurbs_curve(1)), string_generator({0, 1, 0, 1, 1, 0})));
    // A live entity of a kind other than a surface, which tests a refused type apart from the id
    // -3 that names no entity.
    const int32_t string_entity = append_test_entity(&block, GCO_STRING, string_through({0, 0, 0, 1, 0, 0}));

    struct Case {
        const char* name;
        int32_t id;
        int status;
        int32_t flag;
    } cases[] = {
        {"tcylinder of a creased pcurve", tcyl, 0, 0},
        {"revolved smooth pcurve", srev_smooth, 0, 1},
        {"revolved arc", srev_arc, 0, 1},
        {"ruled: creased and smooth curve", ruled_mixed, 0, 0},
        {"ruled: two smooth curves", ruled_smooth, 0, 1},
        {"not a surface", string_entity, -1, -5},
        {"no entity", -3, -1, -5},
    };
    for (const Case& c : cases) {
        // The two rows with status -1 expect -5 again: a refused entity must leave the caller's
        // flag as it was.
        int32_t flag = -5;
        EXPECT_EQ(surface_is_smooth(block.gco_data, c.id, &flag), c.status) << c.name;
        EXPECT_EQ(flag, c.flag) << c.name;
    }
    free_gco_block(&block);
}

TEST(CurveIsSmooth, ByCurveKind) {
    gco_generator* pc = generator_taking(GCO_PCURVE, nurbs_curve(3));
    gco_generator* arc = arc_generator(0.0, 2.0);
    gco_generator* str = string_generator({0, 0, 0, 1, 1, 1});
    int32_t flag = -5;
    EXPECT_EQ(curve_is_smooth(pc, &flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(curve_is_smooth(arc, &flag), 0);
    EXPECT_EQ(flag, 1);
    // The arc left 1 here, the very value expected next, so the reset is what shows that the
    // string call writes its own answer.
    flag = -5;
    EXPECT_EQ(curve_is_smooth(str, &flag), 0);
    EXPECT_EQ(flag, 1);
    flag = -5;
    EXPECT_EQ(curve_is_smooth(nullptr, &flag), -1);
    EXPECT_EQ(flag, -5);
    free_generator(&pc);
    free_generator(&arc);
    free_generator(&str);
}

TEST(TriangleNormal, UnitNormalOrNoneForDegenerateTriangles) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The expected normal is (p1 - p0) x (p2 - p0) scaled to length 1: the tilted row has edges
    // (0, 1, 0) and (0, 0, 3), product (3, 0, 0) and normal (1, 0, 0). Rows with status -1 leave n
    // empty because it is not compared.
    struct Case {
        const char* name;
        double p0[3], p1[3], p2[3];
        int status;
        double n[3];
    } cases[] = {
        {"xy triangle", {0, 0, 0}, {2, 0, 0}, {0, 3, 0}, 0, {0, 0, 1}},
        {"reversed", {0, 0, 0}, {0, 3, 0}, {2, 0, 0}, 0, {0, 0, -1}},
        {"tilted", {1, 1, 1}, {1, 2, 1}, {1, 1, 4}, 0, {1, 0, 0}},
        {"two equal points", {1, 1, 1}, {1, 1, 1}, {2, 0, 0}, -1, {}},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, -1, {}},
        {"nearly collinear", {0, 0, 0}, {1, 0, 0}, {2, 1e-8, 0}, -1, {}},
        {"nan point", {0, 0, 0}, {1, 0, 0}, {nan, 1, 0}, -1, {}},
    };
    for (const Case& c : cases) {
        double n[3] = {7, 7, 7};
        // The nearly collinear row has edges (1, 0, 0) and (2, 1e-8, 0), whose product is only
        // 1e-8 long, and is refused at the 1e-6 passed here.
        EXPECT_EQ(triangle_normal(c.p0, c.p1, c.p2, 1e-6, n), c.status) << c.name;
        if (c.status == 0) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], c.n[k], 1e-12) << c.name;
        } else {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(n[k], 7.0) << c.name;  // untouched, never NaN
        }
    }
}
