// Shapes of the JT toolkit layer: tri-strip, polygon, line-strip, point and
// cylinder sets, the vertex pool, and the tessellation groups that tie a
// shape's primitives to faces.
//
// A shape keeps its primitives in flat arrays (3 floats a vertex), so a part
// of a million triangles costs little more than its vertex data. A shape
// may instead keep shared vertices and, per primitive vertex, the index of
// its shared vertex (an indexed shape: triangles cut from facets share the
// facets' points), so that a point used by several triangles is held once;
// the writer looks each vertex up while it streams the records. As long as
// every primitive comes with one normal for all its vertices (the facets of
// a facetted solid), the shape keeps that one normal per primitive, and
// neighbouring primitives of the same normal (the triangles of one facet)
// share one copy; the writer gives it to each vertex of the primitive.
// Primitive starts are kept only once primitives of different vertex counts
// come, and colour offsets only once some primitive comes with colours. The file
// writer writes tri-strip sets and polygon sets (each polygon as one strip)
// as JT tri-strip set shapes, line-strip sets as polyline sets, point sets as
// point sets and cylinder sets as primitive sets of cylinders.
//
// Binding codes (JtkBinding): 0 none, 1 per vertex, 2 per primitive, 3 per
// shape. Counts passed with the data count items: vertices and normals of 3
// floats, colours of 3 floats, texture coordinates of 2 floats.
#ifndef KW_PLATFORM_JTK_JTK_SHAPE_H
#define KW_PLATFORM_JTK_JTK_SHAPE_H

#include <cstdint>
#include <vector>

#include "platform/jtk/jtk_entity.h"

class JtkVertexPool;

class JtkShape : public JtkEntity {
 public:
  JtkShape(int type, int normalBinding, int colourBinding, int textureBinding, int flagBinding);

  void getBindings(int& normal, int& colour, int& texture) const;
  int getVertexFlagBinding() const { return flagBinding_; }
  int attachMaterial(JtkMaterial* material);  // 1, or 0 for null
  JtkMaterial* getMaterial() const { return material_; }
  int addTexImage(JtkTexImage* image);         // kept in memory only
  int numTexImages() const { return static_cast<int>(images_.size()); }
  JtkTexImage* getTexImage(int index) const;
  // Line style (line-strip sets and wires): style code, width code, width.
  void setLineStyle(int style, int widthCode = 0, float width = 0.0f);
  int getLineStyle() const { return lineStyle_; }
  float getLineWidth() const { return lineWidth_; }
  int getLineWidthCode() const { return lineWidthCode_; }

  // Adds one primitive (a strip, polygon, line strip or point group):
  // vertices (count), normals (normalCount: 0, 1 or count), colours
  // (colourCount), texture coordinates (texCount) and a texture channel
  // (accepted for the toolkit's signature; the file has no place for it).
  // Returns 1, or 0 when the data is refused (no vertices, too few for the
  // kind, counts that do not fit, or more data than a JT file can index).
  int addPrimitive(const float* vertices, int count, const float* normals, int normalCount,
                   const float* colours, int colourCount, const float* texCoords, int texCount,
                   int channel = 0);
  // The same with one vertex flag per vertex (flagCount equal to count).
  int addPrimitive(const float* vertices, int count, const int* flags, int flagCount,
                   const float* normals, int normalCount, const float* colours, int colourCount,
                   const float* texCoords, int texCount, int channel = 0);
  // Makes room for vertices more vertices and primitives more primitives
  // (with one normal each while the shape keeps its normals per vertex, when
  // it has a normal binding), so that a shape whose size is known grows once
  // instead of by doubling. On an indexed shape the vertices are indices.
  void reserve(size_t vertices, size_t primitives);
  // A strip of vertex-pool indices (shapes made on a pool).
  int addPrimitive(const int* poolIndices, int count);

  // Indexed shapes. A shape is indexed once a shared vertex is added to it
  // while it has no primitives; an indexed shape takes primitives only
  // through addIndexedPrimitive, any other only through addPrimitive.
  // Makes room for shared more shared vertices.
  void reserveShared(size_t shared);
  // Adds a shared vertex (3 floats). Returns its index, or -1 when refused
  // (no data, a shape with primitives of its own vertices, or more vertices
  // than a JT file can index).
  int addSharedVertex(const float* vertex);
  // Adds one primitive whose count vertices are the shared vertices of
  // indices, with normals (normalCount 0, 1 or count) and colours as
  // addPrimitive takes them. Returns 1, or 0 when refused (an index outside
  // the shared vertices, a shape that is not indexed, or as addPrimitive).
  int addIndexedPrimitive(const int* indices, int count, const float* normals, int normalCount,
                          const float* colours, int colourCount);
  bool isIndexed() const { return indexed_; }
  int numSharedVertices() const { return static_cast<int>(shared_.size() / 3); }

