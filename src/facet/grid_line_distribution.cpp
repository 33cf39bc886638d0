/*
 * Chooses the u and v grid lines of a facet_surface_block from the chord counts of the curves that
 * shape its surface. surface_segment_distribution is the entry: it may first fit the surface to
 * its face, then hands over by surface type. That order matters, because the fitting alters the
 * surface which the distribution then samples. The shared currency is a count function, sampled
 * parameters with the number of chords used up to each one; merging keeps the larger count at a
 * position, and resampling turns whole counts into grid lines. Each new grid array goes into the
 * block through set_grid_values.
 */
#include "facet/grid_line_distribution.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"
#include "geometry/face_topology.h"
#include "geometry/surface_param_range.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "math/bspline_basis.h"
#include "geometry/conic_eval.h"
#include "geometry/pcurve_eval.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_trimming.h"
#include "geometry/finite_values.h"

namespace {

}  // namespace

// ---------------------------------------------------------------- curve helpers ---

void curve_object_param_range(const void* curve, int type, double* start, double* end) {
    *start = 0.0;
    *end = 1.0;
    // The range 0 to 1 set above stays for a null curve, for types other than conic and pcurve,
    // and for an 'n' pcurve without knots.
    if (!curve) return;
    if (type == GCO_CONIC) {
        const auto* c = static_cast<const gco_conic*>(curve);
        *start = c->start_angle;
        *end = c->end_angle;
    } else if (type == GCO_PCURVE) {
        const auto* c = static_cast<const gco_pcurve*>(curve);
        // The knot array holds npoints + degree - 1 values, and the size test keeps the index of
        // the last one from going negative. With 4 points and degree 3 there are 6 knots, and the
        // range ends at knots[5].
        if (c->type == 'n' && c->knots && c->npoints + c->degree - 1 >= 1) {
            if (c->trim_flag == 1) {
                *start = c->extents[0];
                *end = c->extents[1];
            } else {
                *start = c->knots[0];
                *end = c->knots[c->npoints + c->degree - 2];
            }
        } else if (c->type == 's' || c->type == 'z') {
            *start = 0.0;
            *end = c->npoints - c->degree;
        }
    }
}

// A pcurve brings its own sampled function. Any other curve gets a straight one, from 0 chords at
// parameter 0 to n chords at 1; last is the index of the final sample, not the number of samples.
// Here n follows run_options.soltol, not a tolerance handed in by the caller.
int curve_segment_count_function(const void* curve, int type, segment_count_function* f) {
    if (!curve || !f) return -1;
    if (type == GCO_PCURVE) return pcurve_segment_count_function(static_cast<const gco_pcurve*>(curve), f);
    const int n = curve_chord_segment_count(curve, type, run_options.soltol);
    if (n <= 0) return -1;
    f->params = {0.0, 1.0};
    f->counts = {0.0, static_cast<double>(n)};
    f->break_flag = {0, 0};
    f->last = 1;
    return 0;
}

// Inverts a count function: out[i] is the parameter where the count reaches i, by linear
// interpolation. It writes m + 1 values, so out needs that much room. The counts must not fall,
// since j only moves forward from step to step. Counts 0, 4 over parameters 0, 1 with m = 4 give
// 0, 0.25, 0.5, 0.75, 1.
void resample_at_integer_steps(int32_t last, const double* counts, const double* params, int m, double* out) {
    if (m < 0) return;
    out[0] = params[0];
    int32_t j = 1;
    for (int i = 1; i < m; ++i) {
        while (j < last && counts[j] < i) ++j;
        const double c0 = counts[j - 1], c1 = counts[j];
        if (last < 1 || c1 < i) {
            // Steps beyond the function's final count repeat the end parameter.
            out[i] = params[last];
        } else if (c1 > c0) {
            out[i] = params[j - 1] + (i - c0) / (c1 - c0) * (params[j] - params[j - 1]);
        } else {
            // Reached only in the first interval, when its count does not rise; c1 - c0 would then
            // be a zero or negative divisor.
            out[i] = params[j];
        }
    }
    if (m >= 1) out[m] = params[last];
}

