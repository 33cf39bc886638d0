// JtkEntityFactory: the one place where JT toolkit objects are made. Every
// object it hands out belongs to the toolkit and lives until fini; writers
// never free them. Texts handed out as raw buffers are released with
// deleteMemory. Including this header brings in every class of the layer.
#ifndef KW_PLATFORM_JTK_JTK_ENTITY_FACTORY_H
#define KW_PLATFORM_JTK_JTK_ENTITY_FACTORY_H

#include "platform/jtk/jtk_brep.h"
#include "platform/jtk/jtk_entity.h"
#include "platform/jtk/jtk_exporter.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/jtk/jtk_motion.h"
#include "platform/jtk/jtk_pmi.h"
#include "platform/jtk/jtk_shape.h"
#include "platform/jtk/jtk_string.h"

class JtkEntityFactory {
 public:
  // Start-up and shut-down of the toolkit. init may be called more than
  // once (the options are recorded); fini releases every object made.
  static void init(int parasolidOption, int environmentOption, const char* path);
  static void fini();
  static int isInitialised();
  // Number of fini calls so far: an object made under one generation is
  // gone once the generation has changed.
  static unsigned long generation();

  // Hierarchy.
  static JtkAssembly* createAssembly(const JtkString& name, int mtime = 0);
  static JtkPart* createPart(const JtkString& name, int mtime = 0);
  static JtkPart* createPart(const JtkString& name, int mtime, int id);
  static JtkInstance* createInstance(JtkHierarchy* original);  // null for a null original
  static JtkPartTable* createPartTable();
  static JtkEntityTable* createEntityTable();
  static JtkEntityList* createEntityList(int capacity = 0);
  static JtkTransform* createTransform(const float* elements = nullptr);  // 16 floats; null: identity

  // Properties and materials. A property is made only for a key the file
  // can hold beside the writer's own: not empty (an empty key ends a meta
  // data list), not "JT_PROP_NAME" and not starting with "JT_LLPROP_" (the
  // node name and the links to other segments); otherwise null.
  static int isPropertyKeyAccepted(const JtkString& key);
  static JtkProperty* createProperty(const JtkString& key, const JtkString& value, int flag1, int flag2);
  static JtkProperty* createProperty(const JtkString& key, const char* value, int flag1, int flag2);
  static JtkProperty* createProperty(const JtkString& key, int value, int flag1, int flag2);
  static JtkProperty* createProperty(const JtkString& key, float value, int flag1, int flag2);
  static JtkProperty* createProperty(const JtkString& key, double value, int flag1, int flag2);
  static JtkMaterial* createMaterial(int inheritType = 0);
  static JtkTexImage* createTexImage(int textureType);
  static JtkTexImageDescription* createTexImageDescription(const JtkString& fileName);

  // Shapes.
  static JtkTriStripSet* createTriStripSet(int normalBinding, int colourBinding, int textureBinding);
  static JtkTriStripSet* createTriStripSet(int normalBinding, int colourBinding, int textureBinding,
                                           int vertexFlagBinding);
  static JtkTriStripSet* createTriStripSet(JtkVertexPool* pool);  // strips of pool indices
  static JtkPolygonSet* createPolygonSet(int normalBinding, int colourBinding, int textureBinding);
  static JtkLineStripSet* createLineStripSet(int normalBinding, int colourBinding, int textureBinding);
  static JtkPointSet* createPointSet(int normalBinding, int colourBinding);
  static JtkCylinderSet* createCylinderSet(int colourBinding, int otherBinding);
  static JtkVertexPool* createVertexPool(int normalBinding, int colourBinding, const int* textureBindings = nullptr);
  static JtkVertexPool* createVertexPool(int normalBinding, int colourBinding, int t0, int t1, int t2, int t3,
                                         int t4, int t5, int t6, int t7);
  static JtkTessGroup* createTessGroup();
  static JtkTessAssociation* createTessAssociation();

  // B-rep and curves.
  static JtkBrep* createBrep(int id = -1);
  static JtkRegion* createRegion(int id = -1);
  static JtkShell* createShell(int id = -1);
  static JtkFace* createFace(int id = -1);
  static JtkLoop* createLoop(int id = -1);
  static JtkCoedge* createCoedge(int id = -1);
  static JtkEdge* createEdge(int id = -1);
  static JtkXYZCurve* createXYZCurve(int degree, int numControlPoints);
  static JtkUVCurve* createUVCurve(int degree, int numControlPoints);
  static JtkNURBSSurface* createNURBSSurface(int degreeU, int degreeV, int countU, int countV);
  static JtkWire* createWire(int id);

  // PMI: an entity of a kind made on a part (never null for a part), and a
  // glyph of dimension 2 or 3.
  static JtkPMIEntity* createPMI(int kind, JtkUnitHierarchy* part);
  static JtkPMIPolygonGlyph* createGlyph(int kind, int dimension);

  // Export side.
  static JtkConfig* createConfig();
  static JtkCADExporter* createCADExporter();
  static JtkCADImporter* createCADImporter();
  static JtkMotionExporter* createMotionExporter();
  static JtkLayerManager* getLayerManager();
  static JtkReferenceSetManager* getReferenceSetManager();

  // Releases a buffer the toolkit handed out (JtkString::getString).
  static void deleteMemory(void* memory);

  // Test switch: with JtkFAULT_CREATE_CONFIG createConfig, with
  // JtkFAULT_CREATE_EXPORTER createCADExporter answers null, as a toolkit
  // that cannot make the object would; JtkFAULT_CREATE_NONE (the start
  // value) makes both again. Kept across fini.
  enum CreationFault { JtkFAULT_CREATE_NONE = 0, JtkFAULT_CREATE_CONFIG = 1, JtkFAULT_CREATE_EXPORTER = 2 };
  static void setCreationFault(int fault);
};

#endif
