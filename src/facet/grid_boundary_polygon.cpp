/*
 * Turns the edge records of one face into (u, v) loops. order_face_edges comes first: its records,
 * halves, directions and starts drive both polygon builders, which read step i of an edge at point
 * starts + step * i within the half of uv that halves selects. build_grid_boundary_polygon thins
 * iso edges and merges junctions by tolerance, while collect_boundary_polygon keeps every point
 * except each edge's last. Both mark loops through flags and negated edge starts, the form
 * reverse_boundary_loops works on in place. The functions share no state beyond the arrays passed
 * to them.
 */
#include "facet/grid_boundary_polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"

namespace {

// The grid tolerance is itself a tenth of the grid range, so for u values from 0 to 2 it is 0.2,
// an edge is iso-u within 2e-6, and the tight junction limit is 2e-4.
constexpr double kIsoFraction = 1e-5;        // of the grid tolerance: an edge is iso within this
constexpr double kIsoJunction = 1e-3;        // of the grid tolerance: across an iso edge's junction
constexpr double kMinSegment = 1e-5;         // shorter (u, v) segments have no direction
constexpr double kParallelSine = 0.001;      // segments closer to parallel do not intersect

int first_point(const facet_edge_record& e) { return e.ipts[0]; }
int last_point(const facet_edge_record& e) { return e.ipts[e.npts - 1]; }

// The range test has to come first, since it guards the array access. At least two points are
// required so that first_point and last_point name different positions of the list.
bool record_usable(const facet_edge_record* edges, int num_records, int r) {
    return r >= 0 && r < num_records && edges[r].npts >= 2 && edges[r].ipts && edges[r].uv;
}

// Grid tolerances of the block in u (index 0) and v: a tenth of the range of
// its grid values, 0.1 without a grid.
void grid_tolerances(const facet_surface_block* block, double tol[2]) {
    // Relies on ascending grid values. A single grid value gives tolerance 0: the strict junction
    // tests then never hold, while the iso test, which uses <=, still accepts exactly equal
    // values.
    tol[0] = block->nuvals >= 1 && block->uvals ? 0.1 * (block->uvals[block->nuvals - 1] - block->uvals[0]) : 0.1;
    tol[1] = block->nvvals >= 1 && block->vvals ? 0.1 * (block->vvals[block->nvvals - 1] - block->vvals[0]) : 0.1;
}

// Last index i >= 1 of the values below lo (0 when none) and first index
// i >= 1 of those above hi (n - 1 when none).
void index_range(const double* vals, int n, double lo, double hi, int* first, int* last) {
    if (n < 1 || !vals) {
        *first = *last = 0;
        return;
    }
    *first = 0;
    // Both comparisons are strict, so a bound lying on a grid line moves out to the next one. With
    // values 0, 1, 2, 3 and lo = hi = 2, first is 1 and last is 3.
    for (int i = 1; i < n; ++i) {
        if (vals[i] < lo) *first = i;
    }
    *last = n - 1;
    for (int i = 1; i < n; ++i) {
        if (vals[i] > hi) {
            *last = i;
            break;
        }
    }
}

}  // namespace

int block_edge_count(const facet_surface_block* block) {
    if (!block || block->ndom <= 0 || !block->nedges) return 0;
    int64_t total = 0;
    // A negative edge count adds nothing here. The other loops over nedges clamp in the same way,
    // so their running offsets stay in step with this total.
    for (int32_t d = 0; d < block->ndom; ++d) total += std::max(block->nedges[d], 0);
    // Callers address up to twice this count in block->edges (ids, then record indices), so a
    // total whose double would not fit 32 bits is reported as 0.
    return total > INT32_MAX / 2 ? 0 : static_cast<int>(total);
}

