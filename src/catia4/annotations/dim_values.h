// The annotation value record (sub-record 164): values, precisions, formats
// and tolerances; the decimal separators of the first and the dual value;
// the sign a chained dimension's value shows.
//
// Sub-record 164:
//   OFFSET  SIZE  DESCRIPTION
//   3       1     value count (0 to 4)
//   5       1     tolerance count (0, 1, 2 or 4)
//   8       32    value entries (40 bytes each when the graphism number is 48):
//                 +0 value, +8 precision (doubles), +16 height factor (float),
//                 +20 format code, +22 graphism number (first entry),
//                 +25 display mode, +26 angle sub-code
//   then    16    tolerance entries: +2 slot (1-based value pair), +4 kind
//                 (1, 7 upper; 2, 8 lower), +8 value (double)
#ifndef KW_CATIA4_ANNOTATIONS_DIM_VALUES_H
#define KW_CATIA4_ANNOTATIONS_DIM_VALUES_H

#include <cstdint>

struct DimValues {
    int32_t value_count = 0;       // values read (0 to 4)
    int32_t tolerance_count = 0;   // tolerance entries announced
    double values[4] = {};         // the values (angles in radians)
    double upper[4] = {};          // upper tolerance per value pair (slot - 1)
    double lower[4] = {};          // lower tolerance per value pair
    double precisions[4] = {};     // decimal step or fraction denominator
    int32_t format_codes[4] = {};  // 1 to 14; 6 and 8 with an angle sub-code made 6 to 8
    int32_t display_modes[4] = {}; // 1 decimal, 2 fraction
    double height_factors[4] = {}; // text height factors
    int32_t graphism = 0;          // graphism number of the value text (48: 40-byte entries)
    int32_t first_separator = 0;   // separator mode of the first value (2 comma)
    int32_t dual_separator = 0;    // of the dual value (0 when none is shown)
};

// 0; -2 sub-record 164 missing; -4 more than 4 values; -5 a bad tolerance
// count; -6 a bad tolerance entry; KW_ANNOT_BAD_INDEX for an entry past the
// record. What was read before a failure stays.
int read_dim_values(int32_t d, DimValues* out);
int get_dim_separator_modes(int32_t d, int type, int32_t* first, int32_t* dual);
// 0 with sign 2 ("+") or 1 ("-"); owner kind status minus 10, -2, type status
// minus 20, -3 when neither sign applies (or the direction has no length).
int get_dim_value_sign(int32_t d, int32_t* sign);
// The reference direction back to zero (tests).
void reset_dim_value_sign_reference();

#endif
