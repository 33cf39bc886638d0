// Tests of node layers and point spheres: layer numbers and filters in
// memory, the layers written into a JT file and read back from the format's
// LAYER:: and LAYERFILTERnnn:: properties, and spheres at points.
#include "jt/node_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/containers/string_list.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/well_known_attributes.h"
#include "jt/block_passes.h"
#include "jt/jt_output_test_support.h"
#include "jt/product_structure.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"

namespace {

class NodeLayersTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        JtkEntityFactory::init(0, 0, nullptr);
        DetailNodeCache::instance().clear();
        saved_layer_ = next_layer_number;
        next_layer_number = 15;
        manager_ = JtkEntityFactory::getLayerManager();
        root_ = JtkEntityFactory::createAssembly("ROOT");
        owner_ = JtkEntityFactory::createAssembly("OWNER");
        root_->addChild(owner_);
    }
    void TearDown() override {
        next_layer_number = saved_layer_;
        DetailNodeCache::instance().clear();
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }

    int32_t add_detail(const char* tag, char usage = 'g') {
        const int32_t id = b.add(GCO_DETAIL, create_detail(0), usage);
        if (tag) set_tag_attribute(b.slots(), id, tag);
        return id;
    }
    int32_t add_ditto(int32_t detail_id, int32_t owner) {
        const double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        const int32_t id = b.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, transform), owner >= 0 ? 'g' : 'n');
        if (owner >= 0) append_detail_member(static_cast<detail*>(b.slots()[owner].entity), id);
        return id;
    }
    int32_t add_point(double x, double y, double z, int32_t owner, int32_t layer = 1) {
        const int32_t id = b.add(GCO_POINT, create_point(100, x, y, z), owner >= 0 ? 'g' : 'n');
        b.slots()[id].header->layer_number = layer;
        if (owner >= 0) append_detail_member(static_cast<detail*>(b.slots()[owner].entity), id);
        return id;
    }
    // Layer numbers of a filter.
    std::vector<int> filter(JtkHierarchy* node, const char* name) {
        JtkLayerFilter* f = manager_->getLayerFilter(node, JtkString(name));
        std::vector<int> numbers;
        for (int i = 0; i < f->numLayers(); ++i) numbers.push_back(f->getLayer(i)->getNumber());
        return numbers;
    }
    JtkLayerFilter* filter_object(JtkHierarchy* node, const char* name) {
        return manager_->getLayerFilter(node, JtkString(name));
    }

    TestBlock b;
    int32_t saved_layer_ = 0;
    JtkLayerManager* manager_ = nullptr;
    JtkAssembly* root_ = nullptr;
    JtkAssembly* owner_ = nullptr;
};

using Numbers = std::vector<int>;

TEST_F(NodeLayersTest, NodesAreSortedIntoTheFiltersByVisibility) {
    b.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));   // he_id 0: ids below are real ones
    const int32_t visible = add_ditto(add_detail("V"), -1);
    const int32_t hidden = add_ditto(add_detail("H"), -1);
    b.slots()[hidden].header->visible = 'n';
    JtkPart* visible_part = JtkEntityFactory::createPart("V", 0);
    JtkPart* hidden_part = JtkEntityFactory::createPart("H", 0);
    JtkPart* geometry = JtkEntityFactory::createPart("G", 0);
    JtkPart* invisible = JtkEntityFactory::createPart("I", 0);
    owner_->addChild(visible_part);
    owner_->addChild(hidden_part);

    EXPECT_EQ(create_node_layer(&b.block, visible, visible_part, owner_, "V"), 0);
    EXPECT_EQ(create_node_layer(&b.block, hidden, hidden_part, owner_, "H"), 0);
    EXPECT_EQ(create_node_layer(&b.block, KW_NODE_VISIBLE_GEOMETRY, geometry, root_, "G"), 0);
    EXPECT_EQ(create_node_layer(&b.block, KW_NODE_INVISIBLE_GEOMETRY, invisible, root_, "I"), 0);

    EXPECT_EQ(filter(root_, "VISIBLE"), (Numbers{15, 17}));
    // The visible geometry part's owner is the root: it is in both root filters.
    EXPECT_EQ(filter(root_, "HIDDEN"), (Numbers{16, 17, 18}));
    EXPECT_EQ(filter(owner_, "VISIBLE"), (Numbers{15}));
    EXPECT_EQ(filter(owner_, "HIDDEN"), (Numbers{16}));
    EXPECT_EQ(filter(root_, "V"), (Numbers{15}));
    EXPECT_EQ(filter(visible_part, "V"), (Numbers{15}));
    EXPECT_EQ(filter(invisible, "I"), (Numbers{18}));
    EXPECT_EQ(b.slots()[visible].header->layer_number, 15);
    EXPECT_EQ(b.slots()[hidden].header->layer_number, 16);
    EXPECT_EQ(next_layer_number, 19);
    EXPECT_EQ(manager_->getDefaultFilter(), filter_object(root_, "VISIBLE"));
    ASSERT_NE(manager_->findLayer(16), nullptr);
    EXPECT_EQ(manager_->findLayer(16)->getNode(0), hidden_part);
    EXPECT_NE(written().find("Created Layer 15 for Product Structure node V"), std::string::npos);
}

