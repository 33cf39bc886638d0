// The tolerance analysis gives the same results to the bit with its
// shortcuts on and off: the self-intersection check with and without the
// test of its pairs' tree boxes (face_self_intersection_tree_tests) on
// polygons with straight and bent sides, crossing ones among them, at
// several tolerances in turn on the same trees; the sliver width with and
// without its reach tests and the pending checks of the edges beyond reach
// (face_width_reach_tests) on discs of arcs, curved strips and random bent
// polygons; the whole analysis of cubes with random corner gaps, the
// psurface cylinder and the fillet block both ways (both shortcuts); and the rows the typed adders append to an entity that already has
// a list are the rows a one-row list copied onto it gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/edge_uv_projection.h"
#include "geometry/surface_inversion.h"
#include "repair/curve_hull_tree.h"
#include "repair/face_checks.h"
#include "repair/face_self_intersection.h"
#include "repair/face_tolerance_checks.h"
#include "repair/solid_tolerances.h"
#include "support/attribute_rows_text.h"
#include "support/brep_test_solids.h"
#include "support/face_check_faces.h"
#include "support/gap_test_solids.h"

namespace analysis_shortcuts_tests {

struct ShortcutBlock {
    gco_block block = make_test_block(256);
    ~ShortcutBlock() { free_gco_block(&block); }
};

// Entry k's string replaced by a pcurve from a to b (bent by bulge), as
// bend_planar_test_face_edge makes it.
void bend_edge(gco_block* block, const TestPlanarFace& f, std::size_t k, const std::array<double, 2>& a,
               const std::array<double, 2>& b, double bulge) {
    ASSERT_TRUE(bend_planar_test_face_edge(block, f, k, a, b, bulge));
}

// A face of one loop through the points, its sides bent as bulges says
// (cyclically); strings where bulges is empty.
TestPlanarFace polygon_face(gco_block* block, const std::vector<std::array<double, 2>>& points,
                            const std::vector<double>& bulges) {
    std::vector<int> loop;
    for (std::size_t i = 0; i < points.size(); ++i) loop.push_back(static_cast<int>(i));
    TestPlanarFace f = append_planar_test_face(block, points, {loop});
    if (!bulges.empty())
        for (std::size_t k = 0; k < points.size(); ++k)
            bend_edge(block, f, k, points[k], points[(k + 1) % points.size()], bulges[k % bulges.size()]);
    return f;
}

// The face's self-intersection rows after checks at each tolerance in turn
// on one set of trees (their subdivisions and findings carried from check to
// check, as the analysis carries them from face to face), with the tree box
// tests on or off; the rows after each check.
std::vector<std::string> self_intersection_rows(gco_block* block, const TestPlanarFace& f,
                                                const std::vector<double>& tols, int tests) {
    const int previous = face_self_intersection_tree_tests(tests);
    std::vector<curve_hull_tree*> trees;
    for (int32_t curve : f.curves) {
        curve_hull_tree* t = nullptr;
        EXPECT_EQ(build_curve_hull_tree(block, curve, &t), 0);
        trees.push_back(t);
    }
    std::vector<std::string> rows;
    {
        const edge_ends_memo memo(block);
        for (double tol : tols) {
            EXPECT_EQ(face_self_intersection_check(block, f.face, trees.data(), static_cast<int32_t>(trees.size()),
                                                   tol),
                      0);
            rows.push_back(attribute_rows_text(*block));
        }
    }
    for (curve_hull_tree* t : trees) free_curve_hull_tree(t);
    // The rows go, so that the other way starts as this one did.
    int index = -1;
    for (int key : {kFaceSelfIntersectKey, kFaceMinWidthKey})
        while (find_attribute_by_key(block->gco_data, f.face, key, &index) == 0)
            delete_attribute(block->gco_data, f.face, index);
    face_self_intersection_tree_tests(previous);
    return rows;
}

void expect_same_self_intersections(gco_block* block, const TestPlanarFace& f, const std::vector<double>& tols,
                                    const char* what, int* found = nullptr) {
    const std::vector<std::string> off = self_intersection_rows(block, f, tols, 0);
    const std::vector<std::string> on = self_intersection_rows(block, f, tols, 1);
    ASSERT_EQ(on.size(), off.size());
    for (std::size_t k = 0; k < on.size(); ++k) {
        EXPECT_EQ(on[k], off[k]) << what << " tol " << tols[k];
    }
    if (found != nullptr && !on.empty() && !on.back().empty()) ++*found;
}

TEST(AnalysisShortcuts, TheTreeBoxTestKeepsTheFindingsOfANarrowWaist) {
    ShortcutBlock b;
    // The bottom and top of a 4 x 1 rectangle bulge towards each other
    // (a cubic's middle stands 0.75 of its bulge off the chord) until they
    // are 0.004 apart at the middle; the sides are apart.
    const double bulge = (1.0 - 0.004) / 1.5;
    const TestPlanarFace f = polygon_face(&b.block, {{0, 0}, {4, 0}, {4, 1}, {0, 1}}, {bulge, 0.0, bulge, 0.0});
    int found = 0;
    expect_same_self_intersections(&b.block, f, {0.01, 0.001, 0.1}, "waist", &found);
    EXPECT_EQ(found, 1) << "the waist is found within 0.01";
}

TEST(AnalysisShortcuts, TheTreeBoxTestKeepsTheCrossingOfABowTie) {
    ShortcutBlock b;
    const TestPlanarFace f = polygon_face(&b.block, {{0, 0}, {2, 1}, {2, 0}, {0, 1}}, {});
    int found = 0;
    expect_same_self_intersections(&b.block, f, {0.001, 0.01}, "bow tie", &found);
    EXPECT_EQ(found, 1);
}

// Trees that come holding results not yet stored (intersected by their
// caller beforehand) have them stored both ways.
TEST(AnalysisShortcuts, ResultsHeldByTheTreesAsTheyComeAreStoredBothWays) {
    ShortcutBlock b;
    const double bulge = (1.0 - 0.004) / 1.5;
    const TestPlanarFace f = polygon_face(&b.block, {{0, 0}, {4, 0}, {4, 1}, {0, 1}}, {bulge, 0.0, bulge, 0.0});
    std::vector<std::string> rows;
    for (int tests : {0, 1}) {
        const int previous = face_self_intersection_tree_tests(tests);
        std::vector<curve_hull_tree*> trees;
        for (int32_t curve : f.curves) {
            curve_hull_tree* t = nullptr;
            ASSERT_EQ(build_curve_hull_tree(&b.block, curve, &t), 0);
            trees.push_back(t);
        }
        {
            const edge_ends_memo memo(&b.block);
            // The bottom against the top over their whole spans: their
            // closest approach becomes a result of the bottom's tree.
            double ra[2], rb[2];
            hull_tree_range(trees[0], ra);
            hull_tree_range(trees[2], rb);
            curve_tree_intersect(trees[0], trees[2], ra, rb, 0.01);
            EXPECT_EQ(face_self_intersection_check(&b.block, f.face, trees.data(), 4, 0.01), 0);
        }
        rows.push_back(attribute_rows_text(b.block));
        for (curve_hull_tree* t : trees) free_curve_hull_tree(t);
        int index = -1;
        for (int key : {kFaceSelfIntersectKey, kFaceMinWidthKey})
            while (find_attribute_by_key(b.block.gco_data, f.face, key, &index) == 0)
                delete_attribute(b.block.gco_data, f.face, index);
        face_self_intersection_tree_tests(previous);
    }
    EXPECT_EQ(rows[1], rows[0]);
    EXPECT_NE(rows[1].find(" 5035 FACE_MIN_WIDTH"), std::string::npos) << rows[1];
}

// Random polygons of four to twelve corners, some in a shuffled order so
// that their sides cross, their sides straight or bent either way, thin
// ones among them, at tolerances from far below to above their widths.
TEST(AnalysisShortcuts, RandomPolygonsGiveTheSameRowsBothWays) {
    std::mt19937 rng(921);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int found = 0;
    for (int n = 0; n < 60; ++n) {
        ShortcutBlock b;
        const int corners = 4 + n % 9;
        std::vector<std::array<double, 2>> points;
        const double squash = n % 3 == 0 ? 0.002 + 0.01 * unit(rng) : 0.05 + unit(rng);
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * M_PI * (i + 0.8 * unit(rng)) / corners;
            const double r = 0.5 + unit(rng);
            points.push_back({r * std::cos(a), squash * r * std::sin(a)});
        }
        if (n % 4 == 1) std::shuffle(points.begin(), points.end(), rng);
        std::vector<double> bulges;
        if (n % 5 != 0)
            for (int i = 0; i < corners; ++i) {
                const double pick = unit(rng);
                bulges.push_back(pick < 0.3 ? 0.0 : (pick - 0.65) * 0.4 * squash);
            }
        const TestPlanarFace f = polygon_face(&b.block, points, bulges);
        expect_same_self_intersections(&b.block, f, {0.0005, 0.02, 0.3, 0.004}, "polygon", &found);
    }
    EXPECT_GT(found, 5) << "some polygons are narrow or cross";
}

