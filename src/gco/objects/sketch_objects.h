// Cross-hatch (type 38), CST (type 39), constraint (type 40), sketch (type 41)
// and expression (type 42) objects.
//
// A cross-hatch is a hatched or filled drawing area bounded by graphics, made
// by the reader of CATIA drawing areas (which fills it after create_xhatch). A
// CST is a set of constrained points, each with optional constraint vectors and
// a curve constraint. Sketches, constraints and expressions describe parametric
// sketch data that this system only copies, frees and writes. The ids in a
// cross-hatch's ent_list, the sketch lists and a constraint geometry's
// entity_id are GCO ids that the block copy rewrites; the copies here keep them.
//
// Creation codes (arguments after the code, through "..."):
//
// create_xhatch(code)
//   -1   hatch_type 1, every count 0, no arrays, angle, offset, tolerance 0.
//   0    as -1 with hatch_type -1.
//   other: gco_error 2; only the type code is set.
// create_cst
//   -1, 0  no points, inv_dir 0.
//   2900   (int num_points, int inv_dir, const int32_t* pairs, const double* values)
//          pairs holds (pt_lock_con, constraints) per point; values holds, per
//          point in turn, the point (3 doubles), one vector (3 doubles) per
//          vector constraint and one double for a curve constraint; its length
//          is cst_double_count(num_points, pairs). num_points must lie in 0 to
//          32767 (else gco_error 2 and null); a positive count with a null array
//          gives gco_error 7 and null.
//   other: gco_error 2 and null.
// create_sketch
//   -1, 0  default plane (origin 0, x axis (1,0,0), y axis (0,1,0)), no lists.
//   3400   (const double* plane /* 9 */, int n1, const int32_t* list1, int n2,
//           const int32_t* list2, int npairs, const int32_t* first,
//           const int32_t* second, int n3, const int32_t* list3)
//          A null plane, or a positive count without its array, gives
//          gco_error 7 and null; a negative count gives gco_error 2 and null.
//   other: gco_error 2 and the empty sketch.
// create_gco_constraint
//   -1, 0  constraint_type 0, no geometry.
//   3500   (int constraint_type, int ngeometry, constraint_geometry* const* geometry)
//          each record copied. A null array (or entry) with a positive count
//          gives gco_error 7 and null; a negative count gives gco_error 2 and null.
//   other: gco_error 2 and the empty constraint.
// create_constraint_geometry
//   -1, 0  every field 0.
//   3500   (int entity_id, int geometry_code_1, int geometry_code_2,
//           int geometry_code_3, const double* point /* 3 */, double value)
//          A null point gives gco_error 7 and null.
//   other: gco_error 2 and the empty record.
// create_expression
//   -1, 0  expression_code 0, no text, values 0.
//   3600   (int expression_code, const char* text, double v0, double v1, double v2)
//          the text is copied; a null text gives gco_error 7 and null.
//   other: gco_error 2 and the empty expression.
// No memory for an object or one of its arrays: gco_error 6 and null, with
// everything made so far freed.
#ifndef KW_GCO_OBJECTS_SKETCH_OBJECTS_H
#define KW_GCO_OBJECTS_SKETCH_OBJECTS_H

#include <cstdint>

#include "gco/objects/dimension2.h"

struct xhatch_line {
    dim2_point2 start;   // start of the hatch line
    dim2_point2 end;     // end of the hatch line
};

struct gco_xhatch {
    int32_t type;              // GCO type code, 38
    int32_t hatch_type;        // -1 Undefined, 0 Unknown, 1 Iron/General Use ... 19 Dot
    int32_t nbnds;             // number of boundaries
    int32_t* nbnd_graphics;    // owned, nbnds counts: graphics (and entities) per boundary; null when nbnds is 0
    int32_t ngraphics;         // total number of boundary graphics
    dim2_graphic** graphics;   // owned, ngraphics graphics, boundary after boundary; null when none
    int32_t nents;             // number of boundary entities
    int32_t* ent_list;         // owned, nents GCO ids, boundary after boundary; null when none
    double angle;              // hatch angle
    double offset;             // hatch offset
    double tolerance;          // hatch tolerance
    int32_t nlines;            // number of hatch lines
    xhatch_line** lines;       // owned, nlines hatch lines; null when none
};

