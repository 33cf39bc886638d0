// Self-intersection and minimum width of a face boundary (see
// face_self_intersection.h).
#include "repair/face_self_intersection.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/topology.h"
#include "geometry/face_domains.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/topology_lists.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double dist3(const double* a, const double* b) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(dot3(d, d));
}

// Widens the range on both sides by a fraction of its own length, bounds included: 0 to 10 with
// 0.001 accepts -0.01 to 10.01. The range must ascend, and a NaN parameter is refused.
bool in_widened(double u, const double range[2], double fraction) {
    const double w = fraction * (range[1] - range[0]);
    return u >= range[0] - w && u <= range[1] + w;
}

// A's end data at its shared end: the first segment's start or the last
// segment's end.
const double* shared_end_data(const curve_hull_tree* tree, int32_t end) {
    // An end above 0 means the shared vertex is at the curve's start, otherwise at its end. The
    // data is a point followed by a tangent, and the pointer leads into the tree, which must hold
    // at least one segment.
    return end > 0 ? tree->segments.front().start : tree->segments.back().end;
}

double shared_end_param(const curve_hull_tree* tree, int32_t end) {
    return end > 0 ? tree->segments.front().t0 : tree->segments.back().t1;
}

double far_end_param(const curve_hull_tree* tree, int32_t end) {
    return end > 0 ? tree->segments.back().t1 : tree->segments.front().t0;
}

// Point of the tree's curve at t. 0 or -1.
int point_of(const curve_hull_tree* tree, double t, double out[3]) {
    // The evaluation gets room for six values, of which the first three are the point.
    double v[6];
    if (hull_tree_curve_eval(tree, t, nullptr, v) != 0) return -1;
    std::copy(v, v + 3, out);
    return 0;
}

}  // namespace

// Looks for a second meeting of two curves near their shared ends by crossing the tangent lines
// there and projecting the crossing onto both curves. Gives code 2 and both parameters when the
// crossing lies close to both; otherwise code stays 0 and the parameters are unwritten. Only a
// failed projection returns -1.
int tangent_lines_crossing(const double P[3], const double T1[3], const double Q[3], const double T2[3], double tol,
                           curve_hull_tree* A, curve_hull_tree* B, double* param_a, double* param_b, int32_t* code) {
    *code = 0;
    double l = 0, m = 0, X[3];
    if (line_intersection_3d(P, T1, Q, T2, &l, &m, X) != 1) return 0;
    // l and m measure along T1 and T2, so both must be positive for the crossing to lie ahead on
    // both lines.
    if (l <= 0 || m <= 0) return 0;
    // A crossing less than half of tol from both P and Q is only the shared end again. The lengths
    // are compared squared: with tol 0.01 both distances must be below 0.005 to be dropped.
    if (l * l * dot3(T1, T1) < 0.25 * tol * tol && m * m * dot3(T2, T2) < 0.25 * tol * tol) return 0;
    double fa[3], fb[3], ta = 0, tb = 0, da = 0, db = 0;
    double ra[2], rb[2];
    hull_tree_range(A, ra);
    hull_tree_range(B, rb);
    if (hull_tree_curve_project(A, X, 1e-4, 0.5 * (ra[0] + ra[1]), fa, &ta, &da) != 0) return -1;
    if (hull_tree_curve_project(B, X, 1e-4, 0.5 * (rb[0] + rb[1]), fb, &tb, &db) != 0) return -1;
    // A foot at either end of a range is not a crossing inside the curve, hence the strict
    // comparisons; the crossing must also be nearer than tol to both curves.
    if (ta > ra[0] && ta < ra[1] && tb > rb[0] && tb < rb[1] && da < tol && db < tol) {
        *param_a = ta;
        *param_b = tb;
        *code = 2;
    }
    return 0;
}

