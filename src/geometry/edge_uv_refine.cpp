// Fit checks, sample refinement and the debug dump of the edge (u,v) curve
// code (see the header).
#include "geometry/edge_uv_refine.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/psurface.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_inversion_support.h"
#include "geometry/edge_uv_fit_tolerances.h"
#include "geometry/psurface_inversion.h"
#include "geometry/surface_c0_lines.h"
#include "geometry/surface_inversion.h"

namespace {

constexpr double kRefineProjectionTol = uvfit_tol::refine_projection;
constexpr double kCrossingProjectionTol = uvfit_tol::crossing_projection;
constexpr double kLineHitFraction = uvfit_tol::line_hit_fraction;
constexpr double kLineNearFactor = uvfit_tol::line_near_factor;
constexpr int kCrossingSteps = uvfit_tol::crossing_steps;
constexpr double kCrossingMargin = uvfit_tol::crossing_margin;

bool finite_values(const double* v, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// ---- Crossing search -----------------------------------------------------------------------

uint64_t crossing_stalls = 0;   // searches ended for making no progress
uint64_t crossing_repeats_skipped = 0;   // searches not made again where they had failed

// Whether the search for line `line` of direction dir between the parameters
// t_ab failed before over an interval that holds them.
bool failed_before(const c0_crossing_failures* failures, int dir, int32_t line, const double t_ab[2]) {
    if (failures == nullptr) return false;
    const double lo = std::fmin(t_ab[0], t_ab[1]), hi = std::fmax(t_ab[0], t_ab[1]);
    for (const c0_crossing_failures::failure& f : failures->list)
        if (f.dir == dir && f.line == line && f.t0 <= lo && hi <= f.t1) return true;
    return false;
}

// Position of x among the lines L_0 .. L_N: i when within h of L_i, i + 0.5
// when between L_i and L_(i+1), -0.5 below L_0 - h, N + 0.5 above L_N.
double line_position(double x, const double* L, int32_t N, double h) {
    if (x < L[0] - h) return -0.5;
    double position = -0.5;
    for (int32_t i = 0; i <= N; ++i) {
        if (std::fabs(x - L[i]) < h) return i;
        if (x > L[i])
            position = i + 0.5;
        else
            break;
    }
    return position;
}

// The crossing search in one direction (dir 0: lines of constant u, 1: of
// constant v). 1 found, 0 not converged, -1 failure, 2 no crossing to seek.
int crossing_in_direction(gco_data* slots, int32_t surface_id, int32_t curve_id, const double ends[4],
                          const double t_ab[2], const surface_c0_lines* lines, int dir, double* t_out,
                          double uv_out[2], c0_crossing_failures* failures) {
    const int32_t N = dir == 0 ? lines->nu_lines : lines->nv_lines;
    const double* L = dir == 0 ? lines->u_lines : lines->v_lines;
    if (N <= 1 || L == nullptr) return 2;
    const int o = 1 - dir;
    const double h = kLineHitFraction * (lines->uv_range[dir + 2] - lines->uv_range[dir]);
    const double xa = ends[dir], ya = ends[o], xb = ends[2 + dir], yb = ends[2 + o];
    if (!finite_values(ends, 4) || !finite_values(t_ab, 2)) return 2;
    const double pa = line_position(xa, L, N, h), pb = line_position(xb, L, N, h);
    const double up = std::ceil(pa + 0.1), down = std::floor(pa - 0.1);
    int32_t line = 0;
    if (pb > up && up > 0 && up < N)
        line = static_cast<int32_t>(up);
    else if (pb < down && down > 0 && down < N)
        line = static_cast<int32_t>(down);
    else
        return 2;
    const double target = L[line];
    if (failed_before(failures, dir, line, t_ab)) {
        ++crossing_repeats_skipped;
        return 0;
    }
    // A search that does not converge is kept, so that the passes after
    // this one do not search for the line again between these samples.
    const auto not_converged = [&]() {
        if (failures != nullptr)
            failures->list.push_back({dir, line, std::fmin(t_ab[0], t_ab[1]), std::fmax(t_ab[0], t_ab[1])});
        return 0;
    };

    const double ta = t_ab[0], tb = t_ab[1];
    const double f = (target - xa) / (xb - xa);
    double t = ta + f * (tb - ta);
    double guess[2];
    guess[dir] = target;
    guess[o] = ya + f * (yb - ya);
    double x = HUGE_VAL, found[2] = {guess[0], guess[1]}, t_found = t;
    double kept[2] = {found[0], found[1]}, t_kept = t;   // the point of x
    for (int step = 0; step < kCrossingSteps; ++step) {
        double cd[6], record[9];
        if (eval_gco_curve_derivs(slots, curve_id, 1, &t, 0, cd) != 0) return -1;
        found[0] = guess[0];
        found[1] = guess[1];
        if (project_point_to_gco_surface(cd, slots, surface_id, kCrossingProjectionTol, 1, 0, record, found) != 0)
            return -1;
        t_found = t;
        const double gap = std::fabs(found[dir] - target);
        // A step that does not bring the point nearer the line makes no
        // progress: the search ends with the nearest point it has.
        if (step > 0 && !(gap < std::fabs(x - target))) {
            ++crossing_stalls;
            t_found = t_kept;
            found[0] = kept[0];
            found[1] = kept[1];
            break;
        }
        x = found[dir];
        t_kept = t_found;
        kept[0] = found[0];
        kept[1] = found[1];
        if (gap < h) {
            *t_out = t_found;
            uv_out[0] = found[0];
            uv_out[1] = found[1];
            return 1;
        }
        const double* dS = record + 3 + 3 * dir;
        const double c2 = cd[3] * cd[3] + cd[4] * cd[4] + cd[5] * cd[5];
        if (!(c2 > 0.0)) return not_converged();
        const double t_next = t + (target - x) * (dS[0] * cd[3] + dS[1] * cd[4] + dS[2] * cd[5]) / c2;
        guess[0] = found[0];
        guess[1] = found[1];
        // Keep the search between the samples: when the line lies between an
        // end sample and the current point and the Newton step leaves the
        // samples' interval, interpolate towards that end instead.
        double te, xe, ye;
        if ((x - target) * (target - xa) > 0) {
            te = ta;
            xe = xa;
            ye = ya;
        } else if ((x - target) * (target - xb) > 0) {
            te = tb;
            xe = xb;
            ye = yb;
        } else {
            t = t_next;
            continue;
        }
        if (t_next < std::fmin(ta, tb) || t_next > std::fmax(ta, tb)) {
            const double g = (target - xe) / (x - xe);
            t = te + g * (t - te);
            guess[dir] = target;
            guess[o] = ye + g * (found[o] - ye);
        } else {
            t = t_next;
        }
    }
    if (!(std::fabs(x - target) < kLineNearFactor * h)) return not_converged();
    *t_out = t_found;
    uv_out[0] = found[0];
    uv_out[1] = found[1];
    return 1;
}

// ---- Refinement ------------------------------------------------------------------------------

// Where the refinement writes: the work lists and their fill.
struct WorkLists {
    double* knots;
    double* params;
    double* curve;
    double* surface;
    double* uv;
    int32_t nknots;
    int32_t nsamples;
};

// Whether the span from k0 to k1 lies within a span split in vain before.
bool within_barren_span(const refine_barren_spans* barren, double k0, double k1) {
    if (barren == nullptr) return false;
    const double lo = std::fmin(k0, k1), hi = std::fmax(k0, k1);
    for (const refine_barren_spans::span& s : barren->list)
        if (s.k0 <= lo && hi <= s.k1) return true;
    return false;
}

uint64_t off_surface_spans_kept = 0;   // failed spans not split for lying off the surface

// Whether the span from sample a to sample e (b intervals) lies off the
// surface by more than its samples lie apart: some sample's curve point lies
// farther from its foot point than the mean interval of the span's polygon of
// curve points. New samples between such samples are feet of points farther
// off the surface than they are from one another: where they fall is decided
// by the shape of the surface at that distance (a fold moves them by as much
// as the span is long), not by the curve, and they say no more of the (u,v)
// curve than the span's samples do.
bool span_off_surface(const double* curve, const double* surface, int32_t a, int32_t e) {
    double length = 0.0, off = 0.0;
    for (int32_t j = a; j <= e; ++j) {
        const double* C = curve + 6 * static_cast<std::size_t>(j);
        const double* S = surface + 9 * static_cast<std::size_t>(j);
        off = std::fmax(off, std::sqrt(squared_distance(C, S)));
        if (j > a) length += std::sqrt(squared_distance(C, C - 6));
    }
    return off * (e - a) > length;
}

// Appends sample j of the caller's arrays unchanged.
void append_old_sample(WorkLists& w, const double* params, const double* curve, const double* surface,
                       const double* uv, int32_t j) {
    const std::size_t i = static_cast<std::size_t>(w.nsamples++), s = static_cast<std::size_t>(j);
    w.params[i] = params[s];
    std::memcpy(w.curve + 6 * i, curve + 6 * s, 6 * sizeof(double));
    std::memcpy(w.surface + 9 * i, surface + 9 * s, 9 * sizeof(double));
    std::memcpy(w.uv + 2 * i, uv + 2 * s, 2 * sizeof(double));
}

// Appends a new sample at parameter t: the curve point and derivative there,
// projected onto the surface from the guess. 0, or -1 on failure.
int append_new_sample(WorkLists& w, gco_data* slots, int32_t surface_id, int32_t curve_id, double tol, double t,
                      const double guess[2]) {
    const std::size_t i = static_cast<std::size_t>(w.nsamples);
    double* cd = w.curve + 6 * i;
    double* record = w.surface + 9 * i;
    double* uv = w.uv + 2 * i;
    if (!std::isfinite(t) || eval_gco_curve_derivs(slots, curve_id, 1, &t, 0, cd) != 0 || !finite_values(cd, 6))
        return -1;
    uv[0] = guess[0];
    uv[1] = guess[1];
    if (project_point_to_gco_surface(cd, slots, surface_id, tol, 1, 1, record, uv) != 0 ||
        !finite_values(record, 9) || !finite_values(uv, 2))
        return -1;
    w.params[i] = t;
    ++w.nsamples;
    return 0;
}

}  // namespace

// ---- Fit checks ----------------------------------------------------------------------------

int check_uv_ends_on_domain_sides(const double* uv, int32_t n, int32_t failed, const int32_t* span_flags,
                                  int32_t n_knots, double tol, int32_t pu, int32_t pv, const double range[4]) {
    if (failed > 2) return -1;
    if (uv == nullptr || span_flags == nullptr || range == nullptr || n < 1 || n_knots < 2) return -1;
    const auto end_count = [&](const double* p, int32_t flag) {
        if (flag == 0) return 0;
        int count = 0;
        if ((pu == 1 || pu == 3) && std::fabs(p[0] - range[0]) < tol) ++count;
        if ((pu == 2 || pu == 3) && std::fabs(p[0] - range[2]) < tol) ++count;
        if ((pv == 1 || pv == 3) && std::fabs(p[1] - range[1]) < tol) ++count;
        if ((pv == 2 || pv == 3) && std::fabs(p[1] - range[3]) < tol) ++count;
        return count;
    };
    const int d = end_count(uv, span_flags[0]) +
                  end_count(uv + 2 * static_cast<std::size_t>(n - 1), span_flags[n_knots - 2]);
    return d < failed ? -1 : 0;
}

// ---- Refinement ------------------------------------------------------------------------------

int find_c0_line_crossing(gco_data* slots, int32_t surface_id, int32_t curve_id, const double ends[4],
                          const double t_ab[2], const surface_c0_lines* lines, double* t, double uv[2],
                          c0_crossing_failures* failures) {
    if (slots == nullptr || ends == nullptr || t_ab == nullptr || lines == nullptr || t == nullptr || uv == nullptr)
        return 0;
    for (int dir = 0; dir < 2; ++dir) {
        const int st = crossing_in_direction(slots, surface_id, curve_id, ends, t_ab, lines, dir, t, uv, failures);
        if (st != 2) return st;
    }
    return 0;
}

int refine_edge_curve_samples(gco_data* slots, int32_t surface_id, int32_t curve_id, int32_t pass, int32_t factor,
                              int32_t* n_knots, int32_t b, const int32_t* span_flags, double* knots,
                              double* params, double* curve_data, double* surface_data, double* uv,
                              const surface_c0_lines* lines, double* work_knots, double* work_params,
                              double* work_curve, double* work_surface, double* work_uv, int32_t max_knots,
                              int32_t max_samples, c0_crossing_failures* failures,
                              refine_barren_spans* barren) {
    if (slots == nullptr || n_knots == nullptr || span_flags == nullptr || knots == nullptr || params == nullptr ||
        curve_data == nullptr || surface_data == nullptr || uv == nullptr || work_knots == nullptr ||
        work_params == nullptr || work_curve == nullptr || work_surface == nullptr || work_uv == nullptr ||
        *n_knots < 2 || b < 1) {
        log_error("Error in refinement of edge curve samples - unusable sample lists\n");
        return -1;
    }
    const int32_t nk = *n_knots;
    const bool quarter = pass < 3 && factor == 4;
    const int64_t old_samples = static_cast<int64_t>(nk - 1) * b + 1;
    // The failed spans that lie off the surface (see span_off_surface), kept
    // unsplit; looked at only within the caller's sizing.
    std::vector<char> off_surface(static_cast<std::size_t>(nk), 0);
    for (int32_t i = 1; i < nk && old_samples <= max_samples; ++i)
        if (span_flags[i - 1] != 0 && span_off_surface(curve_data, surface_data, (i - 1) * b, i * b)) {
            off_surface[static_cast<std::size_t>(i)] = 1;
            ++off_surface_spans_kept;
        }
    // Count first, so that nothing is written past the caller's sizing.
    const auto splits = [&](int32_t i) {
        return span_flags[i - 1] != 0 && !off_surface[static_cast<std::size_t>(i)] &&
               !within_barren_span(barren, knots[i - 1], knots[i]);
    };
    int64_t new_knots = 1;
    for (int32_t i = 1; i < nk; ++i) new_knots += !splits(i) ? 1 : (quarter ? b : 2);
    const int64_t new_samples = (new_knots - 1) * b + 1;
    if (new_knots > max_knots || new_samples > max_samples || old_samples > max_samples) {
        log_error("Error in refinement of edge curve samples - %lld spans exceed the room for %d\n",
                  static_cast<long long>(new_knots - 1), max_knots - 1);
        return -1;
    }

    const double units = run_options.units;
    const double tol = units > 0.0 ? kRefineProjectionTol / units : kRefineProjectionTol;
    WorkLists w{work_knots, work_params, work_curve, work_surface, work_uv, 0, 0};
    w.knots[w.nknots++] = knots[0];
    append_old_sample(w, params, curve_data, surface_data, uv, 0);
    for (int32_t i = 1; i < nk; ++i) {
        const int32_t first = (i - 1) * b;
        const double k0 = knots[i - 1], k1 = knots[i];
        if (!splits(i)) {
            w.knots[w.nknots++] = k1;
            for (int32_t j = first + 1; j <= first + b; ++j) append_old_sample(w, params, curve_data, surface_data, uv, j);
            continue;
        }
        if (!quarter) {
            w.knots[w.nknots++] = 0.5 * (k0 + k1);
            w.knots[w.nknots++] = k1;
        }
        // New samples of this span, and those whose projection restarted
        // from iso curves (the crossing searches' projections not counted).
        uint64_t made = 0, restarted = 0;
        const auto append_counted = [&](double t, const double guess[2]) {
            const uint64_t before = psurface_inversion_counts().iso_restarts;
            const int st = append_new_sample(w, slots, surface_id, curve_id, tol, t, guess);
            ++made;
            if (psurface_inversion_counts().iso_restarts != before) ++restarted;
            return st;
        };
        for (int32_t q = 0; q < b; ++q) {
            const int32_t j = first + q + 1;
            const double t0 = params[j - 1], t1 = params[j];
            const double* uv0 = uv + 2 * static_cast<std::size_t>(j - 1);
            const double* uv1 = uv + 2 * static_cast<std::size_t>(j);
            if (quarter) {
                for (int32_t r = 1; r < b; ++r) {
                    const double f = static_cast<double>(r) / b;
                    const double guess[2] = {(1 - f) * uv0[0] + f * uv1[0], (1 - f) * uv0[1] + f * uv1[1]};
                    if (append_counted((1 - f) * t0 + f * t1, guess) != 0) return -1;
                }
                // The last new boundary is the span's own end, exactly.
                w.knots[w.nknots++] = q + 1 == b ? k1 : k0 + static_cast<double>(q + 1) / b * (k1 - k0);
            } else {
                double t = 0.5 * (t0 + t1);
                double guess[2] = {0.5 * (uv0[0] + uv1[0]), 0.5 * (uv0[1] + uv1[1])};
                const double margin = kCrossingMargin * (t1 - t0);
                if (lines != nullptr && margin > 0.0) {
                    const double ends[4] = {uv0[0], uv0[1], uv1[0], uv1[1]};
                    const double t_ab[2] = {t0, t1};
                    double tc, uvc[2];
                    if (find_c0_line_crossing(slots, surface_id, curve_id, ends, t_ab, lines, &tc, uvc, failures) == 1 &&
                        tc > t0 + margin && tc < t1 - margin) {
                        t = tc;
                        guess[0] = uvc[0];
                        guess[1] = uvc[1];
                    }
                }
                if (append_counted(t, guess) != 0) return -1;
            }
            append_old_sample(w, params, curve_data, surface_data, uv, j);
        }
        if (barren != nullptr && made > 0 && restarted == made)
            barren->list.push_back({std::fmin(k0, k1), std::fmax(k0, k1)});
    }

    const std::size_t ns = static_cast<std::size_t>(w.nsamples);
    std::memcpy(knots + 1, w.knots + 1, static_cast<std::size_t>(w.nknots - 1) * sizeof(double));
    std::memcpy(params, w.params, ns * sizeof(double));
    std::memcpy(curve_data, w.curve, 6 * ns * sizeof(double));
    std::memcpy(surface_data, w.surface, 9 * ns * sizeof(double));
    std::memcpy(uv, w.uv, 2 * ns * sizeof(double));
    *n_knots = w.nknots;
    return 0;
}

uint64_t c0_line_crossing_stalls() { return crossing_stalls; }
uint64_t refine_off_surface_spans_kept() { return off_surface_spans_kept; }
uint64_t c0_line_crossing_repeats_skipped() { return crossing_repeats_skipped; }

// ---- Debug dump --------------------------------------------------------------------------------

void dump_edge_curve_debug(gco_data* slots, int32_t surface_id, int32_t curve_id, const double* points,
                           const double* feet, const double* uv, int32_t count) {
    const char* value = std::getenv("DEBUG_FIX_SOLID");
    if (value == nullptr || std::strcmp(value, "OFF") == 0) return;
    double origin[3] = {0.0, 0.0, 0.0};
    const bool have_surface = slots != nullptr && surface_id >= 0;
    if (have_surface && slots[surface_id].header != nullptr &&
        slots[surface_id].header->entity_type == GCO_PSURFACE && slots[surface_id].entity != nullptr) {
        const gco_psurface* s = static_cast<const gco_psurface*>(slots[surface_id].entity);
        for (int i = 0; i < 3; ++i) origin[i] = s->origin[i];
    }
    const bool have_samples = points != nullptr && feet != nullptr && uv != nullptr;
    log_info("UV\n");
    for (int32_t j = 0; have_samples && j < count; ++j) log_info("X %f Y %f,\n", uv[2 * j], uv[2 * j + 1]);
    log_info("Curve and surface normal points relative to surface origin\n");
    for (int32_t j = 0; have_samples && j < count; ++j) {
        const double* P = points + 3 * static_cast<std::size_t>(j);
        const double* F = feet + 3 * static_cast<std::size_t>(j);
        log_info("X %f Y %f Z %f,   X %f Y %f Z %f,\n", P[0] - origin[0], P[1] - origin[1], P[2] - origin[2],
                 F[0] - origin[0], F[1] - origin[1], F[2] - origin[2]);
    }
    log_info("Surface %d\n", surface_id);
    if (have_surface) print_gco_surface(slots, surface_id);
    log_info("Curve %d\n", curve_id);
    if (slots != nullptr && curve_id >= 0) print_gco_curve(slots, curve_id);
}
