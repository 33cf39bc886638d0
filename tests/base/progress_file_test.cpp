// Progress file: default name and place, opening and its failures, the XML
// document frame; feature audit file records.
#include "base/progress_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"
#include "support/test_files.h"
#include "support/test_output_dir.h"

namespace {

const char* const path_variables[] = {"KWC_PROG_FILE", "KWC_TEMP_DIR", "TEMP", "TMP", "TMPDIR",
                                      "KW_FEATURE_AUDIT_FILE"};

// Saves and restores the environment variables and the log state; every
// variable starts unset.
class ProgressFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : path_variables) {
            const char* value = std::getenv(name);
            if (value) saved_[name] = value;
            unsetenv(name);
        }
        saved_code_ = program_code;
        reset_run_control_options(run_options);
        reset_message_log_state();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        base_ = std::string(KW_TEST_OUTPUT_DIR) + "/progress_" + name;
    }
    void TearDown() override {
        close_progress_file();
        close_feature_audit_file();
        for (const char* name : path_variables) {
            auto it = saved_.find(name);
            if (it != saved_.end())
                setenv(name, it->second.c_str(), 1);
            else
                unsetenv(name);
        }
        program_code = saved_code_;
        reset_run_control_options(run_options);
        reset_message_log_state();
        run_options.progress_file[0] = '\0';
    }
    void set_path(const std::string& path) {
        ASSERT_LT(path.size(), sizeof(run_options.progress_file));
        std::strcpy(run_options.progress_file, path.c_str());
    }
    std::map<std::string, std::string> saved_;
    const char* saved_code_ = nullptr;
    std::string base_;   // unique file name stem for this test
};

struct NameCase {
    const char* name;                          // what the case shows
    std::map<std::string, std::string> env;    // variables set (others unset)
    const char* code;                          // program code
    std::string expected;                      // default path
};

TEST_F(ProgressFileTest, DefaultNameAndPlace) {
    const std::string pid = std::to_string(static_cast<long>(getpid()));
    const NameCase cases[] = {
        {"none set", {}, "5928014kr0", "/tmp/kwcprogress4k.log"},
        {"whole path", {{"KWC_PROG_FILE", "/x/p.log"}, {"TEMP", "/t"}}, "5928014kr0", "/x/p.log"},
        {"one-character path ignored", {{"KWC_PROG_FILE", "a"}}, "5928014kr0",
         "/tmp/kwcprogress4k.log"},
        {"KWC_TEMP_DIR first", {{"KWC_TEMP_DIR", "/k"}, {"TEMP", "/t"}, {"TMP", "/m"}},
         "5928014kr0", "/k/kwcprogress4k.log"},
        {"one-character KWC_TEMP_DIR ignored", {{"KWC_TEMP_DIR", "k"}, {"TEMP", "/t"}},
         "5928014kr0", "/t/kwcprogress4k.log"},
        {"TEMP with backslash", {{"TEMP", "D:\\tmp\\"}}, "5928014kr0",
         "D:\\tmp\\kwcprogress4k.log"},
        {"TEMP with slash", {{"TEMP", "/t/"}}, "5928014kr0", "/t/kwcprogress4k.log"},
        {"TMP", {{"TMP", "/m"}, {"TMPDIR", "/d"}}, "5928014kr0", "/m/kwcprogress4k.log"},
        {"TMPDIR last", {{"TMPDIR", "/d"}}, "5928014kr0", "/d/kwcprogress4k.log"},
        {"blank in the code", {}, "592801 kr0", "/tmp/kwcprogress k.log"},
        {"control character in the code", {}, "5928014\tr0", "/tmp/kwcprogress_" + pid + ".log"},
        {"character outside the set", {}, "592801*kr0", "/tmp/kwcprogress_" + pid + ".log"},
        {"short code", {}, "5928014", "/tmp/kwcprogress_" + pid + ".log"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : path_variables) unsetenv(name);
        for (const auto& [name, value] : c.env) setenv(name.c_str(), value.c_str(), 1);
        program_code = c.code;
        set_progress_file_name();
        EXPECT_EQ(std::string(run_options.progress_file), c.expected);
    }
}

