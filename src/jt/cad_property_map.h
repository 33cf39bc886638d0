// CAD property mapping file: the user's table that decides, name by name,
// whether a property the translator would write reaches the JT file, under
// which key, and whether it is marked hidden. The file is named by the option
// cad_prop_map_file; without it nothing is mapped.
//
// File format: one mapping per line, six comma-separated fields
//
//   FIELD  CONTENT
//   1      source name: the attribute or internal property name looked up
//   2      target name: the JT property key written instead
//   3      derivation code (decimal; text that is not a number reads as 0)
//   4      default value (kept)
//   5      value type (kept)
//   6      default units (kept)
//
// Lines starting with '#' are comments. In fields 1 and 2 a comma preceded by
// an odd number of backslashes belongs to the field, and "\," and "\\" stand
// for the second character; in fields 3 to 6 every comma separates. A source
// name that is empty, "NULL" or "null" makes a default mapping, which answers
// for every name that no other line names. Lines of another shape, lines of
// 1024 characters or more and repeated source names are reported and skipped.
//
// Derivation codes: 0 do not convert, 1 use the source values as given, 2 to 5
// computed or default values (node properties are then not written), 6 use the
// source values as given and hide.
//
// A file that does not exist is created as a template: the commented header,
// then one line "<name>,<name>,1,0,0,0" for every distinct name looked up in
// the process; nothing is mapped in that process.
//
// The table and its state live for the whole process.
#ifndef KW_JT_CAD_PROPERTY_MAP_H
#define KW_JT_CAD_PROPERTY_MAP_H

#include <string>

// Derivation codes the property writers act on.
constexpr int CAD_PROP_DO_NOT_CONVERT = 0;
constexpr int CAD_PROP_AS_GIVEN = 1;
constexpr int CAD_PROP_AS_GIVEN_HIDDEN = 6;

// What a lookup found.
struct CadPropertyMapping {
    std::string target;          // JT property key to write (the looked-up name for a default mapping)
    int code = 0;                // derivation code
    std::string default_value;   // field 4; empty for a default mapping
    std::string value_type;      // field 5; empty for a default mapping
    std::string default_units;   // field 6; empty for a default mapping
};

// Looks name up in the mapping file of the current run (option
// cad_prop_map_file). 1 and *found (may be null) filled when a mapping
// answers, 0 when none does (always 0 without the option).
int map_property_name(const char* name, CadPropertyMapping* found);

// The same lookup in the file at path (loaded at the first call of the
// process that has a path, or created as a template when missing).
int read_cad_property_mapping(const char* path, const char* name, CadPropertyMapping* found);

// Forgets the table and its state, as at the start of a process (tests).
void reset_cad_property_mapping();

#endif
