// Greedy triangle strips (see jtk_tri_strips.h).
#include "platform/jtk/jtk_tri_strips.h"

#include <cstdint>

size_t JtkTriStrips::numTriangles() const {
  size_t triangles = 0;
  for (size_t s = 0; s + 1 < starts.size(); ++s) {
    const int n = starts[s + 1] - starts[s];
    if (n >= 3) triangles += static_cast<size_t>(n - 2);
  }
  return triangles;
}

namespace {

// The triangles with their corners by node (compressed rows: the corners at
// node n are corners[first[n] .. first[n + 1])), a corner being
// 3 x triangle + its place in the triangle.
class TriangleIndex {
 public:
  TriangleIndex(const int* triangles, const std::vector<int>& kept, int nodes)
      : triangles_(triangles), first_(static_cast<size_t>(nodes) + 1, 0) {
    for (int t : kept)
      for (int j = 0; j < 3; ++j) ++first_[static_cast<size_t>(triangles[3 * static_cast<size_t>(t) + j]) + 1];
    for (size_t n = 1; n < first_.size(); ++n) first_[n] += first_[n - 1];
    corners_.resize(static_cast<size_t>(first_.back()));
    std::vector<int> fill(first_.begin(), first_.end() - 1);
    for (int t : kept)
      for (int j = 0; j < 3; ++j) {
        const int node = triangles[3 * static_cast<size_t>(t) + j];
        corners_[static_cast<size_t>(fill[static_cast<size_t>(node)]++)] = 3 * t + j;
      }
  }

  int node(int triangle, int place) const { return triangles_[3 * static_cast<size_t>(triangle) + place]; }

  // A triangle that runs from node a to node b along one of its sides and
  // for which free(triangle) holds, with its third node; -1 when none.
  template <class Free>
  int across(int a, int b, Free free, int& third) const {
    for (int k = first_[static_cast<size_t>(a)]; k < first_[static_cast<size_t>(a) + 1]; ++k) {
      const int corner = corners_[static_cast<size_t>(k)];
      const int t = corner / 3, j = corner % 3;
      if (node(t, (j + 1) % 3) != b || !free(t)) continue;
      third = node(t, (j + 2) % 3);
      return t;
    }
    return -1;
  }

 private:
  const int* triangles_;
  std::vector<int> first_;    // first corner of each node, then the end
  std::vector<int> corners_;  // corners grouped by node
};

}  // namespace

void jtkMakeTriStrips(const int* triangles, size_t count, int nodes, JtkTriStrips& out) {
  out.vertices.clear();
  out.starts.clear();
  std::vector<int> kept;
  kept.reserve(count);
  for (size_t t = 0; t < count; ++t) {
    bool inside = true;
    for (int j = 0; j < 3; ++j) {
      const int n = triangles[3 * t + static_cast<size_t>(j)];
      inside = inside && n >= 0 && n < nodes;
    }
    if (inside) kept.push_back(static_cast<int>(t));
  }
  out.starts.push_back(0);
  if (kept.empty()) return;
  const TriangleIndex index(triangles, kept, nodes);
  std::vector<uint8_t> used(count, 0);
  // Triangles a trial strip has taken: marked with the trial's number.
  std::vector<uint32_t> tried(count, 0);
  uint32_t trial = 0;
  out.vertices.reserve(kept.size() + 2 * kept.size() / 3);

  // Grows a strip at one end from its first triangle (a, b, c), calling
  // take(t, x) for each triangle t added (with its new node x) while free(t)
  // allows it; gives the number of triangles added. Forwards, triangle k of
  // the strip runs (before, last, x) for even k and (last, before, x) for
  // odd k; backwards, a node x put before the strip's first two nodes (p, q)
  // makes the triangle (x, p, q) when its place is even, (p, x, q) when odd.
  // Both are one walk along the pair of end nodes (u, v): forwards from
  // (b, c), backwards from (b, a), the side looked across turning at each
  // step, the other way round backwards.
  auto grow = [&](int u, int v, bool forwards, auto free, auto take) {
    size_t steps = 0;
    for (size_t k = 1;; ++k) {
      int x = -1;
      const int t = ((k % 2 == 1) == forwards) ? index.across(v, u, free, x) : index.across(u, v, free, x);
      if (t < 0) return steps;
      take(t, x);
      ++steps;
      u = v;
      v = x;
    }
  };
  auto walk = [&](int a, int b, int c, auto free, auto take, auto takeBack, size_t& backSteps) {
    grow(b, c, true, free, take);
    int lastBack = -1;
    backSteps = grow(b, a, false, free, [&](int t, int x) {
      takeBack(t, x);
      lastBack = t;
    });
    return lastBack;
  };

  std::vector<int> back;  // nodes put before a strip, nearest first
  for (int first : kept) {
    if (used[static_cast<size_t>(first)]) continue;
    used[static_cast<size_t>(first)] = 1;
    // The first triangle's turn that gives the longest strip.
    int best = 0;
    size_t bestLength = 0;
    for (int r = 0; r < 3; ++r) {
      ++trial;
      tried[static_cast<size_t>(first)] = trial;
      size_t length = 0, backSteps = 0;
      auto free = [&](int t) { return !used[static_cast<size_t>(t)] && tried[static_cast<size_t>(t)] != trial; };
      auto mark = [&](int t, int) {
        tried[static_cast<size_t>(t)] = trial;
        ++length;
      };
      walk(index.node(first, r), index.node(first, (r + 1) % 3), index.node(first, (r + 2) % 3), free, mark, mark,
           backSteps);
      if (backSteps % 2 == 1) --length;  // the last step back is given up (below)
      if (r == 0 || length > bestLength) {
        bestLength = length;
        best = r;
      }
    }
    const int a = index.node(first, best), b = index.node(first, (best + 1) % 3), c = index.node(first, (best + 2) % 3);
    const size_t start = out.vertices.size();
    back.clear();
    out.vertices.push_back(a);
    out.vertices.push_back(b);
    out.vertices.push_back(c);
    size_t backSteps = 0;
    auto free = [&](int t) { return !used[static_cast<size_t>(t)]; };
    const int lastBack = walk(
        a, b, c, free,
        [&](int t, int x) {
          used[static_cast<size_t>(t)] = 1;
          out.vertices.push_back(x);
        },
        [&](int t, int x) {
          used[static_cast<size_t>(t)] = 1;
          back.push_back(x);
        },
        backSteps);
    // The first triangle must keep an even place: after an odd number of
    // steps back the last one is given up and left to a later strip.
    if (backSteps % 2 == 1) {
      used[static_cast<size_t>(lastBack)] = 0;
      back.pop_back();
    }
    if (!back.empty()) out.vertices.insert(out.vertices.begin() + static_cast<std::ptrdiff_t>(start), back.rbegin(), back.rend());
    out.starts.push_back(static_cast<int>(out.vertices.size()));
  }
}
