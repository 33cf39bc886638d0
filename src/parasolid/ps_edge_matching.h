// The kernel edges of a face just made as a sheet body, matched to the GCO
// edges they came from, so that they take over their GCO edges' attributes.
//
// Every kernel edge of the face is read back into a temporary slot array
// (rd_edge_ps, six slots per edge) and compared with the curves of the
// face's GCO edges: by their start, middle and end points within 0.00254 /
// unit scale (either way round), else by the read-back vertices against
// the curve ends within 0.0254 / unit scale. Nothing here fails the face:
// read-back, matching and attribute failures are logged and the edge
// concerned gets no attributes.
#ifndef KW_PARASOLID_PS_EDGE_MATCHING_H
#define KW_PARASOLID_PS_EDGE_MATCHING_H

#include <cstdint>

#include "gco/gco_block.h"

// Reads back and matches every edge of kernel face face_tag, then gives the
// face the attributes of GCO face face_id and each matched edge those of its
// GCO edge (row: the owning solid's he_id table row, or -1).
void match_ps_face_edges(int face_tag, gco_block* block, int32_t face_id, int row);

// The GCO edge of the face whose curve matches the read-back curve in slot
// curve of temp (of temp_count slots): the last entry matching at its ends
// and middle, else the first matching at its ends. 0 with *gco_id, or -1.
int match_edge_by_curve_points(gco_block* block, int32_t face_id, gco_data* temp, int32_t temp_count,
                               int32_t curve, int32_t* gco_id);

// The first GCO edge of the face whose curve ends lie at the two vertices
// of the read-back edge in slot edge of temp. 0 with *gco_id, or -1.
int match_edge_by_vertices(gco_block* block, int32_t face_id, gco_data* temp, int32_t temp_count, int32_t edge,
                           int32_t* gco_id);

#endif