// Rescales counts in place so that they end at target. The function has four samples per span, so
// counts and flags hold 4 * spans + 1 entries. Spans are handled from first to last: each is
// scaled by what is still missing divided by what is still left, and the later spans then absorb
// whatever its rounding added or took away.
void stretch_segment_count_function(int spans, double target, double* counts, const int32_t* flags) {
    const int last = 4 * spans;
    for (int s = 0; s < spans; ++s) {
        const int b = 4 * s;
        const double e = counts[b], f = counts[b + 4];
        const double rest = counts[last] - e;
        // A span without chords of its own, or with none left from its start onwards, is passed
        // over, because both differences serve as divisors below.
        if (!(rest > 0.0) || !(f > e)) continue;
        double h = (target - e) / rest;
        if (h > 1.0 && flags[b + 4] == 0 && s < spans - 1) {
            // When stretching, a span whose end has break flag 0 is made to end on a whole count,
            // chosen by rounding up after taking off half of its last quarter. For counts 0 to 8
            // in two spans and target 9, h is 1.125, and ceil(4.5 - 0.5) = 4 leaves the first span
            // as it is. The second then gets h = 5 / 4 and runs 4, 5.25, 6.5, 7.75, 9.
            const double len = std::min(target, std::ceil((f - e) * h - (f - counts[b + 3]) / 2.0 + e) - e);
            h = len / (f - e);
        }
        for (int k = 1; k <= 4; ++k) counts[b + k] = e + (counts[b + k] - e) * h;
        // Later samples move along with the span's end, which keeps the function continuous and
        // makes rest correct for the next span.
        const double change = counts[b + 4] - f;
        for (int k = b + 5; k <= last; ++k) counts[k] += change;
    }
    if (spans > 0) counts[last] = target;   // exactly, whatever the rounding
}

// Fills n + 1 points (3 doubles each) and their parameters, normalised to 0 to 1 whatever the
// curve's own range. 1 means a type that is not handled here, -1 bad arguments or a failed
// evaluation; the output arrays may be partly written by then.
int curve_points_by_type(const void* curve, int type, int n, double* points, double* params) {
    if (type != GCO_CONIC && type != GCO_STRING && type != GCO_PCURVE) return 1;
    if (!curve || n < 1 || n > kMaxChordSegments || !points || !params) return -1;
    const size_t count = static_cast<size_t>(n) + 1;
    if (type == GCO_CONIC) {
        for (int k = 0; k <= n; ++k) params[k] = static_cast<double>(k) / n;
        if (eval_conic(static_cast<const gco_conic*>(curve), n + 1, params, 1, points) != 0) return -1;
        return all_finite(points, 3 * count) ? 0 : -1;
    }
    if (type == GCO_STRING) {
        const auto* s = static_cast<const gco_string*>(curve);
        if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 2 || !s->sections[0].points) return -1;
        // Only the line from the first to the second point of the first section is sampled;
        // further points and sections play no part.
        const double* a = s->sections[0].points;
        const double* b = a + 3;
        for (int k = 0; k <= n; ++k) {
            const double t = static_cast<double>(k) / n;
            params[k] = t;
            for (int c = 0; c < 3; ++c) points[3 * k + c] = a[c] + t * (b[c] - a[c]);
        }
        return all_finite(points, 3 * count) ? 0 : -1;
    }
    const auto* c = static_cast<const gco_pcurve*>(curve);
    segment_count_function f;
    if (pcurve_segment_count_function(c, &f) != 0) return -1;
    return pcurve_points_at_counts(c, &f, n, points, params);
}

// Places n + 1 points where the curve's count function, stretched to end at n, passes whole
// numbers. The stretch is done in f itself, so the caller's function is changed afterwards.
int pcurve_points_at_counts(const gco_pcurve* curve, segment_count_function* f, int n, double* points,
                            double* params) {
    if (!curve || !f || n < 1 || n > kMaxChordSegments || f->last < 1) return -1;
    const size_t count = static_cast<size_t>(n) + 1;
    stretch_segment_count_function(f->last / 4, n, f->counts.data(), f->break_flag.data());
    // Two more than n: resampling with n + 1 steps writes n + 2 values, and the last of them is
    // not used.
    std::vector<double> t(count + 1);
    resample_at_integer_steps(f->last, f->counts.data(), f->params.data(), n + 1, t.data());
    if (eval_pcurve(curve, n + 1, t.data(), 0, points) != 0 || !all_finite(points, 3 * count)) return -1;
    // A zero or non-finite span cannot be normalised. Otherwise the parameters start at 0 and end
    // at 1 exactly.
    const double span = t[static_cast<size_t>(n)] - t[0];
    if (!(span != 0.0) || !std::isfinite(span)) return -1;
    for (int k = 0; k <= n; ++k) params[k] = (t[static_cast<size_t>(k)] - t[0]) / span;
    return 0;
}

