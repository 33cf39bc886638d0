// Faces on closed surfaces (see closed_face_surfaces.h).
#include "repair/closed_face_surfaces.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/face_domains.h"
#include "geometry/face_topology.h"
#include "geometry/surface_param_range.h"
#include "geometry/surface_trimming.h"

namespace {

bool has_points(const gco_pcurve* c) { return c != nullptr && c->points != nullptr && c->npoints >= 1; }
double start_of(const gco_pcurve* c, int k) { return c->origin[k] + c->points[k]; }
double end_of(const gco_pcurve* c, int k) { return c->origin[k] + c->points[4 * (c->npoints - 1) + k]; }

// Total edge uses of the face.
int32_t use_count(const gco_face* face) {
    int32_t n = 0;
    for (int32_t d = 0; d < face->ndom; ++d) n += face->nedges[d];
    return n;
}

// Examines one loop's curves in direction k (0 u, 1 v) against the range:
// 2 as soon as a curve reaches inside, else 1 below the range, 3 above it,
// or the state kept.
int loop_range_state(const gco_face* face, int32_t first, int32_t n, int k, double lo, double hi, double m,
                     int state) {
    for (int32_t i = first; i < first + n; ++i) {
        const gco_pcurve* c = face->curvelist[i];
        if (face->edgeptr[i] <= 0 || !has_points(c)) continue;
        const double s = start_of(c, k), t = end_of(c, k), mid = 0.5 * (s + t);
        auto inside = [&](double x) { return x > lo + m && x < hi - m; };
        if (inside(s) || inside(t) || inside(mid)) return 2;
        if (s > hi + m) state = 3;
        else if (s < lo - m) state = 1;
        else if (t > hi + m) state = 3;
        else if (t < lo - m) state = 1;
        else if (mid > hi + m) state = 3;
        else if (mid < lo - m) state = 1;
    }
    return state;
}

// Shifts the curves of one loop with a positive edge entry (or all of its
// curves) by delta in direction k.
void shift_loop(gco_face* face, int32_t first, int32_t n, int k, double delta, bool edges_only) {
    for (int32_t i = first; i < first + n; ++i) {
        if (edges_only && face->edgeptr[i] <= 0) continue;
        if (face->curvelist[i] != nullptr) face->curvelist[i]->origin[k] += delta;
    }
}

// Moves loops lying wholly a period outside the range in direction k; the
// examination stops at the first loop found inside. The state it ended with.
int move_outside_loops(gco_face* face, int k, const double range[4], int state) {
    const double lo = range[k], hi = range[k + 2], period = hi - lo, m = 0.001 * period;
    int32_t first = 0;
    for (int32_t d = 0; d < face->ndom && state != 2; first += face->nedges[d], ++d) {
        state = loop_range_state(face, first, face->nedges[d], k, lo, hi, m, 0);
        if (state == 1) shift_loop(face, first, face->nedges[d], k, period, true);
        else if (state == 3) shift_loop(face, first, face->nedges[d], k, -period, true);
    }
    return state;
}

// The first positive edge entry that one loop uses twice and that is not
// among those passed over, or 0.
int32_t find_seam_edge(const gco_face* face, const std::vector<int32_t>& passed_over) {
    int32_t first = 0;
    for (int32_t d = 0; d < face->ndom; first += face->nedges[d], ++d) {
        for (int32_t i = first; i < first + face->nedges[d]; ++i) {
            const int32_t e = face->edgeptr[i];
            if (e <= 0 || std::find(passed_over.begin(), passed_over.end(), e) != passed_over.end()) continue;
            for (int32_t j = i + 1; j < first + face->nedges[d]; ++j)
                if (face->edgeptr[j] == e) return e;
        }
    }
    return 0;
}

// True when a loop (its positive edge entries) runs out and back along one
// edge, or an edge lies in two of the loops. The kernel takes no such face.
bool loops_degenerate(const std::vector<std::vector<int32_t>>& loops) {
    std::vector<int32_t> seen;
    for (const std::vector<int32_t>& loop : loops) {
        std::vector<int32_t> own;
        for (int32_t e : loop)
            if (std::find(own.begin(), own.end(), e) == own.end()) own.push_back(e);
        if (own.size() == 1 && loop.size() == 2) return true;
        for (int32_t e : own)
            if (std::find(seen.begin(), seen.end(), e) != seen.end()) return true;
        seen.insert(seen.end(), own.begin(), own.end());
    }
    return false;
}

// The positive edge entries of the face's loops as the seam's removal would
// leave them: its two uses side by side (or first and last) dropped from
// their loop; otherwise that loop split into the entries before the first
// use followed by those after the second, and the entries between. Whether
// those loops are degenerate.
bool seam_removal_degenerates(const gco_face* face, int32_t seam) {
    std::vector<std::vector<int32_t>> loops;
    int32_t first = 0;
    for (int32_t d = 0; d < face->ndom; first += face->nedges[d], ++d) {
        const int32_t n = face->nedges[d], last = first + n - 1;
        int32_t i = -1, k = -1;
        for (int32_t j = first; j <= last; ++j)
            if (face->edgeptr[j] == seam) {
                if (i < 0) i = j;
                else if (k < 0) k = j;
            }
        auto positives = [&](int32_t from, int32_t to, std::vector<int32_t>* out) {
            for (int32_t j = from; j <= to; ++j)
                if (face->edgeptr[j] > 0 && face->edgeptr[j] != seam) out->push_back(face->edgeptr[j]);
        };
        std::vector<int32_t> a, b;
        if (k < 0 || k == i + 1 || (i == first && k == last)) {
            positives(first, last, &a);
            loops.push_back(a);
            continue;
        }
        positives(first, i - 1, &a);
        positives(k + 1, last, &a);
        positives(i + 1, k - 1, &b);
        loops.push_back(a);
        loops.push_back(b);
    }
    return loops_degenerate(loops);
}

// One closed direction k: the surface trimmed to the face, or the seam edges
// removed when the face wraps the whole period. near is the first-choice
// margin as a fraction of the period. 0 or -1.
int treat_closed_direction(gco_data* slots, int32_t face_id, int32_t surf, int k, const double range[4],
                           const double box[4], double near) {
    const double a = range[k], b = range[k + 2], P = b - a, lo = box[k], hi = box[k + 2];
    if (0.99 * P > hi - lo) {
        double new_lo = (lo - a > 0.05 * P || a > lo) ? lo - near * P : a;
        double new_hi = (b - hi > 0.05 * P || b < hi) ? hi + near * P : b;
        if (new_hi - new_lo > 0.999 * P) {
            new_lo = std::fmax(lo - 0.001 * P, a);
            new_hi = std::fmin(hi + 0.001 * P, b);
        }
        const int status = k == 0 ? trim_surface_u_param_by_type(slots, surf, new_lo, new_hi)
                                  : trim_surface_v_param_by_type(slots, surf, new_lo, new_hi);
        return status == 0 ? 0 : -1;
    }
    // A seam whose removal would leave a loop out and back along one edge or
    // an edge in two loops (a whole torus face: taking out either seam turns
    // the other into two loops over one edge) stays where it is.
    std::vector<int32_t> kept;
    for (int search = 0; search < 3; ++search) {
        const auto* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
        if (face == nullptr) return 0;
        int32_t seam = find_seam_edge(face, kept);
        while (seam != 0 && seam_removal_degenerates(face, seam)) {
            log_info("Seam edge %d of face %d kept: its removal leaves a degenerate loop\n", seam, face_id);
            kept.push_back(seam);
            seam = find_seam_edge(face, kept);
        }
        if (seam == 0) break;
        if (process_double_edges(slots, seam) != 0) {
            log_error("Error in removal of seam edge\n");
            return -1;
        }
    }
    return 0;
}

// The procedure shared by both entries; any_missing chooses the regeneration
// test (any edge use without a curve, or only the first).
int process_closed_face(gco_data* slots, int32_t face_id, bool any_missing) {
    auto* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    if (face == nullptr || face->ndom < 1 || face->nedges == nullptr) return 0;
    int32_t uc = 0, vc = 0;
    double range[4] = {0, 0, 0, 0};
    if (check_surface_closed(slots, face->surfid, &uc, &vc, range) != 0 || (!uc && !vc)) return 0;
    const int32_t surf = face->surfid;

    const int32_t uses = use_count(face);
    bool regenerate = uses > 0 && face->curvelist[0] == nullptr;
    if (any_missing)
        for (int32_t i = 0; i < uses && !regenerate; ++i) regenerate = face->curvelist[i] == nullptr;
    if (regenerate) {
        if (generate_face_loops(slots, face_id) != 0) {
            log_error("Error in processing closed face surface %d edges\n", surf);
            return -1;
        }
        face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    }
    process_closed_face_cycles(face, uc, vc, range);

    double box[4];
    if (face_uv_bounds(face, box) != 0) return 0;   // no curve at all: nothing to measure
    if (uc && treat_closed_direction(slots, face_id, surf, 0, range, box, 0.001) != 0) return -1;
    if (vc && treat_closed_direction(slots, face_id, surf, 1, range, box, 0.01) != 0) return -1;

    face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    if (face != nullptr) {
        const int32_t n = use_count(face);
        for (int32_t i = 0; i < n; ++i) free_pcurve(&face->curvelist[i]);
    }
    return 0;
}

}  // namespace

