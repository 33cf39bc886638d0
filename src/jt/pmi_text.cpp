// Annotation texts as the PMI writers need them (see pmi_text.h).
//
// Sections: markup form, font-switch form, Unicode values, text lines of a
// dimension2, numeric value text.
#include "jt/pmi_text.h"

#include <cstdio>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/objects/dimension2.h"
#include "jt/utf8_code_points.h"


// ---------------------------------------------------------------------------
// Markup form

namespace {

// Writes at most eight characters and the terminator, the nine bytes callers must provide; the
// longest tokens, such as "<%MINUS>", are exactly eight long. The result is handed back unchanged,
// so a row of the switch can write its text and give its status in one return.
int put_markup(char* out, const char* text, int result) {
    std::snprintf(out, 9, "%s", text);
    return result;
}

int put_byte(char* out, int32_t code) {
    out[0] = static_cast<char>(static_cast<unsigned char>(code));
    out[1] = '\0';
    return 0;
}

// The process-wide markup buffer; pmi_text_present is 0 while it is "null".
std::string pmi_text_buffer;
bool pmi_text_present = false;

}  // namespace

// The range tests run first, so the switch sees just 128 to 150, 164 to 176, 200 and the codes
// from 255 up. A status of -1 still comes with text in out; gco_chars_to_pmi_text goes by the
// status and leaves that text out. Control codes, the line feed 10 among them, give -1.
int gco_char_to_pmi_markup(int32_t code, char* out) {
    if (!out) return -1;
    if (code < 32) return put_markup(out, "$", -1);
    // '$', '<' and '>' have a meaning in the markup itself, so as plain characters they are
    // written with a '$' before them.
    if (code == 36) return put_markup(out, "$$", 0);
    if (code == 60) return put_markup(out, "$<", 0);
    if (code == 62) return put_markup(out, "$>", 0);
    if (code <= 127) return put_byte(out, code);
    // A run of thirteen codes: 151 gives "<&1>" and 163 gives "<&13>". Codes 164 and 165 do not
    // continue it (they give 15 and 14), so they have rows of their own in the switch.
    if (code >= 151 && code <= 163) {
        std::snprintf(out, 9, "<&%d>", code - 150);
        return 0;
    }
    if (code >= 177 && code <= 199) return put_byte(out, code);
    if (code >= 201 && code <= 254) {
        if (run_options.vyr) return put_byte(out, code);
        return put_markup(out, "$", -1);
    }
    switch (code) {
    case 128: return put_markup(out, "C", -1);
    case 129:
    case 149: return put_markup(out, "$", -1);
    case 130: return put_markup(out, "<$s>", 0);
    case 131: return put_markup(out, "<O>", 0);
    case 132: return put_markup(out, "<$t>", 0);
    case 133: return put_markup(out, "<#c>", 0);
    case 134: return put_markup(out, "<=", -1);
    case 135: return put_markup(out, "<%CLINE>", 0);
    case 136: return put_markup(out, "u", -1);
    case 137: return put_markup(out, "<#b>", 0);
    case 138: return put_markup(out, "=>", -1);
    case 139: return put_markup(out, "<#d>", 0);
    case 140: return put_markup(out, "O", -1);
    case 141: return put_markup(out, ".", -1);
    case 142: return put_markup(out, "~", -1);
    case 143: return put_markup(out, "<#e>", 0);
    case 144: return put_markup(out, "<#g>", 0);
    case 145: return put_markup(out, "<#h>", 0);
    case 146: return put_markup(out, "<J>", 0);
    case 147: return put_markup(out, "<(>", 0);
    case 148: return put_markup(out, "<)>", 0);
    case 150: return put_markup(out, "<#f>", 0);
    case 164: return put_markup(out, "<&15>", 0);
    case 165: return put_markup(out, "<&14>", 0);
    case 166: return put_markup(out, "X", -1);
    case 167: return put_markup(out, "<M>", 0);
    case 168: return put_markup(out, "<S>", 0);
    case 169: return put_markup(out, "<E>", 0);
    case 170: return put_markup(out, "<P>", 0);
    case 171: return put_markup(out, "<%PLUS>", 0);
    case 172: return put_markup(out, "<%MINUS>", 0);
    case 173: return put_markup(out, "<&S>", 0);
    case 174: return put_markup(out, "<&T>", 0);
    case 175: return put_markup(out, "<&F>", 0);
    case 176: return put_markup(out, "<&E>", 0);
    case 200: return put_markup(out, "<+>", 0);
    default: return put_markup(out, "$", -1);   // 255 and above
    }
}

