// Generic_CharChar_Hash: string-to-string map in an unbalanced search tree.
#include "base/containers/char_char_hash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/containers/char_list.h"

// Key text for trace lines (an empty node has none).
static const char* trace_key(const CharCharHashNode* node) { return node->key ? node->key : ""; }

static CharCharHashNode* make_empty_node() {
    return static_cast<CharCharHashNode*>(std::calloc(1, sizeof(CharCharHashNode)));
}

static char* copy_text(const char* text) {
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

static void release_node(CharCharHashNode* node) {
    std::free(node->key);
    std::free(node->value);
    std::free(node);
}

Generic_CharChar_Hash::Generic_CharChar_Hash() : root(make_empty_node()), count(0), verbose(0) {}

Generic_CharChar_Hash::~Generic_CharChar_Hash() { deleteTree(root); }

int Generic_CharChar_Hash::addToHash(const char* key, const char* value) {
    if (!key || !value) return 0;
    // Both copies are made before the tree is touched, so a failed copy never
    // leaves a half-filled node behind.
    char* key_copy = copy_text(key);
    char* value_copy = key_copy ? copy_text(value) : nullptr;
    if (!key_copy || !value_copy) {
        std::free(key_copy);
        return 0;
    }
    CharCharHashNode* node = findLeafNode(key, 0);
    if (!node) {
        if (verbose) std::printf("Generic_CharChar_Hash::addToHash [%s] already exists\n", key);
        std::free(key_copy);
        std::free(value_copy);
        return 0;
    }
    node->key = key_copy;
    node->value = value_copy;
    ++count;
    return 1;
}

const char* Generic_CharChar_Hash::getValue(const char* key) const {
    if (!key) return nullptr;
    // Look-up mode changes nothing in the tree.
    CharCharHashNode* node = const_cast<Generic_CharChar_Hash*>(this)->findLeafNode(key, 1);
    return node ? node->value : nullptr;
}

CharCharHashNode* Generic_CharChar_Hash::findLeafNode(const char* key, int mode) {
    if (!key) return nullptr;
    const bool insert = (mode == 0);
    if (!root) {
        // The map lost its root (memory ran out at construction or the tree
        // was deleted): an insertion starts a new one.
        if (!insert) return nullptr;
        root = make_empty_node();
        return root;
    }
    if (!root->key && !root->value) return root;

    CharCharHashNode* node = root;
    for (;;) {
        if (!node->key) {
            // An empty node inside the tree sits where its key belongs.
            return insert ? node : nullptr;
        }
        int order = std::strcmp(key, node->key);
        if (order == 0) {
            if (!insert) return node;
            if (!node->value) {
                // Left by an insertion whose value copy failed: reuse it.
                std::free(node->key);
                node->key = nullptr;
                return node;
            }
            if (verbose) std::printf("Generic_CharChar_Hash::findLeafNode [%s] already exists\n", key);
            return nullptr;
        }
        CharCharHashNode** child = (order < 0) ? &node->left : &node->right;
        if (!*child) {
            if (insert) {
                *child = make_empty_node();
                return *child;
            }
            if (verbose) std::printf("Generic_CharChar_Hash::findLeafNode [%s] does not exist\n", key);
            return nullptr;
        }
        node = *child;
    }
}

// Recursive post-order release, used only when the walk stack cannot be made.
static void delete_subtree_recursive(CharCharHashNode* node, int verbose) {
    if (node->left) {
        if (verbose) std::printf("<-(%s)L ", trace_key(node));
        delete_subtree_recursive(node->left, verbose);
        node->left = nullptr;
    }
    if (node->right) {
        if (verbose) std::printf(" (%s)R->", trace_key(node));
        delete_subtree_recursive(node->right, verbose);
        node->right = nullptr;
    }
    if (verbose) std::printf("Generic_CharChar_Hash::deleteTree [%s]\n", trace_key(node));
    release_node(node);
}

namespace {
struct WalkFrame {
    CharCharHashNode* node;   // node being walked
    int stage;                // 0 before the left subtree, 1 before the right, 2 done
};
}  // namespace

void Generic_CharChar_Hash::deleteTree(CharCharHashNode* node) {
    if (!node) return;
    if (node == root) {
        root = nullptr;
        count = 0;
    }
    std::vector<WalkFrame> stack;
    try {
        stack.reserve(static_cast<size_t>(count) + 2);
    } catch (const std::bad_alloc&) {
        delete_subtree_recursive(node, verbose);
        return;
    }
    try {
        stack.push_back({node, 0});
        while (!stack.empty()) {
            WalkFrame& frame = stack.back();
            CharCharHashNode* current = frame.node;
            if (frame.stage == 0) {
                frame.stage = 1;
                if (current->left) {
                    if (verbose) std::printf("<-(%s)L ", trace_key(current));
                    stack.push_back({current->left, 0});
                    continue;
                }
            }
            if (frame.stage == 1) {
                frame.stage = 2;
                if (current->right) {
                    if (verbose) std::printf(" (%s)R->", trace_key(current));
                    stack.push_back({current->right, 0});
                    continue;
                }
            }
            if (verbose) std::printf("Generic_CharChar_Hash::deleteTree [%s]\n", trace_key(current));
            release_node(current);
            stack.pop_back();
            if (!stack.empty()) {
                // Clear the link to the subtree just released.
                WalkFrame& parent = stack.back();
                if (parent.stage == 1) parent.node->left = nullptr;
                else parent.node->right = nullptr;
            }
        }
    } catch (const std::bad_alloc&) {
        // The stack could not grow: finish each pending node by recursion.
        // Every released subtree has its link cleared, so what is still linked
        // is still to be released.
        while (!stack.empty()) {
            CharCharHashNode* current = stack.back().node;
            stack.pop_back();
            if (current->left) delete_subtree_recursive(current->left, 0);
            if (current->right) delete_subtree_recursive(current->right, 0);
            release_node(current);
            if (!stack.empty()) {
                WalkFrame& parent = stack.back();
                if (parent.stage == 1) parent.node->left = nullptr;
                else parent.node->right = nullptr;
            }
        }
    }
}

uint32_t Generic_CharChar_Hash::getCount() const { return count; }

void Generic_CharChar_Hash::visitAll(Generic_Char_List& list) const { collectKeys(root, list); }

static void collect_keys_recursive(const CharCharHashNode* node, Generic_Char_List& list) {
    if (node->left) collect_keys_recursive(node->left, list);
    if (node->right) collect_keys_recursive(node->right, list);
    list.addTo(node->key);
}

void Generic_CharChar_Hash::collectKeys(const CharCharHashNode* node, Generic_Char_List& list) const {
    if (!node) return;
    struct Frame {
        const CharCharHashNode* node;   // node being walked
        int stage;                      // 0 before the left subtree, 1 before the right, 2 done
    };
    std::vector<Frame> stack;
    try {
        stack.reserve(static_cast<size_t>(count) + 2);
        stack.push_back({node, 0});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const CharCharHashNode* current = frame.node;
            if (frame.stage == 0) {
                frame.stage = 1;
                if (current->left) {
                    stack.push_back({current->left, 0});
                    continue;
                }
            }
            if (frame.stage == 1) {
                frame.stage = 2;
                if (current->right) {
                    stack.push_back({current->right, 0});
                    continue;
                }
            }
            list.addTo(current->key);   // an empty node's null key is refused
            stack.pop_back();
        }
    } catch (const std::bad_alloc&) {
        if (stack.empty()) collect_keys_recursive(node, list);
        // Otherwise the walk stops where the stack could not grow.
    }
}
