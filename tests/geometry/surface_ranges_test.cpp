// Surface ranges, closure and degenerate sides: psurface nets built point by
// point for poles, whole-net curves, caching and the tolerance limit; the
// closure test and its cache; the cone and torus ranges of every branch; the
// generator ranges of swept surfaces.
#include "geometry/surface_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "geometry/surface_test_support.h"

using namespace surftest;

namespace {

// Form 'n' psurface of degrees 1 x 1 (or given) whose point (r, c) comes from f.
gco_psurface* net_surface(int ncols, int nrows, const std::function<void(int, int, double*)>& f, int p = 1,
                          int q = 1) {
    std::vector<double> net;
    // Rows form the outer loop, so the net is stored row after row and the column index runs
    // fastest: point (r, c) begins at value 4 * (r * ncols + c). The fourth value of each point is
    // its weight, 1 throughout.
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) {
            double xyz[3];
            f(r, c, xyz);
            net.insert(net.end(), {xyz[0], xyz[1], xyz[2], 1.0});
        }
    // Each knot vector holds points + degree - 1 entries: the end knots repeated degree times,
    // with whole numbers between them. Four columns of degree 1 give 0, 1, 2, 3, so u runs from 0
    // to ncols - p = 3, and the range checks below count on this. A direction needs more points
    // than its degree, or the last knot would not lie above the first.
    std::vector<double> uk(p, 0.0), vk(q, 0.0);
    for (int i = 1; i < ncols - p; ++i) uk.push_back(i);
    uk.insert(uk.end(), p, ncols - p);
    for (int i = 1; i < nrows - q; ++i) vk.push_back(i);
    vk.insert(vk.end(), q, nrows - q);
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, p, q, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(), origin, 0, 0, 0, 0, 0, 0,
                           0);
}

// A fan: column 0 collapses to the apex (when apex_start), column ncols - 1
// too (when apex_end); rows run in x, columns in y.
gco_psurface* fan(int ncols, int nrows, bool apex_start, bool apex_end) {
    return net_surface(ncols, nrows, [=](int r, int c, double* p) {
        // Only y tells the points of a column apart, since x is the column number and z is 0.
        // Giving y the value 0 in all rows therefore shrinks the column to the point (c, 0, 0),
        // while the other columns keep a length of nrows - 1.
        const bool apex = (c == 0 && apex_start) || (c == ncols - 1 && apex_end);
        p[0] = c;
        p[1] = apex ? 0.0 : r;
        p[2] = 0.0;
    });
}

}  // namespace