// Raises values[i] to the curve's count at the same relative position, so repeated calls build the
// upper envelope of several curves. Positions and curve parameters may have different ranges, as
// both are reduced to fractions. The counts must not fall: std::clamp needs counts[0] not above
// the total, and a rising envelope is what the resampling relies on. With sense 2 the curve is
// read from its end.
void merge_spacing_function(const double* positions, double* values, int intervals, const double* params,
                            const double* counts, int32_t last, int sense) {
    if (intervals < 1 || last < 1) return;
    const double p0 = positions[0], pn = positions[intervals];
    const double t_first = params[0], t_last = params[last];
    const double total = counts[last];
    for (int i = 0; i < intervals; ++i) {
        const double f = pn != p0 ? (positions[i] - p0) / (pn - p0) : 0.0;
        const double t = sense == 2 ? t_last - f * (t_last - t_first) : t_first + f * (t_last - t_first);
        int32_t j = 1;
        while (j < last && params[j] < t) ++j;
        const double a = params[j - 1], b = params[j];
        double c = b > a ? counts[j - 1] + (t - a) / (b - a) * (counts[j] - counts[j - 1]) : counts[j];
        c = std::clamp(c, counts[0], total);
        // Run backwards, the curve's counts are measured from its end.
        if (sense == 2) c = total - c;
        // For sense 2 and a straight function of 4 chords, the position at fraction 0.25 reads the
        // curve at 0.75, where the count is 3, and so contributes 4 - 3 = 1.
        values[i] = std::max(values[i], c);
    }
    // The end takes the total directly, free of interpolation round-off.
    values[intervals] = std::max(values[intervals], total);
}

// ---------------------------------------------------------- surface preparation ---

