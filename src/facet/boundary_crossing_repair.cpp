#include "facet/boundary_crossing_repair.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"
#include "facet/block_grid.h"
#include "facet/edge_uv_points.h"
#include "facet/grid_boundary_polygon.h"
#include "facet/grid_edge_points.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_eval.h"
#include "geometry/finite_values.h"

namespace {

constexpr int kMaxRepairPasses = 20;
constexpr double kCureDistance = 0.01;    // one-face cure: largest crossing-to-vertex distance, per unit
constexpr double kParallel = 1e-10;       // (d x e)^2 against |d|^2 |e|^2
constexpr double kEndSlack = 1e-6;        // crossing parameters this near a segment end are touches

// Whether segments P0-P1 and Q0-Q1 cross properly: not parallel, the
// parameters u (on P) and w (on Q) within the segments, and at least one of
// them clear of its segment's ends. u and w are set when they cross.
bool segments_cross(const double* P0, const double* P1, const double* Q0, const double* Q1, double* u, double* w) {
    const double d[2] = {P1[0] - P0[0], P1[1] - P0[1]};
    const double e[2] = {Q1[0] - Q0[0], Q1[1] - Q0[1]};
    const double cr = d[0] * e[1] - d[1] * e[0];
    const double dd = d[0] * d[0] + d[1] * d[1], ee = e[0] * e[0] + e[1] * e[1];
    if (!(cr * cr > kParallel * dd * ee)) return false;   // parallel, degenerate or not numbers
    const double q[2] = {Q0[0] - P0[0], Q0[1] - P0[1]};
    const double uu = (q[0] * e[1] - q[1] * e[0]) / cr;
    const double ww = (q[0] * d[1] - q[1] * d[0]) / cr;
    const bool u_in = uu >= 0.0 && uu <= 1.0, w_in = ww >= 0.0 && ww <= 1.0;
    const bool u_clear = uu > kEndSlack && uu < 1.0 - kEndSlack;
    const bool w_clear = ww > kEndSlack && ww < 1.0 - kEndSlack;
    if (!((w_in && u_clear) || (u_in && w_clear))) return false;
    *u = uu;
    *w = ww;
    return true;
}

const double* pt(const double* points, int i) { return points + 2 * static_cast<size_t>(i); }

// The (u, v) box of one segment of a closed polygon, with the segment's id.
struct segment_box {
    double lo[2], hi[2];
    int id;
};

// Boxes of the first `segments` segments of the polygon of count points
// (segment k from point k to point k + 1, the last point back to the first
// when segments is count), ids from first_id on. A segment with a coordinate
// that is not a finite number crosses nothing (segments_cross refuses it) and
// gets no box. Each box is widened by a billionth of the polygon's extent, so
// that rounding never hides a crossing that segments_cross would find.
void add_segment_boxes(const double* points, int count, int segments, int first_id, std::vector<segment_box>* boxes) {
    double extent = 0.0;
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 2; ++c)
            if (std::isfinite(points[2 * static_cast<size_t>(k) + c]))
                extent = std::max(extent, std::fabs(points[2 * static_cast<size_t>(k) + c]));
    const double pad = 1e-9 * extent + 1e-300;
    for (int k = 0; k < segments; ++k) {
        const double* P = pt(points, k);
        const double* Q = pt(points, (k + 1) % count);
        if (!std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(Q[0]) || !std::isfinite(Q[1])) continue;
        segment_box b;
        for (int c = 0; c < 2; ++c) {
            b.lo[c] = std::min(P[c], Q[c]) - pad;
            b.hi[c] = std::max(P[c], Q[c]) + pad;
        }
        b.id = first_id + k;
        boxes->push_back(b);
    }
}

// The boxes of a polygon's segments in the cells of a grid of about as many
// cells as boxes over their common extent: two boxes that overlap share the
// cell of the low corner of their overlap. A box that covers more than
// kMostBoxCells cells (a long segment across the polygon) is kept apart and
// met with every other box directly. Many points along one u or v line (an
// iso-parameter edge of a face) overlap each other all along that line in one
// coordinate; in the cells each meets only its neighbours.
constexpr int64_t kMostBoxCells = 16;

struct box_cells {
    int64_t side = 1;                                 // cells along each direction
    double lo[2] = {0, 0}, size[2] = {0, 0};          // the grid's low corner and cell size (0: one cell)
    std::vector<std::pair<int64_t, uint32_t>> uses;   // (cell, box), sorted
    std::vector<uint32_t> apart;                      // boxes met directly
    std::vector<char> is_apart;

    int64_t index(double x, int c) const {
        if (!(size[c] > 0)) return 0;
        const double k = std::floor((x - lo[c]) / size[c]);
        if (!(k > 0)) return 0;
        return k >= static_cast<double>(side - 1) ? side - 1 : static_cast<int64_t>(k);
    }
};

// Fills the cells of the boxes (may throw std::bad_alloc).
void fill_box_cells(const std::vector<segment_box>& boxes, box_cells* g) {
    const size_t n = boxes.size();
    double hi[2] = {boxes[0].hi[0], boxes[0].hi[1]};
    g->lo[0] = boxes[0].lo[0];
    g->lo[1] = boxes[0].lo[1];
    for (const segment_box& b : boxes)
        for (int c = 0; c < 2; ++c) {
            g->lo[c] = std::min(g->lo[c], b.lo[c]);
            hi[c] = std::max(hi[c], b.hi[c]);
        }
    g->side = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(n)))));
    for (int c = 0; c < 2; ++c) {
        const double size = (hi[c] - g->lo[c]) / static_cast<double>(g->side);
        g->size[c] = std::isfinite(size) && size > 0 ? size : 0.0;
    }
    g->is_apart.assign(n, 0);
    g->uses.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const segment_box& b = boxes[i];
        const int64_t x0 = g->index(b.lo[0], 0), x1 = g->index(b.hi[0], 0);
        const int64_t y0 = g->index(b.lo[1], 1), y1 = g->index(b.hi[1], 1);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMostBoxCells) {
            g->apart.push_back(static_cast<uint32_t>(i));
            g->is_apart[i] = 1;
            continue;
        }
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) g->uses.emplace_back(y * g->side + x, static_cast<uint32_t>(i));
    }
    std::sort(g->uses.begin(), g->uses.end());
}

uint64_t box_pairs_compared = 0;

bool boxes_overlap(const segment_box& a, const segment_box& b) {
    ++box_pairs_compared;
    return a.lo[0] <= b.hi[0] && b.lo[0] <= a.hi[0] && a.lo[1] <= b.hi[1] && b.lo[1] <= a.hi[1];
}

// Calls visit(p, q) with the ids of every two boxes that overlap, once each,
// in no particular order.
template <typename Visit>
void visit_overlapping_boxes(const std::vector<segment_box>& boxes, const box_cells& g, Visit visit) {
    const auto& u = g.uses;
    for (size_t s = 0; s < u.size();) {
        size_t e = s;
        while (e < u.size() && u[e].first == u[s].first) ++e;
        for (size_t i = s; i < e; ++i)
            for (size_t j = i + 1; j < e; ++j) {
                const segment_box& a = boxes[u[i].second];
                const segment_box& b = boxes[u[j].second];
                if (!boxes_overlap(a, b)) continue;
                // Only in the cell of the overlap's low corner.
                const int64_t x = g.index(std::max(a.lo[0], b.lo[0]), 0);
                const int64_t y = g.index(std::max(a.lo[1], b.lo[1]), 1);
                if (y * g.side + x == u[s].first) visit(a.id, b.id);
            }
        s = e;
    }
    for (uint32_t p : g.apart)
        for (size_t q = 0; q < boxes.size(); ++q) {
            if (q == p || (g.is_apart[q] && q < p)) continue;
            if (boxes_overlap(boxes[p], boxes[q])) visit(boxes[p].id, boxes[q].id);
        }
}

