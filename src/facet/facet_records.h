// Records shared by the facetting code: the facet set (the points, (u, v)
// pairs and planar facets of a face or of one surface block), the facet
// record, the surface-block record of a face and the edge record of an edge of
// the solid being facetted, with their growth, append and release rules.
//
// The face-data stage hands the surface-block and edge records of a solid to
// the facetter as attributes on the solid, its faces and its edges (keys
// below, all of kind 'u'); init_ogl_fsurfs rebuilds the records from them, so
// the two can run at different times.
//
// Every array here is a C heap block (malloc/realloc/free): the facet section
// writer and the grid facetter hand them on without copying.
#ifndef KW_FACET_FACET_RECORDS_H
#define KW_FACET_FACET_RECORDS_H

#include <cstdint>

#include "gco/gco_block.h"

// One planar facet; the owning set owns both lists.
struct facet_record {
    double normal[3];          // unit facet normal
    int32_t npoly;             // polygons in vertices: an outer one, then holes
    int32_t* vertices;         // per polygon: its vertex count k, then k point indices of the owning set
    int32_t surface;           // GCO id of the surface the facet lies on
    double* vertex_normals;    // 3 doubles per listed index, in list order; null until the normals are made
};

// The facet output of a face or of one surface block. The caller owns the
// record, the record owns its arrays. An empty set: zero counts and
// capacities, null arrays.
struct facet_set {
    int32_t num_points;        // points in use
    int32_t num_facets;        // facet records in use
    double* points;            // 3 doubles per point, model units
    double* uv;                // 2 doubles per point: its (u, v) on the surface that made it
    facet_record* facets;      // the facets
    int32_t alloc_points;      // capacity of points and of uv (always equal)
    int32_t alloc_facets;      // capacity of facets
    int32_t alloc_step;        // a quarter of the initial point capacity; informative only
    double box_min[3];         // smallest x, y, z over points (facet_set_box)
    double box_max[3];         // largest x, y, z over points
};

// One face of the solid being facetted.
struct facet_surface_block {
    int32_t surfid;            // GCO id of the face's surface
    int32_t surface_type;      // GCO type code of that surface
    int32_t dirn;              // the face's dirn (+1 or -1)
    int32_t ndom;              // boundary loops of the face
    int32_t* nedges;           // ndom counts: edges per loop
    int32_t* edges;            // 2 per edge: the edge ids loop by loop, then at the same
                               // positions the index of each edge's facet_edge_record
    int32_t nuvals;            // grid lines in u; 0 while no grid is defined
    int32_t nvvals;            // grid lines in v
    double* uvals;             // nuvals ascending u values
    double* vvals;             // nvvals ascending v values
};

// One edge of the solid, shared by the blocks of its faces.
struct facet_edge_record {
    int32_t curvid;            // GCO id of the edge's 3D curve
    int32_t npts;              // points along the edge
    int32_t edge_data_2;       // points the face-data stage computed
    double* t;                 // npts edge-curve parameters
    int32_t vertid[2];         // start and end vertex (ids, or vertex record indices in the face-data stage)
    int32_t edge_data_3;       // position of the edge in the flat loop-entry list of its first face
    int32_t edge_data_4;       // the same in its second face
    int32_t faceid[2];         // the edge's faces; -1 where there is none
    int32_t face_block[2];     // surface-block index of each face; -1 where there is none
    double tpt[10];            // (u, v) curve parameters at the edge's ends in the first face, the
                               // same in the second, the first computed point, the last computed point
    int32_t* ipts;             // npts point-store indices; points shared by edges share an index
    double* uv;                // 2 x npts (u, v) on the first face's surface, then 2 x npts on the second
    int32_t alloc_pts;         // room in t and ipts (uv holds 4 x alloc_pts); 0 when the lists
                               // were read at their exact size
};

