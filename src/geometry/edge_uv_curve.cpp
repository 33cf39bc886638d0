// Edge (u, v) curve generation (see the header).
#include "geometry/edge_uv_curve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "geometry/surface_param_range.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "geometry/curve_dispatch.h"
#include "geometry/edge_uv_plane_iso.h"
#include "geometry/edge_uv_projection.h"
#include "geometry/edge_uv_refine.h"
#include "geometry/edge_uv_seams.h"
#include "geometry/edge_uv_span_fit.h"
#include "geometry/edge_uv_tangents.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_c0_lines.h"
#include "geometry/surface_ranges.h"
#include "geometry/finite_values.h"

namespace {

// Samples per span of the first and every later sampling.
constexpr int32_t kSamplesPerSpan = 4;
// Pass limit of the fit-and-refine loop.
constexpr int32_t kPassLimit = 12;
// Fixed-route tolerances.
constexpr double kFixedFit = 5e-5;
constexpr double kFixedSnap = 1e-5;
constexpr double kFixedProjection = 5e-6;  // per unit
// Routes with t: snap and projection as fractions of t; an arc's fit at most
// this fraction of its radius.
constexpr double kSnapFraction = 0.2;
constexpr double kProjectionFraction = 0.05;
constexpr double kArcFraction = 0.1;
// End-side test of the forced refit at the ends, and the pole iso-line check
// (per unit).
constexpr double kEndSide = 0.001;
constexpr double kPoleIso = 0.001;
// Tolerance of the degenerate-side test of the general route with t.
constexpr double kDegenerateSides = 0.001;
// Subdivisions per first span: this many up to kFewSpans first parameter
// values, else kSpanBudget / n + 1.
constexpr int32_t kSubdivisions = 256;
constexpr int32_t kFewSpans = 25;
constexpr int32_t kSpanBudget = 6400;
// A sampled curve shorter than this (model units) has no length: no (u, v)
// curve can be made for it.
constexpr double kZeroLength = 1e-12;
// Saved (u, v) values (doubles) at each end around the pole-end repair.
constexpr int32_t kSavedEnd = 10;

enum class Route { general, pcurve };

// The inputs of the last span fit of an edge that failed, and the span flags
// it wrote. A pass whose refinement split no span (every failed span was
// kept) and whose tolerances and fit stage are those of the pass before
// would fit the same samples in the same way: its fit is not made again and
// its failure and flags are the last fit's.
class FailedFit {
public:
    // The fit stage of pass k: the plane fit up to pass 4, the fit checked
    // through the surface and curve after it; the tangent size test of passes
    // 0 and 1 and the lowest tolerance of passes 6 on.
    static int stage(int32_t k) { return (k <= 4 ? 0 : 4) + (k <= 1 ? 1 : 0) + (k > 5 ? 2 : 0); }

