// B-rep topology, NURBS geometry and wires kept in memory (see jtk_brep.h).
#include "platform/jtk/jtk_brep.h"

#include <set>

namespace {

// One value for the whole process, not one per part or B-rep: a later setUnits replaces the code
// for every reader after it.
int xtUnits = 0;  // last unit code given to JtkXTEntityFactory::setUnits

// Serves the indexed getters below. The add methods refuse null, so a null from such a getter
// means the index was out of range.
template <class T>
T* itemAt(const std::vector<T*>& items, int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
  return items[static_cast<size_t>(index)];
}

}  // namespace

int JtkNURBSCurve::setKnotVector(const double* knots, int count) {
  // A cubic curve with 4 control points takes exactly 4 + 3 + 1 = 8 knots. The check comes before
  // the copy, so a refused call keeps the earlier knots.
  if (!knots || count != count_ + degree_ + 1 || count_ < 1 || degree_ < 1) return 0;
  knots_.assign(knots, knots + count);
  return 1;
}

int JtkNURBSCurve::setControlPoints(const double* points, int count, int dimension) {
  // count is in points, not doubles: 4 points of dimension 3 read 12 values from the array.
  if (!points || count != count_ || dimension < 2 || dimension > 4) return 0;
  points_.assign(points, points + static_cast<size_t>(count) * static_cast<size_t>(dimension));
  dimension_ = dimension;
  return 1;
}

int JtkNURBSSurface::setKnotVectors(const double* knotsU, int countU, const double* knotsV, int countV) {
  // Both directions are checked before either is stored, so a wrong v count cannot leave new u
  // knots beside old v knots.
  if (!knotsU || !knotsV || countU != nU_ + degU_ + 1 || countV != nV_ + degV_ + 1 || nU_ < 1 || nV_ < 1)
    return 0;
  knotsU_.assign(knotsU, knotsU + countU);
  knotsV_.assign(knotsV, knotsV + countV);
  return 1;
}

int JtkNURBSSurface::setControlPoints(const double* points, int count, int dimension) {
  // count is the whole grid: 4 by 2 control points need count 8, and with dimension 4 that reads
  // 32 doubles. With u fastest, point (1, 1) then starts at value (1 * 4 + 1) * 4 = 20.
  if (!points || count != nU_ * nV_ || dimension < 3 || dimension > 4) return 0;
  points_.assign(points, points + static_cast<size_t>(count) * static_cast<size_t>(dimension));
  dimension_ = dimension;
  return 1;
}

// Keeps the pointer without owning the curve. Null is refused, so a curve can be replaced but not
// removed; a degenerate edge simply never gets this call.
int JtkEdge::setCurve(JtkXYZCurve* curve) {
  if (!curve) return 0;
  curve_ = curve;
  return 1;
}

// Overwrites the sense too: setSense(0) followed by setEdge(e) ends with the default 1, so call
// setSense afterwards or pass the sense here.
int JtkCoedge::setEdge(JtkEdge* edge, int sense) {
  if (!edge) return 0;
  edge_ = edge;
  sense_ = sense;
  return 1;
}

int JtkCoedge::setUVCurve(JtkUVCurve* curve) {
  if (!curve) return 0;
  uv_ = curve;
  return 1;
}

int JtkLoop::addCoedge(JtkCoedge* coedge) {
  if (!coedge) return 0;
  coedges_.push_back(coedge);
  return 1;
}

JtkCoedge* JtkLoop::getCoedge(int index) const { return itemAt(coedges_, index); }

int JtkFace::addLoop(JtkLoop* loop, int loopType) {
  if (!loop) return 0;
  // The two lists grow together, since getLoopType checks its index against the loops and then
  // reads the types.
  loops_.push_back(loop);
  loopTypes_.push_back(loopType);
  return 1;
}

JtkLoop* JtkFace::getLoop(int index) const { return itemAt(loops_, index); }

int JtkFace::getLoopType(int index) const {
  if (index < 0 || index >= numLoops()) return -1;
  return loopTypes_[static_cast<size_t>(index)];
}

int JtkFace::setSurface(JtkNURBSSurface* surface) {
  if (!surface) return 0;
  surface_ = surface;
  return 1;
}

int JtkFace::attachMaterial(JtkMaterial* material) {
  if (!material) return 0;
  material_ = material;
  return 1;
}

int JtkShell::addFace(JtkFace* face) {
  if (!face) return 0;
  faces_.push_back(face);
  return 1;
}

JtkFace* JtkShell::getFace(int index) const { return itemAt(faces_, index); }

int JtkRegion::addShell(JtkShell* shell) {
  if (!shell) return 0;
  shells_.push_back(shell);
  return 1;
}

JtkShell* JtkRegion::getShell(int index) const { return itemAt(shells_, index); }

int JtkWire::setCurve(JtkXYZCurve* curve) {
  if (!curve) return 0;
  curve_ = curve;
  return 1;
}

int JtkWire::attachMaterial(JtkMaterial* material) {
  if (!material) return 0;
  material_ = material;
  return 1;
}

// Replaces all three values: a call with only a style puts the width code and width back to 0.
void JtkWire::setLineStyle(int style, int widthCode, float width) {
  style_ = style;
  widthCode_ = widthCode;
  width_ = width;
}

int JtkBrep::addRegion(JtkRegion* region) {
  if (!region) return 0;
  regions_.push_back(region);
  return 1;
}

JtkRegion* JtkBrep::getRegion(int index) const { return itemAt(regions_, index); }

int JtkBrep::addWire(JtkWire* wire) {
  if (!wire) return 0;
  wires_.push_back(wire);
  return 1;
}

JtkWire* JtkBrep::getWire(int index) const { return itemAt(wires_, index); }

int JtkBrep::numEntities(int type) const {
  if (type == JtkREGION) return numRegions();
  if (type == JtkWIRE) return numWires();
  int shells = 0, faces = 0, loops = 0, coedges = 0;
  // Edges are told apart by object, not by id. A closed box whose neighbouring faces share their
  // JtkEdge objects has 6 * 4 = 24 coedges but 12 edges.
  std::set<const JtkEdge*> edges;
  for (const JtkRegion* r : regions_) {
    for (int s = 0; s < r->numShells(); ++s) {
      const JtkShell* shell = r->getShell(s);
      ++shells;
      for (int f = 0; f < shell->numFaces(); ++f) {
        const JtkFace* face = shell->getFace(f);
        ++faces;
        for (int l = 0; l < face->numLoops(); ++l) {
          const JtkLoop* loop = face->getLoop(l);
          ++loops;
          for (int c = 0; c < loop->numCoedges(); ++c) {
            ++coedges;
            // A coedge with no edge yet still counts as a coedge, but its null must stay out of
            // the set or it would add one edge.
            if (loop->getCoedge(c)->getEdge()) edges.insert(loop->getCoedge(c)->getEdge());
          }
        }
      }
    }
  }
  switch (type) {
    case JtkSHELL: return shells;
    case JtkFACE: return faces;
    case JtkLOOP: return loops;
    case JtkCOEDGE: return coedges;
    case JtkEDGE: return static_cast<int>(edges.size());
    default: return 0;
  }
}

// Takes any code unchecked, so the 1 returned says only that it was recorded.
int JtkXTEntityFactory::setUnits(int units) {
  xtUnits = units;
  return 1;
}

int JtkXTEntityFactory::getUnits() { return xtUnits; }
