// Value display settings of a V4 annotation's dimension2: the unit name of
// the first value, the dual-value mode and its record, the drafting
// standard, the value display kind, the dual value position and the
// foreshortening settings, all from the drafting-standard parameters.
//
// The annotation's values and tolerances are not appended: the query of the
// value and parent counts has no source and reports every count 0 with
// status 1, so the dimension2 carries no numeric value and shows its value
// only through its texts.
#ifndef KW_CATIA4_ANNOTATIONS_ANNOTATION_VALUE_SETTINGS_H
#define KW_CATIA4_ANNOTATIONS_ANNOTATION_VALUE_SETTINGS_H

#include <cstdint>

struct dimension2;

// The five counts (the third the values, the fifth the parents; the others
// are read by nobody), every one 0; *status 1.
void get_value_and_parent_counts(int32_t model, int32_t annotation, int32_t counts[5], int32_t* status);

// Settings of the dimension2 of the annotation entity (entity number); a
// dimension2 without an appearance record is left alone.
void dr_cat_dim_values_v4(int32_t model, int32_t annotation, dimension2* dim);

#endif
