// Vertex (23), edge (24) and face (25) objects: the boundary topology of the
// GCO model. Every reference between them is a GCO id of the same block; the
// functions here copy ids unchanged (the block operations rewrite them).
//
// Face domains: the edge uses of all domains stand one after another in
// edgeptr, direction and curvelist; domain 0 (the outer loop) owns the first
// nedges[0] entries, domain 1 the next nedges[1], and so on; the total S is
// the sum of nedges. An edgeptr entry is an edge id (> 0), a vertex loop (< 0,
// the vertex id negated) or 0 (a use without a 3D edge, "null geometry edge").
// A direction of 1 means the 3D edge runs the way of the use's pcurve. The
// three per-use arrays always have at least one entry.
//
// The creation codes are compared as 32-bit values. A code below -1 or a
// positive code other than the type's own reports gco_error 2 and gives the
// empty object. Variadic arguments: "int" for every integer, pointers as given.
#ifndef KW_GCO_OBJECTS_TOPOLOGY_H
#define KW_GCO_OBJECTS_TOPOLOGY_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;

struct gco_vertex {
    int32_t gco_type;    // GCO type code, always 23
    double org[3];       // position x, y, z, model units
    int32_t solid;       // GCO id of the owning solid; negative (-1 after a block copy) when none; 0 when empty
    int32_t ncurves;     // number of edges meeting at the vertex
    int32_t* edgelist;   // owned, ncurves edge ids; null when ncurves is 0
};

struct gco_edge {
    int32_t gco_type;      // GCO type code, always 24
    int32_t curvid;        // GCO id of the edge's 3D curve; 0 when empty
    int32_t nface;         // number of faces using the edge: 0, 1 or 2
    int32_t faceid[2];     // GCO ids of those faces; -1 beyond nface
    int32_t vertid[2];     // GCO ids of the start and end vertex
    int32_t reserved[4];   // 0 after creation and copy; written to the interchange file, never interpreted
};

struct gco_face {
    int32_t gco_type;          // GCO type code, always 25
    int32_t solid;             // GCO id of the owning B-rep or open solid; 0 when empty
    int32_t surfid;            // GCO id of the face's surface
    int32_t ndom;              // number of domains (loops); domain 0 is the outer one
    int32_t* nedges;           // owned, ndom edge-use counts (at least one entry); null when empty
    int32_t* edgeptr;          // owned, S edge uses: edge id, negated vertex id, or 0
    int32_t* direction;        // owned, S senses: 1 the edge runs with the pcurve
    gco_pcurve** curvelist;    // owned, S (u, v) trimming pcurves, each owned or null
    int32_t dirn;              // 1 face normal is the surface normal, -1 reversed
};

// Codes: 0, -1 empty vertex (position 0, solid 0, no edges); 2300
// (const double* org[3], int solid, int ncurves, const int32_t* edgelist).
// A negative count: gco_error 2 and null; a null pointer where data is needed:
// gco_error 7 and null. No memory: gco_error 6 and null.
gco_vertex* create_vertex(int code, ...);

// Codes: 0, -1 empty edge (every word 0 but the type code); 2200 (int curvid,
// int nface, const int32_t* faceid[nface], const int32_t* vertid[2]): faceid
// entries beyond nface are -1, reserved words 0. nface outside 0 to 2:
// gco_error 2 and null; a null pointer where data is needed: gco_error 7 and
// null. No memory: gco_error 6 and null.
gco_edge* create_edge(int code, ...);

// Codes: 0, -1 empty face (solid, surfid, ndom 0, no arrays, dirn 1); 2100
// (int solid, int surfid, int ndom, int total_uses, int dirn): nedges gets
// max(ndom, 1) entries set to 0 for the caller to fill; edgeptr, direction and
// curvelist get max(total_uses, 1) entries set to 0, 1 and null. No memory:
// gco_error 6 and null.
gco_face* create_face(int code, ...);

// New objects equal to the one in the holder, or null. copy_vertex and
// copy_edge report gco_error 1 for an empty holder or an object of another
// type; copy_face also for a face whose domain counts are negative or missing.
// The face copy carries copies of its pcurves; reserved edge words become 0.
gco_vertex* copy_vertex(gco_vertex** holder);
gco_edge* copy_edge(gco_edge** holder);
gco_face* copy_face(gco_face** holder);

// Free the object (a face with its pcurves) and set the holder to null; an
// empty holder is left alone. Edges are freed with free_plain_object.
void free_vertex(gco_vertex** holder);
void free_face(gco_face** holder);

// Dumps through log_info; a null object writes nothing.
void print_vertex(const gco_vertex* vertex);
void print_edge(const gco_edge* edge);
void print_face(const gco_face* face);

// Splits edge edge_id (from vertex Va to Vb) at point: the edge then runs from
// Va to a new vertex new_vertex_id made at point, and a new edge new_edge_id on
// curve new_curve_id runs from the new vertex to Vb on the same faces. The new
// slots receive copies of the old edge's and Va's header, relations and
// attributes and their he_id; whatever the new slots held before is freed. In
// Vb's edge list the first entry equal to edge_id becomes new_edge_id. The
// caller makes the new curve and keeps the faces' edge uses in order. Nothing
// changes (gco_error 1 or 7 reported) when an id is negative, the edge or
// either vertex is missing, or point is null.
void split_edge_at_point(gco_data* slots, int edge_id, int new_curve_id, const double* point, int new_edge_id,
                         int new_vertex_id);

#endif
