// String evaluation, edits, nearest point and conversion (forms in string_eval.h).
//
// Sections, in order: section checks and span choice; evaluation; reversal
// and splitting; nearest point and line; conversion and length.
#include "geometry/string_eval.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/lines_planes.h"
#include "geometry/slot_entity_copy.h"
#include "math/geometry_tolerances.h"
#include "math/vector_math.h"

namespace {

// ---- Section checks and span choice ---------------------------------------------

// A section whose count promises points it does not have is unusable.
bool section_consistent(const gco_string_section& section) {
    // An empty section may have a null points array, so passing this check does not mean there is
    // a point to read. Callers that need points also test the count.
    return section.num_points >= 0 && (section.num_points == 0 || section.points != nullptr);
}

// The first section when it can be evaluated: at least two points, present.
const gco_string_section* evaluable_first_section(const gco_string* string) {
    if (string == nullptr || string->num_sections < 1 || string->sections == nullptr) return nullptr;
    const gco_string_section* section = &string->sections[0];
    if (!section_consistent(*section) || section->num_points < 2) return nullptr;
    return section;
}

// Every parameter is checked before eval_section writes anything, so one bad value in the middle
// of the array leaves out untouched. With n = 0 both arrays may be null, and the call succeeds
// without doing any work.
bool eval_args_ok(int32_t n, const double* params, const double* out) {
    if (n < 0) return false;
    if (n > 0 && (params == nullptr || out == nullptr)) return false;
    for (int32_t i = 0; i < n; ++i) {
        if (!std::isfinite(params[i])) return false;
    }
    return true;
}

// Span and local value of the native value s on a section of last index L
// (>= 1): span 0 below 1, floor(s) up to L, L - 1 from L on. Comparisons are
// made in double, so no conversion overflows.
void choose_span(double s, int32_t L, int32_t* span, double* u) {
    // With L = 3, s = -0.5 gives span 0 and u = -0.5, s = 2.25 gives span 2 and u = 0.25, s = 3
    // gives span 2 and u = 1, and s = 4 gives span 2 and u = 2. With L = 1 both outer branches
    // give span 0.
    int32_t k;
    if (s < 1.0) {
        k = 0;
    } else if (s < static_cast<double>(L)) {
        k = static_cast<int32_t>(std::floor(s));
    } else {
        k = L - 1;
    }
    *span = k;
    *u = s - k;
}

// One body serves both evaluators, so the point and derivative versions cannot differ in their
// choice of span.
template <bool WithDerivative>
int eval_section(const gco_string* string, int32_t n, const double* params, int32_t flag, double* out) {
    const gco_string_section* section = evaluable_first_section(string);
    if (section == nullptr || !eval_args_ok(n, params, out)) return -1;
    const int32_t L = section->num_points - 1;
    const std::size_t stride = WithDerivative ? 6 : 3;
    for (int32_t i = 0; i < n; ++i) {
        // With L = 4 and flag 1, t = 0.625 becomes s = 2.5, the middle of the third span, however
        // long the other spans are.
        double s = (flag == 1) ? params[i] * L : params[i];
        int32_t span;
        double u;
        choose_span(s, L, &span, &u);
        // choose_span returns at most L - 1, so b is at most the last point and the read stays
        // inside the array even for extrapolated parameters.
        const double* a = section->points + 3 * static_cast<std::size_t>(span);
        const double* b = a + 3;
        double* p = out + stride * static_cast<std::size_t>(i);
        for (int k = 0; k < 3; ++k) p[k] = (1.0 - u) * a[k] + u * b[k];
        if (WithDerivative) {
            // The derivative is constant along a span and jumps at the points. At an interior
            // point it belongs to the span that starts there, at the last point to the span that
            // ends there.
            for (int k = 0; k < 3; ++k) p[3 + k] = b[k] - a[k];
        }
    }
    return 0;
}

}  // namespace

// ---- Evaluation ---------------------------------------------------------------------

int eval_string(const gco_string* string, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_section<false>(string, n, params, flag, out);
}

int eval_string_derivs(const gco_string* string, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_section<true>(string, n, params, flag, out);
}

// ---- Reversal and splitting ----------------------------------------------------------

