// Iso-line crossings of face edge curves: pole snap, crossing test, Bezier
// root search, the split parameters of one curve, their settlement at the
// curve ends and the filter of sections along the line, and the driver that
// splits every entry of a face at them.
#include "repair/iso_crossings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/pcurve_bezier_spans.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_eval.h"
#include "repair/iso_edge_split.h"

namespace {

// Splits the entries of a face where their parameter curves cross a line of constant u (d = 1) or
// constant v (d = 2) at value x. For each entry the driver snaps nearby poles to the line, rejects
// curves whose poles stay on one side, and searches the Bezier spans for crossings. The parameters
// found are then settled at the curve ends, filtered and handed to the edge splitter. Poles are
// stored relative to the curve's origin, four doubles apart, while the spans use three doubles per
// point and are compared with x directly. Steps that move poles also drop the curve's samples.
gco_face* iso_face(gco_data* slots, int32_t id) { return slot_object<gco_face>(slots, id, GCO_FACE); }

// A value exactly on the line counts as the upper side.
int side_of(double v, double x) { return v < x ? -1 : 1; }

// The spans of a curve, read as one control polygon G(k) = P(j, m) with
// k = j p + m (the start of span j wins at a junction) and by span.
struct SpanView {
    // A reference, so writing through at() changes the caller's point array; the search relies on
    // this to pin junction points to the line.
    std::vector<double>& pts;
    int32_t S, p, c;  // spans, degree, coordinate index
    double& at(int32_t j, int32_t m) { return pts[static_cast<std::size_t>((j * (p + 1) + m) * 3 + c)]; }
    bool has(int32_t k) const { return k >= 0 && k <= S * p; }
    double G(int32_t k) {
        // The last point has no following span to start, so k / p would run past the end. With p =
        // 3 and two spans, G(3) is the start of span 1 and G(6) is the end of span 1.
        if (k == S * p) return at(S - 1, p);
        return at(k / p, k % p);
    }
};

// The vector grows as needed, so a value passed here is always added.
void append_if_room(std::vector<double>* list, double v) { list->push_back(v); }

// The split parameters of one curve from its spans (see the header of the
// driver for the steps).
void search_split_params(SpanView& P, const std::vector<double>& b, double x, double t, std::vector<double>* list) {
    const int32_t S = P.S, p = P.p;
    // E is the side the curve was last clearly on, 0 while unknown. armed means the curve has
    // touched the line without a recorded crossing, and F is the parameter of that touch. Together
    // they catch a curve that runs along the line and leaves on the other side.
    int E = std::fabs(P.at(0, 0) - x) < t ? 0 : side_of(P.at(0, 0), x);
    bool armed = false;
    double F = 0.0;
    std::vector<double> ones(static_cast<std::size_t>(p + 1), 1.0);
    std::vector<double> roots(kIsoRootsPerHalf);
    std::vector<double> span(static_cast<std::size_t>(p + 1) * 3);
    for (int32_t j = 0; j < S; ++j) {
        // Comparing the list size with L later tells whether this span has added a parameter.
        const std::size_t L = list->size();
        const double bj = b[static_cast<std::size_t>(j)], bj1 = b[static_cast<std::size_t>(j + 1)];
        if (!armed) {
            for (int32_t m = 0; m <= p; ++m)
                if (std::fabs(P.at(j, m) - x) < t) {
                    armed = true;
                    // The pole's parameter is estimated by spacing the poles evenly: in a span
                    // from 2 to 4 with p = 3, pole 1 stands for about 2.667.
                    F = bj + (bj1 - bj) * m / p;
                    break;
                }
        }
        // A junction on the line is a crossing when the control points on its two sides lie on
        // opposite sides of x. If the next point does not show this, for instance because it is on
        // the line too, the point three places on is tried.
        if (j >= 1 && std::fabs(P.at(j, 0) - x) < t) {
            const double before = P.G(j * p - 1);
            bool cross = (P.G(j * p + 1) - x) * (x - before) > 0;
            if (!cross && P.has(j * p + 3)) cross = (P.G(j * p + 3) - x) * (x - before) > 0;
            if (cross) {
                // The end test of the previous span may already have recorded this same junction.
                if (list->empty() || std::fabs(list->back() - bj) > 1e-8) append_if_room(list, bj);
                // With the start exactly on x, the root search finds a leg fraction of 0, below
                // its lower bound, and does not report the junction again.
                P.at(j, 0) = x;
            }
        }
        // The same test at the span's end, looking ahead into the next span. A crossing here sets
        // E to the new side at once, because the pinned end point can no longer show it.
        if (j < S - 1 && std::fabs(P.at(j, p) - x) < t) {
            const double after = P.at(j + 1, 1);
            bool cross = (x - P.at(j, p - 1)) * (after - x) > 0;
            if (!cross && P.has((j + 1) * p - 3)) cross = (x - P.G((j + 1) * p - 3)) * (after - x) > 0;
            if (cross) {
                append_if_room(list, bj1);
                armed = false;
                P.at(j, p) = x;
                E = after > x ? 1 : -1;
            }
        }
        // The copy has to follow the pinning above, since the root search works on these points.
        for (std::size_t k = 0; k < span.size(); ++k) span[k] = P.pts[static_cast<std::size_t>(j * (p + 1) * 3) + k];
        int32_t n = 0;
        bezier_iso_crossings(span.data(), ones.data(), p, 0, x, t, P.c + 1, &n, roots.data());
        const double y0 = P.at(j, 0), yp = P.at(j, p);
        const double extent = std::fabs(yp - y0);
        // The root search ignores polygon legs no longer than its tolerance, so a short span can
        // change sides unnoticed. A span from x - 0.01 to x + 0.01 with t = 0.005 is searched
        // again with 0.001, a twentieth of its extent.
        if (n == 0 && (y0 - x) * (yp - x) < 0 && t > 0.05 * extent)
            bezier_iso_crossings(span.data(), ones.data(), p, 0, x, 0.05 * extent, P.c + 1, &n, roots.data());
        // Roots are fractions of the span: 0.25 in a span from 2 to 4 becomes 2.5.
        for (int32_t k = 0; k < n; ++k) append_if_room(list, bj + (bj1 - bj) * roots[static_cast<std::size_t>(k)]);
        const double end = P.at(j, p);
        // The curve touched the line earlier, nothing was recorded in this span, and the span ends
        // on the side opposite to E. The crossing is therefore placed at the remembered touch F.
        if (list->size() == L && std::fabs(end - x) > t && E * (end - x) < 0 && armed) {
            append_if_room(list, F);
            E = side_of(end, x);
            armed = false;
        }
        // A span ending on the line without a crossing arms the search at its end, but an earlier
        // touch is kept, so a run along the line is split where it began. Otherwise, an end clear
        // of the line by even a tiny margin updates E and disarms.
        if (std::fabs(end - x) < t && list->size() == L) {
            if (!armed) {
                armed = true;
                F = bj1;
            }
        } else {
            if (end < x - 1e-5 * t) {
                armed = false;
                E = -1;
            } else if (end > x + 1e-5 * t) {
                armed = false;
                E = 1;
            }
        }
    }
    if (!list->empty()) return;

    // No crossing found span by span: a curve that leaves the line, or that
    // changes sides exactly at a junction.
    const double first = P.at(0, 0), last = P.at(S - 1, p);
    // The curve starts and ends on opposite sides, yet no span gave a root. The first junction
    // practically on the line is taken as the only split.
    if ((first - x) * (last - x) < 0 && std::fabs(first - x) > t && std::fabs(last - x) > t && S > 1) {
        for (int32_t k = 1; k < S; ++k)
            if (std::fabs(P.at(k, 0) - x) < 0.1 * t) {
                list->push_back(b[static_cast<std::size_t>(k)]);
                return;
            }
    }
    int32_t start = 0;
    double s = 0.0;
    armed = false;
    E = 0;
    // For a curve that starts on the line, the start itself is the candidate, and E comes from the
    // first pole that is not exactly on x. The scan begins with the span after that pole.
    if (std::fabs(first - x) < 0.1 * t) {
        if (S < 2) return;
        for (int32_t j = 0; j + 1 < S && E == 0; ++j)
            for (int32_t m = 0; m <= p; ++m)
                if (P.at(j, m) != x) {
                    E = side_of(P.at(j, m), x);
                    start = j + 1;
                    break;
                }
        s = b[0];
        armed = true;
    } else {
        // For a curve that starts off the line, the candidate is the first junction on it. Without
        // one there is nothing to split at.
        E = first < x ? -1 : 1;
        if (S < 2) return;
        for (int32_t k = 1; k < S; ++k)
            if (std::fabs(P.at(k, 0) - x) < 0.1 * t) {
                s = b[static_cast<std::size_t>(k)];
                armed = true;
                start = k;
                break;
            }
        if (!armed) return;
    }
    if (E == 0 || !armed) return;
    for (int32_t i = start; i < S; ++i) {
        for (int32_t m = 0; m <= p; ++m) {
            const double y = P.at(i, m);
            // With E = -1 and the candidate at 0.5, the first pole above x records 0.5 and turns E
            // to 1. The pole only proves the change of side; the split goes where the curve met
            // the line.
            if (armed && E * (y - x) < 0) {
                list->push_back(s);
                E = side_of(y, x);
                armed = false;
            }
        }
        // The scan re-arms where the next span starts on the line.
        if (!armed && i + 1 < S && std::fabs(P.at(i + 1, 0) - x) < 0.1 * t) {
            s = b[static_cast<std::size_t>(i + 1)];
            armed = true;
        }
    }
}

int32_t bezier_roots(const double* y_points, int32_t p, double x, double T, int32_t c, int depth, double* out);

// Flag of a half (points h) lying on the line, as the root search decides it.
bool half_on_line(const double* h, int32_t p, double x, double T, int32_t c) {
    auto y = [&](int32_t k) { return h[k * 3 + c]; };
    // The caller has already checked the half's start. Here the far end must be very close to the
    // line and the inner points within T. If the first and last legs run in opposite directions,
    // the limit drops to a quarter of T, so that a real bulge is not taken for a run along the
    // line.
    if (!(std::fabs(y(p) - x) <= 0.1 * T)) return false;
    const bool turning = (y(p) - y(p - 1)) * (y(1) - y(0)) < 0;
    for (int32_t k = 1; k < p; ++k) {
        const double dk = std::fabs(y(k) - x);
        if (dk > T || (dk > 0.25 * T && turning)) return false;
    }
    return true;
}

// Cuts the span where its control polygon crosses x, reports a root if the curve there is close
// enough to the line, and then searches both halves in the same way. Roots are returned in the
// order found, not sorted, and out must have room for kIsoRootsPerHalf values.
int32_t bezier_roots(const double* pts, int32_t p, double x, double T, int32_t c, int depth, double* out) {
    if (depth > kIsoMaxRootDepth || p < 1) return 0;
    auto y = [&](int32_t k) { return pts[k * 3 + c]; };
    int32_t leg = -1;
    double tau = 0.0;
    for (int32_t j = 0; j < p; ++j) {
        const double a = y(j), b = y(j + 1);
        // The leg must straddle x and be longer than T. The length test also keeps the divisions
        // below away from zero.
        if (!((b - x) * (x - a) >= 0) || !(std::fabs(b - a) > T)) continue;
        const double f = (x - a) / (b - a);
        // A crossing too near the span's own start or end is passed over, so halves that meet on
        // the line do not report their common point again. With T = 0.006, p = 3 and a first leg
        // of 0.1, fractions up to 0.01 are ignored. The values -1 and 2 switch the bound off for
        // the other legs.
        const double lo = j == 0 ? 0.5 * T / (p * std::fabs(y(1) - y(0))) : -1.0;
        const double hi = j == p - 1 ? 1.0 - 0.5 * T / (p * std::fabs(y(p) - y(p - 1))) : 2.0;
        if (f > lo && f < hi) {
            leg = j;
            tau = f;
            break;
        }
    }
    if (leg < 0) return 0;
    // Leg and fraction become a span parameter on the evenly spaced polygon: leg 1 with fraction
    // 0.5 at p = 3 gives 0.5.
    const double s = (leg + tau) / p;
    std::vector<double> L(static_cast<std::size_t>(p + 1) * 3), R(static_cast<std::size_t>(p + 1) * 3);
    if (bezier_split_at(pts, nullptr, p, 3, 0, s, L.data(), R.data(), nullptr, nullptr) != 0) return 0;
    auto ry = [&](int32_t k) { return R[static_cast<std::size_t>(k * 3 + c)]; };
    bool estimate = false;
    double r = 0.0, delta = 0.0;
    // The right half starts at the curve point for s, so this asks whether the curve itself, and
    // not just its polygon, is near the line.
    if (std::fabs(ry(0) - x) < 0.9 * T) {
        bool flag = half_on_line(R.data(), p, x, T, c);
        if (std::fabs(L[static_cast<std::size_t>(c)] - x) <= 0.1 * T) {
            // L runs from its start to the split point: the same test read backwards.
            std::vector<double> Lr(L.size());
            for (int32_t k = 0; k <= p; ++k)
                for (int q = 0; q < 3; ++q) Lr[static_cast<std::size_t>(k * 3 + q)] = L[static_cast<std::size_t>((p - k) * 3 + q)];
            // If either half lies along the line there is no single crossing point, and no root is
            // reported at this cut.
            flag = half_on_line(Lr.data(), p, x, T, c) || flag;
        }
        if (!flag) {
            // The derivative at s in terms of the whole span; the division by 1 - s undoes the
            // scaling of the right half.
            const double f = p * (ry(1) - ry(0)) / (1.0 - s);
            // On a steep curve one Newton step improves s. With s = 0.5, p = 3, a miss of 0.001
            // and a first right leg of 0.1, the slope is 0.6 and the root moves to about 0.5017. A
            // flat curve would make that step far too long, so it gets a fixed shift towards the
            // line instead.
            if (std::fabs(f) > 5.0 * std::fabs(x - ry(0))) {
                r = s + (x - ry(0)) / f;
                delta = std::fabs(T / f);
            } else {
                delta = 0.2 * (1.0 - s);
                const double g = f * (x - ry(0));
                r = g > 0 ? s + delta : (g < 0 ? s - delta : s);
            }
            estimate = true;
        }
    }
    int32_t n = 0;
    if (estimate) out[n++] = r;
    // One buffer serves both recursive calls, so the left results must be copied out before the
    // right half is searched.
    double sub[kIsoRootsPerHalf];
    const int32_t nl = bezier_roots(L.data(), p, x, T, c, depth + 1, sub);
    for (int32_t k = 0; k < nl && n < kIsoRootsPerHalf; ++k) {
        const double v = sub[k] * s;
        // Roots within delta of the estimate are the same crossing found again in a half.
        if (estimate && std::fabs(v - r) <= delta) continue;
        out[n++] = v;
    }
    const int32_t nr = bezier_roots(R.data(), p, x, T, c, depth + 1, sub);
    for (int32_t k = 0; k < nr && n < kIsoRootsPerHalf; ++k) {
        // The right half covers s to 1: with s = 0.5, a root at 0.4 of it becomes 0.7, while 0.4
        // of the left half becomes 0.2.
        const double v = s + sub[k] * (1.0 - s);
        if (estimate && std::fabs(v - r) <= delta) continue;
        out[n++] = v;
    }
    return n;
}

void drop_samples(gco_pcurve* c) {
    if (c && c->samples) free_pcurve_data(&c->samples);
}

}  // namespace

