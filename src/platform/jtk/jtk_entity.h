// Base of the JT toolkit layer's in-memory scene: the entity type codes, the
// reference-counted entity base, entity lists and tables, transforms,
// properties, materials, texture images, layers and layer filters, and the
// toolkit's version and environment settings.
//
// Every entity is made by JtkEntityFactory and belongs to the toolkit: the
// factory's registry (or, for the kinds made in large numbers, the pool of
// their class) keeps it alive until JtkEntityFactory::fini, so pointers that
// writers keep never dangle. ref and unref only count.
//
// Divisions: type codes; base classes; lists and tables; transform;
// property; material and textures; layers; version and environment.
#ifndef KW_PLATFORM_JTK_JTK_ENTITY_H
#define KW_PLATFORM_JTK_JTK_ENTITY_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/jtk/jtk_string.h"

// ------------------------------------------------------------ type codes ---

// Entity type codes (JtkEntity::typeID, JtkEntity::isOfType). The numbers
// that callers test are fixed: region 7, face 9, point set 22, line-strip set
// 23, polygon set 24, assembly 35, part 36, instance 37, wire 39, every PMI
// entity 117, glyph 123 and the PMI kinds 124 to 159.
enum JtkEntityType {
  JtkNONE = 0,
  JtkHIERARCHY = 1,   // family: assembly, part, instance
  JtkSHAPE = 2,       // family: every shape kind
  JtkBREP = 5,
  JtkREGION = 7,
  JtkSHELL = 8,
  JtkFACE = 9,
  JtkLOOP = 10,
  JtkCOEDGE = 11,
  JtkEDGE = 12,
  JtkXYZCURVE = 14,
  JtkUVCURVE = 15,
  JtkNURBSSURFACE = 16,
  JtkTRISTRIPSET = 21,
  JtkPOINTSET = 22,
  JtkLINESTRIPSET = 23,
  JtkPOLYGONSET = 24,
  JtkCYLINDERSET = 25,
  JtkVERTEXPOOL = 26,
  JtkMATERIAL = 27,
  JtkTEXIMAGE = 28,
  JtkTEXIMAGEDESCRIPTION = 29,
  JtkTRANSFORM = 30,
  JtkPROPERTY = 31,
  JtkLAYER = 32,
  JtkLAYERFILTER = 33,
  JtkASSEMBLY = 35,
  JtkPART = 36,
  JtkINSTANCE = 37,
  JtkWIRE = 39,
  JtkTESSGROUP = 40,
  JtkTESSASSOCIATION = 41,
  JtkENTITYLIST = 42,
  JtkPARTTABLE = 43,
  JtkENTITYTABLE = 44,
  JtkFAULT = 45,
  JtkCONFIG = 46,
  JtkCADEXPORTER = 47,
  JtkCADIMPORTER = 48,
  JtkREFERENCESET = 51,
  JtkMOTIONEXPORTER = 52,
  JtkLAYERMANAGER = 53,
  JtkREFERENCESETMANAGER = 54,
  JtkPMI_ENTITY = 117,  // family: every PMI entity
  JtkPMI_GLYPH = 123,
  JtkPMI_DIMENSION = 124,
  JtkPMI_SURFACE_FINISH = 126,
  JtkPMI_FEATURE_CONTROL_FRAME = 127,
  JtkPMI_DATUM_FEATURE_SYMBOL = 128,
  JtkPMI_DATUM_TARGET = 129,
  JtkPMI_SPOT_WELD = 130,
  JtkPMI_LINE_WELD = 131,
  JtkPMI_NOTE = 136,
  JtkPMI_ORDINATE = 142,
  JtkPMI_MODEL_VIEW = 148,
  JtkPMI_DESIGN_GROUP = 151,
  JtkPMI_VIEW_SET = 152,
  JtkPMI_REFERENCE_POINT = 154,
  JtkPMI_COORDINATE_SYSTEM = 157,
  JtkPMI_SECTION = 159
};

