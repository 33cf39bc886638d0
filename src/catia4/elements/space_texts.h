// Space texts: the texts that a CATIA element carries in its data
// sub-record 4 become GCO dimension2 entities of the text kind (9), one per
// text, with characters, position, orientation, height, font and colour.
// Also the conversion of host double-byte Japanese text to Shift-JIS.
//
// Sub-record 4 is a sequence of text records, each starting on a multiple of
// 8 bytes (offsets from the first data byte of the sub-record; big-endian
// integers, doubles in the model's number form):
//   OFFSET           WIDTH    FIELD
//   2                16-bit   record length in 8-byte units
//   8                3 doubles position x, y, z
//   34               16-bit   number of characters q (at most 80)
//   36               32-bit   angle in whole degrees
//   40               q bytes  characters (EBCDIC in a host model; host
//                             double-byte codes in the Japanese fonts)
//   40 + 8 ceil(q/8) 64 bytes attribute block, present when it starts inside
//                             the record
// Attribute block:
//   1 colour index - 1; 2 size - 1; 3 thickness - 1; 4 bit 7 no own colour,
//   bit 0 centred; 6 bit 0 fixed, bit 1 shown; 7 italic when 1; 8 font name
//   (8 characters, EBCDIC in a host model); 16 base vector, 40 up vector
//   (3 doubles each).
// Without an attribute block: no colour, size 1, thickness 1, centred, not
// fixed, shown, not italic, font "CHR_DSUS", base (1, 0, 0), up (0, 0, 1).
//
// A record of length 0, one that runs past the sub-record or whose
// characters run past it, and a text of more than 80 characters are damage:
// reported, and the texts of the entity end there (a record of known length
// whose text is only too long is skipped and the next one read).
#ifndef KW_CATIA4_ELEMENTS_SPACE_TEXTS_H
#define KW_CATIA4_ELEMENTS_SPACE_TEXTS_H

#include <cstdint>

#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

constexpr int32_t KW_SPACE_TEXT_MAX = 80;   // characters of one text

// Status of read_text_record for a damaged record whose length is sound (a
// text longer than 80 characters or than its record, an attribute block cut
// short): the record is skipped, the next one can be read.
constexpr int32_t KW_SPACE_TEXT_DAMAGED = 1993;

// One text record as read.
struct SpaceText {
    int32_t count = 0;                      // characters
    char chars[KW_SPACE_TEXT_MAX + 1] = {};   // as stored (not translated), terminated
    double position[3] = {0, 0, 0};
    double base[3] = {1, 0, 0};
    double up[3] = {0, 0, 1};
    char font[9] = "CHR_DSUS";              // 8-character font name (ASCII), terminated
    int32_t colour = 0;                     // colour index, 0 none
    int32_t angle = 0;                      // whole degrees
    int32_t thickness = 1;
    int32_t size = 1;
    int32_t centred = 1, fixed = 0, italic = 0, shown = 1;
};

// The texts attached to entity jent, each into the next free slot of the
// block (grown when full): rgb is the entity's colour, used for texts
// without a colour of their own; type and drawings go to the visibility
// attributes. Only when the text entry of the selection masks is set.
// Always 0.
int dr_cat_space_text(int32_t model, int32_t jent, int32_t layer, int32_t rgb, gco_block* block, int32_t type,
                      const DrawingList& drawings);

// The number of text records in the entity's sub-record 4; status 0, or
// that of get_entity_dra when the sub-record cannot be read (count 0).
void count_text_records(int32_t model, int32_t jent, int32_t* count, int32_t* status);

// Text record `number` (from 1) of the entity's sub-record 4, with its
// attribute block or the defaults; the font name translated from EBCDIC for
// a host model. Status 0; KW_SPACE_TEXT_DAMAGED; or non-zero for a missing
// sub-record or record, or damage.
void read_text_record(int32_t model, int32_t jent, int32_t number, SpaceText* text, int32_t* status);

// Parses the text record at byte `at` of sub-record 4's data (size bytes,
// the first at Data block offset base, for the damage reports): its length
// in bytes (0 when the record cannot be walked past), and the text. Status
// 0; KW_SPACE_TEXT_DAMAGED (reported) for a text longer than 80 characters
// or than its record, or an attribute block cut short; 1992 when no record
// can be walked at `at`.
void parse_text_record(const unsigned char* data, int64_t size, int64_t base, int64_t at, int64_t* length,
                       SpaceText* text, int32_t* status);

// Converts host double-byte text to Shift-JIS in place. A text whose first
// byte is above 0x80 is left alone (already Shift-JIS). Otherwise every pair
// of bytes from the start, read as a code high byte first, becomes the
// table's Shift-JIS code when the code lies in 0x4040 to 0x6885, else
// 0x81 0x40; an odd last byte 0x40 becomes 0x14.
void convert_host_dbcs(unsigned char* text, int32_t length);

#endif
