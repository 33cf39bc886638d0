// PLM XML property mapping file: the user's table that renames or drops the
// attributes the PLM XML writer turns into user values. The file is named by
// option plmxml_prop_map_file; without it nothing is mapped.
//
// File format: one mapping per line, six comma-separated fields
//
//   FIELD  CONTENT
//   1      source name: the attribute name looked up (case counts)
//   2      target name: the user value title written instead
//   3      data derived from (decimal; text that is not a number reads as 0):
//          1 renames, any other value drops the attribute
//   4      default value (kept)
//   5      value type (kept)
//   6      default units (kept)
//
// Lines starting with '#' and empty lines are skipped; lines that do not have
// exactly five commas and lines longer than 1023 characters are reported and
// skipped. The first line with a source name answers.
//
// The table is loaded at the first lookup of a run and kept for the rest of
// it; a file that does not exist is looked for again at the next lookup.
#ifndef KW_JT_PLMXML_PLMXML_PROPERTY_MAP_H
#define KW_JT_PLMXML_PLMXML_PROPERTY_MAP_H

#include <string>

struct PlmxmlPropertyMapping {
    std::string source;          // field 1
    std::string target;          // field 2
    int derived_from = 0;        // field 3
    std::string default_value;   // field 4
    std::string value_type;      // field 5
    std::string default_units;   // field 6
};

// Looks name up in the mapping file of the run (option plmxml_prop_map_file):
// 1 and *found (may be null) filled when a line maps it, 0 when none does
// (always 0 without the option).
int map_plmxml_property(const char* name, PlmxmlPropertyMapping* found);

// Loads the table from path, replacing what it held: the number of mappings
// taken; -1 when the file does not exist, -2 when it cannot be opened.
// *broken_lines (may be null) receives the number of lines reported as
// broken and skipped.
int load_plmxml_property_map(const char* path, int* broken_lines);

// Empties the table, as at the start of a run.
void reset_plmxml_property_map();

#endif
