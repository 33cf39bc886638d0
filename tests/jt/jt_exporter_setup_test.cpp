// Tests of the exporter set-up: the JT configuration file, the run options
// and environment applied to the exporter, and the JT file version.
#include "jt/jt_exporter_setup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "jt/jt_output_test_support.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"

namespace {

class JtExporterSetupTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        JtkEntityFactory::init(0, 0, nullptr);
        unsetenv("EAI_SIMPLIFY_OFF");
        unsetenv("KW_XT_BREP_ON");
    }
    void TearDown() override {
        unsetenv("EAI_SIMPLIFY_OFF");
        unsetenv("KW_XT_BREP_ON");
        structure_mode = JT_STRUCTURE_OTHER;
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }
    // A configuration file with text; run_options.opts names it.
    void use_configuration(const std::string& text) {
        free(run_options.opts);
        run_options.opts = strdup(write_file(path("jt.config"), text).c_str());
    }
    // A new exporter configured by configure_jt_exporter; its version code.
    int configure() {
        exporter_ = JtkEntityFactory::createCADExporter();
        EXPECT_EQ(configure_jt_exporter(JtkEntityFactory::createConfig(), exporter_), 0);
        int code = 0;
        exporter_->getSetting(JtkJT_VERSION, code);
        return code;
    }
    bool logged(const std::string& text) const { return written().find(text) != std::string::npos; }

    JtkCADExporter* exporter_ = nullptr;
};

TEST_F(JtExporterSetupTest, VersionNumbersOfTheCodes) {
    const int codes[][2] = {{13, 90}, {17, 94}, {18, 95}, {19, 100}, {20, 101}, {28, 109},
                            {12, 95}, {29, 95}, {40, 95}, {-1, 95}};
    for (const auto& c : codes) EXPECT_EQ(jt_version_number(c[0]), c[1]) << c[0];
}

struct VersionCase {
    const char* what;
    const char* configuration;   // file text; null: no file
    int requested;               // jtversion
    int extended_pmi;
    int code;                    // version code afterwards
    const char* reset;           // reset line, null when none is printed
};

TEST_F(JtExporterSetupTest, VersionIsRaisedToTheRequestAndForExtendedPmi) {
    const std::vector<VersionCase> cases = {
        {"defaults", nullptr, 0, 1, 18, "JT File Version Reset [95]"},
        {"9.5 requested, extended PMI off, default 9.0", "option = 13\n", 95, 0, 18, "JT File Version Reset [95]"},
        {"10.1 requested", nullptr, 101, 1, 20, "JT File Version Reset [101]"},
        {"10.9 requested", nullptr, 109, 0, 28, "JT File Version Reset [109]"},
        {"9.0 requested below the configured 10.3", "option = 22\n", 90, 1, 22, nullptr},
        {"nothing requested, configured 9.4, extended PMI off", "option = 17\n", 0, 0, 17, nullptr},
        {"nothing requested, configured 9.4, extended PMI", "option = 17\n", 0, 1, 18, "JT File Version Reset [95]"},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.what);
        progress_.close();
        ASSERT_TRUE(progress_.open("jt_exporter_setup_"));
        free(run_options.opts);
        run_options.opts = nullptr;
        if (c.configuration) use_configuration(c.configuration);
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
    run_options.jtversion = 97;
    run_options.extended_pmi = 0;
    use_configuration("option = 12\n");
    EXPECT_EQ(configure(), 13);
    EXPECT_TRUE(logged("Invalid JT version number supplied (97) - ignored"));
    EXPECT_TRUE(logged("JT File Version [95]"));
    EXPECT_TRUE(logged("JT File Version Reset [90]"));

    const int bad[] = {89, 96, 99, 110, 990};
    for (int requested : bad) {
        EXPECT_EQ(jt_version_code_of_request(requested), 13) << requested;
        EXPECT_TRUE(logged("Invalid JT version number supplied (" + std::to_string(requested) + ") - ignored"));
    }
    EXPECT_EQ(jt_version_code_of_request(0), 13);
    EXPECT_EQ(jt_version_code_of_request(-5), 13);
}

TEST_F(JtExporterSetupTest, ConfigurationFileSetsTheStructureMode) {
    const int modes[][2] = {{4, JT_STRUCTURE_PER_PART}, {6, JT_STRUCTURE_FULL_SHATTER},
                            {7, JT_STRUCTURE_OTHER},    {5, JT_STRUCTURE_OTHER},
                            {8, JT_STRUCTURE_OTHER}};
    for (const auto& m : modes) {
        use_configuration("# structure\noption = " + std::to_string(m[0]) + "\n");
        configure();
        EXPECT_EQ(structure_mode, m[1]) << m[0];
        EXPECT_TRUE(exporter_->isOptionSelected(m[0]));
    }
}

TEST_F(JtExporterSetupTest, UnreadableOrMalformedConfigurationIsPassedOver) {
    run_options.opts = strdup(path("missing.config").c_str());
    EXPECT_EQ(configure(), 18);
    EXPECT_FALSE(logged("not loaded"));

    use_configuration("option = 6\nthis is not a setting\n");
    configure();
    EXPECT_FALSE(exporter_->isOptionSelected(6));
    EXPECT_EQ(structure_mode, JT_STRUCTURE_OTHER);
    EXPECT_TRUE(logged("not loaded"));
    EXPECT_TRUE(logged("line 2 is not a setting"));

    free(run_options.opts);
    run_options.opts = strdup(dir_.c_str());   // a directory
    EXPECT_EQ(configure(), 18);
}

TEST_F(JtExporterSetupTest, StructureOnlyRunsSelectCustomAssemblyOutput) {
    run_options.struct_read = 1;
    configure();
    for (int code : {8, 1, 40}) EXPECT_TRUE(exporter_->isOptionSelected(code)) << code;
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

    setenv("EAI_SIMPLIFY_OFF", "", 1);
    run_options.jt_brep = 1;
    configure();
    for (int code : {48, 46, 57, 11}) EXPECT_TRUE(exporter_->isOptionSelected(code)) << code;
    EXPECT_TRUE(logged("Switching LOD Simplification OFF"));
    EXPECT_TRUE(logged("XT BREP Output Enabled\n"));

    run_options.jt_brep = 0;
    setenv("KW_XT_BREP_ON", "1", 1);
    configure();
    EXPECT_TRUE(exporter_->isOptionSelected(57));
}

TEST_F(JtExporterSetupTest, RaisedVersionIsWrittenAsJt81WithAnInformationFault) {
    run_options.jtversion = 101;
    ASSERT_EQ(configure(), 20);
    JtkPart* part = JtkEntityFactory::createPart("P", 0);
    exporter_->setOutputPath(JtkString(dir_.c_str()));
    JtkEntityList* faults = nullptr;
    ASSERT_EQ(exporter_->exportJt(part, faults), 1);
    bool version_fault = false;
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
    EXPECT_EQ(file.versionText.compare(0, 11, "Version 8.1"), 0) << file.versionText;
}

}  // namespace
