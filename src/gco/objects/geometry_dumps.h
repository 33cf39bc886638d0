// Debug dumps of the geometry objects: each writes its object as a block of
// text lines through log_info, one call per line, so that dumps of different
// runs can be compared line by line. A null object writes nothing.
#ifndef KW_GCO_OBJECTS_GEOMETRY_DUMPS_H
#define KW_GCO_OBJECTS_GEOMETRY_DUMPS_H

#include "gco/gco_block.h"

struct gco_point;
struct gco_conic;
struct gco_string;
struct gco_pcurve;
struct gco_comp_crv;
struct gco_generator;
struct gco_psurface;
struct gco_tcylinder;
struct gco_srevolution;
struct gco_rsurface;
struct gco_plane;
struct gco_cylinder;
struct gco_cone;
struct gco_sphere;
struct gco_torus;

// Writes count knots through log_info with format (one value each), ending
// a line with " \n" after knot first_break and after every per_line-th knot
// from then on, and closing the last line unless a knot already ended it
// (just " \n" when count is 0 or less or knots is null).
void print_knot_rows(const double* knots, int count, const char* format, int first_break, int per_line);

void print_point(const gco_point* point);
void print_conic(const gco_conic* conic);
void print_string(const gco_string* string);
void print_pcurve(const gco_pcurve* curve);
void print_comp_crv(const gco_comp_crv* curve);

void print_psurface(const gco_psurface* surface);
void print_tcyl(const gco_tcylinder* surface);
void print_srev(const gco_srevolution* surface);
void print_rsurface(const gco_rsurface* surface);
void print_plane(const gco_plane* plane);
void print_cylinder(const gco_cylinder* surface);
void print_cone(const gco_cone* surface);
void print_sphere(const gco_sphere* surface);
void print_torus(const gco_torus* surface);

// The dump of the curve a generator holds (conic, string or pcurve), then a
// flush of the progress file; other kinds write nothing.
void print_gco_object_debug(const gco_generator* generator);

// The surface dump of entity id by its type (7, 8, 9, 10, 22, 31 to 34; other
// types nothing), then a flush of the progress file.
void print_gco_surface(const gco_data* slots, int id);

// The curve dump of entity id by its type (2, 3, 6; other types nothing), then
// a flush of the progress file.
void print_gco_curve(const gco_data* slots, int id);

// The control points of a pcurve with its origin added.
void print_pcurve_points(const gco_pcurve* curve);

#endif
