// Line preparation of the configuration file: pieces, filter, comments,
// tokens, quotes and %NAME% references (nested, unset, self-referring).
#include "frontend/config/config_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "config_test_support.h"
#include "frontend/config/config_logger.h"

using config_test::EnvGuard;

namespace {

// Resets the global run options before each test, so that nothing an earlier test in the same
// process set carries over.
class ConfigTextTest : public ::testing::Test {
protected:
    void SetUp() override { reset_run_control_options(run_options); }
};

struct TokenCase {
    const char* line;                 // prepared line
    std::vector<std::string> tokens;  // expected tokens
};

// Blanks separate tokens, and "=" is a token of its own only between blanks: "key=value" stays one
// token while "key = value" gives three. The quotes stay in the tokens; removing them is a
// separate step, strip_quotes.
TEST_F(ConfigTextTest, TokensFollowBlanksQuotesAndTheValueRule) {
    const TokenCase cases[] = {
        {"key = value", {"key", "=", "value"}},
        {"  key\t=\tvalue  ", {"key", "=", "value"}},
        {"key=value", {"key=value"}},
        {"key =", {"key", "="}},
        {"key = two words", {"key", "=", "two", "words"}},
        {"key = \"two words\"", {"key", "=", "\"two words\""}},
        // A quoted value runs to the last quote of the line and keeps the inner ones.
        {"key = \"say \"hi\" now\"", {"key", "=", "\"say \"hi\" now\""}},
        // The character right after the closing quote is dropped.
        {"key = \"a\"b c", {"key", "=", "\"a\"", "c"}},
        {"key = \"a\" \"b\"", {"key", "=", "\"a\" \"b\""}},
        // A lone quote after "=" runs to the end of the line.
        {"key = ab\"cd ef", {"key", "=", "ab\"cd ef"}},
        // Outside a value a quote only switches quoting.
        {"\"my key\" = v", {"\"my key\"", "=", "v"}},
        {"EAITranslator {", {"EAITranslator", "{"}},
        {"}", {"}"}},
        {"", {}},
        {" \t ", {}},
    };
    for (const TokenCase& c : cases) {
        // A fresh vector for each case keeps the tokens of one line out of the next comparison,
        // whether or not the tokenizer clears its output.
        std::vector<std::string> tokens;
        tokenize_config_line(c.line, tokens);
        EXPECT_EQ(tokens, c.tokens) << c.line;
    }
}

// A pair goes only when the text both begins and ends with a quote and these are two different
// characters: ""abc"" becomes "abc" with one pair left, two quotes alone become empty, and a
// single quote stays although it is both first and last.
TEST_F(ConfigTextTest, StripQuotesRemovesOnePairOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"abc\"", "abc"}, {"\"\"abc\"\"", "\"abc\""}, {"\"abc", "\"abc"}, {"abc\"", "abc\""}, {"\"", "\""},
        {"\"\"", ""},       {"a\"b\"c", "a\"b\"c"},
    };
    for (const auto& c : cases) {
        std::string text = c.first;
        strip_quotes(text);
        EXPECT_EQ(text, c.second) << c.first;
    }
}

TEST_F(ConfigTextTest, FilterKeepsPrintableAsciiAndTab) {
    // The literal is cut after \x01 and \xff because a hex escape takes every hex digit that
    // follows it; the "c" or "d" written directly behind would become part of the escape.
    std::string line =
        "a\tb\r\n\x01"
        "c\x7f\x80\xe9\xff"
        "d";
    strip_control_characters(line);
    // Tab and 0x7f pass the filter; carriage return, newline, 0x01 and the bytes from 0x80 up are
    // dropped.
    EXPECT_EQ(line,
              "a\tbc\x7f"
              "d");
}

