// Plane sections of a cone or cylinder as the edge curve between a plane and
// a swept surface.
//
// Sections:
//   1. the section of a right cone (axis point P, unit axis A, radius R at P,
//      half angle alpha) with a plane (unit normal N, origin org), shared by
//      both surface kinds (a cylinder has alpha 0);
//   2. the angle range of the new conic through the end vertices;
//   3. the srevolution and the tcylinder operations.
#include "repair/fixups/plane_sections.h"

#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/analytic_conversion.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_simplification.h"
#include "geometry/solid_fix_debug.h"
#include "math/vector_math.h"
#include "repair/constraints/srev_solver_support.h"

namespace {

using srev_support::conic_axis;
using srev_support::conic_centre;
using srev_support::set_conic_frame;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// The section of the cone with the plane in the conic frame it gets: centre
// C, major axis V2, minor axis V3 (in the plane), half axes, and whether the
// new minor axis left the old y axis (frame_moved).
struct Section {
    double C[3] = {0, 0, 0};
    double V2[3] = {0, 0, 0};
    double V3[3] = {0, 0, 0};
    double hmajor = 0;
    double hminor = 0;
    bool frame_moved = false;
};

// Inputs: P, A (unit), R, alpha as above; N the unit plane normal already
// turned to its side; org a point of the plane; X, Y the old frame's x and y
// axes (the fallback and the side of the minor axis); vvec the plane's v
// direction (the last fallback). `degenerate` is the bound below which I (the
// squared cosine of the tilt less the cone's share) means the section is no
// ellipse: with open_below_zero, I < 0 is a failure and |I| below the bound
// nothing to do; without it, anything below the bound is nothing to do.
// Returns 0 with *s filled, 1 when there is nothing to do, -1 on failure.
int cone_plane_section(const double P[3], const double A[3], double R, double alpha, const double N[3],
                       const double org[3], const double X[3], const double Y[3], const double vvec[3],
                       bool open_below_zero, Section* s) {
    double W[3];
    cross_product(A, N, W);
    double theta = 0;
    const double wl = std::sqrt(dot3(W, W));
    if (!(wl >= 5e-8)) {
        // The axis runs along the plane normal: any minor axis will do.
        if (unit_cross_product(A, X, W, 1e-9) != 0) std::memcpy(W, vvec, sizeof W);
        theta = 0;
    } else {
        for (double& w : W) w /= wl;
        theta = std::acos(std::fmax(-1.0, std::fmin(1.0, dot3(A, N))));
    }
    if (dot3(W, Y) < 0)
        for (double& w : W) w = -w;
    s->frame_moved = std::fabs(std::fabs(dot3(W, Y)) - 1) > 0.01;
    double V1[3];
    if (unit_cross_product(W, A, V1, 1e-9) != 0 || unit_cross_product(W, N, s->V2, 1e-9) != 0 ||
        unit_cross_product(N, s->V2, s->V3, 1e-9) != 0)
        return -1;
    if (dot3(N, V1) < 0) theta = -theta;
    const double rel[3] = {org[0] - P[0], org[1] - P[1], org[2] - P[2]};
    const double B = dot3(N, rel), t = std::tan(alpha), c = std::cos(theta), sn = std::sin(theta);
    const double J = R + B * c * t;
    const double G = (J * t + B * c) * sn;
    const double I = c * c - (t * sn) * (t * sn);
    // A plane along the axis of a cylinder cuts it in lines: no conic can
    // be the edge there, so the edge is not fixed (and not left as if it
    // were). A cone whose generator runs along the plane leaves a parabola,
    // which is no closed conic either; the edge is left to the other fixes.
    if (t == 0 && !(std::fabs(I) >= 1e-6)) return -1;
    if (open_below_zero) {
        if (std::fabs(I) < 1e-6) return 1;  // a parabola
        if (I < 0) return -1;               // a hyperbola
    } else if (!(I >= 1e-6)) {
        return 1;
    }
    const double F = J * J - (B * sn) * (B * sn) + G * G / I;
    if (!(F > 0) || !std::isfinite(F)) return -1;
    s->hmajor = std::sqrt(F / I);
    s->hminor = std::sqrt(F);
    for (int k = 0; k < 3; ++k) s->C[k] = P[k] - (G / I) * s->V2[k] + B * N[k];
    return 0;
}

// Stores the section in the conic: frame, half axes, type.
bool store_section(gco_conic* conic, const Section& s, double tol) {
    if (!set_conic_frame(conic, s.C, s.V2, s.V3)) return false;
    conic->hmajor = s.hmajor;
    if (std::fabs(s.hmajor - s.hminor) > tol) {
        conic->hminor = s.hminor;
        conic->type = 'e';
    } else {
        conic->hminor = 0;
        conic->type = 'a';
    }
    conic->theta = 0;
    return true;
}

// q moved by whole turns to within a half turn of the old angle `old` when
// the frame kept its axes; q itself otherwise.
double near_old_angle(double q, double old, bool frame_moved) {
    if (frame_moved || !(std::fabs(old - q) > kPi)) return q;
    const double n = std::trunc(old > q ? (old - q + kPi) / kTwoPi : (old - q - kPi) / kTwoPi);
    return q + kTwoPi * n;
}

const gco_vertex* row_vertex(gco_data* slots, const vertex_gap_row* rows, int32_t count, int32_t r) {
    if (!rows || r < 0 || r >= count) return nullptr;
    return slot_object<gco_vertex>(slots, rows[r].vertex, GCO_VERTEX);
}

// The plane and the other surface of the row when one of its surfaces is a
// plane and the other of type `other`.
bool plane_and(gco_data* slots, const edge_gap_row& row, int32_t other, gco_plane** plane, int32_t* other_id) {
    const int32_t a = row.surface_a, b = row.surface_b;
    if (slot_entity_type(slots, a) == GCO_PLANE && slot_entity_type(slots, b) == other) {
        *plane = slot_object<gco_plane>(slots, a, GCO_PLANE);
        *other_id = b;
        return true;
    }
    if (slot_entity_type(slots, b) == GCO_PLANE && slot_entity_type(slots, a) == other) {
        *plane = slot_object<gco_plane>(slots, b, GCO_PLANE);
        *other_id = a;
        return true;
    }
    return false;
}

}  // namespace

