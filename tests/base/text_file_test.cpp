/*
 * Checks the Latin-1 conversion, the whole-file reader and the bounded line reader against files
 * that each test writes and removes itself. The results of the first two are heap strings, which
 * pass through take to be compared and freed. The line reader works on an open stream, so its
 * expectations depend on the order of the lines.
 */
#include "base/text_file.h"
#include "support/test_output_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process id keeps test processes running at the same time from sharing a file.
std::string temp_path(const char* name) {
    return std::string(KW_TEST_OUTPUT_DIR) + "/" + std::to_string(getpid()) + "_" + name;
}

// Frees the string after copying it. Null becomes a visible marker, so it cannot pass for an empty
// result.
std::string take(char* s) {
    std::string r = s ? s : "<null>";
    std::free(s);
    return r;
}

}  // namespace

TEST(Latin1ToUtf8, TableOfCases) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"A\xE9" "B", "A\xC3\xA9" "B"},
        {"plain ascii", "plain ascii"},
        {"", ""},
        {"\xFF\x80", "\xC3\xBF\xC2\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(take(latin1_to_utf8(c.in)), c.out) << c.in;
    EXPECT_EQ(latin1_to_utf8(nullptr), nullptr);
}

TEST(ReadTextFile, EmptyMissingAndWholeFiles) {
    EXPECT_EQ(read_text_file(nullptr), nullptr);
    EXPECT_EQ(read_text_file("/nonexistent/dir/file.css"), nullptr);

    std::string empty = temp_path("empty.txt");
    // Opening for writing and closing at once leaves a file of length zero.
    std::fclose(std::fopen(empty.c_str(), "w"));
    EXPECT_EQ(read_text_file(empty.c_str()), nullptr);

    std::string full = temp_path("full.txt");
    std::string content = "first line\n" + std::string(3000, 'x') + "\nlast";
    FILE* fp = std::fopen(full.c_str(), "w");
    std::fputs(content.c_str(), fp);
    std::fclose(fp);
    EXPECT_EQ(take(read_text_file(full.c_str())), content);

    std::remove(empty.c_str());
    std::remove(full.c_str());
}

TEST(ReadTextFile, UnreadableFileGivesEmptyString) {
    if (geteuid() == 0) GTEST_SKIP() << "root can read any file";
    std::string path = temp_path("locked.txt");
    FILE* fp = std::fopen(path.c_str(), "w");
    std::fputs("secret", fp);
    std::fclose(fp);
    chmod(path.c_str(), 0);
    EXPECT_EQ(take(read_text_file(path.c_str())), "");
    std::remove(path.c_str());
}

// With a limit of 5, "12345" fits, while "123456" is cut and flagged, and its rest is skipped so
// that the next call starts on a new line. A carriage return ends the text, so "tail" is dropped.
TEST(ReadBoundedLine, LineEndsLengthsAndLastLine) {
    const std::string path = temp_path("bounded.txt");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // The explicit length 3 keeps the zero byte inside the string.
    const std::string text = std::string("one\r\n") + "two\rtail\n" + "\n" + "12345\n" + "123456\n" +
                             std::string("a\0b", 3) + "\n" + "last";
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);

    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    struct Want {
        std::string line;
        bool too_long;
    };
    const Want wants[] = {{"one", false},   {"two", false},  {"", false},
                          {"12345", false}, {"12345", true}, {std::string("a\0b", 3), false},
                          {"last", false}};
    std::string line;
    // Starts as true, so the first call has to clear it.
    bool too_long = true;
    for (const Want& w : wants) {
        ASSERT_TRUE(read_bounded_line(in, 5, line, &too_long));
        EXPECT_EQ(line, w.line);
        EXPECT_EQ(too_long, w.too_long) << w.line;
    }
    EXPECT_FALSE(read_bounded_line(in, 5, line, &too_long));
    std::fclose(in);
    std::remove(path.c_str());
}
