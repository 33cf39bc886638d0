// Test-only writer of the records through which features of smart CATIA V4
// CSG solids pick edges and faces, on top of the model and primitive writers
// (catia_model_writer.h, catia_primitive_writer.h), written from the file
// layout alone.
//
// Relimited edge, walked form of sub-record 190 (byte offsets from the first
// data byte after the 8-byte header, integers big-endian):
//   +2     16-bit unit count u
//   +7     one byte, the record kind (7 trimmed edge, 250 edge or functional
//          edge, 251 another kind)
//   +8     zero or more 8-byte entries whose first 16-bit word is 1
//   then   a 16-byte head block (zeros here)
//   then   16-byte reference blocks: 32-bit type at +4, 32-bit position at
//          +12 of the block
// The Index record (type byte 36, subtype 0, on no ring) has pointer 1 left
// 0; pointers 2, 3, ... name the primitives the blocks point into, in order.
//
// Shell pick list, sub-record 14 of a shell primitive: 24 first offset, 32
// second offset (doubles), +42 16-bit count H, from +48 H 32-bit pointer
// numbers.
//
// Draft record, sub-record 14 of a draft primitive: direction x, y, z at 40,
// 48, 56 and the taper angle at 80 (doubles); the neutral element is
// pointer 1 of the primitive's Index record.
#ifndef KW_TESTS_SUPPORT_CATIA_FACE_PICK_WRITER_H
#define KW_TESTS_SUPPORT_CATIA_FACE_PICK_WRITER_H

#include <array>
#include <vector>

#include "support/catia_model_writer.h"
#include "support/catia_primitive_writer.h"

// One reference block: type and position.
struct CatiaFaceRefBlock {
    int type = 0;
    int pos = 0;
};

// A relimited edge in the walked form.
struct CatiaTrimmedEdge {
    int kind = 7;                               // byte at +7
    int units = 8;                              // 16-bit unit count at +2
    int one_entries = 0;                        // 8-byte entries starting with the word 1
    std::vector<CatiaFaceRefBlock> references;  // reference blocks after the head block
    std::vector<int> primitives;                // pointers 2, 3, ... name the entities at these indexes
    int drop_bytes = 0;                         // bytes taken off the end of the data (a multiple of 8)
};
CatiaWriterEntity catia_trimmed_edge(const CatiaTrimmedEdge& edge);

// Shell primitive whose sub-record 14 holds the offsets and the pointer
// numbers (count_override >= 0: stored count instead of their number);
// pointers 1, 2, ... of its Index record name the entities at the indexes
// in `pointers`.
CatiaPrimitive catia_shell_pick_primitive(double offset1, double offset2, const std::vector<int>& pointer_numbers,
                                          const std::vector<int>& pointers, int count_override = -1);

// Draft primitive of the direction and taper; pointers 1, 2, ... of its
// Index record name the entities at the indexes in `pointers` (the first
// the neutral element; empty: no pointer).
CatiaPrimitive catia_draft_primitive(const std::array<double, 3>& direction, double taper,
                                     const std::vector<int>& pointers);

// A primitive of the subtype with an empty parameter block, pointers 1, 2,
// ... on the entities at the indexes, and the sub-records (a pick list,
// say) appended to its own Data record. The primitive's index.
int catia_add_picking_primitive(CatiaWriterModel& model, int subtype, const std::vector<int>& pointers,
                                const std::vector<CatiaWriterSubRecord>& subrecords);

#endif
