// The solid he_id table and its lookups (see ps_he_id_table.h).
#include "parasolid/ps_he_id_table.h"

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "parasolid/ps_attributes.h"

namespace {
// Rows of this many faces or edges or fewer are walked: an index would cost
// more than it saves.
constexpr std::size_t kWalkedEntries = 16;
}  // namespace

int32_t he_id_counter = 0;
std::vector<solid_he_id_row> solid_he_id_table;

// Drops the per-row indexes along with the two row indexes, as they are stored by row position and
// mean nothing once the rows change.
void HeIdTableIndex::clear() {
    solids_ = Positions{};
    before_end_ = Positions{};
    faces_.clear();
    edges_.clear();
}

// Returns at once while the table's storage address and size match those last indexed. Otherwise
// it starts from empty, so face and edge indexes of the former rows go too.
void HeIdTableIndex::index_rows(const std::vector<solid_he_id_row>& table) {
    if (solids_.made && solids_.data == table.data() && solids_.size == table.size()) return;
    clear();
    solids_.data = before_end_.data = table.data();
    solids_.size = before_end_.size = table.size();
    solids_.made = before_end_.made = true;
    solids_.first.reserve(table.size());
    before_end_.first.reserve(table.size());
    bool ended = false;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const solid_he_id_row& row = table[k];
        // emplace leaves an existing key alone, so with a repeated he_id the earliest row stays,
        // as in a walk from the front.
        if (row.gco_id >= 0) solids_.first.emplace(row.he_id, k);
        // Once set, ended stays set. With he_ids 5, 7, -1, 9 before_end_ holds 5 and 7 only, while
        // solids_ also takes 9 if its GCO id is 0 or more.
        if (row.he_id <= 0) ended = true;
        if (!ended) before_end_.first.emplace(row.he_id, k);
    }
    // One slot per row, which lets entry_of use a checked row number as subscript; each slot is
    // filled on its first lookup.
    faces_.resize(table.size());
    edges_.resize(table.size());
}

void HeIdTableIndex::index_entries(const std::vector<solid_he_id_entry>& entries, Positions* index) {
    if (index->made && index->data == entries.data() && index->size == entries.size()) return;
    index->first.clear();
    index->data = entries.data();
    index->size = entries.size();
    index->made = true;
    index->first.reserve(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) index->first.emplace(entries[k].he_id, k);
}

int HeIdTableIndex::row_of_solid(const std::vector<solid_he_id_row>& table, int32_t he_id) {
    if (table.empty()) return -1;
    index_rows(table);
    auto found = solids_.first.find(he_id);
    if (found != solids_.first.end()) {
        // The position is within the table because index_rows has just matched the size, but the
        // row may have been rewritten in place, so both conditions are tested again.
        const solid_he_id_row& row = table[found->second];
        if (row.gco_id >= 0 && row.he_id == he_id) return static_cast<int>(found->second);
    }
    for (std::size_t k = 0; k < table.size(); ++k)
        if (table[k].gco_id >= 0 && table[k].he_id == he_id) return static_cast<int>(k);
    return -1;
}

int HeIdTableIndex::row_before_end(const std::vector<solid_he_id_row>& table, int32_t he_id) {
    // A he_id of 0 or less can't stand before the end row, since such a row is itself the end.
    if (table.empty() || he_id <= 0) return -1;
    index_rows(table);
    auto found = before_end_.first.find(he_id);
    if (found != before_end_.first.end() && table[found->second].he_id == he_id)
        return static_cast<int>(found->second);
    for (std::size_t k = 0; k < table.size(); ++k) {
        if (table[k].he_id <= 0) break;
        if (table[k].he_id == he_id) return static_cast<int>(k);
    }
    return -1;
}

// The result points into the row's own vector, so a caller can change the entry through it, but it
// must not be kept across an insertion or removal there.
solid_he_id_entry* HeIdTableIndex::entry_of(std::vector<solid_he_id_row>& table, int row, bool faces,
                                            int32_t he_id) {
    if (row < 0 || static_cast<std::size_t>(row) >= table.size()) return nullptr;
    index_rows(table);
    std::vector<solid_he_id_entry>& entries = faces ? table[static_cast<std::size_t>(row)].faces
                                                    : table[static_cast<std::size_t>(row)].edges;
    if (entries.size() <= kWalkedEntries) {
        for (solid_he_id_entry& entry : entries)
            if (entry.he_id == he_id) return &entry;
        return nullptr;
    }
    Positions& index = (faces ? faces_ : edges_)[static_cast<std::size_t>(row)];
    index_entries(entries, &index);
    auto found = index.first.find(he_id);
    if (found != index.first.end() && found->second < entries.size() && entries[found->second].he_id == he_id)
        return &entries[found->second];
    for (solid_he_id_entry& entry : entries)
        if (entry.he_id == he_id) return &entry;
    return nullptr;
}

HeIdTableIndex& he_id_table_index() {
    static HeIdTableIndex index;
    return index;
}

void clear_solid_he_id_table() {
    solid_he_id_table.clear();
    he_id_table_index().clear();
}

solid_he_id_entry* find_he_id_table_entry(int row, int type, int32_t he_id) {
    if (type != GCO_FACE && type != GCO_EDGE) return nullptr;
    return he_id_table_index().entry_of(solid_he_id_table, row, type == GCO_FACE, he_id);
}

// The first use keeps the he_id and each later one takes the next counter value. With the counter
// at 40, three calls for he_id 7 return 7, 41 and 42, and copies ends as 41, 42. The entry's own
// he_id stays 7, so later lookups still find it. An he_id without an entry comes back unchanged
// and uses up no number.
int32_t unique_he_id_for_entity(int type, int row, int32_t he_id) {
    if (type != GCO_FACE && type != GCO_EDGE) {
        log_info("ERROR Incorrect type finding unique he_id for he_id %d\n", he_id);
        return he_id;
    }
    solid_he_id_entry* entry = find_he_id_table_entry(row, type, he_id);
    if (entry == nullptr) return he_id;
    if (entry->used == 0) {
        entry->used = 1;
        return he_id;
    }
    const int32_t next = ++he_id_counter;
    entry->copies.push_back(next);
    return next;
}

int find_he_id_table_row(int32_t he_id) { return he_id_table_index().row_of_solid(solid_he_id_table, he_id); }