// Clears the shared buffer before the argument check, so a call that returns null also ends the
// life of the text from the call before. The codes 65, 134, 130 give "A<$s>": 134 has just an
// approximation and is skipped. Codes that are all dropped give null, not an empty string.
const char* gco_chars_to_pmi_text(const int32_t* codes, int32_t count) {
    pmi_text_buffer.clear();
    pmi_text_present = false;
    if (!codes || count <= 0) return nullptr;
    char piece[256];
    for (int32_t i = 0; i < count; ++i) {
        if (gco_char_to_pmi_markup(codes[i], piece) != 0) continue;
        pmi_text_buffer += piece;
        pmi_text_present = true;
    }
    return pmi_text_present ? pmi_text_buffer.c_str() : nullptr;
}

// ---------------------------------------------------------------------------
// Font-switch form

namespace {

// "<F" n ">" followed by tail, into out.
int put_font_switch(char* out, int font, const char* tail) {
    out[0] = '<';
    out[1] = 'F';
    out[2] = static_cast<char>(font);
    out[3] = '>';
    std::snprintf(out + 4, 7, "%s", tail);
    return 0;
}

int put_letter_switch(char* out, int font, char letter) {
    const char tail[2] = {letter, '\0'};
    return put_font_switch(out, font, tail);
}

}  // namespace

int gco_char_to_font_markup(int32_t code, char* out) {
    if (!out) return 0;
    // A negative code is taken as a character read through a signed byte: -126 becomes 130 and
    // gets the letter for 130.
    if (code < 0) code += 256;
    out[0] = '\0';
    if (code == 10) {
        std::snprintf(out, 11, "\n");
        return 0;
    }
    if (code >= 32 && code <= 127) {
        out[0] = code == 124 ? '!' : static_cast<char>(code);
        out[1] = '\0';
        return 0;
    }
    // The string holds one letter for each of the fifteen codes, so the range and its length must
    // change together: 150 picks 'o', 153 picks 'e' and 164 picks 't'. As this comes before the
    // switch, a case for these codes there would not be reached.
    if (code >= 150 && code <= 164) return put_letter_switch(out, 9, "oucegkdabfjriht"[code - 150]);
    switch (code) {
    case 130: return put_letter_switch(out, 1, '`');
    case 131: return put_letter_switch(out, 1, '|');
    case 132: return put_letter_switch(out, 1, '\\');
    case 133: return put_letter_switch(out, 9, 'w');
    case 135: return put_letter_switch(out, 9, 'q');
    case 137: return put_letter_switch(out, 9, 'v');
    case 139: return put_letter_switch(out, 9, 'x');
    case 134: return put_letter_switch(out, 8, 'c');
    case 136: return put_letter_switch(out, 8, '|');
    case 138: return put_letter_switch(out, 8, 'd');
    case 149: return put_letter_switch(out, 8, 'e');
    case 143: return put_letter_switch(out, 9, 'y');
    case 144: return put_letter_switch(out, 9, 'z');
    // Two switches in a row: the second starts at offset 5 and overwrites the terminator of the
    // first. Together they take ten characters and a terminator, which is all of the eleven bytes
    // out must have.
    case 145:
        put_letter_switch(out, 8, 's');
        put_letter_switch(out + 5, 8, 'r');
        return 0;
    case 165: return put_letter_switch(out, 6, 'D');
    case 167:
    case 168:
    case 169:
    case 170:
    case 174:
    case 175:
    case 176:
    case 188: {
        const char letter = code == 167   ? 'M'
                            : code == 168 ? 'S'
                            : code == 169 ? 'L'
                            : code == 170 ? 'P'
                            : code == 174 ? 'T'
                            : code == 175 ? 'F'
                            : code == 176 ? 'E'
                                          : 'U';
        // Copies three bytes without a terminator; the switch written at offset 3 supplies it.
        std::memcpy(out, "<c>", 3);
        return put_letter_switch(out + 3, 9, letter);
    }
    case 173: return put_font_switch(out, 9, "<s>S");
    case 187: std::snprintf(out, 11, "(c)"); return 0;
    default: break;
    }
    // Codes without a row end here. The "?" is silent for a code from 128 to 188, such as 166, and
    // comes with a warning for the others, for example 20 or 200.
    std::snprintf(out, 11, "?");
    if (code < 128 || code > 188) log_warn("Warning : GCO character : %d : is out of range\n", code);
    return 0;
}

// ---------------------------------------------------------------------------
// Unicode values

