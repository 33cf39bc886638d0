// Helpers of the tests that run the built program: where it lies, and one run
// of it in a directory of its own with its standard output and error kept.
//
// The program lies in <build>/bin/catia4jt; the test output directory is
// <build>/test-output.
#ifndef KW_TESTS_FRONTEND_PROGRAM_RUN_SUPPORT_H
#define KW_TESTS_FRONTEND_PROGRAM_RUN_SUPPORT_H

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "support/catia_model_writer.h"
#include "support/test_output_dir.h"

namespace program_run {

// The build directory, links resolved as the program sees its own path.
inline std::string build_directory() {
    char resolved[PATH_MAX];
    if (!realpath(KW_TEST_OUTPUT_DIR, resolved)) return std::string();
    std::string output = resolved;
    return output.substr(0, output.find_last_of('/'));
}

inline std::string program_path() { return build_directory() + "/bin/catia4jt"; }

// What a run of the program left behind.
struct BinaryRun {
    int exit_status = -1;   // -1 when it did not exit
    std::string output;     // standard output
    std::string errors;     // standard error
};

// How a run is started.
struct RunSettings {
    long file_size_limit = -1;   // >= 0: the largest file the run may write (bytes), SIGXFSZ ignored
    std::vector<std::pair<std::string, std::string>> environment;   // variables set for the run
};

// A run started by start_binary.
struct StartedRun {
    pid_t pid = -1;            // the program's process; -1 when it could not be started
    std::string output_path;   // its standard output
    std::string errors_path;   // its standard error
};

// Starts program with args in working directory dir, with TEMP and TMPDIR set
// to dir and no KW_INST. Standard output and error go to dir/stdout.txt and
// dir/stderr.txt, which are opened before any limit applies.
inline StartedRun start_binary(const std::string& program, const std::vector<std::string>& args,
                               const std::string& dir, const RunSettings& settings = RunSettings()) {
    StartedRun started;
    started.output_path = dir + "/stdout.txt";
    started.errors_path = dir + "/stderr.txt";
    std::vector<char*> argv;
    std::vector<std::string> strings = args;
    strings.insert(strings.begin(), program);
    for (std::string& s : strings) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    started.pid = fork();
    if (started.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(97);
        if (!std::freopen(started.output_path.c_str(), "w", stdout)) _exit(98);
        if (!std::freopen(started.errors_path.c_str(), "w", stderr)) _exit(99);
        unsetenv("KW_INST");
        unsetenv("KWC_PROG_FILE");
        setenv("TEMP", dir.c_str(), 1);
        setenv("TMPDIR", dir.c_str(), 1);
        for (const auto& variable : settings.environment) setenv(variable.first.c_str(), variable.second.c_str(), 1);
        if (settings.file_size_limit >= 0) {
            // A full disk as the program meets it: writes past the limit fail.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{static_cast<rlim_t>(settings.file_size_limit), static_cast<rlim_t>(settings.file_size_limit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(95);
        }
        execv(program.c_str(), argv.data());
        _exit(96);
    }
    return started;
}

// Waits for a started run to end.
inline BinaryRun finish_binary(const StartedRun& started) {
    BinaryRun run;
    int status = 0;
    if (started.pid > 0 && waitpid(started.pid, &status, 0) == started.pid && WIFEXITED(status))
        run.exit_status = WEXITSTATUS(status);
    run.output = config_test::read_file(started.output_path);
    run.errors = config_test::read_file(started.errors_path);
    return run;
}

// Runs program to its end (see start_binary).
inline BinaryRun run_binary(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                            const RunSettings& settings = RunSettings()) {
    return finish_binary(start_binary(program, args, dir, settings));
}

// A test that runs the built program: its path, and a new directory of the
// test's own for the runs.
class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = program_path();
        ASSERT_TRUE(config_test::exists(program)) << program;
        dir = config_test::test_directory();
    }

    // Writes the model as the file name in dir: its path.
    std::string save_model(const std::string& name, const CatiaWriterModel& model) {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(save_catia_file(path, write_catia_model(model)));
        return path;
    }

    std::string program;   // the built program
    std::string dir;       // working and temporary directory of the runs
};

}  // namespace program_run

#endif