// Finds directly where string A leaves the tol band around B, using only A's segment next to the
// shared end. Returns -1 when this shortcut does not apply, so that the caller can try the other
// order or the general search.
int string_end_separation(curve_hull_tree* A, curve_hull_tree* B, int32_t end_a, double tol, const double range_b[2],
                          double* param_a, double* param_b, int32_t* code) {
    if (A == nullptr || B == nullptr || A->curve_type != GCO_STRING || B->curve_type != GCO_STRING) return -1;
    const curve_hull_segment& s = end_a > 0 ? A->segments.front() : A->segments.back();
    const double* far = end_a > 0 ? s.end : s.start;
    double rb[2];
    hull_tree_range(B, rb);
    double foot[3], h = 0, g = 0;
    if (hull_tree_curve_project(B, far, 1e-5 * tol, 0.5 * (rb[0] + rb[1]), foot, &h, &g) != 0) return -1;
    *code = 0;
    // The far end of the segment is still within tol, so no separation is found on it; code 3
    // makes the face check drop the pair.
    if (g < tol) {
        *code = 3;
        return 0;
    }
    if (!in_widened(h, range_b, 0.001)) return -1;
    // From the shared end the distance to B is taken to grow evenly along the straight segment up
    // to g. With tol 0.01 and g 0.05, f is 0.202 and the distance there 0.0101, just outside tol.
    // For a segment with parameters 3 to 4 that gives 3.202 from its start or 3.798 from its end.
    const double f = 1.01 * tol / g;
    const double t = end_a > 0 ? s.t0 + f * (s.t1 - s.t0) : s.t1 - f * (s.t1 - s.t0);
    const double* near = end_a > 0 ? s.start : s.end;
    double X[3];
    for (int k = 0; k < 3; ++k) X[k] = near[k] + f * (far[k] - near[k]);
    double fb[3], u = 0, d = 0;
    // The foot of the far point, h, is passed on as the starting parameter, so the projection
    // begins on the right stretch of B.
    if (hull_tree_curve_project(B, X, 1e-5 * tol, h, fb, &u, &d) != 0) return -1;
    *param_a = t;
    *param_b = u;
    *code = 2;
    return 0;
}

