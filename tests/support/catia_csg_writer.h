// Test-only writer of CATIA V4 CSG solids, on top of the model writer
// (catia_model_writer.h), written from the file layout alone.
//
// CSG solid: an entity of type byte 17 whose Data record holds the
// construction history as sub-record 11, a list of 16-bit words:
//   WORD   CONTENT
//   0      e, the number of 16-bit words of the list, this word included
//   1..    tokens in prefix order: an operation 0x8000 + code followed by its
//          two operands; an operand t > 0 names link t + 11 of the solid's
//          Index record, which names the primitive's Index record (0: no
//          operand); 0x8007 escapes itself and the word after it
// A history of one primitive is e = 2 and one operand token.
//
// Index record of the solid: links 12 on (operand tokens 1 on) name the
// operands' Index records. A smart solid also has
//   pointer 1 (word 10)  a record of type byte 254, subtype 2
//   pointer 2 (word 11)  the first record of a ring of records linked through
//                        their own pointer 2 (word 11), ending at the
//                        pointer-1 record; the link 5 (data address) of each
//                        ring record names a local solid entity
// A local solid is a CSG solid entity of its own (off every ring) whose
// operand tokens name links of the MAIN solid's Index record.
//
// Optional: the identifier (sub-record 1), sub-record 202 (the history was
// not updated) and the mass properties (sub-record 13, catia_add_mass_props).
//
// Example: (Subtract, (Union a b), c) with a, b, c the entities at indexes
// ia, ib, ic of the model's entity list:
//   CatiaCsgSolid s;
//   s.tokens = {csg_op(3), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(3)};
//   s.operands = {ia, ib, ic};
//   int solid = catia_add_csg_solid(model, s);
#ifndef KW_TESTS_SUPPORT_CATIA_CSG_WRITER_H
#define KW_TESTS_SUPPORT_CATIA_CSG_WRITER_H

#include <array>
#include <string>
#include <vector>

#include "support/catia_model_writer.h"

// One token of a history: the 16-bit words it stands for (two for an escape).
struct CatiaCsgToken {
    std::vector<int> words;
};
// Operation token of a code (1 Union, 2 Intersect, 3 Subtract, 4 Split, ...): 0x8000 + code.
CatiaCsgToken csg_op(int code);
// Operand token t (> 0: link t + 11 of the resolving solid; 0: no operand).
CatiaCsgToken csg_operand(int t);
// Escape pair: 0x8007 followed by the word.
CatiaCsgToken csg_escape(int word);
// A raw 16-bit word as given (damaged lists).
CatiaCsgToken csg_word(int word);

// The words of sub-record 11: word 0 (the true count, or word0 when it is
// not -1) and the tokens' words.
CatiaWriterSubRecord catia_csg_history_record(const std::vector<CatiaCsgToken>& tokens, int word0 = -1);

// A CSG solid to add.
struct CatiaCsgSolid {
    std::vector<CatiaCsgToken> tokens;    // the history after word 0
    int word0 = -1;                       // != -1: stored word 0 instead of the true count
    bool has_history = true;              // false: no sub-record 11
    std::vector<int> operands;            // operand token t names entity operands[t - 1]; -1: link left 0
    std::string identifier;               // non-empty: sub-record 1
    bool history_not_updated = false;     // sub-record 202 present
    std::vector<double> mass_props;       // 11 values: sub-record 13 (catia_add_mass_props)
    bool smart = false;                   // the smart-solid marks (also implied by local_solids)
    std::vector<int> local_solids;        // entities named by the ring records, in ring order
    int ring = 0;                         // ring of the master workspace (-1 none)
    int layer = 0;
    int colour = 0;
    int subtype = 0;
};

