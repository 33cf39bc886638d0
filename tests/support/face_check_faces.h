// Test helper: planar faces on the plane z = 0 (u = x, v = y) whose loops
// are given as lists of point numbers, each consecutive pair (the last back
// to the first) a straight string edge running along the loop (sense 1),
// with (u, v) line curves. A point number used twice in a loop is one
// vertex, so loops that touch themselves, spikes and crossings can be made.
// For the face checks of the tolerance analysis.
#ifndef KW_TESTS_SUPPORT_FACE_CHECK_FACES_H
#define KW_TESTS_SUPPORT_FACE_CHECK_FACES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct TestPlanarFace {
    int32_t face = -1;
    int32_t surface = -1;
    std::vector<int32_t> vertices;   // one per point number
    std::vector<int32_t> edges;      // one per loop entry, in entry order
    std::vector<int32_t> curves;     // the edges' curves, same order
};

// Appends the face; uv_curves 0 leaves the face without (u, v) curves.
TestPlanarFace append_planar_test_face(gco_block* block, const std::vector<std::array<double, 2>>& points,
                                       const std::vector<std::vector<int>>& loops, bool uv_curves = true);

// Replaces the string of the face's edge entry k (from point a to point b of
// the face) by a polynomial pcurve from a to b: a straight one (degree 1,
// range 0 to 2.5) when bulge is 0, else a cubic Bezier whose inner points
// stand bulge off the chord to its left. False when the pcurve could not be
// made.
bool bend_planar_test_face_edge(gco_block* block, const TestPlanarFace& f, std::size_t k,
                                const std::array<double, 2>& a, const std::array<double, 2>& b, double bulge);

#endif
