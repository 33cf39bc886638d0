// The type records of the GCO interchange file, one writer per GCO type (the
// entity frame in front of each is written by gco_file.cpp). Each takes the
// stream, the slot's object (null when the slot holds none) and the write
// status of the call, writes nothing while the status is not 0, and sets it
// at the first failure (-1 for a failed write or a missing object where one
// is required, 10 for a generator of an unknown curve kind).
#ifndef KW_GCOFILE_GCO_RECORDS_H
#define KW_GCOFILE_GCO_RECORDS_H

#include <cstdint>

#include "gcofile/gco_write_stream.h"

struct gco_point;
struct gco_conic;
struct gco_string;
struct gco_pcurve;
struct gco_psurface;
struct gco_tcylinder;
struct gco_srevolution;
struct gco_rsurface;
struct gco_plane;
struct gco_cylinder;
struct gco_cone;
struct gco_sphere;
struct gco_torus;
struct gco_comp_crv;
struct gco_generator;
struct gco_vertex;
struct gco_edge;
struct gco_face;
struct gco_brep;
struct fsol;
struct fsol2;
struct csol;
struct psol;
struct Gco_char_block;
struct gco_dimension;
struct dimension2;
struct gco_xhatch;
struct design;
struct gco_drawing;
struct gco_view;
struct gco_espace;
struct detail;
struct ditto;
struct gco_cst;
struct gco_constraint;
struct gco_sketch;
struct gco_expression;
struct gco_view_3d;
struct material;

// Geometry: points, curves and surfaces (and the generator they embed).
void gco_put_point(GcoWriteStream& s, const gco_point* point, int32_t* status);
void gco_put_conic(GcoWriteStream& s, const gco_conic* conic, int32_t* status);
void gco_put_string(GcoWriteStream& s, const gco_string* string, int32_t* status);
void gco_put_pcurve(GcoWriteStream& s, const gco_pcurve* pcurve, int32_t* status);
void gco_put_psurface(GcoWriteStream& s, const gco_psurface* psurface, int32_t* status);
void gco_put_generator(GcoWriteStream& s, const gco_generator* generator, int32_t* status);
void gco_put_tcylinder(GcoWriteStream& s, const gco_tcylinder* tcylinder, int32_t* status);
void gco_put_srevolution(GcoWriteStream& s, const gco_srevolution* srevolution, int32_t* status);
void gco_put_rsurface(GcoWriteStream& s, const gco_rsurface* rsurface, int32_t* status);
void gco_put_plane(GcoWriteStream& s, const gco_plane* plane, int32_t* status);
void gco_put_cylinder(GcoWriteStream& s, const gco_cylinder* cylinder, int32_t* status);  // type 31
void gco_put_sphere(GcoWriteStream& s, const gco_sphere* sphere, int32_t* status);        // type 33, the cylinder's shape
void gco_put_cone(GcoWriteStream& s, const gco_cone* cone, int32_t* status);              // type 32
void gco_put_torus(GcoWriteStream& s, const gco_torus* torus, int32_t* status);           // type 34, the cone's shape
void gco_put_comp_crv(GcoWriteStream& s, const gco_comp_crv* curve, int32_t* status);

// Topology, facetted and CSG solids.
void gco_put_vertex(GcoWriteStream& s, const gco_vertex* vertex, int32_t* status);
void gco_put_edge(GcoWriteStream& s, const gco_edge* edge, int32_t* status);
void gco_put_face(GcoWriteStream& s, const gco_face* face, int32_t* status);
void gco_put_solid(GcoWriteStream& s, const gco_brep* solid, int32_t* status);  // types 26 and 27
void gco_put_fsol(GcoWriteStream& s, const fsol* solid, int32_t* status);
void gco_put_fsol2(GcoWriteStream& s, const fsol2* solid, int32_t* status);
void gco_put_csol(GcoWriteStream& s, const csol* solid, int32_t* status);

// Annotations.
void gco_put_text(GcoWriteStream& s, const Gco_char_block* text, int32_t* status);
void gco_put_dimension(GcoWriteStream& s, const gco_dimension* dimension, int32_t* status);
void gco_put_dimension2(GcoWriteStream& s, const dimension2* dimension, int32_t* status);
void gco_put_xhatch(GcoWriteStream& s, const gco_xhatch* xhatch, int32_t* status);

// Drawings, views, assembly and parametric records.
void gco_put_design(GcoWriteStream& s, const design* design, int32_t* status);
void put_drawing(GcoWriteStream& s, const gco_drawing* drawing, int32_t* status);
void gco_put_view(GcoWriteStream& s, const gco_view* view, int32_t* status);
void gco_put_espace(GcoWriteStream& s, const gco_espace* espace, int32_t* status);
void gco_put_detail(GcoWriteStream& s, const detail* detail, int32_t* status);  // types 35 and 45
void gco_put_ditto(GcoWriteStream& s, const ditto* ditto, int32_t* status);
void gco_put_cst(GcoWriteStream& s, const gco_cst* cst, int32_t* status);
void gco_put_constraint(GcoWriteStream& s, const gco_constraint* constraint, int32_t* status);
void gco_put_sketch(GcoWriteStream& s, const gco_sketch* sketch, int32_t* status);
void gco_put_expression(GcoWriteStream& s, const gco_expression* expression, int32_t* status);
void gco_put_view_3d(GcoWriteStream& s, const gco_view_3d* view, int32_t* status);
void gco_put_material(GcoWriteStream& s, const material* material, int32_t* status);

// Primitive and feature solids (dispatch by sub-type).
void gco_put_psol(GcoWriteStream& s, const psol* solid, int32_t* status);

// The process-wide debug level of the drawing record, set by write_gco_file
// from PUTGCODEBUG (0 when off).
int gco_drawing_debug_level();

#endif
