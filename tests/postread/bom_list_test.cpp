// Instance occurrence and BOM list, and the colour change.
#include "postread/bom_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/facetted_solids.h"
#include "gco/well_known_attributes.h"
#include "postread/colour_change.h"
#include "support/postread_test_support.h"
#include "support/test_constants.h"

namespace {

// Checks two steps that work on a finished entity block: the list of instance occurrences with its
// bill of materials, and the colour change. The occurrence tests build trees of details and dittos
// from the bottom up, run list_ditto_occurrences and read the result from the BOM_PROPERTY rows it
// leaves on entity 0, which is why the design is added first. The colour tests set the wanted RGB
// in run_options, call apply_colour_change for one entity at a time and look at the attributes and
// facets afterwards. Log texts are compared through written().
class BomListTest : public PostReadTest {
protected:
    void SetUp() override {
        // The base class sets up first, so that its work cannot undo the debug setting that
        // follows.
        PostReadTest::SetUp();
        run_options.debug = 1;
    }
    // The BOM_PROPERTY texts of entity 0 in order.
    static std::vector<std::string> bom_texts(TestBlock& block) {
        std::vector<std::string> texts;
        // The search continues after row and moves it to the row it finds, so -1 makes it start
        // with row 0. The loop ends at the first result other than 0.
        int row = -1;
        while (find_next_attribute_by_key(block.slots(), 0, ATTR_KEY_BOM_PROPERTY, &row) == 0)
            texts.push_back(block.slots()[0].attributes->attributes[row].values[0].t);
        return texts;
    }
};

// Adds a detail that holds the given entity ids and returns its own id, which a ditto needs to
// place it. Members are therefore added before their detail. A null name leaves the detail without
// a tag.
int32_t add_named_detail(TestBlock& block, const std::vector<int32_t>& members, const char* name) {
    const int32_t id = block.add(GCO_DETAIL, create_detail(2700, static_cast<int>(members.size()), members.data()), 'g');
    if (name) set_tag_attribute(block.slots(), id, name);
    return id;
}

TEST_F(BomListTest, AssemblyOfTwoPartsListsThreeOccurrences) {
    TestBlock block;
    block.add(GCO_DESIGN, create_design(900, "MODEL", 6, 0, 0, 1.0));
    const int32_t point = block.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'g');
    const int32_t part = add_named_detail(block, {point}, "PART");
    const int32_t b = block.add(GCO_DITTO, create_ditto(2710, part, 1.0, kIdentityPlacement), 'g');
    const int32_t c = block.add(GCO_DITTO, create_ditto(2710, part, 1.0, kIdentityPlacement), 'g');
    const int32_t assembly = add_named_detail(block, {b, c}, "ASSY");
    // The ids are now design 0, point 1, PART 2, b 3, c 4, ASSY 5 and a 6; the log line checked
    // below spells out some of them.
    const int32_t a = block.add(GCO_DITTO, create_ditto(2710, assembly, 1.0, kIdentityPlacement));

    // The instance asked about is not counted itself: below a there are only b and c.
    EXPECT_EQ(count_nested_dittos(&block.block, a), 2);
    EXPECT_EQ(detail_has_instances(&block.block, assembly), 1);
    EXPECT_EQ(detail_has_instances(&block.block, part), 0);
    std::vector<occurrence_record> records;
    collect_occurrence_paths(&block.block, a, 0, &records);
    ASSERT_EQ(records.size(), 3u);
    // A path runs from the top instance down to the occurrence. What lies below an instance is
    // recorded before the instance itself, so a alone comes last.
    EXPECT_EQ(records[0].instance_ids, (std::vector<int32_t>{a, b}));
    EXPECT_EQ(records[1].instance_ids, (std::vector<int32_t>{a, c}));
    EXPECT_EQ(records[2].instance_ids, (std::vector<int32_t>{a}));
    EXPECT_EQ(records[1].he_ids, (std::vector<int32_t>{a, c}));

