// Test-only writer of face boxes (see catia_pick_writer.h).
#include "support/catia_pick_writer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::vector<unsigned char> box_bytes(const std::array<double, 6>& box, CatiaForm form) {
    std::vector<unsigned char> bytes(24);
    for (size_t k = 0; k < 6; ++k) catia_encode_float(box[k], form, &bytes[4 * k]);
    return bytes;
}

}  // namespace

void catia_encode_float(double value, CatiaForm form, unsigned char out[4]) {
    if (form == CatiaForm::mvs) {
        unsigned char ibm[8];
        writer_encode_ibm(value, ibm);
        std::memcpy(out, ibm, 4);
        return;
    }
    const float f = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    writer_store_be32(out, bits);
}

CatiaWriterSubRecord catia_face_box_record(const std::array<double, 6>& box, CatiaForm form) {
    CatiaWriterSubRecord s;
    s.type = 180;
    s.add_zeros(8).add_raw(box_bytes(box, form));
    return s;
}

void catia_add_face_box(CatiaWriterEntity& face, const std::array<double, 6>& box, CatiaForm form) {
    face.subrecords.push_back(catia_face_box_record(box, form));
}

bool catia_set_surface_box(CatiaWriterEntity& surface, const std::array<double, 6>& box, CatiaForm form) {
    for (CatiaWriterSubRecord& s : surface.subrecords) {
        if (s.type != 2) continue;
        // catia_surface: 16-bit Pu and Pv, 4 zero bytes, 24 zero bytes.
        if (s.items.size() < 4 || s.items[3].kind != CatiaWriterItem::zeros || s.items[3].integer != 24) return false;
        CatiaWriterItem raw;
        raw.kind = CatiaWriterItem::raw;
        raw.bytes = box_bytes(box, form);
        s.items[3] = raw;
        return true;
    }
    return false;
}