TEST_F(NodeLayersTest, DefaultFilterNameChoosesTheDefault) {
    struct Case {
        const char* name;
        const char* filter;   // filter on the root that becomes the default; null: none
    };
    const Case cases[] = {{"HIDDEN", "HIDDEN"}, {"VISIBLE", "VISIBLE"}, {"P", "P"}, {"OTHER", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JtkEntityFactory::fini();
        JtkEntityFactory::init(0, 0, nullptr);
        manager_ = JtkEntityFactory::getLayerManager();
        root_ = JtkEntityFactory::createAssembly("ROOT");
        JtkPart* part = JtkEntityFactory::createPart("P", 0);
        root_->addChild(part);
        free(run_options.default_layer_filter);
        run_options.default_layer_filter = strdup(c.name);
        const int32_t ditto_id = add_ditto(add_detail("P"), -1);
        EXPECT_EQ(create_node_layer(&b.block, ditto_id, part, root_, "P"), 0);
        if (c.filter)
            EXPECT_EQ(manager_->getDefaultFilter(), filter_object(root_, c.filter));
        else
            EXPECT_EQ(manager_->getDefaultFilter(), nullptr);
    }
}

TEST_F(NodeLayersTest, DeletedDittoOrMissingNodeGetsNoLayer) {
    b.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    const int32_t ditto_id = add_ditto(add_detail("D"), -1);
    b.slots()[ditto_id].he_id = -3;
    JtkPart* part = JtkEntityFactory::createPart("D", 0);
    EXPECT_EQ(create_node_layer(&b.block, ditto_id, part, root_, "D"), -1);
    EXPECT_EQ(create_node_layer(&b.block, ditto_id - 1, part, root_, "D"), -1);   // the detail
    EXPECT_EQ(create_node_layer(&b.block, 99, part, root_, "D"), -1);
    EXPECT_EQ(create_node_layer(nullptr, 0, part, root_, "D"), -1);
    EXPECT_EQ(create_node_layer(&b.block, KW_NODE_VISIBLE_GEOMETRY, nullptr, root_, "D"), -1);
    EXPECT_EQ(create_node_layer(&b.block, KW_NODE_VISIBLE_GEOMETRY, part, nullptr, nullptr), -1);
    EXPECT_EQ(next_layer_number, 15);
    EXPECT_EQ(manager_->findLayer(15), nullptr);
    EXPECT_NE(written().find("is not a live ditto"), std::string::npos);

    next_layer_number = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(create_node_layer(&b.block, KW_NODE_VISIBLE_GEOMETRY, part, root_, "D"), -1);
    EXPECT_NE(written().find("no layer number left"), std::string::npos);
}

// The graph elements of the file whose name is name.
std::vector<const jtread::Element*> nodes_named(const jtread::File& f, const std::string& name) {
    std::vector<const jtread::Element*> out;
    for (const auto& e : f.elements)
        if (f.property(e.id, "JT_PROP_NAME") == name) out.push_back(&e);
    return out;
}

TEST_F(NodeLayersTest, LayersOfThreeNodesAreWrittenToTheJtFileAndReadBack) {
    // Entity layers up to 5; an assembly of three leaf details, the third
    // placed invisibly.
    run_options.layer_filter = 1;
    b.add(GCO_POINT, create_point(100, 9.0, 9.0, 9.0));   // he_id 0, layer 1
    add_point(1, 1, 1, -1, 5);
    const int32_t assembly = add_detail("ASM");
    const char* leaf_names[] = {"L1", "L2", "L3"};
    std::vector<int32_t> leaf_dittos;
    for (const char* name : leaf_names) {
        const int32_t leaf = add_detail(name);
        add_point(1, 2, 3, leaf, 2);
        leaf_dittos.push_back(add_ditto(leaf, assembly));
    }
    b.slots()[leaf_dittos[2]].header->visible = 'n';
    const int32_t top = add_ditto(assembly, -1);
    create_jt_layers(&b.block);
    ASSERT_EQ(next_layer_number, 15);

    JtkAssembly* root = JtkEntityFactory::createAssembly("MODEL");
    JtkPartTable* parts = JtkEntityFactory::createPartTable();
    JtkEntityTable* entities = JtkEntityFactory::createEntityTable();
    JtkPartTable* hybrid = JtkEntityFactory::createPartTable();
    StringList names;
    put_ditto_node(&b.block, top, root, parts, entities, &names, hybrid, "", "", nullptr, nullptr, dir_.c_str(),
                   "model");
    EXPECT_EQ(next_layer_number, 18);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.slots()[leaf_dittos[static_cast<size_t>(i)]].header->layer_number, 15 + i);

    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    exporter->setOutputPath(JtkString(dir_.c_str()));
    JtkEntityList* faults = nullptr;
    ASSERT_EQ(exporter->exportJt(root, faults), 1);
    ASSERT_FALSE(exporter->writtenFiles().empty());
    jtread::File file;
    ASSERT_EQ(jtread::readFile(exporter->writtenFiles().front(), file), "");

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(leaf_names[i]);
        const auto nodes = nodes_named(file, leaf_names[i]);
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0]->kind, jtread::Kind::Part);
        EXPECT_EQ(file.layers(nodes[0]->id), (Numbers{15 + i}));
        // The filter named after the node, on the node itself.
        const auto own = file.layerFilters(nodes[0]->id);
        ASSERT_EQ(own.count(leaf_names[i]), 1u);
        EXPECT_EQ(own.at(leaf_names[i]), (Numbers{15 + i}));
    }
    const auto model = nodes_named(file, "MODEL");
    ASSERT_EQ(model.size(), 1u);
    const auto root_filters = file.layerFilters(model[0]->id);
    ASSERT_EQ(root_filters.count("VISIBLE"), 1u);
    ASSERT_EQ(root_filters.count("HIDDEN"), 1u);
    EXPECT_EQ(root_filters.at("VISIBLE"), (Numbers{15, 16}));
    EXPECT_EQ(root_filters.at("HIDDEN"), (Numbers{17}));
    EXPECT_EQ(root_filters.at("L2"), (Numbers{16}));
    EXPECT_EQ(file.activeLayerFilter(model[0]->id), "VISIBLE");
    const auto asm_nodes = nodes_named(file, "ASM");
    ASSERT_EQ(asm_nodes.size(), 1u);
    const auto owner_filters = file.layerFilters(asm_nodes[0]->id);
    EXPECT_EQ(owner_filters.at("VISIBLE"), (Numbers{15, 16}));
    EXPECT_EQ(owner_filters.at("HIDDEN"), (Numbers{17}));
    EXPECT_TRUE(file.activeLayerFilter(asm_nodes[0]->id).empty());
    EXPECT_TRUE(file.layers(asm_nodes[0]->id).empty());
}

