// Triangles, points and normals of a surface block's facets (see
// block_triangles.h).
#include "facet/block_triangles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "facet/facet_normals.h"
#include "geometry/surface_uv_range.h"
#include "facet/trace_polygon_triangulation.h"
#include "gco/gco_types.h"
#include "geometry/finite_values.h"
#include "geometry/surface_eval.h"
#include "math/vector_math.h"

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

namespace {

// The record's normal formed from its first three points, where they span a
// triangle; otherwise it keeps the normal it has.
void record_normal(const facet_set& set, facet_record* f) {
    if (f->vertices[0] < 3) return;
    const int32_t* ids = f->vertices + 1;
    double n[3];
    if (triangle_normal(set.points + 3 * static_cast<size_t>(ids[0]), set.points + 3 * static_cast<size_t>(ids[1]),
                        set.points + 3 * static_cast<size_t>(ids[2]), kNormalTolerance, n) == 0)
        std::copy(n, n + 3, f->normal);
}

}  // namespace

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
        std::free(f.vertex_normals);
        f.vertex_normals = static_cast<double*>(std::malloc(3 * sizeof(double) * static_cast<size_t>(std::max(k, 1))));
        if (!f.vertex_normals) {
            log_error("Memory allocation error - cannot allocate memory for facet normals\n");
            return -1;
        }
        if (smooth) {
            // The record's corners are evaluated before its normal is formed
            // from them: a point made after tracing has no place yet.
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
            }
            record_normal(*set, &f);
            for (int32_t q = 0; q < k; ++q) {
                const size_t id = static_cast<size_t>(ids[q]);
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
        std::vector<char> formed(static_cast<size_t>(k), 0);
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
            double* n = f.vertex_normals + 3 * static_cast<size_t>(q);
            formed[static_cast<size_t>(q)] = unit_cross_product(d + 3, d + 6, n, kNormalTolerance) == 0;
            if (formed[static_cast<size_t>(q)] && sense < 0)
                for (int c = 0; c < 3; ++c) n[c] = -n[c];
        }
        record_normal(*set, &f);
        for (int32_t q = 0; q < k; ++q)
            if (!formed[static_cast<size_t>(q)])
                std::copy(f.normal, f.normal + 3, f.vertex_normals + 3 * static_cast<size_t>(q));
    }
    // A point that several records estimate ends at their mean: the
    // records' normals are formed again from the points as they end.
    if (!smooth)
        for (int32_t i = 0; i < nfacets; ++i) record_normal(*set, &set->facets[i]);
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

namespace {

// Twice the signed area of the (u, v) triangle A, B, C.
double area2_of(const double* A, const double* B, const double* C) {
    return (B[0] - A[0]) * (C[1] - A[1]) - (B[1] - A[1]) * (C[0] - A[0]);
}

// The same for the triangle of the points a, b, c of a (u, v) list.
double uv_area2(const double* uv, int32_t a, int32_t b, int32_t c) {
    return area2_of(uv + 2 * static_cast<size_t>(a), uv + 2 * static_cast<size_t>(b), uv + 2 * static_cast<size_t>(c));
}

// Whether X lies on the (u, v) segment from P to Q, strictly between its ends
// (within rounding of the segment's length): then a mesh boundary from P to
// Q runs straight through X, and moving a point at X onto P or Q leaves the
// covered area as it is. A boundary corner is not such a point.
bool on_segment_between(const double* P, const double* X, const double* Q) {
    const double d[2] = {Q[0] - P[0], Q[1] - P[1]};
    const double w[2] = {X[0] - P[0], X[1] - P[1]};
    const double len2 = d[0] * d[0] + d[1] * d[1];
    if (!(len2 > 0.0)) return false;
    const double t = (w[0] * d[0] + w[1] * d[1]) / len2;
    const double off = std::fabs(d[0] * w[1] - d[1] * w[0]) / std::sqrt(len2);
    return t > 0.0 && t < 1.0 && off <= 1e-9 * std::sqrt(len2);
}

// A triangle record of the set: one polygon of three points.
bool is_triangle_record(const facet_record& f) { return f.npoly == 1 && f.vertices && f.vertices[0] == 3; }

// Puts the listed points back at their saved (u, v), two per point.
void put_back(facet_set* set, const std::vector<int32_t>& ids, const std::vector<double>& saved) {
    for (size_t k = 0; k < ids.size() && 2 * k + 1 < saved.size(); ++k) {
        set->uv[2 * static_cast<size_t>(ids[k])] = saved[2 * k];
        set->uv[2 * static_cast<size_t>(ids[k]) + 1] = saved[2 * k + 1];
    }
}

// The triangles holding each point of the mesh, in the order they came to
// it. A point of a triangle mesh lies on few triangles: up to kHeld are
// kept in its own entry, so that building the lists allocates nothing for
// most points; a point with more has its triangles moved to a list of its
// own.
class point_triangles {
public:
    static constexpr int32_t kHeld = 8;

