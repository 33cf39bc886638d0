// What the calls that check and change bodies' graphs share: deleting a
// body's graph with the attributes on it, and sets of entities joined by
// what connects them. Internal to src/platform/pk/.
#ifndef KW_PLATFORM_PK_PK_BODY_EDITS_H
#define KW_PLATFORM_PK_PK_BODY_EDITS_H

#include <cstddef>
#include <numeric>
#include <vector>

namespace pk_layer {


// Deletes a body: every entity of its graph and their attributes. Codes:
// KI_bad_tag, KI_wrong_class (not a body).
int delete_body(int body);

// Disjoint sets of the indices 0 .. n - 1 (union-find with path halving):
// faces joined by their edges, edge ends joined at their vertices.
class DisjointSets {
public:
    explicit DisjointSets(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), std::size_t{0}); }
    std::size_t root(std::size_t i) {
        while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
        return i;
    }
    void join(std::size_t a, std::size_t b) { parent_[root(a)] = root(b); }

private:
    std::vector<std::size_t> parent_;
};

}  // namespace pk_layer

#endif