void reverse_string(gco_string** holder) {
    if (holder == nullptr || *holder == nullptr) return;
    gco_string* string = *holder;
    if (string->num_sections < 1 || string->sections == nullptr) return;
    gco_string_section& section = string->sections[0];
    if (!section_consistent(section)) return;
    const int32_t count = section.num_points;
    // Swapping stops at the middle: of five points, 0 and 4 then 1 and 3 change places and point 2
    // stays. An empty section or a single point gives no pass. Afterwards the point at native
    // parameter s is found at L - s.
    for (int32_t i = 0; i < count - 1 - i; ++i) {
        double* a = section.points + 3 * static_cast<std::size_t>(i);
        double* b = section.points + 3 * static_cast<std::size_t>(count - 1 - i);
        for (int k = 0; k < 3; ++k) swap_doubles(&a[k], &b[k]);
    }
}

int split_string_in_two(gco_data* slots, int32_t id, int32_t new_id) {
    if (!slot_holds_type(slots, id, new_id, GCO_STRING)) return -1;
    gco_string* first = static_cast<gco_string*>(slots[id].entity);
    // The midpoint below reads and writes points 0 and 1, so a shorter first section has to be
    // refused before anything is copied.
    if (evaluable_first_section(first) == nullptr) return -1;
    gco_string* second = copy_string(&first);
    if (second == nullptr || evaluable_first_section(second) == nullptr) {
        if (second) free_string(&second);
        return -1;
    }
    // Everything that can fail comes before the first point is changed, which keeps the source
    // string whole on an error. The copy is freed here only when this call fails.
    if (copy_slot_entity_parts(slots, id, new_id, second) != 0) {
        free_string(&second);
        return -1;
    }
    double* p = first->sections[0].points;
    double* q = second->sections[0].points;
    for (int k = 0; k < 3; ++k) {
        // The midpoint must be taken before p[3 + k] is overwritten, since that is one of its two
        // inputs. End points at x = 0 and x = 10 leave the first string ending its first span at 5
        // and the second starting at 5.
        double middle = 0.5 * (p[k] + p[3 + k]);
        p[3 + k] = middle;
        q[k] = middle;
    }
    return 0;
}

// ---- Nearest point and line ---------------------------------------------------------

int string_closest_param(const gco_string* string, const double P[3], double foot[3], double* param,
                         double* distance) {
    if (string == nullptr || P == nullptr || foot == nullptr || param == nullptr || distance == nullptr) return -1;
    if (string->num_sections <= 0 || string->sections == nullptr) return -1;
    for (int32_t g = 0; g < string->num_sections; ++g) {
        if (!section_consistent(string->sections[g])) return -1;
    }
    const bool one_section = string->num_sections == 1;
    double best = 1e10;
    // The negative start value keeps the corner test below from holding on the very first span,
    // which has no span before it.
    double previous_t = -1.0;
    int32_t counter = 0;
    // The best result is gathered in locals because a later span can still fail to project, and
    // the caller's outputs must then stay unwritten.
    double best_foot[3] = {0.0, 0.0, 0.0};
    double best_param = 0.0;
    for (int32_t g = 0; g < string->num_sections; ++g) {
        const gco_string_section& section = string->sections[g];
        for (int32_t k = 1; k < section.num_points; ++k) {
            const double* a = section.points + 3 * static_cast<std::size_t>(k - 1);
            const double* b = a + 3;
            double on_line[3], t = 0.0, d = 0.0;
            if (point_line_projection(a, b, P, 3, on_line, &t, &d) != 0) return -1;
            // The comparison is strict, so of two spans at equal distance the earlier one is kept.
            if (d < best) {
                // The last alternative lets a one-section string act as an endless line at both
                // ends: on three points, t = 1.5 on the second span gives parameter 2.5.
                // srevolution_line_start_point relies on this when P lies past either point of the
                // axis.
                bool accept = (t >= 0.0 && t <= 1.0) || (t <= 0.0 && previous_t > 0.0) ||
                              (one_section && ((k == 1 && t < 0.0) || (k == section.num_points - 1 && t > 1.0)));
                if (accept) {
                    best = d;
                    best_param = counter + t;
                    copy_vector3(on_line, best_foot);
                }
            }
            // This is recorded for rejected spans too, and it carries over from one section to the
            // next.
            previous_t = t;
            // Spans are counted, not points: after a section of three points, the next section
            // starts at parameter 2, the same value as the end of the first.
            ++counter;
        }
    }
    // A best distance still at its start value means no span was accepted. Accepted distances of
    // 9e9 or more are refused as well.
    if (!(best < 9e9)) return -1;
    copy_vector3(best_foot, foot);
    *param = best_param;
    *distance = best;
    return 0;
}

int project_point_on_string(const gco_string* string, const double P[3], double foot[3], double* param,
                            double* distance) {
    return string_closest_param(string, P, foot, param, distance);
}

