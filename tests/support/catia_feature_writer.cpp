// Test-only writer of CATIA V4 feature primitives (see catia_feature_writer.h).
#include "support/catia_feature_writer.h"

namespace {

// Starts the sub-record 14 that the thickness, shell and transformation builders fill with zeros
// up to each value's byte offset and pass on to catia_primitive_of_subtype; mirror and skin also
// set an entity index as base.
CatiaWriterSubRecord feature_block() {
    CatiaWriterSubRecord s;
    s.type = 14;
    return s;
}

}  // namespace

CatiaPrimitive catia_thickness_primitive(const std::vector<double>& offsets, int count) {
    CatiaWriterSubRecord s = feature_block();
    // 18 + 2 + 12 bytes put the first offset at 32, and 8 + 16 bytes per offset give the step of
    // 24. An overriding count leaves the number of offsets written unchanged.
    s.add_zeros(18).add_int16(count >= 0 ? count : static_cast<int>(offsets.size())).add_zeros(12);
    for (double v : offsets) s.add_double(v).add_zeros(16);
    return catia_primitive_of_subtype(CATIA_PRIM_THICKNESS, s);
}

CatiaPrimitive catia_shell_primitive(double offset1, double offset2) {
    CatiaWriterSubRecord s = feature_block();
    s.add_zeros(24).add_double(offset1).add_double(offset2);
    return catia_primitive_of_subtype(CATIA_PRIM_SHELL, s);
}

CatiaPrimitive catia_transform_primitive(int kind, int number, const std::array<double, 12>& values) {
    CatiaWriterSubRecord s = feature_block();
    s.add_zeros(36).add_int16(number).add_int16(kind);
    s.add_doubles(std::vector<double>(values.begin(), values.end()));
    return catia_primitive_of_subtype(CATIA_PRIM_TRANSFORM, s);
}

CatiaPrimitive catia_mirror_primitive(int element, int number) {
    // Kind 0 is a mirror; the empty braces make all twelve stored values zero.
    CatiaPrimitive p = catia_transform_primitive(0, number, {});
    p.base = element;
    return p;
}

CatiaPrimitive catia_skin_primitive(int parent) {
    CatiaPrimitive p = catia_primitive_of_subtype(CATIA_PRIM_SKIN);
    p.base = parent;
    return p;
}

CatiaPrimitive catia_until_primitive() { return catia_primitive_of_subtype(CATIA_PRIM_UNTIL); }
