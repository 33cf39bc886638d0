// Surface C0 lines: what the edge (u,v) curve code needs to know once per
// call about the parameter space of a face's surface -- whether it is closed
// in u and in v, its (u,v) range, and the u and v values at which its knot
// vectors have an interior knot of full multiplicity (the surface may have a
// crease there, so a fitted (u,v) curve must be free to turn on such a line).
//
// Forms assumed: surface parameters and ranges as in geometry/surface_ranges.h;
// knots in the stored convention (c control points of degree d: c + d - 1
// values, the end values repeated d times). A u line is an interior distinct u
// knot (neither the first nor the last) whose multiplicity equals the u
// degree; likewise in v. Knot sources: a psurface's u and v knots; the
// generator of a tabulated cylinder or surface of revolution when that is a
// pcurve (u only). Forms other than NURBS carry the clamped uniform knots
// 0, 1, ..., c - d implicitly (geometry/uniform_knots.h). Other surfaces have
// no lines.
#ifndef KW_GEOMETRY_SURFACE_C0_LINES_H
#define KW_GEOMETRY_SURFACE_C0_LINES_H

#include <cstdint>

struct gco_data;

// The caller declares the record (as a rule as a local of one call) and owns
// it; only the two line arrays are allocated, and free_surface_c0_lines
// releases them.
struct surface_c0_lines {
    int32_t closed_u;     // 1 when the surface closes on itself in u; 0 otherwise or when closure is unknown
    int32_t closed_v;     // the same in v
    double uv_range[4];   // u_min, v_min, u_max, v_max; unset when closure is unknown
    int32_t nu_lines;     // intervals into which the u lines cut the u knot range; 0 without u lines, never 1
    int32_t nv_lines;     // the same for v
    double* u_lines;      // nu_lines + 1 values (first distinct u knot, the lines ascending, last distinct
                          // u knot); owned, present only when nu_lines > 1, else null
    double* v_lines;      // the same for v
    double u_line_tol;    // 2e-7 of (last - first distinct u knot) when u lines exist, else 0
    double v_line_tol;    // the same for v
};

// Fills the record for the surface entity in slot surface_id: the closure
// flags and range (unknown for a slot that holds no surface: both flags 0,
// the range not written, "Error in checking of surface for closed
// condition\n" at the error level), then the lines of each direction that has
// a knot source. A direction whose knots cannot be read, or whose line array
// cannot be allocated, is given no lines. Returns 0 always.
int prepare_edge_curve_data(gco_data* slots, int32_t surface_id, surface_c0_lines* record);

// Frees u_lines when nu_lines > 1 and v_lines when nv_lines > 1, then leaves
// the record without lines (counts 0, pointers null), so a second call does
// nothing. A null record is left alone.
void free_surface_c0_lines(surface_c0_lines* record);

#endif
