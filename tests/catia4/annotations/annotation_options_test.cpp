// Option bytes of V4 annotations: the text fields and the placement of a
// chained distance, the text parameters of a simple text behind the
// standard keys, the frame parameters, the length graphic flag, the dual
// value line, and the debug listing of a drafting description.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotations_test_support.h"
#include "catia4/annotations/drafting_descriptions.h"
#include "catia4/annotations/drafting_standard.h"

namespace {

using OptionsTest = AnnotationTest;

// Builds the zeroed annotation that the option tests start from. They then write option bytes,
// floats and shorts by subscript, which checks no bounds, so these blocks must stay longer than
// the highest index in use: param_bytes[50], floats[35] and shorts[4] here. Every entry a test
// leaves alone reads as zero, which several expected results rely on.
CatiaAnnotation optioned(int type = 1, int standard = 1) {
    CatiaAnnotation a;
    a.type = type;
    a.standard = standard;
    a.doubles.assign(8, 0.0);
    a.floats.assign(60, 0.0);
    a.shorts.assign(10, 0);
    a.param_bytes.assign(80, 0);
    a.values.resize(1);
    return a;
}

// One annotation serves two readers, and byte 45 feeds both: it is the first text field and also
// selects the placement. The fields do not follow byte order: bytes 45, 43, 50 and 42 give f1 to
// f4, here 2, 1, 1 and 3.
TEST_P(OptionsTest, TextFieldsAndPlacementOfAChainedDistance) {
    CatiaAnnotation head = optioned();
    head.chain_element = true;
    head.param_bytes[42] = 3;   // fourth
    head.param_bytes[43] = 1;   // second
    head.param_bytes[45] = 2;   // first; also the placement byte a
    head.param_bytes[46] = 2;   // the angle byte: pi / 2
    head.param_bytes[50] = 1;   // third
    head.floats[26] = 7.5;      // position of placement 2
    head.floats[35] = 0.25;     // its offset
    open_annotations({head});
    int32_t f1 = 0, f2 = 0, f3 = 0, f4 = 0;
    EXPECT_EQ(annot_text_fields(address(0), &f1, &f2, &f3, &f4), 0);
    EXPECT_EQ(f1, 2);
    EXPECT_EQ(f2, 1);
    EXPECT_EQ(f3, 1);
    EXPECT_EQ(f4, 3);
    int32_t placement = 0;
    double position = 0, offset = 0, angle = 0;
    // Byte 49 is left at zero here, so byte 45 alone leads to placement 2 and the position is read
    // from float 26. The later test with byte 49 set to 3 gets placement 1 from the same byte 45.
    EXPECT_EQ(get_dim_text_placement(address(0), &placement, &position, &offset, &angle), 0);
    EXPECT_EQ(placement, 2);
    EXPECT_FLOAT_EQ(position, 7.5);
    EXPECT_FLOAT_EQ(offset, 0.25);
    EXPECT_EQ(angle, kAnnotPi / 2);
}

TEST_P(OptionsTest, SimpleTextKeysFromTheTextParameters) {
    CatiaAnnotation text = optioned(9);
    text.param_bytes[9] = 7;    // justification (ISO, no frame: base 9)
    text.param_bytes[10] = 3;   // directional reference
    text.param_bytes[6] = 4;    // orientation mode
    text.param_bytes[13] = 2;   // writing justification
    open_annotations({text});
    // Asks for one 4-byte integer under a key padded with blanks to eight characters. Status and v
    // start at -1, so a status left unwritten or a reply shorter than four bytes shows up as a
    // failed expectation instead of a stray zero. The check inside is EXPECT because ASSERT
    // returns without a value and cannot be used in a lambda that returns one.
    auto ask = [&](const char* key) {
        int32_t success = 0, status = -1;
        std::vector<unsigned char> b = util_dim_yrepn(0, entity(0), key, 4, 1, "test", &success, &status);
        EXPECT_EQ(status, 0) << key;
        int32_t v = -1;
        if (b.size() >= 4) std::memcpy(&v, b.data(), 4);
        return v;
    };
    // The four bytes hold different values, so a key that read a neighbour's byte would fail. The
    // first two sit at base 9 and base 9 + 1; a different base would move them.
    EXPECT_EQ(ask("SPTACT  "), 7);
    EXPECT_EQ(ask("SRFDI6  "), 3);
    EXPECT_EQ(ask("SMODO6  "), 4);
    EXPECT_EQ(ask("SECRIT  "), 2);
}

TEST_P(OptionsTest, FrameParameters) {
    CatiaAnnotation a = optioned();
    a.param_bytes[5] = 3;
    a.floats[0] = 0.35;
    a.shorts[0] = 4;
    a.shorts[1] = 9;
    // The token has ten words, so the word three before the next token is index 10 - 3 = 7, the
    // one holding 0x0005. Adding or removing a word without moving that entry would change the
    // kind read.
    a.tokens = {{(1 << 8) | (8 << 4), 0, 0, 0, 0, 0, 0, 0x0005, 0, 0}};
    open_annotations({a});
    // The results start at -1 because 0 is a valid answer for end2 and mode; a result never
    // written would otherwise pass.
    int32_t kind = -1, end1 = -1, end2 = -1, mode = -1, contour = -1, interior = -1;
    double thickness = 0;
    EXPECT_EQ(get_frame_params(address(0), &kind, &end1, &end2, &mode, &thickness, &contour, &interior), 0);
    EXPECT_EQ(kind, 5);   // the symbol byte, three words before the next token
    EXPECT_EQ(end1, 3);
    EXPECT_EQ(end2, 0);
    EXPECT_EQ(mode, 0);
    // Compared in single precision: 0.35 has no exact binary form, so a value that has passed
    // through a float differs from the double literal.
    EXPECT_FLOAT_EQ(thickness, 0.35);
    EXPECT_EQ(contour, 4);
    EXPECT_EQ(interior, 9);
}

// Both annotations have type 2 and byte 5 set to 2, and differ only in sub_type, so the flag must
// depend on it. The second call starts with flag still 1 from the first, so its 0 proves that the
// result is written.
TEST_P(OptionsTest, LengthGraphicFlagOfACurvilinearLength) {
    CatiaAnnotation curved = optioned(2);
    curved.sub_type = 2;
    curved.param_bytes[5] = 2;
    CatiaAnnotation straight = optioned(2);
    straight.param_bytes[5] = 2;
    open_annotations({curved, straight});
    int32_t flag = -1;
    EXPECT_EQ(annot_length_graphic_flag(address(0), &flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(annot_length_graphic_flag(address(1), &flag), 0);
    EXPECT_EQ(flag, 0);
}

TEST_P(OptionsTest, DualValueLine) {
    CatiaAnnotation shown = optioned();
    shown.value_mode = 2;
    shown.values.resize(2);
    // D = 1: b = 11; the line mode at 13, present when byte 12 is 2; its
    // length float 5 + 12 = 17 and its 16-bit value short 2 + 2 = 4.
    shown.param_bytes[11] = 1;
    shown.param_bytes[12] = 2;
    shown.param_bytes[13] = 3;
    shown.floats[17] = 4.5;
    shown.shorts[4] = 6;
    // Byte 11 is the only option byte set here. No line is reported, yet the mode still comes back
    // as 2, so a caller must look at present and not at the mode to know whether there is a line.
    CatiaAnnotation absent = optioned();
    absent.param_bytes[11] = 2;
    open_annotations({shown, absent});
    int32_t present = -1, value = -1, mode = -1;
    double length = -1;
    EXPECT_EQ(get_dual_value_line(address(0), &present, &length, &value, &mode), 0);
    EXPECT_EQ(present, 1);
    EXPECT_FLOAT_EQ(length, 4.5);
    EXPECT_EQ(value, 6);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(get_dual_value_line(address(1), &present, &length, &value, &mode), 0);
    EXPECT_EQ(present, 0);
    EXPECT_EQ(mode, 2);
}

// Byte 45 is 2 as in the first placement test, but byte 49 being 3 changes the result to placement
// 1. The position then comes from float 25 less the extension length in float 1: 10.0 - 2.0 = 8.0.
TEST_P(OptionsTest, PlacementAskingTheExtensionParametersOfItsKind) {
    CatiaAnnotation head = optioned();
    head.chain_element = true;
    head.param_bytes[45] = 2;
    head.param_bytes[49] = 3;   // placement 1: position less the extension length
    head.floats[25] = 10.0;
    head.floats[1] = 2.0;       // extension length p (float E + 1)
    head.geometry_words = {{48, 1}};
    open_annotations({head});
    int32_t placement = 0;
    double position = 0, offset = 0, angle = 0;
    EXPECT_EQ(get_dim_text_placement(address(0), &placement, &position, &offset, &angle), 0);
    EXPECT_EQ(placement, 1);
    EXPECT_FLOAT_EQ(position, 8.0);
}

class DescriptionListing : public ::testing::Test {
protected:
    // The listing depends on the global run_options, so they are reset before being changed, which
    // keeps settings from earlier tests out of the expected text.
    void SetUp() override {
        reset_run_options(run_options);
        run_options.screenprint = 0;
        run_options.debug = 1;
        run_options.debug_level = 10;
    }
    // Resets the shared options again, so that debug output does not stay on for tests that run
    // later in the same process.
    void TearDown() override { reset_run_options(run_options); }
};

// Whole texts are compared, so blank lines count: type 1 ends with one, type 5 puts its own
// heading after it, and type 9 ends straight after the counts. Each capture is checked before the
// next description is read.
TEST_F(DescriptionListing, EmptyTablesListOnlyTheirHeadings) {
    LogCapture log;
    DescriptionTables t;
    EXPECT_EQ(read_description(1, "FRAME1", &t), 0);
    EXPECT_EQ(log.text(), "\nDebug: Description type 1 : FRAME1\n"
                          "Debug: DEBUG number of real, int & char values 0 0 0\n\n");
    LogCapture log5;
    EXPECT_EQ(read_description(5, "", &t), 0);
    EXPECT_EQ(log5.text(), "\nDebug: Description type 5 : \n"
                           "Debug: DEBUG number of real, int & char values 0 0 0\n\n"
                           "Debug: Multiple tolerance description: \n");
    LogCapture log9;
    EXPECT_EQ(read_description(9, "X", &t), 0);
    EXPECT_EQ(log9.text(), "\nDebug: Description type 9 : X\n"
                           "Debug: DEBUG number of real, int & char values 0 0 0\n");
}

TEST_F(DescriptionListing, EntriesAreListedByTheirMeaning) {
    LogCapture log;
    DescriptionTables t;
    // Integers choose the wording and reals supply the measures, both by position. Width takes
    // integer 1 (fixed) and real 3.5. Height has the unlisted code 7, so the code is printed
    // instead of its real 1.25, but that real keeps its place: the triangular height is still the
    // third one, 0.5.
    t.integers = {2, 1, 7, 2};
    t.reals = {3.5, 1.25, 0.5};
    list_description(1, t);
    EXPECT_EQ(log.text(), "\nDebug: Framing type: indicator panel\n"
                          "Debug: Rectangular squaring width: fixed 3.500000\n"
                          "Debug: Rectangular squaring height: Unknown 7\n"
                          "Debug: Side of given rectangle: right side\n"
                          "Debug: Triangular height 0.500000\n");
    LogCapture format_log;
    DescriptionTables f;
    f.integers.assign(20, 1);
    f.integers[18] = 6;
    f.integers[19] = 30;
    list_description(3, f);
    // Only selected lines are searched for, so other entries of the format listing may change
    // without failing this test. The code 30 occurs only in the last integer, which ties that
    // entry to the thousands separator.
    const std::string text = format_log.text();
    EXPECT_NE(text.find("Debug: Decimal separator: ,\n"), std::string::npos);
    EXPECT_NE(text.find("Debug: thousands separator Unknown 30\n"), std::string::npos);
    EXPECT_EQ(text.find("Second Character graphism"), std::string::npos);
}

// Tests written with TEST_P do not run until their suite is instantiated, here over the annotation
// forms. The TEST_F listing tests above need no such line.
KW_ANNOTATION_FORMS(OptionsTest);

}  // namespace

namespace {

using MoreOptionsTest = AnnotationTest;

TEST_P(MoreOptionsTest, ValueStandardParametersAndTheirKeys) {
    // Short 3 holds 20, outside the accepted range, and comes back as code 1 with class 2, while
    // the untouched codes stay 0. With t = 25 the length is float 24 and the two values after it
    // are floats 25 and 26.
    CatiaAnnotation a = optioned();
    a.shorts[3] = 20;    // first symbol code: outside 0 to 13, bounded to 1
    a.shorts[4] = 6;     // the fourth value
    a.floats[13] = 1.5;  // symbol scale
    a.floats[24] = 3.5;  // symbol length (t - 1, t = 25 under ISO)
    a.floats[25] = 4.5;
    a.floats[26] = 5.5;
    open_annotations({a});
    ValueStdParams p;
    EXPECT_EQ(get_value_std_params(address(0), &p), 0);
    EXPECT_EQ(p.codes[0], 1);
    EXPECT_EQ(p.classes[0], 2);
    EXPECT_EQ(p.codes[1], 0);
    EXPECT_EQ(p.codes[2], 0);
    EXPECT_EQ(p.fourth, 6);
    EXPECT_FLOAT_EQ(p.scale, 1.5);
    EXPECT_FLOAT_EQ(p.length, 3.5);
    EXPECT_FLOAT_EQ(p.after[0], 4.5);
    EXPECT_FLOAT_EQ(p.after[1], 5.5);
    EXPECT_EQ(p.one, 1);
    int32_t success = 0, status = -1;
    std::vector<unsigned char> b = util_dim_yrepn(0, entity(0), "SSYLO1  ", 8, 3, "symbol length", &success, &status);
    ASSERT_EQ(status, 0);
    // The key is asked for three doubles and the single length 3.5 fills all of them. The copy
    // takes 24 bytes from the reply, so the status is asserted first.
    double v[3];
    std::memcpy(v, b.data(), sizeof v);
    for (double x : v) EXPECT_FLOAT_EQ(x, 3.5);
    b = util_dim_yrepn(0, entity(0), "SECHE5  ", 8, 1, "symbol scale", &success, &status);
    ASSERT_EQ(status, 0);
    // Only eight bytes are copied, so v[0] becomes 1.5 while the other two elements keep the
    // earlier length and must not be read as scales.
    std::memcpy(v, b.data(), 8);
    EXPECT_FLOAT_EQ(v[0], 1.5);
}

// A chamfer of one value with the given symbols and line components.
CatiaAnnotation chamfer_with(int symbols, int lines) {
    CatiaAnnotation c = optioned(6);
    c.value_mode = 1;
    c.geometry_words = {{48, 1}, {96, symbols}};
    // A count of one line is not written at all: those chamfers rely on what the annotation holds
    // by default.
    if (lines != 1) c.geometry_bytes = {{69, 2}, {5, lines}};
    return c;
}

// The type depends on symbols and lines together: one of each gives 1, one symbol with two lines
// gives 2, two symbols with one line gives 3, and two of both is refused with status 1994.
TEST_P(MoreOptionsTest, ChamferTypeKey) {
    open_annotations({chamfer_with(1, 1), chamfer_with(2, 1), chamfer_with(2, 2), chamfer_with(1, 2)});
    // Returns all eight integers so that the zeros after the type are checked too. A reply shorter
    // than 32 bytes leaves every element zero, which no expected list matches.
    auto ask = [&](size_t k, int32_t* status) {
        int32_t success = 0;
        std::vector<unsigned char> b = util_dim_yrepn(0, entity(k), "SMESRE  ", 4, 8, "chanfer type", &success, status);
        int32_t v[8] = {};
        if (b.size() >= sizeof v) std::memcpy(v, b.data(), sizeof v);
        return std::vector<int32_t>(v, v + 8);
    };
    int32_t status = -1;
    EXPECT_EQ(ask(0, &status), std::vector<int32_t>({1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ask(1, &status), std::vector<int32_t>({3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(status, 0);
    // Only the status matters for the refused combination, so the returned list is dropped.
    ask(2, &status);
    EXPECT_EQ(status, 1994);
    EXPECT_EQ(ask(3, &status), std::vector<int32_t>({2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(status, 0);
    int32_t success = 0;
    std::vector<unsigned char> b = util_dim_yrepn(0, entity(0), "SMECHA  ", 4, 1, "chamfer measure type", &success, &status);
    ASSERT_EQ(status, 0);
    int32_t m = 0;
    std::memcpy(&m, b.data(), 4);
    EXPECT_EQ(m, 1);
}

// The low four bits of the frame token select the shape: 9 gives 3 and 10 gives 2. Shape is
// cleared between calls so that an earlier answer cannot pass for a new one.
TEST_P(MoreOptionsTest, TokenSizesByOpcodeAndType) {
    // Opcode 7 takes 12 words for an angular annotation and 8 for a distance;
    // the frame token after it is found only where the size puts it.
    CatiaAnnotation angular = optioned(3);
    angular.tokens = {{7 << 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {(1 << 8) | 9, 0}};
    CatiaAnnotation distance = optioned(1);
    distance.tokens = {{7 << 8, 0, 0, 0, 0, 0, 0, 0}, {(1 << 8) | 10, 0}};
    CatiaAnnotation misplaced = optioned(1);
    misplaced.tokens = {{7 << 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {(1 << 8) | 9, 0}};
    open_annotations({angular, distance, misplaced});
    int32_t f = -1, shape = 0, g = -1, sym = -1;
    EXPECT_EQ(scan_frame_graphics(address(0), 3, 0, 0, &f, &shape, &g, &sym), 0);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(shape, 3);
    shape = 0;
    EXPECT_EQ(scan_frame_graphics(address(1), 1, 0, 0, &f, &shape, &g, &sym), 0);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(shape, 2);
    shape = 0;
    // A distance steps 8 words over opcode 7, but this token is 12 words long, so the scan lands
    // on its ninth word, a zero, and stops with -4. The frame token at word 12 is never reached,
    // and f drops from the previous 1 to 0.
    EXPECT_EQ(scan_frame_graphics(address(2), 1, 0, 0, &f, &shape, &g, &sym), -4);   // an opcode 0 where it lands
    EXPECT_EQ(f, 0);
}

TEST_P(MoreOptionsTest, TextCountAddsTheKindsPresent) {
    CatiaAnnotation a = optioned();
    a.values = {CatiaAnnotationValue{}};
    a.values[0].value = 7.0;
    // Three texts and one value would make 4 if kinds were not filtered.
    a.texts = {{3, 0, "A"}, {10, 0, "B"}, {9, 0, "note"}};
    open_annotations({a});
    int32_t n = 0;
    EXPECT_EQ(annot_text_count(address(0), &n), 0);
    EXPECT_EQ(n, 3);   // one value run and two kinds (3 and 10); kind 9 is no dimension text
}

KW_ANNOTATION_FORMS(MoreOptionsTest);

}  // namespace

namespace {

using ChainCountTest = AnnotationTest;

// A head of chain mode `mode` and three distance members with two
// extension lines each; the third member's second text field is `second`.
std::vector<CatiaWriterEntity> counted_chain(CatiaForm form, int mode, int second) {
    // The copies carry the chain mode and flag from the head to each member, so these must be set
    // before copying. The members then become type 133 without has167, and only the last gets the
    // second text field. Linking comes after the vector is filled, because it works on the
    // entities by index: 0 for the head, 1 to 3 for the members.
    CatiaAnnotation head = optioned();
    head.chain_element = true;
    head.has167 = true;
    head.chain_mode = mode;
    CatiaAnnotation member = head;
    member.entity_type = 133;
    member.has167 = false;
    CatiaAnnotation last = member;
    last.param_bytes[43] = second;
    std::vector<CatiaWriterEntity> e = {catia_annotation(head, form), catia_annotation(member, form),
                                        catia_annotation(member, form), catia_annotation(last, form)};
    catia_link_annotation_chain(e, 0, {1, 2, 3});
    return e;
}

// In mode 1 with no second text field, the head and the last member count both of their lines and
// the two between them count one.
TEST_P(ChainCountTest, ExtensionLinesOfChainMembers) {
    open_entities(counted_chain(form(), 1, 0));
    int32_t n = 0;
    const int expected[] = {2, 1, 1, 2};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(annot_extension_line_count(address(k), &n), 0) << k;
        EXPECT_EQ(n, expected[k]) << k;
    }
}

// Mode 3 moves the single line to the last two members, and the last one's second text field of 1
// does not bring its count back to two.
TEST_P(ChainCountTest, ExtensionLinesOfChainModeThree) {
    open_entities(counted_chain(form(), 3, 1));
    int32_t n = 0;
    const int expected[] = {2, 2, 1, 1};   // positions 2 and 3 one line; the head's text field 0
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(annot_extension_line_count(address(k), &n), 0) << k;
        EXPECT_EQ(n, expected[k]) << k;
    }
}

KW_ANNOTATION_FORMS(ChainCountTest);

}  // namespace
