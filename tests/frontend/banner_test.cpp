// Banner, usage text and footer: the console text and the progress file in
// plain, classify and XML form, character for character.
#include "frontend/banner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/output_footer.h"
#include "base/progress_file.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/containers/text_string.h"
#include "frontend/config/config_file_location.h"
#include "frontend/config/config_test_support.h"
#include "support/test_files.h"
#include "support/test_output_dir.h"

namespace {

// True when text at offset holds the 24-character local time form
// "Tue Jun  1 09:05:03 2021".
bool is_time_text(const std::string& text, size_t offset) {
    // The pattern is 24 characters long, one for each character of the time. The blank-or-digit
    // place lets both "Jun  1" and "Jun 11" match.
    const char* pattern = "Aaa Aaa _9 99:99:99 9999";   // A letter, 9 digit, _ blank or digit
    // Checked before the loop, so a prefix close to the end of the text gives false and nothing is
    // read past the end.
    if (offset + 24 > text.size()) return false;
    for (size_t i = 0; i < 24; ++i) {
        // The ctype functions are undefined for negative values, which a plain char above 127 can
        // be.
        unsigned char c = static_cast<unsigned char>(text[offset + i]);
        switch (pattern[i]) {
        case 'A': if (!std::isupper(c)) return false; break;
        case 'a': if (!std::islower(c)) return false; break;
        case '9': if (!std::isdigit(c)) return false; break;
        case '_': if (c != ' ' && !std::isdigit(c)) return false; break;
        // Blanks and colons in the pattern stand for themselves.
        default: if (c != static_cast<unsigned char>(pattern[i])) return false;
        }
    }
    return true;
}

// Every local time after prefix becomes "<time>".
std::string mask_times(const std::string& text, const std::string& prefix) {
    std::string out = text;
    // The search resumes one character further on, so overlapping prefixes are tried. In "HDR :
    // Tue" three blanks precede the time: the first pair is followed by " Tue" and fails, the
    // second pair is followed by "Tue" and matches. A time in another form stays as it is, and the
    // comparison with the expected text then fails.
    for (size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at + 1)) {
        if (is_time_text(out, at + prefix.size())) out.replace(at + prefix.size(), 24, "<time>");
    }
    return out;
}

// The local time line of the banner ("  Tue Jun  1 09:05:03 2021\n") becomes "  <time>\n".
std::string mask_time(const std::string& text) { return mask_times(text, "  "); }

// In XML form the time is an attribute of the header element, so the prefix is the attribute's
// opening and not the two blanks.
std::string mask_time_attribute(const std::string& text) { return mask_times(text, "Time=\""); }

// Overlapping occurrences count too: "aa" is found twice in "aaa", at 0 and at 1.
size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The code under test works on global options and status, so these are put back both before and
// after each test. A test sets its options first, then opens the progress file, and calls
// progress_text() last, because that call closes the file.
class BannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_control_options(run_options);
        reset_message_log_state();
        reset_run_options(run_options);
        run_options.no_empty_parts = 1;  // kept between runs: back to its initial value
        run_options.cad_extension = 0;
        read_status = 0;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::string(KW_TEST_OUTPUT_DIR) + "/banner_" + info->name() + ".log";
        // Strictly less leaves room for the terminating zero that strcpy adds. A failure here is
        // fatal in SetUp, so the test body does not run with a cut or overrun path.
        ASSERT_LT(path_.size(), sizeof(run_options.progress_file));
        std::strcpy(run_options.progress_file, path_.c_str());
    }
    void TearDown() override {
        // Comes first, while the options the file was opened under are still set. In tests that
        // used progress_text() this is a second close.
        close_progress_file();
        reset_run_control_options(run_options);
        reset_message_log_state();
        reset_run_options(run_options);
        run_options.no_empty_parts = 1;  // kept between runs: back to its initial value
        run_options.cad_extension = 0;
        read_status = 0;
        run_options.progress_file[0] = '\0';
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the failure is still
    // recorded.
    void open_progress() { ASSERT_EQ(open_progress_file(), 0); }
    std::string progress_text() {
        // Closing before reading makes sure that the text on disk is complete.
        close_progress_file();
        return read_file(path_);
    }
    std::string path_;   // this test's progress file
};

