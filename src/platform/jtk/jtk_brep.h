// Exact geometry of the JT toolkit layer: B-rep topology (B-rep, region,
// shell, face, loop, coedge, edge), NURBS curves and surfaces, wires, and the
// XT (Parasolid) unit setting. Everything here is kept in memory with what
// the writers give it; the file writer writes the regions and the wires as
// the JT B-rep and wireframe segments of the part (jt_brep_segments.h).
#ifndef KW_PLATFORM_JTK_JTK_BREP_H
#define KW_PLATFORM_JTK_JTK_BREP_H

#include <vector>

#include "platform/jtk/jtk_entity.h"

// A NURBS curve in model space (dimension 3, or 4 when rational) or in the
// (u, v) space of a face (dimension 2, or 3 when rational).
class JtkNURBSCurve : public JtkEntity {
 public:
  JtkNURBSCurve(int type, int degree, int numControlPoints)
      : JtkEntity(type), degree_(degree), count_(numControlPoints) {}
  int getDegree() const { return degree_; }
  int numControlPoints() const { return count_; }
  // Knots: control points + degree + 1 values. Returns 1, or 0 when the
  // count does not match or the knots are null.
  int setKnotVector(const double* knots, int count);
  // Control points of the given dimension, count of them. Returns 1, or 0.
  int setControlPoints(const double* points, int count, int dimension);
  const std::vector<double>& knots() const { return knots_; }
  const std::vector<double>& controlPoints() const { return points_; }
  int getDimension() const { return dimension_; }
  void setKind(int kind) { kind_ = kind; }  // curve-kind code (line, arc, ...)
  int getKind() const { return kind_; }
  // Further toolkit setting of the curve (8 on degenerate edges; 0 none).
  void setSetting(int setting) { setting_ = setting; }
  int getSetting() const { return setting_; }

 private:
  int degree_;                  // polynomial degree
  int count_;                   // control point count
  int dimension_ = 0;           // values per control point
  int kind_ = 0;                // curve-kind code given by the writer
  int setting_ = 0;             // further toolkit setting, 0 none
  std::vector<double> knots_;   // knot vector
  std::vector<double> points_;  // control points, dimension values each
};

class JtkXYZCurve : public JtkNURBSCurve {
 public:
  JtkXYZCurve(int degree, int count) : JtkNURBSCurve(JtkXYZCURVE, degree, count) {}
};

class JtkUVCurve : public JtkNURBSCurve {
 public:
  JtkUVCurve(int degree, int count) : JtkNURBSCurve(JtkUVCURVE, degree, count) {}
};

class JtkNURBSSurface : public JtkEntity {
 public:
  JtkNURBSSurface(int degreeU, int degreeV, int countU, int countV)
      : JtkEntity(JtkNURBSSURFACE), degU_(degreeU), degV_(degreeV), nU_(countU), nV_(countV) {}
  int setKnotVectors(const double* knotsU, int countU, const double* knotsV, int countV);
  int setControlPoints(const double* points, int count, int dimension);
  int getDegreeU() const { return degU_; }
  int getDegreeV() const { return degV_; }
  int numControlPointsU() const { return nU_; }
  int numControlPointsV() const { return nV_; }
  const std::vector<double>& knotsU() const { return knotsU_; }
  const std::vector<double>& knotsV() const { return knotsV_; }
  const std::vector<double>& controlPoints() const { return points_; }
  int getDimension() const { return dimension_; }

 private:
  int degU_, degV_;              // degrees in u and v
  int nU_, nV_;                  // control point counts in u and v
  int dimension_ = 0;            // values per control point (3 or 4)
  std::vector<double> knotsU_;   // u knots
  std::vector<double> knotsV_;   // v knots
  std::vector<double> points_;   // control points, u fastest
};

class JtkEdge : public JtkEntity {
 public:
  explicit JtkEdge(int id) : JtkEntity(JtkEDGE), id_(id) {}
  int getId() const { return id_; }
  int setCurve(JtkXYZCurve* curve);
  JtkXYZCurve* getCurve() const { return curve_; }

 private:
  int id_;                        // edge id (-1 when none)
  JtkXYZCurve* curve_ = nullptr;  // edge curve, may be null (degenerate edge)
};

class JtkCoedge : public JtkEntity {
 public:
  explicit JtkCoedge(int id) : JtkEntity(JtkCOEDGE), id_(id) {}
  int setEdge(JtkEdge* edge, int sense = 1);
  int setUVCurve(JtkUVCurve* curve);
  void setSense(int sense) { sense_ = sense; }
  JtkEdge* getEdge() const { return edge_; }
  JtkUVCurve* getUVCurve() const { return uv_; }
  int getSense() const { return sense_; }

