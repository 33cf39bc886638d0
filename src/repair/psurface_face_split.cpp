// Split of faces on NURBS psurfaces (see psurface_face_split.h).
#include "repair/psurface_face_split.h"

#include <cmath>
#include <cstdlib>

#include "base/message_log.h"
#include "base/progress_capture.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/psurface_trim.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_trimming.h"
#include "math/bspline_basis.h"
#include "repair/degenerate_span_split.h"
#include "repair/solid_validation.h"
#include "repair/uv_corner_matching.h"

namespace {

// Splits a face on a NURBS psurface at interior knots where the surface is only C0, and cuts or
// trims closed surfaces. split_psurface_face drives it: it regenerates the edge data, rebuilds the
// face's domain, splits in u, then in v, and treats closure last. The running entity count and the
// list of new faces are shared by all steps, and pieces are appended to that list while it is
// being worked through. In the C0 steps a negative status stops the work, while 1 means that the
// surface changed without a new face.
bool tolerant_modelling() { return run_options.pstolmodel >= 1 && run_options.pstolmodel <= 99; }

// Null when the id is not a face or its surface is not a psurface. Callers look the surface up
// again after a trim or split instead of keeping the old pointer.
gco_psurface* face_psurface(gco_data* slots, int32_t face_id) {
    const auto* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    return face != nullptr ? slot_object<gco_psurface>(slots, face->surfid, GCO_PSURFACE) : nullptr;
}

// Distinct knots of a psurface in direction (1 u, 2 v).
struct SurfaceKnots {
    std::vector<double> value;
    std::vector<int32_t> mult;
    int32_t degree = 0;
    // Returns false for forms without knots, with value and mult left empty.
    bool read(const gco_psurface* s, int32_t direction) {
        value.clear();
        mult.clear();
        const double* knots = direction == 1 ? s->uknots : s->vknots;
        degree = direction == 1 ? s->udegree : s->vdegree;
        // The knot vector is stored without the extra knot at each end, so an end knot has
        // multiplicity degree, not degree + 1. Seven columns of degree 3 give 9 knots, such as 0 0
        // 0 1 1 1 2 2 2.
        const int32_t count = (direction == 1 ? s->ncols : s->nrows) + degree - 1;
        if (s->type != 'n' || knots == nullptr || count < 1) return false;
        int32_t n = 0;
        double* v = nullptr;
        int32_t* m = nullptr;
        if (merge_knots(knots, count, &n, &v, &m) != 0) return false;
        value.assign(v, v + n);
        mult.assign(m, m + n);
        // The merged arrays are malloc memory owned here, released once copied.
        std::free(v);
        std::free(m);
        return true;
    }
    int32_t size() const { return static_cast<int32_t>(value.size()); }
    // An interior knot repeated degree times puts a control line on the surface itself, where the
    // tangent may break. The two end knots are excluded.
    bool c0(int32_t i) const { return i > 0 && i + 1 < size() && mult[i] == degree; }
};

// True when the direction has more than one span.
bool several_spans(const gco_psurface* s, int32_t direction) {
    // One span needs exactly degree + 1 control lines, so a cubic with 4 columns has one span and
    // with 5 has two.
    return direction == 1 ? s->udegree + 1 < s->ncols : s->vdegree + 1 < s->nrows;
}

// True when the span of the net between control lines first and last
// (across direction: rows for v, columns for u) is collapsed along the
// direction: every line of it equals line first within tol. A face split at
// the knot beside such a span would leave a face on a collapsed patch, whose
// (u, v) loop runs along the collapse and encloses no area in space.
bool span_collapsed(const gco_psurface* s, int32_t direction, int32_t first, int32_t last, double tol) {
    const int32_t lines = direction == 1 ? s->ncols : s->nrows;
    const int32_t across = direction == 1 ? s->nrows : s->ncols;
    // A range that leaves the net or is empty counts as not collapsed.
    if (first < 0 || last >= lines || first >= last) return false;
    auto point = [&](int32_t line, int32_t k) -> const double* {
        // Points are four doubles apart; the distance below uses the first three and ignores the
        // weight.
        return direction == 1 ? s->rows[k] + 4 * line : s->rows[line] + 4 * k;
    };
    for (int32_t line = first + 1; line <= last; ++line)
        for (int32_t k = 0; k < across; ++k) {
            const double* a = point(first, k);
            const double* b = point(line, k);
            const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                       (a[2] - b[2]) * (a[2] - b[2]));
            if (!(d <= tol)) return false;
        }
    return true;
}

