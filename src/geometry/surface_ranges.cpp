// Surface parameter ranges, closure and degenerate sides (forms in
// surface_ranges.h).
//
// Sections, in order: helpers; psurfaces; generator ranges and swept
// surfaces; ruled surfaces; quadrics; the dispatcher.
#include "geometry/surface_ranges.h"

#include <cmath>
#include <cstddef>

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_dispatch.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_edit.h"
#include "geometry/psurface_edit.h"
#include "geometry/psurface_knots.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_tolerances.h"
#include "math/vector_math.h"

namespace {

// Computes, for each surface type, the parameter range together with either the pole codes or the
// closure flags. Swept surfaces take their u range from a generator curve through two shared
// helpers, one for the plain range and one that also tests closure, while the torus routines share
// one case analysis of its radii. The dispatcher at the end reads the entity type from a slot and
// forwards to the pole routine of that type, or writes a fixed box where nothing has to be
// measured. Results are recomputed on each call except for psurfaces, whose pole codes are stored
// in the entity and returned from there afterwards. Range and default codes are mostly written
// before the geometry is examined, so a failed evaluation still leaves usable outputs.
constexpr double kPi = 3.14159265358979323846;
constexpr double kUnbounded = surf_tol::unbounded_parameter;

inline void set_range(double range[4], double u0, double v0, double u1, double v1) {
    range[0] = u0;
    range[1] = v0;
    range[2] = u1;
    range[3] = v1;
}

// ---- Psurfaces ------------------------------------------------------------------------

inline const double* P(const gco_psurface* s, int32_t r, int32_t c) { return s->rows[r] + 4 * static_cast<std::size_t>(c); }

// Equal within t, coordinate by coordinate (NaN differs).
inline bool same_point(const double* a, const double* b, double t) {
    return std::fabs(a[0] - b[0]) <= t && std::fabs(a[1] - b[1]) <= t && std::fabs(a[2] - b[2]) <= t;
}

// Every point of column c from row 1 on equals row 0's within t.
bool column_collapsed(const gco_psurface* s, int32_t c, double t) {
    // Starts at row 1 because row 0 is the reference; a net with a single row therefore counts
    // every column as collapsed.
    for (int32_t r = 1; r < s->nrows; ++r) {
        if (!same_point(P(s, r, c), P(s, 0, c), t)) return false;
    }
    return true;
}

bool row_collapsed(const gco_psurface* s, int32_t r, double t) {
    // The mirror of column_collapsed: the first column is the reference, and a net with a single
    // column counts every row as collapsed.
    for (int32_t c = 1; c < s->ncols; ++c) {
        if (!same_point(P(s, r, c), P(s, r, 0), t)) return false;
    }
    return true;
}

// ---- Generator ranges ------------------------------------------------------------------

// Range of a swept surface's generator curve (see the header).
void generator_range(const gco_generator* g, double* lo, double* hi) {
    *lo = 0.0;
    *hi = 1.0;
    // The defaults 0 to 1 stay in force for a missing curve and also for a string, which matches
    // neither kind below.
    if (g == nullptr || g->object == nullptr) return;
    if (g->kind == GCO_CONIC) {
        const gco_conic* c = static_cast<const gco_conic*>(g->object);
        *lo = c->start_angle;
        *hi = c->end_angle;
    } else if (g->kind == GCO_PCURVE) {
        const gco_pcurve* c = static_cast<const gco_pcurve*>(g->object);
        // Forms other than 'n' have unit spacing, one step per span: 7 points of degree 3 give the
        // range 0 to 4.
        if (c->type != 'n') {
            *lo = 0.0;
            *hi = c->npoints - c->degree;
        } else if (c->trim_flag == 1) {
            *lo = c->extents[0];
            *hi = c->extents[1];
        } else if (c->knots != nullptr && c->npoints >= 1) {
            *lo = c->knots[0];
            *hi = c->knots[c->npoints - 1];
        }
    }
}

// u closure and range of a generator with tolerance tol.
void generator_closure(const gco_generator* g, double tol, int32_t* closed, double* lo, double* hi) {
    *closed = 0;
    *lo = 0.0;
    *hi = 1.0;
    // Flag and range are already set, so callers may use lo and hi without checking whether a
    // curve exists.
    if (g == nullptr || g->object == nullptr) return;
    if (g->kind == GCO_CONIC) {
        const gco_conic* c = static_cast<const gco_conic*>(g->object);
        *lo = c->start_angle;
        *hi = c->end_angle;
        // The span is signed, so only an end angle one full turn above the start counts: 1 to 1 +
        // 2 pi closes, but 2 pi down to 0 gives a difference of -4 pi and stays open.
        if ((c->type == 'a' || c->type == 'e') && std::fabs(c->end_angle - c->start_angle - 2 * kPi) < tol)
            *closed = 1;
    } else if (g->kind == GCO_PCURVE) {
        // The range comes from the extents for every pcurve form, whereas generator_range looks at
        // form, trimming and knots. The u range returned with a closure flag can therefore differ
        // from the one returned with pole codes.
        const gco_pcurve* c = static_cast<const gco_pcurve*>(g->object);
        *lo = c->extents[0];
        *hi = c->extents[1];
        // A trimmed curve is never reported closed, because its end control points need not be the
        // ends of the part in use. Points are four doubles apart and only the first three are
        // compared.
        if (c->trim_flag == 0 && c->points != nullptr && c->npoints >= 1 &&
            same_point(c->points, c->points + 4 * static_cast<std::size_t>(c->npoints - 1), tol))
            *closed = 1;
    }
}

// ---- Quadrics -------------------------------------------------------------------------------

// Apex parameter of a cone that is not a cylinder.
inline double cone_apex(const gco_cone* s) { return -s->radius / std::sin(s->cone_angle); }

inline bool cone_is_cylinder(const gco_cone* s) {
    // Written as a negated comparison so that a NaN angle also counts as a cylinder. Callers test
    // this before cone_apex, which would divide by sin(0) for a zero angle.
    return !(std::fabs(s->cone_angle) >= surf_tol::cone_min_angle);
}

// u range and u code of a torus with tolerance t; the u closure as well.
void torus_u(const gco_torus* s, double t, double* hi, double* lo, int32_t* code, int32_t* closed) {
    // Note the parameter order: hi comes before lo. The closure flag and the code are independent,
    // since a tube that just touches the axis has poles at both ends and is still closed in u.
    const double R = s->major_radius, r = s->minor_radius;
    // The ring test comes first, so the tolerance below only matters when R is at or under r. With
    // R = 3 and r = 1 the result is 0 to 2 pi, no poles, closed.
    if (R > r) {
        *lo = 0.0;
        *hi = 2 * kPi;
        *code = 0;
        *closed = 1;
    } else if (std::fabs(R - r) < t * R) {
        *lo = -kPi;
        *hi = kPi;
        *code = 3;
        *closed = 1;
    } else {
        // The tube crosses the axis; the part beyond it is cut off at the angle
        // where the tube meets the axis.
        const double theta = torus_cut_angle(R, r);
        *lo = -theta;
        *hi = theta;
        *code = 3;
        *closed = 0;
    }
}

}  // namespace

