// Hierarchy nodes, references and reference sets (see jtk_hierarchy.h).
#include "platform/jtk/jtk_hierarchy.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/jtk/jtk_pmi.h"
#include "platform/jtk/jtk_shape.h"
#include "platform/jtk/jtk_xt_body.h"

namespace {

// One counter serves assemblies, parts and instances alike. Destroying a node does not give its
// number back, so numbers follow creation order and may have gaps.
int nextNodeNumber = 1;  // creation number of the next hierarchy node

// The cast matters where char is signed: a UTF-8 byte of 128 or more would otherwise compare as
// negative and be taken for a control character. Code 127 passes.
bool hasControlCharacter(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

}  // namespace

// The null for an unknown code is also the validity test of setUnits, so a code added here becomes
// settable. It needs its factor in jtkUnitsPerMetre as well.
const char* jtkUnitsName(int code) {
  switch (code) {
    case JtkMICROMETERS: return "Micrometers";
    case JtkMILLIMETERS: return "Millimeters";
    case JtkCENTIMETERS: return "Centimeters";
    case JtkDECIMETERS: return "Decimeters";
    case JtkMETERS: return "Meters";
    case JtkKILOMETERS: return "Kilometers";
    case JtkINCHES: return "Inches";
    case JtkFEET: return "Feet";
    case JtkYARDS: return "Yards";
    case JtkMILES: return "Miles";
    case JtkMILS: return "Mils";
    default: return nullptr;
  }
}

// Divide a length by this factor to get metres: 254 mm / 1000 = 0.254 m, and 10 inches / (1 /
// 0.0254) is the same 0.254 m. The 0 for an unknown code must be tested before dividing.
double jtkUnitsPerMetre(int code) {
  switch (code) {
    case JtkMICROMETERS: return 1e6;
    case JtkMILLIMETERS: return 1e3;
    case JtkCENTIMETERS: return 1e2;
    case JtkDECIMETERS: return 1e1;
    case JtkMETERS: return 1.0;
    case JtkKILOMETERS: return 1e-3;
    case JtkINCHES: return 1.0 / 0.0254;
    case JtkFEET: return 1.0 / 0.3048;
    case JtkYARDS: return 1.0 / 0.9144;
    case JtkMILES: return 1.0 / 1609.344;
    case JtkMILS: return 1.0 / 0.0000254;
    default: return 0.0;
  }
}

// ------------------------------------------------------------- hierarchy ---

struct JtkHierarchy::Extras {
  std::unique_ptr<JtkString> file;    // JT file name, null when none
  JtkMaterial* material = nullptr;    // node material, may be null
  int visible = 1;                    // visibility mark
  // The index is the version: entry v is the name the node had after v recorded renames. A deque
  // keeps its elements in place when it grows at the end, so references handed out by
  // nameAtVersion survive later renames.
  std::deque<JtkString> formerNames;  // names before each rename while instanced, oldest first
};

JtkHierarchy::JtkHierarchy(int type) : JtkEntity(type), number_(nextNodeNumber++) {}

namespace {

// The Extras of the nodes that have some. Never destroyed: nodes that end at
// program exit still find it.
std::unordered_map<const JtkHierarchy*, JtkHierarchy::Extras>& nodeExtras() {
  static auto* extras = new std::unordered_map<const JtkHierarchy*, JtkHierarchy::Extras>;
  return *extras;
}

}  // namespace

JtkHierarchy::~JtkHierarchy() {
  // The table is keyed by address. An entry left behind would be picked up by a later node
  // allocated at the same address as soon as that node asked for its Extras.
  if (hasExtras_) nodeExtras().erase(this);
}

JtkHierarchy::Extras& JtkHierarchy::extras() {
  hasExtras_ = true;
  // The lookup creates default Extras when the node has none, so read-only queries go through
  // findExtras instead. References to elements of an unordered_map stay valid while other nodes
  // are added or erased.
  return nodeExtras()[this];
}

const JtkHierarchy::Extras* JtkHierarchy::findExtras() const {
  if (!hasExtras_) return nullptr;
  const auto found = nodeExtras().find(this);
  return found == nodeExtras().end() ? nullptr : &found->second;
}

int JtkHierarchy::getName(JtkString& name) const {
  name = this->name();
  return name.isEmpty() ? 0 : 1;
}

// Must run before the subclass changes its name, since it reads the old one through name().
// Example: a node "A" has an instance made at version 0. Renaming the node to "B" stores "A" as
// entry 0 and makes the version 1, so that instance still reads "A", while one made now gets
// version 1 and reads "B". Renaming to the same name adds no version.
void JtkHierarchy::keepNameForInstances(const JtkString& name) {
  if (!instanced_) return;
  const JtkString& now = this->name();
  if (name != now) extras().formerNames.push_back(now);
}

uint32_t JtkHierarchy::nameVersion() const {
  const Extras* extras = findExtras();
  return extras ? static_cast<uint32_t>(extras->formerNames.size()) : 0;
}

const JtkString& JtkHierarchy::nameAtVersion(uint32_t version) const {
  const Extras* extras = findExtras();
  // A version equal to the number of former names is the current one, which is not stored in the
  // list but read from the node itself.
  if (!extras || version >= extras->formerNames.size()) return name();
  return extras->formerNames[version];
}

int JtkHierarchy::setId(int id) {
  id_ = id;
  // The flag is needed because any integer is accepted as an id, 0 included, so no value could
  // mean "not given".
  hasId_ = true;
  return 1;
}

int JtkHierarchy::getId(int& id) const {
  if (!hasId_) return 0;
  id = id_;
  return 1;
}

int JtkHierarchy::setFilename(const JtkString& fileName) {
  // A refused name leaves an earlier file name in place.
  if (fileName.isEmpty() || hasControlCharacter(fileName.str())) return 0;
  extras().file = std::make_unique<JtkString>(fileName);
  return 1;
}

int JtkHierarchy::getFilename(JtkString& fileName) const {
  fileName = filename();
  const Extras* extras = findExtras();
  return extras && extras->file ? 1 : 0;
}

// The reference is to the stored string, which the next successful setFilename replaces with a new
// object. Copy it if it must last beyond that.
const JtkString& JtkHierarchy::filename() const {
  static const JtkString none;
  const Extras* extras = findExtras();
  return extras && extras->file ? *extras->file : none;
}

int JtkHierarchy::setTransform(JtkTransform* transform) {
  transform_ = transform;
  return 1;
}

int JtkHierarchy::getTransform(JtkTransform*& transform) const {
  transform = transform_;
  return transform_ ? 1 : 0;
}

namespace {

// Override materials by the node that carries them. Few nodes carry any (the
// run's root), so they are kept beside the nodes rather than in each one.
std::unordered_map<const JtkHierarchy*, std::vector<JtkMaterial*>>& overrideMaterials() {
  static std::unordered_map<const JtkHierarchy*, std::vector<JtkMaterial*>> table;
  return table;
}

}  // namespace

int JtkHierarchy::attachMaterial(JtkMaterial* material) {
  if (!material) return 0;
  // Whether the material is an override is decided once, here, so its path has to be set before it
  // is attached. An ordinary material replaces the node's previous one.
  if (!material->getPathOverride()) {
    extras().material = material;
    return 1;
  }
  std::vector<JtkMaterial*>& held = overrideMaterials()[this];
  if (std::find(held.begin(), held.end(), material) == held.end()) held.push_back(material);
  return 1;
}

JtkMaterial* JtkHierarchy::getMaterial() const {
  const Extras* extras = findExtras();
  return extras ? extras->material : nullptr;
}

void JtkHierarchy::setVisible(int on) {
  // 1 is already what getVisible reports for a node without Extras, so storing it would only cost
  // a table entry. Once Extras exist it has to be written, or a node hidden earlier could not be
  // shown again.
  if (on != 1 || hasExtras_) extras().visible = on;
}

int JtkHierarchy::getVisible() const {
  const Extras* extras = findExtras();
  return extras ? extras->visible : 1;
}

int JtkHierarchy::numOverrideMaterials() const {
  auto it = overrideMaterials().find(this);
  return it == overrideMaterials().end() ? 0 : static_cast<int>(it->second.size());
}

JtkMaterial* JtkHierarchy::getOverrideMaterial(int index) const {
  auto it = overrideMaterials().find(this);
  if (it == overrideMaterials().end() || index < 0 || index >= static_cast<int>(it->second.size())) return nullptr;
  return it->second[static_cast<size_t>(index)];
}

// Entries are keyed by node address, so any kept past the nodes' end could show up on new nodes
// that reuse those addresses.
void jtkForgetOverrideMaterials() { overrideMaterials().clear(); }

int JtkHierarchy::addChild(JtkHierarchy*) { return 0; }

JtkHierarchy* JtkHierarchy::getChild(int) const { return nullptr; }

int JtkHierarchy::getChild(int index, JtkHierarchy*& child) const {
  child = getChild(index);
  return child ? 1 : 0;
}

// --------------------------------------------------------- unit hierarchy ---

struct JtkUnitHierarchy::Relationship {
  int kind;                                 // relationship kind
  std::shared_ptr<JtkPMIReference> first;   // from
  std::shared_ptr<JtkPMIReference> second;  // to
};

JtkUnitHierarchy::JtkUnitHierarchy(int type, const JtkString& name, int mtime)
    : JtkHierarchy(type), name_(name), mtime_(mtime) {}

int JtkUnitHierarchy::setName(const JtkString& name) {
  // Comes before the assignment, because the old name is gone afterwards.
  keepNameForInstances(name);
  name_ = name;
  return 1;
}

int JtkUnitHierarchy::setUnits(int code) {
  // A refused code leaves the earlier units untouched. JtkUNKNOWN_UNITS is refused too, so units
  // once set can be changed but not cleared.
  if (!jtkUnitsName(code)) return 0;
  units_ = code;
  hasUnits_ = true;
  return 1;
}

int JtkUnitHierarchy::getUnits(int& code) const {
  if (!hasUnits_) return 0;
  code = units_;
  return 1;
}

int JtkUnitHierarchy::numEntities(int type) const {
  // With no entity outside the family, the whole list matches and its size is the answer.
  if (type == JtkPMI_ENTITY && outsideFamily_ == 0) return static_cast<int>(pmi_.size());
  int n = 0;
  for (const JtkPMIEntity* e : pmi_)
    if (e->isOfType(type)) ++n;
  return n;
}

// The index counts only entities of the asked type. If the first and third entries match and the
// second does not, index 1 gives the third. Outside the shortcut below, each call walks from the
// start.
JtkEntity* JtkUnitHierarchy::getEntity(int type, int index) const {
  if (index < 0) return nullptr;
  // Asked for every PMI entity, index by index: no walk when all are of the family.
  if (type == JtkPMI_ENTITY && outsideFamily_ == 0)
    return index < static_cast<int>(pmi_.size()) ? pmi_[static_cast<size_t>(index)] : nullptr;
  int n = 0;
  for (JtkPMIEntity* e : pmi_) {
    if (!e->isOfType(type)) continue;
    if (n == index) return e;
    ++n;
  }
  return nullptr;
}

void JtkUnitHierarchy::addPMIEntity(JtkPMIEntity* entity) {
  if (!entity) return;
  pmi_.push_back(entity);
  // Keeps the count in step with pmi_; the shortcuts in numEntities and getEntity are right only
  // while it is exact.
  if (!entity->isOfType(JtkPMI_ENTITY)) ++outsideFamily_;
}

// The references are copied, so the caller's objects may end after the call. Each copy has its own
// heap object, so pointers from getRelationship stay valid as more relationships are added.
int JtkUnitHierarchy::addRelationship(int kind, const JtkPMIReference& first, const JtkPMIReference& second) {
  auto r = std::make_shared<Relationship>();
  r->kind = kind;
  r->first = std::make_shared<JtkPMIReference>(first);
  r->second = std::make_shared<JtkPMIReference>(second);
  relations_.push_back(r);
  return 1;
}

int JtkUnitHierarchy::getRelationship(int index, int& kind, const JtkPMIReference*& first,
                                      const JtkPMIReference*& second) const {
  if (index < 0 || index >= numRelationships()) return 0;
  const Relationship& r = *relations_[static_cast<size_t>(index)];
  kind = r.kind;
  first = r.first.get();
  second = r.second.get();
  return 1;
}

int JtkUnitHierarchy::addUserAttribute(const JtkString& name, const JtkString& value) {
  if (name.isEmpty()) return 0;
  userAttrs_.emplace_back(name, value);
  return 1;
}

// --------------------------------------------------------------- assembly ---

static bool holdsBelow(const JtkHierarchy* node, const JtkHierarchy* target, int depth) {
  // Depth bound: the tree was built without cycles, so this only guards
  // against runaway recursion on absurdly deep trees.
  if (depth > 100000) return true;
  // A node without children, such as a part or an instance, ends the walk at once, which keeps
  // adding one cheap. A node placed several times is walked once for each placement.
  for (int i = 0; i < node->numChildren(); ++i) {
    const JtkHierarchy* c = node->getChild(i);
    if (c == target) return true;
    if (holdsBelow(c, target, depth + 1)) return true;
  }
  return false;
}

// Children scanned for a duplicate before the assembly keeps them as a set.
static constexpr size_t kChildScanLimit = 16;

bool JtkAssembly::listsChild(const JtkHierarchy* child) {
  // A node attached once is listed by the assembly it was attached to.
  if (child->attachments_ == 0) return false;
  // With a single attachment parent_ is the whole answer. From two on it names just the last
  // assembly: a node added to A and then to B has B as parent, so A has to search its own list.
  if (child->attachments_ == 1) return child->parent_ == this;
  // An empty set means it has not been built yet. Once built it is used for each later search
  // here.
  if (children_.size() < kChildScanLimit && childSet_.size() == 0) {
    for (const JtkHierarchy* c : children_)
      if (c == child) return true;
    return false;
  }
  if (childSet_.size() == 0)
    for (const JtkHierarchy* c : children_) childSet_.insert(c);
  return childSet_.contains(child);
}

int JtkAssembly::addChild(JtkHierarchy* child) {
  if (!child || child == this) return 0;
  // Runs before the walk below because it is cheaper, and before setParent because it reads the
  // parent and attachment count that setParent changes.
  if (listsChild(child)) return 0;
  if (holdsBelow(child, this, 0)) return 0;
  children_.push_back(child);
  // Inserting into a set not built yet would make it non-empty with this one child, and listsChild
  // would then take it for complete and miss the earlier children.
  if (childSet_.size() > 0) childSet_.insert(child);
  child->setParent(this);
  return 1;
}

JtkHierarchy* JtkAssembly::getChild(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// ------------------------------------------------------------------- part ---

int JtkPart::addBrep(JtkBrep* brep) {
  if (!brep) return 0;
  brep_ = brep;
  return 1;
}

int JtkPart::getBrep(JtkBrep*& brep) const {
  brep = brep_;
  return brep_ ? 1 : 0;
}

int JtkPart::addShape(JtkShape* shape, int lod) {
  if (!shape || lod < 0 || lod > 9) return 0;
  // Levels skipped on the way are created empty: a first shape at level 2 makes three levels, of
  // which 0 and 1 report no shapes.
  if (shapes_.size() <= static_cast<size_t>(lod)) shapes_.resize(static_cast<size_t>(lod) + 1);
  for (JtkShape* s : shapes_[static_cast<size_t>(lod)])
    if (s == shape) return 1;
  shapes_[static_cast<size_t>(lod)].push_back(shape);
  return 1;
}

int JtkPart::numShapes(int lod) const {
  if (lod < 0 || static_cast<size_t>(lod) >= shapes_.size()) return 0;
  return static_cast<int>(shapes_[static_cast<size_t>(lod)].size());
}

JtkShape* JtkPart::getShape(int index, int lod) const {
  if (index < 0 || index >= numShapes(lod)) return nullptr;
  return shapes_[static_cast<size_t>(lod)][static_cast<size_t>(index)];
}

JtkPart::JtkPart(const JtkString& name, int mtime) : JtkUnitHierarchy(JtkPART, name, mtime) {}

JtkPart::~JtkPart() = default;

int JtkPart::addXTBody(int tag) {
  bodies_.push_back(tag);
  return 1;
}

int JtkPart::getXTBody(int index) const {
  if (index < 0 || index >= numXTBodies()) return 0;
  return bodies_[static_cast<size_t>(index)];
}

// Reopening discards the earlier editable bodies, so pointers from getXTBodyForEditing are invalid
// after this call. Face materials are kept. A body added with addXTBody later becomes editable
// only after another call.
int JtkPart::getXTBodiesForEditing() {
  if (bodies_.empty()) return 0;
  if (!edits_) edits_ = std::make_unique<JtkXTBodyEdits>();
  edits_->bodies.clear();
  edits_->errors.clear();
  for (int tag : bodies_) {
    JtkXTBody body(tag);
    // A failed open still adds both an error and a body, so the two lists keep the same indexes as
    // bodies_.
    edits_->errors.push_back(jtkOpenXTBody(this, tag, &body));
    edits_->bodies.push_back(std::move(body));
  }
  // edits_ alone does not show that bodies were opened, since attachXTFaceMaterial may have
  // created it just for materials.
  edits_->opened = true;
  return 1;
}

int JtkPart::getXTBodyForEditing(int index, JtkXTBody*& body, int& error) {
  body = nullptr;
  error = -1;
  if (!edits_ || !edits_->opened || index < 0 || static_cast<size_t>(index) >= edits_->bodies.size()) return 0;
  error = edits_->errors[static_cast<size_t>(index)];
  if (error != 0) return 0;
  body = &edits_->bodies[static_cast<size_t>(index)];
  return 1;
}

JtkMaterial* JtkPart::getXTFaceMaterial(int faceTag) const {
  if (!edits_) return nullptr;
  auto found = edits_->faceMaterials.find(faceTag);
  return found == edits_->faceMaterials.end() ? nullptr : found->second;
}

int JtkPart::attachXTFaceMaterial(int faceTag, JtkMaterial* material) {
  if (!material) return 0;
  if (!edits_) edits_ = std::make_unique<JtkXTBodyEdits>();
  // A second material for the same face replaces the first.
  edits_->faceMaterials[faceTag] = material;
  return 1;
}

void JtkPart::addTessAssociation(JtkTessAssociation* a) {
  if (a) associations_.push_back(a);
}

JtkTessAssociation* JtkPart::getTessAssociation(int index) const {
  if (index < 0 || index >= numTessAssociations()) return nullptr;
  return associations_[static_cast<size_t>(index)];
}

// --------------------------------------------------------------- instance ---

JtkInstance::JtkInstance(JtkHierarchy* original) : JtkHierarchy(JtkINSTANCE), original_(original), nameWord_(1) {
  if (!original) return;
  // From here on the original records its renames. Earlier ones were not recorded unless another
  // instance already existed, and this instance does not need them.
  original->instanced_ = true;
  // Version 3 is stored as 7, and name() gets it back as 7 >> 1 = 3. A null original leaves the
  // word at 1, for which name() gives the empty name.
  nameWord_ = (static_cast<uintptr_t>(original->nameVersion()) << 1) | 1;
}

const JtkString& JtkInstance::name() const {
  static const JtkString none;
  // Tells the two forms apart by the low bit, which relies on JtkString objects lying at even
  // addresses.
  if (!(nameWord_ & 1)) return *reinterpret_cast<const JtkString*>(nameWord_);
  return original_ ? original_->nameAtVersion(static_cast<uint32_t>(nameWord_ >> 1)) : none;
}

int JtkInstance::setName(const JtkString& name) {
  // An unchanged name keeps the compact version form and allocates nothing.
  if (name == this->name()) return 1;
  // An instance can itself be the original of other instances, so its old name is kept for them in
  // the same way.
  keepNameForInstances(name);
  if (nameWord_ & 1) {
    // The toolkit keeps the text until JtkEntityFactory::fini, as it keeps
    // the instance.
    nameWord_ = reinterpret_cast<uintptr_t>(jtkMakePooled<JtkString>(name));
  } else {
    *reinterpret_cast<JtkString*>(nameWord_) = name;
  }
  return 1;
}

// ------------------------------------------------------------- references ---

int JtkReferenceLink::setNode(JtkHierarchy* node) {
  if (!node) return 0;
  node_ = node;
  return 1;
}

JtkReferenceLink* JtkReference::addLink() {
  // Links are held by pointer, so one returned earlier stays valid as the path grows. Copies of a
  // JtkReference share their links, and setNode through one copy shows in the other.
  links_.push_back(std::make_shared<JtkReferenceLink>());
  return links_.back().get();
}

JtkReferenceLink* JtkReference::getLink(int index) const {
  if (index < 0 || index >= numLinks()) return nullptr;
  return links_[static_cast<size_t>(index)].get();
}

int JtkReference::getPath(JtkString& path) const {
  path.clear();
  for (size_t i = 0; i < links_.size(); ++i) {
    if (i > 0) path += "/";
    // A link without a node adds an empty step: "A", an unset link and "B" give "A//B".
    if (links_[i]->getNode()) path += links_[i]->getNode()->name();
  }
  return links_.empty() ? 0 : 1;
}

int JtkReferenceSet::getName(JtkString& name) const {
  name = name_;
  return 1;
}

int JtkReferenceSet::addNode(JtkHierarchy* node) {
  if (!node) return 0;
  for (JtkHierarchy* m : members_)
    if (m == node) return 0;
  members_.push_back(node);
  return 1;
}

int JtkReferenceSet::show(int on) {
  shown_ = on;
  return 1;
}

JtkReferenceSet* JtkReferenceSetManager::createReferenceSet(const JtkString& name, JtkHierarchy* node) {
  if (!node || name.isEmpty()) return nullptr;
  JtkReferenceSet* set = jtkMake<JtkReferenceSet>(name, node);
  // The manager holds plain pointers, and reset() forgets them without destroying the sets. Two
  // sets may have the same name.
  sets_.push_back(set);
  return set;
}

// ------------------------------------------------------- mass properties ---

namespace {
// Creates the values on first use, so each setter must call it before touching mass_ directly.
JtkUnitHierarchy::MassValues& massOf(std::unique_ptr<JtkUnitHierarchy::MassValues>& held) {
  if (!held) held = std::make_unique<JtkUnitHierarchy::MassValues>();
  return *held;
}
}  // namespace

void JtkUnitHierarchy::setVolume(double value, int) {
  massOf(mass_).volume = value;
  // The flag tells a value set to 0.0 from one never set.
  mass_->hasVolume = true;
}

void JtkUnitHierarchy::setArea(double value, int) {
  massOf(mass_).area = value;
  mass_->hasArea = true;
}

void JtkUnitHierarchy::setCenterOfGravity(double x, double y, double z, int) {
  MassValues& m = massOf(mass_);
  m.cog[0] = x;
  m.cog[1] = y;
  m.cog[2] = z;
  // One flag covers all three coordinates, which are set together.
  m.hasCog = true;
}

void JtkUnitHierarchy::setMass(double value, int) {
  massOf(mass_).mass = value;
  mass_->hasMass = true;
}

void JtkUnitHierarchy::setDensity(double value, int) {
  massOf(mass_).density = value;
  mass_->hasDensity = true;
}
