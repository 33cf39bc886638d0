// PMI attribute filter: the user's table of note TAGs whose text is written
// as a user attribute of the JT part instead of as a note.
//
// File format: plain text, one entry per line
//
//   <key>;<value>
//
//   key    compared with the note's TAG text (text before the first ";",
//          may be empty)
//   value  name of the user attribute (everything after the first ";")
//
// Lines starting with "#" are comments, empty lines are ignored; lines are
// numbered from 0 in the report. A line of more than PMI_FILTER_LINE_LIMIT
// characters, or one holding a NUL byte, is reported as invalid and skipped
// whole. At most PMI_FILTER_MAX_ENTRIES entries are kept; later valid lines
// are reported as invalid.
//
// The file is the option pmi_attr_map_file, else data/jt/pmi_attr_map.txt
// under the directory named by KW_INST (that path then becomes the option's
// value). The table is created empty at the first load and lives for the
// process: a failed load leaves it empty and is not retried.
#ifndef KW_JT_PMI_FILTER_H
#define KW_JT_PMI_FILTER_H

#include <cstdint>
#include <string>

struct gco_attribute_list;

// Longest line the filter file may hold (without its line end).
constexpr int PMI_FILTER_LINE_LIMIT = 1022;
// Most entries the table holds (its count is 16-bit).
constexpr int PMI_FILTER_MAX_ENTRIES = 65535;

// One entry of the filter.
struct PmiAttrFilterEntry {
    std::string key;     // compared with a note's TAG text; may be empty
    std::string value;   // name of the user attribute
};

// Reads the filter file, fills the table and reports (progress file and
// console). Final status codes: 1 option file not found, 2 KW_INST unset,
// 4 default file not found, 5 cannot be opened, 6 loaded, 7 loaded with
// invalid lines, 8 no valid lines. Returns 0.
int load_pmi_attr_filter();

// The status of the last load (0 before any).
int pmi_attr_filter_status();

// One line of the file (its line end may still be on it): 1 valid (entry
// added), 0 invalid (reported).
int parse_pmi_attr_filter_line(const char* line, int line_number);

// The same with the line's length given, so that a line holding NUL bytes is
// seen whole (the file reader's form).
int parse_pmi_attr_filter_bytes(const char* line, size_t length, int line_number);

// 1 once the table exists (after the first load).
int pmi_attr_filter_loaded();

// Number of entries, 0 when there is no table.
int pmi_attr_filter_count();

// Entry index, or null outside the table.
const PmiAttrFilterEntry* pmi_attr_filter_entry(int index);

// Index of the entry whose key equals the TAG text (the first key-1001 text
// row) of the attribute list; the last equal entry wins. -1 when there is
// no table, no or an empty TAG, or no match. With the environment variable
// KW_DEBUG_USER_ATTR set the search is shown on the console.
int find_pmi_attr_filter(const gco_attribute_list* attributes);

// Drops the table, as at the start of a process (tests).
void reset_pmi_attr_filter();

#endif
