// The material mapping file: which blocks and mappings enter the GUMID map,
// the lookup by material name, the files that fail (with the map left
// empty), and the debug walk's indentation cap.
#include "jt/material_mapping.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/facetted_solids.h"
#include "gco/well_known_attributes.h"
#include "jt/colour_helpers.h"
#include "jt/export_driver.h"
#include "jt/jt_output_test_support.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/jtk/jtk_shape.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Writes small XML files, parses them with MaterialMappingReader and compares the resulting pairs
// of GUMID and material name, the lookups and the log. The reader is built with a path and an
// application key, then ParseGumidXml fills its map, and only after that do lookups by name make
// sense. The later tests cover the reader shared by the whole process and an export in which the
// driver sets up that reader from a run option, with the GUMIDs read back from the JT node tree.
class MaterialMappingTest : public JtOutputTest {
protected:
    // The reader of text (as a file of this test) for the CATIA V5 key, parsed.
    int parse(const std::string& text, MaterialMappingReader** out, const char* key = "CATIA V5") {
        // Each call overwrites map.xml and destroys the reader before it, so a pointer handed out
        // by an earlier parse is no longer valid.
        reader_ = std::make_unique<MaterialMappingReader>(write_file(path("map.xml"), text).c_str(), key);
        if (out) *out = reader_.get();
        return reader_->ParseGumidXml();
    }
    std::string lookup(const char* name) {
        // The result is malloc storage owned by the caller. It is copied and freed here, and null
        // becomes a visible text so that a failed comparison can be printed. A parse must have
        // come first, since reader_ starts out null.
        char* g = reader_->getGumidForMaterial(name);
        std::string out = g ? g : "<null>";
        std::free(g);
        return out;
    }
    std::unique_ptr<MaterialMappingReader> reader_;
};

// Steel stands in both blocks under different GUMIDs, so the one returned tells which block was
// used. The V5 key is in lower case here to show that the application name is matched without
// regard to case.
const char* const kTwoBlocks =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<AdvancedMaterialDB>\n"
    "  <MaterialMapping Application=\"catia v5\">\n"
    "    <Mapping GUMID=\"G-STEEL-5\">Steel</Mapping>\n"
    "    <Mapping GUMID=\"G-ALU-5\">Aluminium</Mapping>\n"
    "    <Mapping gumid=\"G-LOWER\">Copper</Mapping>\n"
    "    <Mapping GUMID=\"G-STEEL-5\">Iron</Mapping>\n"
    "  </MaterialMapping>\n"
    "  <MaterialMapping Application=\"CATIA V4\">\n"
    "    <Mapping GUMID=\"G-STEEL-4\">Steel</Mapping>\n"
    "    <Mapping GUMID=\"G-WOOD-4\">Wood</Mapping>\n"
    "  </MaterialMapping>\n"
    "</AdvancedMaterialDB>\n";

TEST_F(MaterialMappingTest, OnlyTheApplicationsBlockEntersTheMap) {
    MaterialMappingReader* r = nullptr;
    ASSERT_EQ(1, parse(kTwoBlocks, &r));
    // "gumid" in lower case is no identifier: Copper goes under the GUMID
    // before it, which already has a name; the repeated G-STEEL-5 keeps Steel.
    // The map's order is its tree's post-order.
    EXPECT_EQ((Pairs{{"G-ALU-5", "Aluminium"}, {"G-STEEL-5", "Steel"}}), r->gumids());
    EXPECT_EQ("G-STEEL-5", lookup("steel"));
    EXPECT_EQ("G-STEEL-5", lookup("STEEL"));
    EXPECT_EQ("G-ALU-5", lookup("Aluminium"));
    // Wood stands only in the V4 block, while Copper and Iron lost their places to names already
    // held by a GUMID. All three are in the file, yet none is found.
    EXPECT_EQ("<null>", lookup("Wood"));
    EXPECT_EQ("<null>", lookup("Copper"));
    EXPECT_EQ("<null>", lookup("Iron"));
    EXPECT_EQ("<null>", lookup(nullptr));
    EXPECT_NE(std::string::npos, written().find("Failed to find GUMID for Material \"Wood\"")) << written();
    EXPECT_NE(std::string::npos, written().find("Found GUMID \"G-STEEL-5\" for Material \"steel\""));
}

