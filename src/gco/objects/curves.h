// Point, conic, string (polyline) and composite-curve objects of the GCO model,
// and the creation of fillet points.
//
// The readers create these objects, the geometry library evaluates them, the
// transforms change them in place and the block operations copy them. Each
// object starts with its 32-bit GCO type code. Create functions take a creation
// code first (0 empty, -1 defaults, the type's own codes fill the object from
// the arguments that follow); copy and free functions take a holder, the
// address of the pointer to the object, and free functions set it to null.
// Failures are reported through gco_error with the function's own name.
//
// Variadic arguments follow the C promotions: every integer argument listed as
// "int" (chars and shorts included) is read as int, every floating argument as
// double; pointers are read as the pointer type given.
#ifndef KW_GCO_OBJECTS_CURVES_H
#define KW_GCO_OBJECTS_CURVES_H

#include <cstdint>

#include "gco/objects/fillet_point.h"

// ------------------------------------------------------------------ point (1)

struct gco_point {
    int32_t gco_type;   // GCO type code, always 1
    double x;           // x coordinate, model units
    double y;           // y coordinate, model units
    double z;           // z coordinate, model units
};

// Creation codes:
//   0, -1  the origin.
//   100    (double x, double y, double z).
//   101    (const double* xyz): three doubles; a null pointer reports
//          gco_error 7 and gives null.
//   other  gco_error 2; the point comes back with only its type code set.
// No memory: gco_error 6 and null.
gco_point* create_point(int code, ...);

// New point equal to the one in the holder; gco_error 1 and null when the
// holder holds none or the copy fails.
gco_point* kw_copy_point(gco_point** holder);

// Frees the point and sets the holder to null; gco_error 1 on an empty holder.
void free_point(gco_point** holder);

// ------------------------------------------------------------------ conic (2)

struct gco_xyz {
    double x;   // x coordinate, model units
    double y;   // y coordinate, model units
    double z;   // z coordinate, model units
};

struct gco_conic {
    int32_t gco_type;      // GCO type code, always 2
    char type;             // 'a' circle or arc, 'e' ellipse, 'h' hyperbola, 'p' parabola; 0 when empty
    gco_xyz vertex;        // centre of an arc, ellipse or hyperbola; vertex of a parabola
    double theta;          // in-plane angle of an ellipse, hyperbola or parabola (radians); 0 for an arc
    double hmajor;         // half major axis; radius of an arc
    double hminor;         // half minor axis of an ellipse or hyperbola; 0 otherwise
    double start_angle;    // start of the parameter range
    double end_angle;      // end of the parameter range
    double orient[3][3];   // row by row; its columns are the local x, y, z axes, orthonormal after creation
};

// Creation codes (then the frame is made orthonormal; see below):
//   0      empty: type 0, every number 0, orient the identity.
//   -1     unit circle: type 'a', hmajor 1, angles 0 to 2 pi, orient the identity.
//   200    arc: (const double* vertex[3], double hmajor, double start_angle,
//          double end_angle, const double* orient[9]); theta and hminor 0.
//   204    ellipse, 206 hyperbola: (const double* vertex[3], double theta,
//          double hmajor, double hminor, double start_angle, double end_angle,
//          const double* orient[9]).
//   208    parabola: (const double* vertex[3], double theta, double hmajor,
//          double start_angle, double end_angle, const double* orient[9]).
//   other  gco_error 2 and null (the zero frame fails the frame check).
// orient values of magnitude 1e-15 or less are stored as 0. The frame check
// takes x = column 0 and z = column 2, builds y = unit(z x x), x = unit(y x z),
// z = unit(x x y) (tolerance 1e-9) and writes them back as the columns; when a
// step fails the conic is freed and null is returned without a further
// message. A null vertex or orient pointer reports gco_error 7 and gives null.
// No memory: gco_error 6 and null.
gco_conic* create_conic(int code, ...);

// New conic equal to the one in the holder (an arc's theta and hminor become
// 0); an empty conic for an empty source. gco_error 4 and null for an unknown
// type letter; gco_error 1 and null for an empty holder or a failed copy.
gco_conic* copy_conic(gco_conic** holder);

// Frees the conic and sets the holder to null; gco_error 1 on an empty holder.
void free_conic(gco_conic** holder);