// True when a span beside C0 knot i of kn (in direction) is collapsed.
bool knot_beside_collapsed_span(const gco_psurface* s, int32_t direction, const SurfaceKnots& kn, int32_t i) {
    if (s->rows == nullptr) return false;
    int32_t j = 0;
    for (int32_t m = 0; m < i; ++m) j += kn.mult[m];
    const double scale = run_unit_scale();
    // The tolerance is 0.001 divided by the unit scale; a scale that is not positive counts as 1.
    const double tol = 0.001 / (scale > 0 ? scale : 1.0);
    const int32_t p = kn.degree;
    return span_collapsed(s, direction, j - p, j, tol) || span_collapsed(s, direction, j, j + p, tol);
}

// True when direction has a C0 knot line that is not beside a collapsed
// span: a line beside one is left to the partial-degeneracy repairs, since a
// split there would leave a face on a collapsed patch.
bool has_c0_line(const gco_psurface* s, int32_t direction) {
    if (!several_spans(s, direction)) return false;
    SurfaceKnots k;
    if (!k.read(s, direction)) return false;
    for (int32_t i = 1; i + 1 < k.size(); ++i)
        if (k.c0(i) && !knot_beside_collapsed_span(s, direction, k, i)) return true;
    return false;
}

// Splits the face at value in direction with room made for the split first;
// the new faces are appended to the list. The split's status.
int split_at(gco_block* block, int32_t face_id, int32_t direction, double value, int32_t* count,
             std::vector<int32_t>* list, int32_t* added) {
    *added = 0;
    // num_ents is raised to *count before and after the split, so the block's total does not lag
    // behind the running count.
    if (block->num_ents < *count) block->num_ents = *count;
    const int32_t reserve = estimate_param_split_size(block->gco_data, face_id, direction, value);
    // Grows by the shortfall only: with *count 100, a reserve of 20 and max_ents 110 it asks for
    // 10 more. The block's slots must be read afresh afterwards.
    if (reserve > 0 && block->max_ents < *count + reserve && grow_gco_block(block, *count + reserve - block->max_ents) != 0)
        return -1;
    int32_t n = 0;
    int32_t* ids = nullptr;
    const int status = split_face_at_param(block, face_id, direction, value, count, &n, &ids);
    if (block->num_ents < *count) block->num_ents = *count;
    if (status == 0)
        for (int32_t i = 0; i < n; ++i) list->push_back(ids[i]);
    // The id array belongs to this function and is freed whatever the status; ids are listed only
    // on status 0.
    std::free(ids);
    *added = status == 0 ? n : 0;
    return status;
}

int trim_in(gco_psurface* s, int32_t direction, double a, double b) {
    return direction == 1 ? trim_psurface_in_u(s, a, b) : trim_psurface_in_v(s, a, b);
}

// Frees every (u, v) curve of the face.
void free_face_uv_curves(gco_face* face) {
    int32_t total = 0;
    // The curves of all loops stand one after another in curvelist, so the loop sizes add up to
    // its length. The array itself is kept.
    for (int32_t d = 0; d < face->ndom; ++d) total += face->nedges[d];
    if (face->curvelist == nullptr) return;
    for (int32_t i = 0; i < total; ++i) free_pcurve(&face->curvelist[i]);
}

}  // namespace

