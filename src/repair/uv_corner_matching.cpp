// Matching of a face's (u, v) corners (see uv_corner_matching.h).
#include "repair/uv_corner_matching.h"

#include <algorithm>
#include <cmath>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_intersection.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_param_range.h"

namespace {

// The constants of one face's matching, from its surface's range.
struct CornerFrame {
    double range[4];      // u_min, v_min, u_max, v_max
    // Lets a v gap of about one period count as a seam crossing; there is no such rule for u.
    int32_t vclosed;      // 1 when the surface is closed in v
    // 1e-8 of the range: a corner value this close to a bound is set exactly on it.
    double snap_u, snap_v;
    // 1e-6 of the range, for the iso test on a curve's chord.
    double eps_u, eps_v;
    // Upper limit of the gap that may be closed at a corner, a quarter of the range.
    double quarter_u, quarter_v;
    // Width of the v range, taken as the period when the surface is closed in v.
    double period_v;
};

// Absolute (u, v) of control point i of a (u, v) curve.
double uv_at(const gco_pcurve* c, int i, int k) { return c->origin[k] + c->points[4 * i + k]; }
// Takes an absolute value and stores it relative to the curve's origin, so that uv_at returns it
// again. The other two doubles of the point are left alone.
void set_uv(gco_pcurve* c, int i, int k, double value) { c->points[4 * i + k] = value - c->origin[k]; }

// Two points are the least that give a curve a first and a last leg; the corner code reads points
// 1 and npoints - 2.
bool usable_uv_curve(const gco_pcurve* c) { return c != nullptr && c->points != nullptr && c->npoints >= 2; }

// Iso flags of a curve from its chord.
void iso_flags(const gco_pcurve* c, const CornerFrame& f, bool* iso_u, bool* iso_v) {
    // Only the end points count, so a curve that bulges between them can still be iso. With both
    // ranges 10 wide, a chord of du = 2e-6 and dv = 3 is iso in u (limits 1e-5 and 1e-3). A chord
    // that is tiny in both directions is iso in neither.
    const int n = c->npoints - 1;
    const double du = std::fabs(uv_at(c, n, 0) - uv_at(c, 0, 0));
    const double dv = std::fabs(uv_at(c, n, 1) - uv_at(c, 0, 1));
    *iso_u = du < f.eps_u && dv > 100 * f.eps_v;
    *iso_v = dv < f.eps_v && du > 100 * f.eps_u;
}

// The common value of one coordinate at a corner: the iso curve's own value
// when only one of the two curves is iso in it, else the average snapped to
// a range bound within tol.
double common_value(double prev_end, double cur_start, bool prev_iso, bool cur_iso, double lo, double hi,
                    double tol) {
    // Keeping the iso curve's value leaves it straight: a previous curve iso at u = 2 and a
    // current start at 2.01 meet at 2, and only the current curve moves.
    if (prev_iso && !cur_iso) return prev_end;
    if (cur_iso && !prev_iso) return cur_start;
    const double mean = 0.5 * (prev_end + cur_start);
    if (std::fabs(mean - lo) < tol) return lo;
    if (std::fabs(mean - hi) < tol) return hi;
    return mean;
}

// Intersection of the current curve's first leg (parameter r from its start)
// with the previous curve's last leg (parameter s from its end). False when a
// leg is shorter than 1e-5 or the legs are nearly parallel.
bool intersect_end_legs(const double J[2], const double J2[2], const double L[2], const double L2[2], double* r,
                        double* s, double X[2]) {
    // Both legs point from the corner into their curve. A positive r or s therefore means that the
    // curve overshoots the crossing, a negative one that it stops short of it.
    const double a[2] = {J2[0] - J[0], J2[1] - J[1]};
    const double b[2] = {L2[0] - L[0], L2[1] - L[1]};
    const double la = std::hypot(a[0], a[1]), lb = std::hypot(b[0], b[1]);
    // Written as a negated >= so that a NaN length is refused too.
    if (!(la >= 1e-5) || !(lb >= 1e-5)) return false;
    // Divided by both lengths this is the sine of the angle between the legs. The limit of 0.001
    // also keeps the divisions by cross below away from zero.
    const double cross = a[0] * b[1] - a[1] * b[0];
    if (!(std::fabs(cross) / (la * lb) >= 0.001)) return false;
    // J + r a = L + s b
    const double w[2] = {L[0] - J[0], L[1] - J[1]};
    *r = (w[0] * b[1] - w[1] * b[0]) / cross;
    *s = (w[0] * a[1] - w[1] * a[0]) / cross;
    // With J (1, 0), J2 (3, 0), L (1.5, 1) and L2 (1.5, -4), cross is -10, r = 0.25 and s = 0.2,
    // and the crossing is (1.5, 0).
    X[0] = J[0] + *r * a[0];
    X[1] = J[1] + *r * a[1];
    return true;
}

// The snap of a seam corner's v value: the range bounds, the middle, or the
// middle one period off.
double snap_seam_value(double V, const CornerFrame& f) {
    // The first match wins. For v from 0 to 6 the targets are 0, 6, 3, -3 and 9, each within 6e-8;
    // another value comes back unchanged.
    const double lo = f.range[1], hi = f.range[3], a = f.period_v, m = 0.5 * (lo + hi), tol = f.snap_v;
    if (std::fabs(V - lo) < tol) return lo;
    if (std::fabs(V - hi) < tol) return hi;
    if (std::fabs(V - m) < tol) return m;
    if (std::fabs(V + a - m) < tol) return m - a;
    if (std::fabs(V - a - m) < tol) return m + a;
    return V;
}

}  // namespace

