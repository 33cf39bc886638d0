// The outline settings of the semantic_pmi mode (style, thickness, colour,
// visibility, width of a framed text block's outline) reach the JT PMI
// element as hidden properties of the generic entity; the stroked mode
// writes no such properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jt/pmi_semantic_test_support.h"

namespace {

class PmiOutlineSettingsTest : public PmiSemanticTest {
protected:
    // A note of one framed text block (frame type frame_type) through the dispatch.
    void write_framed_note(int frame_type) {
        dimension2* d = bare(9);
        add_text_line(d, 0, 1, ascii("FRAMED"));
        d->text[0]->frame = static_cast<dim2_frame*>(std::calloc(1, sizeof(dim2_frame)));
        d->text[0]->frame->type = frame_type;
        put_pmi_entity(part_, &b.block, add(d));
    }
    // Every property of generic entity 0 whose key starts with prefix, as "key=value".
    static std::vector<std::string> outline_properties(const jtread::PmiManager& m, const std::string& prefix) {
        std::vector<std::string> out;
        if (m.generic.empty()) return out;
        for (const jtread::PmiProperty& p : m.generic[0].properties)
            if (p.key.compare(0, prefix.size(), prefix) == 0) out.push_back(p.key + "=" + p.value);
        return out;
    }
    static uint32_t hidden_flag(const jtread::PmiManager& m, const std::string& key) {
        for (const jtread::PmiProperty& p : m.generic[0].properties)
            if (p.key == key) return p.keyHidden;
        return 99;
    }
};

TEST_F(PmiOutlineSettingsTest, SemanticModeWritesTheOutlineSettingsAsHiddenProperties) {
    run_options.semantic_pmi = 1;
    write_framed_note(1);
    run_options.semantic_pmi = 0;
    ASSERT_EQ(pmi_count(), 1);
    const auto* note = static_cast<JtkPMINote*>(pmi(0));
    ASSERT_EQ(note->outlines().size(), 1u);
    ASSERT_EQ(note->outlines()[0]->settings().size(), 5u);

    const jtread::PmiManager m = read_back();
    ASSERT_EQ(m.generic.size(), 1u);
    EXPECT_EQ(file_properties(m, 0, "Outline"), std::vector<std::string>{"8"});
    const std::vector<std::string> expected = {"Outline0.Style=6", "Outline0.Thickness=0",
                                               "Outline0.Colour=0x00FF0000", "Outline0.Visible=0",
                                               "Outline0.Width=1,10"};
    EXPECT_EQ(outline_properties(m, "Outline0."), expected);
    EXPECT_EQ(hidden_flag(m, "Outline0.Style"), 1u);
    EXPECT_EQ(hidden_flag(m, "Outline0.Width"), 1u);
    // The text's own outline (type 1) has no settings: nothing under its prefix.
    EXPECT_EQ(file_properties(m, 0, "Text0.Outline"), std::vector<std::string>{"1"});
    EXPECT_TRUE(outline_properties(m, "Text0.Outline0.").empty());
}

TEST_F(PmiOutlineSettingsTest, StrokedModeWritesTheOutlineTypeOnly) {
    write_framed_note(1);
    const jtread::PmiManager m = read_back();
    ASSERT_EQ(m.generic.size(), 1u);
    EXPECT_EQ(file_properties(m, 0, "Outline"), std::vector<std::string>{"8"});
    EXPECT_TRUE(outline_properties(m, "Outline0.").empty());
}

TEST_F(PmiOutlineSettingsTest, SettingsOfSeveralOutlinesAreNumberedInOrder) {
    // Two outlines kept on one entity: each under its own index.
    auto* note = static_cast<JtkPMINote*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part_));
    note->setId(1);
    JtkPMIAnnotationOutline* first = note->addOutline();
    first->setType(8, 1);
    first->setStyle(2, 0);
    JtkPMIAnnotationOutline* second = note->addOutline();
    second->setType(10, 1);
    second->setColour(JtkString("0x00010203"), 0);
    second->setWidth(2, 0.25, 0);
    const jtread::PmiManager m = read_back();
    ASSERT_EQ(m.generic.size(), 1u);
    EXPECT_EQ(outline_properties(m, "Outline0."), std::vector<std::string>{"Outline0.Style=2"});
    EXPECT_EQ(outline_properties(m, "Outline1."),
              (std::vector<std::string>{"Outline1.Colour=0x00010203", "Outline1.Width=2,0.25"}));
}

}  // namespace
