// Psurface object: create, copy and free, the knot-line cache release and the
// snapping of near-equal control-net coordinates.
#include "gco/objects/psurface.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"

// Builds, copies and frees surfaces made of a grid of four-double control points, and snaps nearly
// equal coordinates of that grid together. Creation puts the net in one block with a row pointer
// array over it, and copying feeds that block back through creation. A surface may also own a
// cache of knot-line data, which is released with it and whenever the snapping is about to change
// the net. Degrees and net sizes are kept in 16-bit fields, so they are checked against this limit
// before they are stored.
constexpr int max_int16 = 32767;

// Serves both free_psurface and a failed create_psurface, so each pointer may still be null.
static void free_psurface_arrays(gco_psurface* surface) {
    // rows[0] is the start of the single block holding the whole net. The other row pointers point
    // into it and must not be freed, and it has to go before the array that holds it.
    if (surface->rows) std::free(surface->rows[0]);
    std::free(surface->rows);
    std::free(surface->uknots);
    std::free(surface->vknots);
    surface->rows = nullptr;
    surface->uknots = surface->vknots = nullptr;
    free_knot_line_cache(&surface->knot_lines);
}

// The lower bound keeps the allocations non-empty, and the upper one makes the casts to int16_t
// lossless.
static bool valid_count(int value) { return value >= 1 && value <= max_int16; }

// Allocates the point block and the row array and copies the net. 0, or the
// gco_error code of the failure.
static int fill_net(gco_psurface* surface, int udegree, int vdegree, int ncols, int nrows, const double* points) {
    if (!valid_count(udegree) || !valid_count(vdegree) || !valid_count(ncols) || !valid_count(nrows))
        return GCO_ERR_BAD_CREATE;
    // A control point takes four doubles, so 4 columns give 16 doubles per row and 2 rows give a
    // block of 32.
    size_t row_doubles = static_cast<size_t>(ncols) * 4;
    auto block = static_cast<double*>(gco_calloc(row_doubles * static_cast<size_t>(nrows), sizeof(double)));
    if (!block) return GCO_ERR_NO_MEMORY;
    surface->rows = static_cast<double**>(gco_calloc(static_cast<size_t>(nrows), sizeof(double*)));
    if (!surface->rows) {
        // The surface does not point to the block yet, so free_psurface_arrays could not release
        // it.
        std::free(block);
        return GCO_ERR_NO_MEMORY;
    }
    std::memcpy(block, points, row_doubles * static_cast<size_t>(nrows) * sizeof(double));
    // For 4 columns, row 1 starts at block + 16. The rows must stay contiguous because
    // copy_psurface passes rows[0] as the flat list of points.
    for (int r = 0; r < nrows; ++r) surface->rows[r] = block + row_doubles * static_cast<size_t>(r);
    surface->udegree = static_cast<int16_t>(udegree);
    surface->vdegree = static_cast<int16_t>(vdegree);
    surface->ncols = static_cast<int16_t>(ncols);
    surface->nrows = static_cast<int16_t>(nrows);
    return 0;
}

static double* copy_doubles(const double* source, size_t count) {
    auto copy = static_cast<double*>(gco_calloc(count, sizeof(double)));
    if (copy) std::memcpy(copy, source, count * sizeof(double));
    return copy;
}

