// Feature primitive records: the parameter record that each primitive solid
// (psol, gco/objects/primitive_solids.h) owns, one kind per psol subtype, and
// the two sub-records used inside them (the thickness record pthck and the
// variable-fillet edge fillet_edge). Records are not entities: they have no
// type code and live only inside their psol.
//
// Every record starts with finfo, its own feature-information record (null
// only in an empty record). A numeric parameter is a prim_value: a double and
// its owned expression text (the readers write the value with "%.16g", or
// "0.0"); whoever changes a value rewrites its text. Ids are GCO ids of the
// same block; the functions here copy them unchanged (the block operations
// renumber finfo's id lists, the curves of ppipe, pprmd and pswgd, guide1 and
// guide2 of pswgd when positive, the contour curve ids, and entity of pclos,
// pofst and pproj).
//
// Creation codes (compared as 16-bit values), for every create function:
//   0, -1   the empty record: every field 0 or null, except prot (point2
//           (0,0,1), value1 to value3 1.0), ppipd (edge1 (1,0,0), edge2 (0,1,0),
//           edge3 (0,0,1), lengths (1,1,1)), pproj (direction (0,0,1), plane
//           origin 0, axes (1,0,0) and (0,1,0)) and plswp (mode 1).
//   2600    the filled record: finfo a copy of the template (which must be
//           given), then the parameters in field order; pairs are passed as the
//           value followed by the text, points, frames and matrices by pointer,
//           lists as count and pointer, the contour as a template cont_def
//           (deep-copied), sub-records as arrays of template pointers.
//   other   gco_error 2 with the function's name; the empty record.
// Texts are copied (a null text stays null, except the two texts of pofst).
// A missing pointer the record needs: gco_error 7 ("NULL POINTER") and null:
// the template finfo; both points of prot; every point, the lengths and the
// text array of ppipd; the curve list of ppipe, pprmd and pswgd for a positive
// count; the direction and both planes of plswp; the axis point and direction
// of prswp; apex and frame of pprmd; either text of pofst; direction and plane
// of pproj; the matrix of ptransf; the thickness values or texts of pthck for a
// positive count; a sub-record array (or entry) for a positive count. No memory
// (record, array or text): gco_error 6 and null. Everything made so far is
// released on every failure. The direction of a plswp and the axis direction
// of a prswp are divided by their length when stored.
//
// Copy functions (holder of the record): an empty holder gives gco_error 1
// with the copy function's name and null. A source empty by its kind's test
// (ppipe, pprmd: curve_count 0; plswp, prswp: no contour; pthck: no values;
// every other kind: no finfo) gives a new empty record. Otherwise the create
// function with code 2600 from the source's fields; its failure: gco_error 1.
//
// Free functions (holder): free the record with everything it owns and set the
// holder to null; a null holder or holder content is a no-op.
#ifndef KW_GCO_OBJECTS_FEATURE_PRIMITIVES_H
#define KW_GCO_OBJECTS_FEATURE_PRIMITIVES_H

#include <cstdint>

#include "gco/objects/contours.h"
#include "gco/objects/fillet_point.h"
#include "gco/objects/primitive_solids.h"

struct prim_value {
    double value;   // the parameter's value (lengths in model units, angles in radians)
    char* expr;     // owned expression text that gives the value; null when none
};

// Gives the parameter a new value and the text that states it ("%.16g"); the
// old text is released. When the text cannot be had the parameter keeps the
// value without a text.
void set_prim_value(prim_value* target, double value);

struct prim_int_value {
    int32_t value;  // the parameter's integer value
    char* expr;     // owned expression text that gives the value; null when none
};

// sphere (1), cylinder (3), cone (4), torus (5). Sphere: point1 centre, value1
// inner radius (hollow when positive), value2 radius. Cylinder: point1, point2
// centres of the ends, value1 inner radius, value2 radius, value3 height. Cone:
// value1, value2 radii at point1 and point2, value3 height. Torus: point1
// centre, point2 a point on the axis, value1 major, value2 minor radius.
struct prot {
    feature_info* finfo;   // owned feature information; null only when empty
    double point1[3];      // first point (see above)
    double point2[3];      // second point; (0,0,1) when empty
    prim_value value1;     // first value; 1.0 when empty
    prim_value value2;     // second value; 1.0 when empty
    prim_value value3;     // third value; 1.0 when empty
};

