// PLM XML node names: the JT file of each node stored as the MPARTNAME of
// its detail (of the design for the root), by structure and output kind, with
// the "_geom" names of geometry beside dittos and the toolkit's file-name rule.
#include "jt/plmxml_node_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/well_known_attributes.h"
#include "jt/jt_exporter_setup.h"
#include "jt/jt_output_test_support.h"
#include "support/test_constants.h"

namespace {

// A design, a leaf detail LEAF (one point), a sub-assembly SUBG placing LEAF
// beside a point of its own, both placed at the top; loose geometry when
// asked.
struct Assembly {
    TestBlock t;
    int32_t leaf = -1, sub = -1, leaf_ditto = -1, sub_ditto = -1, inner_ditto = -1;

    explicit Assembly(bool loose, const char* leaf_tag = "LEAF") {
        t.add(GCO_DESIGN, create_design(900, "/models/bracket", 0, 0, 0, 1.0), 'g');
        set_tag_attribute(t.slots(), 0, "BRACKET");
        const int32_t leaf_point = t.add(GCO_POINT, create_point(0), 'g');
        leaf = t.add(GCO_DETAIL, create_detail(2700, 1, &leaf_point), 'g');
        set_tag_attribute(t.slots(), leaf, leaf_tag);
        inner_ditto = t.add(GCO_DITTO, create_ditto(2710, leaf, 1.0, kIdentityPlacement), 'g');
        const int32_t own_point = t.add(GCO_POINT, create_point(0), 'g');
        const int32_t members[2] = {inner_ditto, own_point};
        sub = t.add(GCO_DETAIL, create_detail(2700, 2, members), 'g');
        set_tag_attribute(t.slots(), sub, "SUBG");
        leaf_ditto = t.add(GCO_DITTO, create_ditto(2710, leaf, 1.0, kIdentityPlacement), 'n');
        sub_ditto = t.add(GCO_DITTO, create_ditto(2710, sub, 1.0, kIdentityPlacement), 'n');
        if (loose) t.add(GCO_POINT, create_point(0), 'n');
    }
};

std::string mpartname(TestBlock& t, int32_t id) {
    char* text = get_mpartname_attribute(t.slots(), id);
    std::string out = text ? text : "<none>";
    std::free(text);
    return out;
}

std::string tag(TestBlock& t, int32_t id) {
    char* text = get_text_attribute(t.slots(), id);
    std::string out = text ? text : "<none>";
    std::free(text);
    return out;
}

class PlmxmlNodeNamesTest : public JtOutputTest {
protected:
    void TearDown() override {
        structure_mode = JT_STRUCTURE_OTHER;
        JtOutputTest::TearDown();
    }
    void output(int mode, int write_plmxml, int plmxml_only, int stepbom = 0) {
        structure_mode = mode;
        run_options.write_plmxml = write_plmxml;
        run_options.plmxml_only = plmxml_only;
        run_options.write_stepbom = stepbom;
    }
};

TEST_F(PlmxmlNodeNamesTest, FileOfEachDittoByStructure) {
    struct Case {
        const char* what;
        int mode;
        int write_plmxml, plmxml_only, stepbom;
        const char* leaf;   // MPARTNAME of LEAF after naming its ditto
        const char* sub;    // MPARTNAME of SUBG
    };
    const Case cases[] = {
        {"per part", JT_STRUCTURE_PER_PART, 1, 0, 0, "assy/LEAF.jt", "assy/SUBG_geom.jt"},
        {"full shatter", JT_STRUCTURE_FULL_SHATTER, 1, 0, 0, "LEAF.jt", "SUBG_geom.jt"},
        {"one file", JT_STRUCTURE_OTHER, 1, 0, 0, "<none>", "<none>"},
        {"PLM XML alone, one file", JT_STRUCTURE_OTHER, 1, 1, 0, "LEAF.jt", "SUBG_geom.jt"},
        {"PLM XML alone, per part", JT_STRUCTURE_PER_PART, 1, 1, 0, "LEAF.jt", "SUBG_geom.jt"},
        {"STEP BOM", JT_STRUCTURE_OTHER, 0, 0, 1, "LEAF.jt", "SUBG_geom.jt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Assembly a(false);
        output(c.mode, c.write_plmxml, c.plmxml_only, c.stepbom);
        EXPECT_EQ(make_plmxml_node_name(&a.t.block, a.leaf_ditto, "/out/assy", 0), 0);
        EXPECT_EQ(make_plmxml_node_name(&a.t.block, a.sub_ditto, "C:\\out\\assy", 0), 0);
        EXPECT_EQ(mpartname(a.t, a.leaf), c.leaf);
        EXPECT_EQ(mpartname(a.t, a.sub), c.sub);
        // The design, the details and the other entities keep their TAGs.
        EXPECT_EQ(tag(a.t, a.leaf), "LEAF");
        EXPECT_EQ(tag(a.t, 0), "BRACKET");
    }
}

TEST_F(PlmxmlNodeNamesTest, FileOfTheRoot) {
    struct Case {
        const char* what;
        bool loose;       // loose geometry beside the two dittos
        bool dittos;      // the two top-level dittos stay
        int mode;
        int plmxml_only;
        const char* file;  // MPARTNAME of the design
        const char* tag;   // its TAG afterwards
    };
    const Case cases[] = {
        // The loose geometry's part is <root>_geom: its view is named so too.
        {"geometry beside dittos, PLM XML alone", true, true, JT_STRUCTURE_OTHER, 1, "assy_geom.jt", "assy_geom"},
        {"geometry beside dittos, per part", true, true, JT_STRUCTURE_PER_PART, 0, "assy/assy_geom.jt", "assy_geom"},
        {"geometry beside dittos, full shatter", true, true, JT_STRUCTURE_FULL_SHATTER, 0, "assy_geom.jt",
         "assy_geom"},
        // A root that is all geometry is the output's own file.
        {"geometry alone, one file", true, false, JT_STRUCTURE_OTHER, 0, "assy.jt", "assy"},
        {"dittos alone, per part", false, true, JT_STRUCTURE_PER_PART, 0, "assy/assy.jt", "assy"},
        {"dittos alone, one file", false, true, JT_STRUCTURE_OTHER, 0, "<none>", "BRACKET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Assembly a(c.loose);
        if (!c.dittos) {
            a.t.slots()[a.leaf_ditto].header->usage = 'g';
            a.t.slots()[a.sub_ditto].header->usage = 'g';
        }
        output(c.mode, 1, c.plmxml_only);
        EXPECT_EQ(make_plmxml_node_name(&a.t.block, 0, "/out/assy", 0), 0);
        EXPECT_EQ(mpartname(a.t, 0), c.file);
        EXPECT_EQ(tag(a.t, 0), c.tag);
    }
}

TEST_F(PlmxmlNodeNamesTest, NamesAreTheFileNamesTheExportGivesAndRowsAreReplaced) {
    Assembly a(false, "A/B:C");
    // The reader's model path, kept as MPARTNAME, is replaced.
    attach_text_attribute(a.t.slots(), a.leaf, 21001, "MPARTNAME", "/models/leaf.model");
    output(JT_STRUCTURE_PER_PART, 1, 0);
    make_plmxml_node_name(&a.t.block, a.leaf_ditto, "/out/my:assy", 0);
    EXPECT_EQ(mpartname(a.t, a.leaf), "my_assy/A_B_C.jt");
    int index = -1, rows = 0;
    while (find_next_attribute_by_key(a.t.slots(), a.leaf, ATTR_KEY_MPARTNAME, &index) == 0) ++rows;
    EXPECT_EQ(rows, 1);

    // A name that is a directory's own is not one that leaves it.
    Assembly b(false, "..");
    output(JT_STRUCTURE_FULL_SHATTER, 1, 0);
    make_plmxml_node_name(&b.t.block, b.leaf_ditto, "/out/assy", 0);
    EXPECT_EQ(mpartname(b.t, b.leaf), "_...jt");
}

TEST_F(PlmxmlNodeNamesTest, OtherEntitiesAreLeftAlone) {
    Assembly a(true);
    output(JT_STRUCTURE_PER_PART, 1, 0);
    const int32_t count = a.t.count();
    for (int32_t id : {a.leaf, a.sub, a.t.count() - 1, -1, count, count + 5}) {
        EXPECT_EQ(make_plmxml_node_name(&a.t.block, id, "/out/assy", 0), 0);
    }
    for (int32_t id = 0; id < count; ++id) EXPECT_EQ(mpartname(a.t, id), "<none>") << id;
    EXPECT_EQ(make_plmxml_node_name(nullptr, 0, "/out/assy", 0), 0);
}

}  // namespace
