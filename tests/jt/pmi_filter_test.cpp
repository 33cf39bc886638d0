// Tests of the PMI attribute filter: its line parser, the file reader with
// its report and statuses, hostile files, and the search by TAG.
#include "jt/pmi_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "jt/pmi_test_support.h"

namespace {

// The filter maps an annotation's TAG to an attribute name, and it is tested at three levels:
// single lines through parse_pmi_attr_filter_line, whole files through load_pmi_attr_filter, and
// the search by find_pmi_attr_filter. Table, status and loaded flag are global, so a test that
// loads more than once calls reset_pmi_attr_filter in between. The loader takes its path from
// run_options, which use_file fills, or else builds one from KW_INST. The fixture clears that
// variable before and after each test.
class PmiFilterTest : public PmiWriterTest {
protected:
    void SetUp() override {
        PmiWriterTest::SetUp();
        // A value inherited from the shell would lead the loader to an installed file and change
        // the statuses expected here.
        unsetenv("KW_INST");
        unsetenv("KW_DEBUG_USER_ATTR");
    }
    void TearDown() override {
        unsetenv("KW_INST");
        PmiWriterTest::TearDown();
    }
    void use_file(const std::string& text) {
        const std::string file = write_file(path("pmi_attr_map.txt"), text);
        // The option is a plain char pointer that is later released with free, so it must come
        // from malloc. The extra byte takes the terminator, which the memcpy copies along.
        run_options.pmi_attr_map_file = static_cast<char*>(std::malloc(file.size() + 1));
        std::memcpy(run_options.pmi_attr_map_file, file.c_str(), file.size() + 1);
    }
};

TEST_F(PmiFilterTest, LineStartingWithTheSeparatorIsValidWithAnEmptyKey) {
    // The empty key is accepted here, but the search never matches it, as a later test shows.
    EXPECT_EQ(parse_pmi_attr_filter_line(";abc", 0), 1);
    ASSERT_EQ(pmi_attr_filter_count(), 1);
    EXPECT_EQ(pmi_attr_filter_entry(0)->key, "");
    EXPECT_EQ(pmi_attr_filter_entry(0)->value, "abc");
}

TEST_F(PmiFilterTest, LineEndingWithTheSeparatorIsInvalid) {
    set_last_level_flag(1);
    EXPECT_EQ(parse_pmi_attr_filter_line("abc;", 3), 0);
    EXPECT_EQ(pmi_attr_filter_count(), 0);
    EXPECT_NE(written().find("(line 3) Invalid : WARNING : No text after seperator [;]"), std::string::npos);
}

TEST_F(PmiFilterTest, TwoCharactersAreNotEnoughText) {
    set_last_level_flag(1);
    EXPECT_EQ(parse_pmi_attr_filter_line("ab", 4), 0);
    // The line end does not count towards the length: "ab\n" has three characters but only two of
    // text. The shortest valid line is of the form "N;A".
    EXPECT_EQ(parse_pmi_attr_filter_line("ab\n", 5), 0);
    EXPECT_NE(written().find("(line 4) : WARNING : not enough text !"), std::string::npos);
    EXPECT_NE(written().find("(line 5) : WARNING : not enough text !"), std::string::npos);
}

TEST_F(PmiFilterTest, MissingSeparatorIsInvalid) {
    set_last_level_flag(1);
    EXPECT_EQ(parse_pmi_attr_filter_line("abcdef\n", 1), 0);
    EXPECT_NE(written().find("(line 1) Invalid : WARNING : Missing seperator [;]"), std::string::npos);
}

TEST_F(PmiFilterTest, KeyIsTheTextBeforeTheFirstSeparatorAndTheLineEndGoes) {
    // Only the first separator splits the line, so the second stays in the value. Both characters
    // of a Windows line end are removed.
    EXPECT_EQ(parse_pmi_attr_filter_line("NOTE1;ATTR;X\r\n", 0), 1);
    EXPECT_EQ(pmi_attr_filter_entry(0)->key, "NOTE1");
    EXPECT_EQ(pmi_attr_filter_entry(0)->value, "ATTR;X");
}

TEST_F(PmiFilterTest, FileWithCommentsAndEmptyLinesLoads) {
    use_file("# comment\n\nN1;A1\nN2;A2\n");
    load_pmi_attr_filter();
    EXPECT_EQ(pmi_attr_filter_status(), 6);
    EXPECT_EQ(pmi_attr_filter_count(), 2);
    const std::string log = written();
    EXPECT_NE(log.find("PMI Attribute Filter : Process mapping file ["), std::string::npos);
    EXPECT_NE(log.find("\t(line 0) Ignored : Comment line"), std::string::npos);
    EXPECT_NE(log.find("\t(line 1) Ignored : Empty line"), std::string::npos);
    // The comment counts in the line numbers.
    EXPECT_NE(log.find("\t(line 2) Valid   : [N1] -> [A1] recorded"), std::string::npos);
    EXPECT_NE(log.find("] loaded"), std::string::npos);
    EXPECT_EQ(warning_counter, 0);
}

TEST_F(PmiFilterTest, InvalidLinesAreCountedAndWarned) {
    // "bad" has no separator and "x;" is too short, which makes two invalid lines. The valid one
    // is kept, the status becomes 7, and the counter rises once for the file, not once per line.
    use_file("N1;A1\nbad\nx;\n");
    load_pmi_attr_filter();
    EXPECT_EQ(pmi_attr_filter_status(), 7);
    EXPECT_NE(written().find("has [2] invalid lines"), std::string::npos);
    EXPECT_EQ(warning_counter, 1);
}

TEST_F(PmiFilterTest, FileWithoutValidLinesGivesStatusEight) {
    use_file("# only a comment\nnothing\n");
    load_pmi_attr_filter();
    EXPECT_EQ(pmi_attr_filter_status(), 8);
    EXPECT_NE(written().find("has NO valid lines"), std::string::npos);
    // The loaded flag says that a file was processed, not that it gave any entries: it is 1 here
    // with an empty table.
    EXPECT_EQ(pmi_attr_filter_loaded(), 1);
}

TEST_F(PmiFilterTest, MissingFilesAndUnsetInstallDirectoryAreWarned) {
    use_file("N;A\n");
    // The file is created and then deleted, so the option holds a well-formed path to nothing.
    // That gives status 1.
    std::remove(run_options.pmi_attr_map_file);
    load_pmi_attr_filter();
    EXPECT_EQ(pmi_attr_filter_status(), 1);
    EXPECT_NE(written().find("not found"), std::string::npos);

    // Clears what the previous load left, so the next status belongs to the next load alone.
    reset_pmi_attr_filter();
    std::free(run_options.pmi_attr_map_file);
    // A null option makes the loader fall back on the install directory, and with KW_INST unset
    // that ends in status 2.
    run_options.pmi_attr_map_file = nullptr;
    load_pmi_attr_filter();
    EXPECT_EQ(pmi_attr_filter_status(), 2);
    EXPECT_NE(written().find("PMI Attribute Filter : WARNING : KW_INST is unset"), std::string::npos);

    reset_pmi_attr_filter();
    // Now the directory is known but has no filter file below it, which is status 4 and distinct
    // from the missing file named by the option.
    setenv("KW_INST", dir_.c_str(), 1);
    load_pmi_attr_filter();
    EXPECT_EQ(pmi_attr_filter_status(), 4);
    // The default path becomes the option's value.
    ASSERT_NE(run_options.pmi_attr_map_file, nullptr);
    EXPECT_EQ(std::string(run_options.pmi_attr_map_file), dir_ + "/data/jt/pmi_attr_map.txt");
}

TEST_F(PmiFilterTest, DefaultFileUnderTheInstallDirectoryIsRead) {
    write_file(path("data/jt/pmi_attr_map.txt"), "N;A\n");
    setenv("KW_INST", dir_.c_str(), 1);
    load_pmi_attr_filter();
    EXPECT_EQ(pmi_attr_filter_status(), 6);
    EXPECT_EQ(pmi_attr_filter_count(), 1);
}

TEST_F(PmiFilterTest, LinesAtAndBeyondTheLimitAreHandledWhole) {
    // A key of 1018 characters: the line, with ";ABC", is 1022 characters.
    const std::string at_limit = std::string(1018, 'k') + ";ABC";
    // With ";ABC" this is 1023 characters, one more than allowed.
    const std::string beyond = std::string(1019, 'k') + ";ABC";
    // The long line must be consumed to its end. If the reader went on in the middle of it, the
    // tail "h;V" would pass as a valid line and the table would hold more than two entries.
    const std::string huge = std::string(100000, 'h') + ";V";
    use_file(at_limit + "\n" + beyond + "\n" + huge + "\nN;A\n");
    load_pmi_attr_filter();
    ASSERT_EQ(pmi_attr_filter_count(), 2);
    EXPECT_EQ(pmi_attr_filter_entry(0)->key.size(), 1018u);
    EXPECT_EQ(pmi_attr_filter_entry(1)->key, "N");
    EXPECT_EQ(pmi_attr_filter_status(), 7);
    EXPECT_NE(written().find("(line 1) Invalid : WARNING : line longer than 1022 characters"), std::string::npos);
    EXPECT_NE(written().find("(line 2) Invalid : WARNING : line longer than 1022 characters"), std::string::npos);
}

TEST_F(PmiFilterTest, BinaryDataIsInvalidNeverACrash) {
    std::string bytes;
    // As 37 is odd, the formula runs through all 256 byte values every 256 steps, so NUL,
    // separators and line ends all occur, and the data is the same on every run.
    for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    // The length of 10 is given because the literal holds a NUL; without it the string would end
    // after "ab".
    bytes += std::string("\nab\0cd;ef\n", 10);
    bytes += "N;A";   // last line without a line end
    use_file(bytes);
    load_pmi_attr_filter();
    EXPECT_GE(pmi_attr_filter_count(), 1);
    // How many entries the noise yields is left open. What matters is that the reader recovers and
    // still takes the final line, which has no line end.
    EXPECT_EQ(pmi_attr_filter_entry(pmi_attr_filter_count() - 1)->key, "N");
    for (int i = 0; i < pmi_attr_filter_count(); ++i)
        EXPECT_EQ(pmi_attr_filter_entry(i)->key.find('\0'), std::string::npos);
    EXPECT_NE(written().find("holds a NUL byte"), std::string::npos);
}

TEST_F(PmiFilterTest, SearchUsesTheTagAndTheLastEqualEntryWins) {
    parse_pmi_attr_filter_line("N1;FIRST", 0);
    parse_pmi_attr_filter_line("N2;OTHER", 1);
    parse_pmi_attr_filter_line("N1;LAST", 2);
    const int32_t note = add(make_dimension(9));
    tag(note, "N1");
    // The result is an index into the table, not a flag: entries 0 and 2 both have the key N1, and
    // the later one is chosen.
    EXPECT_EQ(find_pmi_attr_filter(b.block.gco_data[note].attributes), 2);
    const int32_t other = add(make_dimension(9));
    tag(other, "N9");
    EXPECT_EQ(find_pmi_attr_filter(b.block.gco_data[other].attributes), -1);
}

TEST_F(PmiFilterTest, NoteWithAnEmptyTagIsNeverFiltered) {
    parse_pmi_attr_filter_line(";EMPTYKEY", 0);
    const int32_t note = add(make_dimension(9));
    // As text, this empty tag equals the stored empty key, so the search has to rule it out
    // explicitly. A missing tag gives the same -1.
    tag(note, "");
    EXPECT_EQ(find_pmi_attr_filter(b.block.gco_data[note].attributes), -1);
    const int32_t untagged = add(make_dimension(9));
    EXPECT_EQ(find_pmi_attr_filter(b.block.gco_data[untagged].attributes), -1);
}

TEST_F(PmiFilterTest, NoTableFindsNothing) {
    const int32_t note = add(make_dimension(9));
    tag(note, "N1");
    // An empty table is no error: the search can run before anything was loaded and simply finds
    // no match.
    EXPECT_EQ(find_pmi_attr_filter(b.block.gco_data[note].attributes), -1);
    EXPECT_EQ(pmi_attr_filter_loaded(), 0);
}

}  // namespace
