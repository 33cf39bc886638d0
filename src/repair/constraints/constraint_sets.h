// Surface constraint sets of the solid fix's constraint step: one set per
// face of a solid, in the order of its face rows (gap_rows.h), listing the
// relations that the face's neighbours impose on its surface through tangent
// edges (face constraints, positions 0 to fconstraint - 1) and through
// vertices where more than three surfaces meet (vertex and point
// constraints, positions fconstraint to nconstraint - 1), and the order in
// which the sets are solved (the before and after lists).
//
// Constraint type codes: 0 unclassified, 1 identical, 2 same surface other
// extent, 3 coaxial / parallel offset / partly matching, 4 parallel, 5 and 6
// tangency along an iso line (iso type 2 and 1), 7 crossed axes or the same
// cylinder, 8 point constraint, 9 vertex constraint, 10 and 11 contacts and
// same psurface, 12 and 13 fillet-block links, 14 same surface swept by
// another generator.
//
// Every array of a set grows on demand (realloc), so no append can overrun
// the room the detector first gave it.
#ifndef KW_REPAIR_CONSTRAINTS_CONSTRAINT_SETS_H
#define KW_REPAIR_CONSTRAINTS_CONSTRAINT_SETS_H

#include <cstdint>

struct surface_constraint {
    int32_t type = 0;          // constraint type code (above)
    int32_t surf_gco_id = 0;   // neighbour surface; for types 8 and 9 the vertex
    int32_t face_id = 0;       // neighbour set index; for types 8 and 9 the vertex row
    int32_t iso_type = 0;      // iso type or edge form of the shared edge, by set kind
    double value1 = 0;         // mostly the own iso value
    double value2 = 0;         // mostly the neighbour iso value
    double value3 = 0;         // psurface sets: the neighbour's edge form
    double org[3] = {0, 0, 0}; // start vertex of the shared edge for some pairs
    double vec[3] = {0, 0, 0}; // never filled
};

struct surface_constraint_set {
    int32_t surf_gco_id = 0;                  // the face's surface
    int32_t nconstraint = 0;                  // constraints in use
    int32_t fconstraint = 0;                  // face constraints (the first ones)
    int32_t pconstraint = 0;                  // vertex and point constraints: nconstraint - fconstraint
    surface_constraint* constraints = nullptr;
    int32_t nbefore = 0;                      // entries of beforelist
    int32_t nafter = 0;                       // entries of afterlist
    int32_t* beforelist = nullptr;            // sets solved before this one
    int32_t* afterlist = nullptr;             // sets solved after this one
    int32_t constraint_room = 0;              // allocated entries of constraints
    int32_t before_room = 0;                  // allocated entries of beforelist
    int32_t after_room = 0;                   // allocated entries of afterlist
};

// count sets, each with surf_gco_id from face_surfaces[i] and everything else
// zero; null when count < 0 or memory runs out (count 0 gives a valid empty
// array of one unused set, freed the same way).
surface_constraint_set* create_constraint_sets(int32_t count, const int32_t* face_surfaces);

// Allocates the set's three arrays with room for `room` entries each (at
// least one, so that a reached set always has allocated arrays), counts 0.
// Earlier arrays are freed. 0, or -1 when memory runs out (arrays null).
int allocate_constraint_set_arrays(surface_constraint_set* set, int32_t room);

// Makes room for at least `need` constraints, keeping the ones there. 0 or -1.
int reserve_constraints(surface_constraint_set* set, int32_t need);

// Appends value to the before or after list, growing it. 0 or -1.
int append_before(surface_constraint_set* set, int32_t value);
int append_after(surface_constraint_set* set, int32_t value);

// Inserts c at position `at` (0 to nconstraint), moving the constraints
// behind it up by one; nconstraint grows by one (the caller adjusts
// fconstraint and pconstraint). 0, or -1 for a bad position or no memory.
int insert_constraint(surface_constraint_set* set, int32_t at, const surface_constraint& c);

// Removes the constraint at `at`, moving the ones behind it down; nconstraint
// drops by one. 0, or -1 for a bad position.
int remove_constraint(surface_constraint_set* set, int32_t at);

// True when value is among the set's before (after) list.
bool in_before_list(const surface_constraint_set* set, int32_t value);
bool in_after_list(const surface_constraint_set* set, int32_t value);

// Frees the three arrays of each of the count sets, then the array.
void free_constraint_sets(surface_constraint_set* sets, int32_t count);

// Debugging dump at info level of the sets named by cluster[0 .. count - 1]
// (an index outside 0 .. set_count - 1 is skipped).
void print_constraint_sets(const surface_constraint_set* sets, const int32_t* cluster, int32_t count,
                           int32_t set_count = INT32_MAX);

#endif
