/*
 * Checks the text helpers by feeding them literal inputs and comparing the exact result, mostly
 * through tables of rows in which each row is one edge case. The tests share no state, so they can
 * run in any order. Null, empty, cut-off and oversized inputs get as much room as ordinary ones,
 * because the helpers answer them with a defined result. The number formatter is instead compared
 * with snprintf over a large, repeatable set of values.
 */
#include "base/string_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/containers/string_list.h"

// Copies the list into a vector, so that one EXPECT_EQ checks the count, order and text of the
// entries and prints both sides on failure.
static std::vector<std::string> entries(const StringList& list) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < list_count(&list); ++i) out.push_back(list.get(i));
    return out;
}

// The texts are char arrays because the helpers write into them; a string literal must not be
// modified.
TEST(StringUtils, InPlaceChanges) {
    char text[] = "a.b.c";
    replace_char(text, '.', '/');
    EXPECT_STREQ(text, "a/b/c");
    char mixed[] = "Abc-xyZ \xE9";
    str_to_upper(mixed);
    EXPECT_STREQ(mixed, "ABC-XYZ \xE9");
    str_to_lower(mixed);
    EXPECT_STREQ(mixed, "abc-xyz \xE9");
    // The literal is split after the hex escapes because an escape takes in every hex digit that
    // follows, and c and d are hex digits.
    char control[] = "a\tb\x01" "c\xE9" "d\x7F";
    strip_control_chars(control);
    EXPECT_STREQ(control, "abcd\x7F");   // accented Latin-1 letters go too; 127 stays
    // Only spaces are trimmed. The scan stops at the tab, so the space before the tab stays too.
    char blanks[] = "name \t  ";
    trim_trailing_blanks(blanks);
    EXPECT_STREQ(blanks, "name \t");
    // With nothing but blanks, the trim has to stop at the start of the text.
    char all_blank[] = "   ";
    trim_trailing_blanks(all_blank);
    EXPECT_STREQ(all_blank, "");
    // Null texts are left alone.
    replace_char(nullptr, 'a', 'b');
    str_to_upper(nullptr);
    str_to_lower(nullptr);
    strip_control_chars(nullptr);
    trim_trailing_blanks(nullptr);
}

// The cut is at the last dot, so "a.b.c" keeps "a.b". A leading dot counts as well, which leaves
// nothing of ".hidden".
TEST(StringUtils, StripExtension) {
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {{"part.model", "part"}, {"a.b.c", "a.b"}, {"noext", "noext"}, {"", ""},
                        {".hidden", ""}};
    for (const Row& r : rows) {
        // The helper takes the address of a char pointer and may write to the text, so each row
        // works on a writable copy. For the empty row, &buffer[0] is the terminator, still a valid
        // text.
        std::string buffer(r.in);
        char* text = &buffer[0];
        strip_extension(&text);
        EXPECT_STREQ(text, r.out) << r.in;
    }
    // Null is accepted at both levels: a pointer to a null text and a null pointer itself.
    char* none = nullptr;
    strip_extension(&none);
    strip_extension(nullptr);
}

