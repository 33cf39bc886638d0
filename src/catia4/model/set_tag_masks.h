// Set and entity-tag selection of the CATIA reader, and the draft name that a
// mask file chooses.
//
// Two process-wide name lists decide which CATIA sets and which tagged
// entities the reader keeps: each listed name carries its own state (1
// selected, 0 not); names the list does not hold take the list's default
// state (1 at program start: everything selected). The option parser (read_set,
// read_tag), the configuration (ProcessSetNames, ProcessEntityNames) and the
// mask file reader fill them; the lists live for the whole process. Names are
// held in upper case (letters a to z only).
#ifndef KW_CATIA4_MODEL_SET_TAG_MASKS_H
#define KW_CATIA4_MODEL_SET_TAG_MASKS_H

#include <cstdint>
#include <string>
#include <vector>

// One listed name and its state.
struct MaskName {
    std::string name;   // upper-case name (or entity number as text)
    int32_t state;      // 1 selected, 0 not selected
};

// Upper-cases the letters a to z of name in place and drops one trailing line
// end ("\n", "\r\n" or "\r"), then lists it with state, or replaces the state
// of an equal listed name. A null name does nothing.
void add_set_mask(char* name, int state);
void add_ent_tag_mask(char* name, int state);

// State of the names the list does not hold: 1 selects them, 0 does not.
void set_set_mask_default(int state);
void set_ent_tag_mask_default(int state);

int32_t get_set_mask_default();
int32_t get_ent_tag_mask_default();
const std::vector<MaskName>& get_set_mask_list();
const std::vector<MaskName>& get_ent_tag_mask_list();

// Options listing rows, written through log_option. print_set_mask: the row
// "| Set Mask      | Off ..." when the default state is off, then one row
// "| Set %3d       | %-50s %3s |" per listed set. print_ent_tag_mask: the
// row "| Ent Tag Mask  | Off ..." when the default state is off, then one
// row "| Ent Tag %5d | %-18s | %s ... |" per listed tag (its state last).
void print_set_mask();
void print_ent_tag_mask();

// Name of the one draft a mask file chooses (run option draft 1); empty when
// none. The mask file reader sets it; the options listing prints it.
void set_mask_draft_name(const char* name);
const char* get_mask_draft_name();

// Forgets both lists and the draft name and sets both defaults back to 1, as
// at program start. For tests; no run calls it.
void clear_set_tag_masks();

#endif
