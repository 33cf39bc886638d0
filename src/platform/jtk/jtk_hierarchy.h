// Hierarchy nodes of the JT toolkit layer: assemblies, parts and instances,
// with their names, ids, JT file names, units, transforms, properties and
// materials; node references and reference links; reference sets.
//
// A node becomes a child of an assembly with addChild; an instance stands
// for another node (its original) placed again with its own transform. A
// node that was attached to one parent and is attached to another is the
// same node shown twice; the file writer writes it once and refers to it.
#ifndef KW_PLATFORM_JTK_JTK_HIERARCHY_H
#define KW_PLATFORM_JTK_JTK_HIERARCHY_H

#include <memory>
#include <vector>

#include "platform/jtk/jtk_entity.h"
#include "platform/jtk/jtk_pointer_map.h"

class JtkBrep;
class JtkShape;
class JtkTessAssociation;
class JtkPMIEntity;
class JtkPMIReference;
class JtkXTBody;
struct JtkXTBodyEdits;

// JT units codes (JtkUnitHierarchy::setUnits).
enum JtkUnits {
  JtkUNKNOWN_UNITS = 0,
  JtkMICROMETERS = 1,
  JtkMILLIMETERS = 2,
  JtkCENTIMETERS = 3,
  JtkDECIMETERS = 4,
  JtkMETERS = 5,
  JtkKILOMETERS = 6,
  JtkINCHES = 7,
  JtkFEET = 8,
  JtkYARDS = 9,
  JtkMILES = 10,
  JtkMILS = 11
};

// Text of a units code as JT files name it ("Millimeters", ...); null for
// an unknown code.
const char* jtkUnitsName(int code);
// Length units of a units code per metre (1000 for millimetres); 0 for an
// unknown code.
double jtkUnitsPerMetre(int code);

class JtkHierarchy : public JtkEntity, public JtkPropertyHolder {
 public:
  virtual int setName(const JtkString& name) = 0;  // 1
  int getName(JtkString& name) const;  // 1 when the node has a name
  virtual const JtkString& name() const = 0;
  int setId(int id);
  int getId(int& id) const;  // 1 when the node was given an id, else 0
  int getNumber() const { return number_; }  // toolkit's creation number, 1 upwards
  JtkHierarchy* getParent() const { return parent_; }

  // JT file name of the node: the file that holds it in a shattered export
  // or that it refers to. Refused (0) when empty or holding a control
  // character.
  int setFilename(const JtkString& fileName);
  int getFilename(JtkString& fileName) const;  // 1 when one is stored
  const JtkString& filename() const;

  // The node's transform; null restores the identity. The node keeps the
  // object, so a later change of it moves the node.
  int setTransform(JtkTransform* transform);
  JtkTransform* getTransform() const { return transform_; }
  int getTransform(JtkTransform*& transform) const;  // 1 when the node has one

  // 1, or 0 for null. A material bound to a path (setOverridePath) does not
  // become the node's own material: it joins the node's override materials,
  // each colouring the node its path names below this one (once each).
  int attachMaterial(JtkMaterial* material);
  JtkMaterial* getMaterial() const;
  int numOverrideMaterials() const;
  JtkMaterial* getOverrideMaterial(int index) const;  // null outside the range

  // Children (assemblies only; other nodes have none and refuse them).
  virtual int addChild(JtkHierarchy* child);
  virtual int numChildren() const { return 0; }
  virtual JtkHierarchy* getChild(int index) const;
  int getChild(int index, JtkHierarchy*& child) const;

  void setVisible(int on);  // kept; not written
  int getVisible() const;     // 1 until set

  ~JtkHierarchy() override;
  JtkHierarchy(const JtkHierarchy&) = delete;
  JtkHierarchy& operator=(const JtkHierarchy&) = delete;
  // What few nodes are given: file name, material, visibility, and the
  // names a node had before it was renamed while instances stood for it
  // (jtk_hierarchy.cpp).
  struct Extras;

