// Tests of the annotation text conversions: markup and font-switch forms,
// Unicode values, text lines of a dimension2 and the numeric value text.
#include "jt/pmi_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/objects/dimension2.h"
#include "jt/utf8_code_points.h"
#include "support/test_progress_file.h"

namespace {

// Returning the local buffer builds a std::string from it, so this relies on the conversion ending
// its text with a NUL. Nine bytes just hold the longest forms in the table below: "<%CLINE>" and
// "<%MINUS>" have eight characters plus the NUL. The status goes out only when the caller asks for
// it, since a text can come with -1 as well.
std::string markup_of(int32_t code, int* result = nullptr) {
    char out[9];
    const int r = gco_char_to_pmi_markup(code, out);
    if (result) *result = r;
    return out;
}

// Checks the status here, so the callers compare only the text; even the codes that end as "?"
// have to return 0. Eleven bytes are filled completely by code 145, whose two switches of five
// characters each are followed by the NUL.
std::string font_markup_of(int32_t code) {
    char out[11];
    EXPECT_EQ(gco_char_to_font_markup(code, out), 0);
    return out;
}

// The font number goes in as a raw byte, not as a digit: font 9 gives the byte 0x09 between "<F"
// and ">", so the prefix is four bytes long for each font used here.
std::string font_switch(int font, const std::string& tail) {
    return std::string("<F") + static_cast<char>(font) + ">" + tail;
}

// A dimension2 whose text blocks hold the given lines; a line of bytes (utf8
// true) is packed into 32-bit cells with font_id -2.
class DimensionTexts {
public:
    DimensionTexts() : dim_(create_dimension2(-1)) {}
    // Takes the address of the pointer. The blocks and lines added below hang on this dimension,
    // so the tests release nothing themselves and must not use a returned line after this object
    // is gone.
    ~DimensionTexts() { free_dimension2(&dim_); }
    // A copy would share dim_, and both destructors would then free the same dimension.
    DimensionTexts(const DimensionTexts&) = delete;
    DimensionTexts& operator=(const DimensionTexts&) = delete;

