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
    auto ask = [&](const char* key) {
        int32_t success = 0, status = -1;
        std::vector<unsigned char> b = util_dim_yrepn(0, entity(0), key, 4, 1, "test", &success, &status);
        EXPECT_EQ(status, 0) << key;
        int32_t v = -1;
        if (b.size() >= 4) std::memcpy(&v, b.data(), 4);
        return v;
    };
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
    a.tokens = {{(1 << 8) | (8 << 4), 0, 0, 0, 0, 0, 0, 0x0005, 0, 0}};
    open_annotations({a});
    int32_t kind = -1, end1 = -1, end2 = -1, mode = -1, contour = -1, interior = -1;
    double thickness = 0;
    EXPECT_EQ(get_frame_params(address(0), &kind, &end1, &end2, &mode, &thickness, &contour, &interior), 0);
    EXPECT_EQ(kind, 5);   // the symbol byte, three words before the next token
    EXPECT_EQ(end1, 3);
    EXPECT_EQ(end2, 0);
    EXPECT_EQ(mode, 0);
    EXPECT_FLOAT_EQ(thickness, 0.35);
    EXPECT_EQ(contour, 4);
    EXPECT_EQ(interior, 9);
}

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
    void SetUp() override {
        reset_run_options(run_options);
        run_options.screenprint = 0;
        run_options.debug = 1;
        run_options.debug_level = 10;
    }
    void TearDown() override { reset_run_options(run_options); }
};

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
    const std::string text = format_log.text();
    EXPECT_NE(text.find("Debug: Decimal separator: ,\n"), std::string::npos);
    EXPECT_NE(text.find("Debug: thousands separator Unknown 30\n"), std::string::npos);
    EXPECT_EQ(text.find("Second Character graphism"), std::string::npos);
}

KW_ANNOTATION_FORMS(OptionsTest);

}  // namespace
