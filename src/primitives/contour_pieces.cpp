/*
 * Turns a list of model curves into separate one-span Bezier pcurves. Both entry points lead to
 * split_curves, which goes through the list twice: curve_can_be_split tests each slot, then the
 * cutting pass builds pieces in list order. The tests must come first because the cutting code
 * dereferences entities and sections without testing them again, and because a trim changes the
 * model. New pieces gather in a local list that reaches the caller only once every curve has
 * succeeded.
 */
#include "primitives/contour_pieces.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "conditioning/pcurve_degree_reduction.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/finite_values.h"
#include "geometry/pcurve_trim.h"

namespace {

// Widens before the arithmetic, so that products such as 3 * idx(n) are formed in size_t and not
// in int32_t.
std::size_t idx(int32_t i) { return static_cast<std::size_t>(i); }

// A Bezier piece of the degree from its degree + 1 points (x, y, z each) and
// the origin they are relative to; null when it cannot be made.
gco_pcurve* make_bezier_piece(int32_t degree, const double* xyz, const double origin[3]) {
    std::vector<double> poles;
    std::vector<double> knots;
    for (int32_t i = 0; i <= degree; ++i)
        poles.insert(poles.end(), {xyz[3 * idx(i)], xyz[3 * idx(i) + 1], xyz[3 * idx(i) + 2], 1.0});
    // A knot vector here has poles + degree - 1 entries: a cubic has 4 poles and the 6 knots 0 0 0
    // 1 1 1.
    knots.assign(idx(degree), 0.0);
    knots.insert(knots.end(), idx(degree), 1.0);
    const double extents[2] = {0.0, 1.0};
    return create_pcurve(702, static_cast<int>(degree), static_cast<int>(degree + 1), poles.data(), knots.data(),
                         origin, 0, extents, 0, 0, 0, 0, 0);
}

void report_unsplittable(int32_t id) { log_error("Error - contour curve %d cannot be split\n", id); }

// Whether the curve of slot id can be cut: a string whose first section holds
// two points, or a pcurve with poles and knots. Reports the curves that cannot.
bool curve_can_be_split(gco_data* model, int32_t id) {
    const int32_t type = slot_entity_type(model, id);
    if (type == 0) {
        report_unsplittable(id);
        return false;
    }
    if (type == GCO_STRING) {
        const auto* string = static_cast<const gco_string*>(model[id].entity);
        // Six numbers are tested because split_string reads just the first two points.
        if (string->num_sections < 1 || !string->sections || string->sections[0].num_points < 2 ||
            !string->sections[0].points || !all_finite(string->sections[0].points, 6)) {
            report_unsplittable(id);
            return false;
        }
        return true;
    }
    if (type == GCO_PCURVE) {
        const auto* curve = static_cast<const gco_pcurve*>(model[id].entity);
        // The knot count is npoints + degree - 1, so a cubic with 5 poles needs 7 finite knots.
        // The poles are tested later, in split_pcurve, after any trim.
        if (curve->npoints < 1 || curve->degree < 1 || curve->npoints < curve->degree + 1 || !curve->points ||
            !curve->knots || !all_finite(curve->origin, 3) ||
            !all_finite(curve->knots, idx(curve->npoints) + idx(curve->degree) - 1)) {
            report_unsplittable(id);
            return false;
        }
        return true;
    }
    log_error("Error - unsupported curve for split contour");
    log_error(" - type %d\n", type);
    return false;
}

// Appends the pieces of the pcurve of slot id (trimmed in place first when its
// trim flag is set). 0; -1 after a message, with the pieces it made freed.
int split_pcurve(gco_data* model, int32_t id, std::vector<gco_pcurve*>* pieces) {
    if (static_cast<const gco_pcurve*>(model[id].entity)->trim_flag) {
        if (with_holder<gco_pcurve>(model[id].entity, [](gco_pcurve** holder) { return trim_pcurve(holder); }) != 0) {
            log_error("Pipe centre line curve cannot be trimmed\n");
            log_error("Error in conversion\n");
            return -1;
        }
    }
    // Fetched after the trim, which works through a pointer to the entity pointer, so a copy taken
    // earlier could be stale.
    const gco_pcurve* curve = static_cast<const gco_pcurve*>(model[id].entity);
    const int32_t n = curve->npoints;
    // Separates the interleaved poles into coordinates and weights: pole 2 is read from points[8]
    // to [11], its x y z go to xyz[6] to [8] and its weight to weights[2].
    std::vector<double> xyz(3 * idx(n));
    std::vector<double> weights(idx(n));
    for (int32_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) xyz[3 * idx(i) + idx(k)] = curve->points[4 * idx(i) + idx(k)];
        weights[idx(i)] = curve->points[4 * idx(i) + 3];
    }
    const int32_t rational = curve->rational > 0 ? 1 : 0;
    std::vector<double> segments;
    int32_t count = 0, degree = 0;
    if (!all_finite(xyz.data(), xyz.size()) ||
        pcurve_to_bezier_segments(xyz.data(), n, curve->degree, curve->knots, rational, weights.data(), segments,
                                  &count, &degree) != 0) {
        report_unsplittable(id);
        return -1;
    }
    // Marks where this curve's pieces begin. On failure only those are freed and cut off the list;
    // the caller then frees the pieces of earlier curves, and no pointer is freed twice.
    const std::size_t first = pieces->size();
    for (int32_t s = 0; s < count; ++s) {
        // The stride uses the degree handed back by the conversion, which can differ from the
        // curve's own. At degree 3 a piece takes 12 numbers, so piece 2 starts at segments[24].
        gco_pcurve* piece = make_bezier_piece(degree, &segments[idx(s) * idx(degree + 1) * 3], curve->origin);
        if (!piece) {
            for (std::size_t k = first; k < pieces->size(); ++k) free_pcurve(&(*pieces)[k]);
            pieces->resize(first);
            report_unsplittable(id);
            return -1;
        }
        pieces->push_back(piece);
    }
    return 0;
}

