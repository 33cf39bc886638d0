// Text functions of the configuration file reader: line pieces, character
// filter, comment test, %NAME% environment references, tokens and quotes.
//
// A configuration line is prepared in this order: the bytes below the space
// (tab excepted) and from 128 up are removed; a line whose first non-blank
// character is '#' is a comment and a blank line is empty, both ignored;
// %NAME% references are replaced by the value of the environment variable
// NAME; the line is split into tokens. The block reader and the option
// conversion of the configuration both use these functions.
#ifndef KW_FRONTEND_CONFIG_CONFIG_TEXT_H
#define KW_FRONTEND_CONFIG_CONFIG_TEXT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Eai_Logger;

// Longest piece of a line read at once; a longer line is read as several
// lines, each counted on its own.
constexpr size_t KW_CONFIG_PIECE_MAX = 1022;
// Longest environment variable name of a %NAME% reference.
constexpr size_t KW_CONFIG_VARIABLE_NAME_MAX = 255;
// Longest text that reference expansion may produce; an expansion that would
// pass it stays unexpanded.
constexpr size_t KW_CONFIG_EXPANDED_MAX = 32767;
// Most references one text may expand (a stop for runaway nesting).
constexpr int32_t KW_CONFIG_EXPANSIONS_MAX = 10000;

// Reads the next piece of a line from file into piece: characters up to and
// including a newline, at most KW_CONFIG_PIECE_MAX of them. *complete (may be
// null) tells whether the piece ended the line (newline read or end of file).
// false at the end of the file (piece then empty).
bool read_config_piece(FILE* file, std::string& piece, bool* complete);

// Removes every byte below the space except tab, and every byte from 128 to 255.
void strip_control_characters(std::string& line);

// 0 when the line is a comment (first non-blank character '#') or holds only
// blanks, tabs and line ends; else 1. A '#' later in the line is ordinary text.
int strip_comment_line(const std::string& line);

// Copies text into result with every %NAME% reference replaced by the value of
// the environment variable NAME, scanning from the left; the scan goes on at
// the start of an inserted value, so references inside values are expanded in
// turn. An unset variable (or a name longer than KW_CONFIG_VARIABLE_NAME_MAX)
// prints "Config file has unresolved env var : [%s]\n" on the console and
// keeps the reference. A reference that would expand itself again, directly or
// through other variables, or an expansion that would make the text longer
// than KW_CONFIG_EXPANDED_MAX (or exceed KW_CONFIG_EXPANSIONS_MAX expansions),
// stays as written, with a console line and, when log is given, an error line
// in it. Returns 0, -1 after a self-reference, -2 after the length or count limit.
int expand_config_variables(const char* text, std::string& result, Eai_Logger* log);

// Appends the tokens of line to tokens. Blanks and tabs separate tokens
// outside double quotes; a double quote switches quoting and stays in the
// token. In a token that follows a token "=", its first double quote makes the
// token run to the last double quote of the line (included) and the character
// after that quote is dropped; without a later quote the token runs to the end
// of the line.
void tokenize_config_line(const std::string& line, std::vector<std::string>& tokens);

// Removes one pair of enclosing double quotes, when text has both.
void strip_quotes(std::string& text);

// Copy of text (null: empty) with its ASCII capitals made small: keys and
// block names compare without regard to case.
std::string lower_case_copy(const char* text);

// True when text holds a letter, or a punctuation character other than '-' and ','.
bool has_letter_or_mark(const char* text);

// Prepares one piece read from a configuration file: filter, comment and empty
// test, reference expansion (expansion errors go to log when given). false
// when the line is to be ignored; otherwise filtered holds the filtered line and
// tokens its tokens.
bool prepare_config_line(const std::string& piece, std::string& filtered, std::vector<std::string>& tokens,
                         Eai_Logger* log);

#endif
