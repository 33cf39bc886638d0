/*
 * Checks the string-to-string map, which is built as a binary search tree, through its calls and
 * by looking at its nodes. Insertion descends to a place by byte comparison and keeps the first
 * value of a key; visiting and deletion handle children before their parent. The post-order key
 * list therefore reveals the shape of the tree. Further tests cover lookup modes, a very deep tree
 * and the text traced during deletion.
 */
#include "base/containers/char_char_hash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/containers/char_list.h"

// Copies the keys into std::string because the list they were collected in ends with this
// function. That list refuses duplicates, which loses nothing here as a key occurs once in the
// map.
static std::vector<std::string> keys_of(const Generic_CharChar_Hash& map) {
    Generic_Char_List list;
    map.visitAll(list);
    std::vector<std::string> keys;
    for (uint32_t i = 0; i < list_count(&list); ++i) keys.push_back(list.get(i));
    return keys;
}

TEST(GenericCharCharHash, EmptyMap) {
    Generic_CharChar_Hash map;
    // An empty map already owns a root node, which has no key until the first insertion.
    ASSERT_NE(map.root, nullptr);
    EXPECT_EQ(map.getCount(), 0u);
    EXPECT_EQ(map.getValue("a"), nullptr);
    EXPECT_EQ(map.getValue(nullptr), nullptr);
    EXPECT_TRUE(keys_of(map).empty());
}

TEST(GenericCharCharHash, FirstValueWinsAndKeysAreCaseSensitive) {
    Generic_CharChar_Hash map;
    EXPECT_EQ(map.addToHash("key", "first"), 1);
    EXPECT_EQ(map.addToHash("key", "second"), 0);
    EXPECT_STREQ(map.getValue("key"), "first");
    EXPECT_EQ(map.addToHash("KEY", "upper"), 1);
    EXPECT_STREQ(map.getValue("KEY"), "upper");
    EXPECT_EQ(map.addToHash(nullptr, "v"), 0);
    EXPECT_EQ(map.addToHash("k", nullptr), 0);
    // "key" and "KEY" count; the repeated key and the two null arguments do not.
    EXPECT_EQ(map.getCount(), 2u);
    EXPECT_EQ(map.getValue("Key"), nullptr);
}

TEST(GenericCharCharHash, TreeShapeAndPostOrderKeys) {
    struct Case {
        std::vector<const char*> inserted;
        std::vector<std::string> post_order;
    };
    const Case cases[] = {
        {{"b", "a", "c"}, {"a", "c", "b"}},
        {{"a", "b", "c"}, {"c", "b", "a"}},            // a chain to the right
        {{"c", "b", "a"}, {"a", "b", "c"}},            // a chain to the left
        {{"m", "f", "t", "a", "h", "z"}, {"a", "h", "f", "z", "t", "m"}},
    };
    // Left subtree, right subtree, node. In the last case m has the children f and t, f has a and
    // h, and t has z on its right, which reads a, h, f, z, t, m.
    for (const Case& c : cases) {
        Generic_CharChar_Hash map;
        for (const char* key : c.inserted) ASSERT_EQ(map.addToHash(key, "v"), 1);
        EXPECT_EQ(keys_of(map), c.post_order);
    }
    Generic_CharChar_Hash map;
    map.addToHash("b", "1");
    map.addToHash("a", "2");
    map.addToHash("c", "3");
    EXPECT_STREQ(map.root->key, "b");
    EXPECT_STREQ(map.root->left->key, "a");
    EXPECT_STREQ(map.root->right->key, "c");
    EXPECT_STREQ(map.getValue("c"), "3");
}

TEST(GenericCharCharHash, ComparesBytesAsUnsigned) {
    Generic_CharChar_Hash map;
    map.addToHash("m", "mid");
    map.addToHash("\xE9t\xE9", "high");   // byte 0xE9 sorts after every ASCII byte
    // As a signed char 0xE9 would be -23 and the key would land to the left of "m".
    EXPECT_STREQ(map.root->right->key, "\xE9t\xE9");
    EXPECT_STREQ(map.getValue("\xE9t\xE9"), "high");
}

TEST(GenericCharCharHash, FindLeafNodeModes) {
    Generic_CharChar_Hash map;
    EXPECT_EQ(map.findLeafNode("x", 1), map.root);   // empty root, either mode
    map.addToHash("k", "v");
    // With 1 the call finds the node of an existing key; with 0 an existing key gives null, as a
    // place for a new one is wanted.
    EXPECT_EQ(map.findLeafNode("k", 1), map.root);
    EXPECT_EQ(map.findLeafNode("k", 0), nullptr);    // exists
    EXPECT_EQ(map.findLeafNode("z", 1), nullptr);
    // A node with a key and no value is taken over by the next insertion.
    std::free(map.root->value);
    // Cleared after the free so that the old value is not read or released again.
    map.root->value = nullptr;
    map.count = 0;
    EXPECT_EQ(map.addToHash("k", "again"), 1);
    EXPECT_STREQ(map.getValue("k"), "again");
}

TEST(GenericCharCharHash, SortedKeysMakeADeepTreeThatStillReleases) {
    // Sorted insertion makes one long chain; walking and releasing it must
    // not depend on the depth.
    Generic_CharChar_Hash map;
    const int n = 3000;
    char key[16];
    for (int i = 0; i < n; ++i) {
        // Zero padding makes byte order equal numeric order; unpadded, "10" would sort before "9"
        // and the chain would branch.
        std::snprintf(key, sizeof key, "%08d", i);
        ASSERT_EQ(map.addToHash(key, "v"), 1);
    }
    EXPECT_EQ(map.getCount(), static_cast<uint32_t>(n));
    Generic_Char_List keys;
    map.collectKeys(map.root, keys);
    EXPECT_EQ(list_count(&keys), static_cast<uint32_t>(n));
}

TEST(GenericCharCharHash, VerboseTraceOfDeleteTree) {
    // Created with new so that its destructor runs at the delete below, while output is still
    // captured.
    Generic_CharChar_Hash* map = new Generic_CharChar_Hash;
    map->addToHash("b", "1");
    map->addToHash("a", "2");
    map->addToHash("c", "3");
    // Switched on after the three insertions, so the trace holds just the refused insertion and
    // the deletion.
    map->verbose = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(map->addToHash("b", "x"), 0);
    delete map;
    std::string out = testing::internal::GetCapturedStdout();
    // The refused insertion writes two lines, one from the search and one from addToHash. Deletion
    // then names a and c before their parent b, whose key and side prefix the child lines.
    EXPECT_EQ(out,
              "Generic_CharChar_Hash::findLeafNode [b] already exists\n"
              "Generic_CharChar_Hash::addToHash [b] already exists\n"
              "<-(b)L Generic_CharChar_Hash::deleteTree [a]\n"
              " (b)R->Generic_CharChar_Hash::deleteTree [c]\n"
              "Generic_CharChar_Hash::deleteTree [b]\n");
}