    // Grows the pointer array by one and returns the index of the new block, counting from 0. The
    // count rises only in the return statement, after the new slot is filled. Growing may move the
    // array, so callers keep the index and not an address inside it.
    int32_t add_block(int32_t text_type) {
        void* grown = std::realloc(dim_->text, sizeof(Gco_char_block2*) * (dim_->ntext + 1));
        dim_->text = static_cast<Gco_char_block2**>(grown);
        dim_->text[dim_->ntext] = create_dimension2_text(0);
        dim_->text[dim_->ntext]->text_type = text_type;
        return dim_->ntext++;
    }
    // Stores one code per 32-bit cell. An empty list sets the count to 0 and allocates nothing,
    // which is how the tests make a line without text.
    dim2_text_line* add_codes(int32_t block, const std::vector<int32_t>& codes) {
        dim2_text_line* line = add_line(block);
        line->string->nchars = static_cast<int32_t>(codes.size());
        if (!codes.empty()) {
            line->string->chars = static_cast<int32_t*>(std::malloc(codes.size() * sizeof(int32_t)));
            std::memcpy(line->string->chars, codes.data(), codes.size() * sizeof(int32_t));
        }
        return line;
    }
    // Widens each char to its own cell, unlike add_utf8, which puts four bytes into one. Where
    // char is signed, a byte above 127 would become a negative code; the callers pass plain ASCII.
    dim2_text_line* add_text(int32_t block, const std::string& text) {
        return add_codes(block, std::vector<int32_t>(text.begin(), text.end()));
    }
    // bytes packed into cells; with terminate, a NUL byte follows when room.
    dim2_text_line* add_utf8(int32_t block, const std::string& bytes, int32_t cells = -1) {
        dim2_text_line* line = add_line(block);
        line->params.font_id = -2;
        // Rounds up so that at least one NUL byte follows the text: 3 bytes take 1 cell, 4 bytes
        // take 2, and an empty text takes 1. A caller that wants no terminator, or no cells,
        // passes the count itself.
        if (cells < 0) cells = static_cast<int32_t>((bytes.size() + 4) / 4);
        line->string->nchars = cells;
        if (cells > 0) {
            // The zeroed cells supply the NUL bytes behind the text, since the copy below writes
            // only the text's own bytes.
            line->string->chars = static_cast<int32_t*>(std::calloc(cells, sizeof(int32_t)));
            // Copies no more than the cells hold, so a text longer than an explicit cell count is
            // cut instead of running past the allocation.
            std::memcpy(line->string->chars, bytes.data(), std::min(bytes.size(), cells * sizeof(int32_t)));
        }
        return line;
    }
    const dimension2* get() const { return dim_; }

private:
    // Appends an empty line to a block and returns it for filling. The index must come from
    // add_block, as it is not checked. The line itself is a separate allocation, so its address
    // stays good when the pointer array moves.
    dim2_text_line* add_line(int32_t block) {
        Gco_char_block2* text = dim_->text[block];
        void* grown = std::realloc(text->stxt, sizeof(dim2_text_line*) * (text->nstxt + 1));
        text->stxt = static_cast<dim2_text_line**>(grown);
        text->stxt[text->nstxt] = create_dimension2_text_line(0);
        return text->stxt[text->nstxt++];
    }
    dimension2* dim_;
};

// The conversions read global options and write to a global log, so both are reset before and
// after each test. The log goes to a progress file, which the tests search through written().
class PmiTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        reset_message_log_state();
        run_options.screenprint = 0;
        run_options.info = 1;
        run_options.debug = 1;
        // A fatal failure here makes the test framework skip the test body, while TearDown still
        // runs and puts the options back.
        ASSERT_TRUE(progress_.open("pmi_text_"));
        run_options.vyr = 0;
    }
    void TearDown() override {
        progress_.close();
        reset_run_options(run_options);
        reset_message_log_state();
        run_options.vyr = 0;
    }
    std::string written() const { return progress_.written(); }
    TestProgressFile progress_;
};

// The status and the text are independent: -1 says that the code has no exact form, yet a
// replacement is still written. Code 128 gives "C" with -1 and 134 gives "<=" with -1, while codes
// without a replacement give "$".
TEST_F(PmiTextTest, MarkupTableRows) {
    struct Row {
        int32_t code;
        const char* text;
        int result;
    };
    // The rows cover the edges of the ranges as well as the special signs. "$", "<" and ">" come
    // out with a "$" in front because they have a meaning in the markup. Codes 164 and 165 map
    // crosswise to 15 and 14, and 177 to 199 leave as the single byte of the same value.
    const Row rows[] = {
        {10, "$", -1},        {0, "$", -1},         {31, "$", -1},      {-5, "$", -1},       {36, "$$", 0},
        {60, "$<", 0},        {62, "$>", 0},        {32, " ", 0},       {65, "A", 0},        {127, "\x7f", 0},
        {128, "C", -1},       {129, "$", -1},       {149, "$", -1},     {130, "<$s>", 0},    {131, "<O>", 0},
        {132, "<$t>", 0},     {133, "<#c>", 0},     {134, "<=", -1},    {135, "<%CLINE>", 0}, {136, "u", -1},
        {137, "<#b>", 0},     {138, "=>", -1},      {139, "<#d>", 0},   {140, "O", -1},      {141, ".", -1},
        {142, "~", -1},       {143, "<#e>", 0},     {144, "<#g>", 0},   {145, "<#h>", 0},    {146, "<J>", 0},
        {147, "<(>", 0},      {148, "<)>", 0},      {150, "<#f>", 0},   {151, "<&1>", 0},    {157, "<&7>", 0},
        {163, "<&13>", 0},    {164, "<&15>", 0},    {165, "<&14>", 0},  {166, "X", -1},      {167, "<M>", 0},
        {168, "<S>", 0},      {169, "<E>", 0},      {170, "<P>", 0},    {171, "<%PLUS>", 0}, {172, "<%MINUS>", 0},
        {173, "<&S>", 0},     {174, "<&T>", 0},     {175, "<&F>", 0},   {176, "<&E>", 0},    {177, "\xb1", 0},
        {199, "\xc7", 0},     {200, "<+>", 0},      {201, "$", -1},     {254, "$", -1},      {255, "$", -1},
        {100000, "$", -1},
    };
    for (const Row& row : rows) {
        // A value that the conversion never returns, so a status left unwritten would show up as a
        // mismatch.
        int result = 99;
        EXPECT_EQ(markup_of(row.code, &result), row.text) << row.code;
        EXPECT_EQ(result, row.result) << row.code;
    }
}

