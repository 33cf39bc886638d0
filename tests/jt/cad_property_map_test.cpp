// Tests of the CAD property mapping file: the template made for a missing
// file, the lookups of a user's file (rename, hide, suppress, default
// mappings, escaped commas) and the lines it refuses.
#include "jt/cad_property_map.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "jt/jt_output_test_support.h"

namespace {

// The mapping table is loaded at a first lookup and then kept for the process, so a table left by
// one test would answer the lookups of the next. It is therefore dropped both before and after
// each test, and the second reset also keeps the table from reaching other suites in the same
// program.
class CadPropertyMapTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        reset_cad_property_mapping();
    }
    void TearDown() override {
        reset_cad_property_mapping();
        JtOutputTest::TearDown();
    }
    // Read as bytes, so the line ends are compared as they stand in the file. A file that does not
    // open gives an empty string, which then fails the comparison instead of stopping the test
    // here.
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Compared byte for byte with the start of a new template, so a change of wording or spelling in
// the writer has to be made here too.
const char* const kHeader =
    "# Mapping from input attribute name to JT property name\n"
    "#\n"
    "# Line Format:-\n"
    "# Source name,Target name,Data derived from,Default Value,Value Type,Default Units\n"
    "#     Data derived from:-\n"
    "#     0 - Do not convert\n"
    "#     1 - Use the source values as given\n"
    "#     2 - Calculate the values form the source data\n"
    "#     3 - Always use the default values\n"
    "#     4 - Use the default values where no other values are found\n"
    "#     5 - Use null values only where no other values are found\n"
    "#     6 - Use the source values as given and hide\n"
    "#\n";

TEST_F(CadPropertyMapTest, AMissingFileBecomesATemplateOfEveryDistinctNameAndMapsNothing) {
    const std::string file = path("map.csv");
    CadPropertyMapping m;
    // Five lookups of four distinct names: the repeated "Translator Version" must add no second
    // line. Each call returns 0, because a name just noted in a template is not yet a mapping.
    for (const char* name : {"Translator Version", "TAG", "Translator Version", "a,b", "JT_PROP_MEASUREMENT_UNITS"})
        EXPECT_EQ(read_cad_property_mapping(file.c_str(), name, &m), 0) << name;
    // Lines stand in the order of first lookup, with the name as both source and target and code
    // 1. The comma of "a,b" is written as "\,", so the line still splits into six fields.
    EXPECT_EQ(read(file), std::string(kHeader) +
                              "Translator Version,Translator Version,1,0,0,0\n"
                              "TAG,TAG,1,0,0,0\n"
                              "a\\,b,a\\,b,1,0,0,0\n"
                              "JT_PROP_MEASUREMENT_UNITS,JT_PROP_MEASUREMENT_UNITS,1,0,0,0\n");
    EXPECT_NE(written().find("CAD Property File " + file + " : created \n"), std::string::npos);

    // The template read by a later process maps every name to itself, the
    // escaped comma included.
    reset_cad_property_mapping();
    ASSERT_EQ(read_cad_property_mapping(file.c_str(), "a,b", &m), 1);
    EXPECT_EQ(m.target, "a,b");
    EXPECT_EQ(m.code, 1);
}

