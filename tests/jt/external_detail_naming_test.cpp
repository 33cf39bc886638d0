// External Detail Naming: the mapping file's lines, the load status and its
// report, lookups, custom-mode file names and the export's validity check.
#include "jt/external_detail_naming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jt/output_naming.h"
#include "jt_output_test_support.h"

namespace {

// Loads small mapping files into ExternalDetailNaming and checks what it keeps and what it
// reports. Each test writes its text through load or write_file, constructs the object from the
// path, then compares status, line counts and lookups with the log. The log and the error and
// warning counters are shared and add up within a test, so some tests cut the log or reset the
// counter first. The last tests cover file names in custom mode and the check that lets an export
// go on or stops it.
class ExternalDetailNamingTest : public JtOutputTest {
protected:
    // Loads text as a mapping file.
    std::string load(const std::string& text) {
        // The name is the same on each call, so a second load in a test overwrites the first file.
        // That works because the constructor has read the file by the time it returns.
        file_ = write_file(path("names.edn"), text);
        return file_;
    }
    std::string file_;   // the mapping file of the test
};

// One line each, as the last line of a file and followed by a newline.
TEST_F(ExternalDetailNamingTest, LinesAndTheirMessages) {
    // A line splits at its first semicolon, so K;N;extra maps K to N;extra. An empty key is
    // accepted but an empty name is not. Spaces are kept, while a carriage return before the
    // newline is dropped. The four-column heading is ignored, yet its first two columns alone
    // count as an ordinary mapping.
    const struct {
        const char* text;      // the file
        int valid;             // valid lines
        const char* message;   // logged for line 0
        const char* key;       // a key that maps, or null
        const char* name;      // its name
    } cases[] = {
        {"A;B\n", 1, "\t(line 0) Valid   : [A] -> [B] recorded\n", "A", "B"},
        {"AB", 0, "(line 0) : ERROR : not enough text !\n", nullptr, nullptr},
        {"A\n", 0, "(line 0) : ERROR : not enough text !\n", nullptr, nullptr},
        {"A;\n", 0, "(line 0) Invalid : WARNING : No text after seperator [;]\n", nullptr, nullptr},
        {"ABC\n", 0, "(line 0) Invalid : WARNING : Missing seperator [;]\n", nullptr, nullptr},
        {";X\n", 1, "\t(line 0) Valid   : [] -> [X] recorded\n", "", "X"},
        {"K;N;extra\n", 1, "\t(line 0) Valid   : [K] -> [N;extra] recorded\n", "K", "N;extra"},
        {"K; N \n", 1, "\t(line 0) Valid   : [K] -> [ N ] recorded\n", "K", " N "},
        {"K;N\r\n", 1, "\t(line 0) Valid   : [K] -> [N] recorded\n", "K", "N"},
        {"\n", 0, "\t(line 0) Ignored : Empty line\n", nullptr, nullptr},
        {"DATA-FILE;Nomenclature;Part;Revision\n", 0, "\t(line 0) Ignored : Nomenclature line\n", nullptr,
         nullptr},
        {"DATA-FILE;Nomenclature\n", 1, "\t(line 0) Valid   : [DATA-FILE] -> [Nomenclature] recorded\n",
         "DATA-FILE", "Nomenclature"},
        {"K;caf\xE9\n", 0, "(line 0) Invalid : WARNING : text is not UTF-8\n", nullptr, nullptr},
        {"K;caf\xC3\xA9\n", 1, "\t(line 0) Valid   : [K] -> [caf\xC3\xA9] recorded\n", "K", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The log keeps the messages of earlier cases, several of them alike, so only the text
        // added by this case is searched.
        const std::string before = written();
        ExternalDetailNaming edn(load(c.text).c_str());
        const std::string log = written().substr(before.size());
        EXPECT_EQ(edn.valid_lines, c.valid);
        // Each line counts as read, including those that are ignored or invalid.
        EXPECT_EQ(edn.lines_read, 1);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        if (c.key) {
            ASSERT_NE(edn.lookupQuiet(c.key), nullptr);
            EXPECT_STREQ(edn.lookupQuiet(c.key), c.name);
        }
    }
}

TEST_F(ExternalDetailNamingTest, LineWithANulIsInvalid) {
    // The length is passed because a string built from the literal alone would end at the NUL,
    // leaving just K;a in the file. The line after the bad one still loads.
    ExternalDetailNaming edn(load(std::string("K;a\0b\nL;M\n", 11)).c_str());
    EXPECT_EQ(edn.valid_lines, 1);
    EXPECT_EQ(edn.lookupQuiet("K"), nullptr);
    EXPECT_NE(written().find("(line 0) Invalid : WARNING : text is not UTF-8\n"), std::string::npos);
}

TEST_F(ExternalDetailNamingTest, OverLongLinesAreInvalidWhole) {
    // Together with A; the line is exactly KW_EDN_LINE_MAX characters, the longest that is still
    // valid.
    const std::string longest(KW_EDN_LINE_MAX - 2, 'n');
    const std::string too_long(KW_EDN_LINE_MAX * 3, 'n');
    ExternalDetailNaming edn(load("A;" + longest + "\nB;" + too_long + "\nC;D\n").c_str());
    EXPECT_EQ(edn.lines_read, 3);   // the long line is one line, not pieces
    EXPECT_EQ(edn.valid_lines, 2);
    EXPECT_EQ(edn.status, ExternalDetailNaming::someInvalidLines);
    EXPECT_EQ(std::string(edn.lookupQuiet("A")), longest);
    EXPECT_EQ(edn.lookupQuiet("B"), nullptr);
    // Reading picks up again at the line after the long one, so its tail neither spoils C;D nor
    // counts as further lines.
    EXPECT_STREQ(edn.lookupQuiet("C"), "D");
    EXPECT_NE(written().find("(line 1) Invalid : WARNING : line longer than 1023 characters\n"), std::string::npos);
}

TEST_F(ExternalDetailNamingTest, TenLinesTwoInvalid) {
    std::string text = "DATA-FILE;Nomenclature;Part;Revision;Remark\n";
    for (int i = 0; i < 8; ++i) text += "key" + std::to_string(i) + ";name" + std::to_string(i) + "\n";
    text += "broken\n";
    ExternalDetailNaming edn(load(text).c_str());
    EXPECT_EQ(edn.status, ExternalDetailNaming::someInvalidLines);
    // Ten lines are read and eight give mappings. The report counts the other two as invalid,
    // which takes in the heading as well as the broken line.
    EXPECT_EQ(edn_mapping_count(&edn), 8);
    const std::string message = "External Detail Naming : WARNING : File [" + file_ + "] has [2] invalid lines\n";
    EXPECT_NE(written().find(message), std::string::npos);
    // One warning is counted for the file as a whole, not one for each bad line.
    EXPECT_EQ(warning_counter, 1);
    EXPECT_EQ(error_counter, 0);
}

TEST_F(ExternalDetailNamingTest, FirstKeyWins) {
    ExternalDetailNaming edn(load("K;first\nK;second\n").c_str());
    EXPECT_EQ(edn.status, ExternalDetailNaming::loadedOK);
    // A repeated key is still a valid line, so valid_lines can be higher than the number of
    // mappings: here 2 against 1.
    EXPECT_EQ(edn.valid_lines, 2);
    EXPECT_EQ(edn_mapping_count(&edn), 1);
    EXPECT_STREQ(edn.lookupQuiet("K"), "first");
    EXPECT_NE(written().find("External Detail Naming : File [" + file_ + "] loaded okay\n"), std::string::npos);
}

TEST_F(ExternalDetailNamingTest, FilesThatGiveNothing) {
    const std::string directory = path("adir");
    std::filesystem::create_directories(directory);
    // A missing file and a path that exists but cannot be read as a file have different statuses.
    // An empty file ends like one with only bad lines, as neither gives a mapping.
    const struct { std::string file; int status; std::string message; } cases[] = {
        {path("missing.edn"), ExternalDetailNaming::fileNotFound,
         "External Detail Naming : ERROR : File [" + path("missing.edn") + "] not found\n"},
        {directory, ExternalDetailNaming::fileOpenFailed,
         "External Detail Naming : ERROR : File [" + directory + "] failed to open for read\n"},
        {write_file(path("bad.edn"), "AB\nA;\n"), ExternalDetailNaming::noValidLines,
         "External Detail Naming : ERROR : File [" + path("bad.edn") + "] has NO valid lines\n"},
        {write_file(path("empty.edn"), ""), ExternalDetailNaming::noValidLines,
         "External Detail Naming : ERROR : File [" + path("empty.edn") + "] has NO valid lines\n"},
    };
    int errors = 0;
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        ExternalDetailNaming edn(c.file.c_str());
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(edn.status, c.status) << c.file;
        EXPECT_EQ(edn_mapping_count(&edn), 0);
        EXPECT_NE(written().find(c.message), std::string::npos) << c.file;
        // The console gets this message with one more newline and nothing else, so the messages
        // for single lines, as in bad.edn, go to the log only.
        EXPECT_EQ(console, c.message + "\n");
        // The counter is not reset between cases, so each file has to add exactly one error,
        // however many bad lines it holds.
        EXPECT_EQ(error_counter, ++errors);
    }
}

TEST_F(ExternalDetailNamingTest, LookupsWithAndWithoutMessages) {
    ExternalDetailNaming edn(load("part.model;Renamed\nbolt;Bolt\n").c_str());
    error_counter = 0;
    EXPECT_STREQ(edn.lookup("part.model"), "Renamed");
    EXPECT_NE(written().find("External Detail Naming : Mapping found [part.model] -> [Renamed]\n"),
              std::string::npos);
    // A failed lookup counts an error and logs it, while lookupQuiet gives the same null and
    // leaves the counter alone. A null key is also counted as a failed lookup.
    EXPECT_EQ(edn.lookup("nut"), nullptr);
    EXPECT_NE(written().find("External Detail Naming : ERROR : No Mapping found for [nut]\n"), std::string::npos);
    EXPECT_EQ(error_counter, 1);
    EXPECT_EQ(edn.lookupQuiet("nut"), nullptr);
    EXPECT_EQ(error_counter, 1);
    EXPECT_EQ(edn.lookup(nullptr), nullptr);
    EXPECT_EQ(error_counter, 2);
    // The key is the name, a dot and the extension, so part and model find part.model. A null
    // extension or a null naming object gives null.
    EXPECT_STREQ(edn_lookup_with_extension(&edn, "part", "model"), "Renamed");
    EXPECT_STREQ(edn_lookup_with_extension_quiet(&edn, "part", "model"), "Renamed");
    EXPECT_EQ(edn_lookup_with_extension(&edn, "part", nullptr), nullptr);
    EXPECT_EQ(edn_lookup_with_extension_quiet(nullptr, "part", "model"), nullptr);
}

TEST_F(ExternalDetailNamingTest, CustomModeFileNames) {
    ExternalDetailNaming edn(load("A;B\n").c_str());
    // A null result means the naming is not set up far enough to give a file name, so callers have
    // to check for it.
    EXPECT_EQ(edn.makeFileName("P.jt", 0), nullptr);   // no custom root yet
    edn.setCustomRoot("/out", nullptr);
    EXPECT_STREQ(edn.makeFileName("P.jt", 0), "P.jt");
    // Only a lower-case .jt counts as the extension already being there; any other ending gets .jt
    // added.
    EXPECT_STREQ(edn.makeFileName("P.JT", 0), "P.JT.jt");
    edn.setPerPartNaming();
    EXPECT_EQ(edn.makeFileName("P.jt", 0), nullptr);   // per part without a top-level name
    edn.setCustomRoot("/out", "TOP");
    // The top-level name becomes a folder in front of the part. The root /out is not part of the
    // result, and passing 1 leaves the folder out as well.
    EXPECT_STREQ(edn.makeFileName("P.jt", 0), "TOP/P.jt");
    EXPECT_STREQ(edn.makeFileName("P.jt", 1), "P.jt");
    edn.setFullShatterNaming();
    // Full shatter switches per-part naming off again, so TOP no longer goes in front although it
    // is still set.
    EXPECT_EQ(edn.per_part, 0);
    EXPECT_STREQ(edn.makeFileName("P", 0), "P.jt");
}

// The export's check: a file without a mapping stops the export and counts a
// write problem (confirm code 2); a usable one lets it go on.
TEST_F(ExternalDetailNamingTest, ExportCheckOfAnInvalidFile) {
    // Without the option there is nothing to check, so the export may go on: 1 means continue and
    // 0 means stop.
    EXPECT_EQ(check_external_detail_naming(nullptr, nullptr, "out"), 1);   // option not given
    // Neither line of this file gives a mapping, so it loads with no valid lines and the export
    // has to stop.
    run_options.ext_detail_naming = strdup(load("AB\nA;\n").c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(check_external_detail_naming(nullptr, nullptr, "out"), 0);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(write_status, 1);
    EXPECT_NE(console.find("Error : External Detail Naming file is not valid\n"), std::string::npos);
    EXPECT_NE(written().find("Error : External Detail Naming file is not valid\n"), std::string::npos);
}

}  // namespace
