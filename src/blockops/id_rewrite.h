// Id rewriting of the block operations: when entities are copied or moved
// into another block (or into a temporary block of their own), every GCO id
// stored in their objects and in their id-carrying attributes is replaced by
// the id the named entity received there.
//
// The id map holds one entry per old id from base on: the new id, or -1 when
// that entity was not copied. Two kinds of stored ids are told apart:
//   references (edge curves, face surfaces, solid faces, members, ...): an old
//     id outside the map becomes -1, like an entity that was not copied;
//   links (material 60010, linked dimension 30311, view links 30301, datum
//     he_id, drawing and view ids): values that may name no entity of the
//     block; they are rewritten only when they name a copied entity and are
//     kept as they are otherwise.
// Face edge uses are an exception among references: an edge use or vertex
// loop whose entity was not copied becomes 0 (a use without 3D geometry),
// since -1 or 1 there would name a vertex or an edge.
#ifndef KW_GCO_BLOCKOPS_ID_REWRITE_H
#define KW_GCO_BLOCKOPS_ID_REWRITE_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct gco_id_map {
    const int32_t* entries;   // new id of old id base + k at k; -1 when not copied
    int32_t base;             // old id of entries[0]
    int32_t count;            // number of entries
    gco_data* target;         // slot array of the new entities (for usage marks)
    int32_t target_count;     // slots of target that exist (its max_ents)
    bool mark_members;        // true: every entity an object names becomes usage 'g' (detail copies)
};

// New id of a reference: the map entry, -1 for an id outside the map.
int32_t map_gco_reference(const gco_id_map& map, int32_t id);

// New id of a link: the map entry when the id lies in the map and was copied,
// else the value unchanged.
int32_t map_gco_link(const gco_id_map& map, int32_t id);

// Rewrites the ids stored in the object and attributes of slot id of
// map.target by the type in its header. The new ids of the dimension2
// entities named first in a sketch's id pairs are appended to dimensions (once
// each) for rewrite_datum_ids. Sets usage 'g' on the contour curves and guides
// of sweeps always, and on every entity named when map.mark_members is set.
// Entities without header or object are left alone.
void rewrite_entity_ids(const gco_id_map& map, int32_t id, std::vector<int32_t>* dimensions);

// Rewrites the he_id of every datum of each dimension2 listed (new ids in
// map.target) as a link.
void rewrite_datum_ids(const gco_id_map& map, const std::vector<int32_t>& dimensions);

// Sets usage 'g' on slot id of map.target when it exists and has a header.
void mark_subordinate(const gco_id_map& map, int32_t id);

#endif
