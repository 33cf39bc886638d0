// Face loop checking (see face_loop_check.h).
//
// Sections: tolerances and small helpers; ends of edges; end matching; gap
// closing and joining; the loop check.
#include "catia4/brep/face_loop_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/edge_links.h"
#include "geometry/loop_area.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/model_damage.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_dispatch.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"

namespace {

// ---- Tolerances and small helpers ----

constexpr double kUvJunction = 0.01;      // (u,v) junctions, parameter units
constexpr double kZeroSquared = 1e-8;     // squared distances below count as 0
constexpr int32_t kPlaneType = 22;        // GCO type of a plane
constexpr int kLoopDebugLevel = 15;       // debug level of the loop dumps

// 0.1 model millimetres in model units: the 3D junction tolerance.
double junction_3d() { return 0.1 / brep_unit_scale(); }

double dist2(const double* a, const double* b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

double zeroed(double d2) { return d2 < kZeroSquared ? 0.0 : d2; }

// The loop-end of ends (end when the direction is 1) and its loop-start.
const double* loop_end(const double ends[6], int32_t dir) { return dir > 0 ? ends + 3 : ends; }
const double* loop_start(const double ends[6], int32_t dir) { return dir > 0 ? ends : ends + 3; }

bool debug_loops() { return get_cat_debug_level() == kLoopDebugLevel; }

// Index of the smallest of n values (the first of equal ones).
int32_t smallest(const double* d, int32_t n) {
    int32_t k = 0;
    for (int32_t i = 1; i < n; ++i)
        if (d[i] < d[k]) k = i;
    return k;
}

// 3D ends of the curve linked to a (u,v) curve: its points at the normalised
// parameters 0 and 1. -1 when the curve has no 3D curve or it fails.
int curve_ends_3d(gco_pcurve* uv, gco_data* slots, double out[6]) {
    if (uv == nullptr) return -1;
    int32_t surf = 0, curve = 0;
    edge_get_links(uv, &surf, &curve);
    if (curve <= 0) return -1;
    const double params[2] = {0.0, 1.0};
    if (eval_gco_curve(slots, curve, 2, params, 1, out) != 0) return -1;
    return all_finite(out, 6) ? 0 : -1;
}

int32_t entries_from_here(const int32_t* counts, int32_t ndomains) {
    int32_t total = 0;
    for (int32_t d = 0; d < ndomains; ++d) total += std::max(counts[d], 0);
    return total;
}

void print_uv_ends(const char* prefix, int32_t index, const double e[6]) {
    if (index < 0)
        log_debug("%s   %f %f  %f %f\n", prefix, e[0], e[1], e[3], e[4]);
    else
        log_debug("%s%d   %f %f  %f %f\n", prefix, index, e[0], e[1], e[3], e[4]);
}

void print_directions(const int32_t* direction, int32_t n, const char* format) {
    for (int32_t p = 0; p < n; ++p) log_debug(format, direction[p]);
    log_debug(" \n");
}

void six_numbers(const double e[6]) {
    log_error(" %f %f %f %f %f %f\n", e[0], e[1], e[2], e[3], e[4], e[5]);
}

// Fraction of a closed curve's span from its start at which its sense is
// read: far enough in for the sample to stand clear of the start, well short
// of half the span so that the sample lies nearer the start on its own side.
constexpr double kSenseSample = 0.05;

// Whether the 3D curve with ends c3 closes on itself: its ends lie within
// the 3D junction tolerance while its midpoint lies further from them (an
// edge shorter than the tolerance is no closed curve).
bool is_closed_curve(gco_data* slots, int32_t curve3d, const double c3[6]) {
    const double t2 = junction_3d() * junction_3d();
    if (!(dist2(c3, c3 + 3) < t2)) return false;
    const double half = 0.5;
    double m[3];
    if (eval_gco_curve(slots, curve3d, 1, &half, 1, m) != 0 || !all_finite(m, 3)) return false;
    return dist2(m, c3) > t2;
}

// For a closed 3D curve, whether it runs against its (u,v) curve on the
// surface: its point a little way in from its start lies nearer the surface
// point as far in from the (u,v) curve's end than from its start. Both
// images start at one point, so, whatever the two parameterisations, the
// point on the same side is the nearer one. False when a point cannot be
// evaluated or the two distances do not differ (the sense then stays).
bool closed_curve_runs_against(gco_pcurve* uv, int32_t surf, int32_t curve3d, gco_data* slots) {
    const double t[2] = {kSenseSample, 1.0 - kSenseSample};
    double c[3], w[6], s[6];
    if (eval_gco_curve(slots, curve3d, 1, t, 1, c) != 0 || !all_finite(c, 3)) return false;
    if (eval_pcurve(uv, 2, t, 1, w) != 0 || !all_finite(w, 6)) return false;
    const double uv2[4] = {w[0], w[1], w[3], w[4]};
    if (eval_gco_surface(slots, surf, 2, uv2, s) != 0 || !all_finite(s, 6)) return false;
    return dist2(c, s + 3) < dist2(c, s);
}

}  // namespace

// ---- Ends of edges ----

int edge_uv_ends(gco_pcurve* curve, gco_data* slots, double ends[6]) {
    if (curve == nullptr) return -1;
    const int status = pcurve_end_points(curve, ends);
    if (status != 0) return status;
    if (!all_finite(ends, 6)) return -1;
    int32_t surf = 0, curve3d = 0;
    edge_get_links(curve, &surf, &curve3d);
    if (surf < 0 || curve3d <= 0) return -1;
    double c3[6];
    if (gco_curve_end_points(slots, curve3d, c3) != 0 || !all_finite(c3, 6)) return -1;
    double s0[3];
    const double uv0[2] = {ends[0], ends[1]};
    if (eval_gco_surface(slots, surf, 1, uv0, s0) != 0 || !all_finite(s0, 3)) return -1;
    if (is_closed_curve(slots, curve3d, c3)) {
        // A closed 3D curve: both its ends lie at the (u,v) curve's start, so
        // they cannot tell the senses apart (a seam circle used twice would
        // get one sense for both uses). Its sense against the (u,v) curve's
        // is read from inside instead.
        if (closed_curve_runs_against(curve, surf, curve3d, slots)) {
            gco_pcurve* holder = curve;
            reverse_pcurve(&holder);
            for (int i = 0; i < 3; ++i) std::swap(ends[i], ends[i + 3]);
        }
        return 0;
    }
    const double a = dist2(c3, s0), b = dist2(c3 + 3, s0);
    if (!(a > b)) return 0;
    double s1[3];
    const double uv1[2] = {ends[3], ends[4]};
    if (eval_gco_surface(slots, surf, 1, uv1, s1) != 0) return 0;
    const double cs = dist2(c3, s1), ce = dist2(c3 + 3, s1);
    if (ce > cs || a + ce > b + cs) {
        gco_pcurve* holder = curve;
        reverse_pcurve(&holder);
        for (int i = 0; i < 3; ++i) std::swap(ends[i], ends[i + 3]);
    }
    return 0;
}

// ---- End matching ----

int match_edge_ends(const double a[6], const double b[6], double tol, int32_t* da, int32_t* db) {
    const double d[4] = {dist2(b, a + 3), dist2(b + 3, a + 3), dist2(b, a), dist2(b + 3, a)};
    const int32_t k = smallest(d, 4);
    if (!(d[k] < tol * tol)) return -1;
    *da = (k == 0 || k == 1) ? 1 : -1;
    *db = (k == 0 || k == 2) ? 1 : -1;
    return 0;
}

int match_edge_to_point(const double p[3], const double b[6], double tol, int32_t* db) {
    const double ds = dist2(b, p), de = dist2(b + 3, p);
    double candidate = ds;
    int32_t dir = 1;
    if (de <= ds) {
        candidate = de;
        dir = -1;
    }
    if (!(candidate < tol * tol)) return -1;
    *db = dir;
    return 0;
}

int match_three_edge_ends(const double a[6], const double b[6], const double c[6], double tol, int32_t* da,
                          int32_t* db) {
    const double d0 = std::sqrt(dist2(b, a + 3)), d1 = std::sqrt(dist2(b + 3, a + 3));
    const double d2 = std::sqrt(dist2(b, a)), d3 = std::sqrt(dist2(b + 3, a));
    const double e0 = std::sqrt(dist2(b, c + 3)), e1 = std::sqrt(dist2(b + 3, c + 3));
    const double e2 = std::sqrt(dist2(b, c)), e3 = std::sqrt(dist2(b + 3, c));
    // B runs forward (dB 1) when it meets A with its start; it then meets C
    // with its end (e1 or e3), and the other way round.
    const double s[4] = {d0 + std::min(e1, e3), d1 + std::min(e0, e2), d2 + std::min(e1, e3),
                         d3 + std::min(e0, e2)};
    const int32_t k = smallest(s, 4);
    if (!(s[k] < 2.0 * tol)) return -1;
    *da = (k == 0 || k == 1) ? 1 : -1;
    *db = (k == 0 || k == 2) ? 1 : -1;
    return 0;
}

int match_curve_ends_3d(int32_t l, int32_t f, int32_t s, gco_pcurve* const* edgecurve, gco_data* slots,
                        int32_t* df) {
    double L[6], F[6], S[6];
    const int32_t positions[3] = {l, f, s};
    double* outs[3] = {L, F, S};
    for (int i = 0; i < 3; ++i) {
        if (curve_ends_3d(edgecurve[positions[i]], slots, outs[i]) != 0) {
            log_error("  Edge checking - geometry curve %d evaluation error\n", positions[i] + 1);
            return -1;
        }
    }
    const double t = junction_3d();
    const double d[8] = {dist2(L, F),     dist2(L + 3, F),     dist2(L, F + 3),     dist2(L + 3, F + 3),
                         dist2(F, S),     dist2(F + 3, S),     dist2(F, S + 3),     dist2(F + 3, S + 3)};
    const int32_t k = smallest(d, l == s ? 4 : 8);
    if (!(d[k] < t * t)) return -1;
    *df = (k == 0 || k == 1 || k == 5 || k == 7) ? 1 : -1;
    return 0;
}

// ---- Gap closing and joining ----

void join_edge_ends(const double a[6], const double b[6], gco_pcurve* ca, gco_pcurve* cb, int32_t da, int32_t db) {
    if (ca == nullptr || cb == nullptr || ca->points == nullptr || cb->points == nullptr) return;
    const double* pa = da > 0 ? a + 3 : a;
    const double* pb = db > 0 ? b : b + 3;
    const double sa = da > 0 ? 1.0 : 0.0, sb = db > 0 ? 0.0 : 1.0;
    const double gap2 = dist2(pa, pb);
    // The control point at each junction end.
    double* qa = ca->points + (da > 0 ? static_cast<size_t>(ca->npoints - 1) * 4 : 0);
    double* qb = cb->points + (db > 0 ? 0 : static_cast<size_t>(cb->npoints - 1) * 4);
    const bool trim_a = ca->trim_flag != 0, trim_b = cb->trim_flag != 0;
    if (trim_a && trim_b) return;
    double target[3];
    if (!trim_a && !trim_b) {
        for (int i = 0; i < 3; ++i) target[i] = 0.5 * (pa[i] + pb[i]);
        double ea[6], eb[6];
        if (eval_pcurve_derivs(ca, 1, &sa, 1, ea) == 0 && eval_pcurve_derivs(cb, 1, &sb, 1, eb) == 0) {
            const double la = ea[3] * ea[3] + ea[4] * ea[4] + ea[5] * ea[5];
            const double lb = eb[3] * eb[3] + eb[4] * eb[4] + eb[5] * eb[5];
            if (la >= 0.001 && lb >= 0.001) {
                const double ta[3] = {ea[3] / la, ea[4] / la, ea[5] / la};
                const double tb[3] = {eb[3] / lb, eb[4] / lb, eb[5] / lb};
                double t1 = 0.0, t2 = 0.0, x[3];
                if (line_intersection_3d(ea, ta, eb, tb, &t1, &t2, x) == 1 && dist2(x, pa) <= 9.0 * gap2 &&
                    dist2(x, pb) <= 9.0 * gap2) {
                    std::memcpy(target, x, sizeof target);
                }
            }
        }
        for (int i = 0; i < 3; ++i) {
            qa[i] = target[i] - ca->origin[i];
            qb[i] = target[i] - cb->origin[i];
        }
        free_pcurve_data(&ca->samples);
        free_pcurve_data(&cb->samples);
    } else if (!trim_a) {
        for (int i = 0; i < 3; ++i) qa[i] = pb[i] - ca->origin[i];
        free_pcurve_data(&ca->samples);
    } else {
        for (int i = 0; i < 3; ++i) qb[i] = pa[i] - cb->origin[i];
        free_pcurve_data(&cb->samples);
    }
}

int insert_gap_line_edge(int32_t* counts, int32_t ndomains, int32_t capacity, gco_pcurve** edgecurve,
                         int32_t* edgeptr, int32_t* direction, int32_t k, const double p[2], const double q[2]) {
    const int32_t total = entries_from_here(counts, ndomains);
    if (k < 0 || k >= total || total + 1 > capacity) return -1;
    gco_pcurve* line = create_uv_line(p[0], p[1], q[0], q[1], nullptr);
    if (line == nullptr) return -1;
    int32_t surf = 0, curve = 0;
    edge_get_links(edgecurve[k], &surf, &curve);
    edge_set_links(line, 1, surf);
    edge_set_links(line, 2, 0);
    for (int32_t e = total; e > k + 1; --e) {
        edgecurve[e] = edgecurve[e - 1];
        edgeptr[e] = edgeptr[e - 1];
        direction[e] = direction[e - 1];
    }
    edgecurve[k + 1] = line;
    edgeptr[k + 1] = 0;
    direction[k + 1] = 1;
    counts[0] += 1;
    return 0;
}

int close_edge_gap(int32_t* counts, int32_t ndomains, int32_t capacity, gco_pcurve** edgecurve, int32_t* edgeptr,
                   int32_t* direction, int32_t k, int32_t j, double ends_k[6], double ends_j[6], double ends3d_k[6],
                   double ends3d_j[6], gco_data* slots) {
    const int32_t kk = k < 0 ? 0 : k;
    if (curve_ends_3d(edgecurve[kk], slots, ends3d_k) != 0) {
        log_error("  Edge checking - geometry curve %d evaluation error\n", kk + 1);
        return -1;
    }
    if (curve_ends_3d(edgecurve[j], slots, ends3d_j) != 0) {
        log_error("  Edge checking - geometry curve %d evaluation error\n", j + 1);
        return -1;
    }
    const double t = junction_3d();
    if (k == 0) {
        int32_t da = 1, db = 1;
        if (match_edge_ends(ends3d_k, ends3d_j, t, &da, &db) != 0) return -1;
        direction[kk] = da;
        direction[j] = db;
    } else {
        int32_t db = 1;
        if (match_edge_to_point(loop_end(ends3d_k, direction[kk]), ends3d_j, t, &db) != 0) return -1;
        direction[j] = db;
    }
    const int32_t da = direction[kk], db = direction[j];
    const double* uv_end = loop_end(ends_k, da);
    const double* uv_start = loop_start(ends_j, db);
    const double* end3 = loop_end(ends3d_k, da);
    const double* start3 = loop_start(ends3d_j, db);
    const double g_uv = std::sqrt(dist2(uv_end, uv_start));
    const double g3 = std::sqrt(dist2(end3, start3));

    // A junction much wider in (u,v) than in space, at a pole of the surface:
    // the loop runs along the degenerate side there, as a gap edge.
    int32_t surf = 0, curve = 0;
    edge_get_links(edgecurve[0], &surf, &curve);
    int32_t pu = 0, pv = 0;
    double range[4] = {0.0, 0.0, 0.0, 0.0};
    bool insert = false;
    const double scale = brep_unit_scale();
    if (g_uv > 5.0 * scale * g3 && slot_entity_type(slots, surf) != kPlaneType) {
        get_surface_degenerate_sides(slots, surf, 0.1 * scale, &pu, &pv, range);
        if (pu + pv > 0) {
            const double corners[4] = {range[0], range[1], range[2], range[3]};
            double z[6];
            if (eval_gco_surface(slots, surf, 2, corners, z) == 0) {
                const bool near0 = zeroed(dist2(end3, z)) <= 5.0 * g3 || zeroed(dist2(start3, z)) <= 5.0 * g3;
                const bool near1 =
                    zeroed(dist2(end3, z + 3)) <= 5.0 * g3 || zeroed(dist2(start3, z + 3)) <= 5.0 * g3;
                insert = ((pole_code_names_start(pu) || pole_code_names_start(pv)) && near0) ||
                         ((pole_code_names_end(pu) || pole_code_names_end(pv)) && near1);
            }
        }
    }
    if (insert) {
        const double p[2] = {uv_end[0], uv_end[1]};
        const double q[2] = {uv_start[0], uv_start[1]};
        if (insert_gap_line_edge(counts, ndomains, capacity, edgecurve, edgeptr, direction, kk, p, q) != 0) {
            log_error("  Edge checking - no room for a gap edge after edge %d\n", kk + 1);
            return -1;
        }
        const double gap[6] = {p[0], p[1], 0.0, q[0], q[1], 0.0};
        std::memcpy(ends_j, gap, sizeof gap);
    } else {
        join_edge_ends(ends_k, ends_j, edgecurve[kk], edgecurve[j], da, db);
    }
    return 0;
}

void report_edge_mismatch(const double ends3d_k[6], const double ends3d_j[6], int32_t k, int32_t j) {
    log_error("  Face edge curves %d & %d do not match\n", k + 1, j + 1);
    log_error("  End points of non-matching curves\n");
    six_numbers(ends3d_k);
    six_numbers(ends3d_j);
}

void print_edge_curve_ends(gco_pcurve* const* edgecurve, int32_t position, gco_data* slots) {
    double e[6];
    if (curve_ends_3d(edgecurve[position], slots, e) != 0) return;
    six_numbers(e);
}

// ---- The loop check ----

int check_face_loop(int32_t* counts, int32_t ndomains, int32_t capacity, gco_pcurve** edgecurve, int32_t* edgeptr,
                    int32_t* direction, int32_t* orientation, gco_data* slots) {
    if (counts == nullptr || ndomains < 1 || counts[0] < 2 || entries_from_here(counts, ndomains) > capacity) {
        log_error("  Edge checking - loop of %d edges cannot be checked\n", counts != nullptr ? counts[0] : 0);
        return -1;
    }
    const bool debug = debug_loops();
    double A[6], B[6], C[6], keep0[6], e3k[6] = {0, 0, 0, 0, 0, 0}, e3j[6] = {0, 0, 0, 0, 0, 0};

    // 1. The first three edges.
    const int32_t n0 = counts[0];
    if (edge_uv_ends(edgecurve[0], slots, A) != 0) {
        log_error("  Edge checking - edge 1 evaluation error\n");
        return -1;
    }
    if (edge_uv_ends(edgecurve[1], slots, B) != 0 || edge_uv_ends(edgecurve[n0 == 2 ? 1 : 2], slots, C) != 0) {
        log_error("  Edge checking - edge 2 evaluation error\n");
        return -1;
    }
    if (debug) {
        print_uv_ends("edge ends 0", -1, A);
        print_edge_curve_ends(edgecurve, 0, slots);
        print_uv_ends("          ", 1, B);
        print_edge_curve_ends(edgecurve, 1, slots);
        print_uv_ends("          ", 2, C);
        print_edge_curve_ends(edgecurve, n0 == 2 ? 1 : 2, slots);
    }

    // 2. The first junction.
    int32_t dA = 1, dB = 1;
    if (match_edge_ends(A, B, kUvJunction, &dA, &dB) != 0) {
        double L[6];
        const int32_t last = counts[0] - 1;
        if (edge_uv_ends(edgecurve[last], slots, L) != 0) {
            log_error("  Edge checking - last edge evaluation error\n");
            return -1;
        }
        int32_t k = 0, dl = 1, d0 = 1;
        if (match_edge_ends(L, A, kUvJunction, &dl, &d0) == 0 ||
            match_curve_ends_3d(last, 0, 1, edgecurve, slots, &d0) == 0) {
            k = -1;
            direction[0] = d0;
        }
        if (close_edge_gap(counts, ndomains, capacity, edgecurve, edgeptr, direction, k, 1, A, B, e3k, e3j, slots) !=
            0) {
            report_edge_mismatch(e3k, e3j, 0, 1);
            return -1;
        }
        dA = direction[0];
        dB = direction[1];
        if (edge_uv_ends(edgecurve[counts[0] == 2 ? 1 : 2], slots, C) != 0) {
            log_error("  Edge checking - post add edge 2 evaluation error\n");
            return -1;
        }
    } else {
        int32_t dB2 = 1, dC = 1, dA3 = 1, dB3 = 1;
        if (counts[0] > 2 && match_edge_ends(B, C, kUvJunction, &dB2, &dC) == 0 && dB2 != dB &&
            match_three_edge_ends(A, B, C, kUvJunction, &dA3, &dB3) == 0) {
            dA = dA3;
            dB = dB3;
        }
        direction[0] = dA;
        direction[1] = dB;
        join_edge_ends(A, B, edgecurve[0], edgecurve[1], dA, dB);
    }

    // 3. Keep the first edge's ends for the closing check.
    std::memcpy(keep0, A, sizeof A);
    std::memcpy(A, B, sizeof A);
    std::memcpy(B, C, sizeof A);

    // 4. The remaining junctions; the count grows with each gap edge, bounded
    // by the room in the arrays.
    for (int32_t i = 2; i < counts[0]; ++i) {
        const int32_t next = i + 1 < counts[0] ? i + 1 : 0;
        if (edge_uv_ends(edgecurve[next], slots, C) != 0) {
            log_error("  Edge checking - edge %d evaluation error\n", i + 1);
            return -1;
        }
        if (debug) {
            print_uv_ends("          ", i, B);
            print_edge_curve_ends(edgecurve, i, slots);
        }
        int32_t db = 1;
        if (match_edge_to_point(loop_end(A, direction[i - 1]), B, kUvJunction, &db) != 0) {
            const int32_t before = direction[i - 1];
            if (close_edge_gap(counts, ndomains, capacity, edgecurve, edgeptr, direction, i - 1, i, A, B, e3k, e3j,
                               slots) != 0 ||
                direction[i - 1] != before) {
                report_edge_mismatch(e3k, e3j, i - 1, i);
                return -1;
            }
            const int32_t after = i + 1 < counts[0] ? i + 1 : 0;
            if (edge_uv_ends(edgecurve[after], slots, C) != 0) {
                log_error("  Edge checking - post add edge %d evaluation error\n", i + 1);
                return -1;
            }
        } else {
            int32_t dB2 = 1, dC = 1, dA3 = 1, dB3 = 1;
            if (match_edge_ends(B, C, kUvJunction, &dB2, &dC) == 0 && dB2 != db &&
                match_three_edge_ends(A, B, C, kUvJunction, &dA3, &dB3) == 0 && dA3 == direction[i - 1]) {
                db = dB3;
            }
            direction[i] = db;
            join_edge_ends(A, B, edgecurve[i - 1], edgecurve[i], direction[i - 1], db);
        }
        std::memcpy(A, B, sizeof A);
        std::memcpy(B, C, sizeof A);
    }

    // 5. Closing junction between the last edge and the first.
    bool closed = true;
    int32_t last = counts[0] - 1;
    int32_t d0 = 1;
    if (match_edge_to_point(loop_end(A, direction[last]), keep0, kUvJunction, &d0) != 0) {
        const int32_t count_before = counts[0];
        const int32_t last_before = direction[last], first_before = direction[0];
        if (close_edge_gap(counts, ndomains, capacity, edgecurve, edgeptr, direction, last, 0, A, keep0, e3k, e3j,
                           slots) != 0) {
            closed = false;
        } else {
            const int32_t old_last = counts[0] > count_before ? counts[0] - 2 : counts[0] - 1;
            closed = direction[old_last] == last_before && direction[0] == first_before;
        }
        if (closed && debug) {
            log_debug("Contour close at end ok\n");
            print_directions(direction, counts[0], " %d");
        }
    } else {
        join_edge_ends(A, keep0, edgecurve[last], edgecurve[0], direction[last], direction[0]);
    }

    // 6. The loop's area in its running sense.
    double m = 0.0;
    for (int32_t p = 0; p < counts[0]; ++p) {
        double area = 0.0;
        if (pcurve_loop_area(edgecurve[p], &area) != 0) {
            log_error("  Face domain area evaluation - edge %d evaluation error\n", p + 1);
            return -1;
        }
        m += area * direction[p];
    }

    // 7. A loop that does not close.
    if (!closed) {
        log_error("Error: in contour at end - failure to close\n");
        log_error("End points of non-matching curves\n");
        six_numbers(e3k);
        six_numbers(e3j);
        return -1;
    }

    // 8. Orientation: outer loops counter-clockwise (m < 0), inner clockwise.
    const bool turn = (*orientation == 0 && m > 0.0) || (*orientation == 1 && m < 0.0);
    if (turn) {
        for (int32_t p = 0; p < counts[0]; ++p) direction[p] = -direction[p];
        *orientation = -1;
    } else {
        *orientation = 1;
    }
    if (debug) print_directions(direction, counts[0], " %d ");

    // 9. Curves run with the loop.
    for (int32_t p = 0; p < counts[0]; ++p) {
        if (direction[p] == -1) reverse_edge_pcurve(&edgecurve[p]);
    }
    return 0;
}
