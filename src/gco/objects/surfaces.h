// Swept, ruled, plane and analytic surface objects of the GCO model: the
// tabulated cylinder (8), the surface of revolution (9), the ruled surface
// (10), the plane (22), and the cylinder, cone, sphere and torus (31 to 34).
// The psurface (7) has its own file.
//
// Swept and ruled surfaces own their curves through generators, each holding a
// copy. The evaluation caches of tabulated cylinders and surfaces of revolution
// are built by the geometry library on demand; copies never carry them.
//
// Variadic arguments: "int" for every integer (shorts and chars promoted),
// "double" for every floating value; pointers as given.
#ifndef KW_GCO_OBJECTS_SURFACES_H
#define KW_GCO_OBJECTS_SURFACES_H

#include <cstdint>

#include "gco/objects/curves.h"
#include "gco/objects/generator.h"

// ------------------------------------------------------------ tcylinder (8)

// Evaluation cache of a tabulated cylinder (the geometry library's contents).
struct tcyl_eval_cache {
    int32_t count;      // number of entries of each array
    double* first;      // owned first array of the builder
    double* second;     // owned second array of the builder
};

struct gco_tcylinder {
    int32_t gco_type;            // GCO type code, always 8
    double low_bound;            // start of the extent along the directrix; 0 when empty
    double high_bound;           // end of the extent along the directrix; 1.0 when empty
    gco_generator* directrix;    // owned directrix curve; null when empty
    gco_generator* generator;    // owned generator curve; null when empty
    tcyl_eval_cache* cache;      // owned evaluation cache; null until built
};

// Creation codes:
//   0      bounds 0 and 1.0, no curves.
//   -1     bounds 0 and 1.0, directrix the string (0,0,0)-(0,0,1), generator
//          curve the unit circle.
//   1100   (double low_bound, double high_bound, int directrix_kind,
//          void* directrix_holder, int generator_kind, void* generator_holder):
//          copies of the two curves (holders as for create_generator 1200).
//   other code, or a kind other than 1, 2, 3, 6, 7: gco_error 2 and the object
//          as far as it was filled. A generator that cannot be made: gco_error 1.
// No memory: gco_error 6 and null.
gco_tcylinder* create_tcylinder(int code, ...);

// New tcylinder equal to the one in the holder, without the cache: an empty one
// when the source lacks a curve. gco_error 1 and null for an empty holder or a
// failed copy.
gco_tcylinder* copy_tcylinder(gco_tcylinder** holder);

// Frees both generators, the cache and the object; sets the holder to null.
// gco_error 1 on an empty holder.
void free_tcylinder(gco_tcylinder** holder);

// Frees the cache's arrays and the record; sets *cache to null.
void free_tcyl_eval_cache(tcyl_eval_cache** cache);

// ---------------------------------------------------------- srevolution (9)

// Evaluation cache of a surface of revolution (the geometry library's contents).
struct srev_eval_cache {
    int32_t count;         // number of entries of conics
    double* buffer;        // owned buffer of the builder
    gco_conic** conics;    // owned array of count conic pointers, each null or an owned conic
};

struct gco_srevolution {
    int32_t gco_type;            // GCO type code, always 9
    gco_string* axis;            // owned axis: its first section runs from a point on the axis to a second point along it
    double start_angle;          // start of the revolution, radians
    double end_angle;            // end of the revolution, radians
    gco_generator* generator;    // owned generator curve; null when empty
    srev_eval_cache* cache;      // owned evaluation cache; null until built
};

// Creation codes:
//   0      empty: no axis, angles 0, no generator.
//   -1     axis (0,0,0)-(0,1,0), angles 0 and 2 pi, generator the string
//          (0,0,0)-(1,1,1).
//   1300   (double start_angle, double end_angle, gco_string** axis_holder,
//          gco_generator** generator_holder): a copy of the axis and a new
//          generator holding a copy of the given generator's curve.
//   other  gco_error 2; the object comes back empty.
// A failed copy: gco_error 1 (the part stays null). No memory: gco_error 6 and null.
gco_srevolution* create_srevolution(int code, ...);

// New srevolution equal to the one in the holder, without the cache: an empty
// one when the source lacks its axis or generator. gco_error 1 and null for an
// empty holder or a failed copy.
gco_srevolution* copy_srevolution(gco_srevolution** holder);

// Frees the axis, the generator, the cache and the object; sets the holder to
// null. gco_error 1 on an empty holder.
void free_srevolution(gco_srevolution** holder);

// Frees the buffer, every conic, the conic array and the record; sets *cache to null.
void free_srev_eval_cache(srev_eval_cache** cache);

// ----------------------------------------------------------- rsurface (10)

struct gco_rsurface {
    int32_t gco_type;          // GCO type code, always 10
    int32_t jdir;              // 0 start of curve 1 joined to start of curve 2, 1 to the end of curve 2
    int32_t pform;             // 0 equal relative parameter joined, 1 equal relative distance
    double Vstart;             // start of the ruling parameter
    double Vend;               // end of the ruling parameter
    gco_string* string;        // owned string kept and copied with the surface; null when empty
    gco_generator** curves;    // owned array of the two owned generator curves (curve 1, curve 2); null when empty
};