// Appends the solid, then (smart) its ring records, one per local solid in
// order, the last being the pointer-1 record (type byte 254, subtype 2, like
// the others); a smart solid without local solids gets the pointer-1 record
// alone, without data. Returns the solid's index in model.entities; the ring
// records follow at +1 onwards.
int catia_add_csg_solid(CatiaWriterModel& model, const CatiaCsgSolid& solid);

// A local solid entity: type byte 17 off every ring with its history as
// sub-record 11 (operand tokens resolved through the main solid's links).
CatiaWriterEntity catia_csg_local_solid(const std::vector<CatiaCsgToken>& tokens);

// ---- Local solids listing faces, and the records that name faces ----
// Face of a local solid: type byte 6 off every ring whose pointer 1 (word
// 10) names a connector (type byte 250, off every ring) whose link 12 names
// the base element at index `element` (the face's child element). Returns
// the face's index; the connector follows at +1.
int catia_add_local_solid_face(CatiaWriterModel& model, int element);

// One entry of a face group's sub-record 2: the face number given to the
// group's faces at the 1-based positions.
struct CatiaFaceNumberEntry {
    int number = 0;
    std::vector<int> positions;
};
// Sub-record 2 of a face group: 32-bit entry count at 0, entries from byte
// 40, each: 16-bit position count k at +2, 16-bit face number at +10, from
// +16 k 32-bit positions, the entry padded to a multiple of 8 bytes.
// count_override >= 0: stored entry count instead of the true one.
CatiaWriterSubRecord catia_face_number_record(const std::vector<CatiaFaceNumberEntry>& entries,
                                              int count_override = -1);
// Face group: type byte 254 (or 253), subtype 0, off every ring; pointers 1
// and 2 left 0, pointers 3 on the faces at the given indexes; sub-record 2
// the face numbers (none when `numbered` is false).
CatiaWriterEntity catia_face_group(const std::vector<int>& faces, const std::vector<CatiaFaceNumberEntry>& entries,
                                   bool numbered = true, int type_byte = 254);
// Local solid that lists face groups: catia_csg_local_solid(tokens) whose
// pointer 1 names the record at index `behind` (-1: left 0), pointer 2 left
// 0 and pointers 3 on the groups at the given indexes.
CatiaWriterEntity catia_grouped_local_solid(const std::vector<CatiaCsgToken>& tokens, const std::vector<int>& groups,
                                            int behind = -1);
// Solid that lists its faces: type byte 13 off every ring, pointers 1 on the
// faces at the given indexes.
CatiaWriterEntity catia_face_list_solid(const std::vector<int>& faces);

// Sub-record 206 of a primitive (face renumbering): 16-bit entry count at
// 2, from byte 8 one entry of three 16-bit words (type, old position, new
// position) per triple.
CatiaWriterSubRecord catia_renumbering_record(const std::vector<std::array<int, 3>>& entries);
// Sub-record 224 of a fillet or chamfer (pick list): 16-bit highest pick
// number at 4, 16-bit entry count at 6 (or count_override >= 0), from byte
// 24 one entry of three 16-bit words (pick type, pick number, pointer
// number) per triple.
CatiaWriterSubRecord catia_pick_list_record(int highest, const std::vector<std::array<int, 3>>& entries,
                                            int count_override = -1);
// Relimited edge: type byte 36, subtype 0, off every ring; pointer 2 names
// the primitive at index `primitive`. Sub-record 190 in a fixed form: 40
// data bytes with unit count 4 at 2, type at 28 and position at 36 (32-bit);
// with long_form 56 bytes, unit count 6, type at 44, position at 52.
CatiaWriterEntity catia_relimited_edge(int primitive, int type, int pos, bool long_form = false);

// A primitive record of type byte 255 and the subtype holding the
// sub-records (and an empty one after them), with pointers 1, 2, ... on the
// entities at the given indexes.
CatiaWriterEntity catia_pointing_primitive(const std::vector<CatiaWriterSubRecord>& subrecords,
                                           const std::vector<int>& pointers = {}, int subtype = 1);

#endif