  int numPrimitives() const { return primitives_; }
  int numVertices() const {
    return static_cast<int>(indexed_ ? corners_.size() : positions_.size() / 3);
  }
  // Primitive i spans vertices [primitiveStart(i), primitiveStart(i + 1)).
  int primitiveStart(int index) const;
  // Position of vertex `vertex` (a shape-wide vertex index, 3 floats);
  // vertex must lie in [0, numVertices()).
  const float* position(int vertex) const {
    return indexed_ ? shared_.data() + 3 * static_cast<size_t>(corners_[static_cast<size_t>(vertex)])
                    : positions_.data() + 3 * static_cast<size_t>(vertex);
  }
  // x, y, z of every vertex in order. An indexed shape lays them out when
  // asked (and keeps that copy until a primitive is added): writers use
  // position() instead.
  const std::vector<float>& positions() const;
  // The normals: one per primitive when normalsPerPrimitive(), else one per
  // vertex (as long as positions); empty when the shape has none or some
  // primitive came without normals. Normals kept per primitive are laid out
  // when asked (and that copy kept until a primitive is added): writers use
  // normal() instead.
  const std::vector<float>& normals() const;
  bool normalsPerPrimitive() const { return normalsPerPrimitive_; }
  bool hasNormals() const { return normalsPerPrimitive_ ? !runFirst_.empty() : !normals_.empty(); }
  // Normal of vertex `vertex` (a shape-wide vertex index) of primitive
  // `primitive` (3 floats), or null when the shape keeps no normals.
  // Looking the primitives up in order is fastest.
  const float* normal(int primitive, int vertex) const;
  const std::vector<float>& colours() const { return colours_; }
  // Colours given with primitive i: their count, and the first of them
  // (3 floats each) or null when none came with it.
  int primitiveColourCount(int index) const;
  const float* primitiveColours(int index) const;
  const std::vector<float>& texCoords() const { return texCoords_; }
  const std::vector<int>& vertexFlags() const { return flags_; }
  void setVertexPool(JtkVertexPool* pool) { pool_ = pool; }
  JtkVertexPool* getVertexPool() const { return pool_; }

 protected:
  int minimumVertices() const;  // fewest vertices a primitive of this kind may have

 private:
  int normalBinding_;           // JtkBinding of normals
  int colourBinding_;           // JtkBinding of colours
  int textureBinding_;          // JtkBinding of texture coordinates
  int flagBinding_;             // binding of vertex flags (0 none)
  JtkMaterial* material_ = nullptr;    // attached material, may be null
  std::vector<JtkTexImage*> images_;   // attached texture images
  int lineStyle_ = 0;           // line style code
  int lineWidthCode_ = 0;       // line width code
  float lineWidth_ = 0.0f;      // line width
  JtkVertexPool* pool_ = nullptr;      // pool of a pool-indexed shape, may be null
  std::vector<float> positions_;       // x, y, z per vertex (a shape that is not indexed)
  bool indexed_ = false;               // vertices are indices of shared vertices
  std::vector<float> shared_;          // x, y, z per shared vertex (indexed shape)
  std::vector<int32_t> corners_;       // shared vertex of each vertex (indexed shape)
  // Normals kept per vertex (x, y, z each) once normalsPerPrimitive_ is off.
  std::vector<float> normals_;
  // Normals kept per primitive: runs of neighbouring primitives that came
  // with the same normal, by the first primitive of each run and the run's
  // normal (x, y, z).
  std::vector<int32_t> runFirst_;
  std::vector<float> runNormals_;
  mutable size_t lastRun_ = 0;         // run of the last normal() looked up
  bool normalsComplete_ = true;        // every primitive so far had normals
  bool normalsPerPrimitive_ = true;    // every primitive so far had one normal
  std::vector<float> colours_;         // r, g, b per colour, as given
  std::vector<float> texCoords_;       // u, v per coordinate, as given
  std::vector<int> flags_;             // vertex flags, one per vertex when given
  int primitives_ = 0;                 // primitives held
  // Vertices of every primitive while they all have the same count (0
  // before the first); starts_ holds the first vertex of each primitive,
  // then the end, once they differ (else it is empty).
  int uniformCount_ = 0;
  std::vector<int> starts_;
  // First colour of each primitive, then the end; empty while no primitive
  // came with colours.
  std::vector<size_t> colourStarts_;
  // Copies laid out for positions() and normals(); cleared as primitives come.
  mutable std::vector<float> laidPositions_;
  mutable std::vector<float> laidNormals_;

  // Checks the data of a primitive of count vertices (all but the
  // vertices themselves); true when it may be added.
  bool acceptsPrimitive(int count, const int* flags, int flagCount, const float* normals, int normalCount,
                        const float* colours, int colourCount, const float* texCoords, int texCount) const;
  // Records a primitive of count vertices whose vertices were just added
  // (first: the shape's vertex count before them).
  void recordPrimitive(size_t first, int count, const int* flags, int flagCount, const float* normals,
                       int normalCount, const float* colours, int colourCount, const float* texCoords,
                       int texCount);
  void normalsToVertices();            // one normal per primitive -> one per vertex
};

