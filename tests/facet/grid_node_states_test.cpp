// Grid node classification, the boundary's sense in u, coincident vertex
// records and the index sorted by line number.
#include "facet/grid_node_states.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "facet/grid_crossing_support.h"
#include "gco/gco_test_support.h"

using namespace gridtest;

namespace {

// Classifies every node of the grid; the count of failures, and the node
// states of the others (kNodeInside, kNodeOutside or a record index).
int classify_all(const Grid& g, const Boundary& b, const Crossings& c, std::vector<int32_t>* states) {
    int failures = 0;
    states->assign(g.u.size() * g.v.size(), -9);
    const int32_t nv = g.block.nvvals;
    for (int32_t i = 0; i < g.block.nuvals; ++i) {
        for (int32_t j = 0; j < nv; ++j) {
            const int32_t n = grid_node_index(i, j, nv);
            int32_t result = 7, index = -7;
            if (classify_grid_node(c.records.data(), c.count, n * 3, nv, b.uv.data(), b.marks.data(), b.npoints(),
                                   &result, &index) != 0) {
                ++failures;
                continue;
            }
            (*states)[static_cast<size_t>(n)] = node_state_of_result(result, index);
        }
    }
    return failures;
}

// A loop of the regular star polygon {5/2}: its centre is wound twice.
std::vector<double> pentagram(double cu, double cv, double r) {
    std::vector<double> pts;
    for (int k = 0; k < 5; ++k) {
        const double a = 0.3 + k * 4.0 * M_PI / 5.0;
        pts.push_back(cu + r * std::cos(a));
        pts.push_back(cv + r * std::sin(a));
    }
    return pts;
}

}  // namespace

TEST(BoundaryUDirection, SensesInsideSegmentsAndAtVertices) {
    struct Case {
        const char* name;
        std::vector<double> loop;  // point 1 is the one asked about
        double tseg;
        int32_t above, below;
    } cases[] = {
        {"segment towards +u", {0, 0, 1, 1, 2, 1.5}, 0.5, -1, 1},
        {"segment towards -u", {2, 0, 1, 1, 0, 1.5}, 0.5, 1, -1},
        {"segment along v", {0, 0, 1, 1, 1, 2}, 0.5, 0, 0},
        {"vertex keeps +u", {0, 0, 1, 0.5, 2, 0}, 0.0, -1, 1},
        {"vertex keeps -u", {2, 0, 1, 0.5, 0, 0}, 0.0, 1, -1},
        {"left turn back in u", {0, 0, 1, 1, 0, 2}, 0.0, -1, -1},
        {"right turn back in u", {0, 2, 1, 1, 0, 0}, 0.0, 1, 1},
        {"stops in u, then up", {0, 0, 1, 0, 1, 1}, 0.0, -1, 0},
        {"stops in u, then down", {0, 0, 1, 0, 1, -1}, 0.0, 0, 1},
        {"stops in -u, then up", {2, 0, 1, 0, 1, 1}, 0.0, 1, 0},
        {"stops in -u, then down", {2, 0, 1, 0, 1, -1}, 0.0, 0, -1},
        {"from below, then +u", {1, -1, 1, 0, 2, 0}, 0.0, 0, 1},
        {"from above, then +u", {1, 1, 1, 0, 2, 0}, 0.0, -1, 0},
        {"from below, then -u", {1, -1, 1, 0, 0, 0}, 0.0, 0, -1},
        {"from above, then -u", {1, 1, 1, 0, 0, 0}, 0.0, 1, 0},
    };
    for (const Case& c : cases) {
        Boundary b;
        b.add_loop(c.loop);
        int32_t above = 9, below = 9;
        boundary_u_direction(b.uv.data(), b.marks.data(), b.npoints(), 1, c.tseg, &above, &below);
        EXPECT_EQ(above, c.above) << c.name;
        EXPECT_EQ(below, c.below) << c.name;
    }
}

TEST(ClassifyGridNode, NodesMatchPointInPolygonForSimpleFaces) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> loops;  // outer loop counter-clockwise, holes clockwise
    } cases[] = {
        {"square", {{0.5, 0.4, 3.5, 0.4, 3.5, 3.6, 0.5, 3.6}}},
        {"L shape", {{0.5, 0.4, 4.5, 0.4, 4.5, 1.6, 1.7, 1.6, 1.7, 4.6, 0.5, 4.6}}},
        {"triangle", {{0.3, 0.2, 4.6, 0.7, 1.2, 4.1}}},
        {"square with a hole", {{0.3, 0.2, 4.7, 0.3, 4.6, 4.7, 0.4, 4.6}, {1.5, 1.4, 1.6, 3.5, 3.5, 3.4, 3.4, 1.6}}},
    };
    for (const Case& c : cases) {
        Grid g(unit_lines(6), unit_lines(6));
        Boundary b;
        for (const auto& l : c.loops) b.add_loop(l);
        Crossings x;
        ASSERT_EQ(find_crossings(g, b, 0.01, &x), 0) << c.name;
        std::vector<int32_t> states;
        ASSERT_EQ(classify_all(g, b, x, &states), 0) << c.name;
        for (int32_t i = 0; i < 6; ++i) {
            for (int32_t j = 0; j < 6; ++j) {
                const bool in = inside_boundary(b, g.u[i], g.v[j]);
                EXPECT_EQ(states[static_cast<size_t>(i * 6 + j)], in ? kNodeInside : kNodeOutside)
                    << c.name << " node " << i << "," << j;
            }
        }
    }
}

