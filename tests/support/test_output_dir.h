// The directory the tests leave their files in: test-output of the build tree
// whose test program runs. CTest names it to every test in the environment
// variable KW_TEST_OUTPUT_DIR; a test program started by hand,
// <build>/tests/<program>, finds it from its own path. No build tree's path
// is compiled into the tests: the test command's second build links the test
// files that the first build compiled (tests/CMakeLists.txt).
#ifndef KW_TESTS_SUPPORT_TEST_OUTPUT_DIR_H
#define KW_TESTS_SUPPORT_TEST_OUTPUT_DIR_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline const std::string& kw_test_output_dir() {
    static const std::string dir = [] {
        const char* named = std::getenv("KW_TEST_OUTPUT_DIR");
        if (named && *named) return std::string(named);
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error || !program.has_parent_path()) {
            std::fprintf(stderr, "The test output directory is not known: set KW_TEST_OUTPUT_DIR to <build>/test-output\n");
            std::exit(2);
        }
        return (program.parent_path().parent_path() / "test-output").string();
    }();
    return dir;
}

// The directory's path, as the tests use it.
#define KW_TEST_OUTPUT_DIR (kw_test_output_dir().c_str())

#endif