TEST_F(PmiTextTest, VyrLetsHighCodesThroughAsSingleBytes) {
    int result = 0;
    EXPECT_EQ(markup_of(220, &result), "$");
    EXPECT_EQ(result, -1);
    // The option changes the outcome for the same code: 220 now leaves as the byte 0xdc with
    // status 0. Code 255 stays refused even then.
    run_options.vyr = 1;
    EXPECT_EQ(markup_of(220, &result), "\xdc");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(markup_of(255, &result), "$");
    EXPECT_EQ(result, -1);
}

TEST_F(PmiTextTest, MarkupTextDropsCodesWithoutExactForm) {
    const int32_t a[] = {'A', 130, '5'};
    const char* text = gco_chars_to_pmi_text(a, 3);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "A<$s>5");
    // Both codes have status -1, so nothing is left, and the result is a null pointer and not an
    // empty text. Callers have to test for null before they use it.
    const int32_t none[] = {128, 129};
    EXPECT_EQ(gco_chars_to_pmi_text(none, 2), nullptr);
    EXPECT_EQ(gco_chars_to_pmi_text(a, 0), nullptr);
    EXPECT_EQ(gco_chars_to_pmi_text(nullptr, 3), nullptr);
    // The line feed and 300 have no exact form and vanish without a trace, while "<" is kept in
    // its escaped form: '1', '2' and "$<" remain.
    const int32_t lines[] = {'1', 10, '2', '<', 300};
    EXPECT_STREQ(gco_chars_to_pmi_text(lines, 5), "12$<");
}

TEST_F(PmiTextTest, FontSwitchForm) {
    EXPECT_EQ(font_markup_of('A'), "A");
    EXPECT_EQ(font_markup_of(124), "!");
    EXPECT_EQ(font_markup_of(10), "\n");
    EXPECT_EQ(font_markup_of(130), font_switch(1, "`"));
    EXPECT_EQ(font_markup_of(131), font_switch(1, "|"));
    EXPECT_EQ(font_markup_of(132), font_switch(1, "\\"));
    EXPECT_EQ(font_markup_of(133), font_switch(9, "w"));
    EXPECT_EQ(font_markup_of(139), font_switch(9, "x"));
    EXPECT_EQ(font_markup_of(136), font_switch(8, "|"));
    EXPECT_EQ(font_markup_of(149), font_switch(8, "e"));
    // One code may need two glyphs, each with its own font switch. This is the longest form
    // tested.
    EXPECT_EQ(font_markup_of(145), font_switch(8, "s") + font_switch(8, "r"));
    EXPECT_EQ(font_markup_of(150), font_switch(9, "o"));
    EXPECT_EQ(font_markup_of(164), font_switch(9, "t"));
    EXPECT_EQ(font_markup_of(165), font_switch(6, "D"));
    EXPECT_EQ(font_markup_of(167), "<c>" + font_switch(9, "M"));
    EXPECT_EQ(font_markup_of(188), "<c>" + font_switch(9, "U"));
    EXPECT_EQ(font_markup_of(173), font_switch(9, "<s>S"));
    EXPECT_EQ(font_markup_of(187), "(c)");
    EXPECT_EQ(font_markup_of(-126), font_switch(1, "`"));   // the signed byte 130
    // An unmapped code inside the accepted range gives "?" silently. The log check below separates
    // this from the out-of-range codes, which give the same text but also a warning.
    EXPECT_EQ(font_markup_of(146), "?");
    EXPECT_EQ(written().find("out of range"), std::string::npos);
}

