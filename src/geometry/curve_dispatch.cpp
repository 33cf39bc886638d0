// Curve entity dispatchers (see curve_dispatch.h).
//
// Sections, in order: slot and generator access; dispatch by slot; dispatch by
// generator.
#include "geometry/curve_dispatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "math/bspline_basis.h"
#include "geometry/composite_curves.h"
#include "geometry/conic_conversion.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_inversion.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/slot_entity_copy.h"
#include "geometry/string_eval.h"

namespace {

// ---- Slot and generator access ------------------------------------------------------

// The curve of a slot or a generator: its GCO type and its object; type 0 when
// there is none.
struct Curve {
    // An empty curve keeps type 0, which sends the switches below to their default branch before
    // the null object is used.
    int type = 0;
    void* object = nullptr;
};

// Only negative ids are caught. The table's length is not known here, so the caller must pass an
// id that indexes an existing slot.
Curve slot_curve(const gco_data* slots, int32_t id) {
    Curve c;
    if (slots == nullptr || id < 0) return c;
    const gco_data& slot = slots[id];
    if (slot.header == nullptr || slot.entity == nullptr) return c;
    c.type = slot.header->entity_type;
    c.object = slot.entity;
    return c;
}

// A generator's kind uses the same type codes as a slot header, which is what lets both share the
// functions below.
Curve generator_curve(const gco_generator* generator) {
    Curve c;
    if (generator == nullptr || generator->object == nullptr) return c;
    c.type = generator->kind;
    c.object = generator->object;
    return c;
}

// These casts check nothing; use them only after the type has been tested.
gco_conic* as_conic(const Curve& c) { return static_cast<gco_conic*>(c.object); }
gco_string* as_string(const Curve& c) { return static_cast<gco_string*>(c.object); }
gco_pcurve* as_pcurve(const Curve& c) { return static_cast<gco_pcurve*>(c.object); }

// trim_gco_curve_at: a cut within this fraction of the range from the end it
// would cut off is no cut.
constexpr double kTrimEndFraction = 1e-6;

// The three curve types that slots and generators share; -2 for any other.
constexpr int kNotShared = -2;

// A conic's nonzero status is folded to -1 so that it cannot be taken for kNotShared. The public
// callers fold whatever is left, including kNotShared, to -1.
int eval_points(const Curve& c, int32_t n, const double* params, int32_t flag, double* out) {
    switch (c.type) {
        case GCO_CONIC: return eval_conic(as_conic(c), n, params, flag, out) == 0 ? 0 : -1;
        case GCO_STRING: return eval_string(as_string(c), n, params, flag, out);
        case GCO_PCURVE: return eval_pcurve(as_pcurve(c), n, params, flag, out);
        default: return kNotShared;
    }
}

// Serves the generators only. Slots have their own switch in eval_gco_curve_derivs, because it
// picks another evaluator for pcurves with knots and also handles composite curves.
int eval_derivs(const Curve& c, int32_t n, const double* params, int32_t flag, double* out) {
    switch (c.type) {
        case GCO_CONIC: return eval_conic_derivs(as_conic(c), n, params, flag, out) == 0 ? 0 : -1;
        case GCO_STRING: return eval_string_derivs(as_string(c), n, params, flag, out);
        case GCO_PCURVE: return eval_pcurve_derivs(as_pcurve(c), n, params, flag, out);
        default: return kNotShared;
    }
}

int closest_param(const Curve& c, const double P[3], double foot[3], double* param, double* distance) {
    switch (c.type) {
        case GCO_CONIC: return conic_closest_param(as_conic(c), P, foot, param, distance);
        case GCO_STRING: return string_closest_param(as_string(c), P, foot, param, distance);
        case GCO_PCURVE: return pcurve_closest_param(as_pcurve(c), P, foot, param, distance);
        default: return kNotShared;
    }
}

// A string runs from 0 to 1 whatever its point count, so a parameter is a fraction counted in
// equal shares per span, not by length. Null outputs give -1, not kNotShared, and so cause no
// unsupported type message in the callers.
int extents(const Curve& c, double* start, double* end) {
    if (start == nullptr || end == nullptr) return -1;
    switch (c.type) {
        case GCO_CONIC:
            *start = as_conic(c)->start_angle;
            *end = as_conic(c)->end_angle;
            return 0;
        case GCO_STRING:
            *start = 0.0;
            *end = 1.0;
            return 0;
        case GCO_PCURVE: return get_pcurve_extents(as_pcurve(c), start, end);
        default: return kNotShared;
    }
}

// set_gco_curve_extents and trim_gco_curve_to_range, which differ in the
// pcurve trim only.
int set_range(gco_data* slots, int32_t id, double start, double end, int (*trim)(gco_pcurve**)) {
    const Curve c = slot_curve(slots, id);
    switch (c.type) {
        case GCO_CONIC:
            as_conic(c)->start_angle = start;
            as_conic(c)->end_angle = end;
            return 0;
        case GCO_STRING: {
            gco_string* string = as_string(c);
            const double fractions[2] = {start, end};
            double points[6];
            // Both new ends are evaluated into a separate buffer first, since the stored points
            // they are computed from are overwritten below.
            if (eval_string(string, 2, fractions, 1, points) != 0) return -1;
            gco_string_section& section = string->sections[0];
            if (section.num_points == 2) {
                for (int k = 0; k < 6; ++k) section.points[k] = points[k];
                return 0;
            }
            // A longer string keeps its inner points between the two new
            // ends, in the order the range runs.
            const int32_t L = section.num_points - 1;
            // The range is converted to positions counted in point indices. The slack keeps a
            // stored point that coincides with a new end from being added twice. Example: 5 points
            // cut to [0.25, 0.9] give L = 4, a = 1 and b = 3.6; point 1 equals the new start and
            // is skipped, points 2 and 3 stay, and the result has 4 points.
            const double a = start * L, b = end * L, slack = 1e-12 * L;
            std::vector<double> kept(points, points + 3);
            const int32_t step = a <= b ? 1 : -1;
            // Points 0 and L are not visited, as the ends come from the evaluation. A range given
            // backwards, such as 1 to 0, walks the inner points downwards and so reverses the
            // string.
            for (int32_t i = step > 0 ? 1 : L - 1; i >= 1 && i <= L - 1; i += step) {
                const bool inside = step > 0 ? (i > a + slack && i < b - slack) : (i < a - slack && i > b + slack);
                if (inside) kept.insert(kept.end(), section.points + 3 * i, section.points + 3 * i + 3);
            }
            kept.insert(kept.end(), points + 3, points + 6);
            // The new array is obtained before the old one is released, so a failed allocation
            // leaves the string unchanged.
            double* replaced = static_cast<double*>(gco_calloc(kept.size(), sizeof(double)));
            if (replaced == nullptr) return -1;
            std::memcpy(replaced, kept.data(), kept.size() * sizeof(double));
            std::free(section.points);
            section.points = replaced;
            // At most L - 1 inner points and two ends are kept, which is no more than the former
            // count, so the narrowing cast cannot overflow.
            section.num_points = static_cast<int16_t>(kept.size() / 3);
            return 0;
        }
        case GCO_PCURVE: {
            gco_pcurve* pcurve = as_pcurve(c);
            // The range and flag must be set before the call, since the trim function receives
            // nothing but the curve.
            pcurve->extents[0] = start;
            pcurve->extents[1] = end;
            pcurve->trim_flag = 1;
            const int status = trim(&pcurve);
            // The trim gets the address of the pointer and may replace the object. The slot takes
            // the pointer back even when the status is a failure, so that it does not keep an
            // outdated one.
            slots[id].entity = pcurve;
            return status;
        }
        default: return -1;
    }
}

// Points of the first section of a string.
int32_t string_point_count(const gco_string* s) {
    return s != nullptr && s->num_sections > 0 && s->sections != nullptr ? s->sections[0].num_points : 0;
}

// The two pieces of a string of more than two points cut at fraction t of its
// first section (the other sections stay with the first piece).
int split_long_string(const gco_string* s, double t, gco_string** first, gco_string** second) {
    // Example with 5 points and t = 0.6: x = 2.4, so k = 2 and f = 0.4. The cut point q lies 0.4
    // of the way from point 2 to point 3; the first piece is points 0, 1, 2 and q, the second q, 3
    // and 4.
    const int32_t n = string_point_count(s);
    const double* p = s->sections[0].points;
    const double x = t * (n - 1);
    // The clamp to n - 2 keeps point k + 1 in the array. At t = 1 the last span is used with f =
    // 1.
    const int32_t k = std::min(std::max(static_cast<int32_t>(std::floor(x)), 0), n - 2);
    const double f = x - k;
    double q[3];
    for (int c = 0; c < 3; ++c) q[c] = p[3 * k + c] + f * (p[3 * (k + 1) + c] - p[3 * k + c]);
    std::vector<double> a(p, p + 3 * (k + 1)), b(q, q + 3);
    // When the cut falls on stored point k, the first piece already ends there and q is not added
    // again.
    if (f > 1e-12) a.insert(a.end(), q, q + 3);
    b.insert(b.end(), p + 3 * (k + 1), p + 3 * n);
    // A cut at the very first point leaves a single point in the first piece; q is added so that
    // it still has the two points of a span.
    if (a.size() < 6) a.insert(a.end(), q, q + 3);
    *first = create_string(301, static_cast<int>(a.size() / 3), a.data(), 304);
    *second = create_string(301, static_cast<int>(b.size() / 3), b.data(), 304);
    // The results are either both set or both released, so the caller has nothing to free after
    // -1.
    if (*first != nullptr && *second != nullptr) return 0;
    if (*first != nullptr) free_string(first);
    if (*second != nullptr) free_string(second);
    return -1;
}

}  // namespace