// box (2): spans from origin along the three edge directions by the lengths.
struct ppipd {
    feature_info* finfo;     // owned feature information; null only when empty
    double origin[3];        // corner point
    double edge1[3];         // first edge direction; (1,0,0) when empty
    double edge2[3];         // second edge direction; (0,1,0) when empty
    double edge3[3];         // third edge direction; (0,0,1) when empty
    double lengths[3];       // lengths along the three edges; 1 each when empty
    char* length_exprs[3];   // owned expression texts of the three lengths; null when none
    prim_value value;        // further value
};

// rotational sweep (6): the contour turned about the axis from angle1 to angle2.
struct prswp {
    feature_info* finfo;   // owned feature information; null only when empty
    cont_def* contour;     // owned profile; null when empty
    double axis_point[3];  // a point of the axis
    double axis_dir[3];    // unit direction of the axis
    prim_value angle1;     // start angle, radians
    prim_value angle2;     // end angle, radians
    prim_value value3;     // further length (0 from every producer)
    prim_value value4;     // further length (0 from every producer)
};

// pipe (7): follows its centre-line curves with radius; hollow when
// inner_radius is positive and smaller than radius.
struct ppipe {
    feature_info* finfo;      // owned feature information; null only when empty
    int32_t curve_count;      // number of centre-line curves; 0 when empty
    int32_t* curves;          // owned, curve_count GCO ids of the centre-line curves in order
    prim_value radius;        // pipe radius
    prim_value inner_radius;  // inner radius (0 from every producer)
    double value3;            // further value (the chord tolerance of the pipe readers)
};

// linear sweep (8): the contour swept along direction between length1 and
// length2 when mode is 1, otherwise between plane1 and plane2.
struct plswp {
    feature_info* finfo;   // owned feature information; null only when empty
    cont_def* contour;     // owned profile; null when empty
    double direction[3];   // unit sweep direction
    int32_t mode;          // 1 limits by length1 and length2, else by the planes; 1 when empty
    prim_value length1;    // first limit distance
    prim_value length2;    // second limit distance
    double plane1[9];      // first limit plane: origin, first axis, second axis
    double plane2[9];      // second limit plane: origin, first axis, second axis
    prim_value value3;     // further length (0 from every producer)
    prim_value value4;     // further length (0 from every producer)
    prim_value value5;     // further value (0 from every producer)
    int32_t flag;          // producer's integer (0 from every producer)
};

// pyramid (9): the base curves joined to apex.
struct pprmd {
    feature_info* finfo;   // owned feature information; null only when empty
    int32_t curve_count;   // number of base curves; 0 when empty
    int32_t* curves;       // owned, curve_count GCO ids of the base curves in order
    double frame[9];       // base plane: origin, first axis, second axis
    double apex[3];        // apex point
};

// closed surface (11).
struct pclos {
    feature_info* finfo;   // owned feature information; null only when empty
    int32_t entity;        // GCO id of the surface or face closed
};

// offset (12).
struct pofst {
    feature_info* finfo;   // owned feature information; null only when empty
    int32_t entity;        // GCO id of the offset surface or face
    prim_value offset1;    // first offset distance, model units
    prim_value offset2;    // second offset distance, model units
};

// projection (13).
struct pproj {
    feature_info* finfo;   // owned feature information; null only when empty
    int32_t entity;        // GCO id of the projected surface or face
    double direction[3];   // projection direction; (0,0,1) when empty
    double plane[9];       // target plane: origin, first axis (1,0,0), second axis (0,1,0) when empty
};

// hole (16) and slot (17).
struct phole {
    feature_info* finfo;     // owned feature information; null only when empty
    int32_t option;          // producer's option
    prim_value values[3];    // first three parameters
    int32_t option2;         // second option
    prim_value values2[4];   // four further parameters
};
using pslot = phole;

// groove (18) and chamfer (25).
struct pgrve {
    feature_info* finfo;    // owned feature information; null only when empty
    int32_t option;         // producer's option (the chamfer's kind)
    prim_value values[3];   // three parameters (the chamfer's two offsets and angle)
};
using pchmf = pgrve;

// pocket (19).
struct ppock {
    feature_info* finfo;    // owned feature information; null only when empty
    int32_t option;         // producer's option
    prim_value values[7];   // seven parameters
};

// boss (20).
struct pboss {
    feature_info* finfo;    // owned feature information; null only when empty
    prim_value values[3];   // three parameters
};

// pad (21).
struct ppad {
    feature_info* finfo;    // owned feature information; null only when empty
    int32_t option;         // producer's option
    prim_value values[5];   // five parameters
};

// user feature (22).
struct puser {
    feature_info* finfo;   // owned feature information; null only when empty
    int32_t entity;        // GCO id of the feature's entity (not renumbered)
};

