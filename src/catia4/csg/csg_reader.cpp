// CSG solid reading driver (see csg_reader.h).
#include "catia4/csg/csg_reader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/message_log.h"
#include "base/progress_file.h"
#include "base/run_options.h"
#include "catia4/brep/face_entities.h"
#include "catia4/csg/csg_history.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/csg_tree.h"
#include "catia4/csg/feature_picks.h"
#include "catia4/csg/local_solids.h"
#include "catia4/csg/mass_props.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/csg/primitive_dispatch.h"
#include "catia4/csg/step_splitting.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/emulated_calls.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/entity_loop.h"
#include "catia4/read/read_context.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/primitive_solids.h"
#include "gco/well_known_attributes.h"

namespace {

constexpr int32_t kCsgType = 17;        // CATIA type of a CSG solid
constexpr int32_t kCsgTypeAlt = 117;    // the same, remapped
constexpr int32_t kCsgBrepType = 317;   // a CSG solid that the B-rep readers see
constexpr int32_t kUntil = 20;
constexpr int32_t kSplitPlus = 4;
constexpr int32_t kSplitMinus = 5;
constexpr int32_t kLimitTrim = 32;
constexpr int32_t kUnionLimitTrim = 21;
constexpr int32_t kSubtractLimitTrim = 22;
constexpr int32_t kStepFailed = -1;        // a primitive of the step was not read
constexpr int32_t kStepUnsupported = -2;   // the step's operation is not converted

// Upper bound on the steps of a csol after merging nested csols (the step
// count and the references to steps are 32-bit).
constexpr int64_t kMergedStepLimit = 1 << 24;

// Whether the walk's entity passes the masks, with the solid mask forced on
// for the category test; layer receives the layer to store the solid on.
bool solid_selected(int32_t model, const EntityRecord& e, int32_t type, int32_t* layer) {
    const int32_t saved_solid_mask = entmask[MASK_SOLID];
    entmask[MASK_SOLID] = 1;
    *layer = e.layer;
    int32_t jent = e.jent;
    const bool selected = gcheck_mask_cat(type, e.subtype, layer, e.shown) > 0 &&
                          check_set_mask(&model, &jent) != 0 && check_ent_tag_mask(&model, &jent) != 0;
    entmask[MASK_SOLID] = saved_solid_mask;
    return selected;
}

// Identifier, mass properties, TAG and COLOUR of the csol just stored.
void finish_csol(int32_t model, const EntityRecord& e, gco_block* block, int32_t id) {
    char ident[KW_IDENT_TEXT_SIZE] = "";
    int32_t length = 0, status = 0;
    int32_t jent = e.jent;
    get_entity_ident(model, &jent, &length, ident, &status);
    if (run_options.mprops != 0) {
        double values[11];
        int32_t mass_status = 0;
        read_mass_props(model, &jent, values, &mass_status);
        if (mass_status != 0) {
            log_warn("Warning: No mass props available for solid %s catia id %d\n", ident, jent);
        } else {
            store_solid_mass_props(block->gco_data, id, values, ident, jent);
        }
    }
    if (status == 0 && length > 0) tag_with_identifier(block->gco_data, id, jent);
    set_colour_attribute(block->gco_data, id, 100, entity_rgb(e.colour));
}

// With smart: the limit trims (32) are folded into the union or subtract
// limit trim that uses them, which becomes a plain union or subtraction.
void remove_limit_trims(std::vector<int32_t>& history, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        int32_t* step = &history[3 * static_cast<size_t>(i)];
        if (step[0] != kLimitTrim) continue;
        const int32_t reference = -(i + 1);
        for (int32_t j = i + 1; j < n; ++j) {
            int32_t* later = &history[3 * static_cast<size_t>(j)];
            if (later[0] != kUnionLimitTrim && later[0] != kSubtractLimitTrim) continue;
            if (later[1] != reference && later[2] != reference) continue;
            if (later[1] == reference) {
                later[1] = step[1];
            } else {
                later[2] = step[1];
            }
            if (later[0] == kUnionLimitTrim) {
                later[0] = 1;
                log_debug("<FEAT> : Warning Unable to process union limit trim converting to union\n");
            } else {
                later[0] = 3;
                log_debug("<FEAT> : Warning Unable to process subtract limit trim converting to subtraction\n");
            }
            break;
        }
        step[0] = step[1] = step[2] = 0;
    }
}

