// String helpers shared by every subsystem: case and
// character clean-up in place, case-blind comparison, token and line
// extraction, Latin-1 to UTF-8, the UTF-8 test, integer list parsing and
// splitting texts into StringLists.
//
// Functions work on NUL-terminated byte strings. Those that change a string do
// so in place and do nothing for a null text; those that make a string return
// a new heap string that the caller frees with free(), unless said otherwise.
#ifndef KW_BASE_STRING_UTILS_H
#define KW_BASE_STRING_UTILS_H

#include <cstddef>
#include <cstdint>

struct StringList;

// Every occurrence of from becomes to.
void replace_char(char* text, char from, char to);
// a to z become A to Z; other bytes unchanged.
void str_to_upper(char* text);
// A to Z become a to z; other bytes unchanged.
void str_to_lower(char* text);
// Keeps only the bytes 32 to 127, closing the gaps.
void strip_control_chars(char* text);
// Removes blanks (not other white space) at the end.
void trim_trailing_blanks(char* text);
// Cuts *text at its last dot; nothing for a null or empty text or one without a dot.
void strip_extension(char** text);

// 1 when a and b are equal apart from the case of A to Z, else 0 (0 for a null argument).
int strings_equal_nocase(const char* a, const char* b);
// 0 when a and b are equal apart from the case of A to Z, else -1 (-1 for a null argument).
int compare_strings_nocase(const char* a, const char* b);
// 1 when suffix is strictly shorter than text and ends it (exactly when
// case_sensitive is non-zero, apart from case otherwise), else 0.
int string_ends_with(const char* text, const char* suffix, int case_sensitive);
// 1 when part occurs in text, else 0; 0 for a null argument; an empty text
// contains nothing, an empty part is contained in every non-empty text.
int string_contains(const char* text, const char* part);

// Copies token index of line into output: the lengths[index] characters from
// offset starts[index]. The copy stops at the end of the line and at
// output_size - 1 characters and is always terminated. Returns 0 when the
// whole token was copied, -1 when an argument is missing or invalid (output
// then empty when it exists) or the token had to be cut.
int extract_indexed_token(int index, const int* starts, const int* lengths, const char* line,
                          char* output, size_t output_size);
// When text is present, n > 0 and start + 1 is less than the text length: a
// line of at most n characters of text from position start, followed by a
// newline. Otherwise a copy of default_text (an empty text when null). The
// result belongs to the function and stays valid until its next call; null
// only when memory runs out.
const char* extract_text_line(const char* text, int start, int n, const char* default_text);

// New UTF-8 copy of a Latin-1 text; null for a null text or when memory runs out.
char* to_utf8(const char* text);
// 1 when text is well-formed UTF-8 (a null text counts as well-formed), else 0.
int is_utf8_string(const char* text);
int is_utf8_text(const char* text);

// Decimal integer at the start of text as atoi reads it (leading blanks and a
// sign allowed, anything after the digits ignored), held to the 32-bit range;
// 0 when the text does not start with a number.
int32_t leading_integer(const char* text);

// The text of value as "%.16g" writes it (the shortest exact printf form with
// 16 significant digits), into text of size bytes (32 hold every double), made
// without the locale and format machinery of printf: the readers write such a
// text beside every parameter they read. The length written, or 0 (text
// empty) when it does not fit.
int format_g16(double value, char* text, size_t size);

// The "%.16g" text of a value (format_g16) held for the caller's statement.
struct G16Text {
    char text[32];
    explicit G16Text(double value) { format_g16(value, text, sizeof text); }
};

// Sets flags[0..n-1] to 0, then to 1 for every listed number and every range
// a-b (both ends included) that lies in 0..n-1: "1,3-5" and "1 3 - 5" both set
// 1, 3, 4 and 5. Numbers outside 0..n-1 and falling ranges set nothing.
void parse_int_list(const char* text, int n, int32_t* flags);

// The list is emptied first; each returns 0, or -1 when memory ran out (the
// list then holds the pieces made so far).
// One entry per non-empty piece between separators; bytes outside 32 to 126
// are ignored (neither separating nor belonging to a piece).
int split_string_to_list(const char* text, StringList* list, char separator);
// As split_string_to_list with both '/' and '\' as separators.
int split_path_to_list(const char* path, StringList* list);
// One entry per non-empty piece between newlines; all other bytes stay.
int split_lines_to_list(const char* text, StringList* list);

#endif
