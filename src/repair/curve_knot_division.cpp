// Division of edge curves at their sharp knots (see curve_knot_division.h).
#include "repair/curve_knot_division.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "gco/relations.h"
#include "geometry/curve_closure.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/uv_curve_inversion.h"
#include "math/bspline_basis.h"

namespace {

// The distinct knots of a pcurve with their multiplicities.
struct DistinctKnots {
    std::vector<double> value;
    std::vector<int32_t> mult;
    // Fills both lists from the stored knots and returns false without knots. The knot vector
    // holds npoints + degree - 1 values, one fewer at each end than the textbook form, so a
    // clamped end knot has multiplicity degree. Call it again after an edit of the knots, since
    // the lists are copies.
    bool read(const gco_pcurve* c) {
        value.clear();
        mult.clear();
        const int32_t count = c->npoints + c->degree - 1;
        if (c->knots == nullptr || count < 1) return false;
        int32_t n = 0;
        double* v = nullptr;
        int32_t* m = nullptr;
        if (merge_knots(c->knots, count, &n, &v, &m) != 0) return false;
        value.assign(v, v + n);
        mult.assign(m, m + n);
        std::free(v);
        std::free(m);
        return true;
    }
    int32_t size() const { return static_cast<int32_t>(value.size()); }
    // Control point index at distinct knot i.
    int32_t point_index(int32_t i) const {
        // The multiplicities before knot i add up to the index of the control point the curve
        // passes through, provided the start is clamped and knot i has multiplicity degree. For
        // degree 3 and knots 0,0,0,1,1,1,2,2,2 (7 points), knot 1 gives 3, which is both the
        // joint's point and its first stored copy.
        int32_t s = 0;
        for (int32_t j = 0; j < i; ++j) s += mult[j];
        return s;
    }
    // Stored knot index of the first copy of distinct knot i.
    int32_t knot_index(int32_t i) const { return point_index(i); }
};

// More points than the degree means at least one full span; the functions below index points and
// knots relying on it.
bool usable_curve(const gco_pcurve* c) {
    return c != nullptr && c->points != nullptr && c->knots != nullptr && c->degree >= 1 && c->npoints > c->degree;
}

// Removes count control points from index first on.
void erase_points(gco_pcurve* c, int32_t first, int32_t count) {
    // A control point takes four doubles: x, y, z and the weight. The tail length comes from
    // npoints, so npoints must still be the count before the removal.
    std::memmove(c->points + 4 * first, c->points + 4 * (first + count),
                 sizeof(double) * 4 * (c->npoints - first - count));
}

// Removes count stored knots from index first on (the knot count follows
// npoints, so the caller lowers npoints by as much).
void erase_knots(gco_pcurve* c, int32_t first, int32_t count) {
    const int32_t total = c->npoints + c->degree - 1;
    std::memmove(c->knots + first, c->knots + first + count, sizeof(double) * (total - first - count));
}

double point_distance(const double* a, const double* b) {
    // Compares x, y and z only, so it can be given control points, whose fourth value is ignored.
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The interior C0 knots of the curve, in order.
std::vector<double> c0_knots(const gco_pcurve* c, const DistinctKnots& k) {
    std::vector<double> out;
    // The first and last distinct knots are left out because they are the curve's ends. For degree
    // 1 a simple interior knot already counts, so a polyline has a joint at each of them.
    for (int32_t i = 1; i + 1 < k.size(); ++i)
        if (k.mult[i] == c->degree) out.push_back(k.value[i]);
    return out;
}

// The division parameter of a closed curve: the interior distinct knot that
// lies best inside the range, or the middle of the first two knots.
double closed_division_param(const DistinctKnots& k) {
    // With no interior knot to choose, a single span is cut in its middle.
    if (k.size() < 3) return k.size() >= 2 ? 0.5 * (k.value[0] + k.value[1]) : k.value[0];
    const double first = k.value.front(), last = k.value.back();
    double best = k.value[1], best_score = -1;
    for (int32_t i = 1; i + 1 < k.size(); ++i) {
        // The product is largest for the knot nearest the middle: on 0 to 10, knot 2 scores 16 and
        // knot 6 scores 24, so 6 is taken. The first knot wins a tie.
        const double score = (last - k.value[i]) * (k.value[i] - first);
        if (score > best_score) best_score = score, best = k.value[i];
    }
    return best;
}

// Room for n more slots from *count on.
bool ensure_room(gco_block* block, int32_t count, int32_t n) {
    // Grows by the shortfall only: with 99 slots used of 100 and 3 wanted, by 2. Growing can move
    // the slot array, so callers must read block->gco_data again afterwards.
    if (count + n <= block->max_ents) return true;
    return grow_gco_block(block, count + n - block->max_ents) == 0;
}

// Copies ids, header, relations and attributes of slot from into slot to.
bool copy_slot_frame(gco_data* slots, int32_t from, int32_t to) {
    // The entity pointer is not touched; the caller sets it once the frame has been made.
    slots[to].he_id = slots[from].he_id;
    slots[to].tg_id = slots[from].tg_id;
    slots[to].header = copy_entity_header(&slots[from].header);
    if (slots[to].header == nullptr) return false;
    if (slots[from].relations != nullptr) slots[to].relations = copy_relations(&slots[from].relations);
    if (slots[from].attributes != nullptr) slots[to].attributes = copy_attributes(&slots[from].attributes);
    return true;
}

}  // namespace

// Drops an end span that has shrunk to a point. Each end is judged by two samples, then trimmed to
// the nearest interior knot and trimmed once more with the old parameter requested. Trimming works
// through the holder, so the curve pointer is read again after it.
int check_pcurve_end_segments(gco_pcurve** holder, double tol) {
    if (holder == nullptr || !usable_curve(*holder)) return -1;
    if (trim_nurbs_pcurve(holder) != 0) return -1;
    gco_pcurve* c = *holder;
    const int32_t p = c->degree, n = c->npoints;
    // A curve of one span has no interior knot to trim to.
    if (p + 1 >= n) return 0;
    double ends[6];
    if (pcurve_end_points(c, ends) != 0) return -1;
    // With clamped ends these are the first and last interior knots: for degree 3 and 6 points
    // there are 8 stored knots, and the interior ones are 3 and 4. m1 and m2 are the middles of
    // the first and last spans.
    const double k1 = c->knots[p], k2 = c->knots[n - 2];
    const double m1 = 0.5 * (c->knots[0] + c->knots[p]), m2 = 0.5 * (c->knots[n - 2] + c->knots[n - 1]);
    const double params[4] = {k1, k2, m1, m2};
    double at[12];
    if (eval_nurbs_pcurve(c, 4, params, 0, at) != 0) return -1;
    // Offsets 0, 3, 6 and 9 in the samples belong to k1, k2, m1 and m2. The middle is tested as
    // well as the knot, so that a span which leaves the end point and comes back to it is kept.
    if (point_distance(ends, at) < tol && point_distance(ends, at + 6) < tol) {
        const double old_start = c->extents[0];
        c->trim_flag = 1;
        c->extents[0] = k1;
        if (trim_nurbs_pcurve(holder) == 0) {
            c = *holder;
            c->trim_flag = 1;
            c->extents[0] = old_start;
            trim_nurbs_pcurve(holder);   // a start before the range: its status is not needed
        }
        c = *holder;
    }
    if (point_distance(ends + 3, at + 3) < tol && point_distance(ends + 3, at + 9) < tol) {
        const double old_end = c->extents[1];
        c->trim_flag = 1;
        c->extents[1] = k2;
        if (trim_nurbs_pcurve(holder) == 0) {
            c = *holder;
            c->trim_flag = 1;
            c->extents[1] = old_end;
            trim_nurbs_pcurve(holder);
        }
    }
    return 0;
}

// Removes joints where the control polygon runs straight through, and returns how many went.
// Parameters beyond a removed joint change, so knot values the caller read before are out of date
// when the result is above 0. Degree 1 is left alone.
int remove_smooth_c0_knots(gco_pcurve* c, double tol) {
    if (!usable_curve(c) || c->degree < 2) return 0;
    const int32_t p = c->degree;
    int removed = 0;
    DistinctKnots k;
    for (int32_t i = 1;; ++i) {
        // The knots are read again on each pass because a removal rescales those after it. A
        // treated joint keeps multiplicity degree - 1, so it stays in the list and the index can
        // simply go on.
        if (!k.read(c) || i + 1 >= k.size()) break;
        if (k.mult[i] != p) continue;
        const int32_t j = k.point_index(i);
        if (j < 1 || j + 1 >= c->npoints) continue;
        const double* Q = c->points + 4 * (j - 1);
        const double* P = c->points + 4 * j;
        const double* R = c->points + 4 * (j + 1);
        const double pq = point_distance(P, Q), rp = point_distance(R, P);
        // A neighbour that coincides with the joint gives no direction and would divide by zero
        // below. The negated form also turns away NaN.
        if (!(pq > 0) || !(rp > 0)) continue;
        const double A = pq / (pq + rp);
        // X is the point of the line QR that divides it in the ratio of the two legs. With legs 1
        // and 2, A is 1/3; P must lie within tol of X, and for a rational curve its weight must
        // follow the same interpolation.
        const double X[3] = {Q[0] + A * (R[0] - Q[0]), Q[1] + A * (R[1] - Q[1]), Q[2] + A * (R[2] - Q[2])};
        const double d = point_distance(X, P);
        const double dw = c->rational ? std::fabs((R[3] - Q[3]) * A - (P[3] - Q[3])) : 0.0;
        if (!(d < tol) || !(dw < 1e-8)) continue;
        const double ki = k.value[i], kprev = k.value[i - 1], knext = k.value[i + 1];
        if (!(knext - ki > 0)) continue;
        // Makes leg over span length equal on both sides. With legs 1 and 2 and two spans of
        // length 1, s is 2: the next span becomes 2 long and the ratio is 1 on each side.
        const double s = (rp / pq) * (ki - kprev) / (knext - ki);
        // Drop the joint's point and one copy of its knot; rescale the knots
        // after it about the joint so that the speed matches on both sides.
        const int32_t first_copy = k.knot_index(i);
        const int32_t total = c->npoints + p - 1;
        // Both moves use the old npoints and total, so the count is lowered only after them.
        erase_points(c, j, 1);
        std::memmove(c->knots + first_copy + 1, c->knots + first_copy + 2,
                     sizeof(double) * (total - first_copy - 2));
        c->npoints -= 1;
        // Remaining copies of the joint's knot equal ki and are unchanged by the scaling. Trim
        // limits beyond the joint are scaled the same way below, so they still mark the same
        // points.
        for (int32_t m = first_copy + 1; m < c->npoints + p - 1; ++m) c->knots[m] = ki + (c->knots[m] - ki) * s;
        if (c->trim_flag && c->extents[1] > ki) c->extents[1] = ki + (c->extents[1] - ki) * s;
        if (c->trim_flag && c->extents[0] > ki) c->extents[0] = ki + (c->extents[0] - ki) * s;
        if (!c->trim_flag) c->extents[1] = c->knots[c->npoints + p - 2];
        ++removed;
    }
    // The sample table was made for the old knots and would give wrong parameters.
    if (removed > 0) free_pcurve_data(&c->samples);
    return removed;
}

// Cuts the edge at t: the old edge and curve slot keep the part before t, and three new slots take
// the rest. With *count 40, the curve goes to slot 40, the vertex to 41, the edge to 42, and
// *count becomes 43. Slot pointers the caller holds may be stale afterwards.
int split_edge_at_param(gco_block* block, int32_t* count, int32_t edge_id, double t) {
    gco_data* slots = block->gco_data;
    auto* edge = slot_object<gco_edge>(slots, edge_id, GCO_EDGE);
    if (edge == nullptr) return -1;
    const int32_t curve_id = edge->curvid;
    if (slot_object<gco_pcurve>(slots, curve_id, GCO_PCURVE) == nullptr) return -1;
    const int32_t start_id = edge->vertid[0], end_id = edge->vertid[1];
    if (slot_object<gco_vertex>(slots, start_id, GCO_VERTEX) == nullptr ||
        slot_object<gco_vertex>(slots, end_id, GCO_VERTEX) == nullptr)
        return -1;
    const int32_t n = *count;
    if (!ensure_room(block, n, 3)) return -1;
    slots = block->gco_data;
    // The earlier pointer may refer to the array as it was before growing.
    edge = slot_object<gco_edge>(slots, edge_id, GCO_EDGE);

    // 1. The curve from t on in slot n.
    auto* old_curve = static_cast<gco_pcurve*>(slots[curve_id].entity);
    gco_pcurve* piece = copy_pcurve(&old_curve);
    if (piece == nullptr) return -1;
    const double old_extents[2] = {old_curve->extents[0], old_curve->extents[1]};
    const int16_t old_trim = old_curve->trim_flag;
    piece->extents[0] = t;
    piece->trim_flag = 1;
    old_curve->extents[1] = t;
    old_curve->trim_flag = 1;
    // The copy is trimmed first, so when that fails the old curve has not been cut and putting
    // back its limits is enough.
    if (trim_nurbs_pcurve(&piece) != 0 ||
        with_holder<gco_pcurve>(slots[curve_id].entity, [](gco_pcurve** h) { return trim_nurbs_pcurve(h); }) != 0) {
        auto* c = static_cast<gco_pcurve*>(slots[curve_id].entity);
        c->extents[0] = old_extents[0];
        c->extents[1] = old_extents[1];
        c->trim_flag = old_trim;
        free_pcurve(&piece);
        return -1;
    }
    double ends[6];
    if (pcurve_end_points(piece, ends) != 0) {
        free_pcurve(&piece);
        return -1;
    }
    if (!copy_slot_frame(slots, curve_id, n)) {
        free_pcurve(&piece);
        return -1;
    }
    // From here the slot owns the piece, so later failures no longer free it here.
    slots[n].entity = piece;

    // 2, 3. The vertex at t and the edge from it to the old end.
    const int32_t vertex_id = n + 1, new_edge_id = n + 2;
    const int32_t new_list[2] = {edge_id, new_edge_id};
    auto* start = slot_object<gco_vertex>(slots, start_id, GCO_VERTEX);
    gco_vertex* vertex = create_vertex(2300, ends, start->solid, 2, new_list);
    const int32_t new_vertid[2] = {vertex_id, end_id};
    // Made while the old edge still has its faces; the end vertex was saved at the top.
    gco_edge* new_edge = create_edge(2200, n, edge->nface, edge->faceid, new_vertid);
    if (vertex == nullptr || new_edge == nullptr || !copy_slot_frame(slots, start_id, vertex_id) ||
        !copy_slot_frame(slots, edge_id, new_edge_id)) {
        free_vertex(&vertex);
        std::free(new_edge);
        *count = n + 3;   // the slots hold what was made; the caller frees them
        return -1;
    }
    slots[vertex_id].entity = vertex;
    slots[new_edge_id].entity = new_edge;
    *count = n + 3;
    if (block->num_ents < *count) block->num_ents = *count;
    // The first three values of ends, the start of the new piece, are where this vertex lies, so
    // both edges now meet there.
    edge->vertid[1] = vertex_id;

    // The old end vertex names the new edge instead of the old one. When the
    // edge was closed on one vertex, that vertex keeps the old edge (it still
    // starts there) and gains the new one.
    auto* end = slot_object<gco_vertex>(slots, end_id, GCO_VERTEX);
    int32_t uses = 0, last_use = -1;
    for (int32_t i = 0; i < end->ncurves; ++i)
        if (end->edgelist[i] == edge_id) ++uses, last_use = i;
    // For edge 7 and new edge 42, a closed edge listed twice as 7, 7 becomes 7, 42, while one
    // listed once as 7 grows to 7, 42.
    if (end_id != start_id || uses >= 2) {
        if (last_use >= 0) end->edgelist[last_use] = new_edge_id;
    } else {
        auto* grown = static_cast<int32_t*>(std::realloc(end->edgelist, sizeof(int32_t) * (end->ncurves + 1)));
        if (grown == nullptr) return -1;
        end->edgelist = grown;
        end->edgelist[end->ncurves++] = new_edge_id;
    }

    // 4. Each face gets the new edge's use beside the old one.
    for (int32_t side = 0; side < 2 && side < edge->nface; ++side) {
        const int32_t face_id = edge->faceid[side];
        if (face_id < 0) continue;
        if (side == 1 && face_id == edge->faceid[0]) continue;
        auto* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
        if (face == nullptr) continue;
        int32_t first = 0, domain = -1, entry = -1;
        // The edge entries of all domains lie in one array, and first is where domain d begins:
        // with 4 and 3 edges, domain 1 has entries 4 to 6.
        for (int32_t d = 0; d < face->ndom && entry < 0; first += face->nedges[d], ++d)
            for (int32_t e = first; e < first + face->nedges[d]; ++e)
                if (face->edgeptr[e] == edge_id) {
                    domain = d;
                    entry = e;
                    break;
                }
        if (entry < 0) continue;
        gco_pcurve* uv = face->curvelist[entry];
        double param = 0;
        if (uv != nullptr) {
            if (face_edge_curve_points(slots, face->surfid, uv, ends, &param) != 0) return -1;
            double a = 0, b = 0;
            if (get_pcurve_extents(uv, &a, &b) != 0) return -1;
            const double ext = b - a;
            // A cut at an end would leave a piece of no length, so the parameter is moved inside
            // by 1e-4 of the range. On 0 to 2, a parameter of 1e-6 becomes 2e-4.
            if (std::fabs(param - a) < 1e-6 * std::fabs(ext)) param = a + 1e-4 * ext;
            else if (std::fabs(b - param) < 1e-6 * std::fabs(ext)) param = b - 1e-4 * ext;
        }
        if (split_face_edge_curve(slots, face_id, domain, entry, param, new_edge_id) != 0) return -1;
    }
    return 0;
}

int divide_edge_at_multiple_knots(gco_block* block, int32_t* count, int32_t edge_id, int32_t* split_flag) {
    gco_data* slots = block->gco_data;
    auto* edge = slot_object<gco_edge>(slots, edge_id, GCO_EDGE);
    if (edge == nullptr) return -1;
    const int32_t curve_id = edge->curvid;
    auto* c = slot_object<gco_pcurve>(slots, curve_id, GCO_PCURVE);
    if (c == nullptr || !usable_curve(c)) return -1;
    const int32_t p = c->degree;
    DistinctKnots k;
    if (!k.read(c)) return -1;
    // This first list only decides which branch to take; trimming and joint removal can change it,
    // so it is collected again before the cuts.
    std::vector<double> joints = c0_knots(c, k);

    if (!joints.empty()) {
        // 1. Trim to the vertices.
        const auto* v0 = slot_object<gco_vertex>(slots, edge->vertid[0], GCO_VERTEX);
        const auto* v1 = slot_object<gco_vertex>(slots, edge->vertid[1], GCO_VERTEX);
        // An edge closed on one vertex has no two separate ends to trim to.
        if (v0 != nullptr && v1 != nullptr && edge->vertid[0] != edge->vertid[1]) {
            double foot[3], p0 = 0, p1 = 0, dist = 0, t0 = 0, t1 = 0;
            if (pcurve_closest_param(c, v0->org, foot, &p0, &dist) != 0 ||
                pcurve_closest_param(c, v1->org, foot, &p1, &dist) != 0)
                return -1;
            if (get_pcurve_extents(c, &t0, &t1) != 0) return -1;
            if (p0 > t0 || t1 > p1) {
                *split_flag = 1;
                c->trim_flag = 1;
                c->extents[0] = p0;
                c->extents[1] = p1;
            }
        }
        if (c->trim_flag) {
            *split_flag = 1;
            if (with_holder<gco_pcurve>(slots[curve_id].entity, [](gco_pcurve** h) { return trim_pcurve(h); }) != 0)
                return -1;
            c = static_cast<gco_pcurve*>(slots[curve_id].entity);
            if (!k.read(c)) return -1;
        }

        // 2. Pieces between two C0 knots closer than 5e-6 of the range go.
        for (int32_t i = 1; i < k.size(); ++i) {
            // Both knots must have full multiplicity, which makes the span a piece of its own; the
            // curve's end knots count too. On a range of 100 the limit is 5e-4.
            const double range = k.value.back() - k.value.front();
            if (k.mult[i] != p || k.mult[i - 1] != p || !(k.value[i] - k.value[i - 1] < 5e-6 * range)) continue;
            // One piece needs degree + 1 points: for degree 3, 7 points may drop to 4, but 6 may
            // not lose any.
            if (c->npoints - p < p + 1) break;   // nothing would be left of the curve
            *split_flag = 1;
            const int32_t last = k.size() - 1;
            // At the start, point 0 and the first knot stay, so neither the curve's start nor its
            // parameter moves. The branch for the last piece keeps the end in the same way.
            if (i - 1 == 0) {
                erase_points(c, 1, p);
                erase_knots(c, k.knot_index(i), p);
            } else if (i == last) {
                erase_points(c, c->npoints - 1 - p, p);
                erase_knots(c, k.knot_index(i - 1), p);
            } else {
                // An inner piece keeps its first point, and its two knots merge into their mean: 2
                // and 2.0001 become 2.00005.
                const double mean = 0.5 * (k.value[i - 1] + k.value[i]);
                const int32_t j = k.point_index(i - 1);
                erase_points(c, j + 1, p);
                const int32_t first = k.knot_index(i - 1);
                erase_knots(c, first + p, p);
                for (int32_t m = first; m < first + p; ++m) c->knots[m] = mean;
            }
            c->npoints = static_cast<int16_t>(c->npoints - p);
            free_pcurve_data(&c->samples);
            if (!k.read(c)) return -1;
            // Merging moves a knot and can bring another pair under the limit; the loop's
            // increment makes the next index 1.
            i = 0;   // walk the shortened list again
        }
        if (!c->trim_flag) {
            c->extents[0] = c->knots[0];
            c->extents[1] = c->knots[c->npoints + p - 2];
        }

        // 3, 4. Smooth joints removed.
        const int32_t tm = run_options.pstolmodel;
        if (remove_smooth_c0_knots(c, tm >= 1 && tm <= 99 ? 1e-4 : 1e-8) > 0) {
            if (!k.read(c)) return -1;
            *split_flag = 1;
            c->extents[0] = c->knots[0];
            c->extents[1] = c->knots[c->npoints + p - 2];
        }

        // 5. Divided from the last joint to the first: the edge keeps the
        // first piece.
        joints = c0_knots(c, k);
        // Each cut leaves the edge with the part before it, so the smaller joints are still on
        // this edge. With joints 1, 2 and 3, the cuts split off the part from 3 on, then 2 to 3,
        // then 1 to 2.
        for (size_t m = joints.size(); m-- > 0;) {
            *split_flag = 1;
            if (split_edge_at_param(block, count, edge_id, joints[m]) != 0) return -1;
            slots = block->gco_data;
        }

        // 6. A closed first piece in two.
        c = slot_object<gco_pcurve>(slots, curve_id, GCO_PCURVE);
        if (c == nullptr) return -1;
        int32_t closed = 0;
        double range[2];
        if (bspline_curve_sample_check(c, &closed, range) == 0 && closed) {
            double t0 = 0, t1 = 0;
            if (get_pcurve_extents(c, &t0, &t1) != 0) return -1;
            double t = closed_division_param(k);
            // k still describes the curve before the cuts, so its choice may lie outside the first
            // piece. If the knots ran 0 to 10 and the piece is 0 to 4, a choice of 5 is above 3
            // and is replaced by 2.
            if (t < t0 + 0.25 * (t1 - t0) || t > t0 + 0.75 * (t1 - t0)) t = 0.5 * (t0 + t1);
            *split_flag = 1;
            if (split_edge_at_param(block, count, edge_id, t) != 0) return -1;
        }
        return 0;
    }

    // Without C0 knots only a closed curve is divided.
    int32_t closed = 0;
    double range[2];
    if (bspline_curve_sample_check(c, &closed, range) == 0 && closed) {
        *split_flag = 1;
        if (split_edge_at_param(block, count, edge_id, closed_division_param(k)) != 0) return -1;
    }
    return 0;
}
