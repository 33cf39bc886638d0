// Triangles, points and normals of a surface block's facets (see
// block_triangles.h).
#include "facet/block_triangles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "facet/facet_normals.h"
#include "facet/surface_uv_range.h"
#include "facet/trace_polygon_triangulation.h"
#include "gco/gco_types.h"
#include "geometry/finite_values.h"
#include "geometry/surface_eval.h"
#include "geometry/vector_math.h"

namespace {

// Score at which triangulation gives up, and what each failure adds.
constexpr int kScoreLimit = 50;
constexpr int kFacetFailed = 5;
constexpr int kFacetPartly = 1;

// Tolerance of the unit normals formed here.
constexpr double kNormalTolerance = 1e-6;

// Checks the polygon list of a facet record against a set of npoints points:
// npoly >= 1 polygons, each a count >= 0 and that many indices of points in
// the set. *total gets the number of listed indices. false for a malformed
// record.
bool facet_record_fits(const facet_record& f, int32_t npoints, int64_t* total) {
    *total = 0;
    if (f.npoly < 1 || !f.vertices) return false;
    size_t pos = 0;
    for (int32_t p = 0; p < f.npoly; ++p) {
        const int32_t k = f.vertices[pos];
        if (k < 0 || k > npoints + 2 * static_cast<int64_t>(f.npoly)) return false;
        for (int32_t q = 1; q <= k; ++q) {
            const int32_t id = f.vertices[pos + static_cast<size_t>(q)];
            if (id < 0 || id >= npoints) return false;
        }
        *total += k;
        pos += 1 + static_cast<size_t>(k);
    }
    return true;
}

// A triangle record (3, a, b, c) with the normal and surface of its facet.
bool make_triangle(const facet_record& from, int32_t a, int32_t b, int32_t c, facet_record* out) {
    auto* list = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
    if (!list) return false;
    list[0] = 3;
    list[1] = a;
    list[2] = b;
    list[3] = c;
    std::copy(from.normal, from.normal + 3, out->normal);
    out->npoly = 1;
    out->vertices = list;
    out->surface = from.surface;
    out->vertex_normals = nullptr;
    return true;
}

void release_records(facet_record* records, int32_t count) {
    for (int32_t i = 0; records && i < count; ++i) {
        std::free(records[i].vertices);
        std::free(records[i].vertex_normals);
    }
    std::free(records);
}

void log_evaluation_failure(gco_data* slots, int32_t surface_id) {
    log_error("  Failure to evaluate surface %s %d for facet points\n", entity_id_label, slot_he_id_or_id(slots, surface_id));
}

}  // namespace

