// Entity counting (see entity_count.h).
//
// Divisions: walk steps and bounds; composite curves and pipes; CSG solids;
// dittos and draw dittos; the model count.
#include "catia4/model/entity_count.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/selection_masks.h"
#include "catia4/csg/contour_primitive_blocks.h"
#include "catia4/csg/csg_history.h"
#include "catia4/csg/isolate_split_plane.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/ditto_lookup.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/isolated_bodies.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"

namespace {

// ---- Walk steps and bounds ----

int counts_running = 0;              // count functions in progress (the model count and the nested ones)
int64_t steps_left = 0;              // walk steps left to the current top-level count
int64_t step_budget = 0;             // walk steps the current top-level count began with
// Workspaces (record numbers) of the walks in progress, outermost first: the
// one the top-level caller walks, then one per nested count.
std::array<int32_t, KW_COUNT_NESTING_LIMIT + 1> workspace_path;
int path_length = 0;                 // entries of workspace_path in use

// The walk steps one top-level count may take: a number per entity of the
// model, so that the work a damaged model can cause grows with the model
// instead of being a fixed amount that a small model spends on nothing.
int64_t count_step_budget() {
    int32_t limit = 0;
    get_entity_limit(&limit);
    return std::max<int64_t>(KW_COUNT_MIN_STEP_BUDGET, KW_COUNT_STEPS_PER_ENTITY * std::max<int32_t>(limit, 0));
}

// One count function in progress. The first of a top-level count starts the
// step budget and the workspace path, which every nested count shares; the
// path starts with the workspace its caller walks: parent, or the current
// workspace for 0.
class CountScope {
public:
    explicit CountScope(int32_t parent) {
        if (counts_running++ == 0) {
            step_budget = count_step_budget();
            steps_left = step_budget;
            int32_t walked = parent;
            if (walked == 0) get_model_root_record(&walked);
            workspace_path[0] = walked;
            path_length = 1;
        }
    }
    ~CountScope() { --counts_running; }
    CountScope(const CountScope&) = delete;
    CountScope& operator=(const CountScope&) = delete;
};

// One step of a counting walk from entity (0 = first): the next entity, its
// type and subtype, or the end. The walk's status. Each counting walk holds
// its own walk state, so that the walks nested in it leave it intact.
int32_t count_step(const int32_t* model, const int32_t* types, int32_t n, EntityWalk* walk, int32_t* entity,
                   int32_t* type, int32_t* subtype, int32_t* end) {
    if (--steps_left < 0) {
        if (steps_left == -1) {
            report_model_damage(KW_INDEX_BLOCK, 0, "the entity count exceeds %lld walk steps",
                                static_cast<long long>(step_budget));
        }
        return 1991;
    }
    int32_t next = 0;
    int32_t status = 0;
    gisetl(model, &n, types, nullptr, entity, &next, end, &status, walk);
    if (status != 0 || *end) return status;
    cirtps(model, &next, type, subtype, nullptr, &status);
    *entity = next;
    return status;
}


// Makes the parent workspace current again (the master workspace for 0).
void restore_workspace(const int32_t* model, int32_t parent) {
    int32_t status = 0;
    if (parent == 0) {
        set_master_wsp(model, &status);
    } else {
        set_current_wsp(model, &parent, &status);
    }
}

int32_t show_state(int32_t entity) {
    int32_t shown = 0, pickable = 0, colour = 0, blanked = 0, thickness = 0, line_type = 0, status = 0;
    cirvis(nullptr, &entity, &shown, &pickable, &colour, &blanked, &thickness, &line_type, &status);
    return status == 0 ? shown : 0;
}

bool is_pipe_record(int32_t w, int subtype_low, int subtype_high) {
    if (w < 0 || get_entity_type(w) != -24) return false;
    int32_t s = get_entity_subtype(w);
    return s >= subtype_low && s <= subtype_high;
}

// The node of a segment record: 1 with the node's record, 0 without a node,
// -1 when the chain loops.
int find_segment_node(int32_t segment, int32_t limit, int32_t* node) {
    int32_t x = segment;
    int32_t checkpoint = segment;
    int64_t next_checkpoint = 2;
    for (int64_t step = 1; step <= limit; ++step) {
        if (index_word_count(x * 4) < 5) return 0;
        int32_t l14 = get_index_link(x, 14);
        if (is_pipe_record(l14, 4, 4)) {
            *node = l14;
            return 1;
        }
        int32_t l15 = get_index_link(x, 15);
        if (is_pipe_record(l15, 4, 4)) {
            *node = l15;
            return 1;
        }
        if (l14 == x && l15 == x) return 0;
        if (l15 < 0 || index_word_count(l15 * 4) != 5) return 0;
        int32_t y = get_index_link(l15, 14);
        if (y < 0) return 0;
        int32_t cy = index_word_count(y * 4);
        int32_t nx;
        if (cy >= 4) {
            nx = get_index_link(y, 13);
        } else if (cy == 2 || cy == 3) {
            nx = get_index_link(y, 11);
        } else {
            return 0;
        }
        if (nx < 0) return 0;
        if (nx == segment || nx == x || nx == checkpoint) return -1;
        if (step == next_checkpoint) {
            checkpoint = nx;
            next_checkpoint *= 2;
        }
        x = nx;
    }
    return -1;
}

}  // namespace

