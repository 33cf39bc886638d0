// The constraint step of the solid fix: faces joined by tangent edges are
// grouped into clusters, each face's surface gets the constraints that its
// neighbours put on it, a cluster whose edges and vertices already lie within
// the fine tolerance is left alone, and the others are ordered so that each
// surface is re-solved after the surfaces it depends on, and re-solved in
// that order. The detectors, ordering rules and per-type solvers are the
// constraint library's (repair/constraints/).
//
// Sets are indexed like the face rows of the gap tables (gap_rows.h); the
// tables are read, and the solvers write the surfaces and the vertex rows'
// solver state. Traces are written only while the solid-fix debug switch is
// on.
#ifndef KW_REPAIR_CONSTRAINTS_CONSTRAINT_CLUSTERS_H
#define KW_REPAIR_CONSTRAINTS_CONSTRAINT_CLUSTERS_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/gap_rows.h"

// Clusters, orders and re-solves the faces of the solid whose tables are
// given, with the healing tolerance heal_tol (raised to 0.0001 mm for
// detection and ordering) and the fine tolerance fine_tol. A cluster that
// cannot be ordered or solved is left as far as it got and the others are
// still processed. Always 0.
int fix_constraint_clusters(gco_block* block, double heal_tol, double fine_tol, gap_tables* tables);

// The detection and ordering tolerance: heal_tol, at least 0.0001 mm in
// model units.
double constraint_cluster_tolerance(double heal_tol);

// 1 when a member of the cluster needs repair: a point constraint's vertex
// farther than fine_tol from one of its surfaces, or for another constraint
// the first edge of the member's face on the constraint's surface with a
// curve or surface gap, or an end vertex distance to either surface, above
// fine_tol. Else 0.
int cluster_needs_fix(const surface_constraint_set* sets, const gap_tables* tables, const int32_t* cluster,
                      int32_t size, double fine_tol);

// Orders the cluster's sets (before and after lists) and gives the solution
// order, psurfaces last. 0, or -1 when the sets cannot be completed within
// the sweeps ("Error - no order definition for constraint processing\n" and
// a dump of the unfinished sets) or cannot all be placed ("Error in order
// sort for constraint processing\n"); order is empty then.
int order_constraint_cluster(gco_block* block, gap_tables* tables, surface_constraint_set* sets, int32_t set_count,
                             const int32_t* cluster, int32_t size, double tol, std::vector<int32_t>& order);

// Re-solves the surfaces in solution order; a member with nothing before it
// that is no psurface is a reference and stays. The sum of the solvers'
// results.
int solve_constraint_cluster(gco_block* block, gap_tables* tables, surface_constraint_set* sets,
                             const std::vector<int32_t>& order, double fine_tol, double tol);

#endif