// fillet (23).
struct pfill {
    feature_info* finfo;        // owned feature information; null only when empty
    prim_value fillet_radius;   // fillet radius
};

// draft (24).
struct pdrft {
    feature_info* finfo;   // owned feature information; null only when empty
    prim_value value;      // draft value
};

// thickness (31): one thickness per face of its own finfo's ids_b, so that
// n is finfo->n_ids_b (no lists without finfo or when n is 0 or less).
struct pthck {
    feature_info* finfo;       // owned feature information; its n_ids_b sets the list lengths
    double* thicknesses;       // owned, n thicknesses; null when none
    char** thickness_exprs;    // owned, n owned expression texts; null when none
};

// shell (26).
struct pshll {
    feature_info* finfo;   // owned feature information; null only when empty
    prim_value offset1;    // first shell offset
    prim_value offset2;    // second shell offset
    int32_t nthick;        // number of thickness records; 0 or less: none
    pthck** thick;         // owned, nthick owned per-face thickness records; null when none
};

// sweep along a guide (27).
struct pswgd {
    feature_info* finfo;    // owned feature information; null only when empty
    cont_def* contour;      // owned profile; null when none
    prim_value values[3];   // three parameters (0 from every producer)
    int32_t curve_count;    // number of guide curves
    int32_t* curves;        // owned, curve_count GCO ids of the guide curves
    int32_t guide1;         // GCO id (reference plane); 0 or less when absent
    int32_t guide2;         // GCO id (axis system); 0 or less when absent
};

// instance (28).
struct pinst {
    feature_info* finfo;          // owned feature information; null only when empty
    int32_t option;               // producer's option
    prim_int_value ivalues[3];    // three integer parameters
    prim_value values[4];         // four parameters
};

// transformation (29).
struct ptransf {
    feature_info* finfo;     // owned feature information; null only when empty
    int32_t option;          // transformation kind
    prim_int_value ivalue;   // integer parameter (number of instances)
    prim_value value;        // parameter (scale)
    double matrix[12];       // transform: 3 x 3 matrix row by row, then the translation
};

// One edge of a variable fillet.
struct fillet_edge {
    int32_t ints[3];          // producer's integers (the first the constraint kind)
    prim_value value1;        // first value
    prim_value value2;        // second value
    int32_t point_count;      // number of fillet points; 0 or less: none
    fillet_point** fpoints;   // owned, point_count owned fillet points; null when none
};

// variable fillet (30).
struct pvfll {
    feature_info* finfo;     // owned feature information; null only when empty
    int32_t ints[5];         // producer's integers
    double value;            // further value (the tolerance)
    int32_t nfedges;         // number of fillet edges; 0 or less: none
    fillet_edge** fedges;    // owned, nfedges owned fillet edges; null when none
};

// ---------------------------------------------------------------- creation
// Arguments after the code: the template feature information, then the
// parameters in field order (pairs as value and text). Empty codes ignore them.

prot* create_prot(int code, const feature_info* finfo = nullptr, const double* point1 = nullptr,
                  const double* point2 = nullptr, double value1 = 0, const char* expr1 = nullptr,
                  double value2 = 0, const char* expr2 = nullptr, double value3 = 0,
                  const char* expr3 = nullptr);
// lengths: 3 doubles; length_exprs: pointer to an array of three texts.
ppipd* create_ppipd(int code, const feature_info* finfo = nullptr, const double* origin = nullptr,
                    const double* edge1 = nullptr, const double* edge2 = nullptr, const double* edge3 = nullptr,
                    const double* lengths = nullptr, const char* const* length_exprs = nullptr, double value = 0,
                    const char* expr = nullptr);
prswp* create_prswp(int code, const feature_info* finfo = nullptr, const cont_def* contour = nullptr,
                    const double* axis_point = nullptr, const double* axis_dir = nullptr, double angle1 = 0,
                    const char* angle1_expr = nullptr, double angle2 = 0, const char* angle2_expr = nullptr,
                    double value3 = 0, const char* expr3 = nullptr, double value4 = 0,
                    const char* expr4 = nullptr);
ppipe* create_ppipe(int code, const feature_info* finfo = nullptr, int curve_count = 0,
                    const int32_t* curves = nullptr, double radius = 0, const char* radius_expr = nullptr,
                    double inner_radius = 0, const char* inner_radius_expr = nullptr, double value3 = 0);