// Everything one solid read needs, and what it counts.
struct SolidRead {
    int32_t model = 0;
    int32_t solid = 0;
    int32_t detail_context = 0;
    const int32_t* saved_masks = nullptr;
    ReadIdMap gco_ids = nullptr;
    gco_block* block = nullptr;
    int32_t* num_ents = nullptr;
    int32_t n = 0;
    std::vector<int32_t> history;
    std::vector<int32_t> status;
    int32_t* table = nullptr;       // local solid table (smart only)
    int32_t last_type = kCsgType;   // CSG type of the last primitive read, for the report
    int debug = 0;
};

// Reads the primitive of operand slot j of step i (k = 3i, operand 1 or 2).
void read_operand(SolidRead& r, int32_t i, int32_t j, int32_t operand) {
    const size_t k = 3 * static_cast<size_t>(i);
    int32_t* h = r.history.data();
    const int32_t first = *r.num_ents;
    int32_t primitive = h[j];
    if (r.debug == KW_FEATURE_DEBUG_LEVEL) {
        int32_t length = 0, st = 0;
        emul_ok6(&r.model, &primitive, nullptr, &length, nullptr, &st);
        if (length == 0) log_debug("<FEAT> : prim %d no ident\n", primitive);
    }
    int32_t type = -1, gco_id = h[k] == kUntil ? h[k + 1] : 0, st = 0;
    set_csg_step_state(static_cast<int32_t>(k), operand);
    int32_t inactive = 0, active_status = 0;
    emul_ok4b(&r.model, &primitive, &inactive, &active_status);
    // An operand that names no entity of the model is a damaged history:
    // the primitive is not read.
    const bool in_model = in_id_map(r.gco_ids, primitive);
    if (in_model) {
        read_csg_primitive(r.model, r.solid, primitive, r.detail_context, r.saved_masks, r.gco_ids, r.block,
                           r.num_ents, &type, &gco_id, &st);
    } else {
        st = -1;
    }
    if (type >= 0) r.last_type = type;
    // The until and limit trim primitives make nothing of their own and
    // succeed with GCO id 0: the operand becomes 0 and the step stays.
    const bool no_entity = type == CSG_UNTIL || type == CSG_LIMIT_TRIM;
    const bool read = in_model && st == 0 && ((gco_id > 0 && gco_id < *r.num_ents) || (gco_id == 0 && no_entity));
    if (read) {
        gco_data* slots = r.block->gco_data;
        if (h[k] == kUntil && operand == 1 && gco_id > 0) slots[gco_id].he_id = primitive;
        h[j] = gco_id;
        for (int32_t s = first; s < *r.num_ents; ++s) {
            if (slots[s].header) slots[s].header->usage = KW_USAGE_MEMBER;
        }
    } else {
        h[k] = 0;
        h[j] = 0;
        r.status[i] = kStepFailed;
        raise_read_error();
        log_error("ERROR  : CSG solid primitive not read\n");
    }
    if (h[k] == kSplitMinus && operand == 1 && type == CSG_SPLIT_PLANE) h[k] = kSplitPlus;
    if (r.debug == KW_FEATURE_DEBUG_LEVEL) log_debug("<FEAT> : prim ier %d  ngco %d\n", st, *r.num_ents);
}

