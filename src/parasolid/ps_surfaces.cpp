// Kernel surfaces of GCO surfaces (see ps_surfaces.h).
#include "parasolid/ps_surfaces.h"

#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_dispatch.h"
#include "geometry/lines_planes.h"
#include "geometry/srevolution_axis.h"
#include "geometry/string_eval.h"
#include "geometry/surface_simplification.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_trimming.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"
#include "parasolid/ps_curves.h"
#include "parasolid/ps_kernel.h"
#include "platform/pk/pk_classic.h"

namespace {

// A sweep angle above this is a whole turn, sent as kFullTurn.
constexpr double kFullTurnThreshold = 6.28318;
// Cut off just below two pi, so a capped sweep never asks the kernel for more than one turn.
constexpr double kFullTurn = 6.28318530717958;

bool outside_model_space(const double p[3]) {
    // The test is written as a negated <= so that a NaN coordinate, which fails every comparison,
    // also counts as outside. A coordinate exactly at the bound is still inside.
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(p[k]) <= kPsModelSpace)) return true;
    return false;
}

// The first two points of a string's first section, or null.
const double* first_two_points(const gco_string* string) {
    // The pointer returned is borrowed from the string and leads to six doubles in a row, x y z of
    // the first point and then of the second. Callers read the second point as [3 + k], and must
    // not use the pointer once the string is freed.
    if (string == nullptr || string->num_sections < 1 || string->sections == nullptr) return nullptr;
    const gco_string_section& section = string->sections[0];
    if (section.num_points < 2 || section.points == nullptr) return nullptr;
    return section.points;
}

// A psurface whose counts and arrays can be read, with enough control points
// for its degrees; otherwise logged.
bool psurface_readable(const gco_psurface* s) {
    if (s == nullptr) {
        log_error("Error in creation of surface - no psurface\n");
        return false;
    }
    // A direction of degree d needs at least d + 1 control points: a cubic direction with 3
    // columns is refused, with 4 it passes. This also makes nrows positive before the rows are
    // walked.
    if (s->udegree < 1 || s->vdegree < 1 || s->ncols < s->udegree + 1 || s->nrows < s->vdegree + 1) {
        log_error("Error in creation of surface - %d x %d control points do not suit degrees %d and %d\n", s->ncols,
                  s->nrows, s->udegree, s->vdegree);
        return false;
    }
    // The row array is tested before its entries, and the walk ends at the first null row.
    bool rows = s->rows != nullptr;
    for (int r = 0; rows && r < s->nrows; ++r) rows = s->rows[r] != nullptr;
    // Form 'n' must bring both knot arrays. Forms 's' and 'z' carry none that are used here, and
    // full_knots has clamped ones made for them. Any other form is refused.
    if (!rows || (s->type == 'n' && (s->uknots == nullptr || s->vknots == nullptr)) ||
        (s->type != 'n' && s->type != 's' && s->type != 'z')) {
        log_error("Error in creation of surface - psurface of form %d without its control points or knots\n",
                  static_cast<int>(s->type));
        return false;
    }
    return true;
}

// The full knot vector of one psurface direction (full_knot_vector of its
// stored knots, or of clamped ones when none are stored).
bool full_knots(const gco_psurface* s, bool u_direction, std::vector<double>& knots) {
    const int degree = u_direction ? s->udegree : s->vdegree;
    // The stored vector leaves out one knot at each end of the full one, hence the 2 added below.
    // With 4 control points of degree 3, 6 knots are stored and the full vector has 8.
    const int32_t stored = (u_direction ? s->ncols : s->nrows) + degree - 1;
    knots.assign(static_cast<std::size_t>(stored) + 2, 0.0);
    const double* given = s->type == 'n' ? (u_direction ? s->uknots : s->vknots) : nullptr;
    return full_knot_vector(degree, stored, given, knots.data()) == 0;
}