// ---- Composite curves and pipes ----

int32_t entity_record(int32_t entity) {
    int32_t d = entity_data_offset(entity);
    int32_t a = d < 0 ? -1 : data_pointer_at(d);
    return (a >= 0 && index_record_inside(a / 4)) ? a / 4 : -1;
}

int32_t record_entity(int32_t w) {
    int32_t d = get_index_data_pointer(w * 4);
    return d > 0 ? d / 8 + 1 : 0;
}

void get_sub2_count(int /*handle*/, const int32_t* entity, int32_t* count, int32_t* status) {
    int64_t address = 0, length = 0;
    *status = find_sub_record_in_chain(*entity, 2, 0, &address, &length);
    if (*status != 0) return;
    const unsigned char* p = length >= 2 ? block_bytes_at(KW_DATA_BLOCK, address, 2) : nullptr;
    if (!p) {
        report_model_damage(KW_DATA_BLOCK, address, "sub-record 2 of entity %d holds no count", *entity);
        *status = 1992;
        return;
    }
    *count = static_cast<int16_t>(load_be16(p));
    if (*count <= 0) *status = 1997;
}

void next_pipe_segment(int /*handle*/, const int32_t* pipe, const int32_t* previous, int32_t* segment, int32_t* node,
                       int32_t* kind, int32_t* end, int32_t* status) {
    *segment = 0;
    *node = 0;
    *end = 0;
    *status = 0;
    const int32_t w = entity_record(*pipe);
    const int32_t type = w < 0 ? 0 : get_entity_type(w);
    if (type == 164) {
        // A gpr is its own one segment.
        if (*previous == 0) *segment = *pipe;
        *kind = 3;
        *end = 1;
        return;
    }
    if (type != 163) {
        *status = 4001;
        return;
    }
    const int32_t head = get_index_link(w, 10);
    int32_t current = *previous == 0 ? head : entity_record(*previous);
    if (head < 0 || current < 0) {
        *status = 1992;
        return;
    }
    int32_t limit = 0;
    get_entity_limit(&limit);
    int32_t checkpoint = current;
    int64_t next_checkpoint = 2;
    for (int64_t step = 1; step <= limit; ++step) {
        int32_t r = get_index_link(current, 11);
        if (r < 0) {
            *status = 1992;
            return;
        }
        if (r == head) {
            *end = 1;
            return;
        }
        if (r == checkpoint) break;
        if (step == next_checkpoint) {
            checkpoint = r;
            next_checkpoint *= 2;
        }
        current = r;
        if (!is_pipe_record(r, 1, 3)) continue;
        int32_t entity = record_entity(r);
        int32_t shown = entity > 0 ? show_state(entity) : 0;
        int32_t found = 0;
        int n = find_segment_node(r, limit, &found);
        if (n < 0) {
            *end = 1;
            *status = 1;
            return;
        }
        if (n > 0) {
            *node = record_entity(found);
            shown = *node > 0 ? show_state(*node) : 0;
        }
        if (shown == 1 || run_options.noshow != 0) {
            *segment = entity;
            *kind = get_entity_subtype(r);
            return;
        }
        *node = 0;
    }
    report_model_damage(KW_INDEX_BLOCK, 4 * static_cast<int64_t>(current), "the segment ring of pipe %d does not end",
                        *pipe);
    *end = 1;
    *status = 1;
}

