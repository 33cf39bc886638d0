/*
 * Gives each boundary entry of a face its (u, v) curve and offers helpers to compare such curves,
 * bound them, and find or edit entities. The generating functions share one routine that differs
 * by family in how edges are mapped and which entries are redone. It makes edge and vertex curves
 * first, then the null-geometry entries that join their neighbours, and lastly aligns the loops
 * with the surface period. The results live in the face's curvelist, parallel to edgeptr and
 * direction, while a failure is also marked in the he_id of the face's slot. Some steps read or
 * briefly change the global run_options.
 */
#include "geometry/face_topology.h"
#include "gco/gco_block.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "geometry/edge_uv_sampled.h"
#include "geometry/face_entry_curves.h"
#include "geometry/face_loop_periods.h"
#include "geometry/surface_param_range.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/id_walks.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_moves.h"

namespace {

// Corner snapping distance of the pole retry: 0.01 per unit for a unit scale
// strictly between 0 and 1000, else 0.01.
double corner_snap() {
    const double units = run_options.units;
    // Units of 25.4 give about 0.00039. Zero, negative, NaN and 1000 or more fall back to 0.01.
    return units > 0.0 && units < 1000.0 ? 0.01 / units : 0.01;
}

// An edge entry's curve: the tolerance route, the pole retry, then (with the
// make_face_force option) the forced retry. 0 with the curve in *out.
int edge_entry_curve(gco_data* slots, int32_t surf, int32_t edge, int32_t direction, double tol, gco_pcurve** out) {
    if (slot_entity_type(slots, edge) != GCO_EDGE) return -1;
    const int32_t curve = static_cast<const gco_edge*>(slots[edge].entity)->curvid;
    double ends[6];
    if (make_edge_curve(slots, surf, curve, direction, tol, ends, out) == 0) return 0;
    if (make_edge_curve_at_poles(slots, surf, curve, direction, corner_snap(), tol, ends, out) == 0) return 0;
    if (run_options.make_face_force != 0) {
        // The forced retry repeats the first call with only this global changed. The old value is
        // put back before the result is tested, so that later edges are not forced too.
        const int32_t pass = run_options.make_face_force_pass;
        run_options.make_face_force_pass = 1;
        const int made = make_edge_curve(slots, surf, curve, direction, tol, ends, out);
        run_options.make_face_force_pass = pass;
        if (made == 0) return 0;
    }
    return -1;
}

// The three ways of generating a face's entries: the fitted curves of
// generate_face_topology, and the sampled curves of generate_face_loops for
// every entry or of complete_face_loops for the entries still without one.
enum class Family { topology, loops, complete };

// Messages of the family: topology writes them only when asked to (report 1),
// the loop families always.
void face_failure_message(Family family, int report, int face_id, const char* what) {
    if (family == Family::topology && report != 1) return;
    log_error("Error in generation of face %d %s data\n", face_id, what);
}

// Returns 0 only if no entry failed. A failed entry does not stop the run, so each one gets its
// message and the others still get their curves.
int generate_face_entries(gco_data* slots, int face_id, Family family, double tolerance, int report) {
    const bool topology = family == Family::topology;
    if (slot_entity_type(slots, face_id) != GCO_FACE) {
        face_failure_message(family, report, face_id, "edge");
        return -1;
    }
    gco_face* face = static_cast<gco_face*>(slots[face_id].entity);
    const int32_t surf = face->surfid;
    // Only this run's failures count for the loop families.
    if (!topology && slots[face_id].he_id == kFailedFace) slots[face_id].he_id = kRetriedFace;
    int32_t total = 0;
    // A total of -1 stands for a broken loop table and also stops the summing below. A face with
    // no loops has total 0 and passes.
    if (face->ndom < 0 || (face->ndom > 0 && face->nedges == nullptr)) total = -1;
    for (int32_t d = 0; total >= 0 && d < face->ndom; ++d) total = face->nedges[d] < 0 ? -1 : total + face->nedges[d];
    if (total < 0 || (total > 0 && (face->edgeptr == nullptr || face->direction == nullptr))) {
        slots[face_id].he_id = kFailedFace;
        face_failure_message(family, report, face_id, "edge");
        return -1;
    }
    if (total > 0 && face->curvelist == nullptr) {
        // Zeroed memory matters: a null pointer means that the entry has no curve yet, which the
        // complete family tests for.
        face->curvelist = static_cast<gco_pcurve**>(std::calloc(static_cast<size_t>(total), sizeof(gco_pcurve*)));
        if (face->curvelist == nullptr) {
            log_error("could not allocate enough memory\n");
            return -1;
        }
    }
    // A psurface whose cached result says it has no degenerate side is looked
    // at afresh, from its current control net.
    if (topology && slot_entity_type(slots, surf) == GCO_PSURFACE) {
        gco_psurface* ps = static_cast<gco_psurface*>(slots[surf].entity);
        if (ps->degenerate_sides == 1) ps->degenerate_sides = 0;
    }

    int result = 0;
    // Marks the face as well as the result. The mark, not the result, decides after the loops
    // whether the alignment runs.
    auto fail = [&](const char* what) {
        slots[face_id].he_id = kFailedFace;
        result = -1;
        face_failure_message(family, report, face_id, what);
    };
    // Null-geometry entries are marked here and treated after the others,
    // since they take their ends from their neighbours' curves; the mark
    // survives the removal of entries from a loop.
    std::vector<char> treat(static_cast<size_t>(total), 1);
    for (int32_t i = 0; i < total; ++i) {
        // An entry that already has a curve is left alone, and clearing its mark keeps a
        // null-geometry entry from being redone in the second pass.
        if (family == Family::complete && face->curvelist[i] != nullptr) {
            treat[i] = 0;
            continue;
        }
        // The sign tells the kind of entry: a positive value is an edge id, a negative one a
        // negated vertex id, and zero an entry without geometry.
        const int32_t entry = face->edgeptr[i];
        gco_pcurve* made = nullptr;
        if (entry > 0) {
            int got = -1;
            if (topology) {
                // Only the topology family uses the tolerance; the sampled route below takes none.
                got = edge_entry_curve(slots, surf, entry, face->direction[i], tolerance, &made);
            } else if (slot_entity_type(slots, entry) == GCO_EDGE) {
                double ends[6];
                const int32_t curve = static_cast<const gco_edge*>(slots[entry].entity)->curvid;
                got = make_edge_uv_curve_sampled(slots, surf, curve, face->direction[i], ends, &made);
            }
            if (got == 0) {
                // The old curve is freed only once its replacement exists.
                if (face->curvelist[i] != nullptr) free_pcurve(&face->curvelist[i]);
                face->curvelist[i] = made;
            } else if (face->curvelist[i] != nullptr) {
                // The run reports failure, but the face is not marked, so the null-geometry
                // entries and the alignment still go ahead with the older curve.
                result = -1;  // the older curve stays
            } else {
                fail(family == Family::complete ? "simple edge" : "edge");
            }
        } else if (entry < 0) {
            if (make_vertex_loop(slots, surf, -entry, &made) == 0) {
                if (face->curvelist[i] != nullptr) free_pcurve(&face->curvelist[i]);
                face->curvelist[i] = made;
            } else {
                // Unlike an edge, a failed vertex loop marks the face even if an older curve is
                // present.
                fail("vertex loop");
            }
        }
    }
    // An entry may leave its loop, so the positions are walked afresh.
    int32_t start = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        // The loop has no step of its own because a call may shorten the loop. If entry 1 of 3 is
        // removed, the former entry 2 now sits at position 1, so k must stay.
        for (int32_t k = 0; k < face->nedges[d];) {
            const int32_t i = start + k;
            const int32_t before = face->nedges[d];
            if (face->edgeptr[i] == 0 && treat[i] != 0) {
                // Both neighbours need curves by now. Null-geometry entries are handled in order,
                // so one followed by another that still has no curve fails.
                if (make_degenerate_edge_curve(slots, face_id, d, k, i) != 0) fail("degenerate edge");
            }
            if (face->nedges[d] == before) {
                ++k;
            } else {
                // Keeps the marks in step with the entry arrays, which have moved down by one.
                treat.erase(treat.begin() + i);
            }
        }
        // Uses the count after removals, since that is where the next loop now begins.
        start += face->nedges[d];
    }
    // The topology family does not clear an earlier failure mark, so such a mark ends its run here
    // too.
    if (slots[face_id].he_id == kFailedFace) return -1;
    // Has to follow the null-geometry pass, because each curve is placed by the end of the one
    // before it. It may also rotate entries, after which the indices used above no longer hold.
    align_face_loop_periods(face, slots);