// Calls visit(p, q) for every two segments whose boxes overlap, of the
// polygon a (segments_a of its count_a points, ids 0 on) and, when b is
// given, of the closed polygon b (ids segments_a on). Without room for the
// boxes every pair is visited.
template <typename Visit>
void candidate_pairs(const double* a, int count_a, int segments_a, const double* b, int count_b, Visit visit) {
    std::vector<segment_box> boxes;
    box_cells cells;
    try {
        add_segment_boxes(a, count_a, segments_a, 0, &boxes);
        if (b) add_segment_boxes(b, count_b, count_b, segments_a, &boxes);
        if (boxes.size() < 2) return;
        fill_box_cells(boxes, &cells);
    } catch (const std::bad_alloc&) {
        const int total = segments_a + (b ? count_b : 0);
        for (int p = 0; p < total; ++p)
            for (int q = p + 1; q < total; ++q) visit(p, q);
        return;
    }
    visit_overlapping_boxes(boxes, cells, visit);
}

// The crossing pair found first in the order of its first segment, then its
// second, as a walk of all pairs in order would meet them.
struct first_pair {
    int i = -1, j = -1;
    bool beaten_by(int pi, int pj) const { return i < 0 || pi < i || (pi == i && pj < j); }
};

// Calls found(i, j, u) for every proper crossing (segments_cross) of two
// segments of the polygon a, i < j, or, when b is given, of segment i of a
// with segment j of the closed polygon b; u is the parameter on segment i.
// The segments of a are its first segments_a (segment k from point k to k +
// 1, the last point back to the first when segments_a is count_a); its
// segments 0 and segments_a - 1 meet at the closing point, like neighbours.
template <typename Found>
void proper_crossings(const double* a, int count_a, int segments_a, const double* b, int count_b, Found found) {
    double u, w;
    candidate_pairs(a, count_a, segments_a, b, count_b, [&](int p, int q) {
        if (b) {
            if ((p < segments_a) == (q < segments_a)) return;   // both of one polygon
            const int i = std::min(p, q), j = std::max(p, q) - segments_a;
            if (segments_cross(pt(a, i), pt(a, (i + 1) % count_a), pt(b, j), pt(b, (j + 1) % count_b), &u, &w))
                found(i, j, u);
            return;
        }
        const int i = std::min(p, q), j = std::max(p, q);
        if (j == i + 1 || (i == 0 && j == segments_a - 1)) return;
        if (segments_cross(pt(a, i), pt(a, (i + 1) % count_a), pt(a, j), pt(a, (j + 1) % count_a), &u, &w))
            found(i, j, u);
    });
}

// Proper crossings of the closed polygon a with itself, or with the closed
// polygon b when b is given: their number, and the segments of the first
// (the lowest i, then the lowest j) in *first and *second
// when there is one.
int count_crossings(const double* a, int count_a, const double* b, int count_b, int* first, int* second) {
    if (b ? (count_a < 2 || count_b < 2) : count_a < 4) return 0;
    int n = 0;
    first_pair best;
    proper_crossings(a, count_a, count_a, b, count_b, [&](int i, int j, double) {
        ++n;
        if (best.beaten_by(i, j)) best = {i, j};
    });
    if (n > 0) {
        *first = best.i;
        *second = best.j;
    }
    return n;
}

bool edge_lists_sound(const facet_edge_record& e) {
    if (e.npts < 0) return false;
    if (e.npts > 0 && (!e.t || !e.ipts || !e.uv)) return false;
    return e.alloc_pts == 0 || e.npts <= e.alloc_pts;
}

// Room for need points in the edge's t, ipts and uv lists (uv 4 per point).
// The old lists stay valid when a reallocation fails.
bool edge_lists_room(facet_edge_record& e, int need) {
    if (e.alloc_pts >= need && e.alloc_pts > 0) return true;
    const size_t n = static_cast<size_t>(need);
    double* t = static_cast<double*>(std::realloc(e.t, sizeof(double) * n));
    if (t) e.t = t;
    int32_t* ip = static_cast<int32_t*>(std::realloc(e.ipts, sizeof(int32_t) * n));
    if (ip) e.ipts = ip;
    double* uv = static_cast<double*>(std::realloc(e.uv, sizeof(double) * 4 * n));
    if (uv) e.uv = uv;
    if (!t || !ip || !uv) return false;
    e.alloc_pts = need;
    return true;
}

}  // namespace

int find_polygon_crossings(const double* points, int n, int* s1, int* s2, int* count, double point[2]) {
    *count = 0;
    if (!points || n < 4) return 0;
    first_pair best;
    double best_u = 0.0;
    // Segments 0 .. n - 2: the last point repeats the first.
    proper_crossings(points, n, n - 1, nullptr, 0, [&](int i, int j, double u) {
        ++*count;
        if (!best.beaten_by(i, j)) return;
        best.i = i;
        best.j = j;
        best_u = u;
    });
    if (*count == 0) return 0;
    *s1 = best.i;
    *s2 = best.j;
    point[0] = points[2 * best.i] + best_u * (points[2 * best.i + 2] - points[2 * best.i]);
    point[1] = points[2 * best.i + 1] + best_u * (points[2 * best.i + 3] - points[2 * best.i + 1]);
    if (run_options.debug) {
        log_debug("Number of points = %d\n", n);
        log_debug("Number of intersections = %d\n", *count);
        log_debug("  i1 = %d, i2 = %d\n", best.i, best.j);
        for (int k = 0; k < n; ++k) log_debug("INS POI: X%f Y%f Z0.0\n", points[2 * k], points[2 * k + 1]);
    }
    return 0;
}

uint64_t boundary_box_pairs_compared() { return box_pairs_compared; }

int loop_self_crossing(const double* points, int count, int* first, int* second) {
    if (!points) return 0;
    return count_crossings(points, count, nullptr, 0, first, second) > 0 ? -1 : 0;
}

int loops_crossing(const double* a, int count_a, const double* b, int count_b, int* sa, int* sb) {
    if (!a || !b) return 0;
    return count_crossings(a, count_a, b, count_b, sa, sb) > 0 ? -1 : 0;
}

int loop_orientation(const double* points, int count) {
    if (!points || count < 1) return -1;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const double* p = pt(points, i);
        const double* q = pt(points, (i + count - 1) % count);
        sum += (p[0] - q[0]) * (p[1] + q[1]);
    }
    return sum < 0.0 ? 0 : -1;
}

