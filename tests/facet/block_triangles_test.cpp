// Triangles of a block's traced facets (holes, the failure score) and the
// points and normals of the triangles on smooth and creased surfaces.
#include "facet/block_triangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "geometry/face_test_support.h"
#include "facet/facet_log_fixture.h"
#include "facet/facet_records.h"
#include "gco/gco_types.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_test_support.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_normal.h"
#include "geometry/surface_test_support.h"
#include "support/test_constants.h"

namespace {

using curve_test::TestBlock;
using surftest::kPi;


// A facet set built in the test; its arrays are released at the end.
struct Set {
    facet_set s{};
    ~Set() { free_face_facets(&s); }
    // Adds a point at (u, v) with the given position (x, y, z = u, v, 0 by default).
    int32_t point(double u, double v, const std::vector<double>& xyz = {}) {
        if (s.num_points == s.alloc_points) {
            EXPECT_EQ(grow_facet_set(&s, 16, 0), 0);
        }
        const size_t k = static_cast<size_t>(s.num_points);
        s.uv[2 * k] = u;
        s.uv[2 * k + 1] = v;
        const std::vector<double> p = xyz.empty() ? std::vector<double>{u, v, 0.0} : xyz;
        for (size_t c = 0; c < 3; ++c) s.points[3 * k + c] = p[c];
        return s.num_points++;
    }
    // Adds a facet of the given polygons (outer first) with the given normal.
    void facet(const std::vector<std::vector<int32_t>>& polygons, const std::vector<double>& normal = {0, 0, 1}) {
        if (s.num_facets == s.alloc_facets) {
            EXPECT_EQ(grow_facet_set(&s, 0, 16), 0);
        }
        facet_record& f = s.facets[s.num_facets++];
        std::vector<int32_t> list;
        for (const auto& p : polygons) {
            list.push_back(static_cast<int32_t>(p.size()));
            list.insert(list.end(), p.begin(), p.end());
        }
        f.vertices = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * std::max<size_t>(list.size(), 1)));
        std::copy(list.begin(), list.end(), f.vertices);
        f.npoly = static_cast<int32_t>(polygons.size());
        for (int c = 0; c < 3; ++c) f.normal[c] = normal[static_cast<size_t>(c)];
        f.surface = 0;
        f.vertex_normals = nullptr;
    }
    // A square of side a at (u0, v0), counter-clockwise, or clockwise for a hole.
    std::vector<int32_t> square(double u0, double v0, double a, bool clockwise = false) {
        std::vector<int32_t> ids = {point(u0, v0), point(u0 + a, v0), point(u0 + a, v0 + a), point(u0, v0 + a)};
        if (clockwise) std::reverse(ids.begin() + 1, ids.end());
        return ids;
    }
    const double* uv_of(int32_t id) const { return s.uv + 2 * static_cast<size_t>(id); }
    const double* xyz_of(int32_t id) const { return s.points + 3 * static_cast<size_t>(id); }
    // Signed (u, v) area of triangle record i.
    double area(int i) const {
        const int32_t* v = s.facets[i].vertices;
        const double *a = uv_of(v[1]), *b = uv_of(v[2]), *c = uv_of(v[3]);
        return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    }
};

class BlockTriangles : public FacetLogTest {};

void expect_all_triangles(const facet_set& s) {
    EXPECT_EQ(s.alloc_facets, s.num_facets);
    for (int i = 0; i < s.num_facets; ++i) {
        EXPECT_EQ(s.facets[i].npoly, 1);
        ASSERT_NE(s.facets[i].vertices, nullptr);
        EXPECT_EQ(s.facets[i].vertices[0], 3);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_GE(s.facets[i].vertices[k], 0);
            EXPECT_LT(s.facets[i].vertices[k], s.num_points);
        }
    }
}

// A flat plane z = 0 with u along x and v along y.
gco_plane* xy_plane() {
    const double org[3] = {0, 0, 0}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
    return create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, ux, vy);
}

}  // namespace

// ------------------------------------------------------------ triangulation ---

