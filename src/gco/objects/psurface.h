// Psurface object of the GCO model: a Bezier, B-spline or NURBS patch, with
// its knot-line cache and the snapping of near-equal control-net coordinates.
//
// The control net is ncols x nrows points of four doubles (x, y, z, weight),
// row after row in one owned block; rows[r] points at the start of row r in
// that block. Knot vectors are kept only by the NURBS form, without their first
// and last value: degree u + ncols - 1 U knots, degree v + nrows - 1 V knots.
// The Bezier and B-spline forms run from 0 to ncols - degree u in u and from 0
// to nrows - degree v in v.
//
// Variadic arguments: "int" for every integer (shorts and chars promoted),
// "double" for every floating value; pointers as given.
#ifndef KW_GCO_OBJECTS_PSURFACE_H
#define KW_GCO_OBJECTS_PSURFACE_H

#include <cstdint>

struct gco_pcurve;

// One parameter direction of a knot-line cache. The geometry library fills it;
// this library only frees it.
struct knot_line_direction {
    int32_t count;          // number n of distinct knot values
    double* values;         // owned, the n distinct knot values
    int32_t* spans;         // owned span data of the builder
    double* params;         // owned, nslots parameters just inside the knots (and between them)
    int32_t nslots;         // number of entries of params and lines: n, or 2n when lines lie between knots too
    gco_pcurve** lines;     // owned, nslots iso-line pcurves, each null until built
    double* boxes;          // owned, null or 6 per slot: low x, y, z, high x, y, z of the line's points
    double** scan_blocks;   // owned, null or per slot null or the start search's bounds of the line's sample table
};

struct knot_line_cache {
    knot_line_direction u;   // knot lines of the u direction
    knot_line_direction v;   // knot lines of the v direction
    // Iso lines at held values that every query of a search samples alike
    // (u held in held_u, v held in held_v): params the held values, lines the
    // pcurves, nslots entries of which count are in use; values and spans
    // unused. They outlive a rebuild of u and v.
    knot_line_direction held_u;
    knot_line_direction held_v;
};

struct gco_psurface {
    int32_t gco_type;              // GCO type code, always 7
    char type;                     // 'z' Bezier, 's' B-spline, 'n' NURBS; 0 when empty
    int16_t udegree;               // degree in u
    int16_t vdegree;               // degree in v
    int16_t ncols;                 // control points per row (u direction)
    int16_t nrows;                 // number of rows (v direction)
    double spare;                  // kept and copied; every producer passes 0
    double** rows;                 // owned array of nrows pointers into the owned point block (rows[0] is the block); null when empty
    double* uknots;                // owned, NURBS only: udegree + ncols - 1 knots; else null
    double* vknots;                // owned, NURBS only: vdegree + nrows - 1 knots; else null
    double origin[3];              // origin offset
    int16_t uniform_u;             // 1 for a uniform knot vector in u
    int16_t uniform_v;             // 1 for a uniform knot vector in v
    int16_t rational;              // > 0 when the weights matter
    int16_t uclosed;               // closure flag in u
    int16_t vclosed;               // closure flag in v
    int16_t iges_type;             // IGES surface form number of the source
    int16_t planar;                // planarity flag
    int16_t degenerate_sides;      // cached q * 4 + p + 1 for the degenerate sides p in u, q in v; 0 when not known
    int16_t cache_field2;          // second geometry cache field; 0 at creation
    int16_t cache_field3;          // third geometry cache field; 0 at creation
    int16_t pdegen_code;           // partial-degeneracy code the CATIA surface reader sets and its dispatcher
                                   // consumes: 0 none, 5 a collapsed end strip, 6 a partially collapsed corner
    knot_line_cache* knot_lines;   // owned knot-line cache; null until the geometry library builds one
};

// Creation codes (the control points are ncols x nrows points of 4 doubles, row
// after row; every array is read, not kept):
//   0      empty psurface: type 0, every number 0, no arrays.
//   -1     default Bezier patch: type 'z', degrees 3 and 1, ncols 4, nrows 2,
//          row 0 (0,0,0) (1,1,0) (1,0,0) (1,-1,0), row 1 the same with z = 1,
//          weights 1.
//   800    B-spline (type 's'), 801 Bezier (type 'z'): (int udegree,
//          int vdegree, int ncols, int nrows, const double* points,
//          double spare); origin 0, flags 0, no knots.
//   802    NURBS (type 'n'): (int udegree, int vdegree, int ncols, int nrows,
//          const double* points, double spare, const double* uknots,
//          const double* vknots, const double* origin[3], int uniform_u,
//          int uniform_v, int rational, int uclosed, int vclosed,
//          int iges_type, int planar).
//   other  gco_error 2; the empty psurface is returned.
// Degrees and counts must lie in 1 to 32767 (gco_error 2 and null otherwise).
// A null array that the code needs: gco_error 7 and null. No memory: gco_error
// 6 and null.
gco_psurface* create_psurface(int code, ...);

// New psurface equal to the one in the holder, without its knot-line cache (the
// NURBS form keeps its three cache fields): an empty psurface for a source
// without rows. gco_error 4 and null for an unknown type letter; gco_error 1 and
// null for an empty holder or a failed copy.
gco_psurface* copy_psurface(gco_psurface** holder);

// Frees the point block, the knots, the row array, the knot-line cache and the
// psurface; sets the holder to null. gco_error 1 on an empty holder.
void free_psurface(gco_psurface** holder);

// Frees every direction's arrays and every built iso-line pcurve, then the
// record, and sets *cache to null. A null cache is left alone.
void free_knot_line_cache(knot_line_cache** cache);

// Frees one direction's arrays and its built iso-line pcurves and zeroes it.
void free_knot_line_direction(knot_line_direction* direction);

// Snaps near-equal coordinates of the control net: a coordinate that differs
// from its target by less than tolerance takes the target's value; corners
// first, then row 0 and column 0 from both ends, then every other row against
// its column-0 value and every other column against its row-0 value; x, y and
// z separately. The iso lines and curves kept for inversion are released,
// as the net they describe changes. An empty psurface is left alone.
void clean_small_values(gco_psurface* surface, double tolerance);

#endif
