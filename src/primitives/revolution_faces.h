// Face builders of the rotational sweep: the four-sided face of one contour
// curve revolved over an angle range, the contour's own plane placed at the
// start or end angle of a partial sweep (closed by extra lines when the
// contour is open), the disc that closes a full turn at an end off the axis
// and the circular sector that a radial line sweeps in a partial range.
//
// Shared inputs: the sweep axis through a point A along the unit direction D
// (every surface of revolution has the axis string from A to A + D); the
// contour plane of origin O and unit axes U and V, in which the contour curves
// lie; a placement (gco_transform: p maps to p M + T, a direction to d M) that
// carries the contour plane to the angle where a contour face is wanted; the
// contour curves as GCO ids of the slot array the converter fills (2 conic, 3
// string, 6 pcurve).
//
// Every builder follows the contract of face_builders.h: it hands back the
// surface and the face, or returns -1 having logged why and kept nothing.
#ifndef KW_PRIMITIVES_REVOLUTION_FACES_H
#define KW_PRIMITIVES_REVOLUTION_FACES_H

#include <cstdint>

#include "transform/transform_record.h"

struct gco_data;
struct gco_face;
struct gco_plane;
struct gco_srevolution;

// 1 in *flag when slot id holds a string of one section of exactly two points
// P0, P1 with |(P1 - P0) . D| < 0.001 (the raw chord, not normalised); else 0.
void is_line_generator_perpendicular(const double A[3], const double D[3], gco_data* slots, int32_t id, int32_t* flag);

// The surface of revolution of the curve in slot id (the generator) about the
// axis over the angles a to b, and its face of one loop: edges[0] the
// generator at a, edges[1] the circle its end sweeps, edges[2] the generator
// at b, edges[3] the circle its start sweeps, senses +1, +1, -1, -1 (0 for an
// id 0, a side collapsed to a pole), with the straight (u, v) curves round
// (g0, a), (g1, a), (g1, b), (g0, b); g0 to g1 is the generator's range (an
// arc's angles, 0 to 1 along a string, a pcurve's extents; a pcurve that is a
// circular arc within 0.001 mm becomes that arc). A generator that is not a
// circular arc, a string or a pcurve: "Unsupported srev generator type %d\n"
// and -1.
int create_revolution_face(const double A[3], const double D[3], gco_data* slots, int32_t id, double a, double b,
                           int32_t solid, int32_t surface_id, const int32_t edges[4], int32_t dirn,
                           gco_srevolution** surface, gco_face** face);

// The contour plane placed by the transform, and its face of one loop of the
// count contour curves (ids), edge ids edges[count], senses +1, each (u, v)
// curve the contour curve in the unplaced frame (O, U, V). A contour curve
// other than a conic, string or pcurve: "Unsupported curve type %d\n" and -1.
int create_contour_plane_face(const double O[3], const double U[3], const double V[3], gco_data* slots,
                              const int32_t* ids, int32_t count, int32_t dirn, int32_t solid, int32_t surface_id,
                              const int32_t* edges, const gco_transform& placement, gco_plane** plane, gco_face** face);

// The same plane closed by lines: f0 + count + f1 + 1 edges, the lead line
// (when f0), the contour curves, the second line (when f1, sense -1) and the
// closing line; every line is a two-point string in the contour plane mapped
// in its own direction, which runs along the loop.
int create_closed_contour_plane_face(const double O[3], const double U[3], const double V[3], gco_data* slots,
                                     const int32_t* ids, int32_t count, int32_t dirn, int32_t f0, int32_t f1,
                                     void* lead_line, void* second_line, void* closing_line, int32_t solid,
                                     int32_t surface_id, const int32_t* edges, const gco_transform& placement,
                                     gco_plane** plane, gco_face** face);

// The disc perpendicular to the axis that the point P reaches: centre C = A +
// ((P - A) . D) D, radius (P - A) . R (R a unit direction perpendicular to D),
// plane normal D with u axis R and v axis D x R; one loop of the two edges,
// senses +1, +1, the upper and the lower half circle.
int create_axis_disc_face(const double A[3], const double D[3], int32_t solid, int32_t surface_id,
                          const int32_t edges[2], int32_t dirn, const double P[3], const double R[3], gco_plane** plane,
                          gco_face** face);

// The sector of radius |P - C| in the disc's plane between the polar angles d
// and e (e > d, at most a little over half a turn): edges[0] the radial line
// from the centre at d, edges[1] the arc, edges[2] the radial line at e,
// senses +1, +1, -1.
int create_axis_sector_face(const double A[3], const double D[3], int32_t solid, int32_t surface_id,
                            const int32_t edges[3], int32_t dirn, double d, double e, const double P[3],
                            const double R[3], gco_plane** plane, gco_face** face);

#endif
