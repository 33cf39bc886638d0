// Test helper: solids for the tolerance analysis and its cross-checks: a
// solid around a single edge (one or two faces on given surfaces), a cube
// with one corner moved, a capped cylinder whose side is a rational
// psurface, and the psurfaces the edge measurement tests need. Slot 0 of an
// empty block receives a point first (id 0 means "none").
#ifndef KW_TESTS_SUPPORT_GAP_TEST_SOLIDS_H
#define KW_TESTS_SUPPORT_GAP_TEST_SOLIDS_H

#include <array>
#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "support/brep_test_solids.h"

using GapPoint = std::array<double, 3>;

// A psurface of type 's' (B-spline on clamped integer knots) of the given
// degrees through ncols x nrows control points (x, y, z; weights 1), row
// after row. Its id.
int32_t append_gap_psurface(gco_block* block, int udegree, int vdegree, int ncols, int nrows,
                            const std::vector<GapPoint>& points);

// A plane through org with unit directions u and v (normal u x v). Its id.
int32_t append_gap_plane(gco_block* block, const GapPoint& org, const GapPoint& u, const GapPoint& v);

// A two-point string from a to b. Its id.
int32_t append_gap_line(gco_block* block, const GapPoint& a, const GapPoint& b);

// A solid (type 27 by default) around curve `curve`: vertices at the curve's
// end points (or at `start` and `end` when given), one edge on the curve with
// the face on surface_a first and, when surface_b is not negative, a face on
// surface_b; each face has one loop holding the edge, each vertex lists the
// edge once per face. The ids (faces,
// surfaces, edges, curves, vertices, solid).
TestSolid append_edge_solid(gco_block* block, int32_t surface_a, int32_t surface_b, int32_t curve,
                            int solid_type = 27);

// Moves vertex k of a cube of append_test_cube by offset, with the string
// ends of its edges (the planes stay).
void move_cube_corner(gco_block* block, const TestSolid& cube, int k, const GapPoint& offset);

// A closed cylinder of radius r and height h about the z axis from z = 0:
// its side a rational quadratic psurface (type 'n', 9 x 2 control points,
// u the angle from (r, 0) counter-clockwise over 0..1, v from z = 0 to h),
// the caps planes; the edges two full circles and a seam line at angle 0,
// the vertices at (r, 0, 0) and (r, 0, h). Faces: side, bottom, top.
TestSolid append_psurface_cylinder(gco_block* block, double r, double h);

// A solid of one shell from its parts: vertex k at points[k]; edge k on
// curve edges[k].curve from vertex a to vertex b; one face per entry of
// faces on its surface with one loop listing edges by number from 1 (+k
// along edge k - 1, -k against it). Edges name their faces in face order,
// vertices list their edges in edge order.
struct GapEdge {
    int32_t curve = 0;
    int a = 0, b = 0;
};
struct GapFace {
    int32_t surface = 0;
    std::vector<int> loop;
};
TestSolid append_gap_solid(gco_block* block, const std::vector<GapPoint>& points, const std::vector<GapEdge>& edges,
                           const std::vector<GapFace>& faces, int solid_type = 26);

// A circular arc of radius r about centre in the plane of the unit axes x
// and y, from angle a0 to a1 (radians, from x towards y). Its id.
int32_t append_gap_arc(gco_block* block, const GapPoint& centre, const GapPoint& x, const GapPoint& y, double r,
                       double a0, double a1);

// A box [0, w] x [0, d] x [0, h] whose edge at y = d, z = h (along x) is
// rounded with radius r: the fillet face a rational quadratic psurface (u
// from the back face y = d round to the top face z = h, v along x from 0 to
// w), the other six faces planes, the fillet's two side edges straight lines
// where it meets the back and the top tangentially, the end profiles arcs.
// Faces: bottom, front, back, top, fillet, left (x = 0), right (x = w).
TestSolid append_fillet_block(gco_block* block, double w, double d, double h, double r);

#endif
