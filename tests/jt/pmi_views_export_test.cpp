// The model views, associations and design groups through the export
// driver: a block built in code (a B-rep cube whose faces are in two
// selection sets, two annotations with association texts, two 3D views
// showing them, one with a clip plane) exported with JT B-rep output, the
// file read back by the test JT reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/objects/drawings_views.h"
#include "jt/export_driver.h"
#include "jt/pmi_associations.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_test_support.h"
#include "jt/pmi_views.h"
#include "jt/selection_sets.h"
#include "support/brep_test_solids.h"
#include "support/jt_pmi_reader.h"
#include "support/jt_reader.h"

namespace {

class PmiViewsExportTest : public PmiWriterTest {
protected:
    void SetUp() override {
        PmiWriterTest::SetUp();
        SelectionSetList::instance().init();
        clear_capture_list();
    }
    void TearDown() override {
        SelectionSetList::instance().init();
        clear_capture_list();
        clear_solid_split_table();
        view_scan_entity_count = -1;
        PmiWriterTest::TearDown();
    }
};

TEST_F(PmiViewsExportTest, ViewsGroupsAndAssociationsReachTheFile) {
    gco_block& block = b.block;
    const TestSolid cube = append_test_cube(&block, 10.0);
    block.gco_data[cube.solid].header->usage = 'n';
    // Faces 0 and 1 in set 5, face 2 in set 6.
    SelectionSetList& sets = SelectionSetList::instance();
    sets.setSetId(sets.addSet("Top"), 5);
    sets.setSetId(sets.addSet("Side"), 6);
    const int set_of[3] = {5, 5, 6};
    for (int k = 0; k < 3; ++k)
        add_int_attribute_k_u(block.gco_data, cube.faces[static_cast<size_t>(k)], 44446, "SELECTION_SET", set_of[k],
                              ATTR_UNKNOWN);
    // Two notes with a leader each, each naming a face of the cube.
    int32_t notes[2];
    for (int k = 0; k < 2; ++k) {
        dimension2* d = make_dimension(9, true, 2.0, 0, {1.0 + k, 2, 3});
        add_line(d, 0, 0, 0, 5, 0);
        add_line(d, 2, 0, 0, -5, -5);   // a leader
        notes[k] = b.add(GCO_DIMENSION2, d);
        const std::string text = "FACE," + std::to_string(block.gco_data[cube.faces[static_cast<size_t>(k)]].he_id);
        add_text_attribute_k_u(block.gco_data, notes[k], 8884, "AT_TYPE", text.c_str(), ATTR_KNOWN);
    }
    // Two views: "Front" (a capture, showing the first note, with a clip
    // plane) and "Top" (a view, showing both).
    const double o[3] = {0, 0, 50}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const int32_t front = b.add(GCO_VIEW_3D, create_view_3d(3401, "Front", o, x, y));
    add_text_attribute_k_u(block.gco_data, front, 30312, "T", "Capture", ATTR_KNOWN);
    const double target[3] = {5, 5, 5}, clip_origin[3] = {5, 5, 5}, clip_normal[3] = {0, 0, 1};
    attach_double_attribute(block.gco_data, front, 444445, "CAMERA_TARGET", 3, target);
    attach_double_attribute(block.gco_data, front, 444445, "CLIP_PLANE_ORG", 3, clip_origin);
    attach_double_attribute(block.gco_data, front, 444445, "CLIP_PLANE_NORM", 3, clip_normal);
    add_int_attribute_k_u(block.gco_data, front, 30301, "view_visible_pmi", notes[0], ATTR_KNOWN);
    const int32_t top = b.add(GCO_VIEW_3D, create_view_3d(3401, "Top", o, x, y));
    add_text_attribute_k_u(block.gco_data, top, 30312, "T", "View", ATTR_KNOWN);
    add_int_attribute_k_u(block.gco_data, top, 30301, "view_visible_pmi", notes[0], ATTR_KNOWN);
    add_int_attribute_k_u(block.gco_data, top, 30301, "view_visible_pmi", notes[1], ATTR_KNOWN);

    run_options.jt_brep = 0;
    JtkConfig* config = nullptr;
    JtkCADExporter* exporter = nullptr;
    ASSERT_EQ(create_jt_exporter(&config, &exporter, "27.0.001"), 0);
    int32_t status = 0;
    put_gco_block_dmtk(&block, path("views.jt").c_str(), config, exporter, &status, 0);
    ASSERT_FALSE(recorded_output_path.empty()) << written();
    jtread::File file;
    ASSERT_EQ(jtread::readFile(recorded_output_path, file), "");
    exporter->unref();

    // Gather every PMI segment of the file, with the B-rep of its node.
    std::vector<const jtread::PmiManager*> managers;
    for (const auto& e : file.elements) {
        auto it = file.pmi.find(file.lateLoaded(e.id, "JT_LLPROP_PMI"));
        if (it == file.pmi.end()) continue;
        managers.push_back(&it->second);
        auto b_it = file.breps.find(file.lateLoaded(e.id, "JT_LLPROP_JTBREP"));
        if (b_it != file.breps.end()) {
            EXPECT_EQ(jtread::checkBrepAssociations(it->second, b_it->second.counts[2], b_it->second.counts[5]), "");
        }
    }
    ASSERT_FALSE(managers.empty()) << written();
    std::vector<std::string> view_names, group_names;
    std::vector<jtread::PmiModelView> views;
    std::set<int> reasons;
    std::set<std::pair<int, uint32_t>> reason_types;   // (reason, destination type)
    const jtread::PmiGenericEntity* section = nullptr;
    const jtread::PmiManager* section_manager = nullptr;
    for (const jtread::PmiManager* m : managers) {
        for (const auto& v : m->modelViews) {
            view_names.push_back(m->text(v.nameId));
            views.push_back(v);
        }
        for (const auto& g : m->designGroups) group_names.push_back(m->text(g.nameId));
        for (const auto& a : m->associations) {
            reasons.insert(a.reason);
            reason_types.insert({a.reason, jtread::PmiAssociation::type(a.destination)});
        }
        for (const auto& g : m->generic)
            if (g.type == 0x0114 && m->text(g.typeNameId) == "Section") {
                section = &g;
                section_manager = m;
            }
    }
    ASSERT_EQ(view_names.size(), 2u);
    EXPECT_EQ(view_names[0], "Front");
    EXPECT_EQ(view_names[1], "Top");
    // The capture keeps its camera in single precision.
    EXPECT_EQ(views[0].eyePosition[2], 50.0f);
    EXPECT_EQ(views[0].target[0], 5.0f);
    EXPECT_EQ(views[0].eyeDirection[2], -1.0f);
    // The view is recomputed: its target is the centre of the notes' box.
    EXPECT_NE(views[1].target[2], 5.0f);
    // One section, with the clip plane as its properties.
    ASSERT_NE(section, nullptr);
    std::string normal, position;
    for (const auto& p : section->properties) {
        if (p.key == "CLIP_NORMAL") normal = p.value;
        if (p.key == "CLIP_POSITION") position = p.value;
    }
    EXPECT_FALSE(normal.empty());
    EXPECT_FALSE(position.empty());
    (void)section_manager;
    // Design groups: the two selection sets and a group per view.
    EXPECT_NE(std::find(group_names.begin(), group_names.end(), "Top"), group_names.end());
    EXPECT_NE(std::find(group_names.begin(), group_names.end(), "Side"), group_names.end());
    EXPECT_GE(group_names.size(), 3u);
    // Annotations shown in views (98 to a model view), annotations related
    // to their faces (10 and 11, to B-rep faces), set members (14, to a
    // design group).
    EXPECT_TRUE(reason_types.count({98, 17})) << written();
    EXPECT_TRUE(reason_types.count({10, 16})) << written();
    EXPECT_TRUE(reason_types.count({11, 16})) << written();
    EXPECT_TRUE(reason_types.count({14, 12})) << written();
}

}  // namespace