    if (topology && run_options.mfclt_check != 0) {
        int32_t uc = 0, vc = 0;
        double R[4], box[4];
        if (check_surface_closed(slots, surf, &uc, &vc, R) == 0 && face_uv_bounds(face, box) == 0) {
            const double du = 0.01 * (R[2] - R[0]), dv = 0.01 * (R[3] - R[1]);
            // The box may exceed the range by one percent of the width on each side: a range of 0
            // to 10 allows -0.1 to 10.1.
            if (box[0] < R[0] - du || box[2] > R[2] + du || box[1] < R[1] - dv || box[3] > R[3] + dv) {
                int32_t n = 0;
                // Counted again, as removals may have made the earlier total too large.
                for (int32_t d = 0; d < face->ndom; ++d) n += face->nedges[d];
                for (int32_t i = 0; i < n; ++i)
                    if (face->curvelist[i] != nullptr) free_pcurve(&face->curvelist[i]);
                // Dropping the curves does not change the result, so the warning is the only
                // report of it.
                log_warn("WARNING: Special mfclt check failure for Face gco %d\n", face_id);
            }
        }
    }
    return result;
}

}  // namespace

int generate_face_topology(gco_data* slots, int face_id, double tolerance, int report) {
    return generate_face_entries(slots, face_id, Family::topology, tolerance, report);
}

