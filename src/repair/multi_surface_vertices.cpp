/*
 * Repairs vertices where more than three surfaces meet but do not pass through one point, by
 * letting three surfaces define the point and adapting the others to it. Planning runs first over
 * all vertex rows and splits each row's surfaces into fixed and movable ones, recording the
 * outcome in a shared multi_surface_plan. Applying then moves vertices to the intersection of
 * their fixed surfaces, adjusts the faces that have planned vertices, and finally pulls psurface
 * corners onto the vertices. The plan is indexed by table rows, not entity ids, and a fixed_count
 * of 0 means that a vertex has no finished plan.
 */
#include "repair/multi_surface_vertices.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/solid_fix_debug.h"
#include "repair/fixups/vertex_fixes.h"

namespace {

bool in_range(int32_t r, int32_t n) { return r >= 0 && r < n; }

// A row without a surface array counts as empty, so loops bounded by this result need no null test
// on surfaces.
int32_t row_surface_count(const vertex_gap_row& v) {
    if (!v.surfaces || v.slots <= 0) return 0;
    return std::max(0, std::min(v.surface_count, v.slots));
}

// Gives the position recorded for the first entry that matches the surface. Without a match or a
// position array it gives 0, which callers treat as not being at a corner.
int32_t position_on(const vertex_gap_row& v, int32_t surface) {
    for (int32_t s = 0; s < row_surface_count(v); ++s)
        if (v.surfaces[s] == surface) return v.positions ? v.positions[s] : 0;
    return 0;
}

// Only positions 1 to 4 count as corners; such a psurface can follow the vertex by having that one
// corner moved.
bool corner_psurface(gco_data* slots, const vertex_gap_row& v, int32_t s) {
    const int32_t pos = v.positions ? v.positions[s] : 0;
    return slot_entity_type(slots, v.surfaces[s]) == GCO_PSURFACE && pos >= 1 && pos <= 4;
}

gco_vertex* vertex_of(gco_data* slots, const multi_surface_tables& t, int32_t r) {
    if (!t.vertices || !in_range(r, t.vertex_count)) return nullptr;
    return slot_object<gco_vertex>(slots, t.vertices[r].vertex, GCO_VERTEX);
}

// The three fixed surfaces of row r meet: the vertex moves there. Traced.
void fix_through_three(gco_data* slots, const multi_surface_tables& t, const multi_surface_plan& plan, int32_t r) {
    gco_vertex* vx = vertex_of(slots, t, r);
    const std::vector<int32_t>& f = plan.fixed[r];
    if (!vx || f.size() < 3) return;
    const int32_t surfs[3] = {f[0], f[1], f[2]};
    // The solver works on a copy, so a failed intersection leaves the vertex where it was.
    double P[3] = {vx->org[0], vx->org[1], vx->org[2]};
    if (fix_vertex_three_surfaces_default(slots, surfs, P) == 0)
        for (int k = 0; k < 3; ++k) vx->org[k] = P[k];
    if (fix_solid_debug)
        log_debug("Vertex %d fixed thro surfaces %d, %d, %d\n", t.vertices[r].vertex, surfs[0], surfs[1], surfs[2]);
}

}  // namespace

// When several faces share a surface, the lowest row stands for all of them, so planning and
// applying agree on the same face list.
int32_t first_face_row_on_surface(gco_data* slots, const multi_surface_tables& t, int32_t surface) {
    if (!t.faces) return -1;
    for (int32_t f = 0; f < t.face_count; ++f) {
        const gco_face* face = slot_object<gco_face>(slots, t.faces[f].face, GCO_FACE);
        if (face && face->surfid == surface) return f;
    }
    return -1;
}