// True when a value of the stored knots other than the first and the last
// has a multiplicity equal to the degree.
bool has_full_inner_knot(const double* knots, int32_t count, int degree) {
    int32_t ndistinct = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    // merge_knots hands over two allocated arrays, the distinct values and how often each occurs,
    // which are released here with std::free.
    if (merge_knots(knots, count, &ndistinct, &values, &mults) != 0) return false;
    bool found = false;
    // The first and last distinct values are passed over, since clamped ends have full
    // multiplicity on any surface. Stored knots 0 0 1 1 2 2 of degree 2 give multiplicities 2 2 2,
    // and the inner value 1 makes the answer true. With fewer than three distinct values there is
    // nothing to look at.
    for (int32_t i = 1; i + 1 < ndistinct; ++i)
        if (mults[i] == degree) found = true;
    std::free(values);
    std::free(mults);
    return found;
}

// Replaces a string generator by the degree-1 pcurve through its points.
bool string_generator_as_pcurve(gco_generator* generator) {
    if (generator->kind != GCO_STRING) return true;
    gco_pcurve* pcurve = nullptr;
    // The pcurve is made before the string is freed, so a failure leaves the generator as it was.
    if (string_to_polyline_pcurve(static_cast<const gco_string*>(generator->object), &pcurve) != 0) return false;
    auto* string = static_cast<gco_string*>(generator->object);
    free_string(&string);
    // The generator takes over the pcurve. Object and kind have to change together, because the
    // kind decides what type the object pointer is cast to.
    generator->object = pcurve;
    generator->kind = GCO_PCURVE;
    return true;
}

}  // namespace

int create_ps_plane(const gco_plane* plane, int* surface_tag) {
    if (plane == nullptr) {
        log_error("Error in creation of plane - no plane\n");
        return -1;
    }
    double normal[3], origin[3];
    // The normal is uvec x vvec, so the order of the two directions fixes which way the plane
    // faces. Parallel or zero directions have no normal and end here.
    if (unit_cross_product(plane->uvec, plane->vvec, normal, 1e-6) != 0) {
        log_error("Error in evaluation of plane normal\n");
        return -1;
    }
    ps_kernel_lengths(plane->org, origin);
    // Any point of a plane can serve as its origin, so one that is too far out is exchanged for a
    // nearer one without changing the plane. With normal (0, 0, 1), an origin (X, 0, 2) with X too
    // large becomes (0, 0, 2). Only a plane that is itself too far from the world origin fails.
    if (outside_model_space(origin)) {
        // The plane's point nearest the world origin.
        const double world[3] = {0.0, 0.0, 0.0};
        double nearest[3];
        if (line_plane_intersect(world, normal, origin, normal, nearest) != 0 || outside_model_space(nearest)) {
            log_error("Error %d in creation of plane - origin is outside modeller space \n", 911);
            return -1;
        }
        for (int k = 0; k < 3; ++k) origin[k] = nearest[k];
    }
    // This is a reference to the status shared by the kernel calls, so it holds the result of the
    // latest call only. Kernel failures return that code, while the checks made before the call
    // return -1.
    int& ifail = ps_ifail();
    CRPLSU(origin, normal, surface_tag, &ifail);
    if (ifail != 0) {
        log_error("Error %d in creation of plane\n", ifail);
        return ifail;
    }
    return 0;
}

