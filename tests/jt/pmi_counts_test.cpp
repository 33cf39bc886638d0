// Tests of the PMI counts of design and detail nodes, the properties of
// semantic PMI entities and of model views, at the PMI fidelity levels.
#include "jt/pmi_counts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/topology.h"
#include "jt/node_property_test_support.h"

namespace {

// The tests fill a block with dimension2, view and topology slots, set the fidelity level in
// run_options.pmi_if_level, run a property writer and read the properties back by key. Design and
// detail nodes get counts by PMI kind, model views get counts of what they show, and single PMI
// entities get the measure of their associated geometry. Level 0 writes none of these, level 1
// writes the counts, and level 2 adds the view strings, the origins and the geometry sums. The
// level is read during the call, so it has to be set first.
class PmiCountsTest : public NodePropertyTest {
protected:
    // A dimension2 of dim_type; with a text block at origin when given.
    int32_t add_dimension(int32_t dim_type, char usage = 'n', const double* origin = nullptr) {
        dimension2* dim = create_dimension2(-1);
        dim->dim_type = dim_type;
        if (origin) {
            dim->text = static_cast<Gco_char_block2**>(std::malloc(sizeof(Gco_char_block2*)));
            dim->text[0] = create_dimension2_text(0);
            // The origin of the text block is what a model view later lists among its PMI origins.
            dim->text[0]->origin = {origin[0], origin[1], origin[2]};
            dim->ntext = 1;
        }
        // Usage 'n' makes the dimension standalone, 'g' makes it part of a higher entity; a design
        // counts only the first sort.
        return b.add(GCO_DIMENSION2, dim, usage);
    }
    int32_t add_view(const char* name, int perspective) {
        const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        gco_view_3d* view = create_view_3d(3401, name, origin, x, y);
        view->perspective = perspective;
        return b.add(GCO_VIEW_3D, view, 'n');
    }
    void show_in_view(int32_t view, int32_t id) {
        // Visibility is stored on the view, as one integer attribute for each PMI with the PMI's
        // slot number as value. Repeated calls add up, and nothing here checks that the slot
        // exists.
        add_int_attribute_k_u(b.block.gco_data, view, 46001, "view_visible_pmi", id, ATTR_KNOWN);
    }
    // The attribute property of a PMI entity or model view named key.
    static std::string attr(const JtkPMIEntity* e, const std::string& key) {
        for (const auto& p : e->attrProperties())
            if (p.first.str() == key) return p.second.str();
        // A marker instead of an empty string, because an empty value is a valid result, as for
        // the origins of a view that shows nothing.
        return "<absent>";
    }
    JtkPart* part() { return JtkEntityFactory::createPart("P"); }
};

TEST_F(PmiCountsTest, ADesignCountsItsStandaloneDimensionsByKindAndItsViews) {
    run_options.pmi_if_level = 1;
    add_dimension(0);
    add_dimension(24);
    add_dimension(10);
    add_dimension(25);
    add_dimension(0, 'g');   // belongs to a higher entity: not counted
    add_view("FRONT", 0);
    put_jt_node_properties(&b.block, design_, node_);
    // Types 0 and 24 are dimensions, 10 is a feature control frame and 25 a note, which makes 4.
    EXPECT_EQ(value(node_, "CAD_PMI_COUNT"), "4");
    EXPECT_EQ(value(node_, "CAD_PMI_COUNT_DIMENSION"), "2");
    EXPECT_EQ(value(node_, "CAD_PMI_COUNT_FEATURECONTROLFRAME"), "1");
    EXPECT_EQ(value(node_, "CAD_PMI_COUNT_NOTE"), "1");
    EXPECT_EQ(value(node_, "CAD_MV_COUNT"), "1");
    EXPECT_EQ(value(node_, "PMI_FIDELITY_VERSION"), "1");
    int zero = 0;
    for (int k = 0; k < PMI_KIND_COUNT; ++k)
        if (value(node_, pmi_kind_node_key(k)) == "0") ++zero;
    // Kinds without a member are written as "0" and not left out. Three kinds have members here,
    // so all the others must read zero.
    EXPECT_EQ(zero, PMI_KIND_COUNT - 3);
    EXPECT_EQ(value(node_, "CAD_PMI_COUNT_ATTRIBUTENOTE"), "0");
}

TEST_F(PmiCountsTest, KindsFollowTheDimensionTypeTable) {
    struct Row {
        int dim_type;
        const char* key;
    } rows[] = {{8, "CAD_PMI_COUNT_COORDINATENOTE"}, {11, "CAD_PMI_COUNT_DATUMFEATURESYMBOL"},
                {12, "CAD_PMI_COUNT_DATUMTARGET"},   {1, "CAD_PMI_COUNT_DIMENSION"},
                {2, "CAD_PMI_COUNT_DIMENSION"},      {26, "CAD_PMI_COUNT_LINEWELD"},
                {15, "CAD_PMI_COUNT_SPOTWELD"},      {14, "CAD_PMI_COUNT_SURFACEFINISH"},
                {-1, "CAD_PMI_COUNT_NOTE"},          {31, "CAD_PMI_COUNT_NOTE"}};
    // Types -1 and 31 come out as notes, so a negative type must not be used as an index
    // unchecked.
    for (const Row& r : rows) EXPECT_STREQ(pmi_kind_node_key(count_pmi_kind(r.dim_type)), r.key) << r.dim_type;
    // Views spell this key with an underscore before NOTE and nodes without one, so the two key
    // lists cannot be swapped.
    EXPECT_STREQ(pmi_kind_view_key(0), "CAD_PMI_COUNT_ATTRIBUTE_NOTE");
    // Valid kinds run from 0 to PMI_KIND_COUNT - 1; the first index past them gives null.
    EXPECT_EQ(pmi_kind_node_key(PMI_KIND_COUNT), nullptr);
}

TEST_F(PmiCountsTest, ADetailCountsItsMembersAndLevelZeroWritesNoCounts) {
    const int32_t d = add_detail();
    const int32_t inside = add_dimension(14, 'g');
    add_dimension(14);   // standalone, not a member
    // For a detail it is membership that counts, not usage: this 'g' dimension is counted, while
    // the standalone one of the same type is not.
    append_detail_member(static_cast<detail*>(b.block.gco_data[d].entity), inside);
    // A member number without a slot is skipped, so the count below stays at 1.
    append_detail_member(static_cast<detail*>(b.block.gco_data[d].entity), 4711);   // no such entity

    put_jt_node_properties(&b.block, d, node_);
    EXPECT_EQ(value(node_, "CAD_PMI_COUNT"), "<absent>");
    EXPECT_EQ(value(node_, "PMI_FIDELITY_VERSION"), "<absent>");

    run_options.pmi_if_level = 2;
    // A new node, so that what the level 0 call wrote cannot mix with the level 2 result.
    JtkAssembly* node = JtkEntityFactory::createAssembly("D");
    put_jt_node_properties(&b.block, d, node);
    EXPECT_EQ(value(node, "CAD_PMI_COUNT"), "1");
    EXPECT_EQ(value(node, "CAD_PMI_COUNT_SURFACEFINISH"), "1");
    EXPECT_EQ(value(node, "PMI_FIDELITY_VERSION"), "2");
}

TEST_F(PmiCountsTest, TheAttributeNoteCountMayBeMappedUnderEitherName) {
    run_options.pmi_if_level = 1;
    // The first row uses the view spelling of the key, yet it also renames the node's count.
    // Option 6 in the second row writes the property in the hidden state.
    use_mapping("CAD_PMI_COUNT_ATTRIBUTE_NOTE,Notes,1,0,0,0\nCAD_PMI_COUNT_BALLOON,Balloons,6,0,0,0\n");
    put_jt_node_properties(&b.block, design_, node_);
    EXPECT_EQ(value(node_, "Notes"), "0");
    EXPECT_EQ(value(node_, "CAD_PMI_COUNT_ATTRIBUTENOTE"), "<absent>");
    ASSERT_EQ(named(node_, "Balloons").size(), 1u);
    EXPECT_EQ(named(node_, "Balloons")[0].state, NODE_PROP_STATE_HIDDEN);
}

TEST_F(PmiCountsTest, AModelViewCountsItsVisibleDimensionsAndStatesItsViewString) {
    const double o1[3] = {1, 2.5, -3}, o2[3] = {0.1, 0, 0};
    const int32_t fcf = add_dimension(10, 'n', o1);
    const int32_t dim = add_dimension(0, 'n', o2);
    const int32_t front = add_view("FRONT", 1);
    show_in_view(front, fcf);
    show_in_view(front, dim);
    show_in_view(front, front);   // not a dimension2
    show_in_view(front, 9999);    // no such entity
    JtkPart* p = part();
    JtkPMIModelView* view = static_cast<JtkPMIModelView*>(JtkEntityFactory::createPMI(JtkPMI_MODEL_VIEW, p));
    ASSERT_NE(view, nullptr);

    run_options.pmi_if_level = 0;
    put_model_view_properties(b.block.gco_data, b.block.num_ents, front, view);
    // Nothing may be written at level 0; the total of 33 further down relies on this, because the
    // same view entity is used again.
    EXPECT_EQ(view->attrProperties().size(), 0u);

    run_options.pmi_if_level = 2;
    put_model_view_properties(b.block.gco_data, b.block.num_ents, front, view);
    EXPECT_EQ(attr(view, "CAD_PMI_COUNT"), "2");
    EXPECT_EQ(attr(view, "CAD_PMI_COUNT_FEATURECONTROLFRAME"), "1");
    EXPECT_EQ(attr(view, "CAD_PMI_COUNT_DIMENSION"), "1");
    EXPECT_EQ(attr(view, "CAD_PMI_COUNT_ATTRIBUTE_NOTE"), "0");
    // The perspective flag gives PER and the name follows in quotes; \w is a literal backslash and
    // letter that separates the parts.
    EXPECT_EQ(attr(view, "CAD_MV_STRING"), "VIEW\\wPER\\w\"FRONT\"");
    // Origins appear in the order in which the PMIs were made visible, with short numbers: 0.1 and
    // not its long binary expansion.
    EXPECT_EQ(attr(view, "CAD_MV_ASSOCIATED_PMI_ORIGINS"), "(1, 2.5, -3) (0.1, 0, 0)");
    EXPECT_EQ(view->attrProperties().size(), 33u);   // 1 + 30 counts, string, origins

    const int32_t plain = add_view("", 0);
    JtkPMIModelView* second = static_cast<JtkPMIModelView*>(JtkEntityFactory::createPMI(JtkPMI_MODEL_VIEW, p));
    put_model_view_properties(b.block.gco_data, b.block.num_ents, plain, second);
    // With an empty name and no perspective the string falls back to NA.
    EXPECT_EQ(attr(second, "CAD_MV_STRING"), "VIEW\\wNA");
    // The property is present with an empty value, since this view shows no PMI.
    EXPECT_EQ(attr(second, "CAD_MV_ASSOCIATED_PMI_ORIGINS"), "");

    run_options.pmi_if_level = 1;
    JtkPMIModelView* third = static_cast<JtkPMIModelView*>(JtkEntityFactory::createPMI(JtkPMI_MODEL_VIEW, p));
    put_model_view_properties(b.block.gco_data, b.block.num_ents, front, third);
    EXPECT_EQ(attr(third, "CAD_PMI_COUNT"), "2");
    EXPECT_EQ(attr(third, "CAD_MV_STRING"), "<absent>");
}

TEST_F(PmiCountsTest, APmiEntityStatesTheAreaAndLengthOfItsAssociatedGeometryAtLevelTwo) {
    run_options.units = 25.4;
    const int32_t face = b.add(GCO_FACE, create_face(0), 'g');
    // The association text names geometry by he_id, so each slot that should be found needs one.
    b.block.gco_data[face].he_id = 77;
    const double area = 2.0;
    // The area comes from this attribute on the face, so the face needs no real surface.
    attach_double_attribute(b.block.gco_data, face, 30333, "AREA", 1, &area);
    // The line runs from the origin to (3, 4, 0), so the edge on it is 5 long.
    const int32_t curve = b.add(GCO_STRING, create_string(302, 0.0, 0.0, 0.0, 3.0, 4.0, 0.0, 304), 'g');
    const int32_t vert[2] = {0, 0}, faces[2] = {-1, -1};
    const int32_t edge = b.add(GCO_EDGE, create_edge(2200, curve, 0, faces, vert), 'g');
    b.block.gco_data[edge].he_id = 78;
    const int32_t bare = b.add(GCO_FACE, create_face(0), 'g');   // no area, no boundary: adds 0
    b.block.gco_data[bare].he_id = 79;
    const int32_t dim = add_dimension(0);
    // Only face 77 and edge 78 add to the sums. The vertex has neither area nor length, face 79
    // has no area to give, and 999 names nothing; none of them stops the others from being summed.
    add_text_attribute_k_u(b.block.gco_data, dim, 5000, "AT-TYPE", "FACE,77,EDGE,78,VERTEX,5,FACE,79,FACE,999",
                           ATTR_UNKNOWN);
    JtkPart* p = part();
    JtkPMIGenericEntity* pmi = static_cast<JtkPMIGenericEntity*>(JtkEntityFactory::createPMI(JtkPMI_DIMENSION, p));

    run_options.pmi_if_level = 1;
    put_pmi_properties(b.block.gco_data, dim, pmi, b.block.num_ents);
    // A single PMI entity gets nothing at level 1, unlike nodes and views, which already get their
    // counts there.
    EXPECT_EQ(pmi->attrProperties().size(), 0u);

    run_options.pmi_if_level = 2;
    put_pmi_properties(b.block.gco_data, dim, pmi, b.block.num_ents);
    char expected_area[64], expected_length[64];
    // Area scales with the square of the unit and length with the unit itself: 2 * 25.4 * 25.4 is
    // 1290.32 mm2 and 5 * 25.4 is 127 mm. The expected text is formatted from the same products
    // because the comparison is on strings, where a difference in the last digit would show.
    std::snprintf(expected_area, sizeof expected_area, "%.16g mm2", 2.0 * 25.4 * 25.4);
    std::snprintf(expected_length, sizeof expected_length, "%.16g mm", 5.0 * 25.4);
    EXPECT_EQ(attr(pmi, "CAD_PMI_ASSOCIATED_GEOM_AREA"), expected_area);
    EXPECT_EQ(attr(pmi, "CAD_PMI_ASSOCIATED_GEOM_LENGTH"), expected_length);
    // A dimension without values or an appearance: its kind and an empty item.
    EXPECT_EQ(attr(pmi, "CAD_PMI_STRING"), "DIM\\w");
}

}  // namespace
