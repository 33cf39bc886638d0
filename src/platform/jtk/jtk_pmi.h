// PMI classes of the JT toolkit layer. Every PMI entity belongs to the part
// it was made on (JtkEntityFactory::createPMI). The entities keep in memory
// what the PMI writer gives them: the common calls (id, name, attribute
// properties, visual frame, text and polylines) as fields, and each
// kind-specific setting as a recorded setting (name, numbers, text,
// visibility). The file writer does not write a PMI segment yet.
#ifndef KW_PLATFORM_JTK_JTK_PMI_H
#define KW_PLATFORM_JTK_JTK_PMI_H

#include <memory>
#include <string>
#include <vector>

#include "platform/jtk/jtk_entity.h"
#include "platform/jtk/jtk_hierarchy.h"

typedef int JtkPMIPropertyVisibility;  // 0 hidden, 1 shown, as the writers pass
typedef int JtkPMILineStyle;           // line style code
typedef int JtkPMITextLineThickness;   // text line thickness code

// A reference to a PMI entity or geometry: an entity id and type, and the
// node path (links) to the node that holds it.
class JtkPMIReference : public JtkReference {
 public:
  JtkPMIReference() = default;
  void setEntityId(int id) { entityId_ = id; }
  void setEntityType(int type) { entityType_ = type; }
  int getEntityId() const { return entityId_; }
  int getEntityType() const { return entityType_; }
  void clear();

 private:
  int entityId_ = -1;    // entity id, -1 when none
  int entityType_ = -1;  // entity type, -1 when none
};

// One kind-specific setting as the writer gave it.
struct JtkPMISetting {
  std::string name;              // name of the setter
  std::vector<double> numbers;   // numeric arguments
  std::string text;              // text argument, empty when none
  int visibility = 0;            // the trailing JtkPMIPropertyVisibility
};

class JtkPMIEntity : public JtkEntity {
 public:
  JtkPMIEntity(int kind, JtkUnitHierarchy* owner) : JtkEntity(kind), owner_(owner) {}
  int setId(int id) { id_ = id; return 1; }
  int getId() const { return id_; }
  int setName(const JtkString& name) { name_ = name; return 1; }
  const JtkString& getName() const { return name_; }
  int getCadType() const { return typeID(); }
  JtkUnitHierarchy* getOwner() const { return owner_; }
  // 1 when the entity has an id; the toolkit's own checks of PMI content are
  // not made here.
  int validate() const { return id_ >= 0 ? 1 : 0; }
  int numProperties() const { return static_cast<int>(attrs_.size()); }
  // Records a kind-specific setting; returns 1.
  int record(const char* name, std::vector<double> numbers, const JtkString& text = JtkString(),
             JtkPMIPropertyVisibility vis = 0);
  const std::vector<JtkPMISetting>& settings() const { return settings_; }
  // Named text properties (JtkPMIGenericEntity::addAttrProperty).
  const std::vector<std::pair<JtkString, JtkString>>& attrProperties() const { return attrs_; }

 protected:
  std::vector<std::pair<JtkString, JtkString>> attrs_;  // name, value
  std::vector<int> attrFlags_;                          // flag of each attribute property

 private:
  JtkUnitHierarchy* owner_;              // part the entity belongs to
  int id_ = -1;                          // writer's PMI id, -1 before setId
  JtkString name_;                       // entity name
  std::vector<JtkPMISetting> settings_;  // kind-specific settings in call order
};

class JtkPMIGenericEntity : public JtkPMIEntity {
 public:
  using JtkPMIEntity::JtkPMIEntity;
  int addAttrProperty(const JtkString& name, const JtkString& value, int flag);
};

