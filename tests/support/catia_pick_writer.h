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
#include <map>
#include <utility>
#include <vector>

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

// Box sides in face order.
enum PickBoxSide { kPickBottom = 0, kPickTop, kPickFront, kPickBack, kPickLeft, kPickRight };

// Where the writer put one box (indexes in the model's entity list).
struct PickBox {
    std::array<double, 3> lo{}, hi{};
    std::array<int, 6>
        faces{};  // bottom (z = lo), top (z = hi), front (y = lo), back (y = hi), left (x = lo), right (x = hi)
    std::array<int, 6> planes{};  // each face's plane (its child element)
    // The line of each box edge by its two corners (ordered).
    std::map<std::pair<std::array<double, 3>, std::array<double, 3>>, int> lines;
    int group = -1;  // the face group listing the six faces
};

// Appends an axis-aligned box [lo, hi] whose six faces a local solid can
// list: each side a face on its plane with four straight edges and its face
// box (sub-record 180), in PickBoxSide order. Each of the twelve box edges
// is a CATIA line (from its lexicographically smaller corner to the larger
// one) on the support ring of the two face edges along it, so both faces read
// it as their edges' curve. A split point inside a box edge cuts that edge of
// both its faces in two, each piece with its own line. Last comes a face
// group (type byte 254) listing the six faces numbered 0 to 5. The lines and
// the group are off every ring.
PickBox catia_add_pick_box(CatiaWriterModel& model, const std::array<double, 3>& lo, const std::array<double, 3>& hi,
                           const std::vector<std::array<double, 3>>& splits = {});

#endif
