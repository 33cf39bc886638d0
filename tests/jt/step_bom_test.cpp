// Where the STEP BOM route looks for its converter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "jt/step_bom.h"
#include "platform/os/system_info.h"
#include "support/test_dirs.h"

namespace {

// KW_INST names the install directory; unset or empty, the program's own
// install directory is taken, never a path relative to the current one.
TEST(StepBomConverter, InstallDirectoryFromKwInstOrTheProgram) {
    struct Case {
        const char* value;   // null: unset
        bool from_kw_inst;
    };
    for (const Case& c : {Case{"/opt/kwc", true}, Case{"", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("KW_INST", c.value, 1);
        else
            unsetenv("KW_INST");
        bool from = !c.from_kw_inst;
        const std::string install = step_bom_install_directory(&from);
        EXPECT_EQ(from, c.from_kw_inst);
        EXPECT_EQ(install, c.from_kw_inst ? std::string(c.value) : program_install_directory());
        EXPECT_EQ(step_bom_converter_path(install), install + "/bin/qel_stepbom.exe");
    }
    unsetenv("KW_INST");
}

// The temporary GCO file is named by the output's base name without its
// extension, whether the output name has a directory or not (a name without
// one, as "sb.jt" given on the command line, once ended the program with an
// uncaught exception); a taken name gets a unique one beside it.
TEST(StepBomConverter, TemporaryGcoFileIsNamedByTheOutputsBaseName) {
    const std::string temp = fresh_test_dir("step_bom_") + "/";
    EXPECT_EQ(create_step_bom_gco_file(temp, "sb.jt"), temp + "sb.gco");
    EXPECT_EQ(create_step_bom_gco_file(temp, "sub/two.parts.jt"), temp + "two.parts.gco");
    const std::string again = create_step_bom_gco_file(temp, "other/sb.jt");
    EXPECT_NE(again, temp + "sb.gco");
    EXPECT_EQ(again.rfind(temp + "sb_", 0), 0u) << again;
    EXPECT_TRUE(std::filesystem::exists(again));
}

}  // namespace
