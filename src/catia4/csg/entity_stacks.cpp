// Entity stacks (see entity_stacks.h).
#include "catia4/csg/entity_stacks.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int32_t kGrowth = 100;   // elements added at creation and at each growth

// Elements are raw bytes of one fixed length, packed without gaps. Element i, counted from 1,
// starts at (i - 1) * length.
struct EntityStack {
    int32_t count = 0;
    int32_t length = 0;
    int32_t capacity = 0;
    std::vector<unsigned char> storage;   // capacity x length bytes
};

struct Registry {
    std::vector<std::unique_ptr<EntityStack>> slots;   // slot k-1 holds stack k
};

// Null until the first push and again once the last stack is freed. Queries and reads tell this
// state (1997) from an unknown stack number (199).
std::unique_ptr<Registry> registry;

int32_t slot_count() { return registry ? static_cast<int32_t>(registry->slots.size()) : 0; }

// Gives null both for a number out of range and for a slot whose stack was freed.
EntityStack* stack_at(int32_t number) {
    if (!registry || number < 1 || number > slot_count()) return nullptr;
    return registry->slots[number - 1].get();
}

// A new stack holding the element; null without memory.
std::unique_ptr<EntityStack> new_stack(int32_t length, const void* element) {
    try {
        auto s = std::make_unique<EntityStack>();
        s->storage.resize(static_cast<size_t>(kGrowth) * static_cast<size_t>(length));
        s->count = 1;
        s->length = length;
        s->capacity = kGrowth;
        std::memcpy(s->storage.data(), element, static_cast<size_t>(length));
        return s;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void drop_registry_when_empty() {
    if (!registry) return;
    for (const auto& s : registry->slots)
        if (s) return;
    registry.reset();
}

}  // namespace

// Stores a copy of the element. *number 0 asks for a new stack and receives its number; another
// value names the stack to extend. While no registry exists the value is not looked at, and the
// element starts stack 1.
int32_t stack_push(int32_t length, int32_t* number, const void* element) {
    if (number == nullptr || element == nullptr || length < 1) return 197;
    if (!registry) {
        std::unique_ptr<EntityStack> s = new_stack(length, element);
        if (!s) return kStackNoMemory;
        try {
            auto r = std::make_unique<Registry>();
            r->slots.push_back(std::move(s));
            // The registry is assigned only once its first slot is filled, so a failed allocation
            // leaves it null.
            registry = std::move(r);
        } catch (const std::bad_alloc&) {
            return kStackNoMemory;
        }
        *number = 1;
        return 0;
    }
    const int32_t n = *number;
    if (n == 0) {
        std::unique_ptr<EntityStack> s = new_stack(length, element);
        if (!s) return kStackNoMemory;
        // The lowest free slot is reused: with stacks 1 and 3 in place, the new one becomes 2. A
        // freed number can therefore later name a different stack.
        int32_t k = 0;
        while (k < slot_count() && registry->slots[k]) ++k;
        if (k == slot_count()) {
            try {
                registry->slots.push_back(nullptr);
            } catch (const std::bad_alloc&) {
                return kStackNoMemory;
            }
        }
        registry->slots[k] = std::move(s);
        *number = k + 1;
        return 0;
    }
    if (n < 0 || n > slot_count()) return 199;   // no such stack: the element is not stored
    EntityStack* s = stack_at(n);
    if (s == nullptr) return 196;
    // The element length is fixed by the first push; mixing lengths would break the offset
    // calculation.
    if (s->length != length) return 197;
    const int32_t next = s->count + 1;
    // Growth comes one element early: with 99 stored, next is 100 and the capacity goes to 200.
    // The capacity thus stays above the count.
    if (next >= s->capacity) {
        const int32_t capacity = s->capacity + kGrowth;
        try {
            s->storage.resize(static_cast<size_t>(capacity) * static_cast<size_t>(length));
        } catch (const std::bad_alloc&) {
            return kStackNoMemory;
        }
        // Capacity and count change only after the resize has succeeded, so a stack that cannot
        // grow keeps its elements.
        s->capacity = capacity;
    }
    s->count = next;
    std::memcpy(s->storage.data() + static_cast<size_t>(next - 1) * static_cast<size_t>(length), element,
                static_cast<size_t>(length));
    return 0;
}

int32_t stack_query(int32_t number, int32_t* length, int32_t* count) {
    if (!registry) return 1997;
    const EntityStack* s = stack_at(number);
    if (s == nullptr) return 199;
    if (length != nullptr) *length = s->length;
    if (count != nullptr) *count = s->count;
    return 0;
}

// Index runs from 1 to the count; with length 8, index 3 copies bytes 16 to 23. The buffer must
// hold one whole element, and a null buffer only tests that the element exists.
int32_t stack_read(int32_t number, int32_t index, void* buffer) {
    if (!registry) return 1997;
    const EntityStack* s = stack_at(number);
    if (s == nullptr) return 199;
    if (index < 1 || index > s->count) return 196;
    if (buffer != nullptr)
        std::memcpy(buffer, s->storage.data() + static_cast<size_t>(index - 1) * static_cast<size_t>(s->length),
                    static_cast<size_t>(s->length));
    return 0;
}

int32_t stack_free(int32_t number) {
    if (!registry) return 0;
    // Number 0 frees all stacks at once.
    if (number == 0) {
        registry.reset();
        return 0;
    }
    if (number < 0 || number > slot_count()) return 1997;
    registry->slots[number - 1].reset();
    // Only the last slot is removed. An earlier one stays as an empty slot, because erasing it
    // would renumber the stacks behind it.
    if (number == slot_count()) registry->slots.pop_back();
    drop_registry_when_empty();
    return 0;
}

// The pointer forms return the result and also store it in *status when given. A null number
// yields each function's own code: 199 here, 196 in stack_get_item, 1997 in free_stack.
int32_t stack_size(const int32_t* number, int32_t* length, int32_t* count, int32_t* status) {
    const int32_t r = number != nullptr ? stack_query(*number, length, count) : 199;
    if (status != nullptr) *status = r;
    return r;
}

int32_t stack_get_item(const int32_t* number, const int32_t* index, void* buffer, int32_t* status) {
    const int32_t r = number != nullptr && index != nullptr ? stack_read(*number, *index, buffer) : 196;
    if (status != nullptr) *status = r;
    return r;
}

int32_t free_stack(const int32_t* number, int32_t* status) {
    const int32_t r = number != nullptr ? stack_free(*number) : 1997;
    if (status != nullptr) *status = r;
    return r;
}

// Counts freed slots that still lie below the last one, so it can exceed the number of live
// stacks.
int32_t stack_slot_count() { return slot_count(); }

int32_t stack_capacity(int32_t number) {
    const EntityStack* s = stack_at(number);
    return s != nullptr ? s->capacity : -1;
}