namespace {

// The entity in a slot, or null when the slot is of another type. The cast itself is unchecked, so
// type must be the code that belongs to T.
template <typename T>
T* object_of(gco_data* slots, int id, int type) {
    if (!slots || id < 0 || slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}


}  // namespace

// Doubles a closed surface's range in u (dir 1) or v (dir 2) by adding one period after its end
// (sense 1) or before its start (sense -1). n control points become 2n - 1, the seam being shared.
// The poles come out the same for both senses; only the knots differ. -1 is returned for a
// direction that is not closed.
int periodic_psurface_extend(gco_psurface* s, int dir, int sense) {
    if (!s || !s->rows || !s->rows[0] || (dir != 1 && dir != 2) || (sense != 1 && sense != -1)) return -1;
    int32_t uc = 0, vc = 0;
    double range[4];
    psurface_param_range(s, &uc, &vc, range);
    if ((dir == 1 ? uc : vc) == 0) return -1;
    const int ncols = s->ncols, nrows = s->nrows;
    const int n = dir == 1 ? ncols : nrows;
    const int p = dir == 1 ? s->udegree : s->vdegree;
    // ncols and nrows are stored as int16_t, so the doubled count has to fit.
    if (n < 2 || 2 * n - 1 > INT16_MAX) return -1;
    const double period = dir == 1 ? range[2] - range[0] : range[3] - range[1];
    if (!(period > 0.0) || !std::isfinite(period)) return -1;
    if (!psurface_make_stored_knots(s)) return -1;
    const int new_cols = dir == 1 ? 2 * n - 1 : ncols;
    const int new_rows = dir == 2 ? 2 * n - 1 : nrows;
    const int nk = n + p - 1, new_nk = 2 * n + p - 2;
    // All three arrays are allocated before anything of the surface is freed, so running out of
    // memory leaves its net in place.
    auto* block = static_cast<double*>(std::malloc(sizeof(double) * 4 * static_cast<size_t>(new_cols) * new_rows));
    auto* rows = static_cast<double**>(std::malloc(sizeof(double*) * static_cast<size_t>(new_rows)));
    auto* knots = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(new_nk)));
    if (!block || !rows || !knots) {
        std::free(block);
        std::free(rows);
        std::free(knots);
        return -1;
    }
    // The net followed by copies of its columns (rows) 1 .. n - 1: the first
    // equals the last in a closed net.
    for (int r = 0; r < new_rows; ++r) {
        const int from_row = r < nrows ? r : r - nrows + 1;
        for (int c = 0; c < new_cols; ++c) {
            const int from_col = c < ncols ? c : c - ncols + 1;
            const double* src = s->rows[from_row] + 4 * from_col;
            std::copy(src, src + 4, block + 4 * (static_cast<size_t>(r) * new_cols + c));
        }
        // The poles lie in one block that rows[0] points to; the release of the old net below
        // depends on that layout.
        rows[r] = block + 4 * static_cast<size_t>(r) * new_cols;
    }
    const double* old = dir == 1 ? s->uknots : s->vknots;
    if (sense == 1) {
        std::copy(old, old + nk, knots);
        // The first p knots are left out of the copy, since the old end knots already stand at the
        // join. For p = 3, n = 4 and knots 0 0 0 1 1 1, this gives 0 0 0 1 1 1 2 2 2, which is 2n
        // + p - 2 = 9 values.
        for (int k = p; k < nk; ++k) knots[nk + k - p] = old[k] + period;
    } else {
        // The mirror case drops the last p knots of the shifted copy: the same example gives -1 -1
        // -1 0 0 0 1 1 1.
        for (int k = 0; k < n - 1; ++k) knots[k] = old[k] - period;
        std::copy(old, old + nk, knots + n - 1);
    }
    std::free(s->rows[0]);
    std::free(s->rows);
    s->rows = rows;
    if (dir == 1) {
        std::free(s->uknots);
        s->uknots = knots;
        s->ncols = static_cast<int16_t>(new_cols);
    } else {
        std::free(s->vknots);
        s->vknots = knots;
        s->nrows = static_cast<int16_t>(new_rows);
    }
    // The cache belongs to the knots just replaced and must not outlive them.
    if (s->knot_lines) free_knot_line_cache(&s->knot_lines);
    s->degenerate_sides = 0;
    return 0;
}

// Handles a face that runs across the seam of a closed psurface by adding a period on the side
// where it sticks out. A missing face, another surface type, an open surface or unknown bounds
// count as nothing to do and give 0; only a failed extension gives -1.
int extend_closed_psurface_period(gco_data* slots, int face_id) {
    const gco_face* face = object_of<const gco_face>(slots, face_id, GCO_FACE);
    if (!face) return 0;
    gco_psurface* s = object_of<gco_psurface>(slots, face->surfid, GCO_PSURFACE);
    if (!s) return 0;
    int32_t uc = 0, vc = 0;
    double range[4];
    psurface_param_range(s, &uc, &vc, range);
    if (uc == 0 && vc == 0) return 0;
    double box[4];
    if (face_uv_bounds(face, box) != 0) return 0;
    for (int d = 0; d < 2; ++d) {
        if ((d == 0 ? uc : vc) == 0) continue;
        const double lo = range[d], hi = range[d + 2];
        // A face covering nine tenths of the period or more is left alone. For the range 0 to 1, a
        // face box from 0.8 to 1.3 is 0.5 wide and passes the end, so the surface grows to 0 to 2.
        if (!(box[d + 2] - box[d] < 0.9 * (hi - lo))) continue;
        // Bounds taken from control points carry round-off: a face ending
        // within a millionth of a period of the range's end is not past it.
        const double slack = 1e-6 * (hi - lo);
        int sense = 0;
        if (box[d + 2] > hi + slack) {
            sense = 1;
        } else if (box[d] < lo - slack) {
            sense = -1;
        }
        if (sense != 0 && periodic_psurface_extend(s, d + 1, sense) != 0) return -1;
    }
    return 0;
}

