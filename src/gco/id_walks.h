// Id walks: the set of entities that a B-rep solid, face, detail or group
// reaches through the GCO ids stored in its objects and attributes; the usage
// marks of group members; entity and edge statistics; facet-point helpers.
//
// Copying a detail or a solid out of a block needs its member set. The range
// walk finds the lowest and highest GCO id reached (lo, hi); the marking walk
// sets flags[k - base] = 1 for every reached id k. Both follow the same
// references, so every id the marking flags lies in the range the range walk
// gives for the same start; callers size the flag array from the range, mark,
// then number the flagged ids.
//
// References followed (object fields as in gco/objects/):
//   B-rep / open solid (26, 27)  every face of faceid, as a face; the solid's own
//                                id is not one of its members
//   face (25)                    the face, its surfid, every edgeptr entry: > 0 an
//                                edge with its curvid and both vertid, < 0 the
//                                vertex -entry alone, 0 nothing
//   feature_info                 ids_a, ids_c entries > 0 as edges (with curve and
//                                vertices); ids_b, ids_d entries as faces
//   psol (29)                    finfo of its record (not for 10, 14, 15); contour
//                                curves of 6, 8, 27; curves of 7, 9, 27; guide1
//                                and guide2 of 27 when > 0; entity of 11, 12, 13
//                                (as a face when it is one); the solid of 14 with
//                                its members; the fsol of 15
//   csol (30)                    operands >= 1 (as a psol, as a solid with its
//                                members, else alone); every id of refs
//   dimension2 (37)              the id of every graphic of sub_type 2, 3, 4; the
//                                first value of integer attribute 30311
//   constraint (40)              entity_id of every geometry record
//   sketch (41)                  id_list_1, id_list_2, id_list_3; for every pair the
//                                first id, the he_id of every datum of that
//                                dimension2, and the second id
//   comp_crv (44)                curve_ids
//   group (45)                   every member, as a detail member
//   any detail member            the first value of integer attribute 60010
// The range walk of a detail or group also widens the range (without flagging)
// by every value of the integer attributes 30301 of its dimension2 members and
// by the entity_id of the geometry records of the constraints named in a
// sketch's id_list_3.
//
// Links (attributes 60010 and 30311, a datum's he_id, the range-only values)
// may hold values that name no entity (-1 for none, or a number of the source
// system): they are taken only when they lie inside the block.
//
// Bounds. Every walk takes the block's num_ents and dereferences only slots
// 0 to num_ents-1 whose header carries the type expected there; any other
// reference counts only as its own id. Marking flags only ids inside the block
// and inside the flag array (nflags entries from base). A reference at or
// beyond num_ents, a negative count in a walked object, a start id outside the
// block, or a group met again while it is being walked (a cycle) is reported
// through log_error once per walk and makes the walk fail; a group met again
// after it was finished is not walked twice. Negative references (an edge
// without a curve, -1) widen the range below 0 as they are: the solid walks
// answer 1 for them, which callers take as failure.
#ifndef KW_GCO_ID_WALKS_H
#define KW_GCO_ID_WALKS_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct feature_info;
struct Generic_Int_List;

// ---- Range walk (lo and hi are set to the start id first) ----

// Widens (lo, hi) by id: lo becomes id when id < lo, else hi becomes id when id > hi.
void update_id_range(int32_t id, int32_t* lo, int32_t* hi);

// The solid's id and everything its faces reach. 0; 1 when lo ends below 0 (a
// negative reference); -1 (reported) when the walk failed (see Bounds).
int get_brep_solid_id_range(gco_data* slots, int num_ents, int solid_id, int32_t* lo, int32_t* hi);

// The face's id and its references. 0, or -1 (reported) when the walk failed.
int get_face_id_range(gco_data* slots, int num_ents, int face_id, int32_t* lo, int32_t* hi);

// The detail's (or group's) id, its members and everything they reach,
// recursively through groups. The result is the number of B-rep solids met
// whose own range went below 0, or 1 when the range went below 0 through
// another member; -1 (reported) when the walk failed. Callers treat any
// non-zero result as failure. A start slot that holds no detail or group gives
// the range (id, id) and 0.
int get_detail_id_range(gco_data* slots, int num_ents, int detail_id, int32_t* lo, int32_t* hi);
int get_group_id_range(gco_data* slots, int num_ents, int group_id, int32_t* lo, int32_t* hi);

// ---- Marking walk: flags[k - base] = 1 for every reached id k ----
// flags holds nflags 32-bit values; ids outside base to base+nflags-1 are not flagged.

// The solid's faces and their references (not the solid's own id). 0, or -1
// (reported) when the walk failed.
int mark_brep_solid_members(gco_data* slots, int num_ents, int solid_id, int32_t base, int32_t* flags,
                            int32_t nflags);

// The face itself and its references. 0, or -1 (reported) when the walk failed.
int mark_face_members(gco_data* slots, int num_ents, int face_id, int32_t base, int32_t* flags, int32_t nflags);

