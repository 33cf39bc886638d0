// The model reading driver end to end: models written by the test-only
// writer are read into a gco_block, in both number forms.
#include <gtest/gtest.h>

#include <cstdlib>

#include "catia4/read/model_reader.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/drawings_views.h"

namespace {

CatiaWriterModel three_points(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    for (int i = 0; i < 3; ++i) {
        CatiaWriterEntity p = catia_point(i, 2.0 * i, -1.5);
        p.layer = 5;
        p.colour = 2;
        m.entities.push_back(p);
    }
    return m;
}

std::string base_name(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.find_last_of('.'));
}

TEST_F(ReadTest, ThreePointsBecomeTheDesignAndThreePointEntities) {
    reset_colour_warning_for_tests();
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::aix ? "aix" : "mvs");
        CatiaWriterLayout layout;
        ASSERT_EQ(read_model(three_points(form), &layout), 0);
        EXPECT_EQ(read_status, 0);
        ASSERT_EQ(block_.num_ents, 4);
        const gco_data& slot0 = block_.gco_data[0];
        ASSERT_NE(slot0.header, nullptr);
        EXPECT_EQ(slot0.header->entity_type, GCO_DESIGN);
        EXPECT_EQ(slot0.he_id, 10);
        char tag[100] = "";
        ASSERT_EQ(get_tag_attribute(block_.gco_data, 0, tag, sizeof tag), 0);
        EXPECT_EQ(std::string(tag), base_name(path_));
        EXPECT_EQ(std::string(static_cast<design*>(slot0.entity)->name), base_name(path_));
        for (int i = 0; i < 3; ++i) {
            const gco_data& s = block_.gco_data[i + 1];
            EXPECT_EQ(s.he_id, layout.entity_numbers[static_cast<size_t>(i)]);
            EXPECT_EQ(s.tg_id, 0);
            ASSERT_NE(s.header, nullptr);
            EXPECT_EQ(s.header->entity_type, GCO_POINT);
            EXPECT_EQ(s.header->layer_number, 5);
            EXPECT_EQ(s.header->usage, 'n');
            const auto* p = static_cast<const gco_point*>(s.entity);
            EXPECT_EQ(p->x, i);
            EXPECT_EQ(p->y, 2.0 * i);
            EXPECT_EQ(p->z, -1.5);
            int32_t v0 = 0, v1 = 0;
            ASSERT_EQ(get_colour_attribute(block_.gco_data, i + 1, &v0, &v1), 0);
            EXPECT_EQ(v0, 100);
            EXPECT_EQ(v1, 0xFF0000);
            const std::string line = "point catia id " + std::to_string(s.he_id) + " layer 5 processed - gco id " +
                                     std::to_string(i + 1);
            EXPECT_EQ(count(line), 1) << log_text_;
        }
        EXPECT_EQ(count("Model dimension           10000"), 1) << log_text_;
        EXPECT_EQ(count("Identical Curve Tolerance 0.1 "), 1);
        EXPECT_EQ(count("(Non recommended)"), 0);
        // The missing colour table is reported once per process.
        EXPECT_EQ(count("Warning: No colour table saved in model using default RGB values\n"),
                  form == CatiaForm::aix ? 1 : 0);
    }
}

TEST_F(ReadTest, CurveToleranceOtherThanDimensionOver100000IsNotRecommended) {
    CatiaWriterModel m = three_points(CatiaForm::aix);
    m.curve_tolerance = 0.2;
    ASSERT_EQ(read_model(m), 0);
    EXPECT_EQ(count("Identical Curve Tolerance 0.2                (Non recommended)"), 1) << log_text_;
    EXPECT_EQ(count("Identical Point Tolerance 0.001"), 1);
}

TEST_F(ReadTest, ModelWithoutEntitiesReadsNothing) {
    CatiaWriterModel m;
    EXPECT_EQ(read_model(m), -1);
    EXPECT_EQ(block_.num_ents, 0);
    EXPECT_EQ(block_.gco_data, nullptr);
}

TEST_F(ReadTest, SlotCountFollowsQomKwCount) {
    CatiaWriterModel m;
    for (int i = 0; i < 10; ++i) m.entities.push_back(catia_point(i, 0, 0));
    struct Case {
        const char* value;   // QOM_KW_COUNT, null for unset
        int32_t slots;
    } cases[] = {{nullptr, 130}, {"5", 150}, {"0", 130}, {"many", 130}};
    for (const Case& c : cases) {
        if (c.value) {
            setenv("QOM_KW_COUNT", c.value, 1);
        } else {
            unsetenv("QOM_KW_COUNT");
        }
        ASSERT_EQ(read_model(m), 0);
        EXPECT_EQ(block_.max_ents, c.slots) << (c.value ? c.value : "unset");
        EXPECT_EQ(block_.num_ents, 11);
    }
    unsetenv("QOM_KW_COUNT");
}

