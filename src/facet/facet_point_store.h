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
struct trace_cell;

// One traced facet: the unit normal of its grid triangle (times the face's
// sense), its loop count and its point list (per loop a count k, then k
// catids; the first loop is the outer one). The list is the facet's own heap
// block, released with the store unless it has been handed on (pointer null).
struct traced_facet {
    double normal[3];
    int32_t npoly;
    int32_t* vertices;
};

struct facet_point_store {
    int32_t npoints;        // points in use; the catid of the next point
    int32_t nfacets;        // traced facets in use
    double* points;         // 3 doubles per point
    traced_facet* facets;   // traced facets
    int32_t alloc_points;   // capacity of points
    int32_t alloc_facets;   // capacity of facets
    int32_t growth_step;    // step by which both arrays grow (given at creation)
};

// Creates the store with room for p points and e entries and growth step c.
// When either array cannot be had: log_error "Failure to allocate memory for
// points array\n" and "Continuing with reduced points allocation", and both
// capacities drop to 80 % for a second try, then once more; when the third try
// fails too: log_error "Memory unavailable for reduced number - terminating\n"
// and -1 (store empty). Negative sizes: -1 with a message. 0 on success.
int init_facet_point_store(facet_point_store* store, int p, int e, int c);

// Releases each facet's point list (facets in use), both arrays, and leaves
// null pointers and zero counts.
void free_facet_point_store(facet_point_store* store);

// Room for n more points: when alloc_points < npoints + n, the capacity grows
// to max(npoints, alloc_points) + growth_step (+ n when n >= growth_step, or when the
// step alone is not enough); the store's points and, when set is not null, the
// set's points and uv pairs are reallocated to it (the set's alloc_points
// follows). 0, or -1 with "Memory allocation error - cannot allocate
// additional memory" " for ogl facetted surface points creation\n".
int grow_store_points(facet_point_store* store, facet_set* set, int n);

// Room for n more traced facets: grows to max(nfacets, alloc_facets) + growth_step (+ n
// when n >= growth_step, or when the step alone is not enough), the increment
// halved towards n up to five times when memory is short. 0, or -1 with
// "Memory allocation error - cannot allocate additional memory", " for facet
// creation\n" and "Current allocation %d facets, require %d additional
// facets\n".
int grow_store_facets(facet_point_store* store, int n);

// Appends point p (3 doubles) after making room; its catid, or -1 when there
// is no room.
int32_t add_facet_point(facet_point_store* store, const double p[3]);

// ---- Traced facets of a surface block ----
//
// Boundary point arrays (the base-surface driver's): for each of the
// npoints boundary points its point number, then for each its triangle entry
// (the triangle_id that holds it, or ~line number when it lies on a grid
// line), then one flag: 1 when the first loop lies wholly inside one grid
// triangle, 2 when a later loop does, else 0. Loop marks: per boundary point,
// a negative value at index 1 or later starts a new loop. Cell geometry: 25
// doubles per grid cell (i, j), cell number i x (nvvals - 1) + j; elements 4
// to 6 the point of node (i, j), 7 to 9 and 10 to 12 the vectors to node
// (i+1, j) and on to (i+1, j+1), 13 to 15 and 22 to 24 the unit normals of the
// lower and upper triangles.

// Stores the polygon the cell tracer closed in the triangle of cell: list
// holds its count point numbers. With the boundary flag 2, the boundary loops
// after the first that lie wholly in the same triangle and inside the polygon
// become its holes. The facet gets the triangle's normal times the cell's
// sense; a polygon of fewer than 3 points, or one that cannot be stored, is
// dropped (growth failures are reported by grow_store_facets).
void store_traced_facet(const trace_cell* cell, const int32_t* list, int count, const double* cell_geometry,
                        const int32_t* boundary, const int32_t* loop_marks, facet_point_store* store);

// Appends one facet of one loop (count points) or of nloops loops (loops in
// the point-list form, length entries). Sense +1 keeps each loop's order;
// -1 (or 0) reverses each loop's points, the counts staying in front, and
// negates the normal. 0, or -1 when the facet was not stored (a single loop
// of fewer than 3 points, a malformed loop list, no room).
int add_single_loop_facet(const int32_t* list, int count, const double normal[3], int sense,
                          facet_point_store* store);
int add_multi_loop_facet(int nloops, const int32_t* loops, int length, const double normal[3], int sense,
                         facet_point_store* store);

// Plane coordinates of the store points list[0 .. count - 1] in the frame of
// origin and axes 1 and 2 (x = (P - origin) . axis 1, y likewise), the first
// point repeated at the end: out holds 2 x (count + 1) doubles. -1 (nothing
// written) when a point number is not in the store, else 0.
int project_facet_points_2d(const int32_t* list, int count, const facet_point_store* store, const double origin[3],
                            const double axis1[3], const double axis2[3], double* out);

// 1 when store point `point`, projected like polygon (count points plus the
// repeated first), lies inside it by the crossing count on both sides of the
// point along its line, else 0 (also for a point number not in the store).
int point_in_traced_facet(const double* polygon, int count, const facet_point_store* store, const double origin[3],
                          const double axis1[3], const double axis2[3], int32_t point);

// Clears *flag when a boundary point start .. end - 1 of the loop lies on a
// grid line that is none of the sides of triangle `triangle` (quadrilateral
// cells are not used by this facetter; quad is ignored).
void loop_points_on_triangle_sides(const int32_t* boundary, const int32_t* loop_marks, int npoints, int start,
                                   int end, int triangle, int quad, int nvvals, int* flag);

#endif
