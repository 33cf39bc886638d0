// Evaluation of conics (GCO type 2: circular arcs, ellipses, hyperbolas and
// parabolas) at any number of parameters, with or without first derivatives,
// and the edits the library makes on them: reversal, splitting in two at the
// middle of the range, and length.
//
// Forms assumed (gco_conic, gco/objects/curves.h):
//   - the curve lies in the local plane z = vertex.z. The in-plane point (X, Y)
//     of the type gives the local point L = (vertex.x + X, vertex.y + Y,
//     vertex.z), and the model point is orient L (orient applied as a column
//     form matrix; there is no separate translation);
//   - the native parameter is an angle phi ('a', 'e', 'h') or a length h ('p');
//     with rot(theta)(x, y) = (x cos theta - y sin theta, x sin theta + y cos theta):
//
//       type  in-plane point                  first derivative
//       'a'   (R cos phi, R sin phi)          (-R sin phi, R cos phi)         R = hmajor, theta unused
//       'e'   rot(theta)(a cos phi, b sin phi) rot(theta)(-a sin phi, b cos phi)
//       'h'   rot(theta)(a / cos phi, b tan phi)
//                                             rot(theta)(a sin phi / cos^2 phi, b / cos^2 phi)
//       'p'   rot(theta)(h^2 / a, h)          rot(theta)(2 h / a, 1)          a = hmajor
//
//     (a = hmajor, b = hminor). Derivatives have no local z and are turned into
//     model directions by orient alone;
//   - evaluation flag: nonzero makes each given t a fraction of the range, the
//     native parameter being start_angle (1 - t) + t end_angle; 0 means native
//     parameters. Derivatives are always with respect to the native parameter;
//   - outputs are caller arrays: 3 doubles (x, y, z) per parameter for points,
//     6 (point, then derivative) per parameter with derivatives, in the order
//     of the parameters.
//
// Results: 0 success. The evaluators return the character code of an unknown
// type letter (nonzero, nothing written) and -1 for input they cannot use (a
// null conic or array, a negative count, a parameter that is not a finite
// number); nothing is written then.
#ifndef KW_GEOMETRY_CONIC_EVAL_H
#define KW_GEOMETRY_CONIC_EVAL_H

#include <cstdint>

struct gco_conic;
struct gco_data;

// ---- Evaluation ---------------------------------------------------------------

// Points (3n doubles) of the conic at n parameters, by its type letter.
int eval_conic(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out);

// Points and first derivatives (6n doubles) of the conic at n parameters.
int eval_conic_derivs(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out);

// The per-type evaluators that eval_conic and eval_conic_derivs select. Each
// evaluates the conic as the type its name gives, whatever its type letter.
int eval_arc_points(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out);
int eval_ellipse_points(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out);
int eval_hyperbola_points(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out);
int eval_parabola_points(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out);
int eval_arc_derivs(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out);
int eval_ellipse_derivs(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out);
int eval_hyperbola_derivs(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out);
int eval_parabola_derivs(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out);

// Kernels: local coordinates of n points (3 doubles each: X + vertex x,
// Y + vertex y, vertex z) or of n points with derivatives (6 doubles each, the
// derivative's z 0). vertex is 3 doubles; start and end the range used with a
// nonzero flag. The caller checks its arrays; the kernels write n records.
void arc_local_points(const double vertex[3], double radius, double start, double end, int32_t n,
                      const double* params, int32_t flag, double* out);
void arc_local_derivs(const double vertex[3], double radius, double start, double end, int32_t n,
                      const double* params, int32_t flag, double* out);
void ellipse_local_points(const double vertex[3], double a, double b, double start, double end, double theta,
                          int32_t n, const double* params, int32_t flag, double* out);
void ellipse_local_derivs(const double vertex[3], double a, double b, double start, double end, double theta,
                          int32_t n, const double* params, int32_t flag, double* out);
void hyperbola_local_points(const double vertex[3], double a, double b, double start, double end, double theta,
                            int32_t n, const double* params, int32_t flag, double* out);
void hyperbola_local_derivs(const double vertex[3], double a, double b, double start, double end, double theta,
                            int32_t n, const double* params, int32_t flag, double* out);
void parabola_local_points(const double vertex[3], double a, double start, double end, double theta, int32_t n,
                           const double* params, int32_t flag, double* out);
void parabola_local_derivs(const double vertex[3], double a, double start, double end, double theta, int32_t n,
                           const double* params, int32_t flag, double* out);

// ---- Edits and measures -------------------------------------------------------------

// Makes the conic in the holder run the other way over the same points: the
// columns 1 and 2 of orient are negated, the range [s, e] becomes [-e, -s], and
// vertex.y, vertex.z and theta are negated. The point at native parameter -phi
// is then the former point at phi. An empty holder is left alone.
void reverse_conic(gco_conic** holder);

// Splits the conic entity in slot id at the middle of its range: slot new_id
// receives a copy of the entity (object, header, relations and attributes where
// present, he_id) holding the second half, slot id keeps the first. Returns 0;
// -1 with both slots unchanged when slots is null, an id is negative or equal to
// the other, slot id holds no conic, or a copy cannot be made.
int split_conic_in_two(gco_data* slots, int32_t id, int32_t new_id);

// *length = the length of the conic: exact for an arc ((end - start) hmajor);
// for the other types the sum of estimate_segment_length over the n - 1 pieces
// between n = (end - start) x 10 + 2 (truncated) equally spaced samples.
// Returns 0; -1 with *length unwritten for an unknown type, a null argument, or
// a range that is not finite or runs backwards (end below start).
int conic_length(const gco_conic* conic, double* length);

#endif
