// Edge and vertex merging: the faces of a skin or volume share their edges and
// vertices.
//
// The face reader gives every face its own GCO edges and vertices. Two faces
// that meet along one CATIA edge each have an edge of their own, both naming
// the same GCO curve, and a vertex of their own at each of its ends. The sorts
// below turn this into shared topology: the two edges on one curve become one
// edge used by both faces (the second edge's slot is freed), and every vertex
// sitting at the same curve ends becomes one vertex (the others' slots freed),
// which is then settled onto its curves (vertex_settling.h); a closed edge's
// start and end vertices (of a seam circle a face uses twice, say) go into
// one vertex with those of its other use. A freed slot
// (free_gco_entity_slot: no header, object or lists, he_id -999) is never
// reused: the block's entity count and every other entity's id stay as they
// were.
//
// util_skin_sort accepts curves used by one edge only (open boundaries);
// util_vol_edge_sort is the strict variant for closed volumes: every curve
// must end with exactly two edges; with the option merge_edges a single edge
// is merged with a single edge on a distinct but identical curve.
//
// Both return 0, or -1 after a reported error ("Error: Invalid solid"); what
// was merged before the error stays merged and the caller abandons the item.
#ifndef KW_CATIA4_BREP_EDGE_VERTEX_MERGE_H
#define KW_CATIA4_BREP_EDGE_VERTEX_MERGE_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// Merges the edges and vertices of the faces (negative ids skipped); slot_count
// is the next free slot after the faces were read (ids at or above it, and
// ids naming no object of the expected type, are reported as an invalid solid).
int util_skin_sort(int32_t nface, const int32_t* faces, gco_data* slots, int32_t slot_count);

// The strict sort of a closed volume; the gco_ids entries of the CATIA
// entities behind merged-away edges become -1 (gco_ids may be null).
int util_vol_edge_sort(int32_t nface, const int32_t* faces, gco_data* slots, int32_t slot_count,
                       ReadIdMap gco_ids);

// Greater than 0 when the two curve entities are the same curve: conics of one
// kind whose 17 values agree within 1e-7, strings whose points agree within
// 1e-7, pcurves that match within 0.1 mm; else 0.
int curves_identical(gco_data* slots, int32_t c1, int32_t c2);

#endif