int triangulate_facet_set(facet_set* set) {
    if (!set || set->num_facets < 0 || (set->num_facets > 0 && !set->facets)) return -1;
    const int32_t nfacets = set->num_facets;
    const int32_t npoints = set->points && set->uv ? set->num_points : 0;
    int score = 0;
    bool malformed = false;
    std::vector<facet_record> triangles;
    std::vector<double> uv;
    std::vector<int32_t> numbers, cut;
    try {
        // Room for every facet's n + 2h - 2 triangles (n points, h holes).
        int64_t room = 0;
        for (int32_t i = 0; i < nfacets; ++i) {
            int64_t total = 0;
            if (facet_record_fits(set->facets[i], npoints, &total))
                room += std::max<int64_t>(0, total + 2 * static_cast<int64_t>(set->facets[i].npoly) - 4);
        }
        triangles.reserve(static_cast<size_t>(std::min<int64_t>(room, std::numeric_limits<int32_t>::max())));
        for (int32_t i = 0; i < nfacets && score < kScoreLimit; ++i) {
            const facet_record& f = set->facets[i];
            int64_t total = 0;
            if (!facet_record_fits(f, npoints, &total)) {
                log_error("  Facet %d of %d has a polygon list that does not fit its %d points\n", i + 1, nfacets,
                          npoints);
                malformed = true;
                break;
            }
            const int64_t slots = std::max<int64_t>(0, total + 2 * static_cast<int64_t>(f.npoly) - 4);
            if (static_cast<int64_t>(triangles.size()) + slots > std::numeric_limits<int32_t>::max()) {
                log_error("  Too many triangles for one facet set\n");
                malformed = true;
                break;
            }
            // The (u, v) of the facet's points, polygon after polygon.
            uv.clear();
            size_t pos = 0;
            for (int32_t p = 0; p < f.npoly; ++p) {
                const int32_t k = f.vertices[pos];
                for (int32_t q = 1; q <= k; ++q) {
                    const size_t id = static_cast<size_t>(f.vertices[pos + static_cast<size_t>(q)]);
                    uv.push_back(set->uv[2 * id]);
                    uv.push_back(set->uv[2 * id + 1]);
                }
                pos += 1 + static_cast<size_t>(k);
            }
            if (bridge_facet_loops(f.npoly, f.vertices, uv, numbers) != 0) {
                score += kFacetFailed;
                continue;
            }
            const int n = static_cast<int>(numbers.size());
            if (n < 3) continue;   // no area: no triangle and no failure
            // Closed lists: the first two points again after the last.
            uv.insert(uv.end(), {uv[0], uv[1], uv[2], uv[3]});
            numbers.insert(numbers.end(), {numbers[0], numbers[1]});
            cut.clear();
            const int r = triangulate_trace_polygon(cut, n, uv.data(), numbers.data());
            int64_t made = static_cast<int64_t>(cut.size() / 3);
            if (made > slots) {
                // More triangles than the facet can have: keep its share only.
                made = slots;
                score += kFacetPartly;
            }
            if (r != 0) score += made == 0 ? kFacetFailed : kFacetPartly;
            for (int64_t t = 0; t < made; ++t) {
                facet_record tri;
                const size_t at = 3 * static_cast<size_t>(t);
                if (!make_triangle(f, cut[at], cut[at + 1], cut[at + 2], &tri)) throw std::bad_alloc();
                triangles.push_back(tri);
            }
        }
    } catch (const std::bad_alloc&) {
        log_error("Memory allocation error - cannot allocate memory for facet triangles\n");
        malformed = true;
    }
    // The triangles replace the facets, whatever happened.
    facet_record* array = nullptr;
    const int32_t count = static_cast<int32_t>(triangles.size());
    if (count > 0) {
        array = static_cast<facet_record*>(std::malloc(sizeof(facet_record) * static_cast<size_t>(count)));
        if (!array) {
            log_error("Memory allocation error - cannot allocate memory for facet triangles\n");
            for (facet_record& t : triangles) std::free(t.vertices);
            triangles.clear();
            malformed = true;
        } else {
            std::copy(triangles.begin(), triangles.end(), array);
        }
    }
    release_records(set->facets, nfacets);
    set->facets = array;
    set->num_facets = array ? count : 0;
    set->alloc_facets = set->num_facets;
    return malformed || score >= kScoreLimit ? -1 : 0;
}

