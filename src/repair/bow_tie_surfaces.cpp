// Bow-tie psurfaces cut at their pinch (see bow_tie_surfaces.h).
#include "repair/bow_tie_surfaces.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/psurface_trim.h"
#include "geometry/uniform_knots.h"
#include "math/bspline_basis.h"

namespace {

// Finds a knot line on which a psurface's control net shrinks to a point, and cuts the surface
// there. Each face of the solid leads to its psurface, whose distinct knots are turned into
// control column and row numbers and tested for collapse. The first pinch found is compared with
// the face's (u, v) box, and the surface is trimmed only when the box lies on one side of it. A
// face that cannot be handled is passed over without stopping the others.
struct distinct_knots {
    std::vector<double> values;
    std::vector<int32_t> mults;
};

// Distinct knots of one direction (n control points, degree p, stored knots
// or null). false when they cannot be had.
bool direction_knots(const gco_psurface* s, int32_t n, int32_t p, const double* knots, distinct_knots* out) {
    int32_t count = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    int status = -1;
    if (s->type == 'n') {
        // The stored list holds n + p - 1 knots: degree 3 with 7 control points gives 9, for
        // example 0 0 0 1 1 1 2 2 2. Without stored knots an 'n' surface keeps status -1 and this
        // direction is not searched.
        if (knots && n + p - 1 > 0) status = merge_knots(knots, n + p - 1, &count, &values, &mults);
    } else {
        status = uniform_knots(p, n, &count, &values, &mults);
    }
    if (status != 0) return false;
    out->values.assign(values, values + count);
    out->mults.assign(mults, mults + count);
    std::free(values);
    std::free(mults);
    return true;
}

bool same_point(const double* a, const double* b, double tol) {
    // The negated <= makes a NaN coordinate count as different, so a broken point never looks
    // collapsed.
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(a[k] - b[k]) <= tol)) return false;
    return true;
}

bool column_collapsed(const gco_psurface* s, int32_t c, double tol) {
    if (c < 0 || c >= s->ncols) return false;
    // Points are four doubles apart and same_point reads three of them, so the fourth value has no
    // say.
    for (int32_t r = 1; r < s->nrows; ++r)
        if (!same_point(s->rows[r] + 4 * c, s->rows[0] + 4 * c, tol)) return false;
    return true;
}

bool row_collapsed(const gco_psurface* s, int32_t r, double tol) {
    if (r < 0 || r >= s->nrows) return false;
    for (int32_t c = 1; c < s->ncols; ++c)
        if (!same_point(s->rows[r] + 4 * c, s->rows[r], tol)) return false;
    return true;
}

// Control index of every distinct knot.
std::vector<int32_t> knot_lines(const distinct_knots& k) {
    std::vector<int32_t> lines(k.values.size(), 0);
    int32_t sum = 0;
    for (size_t i = 0; i < k.values.size(); ++i) {
        lines[i] = sum;
        sum += k.mults[i];
    }
    return lines;
}

}  // namespace

void find_bow_tie_degeneracy(const gco_psurface* s, double tol, int32_t* in_u, int32_t* in_v, double* knot) {
    if (in_u) *in_u = 0;
    if (in_v) *in_v = 0;
    if (!s || !s->rows || !in_u || !in_v || !knot) return;
    if (s->udegree < 1 || s->vdegree < 1 || s->ncols < s->udegree + 1 || s->nrows < s->vdegree + 1) return;
    distinct_knots k;
    if (direction_knots(s, s->ncols, s->udegree, s->uknots, &k)) {
        const std::vector<int32_t> cols = knot_lines(k);
        const size_t last = k.values.size() - 1;
        // Both end knots are left out, so a net that collapses only at its border is not reported.
        for (size_t i = 1; i < last; ++i) {
            if (!column_collapsed(s, cols[i], tol)) continue;
            for (size_t j = i + 1; j < last; ++j)
                if (!column_collapsed(s, cols[j], tol)) {
                    *in_u = 1;
                    *knot = k.values[i];
                    return;
                }
        }
    }
    // Reached only when u gave no pinch, so the two flags are never both 1.
    if (direction_knots(s, s->nrows, s->vdegree, s->vknots, &k)) {
        const std::vector<int32_t> rows = knot_lines(k);
        const size_t last = k.values.size() - 1;
        for (size_t i = 1; i < last; ++i) {
            if (!row_collapsed(s, rows[i], tol)) continue;
            bool all = true;
            // For the last interior knot this loop is empty and all stays true, so that row needs
            // only its own collapse.
            for (size_t j = i + 1; j < last && all; ++j) all = row_collapsed(s, rows[j], tol);
            if (all) {
                *in_v = 1;
                *knot = k.values[i];
                return;
            }
        }
    }
}

int trim_bow_tie_degenerate_surfaces(gco_block* block, int32_t solid) {
    if (!block || !block->gco_data || solid < 0 || solid >= block->num_ents) return 0;
    gco_data* slots = block->gco_data;
    const int32_t type = slot_entity_type(slots, solid);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return 0;
    const double tol = 1e-5 / run_unit_scale();
    const auto* brep = static_cast<const gco_brep*>(slots[solid].entity);
    if (!brep->nfaces || !brep->faceid) return 0;
    int64_t total = 0;
    // A negative face count adds nothing, which keeps the total from shrinking.
    for (int32_t sh = 0; sh < brep->nshells; ++sh) total += brep->nfaces[sh] > 0 ? brep->nfaces[sh] : 0;
    for (int64_t i = 0; i < total; ++i) {
        const int32_t face_id = brep->faceid[i];
        if (face_id < 0 || face_id >= block->num_ents) continue;
        const auto* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
        if (!face) continue;
        const int32_t surf = face->surfid;
        if (surf < 0 || surf >= block->num_ents) continue;
        auto* s = slot_object<gco_psurface>(slots, surf, GCO_PSURFACE);
        if (!s) continue;
        int32_t in_u = 0, in_v = 0;
        double k = 0, box[4] = {0, 0, 0, 0};
        find_bow_tie_degeneracy(s, tol, &in_u, &in_v, &k);
        if (!in_u && !in_v) continue;
        if (face_uv_bounds(face, box) != 0) continue;
        // The box is ordered u min, v min, u max, v max.
        const double lo = in_u ? box[0] : box[1];
        const double hi = in_u ? box[2] : box[3];
        double a = 0, b = 0;
        // For a face over 2 to 5, a pinch at 1 keeps 1 to 5 and a pinch at 6 keeps 2 to 6. A pinch
        // at 3 would cut the face and is left. Touching counts as one side, so a pinch at 2 keeps
        // 2 to 5.
        if (k <= lo) {
            a = k;
            b = hi;
        } else if (k >= hi) {
            a = lo;
            b = k;
        } else {
            continue;
        }
        const int status = in_u ? trim_psurface_in_u(s, a, b) : trim_psurface_in_v(s, a, b);
        if (status != 0)
            progress_line("Error in trim for bow tie degenerate surface %d face %d\n", surf, face_id);
    }
    return 0;
}
