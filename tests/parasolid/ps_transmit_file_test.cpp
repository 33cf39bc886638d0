// Reading a transmit file: the form from the name, the kernel name without
// its extension, the binary switch and the version retry, the failure
// messages, and the interface parameters put back after every read.
//
// The kernel layer reads no transmit form: a file it finds gives 9001, a
// missing one 58, and its test hooks hand out a part made in the session or
// fail the version check.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/run_options.h"
#include "parasolid/ps_transmit_file.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "support/test_dirs.h"
#include "support/test_progress_file.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class PsTransmitFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pk_layer_reset(), 0);
        reset_run_options(run_options);
        run_options.errors = 1;
        run_options.info = 1;
        run_options.debug = 0;
        run_options.screenprint = 0;
        dir_ = fresh_test_dir("ps_transmit_");
        ASSERT_TRUE(log_.open("ps_transmit_"));
    }
    void TearDown() override {
        log_.close();
        pk_layer_reset();
        reset_run_options(run_options);
        std::filesystem::remove_all(dir_);
    }

    // A file under the test's directory; its content does not matter.
    std::string touch(const std::string& name) {
        const std::string path = dir_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "**PART1;\n";
        return path;
    }
    int parameter(int token) {
        int value = -1, ifail = 0;
        double second = 0.0;
        OUINTP(&token, &value, &second, &ifail);
        EXPECT_EQ(ifail, 0);
        return value;
    }
    void set_parameter(int token, int value) {
        int ifail = 0;
        const double second = value;
        SEINTP(&token, &value, &second, &ifail);
        ASSERT_EQ(ifail, 0);
    }
    int sphere() {
        const double centre[3] = {0, 0, 0}, radius = 0.01;
        int body = 0, ifail = 0;
        CRSPSO(centre, &radius, &body, &ifail);
        EXPECT_EQ(ifail, 0);
        return body;
    }
    static int count_of(const std::string& text, const std::string& piece) {
        int n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
        return n;
    }

    std::string dir_;
    TestProgressFile log_;
};

// A name ending in .X_T is read as text with the ending cut off: a missing
// file gives 58 with that shorter name and x_t, then the reason.
TEST_F(PsTransmitFileTest, MissingUpperCaseTextFileGivesCode58AndTheShortenedName) {
    int part = -7;
    EXPECT_EQ(read_xt_file((dir_ + "/part.X_T").c_str(), &part), -1);
    EXPECT_EQ(part, -7);
    const std::string log = log_.written();
    EXPECT_THAT(log, HasSubstr("Error 58 in read of Parasolid file " + dir_ + "/part.x_t\n"));
    EXPECT_THAT(log, HasSubstr("File name specified not found\n"));
    EXPECT_THAT(log, Not(HasSubstr("part.X_T")));
}

// A file that is there but that the kernel cannot read: 9001 and the reason;
// in either case of its extension.
TEST_F(PsTransmitFileTest, ExistingFileIsNotSupported) {
    touch("part.x_t");
    touch("upper.X_T");
    int part = 0;
    EXPECT_EQ(read_xt_file((dir_ + "/part.x_t").c_str(), &part), -1);
    EXPECT_EQ(read_xt_file((dir_ + "/upper.X_T").c_str(), &part), -1);
    const std::string log = log_.written();
    EXPECT_THAT(log, HasSubstr("Error 9001 in read of Parasolid file " + dir_ + "/part.x_t\n"
                               "Transmit files are not supported by this translator\n"));
    EXPECT_THAT(log, HasSubstr("Error 9001 in read of Parasolid file " + dir_ + "/upper.x_t\n"));
}

// The binary forms switch the kernel to binary files for the read (the file
// is found only in the binary form) and back to text after it.
TEST_F(PsTransmitFileTest, BinaryNamesReadInTheBinaryFormAndPutTheFormBack) {
    for (const char* name : {"a.xmt_bin", "b.XMT_BIN", "c.x_b", "d.X_B"}) {
        SCOPED_TRACE(name);
        touch(name);
        int part = 0;
        EXPECT_EQ(read_xt_file((dir_ + "/" + name).c_str(), &part), -1);
        const std::string stem = std::string(name).substr(0, 1);
        EXPECT_THAT(log_.written(), HasSubstr("Error 9001 in read of Parasolid file " + dir_ + "/" + stem + ".x_b\n"));
        EXPECT_EQ(parameter(KI_param_transmit_form), 1);
    }
    // With the binary switch on, the hook's part is handed out.
    touch("hooked.xmt_bin");
    const int body = sphere();
    ASSERT_EQ(pk_layer_set_transmit_part(body), 0);
    int part = 0;
    EXPECT_EQ(read_xt_file((dir_ + "/hooked.xmt_bin").c_str(), &part), 0);
    EXPECT_EQ(part, body);
    EXPECT_EQ(parameter(KI_param_transmit_form), 1);
}

