#include "support/jt_shape_triangles.h"

#include <cstddef>

ShapeTriangles shape_triangles(const jtread::File& file) {
    ShapeTriangles out;
    for (const auto& entry : file.shapeLods) add_lod_triangles(entry.second, &out);
    return out;
}

void add_lod_triangles(const jtread::TriStripLod& lod, ShapeTriangles* out) {
    if (lod.kind != jtread::Kind::TriStripLod) return;
    const bool normals = lod.normals.size() == lod.positions.size();
    for (size_t s = 0; s + 1 < lod.stripStarts.size(); ++s) {
        const int32_t first = lod.stripStarts[s];
        if (lod.stripStarts[s + 1] - first != 3 || 3 * static_cast<size_t>(first + 3) > lod.positions.size()) {
            ++out->not_triangles;
            continue;
        }
        MeshTriangle t;
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a < 3; ++a) t.corner[c][a] = lod.positions[3 * static_cast<size_t>(first + c) + a];
        const auto& p = t.corner;
        const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        if (!normals) {
            ++out->without_normals;
        } else {
            for (int c = 0; c < 3; ++c) {
                const float* vn = &lod.normals[3 * static_cast<size_t>(first + c)];
                if (vn[0] * n[0] + vn[1] * n[1] + vn[2] * n[2] <= 0) ++out->normals_against;
            }
        }
        out->triangles.push_back(t);
    }
}