TEST_F(BlockTriangles, PolygonsAndHolesGiveTheirTriangleCounts) {
    struct Case {
        const char* name;
        int holes;
        int expected;
    } cases[] = {{"square", 0, 2}, {"square with a square hole", 1, 8}, {"square with two holes", 2, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set set;
        std::vector<std::vector<int32_t>> polygons = {set.square(0, 0, 4)};
        if (c.holes >= 1) polygons.push_back(set.square(1, 1, 1, true));
        if (c.holes >= 2) polygons.push_back(set.square(2.5, 2.5, 1, true));
        set.facet(polygons, {0, 0, -1});
        ASSERT_EQ(triangulate_facet_set(&set.s), 0);
        EXPECT_EQ(set.s.num_facets, c.expected);
        expect_all_triangles(set.s);
        double total = 0;
        for (int i = 0; i < set.s.num_facets; ++i) {
            EXPECT_GT(set.area(i), 0.0) << i;   // counter-clockwise like the polygon
            total += set.area(i);
            EXPECT_EQ(set.s.facets[i].normal[2], -1.0);   // the facet's normal
            EXPECT_EQ(set.s.facets[i].vertex_normals, nullptr);
        }
        EXPECT_NEAR(total, 16.0 - c.holes, 1e-12);
    }
}

TEST_F(BlockTriangles, EveryFacetIsCutInOrder) {
    Set set;
    set.facet({set.square(0, 0, 1)}, {0, 0, 1});
    const int32_t a = set.point(2, 0), b = set.point(3, 0), c = set.point(2.5, 1);
    set.facet({{a, b, c}}, {0, 1, 0});
    // A pentagon.
    std::vector<int32_t> pent;
    for (int k = 0; k < 5; ++k) pent.push_back(set.point(10 + std::cos(2 * kPi * k / 5), std::sin(2 * kPi * k / 5)));
    set.facet({pent}, {1, 0, 0});
    // Two points only: no area, no triangle, no failure.
    set.facet({{a, b}}, {0, 0, 1});
    ASSERT_EQ(triangulate_facet_set(&set.s), 0);
    ASSERT_EQ(set.s.num_facets, 2 + 1 + 3);
    expect_all_triangles(set.s);
    const double normals[6][3] = {{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    for (int i = 0; i < 6; ++i)
        for (int d = 0; d < 3; ++d) EXPECT_EQ(set.s.facets[i].normal[d], normals[i][d]) << i;
}

TEST_F(BlockTriangles, FailedHoleJoinsScoreUntilTheSetFails) {
    // Facets whose hole lies outside the outer polygon cannot be joined: 5
    // points each. Ten of them reach 50 and stop the step.
    struct Case {
        int good_before, bad, good_after;
        int result, triangles;
    } cases[] = {
        {0, 10, 2, -1, 0},    // the facets after the tenth are not cut
        {1, 10, 1, -1, 2},    // the one before stays cut
        {0, 9, 2, 0, 4},      // 45 points: the step goes on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.good_before << " " << c.bad << " " << c.good_after);
        Set set;
        for (int k = 0; k < c.good_before; ++k) set.facet({set.square(0, 0, 1)});
        for (int k = 0; k < c.bad; ++k) set.facet({set.square(0, 0, 1), set.square(5, 5, 1, true)});
        for (int k = 0; k < c.good_after; ++k) set.facet({set.square(0, 0, 1)});
        EXPECT_EQ(triangulate_facet_set(&set.s), c.result);
        EXPECT_EQ(set.s.num_facets, c.triangles);
        expect_all_triangles(set.s);
    }
    EXPECT_NE(log().find("outside its outer loop"), std::string::npos);
}

TEST_F(BlockTriangles, MalformedFacetRecordsFailWithoutReadingPastTheSet) {
    struct Case {
        const char* name;
        std::vector<int32_t> list;
        int32_t npoly;
    } cases[] = {
        {"point number past the set", {3, 0, 1, 9}, 1},
        {"negative point number", {3, 0, -1, 2}, 1},
        {"negative count", {-3, 0, 1, 2}, 1},
        {"no polygon", {3, 0, 1, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set set;
        set.facet({set.square(0, 0, 1)});   // a good facet first: its triangles stay
        set.facet({{0, 1, 2}});
        facet_record& f = set.s.facets[1];
        std::free(f.vertices);
        f.vertices = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * c.list.size()));
        std::copy(c.list.begin(), c.list.end(), f.vertices);
        f.npoly = c.npoly;
        EXPECT_EQ(triangulate_facet_set(&set.s), -1);
        EXPECT_EQ(set.s.num_facets, 2);
        expect_all_triangles(set.s);
    }
    EXPECT_NE(log().find("does not fit"), std::string::npos);
    Set empty;
    EXPECT_EQ(triangulate_facet_set(&empty.s), 0);
    EXPECT_EQ(empty.s.num_facets, 0);
    EXPECT_EQ(empty.s.facets, nullptr);
    EXPECT_EQ(triangulate_facet_set(nullptr), -1);
}

// --------------------------------------------------------- points and normals ---

TEST_F(BlockTriangles, SmoothSurfacePointsAreEvaluatedAndShareTheirNormal) {
    TestBlock blk(1);
    blk.put(0, GCO_PLANE, xy_plane());
    Set set;
    // Points 1 above the plane: they come down onto it.
    const int32_t a = set.point(0, 0, {0, 0, 1}), b = set.point(1, 0, {1, 0, 1}), c = set.point(1, 1, {1, 1, 1}),
                  d = set.point(0, 1, {0, 1, 1});
    set.facet({{a, b, c}}, {0, 0, 0});
    set.facet({{a, c, d}}, {0, 0, 0});
    // A triangle whose points lie on one line keeps its polygon's normal.
    const int32_t e = set.point(2, 0, {2, 0, 0}), f = set.point(3, 0, {3, 0, 0}), g = set.point(4, 0, {4, 0, 0});
    set.facet({{e, f, g}}, {0.6, 0, 0.8});
    ASSERT_EQ(facet_points_and_normals(&set.s, blk.slots(), 0), 0);
    for (int32_t id = 0; id < set.s.num_points; ++id) {
        EXPECT_EQ(set.xyz_of(id)[0], set.uv_of(id)[0]);
        EXPECT_EQ(set.xyz_of(id)[1], set.uv_of(id)[1]);
        EXPECT_EQ(set.xyz_of(id)[2], 0.0);
    }
    for (int i = 0; i < 3; ++i) {
        const facet_record& r = set.s.facets[i];
        EXPECT_EQ(r.surface, 0);
        ASSERT_NE(r.vertex_normals, nullptr);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(r.vertex_normals[3 * k + 2], 1.0, 1e-12) << i << " " << k;
        }
    }
    EXPECT_NEAR(set.s.facets[0].normal[2], 1.0, 1e-12);
    EXPECT_EQ(set.s.facets[2].normal[0], 0.6);
    EXPECT_EQ(set.s.facets[2].normal[2], 0.8);
}

TEST_F(BlockTriangles, PointOnAPoleTakesItsRecordsNormal) {
    // A hemisphere of revolution about y: u = pi/2 is the pole, where the
    // derivative along v vanishes and the point has no normal of its own.
    TestBlock blk(1);
    blk.put(0, GCO_SREVOLUTION,
            surftest::srevolution_with(surftest::generator_taking(GCO_CONIC, surftest::arc(0, 0, 0, 1.0, 0.0, kPi / 2)),
                                       {0, 0, 0, 0, 1, 0}));
    Set set;
    const std::vector<std::vector<double>> uvs = {{1.2, 0.0}, {1.2, 0.5}, {kPi / 2, 0.25}};
    std::vector<int32_t> ids;
    for (const auto& uv : uvs) {
        double p[3];
        ASSERT_EQ(eval_gco_surface(blk.slots(), 0, 1, uv.data(), p), 0);
        ids.push_back(set.point(uv[0], uv[1], {p[0], p[1], p[2]}));
    }
    set.facet({ids}, {0, 0, 0});
    ASSERT_EQ(facet_points_and_normals(&set.s, blk.slots(), 0), 0);
    const facet_record& r = set.s.facets[0];
    const double len = std::sqrt(r.normal[0] * r.normal[0] + r.normal[1] * r.normal[1] + r.normal[2] * r.normal[2]);
    EXPECT_NEAR(len, 1.0, 1e-12);
    for (int k = 0; k < 2; ++k) {
        double n[3];
        ASSERT_EQ(eval_surface_normal_uv(blk.slots(), 0, uvs[static_cast<size_t>(k)].data(), n), 0);
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(r.vertex_normals[3 * k + d], n[d], 1e-9) << k;
    }
    for (int d = 0; d < 3; ++d) EXPECT_EQ(r.vertex_normals[6 + d], r.normal[d]);
    EXPECT_NEAR(set.xyz_of(ids[2])[1], 1.0, 1e-12);   // the pole point itself is on the surface

    // A face turned against its surface: the triangle is wound the other
    // way, the surface normals are turned round to face with it, and the
    // pole keeps the record's normal as it stands (turning it as well made
    // the pole's normal point into a closed sphere).
    const std::vector<double> facing(r.normal, r.normal + 3);
    std::swap(set.s.facets[0].vertices[2], set.s.facets[0].vertices[3]);
    ASSERT_EQ(facet_points_and_normals(&set.s, blk.slots(), 0, -1), 0);
    const facet_record& t = set.s.facets[0];
    double n0[3];
    ASSERT_EQ(eval_surface_normal_uv(blk.slots(), 0, uvs[0].data(), n0), 0);
    for (int d = 0; d < 3; ++d) {
        EXPECT_NEAR(t.vertex_normals[d], -n0[d], 1e-9);
        EXPECT_NEAR(t.normal[d], -facing[static_cast<size_t>(d)], 1e-12);
        EXPECT_EQ(t.vertex_normals[3 + d], t.normal[d]);   // the pole is now the second corner
    }
}

namespace {

// A cubic NURBS surface with a crease along u = 1 (a knot of multiplicity 3
// there): flat z = 0 for u <= 1, rising for u >= 1. Range u 0 .. 3, v 0 .. 3.
gco_psurface* creased_surface() {
    const std::vector<double> uk = {0, 0, 0, 1, 1, 1, 2, 3, 3, 3};
    const std::vector<double> vk = {0, 0, 0, 1, 2, 3, 3, 3};
    const int p = 3, ncols = static_cast<int>(uk.size()) - p + 1, nrows = static_cast<int>(vk.size()) - p + 1;
    std::vector<double> net;
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) net.insert(net.end(), {double(c), double(r), c > 3 ? double(c - 3) : 0.0, 1.0});
    const double zero[3] = {0, 0, 0};
    return create_psurface(802, p, p, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(), zero, 0, 0, 0, 0, 0, 0, 0);
}

// The estimate of the point at uv from a record whose (u, v) box is lo .. hi
// (already shrunk): the surface at the clamped pair plus the derivatives
// times the remaining step.
std::vector<double> estimate(gco_data* slots, const double uv[2], const double lo[2], const double hi[2]) {
    const double at[2] = {std::clamp(uv[0], lo[0], hi[0]), std::clamp(uv[1], lo[1], hi[1])};
    double d[9];
    EXPECT_EQ(eval_gco_surface_derivs(slots, 0, 1, at, d), 0);
    std::vector<double> p(3);
    for (int c = 0; c < 3; ++c) p[static_cast<size_t>(c)] = d[c] + (uv[0] - at[0]) * d[3 + c] + (uv[1] - at[1]) * d[6 + c];
    return p;
}

// Points no facet names go; the others keep their order, positions and
// (u, v), and the facets' lists (holes too) follow them.
TEST_F(BlockTriangles, PointsNoFacetUsesAreDroppedAndTheListsRenumbered) {
    Set t;
    for (int k = 0; k < 9; ++k) t.point(k, 10 + k, {100.0 + k, 0, 0});
    t.facet({{0, 2, 4}});
    t.facet({{2, 5, 8, 4}, {6, 7, 5}});
    EXPECT_EQ(drop_unused_facet_points(&t.s), 2);   // points 1 and 3
    ASSERT_EQ(t.s.num_points, 7);
    const std::vector<int> kept = {0, 2, 4, 5, 6, 7, 8};
    for (size_t n = 0; n < kept.size(); ++n) {
        EXPECT_EQ(t.s.points[3 * n], 100.0 + kept[n]);
        EXPECT_EQ(t.s.uv[2 * n], kept[n]);
        EXPECT_EQ(t.s.uv[2 * n + 1], 10.0 + kept[n]);
    }
    EXPECT_EQ((std::vector<int32_t>(t.s.facets[0].vertices, t.s.facets[0].vertices + 4)),
              (std::vector<int32_t>{3, 0, 1, 2}));
    EXPECT_EQ((std::vector<int32_t>(t.s.facets[1].vertices, t.s.facets[1].vertices + 9)),
              (std::vector<int32_t>{4, 1, 3, 6, 2, 3, 4, 5, 3}));
    // Nothing more to drop.
    EXPECT_EQ(drop_unused_facet_points(&t.s), 0);
    EXPECT_EQ(t.s.num_points, 7);

    // A list naming a point outside the set leaves the set alone.
    t.facet({{0, 1, 40}});
    EXPECT_EQ(drop_unused_facet_points(&t.s), -1);
    EXPECT_EQ(t.s.num_points, 7);
    EXPECT_EQ(drop_unused_facet_points(nullptr), -1);
}

}  // namespace

TEST_F(BlockTriangles, PointOnACreaseEndsAtTheMeanOfBothSides) {
    TestBlock blk(1);
    blk.put(0, GCO_PSURFACE, creased_surface());
    Set set;
    const int32_t a = set.point(0.5, 1.0), b = set.point(1.0, 1.0), c = set.point(1.0, 1.5), d = set.point(1.5, 1.0);
    set.facet({{a, b, c}});   // left of the crease
    set.facet({{b, d, c}});   // right of it
    ASSERT_EQ(facet_points_and_normals(&set.s, blk.slots(), 0), 0);
    const double h = 1e-6 * 3.0;   // a millionth of each range
    const double left_lo[2] = {0.5 + h, 1.0 + h}, left_hi[2] = {1.0 - h, 1.5 - h};
    const double right_lo[2] = {1.0 + h, 1.0 + h}, right_hi[2] = {1.5 - h, 1.5 - h};
    for (int32_t id : {b, c}) {
        const auto l = estimate(blk.slots(), set.uv_of(id), left_lo, left_hi);
        const auto r = estimate(blk.slots(), set.uv_of(id), right_lo, right_hi);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(set.xyz_of(id)[k], 0.5 * (l[static_cast<size_t>(k)] + r[static_cast<size_t>(k)]), 1e-12) << id;
    }
    const auto ea = estimate(blk.slots(), set.uv_of(a), left_lo, left_hi);
    const auto ed = estimate(blk.slots(), set.uv_of(d), right_lo, right_hi);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(set.xyz_of(a)[k], ea[static_cast<size_t>(k)], 1e-12);
        EXPECT_NEAR(set.xyz_of(d)[k], ed[static_cast<size_t>(k)], 1e-12);
    }
    // Each side keeps its own normal at the crease point b: flat on the
    // left, tilted on the right.
    const double* nl = set.s.facets[0].vertex_normals + 3;   // b in the left record
    const double* nr = set.s.facets[1].vertex_normals;       // b in the right record
    EXPECT_NEAR(std::fabs(nl[2]), 1.0, 1e-6);
    EXPECT_LT(std::fabs(nr[2]), 0.99);
}