int unicode_to_gco_char(int32_t unicode, int32_t* code) {
    if (!code) return 0;
    if (unicode >= 32 && unicode <= 126) {
        *code = unicode;
        return 0;
    }
    // First match wins (U+2335 and U+F0C2 both give 133, and so on).
    static const int32_t table[][2] = {
        {0x00B0, 130}, {0x2300, 131}, {0x00B1, 132}, {0xF0C2, 133}, {0x2335, 133}, {0xF0A1, 135},
        {0xF0B5, 136}, {0xF0C1, 137}, {0x2334, 137}, {0xF0A5, 139}, {0x21A7, 139}, {0xF0A2, 140},
        {0xF0C4, 143}, {0xF0C3, 144}, {0x2333, 144}, {0xF056, 145}, {0x25A1, 146}, {0xF0D7, 150},
        {0x23E4, 151}, {0x23E5, 152}, {0x25CB, 153}, {0x232D, 154}, {0x2312, 155}, {0x2313, 156},
        {0x2220, 157}, {0x23CA, 158}, {0x2AFD, 159}, {0x2316, 160}, {0x25CE, 161}, {0x232F, 162},
        {0x2197, 163}, {0x2330, 164}, {0x24C2, 167}, {0x24C8, 168}, {0x24C1, 169}, {0x24C5, 170},
        {0x2295, 171}, {0x2296, 172}, {0xF055, 173}, {0x24C9, 174}, {0x24BB, 175}, {0x24BA, 176},
        {0x24C7, 177}, {0x00A9, 187}, {0x24CA, 188},
    };
    for (const auto& row : table) {
        if (row[0] == unicode) {
            *code = row[1];
            return 0;
        }
    }
    *code = 150;
    return 0;
}

// The lead byte sets how many bytes to offer, utf8_to_unicode decides whether they form a
// character, and either its value or the square is stored. Each pass consumes at least one byte,
// so the loop ends on any input.
int utf8_bytes_to_unicode(const char* text, size_t length, std::vector<int32_t>& values) {
    values.clear();
    if (!text) return 0;
    values.reserve(length);
    size_t p = 0;
    while (p < length) {
        const unsigned char u = static_cast<unsigned char>(text[p]);
        // Three fits the lead bytes 0xE0 to 0xEF and is left in place for 0xF8 and above; the
        // branches below change it for the other lead bytes.
        size_t count = 3;
        if (u >= 1 && u <= 127) {
            log_debug("INFO : First byte = %d %c - normal ascii char ?\n", u, u);
            values.push_back(u);
            ++p;
            continue;
        }
        if (!(u >= 0xE0 && u <= 0xEF)) {
            log_debug("INFO : First byte = %d %d (Outside 3-byte range)\n", static_cast<signed char>(u), u);
            if (u >= 0xC0 && u <= 0xDF) {
                count = 2;
            } else if (u >= 0xF0 && u <= 0xF7) {
                count = 4;
            } else if (u >= 0x80 && u <= 0xBF) {
                log_debug("INFO : assuming ascii (1-byte) special char\n");
                count = 1;
            } else if (u >= 0xF8) {
                log_error("Error - Invalid 1st byte in UTF8 sequence\n");
            } else {
                count = 1;   // a NUL byte inside the counted length
            }
        }
        // A sequence cut short by the end of the text is decoded from the
        // bytes there are, which fails: nothing past the end is read.
        if (count > length - p) count = length - p;
        const std::string character(text + p, count);
        unsigned short value = 0;
        // run_options.debug is global: it is 0 just for the decoder call and put back at once. A
        // return placed between the two assignments would leave it at 0 for the code that runs
        // afterwards.
        const int32_t saved_debug = run_options.debug;
        run_options.debug = 0;
        const int status = utf8_to_unicode(reinterpret_cast<const unsigned char*>(character.data()),
                                           static_cast<int>(count), &value);
        run_options.debug = saved_debug;
        if (status == 0) {
            log_debug("INFO : unicode value for utf8 %d-char (%s) is %d (%x)\n", static_cast<int>(count),
                      character.c_str(), value, value);
            values.push_back(value);
        } else {
            log_info("INFO : No unicode value for utf8 %d-char (%s) in lookup table\n", static_cast<int>(count),
                     character.c_str());
            values.push_back(PMI_UNFILLED_SQUARE);
            // Only the lead byte and the continuation bytes behind it stand
            // for the bad character: a character that follows early is kept.
            size_t taken = 1;
            while (taken < count && (static_cast<unsigned char>(text[p + taken]) & 0xC0) == 0x80) ++taken;
            // For the bytes E2 41 42 the lead asks for three, but 41 is no continuation byte, so
            // one byte is passed over: the result is a square, then 'A' and 'B'. For E2 89 at the
            // end of the text both bytes go into a single square.
            count = taken;
        }
        p += count;
    }
    return 0;
}

