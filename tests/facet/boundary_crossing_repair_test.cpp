// Boundary crossing repair: crossings of closed (u, v) polygons found as
// stated, the one-face cure next to a vertex, and face boundaries left with no
// crossing at all (checked by brute force over every pair of segments), or
// reported when they cannot be, without an endless repair loop.
#include "facet/boundary_crossing_repair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/program_code.h"
#include "base/run_options.h"
#include "geometry/face_test_support.h"
#include "facet/facet_point_store.h"
#include "facet/edge_uv_points.h"
#include "facet/grid_boundary_polygon.h"
#include "facet/grid_edge_points.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_test_support.h"
#include "geometry/surface_test_support.h"
#include "support/test_progress_file.h"
#include "support/test_constants.h"

namespace {

using curve_test::TestBlock;
using UV = std::vector<std::pair<double, double>>;

// Messages of the code under test go to a file of the test's own.
class Logged : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(progress_.open("crossing_"));
        saved_errors_ = run_options.errors;
        saved_warnings_ = run_options.warnings;
        saved_units_ = run_options.units;
        run_options.errors = 1;
        run_options.warnings = 1;
        run_options.units = 1.0;
        saved_label_ = entity_id_label;
        entity_id_label = "CATIA id";
    }
    void TearDown() override {
        entity_id_label = saved_label_;
        run_options.errors = saved_errors_;
        run_options.warnings = saved_warnings_;
        run_options.units = saved_units_;
        progress_.close();
    }
    std::string log() const { return progress_.written(); }

    TestProgressFile progress_;
    int32_t saved_errors_ = 0, saved_warnings_ = 0;
    double saved_units_ = 1.0;
    const char* saved_label_ = nullptr;
};

