// JtkPointerMap and JtkPointerSet: hash tables keyed by non-null pointers,
// for the toolkit's per-node bookkeeping (an assembly's set of children, the
// file writer's set of the nodes of a tree), where a model of many
// placements has an entry per placement: open addressing in flat arrays, so
// an entry costs its key and value and no allocation of its own. At most
// three quarters of the slots are in use.
#ifndef KW_PLATFORM_JTK_JTK_POINTER_MAP_H
#define KW_PLATFORM_JTK_JTK_POINTER_MAP_H

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

template <class V>
class JtkPointerMap {
 public:
  // The value of key, null when absent.
  V* find(const void* key) {
    const size_t i = position(key);
    return i == kAbsent ? nullptr : &value(i);
  }
  const V* find(const void* key) const { return const_cast<JtkPointerMap*>(this)->find(key); }
  bool contains(const void* key) const { return position(key) != kAbsent; }
  // The value of key (a non-null pointer), value-initialised when it was absent.
  V& operator[](const void* key) {
    if (4 * (used_ + 1) > 3 * keys_.size()) grow();
    const size_t i = slot(key);
    if (!keys_[i]) {
      keys_[i] = key;
      value(i) = V();
      ++used_;
    }
    return value(i);
  }
  // Adds key (a non-null pointer); true when it was absent.
  bool insert(const void* key) {
    const size_t before = used_;
    (*this)[key];
    return used_ != before;
  }
  size_t size() const { return used_; }
  // Calls f(key, value) for every entry, in no particular order.
  template <class F>
  void forEach(F f) const {
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i]) f(keys_[i], const_cast<JtkPointerMap*>(this)->value(i));
  }

 private:
  static constexpr size_t kAbsent = ~size_t{0};
  // A map to an empty type keeps no values.
  static constexpr bool kKeysOnly = std::is_empty<V>::value;

  V& value(size_t i) {
    if constexpr (kKeysOnly) {
      static V none;
      return none;
    } else {
      return values_[i];
    }
  }
  size_t home(const void* key) const {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<size_t>(h) & (keys_.size() - 1);
  }
  // The slot of key, or the free slot where it would go.
  size_t slot(const void* key) const {
    size_t i = home(key);
    while (keys_[i] && keys_[i] != key) i = (i + 1) & (keys_.size() - 1);
    return i;
  }
  size_t position(const void* key) const {
    if (keys_.empty() || !key) return kAbsent;
    const size_t i = slot(key);
    return keys_[i] ? i : kAbsent;
  }
  void grow() {
    std::vector<const void*> oldKeys(keys_.empty() ? 16 : 2 * keys_.size(), nullptr);
    std::vector<V> oldValues(kKeysOnly ? 0 : oldKeys.size());
    oldKeys.swap(keys_);
    oldValues.swap(values_);
    for (size_t i = 0; i < oldKeys.size(); ++i) {
      if (!oldKeys[i]) continue;
      const size_t j = slot(oldKeys[i]);
      keys_[j] = oldKeys[i];
      if constexpr (!kKeysOnly) values_[j] = oldValues[i];
    }
  }

  std::vector<const void*> keys_;  // power-of-two count, null: free
  std::vector<V> values_;          // value of each slot (none for an empty V)
  size_t used_ = 0;                // slots holding a key
};

// A set of non-null pointers: a map to nothing.
struct JtkNoValue {};
using JtkPointerSet = JtkPointerMap<JtkNoValue>;

#endif
