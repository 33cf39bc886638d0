// Tests of the library parts file, writing side: which leaf parts are
// recorded under which names, instanced names with lib_instances, the input
// name cut from its directory, the target directory, and damaged files.
#include "jt/library_parts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/containers/string_list.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "jt/jt_exporter_setup.h"
#include "jt/jt_output_test_support.h"
#include "jt/name_sanitizer.h"
#include "jt/output_naming.h"
#include "jt/product_structure.h"
#include "jt/reuse_parts.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/own_process.h"

namespace {

// Checks the library parts file by its complete text after each recording and by the messages in
// the progress file. The file is a list of line pairs, an input file name followed by the path of
// its JT file. Tests place details in the block b, mostly through record(), which hands the new
// ditto and detail to record_library_part; one test goes through the product structure writer
// instead. The outcome also depends on run_options, reuse_output, structure_mode, jt_name_sanitize
// and the ids given so far, so the fixture sets these up for each test and restores or resets the
// shared ones afterwards.
class LibraryPartsTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        // Ids are kept outside the fixture, so without this reset the first ditto of a test would
        // not get id 1.
        reset_library_part_ids();
        library_ = path("library_parts.txt");
        run_options.library_parts = copy_text(library_.c_str());
        run_options.create_part_lib = 1;
        saved_output_ = reuse_output;
        // The two directories differ so that a recorded path shows which of them was used.
        // Structure mode 3, set below, records under directory; mode 2 records under
        // part_directory.
        reuse_output = ReuseOutput();
        reuse_output.directory = "/jt/out";
        reuse_output.part_directory = "/jt/out/assembly";
        saved_structure_mode_ = structure_mode;
        structure_mode = 3;
        saved_sanitize_ = jt_name_sanitize;
        jt_name_sanitize = 0;
    }
    void TearDown() override {
        reuse_output = saved_output_;
        structure_mode = saved_structure_mode_;
        jt_name_sanitize = saved_sanitize_;
        reset_library_part_ids();
        JtOutputTest::TearDown();
    }
    static char* copy_text(const char* text) {
        char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
        std::strcpy(copy, text);
        return copy;
    }

    // A detail with an attribute row of name (FILENAME or REFASSYNAME) and
    // text, and a ditto of it; the ditto's id, the detail's in *detail_id.
    int32_t placed_detail(const char* name, const char* text, int32_t* detail_id) {
        *detail_id = b.add(GCO_DETAIL, create_detail(0), 'g');
        // A null name leaves the detail without an input row, which is how a test gets a part
        // whose input file is unknown.
        if (name) attach_text_attribute(b.slots(), *detail_id, 20010905, name, text);
        // Unit axes and no offset; the placement plays no part in what is recorded.
        const double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        return b.add(GCO_DITTO, create_ditto(2710, *detail_id, 1.0, transform), 'n');
    }
    // Records the part of a new placed detail.
    void record(const char* input, const char* part_name, const char* row = "FILENAME") {
        int32_t detail_id = -1;
        const int32_t ditto_id = placed_detail(row, input, &detail_id);
        // The result is 0 for parts that are passed over as well, so a test has to look at the
        // file or the messages to see whether anything was recorded.
        EXPECT_EQ(record_library_part(&b.block, ditto_id, detail_id, part_name), 0);
    }
    std::string library() const { return read_text(library_); }
    static std::string read_text(const std::string& file) {
        // Binary mode brings carriage returns and zero bytes back unchanged. A file that does not
        // exist reads as empty text.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TestBlock b;
    std::string library_;
    ReuseOutput saved_output_;
    int32_t saved_structure_mode_ = 0;
    int32_t saved_sanitize_ = 0;
};

// Only the name after the last separator identifies an input, whichever slash is used. The second
// bolt.prt therefore counts as known and the entry with BOLT_A stays, although directory and part
// name differ.
TEST_F(LibraryPartsTest, TheSameFileNameInAnotherDirectoryIsRecordedOnce) {
    record("/models/a/bolt.prt", "BOLT_A");
    record("C:\\models\\b\\bolt.prt", "BOLT_B");
    EXPECT_EQ(library(), "bolt.prt\n/jt/out/BOLT_A.jt\n");
    EXPECT_NE(written().find("Record Part Into Library File bolt.prt already found - IGNORE"), std::string::npos);
}

