// Test-only writer of the feature primitives of smart CATIA V4 CSG solids
// (thickness, shell, transformation, skin and until), on top of the
// primitive writer (catia_primitive_writer.h), written from the file layout
// alone.
//
// Each feature keeps its values in sub-record 14 of its Data record (byte
// offsets below count from the first data byte after the 8-byte header;
// doubles in the model's form, integers big-endian):
//   thickness (40)       18 the number of constraints (16-bit); 32 + 24 i
//                        the offset of constraint i
//   shell (32)           24 first offset, 32 second offset
//   transformation (44)  36 number, 38 kind (16-bit each: 0 mirror, 1
//                        translation, 2 rotation, 4 scale); 40 twelve doubles
//                        E0 to E11 (matrix rows (E0, E3, E6), (E1, E4, E7),
//                        (E2, E5, E8), translation (E9, E10, E11))
// The mirror element of a transformation and the parent element of a skin
// are named by pointer 1 of the primitive's Index record (word 10, the
// pointer count at byte 32 counting it).
#ifndef KW_TESTS_SUPPORT_CATIA_FEATURE_WRITER_H
#define KW_TESTS_SUPPORT_CATIA_FEATURE_WRITER_H

#include <array>
#include <vector>

#include "support/catia_primitive_writer.h"

// A thickness of one constraint per offset; count >= 0 is stored instead of
// the number of offsets.
CatiaPrimitive catia_thickness_primitive(const std::vector<double>& offsets, int count = -1);
CatiaPrimitive catia_shell_primitive(double offset1, double offset2);
// A transformation record of the kind and number with the twelve values.
CatiaPrimitive catia_transform_primitive(int kind, int number, const std::array<double, 12>& values);
// A mirror on the element at index `element` of the model's entity list.
CatiaPrimitive catia_mirror_primitive(int element, int number = 1);
// A skin on the element at index `parent` of the model's entity list; -1
// for a skin primitive without pointers.
CatiaPrimitive catia_skin_primitive(int parent);
// An until primitive (its record holds nothing read).
CatiaPrimitive catia_until_primitive();

#endif