int create_ps_cylinder(const gco_cylinder* cylinder, int* surface_tag) {
    if (cylinder == nullptr) {
        log_error("Error in creation of cylinder - no cylinder\n");
        return -1;
    }
    double point[3];
    ps_kernel_lengths(cylinder->centre_point, point);
    // The centre point may slide along the axis without changing the cylinder, so a distant one is
    // replaced by the axis point nearest the world origin.
    if (outside_model_space(point)) {
        // The foot of the world origin on the axis.
        double along[3], foot[3], t = 0.0, distance = 0.0;
        // The projection takes the axis as two points; the second lies 10 times the centre vector
        // further along.
        for (int k = 0; k < 3; ++k) along[k] = point[k] + 10.0 * cylinder->centre_vector[k];
        const double world[3] = {0.0, 0.0, 0.0};
        if (point_line_projection(point, along, world, 3, foot, &t, &distance) != 0 || outside_model_space(foot)) {
            log_error("Error %d in creation of cylinder - origin is outside modeller space \n", 911);
            return -1;
        }
        for (int k = 0; k < 3; ++k) point[k] = foot[k];
    }
    const double radius = cylinder->radius / ps_kernel_scale();
    int& ifail = ps_ifail();
    CRCYSU(point, cylinder->centre_vector, &radius, surface_tag, &ifail);
    if (ifail != 0) {
        log_error("Error %d in creation of cylinder\n", ifail);
        return ifail;
    }
    return 0;
}

int create_ps_cone(const gco_cone* cone, int* surface_tag) {
    if (cone == nullptr) {
        log_error("Error in creation of cone - no cone\n");
        return -1;
    }
    // Unlike a cylinder's, this point cannot be slid along the axis, because the radius belongs to
    // the cone's section at this very point. It goes to the kernel where it is, and a refusal
    // comes back through ifail.
    double point[3];
    ps_kernel_lengths(cone->centre_point, point);
    const double radius = cone->radius / ps_kernel_scale();
    // The angle changes sign on its way to the kernel: a cone angle of 0.3 is sent as -0.3. The
    // axis vector keeps its direction.
    const double angle = -cone->cone_angle;
    int& ifail = ps_ifail();
    CRCOSU(point, cone->centre_vector, &radius, &angle, surface_tag, &ifail);
    if (ifail != 0) {
        log_error("Error %d in creation of cone\n", ifail);
        return ifail;
    }
    return 0;
}

int create_ps_sphere(const gco_sphere* sphere, int* surface_tag) {
    if (sphere == nullptr) {
        log_error("Error in creation of sphere - no sphere\n");
        return -1;
    }
    // The centre defines the sphere, so there is no other point to fall back on when it lies far
    // out.
    double centre[3];
    ps_kernel_lengths(sphere->centre_point, centre);
    const double radius = sphere->radius / ps_kernel_scale();
    int& ifail = ps_ifail();
    CRSPSU(centre, &radius, surface_tag, &ifail);
    if (ifail != 0) {
        log_error("Error %d in creation of sphere\n", ifail);
        return ifail;
    }
    return 0;
}

int create_ps_torus(const gco_torus* torus, int* surface_tag) {
    if (torus == nullptr) {
        log_error("Error in creation of torus - no torus\n");
        return -1;
    }
    double point[3];
    ps_kernel_lengths(torus->centre_point, point);
    const double scale = ps_kernel_scale();
    // Both radii are lengths and must be divided by the same scale as the centre point, or the
    // torus would change shape.
    const double major = torus->major_radius / scale, minor = torus->minor_radius / scale;
    int& ifail = ps_ifail();
    CRTOSU(point, torus->centre_vector, &major, &minor, surface_tag, &ifail);
    if (ifail != 0) {
        log_error("Error %d in creation of torus\n", ifail);
        return ifail;
    }
    return 0;
}

