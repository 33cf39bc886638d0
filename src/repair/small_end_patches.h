// Small end patches of NURBS psurfaces: a first or last knot span so narrow
// that its row (or column) of patches collapses onto the surface's boundary
// curve is trimmed away, so that the kernel gets no sliver of surface.
//
// Rows run in v, columns in u. In a direction of n control points, degree p
// and stored knots k (n + p - 1 values), the first span ends at k[p] and the
// last one starts at k[n - 2].
#ifndef KW_REPAIR_SMALL_END_PATCHES_H
#define KW_REPAIR_SMALL_END_PATCHES_H

struct gco_psurface;

// Trims collapsed end spans (within tolerance, a length) of a surface of
// form 'n', v first, then u on what the v trim left. A side is trimmed when
// its boundary row and its neighbour row agree within tolerance (the
// difference scaled by the span ratio), the surface points across its end
// span stay within tolerance of the boundary, and the surface is not
// collapsed along the whole direction. A trim that would leave no range, or
// that fails, leaves the surface as it was. Other forms are never changed.
// The caller sees a change in ncols or nrows.
void trim_small_end_patches(gco_psurface* surface, double tolerance);

#endif