TEST(SurfaceRanges, PsurfacePolesByColumnAndRow) {
    struct Case {
        const char* name;
        std::function<gco_psurface*()> make;
        // Expected pole codes: 0 for none, 1 for the start of the range, 2 for its end, 3 for
        // both. The u code is about the first and last column, the v code about the first and last
        // row.
        int u, v;
    };
    const std::vector<Case> cases = {
        {"no poles", [] { return fan(4, 3, false, false); }, 0, 0},
        {"u start", [] { return fan(4, 3, true, false); }, 1, 0},
        {"u end", [] { return fan(4, 3, false, true); }, 2, 0},
        {"both u sides", [] { return fan(4, 3, true, true); }, 3, 0},
        {"v start (transposed fan)", [] {
             // Row 0 has x = 0 in all its columns and so is one point, while later rows spread
             // over x = 0 to 2. That puts the pole on the v side.
             return net_surface(3, 4, [](int r, int c, double* p) {
                 p[0] = r == 0 ? 0.0 : c;
                 p[1] = r;
                 p[2] = 0;
             });
         }, 0, 1},
        {"every row the same curve", [] {
             // All columns collapse: a curve along u, not poles.
             return net_surface(4, 3, [](int, int c, double* p) {
                 p[0] = c;
                 p[1] = c * c;
                 p[2] = 1e-6 * 4;   // within 5 t of each other
             });
         }, 0, 0},
        {"ends collapse, inner columns within 5 t", [] {
             return net_surface(4, 3, [](int r, int c, double* p) {
                 p[0] = c;
                 // With t = 1e-6 the inner columns reach y = 2 * 2e-6 = 4e-6, more than t but less
                 // than 5 t = 5e-6. The net then counts as a curve along u, and even its collapsed
                 // end columns are not reported as poles.
                 p[1] = (c == 0 || c == 3) ? 0.0 : r * 2e-6;
                 p[2] = 0;
             });
         }, 0, 0},
        {"inner columns beyond 5 t", [] {
             return net_surface(4, 3, [](int r, int c, double* p) {
                 p[0] = c;
                 // Here a single row step is already 6e-6, beyond 5 t = 5e-6, so the inner columns
                 // have real width and both collapsed ends count as poles.
                 p[1] = (c == 0 || c == 3) ? 0.0 : r * 6e-6;
                 p[2] = 0;
             });
         }, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gco_psurface* s = c.make();
        int32_t u = -1, v = -1;
        double range[4];
        get_psurface_degenerate_sides(s, 1e-6, &u, &v, range);
        EXPECT_EQ(u, c.u);
        EXPECT_EQ(v, c.v);
        // Both codes are kept in one number, raised by 1 so that 0 stays free to mean that nothing
        // is stored yet. No poles gives 1, poles at both u ends give 4, and a pole at the v start
        // gives 4 * 1 + 0 + 1 = 5.
        EXPECT_EQ(s->degenerate_sides, 4 * c.v + c.u + 1);
        free_psurface(&s);
    }
}

TEST(SurfaceRanges, PsurfacePolesAtTheToleranceAndCached) {
    // Column 0 spread by exactly t = 0.5 in y: equal within t.
    gco_psurface* s = net_surface(3, 3, [](int r, int c, double* p) {
        // Column 0 has y = 0, 0.25 and 0.5, so its last point lies exactly t from its first. The
        // other columns step by 3, beyond 5 t = 2.5, which keeps the net from being taken for a
        // curve along u.
        p[0] = c;
        p[1] = c == 0 ? 0.25 * r : 3.0 * r;
        p[2] = 0;
    });
    int32_t u, v;
    double range[4];
    get_psurface_degenerate_sides(s, 0.5, &u, &v, range);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(range[0], 0.0);
    EXPECT_EQ(range[2], 2.0);
    EXPECT_EQ(range[3], 2.0);
    // Cached: a second call with another tolerance returns the first answer.
    get_psurface_degenerate_sides(s, 5.0, &u, &v, range);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 0);
    // Clearing the stored code forces a new test of the net. The 0.25 steps of column 0 now count
    // as separate points, so the u code falls from 1 to 0. Code that moves net points after a
    // query has to clear this field too, or it gets the old answer.
    s->degenerate_sides = 0;
    get_psurface_degenerate_sides_1e6(s, &u, &v, range);
    EXPECT_EQ(u, 0);
    free_psurface(&s);
}

