// PMI attribute properties and notes written as user attributes.
//
// The GCO attributes of an annotation reach its stroked PMI entity as named
// text properties, through the CAD property mapping (option
// cad_prop_map_file: without it no attribute property is written). A note
// whose TAG names an entry of the PMI attribute filter (pmi_filter.h) is
// written as a user attribute of the JT part instead: its whole text under
// the entry's value, split into columns when it is wider than
// pmi_attr_width (with pmi_attr_split).
#ifndef KW_JT_PMI_ATTRIBUTES_H
#define KW_JT_PMI_ATTRIBUTES_H

#include <string>

class JtkPMIGenericEntity;
class JtkUnitHierarchy;
struct dimension2;
struct gco_block;

// The attributes of entity gco_id of block as properties of pmi (flag 0):
// rows of kind 'k' only with keep_kw_attrs off, never the names written as
// node properties of their own; mapped as the CAD property mapping says;
// then, with pmi_if_level, the PMI properties of that level.
void add_pmi_attr_properties(JtkPMIGenericEntity* pmi, gco_block* block, int gco_id);

// The note text of dimension as the user attribute uses it: every text block
// and line; UTF-8 lines (font_id -2) with a line feed per line number they
// advance and the relation signs U+2265 and U+2264 written as ">=" and
// "<="; other lines converted code by code to font-switch text. *width: the
// longest line (bytes of a UTF-8 line, codes of another).
std::string note_text_for_user_attribute(const dimension2* dimension, int* width);

// The columns of text that is wider than width (>= 1): for each column and
// each line, the piece of up to width characters from the column's start,
// with a line feed; an empty piece is " \n" with keep_blank, else dropped.
std::string split_note_text_columns(const std::string& text, int width, int columns, int keep_blank);

// The note text of dimension as the user attribute named by filter entry
// entry_index on part: 0, or -1 when the table is missing or empty, the
// entry does not exist or part or dimension is null.
int put_user_attribute_from_note(JtkUnitHierarchy* part, const dimension2* dimension, int entry_index);

#endif
