// Tests of the semantic writers' common setters: finding the entity, units,
// text properties, leaders, outlines, item styles and colours.
#include "jt/pmi_semantic_common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "jt/pmi_semantic_test_support.h"

namespace {

class PmiCommonSetterTest : public PmiSemanticTest {
protected:
    JtkPMIAnnotation* note() {
        return static_cast<JtkPMIAnnotation*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part_));
    }
};

TEST_F(PmiCommonSetterTest, FindsTheLastEntityOfTheKind) {
    auto* first = note();
    first->setId(1);
    JtkEntityFactory::createPMI(JtkPMI_DIMENSION, part_)->setId(2);
    auto* second = note();
    second->setId(3);
    EXPECT_EQ(find_pmi_by_type(part_, JtkPMI_NOTE), second);
    EXPECT_EQ(find_pmi_by_type(part_, JtkPMI_SURFACE_FINISH), nullptr);
    EXPECT_NE(written().find("Found JtkPMI_NOTE index [2] id 3 type id [136]\n"), std::string::npos);
    EXPECT_NE(written().find("Found JtkPMI_DIMENSION index [1] id 2 type id [124]\n"), std::string::npos);
    EXPECT_NE(written().find("Returning PMI id 3 type id [136]\n"), std::string::npos);
    EXPECT_EQ(find_pmi_by_type(nullptr, JtkPMI_NOTE), nullptr);
    // Without debug logging the search from the end finds the same entity.
    run_options.debug = 0;
    EXPECT_EQ(find_pmi_by_type(part_, JtkPMI_NOTE), second);
    EXPECT_EQ(find_pmi_by_type(part_, JtkPMI_DIMENSION)->getId(), 2);
    EXPECT_EQ(find_pmi_by_type(part_, JtkPMI_SURFACE_FINISH), nullptr);
    run_options.debug = 1;
}

TEST_F(PmiCommonSetterTest, ColoursAndTables) {
    EXPECT_EQ(pmi_colour_text(0x123456), "0x00563412");
    EXPECT_STREQ(PMIAnnotation_GCO::itemColour(0xFF), "0x00FF0000");
    EXPECT_EQ(pmi_colour_text(-1), "0x00FFFFFF");
    const int styles[][2] = {{-1, 0}, {0, 0}, {8, 0}, {1, 6}, {2, 5}, {3, 4}, {4, 7}, {5, 2}, {6, 1}, {7, 3}, {9, -1}};
    for (const auto& r : styles) EXPECT_EQ(pmi_line_style(r[0]), r[1]) << r[0];
    const int thick[][2] = {{1, 0}, {2, 1}, {3, 2}, {0, -1}, {4, -1}};
    for (const auto& r : thick) EXPECT_EQ(pmi_line_thickness(r[0]), r[1]) << r[0];
}

TEST_F(PmiCommonSetterTest, UnitsFromTheValueFormatOrThePartUnits) {
    struct Row {
        const char* units;
        double scale;
        int code;  // -1 none
    } rows[] = {{"MM", 3.0, 1}, {"IN", 1.0, 2}, {"mm", 1.0, 1}, {"", 25.4, 2}, {"", 1000.0, 0},
                {"", 1.0, 1},   {"", 3.0, -1}};
    for (const Row& r : rows) {
        JtkEntityFactory::fini();
        JtkEntityFactory::init(1, 0, nullptr);
        part_ = JtkEntityFactory::createPart("P");
        run_options.units = r.scale;
        dimension2* d = create_dimension2(-2);
        std::snprintf(d->appearance->first_value->units, 8, "%s", r.units);
        auto* a = note();
        a->setId(5);
        PMINote_GCO writer(part_);
        ASSERT_EQ(writer.annotation(), a);
        writer.writeUnits(d, a);
        const auto units = settings(a, "setUnits");
        if (r.code < 0) {
            EXPECT_TRUE(units.empty()) << r.units << " " << r.scale;
        } else {
            ASSERT_EQ(units.size(), 1u) << r.units << " " << r.scale;
            EXPECT_EQ(units[0].numbers[0], r.code) << r.units << " " << r.scale;
            EXPECT_EQ(units[0].visibility, 0);
        }
        ASSERT_EQ(count(a, "setAccountabilityId"), 1u);
        EXPECT_EQ(settings(a, "setAccountabilityId")[0].numbers[0], 5);
        EXPECT_EQ(settings(a, "setCommaAsDecimal")[0].numbers[0], 0);
        dimension2* holder = d;
        free_dimension2(&holder);
    }
    EXPECT_NE(written().find("INFO : Units not set for PMI - using part units (25.400000)\n"), std::string::npos);
    EXPECT_NE(written().find("ERROR: Part units (3.000000) invalid for JT PMI\n"), std::string::npos);
    run_options.units = 1.0;
}

