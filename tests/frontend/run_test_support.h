// Helpers of the batch, driver and entry tests: a fixture that gives each
// test its own directory as working and temporary directory with the
// configuration search variables cleared and an install directory of its own
// (install/ in the test directory, with no configuration), small input
// files, configuration files and the confirm file of a number.
#ifndef KW_TESTS_FRONTEND_RUN_TEST_SUPPORT_H
#define KW_TESTS_FRONTEND_RUN_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "catia4/model/set_tag_masks.h"
#include "frontend/config/config_test_support.h"
#include "frontend/run_driver.h"
#include "frontend/translate.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace run_test {

using config_test::exists;
using config_test::read_file;
using config_test::write_file;

// Each test runs in a directory of its own (working directory, TEMP and
// TMPDIR), with no configuration search variable set, no fault switched on
// and no confirm number left from an earlier test.
// The lines of text, each without its line feed.
inline std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class RunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = config_test::test_directory();
        for (const char* name : {"KW_TEMP_DIR", "KWC_TEMP_DIR", "KW_TMP_DIR", "TMP", "KW_INST",
                                 "KWC_PROG_FILE", "KW_FEATURE_AUDIT_FILE"})
            env.push_back(std::make_unique<config_test::EnvGuard>(name, nullptr));
        env.push_back(std::make_unique<config_test::EnvGuard>("TEMP", dir.c_str()));
        env.push_back(std::make_unique<config_test::EnvGuard>("TMPDIR", dir.c_str()));
        cwd = std::make_unique<config_test::CwdGuard>(dir);
        program = std::make_unique<config_test::ProgramPathGuard>(path("install/bin/catia4jt"));
        run_options.confirm = 0;
        run_options.noshow = 0;
        reset_assembly_script_state();
        clear_set_tag_masks();
        JtkEntityFactory::setCreationFault(JtkEntityFactory::JtkFAULT_CREATE_NONE);
    }
    void TearDown() override {
        JtkEntityFactory::setCreationFault(JtkEntityFactory::JtkFAULT_CREATE_NONE);
        program.reset();
        cwd.reset();
        env.clear();
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // A configuration file with an "EAITranslator" block (OutputDirectory
    // when output_dir is not empty) and a "Catia4Options" block holding
    // catia_lines.
    std::string write_config(const std::string& name, const std::string& output_dir,
                             const std::string& catia_lines = "") const {
        std::string text = "EAITranslator {\n";
        if (!output_dir.empty()) text += "    OutputDirectory = " + output_dir + "\n";
        text += "}\nCatia4Options {\n" + catia_lines + "}\n";
        write_file(path(name), text);
        return path(name);
    }

    // 600 bytes that are no CATIA file, but a readable header: a model file
    // by kind that cannot be opened.
    std::string write_non_catia(const std::string& name) const {
        write_file(path(name), std::string(600, 'x'));
        return path(name);
    }

    // A session file by its header: "SPOOL" at byte 136.
    std::string write_session(const std::string& name) const {
        std::string bytes(400, '\0');
        bytes.replace(136, 5, "SPOOL");
        write_file(path(name), bytes);
        return path(name);
    }

    // The entries of confirm file number, one per line.
    std::vector<std::string> confirm_lines(int number) const { return text_lines(read_file(confirm_file_path(number))); }

    std::string dir;   // the test's own directory
    std::vector<std::unique_ptr<config_test::EnvGuard>> env;
    std::unique_ptr<config_test::CwdGuard> cwd;
    std::unique_ptr<config_test::ProgramPathGuard> program;
};

// An argument list and its argv form (null-terminated); owns the strings.
struct ArgvView {
    explicit ArgvView(std::vector<std::string> args) : strings(std::move(args)) {
        for (const std::string& a : strings) pointers.push_back(a.c_str());
        pointers.push_back(nullptr);
    }
    ArgvView(const ArgvView&) = delete;
    ArgvView& operator=(const ArgvView&) = delete;
    int argc() const { return static_cast<int>(pointers.size()) - 1; }
    const char* const* argv() const { return pointers.data(); }
    std::vector<std::string> strings;
    std::vector<const char*> pointers;
};

// Replaces every "$D" in text by dir.
inline std::string expand(const std::string& text, const std::string& dir) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == 'D') {
            out += dir;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

inline std::vector<std::string> expand(const std::vector<std::string>& texts, const std::string& dir) {
    std::vector<std::string> out;
    for (const std::string& t : texts) out.push_back(expand(t, dir));
    return out;
}

}  // namespace run_test

#endif