TEST_F(ProgressFileTest, PathLengthLimits) {
    program_code = "5928014kr0";
    std::string longest(32767, 'p');
    setenv("KWC_PROG_FILE", longest.c_str(), 1);
    set_progress_file_name();
    EXPECT_EQ(std::string(run_options.progress_file), longest);

    setenv("KWC_PROG_FILE", (longest + "p").c_str(), 1);   // too long: ignored
    set_progress_file_name();
    EXPECT_EQ(std::string(run_options.progress_file), "/tmp/kwcprogress4k.log");
    unsetenv("KWC_PROG_FILE");

    // The longest directory accepted leaves no room for the whole name: the
    // path is cut at the end of the field, never written beyond it.
    std::string directory(32752, 'd');
    setenv("TEMP", directory.c_str(), 1);
    set_progress_file_name();
    EXPECT_EQ(std::strlen(run_options.progress_file), 32767u);
    EXPECT_EQ(std::string(run_options.progress_file, 32767),
              (directory + "/kwcprogress4k.log").substr(0, 32767));

    setenv("TEMP", (directory + "d").c_str(), 1);   // too long: the next one serves
    setenv("TMP", "/m", 1);
    set_progress_file_name();
    EXPECT_EQ(std::string(run_options.progress_file), "/m/kwcprogress4k.log");
}

TEST_F(ProgressFileTest, InitProgramCodeSetsCodeLabelAndPath) {
    program_code = "";
    setenv("KWC_TEMP_DIR", "/k", 1);
    init_program_code();
    EXPECT_STREQ(program_code, "5928014kr0");
    EXPECT_STREQ(entity_id_label, "CATIA id");
    EXPECT_STREQ(run_options.progress_file, "/k/kwcprogress4k.log");
}

struct OpenFailureCase {
    const char* name;        // what the case shows
    int append;              // append switch
    bool existing;           // the path names an existing directory
    const char* expected;    // console text, %s the path
};

TEST_F(ProgressFileTest, OpenFailuresAreReportedAndGiveMinusOne) {
    const OpenFailureCase cases[] = {
        {"append to missing file", 1, false,
         "Failed To Append Progress File [%s] (dosnt exists)\n"},
        {"append to unwritable path", 1, true,
         "Failed To Append Progress File [%s] (permissions ?)\n"},
        {"new file in missing directory", 0, false,
         "Failed To Open New Progress File\nCheck permissions on file [%s]\n"},
        {"existing unwritable path", 0, true,
         "Failed To Open Existing Progress File\nCheck permissions on file [%s]\n"},
    };
    std::string directory = base_ + ".dir";
    mkdir(directory.c_str(), 0755);
    for (const OpenFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.existing ? directory : directory + "/missing/progress.log";
        set_path(path);
        run_options.append_progress_file = c.append;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(open_progress_file(), -1);
        std::string expected = c.expected;
        expected.replace(expected.find("%s"), 2, path);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected);
        EXPECT_EQ(get_progress_stream(), nullptr);
    }
}

TEST_F(ProgressFileTest, PlainFileIsEmptiedAndSectionsWriteNothing) {
    std::string path = base_ + ".log";
    write_file(path, "old report\n");
    set_path(path);
    ASSERT_EQ(open_progress_file(), 0);
    open_read_leg_section("CATIA V4", "1.0");
    EXPECT_EQ(get_xml_section_state(), 0);
    log_error("ERROR : plain\n");
    close_read_leg_section();
    close_progress_document();
    EXPECT_EQ(close_progress_file(), 0);
    EXPECT_EQ(get_progress_stream(), nullptr);
    EXPECT_EQ(read_file(path), "ERROR : plain\n");
}

TEST_F(ProgressFileTest, XmlDocumentFrame) {
    std::string path = base_ + ".xml";
    set_path(path);
    run_options.progress_xml = 1;
    ASSERT_EQ(open_progress_file(), 0);
    open_read_leg_section("CATIA V4", "1.0");
    EXPECT_EQ(get_xml_section_state(), 4);
    log_error("ERROR : read failed\n");
    close_read_leg_section();
    EXPECT_EQ(get_xml_section_state(), 0);
    open_write_leg_section("JT", "1.0");
    EXPECT_EQ(get_xml_section_state(), 6);
    close_write_leg_section();
    EXPECT_EQ(get_xml_section_state(), 0);
    set_xml_section_state(3);
    close_progress_document();
    EXPECT_EQ(get_xml_section_state(), 3);
    close_progress_file();
    EXPECT_EQ(read_file(path),
              "<?xml version=\"1.0\" ?>\n"
              "<kw_progress>\n"
              "<kw_read_leg Name=\"CATIA V4\" Version=\"1.0\">\n"
              "<kw_error> read failed </kw_error>\n"
              "</kw_read_leg>\n"
              "<kw_write_leg Name=\"JT\" Version=\"1.0\">\n"
              "</kw_write_leg>\n"
              "</kw_progress>\n");
}

