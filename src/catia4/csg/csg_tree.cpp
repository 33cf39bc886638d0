// CSG history as a tree of details (see csg_tree.h).
#include "catia4/csg/csg_tree.h"

#include <cstdio>
#include <vector>

#include "base/message_log.h"
#include "catia4/csg/csg_history.h"
#include "catia4/csg/csg_slots.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/feature_picks.h"
#include "catia4/csg/local_solids.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/emulated_calls.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/read_context.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"

namespace {

constexpr int32_t kCsgType = 17;
constexpr int32_t kDittoType = 36;
constexpr double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// State shared by the steps of one solid. failed is set once and not cleared: both loops of
// read_csg_tree_gco stop on it, and the solid is then dropped as a whole. table may be null, so
// each use tests it first.
struct TreeRead {
    int32_t model;
    int32_t solid;
    gco_block* block;
    int32_t* num_ents;
    int32_t* table;
    bool failed = false;
};

// A detail of the given members with its ditto; the ditto's GCO id, or 0
// when the block cannot take them (the read is then marked failed).
int32_t add_detail_and_ditto(TreeRead& r, const std::vector<int32_t>& members, int32_t he_id,
                             const std::string& name) {
    detail* d = create_detail(2700, static_cast<int>(members.size()), members.empty() ? nullptr : members.data());
    const int32_t detail_id = d ? append_csg_entity(r.block, r.num_ents, GCO_DETAIL, 0, KW_USAGE_MEMBER, he_id, d) : -1;
    // A failed append leaves the detail with this method, so it is freed here. 0 can mean failure
    // because a ditto always follows its detail in the block: the lowest ditto id is 1.
    if (detail_id < 0) {
        free_detail(&d);
        r.failed = true;
        return 0;
    }
    set_tag_attribute(r.block->gco_data, detail_id, name.c_str());
    // The ditto names its detail by id, so the detail has to be stored first.
    ditto* t = create_ditto(2710, detail_id, 1.0, kIdentity);
    // Starts as standalone; read_csg_tree_gco changes it to a member once a step takes it as an
    // operand. The last step's ditto is taken by none and so stays standalone.
    const int32_t ditto_id = t ? append_csg_entity(r.block, r.num_ents, GCO_DITTO, 0, KW_USAGE_STANDALONE, he_id, t) : -1;
    // The detail is already in the block at this point and is not removed here; the caller's
    // drop_made_slots takes it out.
    if (ditto_id < 0) {
        free_ditto(&t);
        r.failed = true;
        return 0;
    }
    return ditto_id;
}

// The format must match text: with text it takes a string and then a number, with null just the
// number. Names longer than 127 characters are cut.
std::string formatted(const char* format, const char* text, int32_t number) {
    char buffer[128];
    if (text) {
        std::snprintf(buffer, sizeof buffer, format, text, number);
    } else {
        std::snprintf(buffer, sizeof buffer, format, number);
    }
    return buffer;
}

}  // namespace

std::string csg_primitive_detail_name(int32_t type, int32_t local_solid) {
    const char* format = "unknown %d";
    switch (type) {
        case CSG_ISOLATE: format = "isolate %d"; break;
        case CSG_SPLIT_PLANE: format = "split_plane %d"; break;
        case CSG_SKIN: format = "skin %d"; break;
        case CSG_CUBOID: format = "cuboid %d"; break;
        case CSG_SPHERE: format = "sphere %d"; break;
        case CSG_CYLINDER: format = "cylinder %d"; break;
        case CSG_CONE: format = "cone %d"; break;
        case CSG_TORUS: format = "torus %d"; break;
        case CSG_SWEEP: format = "sweep %d"; break;
        case CSG_PRISM: format = "prism %d"; break;
        case CSG_PYRAMID: format = "pyramid %d"; break;
        case CSG_FILLET: format = "fillet %d"; break;
        case CSG_DRAFT: format = "draft %d"; break;
        case CSG_CHAMFER: format = "chamfer %d"; break;
        case CSG_SHELL: format = "shell %d"; break;
        case CSG_UNTIL: format = "until %d"; break;
        case CSG_PIPE: format = "pipe %d"; break;
        case CSG_THICKNESS: format = "thickness %d"; break;
        case CSG_TRANSFORM: format = "transform %d"; break;
        case CSG_IMPORT: format = "import %d"; break;
        case CSG_VASE: format = "vase %d"; break;
        case CSG_LIMIT_TRIM: format = "limit trim %d"; break;
        case CSG_VOLUME: format = "volume %d"; break;
        case CSG_POLYHEDRAL: format = "polyhedral_surface_face %d"; break;
        case CSG_PLANAR_FACE: format = "planar face %d"; break;
        case CSG_OFFSET: format = "offset %d"; break;
        case CSG_PROJECT: format = "project %d"; break;
        case CSG_CLOSE: format = "close %d"; break;
        case CSG_MACRO: format = "macro %d"; break;
        default: break;
    }
    return formatted(format, nullptr, local_solid);
}

