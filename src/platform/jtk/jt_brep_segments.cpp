// JT B-rep and wireframe element data (see jt_brep_segments.h).
//
// Divisions: packets; curves and surfaces that can be written; the curve
// data; the B-rep element; the wireframe element.
#include "platform/jtk/jt_brep_segments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/jtk/jtk_brep.h"

namespace {

const uint8_t kTail9b6b[8] = {0x9b, 0x6b, 0x00, 0x80, 0xc7, 0xbb, 0x59, 0x97};

void f64(JtBytes& b, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  b.u32(static_cast<uint32_t>(bits));
  b.u32(static_cast<uint32_t>(bits >> 32));
}

// ---------------------------------------------------------------- packets ---

enum class Predictor { Lag1, Xor1, Stride1 };

// A null-codec Int32 packet of the predictor's residuals (the first four
// values as they are).
void int32Packet(JtBytes& b, const std::vector<int32_t>& v, Predictor p) {
  b.u8(0);
  b.i32(static_cast<int32_t>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) {
    // The residual is worked out in 64 bits, so the difference of two far-apart int32 values
    // cannot overflow; the write below keeps its low 32 bits.
    int64_t r = v[i];
    // Starting at the fifth value also means that v[i - 1] and v[i - 2] exist for every predictor.
    if (i >= 4) {
      switch (p) {
        case Predictor::Lag1: r = static_cast<int64_t>(v[i]) - v[i - 1]; break;
        // Run as unsigned, so that the sign bit is treated like any other; a flag equal to the one
        // before it becomes 0.
        case Predictor::Xor1: r = static_cast<int64_t>(static_cast<uint32_t>(v[i]) ^ static_cast<uint32_t>(v[i - 1])); break;
        // The residual against the straight line through the two values before it. The list 0 1 2
        // 3 4 5 is written as 0 1 2 3 0 0, since 4 - (2 * 3 - 2) = 0.
        case Predictor::Stride1: r = static_cast<int64_t>(v[i]) - (2 * static_cast<int64_t>(v[i - 1]) - v[i - 2]); break;
      }
    }
    b.u32(static_cast<uint32_t>(r));
  }
}

// A Float64 packet with every value out of band.
void float64Packet(JtBytes& b, const std::vector<double>& v) {
  b.u8(3);
  b.i32(1);   // one probability context table
  b.i32(1);   // one entry: the escape symbol
  b.i32(-2);
  b.i32(1);
  f64(b, 0.0);
  b.i32(0);
  // An empty list keeps the range 0 to 0, because min_element of an empty range has no value to
  // read. The packet is still written in full, with its three counts at 0.
  double lo = 0.0, hi = 0.0;
  if (!v.empty()) {
    lo = *std::min_element(v.begin(), v.end());
    hi = *std::max_element(v.begin(), v.end());
  }
  f64(b, lo);
  f64(b, hi);
  b.i32(static_cast<int32_t>(v.size()));  // out-of-band value count
  b.i32(static_cast<int32_t>(v.size()));  // the out-of-band values as a VecF64
  for (double x : v) f64(b, x);
  b.i32(0);                               // code text length
  b.i32(static_cast<int32_t>(v.size()));  // value element count
  b.i32(0);                               // code text: empty
}

// The compressed entity list of knot type 3 for entities 0 .. n - 1.
void knotTypeList(JtBytes& b, int n) {
  b.i32(4);
  b.i32(0);
  b.i32(0);
  b.i32(0);
  // This is 1 exactly when the packet below follows. For n = 0 the list ends here.
  b.i32(n > 0 ? 1 : 0);
  if (n > 0) {
    std::vector<int32_t> all(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = i;
    int32Packet(b, all, Predictor::Stride1);
  }
}

// ------------------------------------------ curves and surfaces to write ---

// One NURBS entity (curve or one direction's knots of a surface) ready to
// write: non-homogeneous points, weights, stored knots.
struct Nurbs {
  int degree = 0;
  // Number of control points in this direction. In a surface's u entry, points and weights cover
  // the whole grid, so their number is u.count * v.count and not this count.
  int count = 0;
  // One copy of each end knot is kept, which leaves count - degree + 1 values.
  std::vector<double> knots;    // stored values (first, interior, last)
  std::vector<double> points;   // non-homogeneous, `spatial` values each
  std::vector<double> weights;  // one per point
  bool rational = false;        // a weight other than exactly 1
};

// The stored values of a clamped knot vector of count + degree + 1 values;
// false when it is not one (short, not finite, decreasing, not clamped, or
// of no length).
bool storedKnots(const std::vector<double>& k, int degree, int count, std::vector<double>& out) {
  const size_t n = static_cast<size_t>(count) + static_cast<size_t>(degree) + 1;
  // The degree and count tests come first, since n means nothing for negative input. Past this
  // line k holds at least 2 * (degree + 1) values, which keeps the indices below inside it.
  if (degree < 1 || count < degree + 1 || k.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(k[i])) return false;
    if (i > 0 && k[i] < k[i - 1]) return false;
  }
  // Clamped means that the first degree + 1 values are exactly equal, and so are the last degree +
  // 1; there is no tolerance.
  for (int i = 1; i <= degree; ++i)
    if (k[static_cast<size_t>(i)] != k[0] || k[n - 1 - static_cast<size_t>(i)] != k[n - 1]) return false;
  if (!(k[n - 1] > k[0])) return false;
  // Drops degree values at either end. A cubic with 5 points and knots 0 0 0 0 0.5 1 1 1 1 is
  // stored as 0 0.5 1.
  out.assign(k.begin() + degree, k.end() - degree);
  return true;
}

// Points of `dimension` values each: homogeneous says whether the
// coordinates carry the weight multiplied in (3D rational curves and
// surfaces) or not ((u, v) curves). spatial is 3 or 2.
bool splitPoints(const std::vector<double>& in, int count, int dimension, int spatial, bool homogeneous, Nurbs& out) {
  // With spatial values a point has no weight and gets 1; with one more, the last value is its
  // weight.
  if (dimension != spatial && dimension != spatial + 1) return false;
  if (in.size() != static_cast<size_t>(count) * static_cast<size_t>(dimension)) return false;
  out.points.clear();
  out.weights.clear();
  out.rational = false;
  for (int i = 0; i < count; ++i) {
    const double* p = &in[static_cast<size_t>(i) * static_cast<size_t>(dimension)];
    const double w = dimension > spatial ? p[spatial] : 1.0;
    // Written as !(w > 0) to turn away zero and negative weights before the division below.
    if (!std::isfinite(w) || !(w > 0)) return false;
    for (int k = 0; k < spatial; ++k) {
      // For example the homogeneous point (4, 2, 6) with weight 2 is stored as (2, 1, 3). The
      // quotient is tested again because a tiny weight can push it to infinity.
      const double x = homogeneous ? p[k] / w : p[k];
      if (!std::isfinite(x)) return false;
      out.points.push_back(x);
    }
    out.weights.push_back(w);
    // Exact comparison: a curve or surface that carries a weight column of nothing but 1.0 counts
    // as non-rational, and its weights are not written.
    if (w != 1.0) out.rational = true;
  }
  return true;
}

// Fills out from the curve. The knot test must run before splitPoints, because it is what rejects
// a count below degree + 1 before that count is used as a size. After false, out may be half
// filled and the callers drop it.
bool curveNurbs(const JtkNURBSCurve* c, int spatial, bool homogeneous, Nurbs& out) {
  if (!c) return false;
  out.degree = c->getDegree();
  out.count = c->numControlPoints();
  return storedKnots(c->knots(), out.degree, out.count, out.knots) &&
         splitPoints(c->controlPoints(), out.count, c->getDimension(), spatial, homogeneous, out);
}

struct Surface {
  Nurbs u, v;                  // u: degree, count, knots and the points; v: degree, count, knots
};

bool surfaceNurbs(const JtkNURBSSurface* s, Surface& out) {
  if (!s) return false;
  out.u.degree = s->getDegreeU();
  out.u.count = s->numControlPointsU();
  out.v.degree = s->getDegreeV();
  out.v.count = s->numControlPointsV();
  if (!storedKnots(s->knotsU(), out.u.degree, out.u.count, out.u.knots) ||
      !storedKnots(s->knotsV(), out.v.degree, out.v.count, out.v.knots))
    return false;
  // Both counts have passed storedKnots by now, so their product is a positive number of grid
  // points. Points are kept in the order controlPoints() gives them.
  return splitPoints(s->controlPoints(), out.u.count * out.v.count, s->getDimension(), 3, true, out.u);
}

// --------------------------------------------------------------- curve data ---

// Compressed Curve Data of the curves (each spatial values a point).
void curveData(JtBytes& b, const std::vector<Nurbs>& curves, int spatial) {
  // The data is written by column: one list per property with an entry for each curve, in the
  // order of curves. That order is the curve's index, so it must match the indices the caller
  // writes elsewhere.
  const int n = static_cast<int>(curves.size());
  knotTypeList(b, n);
  std::vector<int32_t> types, degrees, counts, dims, reserved;
  for (const Nurbs& c : curves) {
    types.push_back(1);
    degrees.push_back(c.degree);
    counts.push_back(c.count);
    // A rational curve counts one more dimension (4 in space, 3 in (u, v)), although its points
    // are still written with spatial values and its weights go in a list of their own.
    dims.push_back(c.rational ? spatial + 1 : spatial);
    reserved.push_back(0);
  }
  int32Packet(b, types, Predictor::Lag1);
  int32Packet(b, degrees, Predictor::Lag1);
  int32Packet(b, counts, Predictor::Lag1);
  int32Packet(b, dims, Predictor::Lag1);
  int32Packet(b, reserved, Predictor::Lag1);
  // Weights of the rational curves.
  int32_t weightCount = 0;
  std::vector<int32_t> weightIndices;
  std::vector<double> weightValues, points, knots;
  for (const Nurbs& c : curves) {
    if (c.rational)
      for (double w : c.weights) {
        // Weights of 1 are counted but not stored. Rational curves with weights 1 0.5 1 and then 2
        // 1 give weightCount 5, indices 1 3 and values 0.5 2; a non-rational curve between them
        // does not move the count.
        if (w != 1.0) {
          weightIndices.push_back(weightCount);
          weightValues.push_back(w);
        }
        ++weightCount;
      }
    // Points and knots of the curves are joined without separators. The degrees and counts written
    // above are what tells where one curve ends: count points, and count - degree + 1 knots.
    points.insert(points.end(), c.points.begin(), c.points.end());
    knots.insert(knots.end(), c.knots.begin(), c.knots.end());
  }
  b.i32(weightCount);
  int32Packet(b, weightIndices, Predictor::Stride1);
  float64Packet(b, weightValues);
  float64Packet(b, points);
  float64Packet(b, knots);
}

void elementHeader(JtBytes& out, uint32_t guidFirst, const JtBytes& data) {
  // The length covers the 16 bytes of the next four fields (4 + 2 + 2 + 8), the single byte and
  // the data, but not itself: 100 bytes of data give 117.
  out.i32(static_cast<int32_t>(16 + 1 + data.size()));
  out.u32(guidFirst);
  out.u16(0x2ac8);
  out.u16(0x11d1);
  out.raw(kTail9b6b, 8);
  out.u8(9);
  out.append(data);
}

// --------------------------------------------------------- the B-rep element ---

struct CoedgeOut {
  // Stays -1 until the whole face has been accepted; only then do its edges get their numbers.
  int edge;       // edge index
  int reversed;   // MCS curve reversed flag
};
struct LoopOut {
  int antiHole;                   // 1 outer, 0 inner
  std::vector<CoedgeOut> coedges;
  // Runs in step with coedges: uv[c] belongs to coedges[c], so both must grow together.
  std::vector<Nurbs> uv;          // (u, v) curve of each coedge
};
struct FaceOut {
  Surface surface;
  int reversed;
  int id = -1;                    // the face's id in the layer
  std::vector<LoopOut> loops;
};

// Distinct points within a tolerance, found through a grid of cells of that size.
class PointSet {
 public:
  // tol must be above zero, because cell() divides by it.
  explicit PointSet(double tol) : tol_(tol) {}
  // Returns the index of a stored point that lies within tol on each axis, or stores p as a new
  // one. A match keeps the coordinates of the point stored first, so the numbering depends on the
  // order of the calls.
  int add(const double* p) {
    const int64_t c[3] = {cell(p[0]), cell(p[1]), cell(p[2])};
    // Two points within tol can fall into neighbouring cells: with tol 1, 0.9 is in cell 0 and 1.2
    // in cell 1. Hence the search through all 27 cells around p.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          auto it = cells_.find(std::make_tuple(c[0] + dx, c[1] + dy, c[2] + dz));
          if (it == cells_.end()) continue;
          for (int index : it->second) {
            const double* q = &points_[3 * static_cast<size_t>(index)];
            if (std::fabs(q[0] - p[0]) <= tol_ && std::fabs(q[1] - p[1]) <= tol_ && std::fabs(q[2] - p[2]) <= tol_)
              return index;
          }
        }
    const int index = static_cast<int>(points_.size() / 3);
    points_.insert(points_.end(), p, p + 3);
    cells_[std::make_tuple(c[0], c[1], c[2])].push_back(index);
    return index;
  }
  const std::vector<double>& points() const { return points_; }

