// Annotation texts as the PMI writers need them.
//
// The characters of a dimension2 text line are either GCO character codes
// (one 32-bit value per character; 32..126 ASCII, 10 a line feed, 128..200
// the drafting symbols) or, when the line's params.font_id is -2, UTF-8 bytes
// packed into the line's 32-bit cells (ended by a NUL byte when shorter than
// the cells). This module holds every conversion between those forms and the
// forms the PMI texts want:
//
//   GCO codes -> PMI markup text   drafting symbols as markup tokens ("<$s>"
//                                  degree, "<O>" diameter, ...), for the
//                                  semantic writers;
//   GCO code  -> font-switch text  symbols as "<F" n ">" plus a letter of
//                                  stroke font n, for the attribute filter,
//                                  the weld writer, the semantic text
//                                  property and the note-frame stroking;
//   UTF-8 <-> 16-bit Unicode values, Unicode value -> GCO code;
//   one text line of a dimension2 as GCO codes, and the numeric value text
//   of a dimension2.
//
// Unicode values are single UTF-16 code units (no surrogates); a character
// above U+FFFF cannot be held and becomes U+25A1 (unfilled square), as does
// every byte sequence that is no well-formed UTF-8 character.
#ifndef KW_JT_PMI_TEXT_H
#define KW_JT_PMI_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct dimension2;

// The value that stands for a character that has no Unicode value here.
constexpr int32_t PMI_UNFILLED_SQUARE = 0x25A1;

// The PMI markup of one GCO code into out (room for at least 9 bytes; always
// terminated): 0 when the code has an exact PMI form, -1 when it has none
// (out then holds an approximation that callers drop). With the run option
// vyr on, the codes 201 to 254 pass as single bytes.
int gco_char_to_pmi_markup(int32_t code, char* out);

// The markup text of count codes, codes dropped that have no exact form; null
// when nothing converted (count 0 or below, or a null array, included). The
// text lives in one process-wide buffer that the next call replaces: valid
// only until then, never freed by the caller.
const char* gco_chars_to_pmi_text(const int32_t* codes, int32_t count);

// The font-switch text of one GCO code into out (room for at least 11 bytes;
// always terminated). Always 0; a code out of range gives "?" and a warning.
int gco_char_to_font_markup(int32_t code, char* out);

// The GCO code of a Unicode value into *code (150 when it has none). Always 0.
int unicode_to_gco_char(int32_t unicode, int32_t* code);

// (utf8_to_unicode, the decoding of one UTF-8 character, is in
// jt/utf8_code_points.h.)

// Decodes length bytes of UTF-8 text (no terminator needed; decoding stops at
// length) into values, one Unicode value per character; a malformed or cut
// sequence, or a character above U+FFFF, gives PMI_UNFILLED_SQUARE and the
// text goes on behind it. Always 0.
int utf8_bytes_to_unicode(const char* text, size_t length, std::vector<int32_t>& values);

// The same for a zero-terminated text (null: no values). Always 0.
int utf8_string_to_unicode(const char* text, std::vector<int32_t>& values);

// Encodes count Unicode values (stopping early at a value 0) as UTF-8 into
// out (replacing its contents): one, two or three bytes per value; a value
// that is no 16-bit character (negative, above U+FFFF, a surrogate) is
// written as U+25A1. Returns the number of bytes written. A null array gives
// an empty text and 0.
int32_t unicode_to_utf8(const int32_t* values, size_t count, std::string& out);

// The Unicode values of a UTF-8 text line (params.font_id -2) of dimension,
// text block block, line line, with every U+2265 written as '>' '=' and every
// U+2264 as '<' '=': 0; -1 when the line has no characters or does not exist.
// A line that is not UTF-8 gives no values and 0.
int get_stxt_unicode(const dimension2* dimension, int32_t block, int32_t line, std::vector<int32_t>& values);

// The GCO codes of one text line (UTF-8 lines converted through their Unicode
// values): the codes, empty when the line has none or does not exist.
std::vector<int32_t> get_stxt_gco_chars(const dimension2* dimension, int32_t block, int32_t line);

// The numeric value text of dimension, from text block block (-1: all blocks)
// and line line (-1: all lines of each block). *numeric, when not null, is
// set to 1 for a numeric line and 0 for a non-numeric one when a single block
// was asked for and answered from one of its lines; left alone otherwise.
// "0.0" when no block has a value.
std::string get_dimension2_value_text(const dimension2* dimension, int32_t block, int32_t line, int* numeric);

#endif