double torus_cut_angle(double R, double r) {
    // A cosine outside [-1, 1] (no tube, or a negative major radius beyond the
    // tube) is clamped, so the angle is always a number.
    double c = r > 0.0 ? -R / r : -1.0;
    // The negated test also catches NaN, which then gives pi like a missing tube. For an ordinary
    // case, R = 1 and r = 2 give c = -0.5 and an angle of 2 pi / 3, so u runs over about -2.094 to
    // 2.094.
    if (!(c >= -1.0)) c = -1.0;
    if (c > 1.0) c = 1.0;
    return std::acos(c);
}

// ---- Psurfaces ---------------------------------------------------------------------------

void psurface_knot_range(const gco_psurface* s, double range[4]) {
    if (s == nullptr || range == nullptr) return;
    // Each direction stores count + degree - 1 knots, without an extra knot at either end: 4
    // columns of degree 3 have 6 knots, and the last one is at index 5.
    const int32_t nu = s->ncols + s->udegree - 1, nv = s->nrows + s->vdegree - 1;
    if (s->type == 'n' && s->uknots != nullptr && s->vknots != nullptr && nu >= 1 && nv >= 1) {
        set_range(range, s->uknots[0], s->vknots[0], s->uknots[nu - 1], s->vknots[nv - 1]);
    } else {
        // Also the fallback for form 'n' when a knot vector is missing or its count is not
        // positive; 4 columns of degree 3 then give u from 0 to 1.
        set_range(range, 0.0, 0.0, s->ncols - s->udegree, s->nrows - s->vdegree);
    }
}

