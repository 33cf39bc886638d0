// The built program itself: run from a working directory that holds no
// configuration, it finds the copy of tess.config that the build puts in
// etc/ beside its bin/, and it prints its errors on standard error and the
// rest on standard output.
//
// The program lies in <build>/bin/catia4jt; the test output directory is
// <build>/test-output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"

namespace {

using config_test::exists;
using config_test::read_file;
using config_test::write_file;

// The build directory, links resolved as the program sees its own path.
std::string build_directory() {
    char resolved[PATH_MAX];
    if (!realpath(KW_TEST_OUTPUT_DIR, resolved)) return std::string();
    std::string output = resolved;
    return output.substr(0, output.find_last_of('/'));
}

// What a run of the program left behind.
struct BinaryRun {
    int exit_status = -1;   // -1 when it did not exit
    std::string output;     // standard output
    std::string errors;     // standard error
};

// Runs program with args in working directory dir, with TEMP and TMPDIR set
// to dir and no KW_INST.
BinaryRun run_binary(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
    BinaryRun run;
    const std::string output_path = dir + "/stdout.txt";
    const std::string errors_path = dir + "/stderr.txt";
    std::vector<char*> argv;
    std::vector<std::string> strings = args;
    strings.insert(strings.begin(), program);
    for (std::string& s : strings) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(97);
        if (!std::freopen(output_path.c_str(), "w", stdout)) _exit(98);
        if (!std::freopen(errors_path.c_str(), "w", stderr)) _exit(99);
        unsetenv("KW_INST");
        unsetenv("KWC_PROG_FILE");
        setenv("TEMP", dir.c_str(), 1);
        setenv("TMPDIR", dir.c_str(), 1);
        execv(program.c_str(), argv.data());
        _exit(96);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    run.output = read_file(output_path);
    run.errors = read_file(errors_path);
    return run;
}

TEST(ProgramBinary, RunsFromAnyDirectoryWithErrorsOnStandardError) {
    const std::string build = build_directory();
    const std::string program = build + "/bin/catia4jt";
    ASSERT_TRUE(exists(program)) << "the program is built into " << program;
    ASSERT_TRUE(exists(build + "/etc/tess.config")) << "the build copies tess.config beside bin/";

    const std::string dir = config_test::test_directory();
    write_file(dir + "/empty.model", "");
    BinaryRun run = run_binary(program, {dir + "/empty.model", dir + "/out", "confirm", "9"}, dir);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.output.find("Using config file (" + build + "/etc/tess.config)"), std::string::npos)
        << run.output << run.errors;
    EXPECT_EQ(run.output.find("No Valid Config File Found"), std::string::npos) << run.output;
    EXPECT_EQ(run.errors,
              "  Error failed to read\n"
              "  Error opening the required CATIA model file\n   " + dir + "/empty.model\n"
              "  The binary file is not a valid CATIA file\n"
              "  Unexpected end of file found\n");
    for (const char* error_line : {"Error failed to read", "Error opening", "not a valid CATIA file"})
        EXPECT_EQ(run.output.find(error_line), std::string::npos) << run.output;
    EXPECT_EQ(read_file(dir + "/kw_confirm9"), "1\n");
}

}  // namespace
