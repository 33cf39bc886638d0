// Terminator direction and shape: the implant angle of a terminator symbol
// (arrowhead, circle, slash ...) at an end of a straight dimension line or
// leader, or at an end of a dimension arc, and the shape that the annotation
// owning a chained annotation prescribes for its terminators.
//
// Angles are returned in degrees; pi is the ten-digit 3.141592654 and values
// closer than 0.0001 count as equal. The angle functions are total: a zero
// vector gives 90 degrees on a line, a point on the centre the base angle
// pi / 2 on an arc; callers that must not lay a symbol along an undefined
// direction check their points first (annotation_symbol_reader.h).
//
// Sub-record 167 of the owning annotation, as terminator_shape reads it:
//   OFFSET  SIZE  DESCRIPTION
//   29      1     terminator code (0 to 255)
//   30      1     2 when the owner prescribes a terminator shape
//   31      1     128 with code 0: the code counts as 1
//
// Terminator codes (vertex angle = full opening angle, radians, ANSI =
// drafting standard 2):
//   0            graphic count 0, vertex angle 0
//   1, 12, 13    2, pi/10 under ANSI, pi/6 otherwise
//   2, 3, 4      3, pi/10 under ANSI, pi/6 otherwise
//   5            1, pi/4
//   6, 7, 8      1, 0
//   9, 10, 11    3, 0
//   above 13     2 with the code made 1, pi/6 under every standard
#ifndef KW_CATIA4_ANNOTATIONS_TERMINATOR_SHAPE_H
#define KW_CATIA4_ANNOTATIONS_TERMINATOR_SHAPE_H

#include <cstdint>

// Status of terminator_shape when the walk over link entities meets more of
// them than the model has Index records (a ring that never reaches an
// annotation).
constexpr int KW_TERMINATOR_LINK_RING = -9;

// Direction of Q - P (of P - Q when reverse is 1) in degrees, 0 up to 360:
// 90 or 270 by the sign of dy when |dx| < 0.0001 (90 for a zero vector).
double symbol_angle_on_line(const double P[2], const double Q[2], int reverse);

// Direction in degrees of the terminator at P on the arc from P to Q about
// Cc, whose measured angle is phi (radians): the tangent at P, turned away
// from the arc when the angle between P and Q matches phi, else towards it,
// then reversed by half a turn.
double symbol_angle_on_arc(const double P[2], const double Q[2], const double Cc[2], double phi);

// Graphic count and vertex angle (radians) of a terminator code under the
// standard (table above); a code above 13 becomes 1.
void terminator_code_shape(int32_t* code, int32_t standard, int32_t* graphics, float* vertex_angle);

// The terminator shape that the annotation owning the chained annotation at
// data address d prescribes: 0 with *code -1, *graphics 0 and *vertex_angle
// 0 when it prescribes none. Failures: -2 no parent link, -7 the parent is
// no link entity, -3 a link entity without a second member of type 122, -4
// the walk ends on an entity that is no annotation, -5 the annotation has
// no data, -6 its sub-record 167 is unreadable, -8 its drafting standard
// cannot be read, KW_TERMINATOR_LINK_RING a ring of link entities.
int terminator_shape(int32_t d, int32_t* code, int32_t* graphics, float* vertex_angle);

#endif