// The edges (with curves and vertices) and faces (with their references) of a
// feature information record. 0, or -1 (reported) when the walk failed; a null
// record marks nothing.
int mark_feature_info_members(gco_data* slots, int num_ents, const feature_info* info, int32_t base,
                              int32_t* flags, int32_t nflags);

// Every member of the detail (or group) and everything it reaches, recursively
// through groups; not the detail's own id. 0, or -1 (reported) when the walk
// failed.
int mark_detail_members(gco_data* slots, int num_ents, int detail_id, int32_t base, int32_t* flags,
                        int32_t nflags);

// ---- Usage marks ----

// Sets the usage of every member of group group_id to usage ('n' or 'g'),
// recursively through member groups (whose own usage is kept); faces, edges
// and vertices keep theirs, and so do B-rep and open solids when the
// environment variable KW_TGROUP_OFF is set. Returns the sum of the results of
// the member groups: 0 when every group is valid, -1 for each group without
// header or object, of another type, with a bad usage character, met again
// while being walked, or with a member outside the block (reported).
int set_group_usage_flag(gco_data* slots, int num_ents, int group_id, char usage);

// ---- Statistics ----

struct entity_statistics {
    int32_t points;              // type 1
    int32_t strings;             // type 3 other than one section of 2 points
    int32_t lines;               // type 3 with one section of exactly 2 points
    int32_t conics;              // type 2 of a kind other than 'a'
    int32_t arcs;                // type 2 of kind 'a'
    int32_t curves;              // types 2 and 6
    int32_t psurfaces;           // type 7
    int32_t rsurfaces;           // type 10
    int32_t planes;              // type 22
    int32_t bsolids;             // type 26
    int32_t open_solids;         // type 27
    int32_t fsols;               // type 28
    int32_t psols;               // type 29
    int32_t csols;               // type 30
    int32_t faces;               // type 25
    int32_t edges;               // type 24
    int32_t vertices;            // type 23
    int32_t espaces;             // type 16
    int32_t srevolutions;        // type 9
    int32_t tcylinders;          // type 8
    int32_t cones;               // type 32
    int32_t cylinders;           // type 31
    int32_t spheres;             // type 33
    int32_t tori;                // type 34
    int32_t texts;               // type 4, and dimension2 of dim_type 9 or 10
    int32_t other_annotations;   // dimension2 of any other dim_type
    int32_t drawings;            // type 14
    int32_t views;               // type 15
    int32_t dimensions;          // type 11, and dimension2 of dim_type 0 to 8 or 16
    int32_t annotations;         // types 37 and 38
    int32_t dittos;              // type 36
    std::vector<int32_t> ditto_ids;   // ids of the counted dittos, newest first
};

struct edge_statistics {
    int32_t edges;             // edges counted
    int32_t string_sections;   // sections of the string curves of the counted edges
    int32_t other_curves;      // curves neither conic nor string
    int32_t conics;            // conics of a kind other than 'a'
    int32_t arcs;              // conics of kind 'a'
    int32_t vertices;          // vertices counted
};

// Zeroes every counter and empties the ditto list.
void init_entity_statistics(entity_statistics* record);

// Adds entity id to the record by its type (dittos also to the ditto list).
// 0, or -1 (reported) for an id outside the block or a slot without header.
int count_entity_statistics(gco_data* slots, int num_ents, int id, entity_statistics* record);

// Counts every member of the detail. 0, or -1 (reported) when the detail is
// not a detail or group with an object, or a member is outside the block (the
// other members are still counted).
int count_detail_statistics(gco_data* slots, int num_ents, int detail_id, entity_statistics* record);

// Counts edge edge_id once: 1 when it is already in counted_edges (nothing
// changes), else 0 after appending it, raising the edge counter and
// classifying its curve (a conic of kind 'a' an arc, another conic a conic, a
// string its number of sections, anything else another curve). When
// vertex_switch is above 0 each of its two vertices not yet in
// counted_vertices is appended and counted. -1 (reported) when edge_id is not
// an edge of the block or a list is null.
int count_edge_statistics(gco_data* slots, int num_ents, int edge_id, edge_statistics* record,
                          Generic_Int_List* counted_edges, Generic_Int_List* counted_vertices, int vertex_switch);

// ---- Facet points ----

// The x, y, z of every FACET_POINT row (key 241103, type 'd', at least three
// values) of face face_id, three doubles per point. Writes "FACET : Found %d
// points on face %d \n" through log_debug and returns 0; without such rows
// writes "FACET : Found NO points on face %d \n", leaves count 0 and points
// empty, and returns -1 (also for an id outside the block).
int get_face_facet_points(gco_data* slots, int num_ents, int face_id, int* count, std::vector<double>* points);

// Smallest distance between two of count points (x, y, z each), starting from
// 1000000; pair receives the indexes of the closest pair (-1, -1 when no pair
// is closer). With the run option debug set, the start and end times go to
// log_info. Always 0.
int min_facet_point_distance(int count, const double* points, double* distance, int32_t pair[2]);

// Writes "  " and the current local time in the 24-character date form with
// its line feed through log_info.
void print_local_time();

#endif
