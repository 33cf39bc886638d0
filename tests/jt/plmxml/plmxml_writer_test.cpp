// PLM XML writer: the written file is read back with Xerces's parser (well
// formed, in the PLM XML namespace, ids unique, every reference resolved) and
// its views, instances, transforms, representations and user data are
// compared with the block; failed writes leave no file under the final name.
#include "jt/plmxml/plmxml_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/well_known_attributes.h"
#include "jt/jt_output_test_support.h"
#include "jt/plmxml/plmxml_property_map.h"
#include "platform/plmxml/plmxml_document.h"
#include "support/plmxml_file_check.h"

namespace {

// A placement is twelve numbers: three groups of three for the rotation and then the translation
// in elements 9 to 11. This one leaves a detail where it is.
const double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Each test builds a small block in t and writes it to the test's own directory. The helpers
// return slot ids, and these link the entities: points go into details, dittos place details, and
// a detail may hold dittos in turn. So a block is built from the bottom up, since an id must exist
// before something can refer to it. After a write the checks work on element indices of the file
// read back, where element 0 is the document element and -1 means not found.
class PlmxmlWriterTest : public JtOutputTest {
protected:
    TestBlock t;
    // The design has to be the first entity added, because its TAG is set through slot 0 and later
    // tests reach it there as well. The property map outlives a single write, so it is cleared
    // before each test as well as after it.
    void SetUp() override {
        JtOutputTest::SetUp();
        reset_plmxml_property_map();
        t.add(GCO_DESIGN, create_design(900, "C:\\models\\bracket", 0, 0, 0, 1.0), 'g');
        set_tag_attribute(t.slots(), 0, "BRACKET");
    }
    void TearDown() override {
        reset_plmxml_property_map();
        JtOutputTest::TearDown();
    }
    // The members must already be in the block. An empty list is allowed and gives a detail with
    // no members. A null tag leaves the detail without a TAG.
    int32_t detail_of(std::vector<int32_t> members, const char* tag) {
        const int32_t id = t.add(GCO_DETAIL, create_detail(2700, static_cast<int>(members.size()), members.data()), 'g');
        if (tag) set_tag_attribute(t.slots(), id, tag);
        return id;
    }
    // The usage decides where the ditto shows up: 'n' makes it an instance below the root view,
    // while 'g' is for a ditto that is a member of a detail. The detail id is not checked here, so
    // a test can place a detail that does not exist.
    int32_t ditto_of(int32_t detail_id, const char* tag, char usage, double scale = 1.0,
                     const double* transform = kIdentity) {
        const int32_t id = t.add(GCO_DITTO, create_ditto(2710, detail_id, scale, transform), usage);
        if (tag) set_tag_attribute(t.slots(), id, tag);
        return id;
    }
    int32_t point() { return t.add(GCO_POINT, create_point(0), 'g'); }
    // A leaf detail holding one point, with MPARTNAME.
    int32_t leaf(const char* tag, const char* part_file) {
        // With a null part_file the detail gets no MPARTNAME, and its representation then says "No
        // referenced part".
        const int32_t id = detail_of({point()}, tag);
        if (part_file) attach_text_attribute(t.slots(), id, 21001, "MPARTNAME", part_file);
        return id;
    }
    // Writes the file and reads it back; the checks of the reader must pass.
    PlmxmlFile write(const std::string& name = "assy.plmxml", const char* author = nullptr) {
        const std::string file = path(name);
        // EXPECT is needed here rather than ASSERT, because a fatal gtest assertion can only be
        // used in a function returning void. A failed write therefore goes on to the read.
        EXPECT_EQ(write_plmxml_file(&t.block, file.c_str(), author), 0);
        PlmxmlFile read = read_plmxml_file(file);
        EXPECT_EQ(read.problem, "") << file;
        return read;
    }
    // The root view of a read file.
    static int root_view(const PlmxmlFile& f) {
        // Gives -1 when the file has no instance graph, so a test that indexes with the result
        // should check it first if the graph may be absent.
        const std::vector<int> graphs = f.all("InstanceGraph");
        return graphs.empty() ? -1 : f.target(f.attribute(graphs[0], "rootRefs"));
    }
    // The instances a view references, in order.
    static std::vector<int> instances_of(const PlmxmlFile& f, int view) {
        // The references are separated by single spaces. For "id1 id2" the first pass takes
        // characters 0 to 2 and moves start to 4; the second finds no further space, takes the
        // rest up to 7 and sets start to 8, which ends the loop. A missing or empty attribute
        // gives an empty list.
        std::vector<int> out;
        std::string refs = f.attribute(view, "instanceRefs");
        size_t start = 0;
        while (start < refs.size()) {
            size_t end = refs.find(' ', start);
            if (end == std::string::npos) end = refs.size();
            out.push_back(f.target(refs.substr(start, end - start)));
            start = end + 1;
        }
        return out;
    }
    static int part_of(const PlmxmlFile& f, int instance) { return f.target(f.attribute(instance, "partRef")); }
    // The order of a directory iterator is unspecified, so a comparison with a list of several
    // names would need sorting first. Subdirectories are listed too.
    std::vector<std::string> files_in_dir() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(PlmxmlWriterTest, TwoDittosOfOneDetailShareOneViewAndItsSubStructure) {
    const int32_t bolt = leaf("BOLT", "./bolt.jt");
    // This ditto is a member of SUB, hence 'g'. With 'n' it would also count as an instance of the
    // root.
    const int32_t bolt_in_sub = ditto_of(bolt, "BOLT.1", 'g');
    const int32_t sub = detail_of({bolt_in_sub}, "SUB");
    ditto_of(sub, "SUB.1", 'n');
    ditto_of(sub, "SUB.2", 'n');

    const PlmxmlFile f = write();
    const int root = root_view(f);
    ASSERT_GE(root, 0);
    EXPECT_EQ(f.attribute(root, "name"), "assy");
    EXPECT_EQ(f.attribute(0, "author"), "Borvane PLMXML V1.0.0");
    // Only the length is compared, since the date changes from day to day.
    EXPECT_EQ(f.attribute(0, "date").size(), 10u);

    const std::vector<int> top = instances_of(f, root);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(f.elements[top[0]].name, "ProductInstance");
    const int sub_view = part_of(f, top[0]);
    // Equal element indices mean that both instances refer to the very same view, not to two views
    // with equal content.
    EXPECT_EQ(part_of(f, top[1]), sub_view);
    EXPECT_EQ(f.attribute(sub_view, "name"), "SUB");
    EXPECT_EQ(f.child(sub_view, "Representation"), -1);   // only dittos below it

    // The members of the shared detail appear once.
    EXPECT_EQ(f.all("ProductInstance").size(), 3u);
    // The views are the root, SUB and BOLT, and the instances are SUB.1, SUB.2 and BOLT.1.
    // Expanding SUB once for each of its dittos would write BOLT.1 twice and give four instances.
    EXPECT_EQ(f.all("ProductRevisionView").size(), 3u);
    const std::vector<int> below = instances_of(f, sub_view);
    ASSERT_EQ(below.size(), 1u);
    const int bolt_view = part_of(f, below[0]);
    EXPECT_EQ(f.attribute(bolt_view, "name"), "BOLT");
    const int representation = f.child(bolt_view, "Representation");
    EXPECT_EQ(f.attribute(representation, "location"), "./bolt.jt");
    EXPECT_EQ(f.attribute(representation, "format"), "JT");
    EXPECT_EQ(f.attribute(representation, "name"), "BOLT");
    // The footer says the file was made.
    EXPECT_NE(written().find("PLMXML"), std::string::npos);
    EXPECT_EQ(write_status, 0);
}

TEST_F(PlmxmlWriterTest, AuthorGivenIsWritten) {
    const PlmxmlFile f = write("a.plmxml", "Someone");
    EXPECT_EQ(f.attribute(0, "author"), "Someone");
}

// Calls the matrix function directly, without writing a file. Translations are multiplied by the
// units and divided by 1000: 100 at units 1 gives 0.1, and 10 at units 25.4 gives 0.254. A scale
// of 1.0005 counts as 1, so the corner stays 1 and there is no message, while a scale of 2 goes
// into the corner and is reported.
TEST_F(PlmxmlWriterTest, PlacementTranslationInMetresAndScaleInTheCorner) {
    struct Case {
        double units;
        double scale;
        double translation_x;
        double want_03;   // row 0, column 3
        double want_33;   // row 3, column 3
        bool scale_message;
    };
    const Case cases[] = {
        {1.0, 1.0, 100.0, 0.1, 1.0, false},
        {1.0, 1.0005, 0.0, 0.0, 1.0, false},
        {1.0, 2.0, 0.0, 0.0, 2.0, true},
        {25.4, 1.0, 10.0, 0.254, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        run_options.units = c.units;
        const int32_t part = leaf("P", nullptr);
        // A rotation about z, so that the row/column order shows.
        const double transform[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, c.translation_x, 0, 0};
        const int32_t placed = ditto_of(part, "P.1", 'n', c.scale, transform);
        // The output of all cases collects in one text, so only what is added after this point may
        // be searched. Otherwise the message of the scale 2 case would also be found in the case
        // after it.
        const size_t before = written().size();
        double m[16];
        get_ditto_plmxml_matrix(&t.block, placed, m);
        EXPECT_NEAR(m[3], c.want_03, 1e-12);
        EXPECT_DOUBLE_EQ(m[15], c.want_33);
        // Row k holds t[k], t[k+3], t[k+6].
        EXPECT_EQ(m[0], 0.0);
        // Row 0 is t[0], t[3], t[6] = 0, -1, 0 and row 1 is t[1], t[4], t[7] = 1, 0, 0. Mixing up
        // rows and columns would swap the signs of m[1] and m[4].
        EXPECT_EQ(m[1], -1.0);
        EXPECT_EQ(m[4], 1.0);
        EXPECT_EQ(m[5], 0.0);
        EXPECT_EQ(written().substr(before).find("is not valid for the downstream software") != std::string::npos,
                  c.scale_message);
        t.slots()[placed].he_id = -1;   // out of the next case
    }
}

TEST_F(PlmxmlWriterTest, TransformInTheFileHasTheTranslationAtTwelveToFourteen) {
    const int32_t part = leaf("P", nullptr);
    const double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 200, 300};
    ditto_of(part, "P.1", 'n', 1.0, transform);
    const PlmxmlFile f = write();
    const std::vector<int> top = instances_of(f, root_view(f));
    ASSERT_EQ(top.size(), 1u);
    // The file holds the matrix column after column, so the translation that
    // get_ditto_plmxml_matrix returns in column 3 of each row ends up in values 12 to 14. Value 3,
    // where the x translation sits in memory, must therefore be 0 here.
    const std::vector<double> values = f.transform(top[0]);
    ASSERT_EQ(values.size(), 16u);
    EXPECT_DOUBLE_EQ(values[12], 0.1);
    EXPECT_DOUBLE_EQ(values[13], 0.2);
    EXPECT_DOUBLE_EQ(values[14], 0.3);
    EXPECT_DOUBLE_EQ(values[15], 1.0);
    EXPECT_DOUBLE_EQ(values[3], 0.0);
}

// Upper and lower case are not treated alike throughout: "X_T" becomes "XT" but "x_t" is passed on
// as it is, while "jt" is recognised in both. A dot in a directory name is no extension, with
// either kind of separator. A name ending in a dot has an empty extension, which differs from
// having none.
TEST_F(PlmxmlWriterTest, RepresentationFormatFromTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"part.xmt_txt", "XT"}, {"part.X_T", "XT"},   {"part.jt", "JT"},     {"part.JT", "JT"},
        {"part.x_t", "x_t"},    {"part", "unknown"},   {"a.b/part", "unknown"}, {"dir.v2\\part.jt", "JT"},
        {"part.", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(representation_format_from_name(c.first), c.second) << c.first;
}

TEST_F(PlmxmlWriterTest, LocationCandidatesAndNoReferencedPart) {
    const int32_t both = leaf("BOTH", "./both.jt");
    attach_text_attribute(t.slots(), both, 21101, "REFASSYNAME", "lib/both.x_t");
    const int32_t none = leaf("NONE", nullptr);
    ditto_of(both, "B.1", 'n');
    ditto_of(none, "N.1", 'n');
    for (int use_ref_jt : {0, 1}) {
        // REFASSYNAME is used for the location when the option is on and MPARTNAME when it is off,
        // and the format follows whichever was chosen. Each pass writes under its own file name.
        run_options.use_ref_jt = use_ref_jt;
        const PlmxmlFile f = write("loc" + std::to_string(use_ref_jt) + ".plmxml");
        const std::vector<int> top = instances_of(f, root_view(f));
        ASSERT_EQ(top.size(), 2u);
        const int first = f.child(part_of(f, top[0]), "Representation");
        EXPECT_EQ(f.attribute(first, "location"), use_ref_jt ? "lib/both.x_t" : "./both.jt");
        EXPECT_EQ(f.attribute(first, "format"), use_ref_jt ? "x_t" : "JT");
        const int second = f.child(part_of(f, top[1]), "Representation");
        EXPECT_EQ(f.attribute(second, "location"), "No referenced part");
        EXPECT_EQ(f.attribute(second, "format"), "unknown");
    }
}

// The path is judged by its segments and is not resolved: "asm\..\part.jt" would end up at
// part.jt, yet it is refused because one segment is "..". Dots inside a longer name, as in
// "..part.jt" or "a..b", are accepted. Both separators count, and absolute paths, drive prefixes
// and the empty string are refused.
TEST_F(PlmxmlWriterTest, LocationThatLeavesTheOutputDirectoryIsRefused) {
    const std::pair<const char*, bool> cases[] = {
        {"part.jt", true},          {"asm/part.jt", true},     {"./part.jt", true},
        {"..part.jt", true},        {"a..b/part.jt", true},    {"/abs/part.jt", false},
        {"../part.jt", false},      {"asm/../../part.jt", false}, {"asm\\..\\part.jt", false},
        {"\\\\server\\part.jt", false}, {"C:part.jt", false},    {"..", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(plmxml_location_stays_inside(c.first), c.second) << c.first;

    // A detail whose MPARTNAME leaves the output directory (a model path kept
    // from the reader) gets no location, with a warning.
    const int32_t part = leaf("OUT", "../../etc/part.jt");
    ditto_of(part, "O.1", 'n');
    // The counter is read before the write so that the check below sees only what this write adds,
    // which must be exactly one warning.
    const int warnings = warning_counter;
    const PlmxmlFile f = write();
    const int representation = f.child(part_of(f, instances_of(f, root_view(f))[0]), "Representation");
    EXPECT_EQ(f.attribute(representation, "location"), "No referenced part");
    EXPECT_EQ(f.attribute(representation, "format"), "unknown");
    EXPECT_EQ(warning_counter, warnings + 1);
    EXPECT_NE(written().find("PLMXML : location ../../etc/part.jt of detail " + std::to_string(part) +
                             " leaves the output directory - not written"),
              std::string::npos);
}

TEST_F(PlmxmlWriterTest, ValuesOfSeveralLinesBecomeNumberedUserValues) {
    std::string hundred;
    // No newline follows the last line, so the text has exactly 100 lines.
    for (int i = 1; i <= 100; ++i) hundred += "l" + std::to_string(i) + (i < 100 ? "\n" : "");
    const int32_t part = leaf("P", nullptr);
    attach_text_attribute(t.slots(), part, 9001, "three", "a\nb\nc");
    attach_text_attribute(t.slots(), part, 9002, "closed", "a\nb\nc\n");
    attach_text_attribute(t.slots(), part, 9003, "gaps", "a\n\nc");
    attach_text_attribute(t.slots(), part, 9004, "hundred", hundred.c_str());
    attach_double_attribute(t.slots(), part, 9005, "pair", 2, std::vector<double>{1.5, 2.0}.data());
    attach_int_attribute(t.slots(), part, 9006, "count", 7);
    ditto_of(part, "P.1", 'n');
    const PlmxmlFile f = write();
    const int view = part_of(f, instances_of(f, root_view(f))[0]);
    const auto values = f.user_values(view);
    // The TAG comes first and the rest follow in the order they were attached. A newline at the
    // very end adds no line, so "closed" gives three values like "three", while an empty line in
    // the middle keeps its number and gets an empty value.
    std::vector<std::pair<std::string, std::string>> want = {
        {"TAG", "P"},
        {"three_01", "a"}, {"three_02", "b"}, {"three_03", "c"},
        {"closed_01", "a"}, {"closed_02", "b"}, {"closed_03", "c"},
        {"gaps_01", "a"}, {"gaps_02", ""}, {"gaps_03", "c"},
    };
    // The width of the number depends on how many lines there are: three lines are numbered _01 to
    // _03, but a hundred run from _0001 to _0100.
    for (int i = 1; i <= 100; ++i) {
        char title[32];
        std::snprintf(title, sizeof title, "hundred_%04d", i);
        want.emplace_back(title, "l" + std::to_string(i));
    }
    // Numeric values are joined into one text with a space after each number, the last one
    // included. A single integer therefore reads "7 ".
    want.emplace_back("pair", "1.5 2 ");
    want.emplace_back("count", "7 ");
    EXPECT_EQ(values, want);
}

// A usable line has exactly five commas. COLOUR has six and NOTE has four, so both lines are
// ignored and those attributes keep their own names. MASS has 0 in the third field and is dropped.
// Of the two LEN lines the first one wins, and "len" is not mapped because names are compared with
// case.
TEST_F(PlmxmlWriterTest, MappingFileRenamesDropsAndIgnoresLinesOfAnotherShape) {
    const std::string map = write_file(path("map.txt"),
                                       "# comment\n"
                                       "\n"
                                       "LEN,LENGTH,1,,,\n"
                                       "MASS,WEIGHT,0,,,\n"
                                       "COLOUR,PAINT,1,,,,\n"
                                       "NOTE,REMARK,1,,\r\n"
                                       "LEN,SECOND,1,,,\n");
    run_options.plmxml_prop_map_file = strdup(map.c_str());
    const int32_t part = leaf("P", nullptr);
    for (const char* name : {"LEN", "MASS", "COLOUR", "NOTE", "len"})
        attach_text_attribute(t.slots(), part, 9100, name, "v");
    ditto_of(part, "P.1", 'n');
    const PlmxmlFile f = write();
    const auto values = f.user_values(part_of(f, instances_of(f, root_view(f))[0]));
    const std::vector<std::pair<std::string, std::string>> want = {
        {"TAG", "P"}, {"LENGTH", "v"}, {"COLOUR", "v"}, {"NOTE", "v"}, {"len", "v"}};
    EXPECT_EQ(values, want);
    EXPECT_NE(written().find("PLMXML Property LEN found in PLMXML Property Mapping file"), std::string::npos);
    EXPECT_NE(written().find("Ignoring line in property mapping table :- \"COLOUR,PAINT,1,,,,\""),
              std::string::npos);
    int broken = 0;
    // The three are both LEN lines and MASS, so a repeated name still counts as loaded. The two
    // broken ones are COLOUR and NOTE; the comment and the blank line count as neither.
    EXPECT_EQ(load_plmxml_property_map(map.c_str(), &broken), 3);
    EXPECT_EQ(broken, 2);
}

TEST_F(PlmxmlWriterTest, MappingFileMissingOrTooLongLines) {
    // A missing file maps nothing and is looked for again at the next lookup.
    const std::string map = path("later.txt");
    run_options.plmxml_prop_map_file = strdup(map.c_str());
    PlmxmlPropertyMapping found;
    // The result is 0 when there is no mapping for the name and 1 when there is one.
    EXPECT_EQ(map_plmxml_property("LEN", &found), 0);
    // The first line is over the 1023 character limit and the second is normal, which shows that
    // reading goes on after a line that is too long.
    write_file(map, std::string(2000, 'x') + ",a,1,,,\nLEN,LENGTH,1,,,\n");
    EXPECT_EQ(map_plmxml_property("LEN", &found), 1);
    EXPECT_EQ(found.target, "LENGTH");
    // The long line is skipped whole: its tail does not become a line.
    EXPECT_EQ(map_plmxml_property(std::string(2000, 'x').c_str(), nullptr), 0);
    EXPECT_NE(written().find("longer than 1023 characters"), std::string::npos);
    // A directory cannot be read.
    EXPECT_EQ(load_plmxml_property_map(dir_.c_str(), nullptr), -2);
    EXPECT_NE(written().find("Unable to open CAD Property Mapping file"), std::string::npos);
}

// The name is the file name after the last separator of either kind, without its last extension,
// so "model.v1.plmxml" keeps ".v1". The fallback "bracket" is the last part of the design's model
// path, not its TAG, which is in capitals.
TEST_F(PlmxmlWriterTest, RootViewName) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\out\\model.plmxml", "model"},
        {"C:\\x", "bracket"},     // one character after the separator: the design
        {"model.v1.plmxml", "model.v1"},
        {"sub/assy.xml", "assy"},
    };
    for (const auto& c : cases) {
        // The writer does not create missing directories, so "sub" has to exist before the last
        // case. Creating it again on each pass does no harm.
        std::filesystem::create_directories(path("sub"));
        const PlmxmlFile f = write(c.first);
        EXPECT_EQ(f.attribute(root_view(f), "name"), c.second) << c.first;
    }
    // With this option the design's name is used even though the file name would give "named".
    run_options.design_name = 1;
    const PlmxmlFile f = write("named.plmxml");
    EXPECT_EQ(f.attribute(root_view(f), "name"), "bracket");
    EXPECT_NE(written().find("Root node using DESIGN NAME bracket"), std::string::npos);
    // The design's attributes are the root's user data.
    EXPECT_EQ(f.user_values(root_view(f)), (std::vector<std::pair<std::string, std::string>>{{"TAG", "BRACKET"}}));
}

TEST_F(PlmxmlWriterTest, LooseGeometryComesLastWithTheIdentityAndTheDesignsPart) {
    attach_text_attribute(t.slots(), 0, 21001, "MPARTNAME", "./bracket.jt");
    const int32_t part = leaf("P", "./p.jt");
    ditto_of(part, "P.1", 'n');
    // A point with usage 'n' that belongs to no detail is loose geometry. It gets an instance of
    // its own after the dittos, and the view takes its name and location from the TAG and
    // MPARTNAME of the design in slot 0.
    t.add(GCO_POINT, create_point(0), 'n');
    EXPECT_EQ(root_has_geometry(&t.block), 1);
    const PlmxmlFile f = write();
    const std::vector<int> top = instances_of(f, root_view(f));
    ASSERT_EQ(top.size(), 2u);
    const int loose_view = part_of(f, top[1]);
    EXPECT_EQ(f.attribute(loose_view, "name"), "BRACKET");
    EXPECT_EQ(f.attribute(f.child(loose_view, "Representation"), "location"), "./bracket.jt");
    const std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(f.transform(top[1]), identity);
}

TEST_F(PlmxmlWriterTest, EmptyBlockGivesARootViewAndNoInstance) {
    EXPECT_EQ(root_has_geometry(&t.block), 0);
    // Both outputs start with values that cannot be right, so the checks below prove that the call
    // clears them even when it returns -1. The made-up pointer must not be dereferenced or freed.
    int count = 5;
    int* ids = reinterpret_cast<int*>(1);
    EXPECT_EQ(list_top_level_dittos(&t.block, &count, &ids), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ids, nullptr);
    const PlmxmlFile f = write();
    EXPECT_GE(root_view(f), 0);
    EXPECT_TRUE(f.all("ProductInstance").empty());
    // A null block too.
    EXPECT_EQ(write_plmxml_file(nullptr, path("null.plmxml").c_str(), nullptr), 0);
    EXPECT_EQ(read_plmxml_file(path("null.plmxml")).problem, "");
}

TEST_F(PlmxmlWriterTest, InstanceNamesOption) {
    const int32_t part = leaf("P", nullptr);
    ditto_of(part, "P.1", 'n');
    // Both the instance and the view it refers to now take the TAG of the ditto, "P.1". The
    // detail's own TAG "P" is not used as the view's name.
    run_options.use_instance_names = 1;
    const PlmxmlFile f = write();
    const int instance = instances_of(f, root_view(f))[0];
    EXPECT_EQ(f.attribute(instance, "name"), "P.1");
    EXPECT_EQ(f.attribute(part_of(f, instance), "name"), "P.1");
}

// The result is 0 for a detail without dittos, an empty one included, 1 when it holds only dittos,
// 2 when dittos stand beside other geometry, and -1 for anything that is not a detail.
TEST_F(PlmxmlWriterTest, ClassifyDetail) {
    const int32_t plain = leaf("L", nullptr);
    const int32_t inner = ditto_of(plain, nullptr, 'g');
    const int32_t assembly = detail_of({inner}, "A");
    const int32_t inner2 = ditto_of(plain, nullptr, 'g');
    const int32_t mixed = detail_of({inner2, point()}, "M");
    const int32_t inner3 = ditto_of(plain, nullptr, 'g');
    const int32_t was_leaf = detail_of({inner3}, "W");
    // The attribute has no effect until run_options.subnode is set below. Its value here is 0, so
    // it is its presence that marks the detail as a leaf.
    attach_int_attribute(t.slots(), was_leaf, 40005, "ORIGINAL_LEAF", 0);
    const int32_t empty = detail_of({}, "E");
    EXPECT_EQ(classify_detail(&t.block, plain), 0);
    EXPECT_EQ(classify_detail(&t.block, assembly), 1);
    EXPECT_EQ(classify_detail(&t.block, mixed), 2);
    EXPECT_EQ(classify_detail(&t.block, was_leaf), 1);
    EXPECT_EQ(classify_detail(&t.block, empty), 0);
    run_options.subnode = 1;
    EXPECT_EQ(classify_detail(&t.block, was_leaf), 0);
    EXPECT_EQ(classify_detail(&t.block, assembly), 1);
    EXPECT_NE(written().find("Is a Leaf Node with subnode structure"), std::string::npos);
    // These are a ditto, the design in slot 0, a negative id and an id past the end of the block.
    for (int not_a_detail : {inner, 0, -4, 999}) EXPECT_EQ(classify_detail(&t.block, not_a_detail), -1);
    EXPECT_NE(written().find("Detail : 999 Is NOT a DETAIL"), std::string::npos);

    int count = 0;
    int* ids = nullptr;
    // Only the ditto is listed and the point beside it is left out. On success the caller owns the
    // array and releases it with free; a detail without dittos gives -1, just as an entity that is
    // not a detail does.
    ASSERT_EQ(list_ditto_members(&t.block, mixed, &count, &ids), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], inner2);
    std::free(ids);
    EXPECT_EQ(list_ditto_members(&t.block, plain, &count, &ids), -1);
    EXPECT_EQ(list_ditto_members(&t.block, inner, &count, &ids), -1);
}

TEST_F(PlmxmlWriterTest, DetailsPlacingEachOtherEndWithoutLooping) {
    // Detail A holds a ditto of itself; a ditto names a slot past the block.
    const int32_t self = detail_of({}, "SELF");
    const int32_t inner = ditto_of(self, "SELF.1", 'g');
    ASSERT_EQ(append_detail_member(static_cast<detail*>(t.slots()[self].entity), inner), 0);
    ditto_of(self, "TOP", 'n');
    ditto_of(12345, "NOWHERE", 'n');
    const PlmxmlFile f = write();
    // The instances are TOP, NOWHERE and SELF.1. SELF is expanded only once, so the instance
    // inside it refers back to the view that is already there.
    EXPECT_EQ(f.all("ProductInstance").size(), 3u);
    const std::vector<int> top = instances_of(f, root_view(f));
    ASSERT_EQ(top.size(), 2u);
    const int self_view = part_of(f, top[0]);
    EXPECT_EQ(part_of(f, instances_of(f, self_view)[0]), self_view);
    // The ditto of no detail is reported and gets a bare view.
    EXPECT_EQ(f.child(part_of(f, top[1]), "Representation"), -1);
    EXPECT_NE(written().find("Detail : 12345 Is NOT a DETAIL"), std::string::npos);
}

// The answer depends on the byte that starts each character: ASCII and three-byte leads need no
// mark, and every other byte does. That is why a three-byte lead cut off by the end stays
// unmarked, while a cut four-byte one is marked.
TEST_F(PlmxmlWriterTest, EncodingMark) {
    struct Case {
        const char* text;
        bool marked;
    };
    const Case cases[] = {
        {"plain", false},
        {"\xE2\x82\xAC", false},          // three bytes
        {"caf\xC3\xA9", true},            // two bytes
        {"\xF0\x9F\x98\x80", true},       // four bytes
        {"\x80", true},                   // a continuation byte alone
        {"\xFF", true},                   // no character starts so
        {"ab\xE2", false},                // three-byte lead cut by the end
        {"ab\xF0\x9F", true},
    };
    for (const Case& c : cases) EXPECT_EQ(needs_plmxml_encoding(c.text), c.marked) << c.text;
    EXPECT_NE(written().find("Error - Invalid 1st byte in UTF8 sequence"), std::string::npos);
    // The mark reaches the document's strings; the text is kept as it is.
    const int32_t part = leaf("caf\xC3\xA9", nullptr);
    // The caller owns the returned user data and deletes it, so the value has to be examined
    // before the delete below.
    plmxml60::UserData* data = make_attribute_user_data(&t.block, part);
    ASSERT_EQ(data->Children().size(), 1u);
    const plmxml_api::String* value = data->Children()[0]->Attribute("value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Text(), "caf\xC3\xA9");
    EXPECT_EQ(value->Encoding(), 2);
    delete data;
}

TEST_F(PlmxmlWriterTest, NameThatIsNotUtf8FailsAndLeavesNoFile) {
    const std::string file = path("assy.plmxml");
    // A file that already has the final name shows that a failed write neither replaces nor
    // removes it.
    write_file(file, "earlier");
    const int32_t part = leaf("BAD\xFF\xFE", nullptr);
    ditto_of(part, "P.1", 'n');
    EXPECT_EQ(write_plmxml_file(&t.block, file.c_str(), nullptr), -1);
    EXPECT_EQ(write_status, 1);
    EXPECT_NE(written().find("is not UTF-8"), std::string::npos);
    // The message spells out the bytes that are not UTF-8 as \xFF\xFE, so the log itself stays
    // readable text.
    EXPECT_NE(written().find("BAD\\xFF\\xFE"), std::string::npos);
    // The earlier file is untouched and no temporary file is left.
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "earlier");
    EXPECT_EQ(files_in_dir(), std::vector<std::string>{"assy.plmxml"});
}

TEST_F(PlmxmlWriterTest, DirectoryThatCannotBeWrittenFails) {
    const std::string missing = path("no/such/dir/assy.plmxml");
    EXPECT_EQ(write_plmxml_file(&t.block, missing.c_str(), nullptr), -1);
    EXPECT_EQ(write_status, 1);
    EXPECT_NE(written().find("unable to write"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // Permission bits do not stop the superuser, for whom the write would succeed, so this part is
    // left out when the test runs as root.
    if (geteuid() != 0) {
        std::filesystem::create_directories(path("locked"));
        std::filesystem::permissions(path("locked"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
        EXPECT_EQ(write_plmxml_file(&t.block, path("locked/assy.plmxml").c_str(), nullptr), -1);
        // The status tells the two failures apart: 1 for the missing directory above and 2 for
        // this one, which exists but cannot be written to. The function returns -1 for both.
        EXPECT_EQ(write_status, 2);
        // The permissions are restored before the last check so that the directory can be searched
        // and cleaned up afterwards.
        std::filesystem::permissions(path("locked"), std::filesystem::perms::owner_all);
        EXPECT_FALSE(std::filesystem::exists(path("locked/assy.plmxml")));
    }
    // A failed write does not undo an exporter failure already recorded.
    write_status = -999;
    write_plmxml_file(&t.block, missing.c_str(), nullptr);
    EXPECT_EQ(write_status, -999);
}

// An ".xml" extension is kept exactly as given, in capitals too. The other inputs, including an
// empty string and null, give ".plmxml".
TEST_F(PlmxmlWriterTest, OutputExtension) {
    EXPECT_STREQ(plmxml_output_extension(".jt"), ".plmxml");
    EXPECT_STREQ(plmxml_output_extension(".xml"), ".xml");
    EXPECT_STREQ(plmxml_output_extension(".XML"), ".XML");
    EXPECT_STREQ(plmxml_output_extension(""), ".plmxml");
    EXPECT_STREQ(plmxml_output_extension(nullptr), ".plmxml");
}

}  // namespace
