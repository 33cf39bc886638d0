// The rewrite of a psurface boundary through given points (see
// psurface_boundary_points.h).
#include "repair/fixups/psurface_boundary_points.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_memory.h"
#include "gco/objects/psurface.h"
#include "geometry/psurface_knots.h"
#include "geometry/psurface_trim.h"
#include "geometry/solid_fix_debug.h"

namespace {

// Larger nets are refused before any work starts, because the grown counts are finally cast to
// int16_t, which cannot hold 32768.
constexpr int32_t kMaxCount = 32767;   // the psurface's 16-bit counts

// The copy belongs to the caller; the result is null when the allocation fails, which the caller
// has to test.
double* copy_doubles(const double* values, size_t count) {
    auto* out = static_cast<double*>(gco_malloc(sizeof(double) * count));
    if (out != nullptr) std::memcpy(out, values, sizeof(double) * count);
    return out;
}

// Inserts the knots across the whole net in u (along_u) or v and installs
// the grown net. 0, or -1 with the surface unchanged.
int insert_across_net(gco_psurface* s, bool along_u, const double* values, int32_t count) {
    psurface_knot_view view;
    if (psurface_knot_view_init(s, false, &view) != 0) return -1;
    int32_t nc = s->ncols, nr = s->nrows;
    // Each value adds one column or one row: 3 values in u turn 5 columns by 4 rows into 8 by 4.
    const int32_t grown_c = along_u ? nc + count : nc, grown_r = along_u ? nr : nr + count;
    if (grown_c > kMaxCount || grown_r > kMaxCount) return -1;
    // The work arrays have the grown size from the start, because the insertion calls get bare
    // pointers and cannot enlarge a vector.
    const size_t capacity = static_cast<size_t>(grown_c) * static_cast<size_t>(grown_r);
    std::vector<double> net(3 * capacity), weights(capacity, 1.0);
    for (int32_t r = 0; r < nr; ++r)
        for (int32_t c = 0; c < nc; ++c) {
            const double* P = s->rows[r] + 4 * static_cast<size_t>(c);
            // Rows are packed with the present column count as stride, not the grown one. After an
            // insertion in u, nc is larger, and the copy back further down uses that new stride.
            const size_t at = static_cast<size_t>(r) * nc + c;
            std::memcpy(&net[3 * at], P, 3 * sizeof(double));
            weights[at] = P[3];
        }
    const int32_t rational = s->rational > 0 ? 1 : 0;
    const int32_t degree = along_u ? s->udegree : s->vdegree;
    std::vector<double> knots(along_u ? view.u : view.v, (along_u ? view.u : view.v) + (along_u ? view.nu : view.nv));
    knots.resize(knots.size() + static_cast<size_t>(count));
    // The count of the growing direction is passed by address and moves on with each insertion, so
    // every call sees the net left by the one before. Only work copies change here, so a failure
    // halfway leaves the surface as it was.
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) return -1;
        const int status = along_u ? net_knot_insert_u(net.data(), &nc, nr, degree, knots.data(), rational,
                                                       weights.data(), values[i], 1)
                                   : net_knot_insert_v(net.data(), nc, &nr, degree, knots.data(), rational,
                                                       weights.data(), values[i], 1);
        if (status != 0) return -1;
    }
    if (nc != grown_c || nr != grown_r) return -1;

    // New storage first, so that a failed allocation changes nothing.
    auto* block = static_cast<double*>(gco_malloc(sizeof(double) * 4 * capacity));
    auto** rows = static_cast<double**>(gco_malloc(sizeof(double*) * static_cast<size_t>(nr)));
    double* uk = nullptr;
    double* vk = nullptr;
    // A surface that is already 'n' needs new knots only in the direction that grew. Any other
    // form gets both arrays, since its type becomes 'n' below and its knots are then read from
    // storage.
    const bool explicit_knots = s->type == 'n';
    // nc already includes the inserted columns here: 8 columns of degree 3 take 8 + 3 - 1 = 10
    // knots.
    if (along_u || !explicit_knots) uk = copy_doubles(along_u ? knots.data() : view.u, static_cast<size_t>(nc + s->udegree - 1));
    if (!along_u || !explicit_knots) vk = copy_doubles(along_u ? view.v : knots.data(), static_cast<size_t>(nr + s->vdegree - 1));
    // A null knot array is a failure only where a copy was asked for; otherwise it marks a
    // direction whose stored knots stay.
    if (block == nullptr || rows == nullptr || ((along_u || !explicit_knots) && uk == nullptr) ||
        ((!along_u || !explicit_knots) && vk == nullptr)) {
        std::free(block);
        std::free(rows);
        std::free(uk);
        std::free(vk);
        return -1;
    }
    for (int32_t r = 0; r < nr; ++r) {
        rows[r] = block + 4 * static_cast<size_t>(r) * nc;
        for (int32_t c = 0; c < nc; ++c) {
            const size_t at = static_cast<size_t>(r) * nc + c;
            std::memcpy(rows[r] + 4 * static_cast<size_t>(c), &net[3 * at], 3 * sizeof(double));
            rows[r][4 * c + 3] = rational ? weights[at] : 1.0;
        }
    }
    // All rows share one block that starts at rows[0], so the block has to go before the table
    // that leads to it. The new storage keeps the same layout.
    std::free(s->rows[0]);
    std::free(s->rows);
    s->rows = rows;
    if (uk != nullptr) {
        std::free(s->uknots);
        s->uknots = uk;
    }
    if (vk != nullptr) {
        std::free(s->vknots);
        s->vknots = vk;
    }
    s->type = 'n';
    s->ncols = static_cast<int16_t>(nc);
    s->nrows = static_cast<int16_t>(nr);
    return 0;
}

}  // namespace

