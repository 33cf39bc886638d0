// Message log: the text of every level in plain, classify and XML form, the
// continuation line, the console and the progress-bar signals.
#include "base/message_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "base/run_options.h"
#include "platform/os/system_info.h"
#include "support/console_capture.h"
#include "support/test_progress_file.h"

namespace {

using LevelFunction = int (*)(const char*, ...);

// A progress file of its own for each test, with every option at its default.
class MessageLogTest : public ::testing::Test {
protected:
    // The options and the log state are global, so they are reset before and after a test;
    // otherwise a switch or the last-level flag would carry over into the next one.
    void SetUp() override {
        reset_run_control_options(run_options);
        reset_message_log_state();
        ASSERT_TRUE(progress_.open("message_log_"));
        stream_ = progress_.stream();
    }
    void TearDown() override {
        progress_.close();
        reset_run_control_options(run_options);
        reset_message_log_state();
    }
    // Everything written to the progress file so far.
    std::string written() const { return progress_.written(); }
    TestProgressFile progress_;
    // Kept because several tests detach the stream with set_progress_stream(nullptr) and need it
    // to attach the file again.
    FILE* stream_ = nullptr;   // the progress file's stream
};

struct LevelCase {
    const char* name;            // function under test
    LevelFunction function;      // the level function
    // A pointer to member lets one loop turn the right switch: for the log_read row,
    // run_options.*(c.level) is run_options.readents.
    int32_t RunOptions::*level;  // its switch
};

// log_continue has no row because it follows the message before it and not a switch of its own;
// log_list is tested separately further down.
const LevelCase all_levels[] = {
    {"log_error", log_error, &RunOptions::errors},
    {"log_warn", log_warn, &RunOptions::warnings},
    {"log_info", log_info, &RunOptions::info},
    {"log_debug", log_debug, &RunOptions::debug},
    {"log_read", log_read, &RunOptions::readents},
    {"print_write_message", print_write_message, &RunOptions::writeents},
    {"log_header", log_header, &RunOptions::header},
    {"print_footer_message", print_footer_message, &RunOptions::footer},
    {"log_option", log_option, &RunOptions::options},
};

TEST_F(MessageLogTest, PlainFormWritesEveryLevelAsFormatted) {
    for (const LevelCase& c : all_levels) {
        SCOPED_TRACE(c.name);
        run_options.*(c.level) = 1;
        // The file grows through the loop, so what was there before is part of the expected text.
        // This also shows that earlier lines stay unchanged.
        std::string before = written();
        // The text holds a level word, a bar and angle brackets, which the other forms treat
        // specially. The plain form must pass them through whatever the level.
        EXPECT_EQ(c.function("ERROR : value %d | <x>\n", 7), 1);
        EXPECT_EQ(get_last_level_flag(), 1);
        EXPECT_EQ(written(), before + "ERROR : value 7 | <x>\n");
    }
}

TEST_F(MessageLogTest, SwitchedOffLevelWritesNothingAndClearsTheFlag) {
    for (const LevelCase& c : all_levels) {
        SCOPED_TRACE(c.name);
        run_options.*(c.level) = 0;
        ::testing::internal::CaptureStdout();
        screen_print("x");   // leaves the flag at the screenprint switch, 1
        ::testing::internal::GetCapturedStdout();
        // Without a flag of 1 to start from, finding 0 after the call would prove nothing, since
        // the round before leaves it at 0.
        ASSERT_EQ(get_last_level_flag(), 1);
        EXPECT_EQ(c.function("text %d\n", 1), 0);
        EXPECT_EQ(get_last_level_flag(), 0);
    }
    EXPECT_EQ(written(), "");
}

TEST_F(MessageLogTest, WithoutProgressFileTheSwitchIsStillStoredAndReturned) {
    set_progress_stream(nullptr);
    for (const LevelCase& c : all_levels) {
        SCOPED_TRACE(c.name);
        run_options.*(c.level) = 1;
        EXPECT_EQ(c.function("text %d\n", 1), 1);
        EXPECT_EQ(get_last_level_flag(), 1);
        // The continuation returns the flag the level has just stored, so callers see the same
        // result with or without a file.
        EXPECT_EQ(log_continue("more\n"), 1);
    }
    // A null format is accepted while no file is attached; the switch is still returned.
    EXPECT_EQ(log_error(nullptr), 1);
    set_progress_stream(stream_);
    EXPECT_EQ(written(), "");
}

struct FormCase {
    LevelFunction function;   // level function, its switch on
    // The argument 1 is passed in each case; printf-style functions ignore surplus arguments, so
    // formats without %d are fine.
    const char* format;       // format, given the argument 1
    const char* expected;     // what the progress file receives
};

// Level words at the start of the text are dropped, several in a row if need be, and the prefix of
// the called function is put in front: "<INFO> - Error - bad 1" loses both words and becomes
// "ERROR: bad 1". Words further in stay, so a text that begins with a newline keeps its "INFO : ".
// An empty text gets no prefix, and neither does a continuation.
TEST_F(MessageLogTest, ClassifyFormReplacesLevelWordsByThePrefix) {
    const FormCase cases[] = {
        {log_warn, "Warning - gap %d\n", "WARN : gap 1\n"},
        {log_error, "<INFO> - Error - bad %d\n", "ERROR: bad 1\n"},
        {log_error, "error : lower case %d\n", "ERROR: lower case 1\n"},
        {log_error, "ERROR: short\n", "ERROR: short\n"},
        {log_error, "<DIM_INFO> - Error - dim\n", "ERROR: dim\n"},
        {log_error, "no words %d\n", "ERROR: no words 1\n"},
        {log_warn, "WARNING FAIL x\n", "WARN :  x\n"},
        {log_warn, "WARN- x\n", "WARN : x\n"},
        {log_warn, "INFO : Warning - x\n", "WARN : x\n"},
        {log_warn, "<INFO> - Warning - x\n", "WARN : x\n"},
        {log_debug, "INFO : ", ""},
        {log_debug, "DEBUG x\n", "DEBUG: x\n"},
        {log_debug, "<PATTERN_INFO> - p %d\n", "DEBUG: p 1\n"},
        {log_debug, "<surf_chck> : s\n", "DEBUG: s\n"},
        {log_read, "<FEAT> - f %d\n", "READ : f 1\n"},
        {log_read, "read\n", "READ : read\n"},
        {print_write_message, "INFO : w\n", "WRITE: w\n"},
        {log_info, "INFO : i %d\n", "INFO : i 1\n"},
        {log_info, "<DIM_INFO> : d\n", "INFO : d\n"},
        {log_info, "Info  - x\n", "INFO : x\n"},
        {log_info, "INFO : ", "INFO : "},
        {log_info, "", ""},
        {log_info, "\nINFO : x\n", "INFO : \nINFO : x\n"},
        {log_header, "Title %d\n", "HDR : Title 1\n"},
        {log_header, "", ""},
        {print_footer_message, "End %d\n", "FTR  : End 1\n"},
        {log_option, "| units | %d |\n", "OPTS : | units | 1 |\n"},
        {log_option, "", ""},
        {log_continue, "after %d\n", "after 1\n"},
    };
    run_options.classify = 1;
    // Rows that expect text need their level switched on. The order of the rows counts too: the
    // log_continue row writes because the message before it left the flag at 1.
    run_options.info = run_options.debug = run_options.readents = run_options.writeents = 1;
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.format);
        std::string before = written();
        c.function(c.format, 1);
        EXPECT_EQ(written(), before + c.expected);
    }
}

