// Value writers under the write status, shared by the type records of the
// GCO interchange file: each writes nothing while the status is not 0 and sets
// it to -1 when the stream refuses the value, so the first failure ends the
// record.
#ifndef KW_GCOFILE_GCO_RECORD_VALUES_H
#define KW_GCOFILE_GCO_RECORD_VALUES_H

#include <cstdint>

#include "gcofile/gco_write_stream.h"

struct gco_pcurve;

// True when the pcurve's record can be written from its arrays: the object
// exists, its control points exist when it has any, and a NURBS curve's knots
// exist when its knot count (npoints + degree - 1) is above 0. gco_put_pcurve
// treats any other pcurve as missing (status -1, nothing written); the face
// record writes no curves when one of its edge curves is not writable.
bool gco_pcurve_writable(const gco_pcurve* pcurve);

inline void gco_rec_int(GcoWriteStream& s, int32_t value, int32_t* status) {
    if (*status == 0 && gco_put_int(s, value) != 0) *status = -1;
}

inline void gco_rec_short(GcoWriteStream& s, int16_t value, int32_t* status) {
    if (*status == 0 && gco_put_short(s, value) != 0) *status = -1;
}

inline void gco_rec_double(GcoWriteStream& s, double value, int32_t* status) {
    if (*status == 0 && gco_put_double(s, value) != 0) *status = -1;
}

// count doubles of values (none when count is 0 or below).
inline void gco_rec_doubles(GcoWriteStream& s, const double* values, int64_t count, int32_t* status) {
    for (int64_t i = 0; i < count && *status == 0; ++i) gco_rec_double(s, values[i], status);
}

// count 32-bit integers of values (none when count is 0 or below).
inline void gco_rec_ints(GcoWriteStream& s, const int32_t* values, int64_t count, int32_t* status) {
    for (int64_t i = 0; i < count && *status == 0; ++i) gco_rec_int(s, values[i], status);
}

// Ends the held line of the text form. The binary form has no lines and
// keeps writing whole 800-byte blocks.
inline void gco_rec_line_end(GcoWriteStream& s, int32_t* status) {
    if (*status == 0 && s.form == 1 && gco_flush(s) != 0) *status = -1;
}

// A control point of a pcurve or psurface: x, y, z and the weight w.
inline void gco_put_control_point(GcoWriteStream& s, const double point[4], int32_t* status) {
    gco_rec_doubles(s, point, 4, status);
}

#endif
