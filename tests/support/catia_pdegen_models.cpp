// CATIA V4 models with partially degenerate polynomial surfaces.
#include "support/catia_pdegen_models.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

std::array<double, 3> point_of(const CatiaWriterPlanarSide& s, const std::array<double, 2>& c) {
    return {s.origin[0] + c[0] * s.u[0] + c[1] * s.v[0], s.origin[1] + c[0] * s.u[1] + c[1] * s.v[1],
            s.origin[2] + c[0] * s.u[2] + c[1] * s.v[2]};
}

bool same_point(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::fabs(a[0] - b[0]) < 1e-6 && std::fabs(a[1] - b[1]) < 1e-6 && std::fabs(a[2] - b[2]) < 1e-6;
}

// A bilinear patch (two coefficients each way, u fastest) from x, y and z
// as c00 + c10 u + c01 v + c11 u v.
CatiaWriterPatch bilinear(const std::array<double, 4>& x, const std::array<double, 4>& y,
                          const std::array<double, 4>& z) {
    CatiaWriterPatch p;
    p.mu = 2;
    p.mv = 2;
    p.x.assign(x.begin(), x.end());
    p.y.assign(y.begin(), y.end());
    p.z.assign(z.begin(), z.end());
    return p;
}

}  // namespace

namespace {

// Appends the plane sides, the top face on a surface of two bilinear patches
// (given as x, y coefficients; z = 2) bounded by the loop's edges, the support
// rings of the top's edges with the sides' edges along them (the top's edge m
// runs from corners[m] to corners[m + 1]) and the volume. Returns the
// volume's index; top_face receives the top face's index.
int add_volume_with_top(CatiaWriterModel& model, const std::vector<CatiaWriterPlanarSide>& sides,
                        const std::array<std::array<double, 4>, 4>& xy, const std::vector<CatiaWriterEntity>& loop,
                        const std::vector<std::array<double, 3>>& corners, int* top_face) {
    const std::vector<int> faces = catia_add_planar_faces(model, sides);
    // The side edges at z = 2, by their end points.
    struct SideEdge {
        std::array<double, 3> a, b;
        int index;
    };
    std::vector<SideEdge> top_edges;
    for (size_t f = 0; f < sides.size(); ++f) {
        int edge = faces[f] + 2;
        for (const auto& l : sides[f].loops)
            for (size_t k = 0; k < l.size(); ++k, ++edge) {
                const auto a = point_of(sides[f], l[k]), b = point_of(sides[f], l[(k + 1) % l.size()]);
                if (std::fabs(a[2] - 2.0) < 1e-9 && std::fabs(b[2] - 2.0) < 1e-9) top_edges.push_back({a, b, edge});
            }
    }
    const int surface = static_cast<int>(model.entities.size());
    model.entities.push_back(catia_surface(1, 2, {bilinear(xy[0], xy[1], {2, 0, 0, 0}),
                                                  bilinear(xy[2], xy[3], {2, 0, 0, 0})}));
    CatiaWriterBrepFace top;
    top.surface = surface;
    top.loops = {loop};
    const int face = catia_add_face(model, top);
    for (size_t m = 0; m + 1 < corners.size(); ++m)
        for (const SideEdge& e : top_edges)
            if ((same_point(e.a, corners[m]) && same_point(e.b, corners[m + 1])) ||
                (same_point(e.b, corners[m]) && same_point(e.a, corners[m + 1])))
                catia_link_support_ring(model, {e.index, face + 2 + static_cast<int>(m)});
    std::vector<int> all = faces;
    all.push_back(face);
    model.entities.push_back(catia_volume(all, {static_cast<int>(all.size())}, std::vector<int>(all.size(), 1)));
    if (top_face) *top_face = face;
    return static_cast<int>(model.entities.size()) - 1;
}

// The top's edges A B (v = 0 of patch 1), B E (u = 1 over both patches) and
// E to the point at u = 0, v = 1 of patch 2.
std::vector<CatiaWriterEntity> top_edges_to_e() {
    return {catia_edge({CatiaWriterEdgeSegment{{0, 1}, {0, 0}, 1, 1}}),
            catia_edge({CatiaWriterEdgeSegment{{1, 0}, {0, 1}, 1, 1}, CatiaWriterEdgeSegment{{1, 0}, {0, 1}, 1, 2}}),
            catia_edge({CatiaWriterEdgeSegment{{1, -1}, {1, 0}, 1, 2}})};
}

}  // namespace

int catia_add_pdegen_cube(CatiaWriterModel& model, int* top_face) {
    std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(2.0);
    sides.erase(sides.begin() + 1);  // the top is the polynomial face
    // Patch 1: (1 - u) A + u ((1 - v) B + v D): x = 2u, y = uv, z = 2.
    // Patch 2: rows A D (v = 0) and C E (v = 1): x = 2u, y = u + 2v - uv.
    std::vector<CatiaWriterEntity> loop = top_edges_to_e();
    loop.push_back(catia_edge({CatiaWriterEdgeSegment{{0, 0}, {1, -1}, 1, 2}}));
    return add_volume_with_top(model, sides, {{{0, 2, 0, 0}, {0, 0, 0, 1}, {0, 2, 0, 0}, {0, 1, 2, -1}}}, loop,
                               {{0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}, {0, 0, 2}}, top_face);
}

int catia_add_pdegen5_cube(CatiaWriterModel& model, int* top_face) {
    std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(2.0);
    sides.erase(sides.begin() + 1);  // the top is the polynomial face
    // Patch 1: x = 2u, y = 0 (the segment A B); patch 2: x = 2u, y = 2v.
    const std::vector<CatiaWriterEntity> loop = {
        catia_edge({CatiaWriterEdgeSegment{{0, 1}, {0, 0}, 1, 2}}),
        catia_edge({CatiaWriterEdgeSegment{{1, 0}, {0, 1}, 1, 2}}),
        catia_edge({CatiaWriterEdgeSegment{{1, -1}, {1, 0}, 1, 2}}),
        catia_edge({CatiaWriterEdgeSegment{{0, 0}, {1, -1}, 1, 2}})};
    return add_volume_with_top(model, sides, {{{0, 2, 0, 0}, {0, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}}}, loop,
                               {{0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}, {0, 0, 2}}, top_face);
}