// ---- Dispatch by slot ------------------------------------------------------------------------

int eval_gco_curve(gco_data* slots, int32_t id, int32_t n, const double* params, int32_t flag, double* out) {
    const Curve c = slot_curve(slots, id);
    // A composite curve is handled ahead of the shared dispatch because its evaluator needs the
    // slot table and the id, which a Curve does not carry.
    if (c.type == GCO_COMP_CRV) return eval_comp_crv(slots, id, n, params, flag, out);
    const int status = eval_points(c, n, params, flag, out);
    return status == 0 ? 0 : -1;
}

int eval_gco_curve_derivs(gco_data* slots, int32_t id, int32_t n, const double* params, int32_t flag,
                          double* out) {
    const Curve c = slot_curve(slots, id);
    switch (c.type) {
        case GCO_CONIC: return eval_conic_derivs(as_conic(c), n, params, flag, out) == 0 ? 0 : -1;
        case GCO_STRING: return eval_string_derivs(as_string(c), n, params, flag, out);
        case GCO_PCURVE:
            // With explicit knots the NURBS evaluator is called directly; a pcurve without them
            // goes to the general one.
            if (as_pcurve(c)->knots == nullptr) return eval_pcurve_derivs(as_pcurve(c), n, params, flag, out);
            return eval_nurbs_pcurve_derivs(as_pcurve(c), n, params, flag, out);
        case GCO_COMP_CRV: return eval_comp_crv_derivs(slots, id, n, params, flag, out);
        default: return -1;
    }
}

