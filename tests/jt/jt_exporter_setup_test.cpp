// Tests of the exporter set-up: the JT configuration file, the run options
// and environment applied to the exporter, and the JT file version.
#include "jt/jt_exporter_setup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "jt/jt_output_test_support.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"
#include "support/test_output_dir.h"

namespace {

// Checks configure_jt_exporter by what it leaves behind: the options and settings read back from
// the exporter, the global structure_mode and the lines of the progress file. A test first sets
// run_options, the environment or a configuration file and then calls configure(), which makes a
// new exporter, so that no option is left over from the call before. Progress text, in contrast,
// adds up within a test, so loops that look for the absence or the exact text of a recurring line
// reopen the progress file per case. The fixture starts and ends the toolkit layer around each
// test and puts the shared state back.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class JtExporterSetupTest : public JtOutputTest {
protected:
    // Both variables are removed first, since the shell that starts the tests may have them set
    // and they would change which options are selected.
    void SetUp() override {
        JtOutputTest::SetUp();
        JtkEntityFactory::init(0, 0, nullptr);
        unsetenv("EAI_SIMPLIFY_OFF");
        unsetenv("KW_XT_BREP_ON");
    }
    // Undoes SetUp in reverse order, with the base class last. The environment and structure_mode
    // belong to the whole process, so a value left here would reach the tests that run later.
    void TearDown() override {
        unsetenv("EAI_SIMPLIFY_OFF");
        unsetenv("KW_XT_BREP_ON");
        structure_mode = JT_STRUCTURE_OTHER;
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }
    // A configuration file with text; run_options.opts names it.
    void use_configuration(const std::string& text) {
        // opts is heap memory released with free, hence the strdup. Freeing a null pointer does
        // nothing, so the first call needs no check. The file name is the same on each call, so a
        // later text replaces the earlier one.
        free(run_options.opts);
        run_options.opts = strdup(write_file(path("jt.config"), text).c_str());
    }
    // A new exporter configured by configure_jt_exporter; its version code.
    int configure() {
        // Kept in exporter_ so that the test can look at its options after the return; the next
        // call replaces it.
        exporter_ = JtkEntityFactory::createCADExporter();
        EXPECT_EQ(configure_jt_exporter(JtkEntityFactory::createConfig(), exporter_), 0);
        int code = 0;
        exporter_->getSetting(JtkJT_VERSION, code);
        return code;
    }
    // Searches the whole progress text, so a line printed by an earlier configure() of the same
    // test is found as well. Checks for absence have to come before the call that prints the line,
    // or after the progress file is reopened.
    bool logged(const std::string& text) const { return written().find(text) != std::string::npos; }

    JtkCADExporter* exporter_ = nullptr;
};

TEST_F(JtExporterSetupTest, VersionNumbersOfTheCodes) {
    // The pairs fit code + 77 from 13 to 18 and code + 81 from 19 to 28: 17 gives 94 and 20 gives
    // 101, with no numbers between 95 and 100. The last four codes lie outside 13 to 28 and give
    // 95, the number of code 18.
    const int codes[][2] = {{13, 90}, {17, 94}, {18, 95}, {19, 100}, {20, 101}, {28, 109},
                            {12, 95}, {29, 95}, {40, 95}, {-1, 95}};
    for (const auto& c : codes) EXPECT_EQ(jt_version_number(c[0]), c[1]) << c[0];
}

// A configuration that sets the JT file version.
std::string version(const std::string& text) {
    return "EAITranslator {\n    jtFileVersion = \"" + text + "\"\n}\n";
}

struct VersionCase {
    const char* what;
    std::string configuration;   // file text; empty: no file
    int requested;               // jtversion
    int extended_pmi;
    int code;                    // version code afterwards
    const char* reset;           // reset line, null when none is printed
};

// The highest of three versions wins: the configured one, the requested one and, with extended
// PMI, 9.5. The reset line is printed only when the configured version is raised. A configured
// 10.3 (code 22) stays with a request for 9.0 and prints nothing, while a configured 9.4 (code 17)
// becomes 18 with extended PMI and prints 95.
TEST_F(JtExporterSetupTest, VersionIsRaisedToTheRequestAndForExtendedPmi) {
    const std::vector<VersionCase> cases = {
        {"defaults", "", 0, 1, 18, "JT File Version Reset [95]"},
        {"9.5 requested, extended PMI off, default 9.0", version("9.0"), 95, 0, 18, "JT File Version Reset [95]"},
        {"10.1 requested", "", 101, 1, 20, "JT File Version Reset [101]"},
        {"10.9 requested", "", 109, 0, 28, "JT File Version Reset [109]"},
        {"9.0 requested below the configured 10.3", version("10.3"), 90, 1, 22, nullptr},
        {"nothing requested, configured 9.4, extended PMI off", version("9.4"), 0, 0, 17, nullptr},
        {"nothing requested, configured 9.4, extended PMI", version("9.4"), 0, 1, 18, "JT File Version Reset [95]"},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a new progress file the reset line of an earlier case would still be found, and
        // the cases that expect none would fail.
        progress_.close();
        ASSERT_TRUE(progress_.open("jt_exporter_setup_"));
        free(run_options.opts);
        // Null means that no file is named, which is what a case with an empty configuration
        // needs. It also keeps use_configuration from freeing the old pointer a second time.
        run_options.opts = nullptr;
        if (!c.configuration.empty()) use_configuration(c.configuration);
        run_options.jtversion = c.requested;
        run_options.extended_pmi = c.extended_pmi;
        EXPECT_EQ(configure(), c.code);
        EXPECT_EQ(logged("JT File Version Reset"), c.reset != nullptr);
        if (c.reset) {
            EXPECT_TRUE(logged(c.reset));
        }
    }
}

