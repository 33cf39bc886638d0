/*
 * Runs the path, file, directory and search-path helpers against real files and compares return
 * codes, output pointers and contents. Tests that need files work in a directory named after the
 * test and the process id, and environment changes go through a guard that puts the old values
 * back. The search-path tests share a fixture that clears the variables, sends the log to a
 * temporary file and releases the list afterwards. The work temporary directory is cached for the
 * process, so its test depends on being the first to ask for it.
 */
#include "base/file_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/containers/block_list.h"
#include "base/containers/string_list.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "support/test_files.h"
#include "support/test_output_dir.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory for one test under the test output directory.
std::string test_dir(const std::string& name) {
    // The process id keeps test processes running at the same time apart. Removing the tree first
    // clears what an earlier process with the same id may have left, so tests can count on an
    // empty directory.
    std::string dir = std::string(KW_TEST_OUTPUT_DIR) + "/file_utils_" + name + "_" +
                      std::to_string(static_cast<int>(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Sets or unsets environment variables for one test and restores them after.
class EnvGuard {
public:
    // A null value unsets the variable. The old value is recorded before the change; the other way
    // round, the destructor would restore the test's own value.
    void set(const char* name, const char* value) {
        remember(name);
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // The flag in the pair decides between setting and unsetting, so a variable that did not exist
    // before the test does not come back as an empty one.
    ~EnvGuard() {
        for (auto& entry : saved_) {
            if (entry.second.first) setenv(entry.first.c_str(), entry.second.second.c_str(), 1);
            else unsetenv(entry.first.c_str());
        }
    }

private:
    void remember(const char* name) {
        // The first change of a name is the one recorded: after set("TMP", "a") and set("TMP",
        // "b") the map still holds the value from before the test.
        if (saved_.count(name)) return;
        const char* old = std::getenv(name);
        // The text is copied because a later setenv may invalidate the pointer from getenv. The
        // flag keeps "unset" apart from "set to an empty text".
        saved_[name] = {old != nullptr, old ? old : ""};
    }
    std::map<std::string, std::pair<bool, std::string>> saved_;
};

}  // namespace

// The last separator of either kind ends the directory, and a dot counts as the start of the
// extension only after it. In "a.b/c.d\e" the backslash is last, so the directory is "a.b/c.d",
// the base "e", and neither dot gives an extension.
TEST(FileUtils, SplitPath) {
    struct Row {
        const char* path;
        int result;
        const char* directory;   // null when none
        const char* base;
        const char* extension;   // null when none
    };
    const Row rows[] = {
        {"C:\\a.b\\part", 0, "C:\\a.b", "part", nullptr},   // dot before the separator not taken
        {"part.model.jt", 0, nullptr, "part.model", "jt"},
        {"/home/u/model.jt", 0, "/home/u", "model", "jt"},
        {"dir/sub\\file.x", 0, "dir/sub", "file", "x"},
        {"dir\\sub/file", 0, "dir\\sub", "file", nullptr},
        {"a.b/c.d\\e", 0, "a.b/c.d", "e", nullptr},
        {"dir/", 0, "dir", "", nullptr},
        {"noext", 0, nullptr, "noext", nullptr},
        {"", -1, nullptr, "", nullptr},
    };
    for (const Row& r : rows) {
        // split_path takes a writable char pointer, so the literal is copied into a buffer first.
        std::string buffer(r.path);
        // The outputs start at 1, which is neither null nor a usable pointer, so a split that
        // leaves an output untouched fails the null checks.
        char* directory = reinterpret_cast<char*>(1);
        char* base = nullptr;
        char* extension = reinterpret_cast<char*>(1);
        EXPECT_EQ(split_path(&buffer[0], &directory, &base, &extension), r.result) << r.path;
        if (r.directory) {
            ASSERT_NE(directory, nullptr) << r.path;
            EXPECT_STREQ(directory, r.directory) << r.path;
        } else {
            EXPECT_EQ(directory, nullptr) << r.path;
        }
        // The base is set in these rows even where the result is -1: an empty path gives an empty
        // base. A null path, checked after the loop, gives a null base.
        ASSERT_NE(base, nullptr) << r.path;
        EXPECT_STREQ(base, r.base) << r.path;
        if (r.extension) {
            ASSERT_NE(extension, nullptr) << r.path;
            EXPECT_STREQ(extension, r.extension) << r.path;
        } else {
            EXPECT_EQ(extension, nullptr) << r.path;
        }
    }
    char* base = reinterpret_cast<char*>(1);
    // Null is accepted for the outputs the caller does not want.
    EXPECT_EQ(split_path(nullptr, nullptr, &base, nullptr), -1);
    EXPECT_EQ(base, nullptr);
}

// Null covers two cases here: no separator, as in "plain", and nothing after the last one, as in
// "dir/". split_path differs in both, giving "plain" and "" as the base, so the two helpers are
// not interchangeable.
TEST(FileUtils, PathBaseName) {
    struct Row {
        const char* path;
        const char* base;   // null when none
    };
    const Row rows[] = {
        {"C:\\dir\\part.model", "part.model"}, {"/a/b/c", "c"}, {"a\\b/c", "c"}, {"a/b\\c", "c"},
        {"C:\\dir\\", nullptr},                {"dir/", nullptr}, {"plain", nullptr}, {"", nullptr},
    };
    for (const Row& r : rows) {
        const char* base = path_base_name(r.path);
        if (r.base) {
            ASSERT_NE(base, nullptr) << r.path;
            EXPECT_STREQ(base, r.base) << r.path;
        } else {
            EXPECT_EQ(base, nullptr) << r.path;
        }
    }
    EXPECT_EQ(path_base_name(nullptr), nullptr);
}

TEST(FileUtils, FilesAndDirectories) {
    std::string dir = test_dir("files");
    std::string file = dir + "/a file.txt";
    write_file(file, "12345");
    EXPECT_EQ(file_exists(file.c_str()), 1);
    EXPECT_EQ(file_exists((dir + "/missing").c_str()), 0);
    EXPECT_EQ(file_exists(dir.c_str()), 0);   // a directory is not a file
    EXPECT_EQ(file_exists(nullptr), 0);
    EXPECT_EQ(get_file_size(file.c_str()), 5);
    EXPECT_EQ(get_file_size((dir + "/missing").c_str()), 0);
    EXPECT_EQ(get_file_size(nullptr), 0);

    // Nonzero is the whole promise tested for is_directory, whereas file_exists and make_directory
    // are held to exactly 1.
    EXPECT_NE(is_directory(dir.c_str()), 0);
    EXPECT_NE(is_directory((dir + "/").c_str()), 0);
    // The path ends in a backslash and two slashes; mixed trailing separators must not hide the
    // directory.
    EXPECT_NE(is_directory((dir + "\\//").c_str()), 0);
    // The root consists of nothing but a separator, so dropping trailing separators must not leave
    // an empty path.
    EXPECT_NE(is_directory("/"), 0);
    EXPECT_EQ(is_directory(file.c_str()), 0);
    EXPECT_EQ(is_directory((dir + "/missing").c_str()), 0);
    EXPECT_EQ(is_directory(nullptr), 0);

    std::string made = dir + "/new dir";
    EXPECT_EQ(make_directory(made.c_str()), 1);
    EXPECT_NE(is_directory(made.c_str()), 0);
    EXPECT_EQ(make_directory(made.c_str()), 0);   // exists already
    EXPECT_EQ(make_directory(file.c_str()), 0);   // a file is in the way
    // Missing parents are not created; one call makes one level.
    EXPECT_EQ(make_directory((dir + "/no/such/parent").c_str()), 0);

    struct Row {
        const char* text;
        int expected;
    };
    // A drive specification is exactly one letter and a colon. "C:\" fails by its third character,
    // "1:" by its first and "CC" by its second.
    const Row drives[] = {{"C:", 1}, {"z:", 1}, {"C:\\", 0}, {"1:", 0}, {":", 0}, {"", 0}, {"CC", 0}};
    for (const Row& r : drives) EXPECT_EQ(is_drive_spec(r.text), r.expected) << r.text;
    EXPECT_EQ(is_drive_spec(nullptr), 0);
}

TEST(FileUtils, ListDirectory) {
    std::string dir = test_dir("list");
    write_file(dir + "/one.model", "x");
    write_file(dir + "/two words.model", "x");
    fs::create_directory(dir + "/sub");
    StringList list;
    list.append("kept");
    EXPECT_EQ(list_directory(dir.c_str(), &list), 1);
    // The system returns directory entries in no fixed order, so they are compared as a set. The
    // loop starts at 1 because entry 0 is the text that was there before the call.
    std::set<std::string> names;
    for (uint32_t i = 1; i < list_count(&list); ++i) names.insert(list.get(i));
    EXPECT_STREQ(list.get(0), "kept");   // appended to, not emptied
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "one.model", "two words.model", "sub"}));

    std::string missing = dir + "/missing";
    testing::internal::CaptureStderr();
    EXPECT_EQ(list_directory(missing.c_str(), &list), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR : Unable to open Directory [" + missing + "]\n");
}

TEST(FileUtils, ReadFileLines) {
    std::string dir = test_dir("lines");
    std::string file = dir + "/lines.txt";
    // 1500 characters exceed one piece: 1022 go into the first and the remaining 478, with the
    // newline, into the second. With "first", "second" and "last" that makes the five entries
    // counted below.
    std::string long_line(1500, 'x');
    write_file(file, "first\nsecond\n" + long_line + "\nlast");
    BlockStringList list;
    // Unlike list_directory, read_file_lines empties the list first, so "first\n" and not "stale"
    // must be entry 0. The same holds further down for an empty file and for a missing one.
    list.append("stale");
    EXPECT_EQ(read_file_lines(file.c_str(), &list), 5);
    EXPECT_STREQ(list.get(0), "first\n");
    EXPECT_STREQ(list.get(1), "second\n");
    EXPECT_EQ(std::string(list.get(2)), std::string(1022, 'x'));   // pieces of up to 1022
    EXPECT_EQ(std::string(list.get(3)), std::string(478, 'x') + "\n");
    EXPECT_STREQ(list.get(4), "last");

    write_file(dir + "/empty.txt", "");
    EXPECT_EQ(read_file_lines((dir + "/empty.txt").c_str(), &list), 0);
    EXPECT_EQ(list_count(&list), 0u);
    list.append("stale");
    EXPECT_EQ(read_file_lines((dir + "/missing").c_str(), &list), 0);
    EXPECT_EQ(list_count(&list), 0u);
}

TEST(FileUtils, CopyAndMoveThroughTheFileSystem) {
    std::string dir = test_dir("copy");
    std::string source = dir + "/source file.jt";
    // Blanks, quotes and an ampersand mean something to a shell; the target has to appear under
    // exactly this name.
    std::string target = dir + "/target \"quoted\" & name.jt";
    write_file(source, "new contents");

    EXPECT_EQ(copy_file_by_shell(source.c_str(), target.c_str()), 1);
    EXPECT_EQ(read_file(target), "new contents");

    write_file(source, "second");
    EXPECT_EQ(copy_file_by_shell(source.c_str(), target.c_str()), 1);   // replaces the target
    EXPECT_EQ(read_file(target), "second");

    // A missing source does nothing, even when the target exists.
    EXPECT_EQ(copy_file_by_shell((dir + "/missing").c_str(), target.c_str()), 0);
    EXPECT_EQ(read_file(target), "second");
    EXPECT_EQ(copy_file_by_shell(nullptr, target.c_str()), 0);
    EXPECT_EQ(copy_file_by_shell(source.c_str(), nullptr), 0);

    // A copy that fails is a failure even though the target already exists.
    std::string blocked = dir + "/blocked dir";
    fs::create_directory(blocked);
    // A directory as the target is a failure, not a place to put the copy into.
    EXPECT_EQ(copy_file_by_shell(source.c_str(), blocked.c_str()), 0);

    // The semicolon would end a command in a shell. Here it is part of the file name, and the
    // check on the contents shows the file arrived under it.
    std::string moved = dir + "/moved; rm -rf x.jt";
    write_file(moved, "old");
    EXPECT_EQ(move_file_by_shell(source.c_str(), moved.c_str()), 1);   // replaces the target
    EXPECT_EQ(read_file(moved), "second");
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(move_file_by_shell(source.c_str(), moved.c_str()), 0);   // source gone
    EXPECT_EQ(read_file(moved), "second");
    EXPECT_EQ(move_file_by_shell(moved.c_str(), (dir + "/no such dir/x").c_str()), 0);
    // A move that cannot reach its target must leave the source in place, or the contents would be
    // lost.
    EXPECT_TRUE(fs::exists(moved));
}

TEST(FileUtils, RemoveDirectoryRemovesExactlyThatTree) {
    std::string dir = test_dir("remove");
    std::string victim = dir + "/work dir";
    std::string sibling = dir + "/work";   // shares the first word of the name
    fs::create_directories(victim + "/a/b");
    write_file(victim + "/a/b/file", "x");
    fs::create_directory(sibling);
    write_file(sibling + "/keep", "x");

    EXPECT_EQ(remove_directory_by_shell(victim.c_str()), 1);
    EXPECT_FALSE(fs::exists(victim));
    EXPECT_TRUE(fs::exists(sibling + "/keep"));

    EXPECT_EQ(remove_directory_by_shell(victim.c_str()), 0);   // did not exist
    // The function takes directories alone; a plain file is refused and stays.
    EXPECT_EQ(remove_directory_by_shell((sibling + "/keep").c_str()), 0);   // a file
    EXPECT_TRUE(fs::exists(sibling + "/keep"));
    EXPECT_EQ(remove_directory_by_shell(nullptr), 0);

    fs::create_directory(victim);
    EXPECT_EQ(remove_directory_by_shell((victim + "/").c_str()), 1);
    EXPECT_FALSE(fs::exists(victim));
}

TEST(FileUtils, FindTempDirOrder) {
    EnvGuard env;
    const char* names[] = {"KW_TEMP_DIR", "KWC_TEMP_DIR", "TEMP", "TMP", "TMPDIR"};
    // The variables are cleared together, so that the fallback /tmp is reached whatever the
    // caller's environment holds.
    for (const char* name : names) env.set(name, nullptr);
    char* text = find_temp_dir();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "/tmp");
    std::free(text);

    // Set from the last to the first: each newly set variable takes over.
    for (int i = 4; i >= 0; --i) {
        // With i = 4 only TMPDIR is set; with i = 0 all five are, and KW_TEMP_DIR must win over
        // the other four.
        std::string value = std::string("/dir/") + names[i];
        env.set(names[i], value.c_str());
        text = find_temp_dir();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), value);
        // 128 spare bytes for the caller to append to.
        std::memset(text + value.size(), 'x', 128);
        text[value.size() + 127] = '\0';
        std::free(text);
    }
    env.set("KW_TEMP_DIR", "");   // an empty value names no directory
    text = find_temp_dir();
    EXPECT_STREQ(text, "/dir/KWC_TEMP_DIR");
    std::free(text);
}

