// Entity summary: the rows in their three forms on the console and in the
// progress file (plain and XML), the kinds entities are sorted into, the
// listing level, the empty-part path and the stages the listing runs.
#include "postread/entity_listing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/well_known_attributes.h"
#include "postread/bom_list.h"
#include "support/postread_test_support.h"

namespace {

// Captures the console side of a listing, while written() gives the progress file's side.
// written() accumulates over a test, so after several listings it holds the text of all of them.
class EntityListingTest : public PostReadTest {
protected:
    // Lists the block; returns the console output.
    std::string list(TestBlock& block) {
        testing::internal::CaptureStdout();
        listed_ = list_gco_entities(block.slots(), block.count());
        return testing::internal::GetCapturedStdout();
    }
    bool listed_ = false;   // what the last listing returned
};

// Opens the console output and the plain progress file alike. The expected rows below are lined up
// under these columns by hand, trailing blanks included.
const char* const kHeading =
    " \n"
    "  List of gco entities :-\n"
    "  -----------------------\n"
    "  Type         Total    Standalone  Subordinate\n"
    "  -----------  -------  ----------  -----------\n";
const char* const kFooter = "  -----------  -------  ----------  -----------\n  \n";

// Adds points of both usages; 'g' makes a point subordinate. With k = 0 the first point of each
// group lies at the origin, and the expected totals count coinciding points separately.
void add_points(TestBlock& block, int standalone, int subordinate) {
    for (int k = 0; k < standalone; ++k) block.add(GCO_POINT, create_point(100, 1.0 * k, 0.0, 0.0));
    for (int k = 0; k < subordinate; ++k) block.add(GCO_POINT, create_point(100, 0.0, 1.0 * k, 0.0), 'g');
}

struct RowCase {
    int standalone;
    int subordinate;
    const char* row;   // the Points row, on the console and in the plain progress file
};

// The fixture is already a GoogleTest test class, so the parameter is mixed in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class EntityListingRowTest : public EntityListingTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(EntityListingRowTest, RowFormFollowsTheSubordinateCount) {
    const RowCase& c = GetParam();
    TestBlock block;
    add_points(block, c.standalone, c.subordinate);
    const std::string console = list(block);
    EXPECT_EQ(console, std::string(kHeading) + c.row + kFooter);
    EXPECT_EQ(written(), std::string(kHeading) + c.row + kFooter);
    EXPECT_TRUE(listed_);
}

// One case per row form. With both usages present all three numbers appear, 2 + 1 = 3. With
// subordinates alone the Standalone column stays blank and doesn't show 0. With no subordinates
// the row ends after the standalone count.
INSTANTIATE_TEST_SUITE_P(
    Forms, EntityListingRowTest,
    ::testing::Values(RowCase{2, 1, "  Points        3        2           1       \n"},
                      RowCase{0, 3, "  Points        3                    3       \n"},
                      RowCase{3, 0, "  Points        3        3       \n"}));

TEST_F(EntityListingTest, DetailsRowHoldsTheTotalOnly) {
    TestBlock block;
    block.add(GCO_DETAIL, create_detail(0));
    block.add(GCO_DETAIL, create_detail(0), 'g');
    // One detail is standalone and one subordinate, yet the row shows just their total of 2 and no
    // split.
    EXPECT_EQ(list(block), std::string(kHeading) + "  Details       2       \n" + kFooter);
}

TEST_F(EntityListingTest, XmlFormWritesOneListElementPerRow) {
    run_options.progress_xml = 1;
    TestBlock block;
    add_points(block, 3, 0);
    block.add(GCO_DETAIL, create_detail(0));
    block.add(GCO_DETAIL, create_detail(0));
    list(block);
    // Unlike the plain form, XML writes a count of zero out. The Details element gives 0 for both
    // usages although its total is 2, because details aren't split by usage.
    EXPECT_EQ(written(),
              "<kw_entities Description=\"List of gco entities\">\n"
              "<kw_list Type=\"Points\" Total=\"3\" Standalone=\"3\" Subordinate=\"0\" />\n"
              "<kw_list Type=\"Details\" Total=\"2\" Standalone=\"0\" Subordinate=\"0\" />\n"
              "</kw_entities>\n");
}

TEST_F(EntityListingTest, XmlFormWithTheListSwitchOffWritesNothing) {
    run_options.progress_xml = 1;
    run_options.listents = 0;
    TestBlock block;
    add_points(block, 1, 0);
    list(block);
    // Not even the enclosing kw_entities element may appear when the list switch is off.
    EXPECT_EQ(written(), "");
}

// The block keeps its count, so that it frees the design it holds (the
// block frees its count of slots when the test ends: a count lowered to 0
// would leak the design).
TEST_F(EntityListingTest, BlockHoldingOnlyTheDesignTakesTheEmptyPath) {
    TestBlock block;
    block.add(GCO_DESIGN, create_design(-1));
    const std::string console = list(block);
    // The message is indented by two blanks on the console and not in the progress file, so the
    // two texts are compared separately.
    EXPECT_EQ(console, std::string(kHeading) + "  No entities found\n" + kFooter);
    EXPECT_EQ(written(), std::string(kHeading) + "No entities found\n" + kFooter);
    EXPECT_FALSE(listed_);
    EXPECT_EQ(block.count(), 1);
}