// The level word is dropped as in the classify form, and the final newline becomes the end of the
// element; newlines inside the text stay. A blank precedes the closing tag except where the text
// ends in an escaped character, as in "w&gt;". The byte 0xe9 comes out as the two UTF-8 bytes 0xc3
// 0xa9. A continuation keeps its level word, and an option line that is not a table row becomes
// kw_info.
TEST_F(MessageLogTest, XmlFormWritesOneEscapedElementPerMessage) {
    const FormCase cases[] = {
        {log_error, "ERROR : a < b %d\n", "<kw_error> a &lt; b 1 </kw_error>\n"},
        {log_error, "quote \"%d\"\n", "<kw_error> quote &quot;1&quot;</kw_error>\n"},
        {log_error, "ERROR : ", ""},
        {log_warn, "Warning - x & y\n", "<kw_warn> x &amp; y </kw_warn>\n"},
        {log_debug, "DEBUG: it's\n", "<kw_debug> it&apos;s </kw_debug>\n"},
        {log_read, "INFO : r %d\n", "<kw_read> r 1 </kw_read>\n"},
        {print_write_message, "INFO : w>\n", "<kw_write> w&gt;</kw_write>\n"},
        {log_info, "\nINFO : i\n", "<kw_info> i </kw_info>\n"},
        {log_info, "\n", "<kw_info>  </kw_info>\n"},
        {log_info, "\n\n", "<kw_info>  </kw_info>\n"},
        {log_info, "plain %d\n", "<kw_info> plain 1 </kw_info>\n"},
        {log_info, "<INFO> - ", "&lt;INFO&gt; - "},
        {log_info, "a\tb\n", "<kw_info> a\tb </kw_info>\n"},
        {log_info, "caf\xe9\n", "<kw_info> caf\xc3\xa9 </kw_info>\n"},
        {log_info, "two\nlines\n", "<kw_info> two\nlines </kw_info>\n"},
        {print_footer_message, "Footer %d\n", "<kw_footer> Footer 1 </kw_footer>\n"},
        {log_continue, "WARN : kept %d\n", "<kw_blank> WARN : kept 1 </kw_blank>\n"},
        {log_option, "+-----+\n", "<kw_info> +-----+ </kw_info>\n"},
        {log_option, "\n", "<kw_info>  </kw_info>\n"},
    };
    run_options.progress_xml = 1;
    run_options.classify = 1;   // XML wins
    run_options.info = run_options.debug = run_options.readents = run_options.writeents = 1;
    // Outside the sections, info and option lines are not written in XML form, so the rows for
    // them need a section state.
    set_xml_section_state(4);
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.format);
        std::string before = written();
        c.function(c.format, 1);
        EXPECT_EQ(written(), before + c.expected);
    }
}

