// Bracket-like CATIA V4 models made with the test-only model writer: the
// sample model a new user translates first, and larger models of the same
// shape for benchmarks.
//
// A bracket detail (a detail workspace) holds:
//   - a facetted solid: an L-shaped angle of thickness t whose inner corner
//     is rounded with radius r (the fillet cut into `fillet_segments` flat
//     facets), extruded along y by the width w;
//   - its outline in the x-z plane as lines (the straight sides) and arcs
//     (the inner fillet) on a support plane;
//   - two mounting holes on each flange as circles on support planes, with
//     their centres as points.
// The model places each detail several times by space dittos; the master
// workspace holds a base plate (a facetted box), its edges as lines and
// reference points.
#ifndef KW_TESTS_SUPPORT_BRACKET_MODEL_H
#define KW_TESTS_SUPPORT_BRACKET_MODEL_H

#include <array>
#include <string>
#include <vector>

#include "support/catia_model_writer.h"

// Dimensions of one bracket, in model units.
struct BracketShape {
    double length = 60.0;      // horizontal flange along x (> thickness + fillet)
    double height = 40.0;      // vertical flange along z (> thickness + fillet)
    double width = 30.0;       // extrusion along y (> 0)
    double thickness = 5.0;    // flange thickness (> 0)
    double fillet = 6.0;       // inner corner radius (> 0)
    int fillet_segments = 8;   // flat facets of the fillet (>= 1)
    double hole_radius = 3.0;  // radius of the mounting holes drawn on the flanges
};

// A closed polyhedron as a facetted solid in the edge form: polygons are
// loops of point indexes (from 0) in counter-clockwise order seen from
// outside; each face is a group of polygons (one facet each). The edge
// table is built from the polygons' sides, each side written once.
CatiaWriterEntity catia_polyhedron(const std::vector<std::array<double, 3>>& points,
                                   const std::vector<std::vector<std::vector<int>>>& faces);

// Appends a bracket detail workspace named `name`; its index in
// model.entities (for catia_space_ditto).
int add_bracket_detail(CatiaWriterModel& model, const BracketShape& shape, const std::string& name);

// Appends the master workspace's base plate: a facetted box of size x, y, z
// with its twelve edges as lines and its four top corners as points.
void add_base_plate(CatiaWriterModel& model, const std::array<double, 3>& size);

// The sample model: a base plate with one bracket detail "BRACKET" placed
// twice, the second turned half a turn about z.
CatiaWriterModel sample_bracket_model();

// Brackets of a larger model stand in cells of 200 x 200 on a grid this many cells wide.
constexpr int kBracketGridColumns = 64;

// Appends bracket detail d ("BRACKET_<d + 1>", its size varying with d) and
// `placements` space dittos of it in grid cell d, each a quarter turn further
// about z; the fillet has `fillet_segments` facets.
void add_placed_bracket(CatiaWriterModel& model, int d, int placements, int fillet_segments);

// A base plate and `details` brackets (add_placed_bracket), each placed
// `placements` times: the shape of a larger piece of real work.
CatiaWriterModel bracket_assembly_model(int details, int placements, int fillet_segments);

#endif