TEST(SurfaceRanges, PsurfaceClosureAndItsCache) {
    // A ring: rows are circles (closed in u), the rows stack along z.
    auto ring = [](int ncols, double gap) {
        return net_surface(ncols, 3, [=](int r, int c, double* p) {
            const double a = 2 * kPi * c / (ncols - 1);
            // Five columns stand at 0, 90, 180, 270 and 360 degrees, so the last column falls on
            // the first apart from the gap added to x. A gap of 0.0005 counts as closed and one of
            // 0.002 as open.
            p[0] = std::cos(a) + (c == ncols - 1 ? gap : 0.0);
            p[1] = std::sin(a);
            p[2] = r;
        });
    };
    gco_psurface* s = ring(5, 0.0005);
    int32_t uc = -1, vc = -1;
    double range[4];
    psurface_param_range(s, &uc, &vc, range);
    EXPECT_EQ(uc, 1);
    EXPECT_EQ(vc, 0);
    EXPECT_EQ(s->uclosed, 1);
    // Stored: v is not tested again even after the net changes.
    for (int c = 0; c < 5; ++c) s->rows[2][4 * c + 2] = 0.0;   // last row onto the first
    // The rows now have z = 0, 1, 0, so the last lies on the first with the middle one away from
    // both. A new test could find v closed; the 0 expected here shows that the stored u closure
    // ends the testing for both directions.
    psurface_param_range(s, &uc, &vc, range);
    EXPECT_EQ(vc, 0);
    free_psurface(&s);

    s = ring(5, 0.002);   // ends 0.002 apart: open, re-tested each time
    psurface_param_range(s, &uc, &vc, range);
    EXPECT_EQ(uc + vc, 0);
    // A row holds four values per point, so index 4 * 4 is the x of column 4. Copying the x of
    // column 0 there removes the gap, and the next call has to notice it because an open result
    // was not stored.
    for (int r = 0; r < 3; ++r) s->rows[r][4 * 4] = s->rows[r][0];
    psurface_param_range(s, &uc, &vc, range);
    EXPECT_EQ(uc, 1);
    free_psurface(&s);

    // Rows whose points all coincide are not closed in u: with two columns
    // (never closed, whatever the points) or with four (no inner point
    // stands away from the seam).
    for (int ncols : {2, 4}) {
        s = net_surface(ncols, 3, [](int r, int, double* p) {
            p[0] = 0;
            p[1] = 0;
            p[2] = r;
        });
        psurface_param_range(s, &uc, &vc, range);
        EXPECT_EQ(uc, 0) << ncols;
        free_psurface(&s);
    }
}

TEST(SurfaceRanges, ConeRanges) {
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    struct Case {
        double radius, angle;
        int code;
        double u0, u1;      // get_cone_degenerate_sides
        double pu0, pu1;    // cone_param_range
    };
    // This is the sine of 0.5 radians, about 0.479. The cone's radius changes by sin(angle) per
    // unit of u, so a cone of radius 2 shrinks to its apex at u = -2 / 0.479, about -4.17, or at
    // +4.17 when the angle is negative.
    const double s30 = std::sin(0.5);
    // An angle of 5e-8 is treated as 0: no apex, and u is cut off at 10000 both ways. The two
    // range functions agree in all rows but the one with radius 0 and angle -0.5, where the first
    // gives -10000 to 0 and the second 0 to 10000, so one cannot stand in for the other there.
    const Case cases[] = {
        {2.0, 0.0, 0, -10000, 10000, -10000, 10000},
        {2.0, 5e-8, 0, -10000, 10000, -10000, 10000},
        {0.0, 0.5, 1, 0, 10000, 0, 10000},
        {0.0, -0.5, 2, -10000, 0, 0, 10000},
        {2.0, 0.5, 1, -2.0 / s30, 10000, -2.0 / s30, 10000},
        {2.0, -0.5, 2, -10000, 2.0 / s30, -10000, 2.0 / s30},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        gco_cone* cone = create_cone(3100, k.radius, k.angle, c, a, n);
        int32_t u = -1, v = -1;
        double r[4], pr[4];
        get_cone_degenerate_sides(cone, &u, &v, r);
        cone_param_range(cone, pr);
        EXPECT_EQ(u, k.code);
        EXPECT_EQ(v, 0);
        EXPECT_DOUBLE_EQ(r[0], k.u0);
        EXPECT_DOUBLE_EQ(r[2], k.u1);
        EXPECT_DOUBLE_EQ(pr[0], k.pu0);
        EXPECT_DOUBLE_EQ(pr[2], k.pu1);
        EXPECT_EQ(r[1], 0.0);
        EXPECT_DOUBLE_EQ(r[3], 2 * kPi);
        free_cone(&cone);
    }
}

