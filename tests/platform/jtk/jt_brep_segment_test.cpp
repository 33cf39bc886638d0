// The JT B-rep segment (type 2) and the wireframe segment (type 18) of a
// part's JtkBrep, written by the JT 8.1 writer and decoded by the
// independent test reader: counts, topology lists, geometry that evaluates
// back onto what was given, and what cannot be written left out with the
// counts still agreeing with the lists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_brep.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/test_output_dir.h"
#include "support/triangle_mesh_check.h"

namespace {

using Vec = std::array<double, 3>;

// A face of the unit cube: S(u, v) = o + u a + v b over [0, 1]^2.
struct CubeFace {
  Vec o, a, b;
  Vec at(double u, double v) const {
    return {o[0] + u * a[0] + v * b[0], o[1] + u * a[1] + v * b[1], o[2] + u * a[2] + v * b[2]};
  }
};

// The six faces, each with u x v pointing out of the cube.
const CubeFace kFaces[6] = {
    {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},  // z = 0
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  // z = 1
    {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},  // y = 0
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  // y = 1
    {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},  // x = 0
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // x = 1
};

int cornerIndex(const Vec& p) {
  return static_cast<int>(std::lround(p[0])) + 2 * static_cast<int>(std::lround(p[1])) +
         4 * static_cast<int>(std::lround(p[2]));
}

JtkXYZCurve* line(const Vec& p, const Vec& q) {
  JtkXYZCurve* c = JtkEntityFactory::createXYZCurve(1, 2);
  const double knots[4] = {0, 0, 1, 1};
  const double points[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
  c->setKnotVector(knots, 4);
  c->setControlPoints(points, 2, 3);
  return c;
}

JtkUVCurve* uvLine(double u0, double v0, double u1, double v1) {
  JtkUVCurve* c = JtkEntityFactory::createUVCurve(1, 2);
  const double knots[4] = {0, 0, 1, 1};
  const double points[6] = {u0, v0, 1, u1, v1, 1};
  c->setKnotVector(knots, 4);
  c->setControlPoints(points, 2, 3);
  return c;
}

JtkNURBSSurface* bilinear(const CubeFace& f) {
  JtkNURBSSurface* s = JtkEntityFactory::createNURBSSurface(1, 1, 2, 2);
  const double knots[4] = {0, 0, 1, 1};
  std::vector<double> points;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      Vec p = f.at(i, j);
      points.insert(points.end(), p.begin(), p.end());
    }
  s->setKnotVectors(knots, 4, knots, 4);
  s->setControlPoints(points.data(), 4, 3);
  return s;
}

// The unit cube as one region: 6 faces, 12 shared edges (each running from
// its smaller corner to its larger).
JtkRegion* cubeRegion() {
  JtkRegion* region = JtkEntityFactory::createRegion();
  JtkShell* shell = JtkEntityFactory::createShell();
  region->addShell(shell);
  std::map<std::pair<int, int>, JtkEdge*> edges;
  const double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (const CubeFace& f : kFaces) {
    JtkFace* face = JtkEntityFactory::createFace();
    face->setSurface(bilinear(f));
    JtkLoop* loop = JtkEntityFactory::createLoop();
    for (int k = 0; k < 4; ++k) {
      const Vec p = f.at(corners[k][0], corners[k][1]), q = f.at(corners[k + 1][0], corners[k + 1][1]);
      const int i = cornerIndex(p), j = cornerIndex(q);
      const auto key = std::make_pair(std::min(i, j), std::max(i, j));
      JtkEdge*& edge = edges[key];
      if (!edge) {
        edge = JtkEntityFactory::createEdge(static_cast<int>(edges.size()));
        edge->setCurve(i < j ? line(p, q) : line(q, p));
      }
      JtkCoedge* coedge = JtkEntityFactory::createCoedge();
      coedge->setEdge(edge, i < j ? 1 : -1);
      coedge->setUVCurve(uvLine(corners[k][0], corners[k][1], corners[k + 1][0], corners[k + 1][1]));
      loop->addCoedge(coedge);
    }
    face->addLoop(loop, 1);
    shell->addFace(face);
  }
  return region;
}

double distance(const std::vector<double>& a, const Vec& b) {
  if (a.size() != 3) return 1e9;
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

double distance(const std::vector<double>& a, const std::vector<double>& b) {
  if (b.size() != 3) return 1e9;
  return distance(a, Vec{b[0], b[1], b[2]});
}

class JtBrepSegmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JtkEntityFactory::init(1, 0, nullptr);
    dir_ = std::string(KW_TEST_OUTPUT_DIR) + "/jtk_brep";
    mkdir(dir_.c_str(), 0777);
    dir_ += std::string("/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir_.c_str(), 0777);
  }
  void TearDown() override { JtkEntityFactory::fini(); }

  void write(JtkHierarchy* top) {
    JtWriteRequest request;
    request.top = top;
    request.outputDir = dir_;
    ASSERT_EQ(1, writeJtFiles(request, result_));
    ASSERT_FALSE(result_.files.empty());
    ASSERT_EQ("", jtread::readFile(result_.files.front(), file_));
  }
  const jtread::Element* part() const {
    for (const auto& e : file_.elements)
      if (e.kind == jtread::Kind::Part) return &e;
    return nullptr;
  }
  const jtread::BrepSegment* brepOf(const jtread::Element* p) const {
    auto it = file_.breps.find(file_.lateLoaded(p->id, "JT_LLPROP_JTBREP"));
    return it == file_.breps.end() ? nullptr : &it->second;
  }
  const jtread::WireframeSegment* wiresOf(const jtread::Element* p) const {
    auto it = file_.wireframes.find(file_.lateLoaded(p->id, "JT_LLPROP_WFREP"));
    return it == file_.wireframes.end() ? nullptr : &it->second;
  }
  int infoFaultsMentioning(const std::string& text) const {
    int n = 0;
    for (const auto& f : result_.faults)
      if (f.severity == JtkFAULT_INFO && f.message.find(text) != std::string::npos) ++n;
    return n;
  }

  std::string dir_;
  JtWriteResult result_;
  jtread::File file_;
};

TEST_F(JtBrepSegmentTest, CubeRegionDecodesWithItsCountsAndSharedEdges) {
  JtkPart* p = JtkEntityFactory::createPart("cube");
  JtkBrep* brep = JtkEntityFactory::createBrep();
  brep->addRegion(cubeRegion());
  p->addBrep(brep);
  write(p);
  const jtread::Element* node = part();
  ASSERT_NE(nullptr, node);
  EXPECT_EQ("JtBrep", file_.property(node->id, "JT_PROP_ORIGINATING_BREPTYPE"));
  const jtread::BrepSegment* b = brepOf(node);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(4, b->version);
  const int counts[7] = {1, 1, 6, 6, 24, 12, 8};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(counts[i], b->counts[i]) << i;
  const int geometric[4] = {6, 24, 12, 8};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(geometric[i], b->geometric[i]) << i;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(counts[i], b->tagCounters[i]);
  EXPECT_TRUE(b->endMarker);
  EXPECT_EQ(1, b->shellAntiHole.at(0));
  // The segment's TOC entry carries type 2.
  bool listed = false;
  for (const auto& s : file_.segments)
    if (s.type == 2) listed = true;
  EXPECT_TRUE(listed);
  // Every edge is used by two coedges, once each way.
  std::map<int, int> uses, senses;
  for (int c = 0; c < 24; ++c) {
    uses[b->coedgeEdge[c]]++;
    senses[b->coedgeEdge[c]] += b->coedgeMcsReversed[c] ? -1 : 1;
  }
  EXPECT_EQ(12u, uses.size());
  for (const auto& u : uses) {
    EXPECT_EQ(2, u.second);
    EXPECT_EQ(0, senses[u.first]);
  }
  // Surfaces evaluate onto the faces; each coedge's (u, v) curve, mapped
  // through its face's surface, onto its edge's curve.
  for (int f = 0; f < 6; ++f) {
    const jtread::Nurbs& s = b->surfaces.at(static_cast<size_t>(b->faceSurface[f]));
    for (double u : {0.0, 0.3, 1.0})
      for (double v : {0.0, 0.6, 1.0}) EXPECT_LT(distance(s.evaluate(u, v), kFaces[f].at(u, v)), 1e-12);
    for (int l = b->faceFirstLoop[f]; l <= b->faceLastLoop[f]; ++l)
      for (int c = b->loopFirstCoedge[l]; c <= b->loopLastCoedge[l]; ++c) {
        const jtread::Nurbs& uv = b->pcsCurves.at(static_cast<size_t>(b->coedgePcsCurve[c]));
        const int e = b->coedgeEdge[c];
        const jtread::Nurbs& curve = b->mcsCurves.at(static_cast<size_t>(b->edgeMcsCurve[e]));
        for (double t : {0.0, 0.25, 1.0}) {
          std::vector<double> q = uv.evaluate(t);
          ASSERT_EQ(2u, q.size());
          const double te = b->coedgeMcsReversed[c] ? 1 - t : t;
          EXPECT_LT(distance(s.evaluate(q[0], q[1]), curve.evaluate(te)), 1e-12);
        }
        // The edge's vertices are its curve's ends.
        const float* start = &b->points[3 * static_cast<size_t>(b->vertexPoint[b->edgeStartVertex[e]])];
        std::vector<double> end0 = curve.evaluate(0);
        EXPECT_LT(distance(end0, Vec{start[0], start[1], start[2]}), 1e-6);
      }
  }
}

// Every reader shows the faces: level of detail 0 holds their triangles,
// which close round the cube's volume, turned outward.
TEST_F(JtBrepSegmentTest, CubeFacesAreTessellatedIntoAClosedMesh) {
  JtkPart* p = JtkEntityFactory::createPart("cube");
  JtkBrep* brep = JtkEntityFactory::createBrep();
  brep->addRegion(cubeRegion());
  p->addBrep(brep);
  write(p);
  for (const auto& f : result_.faults) EXPECT_NE(JtkFAULT_TESSELLATION_FAILED, f.code) << f.message;
  ShapeTriangles t = shape_triangles(file_);
  ASSERT_GE(t.triangles.size(), 12u);
  const MeshCheck mesh = check_triangle_mesh(t.triangles, 1e-5);
  EXPECT_EQ(0, mesh.open_edges);
  EXPECT_EQ(0, mesh.same_way_edges);
  EXPECT_NEAR(1.0, mesh.volume, 1e-6);
  EXPECT_EQ(0, t.normals_against);
}

TEST_F(JtBrepSegmentTest, InnerLoopIsAHoleAndReversedFaceIsFlagged) {
  JtkPart* p = JtkEntityFactory::createPart("holed");
  JtkBrep* brep = JtkEntityFactory::createBrep();
  JtkRegion* region = cubeRegion();
  JtkFace* face = region->getShell(0)->getFace(0);
  JtkLoop* hole = JtkEntityFactory::createLoop();
  const double square[5][2] = {{0.4, 0.4}, {0.4, 0.6}, {0.6, 0.6}, {0.6, 0.4}, {0.4, 0.4}};
  for (int k = 0; k < 4; ++k) {
    const Vec a = kFaces[0].at(square[k][0], square[k][1]), b = kFaces[0].at(square[k + 1][0], square[k + 1][1]);
    JtkEdge* edge = JtkEntityFactory::createEdge(100 + k);
    edge->setCurve(line(a, b));
    JtkCoedge* coedge = JtkEntityFactory::createCoedge();
    coedge->setEdge(edge, 1);
    coedge->setUVCurve(uvLine(square[k][0], square[k][1], square[k + 1][0], square[k + 1][1]));
    hole->addCoedge(coedge);
  }
  face->addLoop(hole, 2);
  face->reverse();
  brep->addRegion(region);
  p->addBrep(brep);
  write(p);
  const jtread::BrepSegment* b = brepOf(part());
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(7, b->counts[3]);
  EXPECT_EQ(16, b->counts[5]);
  ASSERT_EQ(7u, b->loopAntiHole.size());
  EXPECT_EQ(1, b->loopAntiHole[0]);
  EXPECT_EQ(0, b->loopAntiHole[1]);
  EXPECT_EQ(1, b->faceReversed[0]);
  for (int f = 1; f < 6; ++f) EXPECT_EQ(0, b->faceReversed[f]);
  EXPECT_EQ(0, b->faceFirstLoop[0]);
  EXPECT_EQ(1, b->faceLastLoop[0]);
}

TEST_F(JtBrepSegmentTest, RationalSurfaceAndCurveKeepTheirWeights) {
  // A quarter cylinder face: rational degree 2 in u (the arc), 1 in v.
  JtkPart* p = JtkEntityFactory::createPart("arc");
  JtkBrep* brep = JtkEntityFactory::createBrep();
  JtkRegion* region = JtkEntityFactory::createRegion();
  JtkShell* shell = JtkEntityFactory::createShell();
  region->addShell(shell);
  const double w = std::sqrt(0.5);
  JtkNURBSSurface* s = JtkEntityFactory::createNURBSSurface(2, 1, 3, 2);
  const double ku[6] = {0, 0, 0, 1, 1, 1}, kv[4] = {0, 0, 1, 1};
  std::vector<double> points;
  for (int j = 0; j < 2; ++j) {
    const double arc[3][3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}};
    for (int i = 0; i < 3; ++i) {
      const double wi = arc[i][2];
      points.insert(points.end(), {arc[i][0] * wi, arc[i][1] * wi, j * 2.0 * wi, wi});
    }
  }
  ASSERT_EQ(1, s->setKnotVectors(ku, 6, kv, 4));
  ASSERT_EQ(1, s->setControlPoints(points.data(), 6, 4));
  JtkFace* face = JtkEntityFactory::createFace();
  face->setSurface(s);
  JtkLoop* loop = JtkEntityFactory::createLoop();
  const double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int k = 0; k < 4; ++k) {
    JtkEdge* edge = JtkEntityFactory::createEdge(k);
    if (k == 0 || k == 2) {
      // The arc at z = 0 or 2, as the rational curve (homogeneous points).
      JtkXYZCurve* arc = JtkEntityFactory::createXYZCurve(2, 3);
      const double z = k == 0 ? 0 : 2;
      const double ap[12] = {1, 0, z, 1, w, w, z * w, w, 0, 1, z, 1};
      arc->setKnotVector(ku, 6);
      arc->setControlPoints(ap, 3, 4);
      edge->setCurve(arc);
    } else {
      const Vec a = k == 1 ? Vec{0, 1, 0} : Vec{1, 0, 0};
      edge->setCurve(line(a, Vec{a[0], a[1], 2}));
    }
    JtkCoedge* coedge = JtkEntityFactory::createCoedge();
    coedge->setEdge(edge, k == 2 || k == 3 ? -1 : 1);
    coedge->setUVCurve(uvLine(corners[k][0], corners[k][1], corners[k + 1][0], corners[k + 1][1]));
    loop->addCoedge(coedge);
  }
  face->addLoop(loop, 1);
  shell->addFace(face);
  brep->addRegion(region);
  p->addBrep(brep);
  write(p);
  const jtread::BrepSegment* b = brepOf(part());
  ASSERT_NE(nullptr, b);
  const jtread::Nurbs& ds = b->surfaces.at(0);
  EXPECT_EQ(4, ds.dimensionality);
  for (double u : {0.0, 0.5, 1.0}) {
    std::vector<double> q = ds.evaluate(u, 0.5);
    ASSERT_EQ(3u, q.size());
    EXPECT_NEAR(1.0, std::hypot(q[0], q[1]), 1e-12);
    EXPECT_NEAR(1.0, q[2], 1e-12);
  }
  // The arc edges: on the unit circle at their height.
  int arcs = 0;
  for (const jtread::Nurbs& c : b->mcsCurves)
    if (c.dimensionality == 4) {
      ++arcs;
      std::vector<double> q = c.evaluate(0.3);
      ASSERT_EQ(3u, q.size());
      EXPECT_NEAR(1.0, std::hypot(q[0], q[1]), 1e-12);
    }
  EXPECT_EQ(2, arcs);
}

