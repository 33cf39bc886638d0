// The check passes and the spike pass of the fixture tests (see
// edge_face_passes.h).
#include "support/edge_face_passes.h"

#include <cmath>

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "repair/fixups/edge_pass.h"
#include "repair/fixups/face_loop_spikes.h"
#include "repair/gap_rows.h"
#include "repair/multi_surface_vertices.h"
#include "repair/solid_fix_checks.h"
#include "repair/solid_fix_edges.h"
#include "repair/vertex_surface_count_fixes.h"

namespace {

// Bounds the repetition when the checks keep finding something.
constexpr int kMaxCheckPasses = 5;

// The edges whose rows make fix_edge_by_type work on them.
void edges_needing_fix(gco_block* block, const gap_tables& t, double x, std::vector<int32_t>* out) {
    for (int32_t i = 0; i < t.edge_count; ++i) {
        const edge_gap_row& row = t.edges[i];
        // The surface gap counts only for rows whose continuity is not 2; the two other gaps
        // always count.
        bool needs = row.gap_a > x || row.gap_b > x || (row.surface_gap > x && row.continuity != 2);
        // The vertex distances are looked up only when both gaps are strictly below x. A gap
        // exactly equal to x passes neither this test nor the one above.
        if (!needs && row.gap_a < x && row.gap_b < x)
            needs = check_edge_vertex_distances(block->gco_data, row, t.vertices, t.vertex_count, x) == -1;
        if (needs) out->push_back(row.edge);
    }
}

// The vertex of an entry where it ends in loop order.
int32_t loop_end_vertex(const gco_edge* e, int32_t sense) { return sense < 0 ? e->vertid[0] : e->vertid[1]; }
int32_t loop_start_vertex(const gco_edge* e, int32_t sense) { return sense < 0 ? e->vertid[1] : e->vertid[0]; }

// Takes out the first spike pair of the face; 1 when one was taken out, 0
// when none is left, -1 when a removal failed.
int remove_first_spike(gco_block* block, int32_t face_id, double tol, int* left) {
    const gco_face* f = slot_object<gco_face>(block->gco_data, face_id, GCO_FACE);
    if (!f) return 0;
    // Entries of all loops lie one after another in the face's arrays, and first is where the
    // current loop begins: with loops of 4 and 3 entries the second starts at 4.
    int32_t first = 0;
    for (int32_t loop = 0; loop < f->ndom; ++loop) {
        const int32_t n = f->nedges[loop];
        for (int32_t k = first; k < first + n; ++k) {
            if (f->edgeptr[k] <= 0) continue;
            if (edge_runs_along_next_edge(block->gco_data, block->num_ents, face_id, k, tol) != 1) continue;
            // The last entry is followed by the loop's first one: for first = 4 and n = 3, entry 6
            // leads back to 4. In a loop of one entry nk equals k, so N becomes null and the entry
            // is skipped.
            const int32_t nk = k + 1 < first + n ? k + 1 : first;
            const gco_edge* E = slot_object<gco_edge>(block->gco_data, f->edgeptr[k], GCO_EDGE);
            const gco_edge* N = nk != k ? slot_object<gco_edge>(block->gco_data, f->edgeptr[nk], GCO_EDGE) : nullptr;
            if (!E || !N) continue;
            const int32_t g = loop_end_vertex(E, f->direction[k]);
            // The edges must meet in the same vertex id at the tip; shared tells which end of N
            // that is, so 1 - shared is its far end.
            const int32_t shared = N->vertid[0] == g ? 0 : (N->vertid[1] == g ? 1 : -1);
            if (shared < 0) continue;
            const gco_vertex* c = slot_object<gco_vertex>(block->gco_data, loop_start_vertex(E, f->direction[k]),
                                                          GCO_VERTEX);
            const gco_vertex* a = slot_object<gco_vertex>(block->gco_data, N->vertid[1 - shared], GCO_VERTEX);
            if (!c || !a) continue;
            // The far ends are compared by position, not by id, because a spike may return to a
            // second vertex at the same place, as in append_spike_psurface_face.
            const double d = std::sqrt((c->org[0] - a->org[0]) * (c->org[0] - a->org[0]) +
                                       (c->org[1] - a->org[1]) * (c->org[1] - a->org[1]) +
                                       (c->org[2] - a->org[2]) * (c->org[2] - a->org[2]));
            // The far ends do not coincide, so the pair cannot simply be taken out; it is counted
            // and the search goes on.
            if (d > tol) {
                ++*left;
                continue;
            }
            return remove_spike_edge_pair(block->gco_data, block->num_ents, face_id, k, f->edgeptr[nk], nk,
                                          shared) == 0
                       ? 1
                       : -1;
        }
        first += n;
    }
    return 0;
}

}  // namespace