TEST(SurfaceRanges, TorusRanges) {
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    struct Case {
        double R, r;
        int code, uclosed;
        double u0, u1;
    };
    // A tube crossing the axis stops where R + r * cos(u) = 0, at u = acos(-R / r): R = 1, r = 2
    // gives 2 pi / 3, and R = -1 gives pi / 3. For r = 2 + 1e-7 that formula would end about 3e-4
    // short of pi, so the row passes only if nearly equal radii are treated as touching. Such a
    // tube has poles at both ends and is still closed in u, as both ends are the same point.
    const Case cases[] = {
        {4.0, 1.0, 0, 1, 0.0, 2 * kPi},
        {2.0, 2.0, 3, 1, -kPi, kPi},
        {2.0, 2.0 + 1e-7, 3, 1, -kPi, kPi},
        {1.0, 2.0, 3, 0, -2 * kPi / 3, 2 * kPi / 3},
        {-1.0, 2.0, 3, 0, -kPi / 3, kPi / 3},
        {0.0, 0.0, 3, 0, -kPi, kPi},        // no tube: a point, defined range
        {-5.0, 2.0, 3, 0, 0.0, 0.0},        // the tube never meets the axis
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.R << " " << k.r);
        // The radii are written straight into the fields, so the range functions receive them
        // exactly as listed, including 0 with 0 and -5 with 2, for which acos(-R / r) has no
        // value.
        gco_torus* t = create_torus(0);
        t->major_radius = k.R;
        t->minor_radius = k.r;
        for (int i = 0; i < 3; ++i) {
            t->centre_point[i] = c[i];
            t->reference_axis[i] = a[i];
            t->centre_vector[i] = n[i];
        }
        int32_t u = -1, v = -1, uc = -1, vc = -1;
        double r1[4], r2[4], r3[4];
        get_torus_degenerate_sides(t, 1e-6, &u, &v, r1);
        torus_param_range(t, r2);
        torus_range_info(t, &uc, &vc, r3);
        EXPECT_EQ(u, k.code);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(uc, k.uclosed);
        EXPECT_EQ(vc, 1);
        // All three functions have to give the same range, including the two that take no
        // tolerance.
        for (const double* r : {r1, r2, r3}) {
            EXPECT_NEAR(r[0], k.u0, 1e-14);
            EXPECT_NEAR(r[2], k.u1, 1e-14);
            EXPECT_DOUBLE_EQ(r[3], 2 * kPi);
        }
        free_torus(&t);
    }
}