int utf8_string_to_unicode(const char* text, std::vector<int32_t>& values) {
    return utf8_bytes_to_unicode(text, text ? std::strlen(text) : 0, values);
}

int32_t unicode_to_utf8(const int32_t* values, size_t count, std::string& out) {
    out.clear();
    if (!values) return 0;
    for (size_t i = 0; i < count && values[i] != 0; ++i) {
        int32_t v = values[i];
        // Done before the length is chosen, so a replaced value is written as the three bytes E2
        // 96 A1 and counted in the returned size. Surrogates are replaced one by one: a pair gives
        // two squares.
        if (v < 0 || v > 0xFFFF || (v >= 0xD800 && v <= 0xDFFF)) v = PMI_UNFILLED_SQUARE;
        if (v <= 0x7F) {
            out += static_cast<char>(v);
        } else if (v <= 0x7FF) {
            out += static_cast<char>(0xC0 | (v >> 6));
            out += static_cast<char>(0x80 | (v & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (v >> 12));
            out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (v & 0x3F));
        }
    }
    return static_cast<int32_t>(out.size());
}

// ---------------------------------------------------------------------------
// Text lines of a dimension2

namespace {

// Text line line of block block, or null when either does not exist.
const dim2_text_line* text_line_of(const dimension2* dimension, int32_t block, int32_t line) {
    // The tests run from the outside in, each guarding the next read. The entry returned at the
    // end may itself be null, so callers test the one result and need no range check of their own.
    if (!dimension || !dimension->text || block < 0 || block >= dimension->ntext) return nullptr;
    const Gco_char_block2* text = dimension->text[block];
    if (!text || !text->stxt || line < 0 || line >= text->nstxt) return nullptr;
    return text->stxt[line];
}

}  // namespace

int get_stxt_unicode(const dimension2* dimension, int32_t block, int32_t line, std::vector<int32_t>& values) {
    values.clear();
    const dim2_text_line* text_line = text_line_of(dimension, block, line);
    if (!text_line) return -1;
    // A result of 0 with no values means the line holds GCO codes, not that it is empty;
    // get_stxt_gco_chars reads font_id itself before it calls here.
    if (text_line->params.font_id != -2) return 0;
    log_debug("INFO :    Processing stxt[%d] of %d\n", line, dimension->text[block]->nstxt);
    const dim2_string* string = text_line->string;
    if (!string || !string->chars || string->nchars <= 0) {
        log_debug("     : - no text, skipping\n");
        return -1;
    }
    // The bytes of the cells, up to the first NUL byte.
    const char* bytes = reinterpret_cast<const char*>(string->chars);
    // For these lines nchars counts 32-bit cells, not characters: three cells are 12 bytes.
    // strnlen stops at a NUL or at this limit, so a line that fills its cells without a NUL is not
    // read past its end.
    const size_t room = static_cast<size_t>(string->nchars) * sizeof(int32_t);
    std::vector<int32_t> decoded;
    utf8_bytes_to_unicode(bytes, strnlen(bytes, room), decoded);
    values.reserve(decoded.size() + 8);
    for (int32_t value : decoded) {
        log_debug("%x ", static_cast<unsigned>(value));
        // unicode_to_gco_char has no row for U+2265 and U+2264 and would turn both into 150, so
        // they are split into two ASCII characters before that conversion. The result can thus be
        // longer than the decoded text.
        if (value == 0x2265) {
            values.push_back('>');
            values.push_back('=');
        } else if (value == 0x2264) {
            values.push_back('<');
            values.push_back('=');
        } else {
            values.push_back(value);
        }
    }
    return 0;
}

std::vector<int32_t> get_stxt_gco_chars(const dimension2* dimension, int32_t block, int32_t line) {
    std::vector<int32_t> codes;
    const dim2_text_line* text_line = text_line_of(dimension, block, line);
    if (!text_line) return codes;
    if (text_line->params.font_id == -2) {
        std::vector<int32_t> values;
        if (get_stxt_unicode(dimension, block, line, values) != 0) return codes;
        codes.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i) unicode_to_gco_char(values[i], &codes[i]);
        return codes;
    }
    const dim2_string* string = text_line->string;
    if (string && string->chars && string->nchars > 0) codes.assign(string->chars, string->chars + string->nchars);
    return codes;
}