TEST_F(BlockTriangles, BadPointsAndSurfacesFailWithoutNaNs) {
    struct Case {
        const char* name;
        double u;
        int32_t surface;
        int npoly;
        const char* message;
    } cases[] = {
        {"(u, v) not a number", kNaN, 0, 1, "not a number"},
        {"surface slot is empty", 0.5, 1, 1, "Failure to evaluate surface"},
        {"surface slot holds no surface", 0.5, 2, 1, "Failure to evaluate surface"},
        {"two polygons", 0.5, 0, 2, "not one polygon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBlock blk(3);
        blk.put(0, GCO_PLANE, xy_plane());
        blk.put(2, GCO_FACE, face_test::face_with(0, {{{0, 1}}}));
        Set set;
        const int32_t a = set.point(0, 0), b = set.point(1, 0), p = set.point(c.u, 1, {0, 1, 0});
        if (c.npoly == 2) {
            set.facet({{a, b, p}, {a, b, p}});
        } else {
            set.facet({{a, b, p}});
        }
        EXPECT_EQ(facet_points_and_normals(&set.s, blk.slots(), c.surface), -1);
        for (int32_t id = 0; id < 3; ++id)
            for (int k = 0; k < 3; ++k) EXPECT_FALSE(std::isnan(set.xyz_of(id)[k]));
        EXPECT_NE(log().find(c.message), std::string::npos) << log();
    }
}

namespace {

double total_area(const Set& t) {
    double a = 0.0;
    for (int32_t i = 0; i < t.s.num_facets; ++i) a += t.area(i);
    return a;
}

// A unit square (corners 0 to 3 counter-clockwise from the origin) with a
// grid crossing 4 at (0.4, 0) on its bottom side, fanned from its centre 5.
void fan_square_with_crossing(Set* t) {
    const int32_t a = t->point(0, 0), b = t->point(1, 0), c = t->point(1, 1), d = t->point(0, 1);
    const int32_t x = t->point(0.4, 0), i = t->point(0.5, 0.5);
    for (const auto& tri : std::vector<std::vector<int32_t>>{{a, x, i}, {x, b, i}, {b, c, i}, {c, d, i}, {d, a, i}})
        t->facet({tri});
}

std::vector<char> anchors_of(const std::vector<int32_t>& ids, int32_t npoints) {
    std::vector<char> marks(static_cast<size_t>(npoints), 0);
    for (int32_t id : ids) marks[static_cast<size_t>(id)] = 1;
    return marks;
}

}  // namespace

namespace {

// The sides of the set's triangles that one triangle alone uses, as it runs
// them: the mesh boundary.
std::vector<std::pair<int32_t, int32_t>> boundary_sides(const facet_set& s) {
    std::map<std::pair<int32_t, int32_t>, int> uses;
    for (int32_t i = 0; i < s.num_facets; ++i) {
        const int32_t* v = s.facets[i].vertices + 1;
        for (int e = 0; e < 3; ++e) ++uses[{v[e], v[(e + 1) % 3]}];
    }
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& [side, n] : uses)
        if (uses.count({side.second, side.first}) == 0) out.push_back(side);
    return out;
}

using Sides = std::vector<std::pair<int32_t, int32_t>>;

}  // namespace