// The expected text has two placeholders: <time> is what mask_time() leaves in the real output,
// and @ is filled in by with_progress_path(). The box follows the title: 37 characters plus "* "
// and " *" make 41 asterisks.
const char* const kPlainBanner =
    "\n"
    "  *****************************************\n"
    "  * Catia - JT Mirafleet Version 27.0.001 *\n"
    "  *****************************************\n"
    "\n"
    "  <time>\n"
    " \n"
    "  Input \n"
    "    CATIA Model   : C:\\m\\a.model\n"
    "    JT File       : a\n"
    "    Progress File : @\n"
    " \n";

// Replaces only the first @, so an @ inside the inserted path is left alone. The usage tests use
// it as well, to insert the program name.
std::string with_progress_path(const char* text, const std::string& path) {
    std::string out = text;
    size_t at = out.find('@');
    if (at != std::string::npos) out.replace(at, 1, path);
    return out;
}

}  // namespace

TEST_F(BannerTest, PlainBannerOnConsoleAndInProgressFile) {
    open_progress();
    testing::internal::CaptureStdout();
    show_translator_banner("C:\\m\\a.model", "a", "27.0.001");
    std::string console = testing::internal::GetCapturedStdout();
    const std::string expected = with_progress_path(kPlainBanner, path_);
    // The console and the progress file are held to one and the same text, so a line sent to just
    // one of them fails the test.
    EXPECT_EQ(mask_time(console), expected);
    EXPECT_EQ(mask_time(progress_text()), expected);
}

TEST_F(BannerTest, ClassifyBannerMarksEveryLine) {
    // Set before the progress file is opened, as in the XML tests below.
    run_options.classify = 1;
    open_progress();
    testing::internal::CaptureStdout();
    show_translator_banner("in.model", "out", "27.0.001");
    testing::internal::GetCapturedStdout();
    std::string text = mask_time(progress_text());
    // The mark goes in front of the line's own two-blank indent, which is why three blanks follow
    // the colon.
    EXPECT_NE(text.find("HDR :   * Catia - JT Mirafleet Version 27.0.001 *\n"), std::string::npos);
    EXPECT_NE(text.find("HDR :     CATIA Model   : in.model\n"), std::string::npos);
    EXPECT_NE(text.find("HDR :   <time>\n"), std::string::npos);
}

TEST_F(BannerTest, XmlBannerHoldsHeaderElementOnly) {
    run_options.progress_xml = 1;
    open_progress();
    testing::internal::CaptureStdout();
    show_translator_banner("C:\\m\\a.model", "a", "27.0.001");
    std::string console = testing::internal::GetCapturedStdout();
    // The XML switch changes the progress file only; the console still shows the plain banner with
    // its box.
    EXPECT_EQ(mask_time(console), with_progress_path(kPlainBanner, path_));
    EXPECT_EQ(get_xml_section_state(), 0);

    std::string text = mask_time_attribute(progress_text());
    const std::string start =
        "<kw_header Translator=\"Catia - JT Mirafleet Version 27.0.001\" Time=\"<time>\">\n";
    size_t at = text.find(start);
    ASSERT_NE(at, std::string::npos) << text;
    size_t end = text.find("</kw_header>\n", at);
    ASSERT_NE(end, std::string::npos);
    // Cuts out what lies between the opening tag and the closing tag, so that the counts below
    // apply to the header's content alone.
    std::string header = text.substr(at + start.size(), end - at - start.size());
    // The input heading, two pairs, the progress file line and the closing line.
    EXPECT_EQ(count_of(header, "<kw_head>"), 5u) << header;
    EXPECT_NE(header.find("CATIA Model   : C:\\m\\a.model"), std::string::npos);
    EXPECT_EQ(header.find('*'), std::string::npos);   // no box lines
    // The same count over the whole file shows that no heading line falls outside the header
    // element.
    EXPECT_EQ(count_of(text, "<kw_head>"), 5u);
}

