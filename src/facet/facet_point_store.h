// Point store of the facetting code: the points it makes, numbered in the
// order they are made (a point's number, its catid, indexes the store and the
// facet set alike), and the facets the grid facetter traces. The face-data
// stage keeps the vertex and edge points of a solid's boundaries in one, so
// that an edge holds point indices and two edges meeting at a vertex share
// its point.
#ifndef KW_FACET_FACET_POINT_STORE_H
#define KW_FACET_FACET_POINT_STORE_H

#include <cstdint>

struct facet_set;

// One traced facet: its normal and its vertex list in the facet record form
// (per polygon a count k, then k catids). The list is the entry's own heap
// block, released with the store unless it has been handed on (pointer null).
struct facet_entry {
    double normal[3];
    int32_t npoly;
    int32_t* vertices;
};

struct facet_point_store {
    int32_t npoints;        // points in use; the catid of the next point
    int32_t nentries;       // entries in use
    double* points;         // 3 doubles per point
    facet_entry* entries;   // traced facets
    int32_t alloc_points;   // capacity of points
    int32_t alloc_entries;  // capacity of entries
    int32_t ncells;         // growth step given at creation
};

// Creates the store with room for p points and e entries and growth step c.
// When either array cannot be had: log_error "Failure to allocate memory for
// points array\n" and "Continuing with reduced points allocation", and both
// capacities drop to 80 % for a second try, then once more; when the third try
// fails too: log_error "Memory unavailable for reduced number - terminating\n"
// and -1 (store empty). Negative sizes: -1 with a message. 0 on success.
int init_facet_point_store(facet_point_store* store, int p, int e, int c);

// Releases each entry's vertex list (entries in use), both arrays, and leaves
// null pointers and zero counts.
void free_facet_point_store(facet_point_store* store);

// Room for n more points: when alloc_points < npoints + n, the capacity grows
// to max(npoints, alloc_points) + ncells (+ n when n >= ncells, or when the
// step alone is not enough); the store's points and, when set is not null, the
// set's points and uv pairs are reallocated to it (the set's alloc_points
// follows). 0, or -1 with "Memory allocation error - cannot allocate
// additional memory" " for ogl facetted surface points creation\n".
int ensure_facet_points(facet_point_store* store, facet_set* set, int n);

// Room for n more entries: grows to max(nentries, alloc_entries) + ncells (+ n
// when n >= ncells, or when the step alone is not enough), the increment
// halved towards n up to five times when memory is short. 0, or -1 with
// "Memory allocation error - cannot allocate additional memory", " for facet
// creation\n" and "Current allocation %d facets, require %d additional
// facets\n".
int ensure_facet_entries(facet_point_store* store, int n);

// Appends point p (3 doubles) after making room; its catid, or -1 when there
// is no room.
int32_t add_facet_point(facet_point_store* store, const double p[3]);

#endif