    bool repeats(int stage, bool forced, double tol, int32_t late, int32_t N, const double* uv,
                 const double* tangents, const double* sdata, const double* curve, const double* params) const {
        const auto same = [N](const std::vector<double>& kept, const double* now, int32_t per) {
            return std::memcmp(kept.data(), now, sizeof(double) * static_cast<std::size_t>(per * N)) == 0;
        };
        return valid_ && stage_ == stage && forced_ == forced && tol_ == tol && late_ == late && N_ == N &&
               same(params_, params, 1) && same(uv_, uv, 2) && same(tangents_, tangents, 2) &&
               same(sdata_, sdata, 9) && same(curve_, curve, 6);
    }
    void keep(int stage, bool forced, double tol, int32_t late, int32_t N, int32_t spans, const double* uv,
              const double* tangents, const double* sdata, const double* curve, const double* params,
              const int32_t* flags) {
        const auto copy = [N](std::vector<double>& kept, const double* now, int32_t per) {
            kept.assign(now, now + static_cast<std::size_t>(per) * static_cast<std::size_t>(N));
        };
        valid_ = true;
        stage_ = stage;
        forced_ = forced;
        tol_ = tol;
        late_ = late;
        N_ = N;
        copy(params_, params, 1);
        copy(uv_, uv, 2);
        copy(tangents_, tangents, 2);
        copy(sdata_, sdata, 9);
        copy(curve_, curve, 6);
        flags_.assign(flags, flags + spans);
    }
    // The kept fit's span flags written back.
    void flags(int32_t* out) const { std::copy(flags_.begin(), flags_.end(), out); }

private:
    bool valid_ = false;
    int stage_ = 0;
    bool forced_ = false;
    double tol_ = 0.0;
    int32_t late_ = 0, N_ = 0;
    std::vector<double> params_, uv_, tangents_, sdata_, curve_;
    std::vector<int32_t> flags_;
};

uint64_t repeated_fits = 0;   // span fits not made again (see FailedFit)

double per_unit(double value) {
    const double units = run_options.units;
    return units > 0.0 ? value / units : value;
}

// Length of the polygon through count points.
double polygon_length(const double* points, int32_t count) {
    double length = 0.0;
    for (int32_t i = 1; i < count; ++i) {
        const double* a = points + 3 * (i - 1);
        const double* b = points + 3 * i;
        length += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                            (b[2] - a[2]) * (b[2] - a[2]));
    }
    return length;
}

// Every array of one call; released by the destructor, so each exit frees all.
struct Work {
    double* curve = nullptr;  // point and dC/dt
    double* points = nullptr;
    double* sdata = nullptr;
    double* params = nullptr;
    double* uv = nullptr;
    double* tangents = nullptr;
    double* knots = nullptr;
    double* wknots = nullptr;
    double* wcurve = nullptr;
    double* wsurface = nullptr;
    double* wparams = nullptr;
    double* wuv = nullptr;
    int32_t* flags = nullptr;
    double* dpoints = nullptr;
    double* dfeet = nullptr;
    double* duv = nullptr;
    double* first = nullptr;  // first parameter list (malloc'ed by compress_parameter_values or here)
    surface_c0_lines lines{};

    ~Work() {
        std::free(curve);
        free_uv_projection_buffers(points, sdata, params, uv, tangents, knots, wknots, wcurve, wsurface, wparams, wuv,
                                   flags, dpoints, dfeet, duv, first, &lines);
    }

    bool allocate(int32_t knot_cap, int32_t sample_cap, int32_t first_samples) {
        auto d = [](int64_t count) { return static_cast<double*>(std::malloc(sizeof(double) * count)); };
        const int64_t s = sample_cap, k = knot_cap, f = first_samples;
        curve = d(6 * s);
        points = d(3 * s);
        sdata = d(9 * s);
        params = d(s);
        uv = d(2 * s);
        tangents = d(2 * s);
        knots = d(k);
        wknots = d(k);
        wcurve = d(6 * s);
        wsurface = d(9 * s);
        wparams = d(s);
        wuv = d(2 * s);
        flags = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * k));
        dpoints = d(3 * f);
        dfeet = d(3 * f);
        duv = d(2 * f);
        return curve && points && sdata && params && uv && tangents && knots && wknots && wcurve && wsurface &&
               wparams && wuv && flags && dpoints && dfeet && duv;
    }
};

// Puts the two forcing switches back to the values they had when made.
struct ForceGuard {
    int32_t option = run_options.make_face_force;
    int32_t pass = run_options.make_face_force_pass;
    void raise() const {
        run_options.make_face_force = 1;
        run_options.make_face_force_pass = 1;
    }
    void restore() const {
        run_options.make_face_force = option;
        run_options.make_face_force_pass = pass;
    }
    ~ForceGuard() { restore(); }
};