int trim_surface_to_face_domain(gco_data* slots, int face_id) { return trim_closed_face_surface(slots, face_id, 0.01); }

// Widens the surface, in directions where it is not closed, until it covers the face's (u, v) box;
// it never narrows it. Unlike the closed case above, a missing face or unknown bounds are failures
// here.
int extend_surface_to_face_domain(gco_data* slots, int face_id) {
    const gco_face* face = object_of<const gco_face>(slots, face_id, GCO_FACE);
    if (!face) return -1;
    int32_t pu = 0, pv = 0, uc = 0, vc = 0;
    double range[4] = {0.0, 0.0, 0.0, 0.0}, closed_range[4], box[4];
    surface_param_range(slots, face->surfid, &pu, &pv, range);
    if (check_surface_closed(slots, face->surfid, &uc, &vc, closed_range) != 0) return -1;
    if (face_uv_bounds(face, box) != 0) return -1;
    if (!all_finite(box, 4) || !all_finite(range, 4)) return -1;
    for (int d = 0; d < 2; ++d) {
        if ((d == 0 ? uc : vc) != 0) continue;
        const int pole = d == 0 ? pu : pv;
        // The margin keeps the box's edge strictly inside the new range. For the range 0 to 1 and
        // a box from -0.2 to 0.8, lo becomes -0.20005 and hi stays 1. Pole code 1 holds the low
        // end fixed, 2 the high end, 3 both.
        const double margin = 5e-5 * (box[d + 2] - box[d]);
        double lo = range[d], hi = range[d + 2];
        if (box[d] < lo && pole != 1 && pole != 3) lo = box[d] - margin;
        if (box[d + 2] > hi && pole != 2 && pole != 3) hi = box[d + 2] + margin;
        // Exact comparison is enough, as untouched ends are plain copies of the range.
        if (lo == range[d] && hi == range[d + 2]) continue;
        const int r = d == 0 ? trim_surface_u_by_type(slots, face->surfid, lo, hi)
                             : trim_surface_v_by_type(slots, face->surfid, lo, hi);
        if (r != 0) return -1;
    }
    return 0;
}

// ------------------------------------------------------------------ distribution ---

namespace {

// Replaces the block's grid values with n values of u (dir 0) or v (dir 1).
// false, the block unchanged, for values that are not numbers or repeat (a
// grid line of zero spacing), or when memory runs out.
bool set_grid_values(facet_surface_block& b, int dir, const double* values, int n) {
    if (n < 1 || !all_finite(values, static_cast<size_t>(n))) return false;
    // Only equality of neighbours is tested, not rising order; that is the business of
    // check_facet_grid.
    for (int k = 1; k < n; ++k) {
        if (values[k] == values[k - 1]) return false;
    }
    auto* copy = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(std::max(n, 1))));
    if (!copy) return false;
    std::copy(values, values + n, copy);
    if (dir == 0) {
        // The block owns its malloc'ed arrays, but the pointer counts as valid only while the
        // number of values is above zero.
        if (b.nuvals > 0) std::free(b.uvals);
        b.uvals = copy;
        b.nuvals = n;
    } else {
        if (b.nvvals > 0) std::free(b.vvals);
        b.vvals = copy;
        b.nvvals = n;
    }
    return true;
}

