// Face builders of the box, sphere and torus converters (the contract of
// primitives/face_builders.h). The converters pass the primitive's axes as
// unit vectors P, Q, R (R the polar or rotation axis, P the reference direction
// in the equator plane, Q = R x P), its centre or corner and its sizes.
#ifndef KW_PRIMITIVES_BOX_SPHERE_TORUS_FACES_H
#define KW_PRIMITIVES_BOX_SPHERE_TORUS_FACES_H

#include <cstdint>

struct gco_face;
struct gco_plane;
struct gco_srevolution;

// The parallelogram O, O + Lu U, O + Lu U + Lv V, O + Lv V (U and V unit
// directions): the plane with coefficients N = U x V (not normalised) and
// -(N . O), origin O, u axis U and v axis (N x U) / |N|; the face of one loop of
// the four edge ids in order, senses 1, 1, -1, -1, sense dirn, and four
// straight (u, v) curves each written from its start corner: (0, 0) side
// (Lu, 0); (Lu, 0) side (c Lv, s Lv); (Lu + c Lv, s Lv) side (-Lu, 0);
// (c Lv, s Lv) side (-c Lv, -s Lv), with s = |N| and c = U . V. 0; -1, having
// made nothing, after "  Degenerate plane defined\n" and the uvec, vvec and
// norm lines when |N|^2 < 1e-7 (U and V parallel).
int create_parallelogram_face(const double O[3], const double U[3], const double V[3], double Lu, double Lv,
                              int32_t solid, int32_t surfid, const int32_t ids[4], int32_t dirn, gco_plane** plane,
                              gco_face** face);

// Half of a sphere turned about R from angle a to b: the surface of revolution
// of the meridian arc of radius r about C in the frame -R, P (from the pole
// C - r R at angle 0 through C + r P to C + r R at pi) about the axis from C to
// C + R; the face of one loop, dirn -1; s = -1 when ids[0] is negative, else 1;
// stored ids s times the given ones, senses s, 0, s, 0 (the second and fourth
// uses are the poles, id 0); (u, v) curves round (0, a), (pi, a), (pi, b),
// (0, b). 0; -1 when memory runs out.
int create_sphere_face(const double C[3], double r, const double P[3], const double Q[3], const double R[3],
                       double a, double b, int32_t solid, int32_t surfid, const int32_t ids[4],
                       gco_srevolution** surface, gco_face** face);

// A quarter of a torus: the tube arc of radius r2 about C + R1 P in the frame
// -R, P, from tube angle e to f (0 at the bottom, pi/2 on the outer equator),
// turned about the axis from C to C + R from c to d; the face of one loop, ids
// unchanged, dirn -1, senses l, 1, l, -1 with l = 1 when c is 0 and -1
// otherwise; (u, v) curves round (e, c), (f, c), (f, d), (e, d). 0; -1 when
// memory runs out.
int create_torus_face(const double C[3], double R1, double r2, const double P[3], const double Q[3],
                      const double R[3], double c, double d, double e, double f, int32_t solid, int32_t surfid,
                      const int32_t ids[4], gco_srevolution** surface, gco_face** face);

#endif
