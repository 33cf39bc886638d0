// Polynomial curves: a CATIA curve (types 3 and 203) is a chain of polynomial
// segments in the power basis of their own parameter t in [0, 1], limited by
// a start parameter in a first segment and an end parameter in a last one.
// dr_cat_curve raises all segments to the largest degree, converts them to
// Bezier control points and joins them into one GCO NURBS pcurve whose knots
// give each segment a parameter length chosen for smoothness; a B-spline
// description stored with the curve supplies its knot vector when it agrees.
//
// Curve layout of the xmat cells (word h: the h-th big-endian 16-bit word):
//   POSITION          CONTENT
//   word 0, word 1    first and last segment numbers F, L (1-based; L may
//                     exceed the segment count S on a closed curve)
//   cell 1, cell 2    start parameter t0 in F, end parameter t1 in L
//   word 12           number of segments S
//   cell 4 onward     segments: a header cell (word 0 its length in cells
//                     with the header, word 1 the coefficient count n), then
//                     n x, n y and n z coefficients, lowest power first
// Edges (edges_constraints.h) use the same head with two-cell segment headers.
//
// B-spline description (data sub-record 75; words and cells of its own):
//   word 0 LEN (cells), word 1 npt, word 2 ndeg, word 5 irat (3 polynomial),
//   word 8 itype (1 uniform: no knots stored), cell 3 vdeb, cell 4 vfin,
//   cells 5 onward the npt + ndeg + 1 knots when itype is not 1.
#ifndef KW_CATIA4_ELEMENTS_POLYNOMIAL_CURVES_H
#define KW_CATIA4_ELEMENTS_POLYNOMIAL_CURVES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "catia4/model/xmat.h"
#include "gco/objects/pcurve.h"

// Largest control point count of a GCO pcurve and psurface direction.
constexpr int32_t KW_MAX_POLES = 32767;
// Largest coefficient count of a segment or patch direction: the conversion
// to Bezier form grows with the cube of the degree, so a larger count (a
// damaged record) is refused.
constexpr int32_t KW_MAX_COEFFICIENTS = 64;

// Working arrays of the converters, kept from one element to the next (the
// readers run in one thread): array k (0 to 15) resized to n doubles, whose
// values are left over from earlier use (the caller writes every one).
// Throws std::bad_alloc when memory runs out.
double* scratch_array(int k, size_t n);

// The curve converter: model number (0: the B-spline description is not
// read), entity number, cells and the object place. 0, the result of
// trim_pcurve for a curve that wraps past its last segment, or -1.
int dr_cat_curve(int32_t model, int32_t jent, const XmatCell* xmat, int32_t cells, void** object);

// The cell of every segment header of a curve (header_cells 1) or edge
// (header_cells 2) layout, checked against the cells: false when S is not
// positive or a segment does not fit. max_count receives the largest
// coefficient count. coordinates: coefficient blocks per segment (0: 3 for
// the curve layout, 2 for the edge layout; a draw curve has 2 with one-cell
// headers).
bool locate_segments(const XmatCell* xmat, int32_t cells, int header_cells, std::vector<int32_t>* headers,
                     int32_t* max_count, int coordinates = 0);

// Limits of a curve or edge: b the 0-based index of the segment before the
// first one used, e the 1-based number of the last one used, t0 and t1.
// Result 1 when limited, 0 for the whole chain; -1 when F or L does not fit
// the segments. The negligible end-piece tests read the segment's own
// non-constant coefficients of the first two coordinates.
int get_curve_span(const XmatCell* xmat, int32_t cells, const std::vector<int32_t>& headers, int header_cells,
                   int32_t* b, int32_t* e, double* t0, double* t1);

// Plain conversion of H segments of degree p (p+1 coefficients per segment
// and coordinate) into control points (three doubles each, relative to the
// origin: the constant term of segment 0) and a knot vector with a knot of
// multiplicity p at every joint (N + p - 1 values). t0 (in segment first)
// and t1 (in segment last) are mapped into knot space. Tiny segments that
// carry on the incoming tangent line are dropped. poles needs (p H + 1) x 3
// doubles, knots p (H + 1). Result 0.
int poly_segments_to_poles(int32_t H, int32_t p, const double* x, const double* y, const double* z, double* t0,
                           double* t1, int32_t first, int32_t last, int32_t* npoles, double* poles, double origin[3],
                           double* knots);