TEST_F(MessageLogTest, XmlControlCharacterIsReportedAndWrittenAsBlank) {
    run_options.progress_xml = 1;
    set_xml_section_state(4);
    ::testing::internal::CaptureStderr();
    log_error("bell\a here\n");
    // The report, then the error line itself as formatted.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Invalid character code \"7\" found in bell\a here\nbell\a here\n");
    // Two blanks: one stands for the bell character, the other was in the text already.
    EXPECT_EQ(written(), "<kw_error> bell  here </kw_error>\n");
}

TEST_F(MessageLogTest, XmlMessageLongerThanAnyFixedBufferIsWrittenWhole) {
    run_options.progress_xml = 1;
    set_xml_section_state(6);
    std::string long_text(10000, 'x');
    // The expected element holds the 10000 characters uncut, with the level word removed.
    log_warn("WARNING : %s\n", long_text.c_str());
    EXPECT_EQ(written(), "<kw_warn> " + long_text + " </kw_warn>\n");
}

TEST_F(MessageLogTest, XmlInfoOutsideSectionsIsDroppedButItsContinuationIsNot) {
    run_options.progress_xml = 1;
    run_options.info = 1;
    // The call returns 1 and leaves the flag at 1 although nothing is written: the result tells
    // the state of the switch, not whether text reached the file. That flag is why the
    // continuation is written.
    EXPECT_EQ(log_info("INFO : dropped\n"), 1);
    EXPECT_EQ(written(), "");
    EXPECT_EQ(get_last_level_flag(), 1);
    log_continue("continued\n");
    EXPECT_EQ(written(), "<kw_blank> continued </kw_blank>\n");
}

