// Pcurve edits and measures (see pcurve_edit.h).
//
// Sections, in order: helpers; reversal; splitting (entity and face edge
// curve); end points and extension; measures (signed area, iso direction,
// length); distinct parameter values.
#include "geometry/pcurve_edit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "math/geometry_tolerances.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/slot_entity_copy.h"
#include "geometry/topology_lists.h"
#include "math/vector_math.h"

namespace {

// Extension: the point must lie beyond an end whose tangent has at least this
// squared length, and at most kExtendReach end spans beyond it in parameter.
constexpr double kExtendMinTangent = 1e-5;
constexpr double kExtendReach = 3.0;
constexpr int kExtendAttempts = 3;
constexpr double kExtendGrowth = 1.5;
// Signed area: 3m + 2 samples below this many control points, else kAreaSamples.
constexpr int32_t kAreaPointLimit = 167;
// The two rules meet without a jump: 166 control points give 3 * 166 + 2 = 500 samples, the fixed
// number used from 167 on.
constexpr int32_t kAreaSamples = 500;
// Iso direction: absolute coordinate tolerance, and the ratio of the end
// differences that decides a curve constant in both directions.
constexpr double kIsoTol = 1e-5;
constexpr double kIsoRatio = 100.0;

// Knots are not part of this test, since a curve may go without them; functions that read the
// knots check them separately.
bool pcurve_shape_ok(const gco_pcurve* c) {
    return c != nullptr && c->degree >= 1 && c->npoints >= c->degree + 1 && c->points != nullptr;
}

int32_t stored_knot_count(const gco_pcurve* c) { return c->npoints + c->degree - 1; }

// A control point takes four doubles: x, y, z and the weight.
const double* control_point(const gco_pcurve* c, int32_t i) { return c->points + 4 * static_cast<std::size_t>(i); }

// Sets one extent of a curve about to be trimmed, the other taken from its
// current range, and marks it trimmed.
void set_trim_extent(gco_pcurve* c, int end, double value) {
    // Both extents are written, not only the one asked for, because the trim flag puts the pair in
    // force. The stored values are the starting point should the range call write nothing.
    double start = c->extents[0], finish = c->extents[1];
    get_pcurve_extents(c, &start, &finish);
    c->extents[0] = start;
    c->extents[1] = finish;
    c->extents[end] = value;
    c->trim_flag = 1;
}

}  // namespace

// ---- Reversal ----------------------------------------------------------------------------------

