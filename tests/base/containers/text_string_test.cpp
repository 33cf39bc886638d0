/*
 * Checks a string class that keeps null apart from empty text: size counts the terminator, so ""
 * has size 1 and null has size 0. The cases go from construction through append and assign to
 * filling in the working directory. They compare text by content and buffers by address, so two
 * objects that share a buffer are noticed.
 */
#include "base/containers/text_string.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

TEST(TextString, EmptyTextIsNotAnEmptyString) {
    TextString empty_text("");
    EXPECT_FALSE(empty_text.isEmpty());
    EXPECT_EQ(empty_text.size, 1);
    EXPECT_EQ(empty_text.length(), 0);
    ASSERT_NE(empty_text.c_str(), nullptr);
    EXPECT_STREQ(empty_text.c_str(), "");

    TextString from_null(nullptr);
    EXPECT_TRUE(from_null.isEmpty());
    EXPECT_EQ(from_null.size, 0);
    EXPECT_EQ(from_null.c_str(), nullptr);
    EXPECT_EQ(from_null.length(), 0);

    TextString by_default;
    EXPECT_TRUE(by_default.isEmpty());
}

TEST(TextString, AppendGrowsByTheTextAndKeepsSizeInvariant) {
    TextString s;
    s.append(nullptr);
    EXPECT_TRUE(s.isEmpty());
    s.append("abc");
    EXPECT_STREQ(s.c_str(), "abc");
    // Three characters and the terminator give 4; appending "" and then "de" adds 0 and 2, giving
    // the 6 below.
    EXPECT_EQ(s.size, 4);
    s.append(nullptr);
    EXPECT_STREQ(s.c_str(), "abc");
    s.append("").append("de");
    EXPECT_STREQ(s.c_str(), "abcde");
    EXPECT_EQ(s.size, 6);
    EXPECT_EQ(s.length(), 5);
    TextString e;
    e.append("");
    EXPECT_FALSE(e.isEmpty());
    EXPECT_EQ(e.size, 1);
}

TEST(TextString, AssignCopiesAndNeverShares) {
    TextString a("first");
    TextString b("other text");
    b.assign(a);
    EXPECT_STREQ(b.c_str(), "first");
    EXPECT_EQ(b.size, a.size);
    EXPECT_NE(b.c_str(), a.c_str());

    TextString same_size("12345");
    same_size.assign(a);   // equal sizes: the buffer is reused
    EXPECT_STREQ(same_size.c_str(), "first");

    TextString empty;
    b.assign(empty);
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(b.c_str(), nullptr);

    // Source and target are the same buffer here, so releasing the old text before copying would
    // lose it.
    a.assign(a);
    EXPECT_STREQ(a.c_str(), "first");

    TextString copy(a);
    a.append("!");
    EXPECT_STREQ(copy.c_str(), "first");
    EXPECT_STREQ(a.c_str(), "first!");
}

TEST(TextString, WorkingDirectoryEndsWithSlash) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    TextString s("old");
    s.setToWorkingDirectory();
    EXPECT_EQ(std::string(s.c_str()), std::string(cwd) + "/");
    EXPECT_EQ(s.length(), static_cast<int32_t>(std::strlen(cwd) + 1));
}
