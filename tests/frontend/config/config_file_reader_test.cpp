// Eai_ConfigFile_IO and read_config_block_value: blocks, comments, key forms,
// the working copy, validity, and the messages of bad files.
#include "frontend/config/config_file_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/containers/char_char_hash.h"
#include "base/containers/string_list.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "config_test_support.h"

using config_test::EnvGuard;
using config_test::lines_of;

namespace {

// Tests the reader from construction to destruction. The constructor opens the source file and
// writes a working copy into KW_TEMP_DIR; readBlock then fills a map from either the copy or the
// source, and the destructor removes the copy. Keys go into the map in lower case. SetUp points
// KW_TEMP_DIR at a directory of the test, and a test that needs another one puts its own guard on
// top, which must exist before the reader is built. Failures show in valid and in the reader's
// logger lines.
class ConfigFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_control_options(run_options);
        reset_message_log_state();
        dir_ = config_test::test_directory();
        temp_dir_ = dir_ + "/temp";
        config_test::make_dir(temp_dir_);
        temp_ = std::make_unique<EnvGuard>("KW_TEMP_DIR", temp_dir_.c_str());
    }
    void TearDown() override { reset_run_control_options(run_options); }

    // Writes a configuration file of the test and gives its path.
    std::string config(const std::string& text, const char* name = "tess.config") {
        std::string path = dir_ + "/" + name;
        config_test::write_file(path, text);
        return path;
    }
    // The process id at the end keeps the copies of different processes apart when they share a
    // temporary directory. Tests that change KW_TEMP_DIR have to build the expected name
    // themselves, because this one uses temp_dir_.
    std::string expected_copy_name() const {
        return temp_dir_ + "/eai_borvane_tess_file_config_file_" + std::to_string(getpid());
    }

    std::string dir_;
    std::string temp_dir_;
    std::unique_ptr<EnvGuard> temp_;
};

// The commented writewhichfiles stands before the real one on purpose. The first value of a key
// wins, so a reader that took comments for settings would give ALL instead of the expanded
// reference.
const char* const sample_file =
    "# translator settings\n"
    "EAITranslator {\n"
    "    OutputDirectory = \"/out/my dir\"\n"
    "    # writewhichfiles = ALL\n"
    "    writewhichfiles = %KWCT_WHICH%\n"
    "}\n"
    "\n"
    "JtOptions {\n"
    "    BrepType = XTJT\n"
    "    brepwireframe = false\n"
    "}\n"
    "Catia4Options {\n"
    "    ProcessLayers = 1,3-5\n"
    "}\n";

TEST_F(ConfigFileReaderTest, ReadsBlocksFromCopyAndFile) {
    EnvGuard which("KWCT_WHICH", "ASSEMBLY_ONLY");
    std::string path = config(sample_file);
    Eai_ConfigFile_IO io(path.c_str());
    EXPECT_EQ(io.valid, 1);
    EXPECT_STREQ(io.fileName(), path.c_str());
    ASSERT_NE(io.copyName(), nullptr);
    EXPECT_EQ(std::string(io.copyName()), expected_copy_name());
    EXPECT_EQ(io.source, nullptr);
    EXPECT_EQ(io.copy, nullptr);

    Generic_CharChar_Hash translator;
    EXPECT_EQ(io.readBlock("EAITranslator", translator, KW_CONFIG_WORKING_COPY), 1);
    // Two keys: OutputDirectory and the live writewhichfiles. The commented line does not count.
    EXPECT_EQ(translator.getCount(), 2u);
    // The lookup uses the lower-case form of OutputDirectory, and the quotes that held the blank
    // together are gone from the value.
    EXPECT_STREQ(translator.getValue("outputdirectory"), "/out/my dir");
    EXPECT_STREQ(translator.getValue("writewhichfiles"), "ASSEMBLY_ONLY");

    Generic_CharChar_Hash jt;
    // The block name matches in any case. JtOptions has to be read from the source file, since the
    // working copy ends before the first option block.
    EXPECT_EQ(io.readBlock("jtoptions", jt, KW_CONFIG_SOURCE_FILE), 1);
    EXPECT_EQ(jt.getCount(), 2u);
    EXPECT_STREQ(jt.getValue("breptype"), "XTJT");
    EXPECT_STREQ(jt.getValue("brepwireframe"), "false");

    // The option blocks are not in the working copy.
    Generic_CharChar_Hash none;
    EXPECT_EQ(io.readBlock("Catia4Options", none, KW_CONFIG_WORKING_COPY), 0);
    // A block that the file lacks gives 0, leaves the map empty and records no message, so a
    // caller can ask for optional blocks freely.
    EXPECT_EQ(io.readBlock("GeneralOptions", none, KW_CONFIG_SOURCE_FILE), 0);
    EXPECT_EQ(none.getCount(), 0u);
    EXPECT_TRUE(lines_of(io).empty());
}

