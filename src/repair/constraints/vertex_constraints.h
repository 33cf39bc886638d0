// Vertex constraints of a fully ordered cluster: at a vertex where more than
// three non-psurface surfaces meet, a few sets define the vertex and every
// other set at it is ordered after them, its vertex constraint turned into a
// point constraint (type 8) for the solvers.
//
// Rule 9 (one smooth edge at the vertex): the two sets of the smooth edge and
// the set whose surface crosses the edge most steeply define the vertex; the
// dependents' point constraints (iso_type 1) name the edge curve (value1) and
// the crossing surface (value2). Rule 9a: the same for each of several smooth
// edges among sharp ones. Three-point rule (sharp edges only): three planes
// (or two and a third candidate at a four-surface vertex) define it; the
// vertex row gets ctype -4 (-5) and the three set indices, the dependents
// point constraints of iso_type 3.
#ifndef KW_REPAIR_CONSTRAINTS_VERTEX_CONSTRAINTS_H
#define KW_REPAIR_CONSTRAINTS_VERTEX_CONSTRAINTS_H

#include <cstdint>

#include "repair/constraints/constraint_order.h"

// Evaluates every open vertex constraint (type 9, iso_type 0) of the
// members. 0, or -1 when at least one vertex could not be evaluated (its
// constraints stay open). Nothing is done without the order's tables.
int eval_vertex_constraints(constraint_order* order, const int32_t* cluster, int32_t count);

// The rules for vertex row v. 0 or -1.
int eval_level1_vertex_constraint(constraint_order* order, int32_t v, const int32_t* cluster, int32_t count);
int eval_levelm_vertex_constraint(constraint_order* order, int32_t v, int32_t sharp, const int32_t* cluster,
                                  int32_t count);
int eval_three_point_vertex(constraint_order* order, int32_t v, const int32_t* cluster, int32_t count);

// Button vertices: at each open vertex constraint's vertex, sets whose
// surfaces have parallel normals there and are not linked through face
// constraints are ordered, the later one's vertex constraints becoming point
// constraints (iso_type 1). Not part of the ordering sequence; for callers
// that want it. 0, or -1 when a vertex's normals could not be formed.
int check_button_vertex_constraints(constraint_order* order, const int32_t* cluster, int32_t count);
int check_button_vertex(constraint_order* order, int32_t v, const int32_t* cluster, int32_t count);

#endif