int create_ps_bspline_surface(const gco_psurface* psurface, int* surface_tag) {
    // This has to come first: the knot and point code below reads the rows and knots without
    // testing them again.
    if (!psurface_readable(psurface)) return -1;
    const bool rational = psurface->rational > 0;
    // A rational surface sends four numbers per control point, x y z and the weight; any other
    // sends three.
    const int dimension = rational ? 4 : 3;
    std::vector<double> u_knots, v_knots, points;
    try {
        if (!full_knots(psurface, true, u_knots) || !full_knots(psurface, false, v_knots)) {
            log_error("Error in creation of surface - knots of degrees %d and %d cannot be made\n", psurface->udegree,
                      psurface->vdegree);
            return -1;
        }
        // Reserving the full size inside the try means that the push_back calls further down never
        // allocate, so running out of memory can only show up here.
        points.reserve(static_cast<std::size_t>(psurface->ncols) * static_cast<std::size_t>(psurface->nrows) *
                       static_cast<std::size_t>(dimension));
    } catch (const std::bad_alloc&) {
        log_error("Error %d in creation of surface (out of memory)\n", -1);
        return -1;
    }
    const double scale = ps_kernel_scale();
    for (int r = 0; r < psurface->nrows; ++r) {
        for (int c = 0; c < psurface->ncols; ++c) {
            // A stored control point takes four doubles whether or not the surface is rational, so
            // the step is 4 even when only three are sent.
            const double* p = psurface->rows[r] + 4 * static_cast<std::size_t>(c);
            // Control points are stored relative to the psurface's origin, which is added before
            // scaling. The weight has no length in it and stays unscaled. Columns run fastest:
            // with 3 columns, the point at row 1, column 2 is number 5 and starts at double 20
            // when rational.
            for (int k = 0; k < 3; ++k) points.push_back((p[k] + psurface->origin[k]) / scale);
            if (rational) points.push_back(p[3]);
        }
    }
    // The kernel call takes orders, which are the degrees plus one.
    const int order_u = psurface->udegree + 1, order_v = psurface->vdegree + 1;
    const int ncols = psurface->ncols, nrows = psurface->nrows;
    const int knot_count = 0;
    int state = 0;
    int& ifail = ps_ifail();
    CRBSPS(&dimension, &order_u, &order_v, &ncols, &nrows, points.data(), u_knots.data(), v_knots.data(), &knot_count,
           &state, surface_tag, &ifail);
    if (ifail != 0) {
        log_error("Error %d in creation of surface\n", ifail);
        return ifail;
    }
    return 0;
}

int psurface_as_ps_revolution(gco_psurface* psurface, int* surface_tag) {
    // These refusals are not logged, because -1 here only tells create_ps_surface to make a
    // B-spline instead.
    if (psurface == nullptr || psurface->type != 'n' || psurface->uknots == nullptr || psurface->vknots == nullptr)
        return -1;
    if (psurface->udegree < 1 || psurface->vdegree < 1 || psurface->ncols < 1 || psurface->nrows < 1) return -1;
    // A quick test before the costly conversion. A full circle as a rational quadratic with 9
    // control points stores the 10 knots 0 0 1 1 2 2 3 3 4 4, whose inner values all have
    // multiplicity 2, the degree. A surface with no such knot in either direction is not tried.
    const bool candidate =
        has_full_inner_knot(psurface->uknots, psurface->ncols + psurface->udegree - 1, psurface->udegree) ||
        has_full_inner_knot(psurface->vknots, psurface->nrows + psurface->vdegree - 1, psurface->vdegree);
    if (!candidate) return -1;
    gco_srevolution* revolution = nullptr;
    if (psurface_to_srevolution(psurface, &revolution, 1e-5 / run_unit_scale()) != 0 || revolution == nullptr)
        return -1;
    // The call changes the angles and generator of what it is given, which here is the temporary
    // revolution, freed whether the call succeeds or not. Its failure status also sends the caller
    // on to the B-spline.
    const int status = create_ps_revolution_surface(revolution, surface_tag);
    free_srevolution(&revolution);
    return status;
}

