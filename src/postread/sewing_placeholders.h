// Services the sewing calls whose own subsystems have not built them yet:
// the face width measure of the solid repairs and the plane section of a
// surface of revolution. Each keeps its final name and signature, says at
// the DEBUG level that it is not built yet and reports a failure, so that
// its caller takes the route it takes for a failed call (no sliver face is
// measured, so none is removed; a merged edge keeps a copy of its own
// curve) and no data is lost.
#ifndef KW_POSTREAD_SEWING_PLACEHOLDERS_H
#define KW_POSTREAD_SEWING_PLACEHOLDERS_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_srevolution;
struct gco_plane;
struct gco_conic;

// The width of a face across its loop. Not built yet: -1, *width unset.
int measure_face_width(gco_data* slots, int32_t face_id, int32_t edge_id, double tolerance, double* width);

// The conic in which the plane cuts a surface of revolution with a straight
// generator. Not built yet: -1, *conic null.
int srev_plane_conic(const gco_srevolution* srev, const gco_plane* plane, gco_conic** conic);

#endif
