// Test-only writer of the records the edge and face searches of smart CSG
// solid features read, on top of the model writer (catia_model_writer.h),
// written from the file layout alone.
//
// Face box: the bounding box of a face as six single-precision floats, x
// minimum, x maximum, y minimum, y maximum, z minimum, z maximum, at data
// bytes 8, 12, ... 28 of a sub-record: sub-record 180 of a face (type byte
// 6), the main sub-record 2 of a polynomial surface (type byte 5, in the
// unused bytes after its patch counts). A float is stored in the model's
// form: IBM System/370 short hexadecimal (the first four bytes of the IBM
// double) in an MVS model, big-endian IEEE single precision otherwise.
#ifndef KW_TESTS_SUPPORT_CATIA_PICK_WRITER_H
#define KW_TESTS_SUPPORT_CATIA_PICK_WRITER_H

#include <array>

#include "support/catia_model_writer.h"

// The four stored bytes of a single-precision float in the model's form.
void catia_encode_float(double value, CatiaForm form, unsigned char out[4]);

// Sub-record 180 of a face: 8 zero bytes, then the six box floats.
CatiaWriterSubRecord catia_face_box_record(const std::array<double, 6>& box, CatiaForm form);
// Appends sub-record 180 with the box to the face.
void catia_add_face_box(CatiaWriterEntity& face, const std::array<double, 6>& box, CatiaForm form);
// Writes the box into sub-record 2 of a polynomial surface made by
// catia_surface (its 24 unused bytes at 8); false when the entity has no
// such sub-record.
bool catia_set_surface_box(CatiaWriterEntity& surface, const std::array<double, 6>& box, CatiaForm form);

#endif