TEST_F(ReadTest, CommentPageBecomesTheCatiaCommentAttribute) {
    CatiaWriterModel m = three_points(CatiaForm::aix);
    std::string page;
    for (const char* text : {"FIRST LINE", "SECOND LINE"}) {
        std::string line = std::string("LABEL    ") + " " + text;
        line.resize(80, ' ');
        page += line;
    }
    CatiaWriterSubRecord comment;
    comment.type = 48;
    comment.add_text(page);
    m.misc_subrecords = {comment};
    ASSERT_EQ(read_model(m), 0);
    EXPECT_EQ(count("Info: Catia Comment Page\n"), 1);
    EXPECT_EQ(count("LABEL     FIRST LINE"), 1) << log_text_;
    char* text = copy_text_attribute_by_key(block_.gco_data, 0, 11002);
    ASSERT_NE(text, nullptr);
    std::string value(text);
    std::free(text);
    EXPECT_EQ(value.substr(0, 10), "FIRST LINE");
    EXPECT_EQ(value.size(), 2u * 71);
    // A page shorter than a line: the banner, no attribute.
    comment.items.clear();
    comment.add_text("SHORT");
    m.misc_subrecords = {comment};
    ASSERT_EQ(read_model(m), 0);
    EXPECT_EQ(count("Info: Catia Comment Page\n"), 1);
    EXPECT_EQ(copy_text_attribute_by_key(block_.gco_data, 0, 11002), nullptr);
}

TEST_F(ReadTest, DamagedRingAddressesOfTheHeaderStillReadTheEntities) {
    // The lowest 32-bit value in the misc ring address (Model byte 584) and
    // the workspace ring address (872): no comment page, no misc entity.
    for (int offset : {584, 872}) {
        CatiaWriterLayout layout;
        std::vector<unsigned char> bytes = write_catia_model(three_points(CatiaForm::aix), &layout);
        unsigned char* word = &bytes[static_cast<size_t>(layout.section_offsets[0] + offset)];
        word[0] = 0x80;
        word[1] = word[2] = word[3] = 0;
        path_ = save_model_bytes(bytes);
        char title[81] = "";
        ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
        free_gco_block(&block_);
        block_ = gco_block{nullptr, 0, 0, 1};
        EXPECT_EQ(get_cat_gco(&block_), 0);
        EXPECT_EQ(block_.num_ents, 4) << offset;
        reset_model_state();
    }
}

TEST_F(ReadTest, CurrentLayerFilterSetsTheLayerMask) {
    CatiaWriterModel m = three_points(CatiaForm::aix);
    m.layer_filter.fill(0xFF);
    m.layer_filter[0] = 0x3F;   // layers 0 and 1 visible
    set_layer_filter_name("CURRENT_LAYER_FILTER");
    layer_filter_state = 0;
    ASSERT_EQ(read_model(m), 0);
    EXPECT_EQ(count("Layer filter CURRENT WORK SPACE applied\n"), 1) << log_text_;
    EXPECT_EQ(count("Off layers\n"), 1);
    EXPECT_EQ(laymask[0], 0);
    EXPECT_EQ(laymask[1], 0);
    EXPECT_EQ(laymask[5], 1);
    set_layer_filter_name(nullptr);
    select_all_entity_types();
}

}  // namespace