TEST_F(PmiTextTest, FontSwitchFormWarnsOutOfRange) {
    EXPECT_EQ(font_markup_of(300), "?");
    EXPECT_EQ(font_markup_of(5), "?");
    // The first code past the accepted range; 188 still converts in the test above.
    EXPECT_EQ(font_markup_of(189), "?");
    const std::string log = written();
    EXPECT_NE(log.find("Warning : GCO character : 300 : is out of range\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Warning : GCO character : 5 : is out of range\n"), std::string::npos);
    EXPECT_NE(log.find("Warning : GCO character : 189 : is out of range\n"), std::string::npos);
}

TEST_F(PmiTextTest, UnicodeToGcoCode) {
    int32_t code = 0;
    // Two Unicode values may share one code, as 0x2335 and 0xF0C2 do with 133, so the mapping
    // cannot be reversed without loss. Values without a code, here 127, 0x1234 and 10, become 150
    // and still return 0, so the status does not reveal the fallback.
    const int32_t rows[][2] = {{'A', 'A'},      {0x2300, 131}, {0x2335, 133}, {0xF0C2, 133}, {0x21A7, 139},
                               {0x25A1, 146},   {0x00A9, 187}, {0x24CA, 188}, {0x24C7, 177}, {127, 150},
                               {0x1234, 150},   {10, 150}};
    for (const auto& row : rows) {
        EXPECT_EQ(unicode_to_gco_char(row[0], &code), 0);
        EXPECT_EQ(code, row[1]) << row[0];
    }
}

TEST_F(PmiTextTest, Utf8CharacterAndBadCount) {
    const unsigned char diameter[] = {0xE2, 0x8C, 0x80};
    unsigned short value = 0;
    // The function prints the value to standard output and not to the log, so the output is
    // captured around the call. The three bytes carry the bits 2, 0x0C and 0: 2 * 4096 + 12 * 64 +
    // 0 = 8960, which is 0x2300.
    testing::internal::CaptureStdout();
    ASSERT_EQ(utf8_to_unicode(diameter, 3, &value), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " Unicode out = 8960 2300\n");
    EXPECT_EQ(value, 0x2300);
    EXPECT_EQ(utf8_to_unicode(diameter, 5, &value), -1);
    EXPECT_EQ(utf8_to_unicode(diameter, 0, &value), -1);
    const std::string log = written();
    EXPECT_NE(log.find("Error - Invalid nbyte value 5 for UTF8 to unicode conversion\n"), std::string::npos);
    EXPECT_NE(log.find("Error - Invalid nbyte value 0 for UTF8 to unicode conversion\n"), std::string::npos);
}

TEST_F(PmiTextTest, Utf8StringToUnicode) {
    std::vector<int32_t> values;
    EXPECT_EQ(utf8_string_to_unicode("A\xE2\x8C\x80\xC2\xB1", values), 0);
    EXPECT_EQ(values, (std::vector<int32_t>{'A', 0x2300, 0xB1}));
    const std::string log = written();
    EXPECT_NE(log.find("INFO : First byte = 65 A - normal ascii char ?\n"), std::string::npos) << log;
    EXPECT_NE(log.find("INFO : unicode value for utf8 3-char (\xE2\x8C\x80) is 8960 (2300)\n"), std::string::npos);
    // The log shows the lead byte 0xC2 both as a signed char and unsigned: -62 + 256 = 194.
    EXPECT_NE(log.find("INFO : First byte = -62 194 (Outside 3-byte range)\n"), std::string::npos);
    // The vector still holds the three values from above, so this shows that a null text clears
    // the output.
    utf8_string_to_unicode(nullptr, values);
    EXPECT_TRUE(values.empty());
}