int generate_face_loops(gco_data* slots, int face_id) {
    // The tolerance is a placeholder, as this family does not read it, and its messages are
    // written whatever report says.
    return generate_face_entries(slots, face_id, Family::loops, 0.0, 1);
}

int complete_face_loops(gco_data* slots, int face_id) {
    return generate_face_entries(slots, face_id, Family::complete, 0.0, 1);
}

int generate_face_edge_data(gco_data* slots, int face_id) {
    if (slot_entity_type(slots, face_id) != GCO_FACE) return -1;
    // The edge tolerance: 0.01 mm for a unit scale inside (0, 1000), else 0.01.
    const double scale = run_unit_scale();
    // A scale of 25.4 gives about 0.00039, so the tolerance keeps the same real size in other
    // units.
    const double tolerance = scale > 0 && scale < 1000 ? 0.01 / scale : 0.01;
    const int32_t surf = static_cast<const gco_face*>(slots[face_id].entity)->surfid;
    // A psurface cached as having no degenerate side is examined afresh.
    if (slot_entity_type(slots, surf) == GCO_PSURFACE) {
        gco_psurface* surface = static_cast<gco_psurface*>(slots[surf].entity);
        if (surface->degenerate_sides == 1) surface->degenerate_sides = 0;
    }
    return generate_face_topology(slots, face_id, tolerance, 1) == 0 ? 0 : -1;
}