TEST_F(JtBrepSegmentTest, FaceThatCannotBeWrittenIsLeftOutAndCountsAgree) {
  JtkPart* p = JtkEntityFactory::createPart("bad");
  JtkBrep* brep = JtkEntityFactory::createBrep();
  JtkRegion* region = cubeRegion();
  // An unclamped (u, v) curve on face 2: its knots cannot be stored as type 3.
  JtkCoedge* coedge = region->getShell(0)->getFace(2)->getLoop(0)->getCoedge(1);
  JtkUVCurve* uv = JtkEntityFactory::createUVCurve(1, 2);
  const double knots[4] = {0, 0.5, 1, 1};
  const double pts[6] = {1, 0, 1, 1, 1, 1};
  uv->setKnotVector(knots, 4);
  uv->setControlPoints(pts, 2, 3);
  coedge->setUVCurve(uv);
  // A face without a surface.
  region->getShell(0)->addFace(JtkEntityFactory::createFace());
  // An empty shell.
  region->addShell(JtkEntityFactory::createShell());
  brep->addRegion(region);
  p->addBrep(brep);
  write(p);
  const jtread::BrepSegment* b = brepOf(part());
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(1, b->counts[1]);
  EXPECT_EQ(5, b->counts[2]);
  EXPECT_EQ(20, b->counts[4]);
  EXPECT_EQ(12, b->counts[5]);  // every edge is still used by a written face
  EXPECT_EQ(1, infoFaultsMentioning("2 JT B-rep faces left out"));
  EXPECT_EQ(1, infoFaultsMentioning("1 JT B-rep shells without faces left out"));
}