// Reads the operands of every step.
void read_steps(SolidRead& r, bool smart) {
    for (int32_t i = 0; i < r.n; ++i) {
        const size_t k = 3 * static_cast<size_t>(i);
        int32_t* h = r.history.data();
        log_history_step(i, &h[k]);
        if (smart) h[k] = map_smart_operation(h[k]);
        if (!csg_step_supported(h[k])) {
            log_error("ERROR  : Unsupported csg operation form %d %s\n", h[k], csg_operation_name(h[k]));
            raise_read_error();
            r.status[i] = kStepUnsupported;
            continue;
        }
        for (int32_t operand = 1; operand <= 2; ++operand) {
            const int32_t j = static_cast<int32_t>(k) + operand;
            const int32_t value = r.history[static_cast<size_t>(j)];
            if (value > 0) {
                read_operand(r, i, j, operand);
            } else if (value < 0) {
                // A step result is only ever used by a later step.
                const int32_t s = -value;
                if (s > i) {
                    log_error("ERROR  : csg solid %d step %d uses the result of step %d\n", r.solid, i + 1, s);
                    raise_read_error();
                    r.status[i] = kStepFailed;
                } else if (r.table) {
                    r.table[j] = r.table[3 * static_cast<size_t>(s - 1)];
                }
            }
        }
        if (r.table && r.table[k + 1] == 0 && r.table[k + 2] == 0)
            log_debug("<FEAT> : Unable to get local solid for\n");
    }
}

// Stores the csol at slot `slot`; false when it could not be made.
bool store_csol(SolidRead& r, int32_t slot, int32_t layer) {
    gco_data& s = r.block->gco_data[slot];
    s.header = create_entity_header(600, GCO_CSOL, layer, 'm', 'y', 'y', KW_USAGE_STANDALONE);
    s.entity = create_csol(2800, r.n, reinterpret_cast<const int32_t(*)[3]>(r.history.data()), r.status.data(), 0,
                           nullptr);
    if (!s.header || !s.entity) {
        log_error("ERROR  : no memory for csg solid %d\n", r.solid);
        return false;
    }
    s.he_id = r.solid;
    s.tg_id = 0;
    print_entity_processed(r.model, r.solid, layer, "csg solid", slot);
    r.gco_ids[r.solid] = slot;
    int32_t st = 0;
    merge_nested_csols(slot, r.block, &st);
    if (st == 0) split_fillet_chamfer_steps(r.block, slot, &st);
    empty_feature_picks();
    split_thickness_steps(r.block, slot, &st);
    return true;
}

// The audit record of a solid read.
void write_audit(const SolidRead& r, time_t start, int32_t read, int32_t failed, int32_t unsupported) {
    if (get_feature_audit_stream() == nullptr) return;
    const char* path = get_current_model_file_name();
    if (path == nullptr) path = "";
    const char* base = std::strrchr(path, '/');
    if (base == nullptr) base = std::strrchr(path, '\\');
    base = base ? base + 1 : path;
    write_audit_body_record(base, r.solid, static_cast<int>(std::time(nullptr) - start), r.n, read, failed,
                            unsupported, 0);
}

}  // namespace

int read_csg_solid_gco(int32_t model, int32_t solid, int32_t layer, int32_t detail_context,
                       const int32_t* saved_masks, ReadIdMap gco_ids, gco_block* block, int32_t* num_ents) {
    const time_t start = get_feature_audit_stream() ? std::time(nullptr) : 0;
    empty_feature_picks();
    const int32_t first = *num_ents;
    SolidRead r;
    r.model = model;
    r.solid = solid;
    r.detail_context = detail_context;
    r.saved_masks = saved_masks;
    r.gco_ids = gco_ids;
    r.block = block;
    r.num_ents = num_ents;
    r.debug = get_cat_debug_level();
    if (!read_solid_history(model, solid, gco_ids, block, num_ents, r.history, &r.n)) {
        write_audit(r, start, 0, 0, 0);
        return 0;
    }
    if (!csg_slot_room(block, *num_ents)) {
        report_entity_error(model, solid, kCsgType);
        raise_read_error();
        write_audit(r, start, 0, 0, 0);
        return -1;
    }
    const int32_t slot = (*num_ents)++;
    r.status.assign(static_cast<size_t>(r.n), 0);
    const bool smart = run_options.smart != 0;
    if (smart) {
        r.table = local_solid_table_of(model, solid);
        if (r.debug == KW_FEATURE_DEBUG_LEVEL) print_csg_history_table(model, solid, r.n, r.history.data(), r.table);
        const std::vector<int32_t> before(r.history.begin(), r.history.begin() + 3 * r.n);
        remove_limit_trims(r.history, r.n);
        if (r.debug == KW_FEATURE_DEBUG_LEVEL && !std::equal(before.begin(), before.end(), r.history.begin()))
            print_csg_history_table(model, solid, r.n, r.history.data(), r.table);
    }
    read_steps(r, smart);
    int32_t read = 0, failed = 0, unsupported = 0;
    for (int32_t st : r.status) {
        if (st == 0) ++read;
        if (st == kStepFailed) ++failed;
        if (st == kStepUnsupported) ++unsupported;
    }
    free_local_solid_tables();
    // A dropped solid is reported once and leaves nothing behind.
    auto drop = [&](int32_t reported_type, int32_t not_read) {
        drop_made_slots(block, gco_ids, first, num_ents);
        report_entity_error(model, solid, reported_type);
        raise_read_error();
        write_audit(r, start, read, not_read, unsupported);
        return -1;
    };
    // A history that gives nothing to store (a single primitive that failed
    // leaves one as well): reported with the kind of what it held.
    const int empty = empty_history_kind(r.n, r.history.data());
    if (empty != 0) {
        log_error("ERROR  : in csg solid read - entity %d\n", solid);
        return drop(empty == 1 ? r.last_type : kCsgType, failed);
    }
    if (failed != 0 || unsupported != 0) return drop(kCsgType, failed);
    if (!store_csol(r, slot, layer)) return drop(kCsgType, failed + 1);
    write_audit(r, start, read, failed, unsupported);
    return 0;
}

