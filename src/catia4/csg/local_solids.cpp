// Local solids of a smart CATIA V4 CSG solid (see local_solids.h): the table
// that ties positions of the decoded history to the local solids recorded on
// the solid's ring, its records, the queries of the feature readers and the
// CSG step state.
#include "catia4/csg/local_solids.h"

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "catia4/csg/csg_history.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"

namespace {

// {operand value, local solid, history position}.
struct LocalSolidRecord {
    int32_t value;
    int32_t local_solid;
    int32_t position;
};

// The tables of one model, found by its root index record number.
struct LocalSolidEntry {
    int32_t model_key = 0;
    std::vector<int32_t> table;              // 5n + 2 entries for n steps
    std::vector<LocalSolidRecord> records;
};

std::vector<LocalSolidEntry> local_solid_entries;
int32_t step_position = 0;   // history position 3i of the step being read
int32_t step_operand = 0;    // operand number (1 or 2) being read

int32_t current_model_key() {
    int32_t key = 0;
    get_model_root_record(&key);
    return key;
}

LocalSolidEntry* current_entry() {
    const int32_t key = current_model_key();
    for (LocalSolidEntry& e : local_solid_entries) {
        if (e.model_key == key) return &e;
    }
    return nullptr;
}

// The decoded history of an entity resolved through another's links; empty
// when it has none or it cannot be decoded.
std::vector<int32_t> decoded_history(int32_t model, int32_t entity, int32_t resolver, int32_t* status) {
    const int32_t entities[2] = {entity, resolver};
    int32_t count = 0;
    int32_t length_status = 0;
    get_csg_history_length(&model, entities, &count, &length_status);
    std::vector<int32_t> history;
    // The walks below take the history's length as its 3 x count steps.
    if (count > 0 && decode_csg_history(&model, entities, count, history, status))
        history.resize(3 * static_cast<size_t>(count));
    return history;
}

// Byte offset of pointer k of the record at byte a; -1 when it has none.
int32_t pointer_record(int32_t a, int k) {
    const int32_t p = a < 0 ? -1 : index_pointer_n(a, k);
    return p > 0 ? p : -1;
}

// Type of the record behind pointer 1 of the record at byte a; 0 when none.
int32_t pointer1_type(int32_t a) {
    const int32_t p = pointer_record(a, 1);
    return p < 0 ? 0 : get_entity_type(p / 4);
}

// Byte offset of the entity's Index record; -1 when it cannot be found.
int32_t entity_index_offset(int32_t entity) {
    const int32_t w = entity_record(entity);
    return w < 0 ? -1 : 4 * w;
}

// A step of the main history matches a step of a local solid's history when
// the codes are equal and each operand is equal or both are step references.
bool steps_match(const int32_t* main, const int32_t* local) {
    if (main[0] != local[0]) return false;
    for (int k = 1; k <= 2; ++k) {
        if (main[k] != local[k] && !(main[k] < 0 && local[k] < 0)) return false;
    }
    return true;
}

// Enters the local solid e with its history into the table of the main history.
void enter_local_solid(LocalSolidEntry& entry, const std::vector<int32_t>& main, int32_t e,
                       const std::vector<int32_t>& local) {
    const size_t n = main.size() / 3;
    const size_t m = local.size() / 3;
    if (m == 0) return;
    if (m == 1 && local[0] == 0) {
        // A single primitive: the first main operand that is that primitive.
        const int32_t p = local[1];
        if (p <= 0) return;
        for (size_t l = 0; l < n; ++l) {
            for (int k = 1; k <= 2; ++k) {
                if (main[3 * l + k] != p) continue;
                const int32_t position = static_cast<int32_t>(3 * l + k);
                entry.table[static_cast<size_t>(position)] = e;
                entry.records.push_back({p, e, position});
                return;
            }
        }
        return;
    }
    // The local history is the main history up to some step: walk both
    // together; a mismatch after a match ends the walk without a result.
    size_t o = 0;
    int64_t last = -1;
    for (size_t l = 0; l < n && o < m; ++l) {
        if (steps_match(&main[3 * l], &local[3 * o])) {
            last = static_cast<int64_t>(l);
            ++o;
        } else if (last >= 0) {
            return;
        }
    }
    if (last < 0) return;
    const size_t l = static_cast<size_t>(last);
    entry.table[3 * l] = e;
    const int32_t code = main[3 * l];
    if (code == 20 || code == 30) {
        entry.records.push_back({main[3 * l + 2], e, static_cast<int32_t>(3 * l + 2)});
    } else if (code == 4 || code == 5 || code == 104 || code == 105) {
        entry.records.push_back({main[3 * l + 1], e, static_cast<int32_t>(3 * l + 1)});
    }
}

// Fillet steps whose feature operand has no local solid get a record of the
// feature with the local solid of their first operand (the solid the fillet
// is applied to): the entry of operand 1, or for a step reference the entry
// of that step.
void add_fillet_records(LocalSolidEntry& entry, const std::vector<int32_t>& main) {
    const size_t n = main.size() / 3;
    for (size_t i = 0; i < n; ++i) {
        const int32_t* step = &main[3 * i];
        if (step[0] != 11 || step[2] <= 0 || entry.table[3 * i + 2] != 0) continue;
        int32_t solid = entry.table[3 * i + 1];
        if (step[1] < 0 && static_cast<size_t>(-static_cast<int64_t>(step[1])) <= i)
            solid = entry.table[3 * (static_cast<size_t>(-static_cast<int64_t>(step[1])) - 1)];
        if (solid != 0) entry.records.push_back({step[2], solid, static_cast<int32_t>(3 * i + 2)});
    }
}

}  // namespace

