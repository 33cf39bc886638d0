// Order and orientation of contour curves (see contour_orientation.h).
#include "geometry/contour_orientation.h"

#include <algorithm>
#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_eval.h"
#include "geometry/loop_area.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "math/vector_math.h"

namespace {

// Rows are addressed by list position, not by curve id, and the pointer leads into the table
// itself: after exchange_positions the same pointer reads another curve's ends.
const double* row_start(const double* table, int32_t i) { return table + 6 * i; }
const double* row_end(const double* table, int32_t i) { return table + 6 * i + 3; }

double squared_distance(const double* a, const double* b) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// The joint point (free end) and free start of position i in its direction.
const double* joint_point(const double* table, const int32_t* signs, int32_t i) {
    return signs[i] > 0 ? row_end(table, i) : row_start(table, i);
}
const double* free_start(const double* table, const int32_t* signs, int32_t i) {
    return signs[i] > 0 ? row_start(table, i) : row_end(table, i);
}

// Exchanges curve id and table row of positions i and j.
void exchange_positions(double* table, int32_t* ids, int32_t i, int32_t j) {
    if (i == j) return;
    std::swap(ids[i], ids[j]);
    for (int k = 0; k < 6; ++k) std::swap(table[6 * i + k], table[6 * j + k]);
}

// The nearer end of curve i to P: its squared distance, and the direction that
// starts the curve at P (+1 when the start is the nearer end).
double nearer_end(const double* table, int32_t i, const double* P, int32_t* sign) {
    // Both measures are squared, so they compare directly with the squared limits in the header.
    // On a tie the start wins. With P at x = 0 and a curve from x = 3 to x = 2, ds is 9 and de is
    // 4, so the sign is -1 and 4 is returned.
    const double ds = squared_distance(P, row_start(table, i));
    const double de = squared_distance(P, row_end(table, i));
    *sign = ds <= de ? 1 : -1;
    return std::min(ds, de);
}

// Adds the trapezoid terms of a polyline (plane coordinates of model points).
double polyline_term(const std::vector<double>& xyz, const double frame[12]) {
    double sum = 0.0;
    double px = 0.0, py = 0.0;
    // The first point has no predecessor and just seeds px and py. The step from the last point
    // back to the first is not added, so the sum becomes an area once the curves of a closed chain
    // are added together. The unit square (0,0), (1,0), (1,1), (0,1) and back gives 0 + 0 - 1 + 0
    // = -1, the negative sign of a counter-clockwise loop.
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
        const double d[3] = {xyz[i] - frame[0], xyz[i + 1] - frame[1], xyz[i + 2] - frame[2]};
        const double x = dot3(d, frame + 3), y = dot3(d, frame + 6);
        if (i > 0) sum += 0.5 * (py + y) * (x - px);
        px = x;
        py = y;
    }
    return sum;
}

// The polyline of a contour curve in its stored direction; empty for curves
// that add nothing.
std::vector<double> curve_polyline(const gco_data* slots, int32_t id) {
    std::vector<double> xyz;
    const int32_t type = slot_entity_type(slots, id);
    if (type == GCO_STRING) {
        const auto* s = static_cast<const gco_string*>(slots[id].entity);
        if (s->num_sections < 1 || !s->sections || !s->sections[0].points) return xyz;
        const gco_string_section& sec = s->sections[0];
        // A negative point count is treated as zero, since assign needs an end that does not lie
        // before its beginning.
        xyz.assign(sec.points, sec.points + 3 * std::max<int>(sec.num_points, 0));
    } else if (type == GCO_PCURVE) {
        const auto* c = static_cast<const gco_pcurve*>(slots[id].entity);
        if (c->npoints < 1 || !c->points || c->degree < 1) return xyz;
        // npoints - degree is the number of spans of a clamped curve. A cubic with 4 control
        // points has 4 - 3 = 1 and is sampled at 4 + 3 = 7 parameters, while one with 5 has 2 and,
        // unless rational, uses its control polygon.
        if (c->rational || c->npoints - c->degree < 2) {
            // Control points do not follow the curve closely enough: samples.
            const int n = c->npoints + c->degree;
            double a = 0.0, b = 0.0;
            if (get_pcurve_extents(c, &a, &b) != 0) return xyz;
            std::vector<double> params(static_cast<size_t>(n));
            // Both extents are included. The division is sound because npoints and degree are at
            // least 1 here, which makes n at least 2.
            for (int i = 0; i < n; ++i) params[i] = a + (b - a) * i / (n - 1);
            xyz.resize(3 * params.size());
            // A failed evaluation may leave the buffer partly filled, so it is emptied and the
            // curve then adds 0 to the sum.
            if (eval_nurbs_pcurve(c, n, params.data(), 0, xyz.data()) != 0) xyz.clear();
        } else {
            // Stored points are quadruples whose fourth value, the weight, is skipped. The origin
            // must be added, or the polyline would be displaced against those of its neighbours.
            for (int i = 0; i < c->npoints; ++i)
                for (int k = 0; k < 3; ++k) xyz.push_back(c->points[4 * i + k] + c->origin[k]);
        }
    }
    return xyz;
}

}  // namespace

