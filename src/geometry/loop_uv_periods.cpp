// Period alignment and area integral of one loop of a face (see the header).
#include "geometry/loop_uv_periods.h"

#include <algorithm>
#include <cmath>

#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/topology_lists.h"

namespace {

// Ends within this of a pole side lie on it.
constexpr double kOnPoleSide = 0.01;
// Snap window of a gap: this share of the period, or kSmallWindow for a
// period below kSmallPeriod; periods are at least kLeastPeriod.
constexpr double kWindowShare = 0.2;
constexpr double kSmallPeriod = 1e-4;
constexpr double kSmallWindow = 1e-5;
constexpr double kLeastPeriod = 1e-9;

bool usable(const gco_pcurve* c) { return c != nullptr && c->points != nullptr && c->npoints >= 1; }

// Coordinate k of control point i (clamped into the curve) with the origin.
double cp(const gco_pcurve* c, int32_t i, int k) {
    // The clamp lets a one-point curve serve as its own neighbour: index 1 and index npoints - 2 =
    // -1 both land on point 0, so the tie tests along a pole side stay inside the array.
    i = std::max<int32_t>(0, std::min<int32_t>(i, c->npoints - 1));
    return c->points[4 * static_cast<std::size_t>(i) + k] + c->origin[k];
}

void shift(gco_pcurve* c, int k, double amount) {
    if (amount == 0.0) return;
    c->origin[k] += amount;
    // The control points stay as they are; samples taken before the move would no longer match the
    // new origin, so they are dropped.
    free_pcurve_data(&c->samples);
}

// Whole periods of a gap: more than one only for a gap above 1.5 periods.
double periods(double gap, double P) { return gap > 1.5 * P ? std::trunc((0.1 * P + gap) / P) : 1.0; }

}  // namespace

int align_loop_uv_periods(gco_face* face, int32_t d, int32_t cu, int32_t cv, int32_t pu, int32_t pv,
                          const double range[4]) {
    if (cu != 1) cu = 0;
    if (cv != 1) cv = 0;
    if (cu + cv == 0) return 0;
    if (face == nullptr || range == nullptr || d < 0 || d >= face->ndom || face->nedges == nullptr) return -1;
    int32_t first = 0;
    // The loops lie end to end in edgeptr and curvelist, so loop d begins after the entries of the
    // loops before it.
    for (int32_t j = 0; j < d; ++j) first += face->nedges[j];
    const int32_t count = face->nedges[d];
    if (count < 1 || face->edgeptr == nullptr) return -1;

    double Pu = range[2] - range[0], Pv = range[3] - range[1];
    const double wu = Pu < kSmallPeriod ? kSmallWindow : kWindowShare * Pu;
    const double wv = Pv < kSmallPeriod ? kSmallWindow : kWindowShare * Pv;
    // Raised after the windows were taken from the true extents; periods divides by these values,
    // so they must not be zero.
    Pu = std::max(Pu, kLeastPeriod);
    Pv = std::max(Pv, kLeastPeriod);

    if (face->edgeptr[first] < 0) return pu > 0 ? 2 : (pv > 0 ? 1 : 0);
    if (face->curvelist == nullptr || !usable(face->curvelist[first])) return -1;
    const gco_pcurve* start = face->curvelist[first];
    // The first curve stays in place as the reference; its start is kept for the winding test
    // after the loop.
    const double Su = cp(start, 0, 0), Sv = cp(start, 0, 1);
    double A = cp(start, start->npoints - 1, 0), B = cp(start, start->npoints - 1, 1);
    const gco_pcurve* prev = start;
    const double u0 = range[0], v0 = range[1], u1 = range[2], v1 = range[3];

    for (int32_t k = 1; k < count; ++k) {
        const int32_t i = first + k;
        gco_pcurve* c = face->curvelist[i];
        // A skipped entry leaves A, B and prev alone, so the next usable curve is joined to the
        // last usable one.
        if (face->edgeptr[i] < 0 || !usable(c)) continue;
        // This looks at the entry directly before, which may have been skipped; next to a vertex
        // the pole rules are off and the plain gap rule applies.
        const bool edges = face->edgeptr[i] > 0 && face->edgeptr[i - 1] > 0;
        const double G = cp(c, 0, 0), D = cp(c, 0, 1);
        const double H = std::fabs(A - G), J = std::fabs(B - D);
        // The second control point of this curve and the second-to-last of
        // the previous one decide the way along a pole side when the ends meet.
        const double next_u = cp(c, 1, 0), next_v = cp(c, 1, 1);
        const double prev_u = cp(prev, prev->npoints - 2, 0), prev_v = cp(prev, prev->npoints - 2, 1);
        if (cu == 1) {
            // A gap of 1.95 periods gives trunc(2.05) = 2 and snaps; one of 1.85 gives trunc(1.95)
            // = 1, misses by 0.85 of a period and is left open.
            const double I = periods(H, Pu);
            if ((pv == 1 || pv == 3) && std::fabs(D - v0) < kOnPoleSide && std::fabs(B - v0) < kOnPoleSide && edges) {
                // With a u period of 6.28, a previous end at 5 and a start at 1 move the curve to
                // 7.28, so u rises along v_min; an end at 1 and a start at 5 already rise and
                // stay.
                if (A > G || (A == G && next_u <= prev_u)) shift(c, 0, Pu);
            } else if ((pv == 2 || pv == 3) && std::fabs(D - v1) < kOnPoleSide && std::fabs(B - v1) < kOnPoleSide &&
                       edges) {
                if (A < G || (A == G && next_u >= prev_u)) shift(c, 0, -Pu);
            } else if (std::fabs(H - I * Pu) < wu) {
                shift(c, 0, A - G > 0 ? I * Pu : -I * Pu);
            }
        }
        if (cv == 1) {
            const double K = periods(J, Pv);
            if ((pu == 1 || pu == 3) && std::fabs(G - u0) < kOnPoleSide && std::fabs(A - u0) < kOnPoleSide && edges) {
                if (B < D || (B == D && prev_v <= next_v)) shift(c, 1, -Pv);
            } else if ((pu == 2 || pu == 3) && std::fabs(G - u1) < kOnPoleSide && std::fabs(A - u1) < kOnPoleSide &&
                       edges) {
                if (D < B || (B == D && prev_v >= next_v)) shift(c, 1, Pv);
            } else if (std::fabs(J - K * Pv) < wv) {
                shift(c, 1, B - D > 0 ? K * Pv : -K * Pv);
            }
        }
        // Read after the shifts, so that the shift of one curve carries on to the curves after it.
        A = cp(c, c->npoints - 1, 0);
        B = cp(c, c->npoints - 1, 1);
        prev = c;
    }
    // A loop that closes on itself ends near Su and fails this test; one turn leaves the end about
    // one period away. u is tested first, so it wins when both hold.
    if (cu == 1 && std::fabs(std::fabs(Su - A) - Pu) < wu) return 1;
    if (cv == 1 && std::fabs(std::fabs(Sv - B) - Pv) < wv) return 2;
    return 0;
}

