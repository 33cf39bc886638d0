// Topology check of a facetted solid's facet loops, with the one repair it
// makes itself: the points of edges shorter than a tolerance are merged,
// loops lose the repeats that leaves, and facets reduced to two points are
// deleted. Run by the facetted-solid massage (fsol_massage.h) before its
// first pass and after every pass.
//
// The loops are taken as checked (check_fsol_mesh, fsol_checks.h).
#ifndef KW_REPAIR_FSOL_TOPOLOGY_H
#define KW_REPAIR_FSOL_TOPOLOGY_H

#include <cstdint>

struct fsol;

// 0 when every loop edge is walked once in each direction (a closed,
// consistently oriented mesh) and no edge is shorter than tolerance; -1 at
// once, nothing changed, after "Sorting error - facet %d uses point %d twice"
// for a loop edge from a point to itself; otherwise the sum of the check flag
// (-1 after the mismatch messages) and the result of merge_fsol_points over
// the short edges found (down to -2). Points no loop names are reported at
// info level ("Point reference check - %d not used") and kept.
int check_fsol_topology(fsol* solid, double tolerance);

// Removes point lower[j] of
// each of the n pairs (lower[j] < upper[j]), its uses taking upper[j] (the
// chains a -> b -> c followed to their end), keeping the point array dense by
// moving the last point into each freed place; then drops repeated points
// from every loop and deletes the single-loop facets left with two points.
// 0; -1 after "Error - Degenerate edge deletion causes non-manifold solid"
// when a loop of a facet of several loops is left with two points (the moves
// and loop edits made so far stay, npts unchanged). The lists are changed.
int merge_fsol_points(fsol* solid, int32_t n, int32_t* lower, int32_t* upper);

// Deletes the count facets of list (indices below nfac; entries may be
// overwritten with -1): each hole is filled by the facet that is last at
// that moment. 0.
int delete_fsol_facets(fsol* solid, int32_t count, int32_t* list);

// Euclidean distance between points a and b of the fsol.
double fsol_point_distance(const fsol* solid, int32_t a, int32_t b);

#endif