namespace {

TEST_F(ReadTest, GetcatdebugAbove20000IsAnnouncedAndReducedByIt) {
    run_options.debug = 1;
    setenv("GETCATDEBUG", "20004", 1);
    ASSERT_EQ(read_model(three_points(CatiaForm::aix)), 0);
    EXPECT_EQ(count("Debug: get catia debug level 20004\n"), 1) << log_text_;
    EXPECT_EQ(count("Debug: in get_cat_gco after dr_cat_filter()\n"), 1);
    // Given as a run option, the variable is not looked at.
    run_options.debug_level = 1;
    ASSERT_EQ(read_model(three_points(CatiaForm::aix)), 0);
    EXPECT_EQ(count("Debug: get catia debug level"), 0);
    unsetenv("GETCATDEBUG");
}

TEST_F(ReadTest, SlotArrayGrowsToTheRequestedCountWithUnusedSlots) {
    gco_block b{nullptr, 0, 0, 1};
    ASSERT_EQ(grow_gco_block(&b, 4), 0);
    const int32_t before = b.max_ents;
    DrawingList none;
    realloc_gco_data(&b, before + 50, none);
    ASSERT_EQ(b.max_ents, before + 50);
    for (int32_t i = before; i < b.max_ents; ++i) {
        EXPECT_EQ(b.gco_data[i].he_id, -1);
        EXPECT_EQ(b.gco_data[i].header, nullptr);
    }
    realloc_gco_data(&b, 3, none);   // never shrinks
    EXPECT_EQ(b.max_ents, before + 50);
    free_gco_block(&b);
}

TEST_F(ReadTest, ReadLinesNameTheIdentifierWithoutTrailingBlanks) {
    CatiaWriterModel m;
    CatiaWriterEntity a = catia_point(0, 0, 0);
    catia_set_identifier(a, "POINT.1   ");
    CatiaWriterEntity b = catia_point(1, 0, 0);
    catia_set_identifier(b, "AB      ");
    m.entities = {a, b};
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    const std::string na = std::to_string(layout.entity_numbers[0]), nb = std::to_string(layout.entity_numbers[1]);
    EXPECT_EQ(count("point catia id " + na + " ident POINT.1 layer 0 processed - gco id 1\n"), 1) << log_text_;
    // Blanks within the first six characters stay.
    EXPECT_EQ(count("point catia id " + nb + " ident AB     layer 0 processed - gco id 2\n"), 1) << log_text_;
    // With cnode the identifier is the TAG.
    run_options.cnode = 51095;
    ASSERT_EQ(read_model(m, &layout), 0);
    char tag[100] = "";
    ASSERT_EQ(get_tag_attribute(block_.gco_data, 1, tag, sizeof tag), 0);
    EXPECT_EQ(std::string(tag), "POINT.1   ");
}

TEST_F(ReadTest, ViewVisibilityMasksGrowWithTheSlots) {
    // Slot 0 a drawing whose view list names views 77 and 78; slots 1 and 2
    // those views (77 shown, 78 hidden), each with a mask of 16 bits all set.
    gco_block b{nullptr, 0, 0, 1};
    ASSERT_EQ(grow_gco_block(&b, 4), 0);
    auto* drawing = static_cast<gco_drawing*>(std::calloc(1, sizeof(gco_drawing)));
    drawing->type = GCO_DRAWING;
    drawing->view_count = 2;
    drawing->view_ids = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
    drawing->view_ids[0] = 77;
    drawing->view_ids[1] = 78;
    b.gco_data[0].header = create_entity_header(600, GCO_DRAWING, 0, 'm', 'y', 'y', 'n');
    b.gco_data[0].entity = drawing;
    b.gco_data[0].he_id = 5;
    for (int k = 1; k <= 2; ++k) {
        b.gco_data[k].header = create_entity_header(600, GCO_VIEW, 0, 'm', 'y', k == 1 ? 'y' : 'n', 'n');
        b.gco_data[k].he_id = 76 + k;
        const int32_t values[2] = {16, 0};
        b.gco_data[k].attributes = create_attributes(1902, 1, 1, 'k', "VIEW ENT VIS BITMASK", 'i', 2, values);
        auto* mask = static_cast<unsigned char*>(std::malloc(3));
        mask[0] = mask[1] = mask[2] = 0xFF;
        b.gco_data[k].attributes->attributes[0].values[1].mask = mask;
    }
    b.num_ents = 3;
    DrawingList drawings;
    drawings.ids = {0};
    const int32_t n = b.max_ents + 40;
    realloc_gco_data(&b, n, drawings);
    // New bytes from (16 + 8) / 8 on: set for the shown view, clear for the hidden one.
    for (int k = 1; k <= 2; ++k) {
        const gco_attribute& grown = b.gco_data[k].attributes->attributes[0];
        EXPECT_EQ(grown.values[0].i, n);
        for (int i = 0; i < (n + 8) / 8; ++i) {
            EXPECT_EQ(grown.values[1].mask[i], i < 3 || k == 1 ? 0xFF : 0x00) << k << " " << i;
        }
    }
    for (int k = 1; k <= 2; ++k) {
        std::free(b.gco_data[k].attributes->attributes[0].values[1].mask);
        b.gco_data[k].attributes->attributes[0].values[1].mask = nullptr;
    }
    free_gco_block(&b);
}

}  // namespace
