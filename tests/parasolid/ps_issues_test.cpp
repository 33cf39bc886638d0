// The kernel issue list: the names of the classic codes, the four forms of a
// recorded line, the report printed after an export and what it leaves
// behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/run_options.h"
#include "base/run_status.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_issues.h"
#include "support/test_progress_file.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::string kDashes(80, '-');

// Default options with report_issues on and the info level off (the report
// forces it on); an empty list and a progress file of the test's own.
class PsIssuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        run_options.report_issues = 0;
        print_ps_issues();   // empties what an earlier test left
        run_options.report_issues = 1;
        run_options.info = 0;
        run_options.errors = 1;
        run_options.screenprint = 0;
        error_counter = 0;
        ASSERT_TRUE(log_.open("ps_issues_"));
    }
    void TearDown() override {
        log_.close();
        run_options.report_issues = 0;
        print_ps_issues();
        reset_run_options(run_options);
        error_counter = 0;
    }
    TestProgressFile log_;
};

}  // namespace

TEST(KiErrorName, TableRowsAndTheFallback) {
    const struct {
        int code;
        const char* name;
    } cases[] = {{1, "KI_bad_angle"},
                 {999, "KI_invalid_geometry"},
                 {911, "KI_bad_position"},
                 {1078, "KI_empty_body"},
                 {2, "PS code 2 - needs mapping to string!"},
                 {-5, "PS code -5 - needs mapping to string!"},
                 {15116, "PS code 15116 - needs mapping to string!"}};
    for (const auto& c : cases) EXPECT_STREQ(ki_error_name(c.code), c.name) << c.code;
}

// The line's form follows which of the GCO id and the tag are known.
TEST_F(PsIssuesTest, RecordedLinesNameWhatIsKnown) {
    record_ps_issue("Edge fix failed", -1, -1, 999);
    record_ps_issue("Edge fix failed", 12, -1, 999);
    record_ps_issue("Edge fix failed", -1, 57, 2);
    record_ps_issue("Edge fix failed", 12, 57, 1043);
    record_ps_issue("Edge fix failed", 0, 0, 1);
    EXPECT_EQ(ps_issue_count(), 5);
    print_ps_issues();
    const std::string log = log_.written();
    EXPECT_THAT(log, HasSubstr("[0] - Edge fix failed [KI_invalid_geometry]\n"
                       "[1] - Edge fix failed [KI_invalid_geometry] GCO ID 12\n"
                       "[2] - Edge fix failed [PS code 2 - needs mapping to string!] PS TAG 57\n"
                       "[3] - Edge fix failed [KI_bad_tolerance] GCO ID 12 PS TAG 57\n"
                       "[4] - Edge fix failed [KI_bad_angle] GCO ID 0 PS TAG 0\n"));
}

// Without the switch, or without a message, nothing is recorded.
TEST_F(PsIssuesTest, NothingIsRecordedWithoutTheSwitchOrAMessage) {
    record_ps_issue(nullptr, 1, 2, 999);
    run_options.report_issues = 0;
    record_ps_issue("Face repair failed", 1, 2, 999);
    EXPECT_EQ(ps_issue_count(), 0);
    print_ps_issues();
    EXPECT_EQ(log_.written(), "");
    EXPECT_EQ(error_counter, 0);
}

// 300 issues: the header gives 300, lines 0 to 254 follow, then the note that
// the rest are not shown. Afterwards the list is empty, the info level is
// what it was and the run counts one error.
TEST_F(PsIssuesTest, ThreeHundredIssuesPrintTheFirst255AndTheCount) {
    for (int i = 0; i < 300; ++i) record_ps_issue(("issue " + std::to_string(i)).c_str(), i, -1, 999);
    EXPECT_EQ(ps_issue_count(), 300);
    print_ps_issues();
    std::string expected = kDashes + "\n" +
                           "---- PS ISSUES RECORDED = [300] -------------------------------------------------\n"
                           "---- cross check PS Tags to GCO IDs in log file - run with   'gco_tag_map' -----\n"
                           "---- then search log for lines containing 'GCO_TAG_MAP' to map TAGS to GCO -----\n" +
                           kDashes + "\n";
    for (int i = 0; i < 255; ++i)
        expected += "[" + std::to_string(i) + "] - issue " + std::to_string(i) + " [KI_invalid_geometry] GCO ID " +
                    std::to_string(i) + "\n";
    expected += "TOO MANY ERRORS TO REPORT!\n" + kDashes + "\n";
    EXPECT_EQ(log_.written(), expected);
    EXPECT_EQ(ps_issue_count(), 0);
    EXPECT_EQ(run_options.info, 0);
    EXPECT_EQ(error_counter, 1);

    // The list starts again from line 0.
    record_ps_issue("again", -1, -1, 999);
    print_ps_issues();
    EXPECT_THAT(log_.written(), HasSubstr("[0] - again [KI_invalid_geometry]\n"));
    EXPECT_EQ(error_counter, 2);
}

// Exactly 255 issues fit: no note.
TEST_F(PsIssuesTest, TwoHundredFiftyFiveIssuesNeedNoNote) {
    for (int i = 0; i < 255; ++i) record_ps_issue("issue", -1, -1, 999);
    print_ps_issues();
    const std::string log = log_.written();
    EXPECT_THAT(log, HasSubstr("[254] - issue"));
    EXPECT_THAT(log, Not(HasSubstr("TOO MANY")));
}

// With the switch and no issue: the header with 0 and the dashes; no error.
TEST_F(PsIssuesTest, EmptyReportIsTheHeaderAlone) {
    print_ps_issues();
    EXPECT_EQ(log_.written(),
              kDashes + "\n" + "---- PS ISSUES RECORDED = [0] -------------------------------------------------\n" +
                  "---- cross check PS Tags to GCO IDs in log file - run with   'gco_tag_map' -----\n" +
                  "---- then search log for lines containing 'GCO_TAG_MAP' to map TAGS to GCO -----\n" + kDashes +
                  "\n" + kDashes + "\n");
    EXPECT_EQ(error_counter, 0);
}

TEST_F(PsIssuesTest, LogErrorFailLogsAndFails) {
    EXPECT_EQ(log_error_fail("Error %d in attaching curve to edge %d\n", 999, 14), -1);
    EXPECT_EQ(log_.written(), "Error 999 in attaching curve to edge 14\n");
}
