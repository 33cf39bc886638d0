// Semantic dimensions: linear, radius and diameter, angular and arc-length
// dimensions (dim_type 0 to 3) get their dimension type, drafting standard,
// value formats, nominal value and tolerances (scaled with pmi_scale), dual
// settings, tolerance display, the dimension and dual texts of their text
// blocks, and up to two leaders with arrows and extension lines, on the
// entity the stroked writer made. (put_semantic_dimension, the entry, is
// declared with the other writers in pmi_writers.h.)
#ifndef KW_JT_PMI_SEMANTIC_DIMENSIONS_H
#define KW_JT_PMI_SEMANTIC_DIMENSIONS_H

#include "jt/pmi_semantic_common.h"

struct dimension2;
struct gco_attribute_list;

// The write operation of the dimension writer: the whole semantic content
// onto the writer's entity (nothing when the part has no dimension entity).
void writeDimension(PMIDimension_GCO& writer, const dimension2* d, const gco_attribute_list* attributes);

// The dimension and dual texts of d's text blocks onto dim.
void writeDimensionTexts(const dimension2* d, JtkPMIDimension* dim);

// The name of a text block's text_type ("Value", "Upper Tolerance" ...), or
// null for a type outside 0 to 26.
const char* dimension_text_name(int text_type);

#endif
