// Prism, pyramid, pipe and vase primitives of CATIA V4 CSG solids: the
// primitives built from a contour of curves. Each reader reads the contour
// description (contour_primitive_blocks.h) and its kind's parameter block,
// reads the contour curves into new entities of the block (usage 'g',
// contour_curves.h), conditions them (contour_conditioning.h: placed by the
// parent, then the primitive transform, chained, joined and fitted into the
// contour plane), orients them (outer loop counter-clockwise about the plane
// normal, holes clockwise) and makes, last, one psol (GCO type 29, usage 'n',
// the CSG solid's layer by cirlay and its entity number as he_id) at the slot
// counter:
//   prism    sub-type 8, a plswp: the contours swept along the placed sweep
//            direction between the two placed limit planes;
//   pyramid  sub-type 9, a prmd: the base contour and the placed apex;
//   pipe     sub-type 7, a ppipe: the centre-line curves, the radius (times
//            the uniform scales of the primitive and the parent transform,
//            which place the centre line) and the chord tolerance radius
//            (1 - cos((pi / 4) / nseg)), nseg the block's arc division count
//            (1 when it is not positive);
//   vase     sub-type 6, a prswp: the contour turned about the placed axis
//            from the start to the end angle (radians; under a mirroring
//            primitive transform the pair (a, b) becomes (-b, -a)).
// Value texts are the values printed with "%.16g" (angles in degrees).
//
// Arguments (the dispatcher's standard list): model, solid and primitive
// entity numbers, the primitive and the parent transform (twelve decoded
// doubles each, column order, translation last), the entity map (gco_ids),
// the block and its slot counter (new entities appended at *num_ents), the
// status. Status 0 when the psol was made. Otherwise no psol is made (curve
// entities made before the failure stay in the block, usage 'g') and the
// status is: that of the contour description or of the parameter decoder
// after "Error: reading <kind> contour data - solid %d\n" or "Error: reading
// <kind> data - solid %d\n" (KW_PRIM_CORRUPT_VALUES also for a value that is
// not a number or a contour without curves); the curve services' status
// (prism, pyramid) or -1 (pipe, vase) when the contour curves cannot be
// expanded or read; -1 after the services' messages for every later failure
// (gaps, degenerate planes, a sweep vector in the contour plane, an axis off
// the contour plane, ...), and after "Invalid sweep vector\n" for a prism
// whose placed sweep vector vanishes.
#ifndef KW_CATIA4_CSG_CONTOUR_PRIMITIVES_H
#define KW_CATIA4_CSG_CONTOUR_PRIMITIVES_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

void read_prim_prism(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                     const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                     int32_t* status);
void read_prim_pyramid(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                       const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                       int32_t* status);
void read_prim_pipe(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                    const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                    int32_t* status);
void read_prim_vase(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                    const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                    int32_t* status);

// The chord tolerance of a pipe of the radius whose bends are divided into
// nseg segments per quarter turn: radius (1 - cos((pi / 4) / nseg)), with
// nseg taken as 1 when it is not positive.
double pipe_chord_tolerance(double radius, int32_t nseg);

#endif