plswp* create_plswp(int code, const feature_info* finfo = nullptr, const cont_def* contour = nullptr,
                    const double* direction = nullptr, int mode = 0, double length1 = 0,
                    const char* length1_expr = nullptr, double length2 = 0, const char* length2_expr = nullptr,
                    const double* plane1 = nullptr, const double* plane2 = nullptr, double value3 = 0,
                    const char* expr3 = nullptr, double value4 = 0, const char* expr4 = nullptr,
                    double value5 = 0, const char* expr5 = nullptr, int flag = 0);
// The pyramid takes apex before frame.
pprmd* create_prmd(int code, const feature_info* finfo = nullptr, int curve_count = 0,
                   const int32_t* curves = nullptr, const double* apex = nullptr, const double* frame = nullptr);
pclos* create_pclos(int code, const feature_info* finfo = nullptr, int entity = 0);
pofst* create_pofst(int code, const feature_info* finfo = nullptr, int entity = 0, double offset1 = 0,
                    const char* offset1_expr = nullptr, double offset2 = 0, const char* offset2_expr = nullptr);
pproj* create_pproj(int code, const feature_info* finfo = nullptr, int entity = 0,
                    const double* direction = nullptr, const double* plane = nullptr);
phole* create_phole(int code, const feature_info* finfo = nullptr, int option = 0, double v1 = 0,
                    const char* e1 = nullptr, double v2 = 0, const char* e2 = nullptr, double v3 = 0,
                    const char* e3 = nullptr, int option2 = 0, double v4 = 0, const char* e4 = nullptr,
                    double v5 = 0, const char* e5 = nullptr, double v6 = 0, const char* e6 = nullptr,
                    double v7 = 0, const char* e7 = nullptr);
pslot* create_pslot(int code, const feature_info* finfo = nullptr, int option = 0, double v1 = 0,
                    const char* e1 = nullptr, double v2 = 0, const char* e2 = nullptr, double v3 = 0,
                    const char* e3 = nullptr, int option2 = 0, double v4 = 0, const char* e4 = nullptr,
                    double v5 = 0, const char* e5 = nullptr, double v6 = 0, const char* e6 = nullptr,
                    double v7 = 0, const char* e7 = nullptr);
pgrve* create_pgrve(int code, const feature_info* finfo = nullptr, int option = 0, double v1 = 0,
                    const char* e1 = nullptr, double v2 = 0, const char* e2 = nullptr, double v3 = 0,
                    const char* e3 = nullptr);
ppock* create_ppock(int code, const feature_info* finfo = nullptr, int option = 0, double v1 = 0,
                    const char* e1 = nullptr, double v2 = 0, const char* e2 = nullptr, double v3 = 0,
                    const char* e3 = nullptr, double v4 = 0, const char* e4 = nullptr, double v5 = 0,
                    const char* e5 = nullptr, double v6 = 0, const char* e6 = nullptr, double v7 = 0,
                    const char* e7 = nullptr);
pboss* create_pboss(int code, const feature_info* finfo = nullptr, double v1 = 0, const char* e1 = nullptr,
                    double v2 = 0, const char* e2 = nullptr, double v3 = 0, const char* e3 = nullptr);
ppad* create_ppad(int code, const feature_info* finfo = nullptr, int option = 0, double v1 = 0,
                  const char* e1 = nullptr, double v2 = 0, const char* e2 = nullptr, double v3 = 0,
                  const char* e3 = nullptr, double v4 = 0, const char* e4 = nullptr, double v5 = 0,
                  const char* e5 = nullptr);
puser* create_puser(int code, const feature_info* finfo = nullptr, int entity = 0);
pfill* create_pfill(int code, const feature_info* finfo = nullptr, double fillet_radius = 0,
                    const char* fillet_radius_expr = nullptr);
pdrft* create_pdrft(int code, const feature_info* finfo = nullptr, double value = 0,
                    const char* expr = nullptr);
pchmf* create_pchmf(int code, const feature_info* finfo = nullptr, int option = 0, double v1 = 0,
                    const char* e1 = nullptr, double v2 = 0, const char* e2 = nullptr, double v3 = 0,
                    const char* e3 = nullptr);
// thick: nthick pointers to template thickness records.
pshll* create_pshll(int code, const feature_info* finfo = nullptr, double offset1 = 0,
                    const char* offset1_expr = nullptr, double offset2 = 0, const char* offset2_expr = nullptr,
                    int nthick = 0, const pthck* const* thick = nullptr);
pswgd* create_pswgd(int code, const feature_info* finfo = nullptr, const cont_def* contour = nullptr,
                    double v1 = 0, const char* e1 = nullptr, double v2 = 0, const char* e2 = nullptr,
                    double v3 = 0, const char* e3 = nullptr, int curve_count = 0, const int32_t* curves = nullptr,
                    int guide1 = 0, int guide2 = 0);
