// Value writers of the type records under the write status: each writes
// nothing while the status is not 0 and sets it to -1 when the stream
// refuses the value, so a record is a plain sequence of calls that stops at
// the first failure.
//
// Lists whose count and array disagree are written by the rule the record
// writers share: a count of 0 or below, or a missing array, is written as the
// empty list (count 0), so a reader never meets a negative count and the
// writer never reads an array it does not have.
#ifndef KW_GCOFILE_GCO_RECORD_VALUES_H
#define KW_GCOFILE_GCO_RECORD_VALUES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gcofile/gco_write_stream.h"

struct gco_pcurve;

inline bool gco_record_good(const int32_t* status) { return status && *status == 0; }

inline void gco_record_result(int result, int32_t* status) {
    if (result != 0 && status && *status == 0) *status = -1;
}

inline void gco_record_int(GcoWriteStream& s, int32_t value, int32_t* status) {
    if (gco_record_good(status)) gco_record_result(gco_put_int(s, value), status);
}

inline void gco_record_short(GcoWriteStream& s, int16_t value, int32_t* status) {
    if (gco_record_good(status)) gco_record_result(gco_put_short(s, value), status);
}

inline void gco_record_u16(GcoWriteStream& s, uint16_t value, int32_t* status) {
    if (gco_record_good(status)) gco_record_result(gco_put_u16(s, value), status);
}

inline void gco_record_char(GcoWriteStream& s, char value, int32_t* status) {
    if (gco_record_good(status)) gco_record_result(gco_put_char(s, value), status);
}

inline void gco_record_double(GcoWriteStream& s, double value, int32_t* status) {
    if (gco_record_good(status)) gco_record_result(gco_put_double(s, value), status);
}

// A null text is written as the empty string.
inline void gco_record_str(GcoWriteStream& s, const char* text, int32_t* status) {
    if (gco_record_good(status)) gco_record_result(gco_put_str(s, text ? text : ""), status);
}

// A fixed character field of size bytes: its text up to the first NUL, never
// beyond the field when the NUL is missing.
inline void gco_record_field_str(GcoWriteStream& s, const char* field, size_t size, int32_t* status) {
    if (!gco_record_good(status)) return;
    char text[64] = {};
    size_t length = field ? strnlen(field, size) : 0;
    if (length >= sizeof text) length = sizeof text - 1;
    if (length) std::memcpy(text, field, length);
    gco_record_result(gco_put_str(s, text), status);
}

inline void gco_record_point(GcoWriteStream& s, double x, double y, double z, int32_t* status) {
    gco_record_double(s, x, status);
    gco_record_double(s, y, status);
    gco_record_double(s, z, status);
}

inline void gco_record_matrix(GcoWriteStream& s, const double (&matrix)[3][3], int32_t* status) {
    if (gco_record_good(status)) gco_put_matrix3(s, &matrix[0][0], status);
}

// The number of entries of a list that can be read: count when it is positive
// and the array is there, else 0.
inline int32_t gco_record_count(int32_t count, const void* array) { return count > 0 && array ? count : 0; }

// The count a record writes as it is held: 0 for a positive count whose array
// is missing (nothing can be listed), else the count itself, a negative one
// included (the reader sees what the object held and lists nothing).
inline int32_t gco_record_held_count(int32_t count, const void* array) { return count > 0 && !array ? 0 : count; }

// A counted list of 32-bit integers: the readable count, then the values.
inline void gco_record_int_list(GcoWriteStream& s, int32_t count, const int32_t* values, int32_t* status) {
    const int32_t n = gco_record_count(count, values);
    gco_record_int(s, n, status);
    if (n > 0 && gco_record_good(status))
        gco_record_result(gco_put_int_array(s, values, static_cast<size_t>(n)), status);
}

// count doubles of values (none when count is 0 or below).
inline void gco_record_doubles(GcoWriteStream& s, const double* values, int64_t count, int32_t* status) {
    if (count > 0 && gco_record_good(status))
        gco_record_result(gco_put_f64_array(s, values, static_cast<size_t>(count)), status);
}

// count 32-bit integers of values (none when count is 0 or below).
inline void gco_record_ints(GcoWriteStream& s, const int32_t* values, int64_t count, int32_t* status) {
    if (count > 0 && gco_record_good(status))
        gco_record_result(gco_put_int_array(s, values, static_cast<size_t>(count)), status);
}

// Ends the held line of the text form. The binary form has no lines and
// keeps writing whole 800-byte blocks.
inline void gco_record_line_end(GcoWriteStream& s, int32_t* status) {
    if (gco_record_good(status) && s.form == 1) gco_record_result(gco_flush(s), status);
}

// A control point of a pcurve or psurface: x, y, z and the weight w.
inline void gco_put_control_point(GcoWriteStream& s, const double point[4], int32_t* status) {
    gco_record_doubles(s, point, 4, status);
}

// count control points held one after the other (four doubles each).
inline void gco_put_control_points(GcoWriteStream& s, const double* points, int64_t count, int32_t* status) {
    if (count > 0) gco_record_doubles(s, points, 4 * count, status);
}

// True when the pcurve's record can be written from its arrays: the object
// exists, its control points exist when it has any, and a NURBS curve's knots
// exist when its knot count (npoints + degree - 1) is above 0. gco_put_pcurve
// treats any other pcurve as missing (status -1, nothing written); the face
// record writes no curves when one of its edge curves is not writable.
bool gco_pcurve_writable(const gco_pcurve* pcurve);

#endif
