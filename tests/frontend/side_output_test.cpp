// The side outputs of an assembly translated by the built program: the
// CADID map beside the JT file (its rows, its header once per process, the
// lines a missing occurrence name leaves), and the colour of a coloured
// occurrence as a material bound to its path in the JT file, read back by
// the in-tree reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"

namespace {

using config_test::exists;
using config_test::read_file;
using config_test::write_file;
using program_run::BinaryRun;
using program_run::run_binary;

// A model whose design is named after its file, with nothing but a detail
// PISTON_WS (a point and a line) placed by one space ditto with the
// identifier PISTON, in colour index colour (0 none).
CatiaWriterModel piston_model(int colour = 0) {
    CatiaWriterModel m;
    const int piston = catia_add_workspace(m, {catia_point(1, 2, 3), catia_line({0, 0, 0}, {0, 0, 8})}, "PISTON_WS");
    CatiaWriterEntity placement = catia_space_ditto(piston, {1, 0, 0, 0, 1, 0, 0, 0, 1, 50, 0, 0});
    catia_set_identifier(placement, "PISTON");
    placement.colour = colour;
    m.entities.push_back(placement);
    return m;
}

class SideOutputTest : public program_run::ProgramRunTest {
protected:
    BinaryRun translate(const std::vector<std::string>& args) {
        for (const char* sub : {"/out", "/on", "/off", "/plain"}) std::filesystem::create_directories(dir + sub);
        std::vector<std::string> all = args;
        for (const char* a : {"progress_file", "progress.log"}) all.push_back(a);
        return run_binary(program, all, dir);
    }
    // The names of the root and of the part of a one-part assembly file.
    static void node_names(const jtread::File& f, std::string* root, std::string* part) {
        for (const jtread::Element& e : f.elements) {
            if (e.kind == jtread::Kind::MetaDataNode && root->empty()) *root = f.property(e.id, "JT_PROP_NAME");
            if (e.kind == jtread::Kind::Part && part->empty()) *part = f.property(e.id, "JT_PROP_NAME");
        }
    }
};

TEST_F(SideOutputTest, TheCadidMapPairsTheLeafOccurrenceWithItsChainOfNames) {
    const std::string model = save_model("ENGINE.model", piston_model());
    const BinaryRun run = translate({model, dir + "/out/engine.jt", "cnode", "create_cadid"});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    jtread::File file;
    ASSERT_EQ(jtread::readFile(dir + "/out/engine.jt", file), "");
    std::string root, part;
    node_names(file, &root, &part);
    ASSERT_FALSE(root.empty());
    ASSERT_FALSE(part.empty());

    const std::string text = read_file(dir + "/out/CADID.map");
    const std::regex row("CADID,catiaOccurrenceName\n" + root + "\\.asm;([0-9]+);0;" + part +
                         "\\.part;([0-9]+);([0-9]+):,\"ENGINE,PISTON\"\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, row)) << text;
    // The root is made before the part, and the part carries the ditto's id.
    EXPECT_LT(std::stoi(m[1]), std::stoi(m[2]));
    EXPECT_GT(std::stoi(m[3]), 0);
    EXPECT_NE(run.output.find("Writing CADID File '" + dir + "/out/CADID.map'"), std::string::npos);
}

TEST_F(SideOutputTest, ASecondInputOfTheProcessAppendsItsRowsWithoutHeader) {
    const std::string engine = save_model("ENGINE.model", piston_model());
    const std::string pump = save_model("PUMP.model", piston_model());
    write_file(dir + "/list.txt", engine + "\n" + pump + "\n");
    std::filesystem::create_directories(dir + "/out");
    const BinaryRun run = run_binary(program, {"-l", dir + "/list.txt", "-output_dir", dir + "/out", "cnode",
                                               "create_cadid"},
                                     dir);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    ASSERT_TRUE(exists(dir + "/out/ENGINE.jt"));
    ASSERT_TRUE(exists(dir + "/out/PUMP.jt"));
    const std::string text = read_file(dir + "/out/CADID.map");
    const std::regex rows("CADID,catiaOccurrenceName\n[^\n]*:,\"ENGINE,PISTON\"\n[^\n]*:,\"PUMP,PISTON\"\n");
    EXPECT_TRUE(std::regex_match(text, rows)) << text;
}

TEST_F(SideOutputTest, AMissingOccurrenceAttributeLeavesTheIncompleteDataLinesOnly) {
    const std::string model = save_model("ENGINE.model", piston_model());
    const BinaryRun run = translate({model, dir + "/out/engine.jt", "cnode", "create_cadid", "cadid_attr", "PART_NO"});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_TRUE(exists(dir + "/out/engine.jt"));
    EXPECT_EQ(read_file(dir + "/out/CADID.map"),
              "\nWARNING!! Incomplete Data\nOne or more 'PART_NO' attributes are missing from the assembly\n");
    EXPECT_NE(read_file(dir + "/progress.log").find("Unable to support the 'create_cadid' option"),
              std::string::npos);
}

// Override materials in the file: material elements that no node lists,
// each with the path of its occurrence.
std::vector<std::string> override_paths(const jtread::File& f) {
    std::vector<std::string> paths;
    for (const jtread::Element& e : f.elements) {
        if (e.kind != jtread::Kind::Material || !f.hasProperty(e.id, "MATERIAL_OVERRIDE_PATH")) continue;
        bool listed = false;
        for (const jtread::Element& node : f.elements)
            for (int32_t a : node.attributes) listed = listed || a == e.id;
        paths.push_back((listed ? "listed " : "") + f.property(e.id, "MATERIAL_OVERRIDE_PATH"));
    }
    return paths;
}

TEST_F(SideOutputTest, AColouredOccurrenceGetsAMaterialBoundToItsPathUnlessSwitchedOff) {
    const std::string model = save_model("ENGINE.model", piston_model(3));
    const BinaryRun coloured = translate({model, dir + "/on/engine.jt"});
    ASSERT_EQ(coloured.exit_status, 0) << coloured.errors;
    jtread::File file;
    ASSERT_EQ(jtread::readFile(dir + "/on/engine.jt", file), "");
    std::string root, part;
    node_names(file, &root, &part);
    EXPECT_EQ(override_paths(file), std::vector<std::string>{part});

    const BinaryRun off = translate({model, dir + "/off/engine.jt", "override_colour_off"});
    ASSERT_EQ(off.exit_status, 0) << off.errors;
    jtread::File plain;
    ASSERT_EQ(jtread::readFile(dir + "/off/engine.jt", plain), "");
    EXPECT_TRUE(override_paths(plain).empty());

    // Without a colour on the occurrence nothing is bound.
    const std::string uncoloured = save_model("PLAIN.model", piston_model());
    ASSERT_EQ(translate({uncoloured, dir + "/plain/plain.jt"}).exit_status, 0);
    jtread::File none;
    ASSERT_EQ(jtread::readFile(dir + "/plain/plain.jt", none), "");
    EXPECT_TRUE(override_paths(none).empty());
}

}  // namespace