TEST_F(CadPropertyMapTest, LinesRenameHideAndSuppressAndKeepTheirOtherFields) {
    // One line per case: a CRLF end, codes 6, 0 and 3, a code that is no number ("abc", read as
    // 0), an escaped comma and an escaped backslash. After C++ unescaping the last two lines hold
    // "A\,B,C\\" and "D\\,E", so the names are "A,B" and "D\" and the first target is "C\".
    const std::string file = write_file(path("map.csv"),
                                        "# comment\n"
                                        "TAG,Part Number,1,none,text,mm\r\n"
                                        "Model Name,Hidden Name,6,0,0,0\n"
                                        "Time stamp,x,0,0,0,0\n"
                                        "CAD_SOURCE,y,3,0,0,0\n"
                                        "Weight,Mass,abc,0,0,0\n"
                                        "A\\,B,C\\\\,1,0,0,0\n"
                                        "D\\\\,E,1,0,0,0\n");
    struct Row {
        const char* name;
        const char* target;
        int code;
    } rows[] = {
        {"TAG", "Part Number", 1}, {"Model Name", "Hidden Name", 6}, {"Time stamp", "x", 0},
        {"CAD_SOURCE", "y", 3},    {"Weight", "Mass", 0},            {"A,B", "C\\", 1},
        {"D\\", "E", 1},
    };
    // A result of 1 means that a line was found, not that the property is kept: "Time stamp",
    // "CAD_SOURCE" and "Weight" return 1 as well. The caller has to look at the code, which for
    // "CAD_SOURCE" stays 3 although the log calls it suppressed.
    for (const Row& r : rows) {
        CadPropertyMapping m;
        ASSERT_EQ(read_cad_property_mapping(file.c_str(), r.name, &m), 1) << r.name;
        EXPECT_EQ(m.target, r.target) << r.name;
        EXPECT_EQ(m.code, r.code) << r.name;
    }
    CadPropertyMapping m;
    // Second lookup of TAG in this test. The check at the end that its message appears once
    // depends on it.
    ASSERT_EQ(read_cad_property_mapping(file.c_str(), "TAG", &m), 1);
    EXPECT_EQ(m.default_value, "none");
    EXPECT_EQ(m.value_type, "text");
    EXPECT_EQ(m.default_units, "mm");   // the carriage return is cut off
    EXPECT_EQ(read_cad_property_mapping(file.c_str(), "tag", &m), 0);   // case matters

    const std::string log = written();
    // Eight lines less the comment line.
    EXPECT_NE(log.find("CAD Property Mapping file \"" + file + "\" contains 7 mappings"), std::string::npos);
    EXPECT_NE(log.find("CAD Property TAG : Mapped to Part Number by CAD Property Mapping\n"), std::string::npos);
    EXPECT_NE(log.find("CAD Property Model Name : Mapped to Hidden Name and HIDDEN by CAD Property Mapping\n"),
              std::string::npos);
    EXPECT_NE(log.find("CAD Property Time stamp : Suppressed by CAD Property Mapping\n"), std::string::npos);
    EXPECT_NE(log.find("CAD Property CAD_SOURCE : Suppressed by invalid \"derive from\" setting"), std::string::npos);
    EXPECT_NE(log.find("No mapping found for CAD Property tag"), std::string::npos);
    // Each entry reports its outcome once.
    const size_t first = log.find("CAD Property TAG : Mapped");
    // The search starts one past the first hit, which the earlier check for the TAG message has
    // shown to exist.
    EXPECT_EQ(log.find("CAD Property TAG : Mapped", first + 1), std::string::npos);
}

TEST_F(CadPropertyMapTest, ADefaultMappingAnswersForEveryUnnamedNameWithTheLastDefaultCode) {
    // Two ways to write a default line: the source name NULL and an empty one. Their codes are 0
    // and 6, and the later line decides, so an unnamed property gets 6. The line for TAG stands
    // between them and still wins for its own name.
    const std::string file = write_file(path("map.csv"),
                                        "NULL,ignored,0,0,0,0\n"
                                        "TAG,Part Number,1,0,0,0\n"
                                        ",,6,0,0,0\n");
    CadPropertyMapping m;
    ASSERT_EQ(read_cad_property_mapping(file.c_str(), "Anything", &m), 1);
    // A default line passes the looked-up name through as the target; the "ignored" in its target
    // field is not used.
    EXPECT_EQ(m.target, "Anything");
    EXPECT_EQ(m.code, 6);
    ASSERT_EQ(read_cad_property_mapping(file.c_str(), "TAG", &m), 1);
    EXPECT_EQ(m.target, "Part Number");
}

