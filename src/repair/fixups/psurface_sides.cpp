/*
 * Computes the corner points of a control net in model space and supplies the small vector helpers
 * for points; these touch three coordinates only, so the weight that follows them in a control
 * point is left alone.
 */
#include "repair/fixups/psurface_sides.h"

int psurface_corner_points(const gco_psurface* surface, double corners[12]) {
    if (!surface || !surface->rows || surface->ncols < 1 || surface->nrows < 1) return -1;
    const int last_col = surface->ncols - 1;
    const int last_row = surface->nrows - 1;
    const double* points[4] = {surface->rows[0], surface->rows[0] + 4 * last_col, surface->rows[last_row],
                               surface->rows[last_row] + 4 * last_col};
    // All four are tested before the first write, which keeps corners untouched on failure.
    for (int k = 0; k < 4; ++k)
        if (!points[k]) return -1;
    for (int k = 0; k < 4; ++k) add_xyz(points[k], surface->origin, corners + 3 * k);
    return 0;
}

double add_xyz(const double a[3], const double b[3], double out[3]) {
    out[0] = a[0] + b[0];
    out[1] = a[1] + b[1];
    out[2] = a[2] + b[2];
    return out[2];
}

void copy_xyz(const double source[3], double destination[3]) {
    destination[0] = source[0];
    destination[1] = source[1];
    destination[2] = source[2];
}
