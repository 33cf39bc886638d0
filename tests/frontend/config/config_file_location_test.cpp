// Eai_ConfigFile: the order of the search (command line, working directory,
// its etc, the program's install directory's etc, KW_INST/etc) and the
// messages of each step.
#include "frontend/config/config_file_location.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/containers/text_string.h"
#include "base/run_options.h"
#include "config_test_support.h"

using config_test::CwdGuard;
using config_test::EnvGuard;
using config_test::lines_of;
using config_test::ProgramPathGuard;

namespace {

// Each test builds a small tree of work, inst and prog directories, points the working directory,
// KW_INST and the program's path into it, and constructs an Eai_ConfigFile. The constructor does
// the whole search: it takes the argument count and array and the name to look for, writes the
// path found into the TextString, and keeps its messages for lines_of. The guards must therefore
// be alive before the locator is built; changing the surroundings afterwards has no effect on the
// result. Paths and messages are compared as exact text.
class ConfigFileLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // run_options is shared by the whole test program, so a test starts from reset values and
        // not from what an earlier one left behind.
        reset_run_control_options(run_options);
        dir_ = config_test::test_directory();
        work_ = dir_ + "/work";
        install_ = dir_ + "/inst";
        program_ = dir_ + "/prog";
        config_test::make_dir(work_);
        config_test::make_dir(work_ + "/etc");
        config_test::make_dir(install_);
        config_test::make_dir(install_ + "/etc");
        // bin and etc stand side by side because the install directory is the parent of the
        // program's bin: the path prog/bin/catia4jt gives prog, and the search then looks in
        // prog/etc. The program file itself is never created; only its path matters.
        config_test::make_dir(program_);
        config_test::make_dir(program_ + "/bin");
        config_test::make_dir(program_ + "/etc");
        program_path_ = std::make_unique<ProgramPathGuard>(program_ + "/bin/catia4jt");
    }
    void TearDown() override { program_path_.reset(); }
    std::string dir_;      // the test's directory
    std::string work_;     // working directory of the search
    std::string install_;  // KW_INST of the search
    std::string program_;  // the program's install directory (the program is in its bin)
    // Held by pointer because the guard is built from program_, which has no value until SetUp has
    // run. As a member it covers the whole test body.
    std::unique_ptr<ProgramPathGuard> program_path_;
};

// Which files exist before a search, and which one it must find.
struct LocationCase {
    const char* name;                // what the case shows
    std::vector<std::string> files;  // files made, relative to the test directory
    bool install_set;                // KW_INST set to the test's inst directory
    const char* search_name;         // name searched
    const char* expected;            // file found, relative to the test directory; "" none
};

// A row also creates files in places of lower rank, so a pass shows the order and not just that a
// place is searched. The first row has three candidates and must give work/tess.config. Inside one
// directory the search name comes before tess.config: with work/tess.config and work/CATIA4
// present, a search for CATIA4 gives work/CATIA4. The last row searches "etc", which exists in
// work only as a directory and so must not be found.
TEST_F(ConfigFileLocationTest, SearchOrder) {
    const LocationCase cases[] = {
        {"working directory first",
         {"work/tess.config", "work/etc/tess.config", "inst/etc/tess.config"},
         true,
         "tess.config",
         "work/tess.config"},
        {"then its etc",
         {"work/etc/tess.config", "inst/etc/tess.config"},
         true,
         "tess.config",
         "work/etc/tess.config"},
        {"then the program's install directory",
         {"prog/etc/tess.config", "inst/etc/tess.config"},
         true,
         "tess.config",
         "prog/etc/tess.config"},
        {"then KW_INST/etc", {"inst/etc/tess.config"}, true, "tess.config", "inst/etc/tess.config"},
        {"KW_INST unset finds nothing", {"inst/etc/tess.config"}, false, "tess.config", ""},
        {"the install directory without KW_INST", {"prog/etc/tess.config"}, false, "tess.config",
         "prog/etc/tess.config"},
        {"search name in the install directory", {"prog/etc/CATIA4", "inst/etc/CATIA4"}, true, "CATIA4",
         "prog/etc/CATIA4"},
        {"search name before tess.config",
         {"work/tess.config", "work/CATIA4"},
         false,
         "CATIA4",
         "work/CATIA4"},
        {"tess.config after the search name", {"work/tess.config"}, false, "CATIA4", "work/tess.config"},
        {"search name in etc", {"work/etc/CATIA4", "inst/etc/CATIA4"}, true, "CATIA4", "work/etc/CATIA4"},
        {"a directory is not a file", {}, false, "etc", ""},
    };
    for (const LocationCase& c : cases) {
        // The rows share one tree, so files of earlier rows must go first: a leftover
        // work/tess.config from the first row would win in the second, which expects
        // work/etc/tess.config. The list has to name each file that a row can create. Removing a
        // file that isn't there merely fails, and the result is ignored.
        for (const char* stale : {"work/tess.config", "work/etc/tess.config", "inst/etc/tess.config",
                                  "prog/etc/tess.config", "work/CATIA4", "work/etc/CATIA4",
                                  "inst/etc/CATIA4", "prog/etc/CATIA4"}) {
            std::remove((dir_ + "/" + stale).c_str());
        }
        for (const std::string& file : c.files)
            config_test::write_file(dir_ + "/" + file, "EAITranslator {\n}\n");
        CwdGuard cwd(work_);
        EnvGuard inst("KW_INST", c.install_set ? install_.c_str() : nullptr);
        const char* argv[] = {"catia4jt", "a.model", "out"};
        TextString result;
        Eai_ConfigFile locator(3, argv, c.search_name, result);
        // Results are absolute paths, so the expected name gets the test directory in front. An
        // expected "" stays empty and is not turned into the directory itself.
        std::string expected = c.expected[0] ? dir_ + "/" + c.expected : "";
        // The text pointer of a result that was never filled may be null, and building a
        // std::string from null is undefined, hence the fallback to "".
        EXPECT_EQ(std::string(result.c_str() ? result.c_str() : ""), expected) << c.name;
    }
}