TEST_F(CadPropertyMapTest, MalformedRepeatedAndOverlongLinesAreReportedAndSkipped) {
    // Longer than the 1023 characters accepted for a line. AFTER follows it to show that the rest
    // of the long line is skipped too and reading resumes at the next real line.
    const std::string long_name(2000, 'L');
    const std::string file = write_file(path("map.csv"),
                                        "SEVEN,a,1,0,0,0,0\n"
                                        "FIVE,a,1,0,0\n"
                                        "\n"
                                        "TAG,First,1,0,0,0\n"
                                        "TAG,Second,1,0,0,0\n" +
                                            long_name + ",X,1,0,0,0\n"
                                            "AFTER,After,1,0,0,0\n");
    CadPropertyMapping m;
    EXPECT_EQ(read_cad_property_mapping(file.c_str(), "SEVEN", &m), 0);
    EXPECT_EQ(read_cad_property_mapping(file.c_str(), "FIVE", &m), 0);
    EXPECT_EQ(read_cad_property_mapping(file.c_str(), long_name.c_str(), &m), 0);
    ASSERT_EQ(read_cad_property_mapping(file.c_str(), "TAG", &m), 1);
    // The earlier line wins for a repeated name.
    EXPECT_EQ(m.target, "First");
    ASSERT_EQ(read_cad_property_mapping(file.c_str(), "AFTER", &m), 1);
    EXPECT_EQ(m.target, "After");

    const std::string log = written();
    EXPECT_NE(log.find("Ignoring line in property mapping table :- \"SEVEN,a,1,0,0,0,0\""), std::string::npos);
    EXPECT_NE(log.find("Ignoring line in property mapping table :- \"FIVE,a,1,0,0\""), std::string::npos);
    EXPECT_NE(log.find("Ignoring line 5 in property mapping table : TAG is mapped by an earlier line"),
              std::string::npos);
    EXPECT_NE(log.find("Ignoring line 6 in property mapping table : longer than 1023 characters"), std::string::npos);
    // TAG's first line and AFTER are what remains of the seven lines.
    EXPECT_NE(log.find("contains 2 mappings"), std::string::npos);
}

TEST_F(CadPropertyMapTest, AFileWithoutMappingsIsReadAgainAtTheNextLookup) {
    const std::string file = write_file(path("map.csv"), "# only a comment\n");
    CadPropertyMapping m;
    EXPECT_EQ(read_cad_property_mapping(file.c_str(), "TAG", &m), 0);
    EXPECT_NE(written().find("No mapping found for CAD Property TAG in CAD Property Mapping file"),
              std::string::npos);
    // No reset in between: a table without mappings does not count as loaded, so this new content
    // is found by the next lookup.
    write_file(file, "TAG,Part Number,1,0,0,0\n");
    ASSERT_EQ(read_cad_property_mapping(file.c_str(), "TAG", &m), 1);
    EXPECT_EQ(m.target, "Part Number");
    // Once loaded, the table stays for the process.
    write_file(file, "TAG,Other,1,0,0,0\n");
    ASSERT_EQ(read_cad_property_mapping(file.c_str(), "TAG", &m), 1);
    EXPECT_EQ(m.target, "Part Number");
}

TEST_F(CadPropertyMapTest, AnUnreadableFileIsAnErrorAndNoOptionMapsNothing) {
    CadPropertyMapping m;
    // The path exists but is no file to read from, so it is reported as not openable and, unlike a
    // missing file, does not become a template.
    EXPECT_EQ(read_cad_property_mapping(dir_.c_str(), "TAG", &m), 0);   // a directory
    EXPECT_NE(written().find("Unable to open CAD Property Mapping file " + dir_), std::string::npos);
    EXPECT_EQ(read_cad_property_mapping(nullptr, "TAG", &m), 0);
    // map_property_name takes the file from the run options; with none set it answers 0, the same
    // as a name without a mapping.
    run_options.cad_prop_map_file = nullptr;
    EXPECT_EQ(map_property_name("TAG", &m), 0);
}

}  // namespace