TEST_F(ConfigFileReaderTest, WorkingCopyDropsCommentsKeepsLineNumbersExpandsAndStopsAtOptionBlocks) {
    EnvGuard which("KWCT_WHICH", "ALL");
    std::string path = config(
        "# first comment\n"
        "EAITranslator {\n"
        "  a = %KWCT_WHICH%\n"
        "   # JtOptions in a comment\n"
        "\n"
        "  b = \"uses JtOptions here\"\n"
        "}\n"
        "JtOptions {\n"
        "}\n");
    std::string copy_name;
    {
        // The inner scope makes the destructor run before the check that the file is gone. The
        // name is saved in a std::string first, because it can't be asked of the reader any more
        // by then.
        Eai_ConfigFile_IO io(path.c_str());
        EXPECT_EQ(io.valid, 1);
        copy_name = io.copyName();
        // Comment lines stay as empty lines, so that the lines keep their numbers.
        EXPECT_EQ(config_test::read_file(copy_name), "\nEAITranslator {\n  a = ALL\n\n\n");
    }
    // The destructor removes the working copy.
    EXPECT_FALSE(config_test::exists(copy_name));
}

TEST_F(ConfigFileReaderTest, TempDirEndingInSeparatorGetsNoSecond) {
    std::string path = config("EAITranslator {\n}\n");
    // Either slash counts as a separator already present. On a POSIX system the backslash is an
    // ordinary character of a name, so that pass creates a file called temp\eai_... beside the
    // temp directory, and opening it still works.
    for (const char* ending : {"/", "\\"}) {
        std::string with_end = temp_dir_ + ending;
        EnvGuard temp("KW_TEMP_DIR", with_end.c_str());
        Eai_ConfigFile_IO io(path.c_str());
        std::string expected = with_end + "eai_borvane_tess_file_config_file_" + std::to_string(getpid());
        ASSERT_NE(io.copyName(), nullptr);
        EXPECT_EQ(std::string(io.copyName()), expected);
    }
}

// Compared character for character with what isValid prints, so any change to the printed wording
// or spacing has to be made here as well.
const char* const validity_explanation =
    "***************************************************************\n"
    "***************************************************************\n"
    "Config file issue - possible reasons :\n"
    "1) Invalid Config options\n"
    "2) Config file corrupted - invalid control characters etc\n"
    "3) Specified temporary directory dosnt exist, please check\n"
    "   envirionment settings : KW_TEMP_DIR, KWC_TEMP_DIR, TEMP, TMP\n"
    "***************************************************************\n"
    "***************************************************************\n";

struct InvalidCase {
    const char* name;                   // what the file is
    const char* text;                   // its contents; null: no file
    std::vector<std::string> messages;  // expected logger lines (%s: the path)
};

TEST_F(ConfigFileReaderTest, InvalidFilesAreReportedAndNotValid) {
    const InvalidCase cases[] = {
        {"empty", "", {"ERROR : Configuration file %s is empty \n", "ERROR : Failed to create copy file \n"}},
        {"first line opens JtOptions",
         "JtOptions {\nBrepType = JT\n}\n",
         {"ERROR : Configuration file %s begins with the block JtOptions on line 1; the EAITranslator block must "
          "come first \n",
          "ERROR : Failed to create copy file \n"}},
        {"missing", nullptr, {"ERROR : Unable to open file : %s \n"}},
    };
    for (const InvalidCase& c : cases) {
        std::string path = dir_ + "/invalid.config";
        // All cases use one path, so the file of the previous case must go: the "missing" case
        // writes nothing and would otherwise read the JtOptions file.
        std::remove(path.c_str());
        if (c.text) config_test::write_file(path, c.text);
        Eai_ConfigFile_IO io(path.c_str());
        std::vector<std::string> expected;
        // The line is taken by value because the path is written over its "%s", while the table
        // stays const.
        for (std::string line : c.messages) {
            size_t at = line.find("%s");
            if (at != std::string::npos) line.replace(at, 2, path);
            expected.push_back(line);
        }
        EXPECT_EQ(lines_of(io), expected) << c.name;
        // isValid writes the explanation to standard error in addition to returning 0, so it is
        // called under a capture. The plain valid field prints nothing.
        testing::internal::CaptureStderr();
        EXPECT_EQ(io.isValid(), 0) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), validity_explanation) << c.name;
    }
}