void read_csg_tree_gco(int32_t model, int32_t solid, int32_t /*layer*/, int32_t /*detail_context*/,
                       const int32_t* /*saved_masks*/, ReadIdMap gco_ids, gco_block* block, int32_t* num_ents) {
    empty_feature_picks();
    // Start of what this solid makes, for drop_made_slots. The early return below does not drop
    // anything, so entities stored by the isolated solid reader are kept.
    const int32_t first = *num_ents;
    std::vector<int32_t> history;
    int32_t n = 0;
    if (!read_solid_history(model, solid, gco_ids, block, num_ents, history, &n)) return;
    TreeRead r{model, solid, block, num_ents, local_solid_table_of(model, solid)};
    const int debug = get_cat_debug_level();
    // Printed before the loop, which overwrites both the history and the table.
    if (debug == KW_FEATURE_DEBUG_LEVEL) print_csg_history_table(model, solid, n, history.data(), r.table);
    // Must be worked out before the loop, which replaces codes and operands by GCO ids. The steps
    // of an empty history are still walked, and the result is dropped at the end.
    const int empty = empty_history_kind(n, history.data());
    char ident[KW_IDENT_TEXT_SIZE] = "";
    int32_t ident_length = 0, ident_status = 0;
    get_entity_ident(model, &solid, &ident_length, ident, &ident_status);
    // The history is rewritten in place: each operand becomes its ditto's id, and the code becomes
    // the id of the step's own ditto. From an empty block, step {1, 12, 15} makes dittos 1 and 3
    // for the operands and 5 for itself, so it ends as {5, 1, 3}. A second step {2, -1, 20} then
    // finds 5 for -1, makes ditto 7 for 20 and ends with 9.
    for (int32_t i = 0; i < n && !r.failed; ++i) {
        const size_t k = 3 * static_cast<size_t>(i);
        int32_t* h = history.data();
        log_history_step(i, &h[k]);
        h[k] = map_smart_operation(h[k]);
        std::vector<int32_t> members;
        for (int operand = 1; operand <= 2 && !r.failed; ++operand) {
            const size_t j = k + static_cast<size_t>(operand);
            int32_t value = h[j];
            if (value > 0) {
                if (debug == KW_FEATURE_DEBUG_LEVEL) {
                    int32_t length = 0, st = 0;
                    emul_ok6(&r.model, &value, nullptr, &length, nullptr, &st);
                    if (length == 0) log_debug("<FEAT> : prim %d no ident\n", value);
                }
                int32_t type = -1, colour = 0, st = 0;
                unsigned char primitive_transform[96], parent_transform[96];
                read_prim_characteristics(&model, &solid, &value, &type, &colour, primitive_transform,
                                          parent_transform, &st);
                const int32_t local = r.table ? r.table[j] : 0;
                // A primitive gets a new detail and ditto at each use, even when the same one
                // occurs in several steps. The table has the history's layout, so index j gives
                // this operand's local solid.
                h[j] = add_detail_and_ditto(r, {}, value, csg_primitive_detail_name(type, local));
            } else if (value < 0) {
                // A step result is only ever used by a later step; any other
                // reference names no ditto.
                const int32_t s = -value;
                // i steps are finished here, so the third step (i = 2) may use -1 and -2 but not
                // -3, its own result. A refused reference becomes 0 and the solid is still read
                // without that operand, with the read error raised.
                if (s <= i) {
                    h[j] = h[3 * static_cast<size_t>(s - 1)];
                    // The operand's table cell takes the local solid of the step it refers to,
                    // which the check after the step's detail is made relies on.
                    if (r.table) r.table[j] = r.table[3 * static_cast<size_t>(s - 1)];
                } else {
                    log_error("ERROR  : csg solid %d step %d uses the result of step %d\n", solid, i + 1, s);
                    raise_read_error();
                    h[j] = 0;
                }
            }
            if (h[j] > 0) {
                members.push_back(h[j]);
                // The slot is looked up through the block again because the appends above may have
                // grown it.
                gco_data& ditto_slot = block->gco_data[h[j]];
                if (ditto_slot.header) ditto_slot.header->usage = KW_USAGE_MEMBER;
            }
        }
        if (r.failed) break;
        log_debug("<FEAT> : hist %s %4d %4d %4d\n", csg_operation_name(h[k]), h[k], h[k + 1], h[k + 2]);
        const int32_t local = r.table ? r.table[k] : 0;
        // The last step is named after the solid, the others after their operation, each followed
        // by the local solid number. In a history of one step that step takes the solid's name.
        const std::string name =
            formatted("%s %d", i == n - 1 ? ident : csg_operation_name(h[k]), local);
        // The operation code is passed as he_id before the assignment replaces it with the ditto's
        // id. The name above also needs the code, so it has to be built first.
        h[k] = add_detail_and_ditto(r, members, h[k], name);
        if (r.table && r.table[k + 1] == 0 && r.table[k + 2] == 0)
            log_debug("<FEAT> : Unable to get local solid for\n");
    }
    if (empty != 0 || r.failed) {
        // Removes the details and dittos of the steps already finished too, so no partial tree
        // stays in the block.
        drop_made_slots(block, gco_ids, first, num_ents);
        if (empty != 0) {
            log_error("ERROR  : in csg solid read - entity %d\n", solid);
        } else {
            log_error("ERROR  : no room for the detail tree of csg solid %d\n", solid);
        }
        report_entity_error(model, solid, empty == 1 ? kDittoType : kCsgType);
        raise_read_error();
    }
    // Comes last because r.table is read throughout the loop. The early return above leaves before
    // a table has been built.
    free_local_solid_tables();
}
