// Facetted-solid massage: repairs a facetted solid (fsol, type 28) in place
// so that its facet mesh is closed and consistently oriented and every point
// lies on the planes of all the facets that use it, before it is converted
// into a B-rep. It merges points of short edges (fsol_topology.h), moves
// points to where their facet planes meet, redefines three-point facets
// through their points and makes four-point facets planar or splits them,
// fits groups of parallel facets to each other, frees points that cannot
// reach a facet's plane by cutting new triangles, and rebuilds points where
// four or more distinct planes meet. It makes no kernel call.
//
// All tolerances are lengths derived from s, the run option scale (1000 in a
// millimetre model); a few fixed angle tolerances are named where used.
//
// Only the position form of the fsol (kind 0: npts positions) is massaged;
// the loops must have passed check_fsol_mesh (fsol_checks.h), which
// massage_fsol runs first.
//
// Working records (massage_record), built afresh for every pass, one per
// point and one per facet; a pass appends the records of the points and
// facets it creates. Point states: 0 free; 1 off the plane of one of its
// facets; 2 held to the line through xyz along vec; 3 held to the plane
// through xyz with normal vec; 5 fixed (parallel-facet processing) or marked
// for the type 5 solution (point fixing). Facet states: 0 untreated; 1
// treated by the parallel-facet processing; 3 plane to be redefined through
// its three points; 4 four-point facet to be made planar or split.
//
// Sections of the family: the driver, records and snapping (fsol_massage.cpp);
// point fixes by facet planes (fsol_point_fixes.cpp); three-point planes and
// four-point splits (fsol_small_facets.cpp); parallel facet groups and pairs
// (fsol_parallel_facets.cpp); freeing of over-constrained points
// (fsol_point_freeing.cpp); the type 5 solution (fsol_type5.cpp).
#ifndef KW_REPAIR_FSOL_MASSAGE_H
#define KW_REPAIR_FSOL_MASSAGE_H

#include <cstdint>
#include <vector>

struct fsol;

struct massage_record {
    double xyz[3] = {0, 0, 0};     // point: working position; facet: a point of its plane
    double vec[3] = {0, 0, 0};     // point: line direction (state 2) or plane normal (state 3); facet: unit normal
    int32_t state = 0;             // point or facet state (above)
    std::vector<int32_t> items;    // point: its facet uses in facet order; facet: its points, all loops in order
    std::vector<int32_t> items2;   // point: per use, 1 when off that facet's plane; facet: its neighbours in a parallel group
};

// The fsol under repair with the records of one pass.
struct fsol_massage {
    fsol* solid = nullptr;
    std::vector<massage_record> points;   // one per fsol point
    std::vector<massage_record> facets;   // one per fsol facet
    int32_t point_room = 0;               // positions allocated in solid->points
    int32_t facet_room = 0;               // facets allocated in solid->facets
    double s = 1000.0;                    // the run option scale
};

// ---- Driver ---------------------------------------------------------------

// Massages the fsol: 0 when the last pass moved no point onto a loop
// neighbour and the last topology check passed; 1 when four passes each did;
// negative when a topology check failed (the first check's value, or -1 for
// a failed re-check) or the solid was refused by check_fsol_mesh (-3).
int massage_fsol(fsol* solid);

// One pass: 1 when a moved point was snapped onto a loop neighbour (another
// pass is wanted), else 0.
int massage_fsol_pass(fsol* solid);

// -1 when some loop point lies farther than tolerance from the plane of its
// facet (through the facet's first point with its stored normal), else 0.
int fsol_needs_massage(const fsol* solid, double tolerance);

// Fills the records of m from m.solid; 0, or -1 when memory runs out.
int init_massage_records(fsol_massage& m);

// Releases the records.
void free_massage_records(fsol_massage& m);

// Puts point onto a loop neighbour when its move (squared length move2, the
// record position against the fsol position) takes it more than 0.9 of the
// way to that neighbour: -1 then (also when a facet of its uses does not
// hold it), else 0.
int snap_moved_point(fsol_massage& m, int32_t point, double move2);