int fit_plane_srev_conic(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                         int32_t vertex_count) {
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    if (!edge) return -1;
    gco_conic* conic = slot_object<gco_conic>(slots, edge->curvid, GCO_CONIC);
    gco_plane* plane = nullptr;
    int32_t srev_id = -1;
    if (!conic || !plane_and(slots, row, GCO_SREVOLUTION, &plane, &srev_id)) return -1;
    const gco_srevolution* srev = slot_object<gco_srevolution>(slots, srev_id, GCO_SREVOLUTION);
    if (!srev->generator || srev->generator->kind != GCO_STRING) return -1;
    double X[3], Y[3], Z[3];
    conic_axis(conic, 0, X);
    conic_axis(conic, 1, Y);
    conic_axis(conic, 2, Z);

    void* analytic = nullptr;
    int32_t type = 0, orientation = 0;
    if (srevolution_to_analytic(srev, 5e-5, &analytic, &type, &orientation) != 0 || !analytic) return -1;
    double P[3], A[3], R = 0, alpha = 0;
    if (type == GCO_CYLINDER) {
        const gco_cylinder* c = static_cast<const gco_cylinder*>(analytic);
        std::memcpy(P, c->centre_point, sizeof P);
        std::memcpy(A, c->centre_vector, sizeof A);
        R = c->radius;
    } else if (type == GCO_CONE) {
        const gco_cone* c = static_cast<const gco_cone*>(analytic);
        std::memcpy(P, c->centre_point, sizeof P);
        std::memcpy(A, c->centre_vector, sizeof A);
        R = c->radius;
        alpha = c->cone_angle;
    } else {
        free_plain_object(&analytic);
        return -1;
    }
    free_plain_object(&analytic);

    double N[3];
    if (unit_cross_product(plane->uvec, plane->vvec, N, tol) != 0 || normalise_vector(A) != 0) return -1;
    if (dot3(N, Z) < 0)
        for (double& n : N) n = -n;
    // An axis against the old normal is turned with its half angle, which
    // leaves the cone as it is: the section formulas take the angle between
    // the axis and the normal from the axis as it then runs.
    if (dot3(A, Z) < 0) {
        for (double& a : A) a = -a;
        alpha = -alpha;
    }
    Section s;
    const int st = cone_plane_section(P, A, R, alpha, N, plane->org, X, Y, plane->vvec, true, &s);
    if (st != 0) return st > 0 ? 0 : -1;
    const double s0 = conic->start_angle, e0 = conic->end_angle;
    if (!store_section(conic, s, tol)) return -1;

    // Open the range to a full turn about its middle, so that both vertices
    // project onto the new conic wherever they lie on it.
    const double d = (s0 + kTwoPi - e0) / 2;
    conic->start_angle = s0 - d;
    conic->end_angle = e0 + d;
    const gco_vertex* vs = row_vertex(slots, vertex_rows, vertex_count, row.start_vertex_row);
    const gco_vertex* ve = row_vertex(slots, vertex_rows, vertex_count, row.end_vertex_row);
    double foot[3], q = 0, dist = 0;
    if (vs && conic_closest_param(conic, vs->org, foot, &q, &dist) == 0)
        conic->start_angle = near_old_angle(q, s0, s.frame_moved);
    if (s.frame_moved) conic->end_angle = conic->start_angle + 1.999 * kPi;
    if (!ve || conic_closest_param(conic, ve->org, foot, &q, &dist) != 0) return 0;
    conic->end_angle = near_old_angle(q, e0, s.frame_moved);
    if (conic->end_angle < conic->start_angle + 1e-6) conic->end_angle += kTwoPi;
    return 0;
}