int gco_curve_end_points(gco_data* slots, int32_t id, double out[6]) {
    const Curve c = slot_curve(slots, id);
    // Conics and strings get their ends by evaluating the fractions 0 and 1 of the range (flag 1).
    const double ends[2] = {0.0, 1.0};
    switch (c.type) {
        case GCO_CONIC:
        case GCO_STRING: return eval_points(c, 2, ends, 1, out) == 0 ? 0 : -1;
        case GCO_PCURVE: return pcurve_end_points(as_pcurve(c), out);
        case GCO_COMP_CRV: return comp_crv_end_points(slots, id, out);
        default: return -1;
    }
}

int split_gco_curve_in_two(gco_data* slots, int32_t id, int32_t new_id) {
    switch (slot_curve(slots, id).type) {
        case GCO_CONIC: return split_conic_in_two(slots, id, new_id);
        case GCO_STRING: return split_string_in_two(slots, id, new_id);
        case GCO_PCURVE: return split_pcurve_in_two(slots, id, new_id);
        default: return -1;
    }
}

// On success curve keeps the part [s, t] and new_id receives [t, e]. Example: a conic running from
// 0 to 3 split at 1 becomes 0 to 1 and 1 to 3. Composite curves are refused.
int surface_edge_split(gco_data* slots, int32_t curve, int32_t new_id, double t) {
    if (slots == nullptr || curve < 0 || new_id < 0 || curve == new_id || !std::isfinite(t)) return -1;
    const int type = slot_entity_type(slots, curve);
    if (type != GCO_CONIC && type != GCO_STRING && type != GCO_PCURVE) return -1;
    double s = 0, e = 0;
    // The cut must lie strictly inside the range, so neither part is empty. A curve whose range
    // runs downwards (s > e) cannot meet this test and is refused.
    if (get_gco_curve_extents(slots, curve, &s, &e) != 0 || !(t > s && t < e)) return -1;

    if (type == GCO_STRING && string_point_count(static_cast<gco_string*>(slots[curve].entity)) > 2) {
        gco_string *first = nullptr, *second = nullptr;
        // Both pieces are built before any slot is touched, so a failure up to the slot copy
        // leaves the curve with its original string.
        if (split_long_string(static_cast<gco_string*>(slots[curve].entity), t, &first, &second) != 0) return -1;
        if (copy_slot_entity_parts(slots, curve, new_id, second) != 0) {
            free_string(&first);
            free_string(&second);
            return -1;
        }
        // The new slot now holds the second piece; the original string is freed only at this point
        // and the first piece takes its place.
        gco_string* old = static_cast<gco_string*>(slots[curve].entity);
        free_string(&old);
        slots[curve].entity = first;
        return 0;
    }

    // The copy functions take the address of a pointer, so the slot's entity is passed through a
    // local one.
    void* holder = slots[curve].entity;
    void* copy = nullptr;
    if (type == GCO_CONIC) copy = copy_conic(reinterpret_cast<gco_conic**>(&holder));
    if (type == GCO_STRING) copy = copy_string(reinterpret_cast<gco_string**>(&holder));
    if (type == GCO_PCURVE) copy = copy_pcurve(reinterpret_cast<gco_pcurve**>(&holder));
    auto free_copy = [&]() {
        if (type == GCO_CONIC) free_conic(reinterpret_cast<gco_conic**>(&copy));
        if (type == GCO_STRING) free_string(reinterpret_cast<gco_string**>(&copy));
        if (type == GCO_PCURVE) free_pcurve(reinterpret_cast<gco_pcurve**>(&copy));
    };
    if (copy == nullptr) return -1;
    // Once this succeeds the copy belongs to the new slot; until then it has to be freed here.
    if (copy_slot_entity_parts(slots, curve, new_id, copy) != 0) {
        free_copy();
        return -1;
    }
    // The new slot is trimmed first, so if that fails the original has not been cut. Both trims
    // start from the full curve, because the copy was taken before either ran.
    if (trim_gco_curve_to_range(slots, new_id, t, e) != 0 || trim_gco_curve_to_range(slots, curve, s, t) != 0) {
        free_gco_entity_slot(slots, new_id);
        set_gco_curve_extents(slots, curve, s, e);
        return -1;
    }
    return 0;
}