 private:
  // floor and not a plain cast, which would put -0.5 and 0.5 into one cell of double width around
  // zero.
  int64_t cell(double x) const { return static_cast<int64_t>(std::floor(x / tol_)); }
  double tol_;
  std::vector<double> points_;
  std::map<std::tuple<int64_t, int64_t, int64_t>, std::vector<int>> cells_;
};

}  // namespace

bool jtBrepElement(const JtkBrep& brep, JtBytes& out, JtBrepCounts* counts, std::vector<std::string>* notes) {
  return jtBrepElement(brep, out, counts, notes, nullptr);
}

// Works in two passes: first it gathers the faces that can be written in full and numbers their
// edges, then it flattens the tree into index lists and writes them. Returns false with out empty
// when no face is left; counts is then untouched, but notes may have been added.
bool jtBrepElement(const JtkBrep& brep, JtBytes& out, JtBrepCounts* counts, std::vector<std::string>* notes,
                   JtBrepIndex* index) {
  out.clear();
  if (index) *index = JtBrepIndex();
  auto note = [&](const std::string& s) {
    if (notes) notes->push_back(s);
  };
  // Gather what can be written, region by region.
  std::vector<std::vector<std::vector<FaceOut>>> regions;  // region -> shell -> faces
  // edges, edgeIndex and edgeCurves describe the same numbering: edges[i] has the curve
  // edgeCurves[i], and edgeIndex maps it back to i. Coedges that share a JtkEdge therefore share
  // one written edge.
  std::vector<const JtkEdge*> edges;
  std::unordered_map<const JtkEdge*, int> edgeIndex;
  std::vector<Nurbs> edgeCurves;
  int leftFaces = 0, leftShells = 0;
  for (int r = 0; r < brep.numRegions(); ++r) {
    const JtkRegion* region = brep.getRegion(r);
    if (!region) continue;
    std::vector<std::vector<FaceOut>> shells;
    for (int s = 0; s < region->numShells(); ++s) {
      const JtkShell* shell = region->getShell(s);
      std::vector<FaceOut> faces;
      // A null shell passes through with no faces and is counted with the empty shells below.
      for (int f = 0; shell && f < shell->numFaces(); ++f) {
        const JtkFace* face = shell->getFace(f);
        FaceOut fo;
        bool ok = face && surfaceNurbs(face->getSurface(), fo.surface) && face->numLoops() > 0;
        // Edges first met in this face wait here until the face is accepted, so that a rejected
        // face leaves no edge behind that no coedge uses.
        std::vector<std::pair<const JtkEdge*, Nurbs>> newEdges;
        for (int l = 0; ok && l < face->numLoops(); ++l) {
          const JtkLoop* loop = face->getLoop(l);
          LoopOut lo;
          lo.antiHole = face->getLoopType(l) == 2 ? 0 : 1;
          if (!loop || loop->numCoedges() < 1) ok = false;
          for (int c = 0; ok && c < loop->numCoedges(); ++c) {
            const JtkCoedge* coedge = loop->getCoedge(c);
            Nurbs uv;
            if (!coedge || !coedge->getEdge() || !curveNurbs(coedge->getUVCurve(), 2, false, uv)) {
              ok = false;
              break;
            }
            const JtkEdge* edge = coedge->getEdge();
            if (!edgeIndex.count(edge)) {
              bool pending = false;
              // A face can use one edge twice, as along the seam of a cylinder. Such an edge is
              // not in edgeIndex yet, and without this search it would be added and numbered
              // twice.
              for (auto& e : newEdges) pending = pending || e.first == edge;
              Nurbs xyz;
              if (!pending) {
                if (!curveNurbs(edge->getCurve(), 3, true, xyz)) {
                  ok = false;
                  break;
                }
                newEdges.emplace_back(edge, std::move(xyz));
              }
            }
            lo.coedges.push_back(CoedgeOut{-1, coedge->getSense() < 0 ? 1 : 0});
            lo.uv.push_back(std::move(uv));
          }
          fo.loops.push_back(std::move(lo));
        }
        // One bad loop, coedge or curve drops the whole face, since a face written without one of
        // its loops would have another shape.
        if (!ok) {
          ++leftFaces;
          continue;
        }
        for (auto& e : newEdges) {
          // The index is taken before the push_back, so it is the position the edge is about to
          // get.
          edgeIndex.emplace(e.first, static_cast<int>(edges.size()));
          edges.push_back(e.first);
          edgeCurves.push_back(std::move(e.second));
        }
        // Edge indices of the coedges, now that the face's edges have theirs.
        int l = 0;
        // An accepted face has one LoopOut per loop and one CoedgeOut per coedge, in the same
        // order, so walking the source again by position finds the right entries.
        for (LoopOut& lo : fo.loops) {
          const JtkLoop* loop = face->getLoop(l++);
          for (int c = 0; c < loop->numCoedges(); ++c)
            lo.coedges[static_cast<size_t>(c)].edge = edgeIndex[loop->getCoedge(c)->getEdge()];
        }
        fo.reversed = face->isReversed();
        fo.id = face->getId();
        faces.push_back(std::move(fo));
      }
      // Leaving out empty shells, and empty regions below, keeps every first/last range written
      // later at one entry or more.
      if (faces.empty()) {
        ++leftShells;
        continue;
      }
      shells.push_back(std::move(faces));
    }
    if (!shells.empty()) regions.push_back(std::move(shells));
  }
  if (leftFaces > 0)
    note(std::to_string(leftFaces) + " JT B-rep faces left out: a surface, loop or curve that cannot be written");
  if (leftShells > 0) note(std::to_string(leftShells) + " JT B-rep shells without faces left out");
  if (regions.empty()) return false;
  if (index) {
    // Faces are numbered region by region, shell by shell, as written; of
    // two with one id the first keeps it.
    int f = 0;
    // This must walk the tree in the same order as the loop that fills the index lists, or the ids
    // would point to other faces. A face or edge with a negative id gets no entry.
    for (const auto& shells : regions)
      for (const auto& faces : shells)
        for (const FaceOut& fo : faces) {
          if (fo.id >= 0) index->faces.emplace(fo.id, f);
          ++f;
        }
    for (size_t e = 0; e < edges.size(); ++e)
      if (edges[e]->getId() >= 0) index->edges.emplace(edges[e]->getId(), static_cast<int>(e));
  }

  // Vertices: the distinct end points of the edge curves.
  double largest = 0;
  for (const Nurbs& c : edgeCurves)
    for (double x : c.points) largest = std::max(largest, std::fabs(x));
  // The tolerance follows the model's size: coordinates up to 1000 give 1e-6. The lower bound
  // keeps it above zero when all coordinates are 0, and the scaling keeps cell numbers within
  // about 1e9.
  PointSet vertices(std::max(1e-12, 1e-9 * largest));
  std::vector<int32_t> startVertex, endVertex;
  for (const Nurbs& c : edgeCurves) {
    // The knots are clamped, so the curve starts at its first control point and ends at its last.
    // A closed edge gets the same vertex twice.
    startVertex.push_back(vertices.add(&c.points[0]));
    endVertex.push_back(vertices.add(&c.points[c.points.size() - 3]));
  }

  JtBrepCounts n;
  n.regions = static_cast<int>(regions.size());
  std::vector<int32_t> regionFirst, regionLast, shellFirst, shellLast, shellFlags, faceFirst, faceLast, faceSurface,
      faceFlags, loopFirst, loopLast, loopFlags, coedgeEdge, coedgePcs, coedgeFlags;
  std::vector<const Surface*> surfaces;
  std::vector<const Nurbs*> pcs;
  for (const auto& region : regions) {
    // The counters in n double as the next free index: "first" is read before the children are
    // added, and "last" is the counter less one afterwards, so the ranges are inclusive. Two
    // shells of 3 and 2 faces give first 0 3 and last 2 4.
    regionFirst.push_back(n.shells);
    for (const auto& shell : region) {
      shellFirst.push_back(n.faces);
      shellFlags.push_back(1);
      for (const FaceOut& face : shell) {
        faceFirst.push_back(n.loops);
        // No surface is shared: each face has its own, so the face number serves as the surface
        // number. The same goes for coedges and their (u, v) curves.
        faceSurface.push_back(n.faces);
        faceFlags.push_back(face.reversed);
        // Points into regions, which must not change from here on; adding to it could move the
        // faces and leave these pointers, and those in pcs, dangling.
        surfaces.push_back(&face.surface);
        for (const LoopOut& loop : face.loops) {
          loopFirst.push_back(n.coedges);
          loopFlags.push_back(loop.antiHole);
          for (size_t c = 0; c < loop.coedges.size(); ++c) {
            coedgeEdge.push_back(loop.coedges[c].edge);
            coedgePcs.push_back(n.coedges);
            coedgeFlags.push_back(loop.coedges[c].reversed);
            pcs.push_back(&loop.uv[c]);
            ++n.coedges;
          }
          loopLast.push_back(n.coedges - 1);
          ++n.loops;
        }
        faceLast.push_back(n.loops - 1);
        ++n.faces;
      }
      shellLast.push_back(n.faces - 1);
      ++n.shells;
    }
    regionLast.push_back(n.shells - 1);
  }
  n.edges = static_cast<int>(edges.size());
  n.vertices = static_cast<int>(vertices.points().size() / 3);
  n.surfaces = n.faces;
  n.uvCurves = n.coedges;
  n.xyzCurves = n.edges;
  n.points = n.vertices;
  // Tags are the plain numbers 0 .. count - 1. The same list also serves where entity i refers to
  // curve or point i.
  auto tags = [](int count) {
    std::vector<int32_t> t(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) t[static_cast<size_t>(i)] = i;
    return t;
  };

  JtBytes d;
  d.i32(4);  // version
  d.u32(0);
  const int topo[7] = {n.regions, n.shells, n.faces, n.loops, n.coedges, n.edges, n.vertices};
  for (int c : topo) d.i32(c);
  const int geo[4] = {n.surfaces, n.uvCurves, n.xyzCurves, n.points};
  for (int c : geo) d.i32(c);
  for (int i = 0; i < 4; ++i) f64(d, 0.0);
  // Topology data.
  int32Packet(d, regionFirst, Predictor::Lag1);
  int32Packet(d, regionLast, Predictor::Lag1);
  int32Packet(d, tags(n.regions), Predictor::Lag1);
  int32Packet(d, shellFirst, Predictor::Lag1);
  int32Packet(d, shellLast, Predictor::Lag1);
  int32Packet(d, tags(n.shells), Predictor::Lag1);
  int32Packet(d, shellFlags, Predictor::Xor1);
  int32Packet(d, faceFirst, Predictor::Lag1);
  int32Packet(d, faceLast, Predictor::Lag1);
  int32Packet(d, faceSurface, Predictor::Lag1);
  int32Packet(d, tags(n.faces), Predictor::Lag1);
  int32Packet(d, faceFlags, Predictor::Xor1);
  int32Packet(d, loopFirst, Predictor::Lag1);
  int32Packet(d, loopLast, Predictor::Lag1);
  int32Packet(d, tags(n.loops), Predictor::Lag1);
  int32Packet(d, loopFlags, Predictor::Xor1);
  int32Packet(d, coedgeEdge, Predictor::Lag1);
  int32Packet(d, coedgePcs, Predictor::Lag1);
  int32Packet(d, tags(n.coedges), Predictor::Lag1);
  int32Packet(d, coedgeFlags, Predictor::Xor1);
  if (n.edges > 0) {
    int32Packet(d, startVertex, Predictor::Lag1);
    int32Packet(d, endVertex, Predictor::Lag1);
    int32Packet(d, tags(n.edges), Predictor::Lag1);  // edge e has 3D curve e
    int32Packet(d, tags(n.edges), Predictor::Lag1);
  }
  if (n.vertices > 0) {
    int32Packet(d, tags(n.vertices), Predictor::Lag1);  // vertex v has point v
    int32Packet(d, tags(n.vertices), Predictor::Lag1);
  }
  // Geometric data: surfaces.
  knotTypeList(d, n.surfaces);
  knotTypeList(d, n.surfaces);
  std::vector<int32_t> types, du, dv, cu, cv, dims, reserved;
  for (const Surface* s : surfaces) {
    types.push_back(1);
    du.push_back(s->u.degree);
    dv.push_back(s->v.degree);
    cu.push_back(s->u.count);
    cv.push_back(s->v.count);
    dims.push_back(s->u.rational ? 4 : 3);
    reserved.push_back(0);
  }
  int32Packet(d, types, Predictor::Lag1);
  int32Packet(d, du, Predictor::Lag1);
  int32Packet(d, dv, Predictor::Lag1);
  int32Packet(d, cu, Predictor::Lag1);
  int32Packet(d, cv, Predictor::Lag1);
  int32Packet(d, dims, Predictor::Lag1);
  int32Packet(d, reserved, Predictor::Lag1);
  {
    int32_t weightCount = 0;
    std::vector<int32_t> weightIndices;
    std::vector<double> weightValues, points, knotsU, knotsV;
    for (const Surface* s : surfaces) {
      // Weights are numbered as in curveData: the count runs on over the grids of the rational
      // surfaces, and only weights other than 1 are listed.
      if (s->u.rational)
        for (double w : s->u.weights) {
          if (w != 1.0) {
            weightIndices.push_back(weightCount);
            weightValues.push_back(w);
          }
          ++weightCount;
        }
      points.insert(points.end(), s->u.points.begin(), s->u.points.end());
      knotsU.insert(knotsU.end(), s->u.knots.begin(), s->u.knots.end());
      knotsV.insert(knotsV.end(), s->v.knots.begin(), s->v.knots.end());
    }
    d.i32(weightCount);
    int32Packet(d, weightIndices, Predictor::Stride1);
    float64Packet(d, weightValues);
    float64Packet(d, points);
    float64Packet(d, knotsU);
    float64Packet(d, knotsV);
  }
  // (u, v) curves: no trivial forms, then the curve data.
  d.i32(0);
  d.i32(0);
  d.i32(0);
  {
    // curveData takes the curves by value in one vector, so those scattered over the loops are
    // copied together in coedge order, the order coedgePcs refers to.
    std::vector<Nurbs> list;
    list.reserve(pcs.size());
    for (const Nurbs* c : pcs) list.push_back(*c);
    curveData(d, list, 2);
  }
  // Written in the order of edges, which is what lets the tag list above name edge e's curve as e.
  if (n.xyzCurves > 0) curveData(d, edgeCurves, 3);
  for (int i = 0; i < n.vertices; ++i) {
    const double* p = &vertices.points()[3 * static_cast<size_t>(i)];
    // Vertex points are stored in single precision while the curves keep doubles, so a vertex can
    // differ from its curve's end in the last digits.
    d.f32(static_cast<float>(p[0]));
    d.f32(static_cast<float>(p[1]));
    d.f32(static_cast<float>(p[2]));
  }
  for (int c : topo) d.i32(c);  // tag counters: the next free tag of each kind
  // The header comes last because it holds the length of the finished data.
  elementHeader(out, 0x873a70c0, d);
  if (counts) *counts = n;
  return true;
}

