/*
 * Compares the owner name reported for a file with the one the account database gives for the
 * running user. Each test makes its own temporary file, whose lifetime is tied to a local object,
 * and hands a caller-owned buffer to the lookup. Tests that need an account entry or the right to
 * change owners skip themselves when the run lacks it.
 */
#include "platform/os/file_owner.h"
#include "support/test_output_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// A file of our own under the test output directory, removed at the end.
struct OwnedFile {
    std::string path;
    OwnedFile() {
        static int serial = 0;
        // The process id separates test programs running at once, and the counter separates files
        // made within one process.
        path = std::string(KW_TEST_OUTPUT_DIR) + "/file_owner_" + std::to_string(getpid()) + "_" +
               std::to_string(++serial) + ".txt";
        FILE* f = std::fopen(path.c_str(), "w");
        if (f) {
            std::fputs("owner test\n", f);
            std::fclose(f);
        }
    }
    ~OwnedFile() { std::remove(path.c_str()); }
};

std::string own_account_name() {
    // A new file belongs to the effective user id, so that id is looked up, not the real one.
    struct passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

}  // namespace

TEST(FileOwner, OwnFileGivesOwnAccountName) {
    OwnedFile file;
    const std::string expected = own_account_name();
    if (expected.empty()) GTEST_SKIP() << "the test user has no account entry";
    char name[FILE_OWNER_NAME_SIZE];
    EXPECT_EQ(get_file_owner(file.path.c_str(), name, sizeof name), 1);
    EXPECT_EQ(std::string(name), expected);
}

TEST(FileOwner, FailuresGiveZeroAndAnEmptyName) {
    OwnedFile file;
    char name[FILE_OWNER_NAME_SIZE];
    // The old text makes the empty name below proof that the failing call cleared the buffer.
    std::strcpy(name, "stale");
    EXPECT_EQ(get_file_owner(nullptr, name, sizeof name), 0);
    EXPECT_STREQ(name, "");

    std::strcpy(name, "stale");
    const std::string missing = file.path + ".missing";
    EXPECT_EQ(get_file_owner(missing.c_str(), name, sizeof name), 0);
    EXPECT_STREQ(name, "");

    EXPECT_EQ(get_file_owner(file.path.c_str(), nullptr, sizeof name), 0);
    EXPECT_EQ(get_file_owner(file.path.c_str(), name, 0), 0);
}

TEST(FileOwner, NameThatDoesNotFitIsNotReturned) {
    OwnedFile file;
    const std::string expected = own_account_name();
    if (expected.empty()) GTEST_SKIP() << "the test user has no account entry";
    // For a five-letter name the buffer holds six bytes: a stated size of 5 must fail and 6 must
    // succeed.
    std::string buffer(expected.size() + 1, 'x');
    EXPECT_EQ(lookup_file_owner(file.path.c_str(), &buffer[0], expected.size()), 0);   // no room for the NUL
    EXPECT_EQ(lookup_file_owner(file.path.c_str(), &buffer[0], expected.size() + 1), 1);
    EXPECT_EQ(std::string(buffer.c_str()), expected);
}

TEST(FileOwner, OwnerWithoutAccountEntryGivesZero) {
    OwnedFile file;
    // A user id that no account uses; only a privileged test run can give the file to it.
    uid_t unused = 54321;
    while (getpwuid(unused)) ++unused;
    // A group of -1 leaves the file's group unchanged.
    if (chown(file.path.c_str(), unused, static_cast<gid_t>(-1)) != 0) GTEST_SKIP() << "cannot change the owner";
    char name[FILE_OWNER_NAME_SIZE];
    EXPECT_EQ(get_file_owner(file.path.c_str(), name, sizeof name), 0);
    EXPECT_STREQ(name, "");
}
