// Tests of the node reference paths (ancestor lists, paths between nodes,
// their text form and reference links) and of the colour-override pass over
// a tree written by the product structure writer, read back from its JT
// file.
#include "jt/reference_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/containers/string_list.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "jt/jt_output_test_support.h"
#include "jt/materials.h"
#include "jt/product_structure.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// The raw string keeps the backslash and the zero as two typed characters, which ordinary literals
// below have to spell as "\\0" to match.
const std::string kPrefix = R"($$NGID<chain>="JT_PROP_NAME"\0)";

class ReferencePathTest : public JtOutputTest {
protected:
    // The factory has to be initialised before the root is created from it, and TearDown finishes
    // the factory before the base fixture goes. Nodes are released by the factory, so no test
    // deletes one.
    void SetUp() override {
        JtOutputTest::SetUp();
        JtkEntityFactory::init(0, 0, nullptr);
        root_ = JtkEntityFactory::createAssembly("ROOT");
    }
    void TearDown() override {
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }
    // Builds one expected segment: a node A with number 5 and id 7 gives "A.asm;5;7:" followed by
    // backslash-zero. The number is read from the node because the toolkit assigns it, while the
    // caller passes the extension so that the test itself states which kind it expects.
    static std::string entry(JtkHierarchy* node, const char* extension, int id) {
        return node->name().str() + extension + ";" + std::to_string(node->getNumber()) + ";" + std::to_string(id) +
               R"(:\0)";
    }
    // A null list and an empty list both give an empty vector here, so a test that cares about the
    // difference has to check the pointer as well.
    static std::vector<JtkEntity*> entities(const JtkEntityList* list) {
        std::vector<JtkEntity*> out;
        for (int i = 0; list && i < list->numEntities(); ++i) out.push_back(list->getEntity(i));
        return out;
    }

    JtkAssembly* root_ = nullptr;
};

TEST_F(ReferencePathTest, APartTwoLevelsDownNamesBothNodesInOrder) {
    JtkAssembly* a = JtkEntityFactory::createAssembly("A");
    a->setId(7);
    JtkPart* p = JtkEntityFactory::createPart("P", 0, 12);
    root_->addChild(a);
    a->addChild(p);
    std::string text;
    // The root is left out of the text: the first segment is its child A with id 7, then P with id
    // 12, and one more backslash-zero closes the whole path.
    make_node_reference_path(p, &text);
    EXPECT_EQ(text, kPrefix + "A.asm;" + std::to_string(a->getNumber()) + ";7:\\0P.part;" +
                        std::to_string(p->getNumber()) + ";12:\\0\\0");
    // Each backslash-zero is two characters, never a zero byte.
    EXPECT_EQ(text.find('\0'), std::string::npos);
    // The same string is passed again without clearing it, so this also shows that the old text is
    // replaced and not appended to. The root has no segment of its own, which leaves just the
    // prefix and the closing backslash-zero.
    make_node_reference_path(root_, &text);
    EXPECT_EQ(text, kPrefix + "\\0");
}

TEST_F(ReferencePathTest, InstancesTakeTheExtensionOfWhatTheyStandFor) {
    JtkAssembly* sub = JtkEntityFactory::createAssembly("SUB");
    JtkPart* part = JtkEntityFactory::createPart("P", 0, 3);
    sub->addChild(part);
    JtkInstance* sub_again = JtkEntityFactory::createInstance(sub);
    // The instance gets a name and id different from those of SUB, so the expected entry proves
    // that both come from the instance and only the extension comes from the assembly behind it.
    sub_again->setName("SUB2");
    sub_again->setId(9);
    JtkInstance* part_again = JtkEntityFactory::createInstance(part);
    part_again->setId(4);
    JtkInstance* of_instance = JtkEntityFactory::createInstance(part_again);
    JtkEntityList* list = JtkEntityFactory::createEntityList();
    // The entry to be skipped sits in the middle, so the test fails if formatting stops at it
    // instead of going on to part_again.
    for (JtkHierarchy* n : std::vector<JtkHierarchy*>{sub_again, of_instance, part_again}) list->addEntity(n);
    std::string text;
    format_node_reference_path(list, &text);
    // The instance of an instance stands for neither an assembly nor a part.
    EXPECT_EQ(text, kPrefix + entry(sub_again, ".asm", 9) + entry(part_again, ".part", 4) + "\\0");
}