int fit_plane_tcyl_conic(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                         int32_t vertex_count) {
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    if (!edge) return -1;
    const int32_t curve = edge->curvid;
    gco_plane* plane = nullptr;
    int32_t tcyl_id = -1;
    if (!plane_and(slots, row, GCO_TCYLINDER, &plane, &tcyl_id)) return -1;
    const gco_tcylinder* tcyl = slot_object<gco_tcylinder>(slots, tcyl_id, GCO_TCYLINDER);
    if (!tcyl->generator || tcyl->generator->kind != GCO_CONIC || !tcyl->generator->object) return -1;
    const gco_conic* circle = static_cast<const gco_conic*>(tcyl->generator->object);
    if (circle->type != 'a') return -1;

    // The edge conic, or the arc that a pcurve edge curve is.
    const int32_t curve_type = slot_entity_type(slots, curve);
    gco_conic* conic = nullptr;
    bool made = false;
    if (curve_type == GCO_CONIC) {
        conic = slot_object<gco_conic>(slots, curve, GCO_CONIC);
    } else if (curve_type == GCO_PCURVE) {
        if (pcurve_to_arc(slot_object<gco_pcurve>(slots, curve, GCO_PCURVE), 0.01, &conic) != 0 || !conic)
            return -1;
        made = true;
    } else {
        return -1;
    }
    auto fail = [&](int status) {
        if (made) free_conic(&conic);
        return status;
    };

    double P[3], X[3], Y[3], Z[3];
    conic_centre(circle, P);
    conic_axis(circle, 0, X);
    conic_axis(circle, 1, Y);
    conic_axis(circle, 2, Z);
    const double R = circle->hmajor;
    double A[3] = {0, 0, 0};
    const gco_string* dir = tcyl->directrix && tcyl->directrix->kind == GCO_STRING
                                ? static_cast<const gco_string*>(tcyl->directrix->object)
                                : nullptr;
    bool have_dir = false;
    if (dir && dir->num_sections >= 1 && dir->sections && dir->sections[0].num_points >= 2 &&
        dir->sections[0].points) {
        const double* p = dir->sections[0].points;
        const int32_t last = dir->sections[0].num_points - 1;
        for (int k = 0; k < 3; ++k) A[k] = p[3 * last + k] - p[k];
        have_dir = normalise_vector(A) == 0;
    }
    double normal[3] = {Z[0], Z[1], Z[2]};
    if (!have_dir || normalise_vector(normal) != 0) {
        std::memcpy(A, Z, sizeof A);
    } else if (std::fabs(std::fabs(dot3(A, normal)) - 1) > tol) {
        return fail(-1);  // a swept circle that is not a right cylinder
    }

    double N[3];
    if (unit_cross_product(plane->uvec, plane->vvec, N, tol) != 0 || normalise_vector(A) != 0) return fail(-1);
    if (dot3(N, A) < 0)
        for (double& n : N) n = -n;
    Section s;
    const int st = cone_plane_section(P, A, R, 0.0, N, plane->org, X, Y, plane->vvec, false, &s);
    if (st != 0) return fail(st > 0 ? 0 : -1);

    // The frame follows the edge conic's: a circle keeps its x axis and a
    // normal on the side of the old one, an ellipse turns its major axis so.
    double Xe[3], Ze[3];
    conic_axis(conic, 0, Xe);
    conic_axis(conic, 2, Ze);
    if (std::fabs(s.hmajor - s.hminor) <= tol) {
        if (dot3(N, Ze) < 0)
            for (double& n : N) n = -n;
        double V3[3], V2[3];
        if (unit_cross_product(N, Xe, V3, 1e-9) == 0 && unit_cross_product(V3, N, V2, 1e-9) == 0) {
            std::memcpy(s.V3, V3, sizeof V3);
            std::memcpy(s.V2, V2, sizeof V2);
        }
        s.frame_moved = false;
    } else if (dot3(N, Ze) < 0) {
        for (double& v : s.V2) v = -v;
    }

    if (fix_solid_debug == 1) {
        log_debug("Original curve id %d\n", curve);
        print_gco_data(&slots[curve]);
    }
    const double s0 = conic->start_angle, e0 = conic->end_angle;
    if (!store_section(conic, s, tol)) return fail(-1);
    const double d = (s0 + kTwoPi - e0) / 2;
    conic->start_angle = s0 - d;
    conic->end_angle = e0 + d;
    const gco_vertex* vs = row_vertex(slots, vertex_rows, vertex_count, row.start_vertex_row);
    const gco_vertex* ve = row_vertex(slots, vertex_rows, vertex_count, row.end_vertex_row);
    double foot[3], q = 0, dist = 0;
    if (vs && conic_closest_param(conic, vs->org, foot, &q, &dist) == 0)
        conic->start_angle = near_old_angle(q, s0, s.frame_moved);
    else
        conic->start_angle = s0;
    if (s.frame_moved) conic->end_angle = conic->start_angle + 1.999 * kPi;
    if (ve && conic_closest_param(conic, ve->org, foot, &q, &dist) == 0)
        conic->end_angle = near_old_angle(q, e0, s.frame_moved);
    else
        conic->end_angle = e0;
    if (conic->end_angle < conic->start_angle + 1e-6) {
        conic->end_angle += kTwoPi;
    } else if (conic->end_angle - conic->start_angle > kTwoPi) {
        const double turns = std::trunc((conic->end_angle - conic->start_angle - 0.001) / kTwoPi);
        conic->end_angle -= kTwoPi * turns;
    }
    if (made && replace_gco_entity(slots, curve, GCO_CONIC, conic) != 0) return fail(-1);
    if (fix_solid_debug == 1) {
        log_debug("Recalculated conic\n");
        print_gco_data(&slots[curve]);
    }
    return 0;
}