// A point where a grid line crossed the bottom side of a unit square,
// between its corners, leaves the boundary: it moves a little into the
// square and a thin triangle fills the gap, so the boundary runs from corner
// to corner. The square stays covered once and no triangle turns over.
TEST_F(BlockTriangles, ACrossingBetweenEdgePointsLeavesTheBoundary) {
    Set t;
    const int32_t a = 0, b = 1, c = 2, d = 3, x = 4;
    fan_square_with_crossing(&t);
    EXPECT_EQ(stitch_boundary_to_edge_points(&t.s, anchors_of({a, b, c, d}, t.s.num_points), {}), 1);
    EXPECT_EQ(boundary_sides(t.s), (Sides{{a, b}, {b, c}, {c, d}, {d, a}}));
    EXPECT_EQ(t.uv_of(x)[0], 0.4);
    EXPECT_GT(t.uv_of(x)[1], 0.0);
    EXPECT_LT(t.uv_of(x)[1], 0.1);
    EXPECT_EQ(t.s.num_facets, 6);
    for (int32_t f = 0; f < t.s.num_facets; ++f) EXPECT_GT(t.area(f), 0.0) << f;
    EXPECT_NEAR(total_area(t), 1.0, 1e-12);
    // Nothing is left to move.
    EXPECT_EQ(stitch_boundary_to_edge_points(&t.s, anchors_of({a, b, c, d}, t.s.num_points), {}), 0);
    EXPECT_EQ(t.s.num_facets, 6);
}