// Moves poles closer than T onto the line, so that a curve running almost along it does not
// produce a cluster of tiny crossings.
void snap_pcurve_poles_to_iso(gco_pcurve* curve, double x, double T, int32_t d) {
    if (!curve || !curve->points || (d != 1 && d != 2)) return;
    const int d0 = d - 1, d1 = 2 - d;
    // The poles are relative to the origin, so the line is shifted instead of each pole.
    const double xp = x - curve->origin[d0];
    const int32_t n = curve->npoints;
    double* q = curve->points;
    auto c = [&](int32_t i) -> double& { return q[4 * i + d0]; };
    auto o = [&](int32_t i) { return q[4 * i + d1]; };
    double c_prev = 0.0;
    bool changed = false;
    for (int32_t i = 0; i < n; ++i) {
        const double ci = c(i);
        bool leave = !(std::fabs(ci - xp) < T);
        // Where the curve cuts across the line rather than following it, the nearer neighbour is
        // left to take the line's value. With offsets 0.001 and then 0.003, and only 0.0005 of
        // movement along the line, the second pole stays where it is.
        if (!leave && i > 0 && std::fabs(c_prev - xp) < std::fabs(ci - xp) &&
            std::fabs(c_prev - ci) > std::fabs(o(i - 1) - o(i)))
            leave = true;
        if (!leave && i < n - 1 && std::fabs(c(i + 1) - xp) < std::fabs(ci - xp) &&
            std::fabs(c(i + 1) - ci) > std::fabs(o(i + 1) - o(i)))
            leave = true;
        // Saved before the pole is moved, so the next pole is compared with the value read here
        // and not with the snapped one.
        c_prev = ci;
        if (leave) continue;
        // The poles that follow are pulled along while they are nearer than pole i on the same
        // side, or within T and still approaching. If the curve mainly runs along the line,
        // offsets 0.003, 0.002, 0.001 all become 0.
        for (int32_t k = i + 1; k < n; ++k) {
            const double ck = c(k);
            const bool closer = (ci - xp) * (ck - xp) > 0 && std::fabs(ck - xp) < std::fabs(ci - xp);
            const bool falling = k < n - 1 && std::fabs(ck - xp) < T && std::fabs(ck - xp) > std::fabs(c(k + 1) - xp);
            if (!closer && !falling) break;
            c(k) = xp;
        }
        c(i) = xp;
        changed = true;
    }
    if (changed) drop_samples(curve);
}

