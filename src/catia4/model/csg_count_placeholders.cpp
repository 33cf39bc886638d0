// Placeholders of the CSG solid services used by the entity count (see
// csg_count_placeholders.h): each reports that it found nothing.
#include "catia4/model/csg_count_placeholders.h"

void get_primitive_contour_count(const int32_t* /*model*/, int32_t /*primitive*/, int32_t* count, int32_t* status) {
    *count = 0;
    *status = 1992;
}
