// Bow-tie psurfaces: a psurface whose control net collapses to one point
// along an interior knot line is pinched there; the kernel refuses it,
// although a face on it usually lies on one side of the pinch. The surface
// is cut at the pinch, keeping the side the face lies on.
//
// Distinct knots: a NURBS psurface's own stored knots merged (merge_knots);
// other kinds the uniform knots 0, 1, ... with the degree as multiplicity at
// both ends. The control column of a distinct u knot is the sum of the
// multiplicities of the knots before it (the row of a v knot alike). A
// column is collapsed when each row's point in it equals row 0's within the
// tolerance in x, y and z; a row when each of its points equals its first.
#ifndef KW_REPAIR_BOW_TIE_SURFACES_H
#define KW_REPAIR_BOW_TIE_SURFACES_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_psurface;

// Looks for a pinch: in u, the first interior knot whose column is collapsed
// and is followed, among the later interior knots, by an open column; in v,
// the first interior knot whose row is collapsed with every later interior
// row collapsed too. At most one of *in_u and *in_v becomes 1, with the knot
// in *knot; both 0 when nothing is found (also for a net too small for its
// degree).
void find_bow_tie_degeneracy(const gco_psurface* surface, double tolerance, int32_t* in_u, int32_t* in_v,
                             double* knot);

// Cuts every pinched psurface of the solid's faces at its pinch when the face
// lies wholly on one side (to [pinch, face max] or [face min, pinch]); a face
// across the pinch leaves it. Tolerance 1e-5 mm. A failed trim is written to
// the progress file and passed over. 0.
int trim_bow_tie_degenerate_surfaces(gco_block* block, int32_t solid);

#endif