void order_first_pair(double* table, int32_t* ids, int32_t count, int32_t* signs) {
    // These pointers stay valid through the search and the final exchange because row 0 is not
    // moved, just rows from 1 on. Row 1 is read unconditionally, so count must be at least 2.
    const double* s0 = row_start(table, 0);
    const double* e0 = row_end(table, 0);
    int32_t start_partner = 1, end_partner = 1, start_sign = 1, end_sign = 1;
    double b = squared_distance(s0, row_start(table, 1));
    double a = squared_distance(e0, row_start(table, 1));
    // Curve 1 is visited again although it seeded both measures, because the seeds looked at its
    // start alone and its end may be nearer.
    for (int32_t i = 1; i < count; ++i) {
        int32_t sign = 1;
        const double to_start = nearer_end(table, i, s0, &sign);
        if (to_start < b) {
            b = to_start;
            start_partner = i;
            start_sign = sign;
        }
        const double to_end = nearer_end(table, i, e0, &sign);
        if (to_end < a) {
            a = to_end;
            end_partner = i;
            end_sign = sign;
        }
    }
    // A tie keeps curve 0 as stored. Take curve 0 from x = 0 to 10, curve 1 from 12 to 20 and
    // curve 2 from -1 to -5: a is 4 (10 to 12) and b is 1 (0 to -1), so curve 0 runs backwards and
    // curve 2 moves into position 1 with sign +1.
    if (a > b) {
        signs[0] = -1;
        signs[1] = start_sign;
        exchange_positions(table, ids, 1, start_partner);
    } else {
        signs[0] = 1;
        signs[1] = end_sign;
        exchange_positions(table, ids, 1, end_partner);
    }
}

namespace {

// Over the curves from position to count - 1: the one with an end nearer
// to P than *best (the measure nearer_end gives) becomes *found, with the
// sign of that end, and *best its measure; the nearest wins.
void closest_end_below(const double* table, int32_t position, int32_t count, const double P[3], double* best,
                       int32_t* found, int32_t* sign) {
    for (int32_t k = position; k < count; ++k) {
        int32_t s = 1;
        const double d = nearer_end(table, k, P, &s);
        // The comparison is strict, so the lowest position wins a tie. The incoming *best acts as
        // a limit: when no end beats it, *found and *sign keep the caller's values.
        if (d < *best) {
            *best = d;
            *found = k;
            *sign = s;
        }
    }
}

}  // namespace

void find_next_contour_curve(const double joint[3], int32_t* ids, double* table, int32_t position, int32_t count,
                             int32_t* sign) {
    int32_t best = position, best_sign = 1;
    // Seeding with the start of the curve already in place guarantees a valid result, so a curve
    // is placed however far away it is. Judging the remaining gap is left to order_contour_curves.
    double best_d = squared_distance(joint, row_start(table, position));
    closest_end_below(table, position, count, joint, &best_d, &best, &best_sign);
    exchange_positions(table, ids, position, best);
    *sign = best_sign;
}

void restart_contour_chain(double gap, int32_t* ids, double* table, int32_t* signs, int32_t position, int32_t count) {
    const double* p0_at = free_start(table, signs, 0);
    // The point is copied because the turn below moves row 0 elsewhere.
    const double P0[3] = {p0_at[0], p0_at[1], p0_at[2]};
    int32_t found = -1, found_sign = 1;
    double best = gap;
    closest_end_below(table, position, count, P0, &best, &found, &found_sign);
    // Without a nearer curve, the one that find_next_contour_curve put into the position stays
    // there and its gap remains in the chain.
    if (found < 0) return;
    exchange_positions(table, ids, position, found);
    signs[position] = found_sign;
    // Turn the chain so far around: it now ends at the old free start.
    for (int32_t i = 0, j = position - 1; i <= j; ++i, --j) {
        // Turning a chain means reversing the order and flipping the signs. Positions A(+1), B(-1)
        // become B(+1), A(-1), whose joint point is A's start, the old free start. The i < j test
        // keeps the middle position of an odd chain from being flipped twice.
        if (i < j) {
            exchange_positions(table, ids, i, j);
            std::swap(signs[i], signs[j]);
            signs[j] = -signs[j];
        }
        signs[i] = -signs[i];
    }
}

