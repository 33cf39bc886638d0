#include "support/catia_seam_volumes.h"

#include <cstddef>

namespace {

constexpr double kQuarter = 1.5707963267948966;

// The unit arc of quarter k (angles k pi/2 to (k + 1) pi/2) about z.
std::array<std::vector<double>, 2> quarter(int k, double r = 1.0) {
    return arc_coefficients(r, kQuarter * k, kQuarter * (k + 1), false);
}

// A patch of mu x mv coefficients per coordinate, all 0 (coefficient of
// u^a v^b at b mu + a).
CatiaWriterPatch zeros(int mu, int mv) {
    CatiaWriterPatch p;
    p.mu = mu;
    p.mv = mv;
    const std::size_t n = static_cast<std::size_t>(mu * mv);
    p.x.assign(n, 0.0);
    p.y.assign(n, 0.0);
    p.z.assign(n, 0.0);
    return p;
}

void shift(CatiaWriterPatch& p, const std::array<double, 3>& by) {
    p.x[0] += by[0];
    p.y[0] += by[1];
    p.z[0] += by[2];
}

// A cap on the plane through `at` with normal +z (up) or -z: four quarter
// arcs of radius r about its origin, counter-clockwise about the normal.
// Plane (u, v): along (x, y) for +z, along (y, x) for -z. Returns the face;
// arc k of the circle (quarter k about +z) is its edge at face + 2 + slot(k):
// k for +z, 3 - k for -z.
int add_cap(CatiaWriterModel& model, double r, const std::array<double, 3>& at, bool up) {
    const int plane = static_cast<int>(model.entities.size());
    model.entities.push_back(up ? catia_plane(at, {1, 0, 0}, {0, 1, 0}) : catia_plane(at, {0, 1, 0}, {1, 0, 0}));
    CatiaWriterBrepFace cap;
    cap.surface = plane;
    cap.loops.emplace_back();
    for (int j = 0; j < 4; ++j) {
        const int k = up ? j : 3 - j;
        const auto c = arc_coefficients(r, kQuarter * k, kQuarter * (k + 1), !up);
        cap.loops.back().push_back(
            catia_edge({CatiaWriterEdgeSegment{up ? c[0] : c[1], up ? c[1] : c[0], 1, 1}}));
    }
    return catia_add_face(model, cap);
}

int cap_arc(int face, int k, bool up) { return face + 2 + (up ? k : 3 - k); }

int add_face(CatiaWriterModel& model, int pu, int pv, const std::vector<CatiaWriterPatch>& patches,
             const std::vector<std::vector<CatiaWriterEdgeSegment>>& edges) {
    const int surface = static_cast<int>(model.entities.size());
    model.entities.push_back(catia_surface(pu, pv, patches));
    CatiaWriterBrepFace face;
    face.surface = surface;
    face.loops.emplace_back();
    for (const auto& segments : edges) face.loops.back().push_back(catia_edge(segments));
    return catia_add_face(model, face);
}

int finish(CatiaWriterModel& model, const std::vector<int>& faces, std::vector<int>* face_indexes) {
    model.entities.push_back(catia_volume(faces, {static_cast<int>(faces.size())}, std::vector<int>(faces.size(), 1)));
    if (face_indexes) *face_indexes = faces;
    return static_cast<int>(model.entities.size()) - 1;
}

// Side faces round the axis (4 x 1 patches, radius r (1 - taper v), z = h v):
// the loop's four bottom arcs, the seam up, then (without taper) the four
// top arcs backwards, and the seam down.
int add_round_side(CatiaWriterModel& model, double r, double h, bool taper, const std::array<double, 3>& base) {
    std::vector<CatiaWriterPatch> patches;
    for (int i = 0; i < 4; ++i) {
        const auto c = quarter(i, r);
        CatiaWriterPatch p = zeros(4, 2);
        for (std::size_t a = 0; a < 4; ++a) {
            p.x[a] = c[0][a];
            p.y[a] = c[1][a];
            if (taper) {
                p.x[a + 4] = -c[0][a];
                p.y[a + 4] = -c[1][a];
            }
        }
        p.z[4] = h;
        shift(p, base);
        patches.push_back(p);
    }
    std::vector<std::vector<CatiaWriterEdgeSegment>> edges;
    for (int i = 0; i < 4; ++i) edges.push_back({{{0, 1}, {0, 0}, i + 1, 1}});
    edges.push_back({{{1, 0}, {0, 1}, 4, 1}});
    if (!taper)
        for (int i = 3; i >= 0; --i) edges.push_back({{{1, -1}, {1, 0}, i + 1, 1}});
    edges.push_back({{{0, 0}, {1, -1}, 1, 1}});
    return add_face(model, 4, 1, patches, edges);
}

}  // namespace

