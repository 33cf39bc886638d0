// Edge tolerance improvement of a B-rep solid (see edge_tolerance_improvement.h).
#include "repair/edge_tolerance_improvement.h"

#include <vector>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "geometry/edge_tolerance.h"
#include "geometry/topology_lists.h"
#include "geometry/vertex_repair.h"
#include "repair/solid_tolerances.h"

namespace {

// Walks the faces of a solid, picks the sharp edges whose stored tolerance is above the limit, and
// rebuilds their geometry in place. The two attribute readers act as the filter, so edges pass
// only when an earlier analysis has left both rows on them. improve_edge_geometry then replaces
// the curve first and moves the end vertices afterwards, because the vertices are fitted to the
// new curve's surroundings. The stored rows stay as they were, so the improvement shows in the
// remeasured gap and not in the attributes.
constexpr int kEdgeTolKey = 5001;            // "EDGE_TOL"
constexpr int kEdgeTypeAndFormKey = 5101;    // "EDGE_TYPE_AND_FORM"
constexpr int32_t kSharpEdgeCode = 1;        // sharp along the whole edge, two faces

// The first value of the first row with the key when it is a double row.
bool first_double_value(gco_data* slots, int32_t id, int key, double* value) {
    int index = -1, count = 0;
    if (find_attribute_by_key(slots, id, key, &index) != 0) return false;
    // A count below 1 is refused before the vector is sized, so a negative count never reaches the
    // size_t cast and values[0] exists. *value is written only on success.
    if (get_attribute_value_count(slots, id, index, &count) != 0 || count < 1) return false;
    std::vector<double> values(static_cast<size_t>(count));
    if (get_attribute_doubles(slots, id, index, &count, values.data()) != 0) return false;
    *value = values[0];
    return true;
}

// The first value of the first row with the key when it is an int row.
bool first_int_value(gco_data* slots, int32_t id, int key, int32_t* value) {
    int index = -1, count = 0;
    if (find_attribute_by_key(slots, id, key, &index) != 0) return false;
    if (get_attribute_value_count(slots, id, index, &count) != 0 || count < 1) return false;
    std::vector<int32_t> values(static_cast<size_t>(count));
    if (get_int_attribute_values(slots, id, index, &count, values.data()) != 0) return false;
    *value = values[0];
    return true;
}

// The surface of face face_id when the face and its surface are live.
int32_t live_face_surface(const gco_block* block, int32_t face_id) {
    const gco_face* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
    if (!face) return -1;
    // A dead face and a dead surface both give -1, so the caller needs one test for a negative id.
    return live_type(block->gco_data, block->num_ents, face->surfid) != 0 ? face->surfid : -1;
}

}  // namespace

int improve_edge_geometry(gco_block* block, int32_t edge_id, double tolerance) {
    const gco_edge* edge = live_block_object<gco_edge>(block, edge_id, GCO_EDGE);
    // The face count is tested before faceid[1] is read below.
    if (!edge || edge->nface != 2) return -1;
    if (live_type(block->gco_data, block->num_ents, edge->curvid) == 0) return -1;
    const int32_t s1 = live_face_surface(block, edge->faceid[0]);
    const int32_t s2 = live_face_surface(block, edge->faceid[1]);
    if (s1 < 0 || s2 < 0) return -1;
    gco_data* slots = block->gco_data;
    const int t1 = live_type(slots, block->num_ents, s1), t2 = live_type(slots, block->num_ents, s2);
    // Starting at -1 sends surface pairs without a conic case, such as plane and plane, straight
    // to the massage. A conic fit that fails leaves a nonzero status and ends up there too.
    int status = -1;
    if ((t1 == GCO_PLANE && t2 == GCO_SREVOLUTION) || (t1 == GCO_SREVOLUTION && t2 == GCO_PLANE)) {
        status = fit_conic_edge_plane_cylinder(slots, edge_id, s1, s2, tolerance);
    } else if ((t1 == GCO_PLANE && t2 == GCO_TCYLINDER) || (t1 == GCO_TCYLINDER && t2 == GCO_PLANE)) {
        status = fit_conic_edge_plane_tcylinder(slots, edge_id, s1, s2, tolerance);
    }
    if (status != 0) {
        status = massage_edge_curve_to_intersection(slots, edge_id, s1, s2, tolerance);
        if (status != 0) return status;
    }
    for (int end = 0; end < 2; ++end) {
        const int32_t vertex_id = edge->vertid[end];
        if (end == 1 && vertex_id == edge->vertid[0]) break;   // a closed edge's one vertex
        const gco_vertex* vertex = live_block_object<gco_vertex>(block, vertex_id, GCO_VERTEX);
        if (!vertex) continue;
        // A vertex with 3 curves skips the intersection move and goes straight to the repair; one
        // with 2 gets there only when the move fails. The repair's result is not looked at, since
        // the curve is already rebuilt.
        if (vertex->ncurves == 2 && move_vertex_to_intersection(slots, vertex_id, s1, s2, tolerance) == 0) continue;
        repair_vertex_on_surface(slots, vertex_id, tolerance);
    }
    return 0;
}

int improve_edge_tolerances(gco_block* block, int32_t solid, double tolerance, int32_t report) {
    if (!block) return -1;
    const int type = live_type(block->gco_data, block->num_ents, solid);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return -1;
    const gco_brep* brep = live_block_object<gco_brep>(block, solid, type);
    if (!brep) return -1;
    gco_data* slots = block->gco_data;
    // The sum is 64-bit because several 32-bit shell counts could overflow together. Negative
    // counts add nothing: 6, -1 and 4 give 10.
    int64_t total_faces = 0;
    if (brep->nshells > 0 && brep->nfaces) {
        for (int32_t s = 0; s < brep->nshells; ++s) total_faces += brep->nfaces[s] > 0 ? brep->nfaces[s] : 0;
    }
    if (!brep->faceid) total_faces = 0;
    for (int64_t f = 0; f < total_faces; ++f) {
        const int32_t face_id = brep->faceid[f];
        const gco_face* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
        // An unreadable face gives -1 entries, so the loop below does not run for it.
        const int entries = face ? face_entry_count(face) : -1;
        for (int e = 0; e < entries; ++e) {
            const int32_t edge_id = face->edgeptr[e];
            const gco_edge* edge = live_block_object<gco_edge>(block, edge_id, GCO_EDGE);
            // An edge between faces 12 and 15 turns up in the loops of both; it is handled from
            // the one in faceid[0] and passed over from the other.
            if (!edge || edge->faceid[0] != face_id) continue;
            double edge_tol = 0.0;
            int32_t code = 0;
            // Written as a negated comparison so that a NaN tolerance is skipped as well. With a
            // limit of 0.01, an edge at 0.01 stays and one at 0.02 goes on.
            if (!first_double_value(slots, edge_id, kEdgeTolKey, &edge_tol) || !(edge_tol > tolerance)) continue;
            if (!first_int_value(slots, edge_id, kEdgeTypeAndFormKey, &code) || code != kSharpEdgeCode) continue;
            if (improve_edge_geometry(block, edge_id, tolerance) != 0) continue;
            if (report != 1) continue;
            // The text has no line end; one of the two calls below completes it, so no path may
            // leave between them.
            progress_line("Edge %d tolerance improved from %f", edge_id, edge_tol);
            double gap = 0.0;
            if (remeasure_edge_gap(block, edge_id, &gap) == 0) {
                progress_line(" to %f\n", gap);
            } else {
                progress_line(" to **not obtained**\n");
            }
        }
    }
    return 0;
}
