// Test helper: closed fixture solids with fillets for the constraint walk:
// a plate with a cylinder boss and a fillet ring, a box with all edges
// filleted, a psurface fillet between a plane and a cylinder. Each comes
// with the edges built tangent, so that a test can check the walk against
// the construction rather than against the walk's own rows. Slot 0 of an
// empty block receives a point first.
#ifndef KW_TESTS_SUPPORT_FILLET_FIXTURE_SOLIDS_H
#define KW_TESTS_SUPPORT_FILLET_FIXTURE_SOLIDS_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

struct FixtureSolid {
    TestSolid solid;
    std::vector<int32_t> tangent_edges;   // ids of the edges built tangent
};

// A solid of one shell whose faces may have several loops: vertex k at
// points[k]; edge k on curve edges[k].curve from vertex a to vertex b (a
// closed edge has a == b); each face on its surface with its loops, each
// listing edges by number from 1 (+k along edge k - 1, -k against it), the
// outer loop first. An edge names its faces in order of use (a seam names
// its face twice); a vertex lists each edge once per end of it there.
struct LoopFace {
    int32_t surface = 0;
    std::vector<std::vector<int>> loops;
};
TestSolid append_loop_solid(gco_block* block, const std::vector<GapPoint>& points, const std::vector<GapEdge>& edges,
                            const std::vector<LoopFace>& faces);

// The square plate [-p, p] x [-p, p] x [0, t] that the boss plates stand
// on, for append_loop_solid. Its corners are points 0-3 at the bottom and 4-7
// at the top, counter-clockwise from above from (-p, -p); its edges 1-4 run
// round the bottom, 5-8 round the top, 9-12 up the corners 0-3; its faces are
// bottom, top (with the inner loop `hole` from the solid's own edges), front
// (y = -p), right, back and left, each loop counter-clockwise seen from
// outside the material.
std::vector<GapPoint> square_plate_corners(double p, double t);
// Appends the twelve lines over the plate's corners (points 0-7).
std::vector<GapEdge> append_square_plate_edges(gco_block* block, const std::vector<GapPoint>& points);
// Appends the six planes and hands out the faces on them.
std::vector<LoopFace> append_square_plate_faces(gco_block* block, double p, double t, const std::vector<int>& hole);

// A square plate [-p, p] x [-p, p] x [0, t] with a cylinder boss of radius b
// about the z axis up to z = t + h, joined to the plate's top by a concave
// fillet ring of radius rf (h > rf). The ring and the boss side are surfaces
// of revolution about the z axis with a seam at angle 0, the boss top a
// plane disc. Faces: bottom, top (with the hole of the ring), front (y =
// -p), right, back, left, fillet ring, boss side, boss top. The tangent
// edges: the ring's two circles.
FixtureSolid append_boss_plate(gco_block* block, double p, double t, double b, double h, double rf);

// A round shaft of radius rs about the z axis from z = 0 to z = l with a
// ring groove of depth d in its top face between radii r1 and r2 (r1 < r2
// < rs): the groove's walls are cylinders, its floor a half torus (a
// surface of revolution of a half circle of radius (r2 - r1) / 2) tangent
// to both. Surfaces of revolution with a seam at angle 0. Faces: bottom
// cap, shaft side, top ring (with the groove's hole), groove outer wall,
// groove floor, groove inner wall, the top disc inside the groove. The
// tangent edges: the floor's two circles.
FixtureSolid append_grooved_shaft(gco_block* block, double rs, double l, double r1, double r2, double d);

// A box [-l, l]^3 with all twelve edges rounded with radius r (r < l): six
// planes, twelve quarter cylinders and eight sphere octants (surfaces of
// revolution about lines along z, their poles on the top and bottom
// faces' corners). Faces: the planes (x, y, z; minus then plus side), the
// cylinders, the octants. Every edge is tangent.
FixtureSolid append_rounded_box(gco_block* block, double l, double r);

// A block along x from 0 to w: bottom z = 0, front y = 0, top z = h, ends
// x = 0 and x = w (planes); its back a convex cylinder of radius rc (a
// surface of revolution about a line along x through (d - rc, h - r)) from
// the bottom up to (d, h - r), where a fillet of radius r (a rational
// quadratic psurface, u from the cylinder round to the top, v along x)
// takes over and meets the top at y = d - r. rc must exceed h - r. Faces:
// bottom, front, back (cylinder), top, fillet, left (x = 0), right. The
// tangent edges: the fillet's two long edges.
FixtureSolid append_cylinder_fillet_block(gco_block* block, double w, double d, double h, double r, double rc);

#endif