// A UTF-8 byte-order mark at the start of the file is no text of its first
// line: the working copy, which the JT exporter reads, begins with the block.
TEST_F(ConfigFileReaderTest, ByteOrderMarkIsNotCopied) {
    // The literal is split after the mark because a hexadecimal escape takes every hex digit that
    // follows it. In one piece, the E and A of EAITranslator would become part of the last escape.
    std::string path = config("\xEF\xBB\xBF" "EAITranslator {\n    OutputDirectory = out\n}\n");
    Eai_ConfigFile_IO io(path.c_str());
    ASSERT_EQ(io.valid, 1);
    ASSERT_NE(io.copyName(), nullptr);
    EXPECT_EQ(config_test::read_file(io.copyName()), "EAITranslator {\n    OutputDirectory = out\n}\n");
    Generic_CharChar_Hash map;
    EXPECT_EQ(io.readBlock("EAITranslator", map, KW_CONFIG_WORKING_COPY), 1);
    ASSERT_NE(map.getValue("outputdirectory"), nullptr);
    EXPECT_STREQ(map.getValue("outputdirectory"), "out");
    EXPECT_EQ(io.keyLine("eaitranslator", "OUTPUTDIRECTORY"), 2);
    EXPECT_EQ(io.keyLine("EAITranslator", "structureOption"), 0);
}

// The copy can go before the reader does; the reader's end then leaves the
// disk as it is.
TEST_F(ConfigFileReaderTest, WorkingCopyCanBeRemovedEarly) {
    std::string path = config("EAITranslator {\n}\n");
    std::string copy_name;
    {
        Eai_ConfigFile_IO io(path.c_str());
        ASSERT_NE(io.copyName(), nullptr);
        copy_name = io.copyName();
        EXPECT_TRUE(config_test::exists(copy_name));
        io.removeCopy();
        EXPECT_FALSE(config_test::exists(copy_name));
    }
    EXPECT_FALSE(config_test::exists(copy_name));
}

// A null path is no error: the reader is not valid but records nothing. A directory is reported as
// a file that can't be opened, although on some systems opening a directory for reading succeeds
// and only the read fails. In both cases fileName is null.
TEST_F(ConfigFileReaderTest, NoPathAndDirectoryPath) {
    Eai_ConfigFile_IO none(nullptr);
    EXPECT_EQ(none.valid, 0);
    EXPECT_EQ(none.fileName(), nullptr);
    EXPECT_EQ(none.copyName(), nullptr);
    EXPECT_TRUE(lines_of(none).empty());

    Eai_ConfigFile_IO directory(dir_.c_str());
    EXPECT_EQ(directory.valid, 0);
    EXPECT_EQ(directory.fileName(), nullptr);
    EXPECT_EQ(lines_of(directory), std::vector<std::string>{"ERROR : Unable to open file : " + dir_ + " \n"});
}

// The source file is good here and only the copy fails, so a reader without its working copy is
// not valid. The first message names the copy's full path, the second the failed step.
TEST_F(ConfigFileReaderTest, MissingTempDirectoryLeavesNoCopy) {
    std::string missing = dir_ + "/no_such_dir";
    EnvGuard temp("KW_TEMP_DIR", missing.c_str());
    std::string path = config("EAITranslator {\n}\n");
    Eai_ConfigFile_IO io(path.c_str());
    std::string copy_name = missing + "/eai_borvane_tess_file_config_file_" + std::to_string(getpid());
    EXPECT_EQ(lines_of(io),
              (std::vector<std::string>{"ERROR : Failed to open copy file : " + copy_name + " \n",
                                        "ERROR : Failed to create copy file \n"}));
    EXPECT_EQ(io.valid, 0);
}

TEST_F(ConfigFileReaderTest, WorkingCopyIsNotWrittenThroughALink) {
    std::string target = dir_ + "/victim.txt";
    config_test::write_file(target, "keep me\n");
    // A link already stands at the exact name the copy will get. The reader has to put a file of
    // its own there: the copy then shows the new text while the link's target still reads "keep
    // me". Writing through the link would overwrite the target.
    ASSERT_EQ(symlink(target.c_str(), expected_copy_name().c_str()), 0);
    std::string path = config("EAITranslator {\n x = 1\n}\n");
    {
        Eai_ConfigFile_IO io(path.c_str());
        EXPECT_EQ(io.valid, 1);
        EXPECT_EQ(config_test::read_file(expected_copy_name()), "EAITranslator {\n x = 1\n}\n");
    }
    EXPECT_EQ(config_test::read_file(target), "keep me\n");
}

