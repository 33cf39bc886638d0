// The edge section of the face structure report and its measures: how far
// an edge's 3D curve strays from the face's surface along its (u, v) curve,
// and whether a pcurve's tangents line up at its breakpoints.
#ifndef KW_CONDITIONING_FACE_EDGE_CHECKS_H
#define KW_CONDITIONING_FACE_EDGE_CHECKS_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_face;
struct gco_pcurve;

// 1 when the pcurve has a breakpoint whose tangents do not line up within
// tol, else 0.
int check_pcurve_breakpoint_tangency(const gco_pcurve* pcurve, double tol);

// The largest deviation between the surface point of edge `edge` (counted
// over all the face's domains from 0) along its (u, v) curve and the edge's
// 3D curve: the deviation, the 3D point, the 2D and 3D parameters, the
// distance from the surface, the (u, v) and the surface point there. 0 when
// computed; -2 when the edge has no (u, v) curve; -1 when an evaluation or a
// projection fails.
int max_deviation_from_surface_curve(gco_block* block, const gco_face* face, int32_t edge, double tol,
                                     double* deviation, double point[3], double* param_2d, double* param_3d,
                                     double* surface_distance, double uv[2], double surface_point[3]);

// The largest distance from the face's surface of edge `edge`'s 3D curve:
// the 3D point, its parameter, the deviation, the (u, v) and the surface
// point there. 0 when computed; -2 when the edge has no 3D edge entity (id
// below 1); -1 when an evaluation or a projection fails.
int max_deviation_from_surface(gco_block* block, const gco_face* face, int32_t edge, double tol, double point[3],
                               double* param, double* deviation, double uv[2], double surface_point[3]);

#endif
