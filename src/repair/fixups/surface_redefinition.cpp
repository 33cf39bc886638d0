// Surface redefinition before solving.
//
// Sections:
//   1. the pcurve classification and the record entries;
//   2. the describe operations (srev, tcylinder, plane);
//   3. the fix operations (srev, tcylinder, plane);
//   4. the change traces.
#include "repair/fixups/surface_redefinition.h"

#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/conic_eval.h"
#include "geometry/pcurve_eval.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/srevolution_axis.h"
#include "math/vector_math.h"
#include "repair/constraints/srev_solver_support.h"

namespace {

// Works component by component, so out may be the same array as a or b.
void sub3(const double a[3], const double b[3], double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

// Each plane takes seven doubles: the normal, d and a point on the plane, with N . X + d = 0 for
// points X on it. The count is derived from the array size, so the two agree after every call. The
// fix operations read the first plane added, so a surface's own plane has to go in before its end
// planes.
void add_plane(surface_definition_record* r, const double N[3], double d, const double P[3]) {
    r->planes.insert(r->planes.end(), {N[0], N[1], N[2], d, P[0], P[1], P[2]});
    r->plane_count = static_cast<int32_t>(r->planes.size() / 7);
}

// The plane through P with normal N, d = -N . P.
void add_plane_through(surface_definition_record* r, const double N[3], const double P[3]) {
    // With N = (0, 0, 1) and P = (1, 2, 5) this gives d = -5, and N . P + d is 0 again.
    add_plane(r, N, -dot3(N, P), P);
}

// Three doubles per direction. The fix operations use the first one as a unit vector without
// normalising it, so it has to be added normalised.
void add_direction(surface_definition_record* r, const double e[3]) {
    r->directions.insert(r->directions.end(), {e[0], e[1], e[2]});
    r->direction_count = static_cast<int32_t>(r->directions.size() / 3);
}

// The first section of a string when it holds at least `count` points.
double* section_points(const gco_string* s, int16_t count) {
    // The tests run from left to right, so the section is read once the string, its count and its
    // section array are known to be there.
    if (!s || s->num_sections < 1 || !s->sections || s->sections[0].num_points < count || !s->sections[0].points)
        return nullptr;
    return s->sections[0].points;
}

// The two points of a string of exactly one two-point section.
double* two_point_line(const gco_string* s) {
    // The point array itself is not tested here: a null one is handed back as null, which the
    // callers treat like a string of the wrong shape.
    if (!s || s->num_sections != 1 || !s->sections || s->sections[0].num_points != 2) return nullptr;
    return s->sections[0].points;
}

// Normal of the plane holding the line direction t and the axis direction e,
// or, when they run parallel, the plane through the axis point A0 and the
// line point G.
bool line_axis_normal(const double t[3], const double e[3], const double G[3], const double A0[3], double tol,
                      double N[3]) {
    // A return of 0 from unit_cross_product means that a unit normal was formed; any other value
    // means the two directions were too close to parallel.
    if (unit_cross_product(t, e, N, tol) == 0) return true;
    // With t parallel to e, the vector from the axis point to the line point spans the plane
    // together with t. If the line runs along the axis itself, that vector is parallel to t too,
    // no plane is defined and the result is false.
    double w[3];
    sub3(G, A0, w);
    return unit_cross_product(t, w, N, tol) == 0;
}

// The first control point with the origin added.
void first_point(const gco_pcurve* p, double P[3]) {
    // Control points are stored relative to the pcurve's origin, so the origin has to be added
    // before a point is compared with other geometry.
    for (int k = 0; k < 3; ++k) P[k] = p->points[k] + p->origin[k];
}

// The planes of a planar pcurve or a conic generator of a tcylinder: its own
// plane, then the planes through its end points that hold its end tangents
// and the vector direction e (each left out when it cannot be formed).
void add_end_planes(surface_definition_record* r, const double rec[12], const double e[3], double tol) {
    // rec holds two records of a point followed by its derivative: the start in 0 to 5 and the end
    // in 6 to 11. For end 1 the tangent is therefore at rec + 9 and the point at rec + 6.
    for (int end = 0; end < 2; ++end) {
        double N[3];
        if (unit_cross_product(rec + 6 * end + 3, e, N, tol) == 0) add_plane_through(r, N, rec + 6 * end);
    }
}

// Adds D to the points of n point-and-derivative records (6 doubles each).
void shift_points(double* rec, int n, const double D[3]) {
    // The derivatives in places 3 to 5 of each record stay as they are, since a translation does
    // not change a tangent.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) rec[6 * i + k] += D[k];
}

// The generator point moves: the stored point before, then after.
void trace_srev_point_move(const double before[3], const double after[3]) {
    log_debug("srev pcurve start point %-.9f, %-.9f, %-.9f\n", before[0], before[1], before[2]);
    log_debug("           modded point %-.9f, %-.9f, %-.9f\n", after[0], after[1], after[2]);
}

// Both points are in stored form, without the pcurve's origin and without the directrix start.
void trace_tcyl_point_move(const double before[3], const double after[3]) {
    log_debug("pcurve start point %-.8f, %-.8f, %-.8f\n", before[0], before[1], before[2]);
    log_debug("       modded point %-.8f, %-.8f, %-.8f\n", after[0], after[1], after[2]);
}

// Moves a point along the unit normal N into the plane through Q.
void onto_plane(double P[3], const double N[3], const double Q[3]) {
    // N has to be of unit length, or w is not the distance. With N = (0, 0, 1), Q = (0, 0, 5) and
    // P = (1, 2, 7), w is 2 and P becomes (1, 2, 5).
    double rel[3];
    sub3(P, Q, rel);
    const double w = dot3(N, rel);
    for (int k = 0; k < 3; ++k) P[k] -= w * N[k];
}

// The conic's frame rebuilt about its centre C with the new normal Z and
// the x axis X made perpendicular to it; false (conic unchanged) when the
// directions are degenerate.
bool turn_conic_to_normal(gco_conic* c, const double C[3], const double X[3], const double Z[3]) {
    // Y = Z x X and then Xn = Y x Z drop the part of X along Z. For Z = (0, 0, 1) and X = (1, 0,
    // 0.1), Y is (0, 1, 0) and Xn is (1, 0, 0). Both products are formed before the conic is
    // written, so a degenerate pair leaves it untouched.
    double Y[3], Xn[3];
    if (unit_cross_product(Z, X, Y, 1e-9) != 0 || unit_cross_product(Y, Z, Xn, 1e-9) != 0) return false;
    return srev_support::set_conic_frame(c, C, Xn, Y);
}

}  // namespace

// ---- classification -----------------------------------------------------------

int pcurve_plane_or_line(const gco_pcurve* p, double tol, double out[4]) {
    // Returns 2 for a line (direction in out[0..2], out[3] not written), 1 for a plane (normal and
    // d), 0 for neither and -1 when no shape can be determined. The test is made on the control
    // points, not on samples of the curve: a line is laid through two of them, the point farthest
    // from it gives the plane, and the rest are checked against that plane.
    if (!p || !p->points || p->npoints < 2) return -1;
    const int32_t n = p->npoints;
    auto at = [&](int32_t i, double rel[3]) {
        // Points are four doubles apart and the fourth is not used. The origin cancels in the
        // difference, so it is not needed until d is computed.
        for (int k = 0; k < 3; ++k) rel[k] = p->points[4 * i + k] - p->points[k];
    };
    double u[3];
    // The chord runs to the middle control point, not the last, because on a closed curve the last
    // point coincides with the first and gives no direction. For n = 5 this is point 2; for n = 2
    // it is point 1.
    at(n > 2 ? n / 2 : 1, u);
    if (normalise_vector(u) != 0) return -1;
    int32_t far = -1;
    // Starting below zero lets point 1 be taken even when its offset is exactly 0, so far stays
    // negative only if no distance compares as a number.
    double worst = -1;
    double offset[3] = {0, 0, 0};
    for (int32_t i = 1; i < n; ++i) {
        double r[3];
        at(i, r);
        const double along = dot3(r, u);
        // What remains of r without its part along u is perpendicular to the line, and its squared
        // length is the squared distance from it.
        const double o[3] = {r[0] - along * u[0], r[1] - along * u[1], r[2] - along * u[2]};
        const double s = dot3(o, o);
        if (s > worst) {
            worst = s;
            far = i;
            std::memcpy(offset, o, sizeof offset);
        }
    }
    if (far < 0) return -1;
    // worst is a squared distance, hence the squared tolerance. With tol = 0.01, a farthest point
    // 0.005 away gives 0.000025 against 0.0001, and the curve counts as a line.
    if (worst < tol * tol) {
        std::memcpy(out, u, 3 * sizeof(double));
        return 2;
    }
    double N[3];
    // The offset is perpendicular to u, so the cross product is well conditioned once the offset
    // has been normalised. The plane runs through the first, the middle and the farthest control
    // point.
    if (normalise_vector(offset) != 0 || unit_cross_product(u, offset, N, 1e-9) != 0) return -1;
    for (int32_t i = 1; i < n; ++i) {
        double r[3];
        at(i, r);
        // A single control point beyond tol makes the curve non-planar; out is then not written.
        if (std::fabs(dot3(r, N)) > tol) return 0;
    }
    double P0[3];
    // The normal came from differences, but d depends on position, so the first point is taken
    // with its origin.
    first_point(p, P0);
    out[0] = N[0];
    out[1] = N[1];
    out[2] = N[2];
    out[3] = -dot3(N, P0);
    return 1;
}

// ---- describe -------------------------------------------------------------------

int describe_srev_definition(gco_data* slots, int32_t srev_id, double tol, surface_definition_record* record,
                             int32_t* generator_kind) {
    // On success the record gains the axis direction and at most one plane. Every test that can
    // fail comes before the first addition, so a return of -1 leaves the record as it was.
    const gco_srevolution* srev = slot_object<gco_srevolution>(slots, srev_id, GCO_SREVOLUTION);
    if (!srev || !record || !generator_kind) return -1;
    *generator_kind = kGeneratorOther;
    const double* A = two_point_line(srev->axis);
    if (!A || !srev->generator || !srev->generator->object) return -1;
    double e[3];
    // The direction runs from the first axis point to the second; fix_srev_definition rebuilds the
    // second point in the same sense.
    sub3(A + 3, A, e);
    if (normalise_vector(e) != 0) return -1;
    const int kind = srev->generator->kind;
    if (kind == GCO_PCURVE) {
        const gco_pcurve* p = static_cast<const gco_pcurve*>(srev->generator->object);
        double shape[4], P0[3];
        const int c = pcurve_plane_or_line(p, tol, shape);
        if (c < 0) return -1;
        first_point(p, P0);
        // A pcurve that is neither planar nor straight adds no plane and still returns 0 with the
        // axis direction. fix_srev_definition refuses a record without a plane.
        if (c == 1) {
            add_plane(record, shape, shape[3], P0);
            *generator_kind = kGeneratorPlanar;
        } else if (c == 2) {
            double N[3];
            // A straight generator has no plane of its own, so it gets the one that also holds the
            // axis direction.
            if (!line_axis_normal(shape, e, P0, A, tol, N)) return -1;
            add_plane_through(record, N, P0);
            *generator_kind = kGeneratorStraight;
        }
    } else if (kind == GCO_STRING) {
        const double* G = section_points(static_cast<const gco_string*>(srev->generator->object), 2);
        if (!G) return -1;
        double t[3], N[3];
        sub3(G + 3, G, t);
        if (!line_axis_normal(t, e, G, A, tol, N)) return -1;
        // t is perpendicular to N, so the midpoint lies in the same plane as G and d may be
        // computed from either. The kind stays kGeneratorOther for strings and conics, which the
        // fix tells apart by the generator's own kind.
        const double mid[3] = {G[0] + t[0] / 2, G[1] + t[1] / 2, G[2] + t[2] / 2};
        add_plane(record, N, -dot3(N, G), mid);
    } else if (kind == GCO_CONIC) {
        const gco_conic* c = static_cast<const gco_conic*>(srev->generator->object);
        double C[3], Z[3];
        // The conic supplies its own plane, centre and normal. The axis is not compared with it
        // here; the fix does that.
        srev_support::conic_centre(c, C);
        srev_support::conic_axis(c, 2, Z);
        add_plane_through(record, Z, C);
    } else {
        return -1;
    }
    add_direction(record, e);
    return 0;
}

// Surface points are a generator point plus a directrix point, so everything taken from the
// generator is shifted by the directrix start D before it is recorded. A direction is recorded for
// planar pcurves and conics, but not for straight generators, whose surface is a plane.
int describe_tcyl_definition(gco_data* slots, int32_t tcyl_id, double tol, surface_definition_record* record,
                             int32_t* generator_kind) {
    const gco_tcylinder* tcyl = slot_object<gco_tcylinder>(slots, tcyl_id, GCO_TCYLINDER);
    if (!tcyl || !record || !generator_kind) return -1;
    *generator_kind = kGeneratorOther;
    if (!tcyl->directrix || tcyl->directrix->kind != GCO_STRING || !tcyl->generator || !tcyl->generator->object)
        return -1;
    const double* D = two_point_line(static_cast<const gco_string*>(tcyl->directrix->object));
    if (!D) return -1;
    double e[3];
    sub3(D + 3, D, e);
    if (normalise_vector(e) != 0) return -1;
    const int kind = tcyl->generator->kind;
    if (kind == GCO_PCURVE) {
        gco_pcurve* p = static_cast<gco_pcurve*>(tcyl->generator->object);
        double shape[4], P0[3];
        const int c = pcurve_plane_or_line(p, tol, shape);
        if (c < 0) return -1;
        first_point(p, P0);
        // From here P0 is a point of the surface, not of the generator.
        for (int k = 0; k < 3; ++k) P0[k] += D[k];
        if (c == 1) {
            add_plane_through(record, shape, P0);
            const double ends[2] = {0, 1};
            double rec[12];
            // The end planes are extras: if the evaluation fails, the curve's own plane is already
            // in the record and the description still succeeds.
            if (eval_pcurve_derivs(p, 2, ends, 1, rec) == 0) {
                shift_points(rec, 2, D);
                add_end_planes(record, rec, e, tol);
            }
            add_direction(record, e);
            *generator_kind = kGeneratorPlanar;
        } else if (c == 2) {
            double N[3];
            // A line parallel to the vector sweeps out no surface, so there is no fallback plane
            // as there is for a surface of revolution.
            if (unit_cross_product(shape, e, N, tol) != 0) return -1;
            add_plane_through(record, N, P0);
            *generator_kind = kGeneratorStraight;
        }
    } else if (kind == GCO_STRING) {
        const double* G = section_points(static_cast<const gco_string*>(tcyl->generator->object), 2);
        if (!G) return -1;
        double t[3], N[3];
        sub3(G + 3, G, t);
        if (unit_cross_product(t, e, N, tol) != 0) return -1;
        // The midpoint of the first two generator points, moved by the directrix start so that it
        // lies on the surface.
        const double mid[3] = {G[0] + t[0] / 2 + D[0], G[1] + t[1] / 2 + D[1], G[2] + t[2] / 2 + D[2]};
        add_plane_through(record, N, mid);
    } else if (kind == GCO_CONIC) {
        const gco_conic* c = static_cast<const gco_conic*>(tcyl->generator->object);
        double C[3], Z[3];
        srev_support::conic_centre(c, C);
        srev_support::conic_axis(c, 2, Z);
        // The shift moves the centre; the normal is unaffected by it.
        for (int k = 0; k < 3; ++k) C[k] += D[k];
        add_plane_through(record, Z, C);
        const double ends[2] = {0, 1};
        double rec[12];
        if (eval_conic_derivs(c, 2, ends, 1, rec) == 0) {
            shift_points(rec, 2, D);
            add_end_planes(record, rec, e, tol);
        }
        add_direction(record, e);
    } else {
        return -1;
    }
    return 0;
}

// Takes the face and reaches the plane through its surfid, whereas fix_plane_coefficients takes
// the plane's own id. The normal comes from uvec x vvec, not from the stored a, b, c, and d from
// org.
int describe_plane_definition(gco_data* slots, int32_t face_id, double tol, surface_definition_record* record) {
    const gco_face* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    const gco_plane* plane = face ? slot_object<gco_plane>(slots, face->surfid, GCO_PLANE) : nullptr;
    if (!plane || !record) return -1;
    double N[3];
    if (unit_cross_product(plane->uvec, plane->vvec, N, tol) != 0) return -1;
    add_plane_through(record, N, plane->org);
    return 0;
}

// ---- fix ------------------------------------------------------------------------

int fix_srev_definition(gco_data* slots, int32_t srev_id, double tol, const surface_definition_record& record,
                        int32_t generator_kind) {
    // Needs at least one plane in the record and uses the first. The generator is brought into
    // that plane, or a conic turned to hold the axis direction, and the axis is then rebuilt along
    // the recorded direction.
    gco_srevolution* srev = slot_object<gco_srevolution>(slots, srev_id, GCO_SREVOLUTION);
    if (!srev) return -1;
    double* A = two_point_line(srev->axis);
    if (!A || record.plane_count < 1 || record.planes.size() < 7 || !srev->generator || !srev->generator->object)
        return -1;
    const int kind = srev->generator->kind;
    // Tested before anything is written, so another generator kind leaves the surface unchanged.
    if (kind != GCO_PCURVE && kind != GCO_STRING && kind != GCO_CONIC) return -1;
    const double* N = record.planes.data();
    // F = -d N is the plane's point nearest the model origin, which saves using the recorded
    // point. For N = (0, 0, 1) and d = -5 it is (0, 0, 5).
    const double F[3] = {-N[3] * N[0], -N[3] * N[1], -N[3] * N[2]};
    double e[3];
    if (record.direction_count >= 1 && record.directions.size() >= 3) {
        // The recorded direction takes precedence over the one the axis has now, which serves when
        // the record holds none.
        std::memcpy(e, record.directions.data(), sizeof e);
    } else {
        sub3(A + 3, A, e);
        if (normalise_vector(e) != 0) return -1;
    }
    double saved_axis[6];
    trace_string_change(srev->axis, saved_axis, 1, 1e-9, "srev axis");
    auto set_axis_end = [&] {
        // The start point stays and the end is placed one unit away, whatever the former length:
        // an axis from (0, 0, 0) to (0, 0, 10) with e = (0, 0, 1) then ends at (0, 0, 1).
        for (int k = 0; k < 3; ++k) A[3 + k] = A[k] + e[k];
    };

    if (kind == GCO_PCURVE) {
        // For a pcurve of another kind neither the points nor the axis change; the cache is still
        // dropped and the parameter range still computed.
        if (generator_kind == kGeneratorPlanar || generator_kind == kGeneratorStraight) {
            gco_pcurve* p = static_cast<gco_pcurve*>(srev->generator->object);
            for (int16_t i = 0; p->points && i < p->npoints; ++i) {
                double* Q = p->points + 4 * i;
                double X[3], rel[3];
                for (int k = 0; k < 3; ++k) X[k] = Q[k] + p->origin[k];
                sub3(X, F, rel);
                const double w = dot3(N, rel);
                const double before[3] = {Q[0], Q[1], Q[2]};
                // The distance is measured on the point with its origin, but a displacement is the
                // same in both forms, so it can be taken straight off the stored point.
                for (int k = 0; k < 3; ++k) Q[k] -= w * N[k];
                if (std::fabs(w) > 1e-9 && fix_solid_debug == 1)
                    trace_srev_point_move(before, Q);
            }
            // Samples taken from the old control points would no longer match the curve.
            free_pcurve_data(&p->samples);
            set_axis_end();
        }
    } else if (kind == GCO_STRING) {
        set_axis_end();
    } else {
        gco_conic* c = static_cast<gco_conic*>(srev->generator->object);
        double saved_conic[13];
        trace_conic_change(c, saved_conic, 1, 1e-9, "srev conic");
        double C[3], X[3], Z[3];
        srev_support::conic_centre(c, C);
        srev_support::conic_axis(c, 0, X);
        srev_support::conic_axis(c, 2, Z);
        bool done = false;
        if (std::fabs(dot3(e, Z)) < 1e-7) {
            // The conic's plane holds the axis direction: make it hold it
            // exactly, keeping the centre.
            double Q[3], Zn[3];
            // Q = e x Z and Zn = Q x e remove from Z its small part along e. For e = (0, 0, 1) and
            // Z = (1, 0, 5e-8), Q is (0, 1, 0) and Zn is (1, 0, 0), exactly perpendicular to the
            // axis.
            if (unit_cross_product(e, Z, Q, 1e-9) == 0 && unit_cross_product(Q, e, Zn, 1e-9) == 0)
                done = turn_conic_to_normal(c, C, X, Zn);
        }
        // Reached when the axis is not in the conic's plane or the turn above failed; the recorded
        // normal is used then.
        if (!done) turn_conic_to_normal(c, C, X, N);
        trace_conic_change(c, saved_conic, 2, 1e-9, "srev conic");
        set_axis_end();
        double Zc[3], r0[3], r1[3];
        // Read again because the frame has just been rebuilt; the older C and Z may no longer
        // describe the conic.
        srev_support::conic_centre(c, C);
        srev_support::conic_axis(c, 2, Zc);
        sub3(A, C, r0);
        sub3(A + 3, C, r1);
        // Both axis points are tested before either moves, so they go into the conic's plane
        // together or not at all. The test has to follow set_axis_end, which has just replaced the
        // second point.
        if (std::fabs(dot3(Zc, r0)) < 10 * tol && std::fabs(dot3(Zc, r1)) < 10 * tol) {
            onto_plane(A, Zc, C);
            onto_plane(A + 3, Zc, C);
        }
    }
    trace_string_change(srev->axis, saved_axis, 2, 1e-9, "srev axis");
    // The cached evaluation belongs to the old axis and generator, so it goes before the range is
    // computed from the new ones.
    free_srev_eval_cache(&srev->cache);
    int32_t on_axis = 0, periodic[2];
    double range[4];
    // The range values are not used here. A failure is logged and the fix still returns 0, as the
    // changes have already been made.
    if (srevolution_param_range(srev, 10 * tol, &on_axis, periodic, range) != 0)
        log_error("Error in surface degeneracy constraint for surface %d\n", srev_id);
    return 0;
}

// Unlike the surface of revolution, this accepts a record without a plane and then corrects the
// directrix alone. With a plane, the generator is moved or turned according to its kind.
int fix_tcyl_definition(gco_data* slots, int32_t tcyl_id, double tol, const surface_definition_record& record,
                        int32_t generator_kind) {
    (void)tol;
    gco_tcylinder* tcyl = slot_object<gco_tcylinder>(slots, tcyl_id, GCO_TCYLINDER);
    if (!tcyl || !tcyl->directrix || tcyl->directrix->kind != GCO_STRING || !tcyl->generator ||
        !tcyl->generator->object)
        return -1;
    gco_string* dir = static_cast<gco_string*>(tcyl->directrix->object);
    double* D = two_point_line(dir);
    if (!D) return -1;
    const int kind = tcyl->generator->kind;
    if (kind != GCO_PCURVE && kind != GCO_STRING && kind != GCO_CONIC) return -1;
    const bool have_plane = record.plane_count >= 1 && record.planes.size() >= 7;
    const double* N = have_plane ? record.planes.data() : nullptr;
    // A recorded plane is N, d and then its point, so the point starts at the fifth double.
    const double* Qp = have_plane ? record.planes.data() + 4 : nullptr;

    // The directrix along the record's direction, same length. Its first
    // point stays: moving it would move the whole surface.
    double saved[6];
    trace_string_change(dir, saved, 1, 1e-9, "tcyl vector");
    if (record.direction_count >= 1 && record.directions.size() >= 3) {
        const double* e = record.directions.data();
        double d[3];
        sub3(D + 3, D, d);
        // With D from (0, 0, 0) to (0, 3, 4) and e = (0, 0, 1), L is 5 and the new end is (0, 0,
        // 5).
        const double L = std::sqrt(dot3(d, d));
        for (int k = 0; k < 3; ++k) D[3 + k] = D[k] + L * e[k];
        trace_string_change(dir, saved, 2, 1e-9, "tcyl vector");
    }
    // Dropped here because the two returns below leave before the second call at the end.
    free_tcyl_eval_cache(&tcyl->cache);
    if (!have_plane) return 0;

    if (kind == GCO_PCURVE) {
        if (generator_kind != kGeneratorPlanar && generator_kind != kGeneratorStraight) return 0;
        gco_pcurve* p = static_cast<gco_pcurve*>(tcyl->generator->object);
        for (int16_t i = 0; p->points && i < p->npoints; ++i) {
            double* P = p->points + 4 * i;
            double X[3], rel[3];
            // The surface position of the control point: stored value, pcurve origin and directrix
            // start. Turning the directrix above left D[0..2] as it was, so the shift agrees with
            // the one used in the description.
            for (int k = 0; k < 3; ++k) X[k] = P[k] + p->origin[k] + D[k];
            sub3(X, Qp, rel);
            const double w = dot3(N, rel);
            const double before[3] = {P[0], P[1], P[2]};
            for (int k = 0; k < 3; ++k) P[k] -= w * N[k];
            if (fix_solid_debug == 1) trace_tcyl_point_move(before, P);
        }
        free_pcurve_data(&p->samples);
        if (generator_kind == kGeneratorStraight) {
            // The surface is the plane: its vector must run in it too.
            trace_string_change(dir, saved, 1, 1e-9, "tcyl vector");
            double d[3];
            sub3(D + 3, D, d);
            // w is the part of the vector along the normal. Taking it off the end point leaves the
            // start, and with it the generator points just placed, where they are.
            const double w = dot3(N, d);
            for (int k = 0; k < 3; ++k) D[3 + k] -= w * N[k];
            trace_string_change(dir, saved, 2, 1e-9, "tcyl vector");
        }
    } else if (kind == GCO_STRING) {
        gco_string* g = static_cast<gco_string*>(tcyl->generator->object);
        double* G = section_points(g, 2);
        if (!G) return -1;
        // The last point of the first section; for a two-point generator this is G + 3.
        double* G1 = G + 3 * (g->sections[0].num_points - 1);
        double gsaved[6];
        trace_string_change(g, gsaved, 1, 1e-9, "tcyl generator");
        // G0 + D0 and G1 + D0 into the plane, moving the generator.
        for (double* Gi : {G, G1}) {
            double X[3];
            for (int k = 0; k < 3; ++k) X[k] = Gi[k] + D[k];
            onto_plane(X, N, Qp);
            // Back to generator coordinates: the correction goes into the generator while the
            // directrix start is held.
            for (int k = 0; k < 3; ++k) Gi[k] = X[k] - D[k];
        }
        trace_string_change(g, gsaved, 2, 1e-9, "tcyl generator");
        trace_string_change(dir, saved, 1, 1e-9, "tcyl vector");
        // D0 and D1 so that G0 + D0 and G0 + D1 lie in the plane.
        for (double* Di : {D, D + 3}) {
            // This has to follow the generator step, because it uses the moved G. G0 + D0 is
            // already in the plane by then, up to rounding, so in effect D1 takes the correction.
            double X[3];
            for (int k = 0; k < 3; ++k) X[k] = G[k] + Di[k];
            onto_plane(X, N, Qp);
            for (int k = 0; k < 3; ++k) Di[k] = X[k] - G[k];
        }
        trace_string_change(dir, saved, 2, 1e-9, "tcyl vector");
    } else {
        gco_conic* c = static_cast<gco_conic*>(tcyl->generator->object);
        double csaved[13], C[3], X[3];
        trace_conic_change(c, csaved, 1, 1e-9, "tcyl conic");
        srev_support::conic_centre(c, C);
        srev_support::conic_axis(c, 0, X);
        // The conic turns about its centre to the recorded normal; the centre itself is not moved.
        // If the frame is degenerate the conic stays as it was.
        turn_conic_to_normal(c, C, X, N);
        trace_conic_change(c, csaved, 2, 1e-9, "tcyl conic");
    }
    // Covers the generator and directrix changes made after the first call.
    free_tcyl_eval_cache(&tcyl->cache);
    return 0;
}

int fix_plane_coefficients(gco_data* slots, int32_t plane_id, const surface_definition_record& record,
                           int32_t generator_kind) {
    (void)generator_kind;
    gco_plane* plane = slot_object<gco_plane>(slots, plane_id, GCO_PLANE);
    if (!plane) return -1;
    // Only a record with exactly one plane is applied; any other count returns 0 and leaves the
    // plane alone.
    if (record.plane_count != 1 || record.planes.size() < 7) return 0;
    const double* N = record.planes.data();
    const double d = N[3];
    if (fix_solid_debug == 1 && (std::fabs(plane->a - N[0]) > 1e-10 || std::fabs(plane->b - N[1]) > 1e-10 ||
                                 std::fabs(plane->c - N[2]) > 1e-10 || std::fabs(plane->d - d) > 1e-10)) {
        log_debug(" Plane %d\n", plane_id);
        log_debug(" Plane fixes a %-.9f to %-.9f\n", plane->a, N[0]);
        log_debug("             b %-.9f to %-.9f\n", plane->b, N[1]);
        log_debug("             c %-.9f to %-.9f\n", plane->c, N[2]);
        log_debug("             d %-.9f to %-.9f\n", plane->d, d);
    }
    double v[3], u[3];
    // Both vectors are formed before any field is written, so a failure changes nothing. v = N x
    // uvec and u = v x N keep the u direction as nearly as the new plane allows, and u x v is N
    // again, which is how describe_plane_definition derives the normal.
    if (unit_cross_product(N, plane->uvec, v, 1e-6) != 0 || unit_cross_product(v, N, u, 1e-6) != 0) return -1;
    plane->a = N[0];
    plane->b = N[1];
    plane->c = N[2];
    plane->d = d;
    // The signed distance of org from the new plane. With N = (0, 0, 1), d = -5 and org = (2, 3,
    // 5.5) it is 0.5, and org becomes (2, 3, 5).
    const double off = dot3(N, plane->org) + d;
    for (int k = 0; k < 3; ++k) plane->org[k] -= off * N[k];
    std::memcpy(plane->vvec, v, sizeof v);
    std::memcpy(plane->uvec, u, sizeof u);
    return 0;
}

// ---- traces ---------------------------------------------------------------------

void trace_string_change(const gco_string* string, double saved[6], int32_t mode, double tol, const char* label) {
    // Called in pairs: mode 1 stores the first and last point of the first section, mode 2
    // compares them with the present ones and logs a change. A string with fewer than two points
    // returns in either mode with saved unwritten.
    const double* P = section_points(string, 2);
    if (!P || !saved) return;
    const double* last = P + 3 * (string->sections[0].num_points - 1);
    // Saving does not depend on the debug switch; the comparison in mode 2 does.
    if (mode == 1) {
        std::memcpy(saved, P, 3 * sizeof(double));
        std::memcpy(saved + 3, last, 3 * sizeof(double));
        return;
    }
    if (mode != 2 || fix_solid_debug != 1) return;
    const double now[6] = {P[0], P[1], P[2], last[0], last[1], last[2]};
    bool moved = false;
    for (int k = 0; k < 6; ++k) moved = moved || std::fabs(now[k] - saved[k]) > tol;
    if (!moved) return;
    log_info("original %s\n   %-.9f, %-.9f, %-.9f   %-.9f, %-.9f, %-.9f\n", label, saved[0], saved[1], saved[2],
             saved[3], saved[4], saved[5]);
    log_info("modded %s\n   %-.9f, %-.9f, %-.9f   %-.9f, %-.9f, %-.9f\n", label, now[0], now[1], now[2], now[3],
             now[4], now[5]);
}

// Same two modes as trace_string_change. The 13 values are the vertex in 0 to 2, the three orient
// rows in 3 to 11 and hmajor in 12.
void trace_conic_change(const gco_conic* conic, double saved[13], int32_t mode, double tol, const char* label) {
    if (!conic || !saved) return;
    double now[13] = {conic->vertex.x, conic->vertex.y, conic->vertex.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) now[3 + 3 * i + j] = conic->orient[i][j];
    now[12] = conic->hmajor;
    if (mode == 1) {
        std::memcpy(saved, now, sizeof now);
        return;
    }
    if (mode != 2 || fix_solid_debug != 1) return;
    bool moved = false;
    // One value beyond tol is enough to log the whole conic, before and after.
    for (int k = 0; k < 13; ++k) moved = moved || std::fabs(now[k] - saved[k]) > tol;
    if (!moved) return;
    log_info("%s start origin %-.9f %-.9f %-.9f  radius %.9f\n", label, saved[0], saved[1], saved[2], saved[12]);
    for (int i = 0; i < 3; ++i)
        log_info("conic orient start %-.9f %-.9f %-.9f\n", saved[3 + 3 * i], saved[4 + 3 * i], saved[5 + 3 * i]);
    log_info("%s modded origin %-.9f %-.9f %-.9f  radius %.9f\n", label, now[0], now[1], now[2], now[12]);
    for (int i = 0; i < 3; ++i)
        log_info("conic orient modded %-.9f %-.9f %-.9f\n", now[3 + 3 * i], now[4 + 3 * i], now[5 + 3 * i]);
}