TEST_F(NodeLayersTest, NodeOnSeveralLayersListsThemAll) {
    JtkAssembly* sub = JtkEntityFactory::createAssembly("SUB");
    root_->addChild(sub);
    manager_->createLayer(3)->addNode(sub);
    manager_->createLayer(40)->addNode(sub);
    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    exporter->setOutputPath(JtkString(dir_.c_str()));
    ASSERT_EQ(exporter->exportJt(root_), 1);
    jtread::File file;
    ASSERT_EQ(jtread::readFile(exporter->writtenFiles().front(), file), "");
    const auto nodes = nodes_named(file, "SUB");
    ASSERT_EQ(nodes.size(), 1u);
    // An assembly carries its layers as a property of its own.
    EXPECT_TRUE(file.hasProperty(nodes[0]->id, "LAYER::"));
    EXPECT_EQ(file.layers(nodes[0]->id), (Numbers{3, 40}));
}

TEST_F(NodeLayersTest, DetailPointsGainSpheresWithTheirColour) {
    run_options.point_sphere_radius = 2.5;
    b.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));   // he_id 0: never given a sphere
    const int32_t leaf = add_detail("LEAF");
    const int32_t first = add_point(1, 2, 3, leaf);
    const int32_t second = add_point(4, 5, 6, leaf);
    set_colour_attribute(b.slots(), first, 7, 8);
    const int32_t deleted = add_point(7, 8, 9, leaf);
    b.slots()[deleted].he_id = -4;
    const int32_t count = b.count();

    EXPECT_EQ(create_point_spheres(&b.block, leaf, 1), 2);
    ASSERT_EQ(b.count(), count + 2);
    const detail* members = static_cast<const detail*>(b.slots()[leaf].entity);
    ASSERT_EQ(members->num_ents, 5);
    EXPECT_EQ(members->members[3], count);
    EXPECT_EQ(members->members[4], count + 1);
    const int32_t points[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        const gco_data& slot = b.slots()[count + i];
        ASSERT_NE(slot.header, nullptr);
        EXPECT_EQ(slot.header->entity_type, GCO_SPHERE);
        EXPECT_EQ(slot.header->layer_number, 33);
        EXPECT_EQ(slot.header->usage, 'g');
        EXPECT_EQ(slot.he_id, b.slots()[points[i]].he_id);
        const gco_sphere* sphere = static_cast<const gco_sphere*>(slot.entity);
        EXPECT_DOUBLE_EQ(sphere->radius, 2.5);
        const gco_point* point = static_cast<const gco_point*>(b.slots()[points[i]].entity);
        EXPECT_DOUBLE_EQ(sphere->centre_point[0], point->x);
        EXPECT_DOUBLE_EQ(sphere->centre_point[2], point->z);
    }
    int32_t c0 = 0, c1 = 0;
    ASSERT_EQ(get_colour_attribute(b.slots(), count, &c0, &c1), 0);
    EXPECT_EQ(c0, 7);
    EXPECT_EQ(c1, 8);
    EXPECT_NE(get_colour_attribute(b.slots(), count + 1, &c0, &c1), 0);
}