// First parameter list of the curve: a pcurve's distinct knots (clipped to
// its extents in the pcurve route when it is trimmed), else the curve's two
// extents. -1 when there is no usable list.
int first_parameter_list(gco_data* slots, int32_t curve, Route route, Work& w, int32_t* n) {
    *n = 0;
    if (slot_entity_type(slots, curve) == GCO_PCURVE) {
        gco_pcurve* pc = static_cast<gco_pcurve*>(slots[curve].entity);
        if (pc->knots == nullptr || pc->degree < 1 || pc->npoints < 2) return -1;
        compress_parameter_values(pc->knots, pc->degree + pc->npoints - 1, pc->degree, n, &w.first);
        if (w.first == nullptr) return -1;
        if (route == Route::pcurve && pc->trim_flag == 1) clip_param_list_to_range(pc->extents, n, w.first);
    } else {
        double t0 = 0.0, t1 = 0.0;
        if (get_gco_curve_extents(slots, curve, &t0, &t1) != 0) return -1;
        w.first = static_cast<double*>(std::malloc(2 * sizeof(double)));
        if (w.first == nullptr) return -1;
        // A string's extents are fractions of its first section, but every
        // evaluation here and in the refinement and fits takes the native
        // parameter (the point index): scale them to it.
        if (slot_entity_type(slots, curve) == GCO_STRING) {
            const gco_string* str = static_cast<const gco_string*>(slots[curve].entity);
            if (str->num_sections < 1 || str->sections == nullptr || str->sections[0].num_points < 2) return -1;
            const double L = str->sections[0].num_points - 1;
            t0 *= L;
            t1 *= L;
        }
        w.first[0] = t0;
        w.first[1] = t1;
        *n = 2;
    }
    if (*n < 2 || !all_finite(w.first, *n)) return -1;
    for (int32_t i = 1; i < *n; ++i)
        if (!(w.first[i] > w.first[i - 1])) return -1;
    return 0;
}

// Seam unwrapping right after the first projection (pass < 0) or at a pass.
bool unwrap_now(Route route, int32_t pass, int32_t cu, int32_t cv) {
    if (route == Route::general) return (pass < 0 || pass >= 1) && (cu == 1 || cv == 1);
    if (pass < 0) return true;  // acts only on a direction whose flag is 1
    return cu == 1 || (pass >= 1 && cv == 1);
}

