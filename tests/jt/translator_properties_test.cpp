// Tests of the translator and unit properties: version, title, toolkit and
// configuration texts, length and mass units, the source system and the BOM
// rows of the design, with and without a mapping file.
#include "jt/translator_properties.h"

#include <gtest/gtest.h>

#include <string>

#include "jt/node_property_test_support.h"

namespace {

// Runs put_translator_properties on a node and reads the result back by name through the fixture's
// value, named and props. The block b, the design design_ and a ready node_ come from
// NodePropertyTest, while run_options steers units, configuration text and mapping. Attributes,
// options and mapping have to be set before the writing call. A test that writes again takes
// another node from fresh_node, so that no lookup finds what an earlier call left.
class TranslatorPropertiesTest : public NodePropertyTest {
protected:
    void add_bom_rows(int32_t id, int n) {
        for (int i = 0; i < n; ++i) {
            const std::string text = "row " + std::to_string(i);
            add_text_attribute_k_u(b.block.gco_data, id, 800, "BOM_PROPERTY", text.c_str(), ATTR_UNKNOWN);
        }
    }
    JtkAssembly* fresh_node() { return JtkEntityFactory::createAssembly("N"); }
};

TEST_F(TranslatorPropertiesTest, UnitsFollowTheOutputUnitAndUnknownUnitsAreMillimetres) {
    // 10.05 still counts as centimetres, so units are matched with a tolerance, while 2.0 matches
    // none and falls back to millimetres. The mass code follows the length system: 6 for inches,
    // feet and yards, 4 for the metric units.
    struct Row {
        double unit;
        const char* length;
        int mass_code;
    } rows[] = {{25.4, "inches", 6}, {1.0, "millimeters", 4}, {10.05, "centimeters", 4}, {1000, "meters", 4},
                {304.8, "feet", 6},  {914.4, "yards", 6},      {2.0, "millimeters", 4}};
    for (const Row& r : rows) {
        run_options.output_units = r.unit;
        JtkAssembly* node = fresh_node();
        put_translator_properties(&b.block, design_, node);
        EXPECT_EQ(value(node, "JT_PROP_MEASUREMENT_UNITS"), r.length) << r.unit;
        EXPECT_EQ(named(node, "JT_PROP_MEASUREMENT_UNITS")[0].state, NODE_PROP_STATE_UNITS);
        EXPECT_EQ(node->getMassUnits(), r.mass_code) << r.unit;
    }
    // Without an output unit the model unit counts.
    run_options.output_units = -99;
    // The same 25.4 as in the first row, now from the model. If -99 were taken for a real unit,
    // the result would be the millimetre fallback.
    run_options.units = 25.4;
    JtkAssembly* node = fresh_node();
    put_translator_properties(&b.block, design_, node);
    EXPECT_EQ(value(node, "JT_PROP_MEASUREMENT_UNITS"), "inches");
}

TEST_F(TranslatorPropertiesTest, VersionTitleToolkitConfigurationAndSource) {
    put_translator_properties(&b.block, design_, node_);
    EXPECT_EQ(value(node_, "Translator Version"), "Borvane Solutions Mirafleet Version 27.0.001");
    EXPECT_EQ(value(node_, "Translator Title"), "CATIA V4");
    EXPECT_EQ(value(node_, "Translator Toolkit"),
              std::string("JT Open JTTK Version ") + JtkVersion::version() + " (Build: " + JtkVersion::build() + ")");
    EXPECT_EQ(value(node_, "Translator Config"), "(none)");
    EXPECT_EQ(value(node_, "CAD_SOURCE"), "CATIA");

    add_text_attribute_k_u(b.block.gco_data, design_, 33300002, "VERSION", "9.1", ATTR_KNOWN);
    add_text_attribute_k_u(b.block.gco_data, design_, 33300003, "TITLE", "Gearbox", ATTR_KNOWN);
    set_text_option(run_options.opts_config, std::string(300, 'c'));
    const int32_t d = add_detail();
    JtkAssembly* node = fresh_node();
    put_translator_properties(&b.block, d, node);   // the design's texts on every node
    EXPECT_EQ(value(node, "Translator Version"), "Borvane Solutions Mirafleet Version 9.1");
    EXPECT_EQ(value(node, "Translator Title"), "Gearbox");
    EXPECT_EQ(value(node, "Translator Config"), std::string(255, 'c'));   // cut to 255 characters
}

TEST_F(TranslatorPropertiesTest, BomRowsOfTheDesignGetDenseKeysOfTheirCountsWidth) {
    // Twelve rows need two digits, so the keys run from _00 to _11. The absent _12 shows that the
    // numbering starts at 0.
    add_bom_rows(design_, 12);
    put_translator_properties(&b.block, design_, node_);
    EXPECT_EQ(value(node_, "BOM_PROPERTY_00"), "row 0");
    EXPECT_EQ(value(node_, "BOM_PROPERTY_11"), "row 11");
    EXPECT_EQ(value(node_, "BOM_PROPERTY_12"), "<absent>");

    // design_ already holds twelve rows, so the one-row case needs its own block; its single key
    // has one digit.
    TestBlock one;
    const int32_t design = one.add(GCO_DESIGN, create_design(-1), 'n');
    add_text_attribute_k_u(one.block.gco_data, design, 800, "BOM_PROPERTY", "only", ATTR_UNKNOWN);
    JtkAssembly* node = fresh_node();
    put_translator_properties(&one.block, design, node);
    EXPECT_EQ(value(node, "BOM_PROPERTY_0"), "only");

    // BOM rows of a detail are not written, neither here nor as attributes.
    const int32_t d = add_detail();
    add_bom_rows(d, 3);
    JtkAssembly* detail_node = fresh_node();
    put_jt_node_properties(&b.block, d, detail_node);
    for (const Prop& p : props(detail_node)) EXPECT_EQ(p.key.find("BOM_PROPERTY"), std::string::npos) << p.key;
}

TEST_F(TranslatorPropertiesTest, TheMappingRenamesHidesOrSuppressesTheTranslatorProperties) {
    // The first field is the usual name, the second the new name and the third a code: here 1
    // writes the property renamed, 6 renamed and hidden, and 0 under neither name.
    use_mapping("BOM_PROPERTY,Bill,6,0,0,0\n"
                "CAD_MASS_UNITS,Mass Units,1,0,0,0\n"
                "Translator Version,Version,1,0,0,0\n"
                "CAD_SOURCE,Source,0,0,0,0\n");
    run_options.output_units = 25.4;
    add_bom_rows(design_, 2);
    put_translator_properties(&b.block, design_, node_);
    EXPECT_EQ(value(node_, "Version"), "Borvane Solutions Mirafleet Version 27.0.001");
    EXPECT_EQ(value(node_, "Translator Version"), "<absent>");
    EXPECT_EQ(value(node_, "CAD_SOURCE"), "<absent>");
    EXPECT_EQ(value(node_, "Source"), "<absent>");
    EXPECT_EQ(value(node_, "Mass Units"), "pounds");
    EXPECT_EQ(node_->getMassUnits(), 0);   // left to the mass-property writer
    // Two rows give one-digit suffixes on the new name. The size is asserted first because the
    // next line indexes element 0.
    ASSERT_EQ(named(node_, "Bill_1").size(), 1u);
    EXPECT_EQ(named(node_, "Bill_1")[0].state, NODE_PROP_STATE_HIDDEN);
    EXPECT_EQ(value(node_, "Translator Title"), "CATIA V4");   // not named: default treatment
}

TEST_F(TranslatorPropertiesTest, ADefaultMappingOfCodeZeroSuppressesEverything) {
    // The NULL row sets the treatment of properties the mapping does not name. Code 0 also keeps
    // the mass code at 0, where an unmapped run sets 4 or 6.
    use_mapping("NULL,,0,0,0,0\n");
    add_bom_rows(design_, 2);
    put_translator_properties(&b.block, design_, node_);
    EXPECT_TRUE(props(node_).empty());
    EXPECT_EQ(node_->getMassUnits(), 0);
}

}  // namespace
