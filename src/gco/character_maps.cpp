// The built-in table of character maps and chars_to_gco_chars.
//
// Each map is built from a recipe: a glyph source says which glyph (Unicode
// code point) each byte stands for, every glyph becomes its GCO code, and the
// map's fixed rows are laid over the result. A byte whose glyph has no GCO
// code (a national letter, a box-drawing sign, a control) becomes 0.
//
// Where the values come from, map by map:
//
//   group 4 fonts
//     1 STANDARD, 2 LEROY        printable ASCII kept; ' (39) -> 96 and
//                                @ (64) -> 132 (plus-minus)
//     3 STICK, 4 MICROFILM, 5 LIGHTGOTH, 6 NEWSGOTHIC, 7 CENTURY, 8 CLEARFACE
//                                printable ASCII kept; @ (64) -> 132
//     9 FCS, 17 DIN              printable ASCII kept
//     10 GREEK, 10 DIZ_GREEK     printable ASCII kept: these fonts draw Greek
//                                letters on the Latin keys, but the GCO codes
//                                hold no Greek glyph, so the Latin letters stay
//                                (a readable transliteration) instead of
//                                being dropped
//   group 6 code pages (number 0)
//     DSUS                       ISO 646-US (ASCII)
//     DSDT                       ISO 646-DE (German)
//     DSIT                       ISO 646-IT (Italian)
//     DSES                       ISO 646-ES (Spanish)
//     DSJP                       ISO 646-JP (JIS X 0201 Roman: 92 yen, 126 overline)
//     DSUK                       ISO 646-GB, but all of 32..126 kept as they
//                                are (35 and 126 stay # and ~)
//     DSIS, DSFT, DSSD, DSFC, DSHB, $$OLD
//                                no public definition known for these names:
//                                printable ASCII kept
//     ISO1                       ISO 8859-1; 200 -> 0 and 252 -> 133
//     ISO2                       ISO 8859-2
//     ISO5                       ISO 8859-5
//     I850                       IBM code page 850
//     S932                       the single-byte half of Shift-JIS (JIS X 0201:
//                                Roman and half-width katakana); lead bytes of
//                                double-byte characters have no glyph
//     every code page but DSUK:  [ ] ^ (91, 93, 94) -> 0 and ~ (126) -> 142;
//                                these rows win over the code page's own glyph
//                                (DSIT degree at 91, DSDT sharp s at 126, ...)
//   group 44
//     1 PDGS1                    printable ASCII kept
//   group 35 (number 0)
//     CS0B, CS01..CS06, CSV1, CSV2, CSR0..CSR3
//                                printable ASCII kept; $ (36) -> 131 (diameter)
//                                and _ (95) -> 130 (degree)
//
// Every map sends 0, 1..31 and 127 to 0; a 7-bit source (fonts, ISO 646
// variants) has no glyph for 128..255, which go to 0 as well.
#include "gco/character_maps.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

const Gco_char_map* gco_char_maps = nullptr;