// The first option that has a value ends the scan: "-z first -config second" gives first. The
// value is taken as it stands, so "/no/such/file" is returned although it doesn't exist, and
// "-config -z x" gives "-z". The work/tess.config made here is what the search falls back to when
// the arguments give nothing.
TEST_F(ConfigFileLocationTest, CommandLineOptionWinsAndIsNotTested) {
    config_test::write_file(work_ + "/tess.config", "EAITranslator {\n}\n");
    CwdGuard cwd(work_);
    struct ArgCase {
        std::vector<const char*> argv;   // the run's arguments
        const char* expected;            // the result
        std::vector<std::string> lines;  // logger lines
    };
    const ArgCase cases[] = {
        {{"catia4jt", "a.model", "-config", "/no/such/file"}, "/no/such/file", {}},
        {{"catia4jt", "-z", "first", "-config", "second"}, "first", {}},
        {{"catia4jt", "-config", "-z", "x"}, "-z", {}},
        // Options are case-sensitive.
        {{"catia4jt", "-CONFIG", "x"}, "", {}},
        // An option as the last argument is an error and the scan goes on.
        {{"catia4jt", "a.model", "-config"},
         "",
         {"ERROR : config <file> option specified with no file value \n"}},
    };
    for (const ArgCase& c : cases) {
        TextString result;
        // The vector holds no null entry after its last argument, so the count alone bounds the
        // scan.
        Eai_ConfigFile locator(static_cast<int32_t>(c.argv.size()), c.argv.data(), "tess.config", result);
        if (c.expected[0]) {
            EXPECT_STREQ(result.c_str(), c.expected);
            EXPECT_EQ(lines_of(locator), c.lines);
        } else {
            // Nothing on the command line: the working directory's file is found.
            EXPECT_EQ(std::string(result.c_str()), work_ + "/tess.config");
            std::vector<std::string> lines = lines_of(locator);
            // The line that reports an empty command line follows the case's own errors, hence the
            // + 1. The assertion stops the test before the loop and the index below could run past
            // the vector. Later lines, from the directory search, are not compared.
            ASSERT_GE(lines.size(), c.lines.size() + 1);
            for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(lines[i], c.lines[i]);
            EXPECT_EQ(lines[c.lines.size()], "INFO : No config file found on command line \n");
        }
    }
    // "-z" without a value, then "-config" with one, takes that file.
    const char* argv[] = {"catia4jt", "-z", "-config"};
    TextString result;
    // The count of 2 makes "-z" the last argument of this run. The third array entry lies outside
    // it, so "-z" gets the error for a missing value.
    Eai_ConfigFile locator(2, argv, "tess.config", result);
    EXPECT_EQ(lines_of(locator)[0], "ERROR : config <file> option specified with no file value \n");
}