void get_psurface_degenerate_sides(gco_psurface* s, double t, int32_t* u_code, int32_t* v_code, double range[4]) {
    if (s == nullptr || u_code == nullptr || v_code == nullptr || range == nullptr) return;
    // The range is written before the cache and the net are looked at, so every return below
    // leaves it filled in.
    psurface_knot_range(s, range);
    // Undoes the packing at the end of this function. A stored 14 gives 13 % 4 = 1 for u and 13 /
    // 4 = 3 for v. Code that changes the net has to set the field back to 0, or the old codes keep
    // coming back.
    if (s->degenerate_sides > 0) {
        *u_code = (s->degenerate_sides - 1) % 4;
        *v_code = (s->degenerate_sides - 1) / 4;
        return;
    }
    *u_code = 0;
    *v_code = 0;
    // Returning here leaves the cache at unknown, so a later call with a readable net still
    // measures it.
    if (!psurface_net_ok(s)) return;
    const int32_t nc = s->ncols, nr = s->nrows;
    bool u_start = column_collapsed(s, 0, t);
    // Without the count test, a net of one column would have the same column reported as both
    // start and end.
    bool u_end = nc > 1 && column_collapsed(s, nc - 1, t);
    bool v_start = row_collapsed(s, 0, t);
    bool v_end = nr > 1 && row_collapsed(s, nr - 1, t);

    // A direction whose every column (row) collapses is a curve, not poles.
    const double t5 = surf_tol::whole_net_factor * t;
    if (u_start || u_end) {
        bool some_differs = false;
        // Looks only at the columns not already found collapsed and stops at the first one that
        // spreads out. With two columns, both collapsed, the loop is empty, nothing differs, and
        // both findings are cleared: such a net is just a line.
        for (int32_t c = u_start ? 1 : 0; c <= (u_end ? nc - 2 : nc - 1) && !some_differs; ++c)
            some_differs = !column_collapsed(s, c, t5);
        if (!some_differs) u_start = u_end = false;
    }
    if (v_start || v_end) {
        bool some_differs = false;
        // Same search over the rows. The wider tolerance t5 keeps a row that is only slightly
        // larger than a point from counting as real extent.
        for (int32_t r = v_start ? 1 : 0; r <= (v_end ? nr - 2 : nr - 1) && !some_differs; ++r)
            some_differs = !row_collapsed(s, r, t5);
        if (!some_differs) v_start = v_end = false;
    }
    *u_code = (u_start ? 1 : 0) + (u_end ? 2 : 0);
    *v_code = (v_start ? 1 : 0) + (v_end ? 2 : 0);
    // The added 1 keeps "measured, no poles" (stored as 1) apart from "unknown" (0). Codes u 1 and
    // v 3 are stored as 4 * 3 + 1 + 1 = 14. The tolerance of this first measurement is not
    // recorded.
    s->degenerate_sides = static_cast<int16_t>(4 * *v_code + *u_code + 1);
}

void get_psurface_degenerate_sides_1e6(gco_psurface* s, int32_t* u_code, int32_t* v_code, double range[4]) {
    get_psurface_degenerate_sides(s, surf_tol::psurface_pole_1e6, u_code, v_code, range);
}

void psurface_param_range(gco_psurface* s, int32_t* uclosed, int32_t* vclosed, double range[4]) {
    get_psurface_closure_tol(s, surf_tol::psurface_closure, uclosed, vclosed, range);
}

// ---- Swept surfaces ---------------------------------------------------------------------------

void srevolution_range(const gco_srevolution* s, double range[4]) {
    if (s == nullptr || range == nullptr) return;
    double lo, hi;
    // lo and hi are set even for a missing generator, which gives u from 0 to 1.
    generator_range(s->generator, &lo, &hi);
    set_range(range, lo, s->start_angle, hi, s->end_angle);
}