// Binding codes of shape data (colours, normals, texture coordinates).
enum JtkBinding {
  JtkNONE_BINDING = 0,       // no data
  JtkPER_VERTEX = 1,         // one value per vertex
  JtkPER_PRIMITIVE = 2,      // one value per primitive (strip, polygon, point)
  JtkPER_SHAPE = 3           // one value for the whole shape
};

// ----------------------------------------------------------- base classes ---

class JtkRefCounted {
 public:
  virtual ~JtkRefCounted() = default;
  // Reference counting for the writers' bookkeeping; the toolkit keeps the
  // object alive until JtkEntityFactory::fini whatever the count.
  int ref() { return ++refs_; }
  int unref() { return refs_ > 0 ? --refs_ : 0; }
  int refCount() const { return refs_; }

 private:
  int refs_ = 0;  // references taken and not released
};

class JtkEntity : public JtkRefCounted {
 public:
  explicit JtkEntity(int type) : type_(type) {}
  int typeID() const { return type_; }
  // 1 when the entity is of the type or of the family the type names
  // (JtkHIERARCHY, JtkSHAPE, JtkPMI_ENTITY), else 0.
  int isOfType(int type) const;

 private:
  int type_;  // JtkEntityType code
};

// Registers an entity with the toolkit (JtkEntityFactory's registry) and
// returns it. Used by the factory and by objects that make sub-objects.
JtkRefCounted* jtkRegister(std::unique_ptr<JtkRefCounted> entity);

template <class T, class... Args>
T* jtkMake(Args&&... args) {
  T* made = new T(std::forward<Args>(args)...);
  jtkRegister(std::unique_ptr<JtkRefCounted>(made));
  return made;
}

// Storage of the entities of one class that are made in large numbers (a
// model of many placements has an instance node and a transform for each):
// the objects lie side by side in large blocks, with no allocation and no
// registry entry of their own. jtkReleaseAll destroys them, newest first,
// with the registered entities; so does the pool's own end.
class JtkEntityPool {
 public:
  // Objects of size bytes (a multiple of their alignment, at most that of
  // max_align_t), destroyed by destroy.
  JtkEntityPool(size_t size, void (*destroy)(void* object));
  ~JtkEntityPool();
  JtkEntityPool(const JtkEntityPool&) = delete;
  JtkEntityPool& operator=(const JtkEntityPool&) = delete;
  // Room for the next object, which the caller constructs there and then
  // reports with made(); room() again without made() gives the same room.
  void* room();
  void made() { ++count_; }
  size_t size() const { return count_; }  // objects made and not released
  void releaseAll();                      // destroys them, newest first

 private:
  static constexpr size_t kPerBlock = 256;  // objects in a block
  size_t size_;                             // bytes of an object
  void (*destroy_)(void*);                  // destroys one object
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;  // blocks of kPerBlock objects, in order
  size_t count_ = 0;                        // objects made, the newest last
};

// Makes an entity of class T in T's pool (see JtkEntityPool).
template <class T, class... Args>
T* jtkMakePooled(Args&&... args) {
  static_assert(alignof(T) <= alignof(std::max_align_t), "pooled entities need no special alignment");
  static JtkEntityPool pool(sizeof(T), [](void* object) { static_cast<T*>(object)->~T(); });
  T* made = new (pool.room()) T(std::forward<Args>(args)...);
  pool.made();
  return made;
}

// Releases every registered and pooled entity (JtkEntityFactory::fini).
void jtkReleaseAll();

// ------------------------------------------------------- lists and tables ---

// An ordered list of entities (fault lists, node paths, ...). Does not own.
class JtkEntityList : public JtkEntity {
 public:
  explicit JtkEntityList(int capacity = 0);
  int addEntity(JtkEntity* entity);        // 1, or 0 for null
  int numEntities() const { return static_cast<int>(items_.size()); }
  int getCount() const { return numEntities(); }
  JtkEntity* getEntity(int index) const;   // null outside 0..count-1
  void clear() { items_.clear(); }

