// The knot vectors a psurface is evaluated, cut and measured on, and the check
// that its control net can be read.
//
// Forms assumed (gco_psurface, gco/objects/psurface.h; stored knots as in
// math/bspline_basis.h): form 'n' keeps udegree + ncols - 1 u knots and
// vdegree + nrows - 1 v knots; forms 's' and 'z' keep none and stand for the
// clamped integer knots of make_clamped_knots, 0 (degree times), 1, ...,
// count - degree (degree times). Control point P[r][c] (row r = v index,
// column c = u index) is rows[r][4c .. 4c + 3]: x, y, z relative to origin,
// then the weight.
#ifndef KW_GEOMETRY_PSURFACE_KNOTS_H
#define KW_GEOMETRY_PSURFACE_KNOTS_H

#include <cstdint>
#include <vector>

struct gco_psurface;

// True when the psurface's net can be read: rows present with every row
// pointer set, degrees at least 1, ncols >= udegree + 1 and
// nrows >= vdegree + 1. Says nothing of the form or the knots.
bool psurface_net_ok(const gco_psurface* surface);

// Knot vectors of both directions: the surface's own or clamped ones held here.
struct psurface_knot_view {
    const double* u = nullptr;     // u knots used (udegree + ncols - 1)
    int32_t nu = 0;                // their count
    const double* v = nullptr;     // v knots used (vdegree + nrows - 1)
    int32_t nv = 0;                // their count
    std::vector<double> clamped_u; // clamped u knots when the view made them
    std::vector<double> clamped_v; // clamped v knots when the view made them

    psurface_knot_view() = default;
    // u and v may point into the view's own vectors: not copied.
    psurface_knot_view(const psurface_knot_view&) = delete;
    psurface_knot_view& operator=(const psurface_knot_view&) = delete;
};

// Fills the view: form 'n' points at uknots and vknots (which must be
// present); forms 's' and 'z', or any form when always_clamped is true, get
// clamped vectors. Returns 0; -1 when the net cannot be read
// (psurface_net_ok), form 'n' lacks a knot array, or the form is another
// letter (unless always_clamped).
int psurface_knot_view_init(const gco_psurface* surface, bool always_clamped, psurface_knot_view* view);

#endif
