// Winding of one loop of a face's (u, v) edge curves.
#ifndef KW_FACET_FACE_LOOP_WINDING_H
#define KW_FACET_FACE_LOOP_WINDING_H

#include <cstdint>

struct gco_data;

// The winding of loop d of face around the (u, v) domain (0 none; the sign
// gives the sense, 1 or -2 for a loop that runs once along a closed
// direction). Not built yet: reports that at debug level and returns 0.
int32_t face_loop_winding(gco_data* slots, int32_t face, int32_t d);

#endif