void count_pipe_segments(int handle, const int32_t* pipe, int32_t* count, int32_t* status) {
    *count = 0;
    *status = 0;
    const int32_t w = entity_record(*pipe);
    if (w >= 0 && get_entity_type(w) == 164) {
        *count = 1;
        return;
    }
    int32_t limit = 0;
    get_entity_limit(&limit);
    int32_t previous = 0;
    while (*count < limit) {
        int32_t segment = 0, node = 0, kind = 0, end = 0, r = 0;
        next_pipe_segment(handle, pipe, &previous, &segment, &node, &kind, &end, &r);
        if (r != 0) {
            *status = 1000 + r;
            return;
        }
        if (end || segment == 0) return;
        ++*count;
        previous = segment;
    }
    *status = 3001;
}

// ---- CSG solids ----

namespace {

// The bodies of an isolated solid; 1 when they cannot be counted.
int32_t isolate_bodies(const int32_t* model, int32_t solid) {
    int32_t bodies = 0, status = 0;
    count_isol_bodies(model, &solid, &bodies, &status);
    return (status == 0 && bodies > 0) ? bodies : 1;
}

// The GCO entities one primitive operand makes.
int32_t primitive_count(const int32_t* model, int32_t operand, int32_t workspace) {
    int32_t type = -1, status = 0;
    get_csg_primitive_type(model, operand, &type, &status);
    if (status != 0) return 1;
    switch (type) {
        case 0: {
            int32_t solid = 0;
            get_isolate_primitive_solid(model, operand, &solid, &status);
            return status == 0 ? isolate_bodies(model, solid) : 1;
        }
        case 24: case 25: case 32: case 40: {
            // The element count of the contour description, as the reader sizes its contour.
            int32_t elements = 0, iclos = 0, nbdom = 0;
            FileDouble plane[9];
            read_prim_contour_data(model, &operand, &operand, &elements, plane, &iclos, &nbdom, &status);
            return (status == 0 && elements >= 0 && elements <= INT32_MAX / 11) ? 11 * elements : 1;
        }
        case 52: return 16;
        case 100: {
            int32_t scratch = 0;
            int32_t n = count_ents_ditto(model, &scratch, operand, workspace);
            return n > 0 ? n : 1;
        }
        default: return 1;
    }
}

}  // namespace

int32_t count_ents_csg(const int32_t* model, int32_t solid, int32_t workspace) {
    const int32_t entities[2] = {solid, 0};
    int32_t operations = 0, status = 0;
    get_csg_history_length(model, entities, &operations, &status);
    // A history holds at most one operation per 16-bit token of its sub-record.
    if (operations <= 0 || operations > 32767) return isolate_bodies(model, solid);
    std::vector<int32_t> history;
    if (!decode_csg_history(model, entities, operations, history, &status) || status != 0)
        return isolate_bodies(model, solid);
    int64_t count = 0;
    // Feature steps (codes 6 and above) count too: their operands are
    // primitives or features each read into entities of their own, and a
    // solid of a primitive under features alone would otherwise count none,
    // leaving a model of such solids with nothing to read.
    for (int32_t j = 0; j < operations; ++j) {
        const int32_t* step = &history[3 * static_cast<size_t>(j)];
        for (int k = 1; k <= 2; ++k) {
            if (step[k] > 0) count += primitive_count(model, step[k], workspace);
        }
    }
    if (count > INT32_MAX) count = INT32_MAX;
    if (get_cat_debug_level() >= 5) log_debug("Debug: count_ents_csg count %d\n", static_cast<int32_t>(count));
    return static_cast<int32_t>(count);
}

// ---- Dittos and draw dittos ----

namespace {

// Adds n to the count without passing the 32-bit range.
void add_count(int32_t* count, int64_t n) {
    int64_t total = static_cast<int64_t>(*count) + n;
    *count = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(total, INT32_MIN), INT32_MAX));
}

