// Psurface simplification: the B-spline surfaces (psurfaces) of the faces of
// B-rep and open solids are replaced, within a tolerance, by the simplest
// exact form (a surface of revolution, then a cylinder, cone, sphere or
// torus; or a tabulated cylinder, then a plane), surfaces of revolution by an
// analytic surface, and the B-spline curves (pcurves) of their edges by a
// straight string or a circular arc. Entity slots keep their ids and get the
// new object and type; a face whose surface changed gets its (u, v) edge
// curves made again.
//
// A replacement is refused, the entity left as it was with a message naming
// it, when a vertex of the face (or an end of the edge) would lie further
// than the tolerance from the new form than from the old one.
#ifndef KW_POSTREAD_PSURFACE_SIMPLIFICATION_H
#define KW_POSTREAD_PSURFACE_SIMPLIFICATION_H

#include <cstdint>

#include "gco/gco_block.h"

// Simplifies the faces (mode run_options.simplify_faces: 1 to analytic
// surfaces, 2 to srev, tcyl or plane, 3 to srev only) with faces_tolerance
// and, when run_options.simplify_edges is on, the edge pcurves with
// edges_tolerance, of the solids among the first entity_count slots (all
// slots when entity_count is out of range). With simplify_diags on, the
// "SIMP :" change and summary lines are written at INFO level. Returns the
// number of entities changed.
int simplify_psurfaces(gco_block* block, int32_t entity_count, double faces_tolerance, double edges_tolerance);

#endif
