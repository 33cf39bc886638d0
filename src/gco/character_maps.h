// GCO character codes and the built-in table of character maps.
//
// Texts of the GCO model hold one 32-bit GCO character code per character:
// 32..126 are printable ASCII, 128..255 further glyphs (the drafting symbols
// that the PMI writer turns into markup: 130 degree, 131 diameter,
// 132 plus-minus, 187 copyright, ...), and 0 a byte without a glyph. No map
// produces a code from 1 to 31.
//
// The readers of CATIA drawing texts, notes and annotations turn the bytes
// they read (already ASCII: host texts are translated from EBCDIC before they
// get here) into these codes with chars_to_gco_chars, which picks a map from
// the table by group and font number or name. The table is reached through the
// process-wide pointer gco_char_maps; the translate step points it at the
// built-in table at the start of every translation.
#ifndef KW_GCO_CHARACTER_MAPS_H
#define KW_GCO_CHARACTER_MAPS_H

#include <cstdint>

// Map groups of the table.
enum {
    GCO_CHAR_MAP_FONTS = 4,       // fonts, looked up by font number or name
    GCO_CHAR_MAP_CODE_PAGES = 6,  // code pages, looked up by name (number 0)
    GCO_CHAR_MAP_GROUP_35 = 35,   // further maps by name (number 0)
    GCO_CHAR_MAP_GROUP_44 = 44    // further maps by number
};

// Number of maps in the built-in table, the end record not counted.
constexpr int GCO_CHAR_MAP_COUNT = 43;

// Length of a map name, without terminator.
constexpr int GCO_CHAR_MAP_NAME_LEN = 16;

// One character map of the table.
struct Gco_char_map {
    int32_t group;                        // 4 fonts, 6 code pages, 35 and 44 further maps
    int32_t number;                       // font number; 0 for maps looked up by name; -1 ends the table
    char name[GCO_CHAR_MAP_NAME_LEN];     // font or code-page name, NUL-padded (no NUL when 16 long)
    int32_t codes[256];                   // GCO code for each byte value 0..255; 0: no glyph
};

// The table that chars_to_gco_chars walks: records in order, ended by a record
// of number -1. Null until the first translation sets it; a null pointer is
// read as the built-in table.
extern const Gco_char_map* gco_char_maps;

// The built-in table: 43 maps and the end record. Built on first use, lives
// for the rest of the process.
const Gco_char_map* builtin_gco_char_maps();

// Points gco_char_maps at the built-in table (the translate step calls this at
// the start of every translation).
void use_builtin_gco_char_maps();

// Widens count bytes into out (room for count codes) and maps them through the
// first map of gco_char_maps whose group is group and, when font_number is
// below 1, whose name equals name exactly (case counts), else whose number is
// font_number. Returns 0 when a map was applied; -1 when none matched (out
// then holds the bytes widened to 0..255) or the table is empty, and -1
// without writing when count is above 0 and bytes or out is null. A negative
// count counts as 0.
int chars_to_gco_chars(int32_t group, const char* bytes, int32_t count,
                       int32_t font_number, const char* name, int32_t* out);

#endif