// ---------------------------------------------------------------- sliver widths

// The sliver width of the face (entry chosen by the check) at tol, with the
// reach tests, and so the pending checks of the edges beyond reach, on or
// off: status and width.
std::pair<int, double> sliver_of(gco_block* block, const TestPlanarFace& f, double tol, int reach) {
    const int previous = face_width_reach_tests(reach);
    std::pair<int, double> r{0, -1.0};
    {
        const edge_ends_memo memo(block);
        r.first = face_sliver_width(block, f.face, -1, tol, &r.second);
    }
    face_width_reach_tests(previous);
    return r;
}

// Both ways to the bit; the width with the tests on.
double expect_same_sliver(gco_block* block, const TestPlanarFace& f, double tol, const char* what) {
    const std::pair<int, double> off = sliver_of(block, f, tol, 0), on = sliver_of(block, f, tol, 1);
    EXPECT_EQ(on.first, off.first) << what << " tol " << tol;
    EXPECT_EQ(on.second, off.second) << what << " tol " << tol;
    return on.second;
}

// Discs of three to eight cubic arcs bulging out, as the caps of a cylinder
// are: the feet of most samples on the arcs across lie far beyond their ends.
TEST(AnalysisShortcuts, DiscsOfArcsAreNoSliverBothWays) {
    for (int arcs = 3; arcs <= 8; ++arcs) {
        ShortcutBlock b;
        std::vector<std::array<double, 2>> points;
        const double r = 5.0;
        for (int i = 0; i < arcs; ++i) {
            const double a = 2 * M_PI * i / arcs;
            points.push_back({r * std::cos(a), r * std::sin(a)});
        }
        const double sagitta = r * (1 - std::cos(M_PI / arcs));
        const TestPlanarFace f = polygon_face(&b.block, points, {-4.0 / 3.0 * sagitta});
        for (const double tol : {0.001, 0.01, 1.0}) {
            const double w = expect_same_sliver(&b.block, f, tol, "disc");
            if (tol < 0.1) {
                EXPECT_EQ(w, 2 * tol) << "a disc is no sliver";
            }
        }
    }
}

