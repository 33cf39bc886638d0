// Topology of a kernel body made from a GCO B-rep solid in one CRTOBY call,
// and the kernel lists the body builder hands to the kernel.
//
// Entities are numbered from 1: the body, the shells (in the solid's order),
// the faces (shell by shell, in faceid order), the loops (face by face), the
// edges (in order of first use in a loop) and the vertices (first those of
// vertex loops in loop order, then the edge ends in edge order, each at its
// first use). Entity k's tag is tags[k - 1].
#ifndef KW_PARASOLID_PS_TOPOLOGY_H
#define KW_PARASOLID_PS_TOPOLOGY_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct ps_topology {
    std::vector<int> tags;              // one per entity, body first (index 0)
    std::vector<int32_t> edge_ids;      // GCO ids of the edges, in tag order
    std::vector<int32_t> vertex_ids;    // GCO ids of the vertices, in tag order
    int shells = 0;
    int faces = 0;
    int loops = 0;
    int edges = 0;
    int vertices = 0;

    int body_tag() const { return tags.empty() ? 0 : tags[0]; }
    // Indexes into tags of the first face, edge and vertex.
    int first_face() const { return 1 + shells; }
    int first_edge() const { return 1 + shells + faces + loops; }
    int first_vertex() const { return first_edge() + edges; }
};

// Builds the body's topology (no geometry) of the B-rep (or open) solid at
// slot solid of block. Every face, edge and vertex id read from the solid is
// checked against the block before it is followed. 0 with topology filled;
// -1 after the reason was logged (a refused graph through
// report_topology_fault). The kernel lists made for the call are deleted
// however it ends.
int create_ps_topology(gco_block* block, int32_t solid, ps_topology* topology);

// How create_ps_topology_of_class builds: the class of the body
// (KI_topology_solid, KI_topology_sheet), so that an open solid whose holes
// are closed by extra faces can be made a sheet; with count_checks, the
// counts made are checked against the room the solid's edge uses give before
// the kernel is called: more edges than edge uses ("Error - MALLOC ERROR
// edges %d alloc %d used"), more vertices than edge uses ("Error ERROR MALLOC
// verts %d alloced %d used"), more entities than the bound ("Error MALLOC
// ERROR %d allocated, %d used") refuse the solid with -1; with entity_trace,
// the diagnostics trace every entity's type, children and child list tag
// ("types[%d] = ...", "chvals[%d] = %d", "=> %d ints (...) written to ...")
// and the three lists handed to the kernel, instead of the child lists alone.
struct ps_topology_build {
    int body_class;
    bool count_checks = false;
    bool entity_trace = false;
};

// As create_ps_topology, built as build says.
int create_ps_topology_of_class(gco_block* block, int32_t solid, const ps_topology_build& build,
                                ps_topology* topology);

// Logs why CRTOBY refused a topology: the ifail, or the state with the
// failing identifier; for a non-manifold vertex (15116) the vertex's lines.
// vertex_ids: the GCO ids of the vertices in number order; entities_before:
// the number of entities before the first vertex; block: where the vertex
// ids lead (null: no vertex lines). 0.
int report_topology_fault(int ifail, int state, int failing_id, int vertex_count, const int32_t* vertex_ids,
                          int entities_before, const gco_block* block);

// New kernel list of integers (or of tags) holding values. 0 with *list set;
// -1 after "Error %d in opening list entity" or "Error %d in creating integer
// list entity" / "Error %d in creating tag list entity".
int create_int_list(const int* values, int count, int* list);
int create_tag_list(const int* tags, int count, int* list);

// The face ids a B-rep solid (closed or open) lists, in order; empty when
// the slot holds neither or lists no face.
std::vector<int32_t> solid_face_ids(const gco_block* block, int32_t solid);

// The two kernel entities of a class (its fins, its vertices) that an edge
// has, by their list. 0 with both in out; -1 after trace_error when the edge
// has not exactly two, or after list_error when the list cannot be read (the
// list is deleted either way).
int edge_entity_pair(int edge, int entity_class, int out[2], const char* trace_error, const char* list_error);

#endif