TEST_F(BannerTest, BannerWithoutProgressFileOnlyOnConsole) {
    testing::internal::CaptureStdout();
    show_translator_banner("C:\\m\\a.model", "a", "27.0.001");
    std::string console = testing::internal::GetCapturedStdout();
    // The file was never opened, yet the banner still names it: the line comes from the path in
    // the options.
    EXPECT_EQ(mask_time(console), with_progress_path(kPlainBanner, path_));
}

// One missing path is enough to suppress the whole banner, box and time included.
TEST_F(BannerTest, NoBannerWithoutBothPaths) {
    testing::internal::CaptureStdout();
    show_translator_banner(nullptr, "a", "27.0.001");
    show_translator_banner("a.model", nullptr, "27.0.001");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(BannerTest, ViewerTitlesAndLines) {
    // With the viewer switch on, the title says "Read" and names no output format, and the
    // progress file line is left out although SetUp() has set a path.
    run_options.viewer = 1;
    testing::internal::CaptureStdout();
    show_translator_banner("in.model", "out", "27.0.001");
    std::string console = mask_time(testing::internal::GetCapturedStdout());
    EXPECT_EQ(console,
              "\n"
              "  *******************************\n"
              "  * Catia Read Version 27.0.001 *\n"
              "  *******************************\n"
              "\n"
              "  <time>\n"
              " \n"
              "  Input \n"
              "    CATIA Model   : in.model\n"
              "    JT File       : out\n"
              " \n");

    const char* labels[2] = {"GCO File", "JT File"};
    const char* values[2] = {"in.gco", "out.jt"};
    // GetCapturedStdout() ended the first capture, so the second banner needs a new one.
    testing::internal::CaptureStdout();
    // With GCO as the input the title turns to "JT Write", and the GCO File pair is dropped while
    // the JT File pair stays.
    print_translator_banner("GCO", "", "JT", "", "27.0.001", 2, labels, values);
    console = mask_time(testing::internal::GetCapturedStdout());
    EXPECT_NE(console.find("  * JT Write Version 27.0.001 *\n"), std::string::npos);
    EXPECT_EQ(console.find("GCO File"), std::string::npos);
    EXPECT_NE(console.find("    JT File       : out.jt\n"), std::string::npos);
}

// Labels are padded to the widest one. Here that is 19 characters, so "JT File" gets 12 blanks of
// padding before the " :". The progress file line, which is not among the labels passed in, has to
// line up as well.
TEST_F(BannerTest, LongLabelWidensTheColumn) {
    const char* labels[2] = {"A much longer label", "JT File"};   // 19 characters
    const char* values[2] = {"x", "y"};
    testing::internal::CaptureStdout();
    print_translator_banner("Catia", "", "JT", "", "1", 2, labels, values);
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("    A much longer label : x\n"), std::string::npos);
    EXPECT_NE(console.find("    JT File             : y\n"), std::string::npos);
    EXPECT_NE(console.find("    Progress File       : " + path_ + "\n"), std::string::npos);
}

// ---- Usage ---------------------------------------------------------------------