int catia_add_seam_cylinder_volume(CatiaWriterModel& model, double r, double h, const std::array<double, 3>& base,
                                   std::vector<int>* face_indexes) {
    const int bottom = add_cap(model, r, base, false);
    const int top = add_cap(model, r, {base[0], base[1], base[2] + h}, true);
    const int side = add_round_side(model, r, h, false, base);
    // Side edges: 0..3 the bottom arcs, 4 the seam up, 5..8 the top arcs 3 to
    // 0, 9 the seam down.
    catia_link_support_ring(model, {side + 2 + 4, side + 2 + 9});
    for (int k = 0; k < 4; ++k) {
        catia_link_support_ring(model, {cap_arc(bottom, k, false), side + 2 + k});
        catia_link_support_ring(model, {cap_arc(top, k, true), side + 2 + 5 + (3 - k)});
    }
    return finish(model, {bottom, top, side}, face_indexes);
}

int catia_add_seam_cone_volume(CatiaWriterModel& model, double r, double h, const std::array<double, 3>& base,
                               std::vector<int>* face_indexes) {
    const int bottom = add_cap(model, r, base, false);
    const int side = add_round_side(model, r, h, true, base);
    // Side edges: 0..3 the bottom arcs, 4 the seam up to the apex, 5 down.
    catia_link_support_ring(model, {side + 2 + 4, side + 2 + 5});
    for (int k = 0; k < 4; ++k) catia_link_support_ring(model, {cap_arc(bottom, k, false), side + 2 + k});
    return finish(model, {bottom, side}, face_indexes);
}

int catia_add_seam_sphere_volume(CatiaWriterModel& model, double r, const std::array<double, 3>& centre,
                                 std::vector<int>* face_indexes) {
    // Profiles (c(v), s(v)) of radius r: the lower quarter from the south
    // pole to the equator, the upper one on to the north pole.
    const std::array<std::vector<double>, 2> profiles[2] = {arc_coefficients(r, -kQuarter, 0.0, false),
                                                            arc_coefficients(r, 0.0, kQuarter, false)};
    std::vector<CatiaWriterPatch> patches;   // patch (i, j): u index outer, v index inner
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) {
            const auto a = quarter(i);
            const auto& prof = profiles[j];
            CatiaWriterPatch p = zeros(4, 4);
            for (std::size_t b = 0; b < 4; ++b) {
                for (std::size_t k = 0; k < 4; ++k) {
                    p.x[k + 4 * b] = a[0][k] * prof[0][b];
                    p.y[k + 4 * b] = a[1][k] * prof[0][b];
                }
                p.z[4 * b] = prof[1][b];
            }
            shift(p, centre);
            patches.push_back(p);
        }
    const int face = add_face(model, 4, 2, patches,
                              {{{{1, 0}, {0, 1}, 4, 1}, {{1, 0}, {0, 1}, 4, 2}},
                               {{{0, 0}, {1, -1}, 1, 2}, {{0, 0}, {1, -1}, 1, 1}}});
    catia_link_support_ring(model, {face + 2, face + 3});
    return finish(model, {face}, face_indexes);
}

