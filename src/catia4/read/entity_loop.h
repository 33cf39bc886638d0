// Main entity loop of a model read: the whole-model passes (drafts, CSG and
// exact solids, volumes, skins, faces) in their fixed order, then one walk of
// the master workspace that tests every remaining entity against the
// selection masks and hands it to the reader of its CATIA type, then the
// drawing annotations, the set names and the partial-degeneracy repair.
// Also the services every reader uses: the entity walk with each entity's
// index data, and the per-entity READ line.
//
// Every reader stores the GCO id it makes for entity n in gco_ids[n]; the
// walk skips entities already mapped. A reader that fails is reported with
// report_entity_error and raises the read error flag; the walk goes on.
// An entity of a kind whose data the extraction does not give (cirsiz 153)
// is said to be not converted, and raises the read error flag.
#ifndef KW_CATIA4_READ_ENTITY_LOOP_H
#define KW_CATIA4_READ_ENTITY_LOOP_H

#include <cstdint>

#include "catia4/model/entity_walks.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

// One entity of the walk, with its index data.
struct EntityRecord {
    int32_t jent = 0;      // entity number
    int32_t type = 0;      // CATIA type after remapping
    int32_t subtype = 0;   // subtype
    int32_t lmat = 0;      // data length in 8-byte cells (0 for types sized by their readers)
    int32_t layer = 0;     // layer
    int32_t shown = 0;     // 1 shown
    int32_t colour = 0;    // colour index (from the visualisation mode when it has none), 0 none
};

// The next entity after *jent (0 to start) of the current workspace whose
// type is in the run's type list (drawing types when the run reads drafts);
// *jent -1 at the end. 0, the walk's error (jent unchanged), or the status of
// entity_info (1998 of a pipe of subtype 1 counts as 0). An entity whose own
// data is missing or damaged (entity_info's 1991, 1992, 1997, 1999) is
// reported once per model as damage, raises the read error and is passed
// over: the walk goes on to the next one. walk: the caller's
// walk state (null: the one kept by gisetl), so that a workspace walked
// between two steps of another walk does not disturb it.
int next_entity(int32_t model, int32_t* jent, EntityRecord* record, EntityWalk* walk = nullptr);

// Reads the model's entities into the block, whose slot 0 holds the design.
// count: the entity count of the model. 0, or -1 when a whole-model pass or
// the walk failed (the read error flag is then raised).
int read_cat_gco(int32_t model, ReadIdMap gco_ids, gco_block* block, int32_t count);

// The READ line of one entity: "%s catia id %d ident %s layer %d processed"
// (without " ident %s" when the entity has no identifier), then
// " - gco id %d\n" for a gco_id of 0 or more, else " \n".
void print_entity_processed(int32_t model, int32_t jent, int32_t layer, const char* name, int32_t gco_id);

// The entity's identifier as its "TAG" (run options cnode and ppoint).
void tag_with_identifier(gco_data* slots, int32_t id, int32_t jent);

// The RGB value of a colour index (map_colour_index).
int32_t entity_rgb(int32_t colour);

// The READ-line name of an entity handed to the element reader or to the
// reader of its type (null for other types); read_subtype receives the
// subtype to read with: B-spline curves and surfaces (subtype 2) are read in
// plain polynomial form (1) unless the mask result carries the B-spline bit.
const char* element_reader_name(int32_t type, int32_t subtype, int32_t mask, int32_t* read_subtype);

// "Warning: catia id %d of type %d is of a kind that is not converted - it is
// not read\n": an entity whose data the extraction does not give (cirsiz
// and dr_cat_data answer 153). The caller raises the read error flag.
void log_entity_not_converted(int32_t jent, int32_t type);

#endif
