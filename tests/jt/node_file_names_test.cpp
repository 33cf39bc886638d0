// Tests of the JT file names of nodes: the file structure of the exporter,
// the assembly-script rule, the attribute rules of structure-only runs and
// hybrid JT references.
#include "jt/node_file_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "jt/export_driver.h"
#include "jt/jt_output_test_support.h"
#include "jt/output_naming.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/own_process.h"

namespace {

struct FileNameRow {
    const char* name;   // row name
    const char* text;   // first value
};

class NodeFileNamesTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        JtkEntityFactory::init(0, 0, nullptr);
        unsetenv("EAI_TESS_PATH");
    }
    void TearDown() override {
        unsetenv("EAI_TESS_PATH");
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }
    int32_t add_detail(const std::vector<FileNameRow>& rows) {
        const int32_t id = b.add(GCO_DETAIL, create_detail(0), 'g');
        for (const FileNameRow& row : rows)
            attach_text_attribute(b.slots(), id, std::string(row.name) == "TAG" ? 1001 : 21001, row.name, row.text);
        return id;
    }
    static std::string file_name(JtkHierarchy* node) {
        JtkString name;
        return node->getFilename(name) ? name.str() : std::string("<none>");
    }

    TestBlock b;
};

TEST_F(NodeFileNamesTest, FileStructureOfTheExporterNamesTheNode) {
    struct Case {
        int structure;
        const char* expected;
    };
    const Case cases[] = {
        {JtkPER_PART, "asm/SUB1.jt"}, {JtkFULL_SHATTER, "SUB1.jt"}, {JtkMONOLITHIC, "<none>"},
        {JtkCUSTOM, "<none>"},        {JtkPER_NODE, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.structure);
        JtkConfig* config = JtkEntityFactory::createConfig();
        JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
        exporter->selectOption(c.structure);
        JtkAssembly* node = JtkEntityFactory::createAssembly("SUB1");
        EXPECT_EQ(set_node_jt_file_name(node, "./", "asm", "SUB1", config, exporter), 0);
        EXPECT_EQ(file_name(node), c.expected);
    }
}

TEST_F(NodeFileNamesTest, NoFileNameWithoutConfigurationOrExporter) {
    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    exporter->selectOption(JtkFULL_SHATTER);
    JtkAssembly* node = JtkEntityFactory::createAssembly("SUB1");
    EXPECT_EQ(set_node_jt_file_name(node, "./", "asm", "SUB1", nullptr, exporter), 0);
    EXPECT_EQ(set_node_jt_file_name(node, "./", "asm", "SUB1", JtkEntityFactory::createConfig(), nullptr), 0);
    EXPECT_EQ(set_node_jt_file_name(nullptr, "./", "asm", "SUB1", JtkEntityFactory::createConfig(), exporter), 0);
    EXPECT_EQ(file_name(node), "<none>");
}

struct RowCase {
    const char* what;
    const char* tess_path;   // EAI_TESS_PATH, null when unset
    std::vector<FileNameRow> rows;
    const char* expected;
};

TEST_F(NodeFileNamesTest, StructureOnlyRunsNameTheLeafPartFromTheLastMatchingRow) {
    run_options.struct_read = 1;
    const std::vector<RowCase> cases = {
        {"TAG then MPARTNAME", nullptr, {{"TAG", "T"}, {"MPARTNAME", "m"}}, "./m.jt"},
        {"MPARTNAME then TAG", nullptr, {{"MPARTNAME", "m"}, {"TAG", "T"}}, "./T.jt"},
        {"REFASSYNAME then MPARTNAME", nullptr, {{"REFASSYNAME", "a/b/ref.model"}, {"MPARTNAME", "m"}}, "ref.jt"},
        {"MPARTNAME then REFASSYNAME", nullptr, {{"MPARTNAME", "m"}, {"REFASSYNAME", "ref"}}, "ref.jt"},
        {"EXT_REF_PART", "D:/tess", {{"EXT_REF_PART", "sub/gear.prt"}}, "D:/tess/sub/gear.jt"},
        {"tess path", "/tess", {{"TAG", "T"}}, "/tess/T.jt"},
        {"other rows only", nullptr, {{"COLOUR_NAME", "red"}}, "NODE"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.tess_path) setenv("EAI_TESS_PATH", c.tess_path, 1);
        else unsetenv("EAI_TESS_PATH");
        JtkPart* part = JtkEntityFactory::createPart("NODE", 0);
        EXPECT_EQ(setJtFilename(&b.block, add_detail(c.rows), "NODE", part, nullptr), 0);
        EXPECT_EQ(file_name(part), c.expected);
    }
    EXPECT_NE(written().find("default part name to [NODE]"), std::string::npos);
}