TEST_F(MaterialMappingTest, SelectionFollowsTheApplicationAttributes) {
    struct Case {
        const char* what;
        // Null means no application is asked for, which differs from a key that matches no block.
        const char* key;
        std::string body;
        Pairs map;
    };
    // The expected pairs are in the tree's post-order, children before their parent. In the first
    // case G-STEEL-4 is entered first and becomes the root, G-WOOD-4 sorts to its right, and so
    // Wood is listed before Steel.
    const Case cases[] = {
        {"the V4 key takes the second block", "CATIA V4", kTwoBlocks, {{"G-WOOD-4", "Wood"}, {"G-STEEL-4", "Steel"}}},
        {"a block without Application keeps the selection before it", "CATIA V5",
         "<AdvancedMaterialDB><MaterialMapping Application=\"CATIA V5\"><Mapping GUMID=\"A\">a</Mapping>"
         "</MaterialMapping><MaterialMapping><Mapping GUMID=\"B\">b</Mapping></MaterialMapping>"
         "</AdvancedMaterialDB>",
         {{"B", "b"}, {"A", "a"}}},
        {"a Mapping without GUMID uses the one before it", "CATIA V5",
         "<MaterialMapping Application=\"CATIA V5\"><Mapping GUMID=\"A\">a</Mapping><Mapping>b</Mapping>"
         "<Mapping GUMID=\"C\">c</Mapping></MaterialMapping>",
         {{"C", "c"}, {"A", "a"}}},
        {"no block selected before the first Application", "CATIA V5",
         "<AdvancedMaterialDB><Mapping GUMID=\"A\">a</Mapping></AdvancedMaterialDB>", {}},
        {"without a key the selection starts on", nullptr,
         "<AdvancedMaterialDB><Mapping GUMID=\"A\">a</Mapping></AdvancedMaterialDB>", {{"A", "a"}}},
        {"element names in any case", "CATIA V5",
         "<advancedmaterialdb><MATERIALMAPPING APPLICATION=\"CATIA V5\"><mapping GUMID=\"A\">a</mapping>"
         "</MATERIALMAPPING></advancedmaterialdb>",
         {{"A", "a"}}},
        {"text outside a Mapping is not a name", "CATIA V5",
         "<MaterialMapping Application=\"CATIA V5\">loose<Other GUMID=\"X\">x</Other></MaterialMapping>", {}},
    };
    for (const Case& c : cases) {
        MaterialMappingReader* r = nullptr;
        // The case's text is added to the message because a bare failure in the loop would not say
        // which file it came from.
        ASSERT_EQ(1, parse(c.body, &r, c.key)) << c.what;
        EXPECT_EQ(c.map, r->gumids()) << c.what;
    }
}

TEST_F(MaterialMappingTest, TwoGumidsOfOneNameGiveTheFirstInMapOrder) {
    MaterialMappingReader* r = nullptr;
    ASSERT_EQ(1, parse("<MaterialMapping Application=\"CATIA V5\"><Mapping GUMID=\"M\">Steel</Mapping>"
                       "<Mapping GUMID=\"B\">steel</Mapping></MaterialMapping>",
                       &r));
    // M is entered first and is the root, and B goes to its left, so post-order gives B before M.
    // The lookup takes the first match in that order, not the first in the file.
    EXPECT_EQ((Pairs{{"B", "steel"}, {"M", "Steel"}}), r->gumids());
    EXPECT_EQ("B", lookup("STEEL"));
}

