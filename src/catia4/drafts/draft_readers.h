// Drafts, views, background planes, draw dittos and symbols, drawing
// annotations and view visibility: the services of the draft readers that
// the entity loop calls.
//
// Drafts (run option draft above 0) become GCO drawings, each followed by
// its views; every drawing entity is found on its background plane, whose
// transform places it in the workspace. The drawing annotations are read by
// their own pass (annotation_pass.h); draw dittos and draw symbols by
// draw_dittos.h and draw_symbols.h.
#ifndef KW_CATIA4_DRAFTS_DRAFT_READERS_H
#define KW_CATIA4_DRAFTS_DRAFT_READERS_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

// ---- Drafts into drawings and views ----
// Every draft of the current workspace as a drawing and its views, in the
// slots after the block's count (the block grows when they do not fit);
// every drawing made is appended to the list. Always 0; a draft that failed
// raises the read error.
int read_drafts_gco(int32_t model, int32_t allocated, ReadIdMap gco_ids, gco_block* block, DrawingList* drawings);
// One draft: 0 (read, or not wanted) or -1 (a view could not be read: the
// drawing and its views are dropped again).
int RD_draft_CATIA(int32_t model, int32_t draft, gco_block* block, DrawingList* drawings);

// ---- The drawing-equivalent view (environment variable KWC_DEV) ----
// The first view of the drawing whose clip box holds every other view's,
// that shows no 3D geometry (first byte of its visibility mask 0) and whose
// scale is 1 within 0.001; *equivalent -1 when none qualifies. Always 0.
int get_draw_equiv_view(gco_block* block, int32_t drawing, int32_t* equivalent);
// The drawing takes the view's plane number and loses the view (its slot
// gets he_id -1); the other views are shifted by -tr. Always 0.
int merge_view_draw(gco_block* block, int32_t drawing, int32_t equivalent, const double tr[2]);

// ---- Background planes ----
// The background plane of a drawing entity; 0 when found on it (or when its
// type needs no plane: plane 0), else the error of the last check (1 when
// the workspace has no plane), with the last plane tried.
// The planes are listed once per workspace (forget_plane_list forgets them:
// a new read and a model close).
int entity_bpln(int32_t model, int32_t jent, int32_t type, int32_t subtype, int32_t* plane);
void forget_plane_list();
// Plane 0 always; else, when the slots hold a drawing, the first drawing's
// number or the number of any view among the slots.
bool is_required_bpln(int32_t plane, const gco_data* slots, int32_t count);
// Whether a GCO drawing among the slots carries the plane number (a merged view).
bool find_drawing_by_bpln(const gco_data* slots, int32_t count, int32_t plane);
// Both keep an index of the drawing and view slots of the block they were
// last asked about, scanning each slot once as the block fills; a new read
// and a model close forget it.
void reset_drawing_slot_index();
// The placement of a background plane: rows v1, v2, v1 x v2, then the origin.
// Plane 0 gives the identity and 0; an unreadable plane the identity and the
// error of gcrbpl.
int get_bpln_transform(int32_t model, int32_t plane, double transform[12]);

// ---- Annotations, draw dittos and draw symbols ----
// The drawing annotations (types 91, 98, 99, 100, 102), after the walk:
// the pass of annotation_pass.h. 0, or -1 when the entity walk fails.
int read_draw_annotations_gco(int32_t model, int32_t allocated, ReadIdMap gco_ids, gco_block* block,
                              const DrawingList& drawings);
// A draw ditto's and a draw symbol's contents into new slots, moved by their
// placements (draw_dittos.h, draw_symbols.h); 0 or an error.
int RD_dditto_CATIA(int32_t model, int32_t jent, int32_t colour, gco_block* block, ReadIdMap gco_ids, int32_t plane,
                    const DrawingList& drawings);
int RD_dsymbol_CATIA(int32_t model, int32_t jent, int32_t layer, int32_t shown, int32_t colour, gco_block* block,
                     ReadIdMap gco_ids, int32_t plane, const DrawingList& drawings);

// ---- Visibility ----
// Visibility attributes of the entity in slot id: its whole-entity display
// and, when drafts are read, its visibility in every view of the listed
// drawings among the first `searched` slots (view_visibility.h).
int dr_vis_attr(int32_t model, gco_data* slots, int32_t searched, int32_t id, int32_t jent, const XmatCell* xmat,
                int32_t cells, int32_t type, const DrawingList& drawings);

#endif
