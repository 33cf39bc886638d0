// Fit checks, sample refinement and the debug dump of the edge (u,v) curve
// code: what happens when a span fit (geometry/edge_uv_span_fit.h) fails.
//
// Sample arrays (as for the span fit), per sample: its curve parameter t (1
// double), curve data (point and dC/dt, 6 doubles), surface data (foot point,
// dS/du, dS/dv, 9 doubles) and (u,v) (2 doubles). The samples are grouped in
// spans of b samples between span boundaries ("knots"): n_k boundaries
// k_0 .. k_(n_k - 1), n = (n_k - 1) b + 1 samples, span i (1 .. n_k - 1)
// between k_(i-1) and k_i holding samples (i-1) b .. i b, and one flag per
// span (0 passed, non-zero failed).
//
// Degenerate-side codes of a direction: 0 none, 1 the start of its range is a
// pole, 2 the end, 3 both. Ranges are {u_min, v_min, u_max, v_max}.
#ifndef KW_GEOMETRY_EDGE_UV_REFINE_H
#define KW_GEOMETRY_EDGE_UV_REFINE_H

#include <cstdint>
#include <vector>

struct gco_data;
struct surface_c0_lines;

// The crossing searches of one edge that did not converge (see
// find_c0_line_crossing): per search the line sought (its direction, 0 u and
// 1 v, and its index among the lines) and the curve parameters of the samples
// searched between. A search for the same line between samples that lie
// within such an interval is not made again: on a folded surface the search
// that failed between two samples fails again between each pair that later
// passes put between them, and each failure costs up to ten projections.
struct c0_crossing_failures {
    struct failure {
        int dir;
        int32_t line;
        double t0, t1;   // t0 < t1
    };
    std::vector<failure> list;
};

// The spans of one edge that a refinement split in vain: spans (by their
// boundaries k0 < k1) each of whose new samples needed a psurface inversion
// that did not converge and started again from iso curves. Such samples say
// no more of the (u,v) curve than the folded surface's fallback does, so the
// spans that later passes would cut from such a span are not split again.
struct refine_barren_spans {
    struct span {
        double k0, k1;   // k0 < k1
    };
    std::vector<span> list;
};

// Whether the failed spans are only the end spans of an edge that ends on a
// pole side: failed (F) spans failed in all; each of the edge's two ends
// counts once for every pole side (by pu, pv and range) it lies within tol
// of, when its end span is flagged. Returns 0 when those counts reach F, -1
// otherwise (always for F > 2, and for unusable counts or arrays).
int check_uv_ends_on_domain_sides(const double* uv, int32_t n, int32_t failed, const int32_t* span_flags,
                                  int32_t n_knots, double tol, int32_t pu, int32_t pv, const double range[4]);

// Subdivides every failed span for the next fitting pass. Passed spans keep
// their samples bit for bit. A failed span is quartered when pass < 3 and
// factor is 4 (b - 1 new samples in each of its b sample intervals: b spans),
// else halved (one new sample per interval: 2 spans); a halved interval whose
// (u,v) ends lie on either side of an interior C0 line of the surface
// (lines, may be null) gets its new sample on that line. Each new sample is
// the curve (slot curve_id) evaluated at its parameter and projected onto the
// surface (slot surface_id; tolerance 5e-6 per unit, wrapping closed
// directions) from a start guess between its neighbours.
//
// The new lists are built in the five work arrays, then copied over the
// caller's arrays, and *n_knots becomes the new boundary count. The caller's
// arrays and the work arrays hold at most max_knots boundaries and max_samples
// samples; a refinement that would need more is refused. The crossing
// searches (find_c0_line_crossing) share failures (may be null) over the
// passes of one edge, and the refinements share barren (may be null): a
// failed span within one of its spans is kept as it is, and a split span all
// of whose new samples restarted from iso curves is added to it. A failed
// span some of whose samples lie farther off the surface (curve point to
// foot point) than its samples lie apart (the mean interval of its polygon
// of curve points) is kept as it is too (counted by
// refine_off_surface_spans_kept). Returns 0;
// -1 with
// the caller's arrays and *n_knots unchanged when the refinement would
// overflow them, an argument is unusable, or an evaluation or projection fails
// (the work arrays may then hold anything).
int refine_edge_curve_samples(gco_data* slots, int32_t surface_id, int32_t curve_id, int32_t pass, int32_t factor,
                              int32_t* n_knots, int32_t b, const int32_t* span_flags, double* knots,
                              double* params, double* curve_data, double* surface_data, double* uv,
                              const surface_c0_lines* lines, double* work_knots, double* work_params,
                              double* work_curve, double* work_surface, double* work_uv, int32_t max_knots,
                              int32_t max_samples, c0_crossing_failures* failures = nullptr,
                              refine_barren_spans* barren = nullptr);

// Failed spans since the process started that a refinement kept unsplit for
// lying off the surface by more than their samples lie apart.
uint64_t refine_off_surface_spans_kept();
// Crossing searches since the process started that ended for making no progress.
uint64_t c0_line_crossing_stalls();
// Crossing searches since the process started that were not made because
// the same search had failed over an interval holding theirs.
uint64_t c0_line_crossing_repeats_skipped();

// Where the curve between two samples (their (u,v) as ends = {u_a, v_a, u_b,
// v_b}, their parameters t_ab = {t_a, t_b}) crosses an interior C0 line of
// the surface: first in u, then (when there are no u lines or the samples
// cross none) in v. The first and last line (the knot range's ends) are never
// targets. From the linear guess, at most 10 Newton steps on the curve
// parameter, each projecting the curve point onto the surface (tolerance
// 1e-6, no wrapping) and kept within the samples by interpolation; a step
// whose point lies no nearer the line than the last one ends the search with
// the last one (counted by c0_line_crossing_stalls). Returns 1
// with *t and uv on the line (within 5e-8 of the range, or 10 times that after
// the last step); 0 when there is no crossing or the search did not converge;
// -1 when an evaluation or projection fails.
// With failures (may be null), a search for a line that failed between
// samples whose parameters hold t_ab is not made (0), and a search that does
// not converge is added to the list.
int find_c0_line_crossing(gco_data* slots, int32_t surface_id, int32_t curve_id, const double ends[4],
                          const double t_ab[2], const surface_c0_lines* lines, double* t, double uv[2],
                          c0_crossing_failures* failures = nullptr);

// Writes the first sampling of an edge whose (u,v) curve could not be made
// to the info level -- the (u,v) values, the curve points and foot points
// (3 doubles each) relative to the surface origin (a psurface's origin, else
// 0), then the dumps of the surface and the curve -- but only when the
// environment variable DEBUG_FIX_SOLID exists and its value is not "OFF".
void dump_edge_curve_debug(gco_data* slots, int32_t surface_id, int32_t curve_id, const double* points,
                           const double* feet, const double* uv, int32_t count);

#endif