TEST_F(NodeFileNamesTest, WithoutStructureOnlyOrHybridNothingIsSet) {
    JtkPart* part = JtkEntityFactory::createPart("NODE", 0);
    setJtFilename(&b.block, add_detail({{"TAG", "T"}, {"MPARTNAME", "m"}}), "NODE", part, nullptr);
    EXPECT_EQ(file_name(part), "<none>");
}

TEST_F(NodeFileNamesTest, FileNameTheToolkitRefusesIsReportedAndTheEarlierOneKept) {
    run_options.struct_read = 1;
    JtkPart* part = JtkEntityFactory::createPart("NODE", 0);
    setJtFilename(&b.block, add_detail({{"TAG", "good"}, {"MPARTNAME", "bad\x01name"}}), "NODE", part, nullptr);
    EXPECT_EQ(file_name(part), "./good.jt");
    EXPECT_NE(written().find("refused by the JT toolkit"), std::string::npos);
}

TEST_F(NodeFileNamesTest, AttributeRuleOfNodesIgnoresTag) {
    JtkAssembly* node = JtkEntityFactory::createAssembly("NODE");
    set_file_name_from_attributes(&b.block, add_detail({{"TAG", "T"}}), node);
    EXPECT_EQ(file_name(node), "<none>");
    set_file_name_from_attributes(&b.block, add_detail({{"MPARTNAME", "m"}, {"TAG", "T"}}), node);
    EXPECT_EQ(file_name(node), "./m.jt");
    setenv("EAI_TESS_PATH", "/t", 1);
    set_file_name_from_attributes(&b.block, add_detail({{"EXT_REF_PART", "x/y/gear.prt"}}), node);
    EXPECT_EQ(file_name(node), "/t/x/y/gear.jt");
}

TEST_F(NodeFileNamesTest, NonUtf8PartNameIsReported) {
    JtkPart* part = JtkEntityFactory::createPart("P\xFF", 0);
    setJtFilename(&b.block, add_detail({{"TAG", "T"}}), "P", part, nullptr);
    EXPECT_NE(written().find("Name of part is NOT UTF8 encoded"), std::string::npos);
}

TEST_F(NodeFileNamesTest, HybridJtReferenceIsNamedAfterItsFileAndTabled) {
    run_options.hybrid_jt = 1;
    JtkPartTable* hybrid = JtkEntityFactory::createPartTable();
    JtkPart* part = JtkEntityFactory::createPart("NODE", 0);
    setJtFilename(&b.block, add_detail({{"REFASSYNAME", "c:/jt/pump.jt"}, {"REFASSYTYPE", "jt"}}), "NODE", part,
                  hybrid);
    EXPECT_EQ(part->name().str(), "pump");
    EXPECT_EQ(file_name(part), "c:/jt/pump.jt");
    EXPECT_EQ(hybrid->numParts(), 1);
    EXPECT_NE(written().find("    Add to Hybrid Table - [NODE]"), std::string::npos);

    // Not a JT reference: the file name only, nothing tabled.
    JtkPart* other = JtkEntityFactory::createPart("OTHER", 0);
    setJtFilename(&b.block, add_detail({{"REFASSYNAME", "c:/m/valve.model"}}), "OTHER", other, hybrid);
    EXPECT_EQ(other->name().str(), "OTHER");
    EXPECT_EQ(file_name(other), "c:/m/valve.model");
    EXPECT_EQ(hybrid->numParts(), 1);

    // Without a reference: reported, nothing set.
    JtkPart* bare = JtkEntityFactory::createPart("BARE", 0);
    const int32_t bare_detail = add_detail({{"REFASSYTYPE", "jt"}});
    setJtFilename(&b.block, bare_detail, "BARE", bare, hybrid);
    EXPECT_EQ(file_name(bare), "<none>");
    EXPECT_NE(written().find("Expected REFASSYNAME in GCO ID [" + std::to_string(bare_detail) + "]"),
              std::string::npos);
}

