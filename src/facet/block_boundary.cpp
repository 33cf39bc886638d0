#include "facet/block_boundary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "facet/boundary_crossing_repair.h"
#include "facet/grid_boundary_polygon.h"
#include "geometry/finite_values.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"

namespace {

constexpr int64_t kMaxBoundaryPoints = INT32_MAX / 4;   // keeps 2 x D + 1 words and 2 x D doubles in range
constexpr double kAxisFraction = 1e-6;                   // of the grid range: a segment along a grid axis
constexpr double kLineClearance = 0.01;                  // of the outer grid spacings: too near a segment end
constexpr double kStrayFraction = 0.25;                  // of the chord tolerance: a crossing worth a point
constexpr double kProjectTolerance = 1e-5;
constexpr int kCorrectionPasses = 3;
constexpr int kGrowthPoints = 20;                        // room added when the polygon arrays are full

// The offset and word arrays follow the point count: 2 doubles and 2 words
// per point, one word more for the single-facet verdict.
void fit_point_arrays(block_boundary* b) {
    const size_t n = static_cast<size_t>(std::max(b->num_points, 0));
    b->points.resize(2 * n);
    b->flags.resize(n);
    b->offset.resize(2 * n, 0.0);
    b->words.resize(2 * n + 1, 0);
}

// Abs of an edge start (the first loop's first edge is 0, the others' first
// edges are negated).
int32_t start_of(int32_t s) { return s < 0 ? -s : s; }

// Edge k begins a loop: the first edge, or one whose start is negated.
bool begins_loop(const block_boundary& b, int k) { return k == 0 || b.edge_starts[static_cast<size_t>(k)] < 0; }

// One past the last polygon point of edge k: the next edge's start within the
// same loop, else the end of the loop that holds the edge.
int32_t edge_end(const block_boundary& b, int k) {
    if (k + 1 < b.num_edges && !begins_loop(b, k + 1)) return start_of(b.edge_starts[static_cast<size_t>(k + 1)]);
    int32_t s = start_of(b.edge_starts[static_cast<size_t>(k)]);
    while (s > 0 && b.flags[static_cast<size_t>(s)] != -1) --s;
    return boundary_loop_end(b, s);
}

// The point that replaces the crossing of segments a0-a1 and b0-b1: the
// intersection of their lines, or the midpoint of the shorter one (the later
// one when both are equally long) when the lines give no sound intersection.
void crossing_replacement(const double* a0, const double* a1, const double* b0, const double* b1, double out[2]) {
    double ta = 0.0, tb = 0.0, u = 0.0, v = 0.0;
    if (intersect_uv_segments(a0[0], a0[1], a1[0], a1[1], b0[0], b0[1], b1[0], b1[1], &ta, &tb, &u, &v) == 1) {
        out[0] = u;
        out[1] = v;
        return;
    }
    const double la = std::hypot(a1[0] - a0[0], a1[1] - a0[1]);
    const double lb = std::hypot(b1[0] - b0[0], b1[1] - b0[1]);
    const double* p = la < lb ? a0 : b0;
    const double* q = la < lb ? a1 : b1;
    out[0] = 0.5 * (p[0] + q[0]);
    out[1] = 0.5 * (p[1] + q[1]);
}

// Cuts the run of points first .. last (absolute indices, all of one loop)
// out of the polygon; edges that lay wholly in the run leave the edge lists,
// an edge that began in the run begins at the point after it.
void cut_run(block_boundary* b, int32_t first, int32_t last) {
    const int32_t removed = last - first + 1;
    std::vector<int32_t> starts, records;
    starts.reserve(b->edge_starts.size());
    records.reserve(b->edge_records.size());
    for (int k = 0; k < b->num_edges; ++k) {
        const int32_t s = b->edge_starts[static_cast<size_t>(k)];
        const int32_t a = start_of(s);
        int32_t moved = a;
        if (a >= first && a <= last) {
            if (edge_end(*b, k) - 1 <= last) continue;   // every point of the edge is gone
            moved = first;
        } else if (a > last) {
            moved = a - removed;
        }
        starts.push_back(s < 0 ? -moved : moved);
        records.push_back(b->edge_records[static_cast<size_t>(k)]);
    }
    b->points.erase(b->points.begin() + 2 * first, b->points.begin() + 2 * (last + 1));
    b->flags.erase(b->flags.begin() + first, b->flags.begin() + last + 1);
    b->num_points -= removed;
    b->edge_starts.swap(starts);
    b->edge_records.swap(records);
    b->num_edges = static_cast<int32_t>(b->edge_starts.size());
}

// Cuts the first self-crossing out of the loop that starts at point s. true
// when it cut one.
bool cut_first_crossing(block_boundary* b, int32_t s) {
    const int32_t e = boundary_loop_end(*b, s);
    int i = 0, j = 0;
    if (loop_self_crossing(b->points.data() + 2 * s, e - s, &i, &j) == 0) return false;
    const double* P = b->points.data();
    const int32_t a0 = s + i, a1 = s + i + 1, c0 = s + j, c1 = j + 1 < e - s ? s + j + 1 : s;
    double X[2];
    crossing_replacement(P + 2 * a0, P + 2 * a1, P + 2 * c0, P + 2 * c1, X);
    cut_run(b, s + i + 2, s + j);   // the run lies behind a1
    b->points[2 * static_cast<size_t>(a1)] = X[0];
    b->points[2 * static_cast<size_t>(a1) + 1] = X[1];
    return true;
}

// ---- Refinement at u lines ----

struct segment_view {
    int32_t from, to;           // polygon indices of the segment's ends
    int32_t insert_at;          // where the first new point goes
};

// Room for one more point in every polygon array; false (nothing changed)
// when memory runs out.
bool room_for_point(block_boundary* b) {
    try {
        const size_t n = static_cast<size_t>(b->num_points);
        const size_t want = n + kGrowthPoints;
        if (b->points.capacity() < 2 * n + 2) b->points.reserve(2 * want);
        if (b->flags.capacity() < n + 1) b->flags.reserve(want);
        if (b->offset.capacity() < 2 * n + 2) b->offset.reserve(2 * want);
        if (b->words.capacity() < 2 * n + 3) b->words.reserve(2 * want + 1);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Inserts (u, v) at polygon index at with flag 1; edge starts at or behind
// it move up by one. The arrays have room (room_for_point).
void insert_point(block_boundary* b, int32_t at, const double uv[2]) {
    b->points.insert(b->points.begin() + 2 * at, uv, uv + 2);
    b->flags.insert(b->flags.begin() + at, 1);
    ++b->num_points;
    fit_point_arrays(b);
    for (int k = 0; k < b->num_edges; ++k) {
        int32_t& s = b->edge_starts[static_cast<size_t>(k)];
        const int32_t a = start_of(s);
        if (a >= at) s = s < 0 ? -(a + 1) : a + 1;
    }
}

// Segments that end at the single polygon point of an edge that kept one
// point of more than two are not refined: marks per point index.
std::vector<char> unrefined_segment_ends(const block_boundary& b, const facet_edge_record* edges, int num_records) {
    std::vector<char> skip(static_cast<size_t>(b.num_points), 0);
    for (int k = 0; k < b.num_edges; ++k) {
        const int32_t s = start_of(b.edge_starts[static_cast<size_t>(k)]);
        const int32_t r = b.edge_records[static_cast<size_t>(k)];
        if (s >= b.num_points || r < 0 || r >= num_records) continue;
        if (edge_end(b, k) - s == 1 && edges[r].npts > 2) skip[static_cast<size_t>(s)] = 1;
    }
    return skip;
}

// Foot of point P on the line S0 + t (S1 - S0): its parameter and the point.
double foot_on_chord(const double S0[3], const double S1[3], const double P[3], double foot[3]) {
    const double d[3] = {S1[0] - S0[0], S1[1] - S0[1], S1[2] - S0[2]};
    const double w[3] = {P[0] - S0[0], P[1] - S0[1], P[2] - S0[2]};
    const double dd = dot3(d, d);
    const double t = dd > 0.0 ? dot3(w, d) / dd : 0.0;
    for (int c = 0; c < 3; ++c) foot[c] = S0[c] + t * d[c];
    return t;
}

// Moves the straight crossing (uL, v) of a u line towards the surface point
// whose v iso-direction meets the chord S0-S1: three passes of projecting the
// current chord point onto the surface and sliding it along the chord to
// where the surface's v direction through the foot meets it. false when an
// evaluation fails or the result is not a number.
bool correct_crossing(gco_data* slots, int32_t surface, const double S0[3], const double S1[3], double uL,
                      double chord_point[3], double uv[2]) {
    for (int pass = 0; pass < kCorrectionPasses; ++pass) {
        double rec[9];
        double guess[2] = {uv[0], uv[1]};
        if (project_point_to_gco_surface(chord_point, slots, surface, kProjectTolerance, 1, 0, rec, guess) != 0 ||
            !all_finite(rec, 9) || !all_finite(guess, 2)) {
            guess[0] = uL;
            guess[1] = uv[1];
            if (eval_gco_surface_derivs(slots, surface, 1, guess, rec) != 0 || !all_finite(rec, 9)) return false;
        }
        uv[0] = guess[0];
        uv[1] = guess[1];
        const double along[3] = {rec[0] + rec[6], rec[1] + rec[7], rec[2] + rec[8]};
        double meet[3];
        if (boundary_crossing_point(S0, S1, rec, along, meet) == 0 && all_finite(meet, 3)) {
            copy_vector3(meet, chord_point);
        } else {
            foot_on_chord(S0, S1, rec, chord_point);
        }
    }
    return all_finite(uv, 2);
}

// Refines one segment; returns the number of points inserted, or -1 when
// memory ran out (the polygon is as it was before the failing crossing).
int refine_segment(gco_data* slots, const facet_surface_block* block, double chord_tol, double Ru, double Rv,
                   block_boundary* b, const segment_view& seg) {
    const double u0 = b->points[2 * static_cast<size_t>(seg.from)], v0 = b->points[2 * static_cast<size_t>(seg.from) + 1];
    const double u1 = b->points[2 * static_cast<size_t>(seg.to)], v1 = b->points[2 * static_cast<size_t>(seg.to) + 1];
    const double du = u1 - u0, dv = v1 - v0;
    if (!(std::fabs(du) > kAxisFraction * Ru) || !(std::fabs(dv) > kAxisFraction * Rv)) return 0;
    int iu0 = 0, iu1 = 0, iv0 = 0, iv1 = 0;
    grid_index_range(block, u0, v0, u1, v1, &iu0, &iu1, &iv0, &iv1);
    if (!(iu0 < iu1)) return 0;
    const double* U = block->uvals;
    const double h = kLineClearance * std::min(U[iu0 + 1] - U[iu0], U[iu1] - U[iu1 - 1]);
    if (!(std::fabs(du) > h)) return 0;

    bool have_ends = false;
    double S[6], S0[3], S1[3];
    int added = 0;
    double last_u = u0;
    const int step = du > 0.0 ? 1 : -1;
    for (int L = step > 0 ? iu0 : iu1; step > 0 ? L <= iu1 : L >= iu0; L += step) {
        const double uL = U[L];
        if (!(std::min(u0, u1) < uL && uL < std::max(u0, u1))) continue;
        if (!(std::fabs(uL - u0) > h && std::fabs(uL - u1) > h)) continue;
        double uv[2] = {uL, v0 + (uL - u0) / du * dv};
        if (!have_ends) {
            const double ends[4] = {u0, v0, u1, v1};
            if (eval_gco_surface(slots, block->surfid, 2, ends, S) != 0 || !all_finite(S, 6)) return added;
            copy_vector3(S, S0);
            copy_vector3(S + 3, S1);
            have_ends = true;
        }
        double Sc[3];
        if (eval_gco_surface(slots, block->surfid, 1, uv, Sc) != 0 || !all_finite(Sc, 3)) continue;
        double chord_point[3];
        const double t = foot_on_chord(S0, S1, Sc, chord_point);
        double gap = 0.0;
        point_distance(Sc, chord_point, &gap);
        if (!(gap > kStrayFraction * chord_tol) || !(t > 0.0 && t < 1.0)) continue;
        const double straight[2] = {uv[0], uv[1]};
        if (!correct_crossing(slots, block->surfid, S0, S1, uL, chord_point, uv)) continue;
        // The corrected point must stay on this stretch of the segment: past
        // the point added before it, short of the next u line (or the
        // segment's end) and within the segment's v span. A projection that
        // slid beyond would fold the boundary back on itself; the straight
        // crossing, a surface point on the segment, is taken instead.
        const int next = L + step;
        const double bound = next >= 0 && next < block->nuvals ? U[next] : u1;
        const double ahead = step > 0 ? std::min(bound, u1) : std::max(bound, u1);
        const bool on_stretch = (uv[0] - last_u) * step > 0.0 && (ahead - uv[0]) * step > 0.0 &&
                                uv[1] >= std::min(v0, v1) && uv[1] <= std::max(v0, v1);
        if (!on_stretch) {
            uv[0] = straight[0];
            uv[1] = straight[1];
        }
        if (!room_for_point(b)) return -1;
        insert_point(b, seg.insert_at + added, uv);
        last_u = uv[0];
        ++added;
    }
    return added;
}

// The body of collect_block_boundary once its arguments are checked.
int collect_polygon(const facet_surface_block* block, int block_index, const facet_edge_record* edges,
                    int num_records, block_boundary* out) {
    const int total = block_edge_count(block);
    if (total == 0) return 0;   // no loop edges: an empty polygon
    std::vector<int32_t> records(static_cast<size_t>(total)), halves(records), directions(records), starts(records);
    if (order_face_edges(block, block_index, total, edges, num_records, records.data(), halves.data(),
                         directions.data(), starts.data()) != 0)
        return -1;
    int64_t capacity = 0;
    for (int k = 0; k < total; ++k) capacity += edges[records[static_cast<size_t>(k)]].npts;
    if (capacity > kMaxBoundaryPoints) {
        log_error("Error in boundary polygon of surface with gco id %d - %lld boundary points\n", block->surfid,
                  static_cast<long long>(capacity));
        return -1;
    }
    const size_t D = static_cast<size_t>(capacity);
    out->points.assign(2 * D, 0.0);
    out->flags.assign(D, 0);
    out->edge_starts.assign(static_cast<size_t>(total), 0);
    std::vector<int32_t> point_ids(D, 0);
    int nv = 0;
    double area = 0.0;
    if (build_grid_boundary_polygon(block, edges, records.data(), halves.data(), directions.data(), starts.data(),
                                    static_cast<int>(capacity), &nv, out->points.data(), out->flags.data(),
                                    point_ids.data(), out->edge_starts.data(), &area) != 0)
        return -1;
    for (int k = 0; k < total; ++k) {
        const facet_edge_record& e = edges[records[static_cast<size_t>(k)]];
        const double* uv = e.uv + halves[static_cast<size_t>(k)];
        for (int i = 1; i + 1 < e.npts; ++i) out->edge_uv.insert(out->edge_uv.end(), {uv[2 * i], uv[2 * i + 1]});
    }
    out->edge_records.swap(records);
    out->num_points = nv;
    out->num_edges = total;
    out->area_sum = area;
    fit_point_arrays(out);
    out->num_loops = static_cast<int32_t>(std::count(out->flags.begin(), out->flags.end(), -1));
    return 0;
}

}  // namespace

int collect_block_boundary(const facet_surface_block* block, int block_index, const facet_edge_record* edges,
                           int num_records, block_boundary* out) {
    *out = block_boundary{};
    if (!block || block->ndom < 0 || (block->ndom > 0 && !block->nedges) || (num_records > 0 && !edges)) {
        log_error("Error in boundary polygon of surface block %d - no loop data\n", block_index);
        return -1;
    }
    try {
        if (collect_polygon(block, block_index, edges, num_records, out) == 0) return 0;
    } catch (const std::bad_alloc&) {
        log_error("Memory allocation error - boundary polygon of surface with gco id %d\n", block->surfid);
    }
    *out = block_boundary{};
    return -1;
}

void remove_boundary_self_crossings(block_boundary* boundary) {
    block_boundary& b = *boundary;
    if (b.num_points < 4 || b.points.size() < 2 * static_cast<size_t>(b.num_points) ||
        b.flags.size() < static_cast<size_t>(b.num_points) || b.edge_records.size() != b.edge_starts.size() ||
        b.edge_starts.size() != static_cast<size_t>(b.num_edges))
        return;
    // Every cut removes at least one point, so this ends after at most
    // num_points cuts.
    try {
        bool cut = true;
        while (cut) {
            cut = false;
            for (int32_t s = 0; s < b.num_points && !cut; s = boundary_loop_end(b, s)) cut = cut_first_crossing(&b, s);
        }
    } catch (const std::bad_alloc&) {
        // A cut makes its new edge lists before it changes anything.
        log_error("Memory allocation error - self-crossings of a boundary polygon left in place\n");
    }
    fit_point_arrays(&b);
}

int orient_boundary(block_boundary* boundary) {
    block_boundary& b = *boundary;
    if (!(b.area_sum > 0.0)) return 1;
    const size_t n = static_cast<size_t>(std::max(b.num_points, 0));
    if (b.points.size() < 2 * n || b.flags.size() < n || b.edge_starts.size() != static_cast<size_t>(b.num_edges) ||
        b.edge_records.size() != b.edge_starts.size())
        return 1;
    std::vector<int32_t> ids;
    try {
        ids.assign(n, 0);
    } catch (const std::bad_alloc&) {
        log_error("Memory allocation error - boundary polygon left unturned\n");
        return 1;
    }
    reverse_boundary_loops(b.points.data(), b.flags.data(), ids.data(), b.num_points, b.edge_starts.data(),
                           b.num_edges);
    // A turned loop meets its edges in the opposite order: the edge that
    // closed it now opens it at the loop's first point.
    for (int k = 0; k < b.num_edges;) {
        int e = k + 1;
        while (e < b.num_edges && !begins_loop(b, e)) ++e;
        std::reverse(b.edge_records.begin() + k, b.edge_records.begin() + e);
        k = e;
    }
    b.area_sum = -b.area_sum;
    return -1;
}

void refine_boundary_at_u_lines(gco_data* slots, const facet_surface_block* block, const facet_edge_record* edges,
                                int num_records, double chord_tol, block_boundary* boundary) {
    block_boundary& b = *boundary;
    if (!block || block->nuvals < 2 || block->nvvals < 1 || !block->uvals || !block->vvals || b.num_points < 2 ||
        !(chord_tol > 0.0) || b.points.size() < 2 * static_cast<size_t>(b.num_points) ||
        b.flags.size() < static_cast<size_t>(b.num_points) || b.edge_records.size() != b.edge_starts.size() ||
        b.edge_starts.size() != static_cast<size_t>(b.num_edges))
        return;
    // A grid whose u values do not rise (the grid stage reports those) would
    // give the same crossing once per repeated line.
    if (!all_finite(block->uvals, static_cast<size_t>(block->nuvals)) ||
        !all_finite(block->vvals, static_cast<size_t>(block->nvvals)))
        return;
    for (int32_t i = 1; i < block->nuvals; ++i)
        if (!(block->uvals[i] > block->uvals[i - 1])) return;
    const double Ru = block->uvals[block->nuvals - 1] - block->uvals[0];
    const double Rv = block->vvals[block->nvvals - 1] - block->vvals[0];
    const std::vector<char> skip = unrefined_segment_ends(b, edges, num_records);
    // Walk the original points; `shift` counts the points inserted so far,
    // all of them behind the point being looked at.
    const int32_t n = static_cast<int32_t>(skip.size());
    int32_t shift = 0;
    int32_t loop_first = 0;       // original index of the current loop's first point
    int32_t loop_first_now = 0;   // its index in the polygon as it is now
    for (int32_t i = 0; i < n; ++i) {
        if (b.flags[static_cast<size_t>(i + shift)] == -1) {
            loop_first = i;
            loop_first_now = i + shift;
        }
        const bool last_of_loop = i + 1 == n || b.flags[static_cast<size_t>(i + shift + 1)] == -1;
        if (skip[static_cast<size_t>(last_of_loop ? loop_first : i + 1)]) continue;
        const int32_t from = i + shift;
        const int32_t to = last_of_loop ? loop_first_now : from + 1;
        if (to == from) continue;
        const segment_view seg{from, to, from + 1};
        const int added = refine_segment(slots, block, chord_tol, Ru, Rv, &b, seg);
        if (added < 0) {
            log_error("Memory allocation error - boundary refinement of surface with gco id %d stopped\n",
                      block->surfid);
            break;
        }
        shift += added;
    }
    fit_point_arrays(&b);
}