// Attribute keys of the facetting records.
constexpr int kOglSolidHeaderKey = 11101;     // solid: 'i' x 2, faces and edges
constexpr int kOglSolidEdgeListKey = 11102;   // solid: 'i' per edge, the edge ids
constexpr int kOglFaceNedgesKey = 11011;      // face: 'i' x ndom, nedges
constexpr int kOglFaceEdgeListKey = 11012;    // face: 'i' x 2 x sum of nedges, edges
constexpr int kOglEdgeDataKey = 11021;        // edge: 'i' x 6, npts, data 2 to 4, face blocks
constexpr int kOglEdgeCurveTKey = 11022;      // edge: 'd' x npts, t
constexpr int kOglEdgeUvKey = 11023;          // edge: 'd' x 4 x npts, uv
constexpr int kOglEdgeTptKey = 11024;         // edge: 'd' x 10, tpt
constexpr int kOglEdgeIptsKey = 11025;        // edge: 'i' x npts, ipts

// ---- Facet sets ----

// Room for a more points (with their uv pairs) and b more facets: capacities
// become alloc_points + a and alloc_facets + b; the point and uv arrays are
// reallocated only when a > 0, the facet array only when b > 0. 0; -1 with
// "Memory allocation error - cannot allocate additional memory" " for ogl
// facetted surface points update\n" when an array is missing afterwards (an
// array whose reallocation failed stays as it was), and -1 with a message for
// a negative request or capacities beyond 32 bits (nothing changes).
int grow_facet_set(facet_set* set, int a, int b);

// Moves the facets of block_set behind those of face_set, with copies of the
// block's points and uv pairs; the facet records' lists change owner (the
// block's pointers become null) and their point indices are raised by
// face_set's former point count. A block set without facets adds nothing, not
// even its points. 0, or -1 when face_set cannot grow (nothing moved).
int append_facet_set(facet_set* block_set, facet_set* face_set);

// Releases every array of the set (each facet's lists first) and leaves it
// empty. A null set is left alone.
void free_face_facets(facet_set* set);

// Starts a set with room for n points (uv pairs alike) and no facet array:
// counts 0, alloc_step n / 4. 0, or -1 with "Memory allocation error - cannot
// allocate initial memory" " for ogl facetted surface points creation\n"
// (also for a negative n).
int init_facet_set_points(facet_set* set, int n);

// box_min and box_max over the set's points; a set without points keeps them.
void facet_set_box(facet_set* set);

// ---- Surface-block and edge records ----

// Builds the surface blocks and edge records of solid solid_id from its
// facetting attributes and those of its faces and edges. 0 with both arrays
// (the caller releases them with free_ogl_fsurfs), or -1 with both outputs
// null and 0: a missing attribute or entity, counts that disagree with each
// other or with the stored values (logged), or memory ("OGL fsurf
// re-initialisation - memory allocation failure\n").
int init_ogl_fsurfs(gco_data* slots, int solid_id, facet_surface_block** blocks, facet_edge_record** edges,
                    int* num_blocks, int* num_edges);

// Releases both arrays and every list they own (a block's uvals and vvals when
// its nuvals is above 0). Null arrays are fine.
void free_ogl_fsurfs(facet_surface_block* blocks, facet_edge_record* edges, int num_blocks, int num_edges);

// ---- Writing the facetting attributes ----
// Each replaces the attributes of its keys on the entities: an existing row of
// a key is deleted before the new one is added. 0, or -1 at the first failure.

// Solid: 11101 (num_blocks, num_edges) and 11102 (the edge ids).
int put_solid_ogl_attributes(gco_data* slots, int solid_id, int num_blocks, int num_edges, const int32_t* edge_ids);
// Faces: 11011 and 11012 of block i on face face_ids[i].
int put_face_ogl_attributes(gco_data* slots, const int32_t* face_ids, const facet_surface_block* blocks,
                            int num_blocks);
// Edges: 11021 to 11025 of record i on edge edge_ids[i].
int put_edge_ogl_attributes(gco_data* slots, const int32_t* edge_ids, const facet_edge_record* edges,
                            int num_edges);

#endif