// Failures in the switch set status and break instead of returning, so va_end runs on each path
// and one cleanup below covers partly built surfaces.
gco_psurface* create_psurface(int code, ...) {
    auto surface = static_cast<gco_psurface*>(gco_calloc(1, sizeof(gco_psurface)));
    if (!surface) {
        gco_error(GCO_ERR_NO_MEMORY, "create_psurface");
        return nullptr;
    }
    surface->gco_type = GCO_PSURFACE;
    int status = 0;
    va_list args;
    va_start(args, code);
    // The code is compared as a full int, without a cut to 16 bits.
    switch (code) {
        case 0:
            break;
        case -1: {
            // Two rows of four points (x, y, z, fourth value 1): the same curve points at z 0 and
            // at z 1.
            static const double points[32] = {0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 1, -1, 0, 1,
                                              0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, -1, 1, 1};
            status = fill_net(surface, 3, 1, 4, 2, points);
            if (status == 0) surface->type = 'z';
            break;
        }
        case 800:
        case 801:
        case 802: {
            // The arguments have no type checks and must be read in exactly this order; changing
            // it here means changing the calls in copy_psurface as well.
            int udegree = va_arg(args, int);
            int vdegree = va_arg(args, int);
            int ncols = va_arg(args, int);
            int nrows = va_arg(args, int);
            const double* points = va_arg(args, const double*);
            // This must be passed as a double; an int literal such as 0 in its place would be
            // undefined behaviour.
            surface->spare = va_arg(args, double);
            const double* uknots = nullptr;
            const double* vknots = nullptr;
            const double* origin = nullptr;
            if (code == 802) {
                uknots = va_arg(args, const double*);
                vknots = va_arg(args, const double*);
                origin = va_arg(args, const double*);
                // The flags travel as int, since a short is promoted when passed through the
                // ellipsis.
                surface->uniform_u = static_cast<int16_t>(va_arg(args, int));
                surface->uniform_v = static_cast<int16_t>(va_arg(args, int));
                surface->rational = static_cast<int16_t>(va_arg(args, int));
                surface->uclosed = static_cast<int16_t>(va_arg(args, int));
                surface->vclosed = static_cast<int16_t>(va_arg(args, int));
                surface->iges_type = static_cast<int16_t>(va_arg(args, int));
                surface->planar = static_cast<int16_t>(va_arg(args, int));
                if (!uknots || !vknots || !origin) {
                    status = GCO_ERR_NULL_POINTER;
                    break;
                }
            }
            if (!points) {
                status = GCO_ERR_NULL_POINTER;
                break;
            }
            // The counts are validated in here, so the knot lengths below are computed from values
            // of at least 1.
            status = fill_net(surface, udegree, vdegree, ncols, nrows, points);
            if (status != 0) break;
            if (code == 802) {
                // The knot arrays hold degree + count - 1 values: degree 3 with 4 columns reads 6
                // knots, and the caller's array must have that many.
                surface->uknots = copy_doubles(uknots, static_cast<size_t>(udegree + ncols - 1));
                surface->vknots = copy_doubles(vknots, static_cast<size_t>(vdegree + nrows - 1));
                if (!surface->uknots || !surface->vknots) {
                    status = GCO_ERR_NO_MEMORY;
                    break;
                }
                std::memcpy(surface->origin, origin, sizeof surface->origin);
            }
            surface->type = code == 800 ? 's' : code == 801 ? 'z' : 'n';
            break;
        }
        default:
            // status stays 0, so the error is reported but the empty surface is still returned.
            gco_error(GCO_ERR_BAD_CREATE, "create_psurface");
            break;
    }
    va_end(args);
    if (status != 0) {
        gco_error(status, "create_psurface");
        free_psurface_arrays(surface);
        std::free(surface);
        return nullptr;
    }
    return surface;
}

