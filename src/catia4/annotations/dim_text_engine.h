// The dimension text engine: each text element of a dimension annotation
// (types 1 to 6) laid out along its dimension line.
//
// Built so far: the angle output (the direction of the text in degrees,
// 0 when below 1e-4 in size, brought into [0, 360)) and the line style
// reset of kinds 7 to 11 (colour 0, thickness 0.8128 under ANSI, else 0.2).
// The placement of an element (place_dim_text) needs the element list and
// the reference line of the annotation, which are not built yet: it reports
// so at debug level and fails, so that the text reader skips the text.
#ifndef KW_CATIA4_ANNOTATIONS_DIM_TEXT_ENGINE_H
#define KW_CATIA4_ANNOTATIONS_DIM_TEXT_ENGINE_H

#include <cstdint>

#include "catia4/annotations/annotation_text_info.h"

// atan2(dy, dx) in degrees, 0 when below 1e-4 in size, in [0, 360).
double dim_text_angle_output(double dx, double dy);
// The colour and thickness a line style reset gives under a standard (2 ANSI).
void dim_text_style_reset(int32_t standard, int32_t* colour, double* thickness);

// Element k (from 1) of the annotation at data address d: 0 or a negative status.
int place_dim_text(int32_t d, int k, AnnotTextInfo* out);

#endif
