// Boundary measure of a face: the sum of the loop-area terms of its (u,v)
// trimming curves (geometry/loop_area.h), taken in the surface's parameter
// space. The curves of a face are stored in the sense in which their loop runs
// (outer loop counter-clockwise, inner loops clockwise), so the sum is minus
// twice the parameter-space area of the face: the outer loop's area less its
// holes. Callers that want an area in model space correct it by the kind of
// the surface (halved for a plane or psurface, whose parameters are lengths).
#ifndef KW_REPAIR_FACE_BOUNDARY_MEASURE_H
#define KW_REPAIR_FACE_BOUNDARY_MEASURE_H

#include <cstdint>

struct gco_data;

// *value = the boundary measure of face index: 0. -1 when the entity is not a
// face, has no (u,v) curve, or a curve cannot be evaluated (*value is then
// not written). count is the number of slots of entities.
int face_boundary_measure(gco_data* entities, int32_t count, int32_t index, double* value);

#endif
