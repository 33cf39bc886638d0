// Wrap direction of one loop of a face's (u, v) edge curves around a closed
// surface: whether it runs once around in u or in v, and which way.
#ifndef KW_GEOMETRY_LOOP_WRAP_DIRECTION_H
#define KW_GEOMETRY_LOOP_WRAP_DIRECTION_H

#include <cstdint>

struct gco_data;

// Whether loop d of face runs once around its closed surface, and which way:
// 1 around u towards larger u, -1 towards smaller u; 2 and -2 the same in v;
// 0 when it does not wind, the surface is closed in neither direction, or the
// closure test or the generation of missing (u, v) curves fails; -1 also when
// the period alignment of the loop fails. The loop's curves are left aligned
// by whole periods. A face that had no (u, v) curves gets them generated
// (generate_face_loops); they are freed again unless the loop was found not
// to wind.
int32_t loop_wrap_direction(gco_data* slots, int32_t face, int32_t d);

#endif