// Creation codes:
//   0      empty: numbers 0, no string, no curves.
//   -1     jdir 0, pform 0, Vstart and Vend 0, the string (0,0,0) (0,1,0)
//          (1,0,0) (1,1,0), curve 1 (0,0,0)-(1,0,0), curve 2 (0,1,0)-(1,1,0).
//   1400   (int jdir, int pform, double Vstart, double Vend,
//          gco_string** string_holder, gco_generator** curve1_holder,
//          gco_generator** curve2_holder): a copy of the string and new
//          generators holding copies of the two curves.
//   other  gco_error 2; the object comes back empty.
// A part that cannot be copied: gco_error 1 (the part stays null). No memory:
// gco_error 6 and null.
gco_rsurface* create_rsurface(int code, ...);

// New rsurface equal to the one in the holder: an empty one when the source
// lacks its string or a curve. gco_error 1 and null for an empty holder or a
// failed copy.
gco_rsurface* copy_rsurface(gco_rsurface** holder);

// Frees the string, both generators, the curve array and the object; sets the
// holder to null. gco_error 1 on an empty holder.
void free_rsurface(gco_rsurface** holder);

// -------------------------------------------------------------- plane (22)

struct gco_plane {
    int32_t gco_type;   // GCO type code, always 22
    double a;           // normal x: the plane is a x + b y + c z + d = 0
    double b;           // normal y
    double c;           // normal z
    double d;           // -(a, b, c) . org, as the reader and the solvers write it
    double org[3];      // origin of the plane's parameters
    double uvec[3];     // unit u parameter direction
    double vvec[3];     // unit v parameter direction
};

// Creation codes:
//   0, -1  the default plane: a b c d = 0 0 1 0, org 0, uvec (1,0,0), vvec (0,1,0).
//   2500   (double a, double b, double c, double d, const double* org[3],
//          const double* uvec[3], const double* vvec[3]): the parameter
//          directions are normalised and, when degenerate, rebuilt from the
//          normal (tolerance 1e-6). When that fails: gco_error 2 and null. A
//          null pointer: gco_error 7 and null.
//   other  gco_error 2; the default plane is returned.
// No memory: gco_error 6 and null.
gco_plane* create_plane(int code, ...);

// New plane equal to the one in the holder; gco_error 1 and null for an empty
// holder or a failed copy.
gco_plane* copy_plane(gco_plane** holder);

// Frees an object that owns no parts (a plane or an edge) and sets the holder
// to null. An empty holder is left alone.
void free_plain_object(void** holder);

// ------------------------------------------------- analytic surfaces (31-34)

struct gco_cylinder {
    int32_t gco_type;            // GCO type code, always 31
    double radius;               // radius, model units
    double centre_point[3];      // a point on the centre line
    double reference_axis[3];    // unit direction from which angles around the axis are measured
    double centre_vector[3];     // unit direction of the centre line
};

struct gco_cone {
    int32_t gco_type;            // GCO type code, always 32
    double radius;               // radius at the centre point, model units
    double cone_angle;           // half angle of the cone, radians
    double centre_point[3];      // a point on the centre line
    double reference_axis[3];    // unit direction from which angles around the axis are measured
    double centre_vector[3];     // unit direction of the centre line
};

struct gco_sphere {
    int32_t gco_type;            // GCO type code, always 33
    double radius;               // radius, model units
    double centre_point[3];      // centre
    double reference_axis[3];    // unit direction from which angles are measured
    double centre_vector[3];     // unit polar direction
};

struct gco_torus {
    int32_t gco_type;            // GCO type code, always 34
    double major_radius;         // radius of the centre circle, model units
    double minor_radius;         // radius of the tube, model units
    double centre_point[3];      // centre
    double reference_axis[3];    // unit direction from which angles around the axis are measured
    double centre_vector[3];     // unit direction of the axis
};

// Creation codes (vectors are const double* to 3 doubles):
//   cylinder: -1 radius 1; 3000 (double radius, centre_point, reference_axis,
//             centre_vector); 3002 (double radius, centre_point).
//   cone:     -1 radius 1, cone angle pi/4; 3100 (double radius,
//             double cone_angle, centre_point, reference_axis, centre_vector);
//             3102 (double radius, double cone_angle, centre_point).
//   sphere:   -1 radius 1; 3200 (double radius, centre_point, reference_axis,
//             centre_vector); 3202 (double radius, centre_point).
//   torus:    -1 major 1, minor 0.1; 3300 (double major_radius,
//             double minor_radius, centre_point, reference_axis,
//             centre_vector); 3302 (double major_radius, double minor_radius,
//             centre_point).
//   0 gives the object with every field 0.
// The default and the codes without vectors put the centre point at the
// origin or the given point, the centre vector at (0,0,1) and the reference
// axis at (1,0,0). The full codes make the frame orthonormal (tolerance 1e-7):
// the cylinder and cone keep the centre vector's direction, the sphere and
// torus the reference axis's; a degenerate frame frees the object and gives
// null without a message. A null vector: gco_error 7 and null. Another code:
// gco_error 2 and the object with only its type code set. No memory:
// gco_error 6 and null.
gco_cylinder* create_cylinder(int code, ...);
gco_cone* create_cone(int code, ...);
gco_sphere* create_sphere(int code, ...);
gco_torus* create_torus(int code, ...);

// New object equal to the one in the holder; gco_error 1 (with the function's
// name) and null for an empty holder or a failed copy.
gco_cylinder* copy_cylinder(gco_cylinder** holder);
gco_cone* copy_cone(gco_cone** holder);
gco_sphere* copy_sphere(gco_sphere** holder);
gco_torus* copy_torus(gco_torus** holder);

// Frees the object and sets the holder to null; gco_error 1 on an empty holder.
void free_cylinder(gco_cylinder** holder);
void free_cone(gco_cone** holder);
void free_sphere(gco_sphere** holder);
void free_torus(gco_torus** holder);

#endif