 private:
  std::vector<JtkEntity*> items_;  // in order of addition
};

class JtkUnitHierarchy;

// Parts (and assemblies) registered under a name; a later entry of the same
// name replaces the earlier one.
class JtkPartTable : public JtkEntity {
 public:
  JtkPartTable() : JtkEntity(JtkPARTTABLE) {}
  int addPart(JtkUnitHierarchy* node);                    // under the node's current name
  int addPart(const JtkString& name, JtkUnitHierarchy* node);
  JtkUnitHierarchy* findPart(const JtkString& name) const;  // null when absent
  int numParts() const { return static_cast<int>(entries_.size()); }

 private:
  std::vector<std::pair<JtkString, JtkUnitHierarchy*>> entries_;  // name, node
  std::unordered_map<std::string, size_t> index_;                  // name -> entries_ index
};

// Every entity added, in order.
class JtkEntityTable : public JtkEntity {
 public:
  JtkEntityTable() : JtkEntity(JtkENTITYTABLE) {}
  int addEntity(JtkEntity* entity);
  int numEntities() const { return static_cast<int>(items_.size()); }
  JtkEntity* getEntity(int index) const;

 private:
  std::vector<JtkEntity*> items_;  // in order of addition
};

// -------------------------------------------------------------- transform ---

// A 4x4 transform of 16 floats, row by row, with the translation in elements
// 12, 13 and 14 (points are row vectors multiplied from the left).
class JtkTransform : public JtkEntity {
 public:
  explicit JtkTransform(const float* elements = nullptr);  // null gives the identity
  void setTElements(const float* elements);                // 16 floats; null gives the identity
  void getTElements(float* elements) const;                // fills 16 floats
  const float* elements() const { return m_; }
  bool isIdentity() const;

 private:
  float m_[16];  // the matrix row by row
};

// --------------------------------------------------------------- property ---

// A key with a text, integer or float value. The state code is the writer's
// mark (1 instance attribute, 2 hidden, 3 measurement units); it is kept and
// does not change what the file holds.
class JtkProperty : public JtkEntity {
 public:
  enum ValueKind { TEXT = 1, INTEGER = 2, FLOAT = 3 };
  JtkProperty(const JtkString& key, const JtkString& value, int flag1, int flag2);
  JtkProperty(const JtkString& key, int value, int flag1, int flag2);
  JtkProperty(const JtkString& key, float value, int flag1, int flag2);

  const JtkString& getKey() const { return key_; }
  int getValueKind() const { return kind_; }
  const JtkString& getTextValue() const { return text_; }
  int getIntValue() const { return int_; }
  float getFloatValue() const { return float_; }
  // The value as text whatever its kind.
  JtkString getValueText() const;
  void setStateCode(int code) { state_ = code; }
  int getStateCode() const { return state_; }
  int getFlag1() const { return flag1_; }
  int getFlag2() const { return flag2_; }

 private:
  JtkString key_;        // property key
  int kind_;             // ValueKind
  JtkString text_;       // TEXT value
  int int_ = 0;          // INTEGER value
  float float_ = 0.0f;   // FLOAT value
  int state_ = 0;        // writer's state code, 0 when none given
  int flag1_;            // first factory flag, kept
  int flag2_;            // second factory flag, kept
};

// The properties of an object in order of attachment, as a range.
class JtkPropertyView {
 public:
  JtkPropertyView(JtkProperty* const* items, size_t count) : items_(items), count_(count) {}
  JtkProperty* const* begin() const { return items_; }
  JtkProperty* const* end() const { return items_ + count_; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  JtkProperty* operator[](size_t i) const { return items_[i]; }

 private:
  JtkProperty* const* items_;  // first property
  size_t count_;               // properties
};

// Holds the properties attached to an object, in order of attachment.
//
// Objects given the same properties in the same order share one list (the
// nodes of a run mostly carry the same translator and unit properties): an
// object whose first property is the first of the list made or grown last
// follows that list for as long as it is given the list's properties, and
// copies the part it shares only when its next property differs. An object
// sees only the first numProperties() entries of its list, each one that it
// was given itself. A view from properties() lasts until the next property
// is attached to the object.
class JtkPropertyHolder {
 public:
  JtkPropertyHolder() = default;
  JtkPropertyHolder(const JtkPropertyHolder& other);
  JtkPropertyHolder& operator=(const JtkPropertyHolder& other);
  ~JtkPropertyHolder();

