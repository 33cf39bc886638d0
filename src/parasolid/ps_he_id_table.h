// The solid he_id table of one JT export: per B-rep or open solid, its faces
// and edges with their he_ids, and the substitute he_ids given to later uses
// of a repeated one. The JT export driver builds it before the parts are
// written (make_he_ids_unique); the body builder reads it when it writes the
// id attributes of a solid's kernel entities, and the part writer maps the
// he_ids to their part.
#ifndef KW_PARASOLID_PS_HE_ID_TABLE_H
#define KW_PARASOLID_PS_HE_ID_TABLE_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// One face or edge of a solid in the solid he_id table.
struct solid_he_id_entry {
    int32_t gco_id;                 // GCO id of the face or edge
    int32_t he_id;                  // its he_id after the pass
    int32_t used;                   // 0 when built; the body builder marks the first use
    std::vector<int32_t> copies;    // he_ids given to later uses of the entity
};

// One solid (B-rep or open) and its faces and edges. The table ends with a
// row whose gco id and he_id are both -1.
struct solid_he_id_row {
    int32_t gco_id;                          // GCO id of the solid; -1 in the end row
    int32_t he_id;                           // its he_id; -1 in the end row
    std::vector<solid_he_id_entry> faces;    // faces of all shells in order
    std::vector<solid_he_id_entry> edges;    // edges of those faces, each once
};

// The last he_id handed out; every new he_id is the counter plus one.
extern int32_t he_id_counter;
// The run's solid he_id table; empty when make_he_ids_unique built none.
extern std::vector<solid_he_id_row> solid_he_id_table;

// Hash lookups over a solid he_id table, so that finding a solid's row and
// a face's or edge's entry costs the same in a table of 10,000 solids or a
// row of 100,000 faces as in a small one. Each lookup answers what the walk
// over the table in order answers (the first row or entry of that he_id):
// an index is made on the first lookup after the table or a row changed
// size or storage, a found position is confirmed against the table, and a
// he_id the index does not know is looked for by that walk, so that a table
// changed in place is still answered rightly.
class HeIdTableIndex {
public:
    // The position of the first row of a solid (GCO id 0 or more) with
    // that he_id; -1 when none.
    int row_of_solid(const std::vector<solid_he_id_row>& table, int32_t he_id);
    // The position of the first row of that he_id before the first row
    // whose he_id is not above 0 (the end row); -1 when none.
    int row_before_end(const std::vector<solid_he_id_row>& table, int32_t he_id);
    // The first face (faces true) or edge entry of row `row` with that
    // he_id; null when none.
    solid_he_id_entry* entry_of(std::vector<solid_he_id_row>& table, int row, bool faces, int32_t he_id);
    // Forgets every index (the next lookup makes them again).
    void clear();

private:
    // Where each he_id first appears in a run of entries or rows, and the
    // storage and size it was made for.
    struct Positions {
        const void* data = nullptr;
        std::size_t size = 0;
        bool made = false;
        std::unordered_map<int32_t, std::size_t> first;
    };
    void index_rows(const std::vector<solid_he_id_row>& table);
    static void index_entries(const std::vector<solid_he_id_entry>& entries, Positions* index);

    Positions solids_;        // rows of a solid (GCO id 0 or more)
    Positions before_end_;    // rows before the first whose he_id is not above 0
    std::vector<Positions> faces_, edges_;  // per row
};

// The index of solid_he_id_table.
HeIdTableIndex& he_id_table_index();

// Empties solid_he_id_table and forgets its index.
void clear_solid_he_id_table();

// The first face (GCO type 25) or edge (24) entry of row `row` of
// solid_he_id_table with that he_id; null for another type, a row outside
// the table or an he_id without an entry.
solid_he_id_entry* find_he_id_table_entry(int row, int type, int32_t he_id);

#endif