// A failed switch to binary is logged and the read goes on in the form in
// force (where the binary file is not found).
TEST_F(PsTransmitFileTest, FailedBinarySwitchIsLoggedAndTheReadGoesOn) {
    touch("part.xmt_bin");
    pk_layer_fail_call("SEINTP", KI_bad_token);
    int part = 0;
    EXPECT_EQ(read_xt_file((dir_ + "/part.xmt_bin").c_str(), &part), -1);
    pk_layer_fail_call("SEINTP", 0);
    const std::string log = log_.written();
    EXPECT_THAT(log, HasSubstr("Error " + std::to_string(KI_bad_token) + " in attempt to access xmt_bin file\n"));
    EXPECT_THAT(log, HasSubstr("Error 58 in read of Parasolid file " + dir_ + "/part.x_b\n"));
    EXPECT_EQ(parameter(KI_param_transmit_form), 1);
}

// After a binary file, a text file is read as text; a form left in force by
// someone else is used for none of the two and is there again after each.
TEST_F(PsTransmitFileTest, FormOfOneFileDoesNotCarryOverToTheNext) {
    touch("first.x_b");
    touch("second.x_t");
    int part = 0;
    EXPECT_EQ(read_xt_file((dir_ + "/first.x_b").c_str(), &part), -1);
    EXPECT_EQ(read_xt_file((dir_ + "/second.x_t").c_str(), &part), -1);
    std::string log = log_.written();
    EXPECT_THAT(log, HasSubstr("Error 9001 in read of Parasolid file " + dir_ + "/first.x_b\n"));
    EXPECT_THAT(log, HasSubstr("Error 9001 in read of Parasolid file " + dir_ + "/second.x_t\n"));
    EXPECT_EQ(count_of(log, "File name specified not found"), 0);

    set_parameter(KI_param_transmit_form, 2);
    EXPECT_EQ(read_xt_file((dir_ + "/second.x_t").c_str(), &part), -1);
    EXPECT_EQ(parameter(KI_param_transmit_form), 2);
    EXPECT_EQ(count_of(log_.written(), "Error 9001 in read of Parasolid file " + dir_ + "/second.x_t\n"), 2);
}

// Without an extension of a transmit form, the name is kept whole and the
// file on disk decides: text when the .x_t file is there, else binary when
// the .x_b file is; neither: read as given in the form in force.
TEST_F(PsTransmitFileTest, BaseNameTakesTheFormOfTheFileOnDisk) {
    touch("bin_only.x_b");
    touch("both.x_t");
    touch("both.x_b");
    touch("other.step.x_t");
    int part = 0;
    EXPECT_EQ(read_xt_file((dir_ + "/bin_only").c_str(), &part), -1);
    EXPECT_EQ(read_xt_file((dir_ + "/both").c_str(), &part), -1);
    EXPECT_EQ(read_xt_file((dir_ + "/neither").c_str(), &part), -1);
    EXPECT_EQ(read_xt_file((dir_ + "/other.step").c_str(), &part), -1);
    const std::string log = log_.written();
    EXPECT_THAT(log, HasSubstr("Error 9001 in read of Parasolid file " + dir_ + "/bin_only.x_b\n"));
    EXPECT_THAT(log, HasSubstr("Error 9001 in read of Parasolid file " + dir_ + "/both.x_t\n"));
    EXPECT_THAT(log, HasSubstr("Error 58 in read of Parasolid file " + dir_ + "/neither.x_t\n"));
    EXPECT_THAT(log, HasSubstr("Error 9001 in read of Parasolid file " + dir_ + "/other.step.x_t\n"));
    EXPECT_EQ(parameter(KI_param_transmit_form), 1);
}

// An extension that merely holds one of the texts counts as that form; a
// dot in a directory name starts no extension.
TEST_F(PsTransmitFileTest, ExtensionHoldingAFormTextAndDotsInDirectories) {
    touch("part.x_t");
    touch("folder.x_b/inner.x_t");
    int part = 0;
    EXPECT_EQ(read_xt_file((dir_ + "/part.x_tmp").c_str(), &part), -1);
    EXPECT_EQ(read_xt_file((dir_ + "/folder.x_b/inner").c_str(), &part), -1);
    const std::string log = log_.written();
    EXPECT_THAT(log, HasSubstr("Error 9001 in read of Parasolid file " + dir_ + "/part.x_t\n"));
    EXPECT_THAT(log, HasSubstr("Error 9001 in read of Parasolid file " + dir_ + "/folder.x_b/inner.x_t\n"));
    EXPECT_EQ(count_of(log, "Error 58"), 0);
}