int read_csg_gco(int32_t model, int32_t allocated, int32_t workspace, const int32_t saved_masks[KW_ENTMASK_SIZE],
                 ReadIdMap gco_ids, gco_block* block) {
    const int debug = get_cat_debug_level();
    if (debug == 4) log_debug("Debug: in read_csg_gco()\n");
    if (entmask[MASK_CSG] == 0 && run_options.smart == 0 && run_options.csg_entity != -1) return 0;
    if (block == nullptr || gco_ids == nullptr) return -1;
    const int32_t drafts = run_options.draft;
    run_options.draft = 0;
    EntityWalk walk;
    int32_t jent = 0;
    for (int64_t count = 0; count < allocated && jent >= 0; ++count) {
        EntityRecord e;
        const int st = next_entity(model, &jent, &e, &walk);
        if (st != 0) {
            log_error("Error: CSG solids processsing - locating next entity - %d\n", st);
            run_options.draft = drafts;
            return -1;
        }
        if (!in_id_map(gco_ids, jent)) continue;
        int32_t type = e.type;
        if (type == kCsgBrepType && gco_ids[jent] < 0) type = kCsgTypeAlt;
        if (type != kCsgType && type != kCsgTypeAlt) {
            if (debug == 4) log_debug("Debug: in read_csg_gco() type %d not reqd\n", type);
            continue;
        }
        // An entity already read (a solid of a ditto's workspace read
        // before, or by another pass) is not read twice.
        if (gco_ids[jent] >= 0) continue;
        set_csg_solid_reading(1);
        int32_t layer = 0;
        if (!solid_selected(model, e, type, &layer)) {
            set_csg_solid_reading(0);
            continue;
        }
        if (debug == 4) log_debug("Debug: in read_csg_gco() ichk==1\n");
        const int32_t first = block->num_ents;
        if (run_options.csg_entity == 0) {
            read_csg_solid_gco(model, jent, layer, workspace, saved_masks, gco_ids, block, &block->num_ents);
        } else if (run_options.csg_entity == -1) {
            read_csg_tree_gco(model, jent, layer, workspace, saved_masks, gco_ids, block, &block->num_ents);
        }
        if (first < block->num_ents && slot_entity_type(block->gco_data, first) == GCO_CSOL)
            finish_csol(model, e, block, first);
        set_csg_solid_reading(0);
    }
    run_options.draft = drafts;
    return 0;
}