    EXPECT_EQ(list_ditto_occurrences(&block.block), 0);
    // PART is placed by b and c, hence quantity 2. A detail that holds instances is called Assy,
    // one without is called Part, and the input model closes the list.
    EXPECT_EQ(bom_texts(block), (std::vector<std::string>{"BOM: Part: PART: Quantity 2", "BOM: Assy: ASSY: Quantity 1",
                                                          "BOM: Input: MODEL: Quantity 1"}));
    const std::string log = written();
    EXPECT_NE(log.find("DITTO : Top Level Total : 3\n"), std::string::npos);
    EXPECT_NE(log.find("OCCURRENCE Ditto List :: ASSY(5) 6 HEID 6 : PART(2) 3 HEID 3 \n"), std::string::npos) << log;
    EXPECT_EQ(block.slots()[0].attributes->attributes[0].kind, 'k');
}

TEST_F(BomListTest, ModelWithoutInstancesListsTheInputOnly) {
    TestBlock block;
    block.add(GCO_DESIGN, create_design(-1));
    block.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    EXPECT_EQ(list_ditto_occurrences(&block.block), 0);
    // The input line is written even when nothing is placed. The design was created without a name
    // here and appears as GCODESIGN.
    EXPECT_EQ(bom_texts(block), (std::vector<std::string>{"BOM: Input: GCODESIGN: Quantity 1"}));
    EXPECT_NE(written().find("DITTO : Top Level Total : 0\n"), std::string::npos);
}

TEST_F(BomListTest, UnnamedDetailAndDetailInsideItself) {
    run_options.errors = 1;
    TestBlock block;
    block.add(GCO_DESIGN, create_design(-1));
    // The detail names its member before that entity exists: with the design as 0 and the detail
    // as 1, the next entity added becomes 2. Adding anything in between would break the loop this
    // test needs.
    const int32_t members[1] = {2};
    const int32_t detail_id = block.add(GCO_DETAIL, create_detail(2700, 1, members), 'g');
    block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, kIdentityPlacement), 'g');   // id 2, inside its own detail
    const int32_t top = block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, kIdentityPlacement));
    // The instance that leads back into the detail is not counted, so the walk ends instead of
    // going round for ever.
    EXPECT_EQ(count_nested_dittos(&block.block, top), 0);
    EXPECT_EQ(list_ditto_occurrences(&block.block), 0);
    // A detail without a tag is listed as BLANK. It still counts as Assy, although its only member
    // instance is not followed.
    EXPECT_EQ(bom_texts(block), (std::vector<std::string>{"BOM: Assy: BLANK: Quantity 1",
                                                          "BOM: Input: GCODESIGN: Quantity 1"}));
    EXPECT_NE(written().find("BOM list: detail 1 is placed inside itself by instance 2 - not followed\n"),
              std::string::npos);
}

TEST_F(BomListTest, TreeWithTooManyOccurrencesIsCountedButNotListed) {
    run_options.errors = 1;
    run_options.debug = 0;
    TestBlock block;
    block.add(GCO_DESIGN, create_design(900, "DEEP", 6, 0, 0, 1.0));
    // 21 levels of two instances each: 2^22 - 2 occurrences below the top,
    // counted once per detail.
    int32_t detail_id = add_named_detail(block, {}, "LEAF");
    // Each level places the one below twice, so its count is 2 * (n + 1): 2, 6, 14 and so on, up
    // to 2^22 - 2 after 21 levels. Only 66 entities are needed for that, and visiting each path
    // separately would take millions of steps.
    for (int level = 0; level < 21; ++level) {
        const int32_t a = block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, kIdentityPlacement), 'g');
        const int32_t b = block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, kIdentityPlacement), 'g');
        detail_id = add_named_detail(block, {a, b}, "LEVEL");
    }
    const int32_t top = block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, kIdentityPlacement));
    EXPECT_EQ(count_nested_dittos(&block.block, top), (1 << 22) - 2);
    EXPECT_EQ(list_ditto_occurrences(&block.block), 0);
    // Past the limit only the input line is written, and the call still returns 0. The 4194303 in
    // the message is the nested count of 4194302 plus the top instance.
    EXPECT_EQ(bom_texts(block), (std::vector<std::string>{"BOM: Input: DEEP: Quantity 1"}));
    EXPECT_NE(written().find("BOM list: 4194303 instance occurrences - more than 1000000, not listed\n"),
              std::string::npos);
}