TEST(StringUtils, Comparisons) {
    EXPECT_EQ(strings_equal_nocase("Model", "mODEL"), 1);
    EXPECT_EQ(strings_equal_nocase("Model", "Models"), 0);
    EXPECT_EQ(strings_equal_nocase("\xE9", "\xC9"), 0);   // only A to Z fold
    EXPECT_EQ(strings_equal_nocase(nullptr, "a"), 0);
    EXPECT_EQ(compare_strings_nocase("ab", "AB"), 0);
    EXPECT_EQ(compare_strings_nocase("ab", "AC"), -1);
    EXPECT_EQ(compare_strings_nocase("ab", nullptr), -1);

    struct Row {
        const char* text;
        const char* suffix;
        int exact;
        int expected;
    };
    // A non-empty suffix must be shorter than the text, so "jt" does not end with "jt" in either
    // mode. With exact at 1 case matters, with 0 it does not. An empty suffix matches "abc".
    const Row rows[] = {
        {"part.jt", ".jt", 1, 1}, {"part.JT", ".jt", 1, 0}, {"part.JT", ".jt", 0, 1},
        {"jt", "jt", 1, 0},       {"jt", "jt", 0, 0},       {"t", "jt", 1, 0},
        {"abc", "", 1, 1},        {nullptr, "a", 1, 0},     {"a", nullptr, 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(string_ends_with(r.text, r.suffix, r.exact), r.expected)
            << (r.text ? r.text : "(null)") << " / " << (r.suffix ? r.suffix : "(null)");
    }

    EXPECT_EQ(string_contains("FACE,12", "FACE"), 1);
    EXPECT_EQ(string_contains("FACE,12", "face"), 0);
    // An empty pattern is found in a non-empty text, but an empty text contains nothing, not even
    // the empty pattern.
    EXPECT_EQ(string_contains("abc", ""), 1);
    EXPECT_EQ(string_contains("", ""), 0);
    EXPECT_EQ(string_contains("", "a"), 0);
    EXPECT_EQ(string_contains(nullptr, "a"), 0);
    EXPECT_EQ(string_contains("a", nullptr), 0);
}

// Entry i of starts and lengths describes token i. The line has 16 characters: entry 1 takes 3
// from position 6, "bet"; entry 2 asks for 20 from position 10, where 6 remain; entry 3 starts
// past the end.
TEST(StringUtils, ExtractIndexedTokenIsBounded) {
    const int starts[] = {0, 6, 10, 40};
    const int lengths[] = {5, 3, 20, 2};
    const char* line = "alpha beta gamma";
    char out[8];
    EXPECT_EQ(extract_indexed_token(0, starts, lengths, line, out, sizeof out), 0);
    EXPECT_STREQ(out, "alpha");
    EXPECT_EQ(extract_indexed_token(1, starts, lengths, line, out, sizeof out), 0);
    EXPECT_STREQ(out, "bet");
    // Longer than the rest of the line and than the output: cut, reported.
    EXPECT_EQ(extract_indexed_token(2, starts, lengths, line, out, sizeof out), -1);
    EXPECT_STREQ(out, " gamma");
    EXPECT_EQ(extract_indexed_token(3, starts, lengths, line, out, sizeof out), -1);
    EXPECT_STREQ(out, "");
    // Room for two characters and the terminator, so "alpha" is cut to "al". The -1 reports the
    // cut, yet the output still holds a terminated text.
    char small[3];
    EXPECT_EQ(extract_indexed_token(0, starts, lengths, line, small, sizeof small), -1);
    EXPECT_STREQ(small, "al");
    EXPECT_EQ(extract_indexed_token(-1, starts, lengths, line, out, sizeof out), -1);
    EXPECT_EQ(extract_indexed_token(0, starts, lengths, nullptr, out, sizeof out), -1);
    EXPECT_EQ(extract_indexed_token(0, starts, lengths, line, nullptr, 0), -1);
}

// The result is at most the given count of characters from start, followed by the last argument.
// When no characters are taken, that argument stands alone, and a null one adds nothing.
TEST(StringUtils, ExtractTextLine) {
    EXPECT_STREQ(extract_text_line("abcdefgh", 2, 3, "\n"), "cde\n");
    EXPECT_STREQ(extract_text_line("abcdefgh", 6, 10, "\n"), "gh\n");
    EXPECT_STREQ(extract_text_line("abcdefgh", 7, 10, "\n"), "\n");   // start + 1 not below length
    EXPECT_STREQ(extract_text_line("abcdefgh", 0, 0, "dflt"), "dflt");
    EXPECT_STREQ(extract_text_line(nullptr, 0, 5, "dflt"), "dflt");
    EXPECT_STREQ(extract_text_line("abc", -4, 5, nullptr), "");
    // The result is a private copy: not the caller's default text.
    const char* dflt = "x";
    // EXPECT_NE on two char pointers compares addresses, not texts, which is what this check
    // needs.
    EXPECT_NE(extract_text_line("", 0, 1, dflt), dflt);
}

// Byte E9 becomes two bytes: its top two bits give C0 + 3 = C3, its low six bits 80 + 29 = A9 (all
// hexadecimal). The caller owns the result and releases it with free.
TEST(StringUtils, Latin1ToUtf8AndUtf8Test) {
    char* converted = to_utf8("A\xE9" "B");
    ASSERT_NE(converted, nullptr);
    EXPECT_STREQ(converted, "A\xC3\xA9" "B");
    EXPECT_EQ(is_utf8_string(converted), 1);
    std::free(converted);
    EXPECT_EQ(to_utf8(nullptr), nullptr);

    struct Row {
        const char* text;
        int expected;
    };
    const Row rows[] = {
        {"plain ascii", 1},
        {"", 1},
        {"\xC3\xA9", 1},                 // two-byte sequence
        {"\xE2\x82\xAC", 1},             // three-byte sequence
        {"\xF0\x9F\x98\x80", 1},         // four-byte sequence
        {"\xC0\x80", 1},                 // overlong form: not rejected
        {"\xED\xA0\x80", 1},             // surrogate: not rejected
        {"abc\xC3", 0},                  // ends in a single lead byte 195
        {"\xE2\x82", 0},                 // three-byte sequence cut short
        {"\xF0\x9F\x98", 0},             // four-byte sequence cut short
        {"\xA9", 0},                     // stray continuation byte
        {"ok\x80ok", 0},
        {"\xC3\xA9\xA9", 0},             // one continuation too many
        {"\xC3" "A", 0},                 // lead byte followed by ASCII
        {"\xE9t\xE9", 0},                // Latin-1 text
    };
    for (const Row& r : rows) {
        EXPECT_EQ(is_utf8_string(r.text), r.expected) << testing::PrintToString(std::string(r.text));
        // Both predicates must give the same answer for every row.
        EXPECT_EQ(is_utf8_text(r.text), r.expected);
    }
    EXPECT_EQ(is_utf8_string(nullptr), 1);
}

TEST(StringUtils, ParseIntList) {
    struct Row {
        const char* text;
        int n;
        std::vector<int> set;   // indexes expected at 1
    };
    const std::vector<Row> rows = {
        {"1,3-5", 8, {1, 3, 4, 5}},
        {"1 3 - 5", 8, {1, 3, 4, 5}},
        {"  2 , 0", 4, {0, 2}},
        {"2-9", 4, {2, 3}},                       // range clipped to 0..n-1
        {"5-3", 8, {}},                           // falling range sets nothing
        {"7,8,100", 8, {7}},                      // out of range ignored
        {"99999999999999999999,1", 4, {1}},       // too large for any integer
        {"0-0", 3, {0}},
        {"1-", 4, {1}},                           // hyphen without an end: single
        {"a1b,2", 4, {1, 2}},
        {"", 4, {}},
        {"none", 4, {}},
        {"0-1024", 1025, {}},                     // filled below
    };
    for (const Row& r : rows) {
        // The flags start at 7, a value the parser does not write, so an entry it fails to set or
        // clear shows up.
        std::vector<int32_t> flags(static_cast<size_t>(r.n), 7);
        parse_int_list(r.text, r.n, flags.data());
        std::vector<int32_t> expected(static_cast<size_t>(r.n), 0);
        if (std::string(r.text) == "0-1024") expected.assign(1025, 1);
        for (int i : r.set) expected[static_cast<size_t>(i)] = 1;
        EXPECT_EQ(flags, expected) << r.text;
    }
    int32_t flags[3] = {5, 5, 5};
    parse_int_list(nullptr, 3, flags);
    EXPECT_EQ(flags[0] + flags[1] + flags[2], 0);
    parse_int_list("1", 0, flags);
    parse_int_list("1", 3, nullptr);
}

// The list is emptied before it is filled, so "stale" must vanish even when the text is empty or
// null. Empty pieces are dropped, also after a trailing separator, and the bytes 01 and E9 are
// stripped, which joins "3" and "4" into "34".
TEST(StringUtils, SplitIntoLists) {
    StringList list;
    list.append("stale");
    EXPECT_EQ(split_string_to_list("EDGE,12,,FACE,\x01" "3\xE9" "4,", &list, ','), 0);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"EDGE", "12", "FACE", "34"}));

    EXPECT_EQ(split_string_to_list("", &list, ','), 0);
    EXPECT_EQ(list_count(&list), 0u);
    list.append("stale");
    EXPECT_EQ(split_string_to_list(nullptr, &list, ','), 0);
    EXPECT_EQ(list_count(&list), 0u);

    // Both kinds of slash separate, a run of them counts as one, and blanks inside a name stay.
    EXPECT_EQ(split_path_to_list("C:\\a b\\\\dir/sub/", &list), 0);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"C:", "a b", "dir", "sub"}));

    // Only the newline separates here, and the carriage return and tab are kept, unlike in
    // split_string_to_list.
    EXPECT_EQ(split_lines_to_list("one\r\n\n two\t\nthree", &list), 0);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"one\r", " two\t", "three"}));

    EXPECT_EQ(split_lines_to_list("x", nullptr), -1);
}