pinst* create_pinst(int code, const feature_info* finfo = nullptr, int option = 0, int i1 = 0,
                    const char* ie1 = nullptr, int i2 = 0, const char* ie2 = nullptr, int i3 = 0,
                    const char* ie3 = nullptr, double v1 = 0, const char* e1 = nullptr, double v2 = 0,
                    const char* e2 = nullptr, double v3 = 0, const char* e3 = nullptr, double v4 = 0,
                    const char* e4 = nullptr);
// matrix: 12 doubles.
ptransf* create_ptransf(int code, const feature_info* finfo = nullptr, int option = 0, int ivalue = 0,
                        const char* ivalue_expr = nullptr, double value = 0, const char* value_expr = nullptr,
                        const double* matrix = nullptr);
// ints: 5 integers (null gives zeros); fedges: nfedges pointers to template fillet edges.
pvfll* create_pvfll(int code, const feature_info* finfo = nullptr, const int32_t* ints = nullptr,
                    double value = 0, int nfedges = 0, const fillet_edge* const* fedges = nullptr);
// n is taken from finfo->n_ids_b; thicknesses and exprs hold n entries each.
pthck* create_pthck(int code, const feature_info* finfo = nullptr, const double* thicknesses = nullptr,
                    const char* const* exprs = nullptr);
// ints: 3 integers (null gives zeros); fpoints: point_count pointers to
// template fillet points, each copied with create_fillet_point code 2600.
fillet_edge* create_fillet_edge(int code, const int32_t* ints = nullptr, double value1 = 0,
                                const char* expr1 = nullptr, double value2 = 0, const char* expr2 = nullptr,
                                int point_count = 0, const fillet_point* const* fpoints = nullptr);

// ---------------------------------------------------------------- copies

prot* copy_prot(prot** holder);
ppipd* copy_ppipd(ppipd** holder);
prswp* copy_prswp(prswp** holder);
ppipe* copy_ppipe(ppipe** holder);
plswp* copy_plswp(plswp** holder);
pprmd* copy_pprmd(pprmd** holder);
pclos* copy_pclos(pclos** holder);
pofst* copy_pofst(pofst** holder);
pproj* copy_pproj(pproj** holder);
phole* copy_phole(phole** holder);
pslot* copy_pslot(pslot** holder);
pgrve* copy_pgrve(pgrve** holder);
ppock* copy_ppock(ppock** holder);
pboss* copy_pboss(pboss** holder);
ppad* copy_ppad(ppad** holder);
puser* copy_puser(puser** holder);
pfill* copy_pfill(pfill** holder);
pdrft* copy_pdrft(pdrft** holder);
pchmf* copy_pchmf(pchmf** holder);
pshll* copy_pshll(pshll** holder);
pswgd* copy_pswgd(pswgd** holder);
pinst* copy_pinst(pinst** holder);
ptransf* copy_ptransf(ptransf** holder);
pvfll* copy_pvfll(pvfll** holder);
pthck* copy_pthck(pthck** holder);

// ---------------------------------------------------------------- frees

void free_prot(prot** holder);
void free_ppipd(ppipd** holder);
void free_prswp(prswp** holder);
void free_ppipe(ppipe** holder);
void free_plswp(plswp** holder);
void free_pprmd(pprmd** holder);
void free_pclos(pclos** holder);
void free_pofst(pofst** holder);
void free_pproj(pproj** holder);
void free_phole(phole** holder);
void free_pslot(pslot** holder);
void free_pgrve(pgrve** holder);
void free_ppock(ppock** holder);
void free_pboss(pboss** holder);
void free_ppad(ppad** holder);
void free_puser(puser** holder);
void free_pfill(pfill** holder);
void free_pdrft(pdrft** holder);
void free_pchmf(pchmf** holder);
void free_pshll(pshll** holder);
void free_pswgd(pswgd** holder);
void free_pinst(pinst** holder);
void free_ptransf(ptransf** holder);
void free_pvfll(pvfll** holder);
// Frees n texts (n from its finfo; none without finfo), both arrays, finfo
// and the record.
void free_pthck(pthck** holder);
// Frees both texts, every fillet point (free_fillet_point), the point array
// and the record.
void free_fillet_edge(fillet_edge** holder);

// The feature information of a psol's parameter record (every record kind
// begins with its finfo pointer); null for the sub-types without one (plane,
// B-rep, facetted solid, out of range) and for an absent record.
feature_info* psol_feature_info(const psol* object);

#endif