void reverse_pcurve(gco_pcurve** holder) {
    if (holder == nullptr || *holder == nullptr) return;
    gco_pcurve* c = *holder;
    const int32_t m = c->npoints, p = c->degree;
    if (m < 1 || c->points == nullptr) return;
    // All four doubles are exchanged, so each weight stays with its point. An odd middle point
    // stays where it is.
    for (int32_t i = 0, j = m - 1; i < j; ++i, --j) {
        double* a = c->points + 4 * static_cast<std::size_t>(i);
        double* b = c->points + 4 * static_cast<std::size_t>(j);
        for (int k = 0; k < 4; ++k) swap_doubles(&a[k], &b[k]);
    }
    // End of the parameter range, about which everything is mirrored.
    const int32_t nk = m + p - 1;
    // Without stored knots the range is taken as 0 to m - p, one unit per span: 5 points of degree
    // 3 give b = 2.
    double b = static_cast<double>(m - p);
    if (c->knots != nullptr && nk >= 1) {
        // b must be read before the swap moves the last knot to the front. Since t becomes b - t,
        // the reversed range starts at 0: knots 2 2 2 3 5 5 5 become 0 0 0 2 3 3 3, non-decreasing
        // again.
        b = c->knots[nk - 1];
        for (int32_t i = 0, j = nk - 1; i < j; ++i, --j) swap_doubles(&c->knots[i], &c->knots[j]);
        for (int32_t i = 0; i < nk; ++i) c->knots[i] = b - c->knots[i];
    }
    // The extents trade places as they are mirrored, which keeps them in ascending order: with b =
    // 5, the pair (2.5, 4) becomes (1, 2.5). The old start is saved because the next line
    // overwrites it.
    const double start = c->extents[0];
    c->extents[0] = b - c->extents[1];
    c->extents[1] = b - start;

    // The sample table has to follow the curve, or its parameters would refer to the old
    // direction.
    pcurve_sample_table* table = c->samples;
    if (table == nullptr) return;
    if (table->sample_params != nullptr && table->samples != nullptr && table->nsamples > 0) {
        const int32_t ns = table->nsamples;
        for (int32_t i = 0, j = ns - 1; i < j; ++i, --j) {
            swap_doubles(&table->sample_params[i], &table->sample_params[j]);
            double* a = table->samples + 6 * static_cast<std::size_t>(i);
            double* z = table->samples + 6 * static_cast<std::size_t>(j);
            for (int k = 0; k < 6; ++k) swap_doubles(&a[k], &z[k]);
        }
        for (int32_t i = 0; i < ns; ++i) {
            table->sample_params[i] = b - table->sample_params[i];
            // The second half of a six-double record is the derivative. It changes sign because
            // the curve is now run the other way, while the position in the first half stays.
            double* d = table->samples + 6 * static_cast<std::size_t>(i) + 3;
            d[0] = -d[0];
            d[1] = -d[1];
            d[2] = -d[2];
        }
    }
    if (table->distinct_knots != nullptr && table->knot_mults != nullptr && table->ndistinct > 0) {
        const int32_t nd = table->ndistinct;
        // The two pointers may name the same array. Mirroring it a second time would undo the
        // first, as b - (b - t) = t, so only the multiplicities are still reversed in that case.
        const bool shared = table->distinct_knots == table->sample_params;   // already mirrored above
        for (int32_t i = 0, j = nd - 1; i < j; ++i, --j) {
            if (!shared) swap_doubles(&table->distinct_knots[i], &table->distinct_knots[j]);
            swap_ints(&table->knot_mults[i], &table->knot_mults[j]);
        }
        if (!shared) {
            for (int32_t i = 0; i < nd; ++i) table->distinct_knots[i] = b - table->distinct_knots[i];
        }
    }
}

// ---- Splitting -----------------------------------------------------------------------------------

int split_pcurve_in_two(gco_data* slots, int32_t id, int32_t new_id) {
    if (!slot_holds_type(slots, id, new_id, GCO_PCURVE)) return -1;
    gco_pcurve* first = static_cast<gco_pcurve*>(slots[id].entity);
    if (first->type != 'n' || !pcurve_shape_ok(first) || first->knots == nullptr) return -1;
    // A pending trim is carried out first, so that the knots examined below describe the trimmed
    // curve and the cut falls within it.
    if (first->trim_flag == 1) trim_pcurve(&first);

    int32_t count = 0;
    double* values = nullptr;
    // The values come in a newly allocated array that this function must free on every path, the
    // early return included.
    compress_parameter_values(first->knots, stored_knot_count(first), first->degree, &count, &values);
    if (count < 2) {
        std::free(values);
        return -1;
    }
    // The interior knot nearest the middle of the range, the middle of a
    // single span.
    const double lo = values[0], hi = values[count - 1];
    double cut = (values[0] + values[1]) / 2;
    if (count >= 3) {
        double best = -1.0;
        for (int32_t i = 1; i < count - 1; ++i) {
            // The product is largest at the middle of the range and falls towards both ends. The
            // strict comparison keeps the earlier knot on a tie: for 0, 1, 3, 4 both interior
            // knots score 3 and the cut is 1.
            const double score = (hi - values[i]) * (values[i] - lo);
            if (score > best) {
                best = score;
                cut = values[i];
            }
        }
    }
    std::free(values);

    // The copy is taken while the curve still has its full range; each of the two then loses the
    // part on the other side of the cut.
    gco_pcurve* second = copy_pcurve(&first);
    if (second == nullptr) return -1;
    if (copy_slot_entity_parts(slots, id, new_id, second) != 0) {
        free_pcurve(&second);
        return -1;
    }
    set_trim_extent(first, 1, cut);
    set_trim_extent(second, 0, cut);
    trim_pcurve(&first);
    trim_pcurve(&second);
    slots[id].entity = first;
    slots[new_id].entity = second;
    return 0;
}