// Compares point-store indices, not coordinates. Say A runs from 4 to 7 with direction +1: a B
// from 9 to 7 matches at 7 and gets -1; a B from 4 to 9 misses 7, so A turns to -1 and B gets +1.
int link_edge_ends(const facet_edge_record* edges, int a, int b, int32_t* dir_a, int32_t* dir_b) {
    const facet_edge_record& A = edges[a];
    const facet_edge_record& B = edges[b];
    const int a0 = first_point(A), a1 = last_point(A), b0 = first_point(B), b1 = last_point(B);
    // The end A is given first, then its other end (A turned round). A closed
    // edge meets at its given end and keeps its direction.
    const int32_t given = *dir_a < 0 ? -1 : 1;
    const int ends[2] = {given < 0 ? a0 : a1, given < 0 ? a1 : a0};
    // A closed B meets A at either end: it keeps the direction it came with.
    for (int k = 0; k < 2; ++k) {
        const int32_t along = k == 0 ? given : -given;
        if (ends[k] != b0 && ends[k] != b1) continue;
        *dir_a = along;
        // When both ends of B are the same point, the match says nothing about its direction, so
        // the caller's value stays.
        if (b0 != b1) *dir_b = ends[k] == b0 ? 1 : -1;
        return 0;
    }
    return -1;
}

// The seam case must be tested first. Otherwise the second use of an edge with this block on both
// sides would also get side 0 and read the same (u, v) pairs again.
int block_edge_side(const facet_edge_record& e, int bi, int seen) {
    if (e.face_block[0] == bi && e.face_block[1] == bi) return seen > 0 ? 1 : 0;
    if (e.face_block[0] == bi) return 0;
    if (e.face_block[1] == bi) return 1;
    return -1;
}

int order_face_edges(const facet_surface_block* block, int block_index, int num_edges,
                     const facet_edge_record* edges, int num_records, int32_t* records, int32_t* halves,
                     int32_t* directions, int32_t* starts) {
    const int total = block_edge_count(block);
    if (num_edges != total || !block->edges) {
        log_error("Sorting error - face data %d incorrectly", block_index);
        log_continue(" aligned with edges %d\n", num_edges);
        return -1;
    }
    // The second half of block->edges holds record indices, so entry k is read at total + k.
    for (int k = 0; k < total; ++k) {
        const int r = block->edges[total + k];
        records[k] = r;
        int side = -1;
        if (record_usable(edges, num_records, r)) {
            int seen = 0;
            // Counts how often this record already occurred in the face; records[0 .. k - 1] are
            // filled by now, which is why the entry is stored before the side is chosen.
            for (int j = 0; j < k; ++j) seen += records[j] == r ? 1 : 0;
            side = block_edge_side(edges[r], block_index, seen);
        }
        if (side < 0) {
            log_error("Sorting error - face data %d incorrectly", block_index);
            log_continue(" aligned with edges %d\n", r);
            return -1;
        }
        // Each side takes 2 x npts doubles in uv: with 5 points, the second side begins at offset
        // 10.
        halves[k] = side == 0 ? 0 : 2 * edges[r].npts;
        // First guess from the curve parameters at the edge's ends on this side: rising gives +1,
        // falling or equal gives -1. The link checks below may overrule it.
        directions[k] = edges[r].tpt[2 * side + 1] > edges[r].tpt[2 * side] ? 1 : -1;
    }
    // Link checks, loop by loop. Every loop is checked and any failed loop
    // fails the face: the tracing cannot follow a loop whose edges do not meet.
    bool failed = false;
    int at = 0;
    for (int32_t d = 0; d < block->ndom; ++d) {
        const int n = std::max(block->nedges[d], 0);
        // Loops of one or two edges skip the link check and keep the directions taken from tpt.
        if (n >= 3) {
            int32_t before = directions[at + 1];
            // Only this first pair may turn its leading edge, because nothing before it in the
            // loop has fixed that direction yet.
            if (link_edge_ends(edges, records[at], records[at + 1], &directions[at], &directions[at + 1]) != 0) {
                failed = true;
            } else {
                if (directions[at + 1] != before)
                    log_error("it discrepancy curve %d face %d\n", edges[records[at + 1]].curvid, block_index);
                for (int k = at + 2; k < at + n; ++k) {
                    // Works on copies because the predecessor is already tied to the edge before
                    // it. If the two meet only by turning the predecessor, prev comes back changed
                    // and the loop fails.
                    int32_t prev = directions[k - 1];
                    int32_t dir = directions[k];
                    if (link_edge_ends(edges, records[k - 1], records[k], &prev, &dir) != 0 ||
                        prev != directions[k - 1]) {
                        failed = true;
                        break;
                    }
                    if (dir != directions[k]) {
                        log_error("it discrepancy curve %d face %d\n", edges[records[k]].curvid, block_index);
                        directions[k] = dir;
                    }
                }
            }
        }
        at += n;
    }
    // Must follow the link checks, since turning an edge also moves its starting point to the
    // other end.
    for (int k = 0; k < total; ++k) starts[k] = directions[k] < 0 ? edges[records[k]].npts - 1 : 0;
    if (failed) {
        log_error("  Error on boundary of surface with gco id %d ", block->surfid);
        log_continue(" - constituent edges non-continuous\n");
        return -1;
    }
    return 0;
}