// A fine grid under a wavy boundary of many crossings: every node is
// classified through one index of the crossings, each by a few searches,
// and agrees with a point-in-polygon test; an index made for another list
// is not trusted (the node is still classified right).
TEST(ClassifyGridNode, AFineGridUnderManyCrossingsIsClassifiedThroughItsIndex) {
    constexpr int kLines = 161;
    std::vector<double> lines(kLines);
    for (int k = 0; k < kLines; ++k) lines[static_cast<size_t>(k)] = 4.0 * k / (kLines - 1);
    Grid g(lines, lines);
    // A star of 40 points round (2, 2) whose radius swings between 0.9 and
    // 1.8: its sides cross many u lines, several of them more than twice.
    std::vector<double> star;
    for (int k = 0; k < 40; ++k) {
        const double a = 2 * M_PI * k / 40 + 0.013, r = k % 2 ? 1.8 : 0.9;
        star.insert(star.end(), {2.0 + r * std::cos(a), 2.0 + r * std::sin(a)});
    }
    Boundary b;
    b.add_loop(star);
    Crossings x;
    ASSERT_EQ(find_crossings(g, b, 0.001, &x, 100000), 0);
    ASSERT_GT(x.count, 1000);
    grid_crossing_index index;
    ASSERT_EQ(index_grid_crossings(x.records.data(), x.count, kLines, &index), 0);
    const auto start = std::chrono::steady_clock::now();
    int wrong = 0;
    for (int32_t i = 0; i < kLines; ++i)
        for (int32_t j = 0; j < kLines; ++j) {
            int32_t result = 0, record = -1;
            const int32_t n = grid_node_index(i, j, kLines);
            ASSERT_EQ(classify_grid_node(x.records.data(), x.count, 3 * n, kLines, b.uv.data(), b.marks.data(),
                                         b.npoints(), &result, &record, &index), 0) << i << "," << j;
            if (result == 0) continue;   // on the boundary
            wrong += (result > 0) != inside_boundary(b, g.u[static_cast<size_t>(i)], g.v[static_cast<size_t>(j)]);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
    // The index of a shorter list: made again for this one.
    grid_crossing_index other;
    ASSERT_EQ(index_grid_crossings(x.records.data(), x.count / 2, kLines, &other), 0);
    const int32_t centre = 3 * grid_node_index(kLines / 2, kLines / 2, kLines);
    int32_t result = 0, record = -1;
    ASSERT_EQ(classify_grid_node(x.records.data(), x.count, centre, kLines, b.uv.data(), b.marks.data(), b.npoints(),
                                 &result, &record, &other), 0);
    EXPECT_EQ(result, 1);
}

TEST(ClassifyGridNode, NodeOnTheBoundaryGetsItsRecord) {
    Grid g(unit_lines(5), unit_lines(5));
    Boundary b;
    // A notch whose tip is node (2, 2).
    b.add_loop({0.5, 0.4, 3.5, 0.4, 3.5, 3.6, 2.0, 2.0, 0.5, 3.6});
    Crossings x;
    ASSERT_EQ(find_crossings(g, b, 0.01, &x), 0);
    std::vector<int32_t> states;
    ASSERT_EQ(classify_all(g, b, x, &states), 0);
    const int32_t tip = states[2 * 5 + 2];
    ASSERT_GE(tip, 0);
    EXPECT_EQ(x.records[tip].num, -((2 * 5 + 2) * 3));
    EXPECT_EQ(x.records[tip].seg, 3);
    EXPECT_EQ(states[2 * 5 + 1], kNodeInside);   // below the tip
    EXPECT_EQ(states[2 * 5 + 3], kNodeOutside);  // inside the notch
    EXPECT_EQ(states[1 * 5 + 3], kNodeInside);
}

TEST(ClassifyGridNode, NodeZeroOnlyAcceptsARecordAtTlineZero) {
    Boundary b;
    b.add_loop({-1.0, 0.5, 1.0, 0.5, 1.0, -1.0});  // segment 0 runs towards +u across u line 0
    grid_intersect r{};
    r.num = 0;  // a const-u crossing of node 0's segment, half way up
    r.seg = 0;
    r.tseg = 0.5;
    r.tline = 0.5;
    r.v = 0.5;
    int32_t result = 9, index = 9;
    ASSERT_EQ(classify_grid_node(&r, 1, 0, 4, b.uv.data(), b.marks.data(), b.npoints(), &result, &index), 0);
    EXPECT_EQ(result, -1);  // decided by the crossing above, not taken as lying at the node
    r.tline = 0.0;
    ASSERT_EQ(classify_grid_node(&r, 1, 0, 4, b.uv.data(), b.marks.data(), b.npoints(), &result, &index), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(index, 0);
}

TEST(ClassifyGridNode, DisagreeingCrossingsAreReported) {
    const int32_t nv = 4;
    auto record = [&](int32_t row, double v, int32_t seg) {
        grid_intersect r{};
        r.num = grid_line_number(1, row, 0, nv);
        r.seg = seg;
        r.tseg = 0.5;
        r.v = v;
        return r;
    };
    // Segment 0 runs towards +u at v 0.5, segment 1 towards +u at v 2.5.
    Boundary plus;
    plus.add_loop({0, 0.5, 2, 0.5, 0, 2.5, 2, 2.5});
    // Segment 0 runs towards -u.
    Boundary minus;
    minus.add_loop({2, 1.5, 0, 1.5, 0, 3});
    struct Case {
        const char* name;
        Boundary* b;
        std::vector<grid_intersect> recs;
        int32_t node_row;
        const char* message;
    } cases[] = {
        {"below and above disagree", &plus, {record(0, 0.5, 0), record(2, 2.5, 2)}, 1, "facets 101"},
        {"inside above, nothing below", &minus, {record(1, 1.5, 0)}, 0, "facets 1022"},
        {"inside below, nothing above", &plus, {record(0, 0.5, 0)}, 2, "facets 103"},
    };
    for (Case& c : cases) {
        ProgressCapture console;
        int32_t result = 9, index = 9;
        const int rc = classify_grid_node(c.recs.data(), static_cast<int32_t>(c.recs.size()),
                                          grid_node_index(1, c.node_row, nv) * 3, nv, c.b->uv.data(),
                                          c.b->marks.data(), c.b->npoints(), &result, &index);
        const std::string text = console.text();
        EXPECT_EQ(rc, -1) << c.name;
        EXPECT_NE(text.find(std::string("Inconsistency in tracing facets ") + (c.message + 7)), std::string::npos)
            << c.name << ": " << text;
        EXPECT_NE(text.find("corner"), std::string::npos) << c.name;
    }
}

TEST(ClassifyGridNode, SelfOverlappingBoundaryIsReportedNotGuessed) {
    // A star loop wraps its centre twice: nodes in its arms lie between two
    // crossings that both claim the inside, which the classification reports.
    Grid g(std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5},
           std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5});
    Boundary b;
    b.add_loop(pentagram(2.5, 2.5, 2.3));
    Crossings x;
    ASSERT_EQ(find_crossings(g, b, 0.01, &x), 0);
    std::vector<int32_t> states;
    ProgressCapture console;
    const int failures = classify_all(g, b, x, &states);
    const std::string text = console.text();
    EXPECT_GT(failures, 0);
    EXPECT_NE(text.find("Inconsistency in tracing facets"), std::string::npos);
    for (int32_t s : states) EXPECT_TRUE(s == -9 || s == kNodeInside || s == kNodeOutside || s >= 0);
}

