// Reuse of up-to-date part files and library parts: which part files are
// kept, their backup while the export runs, and their restoring.
#include "jt/reuse_parts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "jt_output_test_support.h"

namespace {

class ReusePartsTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        out_ = path("out");
        std::filesystem::create_directories(out_);
        temp_ = path("temp");
        std::filesystem::create_directories(temp_);
        // The variable and the output directory must be set before a test builds a ReuseParts,
        // because its constructor already settles the backup directory and whether reuse is
        // active.
        setenv("KWC_TEMP_DIR", temp_.c_str(), 1);
        // This is global state shared by the tests, so it is reset here and again in TearDown; the
        // directory is filled in after the reset, which would otherwise wipe it.
        reuse_output = ReuseOutput();
        reuse_output.directory = out_;
    }
    void TearDown() override {
        reuse_output = ReuseOutput();
        JtOutputTest::TearDown();
    }
    std::string out_;    // output directory
    std::string temp_;   // work temporary directory
};

// A part file is kept only when strictly newer than an existing source.
TEST_F(ReusePartsTest, KeptWhenNewerThanItsSource) {
    run_options.reuse_parts = 1;
    const std::string source = write_file(path("src/p.model"), "model");
    const struct { const char* what; time_t source; time_t jt; bool source_exists; int answer; } cases[] = {
        {"newer", 1000, 2000, true, 1},
        {"equal times: written again", 2000, 2000, true, 0},
        {"older", 3000, 2000, true, 0},
        {"source missing", 1000, 2000, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new object, because restoreBackups removes the backup directory at the
        // end of the turn.
        ReuseParts reuse;
        ASSERT_FALSE(reuse.backup_dir.empty());
        const std::string jt = write_file(out_ + "/p.jt", "old part");
        // The times are set after the file is written, since writing would renew them.
        set_mtime(source, c.source);
        set_mtime(jt, c.jt);
        const std::string input = c.source_exists ? source : path("src/none.model");
        EXPECT_EQ(reuse.checkPart(input.c_str(), "p"), c.answer);
        // A kept file waits in the backup directory; a rewritten one stays.
        EXPECT_EQ(exists(reuse.backup_dir + "/p.jt"), c.answer == 1);
        EXPECT_EQ(exists(jt), c.answer == 0);
        // The number restored equals the answer: one file for the kept part, none for the part to
        // be written again. Either way p.jt is in the output directory afterwards.
        EXPECT_EQ(reuse.restoreBackups(), c.answer);
        EXPECT_TRUE(exists(jt));
        EXPECT_FALSE(exists(reuse.backup_dir));
    }
    EXPECT_NE(written().find("Reuse Parts - JT file newer than input : " + out_ + "/p.jt\n"), std::string::npos);
    EXPECT_NE(written().find("Reuse Parts - regenerate JT part " + out_ + "/p.jt\n"), std::string::npos);
    EXPECT_EQ(write_status, 0);
}

TEST_F(ReusePartsTest, CutOffDateDecidesWhateverTheSource) {
    run_options.reuse_parts = 1;
    // The date reads day-month-year and the time hour-minute-second, so this is 1 February 2020 at
    // 13:30. In the tm fields below that is month 1, counted from 0, and year 120, counted from
    // 1900.
    run_options.reuse_date = strdup("1-2-2020");
    run_options.reuse_time = strdup("13-30-0");
    ReuseParts reuse;
    ASSERT_NE(reuse.cut_off, 0);
    struct tm fields = {};
    fields.tm_mday = 1; fields.tm_mon = 1; fields.tm_year = 120; fields.tm_hour = 13; fields.tm_min = 30;
    fields.tm_isdst = 0;
    const time_t cut_off = mktime(&fields);
    EXPECT_EQ(reuse.cut_off, cut_off);
    const std::string source = write_file(path("src/p.model"), "model");
    set_mtime(source, cut_off + 100);   // newer than the JT file: does not matter
    const std::string before = write_file(out_ + "/before.jt", "x");
    const std::string after = write_file(out_ + "/after.jt", "x");
    // A file dated exactly at the cut-off is written again; one second later it is kept.
    set_mtime(before, cut_off);
    set_mtime(after, cut_off + 1);
    EXPECT_EQ(reuse.checkPart(source.c_str(), "before"), 0);
    EXPECT_EQ(reuse.checkPart(source.c_str(), "after"), 1);
}

TEST_F(ReusePartsTest, SanitisedNameIsTheCandidate) {
    run_options.reuse_parts = 1;
    ReuseParts reuse;
    const std::string source = write_file(path("p.model"), "model");
    const std::string jt = write_file(out_ + "/a_b.jt", "x");
    set_mtime(source, 1000);
    set_mtime(jt, 2000);
    // The colon becomes an underscore before the file is looked for, so the part a:b finds a_b.jt.
    EXPECT_EQ(reuse.checkPart(source.c_str(), "a:b"), 1);
    EXPECT_TRUE(exists(reuse.backup_dir + "/a_b.jt"));
}

TEST_F(ReusePartsTest, RestoreTakesJtFilesOfAnyCaseOnly) {
    ReuseParts reuse;
    // The files are put straight into the backup directory without checkPart, so restoring works
    // from what the directory holds and not from a record of earlier calls. A file named just .jt
    // has no part name and is not counted.
    write_file(reuse.backup_dir + "/one.jt", "1");
    write_file(reuse.backup_dir + "/two.JT", "2");
    write_file(reuse.backup_dir + "/note.txt", "n");
    write_file(reuse.backup_dir + "/.jt", "n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(reuse.restoreBackups(), 2);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(exists(out_ + "/one.jt"));
    EXPECT_TRUE(exists(out_ + "/two.JT"));
    EXPECT_FALSE(exists(out_ + "/note.txt"));
    EXPECT_NE(console.find("Restoring Reused Parts - Complete [2] parts reused\n"), std::string::npos);
    EXPECT_TRUE(reuse.backup_dir.empty());
    EXPECT_EQ(reuse.restoreBackups(), 0);   // nothing left to restore
}

// A backup that cannot be restored is reported, counts as a write problem and
// stays in the backup directory; nothing appears under the final name.
TEST_F(ReusePartsTest, BackupThatCannotBeRestored) {
    ReuseParts reuse;
    // The path is copied first because restoreBackups can clear the member, as the test above
    // shows.
    const std::string backup = reuse.backup_dir;
    write_file(backup + "/kept.jt", "kept part");
    // An ordinary file stands where the target directory should be, so creating anything below it
    // fails whatever rights the user has.
    const std::string blocker = write_file(path("not_a_dir"), "file");
    reuse.setTargetDir(blocker.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(reuse.restoreBackups(), 0);
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(write_status, 1);
    EXPECT_TRUE(exists(backup + "/kept.jt"));
    EXPECT_NE(console.find("unable to restore backup file " + backup + "/kept.jt"), std::string::npos);
    EXPECT_NE(written().find("Reuse Parts - [1] reused parts left in backup directory " + backup), std::string::npos);
}

TEST_F(ReusePartsTest, NoOutputDirectoryMeansInactive) {
    reuse_output.directory = path("missing");
    // A date is given on purpose: with no output directory, the cut-off still stays 0.
    run_options.reuse_date = strdup("1-1-2020");
    ReuseParts reuse;
    EXPECT_EQ(reuse.active, 0);
    EXPECT_EQ(reuse.cut_off, 0);
    EXPECT_NE(written().find("Reuse Parts - request, no existing JT output\n"), std::string::npos);
}

TEST_F(ReusePartsTest, LibraryPairsSelectExistingFiles) {
    const std::string bolt = write_file(path("lib/bolt.jt"), "bolt");
    const std::string nut = path("lib/nut.jt");   // listed, not there
    // The list alternates a key line with a path line. The blank line is dropped, which leaves
    // bolt, its path, nut, its path and washer: five entries, with nut at index 2.
    run_options.library_parts =
        strdup(write_file(path("parts.lib"), "bolt\n" + bolt + "\n\nnut\r\n" + nut + "\nwasher\n").c_str());
    ReuseParts reuse;
    ASSERT_EQ(reuse.library.size(), 5u);
    EXPECT_EQ(reuse.library[2], "nut");   // control characters gone
    // The key bolt matches the longer name bolt_v2, and the model file need not exist. The backup
    // takes the name of the library file, not of the part.
    EXPECT_EQ(reuse.checkPart("/models/bolt_v2.model", "bolt_v2"), 1);
    EXPECT_TRUE(exists(reuse.backup_dir + "/bolt.jt"));
    EXPECT_TRUE(exists(bolt));   // copied, not moved
    EXPECT_EQ(reuse.checkPart("/models/nut.model", "nut"), 0);
    EXPECT_NE(written().find("\t\tUse Library Parts - " + nut + " NOT FOUND\n"), std::string::npos);
    EXPECT_EQ(reuse.checkPart("/models/washer.model", "washer"), 0);   // key without a path line
}

TEST_F(ReusePartsTest, InstancedLibraryPartsTakeTheNextPair) {
    std::string text;
    std::vector<std::string> files;
    // All three pairs share the key bolt and differ only in their file, so the selected path shows
    // which pair was used.
    for (int i = 0; i < 3; ++i) {
        files.push_back(write_file(path("lib/bolt" + std::to_string(i) + ".jt"), "b"));
        text += "bolt\n" + files.back() + "\n";
    }
    run_options.library_parts = strdup(write_file(path("parts.lib"), text).c_str());
    run_options.lib_instances = 1;
    ReuseParts reuse;
    for (int i = 0; i < 3; ++i) {
        // With lib_instances set, a pair once used is passed over: bolt_0 takes bolt0.jt, bolt_1
        // takes bolt1.jt and bolt_2 takes bolt2.jt. This needs one ReuseParts object for all three
        // calls.
        EXPECT_EQ(reuse.checkPart("/m/bolt.model", ("bolt_" + std::to_string(i)).c_str()), 1);
        EXPECT_NE(written().find("\t\tUse Library Parts - " + files[static_cast<size_t>(i)] + " SELECTED\n"),
                  std::string::npos);
    }
}

}  // namespace
