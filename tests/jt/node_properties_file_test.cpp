// Node properties of every kind written to a JT file and read back through
// the in-tree reader: the design's translator, unit, BOM and PMI-count
// properties on the root, a leaf part's attribute properties in its meta data
// segment, and an instance's own and its detail's attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/containers/string_list.h"
#include "gco/well_known_attributes.h"
#include "gco/objects/dimension2.h"
#include "jt/ditto_export_test_support.h"
#include "jt/node_property_test_support.h"
#include "jt/product_structure.h"
#include "support/jt_reader.h"

namespace {

class NodePropertiesFileTest : public NodePropertyTest {
protected:
    void SetUp() override {
        NodePropertyTest::SetUp();
        DetailNodeCache::instance().clear();
    }
    void TearDown() override {
        DetailNodeCache::instance().clear();
        NodePropertyTest::TearDown();
    }

    // Writes the design's properties on a root assembly, every standalone
    // ditto under it, exports and reads the file back.
    std::string write_and_read(jtread::File& file) {
        JtkAssembly* root = JtkEntityFactory::createAssembly("MODEL");
        root->setUnits(JtkINCHES);
        put_jt_node_properties(&b.block, design_, root);
        return export_standalone_dittos_and_read(&b.block, root, dir_, file);
    }
    int32_t add_ditto(int32_t detail_id) {
        const double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        return b.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, transform), 'n');
    }

    // Graph elements named name.
    static std::vector<const jtread::Element*> elements_named(const jtread::File& f, const std::string& name) {
        std::vector<const jtread::Element*> out;
        for (const auto& e : f.elements)
            if (f.property(e.id, "JT_PROP_NAME") == name) out.push_back(&e);
        return out;
    }
    // Number of property-table entries of object id whose key is key.
    static int key_count(const jtread::File& f, int32_t id, const std::string& key) {
        auto found = f.properties.find(id);
        if (found == f.properties.end()) return 0;
        int n = 0;
        for (const auto& pair : found->second) {
            const jtread::Atom* k = f.atom(pair.first);
            if (k && k->text == key) ++n;
        }
        return n;
    }
    // The meta data values of a part element, key to text.
    static std::map<std::string, std::string> meta(const jtread::File& f, int32_t id) {
        std::map<std::string, std::string> out;
        const std::string guid = f.lateLoaded(id, "JT_LLPROP_METADATA");
        auto found = f.metaData.find(guid);
        if (found == f.metaData.end()) return out;
        for (const jtread::MetaValue& v : found->second) out[v.key] = v.text;
        return out;
    }
};

TEST_F(NodePropertiesFileTest, PropertiesOfEveryKindReadBackWithTheirValues) {
    run_options.output_units = 25.4;
    run_options.pmi_if_level = 1;
    run_options.inst_attrs = 1;
    use_mapping("NOTES,Notes,1,0,0,0\n");
    gco_data* s = b.block.gco_data;
    add_text_attribute_k_u(s, design_, 800, "BOM_PROPERTY", "bolt M8", ATTR_UNKNOWN);
    dimension2* dim = create_dimension2(-1);
    dim->dim_type = 10;
    b.add(GCO_DIMENSION2, dim, 'n');

    const int32_t detail_id = add_detail();
    s = b.block.gco_data;
    set_tag_attribute(s, detail_id, "BOLT");
    const int32_t counts[2] = {3, 4};
    add_int_arr_attribute_k_u(s, detail_id, 900, "COUNTS", 2, counts, ATTR_UNKNOWN);
    add_text_attribute_k_u(s, detail_id, 901, "NOTES", "first\nsecond", ATTR_UNKNOWN);
    add_text_attribute_k_u(s, detail_id, 902, "MATERIAL", "acier tremp\xE9", ATTR_UNKNOWN);
    const double weight = 0.125;
    attach_double_attribute(s, detail_id, 903, "WEIGHT", 1, &weight);
    const int32_t first = add_ditto(detail_id);
    const int32_t second = add_ditto(detail_id);
    add_text_attribute_k_u(b.block.gco_data, second, 904, "POSITION", "left", ATTR_UNKNOWN);
    (void)first;

    jtread::File f;
    ASSERT_EQ(write_and_read(f), "");

    // The root: translator, unit, BOM and PMI-count properties in the LSG.
    std::vector<const jtread::Element*> roots = elements_named(f, "MODEL");
    ASSERT_EQ(roots.size(), 1u);
    const int32_t root = roots[0]->id;
    EXPECT_EQ(f.property(root, "Translator Version"), "Borvane Solutions Mirafleet Version 27.0.001");
    EXPECT_EQ(f.property(root, "Translator Title"), "CATIA V4");
    EXPECT_EQ(f.property(root, "CAD_SOURCE"), "CATIA");
    EXPECT_EQ(f.property(root, "JT_PROP_MEASUREMENT_UNITS"), "inches");
    EXPECT_EQ(key_count(f, root, "JT_PROP_MEASUREMENT_UNITS"), 1);   // the node's own replaces the writer's
    EXPECT_EQ(f.property(root, "BOM_PROPERTY_0"), "bolt M8");
    EXPECT_EQ(f.property(root, "CAD_PMI_COUNT"), "1");
    EXPECT_EQ(f.property(root, "CAD_PMI_COUNT_FEATURECONTROLFRAME"), "1");
    EXPECT_EQ(f.property(root, "CAD_MV_COUNT"), "0");
    EXPECT_EQ(f.property(root, "PMI_FIDELITY_VERSION"), "1");
    EXPECT_FALSE(f.property(root, "Time stamp").empty());

    // The leaf part: the detail's attributes in its meta data segment.
    std::vector<const jtread::Element*> parts;
    for (const jtread::Element* e : elements_named(f, "BOLT"))
        if (e->kind == jtread::Kind::Part) parts.push_back(e);
    ASSERT_EQ(parts.size(), 1u);
    std::map<std::string, std::string> values = meta(f, parts[0]->id);
    EXPECT_EQ(values["Model Name"], "BOLT");
    EXPECT_EQ(values["COUNTS"], "3 4 ");
    EXPECT_EQ(values["Notes_01"], "first");
    EXPECT_EQ(values["Notes_02"], "second");
    EXPECT_EQ(values["MATERIAL"], "acier tremp\xC3\xA9");
    EXPECT_EQ(values["WEIGHT"], "0.125 ");
    EXPECT_EQ(values["JT_PROP_MEASUREMENT_UNITS"], "inches");
    EXPECT_EQ(values.count("BOM_PROPERTY_0"), 0u);   // BOM rows only on the design

    // The instance of the second ditto: its own and, with inst_attr, its detail's attributes.
    const jtread::Element* instance = nullptr;
    for (const auto& e : f.elements)
        if (e.kind == jtread::Kind::Instance && f.hasProperty(e.id, "POSITION")) instance = &e;
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(f.property(instance->id, "POSITION"), "left");
    EXPECT_EQ(f.property(instance->id, "COUNTS"), "3 4 ");
    EXPECT_EQ(f.property(instance->id, "Notes_02"), "second");
    // Both entities gave the translator properties; the file holds each key once.
    EXPECT_EQ(key_count(f, instance->id, "Translator Version"), 1);
}

}  // namespace
