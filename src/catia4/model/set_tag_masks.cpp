// Set and entity-tag selection lists of the CATIA reader and their rows in
// the options listing.
#include "catia4/model/set_tag_masks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/message_log.h"

namespace {

struct NameMask {
    std::vector<MaskName> names;   // listed names in order of first listing
    int32_t default_state = 1;     // state of names not listed
};

NameMask set_mask;
NameMask ent_tag_mask;
std::string mask_draft_name;

void add_name(NameMask& mask, char* name, int state) {
    if (!name) return;
    size_t length = std::strlen(name);
    for (size_t i = 0; i < length; ++i)
        if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 'a' + 'A');
    if (length > 0 && name[length - 1] == '\n') name[--length] = '\0';
    if (length > 0 && name[length - 1] == '\r') name[--length] = '\0';
    for (MaskName& listed : mask.names) {
        if (listed.name == name) {
            listed.state = state;
            return;
        }
    }
    mask.names.push_back(MaskName{name, state});
}

const char* state_text(int32_t state) { return state != 0 ? "On " : "Off"; }

}  // namespace

void add_set_mask(char* name, int state) { add_name(set_mask, name, state); }
void add_ent_tag_mask(char* name, int state) { add_name(ent_tag_mask, name, state); }
void set_set_mask_default(int state) { set_mask.default_state = state; }
void set_ent_tag_mask_default(int state) { ent_tag_mask.default_state = state; }
int32_t get_set_mask_default() { return set_mask.default_state; }
int32_t get_ent_tag_mask_default() { return ent_tag_mask.default_state; }
const std::vector<MaskName>& get_set_mask_list() { return set_mask.names; }
const std::vector<MaskName>& get_ent_tag_mask_list() { return ent_tag_mask.names; }

void print_set_mask() {
    if (set_mask.default_state == 0)
        log_option("| Set Mask      | %s                | Mask for sets                    |\n",
                   "Off");
    for (size_t i = 0; i < set_mask.names.size(); ++i) {
        // The index is part of the row's fixed text, so that the XML form
        // names the row after it and takes the set name as the value.
        char head[40];
        std::snprintf(head, sizeof head, "| Set %3d       |", static_cast<int>(i));
        std::string format = std::string(head) + " %-50s %3s |\n";
        log_option(format.c_str(), set_mask.names[i].name.c_str(),
                   state_text(set_mask.names[i].state));
    }
}

void print_ent_tag_mask() {
    if (ent_tag_mask.default_state == 0)
        log_option("| Ent Tag Mask  | %s                | Mask for ents                    |\n", "Off");
    for (size_t i = 0; i < ent_tag_mask.names.size(); ++i) {
        // The index and the state are part of the row's fixed text, so that
        // the XML form names the row after the index, takes the tag as the
        // value and keeps the state in the description.
        char head[24];
        std::snprintf(head, sizeof head, "| Ent Tag %5d |", static_cast<int>(i));
        std::string format = std::string(head) + " %-18s | " + state_text(ent_tag_mask.names[i].state) +
                             "                              |\n";
        log_option(format.c_str(), ent_tag_mask.names[i].name.c_str());
    }
}

void set_mask_draft_name(const char* name) { mask_draft_name = name ? name : ""; }
const char* get_mask_draft_name() { return mask_draft_name.c_str(); }

void clear_set_tag_masks() {
    set_mask = NameMask();
    ent_tag_mask = NameMask();
    mask_draft_name.clear();
}