TEST(MergeCoincidentCrossings, TouchingLoopsAreSeparatedOrOneRecordGoes) {
    const double r = std::sqrt(0.5);
    auto vertex = [](double tline, int32_t catid, double iu, double iv, double ou, double ov) {
        grid_intersect x{};
        x.num = grid_line_number(1, 1, 0, 4);  // const-u segment: line direction (0, 1)
        x.tline = tline;
        x.catid = catid;
        x.in_dir[0] = iu;
        x.in_dir[1] = iv;
        x.out_dir[0] = ou;
        x.out_dir[1] = ov;
        return x;
    };
    {
        // g comes in and goes out on the same side of the line; c leaves on
        // the other side, no lower along the line than g came in: g is placed
        // below c and takes c's point.
        std::vector<grid_intersect> recs = {vertex(0.5, 10, r, -r, r, r), vertex(0.5 + 1e-7, 11, -r, -r, -r, r)};
        int32_t nsnapped = 2, count = 2;
        EXPECT_EQ(merge_coincident_crossings(recs.data(), &nsnapped, &count, nullptr, 0, 4), 0);
        EXPECT_EQ(count, 2);
        EXPECT_NEAR(recs[0].tline, 0.5 - 1.5e-6, 1e-15);
        EXPECT_NEAR(recs[1].tline, 0.5 + 1e-7, 1e-15);
        EXPECT_EQ(recs[0].catid, 11);
        EXPECT_EQ(recs[1].catid, 11);
    }
    {
        // Neither record stays on one side, both leave to the same side and
        // g leaves no higher than c: g is removed.
        std::vector<grid_intersect> recs = {vertex(0.25, 20, -1, -1, 1, 1), vertex(0.25, 21, -1, -0.5, 1, 2),
                                            vertex(0.9, 22, 0, 1, 0, 1)};
        recs[2].num = 99;  // a crossing behind the vertex records
        int32_t nsnapped = 2, count = 3;
        EXPECT_EQ(merge_coincident_crossings(recs.data(), &nsnapped, &count, nullptr, 0, 4), 0);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(nsnapped, 1);
        EXPECT_EQ(recs[0].catid, 21);
        EXPECT_EQ(recs[1].num, 99);
    }
    {
        // Three coincident records are left alone, and so is a record at the
        // bottom of its line that can only move the other up.
        std::vector<grid_intersect> recs = {vertex(0.5, 1, r, -r, r, r), vertex(0.5, 2, -r, -r, -r, r),
                                            vertex(0.5, 3, -r, -r, -r, r)};
        int32_t nsnapped = 3, count = 3;
        merge_coincident_crossings(recs.data(), &nsnapped, &count, nullptr, 0, 4);
        EXPECT_EQ(count, 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(recs[k].tline, 0.5);
            EXPECT_EQ(recs[k].catid, k + 1);
        }
        std::vector<grid_intersect> low = {vertex(0.0, 1, r, -r, r, r), vertex(0.0, 2, -r, -r, -r, r)};
        nsnapped = count = 2;
        merge_coincident_crossings(low.data(), &nsnapped, &count, nullptr, 0, 4);
        EXPECT_EQ(low[0].tline, 0.0);
        EXPECT_NEAR(low[1].tline, 1.5e-6, 1e-15);
        EXPECT_EQ(low[0].catid, 2);
    }
}

