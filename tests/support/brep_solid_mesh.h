// The triangle mesh of a B-rep solid as the facetter makes it face by face,
// for checks with triangle_mesh_check.h.
#ifndef KW_TESTS_SUPPORT_BREP_SOLID_MESH_H
#define KW_TESTS_SUPPORT_BREP_SOLID_MESH_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "support/triangle_mesh_check.h"

// Appends the triangles (facets of one three-point polygon) of every face of
// the B-rep solid in slot `solid` to mesh; false when a face cannot be
// facetted.
bool facet_brep_solid(gco_data* slots, int32_t solid, std::vector<MeshTriangle>* mesh);

#endif