TEST_F(MessageLogTest, XmlHeaderElementDependsOnTheSection) {
    run_options.progress_xml = 1;
    // In state 1 the header line becomes kw_head. In state 0 it is still written, but as kw_info.
    set_xml_section_state(1);
    log_header("Banner %d\n", 1);
    set_xml_section_state(0);
    log_header("Later\n");
    EXPECT_EQ(written(), "<kw_head> Banner 1 </kw_head>\n<kw_info> Later </kw_info>\n");
}

TEST_F(MessageLogTest, XmlOptionRowsBecomeKwOptElements) {
    run_options.progress_xml = 1;
    set_xml_section_state(3);
    // The bars cut the row into name, value and description. 25.4 padded to 7 columns leaves 3
    // blanks and the format adds 12, which makes the 15 after the value. The description loses the
    // one blank before its closing bar.
    log_option("| units         | %-7g            | Units Factor (1.0 = mm.)         |\n", 25.4);
    std::string expected =
        std::string("<kw_opt Name=\" units         \"  Description=\" Units Factor (1.0 = mm.)        \">"
        " 25.4") + std::string(15, ' ') + "</kw_opt>\n";
    EXPECT_EQ(written(), expected);

    // Three pieces: no description; the value is escaped element text.
    log_option("| mask          | %-53s |\n", "a<b");
    // Padding comes before escaping: "a<b" fills 3 of the 53 columns and leaves 50 blanks, and the
    // longer "&lt;" takes none of them away.
    expected += "<kw_opt Name=\" mask          \" > a&lt;b" + std::string(50, ' ') + " </kw_opt>\n";
    EXPECT_EQ(written(), expected);

    // Reserved characters in the name and the description are escaped.
    log_option("| max no. err's | %-18d | Maximnum number of err's         |\n", 60);
    expected += "<kw_opt Name=\" max no. err&apos;s \"  Description=\" Maximnum number of "
                "err&apos;s        \"> 60                 </kw_opt>\n";
    EXPECT_EQ(written(), expected);

    // Outside every section no option is written.
    set_xml_section_state(0);
    // As with info lines, the switch is returned even though the row is dropped.
    EXPECT_EQ(log_option("| units | %d | x |\n", 1), 1);
    EXPECT_EQ(written(), expected);
}

TEST_F(MessageLogTest, XmlOptionDescriptionReplacesInvalidBytes) {
    run_options.progress_xml = 1;
    set_xml_section_state(3);
    ::testing::internal::CaptureStderr();
    log_option("| name | %d | caf\xe9s |\n", 1);
    // The code is printed as a signed char: 0xe9 is 233, and 233 - 256 = -23. In a description the
    // byte becomes a blank, while in element text it is converted to UTF-8.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Invalid character code \"-23\" found\n");
    EXPECT_EQ(written(), "<kw_opt Name=\" name \"  Description=\" caf s\"> 1 </kw_opt>\n");
}

struct ContinueCase {
    const char* name;             // what precedes the continuation
    LevelFunction previous;       // message before the continuation
    int32_t RunOptions::*level;   // its switch
    int level_value;              // value of that switch
    const char* expected;         // progress file afterwards
};

