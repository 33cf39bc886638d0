// Stroked PMI entities: every dimension2 with text becomes one visual PMI
// entity of its kind on the JT part, with its frame, text height, graphics
// (pmi_polylines.h), attribute properties (pmi_attributes.h) and two colour
// properties. An annotation whose graphics pass the size limit of one entity
// is written as several entities of the same kind and name with consecutive
// ids; the split table names each of them but the last.
//
// PMI ids come from pmi_id_counter, one process-wide counter that only
// grows: a writer adds 1 and gives its entity the new value, so the counter
// always holds the id of the last PMI entity written.
#ifndef KW_JT_PMI_ENTITIES_H
#define KW_JT_PMI_ENTITIES_H

#include <cstdint>

class JtkUnitHierarchy;
struct gco_block;

// The process-wide PMI id counter (0 at program start).
extern int32_t pmi_id_counter;

// Attribute keys read here.
constexpr int ATTR_KEY_PMI_FRAME = 444445;        // 'd', 8 values: frame origin, x end, y end, 2 unused
constexpr int ATTR_KEY_PMI_FLAT_TO_SCREEN = 30314;  // 'i': first value not 0 shows the entity flat to screen

// The PMI kind of a dimension2's dim_type (JT toolkit numbers: 124
// dimension, 136 note, ...); *unexpected set when the type has no kind of its
// own and is written as a note.
int stroked_pmi_kind(int32_t dim_type, bool* unexpected);

// Writes dimension2 gco_id of block as stroked PMI on part. Returns
// pmi_id_counter: after a write the id of the last entity written, unchanged
// when nothing was written (no dimension2, no text, no part).
int put_stroked_pmi(JtkUnitHierarchy* part, gco_block* block, int gco_id);

// The split table: (GCO id, PMI id) of every entity of a split annotation
// but its last, for the current export.
int pmi_split_table_count();
// Entry index into *gco_id and *pmi_id: 1, or 0 outside the table.
int pmi_split_table_entry(int index, int* gco_id, int* pmi_id);
// Empties the table (the export driver, at the start of each export).
void clear_pmi_split_table();

#endif
