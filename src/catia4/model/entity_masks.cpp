// Per-entity selection tests of the CATIA reader (see entity_masks.h).
#include "catia4/model/entity_masks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"

namespace {

// The entmask entry of a type code; 0 for none. Types 28, 90 and 95 are
// handled by the caller (always 1).
int category_entry(int32_t type, int32_t kind) {
    switch (type) {
        case 1: return MASK_POINT;
        case 2: return MASK_LINE;
        case 20: return MASK_ARC;
        case 21: case 22: case 23: case 103: return MASK_CONIC;
        case 3: case 24: case 46: return MASK_CURVE;
        case 4: case 5: case 47: return MASK_SURFACE;
        case 6: return MASK_FACE;
        case 17: case 117: return MASK_SOLID;
        case 8: return MASK_AXIS;
        case 7: case 317: return MASK_BREP;
        case 80: case 85: return MASK_DPOINT;
        case 81: case 92: return MASK_DLINE;
        case 82: case 182: return MASK_DCIRCLE;
        case 83: return MASK_DAXIS;
        case 86: case 186: return MASK_DELLIPSE;
        case 87: case 187: return MASK_DPARABOLA;
        case 88: case 188: return MASK_DHYPERBOLA;
        case 163: return MASK_PIPE;
        case 89: return MASK_DCURVE;
        case 91: case 100: case 102: return MASK_DIMENSION;
        // Type 98 is the one code that needs kind; a kind other than 1, 2 or 3 gives 0 and is not
        // selected.
        case 98: return kind == 1 ? MASK_DTEXT : (kind == 2 || kind == 3) ? MASK_DIMENSION : 0;
        case 99: return MASK_DTEXT;
        case 13: case 35: return MASK_SKIN;
        case 14: return MASK_CST;
        case 164: case 165: return MASK_GPR;
        case 18: return MASK_STR;
        default: return 0;
    }
}

// The text without its trailing blanks.
std::string without_trailing_blanks(const char* text) {
    std::string s = text ? text : "";
    size_t end = s.find_last_not_of(' ');
    // find_last_not_of gives npos for an empty or blank text, which is then erased from position
    // 0. For "AB  " end is 1 and the first two characters stay.
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

// The state of the first entry that matches the name: equal to it, or ending
// in "%" with its other characters a prefix of the name. False when none.
bool first_match(const std::vector<MaskName>& list, const std::string& name, int32_t* state) {
    // List order decides: with "AB%" before "ABC", the name "ABC" gets the state of "AB%". *state
    // is written only on a match.
    for (const MaskName& entry : list) {
        const std::string& e = entry.name;
        bool match = false;
        if (!e.empty() && e.back() == '%') {
            // n leaves out the percent sign: "AB%" has n = 2 and matches "AB" and "ABC" but not
            // "A"; a lone "%" has n = 0 and matches every name.
            size_t n = e.size() - 1;
            match = name.size() >= n && name.compare(0, n, e, 0, n) == 0;
        } else {
            match = e == name;
        }
        if (match) {
            *state = entry.state;
            return true;
        }
    }
    return false;
}

struct DraftMask {
    std::vector<MaskName> names;   // listed draft names in order of first listing
    int32_t default_state = 0;     // state of drafts not listed
};
DraftMask draft_mask;

}  // namespace

int32_t gcheck_mask_cat(int32_t type, int32_t kind, int32_t* layer, int32_t shown) {
    // Type 163 counts as shown whatever its flag, so neither the early return nor the move to
    // layer m applies to it.
    if (type == 163) shown = 1;
    const int debug = get_cat_debug_level();
    if (debug >= 4) log_debug("Debug: in gcheck_mask_cat type %d lay %d sho %d\n", type, *layer, shown);
    const int32_t rule = run_options.noshow;
    if (rule == 0 && shown == 0) return 0;

    int32_t value = 0;
    if (type == 28 || type == 90 || type == 95) {
        value = 1;
    } else {
        int entry = category_entry(type, kind);
        // The entry is kept as it stands, so the result can be above 1: an entry of 6 on a layer
        // with flag 1 gives 6.
        value = entry > 0 ? entmask[entry] : 0;
    }
    if (debug >= 4) {
        // The flag logged is that of the entity's own layer, read before the rule can change it.
        int32_t flag = (*layer >= 0 && *layer < KW_LAYMASK_SIZE) ? laymask[*layer] : 0;
        if (type == 91 || (type == 98 && (kind == 2 || kind == 3))) {
            log_debug("Debug: CAT_DIMENSION req %d laymask %d\n", value, flag);
        } else if (type == 100) {
            log_debug("Debug: CAT_DARROW req %d laymask %d\n", value, flag);
        } else if (type == 102) {
            log_debug("Debug: CAT_DSHAPE req %d laymask %d\n", value, flag);
        }
    }
    // A rule -1-m puts entities that are not shown on layer m; a rule naming
    // no layer of the table leaves the layer as it is.
    if (shown == 0 && rule < 0) {
        // Rule -1 gives layer 0 and rule -6 gives layer 5. The lookup below then uses the flag of
        // layer m, not that of the entity's own layer.
        int32_t m = -1 - rule;
        if (m >= 0 && m < KW_LAYMASK_SIZE) *layer = m;
    }
    if (*layer < 0 || *layer >= KW_LAYMASK_SIZE) return 0;
    return value * laymask[*layer];
}

int32_t match_mask_name(const std::vector<MaskName>& list, int32_t default_state, const char* name) {
    if (list.empty()) return 1;
    std::string n = without_trailing_blanks(name);
    // A blank name is accepted before the search, so not even a "%" entry with state 0 can reject
    // it.
    if (n.empty()) return 1;
    int32_t state = 0;
    if (first_match(list, n, &state)) return state;
    // A default of 2 gives 1 here; a state of 2 can come only from a matching entry.
    return default_state != 0 ? 1 : 0;
}

int32_t check_set_mask(const int32_t* /*model*/, const int32_t* entity) {
    const std::vector<MaskName>& list = get_set_mask_list();
    if (list.empty()) return 1;
    // mode starts at 0, not -1, so find_entity_set searches from the entity's own Index record and
    // the answer does not depend on where an entity walk stands.
    int32_t set = 1, mode = 0, head = -1, aux = 0, status = 0;
    find_entity_set(0, entity, &set, &mode, &head, &aux, &status);
    if (status != 0 || set <= 1) return 1;
    // The set's identifier is in the Data record its Index record names.
    int32_t w = index_record_word(set);
    int32_t d = w < 0 ? -1 : get_index_data_pointer(w * 4);
    if (d <= 0) return 1;
    // Data addresses are bytes, and entities are numbered from 1 in steps of 8 bytes: address 80
    // is entity 11.
    int32_t set_entity = d / 8 + 1;
    char text[KW_IDENT_TEXT_SIZE];
    int32_t length = 0;
    get_entity_ident(0, &set_entity, &length, text, &status);
    if (status != 0) return 1;
    return match_mask_name(list, get_set_mask_default(), text);
}

int32_t check_ent_tag_mask(const int32_t* /*model*/, const int32_t* entity) {
    const std::vector<MaskName>& list = get_ent_tag_mask_list();
    if (list.empty()) return 1;
    char text[KW_IDENT_TEXT_SIZE];
    int32_t length = 0;
    // Must start at 0, because get_entity_ident writes the status only when the read fails.
    int32_t status = 0;
    get_entity_ident(0, entity, &length, text, &status);
    // The number is matched like a name, so an entry "12%" takes in entities 12 and 120 when they
    // have no identifier.
    if (status != 0 || length == 0 || text[0] == '\0') std::snprintf(text, sizeof text, "%d", *entity);
    return match_mask_name(list, get_ent_tag_mask_default(), text);
}

// Works in the caller's buffer, which must be writable: "ab1" with a carriage return and newline
// is changed to "AB1" there and then listed. Only the letters a to z are raised.
void add_draft_mask(char* name, int state) {
    if (!name) return;
    size_t length = std::strlen(name);
    for (size_t i = 0; i < length; ++i)
        if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 'a' + 'A');
    if (length > 0 && name[length - 1] == '\n') name[--length] = '\0';
    if (length > 0 && name[length - 1] == '\r') name[--length] = '\0';
    for (MaskName& listed : draft_mask.names) {
        if (listed.name == name) {
            // A name listed again keeps its place, and with it its rank in first_match; only the
            // state changes.
            listed.state = state;
            return;
        }
    }
    draft_mask.names.push_back(MaskName{name, state});
}

void set_draft_mask_default(int state) { draft_mask.default_state = state; }
int32_t get_draft_mask_default() { return draft_mask.default_state; }
const std::vector<MaskName>& get_draft_mask_list() { return draft_mask.names; }

int32_t check_draft_mask(const char* name) {
    if (draft_mask.names.empty()) return 1;
    int32_t state = 0;
    // A null or blank name is searched as an empty one: a "%" entry can match it, and otherwise
    // the default decides.
    if (first_match(draft_mask.names, without_trailing_blanks(name), &state)) return state;
    return draft_mask.default_state != 0 ? 1 : 0;
}

void clear_draft_mask() { draft_mask = DraftMask(); }
