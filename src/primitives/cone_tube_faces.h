// Face builders of the cone and cylinder converters: circular and annular
// caps on planes, half-turn sides on surfaces of revolution with a straight
// generator, and the eight vertices of a hollow cylinder.
//
// Every builder makes the surface and the face (with the (u, v) curve of each
// edge use) and hands them back; the caller puts them into the surface slot
// and the face slot after it and writes their entity types. Angles are in
// radians. A builder returns 0, or -1 when an object cannot be made: it then
// hands back nothing and has released what it made.
#ifndef KW_PRIMITIVES_CONE_TUBE_FACES_H
#define KW_PRIMITIVES_CONE_TUBE_FACES_H

#include <cstdint>

struct gco_data;
struct gco_face;
struct gco_plane;
struct gco_srevolution;

// A disc of radius r about O in the plane of U and V with normal N: one loop
// of the two half circles (the edges' ids; a negative first id turns the face
// against N, and the ids are stored without their sign).
int create_cone_cap_face(const double O[3], const double U[3], const double V[3], const double N[3], double r,
                         int32_t solid, int32_t surface_id, const int32_t edges[2], gco_plane** plane,
                         gco_face** face);

// An annulus from r_in to r_out about O: the outer loop of edges[0], edges[1]
// counter-clockwise, the inner loop of edges[2], edges[3] clockwise; the sign
// of edges[0] gives the side as for the disc.
int create_tube_cap_face(const double O[3], const double U[3], const double V[3], const double N[3], double r_in,
                         double r_out, int32_t solid, int32_t surface_id, const int32_t edges[4], gco_plane** plane,
                         gco_face** face);

// The side of a cone or cylinder from angle a to b about the axis C1 to C2:
// the straight generator from C1 + r1 U to C2 + r2 U revolved. The loop runs
// along the generator at a, the circle at C2, the generator at b and the
// circle at C1; edges[1] 0 is the apex of a full cone.
int create_cone_side_face(const double C1[3], const double C2[3], const double U[3], double r1, double r2,
                          double a, double b, int32_t solid, int32_t surface_id, const int32_t edges[4],
                          gco_srevolution** surface, gco_face** face);

// The outer (r > 0) or inner (r < 0, radius |r|) side of a hollow cylinder.
int create_tube_side_face(const double C1[3], const double C2[3], const double U[3], double r, double a, double b,
                          int32_t solid, int32_t surface_id, const int32_t edges[4], gco_srevolution** surface,
                          gco_face** face);

// The eight vertices of a hollow cylinder block (count slots) at corners (8
// points, x y z each) into slots 37 to 44, with their types, each naming
// solid and its three edges. 0, or -1 when one cannot be made (the ones made
// stay in their slots, for the block's release).
int create_cylinder_vertices(const double corners[24], int32_t solid, gco_data* block, int32_t count);

#endif
