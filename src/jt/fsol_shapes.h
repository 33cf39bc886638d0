// Facetted solids (fsol, type 28) as JT shapes: plain facets as polygon sets
// of triangles (facets with more points, and holes, cut into triangles
// first), CGR strips as tri-strip sets with vertex normals and, for textured
// data, texture coordinates. Large solids are split into shapes of at most
// the shape size limit (500000 facets, or the option max_shape_size).
#ifndef KW_JT_FSOL_SHAPES_H
#define KW_JT_FSOL_SHAPES_H

#include <cstdint>
#include <vector>

#include "gco/objects/facetted_solids.h"

class JtkMaterial;
class JtkPart;
struct gco_block;

// Facets per shape unless max_shape_size gives a positive limit.
constexpr int FSOL_SHAPE_LIMIT = 500000;

// Writes fsol id into part as shapes with the entity's material. 0 when
// written, -1 when the entity is not a facetted solid or part is null.
int put_fsol_jt(gco_block* block, int id, JtkPart* part);

// Writes the shapes of fsol id (solid colour packed, or -1) into part, each
// with material when it is not null. 0, or -1 for a bad entity or part.
int put_fsol_shapes(gco_block* block, int id, int32_t solid_colour, JtkPart* part, JtkMaterial* material);

// Replaces the facets of a plain (kind 0) fsol by triangles. 0 when done or
// when every facet is already a triangle; -1 when memory runs out or a
// polygon cannot be cut (the fsol then keeps its facets). A degenerate
// facet (its points on one line) is dropped; so is a facet whose loops are
// broken (fewer than 3 points, a point index outside the points, a point
// that is not a number), with a warning naming it.
int triangulate_fsol_faces(fsol* object);

// Plane coordinates (x, y per point, every loop in list order) of facet
// index's points. 0, or -1 for a degenerate facet.
int facet_polygon_to_2d(const fsol* object, int index, std::vector<double>& xy);

// Joins the holes of facet index to its outer loop by bridges: xy comes in
// as given by facet_polygon_to_2d and goes out as the one merged polygon,
// indices as its point indices. The outer loop runs counter-clockwise in
// the plane and the holes clockwise. 0, or -1 when a hole has no place to
// bridge to (it lies outside the outer loop).
int merge_facet_polygon_loops(const fsol* object, int index, std::vector<double>& xy,
                              std::vector<int32_t>& indices);

#endif