namespace {

// ---------------------------------------------------------------------------
// Glyphs with a GCO code
// ---------------------------------------------------------------------------

// A glyph and its GCO code.
struct Glyph_code {
    uint32_t glyph;  // Unicode code point
    int32_t code;    // GCO character code
};

// The glyphs outside ASCII that GCO codes stand for (the drafting symbols),
// and the no-break space, which draws as a space.
const Glyph_code kGlyphCodes[] = {
    {0x00A0, 32},   // no-break space
    {0x00B0, 130},  // degree
    {0x2300, 131},  // diameter
    {0x00B1, 132},  // plus-minus
    {0x2335, 133},  // countersink
    {0x2334, 137},  // counterbore
    {0x21A7, 139},  // depth
    {0x2333, 144},  // slope
    {0x25A1, 146},  // square
    {0x23E4, 151},  // straightness
    {0x23E5, 152},  // flatness
    {0x25CB, 153},  // circularity
    {0x232D, 154},  // cylindricity
    {0x2312, 155},  // profile of a line
    {0x2313, 156},  // profile of a surface
    {0x2220, 157},  // angularity
    {0x23CA, 158},  // perpendicularity
    {0x2AFD, 159},  // parallelism
    {0x2316, 160},  // position
    {0x25CE, 161},  // concentricity
    {0x232F, 162},  // symmetry
    {0x2197, 163},  // circular run-out
    {0x2330, 164},  // total run-out
    {0x24C2, 167},  // circled M
    {0x24C8, 168},  // circled S
    {0x24C1, 169},  // circled L
    {0x24C5, 170},  // circled P
    {0x2295, 171},  // circled plus
    {0x2296, 172},  // circled minus
    {0x24C9, 174},  // circled T
    {0x24BB, 175},  // circled F
    {0x24BA, 176},  // circled E
    {0x24C7, 177},  // circled R
    {0x00A9, 187},  // copyright
    {0x24CA, 188},  // circled U
};

// GCO code of a glyph: printable ASCII itself, a listed glyph its code,
// anything else (no glyph at all included) 0.
int32_t gco_code_of_glyph(uint32_t glyph) {
    if (glyph >= 32 && glyph <= 126) return static_cast<int32_t>(glyph);
    for (const Glyph_code& g : kGlyphCodes)
        if (g.glyph == glyph) return g.code;
    return 0;
}

// ---------------------------------------------------------------------------
// Glyph sources: which glyph each byte stands for
// ---------------------------------------------------------------------------

enum class Glyph_source {
    ascii,       // printable ASCII only (fonts, maps without a public definition)
    iso646_de,   // ISO 646 German
    iso646_it,   // ISO 646 Italian
    iso646_es,   // ISO 646 Spanish
    iso646_gb,   // ISO 646 British
    iso646_jp,   // ISO 646 Japanese (JIS X 0201 Roman)
    iso8859_1,   // ISO 8859-1
    iso8859_2,   // ISO 8859-2
    iso8859_5,   // ISO 8859-5
    ibm850,      // IBM code page 850
    jis_x0201    // single-byte half of Shift-JIS
};

// A byte of a 7-bit national variant whose glyph differs from ASCII.
struct Byte_glyph {
    int byte;        // byte value 32..126
    uint32_t glyph;  // Unicode code point drawn for it
};

const Byte_glyph kIso646De[] = {
    {64, 0x00A7}, {91, 0x00C4}, {92, 0x00D6}, {93, 0x00DC},
    {123, 0x00E4}, {124, 0x00F6}, {125, 0x00FC}, {126, 0x00DF},
};
const Byte_glyph kIso646It[] = {
    {35, 0x00A3}, {64, 0x00A7}, {91, 0x00B0}, {92, 0x00E7}, {93, 0x00E9},
    {96, 0x00F9}, {123, 0x00E0}, {124, 0x00F2}, {125, 0x00E8}, {126, 0x00EC},
};
const Byte_glyph kIso646Es[] = {
    {35, 0x00A3}, {64, 0x00A7}, {91, 0x00A1}, {92, 0x00D1},
    {93, 0x00BF}, {123, 0x00B0}, {124, 0x00F1}, {125, 0x00E7},
};
const Byte_glyph kIso646Gb[] = {
    {35, 0x00A3}, {126, 0x203E},
};
const Byte_glyph kIso646Jp[] = {
    {92, 0x00A5}, {126, 0x203E},
};

// Upper halves (bytes 0x80..0xFF) of the 8-bit code pages, as Unicode.
// 0x0080..0x009F are the C1 controls.
const uint16_t kIso8859_2High[128] = {
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087,
    0x0088, 0x0089, 0x008A, 0x008B, 0x008C, 0x008D, 0x008E, 0x008F,
    0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097,
    0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F,
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
const uint16_t kIso8859_5High[128] = {
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087,
    0x0088, 0x0089, 0x008A, 0x008B, 0x008C, 0x008D, 0x008E, 0x008F,
    0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097,
    0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F,
    0x00A0, 0x0401, 0x0402, 0x0403, 0x0404, 0x0405, 0x0406, 0x0407,
    0x0408, 0x0409, 0x040A, 0x040B, 0x040C, 0x00AD, 0x040E, 0x040F,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x2116, 0x0451, 0x0452, 0x0453, 0x0454, 0x0455, 0x0456, 0x0457,
    0x0458, 0x0459, 0x045A, 0x045B, 0x045C, 0x00A7, 0x045E, 0x045F,
};
const uint16_t kIbm850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Glyph of a byte in a 7-bit national variant; 0 for none.
uint32_t glyph_in_variant(const Byte_glyph* variant, size_t n, int byte) {
    for (size_t i = 0; i < n; ++i)
        if (variant[i].byte == byte) return variant[i].glyph;
    return (byte >= 32 && byte <= 126) ? static_cast<uint32_t>(byte) : 0;
}

// Glyph (Unicode code point) that byte stands for in source; 0 for none.
uint32_t glyph_of_byte(Glyph_source source, int byte) {
    const bool ascii_printable = byte >= 32 && byte <= 126;
    switch (source) {
    case Glyph_source::ascii:
        return ascii_printable ? static_cast<uint32_t>(byte) : 0;
    case Glyph_source::iso646_de:
        return glyph_in_variant(kIso646De, sizeof kIso646De / sizeof *kIso646De, byte);
    case Glyph_source::iso646_it:
        return glyph_in_variant(kIso646It, sizeof kIso646It / sizeof *kIso646It, byte);
    case Glyph_source::iso646_es:
        return glyph_in_variant(kIso646Es, sizeof kIso646Es / sizeof *kIso646Es, byte);
    case Glyph_source::iso646_gb:
        return glyph_in_variant(kIso646Gb, sizeof kIso646Gb / sizeof *kIso646Gb, byte);
    case Glyph_source::iso646_jp:
        return glyph_in_variant(kIso646Jp, sizeof kIso646Jp / sizeof *kIso646Jp, byte);
    case Glyph_source::iso8859_1:
        // Latin-1 bytes are their own code points; 0x80..0x9F are controls.
        return (ascii_printable || byte >= 0xA0) ? static_cast<uint32_t>(byte) : 0;
    case Glyph_source::iso8859_2:
        return byte < 0x80 ? glyph_of_byte(Glyph_source::ascii, byte) : kIso8859_2High[byte - 0x80];
    case Glyph_source::iso8859_5:
        return byte < 0x80 ? glyph_of_byte(Glyph_source::ascii, byte) : kIso8859_5High[byte - 0x80];
    case Glyph_source::ibm850:
        return byte < 0x80 ? glyph_of_byte(Glyph_source::ascii, byte) : kIbm850High[byte - 0x80];
    case Glyph_source::jis_x0201:
        // Roman lower half, half-width katakana 0xA1..0xDF; the other upper
        // bytes lead double-byte characters and draw nothing on their own.
        if (byte < 0x80) return glyph_of_byte(Glyph_source::iso646_jp, byte);
        if (byte >= 0xA1 && byte <= 0xDF) return 0xFF61u + static_cast<uint32_t>(byte - 0xA1);
        return 0;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Fixed rows laid over a map
// ---------------------------------------------------------------------------

enum class Fixed_rows {
    none,           // the glyph source alone
    standard_font,  // ' -> 96, @ -> 132
    lettering_font, // @ -> 132
    code_page,      // [ ] ^ -> 0, ~ -> 142
    iso1,           // as code_page, and 200 -> 0, 252 -> 133
    ascii_kept,     // 32..126 map to themselves
    group_35        // $ -> 131, _ -> 130
};

void apply_fixed_rows(Fixed_rows rows, int32_t* codes) {
    switch (rows) {
    case Fixed_rows::none:
        break;
    case Fixed_rows::standard_font:
        codes[39] = 96;
        codes[64] = 132;
        break;
    case Fixed_rows::lettering_font:
        codes[64] = 132;
        break;
    case Fixed_rows::iso1:
        codes[200] = 0;
        codes[252] = 133;
        [[fallthrough]];  // and the code-page rows
    case Fixed_rows::code_page:
        codes[91] = 0;
        codes[93] = 0;
        codes[94] = 0;
        codes[126] = 142;
        break;
    case Fixed_rows::ascii_kept:
        for (int b = 32; b <= 126; ++b) codes[b] = b;
        break;
    case Fixed_rows::group_35:
        codes[36] = 131;
        codes[95] = 130;
        break;
    }
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

// How one map of the table is made.
struct Map_recipe {
    int32_t group;        // map group
    int32_t number;       // font number, 0 for maps looked up by name
    const char* name;     // map name, at most 16 characters
    Glyph_source source;  // glyph of each byte
    Fixed_rows rows;      // rows laid over the glyph codes
};

// The maps in table order.
const Map_recipe kRecipes[GCO_CHAR_MAP_COUNT] = {
    {4, 1, "STANDARD", Glyph_source::ascii, Fixed_rows::standard_font},
    {4, 2, "LEROY", Glyph_source::ascii, Fixed_rows::standard_font},
    {4, 3, "STICK", Glyph_source::ascii, Fixed_rows::lettering_font},
    {4, 4, "MICROFILM", Glyph_source::ascii, Fixed_rows::lettering_font},
    {4, 5, "LIGHTGOTH", Glyph_source::ascii, Fixed_rows::lettering_font},
    {4, 6, "NEWSGOTHIC", Glyph_source::ascii, Fixed_rows::lettering_font},
    {4, 7, "CENTURY", Glyph_source::ascii, Fixed_rows::lettering_font},
    {4, 8, "CLEARFACE", Glyph_source::ascii, Fixed_rows::lettering_font},
    {4, 9, "FCS", Glyph_source::ascii, Fixed_rows::none},
    {4, 10, "GREEK", Glyph_source::ascii, Fixed_rows::none},
    {4, 10, "DIZ_GREEK", Glyph_source::ascii, Fixed_rows::none},
    {4, 17, "DIN", Glyph_source::ascii, Fixed_rows::none},
    {6, 0, "DSUS", Glyph_source::ascii, Fixed_rows::code_page},
    {6, 0, "DSIS", Glyph_source::ascii, Fixed_rows::code_page},
    {6, 0, "DSFT", Glyph_source::ascii, Fixed_rows::code_page},
    {6, 0, "DSES", Glyph_source::iso646_es, Fixed_rows::code_page},
    {6, 0, "DSUK", Glyph_source::iso646_gb, Fixed_rows::ascii_kept},
    {6, 0, "DSSD", Glyph_source::ascii, Fixed_rows::code_page},
    {6, 0, "DSDT", Glyph_source::iso646_de, Fixed_rows::code_page},
    {6, 0, "DSFC", Glyph_source::ascii, Fixed_rows::code_page},
    {6, 0, "DSHB", Glyph_source::ascii, Fixed_rows::code_page},
    {6, 0, "DSIT", Glyph_source::iso646_it, Fixed_rows::code_page},
    {6, 0, "DSJP", Glyph_source::iso646_jp, Fixed_rows::code_page},
    {6, 0, "I850", Glyph_source::ibm850, Fixed_rows::code_page},
    {6, 0, "ISO1", Glyph_source::iso8859_1, Fixed_rows::iso1},
    {6, 0, "ISO2", Glyph_source::iso8859_2, Fixed_rows::code_page},
    {6, 0, "ISO5", Glyph_source::iso8859_5, Fixed_rows::code_page},
    {6, 0, "S932", Glyph_source::jis_x0201, Fixed_rows::code_page},
    {6, 0, "$$OLD", Glyph_source::ascii, Fixed_rows::code_page},
    {44, 1, "PDGS1", Glyph_source::ascii, Fixed_rows::none},
    {35, 0, "CS0B", Glyph_source::ascii, Fixed_rows::group_35},
    {35, 0, "CS01", Glyph_source::ascii, Fixed_rows::group_35},
    {35, 0, "CS02", Glyph_source::ascii, Fixed_rows::group_35},
    {35, 0, "CS03", Glyph_source::ascii, Fixed_rows::group_35},
    {35, 0, "CS04", Glyph_source::ascii, Fixed_rows::group_35},
    {35, 0, "CS05", Glyph_source::ascii, Fixed_rows::group_35},
    {35, 0, "CS06", Glyph_source::ascii, Fixed_rows::group_35},
    {35, 0, "CSV1", Glyph_source::ascii, Fixed_rows::group_35},
    {35, 0, "CSV2", Glyph_source::ascii, Fixed_rows::group_35},
    {35, 0, "CSR0", Glyph_source::ascii, Fixed_rows::group_35},
    {35, 0, "CSR1", Glyph_source::ascii, Fixed_rows::group_35},
    {35, 0, "CSR2", Glyph_source::ascii, Fixed_rows::group_35},
    {35, 0, "CSR3", Glyph_source::ascii, Fixed_rows::group_35},
};

Gco_char_map make_map(const Map_recipe& recipe) {
    Gco_char_map map{};
    map.group = recipe.group;
    map.number = recipe.number;
    std::memcpy(map.name, recipe.name, std::min<size_t>(std::strlen(recipe.name), GCO_CHAR_MAP_NAME_LEN));
    for (int b = 0; b < 256; ++b) map.codes[b] = gco_code_of_glyph(glyph_of_byte(recipe.source, b));
    apply_fixed_rows(recipe.rows, map.codes);
    return map;
}

std::vector<Gco_char_map> build_builtin_table() {
    std::vector<Gco_char_map> table;
    table.reserve(GCO_CHAR_MAP_COUNT + 1);
    for (const Map_recipe& recipe : kRecipes) table.push_back(make_map(recipe));
    Gco_char_map end{};
    end.number = -1;
    table.push_back(end);
    return table;
}

// True when the map's name equals name exactly. The stored name is compared
// over its 16 characters; a longer name cannot match.
bool map_name_equals(const Gco_char_map& map, const char* name) {
    if (name == nullptr) return false;
    if (std::strlen(name) > static_cast<size_t>(GCO_CHAR_MAP_NAME_LEN)) return false;
    return std::strncmp(map.name, name, GCO_CHAR_MAP_NAME_LEN) == 0;
}

}  // namespace

const Gco_char_map* builtin_gco_char_maps() {
    static const std::vector<Gco_char_map> table = build_builtin_table();
    return table.data();
}

void use_builtin_gco_char_maps() {
    gco_char_maps = builtin_gco_char_maps();
}

int chars_to_gco_chars(int32_t group, const char* bytes, int32_t count,
                       int32_t font_number, const char* name, int32_t* out) {
    if (count < 0) count = 0;
    if (count > 0 && (bytes == nullptr || out == nullptr)) return -1;

    const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes);
    for (int32_t i = 0; i < count; ++i) out[i] = in[i];

    const Gco_char_map* table = gco_char_maps ? gco_char_maps : builtin_gco_char_maps();
    for (const Gco_char_map* map = table; map->number != -1; ++map) {
        if (map->group != group) continue;
        const bool match = font_number < 1 ? map_name_equals(*map, name)
                                           : map->number == font_number;
        if (!match) continue;
        for (int32_t i = 0; i < count; ++i) out[i] = map->codes[in[i]];
        return 0;
    }
    return -1;
}