int split_face_edge_curve(gco_data* slots, int32_t face_id, int32_t d, int32_t e, double t, int32_t new_edge_id) {
    if (slots == nullptr || face_id < 0) return -1;
    gco_data& slot = slots[face_id];
    if (slot.header == nullptr || slot.entity == nullptr || slot.header->entity_type != GCO_FACE) return -1;
    gco_face* face = static_cast<gco_face*>(slot.entity);
    const int total = face_entry_count(face);
    if (total < 0 || d < 0 || d >= face->ndom) return -1;
    // e counts edges over the whole face, not within the loop. With loops of 4 and 3 edges, loop 1
    // accepts e from 4 to 6.
    int32_t first_of_d = 0;
    for (int32_t k = 0; k < d; ++k) first_of_d += face->nedges[k];
    if (e < first_of_d || e >= first_of_d + face->nedges[d]) return -1;

    // The two curve pieces, both cut from copies so that a failure leaves the
    // entry's curve as it was.
    gco_pcurve* before = nullptr;
    gco_pcurve* after = nullptr;
    // An entry without a curve is still split: the steps on curves are skipped and only the new
    // edge entry is inserted.
    gco_pcurve* original = face->curvelist != nullptr ? face->curvelist[e] : nullptr;
    if (original != nullptr) {
        before = copy_pcurve(&original);
        after = copy_pcurve(&original);
        bool ok = before != nullptr && after != nullptr;
        if (ok) {
            set_trim_extent(before, 1, t);
            set_trim_extent(after, 0, t);
            ok = trim_pcurve(&before) == 0 && trim_pcurve(&after) == 0;
            if (!ok) log_error("Error in evaluation of face edge split curve\n");
        }
        if (!ok) {
            if (before) free_pcurve(&before);
            if (after) free_pcurve(&after);
            return -1;
        }
    }

    // The new entry, whose copy of the whole curve gives way to the pieces.
    if (insert_face_loop_edge(face, d, e, new_edge_id) != 0) {
        if (before) free_pcurve(&before);
        if (after) free_pcurve(&after);
        return -1;
    }
    if (original != nullptr) {
        // Entries e and e + 1 each give up their curve before the pointers are replaced. From here
        // on the face owns the two pieces, and original must not be followed any more.
        free_pcurve(&face->curvelist[e]);
        free_pcurve(&face->curvelist[e + 1]);
        face->curvelist[e] = before;
        face->curvelist[e + 1] = after;
    }
    return 0;
}

// ---- End points and extension ---------------------------------------------------------------------

int pcurve_end_points(const gco_pcurve* curve, double out[6]) {
    if (!pcurve_shape_ok(curve) || out == nullptr) return -1;
    const char form = curve->type;
    if (form != 'n' && form != 's' && form != 'z') return -1;
    // A trimmed curve ends inside its control polygon, so its ends are evaluated at the two
    // extents; the two points fill out directly.
    if (form == 'n' && curve->trim_flag != 0) return eval_nurbs_pcurve(curve, 2, curve->extents, 0, out) == 0 ? 0 : -1;
    // An untrimmed clamped curve passes through its first and last control points whatever their
    // weights, so nothing needs evaluating; only the origin has to be added.
    const double* first = control_point(curve, 0);
    const double* last = control_point(curve, curve->npoints - 1);
    for (int k = 0; k < 3; ++k) {
        out[k] = first[k] + curve->origin[k];
        out[3 + k] = last[k] + curve->origin[k];
    }
    return 0;
}