int edge_uv_pipeline(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, Route route, bool with_tol,
                     double t, double ends[6], gco_pcurve** out) {
    if (slots == nullptr || ends == nullptr || out == nullptr || slot_entity_type(slots, curve) == 0 ||
        slot_entity_type(slots, surf) == 0)
        return -1;
    const int32_t curve_type = slot_entity_type(slots, curve);
    if (curve_type != GCO_CONIC && curve_type != GCO_STRING && curve_type != GCO_PCURVE) return -1;
    if (route == Route::pcurve && curve_type != GCO_PCURVE) return -1;

    // 1. Tolerances.
    double fit_tol = kFixedFit, snap_tol = kFixedSnap, proj_tol = per_unit(kFixedProjection);
    if (with_tol) {
        if (!std::isfinite(t) || !(t > 0.0)) {
            log_error("Error in edge curve tolerance %g\n", t);
            return -1;
        }
        if (curve_type == GCO_CONIC) {
            const gco_conic* c = static_cast<const gco_conic*>(slots[curve].entity);
            if (c->type == 'a' && c->hmajor > 0.0 && t > kArcFraction * c->hmajor) t = kArcFraction * c->hmajor;
        }
        fit_tol = t;
        snap_tol = kSnapFraction * t;
        proj_tol = kProjectionFraction * t;
    }
    double pole_tol = per_unit(kPoleIso);
    const ForceGuard force;
    const int32_t surf_type = slot_entity_type(slots, surf);
    const bool plane = surf_type == GCO_PLANE;

    // 2. Plane mapping.
    // (The plane mapping reverses only for a negative sense; 0 reverses here too.)
    if (plane && plane_edge_uv_curve(slots, surf, curve, sense > 0 ? 1 : -1, ends, out) == 0) return 0;

    // 3. Poles and the iso line out of a pole.
    int32_t pu = 0, pv = 0;
    double range[4] = {0, 0, 0, 0};
    if (route == Route::general && with_tol)
        get_surface_degenerate_sides(slots, surf, kDegenerateSides, &pu, &pv, range);
    else
        surface_param_range(slots, surf, &pu, &pv, range);
    if ((pu >= 1 || pv >= 1) &&
        edge_uv_iso_line_at_pole(slots, surf, curve, pu, pv, pole_tol, sense, ends, out) == 0)
        return 0;

    // 4. Closure.
    int32_t cu = 0, cv = 0;
    if (check_surface_closed(slots, surf, &cu, &cv, range) != 0) return -1;
    if (surf_type == GCO_PSURFACE) {
        gco_psurface* ps = static_cast<gco_psurface*>(slots[surf].entity);
        ps->uclosed = static_cast<int16_t>(cu & 0xffff);
        ps->vclosed = static_cast<int16_t>(cv & 0xffff);
    }

    // 5. C0 lines; 6. first parameter list.
    Work w;
    prepare_edge_curve_data(slots, surf, &w.lines);
    int32_t n = 0;
    if (first_parameter_list(slots, curve, route, w, &n) != 0) return -1;

    // 7. Work arrays at the capacity of the deepest refinement.
    const int32_t n_start = n;
    const int32_t N_start = kSamplesPerSpan * (n - 1) + 1;
    const int32_t M = n <= kFewSpans ? kSubdivisions : kSpanBudget / n + 1;
    const int32_t K = (n - 1) * M;
    if (!w.allocate(n_start * M, N_start * M, N_start)) {
        log_error("could not allocate enough memory\n");
        return -1;
    }
    int32_t N = N_start;

    // 8. Sample parameters: the list values exactly, three quarter steps between.
    for (int32_t i = 0; i < n; ++i) {
        w.knots[i] = w.first[i];
        w.params[kSamplesPerSpan * i] = w.first[i];
        if (i + 1 < n)
            for (int32_t j = 1; j < kSamplesPerSpan; ++j)
                w.params[kSamplesPerSpan * i + j] =
                    w.first[i] + (w.first[i + 1] - w.first[i]) * j / static_cast<double>(kSamplesPerSpan);
    }

    // 9. Curve points and derivatives; 10. projection.
    const int eval = route == Route::pcurve
                         ? eval_pcurve_derivs(static_cast<gco_pcurve*>(slots[curve].entity), N, w.params, 0, w.curve)
                         : eval_gco_curve_derivs(slots, curve, N, w.params, 0, w.curve);
    if (eval != 0 || !all_finite(w.curve, 6 * N)) return -1;
    for (int32_t i = 0; i < N; ++i) std::memcpy(w.points + 3 * i, w.curve + 6 * i, 3 * sizeof(double));
    if (polygon_length(w.points, N) < kZeroLength) {
        log_error("Error in creation of edge curve - curve %d has no length\n", curve);
        return -1;
    }
    if (point_list_normals(w.points, N, slots, surf, proj_tol, w.sdata, w.uv) != 0) return -1;

    // 11. Seams; 12. domain sides.
    if (unwrap_now(route, -1, cu, cv)) classify_points_near_domain_edge(w.uv, N, cu, cv, range);
    if (!plane) snap_uv_points_to_domain_edges(w.uv, w.sdata, N, snap_tol, range);

    // 13. The first sampling for the debug dump.
    for (int32_t i = 0; i < N; ++i) {
        std::memcpy(w.dpoints + 3 * i, w.points + 3 * i, 3 * sizeof(double));
        std::memcpy(w.dfeet + 3 * i, w.sdata + 9 * i, 3 * sizeof(double));
    }
    std::memcpy(w.duv, w.uv, 2 * sizeof(double) * N);

    // 14. Iso shortcut.
    bool made = make_iso_uv_curve(slots, surf, curve, w.dfeet, w.uv, N, fit_tol, out) == 0;
    bool oriented = false;  // the pole retry orients its line itself

    // 15. Pass loop.
    int32_t streak = 0, late = 0, factor = 4;
    double saved[2 * kSavedEnd];
    c0_crossing_failures failed_crossings;   // over the passes of this edge
    refine_barren_spans barren_spans;        // over the passes of this edge
    FailedFit last_failed;                   // over the passes of this edge
    for (int32_t k = 0; k < kPassLimit && !made; ++k) {
        if (k == (route == Route::pcurve && with_tol ? 10 : 4)) fit_tol *= 2.0;
        if (unwrap_now(route, k, cu, cv)) classify_points_near_domain_edge(w.uv, N, cu, cv, range);
        if (!plane) snap_uv_points_to_domain_edges(w.uv, w.sdata, N, snap_tol, range);
        if (uv_tangents_from_curve(w.curve, w.sdata, w.uv, w.params, N, pu, pv, range, w.tangents) != 0) return -1;
        const bool poles = pu != 0 || pv != 0;
        const bool save_ends = poles && N > 10;
        if (poles) {
            if (save_ends) {
                std::memcpy(saved, w.uv, kSavedEnd * sizeof(double));
                std::memcpy(saved + kSavedEnd, w.uv + 2 * N - kSavedEnd, kSavedEnd * sizeof(double));
            }
            fix_uv_at_degenerate_ends(w.uv, w.tangents, N, snap_tol, pu, pv, range);
        }
        if (k > 8 && streak > 2) force.raise();
        const bool forced = run_options.make_face_force == 1 && run_options.make_face_force_pass == 1;
        const int stage = FailedFit::stage(k);
        int fit = -1;
        if (last_failed.repeats(stage, forced, fit_tol, late, N, w.uv, w.tangents, w.sdata, w.curve, w.params)) {
            last_failed.flags(w.flags);
            ++repeated_fits;
        } else {
            fit = k <= 4 ? fit_uv_curve_segments(w.uv, w.tangents, w.sdata, w.curve, w.params, N, kSamplesPerSpan,
                                                 fit_tol, late, k, out, w.flags)
                         : fit_uv_curve_segments_3d(slots, surf, curve, w.uv, w.tangents, w.sdata, w.curve,
                                                    w.params, N, kSamplesPerSpan, fit_tol, late, k, out, w.flags);
            if (fit != 0)
                last_failed.keep(stage, forced, fit_tol, late, N, n - 1, w.uv, w.tangents, w.sdata, w.curve,
                                 w.params, w.flags);
        }
        force.restore();
        if (fit == 0) {
            made = true;
            break;
        }
        if (k == 5 && (pu > 0 || pv > 0)) {
            pole_tol *= 10.0;
            if (edge_uv_iso_line_at_pole(slots, surf, curve, pu, pv, pole_tol, sense, ends, out) == 0) {
                made = true;
                oriented = true;
                break;
            }
        }
        int32_t F = 0;
        for (int32_t i = 0; i < n - 1; ++i)
            if (w.flags[i] != 0) ++F;
        streak = F == 1 ? streak + 1 : 0;
        if ((k == 3 && pu + pv > 0) || k == 5) late = 1;

        const bool end_spans = (F == 2 && (pu == 3 || pv == 3)) || (F == 1 && poles);
        if (k > 1 && n > 10 && end_spans) {
            if (check_uv_ends_on_domain_sides(w.uv, N, F, w.flags, n, kEndSide, pu, pv, range) == 0) {
                force.raise();
                const int forced = fit_uv_curve_segments(w.uv, w.tangents, w.sdata, w.curve, w.params, N,
                                                         kSamplesPerSpan, fit_tol, late, k, out, w.flags);
                force.restore();
                if (forced == 0) {
                    made = true;
                    break;
                }
            }
        } else if (k == 6 && poles &&
                   check_uv_ends_on_domain_sides(w.uv, N, F, w.flags, n, kEndSide, pu, pv, range) == 0) {
            fit_tol *= 10.0;
        }

        if (k < kPassLimit - 1 && n + F < K) {
            if (k <= 2) factor = n + 3 * F < K ? 4 : 1;
            if (save_ends) {
                std::memcpy(w.uv, saved, kSavedEnd * sizeof(double));
                std::memcpy(w.uv + 2 * N - kSavedEnd, saved + kSavedEnd, kSavedEnd * sizeof(double));
            }
            if (refine_edge_curve_samples(slots, surf, curve, k, factor, &n, kSamplesPerSpan, w.flags, w.knots,
                                          w.params, w.curve, w.sdata, w.uv, &w.lines, w.wknots, w.wparams,
                                          w.wcurve, w.wsurface, w.wuv, n_start * M, N_start * M,
                                          &failed_crossings, &barren_spans) != 0)
                return -1;
            N = kSamplesPerSpan * (n - 1) + 1;
            continue;
        }
        if (route == Route::pcurve && !with_tol &&
            fit_uv_curve_forced(slots, surf, curve, w.uv, w.tangents, w.sdata, w.curve, w.params, N,
                                kSamplesPerSpan, fit_tol, late, k, out, w.flags) == 0) {
            made = true;
            break;
        }
        dump_edge_curve_debug(slots, surf, curve, w.dpoints, w.dfeet, w.duv, N_start);
        return -1;
    }
    if (!made) return -1;

    // 16. Orientation and ends from the final sampling.
    if (oriented) return 0;
    const double* first = w.curve;
    const double* last = w.curve + 6 * (N - 1);
    if (sense > 0) {
        std::memcpy(ends, first, 3 * sizeof(double));
        std::memcpy(ends + 3, last, 3 * sizeof(double));
    } else {
        reverse_pcurve(out);
        std::memcpy(ends, last, 3 * sizeof(double));
        std::memcpy(ends + 3, first, 3 * sizeof(double));
    }
    return 0;
}

}  // namespace