TEST_F(PmiTextTest, MalformedUtf8BecomesUnfilledSquares) {
    // The literal below is split into pieces because a hex escape takes in all hex digits that
    // follow it: "\x80a" in one piece would be read as a single, too large escape.
    std::vector<int32_t> values;
    // A stray continuation byte, a bad lead byte, a lead byte without its
    // continuation, a character above U+FFFF and a sequence cut by the end of
    // the text: each one square, the characters behind them kept.
    utf8_string_to_unicode("\x80" "a\xF9" "b\xE2" "Ac\xF0\x9F\x98\x80" "d\xE2\x8C", values);
    // Fourteen bytes give ten values: the four bytes of the character above U+FFFF and the two
    // bytes of the cut tail shrink to one square each.
    EXPECT_EQ(values,
              (std::vector<int32_t>{0x25A1, 'a', 0x25A1, 'b', 0x25A1, 'A', 'c', 0x25A1, 'd', 0x25A1}));
    const std::string log = written();
    EXPECT_NE(log.find("INFO : assuming ascii (1-byte) special char\n"), std::string::npos);
    EXPECT_NE(log.find("Error - Invalid 1st byte in UTF8 sequence\n"), std::string::npos);
    EXPECT_NE(log.find("INFO : No unicode value for utf8 4-char"), std::string::npos);
}

TEST_F(PmiTextTest, CutSequenceReadsNothingPastTheLength) {
    std::vector<int32_t> values;
    const char bytes[] = {'x', '\xE2'};   // no terminator: the sanitizer sees any read past it
    utf8_bytes_to_unicode(bytes, sizeof bytes, values);
    EXPECT_EQ(values, (std::vector<int32_t>{'x', 0x25A1}));
}

TEST_F(PmiTextTest, UnicodeToUtf8RoundTrip) {
    // 0x7FF is the last value that fits two bytes and 0x800 the first that needs three. The
    // closing 0 ends the text and adds nothing to the returned byte count of 14.
    const int32_t values[] = {'A', 0xB1, 0x2300, 0x7FF, 0x800, 0xFFFF, 0};
    std::string text;
    EXPECT_EQ(unicode_to_utf8(values, 7, text), 1 + 2 + 3 + 2 + 3 + 3);
    std::vector<int32_t> back;
    utf8_string_to_unicode(text.c_str(), back);
    EXPECT_EQ(back, (std::vector<int32_t>{'A', 0xB1, 0x2300, 0x7FF, 0x800, 0xFFFF}));
    EXPECT_EQ(unicode_to_utf8(nullptr, 3, text), 0);
    EXPECT_TRUE(text.empty());
    // A zero in first place ends the text at once, so the 'A' behind it is not written.
    const int32_t empty[] = {0, 'A'};
    EXPECT_EQ(unicode_to_utf8(empty, 2, text), 0);
    // A negative value, a surrogate and a value above 0x10FFFF cannot be encoded. Each becomes the
    // unfilled square U+25A1, three bytes long, which makes 9.
    const int32_t bad[] = {-1, 0xD800, 0x110000};
    EXPECT_EQ(unicode_to_utf8(bad, 3, text), 9);
    EXPECT_EQ(text, "\xE2\x96\xA1\xE2\x96\xA1\xE2\x96\xA1");
}