gco_psurface* copy_psurface(gco_psurface** holder) {
    if (check_gco_pointer(GCO_PSURFACE, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_psurface");
        return nullptr;
    }
    const gco_psurface* s = *holder;
    gco_psurface* copy = nullptr;
    // A surface this check reports as 0 is copied as an empty one, before its type and rows are
    // looked at.
    if (check_null_structure(GCO_PSURFACE, holder) == 0) {
        copy = create_psurface(0);
    } else {
        const int udegree = s->udegree, vdegree = s->vdegree, ncols = s->ncols, nrows = s->nrows;
        switch (s->type) {
            case 'n':
                // The flags are widened to int to match what the va_arg reads expect. The
                // knot-line cache is not passed on, so the copy starts without one.
                copy = create_psurface(802, udegree, vdegree, ncols, nrows, s->rows[0], s->spare, s->uknots,
                                       s->vknots, s->origin, static_cast<int>(s->uniform_u),
                                       static_cast<int>(s->uniform_v), static_cast<int>(s->rational),
                                       static_cast<int>(s->uclosed), static_cast<int>(s->vclosed),
                                       static_cast<int>(s->iges_type), static_cast<int>(s->planar));
                // Code 802 has no arguments for these three fields, so they are carried over after
                // creation.
                if (copy) {
                    copy->degenerate_sides = s->degenerate_sides;
                    copy->cache_field2 = s->cache_field2;
                    copy->cache_field3 = s->cache_field3;
                }
                break;
            case 's':
            case 'z':
                // A surface made with code -1 has type 'z' and is therefore copied through 801.
                copy = create_psurface(s->type == 's' ? 800 : 801, udegree, vdegree, ncols, nrows, s->rows[0],
                                       s->spare);
                break;
            default:
                gco_error(GCO_ERR_BAD_COPY, "copy_psurface");
                return nullptr;
        }
    }
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_psurface");
    return copy;
}

void free_psurface(gco_psurface** holder) {
    // A failed check returns with the object and the holder untouched.
    if (check_gco_pointer(GCO_PSURFACE, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_psurface");
        return;
    }
    free_psurface_arrays(*holder);
    std::free(*holder);
    *holder = nullptr;
}

void free_knot_line_direction(knot_line_direction* direction) {
    if (!direction) return;
    // The lines are objects of their own and go through free_pcurve; empty slots are skipped.
    // nslots is the length of both lines and scan_blocks, so it must stay valid until both loops
    // are done, and the reset comes last.
    if (direction->lines) {
        for (int32_t i = 0; i < direction->nslots; ++i)
            if (direction->lines[i]) free_pcurve(&direction->lines[i]);
        std::free(direction->lines);
    }
    std::free(direction->values);
    std::free(direction->spans);
    std::free(direction->params);
    std::free(direction->boxes);
    if (direction->scan_blocks) {
        for (int32_t i = 0; i < direction->nslots; ++i) std::free(direction->scan_blocks[i]);
        std::free(direction->scan_blocks);
    }
    *direction = knot_line_direction{};
}

void free_knot_line_cache(knot_line_cache** cache) {
    if (!cache || !*cache) return;
    // The four directions are embedded in the cache, so their contents must be released before the
    // cache itself.
    free_knot_line_direction(&(*cache)->u);
    free_knot_line_direction(&(*cache)->v);
    free_knot_line_direction(&(*cache)->held_u);
    free_knot_line_direction(&(*cache)->held_v);
    std::free(*cache);
    *cache = nullptr;
}

// ======================================================= clean_small_values

namespace {

// Coordinate c (0 x, 1 y, 2 z) of the control point in row r, column j.
struct net_view {
    gco_psurface* surface;
    int c;
    // Four doubles per column: y of column 2 is element 4 * 2 + 1 = 9 of its row. The fourth value
    // of a point is not reached, as c stops at 2.
    double& at(int r, int j) const { return surface->rows[r][4 * j + c]; }
};

// The comparison is strict, so a tolerance of 0 or less matches nothing, not even equal values.
bool near(double a, double target, double t) { return std::fabs(a - target) < t; }

// Sets value to target when near it; true when it snapped.
bool snap(double& value, double target, double t) {
    // A value already equal to target counts as snapped when t is positive, which keeps the runs
    // below going.
    if (!near(value, target, t)) return false;
    value = target;
    return true;
}

void zero_small(double& value, double t) {
    if (std::fabs(value) < t) value = 0.0;
}

}   // namespace

// Corners are settled first because the later steps snap towards them. Steps 4 and 5 each leave a
// row or column at its first miss and go on with the next one. Step 4 reads column 0, which is
// final after step 3, and step 5 reads row 0, final after step 2; step 5 may overwrite what step 4
// set.
void clean_small_values(gco_psurface* surface, double tolerance) {
    if (!surface || !surface->rows || surface->ncols < 1 || surface->nrows < 1) return;
    // The net changes in place: the iso lines and curves kept for inversion
    // no longer describe it.
    free_knot_line_cache(&surface->knot_lines);
    const double t = tolerance;
    const int last_row = surface->nrows - 1;
    const int last_col = surface->ncols - 1;
    // x, y and z are handled independently, so a point may snap in one coordinate and not in
    // another.
    for (int c = 0; c < 3; ++c) {
        net_view net{surface, c};
        // 1. Corners.
        zero_small(net.at(0, 0), t);
        // With a single row this corner would be the first corner itself, hence the guard. Zero is
        // tried only when the first corner is not near.
        if (last_row > 0 && !snap(net.at(last_row, 0), net.at(0, 0), t)) zero_small(net.at(last_row, 0), t);
        if (last_col > 0 && !snap(net.at(0, last_col), net.at(0, 0), t)) zero_small(net.at(0, last_col), t);
        if (last_row > 0 && last_col > 0) {
            double& corner = net.at(last_row, last_col);
            // The order decides ties: with t 0.01, a corner of 5.006 beside 5.0 in row 0 and 5.003
            // in column 0 becomes 5.0.
            if (!snap(corner, net.at(0, last_col), t) && !snap(corner, net.at(last_row, 0), t) &&
                !snap(corner, net.at(0, 0), t))
                zero_small(corner, t);
        }
        // 2. Row 0 from column 0's end, then back from the last column's end.
        for (int j = 1; j < last_col; ++j) {
            // With t 0.01, the values 0, 0.004, 3, 7.995, 8 become 0, 0, 3, 8, 8: the forward run
            // stops at 3, then the backward run sets 7.995 to 8 and stops at 3 too.
            if (snap(net.at(0, j), net.at(0, 0), t)) continue;
            // This backward run starts only after a forward miss; if all inner values match the
            // first corner, it is not needed.
            for (int k = last_col - 1; k >= 1; --k)
                if (!snap(net.at(0, k), net.at(0, last_col), t)) break;
            break;
        }
        // 3. Column 0 the same way over the rows.
        for (int i = 1; i < last_row; ++i) {
            if (snap(net.at(i, 0), net.at(0, 0), t)) continue;
            for (int k = last_row - 1; k >= 1; --k)
                if (!snap(net.at(k, 0), net.at(last_row, 0), t)) break;
            break;
        }
        // 4. Every other row against its column-0 value.
        for (int i = 1; i <= last_row; ++i)
            for (int j = 1; j <= last_col; ++j)
                if (!snap(net.at(i, j), net.at(i, 0), t)) break;
        // 5. Every other column against its row-0 value.
        for (int j = 1; j <= last_col; ++j)
            for (int i = 1; i <= last_row; ++i)
                if (!snap(net.at(i, j), net.at(0, j), t)) break;
    }
}