void build_local_solid_table(int32_t model, int32_t solid, int32_t** table, int32_t* history_updated,
                             int32_t* status) {
    *status = 0;
    *table = nullptr;
    const int32_t d = entity_data_offset(solid);
    int32_t address = 0, length = 0;
    const int lookup = d < 0 ? -3 : find_sub_record(d, 202, 1, &address, &length);
    if (lookup == 0) {
        *history_updated = 0;
    } else if (lookup == -5) {
        *history_updated = 1;
    }

    std::vector<int32_t> main = decoded_history(model, solid, 0, status);
    const size_t n = main.size() / 3;

    LocalSolidEntry* entry = current_entry();
    try {
        if (!entry) {
            local_solid_entries.emplace_back();
            entry = &local_solid_entries.back();
            entry->model_key = current_model_key();
        }
        entry->table.assign(5 * n + 2, 0);
        entry->records.clear();
        entry->records.reserve(3 * n);
    } catch (const std::bad_alloc&) {
        *status = 1991;
        return;
    }
    *table = entry->table.data();

    const int32_t a = entity_index_offset(solid);
    const int32_t marker = pointer_record(a, 1);
    if (marker < 0 || get_entity_type(marker / 4) != -2 || get_entity_subtype(marker / 4) != 2) {
        *status = 2001;
        return;
    }

    // The ring from pointer 2 to the pointer-1 record, linked through
    // pointer 2 of each record: at most as many records as the model has
    // entities, so that a ring that never comes back ends.
    int32_t limit = 0;
    get_entity_limit(&limit);
    int32_t r = pointer_record(a, 2);
    int32_t taken = 0;
    for (;;) {
        if (r < 0 || taken >= limit) {
            report_model_damage(KW_INDEX_BLOCK, r < 0 ? a : r,
                                "local solid ring of CSG solid %d does not come back to its start after %d records",
                                solid, taken);
            if (*status == 0) *status = 1991;
            break;
        }
        ++taken;
        const int32_t e = record_entity(r / 4);
        if (e > 0) {
            int32_t local_status = 0;
            enter_local_solid(*entry, main, e, decoded_history(model, e, solid, &local_status));
        }
        if (r == marker) break;
        r = pointer_record(r, 2);
    }
    add_fillet_records(*entry, main);
}

void free_local_solid_tables() { std::vector<LocalSolidEntry>().swap(local_solid_entries); }