// 936: the version check is switched off and the file read once more; the
// check is on again afterwards.
TEST_F(PsTransmitFileTest, VersionFailureRetriesOnceWithTheCheckOff) {
    touch("part.x_t");
    const int body = sphere();
    ASSERT_EQ(pk_layer_set_transmit_version_failure(1), 0);
    ASSERT_EQ(pk_layer_set_transmit_part(body), 0);
    int part = 0;
    EXPECT_EQ(read_xt_file((dir_ + "/part.x_t").c_str(), &part), 0);
    EXPECT_EQ(part, body);
    EXPECT_EQ(parameter(KI_param_transmit_check), 1);
    EXPECT_THAT(log_.written(), Not(HasSubstr("Error")));

    // A read that fails again after the retry reports the second code, once.
    pk_layer_fail_call("GETMOD", KI_transmit_version_failed);
    EXPECT_EQ(read_xt_file((dir_ + "/part.x_t").c_str(), &part), -1);
    pk_layer_fail_call("GETMOD", 0);
    EXPECT_EQ(count_of(log_.written(), "Error 936 in read of Parasolid file " + dir_ + "/part.x_t\n"), 1);
    EXPECT_EQ(parameter(KI_param_transmit_check), 1);

    // A failed switch of the check ends the read with its code: no second read.
    pk_layer_fail_call("SEINTP", KI_bad_value);
    EXPECT_EQ(read_xt_file((dir_ + "/part.x_t").c_str(), &part), -1);
    pk_layer_fail_call("SEINTP", 0);
    EXPECT_THAT(log_.written(),
                HasSubstr("Error " + std::to_string(KI_bad_value) + " in read of Parasolid file " + dir_ + "/part.x_t\n"));
    EXPECT_EQ(parameter(KI_param_transmit_check), 1);
}

// The reasons that follow a failure, by code; other codes have none.
TEST_F(PsTransmitFileTest, FailureReasonsByCode) {
    const struct {
        int code;
        const char* reason;
    } rows[] = {{970, "Schema access error"}, {922, "Corrupt file"}, {KI_bad_name, nullptr}};
    int part = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        log_.close();
        ASSERT_TRUE(log_.open("ps_transmit_" + std::to_string(row.code) + "_"));
        pk_layer_fail_call("GETMOD", row.code);
        EXPECT_EQ(read_xt_file((dir_ + "/part.x_t").c_str(), &part), -1);
        pk_layer_fail_call("GETMOD", 0);
        const std::string log = log_.written();
        const std::string first = "Error " + std::to_string(row.code) + " in read of Parasolid file " + dir_ + "/part.x_t\n";
        EXPECT_THAT(log, HasSubstr(first));
        if (row.reason)
            EXPECT_THAT(log, HasSubstr(first + row.reason + "\n"));
        else
            EXPECT_EQ(log, first);
    }
}

// Bad names: none, empty, too long for the kernel (refused whole, never
// read cut short); the part is never written.
TEST_F(PsTransmitFileTest, BadNamesFailCleanly) {
    int part = -3;
    EXPECT_EQ(read_xt_file(nullptr, &part), -1);
    EXPECT_EQ(read_xt_file("", &part), -1);
    EXPECT_EQ(read_xt_file("part.x_t", nullptr), -1);
    EXPECT_EQ(count_of(log_.written(), "Error - no Parasolid file name to read\n"), 3);
    // Longer than the kernel takes: refused as a whole, without a look for
    // the file, so the hook set for the next read is still there after it.
    const std::string prefix = dir_ + "/";
    const std::string stem(KI_max_file_name - prefix.size(), 'a');
    const std::string kept = prefix + stem.substr(0, 200);
    touch(stem.substr(0, 200) + ".x_t");
    const int body = sphere();
    ASSERT_EQ(pk_layer_set_transmit_part(body), 0);
    const std::string huge = prefix + stem + "bbbb.x_t";
    EXPECT_EQ(read_xt_file(huge.c_str(), &part), -1);
    EXPECT_EQ(part, -3);
    EXPECT_THAT(log_.written(), HasSubstr("Error " + std::to_string(KI_bad_name) + " in read of Parasolid file"));
    // The hook was not used up by the refused name.
    EXPECT_EQ(read_xt_file((kept + ".x_t").c_str(), &part), 0);
    EXPECT_EQ(part, body);
}

}  // namespace