// Reduces the surfaces that define the vertex to three and marks the rest movable. The plan's
// vectors must already be sized to the tables. The result is 0 in every case; success shows only
// in a non-zero fixed_count.
int plan_multi_surface_vertex(gco_data* slots, int32_t row, const multi_surface_tables& t, multi_surface_plan* plan) {
    if (!plan || !t.vertices || !in_range(row, t.vertex_count) || !in_range(row, int32_t(plan->fixed.size())))
        return 0;
    const vertex_gap_row& v = t.vertices[row];
    const int32_t ns = row_surface_count(v);
    std::vector<int32_t>& fixed = plan->fixed[row];
    std::vector<int32_t>& movable = plan->movable[row];
    fixed.clear();
    movable.clear();
    plan->fixed_count[row] = 0;
    // Counts every surface not yet made movable, including those the first loop has not reached.
    auto non_movable = [&]() { return ns - int32_t(movable.size()); };
    // 1. Corner psurfaces are movable, every other surface fixed.
    for (int32_t s = 0; s < ns; ++s) {
        const bool psurf = slot_entity_type(slots, v.surfaces[s]) == GCO_PSURFACE;
        if (corner_psurface(slots, v, s)) movable.push_back(v.surfaces[s]);
        else fixed.push_back(v.surfaces[s]);
        // Once fewer than four surfaces remain, the rest can stay fixed, even corner psurfaces.
        // With five surfaces of which the first two are corner psurfaces, the count drops to 4 and
        // then 3, and the last three go straight to fixed.
        if (psurf && non_movable() < 4) {
            for (int32_t m = s + 1; m < ns; ++m) fixed.push_back(v.surfaces[m]);
            break;
        }
    }
    // 2. Few enough surfaces left to define the vertex.
    if (non_movable() < 4) {
        plan->fixed_count[row] = int32_t(fixed.size());
        return 0;
    }
    // 3. Candidates: free psurfaces whose edges at the vertex are all sharp,
    // those whose face carries fewer other multi-surface vertices first.
    std::vector<int32_t> cands(std::max<int32_t>(ns, 1));
    const int32_t nc = collect_free_psurfs_at_vertex(slots, row, t.vertices, t.vertex_count, t.edges, t.edge_count,
                                                     cands.data());
    // Keeps the count within the ns entries the buffer was sized for; a negative count becomes an
    // empty list.
    cands.resize(std::max(0, std::min(nc, ns)));
    std::vector<std::pair<int32_t, int32_t>> scored;  // (score, candidate)
    for (int32_t c : cands) {
        const int32_t f = first_face_row_on_surface(slots, t, c);
        int32_t score = 0;
        if (f >= 0) {
            // Only the returned count is used as the score; the collected rows themselves are
            // discarded.
            std::vector<int32_t> work(std::max<int32_t>(2 * t.faces[f].count, 1));
            score = collect_multi_surface_vertices_of_face(row, f, t.vertices, t.vertex_count, t.edges, t.edge_count,
                                                           t.faces, t.face_count, work.data());
        }
        scored.push_back({score, c});
    }
    // Stability keeps equal scores in collection order: candidates A, B, C with scores 2, 0, 2 are
    // tried as B, A, C.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) {
                         return a.first < b.first;
                     });
    // 4. Candidates made movable until at most three surfaces are left.
    for (const auto& sc : scored) {
        const int32_t c = sc.second;
        auto at = std::find(fixed.begin(), fixed.end(), c);
        if (at == fixed.end()) continue;
        // Releasing this candidate would leave the final three, so they are first tested for a
        // common point on a copy of the vertex position. If that fails, the candidate stays fixed
        // and the next is tried. Starting from five fixed surfaces, the first release needs no
        // test and the second does.
        if (non_movable() == 4) {
            std::vector<int32_t> others;
            for (int32_t s : fixed)
                if (s != c) others.push_back(s);
            gco_vertex* vx = vertex_of(slots, t, row);
            // All entries equal to c were left out, so a surface listed twice leaves fewer than
            // three others and is not released.
            if (others.size() != 3 || !vx) continue;
            const int32_t surfs[3] = {others[0], others[1], others[2]};
            double P[3] = {vx->org[0], vx->org[1], vx->org[2]};
            if (fix_vertex_three_surfaces_default(slots, surfs, P) != 0) continue;
        }
        fixed.erase(at);
        movable.push_back(c);
        const int32_t f = first_face_row_on_surface(slots, t, c);
        if (f >= 0) {
            std::vector<int32_t>& list = plan->face_list[f];
            int32_t& planned = plan->planned_count[f];
            // The first planned_count entries of a face list are its planned vertices, without
            // duplicates. Inserting at the end of that section keeps it contiguous, which the
            // apply step relies on.
            if (std::find(list.begin(), list.begin() + planned, row) == list.begin() + planned) {
                list.insert(list.begin() + planned, row);
                ++planned;
            }
        }
        if (non_movable() <= 3) {
            // Written only here and in step 2, so running out of candidates leaves it 0 and the
            // vertex is passed over later.
            plan->fixed_count[row] = int32_t(fixed.size());
            return 0;
        }
    }
    return 0;
}

