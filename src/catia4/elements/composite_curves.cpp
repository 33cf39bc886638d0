// Composite curves (see composite_curves.h).
#include "catia4/elements/composite_curves.h"

#include <algorithm>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/elements/colours.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/entity_creation.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/index_records.h"
#include "catia4/model/xmat.h"
#include "catia4/read/model_reader.h"
#include "gco/well_known_attributes.h"

#include <string>

namespace {

// Composites nested deeper than this are damage (a member chain that leads
// back into itself).
constexpr int kMaxNesting = 16;
// Members read for one composite, nested ones counted with their members: a
// member listed many times over several levels would otherwise multiply the
// reads level by level.
constexpr int64_t kMaxMemberReads = 10000;

const char* member_name(int32_t type, int32_t subtype) {
    switch (type) {
        case 2: return "line of ccv";
        case 3: return subtype == 2 ? "bspline curve of ccv" : "curve of ccv";
        case 20: return "arc of ccv";
        case 21:
        case 22:
        case 23:
        case 103: return "conic of ccv";
        default: return "unknown type";
    }
}

// What one composite read shares with its nested composites.
struct CompositeRead {
    int32_t model;
    int32_t layer;      // the outermost composite's layer
    int32_t colour;     // its colour index
    int usage;
    gco_block* block;
    const DrawingList* drawings;
    std::vector<XmatCell> xmat;
    std::vector<int32_t> path;     // the composites being read, outermost first
    int64_t member_reads = 0;      // members read so far, nested composites included
};

// Room for one more slot past `next`.
bool room_for(CompositeRead& c, int32_t next) {
    if (next < c.block->max_ents) return true;
    realloc_gco_data(c.block, next + next / 2 + 16, *c.drawings);
    if (next < c.block->max_ents) return true;
    log_error("Error: no room for composite curve members in a block of %d entities\n", c.block->max_ents);
    return false;
}

// Reads the members of composite jent into the slots from *next on; -1 at
// the first failure (the slots already made stay for the caller to free).
int read_members(CompositeRead& c, int32_t jent, int depth, int32_t* next) {
    int32_t count = 0, status = 0;
    std::vector<int32_t> members;
    get_composite_members(c.model, jent, &count, &members, &status);
    if (status != 0 || depth > kMaxNesting || std::find(c.path.begin(), c.path.end(), jent) != c.path.end()) {
        log_error("Error: Processing contour curve\n");
        return -1;
    }
    c.member_reads += static_cast<int64_t>(members.size());
    if (c.member_reads > kMaxMemberReads) {
        log_error("Error: composite curve catia id %d reads more than %lld members - skipped\n", jent,
                  static_cast<long long>(kMaxMemberReads));
        return -1;
    }
    char ident[KW_IDENT_TEXT_SIZE] = "";
    int32_t ident_length = 0;
    if (run_options.cnode != 0) {
        int32_t s = 0;
        get_entity_ident(0, &jent, &ident_length, ident, &s);
        // The identifier without the blanks and zero bytes that pad it.
        while (ident_length > 0 && (ident[ident_length - 1] == ' ' || ident[ident_length - 1] == '\0')) {
            ident[--ident_length] = '\0';
        }
    }
    const int32_t rgb = [&] {
        int32_t v = c.colour;
        map_colour_index(0, &v);
        return v;
    }();
    for (size_t k = 0; k < members.size(); ++k) {
        int32_t member = members[k];
        if (member == -1) continue;
        int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, from_mode = 0;
        const int r = entity_info(&c.model, &member, &type, &subtype, &size, &layer, &shown, &colour, &from_mode);
        if (r != 0) {
            log_error("Error: in composite curve processing %d", r);
            log_continue("  curve %d\n", member);
            return -1;
        }
        if (type == 24 || type == 212) {
            c.path.push_back(jent);
            const int nested = read_members(c, member, depth + 1, next);
            c.path.pop_back();
            if (nested != 0) return -1;
            continue;
        }
        const int32_t ier = dr_cat_data_buffer(c.model, member, size, c.xmat);
        if (ier != 0) {
            log_error("Error: in composite curve access %d", ier);
            log_continue("  curve %d\n", member);
            return -1;
        }
        const char* name = member_name(type, subtype);
        if (type == 3 && subtype == 2) {
            int32_t mask_layer = layer;
            if ((gcheck_mask_cat(type, subtype, &mask_layer, shown) & MASK_BIT_BSPLINE) == 0) subtype = 1;
        }
        if (!room_for(c, *next)) return -1;
        int32_t cells = size;
        if (cells <= 0 || cells > static_cast<int32_t>(c.xmat.size())) cells = static_cast<int32_t>(c.xmat.size());
        gco_data* slot = &c.block->gco_data[*next];
        if (dr_cat_ent(c.model, member, c.xmat.data(), cells, type, subtype, c.layer, c.usage, slot) != 0) {
            log_error("Error: in curve read - catia id %d type %d\n", member, type);
            return -1;
        }
        const int32_t id = (*next)++;
        if (run_options.ent_messages) {
            log_read("%s catia id %d layer %d processed - gco id %d\n", name, member, c.layer, id);
        }
        slot->he_id = jent;
        slot->tg_id = 0;
        if (ident_length > 0) {
            const std::string tag = k == 0 ? std::string(ident) : std::string(ident) + "#" + std::to_string(k);
            set_tag_attribute(c.block->gco_data, id, tag.c_str());
        }
        set_colour_attribute(c.block->gco_data, id, 100, rgb);
    }
    return 0;
}

}  // namespace

void get_composite_members(int32_t, int32_t jent, int32_t* count, std::vector<int32_t>* members, int32_t* status) {
    members->clear();
    *count = 0;
    get_sub2_count(0, &jent, count, status);
    if (*status != 0) return;
    *status = 1998;
    const int32_t d = entity_data_offset(jent);
    const int32_t a = d < 0 ? -1 : data_pointer_at(d);
    int32_t w = a < 0 ? -1 : a / 4;
    for (int32_t k = 0; k < *count && w >= 0; ++k) {
        w = get_index_link(w, 11);
        int32_t entity = -1, s = 0;
        if (w >= 0) make_entity_from_sub_curve(&w, &entity, &s);
        if (w >= 0 && s == 0) {
            members->push_back(entity);
            *status = 0;
        } else {
            members->push_back(-1);
        }
    }
}

int dr_cat_composite_curve(int32_t model, int32_t jent, int32_t layer, int32_t colour, int usage, ReadIdMap,
                           gco_block* block, const DrawingList& drawings) {
    CompositeRead c{model, layer, colour, usage, block, &drawings, std::vector<XmatCell>(500), {}, 0};
    const int32_t first = block->num_ents;
    int32_t next = first;
    if (read_members(c, jent, 0, &next) != 0) {
        // A failed composite leaves nothing behind: its members made so far
        // are freed and their slots made unused again.
        for (int32_t id = first; id < next; ++id) {
            free_gco_entity_slot(block->gco_data, id);
            set_unused_slot(block->gco_data[id]);
        }
        return -1;
    }
    block->num_ents = next;
    return 0;
}