void srevolution_range_info(const gco_srevolution* s, int32_t* uclosed, int32_t* vclosed, double range[4]) {
    if (s == nullptr || uclosed == nullptr || vclosed == nullptr || range == nullptr) return;
    double lo, hi;
    // Sets the u flag as well as lo and hi, so only v is left to decide from the two angles.
    generator_closure(s->generator, surf_tol::srevolution_closure, uclosed, &lo, &hi);
    set_range(range, lo, s->start_angle, hi, s->end_angle);
    *vclosed = std::fabs(s->end_angle - s->start_angle - 2 * kPi) < surf_tol::srevolution_closure ? 1 : 0;
}

void get_srevolution_degenerate_sides(const gco_srevolution* s, double t, int32_t* u_code, int32_t* v_code,
                                      double range[4]) {
    if (s == nullptr || u_code == nullptr || v_code == nullptr || range == nullptr) return;
    *u_code = 0;
    *v_code = 0;
    // Must come before the axis checks, both because their early return relies on the range being
    // written and because the generator is evaluated at its u ends below.
    srevolution_range(s, range);
    const gco_string* axis = s->axis;
    if (axis == nullptr || axis->num_sections < 1 || axis->sections == nullptr ||
        axis->sections[0].num_points < 2 || axis->sections[0].points == nullptr)
        return;
    const double* A = axis->sections[0].points;
    // Axis points are packed three doubles each, so the second point starts at offset 3.
    const double* B = A + 3;
    const double params[2] = {range[0], range[2]};
    double ends[6];
    // On failure the codes stay 0 and the range already written remains valid.
    if (generator_eval(s->generator, 2, params, 0, ends) != 0) return;
    for (int e = 0; e < 2; ++e) {
        double foot[3], at = 0.0, distance = 0.0;
        // A failed projection skips only that end; the other end can still be reported as a pole.
        if (point_line_projection(A, B, ends + 3 * e, 3, foot, &at, &distance) != 0) continue;
        // Each end adds its own bit: distances 0 and 2 give code 1, and both at 0 give code 3. The
        // comparison is strict, so a tolerance of 0 finds no poles.
        if (distance < t) *u_code += e == 0 ? 1 : 2;
    }
}

void tcyl_param_range(const gco_tcylinder* s, double range[4]) {
    if (s == nullptr || range == nullptr) return;
    double lo, hi;
    generator_range(s->generator, &lo, &hi);
    // The generator supplies only u; v comes straight from the two bounds of the surface, which
    // are passed on in stored order.
    set_range(range, lo, s->low_bound, hi, s->high_bound);
}

void tcyl_range_info(const gco_tcylinder* s, int32_t* uclosed, double range[4]) {
    if (s == nullptr || uclosed == nullptr || range == nullptr) return;
    double lo, hi;
    // There is no v flag among the outputs, so a caller that needs one has to supply the 0 itself.
    generator_closure(s->generator, surf_tol::tcylinder_closure, uclosed, &lo, &hi);
    set_range(range, lo, s->low_bound, hi, s->high_bound);
}

// ---- Ruled surfaces ------------------------------------------------------------------------------

namespace {

// Length of a generator's curve; 1 when it cannot be measured.
double generator_length(const gco_generator* g) {
    double length = 1.0;
    if (g == nullptr || g->object == nullptr) return length;
    // Starting from a failure status makes unknown generator kinds take the same way out as a
    // failed measurement.
    int status = -1;
    switch (g->kind) {
        case GCO_CONIC: status = conic_length(static_cast<const gco_conic*>(g->object), &length); break;
        case GCO_STRING: status = string_length(static_cast<const gco_string*>(g->object), &length); break;
        case GCO_PCURVE: status = pcurve_length(static_cast<gco_pcurve*>(g->object), &length); break;
        default: break;
    }
    // The status is tested instead of returning length directly, because a failed call may have
    // changed it.
    return status == 0 ? length : 1.0;
}

// Whether generator_length(g) < t. A pcurve's length (the costly one) is
// only measured when a bound does not settle it; with t at most 1 the answer
// is the same when the length cannot be measured (1 then stands for it).
bool generator_shorter_than(const gco_generator* g, double t) {
    if (g != nullptr && g->object != nullptr && g->kind == GCO_PCURVE && t <= 1.0) {
        int32_t reaches = 0;
        return pcurve_length_reaches(static_cast<gco_pcurve*>(g->object), t, &reaches) == 0 && reaches == 0;
    }
    return generator_length(g) < t;
}

}  // namespace

