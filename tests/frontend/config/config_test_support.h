// Helpers of the configuration tests: fixture files with unique names under
// KW_TEST_OUTPUT_DIR, environment variables, the working directory and the
// program's path set for one test and restored after it, the console
// captured.
#ifndef KW_TESTS_FRONTEND_CONFIG_CONFIG_TEST_SUPPORT_H
#define KW_TESTS_FRONTEND_CONFIG_CONFIG_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/system_info.h"
#include "support/test_files.h"
#include "support/test_output_dir.h"

namespace config_test {

// Directory of the current test: KW_TEST_OUTPUT_DIR/config_<suite>_<test>_<pid>, made new.
inline std::string test_directory() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("config_") + info->test_suite_name() + "_" + info->name() + "_" +
                       std::to_string(static_cast<long>(getpid()));
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    std::string dir = std::string(KW_TEST_OUTPUT_DIR) + "/" + name;
    mkdir(dir.c_str(), 0755);
    return dir;
}

inline void make_dir(const std::string& path) {
    mkdir(path.c_str(), 0755);
}

using ::read_file;
using ::write_file;

inline bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Sets (or, with a null value, unsets) an environment variable until the end of the scope.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvGuard() {
        if (had_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// Changes the working directory until the end of the scope.
class CwdGuard {
public:
    explicit CwdGuard(const std::string& dir) {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer)) old_ = buffer;
        EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
    }
    ~CwdGuard() {
        if (!old_.empty() && chdir(old_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_;
    }
    CwdGuard(const CwdGuard&) = delete;
    CwdGuard& operator=(const CwdGuard&) = delete;

private:
    std::string old_;
};

// Stands in path for the program's path until the end of the scope, so that
// the program's install directory is the one the test chooses (the test
// programs themselves lie in the build directory, beside its etc/).
class ProgramPathGuard {
public:
    explicit ProgramPathGuard(const std::string& path) { set_program_path_stand_in(path.c_str()); }
    ~ProgramPathGuard() { set_program_path_stand_in(nullptr); }
    ProgramPathGuard(const ProgramPathGuard&) = delete;
    ProgramPathGuard& operator=(const ProgramPathGuard&) = delete;
};

// Collected lines of a logger, in order.
template <class Logger>
std::vector<std::string> lines_of(const Logger& log) {
    std::vector<std::string> lines;
    for (auto* node = log.messages.head; node; node = node->next) lines.push_back(node->text);
    return lines;
}

}  // namespace config_test

#endif