TEST_F(EntityListingTest, NegativeCountIsAReadingError) {
    testing::internal::CaptureStdout();
    // The slot pointer is null, so the negative count has to be recognised before any slot is
    // read. Heading and footer still frame the message.
    EXPECT_FALSE(list_gco_entities(nullptr, -1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kHeading) + "  Error in reading model\n" + kFooter);
}

TEST_F(EntityListingTest, ReadErrorsAndWarningsAreAnnouncedOnTheConsoleOnly) {
    TestBlock block;
    add_points(block, 1, 0);
    read_warning_status = 1;
    // 46 is the full length of the notice with its blank line before and after; the error notice
    // below is two characters shorter, hence 44. Cutting there leaves the table itself out of the
    // comparison.
    EXPECT_EQ(list(block).substr(0, 46), " \n  Read Warnings found - see progress file\n \n");
    // The warning status is still set at this point, so the second listing also shows that an
    // error notice takes the place of the warning notice.
    read_status = 1;
    EXPECT_EQ(list(block).substr(0, 44), " \n  Read errors found - see progress file\n \n");
    EXPECT_EQ(written().find("Read"), std::string::npos);
}

TEST_F(EntityListingTest, StringsOfOneTwoPointSectionAreLines) {
    TestBlock block;
    // This string has one section of two points and becomes a line. The next has one section of
    // three points and the last has two sections of two points, so both stay strings. Rows follow
    // the table's own order, not the order of adding.
    block.add(GCO_STRING, create_string(302, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 304));
    block.add(GCO_STRING, create_string(300, 3, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 2.0, 0.0, 0.0, 304));
    block.add(GCO_STRING, create_string(302, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 302, 1.0, 0.0, 0.0, 2.0, 0.0, 0.0, 304));
    block.add(GCO_CONIC, create_conic(-1));
    const std::string console = list(block);
    EXPECT_EQ(console, std::string(kHeading) +
                           "  Arcs          1        1       \n"
                           "  Lines         1        1       \n"
                           "  Strings       2        2       \n" +
                           kFooter);
}

// Makes an annotation that has nothing set beyond its kind. The kind is what the sorting test
// varies.
dimension2* annotation(int32_t kind) {
    dimension2* object = create_dimension2(-1);
    object->dim_type = kind;
    return object;
}

TEST_F(EntityListingTest, AnnotationsAreSortedByKind) {
    TestBlock block;
    // Eleven standalone kinds must give eleven standalone counts: 3 + 2 + 3 + 1 + 2. Even 99 and
    // -1 therefore land in some row and none is dropped. Kind 14 is the one subordinate annotation
    // and accounts for the whole Roughness row.
    for (int32_t kind : {0, 16, 24, 9, 23, 10, 11, 12, 13, 99, -1}) block.add(GCO_DIMENSION2, annotation(kind));
    block.add(GCO_DIMENSION2, annotation(14), 'g');
    const std::string console = list(block);
    EXPECT_EQ(console, std::string(kHeading) +
                           "  Dimensions    3        3       \n"
                           "  Texts         2        2       \n"
                           "  Symbols       3        3       \n"
                           "  GDT           1        1       \n"
                           "  Roughness     1                    1       \n"
                           "  Datum         2        2       \n" +
                           kFooter);
    // The progress file's twin of the all-subordinate roughness row is spelled
    // as the listing always spelled it.
    EXPECT_NE(written().find("  Rougnness     1                    1       \n"), std::string::npos);
}

TEST_F(EntityListingTest, DittoRowInTheProgressFileEndsWithABlank) {
    TestBlock block;
    const int32_t detail_id = block.add(GCO_DETAIL, create_detail(0));
    const double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, placement));
    const std::string console = list(block);
    // Both outputs are searched, not compared whole, because the detail that the instance needs
    // has a row of its own. The progress file's row has eight blanks after the last count where
    // the console has seven.
    EXPECT_NE(console.find("  Dittos        1        1       \n"), std::string::npos);
    EXPECT_NE(written().find("  Dittos        1        1        \n"), std::string::npos);
}