// Room for extra points and facets in the fsol's arrays beyond npts and nfac.
// 0, or -1 when memory runs out.
int grow_fsol_arrays(fsol_massage& m, int64_t extra_points, int64_t extra_facets);

// Appends a facet of one loop of three points to the fsol (normal given) and
// its record (state given, xyz the first point's working position, vec the
// normal): the new facet index, or -1 when memory runs out.
int32_t add_triangle_facet(fsol_massage& m, const int32_t points[3], const double normal[3], int32_t state);

// Appends a point at position to the fsol and its record (state 0, no uses):
// the new point index, or -1 when memory runs out.
int32_t add_massage_point(fsol_massage& m, const double position[3]);

// ---- Point fixes by facet planes ------------------------------------------

int fix_point_on_two_facets(fsol_massage& m, int32_t f0, int32_t f1, int32_t point);
int fix_point_on_three_facets(fsol_massage& m, int32_t point);
int fix_point_by_facet_redefinition(fsol_massage& m, int32_t point);
int fix_point_on_many_facets(fsol_massage& m, int32_t point);
int classify_point_planes(fsol_massage& m, int32_t point);
// The point where the planes of facets c, b and d meet, into out (whose value
// on entry, the point's position, is the reference of the fallbacks). 0 or -1.
int point_from_three_planes(fsol_massage& m, int32_t c, int32_t b, int32_t d, double out[3], int32_t point);

// ---- Three-point planes and four-point splits -----------------------------

// Unit normal of (A - B) x (A - C): 0; -1 when A lies within 1e-8 of B or C
// or the three are in line (sine below 1e-8).
int plane_normal_of_three_points(const double A[3], const double B[3], const double C[3], double out[3]);
// The facet record's plane through the working positions of its first three
// points: 0; -1 with the record unchanged.
int redefine_three_point_facet(fsol_massage& m, int32_t facet);
// A four-point facet made planar, or split into two triangles along the
// diagonal through its flattest corner. 0 or -1.
int split_four_point_facet(fsol_massage& m, int32_t facet, double tolerance);

// ---- Parallel facet groups and pairs --------------------------------------

int process_parallel_facets(fsol_massage& m, double tolerance);
void grow_parallel_group_by_edges(fsol_massage& m, std::vector<int32_t>* group, int32_t facet, double angle_tol);
void grow_parallel_group_by_points(fsol_massage& m, std::vector<int32_t>* group, int32_t facet, double angle_tol);
int fit_facet_plane_to_fixed_points(fsol_massage& m, int32_t facet);
int process_parallel_group_pairs(fsol_massage& m, int32_t start, int32_t member, double angle_tol);
int process_parallel_facet_pair(fsol_massage& m, int32_t a, int32_t c, int32_t p, int32_t* shared, double angle_tol);
int process_parallel_three_point_facet(fsol_massage& m, int32_t r, int32_t q, int32_t p, double angle_tol);

// ---- Freeing of over-constrained points -----------------------------------

int free_over_constrained_point(fsol_massage& m, int32_t point, int32_t facet, double tolerance);

// ---- Type 5 solution --------------------------------------------------------

// Replaces point (state 5, four or more facets of distinct planes) by the
// corners where consecutive facet planes around it meet, rebuilding its
// facets through them. 0, or -1 after a warning; changes made before a
// failure stay.
int solve_type5_point(fsol_massage& m, int32_t point);

// For each facet use j of point, the cyclic neighbours prev[j] and next[j]
// of its first occurrence in that facet's loops; false when a facet does not
// hold it.
bool point_neighbours_in_facets(const fsol_massage& m, int32_t point, std::vector<int32_t>* prev,
                                std::vector<int32_t>* next);

// The cycle of the n uses around a point: last[j] = the use k whose next
// point is j's previous point, first[k] = j. 0; -1 after "Warning in facet
// ordering definition" when a use is left without a match.
int order_facets_around_point(int32_t n, const std::vector<int32_t>& prev, const std::vector<int32_t>& next,
                              std::vector<int32_t>* first, std::vector<int32_t>* last);

#endif