// Adds what one entity of a workspace or model walk makes. The status ends
// the walk when it is not 0.
int32_t count_entity(const int32_t* model, int32_t entity, int32_t type, int32_t workspace,
                     bool clear_pipe_loop, int32_t* count) {
    int32_t status = 0;
    switch (type) {
        case 17: case 117:
            if (entmask[MASK_SOLID] == 1 || entmask[MASK_CSG] == 1)
                add_count(count, count_ents_csg(model, entity, workspace));
            break;
        case 24: {
            int32_t members = 0;
            get_sub2_count(0, &entity, &members, &status);
            if (status == 0) add_count(count, members);
            break;
        }
        case 163: {
            int32_t segments = 0;
            count_pipe_segments(0, &entity, &segments, &status);
            if (status == 1001 && clear_pipe_loop) status = 0;
            if (status == 0) add_count(count, segments);
            break;
        }
        case 12: add_count(count, 4); break;
        case 6: add_count(count, 2); break;
        default: add_count(count, 1); break;
    }
    return status;
}

// Debug line of a counting walk.
void debug_walk_line(int debug, const char* who, int32_t previous, int32_t entity, int32_t status, int32_t count,
                     int32_t type, int32_t subtype) {
    if (debug >= 5)
        log_debug("Debug: %s jadp %d jadf %d ier %d count %d ptype %d stype %d\n", who, previous, entity, status, count,
                  type, subtype);
}

// Whether the walk of the workspace that a ditto or draw ditto places may
// start: not when the dittos nest too deep, nor when the workspace is one
// whose walk is in progress (it would place itself inside itself, again and
// again); damage is reported then. The workspace joins the path.
bool enter_workspace(int32_t entity, int32_t workspace) {
    const int64_t at = (static_cast<int64_t>(entity) - 1) * 8;
    if (path_length > KW_COUNT_NESTING_LIMIT) {
        report_model_damage(KW_DATA_BLOCK, at, "dittos nested more than %d deep", KW_COUNT_NESTING_LIMIT);
        return false;
    }
    const auto end = workspace_path.begin() + path_length;
    if (std::find(workspace_path.begin(), end, workspace) != end) {
        report_model_damage(KW_DATA_BLOCK, at, "ditto %d places workspace %d inside itself", entity, workspace);
        return false;
    }
    workspace_path[static_cast<size_t>(path_length++)] = workspace;
    return true;
}

void leave_workspace() {
    if (path_length > 1) --path_length;
}

}  // namespace

int32_t count_ents_ditto(const int32_t* model, int32_t* highest, int32_t ditto, int32_t parent) {
    CountScope scope(parent);
    int32_t workspace = 0, status = 0;
    unsigned char values[96];
    read_ditto_wsp(0, &ditto, &workspace, values, &status);
    if (status != 0) return -1;
    if (!enter_workspace(ditto, workspace)) return -1;
    set_current_wsp(model, &workspace, &status);
    if (status != 0) {
        leave_workspace();
        return -1;
    }
    const int debug = get_cat_debug_level();
    if (debug >= 5) log_debug("Debug: count_ents_ditto detail wsp %d\n", workspace);

    int32_t types[KW_ENTITY_TYPE_LIST_SIZE];
    int32_t flags[KW_ENTITY_TYPE_LIST_SIZE];
    const int32_t n = default_entity_types(0, types, flags);
    int32_t count = 1;
    *highest = 0;
    int32_t entity = 0;
    EntityWalk walk;
    for (int32_t walked = 0; walked < KW_COUNT_WALK_LIMIT; ++walked) {
        int32_t previous = entity, type = 0, subtype = 0, end = 0;
        status = count_step(model, types, n, &walk, &entity, &type, &subtype, &end);
        if (status != 0 || end) break;
        *highest = std::max(*highest, previous);
        if (type == 28) {
            add_count(&count, count_ents_ditto(model, highest, entity, workspace));
        } else {
            status = count_entity(model, entity, type, workspace, false, &count);
        }
        debug_walk_line(debug, "count_ents_ditto", previous, entity, status, count, type, subtype);
        if (status != 0) break;
    }
    if (status != 0) log_error("Error: unexpected end of entity count - ier %d\n", status);
    restore_workspace(model, parent);
    leave_workspace();
    return count;
}

