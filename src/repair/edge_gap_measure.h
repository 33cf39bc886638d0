// Edge gap measurement: how far an edge curve lies from the surfaces of its
// one or two faces and how far those surfaces lie from each other along it,
// whether the edge is smooth, sharp or mixed (from the surface normals at the
// samples), and whether it runs along a boundary or an iso line of each
// surface's (u, v) domain.
//
// Continuity classes: 0 the normals are parallel within 1e-5 at every sample,
// 1 within 1e-4 but not everywhere within 1e-5, 2 sharp along the edge, 3
// mixed, 5 only one surface.
// Edge forms on a surface with range umin..umax, vmin..vmax: 0 nothing
// special (always on a plane), 1 along u = umin, 2 u = umax, 3 v = vmin, 4
// v = vmax, 5 an inner iso line of constant u, 6 of constant v. The iso value
// is the constant parameter of forms 1 to 6, 0 for form 0.
//
// Lengths are model units. A gap at or above the large-gap limit (0.1 mm in
// model units) is kept as measured and reported at the debug level.
#ifndef KW_REPAIR_EDGE_GAP_MEASURE_H
#define KW_REPAIR_EDGE_GAP_MEASURE_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// What check_edge_tolerances finds on one edge.
struct edge_gap_result {
    int32_t continuity = -1;   // class above
    int32_t form_a = 0;        // form on surface A
    int32_t form_b = 0;        // form on surface B (0 without one)
    double iso_a = 0;          // iso value of form A
    double iso_b = 0;          // iso value of form B
    double surface_gap = -1;   // largest distance between the feet on A and B (gap A with one surface)
    double gap_a = -1;         // largest distance from the curve to surface A
    double gap_b = -1;         // the same to surface B (0 without one)
    double uv_box[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // (u min, v min, u max, v max) of the samples on A, then on B
};

// Measures curve entity `curve` (conic, string or pcurve) between ends[0]
// and ends[1] (ends[1] <= ends[0]: the whole curve) against surface_a and,
// when surface_b is not negative, surface_b. 0 with *out filled; 10 when the
// work arrays cannot be allocated; 1 when no surface normal is found at the
// first sample, 2 at a later one; -1 when the curve cannot be evaluated or
// its points cannot be projected on a surface, or an id names nothing of the
// kind. On failure *out keeps its gaps and class as they were.
int check_edge_tolerances(gco_block* block, int32_t curve, int32_t surface_a, int32_t surface_b,
                          const double ends[2], edge_gap_result* out);

// The sample parameters of the curve between ends[0] and ends[1], as
// check_edge_tolerances uses them: per span between break values (a
// pcurve's distinct knots, a string's points, else the range) a fixed count,
// each end approached to within 1e-4 of its span with an extra sample near
// it; with an interval (ends[1] > ends[0]) the list then runs from exactly
// ends[0] to exactly ends[1] through the samples strictly between them. 0,
// or -1 for a curve without a range.
int edge_sample_parameters(gco_data* slots, int32_t curve, const double ends[2], std::vector<double>* params);

// The form of count curve points (3 doubles each) with their (u, v) on
// surface `surface` (2 doubles each) in the surface range {umin, vmin, umax,
// vmax}; tol is the length tolerance of the 3D check. 0 with *form and *iso.
int classify_edge_form(gco_data* slots, int32_t surface, const double* points, const double* uv, int32_t count,
                       const double range[4], double tol, int32_t* form, double* iso);

#endif