  int attachProperty(JtkProperty* property);  // 1, or 0 for null
  int numProperties() const { return static_cast<int>(count_); }
  JtkProperty* getProperty(int index) const;  // null outside the range
  JtkPropertyView properties() const;

  struct List;  // a shared list (jtk_entity.cpp)

 private:
  List* list_ = nullptr;  // the list, shared or not; null before the first property
  uint32_t count_ = 0;    // its entries that are this object's
};

// Forgets the list that objects start from (JtkEntityFactory::fini: its
// properties are gone).
void jtkForgetPropertyLists();

// ---------------------------------------------------- material and textures ---

class JtkHierarchy;

class JtkMaterial : public JtkEntity, public JtkPropertyHolder {
 public:
  explicit JtkMaterial(int inheritType = 0);
  void setName(const JtkString& name) { name_ = name; }
  const JtkString& getName() const { return name_; }
  // Colours as RGBA floats. The integer arguments are the callers' override
  // marks; they are kept and do not change the colour.
  void setAmbientColor(const float* rgba, int mark = 0);
  void setDiffuseColor(const float* rgba, int mark1 = 0, int mark2 = 0);
  void setSpecularColor(const float* rgba, int mark = 0);
  void setEmissionColor(const float* rgba, int mark = 0);
  void setShininess(float shininess) { shininess_ = shininess; }
  void getAmbientColor(float* rgba) const;
  void getDiffuseColor(float* rgba) const;
  void getSpecularColor(float* rgba) const;
  void getEmissionColor(float* rgba) const;
  float getShininess() const { return shininess_; }
  // The inheritance setting: given at creation, changed by the leaf-part
  // writer (value 2) before it attaches the material to a part.
  void setInheritType(int type) { inherit_ = type; }
  int getInheritType() const { return inherit_; }
  void setPathOverride(int on) { pathOverride_ = on; }
  int getPathOverride() const { return pathOverride_; }
  // Binds the material to a node path (hierarchy nodes top-down, below the
  // node that carries it; an empty list names that node itself): the
  // nodes are copied and the path override switched on. 1, or 0 for a null
  // list or one holding an entity that is not a hierarchy node (the
  // material is then left as it was).
  int setOverridePath(const JtkEntityList* path);
  const std::vector<JtkHierarchy*>& overridePath() const { return overridePath_; }

 private:
  JtkString name_;                                 // material name
  float ambient_[4] = {0.2f, 0.2f, 0.2f, 1.0f};    // RGBA
  float diffuse_[4] = {0.8f, 0.8f, 0.8f, 1.0f};    // RGBA
  float specular_[4] = {0.0f, 0.0f, 0.0f, 1.0f};   // RGBA
  float emission_[4] = {0.0f, 0.0f, 0.0f, 1.0f};   // RGBA
  float shininess_ = 1.0f;                         // 0 to 128
  int inherit_;                                    // inheritance setting
  int pathOverride_ = 0;                           // path override switch
  std::vector<JtkHierarchy*> overridePath_;        // bound node path, top-down; empty when none
  int marks_[5] = {0, 0, 0, 0, 0};                 // override marks: ambient, diffuse (2), specular, emission
};

class JtkTexImageDescription : public JtkEntity {
 public:
  explicit JtkTexImageDescription(const JtkString& fileName)
      : JtkEntity(JtkTEXIMAGEDESCRIPTION), file_(fileName) {}
  const JtkString& getFileName() const { return file_; }