int32_t gco_string_spans(gco_data* slots, int32_t id) {
    if (slot_entity_type(slots, id) != GCO_STRING) return 0;
    const auto* string = static_cast<const gco_string*>(slots[id].entity);
    if (string == nullptr || string->num_sections < 1 || string->sections == nullptr) return 0;
    // A string of n points has n - 1 spans; the lower limit turns an empty section into 0 instead
    // of -1.
    return std::max(string->sections[0].num_points - 1, 0);
}

int project_point_to_gco_curve(gco_data* slots, int32_t id, const double P[3], double foot[3], double* param,
                               double* distance) {
    const int status = closest_param(slot_curve(slots, id), P, foot, param, distance);
    return status == 0 ? 0 : -1;
}

int get_gco_curve_extents(gco_data* slots, int32_t id, double* start, double* end) {
    const Curve c = slot_curve(slots, id);
    const int status = extents(c, start, end);
    // An empty slot also arrives here, reported as type 0, and so does a composite curve.
    if (status == kNotShared) {
        log_error("Error in definition of curve extents");
        log_error("- unsupported curve type %d\n", c.type);
        return -1;
    }
    return status == 0 ? 0 : -1;
}

int set_gco_curve_extents(gco_data* slots, int32_t id, double start, double end) {
    return set_range(slots, id, start, end, trim_pcurve);
}

int trim_gco_curve_to_range(gco_data* slots, int32_t id, double start, double end) {
    return set_range(slots, id, start, end, trim_nurbs_pcurve);
}

