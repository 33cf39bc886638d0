// Solid preparation for the kernel, the solid stage of the block
// preparation: every live B-rep solid (type 26; open solids are left alone)
// gets its face surfaces into forms the kernel takes. Ruled surfaces become
// psurfaces, faces on closed surfaces with a pole have their degenerate
// edges and vertex loops made, flat 2 x 2 psurfaces become planes, and a
// face on a surface of revolution whose generator arc sweeps more than pi is
// split at the middle of the arc's angle range, the new faces joining their
// shell after its own faces.
//
// New entities (faces, edges, vertices, curves) are appended behind the
// block's used slots; the block grows as needed and *count follows it.
// Pole codes: 1 pole at the range start, 2 at its end, 3 at both.
#ifndef KW_REPAIR_SOLID_KERNEL_PREPARATION_H
#define KW_REPAIR_SOLID_KERNEL_PREPARATION_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// Prepares every solid of slots 0 to *count - 1. 0 when every solid was
// walked (failed face splits are counted and reported per solid); -1 when
// memory ran out or the surface copy for the surface check failed.
int fix_solid_ps(gco_block* block, int32_t* count);

// Makes the pole edges and vertex loops of a face on a surface closed in u or
// v with a pole (building its (u, v) curves for the purpose when it has
// none, and freeing them again). 0 or the status of the last step run; -1
// when the face's loops cannot be built.
int check_degenerate_surface_loops(gco_block* block, int32_t face_id, int32_t closed_u, int32_t closed_v,
                                   int32_t pole_u, int32_t pole_v, int32_t* count);

// Splits the face at parameter value in direction (1 u, 2 v), with room made
// in the block first, and appends the new faces' ids to new_faces (which
// grows as needed). The split's status.
int split_face_into_list(gco_block* block, int32_t face_id, int32_t direction, double value, int32_t* count,
                         std::vector<int32_t>* new_faces);

#endif
