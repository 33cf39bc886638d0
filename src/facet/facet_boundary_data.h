// Facet boundary data of a solid's faces: everything the grid facetter needs
// about the boundaries of the faces of one B-rep solid before any face is
// facetted, left as the facetting attributes on the solid, its faces and its
// edges (facet/facet_records.h): the points along every edge (shared by its
// two faces), the vertex points, the (u, v) of every edge point on each face's
// surface, and boundary loops that cross neither themselves nor each other.
// It also settles each face's grid size once, under the user limit
// KW_MAX_FACE_UV.
#ifndef KW_FACET_FACET_BOUNDARY_DATA_H
#define KW_FACET_FACET_BOUNDARY_DATA_H

#include "gco/gco_block.h"

// Works on B-rep or open solid solid_id of the (scratch) block, whose faces,
// edges and vertices lie in the same block, with the chord tolerance of the
// run option SOLTOL at the time of the call (it must be positive). Changes
// made on the way stay: vertices moved onto planes, edge points thinned by the
// crossing repair. An edge whose chord rule gives it fewer chords than keep
// its curve's shape (a curve smaller than the tolerance bending away from its
// one chord, or closing on itself) gets two, or three when it closes. 0 with the attributes written; -1 with a message and no
// attributes when the topology is not linked, a face is invalid, a face's
// edge curves or surface control net reach farther from the origin than the
// chord tolerance times 2^42 (its coordinates cannot hold the tolerance:
// "Error - face %s %d reaches %g from the origin, too far for the chord
// tolerance %g; solid %d not facetted\n", before any edge is divided), an edge
// curve cannot be divided, edge points cannot be computed, a face's grid
// exceeds a negative KW_MAX_FACE_UV or a boundary stays crossed.
int facet_face_grid(gco_block* block, int solid_id);

// The user limit of a face's grid lines in each direction, KW_MAX_FACE_UV (0
// when not set): a negative limit refuses a face whose grid exceeds its
// absolute value, a positive one lowers the grid to it. Read from the
// environment by the first call in the process.
int max_face_uv_limit();

// Makes the next call of max_face_uv_limit read the environment again (a new
// run in the same process).
void forget_max_face_uv_limit();

// Euclidean length of three doubles.
double vector_length(const double v[3]);

#endif