    // The triangles at point v.
    struct range {
        const int32_t* first;
        const int32_t* last;
        const int32_t* begin() const { return first; }
        const int32_t* end() const { return last; }
    };

    void resize(size_t n) { points_.resize(n); }
    void reserve(size_t n) { points_.reserve(n); }
    // A new point, on no triangle yet.
    void add_point() { points_.emplace_back(); }
    size_t size() const { return points_.size(); }

    range at(int32_t v) const {
        const entry& e = points_[static_cast<size_t>(v)];
        const int32_t* p = e.count <= kHeld ? e.held : e.more.data();
        return {p, p + e.count};
    }
    void push(int32_t v, int32_t t) {
        entry& e = points_[static_cast<size_t>(v)];
        if (e.count < kHeld) {
            e.held[e.count++] = t;
            return;
        }
        if (e.count == kHeld) e.more.assign(e.held, e.held + kHeld);
        e.more.push_back(t);
        ++e.count;
    }
    // Takes triangle t off point v (every time it is listed), keeping the
    // order of the others.
    void drop(int32_t v, int32_t t) {
        entry& e = points_[static_cast<size_t>(v)];
        int32_t* p = e.count <= kHeld ? e.held : e.more.data();
        const int32_t kept = static_cast<int32_t>(std::remove(p, p + e.count, t) - p);
        if (e.count > kHeld) {
            e.more.resize(static_cast<size_t>(kept));
            if (kept <= kHeld) {
                std::copy(e.more.begin(), e.more.end(), e.held);
                e.more.clear();
            }
        }
        e.count = kept;
    }

private:
    struct entry {
        int32_t count = 0;
        int32_t held[kHeld] = {};
        std::vector<int32_t> more;   // all of them once there are more than kHeld
    };
    std::vector<entry> points_;
};

// The triangles of a facet set as the boundary stitching works on them.
struct rim_mesh {
    std::vector<std::array<int32_t, 3>> tris;
    // Per triangle the record it came from, or ~r for a triangle made here
    // that takes the normal and surface of record r.
    std::vector<int32_t> record_of;
    point_triangles around;                     // per point, the triangles holding it
    std::vector<std::array<int32_t, 2>> rim;    // the boundary sides, as their triangles run them
    std::vector<int32_t> rim_tri;               // per boundary side, its triangle
    // Per triangle its boundary sides (up to three; -1 for none).
    std::vector<std::array<int32_t, 3>> rims_of;