// The result is 0 for a line to skip and 1 for a line with content. A "#" begins a comment only as
// the first character after blanks, so "key = a # b" keeps its whole text.
TEST_F(ConfigTextTest, CommentAndEmptyLines) {
    const std::pair<const char*, int> cases[] = {
        {"# comment", 0}, {"   \t# JtOptions", 0}, {"", 0}, {"  \t \r\n", 0}, {"key = a # b", 1}, {"x#", 1},
        {"}", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_comment_line(c.first), c.second) << c.first;
}

// Digits, commas, hyphens and blanks alone give false, so a number list such as "1,3-5" can be
// told from a name; a semicolon, a point or an underscore already gives true.
TEST_F(ConfigTextTest, LetterOrMark) {
    const std::pair<const char*, bool> cases[] = {
        {"1,3-5", false},   {"1 3 - 5", false}, {"", false},   {"12", false},
        {"MyFilter", true}, {"1;3", true},      {"1.5", true}, {"_", true},
    };
    for (const auto& c : cases) EXPECT_EQ(has_letter_or_mark(c.first), c.second) << c.first;
}

TEST_F(ConfigTextTest, LongLineIsReadInPiecesOf1022) {
    std::string dir = config_test::test_directory();
    std::string path = dir + "/long.txt";
    config_test::write_file(path, std::string(1500, 'x') + "\n" + std::string(1022, 'y') + "\nz");
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    std::string piece;
    bool complete = true;
    // Size and completeness of each piece, in reading order. The size counts the newline when the
    // piece holds it. The flag does not depend on that newline: the 1022 "y" are complete without
    // it, and so is the final "z", which ends at the end of the file.
    std::vector<std::pair<size_t, bool>> pieces;
    while (read_config_piece(file, piece, &complete)) pieces.push_back({piece.size(), complete});
    std::fclose(file);
    // 1022 + 478 (with its newline 479); a line of exactly 1022 characters is
    // a full piece followed by its newline alone.
    std::vector<std::pair<size_t, bool>> expected = {
        {1022, false}, {479, true}, {1022, true}, {1, true}, {1, true}};
    EXPECT_EQ(pieces, expected);
}

// A status of 0 also covers unset variables, which are only reported; -1 means that a variable led
// back to itself.
struct ExpandCase {
    const char* text;      // input text
    const char* expected;  // expanded text
    int status;            // expected result
    const char* console;   // expected console output
};

// Values are expanded in turn: %KWCT_OUTER% gives %KWCT_INST%/data and then /opt/kw/data. A
// variable set to the empty string is replaced by nothing without a message, whereas an unset one
// keeps its reference in the text.
TEST_F(ConfigTextTest, ReferencesExpandFromEnvironment) {
    EnvGuard inst("KWCT_INST", "/opt/kw");
    EnvGuard outer("KWCT_OUTER", "%KWCT_INST%/data");
    EnvGuard empty("KWCT_EMPTY", "");
    // The null value removes the variable for this test even if the calling environment defines
    // it.
    EnvGuard unset("KWCT_UNSET", nullptr);
    EnvGuard self("KWCT_SELF", "a%KWCT_SELF%b");
    // These two form a cycle over two steps: PING gives <%KWCT_PONG%>, PONG gives [%KWCT_PING%],
    // and there the still open PING is left as written, hence "<[%KWCT_PING%]>".
    EnvGuard ping("KWCT_PING", "<%KWCT_PONG%>");
    EnvGuard pong("KWCT_PONG", "[%KWCT_PING%]");
    EnvGuard twice("KWCT_TWICE", "%KWCT_INST%%KWCT_INST%");
    const ExpandCase cases[] = {
        {"no reference", "no reference", 0, ""},
        {"%KWCT_INST%\\data\\jt", "/opt/kw\\data\\jt", 0, ""},
        {"x %KWCT_OUTER% y", "x /opt/kw/data y", 0, ""},
        {"%KWCT_TWICE%", "/opt/kw/opt/kw", 0, ""},
        {"[%KWCT_EMPTY%]", "[]", 0, ""},
        {"50% done", "50% done", 0, ""},
        {"%KWCT_UNSET%/etc", "%KWCT_UNSET%/etc", 0, "Config file has unresolved env var : [KWCT_UNSET]\n"},
        {"a %KWCT_UNSET%", "a %KWCT_UNSET%", 0, "Config file has unresolved env var : [KWCT_UNSET]\n"},
        // The scan goes on after an unresolved reference's closing "%".
        {"%KWCT_UNSET%KWCT_INST%", "%KWCT_UNSET%KWCT_INST%", 0,
         "Config file has unresolved env var : [KWCT_UNSET]\n"},
        {"%KWCT_UNSET%%KWCT_INST%", "%KWCT_UNSET%/opt/kw", 0,
         "Config file has unresolved env var : [KWCT_UNSET]\n"},
        // A variable that refers to itself is expanded once, then stops.
        {"%KWCT_SELF%", "a%KWCT_SELF%b", -1, "Config file env var refers to itself : [KWCT_SELF]\n"},
        {"%KWCT_PING%", "<[%KWCT_PING%]>", -1, "Config file env var refers to itself : [KWCT_PING]\n"},
        // The same variable side by side is no cycle.
        {"%KWCT_SELF%%KWCT_INST%", "a%KWCT_SELF%b/opt/kw", -1,
         "Config file env var refers to itself : [KWCT_SELF]\n"},
    };
    for (const ExpandCase& c : cases) {
        std::string result;
        // The capture surrounds a single call, so the console text belongs to this case alone. It
        // must be ended before the next one starts, as only one stderr capture can be active.
        testing::internal::CaptureStderr();
        int status = expand_config_variables(c.text, result, nullptr);
        std::string console = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.expected) << c.text;
        EXPECT_EQ(status, c.status) << c.text;
        EXPECT_EQ(console, c.console) << c.text;
    }
}

