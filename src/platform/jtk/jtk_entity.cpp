// Base entities of the JT toolkit layer (see jtk_entity.h).
#include "platform/jtk/jtk_entity.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "platform/jtk/jtk_hierarchy.h"

// -------------------------------------------------------------- registry ---

namespace {

// Every entity made, in order of creation (a deque: no copy of the whole
// list as it grows).
std::deque<std::unique_ptr<JtkRefCounted>>& registry() {
  static std::deque<std::unique_ptr<JtkRefCounted>> entities;
  return entities;
}

std::map<int, int>& environmentOptions() {
  static std::map<int, int> options;
  return options;
}

// Every entity pool, in order of creation.
std::vector<JtkEntityPool*>& pools() {
  static std::vector<JtkEntityPool*> all;
  return all;
}

}  // namespace

JtkRefCounted* jtkRegister(std::unique_ptr<JtkRefCounted> entity) {
  JtkRefCounted* raw = entity.get();
  if (raw) registry().push_back(std::move(entity));
  return raw;
}

JtkEntityPool::JtkEntityPool(size_t size, void (*destroy)(void*)) : size_(size), destroy_(destroy) {
  pools().push_back(this);
}

JtkEntityPool::~JtkEntityPool() {
  releaseAll();
  // The list was made before this pool was done (its constructor asked for
  // it), so at program exit too it ends after the pool.
  auto& all = pools();
  for (size_t i = all.size(); i-- > 0;) {
    if (all[i] != this) continue;
    all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
}

void* JtkEntityPool::room() {
  const size_t block = count_ / kPerBlock;
  // Not zero-filled: each object is constructed in its room.
  if (block == blocks_.size()) blocks_.push_back(std::unique_ptr<unsigned char[]>(new unsigned char[size_ * kPerBlock]));
  return blocks_[block].get() + size_ * (count_ % kPerBlock);
}

void JtkEntityPool::releaseAll() {
  while (count_ > 0) {
    --count_;
    destroy_(blocks_[count_ / kPerBlock].get() + size_ * (count_ % kPerBlock));
  }
  blocks_.clear();
  blocks_.shrink_to_fit();
}

void jtkReleaseAll() {
  // Release in reverse order of creation; no destructor touches another entity.
  auto& r = registry();
  while (!r.empty()) r.pop_back();
  for (auto p = pools().rbegin(); p != pools().rend(); ++p) (*p)->releaseAll();
  jtkForgetPropertyLists();
}

// ------------------------------------------------------------ base class ---

int JtkEntity::isOfType(int type) const {
  if (type == type_) return 1;
  switch (type) {
    case JtkHIERARCHY:
      return (type_ == JtkASSEMBLY || type_ == JtkPART || type_ == JtkINSTANCE) ? 1 : 0;
    case JtkSHAPE:
      return (type_ == JtkTRISTRIPSET || type_ == JtkPOLYGONSET || type_ == JtkLINESTRIPSET ||
              type_ == JtkPOINTSET || type_ == JtkCYLINDERSET)
                 ? 1
                 : 0;
    case JtkPMI_ENTITY:
      return (type_ >= JtkPMI_DIMENSION && type_ <= JtkPMI_SECTION) ? 1 : 0;
    default:
      return 0;
  }
}

// ------------------------------------------------------- lists and tables ---

JtkEntityList::JtkEntityList(int capacity) : JtkEntity(JtkENTITYLIST) {
  if (capacity > 0 && capacity < 1000000) items_.reserve(static_cast<size_t>(capacity));
}

int JtkEntityList::addEntity(JtkEntity* entity) {
  if (!entity) return 0;
  items_.push_back(entity);
  return 1;
}

JtkEntity* JtkEntityList::getEntity(int index) const {
  if (index < 0 || index >= numEntities()) return nullptr;
  return items_[static_cast<size_t>(index)];
}

int JtkPartTable::addPart(JtkUnitHierarchy* node) {
  if (!node) return 0;
  return addPart(node->name(), node);
}

int JtkPartTable::addPart(const JtkString& name, JtkUnitHierarchy* node) {
  if (!node) return 0;
  auto known = index_.find(name.str());
  if (known != index_.end()) {
    entries_[known->second].second = node;
    return 1;
  }
  index_.emplace(name.str(), entries_.size());
  entries_.emplace_back(name, node);
  return 1;
}

JtkUnitHierarchy* JtkPartTable::findPart(const JtkString& name) const {
  auto known = index_.find(name.str());
  return known != index_.end() ? entries_[known->second].second : nullptr;
}

int JtkEntityTable::addEntity(JtkEntity* entity) {
  if (!entity) return 0;
  items_.push_back(entity);
  return 1;
}

JtkEntity* JtkEntityTable::getEntity(int index) const {
  if (index < 0 || index >= numEntities()) return nullptr;
  return items_[static_cast<size_t>(index)];
}

// -------------------------------------------------------------- transform ---

JtkTransform::JtkTransform(const float* elements) : JtkEntity(JtkTRANSFORM) { setTElements(elements); }

void JtkTransform::setTElements(const float* elements) {
  if (elements) {
    std::memcpy(m_, elements, sizeof m_);
  } else {
    for (int i = 0; i < 16; ++i) m_[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  }
}

void JtkTransform::getTElements(float* elements) const {
  if (elements) std::memcpy(elements, m_, sizeof m_);
}

bool JtkTransform::isIdentity() const {
  for (int i = 0; i < 16; ++i)
    if (m_[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
  return true;
}

// --------------------------------------------------------------- property ---

JtkProperty::JtkProperty(const JtkString& key, const JtkString& value, int flag1, int flag2)
    : JtkEntity(JtkPROPERTY), key_(key), kind_(TEXT), text_(value), flag1_(flag1), flag2_(flag2) {}

JtkProperty::JtkProperty(const JtkString& key, int value, int flag1, int flag2)
    : JtkEntity(JtkPROPERTY), key_(key), kind_(INTEGER), int_(value), flag1_(flag1), flag2_(flag2) {}

JtkProperty::JtkProperty(const JtkString& key, float value, int flag1, int flag2)
    : JtkEntity(JtkPROPERTY), key_(key), kind_(FLOAT), float_(value), flag1_(flag1), flag2_(flag2) {}

JtkString JtkProperty::getValueText() const {
  char buf[64];
  switch (kind_) {
    case INTEGER:
      std::snprintf(buf, sizeof buf, "%d", int_);
      return JtkString(buf);
    case FLOAT:
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(float_));
      return JtkString(buf);
    default:
      return text_;
  }
}

struct JtkPropertyHolder::List {
  uint32_t holders = 0;              // objects that use the list
  std::vector<JtkProperty*> items;   // properties in order
};

namespace {

// The list made or grown last: the one a new object starts from. It does not
// keep the list alive; the list's last holder clears it.
JtkPropertyHolder::List* latestList = nullptr;

void release(JtkPropertyHolder::List* list) {
  if (!list || --list->holders > 0) return;
  if (latestList == list) latestList = nullptr;
  delete list;
}

}  // namespace

void jtkForgetPropertyLists() { latestList = nullptr; }

JtkPropertyHolder::JtkPropertyHolder(const JtkPropertyHolder& other) : list_(other.list_), count_(other.count_) {
  if (list_) ++list_->holders;
}

JtkPropertyHolder& JtkPropertyHolder::operator=(const JtkPropertyHolder& other) {
  if (this == &other) return *this;
  if (other.list_) ++other.list_->holders;
  release(list_);
  list_ = other.list_;
  count_ = other.count_;
  return *this;
}

JtkPropertyHolder::~JtkPropertyHolder() { release(list_); }

int JtkPropertyHolder::attachProperty(JtkProperty* property) {
  if (!property) return 0;
  if (list_ && count_ < list_->items.size() && list_->items[count_] == property) {
    ++count_;  // the shared list goes on with this property
    return 1;
  }
  if (!list_ && latestList && latestList->items.front() == property) {
    list_ = latestList;
    ++list_->holders;
    count_ = 1;
    return 1;
  }
  if (list_ && list_->holders == 1 && count_ == list_->items.size()) {
    list_->items.push_back(property);  // a list of its own grows in place
  } else {
    List* own = new List;
    own->holders = 1;
    own->items.reserve(count_ + 1);
    if (list_) own->items.assign(list_->items.begin(), list_->items.begin() + count_);
    own->items.push_back(property);
    release(list_);
    list_ = own;
  }
  ++count_;
  latestList = list_;
  return 1;
}

JtkProperty* JtkPropertyHolder::getProperty(int index) const {
  if (index < 0 || index >= numProperties()) return nullptr;
  return list_->items[static_cast<size_t>(index)];
}

JtkPropertyView JtkPropertyHolder::properties() const {
  return list_ ? JtkPropertyView(list_->items.data(), count_) : JtkPropertyView(nullptr, 0);
}

// ---------------------------------------------------- material and textures ---

JtkMaterial::JtkMaterial(int inheritType) : JtkEntity(JtkMATERIAL), inherit_(inheritType) {}

void JtkMaterial::setAmbientColor(const float* rgba, int mark) {
  if (rgba) std::memcpy(ambient_, rgba, sizeof ambient_);
  marks_[0] = mark;
}

void JtkMaterial::setDiffuseColor(const float* rgba, int mark1, int mark2) {
  if (rgba) std::memcpy(diffuse_, rgba, sizeof diffuse_);
  marks_[1] = mark1;
  marks_[2] = mark2;
}

void JtkMaterial::setSpecularColor(const float* rgba, int mark) {
  if (rgba) std::memcpy(specular_, rgba, sizeof specular_);
  marks_[3] = mark;
}

void JtkMaterial::setEmissionColor(const float* rgba, int mark) {
  if (rgba) std::memcpy(emission_, rgba, sizeof emission_);
  marks_[4] = mark;
}

int JtkMaterial::setOverridePath(const JtkEntityList* path) {
  if (!path) return 0;
  std::vector<JtkHierarchy*> nodes;
  for (int i = 0; i < path->numEntities(); ++i) {
    JtkEntity* e = path->getEntity(i);
    if (!e || !e->isOfType(JtkHIERARCHY)) return 0;
    nodes.push_back(static_cast<JtkHierarchy*>(e));
  }
  overridePath_ = std::move(nodes);
  pathOverride_ = 1;
  return 1;
}

void JtkMaterial::getAmbientColor(float* rgba) const { std::memcpy(rgba, ambient_, sizeof ambient_); }
void JtkMaterial::getDiffuseColor(float* rgba) const { std::memcpy(rgba, diffuse_, sizeof diffuse_); }
void JtkMaterial::getSpecularColor(float* rgba) const { std::memcpy(rgba, specular_, sizeof specular_); }
void JtkMaterial::getEmissionColor(float* rgba) const { std::memcpy(rgba, emission_, sizeof emission_); }

// ----------------------------------------------------------------- layers ---

int JtkLayer::addNode(JtkHierarchy* node) {
  if (!node) return 0;
  nodes_.push_back(node);
  return 1;
}

JtkHierarchy* JtkLayer::getNode(int index) const {
  if (index < 0 || index >= numNodes()) return nullptr;
  return nodes_[static_cast<size_t>(index)];
}

int JtkLayerFilter::addLayer(JtkLayer* layer) {
  if (!layer) return 0;
  for (JtkLayer* l : layers_)
    if (l == layer) return 1;
  layers_.push_back(layer);
  return 1;
}

JtkLayer* JtkLayerFilter::getLayer(int index) const {
  if (index < 0 || index >= numLayers()) return nullptr;
  return layers_[static_cast<size_t>(index)];
}

JtkLayer* JtkLayerManager::createLayer(int number) {
  if (JtkLayer* found = findLayer(number)) return found;
  JtkLayer* layer = jtkMake<JtkLayer>(number);
  layers_.push_back(layer);
  return layer;
}

JtkLayer* JtkLayerManager::findLayer(int number) const {
  for (JtkLayer* l : layers_)
    if (l->getNumber() == number) return l;
  return nullptr;
}

JtkLayerFilter* JtkLayerManager::getLayerFilter(JtkHierarchy* node, const JtkString& name) {
  for (JtkLayerFilter* f : filters_)
    if (f->getOwner() == node && f->getName() == name) return f;
  JtkLayerFilter* filter = jtkMake<JtkLayerFilter>(node, name);
  filters_.push_back(filter);
  return filter;
}

JtkLayer* JtkLayerManager::getLayer(int index) const {
  if (index < 0 || index >= numLayers()) return nullptr;
  return layers_[static_cast<size_t>(index)];
}

JtkLayerFilter* JtkLayerManager::getLayerFilter(int index) const {
  if (index < 0 || index >= numLayerFilters()) return nullptr;
  return filters_[static_cast<size_t>(index)];
}

int JtkLayerManager::setDefaultFilter(JtkLayerFilter* filter) {
  if (!filter) return 0;
  default_ = filter;
  return 1;
}

void JtkLayerManager::reset() {
  layers_.clear();
  filters_.clear();
  default_ = nullptr;
}

// ---------------------------------------------------- version, environment ---

const char* JtkVersion::version() { return "1.0 (JT 8.1 writer)"; }

const char* JtkVersion::build() { return "kwc_jtk"; }

int JtkEnvironment::setOption(int option, int value) {
  environmentOptions()[option] = value;
  return 1;
}

int JtkEnvironment::getOption(int option, int& value) {
  auto it = environmentOptions().find(option);
  if (it == environmentOptions().end()) return 0;
  value = it->second;
  return 1;
}

void JtkEnvironment::reset() { environmentOptions().clear(); }