// Makes the columns of conic->orient orthonormal as create_conic does. 0, or
// -1 with the conic unchanged when the frame is degenerate.
int orthonormalise_conic_frame(gco_conic* conic);

// ----------------------------------------------------------------- string (3)

struct gco_string_section {
    int16_t num_points;   // number of points, 0 to 32767
    double* points;       // owned, num_points x (x, y, z); null when num_points is 0
};

struct gco_string {
    int32_t gco_type;               // GCO type code, always 3
    int16_t num_sections;           // number of sections, 0 to 32767; 0 in an empty string
    gco_string_section* sections;   // owned array of num_sections sections; null when empty
};

// Section commands, each a code followed by its arguments, ended by 304:
//   300    (int n, then 3n doubles x, y, z, ...): a section of n points.
//   301    (int n, const double* points[3n]): a section of n points.
//   302    (six doubles): a two-point section.
//   303    (const double* points[6]): a two-point section.
//   304    end of the list; the string is returned.
//   0      as the first command: the empty string, returned at once.
//   -1     as the first command: one section (0, 0, 0)-(1, 1, 1), returned at once.
//   other  gco_error 2; the word is skipped and reading goes on.
// A point count below 0 or above 32767, or a 32768th section, reports
// gco_error 2 and gives null (the arguments after it cannot be read); a null
// point pointer with n > 0 reports gco_error 7 and gives null. No memory:
// gco_error 6 and null.
gco_string* create_string(int code, ...);

// Changes the string in the holder and returns it (null for an empty holder):
//   1   (int n, const double* values[3n]): appends a section of n points
//       (0 to 32767). Null values with n > 0: gco_error 7; no memory:
//       gco_error 6; a bad count or a full section array: gco_error 3. The
//       string is unchanged after a failure.
//   61  (gco_string** source): replaces the string by a copy of the one in
//       source; gco_error 1 when source holds none or the copy fails (the
//       string is then unchanged).
//   other  gco_error 3.
gco_string* modify_string(gco_string** holder, int code, ...);

// New string equal to the one in the holder: an empty string when it has no
// sections, null (gco_error 1) for a negative section count, an empty holder or
// a failed copy.
gco_string* copy_string(gco_string** holder);

// Frees every section, the section array and the string; sets the holder to
// null. gco_error 1 on an empty holder.
void free_string(gco_string** holder);

// ---------------------------------------------------------- comp_crv (44)

struct gco_comp_crv {
    int32_t gco_type;      // GCO type code, always 44
    int32_t ncurves;       // number of member curves; 0 when empty
    int32_t* curve_ids;    // owned, ncurves GCO ids of the member curves in order (not owned entities)
    int32_t* directions;   // owned, ncurves senses in which each member is used
    int32_t* continuity;   // owned, ncurves continuity values at each joint
    int32_t closed;        // closure flag
    double tolerance;      // joining tolerance; -1.0 when unset
};

// Creation codes:
//   0, -1  empty: ncurves 0, no arrays, closed 0, tolerance -1.0.
//   3700   (int ncurves, const int32_t* curve_ids, const int32_t* directions,
//          const int32_t* continuity, int closed, double tolerance): copies of
//          the three arrays; ncurves 0 or less gives ncurves 0 and arrays of one
//          unused entry. A null array with ncurves > 0 reports gco_error 7 and
//          gives null.
//   other  gco_error 2; the object comes back with only its type code set.
// No memory: gco_error 6 and null.
gco_comp_crv* create_comp_crv(int code, ...);

// New composite curve equal to the one in the holder; gco_error 1 and null for
// an empty holder or a failed copy.
gco_comp_crv* copy_comp_crv(gco_comp_crv** holder);

// Frees the three arrays and the object and sets the holder to null; an empty
// holder is left alone.
void free_comp_crv(gco_comp_crv** holder);

// ------------------------------------------------------------ fillet point

// Creation codes:
//   0, -1  zeroed record, no expression.
//   2600   (double radius, const char* radius_expression (may be null),
//          double lambda, int tangency_type, double tangency_value).
//   other  gco_error 2; the record comes back zeroed.
// No memory for the record or the text: gco_error 6 and null.
// The record is freed with free_fillet_point.
fillet_point* create_fillet_point(int code, ...);

#endif
