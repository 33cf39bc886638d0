// JtkEntityFactory (see jtk_entity_factory.h).
#include "platform/jtk/jtk_entity_factory.h"

#include <cstdlib>

namespace {

int initCount = 0;                              // init calls since the last fini
unsigned long releases = 0;                     // fini calls so far
int creationFault = JtkEntityFactory::JtkFAULT_CREATE_NONE;  // test switch of setCreationFault
JtkLayerManager* layerManager = nullptr;        // made at the first request
JtkReferenceSetManager* refSetManager = nullptr;  // made at the first request

}  // namespace

void JtkEntityFactory::init(int, int, const char*) { ++initCount; }

void JtkEntityFactory::fini() {
  jtkReleaseAll();
  jtkForgetOverrideMaterials();
  layerManager = nullptr;
  refSetManager = nullptr;
  initCount = 0;
  ++releases;
  JtkEnvironment::reset();
}

unsigned long JtkEntityFactory::generation() { return releases; }

int JtkEntityFactory::isInitialised() { return initCount > 0 ? 1 : 0; }

JtkAssembly* JtkEntityFactory::createAssembly(const JtkString& name, int mtime) {
  return jtkMake<JtkAssembly>(name, mtime);
}

JtkPart* JtkEntityFactory::createPart(const JtkString& name, int mtime) { return jtkMake<JtkPart>(name, mtime); }

JtkPart* JtkEntityFactory::createPart(const JtkString& name, int mtime, int id) {
  JtkPart* p = jtkMake<JtkPart>(name, mtime);
  p->setId(id);
  return p;
}

JtkInstance* JtkEntityFactory::createInstance(JtkHierarchy* original) {
  if (!original) return nullptr;
  return jtkMakePooled<JtkInstance>(original);
}

JtkPartTable* JtkEntityFactory::createPartTable() { return jtkMake<JtkPartTable>(); }
JtkEntityTable* JtkEntityFactory::createEntityTable() { return jtkMake<JtkEntityTable>(); }
JtkEntityList* JtkEntityFactory::createEntityList(int capacity) { return jtkMake<JtkEntityList>(capacity); }
JtkTransform* JtkEntityFactory::createTransform(const float* elements) {
  return jtkMakePooled<JtkTransform>(elements);
}

int JtkEntityFactory::isPropertyKeyAccepted(const JtkString& key) {
  if (key.isEmpty()) return 0;
  const std::string& k = key.str();
  if (k == "JT_PROP_NAME" || k.compare(0, 10, "JT_LLPROP_") == 0) return 0;
  return 1;
}

JtkProperty* JtkEntityFactory::createProperty(const JtkString& key, const JtkString& value, int f1, int f2) {
  if (!isPropertyKeyAccepted(key)) return nullptr;
  return jtkMake<JtkProperty>(key, value, f1, f2);
}
JtkProperty* JtkEntityFactory::createProperty(const JtkString& key, const char* value, int f1, int f2) {
  if (!isPropertyKeyAccepted(key)) return nullptr;
  return jtkMake<JtkProperty>(key, JtkString(value), f1, f2);
}
JtkProperty* JtkEntityFactory::createProperty(const JtkString& key, int value, int f1, int f2) {
  if (!isPropertyKeyAccepted(key)) return nullptr;
  return jtkMake<JtkProperty>(key, value, f1, f2);
}
JtkProperty* JtkEntityFactory::createProperty(const JtkString& key, float value, int f1, int f2) {
  if (!isPropertyKeyAccepted(key)) return nullptr;
  return jtkMake<JtkProperty>(key, value, f1, f2);
}
JtkProperty* JtkEntityFactory::createProperty(const JtkString& key, double value, int f1, int f2) {
  if (!isPropertyKeyAccepted(key)) return nullptr;
  return jtkMake<JtkProperty>(key, static_cast<float>(value), f1, f2);
}

JtkMaterial* JtkEntityFactory::createMaterial(int inheritType) { return jtkMake<JtkMaterial>(inheritType); }
JtkTexImage* JtkEntityFactory::createTexImage(int type) { return jtkMake<JtkTexImage>(type); }
JtkTexImageDescription* JtkEntityFactory::createTexImageDescription(const JtkString& file) {
  return jtkMake<JtkTexImageDescription>(file);
}

