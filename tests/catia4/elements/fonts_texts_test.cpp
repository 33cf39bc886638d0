// Graphism lookups with and without a font file, and the host double-byte
// conversion of Japanese texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "catia4/elements/element_test_support.h"
#include "catia4/elements/fonts_graphisms.h"
#include "catia4/elements/host_dbcs_table.h"
#include "catia4/elements/space_texts.h"

namespace {

struct Graphism {
    std::string text;
    int32_t kind = -1;
    float height = 0, width = 0, spacing = 0;
};

Graphism ask(int32_t number, int32_t selector = KW_GRAPHISM_NAME_SELECTOR) {
    Graphism g;
    char text[9] = "";
    get_graphism(number, selector, text, &g.kind, &g.height, &g.width, &g.spacing);
    g.text = text;
    return g;
}

class GraphismTest : public ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        run_options.info = 1;
    }
    void TearDown() override {
        free_graphism_table();
        unsetenv("KW_QOM_FONTS");
        if (!font_file_.empty()) std::remove(font_file_.c_str());
        ElementTest::TearDown();
    }
    // Writes a font file and names it in the run option.
    void use_font_file(const std::string& contents) {
        font_file_ = model_test_path("fonts");
        std::ofstream(font_file_) << contents;
        set_font_option(font_file_.c_str());
    }
    void set_font_option(const char* path) {
        std::free(run_options.catia_fonts);
        run_options.catia_fonts = path ? strdup(path) : nullptr;
    }
    std::string font_file_;
};

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(GraphismTest, BuiltInGraphismsAndUnknownNumbers) {
    LogCapture log;
    Graphism g = ask(38);
    EXPECT_EQ(g.text, "NLS_S932");
    EXPECT_EQ(ask(38, 4).text, "S932");
    EXPECT_EQ(g.kind, 1);
    EXPECT_EQ(g.height, 1.0f);
    EXPECT_EQ(g.width, 1.0f);
    EXPECT_EQ(g.spacing, 1.0f);
    // 60 has no entry: slot 0 answers, and every request says so.
    EXPECT_EQ(ask(60).text, "CHR_DSUS");
    EXPECT_EQ(ask(60).text, "CHR_DSUS");
    EXPECT_EQ(ask(0).text, "CHR_DSUS");
    const std::string text = log.text();
    EXPECT_EQ(occurrences(text, "Info: Using default font infomation\n"), 1);
    EXPECT_EQ(occurrences(text, "Info: Requested unknown graphism id 60\n"), 2) << text;
    // The first request of a built-in graphism is logged once per process.
    EXPECT_LE(occurrences(text, "Info: Requested default graphism id 38 NLS_S932 S932 id 1\n"), 1);
    LogCapture again;
    ask(38);
    EXPECT_EQ(occurrences(again.text(), "graphism id 38"), 0);
}

TEST_F(GraphismTest, FontFileReplacesAndExtendsTheTable) {
    use_font_file(
        "1 CHR_DSUS DSUS 1 1.2 0.9 1.1 7\n"
        "70 MY_FONT1 MYF1 3 2.0 1.0 1.0 1\n"
        "90 MY_FONT2 MYF2 1 1.0 1.0 1.0 1\n"
        "70 MY_FONT3 MYF3 1 3.0 1.0 1.0 1\n"
        "80 CHR_DSUS DSUS 1 1.0 1.0 1.0 1\n"
        "this line is no record\n"
        "-4 NEGATIVE NEGA 1 1.0 1.0 1.0 1\n");
    LogCapture log;
    Graphism one = ask(1);
    EXPECT_EQ(one.height, 1.2f);
    EXPECT_EQ(one.width, 0.9f);
    EXPECT_EQ(one.spacing, 1.1f);
    // 70 was replaced by its second record, 90 kept; kind 3 is stored as 0.
    Graphism seventy = ask(70);
    EXPECT_EQ(seventy.text, "MY_FONT3");
    EXPECT_EQ(seventy.height, 3.0f);
    EXPECT_EQ(ask(90).text, "MY_FONT2");
    // A new graphism named CHR_DSUS is stored under 49: its own number is unknown.
    EXPECT_EQ(ask(80).text, "CHR_DSUS");
    const std::string text = log.text();
    EXPECT_NE(text.find("Info: Requested user graphism id 1 CHR_DSUS DSUS id 7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Replacing default font\n"), std::string::npos);
    EXPECT_EQ(occurrences(text, "Adding user font\n"), 3);
    EXPECT_EQ(occurrences(text, "Replacing user font\n"), 1);
    EXPECT_EQ(occurrences(text, "Info: Requested unknown graphism id 80\n"), 1);
    EXPECT_EQ(occurrences(text, "Warning: font file"), 2) << text;
    // Closing the model drops the table; the next model reads the file again.
    free_graphism_table();
    set_font_option(nullptr);
    EXPECT_EQ(ask(1).height, 1.0f);
}

TEST_F(GraphismTest, KindThreeAndFontFileAlone) {
    use_font_file("2 CHR_DSDT DSDT 3 1.0 1.0 1.0 1\n5 ONLY_ONE ONE1 1 2.0 2.0 2.0 1\n");
    EXPECT_EQ(ask(2).kind, 0);
    free_graphism_table();
    setenv("KW_QOM_FONTS", "1", 1);
    LogCapture log;
    // Only the file's records: slots 0 and 1 hold graphisms 2 and 5.
    EXPECT_EQ(ask(2).text, "ONLY_ONE");
    EXPECT_EQ(ask(1).text, "CHR_DSDT");
    EXPECT_EQ(ask(40).text, "CHR_DSDT");
    EXPECT_NE(log.text().find("Info: Requested unknown graphism id 40\n"), std::string::npos);
    free_graphism_table();
    // No readable file at all: the answer still comes.
    set_font_option("/nonexistent/fonts.txt");
    LogCapture missing;
    EXPECT_EQ(ask(3).text, "CHR_DSUS");
    EXPECT_NE(missing.text().find("Warning: font file /nonexistent/fonts.txt doesn't exist\n"), std::string::npos);
}

std::vector<unsigned char> converted(std::vector<unsigned char> bytes) {
    convert_host_dbcs(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

TEST(HostDoubleByteTest, ConvertsHostCodesToShiftJis) {
    // The table is the standard mapping of the IBM host double-byte set.
    EXPECT_EQ(host_dbcs_shift_jis[0x42C1 - KW_HOST_DBCS_FIRST], 0x8260);   // full-width A
    EXPECT_EQ(host_dbcs_shift_jis[0x4541 - KW_HOST_DBCS_FIRST], 0x88EA);
    EXPECT_EQ(host_dbcs_shift_jis[0], 0x8140);                               // host space
    EXPECT_EQ(KW_HOST_DBCS_COUNT, 10310);
    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(converted({0x42, 0xC1, 0x40}), (Bytes{0x82, 0x60, 0x14}));
    EXPECT_EQ(converted({0x82, 0x60, 0x42, 0xC1}), (Bytes{0x82, 0x60, 0x42, 0xC1}));   // already Shift-JIS
    EXPECT_EQ(converted({0x30, 0x30, 0x45, 0x41}), (Bytes{0x81, 0x40, 0x88, 0xEA}));
    EXPECT_EQ(converted({0x68, 0x86, 0x41}), (Bytes{0x81, 0x40, 0x41}));   // past the table; odd byte not 0x40
}

}  // namespace