int boundary_crossing_point(const double p0[3], const double p1[3], const double q0[3], const double q1[3],
                           double out[3]) {
    const double d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double e[3] = {q1[0] - q0[0], q1[1] - q0[1], q1[2] - q0[2]};
    const double n[3] = {d[1] * e[2] - d[2] * e[1], d[2] * e[0] - d[0] * e[2], d[0] * e[1] - d[1] * e[0]};
    const double ld = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double le = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) out[k] = p0[k];
    if (!(ld >= 1e-4) || !(le >= 1e-4) || !(ln >= 1e-4) || !(ln / (ld * le) >= 1e-4)) return -1;
    // p0 + s d is nearest the other line where (q0 - p0) . (e x n) = s d . (e x n).
    const double m[3] = {e[1] * n[2] - e[2] * n[1], e[2] * n[0] - e[0] * n[2], e[0] * n[1] - e[1] * n[0]};
    const double r[3] = {q0[0] - p0[0], q0[1] - p0[1], q0[2] - p0[2]};
    const double s = (r[0] * m[0] + r[1] * m[1] + r[2] * m[2]) / (d[0] * m[0] + d[1] * m[1] + d[2] * m[2]);
    for (int k = 0; k < 3; ++k) out[k] = p0[k] + s * d[k];
    return 0;
}

