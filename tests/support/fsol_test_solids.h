// Test helper: facetted solids (fsol, type 28) made in code: a tetrahedron,
// axis-aligned boxes, cylinders of planar side facets, and any list of
// points and loops, each facet with its Newell normal (or a normal given).
// Used by the tests of the facet edge list, the conversion to a B-rep and the
// facetted-solid massage.
#ifndef KW_TESTS_SUPPORT_FSOL_TEST_SOLIDS_H
#define KW_TESTS_SUPPORT_FSOL_TEST_SOLIDS_H

#include <array>
#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct fsol;

using FsolPoint = std::array<double, 3>;
// One facet: its loops of point indices; the first loop's Newell normal is
// the facet normal unless normal is given (non-zero).
struct FsolFacet {
    std::vector<std::vector<int32_t>> loops;
    FsolPoint normal{0.0, 0.0, 0.0};
    int32_t colour = 16777216;   // no colour
};

// A new fsol (create_fsol 2851) with these points and facets; every loop
// copied as given, so malformed loops can be made too.
fsol* make_test_fsol(const std::vector<FsolPoint>& points, const std::vector<FsolFacet>& facets);

// The closed tetrahedron (0,0,0) (1,0,0) (0,1,0) (0,0,1), facets outward.
fsol* make_test_tetrahedron();

// The points and the six outward quadrilateral facets of the box from lo to
// hi, point k at corner (k & 1, k >> 1 & 1, k >> 2 & 1); appended to points
// and facets (indices offset by the points already there).
void append_test_box(std::vector<FsolPoint>* points, std::vector<FsolFacet>* facets, const FsolPoint& lo,
                     const FsolPoint& hi);

// A closed cylinder about the z axis: radius r, from z0 to z1, n side
// quadrilaterals and two n-gon caps, facets outward.
void append_test_cylinder(std::vector<FsolPoint>* points, std::vector<FsolFacet>* facets, double r, double z0,
                          double z1, int n);

// A closed triangulated sphere-like mesh of about 2 nu nv triangles (a UV
// sphere of radius r): for the larger solids of the benchmarks and tests.
void append_test_uv_sphere(std::vector<FsolPoint>* points, std::vector<FsolFacet>* facets, double r, int nu,
                           int nv);

// The slot of an fsol in a block (header on layer 7, realm 'm', usage 'n').
gco_data test_fsol_slot(fsol* solid);

// Frees the object and header of a slot made by test_fsol_slot.
void free_test_fsol_slot(gco_data* slot);

// Newell normal of the loop, normalised (zero for a degenerate loop).
FsolPoint test_loop_normal(const std::vector<FsolPoint>& points, const std::vector<int32_t>& loop);

// Signed volume enclosed by the facets of the fsol (divergence theorem over a
// fan of each first loop): positive for outward loops.
double test_fsol_volume(const fsol* solid);

#endif
