// Signed (u, v) measure of a face's boundary (see face_boundary_measure.h).
#include "repair/face_boundary_measure.h"

#include <array>
#include <vector>

#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/loop_uv_periods.h"
#include "geometry/surface_param_range.h"
#include "geometry/topology_lists.h"

namespace {

// The first and last (u, v) curve of loop d (entries with a curve), or false.
bool loop_ends(const gco_face* face, int32_t d, double start[2], double end[2]) {
    // curvelist is one flat array over the loops, so loop d starts after the edge counts of the
    // loops before it: counts 4 and 3 put loop 2 at entry 7.
    int32_t first = 0;
    for (int32_t k = 0; k < d; ++k) first += face->nedges[k];
    const gco_pcurve* a = nullptr;
    const gco_pcurve* b = nullptr;
    for (int32_t j = first; j < first + face->nedges[d] && face->curvelist != nullptr; ++j) {
        const gco_pcurve* c = face->curvelist[j];
        // Entries without points are passed over, so the ends come from the first and last usable
        // curves and may be the same curve.
        if (c == nullptr || c->points == nullptr || c->npoints < 1) continue;
        if (a == nullptr) a = c;
        b = c;
    }
    if (a == nullptr) return false;
    start[0] = a->points[0] + a->origin[0];
    start[1] = a->points[1] + a->origin[1];
    // Points lie four doubles apart, of which the first two are read: with 3 points the last
    // starts at offset 8. The origin is added because period shifts are held there and not in the
    // points.
    const double* p = b->points + 4 * (b->npoints - 1);
    end[0] = p[0] + b->origin[0];
    end[1] = p[1] + b->origin[1];
    return true;
}

void free_face_curves(gco_face* face, int total) {
    for (int j = 0; j < total && face->curvelist != nullptr; ++j) free_pcurve(&face->curvelist[j]);
}

}  // namespace

