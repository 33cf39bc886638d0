// Placeholders for the CSG solid services that the entity count uses before
// the CSG readers exist. Each has the name and arguments of the service the
// CSG readers will provide and, until then, reports that it found nothing,
// so that every CSG solid counts as one entity. The CSG readers replace this
// file.
#ifndef KW_CATIA4_MODEL_CSG_COUNT_PLACEHOLDERS_H
#define KW_CATIA4_MODEL_CSG_COUNT_PLACEHOLDERS_H

#include <cstdint>

// The CSG primitive type of a primitive entity (from its subtype). Placeholder: -1, status 3032.
void get_csg_primitive_type(const int32_t* model, int32_t primitive, int32_t* type, int32_t* status);
// Number of contour elements of a prism, pyramid, pipe or vase primitive. Placeholder: status 1992.
void get_primitive_contour_count(const int32_t* model, int32_t primitive, int32_t* count, int32_t* status);
// The isolated solid an isolate primitive references. Placeholder: status 1992.
void get_isolate_primitive_solid(const int32_t* model, int32_t primitive, int32_t* solid, int32_t* status);

#endif