TEST(MergeCoincidentCrossings, DiagonalRecordsUseTheCellsDirection) {
    // On a diagonal the line direction comes from the cell's extents; a cell
    // index past the geometry array falls back to (0, 1) without reading it.
    const int32_t nv = 3;
    std::vector<double> cells(4 * kCellGeometryDoubles, 0.0);
    for (int k = 0; k < 4; ++k) {
        cells[k * kCellGeometryDoubles + 1] = 1.0;
        cells[k * kCellGeometryDoubles + 3] = 1.0;
    }
    grid_intersect a{}, c{};
    a.num = c.num = grid_line_number(1, 1, 2, nv);
    a.tline = c.tline = 0.5;
    // g crosses the diagonal from its right to its left, c touches it from
    // the right: with the diagonal direction they are told apart.
    a.in_dir[0] = 1;
    a.in_dir[1] = 0;
    a.out_dir[0] = 0;
    a.out_dir[1] = 1;
    c.in_dir[0] = 0;
    c.in_dir[1] = -1;
    c.out_dir[0] = 1;
    c.out_dir[1] = 0;
    a.catid = 5;
    c.catid = 6;
    std::vector<grid_intersect> recs = {a, c};
    int32_t nsnapped = 2, count = 2;
    merge_coincident_crossings(recs.data(), &nsnapped, &count, cells.data(), 4, nv);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(recs[0].catid, recs[1].catid);
    EXPECT_NEAR(std::fabs(recs[0].tline - recs[1].tline), 1.5e-6, 1e-12);

    recs = {a, c};
    nsnapped = count = 2;
    merge_coincident_crossings(recs.data(), &nsnapped, &count, cells.data(), 1, nv);  // cell 4 is not there
    EXPECT_LE(count, 2);
}

TEST(SortCrossingsByLine, IndexRunsByAscendingLineNumber) {
    std::mt19937 rnd(11);
    std::vector<grid_intersect> recs(200, grid_intersect{});
    for (auto& r : recs) r.num = static_cast<int32_t>(rnd() % 60) - 30;
    std::vector<int32_t> index(recs.size(), -1);
    EXPECT_EQ(sort_crossings_by_line(recs.data(), static_cast<int32_t>(recs.size()), index.data()), 0);
    std::vector<int> seen(recs.size(), 0);
    for (size_t k = 0; k < index.size(); ++k) {
        ASSERT_GE(index[k], 0);
        ASSERT_LT(index[k], 200);
        ++seen[static_cast<size_t>(index[k])];
        if (k > 0) {
            EXPECT_LE(recs[static_cast<size_t>(index[k - 1])].num, recs[static_cast<size_t>(index[k])].num);
        }
    }
    for (int s : seen) EXPECT_EQ(s, 1);
}