    void add(const std::array<int32_t, 3>& c, int32_t record) {
        tris.push_back(c);
        record_of.push_back(record < 0 ? record : ~record);
        rims_of.push_back({-1, -1, -1});
        for (int32_t v : c) around.push(v, static_cast<int32_t>(tris.size() - 1));
    }
    // Makes r a boundary side (a, b) of triangle t.
    void set_rim(int32_t r, const std::array<int32_t, 2>& side, int32_t t) {
        if (static_cast<size_t>(r) == rim.size()) {
            rim.push_back(side);
            rim_tri.push_back(t);
        } else {
            const int32_t old = rim_tri[static_cast<size_t>(r)];
            for (int32_t& k : rims_of[static_cast<size_t>(old)])
                if (k == r) k = -1;
            rim[static_cast<size_t>(r)] = side;
            rim_tri[static_cast<size_t>(r)] = t;
        }
        for (int32_t& k : rims_of[static_cast<size_t>(t)])
            if (k < 0) {
                k = r;
                break;
            }
    }
};

// The sides that one triangle alone uses, in the direction it runs them, in
// the order of their lower point number, then their higher one. The sides are
// taken point by point from the triangles at each point (the lists must
// hold the triangles as given): each side at its lower end.
void find_rim(rim_mesh* m) {
    std::vector<std::array<int32_t, 2>> keys;   // (high, 3 x triangle + side) of the sides at one point
    std::vector<int32_t> seen(m->tris.size(), -1);   // per triangle, the last point it was taken at
    const int32_t npoints = static_cast<int32_t>(m->around.size());
    for (int32_t a = 0; a < npoints; ++a) {
        keys.clear();
        for (int32_t t : m->around.at(a)) {
            if (seen[static_cast<size_t>(t)] == a) continue;   // a triangle that has point a twice
            seen[static_cast<size_t>(t)] = a;
            for (size_t e = 0; e < 3; ++e) {
                const std::array<int32_t, 3>& c = m->tris[static_cast<size_t>(t)];
                const int32_t p = c[e], q = c[(e + 1) % 3];
                if (std::min(p, q) == a) keys.push_back({std::max(p, q), 3 * t + static_cast<int32_t>(e)});
            }
        }
        std::sort(keys.begin(), keys.end());
        for (size_t k = 0; k < keys.size();) {
            size_t e = k;
            while (e < keys.size() && keys[e][0] == keys[k][0]) ++e;
            if (e - k == 1) {
                const size_t t = static_cast<size_t>(keys[k][1] / 3), side = static_cast<size_t>(keys[k][1] % 3);
                m->set_rim(static_cast<int32_t>(m->rim.size()), {m->tris[t][side], m->tris[t][(side + 1) % 3]},
                           static_cast<int32_t>(t));
            }
            k = e;
        }
    }
}

// Boundary sides found by place: a grid of cells over the (u, v) box of the
// sides, each cell listing the sides whose box meets it, in the order they
// were added (those of the mesh as it was given in side order, then those
// added later). The given sides are held cell after cell in one array; each
// added one is a link in a chain per cell.
class rim_index {
public:
    rim_index(const facet_set& set, const rim_mesh& m) {
        lo_[0] = lo_[1] = std::numeric_limits<double>::infinity();
        double hi[2] = {-lo_[0], -lo_[1]};
        for (const auto& r : m.rim)
            for (int32_t v : r)
                for (int c = 0; c < 2; ++c) {
                    lo_[c] = std::min(lo_[c], set.uv[2 * static_cast<size_t>(v) + c]);
                    hi[c] = std::max(hi[c], set.uv[2 * static_cast<size_t>(v) + c]);
                }
        n_ = static_cast<int>(std::clamp(std::sqrt(static_cast<double>(m.rim.size())), 1.0, 512.0));
        for (int c = 0; c < 2; ++c) {
            const double extent = hi[c] - lo_[c];
            pad_[c] = 1e-9 * std::max(extent, 1e-300);
            cell_[c] = extent > 0.0 ? extent / n_ : 1.0;
        }
        const size_t ncells = static_cast<size_t>(n_) * static_cast<size_t>(n_);
        // Counted, then filled: side by side, so that each cell lists its
        // sides in side order.
        std::vector<int> boxes(4 * m.rim.size());
        start_.assign(ncells + 1, 0);
        for (size_t r = 0; r < m.rim.size(); ++r) {
            int* box = &boxes[4 * r];
            cells_of(set, m.rim[r], box);
            for (int i = box[0]; i <= box[2]; ++i)
                for (int j = box[1]; j <= box[3]; ++j) ++start_[static_cast<size_t>(i * n_ + j) + 1];
        }
        for (size_t c = 0; c < ncells; ++c) start_[c + 1] += start_[c];
        sides_.resize(static_cast<size_t>(start_[ncells]));
        std::vector<int32_t> fill(start_.begin(), start_.end() - 1);
        for (size_t r = 0; r < m.rim.size(); ++r) {
            const int* box = &boxes[4 * r];
            for (int i = box[0]; i <= box[2]; ++i)
                for (int j = box[1]; j <= box[3]; ++j)
                    sides_[static_cast<size_t>(fill[static_cast<size_t>(i * n_ + j)]++)] = static_cast<int32_t>(r);
        }
        first_added_.assign(ncells, -1);
        last_added_.assign(ncells, -1);
    }
    void add(const facet_set& set, const std::array<int32_t, 2>& side, int32_t r) {
        int box[4];
        cells_of(set, side, box);
        for (int i = box[0]; i <= box[2]; ++i)
            for (int j = box[1]; j <= box[3]; ++j) {
                const size_t c = static_cast<size_t>(i * n_ + j);
                const int32_t link = static_cast<int32_t>(added_.size());
                added_.push_back({r, -1});
                if (last_added_[c] < 0) {
                    first_added_[c] = link;
                } else {
                    added_[static_cast<size_t>(last_added_[c])].next = link;
                }
                last_added_[c] = link;
            }
    }
    // Calls visit(r) for the sides listed in the cell of (u, v), in order,
    // until it returns true. Sides added while a visit runs are not met
    // unless it goes on after adding them.
    template <class Visit>
    void visit_at(const double uv[2], Visit visit) const {
        const size_t c = static_cast<size_t>(cell(uv[0], 0) * n_ + cell(uv[1], 1));
        for (int32_t k = start_[c]; k < start_[c + 1]; ++k)
            if (visit(sides_[static_cast<size_t>(k)])) return;
        for (int32_t link = first_added_[c]; link >= 0; link = added_[static_cast<size_t>(link)].next)
            if (visit(added_[static_cast<size_t>(link)].side)) return;
    }

private:
    // The cells of the side's (u, v) box: low i, low j, high i, high j.
    void cells_of(const facet_set& set, const std::array<int32_t, 2>& side, int box[4]) const {
        const double* A = set.uv + 2 * static_cast<size_t>(side[0]);
        const double* B = set.uv + 2 * static_cast<size_t>(side[1]);
        for (int c = 0; c < 2; ++c) {
            box[c] = cell(std::min(A[c], B[c]) - pad_[c], c);
            box[c + 2] = cell(std::max(A[c], B[c]) + pad_[c], c);
        }
    }
    int cell(double x, int c) const {
        const double k = std::floor((x - lo_[c]) / cell_[c]);
        return static_cast<int>(std::clamp(k, 0.0, static_cast<double>(n_ - 1)));
    }
    struct link {
        int32_t side;
        int32_t next;   // the next link of the cell; -1 for its last
    };
    double lo_[2], pad_[2] = {0.0, 0.0}, cell_[2] = {1.0, 1.0};
    int n_ = 1;
    std::vector<int32_t> start_;        // per cell, where its given sides begin in sides_ (one more entry at the end)
    std::vector<int32_t> sides_;
    std::vector<int32_t> first_added_;  // per cell, its first and last link in added_; -1 for none
    std::vector<int32_t> last_added_;
    std::vector<link> added_;
};

// The turn of the triangles in (u, v): that of the largest one (1 or -1).
double mesh_sense(const facet_set& set, const rim_mesh& m) {
    double sense = 0.0;
    for (const auto& c : m.tris) {
        const double a2 = uv_area2(set.uv, c[0], c[1], c[2]);
        if (std::fabs(a2) > std::fabs(sense)) sense = a2;
    }
    return sense > 0.0 ? 1.0 : -1.0;
}

// The pole code of point v (0 past the end of the list).
int pole_code(const std::vector<char>& pole, int32_t v) {
    return static_cast<size_t>(v) < pole.size() ? pole[static_cast<size_t>(v)] : 0;
}

// Whether the boundary side from A to B holds the edge point E: E lies
// strictly inside it; or, for a side from a point F to a point P on a
// degenerate (pole) side of the surface, E lies between F and the pole
// point Q straight across from F (P and Q are the same place in space, so
// the side stands for the edge from F to the pole). pole_a and pole_b are the
// ends' pole codes: 0 none, 1 on a pole side of constant u, 2 of constant v.
bool side_holds(const double* A, const double* B, int pole_a, int pole_b, const double* E) {
    if (on_segment_between(A, E, B)) return true;
    if ((pole_a == 0) == (pole_b == 0)) return false;
    const double* F = pole_a ? B : A;
    const double* P = pole_a ? A : B;
    const int code = pole_a ? pole_a : pole_b;
    const double Q[2] = {code == 1 ? P[0] : F[0], code == 2 ? P[1] : F[1]};
    return on_segment_between(F, E, Q);
}

// Whether triangle c stands for no part of the face in (u, v): flat (one
// corner strictly between the other two on their line, within rounding) or
// turned against the mesh.
bool improper_triangle(const double* uv, const std::array<int32_t, 3>& c, double sense) {
    if (!(sense * uv_area2(uv, c[0], c[1], c[2]) > 0.0)) return true;
    for (int k = 0; k < 3; ++k)
        if (on_segment_between(uv + 2 * static_cast<size_t>(c[static_cast<size_t>((k + 2) % 3)]),
                               uv + 2 * static_cast<size_t>(c[static_cast<size_t>(k)]),
                               uv + 2 * static_cast<size_t>(c[static_cast<size_t>((k + 1) % 3)])))
            return true;
    return false;
}

// Improper triangles on the boundary give way to a neighbour. A
// triangulation leaves flat triangles along straight runs of boundary points,
// and putting the boundary points back on the boundary after the grid had
// moved them can turn a triangle of three boundary points over (across a
// hole's curve, whose points the face sees from outside). A boundary side on
// such a triangle cannot take an edge point (both parts of a split would be
// improper too), and the triangle folds the mesh over. Triangle q r p and the
// triangle p r s across its side r p become p q s and q r s when both turn as
// the mesh does: they fill the same four-sided part of the face, within the
// neighbour's (u, v) triangle. Flips go on until none is left to make (a run
// of several improper triangles unfolds from its proper end); each flip
// leaves at least one improper triangle fewer. A corner on a pole side (one
// point in space with its neighbours there) is not flipped away from. The
// number of flips.
int32_t unfold_improper_rim_triangles(const facet_set& set, rim_mesh* m, const std::vector<char>& pole,
                                      double sense) {
    const double* uv = set.uv;
    int32_t flips = 0;
    for (bool again = true; again;) {
        again = false;
        for (size_t t = 0; t < m->tris.size(); ++t) {
            if (std::all_of(m->rims_of[t].begin(), m->rims_of[t].end(), [](int32_t k) { return k < 0; })) continue;
            const std::array<int32_t, 3> c = m->tris[t];
            if (!improper_triangle(uv, c, sense)) continue;
            for (int k = 0; k < 3; ++k) {
                const int32_t q = c[static_cast<size_t>(k)], r = c[static_cast<size_t>((k + 1) % 3)],
                              p = c[static_cast<size_t>((k + 2) % 3)];
                if (pole_code(pole, q) != 0) continue;
                // The neighbour across r p, running p to r.
                int32_t n = -1, s = -1;
                for (int32_t o : m->around.at(p)) {
                    if (o == static_cast<int32_t>(t)) continue;
                    const auto& d = m->tris[static_cast<size_t>(o)];
                    for (int j = 0; j < 3; ++j)
                        if (d[static_cast<size_t>(j)] == p && d[static_cast<size_t>((j + 1) % 3)] == r) {
                            n = o;
                            s = d[static_cast<size_t>((j + 2) % 3)];
                        }
                    if (n >= 0) break;
                }
                if (n < 0 || s == q || !(sense * uv_area2(uv, p, q, s) > 0.0) ||
                    !(sense * uv_area2(uv, q, r, s) > 0.0) || improper_triangle(uv, {p, q, s}, sense) ||
                    improper_triangle(uv, {q, r, s}, sense))
                    continue;
                const std::array<int32_t, 3> t_rims = m->rims_of[t], n_rims = m->rims_of[static_cast<size_t>(n)];
                m->tris[t] = {p, q, s};
                m->tris[static_cast<size_t>(n)] = {q, r, s};
                m->around.drop(r, static_cast<int32_t>(t));
                m->around.drop(p, n);
                m->around.push(s, static_cast<int32_t>(t));
                m->around.push(q, n);
                // Side q r goes with q r s, side s p with p q s.
                for (int32_t j : t_rims)
                    if (j >= 0 && m->rim[static_cast<size_t>(j)][0] == q)
                        m->set_rim(j, m->rim[static_cast<size_t>(j)], n);
                for (int32_t j : n_rims)
                    if (j >= 0 && m->rim[static_cast<size_t>(j)][0] == s)
                        m->set_rim(j, m->rim[static_cast<size_t>(j)], static_cast<int32_t>(t));
                ++flips;
                again = true;
                break;
            }
        }
    }
    return flips;
}

// Puts the points of edge_uv into the mesh boundary: one that a boundary side
// holds (side_holds) splits the side's triangle there (a new point of the
// set, placed on the surface later with the others) unless a part would turn
// over; one at a boundary point marks that point as an edge point.
void put_in_edge_points(facet_set* set, rim_mesh* m, const std::vector<double>& edge_uv, const std::vector<char>& pole,
                        double sense, std::vector<char>* anchor) {
    if (m->rim.empty()) return;
    rim_index index(*set, *m);
    for (size_t k = 0; 2 * k + 1 < edge_uv.size(); ++k) {
        const double E[2] = {edge_uv[2 * k], edge_uv[2 * k + 1]};
        if (!std::isfinite(E[0]) || !std::isfinite(E[1])) continue;
        // The first side of E's cell that takes it ends the visit (a split
        // adds to the index only then).
        index.visit_at(E, [&](int32_t r) {
            const int32_t a = m->rim[static_cast<size_t>(r)][0], b = m->rim[static_cast<size_t>(r)][1];
            const double* A = set->uv + 2 * static_cast<size_t>(a);
            const double* B = set->uv + 2 * static_cast<size_t>(b);
            // E at an end, within a billionth of the side's length. The
            // distance is at least the larger of its u and v parts, and the
            // length at most the sum of the side's: a point farther off in u
            // or v than twice that sum's billionth is at neither end, and
            // the distances need not be formed.
            const double reach = 2e-9 * std::max(std::fabs(B[0] - A[0]) + std::fabs(B[1] - A[1]), 1e-300);
            const bool near_a = !(std::fabs(E[0] - A[0]) > reach || std::fabs(E[1] - A[1]) > reach);
            const bool near_b = !(std::fabs(E[0] - B[0]) > reach || std::fabs(E[1] - B[1]) > reach);
            if (near_a || near_b) {
                const double same = 1e-9 * std::max(std::hypot(B[0] - A[0], B[1] - A[1]), 1e-300);
                if (near_a && std::hypot(E[0] - A[0], E[1] - A[1]) <= same) {
                    (*anchor)[static_cast<size_t>(a)] = 1;
                    return true;
                }
                if (near_b && std::hypot(E[0] - B[0], E[1] - B[1]) <= same) {
                    (*anchor)[static_cast<size_t>(b)] = 1;
                    return true;
                }
            }
            const int pole_a = pole_code(pole, a), pole_b = pole_code(pole, b);
            if ((pole_a == 0) == (pole_b == 0)) {
                // Then the side holds only points on itself, within a
                // billionth of its length: none outside its (u, v) box
                // widened by twice that.
                const double m = 2e-9 * (std::fabs(B[0] - A[0]) + std::fabs(B[1] - A[1]));
                if (E[0] < std::min(A[0], B[0]) - m || E[0] > std::max(A[0], B[0]) + m ||
                    E[1] < std::min(A[1], B[1]) - m || E[1] > std::max(A[1], B[1]) + m)
                    return false;
            }
            if (!side_holds(A, B, pole_a, pole_b, E)) return false;
            // The side's triangle a b c becomes a e c and e b c.
            const int32_t t = m->rim_tri[static_cast<size_t>(r)];
            int32_t third = m->tris[static_cast<size_t>(t)][0];
            for (int32_t v : m->tris[static_cast<size_t>(t)])
                if (v != a && v != b) third = v;
            const double* C = set->uv + 2 * static_cast<size_t>(third);
            if (!(sense * area2_of(A, E, C) > 0.0) || !(sense * area2_of(E, B, C) > 0.0)) return false;
            if (set->num_points == set->alloc_points && grow_facet_set(set, 64, 0) != 0) throw std::bad_alloc();
            const int32_t e = set->num_points++;
            set->uv[2 * static_cast<size_t>(e)] = E[0];
            set->uv[2 * static_cast<size_t>(e) + 1] = E[1];
            std::fill(set->points + 3 * static_cast<size_t>(e), set->points + 3 * static_cast<size_t>(e) + 3, 0.0);
            anchor->push_back(1);
            m->around.add_point();
            m->tris[static_cast<size_t>(t)] = {a, e, third};
            m->around.drop(b, t);
            m->around.push(e, t);
            m->add({e, b, third}, m->record_of[static_cast<size_t>(t)]);
            const int32_t t2 = static_cast<int32_t>(m->tris.size() - 1);
            // A boundary side of t from b (a corner triangle's second side)
            // now belongs to the part e b c.
            const std::array<int32_t, 3> sides_of_t = m->rims_of[static_cast<size_t>(t)];
            for (int32_t k : sides_of_t)
                if (k >= 0 && k != r &&
                    (m->rim[static_cast<size_t>(k)][0] == b || m->rim[static_cast<size_t>(k)][1] == b))
                    m->set_rim(k, m->rim[static_cast<size_t>(k)], t2);
            m->set_rim(r, {a, e}, t);
            m->set_rim(static_cast<int32_t>(m->rim.size()), {e, b}, t2);
            index.add(*set, m->rim.back(), static_cast<int32_t>(m->rim.size() - 1));
            return true;
        });
    }
}

// Moves the chain's points, which lie in order on the straight (u, v) side
// from PA to PB strictly between its ends, off that side into the mesh (whose
// triangles turn as `sense` says): by a tenth of the least height above A B
// of the other corners of their triangles, halved while one of those
// triangles would turn over (down to a few millionths of that: a chain point
// next to an end of the side, as where a grid line crosses the boundary just
// beside an edge point, leaves its triangle little room). 0 with the points moved (saved gets their old
// (u, v)), or -1 with them as they were.
int move_chain_inwards(facet_set* set, const rim_mesh& m, double sense, const double PA[2], const double PB[2],
                       const std::vector<int32_t>& chain, std::vector<double>* saved) {
    double* uv = set->uv;
    const double d[2] = {PB[0] - PA[0], PB[1] - PA[1]};
    const double len = std::hypot(d[0], d[1]);
    if (!(len > 0.0) || !std::isfinite(len)) return -1;
    // The unit normal of A B towards the mesh: triangles that turn
    // counter-clockwise lie to the left of their boundary sides.
    const double n[2] = {-sense * d[1] / len, sense * d[0] / len};
    double last = 0.0;
    for (int32_t x : chain) {
        const double* X = uv + 2 * static_cast<size_t>(x);
        if (!on_segment_between(PA, X, PB)) return -1;
        const double t = (X[0] - PA[0]) * d[0] + (X[1] - PA[1]) * d[1];
        if (!(t > last)) return -1;
        last = t;
    }
    std::vector<int32_t> touched;
    for (int32_t x : chain)
        for (int32_t t : m.around.at(x)) touched.push_back(t);
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    double height = std::numeric_limits<double>::infinity();
    const double flat = 1e-9 * len;
    for (int32_t t : touched)
        for (int32_t v : m.tris[static_cast<size_t>(t)]) {
            const double* P = uv + 2 * static_cast<size_t>(v);
            const double h = (P[0] - PA[0]) * n[0] + (P[1] - PA[1]) * n[1];
            if (h < -flat) return -1;   // a corner beyond the side: not a plain stretch of boundary
            if (h > flat) height = std::min(height, h);
        }
    if (!std::isfinite(height)) return -1;
    saved->clear();
    for (int32_t x : chain)
        saved->insert(saved->end(), {uv[2 * static_cast<size_t>(x)], uv[2 * static_cast<size_t>(x) + 1]});
    double step = 0.1 * height;
    for (int tries = 0; tries < 24; ++tries, step *= 0.5) {
        for (size_t k = 0; k < chain.size(); ++k) {
            uv[2 * static_cast<size_t>(chain[k])] = (*saved)[2 * k] + step * n[0];
            uv[2 * static_cast<size_t>(chain[k]) + 1] = (*saved)[2 * k + 1] + step * n[1];
        }
        const bool kept = std::all_of(touched.begin(), touched.end(), [&](int32_t t) {
            const auto& c = m.tris[static_cast<size_t>(t)];
            return sense * uv_area2(uv, c[0], c[1], c[2]) > 0.0;
        });
        if (kept) return 0;
    }
    put_back(set, chain, *saved);
    return -1;
}

// Takes the boundary from edge point to edge point: every chain A x1 .. xm B
// of other points between two edge points, running straight, moves into the
// face (move_chain_inwards) and the sliver between A B and the moved chain
// is filled with triangles. The number of points taken off the boundary;
// moved points are listed in moved with their old (u, v) in old_uv.
int32_t stitch_chains(facet_set* set, rim_mesh* m, const std::vector<char>& anchor, const std::vector<char>& pole,
                      double sense, std::vector<int32_t>* moved, std::vector<double>* old_uv) {
    const size_t npoints = static_cast<size_t>(set->num_points);
    std::vector<int32_t> next(npoints, -1), ins(npoints, 0), outs(npoints, 0), owner(npoints, -1);
    // Where grid lines run into a pole, the triangles on either side of a
    // line meet the pole at points of their own, which are one point in
    // space: the sides from a boundary point to the pole then lie on the rim
    // in (u, v) although the mesh is closed there. A point counts such a
    // side only when it has no other rim side that way, so that a chain along
    // the boundary runs on through it, while a chain that really ends at the
    // pole still reaches it.
    auto take = [&](size_t r, bool pole_side) {
        const size_t a = static_cast<size_t>(m->rim[r][0]), b = static_cast<size_t>(m->rim[r][1]);
        if (!pole_side || outs[a] == 0) {
            ++outs[a];
            next[a] = m->rim[r][1];
            owner[a] = m->rim_tri[r];
        }
        if (!pole_side || ins[b] == 0) ++ins[b];
    };
    auto touches_pole = [&](size_t r) { return pole_code(pole, m->rim[r][0]) != 0 || pole_code(pole, m->rim[r][1]) != 0; };
    for (size_t r = 0; r < m->rim.size(); ++r)
        if (!touches_pole(r)) take(r, false);
    for (size_t r = 0; r < m->rim.size(); ++r)
        if (touches_pole(r)) take(r, true);
    // Every point of the set has its mark: put_in_edge_points marks the
    // points it adds.
    auto is_anchor = [&](int32_t v) { return anchor[static_cast<size_t>(v)] != 0; };
    auto plain = [&](int32_t v) {
        return !is_anchor(v) && ins[static_cast<size_t>(v)] == 1 && outs[static_cast<size_t>(v)] == 1;
    };
    int32_t taken = 0;
    std::vector<int32_t> chain;
    std::vector<double> saved;
    for (int32_t A = 0; A < static_cast<int32_t>(npoints); ++A) {
        if (!is_anchor(A) || outs[static_cast<size_t>(A)] != 1) continue;
        chain.clear();
        int32_t B = next[static_cast<size_t>(A)];
        while (B >= 0 && plain(B) && chain.size() < m->rim.size()) {
            chain.push_back(B);
            B = next[static_cast<size_t>(B)];
        }
        if (chain.empty() || B < 0 || B == A || !is_anchor(B)) continue;
        // An end on a pole side stands at the pole point straight across
        // from the other end (the side from it is the edge to the pole).
        double ends[2][2];
        for (int k = 0; k < 2; ++k) {
            const int32_t at = k == 0 ? A : B, other = k == 0 ? B : A;
            const double* P = set->uv + 2 * static_cast<size_t>(at);
            const double* O = set->uv + 2 * static_cast<size_t>(other);
            const int code = pole_code(pole, other) ? 0 : pole_code(pole, at);
            ends[k][0] = code == 2 ? O[0] : P[0];
            ends[k][1] = code == 1 ? O[1] : P[1];
        }
        if (move_chain_inwards(set, *m, sense, ends[0], ends[1], chain, &saved) != 0) continue;
        // The fill: a triangle from A B to the chain point nearest the
        // middle of A B, and fans from A and from B to the rest.
        const double* PA = set->uv + 2 * static_cast<size_t>(A);
        const double* PB = set->uv + 2 * static_cast<size_t>(B);
        const double mid[2] = {0.5 * (PA[0] + PB[0]), 0.5 * (PA[1] + PB[1])};
        size_t apex = 0;
        double best = std::numeric_limits<double>::infinity();
        for (size_t k = 0; k < chain.size(); ++k) {
            const double* X = set->uv + 2 * static_cast<size_t>(chain[k]);
            const double dist = std::hypot(X[0] - mid[0], X[1] - mid[1]);
            if (dist < best) best = dist, apex = k;
        }
        std::vector<std::array<int32_t, 3>> fill = {{A, B, chain[apex]}};
        for (size_t k = apex; k > 0; --k) fill.push_back({A, chain[k], chain[k - 1]});
        for (size_t k = apex; k + 1 < chain.size(); ++k) fill.push_back({B, chain[k + 1], chain[k]});
        auto at = [&](int32_t v) -> const double* {
            return v == A ? ends[0] : v == B ? ends[1] : set->uv + 2 * static_cast<size_t>(v);
        };
        const bool turned = std::any_of(fill.begin(), fill.end(), [&](const std::array<int32_t, 3>& f) {
            return !(sense * area2_of(at(f[0]), at(f[1]), at(f[2])) > 0.0);
        });
        if (turned) {
            put_back(set, chain, saved);
            continue;
        }
        moved->insert(moved->end(), chain.begin(), chain.end());
        old_uv->insert(old_uv->end(), saved.begin(), saved.end());
        const int32_t record = m->record_of[static_cast<size_t>(owner[static_cast<size_t>(A)])];
        for (const auto& f : fill) m->add(f, record < 0 ? ~record : record);
        taken += static_cast<int32_t>(chain.size());
    }
    return taken;
}

}  // namespace