// Projects the vertex onto each edge's curve and compares the unit tangents there. The tangents
// follow the curves' own parameters, not the direction of use in a loop, so two edges that run on
// smoothly can give 0 or pi. On -1 the angle is not written.
int edge_angle_at_vertex(gco_data* slots, int32_t vertex_id, int32_t edge1, int32_t edge2, double* angle) {
    const auto* vertex = slot_object<gco_vertex>(slots, vertex_id, GCO_VERTEX);
    const auto* e1 = slot_object<gco_edge>(slots, edge1, GCO_EDGE);
    const auto* e2 = slot_object<gco_edge>(slots, edge2, GCO_EDGE);
    if (vertex == nullptr || e1 == nullptr || e2 == nullptr) return -1;
    const double scale = run_unit_scale();
    const double tol = scale > 0 ? 0.001 / scale : 0.001;
    double tangent[2][3];
    const int32_t curves[2] = {e1->curvid, e2->curvid};
    for (int k = 0; k < 2; ++k) {
        double foot[3], t = 0, dist = 0, d[6];
        if (project_point_on_curve_entity(slots, curves[k], vertex->org, tol, foot, &t, &dist) != 0) return -1;
        // d receives the point first and then the first derivative, which is why the tangent is
        // read from d[3] on.
        if (eval_gco_curve_derivs(slots, curves[k], 1, &t, 0, d) != 0) return -1;
        const double len = std::sqrt(d[3] * d[3] + d[4] * d[4] + d[5] * d[5]);
        // A zero derivative has no direction to compare.
        if (!(len > 0)) return -1;
        for (int i = 0; i < 3; ++i) tangent[k][i] = d[3 + i] / len;
    }
    double dot = tangent[0][0] * tangent[1][0] + tangent[0][1] * tangent[1][1] + tangent[0][2] * tangent[1][2];
    // Rounding can push the dot product of unit vectors just past 1, where acos gives NaN.
    dot = std::max(-1.0, std::min(1.0, dot));
    *angle = std::acos(dot);
    return 0;
}