// The straight piece of a string's first two points.
gco_pcurve* split_string(gco_data* model, int32_t id) {
    const auto* string = static_cast<const gco_string*>(model[id].entity);
    const double* p = string->sections[0].points;
    // Poles are relative to the origin p: points (1, 2, 3) and (4, 6, 3) give poles (0, 0, 0) and
    // (3, 4, 0).
    const double chord[6] = {0.0, 0.0, 0.0, p[3] - p[0], p[4] - p[1], p[5] - p[2]};
    return make_bezier_piece(1, chord, p);
}

// Both splitting operations: per_curve may be null.
int split_curves(int32_t n, const int32_t* ids, gco_data* model, std::vector<int32_t>* per_curve,
                 std::vector<gco_pcurve*>* pieces) {
    // An empty list is valid even with null ids and model, and yields no pieces.
    if (!pieces || n < 0 || (n > 0 && (!ids || !model))) return -1;
    // Every curve is checked before any piece is made.
    for (int32_t i = 0; i < n; ++i)
        if (!curve_can_be_split(model, ids[i])) return -1;

    std::vector<gco_pcurve*> made;
    std::vector<int32_t> counts(idx(n), 0);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = ids[i];
        const std::size_t before = made.size();
        if (slot_entity_type(model, id) == GCO_STRING) {
            gco_pcurve* piece = split_string(model, id);
            if (!piece) {
                report_unsplittable(id);
                free_contour_pieces(&made);
                return -1;
            }
            made.push_back(piece);
        } else if (split_pcurve(model, id, &made) != 0) {
            free_contour_pieces(&made);
            return -1;
        }
        counts[idx(i)] = static_cast<int32_t>(made.size() - before);
    }
    *pieces = std::move(made);
    // Nothing can fail from here on. Pointers already in the caller's list are overwritten, not
    // freed, so a list being reused must go through free_contour_pieces first.
    if (per_curve) *per_curve = std::move(counts);
    return 0;
}

}  // namespace

void free_contour_pieces(std::vector<gco_pcurve*>* pieces) {
    if (!pieces) return;
    for (gco_pcurve*& piece : *pieces)
        if (piece) free_pcurve(&piece);
    pieces->clear();
}

int split_pipe_centre_line(int32_t n, const int32_t* ids, gco_data* model, std::vector<gco_pcurve*>* pieces) {
    return split_curves(n, ids, model, nullptr, pieces);
}

int split_sweep_contour(int32_t n, const int32_t* ids, gco_data* model, std::vector<int32_t>* per_curve,
                        std::vector<gco_pcurve*>* pieces) {
    // Refused here because split_curves takes a null per_curve to mean that no counts are wanted.
    if (!per_curve) return -1;
    return split_curves(n, ids, model, per_curve, pieces);
}