int create_ps_revolution_surface(gco_srevolution* srevolution, int* surface_tag) {
    if (srevolution == nullptr) {
        log_error("Error in creation of surface of revolution - no surface\n");
        return -1;
    }
    // This points into the revolution's own axis string, in model units; scaling is applied when
    // the point is copied further down.
    const double* axis = first_two_points(srevolution->axis);
    if (axis == nullptr) {
        log_error("Error in creation of surface of revolution - no axis of two points\n");
        return -1;
    }
    if (!generator_holds_curve(srevolution->generator)) {
        log_error("Error in creation of srev generator curve\n");
        return -1;
    }
    gco_generator* generator = srevolution->generator;
    // A string generator becomes the degree-1 pcurve through its points
    // before its ends are extended, so that every point of it is kept and
    // only its end spans grow.
    if (!string_generator_as_pcurve(generator)) {
        log_error("Error in creation of srev generator curve\n");
        return -1;
    }
    // What the cache holds was made for the generator as it stood before, so it is dropped before
    // the range queries below evaluate the surface.
    free_srev_eval_cache(&srevolution->cache);

    const double t = 1e-4 / run_unit_scale();
    int32_t uclosed = 0, vclosed = 0;
    double range[4];
    srevolution_range_info(srevolution, &uclosed, &vclosed, range);
    int32_t on_axis = 0, periodic[2] = {0, 0};
    double axis_range[4];
    // A failure here does not stop the surface. It is counted and logged, the generator keeps its
    // ends, and the work goes on.
    if (srevolution_param_range(srevolution, t, &on_axis, periodic, axis_range) != 0) {
        error_counter = 1;
        log_error("Error in processing for degenerate srev\n");
    } else if (uclosed == 0) {
        // Elements 0 and 2 of the range are the generator's start and end; the angles are taken
        // from the revolution itself below.
        const double s = range[0], e = range[2];
        // Each free end moves out by a thousandth of the range: 0 to 10 becomes -0.01 to 10.01. An
        // end on the axis, bit 1 for the start and bit 2 for the end, stays put, because a longer
        // curve would cross the axis.
        const double new_s = (on_axis & 1) ? s : 1.001 * s - 0.001 * e;
        const double new_e = (on_axis & 2) ? e : 1.001 * e - 0.001 * s;
        if ((new_s != s || new_e != e) && trim_generator_curve(generator, new_s, new_e) != 0) {
            log_error("Error in processing of srev generator curve\n");
            return -1;
        }
        // The generator has new ends, so cached values are stale once more.
        free_srev_eval_cache(&srevolution->cache);
    }
    if (vclosed == 0) {
        // Both angles are copied first, so that the new end is worked out from the old start. A
        // sweep from 0 to 3 becomes -0.003 to 3.003. A closed one is left alone, as it has no
        // edges to extend.
        const double a = srevolution->start_angle, b = srevolution->end_angle;
        srevolution->start_angle = 1.001 * a - 0.001 * b;
        srevolution->end_angle = 1.001 * b - 0.001 * a;
    }

    // From here on this routine owns the kernel curve, and every way out below has to delete it.
    int curve = 0;
    if (create_ps_generator_curve(generator, &curve) != 0) {
        log_error("Error in creation of srev generator curve\n");
        return -1;
    }

    double point[3], direction[3];
    ps_kernel_lengths(axis, point);
    double length = 0.0;
    for (int k = 0; k < 3; ++k) {
        // The direction can be taken from unscaled points because it is made a unit vector below.
        direction[k] = axis[3 + k] - axis[k];
        length += direction[k] * direction[k];
    }
    length = std::sqrt(length);
    // The negated comparison catches a zero length and a NaN, and isfinite catches an overflow, so
    // the division below is always by a usable number.
    if (!(length > 0.0) || !std::isfinite(length)) {
        log_error("Error in creation of surface of revolution - axis of no direction\n");
        ps_delete_entity(curve);
        return -1;
    }
    for (double& d : direction) d /= length;

    // Tiny start angles are snapped: 5e-8 becomes 0, while -5e-8 becomes -1e-7 and is still
    // rotated by. Only the positive case is written back to the revolution; the sweep below is
    // measured from the local value.
    double a = srevolution->start_angle;
    if (a > 0.0 && a < 1e-7) {
        a = 0.0;
        srevolution->start_angle = 0.0;
    } else if (a < 0.0 && a > -1e-7) {
        a = -1e-7;
    }
    int& ifail = ps_ifail();
    // The kernel sweeps the curve from where it lies, so the curve is first turned about the axis
    // to the start angle.
    if (std::fabs(a) > 1e-10) {
        int rotation = 0;
        CREROT(point, direction, &a, &rotation, &ifail);
        if (ifail == 0) {
            APPTRA(&curve, &rotation, &ifail);
            // The status is copied before the rotation is deleted, so that the test and the
            // message report the move and not the deletion. The rotation goes whether or not it
            // was applied.
            const int moved = ifail;
            ps_delete_entity(rotation);
            if (moved != 0) {
                log_error("Error %d in transformation of srev generator\n", moved);
                ps_delete_entity(curve);
                return -1;
            }
        } else if (ifail != KI_no_rotation) {
            // KI_no_rotation does not come here: the angle was too small to turn by, so the curve
            // stays where it is and the sweep goes on.
            log_error("Error %d in positioning of srev generator\n", ifail);
            ps_delete_entity(curve);
            return -1;
        }
    }

    // The extension above can push a nearly whole sweep past a turn: 0 to 6.28 widens to 6.29256,
    // which is then cut back to one turn.
    double sweep = srevolution->end_angle - a;
    if (sweep > kFullTurnThreshold) sweep = kFullTurn;
    CRSIPS(&curve, point, direction, &sweep, surface_tag, &ifail);
    const int made = ifail;
    // The generator curve was only needed to build the surface, and is deleted on success and
    // failure alike.
    ps_delete_entity(curve);
    if (made != 0) {
        log_error("Error %d in creation of surface of revolution\n", made);
        return made;
    }
    return 0;
}