TEST_F(NodeFileNamesTest, AssemblyScriptNamesPartsBesideOrUnderTheOutput) {
    KW_IN_OWN_PROCESS({
        JtkPart* part = JtkEntityFactory::createPart("P1", 0);
        output_jt_path = "out/asm.jt";
        // No script: the rule does not apply.
        EXPECT_EQ(set_script_part_file_name("P1", part), 0);
        PutPartScript* script = PutPartScript::instance(1);
        script->state = PutPartScript::initialisedOK;
        script->per_part = 1;
        EXPECT_EQ(set_script_part_file_name("P1", part), 1);
        EXPECT_EQ(file_name(part), "./asm/P1.jt");
        EXPECT_NE(written().find("Assembly nodes JT part reference name [./asm/P1.jt]"), std::string::npos);
        run_options.plmxml_only = 1;
        EXPECT_EQ(set_script_part_file_name("P1", part), 1);
        EXPECT_EQ(file_name(part), "./P1.jt");
        run_options.plmxml_only = 0;
        script->per_part = 0;
        JtkPart* flat = JtkEntityFactory::createPart("P2", 0);
        EXPECT_EQ(set_script_part_file_name("P2", flat), 1);
        EXPECT_EQ(file_name(flat), "./P2.jt");

        // Structure-only runs try the script first.
        run_options.struct_read = 1;
        JtkPart* leaf = JtkEntityFactory::createPart("P3", 0);
        setJtFilename(&b.block, add_detail({{"TAG", "T"}}), "P3", leaf, nullptr);
        EXPECT_EQ(file_name(leaf), "./P3.jt");
    });
}

TEST_F(NodeFileNamesTest, AssemblyScriptRefusesAMissingOrOverLongNodeName) {
    KW_IN_OWN_PROCESS({
        PutPartScript* script = PutPartScript::instance(1);
        script->state = PutPartScript::initialisedOK;
        JtkPart* part = JtkEntityFactory::createPart("P1", 0);
        EXPECT_EQ(set_script_part_file_name(nullptr, part), 0);
        EXPECT_EQ(set_script_part_file_name("", part), 0);
        const std::string longest(510, 'n');
        const std::string too_long(511, 'n');
        EXPECT_EQ(set_script_part_file_name(too_long.c_str(), part), 0);
        EXPECT_EQ(error_counter, 3);
        EXPECT_EQ(file_name(part), "<none>");
        EXPECT_NE(written().find("Assembly nodes JT part reference name unknown !"), std::string::npos);
        EXPECT_NE(written().find("Assembly nodes JT part name too long ! [" + too_long + "]"), std::string::npos);
        EXPECT_EQ(set_script_part_file_name(longest.c_str(), part), 1);
        EXPECT_EQ(file_name(part), "./" + longest + ".jt");

        // A name refused by the toolkit: a warning, the run goes on.
        JtkPart* other = JtkEntityFactory::createPart("P2", 0);
        EXPECT_EQ(set_script_part_file_name("bad\x02", other), 1);
        EXPECT_EQ(file_name(other), "<none>");
        EXPECT_NE(written().find("NOT SET"), std::string::npos);
    });
}

}  // namespace