// Several crossings between the same two edge points all leave the
// boundary; a boundary that bends at a point that is not an edge point (not
// a straight run between edge points) is left as it is.
TEST_F(BlockTriangles, OnlyStraightRunsBetweenEdgePointsAreStitched) {
    Set u;
    const int32_t p = u.point(0, 0), q = u.point(1, 0), r = u.point(0.5, 1);
    const int32_t y1 = u.point(0.3, 0), y2 = u.point(0.6, 0);
    u.facet({{p, y1, r}});
    u.facet({{y1, y2, r}});
    u.facet({{y2, q, r}});
    EXPECT_EQ(stitch_boundary_to_edge_points(&u.s, anchors_of({p, q, r}, u.s.num_points), {}), 2);
    EXPECT_EQ(boundary_sides(u.s), (Sides{{p, q}, {q, r}, {r, p}}));
    for (int32_t f = 0; f < u.s.num_facets; ++f) EXPECT_GT(u.area(f), 0.0) << f;
    EXPECT_NEAR(total_area(u), 0.5, 1e-12);

    Set bent;
    const int32_t a = bent.point(0, 0), b = bent.point(1, 0.2), c = bent.point(0.5, 1), x = bent.point(0.5, 0);
    bent.facet({{a, x, c}});
    bent.facet({{x, b, c}});
    EXPECT_EQ(stitch_boundary_to_edge_points(&bent.s, anchors_of({a, b, c}, bent.s.num_points), {}), 0);
    EXPECT_EQ(bent.s.num_facets, 2);
    EXPECT_EQ(bent.uv_of(x)[1], 0.0);
}