 protected:
  explicit JtkHierarchy(int type);
  // Before a node's name becomes name: keeps the name it had for the
  // instances that were given that one (see JtkInstance).
  void keepNameForInstances(const JtkString& name);

 private:
  friend class JtkAssembly;
  friend class JtkInstance;
  // Renames so far of a node that instances stand for; the name the node
  // had at version v (v up to the current version, which is name()).
  uint32_t nameVersion() const;
  const JtkString& nameAtVersion(uint32_t version) const;
  void setParent(JtkHierarchy* parent) {
    parent_ = parent;
    if (attachments_ < 2) ++attachments_;
  }
  Extras& extras();               // made at the first request
  const Extras* findExtras() const;  // null when none was made

 private:
  // Kept small: a model of many placements has a node for each. The id
  // comes first, where it fills the room the property holder leaves; what
  // few nodes are given (file name, material, visibility) is kept apart, by
  // node, and looked for only when hasExtras_ says there is some. The name
  // is the subclass's.
  int id_ = 0;                         // writer's id
  JtkHierarchy* parent_ = nullptr;     // assembly it was last attached to
  JtkTransform* transform_ = nullptr;  // placement, null for the identity
  int number_;                         // creation number
  bool hasId_ = false;                 // an id was given
  bool hasExtras_ = false;             // the node has Extras
  uint8_t attachments_ = 0;            // assemblies it was attached to: 0, 1, or 2 for more
  bool instanced_ = false;             // an instance was made of the node
};

// A node with units: assemblies and parts.
class JtkUnitHierarchy : public JtkHierarchy {
 public:
  JtkUnitHierarchy(int type, const JtkString& name, int mtime);
  const JtkString& name() const override { return name_; }
  int setName(const JtkString& name) override;
  int setUnits(int code);            // 1 for a known units code, else 0
  int getUnits(int& code) const;     // 1 when units were set
  int units() const { return units_; }
  void setMassUnits(int code) {
    massUnits_ = code;
    hasMassUnits_ = true;
  }
  int getMassUnits() const { return massUnits_; }
  bool hasMassUnits() const { return hasMassUnits_; }
  // The node's mass properties, in its units and mass unit (the second
  // argument of each setter is the caller's mark; it is kept out of the
  // file). The writer puts each value that was set on the node as a float
  // property (JT_PROP_VOLUME, JT_PROP_AREA, JT_PROP_CG_X, _Y, _Z, JT_PROP_MASS,
  // JT_PROP_DENSITY) and, on a node with any of them, a mass unit code that
  // was set as the integer property JT_PROP_MASS_UNITS.
  struct MassValues {
    double volume = 0.0, area = 0.0, cog[3] = {0.0, 0.0, 0.0}, mass = 0.0, density = 0.0;
    bool hasVolume = false, hasArea = false, hasCog = false, hasMass = false, hasDensity = false;
  };
  void setVolume(double value, int mark = 0);
  void setArea(double value, int mark = 0);
  void setCenterOfGravity(double x, double y, double z, int mark = 0);
  void setMass(double value, int mark = 0);
  void setDensity(double value, int mark = 0);
  // Null until a mass value is set.
  const MassValues* massValues() const { return mass_.get(); }
  int getMTime() const { return mtime_; }

  // PMI entities made on this node and the relationships between them.
  int numEntities(int type) const;                   // count of entities of a type (117: PMI)
  JtkEntity* getEntity(int type, int index) const;   // null outside the range
  void addPMIEntity(JtkPMIEntity* entity);
  // Every PMI entity made on this node, in creation order, whatever its kind.
  const std::vector<JtkPMIEntity*>& pmiEntities() const { return pmi_; }
  int addRelationship(int kind, const JtkPMIReference& first, const JtkPMIReference& second);
  int numRelationships() const { return static_cast<int>(relations_.size()); }
  // Relationship `index`: its kind and its two references. Returns 1, or 0
  // outside the range.
  int getRelationship(int index, int& kind, const JtkPMIReference*& first, const JtkPMIReference*& second) const;
  int addUserAttribute(const JtkString& name, const JtkString& value);
  const std::vector<std::pair<JtkString, JtkString>>& userAttributes() const { return userAttrs_; }