const char* const kUsage =
    "Usage: \n"
    "\n"
    "@ <input> <output> [config] [additional args]\n"
    "\n"
    "<input> :\n"
    "    [filename OR -input_dir OR -input_file_list]\n"
    "\n"
    "    filename                     (Single Input file)\n"
    "\n"
    "    -input_dir            <dir>  (Directory of Input files)\n"
    "    -input_file_list (-l) <path> (File listing Input files)\n"
    "                                 (In both of these cases input)\n"
    "                                 (filename(s) will be used)\n"
    "\n"
    "<output> :\n"
    "    [-output_file (-o) OR -output_dir]\n"
    "\n"
    "    -output_file -o <pathname>  (Output file, use with 'filename')\n"
    "                                (Config files OutputDirectory will)\n"
    "                                (be used if no path is provided)\n"
    "    -output_dir     <dir>       (Directory for output files)\n"
    "\n"
    "[config] :\n"
    "    -config (-z)  <tess.config> (Config file to use)\n"
    "                                (If no config file is specified)\n"
    "                                (the first tess.config found in)\n"
    "                                (these places is used :        )\n"
    "                                (./tess.config                 )\n"
    "                                (./etc/tess.config             )\n"
    "                                (<bin>/../etc/tess.config      )\n"
    "                                (  <bin> : the program's folder)\n"
    "                                (<KW_INST>/etc/tess.config     )\n"
    "\n"
    "[additional args] :\n"
    "    Additional arguments may be passed to override values in\n"
    "    the config file - see documentation\n"
    "\n"
    "-help\n"
    "    See this help page\n"
    "\n";

TEST_F(BannerTest, UsageText) {
    struct Case {
        int argc;
        const char* argv0;
        const char* shown;
    };
    // The name shown is the last part of the path, split at a slash or a backslash, with any
    // extension kept: C:\bin\tool.exe gives tool.exe. Without arguments the name falls back to
    // "exe".
    const Case cases[] = {
        {1, "/usr/local/bin/catia4jt", "catia4jt"},
        {1, "C:\\bin\\tool.exe", "tool.exe"},
        {1, "catia4jt", "catia4jt"},
        {0, nullptr, "exe"},
    };
    for (const Case& c : cases) {
        // Ends with a null pointer, as the argument list of main does.
        const char* argv[2] = {c.argv0, nullptr};
        testing::internal::CaptureStdout();
        show_translator_usage(c.argc, argv);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), with_progress_path(kUsage, c.shown))
            << c.shown;
    }
}

TEST_F(BannerTest, UsageIgnoresConsoleSwitch) {
    // The usage can be shown before any run has set the console switch.
    run_options.screenprint = 0;
    testing::internal::CaptureStdout();
    print_usage(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), with_progress_path(kUsage, "exe"));
}