int32_t* current_local_solid_table() {
    LocalSolidEntry* entry = current_entry();
    return entry && !entry->table.empty() ? entry->table.data() : nullptr;
}

int32_t get_local_solid(int32_t value, int32_t* position, int32_t* step_local_solid, int32_t* type) {
    *position = 0;
    *step_local_solid = 0;
    *type = 0;
    LocalSolidEntry* entry = current_entry();
    if (!entry) return 0;
    const std::vector<int32_t>& table = entry->table;
    if (value > 0) {
        for (const LocalSolidRecord& record : entry->records) {
            if (record.value != value) continue;
            *position = record.position;
            const size_t step = 3 * (static_cast<size_t>(record.position) / 3);
            if (step < table.size()) *step_local_solid = table[step];
            *type = pointer1_type(entity_index_offset(record.local_solid));
            return record.local_solid;
        }
        // Without a record: the record behind pointer 1 of the operand,
        // which is its local solid when it is of type 13.
        const int32_t behind = pointer_record(entity_index_offset(value), 1);
        if (behind < 0) return 0;
        *type = get_entity_type(behind / 4);
        return *type == 13 ? record_entity(behind / 4) : 0;
    }
    // By the step state: the entry of the operand being read.
    const int64_t own = static_cast<int64_t>(step_position) + step_operand;
    if (step_position < 0 || step_operand < 1 || step_operand > 2 || own >= static_cast<int64_t>(table.size()))
        return 0;
    const int32_t local_solid = table[static_cast<size_t>(own)];
    *position = static_cast<int32_t>(own);
    *step_local_solid = table[static_cast<size_t>(step_position)];
    if (local_solid > 0) *type = pointer1_type(entity_index_offset(local_solid));
    return local_solid;
}

int32_t find_local_solid(int32_t a, int32_t* partner, int32_t* operation, int32_t* lookup_type) {
    *partner = 0;
    *operation = 0;
    *lookup_type = 0;
    int32_t position = 0, step_local_solid = 0, type = 0;
    const int32_t local_solid = get_local_solid(a, &position, &step_local_solid, &type);
    const LocalSolidEntry* entry = current_entry();
    if (!entry) return 0;
    const std::vector<int32_t>& table = entry->table;
    // The local solid recorded at the other operand of position p's row.
    auto other_operand = [&table](int32_t p) -> int32_t {
        const size_t word = 3 * (static_cast<size_t>(p) / 3) + 3 - static_cast<size_t>(p) % 3;
        return word < table.size() ? table[word] : 0;
    };
    if (a > 0) {
        *lookup_type = type;
        // A record ties the operand to a history place (never a position of
        // an operation word); without one only the type-13 record counts.
        if (position > 0) {
            *operation = step_local_solid;
            *partner = other_operand(position);
        }
        return local_solid;
    }
    // The primitive being read: its position is 3 x row + its operand slot
    // (0 when the step state names no operand of the table). The result is
    // the other operand's local solid, the partner its own.
    if (position <= 0) return 0;
    *operation = step_local_solid;
    *partner = local_solid;
    return other_operand(position);
}

struct LocalSolidStateKeeper::Kept {
    std::vector<LocalSolidEntry> entries;
    int32_t position = 0;
    int32_t operand = 0;
};

LocalSolidStateKeeper::LocalSolidStateKeeper() : kept_(new Kept) {
    // Moving the vector hands its buffer over whole: the entries, and the
    // tables the outer reader points into, stay where they are.
    kept_->entries = std::move(local_solid_entries);
    local_solid_entries.clear();
    kept_->position = step_position;
    kept_->operand = step_operand;
}

LocalSolidStateKeeper::~LocalSolidStateKeeper() {
    local_solid_entries = std::move(kept_->entries);
    step_position = kept_->position;
    step_operand = kept_->operand;
}

void set_csg_step_state(int32_t position, int32_t operand) {
    step_position = position;
    step_operand = operand;
}

void get_csg_step_state(int32_t* position, int32_t* operand) {
    *position = step_position;
    *operand = step_operand;
}