// The measure is twice a (u, v) area, with a sign: a whole closed surface over 0..2 by 0..3 gives
// -12. The face is altered during the work, through curve origins or temporary curves, so nothing
// else may use it meanwhile.
int face_boundary_measure(gco_data* entities, int32_t count, int32_t index, double* value) {
    if (!entities || !value || index < 0 || index >= count || slot_entity_type(entities, index) != GCO_FACE) return -1;
    gco_face* face = static_cast<gco_face*>(entities[index].entity);
    const int total = face_entry_count(face);
    const int32_t surf = face->surfid;
    if (total < 0 || surf < 0 || surf >= count) return -1;
    int32_t cu = 0, cv = 0, pu = 0, pv = 0;
    double range[4] = {0, 0, 0, 0};
    if (check_surface_closed(entities, surf, &cu, &cv, range) != 0) return -1;
    double poles_range[4] = {range[0], range[1], range[2], range[3]};
    surface_param_range(entities, surf, &pu, &pv, poles_range);
    // Any closure code other than 1 counts as open, which lets cu + cv serve as the number of
    // closed directions below.
    cu = cu == 1 ? 1 : 0;
    cv = cv == 1 ? 1 : 0;
    // W marks a surface that closes on itself without a boundary: closed in both directions, or
    // closed in one with code 3, both ends, in the other.
    const bool W = cu + cv == 2 || (cu == 1 && pv == 3) || (cv == 1 && pu == 3);
    const double R = 2.0 * (range[2] - range[0]) * (range[3] - range[1]);

    // 2. No boundary: the whole closed surface, or nothing.
    if (face->ndom == 0 || (face->ndom == 1 && face->nedges[0] == 0)) {
        *value = W ? -R : 0.0;
        return W ? 0 : -1;
    }

    // 3. The face's own curves (their period shifts undone at the end), or
    // sampled ones for the measure only.
    const bool has_curves = face->curvelist != nullptr && total > 0 && face->curvelist[0] != nullptr;
    std::vector<std::array<double, 2>> origins;
    if (has_curves) {
        // Loops are aligned only when a direction is closed, so otherwise no origin changes and
        // there is nothing to save. Null curves get a zero pair to keep the indices in step with
        // curvelist.
        if (cu + cv > 0)
            for (int j = 0; j < total; ++j) {
                const gco_pcurve* c = face->curvelist[j];
                origins.push_back({c != nullptr ? c->origin[0] : 0.0, c != nullptr ? c->origin[1] : 0.0});
            }
    } else if (generate_face_loops(entities, index) != 0) {
        // Curves made before the failure are released here, with the entry count read afresh after
        // the generation.
        free_face_curves(face, face_entry_count(face));
        return -1;
    }
    const int entries = face_entry_count(face);

    // 4. The integration direction from the loops' wrap codes.
    int d = 0, n_w = 0;
    if (cu + cv == 1) {
        d = align_loop_uv_periods(face, 0, cu, cv, pu, pv, range);
        if (pu == 3 || pv == 3) {
            // n_w counts the loops that run around the surface; the correction in step 6 takes
            // half the rectangle for each of them.
            n_w = d > 0 ? 1 : 0;
            for (int32_t l = 1; l < face->ndom; ++l) {
                d = align_loop_uv_periods(face, l, cu, cv, pu, pv, range);
                if (d > 0) ++n_w;
            }
        } else if (cv == 1) {
            d = 2;
        }
    } else if (cu + cv == 2) {
        for (int32_t l = 0; l < face->ndom; ++l) {
            d = align_loop_uv_periods(face, l, cu, cv, pu, pv, range);
            if (d > 0) ++n_w;
        }
    } else {
        d = pu > 0 ? 2 : (pv > 0 ? 1 : 0);
    }
    const int direction = d == 2 ? 2 : 1;
    // Direction 2 carries the opposite sign, so that terms from either direction can meet the same
    // sign tests and corrections.
    const double s = d == 2 ? -1.0 : 1.0;

    // 5. The loops' area terms; a loop that runs around the surface is open.
    double sum = 0.0;
    bool negative = false;
    int n_o = 0, first_wrap = -1, first_code = 0;
    for (int32_t l = 0; l < face->ndom; ++l) {
        int code = 0;
        // Wrapping loops are counted before their area is taken, and the first one is remembered
        // because the single-loop correction needs its ends and its code.
        if (cu + cv > 0) code = align_loop_uv_periods(face, l, cu, cv, pu, pv, range);
        const bool wraps = cu + cv > 0 && code > 0;
        if (wraps) {
            ++n_o;
            if (first_wrap < 0) {
                first_wrap = l;
                first_code = code;
            }
        }
        double area = 0.0;
        if (loop_uv_area(face, l, wraps ? 0 : 1, direction, &area) != 0) continue;
        sum += s * area;
        if (s * area < 0) negative = true;
    }

    // 6. Corrections for loops that leave the rectangle's sides to close.
    if (sum > 0) {
        // A positive sum on a closed surface means the loops cut pieces out of it, so the full
        // measure is taken off: with R = 12 and one hole of 2, the result is -10. Two wrapping
        // loops between two poles also take off R, one takes off R / 2. Without wrapping loops, a
        // negative term means an outer loop is present, and the sum stays.
        if (W) {
            if (cu + cv == 2) {
                sum -= R;
            } else if (n_w > 0) {
                sum -= R * n_w / 2.0;
            } else if (!negative) {
                sum -= R;
            }
        } else if (n_o == 1 && pu + pv > 0) {
            double a[2], b[2];
            if (loop_ends(face, first_wrap, a, b)) {
                const double u_min = range[0], v_min = range[1], u_max = range[2], v_max = range[3];
                // The missing side is added as twice v times the u step along the degenerate edge.
                // Codes above 1 include the v_max side, codes other than 2 the v_min side. For u
                // 0..6, v_max 2 and s = 1, a loop at v = 1 with sum 12 gets 2 * 2 * (0 - 6) = -24
                // and ends at -12, twice the strip above it.
                if (first_code == 1 && pv > 0) {
                    if (b[0] > a[0] && pv > 1) {
                        sum += 2 * s * v_max * (u_min - u_max);
                    } else if (b[0] < a[0] && pv != 2) {
                        sum += 2 * s * v_min * (u_max - u_min);
                    }
                } else if (first_code == 2 && pu > 0) {
                    // The same closing step with u and v exchanged, along u_max or u_min depending
                    // on which way v runs.
                    if (b[1] < a[1] && pu > 1) {
                        sum += 2 * s * u_max * (v_max - v_min);
                    } else if (b[1] > a[1] && pu != 2) {
                        sum += 2 * s * u_min * (v_min - v_max);
                    }
                }
            }
        }
    }
    *value = sum;

    // 8. The face as it came; 9. a doubtful measure on sampled curves is taken
    // again on curves made by the regular methods, released afterwards.
    if (!has_curves) {
        free_face_curves(face, entries);
        // The limits are absolute: 0.05 is measured again, -5 is not. Once the regular curves are
        // on the face, the inner call takes the has_curves path and does not regenerate them. If
        // it fails, the first measure stands.
        if (sum > -0.001 && sum < 0.1 && generate_face_edge_data(entities, index) == 0) {
            double again = 0.0;
            if (face_boundary_measure(entities, count, index, &again) == 0) *value = again;
            free_face_curves(face, face_entry_count(face));
        }
    } else if (!origins.empty()) {
        // The saved origins are put back, so the caller's curves lose the shifts made by the
        // alignment.
        for (int j = 0; j < entries && j < static_cast<int>(origins.size()); ++j) {
            gco_pcurve* c = face->curvelist[j];
            if (c == nullptr) continue;
            c->origin[0] = origins[j][0];
            c->origin[1] = origins[j][1];
        }
    }
    return 0;
}
