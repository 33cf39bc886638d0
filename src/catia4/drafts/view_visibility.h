// Visibility attributes of the entities read from a CATIA V4 model: how an
// entity is displayed as a whole, and, in each view of each drawing read so
// far, whether it is hidden there or which portion of a curve is drawn with
// another line type, thickness or colour. Each such sub-part becomes an
// "ENT VIS ATTR" row on the entity; an entity hidden in a view clears its bit
// in that view's "VIEW ENT VIS BITMASK".
//
// Per-view visibility table: the first data sub-record 44, a sequence of
// entries (one per view and portion; one view's entries follow each other).
// Non-curve entities keep it on their own data record, 16 bytes an entry:
//   OFFSET  SIZE  DESCRIPTION
//   0       2     view number (signed)
//   2       1     non-zero when the entry carries data
//   7       1     bit 3 (8) hidden in that view
// Curves (CATIA types 2, 3, 20 to 24, 103) keep it on the data record of the
// entity that pointer 1 of their Index record names, 32 bytes an entry:
//   0       2     view number (signed)
//   2       1     non-zero when the entry carries data
//   6       1     bit 2 (4) thickness given
//   7       1     bit 3 (8) hidden; bit 5 (32) colour given; bit 0 (1) line type given
//   8, 10   2+2   start and end arc number (signed, 1-based arc of the curve)
//   13      1     colour
//   14      1     thickness code
//   15      1     high nibble: line type - 1
//   16, 24  8+8   start and end parameter within their arcs (file doubles)
//
// "ENT VIS ATTR" row (key 2, kind 'k', type 'i', eight 8-byte cells): view
// number (-1 the whole entity), start arc, start parameter (double), end
// arc, end parameter (double), line font (0 hidden, else the line type when
// above 0, else -1), line thickness (-1 when not above 0), colour (-1).
#ifndef KW_CATIA4_DRAFTS_VIEW_VISIBILITY_H
#define KW_CATIA4_DRAFTS_VIEW_VISIBILITY_H

#include <cstdint>
#include <vector>

#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"

// One visibility sub-part of an entity.
struct subparts_struct {
    int32_t bpln;             // view (background-plane) number; -1 for the entity as a whole
    int32_t number;           // ordinal within its view's run of entries (from 1); -1 for the whole entity
    int32_t start_arc;        // start: integer part of the GCO curve parameter
    double start_parameter;   // start: fractional part (lines 0..1, conics radians)
    int32_t end_arc;          // end, as start_arc
    double end_parameter;     // end, as start_parameter
    int32_t isho;             // 1 shown, 0 hidden, -1 not given
    int32_t icol;             // colour; 0 none; -1 not given
    int32_t ithk;             // line thickness code; -1 not given
    int32_t ilnt;             // line type; -1 not given
};

// The visibility of the entity in slot id, whose header and object are in
// place: 0; the cirvis error (1 for an entity number below 1); -1 when a view
// of a listed drawing is not among the first `searched` slots; a negative
// read error of a curve's per-view table. The whole-entity sub-part and the
// per-view sub-parts (drafts read, entity in model space) are written as
// attributes unless they match the default display.
int dr_vis_attr_rows(int32_t model, gco_data* slots, int32_t searched, int32_t id, int32_t jent, const XmatCell* xmat,
                     int32_t cells, int32_t type, const DrawingList& drawings);

// Width of a thickness code: code / 10. Never fails (error 0).
void get_line_thickness(int32_t model, int32_t code, double* width, int32_t* error);
// A line type 1 to 6 stays, a larger one becomes 1.
int32_t limit_line_type(int32_t type);
// Clears GCO id's bit in every "VIEW ENT VIS BITMASK" row of the list (the
// bit count's own bit, with a warning, when the mask is too small).
void clear_view_entity_bit(gco_attribute_list* list, int32_t view_number, int32_t id);
// Appends one "ENT VIS ATTR" row per sub-part that differs from the default
// display; 0, or -1 when a row cannot be allocated.
int add_ent_vis_attributes(gco_data* slots, int32_t id, const std::vector<subparts_struct>& parts);
// Forgets the cached per-view table and the view slots found (at model
// close and at the start of a drafted read).
void free_view_table_cache();

#endif
