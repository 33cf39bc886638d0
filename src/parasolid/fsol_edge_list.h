// Facet edge list of a facetted solid: the distinct edges of its facet loops,
// made before the solid becomes a B-rep (fsol_conversion.h).
//
// A half-edge is one edge of one facet loop, from point s to point t; a loop
// of k points has k half-edges, the closing one from its last point to its
// first included. It is rising when s < t and falling when s > t, and is kept
// as the pair (lower index, higher index) with the key lower x npts + higher.
// Keys are 64-bit, so they are exact for any 32-bit point count.
//
// Every edge that two facets share, walked once in each direction, is listed
// once; a half-edge with no partner running the other way is an edge of its
// own and raises the mismatch flag (an open or inconsistently oriented mesh).
// Two half-edges in the same direction with the same key give two edges with
// that key.
//
// The facet loops are taken as checked: every loop count at least 1 and every
// index inside 0 to npts - 1 (check_fsol_loops in fsol_conversion.h).
#ifndef KW_PARASOLID_FSOL_EDGE_LIST_H
#define KW_PARASOLID_FSOL_EDGE_LIST_H

#include <cstdint>
#include <vector>

struct fsol;

// One half-edge as its end points, lower index first.
struct fsol_half_edge {
    int32_t lo;   // lower point index
    int32_t hi;   // higher point index
};

// The edges of a facetted solid, in ascending key order.
struct fsol_edge_list {
    std::vector<int64_t> key;                 // edge key, lower x npts + higher
    std::vector<int32_t> lo_point;            // lower end point of each edge
    std::vector<int32_t> hi_point;            // higher end point of each edge
    std::vector<int32_t> edges_per_point;     // npts entries: the number of edges ending at the point
    int32_t mismatch = 0;                     // 1 when some half-edge has no partner the other way
};

// The key of the edge between points a and b (either order) of a solid of
// npts points.
inline int64_t edge_key(int32_t a, int32_t b, int32_t npts) {
    const int32_t lo = a < b ? a : b;
    const int32_t hi = a < b ? b : a;
    return static_cast<int64_t>(lo) * npts + hi;
}

// The half-edges of the first nfac facets of solid (npts points), rising and
// falling, each list with its keys in ascending key order. 0; -1 after
// "Sorting error - facet %d uses point %d twice" when a loop edge runs from a
// point to itself.
int sort_facet_half_edges(const fsol* solid, int32_t npts, int32_t nfac, std::vector<fsol_half_edge>* rising,
                          std::vector<int64_t>* rising_keys, std::vector<fsol_half_edge>* falling,
                          std::vector<int64_t>* falling_keys);

// The edge list of the first nfac facets of solid (npts points) into *list
// (its lists replaced). 0; -1 when the half-edges are refused (above).
int build_facet_edge_list(const fsol* solid, int32_t npts, int32_t nfac, fsol_edge_list* list);

// The index of key among the n ascending keys: 0 and *index, or -1 when the
// key is not there. A key equal to the first entry gives 0, one equal to the
// last entry the last index.
int bsearch_int(int64_t key, const int64_t* keys, int64_t n, int64_t* index);

#endif
