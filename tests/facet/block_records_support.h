// Test helpers of the block facetting stages: a block's grid records made
// from an affine map of (u, v) into space (so that every linear
// interpolation of the stages is exact), a boundary polygon made of loops,
// and a point store with its facet set that free themselves.
#ifndef KW_TESTS_FACET_BLOCK_RECORDS_SUPPORT_H
#define KW_TESTS_FACET_BLOCK_RECORDS_SUPPORT_H

#include <cmath>
#include <vector>

#include "facet/block_facet_points.h"
#include "facet/block_facetting.h"
#include "facet/facet_point_store.h"
#include "facet/facet_records.h"
#include "grid_crossing_support.h"

namespace blocktest {

// The affine map of the fixtures: (u, v) -> (2u + 1, 3v, u + v).
inline void map_uv(double u, double v, double p[3]) {
    p[0] = 2 * u + 1;
    p[1] = 3 * v;
    p[2] = u + v;
}

inline void sub3(const double a[3], const double b[3], double* out) {
    for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

inline void unit_cross(const double a[3], const double b[3], double* out) {
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    for (int k = 0; k < 3; ++k) out[k] = c[k] / l;
}

// Node records (u, v, x, y, z) and cell records in the 25-double layout of
// block_grid_records for the grid g under map_uv; snap tolerances 0.005.
inline block_grid_records grid_records(const gridtest::Grid& g) {
    block_grid_records r;
    const int nu = g.block.nuvals, nv = g.block.nvvals;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            double p[3];
            map_uv(g.u[i], g.v[j], p);
            r.nodes.insert(r.nodes.end(), {g.u[i], g.v[j], p[0], p[1], p[2]});
        }
    for (int i = 0; i + 1 < nu; ++i)
        for (int j = 0; j + 1 < nv; ++j) {
            double p00[3], p10[3], p11[3], p01[3];
            map_uv(g.u[i], g.v[j], p00);
            map_uv(g.u[i + 1], g.v[j], p10);
            map_uv(g.u[i + 1], g.v[j + 1], p11);
            map_uv(g.u[i], g.v[j + 1], p01);
            double c[25];
            c[0] = g.u[i];
            c[1] = g.u[i + 1] - g.u[i];
            c[2] = g.v[j];
            c[3] = g.v[j + 1] - g.v[j];
            for (int k = 0; k < 3; ++k) c[4 + k] = p00[k];
            sub3(p10, p00, c + 7);
            sub3(p11, p10, c + 10);
            unit_cross(c + 7, c + 10, c + 13);
            sub3(p11, p01, c + 16);
            sub3(p01, p00, c + 19);
            unit_cross(c + 16, c + 19, c + 22);
            r.cells.insert(r.cells.end(), c, c + 25);
        }
    r.tol_u = r.tol_v = 0.005;
    return r;
}

// A boundary polygon of the given loops ((u, v) pairs each), its offset copy
// equal to its points, one loop edge per point (edge records 0, 1, ...).
inline block_boundary boundary_of(const std::vector<std::vector<double>>& loops) {
    block_boundary b;
    for (const auto& loop : loops) {
        const int32_t first = b.num_points;
        for (size_t k = 0; k + 1 < loop.size(); k += 2) {
            b.points.push_back(loop[k]);
            b.points.push_back(loop[k + 1]);
            b.flags.push_back(k == 0 ? -1 : 1);
            b.edge_starts.push_back(k == 0 && first > 0 ? -b.num_points : b.num_points);
            b.edge_records.push_back(b.num_points);
            ++b.num_points;
        }
        ++b.num_loops;
    }
    b.offset = b.points;
    b.num_edges = b.num_points;
    return b;
}

// A point store and a facet set with room for n points, released at the end.
struct Store {
    facet_point_store store{};
    facet_set set{};
    explicit Store(int n = 16, int growth = 16) {
        init_facet_point_store(&store, n, 4, growth);
        init_facet_set_points(&set, n);
    }
    ~Store() {
        free_facet_point_store(&store);
        free_face_facets(&set);
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
};

// Signed area in (u, v) of a polygon of facet points (catids into set).
inline double uv_area(const facet_set& set, const int32_t* ids, int count) {
    double a = 0;
    for (int k = 0; k < count; ++k) {
        const double* p = set.uv + 2 * ids[k];
        const double* q = set.uv + 2 * ids[(k + 1) % count];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

// The facet point stages of one block run in order on grid g: crossings,
// node states, node, crossing and boundary points.
struct PointStages {
    std::vector<grid_intersect> crossings;
    std::vector<node_state> nodes;
    int32_t nsnapped = 0, count = 0;
    double tol_u = 0, tol_v = 0;

    // The status of the first stage that fails: -1 crossings, -2 node
    // states, -3 node points, -4 crossing points, -5 boundary points.
    int run(const facet_surface_block* block, const block_grid_records& grid, block_boundary* b, Store* s) {
        tol_u = grid.tol_u;
        tol_v = grid.tol_v;
        if (find_grid_crossings(block, b, &tol_u, &tol_v, &crossings, &nsnapped, &count) != 0) return -1;
        if (classify_grid_nodes(block, *b, crossings.data(), count, &nodes) != 0) return -2;
        if (make_node_points(block, grid, crossings.data(), count, &nodes, &s->store, &s->set) != 0) return -3;
        if (make_crossing_points(block, grid, crossings.data(), count, &s->store, &s->set) != 0) return -4;
        if (make_boundary_points(block, grid, crossings.data(), nsnapped, b, &s->store, &s->set) != 0) return -5;
        return 0;
    }
};

}  // namespace blocktest

#endif
