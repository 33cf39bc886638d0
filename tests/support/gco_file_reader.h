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
// - Absent objects: a cst slot whose record is absent (as for fsol), a ditto
//   whose detail id is -1 followed by the next entity or the end, a 3D view or
//   material whose version is followed by -1 get no object. A detail or group
//   of member count 0 gets an empty object of its type (the file does not tell
//   it from a slot without one). A material parameter written as -1 is a null
//   entry of its array.
// - Sub-records the layout writes without a presence word are always made:
//   the appearance of a dimension (11), the hidden-line parameters of a view.
// - Strings into fixed fields (font names, units, modes) are cut to fit.
// - A view's layer mask has (|count| + 15) / 16 words, its entity mask and
//   the drawing's masks (count + 15) / 16, none for 0 or below; each word
//   read as v is held with the bytes v >> 8, v & 0xff in memory.
// - A dimension2 sub-text whose font id is -2 holds its nchars string bytes
//   in the first bytes of its nchars 32-bit cells (the rest 0). The font id
//   follows the string: the text form checks the values once it is read, the
//   binary form takes the bytes form when the word 72 bytes after nchars
//   bytes is -2.
// - A cross-hatch's type code must be 38; the cst decodes each point's
//   constraint code itself (above 99, above 9, above 0).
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