// Both counts are zeroed on entry and set again only at the end, so after a failure they read 0
// even though the arrays may be partly filled.
int build_grid_boundary_polygon(const facet_surface_block* block, const facet_edge_record* edges,
                                const int32_t* records, const int32_t* halves, const int32_t* directions,
                                const int32_t* starts, int capacity, int* num_vertices, double* points,
                                int32_t* loop_flags, int32_t* point_indices, int32_t* edge_starts,
                                double* area_sum) {
    *num_vertices = 0;
    *area_sum = 0.0;
    double tol[2];
    grid_tolerances(block, tol);
    const bool plane = block->surface_type == GCO_PLANE;
    // Sums (u - u') (v + v') over successive points, which is minus twice the enclosed area for a
    // counter-clockwise loop. The unit square (0,0), (1,0), (1,1), (0,1) gives 0 + 0 - 2 + 0 = -2.
    double area = 0.0;
    int nv = 0;
    int at = 0;
    auto fail = [&](const char* why) {
        log_error("Error in boundary polygon of surface with gco id %d - %s\n", block->surfid, why);
        return -1;
    };
    for (int32_t d = 0; d < block->ndom; ++d) {
        const int n = std::max(block->nedges[d], 0);
        const int loop_first = nv;
        int prev_iso = 0;            // 1 iso-u, 2 iso-v, 0 neither, for the edge before
        double last_uv[2] = {0.0, 0.0};
        bool have_last = false;
        for (int k = at; k < at + n; ++k) {
            const facet_edge_record& e = edges[records[k]];
            const int np = e.npts;
            const int step = directions[k] < 0 ? -1 : 1;
            // Each start must match its direction, or the stepped index below would run outside
            // the edge's points.
            if (np < 2 || starts[k] != (step < 0 ? np - 1 : 0)) return fail("edge order out of step");
            const double* uv = e.uv + halves[k];
            auto u_of = [&](int i) { return uv[2 * (starts[k] + step * i)]; };
            auto v_of = [&](int i) { return uv[2 * (starts[k] + step * i) + 1]; };
            // Area sum and iso test over the edge's points.
            bool iso_u = true, iso_v = true;
            for (int i = 0; i < np; ++i) {
                const double u = u_of(i), v = v_of(i);
                if (!std::isfinite(u) || !std::isfinite(v)) return fail("(u, v) is not a number");
                // Uses every edge point, including those the polygon leaves out, so thinning iso
                // edges does not change the area.
                if (have_last) area += (u - last_uv[0]) * (v + last_uv[1]);
                last_uv[0] = u;
                last_uv[1] = v;
                have_last = true;
                // Measured from the edge's first point rather than the previous one, so a slow
                // drift cannot pass as iso.
                if (!(std::fabs(u - u_of(0)) <= tol[0] * kIsoFraction)) iso_u = false;
                if (!(std::fabs(v - v_of(0)) <= tol[1] * kIsoFraction)) iso_v = false;
            }
            // An edge constant in both directions has shrunk to a point in (u, v); like a curved
            // edge it counts as 0 and keeps all its points.
            const int iso = iso_u == iso_v ? 0 : (iso_u ? 1 : 2);
            // The edge's first point replaces the vertex before it where the two meet.
            if (k > at && nv > loop_first) {
                const double du = std::fabs(u_of(0) - points[2 * (nv - 1)]);
                const double dv = std::fabs(v_of(0) - points[2 * (nv - 1) + 1]);
                // On a plane the junction is merged whatever the distance. Elsewhere two edges may
                // share a 3D point yet lie apart in (u, v), as across the seam of a periodic
                // surface, and then both vertices stay.
                bool replace = plane;
                if (!replace) {
                    // After an iso-u edge the u values must agree a thousand times more closely
                    // than v, so that replacing its end does not tilt the straight edge. The iso-v
                    // case mirrors this.
                    if (prev_iso == 1) replace = du < tol[0] * kIsoJunction && dv < tol[1];
                    else if (prev_iso == 2) replace = du < tol[0] && dv < tol[1] * kIsoJunction;
                    else replace = du < tol[0] && dv < tol[1];
                }
                // Stepping back lets the next write overwrite the old end. Every edge writes at
                // least two vertices, so the previous edge keeps its start.
                if (replace) --nv;
            }
            // Taken after the possible step back, so a merged junction is the start of this edge.
            // The very first edge gets -0, which is plain 0, so edge 0 has to be treated as a loop
            // start without looking at its sign.
            edge_starts[k] = k == at ? -nv : nv;
            const int count = iso != 0 ? 2 : np;
            if (nv + count > capacity) return fail("more vertices than room");
            for (int c = 0; c < count; ++c) {
                // An iso edge contributes only its points 0 and np - 1.
                const int i = iso != 0 && c == 1 ? np - 1 : c;
                points[2 * nv] = u_of(i);
                points[2 * nv + 1] = v_of(i);
                point_indices[nv] = e.ipts[starts[k] + step * i];
                loop_flags[nv] = 1;
                ++nv;
            }
            prev_iso = iso;
        }
        at += n;
        if (nv > loop_first) {
            const double* first = points + 2 * loop_first;
            const double* last = points + 2 * (nv - 1);
            // Close the loop in the area sum from its last point back to its first.
            area += (first[0] - last_uv[0]) * (first[1] + last_uv[1]);
            // Drops the closing vertex when it falls on the loop's first one within the full grid
            // tolerance; a loop never shrinks below one vertex.
            if (nv - 1 > loop_first && std::fabs(last[0] - first[0]) < tol[0] && std::fabs(last[1] - first[1]) < tol[1])
                --nv;
            // Set last because the vertex writes above put 1 everywhere.
            loop_flags[loop_first] = -1;
        }
    }
    *num_vertices = nv;
    *area_sum = area;
    return 0;
}

