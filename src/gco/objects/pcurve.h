// Pcurve object of the GCO model: a Bezier, B-spline or NURBS curve, used as a
// 3D curve and as the (u, v) trimming curve of a face's edge uses.
//
// Control points are stored as four doubles each (x, y, z, weight w; w is 1
// for non-rational curves). The knot vector is stored without its first and
// last value: npoints + degree - 1 knots. The Bezier and B-spline forms carry
// the clamped integer vector of make_clamped_knots (math/bspline_basis.h):
// degree 2 with 5 points gives 0 0 1 2 3 3, and the parameter runs from 0 to
// npoints - degree.
//
// The sample table is built by the geometry library on demand; copies never
// carry it and any change of the curve drops it (free_pcurve_data).
//
// Variadic arguments: "int" for every integer (shorts and chars promoted),
// "double" for every floating value; pointers as given.
#ifndef KW_GCO_OBJECTS_PCURVE_H
#define KW_GCO_OBJECTS_PCURVE_H

#include <cstdint>

// Sample table of a pcurve: points and first derivatives at the distinct knots
// and at refining parameters between them, which the point inversion of the
// geometry library starts from (geometry/pcurve_sample_table.h builds it).
// This library only frees it.
struct pcurve_sample_table {
    int32_t ndistinct;          // number of distinct knot values
    double* distinct_knots;     // owned, ndistinct distinct knot values, ascending
    int32_t* knot_mults;        // owned, ndistinct multiplicities within the stored knots
    int32_t nsamples;           // number of samples
    double* sample_params;      // owned, nsamples sample parameters, ascending; may be distinct_knots itself
    double* samples;            // owned, 6 doubles per sample: point (origin included), first derivative
    int32_t npieces;            // number of Bezier pieces; 0 until the point inversion's global check makes them
    double* pieces;             // owned, null until made: per non-empty knot span of the domain, 8 doubles
                                // (start and end parameter, the box of its Bezier points: low x, y, z, high
                                // x, y, z), then per span its p + 1 homogeneous Bezier points (w x, w y, w z,
                                // w), origin left out, then the boxes (6 doubles) of blocks of 4 spans
};

// The members are ordered so that the padding stays small (104 bytes on 64-bit
// targets): a model read makes one pcurve per face edge and per 3D edge curve.
struct gco_pcurve {
    int32_t gco_type;               // GCO type code, always 6
    char type;                      // 'z' Bezier, 's' B-spline, 'n' NURBS; 0 when empty
    int16_t degree;                 // polynomial degree
    int16_t npoints;                // number of control points
    int16_t trim_flag;              // 1 when the curve is trimmed to extents
    double* points;                 // owned, npoints x (x, y, z, w); null when empty
    double* knots;                  // owned, npoints + degree - 1 knots (first and last left out); null when empty
    double origin[3];               // origin offset of the curve; 0 unless given
    double extents[2];              // start and end parameter of the curve in use
    int16_t uniform;                // 1 for a uniform knot vector
    int16_t rational;               // > 0 when the weights matter
    int16_t closed;                 // closure flag
    int16_t iges_type;              // IGES curve form number of the source
    int16_t planar;                 // planarity flag
    uint16_t link1_low;             // face edge (u,v) curve: low 16 bits of its surface's GCO id; else 0
    uint16_t link2_low;             // face edge (u,v) curve: low 16 bits of its 3D curve's GCO id (0 none)
    int16_t link1_high;             // high half of the surface link (id / 65536 above 65535, else 0)
    int16_t link2_high;             // high half of the 3D curve link
    int32_t work;                   // 0; not used by this library
    pcurve_sample_table* samples;   // owned sample table, null until the geometry library builds one
};
static_assert(sizeof(void*) != 8 || sizeof(gco_pcurve) == 104, "gco_pcurve has grown holes");

// Creation codes (every array is read, not kept):
//   0      empty pcurve: type 0, every number 0, no arrays.
//   -1     default Bezier: type 'z', degree 2, npoints 4, control points
//          (0,0,0,1) (1,1,0,1) (1,0,0,1) (1,-1,0,1), no knot array.
//   700    B-spline (type 's'), 701 Bezier (type 'z'): (int degree,
//          int npoints, const double* points[4 npoints]); clamped knots,
//          origin 0, trim flag 0, extents 0 to the last knot, flags 0.
//   702    NURBS (type 'n'): (int degree, int npoints, const double*
//          points[4 npoints], const double* knots[npoints + degree - 1],
//          const double* origin[3], int trim_flag, const double* extents[2],
//          int uniform, int rational, int closed, int iges_type, int planar).
//          extents from the argument when trim_flag is 1, else the first and
//          last knot (the extents pointer may then be null).
// Every code leaves the link fields 0.
//   other  gco_error 2; the empty pcurve is returned.
// degree and npoints must lie in 1 to 32767 (gco_error 2 and null otherwise).
// A null array that the code needs: gco_error 7 and null. No memory: gco_error
// 6 and null.
gco_pcurve* create_pcurve(int code, ...);

// Straight (u, v) line from (u0, v0) to (u1, v1): degree 1, points (u0, v0, 0, 1)
// and (u1, v1, 0, 1), knots 0 and 1, extents 0 to 1, iges_type 1. Stored in *out
// (when out is not null) and returned; null when it cannot be made.
gco_pcurve* create_uv_line(double u0, double v0, double u1, double v1, gco_pcurve** out);

// New pcurve equal to the one in the holder, without its sample table: an empty
// pcurve for a source without control points; a NURBS source copied field by
// field; a B-spline or Bezier rebuilt from degree, npoints and points (clamped
// knots, untrimmed, origin 0). Every form keeps its four link fields. gco_error 4 and null for an unknown type letter;
// gco_error 1 and null for an empty holder or a failed copy.
gco_pcurve* copy_pcurve(gco_pcurve** holder);

// Frees the control points, the knots, the sample table and the pcurve; sets
// the holder to null. gco_error 1 on an empty holder.
void free_pcurve(gco_pcurve** holder);

// Frees a sample table's arrays (the sample parameters only when they are not
// the distinct knots array) and the table, and sets *table to null. A null table is
// left alone.
void free_pcurve_data(pcurve_sample_table** table);

#endif
