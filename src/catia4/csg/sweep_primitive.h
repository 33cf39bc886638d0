// General sweep primitives of smart CATIA V4 CSG solids: a profile moved
// along a spine (guide curves), with a reference plane and an axis system.
//
// read_prim_sweep (the dispatcher's standard argument list: model, solid and
// primitive entity numbers, the primitive and the parent transform, twelve
// decoded doubles each, the entity map gco_ids, the block and its slot
// counter, the status) reads the contour description (read_prim_contour_data)
// and the sweep's members (read_sweep_members, sweep_members.h) and makes,
// in the next slots:
//   - the reference plane of jref (dr_cat_plane; GCO type 22, the solid's
//     layer, usage 'g', he_id jref), placed by the parent, then the
//     primitive transform;
//   - the axis system of jaxis (dr_cat_axis; the solid's layer, usage 'g',
//     he_id jaxis), placed likewise;
//   - the profile curves, then the spine curves (contour_curves.h: composite
//     curves expanded into their members, each curve read into a new entity,
//     usage 'g'), placed by the parent, then the primitive transform
//     (transform_contour_curves);
//   - last, a psol of sub-type 27 (GCO type 29, the solid's layer, usage 'n',
//     he_id the CSG solid's entity number) holding a pswgd: the profile as a
//     contour definition of one domain and one solution (closure flag iclos)
//     in the profile plane (read_sweep_contour_desc: the end face's plane, else
//     the xy plane) placed by the primitive transform, three values
//     0 ("0.0"), the spine curves' ids, the plane's and the axis system's
//     GCO ids (0 when not made).
// The map entries of jref and jaxis receive their GCO ids.
//
// Status 0 when the psol was made. Otherwise the entities made so far stay in
// the block and the status is the failing service's (-1 when it gave none),
// after the message of the step: "ERROR  : reading sweep data - solid %d\n",
// "ERROR  %d getting type for reference element %d\n", "ERROR  %d getting No.
// of curves in sweep contour\n" and the like. A contour description that
// cannot be read is reported ("ERROR  : reading sweep contour data - solid
// %d\n") and read on with nbct 0, iclos 1, nbdom 1. Profile or spine curves
// that cannot be placed, or a profile plane that cannot be placed, fail the
// sweep with -1 ("ERROR  : sweep contour cannot be placed - solid %d\n",
// "ERROR  : sweep spine cannot be placed - solid %d\n"): the contour
// definition would have no plane, or the curves only part of their placing.
#ifndef KW_CATIA4_CSG_SWEEP_PRIMITIVE_H
#define KW_CATIA4_CSG_SWEEP_PRIMITIVE_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

void read_prim_sweep(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                     const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                     int32_t* status);

#endif