int apply_multi_surface_vertex_plans(gco_data* slots, const multi_surface_tables& t, multi_surface_plan* plan) {
    if (!plan || !t.vertices) return 0;
    const int32_t nf = std::min<int32_t>(t.face_count, int32_t(plan->face_list.size()));
    const int32_t nv = std::min<int32_t>(t.vertex_count, int32_t(plan->fixed.size()));
    // 1. Faces with planned vertices: vertices fixed through three surfaces,
    // then the face's psurface rotated through its planned vertices.
    for (int32_t f = 0; f < nf; ++f) {
        const int32_t planned = plan->planned_count[f];
        if (planned <= 0) continue;
        for (int32_t i = 0; i < planned; ++i) {
            const int32_t r = plan->face_list[f][i];
            if (!in_range(r, nv) || plan->fixed_count[r] != 3) continue;
            fix_through_three(slots, t, *plan, r);
            // The vertex now depends on these three surfaces, so its row is appended to their
            // faces' lists behind the planned section. A face reached later in this loop then
            // counts it as a vertex already fixed on it.
            for (int32_t s = 0; s < 3; ++s) {
                const int32_t g = first_face_row_on_surface(slots, t, plan->fixed[r][s]);
                if (g >= 0 && g < nf) plan->face_list[g].push_back(r);
            }
        }
        // Bound only after the loop above, whose push_back may reallocate this very list.
        const std::vector<int32_t>& list = plan->face_list[f];
        const int32_t fixed_through = int32_t(list.size()) - planned;
        const gco_face* face = slot_object<gco_face>(slots, t.faces[f].face, GCO_FACE);
        if (fix_solid_debug && face) {
            log_debug("Surface %d rotate through vertex %d", face->surfid, t.vertices[list[0]].vertex);
            for (int32_t i = 1; i < planned; ++i) log_debug(", %d", t.vertices[list[i]].vertex);
            log_debug(" \n");
        }
        // The list passes planned rows first and fixed ones after them, with at most two of the
        // latter counted: a list of 5 with 2 planned has 3 fixed rows and passes 2.
        fix_vertex_multi_surface(slots, t.faces, t.face_count, f, planned, std::min(fixed_through, 2), list.data(),
                                 t.vertices, t.vertex_count);
    }
    // 2. Planned vertices: fixed again, then the corners of their movable
    // psurfaces pulled onto them.
    for (int32_t r = 0; r < nv; ++r) {
        const int32_t fc = plan->fixed_count[r];
        if (fc == 0) continue;
        // Solved again because step 1 may have changed the fixed surfaces after the vertex was
        // first placed.
        if (fc == 3) fix_through_three(slots, t, *plan, r);
        gco_vertex* vx = vertex_of(slots, t, r);
        if (!vx) continue;
        const vertex_gap_row& v = t.vertices[r];
        const int32_t nm = std::min<int32_t>(row_surface_count(v) - fc, int32_t(plan->movable[r].size()));
        for (int32_t m = 0; m < nm; ++m) {
            const int32_t s = plan->movable[r][m];
            const int32_t pos = position_on(v, s);
            // A free psurface released in step 4 of the planning need not have a corner here; it
            // was dealt with through its face in step 1.
            if (pos < 1 || pos > 4) continue;
            move_psurf_corner_to_point(slots, s, vx->org, pos);
            if (fix_solid_debug) log_debug("Surface %d corner fixed to vertex %d\n", s, v.vertex);
        }
    }
    return 0;
}

int fix_multi_surface_vertices(gco_data* slots, double eps, const multi_surface_tables& t) {
    if (!slots || !t.vertices || t.vertex_count <= 0) return 0;
    try {
        multi_surface_plan plan;
        plan.fixed.resize(t.vertex_count);
        plan.movable.resize(t.vertex_count);
        plan.fixed_count.assign(t.vertex_count, 0);
        plan.face_list.resize(std::max<int32_t>(t.face_count, 0));
        plan.planned_count.assign(std::max<int32_t>(t.face_count, 0), 0);
        for (int32_t r = 0; r < t.vertex_count; ++r) {
            const vertex_gap_row& v = t.vertices[r];
            const int32_t ns = row_surface_count(v);
            bool far = false;
            // One distance above eps is enough to select the vertex; a row without distances is
            // never selected.
            for (int32_t s = 0; s < ns && v.distances; ++s) far = far || v.distances[s] > eps;
            if (!far) continue;
            int32_t k = 0;
            for (int32_t i = 0; i < ns && v.edge_rows; ++i) {
                const int32_t e = v.edge_rows[i];
                if (t.edges && in_range(e, t.edge_count) && t.edges[e].continuity == 2) ++k;
            }
            // Both counts must exceed three: five surfaces with only three edges of continuity 2
            // are left alone.
            if (ns > 3 && k > 3) {
                plan_multi_surface_vertex(slots, r, t, &plan);
                if (fix_solid_debug) log_info("Vertex %d fix for ninter %d in %d surfs case processed\n", v.vertex, k, ns);
            }
        }
        // Applied only after every row is planned, so that the trial intersections see unmoved
        // geometry and each face list holds all its planned vertices.
        apply_multi_surface_vertex_plans(slots, t, &plan);
    } catch (const std::bad_alloc&) {
        // Memory can also run out while applying, where face lists still grow, so vertices moved
        // before that point stay moved.
        log_error("Error - no memory for the multi-surface vertex plan\n");
        return -1;
    }
    return 0;
}