 private:
  JtkString file_;  // image file
};

// A texture image: kept in memory only; the JT file gets none.
class JtkTexImage : public JtkEntity {
 public:
  explicit JtkTexImage(int textureType) : JtkEntity(JtkTEXIMAGE), type_(textureType) {}
  int getTextureType() const { return type_; }
  void setMode(int mode) { mode_ = mode; }
  int getMode() const { return mode_; }
  void setChannel(int channel) { channel_ = channel; }
  int getChannel() const { return channel_; }
  void setImageDescription(JtkTexImageDescription* d) { description_ = d; }
  JtkTexImageDescription* getImageDescription() const { return description_; }

 private:
  int type_;                                      // texture channel type
  int mode_ = 0;                                  // texture mode value
  int channel_ = 0;                               // texture channel of its shape, from 0
  JtkTexImageDescription* description_ = nullptr; // its image, may be null
};

// ----------------------------------------------------------------- layers ---

class JtkHierarchy;

// A numbered layer and the nodes put on it. The file writer stores a node's
// layers as its LAYER:: property.
class JtkLayer : public JtkEntity {
 public:
  explicit JtkLayer(int number) : JtkEntity(JtkLAYER), number_(number) {}
  int getNumber() const { return number_; }
  int addNode(JtkHierarchy* node);
  int numNodes() const { return static_cast<int>(nodes_.size()); }
  JtkHierarchy* getNode(int index) const;

 private:
  int number_;                        // layer number
  std::vector<JtkHierarchy*> nodes_;  // nodes on the layer
};

// A named filter on a node: the layers it shows. The file writer stores a
// node's filters as LAYERFILTERnnn:: meta data of the node.
class JtkLayerFilter : public JtkEntity {
 public:
  JtkLayerFilter(JtkHierarchy* owner, const JtkString& name)
      : JtkEntity(JtkLAYERFILTER), owner_(owner), name_(name) {}
  const JtkString& getName() const { return name_; }
  JtkHierarchy* getOwner() const { return owner_; }
  int addLayer(JtkLayer* layer);  // 1; a layer already held is not added twice
  int numLayers() const { return static_cast<int>(layers_.size()); }
  JtkLayer* getLayer(int index) const;

 private:
  JtkHierarchy* owner_;            // node the filter belongs to
  JtkString name_;                 // filter name
  std::vector<JtkLayer*> layers_;  // layers shown
};

class JtkLayerManager : public JtkEntity {
 public:
  JtkLayerManager() : JtkEntity(JtkLAYERMANAGER) {}
  JtkLayer* createLayer(int number);  // the layer of that number, made once
  JtkLayer* findLayer(int number) const;
  // The filter of that name on the node, made at the first request.
  JtkLayerFilter* getLayerFilter(JtkHierarchy* node, const JtkString& name);
  int setDefaultFilter(JtkLayerFilter* filter);
  JtkLayerFilter* getDefaultFilter() const { return default_; }
  // Layers and filters in the order they were made.
  int numLayers() const { return static_cast<int>(layers_.size()); }
  JtkLayer* getLayer(int index) const;                // null outside the range
  int numLayerFilters() const { return static_cast<int>(filters_.size()); }
  JtkLayerFilter* getLayerFilter(int index) const;    // null outside the range
  void reset();  // forgets every layer and filter (JtkEntityFactory::fini)

 private:
  std::vector<JtkLayer*> layers_;         // layers made
  std::vector<JtkLayerFilter*> filters_;  // filters made
  JtkLayerFilter* default_ = nullptr;     // the default filter, may be null
};

// ---------------------------------------------------- version, environment ---

class JtkVersion {
 public:
  static const char* version();  // version text of this toolkit layer
  static const char* build();    // build text of this toolkit layer
};

class JtkEnvironment {
 public:
  // Records an environment option; returns 1. No option changes what the
  // exporter writes.
  static int setOption(int option, int value);
  static int getOption(int option, int& value);  // 1 when set, else 0
  static void reset();
};

#endif