TEST(FileUtils, WorkTempDirNamesAndWorkDirectory) {
    std::string dir = test_dir("work temp");
    EnvGuard env;
    env.set("KWC_TEMP_DIR", dir.c_str());
    const char* work = get_work_temp_dir();
    ASSERT_NE(work, nullptr);
    // An earlier call in this process may have fixed another directory. The names below are built
    // on dir, so the test is skipped instead of failing.
    if (std::string(work) != dir) GTEST_SKIP() << "work temporary directory already cached: " << work;
    env.set("KWC_TEMP_DIR", "/elsewhere");
    // The pointers are compared, not the texts: the same buffer comes back, and the test does not
    // free it, unlike the names made below.
    EXPECT_EQ(get_work_temp_dir(), work);   // kept for the process

    std::string pid = std::to_string(static_cast<int>(getpid()));
    char* name = make_temp_file_name("parts", "txt");
    ASSERT_NE(name, nullptr);
    // With process id 1234 this is dir/1234_parts.txt; a null extension, tested next, drops the
    // dot as well.
    EXPECT_EQ(std::string(name), dir + "/" + pid + "_parts.txt");
    std::free(name);
    name = make_temp_file_name("parts", nullptr);
    EXPECT_EQ(std::string(name), dir + "/" + pid + "_parts");
    std::free(name);

    std::string expected = dir + "/" + pid + "_BACKUP JT";
    // A filled directory of the same name is put in the way, to show that its old contents are
    // removed.
    fs::create_directories(expected + "/old");
    write_file(expected + "/old/file", "x");
    char* made = make_work_directory("BACKUP JT");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_TRUE(fs::is_empty(expected));   // made afresh
    std::free(made);
    EXPECT_EQ(make_work_directory(nullptr), nullptr);
}