// Cuts only when x lies in the half next to the end that side names: 0 the start, 1 the end.
// Example with range [0, 10]: x = 3 and side 0 gives [3, 10], x = 7 and side 1 gives [0, 7], while
// x = 7 and side 0 changes nothing. An x outside the range on the chosen side passes the test too
// and widens the range passed on. A return of 0 can therefore mean that nothing was cut, which
// includes unreadable extents.
int trim_gco_curve_at(gco_data* slots, int32_t id, double x, int32_t side) {
    double s = 0.0, e = 0.0;
    if (get_gco_curve_extents(slots, id, &s, &e) != 0) return 0;
    const double half = (e - s) * 0.5, eps = (e - s) * kTrimEndFraction;
    if (side == 0 && x < s + half && std::fabs(s - x) > eps) return trim_gco_curve_to_range(slots, id, x, e);
    if (side == 1 && x > e - half && std::fabs(e - x) > eps) return trim_gco_curve_to_range(slots, id, s, x);
    return 0;
}

void reverse_gco_curve(gco_data* slot) {
    if (slot == nullptr || slot->header == nullptr || slot->entity == nullptr) return;
    switch (slot->header->entity_type) {
        case GCO_CONIC: {
            gco_conic* conic = static_cast<gco_conic*>(slot->entity);
            reverse_conic(&conic);
            break;
        }
        case GCO_STRING: {
            gco_string* string = static_cast<gco_string*>(slot->entity);
            reverse_string(&string);
            break;
        }
        case GCO_PCURVE: {
            gco_pcurve* pcurve = static_cast<gco_pcurve*>(slot->entity);
            reverse_pcurve(&pcurve);
            break;
        }
        // Other types, composite curves among them, stay as they are and no message is given.
        default: break;
    }
}

// ---- Dispatch by generator ------------------------------------------------------------------------

int generator_eval(const gco_generator* generator, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_points(generator_curve(generator), n, params, flag, out) == 0 ? 0 : -1;
}

bool generator_holds_curve(const gco_generator* generator) {
    // A null or empty generator has type 0 and so gives false, which makes this usable as a check
    // before the other generator functions.
    const int type = generator_curve(generator).type;
    return type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE;
}

int generator_eval_derivs(const gco_generator* generator, int32_t n, const double* params, int32_t flag,
                          double* out) {
    return eval_derivs(generator_curve(generator), n, params, flag, out) == 0 ? 0 : -1;
}

int generator_closest_param(const gco_generator* generator, const double P[3], double foot[3], double* param,
                            double* distance) {
    return closest_param(generator_curve(generator), P, foot, param, distance) == 0 ? 0 : -1;
}

int get_generator_extents(const gco_generator* generator, double* start, double* end) {
    const Curve c = generator_curve(generator);
    const int status = extents(c, start, end);
    if (status == kNotShared) {
        log_error("Error in definition of generator extents");
        // The kind is read from the generator itself, so one that has a kind but no object is
        // reported with that kind.
        log_error("- unsupported generator curve type %d\n", generator != nullptr ? generator->kind : 0);
        return -1;
    }
    return status == 0 ? 0 : -1;
}

// On success the caller owns a new pcurve; the generator's own curve is not handed out. On entry
// the result is cleared, so failures in this function leave it null.
int generator_to_pcurve(const gco_generator* generator, gco_pcurve** result) {
    if (result == nullptr) return -1;
    *result = nullptr;
    const Curve c = generator_curve(generator);
    switch (c.type) {
        case GCO_CONIC: return conic_to_nurbs_pcurve(as_conic(c), result);
        case GCO_STRING: return string_to_pcurve(as_string(c), result);
        case GCO_PCURVE: break;
        default: return -1;
    }
    gco_pcurve* source = as_pcurve(c);
    gco_pcurve* copy = copy_pcurve(&source);
    if (copy == nullptr) return -1;
    if (copy->type == 's' || copy->type == 'z') {
        // The knot count follows the rule degree + npoints - 1: degree 3 with 7 points needs 9
        // knots.
        const int32_t count = copy->degree + copy->npoints - 1;
        auto knots = static_cast<double*>(gco_calloc(static_cast<std::size_t>(count), sizeof(double)));
        if (knots == nullptr || make_clamped_knots(copy->degree, count, knots) != 0) {
            std::free(knots);
            free_pcurve(&copy);
            return -1;
        }
        // The old knots are released only after the new ones have been built, and from here the
        // copy owns the new array.
        std::free(copy->knots);
        copy->knots = knots;
        copy->type = 'n';
        copy->trim_flag = 0;
        // The extents must match the new knot vector, so they are set to its first and last
        // values.
        copy->extents[0] = knots[0];
        copy->extents[1] = knots[count - 1];
        copy->uniform = copy->rational = copy->closed = copy->iges_type = copy->planar = 0;
    }
    *result = copy;
    return 0;
}