int facet_points_and_normals(facet_set* set, gco_data* slots, int32_t surface_id, int sense) {
    if (!set || !slots || set->num_facets < 0 || (set->num_facets > 0 && !set->facets)) return -1;
    const int32_t nfacets = set->num_facets;
    const int32_t npoints = set->points && set->uv ? set->num_points : 0;
    // Every record one polygon of points of the set, at finite (u, v).
    for (int32_t i = 0; i < nfacets; ++i) {
        const facet_record& f = set->facets[i];
        int64_t total = 0;
        if (f.npoly != 1 || !facet_record_fits(f, npoints, &total)) {
            log_error("  Facet %d of %d is not one polygon of the set's %d points\n", i + 1, nfacets, npoints);
            return -1;
        }
        for (int32_t q = 1; q <= f.vertices[0]; ++q) {
            const size_t id = static_cast<size_t>(f.vertices[q]);
            if (!all_finite(set->uv + 2 * id, 2)) {
                log_error("  Facet point %zu has a (u,v) that is not a number\n", id);
                return -1;
            }
        }
    }
    double range[4] = {0.0, 0.0, 1.0, 1.0};
    get_surface_uv_range(slots, surface_id, range);
    int32_t smooth = 0;
    if (surface_is_smooth(slots, surface_id, &smooth) != 0) smooth = 0;
    const bool plane = slot_entity_type(slots, surface_id) == GCO_PLANE;
    const double du = plane || !std::isfinite(range[2] - range[0]) ? 0.0 : 1e-6 * std::fabs(range[2] - range[0]);
    const double dv = plane || !std::isfinite(range[3] - range[1]) ? 0.0 : 1e-6 * std::fabs(range[3] - range[1]);

    // Per point: how many estimates it has taken (smooth surface: 1 once
    // evaluated), its normal there and whether that normal could be formed.
    std::vector<int32_t> reached;
    std::vector<double> point_normal;
    std::vector<char> normal_ok;
    try {
        reached.assign(static_cast<size_t>(npoints), 0);
        if (smooth) {
            point_normal.assign(3 * static_cast<size_t>(npoints), 0.0);
            normal_ok.assign(static_cast<size_t>(npoints), 0);
        }
    } catch (const std::bad_alloc&) {
        log_error("Memory allocation error - cannot allocate memory for facet normals\n");
        return -1;
    }
    for (int32_t i = 0; i < nfacets; ++i) {
        facet_record& f = set->facets[i];
        const int32_t k = f.vertices[0];
        const int32_t* ids = f.vertices + 1;
        f.surface = surface_id;
        if (k >= 3) {
            double n[3];
            const double* p0 = set->points + 3 * static_cast<size_t>(ids[0]);
            const double* p1 = set->points + 3 * static_cast<size_t>(ids[1]);
            const double* p2 = set->points + 3 * static_cast<size_t>(ids[2]);
            if (triangle_normal(p0, p1, p2, kNormalTolerance, n) == 0) std::copy(n, n + 3, f.normal);
        }
        std::free(f.vertex_normals);
        f.vertex_normals = static_cast<double*>(std::malloc(3 * sizeof(double) * static_cast<size_t>(std::max(k, 1))));
        if (!f.vertex_normals) {
            log_error("Memory allocation error - cannot allocate memory for facet normals\n");
            return -1;
        }
        if (smooth) {
            for (int32_t q = 0; q < k; ++q) {
                const size_t id = static_cast<size_t>(ids[q]);
                if (!reached[id]) {
                    double d[9];
                    if (eval_gco_surface_derivs(slots, surface_id, 1, set->uv + 2 * id, d) != 0 || !all_finite(d, 9)) {
                        log_evaluation_failure(slots, surface_id);
                        return -1;
                    }
                    std::copy(d, d + 3, set->points + 3 * id);
                    double* pn = &point_normal[3 * id];
                    normal_ok[id] = unit_cross_product(d + 3, d + 6, pn, kNormalTolerance) == 0;
                    if (sense < 0)
                        for (int c = 0; c < 3; ++c) pn[c] = -pn[c];
                    reached[id] = 1;
                }
                const double* n = normal_ok[id] ? &point_normal[3 * id] : f.normal;
                std::copy(n, n + 3, f.vertex_normals + 3 * static_cast<size_t>(q));
            }
            continue;
        }
        // A surface with creases: each record evaluates inside its own
        // (u, v) box, shrunk off the crease lines, and extrapolates.
        double lo[2] = {set->uv[2 * static_cast<size_t>(ids[0])], set->uv[2 * static_cast<size_t>(ids[0]) + 1]};
        double hi[2] = {lo[0], lo[1]};
        for (int32_t q = 1; q < k; ++q)
            for (int c = 0; c < 2; ++c) {
                const double x = set->uv[2 * static_cast<size_t>(ids[q]) + c];
                lo[c] = std::min(lo[c], x);
                hi[c] = std::max(hi[c], x);
            }
        const double inset[2] = {du, dv};
        for (int c = 0; c < 2; ++c) {
            if (hi[c] - lo[c] > 2 * inset[c]) {
                lo[c] += inset[c];
                hi[c] -= inset[c];
            } else {
                lo[c] = hi[c] = 0.5 * (lo[c] + hi[c]);
            }
        }
        for (int32_t q = 0; q < k; ++q) {
            const size_t id = static_cast<size_t>(ids[q]);
            const double* at = set->uv + 2 * id;
            const double clamped[2] = {std::clamp(at[0], lo[0], hi[0]), std::clamp(at[1], lo[1], hi[1])};
            double d[9];
            if (eval_gco_surface_derivs(slots, surface_id, 1, clamped, d) != 0 || !all_finite(d, 9)) {
                log_evaluation_failure(slots, surface_id);
                return -1;
            }
            const double su = at[0] - clamped[0], sv = at[1] - clamped[1];
            double* p = set->points + 3 * id;
            const double g = reached[id];
            for (int c = 0; c < 3; ++c) {
                const double estimate = d[c] + su * d[3 + c] + sv * d[6 + c];
                p[c] = (g * p[c] + estimate) / (g + 1);
            }
            ++reached[id];
            double n[3];
            const bool formed = unit_cross_product(d + 3, d + 6, n, kNormalTolerance) == 0;
            if (formed && sense < 0)
                for (int c = 0; c < 3; ++c) n[c] = -n[c];
            const double* use = formed ? n : f.normal;
            std::copy(use, use + 3, f.vertex_normals + 3 * static_cast<size_t>(q));
        }
    }
    return 0;
}