// The logger's line differs from the console's: it has an "ERROR : " prefix, no brackets and a
// blank before the newline. The cycle ends at the reference it began with, so the result equals
// the input.
TEST_F(ConfigTextTest, SelfReferenceIsRecordedInTheLogger) {
    EnvGuard ping("KWCT_PING", "%KWCT_PONG%");
    EnvGuard pong("KWCT_PONG", "%KWCT_PING%");
    Eai_Logger log;
    std::string result;
    testing::internal::CaptureStderr();
    EXPECT_EQ(expand_config_variables("v = %KWCT_PING%", result, &log), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, "v = %KWCT_PING%");
    EXPECT_EQ(config_test::lines_of(log),
              std::vector<std::string>{"ERROR : Config file env var refers to itself : KWCT_PING \n"});
}

TEST_F(ConfigTextTest, ExpansionLengthIsBounded) {
    // Each level doubles the text: 2^20 copies of the base would pass any bound.
    std::vector<std::unique_ptr<EnvGuard>> guards;
    // The guards are held by pointer because EnvGuard can be neither copied nor moved. They must
    // outlive the expansion, since each one unsets or restores its variable when destroyed.
    guards.push_back(std::make_unique<EnvGuard>("KWCT_D0", "0123456789"));
    for (int i = 1; i <= 20; ++i) {
        std::string name = "KWCT_D" + std::to_string(i);
        std::string inner = "%KWCT_D" + std::to_string(i - 1) + "%";
        guards.push_back(std::make_unique<EnvGuard>(name.c_str(), (inner + inner).c_str()));
    }
    std::string result;
    testing::internal::CaptureStderr();
    int status = expand_config_variables("%KWCT_D20%", result, nullptr);
    std::string console = testing::internal::GetCapturedStderr();
    // Excess length has a status of its own, apart from the -1 of a cycle, and the text left in
    // the result still keeps within the bound.
    EXPECT_EQ(status, -2);
    EXPECT_LE(result.size(), KW_CONFIG_EXPANDED_MAX);
    // The name is matched only up to "KWCT_D", which leaves open at which level the expansion
    // stops.
    EXPECT_NE(console.find("Config file env var expansion too long : [KWCT_D"), std::string::npos);
}

TEST_F(ConfigTextTest, OverlongVariableNameIsNotLookedUp) {
    std::string name(KW_CONFIG_VARIABLE_NAME_MAX + 1, 'V');
    // The variable really is set, so the "unresolved" message shows that the length of its name
    // alone kept it from being looked up.
    EnvGuard longname(name.c_str(), "set");
    std::string text = "%" + name + "%";
    std::string result;
    testing::internal::CaptureStderr();
    EXPECT_EQ(expand_config_variables(text.c_str(), result, nullptr), 0);
    std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, text);
    EXPECT_EQ(console, "Config file has unresolved env var : [" + name + "]\n");

    // The limit is inclusive: a name of exactly the maximum length is still resolved. The result
    // string is reused from the call above, so the comparison with "ok" also shows that old
    // contents are replaced.
    std::string fits(KW_CONFIG_VARIABLE_NAME_MAX, 'W');
    EnvGuard fitting(fits.c_str(), "ok");
    EXPECT_EQ(expand_config_variables(("%" + fits + "%").c_str(), result, nullptr), 0);
    EXPECT_EQ(result, "ok");
}

// Comment and blank lines return false. For other lines the filtered text keeps its references as
// written, while the tokens come from the expanded text: "%KWCT_INST%/x" in the one is "/opt/kw/x"
// in the other.
TEST_F(ConfigTextTest, PrepareLineFiltersExpandsAndSplits) {
    EnvGuard inst("KWCT_INST", "/opt/kw");
    std::string filtered;
    std::vector<std::string> tokens;
    EXPECT_FALSE(prepare_config_line("  # KWCT_INST\n", filtered, tokens, nullptr));
    EXPECT_FALSE(prepare_config_line("\r\n", filtered, tokens, nullptr));
    ASSERT_TRUE(prepare_config_line("Dir = %KWCT_INST%/x\xe9\r\n", filtered, tokens, nullptr));
    EXPECT_EQ(filtered, "Dir = %KWCT_INST%/x");
    EXPECT_EQ(tokens, (std::vector<std::string>{"Dir", "=", "/opt/kw/x"}));
}

}  // namespace