TEST_F(MessageLogTest, ContinuationFollowsThePreviousMessage) {
    const ContinueCase cases[] = {
        {"debug off", log_debug, &RunOptions::debug, 0, ""},
        {"debug on", log_debug, &RunOptions::debug, 1, "first\n  second\n  third\n"},
        {"error on", log_error, &RunOptions::errors, 1, "first\n  second\n  third\n"},
        {"warnings off", log_warn, &RunOptions::warnings, 0, ""},
    };
    for (const ContinueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the switch of the row before, so a row depends on its own switch alone.
        reset_run_control_options(run_options);
        run_options.*(c.level) = c.level_value;
        std::string before = written();
        c.previous("first\n");
        EXPECT_EQ(log_continue("  second\n"), c.level_value);
        // A second continuation gives the same result as the first, so log_continue must leave the
        // flag as it found it.
        EXPECT_EQ(log_continue("  third\n"), c.level_value);
        EXPECT_EQ(get_last_level_flag(), c.level_value);
        EXPECT_EQ(written(), before + c.expected);
    }
}

struct ProgressBarCase {
    int mode;                     // progress_bar at run start
    const char* expected;         // standard error after two reads and two writes
    // The mode moves on as signals are given, for example from 11 to 12 after the read signal.
    int final_mode;               // progress_bar afterwards
};

// There are two reads and two writes but at most one signal of a kind. Mode 1 gives both signals,
// 11 the read signal and 21 the write signal.
TEST_F(MessageLogTest, ProgressBarSignalsAreGivenOncePerRun) {
    const ProgressBarCase cases[] = {
        {0, "", 0},
        {1, "KW_Translation_Read\nKW_Translation_Write\n", 3},
        {11, "KW_Translation_Read\n", 12},
        {21, "KW_Translation_Write\n", 22},
    };
    set_progress_stream(nullptr);   // signals come without a progress file
    for (const ProgressBarCase& c : cases) {
        SCOPED_TRACE(c.mode);
        run_options.progress_bar = c.mode;
        // With the read level off the signal must still come, as it does not depend on the text
        // being written.
        run_options.readents = 0;
        ::testing::internal::CaptureStderr();
        log_read("INFO : read %d\n", 1);
        log_read("INFO : read %d\n", 2);
        print_write_message("INFO : write %d\n", 1);
        print_write_message("INFO : write %d\n", 2);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
        EXPECT_EQ(run_options.progress_bar, c.final_mode);
    }
}

TEST_F(MessageLogTest, ScreenPrintWritesToTheConsole) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(screen_print("hello %d\n", 5), 1);
    // Printing an empty text makes vprintf return 0, which is reported on standard error as
    // checked below. The call still returns the switch, 1.
    EXPECT_EQ(screen_print("%s", ""), 1);
    run_options.screenprint = 0;
    EXPECT_EQ(screen_print("hidden\n"), 0);
    EXPECT_EQ(get_last_level_flag(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: using vprintf, return val 0\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "hello 5\n");
    EXPECT_EQ(written(), "");
}

// Which stream each console function writes to, under which switch.
struct ConsoleCase {
    const char* name;      // the function
    // Lambdas without captures convert to plain function pointers, which gives functions with
    // different parameters one type to call through.
    int (*write)();        // writes "line\n" through it
    bool follows_switch;   // silent with noscreenprint
    bool on_stderr;        // standard error, else standard output
};

TEST_F(MessageLogTest, ErrorAndWarningLinesGoToStandardError) {
    const ConsoleCase cases[] = {
        {"screen_print", [] { return screen_print("line\n"); }, true, false},
        {"screen_warn", [] { return screen_warn("line\n"); }, true, true},
        {"screen_error", [] { return screen_error("line\n"); }, true, true},
        {"console_print plain", [] { return console_print(KW_CONSOLE_PLAIN, "line\n"); }, false, false},
        {"console_print warning", [] { return console_print(KW_CONSOLE_WARNING, "line\n"); }, false, true},
        {"console_print error", [] { return console_print(KW_CONSOLE_ERROR, "line\n"); }, false, true},
    };
    for (const ConsoleCase& c : cases) {
        // Both settings are tried, so a function that should ignore the switch is caught if it
        // falls silent.
        for (int screenprint : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (screenprint ? " screenprint" : " noscreenprint"));
            run_options.screenprint = screenprint;
            ::testing::internal::CaptureStdout();
            ::testing::internal::CaptureStderr();
            c.write();
            std::string err = ::testing::internal::GetCapturedStderr();
            std::string out = ::testing::internal::GetCapturedStdout();
            std::string expected = screenprint || !c.follows_switch ? "line\n" : "";
            // Both streams are compared, so a line that goes to the wrong one, or to both, fails.
            EXPECT_EQ(err, c.on_stderr ? expected : "");
            EXPECT_EQ(out, c.on_stderr ? "" : expected);
        }
    }
    EXPECT_EQ(written(), "");
}