// Finds where A, followed from its shared end, gets further than tol from B. It scans A for a
// point inside and a point outside the band, then halves between them. Code 1 means the shared end
// is already outside, 3 that no tested point leaves the band, 2 that the parameters hold a point
// outside it.
int curve_end_separation_search(curve_hull_tree* A, curve_hull_tree* B, int32_t end_a, double tol,
                                const double range_b[2], double* param_a, double* param_b, int32_t* code) {
    if (A == nullptr || B == nullptr || A->segments.empty() || B->segments.empty()) return -1;
    *code = 0;
    const double ptol = 1e-5 * tol;
    double rb[2];
    hull_tree_range(B, rb);
    const double bmid = 0.5 * (rb[0] + rb[1]);
    const double E = shared_end_param(A, end_a), F = far_end_param(A, end_a);
    double foot[3], u = 0, d = 0;
    if (hull_tree_curve_project(B, shared_end_data(A, end_a), ptol, bmid, foot, &u, &d) != 0) return -1;
    *code = 1;
    // From here on code is 1, and a failure return further down leaves it so. curve_end_separation
    // reads that value after a failed search to decide whether its coarse search may run.
    double h = E;
    if (d > tol) {
        *param_a = h;
        *param_b = u;
        return 0;
    }
    double last_u = u;
    const double* far_data = end_a > 0 ? A->segments.back().end : A->segments.front().start;
    if (hull_tree_curve_project(B, far_data, ptol, last_u, foot, &u, &d) != 0) return -1;
    // A far end whose foot falls off B's searched range says nothing about this stretch of B, so
    // the search gives up.
    if (!in_widened(u, range_b, 0.001)) return -1;
    bool have_g = false;
    double g = 0, g_u = 0;
    // A far end outside the band is the first outer bound g; the scan below can replace it by a
    // nearer one.
    if (!(d < tol)) {
        have_g = true;
        g = F;
        g_u = u;
    }
    // Scan from E towards F. The scan list is kept with the thread: the
    // analysis asks at every shared vertex of every face.
    struct scan_point {
        double t;
        double p[3];
    };
    thread_local std::vector<scan_point> points;
    points.clear();
    const std::size_t n = A->segments.size();
    // The inner segment ends serve as scan points, ordered away from the shared end; the far end
    // was tested above. Segments 0-1, 1-2, 2-3 give parameters 1, 2 from the start and 2, 1 from
    // the end.
    if (n > 1) {
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const curve_hull_segment& s = end_a > 0 ? A->segments[i] : A->segments[n - 1 - i];
            const double t = end_a > 0 ? s.t1 : s.t0;
            const double* p = end_a > 0 ? s.end : s.start;
            points.push_back({t, {p[0], p[1], p[2]}});
        }
    } else {
        // A single segment has no inner ends, so four points at fifths are taken: parameters 0 to
        // 10 give 2, 4, 6, 8, or 8, 6, 4, 2 from the end.
        const curve_hull_segment& s = A->segments.front();
        for (int k = 1; k <= 4; ++k) {
            const double f = 0.2 * k;
            const double t = end_a > 0 ? s.t0 + f * (s.t1 - s.t0) : s.t1 - f * (s.t1 - s.t0);
            scan_point pt{t, {0, 0, 0}};
            // When the curve cannot be evaluated, the point on the chord stands in for it.
            if (point_of(A, t, pt.p) != 0) {
                const double* a0 = end_a > 0 ? s.start : s.end;
                const double* a1 = end_a > 0 ? s.end : s.start;
                for (int c = 0; c < 3; ++c) pt.p[c] = a0[c] + f * (a1[c] - a0[c]);
            }
            points.push_back(pt);
        }
    }
    // h moves along with the last point inside the band and the loop stops at the first one
    // outside, so g and h bracket the exit nearest the shared end that the scan points show.
    // Passing on last_u lets the foot follow A along B.
    for (const scan_point& pt : points) {
        if (hull_tree_curve_project(B, pt.p, ptol, last_u, foot, &u, &d) != 0) return -1;
        if (d <= tol) {
            h = pt.t;
            last_u = u;
        } else {
            have_g = true;
            g = pt.t;
            g_u = u;
            break;
        }
    }
    if (!have_g) {
        *code = 3;
        return 0;
    }
    *param_a = g;
    *param_b = g_u;
    // Five halvings shrink the bracket to 1/32 at most: h = 2 and g = 4 end at most 0.0625 apart.
    // The outputs change only with g, so they always name a point outside the band.
    for (int i = 0; i < 5; ++i) {
        double m = 0.5 * (g + h);
        bool done = false;
        for (int attempt = 0; attempt < 5; ++attempt) {
            double p[3];
            if (point_of(A, m, p) == 0 && hull_tree_curve_project(B, p, ptol, last_u, foot, &u, &d) == 0) {
                done = true;
                break;
            }
            // A midpoint that cannot be evaluated or projected is moved halfway towards h, the
            // inner side. After five failures the halving ends with the g reached so far, still as
            // code 2.
            m = 0.5 * (m + h);
        }
        if (!done) break;
        if (d <= tol) {
            h = m;
        } else {
            g = m;
            *param_a = m;
            *param_b = u;
        }
    }
    *code = 2;
    return 0;
}