// Bezier control points of one power-basis segment on [0, 1] (p+1
// coefficients per coordinate; the constant term taken relative to origin):
// P_j = sum_{k<=j} C(j,k) / C(p,k) a_k. out receives (p+1) x 3 doubles.
void power_to_bezier_poles(const double* x, const double* y, const double* z, int32_t p, const double origin[3],
                           double* out);

// C(j, k) / C(p, k), the weight of power k in Bezier control point j (k <= j <= p).
double bezier_weight(int32_t j, int32_t k, int32_t p);
// The (p+1) x (p+1) table of those weights, row j, 0 above the diagonal,
// kept for the run; null for a degree p outside 0 to KW_MAX_COEFFICIENTS - 1.
const double* bezier_weights(int32_t p);

// The B-spline description of an entity (data sub-record 75): its cells in
// file form (LEN cells, the header words exchanged when the description was
// stored in the other byte order). Status 0, or non-zero when it is missing or
// shorter than it states.
void read_bspline_block(int32_t jent, std::vector<unsigned char>* block, int32_t* status);

// The fields of a B-spline description.
struct BsplineDescription {
    int32_t len = 0, npt = 0, ndeg = 0, irat = 0, itype = 0;   // LEN, npt, ndeg, irat, itype
    double vdeb = 0.0, vfin = 0.0;                             // parameter range
    std::vector<double> knots;   // npt + ndeg + 1 values; empty when itype is 1 (uniform)
};
// Decodes the description that starts at cell `cell` of the block (a
// surface's V part follows its U part); false when npt or ndeg is below 1 or
// the knots run past the block.
bool decode_bspline_description(const std::vector<unsigned char>& block, int64_t cell, BsplineDescription* d);

// The entity's description parts (1 for a curve; U then V for a surface),
// each part following the knots of the one before. False when the entity has
// none or it cannot be decoded.
bool read_bspline_descriptions(int32_t jent, BsplineDescription* parts, int count);

// Every segment's coefficients into slot s m + k of the three arrays
// (m the largest count; missing powers 0).
void copy_curve_coefficients(const XmatCell* xmat, const std::vector<int32_t>& headers, int32_t m, double* x,
                             double* y, double* z);
// The same for segments of 2 or 3 coefficient blocks (one-cell headers); z
// is 0 for 2.
void copy_segment_coefficients(const XmatCell* xmat, const std::vector<int32_t>& headers, int32_t m,
                               int coordinates, double* x, double* y, double* z);

// Working arrays of a join of H segment slots of m coefficients (degree
// p = m - 1), in the scratch arrays 0 to 4: x, y and z hold the stored
// segments' coefficients (2 or 3 coordinates, copy_segment_coefficients),
// the slots past them repeating the first segments (a closed curve counted
// past its last segment); poles and knots have the room the joins need.
struct SegmentArrays {
    double *x = nullptr, *y = nullptr, *z = nullptr, *poles = nullptr, *knots = nullptr;
};
// False (logged) when memory runs out.
bool segment_arrays(const XmatCell* xmat, const std::vector<int32_t>& headers, int coordinates, int32_t H,
                    int32_t m, SegmentArrays* arrays);

// Control points and knots of H segment slots of degree p, t0 (in slot
// first) and t1 (in slot last) mapped into knot space: the
// continuity-optimising merge when `continuity` is set, else, or when the
// merge fails, poly_segments_to_poles.
void join_segments(int32_t H, int32_t p, const double* x, const double* y, const double* z, double* t0, double* t1,
                   int32_t first, int32_t last, bool continuity, int32_t* npoles, double* poles, double origin[3],
                   double* knots);
// The NURBS pcurve (code 702) of joined control points (weight 1) and knots
// (npoles + p - 1 values); null when a value is not a finite number or the
// pcurve cannot be made.
gco_pcurve* make_joined_pcurve(int32_t p, int32_t npoles, const double* poles, const double* knots,
                               const double origin[3], int trim_flag, const double extents[2]);

#endif