// Interior points, points of records that are not triangles and a set whose
// lists name points outside it are left alone.
TEST_F(BlockTriangles, OnlyBoundaryPointsOfWellFormedTrianglesMove) {
    Set t;
    const int32_t a = t.point(0, 0), b = t.point(1, 0), c = t.point(0, 1), i = t.point(0.2, 0.2);
    t.facet({{a, b, i}});
    t.facet({{b, c, i}});
    t.facet({{c, a, i}});
    EXPECT_EQ(stitch_boundary_to_edge_points(&t.s, anchors_of({a, b, c}, t.s.num_points), {}), 0);
    EXPECT_EQ(t.s.num_facets, 3);
    EXPECT_EQ(t.uv_of(i)[0], 0.2);

    Set q;
    const auto sq = q.square(0, 0, 1);
    q.point(0.5, 0);
    q.facet({sq});
    EXPECT_EQ(stitch_boundary_to_edge_points(&q.s, anchors_of(sq, q.s.num_points), {}), 0);
    EXPECT_EQ(q.s.num_facets, 1);
    q.facet({{0, 1, 40}});
    EXPECT_EQ(stitch_boundary_to_edge_points(&q.s, {}, {}), -1);
    EXPECT_EQ(stitch_boundary_to_edge_points(nullptr, {}, {}), -1);
}