// Crescents: two arcs between the same ends, bulging the same way by
// amounts that differ by the width, so that the face is a curved strip.
TEST(AnalysisShortcuts, CurvedStripsKeepTheirWidthBothWays) {
    int slivers = 0;
    for (const double width : {0.0005, 0.003, 0.02}) {
        for (const double bend : {0.05, 0.3, 1.0}) {
            ShortcutBlock b;
            // Out along one arc bulging bend + width to the right, back along
            // the other bulging bend to the left of its way (the same side).
            const TestPlanarFace f = polygon_face(&b.block, {{0, 0}, {4, 0}}, {-(bend + width), bend});
            for (const double tol : {0.0002, 0.001, 0.01, 0.05}) {
                const double w = expect_same_sliver(&b.block, f, tol, "crescent");
                if (w < 2 * tol) ++slivers;
            }
        }
    }
    EXPECT_GT(slivers, 3) << "some crescents are slivers";
}

// Random polygons of three to ten corners whose sides are strongly bent
// either way, and thin ones.
TEST(AnalysisShortcuts, RandomBentPolygonsGiveTheSameSliverWidthBothWays) {
    std::mt19937 rng(9292);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int slivers = 0;
    for (int n = 0; n < 80; ++n) {
        ShortcutBlock b;
        const int corners = 3 + n % 8;
        std::vector<std::array<double, 2>> points;
        const double squash = n % 4 == 0 ? 0.001 + 0.01 * unit(rng) : 0.05 + unit(rng);
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * M_PI * (i + 0.8 * unit(rng)) / corners;
            points.push_back({3 * std::cos(a), 3 * squash * std::sin(a)});
        }
        std::vector<double> bulges;
        for (int i = 0; i < corners; ++i) {
            const double pick = unit(rng);
            bulges.push_back(pick < 0.2 ? 0.0 : (pick - 0.6) * 2.0 * squash);
        }
        const TestPlanarFace f = polygon_face(&b.block, points, bulges);
        for (const double tol : {0.0005, 0.005, 0.05, 0.5}) {
            const double w = expect_same_sliver(&b.block, f, tol, "polygon");
            if (w < 2 * tol) ++slivers;
        }
    }
    EXPECT_GT(slivers, 5);
}

// ---------------------------------------------------------------- points on planes

