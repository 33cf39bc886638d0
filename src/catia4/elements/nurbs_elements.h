// NURBS curves (type 46) and NURBS surfaces (type 47): the element's data
// sub-records, read straight from the model, become a GCO NURBS pcurve or
// psurface in the next free slot. Also the knot check that the polynomial
// curve and surface readers share.
//
// Curve, data sub-record 2 (16-bit integers big-endian; doubles in the
// model's form; offsets after the 8-byte sub-record header):
//   OFFSET                    SIZE   DESCRIPTION
//   4                         2      degree p
//   6                         2      number of distinct knots r
//   8                         2      number of control points n
//   14                        2      rational index (1 rational; reported only)
//   16                        24n    control points x, y, z
//   16+24n                    2r     knot multiplicities, padded to 8 bytes
//   16+24n+8((r+3)/4)         8r     distinct knot values
//   then                      8n     weights
// Curve, data sub-record 3: initial parameter at 8, final parameter at 16.
// Surface, data sub-record 2:
//   4 U degree, 6 V degree, 8 distinct U knots ru, 10 distinct V knots rv,
//   12 U control points nu, 14 V control points nv, 20 rational index,
//   24 the nu x nv points (point (i, j) is number i nv + j), then the U
//   multiplicities (padded) and ru U knots, the V multiplicities (padded) and
//   rv V knots, and the nu x nv weights.
// Surface, data sub-record 3: U start, U end, V start, V end at 8, 16, 24, 32.
//
// The distinct knots are expanded by their multiplicities into the clamped
// vector of n + p + 1 values; a record whose multiplicities do not add up to
// that, or whose counts do not fit its length, is refused.
#ifndef KW_CATIA4_ELEMENTS_NURBS_ELEMENTS_H
#define KW_CATIA4_ELEMENTS_NURBS_ELEMENTS_H

#include <cstdint>
#include <vector>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

constexpr int32_t KW_NURBS_INVALID = 4508;   // both degrees of a surface are 0

// Read into slots[*count] with its header, ids, TAG (options cnode and
// ppoint) and COLOUR; *count advances. 0, also when the curve or surface
// mask is off and nothing is made; -1 on failure (slot count unchanged).
int dr_cat_nurbs_curve(int32_t model, int32_t jent, int32_t type, int32_t layer, int32_t colour, int32_t shown,
                       ReadIdMap gco_ids, int32_t* count, gco_data* slots);
int dr_cat_nurbs_surface(int32_t model, int32_t jent, int32_t type, int32_t layer, int32_t colour, int32_t shown,
                         ReadIdMap gco_ids, int32_t* count, gco_data* slots);
// The curve's GCO NURBS pcurve as dr_cat_nurbs_curve makes it, without a
// slot, header or attributes (the face reader takes it as an edge's
// geometric curve): null when the data cannot be read or its knots are not
// clamped (with the error line of that check).
struct gco_pcurve;
gco_pcurve* make_nurbs_curve_pcurve(int32_t jent);
// Puts the curve into the slot under a new pcurve header (creation code 600,
// the layer, the shown and usage flags): 0, or -1 with the curve freed when
// no header can be had.
int put_nurbs_pcurve_in_slot(gco_data& slot, gco_pcurve* curve, int32_t layer, char shown, char usage);

// A NURBS description as read: degrees, counts, points (x, y, z), weights,
// expanded knot vectors, parameter range.
struct NurbsData {
    int32_t degree_u = 0, degree_v = 0;    // the curve uses degree_u
    int32_t count_u = 0, count_v = 0;      // control points; count_v 1 for a curve
    int32_t distinct_u = 0, distinct_v = 0;
    int32_t rational = 0;                  // rational index (reported only)
    std::vector<double> points;            // count_u count_v x 3, in file order
    std::vector<double> weights;           // count_u count_v
    std::vector<int32_t> mults_u, mults_v; // multiplicities of the distinct knots
    std::vector<double> knots_u, knots_v;  // expanded: count + degree + 1 values
    double range[4] = {0, 0, 0, 0};        // start, end (U), start, end (V)
};
// Status 0, the status of the sub-record read, 1992 for a record whose
// counts do not fit, or 4508 (surface degrees both 0).
void read_nurbs_curve_header(int32_t jent, NurbsData* data, int32_t* status);
void read_nurbs_curve_data(int32_t jent, NurbsData* data, int32_t* status);
void read_nurbs_surface_header(int32_t jent, NurbsData* data, int32_t* status);
void read_nurbs_surface_data(int32_t jent, NurbsData* data, int32_t* status);

// With a full knot vector (n + p + 1 values): 0 and its n + p - 1 inner values
// in output when its first and last p + 1 values agree within 1e-5, else -1.
// Without one (null): the uniform inner vector from a to b. -1 also when
// n <= p.
int check_clamped_knots(int32_t p, int32_t n, double a, double b, const double* knots, double* output);

#endif