int extend_pcurve_to_point(gco_data* slots, int32_t id, const double P[3], double* param, double* dist) {
    if (slots == nullptr || id < 0 || P == nullptr || param == nullptr || dist == nullptr) return -1;
    gco_data& slot = slots[id];
    if (slot.header == nullptr || slot.entity == nullptr || slot.header->entity_type != GCO_PCURVE) return -1;
    gco_pcurve* curve = static_cast<gco_pcurve*>(slot.entity);
    if (!pcurve_shape_ok(curve) || curve->knots == nullptr) return -1;

    const double fractions[2] = {0.0, 1.0};
    // Two records of six doubles, position then tangent, for the start and the end of the curve.
    double rec[12];
    double start = 0.0, end = 0.0;
    if (eval_pcurve_derivs(curve, 2, fractions, 1, rec) != 0 || get_pcurve_extents(curve, &start, &end) != 0)
        return -1;
    const double* S0 = rec;
    const double* T0 = rec + 3;
    const double* S1 = rec + 6;
    const double* T1 = rec + 9;
    const double toP0[3] = {P[0] - S0[0], P[1] - S0[1], P[2] - S0[2]};
    const double toP1[3] = {P[0] - S1[0], P[1] - S1[1], P[2] - S1[2]};
    // The signs tell on which side of each end the point lies along the tangent there. On a
    // straight curve from 0 to 1, a point at 1.4 gives 1.4 and 0.4 and lies beyond; one at 0.5
    // gives 0.5 and -0.5 and is refused, since both ends must agree.
    const double g0 = dot3(toP0, T0), g1 = dot3(toP1, T1);
    const double n0 = dot3(T0, T0), n1 = dot3(T1, T1);
    const bool beyond = g0 > 0.0 && g1 > 0.0 && n1 > kExtendMinTangent;
    const bool before = g0 < 0.0 && g1 < 0.0 && n0 > kExtendMinTangent;
    if (!beyond && !before) return -1;

    const int32_t p = curve->degree, m = curve->npoints;
    const double* knots = curve->knots;
    // Length of the knot span at the end to be moved. The stored end value first appears at index
    // m - 1, and the start value last at p - 1. For degree 3, 5 points and knots 0 0 0 1 2 2 2,
    // either end span is 1.
    double o = beyond ? knots[m - 1] - knots[m - 2] : knots[p] - knots[p - 1];
    // First-order parameter distance to the point: its projection on the tangent divided by the
    // tangent's squared length. A point 0.4 past an end with tangent length 2 gives 0.8 / 4 = 0.2.
    const double estimate = beyond ? std::fabs(g1) / n1 : std::fabs(g0) / n0;
    // An end span of zero length is refused here as well, because the estimate is positive; so is
    // a NaN.
    if (!(estimate <= kExtendReach * o)) return -1;

    // The attempts lengthen a copy, so the slot keeps its curve untouched when all of them fail.
    gco_pcurve* copy = copy_pcurve(&curve);
    if (copy == nullptr) return -1;
    // Tracks the end being moved across attempts, so each one continues from where the last
    // stopped.
    double reach = beyond ? end : start;
    for (int attempt = 0; attempt < kExtendAttempts; ++attempt) {
        copy->trim_flag = 1;
        if (beyond) {
            copy->extents[1] = reach + o / 2;
        } else {
            copy->extents[0] = reach - o / 2;
        }
        if (trim_nurbs_pcurve(&copy) != 0) break;
        // The projection counts when it falls on the lengthened curve, not
        // beyond it (the inversion extrapolates past the ends).
        double foot[3], t = 0.0, d = 0.0, lo = 0.0, hi = 0.0;
        if (pcurve_closest_param(copy, P, foot, &t, &d) == 0 && get_pcurve_extents(copy, &lo, &hi) == 0 &&
            t >= lo - geom_tol::knot_fraction * (hi - lo) && t <= hi + geom_tol::knot_fraction * (hi - lo)) {
            // The old curve is freed only once the copy is accepted. Pointers to it held elsewhere
            // become invalid, and the slot has to be read again.
            free_pcurve(&curve);
            slot.entity = copy;
            *param = t;
            *dist = d;
            return 0;
        }
        reach = beyond ? reach + o / 2 : reach - o / 2;
        o *= kExtendGrowth;
    }
    free_pcurve(&copy);
    return -1;
}

