/*
 * Repairs the edges of one pass whose curves stray from their surfaces or whose ends miss their
 * vertices, settling the surfaces an edge refers to before the edge itself. fix_edges turns each
 * row into a record of the surface to move and the surfaces referred to, then starts
 * fix_edge_by_type at each row not yet done. That function recurses into rows that move one of its
 * reference surfaces, and only then treats its own edge. Records, done flags and path travel
 * together in edge_fix_walk and live no longer than the fix_edges call.
 */
#include "repair/solid_fix_edges.h"

#include <vector>
#include <new>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/solid_fix_debug.h"
#include "repair/fixups/edge_end_trims.h"
#include "repair/fixups/edge_pass.h"
#include "repair/fixups/edge_type_mixed.h"
#include "repair/fixups/edge_type_sharp.h"
#include "repair/fixups/edge_type_tangent.h"
#include "repair/fixups/vertex_fixes.h"

namespace {

// The surface when the edge runs along one of its sides (form 1 to 4) and
// it is a psurface, else -1.
int32_t side_psurface(gco_data* slots, int32_t surface, int32_t form) {
    if (surface < 0 || form < 1 || form > 4) return -1;
    return slot_entity_type(slots, surface) == GCO_PSURFACE ? surface : -1;
}

// Searches entries 0 to depth inclusive, so path[depth] must be written before the call. Entries
// beyond depth are left over from earlier branches and are ignored.
bool on_path(const edge_fix_walk& walk, int32_t m, int32_t depth) {
    for (int32_t k = 0; k <= depth; ++k)
        if (walk.path[k] == m) return true;
    return false;
}

}  // namespace

int classify_edge_fixes(gco_data* slots, int32_t edge_count, const edge_gap_row* edge_rows,
                        edge_fix_record* records) {
    if (!edge_rows || !records) return 0;
    for (int32_t i = 0; i < edge_count; ++i) {
        const edge_gap_row& row = edge_rows[i];
        edge_fix_record& r = records[i];
        // Rows may match no branch below (type 4, for example); the reset leaves them with -1
        // throughout, so they neither move a surface nor wait for one.
        r = edge_fix_record();
        const int32_t a = side_psurface(slots, row.surface_a, row.form_a);
        const int32_t b = side_psurface(slots, row.surface_b, row.form_b);
        const int32_t type = row.continuity;
        // Only type 2 weighs the two sides against each other. A type 3 edge along sides of two
        // psurfaces falls to the next branch and moves the first one.
        if (type == 2 && a >= 0 && b >= 0) {
            int32_t first = a, second = b;
            order_psurf_pair_by_coverage(slots, row, &first, &second);
            r.move = first;
            r.reference[0] = second;
        } else if ((type == 2 || type == 0 || type == 1 || type == 3) && a >= 0) {
            r.move = a;
            // The reference is the row's own surface id, not b, so a plane or any other
            // non-psurface can serve as reference too.
            r.reference[0] = row.surface_b;
        } else if (type >= 0 && type <= 3 && b >= 0) {
            r.move = b;
            r.reference[0] = row.surface_a;
        } else if (type >= 0 && type <= 3) {
            // Nothing is moved here, so no other edge waits for this one, while it waits for the
            // movers of both surfaces.
            r.reference[0] = row.surface_a;
            r.reference[1] = row.surface_b;
        } else if (type == 5) {
            r.reference[0] = row.surface_a;
        }
    }
    return 0;
}

