/*
 * Welds the corners of loose triangles into numbered points and judges the mesh by those numbers.
 * One pass over the triangles sums area and signed volume from the raw corners, turns the corners
 * into point ids through a hashed cell grid, and records three directed edge uses for each
 * triangle that keeps three distinct ids. Sorting then brings the uses of one edge together, so
 * that a single scan finds open edges and neighbours turned apart.
 */
#include "support/triangle_mesh_check.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <utility>

namespace {

struct CellHash {
    // The multipliers keep the axes apart: with a plain xor, equal hashes would cancel and (5, 5,
    // 0) would collide with (7, 7, 0).
    size_t operator()(const std::array<long long, 3>& c) const {
        const auto h = std::hash<long long>();
        return h(c[0]) ^ (h(c[1]) * 0x9e3779b97f4a7c15ULL) ^ (h(c[2]) * 0xc2b2ae3d27d4eb4fULL);
    }
};

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

MeshCheck check_triangle_mesh(const std::vector<MeshTriangle>& mesh, double same) {
    MeshCheck r;
    const double cell = 10.0 * same;
    std::vector<std::array<double, 3>> points;
    std::unordered_map<std::array<long long, 3>, std::vector<int>, CellHash> cells;
    cells.reserve(3 * mesh.size());
    auto id_of = [&](const std::array<double, 3>& p) {
        std::array<long long, 3> c;
        // The neighbouring cells need a look only on the sides where p lies
        // within `same` of its cell's border.
        long long lo[3], hi[3];
        // With same = 1e-5 a cell is 1e-4 wide. For p = 2.05e-4, c is 2 and p lies 5e-6 above the
        // border, so lo is -1 and hi is 0: cells 1 and 2 are searched.
        for (int i = 0; i < 3; ++i) {
            c[i] = static_cast<long long>(std::floor(p[i] / cell));
            lo[i] = p[i] - static_cast<double>(c[i]) * cell <= same ? -1 : 0;
            hi[i] = static_cast<double>(c[i] + 1) * cell - p[i] <= same ? 1 : 0;
        }
        for (long long dx = lo[0]; dx <= hi[0]; ++dx)
            for (long long dy = lo[1]; dy <= hi[1]; ++dy)
                for (long long dz = lo[2]; dz <= hi[2]; ++dz) {
                    const auto it = cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == cells.end()) continue;
                    for (int id : it->second)
                        if (distance(points[static_cast<size_t>(id)], p) <= same) return id;
                }
        // The first corner seen stands for its point from then on, so welding follows triangle
        // order: of corners at 0, 0.9 and 1.8 times same, the second joins the first and the third
        // becomes a new point.
        points.push_back(p);
        const int id = static_cast<int>(points.size() - 1);
        cells[c].push_back(id);
        return id;
    };
    // Per use of an edge: its ends (smaller id first) and whether it runs
    // from the larger to the smaller.
    std::vector<std::array<int, 3>> uses;
    uses.reserve(3 * mesh.size());
    for (const MeshTriangle& t : mesh) {
        ++r.triangles;
        const auto& p = t.corner;
        const double a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        r.area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // n is twice the area vector, hence the 6. Both sums are taken before the collapse check,
        // so collapsed triangles count in them too.
        r.volume += (p[0][0] * n[0] + p[0][1] * n[1] + p[0][2] * n[2]) / 6.0;
        const int id[3] = {id_of(p[0]), id_of(p[1]), id_of(p[2])};
        // Ids 4, 4, 7 would add an edge from 4 to itself and two extra uses of edge 4-7, spoiling
        // the count for its real neighbours.
        if (id[0] == id[1] || id[1] == id[2] || id[0] == id[2]) {
            ++r.collapsed;
            continue;
        }
        for (int e = 0; e < 3; ++e) {
            const int from = id[e], to = id[(e + 1) % 3];
            uses.push_back({std::min(from, to), std::max(from, to), from < to ? 0 : 1});
        }
    }
    std::sort(uses.begin(), uses.end());
    for (size_t k = 0; k < uses.size();) {
        size_t e = k;
        int backwards = 0;
        // 3 to 8 is stored as {3, 8, 0} and 8 to 3 as {3, 8, 1}, so a proper pair sums to 1; 0 or
        // 2 means both run the same way.
        for (; e < uses.size() && uses[e][0] == uses[k][0] && uses[e][1] == uses[k][1]; ++e) backwards += uses[e][2];
        if (e - k != 2) ++r.open_edges;
        else if (backwards != 1) ++r.same_way_edges;
        k = e;
    }
    return r;
}