struct cst_vector {
    double i;   // x component
    double j;   // y component
    double k;   // z component
};

struct cst_point_block {
    int16_t constraints;   // constraint code (see cst_vector_count and cst_has_curve)
    int16_t pt_lock_con;   // point lock condition
    double cst_pt[3];      // the point
    cst_vector* cst_vec;   // owned, one vector per vector constraint; null when none
    double* cst_crv;       // owned curve constraint value; null when the point has none
};

struct gco_cst {
    int32_t type;                  // GCO type code, 39
    int16_t num_points;            // number of points
    int16_t inv_dir;               // inverse direction flag
    cst_point_block* cst_pt_blk;   // owned, num_points blocks; null when none
};

struct gco_sketch {
    int32_t type;               // GCO type code, 41
    double sketch_plane[9];     // origin, x axis, y axis of the sketch plane
    int32_t n_id_list_1;        // number of ids in id_list_1
    int32_t* id_list_1;         // owned GCO ids; null when the count is 0
    int32_t n_id_list_2;        // number of ids in id_list_2
    int32_t* id_list_2;         // owned GCO ids; null when the count is 0
    int32_t n_id_pairs;         // number of id pairs
    int32_t* id_pairs_first;    // owned first ids of the pairs; null when the count is 0
    int32_t* id_pairs_second;   // owned second ids of the pairs; null when the count is 0
    int32_t n_id_list_3;        // number of ids in id_list_3
    int32_t* id_list_3;         // owned GCO ids; null when the count is 0
};

struct constraint_geometry {
    int32_t entity_id;           // GCO id of the constrained entity
    int32_t geometry_code_1;     // first geometry code, carried as given
    int32_t geometry_code_2;     // second geometry code
    int32_t geometry_code_3;     // third geometry code
    double geometry_point[3];    // constraint point
    double geometry_value;       // constraint value
};

struct gco_constraint {
    int32_t type;                     // GCO type code, 40
    int32_t constraint_type;          // constraint kind
    int32_t ngeometry;                // number of geometry records
    constraint_geometry** geometry;   // owned geometry records; null when none
};

struct gco_expression {
    int32_t type;                  // GCO type code, 42
    int32_t expression_code;       // expression kind
    char* expression_text;         // owned expression string; null in an empty expression
    double expression_values[3];   // values of the expression
};

// Decoding of a CST constraint code c: n = c below 100, else c - 100; vectors
// = (1 when c >= 100) + (1 when n >= 10); m = n - 10 when n >= 10, else n; a
// curve constraint when m > 0.
int cst_vector_count(int constraints);
bool cst_has_curve(int constraints);
// Doubles that create_cst code 2900 reads for num_points points.
int64_t cst_double_count(int num_points, const int32_t* pairs);

gco_xhatch* create_xhatch(int code);
gco_cst* create_cst(int code, ...);
gco_sketch* create_sketch(int code, ...);
gco_constraint* create_gco_constraint(int code, ...);
constraint_geometry* create_constraint_geometry(int code, ...);
gco_expression* create_expression(int code, ...);

// Deep copies. copy_xhatch and copy_cst give null without a report for an
// empty holder; the others report gco_error 1 with their name. Every copy
// reports gco_error 1 for an object of another type. A failed allocation frees
// the partial copy and gives null (gco_error 6).
gco_xhatch* copy_xhatch(gco_xhatch** holder);
gco_cst* copy_cst(gco_cst** holder);
gco_sketch* copy_sketch(gco_sketch** holder);
gco_constraint* copy_constraint(gco_constraint** holder);
gco_expression* copy_expression(gco_expression** holder);

// Free the object with everything it owns and clear the holder; an empty holder
// changes nothing, an object of another type is left in place (gco_error 1).
// An expression is freed with free_named_record (gco/objects/drawings_views.h).
void free_xhatch(gco_xhatch** holder);
void free_cst(gco_cst** holder);
void free_sketch(gco_sketch** holder);
void free_constraint(gco_constraint** holder);
void free_constraint_geometry(constraint_geometry** holder);

// Dumps through log_info; a null object writes nothing.
void print_xhatch(const gco_xhatch* xhatch);
void print_cst(const gco_cst* cst);

#endif