// ---- Measures ------------------------------------------------------------------------------------

int pcurve_signed_area(gco_pcurve* curve, int32_t axis, double* value) {
    if (!pcurve_shape_ok(curve) || value == nullptr) return -1;
    const int32_t m = curve->npoints;
    const int32_t N = m < kAreaPointLimit ? 3 * m + 2 : kAreaSamples;
    double start = 0.0, end = 0.0;
    if (get_pcurve_extents(curve, &start, &end) != 0) return -1;
    std::vector<double> params(static_cast<std::size_t>(N));
    const double step = (end - start) / (N - 1);
    params[0] = start;
    for (int32_t i = 1; i < N - 1; ++i) params[i] = params[i - 1] + step;
    // The last parameter is set rather than accumulated, so rounding in the steps cannot place it
    // short of the end or past it.
    params[N - 1] = end;
    std::vector<double> pts(3 * static_cast<std::size_t>(N));
    if (eval_nurbs_pcurve(curve, N, params.data(), 0, pts.data()) != 0) return -1;
    double sum = 0.0;
    for (int32_t i = 1; i < N; ++i) {
        const double* a = &pts[3 * static_cast<std::size_t>(i - 1)];
        const double* b = &pts[3 * static_cast<std::size_t>(i)];
        // Each chord adds twice the signed trapezoid between itself and a coordinate axis. Halving
        // is left out, so callers must compare like with like.
        sum += (axis == 2) ? (b[1] - a[1]) * (a[0] + b[0]) : (b[0] - a[0]) * (a[1] + b[1]);
    }
    *value = sum;
    return 0;
}

int pcurve_signed_area_u(gco_pcurve* curve, double* value) { return pcurve_signed_area(curve, 1, value); }

void pcurve_iso_direction(const gco_pcurve* curve, int32_t* code, double* value, double* range_start,
                          double* range_end) {
    // The code is set to 0 before the other arguments are checked, so it is the answer for
    // unusable input too; value and range are then left unwritten.
    if (code == nullptr) return;
    *code = 0;
    if (curve == nullptr || curve->npoints < 1 || curve->points == nullptr || value == nullptr ||
        range_start == nullptr || range_end == nullptr)
        return;
    const int32_t m = curve->npoints;
    const double* first = control_point(curve, 0);
    const double* last = control_point(curve, m - 1);
    bool u_const = true, v_const = true;
    for (int32_t i = 1; i < m; ++i) {
        const double* q = control_point(curve, i);
        // The differences are taken against the first control point, not the neighbour, so a slow
        // drift is noticed. A NaN coordinate makes the direction count as not constant.
        if (!(std::fabs(q[0] - first[0]) <= kIsoTol)) u_const = false;
        if (!(std::fabs(q[1] - first[1]) <= kIsoTol)) v_const = false;
    }
    // A curve this short passes both tests, and the longer end difference decides. With du = 5e-6
    // and dv = 0 the curve runs along u, so v is the constant one and the code is 2. A single
    // point or coinciding ends leave 0.
    if (u_const && v_const) {
        const double du = std::fabs(last[0] - first[0]), dv = std::fabs(last[1] - first[1]);
        if (du > kIsoRatio * dv) {
            u_const = false;
        } else if (dv > kIsoRatio * du) {
            v_const = false;
        } else {
            return;
        }
    }
    // The tests above compare differences, in which the origin cancels; only the reported
    // coordinates need it.
    const double* o = curve->origin;
    if (u_const) {
        *code = 1;
        *value = o[0] + first[0];
        *range_start = o[1] + first[1];
        *range_end = o[1] + last[1];
    } else if (v_const) {
        *code = 2;
        *value = o[1] + first[1];
        *range_start = o[0] + first[0];
        *range_end = o[0] + last[0];
    }
}