// Visits each corner of each loop once, as the pair of a curve and the one before it, and moves
// the previous curve's last control point and the current one's first. The curves are changed in
// place, so a later corner sees the earlier moves. The result is 0 also when the face cannot be
// handled and nothing is done.
int match_face_uv_corners(gco_data* slots, int32_t face_id) {
    auto* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    if (face == nullptr || face->ndom < 1 || face->nedges == nullptr || face->curvelist == nullptr) return 0;
    CornerFrame f{};
    int32_t uclosed = 0;
    if (check_surface_closed(slots, face->surfid, &uclosed, &f.vclosed, f.range) != 0) return 0;
    const double wu = f.range[2] - f.range[0], wv = f.range[3] - f.range[1];
    f.snap_u = 1e-8 * wu;
    f.snap_v = 1e-8 * wv;
    f.eps_u = 1e-6 * wu;
    f.eps_v = 1e-6 * wv;
    f.quarter_u = 0.25 * wu;
    f.quarter_v = 0.25 * wv;
    f.period_v = wv;

    int32_t first = 0;
    // first must grow by this loop's count before d moves on, and it does so after a continue as
    // well.
    for (int32_t d = 0; d < face->ndom; first += face->nedges[d], ++d) {
        const int32_t n = face->nedges[d];
        if (n < 1 || face->edgeptr[first] < 0) continue;
        // The loop is cyclic: its first curve is matched against its last.
        int32_t prev_index = first + n - 1;
        bool prev_iso_u = false, prev_iso_v = false;
        if (usable_uv_curve(face->curvelist[prev_index])) iso_flags(face->curvelist[prev_index], f, &prev_iso_u, &prev_iso_v);
        for (int32_t e = 0; e < n; ++e) {
            const int32_t cur_index = first + e;
            gco_pcurve* cur = face->curvelist[cur_index];
            gco_pcurve* prev = face->curvelist[prev_index];
            // A loop of one curve has itself as predecessor and is left alone. After an unusable
            // curve the old flags stay, which does no harm, since the next corner is skipped too.
            if (!usable_uv_curve(cur) || !usable_uv_curve(prev) || cur == prev) {
                if (usable_uv_curve(cur)) iso_flags(cur, f, &prev_iso_u, &prev_iso_v);
                prev_index = cur_index;
                continue;
            }
            bool cur_iso_u = false, cur_iso_v = false;
            iso_flags(cur, f, &cur_iso_u, &cur_iso_v);
            const int pe = prev->npoints - 1;
            double L[2] = {uv_at(prev, pe, 0), uv_at(prev, pe, 1)};
            double L2[2] = {uv_at(prev, pe - 1, 0), uv_at(prev, pe - 1, 1)};
            double J[2] = {uv_at(cur, 0, 0), uv_at(cur, 0, 1)};
            double J2[2] = {uv_at(cur, 1, 0), uv_at(cur, 1, 1)};
            // The start of the previous curve, for its chord; the current curve is measured by its
            // first leg only.
            const double prev_su = uv_at(prev, 0, 0), prev_sv = uv_at(prev, 0, 1);

            // 1. Windows from the legs and chords.
            double Lu = std::max(std::fabs(J2[0] - J[0]), std::fabs(L[0] - prev_su));
            // A fifth of the larger extent, or 0.02 for extents up to 0.1. An extent of 2 gives
            // 0.4, which a u range of width 1 then cuts to 0.25.
            Lu = Lu > 0.1 ? 0.2 * Lu : 0.02;
            const double window_u = std::min(Lu, f.quarter_u);
            double Lv = std::max(std::fabs(J2[1] - J[1]), std::fabs(L[1] - prev_sv));
            Lv = Lv > 0.1 ? 0.2 * Lv : 0.02;
            const double window_v = std::min(Lv, f.quarter_v);
            const double du = J[0] - L[0], dv = J[1] - L[1];

            // 2. Choose between the gap rules and an intersection.
            bool do_u = true, use_point = false;
            double X[3] = {0, 0, 0};
            // Gaps below 1e-4 in both directions go straight to the gap rules; a crossing of the
            // legs is sought only for wider ones.
            if (std::fabs(du) >= 1e-4 || std::fabs(dv) >= 1e-4) {
                if (std::fabs(du) >= window_u) {
                    // Too far apart in u to be one corner. The v rules below still apply, so v can
                    // be joined while u keeps its gap.
                    do_u = false;
                } else if (std::fabs(dv) < window_v) {
                    double r = 0, s = 0, P[2];
                    if (intersect_end_legs(J, J2, L, L2, &r, &s, P)) {
                        // The crossing does not lie past the far end of either leg.
                        if (r < 1 && s < 1) {
                            if (r > 0 && s > 0) {
                                // Both curves overshoot, so pulling their ends back to the
                                // crossing shortens both.
                                use_point = true;
                            } else if (face->edgeptr[cur_index] > 0 && face->edgeptr[prev_index] > 0) {
                                const auto* edge = slot_object<gco_edge>(slots, face->edgeptr[cur_index], GCO_EDGE);
                                double angle = 0;
                                if (edge != nullptr) {
                                    // The corner is the start vertex of the current use, which is
                                    // the edge's second vertex when the use runs against the edge.
                                    const int32_t vertex =
                                        face->direction[cur_index] < 1 ? edge->vertid[1] : edge->vertid[0];
                                    if (edge_angle_at_vertex(slots, vertex, face->edgeptr[cur_index],
                                                             face->edgeptr[prev_index], &angle) == 0) {
                                        // Distance of the angle from 0 or pi, as nearly tangent
                                        // edges make the crossing of extended legs unreliable. An
                                        // angle of 2.9 gives about 0.24: the crossing is taken
                                        // when r or s is positive, but not when both curves would
                                        // have to be extended.
                                        const double off = std::min(std::fabs(angle), std::fabs(angle - 3.14159));
                                        if (off > 0.5 || (off > 0.1 && !(r <= 0 && s <= 0))) use_point = true;
                                    }
                                }
                            }
                            if (use_point) {
                                X[0] = P[0];
                                X[1] = P[1];
                            }
                        } else {
                            // Refine the crossing on the curves themselves.
                            double Y[3] = {P[0], P[1], 0}, tc = 0, tp = 0, foot[3], dist = 0;
                            double c0 = 0, c1 = 0, p0 = 0, p1 = 0;
                            // P serves as the starting guess. The crossing must fall strictly
                            // inside the first tenth of the current curve and the last tenth of
                            // the previous one: for ranges 0 to 2 and 0 to 5, tc lies between 0
                            // and 0.2 and tp between 4.5 and 5. The products with the range width
                            // keep the test valid for either sign.
                            if (intersect_pcurve_near_point(cur, 6, prev, Y, 0.001, &tc) == 0 &&
                                project_point_on_pcurve(prev, Y, 0.001, foot, &tp, &dist) == 0 &&
                                get_pcurve_extents(cur, &c0, &c1) == 0 && get_pcurve_extents(prev, &p0, &p1) == 0 &&
                                tc - c0 < 0.1 * (c1 - c0) && p1 - tp < 0.1 * (p1 - p0) && (c1 - c0) * (tc - c0) > 0 &&
                                (p1 - p0) * (p1 - tp) > 0) {
                                // The new extents cut off the current curve before the crossing
                                // and the previous one after it; they have to be set before the
                                // trim calls.
                                cur->extents[0] = tc;
                                prev->extents[1] = tp;
                                cur->trim_flag = 1;
                                prev->trim_flag = 1;
                                if (trim_nurbs_pcurve(&face->curvelist[cur_index]) == 0 &&
                                    trim_nurbs_pcurve(&face->curvelist[prev_index]) == 0) {
                                    cur = face->curvelist[cur_index];
                                    prev = face->curvelist[prev_index];
                                    use_point = usable_uv_curve(cur) && usable_uv_curve(prev);
                                    X[0] = Y[0];
                                    X[1] = Y[1];
                                }
                                // The trim works through the list entry, so the pointers are read
                                // again even when one of the two calls failed.
                                cur = face->curvelist[cur_index];
                                prev = face->curvelist[prev_index];
                            }
                        }
                    }
                }
            }

            if (use_point) {
                // 5. Both ends on the intersection point.
                const int pl = prev->npoints - 1;
                // The end points are set to X exactly, so that both curves share the same values
                // and not just nearly equal ones.
                set_uv(prev, pl, 0, X[0]);
                set_uv(prev, pl, 1, X[1]);
                set_uv(cur, 0, 0, X[0]);
                set_uv(cur, 0, 1, X[1]);
            } else {
                // The index is taken anew, since a trim may have changed the number of points.
                const int pl = prev->npoints - 1;
                // 3. u corner.
                if (do_u && std::fabs(du) < window_u) {
                    // Gives both ends the same u, by the iso curve or the mean.
                    const double u = common_value(L[0], J[0], prev_iso_u, cur_iso_u, f.range[0], f.range[2], f.snap_u);
                    set_uv(prev, pl, 0, u);
                    set_uv(cur, 0, 0, u);
                }
                // 4. v corner, across the seam when the gap is one period.
                const double K = J[1], o = L[1], a = f.period_v;
                // Does not depend on do_u: v is matched by its own window.
                if (std::fabs(dv) < window_v) {
                    const double v = common_value(o, K, prev_iso_v, cur_iso_v, f.range[1], f.range[3], f.snap_v);
                    set_uv(prev, pl, 1, v);
                    set_uv(cur, 0, 1, v);
                } else if (f.vclosed && std::fabs(std::fabs(dv) - a) < window_v) {
                    // Only the curve that is not iso moves. With a period of 6, a previous end at
                    // v = 6 and a current start at 0.01, the start is set to 6 - 6 = 0.
                    if (prev_iso_v && !cur_iso_v) {
                        if (std::fabs(std::fabs(o - a) - K) < window_v) set_uv(cur, 0, 1, o - a);
                        else if (std::fabs(std::fabs(o + a) - K) < window_v) set_uv(cur, 0, 1, o + a);
                    } else if (cur_iso_v && !prev_iso_v) {
                        // The mirrored case: a current start at 6 and a previous end at 0.01 put
                        // the previous end at 0.
                        if (std::fabs((K - a) - o) < window_v) set_uv(prev, pl, 1, K - a);
                        else if (std::fabs((K + a) - o) < window_v) set_uv(prev, pl, 1, K + a);
                    } else if (std::fabs((K - a) - o) < window_v) {
                        // Neither curve takes precedence, so the mean is formed on the previous
                        // curve's side of the seam and both ends move. With K = 6.01, o = 0 and a
                        // period of 6 the previous end becomes 0.005 and the current start 6.005,
                        // exactly one period apart.
                        const double S = snap_seam_value(0.5 * ((K - a) + o), f);
                        set_uv(prev, pl, 1, S);
                        set_uv(cur, 0, 1, S + a);
                    } else if (std::fabs((K + a) - o) < window_v) {
                        // The same with the current start one period below: K = 0 and o = 5.99
                        // give 5.995 and -0.005.
                        const double S = snap_seam_value(0.5 * ((K + a) + o), f);
                        set_uv(prev, pl, 1, S);
                        set_uv(cur, 0, 1, S - a);
                    }
                }
            }
            // 6. The current curve becomes the previous one.
            prev_iso_u = cur_iso_u;
            // These flags were taken before the current curve's start was moved, so closing this
            // corner does not change how the curve counts at the next one.
            prev_iso_v = cur_iso_v;
            prev_index = cur_index;
        }
    }
    return 0;
}
