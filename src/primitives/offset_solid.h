// The offset primitive (psol 12) as a B-rep entity block: the shell between a
// base psurface offset by the record's two distances. The entry is
// create_offset_solid (primitives/primitive_builders.h); the pieces here are
// its steps, open for the tests.
//
// Block of a psurface base of nu x nv Bezier patches: slot 0 the solid; the
// (surface, face) pairs of the patches of S1 (the base offset by the smaller
// distance, faces turned inwards), then of S2, then the side faces on the
// open boundary sides (side 0 row 0, side 2 the last row, side 3 column 0,
// side 1 the last column, one per patch segment); the edges of S1 (along the
// patch rows, then along the patch columns), of S2, and the connecting edges
// from each boundary corner of S1 to the same corner of S2; their curves in
// the same order; the vertices at the grid corners of S1, then of S2. A
// surface closed in v (tested first) or in u has no side faces across its
// seam, whose rows or columns are made one on both offsets.
#ifndef KW_PRIMITIVES_OFFSET_SOLID_H
#define KW_PRIMITIVES_OFFSET_SOLID_H

#include <cstdint>

struct gco_data;
struct gco_plane;
struct gco_psurface;

// S1 and S2 of the base at the distances offset1 <= offset2: a distance below
// 0.001 in size gives an exact copy of the base. 0; -1 after the offset's
// message with neither handed out.
int offset_psurface_pair(gco_psurface* base, double offset1, double offset2, gco_psurface** s1, gco_psurface** s2);

// Slot count of the block of a base of nu x nv patches, closed in u or v
// (closed in v when both).
int32_t offset_surface_block_count(int32_t nu, int32_t nv, bool uclosed, bool vclosed);

// Two copies of the plane, each moved along its normal by its distance when
// that is above 0.001 in size (the origin moves, d falls by the distance).
void offset_plane_pair(const gco_plane* plane, double offset1, double offset2, gco_plane** p1, gco_plane** p2);

// The face route: the face in slot face_id (on a psurface or a plane) offset
// by both distances, and one ruled side face per Bezier piece of its boundary
// with an edge. Slots: 0 the solid; 1, 2 S1 and its face; 3, 4 S2 and its
// face; 2n + 5, 2n + 6 the side surface and face of piece n; 2i + 5 + n the
// edge of piece n on S1, 3i + 5 + n on S2, 4i + 5 + n the connecting edge at
// vertex n; each edge's curve 3i slots after it; 8i + 5 + n the vertex at the
// start of piece n on S1, 9i + 5 + n on S2: 10i + 5 slots. The face keeps its
// own lists. 0; -1 after a message.
int offset_face_to_brep(const gco_data& primitive, gco_data* model, int32_t face_id, double offset1, double offset2,
                        double tolerance, gco_data** out, int32_t* out_count);

#endif