// An edge point inside a boundary side of the mesh (a straight edge whose
// inner points the boundary polygon left out) is put in by splitting the
// triangle on that side, and the grid crossing beside it then leaves the
// boundary: the boundary runs through the corners and the edge points alone.
// One that a boundary point already marks adds nothing. Triangles made here
// take the normal of the record they came from.
TEST_F(BlockTriangles, EdgePointsMissingFromTheBoundaryArePutIn) {
    Set t;
    const int32_t a = 0, b = 1, c = 2, d = 3;
    fan_square_with_crossing(&t);
    const std::vector<double> edge_uv = {0.7, 0.0, 1.0, 0.5, 0.0, 0.0};
    EXPECT_EQ(stitch_boundary_to_edge_points(&t.s, anchors_of({a, b, c, d}, t.s.num_points), edge_uv), 1);
    ASSERT_EQ(t.s.num_points, 8);   // (0.7, 0) and (1, 0.5) came in
    const int32_t e1 = 6, e2 = 7;
    EXPECT_EQ(t.uv_of(e1)[0], 0.7);
    EXPECT_EQ(t.uv_of(e2)[1], 0.5);
    EXPECT_EQ(boundary_sides(t.s), (Sides{{a, e1}, {b, e2}, {c, d}, {d, a}, {e1, b}, {e2, c}}));
    for (int32_t f = 0; f < t.s.num_facets; ++f) EXPECT_GT(t.area(f), 0.0) << f;
    EXPECT_NEAR(total_area(t), 1.0, 1e-12);
    // Five fanned triangles, two split off and one filling the gap.
    EXPECT_EQ(t.s.num_facets, 8);
    for (int32_t f = 0; f < t.s.num_facets; ++f) EXPECT_EQ(t.s.facets[f].normal[2], 1.0);
}

// A triangle whose three sides all lie on the boundary takes an edge point
// on each: every split finds the part of the triangle that holds its side.
TEST_F(BlockTriangles, EdgePointsOnEverySideOfOneTriangleAreAllPutIn) {
    Set t;
    const int32_t a = t.point(0, 0), b = t.point(1, 0), c = t.point(0, 1);
    t.facet({{a, b, c}});
    const std::vector<double> edge_uv = {0.5, 0.0, 0.5, 0.5, 0.0, 0.5};
    EXPECT_EQ(stitch_boundary_to_edge_points(&t.s, anchors_of({a, b, c}, t.s.num_points), edge_uv), 0);
    ASSERT_EQ(t.s.num_points, 6);
    const int32_t e1 = 3, e2 = 4, e3 = 5;
    EXPECT_EQ(boundary_sides(t.s), (Sides{{a, e1}, {b, e2}, {c, e3}, {e1, b}, {e2, c}, {e3, a}}));
    EXPECT_EQ(t.s.num_facets, 4);
    for (int32_t f = 0; f < t.s.num_facets; ++f) EXPECT_GT(t.area(f), 0.0) << f;
    EXPECT_NEAR(total_area(t), 0.5, 1e-12);
}