// u values along a swept surface's generator: its chord count's points, their
// normalised parameters mapped onto the generator's range. The points are
// kept for the caller. false after the message for `what`.
bool generator_grid(gco_data* slots, facet_surface_block& b, const gco_generator* g, double tol, const char* what,
                    std::vector<double>* points) {
    // A null generator ends in failure at the latest in curve_points_by_type, which returns
    // non-zero for a null curve. Callers rely on this and use their surface pointer unchecked
    // after success.
    const void* curve = g ? g->object : nullptr;
    const int type = g ? g->kind : 0;
    const int n = curve_chord_segment_count(curve, type, tol);
    if (n <= 0) {
        log_error("Failure to evaluate nsegs for generator curve of %s %s %d\n", what, entity_id_label,
                  slot_he_id_or_id(slots, b.surfid));
        return false;
    }
    std::vector<double> t(static_cast<size_t>(n) + 1);
    points->assign(3 * (static_cast<size_t>(n) + 1), 0.0);
    if (curve_points_by_type(curve, type, n, points->data(), t.data()) != 0) {
        log_error("Failure to evaluate points for generator curve of %s %s %d\n", what, entity_id_label,
                  slot_he_id_or_id(slots, b.surfid));
        return false;
    }
    double s = 0.0, e = 1.0;
    curve_object_param_range(curve, type, &s, &e);
    // The chord parameters are fractions, while the grid needs the curve's own values: for a conic
    // from angle 1 to 3, the fraction 0.5 becomes 2.
    for (double& x : t) x = s + x * (e - s);
    if (!set_grid_values(b, 0, t.data(), n + 1)) {
        log_error("Failure to evaluate points for generator curve of %s %s %d\n", what, entity_id_label,
                  slot_he_id_or_id(slots, b.surfid));
        return false;
    }
    return true;
}

// Spacing functions are sampled at this many equal steps, so their arrays hold one entry more.
constexpr int kSpacingIntervals = 20;

// Grid values in one direction from a spacing function: n = ceil of its last
// value, the values scaled to end at n, and the positions at the counts
// 0 .. n. false when the function is empty or its numbers are not finite.
bool values_from_spacing(facet_surface_block& b, int dir, const double* positions, double* values) {
    const double top = values[kSpacingIntervals];
    if (!(top > 0.0) || !std::isfinite(top) || !all_finite(values, kSpacingIntervals + 1) ||
        !all_finite(positions, kSpacingIntervals + 1))
        return false;
    // Rounding up never makes the grid coarser than the curves ask for. A last value of 6.4 gives
    // n = 7, the values are scaled by 7 / 6.4, and the block receives 8 grid lines.
    const double nd = std::ceil(top);
    if (nd > kMaxChordSegments) return false;
    const int n = static_cast<int>(nd);
    if (nd != top) {
        for (int i = 0; i <= kSpacingIntervals; ++i) values[i] *= nd / top;
    }
    // Set outright, because a product rounded slightly above n would pull the last grid line short
    // of the end.
    values[kSpacingIntervals] = nd;
    std::vector<double> out(static_cast<size_t>(n) + 2);
    resample_at_integer_steps(kSpacingIntervals, values, positions, n + 1, out.data());
    return set_grid_values(b, dir, out.data(), n + 1);
}

}  // namespace

