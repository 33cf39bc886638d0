// Value records, drafting-standard keys and value text runs: values with
// their angle sub-codes and 40-byte entries, tolerances by slot and kind,
// separator modes, the sign of chained values, the key table (fixed,
// by standard, by dual mode, failing keys and counts), chamfer measure
// types, and the runs and characters of values and tolerances.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/annotations_test_support.h"
#include "catia4/annotations/dim_values.h"
#include "catia4/annotations/drafting_standard.h"

namespace {

using ValuesTest = AnnotationTest;

// The defaults give a plain length: format 1, no sub-code, and a precision of 0.01 that prints
// 12.5 as "12.5". The precision must not be left at zero where text runs are built, as
// BadPrecisionFailsTheRuns shows.
CatiaAnnotationValue value_of(double v, int format = 1, int sub_code = 0, double precision = 0.01) {
    CatiaAnnotationValue x;
    x.value = v;
    x.format = format;
    x.sub_code = sub_code;
    x.precision = precision;
    return x;
}

// Fills the parameter sections with zeros at fixed sizes for the tests of drafting keys and
// chamfer types. The annotation is taken by value, so the caller's own record keeps its sections
// as they were.
CatiaAnnotation with_params(CatiaAnnotation a) {
    a.doubles.assign(7, 0.0);
    a.floats.assign(30, 0.0);
    a.shorts.assign(8, 0);
    a.param_bytes.assign(80, 0);
    return a;
}

TEST_P(ValuesTest, ValuesAndAngleSubCodes) {
    CatiaAnnotation a;
    // Format 6 is the one the sub-code changes here: with sub-code 2 it reads back as 7, with
    // sub-code 1 it stays 6. Format 9 also carries sub-code 1 and stays 9.
    a.values = {value_of(1.0, 6, 2), value_of(2.0, 8, 0), value_of(3.0, 9, 1), value_of(4.0, 6, 1)};
    open_annotations({a});
    DimValues v;
    EXPECT_EQ(read_dim_values(address(0), &v), 0);
    EXPECT_EQ(v.value_count, 4);
    EXPECT_EQ(v.format_codes[0], 7);
    EXPECT_EQ(v.format_codes[1], 8);
    EXPECT_EQ(v.format_codes[2], 9);
    EXPECT_EQ(v.format_codes[3], 6);
    EXPECT_EQ(v.values[3], 4.0);
    EXPECT_EQ(v.precisions[0], 0.01);
    EXPECT_EQ(v.display_modes[0], 1);
    EXPECT_EQ(v.first_separator, 1);
}

TEST_P(ValuesTest, TolerancesBySlotAndKind) {
    CatiaAnnotation a;
    a.values = {value_of(10.0)};
    // Each entry is slot, kind, number. Slots count from 1 while the arrays count from 0, so {1,
    // 1, 0.1} ends in upper[0] and {1, 2, -0.05} in lower[0].
    a.tolerances = {{1, 1, 0.1}, {1, 2, -0.05}};
    CatiaAnnotation bad;
    bad.values = {value_of(10.0), value_of(20.0)};
    // The third entry names slot 3 although there are only two values; reading this record returns
    // -6.
    bad.tolerances = {{1, 1, 0.1}, {1, 2, -0.1}, {3, 1, 0.2}, {2, 2, 0.0}};
    CatiaAnnotation none;
    none.graphism = 48;
    open_annotations({a, bad, none});
    DimValues v;
    EXPECT_EQ(read_dim_values(address(0), &v), 0);
    EXPECT_EQ(v.upper[0], 0.1);
    EXPECT_EQ(v.lower[0], -0.05);
    EXPECT_EQ(read_dim_values(address(1), &v), -6);
    // A fresh structure, because v still holds the results of the earlier reads. With no values
    // the read succeeds and reports graphism 0, even though the record was given 48.
    DimValues z;
    EXPECT_EQ(read_dim_values(address(2), &z), 0);
    EXPECT_EQ(z.value_count, 0);
    EXPECT_EQ(z.graphism, 0);
}

TEST_P(ValuesTest, GraphismFortyEightLengthensTheEntries) {
    CatiaAnnotation a;
    a.graphism = 48;
    a.values = {value_of(1.5), value_of(2.5)};
    open_annotations({a});
    DimValues v;
    EXPECT_EQ(read_dim_values(address(0), &v), 0);
    EXPECT_EQ(v.graphism, 48);
    // The second value is the one that proves the entry length: the first starts at the same place
    // whatever the length, while a wrong step would misplace the second.
    EXPECT_EQ(v.values[1], 2.5);
}

TEST_P(ValuesTest, CountsAndShortRecordsAreRefused) {
    CatiaAnnotation many;
    many.value_mode = 5;
    CatiaAnnotation odd;
    odd.tolerance_count_override = 3;
    CatiaAnnotation shorter;
    shorter.values = {value_of(1.0), value_of(2.0)};
    shorter.values_size = 48;   // the second entry is cut
    CatiaAnnotation missing;
    missing.has164 = false;
    open_annotations({many, odd, shorter, missing});
    DimValues v;
    EXPECT_EQ(read_dim_values(address(0), &v), -4);
    EXPECT_EQ(read_dim_values(address(1), &v), -5);
    EXPECT_EQ(read_dim_values(address(2), &v), KW_ANNOT_BAD_INDEX);
    // The refused read has still counted the one whole entry, so after an error the structure may
    // be partly filled and the return code has to be checked first.
    EXPECT_EQ(v.value_count, 1);
    EXPECT_EQ(read_dim_values(address(3), &v), -2);
}

TEST_P(ValuesTest, SeparatorModesOfFirstAndDualValue) {
    CatiaAnnotation comma;
    comma.value_mode = 2;
    comma.values = {value_of(1.0, 2), value_of(2.0, 7)};
    CatiaAnnotation point;
    point.values = {value_of(1.0, 1)};
    open_annotations({comma, point});
    int32_t first = -1, dual = -1;
    EXPECT_EQ(get_dim_separator_modes(address(0), 1, &first, &dual), 0);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(dual, 2);
    // dual still holds 2 from the call before, so the 0 expected below proves that the call writes
    // it even when the annotation has a single value.
    EXPECT_EQ(get_dim_separator_modes(address(1), 1, &first, &dual), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(dual, 0);
}

// A chain of a head and three distance members whose direction runs along
// x, against x, and across.
TEST_P(ValuesTest, ChainedValueSigns) {
    CatiaAnnotation head;
    head.chain_element = true;
    CatiaAnnotation member = head;
    member.entity_type = 133;
    // The direction is the difference between the pair at 8 and 16 and the pair at 24 and 32. With
    // the second pair at zero, dx and dy alone decide it.
    auto along = [&](double dx, double dy) {
        CatiaAnnotation m = member;
        m.geometry_doubles = {{8, dx}, {16, dy}, {24, 0.0}, {32, 0.0}};
        return catia_annotation(m, form());
    };
    std::vector<CatiaWriterEntity> e = {catia_annotation(head, form()), along(5, 0), along(-3, 0), along(0, 2)};
    // The numbers are positions in e, so the head has to stay at 0 and the members at 1 to 3, in
    // the order they were built.
    catia_link_annotation_chain(e, 0, {1, 2, 3});
    open_entities(e);
    int32_t sign = 0;
    EXPECT_EQ(get_dim_value_sign(address(0), &sign), 0);   // the head: owner kind 4
    EXPECT_EQ(sign, 2);
    // The order of these calls matters, because a reference direction is kept between them. The
    // head does not set one, so member 2 fails here, yet the same call succeeds once member 1 has
    // been read.
    EXPECT_EQ(get_dim_value_sign(address(2), &sign), -3);  // before any owner kind 1: zero reference
    EXPECT_EQ(get_dim_value_sign(address(1), &sign), 0);
    EXPECT_EQ(sign, 2);
    // Member 1 left (5, 0) as the reference. Against it (-3, 0) gives 5 * -3 = -15, the opposite
    // direction, hence sign 1 instead of 2.
    EXPECT_EQ(get_dim_value_sign(address(2), &sign), 0);
    EXPECT_EQ(sign, 1);
    // (0, 2) is at right angles to the reference: 5 * 0 + 0 * 2 = 0 favours neither sign, so the
    // call fails.
    EXPECT_EQ(get_dim_value_sign(address(3), &sign), -3);
}

TEST_P(ValuesTest, FixedAndStandardKeys) {
    CatiaAnnotation iso = with_params(CatiaAnnotation{});
    iso.values = {value_of(1.0)};
    std::vector<CatiaAnnotation> all;
    // Standard s lands at index s - 1. The dual annotation then follows at index 5 and standard 7
    // at index 6, and the lookups below rely on these positions.
    for (int s = 1; s <= 5; ++s) {
        CatiaAnnotation a = iso;
        a.standard = s;
        all.push_back(a);
    }
    CatiaAnnotation dual = iso;
    dual.value_mode = 2;
    // Value mode 2 goes with two values, so a second, default one is added to match.
    dual.values.resize(2);
    CatiaAnnotation seven = iso;
    seven.standard = 7;
    all.push_back(dual);
    all.push_back(seven);
    open_annotations(all);
    int32_t success = 0, status = -1;
    // Key names are padded with blanks to eight characters. The number after the key goes with the
    // type of the result: 8 is read as a double, 4 as a 32-bit integer and 18 as text.
    std::vector<unsigned char> b = util_dim_yrepn(0, entity(0), "UPACLN  ", 8, 1, "interline spacing", &success, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(b.size(), 16u);
    double d = 0;
    std::memcpy(&d, b.data(), 8);
    EXPECT_EQ(d, 1.4);
    EXPECT_EQ(success, 2);
    for (int s = 1; s <= 5; ++s) {
        b = util_dim_yrepn(0, entity(static_cast<size_t>(s - 1)), "SPTACT  ", 4, 1, "justification", &success, &status);
        ASSERT_EQ(status, 0);
        int32_t v = 0;
        std::memcpy(&v, b.data(), 4);
        // Only standard 2 gives 3; the other four give 5.
        EXPECT_EQ(v, s == 2 ? 3 : 5) << s;
    }
    for (size_t k : {size_t{0}, size_t{5}}) {
        b = util_dim_yrepn(0, entity(k), "UFDUAL  ", 4, 1, "dual mode", &success, &status);
        ASSERT_EQ(status, 0);
        int32_t v = 0;
        std::memcpy(&v, b.data(), 4);
        EXPECT_EQ(v, k == 5 ? 2 : 1);
    }
    b = util_dim_yrepn(0, entity(6), "UNMSTD  ", 18, 1, "dimension standard", &success, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "UNKNOWN");
    // "UNKNOWN" has seven characters, so byte 7 must be the terminator; the string built above
    // depends on finding it.
    EXPECT_EQ(b[7], 0);
    b = util_dim_yrepn(0, entity(1), "UNMSTD  ", 18, 1, "dimension standard", &success, &status);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "ANSI");
}

TEST_P(ValuesTest, FailingKeysAndCounts) {
    CatiaAnnotation a = with_params(CatiaAnnotation{});
    a.values = {value_of(1.0)};
    open_annotations({a});
    int32_t success = 0, status = 0;
    EXPECT_TRUE(util_dim_yrepn(0, entity(0), "SJUSTE  ", 4, 1, "writing justification", &success, &status).empty());
    EXPECT_EQ(status, 1994);
    EXPECT_EQ(success, 0);
    for (const char* key : {"UNMSTD  ", "UPACLN  ", "SPTACT  ", "UFDUAL  ", "SMECHA  ", "SECHE5  "}) {
        // The code has to suit the key, so that the count of 0 is the reason for the failure.
        // UNMSTD takes 18, UPACLN (by its "UP") and SECHE5 (by its second letter) take 8, the rest
        // 4.
        const int code = std::strcmp(key, "UNMSTD  ") == 0 ? 18 : (key[0] == 'U' && key[1] == 'P') || key[1] == 'E' ? 8 : 4;
        // Cleared for each key, or the 1994 left by the key before would satisfy the check.
        status = 0;
        EXPECT_TRUE(util_dim_yrepn(0, entity(0), key, code, 0, "count", &success, &status).empty()) << key;
        EXPECT_EQ(status, 1994) << key;
    }
}

TEST_P(ValuesTest, OverrideMakesEveryDimensionAnsi) {
    CatiaAnnotation a = with_params(CatiaAnnotation{});
    a.values = {value_of(1.0)};
    open_annotations({a});
    setenv("KW_CATIA4_DIM_STD", "2", 1);
    // Comes after setenv, so that a setting picked up earlier in the process does not stay in
    // force.
    reset_dim_standard_override();
    int32_t success = 0, status = 0;
    std::vector<unsigned char> b = util_dim_yrepn(0, entity(0), "SPTACT  ", 4, 1, "justification", &success, &status);
    ASSERT_EQ(status, 0);
    int32_t v = 0;
    std::memcpy(&v, b.data(), 4);
    // 3 is what standard 2 gives for this key; the annotation itself was not given that standard.
    EXPECT_EQ(v, 3);
}

TEST_P(ValuesTest, ChamferMeasureTypes) {
    auto chamfer = [&](int mode, std::vector<int> formats) {
        CatiaAnnotation c = with_params(CatiaAnnotation{});
        c.type = 6;
        c.value_mode = mode;
        for (int f : formats) c.values.push_back(value_of(1.0, f));
        return c;
    };
    CatiaAnnotation distance = with_params(CatiaAnnotation{});
    open_annotations({chamfer(1, {1}), chamfer(2, {1, 1}), chamfer(2, {1, 6}), chamfer(2, {6, 1}),
                      chamfer(2, {1, 2}), distance});
    // In the order of the chamfers above: one value gives 1, two lengths 2, length then angle 3,
    // angle then length 4. Formats 1 and 2 together fall back to 1. The sixth annotation is no
    // chamfer and is checked separately.
    const int expected[] = {1, 2, 3, 4, 1};
    for (size_t k = 0; k < 5; ++k) {
        int32_t m = 0;
        EXPECT_EQ(chamfer_measure_type(address(k), &m), 0) << k;
        EXPECT_EQ(m, expected[k]) << k;
    }
    int32_t m = 0;
    EXPECT_EQ(chamfer_measure_type(address(5), &m), -3);
}

TEST_P(ValuesTest, ValueAndToleranceRuns) {
    CatiaAnnotation a;
    a.text_scale = 2.0;
    a.values = {value_of(12.5)};
    a.tolerances = {{1, 1, 0.1}, {1, 2, -0.05}};
    CatiaAnnotation fraction;
    fraction.text_scale = 2.0;
    // 2.75 is 2 and 3/4, so the runs are "2", "3" and "4", and the joined text reads "234" with
    // nothing between them.
    CatiaAnnotationValue f = value_of(2.75, 1, 0, 8);
    f.display = 2;
    fraction.values = {f};
    open_annotations({a, fraction});
    ValueTextRuns runs;
    ASSERT_EQ(build_value_text_runs(address(0), &runs), 0);
    EXPECT_EQ(runs.value_count, 1);
    EXPECT_EQ(runs.run_counts[0], 1);
    EXPECT_EQ(runs.run_lengths[0], 4);
    EXPECT_EQ(runs.value_text, "12.5");
    EXPECT_DOUBLE_EQ(runs.heights[0], 2.0);
    // Four characters of 0.7285714 times the height plus three gaps of 0.2 times the height: at
    // height 2 that is 5.8285712 + 1.2 = 7.0285712.
    EXPECT_NEAR(runs.run_widths[0], 4 * 0.7285714 * 2.0 + 3 * 0.2 * 2.0, 1e-12);
    EXPECT_EQ(runs.tolerance_count, 2);
    EXPECT_EQ(runs.tolerance_run_lengths[0], 4);
    EXPECT_EQ(runs.tolerance_run_lengths[1], 5);
    // The tolerances are joined without a break; only the run lengths 4 and 5 tell where "+0.1"
    // ends and "-0.05" begins.
    EXPECT_EQ(runs.tolerance_text, "+0.1-0.05");
    EXPECT_DOUBLE_EQ(runs.tolerance_heights[0], 1.4);
    int32_t n = 0;
    EXPECT_EQ(annot_text_count(address(0), &n), 0);
    // One value run and two tolerance runs.
    EXPECT_EQ(n, 3);
    // The same runs object is filled again, so the build must drop the earlier contents; otherwise
    // "12.5" would still stand before "234".
    ASSERT_EQ(build_value_text_runs(address(1), &runs), 0);
    EXPECT_EQ(runs.run_counts[0], 3);   // the zero-length sign field dropped
    EXPECT_EQ(runs.value_text, "234");
}

TEST_P(ValuesTest, ToleranceSignsFollowTheirNumbers) {
    CatiaAnnotation a;
    a.values = {value_of(10.0)};
    a.tolerances = {{1, 1, -0.1}, {1, 2, 0.05}};   // both on the same side of the value
    open_annotations({a});
    ValueTextRuns runs;
    ASSERT_EQ(build_value_text_runs(address(0), &runs), 0);
    EXPECT_EQ(runs.tolerance_run_lengths[0], 4);
    EXPECT_EQ(runs.tolerance_run_lengths[1], 5);
    // Kind 1 still comes first, but its sign is taken from the number: -0.1 prints with a minus
    // although it is stored as the upper tolerance.
    EXPECT_EQ(runs.tolerance_text, "-0.1+0.05");
}

TEST_P(ValuesTest, ChainMemberWithoutDirectionHasNoSign) {
    CatiaAnnotation head;
    head.chain_element = true;
    CatiaAnnotation member = head;
    member.entity_type = 133;
    // Both points are (1, 1), so their difference is zero and there is no direction to take a sign
    // from.
    member.geometry_doubles = {{8, 1.0}, {16, 1.0}, {24, 1.0}, {32, 1.0}};
    std::vector<CatiaWriterEntity> e = {catia_annotation(head, form()), catia_annotation(member, form())};
    catia_link_annotation_chain(e, 0, {1});
    open_entities(e);
    int32_t sign = 0;
    EXPECT_EQ(get_dim_value_sign(address(1), &sign), -3);
}

TEST_P(ValuesTest, NegativeValueKeepsItsMinus) {
    CatiaAnnotation a;
    a.values = {value_of(-12.5)};
    open_annotations({a});
    ValueTextRuns runs;
    ASSERT_EQ(build_value_text_runs(address(0), &runs), 0);
    EXPECT_EQ(runs.run_lengths[0], 5);
    EXPECT_EQ(runs.value_text, "-12.5");
}

TEST_P(ValuesTest, ChamferSeparators) {
    CatiaAnnotation c;
    c.type = 6;
    c.value_mode = 2;
    // Angles are stored in radians, about 0.785 here, and printed in degrees, which gives "45".
    c.values = {value_of(2.0, 1, 0, 1), value_of(45.0 * kAnnotPi / 180.0, 6, 3, 1)};
    open_annotations({c});
    ValueTextRuns runs;
    ASSERT_EQ(build_value_text_runs(address(0), &runs), 0);
    // Value 1 "2"; value 2 "45" and the degree mark, then the separator run.
    EXPECT_EQ(runs.run_counts[0], 1);
    EXPECT_EQ(runs.run_counts[1], 3);
    EXPECT_EQ(runs.value_text, std::string("245") + static_cast<char>(0xEF) + static_cast<char>(0xA4));
}

TEST_P(ValuesTest, BadPrecisionFailsTheRuns) {
    CatiaAnnotation a;
    a.values = {value_of(12.5, 1, 0, 0.0)};
    open_annotations({a});
    ValueTextRuns runs;
    // A formatting error reaches the caller lowered by 40, not as the formatter's own code.
    EXPECT_EQ(build_value_text_runs(address(0), &runs), KW_DIM_FORMAT_BAD_INPUT - 40);
}

// TEST_P bodies run only once their suite is instantiated with parameters, which this line does
// for the whole suite.
KW_ANNOTATION_FORMS(ValuesTest);

}  // namespace
