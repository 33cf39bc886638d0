// PMI entities kept in memory (see jtk_pmi.h).
#include "platform/jtk/jtk_pmi.h"

void JtkPMIReference::clear() {
  entityId_ = -1;
  entityType_ = -1;
  clearLinks();
}

int JtkPMIEntity::record(const char* name, std::vector<double> numbers, const JtkString& text,
                         JtkPMIPropertyVisibility vis) {
  JtkPMISetting s;
  s.name = name ? name : "";
  s.numbers = std::move(numbers);
  s.text = text.str();
  s.visibility = vis;
  settings_.push_back(std::move(s));
  return 1;
}

int JtkPMIGenericEntity::addAttrProperty(const JtkString& name, const JtkString& value, int flag) {
  if (name.isEmpty()) return 0;
  attrs_.emplace_back(name, value);
  attrFlags_.push_back(flag);
  return 1;
}

int JtkPMIVisualEntity::setVisualFrame(const double* origin, const double* xPoint, const double* yPoint) {
  if (!origin || !xPoint || !yPoint) return 0;
  for (int i = 0; i < 3; ++i) {
    frame_[i] = origin[i];
    frame_[3 + i] = xPoint[i];
    frame_[6 + i] = yPoint[i];
  }
  return 1;
}

int JtkPMIVisualEntity::setVisualPolylines(const float* points, int count, const int* lengths, int lineCount) {
  if (count < 0 || lineCount < 0 || (count > 0 && !points) || (lineCount > 0 && !lengths)) return 0;
  long total = 0;
  for (int i = 0; i < lineCount; ++i) {
    if (lengths[i] < 0) return 0;
    total += lengths[i];
  }
  if (total != count) return 0;
  polyPoints_.assign(points, points + 3 * static_cast<size_t>(count));
  polyLengths_.assign(lengths, lengths + lineCount);
  return 1;
}

int JtkPMIVisualEntity::setVisualPolygonData(const float* points, int count) {
  if (count < 0 || (count > 0 && !points)) return 0;
  polygonPoints_.assign(points, points + 3 * static_cast<size_t>(count));
  return 1;
}

int JtkPMIVisualEntity::addVisualTextData(const JtkString& text) {
  texts_.push_back(text);
  return 1;
}

int JtkPMIText::addItem(const JtkString& text) {
  items_.push_back(text);
  formats_.push_back(0);
  return numItems() - 1;
}

int JtkPMIText::setItemFormat(int item, int format) {
  if (item < 0 || item >= numItems()) return 0;
  formats_[static_cast<size_t>(item)] = format;
  return 1;
}

JtkPMIAnnotationOutline* JtkPMIText::addOutline() {
  JtkPMIAnnotationOutline* o = jtkMake<JtkPMIAnnotationOutline>();
  outlines_.push_back(o);
  return o;
}

int JtkPMIAnnotation::setAccountabilityId(int id, JtkPMIPropertyVisibility vis) {
  return record("setAccountabilityId", {static_cast<double>(id)}, JtkString(), vis);
}

JtkPMIAnnotationOutline* JtkPMIAnnotation::addOutline() {
  JtkPMIAnnotationOutline* o = jtkMake<JtkPMIAnnotationOutline>();
  outlines_.push_back(o);
  return o;
}

int JtkPMIAnnotation::addLeader() { return leaders_++; }

int JtkPMIAnnotation::setLeaderReference(int leader, const JtkPMIReference& reference,
                                         JtkPMIPropertyVisibility vis) {
  if (leader < 0) return 0;
  if (leader >= leaders_) leaders_ = leader + 1;
  leaderRefs_.emplace_back(leader, reference);
  record("setLeaderReference", {static_cast<double>(leader)}, JtkString(), vis);
  return 1;
}

int JtkPMIAnnotation::setBlanked(int on, JtkPMIPropertyVisibility vis) {
  return record("setBlanked", {static_cast<double>(on)}, JtkString(), vis);
}

int JtkPMIAnnotation::setBold(int on, JtkPMIPropertyVisibility vis) {
  return record("setBold", {static_cast<double>(on)}, JtkString(), vis);
}

int JtkPMIAnnotation::setItalic(int on, JtkPMIPropertyVisibility vis) {
  return record("setItalic", {static_cast<double>(on)}, JtkString(), vis);
}

JtkPMIText* JtkPMIDimension::addDimensionText() {
  JtkPMIText* t = jtkMake<JtkPMIText>();
  texts_.push_back(t);
  return t;
}

JtkPMIText* JtkPMINote::addText(JtkPMIText* text) {
  if (!text) return jtkMake<JtkPMIText>();
  texts_.push_back(text);
  return text;
}

int JtkPMIViewSet::addModelView(JtkPMIModelView* view) {
  if (!view) return 0;
  views_.push_back(view);
  return 1;
}

int JtkPMISection::setPosition(const double* point, JtkPMIPropertyVisibility vis) {
  if (!point) return 0;
  return record("setPosition", {point[0], point[1], point[2]}, JtkString(), vis);
}

int JtkPMISection::setNormal(const double* direction, JtkPMIPropertyVisibility vis) {
  if (!direction) return 0;
  return record("setNormal", {direction[0], direction[1], direction[2]}, JtkString(), vis);
}

int JtkPMIDesignGroup::addEntity(int id, int entityType, const JtkString& path, int kind) {
  members_.push_back(Member{id, entityType, path, kind});
  return 1;
}

int JtkPMIPolygonGlyph::setPolygonData(const float* points, int count) {
  if (count < 0 || (count > 0 && !points)) return 0;
  points_.assign(points, points + static_cast<size_t>(count) * static_cast<size_t>(dimension_ == 2 ? 2 : 3));
  return 1;
}

JtkPMIEntity* jtkMakePMI(int kind, JtkUnitHierarchy* part) {
  switch (kind) {
    case JtkPMI_DIMENSION: return jtkMake<JtkPMIDimension>(kind, part);
    case JtkPMI_SURFACE_FINISH: return jtkMake<JtkPMISurfaceFinish>(kind, part);
    case JtkPMI_FEATURE_CONTROL_FRAME: return jtkMake<JtkPMIFeatureControlFrame>(kind, part);
    case JtkPMI_DATUM_FEATURE_SYMBOL: return jtkMake<JtkPMIDatumFeatureSymbol>(kind, part);
    case JtkPMI_DATUM_TARGET: return jtkMake<JtkPMIDatumTarget>(kind, part);
    case JtkPMI_SPOT_WELD: return jtkMake<JtkPMISpotWeld>(kind, part);
    case JtkPMI_LINE_WELD: return jtkMake<JtkPMILineWeld>(kind, part);
    case JtkPMI_NOTE: return jtkMake<JtkPMINote>(kind, part);
    case JtkPMI_MODEL_VIEW: return jtkMake<JtkPMIModelView>(kind, part);
    case JtkPMI_DESIGN_GROUP: return jtkMake<JtkPMIDesignGroup>(kind, part);
    case JtkPMI_VIEW_SET: return jtkMake<JtkPMIViewSet>(kind, part);
    case JtkPMI_REFERENCE_POINT: return jtkMake<JtkPMIReferencePoint>(kind, part);
    case JtkPMI_COORDINATE_SYSTEM: return jtkMake<JtkPMICoordinateSystem>(kind, part);
    case JtkPMI_SECTION: return jtkMake<JtkPMISection>(kind, part);
    default:
      // Ordinate annotations (142) and kinds without calls of their own take
      // the generic and visual calls only. Callers never test the result, so
      // an unknown kind gets such an entity too.
      return jtkMake<JtkPMIAnnotation>(kind, part);
  }
}