// Writes the wires' space curves as one element. Wires that cannot be written are skipped and the
// rest close up: if the second of three fails, the third becomes edge 1. With none left it returns
// false, out stays empty and *edges is not set.
bool jtWireframeElement(const JtkBrep& brep, JtBytes& out, int* edges, std::vector<std::string>* notes) {
  out.clear();
  std::vector<Nurbs> curves;
  int left = 0;
  for (int i = 0; i < brep.numWires(); ++i) {
    const JtkWire* wire = brep.getWire(i);
    Nurbs c;
    if (wire && curveNurbs(wire->getCurve(), 3, true, c))
      curves.push_back(std::move(c));
    else
      ++left;
  }
  if (left > 0 && notes)
    notes->push_back(std::to_string(left) + " wires left out of the wireframe segment: a curve that cannot be written");
  if (curves.empty()) return false;
  const int n = static_cast<int>(curves.size());
  // One list serves for both the curve references and the tags, since kept wire i has curve i and
  // tag i.
  std::vector<int32_t> indices(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) indices[static_cast<size_t>(i)] = i;
  JtBytes d;
  d.i32(n);
  d.i32(n);
  int32Packet(d, indices, Predictor::Lag1);  // edge e has curve e
  int32Packet(d, indices, Predictor::Lag1);  // tags
  curveData(d, curves, 3);
  d.i32(n);   // edge tag counter
  d.u8(114);  // segment end
  elementHeader(out, 0x873a70d0, d);
  if (edges) *edges = n;
  return true;
}
