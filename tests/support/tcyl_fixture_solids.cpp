/*
 * Builds a three-face open solid in the caller's block. The surfaces go in first, then the edge
 * curves, and append_gap_solid joins them from tables of points, edges and faces that refer to one
 * another by position. Only the fillet surface takes tilt and shift, so nonzero values move it off
 * the edges it is given.
 */
#include "support/tcyl_fixture_solids.h"

#include <cmath>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "support/constraint_test_surfaces.h"
#include "support/gap_test_solids.h"

TcylFilletStrip append_tcyl_fillet_strip(gco_block* block, double x0, double y0, double r, double h,
                                         bool flat_tcyl_walls, double tilt, double shift) {
    const double pi = 3.141592653589793;
    TcylFilletStrip out;
    const double cx = x0 + r, cy = y0 + r;
    // Keeps the swept vector at length h: tilt 0.6 gives lean 0.8. The size of tilt must not
    // exceed 1, or the root is NaN.
    const double lean = std::sqrt(1 - tilt * tilt);
    gco_conic* arc = make_test_arc({cx + shift, cy - shift, 0}, {1, 0, 0}, {0, 1, 0}, r, pi, 1.5 * pi);
    out.fillet = append_test_entity(block, GCO_TCYLINDER,
                                    make_arc_tcyl(arc, {0, 0, 0}, {tilt * h, 0, lean * h}, 0, 1));
    if (flat_tcyl_walls) {
        // The swept line starts at the sharp corner, so the surface runs r past the ruling where
        // its face ends.
        out.wall[0] = append_test_entity(block, GCO_TCYLINDER,
                                         make_line_tcyl({x0, y0, 0}, {x0, y0 + 3 * r, 0}, {0, 0, 0}, {0, 0, h}, 0, 1));
        out.wall[1] = append_test_entity(block, GCO_TCYLINDER,
                                         make_line_tcyl({x0, y0, 0}, {x0 + 3 * r, y0, 0}, {0, 0, 0}, {0, 0, h}, 0, 1));
    } else {
        out.wall[0] = append_gap_plane(block, {x0, y0, 0}, {0, 1, 0}, {0, 0, 1});
        out.wall[1] = append_gap_plane(block, {x0, y0, 0}, {0, 0, 1}, {1, 0, 0});
    }
    // Vertices: a0 a1 where the fillet meets wall 0, b0 b1 where it meets
    // wall 1, c0 c1 and d0 d1 the walls' far ends (0 bottom, 1 top).
    const std::vector<GapPoint> pts = {{x0, cy, 0},          {x0, cy, h},          {cx, y0, 0},
                                       {cx, y0, h},          {x0, y0 + 3 * r, 0},  {x0, y0 + 3 * r, h},
                                       {x0 + 3 * r, y0, 0},  {x0 + 3 * r, y0, h}};
    // Vertices are numbered from 0 here, but faces number these edges from 1, so that a minus sign
    // can mean "run backwards".
    const std::vector<GapEdge> edges = {
        {append_gap_line(block, pts[0], pts[1]), 0, 1},                                  // 1 ruling a
        {append_gap_line(block, pts[2], pts[3]), 2, 3},                                  // 2 ruling b
        {append_gap_arc(block, {cx, cy, 0}, {1, 0, 0}, {0, 1, 0}, r, pi, 1.5 * pi), 0, 2},   // 3 bottom arc
        {append_gap_arc(block, {cx, cy, h}, {1, 0, 0}, {0, 1, 0}, r, pi, 1.5 * pi), 1, 3},   // 4 top arc
        {append_gap_line(block, pts[1], pts[5]), 1, 5},                                  // 5
        {append_gap_line(block, pts[5], pts[4]), 5, 4},                                  // 6
        {append_gap_line(block, pts[4], pts[0]), 4, 0},                                  // 7
        {append_gap_line(block, pts[3], pts[7]), 3, 7},                                  // 8
        {append_gap_line(block, pts[7], pts[6]), 7, 6},                                  // 9
        {append_gap_line(block, pts[6], pts[2]), 6, 2},                                  // 10
    };
    // The fillet loop runs a0, b0, b1, a1 and back to a0. Each ruling is used once each way: edge
    // 1 backwards by the fillet and forwards by wall 0, edge 2 the other way round with wall 1.
    const std::vector<GapFace> faces = {{out.fillet, {3, 2, -4, -1}},
                                        {out.wall[0], {1, 5, 6, 7}},
                                        {out.wall[1], {-10, -9, -8, -2}}};
    out.solid = append_gap_solid(block, pts, edges, faces, 27);
    out.ruling[0] = out.solid.edges[0];
    out.ruling[1] = out.solid.edges[1];
    return out;
}
