// System information: the operating system's name, the program's install
// directory and its modules' paths, from the real program path and from
// stand-ins.
#include "platform/os/system_info.h"
#include "support/test_output_dir.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

TEST(SystemInfo, OperatingSystemNameIsTheUnameName) {
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(operating_system_name(), std::string(names.sysname));
    EXPECT_NE(operating_system_name(), "Windows");
}

struct InstallCase {
    const char* program;    // the program's path
    const char* expected;   // its install directory
};

TEST(SystemInfo, InstallDirectoryIsAboveTheProgramsDirectory) {
    const InstallCase cases[] = {
        {"/opt/kw/bin/catia4jt", "/opt/kw"},
        {"/usr/local/bin/catia4jt", "/usr/local"},
        {"/work/build/bin/catia4jt", "/work/build"},
        {"/bin/catia4jt", "/"},
        {"/catia4jt", "/"},
        {"catia4jt", ""},
        {"", ""},
    };
    for (const InstallCase& c : cases) {
        set_program_path_stand_in(c.program);
        EXPECT_EQ(program_install_directory(), c.expected) << c.program;
    }
    set_program_path_stand_in(nullptr);
}

TEST(SystemInfo, RealInstallDirectoryIsTheBuildDirectoryForATestProgram) {
    // The test programs are in <build>/tests, and the test output directory
    // is <build>/test-output.
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(KW_TEST_OUTPUT_DIR, resolved), nullptr);
    std::string build = resolved;
    build = build.substr(0, build.find_last_of('/'));
    set_program_path_stand_in(nullptr);
    EXPECT_EQ(program_install_directory(), build);
}

TEST(SystemInfo, ModulesLieInTheInstallDirectorysLibCatia4jt) {
    const InstallCase cases[] = {
        {"/opt/kw/bin/catia4jt", "/opt/kw/lib/catia4jt/libm.so"},
        {"/work/build/tests/test_jt", "/work/build/lib/catia4jt/libm.so"},
        {"/bin/catia4jt", "/lib/catia4jt/libm.so"},
        {"/catia4jt", "/lib/catia4jt/libm.so"},
        {"catia4jt", ""},
        {"", ""},
    };
    for (const InstallCase& c : cases) {
        set_program_path_stand_in(c.program);
        EXPECT_EQ(program_module_path("libm.so"), c.expected) << c.program;
    }
    set_program_path_stand_in(nullptr);
    EXPECT_EQ(program_module_path("x.so"), program_install_directory() + "/lib/catia4jt/x.so");
}

}  // namespace