// A setting needs a key, "=" and a value as separate tokens, so "spaced=nothing" and "ends =" are
// errors. A value with blanks must be quoted; only the outer quotes are removed, and "a "b" c"
// keeps its inner pair. Bad lines are reported and skipped, and reading goes on. The first closing
// brace ends the block for good, so the second EAITranslator is not seen.
TEST_F(ConfigFileReaderTest, LineFormsInsideABlock) {
    std::string path = config(
        "# comment 1\n"                           // 1
        "eaitranslator\n"                         // 2  name on its own line
        "{\n"                                     // 3  brace on the next
        "  Key = value\n"                         // 4
        "  KEY = other\n"                         // 5  same key in another case
        "  spaced=nothing\n"                      // 6  no blanks around "="
        "  ends =\n"                              // 7  nothing after "="
        "  words = two words\n"                   // 8  unquoted blanks
        "  quoted = \"two words\"\n"              // 9
        "  inner = \"a \"b\" c\"\n"               // 10
        "  path = C:\\kw\\etc # not a comment\n"  // 11 four tokens
        "\n"                                      // 12
        "  \t# indented comment\n"                // 13
        "  key = third\n"                         // 14
        "  last = x\xe9y\n"                       // 15 byte 233 removed
        "}\n"                                     // 16
        "EAITranslator {\n"                       // only the first block counts
        "  second = block\n"
        "}\n");
    Eai_ConfigFile_IO io(path.c_str());
    Generic_CharChar_Hash map;
    ASSERT_EQ(io.readBlock("EAITranslator", map, KW_CONFIG_SOURCE_FILE), 1);
    EXPECT_STREQ(map.getValue("key"), "value");
    EXPECT_STREQ(map.getValue("quoted"), "two words");
    EXPECT_STREQ(map.getValue("inner"), "a \"b\" c");
    EXPECT_STREQ(map.getValue("last"), "xy");
    EXPECT_EQ(map.getValue("second"), nullptr);
    EXPECT_EQ(map.getCount(), 4u);
    // Messages come in file order. A duplicate is named as the file spells it, while a bad line is
    // quoted with its leading blanks and the line number from the source file, comments and empty
    // lines included.
    EXPECT_EQ(lines_of(io),
              (std::vector<std::string>{
                  "WARNING : Duplicate config file key (first value used) : KEY \n",
                  "ERROR : Line Number [6] Unexpected format :   spaced=nothing \n",
                  "ERROR : Line Number [7] Unexpected format :   ends = \n",
                  "ERROR : Line Number [8] Unexpected format :   words = two words \n",
                  "ERROR : Line Number [11] Unexpected format :   path = C:\\kw\\etc # not a comment \n",
                  "WARNING : Duplicate config file key (first value used) : key \n",
              }));
}

TEST_F(ConfigFileReaderTest, BlockWithoutEndRunsToTheEndOfTheFileWithAWarning) {
    std::string path = config(
        "EAITranslator {\n"
        "  a = 1\n"
        "}\n"
        "Catia4Options {\n"
        "  ProcessSOL = false\n"
        "JtOptions {\n"
        "  BrepType = JT\n");
    Eai_ConfigFile_IO io(path.c_str());
    Generic_CharChar_Hash map;
    EXPECT_EQ(io.readBlock("Catia4Options", map, KW_CONFIG_SOURCE_FILE), 1);
    EXPECT_STREQ(map.getValue("processsol"), "false");
    EXPECT_STREQ(map.getValue("breptype"), "JT");
    EXPECT_EQ(lines_of(io),
              (std::vector<std::string>{
                  "ERROR : Line Number [6] Unexpected format : JtOptions { \n",
                  "WARNING : No closing } for block [Catia4Options], read to the end of : " + path + " \n",
              }));
}