// Next to a pole (v = 1 is one point in space) the triangle that would join
// the edge's corner (0, 1) was dropped: the boundary runs from F straight to
// another point of the pole. That side stands for the edge from F up to the
// pole, so the edge points on the way go in; without the pole marks they
// lie off every side and stay out.
TEST_F(BlockTriangles, ASideToAPoleHoldsTheEdgeUpToThePole) {
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked);
        Set t;
        const int32_t F = t.point(0, 0.8), n = t.point(0.2, 0.8), p = t.point(0.2, 1);
        t.facet({{F, n, p}});
        std::vector<char> pole(3, 0);
        if (marked) pole[static_cast<size_t>(p)] = 2;
        EXPECT_EQ(stitch_boundary_to_edge_points(&t.s, anchors_of({F, n, p}, 3), {0.0, 0.9}, pole), 0);
        if (!marked) {
            EXPECT_EQ(t.s.num_facets, 1);
            continue;
        }
        ASSERT_EQ(t.s.num_points, 4);
        const int32_t E = 3;
        EXPECT_EQ(boundary_sides(t.s), (Sides{{F, n}, {n, p}, {p, E}, {E, F}}));
        for (int32_t f = 0; f < t.s.num_facets; ++f) EXPECT_GT(t.area(f), 0.0) << f;
    }
}

// A grid crossing between an edge point B and a pole point A of another u
// (the side from A stands for the edge's last stretch up to the pole) leaves
// the boundary like any other: the boundary then runs from B to A.
TEST_F(BlockTriangles, ACrossingNextToAPoleLeavesTheBoundary) {
    Set t;
    const int32_t n = t.point(0.8, 0.8), C = t.point(1, 0.8), B = t.point(1, 0.9), x = t.point(1, 0.95),
                  A = t.point(0.8, 1);
    t.facet({{n, C, B}});
    t.facet({{n, B, x}});
    t.facet({{n, x, A}});
    std::vector<char> pole(5, 0);
    pole[static_cast<size_t>(A)] = 2;
    EXPECT_EQ(stitch_boundary_to_edge_points(&t.s, anchors_of({n, C, B, A}, 5), {}), 0);   // no pole marks
    EXPECT_EQ(stitch_boundary_to_edge_points(&t.s, anchors_of({n, C, B, A}, 5), {}, pole), 1);
    EXPECT_EQ(boundary_sides(t.s), (Sides{{n, C}, {C, B}, {B, A}, {A, n}}));
    EXPECT_LT(t.uv_of(x)[0], 1.0);
    for (int32_t f = 0; f < 3; ++f) EXPECT_GT(t.area(f), 0.0) << f;
}

// Triangles on the boundary that stand for no part of the face give way to
// their neighbour: a flat one that a triangulation leaves along a straight
// run of boundary points (p q r, with q between p and r), and one of three
// boundary points turned over (q on the far side of p r, as when boundary
// points go back onto a hole's curve after the grid had moved them). Beside
// the triangle p r s they become p q s and q r s, both proper, holding the
// boundary sides; an edge point inside one of those sides then splits its
// triangle (the improper one could not take it: both parts would be
// improper, and the faces on either side of the edge would not meet).
TEST_F(BlockTriangles, ImproperBoundaryTrianglesGiveWayAndTakeTheirEdgePoints) {
    for (const double lift : {0.0, 0.05}) {
        for (const bool with_edge_point : {false, true}) {
            SCOPED_TRACE(std::to_string(lift) + (with_edge_point ? " with edge point" : ""));
            Set t;
            const int32_t p = t.point(0, 0), q = t.point(0.5, lift), r = t.point(1, 0), s = t.point(0.5, 1);
            t.facet({{p, q, r}});
            t.facet({{p, r, s}});
            const std::vector<double> edge_uv =
                with_edge_point ? std::vector<double>{0.25, 0.5 * lift} : std::vector<double>{};
            EXPECT_EQ(stitch_boundary_to_edge_points(&t.s, anchors_of({p, q, r, s}, t.s.num_points), edge_uv), 0);
            for (int32_t f = 0; f < t.s.num_facets; ++f) EXPECT_GT(t.area(f), 0.0) << f;
            EXPECT_NEAR(total_area(t), 0.5 - 0.5 * lift, 1e-12);
            if (!with_edge_point) {
                EXPECT_EQ(t.s.num_facets, 2);
                EXPECT_EQ(boundary_sides(t.s), (Sides{{p, q}, {q, r}, {r, s}, {s, p}}));
                continue;
            }
            ASSERT_EQ(t.s.num_points, 5);
            const int32_t e = 4;
            EXPECT_EQ(t.uv_of(e)[0], 0.25);
            EXPECT_EQ(t.s.num_facets, 3);
            EXPECT_EQ(boundary_sides(t.s), (Sides{{p, e}, {q, r}, {r, s}, {s, p}, {e, q}}));
        }
    }
}
