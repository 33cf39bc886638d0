// Surfaces and section curves of pipes built from surfaces of revolution: a
// circular section of radius r swept along a chain of straight strings and
// circular arcs. Every piece of the centre line gives two surfaces of
// revolution, the section halves from 0 to pi and from pi to 2 pi: a straight
// piece a half cylinder about the piece itself, an arc a part of a torus about
// the arc's axis. The ends are closed by planes through a section circle.
//
// A section lies in a plane through its centre P with unit axes U and V
// perpendicular to the centre line; its point at angle t is
// P + r (cos t U + sin t V), and the plane's normal U x V runs along the
// centre line. The builders make geometry only; the faces, edges and vertices
// are the converter's. Each returns 0, or -1 having made nothing.
#ifndef KW_PRIMITIVES_PIPE_FACES_H
#define KW_PRIMITIVES_PIPE_FACES_H

#include <cstdint>
#include <vector>

struct gco_conic;
struct gco_pcurve;
struct gco_plane;
struct gco_string;
struct gco_srevolution;

// The start section of a pipe whose centre line starts at start[0..2] with
// tangent start[3..5]: U is perpendicular to the tangent, made from its two
// largest components (the component of smallest magnitude, the first of
// equal ones, is 0), V = unit(tangent x U); then as create_pipe_section_plane.
// U goes to u_axis. -1 for a tangent too short to give the axes.
int create_pipe_start_plane(const double start[6], double r, double u_axis[3], gco_plane** plane, gco_conic* halves[2]);

// The section plane at P (normal unit(U x V), origin P, axes U and V) and its
// two half circles of radius r, from 0 to pi and from pi to 2 pi. -1 when U
// and V are parallel or not finite.
int create_pipe_section_plane(const double P[3], double r, const double U[3], const double V[3], gco_plane** plane,
                              gco_conic* halves[2]);

// Half cylinder about a straight piece (a string whose first section has two
// points): the piece moved by r U turned about the piece from start to end.
// The piece is not changed.
int create_pipe_straight_srev(const gco_string* piece, const double U[3], double r, double start, double end,
                              gco_srevolution** surface);

// Part of a torus: the section half circle at the start of the arc turned
// about the arc's axis (its centre along its normal) over the arc's angle
// range, 0 to end_angle - start_angle.
int create_pipe_bend_srev(const gco_conic* arc, const gco_conic* section, gco_srevolution** surface);

// The plane of a conic: origin its centre in space, axes its frame's first
// two axes, normal the third. Null when the plane cannot be made.
gco_plane* create_conic_plane(const gco_conic* conic, gco_plane** plane);

// How many chord pieces of height x each part of a centre-line pcurve needs.
// The curve's range (its trims when trimmed, else its knot range; a B-spline
// or Bezier form on its implied clamped knots) is walked span by span, each
// span in four quarters; at each quarter's ends the allowed step is
// sqrt(8 x / k), k the part of the second derivative across the curve (the
// whole range where that step would be longer). counts[i] is the cumulative
// number of pieces at params[i]; markers[i] is 0 where the counts were rounded
// to whole numbers (the start, and the end of every span with a corner or of
// a degree-1 curve), 1 elsewhere; *last is the last index. The curve needs
// ceil(counts[*last] - 0.01) pieces. 0; -1 at a point of (near) zero speed, for
// a curve without poles or knots, or for a tolerance that is not positive.
int plan_pipe_centre_line_pieces(const gco_pcurve* curve, double x, std::vector<double>* counts,
                                 std::vector<double>* params, std::vector<int>* markers, int32_t* last);

// The b + 1 parameters of b pieces from a plan: the first and last planned
// parameters at the ends, and between them the parameters at the whole counts
// 1 .. b - 1, interpolated linearly between the planned entries that enclose
// them.
void interpolate_piece_parameters(int32_t last, const std::vector<double>& counts, const std::vector<double>& params,
                                  int32_t b, std::vector<double>* out);

// A 3D rational arc from angle a to b of radius r about C in the plane of the
// unit axes X and Y: n = 1 + trunc((b - a - 0.1) / (pi / 3)) spans (at most
// three) of s = (b - a) / n, degree 2, pole k at the angle a + k s / 2 with
// weight 1 (even k) or cos(s / 2) (odd k), the poles relative to the origin
// C; knots 0, 0, s, s, ..., n s, n s; rational 1, iges_type 2. Also put in
// *out; null when a > b, more than half a turn and a little is asked, or a
// value is not finite.
gco_pcurve* create_arc_nurbs_pcurve(double a, double b, double r, const double C[3], const double X[3],
                                    const double Y[3], gco_pcurve** out);

// The inverse (N x N, by rows) of the interpolation matrix of a B-spline of
// the degree through N positions: row 0 picks the first control point, row
// N - 1 the last, row i (0 < i < N - 1) holds the basis values at params[i]
// on the knots (N + degree - 1 of them, the first and last left out, as
// bspline_basis_values takes them). The inverse times the N points gives the
// control points of the curve through them. 0; -1 when a basis cannot be
// evaluated or the matrix is singular, after writing "Pipe primitive surface
// matrix inversion failed", the input matrix and the output (left zero) to
// the error level.
int pipe_interpolation_matrix(int32_t N, const double* params, int32_t degree, const double* knots,
                              double* inverse);

#endif