// Cuts the surface back to the C0 knots nearest the face's bounds, so that a knot on the face's
// border is not later taken for a split. Returns 1 when the surface changed, 0 when it did not or
// the face has no bounds, -1 on failure.
int trim_psurface_to_face_knots(gco_data* slots, int32_t face_id, int32_t direction) {
    gco_psurface* s = face_psurface(slots, face_id);
    if (s == nullptr) return -1;
    const auto* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    double box[4];
    if (face_uv_bounds(face, box) != 0) return 0;
    const int k = direction == 1 ? 0 : 1;
    const double face_min = box[k], face_max = box[k + 2], extent = face_max - face_min;
    bool changed = false;
    SurfaceKnots kn;
    if (kn.read(s, direction) && kn.size() > 2) {
        // How far inside the face a knot may lie and still count as its border. For an extent of 2
        // that is 0.01 in tolerant modelling and 1e-5 otherwise; for 0.05 the tolerant value is
        // 0.005.
        const double w = tolerant_modelling() ? (extent > 0.1 ? 0.01 : 0.1 * extent) : 5e-6 * extent;
        double low = kn.value.front(), high = kn.value.back();
        bool found = false, high_phase = false;
        for (int32_t i = 1; i + 1 < kn.size(); ++i) {
            const double x = kn.value[i];
            if (!high_phase) {
                if (kn.c0(i) && x <= face_min + w && std::fabs(x - face_min) < std::fabs(low - face_min)) {
                    low = x;
                    found = true;
                    continue;
                }
                // The knot that ends the search for the low side falls through to the high test.
                // With C0 knots 0, 1, 2, 3 and a face from 1 to 2, knot 1 becomes low, and knot 2
                // ends the low phase and becomes high.
                if (x > face_min) high_phase = true;
                else continue;
            }
            if (kn.c0(i) && x >= face_max - w && std::fabs(x - face_max) < std::fabs(high - face_max)) {
                high = x;
                found = true;
                // Knots ascend, so later ones would only be further from the face's upper bound.
                if (x >= face_max) break;
            }
        }
        if (found) {
            if (trim_in(s, direction, low, high) != 0) return -1;
            // The stored value described the sides before the trim, which has just moved them.
            s->degenerate_sides = 0;
            changed = true;
        }
    }
    // A chosen knot may lie up to w inside the face, so the range is offered for extension to the
    // face's box after the trim, in both directions.
    if (extend_psurface_range(slots, face_id, direction, box) == 1) changed = true;
    if (extend_psurface_range(slots, face_id, direction == 1 ? 2 : 1, box) == 1) changed = true;
    return changed ? 1 : 0;
}

// Trims a closed surface to a face that covers only part of the period. Unlike the C0 trim it
// accepts knots of any multiplicity, and it returns -1 when there is nothing to cut.
int trim_closed_psurface_to_face(gco_data* slots, int32_t face_id, int32_t direction, const double box[4]) {
    gco_psurface* s = face_psurface(slots, face_id);
    if (s == nullptr) return -1;
    const int k = direction == 1 ? 0 : 1;
    // b is the face's lower bound and a its upper one; e is the slack for matching a knot, f the
    // margin left around the face when no knot serves.
    const double b = box[k], a = box[k + 2], e = 5e-6 * (a - b), f = 0.001 * (a - b);
    SurfaceKnots kn;
    double low = 0, high = 0;
    bool set_end = false, go = false;
    if (kn.read(s, direction) && kn.size() >= 2) {
        low = kn.value.front();
        high = kn.value.back();
        bool high_phase = false;
        for (int32_t i = 1; i + 1 < kn.size(); ++i) {
            const double x = kn.value[i];
            if (!high_phase) {
                // Keeps the last knot not above the lower bound; the first knot reaching the upper
                // bound then ends the search. A side without such a knot stays at the surface's
                // end.
                if (x <= b + e) {
                    low = x;
                    set_end = true;
                    continue;
                }
                high_phase = true;
            }
            if (x >= a - e) {
                high = x;
                set_end = true;
                break;
            }
        }
    } else {
        // Forms without knots: the closure range is the parameter range.
        int32_t uc = 0, vc = 0;
        double range[4];
        psurface_param_range(s, &uc, &vc, range);
        low = range[k];
        high = range[k + 2];
        kn.value = {low, high};
    }
    go = set_end;
    if (!set_end) {
        // No interior knot lies outside the face, so the cut is made just beyond it: a surface
        // from 0 to 10 with a face from 2 to 4 is trimmed to 1.998 and 4.002.
        bool low_moved = false;
        if (kn.value.front() < b - f) low = b - f, low_moved = true;
        if (kn.value.back() > a + f) {
            high = a + f;
            go = true;
        } else {
            go = low_moved;
        }
    }
    if (!go) return -1;
    if (trim_in(s, direction, low, high) != 0) return -1;
    // The trimmed surface no longer runs round the whole period, so it must not be treated as
    // closed again.
    if (direction == 1) s->uclosed = 0;
    else s->vclosed = 0;
    s->degenerate_sides = 0;
    return extend_psurface_range(slots, face_id, direction, box) == 1 ? 1 : 0;
}

