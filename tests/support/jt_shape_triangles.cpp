/*
 * Turns the tri-strip LODs of a JT file into separate triangles and checks their vertex normals
 * against the way each triangle turns. Both functions that take a file walk shapeLods and leave
 * the cutting of strips to add_lod_triangles, which hands vertex triples to add_triangle.
 * Triangles and counts add up in the caller's ShapeTriangles, so one result can gather several
 * LODs.
 */
#include "support/jt_shape_triangles.h"

#include <cstddef>
#include <utility>

ShapeTriangles shape_triangles(const jtread::File& file) {
    ShapeTriangles out;
    for (const auto& entry : file.shapeLods) add_lod_triangles(entry.second, &out);
    return out;
}

namespace {

// The triangle of vertices a, b, c of the LOD, with its normals checked.
void add_triangle(const jtread::TriStripLod& lod, bool normals, const int32_t v[3], ShapeTriangles* out) {
    MeshTriangle t;
    for (int c = 0; c < 3; ++c)
        for (int a = 0; a < 3; ++a) t.corner[c][a] = lod.positions[3 * static_cast<size_t>(v[c]) + a];
    const auto& p = t.corner;
    // Two sides from corner 0 and their cross product; n is not normalised because just the sign
    // of the dot below counts.
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    if (!normals) {
        ++out->without_normals;
    } else {
        for (int c = 0; c < 3; ++c) {
            const float* vn = &lod.normals[3 * static_cast<size_t>(v[c])];
            // A zero dot counts as against too, so a triangle without area (n = 0) adds 3.
            if (vn[0] * n[0] + vn[1] * n[1] + vn[2] * n[2] <= 0) ++out->normals_against;
        }
    }
    out->triangles.push_back(t);
}

}  // namespace

// A strip of n vertices draws n - 2 triangles: each vertex from the third
// with the two before it, every second triangle turned back so that all
// keep the strip's turn.
void add_lod_triangles(const jtread::TriStripLod& lod, ShapeTriangles* out) {
    if (lod.kind != jtread::Kind::TriStripLod) return;
    // Normals are used only when there is one per position; with any other count the LOD's
    // triangles go to without_normals.
    const bool normals = lod.normals.size() == lod.positions.size();
    for (size_t s = 0; s + 1 < lod.stripStarts.size(); ++s) {
        const int32_t first = lod.stripStarts[s];
        const int32_t count = lod.stripStarts[s + 1] - first;
        // first is tested for being negative before the casts to size_t, where it would become a
        // huge number.
        if (count < 3 || first < 0 ||
            3 * (static_cast<size_t>(first) + static_cast<size_t>(count)) > lod.positions.size()) {
            ++out->not_triangles;
            continue;
        }
        // A strip of 4 vertices counts once here and still gives 2 triangles below.
        if (count != 3) ++out->not_triangles;
        for (int32_t k = 0; k + 2 < count; ++k) {
            int32_t v[3] = {first + k, first + k + 1, first + k + 2};
            // Strip 0 1 2 3 gives (0, 1, 2) and then (2, 1, 3) instead of (1, 2, 3).
            if (k % 2 == 1) std::swap(v[0], v[1]);
            add_triangle(lod, normals, v, out);
        }
    }
}

std::vector<std::vector<MeshTriangle>> shape_meshes_of(const jtread::File& file, int* normals_against) {
    std::vector<std::vector<MeshTriangle>> meshes;
    *normals_against = 0;
    for (const auto& entry : file.shapeLods) {
        ShapeTriangles read;
        add_lod_triangles(entry.second, &read);
        *normals_against += read.normals_against;
        // A shape without triangles gets no mesh, so an index into the result need not match a
        // position in shapeLods.
        if (!read.triangles.empty()) meshes.push_back(std::move(read.triangles));
    }
    return meshes;
}