TEST_F(ReferencePathTest, AncestorListsAndPathsBetweenNodes) {
    JtkAssembly* a = JtkEntityFactory::createAssembly("A");
    JtkAssembly* b = JtkEntityFactory::createAssembly("B");
    JtkPart* p = JtkEntityFactory::createPart("P");
    JtkPart* other = JtkEntityFactory::createPart("Q");
    root_->addChild(a);
    a->addChild(b);
    b->addChild(p);
    root_->addChild(other);

    JtkEntityList* list = nullptr;
    // The list runs from the child of the root down to the node asked for, that node included.
    get_node_ancestor_list(p, &list);
    EXPECT_EQ(entities(list), (std::vector<JtkEntity*>{a, b, p}));
    get_node_ancestor_list(root_, &list);
    // The root yields a list without entries, not a null pointer. entities() would hide that
    // difference, hence the separate check.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->numEntities(), 0);

    // The start node is left out and the end node is included, so from A to P only B and P remain.
    get_node_path_between(a, p, &list);
    EXPECT_EQ(entities(list), (std::vector<JtkEntity*>{b, p}));
    get_node_path_between(root_, b, &list);
    EXPECT_EQ(entities(list), (std::vector<JtkEntity*>{a, b}));

    // The log is captured first so that the silent refusal can be told from the reported one
    // further down. At this point list still holds A and B from the last call, so the null result
    // shows that a refusal resets the output pointer.
    const std::string before = written();
    get_node_path_between(other, p, &list);   // not above it: no list, no message
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(written(), before);
    get_node_path_between(p, p, &list);
    EXPECT_EQ(list, nullptr);
    // Here the two nodes are in the wrong order, with the target above the start. The search goes
    // downwards only, so this gives no list although both lie on one branch.
    get_node_path_between(p, a, &list);
    EXPECT_EQ(list, nullptr);
    EXPECT_NE(written().find("No path to node is possible"), std::string::npos);
}

TEST_F(ReferencePathTest, ReferenceLinksFollowTheListInOrder) {
    JtkAssembly* a = JtkEntityFactory::createAssembly("A");
    JtkPart* p = JtkEntityFactory::createPart("P");
    root_->addChild(a);
    a->addChild(p);
    JtkEntityList* list = nullptr;
    get_node_ancestor_list(p, &list);
    JtkPMIReference reference;
    // The result is the number of links made. Link 0 is the topmost node, which is why getPath
    // later reads "A/P" from the top down.
    EXPECT_EQ(link_reference_path(list, &reference), 2);
    EXPECT_EQ(reference.getLink(0)->getNode(), a);
    EXPECT_EQ(reference.getLink(1)->getNode(), p);
    JtkString text;
    reference.getPath(text);
    EXPECT_EQ(text.str(), "A/P");
}

// The colour-override pass over a tree of the product structure writer:
// TOP (ditto 'top') holds the leaf detail LEAF twice, the second placement
// red; a second top-level ditto is green; a point stands loose at the top.
class ColourOverrideTest : public ReferencePathTest {
protected:
    // The base SetUp initialises the factory that the three tables are created from, so it must
    // run first. The detail cache is one shared instance that outlives a test, so it is emptied
    // before new nodes are made.
    void SetUp() override {
        ReferencePathTest::SetUp();
        DetailNodeCache::instance().clear();
        parts_ = JtkEntityFactory::createPartTable();
        entities_ = JtkEntityFactory::createEntityTable();
        hybrid_ = JtkEntityFactory::createPartTable();
        b.add(GCO_DESIGN, create_design(-1), 'n');
    }
    void TearDown() override {
        // The cache is emptied while the nodes still exist; the base TearDown then finishes the
        // factory, after which a cached node would point at a released object.
        DetailNodeCache::instance().clear();
        ReferencePathTest::TearDown();
    }
    // A leaf detail gets one point as its member. A detail made with leaf false starts without
    // members and is meant to be filled by add_ditto. Both the detail and its point have usage
    // 'g', so write_tree does not start from them.
    int32_t add_detail(const char* tag, bool leaf) {
        const int32_t id = b.add(GCO_DETAIL, create_detail(0), 'g');
        set_tag_attribute(b.slots(), id, tag);
        if (leaf) append_detail_member(static_cast<detail*>(b.block.gco_data[id].entity), b.add(GCO_POINT, nullptr, 'g'));
        return id;
    }
    // A negative owner makes a top-level ditto with usage 'n'; otherwise the ditto becomes a
    // member of the owning detail with usage 'g'. A negative rgb means no colour is set, so black
    // (0) still counts as a colour. The transform is the identity matrix followed by a zero
    // offset.
    int32_t add_ditto(int32_t detail_id, int32_t owner, int32_t rgb = -1) {
        const double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        const int32_t id = b.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, transform), owner >= 0 ? 'g' : 'n');
        if (owner >= 0) append_detail_member(static_cast<detail*>(b.block.gco_data[owner].entity), id);
        if (rgb >= 0) set_colour_attribute(b.slots(), id, 100, rgb);
        return id;
    }
    // Only dittos with usage 'n' are handed to the writer; nested placements such as LEAF below
    // TOP come out through the detail that owns them. Slots are visited by ascending id, so the
    // children of the root follow the order in which the top-level dittos were added.
    void write_tree() {
        for (int32_t id = 0; id < b.count(); ++id) {
            const gco_data& slot = b.block.gco_data[id];
            if (slot.header->entity_type == GCO_DITTO && slot.header->usage == 'n')
                put_ditto_node(&b.block, id, root_, parts_, entities_, &names_, hybrid_, "", "", nullptr, nullptr,
                               dir_.c_str(), "out");
        }
    }
    // The tests rely on the order of these steps: the root ends up with TOP as child 0, SIDE as
    // child 1 and LOOSE as child 2, and TOP holds the plain LEAF before the red one. Details are
    // made before the dittos that refer to them by id.
    void build_model() {
        const int32_t top = add_detail("TOP", false);
        const int32_t leaf = add_detail("LEAF", true);
        add_ditto(leaf, top);
        red_ = add_ditto(leaf, top, 0xFF0000);
        top_ = add_ditto(top, -1);
        green_ = add_ditto(add_detail("SIDE", true), -1, 0x00FF00);
        b.add(GCO_POINT, nullptr, 'n');
        write_tree();
        // The loose point: a root child with no ditto of its own.
        root_->addChild(JtkEntityFactory::createPart("LOOSE"));
    }
    // Joins the names with slashes, the same form as the path property read from the JT file, so
    // the two can be compared directly.
    static std::string names_of(const std::vector<JtkHierarchy*>& path) {
        std::string text;
        for (JtkHierarchy* n : path) text += (text.empty() ? "" : "/") + n->name().str();
        return text;
    }

    TestBlock b;
    JtkPartTable* parts_ = nullptr;
    JtkEntityTable* entities_ = nullptr;
    JtkPartTable* hybrid_ = nullptr;
    StringList names_;
    int32_t red_ = -1, top_ = -1, green_ = -1;
};