TEST_F(PmiCommonSetterTest, TextDirectionFromTheTextBoxAngle) {
    for (double angle : {0.0, 0.5}) {
        JtkEntityFactory::fini();
        JtkEntityFactory::init(1, 0, nullptr);
        part_ = JtkEntityFactory::createPart("P");
        dimension2* d = make_dimension(9);
        d->text[0]->stxt[0]->params.width = 2.0;
        const int32_t id = add(d);
        const double box[8] = {0, 0, std::cos(angle), std::sin(angle), 0, 1, 4, 2};
        add_double_arr_attribute_k_u(b.block.gco_data, id, 444445, "", 8, box, ATTR_KNOWN);
        auto* a = note();
        PMINote_GCO writer(part_);
        writer.writeTextProperties(d, b.block.gco_data[id].attributes, a);
        const auto dir = settings(a, "setTextDirection");
        ASSERT_EQ(dir.size(), 1u);
        const double expect = angle == 0.0 ? 0.0 : angle + M_PI;
        EXPECT_NEAR(dir[0].numbers[0], std::cos(expect), 1e-12);
        EXPECT_NEAR(dir[0].numbers[1], std::sin(expect), 1e-12);
        EXPECT_EQ(dir[0].numbers[2], 0.0);
        // The origin goes half the box's far corner along.
        const auto origin = settings(a, "setTextOrigin");
        ASSERT_EQ(origin.size(), 1u);
        EXPECT_DOUBLE_EQ(origin[0].numbers[0], 2.0);
        EXPECT_DOUBLE_EQ(origin[0].numbers[1], 1.0);
        EXPECT_DOUBLE_EQ(settings(a, "setTextAspect")[0].numbers[0], 1.25);
        EXPECT_DOUBLE_EQ(settings(a, "setLineFactor")[0].numbers[0], 1.0);
    }
}

TEST_F(PmiCommonSetterTest, TextPropertiesWithoutBoxAndWithoutText) {
    dimension2* d = make_dimension(9, true, 2.5, 0x0000FF);
    d->text[0]->params.justification = 'r';
    d->text[0]->params.base_angle = 1.0;
    d->text[0]->stxt[0]->params.line_spacing = 0.5;
    d->text[0]->stxt[0]->params.text_density = 3;
    const int32_t id = add(d);
    auto* a = note();
    PMINote_GCO writer(part_);
    writer.writeTextProperties(d, b.block.gco_data[id].attributes, a);
    EXPECT_EQ(count(a, "setTextAspect"), 0u);   // width 0: no aspect
    EXPECT_DOUBLE_EQ(settings(a, "setLineFactor")[0].numbers[0], 1.5);
    EXPECT_EQ(settings(a, "setTextColour")[0].text, "0x00FF0000");
    EXPECT_EQ(settings(a, "setTextThickness")[0].numbers[0], 2);
    EXPECT_EQ(settings(a, "setJustification")[0].numbers[0], 0);
    const auto dir = settings(a, "setTextDirection");
    EXPECT_NEAR(dir[0].numbers[0], std::cos(1.0 + M_PI), 1e-12);

    dimension2* empty = bare(9);
    const size_t before = a->settings().size();
    writer.writeTextProperties(empty, nullptr, a);
    writer.writeLeaders(empty, a);
    EXPECT_EQ(a->settings().size(), before);
    EXPECT_NE(written().find("No text block in dimension2 entity\n"), std::string::npos);
    dimension2* holder = empty;
    free_dimension2(&holder);
}