// Needs no tolerances: it relies on consecutive edges sharing their junction point, as
// order_face_edges checks for loops of three or more edges.
int collect_boundary_polygon(const facet_surface_block* block, const facet_edge_record* edges,
                             const int32_t* records, const int32_t* halves, const int32_t* directions,
                             const int32_t* starts, face_uv_boundary* out) {
    *out = face_uv_boundary{};
    const int total = block_edge_count(block);
    out->edge_starts.resize(static_cast<size_t>(total));
    double area = 0.0;
    int at = 0;
    for (int32_t d = 0; d < block->ndom; ++d) {
        const int n = std::max(block->nedges[d], 0);
        const size_t loop_first = out->point_indices.size();
        bool have_last = false;
        double last[2] = {0.0, 0.0};
        for (int k = at; k < at + n; ++k) {
            const facet_edge_record& e = edges[records[k]];
            const int np = e.npts;
            const int step = directions[k] < 0 ? -1 : 1;
            if (np < 2) {
                *out = face_uv_boundary{};
                return -1;
            }
            const int here = static_cast<int>(out->point_indices.size());
            out->edge_starts[static_cast<size_t>(k)] = k == at ? -here : here;
            const double* uv = e.uv + halves[k];
            for (int i = 0; i < np; ++i) {
                const int p = starts[k] + step * i;
                const double u = uv[2 * p], v = uv[2 * p + 1];
                if (have_last) area += (u - last[0]) * (v + last[1]);
                last[0] = u;
                last[1] = v;
                have_last = true;
                // The last point has already entered the area sum; only its vertex is left out, so
                // an edge of 5 points stores 4.
                if (i == np - 1) continue;   // the next edge's first point
                out->points.push_back(u);
                out->points.push_back(v);
                out->point_indices.push_back(e.ipts[p]);
                out->loop_flags.push_back(1);
            }
        }
        at += n;
        if (out->point_indices.size() > loop_first) {
            area += (out->points[2 * loop_first] - last[0]) * (out->points[2 * loop_first + 1] + last[1]);
            // The first loop keeps flag 1 at its first vertex, unlike in
            // build_grid_boundary_polygon. Code that splits loops must therefore take vertex 0 as
            // a start by itself.
            if (d > 0) out->loop_flags[loop_first] = -1;
        }
    }
    out->num_vertices = static_cast<int>(out->point_indices.size());
    out->num_edges = total;
    out->area_sum = area;
    return 0;
}