JtkTriStripSet* JtkEntityFactory::createTriStripSet(int n, int c, int t) { return jtkMake<JtkTriStripSet>(n, c, t); }
JtkTriStripSet* JtkEntityFactory::createTriStripSet(int n, int c, int t, int f) {
  return jtkMake<JtkTriStripSet>(n, c, t, f);
}
JtkTriStripSet* JtkEntityFactory::createTriStripSet(JtkVertexPool* pool) {
  JtkTriStripSet* s = jtkMake<JtkTriStripSet>(JtkPER_VERTEX, 0, 0);
  s->setVertexPool(pool);
  return s;
}
JtkPolygonSet* JtkEntityFactory::createPolygonSet(int n, int c, int t) { return jtkMake<JtkPolygonSet>(n, c, t); }
JtkLineStripSet* JtkEntityFactory::createLineStripSet(int n, int c, int t) {
  return jtkMake<JtkLineStripSet>(n, c, t);
}
JtkPointSet* JtkEntityFactory::createPointSet(int n, int c) { return jtkMake<JtkPointSet>(n, c); }
JtkCylinderSet* JtkEntityFactory::createCylinderSet(int a, int b) { return jtkMake<JtkCylinderSet>(a, b); }
JtkVertexPool* JtkEntityFactory::createVertexPool(int n, int c, const int* t) { return jtkMake<JtkVertexPool>(n, c, t); }
JtkVertexPool* JtkEntityFactory::createVertexPool(int n, int c, int t0, int t1, int t2, int t3, int t4, int t5,
                                                  int t6, int t7) {
  const int t[8] = {t0, t1, t2, t3, t4, t5, t6, t7};
  return jtkMake<JtkVertexPool>(n, c, t);
}
JtkTessGroup* JtkEntityFactory::createTessGroup() { return jtkMake<JtkTessGroup>(); }
JtkTessAssociation* JtkEntityFactory::createTessAssociation() { return jtkMake<JtkTessAssociation>(); }

JtkBrep* JtkEntityFactory::createBrep(int id) { return jtkMake<JtkBrep>(id); }
JtkRegion* JtkEntityFactory::createRegion(int id) { return jtkMake<JtkRegion>(id); }
JtkShell* JtkEntityFactory::createShell(int id) { return jtkMake<JtkShell>(id); }
JtkFace* JtkEntityFactory::createFace(int id) { return jtkMake<JtkFace>(id); }
JtkLoop* JtkEntityFactory::createLoop(int id) { return jtkMake<JtkLoop>(id); }
JtkCoedge* JtkEntityFactory::createCoedge(int id) { return jtkMake<JtkCoedge>(id); }
JtkEdge* JtkEntityFactory::createEdge(int id) { return jtkMake<JtkEdge>(id); }
JtkXYZCurve* JtkEntityFactory::createXYZCurve(int degree, int n) { return jtkMake<JtkXYZCurve>(degree, n); }
JtkUVCurve* JtkEntityFactory::createUVCurve(int degree, int n) { return jtkMake<JtkUVCurve>(degree, n); }
JtkNURBSSurface* JtkEntityFactory::createNURBSSurface(int du, int dv, int nu, int nv) {
  return jtkMake<JtkNURBSSurface>(du, dv, nu, nv);
}
JtkWire* JtkEntityFactory::createWire(int id) { return jtkMake<JtkWire>(id); }

JtkPMIEntity* JtkEntityFactory::createPMI(int kind, JtkUnitHierarchy* part) {
  JtkPMIEntity* e = jtkMakePMI(kind, part);
  if (part) part->addPMIEntity(e);
  return e;
}

JtkPMIPolygonGlyph* JtkEntityFactory::createGlyph(int, int dimension) {
  return jtkMake<JtkPMIPolygonGlyph>(dimension);
}

JtkConfig* JtkEntityFactory::createConfig() {
  if (creationFault == JtkFAULT_CREATE_CONFIG) return nullptr;
  return jtkMake<JtkConfig>();
}
JtkCADExporter* JtkEntityFactory::createCADExporter() {
  if (creationFault == JtkFAULT_CREATE_EXPORTER) return nullptr;
  return jtkMake<JtkCADExporter>();
}

void JtkEntityFactory::setCreationFault(int fault) { creationFault = fault; }
JtkCADImporter* JtkEntityFactory::createCADImporter() { return jtkMake<JtkCADImporter>(); }
JtkMotionExporter* JtkEntityFactory::createMotionExporter() { return jtkMake<JtkMotionExporter>(); }

JtkLayerManager* JtkEntityFactory::getLayerManager() {
  if (!layerManager) layerManager = jtkMake<JtkLayerManager>();
  return layerManager;
}

JtkReferenceSetManager* JtkEntityFactory::getReferenceSetManager() {
  if (!refSetManager) refSetManager = jtkMake<JtkReferenceSetManager>();
  return refSetManager;
}

void JtkEntityFactory::deleteMemory(void* memory) { std::free(memory); }
