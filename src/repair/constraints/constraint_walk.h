// The cluster walk of the constraint step: starting from one face, the
// detector of each face's surface kind fills the face's constraint set from
// the face's edges and vertices and appends to the cluster every neighbour
// face that its constraints link to, until the cluster is complete.
//
// The walk reads the gap tables of the solid (gap_rows.h): the face records
// give each face's edge rows in loop order, the edge rows the continuity,
// surfaces, forms and iso values, the vertex rows the surfaces at each
// vertex. An edge without a row (-1 in the face record) or a vertex without
// a row counts as not tangent and adds nothing. Sets are indexed like the
// face records.
#ifndef KW_REPAIR_CONSTRAINTS_CONSTRAINT_WALK_H
#define KW_REPAIR_CONSTRAINTS_CONSTRAINT_WALK_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/gap_rows.h"

// The state of the walks over one solid.
struct constraint_walk {
    gco_block* block = nullptr;
    double tol = 0;                          // the meeting distance of the detectors
    const gap_tables* tables = nullptr;
    surface_constraint_set* sets = nullptr;  // one per face record
    std::vector<int32_t> cluster;            // set indices of the current cluster in walk order
    std::vector<uint8_t> in_cluster;         // per set: 1 while it is in the current cluster
    std::vector<uint8_t> reached;            // per set: 1 once any cluster reached it
    std::vector<int32_t> first_face_of;      // per surface id: the first set on it, -1 none
};

// Sets up a walk: one set per face record (surf gco_id the face's surface),
// the lookup of the first face on each surface. 0, or -1 when the tables are
// empty or memory runs out (nothing to free then).
int begin_constraint_walk(constraint_walk* walk, gco_block* block, const gap_tables* tables, double tol);

// Frees the sets of the walk.
void end_constraint_walk(constraint_walk* walk);

// Walks the cluster of set `start`: the cluster list starts with it and each
// member in turn is detected, which may append further members. Every member
// is marked reached. The number of members, or -1 for a bad start. Bounded:
// a set joins a cluster at most once, so the walk detects at most one set per
// face.
int walk_constraint_cluster(constraint_walk* walk, int32_t start);

// The detector of the set's own surface kind (srev 9, tcyl 8, plane 22,
// psurface 7); any other kind gets empty allocated arrays. 0.
int detect_face_constraints(constraint_walk* walk, int32_t set_index);

int detect_srev_constraints(constraint_walk* walk, int32_t set_index);
int detect_tcyl_constraints(constraint_walk* walk, int32_t set_index);
int detect_plane_constraints(constraint_walk* walk, int32_t set_index);
int detect_psurf_constraints(constraint_walk* walk, int32_t set_index);

// V: loop entries of the face whose vertex (the end vertex of an entry
// against its edge, else the start vertex) has more than three edges; S: the
// sum of their edge counts less 2 each.
void count_constraint_vertices(const gco_block* block, int32_t face, int32_t* v, int32_t* s);

// The neighbour face across the face's k-th positive edge entry and the
// position of the first entry of that edge in the neighbour's loops. 0, or
// -1 when there is no such edge, it has not two faces or the neighbour does
// not list it.
int find_edge_in_neighbour_face(const gco_block* block, int32_t face, int32_t k, int32_t* neighbour,
                                int32_t* position);

// Appends the vertex constraints of the set (vertices of its edges where more
// than three surfaces meet, at least four of them no psurface), and the
// faces on those surfaces to the cluster; c counts the set's constraints.
void add_vertex_constraints(constraint_walk* walk, int32_t set_index, int32_t* c);

// Psurface 7, tcyl 8, srev 9, plane 22, cylinder 31, cone 32: the names of
// the traces ("psurf", "tcyl", "srev", "plane", "cylinder", "cone"), else
// "default".
const char* surface_kind_name(int type);

#endif