TEST_F(NodeLayersTest, ModelPointsBelowTheCountGainStandaloneSpheres) {
    b.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    const int32_t leaf = add_detail("LEAF");
    add_point(1, 1, 1, leaf);                        // a detail's point: not standalone
    const int32_t loose = add_point(2, 2, 2, -1);
    const int32_t unfinite = add_point(std::nan(""), 0, 0, -1);
    const int32_t beyond = add_point(3, 3, 3, -1);   // not below the count
    EXPECT_EQ(create_point_spheres(&b.block, beyond, 0), 1);
    ASSERT_EQ(b.count(), beyond + 2);
    EXPECT_EQ(b.slots()[beyond + 1].header->usage, 'n');
    EXPECT_EQ(b.slots()[beyond + 1].he_id, b.slots()[loose].he_id);
    EXPECT_NE(written().find("Point " + std::to_string(unfinite) + " has no finite position"), std::string::npos);
}

TEST_F(NodeLayersTest, BadSphereRequestsAreRefused) {
    const int32_t leaf = add_detail("LEAF");
    EXPECT_EQ(create_point_spheres(nullptr, 0, 0), -1);
    EXPECT_EQ(create_point_spheres(&b.block, leaf, 7), -1);
    EXPECT_EQ(create_point_spheres(&b.block, 1000, 1), -1);
    EXPECT_EQ(create_point_spheres(&b.block, -1, 1), -1);
    b.slots()[leaf].he_id = -2;
    EXPECT_EQ(create_point_spheres(&b.block, leaf, 1), -1);
    run_options.point_sphere_radius = std::nan("");
    EXPECT_EQ(create_point_spheres(&b.block, 10, 0), -1);
    run_options.point_sphere_radius = 0;
    EXPECT_EQ(create_point_spheres(&b.block, 10, 0), -1);
}

}  // namespace
