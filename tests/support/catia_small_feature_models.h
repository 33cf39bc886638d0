// Test helper: CATIA V4 models with small features for the small-feature fix
// through the program, written with the test-only writer.
#ifndef KW_TESTS_SUPPORT_CATIA_SMALL_FEATURE_MODELS_H
#define KW_TESTS_SUPPORT_CATIA_SMALL_FEATURE_MODELS_H

#include <array>
#include <vector>

#include "support/catia_model_writer.h"

// The planar sides of the prism over polygon (points counter-clockwise in x,
// y) from z = 0 to z = height, for catia_add_planar_volume: the bottom
// (normal -z), the top (normal +z), then one side per polygon edge (u along
// the edge, v up; its normal out of the prism). Each loop runs
// counter-clockwise about its plane's normal.
std::vector<CatiaWriterPlanarSide> catia_polygon_prism_sides(const std::vector<std::array<double, 2>>& polygon,
                                                             double height);

// A model (millimetres; identical-point and curve tolerances 1e-6 mm, below
// every feature) of one volume: the prism of height 4 over the square
// [0, 10]^2 whose top side (y = 10) is broken, from x = 10 towards 0, by an
// edge 0.0005 long from x = 7.0007 to 7.0002 and an edge 0.001 long from x =
// 5.0012 to 5.0002 (each making a sliver side face of that width, with its
// short top and bottom edges), and by a notch 1 deep whose opening from x =
// 2.0007 to 2.0002 is 0.0005 wide: the top and the bottom faces each have a
// spike there, two edges running along each other to the notch's tip.
CatiaWriterModel catia_small_feature_prism_model();

// The prism's area (the sum of its faces') before any fix, and the area of
// the features the fix removes: the two sliver side faces and the spike's
// tongue in the top and the bottom face.
double catia_small_feature_prism_area();
double catia_small_feature_prism_removed_area();

#endif
