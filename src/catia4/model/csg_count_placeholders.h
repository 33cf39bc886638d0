// Placeholders for the CSG solid services that the entity count uses before
// the CSG readers exist. Each has the name and arguments of the service the
// CSG readers will provide and, until then, reports that it found nothing,
// so that every CSG solid counts as one entity. The CSG readers replace this
// file.
#ifndef KW_CATIA4_MODEL_CSG_COUNT_PLACEHOLDERS_H
#define KW_CATIA4_MODEL_CSG_COUNT_PLACEHOLDERS_H

#include <cstdint>

// Number of contour elements of a prism, pyramid, pipe or vase primitive. Placeholder: status 1992.
void get_primitive_contour_count(const int32_t* model, int32_t primitive, int32_t* count, int32_t* status);

#endif