void get_rsurface_degenerate_sides(gco_rsurface* s, double t, int32_t* u_code, int32_t* v_code, double range[4]) {
    if (s == nullptr || u_code == nullptr || v_code == nullptr || range == nullptr) return;
    set_range(range, 0.0, 0.0, 1.0, 1.0);
    *u_code = 0;
    *v_code = 0;
    // A missing curve array makes both generators null; each then counts as length 1, so with t at
    // most 1 no v pole is reported.
    const gco_generator* g1 = s->curves != nullptr ? s->curves[0] : nullptr;
    const gco_generator* g2 = s->curves != nullptr ? s->curves[1] : nullptr;
    // The v poles come from curve lengths, not from corner distances: a closed rail has coinciding
    // ends without being a point.
    if (generator_shorter_than(g1, t)) *v_code += 1;
    if (generator_shorter_than(g2, t)) *v_code += 2;
    // Pairs of (u, v) in the order (0,0), (1,0), (0,1), (1,1). The points come back three doubles
    // each, so p and p + 6 are the two ends of the ruling at u = 0, and p + 3 and p + 9 those at u
    // = 1.
    const double corners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    double p[12];
    // Only the u code is lost on failure; the v code found from the lengths stays.
    if (eval_rsurface_points(s, 4, corners, p) != 0) return;
    double d0 = 0.0, d1 = 0.0;
    point_distance(p, p + 6, &d0);
    point_distance(p + 3, p + 9, &d1);
    if (d0 < t) *u_code += 1;
    if (d1 < t) *u_code += 2;
}

void rsurface_range_info(const gco_rsurface* s, int32_t* uclosed, int32_t* vclosed, double range[4]) {
    if (s == nullptr || uclosed == nullptr || vclosed == nullptr || range == nullptr) return;
    set_range(range, 0.0, 0.0, 1.0, 1.0);
    *uclosed = 0;
    *vclosed = 0;
    if (s->curves == nullptr) return;
    int32_t c1 = 0, c2 = 0;
    double lo, hi;
    // lo and hi are overwritten and ignored here, since a ruled surface runs over 0 to 1 whatever
    // the ranges of its curves are.
    generator_closure(s->curves[0], surf_tol::rsurface_tol, &c1, &lo, &hi);
    generator_closure(s->curves[1], surf_tol::rsurface_tol, &c2, &lo, &hi);
    *uclosed = (c1 == 1 && c2 == 1) ? 1 : 0;
}

// ---- Quadrics -----------------------------------------------------------------------------------

void get_cone_degenerate_sides(const gco_cone* s, int32_t* u_code, int32_t* v_code, double range[4]) {
    if (s == nullptr || u_code == nullptr || v_code == nullptr || range == nullptr) return;
    *v_code = 0;
    // A cylinder has no apex, so it has to leave before the division in cone_apex.
    if (cone_is_cylinder(s)) {
        *u_code = 0;
        set_range(range, -kUnbounded, 0.0, kUnbounded, 2 * kPi);
        return;
    }
    const double a = cone_apex(s);
    // With the apex practically at u = 0 the sign of a says nothing reliable about the side, so
    // the angle decides. Radius 0 and angle -0.5 give a = 0, code 2 and u from -10000 to 0.
    if (std::fabs(a) < surf_tol::cone_apex_on_circle) {
        if (s->cone_angle < 0.0) {
            *u_code = 2;
            set_range(range, -kUnbounded, 0.0, 0.0, 2 * kPi);
        } else {
            *u_code = 1;
            set_range(range, 0.0, 0.0, kUnbounded, 2 * kPi);
        }
    } else if (a < 0.0) {
        *u_code = 1;
        set_range(range, a, 0.0, kUnbounded, 2 * kPi);
    } else {
        *u_code = 2;
        set_range(range, -kUnbounded, 0.0, a, 2 * kPi);
    }
}