class JtkPMIVisualEntity : public JtkPMIGenericEntity {
 public:
  using JtkPMIGenericEntity::JtkPMIGenericEntity;
  // Frame of the drawable form: origin, a point on x, a point on y.
  int setVisualFrame(const double* origin, const double* xPoint, const double* yPoint);
  int setVisualTextHeight(float height) { textHeight_ = height; return 1; }
  // Polylines: points (3 floats each, count points) and the point count of
  // each polyline (lineCount of them).
  int setVisualPolylines(const float* points, int count, const int* lengths, int lineCount);
  // Polygon data: triangles' points (3 floats each).
  int setVisualPolygonData(const float* points, int count);
  int addVisualTextData(const JtkString& text);
  int setShowFlatToScreenOnly(int on) { flatToScreen_ = on; return 1; }
  const double* visualFrame() const { return frame_; }
  float visualTextHeight() const { return textHeight_; }
  const std::vector<float>& visualPolylinePoints() const { return polyPoints_; }
  const std::vector<int>& visualPolylineLengths() const { return polyLengths_; }
  const std::vector<JtkString>& visualTexts() const { return texts_; }

 private:
  double frame_[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};  // origin, x point, y point
  float textHeight_ = 0.0f;                        // text height
  std::vector<float> polyPoints_;                  // polyline points
  std::vector<int> polyLengths_;                   // points per polyline
  std::vector<float> polygonPoints_;               // polygon triangle points
  std::vector<JtkString> texts_;                   // visual texts
  int flatToScreen_ = 0;                           // shown flat to screen only
};

class JtkPMIAnnotationOutline : public JtkEntity {
 public:
  JtkPMIAnnotationOutline() : JtkEntity(JtkNONE) {}
  int setType(int type, JtkPMIPropertyVisibility vis = 0) { type_ = type; vis_ = vis; return 1; }
  int getType() const { return type_; }

 private:
  int type_ = 0;  // outline (frame) type
  int vis_ = 0;   // visibility of the setting
};

class JtkPMIText : public JtkEntity {
 public:
  JtkPMIText() : JtkEntity(JtkNONE) {}
  int setName(const JtkString& name, JtkPMIPropertyVisibility vis = 0) { name_ = name; vis_ = vis; return 1; }
  const JtkString& getName() const { return name_; }
  int addItem(const JtkString& text);  // index of the new item
  int setItemFormat(int item, int format);
  int numItems() const { return static_cast<int>(items_.size()); }
  JtkPMIAnnotationOutline* addOutline();

 private:
  JtkString name_;                                  // text name
  int vis_ = 0;                                     // visibility of the name
  std::vector<JtkString> items_;                    // text items
  std::vector<int> formats_;                        // format of each item
  std::vector<JtkPMIAnnotationOutline*> outlines_;  // outlines of the text
};

class JtkPMIAnnotation : public JtkPMIVisualEntity {
 public:
  using JtkPMIVisualEntity::JtkPMIVisualEntity;
  int setAccountabilityId(int id, JtkPMIPropertyVisibility vis = 0);
  JtkPMIAnnotationOutline* addOutline();
  int numOutlines() const { return static_cast<int>(outlines_.size()); }
  int addLeader();  // index of the new leader
  int numLeaders() const { return leaders_; }
  int setLeaderReference(int leader, const JtkPMIReference& reference, JtkPMIPropertyVisibility vis = 0);
  int setBlanked(int on, JtkPMIPropertyVisibility vis = 0);
  int setBold(int on, JtkPMIPropertyVisibility vis = 0);
  int setItalic(int on, JtkPMIPropertyVisibility vis = 0);
  const std::vector<std::pair<int, JtkPMIReference>>& leaderReferences() const { return leaderRefs_; }

 private:
  std::vector<JtkPMIAnnotationOutline*> outlines_;          // outlines
  int leaders_ = 0;                                         // leader count
  std::vector<std::pair<int, JtkPMIReference>> leaderRefs_; // leader index, reference
};

class JtkPMIDimension : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  int setBasic(int on, JtkPMIPropertyVisibility vis = 0) { return record("setBasic", {double(on)}, JtkString(), vis); }
  int setProjected(int on, JtkPMIPropertyVisibility vis = 0) { return record("setProjected", {double(on)}, JtkString(), vis); }
  int setDocumentation(int on, JtkPMIPropertyVisibility vis = 0) { return record("setDocumentation", {double(on)}, JtkString(), vis); }
  int setIsReference(int on, JtkPMIPropertyVisibility vis = 0) { return record("setIsReference", {double(on)}, JtkString(), vis); }
  JtkPMIText* addDimensionText();
  int numDimensionTexts() const { return static_cast<int>(texts_.size()); }

 private:
  std::vector<JtkPMIText*> texts_;  // dimension texts
};