namespace {

// The parameters pcurve_length samples: every knot span in p + 1 equal
// pieces, the parameter accumulated. False when the curve has fewer than two
// distinct knots.
bool length_parameters(const gco_pcurve* curve, std::vector<double>& params) {
    const int32_t p = curve->degree;
    int32_t D = 0;
    double* values = nullptr;
    // With the degree as the skip count, the repeated knots at the ends are passed over except for
    // the first value.
    compress_parameter_values(curve->knots, stored_knot_count(curve), p, &D, &values);
    if (D < 2) {
        std::free(values);
        return false;
    }
    params.clear();
    // Each of the D - 1 spans adds p + 1 parameters after the first one: degree 3 with 3 distinct
    // knots gives 4 * 2 + 1 = 9.
    params.reserve(static_cast<std::size_t>(p + 1) * static_cast<std::size_t>(D - 1) + 1);
    double t = values[0];
    params.push_back(t);
    for (int32_t i = 0; i + 1 < D; ++i) {
        const double step = (values[i + 1] - values[i]) / (p + 1);
        for (int32_t s = 0; s <= p; ++s) params.push_back(t += step);
    }
    std::free(values);
    return true;
}

}  // namespace

int pcurve_length(gco_pcurve* curve, double* length) {
    if (!pcurve_shape_ok(curve) || curve->knots == nullptr || length == nullptr) return -1;
    std::vector<double> params;
    if (!length_parameters(curve, params)) return -1;
    const int32_t count = static_cast<int32_t>(params.size());
    // One record of position and derivative per parameter. Each piece is estimated from the
    // records at its two ends, so neighbouring pieces share one.
    std::vector<double> rec(6 * params.size());
    if (eval_pcurve_derivs(curve, count, params.data(), 0, rec.data()) != 0) return -1;
    double sum = 0.0;
    for (int32_t i = 1; i < count; ++i) {
        double piece = 0.0;
        estimate_segment_length(&rec[6 * static_cast<std::size_t>(i - 1)], &rec[6 * static_cast<std::size_t>(i)],
                                &piece);
        sum += piece;
    }
    *length = sum;
    return 0;
}

int pcurve_segment_lengths(gco_pcurve* curve, int32_t count, const double* params, double* lengths) {
    if (!pcurve_shape_ok(curve) || count < 2 || params == nullptr || lengths == nullptr) return -1;
    // Only the 'n' form needs stored knots here, because the sample parameters come from the
    // caller and not from the knot vector.
    if (curve->type == 'n' && curve->knots == nullptr) return -1;
    const int32_t steps = curve->degree + 1;
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(steps) * static_cast<std::size_t>(count - 1) + 1);
    samples.push_back(params[0]);
    for (int32_t i = 0; i + 1 < count; ++i) {
        // Equal neighbours are allowed and give an interval whose samples all coincide; a
        // decreasing pair or a NaN is refused.
        if (!(params[i + 1] >= params[i])) return -1;
        const double step = (params[i + 1] - params[i]) / steps;
        // Interior samples are computed from the interval's start, and the given end value is
        // appended as it is, so intervals meet exactly at the caller's parameters.
        for (int32_t s = 1; s < steps; ++s) samples.push_back(params[i] + s * step);
        samples.push_back(params[i + 1]);
    }
    const int32_t total = static_cast<int32_t>(samples.size());
    std::vector<double> rec(6 * samples.size());
    if (eval_pcurve_derivs(curve, total, samples.data(), 0, rec.data()) != 0) return -1;
    for (int32_t i = 0; i + 1 < count; ++i) {
        double sum = 0.0;
        for (int32_t s = 0; s < steps; ++s) {
            // Interval i starts at sample i * steps, which is also the last sample of the interval
            // before. For degree 3, piece 1 of interval 2 runs from sample 9 to sample 10.
            const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(steps) +
                                   static_cast<std::size_t>(s);
            double piece = 0.0;
            estimate_segment_length(&rec[6 * at], &rec[6 * (at + 1)], &piece);
            sum += piece;
        }
        lengths[i] = sum;
    }
    return 0;
}