// Brute force: does any segment of any closed loop properly cross another
// segment (of the same loop, not its neighbour, or of another loop)?
bool segments_intersect(const double* a, const double* b, const double* c, const double* d) {
    auto orient = [](const double* p, const double* q, const double* r) {
        const double v = (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
        return v > 1e-14 ? 1 : (v < -1e-14 ? -1 : 0);
    };
    const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    return o1 * o2 < 0 && o3 * o4 < 0;
}

int brute_force_crossings(const std::vector<boundary_loop_polygon>& loops) {
    int n = 0;
    for (size_t a = 0; a < loops.size(); ++a) {
        for (size_t b = a; b < loops.size(); ++b) {
            const int na = loops[a].count(), nb = loops[b].count();
            for (int i = 0; i < na; ++i) {
                for (int j = (a == b ? i + 1 : 0); j < nb; ++j) {
                    if (a == b && (j == i + 1 || (i == 0 && j == na - 1))) continue;
                    n += segments_intersect(&loops[a].uv[2 * i], &loops[a].uv[2 * ((i + 1) % na)], &loops[b].uv[2 * j],
                                            &loops[b].uv[2 * ((j + 1) % nb)]);
                }
            }
        }
    }
    return n;
}

// Edge records over lists of their own, with point indices shared by equal
// (u, v) points, and the surface blocks that name them.
class Records {
public:
    // An edge of block `block` through the points, used forwards.
    int edge(const UV& pts, int block = 0) {
        const int n = static_cast<int>(pts.size());
        t_.emplace_back(n);
        uv_.emplace_back(4 * static_cast<size_t>(n));
        ipts_.emplace_back(n);
        for (int k = 0; k < n; ++k) {
            t_.back()[k] = k;
            uv_.back()[2 * k] = uv_.back()[2 * (n + k)] = pts[k].first;
            uv_.back()[2 * k + 1] = uv_.back()[2 * (n + k) + 1] = pts[k].second;
            auto found = ids_.emplace(pts[k], static_cast<int>(ids_.size()));
            ipts_.back()[k] = found.first->second;
        }
        facet_edge_record e{};
        e.npts = e.edge_data_2 = e.alloc_pts = n;
        e.faceid[0] = 1;
        e.faceid[1] = -1;
        e.face_block[0] = block;
        e.face_block[1] = -1;
        e.tpt[0] = 0.0;
        e.tpt[1] = 1.0;
        edges_.push_back(e);
        return static_cast<int>(edges_.size()) - 1;
    }
    // A surface block of the loops of edge record indices.
    void block(const std::vector<std::vector<int>>& loops, int surfid = 2) {
        nedges_.emplace_back();
        lists_.emplace_back();
        for (const auto& l : loops) nedges_.back().push_back(static_cast<int32_t>(l.size()));
        for (const auto& l : loops) lists_.back().insert(lists_.back().end(), l.size(), 0);   // ids are not read here
        for (const auto& l : loops)
            for (int r : l) lists_.back().push_back(r);
        facet_surface_block b{};
        b.surfid = surfid;
        b.surface_type = GCO_PLANE;
        b.dirn = 1;
        b.ndom = static_cast<int32_t>(loops.size());
        blocks_.push_back(b);
    }
    // Pointers into the lists, once all edges and blocks are made.
    facet_edge_record* edges() {
        for (size_t i = 0; i < edges_.size(); ++i) {
            edges_[i].t = t_[i].data();
            edges_[i].uv = uv_[i].data();
            edges_[i].ipts = ipts_[i].data();
        }
        return edges_.data();
    }
    facet_surface_block* blocks() {
        for (size_t i = 0; i < blocks_.size(); ++i) {
            blocks_[i].nedges = nedges_[i].data();
            blocks_[i].edges = lists_[i].data();
        }
        return blocks_.data();
    }
    int num_edges() const { return static_cast<int>(edges_.size()); }
    int num_blocks() const { return static_cast<int>(blocks_.size()); }
    std::vector<boundary_loop_polygon> loops(int bi) {
        std::vector<boundary_loop_polygon> out;
        EXPECT_EQ(face_boundary_polygons(blocks(), bi, edges(), num_edges(), out), 0);
        return out;
    }

private:
    std::vector<std::vector<double>> t_, uv_;
    std::vector<std::vector<int32_t>> ipts_;
    std::vector<facet_edge_record> edges_;
    std::vector<std::vector<int32_t>> nedges_, lists_;
    std::vector<facet_surface_block> blocks_;
    std::map<std::pair<double, double>, int> ids_;
};

// ---- Crossings of one closed polygon ----

// Occurrences of text in the log.
size_t occurrences(const std::string& log, const std::string& text) {
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

TEST_F(Logged, ASquareHasNoCrossingAndABowTieHasOneAtItsMiddle) {
    const double square[10] = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    int s1 = -1, s2 = -1, count = -1;
    double X[2] = {0, 0};
    EXPECT_EQ(find_polygon_crossings(square, 5, &s1, &s2, &count, X), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(log().find("Number of points"), std::string::npos);

    const double bow[10] = {0, 0, 1, 1, 1, 0, 0, 1, 0, 0};
    EXPECT_EQ(find_polygon_crossings(bow, 5, &s1, &s2, &count, X), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(s1, 0);
    EXPECT_EQ(s2, 2);
    EXPECT_DOUBLE_EQ(X[0], 0.5);
    EXPECT_DOUBLE_EQ(X[1], 0.5);
    EXPECT_EQ(log().find("Number of points"), std::string::npos) << "the polygon is logged at debug level only";
}

// With the debug level on, the polygon of a search that found crossings is
// logged once, with the number found and the first pair.
TEST_F(Logged, ThePolygonIsLoggedOnceAtDebugLevel) {
    const int32_t saved_debug = run_options.debug;
    run_options.debug = 1;
    // A zigzag closed by a line across it: the closing segment crosses three others.
    const double z[14] = {0, 0, 1, 2, 2, -2, 3, 2, 4, -2, 4, 1, 0, 0};
    int s1 = -1, s2 = -1, count = 0;
    double X[2];
    find_polygon_crossings(z, 7, &s1, &s2, &count, X);
    run_options.debug = saved_debug;
    const std::string text = log();
    EXPECT_EQ(count, 3);
    EXPECT_EQ(occurrences(text, "Number of points = 7\n"), 1u) << text;
    EXPECT_EQ(occurrences(text, "Number of intersections = 3\n"), 1u) << text;
    EXPECT_EQ(occurrences(text, "  i1 = 1, i2 = 5\n"), 1u) << text;
    EXPECT_EQ(occurrences(text, "INS POI: "), 7u) << text;
    EXPECT_NE(text.find("INS POI: X2.000000 Y-2.000000 Z0.0\n"), std::string::npos) << text;
}

TEST_F(Logged, TouchesAtSharedPointsAndParallelSegmentsAreNoCrossingsButATJunctionIsOne) {
    struct Case {
        const char* what;
        std::vector<double> pts;   // closed: the last point repeats the first
        int crossings;
    };
    const Case cases[] = {
        // The polygon passes through (1, 0) twice: its segments only touch there.
        {"touch at a shared point", {0, 0, 1, 0, 2, 1, 2, -1, 1, 0, 0.5, -1, 0, 0}, 0},
        // Segments 0 and 2 are parallel, one above the other.
        {"parallel", {0, 0, 2, 0, 2, 1, 0, 1, 0, 0}, 0},
        // Segments 2 and 3 meet at a point inside segment 0: an end on the
        // other segment's interior counts, once for each of them.
        {"T junction", {0, 0, 2, 0, 2, 1, 1, 0, 0.5, 2, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        int s1 = -1, s2 = -1, count = -1;
        double X[2];
        find_polygon_crossings(c.pts.data(), static_cast<int>(c.pts.size() / 2), &s1, &s2, &count, X);
        EXPECT_EQ(count, c.crossings) << c.what;
    }
}

TEST(PolygonCrossings, CollinearOverlappingSegmentsCountAsParallel) {
    // A triangle and a flat polygon that overlap along y = 0 and touch nowhere else.
    int sa = -1, sb = -1;
    const double c[4] = {0.5, 0, 1.5, 0};
    const double d[6] = {0, 0, 2, 0, 1, -1};
    EXPECT_EQ(loops_crossing(d, 3, c, 2, &sa, &sb), 0);
}

TEST_F(Logged, EveryCrossingIsCountedAndTheFirstGivesThePoint) {
    // A zigzag closed by a line across it: the closing segment crosses three others.
    const double z[14] = {0, 0, 1, 2, 2, -2, 3, 2, 4, -2, 4, 1, 0, 0};
    int s1 = -1, s2 = -1, count = 0;
    double X[2];
    find_polygon_crossings(z, 7, &s1, &s2, &count, X);
    EXPECT_EQ(count, 3);
    // Segment 0 (0,0)-(1,2) meets the closing segment (4,1)-(0,0) only at
    // their shared point: the first crossing is segment 1 with segment 5.
    EXPECT_EQ(s1, 1);
    EXPECT_EQ(s2, 5);
    EXPECT_NEAR(X[1], X[0] / 4.0, 1e-12);
}

TEST(PolygonCrossings, FirstCrossingOfOnePolygonAndOfTwo) {
    const double bow[8] = {0, 0, 1, 1, 1, 0, 0, 1};   // closing segment included
    int a = -1, b = -1;
    EXPECT_EQ(loop_self_crossing(bow, 4, &a, &b), -1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 2);
    const double square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    EXPECT_EQ(loop_self_crossing(square, 4, &a, &b), 0);
    const double inner[8] = {0.2, 0.2, 0.2, 0.8, 0.8, 0.8, 0.8, 0.2};
    const double across[8] = {0.5, 0.5, 1.5, 0.5, 1.5, 0.7, 0.5, 0.7};
    EXPECT_EQ(loops_crossing(square, 4, inner, 4, &a, &b), 0);
    EXPECT_EQ(loops_crossing(square, 4, across, 4, &a, &b), -1);
    EXPECT_EQ(a, 1);   // the side x = 1
    EXPECT_EQ(loop_orientation(square, 4), 0);
    EXPECT_EQ(loop_orientation(inner, 4), -1);
}

// Random polygons in general position (no three points on a line, so every
// crossing is a proper one): the crossing found first is the one a walk of
// all segment pairs in order meets first, for one polygon and for two, and
// none is found where no pair crosses.
TEST(PolygonCrossings, TheFirstCrossingIsTheFirstInSegmentOrder) {
    std::mt19937 rnd(1234);
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    auto orient = [](const double* a, const double* b, const double* c) {
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    };
    auto cross = [&](const double* p0, const double* p1, const double* q0, const double* q1) {
        return orient(p0, p1, q0) * orient(p0, p1, q1) < 0 && orient(q0, q1, p0) * orient(q0, q1, p1) < 0;
    };
    auto polygon = [&](int n, double spread) {
        // Points about a circle, pushed out at random: few crossings for a
        // small spread, many for a large one.
        std::vector<double> p;
        for (int k = 0; k < n; ++k) {
            const double a = 2.0 * 3.141592653589793 * k / n, r = 1.0 + spread * coord(rnd);
            p.insert(p.end(), {r * std::cos(a) + 1e-3 * coord(rnd), r * std::sin(a) + 1e-3 * coord(rnd)});
        }
        return p;
    };
    int found_self = 0, found_two = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 4 + trial % 40, m = 3 + trial % 17;
        const double spread = (trial % 5) * 0.3;
        const std::vector<double> a = polygon(n, spread), b = polygon(m, spread);
        int i = -1, j = -1;
        int want_i = -1, want_j = -1, want_count = 0;
        for (int x = 0; x < n; ++x)
            for (int y = x + 2; y < n; ++y) {
                if (x == 0 && y == n - 1) continue;
                if (cross(&a[2 * x], &a[2 * ((x + 1) % n)], &a[2 * y], &a[2 * ((y + 1) % n)])) {
                    ++want_count;
                    if (want_i >= 0) continue;
                    want_i = x;
                    want_j = y;
                }
            }
        ASSERT_EQ(loop_self_crossing(a.data(), n, &i, &j), want_i >= 0 ? -1 : 0) << trial;
        if (want_i >= 0) {
            ++found_self;
            EXPECT_EQ(i, want_i) << trial;
            EXPECT_EQ(j, want_j) << trial;
        }
        // The same polygon closed by repeating its first point: every
        // crossing counted, the first one named.
        std::vector<double> closed = a;
        closed.insert(closed.end(), {a[0], a[1]});
        int count = -1;
        double X[2];
        find_polygon_crossings(closed.data(), n + 1, &i, &j, &count, X);
        EXPECT_EQ(count, want_count) << trial;
        if (want_i >= 0) {
            EXPECT_EQ(i, want_i) << trial;
            EXPECT_EQ(j, want_j) << trial;
        }
        // The second polygon shifted to overlap the first in part.
        std::vector<double> c = b;
        for (size_t k = 0; k < c.size(); k += 2) c[k] += 0.9;
        want_i = want_j = -1;
        for (int x = 0; x < n && want_i < 0; ++x)
            for (int y = 0; y < m; ++y)
                if (cross(&a[2 * x], &a[2 * ((x + 1) % n)], &c[2 * y], &c[2 * ((y + 1) % m)])) {
                    want_i = x;
                    want_j = y;
                    break;
                }
        ASSERT_EQ(loops_crossing(a.data(), n, c.data(), m, &i, &j), want_i >= 0 ? -1 : 0) << trial;
        if (want_i >= 0) {
            ++found_two;
            EXPECT_EQ(i, want_i) << trial;
            EXPECT_EQ(j, want_j) << trial;
        }
    }
    // Both kinds of answer were seen often.
    EXPECT_GT(found_self, 30);
    EXPECT_LT(found_self, 250);
    EXPECT_GT(found_two, 100);
}

// Polygons with most of their points along lines of one u (or one v, or
// both), where the boxes of the segments pile up in that direction: every
// crossing is found and counted as a walk of all pairs finds it, and a
// polygon and its copy with u and v swapped cross alike.
TEST(PolygonCrossings, CrossingsOfPolygonsAlongIsoLinesAreFoundAsByAWalkOfAllPairs) {
    std::mt19937 rnd(4321);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto orient = [](const double* a, const double* b, const double* c) {
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    };
    auto cross = [&](const double* p0, const double* p1, const double* q0, const double* q1) {
        return orient(p0, p1, q0) * orient(p0, p1, q1) < 0 && orient(q0, q1, p0) * orient(q0, q1, p1) < 0;
    };
    // Up the side u = 1 and down the side u = 0 with k points each, u
    // scattered by up to `spread` (sides that run into each other for a large
    // one); with `square`, along the v sides too.
    auto polygon = [&](int k, double spread, bool square) {
        std::vector<double> p;
        const int across = square ? k : 1;
        for (int i = 0; i < across; ++i) p.insert(p.end(), {(i + 0.5) / across, spread * unit(rnd)});
        for (int i = 0; i < k; ++i) p.insert(p.end(), {1.0 - spread * unit(rnd), (i + 0.5) / k});
        for (int i = across - 1; i >= 0; --i) p.insert(p.end(), {(i + 0.5) / across, 1.0 - spread * unit(rnd)});
        for (int i = k - 1; i >= 0; --i) p.insert(p.end(), {spread * unit(rnd), (i + 0.5) / k});
        return p;
    };
    int with_crossings = 0;
    for (int trial = 0; trial < 120; ++trial) {
        const int k = 20 + trial % 50;
        const double spread = (trial % 4) * 0.2;
        const std::vector<double> a = polygon(k, spread, trial % 3 == 0);
        const int n = static_cast<int>(a.size() / 2);
        int want_i = -1, want_j = -1, want_count = 0;
        for (int x = 0; x < n; ++x)
            for (int y = x + 2; y < n; ++y) {
                if (x == 0 && y == n - 1) continue;
                if (cross(&a[2 * x], &a[2 * ((x + 1) % n)], &a[2 * y], &a[2 * ((y + 1) % n)])) {
                    if (++want_count == 1) {
                        want_i = x;
                        want_j = y;
                    }
                }
            }
        if (want_count > 0) ++with_crossings;
        std::vector<double> swapped = a;
        for (size_t q = 0; q < swapped.size(); q += 2) std::swap(swapped[q], swapped[q + 1]);
        for (const std::vector<double>* poly : {&a, static_cast<const std::vector<double>*>(&swapped)}) {
            int i = -1, j = -1;
            ASSERT_EQ(loop_self_crossing(poly->data(), n, &i, &j), want_i >= 0 ? -1 : 0) << trial;
            if (want_i >= 0) {
                EXPECT_EQ(i, want_i) << trial;
                EXPECT_EQ(j, want_j) << trial;
            }
            std::vector<double> closed = *poly;
            closed.insert(closed.end(), {(*poly)[0], (*poly)[1]});
            int count = -1;
            double X[2];
            find_polygon_crossings(closed.data(), n + 1, &i, &j, &count, X);
            EXPECT_EQ(count, want_count) << trial;
            if (want_i >= 0) {
                EXPECT_EQ(i, want_i) << trial;
                EXPECT_EQ(j, want_j) << trial;
            }
        }
    }
    EXPECT_GT(with_crossings, 40);
    EXPECT_LT(with_crossings, 120);
}

TEST(PolygonCrossings, SegmentCrossingPointOfTwoSkewLines) {
    const double p0[3] = {0, 0, 0}, p1[3] = {2, 0, 0}, q0[3] = {1, -1, 1}, q1[3] = {1, 1, 1};
    double X[3];
    ASSERT_EQ(boundary_crossing_point(p0, p1, q0, q1, X), 0);
    EXPECT_NEAR(X[0], 1.0, 1e-12);
    EXPECT_NEAR(X[1], 0.0, 1e-12);
    EXPECT_NEAR(X[2], 0.0, 1e-12);
    const double r0[3] = {0, 1, 0}, r1[3] = {2, 1, 0};   // parallel
    EXPECT_EQ(boundary_crossing_point(p0, p1, r0, r1, X), -1);
    EXPECT_DOUBLE_EQ(X[0], 0.0);
}

// ---- The one-face cure ----

// Loop A (0,0)-(1,0), B (1,0)-(1,1), C (1,1)-(0,0) of one face, where B's
// segment from (1, 0.5) to (1 - 2d, 1 - d) crosses C's first segment about
// 2.83 d from the vertex V = (1, 1). `rotate` starts the loop at C, so that the
// crossing lies next to the loop's first point.
class OneFaceCure : public Logged {
protected:
    void make(double d, bool rotate) {
        a_ = rec_.edge({{0, 0}, {0.5, 0}, {1, 0}});
        b_ = rec_.edge({{1, 0}, {1, 0.5}, {1 - 2 * d, 1 - d}, {1, 1}});
        c_ = rec_.edge({{1, 1}, {1 - 3 * d, 1 - 3 * d}, {0.5, 0.5}, {0, 0}});
        const std::vector<int> order = rotate ? std::vector<int>{c_, a_, b_} : std::vector<int>{a_, b_, c_};
        rec_.block({order});
        std::vector<std::pair<int, int>> entries;
        for (int r : order) entries.push_back({10 + r, 1});
        block_.put(1, GCO_FACE, face_test::face_with(2, {entries}));
        block_.put(2, GCO_PLANE, create_plane(-1));
    }
    Records rec_;
    TestBlock block_{4};
    int a_ = -1, b_ = -1, c_ = -1;
};

TEST_F(OneFaceCure, ACrossingNextToTheVertexLosesThePointsBetween) {
    make(0.0014, false);   // about 0.004 from V
    ASSERT_EQ(brute_force_crossings(rec_.loops(0)), 1);
    facet_edge_record* e = rec_.edges();
    const int32_t v_index = e[b_].ipts[3];
    ASSERT_EQ(cure_single_crossing(block_.slots(), rec_.blocks(), e, rec_.num_edges()), 0);
    EXPECT_EQ(e[b_].npts, 3);
    EXPECT_EQ(e[b_].edge_data_2, 3);
    EXPECT_EQ(e[b_].ipts[2], v_index);   // V stays at the edge's end
    EXPECT_DOUBLE_EQ(e[b_].t[2], 3.0);
    EXPECT_DOUBLE_EQ(e[b_].uv[3], 0.5);
    EXPECT_DOUBLE_EQ(e[b_].uv[5], 1.0);
    EXPECT_EQ(e[c_].npts, 4);
    EXPECT_EQ(e[a_].npts, 3);
    EXPECT_EQ(brute_force_crossings(rec_.loops(0)), 0);
    EXPECT_EQ(log().find("Unable to cure"), std::string::npos);
}

TEST_F(OneFaceCure, ACrossingFartherFromTheVertexIsLeftAsItIs) {
    make(0.008, false);   // about 0.023 from V
    facet_edge_record* e = rec_.edges();
    ASSERT_EQ(cure_single_crossing(block_.slots(), rec_.blocks(), e, rec_.num_edges()), 0);
    EXPECT_EQ(e[b_].npts, 4);
    EXPECT_EQ(e[c_].npts, 4);
    EXPECT_NE(log().find("Unable to cure self-intersecting 2D edge. dist = 0.02"), std::string::npos);
}

TEST_F(OneFaceCure, ACrossingNextToTheLoopsFirstPointIsCuredThere) {
    make(0.0014, true);
    facet_edge_record* e = rec_.edges();
    ASSERT_EQ(cure_single_crossing(block_.slots(), rec_.blocks(), e, rec_.num_edges()), 0);
    EXPECT_EQ(e[b_].npts, 3);
    EXPECT_EQ(brute_force_crossings(rec_.loops(0)), 0);
}

TEST_F(OneFaceCure, TheCureAlsoTakesPointsFromTheEdgeAfterTheVertex) {
    // C's second segment crosses B's last one (along the diagonal) about
    // 2.83 d from V: C loses its point next to V.
    const double d = 0.001;
    a_ = rec_.edge({{0, 0}, {0.5, 0}, {1, 0}});
    b_ = rec_.edge({{1, 0}, {1, 0.5}, {1 - 3 * d, 1 - 3 * d}, {1, 1}});
    c_ = rec_.edge({{1, 1}, {1 - d, 1 - 2 * d}, {0.5, 1}, {0, 0}});
    rec_.block({{a_, b_, c_}});
    block_.put(1, GCO_FACE, face_test::face_with(2, {{{10, 1}, {11, 1}, {12, 1}}}));
    block_.put(2, GCO_PLANE, create_plane(-1));
    facet_edge_record* e = rec_.edges();
    ASSERT_GE(brute_force_crossings(rec_.loops(0)), 1);
    ASSERT_EQ(cure_single_crossing(block_.slots(), rec_.blocks(), e, rec_.num_edges()), 0);
    EXPECT_EQ(brute_force_crossings(rec_.loops(0)), 0);
    EXPECT_EQ(e[b_].npts, 4);
    EXPECT_EQ(e[c_].npts, 3);
    EXPECT_DOUBLE_EQ(e[c_].uv[2], 0.5);   // (0.5, 1) follows V now
}

// ---- Non-overlapping boundaries ----

// The outer square of block 0 in four edges, its bottom with interior points.
void outer_square(Records& r, std::vector<int>& loop, int block = 0, double size = 1.0) {
    loop.push_back(r.edge({{0, 0}, {0.25 * size, 0}, {0.5 * size, 0}, {0.75 * size, 0}, {size, 0}}, block));
    loop.push_back(r.edge({{size, 0}, {size, size}}, block));
    loop.push_back(r.edge({{size, size}, {0, size}}, block));
    loop.push_back(r.edge({{0, size}, {0, 0}}, block));
}

// Edges without curves can take no points and cannot be refined: a hole
// crossing the outer loop and a loop crossing itself are reported after the
// edges' attempts run out, the edges' points left as they were.
TEST_F(Logged, CrossingsOfEdgesWithoutCurvesAreReportedAndTheEdgesKeepTheirPoints) {
    struct Case {
        const char* what;
        std::vector<UV> outer, hole;
    };
    const Case cases[] = {
        {"hole across the outer loop",
         {{{0, 0}, {0.25, 0}, {0.5, 0}, {0.75, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}},
         {{{0.6, 0.1}, {0.45, -0.05}, {0.3, 0.1}}, {{0.3, 0.1}, {0.3, 0.4}}, {{0.3, 0.4}, {0.6, 0.4}},
          {{0.6, 0.4}, {0.6, 0.1}}}},
        {"loop crossing itself",
         {{{0, 0}, {1, 0}}, {{1, 0}, {1, 0.5}, {0.6, 1.2}, {1, 1}}, {{1, 1}, {0.5, 1}, {0, 1}}, {{0, 1}, {0, 0}}},
         {}},
    };
    for (const Case& c : cases) {
        Records r;
        std::vector<int> outer, hole;
        for (const UV& e : c.outer) outer.push_back(r.edge(e));
        for (const UV& e : c.hole) hole.push_back(r.edge(e));
        if (hole.empty()) r.block({outer});
        else r.block({outer, hole});
        const int before = brute_force_crossings(r.loops(0));
        ASSERT_GT(before, 0) << c.what;
        EXPECT_EQ(make_non_overlapping_boundaries(nullptr, r.blocks(), 1, r.edges(), r.num_edges(), nullptr), -1)
            << c.what;
        EXPECT_EQ(brute_force_crossings(r.loops(0)), before) << c.what;
        for (int e = 0; e < r.num_edges(); ++e) {
            const size_t n = e < static_cast<int>(c.outer.size()) ? c.outer[static_cast<size_t>(e)].size()
                                                                  : c.hole[static_cast<size_t>(e) - c.outer.size()].size();
            EXPECT_EQ(r.edges()[e].npts, static_cast<int>(n)) << c.what << " edge " << e;
        }
        EXPECT_NE(log().find("Solid not processed\n"), std::string::npos) << c.what;
    }
}

TEST_F(Logged, AFaceThatCannotBeMendedIsReportedAndTheNextFaceIsStillChecked) {
    Records r;
    std::vector<int> outer0, hole0, outer1, hole1;
    outer_square(r, outer0, 0);
    // Straight edges without interior points: nothing to take out.
    hole0.push_back(r.edge({{0.5, 0.5}, {1.5, 0.5}}, 0));
    hole0.push_back(r.edge({{1.5, 0.5}, {1.5, 0.7}}, 0));
    hole0.push_back(r.edge({{1.5, 0.7}, {0.5, 0.7}}, 0));
    hole0.push_back(r.edge({{0.5, 0.7}, {0.5, 0.5}}, 0));
    // The next face: a hole well inside its outer loop.
    outer_square(r, outer1, 1, 2.0);
    hole1.push_back(r.edge({{1.2, 0.2}, {1.0, 0.1}, {0.8, 0.2}}, 1));
    hole1.push_back(r.edge({{0.8, 0.2}, {1.2, 0.2}}, 1));
    r.block({outer0, hole0}, 2);
    r.block({outer1, hole1}, 3);
    facet_point_store store{};
    ASSERT_EQ(init_facet_point_store(&store, 64, 0, 8), 0);
    for (int i = 0; i < 64; ++i) {
        const double p[3] = {static_cast<double>(i), 0.0, 0.0};
        add_facet_point(&store, p);
    }
    EXPECT_EQ(make_non_overlapping_boundaries(nullptr, r.blocks(), 2, r.edges(), r.num_edges(), &store), -1);
    const std::string text = log();
    EXPECT_NE(text.find("  Error in creating non-overlapping boundary for face on surface with CATIA id 2\n"),
              std::string::npos);
    EXPECT_NE(text.find("  Coords of point on problem boundary x "), std::string::npos);
    EXPECT_NE(text.find("Solid not processed\n"), std::string::npos);
    EXPECT_EQ(text.find("CATIA id 3"), std::string::npos);
    EXPECT_EQ(brute_force_crossings(r.loops(1)), 0);
    free_facet_point_store(&store);
}

TEST_F(Logged, AnEmptySourceIdLabelBecomesOrigIdInTheReport) {
    Records r;
    std::vector<int> outer, hole;
    outer_square(r, outer);
    hole.push_back(r.edge({{0.5, 0.5}, {1.5, 0.5}}));
    hole.push_back(r.edge({{1.5, 0.5}, {1.5, 0.7}}));
    hole.push_back(r.edge({{1.5, 0.7}, {0.5, 0.5}}));
    r.block({outer, hole}, 7);
    entity_id_label = "";
    EXPECT_EQ(make_non_overlapping_boundaries(nullptr, r.blocks(), 1, r.edges(), r.num_edges(), nullptr), -1);
    EXPECT_NE(log().find(" on surface with orig id 7\n"), std::string::npos);
    EXPECT_STREQ(entity_id_label, "orig id");
}

TEST_F(Logged, ABoundaryCrossingManyTimesEndsWithinThePassLimit) {
    Records r;
    std::vector<int> outer, hole;
    outer_square(r, outer, 0, 10.0);
    // A hole whose lower edge zigzags across the outer loop's bottom 40 times.
    UV zig;
    for (int k = 0; k <= 40; ++k) zig.push_back({9.0 - 0.2 * k, k % 2 ? -0.5 : 0.5});
    hole.push_back(r.edge(zig));
    hole.push_back(r.edge({{1.0, 0.5}, {1.0, 3.0}, {9.0, 3.0}, {9.0, 0.5}}));
    r.block({outer, hole});
    const int result = make_non_overlapping_boundaries(nullptr, r.blocks(), 1, r.edges(), r.num_edges(), nullptr);
    const int left = brute_force_crossings(r.loops(0));
    EXPECT_EQ(result == 0, left == 0) << "result " << result << ", crossings left " << left;
}

TEST_F(Logged, BoundaryDataThatIsNotUsableIsReported) {
    struct Case {
        const char* what;
        double bad_u;     // value put into the first u of the hole's edge
        int bad_record;   // record index put into the block's edge list
        const char* message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"NaN (u, v)", nan, -1, "is not a number"},
        {"record beyond the edges", 0.2, 99, "Sorting error - face data 0 incorrectly"},
    };
    for (const Case& c : cases) {
        Records r;
        std::vector<int> outer;
        outer_square(r, outer);
        r.block({outer});
        facet_edge_record* e = r.edges();
        e[outer[1]].uv[0] = c.bad_u;
        facet_surface_block* b = r.blocks();
        if (c.bad_record >= 0) b[0].edges[4 + 2] = c.bad_record;
        EXPECT_EQ(make_non_overlapping_boundaries(nullptr, b, 1, e, r.num_edges(), nullptr), -1) << c.what;
        EXPECT_NE(log().find(c.message), std::string::npos) << c.what;
    }
}

TEST(BoundaryPoints, RemovingPointsKeepsTheEndsAndBothFacesLists) {
    Records r;
    const int e = r.edge({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    facet_edge_record* rec = r.edges();
    rec[e].uv[2 * 5 + 2 * 4] = 44.0;   // last pair of the second face
    EXPECT_EQ(remove_edge_points(&rec[e], 0, 1), -1);   // the start stays
    EXPECT_EQ(remove_edge_points(&rec[e], 3, 4), -1);   // the end stays
    ASSERT_EQ(remove_edge_points(&rec[e], 1, 2), 0);
    EXPECT_EQ(rec[e].npts, 3);
    EXPECT_DOUBLE_EQ(rec[e].t[1], 3.0);
    EXPECT_DOUBLE_EQ(rec[e].uv[2], 3.0);
    EXPECT_DOUBLE_EQ(rec[e].uv[2 * 3 + 2 * 2], 44.0);   // second face follows the first's 3 pairs
    EXPECT_DOUBLE_EQ(rec[e].uv[2 * 3 + 2], 3.0);
}

}  // namespace

// ---- Points of a face's other edges added to an edge ----

namespace {

// Edge record r on curve slot curve with malloc'd lists of n points (as the
// face-data stage makes them, so that they can grow); s and t the curve's
// parameter range.
void malloc_edge_on(TestBlock& b, facet_edge_record& r, int curve, int n, double* s, double* t) {
    r.curvid = curve;
    r.npts = r.edge_data_2 = r.alloc_pts = n;
    r.t = static_cast<double*>(std::malloc(sizeof(double) * n));
    r.ipts = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * n));
    r.uv = static_cast<double*>(std::calloc(4 * static_cast<size_t>(n), sizeof(double)));
    EXPECT_EQ(get_gco_curve_extents(b.slots(), r.curvid, s, t), 0);
}

// Face 2 on the plane z = 0 (slot 3) with one loop of two edges: edge A on
// the straight string 30 from (0, 0, 0) to (1, 0, 0), two points; edge B on
// the string 31 back from (1, 0, 0) through (0.7, 0.01), (0.5, 0.2) and
// (0.3, 0.01) to the origin, five points. Store points 0 to 4: the origin,
// (1, 0, 0), then B's interior points in order. Lists are malloc'd as the
// face-data stage makes them, so that an edge can grow.
struct TwoEdgeFace {
    TestBlock b{40};
    facet_point_store store{};
    facet_edge_record rec[2]{};
    std::vector<int32_t> nedges{2}, list{20, 21, 0, 1};
    facet_surface_block block{};

    TwoEdgeFace() {
        b.put(2, GCO_FACE, face_test::face_with(3, {{{20, 1}, {21, 1}}}));
        gco_face* f = static_cast<gco_face*>(b[2].entity);
        create_uv_line(0, 0, 1, 0, &f->curvelist[0]);
        create_uv_line(1, 0, 0, 0, &f->curvelist[1]);
        b.put(3, GCO_PLANE, create_plane(-1));
        const std::vector<double> bpts = {1, 0, 0, 0.7, 0.01, 0, 0.5, 0.2, 0, 0.3, 0.01, 0, 0, 0, 0};
        b.put(30, GCO_STRING, surftest::string_through({0, 0, 0, 1, 0, 0}));
        b.put(31, GCO_STRING, surftest::string_through(bpts));
        EXPECT_EQ(init_facet_point_store(&store, 16, 1, 16), 0);
        const double origin[3] = {0, 0, 0}, end[3] = {1, 0, 0};
        add_facet_point(&store, origin);
        add_facet_point(&store, end);
        for (int k = 1; k <= 3; ++k) add_facet_point(&store, &bpts[3 * static_cast<size_t>(k)]);
        const std::vector<int32_t> ids[2] = {{0, 1}, {1, 2, 3, 4, 0}};
        for (int e = 0; e < 2; ++e) {
            facet_edge_record& r = rec[e];
            const int n = static_cast<int>(ids[e].size());
            double s = 0, t = 1;
            malloc_edge_on(b, r, 30 + e, n, &s, &t);
            for (int k = 0; k < n; ++k) {
                r.t[k] = s + (t - s) * k / (n - 1);
                r.ipts[k] = ids[e][static_cast<size_t>(k)];
            }
            r.faceid[0] = 2;
            r.faceid[1] = -1;
            r.face_block[0] = 0;
            r.face_block[1] = -1;
            r.edge_data_3 = e;
            r.tpt[0] = 0.0;
            r.tpt[1] = 1.0;
        }
        block.surfid = 3;
        block.surface_type = GCO_PLANE;
        block.dirn = 1;
        block.ndom = 1;
        block.nedges = nedges.data();
        block.edges = list.data();
    }
    ~TwoEdgeFace() {
        for (facet_edge_record& r : rec) {
            std::free(r.t);
            std::free(r.ipts);
            std::free(r.uv);
        }
        free_facet_point_store(&store);
    }
    int add(int pass = 0, int max_added = 100) {
        return correct_overlapping_edges(b.slots(), &block, 0, 2, rec, pass, &store, max_added);
    }
};

class ProjectedPoints : public Logged {
protected:
    void SetUp() override {
        Logged::SetUp();
        saved_tol_ = run_options.soltol;
        run_options.soltol = 0.05;
    }
    void TearDown() override {
        run_options.soltol = saved_tol_;
        Logged::TearDown();
    }
    double saved_tol_ = 0.0;
};

}  // namespace

// B's points within the chord tolerance of A's line give A points of its
// own at their feet, in the order of A's parameters, strictly inside its
// range, with their (u, v); the point 0.2 away does not, nor do the shared
// ends.
TEST_F(ProjectedPoints, PointsOfTheOtherEdgeNearTheCurveAreInsertedSorted) {
    TwoEdgeFace f;
    const int stored = f.store.npoints;
    ASSERT_EQ(f.add(), 0) << log();
    const facet_edge_record& a = f.rec[0];
    ASSERT_EQ(a.npts, 4);
    EXPECT_EQ(a.edge_data_2, 2);   // the planned count stays
    EXPECT_EQ(f.store.npoints, stored + 2);
    EXPECT_EQ(a.ipts[0], 0);
    EXPECT_EQ(a.ipts[3], 1);
    for (int k = 1; k < 4; ++k) EXPECT_GT(a.t[k], a.t[k - 1]);
    const double want[2][2] = {{0.3, 0.0}, {0.7, 0.0}};
    for (int k = 1; k <= 2; ++k) {
        EXPECT_GE(a.ipts[k], stored);
        const double* P = f.store.points + 3 * static_cast<size_t>(a.ipts[k]);
        EXPECT_NEAR(P[0], want[k - 1][0], 1e-9);
        EXPECT_NEAR(P[1], want[k - 1][1], 1e-9);
        EXPECT_NEAR(a.uv[2 * k], want[k - 1][0], 1e-9);
        EXPECT_NEAR(a.uv[2 * k + 1], want[k - 1][1], 1e-9);
    }
    EXPECT_EQ(f.rec[1].npts, 5);   // notes are taken before any point is added
    // The next call gives B points of its own at the feet of A's new points
    // where they lie more than 1e-4 from B's corners; A takes nothing more.
    EXPECT_EQ(f.add(1), 0);
    EXPECT_EQ(a.npts, 4);
    EXPECT_GT(f.rec[1].npts, 5);
    EXPECT_LE(f.rec[1].npts, 7);
}

// The caller bounds the points a correction may add: with fewer allowed than
// noted, nothing changes and the answer sends the caller on to refinement.
TEST_F(ProjectedPoints, MoreNotesThanAllowedAddNothing) {
    TwoEdgeFace f;
    const int stored = f.store.npoints;
    for (int allowed : {0, 1}) {
        EXPECT_EQ(f.add(0, allowed), 1) << allowed;
        EXPECT_EQ(f.rec[0].npts, 2);
        EXPECT_EQ(f.rec[1].npts, 5);
        EXPECT_EQ(f.store.npoints, stored);
    }
    EXPECT_EQ(f.add(0, 2), 0);
    EXPECT_EQ(f.rec[0].npts, 4);
}

// A NaN store point, an edge whose curve slot is empty and a face with no
// edges: nothing is added and nothing is written past a list; a face without
// notes says so (1), unusable arguments fail (-1).
TEST_F(ProjectedPoints, NaNPointsAndEdgesWithoutCurvesAddNothing) {
    {
        TwoEdgeFace f;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (int k = 2; k <= 4; ++k) f.store.points[3 * k] = nan;
        EXPECT_EQ(f.add(), 1);
        EXPECT_EQ(f.rec[0].npts, 2);
    }
    {
        TwoEdgeFace f;
        f.rec[0].curvid = 35;   // an empty slot
        EXPECT_EQ(f.add(), 1);
        EXPECT_EQ(f.rec[0].npts, 2);
    }
    {
        TwoEdgeFace f;
        f.block.ndom = 0;   // a face without loops
        EXPECT_EQ(correct_overlapping_edges(f.b.slots(), &f.block, 0, 2, f.rec, 0, &f.store, 100), 1);
        f.block.ndom = 1;
        EXPECT_EQ(correct_overlapping_edges(nullptr, &f.block, 0, 2, f.rec, 0, &f.store, 100), -1);
        EXPECT_EQ(f.rec[0].npts, 2);
    }
}

// ---- Edges of a face on a surface of revolution made denser ----

namespace {

// Face 2 on the unit cylinder made as a surface of revolution (slot 3: the
// generator from (1, 0, 0) to (1, 0, 1) about the z axis), with three edges:
// record 0 the half circle at z = 0 (conic 30) in 2 points, whose chord runs
// through the axis; record 1 the generator line (string 31) in 2 points;
// record 2 the half circle at z = 1 (conic 32) in `top` points. Record 0's
// other side is block 1, a face on the same surface without grid values.
struct RevolvedFace {
    TestBlock b{40};
    facet_point_store store{};
    facet_edge_record rec[3]{};
    std::vector<int32_t> nedges{3}, list{0, 0, 0, 0, 1, 2}, nedges1{1}, list1{0, 0};
    facet_surface_block block[2]{};

    explicit RevolvedFace(int top) {
        b.put(2, GCO_FACE, face_test::face_with(3, {{{20, 1}, {21, 1}, {22, 1}}}));
        gco_face* f = static_cast<gco_face*>(b[2].entity);
        create_uv_line(0, 0, 0, kPi, &f->curvelist[0]);
        create_uv_line(0, 0, 1, 0, &f->curvelist[1]);
        create_uv_line(1, 0, 1, kPi, &f->curvelist[2]);
        b.put(3, GCO_SREVOLUTION, surftest::srevolution_with(surftest::string_generator({1, 0, 0, 1, 0, 1}),
                                                             {0, 0, 0, 0, 0, 1}));
        b.put(30, GCO_CONIC, surftest::arc(0, 0, 0, 1, 0, kPi));
        b.put(31, GCO_STRING, surftest::string_through({1, 0, 0, 1, 0, 1}));
        b.put(32, GCO_CONIC, surftest::arc(0, 0, 1, 1, 0, kPi));
        EXPECT_EQ(init_facet_point_store(&store, 64, 1, 64), 0);
        const int counts[3] = {2, 2, top};
        for (int e = 0; e < 3; ++e) {
            facet_edge_record& r = rec[e];
            const int n = counts[e];
            double s = 0, t = 1;
            malloc_edge_on(b, r, 30 + e, n, &s, &t);
            std::vector<double> frac(static_cast<size_t>(n)), pts(3 * static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) frac[static_cast<size_t>(k)] = static_cast<double>(k) / (n - 1);
            EXPECT_EQ(eval_gco_curve(b.slots(), r.curvid, n, frac.data(), 1, pts.data()), 0);
            for (int k = 0; k < n; ++k) {
                r.t[k] = s + (t - s) * frac[static_cast<size_t>(k)];
                r.ipts[k] = add_facet_point(&store, &pts[3 * static_cast<size_t>(k)]);
            }
            r.faceid[0] = 2;
            r.faceid[1] = -1;
            r.face_block[0] = 0;
            r.face_block[1] = e == 0 ? 1 : -1;
            r.edge_data_3 = e;
            r.tpt[0] = 0.0;
            r.tpt[1] = 1.0;
            EXPECT_EQ(calc_edge_uv_points(b.slots(), &r, &store), 0);
        }
        for (int k = 0; k < 2; ++k) {
            block[k].surfid = 3;
            block[k].surface_type = GCO_SREVOLUTION;
            block[k].dirn = 1;
            block[k].ndom = 1;
        }
        block[0].nedges = nedges.data();
        block[0].edges = list.data();
        block[1].nedges = nedges1.data();
        block[1].edges = list1.data();
    }
    ~RevolvedFace() {
        for (facet_edge_record& r : rec) {
            std::free(r.t);
            std::free(r.ipts);
            std::free(r.uv);
        }
        for (facet_surface_block& k : block) {
            if (k.nuvals > 0) std::free(k.uvals);
            if (k.nvvals > 0) std::free(k.vvals);
        }
        free_facet_point_store(&store);
    }
    int densify() { return srev_edge_definition_check(b.slots(), block, 0, rec, &store); }
};

}  // namespace

// The half circle's chord strays from the surface: the 2-point arc gets 9
// points inserted (11 in all), its old points kept at its ends and the new
// ones on the circle; the string and the 25-point arc stay; the neighbour
// without grid values and the face itself get them.
TEST_F(ProjectedPoints, AStrayingChordDividesTheFacesCurvedEdgesBelowTheLimit) {
    RevolvedFace f(25);
    const int32_t ends[2] = {f.rec[0].ipts[0], f.rec[0].ipts[1]};
    const int stored = f.store.npoints;
    ASSERT_EQ(f.densify(), 0) << log();
    const facet_edge_record& arc = f.rec[0];
    ASSERT_EQ(arc.npts, 11);
    EXPECT_EQ(arc.edge_data_2, 11);
    EXPECT_EQ(f.store.npoints, stored + 9);
    EXPECT_EQ(arc.ipts[0], ends[0]);
    EXPECT_EQ(arc.ipts[10], ends[1]);
    for (int k = 1; k < 11; ++k) {
        EXPECT_GT(arc.t[k], arc.t[k - 1]);
        const double* P = f.store.points + 3 * static_cast<size_t>(arc.ipts[k]);
        EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 1e-9);
        EXPECT_NEAR(arc.uv[2 * k + 1], kPi * k / 10, 1e-6);   // v follows the angle
    }
    EXPECT_EQ(f.rec[1].npts, 2);
    EXPECT_EQ(f.rec[2].npts, 25);
    EXPECT_GT(f.block[0].nuvals, 0);
    EXPECT_GT(f.block[1].nuvals, 0);
}

// Points per chord follow the edge's planned point count: 3 -> 5 per chord
// (13 points), 16 -> 1 per chord (31 points); a face whose chords all lie on
// the surface changes nothing.
TEST_F(ProjectedPoints, PointsPerChordFollowTheEdgesPlannedCount) {
    {
        RevolvedFace f(3);
        ASSERT_EQ(f.densify(), 0) << log();
        EXPECT_EQ(f.rec[2].npts, 13);
    }
    {
        RevolvedFace f(16);
        ASSERT_EQ(f.densify(), 0) << log();
        EXPECT_EQ(f.rec[2].npts, 31);
        EXPECT_EQ(f.rec[0].npts, 11);
    }
    {
        RevolvedFace f(24);
        f.rec[0].face_block[0] = -1;   // only the string and the fine arc remain on the face
        f.rec[0].face_block[1] = -1;
        ASSERT_EQ(f.densify(), 0) << log();
        EXPECT_EQ(f.rec[2].npts, 24);
        EXPECT_EQ(f.block[1].nuvals, 0);
    }
}

// The planned count decides, not the points the edge has now: an edge of two
// points planned with 25 is left alone. A string edge is never divided, yet
// its neighbour without grid values gets them.
TEST_F(ProjectedPoints, PlannedCountsAndStringsAreNeverDividedButNeighboursGetGrids) {
    {
        RevolvedFace f(25);
        f.rec[0].edge_data_2 = 25;
        ASSERT_EQ(f.densify(), 0) << log();
        EXPECT_EQ(f.rec[0].npts, 2);
    }
    {
        RevolvedFace f(25);
        f.rec[0].edge_data_2 = 2;
        f.rec[0].face_block[1] = -1;
        f.rec[1].face_block[1] = 1;   // the string borders block 1
        ASSERT_EQ(f.densify(), 0) << log();
        EXPECT_EQ(f.rec[0].npts, 11);
        EXPECT_EQ(f.rec[1].npts, 2);
        EXPECT_GT(f.block[1].nuvals, 0);
    }
}

TEST_F(ProjectedPoints, IncreaseEdgeDefinitionInsertsMPointsPerChord) {
    for (int m : {1, 2, 4}) {
        RevolvedFace f(3);
        const int32_t old[3] = {f.rec[2].ipts[0], f.rec[2].ipts[1], f.rec[2].ipts[2]};
        ASSERT_EQ(increase_edge_definition(f.b.slots(), m, f.rec, 2, &f.store), 0) << log();
        const facet_edge_record& e = f.rec[2];
        ASSERT_EQ(e.npts, 1 + 2 * (m + 1));
        EXPECT_EQ(e.ipts[0], old[0]);
        EXPECT_EQ(e.ipts[m + 1], old[1]);
        EXPECT_EQ(e.ipts[2 * (m + 1)], old[2]);
        for (int k = 1; k < e.npts; ++k) EXPECT_NEAR(e.t[k] - e.t[k - 1], (e.t[e.npts - 1] - e.t[0]) / (e.npts - 1), 1e-12);
    }
    RevolvedFace f(3);
    EXPECT_EQ(increase_edge_definition(f.b.slots(), 0, f.rec, 2, &f.store), -1);
    f.rec[2].curvid = 35;   // an empty slot
    EXPECT_EQ(increase_edge_definition(f.b.slots(), 2, f.rec, 2, &f.store), -1);
    EXPECT_EQ(f.rec[2].npts, 3);
    EXPECT_NE(log().find("to increase edge definition\n"), std::string::npos) << log();
}

// A (u, v) that is not a number cannot be checked: reported, -1, no edge
// changed; an edge on an empty curve slot fails the insertion.
TEST_F(ProjectedPoints, UncheckableMidpointsAndMissingCurvesAreReported) {
    {
        RevolvedFace f(25);
        f.rec[0].uv[0] = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(f.densify(), -1);
        EXPECT_NE(log().find("Error in evaluation of srev check point\n"), std::string::npos) << log();
        EXPECT_EQ(f.rec[0].npts, 2);
    }
    {
        RevolvedFace f(25);
        f.rec[0].curvid = 35;
        EXPECT_EQ(f.densify(), -1);
        EXPECT_EQ(f.rec[0].npts, 2);
    }
}

namespace {

TEST(QuadrupleGridDensity, SplitsEveryIntervalOfADirectionWithMoreThanTwoValues) {
    facet_surface_block b[1]{};
    b[0].nuvals = 3;
    b[0].uvals = static_cast<double*>(std::malloc(3 * sizeof(double)));
    b[0].uvals[0] = 0.0;
    b[0].uvals[1] = 1.0;
    b[0].uvals[2] = 3.0;
    b[0].nvvals = 2;   // a tabulated cylinder's v, say
    b[0].vvals = static_cast<double*>(std::malloc(2 * sizeof(double)));
    b[0].vvals[0] = 0.0;
    b[0].vvals[1] = 5.0;
    ASSERT_EQ(quadruple_grid_density(b, 0, 100, 100), 0);
    ASSERT_EQ(b[0].nuvals, 9);
    const double want[9] = {0, 0.25, 0.5, 0.75, 1, 1.5, 2, 2.5, 3};
    for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(b[0].uvals[k], want[k]);
    EXPECT_EQ(b[0].nvvals, 2);
    EXPECT_DOUBLE_EQ(b[0].vvals[1], 5.0);
    // A direction that would pass its most stays as it is.
    ASSERT_EQ(quadruple_grid_density(b, 0, 32, 100), 0);
    EXPECT_EQ(b[0].nuvals, 9);
    ASSERT_EQ(quadruple_grid_density(b, 0, 33, 100), 0);
    EXPECT_EQ(b[0].nuvals, 33);
    std::free(b[0].uvals);
    std::free(b[0].vvals);
}

// The revolved face's edges in face order: the 2-point arc (polygon vertex
// 0), the 2-point string (1) and the 3-point top arc (2, 3).
const int32_t kRevolvedStarts[3] = {0, 1, 2};

TEST_F(ProjectedPoints, QuarteringSplitsEveryChordIntoFourAndGivesTheGridsValues) {
    RevolvedFace f(3);
    const int32_t old[3] = {f.rec[2].ipts[0], f.rec[2].ipts[1], f.rec[2].ipts[2]};
    ASSERT_EQ(quarter_edge_segments(f.b.slots(), f.block, 0, f.rec, 2, &f.store), 0) << log();
    EXPECT_EQ(f.rec[2].npts, 9);
    EXPECT_EQ(f.rec[2].ipts[0], old[0]);
    EXPECT_EQ(f.rec[2].ipts[4], old[1]);
    EXPECT_EQ(f.rec[2].ipts[8], old[2]);
    EXPECT_GT(f.block[0].nuvals, 0);   // distributed, as it had no values
    EXPECT_EQ(f.block[1].nuvals, 0);   // not a face of this edge
    // A second quartering of an edge on a distributed grid refines the grid fourfold.
    const int nv = f.block[0].nvvals;
    ASSERT_EQ(quarter_edge_segments(f.b.slots(), f.block, 0, f.rec, 2, &f.store), 0) << log();
    EXPECT_EQ(f.rec[2].npts, 33);
    if (nv > 2) {
        EXPECT_EQ(f.block[0].nvvals, 4 * (nv - 1) + 1);
    }
}

TEST_F(ProjectedPoints, RefiningACrossingChoosesItsEdgesAndStopsAfterThreeAttempts) {
    {
        // Pass 0, a crossing at the junction of edges 0 and 1 seen from edge 0: only edge 0.
        RevolvedFace f(3);
        int32_t counters[3] = {0, 0, 0};
        ASSERT_EQ(refine_crossing_edges(f.b.slots(), f.block, 0, counters, 0, 1, kRevolvedStarts, 3, f.rec, 3, 0,
                                        &f.store), 0) << log();
        EXPECT_EQ(f.rec[0].npts, 5);
        EXPECT_EQ(f.rec[1].npts, 2);
        EXPECT_EQ(counters[0], 1);
        EXPECT_EQ(counters[1], 1);
    }
    {
        // The same in pass 1: both edges.
        RevolvedFace f(3);
        int32_t counters[3] = {0, 0, 0};
        ASSERT_EQ(refine_crossing_edges(f.b.slots(), f.block, 0, counters, 0, 1, kRevolvedStarts, 3, f.rec, 3, 1,
                                        &f.store), 0) << log();
        EXPECT_EQ(f.rec[0].npts, 5);
        EXPECT_EQ(f.rec[1].npts, 5);
    }
    {
        // Segments 0 and 3 (edges 0 and 2): both, unless one was refined three times.
        RevolvedFace f(3);
        int32_t counters[3] = {0, 0, 2};
        ASSERT_EQ(refine_crossing_edges(f.b.slots(), f.block, 0, counters, 0, 3, kRevolvedStarts, 3, f.rec, 3, 0,
                                        &f.store), 0) << log();
        EXPECT_EQ(f.rec[0].npts, 5);
        EXPECT_EQ(f.rec[2].npts, 3);
        EXPECT_EQ(counters[2], 3);
    }
    {
        RevolvedFace f(3);
        int32_t counters[3] = {2, 0, 2};
        EXPECT_EQ(refine_crossing_edges(f.b.slots(), f.block, 0, counters, 0, 3, kRevolvedStarts, 3, f.rec, 3, 0,
                                        &f.store), -1);
        EXPECT_EQ(f.rec[0].npts, 2);
        EXPECT_EQ(f.rec[2].npts, 3);
    }
}

}  // namespace

// ---- Edges with real curves on a plane face: points added and edges refined ----

namespace {

// Face 2 on the plane z = 0 (slot 3, (u, v) = (x, y)) whose edges lie on real
// curves put in slots 30 on. Each edge's (u, v) curve on the face is a
// polyline of 129 samples of its curve (parameter 0 .. 128); its points sit at
// even fractions of the curve's extents, and points at the same (x, y) share
// one store index, so that the loops close. Edge lists are malloc'd as the
// face-data stage makes them.
struct CurvedFace {
    static constexpr int kSamples = 129;
    TestBlock b{64};
    facet_point_store store{};
    std::vector<facet_edge_record> rec;
    std::vector<int> curves;                   // curve slot of each record
    std::vector<std::vector<int>> loop_edges;  // record indices per loop
    std::vector<int32_t> nedges, list;
    facet_surface_block block{};
    std::map<std::pair<double, double>, int32_t> ids;

    CurvedFace() {
        b.put(3, GCO_PLANE, create_plane(-1));
        EXPECT_EQ(init_facet_point_store(&store, 16, 1, 16), 0);
    }
    ~CurvedFace() {
        for (facet_edge_record& r : rec) {
            std::free(r.t);
            std::free(r.ipts);
            std::free(r.uv);
        }
        if (block.nuvals > 0) std::free(block.uvals);
        if (block.nvvals > 0) std::free(block.vvals);
        free_facet_point_store(&store);
    }
    int32_t point(const double* p) {
        const std::pair<double, double> key{std::round(p[0] * 1e9) / 1e9, std::round(p[1] * 1e9) / 1e9};
        auto found = ids.find(key);
        if (found != ids.end()) return found->second;
        const int32_t id = add_facet_point(&store, p);
        ids.emplace(key, id);
        return id;
    }
    // An edge on the curve in slot `slot` with n points.
    int edge(int slot, int type, void* curve) {
        b.put(slot, type, curve);
        rec.emplace_back();
        curves.push_back(slot);
        return static_cast<int>(rec.size()) - 1;
    }
    // The face of the given loops; makes every edge's points and (u, v).
    void finish(const std::vector<std::vector<std::pair<int, int>>>& loops_with_counts) {
        std::vector<std::vector<std::pair<int, int>>> entries;
        int position = 0;
        for (const auto& l : loops_with_counts) {
            entries.emplace_back();
            loop_edges.emplace_back();
            for (const auto& [r, n] : l) {
                entries.back().push_back({20 + position++, 1});
                loop_edges.back().push_back(r);
                (void)n;
            }
        }
        b.put(2, GCO_FACE, face_test::face_with(3, entries));
        gco_face* f = static_cast<gco_face*>(b[2].entity);
        position = 0;
        for (const auto& l : loops_with_counts) {
            for (const auto& [r, n] : l) {
                facet_edge_record& e = rec[static_cast<size_t>(r)];
                double s = 0, t = 1;
                malloc_edge_on(b, e, curves[static_cast<size_t>(r)], n, &s, &t);
                std::vector<double> frac(kSamples), pts(3 * kSamples), cps(4 * kSamples);
                for (int k = 0; k < kSamples; ++k) frac[static_cast<size_t>(k)] = static_cast<double>(k) / (kSamples - 1);
                EXPECT_EQ(eval_gco_curve(b.slots(), e.curvid, kSamples, frac.data(), 1, pts.data()), 0);
                for (int k = 0; k < kSamples; ++k) {
                    cps[4 * k] = pts[3 * k];
                    cps[4 * k + 1] = pts[3 * k + 1];
                    cps[4 * k + 3] = 1.0;
                }
                f->curvelist[position] = create_pcurve(700, 1, kSamples, cps.data());
                std::vector<double> at(static_cast<size_t>(n)), xyz(3 * static_cast<size_t>(n));
                for (int k = 0; k < n; ++k) at[static_cast<size_t>(k)] = static_cast<double>(k) / (n - 1);
                EXPECT_EQ(eval_gco_curve(b.slots(), e.curvid, n, at.data(), 1, xyz.data()), 0);
                for (int k = 0; k < n; ++k) {
                    e.t[k] = s + (t - s) * at[static_cast<size_t>(k)];
                    e.ipts[k] = point(&xyz[3 * static_cast<size_t>(k)]);
                }
                e.faceid[0] = 2;
                e.faceid[1] = -1;
                e.face_block[0] = 0;
                e.face_block[1] = -1;
                e.edge_data_3 = position++;
                e.tpt[0] = 0.0;
                e.tpt[1] = kSamples - 1;
                EXPECT_EQ(calc_edge_uv_points(b.slots(), &e, &store), 0);
            }
        }
        for (const auto& l : loop_edges) nedges.push_back(static_cast<int32_t>(l.size()));
        for (const auto& l : loop_edges) list.insert(list.end(), l.size(), 0);
        for (const auto& l : loop_edges) list.insert(list.end(), l.begin(), l.end());
        block.surfid = 3;
        block.surface_type = GCO_PLANE;
        block.dirn = 1;
        block.ndom = static_cast<int32_t>(loop_edges.size());
        block.nedges = nedges.data();
        block.edges = list.data();
    }
    // Crossings of the face's boundary polygon, counted by brute force.
    int crossings() {
        face_uv_boundary poly;
        EXPECT_EQ(build_face_uv_boundary(&block, 0, rec.data(), static_cast<int>(rec.size()), &poly), 0);
        std::vector<boundary_loop_polygon> loops;
        for (int i = 0; i < poly.num_vertices; ++i) {
            if (i == 0 || poly.loop_flags[static_cast<size_t>(i)] == -1) loops.emplace_back();
            loops.back().uv.push_back(poly.points[2 * static_cast<size_t>(i)]);
            loops.back().uv.push_back(poly.points[2 * static_cast<size_t>(i) + 1]);
            loops.back().ipts.push_back(poly.point_indices[static_cast<size_t>(i)]);
        }
        return brute_force_crossings(loops);
    }
    int check() {
        return make_non_overlapping_boundaries(b.slots(), &block, 1, rec.data(), static_cast<int>(rec.size()), &store);
    }
    const double* store_point(int32_t id) const { return store.points + 3 * static_cast<size_t>(id); }
};

// An arc from (0, 0) to (1, 0) bulging down to y = -sag, and its circle.
struct SaggingArc {
    double sag, radius, cy, half;
    explicit SaggingArc(double h) : sag(h), radius((0.25 + h * h) / (2 * h)), cy(radius - h), half(std::asin(0.5 / radius)) {}
    gco_conic* make() const { return surftest::arc(0.5, cy, 0, radius, 1.5 * kPi - half, 1.5 * kPi + half); }
    double off(const double* p) const { return std::fabs(std::hypot(p[0] - 0.5, p[1] - cy) - radius); }
};

}  // namespace

// Edge B runs back along the arc A, its points within the chord tolerance of
// the arc but one of them above A's single chord, so that the face's polygon
// crosses itself. A takes points of its own at B's points: evaluated on the
// arc (not B's store points), one per point of B; afterwards every point of B
// has a point of A next to it and the polygon no longer crosses itself.
TEST_F(ProjectedPoints, EdgesRunningAlongEachOtherShareTheirPointsAndStopCrossing) {
    const SaggingArc arc(0.04);
    CurvedFace f;
    const int a = f.edge(30, GCO_CONIC, arc.make());
    const int bb = f.edge(31, GCO_STRING, surftest::string_through({1, 0, 0, 0.7, -0.02, 0, 0.5, -0.03, 0, 0.2, 0.01, 0, 0, 0, 0}));
    f.finish({{{a, 2}, {bb, 5}}});
    ASSERT_GT(f.crossings(), 0);
    const int stored = f.store.npoints;
    ASSERT_EQ(f.check(), 0) << log();
    EXPECT_EQ(f.crossings(), 0);
    const facet_edge_record& A = f.rec[static_cast<size_t>(a)];
    const facet_edge_record& B = f.rec[static_cast<size_t>(bb)];
    ASSERT_EQ(A.npts, 5);
    EXPECT_EQ(B.npts, 5);
    EXPECT_EQ(f.store.npoints, stored + 3);
    for (int k = 1; k < A.npts; ++k) EXPECT_GT(A.t[k], A.t[k - 1]);
    for (int k = 1; k + 1 < A.npts; ++k) {
        EXPECT_GE(A.ipts[k], stored) << "a new store point, not B's";
        EXPECT_LT(arc.off(f.store_point(A.ipts[k])), 1e-9) << k;
        EXPECT_NEAR(A.uv[2 * k], f.store_point(A.ipts[k])[0], 1e-9);
        EXPECT_NEAR(A.uv[2 * k + 1], f.store_point(A.ipts[k])[1], 1e-9);
    }
    for (int j = 1; j + 1 < B.npts; ++j) {
        const double* P = f.store_point(B.ipts[j]);
        double nearest = 1e9;
        for (int k = 0; k < A.npts; ++k) {
            const double* Q = f.store_point(A.ipts[k]);
            nearest = std::fmin(nearest, std::hypot(P[0] - Q[0], P[1] - Q[1]));
        }
        EXPECT_LT(nearest, run_options.soltol) << j;
        EXPECT_GT(nearest, 1e-3) << j;
    }
}

// Parameters are merged in normalised terms: one within 1e-4 of an edge
// point, or of a parameter placed just before it, is not inserted; those
// beyond the edge's ends never are. The order given does not matter.
TEST_F(ProjectedPoints, AddedParametersNearAnExistingPointAreNotInserted) {
    const SaggingArc arc(0.04);
    CurvedFace f;
    const int a = f.edge(30, GCO_CONIC, arc.make());
    const int bb = f.edge(31, GCO_STRING, surftest::string_through({1, 0, 0, 0, 0, 0}));
    f.finish({{{a, 3}, {bb, 2}}});
    double s = 0, e = 0;
    ASSERT_EQ(get_gco_curve_extents(f.b.slots(), 30, &s, &e), 0);
    auto at = [&](double x) { return s + (e - s) * x; };
    const double params[] = {at(0.75), at(0.50005), at(0.25), at(0.25004), at(0.99995), at(0.00005), at(-0.1), at(1.1)};
    const int stored = f.store.npoints;
    ASSERT_EQ(add_points_to_edge(f.b.slots(), &f.block, 0, f.rec.data(), a, 8, params, &f.store), 0) << log();
    const facet_edge_record& A = f.rec[static_cast<size_t>(a)];
    ASSERT_EQ(A.npts, 5);
    const double want[5] = {0, 0.25, 0.5, 0.75, 1};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR((A.t[k] - s) / (e - s), want[k], 1e-12) << k;
    EXPECT_EQ(f.store.npoints, stored + 2);
    for (int k = 0; k < 5; ++k) EXPECT_LT(arc.off(f.store_point(A.ipts[k])), 1e-9) << k;
    EXPECT_EQ(A.edge_data_2, 3);   // the planned count stays
    // Nothing new: the edge is as it was.
    ASSERT_EQ(add_points_to_edge(f.b.slots(), &f.block, 0, f.rec.data(), a, 2, params + 1, &f.store), 0);
    EXPECT_EQ(A.npts, 5);
}

// Bad input: a parameter that is not a number, a curve that cannot be
// evaluated, a curve whose extents are degenerate and a count that would
// overflow the edge's lists: -1 with a message, the edge unchanged.
TEST_F(ProjectedPoints, PointsThatCannotBeAddedAreReportedAndLeaveTheEdgeAsItWas) {
    struct Case {
        const char* what;
        int k;
        double param;
        int curve;         // curve slot the edge is put on
        const char* message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"NaN parameter", 1, nan, 30, "  Failure to evaluate curve CATIA id "},
        {"empty curve slot", 1, 4.7, 35, "  Failure to evaluate curve CATIA id "},
        {"degenerate extents", 1, 4.7, 32, "  Degenerate curve CATIA id "},
        {"count overflow", INT32_MAX / 4, 4.7, 30, " for points creation\n"},
    };
    for (const Case& c : cases) {
        const SaggingArc arc(0.04);
        CurvedFace f;
        const int a = f.edge(30, GCO_CONIC, arc.make());
        const int bb = f.edge(31, GCO_STRING, surftest::string_through({1, 0, 0, 0, 0, 0}));
        f.b.put(32, GCO_CONIC, surftest::arc(0, 0, 0, 1, 4.7, 4.7));
        f.finish({{{a, 3}, {bb, 2}}});
        facet_edge_record& A = f.rec[static_cast<size_t>(a)];
        A.curvid = c.curve;
        const int stored = f.store.npoints;
        const double params[1] = {c.param};
        EXPECT_EQ(add_points_to_edge(f.b.slots(), &f.block, 0, f.rec.data(), a, c.k, params, &f.store), -1) << c.what;
        EXPECT_NE(log().find(c.message), std::string::npos) << c.what << "\n" << log();
        EXPECT_EQ(A.npts, 3) << c.what;
        EXPECT_EQ(f.store.npoints, stored) << c.what;
    }
}

namespace {

// The outer loop: the arc A (two points, sagging to -sag) and the string C
// round the top, (1, 0) to (1, 1), (0, 1) and back to (0, 0). The hole: a
// closed string H round x 0.4 .. 0.6, y bottom .. 0.1, across A's chord.
struct HoledFace : CurvedFace {
    int a, c, h;
    HoledFace(const SaggingArc& arc, double bottom) {
        a = edge(30, GCO_CONIC, arc.make());
        c = edge(31, GCO_STRING, surftest::string_through({1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0}));
        h = edge(32, GCO_STRING,
                 surftest::string_through({0.4, bottom, 0, 0.6, bottom, 0, 0.6, 0.1, 0, 0.4, 0.1, 0, 0.4, bottom, 0}));
        finish({{{a, 2}, {c, 4}}, {{h, 5}}});
    }
};

}  // namespace

// No point of either loop lies near another edge, so nothing can be shared:
// the two edges holding the crossing are split into quarters, the arc's new
// points on the circle, and the hole then lies inside the arc's polygon.
TEST_F(ProjectedPoints, ACrossingThatNoSharedPointMendsIsRefinedAway) {
    const SaggingArc arc(0.3);
    HoledFace f(arc, -0.2);
    ASSERT_GT(f.crossings(), 0);
    ASSERT_EQ(f.check(), 0) << log();
    EXPECT_EQ(f.crossings(), 0);
    const facet_edge_record& A = f.rec[static_cast<size_t>(f.a)];
    ASSERT_EQ(A.npts, 5);
    for (int k = 0; k < A.npts; ++k) EXPECT_LT(arc.off(f.store_point(A.ipts[k])), 1e-9) << k;
    EXPECT_EQ(f.rec[static_cast<size_t>(f.h)].npts, 17);
    EXPECT_EQ(f.rec[static_cast<size_t>(f.c)].npts, 4);
    EXPECT_EQ(log().find("Solid not processed"), std::string::npos);
}

// A hole that truly crosses the arc cannot be mended: the first refinement
// of the two edges leaves the loops crossing as often as before, so the
// crossing is given up at the next pass, as when the edges have had their
// three attempts: the face is reported with the crossing's 3D point and the
// check ends with -1. (Refined again in every pass until both edges had had
// three attempts, the hole grew from 5 points to 65.)
TEST_F(ProjectedPoints, ACrossingThatARefinementDoesNotLowerIsReportedAfterIt) {
    const SaggingArc arc(0.3);
    HoledFace f(arc, -0.4);
    const int crossings = f.crossings();
    ASSERT_GT(crossings, 0);
    EXPECT_EQ(f.check(), -1);
    EXPECT_EQ(f.crossings(), crossings);
    EXPECT_EQ(f.rec[static_cast<size_t>(f.h)].npts, 17) << "the hole was quartered once";
    const std::string text = log();
    EXPECT_NE(text.find("  Error in creating non-overlapping boundary for face on surface with CATIA id "),
              std::string::npos) << text;
    EXPECT_NE(text.find("  Coords of point on problem boundary x "), std::string::npos);
    EXPECT_NE(text.find("Solid not processed\n"), std::string::npos);
    EXPECT_EQ(text.find("Solid not processed\n"), text.rfind("Solid not processed\n"));
    // The arc was refined and took the points of the hole's sides near it;
    // every point is on the circle.
    const facet_edge_record& A = f.rec[static_cast<size_t>(f.a)];
    EXPECT_GE(A.npts, 5);
    EXPECT_LT(A.npts, 100);
    for (int k = 0; k < A.npts; ++k) EXPECT_LT(arc.off(f.store_point(A.ipts[k])), 1e-9) << k;
    EXPECT_GT(f.crossings(), 0);
}

namespace {

// HoledFace's arc and string C round the top with the hole H across the
// arc's chord (inside the arc), and a third loop: a thin wedge W of two
// straight strings meeting at a sharp tip, (0.2, 0.6) to (0.8, 0.65) and back
// by (0.2, 0.66). Near the tip each side lies within the chord tolerance of
// the other, so every correction gives each side the feet of the other's
// points, ever nearer the tip, without end; nothing of W crosses anything.
struct WedgedFace : CurvedFace {
    int a, c, h, w1, w2;
    explicit WedgedFace(const SaggingArc& arc) {
        a = edge(30, GCO_CONIC, arc.make());
        c = edge(31, GCO_STRING, surftest::string_through({1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0}));
        h = edge(32, GCO_STRING,
                 surftest::string_through({0.4, -0.2, 0, 0.6, -0.2, 0, 0.6, 0.1, 0, 0.4, 0.1, 0, 0.4, -0.2, 0}));
        w1 = edge(33, GCO_STRING, surftest::string_through({0.2, 0.6, 0, 0.8, 0.65, 0}));
        w2 = edge(34, GCO_STRING, surftest::string_through({0.8, 0.65, 0, 0.2, 0.66, 0, 0.2, 0.6, 0}));
        finish({{{a, 2}, {c, 4}}, {{h, 5}}, {{w1, 9}, {w2, 9}}});
    }
    int boundary_points() const {
        int n = 0;
        for (const facet_edge_record& r : rec) n += r.npts - 1;
        return n;
    }
};

}  // namespace

// Corrections that add points without removing a crossing are no progress:
// the crossing of the arc and the hole goes on to refinement, which mends
// it, although the wedge's sides take new points from each other at every
// correction (counted as progress, the corrections would run every pass,
// the boundary growing some fifteen times, and the face would be reported).
TEST_F(ProjectedPoints, PointsAddedWithoutRemovingACrossingAreNoProgress) {
    const SaggingArc arc(0.3);
    WedgedFace f(arc);
    ASSERT_GT(f.crossings(), 0);
    const int before = f.boundary_points();
    ASSERT_EQ(f.check(), 0) << log();
    EXPECT_EQ(f.crossings(), 0);
    EXPECT_EQ(log().find("Solid not processed"), std::string::npos);
    EXPECT_LT(f.boundary_points(), 6 * before);
    const facet_edge_record& A = f.rec[static_cast<size_t>(f.a)];
    EXPECT_GE(A.npts, 5) << "the arc was refined";
    for (int k = 0; k < A.npts; ++k) EXPECT_LT(arc.off(f.store_point(A.ipts[k])), 1e-9) << k;
}

namespace {

// The points of the sides of the unit square, n to a side, counter-clockwise
// from (0, 0).
std::vector<double> dense_square_sides(int n) {
    std::vector<double> p;
    const double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / n;
            p.push_back(corners[s][0] + t * (corners[s + 1][0] - corners[s][0]));
            p.push_back(corners[s][1] + t * (corners[s + 1][1] - corners[s][1]));
        }
    return p;
}

}  // namespace

// A face boundary with many points along its iso-parameter edges: the points
// of the u = 0 and u = 1 sides all overlap each other in u, those of the
// v sides in v, so that a sweep in either direction compared every two of a
// side (some 25 million pairs here). Each segment is compared only with the
// segments near it, and long segments across the polygon are still met. (The
// kept facetter input slow-facet-21, whose face boundary holds up to 28 560
// points along its iso-parameter edges in the fuzz build, took 130 million
// pairs and 18 seconds there; 3.9 million and 3 seconds now. Built by GCC, the
// face's edges round to a few points at the input's chord tolerance of 2e-15,
// so only the fuzz target replays it.)
TEST(PolygonCrossings, PointsAlongTheSidesOfASquareAreComparedOnlyWithTheirNeighbours) {
    const std::vector<double> square = dense_square_sides(5000);
    const int count = static_cast<int>(square.size() / 2);
    const uint64_t before = boundary_box_pairs_compared();
    int i = -1, j = -1;
    EXPECT_EQ(loop_self_crossing(square.data(), count, &i, &j), 0);
    EXPECT_LT(boundary_box_pairs_compared() - before, 20u * static_cast<uint64_t>(count));

    // The middle point of the bottom side pulled up past the top side: its two
    // segments cross the top side once each.
    std::vector<double> pulled = dense_square_sides(200);
    pulled[2 * 100] = 0.5;
    pulled[2 * 100 + 1] = 1.5;
    pulled.insert(pulled.end(), {pulled[0], pulled[1]});
    int crossings = -1;
    double X[2];
    find_polygon_crossings(pulled.data(), static_cast<int>(pulled.size() / 2), &i, &j, &crossings, X);
    EXPECT_EQ(crossings, 2);
    EXPECT_EQ(i, 99);
    EXPECT_GT(j, 400);
    EXPECT_LT(j, 600);
    EXPECT_NEAR(X[1], 1.0, 1e-12);
}