class SearchPath : public testing::Test {
protected:
    void SetUp() override {
        log_file_ = std::tmpfile();
        ASSERT_NE(log_file_, nullptr);
        set_progress_stream(log_file_);
        // A level that is switched off writes nothing, so these switches must be on for the log
        // text to be checked.
        run_options.options = 1;
        run_options.warnings = 1;
        run_options.errors = 1;
        read_status = 0;
        // Directories set in the caller's environment would otherwise turn up in the lists.
        for (const char* name : {"KW_CATIA_SEARCH_PATH", "KW_SEARCH_PATH", "PDN_PATH"}) {
            env_.set(name, nullptr);
        }
    }
    void TearDown() override {
        // The log lets go of the stream before it is closed, so that no later message goes to a
        // closed file.
        set_progress_stream(nullptr);
        std::fclose(log_file_);
        // The tests set this with strdup, so it is freed here; for tests that leave it null, free
        // does nothing.
        std::free(run_options.search_path);
        run_options.search_path = nullptr;
        clear_search_path(&list_);
    }
    // Flushes and reads from the start. Reading runs to the end of the file and leaves the
    // position there, so further log lines follow the earlier ones.
    std::string log_text() {
        std::fflush(log_file_);
        std::rewind(log_file_);
        std::string text;
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, log_file_)) > 0) text.append(buffer, n);
        return text;
    }
    std::vector<std::string> directories() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list_.count; ++i) out.push_back(list_.items[i]);
        return out;
    }
    FILE* log_file_ = nullptr;
    EnvGuard env_;
    SearchPathList list_{};
};