// ---------------------------------------------------------------------------
// Numeric value text

namespace {

constexpr size_t VALUE_TEXT_MAX = 255;   // longest value text kept

// Scans codes for a number: the characters taken into text; true when the
// line is numeric (something taken, no code that is not part of a value).
bool scan_value_codes(const std::vector<int32_t>& codes, std::string& text) {
    text.clear();
    for (size_t i = 0; i < codes.size(); ++i) {
        const int32_t c = codes[i];
        // A decimal comma is stored as a point: the codes 131, '2', '5', ',', '4' give "25.4". A
        // sign, a blank or a letter other than the 'S' below is no part of a value and makes the
        // line non-numeric when the scan meets it.
        if (c == ',' || c == '.' || (c >= '0' && c <= '9')) {
            if (text.size() < VALUE_TEXT_MAX) text += c == ',' ? '.' : static_cast<char>(c);
            continue;
        }
        if (c == 'S' && i + 1 < codes.size() && codes[i + 1] == 131) {
            ++i;   // "S" and the diameter sign after it
            continue;
        }
        // Skipped wherever they stand. 150 is also what unicode_to_gco_char gives for a value it
        // does not know, so an unknown character in a UTF-8 line does not make the line
        // non-numeric.
        if (c == 131 || c == 150) continue;
        // These codes end the value and nothing behind them is looked at: '1', '0', 167, 'A' gives
        // "10". With nothing taken before them the line is not numeric.
        if ((c >= 167 && c <= 170) || (c >= 173 && c <= 175) || c == 188) return !text.empty();
        return false;
    }
    return !text.empty();
}

}  // namespace

std::string get_dimension2_value_text(const dimension2* dimension, int32_t block, int32_t line, int* numeric) {
    if (!dimension || !dimension->text || dimension->ntext <= 0) return "0.0";
    const int32_t first_block = block >= 0 ? block : 0;
    // A block past the end gives an empty range instead of an error: with ntext 3 and block 5 the
    // loops run from 5 to 5, value_text is not indexed and the answer is "0.0". The line range
    // further down follows the same pattern.
    const int32_t end_block = block >= 0 ? (block < dimension->ntext ? block + 1 : block) : dimension->ntext;
    std::vector<std::string> value_text(dimension->ntext);
    std::vector<bool> has_value(dimension->ntext, false);
    for (int32_t b = first_block; b < end_block; ++b) {
        const Gco_char_block2* text = dimension->text[b];
        if (!text || !text->stxt || text->nstxt <= 0) continue;
        const int32_t first_line = line >= 0 ? line : 0;
        const int32_t end_line = line >= 0 ? (line < text->nstxt ? line + 1 : line) : text->nstxt;
        for (int32_t l = first_line; l < end_line; ++l) {
            const std::vector<int32_t> codes = get_stxt_gco_chars(dimension, b, l);
            // Lines without codes do not count, so with a single block the first line that has
            // codes gives the answer, numeric or not.
            if (codes.empty()) continue;
            std::string taken;
            const bool is_numeric = scan_value_codes(codes, taken);
            if (is_numeric) {
                // With all blocks asked for, a later numeric line of the same block replaces an
                // earlier one, and a non-numeric line leaves the value alone.
                value_text[b] = taken;
                has_value[b] = true;
                if (block >= 0) {
                    if (numeric) *numeric = 1;
                    return taken;
                }
            } else if (block >= 0) {
                // The first line with codes is no number: its codes as bytes.
                std::string bytes;
                for (int32_t c : codes) {
                    const char byte = static_cast<char>(c & 0xFF);
                    if (byte != '\0') bytes += byte;   // a text cannot hold a NUL byte
                }
                if (numeric) *numeric = 0;
                return bytes;
            }
        }
    }
    // Blocks of text_type 1 are preferred to those of type 0, whatever their order: if block 0 has
    // type 0 and value "5" and block 1 has type 1 and value "7", the answer is "7". For a single
    // block has_value is still false here, because a line with codes has already returned.
    for (int32_t wanted_type : {1, 0}) {
        for (int32_t b = first_block; b < end_block; ++b) {
            if (has_value[b] && dimension->text[b] && dimension->text[b]->text_type == wanted_type)
                return value_text[b];
        }
    }
    // Last resort: a value in a block of some other text_type, the lowest block number first.
    for (int32_t b = first_block; b < end_block; ++b)
        if (has_value[b]) return value_text[b];
    return "0.0";
}