 private:
  struct Relationship;
  JtkString name_;                       // node name
  int units_ = 0;                        // JT units code, 0 when not set
  bool hasUnits_ = false;                // units were set
  int massUnits_ = 0;                    // mass units code
  bool hasMassUnits_ = false;            // a mass units code was set
  std::unique_ptr<MassValues> mass_;     // mass properties, null until one is set
  int mtime_;                            // modification time given at creation
  std::vector<JtkPMIEntity*> pmi_;       // PMI entities in creation order
  int outsideFamily_ = 0;                // entities of pmi_ whose kind is not of the PMI family (117)
  std::vector<std::shared_ptr<Relationship>> relations_;  // PMI relationships
  std::vector<std::pair<JtkString, JtkString>> userAttrs_;  // name, value
};

// Forgets every node's override materials (JtkEntityFactory::fini: the
// nodes are gone).
void jtkForgetOverrideMaterials();

class JtkAssembly : public JtkUnitHierarchy {
 public:
  JtkAssembly(const JtkString& name, int mtime) : JtkUnitHierarchy(JtkASSEMBLY, name, mtime) {}
  // Adds a child at the end. Refused (0) for null, for the assembly itself,
  // for a child already listed here, and for an assembly that holds this one
  // below it (no cycles). Constant time on average for a child without
  // children of its own, however many children the assembly has. A child
  // attached to no assembly before, or to this one alone, is told apart
  // without a search, so an assembly given only such children (a new node
  // for each placement) keeps no set of them.
  int addChild(JtkHierarchy* child) override;
  int numChildren() const override { return static_cast<int>(children_.size()); }
  JtkHierarchy* getChild(int index) const override;
  using JtkHierarchy::getChild;

 private:
  bool listsChild(const JtkHierarchy* child);

  std::vector<JtkHierarchy*> children_;  // children in order
  // The children as a set, made when a child attached to other assemblies
  // too is looked for among more than a few (a short list is scanned
  // instead), and kept up to date from then on.
  JtkPointerSet childSet_;
};

class JtkPart : public JtkUnitHierarchy {
 public:
  JtkPart(const JtkString& name, int mtime);
  ~JtkPart() override;
  int addBrep(JtkBrep* brep);            // replaces an earlier B-rep
  JtkBrep* getBrep() const { return brep_; }
  int getBrep(JtkBrep*& brep) const;     // 1 when the part has one
  // Shapes at a level of detail (0 the finest; only level 0 is written).
  int addShape(JtkShape* shape, int lod = 0);
  int numShapes(int lod = 0) const;
  JtkShape* getShape(int index, int lod = 0) const;
  // Parasolid bodies by kernel tag: the file writer tessellates them into
  // shapes of level of detail 0 at each export (jtk_body_tessellation.h).
  int addXTBody(int tag);
  int numXTBodies() const { return static_cast<int>(bodies_.size()); }
  int getXTBody(int index) const;  // 0 outside the range
  // Opens every body of the part for editing (jtk_xt_body.h), anew at each
  // call: 1 when the part has bodies (each opened or given its error), 0
  // when it has none.
  int getXTBodiesForEditing();
  // The editable body of index: 1 with body set and error 0; 0 with body
  // null and error the kernel's code (KI_bad_tag for a dead tag,
  // KI_wrong_class for a tag that is not a body), or -1 for an index
  // outside the bodies or before getXTBodiesForEditing.
  int getXTBodyForEditing(int index, JtkXTBody*& body, int& error);
  // Material of a kernel face attached through the editable bodies (kept by
  // face tag); null when none. attachXTFaceMaterial: 1, or 0 for null.
  JtkMaterial* getXTFaceMaterial(int faceTag) const;
  int attachXTFaceMaterial(int faceTag, JtkMaterial* material);
  void addTessAssociation(JtkTessAssociation* a);
  // Tessellation associations applied to the part, in order. The file
  // format has no element for them: they are kept in memory only.
  int numTessAssociations() const { return static_cast<int>(associations_.size()); }
  JtkTessAssociation* getTessAssociation(int index) const;  // null outside the range