// The edge gap measurement takes the samples on a plane point by point in
// closed form: the marching of point_list_normals ends with each point's own
// closed-form record and (u, v), to the bit, on lists that run along, across
// and away from random planes, double back and jump.
TEST(AnalysisShortcuts, TheMarchingOnAPlaneEndsWithEachPointsClosedForm) {
    std::mt19937 rng(9293);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    ShortcutBlock b;
    for (int n = 0; n < 60; ++n) {
        // An orthonormal frame from two random directions.
        double u[3] = {unit(rng), unit(rng), unit(rng)}, w[3] = {unit(rng), unit(rng), unit(rng)};
        const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        for (double& c : u) c /= lu;
        const double uw = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
        for (int k = 0; k < 3; ++k) w[k] -= uw * u[k];
        const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        for (double& c : w) c /= lw;
        const GapPoint org{100 * unit(rng), 100 * unit(rng), 100 * unit(rng)};
        const int32_t plane = append_gap_plane(&b.block, org, {u[0], u[1], u[2]}, {w[0], w[1], w[2]});
        const int count = 1 + n % 40;
        std::vector<double> points;
        double at[3] = {org[0], org[1], org[2]};
        for (int i = 0; i < count; ++i) {
            const double step = n % 7 == 0 ? 50.0 : 0.5;   // some lists jump about
            for (int k = 0; k < 3; ++k) {
                at[k] += step * unit(rng);
                points.push_back(at[k]);
            }
        }
        std::vector<double> record(9 * count), uv(2 * count);
        ASSERT_EQ(point_list_normals(points.data(), count, b.block.gco_data, plane, 1e-8, record.data(), uv.data()),
                  0);
        const auto* p = static_cast<const gco_plane*>(b.block.gco_data[plane].entity);
        for (int i = 0; i < count; ++i) {
            double r[9], q[2];
            ASSERT_EQ(project_point_to_plane(&points[3 * i], p, r, q), 0);
            for (int k = 0; k < 9; ++k) EXPECT_EQ(record[9 * i + k], r[k]) << "list " << n << " point " << i;
            EXPECT_EQ(uv[2 * i], q[0]) << "list " << n << " point " << i;
            EXPECT_EQ(uv[2 * i + 1], q[1]) << "list " << n << " point " << i;
        }
    }
}

class WholeAnalysis : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        run_options.units = 1.0;
    }
    void TearDown() override { run_options.units = saved_units_; }
    double saved_units_ = 1;
};

// The attributes of the analysis of every solid the builder puts in a fresh
// block, with the tree box tests on or off.
template <class Build>
std::string analysed(Build build, double a, double b, double c, int tests) {
    const int previous = face_self_intersection_tree_tests(tests);
    const int previous_reach = face_width_reach_tests(tests);
    ShortcutBlock blk;
    const std::vector<int32_t> solids = build(&blk.block);
    for (int32_t s : solids) check_viewer_tols(&blk.block, s, a, b, c);
    face_self_intersection_tree_tests(previous);
    face_width_reach_tests(previous_reach);
    return attribute_rows_text(blk.block);
}

template <class Build>
void expect_same_analysis(Build build, const char* what) {
    for (const double tol : {0.001, 0.01, 0.2}) {
        const std::string on = analysed(build, tol, tol, tol, 1);
        EXPECT_FALSE(on.empty()) << what;
        EXPECT_EQ(on, analysed(build, tol, tol, tol, 0)) << what << " tol " << tol;
    }
}

TEST_F(WholeAnalysis, CubesWithRandomCornerGapsGiveTheSameAttributesBothWays) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        auto build = [seed](gco_block* block) {
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> unit(-1.0, 1.0);
            std::vector<int32_t> solids;
            for (int k = 0; k < 3; ++k) {
                const TestSolid cube = append_test_cube(block, 1.0 + k);
                for (int corner = 0; corner < 8; ++corner)
                    if (unit(rng) > 0.2) {
                        move_cube_corner(block, cube, corner,
                                         {0.004 * unit(rng), 0.004 * unit(rng), 0.004 * unit(rng)});
                    }
                solids.push_back(cube.solid);
            }
            return solids;
        };
        expect_same_analysis(build, "cubes");
    }
}

TEST_F(WholeAnalysis, CurvedSolidsGiveTheSameAttributesBothWays) {
    expect_same_analysis([](gco_block* block) {
        return std::vector<int32_t>{append_psurface_cylinder(block, 5.0, 3.0).solid,
                                    append_psurface_cylinder(block, 0.4, 7.0).solid,
                                    append_fillet_block(block, 8.0, 6.0, 4.0, 1.5).solid,
                                    append_fillet_block(block, 3.0, 0.05, 2.0, 0.02).solid};
    }, "curved");
}

}  // namespace analysis_shortcuts_tests
