// Test helper: the solid fix's vertex and edge check passes and a spike face
// pass over one solid, run through the stages' own entries in the driver's
// order, for the fixture-solid tests and the benchmark of those passes.
//
// The check passes: the tolerance tables built, the multi-surface vertex
// fix once, then up to five passes of: the tables rebuilt from the solid's
// topology, fix_vertices_by_surface_count, fix_edges, check_edge_gaps,
// check_vertices and the zero-length edges deleted, the last pass the first
// whose checks find nothing or in which a stage failed. The surface
// redefinition and the constraint step that the driver runs before them are
// left to the tests that need them.
//
// The spike pass: every edge of a face that runs along the next edge of its
// loop (edge_runs_along_next_edge) and ends, at its far end, at that edge's
// far vertex is taken out with it (remove_spike_edge_pair); a spike whose
// far end lies inside its neighbour is counted and left.
#ifndef KW_TESTS_SUPPORT_EDGE_FACE_PASSES_H
#define KW_TESTS_SUPPORT_EDGE_FACE_PASSES_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct EdgePassRun {
    int status = 0;                    // 0, or the result of the first stage that failed
    int passes = 0;                    // check passes run
    std::vector<int32_t> fixed_edges;  // the edges the first pass's edge fix worked on
};

// Runs the check passes over solid solid_id with the fine tolerance eps.
EdgePassRun run_edge_check_passes(gco_block* block, int32_t solid_id, double eps);

struct SpikePassRun {
    int status = 0;    // 0, or -1 when a removal failed
    int removed = 0;   // spike pairs taken out
    int left = 0;      // spikes found whose far end lies inside the neighbour
};

// Runs the spike pass over the faces of solid solid_id with tolerance tol.
SpikePassRun run_spike_face_pass(gco_block* block, int32_t solid_id, double tol);

#endif
