// The solid fix driver (see solid_fix.h).
#include "repair/solid_fix.h"

#include <cstdlib>
#include <new>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "geometry/solid_fix_debug.h"
#include "repair/constraints/constraint_clusters.h"
#include "repair/gap_rows.h"
#include "repair/multi_surface_vertices.h"
#include "repair/solid_fix_checks.h"
#include "repair/solid_fix_edges.h"
#include "repair/solid_surface_redefinition.h"
#include "repair/vertex_surface_count_fixes.h"

solid_fix_allocation_fault solid_fix_injected_fault;

namespace {

// True when the next of the driver's allocations is to fail (test seam);
// throws std::bad_alloc instead when the seam says so.
bool injected_allocation_failure() {
    if (solid_fix_injected_fault.countdown <= 0) return false;
    if (--solid_fix_injected_fault.countdown != 0) return false;
    if (solid_fix_injected_fault.throw_instead) throw std::bad_alloc();
    return true;
}

// Frees the four arrays of every vertex row before the rows are filled
// again (the fill starts each row afresh and would lose them).
void release_vertex_arrays(gap_tables* t) {
    if (t->vertices == nullptr) return;
    for (int32_t v = 0; v < t->vertex_count; ++v) {
        vertex_gap_row& row = t->vertices[v];
        std::free(row.surfaces);
        std::free(row.distances);
        std::free(row.positions);
        std::free(row.edge_rows);
        row.surfaces = nullptr;
        row.distances = nullptr;
        row.positions = nullptr;
        row.edge_rows = nullptr;
        row.slots = 0;
        row.surface_count = 0;
    }
}

// The topology lists and the rows allocated for their counts. 0; -1 when
// the topology cannot be collected (tables empty); -2 when the rows cannot
// be allocated (everything freed).
int make_tables(gco_block* block, int32_t solid, gap_tables* t) {
    *t = gap_tables();
    if (injected_allocation_failure() ||
        collect_solid_topology(block, solid, &t->face_count, &t->edge_count, &t->vertex_count, &t->edge_ids,
                               &t->vertex_ids, &t->faces) != 0) {
        free_gap_tables(t);
        return -1;
    }
    if (!injected_allocation_failure())
        t->edges = new (std::nothrow) edge_gap_row[t->edge_count > 0 ? t->edge_count : 1];
    if (t->edges != nullptr && !injected_allocation_failure())
        t->vertices = new (std::nothrow) vertex_gap_row[t->vertex_count > 0 ? t->vertex_count : 1];
    if (t->edges == nullptr || t->vertices == nullptr) {
        free_gap_tables(t);
        return -2;
    }
    return 0;
}

// One call's work after the type check; the tables are the caller's to free.
int run_solid_fix(gco_block* block, int32_t solid, double heal_tol, double fine_tol, gap_tables& t) {
    gco_data* slots = block->gco_data;

    const double t_redefine = solid_fix_redefinition_tolerance(heal_tol);
    if (redefine_solid_surfaces(block, solid, t_redefine) != 0)
        log_error("Error in fix processing for solid surfaces\n");

    // Tables and the constraint clusters; the result of the last step that
    // ran is the running result.
    int result = make_tables(block, solid, &t);
    if (result == -2) {
        log_error("Error - out of memory for the fix tables of solid %d\n", solid);
        return -1;
    }
    int32_t vertices = 0;   // the vertex rows the stages see in this pass
    if (result == 0) result = fill_edge_gap_table(block, t.edge_count, t.edge_ids, t.edges);
    if (result == 0) {
        vertices = t.vertex_count;
        result = fill_vertex_gap_table(block, t.vertex_count, t.vertex_ids, t.vertices);
        if (result == 0) result = link_vertex_edge_tables(block, vertices, t.edge_count, t.face_count, t.vertices,
                                                          t.edges);
        if (result == 0) result = fix_constraint_clusters(block, heal_tol, fine_tol, &t);
    }

    // Preparatory pass: the multi-surface vertices, on vertex rows measured
    // after the constraint step and the edge rows measured before it.
    release_vertex_arrays(&t);
    vertices = 0;
    if (result == 0) {
        vertices = t.vertex_count;
        result = fill_vertex_gap_table(block, vertices, t.vertex_ids, t.vertices);
    }
    if (link_vertex_edge_tables(block, vertices, t.edge_count, t.face_count, t.vertices, t.edges) != 0 &&
        result == 0)
        result = -1;
    if (result == 0) {
        multi_surface_tables mt;
        mt.vertices = t.vertices;
        mt.vertex_count = vertices;
        mt.edges = t.edges;
        mt.edge_count = t.edge_count;
        mt.faces = t.faces;
        mt.face_count = t.face_count;
        result = fix_multi_surface_vertices(slots, fine_tol, mt);
    }

    // Check passes until the edges and vertices pass or a stage fails.
    for (int pass = 1; pass <= kSolidFixMaxPasses; ++pass) {
        release_vertex_arrays(&t);
        vertices = 0;
        if (result == 0) {
            result = fill_edge_gap_table(block, t.edge_count, t.edge_ids, t.edges);
            if (result == 0) {
                vertices = t.vertex_count;
                result = fill_vertex_gap_table(block, vertices, t.vertex_ids, t.vertices);
            }
        }
        if (result == 0) {
            result = link_vertex_edge_tables(block, vertices, t.edge_count, t.face_count, t.vertices, t.edges);
            if (result == 0) {
                vertex_fix_rows rows;
                rows.vertices = t.vertices;
                rows.vertex_count = vertices;
                rows.edges = t.edges;
                rows.edge_count = t.edge_count;
                result = fix_vertices_by_surface_count(slots, fine_tol, rows);
            }
            if (result == 0) result = fix_edges(slots, fine_tol, t.edge_count, t.vertices, vertices, t.edges);
        }
        if (fix_solid_debug) log_debug("Vertex and edge check - pass %d\n", pass);

        // The checks only decide whether another pass runs.
        const int g = result == 0 ? check_edge_gaps(block, t.edge_count, fine_tol, t.edge_ids, t.edges) : 0;
        const int v = check_vertices(slots, fine_tol, vertices, t.vertices, t.edges, t.edge_count);
        const bool last = v == 0 && g != 1;
        if (result == 0) delete_zero_length_edges(block, fine_tol, &t);
        if (last) break;
    }
    return result;
}

}  // namespace

double solid_fix_redefinition_tolerance(double heal_tol) {
    const double t = run_options.units > 0.0 ? 0.001 / run_options.units : 0.001;
    return heal_tol < t ? heal_tol : t;
}

int fix_solid(gco_block* block, int32_t solid, double heal_tol, double fine_tol) {
    if (block == nullptr) return -1;
    const int type = live_type(block->gco_data, block->num_ents, solid);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return -1;
    fix_solid_debug = (std::getenv("DEBUG_FIX_SOLID") != nullptr || std::getenv("KW_DEBUG_FIX_SOLID") != nullptr);

    gap_tables t;
    int result = -1;
    try {
        result = run_solid_fix(block, solid, heal_tol, fine_tol, t);
    } catch (const std::bad_alloc&) {
        log_error("Error - out of memory in the fix of solid %d\n", solid);
        result = -1;
    }
    free_gap_tables(&t);
    return result;
}