int32_t cnt_ents_dditto(const int32_t* model, int32_t* highest, int32_t draw_ditto, int32_t parent) {
    CountScope scope(parent);
    const int debug = get_cat_debug_level();
    if (debug >= 25) log_debug("Debug: in cnt_ents_dditto\n");
    int32_t workspace = 0;
    bool found = false;
    int32_t plane = 0;
    // Background plane numbers are 16-bit: more steps than that repeat one.
    for (int planes = 0; planes < 65536 && !found; ++planes) {
        int32_t next = 0, end = 0, status = 0;
        cisbpl(model, &plane, &next, &end, &status);
        if (debug >= 4) log_debug("Debug: cisbpl nump %d numf %d iend %d ier1 %d\n", plane, next, end, status);
        if (status != 0) {
            log_error("Error: finding next background plane %d\n", status);
            break;
        }
        if (end) break;
        cicbpl(model, &next, &status);
        double transform[6];
        read_dditto_transform(0, &draw_ditto, &workspace, transform, &status);
        found = status == 0;
        plane = next;
    }
    if (!found) return -1;
    if (!enter_workspace(draw_ditto, workspace)) return -1;
    int32_t status = 0;
    set_current_wsp(model, &workspace, &status);
    if (status != 0) {
        leave_workspace();
        return -1;
    }
    static const int32_t draw_types[] = {90, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 92, 93,
                                         100, 101, 102, 104, 110, 91, 99, 98, 182, 186, 187, 188};
    const int32_t n = static_cast<int32_t>(sizeof draw_types / sizeof draw_types[0]);
    int32_t count = 1;
    *highest = 0;
    int32_t entity = 0;
    EntityWalk walk;
    for (int32_t walked = 0; walked < KW_COUNT_WALK_LIMIT; ++walked) {
        int32_t previous = entity, type = 0, subtype = 0, end = 0;
        status = count_step(model, draw_types, n, &walk, &entity, &type, &subtype, &end);
        if (status != 0 || end) break;
        *highest = std::max(*highest, previous);
        if (type == 90) {
            add_count(&count, cnt_ents_dditto(model, highest, entity, workspace));
        } else {
            add_count(&count, 1);
        }
    }
    if (status != 0) log_error("Error: unexpected end of entity count - ier %d\n", status);
    restore_workspace(model, parent);
    leave_workspace();
    return count;
}

// ---- The model count ----

int32_t count_ents_catia(const int32_t* model, int32_t* highest) {
    CountScope scope(0);
    int32_t types[KW_ENTITY_TYPE_LIST_SIZE];
    int32_t flags[KW_ENTITY_TYPE_LIST_SIZE];
    const int32_t n = default_entity_types(run_options.draft > 0 ? 1 : 0, types, flags);
    const int debug = get_cat_debug_level();
    if (debug >= 5) log_debug("Debug: in count_ents_catia ntyp %d\n", n);
    const bool structure_kept = run_options.offditto != 0;
    std::vector<int32_t> counted_workspaces;
    int32_t count = 0;
    *highest = 0;
    int32_t entity = 0;
    int32_t status = 0;
    EntityWalk walk;
    for (int32_t walked = 0; walked < KW_COUNT_WALK_LIMIT; ++walked) {
        int32_t previous = entity, type = 0, subtype = 0, end = 0;
        status = count_step(model, types, n, &walk, &entity, &type, &subtype, &end);
        if (status != 0 || end) break;
        *highest = std::max(*highest, previous);
        if (type == 28) {
            if (structure_kept) {
                int32_t workspace = 0;
                unsigned char values[96];
                read_ditto_wsp(0, &entity, &workspace, values, &status);
                if (status == 0 &&
                    std::find(counted_workspaces.begin(), counted_workspaces.end(), workspace) ==
                        counted_workspaces.end()) {
                    counted_workspaces.push_back(workspace);
                    add_count(&count, count_ents_ditto(model, highest, entity, 0));
                }
            } else {
                add_count(&count, count_ents_ditto(model, highest, entity, 0));
            }
        } else if (type == 90) {
            add_count(&count, cnt_ents_dditto(model, highest, entity, 0));
        } else {
            status = count_entity(model, entity, type, 0, true, &count);
        }
        debug_walk_line(debug, "count_ents_catia", previous, entity, status, count, type, subtype);
        if (status != 0) break;
    }
    if (status != 0) {
        log_error("Error: unexpected end of entity count - ier %d\n", status);
        read_status = 1;
    }
    return count;
}