// Returns 0 for different curves, 1 for curves equal in every compared value, and 2 for the same
// shape stored differently, that is with another origin, first knot or extents. The tests for 0
// come first, so 2 is reached only when the shape agrees.
int pcurves_match(const gco_pcurve* a, const gco_pcurve* b, double tol) {
    if (a == nullptr || b == nullptr) return 0;
    if (a->degree != b->degree || a->npoints != b->npoints) return 0;
    if (a->npoints > 0 && (a->points == nullptr || b->points == nullptr)) return 0;
    // The negated test makes a NaN count as a difference.
    auto differ = [tol](double x, double y) { return !(std::fabs(x - y) <= tol); };
    for (int32_t j = 0; j < a->npoints; ++j) {
        const double* p = a->points + 4 * j;
        const double* q = b->points + 4 * j;
        // Points are compared with their origins added: 3 with origin 2 equals 5 with origin 0.
        // The differing origins then lead to 2 further down.
        for (int k = 0; k < 3; ++k)
            if (differ(p[k] + a->origin[k], q[k] + b->origin[k])) return 0;
        // The fourth value is not a coordinate, so no origin is added.
        if (differ(p[3], q[3])) return 0;
    }
    // Knot spacings from the first stored knot (npoints + degree - 1 knots).
    const int32_t nk = a->npoints + a->degree - 1;
    // If neither curve has knots the knot tests are skipped; if only one has them the curves
    // differ.
    const bool knots = nk > 0 && a->knots != nullptr && b->knots != nullptr;
    if (nk > 0 && !knots && (a->knots != nullptr || b->knots != nullptr)) return 0;
    // Only spacings count here: knots 0, 1, 2 and 5, 6, 7 pass, and the shifted start gives 2
    // below.
    for (int32_t k = 1; knots && k < nk; ++k)
        if (differ(a->knots[k] - a->knots[0], b->knots[k] - b->knots[0])) return 0;
    for (int k = 0; k < 3; ++k)
        if (differ(a->origin[k], b->origin[k])) return 2;
    if (knots && differ(a->knots[0], b->knots[0])) return 2;
    if (differ(a->extents[0], b->extents[0]) || differ(a->extents[1], b->extents[1])) return 2;
    return 1;
}

// Takes the box of the control points, not of points on the curves, so it can be larger than the
// curves need. Entries without a curve are passed over.
int face_uv_bounds(const gco_face* face, double box[4]) {
    if (face == nullptr || face->curvelist == nullptr || face->nedges == nullptr) return -1;
    int32_t n = 0;
    for (int32_t d = 0; d < face->ndom; ++d) n += face->nedges[d];
    bool any = false;
    for (int32_t i = 0; i < n; ++i) {
        const gco_pcurve* c = face->curvelist[i];
        if (c == nullptr || c->points == nullptr) continue;
        for (int32_t j = 0; j < c->npoints; ++j) {
            const double u = c->points[4 * j] + c->origin[0], v = c->points[4 * j + 1] + c->origin[1];
            // The first point sets all four bounds, so box needs no starting value and stays
            // untouched when there is no point and -1 is returned.
            if (!any) {
                box[0] = box[2] = u;
                box[1] = box[3] = v;
                any = true;
            }
            if (u < box[0]) box[0] = u;
            if (u > box[2]) box[2] = u;
            if (v < box[1]) box[1] = v;
            if (v > box[3]) box[3] = v;
        }
    }
    return any ? 0 : -1;
}

int32_t max_solid_entity_id(gco_data* slots, int num_ents, int solid_id) {
    if (!slots || solid_id < 0 || solid_id >= num_ents || !slots[solid_id].header) return -1;
    const int type = slots[solid_id].header->entity_type;
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return -1;
    // Both ends start at the solid's own id. The upper end of the range is the answer; lo is there
    // because the call fills both.
    int32_t lo = solid_id, hi = solid_id;
    if (get_brep_solid_id_range(slots, num_ents, solid_id, &lo, &hi) < 0) return -1;
    return hi;
}

int set_curve_end_point(gco_data* slots, int curve_id, const double point[3], int end) {
    if (!slots || curve_id < 0 || !slots[curve_id].header || !slots[curve_id].entity) return -1;
    // A reference, so that with_holder is given the slot's own pointer and not a copy of it.
    void*& object = slots[curve_id].entity;
    switch (slots[curve_id].header->entity_type) {
        // The pointer carries no type, so the holder's type must agree with the entity type in the
        // header. An id below zero or an empty slot has been refused above, but the caller must
        // keep curve_id within the table.
        case GCO_CONIC: return with_holder<gco_conic>(object, [&](gco_conic** h) { return set_conic_end_point(h, point, end); });
        case GCO_STRING: return with_holder<gco_string>(object, [&](gco_string** h) { return set_string_end_point(h, point, end); });
        case GCO_PCURVE: return with_holder<gco_pcurve>(object, [&](gco_pcurve** h) { return set_pcurve_end_point(h, point, end); });
        default: return -1;
    }
}
