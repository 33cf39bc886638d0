#include "support/triangle_mesh_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

MeshCheck check_triangle_mesh(const std::vector<MeshTriangle>& mesh, double same) {
    MeshCheck r;
    const double cell = 10.0 * same;
    std::vector<std::array<double, 3>> points;
    std::map<std::array<long long, 3>, std::vector<int>> cells;
    auto id_of = [&](const std::array<double, 3>& p) {
        std::array<long long, 3> c;
        for (int i = 0; i < 3; ++i) c[i] = static_cast<long long>(std::floor(p[i] / cell));
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == cells.end()) continue;
                    for (int id : it->second)
                        if (distance(points[static_cast<size_t>(id)], p) <= same) return id;
                }
        points.push_back(p);
        const int id = static_cast<int>(points.size() - 1);
        cells[c].push_back(id);
        return id;
    };
    // Per undirected edge (smaller id first): uses in each direction.
    std::map<std::pair<int, int>, std::array<int, 2>> uses;
    for (const MeshTriangle& t : mesh) {
        ++r.triangles;
        const auto& p = t.corner;
        const double a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        r.area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        r.volume += (p[0][0] * n[0] + p[0][1] * n[1] + p[0][2] * n[2]) / 6.0;
        const int id[3] = {id_of(p[0]), id_of(p[1]), id_of(p[2])};
        if (id[0] == id[1] || id[1] == id[2] || id[0] == id[2]) {
            ++r.collapsed;
            continue;
        }
        for (int e = 0; e < 3; ++e) {
            const int from = id[e], to = id[(e + 1) % 3];
            ++uses[{std::min(from, to), std::max(from, to)}][from < to ? 0 : 1];
        }
    }
    for (const auto& [edge, n] : uses) {
        if (n[0] + n[1] != 2) ++r.open_edges;
        else if (n[0] != 1) ++r.same_way_edges;
    }
    return r;
}
