// The point listing of a curve entity, beside the object dumps of
// gco/objects/geometry_dumps.h: a conic is evaluated, so the listing belongs
// to the geometry library.
#ifndef KW_GEOMETRY_CURVE_POINT_DUMP_H
#define KW_GEOMETRY_CURVE_POINT_DUMP_H

#include "gco/gco_block.h"

// The point listing of entity id through log_info: a conic evaluated at five
// parameters, the points of a string, the control points of a pcurve
// (print_pcurve_points); other types nothing.
void print_gco_curve_points(const gco_data* slots, int id);

#endif