 private:
  JtkBrep* brep_ = nullptr;                          // exact geometry, may be null
  std::vector<std::vector<JtkShape*>> shapes_;       // shapes per level of detail
  std::vector<int> bodies_;                          // Parasolid body tags
  std::unique_ptr<JtkXTBodyEdits> edits_;            // editable bodies and face materials, null until used
  std::vector<JtkTessAssociation*> associations_;    // tessellation associations
};

// An instance is given its original's name as it is when the instance is
// made, and keeps it whatever becomes of the original's name later. A model
// of many placements has an instance for each, mostly of that name: such an
// instance holds no text of its own but the version of the original's name
// it was given (the original keeps the names it is renamed from while
// instances stand for it); one renamed to another name holds that name.
class JtkInstance : public JtkHierarchy {
 public:
  explicit JtkInstance(JtkHierarchy* original);
  JtkHierarchy* getOriginal() const { return original_; }
  const JtkString& name() const override;
  int setName(const JtkString& name) override;

 private:
  JtkHierarchy* original_;  // the node placed again (never an instance chain loop)
  // The instance's own name (a JtkString of the toolkit's), or with the low
  // bit set the version of the original's name it was given, shifted up by
  // one bit.
  uintptr_t nameWord_;
};

// One step of a node path.
class JtkReferenceLink {
 public:
  int setNode(JtkHierarchy* node);
  JtkHierarchy* getNode() const { return node_; }

 private:
  JtkHierarchy* node_ = nullptr;  // node of this step
};

// A path of links from below the root down to a node.
class JtkReference {
 public:
  JtkReferenceLink* addLink();  // a new empty link at the end
  int numLinks() const { return static_cast<int>(links_.size()); }
  JtkReferenceLink* getLink(int index) const;
  // The node names of the links joined by "/"; 1 when there is a link.
  int getPath(JtkString& path) const;

 protected:
  void clearLinks() { links_.clear(); }

 private:
  std::vector<std::shared_ptr<JtkReferenceLink>> links_;  // links top-down
};

// A named selection of parts on a node. Kept in memory only.
class JtkReferenceSet : public JtkEntity {
 public:
  JtkReferenceSet(const JtkString& name, JtkHierarchy* node)
      : JtkEntity(JtkREFERENCESET), name_(name), node_(node) {}
  int getName(JtkString& name) const;
  int numMembers() const { return static_cast<int>(members_.size()); }
  int addNode(JtkHierarchy* node);  // 1; 0 for null or a node already held
  int show(int on);
  int isShown() const { return shown_; }
  JtkHierarchy* getNode() const { return node_; }

 private:
  JtkString name_;                      // set name
  JtkHierarchy* node_;                  // node the set is made on
  std::vector<JtkHierarchy*> members_;  // member nodes
  int shown_ = 0;                       // shown switch
};

class JtkReferenceSetManager : public JtkEntity {
 public:
  JtkReferenceSetManager() : JtkEntity(JtkREFERENCESETMANAGER) {}
  JtkReferenceSet* createReferenceSet(const JtkString& name, JtkHierarchy* node);  // null for null node or empty name
  int numReferenceSets() const { return static_cast<int>(sets_.size()); }
  void reset() { sets_.clear(); }

 private:
  std::vector<JtkReferenceSet*> sets_;  // sets made
};

#endif