int fix_edge_by_type(gco_data* slots, double x, const edge_fix_walk& walk, int32_t i, int32_t depth) {
    if (!walk.edges || !walk.records || !walk.done || !walk.path) return kEdgeFixFailed;
    if (i < 0 || i >= walk.edge_count) return kEdgeFixFailed;
    // The path array has edge_count entries, so a deeper level would write past its end.
    if (depth < 0 || depth >= walk.edge_count) return 0;
    walk.path[depth] = i;
    // Edges that move a surface this one refers to go first.
    int a = 0;
    for (int32_t ref : walk.records[i].reference) {
        if (ref < 0) continue;
        for (int32_t m = 0; m < walk.edge_count; ++m) {
            // The path test breaks cycles. If edge 0 moves surface 10 with reference 20 and edge 1
            // moves 20 with reference 10, a walk from edge 0 fixes edge 1 at depth 1, where edge 0
            // is skipped, and then edge 0.
            if (walk.done[m] || walk.records[m].move != ref || on_path(walk, m, depth)) continue;
            a = fix_edge_by_type(slots, x, walk, m, depth + 1);
        }
    }
    const edge_gap_row& row = walk.edges[i];
    const bool curve_on_surfaces = row.gap_a < x && row.gap_b < x;
    int rc = 0;
    // The vertices are measured only when the curve lies on both surfaces; a larger gap already
    // asks for a fix by itself.
    if (curve_on_surfaces) rc = check_edge_vertex_distances(slots, row, walk.vertices, walk.vertex_count, x);
    const bool needs = row.gap_a > x || row.gap_b > x || (row.surface_gap > x && row.continuity != 2) || rc == -1;
    int result = a;
    if (needs) {
        int fixed = 0;
        switch (row.continuity) {
        case 2:
            fixed = fix_edge_type2(slots, x, row, walk.vertices, walk.vertex_count);
            break;
        case 3:
            fixed = fix_edge_type3(slots, x, row, walk.vertices, walk.vertex_count);
            break;
        case 0:
        case 1:
            fixed = fix_edge_type0(slots, x, row, walk.vertices, walk.vertex_count);
            break;
        case 5:
            if (fix_solid_debug)
                log_debug("fix_edge_type5 edge gco_id %d surf %d form %d\n", row.edge, row.surface_a, row.form_a);
            fixed = refit_edge_curve_to_intersection(slots, x, row, walk.vertices, walk.vertex_count);
            break;
        default:
            log_error("fix edge type %d required\n", row.continuity);
            break;
        }
        result = fixed + a;
        // The curve's ends trimmed to the vertices by curve kind.
        const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
        // Read after the type fix, so if that gave the edge another curve, the new one is trimmed.
        const int32_t curve = edge ? edge->curvid : -1;
        int trimmed = -1;
        switch (curve > 0 ? slot_entity_type(slots, curve) : -1) {
        case GCO_CONIC:
            trimmed = fix_conic_end_angles(slots, curve, row, walk.vertices, walk.vertex_count);
            break;
        case GCO_STRING:
            trimmed = fix_string_edge_ends(slots, curve, row, walk.vertices, walk.vertex_count);
            break;
        case GCO_PCURVE:
            trimmed = fix_pcurve_edge_ends(slots, curve, row, walk.vertices, walk.vertex_count);
            break;
        default:
            break;
        }
        if (trimmed != 0) result = -1;
    }
    if (curve_on_surfaces && rc == -1 && a == 0) result = 0;
    // Set only at the end; until then the path entry is what keeps the recursion from entering
    // this edge again.
    walk.done[i] = 1;
    return result;
}

int fix_edges(gco_data* slots, double eps, int32_t edge_count, const vertex_gap_row* vertex_rows,
              int32_t vertex_count, const edge_gap_row* edge_rows) {
    if (!slots || !edge_rows || edge_count <= 0) return 0;
    try {
        std::vector<edge_fix_record> records(edge_count);
        std::vector<uint8_t> done(edge_count, 0);
        std::vector<int32_t> path(edge_count, -1);
        classify_edge_fixes(slots, edge_count, edge_rows, records.data());
        edge_fix_walk walk;
        walk.edges = edge_rows;
        walk.edge_count = edge_count;
        walk.vertices = vertex_rows;
        walk.vertex_count = vertex_count;
        walk.records = records.data();
        walk.done = done.data();
        walk.path = path.data();
        // Slightly tighter than eps: with eps 0.01, x is 0.0095, so an edge with a gap of 0.0097
        // is still fixed.
        const double x = edge_pass_tolerance(eps);
        int result = 0;
        for (int32_t i = 0; i < edge_count; ++i) {
            if (done[i]) continue;
            // A failure is remembered but does not stop the loop; the remaining edges still get
            // their fix.
            if (fix_edge_by_type(slots, x, walk, i, 0) != 0) result = -1;
        }
        return result;
    } catch (const std::bad_alloc&) {
        log_error("Error - no memory for the edge fix lists\n");
        return -1;
    }
}