TEST(SurfaceRanges, SweptSurfaceRangesFollowTheirGenerator) {
    gco_string* axis = string_through({0, 0, 0, 0, 0, 1});
    gco_string* line = string_through({1, 0, 0, 2, 0, 1, 3, 0, 0});
    gco_generator* g = generator_of(GCO_STRING, &line);
    // The generator is used long after this call, so it must not depend on the string it was made
    // from.
    free_string(&line);
    // The angles become the v range and the generator's own parameter the u range. A sweep of
    // exactly 2 pi closes v even though it starts at 0.5; the half turn further down leaves v
    // open.
    gco_srevolution* s = create_srevolution(1300, 0.5, 0.5 + 2 * kPi, &axis, &g);
    double range[4];
    int32_t uc, vc;
    srevolution_range(s, range);
    EXPECT_EQ(range[0], 0.0);   // a string generator: 0 to 1
    EXPECT_EQ(range[2], 1.0);
    EXPECT_EQ(range[1], 0.5);
    srevolution_range_info(s, &uc, &vc, range);
    EXPECT_EQ(uc, 0);
    EXPECT_EQ(vc, 1);
    free_srevolution(&s);
    free_generator(&g);

    // A full circle generator closes u; a trimmed pcurve gives its extents.
    gco_conic* circle = arc(5, 0, 0, 1, 0, 2 * kPi);
    g = generator_of(GCO_CONIC, &circle);
    s = create_srevolution(1300, 0.0, kPi, &axis, &g);
    srevolution_range_info(s, &uc, &vc, range);
    EXPECT_EQ(uc, 1);
    EXPECT_EQ(vc, 0);
    EXPECT_DOUBLE_EQ(range[2], 2 * kPi);
    free_srevolution(&s);
    free_generator(&g);
    free_conic(&circle);

    // The four points with degree 3 form a single span over the knots 0 to 3. The first and last
    // points differ only by 0.0005 in z, which makes the curve closed without its ends being
    // equal.
    const double pts[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 0, 0, 0.0005, 1};
    const double knots[6] = {0, 0, 0, 3, 3, 3}, origin[3] = {0, 0, 0}, ext[2] = {0.5, 2.5};
    gco_pcurve* closed = create_pcurve(702, 3, 4, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
    g = generator_of(GCO_PCURVE, &closed);
    gco_string* dir = string_through({0, 0, 0, 0, 0, 1});
    gco_tcylinder* t = create_tcylinder(1100, -1.0, 4.0, GCO_STRING, static_cast<void*>(&dir), GCO_PCURVE,
                                        static_cast<void*>(&closed));
    tcyl_range_info(t, &uc, range);
    EXPECT_EQ(uc, 1);   // ends 0.0005 apart, within 0.001
    EXPECT_EQ(range[0], 0.0);
    EXPECT_EQ(range[2], 3.0);
    EXPECT_EQ(range[1], -1.0);
    EXPECT_EQ(range[3], 4.0);
    // The trim is set on the curve reached through the surface, since that is the one the range
    // functions read. Cut to 0.5 to 2.5, the curve's ends lie about 0.39 apart, so u is no longer
    // closed.
    static_cast<gco_pcurve*>(t->generator->object)->trim_flag = 1;
    static_cast<gco_pcurve*>(t->generator->object)->extents[0] = ext[0];
    static_cast<gco_pcurve*>(t->generator->object)->extents[1] = ext[1];
    tcyl_range_info(t, &uc, range);
    EXPECT_EQ(uc, 0);
    tcyl_param_range(t, range);
    EXPECT_EQ(range[0], 0.5);
    EXPECT_EQ(range[2], 2.5);
    free_tcylinder(&t);
    free_generator(&g);
    free_pcurve(&closed);
    free_string(&dir);
    free_string(&axis);
}

TEST(SurfaceRanges, RevolutionPolesWhereTheGeneratorMeetsTheAxis) {
    struct Case {
        std::vector<double> generator;   // string points
        int u;
    };
    // The axis is the z axis, so a generator point lies on it when its x and y are 0. Code 3 is
    // simply both end codes together, 1 + 2.
    const std::vector<Case> cases = {
        {{0, 0, 1, 2, 0, 3}, 1},    // starts on the axis
        {{2, 0, 1, 0, 0, 3}, 2},    // ends on it
        {{0, 0, 1, 0, 0, 3}, 3},    // lies along it
        {{2, 0, 1, 3, 0, 3}, 0},
    };
    for (const Case& c : cases) {
        gco_string* axis = string_through({0, 0, 0, 0, 0, 5});
        gco_string* g = string_through(c.generator);
        gco_generator* gen = generator_of(GCO_STRING, &g);
        gco_srevolution* s = create_srevolution(1300, 0.0, kPi, &axis, &gen);
        int32_t u = -1, v = -1;
        double range[4];
        get_srevolution_degenerate_sides(s, 1e-6, &u, &v, range);
        EXPECT_EQ(u, c.u);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(range[2], 1.0);
        EXPECT_DOUBLE_EQ(range[3], kPi);
        free_srevolution(&s);
        free_generator(&gen);
        free_string(&g);
        free_string(&axis);
    }
}

TEST(SurfaceRanges, RuledSurfacePoles) {
    struct Case {
        const char* name;
        int jdir;
        std::vector<double> c1, c2;
        int u, v;
    };
    // u runs along the two curves and v leads from the first to the second. A first curve shrunk
    // to (1, 1, 0) therefore collapses the v start, while a shared first point collapses the
    // ruling at the u start.
    const std::vector<Case> cases = {
        {"curve 1 a point", 0, {1, 1, 0, 1, 1, 0}, {0, 1, 0, 2, 1, 0}, 0, 1},
        {"common start", 0, {0, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 1, 0}, 1, 0},
        {"start of 1 at end of 2 (jdir 1)", 1, {0, 0, 0, 1, 0, 0}, {1, 1, 0, 0, 0, 0}, 2, 0},
        {"plain", 0, {0, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 1, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gco_string* s = string_through({0, 0, 0, 1, 0, 0});
        gco_string* a = string_through(c.c1);
        gco_string* b = string_through(c.c2);
        gco_generator* g1 = generator_of(GCO_STRING, &a);
        gco_generator* g2 = generator_of(GCO_STRING, &b);
        gco_rsurface* r = create_rsurface(1400, c.jdir, 0, 0.0, 1.0, &s, &g1, &g2);
        int32_t u = -1, v = -1;
        double range[4];
        get_rsurface_degenerate_sides(r, 1e-6, &u, &v, range);
        EXPECT_EQ(u, c.u);
        EXPECT_EQ(v, c.v);
        EXPECT_EQ(range[2], 1.0);
        free_rsurface(&r);
        free_generator(&g1);
        free_generator(&g2);
        free_string(&a);
        free_string(&b);
        free_string(&s);
    }
}

TEST(SurfaceRanges, DispatcherByType) {
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    struct Case {
        const char* name;
        int type;
        std::function<void*()> make;
        int u, v;
        std::vector<double> range;   // empty: left unwritten
    };
    // The fan's range ends at 3 and 2, its column and row counts less the degree 1. The torus has
    // equal radii and so takes the touching form, from -pi to pi, and the cone of radius 0 has its
    // apex at u = 0.
    const std::vector<Case> cases = {
        {"sphere", GCO_SPHERE, [&] { return static_cast<void*>(create_sphere(3200, 2.0, c, a, n)); }, 3, 0,
         {-kPi / 2, 0, kPi / 2, 2 * kPi}},
        {"plane", GCO_PLANE, [] { return static_cast<void*>(create_plane(-1)); }, 0, 0, {-10000, -10000, 10000, 10000}},
        {"cylinder", GCO_CYLINDER, [&] { return static_cast<void*>(create_cylinder(3000, 2.0, c, a, n)); }, 0, 0,
         {-10000, 0, 10000, 2 * kPi}},
        {"cone", GCO_CONE, [&] { return static_cast<void*>(create_cone(3100, 0.0, 0.5, c, a, n)); }, 1, 0,
         {0, 0, 10000, 2 * kPi}},
        {"torus", GCO_TORUS, [&] { return static_cast<void*>(create_torus(3300, 2.0, 2.0, c, a, n)); }, 3, 0,
         {-kPi, 0, kPi, 2 * kPi}},
        {"tabulated cylinder", GCO_TCYLINDER, [] { return static_cast<void*>(create_tcylinder(-1)); }, 0, 0,
         {0, 0, 2 * kPi, 1}},
        {"psurface", GCO_PSURFACE, [] { return static_cast<void*>(fan(4, 3, true, false)); }, 1, 0, {0, 0, 3, 2}},
        {"not a surface", GCO_PCURVE, [] { return static_cast<void*>(create_pcurve(-1)); }, 0, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        OneSlot slot(k.type, k.make());
        int32_t u = -1, v = -1;
        // The 7s are marks that no listed range contains. For an entity that is not a surface they
        // must survive the call, while both codes must still change from -1 to 0.
        double range[4] = {7, 7, 7, 7};
        get_surface_degenerate_sides(slot.slots(), 0, 0.001, &u, &v, range);
        EXPECT_EQ(u, k.u);
        EXPECT_EQ(v, k.v);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(range[i], k.range.empty() ? 7.0 : k.range[i], 1e-14) << i;
    }
}