// Error lines reach standard error as formatted, in every form of the
// progress file and whatever the quiet switch, with their continuation lines;
// lines of the other levels and log_error_progress_only do not. Switching the
// error level or the console off silences them there.
TEST_F(MessageLogTest, ErrorLinesReachStandardErrorWhateverQuietSays) {
    struct Case {
        const char* name;
        int32_t quiet, classify, xml, errors, screenprint;
        bool shown;   // on standard error
    };
    // The quiet, classify and XML settings must not change the result; the last two rows are the
    // switches that do silence the console.
    const Case cases[] = {
        {"default (quiet)", 1, 0, 0, 1, 1, true},
        {"verbose", 0, 0, 0, 1, 1, true},
        {"classify form", 1, 1, 0, 1, 1, true},
        {"XML form", 1, 0, 1, 1, 1, true},
        {"noerrors", 1, 0, 0, 0, 1, false},
        {"noscreenprint", 1, 0, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_options.quiet = c.quiet;
        run_options.classify = c.classify;
        run_options.progress_xml = c.xml;
        run_options.errors = c.errors;
        run_options.screenprint = c.screenprint;
        // Switched on so that warnings and information missing from standard error cannot be put
        // down to their levels being off.
        run_options.warnings = run_options.info = 1;
        set_xml_section_state(c.xml ? 4 : 0);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // There is no newline here: the continuation completes the line, so standard error must
        // show both calls joined as one line.
        log_error("ERROR : damaged model %d", 7);
        log_continue(", ring of %d records\n", 41);
        log_warn("Warning - a warning\n");
        log_continue("its continuation\n");
        log_info("information\n");
        log_error_progress_only("Error: also said on the console in other words\n");
        // This continuation follows a message kept off the console and must stay off it too,
        // although the error level is on.
        log_continue("and its continuation\n");
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(err, c.shown ? "ERROR : damaged model 7, ring of 41 records\n" : "");
        EXPECT_EQ(out, "");
        // With noscreenprint the error is missing from the console but still belongs in the
        // progress file; the two outputs have separate switches.
        if (c.errors) {
            EXPECT_NE(written().find("damaged model 7"), std::string::npos) << written();
            EXPECT_NE(written().find("also said on the console"), std::string::npos) << written();
        }
    }
    // Without a progress file the error still reaches the console.
    reset_run_control_options(run_options);
    set_progress_stream(nullptr);
    ::testing::internal::CaptureStderr();
    log_error("Error: no progress file yet\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: no progress file yet\n");
    set_progress_stream(stream_);
}

TEST_F(MessageLogTest, ConsoleLinesKeepTheOrderInWhichTheyAreMade) {
    // Takes both streams as one sequence. Standard output is usually buffered when it is not a
    // terminal and standard error is not, so without flushing the plain lines would come out after
    // the errors.
    ConsoleCapture console;
    screen_print("1 plain\n");
    screen_error("2 error\n");
    screen_print("3 plain, ");
    // The plain line is made in two calls, and its parts must stay together ahead of the warning.
    screen_print("still 3\n");
    screen_warn("4 warning\n");
    console_print(KW_CONSOLE_PLAIN, "5 plain\n");
    console_print(KW_CONSOLE_ERROR, "6 error\n");
    screen_print("7 plain\n");
    EXPECT_EQ(console.text(), "1 plain\n2 error\n3 plain, still 3\n4 warning\n5 plain\n6 error\n7 plain\n");
}

TEST_F(MessageLogTest, SystemInformationGoesToTheProgressFileWithInfoOff) {
    run_options.info = 0;
    print_system_information();
    // The text is written although the info level is off, and the switch must read 0 again or
    // still when the call returns.
    EXPECT_EQ(run_options.info, 0);
    EXPECT_EQ(written(), "\n  System Information   : " + operating_system_name() + "\n");
}

TEST_F(MessageLogTest, SystemInformationGoesToTheConsoleWithoutProgressFile) {
    // With no file attached the same text goes to standard output instead.
    set_progress_stream(nullptr);
    ::testing::internal::CaptureStdout();
    print_system_information();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\n  System Information   : " + operating_system_name() + "\n");
}

// log_vsprintf takes a va_list, which only a variadic function can build from its own arguments;
// this wrapper lets the tests pass plain values.
int call_log_vsprintf(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = log_vsprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

int call_log_vprintf(FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = log_vprintf(stream, format, args);
    va_end(args);
    return n;
}

TEST(MessageLogFormatting, VsprintfStaysInsideTheBuffer) {
    char buffer[8];
    EXPECT_EQ(call_log_vsprintf(buffer, sizeof buffer, "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(buffer, "12-ab");
    // Eight bytes hold seven characters and the terminator. The result is the 7 characters stored,
    // where vsnprintf would return the full length, 10.
    EXPECT_EQ(call_log_vsprintf(buffer, sizeof buffer, "%s", "0123456789"), 7);
    EXPECT_STREQ(buffer, "0123456");
    // No room at all, or no buffer or stream, gives -1.
    EXPECT_EQ(call_log_vsprintf(buffer, 0, "%s", "x"), -1);
    EXPECT_EQ(call_log_vsprintf(nullptr, 4, "%s", "x"), -1);
    EXPECT_EQ(call_log_vprintf(nullptr, "%s", "x"), -1);
}

// ---- LIST level ---------------------------------------------------------------

TEST_F(MessageLogTest, ListLinesInPlainAndClassifyForm) {
    EXPECT_EQ(log_list("  %-14s%-8d %-8d\n", "Points", 3, 3), 1);
    EXPECT_EQ(get_last_level_flag(), 1);
    run_options.classify = 1;
    log_list("No entities found\n");
    // The list level has a switch of its own; turned off, it clears the flag like the levels in
    // the table above.
    run_options.listents = 0;
    EXPECT_EQ(log_list("hidden\n"), 0);
    EXPECT_EQ(get_last_level_flag(), 0);
    EXPECT_EQ(written(), "  Points        3        3       \nLIST : No entities found\n");
}

struct ListXmlCase {
    const char* line;       // the formatted line
    const char* expected;   // what the progress file receives
};

// Numbers are assigned by their place in the line, not by counting them. In the second row the
// Standalone column is blank, so it becomes 0 and the later 3 is Subordinate; in the third row the
// second 3 stands in the Standalone column. Missing columns count as 0, and the type name is
// escaped.
TEST_F(MessageLogTest, ListLinesInXmlFormTakeTheirColumns) {
    run_options.progress_xml = 1;
    const ListXmlCase cases[] = {
        {"  Points        3        2           1       \n",
         "<kw_list Type=\"Points\" Total=\"3\" Standalone=\"2\" Subordinate=\"1\" />\n"},
        {"  Points        3                    3       \n",
         "<kw_list Type=\"Points\" Total=\"3\" Standalone=\"0\" Subordinate=\"3\" />\n"},
        {"  Points        3        3       \n",
         "<kw_list Type=\"Points\" Total=\"3\" Standalone=\"3\" Subordinate=\"0\" />\n"},
        {"  Details       2       \n",
         "<kw_list Type=\"Details\" Total=\"2\" Standalone=\"0\" Subordinate=\"0\" />\n"},
        {"  Dittos        12345678 12345678 \n",
         "<kw_list Type=\"Dittos\" Total=\"12345678\" Standalone=\"12345678\" Subordinate=\"0\" />\n"},
        {"  A&B <x>       1        1       \n",
         "<kw_list Type=\"A&amp;B &lt;x&gt;\" Total=\"1\" Standalone=\"1\" Subordinate=\"0\" />\n"},
        // Lines that are not summary rows keep their text.
        {"No entities found\n", "<kw_list> No entities found </kw_list>\n"},
        {"  Error in reading model\n", "<kw_list>   Error in reading model </kw_list>\n"},
    };
    for (const ListXmlCase& c : cases) {
        // Marks where the output of this row will begin, so the rows before it need not be part of
        // the expected text.
        const long before = std::ftell(stream_);
        // The row is passed as an argument, so log_list has to find the columns in the finished
        // line and not in the format.
        log_list("%s", c.line);
        EXPECT_EQ(written().substr(static_cast<size_t>(before)), c.expected) << c.line;
    }
}

}  // namespace

// The error line a signal handler writes, with write(2) alone, is the line
// log_error writes, in each form; it reaches standard error under the
// screenprint switch and the progress file under the errors switch.
TEST_F(MessageLogTest, SignalHandlerErrorLineIsTheLogErrorLine) {
    // The texts cover the edges of the rewriting: level words to drop, characters to escape, one
    // at the very end, a level word with nothing after it, a bare newline and a missing newline.
    const char* const texts[] = {
        "SIGNAL 8 CODE 1 caught by Parasolid signal handler \n",
        "Error - KABORT failure 0\n",
        "ERROR : a < b & 'c' \"d\"\n",
        "x>\n",
        "ERROR : \n",
        "ERROR : ",
        "\n",
        "no newline",
    };
    run_options.errors = 1;
    // Keeps the repeated error lines off the console while the progress file is compared.
    run_options.screenprint = 0;
    // Form 0 is plain, 1 is classify and 2 is XML; the XML form also gets a section state.
    for (int form = 0; form < 3; ++form) {
        run_options.classify = form == 1;
        run_options.progress_xml = form == 2;
        set_xml_section_state(form == 2 ? 6 : 0);
        for (const char* text : texts) {
            SCOPED_TRACE(std::to_string(form) + ": " + text);
            const std::string before = written();
            log_error(text, 0);   // the text as the format (it holds no %); the 0 is not read
            const std::string by_log_error = written().substr(before.size());
            log_error_from_signal_handler(text);
            // The handler's text is whatever lies beyond both earlier lengths, so it must also
            // land after the log_error line in the file. Comparing with log_error itself keeps the
            // two in step without a table of expected lines.
            EXPECT_EQ(written().substr(before.size() + by_log_error.size()), by_log_error);
        }
    }

    run_options.classify = run_options.progress_xml = 0;
    run_options.screenprint = 1;
    ConsoleCapture console;
    log_error_from_signal_handler("to both\n");
    EXPECT_EQ(console.text(), "to both\n");
    EXPECT_NE(written().find("to both\n"), std::string::npos);

    // With both switches off neither output may receive the line.
    run_options.errors = 0;
    run_options.screenprint = 0;
    const std::string before = written();
    log_error_from_signal_handler("to neither\n");
    EXPECT_EQ(written(), before);
}

TEST_F(MessageLogTest, ProgressFileDescriptorFollowsTheStream) {
    EXPECT_EQ(progress_file_descriptor(), fileno(stream_));
    set_progress_stream(nullptr);
    // -1 stands for "no file". The descriptor must follow each change of stream, because a signal
    // handler has to use write on it; stdio calls are not allowed there.
    EXPECT_EQ(progress_file_descriptor(), -1);
    set_progress_stream(stream_);
    EXPECT_EQ(progress_file_descriptor(), fileno(stream_));
}