TEST_F(ColourOverrideTest, ColouredOccurrencesGetMaterialsBoundToTheirPathsOnTheRoot) {
    build_model();
    ASSERT_EQ(root_->numChildren(), 3);
    JtkHierarchy* top = root_->getChild(0);
    ASSERT_EQ(top->numChildren(), 2);
    // LEAF has already been placed once under TOP, so its second placement is written as an
    // instance. That instance carries the red colour.
    JtkHierarchy* red = top->getChild(1);
    ASSERT_EQ(red->typeID(), JtkINSTANCE);
    JtkHierarchy* green = root_->getChild(1);

    EXPECT_EQ(apply_colour_overrides(&b.block, root_), 0);
    EXPECT_EQ(run_options.override_colour_off, 2);
    ASSERT_EQ(root_->numOverrideMaterials(), 2);
    EXPECT_EQ(root_->getMaterial(), nullptr);   // the root keeps no colour of its own
    // Overrides follow the order of the tree: the red one lies below child 0 of the root, the
    // green one is child 1.
    JtkMaterial* red_material = root_->getOverrideMaterial(0);
    JtkMaterial* green_material = root_->getOverrideMaterial(1);
    // A path starts below the root and ends with the coloured node itself.
    EXPECT_EQ(red_material->overridePath(), (std::vector<JtkHierarchy*>{top, red}));
    EXPECT_EQ(green_material->overridePath(), (std::vector<JtkHierarchy*>{green}));
    float rgba[4];
    // The colour 0xFF0000 has a red byte of 255, which becomes 1.0, and a green byte of 0, which
    // becomes 0.0.
    red_material->getDiffuseColor(rgba);
    EXPECT_FLOAT_EQ(rgba[0], 1.0f);
    EXPECT_FLOAT_EQ(rgba[1], 0.0f);
    // The material table's own materials stay free of paths.
    JtkMaterial* table_material = nullptr;
    get_jt_material(&b.block, red_, nullptr, &table_material, nullptr);
    ASSERT_NE(table_material, nullptr);
    EXPECT_NE(table_material, red_material);
    EXPECT_EQ(table_material->getPathOverride(), 0);
    EXPECT_NE(written().find("JTPATH: "), std::string::npos);
    EXPECT_NE(written().find("ID " + std::to_string(red_) + " GCO ID " + std::to_string(red_)), std::string::npos);

    // The JT file: each override a material element that no node lists, with
    // its path; the nodes keep their appearance.
    JtWriteRequest request;
    request.top = root_;
    request.outputDir = dir_;
    JtWriteResult result;
    ASSERT_EQ(1, writeJtFiles(request, result));
    jtread::File file;
    ASSERT_EQ("", jtread::readFile(result.files.front(), file));
    std::vector<std::string> paths;
    for (const jtread::Element& e : file.elements) {
        if (e.kind != jtread::Kind::Material || !file.hasProperty(e.id, "MATERIAL_OVERRIDE_PATH")) continue;
        const std::string bound = file.property(e.id, "MATERIAL_OVERRIDE_PATH");
        paths.push_back(bound);
        if (bound == "TOP/LEAF") {
            EXPECT_FLOAT_EQ(e.diffuse[0], 1.0f);
            EXPECT_FLOAT_EQ(e.diffuse[1], 0.0f);
            EXPECT_FLOAT_EQ(e.diffuse[2], 0.0f);
        }
        // Every element's attribute list is searched for the id of this override, since a node
        // listing it would take the colour as its own appearance.
        for (const jtread::Element& node : file.elements)
            for (int32_t a : node.attributes) EXPECT_NE(a, e.id) << "listed by node " << node.id;
    }
    // The loop above passes without a check if no override is found, so this comparison also
    // proves that both were written, in the order they were attached.
    EXPECT_EQ(paths, (std::vector<std::string>{"TOP/LEAF", "SIDE"}));
    EXPECT_EQ(names_of(red_material->overridePath()), "TOP/LEAF");
}