TEST_F(JtBrepSegmentTest, WiresBecomeTheWireframeSegment) {
  JtkPart* p = JtkEntityFactory::createPart("wires");
  JtkBrep* brep = JtkEntityFactory::createBrep();
  JtkWire* a = JtkEntityFactory::createWire(1);
  a->setCurve(line(Vec{0, 0, 0}, Vec{3, 4, 0}));
  brep->addWire(a);
  JtkWire* b = JtkEntityFactory::createWire(2);
  JtkXYZCurve* cubic = JtkEntityFactory::createXYZCurve(3, 5);
  const double k[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  const double pts[15] = {0, 0, 0, 1, 2, 0, 2, -1, 1, 3, 0, 0, 4, 1, 2};
  cubic->setKnotVector(k, 9);
  cubic->setControlPoints(pts, 5, 3);
  b->setCurve(cubic);
  brep->addWire(b);
  JtkWire* bad = JtkEntityFactory::createWire(3);  // no curve
  brep->addWire(bad);
  p->addBrep(brep);
  write(p);
  const jtread::Element* node = part();
  ASSERT_NE(nullptr, node);
  EXPECT_EQ("", file_.lateLoaded(node->id, "JT_LLPROP_JTBREP"));
  const jtread::WireframeSegment* w = wiresOf(node);
  ASSERT_NE(nullptr, w);
  EXPECT_EQ(2, w->edgeCount);
  EXPECT_EQ(2, w->curveCount);
  EXPECT_EQ(2, w->tagCounter);
  EXPECT_EQ(114, w->endId);
  ASSERT_EQ(2u, w->curves.size());
  std::vector<double> mid = w->curves[0].evaluate(0.5);
  EXPECT_LT(distance(mid, Vec{1.5, 2, 0}), 1e-12);
  const jtread::Nurbs& c = w->curves[1];
  EXPECT_EQ(3, c.degree);
  ASSERT_EQ(9u, c.knots.size());
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(k[i], c.knots[static_cast<size_t>(i)]);
  EXPECT_EQ(1, infoFaultsMentioning("1 wires left out of the wireframe segment"));
}

TEST_F(JtBrepSegmentTest, EmptyBrepWritesNoSegment) {
  JtkPart* p = JtkEntityFactory::createPart("empty");
  p->addBrep(JtkEntityFactory::createBrep());
  JtkTriStripSet* tri = JtkEntityFactory::createTriStripSet(0, 0, 0);
  const float t[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  tri->addPrimitive(t, 3, nullptr, 0, nullptr, 0, nullptr, 0);
  p->addShape(tri);
  write(p);
  EXPECT_TRUE(file_.breps.empty());
  EXPECT_TRUE(file_.wireframes.empty());
  EXPECT_EQ(1, infoFaultsMentioning("JT B-rep left out"));
}

}  // namespace
