// Greedy triangle strips: every triangle once with its winding, and strips
// as long as the mesh allows on regular meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "platform/jtk/jtk_tri_strips.h"

namespace {

using Triangle = std::tuple<int, int, int>;

// A triangle turned to the least of its three turns (the winding kept).
Triangle canonical(int a, int b, int c) {
  return std::min({Triangle{a, b, c}, Triangle{b, c, a}, Triangle{c, a, b}});
}

// The triangles the strips stand for, as JT readers draw them, counted.
std::map<Triangle, int> drawn(const JtkTriStrips& strips) {
  std::map<Triangle, int> out;
  for (int s = 0; s < strips.numStrips(); ++s) {
    const int first = strips.starts[static_cast<size_t>(s)], end = strips.starts[static_cast<size_t>(s) + 1];
    EXPECT_GE(end - first, 3) << "strip " << s;
    for (int k = 0; first + k + 2 < end; ++k) {
      const int* v = &strips.vertices[static_cast<size_t>(first + k)];
      ++out[k % 2 == 0 ? canonical(v[0], v[1], v[2]) : canonical(v[1], v[0], v[2])];
    }
  }
  return out;
}

std::map<Triangle, int> given(const std::vector<int>& triangles, int nodes) {
  std::map<Triangle, int> out;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const int* v = &triangles[t];
    if (std::all_of(v, v + 3, [&](int n) { return n >= 0 && n < nodes; })) ++out[canonical(v[0], v[1], v[2])];
  }
  return out;
}

// A grid of columns x rows quads, each cut into two triangles anticlockwise
// seen from +z; diagonal picks which diagonal each quad is cut along.
std::vector<int> grid(int columns, int rows, bool otherDiagonal) {
  std::vector<int> t;
  auto node = [&](int i, int j) { return j * (columns + 1) + i; };
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      if (otherDiagonal) t.insert(t.end(), {a, b, d, b, c, d});
      else t.insert(t.end(), {a, b, c, a, c, d});
    }
  return t;
}

// The closed surface of a cube, 12 triangles anticlockwise from outside.
std::vector<int> cube() {
  return {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
          2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
}

struct Case {
  const char* name;
  std::vector<int> triangles;
  int nodes;
  double leastMeanLength;  // triangles per strip at least
};

std::vector<Case> cases() {
  std::vector<Case> out;
  out.push_back({"ribbon", grid(20, 1, false), 42, 39.0 / 2});
  out.push_back({"ribbon, other diagonal", grid(20, 1, true), 42, 39.0 / 2});
  out.push_back({"grid", grid(8, 8, false), 81, 8.0});
  out.push_back({"grid, other diagonal", grid(8, 8, true), 81, 8.0});
  out.push_back({"cube", cube(), 8, 2.0});
  // A fan round node 0.
  std::vector<int> fan;
  for (int k = 1; k <= 8; ++k) fan.insert(fan.end(), {0, k, k % 8 + 1});
  out.push_back({"fan", fan, 9, 1.0});
  // One triangle turned against its neighbours, a degenerate triangle, a
  // triangle twice, and triangles with nodes outside the mesh.
  std::vector<int> mixed = grid(3, 2, false);
  std::swap(mixed[4], mixed[5]);
  mixed.insert(mixed.end(), {1, 1, 2, 5, 6, 7, 5, 6, 7, -1, 2, 3, 0, 1, 12, 0, 1, 99});
  out.push_back({"mixed", mixed, 12, 1.0});
  // Random triangles on few nodes: sides shared by many triangles.
  std::mt19937 random(52);
  std::vector<int> tangled;
  for (int k = 0; k < 600; ++k) tangled.push_back(static_cast<int>(random() % 16));
  out.push_back({"tangled", tangled, 16, 1.0});
  out.push_back({"none", {}, 0, 0.0});
  return out;
}

TEST(JtkTriStrips, EveryTriangleOnceWithItsWinding) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    JtkTriStrips strips;
    jtkMakeTriStrips(c.triangles.data(), c.triangles.size() / 3, c.nodes, strips);
    ASSERT_FALSE(strips.starts.empty());
    EXPECT_EQ(strips.starts.back(), static_cast<int>(strips.vertices.size()));
    const std::map<Triangle, int> expected = given(c.triangles, c.nodes);
    EXPECT_EQ(drawn(strips), expected);
    size_t triangles = 0;
    for (const auto& t : expected) triangles += static_cast<size_t>(t.second);
    EXPECT_EQ(strips.numTriangles(), triangles);
    if (strips.numStrips() > 0) {
      const double mean = static_cast<double>(triangles) / strips.numStrips();
      EXPECT_GE(mean, c.leastMeanLength);
    }
  }
}

// A strip made again from the same triangles is the same strip: the maker
// depends on nothing but its input.
TEST(JtkTriStrips, SameTrianglesSameStrips) {
  const std::vector<int> t = grid(12, 7, true);
  JtkTriStrips first, second;
  jtkMakeTriStrips(t.data(), t.size() / 3, 13 * 8, first);
  jtkMakeTriStrips(t.data(), t.size() / 3, 13 * 8, second);
  EXPECT_EQ(first.vertices, second.vertices);
  EXPECT_EQ(first.starts, second.starts);
}

}  // namespace