class JtkTriStripSet : public JtkShape {
 public:
  JtkTriStripSet(int normal, int colour, int texture, int flag = 0)
      : JtkShape(JtkTRISTRIPSET, normal, colour, texture, flag) {}
};

class JtkPolygonSet : public JtkShape {
 public:
  JtkPolygonSet(int normal, int colour, int texture)
      : JtkShape(JtkPOLYGONSET, normal, colour, texture, 0) {}
};

class JtkLineStripSet : public JtkShape {
 public:
  JtkLineStripSet(int normal, int colour, int texture)
      : JtkShape(JtkLINESTRIPSET, normal, colour, texture, 0) {}
};

class JtkPointSet : public JtkShape {
 public:
  JtkPointSet(int normal, int colour) : JtkShape(JtkPOINTSET, normal, colour, 0, 0) {}
};

// Cylinders and cones: origin, axis (not normalised) and two radii, with an
// optional colour. Written as a JT primitive set of cylinders.
class JtkCylinderSet : public JtkShape {
 public:
  JtkCylinderSet(int colourBinding, int otherBinding)
      : JtkShape(JtkCYLINDERSET, 0, colourBinding, 0, 0), otherBinding_(otherBinding) {}
  // origin (3 floats, originCount 3), axis and radii (5 floats, count 5),
  // colour (3 floats, colourCount 3, or null and 0). Returns 1, or 0.
  int addPrimitive(const float* origin, int originCount, const float* axisRadii, int axisCount,
                   const float* colour, int colourCount);
  int numCylinders() const { return static_cast<int>(cylinders_.size() / 11); }
  // Cylinder i: origin x, y, z, axis x, y, z, base radius, top radius, r, g, b
  // (colour -1 when none given).
  const std::vector<float>& cylinders() const { return cylinders_; }
  int getOtherBinding() const { return otherBinding_; }

 private:
  int otherBinding_;              // second binding given at creation
  std::vector<float> cylinders_;  // 11 floats per cylinder
};

// Shared vertices that pool-indexed strips refer to.
class JtkVertexPool : public JtkEntity {
 public:
  JtkVertexPool(int normalBinding, int colourBinding, const int* textureBindings /* 8 or null */);
  // Adds count vertices with their normals (normalCount 0 or count), a colour
  // (colourCount 0, 1 or count) and up to eight texture channels (kept).
  // Returns the pool index of the first vertex added, or -1 when refused.
  int addVertices(const float* vertices, int count, const float* normals, int normalCount,
                  const float* colours, int colourCount, const float* const* texChannels = nullptr,
                  const int* texCounts = nullptr);
  int numVertices() const { return static_cast<int>(positions_.size() / 3); }
  const float* position(int index) const;  // null outside the pool
  const float* normal(int index) const;    // null when the vertex has none
  const float* colour(int index) const;    // null when the vertex has none

 private:
  int normalBinding_;               // binding of normals
  int colourBinding_;               // binding of colours
  int textureBindings_[8];          // bindings of the texture channels
  std::vector<float> positions_;    // x, y, z per vertex
  std::vector<float> normals_;      // x, y, z per vertex (0 when none given)
  std::vector<char> hasNormal_;     // 1 when the vertex came with a normal
  std::vector<float> colours_;      // r, g, b per vertex (0 when none given)
  std::vector<char> hasColour_;     // 1 when the vertex came with a colour
  std::vector<float> texCoords_[8]; // u, v per vertex and channel, as given
};

// A group of primitive indices of one shape (one face of a facetted solid).
class JtkTessGroup : public JtkEntity {
 public:
  JtkTessGroup() : JtkEntity(JtkTESSGROUP) {}
  int setShape(JtkShape* shape);
  JtkShape* getShape() const { return shape_; }
  int addPrimitive(int index);  // 1, or 0 for a negative index
  const std::vector<int>& primitives() const { return primitives_; }

 private:
  JtkShape* shape_ = nullptr;   // shape whose primitives are grouped
  std::vector<int> primitives_; // primitive indices
};

class JtkPart;

// Tessellation groups applied together to a part. Kept in memory only.
class JtkTessAssociation : public JtkEntity {
 public:
  JtkTessAssociation() : JtkEntity(JtkTESSASSOCIATION) {}
  int addGroup(JtkTessGroup* group);
  int numGroups() const { return static_cast<int>(groups_.size()); }
  JtkTessGroup* getGroup(int index) const;
  // Records the association on the part; 1 when every group's shape is
  // attached to that part, else 0.
  int apply(JtkPart* part);

 private:
  std::vector<JtkTessGroup*> groups_;  // groups in order
};

#endif