// ---- Colour change ---------------------------------------------------------------

class ColourChangeTest : public PostReadTest {
protected:
    // Stores the values without a range check, so a test can also pass invalid ones for
    // apply_colour_change to refuse.
    void set_colour(int r, int g, int b) {
        run_options.entity_colour[0] = r;
        run_options.entity_colour[1] = g;
        run_options.entity_colour[2] = b;
    }
};

TEST_F(ColourChangeTest, PackedColours) {
    EXPECT_EQ(pack_entity_colour(255, 0, 0), 16711680);
    EXPECT_EQ(pack_entity_colour(0, 0, 255), 255);
    // Red is the highest byte and blue the lowest: 1 * 65536 + 2 * 256 + 3 = 66051.
    EXPECT_EQ(pack_entity_colour(1, 2, 3), 66051);
}

TEST_F(ColourChangeTest, RecoloursAttributesAndAppearanceRecords) {
    set_colour(0, 0, 255);
    TestBlock block;
    const int32_t point = block.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    set_colour_attribute(block.slots(), point, 0, 12);   // colour system 0: an index
    const int32_t visibility[8] = {1, 2, 0, 4, 0, 6, 7, 8};
    attach_int_array_attribute(block.slots(), point, 2, "ENT VIS ATTR", 8, visibility);
    const int32_t bare = block.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    // The pointer is kept because the block refers to this same record, so the new facet colours
    // can be read through it below.
    fsol* solid = create_fsol(2851, 3, 2);
    const int32_t solid_id = block.add(GCO_FSOL, solid);

    for (int32_t id = 0; id < block.count(); ++id) apply_colour_change(block.slots(), block.count(), id);
    int32_t system = 0;
    int32_t colour = 0;
    ASSERT_EQ(get_colour_attribute(block.slots(), point, &system, &colour), 0);
    // The colour index 12 of system 0 is replaced as a pair: the system becomes 100 and the value
    // the packed RGB, 255 for pure blue.
    EXPECT_EQ(system, 100);
    EXPECT_EQ(colour, 255);
    // The visibility row is row 1, after the colour row. Only its last value takes the new colour;
    // the 7 before it must stay as it was.
    EXPECT_EQ(block.slots()[point].attributes->attributes[1].values[7].i, 255);
    EXPECT_EQ(block.slots()[point].attributes->attributes[1].values[6].i, 7);
    EXPECT_EQ(block.slots()[bare].attributes, nullptr);   // none is added
    EXPECT_EQ(solid->facets[0].colour, 255);
    EXPECT_EQ(solid->facets[1].colour, 255);
    EXPECT_EQ(block.slots()[solid_id].attributes, nullptr);
}

TEST_F(ColourChangeTest, InvalidValuesAreRefusedInEveryRun) {
    run_options.info = 1;
    TestBlock block;
    const int32_t point = block.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    set_colour_attribute(block.slots(), point, 0, 12);
    for (int run = 0; run < 2; ++run) {
        // The colour is set again in each turn, because the refusal overwrites the first component
        // with -1.
        set_colour(10, -1, 5);
        EXPECT_EQ(apply_colour_change(block.slots(), block.count(), point), 0);
        EXPECT_EQ(run_options.entity_colour[0], -1);
        // With -1 in the first component the second call does nothing and stays silent, so a bad
        // colour is reported once and not for every entity.
        EXPECT_EQ(apply_colour_change(block.slots(), block.count(), point), 0);
    }
    int32_t system = 0;
    int32_t colour = 0;
    get_colour_attribute(block.slots(), point, &system, &colour);
    EXPECT_EQ(colour, 12);
    const std::string log = written();
    const std::string refusal = "INFO : NO colour change applied to entities\n     :    Invalid RGB values supplied [10 -1 5]\n";
    // Four calls give exactly two messages, one per turn. The second appears because the refusal
    // is remembered in run_options, which set_colour renews, and not for the life of the process.
    // The text shows 10, so it is written before the -1 goes in.
    EXPECT_EQ(log, refusal + refusal);
}

}  // namespace
