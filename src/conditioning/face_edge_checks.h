// The edge section of the face structure report and its measures: how far
// an edge's 3D curve strays from the face's surface along its (u, v) curve,
// and whether a pcurve's tangents line up at its breakpoints.
#ifndef KW_CONDITIONING_FACE_EDGE_CHECKS_H
#define KW_CONDITIONING_FACE_EDGE_CHECKS_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_face;
struct gco_pcurve;

// What the face structure report hands to the edge section of one face: the
// face, its base surface and what the report found of it, and the chain
// points of the current domain, which the section moves from edge to edge.
struct face_edge_report {
    gco_block* block = nullptr;
    const gco_face* face = nullptr;
    int32_t face_id = -1;          // slot of the face; -1 for a face object given alone
    int32_t total_uses = 0;        // entries of the face's per-use arrays (sum of its domains' counts)
    int32_t surf = -1;             // the base surface's GCO id
    bool surface_usable = false;   // surf is a slot of the block holding an object
    int surface_type = 0;          // its entity type (0 when not usable)
    int mode = 0;                  // report mode (face_report.h)
    double tol = 0.0;              // report tolerance, model units
    double surf_range[4] = {0, 0, 0, 0};   // surface range {umin, vmin, umax, vmax}
    int32_t u_code = 0;            // degenerate sides of a psurface (0 none, 1 min, 2 max, 3 both)
    int32_t v_code = 0;
    double degen_min[3] = {0, 0, 0};   // the psurface's point of a minimum side
    double degen_max[3] = {0, 0, 0};   // and of a maximum side
    double chain_2d[2] = {0, 0};   // end of the previous edge's (u, v) curve
    double chain_3d[3] = {0, 0, 0};   // end of the previous edge's 3D curve
};

// The edge section of face use `index` (counted over all domains from 0),
// numbered `counter` within its domain: its (u, v) curve, 3D curve and
// vertices against each other and the surface, at the info level. Moves the
// chain points to the ends of this edge's curves.
void report_face_edge(face_edge_report* report, int32_t index, int32_t counter);

// The end of the 3D curve of face use `index` as it follows the use's (u, v)
// curve: a vertex loop's vertex, or the end of the edge's curve (its start
// when the use runs against it). 0 with end written; -1 for a use without 3D
// geometry or one that cannot be read (a curve of an unknown type or kind is
// named at the info level).
int face_use_3d_end(const face_edge_report* report, int32_t index, double end[3]);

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