int build_face_uv_boundary(const facet_surface_block* block, int block_index, const facet_edge_record* edges,
                           int num_records, face_uv_boundary* out) {
    *out = face_uv_boundary{};
    const int total = block_edge_count(block);
    // The other three arrays are copied from the zero-filled records, which gives them the same
    // size.
    std::vector<int32_t> records(static_cast<size_t>(total)), halves(records), directions(records), starts(records);
    if (order_face_edges(block, block_index, total, edges, num_records, records.data(), halves.data(),
                         directions.data(), starts.data()) != 0)
        return -1;
    return collect_boundary_polygon(block, edges, records.data(), halves.data(), directions.data(), starts.data(), out);
}

void reverse_boundary_loops(double* points, const int32_t* loop_flags, int32_t* point_indices,
                            int num_vertices, int32_t* edge_starts, int num_edges) {
    // Vertex loops: [S, T) between flags -1.
    int e_first = 0;
    // S starts at 0 without a look at its flag, so the polygons of both builders work here. The
    // flags need no change, because each loop keeps its first vertex and its length.
    for (int S = 0; S < num_vertices;) {
        int T = S + 1;
        while (T < num_vertices && loop_flags[T] != -1) ++T;
        // Vertex i of the loop moves to S + T - i; vertex S is left out of the swaps.
        for (int i = S + 1, j = T - 1; i < j; ++i, --j) {
            std::swap(points[2 * i], points[2 * j]);
            std::swap(points[2 * i + 1], points[2 * j + 1]);
            std::swap(point_indices[i], point_indices[j]);
        }
        // Edges of this loop: from e_first up to the next negative start.
        if (e_first < num_edges) {
            int e_end = e_first + 1;
            while (e_end < num_edges && edge_starts[e_end] >= 0) ++e_end;
            std::reverse(edge_starts + e_first + 1, edge_starts + e_end);
            // A reversed edge starts where it used to end, which is the old start of the next
            // edge. With S = 0, T = 10 and starts 0, 3, 5, 8, the reversal gives 0, 8, 5, 3 and
            // this step 0, 2, 5, 7. The entries now follow the reversed edge order, so the entry
            // after the first belongs to the edge that was second to last.
            for (int k = e_first + 1; k < e_end; ++k) edge_starts[k] = S + T - edge_starts[k];
            e_first = e_end;
        }
        S = T;
    }
}

int intersect_uv_segments(double pu0, double pv0, double pu1, double pv1, double qu0, double qv0, double qu1,
                          double qv1, double* tp, double* tq, double* u, double* v) {
    const double pu = pu1 - pu0, pv = pv1 - pv0, qu = qu1 - qu0, qv = qv1 - qv0;
    const double L = std::sqrt(pu * pu + pv * pv), M = std::sqrt(qu * qu + qv * qv);
    // The negated comparisons also turn away NaN lengths, which a plain "less than" would let
    // through.
    if (!(L >= kMinSegment) || !(M >= kMinSegment)) return 0;
    const double cross = pu * qv - pv * qu;
    // The cross product over both lengths is the sine of the angle between the segments, so the
    // limit does not depend on their size.
    if (!(std::fabs(cross) / (L * M) >= kParallelSine)) return 0;
    // P0 + s P = Q0 + t Q, solved by Cramer's rule.
    const double wu = qu0 - pu0, wv = qv0 - pv0;
    // For P from (0,0) to (2,0) and Q from (1,-1) to (1,3), cross is 8 and w is (1,-1), giving s =
    // 4 / 8 = 0.5, t = 2 / 8 = 0.25 and the point (1,0). Callers that need a crossing inside both
    // segments must check that s and t lie in 0 .. 1.
    const double s = (wu * qv - wv * qu) / cross;
    const double t = (wu * pv - wv * pu) / cross;
    *tp = s;
    *tq = t;
    *u = pu0 + s * pu;
    *v = pv0 + s * pv;
    return 1;
}

void grid_index_range(const facet_surface_block* block, double u0, double v0, double u1, double v1, int* iu_first,
                      int* iu_last, int* iv_first, int* iv_last) {
    // The corners may come in any order, since the smaller and larger value are picked per
    // direction.
    index_range(block->uvals, block->nuvals, std::min(u0, u1), std::max(u0, u1), iu_first, iu_last);
    index_range(block->vvals, block->nvvals, std::min(v0, v1), std::max(v0, v1), iv_first, iv_last);
}