int fix_psurf_to_points(gco_psurface* surface, int32_t form, const double* points, const double* weights, int32_t n,
                        const double* knots, int32_t count) {
    if (fix_solid_debug == 1) log_info("Using fix_psurf_to_points\n");
    if (surface == nullptr || !psurface_net_ok(surface) || form < 1 || form > 4 || points == nullptr ||
        weights == nullptr || n < 1 || count < 0 || (count > 0 && knots == nullptr))
        return -1;
    for (int32_t i = 0; i < n; ++i) {
        // The negated test also turns away a NaN weight, for which any comparison is false.
        if (!(weights[i] > 0.0) || !std::isfinite(weights[i])) return -1;
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(points[3 * i + k])) return -1;
    }
    const bool row = form >= 3;
    const int32_t along = row ? surface->ncols : surface->nrows;
    if (count > 0) {
        // This has to be settled before the insertion, which cannot be undone: a row of 6 points
        // with 2 new knots needs n = 8.
        if (n != count + along) return -1;
        if (insert_across_net(surface, row, knots, count) != 0) return -1;
    }
    if (row && n != surface->ncols) {
        if (fix_solid_debug == 1) log_info("Error adding u points for psurf edge\n");
        return -1;
    }
    if (!row && n != surface->nrows) {
        if (fix_solid_debug == 1) log_info("Error adding v points for psurf edge\n");
        return -1;
    }
    for (int32_t i = 0; i < n; ++i) {
        // A row form steps through the columns of one row, a column form through the rows at one
        // column. With 5 rows, form 4 writes into rows[4].
        double* P = row ? surface->rows[form == 3 ? 0 : surface->nrows - 1] + 4 * static_cast<size_t>(i)
                        : surface->rows[i] + 4 * static_cast<size_t>(form == 1 ? 0 : surface->ncols - 1);
        for (int k = 0; k < 3; ++k) P[k] = points[3 * i + k] - surface->origin[k];
        P[3] = weights[i];
        // Weights other than 1 matter only on a surface marked rational.
        if (std::fabs(weights[i] - 1.0) > 1e-12) surface->rational = 1;
    }
    // The cache was built from the old control points and would give the old shape if it were
    // kept.
    free_knot_line_cache(&surface->knot_lines);
    surface->degenerate_sides = 0;
    return 0;
}
