// Parents and datum points of drawing dimensions.
//
// check_datum_dim_catia decides whether, and at which of its ends, a datum
// entity (a GCO point or string, found by its CATIA entity number) lies on
// the straight dimension and extension lines of a dimension2: the datum is
// brought into the dimension's drawing coordinates and each end is tested
// against the line through every line end in the direction proj_angle.
//
// dr_cat_dim_par is the V4 annotation's parent step. The query of the value
// and parent counts reports status 1 and no parent, so it ends at once and
// the annotation keeps no datums (associative 'n', ndatum 0).
#ifndef KW_CATIA4_ANNOTATIONS_ANNOTATION_PARENTS_H
#define KW_CATIA4_ANNOTATIONS_ANNOTATION_PARENTS_H

#include <cstdint>

#include "gco/gco_block.h"

struct dimension2;

// -1 not found, not a point or string, a realm that does not fit, or on no
// line; 0 a point (or both string ends) on a line; 1 only the string's
// start; 2 only its end. count: slots searched from the first; view: the
// dimension's background plane; dim: the dimension2 with its graphics.
int32_t check_datum_dim_catia(int32_t model, int32_t dimension, int32_t count, const gco_data* slots, int32_t datum,
                              int32_t view, const dimension2* dim);

// The status of the count query when it is non-zero or reports no parent
// (1 for every annotation); the dimension2 is left as it is.
int32_t dr_cat_dim_par(int32_t model, int32_t annotation, int32_t view, int32_t count, const gco_data* slots,
                       dimension2* dim);

#endif