TEST_F(ConfigFileReaderTest, LongLineInsideABlockIsReadInPiecesWithAWarning) {
    std::string long_value(1500 - 6, 'v');
    std::string path = config("EAITranslator {\n  a = 1\n}\nCatia4Options {\nk = " + long_value + "\n}\n");
    Eai_ConfigFile_IO io(path.c_str());
    Generic_CharChar_Hash map;
    EXPECT_EQ(io.readBlock("Catia4Options", map, KW_CONFIG_SOURCE_FILE), 1);
    // The first piece is a key line of 1022 characters; the rest is a line of its own.
    ASSERT_NE(map.getValue("k"), nullptr);
    EXPECT_EQ(std::string(map.getValue("k")), std::string(1022 - 4, 'v'));
    std::vector<std::string> lines = lines_of(io);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "WARNING : Line Number [5] longer than 1022 characters, read in pieces \n");
    // rfind with position 0 can match only at the start, so this checks how the message begins
    // without spelling out all the v.
    EXPECT_EQ(lines[1].rfind("ERROR : Line Number [6] Unexpected format : vvv", 0), 0u);
}

// The name opens the block from the middle of a line, with no brace after it. The opening line
// itself gives no setting; reading starts on the next one with "k = v".
TEST_F(ConfigFileReaderTest, BlockNameIsAnyTokenOfALineIgnoringCase) {
    std::string path = config(
        "EAITranslator {\n}\n"
        "note = mentions GENERALOPTIONS first\n"
        "k = v\n"
        "}\n");
    Eai_ConfigFile_IO io(path.c_str());
    Generic_CharChar_Hash map;
    EXPECT_EQ(io.readBlock("GeneralOptions", map, KW_CONFIG_SOURCE_FILE), 1);
    EXPECT_STREQ(map.getValue("k"), "v");
}

// Had the comment opened a block, "b = 2" would be in the map and the missing brace would have
// given a warning. The empty map and the empty log rule out both.
TEST_F(ConfigFileReaderTest, NameInACommentOpensNoBlock) {
    std::string path = config(
        "EAITranslator {\n  a = 1\n}\n"
        "  # JtOptions {\n"
        "  b = 2\n");
    Eai_ConfigFile_IO io(path.c_str());
    Generic_CharChar_Hash map;
    EXPECT_EQ(io.readBlock("JtOptions", map, KW_CONFIG_SOURCE_FILE), 0);
    EXPECT_EQ(map.getCount(), 0u);
    EXPECT_TRUE(lines_of(io).empty());
}

// Each value found goes to the front of the list: "kept" is there first, then /first, then the
// quoted one, which ends up at index 0. The key is case-sensitive here, unlike in readBlock, so
// the lower-case line is passed over; the block name still matches in any case. The junk line has
// no "=" and the last line lies after the block, so neither adds a value.
TEST_F(ConfigFileReaderTest, ReadBlockValueGivesEveryValueLastFirst) {
    EnvGuard out("KWCT_OUT", "/data/out");
    std::string path = config(
        "EAITranslator {\n"
        "  OutputDirectory = /first\n"
        "  outputdirectory = /lower/case/ignored\n"
        "  OutputDirectory = \"%KWCT_OUT%/quoted dir\"\n"
        "  OutputDirectory junk line\n"
        "}\n"
        "OutputDirectory = /after/the/block\n");
    StringList values;
    values.append("kept");
    read_config_block_value(path.c_str(), "eaitranslator", "OutputDirectory", &values);
    ASSERT_EQ(values.count, 3u);
    EXPECT_STREQ(values.get(0), "/data/out/quoted dir");
    EXPECT_STREQ(values.get(1), "/first");
    EXPECT_STREQ(values.get(2), "kept");

    StringList none;
    // With no such block in the file the list stays as it was.
    read_config_block_value(path.c_str(), "Filter", "OutputDirectory", &none);
    EXPECT_EQ(none.count, 0u);
}

TEST_F(ConfigFileReaderTest, ReadBlockValueOfAMissingFileLogsAnError) {
    std::string log_path = dir_ + "/progress.log";
    FILE* progress = std::fopen(log_path.c_str(), "w");
    ASSERT_NE(progress, nullptr);
    // This function reports to the progress stream and not to a logger, so the test gives it a
    // file. The stream is unset again before fclose so that no later message can go to a closed
    // file, and closing flushes the text before it is read back.
    set_progress_stream(progress);
    StringList values;
    std::string missing = dir_ + "/missing.config";
    read_config_block_value(missing.c_str(), "EAITranslator", "OutputDirectory", &values);
    set_progress_stream(nullptr);
    std::fclose(progress);
    EXPECT_EQ(values.count, 0u);
    EXPECT_EQ(config_test::read_file(log_path), "Failed to open file : " + missing + "\n");
}

}  // namespace