int loop_uv_area(gco_face* face, int32_t d, int32_t close, int32_t direction, double* value) {
    const int total = face_entry_count(face);
    if (total < 0 || value == nullptr || d < 0 || d >= face->ndom) return -1;
    int32_t first = 0;
    for (int32_t k = 0; k < d; ++k) first += face->nedges[k];
    // The straight connection from (up, vp) to (us, vs).
    auto connection = [direction](double up, double vp, double us, double vs) {
        // Twice the trapezoid under the segment. The unit square run counter-clockwise gives -2
        // from its top side for direction 1 and +2 from its right side for direction 2, the other
        // sides giving 0.
        return direction == 2 ? (up + us) * (vs - vp) : (us - up) * (vp + vs);
    };
    double sum = 0.0;
    bool any = false;
    double start[2] = {0, 0}, last[2] = {0, 0};
    for (int32_t j = first; j < first + face->nedges[d] && face->curvelist != nullptr; ++j) {
        gco_pcurve* curve = face->curvelist[j];
        if (curve == nullptr || curve->points == nullptr || curve->npoints < 1) continue;
        double term = 0.0;
        if (pcurve_signed_area(curve, direction == 2 ? 2 : 1, &term) == 0) sum += term;
        const double* p0 = curve->points;
        const double* p1 = curve->points + 4 * (curve->npoints - 1);
        const double s[2] = {p0[0] + curve->origin[0], p0[1] + curve->origin[1]};
        if (any) {
            // Curves that meet add 0 here, since us - up and vs - vp are then 0.
            sum += connection(last[0], last[1], s[0], s[1]);
        } else {
            start[0] = s[0];
            start[1] = s[1];
        }
        last[0] = p1[0] + curve->origin[0];
        last[1] = p1[1] + curve->origin[1];
        any = true;
    }
    if (any && close == 1) sum += connection(last[0], last[1], start[0], start[1]);
    *value = sum;
    return 0;
}
