// Name sanitising, the JT extension and the update check of changed parts.
#include "jt/name_sanitizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "jt_output_test_support.h"
#include "support/own_process.h"

namespace {

class NameSanitizerTest : public JtOutputTest {};

TEST_F(NameSanitizerTest, JtExtensionAddedUnlessPresent) {
    const struct { const char* in; const char* out; } cases[] = {
        {"part", "part.jt"}, {"part.JT", "part.JT"}, {"part.jT", "part.jT"}, {".jt", ".jt.jt"},
        {"a.jt", "a.jt"},    {"part.jtx", "part.jtx.jt"}, {"", ".jt"},       {"jt", "jt.jt"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        ensure_jt_extension(text);
        EXPECT_EQ(text, c.out) << c.in;
        char buffer[32];
        std::strcpy(buffer, c.in);
        ensure_jt_extension(buffer);
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
}

TEST_F(NameSanitizerTest, NothingChangesBeforeTheSanitizerExists) {
    KW_IN_OWN_PROCESS({
        // The settings stage of the export makes the object; before it nothing is
        // sanitised and every update check says "write".
        char buffer[16] = "a:b";
        EXPECT_EQ(sanitize_name(buffer), 0);
        EXPECT_STREQ(buffer, "a:b");
        EXPECT_EQ(last_expected_jt_path(), nullptr);
        const std::string source = write_file(path("p.model"), "x");
        EXPECT_EQ(jtPartUpdateRequired(source.c_str(), dir_.c_str(), "p"), 1);
    });
}

TEST_F(NameSanitizerTest, SanitisingOnReplacesRejectedCharacters) {
    KW_IN_OWN_PROCESS({
        NameSanitizer* sanitizer = NameSanitizer::instance(1);
        ASSERT_NE(sanitizer, nullptr);
        run_options.debug = 1;
        EXPECT_EQ(sanitizer->init(1), 1);
        EXPECT_NE(written().find("Sanitize String : \\/:*?\"<>|\n"), std::string::npos);
        const struct { const char* in; const char* out; int changed; } cases[] = {
            {"part_1", "part_1", 0},
            {"a/b:c", "a_b_c", 1},
            {"x*y?\"z\"<1>|2\\3", "x_y__z__1__2_3", 1},
            {"r\xC3\xA9sum\xC3\xA9", "r\xC3\xA9sum\xC3\xA9", 0},
            {"", "", 0},
        };
        for (const auto& c : cases) {
            char buffer[64];
            std::strcpy(buffer, c.in);
            EXPECT_EQ(sanitize_name(buffer), c.changed) << c.in;
            EXPECT_STREQ(buffer, c.out) << c.in;
        }
        EXPECT_NE(written().find("Name sanitized from [a/b:c] to [a_b_c]\n"), std::string::npos);
        EXPECT_EQ(written().find("Name sanitized from [part_1]"), std::string::npos);
        EXPECT_EQ(sanitize_name(static_cast<char*>(nullptr)), 0);
    });
}

TEST_F(NameSanitizerTest, SanitisingOffKeepsNamesButChecksUpdates) {
    KW_IN_OWN_PROCESS({
        NameSanitizer* sanitizer = NameSanitizer::instance(1);
        EXPECT_EQ(sanitizer->init(0), 1);
        EXPECT_NE(written().find("File Sanitize Disabled\n"), std::string::npos);
        char buffer[16] = "a:b";
        EXPECT_EQ(sanitize_name(buffer), 0);
        EXPECT_STREQ(buffer, "a:b");

        const std::string source = write_file(path("a.model"), "x");
        const std::string jt = write_file(path("a:b.jt"), "jt");
        set_mtime(source, 1000);
        set_mtime(jt, 2000);
        EXPECT_EQ(jtPartUpdateRequired(source.c_str(), dir_.c_str(), "a:b"), 0);
        EXPECT_EQ(std::string(last_expected_jt_path()), jt);
    });
}

// The JT file is kept only when it is strictly newer than its source.
TEST_F(NameSanitizerTest, UpdateCheckByModificationTime) {
    KW_IN_OWN_PROCESS({
        NameSanitizer::instance(1)->init(1);
        run_options.verbose = 1;
        const std::string source = write_file(path("src/p.model"), "x");
        const struct { const char* what; const char* node; time_t source; time_t jt; int required; } cases[] = {
            {"JT newer", "p", 1000, 2000, 0},
            {"same time", "p", 2000, 2000, 1},
            {"source newer", "p", 3000, 2000, 1},
            {"extension kept", "q.JT", 1000, 2000, 0},
            {"sanitised name", "r:s", 1000, 2000, 0},
        };
        for (const auto& c : cases) {
            std::string node = c.node;
            std::string file = node;
            NameSanitizer::instance(0)->sanitize(file);
            ensure_jt_extension(file);
            const std::string jt = write_file(path(file), "jt");
            set_mtime(source, c.source);
            set_mtime(jt, c.jt);
            EXPECT_EQ(jtPartUpdateRequired(source.c_str(), dir_.c_str(), c.node), c.required) << c.what;
            EXPECT_EQ(std::string(last_expected_jt_path()), jt) << c.what;
        }
        EXPECT_NE(written().find("Update Change Parts Only [" + path("p.jt") + "] not re-written :\n"),
                  std::string::npos);
        EXPECT_NE(written().find("     : Source file dated ["), std::string::npos);
        // No JT file at all: written, with the note.
        EXPECT_EQ(jtPartUpdateRequired(source.c_str(), dir_.c_str(), "none"), 1);
        EXPECT_NE(written().find("updateRequired, [" + path("none.jt") + "] (no existing file)\n"), std::string::npos);
    });
}

TEST_F(NameSanitizerTest, UpdateCheckOffOnceDisabled) {
    KW_IN_OWN_PROCESS({
        NameSanitizer* sanitizer = NameSanitizer::instance(1);
        sanitizer->init(1);
        sanitizer->disableUpdateCheck();
        sanitizer->init(1);   // a later export does not switch it on again
        const std::string source = write_file(path("p.model"), "x");
        const std::string jt = write_file(path("p.jt"), "jt");
        set_mtime(source, 1000);
        set_mtime(jt, 2000);
        EXPECT_EQ(jtPartUpdateRequired(source.c_str(), dir_.c_str(), "p"), 1);
    });
}

TEST_F(NameSanitizerTest, BadArgumentsWarnAndSayWrite) {
    NameSanitizer::instance(1)->init(1);
    const std::string source = write_file(path("p.model"), "x");
    const struct { const char* source; const char* dir; const char* node; std::string message; } cases[] = {
        {nullptr, dir_.c_str(), "p", "jtPartUpdateRequired, passed NULL args\n"},
        {source.c_str(), nullptr, "p", "jtPartUpdateRequired, passed NULL args\n"},
        {"/no/such/file", dir_.c_str(), "p", "jtPartUpdateRequired, input file [/no/such/file] doesnt exist\n"},
        {source.c_str(), source.c_str(), "p", "jtPartUpdateRequired, [" + source + "] not a directory\n"},
    };
    int expected_warnings = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(jtPartUpdateRequired(c.source, c.dir, c.node), 1) << c.message;
        EXPECT_NE(written().find(c.message), std::string::npos) << c.message;
        EXPECT_EQ(warning_counter, ++expected_warnings);
    }
}

}  // namespace
