/*
 * Makes facetted solids in two stages: the append functions add points and index loops to plain
 * vectors, so several shapes can share one solid, and make_test_fsol packs such vectors into an
 * fsol. The order of points in a loop decides which way is outward, because computed normals and
 * the sign of test_fsol_volume both follow from it. A finished fsol can be put in a slot and is
 * then freed together with the slot's header.
 */
#include "support/fsol_test_solids.h"

#include <cmath>
#include <cstdlib>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/facetted_solids.h"

FsolPoint test_loop_normal(const std::vector<FsolPoint>& points, const std::vector<int32_t>& loop) {
    FsolPoint n{0, 0, 0};
    const size_t k = loop.size();
    for (size_t j = 0; j < k; ++j) {
        const int32_t a = loop[j], b = loop[(j + 1) % k];
        // An index outside points gives the zero normal instead of a read past the array, so
        // malformed loops can pass through here.
        if (a < 0 || b < 0 || a >= static_cast<int32_t>(points.size()) || b >= static_cast<int32_t>(points.size()))
            return {0, 0, 0};
        const FsolPoint& p = points[a];
        const FsolPoint& q = points[b];
        // For the loop 0, 2, 3, 1 of a unit box the sums come to (0, 0, -2), twice the area along
        // -z, which the division below turns into (0, 0, -1).
        n[0] += (p[1] - q[1]) * (p[2] + q[2]);
        n[1] += (p[2] - q[2]) * (p[0] + q[0]);
        n[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (l > 0)
        for (double& c : n) c /= l;
    return n;
}

fsol* make_test_fsol(const std::vector<FsolPoint>& points, const std::vector<FsolFacet>& facets) {
    fsol* solid = create_fsol(2851, static_cast<int>(points.size()), static_cast<int>(facets.size()));
    if (!solid) return nullptr;
    for (size_t p = 0; p < points.size(); ++p)
        for (int k = 0; k < 3; ++k) solid->points[p][k] = points[p][k];
    for (size_t f = 0; f < facets.size(); ++f) {
        fsol_facet& to = solid->facets[f];
        const FsolFacet& from = facets[f];
        FsolPoint n = from.normal;
        // A zero normal in the facet means that none was given; loops after the first have no say
        // in the direction.
        if (n[0] == 0 && n[1] == 0 && n[2] == 0 && !from.loops.empty()) n = test_loop_normal(points, from.loops[0]);
        for (int k = 0; k < 3; ++k) to.normal[k] = n[k];
        to.colour = from.colour;
        size_t length = 0;
        // polys holds the point count of a loop and then its indices: 0, 2, 1 is stored as 3, 0,
        // 2, 1, hence the one extra place per loop.
        for (const auto& loop : from.loops) length += loop.size() + 1;
        to.npoly = static_cast<int32_t>(from.loops.size());
        if (length == 0) continue;
        to.polys = static_cast<int32_t*>(std::malloc(length * sizeof(int32_t)));
        size_t at = 0;
        for (const auto& loop : from.loops) {
            to.polys[at++] = static_cast<int32_t>(loop.size());
            for (int32_t p : loop) to.polys[at++] = p;
        }
    }
    return solid;
}

fsol* make_test_tetrahedron() {
    const std::vector<FsolPoint> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<FsolFacet> facets(4);
    facets[0].loops = {{0, 2, 1}};
    facets[1].loops = {{0, 1, 3}};
    facets[2].loops = {{0, 3, 2}};
    facets[3].loops = {{1, 2, 3}};
    return make_test_fsol(points, facets);
}

void append_test_box(std::vector<FsolPoint>* points, std::vector<FsolFacet>* facets, const FsolPoint& lo,
                     const FsolPoint& hi) {
    // Taken before points are added, so a second box in the same vectors numbers its corners from
    // 8.
    const int32_t o = static_cast<int32_t>(points->size());
    for (int k = 0; k < 8; ++k)
        points->push_back({(k & 1) ? hi[0] : lo[0], (k >> 1 & 1) ? hi[1] : lo[1], (k >> 2 & 1) ? hi[2] : lo[2]});
    const int32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        FsolFacet f;
        f.loops = {{o + q[0], o + q[1], o + q[2], o + q[3]}};
        facets->push_back(f);
    }
}

void append_test_cylinder(std::vector<FsolPoint>* points, std::vector<FsolFacet>* facets, double r, double z0,
                          double z1, int n) {
    const int32_t o = static_cast<int32_t>(points->size());
    const double pi = std::acos(-1.0);
    for (int i = 0; i < n; ++i) {
        const double t = 2 * pi * i / n;
        points->push_back({r * std::cos(t), r * std::sin(t), z0});
    }
    for (int i = 0; i < n; ++i) {
        const double t = 2 * pi * i / n;
        points->push_back({r * std::cos(t), r * std::sin(t), z1});
    }
    FsolFacet bottom, top;
    bottom.loops.resize(1);
    top.loops.resize(1);
    for (int i = 0; i < n; ++i) {
        // Walks the lower ring backwards, 0, 3, 2, 1 for n = 4, so the bottom faces -z while the
        // top loop runs forwards. The caps reuse the ring points of the sides, which closes the
        // mesh. Outward facets need z0 below z1.
        bottom.loops[0].push_back(o + (n - i) % n);
        top.loops[0].push_back(o + n + i);
        FsolFacet side;
        side.loops = {{o + i, o + (i + 1) % n, o + n + (i + 1) % n, o + n + i}};
        facets->push_back(side);
    }
    facets->push_back(bottom);
    facets->push_back(top);
}

void append_test_uv_sphere(std::vector<FsolPoint>* points, std::vector<FsolFacet>* facets, double r, int nu,
                           int nv) {
    const int32_t o = static_cast<int32_t>(points->size());
    const double pi = std::acos(-1.0);
    points->push_back({0, 0, -r});
    for (int j = 1; j < nv; ++j) {
        const double phi = -pi / 2 + pi * j / nv;
        for (int i = 0; i < nu; ++i) {
            const double t = 2 * pi * i / nu;
            points->push_back({r * std::cos(phi) * std::cos(t), r * std::cos(phi) * std::sin(t), r * std::sin(phi)});
        }
    }
    points->push_back({0, 0, r});
    // The points are one pole, nv - 1 rings of nu, then the other pole: nu = 8 and nv = 4 give 26
    // points, with north at o + 25, and 48 triangles.
    const int32_t south = o, north = o + 1 + (nv - 1) * nu;
    // Callers pass i + 1, which can reach nu; the remainder brings it back to the ring's first
    // point and closes the seam.
    auto ring = [&](int j, int i) { return o + 1 + (j - 1) * nu + (i % nu); };
    for (int i = 0; i < nu; ++i) {
        FsolFacet f;
        f.loops = {{south, ring(1, i + 1), ring(1, i)}};
        facets->push_back(f);
    }
    for (int j = 1; j < nv - 1; ++j) {
        for (int i = 0; i < nu; ++i) {
            FsolFacet a, b;
            a.loops = {{ring(j, i), ring(j, i + 1), ring(j + 1, i + 1)}};
            b.loops = {{ring(j, i), ring(j + 1, i + 1), ring(j + 1, i)}};
            facets->push_back(a);
            facets->push_back(b);
        }
    }
    for (int i = 0; i < nu; ++i) {
        FsolFacet f;
        f.loops = {{north, ring(nv - 1, i), ring(nv - 1, i + 1)}};
        facets->push_back(f);
    }
}

gco_data test_fsol_slot(fsol* solid) {
    gco_data slot{};
    slot.he_id = 5;
    slot.tg_id = 0;
    slot.header = create_entity_header(600, GCO_FSOL, 7, 'm', 'y', 'n', 'n');
    slot.entity = solid;
    return slot;
}

void free_test_fsol_slot(gco_data* slot) {
    fsol* solid = static_cast<fsol*>(slot->entity);
    // free_fsol gets the address of a local copy, so the slot's own pointer has to be cleared
    // separately below.
    if (solid) free_fsol(&solid);
    if (slot->header) free_entity_header(&slot->header);
    slot->entity = nullptr;
}

double test_fsol_volume(const fsol* solid) {
    double volume = 0;
    for (int32_t f = 0; f < solid->nfac; ++f) {
        const fsol_facet& facet = solid->facets[f];
        const int32_t* loop = facet.polys;
        for (int32_t l = 0; l < facet.npoly; ++l) {
            const int32_t k = loop[0];
            const double* a = solid->points[loop[1]];
            // The loop is fanned about its first point, and a triangle adds a sixth of a . (b x
            // c), its signed tetrahedron with the origin. For make_test_tetrahedron three facets
            // contain the origin and give 0, and the loop 1, 2, 3 gives 1/6.
            for (int32_t j = 1; j + 1 < k; ++j) {
                const double* b = solid->points[loop[1 + j]];
                const double* c = solid->points[loop[2 + j]];
                volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                           a[2] * (b[0] * c[1] - b[1] * c[0])) /
                          6.0;
            }
            // Steps over the count and its k indices to the next loop; a hole loop running the
            // other way subtracts its part.
            loop += k + 1;
        }
    }
    return volume;
}
