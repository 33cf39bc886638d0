// Geometric component counts of a V4 annotation: score lines, the dual-value
// separator, the arc of a curvilinear length and the stacked-text bars. Each
// takes the annotation's data address, sets its count to 0 first and
// returns 0 or a negative status; no messages.
#ifndef KW_CATIA4_ANNOTATIONS_ANNOTATION_GEOMETRY_COUNTS_H
#define KW_CATIA4_ANNOTATIONS_ANNOTATION_GEOMETRY_COUNTS_H

#include <cstdint>

// Score lines: each score code of 2 or 3 counts one; 0 without the frame
// flag of the token scan. A chamfer of value mode 4 doubles the count, of
// value mode 2 too when exactly one score code is above 0. -2 type or
// sub-record 164, -3 dual mode, -10 token scan, or the score reader's status.
int annot_score_count(int32_t d, int32_t* count);
// Text elements of kinds 501 to 505: text count status minus 10, text
// engine status minus 20.
int annot_text_graphic_count(int32_t d, int32_t* count);
// The sum of the score count, the separator's present flag, the length
// graphic flag and the text graphic count (annotation_reader.h declares it
// too): -10, -20, -30, -40 when one of them fails.
int annot_geometry_count(int32_t d, int32_t* count);

#endif