// u follows the generator's chords, v divides the sweep angle evenly. The angle step depends on
// the generator point farthest from the axis, as the chord error is largest there. A failure in v
// comes after the block's u values have already been replaced.
int srev_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol) {
    facet_surface_block& b = blocks[i];
    const gco_srevolution* s = object_of<const gco_srevolution>(slots, b.surfid, GCO_SREVOLUTION);
    std::vector<double> pts;
    if (!generator_grid(slots, b, s ? s->generator : nullptr, chord_tol, "srev", &pts)) return -1;
    // The largest distance of the generator's points from the axis.
    double r = 0.0;
    const gco_string* axis = s->axis;
    if (!axis || axis->num_sections < 1 || !axis->sections || axis->sections[0].num_points < 2) {
        log_error("Failure to evaluate nsegs for generator curve of srev %s %d\n", entity_id_label,
                  slot_he_id_or_id(slots, b.surfid));
        return -1;
    }
    const double* A = axis->sections[0].points;
    double D[3] = {A[3] - A[0], A[4] - A[1], A[5] - A[2]};
    const double dd = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
    for (size_t k = 0; k + 2 < pts.size(); k += 3) {
        double w[3] = {pts[k] - A[0], pts[k + 1] - A[1], pts[k + 2] - A[2]};
        // Subtracting the projection onto the axis leaves the perpendicular part. If the two axis
        // points coincide, f is 0 and the plain distance from A is used.
        const double f = dd > 0.0 ? (w[0] * D[0] + w[1] * D[1] + w[2] * D[2]) / dd : 0.0;
        for (int c = 0; c < 3; ++c) w[c] -= f * D[c];
        r = std::max(r, std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]));
    }
    constexpr double kLargestStep = 0.5235983333333333;
    // A chord over the angle step departs from its circle by r (1 - cos(step / 2)), solved here
    // for chord_tol. With r = 10 and tolerance 0.01 the step is about 0.0895, so a full turn takes
    // 71 segments. The first test covers a radius below the tolerance, including zero, where the
    // formula would divide by zero or leave the range of acos.
    const double step = chord_tol * chord_tol > r * r ? kLargestStep : std::min(kLargestStep, 2.0 * std::acos(1.0 - chord_tol / r));
    const double sweep = std::fabs(s->end_angle - s->start_angle);
    const double count = std::ceil(sweep / step);
    // A zero tolerance gives a zero step and is caught here, as are NaN values and counts too
    // large for the conversion to int.
    if (!(step > 0.0) || !std::isfinite(count) || count > kMaxChordSegments || !std::isfinite(r)) {
        log_error("Failure to evaluate nsegs for generator curve of srev %s %d\n", entity_id_label,
                  slot_he_id_or_id(slots, b.surfid));
        return -1;
    }
    const int nv = static_cast<int>(count) + 1;
    std::vector<double> v(static_cast<size_t>(nv));
    for (int k = 0; k < nv; ++k)
        v[static_cast<size_t>(k)] = nv > 1 ? s->start_angle + (s->end_angle - s->start_angle) * k / (nv - 1) : s->start_angle;
    if (nv > 1) v.back() = s->end_angle;
    // A zero sweep yields a single value, which makes no cell, and is reported as a failure.
    if (nv < 2 || !set_grid_values(b, 1, v.data(), nv)) {
        log_error("Failure to evaluate nsegs for generator curve of srev %s %d\n", entity_id_label,
                  slot_he_id_or_id(slots, b.surfid));
        return -1;
    }
    return 0;
}

// v gets just the two bounds, a single cell across; equal bounds are refused by set_grid_values.
int tcyl_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol) {
    facet_surface_block& b = blocks[i];
    const gco_tcylinder* s = object_of<const gco_tcylinder>(slots, b.surfid, GCO_TCYLINDER);
    std::vector<double> pts;
    if (!generator_grid(slots, b, s ? s->generator : nullptr, chord_tol, "tcyl", &pts)) return -1;
    const double v[2] = {s->low_bound, s->high_bound};
    if (!set_grid_values(b, 1, v, 2)) {
        log_error("Failure to evaluate nsegs for generator curve of tcyl %s %d\n", entity_id_label,
                  slot_he_id_or_id(slots, b.surfid));
        return -1;
    }
    return 0;
}

// The u lines serve both boundary curves at once: their count functions are merged over fractions
// 0 to 1, so at each position the curve needing more chords decides. v has only the lines Vstart
// and Vend. The tolerance argument is not used.
int rsurf_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double) {
    facet_surface_block& b = blocks[i];
    const gco_rsurface* s = object_of<const gco_rsurface>(slots, b.surfid, GCO_RSURFACE);
    segment_count_function f[2];
    bool ok = s && s->curves && s->curves[0] && s->curves[1];
    for (int k = 0; ok && k < 2; ++k)
        ok = curve_segment_count_function(s->curves[k]->object, s->curves[k]->kind, &f[k]) == 0;
    double positions[kSpacingIntervals + 1], values[kSpacingIntervals + 1] = {};
    for (int k = 0; k <= kSpacingIntervals; ++k) positions[k] = k * 0.05;
    positions[kSpacingIntervals] = 1.0;
    if (ok) {
        merge_spacing_function(positions, values, kSpacingIntervals, f[0].params.data(), f[0].counts.data(), f[0].last, 1);
        // With jdir 1 the second curve is read backwards, so that equal fractions on both curves
        // belong to the same u.
        merge_spacing_function(positions, values, kSpacingIntervals, f[1].params.data(), f[1].counts.data(), f[1].last,
                               s->jdir == 1 ? 2 : 1);
        ok = values_from_spacing(b, 0, positions, values);
    }
    if (!ok) {
        log_error("Failure to calculate segment distribution for rsurf %s %d\n", entity_id_label,
                  slot_he_id_or_id(slots, b.surfid));
        return -1;
    }
    const double v[2] = {s->Vstart, s->Vend};
    if (!set_grid_values(b, 1, v, 2)) {
        log_error("Failure to calculate segment distribution for rsurf %s %d\n", entity_id_label,
                  slot_he_id_or_id(slots, b.surfid));
        return -1;
    }
    return 0;
}