// Splits at the first C0 knot that yields new faces, then calls itself on the face and on each
// piece. Returns 1 when the surface changed but no face was added; with new faces it returns the
// status of the last step.
int split_face_at_c0_knots(gco_block* block, int32_t face_id, int32_t* count, int32_t direction,
                           std::vector<int32_t>* new_faces) {
    gco_psurface* s = face_psurface(block->gco_data, face_id);
    if (s == nullptr) return -1;
    if (s->type != 'n') return 0;
    const bool changed = trim_psurface_to_face_knots(block->gco_data, face_id, direction) == 1;
    // The trim may have changed the surface or removed its inner knots, so both are checked again.
    s = face_psurface(block->gco_data, face_id);
    if (s == nullptr || !several_spans(s, direction)) return changed ? 1 : 0;
    SurfaceKnots kn;
    if (!kn.read(s, direction)) return changed ? 1 : 0;
    const size_t listed_before = new_faces->size();
    int status = 0;
    for (int32_t i = 1; i + 1 < kn.size() && status >= 0; ++i) {
        if (!kn.c0(i) || knot_beside_collapsed_span(s, direction, kn, i)) continue;
        int32_t added = 0;
        const size_t first_new = new_faces->size();
        status = split_at(block, face_id, direction, kn.value[i], count, new_faces, &added);
        if (status < 0) break;
        // The split produced nothing at this knot, so the next one is tried.
        if (added == 0) continue;
        // The face and each piece again, their pieces listed behind.
        std::vector<int32_t> pieces(new_faces->begin() + static_cast<long>(first_new), new_faces->end());
        // s and kn describe the surface before the split, so the loop cannot go on with them. With
        // C0 knots 1 and 2 on a face from 0 to 3, splitting at 1 leaves a part from 1 to 3, whose
        // own call splits at 2. The pieces were copied because these calls append to new_faces.
        status = split_face_at_c0_knots(block, face_id, count, direction, new_faces);
        for (size_t j = 0; j < pieces.size() && status >= 0; ++j)
            status = split_face_at_c0_knots(block, pieces[j], count, direction, new_faces);
        break;
    }
    if (new_faces->size() > listed_before) return status;
    if (status != 0) return status;
    return changed ? 1 : 0;
}

int split_closed_psurface_face(gco_block* block, int32_t face_id, int32_t* count, int32_t* split_flag,
                               std::vector<int32_t>* new_faces) {
    gco_psurface* s = face_psurface(block->gco_data, face_id);
    if (s == nullptr) return -1;
    int32_t uc = 0, vc = 0;
    double range[4];
    psurface_param_range(s, &uc, &vc, range);
    if (!uc && !vc) return 0;
    auto* face = slot_object<gco_face>(block->gco_data, face_id, GCO_FACE);
    // Bounds need the (u, v) curves, which are generated if absent; the face is then looked up
    // again.
    if (face->curvelist == nullptr || face->curvelist[0] == nullptr) {
        if (generate_face_edge_data(block->gco_data, face_id) != 0) return -1;
        face = slot_object<gco_face>(block->gco_data, face_id, GCO_FACE);
    }
    double box[4];
    if (face_uv_bounds(face, box) != 0) return -1;
    const int32_t closed[2] = {uc, vc};
    for (int k = 0; k < 2; ++k) {
        if (!closed[k]) continue;
        const int32_t direction = k + 1;
        const double period = range[k + 2] - range[k];
        // A face covering less than 99% of the period needs only a trim; one of width 0.995 on a
        // period of 1 is cut in two instead.
        if (box[k + 2] - box[k] < 0.99 * period) {
            if (trim_closed_psurface_to_face(block->gco_data, face_id, direction, box) < 0) return -1;
            *split_flag = 1;
            continue;
        }
        s = face_psurface(block->gco_data, face_id);
        SurfaceKnots kn;
        double value = 0.5 * (range[k] + range[k + 2]);
        if (s != nullptr && kn.read(s, direction) && kn.size() >= 2) {
            // With knots, the middle of the first span is only the fallback: the interior knot of
            // highest multiplicity wins, the first one on a tie.
            value = 0.5 * (kn.value[0] + kn.value[1]);
            int32_t best = 0;
            for (int32_t i = 1; i + 1 < kn.size(); ++i)
                if (kn.mult[i] > best) best = kn.mult[i], value = kn.value[i];
        }
        int32_t added = 0;
        split_at(block, face_id, direction, value, count, new_faces, &added);
    }
    return 0;
}