void cone_param_range(const gco_cone* s, double range[4]) {
    if (s == nullptr || range == nullptr) return;
    // Tested first for the same reason as in get_cone_degenerate_sides: a zero angle must not
    // reach the division.
    if (cone_is_cylinder(s)) {
        set_range(range, -kUnbounded, 0.0, kUnbounded, 2 * kPi);
        return;
    }
    const double a = cone_apex(s);
    if (a <= 0.0) {
        set_range(range, a, 0.0, kUnbounded, 2 * kPi);
    } else {
        set_range(range, -kUnbounded, 0.0, a, 2 * kPi);
    }
}

void get_torus_degenerate_sides(const gco_torus* s, double t, int32_t* u_code, int32_t* v_code, double range[4]) {
    if (s == nullptr || u_code == nullptr || v_code == nullptr || range == nullptr) return;
    double lo, hi;
    int32_t closed;
    // Passes hi before lo, as torus_u expects; swapping them would silently reverse the range. The
    // closure result is not needed here.
    torus_u(s, t, &hi, &lo, u_code, &closed);
    *v_code = 0;
    set_range(range, lo, 0.0, hi, 2 * kPi);
}

void torus_param_range(const gco_torus* s, double range[4]) {
    if (s == nullptr || range == nullptr) return;
    double lo, hi;
    int32_t code, closed;
    // Only the range is kept. It agrees with get_torus_degenerate_sides as long as that is called
    // with the same tolerance.
    torus_u(s, surf_tol::torus_touch, &hi, &lo, &code, &closed);
    set_range(range, lo, 0.0, hi, 2 * kPi);
}

void torus_range_info(const gco_torus* s, int32_t* uclosed, int32_t* vclosed, double range[4]) {
    if (s == nullptr || uclosed == nullptr || vclosed == nullptr || range == nullptr) return;
    double lo, hi;
    int32_t code;
    // The flag goes directly to the caller's output: 1 for the ring and the touching tube, 0 when
    // the tube crosses the axis and u is cut off.
    torus_u(s, surf_tol::torus_touch, &hi, &lo, &code, uclosed);
    *vclosed = 1;
    set_range(range, lo, 0.0, hi, 2 * kPi);
}

// ---- The dispatcher ------------------------------------------------------------------------------

void get_surface_degenerate_sides(gco_data* slots, int32_t id, double t, int32_t* u_code, int32_t* v_code,
                                  double range[4]) {
    if (u_code == nullptr || v_code == nullptr || range == nullptr) return;
    *u_code = 0;
    *v_code = 0;
    // Only negative ids are rejected, so the caller must keep id within the slot array. The codes
    // are already 0 at this point and the range is untouched.
    if (slots == nullptr || id < 0 || slots[id].header == nullptr || slots[id].entity == nullptr) return;
    void* e = slots[id].entity;
    switch (slots[id].header->entity_type) {
        case GCO_PSURFACE: get_psurface_degenerate_sides(static_cast<gco_psurface*>(e), t, u_code, v_code, range); break;
        // Writes only the range; like the plane and the cylinder below, it relies on the codes
        // having been cleared above.
        case GCO_TCYLINDER: tcyl_param_range(static_cast<gco_tcylinder*>(e), range); break;
        case GCO_SREVOLUTION:
            get_srevolution_degenerate_sides(static_cast<gco_srevolution*>(e), t, u_code, v_code, range);
            break;
        case GCO_RSURFACE: get_rsurface_degenerate_sides(static_cast<gco_rsurface*>(e), t, u_code, v_code, range); break;
        case GCO_PLANE: set_range(range, -kUnbounded, -kUnbounded, kUnbounded, kUnbounded); break;
        case GCO_CYLINDER: set_range(range, -kUnbounded, 0.0, kUnbounded, 2 * kPi); break;
        // Takes no t: the apex follows from radius and angle, not from a measured distance.
        case GCO_CONE: get_cone_degenerate_sides(static_cast<gco_cone*>(e), u_code, v_code, range); break;
        case GCO_SPHERE:
            *u_code = 3;
            // Both u ends are single points where all v meet, hence the fixed code 3 without any
            // measuring.
            set_range(range, -kPi / 2, 0.0, kPi / 2, 2 * kPi);
            break;
        case GCO_TORUS: get_torus_degenerate_sides(static_cast<gco_torus*>(e), t, u_code, v_code, range); break;
        default: break;
    }
}
