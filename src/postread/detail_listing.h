// Detail listings of the entity summary: with the listing level from the
// environment variable LIST_ENTITIES at 1 or more, the summary rows of solids
// and instances are followed by a framed block that details them: B-rep and
// open solids by faces (planes, surfaces, others), edges by curve kind and
// vertices; facetted solids by vertices and facets; primitive solids by kind;
// CSG solids by operation count; instances by detail. Level 1 gives one block
// per kind, level 2 and above one per entity (or group of entities).
//
// Every line goes to the console and to the LIST level of the progress file.
// The lists run from the highest GCO id to the lowest (newest first), as the
// counting pass of the summary builds them.
#ifndef KW_POSTREAD_DETAIL_LISTING_H
#define KW_POSTREAD_DETAIL_LISTING_H

#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_block.h"

// One listing line, on the console and at the LIST level.
#define KW_LIST_LINE(...) (screen_print(__VA_ARGS__), log_list(__VA_ARGS__))

// A solid of the summary's solid list.
struct listed_solid {
    int32_t type;   // GCO type: 26, 27, 28, 29, 30 or 47
    int32_t id;     // GCO id
};

// B-rep (type 26) or open (type 27) solids of the list. Vertices are counted
// only when the model has vertex entities (model_vertices > 0).
void list_brep_solid_details(gco_data* slots, int32_t num_ents, const std::vector<listed_solid>& solids, int type,
                             int level, int32_t model_vertices);

// Facetted solids of type 28 or 47 of the list: vertices (points) and facets.
void list_fsol_details(gco_data* slots, int32_t num_ents, const std::vector<listed_solid>& solids, int type,
                       int level);
void list_fsol2_details(gco_data* slots, int32_t num_ents, const std::vector<listed_solid>& solids, int level);

// Primitive solids (type 29) of the list, counted by kind at every level.
// Kinds outside 1 to 16 (feature kinds) count as "<unknown primitive type>".
void list_primitive_details(gco_data* slots, int32_t num_ents, const std::vector<listed_solid>& solids);

// CSG solids (type 30) of the list: level 1 their number and the sum of their
// operations, level 2 and above one line per operation count.
void list_csg_solid_details(gco_data* slots, int32_t num_ents, const std::vector<listed_solid>& solids, int level);

// Instances (GCO ids, newest first) by their detail: the number of instances
// of each detail and of those that are subordinate, the detail named by its
// name text ("BLANK", with a console error, when it has none); level 2 and
// above add a heading per detail with the detail's members counted by kind.
void list_ditto_details(gco_data* slots, int32_t num_ents, const std::vector<int32_t>& instances, int level);

#endif
