// CSG solids that several tests, the CSG benchmark and the fuzzer's seeds
// build alike, on top of the CSG and primitive writers.
//
// A CSG solid in a model file also carries its facetted form (sub-record 2
// as an isolated solid has it): the entity walk sizes a solid entity by it.
#ifndef KW_TESTS_SUPPORT_CATIA_CSG_MODELS_H
#define KW_TESTS_SUPPORT_CATIA_CSG_MODELS_H

#include <string>

#include "support/catia_csg_writer.h"
#include "support/catia_model_writer.h"
#include "support/catia_primitive_writer.h"

// Adds to a solid entity a facetted form: a small tetrahedron at x.
void catia_add_solid_facets(CatiaWriterEntity& solid, double x = 0.0);

// Appends a CSG solid with its facetted form; its index in model.entities.
int catia_add_csg_solid_with_facets(CatiaWriterModel& model, const CatiaCsgSolid& solid);

// Appends a CSG solid whose history is the one primitive at the index; the
// solid's index.
int catia_add_single_primitive_solid(CatiaWriterModel& model, int primitive);

// Appends the solid (Subtract, (Union box cylinder), sphere) about x: the box
// from (x - 1, -2, -3) to (x + 1, 2, 3) (2 x 4 x 6), the cylinder of the
// radius along z from z = -5 to 5 through (x, 0), the sphere of the radius
// about (x + 1, 2, 3). Returns the solid's index; the three primitives are
// the three entities before it.
int catia_add_box_cylinder_sphere_solid(CatiaWriterModel& model, double x, double cylinder_radius,
                                        double sphere_radius, const std::string& identifier = "");

// Appends four CSG solids of one contour primitive each, their curves
// elements of the model in their own right (lines, and arcs on an xy plane
// entity appended first):
//   prism:   a 20 by 10 rectangle from (0, 0, 0) with a hole of radius 3 about
//            (10, 5), swept 30 along z: volume (200 - 9 pi) x 30;
//   pyramid: a 10 by 10 base from (0, 0, 0), its apex (5, 5, 6): volume 200;
//   vase:    a 2 by 5 rectangle in the xz plane, 2 from the z axis, turned a
//            full turn about it: volume 60 pi;
//   pipe:    radius 2 along a straight run from (0, 0, 0) to (20, 0, 0) and a
//            quarter bend of radius 10 about (20, 10, 0), 4 arc divisions:
//            volume 4 pi (20 + 5 pi).
// Each primitive is placed by the primitive transform placement (by default
// the identity): a placement that scales by s multiplies every volume by s^3.
void catia_add_contour_primitive_solids(CatiaWriterModel& model,
                                        const CatiaMatrix3x4& placement = catia_identity_matrix());

// Appends three CSG solids of one surface primitive each, their elements
// entities of the model in their own right:
//   close:      a tube surface of radius 2 about the z axis from z = 0 to 8
//               (four cubic quarter-arc patches round, linear along z):
//               volume 32 pi within the arcs' accuracy (below 0.1 %);
//   offset:     the flat square surface [20, 30] x [0, 10] at z = 0 between
//               the distances -1 and 2 (stored 1 and 2): volume 300;
//   projection: a square face [40, 50] x [0, 10] on the xy plane projected
//               along -z onto the plane z = -5: volume 500.
// Each primitive is placed by placement, as above.
void catia_add_surface_primitive_solids(CatiaWriterModel& model,
                                        const CatiaMatrix3x4& placement = catia_identity_matrix());

#endif
