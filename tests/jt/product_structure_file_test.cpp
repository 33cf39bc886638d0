// The product structure of a model read from a CATIA V4 file, written as a
// JT file and read back through the in-tree reader: node kinds, names,
// parents and transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "gco/objects/assembly_objects.h"
#include "jt/model_jt_file_test_support.h"

namespace {

class ProductStructureFileTest : public ModelJtFileTest {
protected:
    ProductStructureFileTest() : ModelJtFileTest("product_structure_") {}
};

// The graph elements of the file that are nodes named name.
std::vector<const jtread::Element*> named(const jtread::File& f, const std::string& name) {
    std::vector<const jtread::Element*> out;
    for (const auto& e : f.elements)
        if (f.property(e.id, "JT_PROP_NAME") == name) out.push_back(&e);
    return out;
}

// The element whose children hold id, or null.
const jtread::Element* parent_of(const jtread::File& f, int32_t id) {
    for (const auto& e : f.elements)
        if (std::find(e.children.begin(), e.children.end(), id) != e.children.end()) return &e;
    return nullptr;
}

// The transform attribute of a node, or null.
const jtread::Element* transform_of(const jtread::File& f, const jtread::Element& node) {
    for (int32_t a : node.attributes) {
        const jtread::Element* attr = f.element(a);
        if (attr && attr->kind == jtread::Kind::Transform) return attr;
    }
    return nullptr;
}

TEST_F(ProductStructureFileTest, DittosOfDittosBecomeANestedAssemblyTree) {
    // MID (a point and a placement of INNER) is placed twice inside OUTER;
    // the master ring places OUTER.
    CatiaWriterModel m;
    const int inner = catia_add_workspace(m, catia_points(3), "INNER");
    std::vector<CatiaWriterEntity> mid_members = catia_points(1, 50.0);
    mid_members.push_back(catia_space_ditto(inner, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 50}));
    const int mid = catia_add_workspace(m, mid_members, "MID");
    std::vector<CatiaWriterEntity> members = catia_points(1, 100.0);
    members.push_back(catia_space_ditto(mid, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 30, 0}));
    members.push_back(catia_space_ditto(mid, {2, 0, 0, 0, 2, 0, 0, 0, 2, 7, 0, 0}));
    const int outer = catia_add_workspace(m, members, "OUTER");
    m.entities.push_back(catia_space_ditto(outer, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1000, 0, 0}));
    ASSERT_EQ(read_model(m), 0) << log_text_;

    jtread::File file;
    ASSERT_EQ(write_and_read(file), "");

    const auto model = named(file, "MODEL");
    const auto outer_nodes = named(file, "OUTER");
    const auto mid_nodes = named(file, "MID");
    ASSERT_EQ(model.size(), 1u);
    ASSERT_EQ(outer_nodes.size(), 1u);
    EXPECT_EQ(outer_nodes[0]->kind, jtread::Kind::MetaDataNode);
    const jtread::Element* outer_parent = parent_of(file, outer_nodes[0]->id);
    ASSERT_NE(outer_parent, nullptr);
    EXPECT_EQ(outer_parent->id, model[0]->id);
    const jtread::Element* outer_transform = transform_of(file, *outer_nodes[0]);
    ASSERT_NE(outer_transform, nullptr);
    EXPECT_FLOAT_EQ(outer_transform->matrix[12], 1000);

    // MID: one node in the file, below OUTER twice: the writer places a node
    // that is used more than once through instance nodes, each with its
    // placement.
    const jtread::Element* written_mid = nullptr;
    for (const jtread::Element* e : mid_nodes)
        if (e->kind != jtread::Kind::Instance) {
            EXPECT_EQ(written_mid, nullptr);
            written_mid = e;
        }
    ASSERT_NE(written_mid, nullptr);
    EXPECT_EQ(written_mid->kind, jtread::Kind::MetaDataNode);
    // OUTER holds its own geometry part and the two placements of MID.
    std::vector<const jtread::Element*> placed;
    bool outer_geometry = false;
    for (int32_t c : outer_nodes[0]->children) {
        const jtread::Element* child = file.element(c);
        ASSERT_NE(child, nullptr);
        if (child->kind == jtread::Kind::Instance) {
            EXPECT_EQ(child->instanceChild, written_mid->id);
            placed.push_back(child);
        } else {
            EXPECT_EQ(child->kind, jtread::Kind::Part);
            EXPECT_EQ(file.property(c, "JT_PROP_NAME"), "OUTER_geom");
            outer_geometry = true;
        }
    }
    EXPECT_TRUE(outer_geometry);
    ASSERT_EQ(placed.size(), 2u);
    const jtread::Element* first = transform_of(file, *placed[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->matrix[0], 1);
    EXPECT_FLOAT_EQ(first->matrix[13], 30);
    const jtread::Element* second = transform_of(file, *placed[1]);
    ASSERT_NE(second, nullptr);
    for (int i : {0, 5, 10}) EXPECT_FLOAT_EQ(second->matrix[i], 2) << i;
    EXPECT_FLOAT_EQ(second->matrix[12], 7);   // the translation is not scaled
    EXPECT_FLOAT_EQ(second->matrix[15], 1);

    // INNER, a leaf, is a part below MID with its ditto's placement.
    const auto inner_nodes = named(file, "INNER");
    ASSERT_EQ(inner_nodes.size(), 1u);
    EXPECT_EQ(inner_nodes[0]->kind, jtread::Kind::Part);
    const jtread::Element* inner_parent = parent_of(file, inner_nodes[0]->id);
    ASSERT_NE(inner_parent, nullptr);
    EXPECT_EQ(inner_parent->id, written_mid->id);
    const jtread::Element* inner_transform = transform_of(file, *inner_nodes[0]);
    ASSERT_NE(inner_transform, nullptr);
    EXPECT_FLOAT_EQ(inner_transform->matrix[14], 50);
}

}  // namespace
