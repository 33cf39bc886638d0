// The solid fix: one B-rep solid healed in place so that the kernel accepts
// it with tight tolerances. Its surfaces are redefined in the forms the
// fixers handle (solid_surface_redefinition.h), groups of surfaces joined by
// tangent edges are re-solved together (constraints/constraint_clusters.h),
// vertices where more than three surfaces meet are fixed once
// (multi_surface_vertices.h), and then, in at most five check passes,
// vertices are moved onto their surfaces by surface count
// (vertex_surface_count_fixes.h), edge curves refitted (solid_fix_edges.h),
// edges and vertices checked against their surfaces with ranges widened to
// reach them and zero-length edges deleted (solid_fix_checks.h).
//
// The driver owns the gap tables of the solid (gap_rows.h) for the time of
// one call: built once, the vertex rows refilled before every pass and the
// edge rows before every check pass. Once a stage or a table build has
// failed, the later passes do no work.
//
// Each call sets the solid-fix debug switch (geometry/solid_fix_debug.h)
// from the environment: on when DEBUG_FIX_SOLID or KW_DEBUG_FIX_SOLID
// exists, whatever its value; the stages write their trace only then.
#ifndef KW_REPAIR_SOLID_FIX_H
#define KW_REPAIR_SOLID_FIX_H

#include <cstdint>

#include "gco/gco_block.h"

// The most check passes one call runs.
constexpr int kSolidFixMaxPasses = 5;

// Heals solid `solid` of the block in place with the healing tolerance
// heal_tol (a length in model units) and the fine tolerance fine_tol (the
// kernel's vertex tolerance). 0 on success; -1, nothing touched, when the
// slot holds neither a B-rep (26) nor an open (27) solid; -1 when a table
// build or a fix stage failed (the changes made so far stay) or memory ran
// out (what the driver made is freed).
int fix_solid(gco_block* block, int32_t solid, double heal_tol, double fine_tol);

// The tolerance of the surface redefinition: 0.001 mm in model units (0.001
// itself when the unit scale is not positive), at most heal_tol.
double solid_fix_redefinition_tolerance(double heal_tol);

// Test seam for the allocation failures of the driver's own tables: when
// positive, the allocation of that number (counted from 1 over the coming
// calls; the topology lists, then the edge rows, then the vertex rows of
// each call) fails as if memory had run out: it gives nothing, or with
// throw_instead it throws std::bad_alloc as a stage's container would. 0
// (the default) injects nothing.
struct solid_fix_allocation_fault {
    int countdown = 0;
    bool throw_instead = false;
};
extern solid_fix_allocation_fault solid_fix_injected_fault;

#endif