TEST_F(JtExporterSetupTest, InvalidVersionRequestIsReportedAndCountsAsNine) {
    // 97 falls into the gap between 95 and 100. The request is reported as ignored, yet it still
    // counts as 9.0 (code 13) and so raises the configured 8.1.
    run_options.jtversion = 97;
    run_options.extended_pmi = 0;
    use_configuration(version("8.1"));
    EXPECT_EQ(configure(), 13);
    EXPECT_TRUE(logged("Invalid JT version number supplied (97) - ignored"));
    // The line shows 95 although 8.1 is configured, in step with jt_version_number, which gives 95
    // for a code below 13.
    EXPECT_TRUE(logged("JT File Version [95]"));
    EXPECT_TRUE(logged("JT File Version Reset [90]"));

    // The direct neighbours of the two valid runs, 90 to 95 and 100 to 109, and one number far
    // above them.
    const int bad[] = {89, 96, 99, 110, 990};
    for (int requested : bad) {
        EXPECT_EQ(jt_version_code_of_request(requested), 13) << requested;
        EXPECT_TRUE(logged("Invalid JT version number supplied (" + std::to_string(requested) + ") - ignored"));
    }
    // Zero and negative requests give code 13 too; no message is checked for them.
    EXPECT_EQ(jt_version_code_of_request(0), 13);
    EXPECT_EQ(jt_version_code_of_request(-5), 13);
}

TEST_F(JtExporterSetupTest, ConfigurationFileSetsTheStructureMode) {
    // The two structures with a mode of their own come first, so the three after them pass only if
    // configure_jt_exporter sets structure_mode back to JT_STRUCTURE_OTHER.
    const std::pair<const char*, int> modes[] = {{"PER_PART", JT_STRUCTURE_PER_PART},
                                                 {"FULL_SHATTER", JT_STRUCTURE_FULL_SHATTER},
                                                 {"MONOLITHIC", JT_STRUCTURE_OTHER},
                                                 {"PER_NODE", JT_STRUCTURE_OTHER},
                                                 {"CUSTOM", JT_STRUCTURE_OTHER}};
    // Exporter option codes in the order of modes. They tell MONOLITHIC, PER_NODE and CUSTOM
    // apart, which structure_mode does not. A new mode needs an entry at the same place in both
    // arrays.
    const int codes[] = {4, 6, 7, 5, 8};
    int i = 0;
    for (const auto& m : modes) {
        // The working copy the front end writes: the exporter block first, with
        // the translator's own output directory in it.
        use_configuration("\nEAITranslator {\n    OutputDirectory = /tmp\n    structureOption = \"" +
                          std::string(m.first) + "\"\n}\n\n");
        configure();
        EXPECT_EQ(structure_mode, m.second) << m.first;
        EXPECT_TRUE(exporter_->isOptionSelected(codes[i++])) << m.first;
        EXPECT_FALSE(logged("JT configuration file")) << m.first;
    }
}