class JtkPMINote : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  int setIdentifier(const JtkString& id, JtkPMIPropertyVisibility vis = 0) { return record("setIdentifier", {}, id, vis); }
  int setRevision(const JtkString& rev, JtkPMIPropertyVisibility vis = 0) { return record("setRevision", {}, rev, vis); }
  // With null: makes a new text and hands it back; with a text: adds it.
  JtkPMIText* addText(JtkPMIText* text);
  int numTexts() const { return static_cast<int>(texts_.size()); }

 private:
  std::vector<JtkPMIText*> texts_;  // texts added
};

class JtkPMIDatumFeatureSymbol : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  int setIndividuallyApplied(int on, JtkPMIPropertyVisibility vis = 0) { return record("setIndividuallyApplied", {double(on)}, JtkString(), vis); }
  int setLabel(const JtkString& label, JtkPMIPropertyVisibility vis = 0) { return record("setLabel", {}, label, vis); }
};

class JtkPMIDatumTarget : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  int setMovable(int on, JtkPMIPropertyVisibility vis = 0) { return record("setMovable", {double(on)}, JtkString(), vis); }
  int setLabel(const JtkString& label, JtkPMIPropertyVisibility vis = 0) { return record("setLabel", {}, label, vis); }
};

class JtkPMIFeatureControlFrame : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  int setAllAround(int on, JtkPMIPropertyVisibility vis = 0) { return record("setAllAround", {double(on)}, JtkString(), vis); }
};

class JtkPMISurfaceFinish : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  int setStandard(int standard, JtkPMIPropertyVisibility vis = 0) { return record("setStandard", {double(standard)}, JtkString(), vis); }
};

class JtkPMISpotWeld : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
};

class JtkPMILineWeld : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
};

class JtkPMIReferencePoint : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
};

class JtkPMICoordinateSystem : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
};

class JtkPMIModelView : public JtkPMIGenericEntity {
 public:
  using JtkPMIGenericEntity::JtkPMIGenericEntity;
};

class JtkPMIViewSet : public JtkPMIGenericEntity {
 public:
  using JtkPMIGenericEntity::JtkPMIGenericEntity;
  int addModelView(JtkPMIModelView* view);
  int numModelViews() const { return static_cast<int>(views_.size()); }

 private:
  std::vector<JtkPMIModelView*> views_;  // views in the set
};

class JtkPMISection : public JtkPMIGenericEntity {
 public:
  using JtkPMIGenericEntity::JtkPMIGenericEntity;
  int setPosition(const double* point, JtkPMIPropertyVisibility vis = 0);
  int setNormal(const double* direction, JtkPMIPropertyVisibility vis = 0);
};

class JtkPMIDesignGroup : public JtkPMIGenericEntity {
 public:
  using JtkPMIGenericEntity::JtkPMIGenericEntity;
  // Adds a member: entity id, entity type, node path text and a kind.
  int addEntity(int id, int entityType, const JtkString& path, int kind);
  int numEntities() const { return static_cast<int>(members_.size()); }

 private:
  struct Member {
    int id;          // entity id
    int type;        // entity type
    JtkString path;  // node path text
    int kind;        // member kind
  };
  std::vector<Member> members_;  // members in order
};

// A glyph (dimension 2 or 3) made with JtkEntityFactory::createGlyph.
class JtkPMIPolygonGlyph : public JtkEntity {
 public:
  explicit JtkPMIPolygonGlyph(int dimension) : JtkEntity(JtkPMI_GLYPH), dimension_(dimension) {}
  int getDimension() const { return dimension_; }
  int setPolygonData(const float* points, int count);

 private:
  int dimension_;              // 2 or 3
  std::vector<float> points_;  // polygon points, dimension floats each
};

// Makes the PMI entity of a kind on a part (JtkEntityFactory::createPMI).
JtkPMIEntity* jtkMakePMI(int kind, JtkUnitHierarchy* part);

#endif
