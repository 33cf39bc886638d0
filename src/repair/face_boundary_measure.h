// Signed measure of a face's boundary in the (u, v) space of its surface:
// twice the signed area its loops enclose, from the loops' (u, v) curves
// (geometry/loop_uv_periods.h, loop_uv_area). A face whose boundary runs
// counter-clockwise around its region measures minus twice its (u, v) area;
// a positive measure means the loops run the wrong way. Callers that want an
// area in model space correct it by the kind of the surface (halved for a
// plane or psurface, whose parameters are lengths).
//
// On a surface closed in u or v the loops are first made continuous by whole
// periods (align_loop_uv_periods; the shifts are undone afterwards); a loop
// that runs once around the surface is integrated open, and the measure is
// corrected by the (u, v) rectangle where the loops close along its sides or
// poles. A face without (u, v) curves gets sampled ones for the measure only
// (generate_face_loops), released again; when the measure on them lies
// strictly between -0.001 and 0.1 it is taken again on curves made by
// generate_face_edge_data, which are released too (a face whose curves could
// not be made keeps its he_id mark -9999).
#ifndef KW_REPAIR_FACE_BOUNDARY_MEASURE_H
#define KW_REPAIR_FACE_BOUNDARY_MEASURE_H

#include <cstdint>

struct gco_data;

// *value = the boundary measure of face index (count is the number of slots
// of entities): 0. A face with no loops (or one empty loop) measures minus
// the (u, v) rectangle's double area R on a surface without an open boundary
// (closed in both directions, or closed in one with poles at both ends of the
// other), 0 and -1 elsewhere. -1 (*value not written) when the entity is not
// a face, its surface's closure cannot be determined or its (u, v) curves
// cannot be generated.
int face_boundary_measure(gco_data* entities, int32_t count, int32_t index, double* value);

#endif