int create_ps_sweep_surface(gco_tcylinder* tcylinder, int* surface_tag) {
    if (tcylinder == nullptr) {
        log_error("Error in creation of sweep surface - no surface\n");
        return -1;
    }
    // Only a straight directrix held as a string is accepted. Its first two points give both
    // direction and length, and further points are ignored.
    const double* directrix = (tcylinder->directrix != nullptr && tcylinder->directrix->kind == GCO_STRING)
                                  ? first_two_points(static_cast<const gco_string*>(tcylinder->directrix->object))
                                  : nullptr;
    if (directrix == nullptr) {
        log_error("Error in creation of sweep surface - no directrix of two points\n");
        return -1;
    }
    int curve = 0;
    if (create_ps_generator_curve(tcylinder->generator, &curve) != 0) {
        log_error("Error in creation of tcyl generator curve\n");
        return -1;
    }
    const double scale = ps_kernel_scale();
    double v[3], P[3], length = 0.0;
    for (int k = 0; k < 3; ++k) {
        // The sweep vector keeps the directrix's length, so it is scaled like any other length and
        // not reduced to a unit vector.
        v[k] = (directrix[3 + k] - directrix[k]) / scale;
        P[k] = directrix[k] / scale;
        length += v[k] * v[k];
    }
    length = std::sqrt(length);
    double along = 0.0;
    // Guards the division when the two directrix points coincide; the component then stays 0 and
    // no translation is made.
    if (length > 0.0) {
        for (int k = 0; k < 3; ++k) along += v[k] / length * P[k];
    }
    const double d = std::fabs(along);
    int& ifail = ps_ifail();
    if (d > 5e-9) {
        int translation = 0;
        CRETRA(P, &d, &translation, &ifail);
        if (ifail != 0) {
            log_error("Error %d in positioning of tcyl generator\n", ifail);
            ps_delete_entity(curve);
            return ifail;
        }
        APPTRA(&curve, &translation, &ifail);
        // Copied before the translation is deleted, since the shared status may change with the
        // next kernel call.
        const int moved = ifail;
        ps_delete_entity(translation);
        if (moved != 0) {
            log_error("Error %d in transformation of tcyl generator\n", moved);
            ps_delete_entity(curve);
            return moved;
        }
    }
    CRSEPS(&curve, v, surface_tag, &ifail);
    const int made = ifail;
    ps_delete_entity(curve);
    if (made != 0) {
        log_error("Error %d in creation of sweep surface\n", made);
        return made;
    }
    return 0;
}

