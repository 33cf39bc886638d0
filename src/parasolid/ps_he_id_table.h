// The solid he_id table of one JT export: per B-rep or open solid, its faces
// and edges with their he_ids, and the substitute he_ids given to later uses
// of a repeated one. The JT export driver builds it before the parts are
// written (make_he_ids_unique); the body builder reads it when it writes the
// id attributes of a solid's kernel entities, and the part writer maps the
// he_ids to their part.
#ifndef KW_PARASOLID_PS_HE_ID_TABLE_H
#define KW_PARASOLID_PS_HE_ID_TABLE_H

#include <cstdint>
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

#endif
