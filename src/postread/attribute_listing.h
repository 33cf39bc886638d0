// Attribute listing: a plain text file that shows, for the design, for every
// instance and for every detail an instance uses, the attributes the JT
// output carries as properties, one "name = value" line each. Written when
// the run option attributes_file names the file; with attr_file_include only
// the attributes whose names that file lists are written.
#ifndef KW_POSTREAD_ATTRIBUTE_LISTING_H
#define KW_POSTREAD_ATTRIBUTE_LISTING_H

#include <cstdint>
#include <string>
#include <vector>

#include "gco/gco_block.h"

struct Generic_Char_List;

// Longest line of a name list file; a longer line names no attribute (names
// have at most 79 characters) and is reported and passed over.
constexpr int KW_NAME_LIST_LINE_MAX = 1023;

// Largest value text listed; a larger attribute is reported and left out.
constexpr int KW_ATTRIBUTE_TEXT_MAX = 32000;

// The stage: "Attributes in GCO", the design's attributes ("Design Ent
// Attrs"), every live instance in id order ("Ditto Ent Attrs - ...") followed
// by its detail the first time that detail is met ("Detail Ent Attrs - ..."),
// each block behind a separator line of 68 dashes, and two separators at the
// end. An entity without listed attributes writes nothing. A file that cannot
// be created is reported and nothing is written.
void write_attribute_listing(gco_block* block);

// Appends each line of the text file at path to the name list (cut at its
// first line feed, then at its first carriage return; a name already held is
// not added again). 0; -1 (reported) when the file cannot be opened; lines
// longer than KW_NAME_LIST_LINE_MAX are reported and passed over.
int read_name_list_file(const char* path, Generic_Char_List* names);

// Fills names and values with the listed attributes of entity id in row
// order: rows filtered by the name list when attr_file_include is set; the
// MPROPS row (key 80001) of a solid as five lines "Volume mm3", "Area   mm2",
// "CofG x mm ", "CofG y mm ", "CofG z mm " with "%.3f" values; parameter
// names (key 44448) and values (key 44449) paired at the end when their counts
// agree; every other row with its value text, made UTF-8 (a text that is not
// UTF-8 is read as Latin-1). Returns the number of names; 0 for id -1.
int collect_entity_attributes(gco_block* block, int32_t id, std::vector<std::string>* names,
                              std::vector<std::string>* values);

// The value text of row row of entity id: a text row its text with every
// line feed and carriage return made a blank; other rows their values joined
// by single blanks ('c' "%c", 'd' "%.16g", 'f' "%.6g", 'i' and 's' "%d").
// 1 when there is text, else 0 with an empty output.
int attribute_value_text(gco_data* slots, int32_t num_ents, int32_t id, int row, std::string* text);

#endif