TEST_F(PmiCommonSetterTest, TwoLeaderLinesGiveOneLeaderAndItsStub) {
    dimension2* d = make_dimension(9);
    add_line(d, 2, 10, 0, 5, 0);
    d->graphics[0]->line_font = 2;
    d->graphics[0]->line_density = 2;
    d->graphics[0]->colour = 0x10;
    add_line(d, 2, 5, 0, 5, 3);
    add(d);
    auto* a = note();
    PMINote_GCO writer(part_);
    writer.writeLeaders(d, a);
    EXPECT_EQ(a->numLeaders(), 1);
    const auto term = settings(a, "setLeaderTerminator");
    ASSERT_EQ(term.size(), 1u);
    EXPECT_EQ(term[0].numbers, (std::vector<double>{0, 10, 0, 0}));
    EXPECT_EQ(settings(a, "setLeaderLineType")[0].numbers, (std::vector<double>{0, 5}));
    EXPECT_EQ(settings(a, "setLeaderLineThickness")[0].numbers, (std::vector<double>{0, 1}));
    EXPECT_EQ(settings(a, "setLeaderColour")[0].text, "0x00100000");
    const auto stub = settings(a, "setLeaderStubLength");
    ASSERT_EQ(stub.size(), 1u);
    EXPECT_EQ(stub[0].numbers, (std::vector<double>{0, 3}));
    EXPECT_EQ(settings(a, "setLeaderArrowAngle")[0].numbers[1], 0.5235867);
    EXPECT_EQ(settings(a, "setLeaderArrowLength")[0].numbers[1], 3.5);
    EXPECT_EQ(settings(a, "setAttachmentType")[0].numbers[0], 3);
    // The text (x 0 + width 0) lies left of the last leader's end x 5.
    EXPECT_EQ(settings(a, "setLeaderStubDirection")[0].numbers, (std::vector<double>{0, 1}));
}

TEST_F(PmiCommonSetterTest, ThreeLeaderLinesGiveTwoLeadersAndOneStub) {
    dimension2* d = make_dimension(9);
    add_line(d, 2, 1, 0, 0, 0);
    add_line(d, 0, 0, 0, 9, 9);   // not a leader
    add_line(d, 2, 2, 0, 0, 0);
    add_line(d, 2, 0, 0, 0, -4);
    d->term_symbols = static_cast<dim2_term_symbol**>(std::calloc(1, sizeof(dim2_term_symbol*)));
    d->term_symbols[0] = static_cast<dim2_term_symbol*>(std::calloc(1, sizeof(dim2_term_symbol)));
    d->nsymbols = 1;
    d->term_symbols[0]->type = 1;
    d->term_symbols[0]->sub_type = 2;
    d->term_symbols[0]->length = 2.0;
    d->term_symbols[0]->diam = 1.0;
    d->term_symbols[0]->symbol_in = 0;
    d->term_symbols[0]->colour = -1;
    add(d);
    auto* a = note();
    PMINote_GCO writer(part_);
    writer.writeLeaders(d, a);
    EXPECT_EQ(a->numLeaders(), 2);
    EXPECT_EQ(count(a, "setLeaderTerminator"), 2u);
    const auto stub = settings(a, "setLeaderStubLength");
    ASSERT_EQ(stub.size(), 1u);
    EXPECT_EQ(stub[0].numbers, (std::vector<double>{0, 4}));
    EXPECT_EQ(settings(a, "setLeaderArrowType")[0].numbers, (std::vector<double>{0, 0}));
    EXPECT_EQ(settings(a, "setLeaderArrowPlacement")[0].numbers, (std::vector<double>{0, 1}));
    EXPECT_NEAR(settings(a, "setLeaderArrowAngle")[0].numbers[1], 2 * std::atan2(1.0, 4.0), 1e-12);
    EXPECT_EQ(settings(a, "setLeaderArrowAngle")[1].numbers[1], 0.5235867);
    EXPECT_EQ(count(a, "setLeaderArrowColour"), 0u);
}

TEST_F(PmiCommonSetterTest, SingleLeaderGraphicHasNoStubAndNoLeaderAttachesAtEight) {
    dimension2* d = make_dimension(9);
    add_line(d, 2, 0, 0, 1, 0);
    add(d);
    auto* a = note();
    PMINote_GCO writer(part_);
    writer.writeLeaders(d, a);
    EXPECT_EQ(settings(a, "setLeaderStubLength")[0].numbers, (std::vector<double>{0, 0}));

    dimension2* e = make_dimension(9);
    add(e);
    auto* n = note();
    PMINote_GCO second(part_);
    second.writeLeaders(e, n);
    EXPECT_EQ(n->numLeaders(), 0);
    EXPECT_EQ(settings(n, "setAttachmentType")[0].numbers[0], 8);
}