void pcurve_poles_cross_iso(const gco_pcurve* curve, double x, int32_t d, int32_t* flag) {
    if (!flag) return;
    *flag = 0;
    if (!curve || !curve->points || (d != 1 && d != 2)) return;
    const int d0 = d - 1;
    const double xp = x - curve->origin[d0];
    int32_t ref = -1;
    // Leading poles on the line have no side, so the first pole clearly off it sets the reference.
    // If there is none, the whole curve lies on the line and the flag stays 0.
    for (int32_t i = 0; i < curve->npoints; ++i)
        if (std::fabs(curve->points[4 * i + d0] - xp) > 1e-9) {
            ref = i;
            break;
        }
    if (ref < 0) return;
    const double cr = curve->points[4 * ref + d0] - xp;
    // Returning to the line counts as well as passing it: offsets 0.2, 0.1, 0 set the flag, while
    // 0, 0.2, 0.3 do not. A set flag only means that a search is worthwhile.
    for (int32_t k = ref + 1; k < curve->npoints; ++k)
        if ((curve->points[4 * k + d0] - xp) * cr <= 0) {
            *flag = 1;
            return;
        }
}

// De Casteljau's subdivision: repeated blending of neighbouring points gives the control points of
// both halves, and the last blend is the curve point at s that they share.
int bezier_split_at(const double* points, const double* weights, int32_t p, int32_t nd, int32_t rational, double s,
                    double* left, double* right, double* left_weights, double* right_weights) {
    if (!points || !left || !right || p < 1 || p > kIsoMaxSpanDegree || nd < 1 || nd > 4) return -1;
    if (rational && (!weights || !left_weights || !right_weights)) return -1;
    // Rational points are blended as weighted coordinates with the weight appended, which is what
    // keeps the split exact.
    const int32_t w = nd + (rational ? 1 : 0);
    std::vector<double> work(static_cast<std::size_t>(p + 1) * w);
    for (int32_t i = 0; i <= p; ++i) {
        const double wi = rational ? weights[i] : 1.0;
        for (int32_t k = 0; k < nd; ++k) work[i * w + k] = points[i * nd + k] * (rational ? wi : 1.0);
        if (rational) work[i * w + nd] = wi;
    }
    auto store = [&](double* dst, double* dw, int32_t idx, const double* src) {
        const double wi = rational ? src[nd] : 1.0;
        // Back to plain coordinates, except where the weight is 0 and a division is impossible.
        for (int32_t k = 0; k < nd; ++k) dst[idx * nd + k] = rational && wi != 0.0 ? src[k] / wi : src[k];
        if (rational) dw[idx] = wi;
    };
    store(left, left_weights, 0, &work[0]);
    store(right, right_weights, p, &work[static_cast<std::size_t>(p) * w]);
    // After each round the first point belongs to the left half and the last to the right. For the
    // values 0, 4, 4 at s = 0.5 the rounds give 2, 4 and then 3, so the halves are 0, 2, 3 and 3,
    // 4, 4.
    for (int32_t r = 1; r <= p; ++r) {
        for (int32_t i = 0; i <= p - r; ++i)
            for (int32_t k = 0; k < w; ++k) work[i * w + k] = (1.0 - s) * work[i * w + k] + s * work[(i + 1) * w + k];
        store(left, left_weights, r, &work[0]);
        store(right, right_weights, p - r, &work[static_cast<std::size_t>(p - r) * w]);
    }
    return 0;
}