void merge_nested_csols(int32_t csol_id, gco_block* block, int32_t* status) {
    *status = 0;
    if (!block || csol_id < 1 || csol_id >= block->num_ents) return;
    gco_data* slots = block->gco_data;
    if (slot_entity_type(slots, csol_id) != GCO_CSOL) return;
    auto* c = static_cast<csol*>(slots[csol_id].entity);
    // Which nested csols each operand was reached through: an index into
    // `via` (-1: the solid's own history), each entry a csol and the entry it
    // was itself reached through. A csol met again on its own chain takes
    // part in its own history, which has no end; one used twice elsewhere
    // (both operands of a step, two steps) is merged each time.
    struct Via {
        int32_t csol;
        int32_t from;
    };
    std::vector<Via> via;
    std::vector<std::array<int32_t, 2>> reached(static_cast<size_t>(std::max(c->nops, 0)), {-1, -1});
    auto on_chain = [&](int32_t at, int32_t id) {
        for (; at >= 0; at = via[static_cast<size_t>(at)].from) {
            if (via[static_cast<size_t>(at)].csol == id) return true;
        }
        return false;
    };
    for (int32_t j = 0; j < c->nops; ++j) {
        const int32_t code = c->ops[j][0];
        if (code < 1 || code > 6) continue;
        for (int operand = 1; operand <= 2; ++operand) {
            const int32_t id = c->ops[j][operand];
            if (id < 1 || id >= block->num_ents || id == csol_id) continue;
            if (slot_entity_type(slots, id) != GCO_CSOL) continue;
            const auto* nested = static_cast<const csol*>(slots[id].entity);
            const int32_t m = nested->nops;
            if (m < 1) continue;
            int32_t& from = reached[static_cast<size_t>(j)][static_cast<size_t>(operand - 1)];
            if (on_chain(from, id)) {
                log_error("ERROR  : csg solid %d - nested csol %d is met twice\n", slots[csol_id].he_id, id);
                *status = -1;
                return;
            }
            via.push_back({id, from});
            const int32_t node = static_cast<int32_t>(via.size()) - 1;
            slots[id].header->usage = KW_USAGE_MEMBER;
            if (m == 1 && nested->ops[0][0] == 0) {
                c->ops[j][operand] = nested->ops[0][1];
                from = node;
                --j;   // the same step again
                break;
            }
            const int64_t total = static_cast<int64_t>(c->nops) + m;
            if (total > kMergedStepLimit) {
                log_error("ERROR  : csg solid %d - nested csg solids merge into more than %lld steps\n",
                          slots[csol_id].he_id, static_cast<long long>(kMergedStepLimit));
                *status = -1;
                return;
            }
            const size_t rows = static_cast<size_t>(total) + 1;
            auto* ops = static_cast<int32_t(*)[3]>(gco_calloc(rows, sizeof(int32_t[3])));
            auto* state = static_cast<int32_t*>(gco_calloc(rows, sizeof(int32_t)));
            if (!ops || !state) {
                std::free(ops);
                std::free(state);
                log_error("ERROR  : no memory to merge the nested csg solids of csol %d\n", csol_id);
                *status = -1;
                return;
            }
            for (int32_t s = 0; s < j; ++s) {
                for (int v = 0; v < 3; ++v) ops[s][v] = c->ops[s][v];
                state[s] = c->op_state[s];
            }
            for (int32_t t = 0; t < m; ++t) {
                for (int v = 0; v < 3; ++v) {
                    const int32_t value = nested->ops[t][v];
                    ops[j + t][v] = v > 0 && value < 0 ? value - j : value;
                }
                state[j + t] = nested->op_state[t];
            }
            for (int32_t s = j; s < c->nops; ++s) {
                for (int v = 0; v < 3; ++v) {
                    const int32_t value = c->ops[s][v];
                    ops[s + m][v] = v > 0 && value < -j ? value - m : value;
                }
                state[s + m] = c->op_state[s];
            }
            ops[j + m][operand] = -(j + m);
            reached.insert(reached.begin() + j, static_cast<size_t>(m), {node, node});
            std::free(c->ops);
            std::free(c->op_state);
            c->ops = ops;
            c->op_state = state;
            c->nops = static_cast<int32_t>(total);
            --j;   // the merged steps first, then the same step again
            break;
        }
    }
}

void reset_csg_reader_flags() {
    set_csg_solid_reading(0);
    empty_feature_picks();
}
