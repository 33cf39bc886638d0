// Second-form facetted solids (fsol2, type 47) as JT shapes: the strip and
// fan facets of the solid become one tri-strip set with a normal per vertex,
// a fan turned into a strip that comes back to its centre after every other
// vertex. Each face of the solid (its list of facets) becomes a tessellation
// group of the strips written for it; facets that no face lists are not
// written. A solid without faces (no grouping) is written whole, without
// groups.
//
// Options: vertex_pool puts the strip vertices into a vertex pool and the
// strips refer to it by index; vertex_flag (on by default) adds the strips
// with a vertex flag per vertex; fsol_faces (on by default) makes the
// tessellation groups.
//
// Bad data leaves out what it touches, with a message: a solid whose counts
// do not match its arrays writes nothing, a facet whose vertex list is
// broken (fewer than 3 vertices, an index outside the points, a point or
// normal that is not a number) and a face entry outside the facets are left
// out.
#ifndef KW_JT_FSOL2_SHAPES_H
#define KW_JT_FSOL2_SHAPES_H

#include <cstdint>

class JtkMaterial;
class JtkPart;
struct gco_block;

// Writes fsol2 id into part with the entity's colour and material. 0 when
// written, -1 when the entity is not an fsol2, its counts are broken or part
// is null.
int put_fsol2_jt(gco_block* block, int id, JtkPart* part);

// Writes the tri-strip set of fsol2 id (solid colour packed 0xRRGGBB, or -1)
// into part with material when it is not null, and its tessellation groups.
// 0, or -1 (nothing written) as for put_fsol2_jt.
int put_fsol2_shapes(gco_block* block, int id, int32_t solid_colour, JtkPart* part, JtkMaterial* material);

#endif