TEST_F(ColourOverrideTest, WithoutColoursNothingIsAttached) {
    const int32_t leaf = add_detail("LEAF", true);
    add_ditto(leaf, -1);
    write_tree();
    apply_colour_overrides(&b.block, root_);
    EXPECT_EQ(root_->numOverrideMaterials(), 0);
    EXPECT_EQ(root_->getMaterial(), nullptr);
}

// Children are paired with dittos by position: a negative entry (the loose
// geometry) and children past the shorter list are skipped.
TEST_F(ColourOverrideTest, ChildrenWithoutADittoOfTheirOwnAreSkipped) {
    build_model();
    // A further child that no ditto stands for, coloured through nothing.
    root_->addChild(JtkEntityFactory::createPart("EXTRA"));
    // The root now has four children but only two top-level dittos. The count of two overrides is
    // the same as without EXTRA.
    apply_colour_overrides(&b.block, root_);
    EXPECT_EQ(root_->numOverrideMaterials(), 2);
    for (int i = 0; i < root_->numOverrideMaterials(); ++i)
        for (JtkHierarchy* n : root_->getOverrideMaterial(i)->overridePath()) {
            EXPECT_NE(n->name().str(), "LOOSE");
            EXPECT_NE(n->name().str(), "EXTRA");
        }
}

// This test uses no fixture, so it has to initialise and finish the factory itself. attachMaterial
// takes a material without a path as the node's own, and adds one with a path to the overrides.
TEST(OverrideMaterial, ABoundMaterialJoinsTheOverridesInsteadOfReplacingTheNodesOwn) {
    JtkEntityFactory::init(0, 0, nullptr);
    JtkAssembly* root = JtkEntityFactory::createAssembly("R");
    JtkPart* part = JtkEntityFactory::createPart("P");
    root->addChild(part);
    JtkMaterial* own = JtkEntityFactory::createMaterial();
    root->attachMaterial(own);
    JtkMaterial* bound = JtkEntityFactory::createMaterial();
    JtkEntityList* path = JtkEntityFactory::createEntityList();
    path->addEntity(part);
    EXPECT_EQ(bound->setOverridePath(path), 1);
    path->clear();   // the material keeps its own copy
    EXPECT_EQ(bound->overridePath(), (std::vector<JtkHierarchy*>{part}));
    EXPECT_EQ(root->attachMaterial(bound), 1);
    // Attaching the same material again still answers 1, but the count below stays at one.
    EXPECT_EQ(root->attachMaterial(bound), 1);   // once only
    EXPECT_EQ(root->getMaterial(), own);
    EXPECT_EQ(root->numOverrideMaterials(), 1);
    EXPECT_EQ(root->getOverrideMaterial(0), bound);
    EXPECT_EQ(root->getOverrideMaterial(1), nullptr);
    // A list holding something that is not a node binds nothing.
    JtkMaterial* refused = JtkEntityFactory::createMaterial();
    // The list was cleared above, so the material added here is its only entry and there is no
    // node to bind to.
    path->addEntity(JtkEntityFactory::createMaterial());
    EXPECT_EQ(refused->setOverridePath(path), 0);
    EXPECT_EQ(refused->setOverridePath(nullptr), 0);
    EXPECT_EQ(refused->getPathOverride(), 0);
    JtkEntityFactory::fini();
    // The new root has the same name as the old one, yet it starts without overrides: nothing
    // carries over through fini. The second fini releases this node.
    EXPECT_EQ(JtkEntityFactory::createAssembly("R")->numOverrideMaterials(), 0);
    JtkEntityFactory::fini();
}

}  // namespace