// The places the usage lists for the configuration file are the ones a run
// searches, in the same order: with a tess.config in each listed place and
// every later one, the search takes the listed one; the usage's placeholders
// <bin> and <KW_INST> stand for the program's folder and the variable.
TEST_F(BannerTest, UsageListsThePlacesTheConfigurationSearchTries) {
    testing::internal::CaptureStdout();
    print_usage("catia4jt");
    const std::string usage = testing::internal::GetCapturedStdout();
    std::vector<std::string> places;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        // From the first opening to the last closing bracket: a line with several pairs, such as
        // the one for -config (-z), yields a longer text that fails the ending test below.
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::string place = line.substr(open + 1, close - open - 1);
        while (!place.empty() && place.back() == ' ') place.pop_back();
        // "/tess.config" is 12 characters, and a place must have something in front of it. Prose
        // such as "the first tess.config found in" does not end this way and is passed over.
        if (place.size() > 12 && place.compare(place.size() - 12, 12, "/tess.config") == 0) places.push_back(place);
    }
    const std::vector<std::string> expected = {"./tess.config", "./etc/tess.config", "<bin>/../etc/tess.config",
                                               "<KW_INST>/etc/tess.config"};
    // Fatal, because the rest of the test relies on these four places and on their order.
    ASSERT_EQ(places, expected) << usage;

    const std::string dir = config_test::test_directory();
    // Parents stand before their subdirectories, so each directory's parent exists when it is
    // made. /prog/bin gets no file but must exist for <bin>/../etc to resolve.
    for (const char* sub : {"/work", "/work/etc", "/prog", "/prog/bin", "/prog/etc", "/inst", "/inst/etc"})
        config_test::make_dir(dir + sub);
    // The working directory, KW_INST and the program path decide what ./, <KW_INST> and <bin>
    // mean, so all three point into the test's own tree before the search runs.
    config_test::CwdGuard cwd(dir + "/work");
    config_test::EnvGuard kw_inst("KW_INST", (dir + "/inst").c_str());
    config_test::ProgramPathGuard program(dir + "/prog/bin/catia4jt");
    auto real_path = [&](std::string place) {
        for (const auto& stand_in : {std::make_pair(std::string("./"), dir + "/work/"),
                                     std::make_pair(std::string("<bin>/"), dir + "/prog/bin/"),
                                     std::make_pair(std::string("<KW_INST>/"), dir + "/inst/")})
            if (place.compare(0, stand_in.first.size(), stand_in.first) == 0)
                return stand_in.second + place.substr(stand_in.first.size());
        return place;
    };
    // From the last place to the first: each listed place is found before
    // the places listed after it.
    for (size_t i = places.size(); i-- > 0;) {
        const std::string file = real_path(places[i]);
        // The files pile up from one pass to the next: the first pass has only the one under
        // KW_INST, the last has all four, and ./tess.config must win. An empty file is enough to
        // be found.
        config_test::write_file(file, "");
        const char* argv[] = {"catia4jt", "in.model", "out.jt"};
        TextString found;
        Eai_ConfigFile locator(3, argv, KW_CONFIG_DEFAULT_NAME, found);
        ASSERT_FALSE(found.isEmpty()) << places[i];
        // Both paths are resolved before comparing, since one place can be spelled in several
        // ways, for instance through "..". Given a null buffer, realpath allocates the result,
        // which is freed below.
        char* resolved = realpath(found.c_str(), nullptr);
        char* wanted = realpath(file.c_str(), nullptr);
        ASSERT_NE(resolved, nullptr) << found.c_str();
        ASSERT_NE(wanted, nullptr) << file;
        EXPECT_STREQ(resolved, wanted) << places[i];
        std::free(resolved);
        std::free(wanted);
    }
}

// ---- Footer --------------------------------------------------------------------

TEST_F(BannerTest, FooterMessages) {
    struct Case {
        int status;
        int read;
        const char* type;
        int viewer;
        const char* message;
    };
    // Negative statuses speak of an updated file, except -3. Read errors alter the message for 1,
    // -1 and 7, but for QEL only when the viewer switch is on. Status 7, which has no message of
    // its own, reads like 1.
    const Case cases[] = {
        {0, 0, "JT", 0, "Incomplete JT file created"},
        {2, 0, "JT", 0, "No data written to JT file"},
        {3, 0, "JT", 0, "Failure to write file data to JT"},
        {4, 0, "JT", 0, "Complete JT file created but some solids may be open"},
        {-1, 0, "JT", 0, "JT file successfully updated"},
        {-1, 1, "JT", 0, "JT file updated - read errors in translation"},
        {-2, 0, "JT", 0, "Incomplete JT file updated"},
        {-3, 0, "PLMXML", 0, "PLMXML file output with errors found"},
        {1, 0, "JT", 0, "JT file successfully created"},
        {1, 1, "JT", 0, "JT file created - read errors in translation"},
        {1, 1, "QEL", 0, "QEL file successfully created"},
        {1, 1, "QEL", 1, "QEL file created - read errors in translation"},
        {7, 0, "JT", 0, "JT file successfully created"},
        {7, 1, "PLMXML", 0, "PLMXML file created - read errors in translation"},
    };
    for (const Case& c : cases) {
        read_status = c.read;
        run_options.viewer = c.viewer;
        EXPECT_EQ(footer_message(c.type, "", c.status), c.message)
            << c.status << " " << c.read << " " << c.type;
    }
    // The last case of the table left read_status at 1.
    read_status = 0;
    // The version text follows the type directly, without a blank.
    EXPECT_EQ(footer_message("JT", "v9", 2), "No data written to JTv9 file");
}