TEST_F(PmiTextTest, Utf8LineGivesGcoCodesWithRelationSigns) {
    DimensionTexts d;
    const int32_t b = d.add_block(0);
    d.add_utf8(b, "\xE2\x8C\x80" "5\xE2\x89\xA5" "2\xE2\x89\xA4");
    std::vector<int32_t> values;
    ASSERT_EQ(get_stxt_unicode(d.get(), b, 0, values), 0);
    // The signs U+2265 and U+2264 are each spread over two values, so five characters give seven
    // values and positions no longer match those of the text. The code form differs only in the
    // diameter sign, 0x2300 against 131.
    EXPECT_EQ(values, (std::vector<int32_t>{0x2300, '5', '>', '=', '2', '<', '='}));
    EXPECT_EQ(get_stxt_gco_chars(d.get(), b, 0), (std::vector<int32_t>{131, '5', '>', '=', '2', '<', '='}));
    EXPECT_NE(written().find("INFO :    Processing stxt[0] of 1\n"), std::string::npos);
}

TEST_F(PmiTextTest, Utf8LineFillingItsCellsNeedsNoTerminator) {
    DimensionTexts d;
    const int32_t b = d.add_block(0);
    // Left to itself, add_utf8 would take (8 + 4) / 4 = 3 cells and so add a terminator; the
    // explicit 2 prevents that. The reader has to stop at the cell count.
    d.add_utf8(b, "abcdefgh", 2);   // exactly two cells, no NUL byte
    EXPECT_EQ(get_stxt_gco_chars(d.get(), b, 0), (std::vector<int32_t>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
}

TEST_F(PmiTextTest, LinesWithoutTextOrOutOfRange) {
    DimensionTexts d;
    const int32_t b = d.add_block(0);
    d.add_utf8(b, "", 0);
    d.add_text(b, "12");
    // Starts with an entry so that the failing call can be seen to clear it.
    std::vector<int32_t> values{1};
    EXPECT_EQ(get_stxt_unicode(d.get(), b, 0, values), -1);
    EXPECT_TRUE(values.empty());
    EXPECT_NE(written().find("     : - no text, skipping\n"), std::string::npos);
    EXPECT_EQ(get_stxt_unicode(d.get(), b, 1, values), 0);   // not UTF-8: nothing, success
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(get_stxt_gco_chars(d.get(), b, 1), (std::vector<int32_t>{'1', '2'}));
    EXPECT_TRUE(get_stxt_gco_chars(d.get(), b, 0).empty());
    EXPECT_TRUE(get_stxt_gco_chars(d.get(), b, 2).empty());
    EXPECT_TRUE(get_stxt_gco_chars(d.get(), 1, 0).empty());
    EXPECT_TRUE(get_stxt_gco_chars(d.get(), -1, 0).empty());
    EXPECT_TRUE(get_stxt_gco_chars(nullptr, 0, 0).empty());
    EXPECT_EQ(get_stxt_unicode(d.get(), 0, -1, values), -1);
}

TEST_F(PmiTextTest, ValueTextOfOneBlock) {
    DimensionTexts d;
    const int32_t b = d.add_block(1);
    // The diameter sign 131 is passed over and the comma becomes a decimal point, which leaves the
    // number 12.5.
    d.add_codes(b, {131, '1', '2', ',', '5'});
    int numeric = -7;
    EXPECT_EQ(get_dimension2_value_text(d.get(), b, -1, &numeric), "12.5");
    EXPECT_EQ(numeric, 1);

    DimensionTexts e;
    e.add_block(0);
    // Code 167 ends the value: the 9 behind it is dropped, and the line still counts as numeric.
    e.add_codes(0, {'1', '2', 167, '9'});
    EXPECT_EQ(get_dimension2_value_text(e.get(), 0, -1, &numeric), "12");
    EXPECT_EQ(numeric, 1);

    DimensionTexts f;
    f.add_block(0);
    f.add_codes(0, {});
    f.add_codes(0, {'1', '2', 'A', 0x141});
    f.add_codes(0, {'3'});
    numeric = -7;
    EXPECT_EQ(get_dimension2_value_text(f.get(), 0, -1, &numeric), "12AA");
    EXPECT_EQ(numeric, 0);
    numeric = -7;
    EXPECT_EQ(get_dimension2_value_text(f.get(), 0, 2, &numeric), "3");
    EXPECT_EQ(numeric, 1);
}

TEST_F(PmiTextTest, NonNumericLineLeavesOutNulBytes) {
    DimensionTexts d;
    d.add_block(0);
    // The low byte of 0x100 is 0. Written into the text it would end it after "1A", so it is left
    // out and the 'B' still follows.
    d.add_codes(0, {'1', 'A', 0x100, 'B'});
    int numeric = -7;
    EXPECT_EQ(get_dimension2_value_text(d.get(), 0, 0, &numeric), "1AB");
    EXPECT_EQ(numeric, 0);
}

TEST_F(PmiTextTest, ValueTextSkipsDiameterSigns) {
    DimensionTexts d;
    d.add_block(0);
    // The 'S' and code 150 are passed over like the diameter sign 131, which leaves "4.0". The
    // flag pointer may be null.
    d.add_codes(0, {'S', 131, '4', 150, '.', '0'});
    EXPECT_EQ(get_dimension2_value_text(d.get(), 0, 0, nullptr), "4.0");
}

TEST_F(PmiTextTest, ValueTextOverAllBlocksPrefersTheDimensionValue) {
    DimensionTexts d;
    // Blocks of type 1 win over type 0, and type 0 over type 2. The blocks are added in the order
    // 2, 0, 1, so neither the first position nor the smallest type explains the result. Dropping
    // one type at a time then shows the next choice.
    d.add_block(2);
    d.add_text(0, "7");
    d.add_block(0);
    d.add_text(1, "8");
    d.add_text(1, "9");   // a later numeric line of a block replaces the earlier
    d.add_block(1);
    d.add_text(2, "x");
    d.add_text(2, "10");
    int numeric = -7;
    EXPECT_EQ(get_dimension2_value_text(d.get(), -1, -1, &numeric), "10");
    EXPECT_EQ(numeric, -7);   // not written over all blocks

    DimensionTexts e;
    e.add_block(2);
    e.add_text(0, "7");
    e.add_block(0);
    e.add_text(1, "8");
    EXPECT_EQ(get_dimension2_value_text(e.get(), -1, -1, nullptr), "8");

    DimensionTexts f;
    f.add_block(2);
    f.add_text(0, "7");
    EXPECT_EQ(get_dimension2_value_text(f.get(), -1, -1, nullptr), "7");
}

TEST_F(PmiTextTest, ValueTextWithoutNumbersIsZero) {
    DimensionTexts d;
    d.add_block(1);
    d.add_text(0, "ABC");
    // Over all blocks only numeric lines count, so "ABC" falls back to "0.0", whereas a single
    // block returns its non-numeric text as it is. Indices out of range and a null dimension give
    // the same fallback.
    EXPECT_EQ(get_dimension2_value_text(d.get(), -1, -1, nullptr), "0.0");
    EXPECT_EQ(get_dimension2_value_text(d.get(), 5, -1, nullptr), "0.0");
    EXPECT_EQ(get_dimension2_value_text(d.get(), 0, 9, nullptr), "0.0");
    EXPECT_EQ(get_dimension2_value_text(nullptr, -1, -1, nullptr), "0.0");
    DimensionTexts empty;
    empty.add_block(1);
    empty.add_codes(0, {});
    int numeric = -7;
    EXPECT_EQ(get_dimension2_value_text(empty.get(), 0, -1, &numeric), "0.0");
    // With no text to judge, the flag is left as it was; a caller has to set it beforehand.
    EXPECT_EQ(numeric, -7);
}

TEST_F(PmiTextTest, ValueTextIsCutAt255Characters) {
    DimensionTexts d;
    d.add_block(1);
    d.add_text(0, std::string(400, '7'));
    EXPECT_EQ(get_dimension2_value_text(d.get(), 0, 0, nullptr), std::string(255, '7'));
}

}  // namespace