int order_contour_curves(double* table, int32_t* ids, int32_t count, int32_t* signs) {
    if (!table || !ids || !signs || count < 2) return -1;
    // First pair: start0-start1, start0-end1, end0-start1, end0-end1; the
    // first smallest wins.
    const double d[4] = {squared_distance(row_start(table, 0), row_start(table, 1)),
                         squared_distance(row_start(table, 0), row_end(table, 1)),
                         squared_distance(row_end(table, 0), row_start(table, 1)),
                         squared_distance(row_end(table, 0), row_end(table, 1))};
    // The index order of d must match the rows of pair_signs below. Index 0 means start meets
    // start, so curve 0 runs backwards and curve 1 as stored: {-1, 1}.
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (d[i] < d[best]) best = i;
    }
    // Written as a negated comparison so that a distance that is not a number also takes the
    // search over the other curves.
    if (!(d[best] <= contour_first_pair_tol)) {
        order_first_pair(table, ids, count, signs);
    } else {
        static const int32_t pair_signs[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
        signs[0] = pair_signs[best][0];
        signs[1] = pair_signs[best][1];
    }
    for (int32_t p = 2; p < count; ++p) {
        const double* j_at = joint_point(table, signs, p - 1);
        const double J[3] = {j_at[0], j_at[1], j_at[2]};
        const double ds = squared_distance(J, row_start(table, p));
        const double de = squared_distance(J, row_end(table, p));
        // The limit is squared: 1e-6 corresponds to a distance of 0.001. A curve that meets the
        // joint keeps its place even if a later one lies nearer, which preserves the listed order
        // where it already works.
        if (std::min(ds, de) <= contour_joint_tol) {
            signs[p] = de > ds ? 1 : -1;
            continue;
        }
        find_next_contour_curve(J, ids, table, p, count, &signs[p]);
        // The gap is measured after the exchange, from the old joint point to the start of the
        // curve just placed. It is the distance a restart has to beat.
        const double gap = squared_distance(J, free_start(table, signs, p));
        if (gap > contour_joint_tol) restart_contour_chain(gap, ids, table, signs, p, count);
    }
    return 0;
}

void reverse_contour_curve(gco_data* slot) {
    if (!slot || !slot->header || !slot->entity) return;
    if (slot->header->entity_type == GCO_PCURVE) {
        with_holder<gco_pcurve>(slot->entity, [](gco_pcurve** holder) { return reverse_edge_pcurve(holder); });
    } else if (slot->header->entity_type == GCO_CONIC) {
        // Kept conics (keep_cntr_form) are chained like the rest: turned round.
        with_holder<gco_conic>(slot->entity, [](gco_conic** holder) {
            reverse_conic(holder);
            return 0;
        });
    } else if (slot->header->entity_type == GCO_STRING) {
        auto* s = static_cast<gco_string*>(slot->entity);
        if (s->num_sections < 1 || !s->sections || !s->sections[0].points) return;
        gco_string_section& sec = s->sections[0];
        // Swapping from both ends inwards leaves the middle point of an odd count in place and
        // does nothing for fewer than two points.
        for (int i = 0, j = sec.num_points - 1; i < j; ++i, --j) {
            for (int k = 0; k < 3; ++k) std::swap(sec.points[3 * i + k], sec.points[3 * j + k]);
        }
    }
}

double orient_contour(gco_data* slots, int32_t* ids, int32_t count, int32_t closed, const double closing[12],
                      const double frame[12], int32_t role) {
    if (!slots || !ids || count < 1 || !frame) return 0.0;
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        // Curves are read in their stored direction and no signs are taken, so backward curves
        // must have been reversed beforehand, or their terms enter with the wrong sign. Negative
        // ids hold no curve and are skipped.
        if (ids[i] >= 0) sum += polyline_term(curve_polyline(slots, ids[i]), frame);
    }
    if (closed != 1 && closing) {
        // Profile end -> its foot -> the start's foot -> profile start.
        const std::vector<double> path = {closing[6], closing[7], closing[8], closing[9], closing[10], closing[11],
                                          closing[3], closing[4], closing[5], closing[0], closing[1],  closing[2]};
        sum += polyline_term(path, frame);
    }
    // For role +1 a counter-clockwise unit square gives -1 and is kept, while a clockwise one
    // gives +1 and is reversed. Role -1 swaps the two outcomes.
    const double result = sum * role;
    if (result > 0.0) {
        // List order and curves must be reversed together, otherwise ends would no longer meet
        // starts. The closing array is read here and not rewritten, so it still describes the
        // order before the reversal.
        std::reverse(ids, ids + count);
        for (int32_t i = 0; i < count; ++i) {
            if (ids[i] >= 0) reverse_contour_curve(&slots[ids[i]]);
        }
        return 0.0;
    }
    return result;
}
