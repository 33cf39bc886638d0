// The assembly-writer script end to end: an assembly translated by the built
// program with -writeAssemblyScript writes the assembly JT file and a sh
// script with one translator command per leaf part; with
// -autoRunAssemblyScript the script runs the program once per part and every
// part JT file opens in the in-tree JT reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/bracket_model.h"
#include "support/catia_assembly_writer.h"
#include "support/jt_reader.h"

namespace {

using config_test::exists;
using config_test::read_file;
using config_test::write_file;
using program_run::BinaryRun;
using program_run::run_binary;

// The setting the script options are accepted with: SetUp() writes it as tess.config for every
// test here, and the last test replaces it with "ALL" to make the run stop.
const char* const kAssemblyConfig =
    "EAITranslator\n{\n    writeWhichFiles = \"ASSEMBLY_ONLY\"\n    structureOption = \"PER_PART\"\n}\n";

// Tests call the helpers in a fixed order: model() writes the part files, assembly() takes their
// paths, and translate() takes the path of the assembly. Everything is written below dir, so the
// expected commands can be spelled out with full paths.
class AssemblyScriptOutput : public program_run::ProgramRunTest {
protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        write_file(dir + "/tess.config", kAssemblyConfig);
        // Both outputs that translate() names, the assembly JT file and the script, lie in this
        // directory.
        config_test::make_dir(dir + "/out");
    }
    // A model file named name in dir, in the given unit.
    std::string model(const std::string& name, double unit) {
        CatiaWriterModel m = sample_bracket_model();
        m.unit = unit;
        const std::string path = dir + "/" + name;
        // EXPECT, not ASSERT: a gtest ASSERT needs a function returning void. After a failed save
        // the path is still returned and the test goes on with the failure recorded.
        EXPECT_TRUE(save_catia_file(path, write_catia_model(m)));
        return path;
    }
    // An assembly file assy.asm placing each (product, model file).
    // mirrored: the indexes of the occurrences placed with x negated.
    std::string assembly(const std::vector<std::pair<std::string, std::string>>& parts,
                         const std::vector<size_t>& mirrored = {}) {
        CatiaAssemblyFile file;
        double x = 0;
        for (const auto& p : parts) {
            CatiaAssemblyOccurrence o;
            // The number counts occurrences over the whole assembly, from 1, not per product:
            // PLATE, NUT, BOLT become PLATE.1, NUT.2, BOLT.3, and a bracket placed twice gives
            // BRACKET.1 and BRACKET.2.
            o.instance_name = p.first + "." + std::to_string(file.occurrences.size() + 1);
            o.product_name = p.first;
            o.file_name = p.second;
            // The occurrence is not in the list yet, so the list's size is the zero-based index it
            // will get: {1} mirrors the second one. Moving push_back before this loop would shift
            // the mirror by one.
            for (size_t m : mirrored)
                if (m == file.occurrences.size()) o.rows[0] = -1;
            // Occurrences are set 100 apart along x, at 0, 100, 200, so that no two share a
            // placement.
            o.rows[9] = x;
            x += 100;
            file.occurrences.push_back(o);
        }
        const std::vector<unsigned char> bytes = write_catia_assembly(file);
        const std::string path = dir + "/assy.asm";
        // Built from a range, not from a C string, so zero bytes in the binary assembly do not cut
        // the file short.
        write_file(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    // The script is asked for as assy.bat, but the tests read it as assy.sh in the same directory.
    // The arguments in extra come last, after the fixed ones.
    BinaryRun translate(const std::string& input, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {input, dir + "/out/asm.jt", "-writeAssemblyScript", dir + "/out/assy.bat",
                                         "progress_file", dir + "/progress.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_binary(program, args, dir);
    }
};

TEST_F(AssemblyScriptOutput, TheScriptHoldsOneCommandPerLeafPart) {
    // A unit of 25.4 is what makes the part commands carry -outputunits INCHES, checked below.
    const std::string plate = model("PLATE.model", 25.4);
    const std::string nut = model("NUT.model", 25.4);
    const std::string bolt = model("BOLT.MODEL", 25.4);
    const std::string input = assembly({{"PLATE", plate}, {"NUT", nut}, {"BOLT", bolt}});

    const BinaryRun run = translate(input, {});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    jtread::File assembly_file;
    EXPECT_EQ(jtread::readFile(dir + "/out/asm.jt", assembly_file), "") << run.output << run.errors;
    EXPECT_FALSE(exists(dir + "/out/assy.tmp"));
    const std::string script = read_file(dir + "/out/assy.sh");
    ASSERT_FALSE(script.empty()) << read_file(dir + "/progress.log");
    // The line breaks on both sides pin the whole line, so a count such as 30 cannot pass for 3.
    EXPECT_NE(script.find("\nBORVANE_SUM_PARTS=3\n"), std::string::npos) << script;
    const std::string exe = "'" + program + "'";
    // The part file takes the product name BOLT, with the extension .jt in place of the model's
    // upper-case .MODEL.
    EXPECT_NE(script.find(exe + " '" + bolt + "' -o '" + dir + "/out/asm/BOLT.jt'"), std::string::npos) << script;
    EXPECT_NE(script.find(" -outputunits INCHES "), std::string::npos) << script;
    // The exporter never selects the update of changed parts only, so every
    // part is translated (the up-to-date entries are checked in tests/jt).
    EXPECT_NE(script.find(exe + " '" + nut + "' -o '" + dir + "/out/asm/NUT.jt'"), std::string::npos) << script;
    EXPECT_EQ(script.find("# OMIT : "), std::string::npos) << script;
    EXPECT_NE(script.find(" progress_file '" + dir + "/out/asm/BOLT.jt.log'\n"), std::string::npos) << script;
    // "exit 1\n" is 7 characters, so this compares the very end of the script.
    EXPECT_EQ(script.substr(script.size() - 7), "exit 1\n");
}

TEST_F(AssemblyScriptOutput, AMirroredPlacementIsTheBaseFileUnderItsOwnNameWithTheMirrorOnTheNode) {
    const std::string bracket = model("BRACKET.model", 1.0);
    const std::string input = assembly({{"BRACKET", bracket}, {"BRACKET", bracket}}, {1});
    const BinaryRun run = translate(input, {});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string script = read_file(dir + "/out/assy.sh");
    const size_t section = script.find("# Adding Scale and Mirrored Items.\n");
    ASSERT_NE(section, std::string::npos) << script;
    const std::string alias = "'" + bracket + "' -o '" + dir + "/out/asm/BRACKET-mirrored.jt'";
    EXPECT_GT(script.find(alias), section) << script;
    // The first and last positions differ if the command for the mirrored name is written twice.
    EXPECT_EQ(script.find(alias), script.rfind(alias)) << script;
    EXPECT_NE(script.find("\nBORVANE_SUM_PARTS=2\n"), std::string::npos) << script;
    jtread::File file;
    ASSERT_EQ(jtread::readFile(dir + "/out/asm.jt", file), "");
    // The matrix checks sit inside two filters and would pass unnoticed if no node or transform
    // matched; this flag makes that a failure.
    bool seen = false;   // the mirrored node has a transform
    for (const jtread::Element& e : file.elements) {
        if (file.property(e.id, "JT_PROP_NAME") != "BRACKET-mirrored") continue;
        for (int32_t a : e.attributes) {
            const jtread::Element* t = file.element(a);
            if (!t || t->kind != jtread::Kind::Transform) continue;
            seen = true;
            // The placement as the assembly gave it: x mirrored (the mirror
            // pass took it off the instance, the script's fix put it back).
            const float expected[12] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
            // The second occurrence also stands at x = 100, but that offset is not among the
            // twelve values compared here.
            for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(t->matrix[i], expected[i]) << i;
        }
    }
    EXPECT_TRUE(seen);
}

TEST_F(AssemblyScriptOutput, AutoRunTranslatesEveryPartInARunOfItsOwn) {
    const std::string plate = model("PLATE.model", 1.0);
    const std::string bolt = model("BOLT.MODEL", 1.0);
    const std::string input = assembly({{"PLATE", plate}, {"BOLT", bolt}});

    const BinaryRun run = translate(input, {"-autoRunAssemblyScript"});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("Finished Running Borvane Assembly Writer Script ..."), std::string::npos);
    for (const char* part : {"PLATE", "BOLT"}) {
        const std::string path = dir + "/out/asm/" + part + ".jt";
        jtread::File file;
        EXPECT_EQ(jtread::readFile(path, file), "") << path << "\n" << run.output << run.errors;
        // Each part's run logs beside its own JT file, as in BOLT.jt.log, the name the script
        // passes as progress_file.
        EXPECT_TRUE(exists(path + ".log")) << path;
    }
    jtread::File assembly_file;
    EXPECT_EQ(jtread::readFile(dir + "/out/asm.jt", assembly_file), "");
}

TEST_F(AssemblyScriptOutput, InvalidScriptOptionsStopTheRun) {
    // Overwrites the file SetUp() wrote, so it has to come before translate().
    write_file(dir + "/tess.config", "EAITranslator\n{\n    writeWhichFiles = \"ALL\"\n}\n");
    const std::string plate = model("PLATE.model", 1.0);
    const std::string input = assembly({{"PLATE", plate}});
    const BinaryRun run = translate(input, {});
    EXPECT_NE(run.errors.find("ERROR : Translator Terminated : Invalid -writeAssemblyScript Options"),
              std::string::npos)
        << run.errors;
    // The run must stop before the assembly file is written, not merely report the error.
    EXPECT_FALSE(exists(dir + "/out/asm.jt"));
}

}  // namespace