int32_t bezier_iso_crossings(const double* points, const double* weights, int32_t p, int32_t rational, double x,
                             double T, int32_t coordinate, int32_t* count, double* out) {
    if (count) *count = 0;
    // Unusable input reports zero roots, which a caller cannot tell from a span that does not
    // cross. The coordinate is counted from 1 here and from 0 in the root search.
    if (!points || !count || !out || p < 1 || p > kIsoMaxSpanDegree || (coordinate != 1 && coordinate != 2))
        return 0;
    // The spans the face splitting searches are all polynomial (the rational
    // ones are refitted first), so the weights and the flag are not read.
    (void)weights;
    (void)rational;
    std::vector<double> pts(points, points + static_cast<std::size_t>(p + 1) * 3);
    const int32_t n = bezier_roots(pts.data(), p, x, T, coordinate - 1, 0, out);
    *count = n;
    return n;
}

int32_t settle_split_params_at_ends(double* list, int32_t* count, double b0, double bS, int32_t d, double x,
                                    gco_pcurve** curve, gco_pcurve** prev, gco_pcurve** next) {
    if (!list || !count || *count <= 0) return count ? std::max(0, *count) : 0;
    // The search appends in order of discovery; the duplicate test below compares neighbours and
    // needs ascending order.
    std::sort(list, list + *count);
    // For a curve running from 0 to 10, parameters within 0.00005 of an end or of each other are
    // treated as one.
    const double f = 5e-6 * (bS - b0);
    const int d0 = d - 1;
    int32_t kept = 0;
    // Puts one end of the curve exactly on the line and leaves its other coordinate alone. The
    // neighbour that meets it there gets the same point at its opposite end, or the loop would
    // come apart.
    auto move_end = [&](int end) {
        gco_pcurve* c = curve ? *curve : nullptr;
        double ends[6];
        if (!c || pcurve_end_points(c, ends) != 0) return;
        double P[3] = {ends[3 * end], ends[3 * end + 1], 0.0};
        P[d0] = x;
        set_pcurve_end_pole(curve, end, P);
        gco_pcurve** other = end == 0 ? prev : next;
        if (other && *other) set_pcurve_end_pole(other, 1 - end, P);
    };
    for (int32_t i = 0; i < *count; ++i) {
        const double v = list[i];
        // Read again for each parameter, because trimming and end moves take the address of the
        // pointer and may replace the curve.
        gco_pcurve* c = curve ? *curve : nullptr;
        const double scale = pcurve_knot_scale(c);
        if (std::fabs(v - b0) <= f) {
            // Near the end but still distinguishable from it: the sliver beyond v is trimmed off
            // before the new end is moved onto the line. Closer than the knot scale, only the move
            // is made.
            if (c && std::fabs(v - b0) > scale) {
                double s = 0, e = 0;
                if (get_pcurve_extents(c, &s, &e) == 0) {
                    c->trim_flag = 1;
                    c->extents[0] = v;
                    c->extents[1] = e;
                    trim_nurbs_pcurve(curve);
                }
            }
            move_end(0);
            // A parameter at an end is used up here, since a split there would leave an empty
            // piece. From 0.000003, 0.4, 0.400002 and 1 on a curve over 0 to 1, only 0.4 is kept.
            continue;
        }
        if (std::fabs(v - bS) <= f) {
            if (c && std::fabs(v - bS) > scale) {
                double s = 0, e = 0;
                if (get_pcurve_extents(c, &s, &e) == 0) {
                    c->trim_flag = 1;
                    c->extents[0] = s;
                    c->extents[1] = v;
                    trim_nurbs_pcurve(curve);
                }
            }
            move_end(1);
            continue;
        }
        if (kept > 0 && std::fabs(v - list[kept - 1]) <= f) continue;
        // Survivors are packed at the front of the same array; kept never exceeds i, so no unread
        // value is overwritten.
        list[kept++] = v;
    }
    *count = kept;
    return kept;
}