TEST_F(EntityListingTest, DeadAndUncountedEntitiesAreNeitherCountedNorRecoloured) {
    // The listing recolours entities to this red, green and blue triple. It is stored packed with
    // red in the high byte: 255 * 65536 = 16711680, the value expected below.
    run_options.entity_colour[0] = 255;
    run_options.entity_colour[1] = 0;
    run_options.entity_colour[2] = 0;
    TestBlock block;
    const int32_t live = block.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    const int32_t dead = block.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    // A negative he_id marks a slot as dead. The slot keeps its attributes, which lets the test
    // check that its colour is left alone.
    block.slots()[dead].he_id = -1;
    for (int32_t id : {live, dead}) set_colour_attribute(block.slots(), id, 0, 7);
    // A facetted solid marked with an integer key-40003 row is left out of the
    // table but still recoloured.
    const int32_t marked = block.add(GCO_FSOL, nullptr);
    attach_int_attribute(block.slots(), marked, 40003, "MARK", 1);
    set_colour_attribute(block.slots(), marked, 0, 7);
    EXPECT_EQ(list(block), std::string(kHeading) + "  Points        1        1       \n" + kFooter);
    int32_t system = 0;
    int32_t colour = 0;
    get_colour_attribute(block.slots(), live, &system, &colour);
    EXPECT_EQ(system, 100);
    EXPECT_EQ(colour, 16711680);
    get_colour_attribute(block.slots(), marked, &system, &colour);
    EXPECT_EQ(colour, 16711680);
    // The dead point must still have the colour 7 in system 0 that it was given above, while the
    // live one moved to system 100.
    get_colour_attribute(block.slots(), dead, &system, &colour);
    EXPECT_EQ(system, 0);
    EXPECT_EQ(colour, 7);
}

struct LevelCase {
    const char* value;   // LIST_ENTITIES, null for unset
    int level;
};

TEST_F(EntityListingTest, ListingLevelComesFromTheEnvironment) {
    // A value that isn't made up of digits throughout gives 0, so "1x" is 0 and not 1, and a minus
    // sign disqualifies "-1". Leading zeros don't matter. A number too large for an int is held at
    // 2147483647 and doesn't wrap round.
    const LevelCase cases[] = {{nullptr, 0}, {"", 2}, {"007", 7}, {"-1", 0}, {"a", 0}, {"1x", 0}, {"99999999999", 2147483647}};
    for (const LevelCase& c : cases) {
        if (c.value) setenv("LIST_ENTITIES", c.value, 1);
        else unsetenv("LIST_ENTITIES");
        // The null case needs a text of its own, because a null char pointer must not be streamed.
        EXPECT_EQ(entity_listing_level(), c.level) << (c.value ? c.value : "(unset)");
    }
}

// Number of BOM_PROPERTY rows of entity 0.
int bom_rows(TestBlock& block) {
    // The search moves row to each hit and returns 0 while it finds one. Starting at -1 includes
    // row 0. The design has to be the first entity added, since entity 0 is the one examined.
    int rows = 0;
    int row = -1;
    while (find_next_attribute_by_key(block.slots(), 0, ATTR_KEY_BOM_PROPERTY, &row) == 0) ++rows;
    return rows;
}

// The first expectation holds as long as nothing earlier in the same process has made the list, so
// a further test that turns the option on could disturb this one.
TEST_F(EntityListingTest, BomListIsMadeOncePerProcess) {
    run_options.generate_bom_property = 1;
    TestBlock first;
    first.add(GCO_DESIGN, create_design(900, "FIRST", 6, 0, 0, 1.0));
    add_points(first, 1, 0);
    list(first);
    EXPECT_EQ(bom_rows(first), 1);
    TestBlock second;
    // The second block also has a design at entity 0 and a point, so the missing row comes from
    // the list having been made already and not from a lack of something to attach it to.
    second.add(GCO_DESIGN, create_design(900, "SECOND", 6, 0, 0, 1.0));
    add_points(second, 1, 0);
    list(second);
    EXPECT_EQ(bom_rows(second), 0);
}

TEST_F(EntityListingTest, AnalysisToleranceDefaultsFromTheUnit) {
    run_options.analyse = 1;
    run_options.units = 25.4;
    TestBlock block;
    add_points(block, 1, 0);
    list(block);
    // The listing itself fills in the tolerance: 0.001 divided by the unit of 25.4, about
    // 0.0000394.
    EXPECT_DOUBLE_EQ(run_options.analyse_tol, 0.001 / 25.4);
}

TEST_F(EntityListingTest, SimplificationWithNothingChangedSaysSo) {
    run_options.simplify_faces = 1;
    run_options.info = 1;
    TestBlock block;
    add_points(block, 1, 0);
    EXPECT_NE(list(block).find("  No entities have been simplified\n"), std::string::npos);
    EXPECT_NE(written().find("No entities have been simplified\n"), std::string::npos);
    // The listing must leave the option as it was set, even though it ran the stage.
    EXPECT_EQ(run_options.simplify_faces, 1);
}

TEST_F(EntityListingTest, RelistingUsesTheBlockCountAndKeepsIt) {
    TestBlock block;
    block.add(GCO_DESIGN, create_design(-1));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(relist_gco_entities(&block.block));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("  No entities found\n"), std::string::npos);
    // The count must survive the empty path: the next points are added behind the design, and the
    // block frees its slots by this count.
    EXPECT_EQ(block.block.num_ents, 1);
    add_points(block, 1, 0);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(relist_gco_entities(&block.block));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("  Points        1        1       \n"), std::string::npos);
}

}  // namespace