int32_t stitch_boundary_to_edge_points(facet_set* set, const std::vector<char>& anchors,
                                       const std::vector<double>& edge_uv, const std::vector<char>& pole) {
    if (!set || set->num_points < 0 || set->num_facets < 0 || (set->num_facets > 0 && !set->facets) ||
        (set->num_points > 0 && (!set->uv || !set->points)) || edge_uv.size() % 2 != 0)
        return -1;
    int32_t taken = 0;
    std::vector<int32_t> moved;
    std::vector<double> old_uv;
    try {
        rim_mesh m;
        // Room for what the stitching adds, so that the lists seldom move:
        // each edge point put in adds a point, a triangle and a boundary
        // side, and the fills add about a triangle per point taken off.
        const size_t added = edge_uv.size() / 2;
        const size_t room = static_cast<size_t>(set->num_facets) + static_cast<size_t>(set->num_points) + added;
        m.tris.reserve(room);
        m.record_of.reserve(room);
        m.rims_of.reserve(room);
        for (int32_t i = 0; i < set->num_facets; ++i) {
            const facet_record& f = set->facets[i];
            if (!is_triangle_record(f)) continue;
            const std::array<int32_t, 3> c = {f.vertices[1], f.vertices[2], f.vertices[3]};
            for (int32_t v : c)
                if (v < 0 || v >= set->num_points) return -1;
            m.tris.push_back(c);
            m.record_of.push_back(i);
            m.rims_of.push_back({-1, -1, -1});
        }
        if (m.tris.empty()) return 0;
        const size_t given = m.tris.size();
        m.around.reserve(static_cast<size_t>(set->num_points) + added);
        m.around.resize(static_cast<size_t>(set->num_points));
        for (size_t t = 0; t < m.tris.size(); ++t)
            for (int32_t v : m.tris[t]) m.around.push(v, static_cast<int32_t>(t));
        // Points on a pole side are anchors: they are one point in space.
        std::vector<char> anchor;
        anchor.reserve(static_cast<size_t>(set->num_points) + added);
        anchor.assign(anchors.begin(), anchors.end());
        anchor.resize(static_cast<size_t>(set->num_points), 0);
        for (int32_t v = 0; v < set->num_points; ++v)
            if (pole_code(pole, v) != 0) anchor[static_cast<size_t>(v)] = 1;
        find_rim(&m);
        m.rim.reserve(m.rim.size() + added);
        m.rim_tri.reserve(m.rim.size() + added);
        const double sense = mesh_sense(*set, m);
        const int32_t flips = unfold_improper_rim_triangles(*set, &m, pole, sense);
        put_in_edge_points(set, &m, edge_uv, pole, sense, &anchor);
        taken = stitch_chains(set, &m, anchor, pole, sense, &moved, &old_uv);

        // The records: the triangles in their order, those made here taking
        // the normal and surface of the record they came from. Triangles made
        // here are only ever appended.
        if (m.tris.size() == given && flips == 0) return 0;
        std::vector<facet_record> out;
        std::vector<int32_t*> made;   // lists of the records made here, released if memory runs out
        auto release_made = [&made]() {
            for (int32_t* v : made) std::free(v);
        };
        try {
            out.reserve(m.tris.size() + static_cast<size_t>(set->num_facets));
            for (size_t t = 0; t < m.tris.size(); ++t) {
                const int32_t r = m.record_of[t];
                facet_record rec = set->facets[r >= 0 ? r : ~r];
                if (r < 0) {
                    rec.vertices = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
                    rec.vertex_normals = nullptr;
                    if (!rec.vertices) throw std::bad_alloc();
                    made.push_back(rec.vertices);
                    rec.vertices[0] = 3;
                }
                out.push_back(rec);
            }
            for (int32_t i = 0; i < set->num_facets; ++i)
                if (!is_triangle_record(set->facets[i])) out.push_back(set->facets[i]);
        } catch (const std::bad_alloc&) {
            release_made();
            throw;
        }
        auto* array = static_cast<facet_record*>(std::malloc(sizeof(facet_record) * (out.size() + 1)));
        if (!array) {
            release_made();
            throw std::bad_alloc();
        }
        // Nothing fails from here on: the corners go into the lists.
        for (size_t t = 0; t < m.tris.size(); ++t) std::copy(m.tris[t].begin(), m.tris[t].end(), out[t].vertices + 1);
        std::copy(out.begin(), out.end(), array);
        std::free(set->facets);
        set->facets = array;
        set->num_facets = static_cast<int32_t>(out.size());
        set->alloc_facets = set->num_facets;
    } catch (const std::bad_alloc&) {
        // The triangles are as they were: the moved points go back.
        put_back(set, moved, old_uv);
        log_error("Memory allocation error - boundary points between edge points left in place\n");
        return -1;
    }
    return taken;
}
