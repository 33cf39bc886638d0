// Dimension value formatting: one number of an annotation value record as
// the characters a drawing shows, with its field length list.
//
// format_dim_number formats lengths and plain numbers: decimal mode (display
// mode 1; the precision is the step of the last decimal, trailing zeros
// dropped) or fraction mode (any other display mode; the precision is the
// denominator; fields: the sign place (0), the whole part, numerator and
// denominator). format_dim_angle cuts an angle given in radians into degrees,
// minutes and seconds (code 6), degrees and decimal minutes (7 and any other
// code), decimal degrees (8) or the stored number unchanged (9), each part
// formatted by format_dim_number, with the marks 0xEF (degree), '\'' (minute)
// and '"' (second).
//
// Format codes (1-based): NUM.DIMM, NUM,DIMM, NUM.DINC, NUM.DIMP, ANS.DIMM,
// NUM.ADMS, NUM,ADMS, INC.ADMS, NUM.ARAD, DISTMM, DISTINCH, ANGLEDEC,
// ANGLEDMS, FEET-INC. Only 1 and 3 convert units (factor 0.03937).
//
// Field lengths never count a minus sign: a negative number's text holds one
// character more than its fields add up to. Separator mode 2 gives a decimal
// comma. The text is the caller's; it holds exactly the characters shown.
#ifndef KW_CATIA4_ANNOTATIONS_DIM_FORMAT_H
#define KW_CATIA4_ANNOTATIONS_DIM_FORMAT_H

#include <string>

constexpr int KW_DIM_FIELDS = 10;          // entries callers reserve for a field list
constexpr int KW_DIM_FORMAT_BAD_INPUT = -3;   // a precision of 0 or below, or a value that is not finite

// 0; -1 without memory; KW_DIM_FORMAT_BAD_INPUT for a precision that is not
// positive and finite (or a fraction denominator above 1e15) or a value that
// is not finite, with field count 0 and an empty text.
int format_dim_number(double value, int format_code, int display_mode, double precision, int separator_mode,
                      int* field_count, int fields[KW_DIM_FIELDS], std::string* text);
// 0; the failing part's status minus 10 (codes 8, 9), 20 (degrees), 30
// (minutes) or 40 (seconds).
int format_dim_angle(double value, int format_code, int display_mode, double precision, int separator_mode,
                     int* field_count, int fields[KW_DIM_FIELDS], std::string* text);
// Divides both by their greatest common divisor (both cut to integers first).
void reduce_fraction(double* numerator, double* denominator);

#endif