// Each direction is spaced by three iso curves, merged so that the most demanding one counts at
// each position: counts of 2, 5 and 3 there give 5. Failures return -1 without a message, and one
// in the u pass leaves the new v values in the block.
int psurf_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double) {
    facet_surface_block& b = blocks[i];
    const gco_psurface* s = object_of<const gco_psurface>(slots, b.surfid, GCO_PSURFACE);
    if (!s) return -1;
    // v first, from iso curves of constant u (kind 1); then u from kind 2.
    for (int kind = 1; kind <= 2; ++kind) {
        double positions[kSpacingIntervals + 1] = {}, values[kSpacingIntervals + 1] = {};
        const double at[3] = {0.05, 0.5, 0.95};
        for (int k = 0; k < 3; ++k) {
            gco_pcurve* iso = nullptr;
            if (surface_iso_curve(s, kind, at[k], 1, &iso) != 0 || !iso) return -1;
            segment_count_function f;
            const int r = pcurve_segment_count_function(iso, &f);
            // Freed before the result is looked at, so the error return does not leak the curve.
            free_pcurve(&iso);
            if (r != 0) return -1;
            if (k == 0) {
                // The first curve's parameter range sets the positions for all three; the merge
                // fits the others to it by fraction.
                const double a = f.params[0], e = f.params[static_cast<size_t>(f.last)];
                for (int j = 0; j <= kSpacingIntervals; ++j) positions[j] = a + (e - a) * j / kSpacingIntervals;
                positions[kSpacingIntervals] = e;
            }
            merge_spacing_function(positions, values, kSpacingIntervals, f.params.data(), f.counts.data(), f.last, 1);
        }
        if (!values_from_spacing(b, kind == 1 ? 1 : 0, positions, values)) return -1;
    }
    return 0;
}

// Fits the surface to its face where that applies, then fills the block's grid by surface type.
// The fitting changes the surface object itself, not a copy kept for the block.
int surface_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol) {
    facet_surface_block& b = blocks[i];
    // The face of the block: among the faces of its first edge, the one on its surface.
    int face_id = -1;
    int64_t total = 0;
    for (int32_t d = 0; d < b.ndom && b.nedges; ++d) total += b.nedges[d];
    // edges[0] is read only if the loops together hold at least one edge.
    if (total > 0 && b.edges) {
        const gco_edge* edge = object_of<const gco_edge>(slots, b.edges[0], GCO_EDGE);
        for (int k = 0; edge && k < edge->nface && k < 2; ++k) {
            const gco_face* f = object_of<const gco_face>(slots, edge->faceid[k], GCO_FACE);
            if (f && f->surfid == b.surfid) {
                face_id = edge->faceid[k];
                break;
            }
        }
    }
    int row = -1;
    // Fitting is limited to faces for which the attribute lookup succeeds; otherwise the surface
    // is sampled as it stands. A period is added first, so that trimming and widening already see
    // the longer range.
    if (face_id >= 0 && find_attribute_by_key(slots, face_id, kOglFaceNedgesKey, &row) != 0) {
        if (extend_closed_psurface_period(slots, face_id) != 0 || trim_surface_to_face_domain(slots, face_id) != 0 ||
            extend_surface_to_face_domain(slots, face_id) != 0)
            return -1;
    }
    switch (b.surface_type) {
    case GCO_PSURFACE: return psurf_segment_distribution(slots, i, blocks, chord_tol);
    case GCO_TCYLINDER: return tcyl_segment_distribution(slots, i, blocks, chord_tol);
    case GCO_SREVOLUTION: return srev_segment_distribution(slots, i, blocks, chord_tol);
    case GCO_RSURFACE: return rsurf_segment_distribution(slots, i, blocks, chord_tol);
    // Other surface types count as success, with the block's grid left as it was.
    default: return 0;
    }
}