// Every exporter setting that the shipped configuration documents, set to a
// value other than its default in a copy of that file, reaches the exporter.
TEST_F(JtExporterSetupTest, EverySettingTheShippedConfigurationDocumentsReachesTheExporter) {
    // The group decides how the effect is read back. A nonzero group goes to getSetting and its
    // value is compared with code. With group 0, code is an index into the two numbers of
    // getBodyTessellation, and number is the value expected there.
    struct Effect {
        const char* value;   // the value set
        int group;           // exporter setting group; 0: a tessellation number
        int code;            // its value afterwards; for a number, 0 the chordal deviation, 1 the angle
        double number = 0;   // a tessellation number afterwards
    };
    // Keyed by the setting's name as the shipped file spells it. The test compares this map with
    // the file in both directions, so a setting added to or removed from one of them has to be
    // changed in the other.
    const std::map<std::string, Effect> effects = {
        {"structureOption", {"\"FULL_SHATTER\"", JtkSTRUCTURE, JtkFULL_SHATTER}},
        {"writeWhichFiles", {"\"PARTS_ONLY\"", JtkWHAT_TO_WRITE, 2}},
        {"singlePartsNoAssem", {"true", JtkSINGLE_PART, 41}},
        {"autoNameSanitize", {"true", JtkNAME_SANITIZE, 45}},
        {"jtFileVersion", {"\"10.2\"", JtkJT_VERSION, 21}},
        {"chordalDeviation", {"0.0002", 0, 0, 0.0002}},
        {"angularTolerance", {"0.2", 0, 1, 0.2}},
    };
    // A file that cannot be read gives an empty text. The assertions on begin and end then stop
    // the test before substr is called with npos, which would throw.
    const std::string shipped = read_text(std::string(KW_TEST_OUTPUT_DIR) + "/../etc/tess.config");
    const size_t begin = shipped.find("EAITranslator {");
    // The block ends at the first closing brace that starts a line; an indented brace does not end
    // it.
    const size_t end = shipped.find("\n}", begin);
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // The settings the block documents, as "# name = default" lines.
    std::vector<std::string> documented;
    std::istringstream block(shipped.substr(begin, end - begin));
    for (std::string line; std::getline(block, line);) {
        const size_t hash = line.find("# ");
        const size_t eq = line.find(" = ");
        // Keeps lines with a hash and blank ahead of the equals sign. For "    #
        // singlePartsNoAssem = false", hash is 4 and eq is 24, so the name is the 18 characters
        // from position 6.
        if (hash == std::string::npos || eq == std::string::npos || eq < hash) continue;
        const std::string name = line.substr(hash + 2, eq - hash - 2);
        // A name with a blank in it is taken for a sentence that happens to hold an equals sign,
        // not for a setting.
        if (name.find(' ') == std::string::npos) documented.push_back(name);
    }
    ASSERT_FALSE(documented.empty());
    for (const std::string& name : documented) {
        SCOPED_TRACE(name);
        if (name == "OutputDirectory") continue;   // the translator's own (the front end's tests)
        auto effect = effects.find(name);
        ASSERT_NE(effect, effects.end()) << "a documented setting without a test of its effect";
        std::string text = shipped;
        // Replaces the text from the hash to the end of the line, which turns the documented
        // default into an active setting. The indentation, the line end and the other settings
        // stay as shipped, so this one setting is the only change.
        const size_t at = text.find("# " + name + " = ");
        text.replace(at, text.find('\n', at) - at, name + " = " + effect->second.value);
        progress_.close();
        ASSERT_TRUE(progress_.open("jt_exporter_setup_"));
        use_configuration(text);
        run_options.extended_pmi = 0;
        configure();
        if (effect->second.group == 0) {
            // Neither start value is an expected number, so a getter that writes nothing fails the
            // comparison.
            double numbers[2] = {-1, -1};
            exporter_->getBodyTessellation(numbers[0], numbers[1]);
            EXPECT_DOUBLE_EQ(numbers[effect->second.code], effect->second.number);
        } else {
            int value = -1;
            exporter_->getSetting(effect->second.group, value);
            EXPECT_EQ(value, effect->second.code);
        }
        EXPECT_FALSE(logged("JT configuration file"));
    }
    // The other direction: an effect whose setting has gone from the shipped file fails here,
    // while the loop above catches a documented setting without an effect.
    for (const auto& e : effects)
        EXPECT_NE(std::find(documented.begin(), documented.end(), e.first), documented.end())
            << e.first << " is not documented in the shipped configuration";
}

// A missing file and a directory behave alike: no message about the configuration file, and the
// version code 18 that the defaults give without any file.
TEST_F(JtExporterSetupTest, UnreadableConfigurationIsPassedOver) {
    run_options.opts = strdup(path("missing.config").c_str());
    EXPECT_EQ(configure(), 18);
    EXPECT_FALSE(logged("JT configuration file"));

    free(run_options.opts);
    run_options.opts = strdup(dir_.c_str());   // a directory
    EXPECT_EQ(configure(), 18);
    EXPECT_FALSE(logged("JT configuration file"));
}