int process_closed_face_surface(gco_data* slots, int32_t face_id) {
    const auto* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    if (face == nullptr || slot_entity_type(slots, face->surfid) == GCO_PSURFACE) return 0;
    return process_closed_face(slots, face_id, false);
}

int process_closed_psurface_face(gco_data* slots, int32_t face_id) {
    return process_closed_face(slots, face_id, true);
}

int process_closed_face_cycles(gco_face* face, int32_t uclosed, int32_t vclosed, const double range[4]) {
    if (face == nullptr || (!uclosed && !vclosed) || face->nedges == nullptr) return 0;
    const double period[2] = {range[2] - range[0], range[3] - range[1]};
    const int32_t closed[2] = {uclosed, vclosed};

    // 1. Continuity across the seam.
    int32_t first = 0;
    for (int32_t d = 0; d < face->ndom; first += face->nedges[d], ++d) {
        const int32_t n = face->nedges[d];
        if (n < 2) continue;
        const gco_pcurve* last = face->curvelist[first + n - 1];
        if (!has_points(last)) continue;
        double ref[2] = {end_of(last, 0), end_of(last, 1)};
        for (int32_t i = first; i < first + n; ++i) {
            gco_pcurve* c = face->curvelist[i];
            if (!has_points(c)) continue;
            for (int k = 0; k < 2; ++k) {
                if (!closed[k]) continue;
                const double jump = ref[k] - start_of(c, k);
                if (std::fabs(std::fabs(jump) - period[k]) < 1e-5) c->origin[k] += jump;
            }
            ref[0] = end_of(c, 0);
            ref[1] = end_of(c, 1);
        }
    }

    // 2, 3. Loops lying a period outside the range.
    int state = 0;
    if (uclosed) state = move_outside_loops(face, 0, range, state);
    if (vclosed && state != 2) move_outside_loops(face, 1, range, state);

    // 4. Bands on a surface closed both ways.
    if (uclosed && vclosed) {
        int32_t upper = -1, lower = -1, upper_n = 0, lower_n = 0;
        double upper_key = 0, lower_key = 0;
        int last_dir = -1;
        first = 0;
        for (int32_t d = 0; d < face->ndom; first += face->nedges[d], ++d) {
            const int32_t n = face->nedges[d];
            if (n < 1) continue;
            const gco_pcurve* s = face->curvelist[first];
            const gco_pcurve* e = face->curvelist[first + n - 1];
            if (!has_points(s) || !has_points(e)) continue;
            const double Us = start_of(s, 0), Vs = start_of(s, 1), Ue = end_of(e, 0), Ve = end_of(e, 1);
            if (std::fabs(std::fabs(Ue - Us) - period[0]) < 1e-5) {
                if (Ue > Us) {
                    if (upper < 0 || Ve < upper_key) upper = first, upper_n = n, upper_key = Ve;
                } else if (lower < 0 || Ve > lower_key) {
                    lower = first, lower_n = n, lower_key = Ve;
                }
                last_dir = 0;
            } else if (std::fabs(std::fabs(Ve - Vs) - period[1]) < 1e-5) {
                if (Ve > Vs) {
                    if (upper < 0 || Ue > upper_key) upper = first, upper_n = n, upper_key = Ue;
                } else if (lower < 0 || Ue < lower_key) {
                    lower = first, lower_n = n, lower_key = Ue;
                }
                last_dir = 1;
            }
        }
        if (upper >= 0 && lower >= 0) {
            if (last_dir == 1 && lower_key > upper_key) shift_loop(face, upper, upper_n, 0, period[0], false);
            else if (last_dir == 0 && lower_key < upper_key) shift_loop(face, lower, lower_n, 1, period[1], false);
        }
    }
    return 0;
}
