// Contour curves of the CSG primitives that carry a contour (prism, pyramid,
// pipe, rotational and general sweep): the contour description lists, per
// contour, the CATIA entity numbers of its curves. util_chk_ccv replaces each
// composite curve of the lists by its members; read_contour_curves reads
// every listed curve into a new entity of the block.
//
// The lists, kept by the calling reader and rewritten here in place:
//   curve_counts   one count per contour (contour_count entries)
//   curve_ids      the curves of all contours one after another; CATIA
//                  entity numbers on input, GCO ids after read_contour_curves
//   source_ids     parallel to curve_ids: the entity number each curve was
//                  first listed under (a composite's members carry the
//                  composite's); the reader starts it as a copy of curve_ids.
//
// Calling order of the readers: copy the curve ids into the source ids; call
// util_chk_ccv as long as it reports a change, at most five times; note
// num_ents and call read_contour_curves; when the curve counts now add up to
// more than the description gave, take the curve ids consecutively from the
// noted num_ents.
#ifndef KW_CATIA4_CSG_CONTOUR_CURVES_H
#define KW_CATIA4_CSG_CONTOUR_CURVES_H

#include <cstdint>
#include <vector>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// Replaces every composite curve (entity type 24 or 212) of the lists by its
// members, in member order, each with the composite's source id, and updates
// the counts: 0 with *changed 1. With no composite: 0, *changed 0 and nothing
// touched. On failure -1 with *status set and the id lists untouched (the
// counts of contours already passed may hold their new values): the code of
// entity_info ("Contour curve processing read error %d\n"), of the member
// count in the first pass ("util_chk_ccv: Contour curve processing error
// %d\n") or of the member count or list in the second pass ("Contour curve
// processing error\n"). Lists shorter than their counts: -1, status -1.
int util_chk_ccv(int32_t model, int32_t contour_count, int32_t* curve_counts, std::vector<int32_t>* curve_ids,
                 std::vector<int32_t>* source_ids, int32_t* changed, int32_t* status);

// Reads every listed curve into a new entity at slot *num_ents onward (the
// block grown as needed), in list order: CATIA splines (types 3 and 203) as
// the pcurves of spline_to_pcurves (header: layer of the curve, usage 'g'),
// every other curve through dr_cat_ent (usage 'g'). Each new entity's he_id
// is its source id, and the entity map entry of the source id (gco_ids,
// indexed by entity number, -gco_ids[0] entries) receives its GCO id. Each
// curve id becomes the GCO id of the last entity made for it; a spline with
// an empty span is dropped from the lists (the later entries move up). The
// counts become the curves made per contour. A composite's member is handed
// to emul_fail3 after it is read. 0; or -1 with *status the code of
// entity_info or of the data extraction, or -1 when a curve cannot be read
// (entities made so far stay in the block, *num_ents advanced).
int read_contour_curves(int32_t model, int32_t contour_count, int32_t* curve_counts, std::vector<int32_t>* curve_ids,
                        std::vector<int32_t>* source_ids, ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                        int32_t* status);

#endif