// Decides how two curves sharing a vertex part from each other, and tries methods from cheap to
// general: tangent directions, the string shortcut, the search along A, then along B, and last a
// coarse look at segment ends. Where the curves change places the output pointers do too, so
// param_a always belongs to A and param_b to B.
int curve_end_separation(curve_hull_tree* A, curve_hull_tree* B, int32_t end_a, int32_t end_b, double tol,
                         const double range_a[2], const double range_b[2], double* param_a, double* param_b,
                         int32_t* code) {
    *code = 0;
    if (A == nullptr || B == nullptr || A->segments.empty() || B->segments.empty()) return -1;
    const double* Pa = shared_end_data(A, end_a);
    const double* Qb = shared_end_data(B, end_b);
    const double P[3] = {Pa[0], Pa[1], Pa[2]}, T1[3] = {Pa[3], Pa[4], Pa[5]};
    const double Q[3] = {Qb[0], Qb[1], Qb[2]}, T2[3] = {Qb[3], Qb[4], Qb[5]};
    // Tangents run with the parameter, so a tangent times its end sign points away from the shared
    // vertex. The product of the two signs therefore turns dot3(T1, T2) into that of the two
    // leaving directions.
    const double d = static_cast<double>(end_a) * end_b;
    // Curves leaving at a right angle or wider do not run along each other. If A ends and B starts
    // with the same tangent, d is -1 and the product negative: B simply continues A.
    if (dot3(T1, T2) * d <= 0) {
        *code = 0;
        const double qp[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
        const double pq[3] = {-qp[0], -qp[1], -qp[2]};
        // Only ends that lie apart can pass: when P and Q coincide both products are 0 and code 0
        // is returned.
        if (dot3(qp, T1) * d > 1e-6 && dot3(pq, T2) * d > 1e-6)
            return tangent_lines_crossing(P, T1, Q, T2, tol, A, B, param_a, param_b, code);
        return 0;
    }
    if (A->curve_type == GCO_STRING && B->curve_type == GCO_STRING) {
        if (string_end_separation(A, B, end_a, tol, range_b, param_a, param_b, code) == 0) return 0;
        if (string_end_separation(B, A, end_b, tol, range_a, param_b, param_a, code) == 0) return 0;
    }
    *code = 0;
    // Each search has its own code, because the value a failed search leaves behind is needed for
    // the coarse step.
    int32_t code_a = 0, code_b = 0;
    if (curve_end_separation_search(A, B, end_a, tol, range_b, param_a, param_b, &code_a) == 0) {
        *code = code_a;
        return 0;
    }
    if (curve_end_separation_search(B, A, end_b, tol, range_a, param_b, param_a, &code_b) == 0) {
        *code = code_b;
        return 0;
    }
    // Coarse search over the segment ends from the shared end.
    auto coarse = [&](curve_hull_tree* X, curve_hull_tree* Y, int32_t end_x, double* px, double* py) {
        const std::size_t n = X->segments.size();
        double ry[2];
        hull_tree_range(Y, ry);
        for (std::size_t i = 0; i < n; ++i) {
            const curve_hull_segment& s = end_x > 0 ? X->segments[i] : X->segments[n - 1 - i];
            // Backwards, the last segment is left out because its end is the shared end itself.
            // Segments 0-1, 1-2, 2-3 are tried at 1, 2, 3 from the start and at 2, 1 from the end.
            if (end_x < 0 && i == 0) continue;  // from the second-to-last segment back
            const double t = s.t1;
            const double* p = s.end;
            double foot[3], u = 0, dd = 0;
            if (hull_tree_curve_project(Y, p, 1e-5 * tol, 0.5 * (ry[0] + ry[1]), foot, &u, &dd) != 0) continue;
            // The first segment end beyond tol is taken as it is, without halving, so the
            // parameter is only as fine as the segments.
            if (dd > tol) {
                *px = t;
                *py = u;
                return true;
            }
        }
        return false;
    };
    if (code_a == 1 && coarse(A, B, end_a, param_a, param_b)) {
        *code = 2;
        return 0;
    }
    if (code_b == 1 && coarse(B, A, end_b, param_b, param_a)) {
        *code = 2;
        return 0;
    }
    // Nothing could be decided; the face check answers this by cutting a fixed margin off both
    // ranges.
    return -1;
}

namespace {

// Rows of key on the face whose first two values are the curve ids, in
// either order (pair) or one of them (any).
int find_face_row(gco_data* slots, int32_t face_id, int key, int nvalues, std::vector<double>& values,
                  int* index, int after) {
    // Pass -1 to start at the first row, then the returned index to go on after it. Curve ids are
    // not compared here; the caller does that where it matters.
    int i = after;
    while (find_next_attribute_by_key(slots, face_id, key, &i) == 0) {
        int32_t k = 0;
        char type = 0;
        int count = 0;
        // Rows under the key with another type or length are passed over, so values holds exactly
        // nvalues numbers on success.
        if (get_attribute_row_info(slots, face_id, i, &k, &type, &count) == 0 && type == 'd' && count == nvalues) {
            values.assign(nvalues, 0.0);
            int room = nvalues;
            if (get_attribute_doubles(slots, face_id, i, &room, values.data()) == 0) {
                *index = i;
                return 0;
            }
        }
    }
    return -1;
}

void store_one_result(curve_pair_result& r, int a_start_shared, int b_start_shared, int a_end_shared,
                      int b_end_shared, const double range_a[2], const double range_b[2], gco_block* block,
                      int32_t face_id, int32_t curve_a, int32_t curve_b, double tol) {
    // The mark is set before any test, so a result that is dropped as a duplicate or as too near a
    // shared end is not looked at again for a later pair.
    r.read_mark = curve_b;
    // A result in the 2% of the searched range next to a shared vertex is taken as the vertex
    // itself. For 0 to 10 shared at the start, parameter 0.1 is below 0.2 and becomes code 3,
    // which stores nothing.
    const double ma = 0.02 * (range_a[1] - range_a[0]), mb = 0.02 * (range_b[1] - range_b[0]);
    if ((a_start_shared && r.param_a - range_a[0] < ma) || (a_end_shared && range_a[1] - r.param_a < ma) ||
        (b_start_shared && r.param_b - range_b[0] < mb) || (b_end_shared && range_b[1] - r.param_b < mb))
        r.code = 3;
    gco_data* slots = block->gco_data;
    std::vector<double> v;
    if (r.code == 1) {
        int i = -1;
        while (find_face_row(slots, face_id, kFaceSelfIntersectKey, 5, v, &i, i) == 0) {
            // The curve ids in the row are ignored: a point within tol of any intersection already
            // stored on this face is the same one.
            if (dist3(v.data() + 2, r.point_a) < tol) return;
        }
        const double row[5] = {static_cast<double>(curve_a), static_cast<double>(curve_b), r.point_a[0], r.point_a[1],
                               r.point_a[2]};
        attach_double_attribute(slots, face_id, kFaceSelfIntersectKey, "FACE_SELF_INTERSECT", 5, row);
    } else if (r.code == 2) {
        int i = -1;
        while (find_face_row(slots, face_id, kFaceMinWidthKey, 9, v, &i, i) == 0) {
            // Ids are stored as doubles, which hold every 32-bit integer exactly, so casting back
            // and comparing is sound.
            const int32_t c0 = static_cast<int32_t>(v[0]), c1 = static_cast<int32_t>(v[1]);
            if ((c0 == curve_a && c1 == curve_b) || (c0 == curve_b && c1 == curve_a)) {
                // One row is kept for a pair of curves, and it is rewritten only by a smaller
                // distance, so it ends up holding the minimum.
                if (v[2] > r.distance) {
                    v[2] = r.distance;
                    std::copy(r.point_a, r.point_a + 3, v.begin() + 3);
                    std::copy(r.point_b, r.point_b + 3, v.begin() + 6);
                    set_attribute_doubles(slots, face_id, i, 9, v.data());
                }
                return;
            }
        }
        const double row[9] = {static_cast<double>(curve_a), static_cast<double>(curve_b), r.distance,
                               r.point_a[0], r.point_a[1], r.point_a[2], r.point_b[0], r.point_b[1], r.point_b[2]};
        attach_double_attribute(slots, face_id, kFaceMinWidthKey, "FACE_MIN_WIDTH", 9, row);
    }
}

void store_tree_results(curve_hull_tree* A, int as, int bs, int ae, int be, const double ra[2], const double rb[2],
                        gco_block* block, int32_t face_id, int32_t ca, int32_t cb, double tol) {
    for (curve_hull_segment& s : A->segments) {
        if (s.result) {
            // A tree takes part in several pairs, and results of earlier pairs stay on its
            // segments; the negative read_mark picks out those still to be stored.
            if (s.result->read_mark < 0)
                store_one_result(*s.result, as, bs, ae, be, ra, rb, block, face_id, ca, cb, tol);
        } else if (s.child) {
            store_tree_results(s.child.get(), as, bs, ae, be, ra, rb, block, face_id, ca, cb, tol);
        }
    }
}

}  // namespace

// Walks A alone, since the intersection hangs its results on the segments of its first tree. A
// must therefore be the tree passed first to curve_tree_intersect, and the ids, flags and ranges
// must be those of the same pair.
int store_curve_pair_results(curve_hull_tree* A, int a_start_shared, int b_start_shared, int a_end_shared,
                             int b_end_shared, const double range_a[2], const double range_b[2], gco_block* block,
                             int32_t face_id, int32_t curve_a, int32_t curve_b, double tol) {
    if (A == nullptr || block == nullptr || block->gco_data == nullptr) return 0;
    store_tree_results(A, a_start_shared, b_start_shared, a_end_shared, b_end_shared, range_a, range_b, block, face_id,
                       curve_a, curve_b, tol);
    return 0;
}

namespace {

// The searched range of an edge: its interval on its curve between its
// vertices; the tree's ends where that cannot be had.
void edge_search_range(gco_data* slots, int32_t edge_id, const curve_hull_tree* tree, double range[2]) {
    double t[2];
    // The slot is read without a check: the caller has already made sure that the id names an
    // edge.
    const auto* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    // A string edge round the whole string (one vertex at both ends) is
    // searched over all its spans, in the tree's point-index parameters.
    if (edge->vertid[0] == edge->vertid[1] && tree->curve_type == GCO_STRING) {
        hull_tree_range(tree, range);
        return;
    }
    if (memo_edge_curve_end_data(slots, edge_id, t) == 0 && std::isfinite(t[0]) && std::isfinite(t[1])) {
        range[0] = t[0];
        range[1] = t[1];
        return;
    }
    hull_tree_range(tree, range);
}

// The box of all the tree's segments (min x, y, z, max x, y, z); false when
// a box is not finite, so that nothing is concluded from it.
bool tree_box(const curve_hull_tree* tree, double box[6]) {
    bool first = true;
    for (const curve_hull_segment& s : tree->segments) {
        for (int k = 0; k < 6; ++k)
            if (!std::isfinite(s.box[k])) return false;
        // The first segment sets the box and later ones only widen it, so no artificial start
        // values are needed.
        for (int k = 0; k < 3; ++k) {
            box[k] = first ? s.box[k] : std::min(box[k], s.box[k]);
            box[3 + k] = first ? s.box[3 + k] : std::max(box[3 + k], s.box[3 + k]);
        }
        first = false;
    }
    // A tree without segments has no box and also gives false.
    return !first;
}

// Whether storing the tree's results (store_tree_results) would find one not
// yet read: the same walk, which takes a segment's result and otherwise
// its children.
bool holds_unread_result(const curve_hull_tree* tree) {
    for (const curve_hull_segment& s : tree->segments) {
        if (s.result) {
            if (s.result->read_mark < 0) return true;
        } else if (s.child && holds_unread_result(s.child.get())) {
            return true;
        }
    }
    return false;
}

// face_self_intersection_tree_tests' setting.
std::atomic<bool> tree_tests{true};

// A tree's box as tree_box gives it, worked out when first asked for; false
// in ok when it is not to be relied on.
struct kept_box {
    // Must be cleared whenever the tree is subdivided, or trees_apart would judge by an outdated
    // box.
    bool known = false;
    bool ok = false;
    double box[6] = {0, 0, 0, 0, 0, 0};
};

const kept_box& box_of(const curve_hull_tree* tree, kept_box& kept) {
    if (!kept.known) {
        // A failed box is remembered as well, so an unusable tree is not walked again for each
        // pair.
        kept.ok = tree_box(tree, kept.box);
        kept.known = true;
    }
    return kept;
}

// True when no segment box of A can meet one of B's, widened by tol
// (segment_boxes_overlap): every segment box lies within its tree's box and
// the comparisons there are monotone, so a pair of tree boxes apart in one
// coordinate, compared the same way, keeps every pair of segments apart.
// The tree intersection then tests boxes only: no segment is subdivided and
// no result made.
bool trees_apart(const kept_box& A, const kept_box& B, double tol) {
    // Without two usable boxes, or with the tests switched off, the answer is false and the full
    // intersection runs. Relaxed order is enough because the flag guards no other data.
    if (!tree_tests.load(std::memory_order_relaxed) || !A.ok || !B.ok) return false;
    const double* a = A.box;
    const double* b = B.box;
    for (int k = 0; k < 3; ++k) {
        // Both boxes are widened, so the gap must exceed twice tol. With tol 0.01 and B ending at
        // 5.0, A starting at 5.03 is apart (5.02 > 5.01), but A starting at 5.015 is not.
        if (a[k] - tol > b[3 + k] + tol) return true;
        if (b[k] - tol > a[3 + k] + tol) return true;
    }
    return false;
}

}  // namespace

int face_self_intersection_tree_tests(int on) {
    // Returns the earlier setting so that a caller can put it back; the setting holds for all
    // threads.
    return tree_tests.exchange(on != 0) ? 1 : 0;
}

// Compares each pair of different edges of the face. For a pair it first moves the search ranges
// away from shared vertices, then intersects the two trees within them, and last stores the new
// results as attributes on the face. It returns 0 in all cases, also when the input gives nothing
// to check.
int face_self_intersection_check(gco_block* block, int32_t face_id, curve_hull_tree* const* trees,
                                 int32_t tree_count, double tol) {
    if (block == nullptr || block->gco_data == nullptr || trees == nullptr) return 0;
    gco_data* slots = block->gco_data;
    if (face_id <= 0 || face_id >= block->num_ents || slot_entity_type(slots, face_id) != GCO_FACE) return 0;
    const auto* face = static_cast<const gco_face*>(slots[face_id].entity);
    const int n = face_entry_count(face);
    if (n < 2) return 0;
    // Edge entries with their trees, in entry order.
    struct use {
        int32_t edge, curve;
        int32_t v0, v1;
        curve_hull_tree* tree;
    };
    std::vector<use> uses;
    int32_t k = 0;
    for (int e = 0; e < n; ++e) {
        const int32_t id = face->edgeptr[e];
        if (id <= 0) continue;
        if (k >= tree_count) break;
        // There is one tree for each positive entry, in entry order. The index advances before the
        // edge is tested, so a dead edge still uses up its tree and later edges keep theirs.
        curve_hull_tree* tree = trees[k++];
        if (id >= block->num_ents || slot_entity_type(slots, id) != GCO_EDGE) continue;
        const auto* edge = static_cast<const gco_edge*>(slots[id].entity);
        // The end functions read the first and last segment unchecked, so an empty tree must not
        // get into uses.
        if (edge == nullptr || tree == nullptr || tree->segments.empty()) continue;
        uses.push_back({id, edge->curvid, edge->vertid[0], edge->vertid[1], tree});
    }
    // The trees' boxes, kept from pair to pair while their trees stay as they
    // are. Kept with the thread: the analysis checks every face.
    thread_local std::vector<kept_box> boxes;
    // The list outlives the call, so every entry is reset; a box left from another face must not
    // count as known.
    boxes.assign(uses.size(), kept_box());
    // Whether the tree of each use may hold a result that storing would
    // read: known from the trees as they come, then kept from pair to pair.
    thread_local std::vector<char> unread;
    unread.resize(uses.size());
    for (std::size_t k = 0; k < uses.size(); ++k) unread[k] = holds_unread_result(uses[k].tree) ? 1 : 0;
    // The searched range of each use, as each pair starts from it: the
    // edge's ends and its tree's span, which the pairs do not change.
    thread_local std::vector<std::array<double, 2>> ranges;
    ranges.resize(uses.size());
    for (std::size_t k = 0; k < uses.size(); ++k) edge_search_range(slots, uses[k].edge, uses[k].tree, ranges[k].data());
    for (std::size_t i = 0; i + 1 < uses.size(); ++i) {
        for (std::size_t j = i + 1; j < uses.size(); ++j) {
            const use& ui = uses[i];
            const use& uj = uses[j];
            if (ui.edge == uj.edge || ui.tree == uj.tree) continue;  // two uses of one seam edge
            curve_hull_tree* A = ui.tree;
            curve_hull_tree* B = uj.tree;
            // Each pair trims its own copies and leaves the untrimmed ranges for the next pair.
            double ra[2] = {ranges[i][0], ranges[i][1]}, rb[2] = {ranges[j][0], ranges[j][1]};
            const double ma = 0.05 * (ra[1] - ra[0]), mb = 0.05 * (rb[1] - rb[0]);
            // A's start is taken as shared until the comparisons below find no match for it.
            int a_start = 1, b_start = 0, a_end = 0, b_end = 0;
            bool skip = false;
            // Takes one shared vertex, +1 for a curve's start and -1 for its end, and moves both
            // ranges away from it according to the code of curve_end_separation.
            auto analyse = [&](int32_t ea, int32_t eb) {
                double pa = 0, pb = 0;
                int32_t code = 0;
                const int r = curve_end_separation(A, B, ea, eb, tol, ra, rb, &pa, &pb, &code);
                // No separation point is known here, so 5% is cut from the shared end of each
                // range: 0 to 10 shared at the start becomes 0.5 to 10.
                if (r != 0 || code == 0 || code == 1) {
                    if (ea > 0) ra[0] += ma; else ra[1] -= ma;
                    if (eb > 0) rb[0] += mb; else rb[1] -= mb;
                } else if (code == 3) {
                    // The curves run within tol of each other without parting, so the whole pair
                    // is left out instead of yielding a result all along them.
                    skip = true;
                } else if (code == 2) {
                    // The search starts where the curves have parted, so their closeness near the
                    // vertex is not found as an intersection.
                    if (ea > 0) ra[0] = pa; else ra[1] = pa;
                    if (eb > 0) rb[0] = pb; else rb[1] = pb;
                }
            };
            if (ui.v0 == uj.v0) {
                analyse(+1, +1);
                b_start = 1;
            } else if (ui.v0 == uj.v1) {
                analyse(+1, -1);
                b_end = 1;
            } else {
                a_start = 0;
            }
            // The other vertex of A is looked at only while the first analysis has left B a range
            // to search.
            if (!skip && !(rb[0] > rb[1])) {
                if (ui.v1 == uj.v1) {
                    analyse(-1, -1);
                    b_end = 1;
                    a_end = 1;
                } else if (ui.v1 == uj.v0) {
                    ra[1] -= ma;
                    rb[0] += mb;
                    analyse(-1, +1);
                    b_start = 1;
                    a_end = 1;
                }
            }
            if (skip || rb[0] > rb[1]) continue;
            // Only the intersection is spared for trees lying apart; the storing below still runs,
            // as A may hold unread results from before.
            if (!trees_apart(box_of(A, boxes[i]), box_of(B, boxes[j]), tol)) {
                int64_t subdivisions = 0, results = 0, subdivisions_after = 0, results_after = 0;
                // The counts are read before and after, and only their difference matters: it
                // tells whether this call subdivided a tree or made a result.
                curve_hull_work_counts(&subdivisions, &results);
                curve_tree_intersect(A, B, ra, rb, tol);
                curve_hull_work_counts(&subdivisions_after, &results_after);
                // A subdivision changes its tree's boxes; a result goes to a
                // segment of A.
                for (std::size_t k = 0; k < uses.size(); ++k) {
                    // All uses are gone through, not just i and j, because two uses of one edge
                    // can share a tree and must both lose the old box.
                    if (subdivisions_after != subdivisions && (uses[k].tree == A || uses[k].tree == B))
                        boxes[k].known = false;
                    if (results_after != results && uses[k].tree == A) unread[k] = 1;
                }
            }
            // Storing reads every result of A it finds; with none unread
            // there is nothing to store.
            if (unread[i] || !tree_tests.load(std::memory_order_relaxed)) {
                store_curve_pair_results(A, a_start, b_start, a_end, b_end, ra, rb, block, face_id, ui.curve,
                                         uj.curve, tol);
                for (std::size_t k = 0; k < uses.size(); ++k)
                    if (uses[k].tree == A) unread[k] = 0;
            }
        }
    }
    return 0;
}