EdgePassRun run_edge_check_passes(gco_block* block, int32_t solid_id, double eps) {
    EdgePassRun run;
    gap_tables t;
    int result = build_gap_tables(block, solid_id, &t);
    if (result == 0) {
        // These tables only borrow the arrays of t, which stays their owner, so m is not freed.
        multi_surface_tables m;
        m.vertices = t.vertices;
        m.vertex_count = t.vertex_count;
        m.edges = t.edges;
        m.edge_count = t.edge_count;
        m.faces = t.faces;
        m.face_count = t.face_count;
        result = fix_multi_surface_vertices(block->gco_data, eps, m);
    }
    for (int pass = 1; pass <= kMaxCheckPasses; ++pass) {
        run.passes = pass;
        // The stages before this point may have changed the solid, so each pass drops the old rows
        // and measures again.
        free_gap_tables(&t);
        if (result == 0) result = build_gap_tables(block, solid_id, &t);
        if (result == 0) {
            vertex_fix_rows rows;
            rows.vertices = t.vertices;
            rows.vertex_count = t.vertex_count;
            rows.edges = t.edges;
            rows.edge_count = t.edge_count;
            result = fix_vertices_by_surface_count(block->gco_data, eps, rows);
        }
        if (result == 0) {
            // The list must be taken before fix_edges works on the edges, and only in the first
            // pass, so that it shows the state the fix started from.
            if (pass == 1) edges_needing_fix(block, t, edge_pass_tolerance(eps), &run.fixed_edges);
            result = fix_edges(block->gco_data, eps, t.edge_count, t.vertices, t.vertex_count, t.edges);
        }
        const int g = result == 0 ? check_edge_gaps(block, t.edge_count, eps, t.edge_ids, t.edges) : 0;
        const int v = check_vertices(block->gco_data, eps, t.vertex_count, t.vertices, t.edges, t.edge_count);
        // Deletion comes after both checks, which still use the rows of this pass. It also happens
        // in the last pass, before the loop is left.
        if (result == 0) delete_zero_length_edges(block, eps, &t);
        // Another pass needs a finding: a nonzero vertex check or an edge check of exactly 1.
        // Findings are not failures, so a run can stop after five passes with status 0 and
        // findings left.
        if ((v == 0 && g != 1) || result != 0) break;
    }
    free_gap_tables(&t);
    run.status = result;
    return run;
}

SpikePassRun run_spike_face_pass(gco_block* block, int32_t solid_id, double tol) {
    SpikePassRun run;
    int32_t face_count = 0, edge_count = 0, vertex_count = 0;
    int32_t *edge_ids = nullptr, *vertex_ids = nullptr;
    face_edge_rows* faces = nullptr;
    if (collect_solid_topology(block, solid_id, &face_count, &edge_count, &vertex_count, &edge_ids, &vertex_ids,
                               &faces) != 0) {
        run.status = -1;
        return run;
    }
    // The collected arrays are handed to a table struct so that free_gap_tables can release them
    // in one call. The face ids are copied out first because the loop below still needs them.
    gap_tables t;
    t.face_count = face_count;
    t.edge_count = edge_count;
    t.vertex_count = vertex_count;
    t.edge_ids = edge_ids;
    t.vertex_ids = vertex_ids;
    t.faces = faces;
    std::vector<int32_t> face_ids;
    for (int32_t i = 0; i < face_count; ++i) face_ids.push_back(faces[i].face);
    free_gap_tables(&t);
    for (const int32_t face : face_ids) {
        // Each removal changes the loop: look again from its start, at most
        // once per entry the face had.
        const gco_face* f = slot_object<gco_face>(block->gco_data, face, GCO_FACE);
        int32_t entries = 0;
        // A face that cannot be found gives no entries and so no rounds.
        for (int32_t d = 0; f && d < f->ndom; ++d) entries += f->nedges[d];
        for (int32_t round = 0; round < entries; ++round) {
            // left starts again at 0 for every look, and only the last look's count is added, so a
            // spike that stays is not counted once per removal. A face with one removable spike
            // takes two rounds: one removes the pair, the next finds nothing and ends the loop.
            int left = 0;
            const int r = remove_first_spike(block, face, tol, &left);
            // A failed removal ends the work on this face only; the remaining faces are still
            // tried and the status stays -1.
            if (r < 0) run.status = -1;
            if (r != 1) {
                run.left += left;
                break;
            }
            ++run.removed;
        }
    }
    return run;
}