TEST_F(PmiCommonSetterTest, OutlinesByFrameType) {
    const int rows[][3] = {{0, 11, 0}, {1, 8, 1}, {7, 2, 0}, {9, 1, 1}, {16, 20, 1}, {18, 2, 1}, {19, 5, 1}};
    dimension2* d = make_dimension(9);
    add(d);
    auto* a = note();
    PMINote_GCO writer(part_);
    d->text[0]->frame = static_cast<dim2_frame*>(std::calloc(1, sizeof(dim2_frame)));
    for (const auto& r : rows) {
        d->text[0]->frame->type = r[0];
        writer.writeOutline(d->text[0], a);
        ASSERT_FALSE(a->outlines().empty());
        EXPECT_EQ(a->outlines().back()->getType(), r[1]) << r[0];
        EXPECT_EQ(a->outlines().back()->getVisibility(), r[2]) << r[0];
    }
    const int before = a->numOutlines();
    for (int type : {20, -1}) {
        d->text[0]->frame->type = type;
        writer.writeOutline(d->text[0], a);
    }
    EXPECT_EQ(a->numOutlines(), before);
}

TEST_F(PmiCommonSetterTest, ItemStyleAndFontName) {
    dimension2* d = make_dimension(9);
    dim2_text_line* l = d->text[0]->stxt[0];
    std::memcpy(l->params.font_name, "SIMPLEXFONTNAME!", 16);   // 16 bytes, no terminator
    EXPECT_EQ(PMIAnnotation_GCO::fontName(d), "SIMPLEXFONTNAME!");
    dimension2* empty = bare(9);
    EXPECT_EQ(PMIAnnotation_GCO::fontName(empty), "blockfont");
    dimension2* holder = empty;
    free_dimension2(&holder);

    l->params.font_id = 3;
    l->params.text_density = 2;
    l->params.slant = 0.2;
    l->params.width = 1.25;
    l->params.colour = 0x00FF00;
    JtkPMIText t;
    t.addItem(JtkString("x"));
    PMIAnnotation_GCO::writeItemStyle(&t, 0, l);
    std::map<std::string, std::vector<double>> seen;
    std::string colour;
    for (const auto& s : t.itemSettings()) {
        EXPECT_EQ(s.first, 0);
        seen[s.second.name] = s.second.numbers;
        if (s.second.name == "setItemTextColour") colour = s.second.text;
    }
    EXPECT_EQ(seen["setItemTextHeight"], std::vector<double>{2.5});
    EXPECT_EQ(seen["setItemBold"], std::vector<double>{1});
    EXPECT_EQ(seen["setItemItalicAngle"], std::vector<double>{0.2});
    EXPECT_EQ(seen["setItemTextAspect"], std::vector<double>{2.0});
    EXPECT_TRUE(seen.count("setItemFont"));
    EXPECT_EQ(colour, "0x0000FF00");
    // A setting of an item not made is refused.
    EXPECT_EQ(t.setItemBold(3, 1), 0);
    add(d);
}

TEST_F(PmiCommonSetterTest, SettingsReachTheJtFileAsHiddenProperties) {
    dimension2* d = make_dimension(9);
    add_line(d, 2, 10, 0, 5, 0);
    add_line(d, 2, 5, 0, 5, 3);
    add(d);
    auto* a = note();
    a->setId(1);
    PMINote_GCO writer(part_);
    writer.writeLeaders(d, a);
    PMIAnnotation_GCO::writeCommonSettings(d, a);
    const jtread::PmiManager m = read_back();
    ASSERT_EQ(m.generic.size(), 1u);
    EXPECT_EQ(file_properties(m, 0, "LeaderTerminator"), std::vector<std::string>{"0,10,0,0"});
    EXPECT_EQ(file_properties(m, 0, "LeaderStubLength"), std::vector<std::string>{"0,3"});
    EXPECT_EQ(file_properties(m, 0, "AttachmentType"), std::vector<std::string>{"3"});
    EXPECT_EQ(file_properties(m, 0, "Blanked"), std::vector<std::string>{"0"});
    EXPECT_EQ(file_properties(m, 0, "Leaders"), std::vector<std::string>{"1"});
}

}  // namespace