int split_psurface_face(gco_block* block, int32_t face_id, int32_t* count, int32_t* split_flag,
                        std::vector<int32_t>* new_faces) {
    gco_data* slots = block->gco_data;
    gco_psurface* s = face_psurface(slots, face_id);
    if (s == nullptr) return -1;
    // Without a C0 line to split at, the face is left untouched, even if its surface is closed.
    if (!has_c0_line(s, 1) && !has_c0_line(s, 2)) return 0;
    free_face_uv_curves(slot_object<gco_face>(slots, face_id, GCO_FACE));

    // Edge data with retries; only a final failure's first messages are kept.
    const int32_t he_id = slots[face_id].he_id;
    const double scale = run_unit_scale();
    double tol = 2e-6 / (scale > 0 ? scale : 1.0);
    FILE* saved = nullptr;
    char* path = nullptr;
    redirect_progress_to_temp(&saved, &path);
    int status = generate_face_topology(slots, face_id, tol, 0);
    // Each retry multiplies the tolerance by 10: at unit scale 1 it goes from 2e-6 to 2e-4, or to
    // 2e-3 when pstolmodel is positive.
    const int retries = run_options.pstolmodel > 0 ? 3 : 2;
    for (int r = 0; r < retries && status != 0; ++r) {
        FILE* inner_saved = nullptr;
        char* inner_path = nullptr;
        // Nested inside the outer capture and ended before the next attempt, so retry messages are
        // dropped while those of the first attempt stay in the outer file.
        redirect_progress_to_temp(&inner_saved, &inner_path);
        slots[face_id].he_id = he_id;
        tol *= 10;
        status = generate_face_topology(slots, face_id, tol, 0);
        discard_temp_progress(inner_saved, &inner_path);
    }
    if (status != 0) {
        append_temp_progress(saved, &path);
        log_error("Error in generation of edge data for face id %d\n", face_id);
        return status;
    }
    discard_temp_progress(saved, &path);

    match_face_uv_corners(slots, face_id);

    // A list of its own shows whether the rebuild made faces; only if it made none is closure
    // handled at this point.
    std::vector<int32_t> rebuilt;
    status = rebuild_face_domain(block, face_id, 0, count, &rebuilt);
    if (block->num_ents < *count) block->num_ents = *count;
    if (rebuilt.empty()) status += split_closed_psurface_face(block, face_id, count, split_flag, &rebuilt);
    const size_t n = rebuilt.size();
    new_faces->insert(new_faces->end(), rebuilt.begin(), rebuilt.end());
    // The caller's list may already hold faces of earlier calls; those of this face begin here.
    const size_t list_start = new_faces->size() - n;

    if (status == 0) status = split_face_at_c0_knots(block, face_id, count, 1, new_faces);
    // Only the n faces listed before the u pass are visited, since the pieces it adds have been
    // split by the recursion. Indexing stays valid while the list grows.
    for (size_t i = 0; i < n && status >= 0; ++i) {
        const int r = split_face_at_c0_knots(block, (*new_faces)[list_start + i], count, 1, new_faces);
        // A later 0 must not erase an earlier 1, which records that a surface was changed.
        if (r != 0) status = r;
    }
    if (status >= 0) {
        // Taken after the u pass, so that its pieces are split in v as well; pieces added in v are
        // covered by the recursion.
        const size_t listed = new_faces->size();
        int r = split_face_at_c0_knots(block, face_id, count, 2, new_faces);
        if (r != 0) status = r;
        for (size_t i = list_start; i < listed && status >= 0; ++i) {
            r = split_face_at_c0_knots(block, (*new_faces)[i], count, 2, new_faces);
            if (r != 0) status = r;
        }
    }
    if (status == 1) {
        *split_flag = 1;
        status = 0;
    }
    if (status != 0) return status;

    status = split_closed_psurface_face(block, face_id, count, split_flag, new_faces);
    // The size is read on every turn, so pieces that a closed split appends are themselves checked
    // for closure.
    for (size_t i = list_start; i < new_faces->size() && status == 0; ++i)
        status = split_closed_psurface_face(block, (*new_faces)[i], count, split_flag, new_faces);
    return status;
}