int32_t drop_unused_facet_points(facet_set* set) {
    if (!set || set->num_points < 0 || set->num_facets < 0 || (set->num_facets > 0 && !set->facets) ||
        (set->num_points > 0 && (!set->points || !set->uv)))
        return -1;
    const int32_t npoints = set->num_points;
    std::vector<int32_t> renumber;
    try {
        renumber.assign(static_cast<size_t>(npoints), -1);
    } catch (const std::bad_alloc&) {
        log_error("Memory allocation error - cannot allocate memory for facet points\n");
        return -1;
    }
    for (int32_t i = 0; i < set->num_facets; ++i) {
        int64_t total = 0;
        if (!facet_record_fits(set->facets[i], npoints, &total)) return -1;
    }
    for (int32_t i = 0; i < set->num_facets; ++i) {
        const facet_record& f = set->facets[i];
        size_t pos = 0;
        for (int32_t p = 0; p < f.npoly; ++p) {
            const int32_t k = f.vertices[pos];
            for (int32_t q = 1; q <= k; ++q) renumber[static_cast<size_t>(f.vertices[pos + static_cast<size_t>(q)])] = 0;
            pos += 1 + static_cast<size_t>(k);
        }
    }
    int32_t kept = 0;
    for (int32_t id = 0; id < npoints; ++id) {
        if (renumber[static_cast<size_t>(id)] < 0) continue;
        if (kept != id) {
            std::copy(set->points + 3 * static_cast<size_t>(id), set->points + 3 * static_cast<size_t>(id) + 3,
                      set->points + 3 * static_cast<size_t>(kept));
            std::copy(set->uv + 2 * static_cast<size_t>(id), set->uv + 2 * static_cast<size_t>(id) + 2,
                      set->uv + 2 * static_cast<size_t>(kept));
        }
        renumber[static_cast<size_t>(id)] = kept++;
    }
    if (kept == npoints) return 0;
    for (int32_t i = 0; i < set->num_facets; ++i) {
        facet_record& f = set->facets[i];
        size_t pos = 0;
        for (int32_t p = 0; p < f.npoly; ++p) {
            const int32_t k = f.vertices[pos];
            for (int32_t q = 1; q <= k; ++q) {
                int32_t& id = f.vertices[pos + static_cast<size_t>(q)];
                id = renumber[static_cast<size_t>(id)];
            }
            pos += 1 + static_cast<size_t>(k);
        }
    }
    set->num_points = kept;
    return npoints - kept;
}
