// Element dispatcher of the CATIA geometry readers: the extracted data of one
// geometric element (the xmat cells of dr_cat_data) becomes one GCO object
// with a fresh entity header and the element's project attributes, in a slot
// the caller has reserved. This file also holds the converters of points,
// lines and planes and the report that names a failed entity.
//
// Cell layouts (8-byte cells in the model's number form):
//   point   cells 0-2 x, y, z                           (at least 3 cells)
//   line    cell 0 t0, cell 1 t1, cells 2-4 direction D,
//           cells 5-7 origin O; runs O + t0 D to O + t1 D (at least 8 cells)
//   plane   for axis i = x, y, z: cell 3i origin O_i, cell 3i+1 first
//           vector U_i, cell 3i+2 second vector V_i      (at least 9 cells)
//
// Dispatch (CATIA type: converter, GCO header type):
//   1 point 1; 2, 202, -24 line (string) 3; 3, 203 curve (pcurve) 6;
//   4 plane 22; 5 surface (psurface) 7; 6 face: always fails; 12 edge 24;
//   14 constraint 39; 17 facetted solid 28; 117, 217 facetted solid edges 28;
//   20 arc, 21 ellipse, 22 parabola, 23 hyperbola, 103 and 204 general
//   conic (conic) 2; 80 to 89 and 182 to 188 drawing elements; others fail.
#ifndef KW_CATIA4_ELEMENTS_ELEMENT_DISPATCH_H
#define KW_CATIA4_ELEMENTS_ELEMENT_DISPATCH_H

#include <cstddef>
#include <cstdint>

#include "catia4/model/xmat.h"
#include "gco/gco_block.h"
#include "geometry/finite_values.h"

// Converts the element into the slot: object, header (type of the table,
// the layer, realm 'm', status and visible 'y', the usage character) and the
// project attributes. subtype 1 for types 3, 203 and 5 reads the element in
// plain polynomial form (model number 0 from then on). 0 when converted; -1
// otherwise (no header made).
int dr_cat_ent(int32_t model, int32_t jent, XmatCell* xmat, int32_t cells, int32_t type, int32_t subtype,
               int32_t layer, int usage, gco_data* slot);

// "Error: for catia id %d ident %s\n" or, without identifier,
// "Error: for catia id %d type %d\n".
void report_entity_error(int32_t model, int32_t jent, int32_t type);

// Converters: 0 with the new object in *object, or -1.
int dr_cat_point(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_line(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_plane(const XmatCell* xmat, int32_t cells, void** object);

#endif
