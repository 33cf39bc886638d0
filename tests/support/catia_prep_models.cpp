// CATIA V4 volumes whose faces need splitting before the kernel.
#include "support/catia_prep_models.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

std::array<double, 3> side_point(const CatiaWriterPlanarSide& s, const std::array<double, 2>& c) {
    return {s.origin[0] + c[0] * s.u[0] + c[1] * s.v[0], s.origin[1] + c[0] * s.u[1] + c[1] * s.v[1],
            s.origin[2] + c[0] * s.u[2] + c[1] * s.v[2]};
}

bool same_point(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::fabs(a[0] - b[0]) < 1e-6 && std::fabs(a[1] - b[1]) < 1e-6 && std::fabs(a[2] - b[2]) < 1e-6;
}

// Patch (i, j), 1-based: x = i - 1 + u, y = j - 1 + v, z = 2 + b (u - u^2)(v - v^2).
CatiaWriterPatch creased_patch(int i, int j) {
    CatiaWriterPatch p;
    p.mu = p.mv = 4;
    p.x.assign(16, 0.0);
    p.y.assign(16, 0.0);
    p.z.assign(16, 0.0);
    p.x[0] = i - 1;
    p.x[1] = 1;
    p.y[0] = j - 1;
    p.y[4] = 1;
    const double b = kCreasedTopBulge;
    p.z[0] = 2;
    p.z[1 + 4 * 1] = b;    // u v
    p.z[1 + 4 * 2] = -b;   // u v^2
    p.z[2 + 4 * 1] = -b;   // u^2 v
    p.z[2 + 4 * 2] = b;    // u^2 v^2
    return p;
}

CatiaWriterEdgeSegment segment(std::vector<double> u, std::vector<double> v, int iu, int iv) {
    CatiaWriterEdgeSegment s;
    s.u = std::move(u);
    s.v = std::move(v);
    s.iu = iu;
    s.iv = iv;
    return s;
}

}  // namespace

int catia_add_creased_top_cube(CatiaWriterModel& model, int* top_face) {
    std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(2.0);
    sides.erase(sides.begin() + 1);  // the top is the polynomial face
    const std::vector<int> faces = catia_add_planar_faces(model, sides);
    struct SideEdge {
        std::array<double, 3> a, b;
        int index;
    };
    std::vector<SideEdge> top_edges;
    for (size_t f = 0; f < sides.size(); ++f) {
        int edge = faces[f] + 2;
        for (const auto& l : sides[f].loops)
            for (size_t k = 0; k < l.size(); ++k, ++edge) {
                const auto a = side_point(sides[f], l[k]), b = side_point(sides[f], l[(k + 1) % l.size()]);
                if (std::fabs(a[2] - 2.0) < 1e-9 && std::fabs(b[2] - 2.0) < 1e-9) top_edges.push_back({a, b, edge});
            }
    }
    // Patches with the u index outer, the v index inner.
    const int surface = static_cast<int>(model.entities.size());
    model.entities.push_back(
        catia_surface(2, 2, {creased_patch(1, 1), creased_patch(1, 2), creased_patch(2, 1), creased_patch(2, 2)}));
    CatiaWriterBrepFace top;
    top.surface = surface;
    top.loops = {{
        catia_edge({segment({0, 1}, {0, 0}, 1, 1), segment({0, 1}, {0, 0}, 2, 1)}),     // A B along v = 0
        catia_edge({segment({1, 0}, {0, 1}, 2, 1), segment({1, 0}, {0, 1}, 2, 2)}),     // B E along u = 1
        catia_edge({segment({1, -1}, {1, 0}, 2, 2), segment({1, -1}, {1, 0}, 1, 2)}),   // E C along v = 1
        catia_edge({segment({0, 0}, {1, -1}, 1, 2), segment({0, 0}, {1, -1}, 1, 1)}),   // C A along u = 0
    }};
    const int face = catia_add_face(model, top);
    // The edge A B has a geometric curve of its own: two cubic segments
    // (straight, x from 0 to 1 and from 1 to 2) meeting at a C0 joint.
    const int curve = static_cast<int>(model.entities.size());
    model.entities.push_back(catia_curve({CatiaWriterSegment{{0, 1, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}},
                                          CatiaWriterSegment{{1, 1, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}}}));
    const std::vector<std::array<double, 3>> corners = {{0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}, {0, 0, 2}};
    for (size_t m = 0; m + 1 < corners.size(); ++m)
        for (const SideEdge& e : top_edges)
            if ((same_point(e.a, corners[m]) && same_point(e.b, corners[m + 1])) ||
                (same_point(e.b, corners[m]) && same_point(e.a, corners[m + 1]))) {
                std::vector<int> ring = {e.index, face + 2 + static_cast<int>(m)};
                if (m == 0) ring.push_back(curve);
                catia_link_support_ring(model, ring);
            }
    std::vector<int> all = faces;
    all.push_back(face);
    model.entities.push_back(catia_volume(all, {static_cast<int>(all.size())}, std::vector<int>(all.size(), 1)));
    if (top_face) *top_face = face;
    return static_cast<int>(model.entities.size()) - 1;
}