int filter_iso_split_params(gco_data* slots, int32_t face_id, int32_t entry, int32_t d, double x, double tol,
                            int32_t* count, double* list) {
    gco_face* f = iso_face(slots, face_id);
    if (!f || !count || !list) return -1;
    // A single parameter bounds no section between splits, and a vertex entry has no edge curve to
    // compare with.
    if (*count < 2 || f->edgeptr[entry] <= 0) return 0;
    const int32_t J = f->edgeptr[entry];
    if (slot_entity_type(slots, J) != 24) return -1;
    const int32_t curve_id = static_cast<gco_edge*>(slots[J].entity)->curvid;
    gco_pcurve* uvc = f->curvelist[entry];
    const int d0 = d - 1;
    auto surface_point = [&](double lambda, double uv_out[3], double S[3]) {
        if (eval_nurbs_pcurve(uvc, 1, &lambda, 0, uv_out) != 0) return -1;
        const double uv[2] = {uv_out[0], uv_out[1]};
        return eval_gco_surface(slots, f->surfid, 1, uv, S);
    };
    auto distance_to_curve = [&](const double S[3], double ptol, double* dist) {
        double foot[3], prm = 0;
        return project_point_on_curve_entity(slots, curve_id, S, ptol, foot, &prm, dist);
    };
    double uv[3], S[3], d_prev = 0.0;
    if (surface_point(list[0], uv, S) != 0 || distance_to_curve(S, 1e-6, &d_prev) != 0) return -1;
    double ends[6];
    if (pcurve_end_points(uvc, ends) != 0) return -1;
    // The side on which the whole curve starts; 0, within tol of the line, switches off the
    // direction test below.
    const int E = ends[d0] < x - tol ? -1 : (ends[d0] > x + tol ? 1 : 0);
    int32_t i = 1;
    // Each round judges the section from the last kept parameter to list[i]. If the section is not
    // worth a split, list[i] goes and its successor moves into the same place, so i advances only
    // when a parameter is kept.
    while (i < *count) {
        double d_i = 0.0;
        if (surface_point(list[i], uv, S) != 0 || distance_to_curve(S, 1e-6, &d_i) != 0) return -1;
        bool keep = false;
        double q_uv[3][3];
        for (int k = 1; k <= 3; ++k) {
            // The section is sampled at a quarter, a half and three quarters of its length.
            const double q = list[i - 1] + k * (list[i] - list[i - 1]) / 4.0;
            double Sk[3], Tk[3];
            if (surface_point(q, q_uv[k - 1], Sk) != 0) return -1;
            double tuv[2] = {q_uv[k - 1][0], q_uv[k - 1][1]};
            // The same point moved onto the line, so Tk shows where the surface would be if the
            // section followed the line exactly.
            tuv[d0] = x;
            if (eval_gco_surface(slots, f->surfid, 1, tuv, Tk) != 0) return -1;
            double ek = 0.0;
            if (distance_to_curve(Sk, std::max(1e-6, 0.05 * (d_i + d_prev)), &ek) != 0) return -1;
            const double gap = std::sqrt((Sk[0] - Tk[0]) * (Sk[0] - Tk[0]) + (Sk[1] - Tk[1]) * (Sk[1] - Tk[1]) +
                                         (Sk[2] - Tk[2]) * (Sk[2] - Tk[2]));
            // One sample is enough to keep the section, but it must pass all three tests: farther
            // from the line in space than from the edge curve, more than 1e-5 away, and more than
            // tol off in the parameter plane. A gap of 0.02 against a curve distance of 0.001 and
            // an offset of 0.01 with tol = 0.004 qualifies.
            if (gap > ek && gap > 1e-5 && std::fabs(q_uv[k - 1][d0] - x) > tol) keep = true;
        }
        // A section that follows the line is kept only when the left of its direction of travel is
        // the side opposite to where the curve started. The u and v cases are mirrored because
        // left of rising v is lower u, while left of rising u is higher v.
        if (!keep && E != 0) {
            if (d == 1) {
                const bool rises = q_uv[2][1] > q_uv[0][1];
                keep = (E == 1 && rises) || (E == -1 && !rises);
            } else {
                const bool rises = q_uv[2][0] > q_uv[0][0];
                keep = (E == -1 && rises) || (E == 1 && !rises);
            }
        }
        d_prev = d_i;
        if (keep) {
            ++i;
        } else {
            for (int32_t k = i; k + 1 < *count; ++k) list[k] = list[k + 1];
            --*count;
        }
    }
    return 0;
}