uint64_t edge_uv_repeated_fits() { return repeated_fits; }

int make_edge_uv_curve_general(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double ends[6],
                               gco_pcurve** out) {
    return edge_uv_pipeline(slots, surf, curve, sense, Route::general, false, 0.0, ends, out);
}

int make_edge_uv_curve_general_tol(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double t,
                                   double ends[6], gco_pcurve** out) {
    return edge_uv_pipeline(slots, surf, curve, sense, Route::general, true, t, ends, out);
}

int make_edge_uv_curve_pcurve(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double ends[6],
                              gco_pcurve** out) {
    return edge_uv_pipeline(slots, surf, curve, sense, Route::pcurve, false, 0.0, ends, out);
}

int make_edge_uv_curve_pcurve_tol(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double t,
                                  double ends[6], gco_pcurve** out) {
    return edge_uv_pipeline(slots, surf, curve, sense, Route::pcurve, true, t, ends, out);
}

void free_uv_projection_buffers(double* points, double* surface_data, double* params, double* uv,
                                double* tangents, double* knots, double* work_knots, double* work_curve,
                                double* work_surface, double* work_params, double* work_uv, int32_t* span_flags,
                                double* dump_points, double* dump_feet, double* dump_uv, double* first_params,
                                surface_c0_lines* record) {
    double* arrays[] = {points,      surface_data, params,      uv,        tangents,    knots,
                        work_knots,  work_curve,   work_surface, work_params, work_uv,   dump_points,
                        dump_feet,   dump_uv,      first_params};
    for (double* a : arrays) std::free(a);
    std::free(span_flags);
    free_surface_c0_lines(record);
}