namespace {

// The torus surface's 4 x 4 bicubic patches (u round the axis, v round the
// tube from its outer equator).
std::vector<CatiaWriterPatch> torus_patches(double R, double r, const std::array<double, 3>& centre) {
    std::vector<CatiaWriterPatch> patches;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const auto a = quarter(i);      // round the axis
            const auto t = quarter(j, r);   // round the tube: (radial, z)
            CatiaWriterPatch p = zeros(4, 4);
            for (std::size_t b = 0; b < 4; ++b) {
                const double radial = t[0][b] + (b == 0 ? R : 0.0);
                for (std::size_t k = 0; k < 4; ++k) {
                    p.x[k + 4 * b] = a[0][k] * radial;
                    p.y[k + 4 * b] = a[1][k] * radial;
                }
                p.z[4 * b] = t[1][b];
            }
            shift(p, centre);
            patches.push_back(p);
        }
    return patches;
}

}  // namespace

int catia_add_seam_torus_volume(CatiaWriterModel& model, double R, double r, const std::array<double, 3>& centre,
                                std::vector<int>* face_indexes) {
    const std::vector<CatiaWriterPatch> patches = torus_patches(R, r, centre);
    // Each seam runs as two edges of half a turn, so that no edge starts
    // and ends at one vertex: the circle v = 0 (edges 0, 1), the meridian
    // u = 4 (2, 3), the circle v = 4 backwards (4, 5) and the meridian u = 0
    // downwards (6, 7).
    std::vector<std::vector<CatiaWriterEdgeSegment>> edges;
    for (int h = 0; h < 2; ++h) edges.push_back({{{0, 1}, {0, 0}, 2 * h + 1, 1}, {{0, 1}, {0, 0}, 2 * h + 2, 1}});
    for (int h = 0; h < 2; ++h) edges.push_back({{{1, 0}, {0, 1}, 4, 2 * h + 1}, {{1, 0}, {0, 1}, 4, 2 * h + 2}});
    for (int h = 1; h >= 0; --h) edges.push_back({{{1, -1}, {1, 0}, 2 * h + 2, 4}, {{1, -1}, {1, 0}, 2 * h + 1, 4}});
    for (int h = 1; h >= 0; --h) edges.push_back({{{0, 0}, {1, -1}, 1, 2 * h + 2}, {{0, 0}, {1, -1}, 1, 2 * h + 1}});
    const int face = add_face(model, 4, 4, patches, edges);
    catia_link_support_ring(model, {face + 2 + 0, face + 2 + 5});
    catia_link_support_ring(model, {face + 2 + 1, face + 2 + 4});
    catia_link_support_ring(model, {face + 2 + 2, face + 2 + 7});
    catia_link_support_ring(model, {face + 2 + 3, face + 2 + 6});
    return finish(model, {face}, face_indexes);
}

int catia_add_closed_seam_torus_volume(CatiaWriterModel& model, double R, double r, const std::array<double, 3>& centre,
                                       std::vector<int>* face_indexes) {
    const std::vector<CatiaWriterPatch> patches = torus_patches(R, r, centre);
    // Each seam is one closed edge of four segments, starting and ending at
    // the corner vertex: the circle v = 0 (edge 0), the meridian u = 4 (1),
    // the circle v = 4 backwards (2) and the meridian u = 0 downwards (3).
    std::vector<CatiaWriterEdgeSegment> circle, meridian, circle_back, meridian_down;
    for (int k = 0; k < 4; ++k) {
        circle.push_back({{0, 1}, {0, 0}, k + 1, 1});
        meridian.push_back({{1, 0}, {0, 1}, 4, k + 1});
    }
    for (int k = 3; k >= 0; --k) {
        circle_back.push_back({{1, -1}, {1, 0}, k + 1, 4});
        meridian_down.push_back({{0, 0}, {1, -1}, 1, k + 1});
    }
    const int face = add_face(model, 4, 4, patches, {circle, meridian, circle_back, meridian_down});
    catia_link_support_ring(model, {face + 2 + 0, face + 2 + 2});
    catia_link_support_ring(model, {face + 2 + 1, face + 2 + 3});
    return finish(model, {face}, face_indexes);
}