// Each directory is tried with the search name first and tess.config second, giving two lines per
// directory. The program contributes an extra line that shows prog, without the bin part of its
// path. One line for the command line, four for work, three for the program and two for KW_INST
// make ten.
TEST_F(ConfigFileLocationTest, NothingFoundRecordsEveryPlaceSearched) {
    CwdGuard cwd(work_);
    EnvGuard inst("KW_INST", install_.c_str());
    const char* argv[] = {"catia4jt"};
    TextString result;
    Eai_ConfigFile locator(1, argv, "CATIA4", result);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(lines_of(locator), (std::vector<std::string>{
                                     "INFO : No config file found on command line \n",
                                     "INFO : No config file found in : " + work_ + "/CATIA4 \n",
                                     "INFO : No config file found in : " + work_ + "/tess.config \n",
                                     "INFO : No config file found in : " + work_ + "/etc/CATIA4 \n",
                                     "INFO : No config file found in : " + work_ + "/etc/tess.config \n",
                                     "INFO : Install directory of the program : " + program_ + " \n",
                                     "INFO : No config file found in : " + program_ + "/etc/CATIA4 \n",
                                     "INFO : No config file found in : " + program_ + "/etc/tess.config \n",
                                     "INFO : No config file found in : " + install_ + "/etc/CATIA4 \n",
                                     "INFO : No config file found in : " + install_ + "/etc/tess.config \n",
                                 }));
}

TEST_F(ConfigFileLocationTest, InstallDirectoryMessagesAndForms) {
    CwdGuard cwd(work_);
    // An empty KW_INST counts as unset, just as a missing one does. The locator is built with a
    // count of 0 and a null array, which it must accept as a run without arguments.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        EnvGuard inst("KW_INST", value);
        TextString result;
        Eai_ConfigFile locator(0, nullptr, "tess.config", result);
        EXPECT_TRUE(result.isEmpty());
        std::vector<std::string> lines = lines_of(locator);
        // The sizes are unsigned, so size() - 2 would wrap round to a huge index on a shorter
        // vector. The two lines are counted from the end because they are the last step of the
        // search.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "INFO : KW_INST (environment variable) has not been set : \n");
        EXPECT_EQ(lines[lines.size() - 1],
                  "INFO : If set then KW_INST\\etc is search for configuration files. \n");
    }
    // A KW_INST that ends in a separator gets no second one.
    config_test::write_file(install_ + "/etc/tess.config", "EAITranslator {\n}\n");
    std::string with_slash = install_ + "/";
    EnvGuard inst("KW_INST", with_slash.c_str());
    TextString result;
    Eai_ConfigFile locator(0, nullptr, "tess.config", result);
    EXPECT_EQ(std::string(result.c_str()), install_ + "/etc/tess.config");
}

TEST_F(ConfigFileLocationTest, ProgramWithoutKnownPathGoesOnToKwInst) {
    // Without the program's path there is no install directory and no line
    // for it; KW_INST is searched next.
    ProgramPathGuard unknown("");
    CwdGuard cwd(work_);
    // This file is bait: it would be found in prog/etc if the program's path were still known, and
    // the result would not be empty.
    config_test::write_file(program_ + "/etc/tess.config", "EAITranslator {\n}\n");
    EnvGuard inst("KW_INST", nullptr);
    const char* argv[] = {"catia4jt"};
    TextString result;
    Eai_ConfigFile locator(1, argv, "tess.config", result);
    EXPECT_TRUE(result.isEmpty());
    std::vector<std::string> lines = lines_of(locator);
    // Seven lines: one for the command line, two each for work and work/etc, and two for the unset
    // KW_INST. Two lines per directory appear even though the search name is itself tess.config.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], "INFO : No config file found in : " + work_ + "/etc/tess.config \n");
    EXPECT_EQ(lines[5], "INFO : KW_INST (environment variable) has not been set : \n");
}

TEST_F(ConfigFileLocationTest, NullSearchNameIsAnError) {
    TextString result;
    Eai_ConfigFile locator(0, nullptr, "tess.config", result);
    TextString directory(work_.c_str());
    directory.append("/");
    // The constructor has already searched and left its messages, so they are dropped to leave
    // only what the direct call below records.
    locator.messages.clear();
    EXPECT_EQ(locator.searchDirectory(directory, nullptr, result), 0);
    EXPECT_EQ(lines_of(locator),
              std::vector<std::string>{"ERROR : Eai_ConfigFile::searchDirectory, null searchName ptr \n"});
}

}  // namespace