// Each bad file is reported with the parser's message and leaves the map
// empty; the caller goes on.
TEST_F(MaterialMappingTest, BadFilesAreReportedAndMapNothing) {
    std::string deep = "<AdvancedMaterialDB><MaterialMapping Application=\"CATIA V5\">";
    // The nesting is closed properly below, so the text is well-formed and its depth alone has to
    // make the parse fail.
    for (int i = 0; i < 1000; ++i) deep += "<Mapping GUMID=\"D\">";
    deep += "Deep";
    for (int i = 0; i < 1000; ++i) deep += "</Mapping>";
    deep += "</MaterialMapping></AdvancedMaterialDB>";
    // This file exists and holds a plausible material name. If the entity were expanded, "Steel"
    // would appear in the map under GUMID E.
    const std::string secret = write_file(path("secret.txt"), "Steel");
    struct Case {
        const char* what;
        std::string text;
    };
    // The first 200 characters of kTwoBlocks contain the Steel and Aluminium mappings in full. The
    // empty map in the second case thus shows that entries ahead of the error are not kept.
    const Case cases[] = {
        {"not XML", "GUMID,Steel\nG1,Iron\n"},
        {"cut short", std::string(kTwoBlocks).substr(0, 200)},
        {"nested 1,000 deep", deep},
        {"external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE AdvancedMaterialDB [<!ENTITY x SYSTEM \"file://" + secret +
             "\">]>\n<AdvancedMaterialDB><MaterialMapping Application=\"CATIA V5\">"
             "<Mapping GUMID=\"E\">&x;</Mapping></MaterialMapping></AdvancedMaterialDB>\n"},
    };
    for (const Case& c : cases) {
        // The log grows from case to case. Searching from the old end makes each file produce its
        // own message instead of passing on the one before.
        const size_t from = written().size();
        MaterialMappingReader* r = nullptr;
        EXPECT_EQ(0, parse(c.text, &r)) << c.what;
        EXPECT_TRUE(r->gumids().empty()) << c.what;
        EXPECT_NE(std::string::npos, written().find("XMLException - ", from)) << c.what << "\n" << written();
    }
    // A path with no file behind it and a null path are both plain failures with return value 0.
    MaterialMappingReader missing((dir_ + "/none.xml").c_str(), "CATIA V5");
    EXPECT_EQ(0, missing.ParseGumidXml());
    MaterialMappingReader none(nullptr, "CATIA V5");
    EXPECT_EQ(0, none.ParseGumidXml());
    EXPECT_NE(std::string::npos, written().find("ParseGumidXml : XML file pointer is NULL !"));
}

TEST_F(MaterialMappingTest, WalkIndentationStopsGrowingAtItsCap) {
    std::string text = "<MaterialMapping Application=\"CATIA V5\">";
    // Sixty levels go well past the cap, so both the growing and the constant part of the
    // indentation are logged.
    for (int i = 0; i < 60; ++i) text += "<x>";
    text += "<Mapping GUMID=\"Z\">zinc</Mapping>";
    for (int i = 0; i < 60; ++i) text += "</x>";
    text += "</MaterialMapping>";
    MaterialMappingReader* r = nullptr;
    ASSERT_EQ(1, parse(text, &r));
    EXPECT_EQ((Pairs{{"Z", "zinc"}}), r->gumids());
    const std::string log = written();
    // 96 spaces at depth 24 are four to a level. Without the cap depth 61 would have 244.
    const std::string capped(96, ' ');
    EXPECT_NE(std::string::npos, log.find(capped + "Process Node at depth 24 Type 1"));
    EXPECT_NE(std::string::npos, log.find(capped + "Process Node at depth 61 Type 1"));
    // The two searches above would also match lines with more than 96 spaces before them. Only
    // this one, for 100 spaces, proves that the indentation stops.
    EXPECT_EQ(std::string::npos, log.find(capped + "    Process Node"));
}

TEST_F(MaterialMappingTest, ProcessReaderIsReplacedByTheNextOne) {
    // The setter is handed a heap object that the test never deletes itself. Nothing is parsed
    // here, so the file names need not exist.
    set_material_mapping_reader(new MaterialMappingReader("a.xml", "CATIA V5"));
    EXPECT_EQ("a.xml", material_mapping_reader()->path());
    set_material_mapping_reader(new MaterialMappingReader("b.xml", nullptr));
    EXPECT_EQ("b.xml", material_mapping_reader()->path());
    // A null key reads back as an empty string.
    EXPECT_EQ("", material_mapping_reader()->applicationKey());
    set_material_mapping_reader(nullptr);
    EXPECT_EQ(nullptr, material_mapping_reader());
}