int string_line_direction(const gco_string* string, double points[6], double direction[3]) {
    if (string == nullptr || points == nullptr || direction == nullptr) return -1;
    if (string->num_sections != 1 || string->sections == nullptr) return -1;
    const gco_string_section& section = string->sections[0];
    // srevolution_generator_axis_crossing treats the string as one straight line with fractions 0
    // and 1 at its points, so a third point cannot be allowed.
    if (section.num_points != 2 || section.points == nullptr) return -1;
    const double* p = section.points;
    double d[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
    // The points are handed back as well because the unit direction loses the length, which
    // srevolution_generator_axis_crossing needs to turn distances into fractions. They are already
    // written when normalising fails.
    for (int k = 0; k < 6; ++k) points[k] = p[k];
    copy_vector3(d, direction);
    if (normalise_vector(direction) != 0) {
        log_error("ERROR: string length too small (< 0. 0000000001) - not processed\n");
        return -1;
    }
    return 0;
}

// ---- Conversion and length ------------------------------------------------------------

namespace {

// Degree-1 NURBS pcurve through n points (3 doubles each), knots 0 .. n - 1.
gco_pcurve* polyline_pcurve(const double* xyz, int32_t n) {
    std::vector<double> points(4 * static_cast<std::size_t>(n));
    std::vector<double> knots(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        for (int k = 0; k < 3; ++k) points[4 * at + k] = xyz[3 * at + k];
        points[4 * at + 3] = 1.0;
        // Point i gets knot i, so four points give knots 0 to 3 and extents 0 to 3, and a
        // parameter of 1.5 means halfway between points 1 and 2.
        knots[i] = static_cast<double>(i);
    }
    const double origin[3] = {0.0, 0.0, 0.0};
    const double extents[2] = {0.0, static_cast<double>(n - 1)};
    return create_pcurve(702, 1, static_cast<int>(n), points.data(), knots.data(), origin, 0, extents, 0, 0, 0, 0,
                         0);
}

}  // namespace

int string_to_pcurve(const gco_string* string, gco_pcurve** result) {
    if (result == nullptr) return -1;
    *result = nullptr;
    const gco_string_section* section = evaluable_first_section(string);
    if (section == nullptr) return -1;
    *result = polyline_pcurve(section->points, section->num_points);
    return *result != nullptr ? 0 : -1;
}

int string_to_polyline_pcurve(const gco_string* string, gco_pcurve** result) {
    if (result == nullptr) return -1;
    *result = nullptr;
    if (string == nullptr || string->num_sections < 1 || string->sections == nullptr) return -1;
    std::vector<double> xyz;
    for (int32_t s = 0; s < string->num_sections; ++s) {
        const gco_string_section& section = string->sections[s];
        if (!section_consistent(section)) return -1;
        for (int32_t i = 0; i < section.num_points; ++i) {
            const double* p = section.points + 3 * static_cast<std::size_t>(i);
            // Only the first point of a section is compared, with the last point kept so far.
            // Repeated points inside a section stay, so the parameters there do not shift.
            // Sections at x = 0, 1, 2 and x = 2, 3 give four points with knots 0 to 3, matching
            // the parameters of string_closest_param. Sections that do not touch are bridged by an
            // extra span.
            if (i == 0 && !xyz.empty()) {
                const double* before = xyz.data() + xyz.size() - 3;
                double squared = 0.0;
                for (int k = 0; k < 3; ++k) squared += (p[k] - before[k]) * (p[k] - before[k]);
                if (squared < geom_tol::projection_min_squared_length) continue;
            }
            xyz.insert(xyz.end(), p, p + 3);
        }
    }
    const std::size_t n = xyz.size() / 3;
    // The count is tested while still a size_t, before it is narrowed to int32_t.
    if (n < 2 || n > 32767) return -1;
    *result = polyline_pcurve(xyz.data(), static_cast<int32_t>(n));
    return *result != nullptr ? 0 : -1;
}

int string_length(const gco_string* string, double* length) {
    if (string == nullptr || length == nullptr) return -1;
    double sum = 0.0;
    if (string->num_sections >= 1 && string->sections != nullptr) {
        const gco_string_section& section = string->sections[0];
        if (!section_consistent(section)) return -1;
        // Points (0,0,0), (3,0,0) and (3,4,0) add 3 and 4 to give 7. With fewer than two points
        // the loop does not run and the sum stays 0.
        for (int32_t k = 1; k < section.num_points; ++k) {
            double piece = 0.0;
            vector_distance(section.points + 3 * static_cast<std::size_t>(k - 1),
                            section.points + 3 * static_cast<std::size_t>(k), &piece);
            sum += piece;
        }
    }
    *length = sum;
    return 0;
}