TEST_F(JtExporterSetupTest, FaultsOfTheConfigurationAreWarningsNamingTheUsersFileAndLine) {
    // The working copy keeps the line numbers of the configuration file that
    // the run reports as its own; the warnings name that file.
    free(run_options.opts_config);
    run_options.opts_config = strdup("/home/user/tess.config");
    use_configuration("\n\nEAITranslator {\n    structureOption = \"SIDEWAYS\"\n    colour = red\n"
                      "    writeWhichFiles = ASSEMBLY_ONLY\n}\nFilter {\n    MetadataKey = \"x\"\n}\n"
                      "Extras {\n}\n");
    configure();
    EXPECT_TRUE(logged("JT configuration file /home/user/tess.config line 4 : structureOption = \"SIDEWAYS\" is not "
                       "one of MONOLITHIC, PER_PART, PER_NODE, FULL_SHATTER, CUSTOM; the default MONOLITHIC stays"));
    EXPECT_TRUE(logged("JT configuration file /home/user/tess.config line 5 : unknown setting \"colour\""));
    EXPECT_TRUE(logged("JT configuration file /home/user/tess.config line 11 : unknown block \"Extras\""));
    // Filter is a block that the reader accepts, so it must not be named in any message, unlike
    // Extras.
    EXPECT_FALSE(logged("Filter"));
    // The rest of the file applies.
    EXPECT_TRUE(exporter_->isOptionSelected(1));
    // The refused structureOption leaves the default structure in place, although writeWhichFiles,
    // two lines further down, has taken effect.
    EXPECT_EQ(structure_mode, JT_STRUCTURE_OTHER);
    free(run_options.opts_config);
    run_options.opts_config = nullptr;
}

TEST_F(JtExporterSetupTest, StructureOnlyRunsSelectCustomAssemblyOutput) {
    // Selects option 8, the code of CUSTOM in the structure test, and option 1, which
    // writeWhichFiles = ASSEMBLY_ONLY selects as well.
    run_options.struct_read = 1;
    configure();
    for (int code : {8, 1, 40}) EXPECT_TRUE(exporter_->isOptionSelected(code)) << code;
    // With sub-assembly files wanted too, struct_read no longer selects the two options. The
    // exporter is new, so their absence is not affected by the first call.
    run_options.wr_sub_assy = 1;
    configure();
    // 40 is the exporter's default; the other two are left as they were.
    for (int code : {8, 1}) EXPECT_FALSE(exporter_->isOptionSelected(code)) << code;
    EXPECT_TRUE(logged("Ensure Sub assembly JT files are created"));
}

TEST_F(JtExporterSetupTest, EnvironmentAndBrepModeSelectTheirOptions) {
    configure();
    for (int code : {48, 46, 57, 11}) EXPECT_FALSE(exporter_->isOptionSelected(code)) << code;
    EXPECT_TRUE(logged("BORVANE XT BREP Output Enabled"));
    EXPECT_FALSE(logged("Switching LOD Simplification OFF"));

    // An empty value is enough, because it is the presence of the variable that counts; only
    // unsetenv switches it off again.
    setenv("EAI_SIMPLIFY_OFF", "", 1);
    run_options.jt_brep = 1;
    configure();
    for (int code : {48, 46, 57, 11}) EXPECT_TRUE(exporter_->isOptionSelected(code)) << code;
    EXPECT_TRUE(logged("Switching LOD Simplification OFF"));
    EXPECT_TRUE(logged("XT BREP Output Enabled\n"));

    // With jt_brep back at 0, the environment variable alone has to select option 57.
    run_options.jt_brep = 0;
    setenv("KW_XT_BREP_ON", "1", 1);
    configure();
    EXPECT_TRUE(exporter_->isOptionSelected(57));
}

TEST_F(JtExporterSetupTest, RaisedVersionIsWrittenAsJt81WithAnInformationFault) {
    // The request changes the exporter's version setting to code 20, but the file written still
    // says 8.1. The export succeeds and reports the difference as information, not as an error.
    run_options.jtversion = 101;
    ASSERT_EQ(configure(), 20);
    JtkPart* part = JtkEntityFactory::createPart("P", 0);
    exporter_->setOutputPath(JtkString(dir_.c_str()));
    JtkEntityList* faults = nullptr;
    ASSERT_EQ(exporter_->exportJt(part, faults), 1);
    bool version_fault = false;
    // The list pointer may still be null after the export, hence the test in the loop condition;
    // version_fault then stays false and the check below fails.
    for (int i = 0; faults && i < faults->numEntities(); ++i) {
        const JtkFault* fault = static_cast<const JtkFault*>(faults->getEntity(i));
        if (fault->getCode() == JtkFAULT_VERSION_WRITTEN_AS_81) {
            version_fault = true;
            EXPECT_EQ(fault->getSeverity(), JtkFAULT_INFO);
        }
    }
    EXPECT_TRUE(version_fault);
    ASSERT_FALSE(exporter_->writtenFiles().empty());
    jtread::File file;
    ASSERT_EQ(jtread::readFile(exporter_->writtenFiles().front(), file), "");
    // Compares only the first 11 characters, the length of "Version 8.1", as the header text may
    // go on after the number.
    EXPECT_EQ(file.versionText.compare(0, 11, "Version 8.1"), 0) << file.versionText;
}

}  // namespace
