// Text file and character utilities shared by every subsystem: read a whole text
// file into one string, and turn Latin-1 text into UTF-8 for every place where
// text leaves the system in a form that must be UTF-8 (XML progress elements,
// the XML footer, names passed to the JT writer).
#ifndef KW_BASE_TEXT_FILE_H
#define KW_BASE_TEXT_FILE_H

#include <cstddef>
#include <cstdio>
#include <string>

// Reads the file at path whole, as text. Null for a null path, a path whose
// status cannot be read, or an empty file; an empty string when the file exists
// but cannot be opened. The caller frees the result with free().
char* read_text_file(const char* path);

// New UTF-8 copy of a Latin-1 text (bytes 0x80..0xFF become two bytes), or null
// for a null text or when memory runs out. The caller frees it with free().
char* latin1_to_utf8(const char* text);

// Reads the next line of file into line, without its end: the line stops at a
// line feed, and a carriage return cuts off what follows it on that line. At
// most max_length characters are kept; *too_long is set when the line held
// more (the rest is read and dropped). false at the end of the file.
bool read_bounded_line(FILE* file, size_t max_length, std::string& line, bool* too_long);

#endif
