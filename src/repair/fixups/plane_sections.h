// Exact plane sections of swept surfaces along an edge: where a plane cuts a
// right circular cylinder or cone (a surface of revolution whose generator is
// a straight string) or a tabulated cylinder swept from a circle, the edge
// between the two faces is a circle or an ellipse. Both operations recompute
// the edge's curve in place as that section, trimmed at the edge's vertices.
//
// A conic is kept in its own frame: the columns of orient are its x axis
// (major axis), y axis and normal; vertex is the centre in those axes. The
// section's frame has its normal on the side of the old conic's normal (the
// srev) or of the swept axis (the tcylinder), so the curve keeps running the
// way the edge runs.
//
// Both take the edge tolerance tol (edge_pass.h), a copy of the edge row and
// the vertex row table, and return 0 (done, or nothing to do) or -1.
#ifndef KW_REPAIR_FIXUPS_PLANE_SECTIONS_H
#define KW_REPAIR_FIXUPS_PLANE_SECTIONS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

// Plane and srevolution with a conic edge curve. The srev must turn into a
// cone or a cylinder (srevolution_to_analytic, tolerance 5e-5). The section
// becomes an ellipse ('e'), or a circle ('a', hminor 0) when its half axes
// agree within tol, theta 0; its angles are those of the end vertices,
// chosen within a half turn of the old ones when the new x axis still lies
// along the old one. 0 with nothing changed when the plane of a cone runs
// parallel to a generator line (the section is a parabola); -1 for other
// surfaces or curves, a plane along a cylinder's axis, a section that is no
// ellipse, or a degenerate frame.
int fit_plane_srev_conic(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                         int32_t vertex_count);

// Plane and tcylinder whose generator is a circular conic; the edge curve a
// conic, or a pcurve that is an arc within 0.01 (pcurve_to_arc), which the
// section conic replaces in the slot (type 2). The directrix must run along
// the circle's normal within tol. A circle section keeps the old conic's x
// axis. -1 as for fit_plane_srev_conic, and when the plane holds the swept
// direction (the section is lines). With the solid-fix debug switch on, the
// old curve is dumped after "Original curve id %d\n" and the new one after
// "Recalculated conic\n".
int fit_plane_tcyl_conic(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                         int32_t vertex_count);

#endif