TEST_F(BannerTest, FooterBoxPlain) {
    open_progress();
    testing::internal::CaptureStdout();
    EXPECT_EQ(print_translator_footer("JT", "", "out/part.jt", 1, FOOTER_CREATED), 0);
    std::string console = testing::internal::GetCapturedStdout();
    // The box is as wide as its longer line: the message has 28 characters, plus 4 for the borders
    // makes 32 asterisks. The 11-character name is padded with 17 blanks.
    const std::string expected =
        "  ********************************\n"
        "  * JT file successfully created *\n"
        "  * out/part.jt                  *\n"
        "  ********************************\n";
    EXPECT_EQ(console, expected);
    EXPECT_EQ(progress_text(), expected);
}

TEST_F(BannerTest, FooterNameWiderThanMessage) {
    testing::internal::CaptureStdout();
    // Now the name sets the width: 39 characters plus 4 gives 43 asterisks, and the message is
    // padded instead.
    print_translator_footer("JT", "", "/a/rather/long/output/directory/part.jt", 1, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  *******************************************\n"
              "  * JT file successfully created            *\n"
              "  * /a/rather/long/output/directory/part.jt *\n"
              "  *******************************************\n");
}

TEST_F(BannerTest, FooterWithoutDataShowsNoName) {
    for (int status : {FOOTER_NO_DATA, FOOTER_WRITE_FAILED}) {
        testing::internal::CaptureStdout();
        print_translator_footer("JT", "", "out/part.jt", 1, status);
        std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(console.find("part.jt"), std::string::npos) << status;
        // Three line ends are the top border, the message and the bottom border, so the name's
        // line is gone and not just blank.
        EXPECT_EQ(count_of(console, "\n"), 3u);
    }
}

TEST_F(BannerTest, FooterXml) {
    run_options.progress_xml = 1;
    open_progress();
    testing::internal::CaptureStdout();
    // The name is given in Latin-1: the single byte E9 has to come out as the two bytes C3 A9.
    print_translator_footer("JT", "", "caf\xe9 & \"co\".jt", 1, FOOTER_CREATED);
    // A null name is allowed; the element then has no Name attribute at all, not an empty one.
    print_translator_footer("JT", "", nullptr, 1, FOOTER_NO_DATA);
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("  * JT file successfully created"), std::string::npos);
    std::string text = progress_text();
    // Latin-1 converted to UTF-8, reserved characters as entities.
    EXPECT_NE(text.find("<kw_foot Output_type=\"JT\" Version=\"\" \n"
                        "  Name=\"caf\xc3\xa9 &amp; &quot;co&quot;.jt\"\n"
                        "  Message=\"JT file successfully created\"/>\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<kw_foot Output_type=\"JT\" Version=\"\" \n"
                        "  Message=\"No data written to JT file\"/>\n"),
              std::string::npos)
        << text;
    // The box borders go to the console and must not reach the XML file.
    EXPECT_EQ(text.find('*'), std::string::npos);
}

TEST_F(BannerTest, FooterXmlKeepsUtf8Name) {
    run_options.progress_xml = 1;
    open_progress();
    testing::internal::CaptureStdout();
    // This name is UTF-8 already and must pass unchanged; converting it again would turn C3 A9
    // into four bytes.
    print_translator_footer("JT", "", "caf\xc3\xa9.jt", 1, FOOTER_CREATED);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(progress_text().find("  Name=\"caf\xc3\xa9.jt\"\n"), std::string::npos);
}

TEST_F(BannerTest, FooterXmlWithFooterSwitchOff) {
    run_options.progress_xml = 1;
    // The footer switch silences only the progress file: the console box still appears, and no
    // kw_foot element is written.
    run_options.footer = 0;
    open_progress();
    testing::internal::CaptureStdout();
    print_translator_footer("JT", "", "out.jt", 1, FOOTER_CREATED);
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("  * out.jt"), std::string::npos);
    EXPECT_EQ(progress_text().find("kw_foot"), std::string::npos);
}
