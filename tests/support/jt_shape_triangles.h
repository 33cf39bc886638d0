// The triangles of a JT file read back by the in-tree reader: each primitive
// of three vertices of its tri-strip shapes (the form in which the file
// holds triangles and polygon sets of triangles) as one mesh triangle, and
// each longer strip (as the tessellated kernel bodies come) as the
// triangles JT readers draw of it, with the count of vertex normals that
// point against the triangle's turn.
#ifndef KW_TESTS_SUPPORT_JT_SHAPE_TRIANGLES_H
#define KW_TESTS_SUPPORT_JT_SHAPE_TRIANGLES_H

#include <vector>

#include "support/jt_reader.h"
#include "support/triangle_mesh_check.h"

struct ShapeTriangles {
    std::vector<MeshTriangle> triangles;   // in file order
    int normals_against = 0;               // vertex normals with a negative dot on the triangle's normal
    int without_normals = 0;               // triangles of shapes without vertex normals
    int not_triangles = 0;                 // primitives of other vertex counts (longer strips still drawn)
};

ShapeTriangles shape_triangles(const jtread::File& file);

// The same for one shape's LOD (nothing for a LOD of another kind), added to out.
void add_lod_triangles(const jtread::TriStripLod& lod, ShapeTriangles* out);

// The triangles of each shape that holds any, one mesh per shape in file
// order; *normals_against the count of those shapes' vertex normals that
// point against their triangle's turn.
std::vector<std::vector<MeshTriangle>> shape_meshes_of(const jtread::File& file, int* normals_against);

#endif
