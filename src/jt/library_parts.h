// The writing side of the library parts file: with create_part_lib naming a
// file, every leaf part the leaf-part writer builds is appended to it unless
// its input file is recorded already (the reading side is reuse_parts.h).
//
// The file is text, appended to and never rewritten, of line pairs:
//   line 0, 2, 4, ...  the input file name of a part (its detail's first
//                      FILENAME or REFASSYNAME text, without directory)
//   line 1, 3, 5, ...  the JT file path "<target directory>/<entry name>.jt"
// An input counts as recorded when its name occurs in a first line of a pair
// (containment, so "mybolt.prt" covers "bolt.prt"); second lines are never
// compared. The driver empties the file at the start of the run
// (start_library_part_file) and records the target directories
// (reuse_output). Lines hold at most 1023 characters of text: a file with a
// longer line, with a byte that is neither text nor a tab or line end, or
// with an input line lacking its JT path line, is reported (a warning that
// is not counted) and left as it is, and the part is not recorded; an entry
// that would make such a file is not written either.
//
// With lib_instances the same input may be recorded once per ditto: the later
// entries are named "<part name>_<library part id>". The library part id of a
// ditto is its place (from 1) in a process-wide list of the dittos asked
// about, in order of first request; the leaf-part writer also gives that id
// to the part node.
#ifndef KW_JT_LIBRARY_PARTS_H
#define KW_JT_LIBRARY_PARTS_H

#include <string>
#include <vector>

struct gco_block;

// Longest line of a library parts file, line end not counted.
constexpr size_t LIBRARY_PART_LINE_LIMIT = 1023;

// Records the leaf part of ditto_id (detail detail_id) under part_name (its
// JT file name without ".jt", else its node name; may be null). Every problem
// ends the call with a message and without counting an error or warning.
// Returns 0.
int record_library_part(gco_block* block, int ditto_id, int detail_id, const char* part_name);

// The library part id of ditto_id, appending it to the list when new.
int library_part_id(gco_block* block, int ditto_id);

// Splits the bytes of a library parts file into its lines (line ends "\n",
// "\r\n" or "\r" removed; a last line without line end counts). 0 with the
// lines; -1 with problem set (naming the 1-based line) when a line is longer
// than LIBRARY_PART_LINE_LIMIT or holds a byte below 0x20 other than a tab.
int split_library_part_lines(const std::string& bytes, std::vector<std::string>* lines, std::string* problem);

// The input file name of an input text: the text after its last "\" or "/".
std::string library_part_input_name(const char* text);

// Forgets the library part ids, as at the start of a process (tests).
void reset_library_part_ids();

#endif
