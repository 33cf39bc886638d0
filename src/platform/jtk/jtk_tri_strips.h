// Triangle strips made from an indexed triangle mesh, for the tri-strip
// sets the toolkit writes.
//
// A strip v0, v1, v2, v3, ... stands for the triangles (v0, v1, v2),
// (v2, v1, v3), (v2, v3, v4), ...: triangle k is (vk, vk+1, vk+2) for even k
// and (vk+1, vk, vk+2) for odd k, the order in which JT readers draw a strip,
// so every triangle keeps its winding. The maker is greedy: it starts a
// strip at the first triangle not yet used (trying its three sides as the
// way out and keeping the longest), and goes on across the side the last
// triangle leaves open as long as the triangle there shares that side the
// other way round (a neighbour of the same orientation) and is not used yet.
// A triangle no strip could go on to stays a strip of its own.
#ifndef KW_PLATFORM_JTK_JTK_TRI_STRIPS_H
#define KW_PLATFORM_JTK_JTK_TRI_STRIPS_H

#include <cstddef>
#include <vector>

// Strips as node indices, one strip after the other.
struct JtkTriStrips {
  std::vector<int> vertices;  // node indices of every strip, in order
  std::vector<int> starts;    // first entry of each strip in vertices, then vertices.size()

  int numStrips() const { return starts.empty() ? 0 : static_cast<int>(starts.size()) - 1; }
  // Triangles the strips stand for (each strip of n vertices gives n - 2).
  size_t numTriangles() const;
};

// Makes strips of count triangles (three node indices each, in [0, nodes);
// a triangle with an index outside is left out). The strips hold every
// other triangle exactly once with its winding.
void jtkMakeTriStrips(const int* triangles, size_t count, int nodes, JtkTriStrips& out);

#endif