 private:
  int id_;                     // coedge id (-1 when none)
  JtkEdge* edge_ = nullptr;    // its edge
  JtkUVCurve* uv_ = nullptr;   // its curve in the face's (u, v) space
  int sense_ = 1;              // 1 along the edge, 0 or -1 against it
};

class JtkLoop : public JtkEntity {
 public:
  explicit JtkLoop(int id) : JtkEntity(JtkLOOP), id_(id) {}
  int addCoedge(JtkCoedge* coedge);
  int numCoedges() const { return static_cast<int>(coedges_.size()); }
  JtkCoedge* getCoedge(int index) const;

 private:
  int id_;                            // loop id (-1 when none)
  std::vector<JtkCoedge*> coedges_;   // coedges in order
};

class JtkFace : public JtkEntity {
 public:
  explicit JtkFace(int id) : JtkEntity(JtkFACE), id_(id) {}
  int getId() const { return id_; }
  int addLoop(JtkLoop* loop, int loopType = 0);  // loop type: 2 inner (a hole), any other outer
  int numLoops() const { return static_cast<int>(loops_.size()); }
  JtkLoop* getLoop(int index) const;
  int getLoopType(int index) const;
  int setSurface(JtkNURBSSurface* surface);
  JtkNURBSSurface* getSurface() const { return surface_; }
  void reverse() { reversed_ = !reversed_; }
  int isReversed() const { return reversed_ ? 1 : 0; }
  int attachMaterial(JtkMaterial* material);
  JtkMaterial* getMaterial() const { return material_; }

 private:
  int id_;                              // face id (-1 when none)
  std::vector<JtkLoop*> loops_;         // loops in order
  std::vector<int> loopTypes_;          // type of each loop
  JtkNURBSSurface* surface_ = nullptr;  // face surface
  bool reversed_ = false;               // face normal against the surface's
  JtkMaterial* material_ = nullptr;     // face material, may be null
};

class JtkShell : public JtkEntity {
 public:
  explicit JtkShell(int id) : JtkEntity(JtkSHELL), id_(id) {}
  int addFace(JtkFace* face);
  int numFaces() const { return static_cast<int>(faces_.size()); }
  JtkFace* getFace(int index) const;

 private:
  int id_;                      // shell id (-1 when none)
  std::vector<JtkFace*> faces_; // faces in order
};

class JtkRegion : public JtkEntity {
 public:
  explicit JtkRegion(int id) : JtkEntity(JtkREGION), id_(id) {}
  int addShell(JtkShell* shell);
  int numShells() const { return static_cast<int>(shells_.size()); }
  JtkShell* getShell(int index) const;

 private:
  int id_;                        // region id (-1 when none)
  std::vector<JtkShell*> shells_; // shells in order
};

class JtkWire : public JtkEntity {
 public:
  explicit JtkWire(int id) : JtkEntity(JtkWIRE), id_(id) {}
  int getId() const { return id_; }
  int setCurve(JtkXYZCurve* curve);
  JtkXYZCurve* getCurve() const { return curve_; }
  int attachMaterial(JtkMaterial* material);
  JtkMaterial* getMaterial() const { return material_; }
  void setLineStyle(int style, int widthCode = 0, float width = 0.0f);
  int getLineStyle() const { return style_; }
  int getLineWidthCode() const { return widthCode_; }
  float getLineWidth() const { return width_; }

 private:
  int id_;                          // wire id (GCO id of its curve)
  JtkXYZCurve* curve_ = nullptr;    // wire curve
  JtkMaterial* material_ = nullptr; // wire material, may be null
  int style_ = 0;                   // line style code
  int widthCode_ = 0;               // line width code
  float width_ = 0.0f;              // line width
};

class JtkBrep : public JtkEntity {
 public:
  explicit JtkBrep(int id) : JtkEntity(JtkBREP), id_(id) {}
  int addRegion(JtkRegion* region);
  int numRegions() const { return static_cast<int>(regions_.size()); }
  JtkRegion* getRegion(int index) const;
  int addWire(JtkWire* wire);
  int numWires() const { return static_cast<int>(wires_.size()); }
  JtkWire* getWire(int index) const;
  // Number of entities of a type in the B-rep: regions, shells, faces,
  // loops, coedges, edges (distinct) and wires.
  int numEntities(int type) const;

 private:
  int id_;                          // B-rep id (-1 when none)
  std::vector<JtkRegion*> regions_; // regions in order
  std::vector<JtkWire*> wires_;     // wires in order
};

// Unit setting of the XT (Parasolid) bodies written into JT parts.
class JtkXTEntityFactory {
 public:
  static int setUnits(int units);  // records the unit code; returns 1
  static int getUnits();           // the last code set, 0 before any
};

#endif