// The parameter texts must read as printf's "%.16g" wrote them: the same text
// for ordinary values, tiny and huge ones, integers, halfway cases and zeros.
TEST(StringUtils, FormatG16WritesWhatPrintfWrites) {
    // Includes the smallest and largest finite doubles, values on both sides of the switch to
    // exponent form (1e15 and 1e16), and ties in the seventeenth digit such as 1234567890123456.5.
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 2.0 / 3.0, 1e16, 1e15 + 0.5, 123456789012345678.0,
                                  1e-5, 1e-300, 4.9e-324, 1.7976931348623157e308, 0.5, 2.5, 1234567890123456.5,
                                  0.0009, 0.001, 48.0, 3.14159265358979, -3.0, 30.0, 999999999999999.0,
                                  -999999999999999.0, 1e15, -1e15, 9007199254740993.0};
    // The seed must not be zero, since xorshift would then yield only zeros. Being fixed, it gives
    // the same values on each run.
    uint64_t state = 88172645463325252ull;   // xorshift: a fixed spread of bit patterns
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double v;
        std::memcpy(&v, &state, sizeof v);
        // Random bits can also form infinities and NaNs, which are left out of the comparison.
        if (std::isfinite(v)) values.push_back(v);
        // Random exponents rarely give everyday sizes, so each step adds a multiple of 1/1024
        // between -976.5625 and 976.5625.
        values.push_back(static_cast<double>(static_cast<int64_t>(state % 2000001) - 1000000) / 1024.0);
    }
    for (double v : values) {
        char expected[40], text[32];
        std::snprintf(expected, sizeof expected, "%.16g", v);
        const int n = format_g16(v, text, sizeof text);
        ASSERT_STREQ(text, expected) << v;
        ASSERT_EQ(n, static_cast<int>(std::strlen(expected)));
    }
    // "123456" needs seven bytes with its terminator. A number that does not fit gives 0 and an
    // empty text, not a cut one.
    char small[4];
    EXPECT_EQ(format_g16(123456.0, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
}
