// Test reader of the GCO interchange file: reads a file of either form back
// into a gco_block, so that tests can check what the program's writer wrote.
// It is written from the file layout alone and shares no code with the writer.
//
// The form is told by the magic: "KWC GCO " text, "kwc gco " binary. Then come
// the version (9), the entity count n, the unit and n entity records (frame:
// id, he_id, tg_id, header, relations, attributes; then the record of the
// header's type). Each slot i of the block receives the header, both ids, the
// lists and the object, made with the GCO library's create functions or
// allocated as its copy functions do, so free_gco_block frees them.
//
// How the reader settles what the layout leaves open:
// - A relation or attribute list of count 0 gives a slot without a list (the
//   file does not tell an empty list from none).
// - A key-1 attribute row (visibility bit mask) keeps its value type when it
//   is 'i' or 't' and becomes 'i' otherwise; it gets at least two value
//   cells (cell 0 the bit count, cell 1 an owned mask of at least
//   bits / 8 + 1 bytes holding the bytes of the file), so the list owns the mask.
//   A key-2 row gets at least eight cells; a key-2 row of type 't' is refused.
// - A facetted solid or psol entity whose record is absent (the next value is
//   the next entity's id, or the file ends) gets no object.
// - A string read into an object always becomes an owned text ("" for length
//   0). Values the layout does not carry stay 0 or null: the entity of a close
//   or user-feature psol, the text of the last value of the psol bodies that
//   end in a bare double, the edge curves of a face written with flag 0.
// - A ditto record whose detail id is -1 with nothing of it following (the
//   next value is the next entity's id, or the file ends) gives no object.
// - Not read yet (-1 "record of type N not read"): text 4, dimension 11,
//   drawing 14, view 15, axis system 16, dimension2 37, cross-hatch 38,
//   cst 39, constraint 40, sketch 41, expression 42, 3D view 46, material 48.
// - A binary entity id whose first byte is '#' is read as the id below 2^24
//   made of its other three bytes; only the frame's entity id uses that
//   encoding, and it must equal the slot index.
// - Nothing may follow the last entity record (blank lines in the text form).
#ifndef KW_TESTS_SUPPORT_GCO_FILE_READER_H
#define KW_TESTS_SUPPORT_GCO_FILE_READER_H

#include <cstdint>
#include <string>

#include "gco/gco_block.h"

// What the file's head says besides its entities.
struct GcoFileInfo {
    bool text = false;      // true for the text form, false for the binary form
    int32_t version = 0;    // format version (9)
    int32_t count = 0;      // number of entity records
    double unit = 0.0;      // the unit scale written in the head
};

// Reads the file at path into block, which must be empty (no slot array).
// Returns 0 with the block filled (num_ents the file's count) and *info set
// when info is given. Returns -1 when the file cannot be opened or is not a
// well-formed file: *error (when given) names the byte offset (binary) or the
// line (text) and what was expected there, and the block is left empty
// (everything read so far freed).
int read_gco_file(const std::string& path, gco_block* block, std::string* error, GcoFileInfo* info = nullptr);

#endif
