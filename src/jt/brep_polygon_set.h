// B-rep solids written as facets: with the option tess_output the structure
// walk hands B-rep and open solids (retyped as facetted solids for the walk)
// to facet_brep_as_polygon_set, which facets every face with the program's
// own face facetter and gathers the triangles into one polygon set.
#ifndef KW_JT_BREP_POLYGON_SET_H
#define KW_JT_BREP_POLYGON_SET_H

#include <cstdint>

class JtkPolygonSet;
struct gco_block;

// True when slot id holds a B-rep solid object (B-rep or open solid, also
// while it is retyped as a facetted solid).
bool holds_brep_solid(const gco_block* block, int id);

// Puts solid id back to its own type (open solid when the object's second
// word is not 0, else B-rep), then facets its faces shell by shell into a new
// polygon set of triangles with normals per vertex and one colour per
// triangle: the face's COLOUR, else the solid's (solid_colour, packed RGB, -1
// for none), else white. A face that runs against the edges of its shell
// (face_runs_against_shell: its sense flag contradicts its loops) has its
// triangles turned round, with the warning "Brep GCO Id %d: face %d runs
// against the edges of its shell - facets turned round\n", so that it faces
// as its neighbours do. Before the first face a chord tolerance (SOLTOL)
// below 1e-8 divided by the unit scale becomes 0.1 divided by it. A face that
// cannot be facetted ends the solid with "Error in processing face %d of
// solid %d\n"; the triangles of the faces before it stay. Null (nothing
// made) when id is no B-rep solid or the polygon set cannot be created; the
// caller attaches the set to its part.
JtkPolygonSet* facet_brep_as_polygon_set(gco_block* block, int id, int32_t solid_colour);

#endif