int create_ps_ruled_surface(gco_rsurface* rsurface, int* surface_tag) {
    if (rsurface == nullptr || rsurface->curves == nullptr) {
        log_error("Error in creation of rsurf generator curve\n");
        return -1;
    }
    int curves[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (create_ps_generator_curve(rsurface->curves[i], &curves[i]) != 0) {
            log_error("Error in creation of rsurf generator curve\n");
            // When the second curve fails, the first already exists in the kernel and would be
            // left behind without this.
            if (i == 1) ps_delete_entity(curves[0]);
            return -1;
        }
    }
    // A ruled surface is sent as a loft of degree 1 through exactly two curves, in the order the
    // rsurface holds them.
    const int count = 2, degree = 1, form = KI_loft_ruled, conditions = 0;
    int& ifail = ps_ifail();
    CRLFPS(&count, curves, &degree, &form, &conditions, surface_tag, &ifail);
    // The loft's status is kept before the two deletions, which happen on either outcome.
    const int made = ifail;
    ps_delete_entity(curves[0]);
    ps_delete_entity(curves[1]);
    if (made != 0) {
        log_error("Error %d in creation of lofted ruled surface\n", made);
        return made;
    }
    return 0;
}

int create_ps_surface(gco_data* slot, const char** name, int* surface_tag) {
    // The type read here decides what the entity pointer is cast to in each case, so a case and
    // its cast must stay matched.
    const int type = slot_entity_type(slot, 0);
    const char* written = " ";
    int status = 0;
    switch (type) {
    case GCO_PSURFACE: {
        written = "psurf";
        auto* psurface = static_cast<gco_psurface*>(slot->entity);
        status = psurface_as_ps_revolution(psurface, surface_tag);
        // The B-spline is the fallback for any failure of the revolution, both when the psurface
        // is not one and when the kernel refused it. The status of the first attempt is dropped.
        if (status != 0) status = create_ps_bspline_surface(psurface, surface_tag);
        break;
    }
    case GCO_TCYLINDER:
        written = "tcyl";
        status = create_ps_sweep_surface(static_cast<gco_tcylinder*>(slot->entity), surface_tag);
        break;
    case GCO_SREVOLUTION:
        written = "srev";
        status = create_ps_revolution_surface(static_cast<gco_srevolution*>(slot->entity), surface_tag);
        break;
    case GCO_RSURFACE:
        written = "rsurf";
        status = create_ps_ruled_surface(static_cast<gco_rsurface*>(slot->entity), surface_tag);
        break;
    case GCO_PLANE:
        written = "plane";
        status = create_ps_plane(static_cast<const gco_plane*>(slot->entity), surface_tag);
        break;
    case GCO_CYLINDER:
        written = "cylinder";
        status = create_ps_cylinder(static_cast<const gco_cylinder*>(slot->entity), surface_tag);
        break;
    case GCO_CONE:
        written = "cone";
        status = create_ps_cone(static_cast<const gco_cone*>(slot->entity), surface_tag);
        break;
    case GCO_SPHERE:
        written = "sphere";
        status = create_ps_sphere(static_cast<const gco_sphere*>(slot->entity), surface_tag);
        break;
    case GCO_TORUS:
        written = "torus";
        status = create_ps_torus(static_cast<const gco_torus*>(slot->entity), surface_tag);
        break;
    default:
        // The type code itself is the failure status, so a caller can tell which type was refused.
        log_error("Error in creation of unsupported surface type %d\n", type);
        // An empty slot has type 0, which must not read as success.
        status = type != 0 ? type : -1;
        break;
    }
    // The name is set on failure too, so the caller can use it in its messages. It points to a
    // string literal and must not be freed.
    if (name != nullptr) *name = written;
    return status;
}