void clamp_split_pieces_to_side(gco_data* slots, int32_t face_id, int32_t first, int32_t a, int32_t d, double x,
                                double t) {
    gco_face* f = iso_face(slots, face_id);
    if (!f || (d != 1 && d != 2)) return;
    const int d0 = d - 1;
    for (int32_t k = first; k <= first + a; ++k) {
        gco_pcurve* c = f->curvelist[k];
        if (!c || !c->points) continue;
        // Both extremes start at 0, so a piece entirely on one side has 0 as its other extreme.
        double lo = 0.0, hi = 0.0;
        for (int32_t i = 0; i < c->npoints; ++i) {
            const double v = c->points[4 * i + d0] + c->origin[d0] - x;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The side reaching farther from the line is taken as the piece's own; a tie counts as
        // above.
        const bool below = hi < std::fabs(lo);
        for (int32_t i = 0; i < c->npoints; ++i) {
            double& q = c->points[4 * i + d0];
            const double v = q + c->origin[d0];
            // Poles on the wrong side by more than t are brought back to just within tolerance.
            // With t = 0.004, a piece lying mostly below the line has a pole at x + 0.01 moved to
            // x + 0.0036, and smaller overshoots are left alone.
            if (below && v > x + t) q = x + 0.9 * t - c->origin[d0];
            if (!below && v < x - t) q = x - 0.9 * t - c->origin[d0];
        }
        drop_samples(c);
    }
}

int split_face_by_iso_edges(gco_data* slots, int32_t face_id, int32_t* entity_count, int32_t limit, int32_t d,
                            double x, double t) {
    gco_face* f = iso_face(slots, face_id);
    if (!f || !entity_count || (d != 1 && d != 2)) return -1;
    for (int32_t loop = 0; loop < f->ndom; ++loop) {
        int32_t local = 0;
        while (true) {
            // The face, its counts and its lists are looked up afresh on each pass, because a
            // split changes them.
            f = iso_face(slots, face_id);
            int32_t base = 0;
            for (int32_t l = 0; l < loop; ++l) base += f->nedges[l];
            const int32_t n = f->nedges[loop];
            if (local >= n) break;
            const int32_t entry = base + local;
            gco_pcurve* curve = f->curvelist[entry];
            if (!curve) {
                ++local;
                continue;
            }
            // Snapping comes before the pole test, so wiggles within 4t of the line do not count
            // as crossings.
            snap_pcurve_poles_to_iso(curve, x, 4 * t, d);
            int32_t crosses = 0;
            pcurve_poles_cross_iso(curve, x, d, &crosses);
            if (!crosses) {
                ++local;
                continue;
            }
            std::vector<double> pts, breaks;
            int32_t S = 0, q = 0;
            // A curve that cannot be turned into spans, or whose degree is too high for the root
            // search, is left whole without an error.
            if (pcurve_bezier_spans(curve, &pts, &breaks, &S, &q) != 0 || S < 1 || q > kIsoMaxSpanDegree) {
                ++local;
                continue;
            }
            std::vector<double> list;
            // The view works on the local copy in pts, so the points pinned during the search do
            // not alter the curve.
            SpanView view{pts, S, q, d - 1};
            search_split_params(view, breaks, x, t, &list);
            int32_t c = static_cast<int32_t>(list.size());
            // Neighbours wrap around within the loop: with four entries, entry 0 has entry 3
            // before it and entry 1 after it.
            gco_pcurve** prev = &f->curvelist[base + (local + n - 1) % n];
            gco_pcurve** next = &f->curvelist[base + (local + 1) % n];
            if (c > 0)
                settle_split_params_at_ends(list.data(), &c, breaks.front(), breaks.back(), d, x,
                                            &f->curvelist[entry], prev, next);
            // Settling may have lowered c, so the test is repeated for the two parameters a
            // section needs.
            if (c >= 2 && filter_iso_split_params(slots, face_id, entry, d, x, 4 * t, &c, list.data()) != 0)
                return -1;
            int32_t a = 0;
            if (c > 0) {
                const int split = split_face_edge_at_params(slots, face_id, entity_count, limit, c, list.data(), loop,
                                                            entry, d, x);
                // A lack of slots is passed on under its own code so that the caller can tell it
                // from other failures, which all become -1.
                if (split != 0) return split == kSplitNoSlotRoom ? split : -1;
                f = iso_face(slots, face_id);
                // The growth of the loop is the number of pieces added, which can be smaller than
                // the number of parameters.
                a = f->nedges[loop] - n;
                // c splits should add c pieces. With fewer, some piece may still reach across the
                // line, so its stray poles are pulled back.
                if (a > 0 && a < c) clamp_split_pieces_to_side(slots, face_id, entry, a, d, x, t);
            }
            // Moves past the pieces just made so that they are not searched again: from entry 2
            // with two pieces added, the next is entry 5.
            local += a + 1;
        }
    }
    return 0;
}
