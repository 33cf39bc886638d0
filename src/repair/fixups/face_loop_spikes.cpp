// Spike surgery of face loops and the along-the-next-edge test.
#include "repair/fixups/face_loop_spikes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/entity_deletion.h"
#include "geometry/face_domains.h"
#include "geometry/pcurve_edit.h"
#include "geometry/topology_lists.h"
#include "geometry/uv_curve_inversion.h"

namespace {

// Range- and type-checked slot lookup: null comes back for an id of 0 or below, an id at or past
// num_ents, or a slot holding another type. The functions below test for that null instead of
// checking ids themselves, and look an object up again after calls that may replace it.
template <typename T>
T* live_object(gco_data* slots, int32_t num_ents, int32_t id, int type) {
    if (slots == nullptr || id <= 0 || id >= num_ents || slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

// Looks at no more than the first two faceid entries, even if nface is larger.
bool edge_has_face(const gco_edge* edge, int32_t face_id) {
    for (int k = 0; k < 2 && k < edge->nface; ++k)
        if (edge->faceid[k] == face_id) return true;
    return false;
}

// Removes the edge from the vertex's list and deletes the vertex when it is
// left without edges.
void vertex_drop_edge(gco_data* slots, int32_t num_ents, int32_t vertex_id, int32_t edge_id) {
    gco_vertex* v = live_object<gco_vertex>(slots, num_ents, vertex_id, GCO_VERTEX);
    if (v == nullptr) return;
    int_array_remove_value(v, edge_id);
    // A caller that still needs the vertex must add its new edge before dropping the old one,
    // since an emptied list deletes the vertex here.
    if (v->ncurves <= 0) delete_gco_entity(slots, vertex_id);
}

// The number of samples of an edge curve for the along test.
int32_t along_sample_count(gco_data* slots, int32_t curve, double range) {
    switch (slot_entity_type(slots, curve)) {
        case GCO_CONIC: {
            // Ten samples per unit of parameter range plus two, held between 5 and 10000: a range
            // of 6.28 gives 64, a range of 0.2 gives 4 and is raised to 5. The negated comparison
            // also sends a NaN range to 10000, before the cast to integer.
            const double n = 10.0 * std::fabs(range) + 2.0;
            if (!(n < 10000.0)) return 10000;
            return std::max(5, static_cast<int32_t>(n));
        }
        case GCO_STRING: return 5;
        case GCO_PCURVE: {
            const gco_pcurve* pc = static_cast<const gco_pcurve*>(slots[curve].entity);
            // The floor of 2 matters because the caller divides by count - 1.
            return std::max(2, pc->npoints + 3);
        }
        default: return 10;
    }
}

}  // namespace

// Entries of all loops lie in one flat array, so closing the gap shifts the entries of later loops
// too. Any entry index held by a caller beyond the removed one is stale afterwards. Returns -1
// when the edge is in no loop of the face.
int face_remove_loop_edge(gco_face* face, int32_t edge_id) {
    int32_t loop = -1, position = 0, entry = 0;
    if (face == nullptr || loop_find_edge(face, edge_id, &loop, &position, &entry) != 0 || loop < 0) return -1;
    const int total = face_entry_count(face);
    if (total <= 0 || entry < 0 || entry >= total) return -1;
    if (face->curvelist != nullptr) free_pcurve(&face->curvelist[entry]);
    // With 5 entries and entry 2 removed, entries 3 and 4 move to 2 and 3, and entry 4 is reset
    // below.
    for (int j = entry; j + 1 < total; ++j) {
        face->edgeptr[j] = face->edgeptr[j + 1];
        face->direction[j] = face->direction[j + 1];
        if (face->curvelist != nullptr) face->curvelist[j] = face->curvelist[j + 1];
    }
    face->edgeptr[total - 1] = 0;
    face->direction[total - 1] = 1;
    // The last curve pointer has been moved down one place, so the old copy is cleared to keep a
    // single owner.
    if (face->curvelist != nullptr) face->curvelist[total - 1] = nullptr;
    --face->nedges[loop];
    // A loop left without edges is removed as a whole, so that no loop with a count of zero stays
    // in the face.
    if (face->nedges[loop] == 0 && remove_face_domain(loop, face) != 0) return -1;
    return 0;
}

// Samples the edge at `position`, projects the samples onto the edge that follows at its loop end,
// and answers 1 when they lie on it within tol. 0 means no, including when there is no usable next
// edge; -1 means that the face, the edge or a curve evaluation or projection failed.
int edge_runs_along_next_edge(gco_data* slots, int32_t num_ents, int32_t face_id, int32_t position, double tol) {
    if (position < 0) return 0;
    const gco_face* face = live_object<gco_face>(slots, num_ents, face_id, GCO_FACE);
    const int total = face_entry_count(face);
    if (face == nullptr || total < 0 || position >= total) return -1;
    const int32_t E = face->edgeptr[position];
    const gco_edge* edge = live_object<gco_edge>(slots, num_ents, E, GCO_EDGE);
    if (edge == nullptr) return -1;
    const int32_t sense = face->direction[position];
    double t[2];
    if (edge_curve_end_data(slots, E, t) != 0) return -1;
    // From here t[0] is where the loop enters the edge and t[1] where it leaves, so range is
    // negative when the sense is reversed and the curve's own parameters ascend.
    if (sense < 1) std::swap(t[0], t[1]);
    const double range = t[1] - t[0];
    const int32_t count = along_sample_count(slots, edge->curvid, range);
    // d carries the sign of range, so the inset points inwards for either sense. For t from 0 to
    // 10 and 5 samples, d is 0.01 and the parameters are 0.01, 2.505, 5, 7.495 and 9.99, which
    // keeps the samples off the end vertices.
    const double d = 0.001 * range;
    std::vector<double> params(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) params[static_cast<size_t>(i)] = t[0] + d + i * (range - 2 * d) / (count - 1);
    std::vector<double> points(static_cast<size_t>(3 * count));
    if (eval_gco_curve(slots, edge->curvid, count, params.data(), 0, points.data()) != 0) return -1;

    const int32_t end_vertex = sense < 1 ? edge->vertid[0] : edge->vertid[1];
    int32_t N = 0;
    if (find_edge_vertex_index(slots, face_id, E, end_vertex, &N) != 0 || N == E) return 0;
    const gco_edge* next = live_object<gco_edge>(slots, num_ents, N, GCO_EDGE);
    double nt[2];
    if (next == nullptr || edge_curve_end_data(slots, N, nt) != 0) return 0;
    const double lo = std::min(nt[0], nt[1]), hi = std::max(nt[0], nt[1]);
    const double widen = 1e-4 * (hi - lo);
    int32_t counted = 0;
    for (int32_t i = 0; i < count; ++i) {
        double foot[3], s = 0.0, dist = 0.0;
        if (project_point_to_gco_curve(slots, next->curvid, &points[static_cast<size_t>(3 * i)], foot, &s, &dist) != 0)
            return -1;
        // A foot beyond the ends of the next edge neither counts nor rejects, because the edge may
        // be longer than its neighbour.
        if (s < lo - widen || s > hi + widen) continue;
        // One sample that projects inside the next edge but lies farther than tol settles the
        // answer; written negated, the test rejects a NaN distance as well.
        if (!(dist <= tol)) return 0;
        ++counted;
    }
    // More than half of the samples must have counted: 3 of 5, or 6 of 10. Otherwise a short
    // overlap near the shared vertex would be enough.
    return counted > count / 2 ? 1 : 0;
}

// Folds E onto the part of N it runs along. N is cut at X, the sample at far_index, and shortened
// to E's far vertex; the cut-off piece leaves face F together with E, and E takes that piece's
// place in N's other face F2, if there is one. A positive direction means that N follows E in the
// loop, a negative one that it precedes E.
int fold_spike_edge(gco_data* slots, int32_t num_ents, int32_t face_id, int32_t e_position, int32_t n_id,
                    int32_t direction, int32_t n_loop, int32_t n_position, int32_t n_shared_end,
                    int32_t far_index, int32_t sample_count, const double* samples) {
    gco_face* F = live_object<gco_face>(slots, num_ents, face_id, GCO_FACE);
    const int total = face_entry_count(F);
    if (F == nullptr || total < 0 || e_position < 0 || e_position >= total || n_position < 0 || n_position >= total ||
        face_entry_loop(F, n_position) != n_loop || F->edgeptr[n_position] != n_id || samples == nullptr ||
        far_index < 0 || far_index >= sample_count || (n_shared_end != 0 && n_shared_end != 1) || direction == 0)
        return -1;
    const int32_t E = F->edgeptr[e_position];
    gco_edge* e_edge = live_object<gco_edge>(slots, num_ents, E, GCO_EDGE);
    gco_edge* n_edge = live_object<gco_edge>(slots, num_ents, n_id, GCO_EDGE);
    if (e_edge == nullptr || n_edge == nullptr || E == n_id) return -1;
    if (!edge_has_face(n_edge, face_id) || !edge_has_face(e_edge, face_id)) return -1;
    const int32_t F2 = edge_other_face(n_edge, face_id);
    gco_face* face2 = F2 >= 0 ? live_object<gco_face>(slots, num_ents, F2, GCO_FACE) : nullptr;
    if (F2 >= 0 && face2 == nullptr) return -1;
    const double* X = samples + 3 * far_index;

    // X's parameter on N's (u, v) curves in F and in F2.
    gco_pcurve* uv = F->curvelist != nullptr ? F->curvelist[n_position] : nullptr;
    // Both parameters are found before the first split, so a failed projection returns while the
    // loops are still unedited.
    double tF = 0.0, tF2 = 0.0;
    if (uv == nullptr || face_edge_curve_points(slots, F->surfid, uv, X, &tF) != 0) return -1;
    int32_t loop2 = -1, pos2 = 0, entry2 = 0;
    if (face2 != nullptr) {
        if (loop_find_edge(face2, n_id, &loop2, &pos2, &entry2) != 0) return -1;
        gco_pcurve* uv2 = face2->curvelist != nullptr ? face2->curvelist[entry2] : nullptr;
        if (uv2 == nullptr || face_edge_curve_points(slots, face2->surfid, uv2, X, &tF2) != 0) return -1;
    }

    // A placeholder id above every edge of F's loops marks the cut-off piece.
    int32_t placeholder = 50000;
    for (int j = 0; j < total; ++j) placeholder = std::max(placeholder, F->edgeptr[j] + 1);
    // The senses are saved now because the split and the removals below shift the loop entries;
    // after them E is addressed by id, not by e_position.
    const int32_t n_sense = F->direction[n_position];
    const int32_t e_sense = F->direction[e_position];
    if (split_face_edge_curve(slots, face_id, n_loop, n_position, tF, placeholder) != 0) return -1;
    F = live_object<gco_face>(slots, num_ents, face_id, GCO_FACE);
    // The placeholder has to sit on the piece that touches g. If N follows E and runs forward, g
    // is at N's start, so the first entry must carry it and the ids change places; the curves stay
    // where they are.
    if ((direction < 0 && n_sense < 1) || (direction > 0 && n_sense >= 1))
        std::swap(F->edgeptr[n_position], F->edgeptr[n_position + 1]);

    // N now starts or ends at E's far vertex instead of g.
    const int32_t g = n_edge->vertid[n_shared_end];
    // E's end away from g: if N follows E, the loop reaches g at E's end, so the far vertex is E's
    // start, vertid[0] for a forward E and vertid[1] for a reversed one.
    const int32_t x_vertex = ((e_sense >= 1) == (direction < 0)) ? e_edge->vertid[1] : e_edge->vertid[0];
    gco_vertex* gv = live_object<gco_vertex>(slots, num_ents, g, GCO_VERTEX);
    if (gv != nullptr) int_array_remove_value(gv, n_id);
    n_edge->vertid[n_shared_end] = x_vertex;
    vertex_add_edge(slots, x_vertex, n_id);
    trim_edge_curve_to_vertices(slots, num_ents, n_id);

    if (face_remove_loop_edge(F, E) != 0 || face_remove_loop_edge(F, placeholder) != 0) return -1;

    if (e_edge->nface == 2) {
        if (face2 == nullptr) {
            edge_drop_face(e_edge, face_id);
        } else {
            edge_replace_face(e_edge, face_id, F2);
        }
    } else if (face2 == nullptr) {
        // Neither edge has another face, so E goes entirely. Its far vertex already lists N from
        // the step above and therefore survives; a closed E is dropped from its one vertex once.
        const int32_t v0 = e_edge->vertid[0], v1 = e_edge->vertid[1];
        vertex_drop_edge(slots, num_ents, v0, E);
        if (v1 != v0) vertex_drop_edge(slots, num_ents, v1, E);
        delete_gco_entity(slots, E);
        return 0;
    } else {
        e_edge->faceid[0] = F2;
    }

    if (face2 != nullptr) {
        // E takes the cut-off piece of N in F2.
        const int32_t sense2 = face2->direction[entry2];
        if (split_face_edge_curve(slots, F2, loop2, entry2, tF2, E) != 0) return 0;
        face2 = live_object<gco_face>(slots, num_ents, F2, GCO_FACE);
        // The test uses N's sense in F, not in F2: it decides which end of N touched g, and that
        // is the same for both faces.
        if ((direction < 0 && n_sense < 1) || (direction > 0 && n_sense >= 1))
            std::swap(face2->edgeptr[entry2], face2->edgeptr[entry2 + 1]);
        const int32_t e_entry = face2->edgeptr[entry2] == E ? entry2 : entry2 + 1;
        // Equal senses in F mean that E runs into g and N out of it, or the reverse, so the two
        // curves run oppositely along the shared stretch and E needs the opposite of N's sense in
        // F2. With senses 1 and 1 in F and -1 in F2, E gets 1.
        if ((n_sense >= 1) == (e_sense >= 1)) face2->direction[e_entry] = sense2 >= 1 ? -1 : 1;
    }
    return 0;
}

// Removes a spike whose two edges E and N cover each other from tip g to their other ends. Those
// ends, a of N and c of E, are merged, N is deleted, and E survives only if g has other edges and
// some other face still needs E.
int remove_spike_edge_pair(gco_data* slots, int32_t num_ents, int32_t face_id, int32_t e_position, int32_t n_id,
                           int32_t n_position, int32_t n_shared_end) {
    gco_face* F = live_object<gco_face>(slots, num_ents, face_id, GCO_FACE);
    const int total = face_entry_count(F);
    if (F == nullptr || total < 0 || e_position < 0 || e_position >= total || n_position < 0 || n_position >= total ||
        F->edgeptr[n_position] != n_id || (n_shared_end != 0 && n_shared_end != 1))
        return -1;
    const int32_t E = F->edgeptr[e_position];
    gco_edge* e_edge = live_object<gco_edge>(slots, num_ents, E, GCO_EDGE);
    gco_edge* n_edge = live_object<gco_edge>(slots, num_ents, n_id, GCO_EDGE);
    if (e_edge == nullptr || n_edge == nullptr || E == n_id) return -1;
    if (!edge_has_face(n_edge, face_id) || !edge_has_face(e_edge, face_id)) return -1;
    const int32_t F2 = edge_other_face(n_edge, face_id);
    gco_face* face2 = F2 >= 0 ? live_object<gco_face>(slots, num_ents, F2, GCO_FACE) : nullptr;
    int32_t loop2 = -1, pos2 = 0, entry2 = 0;
    if (F2 >= 0 && (face2 == nullptr || loop_find_edge(face2, n_id, &loop2, &pos2, &entry2) != 0)) return -1;
    const int32_t g = n_edge->vertid[n_shared_end];
    gco_vertex* gv = live_object<gco_vertex>(slots, num_ents, g, GCO_VERTEX);
    if (gv == nullptr || (e_edge->vertid[0] != g && e_edge->vertid[1] != g)) return -1;
    const int32_t a = n_edge->vertid[1 - n_shared_end];
    const int32_t c = e_edge->vertid[0] == g ? e_edge->vertid[1] : e_edge->vertid[0];
    if (live_object<gco_vertex>(slots, num_ents, a, GCO_VERTEX) == nullptr ||
        live_object<gco_vertex>(slots, num_ents, c, GCO_VERTEX) == nullptr)
        return -1;

    // Whether the tip goes: g lists nothing but E and N.
    bool tip_goes = gv->edgelist != nullptr && gv->ncurves > 0;
    for (int32_t j = 0; j < gv->ncurves && tip_goes; ++j)
        tip_goes = gv->edgelist[j] == E || gv->edgelist[j] == n_id;
    const int32_t e_other = edge_other_face(e_edge, face_id);
    if (tip_goes) {
        // Without its tip E can stay nowhere: it must leave every face with N.
        const bool both_in_f2 = face2 != nullptr && e_other == F2;
        const bool alone = face2 == nullptr && e_edge->nface == 1;
        if (!both_in_f2 && !alone) {
            log_warn("Spike edges %d and %d of face %d meet other faces - not removed\n", E, n_id, face_id);
            return -1;
        }
    }
    const int32_t e_sense = F->direction[e_position];
    const int32_t n_sense = F->direction[n_position];

    // N leaves the vertex lists before the merge, so that the merged vertex does not inherit an
    // edge about to be deleted.
    int_array_remove_value(gv, n_id);
    if (tip_goes) {
        int_array_remove_value(gv, E);
        delete_gco_entity(slots, g);
    }
    gco_vertex* av = live_object<gco_vertex>(slots, num_ents, a, GCO_VERTEX);
    int_array_remove_value(av, n_id);
    if (tip_goes) int_array_remove_value(live_object<gco_vertex>(slots, num_ents, c, GCO_VERTEX), E);
    if (a != c && merge_vertices(slots, num_ents, a, c, std::numeric_limits<double>::max()) != 0) return -1;

    if (face_remove_loop_edge(F, E) != 0 || face_remove_loop_edge(F, n_id) != 0) return -1;

    bool delete_e = false;
    if (tip_goes) {
        if (face2 != nullptr) {
            if (face_remove_loop_edge(face2, E) != 0 || face_remove_loop_edge(face2, n_id) != 0) return -1;
        }
        delete_e = true;
    } else if (face2 != nullptr) {
        // E takes over N's entry in F2 along with the (u, v) curve stored there. The sense flips
        // when E and N had equal senses in F, since their curves then run in opposite directions.
        face2->edgeptr[entry2] = E;
        if ((n_sense >= 1) == (e_sense >= 1)) face2->direction[entry2] = -face2->direction[entry2];
        edge_replace_face(e_edge, face_id, F2);
    } else if (e_edge->nface == 2) {
        edge_drop_face(e_edge, face_id);
    } else {
        // No face is left for E, but g stays for its other edges, so E is taken off g and the
        // merged vertex a before it is deleted.
        int_array_remove_value(live_object<gco_vertex>(slots, num_ents, g, GCO_VERTEX), E);
        int_array_remove_value(live_object<gco_vertex>(slots, num_ents, a, GCO_VERTEX), E);
        delete_e = true;
    }
    delete_gco_entity(slots, n_id);
    if (delete_e) delete_gco_entity(slots, E);
    return 0;
}
