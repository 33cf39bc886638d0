// Vertices of plane faces moved onto their planes before the grid facetter
// places its boundary points: a vertex that lies off one of the planes among
// the faces of its edges by more than 1.25e-4 / unit scale is moved onto all
// of them (nearly parallel planes merged first, at their middle distance).
#ifndef KW_FACET_VERTEX_PLANE_SNAP_H
#define KW_FACET_VERTEX_PLANE_SNAP_H

#include "facet/facet_records.h"
#include "facet/grid_edge_points.h"
#include "gco/gco_block.h"

// The plane pass over the vertex records. An edge index of -10 (an edge of no
// face of the solid) is passed over. 0; -1 with "Failure to evaluate plane
// data for vertex %f %f %f\n" when a vertex lists another negative or an
// out-of-range edge record index or its position is not a number, and with
// " in plane %s %d\n" after it when
// a plane's uvec and vvec give no normal.
int snap_vertices_to_planes(gco_data* slots, int num_edges, const facet_edge_record* edges, int num_vertices,
                            facet_vertex_record* vertices);

// Moves pos onto the n planes given by their signed distances from it and
// their unit normals (3 doubles each). Planes within 0.01 of parallel are
// merged into the first of them at the middle of their distances (warning
// "Warning - vertex at %f %f %f  incorrect for > 1 plane\n" "        dists %f
// %f\n" when they disagree by more than 5e-4 / unit scale); then one plane
// moves pos along its normal, two or more (the first three) through
// solve_three_planes. When that solve fails pos stays where it is.
void fix_vertex_to_planes(double pos[3], int n, const double* dists, const double* normals);

// Solves rows x = rhs for the 3 x 3 matrix rows (row by row) by Gaussian
// elimination with partial pivoting. 0 with x, or -1 (x unchanged) when a
// pivot is below 1e-6 in magnitude or an entry is not a number.
int solve_three_planes(const double rows[3][3], const double rhs[3], double x[3]);

#endif