// The export driver with gumid_xml_file: each JT material of a facetted
// solid carries the GUMID of its material name (attribute 60000) from the V5
// block, found without regard to case; a name the file does not map gives
// none. The mapping file itself is well-formed XML (xmllint --noout passes).
class GumidExport : public JtShapeTest {
protected:
    void TearDown() override {
        // The option points into a string local to the test body, which is gone by now, so it must
        // not be left for a later export.
        run_options.gumid_xml_file = nullptr;
        set_material_mapping_reader(nullptr);
        JtShapeTest::TearDown();
    }
    // A triangle fsol in colour, named by attribute 60000 when name is given.
    int add_named_triangle(double z, int32_t colour, const char* name) {
        fsol* f = create_fsol(2851, 3, 1);
        const double p[9] = {0, 0, z, 1, 0, z, 0, 1, z};
        // One copy fills all three points through the first, which relies on the points lying next
        // to each other in memory.
        std::memcpy(f->points[0], p, sizeof p);
        f->facets[0].npoly = 1;
        f->facets[0].polys = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
        // A polygon is stored as its corner count followed by the point indices: 3, then 0, 1, 2.
        // That is why four integers are allocated.
        const int32_t loop[4] = {3, 0, 1, 2};
        std::memcpy(f->facets[0].polys, loop, sizeof loop);
        // The corners run anticlockwise seen from above, so the normal along +z agrees with their
        // order.
        f->facets[0].normal[2] = 1;
        // The facet has no colour of its own; the colour is set on the solid as a whole below.
        f->facets[0].colour = FSOL_NO_COLOUR;
        const int id = block_.add(GCO_FSOL, f);
        EXPECT_EQ(0, set_colour_attribute(block_.slots(), id, COLOUR_SYSTEM_RGB, colour));
        if (name) {
            EXPECT_EQ(0, attach_text_attribute(block_.slots(), id, 60000, "MATERIAL", name));
        }
        return id;
    }
};

// Walks the tree depth first, a part's own shapes before its children. Shapes without a material
// are skipped, and a material shared by several shapes is listed once for each.
void collect_materials(const JtkHierarchy* node, std::vector<const JtkMaterial*>& out) {
    if (!node) return;
    // The cast below is valid only for parts; other nodes are just walked through.
    if (node->typeID() == JtkPART) {
        const JtkPart* part = static_cast<const JtkPart*>(node);
        for (int i = 0; i < part->numShapes(); ++i)
            if (part->getShape(i) && part->getShape(i)->getMaterial()) out.push_back(part->getShape(i)->getMaterial());
    }
    for (int i = 0; i < node->numChildren(); ++i) collect_materials(node->getChild(i), out);
}

std::string gumid_of(const JtkMaterial* m) {
    for (int i = 0; i < m->numProperties(); ++i)
        if (m->getProperty(i)->getKey().str() == "GUMID") return m->getProperty(i)->getValueText().str();
    // A text of its own, so that a material without a GUMID differs from one with an empty value.
    return "<none>";
}

TEST_F(GumidExport, MaterialsCarryTheGumidOfTheirName) {
    const std::string map = write_file(path("materials.xml"), kTwoBlocks);
    add_named_triangle(0, 0x102030, nullptr);      // slot 0: he_id 0 is never looked up
    // The colours all differ, so the four triangles do not end up sharing one material.
    add_named_triangle(1, 0x405060, "steel");
    add_named_triangle(2, 0x708090, "Wood");      // only the V4 block maps it
    add_named_triangle(3, 0xA0B0C0, "aluminium");
    run_options.gumid_xml_file = const_cast<char*>(map.c_str());
    JtkConfig* config = nullptr;
    JtkCADExporter* exporter = nullptr;
    ASSERT_EQ(create_jt_exporter(&config, &exporter, "27.0.001"), 0);
    int32_t status = 0;
    put_gco_block_dmtk(&block_.block, path("gumid.jt").c_str(), config, exporter, &status, 0);
    exporter->unref();
    ASSERT_NE(nullptr, material_mapping_reader());
    // The test never sets a reader itself, so this one was made during the export from the option.
    EXPECT_EQ(map, material_mapping_reader()->path());
    std::vector<const JtkMaterial*> materials;
    collect_materials(jt_run_root_node, materials);
    std::map<std::string, std::string> gumids;   // material name -> GUMID
    for (const JtkMaterial* m : materials) gumids[m->getName().str()] = gumid_of(m);
    EXPECT_EQ("G-STEEL-5", gumids["steel"]) << written();
    EXPECT_EQ("G-ALU-5", gumids["aluminium"]);
    EXPECT_EQ("<none>", gumids["Wood"]);
    // The unnamed triangle's material has a default name, made from its slot number 0.
    EXPECT_EQ("<none>", gumids["Material-ID-0"]);
    EXPECT_NE(std::string::npos, written().find("Found GUMID G-STEEL-5\n"));
}

}  // namespace