int face_boundary_polygons(const facet_surface_block* blocks, int bi, const facet_edge_record* edges, int num_edges,
                           std::vector<boundary_loop_polygon>& loops) {
    loops.clear();
    const facet_surface_block& b = blocks[bi];
    if (b.ndom < 0 || (b.ndom > 0 && !b.nedges)) {
        log_error("Face boundary of surface block %d has no loop data\n", bi);
        return -1;
    }
    int64_t total = 0;
    for (int32_t d = 0; d < b.ndom; ++d) total += b.nedges[d] > 0 ? b.nedges[d] : 0;
    if (total > 0 && !b.edges) {
        log_error("Face boundary of surface block %d has no edge list\n", bi);
        return -1;
    }
    try {
        loops.resize(static_cast<size_t>(b.ndom));
        std::vector<int> uses(static_cast<size_t>(num_edges > 0 ? num_edges : 0), 0);
        int64_t j = 0;
        for (int32_t d = 0; d < b.ndom; ++d) {
            boundary_loop_polygon& loop = loops[static_cast<size_t>(d)];
            for (int32_t k = 0; k < b.nedges[d]; ++k, ++j) {
                const int32_t r = b.edges[total + j];
                if (r < 0 || r >= num_edges || !edge_lists_sound(edges[r])) {
                    log_error("Face boundary of surface block %d names edge record %d that does not hold its points\n",
                              bi, r);
                    return -1;
                }
                const facet_edge_record& e = edges[r];
                const int side = block_edge_side(e, bi, uses[static_cast<size_t>(r)]++);
                if (side < 0) {
                    log_error("Face boundary of surface block %d names edge record %d of other faces\n", bi, r);
                    return -1;
                }
                const bool forward = e.tpt[2 * side + 1] > e.tpt[2 * side];
                const double* uv = e.uv + (side == 0 ? 0 : 2 * static_cast<size_t>(e.npts));
                for (int32_t m = 0; m + 1 < e.npts; ++m) {
                    const int32_t at = forward ? m : e.npts - 1 - m;
                    const double u = uv[2 * at], v = uv[2 * at + 1];
                    if (!std::isfinite(u) || !std::isfinite(v)) {
                        log_error("Face boundary of surface block %d: (u, v) of point %d of edge record %d is not a number\n",
                                  bi, at, r);
                        return -1;
                    }
                    loop.uv.push_back(u);
                    loop.uv.push_back(v);
                    loop.ipts.push_back(e.ipts[at]);
                    loop.record.push_back(r);
                    loop.at.push_back(at);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        loops.clear();
        log_error("Memory allocation error\n");
        return -1;
    }
    return 0;
}

int remove_edge_points(facet_edge_record* edge, int first, int last) {
    if (!edge || first < 1 || last < first || last > edge->npts - 2 || !edge_lists_sound(*edge)) return -1;
    const int n = edge->npts, cut = last - first + 1, kept = n - cut;
    std::memmove(edge->t + first, edge->t + last + 1, sizeof(double) * static_cast<size_t>(n - last - 1));
    std::memmove(edge->ipts + first, edge->ipts + last + 1, sizeof(int32_t) * static_cast<size_t>(n - last - 1));
    // First face's pairs, then the second face's pairs moved up behind them.
    double* uv = edge->uv;
    std::memmove(uv + 2 * first, uv + 2 * (last + 1), sizeof(double) * 2 * static_cast<size_t>(n - last - 1));
    std::memmove(uv + 2 * kept, uv + 2 * n, sizeof(double) * 2 * static_cast<size_t>(first));
    std::memmove(uv + 2 * (kept + first), uv + 2 * (n + last + 1), sizeof(double) * 2 * static_cast<size_t>(n - last - 1));
    edge->npts = kept;
    edge->edge_data_2 = kept;
    return 0;
}

int cure_single_crossing(gco_data* slots, facet_surface_block* blocks, facet_edge_record* edges, int num_edges) {
    if (!blocks || !edges || num_edges < 1) return 0;
    const int face_id = edges[0].faceid[0];
    if (slot_entity_type(slots, face_id) != GCO_FACE) return 0;
    const gco_face* face = static_cast<const gco_face*>(slots[face_id].entity);
    const facet_surface_block& b = blocks[0];
    if (face->ndom < 1 || !face->nedges || face->nedges[0] < 1 || b.ndom < 1 || !b.nedges || !b.edges) return 0;
    int64_t block_total = 0;
    for (int32_t d = 0; d < b.ndom; ++d) block_total += b.nedges[d];

    struct entry_use {
        int record;       // edge record
        bool forward;     // direction 1
        bool next_zero;   // the next entry of the loop has no edge
        int start;        // first polygon point of the entry
        int end;          // end(k): polygon points up to and including this entry
    };
    std::vector<entry_use> uses;
    std::vector<double> poly;
    std::vector<int> point_at;   // position of each polygon point on its edge
    try {
        const int n0 = face->nedges[0];
        int k = 0;
        for (int j = 0; j < n0; ++j) {
            if (face->edgeptr[j] <= 0) continue;
            if (k >= b.nedges[0]) return 0;   // the block lists fewer edges than the face
            const int r = b.edges[block_total + k++];
            if (r < 0 || r >= num_edges || !edge_lists_sound(edges[r])) return 0;
            uses.push_back({r, face->direction[j] == 1, face->edgeptr[(j + 1) % n0] == 0, 0, 0});
        }
        for (entry_use& e : uses) {
            const facet_edge_record& rec = edges[e.record];
            e.start = static_cast<int>(point_at.size());
            const int n = rec.npts;
            auto add = [&](int at) {
                poly.push_back(rec.uv[2 * at]);
                poly.push_back(rec.uv[2 * at + 1]);
                point_at.push_back(at);
            };
            if (e.forward) {
                for (int m = 0; m <= n - 2; ++m) add(m);
                if (e.next_zero && n > 0) add(n - 1);
            } else {
                for (int m = n - 1; m >= 1; --m) add(m);
                if (e.next_zero && n > 0) add(0);
            }
            e.end = static_cast<int>(point_at.size());
        }
        if (point_at.empty()) return 0;
        poly.push_back(poly[0]);
        poly.push_back(poly[1]);
        point_at.push_back(point_at[0]);
    } catch (const std::bad_alloc&) {
        log_error("Memory allocation error\n");
        return -1;
    }

    const int n = static_cast<int>(point_at.size());
    int s1 = -1, s2 = -1, count = 0;
    double X[2] = {0.0, 0.0};
    find_polygon_crossings(poly.data(), n, &s1, &s2, &count, X);
    if (count != 1) return 0;
    const int last = static_cast<int>(uses.size()) - 1;
    int a = 0, bb = 0;
    while (a < last && s1 >= uses[static_cast<size_t>(a)].end) ++a;
    while (bb < last && s2 >= uses[static_cast<size_t>(bb)].end) ++bb;
    int V = -1, before = -1, after = -1, s_before = -1, s_after = -1;
    if (bb == a + 1) {
        V = uses[static_cast<size_t>(a)].end;
        before = a, after = bb, s_before = s1, s_after = s2;
    } else if (a == 0 && bb == last && last + 1 > 2) {
        V = 0;
        before = bb, after = a, s_before = s2, s_after = s1;
    } else {
        return 0;
    }
    const double du = poly[2 * V] - X[0], dv = poly[2 * V + 1] - X[1];
    const double dist = std::sqrt(du * du + dv * dv);
    if (!(dist < kCureDistance / run_unit_scale())) {
        log_error("Unable to cure self-intersecting 2D edge. dist = %f\n", dist);
        return 0;
    }
    // Points strictly between the crossing and V: in the entry before V those
    // after the start of its crossing segment, in the entry after V those
    // after V up to and including the start of its crossing segment.
    const entry_use& eb = uses[static_cast<size_t>(before)];
    const entry_use& ea = uses[static_cast<size_t>(after)];
    const int before_end = before == last ? n - 1 : eb.end;   // polygon points of the entry before V
    auto cut = [&](const entry_use& e, int p_first, int p_last) {
        if (p_first > p_last) return;
        int lo = point_at[static_cast<size_t>(p_first)], hi = point_at[static_cast<size_t>(p_last)];
        if (lo > hi) std::swap(lo, hi);
        facet_edge_record& rec = edges[e.record];
        // The edge's ends stay (V's parameter and point index among them).
        if (lo < 1) lo = 1;
        if (hi > rec.npts - 2) hi = rec.npts - 2;
        if (lo <= hi) remove_edge_points(&rec, lo, hi);
    };
    const int after_first = V + 1, after_last = s_after;
    const int before_first = s_before + 1, before_last = before_end - 1;
    // Cut the later polygon range first so that the earlier positions stay valid
    // when both entries are the same edge.
    if (after_first > before_first) {
        cut(ea, after_first, after_last);
        cut(eb, before_first, before_last);
    } else {
        cut(eb, before_first, before_last);
        cut(ea, after_first, after_last);
    }
    return 0;
}

namespace {

// Points inserted into every chord of an edge planned with k points.
int srev_points_per_chord(int k) {
    if (k <= 2) return 9;
    if (k == 3) return 5;
    if (k <= 9) return 3;
    if (k <= 15) return 2;
    return 1;
}

constexpr int kDensifyPointLimit = 25;   // edges planned with this many points are left as they are

// Distance from point m to the line through a and b (to a when they meet).
double distance_to_line(const double a[3], const double b[3], const double m[3]) {
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, r[3] = {m[0] - a[0], m[1] - a[1], m[2] - a[2]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double rd = r[0] * d[0] + r[1] * d[1] + r[2] * d[2];
    const double rr = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    if (!(dd > 0.0)) return std::sqrt(rr);
    return std::sqrt(std::fmax(0.0, rr - rd * rd / dd));
}

// True when the surface at the (u, v) midpoint of some segment of the face's
// edges strays from the chord (more than sqrt 2 tol from its midpoint and 1.5
// tol from its line). -1 in *status when the surface cannot be evaluated.
bool srev_chords_stray(gco_data* slots, const facet_surface_block& b, int bi, const facet_edge_record* edges,
                       const std::vector<int>& face_edges, const facet_point_store* store, double tol, int* status) {
    for (int ei : face_edges) {
        const facet_edge_record& e = edges[ei];
        const int side = block_edge_side(e, bi, 0);
        const double* uv = e.uv + 2 * static_cast<size_t>(side) * e.npts;
        for (int k = 0; k + 1 < e.npts; ++k) {
            const int32_t i0 = e.ipts[k], i1 = e.ipts[k + 1];
            if (i0 < 0 || i1 < 0 || i0 >= store->npoints || i1 >= store->npoints) continue;
            const double* a = store->points + 3 * static_cast<size_t>(i0);
            const double* c = store->points + 3 * static_cast<size_t>(i1);
            const double mid_uv[2] = {0.5 * (uv[2 * k] + uv[2 * k + 2]), 0.5 * (uv[2 * k + 1] + uv[2 * k + 3])};
            double s[3];
            if (eval_gco_surface(slots, b.surfid, 1, mid_uv, s) != 0 || !std::isfinite(s[0]) || !std::isfinite(s[1]) ||
                !std::isfinite(s[2])) {
                log_error("Error in evaluation of srev check point\n");
                *status = -1;
                return false;
            }
            const double m[3] = {0.5 * (a[0] + c[0]), 0.5 * (a[1] + c[1]), 0.5 * (a[2] + c[2])};
            const double dm = std::sqrt((s[0] - m[0]) * (s[0] - m[0]) + (s[1] - m[1]) * (s[1] - m[1]) +
                                        (s[2] - m[2]) * (s[2] - m[2]));
            if (dm > std::sqrt(2.0) * tol && distance_to_line(a, c, s) > 1.5 * tol) return true;
        }
    }
    return false;
}

// Inserts m evenly spaced curve points into every chord of edge record ei
// (see increase_edge_definition); `purpose` ends the failure message.
int insert_chord_points(gco_data* slots, int m, facet_edge_record* edges, int ei, facet_point_store* store,
                        const char* purpose) {
    facet_edge_record& e = edges[ei];
    auto fail = [&]() {
        log_error("  Failure to evaluate curve %s %d to %s\n", entity_id_label, slot_he_id_or_id(slots, e.curvid), purpose);
        return -1;
    };
    if (m < 1 || e.npts < 2 || !edge_lists_sound(e) || !store) return fail();
    double s = 0.0, f = 0.0;
    if (get_gco_curve_extents(slots, e.curvid, &s, &f) != 0 || !(f != s) || !std::isfinite(f - s)) return fail();
    const int64_t count = 1 + static_cast<int64_t>(e.npts - 1) * (m + 1);
    if (count > INT32_MAX / 4) return fail();
    const int n = static_cast<int>(count);
    const int parts = m + 1;
    // Every chord (c, d) gets c + i (d - c) / (m + 1), i = 1 .. m, before d.
    std::vector<double> t(static_cast<size_t>(n)), frac, pts;
    std::vector<int32_t> ip(static_cast<size_t>(n), -1);
    for (int k = 0; k + 1 < e.npts; ++k) {
        for (int p = 0; p < parts; ++p) {
            const size_t at = static_cast<size_t>(k * parts + p);
            t[at] = e.t[k] + (e.t[k + 1] - e.t[k]) * p / parts;
            if (p == 0) ip[at] = e.ipts[k];
            else frac.push_back((t[at] - s) / (f - s));
        }
    }
    t[static_cast<size_t>(n - 1)] = e.t[e.npts - 1];
    ip[static_cast<size_t>(n - 1)] = e.ipts[e.npts - 1];
    pts.resize(3 * frac.size());
    if (eval_gco_curve(slots, e.curvid, static_cast<int32_t>(frac.size()), frac.data(), 1, pts.data()) != 0)
        return fail();
    if (!all_finite(pts.data(), pts.size())) return fail();
    if (!edge_lists_room(e, n) || grow_store_points(store, nullptr, m * e.npts) != 0) return -1;
    size_t next = 0;
    for (int j = 0; j < n; ++j) {
        if (j % parts != 0 && j != n - 1) {
            ip[static_cast<size_t>(j)] = add_facet_point(store, &pts[3 * next++]);
            if (ip[static_cast<size_t>(j)] < 0) return -1;
        }
    }
    std::memcpy(e.t, t.data(), sizeof(double) * t.size());
    std::memcpy(e.ipts, ip.data(), sizeof(int32_t) * ip.size());
    e.npts = n;
    e.edge_data_2 = n;
    return calc_edge_uv_points(slots, &e, store);
}

// Four equal parts for every interval of a value list of more than two values,
// unless that would give more than `most` values.
int quadruple_values(int32_t* count, double** vals, int32_t most) {
    if (*count <= 2 || !*vals) return 0;
    const int64_t n = 4 * static_cast<int64_t>(*count - 1) + 1;
    if (n > most) return 0;
    if (n > INT32_MAX) return -1;
    auto* out = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
    if (!out) return -1;
    const double* in = *vals;
    for (int32_t k = 0; k + 1 < *count; ++k) {
        for (int q = 0; q < 4; ++q) out[4 * k + q] = in[k] + (in[k + 1] - in[k]) * q / 4.0;
    }
    out[n - 1] = in[*count - 1];
    std::free(*vals);
    *vals = out;
    *count = static_cast<int32_t>(n);
    return 0;
}

}  // namespace

int increase_edge_definition(gco_data* slots, int m, facet_edge_record* edges, int ei, facet_point_store* store) {
    return insert_chord_points(slots, m, edges, ei, store, "increase edge definition");
}

int quadruple_grid_density(facet_surface_block* blocks, int bi, int32_t most_u, int32_t most_v) {
    facet_surface_block& b = blocks[bi];
    if (quadruple_values(&b.nuvals, &b.uvals, most_u) != 0 || quadruple_values(&b.nvvals, &b.vvals, most_v) != 0) {
        log_error("Memory allocation error - cannot allocate additional memory for grid values\n");
        return -1;
    }
    return 0;
}

int quarter_edge_segments(gco_data* slots, facet_surface_block* blocks, int bi, facet_edge_record* edges, int ei,
                          facet_point_store* store) {
    if (insert_chord_points(slots, 3, edges, ei, store, "correct overlapping edge") != 0) return -1;
    const facet_edge_record& e = edges[ei];
    const int other = e.face_block[0] == bi ? e.face_block[1] : e.face_block[0];
    const int faces[2] = {other, bi};
    for (int k = 0; k < 2; ++k) {
        const int f = faces[k];
        if (f < 0 || (k == 0 && f == bi) || blocks[f].surface_type == GCO_PLANE) continue;
        int r = 0;
        if (blocks[f].nuvals > 0) {
            int32_t most_u = 0, most_v = 0;
            block_grid_line_cap(slots, &blocks[f], run_options.soltol, &most_u, &most_v);
            r = quadruple_grid_density(blocks, f, most_u, most_v);
        } else {
            r = surface_segment_distribution(slots, f, blocks, 0.0625 * run_options.soltol);
        }
        if (r != 0) return -1;
    }
    return 0;
}

namespace {

// The edge (face edge order) holding polygon segment seg: the first edge whose
// next edge starts beyond seg, the last edge when none does.
int edges_of_crossing_segments(const int32_t* edge_starts, int num_edges, int seg) {
    for (int k = 0; k + 1 < num_edges; ++k) {
        if (std::abs(edge_starts[k + 1]) > seg) return k;
    }
    return num_edges - 1;
}

// Loop ends before edge k: the edges 1 .. k that start a loop.
int count_loop_ends(const int32_t* edge_starts, int k) {
    int ends = 0;
    for (int j = 1; j <= k; ++j) ends += edge_starts[j] < 0 ? 1 : 0;
    return ends;
}

// Which of edges ea and eb (face edge order) to refine, in order: in pass 0,
// a crossing at the junction of two edges that follow each other in a loop
// refines only the one whose chord meets the junction; otherwise each edge
// with fewer than three attempts.
std::vector<int> choose_edges_to_refine(const int32_t* counters, const int32_t* edge_starts, int ea, int eb, int a,
                                        int b, int pass) {
    const bool both = counters[ea] < 3 && counters[eb] < 3;
    if (pass == 0 && both && eb == ea + 1 && count_loop_ends(edge_starts, ea) == count_loop_ends(edge_starts, eb)) {
        const int start = std::abs(edge_starts[eb]);
        if (a + 1 == start) return {ea};
        if (b == start) return {eb};
    }
    std::vector<int> out;
    if (counters[ea] < 3) out.push_back(ea);
    if (eb != ea && counters[eb] < 3) out.push_back(eb);
    return out;
}

}  // namespace

int refine_crossing_edges(gco_data* slots, facet_surface_block* blocks, int bi, int32_t* counters, int a, int b,
                          const int32_t* edge_starts, int num_edges, facet_edge_record* edges, int num_records,
                          int pass, facet_point_store* store) {
    const facet_surface_block& blk = blocks[bi];
    if (num_edges < 1 || !edge_starts || !counters || !blk.edges) return -1;
    const int ea = edges_of_crossing_segments(edge_starts, num_edges, a);
    const int eb = edges_of_crossing_segments(edge_starts, num_edges, b);
    ++counters[ea];
    if (eb != ea) ++counters[eb];
    if (counters[ea] >= 3 && counters[eb] >= 3) return -1;
    for (int k : choose_edges_to_refine(counters, edge_starts, ea, eb, a, b, pass)) {
        const int r = blk.edges[num_edges + k];
        // A refinement that fails leaves the edge as it was; the next pass tries again.
        if (r >= 0 && r < num_records) quarter_edge_segments(slots, blocks, bi, edges, r, store);
    }
    return 0;
}

int srev_edge_definition_check(gco_data* slots, facet_surface_block* blocks, int bi, facet_edge_record* edges,
                            facet_point_store* store) {
    if (!slots || !blocks || !edges || !store || !store->points || bi < 0) return -1;
    facet_surface_block& b = blocks[bi];
    const double tol = run_options.soltol;
    if (!(tol > 0.0) || !b.nedges || !b.edges) return -1;
    int64_t num_edges = 0;
    for (int32_t d = 0; d < b.ndom; ++d) num_edges += b.nedges[d] > 0 ? b.nedges[d] : 0;
    // The block's records: the second half of its edge list.
    std::vector<int> face_edges;
    for (int64_t k = 0; k < num_edges; ++k) {
        const int r = b.edges[num_edges + k];
        if (r < 0) continue;
        const facet_edge_record& e = edges[r];
        if (block_edge_side(e, bi, 0) >= 0 && e.npts >= 2 && e.t && e.ipts && e.uv && edge_lists_sound(e))
            face_edges.push_back(r);
    }
    int status = 0;
    const bool stray = srev_chords_stray(slots, b, bi, edges, face_edges, store, tol, &status);
    if (status != 0) return -1;
    if (stray) {
        for (int ei : face_edges) {
            facet_edge_record& e = edges[ei];
            const int k = e.edge_data_2 > 0 ? e.edge_data_2 : e.npts;
            if (k < kDensifyPointLimit && slot_entity_type(slots, e.curvid) != GCO_STRING &&
                increase_edge_definition(slots, srev_points_per_chord(k), edges, ei, store) != 0)
                return -1;
            const int other = e.face_block[0] == bi ? e.face_block[1] : e.face_block[0];
            if (other >= 0 && other != bi && blocks[other].nuvals == 0 && blocks[other].surface_type != GCO_PLANE &&
                surface_segment_distribution(slots, other, blocks, tol) != 0)
                return -1;
        }
    }
    if (b.nuvals == 0 && surface_segment_distribution(slots, bi, blocks, tol) != 0) return -1;
    return 0;
}


namespace {

constexpr double kMergeGap = 1e-4;         // normalised parameters nearer than this to a placed point are dropped
constexpr double kShortExtents = 1e-6;     // curve extents shorter than this cannot place points

// The first and last (u, v) pair of each face half of the edge: 8 doubles.
void save_end_pairs(const facet_edge_record& e, double ends[8]) {
    for (int k = 0; k < 2; ++k) {
        const double* uv = e.uv + 2 * static_cast<size_t>(k) * e.npts;
        ends[4 * k] = uv[0];
        ends[4 * k + 1] = uv[1];
        ends[4 * k + 2] = uv[2 * (e.npts - 1)];
        ends[4 * k + 3] = uv[2 * (e.npts - 1) + 1];
    }
}

// The block's non-plane faces of an edge that gained points (its other face,
// then block bi) get grid values when they have none.
int distribute_edge_faces(gco_data* slots, facet_surface_block* blocks, int bi, const facet_edge_record& e,
                          double tol) {
    const int faces[2] = {e.face_block[0] == bi ? e.face_block[1] : e.face_block[0], bi};
    for (int f : faces) {
        if (f < 0 || blocks[f].nuvals != 0 || blocks[f].surface_type == GCO_PLANE) continue;
        if (surface_segment_distribution(slots, f, blocks, tol) != 0) return -1;
    }
    return 0;
}

// One use of an edge by the face: its record, the side of the record that
// belongs to the face, whether the face runs along the edge's points, and
// the use before it in its loop.
struct face_edge_use {
    int record;
    int side;
    bool forward;
    int previous;
};

// The face's edge uses in loop order from the block's edge list; records out
// of range, of other faces or without usable point lists are left out.
std::vector<face_edge_use> face_edge_uses(const facet_surface_block& b, int bi, const facet_edge_record* edges,
                                          int num_records) {
    std::vector<face_edge_use> uses;
    if (b.ndom < 1 || !b.nedges || !b.edges) return uses;
    int64_t total = 0;
    for (int32_t d = 0; d < b.ndom; ++d) total += b.nedges[d] > 0 ? b.nedges[d] : 0;
    std::vector<int> seen(static_cast<size_t>(num_records > 0 ? num_records : 0), 0);
    int64_t j = 0;
    for (int32_t d = 0; d < b.ndom; ++d) {
        const size_t first = uses.size();
        for (int32_t k = 0; k < b.nedges[d]; ++k, ++j) {
            const int r = b.edges[total + j];
            if (r < 0 || r >= num_records) continue;
            const facet_edge_record& e = edges[r];
            const int side = block_edge_side(e, bi, seen[static_cast<size_t>(r)]++);
            if (side < 0 || e.npts < 2 || !e.t || !e.ipts || !e.uv || !edge_lists_sound(e)) continue;
            uses.push_back({r, side, e.tpt[2 * side + 1] > e.tpt[2 * side], -1});
        }
        const size_t n = uses.size() - first;
        for (size_t k = 0; k < n; ++k) uses[first + k].previous = static_cast<int>(first + (k + n - 1) % n);
    }
    return uses;
}

}  // namespace

int add_points_to_edge(gco_data* slots, facet_surface_block* blocks, int bi, facet_edge_record* edges, int ei, int k,
                       const double* params, facet_point_store* store) {
    if (!slots || !blocks || !edges || !store || ei < 0 || k < 0 || (k > 0 && !params)) return -1;
    facet_edge_record& e = edges[ei];
    if (e.npts < 2 || !e.t || !e.ipts || !e.uv || !edge_lists_sound(e)) return -1;
    if (k == 0) return 0;
    const int he = slot_he_id_or_id(slots, e.curvid);
    if (static_cast<int64_t>(e.npts) + k > INT32_MAX / 4) {
        log_error("Memory allocation error - cannot allocate additional memory");
        log_continue(" for points creation\n");
        return -1;
    }
    if (grow_store_points(store, nullptr, k) != 0) return -1;
    // The new points on the edge's own curve, at the actual parameters.
    std::vector<double> pts(3 * static_cast<size_t>(k));
    if (!all_finite(params, static_cast<size_t>(k)) ||
        eval_gco_curve(slots, e.curvid, k, params, 0, pts.data()) != 0 || !all_finite(pts.data(), pts.size())) {
        log_error("  Failure to evaluate curve %s %d to correct overlapping edge\n", entity_id_label, he);
        return -1;
    }
    double s = 0.0, f = 0.0;
    if (get_gco_curve_extents(slots, e.curvid, &s, &f) != 0) {
        log_error("  Failure to get curve %s %d extents\n", entity_id_label, he);
        return -1;
    }
    if (!(std::fabs(f - s) >= kShortExtents) || !std::isfinite(f - s)) {
        log_error("  Degenerate curve %s %d extents\n", entity_id_label, he);
        return -1;
    }
    // Merge in normalised parameters, along the edge's own point order.
    const bool rising = (e.t[e.npts - 1] - s) / (f - s) >= (e.t[0] - s) / (f - s);
    auto key = [&](double x) { return rising ? (x - s) / (f - s) : (s - x) / (f - s); };
    std::vector<int> order(static_cast<size_t>(k));
    for (int q = 0; q < k; ++q) order[static_cast<size_t>(q)] = q;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return key(params[x]) < key(params[y]); });
    struct merged_point {
        double t;
        int32_t ipt;    // store index of an old point
        int fresh;      // index of a new point among the parameters, -1 for an old point
    };
    std::vector<merged_point> merged;
    merged.reserve(static_cast<size_t>(e.npts) + static_cast<size_t>(k));
    merged.push_back({e.t[0], e.ipts[0], -1});
    double last = key(e.t[0]);
    size_t q = 0;
    // Nothing goes before the edge's first point: the vertex stays its end.
    while (q < order.size() && !(key(params[order[q]]) > last)) ++q;
    for (int j = 1; j < e.npts; ++j) {
        const double tj = key(e.t[j]);
        for (; q < order.size() && key(params[order[q]]) < tj; ++q) {
            const double p = key(params[order[q]]);
            if (tj - p > kMergeGap && p - last > kMergeGap) {
                merged.push_back({params[order[q]], -1, order[q]});
                last = p;
            }
        }
        merged.push_back({e.t[j], e.ipts[j], -1});
        last = tj;
    }
    const int n = static_cast<int>(merged.size());
    if (n == e.npts) return 0;
    double ends[8];
    save_end_pairs(e, ends);
    if (!edge_lists_room(e, n)) {
        log_error("Memory allocation error - cannot allocate additional memory");
        log_continue(" for points creation\n");
        return -1;
    }
    for (merged_point& m : merged) {
        if (m.fresh < 0) continue;
        m.ipt = add_facet_point(store, &pts[3 * static_cast<size_t>(m.fresh)]);
        if (m.ipt < 0) return -1;
    }
    for (int j = 0; j < n; ++j) {
        e.t[j] = merged[static_cast<size_t>(j)].t;
        e.ipts[j] = merged[static_cast<size_t>(j)].ipt;
    }
    e.npts = n;
    if (recalc_edge_uv_keep_ends(slots, &e, ends, store) != 0) return -1;
    return distribute_edge_faces(slots, blocks, bi, e, 0.25 * run_options.soltol);
}

int correct_overlapping_edges(gco_data* slots, facet_surface_block* blocks, int bi, int num_edges,
                              facet_edge_record* edges, int pass, facet_point_store* store, int max_added) {
    if (!slots || !blocks || !edges || !store || !store->points || bi < 0 || num_edges < 0) return -1;
    const double tol = run_options.soltol;
    if (!(tol > 0.0)) return -1;
    const std::vector<face_edge_use> uses = face_edge_uses(blocks[bi], bi, edges, num_edges);
    // Each edge's curve extents; an edge whose curve has none takes no points.
    std::vector<double> lo(uses.size()), hi(uses.size());
    std::vector<bool> usable(uses.size(), false);
    for (size_t u = 0; u < uses.size(); ++u) {
        double s = 0.0, f = 0.0;
        const int32_t c = edges[uses[u].record].curvid;
        if (slot_entity_type(slots, c) == 0 || get_gco_curve_extents(slots, c, &s, &f) != 0 || !std::isfinite(s) ||
            !std::isfinite(f))
            continue;
        lo[u] = std::fmin(s, f);
        hi[u] = std::fmax(s, f);
        usable[u] = true;
    }
    // Every note first, from the points as they stand; then the insertions.
    std::map<int, std::vector<double>> notes;   // edge record -> curve parameters
    for (size_t u = 0; u < uses.size(); ++u) {
        const face_edge_use& use = uses[u];
        const facet_edge_record& e = edges[use.record];
        for (int m = 0; m + 1 < e.npts; ++m) {
            // Every point but the one the face leaves the edge at.
            const int at = use.forward ? m : e.npts - 1 - m;
            const int32_t ip = e.ipts[at];
            if (ip < 0 || ip >= store->npoints) continue;
            const double* P = store->points + 3 * static_cast<size_t>(ip);
            if (!all_finite(P, 3)) continue;
            for (size_t v = 0; v < uses.size(); ++v) {
                if (!usable[v] || uses[v].record == use.record) continue;
                // The point the face enters the edge at is the previous edge's last.
                if (m == 0 && static_cast<int>(v) == use.previous) continue;
                double foot[3], t = 0.0, dist = 0.0;
                if (project_point_to_gco_curve(slots, edges[uses[v].record].curvid, P, foot, &t, &dist) != 0) continue;
                if (!std::isfinite(t) || !(dist < tol) || t < lo[v] || t > hi[v]) continue;
                notes[uses[v].record].push_back(t);
            }
        }
    }
    if (notes.empty()) return 1;
    size_t noted = 0;
    for (const auto& note : notes) noted += note.second.size();
    if (noted > static_cast<size_t>(std::max(max_added, 0))) return 1;   // more than the caller allows
    bool changed = false;
    std::vector<bool> done(static_cast<size_t>(num_edges), false);
    for (const face_edge_use& use : uses) {
        if (done[static_cast<size_t>(use.record)]) continue;
        done[static_cast<size_t>(use.record)] = true;
        auto it = notes.find(use.record);
        if (it == notes.end()) {
            if (pass == 0 && refresh_edge_uv_points(slots, edges, use.record, store) != 0) return -1;
            continue;
        }
        std::vector<double>& params = it->second;
        std::sort(params.begin(), params.end());
        const int before = edges[use.record].npts;
        if (add_points_to_edge(slots, blocks, bi, edges, use.record, static_cast<int>(params.size()), params.data(),
                               store) != 0) {
            log_error("Error in fsol edge add\n");
            return -1;
        }
        changed = changed || edges[use.record].npts != before;
    }
    return changed ? 0 : 1;
}

int refresh_edge_uv_points(gco_data* slots, facet_edge_record* edges, int ei, facet_point_store* store) {
    facet_edge_record& e = edges[ei];
    if (e.npts < 2 || !edge_lists_sound(e)) return -1;
    double ends[8];
    save_end_pairs(e, ends);
    return recalc_edge_uv_keep_ends(slots, &e, ends, store);
}

namespace {

// Reports a face whose boundary could not be made free of crossings; the
// crossing point is where the lines of the two store segments p come
// nearest, when all four store points exist.
void report_crossed_face(gco_data* slots, const facet_surface_block& b, const facet_point_store* store,
                         const int32_t p[4]) {
    // The label printed before source ids: "orig id" when it is empty or too long.
    if (!entity_id_label || entity_id_label[0] == '\0' || std::strlen(entity_id_label) >= 20)
        entity_id_label = "orig id";
    log_error("  Error in creating non-overlapping boundary for face");
    log_error(" on surface with %s %d\n", entity_id_label, slot_he_id_or_id(slots, b.surfid));
    double P[4][3] = {};
    bool have = store && store->points;
    for (int k = 0; have && k < 4; ++k) {
        if (p[k] < 0 || p[k] >= store->npoints) have = false;
        else std::memcpy(P[k], store->points + 3 * static_cast<size_t>(p[k]), sizeof(P[k]));
    }
    double X[3] = {0.0, 0.0, 0.0};
    if (have) boundary_crossing_point(P[0], P[1], P[2], P[3], X);
    log_error("  Coords of point on problem boundary x %f y %f z %f\n \n", X[0], X[1], X[2]);
    log_error("Solid not processed\n");
}

// Outcome of one face's boundary check.
enum class face_check { settled, unsettled, gave_up, broken };

// The crossing checks of block bi: up to kMaxRepairPasses passes, each
// testing every loop of the face's boundary polygon for a crossing of its
// own and every two loops for a crossing of each other. A crossing takes the
// other edges' points onto the edges (correct_overlapping_edges), and when
// that removes no crossing of the loop (or of the two loops) the two edges
// holding it are split into quarters (refine_crossing_edges, at most three
// times per edge over all passes). The crossings of a loop (or of two loops)
// are counted once per pass, in the search that finds the one to treat; when
// the search after a refinement finds no fewer than the refinement began
// with, the crossing is given up as when its edges can be refined no more:
// each quartering multiplies the boundary's points by four, and the work of
// every later pass with them, for nothing. The points the corrections add
// over all passes are at most as many as the polygon had when the check
// began, so that a correction that keeps adding points without removing a
// crossing cannot grow the boundary without end. last gets the store points
// of the last crossing's segments.
face_check check_face_boundary(gco_data* slots, facet_surface_block* blocks, int bi, facet_edge_record* edges,
                               int num_edges, facet_point_store* store, int32_t last[4]) {
    const facet_surface_block& b = blocks[bi];
    std::vector<int32_t> counters;   // refinements of each edge of the face, kept over the passes
    face_uv_boundary poly;
    // The polygon, its (u, v) all numbers.
    auto build_checked = [&](face_uv_boundary* out) {
        if (build_face_uv_boundary(&b, bi, edges, num_edges, out) != 0) return false;
        if (all_finite(out->points.data(), 2 * static_cast<size_t>(out->num_vertices))) return true;
        log_error("Face boundary of surface block %d has a (u, v) that is not a number\n", bi);
        return false;
    };
    // Loops as [first, end) ranges of the polygon.
    auto loop_ranges = [&]() {
        std::vector<std::pair<int, int>> r;
        for (int i = 0; i < poly.num_vertices; ++i) {
            if (i == 0 || poly.loop_flags[static_cast<size_t>(i)] == -1) r.push_back({i, i});
            r.back().second = i + 1;
        }
        return r;
    };
    std::vector<std::pair<int, int>> loops;
    // After a change the polygon is built again for the tests that follow.
    auto rebuild = [&]() {
        if (!build_checked(&poly)) return false;
        loops = loop_ranges();
        return true;
    };
    auto loop_points = [&](size_t l) { return poly.points.data() + 2 * static_cast<size_t>(loops[l].first); };
    auto loop_count = [&](size_t l) { return loops[l].second - loops[l].first; };
    // Crossings of loop l with itself (m = l) or with loop m, the first one's
    // segments (numbered within each loop) in *first and *second.
    auto crossings_of = [&](size_t l, size_t m, int* first, int* second) {
        if (l >= loops.size() || m >= loops.size()) return 0;
        return l == m ? count_crossings(loop_points(l), loop_count(l), nullptr, 0, first, second)
                      : count_crossings(loop_points(l), loop_count(l), loop_points(m), loop_count(m), first, second);
    };
    if (!rebuild()) return face_check::broken;
    // The crossings of loop l with itself or with loop m (entry l x loops + m)
    // when their edges were last refined; -1 while none are being refined.
    std::vector<int> refined_with(loops.size() * loops.size(), -1);
    int budget = poly.num_vertices;   // points the corrections may still add
    // Takes other edges' points onto the face's edges, within the budget; 1
    // when points were added (the polygon built again), 0 when none were,
    // -1 when the polygon cannot be built again.
    auto correct = [&](int pass) {
        if (budget <= 0) return 0;
        const int before = poly.num_vertices;
        if (correct_overlapping_edges(slots, blocks, bi, num_edges, edges, pass, store, budget) != 0) return 0;
        if (!rebuild()) return -1;
        budget -= std::max(0, poly.num_vertices - before);
        return 1;
    };
    enum class treated { mended, refined, gave_up, broken };
    for (int pass = 0; pass < kMaxRepairPasses; ++pass) {
        bool settled = true;
        counters.resize(static_cast<size_t>(poly.num_edges), 0);
        // Treats the crossing of polygon segments a and c (their ends a ->
        // a1, c -> c1) of loop l with itself or with loop m, one of the
        // crossings the pass's search found.
        auto treat = [&](size_t l, size_t m, int crossings, int a, int a1, int c, int c1) {
            last[0] = poly.point_indices[static_cast<size_t>(a)];
            last[1] = poly.point_indices[static_cast<size_t>(a1)];
            last[2] = poly.point_indices[static_cast<size_t>(c)];
            last[3] = poly.point_indices[static_cast<size_t>(c1)];
            settled = false;
            int& refined = refined_with[l * loops.size() + m];
            // A refinement that removed no crossing gives the crossing up.
            if (refined >= 0 && crossings >= refined) return treated::gave_up;
            refined = -1;
            // Segments a and c name their edges in the polygon as it is now.
            const std::vector<int32_t> starts = poly.edge_starts;
            const int edges_before = poly.num_edges;
            const int r = correct(pass);
            if (r < 0) return treated::broken;
            // Added points are progress only when they removed a crossing.
            int first_after = -1, second_after = -1;
            if (r > 0 && crossings_of(l, m, &first_after, &second_after) < crossings) return treated::mended;
            if (refine_crossing_edges(slots, blocks, bi, counters.data(), a, c, starts.data(), edges_before, edges,
                                      num_edges, pass, store) != 0)
                return treated::gave_up;
            refined = crossings;
            return rebuild() ? treated::refined : treated::broken;
        };
        for (size_t l = 0; l < loops.size(); ++l) {
            const int first = loops[l].first, n = loop_count(l);
            int s1 = -1, s2 = -1;
            const int crossings = crossings_of(l, l, &s1, &s2);
            if (crossings > 0) {
                const int a = first + s1, a1 = first + (s1 + 1) % n, c = first + s2, c1 = first + (s2 + 1) % n;
                const int32_t* ip = poly.point_indices.data();
                if (ip[a] == ip[c] || ip[a] == ip[c1] || ip[a1] == ip[c] || ip[a1] == ip[c1]) continue;
                const treated t = treat(l, l, crossings, a, a1, c, c1);
                if (t == treated::gave_up) return face_check::gave_up;
                if (t == treated::broken) return face_check::broken;
            } else if (poly.num_vertices == poly.num_edges && (loop_orientation(loop_points(l), n) == 0) != (l == 0)) {
                // The first loop bounds the face and runs counter-clockwise;
                // the loops after it are holes and run clockwise.
                const int r = correct(pass);
                if (r < 0) return face_check::broken;
                if (r == 0) {
                    log_warn("Warning for face with incorrect rotation\n");
                    log_warn("Attempt to correct edge definition has failed on ");
                    log_warn("surface with %s %d\n", entity_id_label, slot_he_id_or_id(slots, b.surfid));
                } else {
                    settled = false;
                }
            }
        }
        for (size_t l = 0; l < loops.size(); ++l) {
            for (size_t m = l + 1; m < loops.size(); ++m) {
                const int fa = loops[l].first, na = loop_count(l);
                const int fb = loops[m].first, nb = loop_count(m);
                int sa = -1, sb = -1;
                const int crossings = crossings_of(l, m, &sa, &sb);
                if (crossings == 0) continue;
                const treated t = treat(l, m, crossings, fa + sa, fa + (sa + 1) % na, fb + sb, fb + (sb + 1) % nb);
                if (t == treated::gave_up) return face_check::gave_up;
                if (t == treated::broken) return face_check::broken;
            }
        }
        if (settled) return face_check::settled;
    }
    return face_check::unsettled;
}

}  // namespace

int make_non_overlapping_boundaries(gco_data* slots, facet_surface_block* blocks, int num_blocks,
                                    facet_edge_record* edges, int num_edges, facet_point_store* store) {
    if (!blocks || num_blocks < 0) return -1;
    int result = 0;
    for (int bi = 0; bi < num_blocks; ++bi) {
        const facet_surface_block& b = blocks[bi];
        int32_t last[4] = {-1, -1, -1, -1};   // store points of the last crossing segments
        face_check outcome = face_check::settled;
        if (b.surface_type == GCO_SREVOLUTION && srev_edge_definition_check(slots, blocks, bi, edges, store) != 0)
            outcome = face_check::gave_up;
        else
            outcome = check_face_boundary(slots, blocks, bi, edges, num_edges, store, last);
        if (outcome == face_check::broken) return -1;
        if (outcome != face_check::settled) {
            report_crossed_face(slots, b, store, last);
            result = -1;
        }
    }
    return result;
}
