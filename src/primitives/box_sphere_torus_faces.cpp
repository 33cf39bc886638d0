/*
 * Builds a surface together with the one-loop face that lies on it, for the flat, spherical and
 * toroidal sides of primitives. The parallelogram builder works out its plane and (u, v) sides
 * directly, while the sphere and torus builders only choose the arc centre, angles and senses and
 * leave the rest to a shared routine that revolves an arc. In each case the edge ids, their senses
 * and the (u, v) curves are parallel lists of four in loop order, so a change to the order of one
 * must be made in all.
 */
#include "primitives/box_sphere_torus_faces.h"

#include <algorithm>
#include <cmath>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/arc_construction.h"
#include "geometry/uv_boundary_curves.h"
#include "math/vector_math.h"
#include "primitives/face_builders.h"

static const double kPi = 4.0 * std::atan(1.0);

int create_parallelogram_face(const double O[3], const double U[3], const double V[3], double Lu, double Lv,
                              int32_t solid, int32_t surfid, const int32_t ids[4], int32_t dirn, gco_plane** plane,
                              gco_face** face) {
    *plane = nullptr;
    *face = nullptr;
    double N[3];
    cross_product(U, V, N);
    // For unit U and V this is the squared sine of the angle between them. The negated comparison
    // also refuses a value that is not a number.
    const double nn = dot3(N, N);
    if (!(nn >= 1e-7)) {
        log_error("  Degenerate plane defined\n");
        log_error("  uvec  %f %f %f\n", U[0], U[1], U[2]);
        log_error("  vvec  %f %f %f\n", V[0], V[1], V[2]);
        log_error("  norm  %f %f %f\n", N[0], N[1], N[2]);
        return -1;
    }
    // Rounding can lift the squared length just above 1 for perpendicular sides, so it is capped.
    // Sides at 60 degrees give nn = 0.75, s = 0.866 and c = 0.5.
    const double s = std::sqrt(std::min(nn, 1.0));
    // The signed cosine keeps the (u, v) loop on the corners also when the two
    // sides meet at more than a right angle.
    const double c = std::max(-1.0, std::min(1.0, dot3(U, V)));
    double in_plane[3];
    cross_product(N, U, in_plane);
    // N is perpendicular to the unit vector U, so N x U is as long as N, and dividing by s makes
    // it a unit v axis.
    for (double& x : in_plane) x /= s;

    gco_plane* made = create_plane(2500, N[0], N[1], N[2], -dot3(N, O), O, U, in_plane);
    // Each segment takes a start point and an offset, not an end point. For a 4 by 2 rectangle (c
    // = 0, s = 1) they start at (0, 0), (4, 0), (4, 2) and (0, 2), and the last offset (0, -2)
    // returns to the origin.
    gco_pcurve* curves[4] = {make_uv_side_segment(0.0, 0.0, Lu, 0.0, 1),
                             make_uv_side_segment(Lu, 0.0, c * Lv, s * Lv, 1),
                             make_uv_side_segment(Lu + c * Lv, s * Lv, -Lu, 0.0, 1),
                             make_uv_side_segment(c * Lv, s * Lv, -c * Lv, -s * Lv, 1)};
    const int32_t nedges[1] = {4};
    // The last two edges are stored against the loop. On the box's face 2 the loop runs P0, P2,
    // P4, P1, while edge 15 is stored from P1 to P4 and edge 16 from P0 to P1.
    const int32_t senses[4] = {1, 1, -1, -1};
    gco_face* loop = make_builder_face(solid, surfid, dirn, 1, nedges, ids, senses, curves);
    return hand_out_plane_face(made, loop, plane, face);
}

// The surface of revolution of a circular arc of the radius about centre in
// the frame -R, P over the generator angles, turned about the axis from C to
// C + R over the rotation angles, with the face of one loop round the
// parameter rectangle (u0, v0) to (u1, v1).
static int revolved_arc_face(const double C[3], const double R[3], const double centre[3], const double P[3],
                             double radius, double u0, double u1, double v0, double v1, int32_t solid,
                             int32_t surfid, const int32_t ids[4], const int32_t senses[4],
                             gco_srevolution** surface, gco_face** face) {
    *surface = nullptr;
    *face = nullptr;
    const double minus_r[3] = {-R[0], -R[1], -R[2]};
    const double axis_to[3] = {C[0] + R[0], C[1] + R[1], C[2] + R[2]};
    gco_conic* generator = nullptr;
    gco_srevolution* made = nullptr;
    if (arc_in_frame(centre, minus_r, P, radius, u0, u1, &generator) == 0) {
        made = make_revolution_surface(C, axis_to, GCO_CONIC, generator, v0, v1);
        // The generator belongs to this function and is released whether or not a surface came
        // back.
        free_conic(&generator);
    }
    gco_pcurve* curves[4] = {nullptr, nullptr, nullptr, nullptr};
    gco_face* loop = nullptr;
    if (made && make_uv_rectangle(u0, v0, u1, v1, curves) == 0) {
        const int32_t nedges[1] = {4};
        loop = make_builder_face(solid, surfid, -1, 1, nedges, ids, senses, curves);
    }
    // Surface and face are handed out together or not at all: without a face the surface is freed
    // and both outputs stay null.
    if (!loop) {
        if (made) free_srevolution(&made);
        return -1;
    }
    *surface = made;
    *face = loop;
    return 0;
}

int create_sphere_face(const double C[3], double r, const double P[3], const double* /*Q*/, const double R[3],
                       double a, double b, int32_t solid, int32_t surfid, const int32_t ids[4],
                       gco_srevolution** surface, gco_face** face) {
    // The sign of the first id decides for all four, so the two edge ids must share one sign. Ids
    // -5, 0, -6, 0 are stored as 5, 0, 6, 0 with senses -1, 0, -1, 0.
    const int32_t s = ids[0] < 0 ? -1 : 1;
    const int32_t stored[4] = {s * ids[0], s * ids[1], s * ids[2], s * ids[3]};
    const int32_t senses[4] = {s, 0, s, 0};
    return revolved_arc_face(C, R, C, P, r, 0.0, kPi, a, b, solid, surfid, stored, senses, surface, face);
}

int create_torus_face(const double C[3], double R1, double r2, const double P[3], const double* /*Q*/,
                      const double R[3], double c, double d, double e, double f, int32_t solid, int32_t surfid,
                      const int32_t ids[4], gco_srevolution** surface, gco_face** face) {
    // This is an exact comparison, so the first quarter must be passed a start angle of exactly 0,
    // not one computed to nearly 0.
    const int32_t l = c == 0.0 ? 1 : -1;
    const int32_t senses[4] = {l, 1, l, -1};
    const double tube_centre[3] = {C[0] + R1 * P[0], C[1] + R1 * P[1], C[2] + R1 * P[2]};
    // The tube angles e and f become the u range and the rotation angles c and d the v range, the
    // reverse of their order in the parameter list.
    return revolved_arc_face(C, R, tube_centre, P, r2, e, f, c, d, solid, surfid, ids, senses, surface, face);
}