TEST_F(SearchPath, NoValueWarns) {
    EXPECT_EQ(build_search_path("KW_CATIA_SEARCH_PATH", &list_), 0);
    EXPECT_EQ(list_.count, 0);
    // The list already has room for ten entries although none was found.
    EXPECT_EQ(list_.capacity, 10);
    EXPECT_EQ(log_text(),
              "No search path defined\n"
              "          Will attempt to find Parts in current directory\n\n"
              "          Refer to Mirafleet documentation on setting search path\n");
    EXPECT_EQ(read_status, 0);
}

// The sources are set from the weakest to the strongest: PDN_PATH, KW_SEARCH_PATH, the variable
// named in the call, then the run option. The counts 1, 2, 1, 2 show that a stronger source
// replaces the weaker ones and that a build replaces the list from the one before.
TEST_F(SearchPath, SourcesInOrderAndEmptyPiecesDropped) {
    env_.set("PDN_PATH", "/pdn");
    EXPECT_EQ(build_search_path("KW_CATIA_SEARCH_PATH", &list_), 1);
    EXPECT_EQ(directories(), (std::vector<std::string>{"/pdn"}));

    env_.set("KW_SEARCH_PATH", "C:\\a;;C:\\b");
    EXPECT_EQ(build_search_path("KW_CATIA_SEARCH_PATH", &list_), 2);
    EXPECT_EQ(directories(), (std::vector<std::string>{"C:\\a", "C:\\b"}));

    env_.set("KW_CATIA_SEARCH_PATH", ";/x y;");
    EXPECT_EQ(build_search_path("KW_CATIA_SEARCH_PATH", &list_), 1);
    EXPECT_EQ(directories(), (std::vector<std::string>{"/x y"}));

    run_options.search_path = strdup("/opt/one;/opt/two");
    EXPECT_EQ(build_search_path("KW_CATIA_SEARCH_PATH", &list_), 2);
    EXPECT_EQ(directories(), (std::vector<std::string>{"/opt/one", "/opt/two"}));
    std::string log = log_text();
    EXPECT_NE(log.find("\nSearch paths are (in order):\n    /opt/one\n    /opt/two\n\n"),
              std::string::npos);

    env_.set("KW_CATIA_SEARCH_PATH", ";;");
    std::free(run_options.search_path);
    run_options.search_path = nullptr;
    // KW_SEARCH_PATH and PDN_PATH still hold directories here. A value made of separators alone
    // still counts as set, so there is no step down to them.
    EXPECT_EQ(build_search_path("KW_CATIA_SEARCH_PATH", &list_), 0);   // only separators
    EXPECT_EQ(list_.count, 0);
}

