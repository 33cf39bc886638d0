// A CATIA V4 volume whose geometry the kernel preparation rewrites.
#include "support/catia_kernel_prep_models.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

std::array<double, 3> side_point(const CatiaWriterPlanarSide& s, const std::array<double, 2>& c) {
    return {s.origin[0] + c[0] * s.u[0] + c[1] * s.v[0], s.origin[1] + c[0] * s.u[1] + c[1] * s.v[1],
            s.origin[2] + c[0] * s.u[2] + c[1] * s.v[2]};
}

bool same_point(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::fabs(a[0] - b[0]) < 1e-6 && std::fabs(a[1] - b[1]) < 1e-6 && std::fabs(a[2] - b[2]) < 1e-6;
}

// Patch (i, j), 1-based: x = x0 + i - 1 + u, y = j - 1 + v, z = 2, as bicubic
// power-basis coefficients (u power + 4 * v power).
CatiaWriterPatch flat_patch(double x0, int i, int j) {
    CatiaWriterPatch p;
    p.mu = p.mv = 4;
    p.x.assign(16, 0.0);
    p.y.assign(16, 0.0);
    p.z.assign(16, 0.0);
    p.x[0] = x0 + i - 1;
    p.x[1] = 1;
    p.y[0] = j - 1;
    p.y[4] = 1;
    p.z[0] = 2;
    return p;
}

// The one bilinear patch x = x0 + 2u, y = 2v, z = 2 (u power + 2 * v power).
CatiaWriterPatch bilinear_patch(double x0) {
    CatiaWriterPatch p;
    p.mu = p.mv = 2;
    p.x = {x0, 2, 0, 0};
    p.y = {0, 0, 2, 0};
    p.z = {2, 0, 0, 0};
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

int catia_add_flat_top_cube(CatiaWriterModel& model, double x0, bool negative_weight_curve, int* top_face,
                            int* edge_curve, CatiaFlatTop top_kind) {
    std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(2.0, {x0, 0, 0});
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
    CatiaWriterBrepFace top;
    top.surface = surface;
    if (top_kind == CatiaFlatTop::bilinear) {
        model.entities.push_back(catia_surface(1, 1, {bilinear_patch(x0)}));
        top.loops = {{
            catia_edge({segment({0, 1}, {0, 0}, 1, 1)}),    // A B along v = 0
            catia_edge({segment({1, 0}, {0, 1}, 1, 1)}),    // B E along u = 1
            catia_edge({segment({1, -1}, {1, 0}, 1, 1)}),   // E C along v = 1
            catia_edge({segment({0, 0}, {1, -1}, 1, 1)}),   // C A along u = 0
        }};
    } else {
        model.entities.push_back(catia_surface(
            2, 2, {flat_patch(x0, 1, 1), flat_patch(x0, 1, 2), flat_patch(x0, 2, 1), flat_patch(x0, 2, 2)}));
        top.loops = {{
            catia_edge({segment({0, 1}, {0, 0}, 1, 1), segment({0, 1}, {0, 0}, 2, 1)}),     // A B along v = 0
            catia_edge({segment({1, 0}, {0, 1}, 2, 1), segment({1, 0}, {0, 1}, 2, 2)}),     // B E along u = 1
            catia_edge({segment({1, -1}, {1, 0}, 2, 2), segment({1, -1}, {1, 0}, 1, 2)}),   // E C along v = 1
            catia_edge({segment({0, 0}, {1, -1}, 1, 2), segment({0, 0}, {1, -1}, 1, 1)}),   // C A along u = 0
        }};
    }
    const int face = catia_add_face(model, top);
    int curve = -1;
    if (negative_weight_curve) {
        curve = static_cast<int>(model.entities.size());
        const std::vector<double> weights(kNegativeWeightCurveWeights.begin(), kNegativeWeightCurveWeights.end());
        model.entities.push_back(catia_nurbs_curve(
            3, {{x0, 0, 2}, {x0 + 0.2, 0, 2}, {x0 + 2.5, 0, 2}, {x0 + 2, 0, 2}}, weights, {0, 1}, {4, 4}, 0, 1));
    }
    const std::vector<std::array<double, 3>> corners = {
        {x0, 0, 2}, {x0 + 2, 0, 2}, {x0 + 2, 2, 2}, {x0, 2, 2}, {x0, 0, 2}};
    for (size_t m = 0; m + 1 < corners.size(); ++m)
        for (const SideEdge& e : top_edges)
            if ((same_point(e.a, corners[m]) && same_point(e.b, corners[m + 1])) ||
                (same_point(e.b, corners[m]) && same_point(e.a, corners[m + 1]))) {
                std::vector<int> ring = {e.index, face + 2 + static_cast<int>(m)};
                if (m == 0 && curve >= 0) ring.push_back(curve);
                catia_link_support_ring(model, ring);
            }
    std::vector<int> all = faces;
    all.push_back(face);
    model.entities.push_back(catia_volume(all, {static_cast<int>(all.size())}, std::vector<int>(all.size(), 1)));
    if (top_face) *top_face = face;
    if (edge_curve) *edge_curve = curve;
    return static_cast<int>(model.entities.size()) - 1;
}
