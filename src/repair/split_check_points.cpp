// Surface check points of split faces: their (u, v) before the split, the
// kept surface copy, and their apportioning to the pieces afterwards.
#include "repair/split_check_points.h"

#include <cmath>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr double kPi = 3.14159265358979323846;

// Either option switches the points on here, whereas validate_solid prepares and splits them only
// under surf_check.
bool check_points_on() { return run_options.surf_check != 0 || run_options.surf_check_file != nullptr; }

gco_face* check_face(gco_data* slots, int32_t id) { return slot_object<gco_face>(slots, id, GCO_FACE); }

// Topology is not copied: vertices (23), edges (24), faces (25) and solids (26, 27) are not in the
// list, so copy_entity_list reports and skips them.
bool copied_type(int t) {
    switch (t) {
        case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 10: case 22: case 28: case 31:
        case 32: case 33: case 34: case 44: case 46: case 47: case 48:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Each point attribute holds five doubles, x, y, z, u, v. The position is projected onto the
// face's surface and the last two are overwritten. Returns 0 when the option is off, and -1 when
// there is no face or no attribute with all five values.
int face_check_points_uv(gco_data* slots, int32_t face_id) {
    if (!check_points_on()) return 0;
    gco_face* f = check_face(slots, face_id);
    if (!f) return -1;
    const int32_t stype = slot_entity_type(slots, f->surfid);
    int index = -1, found = 0;
    while (find_next_attribute_by_key(slots, face_id, ATTR_KEY_FACET_POINT, &index) == 0) {
        double v[5] = {0, 0, 0, 0, 0};
        int cnt = 5;
        if (get_attribute_doubles(slots, face_id, index, &cnt, v) != 0 || cnt < 5) continue;
        ++found;
        double record[9], uv[2] = {0, 0};
        // A point that cannot be projected keeps its former u and v but still counts as found.
        if (project_point_to_gco_surface(v, slots, f->surfid, 1e-4, 0, 0, record, uv) != 0) continue;
        // Moves angles from [-pi, 0) up by a full turn into [pi, 2 pi), so -pi/2 becomes 3 pi/2.
        // Type 34 needs it in both directions.
        if (stype == 31 && uv[1] >= -kPi && uv[1] < 0) uv[1] += kTwoPi;
        if (stype == 34) {
            if (uv[0] >= -kPi && uv[0] < 0) uv[0] += kTwoPi;
            if (uv[1] >= -kPi && uv[1] < 0) uv[1] += kTwoPi;
        }
        v[3] = uv[0];
        v[4] = uv[1];
        set_attribute_doubles(slots, face_id, index, 5, v);
    }
    return found > 0 ? 0 : -1;
}

int copy_entity_list(gco_data* slots, const int32_t* ids, int32_t count, gco_block* target) {
    if (!slots || !target || count < 0 || (count > 0 && !ids)) return -1;
    if (target->max_ents < target->num_ents + count && grow_gco_block(target, count) != 0) {
        log_error("Error - Out of Memory for gco block processing\n");
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int t = slot_entity_type(slots, ids[i]);
        if (!copied_type(t)) {
            log_error("Error in copy entity list - unsupported type %d for this option\n", t);
            continue;
        }
        if (copy_gco_entity(slots, ids[i], target->gco_data, target->num_ents) != 0) {
            // A failed copy leaves its slot free and num_ents unchanged, so the next entity reuses
            // the slot. Copies are therefore packed, and their positions match those in ids only
            // if none was skipped.
            free_gco_entity_slot(target->gco_data, target->num_ents);
            set_unused_slot(target->gco_data[target->num_ents]);
            continue;
        }
        ++target->num_ents;
    }
    return 0;
}

// Returns 0 inside, 1 on the boundary and -1 outside. It looks along the vertical line through the
// point for the nearest segments above and below and judges by their directions. The polygon must
// repeat its first point at the end, as no closing segment is added, and must run
// counterclockwise.
int point_in_uv_polygon(int32_t n, const double* poly, const double point[2]) {
    if (n < 2 || !poly) return -1;
    double lo[2] = {poly[0], poly[1]}, hi[2] = {poly[0], poly[1]};
    for (int32_t i = 1; i < n; ++i)
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::fmin(lo[k], poly[2 * i + k]);
            hi[k] = std::fmax(hi[k], poly[2 * i + k]);
        }
    const double pu = point[0], pv = point[1];
    const double width = hi[0] - lo[0];
    // Points found on the boundary within a rounding tolerance of the box,
    // so that a point on a cut shared by two pieces goes to both of them
    // whatever the rounding of their parameters.
    const double eps = 1e-9 * (width + (hi[1] - lo[1]));
    if (pu < lo[0] - eps || pu > hi[0] + eps || pv < lo[1] - eps || pv > hi[1] + eps) return -1;
    // Both start one unit beyond the box, so that the first real crossing on either side replaces
    // them. A direction still 0 at the end means that no segment was met there.
    double above = hi[1] + 1, below = lo[1] - 1;
    int above_dir = 0, below_dir = 0;  // +1 rightward, -1 leftward
    for (int32_t i = 1; i < n; ++i) {
        const double u0 = poly[2 * i - 2], v0 = poly[2 * i - 1], u1 = poly[2 * i], v1 = poly[2 * i + 1];
        // A vertical segment has no single crossing with the vertical line, so it can only put the
        // point on the boundary.
        if (std::fabs(u0 - u1) <= eps) {
            if (std::fabs(u0 - pu) <= eps && pv >= std::fmin(v0, v1) - eps && pv <= std::fmax(v0, v1) + eps) return 1;
            continue;
        }
        // Widens a segment's u range by 1e-5 of the polygon's width, so that a line through a
        // shared corner does not slip between two segments. Segments no longer than ten times that
        // are not widened: at width 1, those up to 1e-4.
        double s = 1e-5 * width;
        if (!(std::fabs(u1 - u0) > 10 * s)) s = 0.0;
        if (!(pu > std::fmin(u0, u1) - s && pu < std::fmax(u0, u1) + s)) continue;
        const double v = v0 + (v1 - v0) * (pu - u0) / (u1 - u0);
        if (std::fabs(v - pv) <= eps) return 1;
        const int dir = u1 > u0 ? 1 : -1;
        if (v > pv && v < above) {
            above = v;
            above_dir = dir;
        } else if (v < pv && v > below) {
            below = v;
            below_dir = dir;
        }
    }
    // Inside means leftward above and rightward below. In the counterclockwise unit square, (0.5,
    // 0.5) has the top edge running left and the bottom edge running right, which gives 0; a
    // clockwise square would give -1.
    return above_dir == -1 && below_dir == 1 ? 0 : -1;
}

int face_outer_loop_polyline(int32_t count, gco_pcurve* const* curves, std::vector<double>* polyline) {
    if (!polyline) return -1;
    polyline->clear();
    for (int32_t i = 0; i < count; ++i) {
        const gco_pcurve* c = curves ? curves[i] : nullptr;
        if (!c || !c->points || c->degree < 1 || c->npoints < c->degree + 1) continue;
        // The knot vector has no extra knot at either end: degree 3 with 5 points has 7 knots.
        // Without stored knots a uniform one with repeated ends is made, here 0, 0, 0, 1, 2, 2, 2.
        const int32_t p = c->degree, nk = c->npoints + p - 1;
        std::vector<double> knots(static_cast<std::size_t>(nk));
        if (c->knots) for (int32_t k = 0; k < nk; ++k) knots[k] = c->knots[k];
        else for (int32_t k = 0; k < nk; ++k) knots[k] = std::fmin(std::fmax(0.0, k - p + 1.0), c->npoints - p);
        double s = 0, e = 0;
        if (c->trim_flag) { s = c->extents[0]; e = c->extents[1]; } else { s = knots[0]; e = knots[nk - 1]; }
        std::vector<double> params(1, s);
        double last = s;
        const double gap = 1e-7 * (knots[nk - 1] - knots[0]);
        for (int32_t k = 0; k < nk; ++k) {
            double v = std::fmin(knots[k], e);
            if (v > last + gap) {
                // Puts as many samples into each knot span as the degree, the last one on the
                // knot: degree 3 over 0 to 1 gives 1/3, 2/3 and 1. Repeated knots fall under the
                // gap and add nothing, and knots past the trimmed end are pulled back to it.
                for (int32_t j = 1; j <= p; ++j) params.push_back(last + (v - last) * j / p);
                last = v;
            }
        }
        std::vector<double> pts(params.size() * 3);
        if (eval_pcurve(c, static_cast<int32_t>(params.size()), params.data(), 0, pts.data()) != 0) continue;
        for (std::size_t k = 0; k < params.size(); ++k) {
            polyline->push_back(pts[3 * k]);
            polyline->push_back(pts[3 * k + 1]);
        }
    }
    return 0;
}

int apportion_check_points(gco_data* slots, int32_t face_id, std::vector<double>* pool,
                           const std::vector<double>& polyline) {
    const int32_t n = static_cast<int32_t>(polyline.size() / 2);
    std::size_t r = 0;
    while (r + 5 <= pool->size()) {
        const double* row = pool->data() + r;
        const int where = point_in_uv_polygon(n, polyline.data(), row + 3);
        // An inside point goes to this face and leaves the pool. A boundary point goes to it and
        // also stays, so that the neighbouring piece gets it too. After an erase the next row has
        // moved to r, so r does not advance.
        if (where >= 0) set_facet_point_attribute(slots, face_id, row, row + 3);
        if (where == 0) pool->erase(pool->begin() + static_cast<std::ptrdiff_t>(r), pool->begin() + static_cast<std::ptrdiff_t>(r + 5));
        else r += 5;
    }
    return 0;
}

int split_face_check_data(gco_data* slots, const int32_t* list, int32_t n, gco_block* check_block, int32_t slot) {
    if (!check_points_on() || n < 2 || !list || !check_block) return 0;
    // Collected in full before the loop below, which deletes the attributes of the first face as
    // well.
    std::vector<double> pool;
    int index = -1;
    while (find_next_attribute_by_key(slots, list[0], ATTR_KEY_FACET_POINT, &index) == 0) {
        double v[5];
        int cnt = 5;
        if (get_attribute_doubles(slots, list[0], index, &cnt, v) == 0 && cnt >= 5) pool.insert(pool.end(), v, v + 5);
    }
    if (pool.empty()) return 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = list[i];
        int k = -1;
        while (find_next_attribute_by_key(slots, id, ATTR_KEY_FACET_POINT, &k) == 0) {
            delete_attribute(slots, id, k);
            // Deleting may shift the remaining indexes, so the search starts again from the
            // beginning.
            k = -1;
        }
        gco_face* f = check_face(slots, id);
        double box[4], pts[6], rec[9], low[2] = {0, 0}, high[2] = {0, 0};
        bool ok = f && face_uv_bounds(f, box) == 0;
        if (ok) {
            // The low and high corners of the piece's box are evaluated on its own surface and
            // projected onto the kept copy of the old one, which links the two parameter ranges.
            const double uv[4] = {box[0], box[1], box[2], box[3]};
            ok = eval_gco_surface(slots, f->surfid, 2, uv, pts) == 0 &&
                 project_point_to_gco_surface(pts, check_block->gco_data, slot, 1e-4, 0, 0, rec, low) == 0 &&
                 project_point_to_gco_surface(pts + 3, check_block->gco_data, slot, 1e-4, 0, 0, rec, high) == 0;
        }
        // The piece ends without check points, as its own were deleted above, but the pool is
        // untouched and later pieces can still take them.
        if (!ok) {
            log_error("Unable to apportion Surface Check data for split Face %d\n", id);
            continue;
        }
        std::vector<double> poly;
        // Uses just the first loop, which therefore has to be the outer one; holes are not taken
        // into account.
        if (face_outer_loop_polyline(f->nedges[0], f->curvelist, &poly) != 0) {
            log_error("Memory allocation error\n");
            return -1;
        }
        // Offset from the piece's parameters to those the points were stored with. If the low
        // corner has u 0 on the piece and 3.14 on the old surface, the outline moves by 3.14 in u
        // before the points are tested.
        const double du = low[0] - box[0], dv = low[1] - box[1];
        for (std::size_t q = 0; q + 1 < poly.size(); q += 2) {
            poly[q] += du;
            poly[q + 1] += dv;
        }
        apportion_check_points(slots, id, &pool, poly);
    }
    return 0;
}