int pcurve_length_reaches(gco_pcurve* curve, double length, int32_t* reaches) {
    if (reaches == nullptr) return -1;
    *reaches = 0;
    if (!pcurve_shape_ok(curve) || curve->knots == nullptr) return -1;
    std::vector<double> params;
    if (!length_parameters(curve, params)) return -1;
    // Every piece of the estimate is its chord times factors of at least 1,
    // or 0 for a chord below the shortest counted one; so the estimate is at
    // least the sum of the chords less that much per piece, and that sum at
    // least the chords through the first, middle and last sample. A margin
    // covers the rounding of the two evaluations (relative to the chords and
    // to the size of the coordinates). The samples are evaluated as
    // pcurve_length evaluates them, which also leaves the curve as it leaves
    // it (a rational curve of equal weights marked polynomial).
    const std::size_t n = params.size();
    // The same parameter list as for the full length is used, so these three points are among its
    // samples; with 9 parameters they are numbers 0, 4 and 8.
    const double three[3] = {params[0], params[n / 2], params[n - 1]};
    double P[18];
    // A failure here is not final: the function goes on to the full estimate, which reports its
    // own error.
    if (eval_pcurve_derivs(curve, 3, three, 0, P) == 0) {
        double a = 0.0, b = 0.0, size = 0.0;
        vector_distance(P, P + 6, &a);
        vector_distance(P + 6, P + 12, &b);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) size = std::max(size, std::fabs(P[6 * i + k]));
        const double bound = (a + b) * (1.0 - 1e-9) - 1e-12 * size -
                             static_cast<double>(n - 1) * geom_tol::segment_min_chord;
        // The shortcut can only answer yes. A bound below the length proves nothing, since the
        // curve may bulge away from the two chords, and then the full estimate decides.
        if (bound >= length) {
            *reaches = 1;
            return 0;
        }
    }
    double L = 0.0;
    if (pcurve_length(curve, &L) != 0) return -1;
    *reaches = L < length ? 0 : 1;   // as the comparison with the length itself
    return 0;
}

// ---- Distinct parameter values ----------------------------------------------------------------------

void compress_parameter_values(const double* values, int32_t n, int32_t k, int32_t* count, double** out) {
    if (count == nullptr || out == nullptr) return;
    *count = 0;
    *out = nullptr;
    // An empty input leaves a count of 0 and a null array, the same result as a failed allocation,
    // so callers need only test the count.
    if (values == nullptr || n < 1) return;
    // Sized for the case that every value is distinct. The array passes to the caller, who
    // releases it; the callers here use std::free.
    auto kept = static_cast<double*>(gco_malloc(sizeof(double) * static_cast<std::size_t>(n)));
    if (kept == nullptr) return;
    // The tolerance scales with the range, taken from the first and last value, so the input must
    // be in non-decreasing order.
    const double tol = geom_tol::knot_fraction * (values[n - 1] - values[0]);
    int32_t c = 0;
    kept[c++] = values[0];
    // With k > 0 the scan covers indices k to n - k, skipping repeated end values. For 0 0 0 1 2 2
    // 2 and k = 3 it looks at indices 3 and 4 and keeps 0, 1 and 2.
    const int32_t from = k > 0 ? k : 0;
    // The limit of n - 1 matters for k = 0, where n - k would lie one past the array. The 64-bit
    // difference cannot overflow for a negative k.
    const int64_t to = static_cast<int64_t>(n) - k < n - 1 ? static_cast<int64_t>(n) - k : n - 1;
    for (int64_t i = from; i <= to; ++i) {
        // Each value is compared with the last one kept, so several steps below the tolerance
        // still yield a new value once they add up to more than it.
        if (values[i] > kept[c - 1] + tol) kept[c++] = values[i];
    }
    *count = c;
    *out = kept;
}
