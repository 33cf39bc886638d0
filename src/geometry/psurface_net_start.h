// Start point of the point inversion onto a psurface from its control net:
// for nets of degree 1 in both directions the net is the surface, so the
// projection of the point onto its edges, cells, creases and vertices is
// already close to the answer.
//
// Forms assumed (gco_psurface, gco/objects/psurface.h): control point
// P[q][k] = rows[q][4k .. 4k + 2] relative to origin; row edges run from
// P[q][k] to P[q][k + 1], column edges from P[q][k] to P[q + 1][k], both
// indexed q ncols + k. Each edge gets a class, 0 when the point projects
// before its start, 1 onto it, 2 beyond its end, and the parameter t of the
// projection (0 .. 1):
//
//      P[q+1][k] ---- top row edge ---- P[q+1][k+1]
//          |                                |
//    left column edge     cell (q, k)   right column edge
//          |                                |
//      P[q][k] ----- bottom row edge ---- P[q][k+1]
//
// A control point's parameters come from the inversion's knot arrays Ku, Kv
// (surface_newton.h): the working state of the psurface must be open.
#ifndef KW_GEOMETRY_PSURFACE_NET_START_H
#define KW_GEOMETRY_PSURFACE_NET_START_H

struct gco_psurface;

// Start (u, v) of the inversion of P from the control net: the nearest of the
// bilinear cell points, the feet on convex creases and on the boundary rows
// and columns, and the interior vertices beyond which P lies; the nearest
// control point when none of them is within 1000 units. Rational nets, and
// nets that are neither of degree 1 in both directions nor at least three
// times as many points as their degree in each direction, are handed to
// psurface_iso_start_point (its distance dropped). Returns 0 with a start; -1
// when nothing lies within 1000 units, the net cannot be read or has more
// than 2^24 points (the search's working arrays), or no working state is open.
int psurface_net_start_point(const double P[3], gco_psurface* surface, double* u, double* v);

#endif