TEST_F(ProgressFileTest, LegAttributesAreEscaped) {
    std::string path = base_ + ".xml";
    set_path(path);
    run_options.progress_xml = 1;
    ASSERT_EQ(open_progress_file(), 0);
    open_read_leg_section("A&B \"x\"", "<1>");
    close_progress_file();
    EXPECT_EQ(read_file(path),
              "<?xml version=\"1.0\" ?>\n<kw_progress>\n"
              "<kw_read_leg Name=\"A&amp;B &quot;x&quot;\" Version=\"&lt;1&gt;\">\n");
}

TEST_F(ProgressFileTest, XmlAppendWritesNoFrameStartButClosesTheDocument) {
    std::string path = base_ + ".xml";
    write_file(path, "<?xml version=\"1.0\" ?>\n<kw_progress>\n</kw_progress>\n");
    set_path(path);
    run_options.progress_xml = 1;
    run_options.append_progress_file = 1;
    ASSERT_EQ(open_progress_file(), 0);
    close_progress_document();
    close_progress_file();
    EXPECT_EQ(read_file(path),
              "<?xml version=\"1.0\" ?>\n<kw_progress>\n</kw_progress>\n</kw_progress>\n");
}

TEST_F(ProgressFileTest, ElementWithoutProgressFileOrTextWritesNothing) {
    write_progress_xml_element("info", "no file\n");   // no stream: no crash
    std::string path = base_ + ".xml";
    set_path(path);
    ASSERT_EQ(open_progress_file(), 0);
    write_progress_xml_element("info", "");
    write_progress_xml_element("info", nullptr);
    write_progress_xml_element("info", "\n");
    write_progress_xml_element("info", "a>");
    close_progress_file();
    EXPECT_EQ(read_file(path), "<kw_info>  </kw_info>\n<kw_info> a&gt;</kw_info>\n");
}

TEST_F(ProgressFileTest, NoAuditFileWanted) {
    EXPECT_EQ(open_feature_audit_file(), 0);
    EXPECT_EQ(get_feature_audit_stream(), nullptr);
    EXPECT_EQ(write_audit_body_record("m.model", 1, 2, 3, 4, 5, 6, 0), -1);
}

TEST_F(ProgressFileTest, AuditRecordsAreAddedToAnExistingFile) {
    std::string path = base_ + ".audit";
    write_file(path, "#EARLIER\n");
    setenv("KW_FEATURE_AUDIT_FILE", path.c_str(), 1);
    ASSERT_EQ(open_feature_audit_file(), 0);
    ASSERT_NE(get_feature_audit_stream(), nullptr);
    EXPECT_EQ(write_audit_body_record("/models/dir\\part.model", 12, 3, 9, 7, 1, 1, 0), 0);
    EXPECT_EQ(write_audit_body_record("other", -1, 0, 0, 0, 0, 0, 0), 0);
    close_feature_audit_file();
    EXPECT_EQ(get_feature_audit_stream(), nullptr);
    std::string blanks(255, ' ');
    EXPECT_EQ(read_file(path), "#EARLIER\n"
                               "#BODY_RECORD part.model,12,3,9,7,1,1,0#" + blanks + "\n" +
                               "#BODY_RECORD other,-1,0,0,0,0,0,0#" + blanks + "\n");
}

TEST_F(ProgressFileTest, AuditFileIsCreatedWhenMissing) {
    std::string path = base_ + ".audit";
    unlink(path.c_str());
    setenv("KW_FEATURE_AUDIT_FILE", path.c_str(), 1);
    ASSERT_EQ(open_feature_audit_file(), 0);
    EXPECT_EQ(write_audit_body_record("a.model", 1, 0, 2, 2, 0, 0, 0), 0);
    close_feature_audit_file();
    EXPECT_EQ(read_file(path), "#BODY_RECORD a.model,1,0,2,2,0,0,0#" + std::string(255, ' ') + "\n");
}

TEST_F(ProgressFileTest, AuditFileOpenFailureIsLogged) {
    std::string log_path = base_ + ".log";
    set_path(log_path);
    ASSERT_EQ(open_progress_file(), 0);
    std::string audit = base_ + ".missing/audit.txt";
    setenv("KW_FEATURE_AUDIT_FILE", audit.c_str(), 1);
    EXPECT_EQ(open_feature_audit_file(), -1);
    EXPECT_EQ(get_feature_audit_stream(), nullptr);
    close_progress_file();
    EXPECT_EQ(read_file(log_path), "ERROR : No feature audit file available\n"
                                   "ERROR : Check permissions on file " + audit + "\n");
}

}  // namespace
