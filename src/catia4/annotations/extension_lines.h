// Extension and leader line components of a V4 annotation as straight
// segments in the annotation's own 2D coordinates.
//
// A dimension's extension line runs from a gap c beyond the origin of the
// measured feature towards the dimension line and an overrun b past it, its
// length held to the distance x of the dimension line (and never beyond
// twice the distance from the origin to the line plus b). A text with leader
// gives one segment per leader vertex: from each vertex back to the one
// before, then from the last vertex of the leader to the text anchor.
//
// Sub-record 163 as read here (besides dim_line_build.h's fields):
//   OFFSET        SIZE  DESCRIPTION
//   8 (wb + 10)   16    origin 1 (x, y); wb = 2 for an angular annotation and
//                       a curvilinear length, else 0, plus 3 when byte 4 is 2
//                       and the type is not 6
//   8 (wb + 15)   16    origin 2 (x, y)
//   48            2     type 15: leader count; leader records from 56
// Leader record: 16-byte head (byte 8 vertex count, byte 11 8 when there is
// no style block), an 8-byte style block (float thickness at 16, 16-bit
// colour at 20), vertices of 24 bytes (x, y doubles at 8 and 16).
#ifndef KW_CATIA4_ANNOTATIONS_EXTENSION_LINES_H
#define KW_CATIA4_ANNOTATIONS_EXTENSION_LINES_H

#include <cstdint>

// Extension component j (from 1) of the annotation at d: the line number
// (j, or 2 for a single line that is the second), point 1 and point 2 in
// points[0..3] (centre 0, 0); for type 15 the thickness and colour of the
// last style block passed. 0; -4 j beyond the component count (or below 1);
// -2 geometry record unreadable or a leader record past its end; the count's
// status minus 10, the type's minus 20, the single-line flag's minus 30, the
// link role's minus 40, the owner's terminator code's minus 50; -6 the
// leader anchor cannot be read. Fields already set keep their values.
int read_extension_line(int32_t d, int j, double x, double b, double c, int32_t* line_number, double points[6],
                        double* thickness, int32_t* colour);

// The first byte of sub-record 167 of the annotation that heads the chain
// the annotation at d belongs to; 0 when it is no chain member. 0; -2 no
// Index record; -3 a missing chain pointer; -4 the chain ends on another
// entity type; -5 the head has no data; -6 its sub-record 167 unreadable;
// KW_ANNOT_CHAIN_RING for a ring that never reaches its head.
int owner_terminator_code(int32_t d, int32_t* code);
// 0 no chain member; 3 the next element is the head; else 1 when the
// previous one is, else 2. 0 or the chain walk's negative status.
int annot_link_role(int32_t d, int32_t* role);

#endif
