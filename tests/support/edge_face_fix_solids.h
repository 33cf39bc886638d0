// Test helper: fixture solids for the solid fix's edge and face passes, each
// built exact and then spoilt in one way that a pass repairs: a box whose
// side plane is tilted (sharp edges and corners off one surface), a plate
// with a cylinder boss whose circular edge lies off the plate (a B-spline
// curve where the exact edge is a circle), and a psurface face whose loop
// runs out and back along an iso line (a spike of two edges). Slot 0 of an
// empty block receives a point first (id 0 means "none").
#ifndef KW_TESTS_SUPPORT_EDGE_FACE_FIX_SOLIDS_H
#define KW_TESTS_SUPPORT_EDGE_FACE_FIX_SOLIDS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "support/brep_test_solids.h"

// The cube of append_test_cube (side size, corner at the origin, a closed
// B-rep solid) with the plane of its face x = size turned by `tilt` radians
// about the line y = size / 2, z = size / 2 in that face: the face's four
// edges and its four corners now lie up to tilt * size / 2 off it. The
// vertices and edge curves stay where the exact cube has them.
struct TiltedBox {
    TestSolid solid;
    int32_t tilted = -1;   // the turned plane
};
TiltedBox append_tilted_side_box(gco_block* block, double size, double tilt);

// A square plate [-p, p] x [-p, p] x [0, t] with a cylinder boss of radius
// b about the z axis from the plate's top up to z = t + h: the boss side a
// surface of revolution of the line from (b, 0, t) to (b, 0, t + h) with a
// seam at angle 0, the boss top a plane disc. The circle where the boss
// meets the plate is a rational B-spline curve (the exact circle's, from
// conic_to_nurbs_pcurve) moved up by `lift` off the plate; its vertex
// (b, 0, t) stays on the exact circle. Faces: bottom, top (with the boss's
// hole), front (y = -p), right, back, left, boss side, boss top. A closed
// B-rep solid.
struct PcurveBossPlate {
    TestSolid solid;
    int32_t circle_edge = -1;   // the lifted edge between plate and boss
    int32_t plate_top = -1;     // the plate's top plane
    int32_t boss_side = -1;     // the boss side surface of revolution
};
PcurveBossPlate append_pcurve_boss_plate(gco_block* block, double p, double t, double b, double h, double lift);

// A bilinear psurface face S(u, v) = (s u, s v, z u v) over the unit square
// (open solid, one face), its loop along the boundary with a spike of two
// straight edges up the iso line u = 0.5 from c = S(0.5, 0) to the tip
// g = S(0.5, depth) and back to a second vertex at c. Loop: A c, c g (the
// spike), g c', c' B, B D, D C, C A with A = S(0, 0), B = S(1, 0), C = S(0,
// 1), D = S(1, 1). The face's (u, v) curves are made.
struct SpikePsurfaceFace {
    TestSolid solid;
    int32_t face = -1;
    int32_t surface = -1;
    int32_t spike[2] = {-1, -1};   // the edges c g and g c'
    int32_t tip = -1;              // vertex g
    int32_t feet[2] = {-1, -1};    // the vertices c and c'
};
SpikePsurfaceFace append_spike_psurface_face(gco_block* block, double s, double z, double depth);

#endif
