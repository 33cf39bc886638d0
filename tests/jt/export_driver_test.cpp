// Output naming and the program name of the JT export driver's services; the
// services that cannot write a JT file yet report it through write_status.
#include "jt/export_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/run_options.h"
#include "base/run_status.h"
#include "support/own_process.h"

namespace {

// Tests how the export driver names its output and reports an export it cannot write. The fixture
// puts run_options and the two status globals back to known values around each of its tests,
// because the services read and set them as shared state. Most tests walk a table of inputs and
// expected results, the output-name table through output_name. What lasts for the whole process,
// such as the recorded extension and the script instance, makes the order of calls inside those
// tests matter.
class ExportDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        run_options.no_empty_parts = 1;  // kept between runs: back to its initial value
        run_options.cad_extension = 0;
        read_status = 0;
        write_status = 0;
    }
    void TearDown() override { SetUp(); }

    std::string output_name(const char* input) {
        // Starts as a non-null dummy, so the "<null>" result can only come from get_output_name
        // storing null itself. The caller owns the stored name and frees it.
        char* name = reinterpret_cast<char*>(1);
        get_output_name(input, &name);
        std::string result = name ? name : "<null>";
        std::free(name);
        return result;
    }
};

}  // namespace

TEST_F(ExportDriverTest, OutputNameFromInput) {
    struct Case {
        const char* input;
        const char* name;
    };
    // Only the last extension goes, so a.b.model gives a.b. Null and empty input both give an
    // empty name, not a null one.
    const Case cases[] = {
        {"C:\\data\\part1.model", "part1"},
        {"/data/part1.model", "part1"},
        {"part1.model", "part1"},
        {"part1", "part1"},
        {"/data/caf\xc3\xa9.model", "caf\xc3\xa9"},
        {"/data/a.b.model", "a.b"},
        {"", ""},
        {nullptr, ""},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) EXPECT_EQ(output_name(c.input), c.name) << (c.input ? c.input : "null");
    testing::internal::GetCapturedStdout();
}

TEST_F(ExportDriverTest, OutputNameFromOption) {
    // A given output_file comes back whole, with the directory and extension that a name taken
    // from the input would lose.
    run_options.output_file = strdup("/out/given.jt");
    EXPECT_EQ(output_name("/data/part1.model"), "/out/given.jt");
}

TEST_F(ExportDriverTest, CadExtensionOncePerProcess) {
    KW_IN_OWN_PROCESS({
        run_options.cad_extension = 1;
        // qel and gco (any case) are never appended and record nothing.
        EXPECT_EQ(output_name("part1.qel"), "part1");
        EXPECT_EQ(output_name("part1.GCO"), "part1");
        EXPECT_EQ(output_name("C:\\data\\part1.model"), "part1.model");
        // The extension is recorded for the process: later runs get none.
        EXPECT_EQ(output_name("/data/part2.model"), "part2");
    });
}

TEST(ProgramNameTest, LastComponent) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\bin\\tool.exe", "tool.exe"},
        {"tool.exe", "tool.exe"},
        {"C:\\bin\\", "bin"},
        {"/usr/local/bin/catia4jt", "catia4jt"},
        {"./catia4jt", "catia4jt"},
        {"\\\\", "\\\\"},
        {"", ""},
    };
    for (const Case& c : cases) {
        ProgramName program(c.path);
        ASSERT_NE(program.name, nullptr);
        EXPECT_STREQ(program.name, c.name) << c.path;
    }
    ProgramName none(nullptr);
    EXPECT_EQ(none.name, nullptr);
}

TEST_F(ExportDriverTest, ExportWithoutWriterReportsWriteProblem) {
    int32_t status = 0;
    recorded_output_path.clear();  // an earlier export in this program may have set it
    testing::internal::CaptureStdout();
    int result = put_gco_block_dmtk(nullptr, "part", nullptr, nullptr, &status, 0);
    std::string console = testing::internal::GetCapturedStdout();
    // Checked first, as the two equalities below would also hold if all three values were 0.
    EXPECT_NE(write_status, 0);
    EXPECT_EQ(result, write_status);
    EXPECT_EQ(status, write_status);
    EXPECT_TRUE(recorded_output_path.empty());
    EXPECT_NE(console.find("No data written to JT file"), std::string::npos);
}


TEST(SideFileExtension, PlmxmlAndStepBomKeepTheirOwnExtensionsOnly) {
    struct Case {
        const char* extension;
        bool step_bom;
        const char* result;
    };
    // An extension that fits the format is kept in its own spelling, else the format's default
    // replaces it: .stpxz stays for a STEP BOM but becomes .plmxml without one.
    const Case cases[] = {
        {".jt", false, ".plmxml"}, {".xml", false, ".xml"},    {".XML", false, ".XML"},
        {"", false, ".plmxml"},    {".stpxz", false, ".plmxml"}, {".xml", true, ".xml"},
        {".STPXZ", true, ".STPXZ"}, {".stpxz", true, ".stpxz"}, {"", true, ".stpx"},
        {".jt", true, ".stpx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(side_file_extension(c.extension, c.step_bom), c.result) << c.extension << " " << c.step_bom;
}

TEST(PutPartScriptTest, InstanceMadeOnRequest) {
    // Passing 0 only asks for the instance, so this holds only while nothing earlier in the
    // process has passed 1.
    EXPECT_EQ(PutPartScript::instance(0), nullptr);
    PutPartScript* script = PutPartScript::instance(1);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->state, PutPartScript::uninitialised);
    EXPECT_EQ(PutPartScript::instance(0), script);
    EXPECT_EQ(PutPartScript::instance(1), script);
}

