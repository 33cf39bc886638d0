// Drafts, views, draw dittos and symbols, drawing annotations and view
// visibility: the services of the draft readers that the entity loop calls.
//
// Not built yet: the draft pass makes no drawing, no entity has a background
// plane, and the readers of draw dittos, draw symbols and drawing annotations
// report what they would read as not yet read. Visibility attributes need
// views, so without drawings there is nothing to attach.
#ifndef KW_CATIA4_DRAFTS_DRAFT_READERS_H
#define KW_CATIA4_DRAFTS_DRAFT_READERS_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

// Every draft of the model as drawings and views; fills the drawing list.
int read_drafts_gco(int32_t model, int32_t allocated, ReadIdMap gco_ids, gco_block* block, DrawingList* drawings);
// The drawing annotations (types 91, 98, 99, 100, 102), after the walk.
int read_draw_annotations_gco(int32_t model, int32_t allocated, ReadIdMap gco_ids, gco_block* block);
// 0 and the background plane of a drawing entity; non-zero (plane 0) when none.
int entity_bpln(int32_t model, int32_t jent, int32_t type, int32_t subtype, int32_t* plane);
// Whether a background plane is 0 or belongs to a GCO drawing or view of the block.
bool is_required_bpln(int32_t plane, const gco_data* slots, int32_t count);
// Whether a GCO drawing lies on the background plane.
bool find_drawing_by_bpln(const gco_data* slots, int32_t count, int32_t plane);
// The placement of a background plane (four rows of three); 0 or an error.
int get_bpln_transform(int32_t model, int32_t plane, double transform[12]);
// A draw ditto's and a draw symbol's contents into new slots; 0 or negative.
int RD_dditto_CATIA(int32_t model, int32_t jent, int32_t colour, gco_block* block, ReadIdMap gco_ids, int32_t plane,
                    const DrawingList& drawings);
int RD_dsymbol_CATIA(int32_t model, int32_t jent, int32_t layer, int32_t shown, int32_t colour, gco_block* block,
                     ReadIdMap gco_ids, int32_t plane, const DrawingList& drawings);
// Visibility attributes per view of the slots first to last; 0 or non-zero.
int dr_vis_attr(int32_t model, gco_data* slots, int32_t first, int32_t last, int32_t jent, const XmatCell* xmat,
                int32_t cells, int32_t type, const DrawingList& drawings);

#endif
