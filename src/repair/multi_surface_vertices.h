// Vertices where more than three surfaces meet along sharp edges: three of
// the surfaces are chosen to define the vertex, the vertex moves to their
// common point, and the other surfaces (psurfaces only) are changed to pass
// through it: a whole psurface rotated rigidly about a pivot, or a psurface
// corner pulled onto the vertex. Runs once per solid fix, before the check
// passes, on the rows of the tolerance analysis (gap_rows.h).
//
// A plan holds, per vertex row, its fixed and movable surfaces and the
// number of fixed ones (0 until planned), and per face row the vertex rows
// planned through the face's surface followed by those fixed through it.
#ifndef KW_REPAIR_MULTI_SURFACE_VERTICES_H
#define KW_REPAIR_MULTI_SURFACE_VERTICES_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

struct multi_surface_tables {
    vertex_gap_row* vertices = nullptr;
    int32_t vertex_count = 0;
    const edge_gap_row* edges = nullptr;
    int32_t edge_count = 0;
    const face_edge_rows* faces = nullptr;
    int32_t face_count = 0;
};

struct multi_surface_plan {
    std::vector<std::vector<int32_t>> fixed;     // per vertex row
    std::vector<std::vector<int32_t>> movable;   // per vertex row
    std::vector<int32_t> fixed_count;            // per vertex row
    std::vector<std::vector<int32_t>> face_list; // per face row: planned, then fixed-through vertex rows
    std::vector<int32_t> planned_count;          // per face row
};

// Selects the vertices of more than three surfaces, some distance above
// eps, and more than three sharp edges among the first ns of their edge
// list ("Vertex %d fix for ninter %d in %d surfs case processed\n", info,
// while the solid-fix debug switch is on), plans each and applies the plans.
// 0; -1 when the plan cannot be allocated (nothing changed).
int fix_multi_surface_vertices(gco_data* slots, double eps, const multi_surface_tables& tables);

// Plans vertex row `row` into plan (sized for the tables). 0.
int plan_multi_surface_vertex(gco_data* slots, int32_t row, const multi_surface_tables& tables,
                              multi_surface_plan* plan);

// Applies the plans: fixed vertices moved onto their three surfaces, planned
// faces' psurfaces rotated through their vertices, movable psurface corners
// pulled onto the vertices. 0.
int apply_multi_surface_vertex_plans(gco_data* slots, const multi_surface_tables& tables, multi_surface_plan* plan);

// The first face row whose face lies on surface, or -1.
int32_t first_face_row_on_surface(gco_data* slots, const multi_surface_tables& tables, int32_t surface);

#endif
