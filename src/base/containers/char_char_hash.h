// Generic_CharChar_Hash: a string-to-string map held in an unbalanced binary
// search tree; the first value stored for a key wins.
//
// Keys are compared byte by byte as unsigned characters (strcmp order),
// case-sensitively; a smaller key lies in the left subtree. The root node
// exists from construction on, so an empty map has one empty node (key and
// value null). The tree is never rebalanced; walks over it are iterative, so a
// degenerate tree (keys added in sorted order) cannot exhaust the stack.
// With verbose on, the tree operations print trace lines on standard output.
#ifndef KW_BASE_CONTAINERS_CHAR_CHAR_HASH_H
#define KW_BASE_CONTAINERS_CHAR_CHAR_HASH_H

#include <cstdint>

struct Generic_Char_List;

struct CharCharHashNode {
    char* key;                // private copy of the key; null in an empty node
    char* value;              // private copy of the value; null in an empty node
    CharCharHashNode* left;   // subtree of smaller keys; null when none
    CharCharHashNode* right;  // subtree of greater keys; null when none
};

struct Generic_CharChar_Hash {
    CharCharHashNode* root;   // root node, empty in an empty map; null only when memory ran out
    uint32_t count;           // number of key/value pairs stored
    int32_t verbose;          // 1 prints trace lines of the tree operations; 0 at construction

    Generic_CharChar_Hash();
    ~Generic_CharChar_Hash();   // deleteTree on the root
    Generic_CharChar_Hash(const Generic_CharChar_Hash&) = delete;
    Generic_CharChar_Hash& operator=(const Generic_CharChar_Hash&) = delete;

    // Stores copies of key and value; 1, or 0 when either is null, the key is
    // already stored (its value stays) or memory runs out.
    int addToHash(const char* key, const char* value);
    // Stored value of an equal key, or null.
    const char* getValue(const char* key) const;
    // Node holding or to hold key (mode 0 insert: an empty node is made or
    // reused, null when the key exists; mode 1 look up: null when absent).
    CharCharHashNode* findLeafNode(const char* key, int mode);
    // Releases node and everything below it, post-order, keys and values too.
    void deleteTree(CharCharHashNode* node);
    uint32_t getCount() const;
    // Adds every key to list in post-order (left subtree, right subtree, node).
    void visitAll(Generic_Char_List& list) const;
    void collectKeys(const CharCharHashNode* node, Generic_Char_List& list) const;
};

#endif