TEST_F(SearchPath, GrowsPastTenEntries) {
    std::string value;
    for (int i = 0; i < 25; ++i) value += "/d" + std::to_string(i) + ";";
    env_.set("KW_SEARCH_PATH", value.c_str());
    EXPECT_EQ(build_search_path(nullptr, &list_), 25);
    // Capacity 30 for 25 entries fits growth by ten, where doubling would have given 40. The
    // semicolon after the last directory adds no entry.
    EXPECT_EQ(list_.capacity, 30);
    EXPECT_STREQ(list_.items[24], "/d24");
}

TEST_F(SearchPath, FileValueHoldsOneDirectoryPerLine) {
    std::string dir = test_dir("search path");
    std::string file = dir + "/paths.txt";
    // The value names an existing file, so its lines are read instead. Carriage returns are
    // dropped, the blank line is skipped, a semicolon does not split a line, and the last line
    // needs no newline.
    write_file(file, "/first dir\r\n\r\n/second;still second\n/third");
    env_.set("KW_SEARCH_PATH", file.c_str());
    EXPECT_EQ(build_search_path(nullptr, &list_), 3);
    EXPECT_EQ(directories(),
              (std::vector<std::string>{"/first dir", "/second;still second", "/third"}));

    // A directory is not a file: its name is the value itself.
    env_.set("KW_SEARCH_PATH", dir.c_str());
    EXPECT_EQ(build_search_path(nullptr, &list_), 1);
    EXPECT_EQ(directories(), (std::vector<std::string>{dir}));
}