// The lookup asks whether a first line contains the input name, not whether it equals it. As
// "mybolt.prt" contains "bolt.prt", nothing is added for BOLT.
TEST_F(LibraryPartsTest, AnInputNameInsideALongerFirstLineCountsAsRecorded) {
    write_file(library_, "mybolt.prt\n/jt/out/MYBOLT.jt\n");
    record("/models/bolt.prt", "BOLT");
    EXPECT_EQ(library(), "mybolt.prt\n/jt/out/MYBOLT.jt\n");
}

TEST_F(LibraryPartsTest, SecondLinesAreNeverCompared) {
    // The JT path line holds the input name; only first lines count.
    write_file(library_, "nut.prt\n/jt/out/bolt.prt.jt\n");
    record("/models/bolt.prt", "BOLT");
    EXPECT_EQ(library(), "nut.prt\n/jt/out/bolt.prt.jt\nbolt.prt\n/jt/out/BOLT.jt\n");
}

TEST_F(LibraryPartsTest, InstancedNamesFollowTheFirstEntryOfAnInputFile) {
    // With this option a repeated input name is recorded again instead of ignored. The first entry
    // keeps the plain part name and the later ones get the ditto's library part id as suffix:
    // LINK, LINK_2, LINK_3.
    run_options.lib_instances = 1;
    std::vector<int32_t> dittos;
    for (int i = 0; i < 3; ++i) {
        int32_t detail_id = -1;
        const int32_t ditto_id = placed_detail("FILENAME", "/models/link.prt", &detail_id);
        dittos.push_back(ditto_id);
        // The leaf-part writer asks for the id first, to name its part node.
        EXPECT_EQ(library_part_id(&b.block, ditto_id), i + 1);
        EXPECT_EQ(record_library_part(&b.block, ditto_id, detail_id, "LINK"), 0);
    }
    EXPECT_EQ(library(), "link.prt\n/jt/out/LINK.jt\nlink.prt\n/jt/out/LINK_2.jt\nlink.prt\n/jt/out/LINK_3.jt\n");
    EXPECT_NE(written().find("File [link.prt] Instanced JT file names LINK_3"), std::string::npos);
    // Ids stay where they were first given.
    EXPECT_EQ(library_part_id(&b.block, dittos[1]), 2);
    // 999 has not been asked for before, so it takes the next number after the three dittos, and
    // the new assignment is logged.
    EXPECT_EQ(library_part_id(&b.block, 999), 4);
    EXPECT_NE(written().find("Ditto Id [999] - use pId [4]"), std::string::npos);
}

TEST_F(LibraryPartsTest, InputTextsAreCutAfterTheirLastSeparator) {
    struct Case {
        const char* text;
        const char* name;
    };
    // Slash and backslash both separate, and the later of them decides, even when a path mixes the
    // two. A text that ends in a separator gives an empty name.
    const std::vector<Case> cases = {
        {"C:\\parts/sub\\a.prt", "a.prt"}, {"/models/sub/b.prt", "b.prt"}, {"c.prt", "c.prt"},
        {"C:\\parts\\sub/d.prt", "d.prt"}, {"dir\\", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(library_part_input_name(c.text), c.name) << c.text;
    record("C:\\parts/sub\\a.prt", "A");
    EXPECT_EQ(library(), "a.prt\n/jt/out/A.jt\n");
}

TEST_F(LibraryPartsTest, TheFirstFileNameOrReferenceRowIsTheInput) {
    int32_t detail_id = -1;
    const int32_t ditto_id = placed_detail("REFASSYNAME", "/asm/first.prt", &detail_id);
    // Attached after the REFASSYNAME row. Both kinds of row count equally and the first in the
    // list is used, so second.prt never reaches the file.
    attach_text_attribute(b.slots(), detail_id, 20010905, "FILENAME", "/asm/second.prt");
    record_library_part(&b.block, ditto_id, detail_id, "P");
    EXPECT_EQ(library(), "first.prt\n/jt/out/P.jt\n");
}

TEST_F(LibraryPartsTest, APerPartExportRecordsIntoThePerPartDirectory) {
    // Mode 2 records under part_directory as long as that is set. Once it is cleared, the path
    // falls back to directory, as the entry for B shows.
    structure_mode = 2;
    record("/m/a.prt", "A");
    reuse_output.part_directory.clear();   // not recorded: the output directory
    record("/m/b.prt", "B");
    EXPECT_EQ(library(), "a.prt\n/jt/out/assembly/A.jt\nb.prt\n/jt/out/B.jt\n");
}

TEST_F(LibraryPartsTest, MissingNamesOrDirectoryOrOptionRecordNothing) {
    // Three ways to lack a name: no part name, no input row at all, and an input that ends in a
    // separator and so has an empty file name.
    record("/m/a.prt", nullptr);
    record(nullptr, "A", nullptr);
    record("/m/dir/", "A");
    EXPECT_EQ(written().find("Update library_parts file"), std::string::npos);
    EXPECT_NE(written().find("Unable to determine Input [NULL] or Output [A] file names"), std::string::npos);
    EXPECT_NE(written().find("Unable to determine Input [/m/a.prt] or Output [NULL] file names"), std::string::npos);
    // Both directories have to be empty to reach the message about the unknown target.
    reuse_output.directory.clear();
    reuse_output.part_directory.clear();
    record("/m/a.prt", "A");
    EXPECT_NE(written().find("Unable to add part to file - unknown JT target Dir"), std::string::npos);
    // The directory is set again so that the switched-off option is the only thing that keeps this
    // last part from being recorded.
    reuse_output.directory = "/jt/out";
    run_options.create_part_lib = 0;
    record("/m/a.prt", "A");
    EXPECT_FALSE(exists(library_));
    // Parts that cannot be recorded are only logged; they do not change the run's error or warning
    // count.
    EXPECT_EQ(error_counter, 0);
    EXPECT_EQ(warning_counter, 0);
}

TEST_F(LibraryPartsTest, SanitisingChangesOnlyTheJtPath) {
    // The sanitizer is a shared instance, so it is set up in a process of its own and the other
    // tests keep running without it. The input line keeps its colon, "a:1.prt", because only the
    // JT path is sanitised: A:1 becomes A_1.
    KW_IN_OWN_PROCESS({
        NameSanitizer::instance(1)->init(1);
        jt_name_sanitize = 1;
        record("/m/a:1.prt", "A:1");
        EXPECT_EQ(library(), "a:1.prt\n/jt/out/A_1.jt\n");
        EXPECT_NE(written().find("Update library_parts file with output file (sanitized) /jt/out/A_1.jt"),
                  std::string::npos);
    });
}

// A file with a line the reader refuses is reported and left as it is; the
// part is not recorded and nothing counts as an error.
TEST_F(LibraryPartsTest, DamagedFilesAreReportedAndLeftAsTheyAre) {
    struct Case {
        const char* what;
        // A std::string because one case holds a zero byte. That text is built with an explicit
        // length, sizeof less the closing zero; built from the literal alone it would end at
        // "a.p".
        std::string text;
        const char* message;
    };
    // The limit is 1023 characters without the line end: long_line has 1024 and is refused,
    // limit_line has exactly 1023 and is read.
    const std::string long_line(LIBRARY_PART_LINE_LIMIT + 1, 'x');
    const std::string limit_line(LIBRARY_PART_LINE_LIMIT, 'y');
    const std::vector<Case> cases = {
        {"line one character too long", long_line + "\n/jt/x.jt\n", "line 1 is longer than 1023 characters"},
        {"long last line without line end", "a.prt\n" + long_line, "line 2 is longer than 1023 characters"},
        {"zero byte", std::string("a.p\0rt\n/jt/a.jt\n", sizeof "a.p\0rt\n/jt/a.jt\n" - 1), "line 1 holds the byte 0"},
        {"control byte in a second line", "a.prt\n/jt/\x01.jt\n", "line 2 holds the byte 1"},
        {"input line without its JT file", "a.prt\n/jt/a.jt\nb.prt\n", "ends in an input line without its JT file"},
    };
    // The progress text grows over the cases, but no two of them expect the same message, so an
    // earlier case cannot satisfy the check of a later one.
    for (const Case& c : cases) {
        write_file(library_, c.text);
        record("/m/new.prt", "NEW");
        EXPECT_EQ(library(), c.text) << c.what;
        EXPECT_NE(written().find(c.message), std::string::npos) << c.what;
    }
    // At the limit the file is read, and the part is recorded.
    write_file(library_, limit_line + "\r\n/jt/y.jt\r\n");
    record("/m/new.prt", "NEW");
    // The old carriage returns are kept and do not count towards the limit, while the new pair
    // ends in plain line feeds.
    EXPECT_EQ(library(), limit_line + "\r\n/jt/y.jt\r\nnew.prt\n/jt/out/NEW.jt\n");
    // A last line without its line end gets one before the new pair.
    write_file(library_, "a.prt\n/jt/a.jt");
    record("/m/new.prt", "NEW");
    EXPECT_EQ(library(), "a.prt\n/jt/a.jt\nnew.prt\n/jt/out/NEW.jt\n");
    EXPECT_EQ(error_counter, 0);
}

TEST_F(LibraryPartsTest, AnEntryTheReaderWouldRefuseIsNotWritten) {
    // The name alone fits the limit, but the directory adds 8 characters and the ending 3, so the
    // path line would have 1034. Writing it would make the file unreadable for the next recording.
    const std::string long_name(LIBRARY_PART_LINE_LIMIT, 'n');
    record("/m/a.prt", long_name.c_str());                 // JT path line too long
    record("/m/b\nc.prt", "B");                              // a line end in the input name
    // Either no file or an empty one is accepted after the two refused entries.
    EXPECT_FALSE(exists(library_) && !library().empty()) << library();
    EXPECT_NE(written().find("cannot be written to"), std::string::npos);
    record("/m/d.prt", "D");   // the file stays usable
    EXPECT_EQ(library(), "d.prt\n/jt/out/D.jt\n");
}

// Through the product structure writer: three details read from one input
// file, each placed once, become three parts recorded under instanced names,
// and each part node carries its library part id.
TEST_F(LibraryPartsTest, LeafPartsOfOneInputAreRecordedOncePerDittoWithInstances) {
    run_options.lib_instances = 1;
    JtkEntityFactory::init(0, 0, nullptr);
    // The cache is one shared instance; it is cleared before and after so that nodes cached by
    // another test are not found here and none of these remain once the toolkit has ended.
    DetailNodeCache::instance().clear();
    JtkAssembly* root = JtkEntityFactory::createAssembly("ROOT");
    std::vector<int32_t> dittos;
    for (const char* tag : {"LINK", "LINK_B", "LINK_C"}) {
        int32_t detail_id = -1;
        dittos.push_back(placed_detail("FILENAME", "C:\\models\\link.prt", &detail_id));
        // The tag becomes the part name, so the suffix is added to different names this time: LINK
        // stays plain as the first entry, then come LINK_B_2 and LINK_C_3.
        set_tag_attribute(b.slots(), detail_id, tag);
        // One member per detail, so that the parts are not empty; the fixture runs with
        // no_empty_parts on.
        append_detail_member(static_cast<detail*>(b.block.gco_data[detail_id].entity), b.add(GCO_POINT, nullptr, 'g'));
    }
    JtkPartTable* parts = JtkEntityFactory::createPartTable();
    JtkEntityTable* entities = JtkEntityFactory::createEntityTable();
    JtkPartTable* hybrid = JtkEntityFactory::createPartTable();
    StringList names;
    for (int32_t ditto_id : dittos)
        put_ditto_node(&b.block, ditto_id, root, parts, entities, &names, hybrid, "", "", nullptr, nullptr,
                       dir_.c_str(), "out");
    EXPECT_EQ(library(), "link.prt\n/jt/out/LINK.jt\nlink.prt\n/jt/out/LINK_B_2.jt\nlink.prt\n/jt/out/LINK_C_3.jt\n");
    ASSERT_EQ(root->numChildren(), 3);
    for (int i = 0; i < 3; ++i) {
        int id = -1;
        // The id on a node is the same number as the suffix in the file, which ties each leaf node
        // to its library entry; the first one has id 1 but no suffix.
        root->getChild(i)->getId(id);
        EXPECT_EQ(id, i + 1);
    }
    EXPECT_NE(written().find("Library Parts being generated/used - label leaf nodes consistently [LINK_C][3]"),
              std::string::npos);
    DetailNodeCache::instance().clear();
    JtkEntityFactory::fini();
}

// A carriage return with a line feed counts as one line end, and a lone carriage return as one
// too. Text after the last line end is a line of its own, and an empty line between two ends is
// kept, whereas an empty text has no lines. A tab is accepted, unlike the control byte refused
// above. Each call replaces the contents of lines.
TEST(LibraryPartLines, LineEndsOfEveryKindSplitTheText) {
    std::vector<std::string> lines;
    std::string problem;
    ASSERT_EQ(split_library_part_lines("a\nb\r\nc\rd", &lines, &problem), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
    ASSERT_EQ(split_library_part_lines("", &lines, &problem), 0);
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(split_library_part_lines("a\n\nb\tc\n", &lines, &problem), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "b\tc"}));
}

}  // namespace
