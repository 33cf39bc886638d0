// Dimension value formatting: decimals with dropped trailing zeros and the
// decimal comma, fractions reduced and carried, unit conversion by the
// pt_assoc and units options, angles in degrees, minutes and seconds with
// their carries and marks, and a precision of 0 or below refused instead of
// looping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/annotations/dim_format.h"

namespace {

// Runs lengths and angles through the two formatters and checks the return status, the field
// widths and the text together. The helpers supply the output array, call the formatter and copy
// the reported fields into one result, so a case can be a single expression. The text has no gaps
// between its parts, so the widths show where each part ends. The fixture resets the global run
// options around each test, because the unit conversion cases change them.
constexpr double kFormatPi = 3.141592654;

struct Formatted {
    int status = 0;
    // Character counts of the text's parts, in order. A decimal separator counts and a leading
    // minus sign does not: -12.5 gives 4.
    std::vector<int> fields;
    std::string text;
};

// Separator 1 writes a decimal point, 2 a comma. Mode 1 takes the precision as a decimal step,
// mode 2 as the largest denominator.
Formatted number(double v, int code, int mode, double precision, int separator = 1) {
    Formatted f;
    int count = 0;
    int fields[KW_DIM_FIELDS];
    f.status = format_dim_number(v, code, mode, precision, separator, &count, fields, &f.text);
    // The count starts at 0, so a refused call that leaves it alone yields an empty list and no
    // uninitialised element is read.
    f.fields.assign(fields, fields + count);
    return f;
}

Formatted angle(double degrees, int code, int mode, double precision, int separator = 1) {
    Formatted f;
    int count = 0;
    int fields[KW_DIM_FIELDS];
    f.status = format_dim_angle(degrees * kFormatPi / 180.0, code, mode, precision, separator, &count, fields, &f.text);
    f.fields.assign(fields, fields + count);
    return f;
}

// The degree mark is one byte, so it takes a field of width 1.
const std::string kDeg(1, static_cast<char>(0xEF));

class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { reset_run_options(run_options); }
    void TearDown() override { reset_run_options(run_options); }
};

TEST_F(FormatTest, DecimalTrailingZerosDrop) {
    Formatted f = number(12.5, 1, 1, 0.01);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.fields, std::vector<int>({4}));
    EXPECT_EQ(f.text, "12.5");
    EXPECT_EQ(number(12.5, 1, 1, 0.01, 2).text, "12,5");
    f = number(12.0, 1, 1, 0.01);
    EXPECT_EQ(f.fields, std::vector<int>({2}));
    EXPECT_EQ(f.text, "12");
}

TEST_F(FormatTest, DecimalRowsAgainstPrintf) {
    // Rows: value, step, expected text.
    struct Row {
        double v, step;
        const char* text;
    } rows[] = {{0.25, 0.01, "0.25"}, {7, 0.5, "7"}, {10, 1, "10"}, {3.14159, 0.001, "3.142"},
                {0.05, 0.001, "0.05"}, {1.01, 0.001, "1.01"}, {123.456, 0.1, "123.5"}, {-12.5, 0.01, "-12.5"}};
    for (const auto& r : rows) {
        Formatted f = number(r.v, 1, 1, r.step);
        EXPECT_EQ(f.text, r.text) << r.v;
        // Stops here on a wrong count, since the next check indexes the first field.
        ASSERT_EQ(f.fields.size(), 1u);
        EXPECT_EQ(f.fields[0], static_cast<int>(f.text.size()) - (r.v < 0 ? 1 : 0)) << r.v;
    }
    EXPECT_EQ(number(-12.5, 1, 1, 0.01, 2).text, "-12,5");
}

TEST_F(FormatTest, CarryOfTheLibraryRoundingWidensTheField) {
    // At step 0.1 the value rounds to 10.0, gaining an integer digit; the zero after the point
    // then drops with the point, leaving width 2.
    Formatted f = number(9.96, 1, 1, 0.1);
    EXPECT_EQ(f.text, "10");
    EXPECT_EQ(f.fields, std::vector<int>({2}));
}

TEST_F(FormatTest, FractionsReduced) {
    // 0.75 is 6/8, reduced to 3/4, so the text 234 reads as 2, 3, 4. The widths of a fraction
    // follow a leading 0.
    Formatted f = number(2.75, 1, 2, 8);
    EXPECT_EQ(f.fields, std::vector<int>({0, 1, 1, 1}));
    EXPECT_EQ(f.text, "234");
    // Without a whole part its width is left out too, giving three fields instead of four.
    f = number(0.5, 1, 2, 16);
    EXPECT_EQ(f.fields, std::vector<int>({0, 1, 1}));
    EXPECT_EQ(f.text, "12");
    // 0.01 of 16 rounds to 0 sixteenths, so only the whole number remains and the leading 0 goes
    // as well.
    f = number(3.01, 1, 2, 16);
    EXPECT_EQ(f.fields, std::vector<int>({1}));
    EXPECT_EQ(f.text, "3");
    f = number(-2.75, 1, 2, 8);
    EXPECT_EQ(f.fields, std::vector<int>({0, 1, 1, 1}));
    EXPECT_EQ(f.text, "-234");
    f = number(-0.5, 1, 2, 16);
    EXPECT_EQ(f.fields, std::vector<int>({0, 1, 1}));
    EXPECT_EQ(f.text, "-12");
    f = number(12.0625, 1, 2, 16);
    EXPECT_EQ(f.fields, std::vector<int>({0, 2, 1, 2}));
    EXPECT_EQ(f.text, "12116");
}

TEST_F(FormatTest, FractionRoundedToAWholeCarries) {
    // 0.99 of 16 is 15.84, which rounds to 16/16 and carries into the whole part.
    Formatted f = number(2.99, 1, 2, 16);
    EXPECT_EQ(f.fields, std::vector<int>({1}));
    EXPECT_EQ(f.text, "3");
    f = number(-2.99, 1, 2, 16);
    EXPECT_EQ(f.text, "-3");
}

TEST_F(FormatTest, ReduceFractionByTheGreatestDivisor) {
    double p = 12, q = 16;
    reduce_fraction(&p, &q);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(q, 4);
    p = 0;
    q = 16;
    reduce_fraction(&p, &q);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(q, 16);
    // Both terms are cut to integers first: 7 and 21 reduce to 1/3, whereas rounding to 8 and 21
    // would leave nothing to reduce.
    p = 7.9;
    q = 21.2;
    reduce_fraction(&p, &q);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(q, 3);
}

TEST_F(FormatTest, UnitConversion) {
    Formatted f = number(1.0, 3, 1, 0.01);
    EXPECT_EQ(f.text, "25.4");
    EXPECT_EQ(number(1.0, 1, 1, 0.01).text, "1");
    run_options.pt_assoc = 1;
    run_options.units = 25.4;
    // The value is divided by the units option. Code 3 first multiplies by 25.4, so its 1.0 also
    // comes out as 1.
    f = number(25.4, 1, 1, 0.001);
    EXPECT_EQ(f.text, "1");
    EXPECT_EQ(f.fields, std::vector<int>({1}));
    EXPECT_EQ(number(1.0, 3, 1, 0.01).text, "1");
    run_options.units = 1.0;
    EXPECT_EQ(number(1.0, 3, 1, 0.01).text, "25.4");
    EXPECT_EQ(number(25.4, 1, 1, 0.001).text, "25.4");
}

TEST_F(FormatTest, PrecisionOfZeroOrBelowIsRefused) {
    // NaN compares false with everything, so a plain test for zero or below would let it through.
    for (double p : {0.0, -0.01, std::nan("")}) {
        Formatted f = number(12.5, 1, 1, p);
        EXPECT_EQ(f.status, KW_DIM_FORMAT_BAD_INPUT) << p;
        EXPECT_TRUE(f.fields.empty());
        EXPECT_EQ(number(12.5, 1, 2, p).status, KW_DIM_FORMAT_BAD_INPUT);
        EXPECT_EQ(angle(12.5, 6, 1, p).status, KW_DIM_FORMAT_BAD_INPUT);
    }
    EXPECT_EQ(number(INFINITY, 1, 1, 0.1).status, KW_DIM_FORMAT_BAD_INPUT);
    EXPECT_EQ(number(1.0, 1, 2, 1e20).status, KW_DIM_FORMAT_BAD_INPUT);
}

TEST_F(FormatTest, DegreesMinutesSeconds) {
    Formatted f = angle(30.5125, 6, 1, 1);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.fields, std::vector<int>({2, 1, 2, 1, 2, 1}));
    EXPECT_EQ(f.text, "30" + kDeg + "30'45\"");
    // The minutes are zero and vanish with their mark; only the closing mark tells that the 30 is
    // seconds.
    f = angle(12.0083333, 6, 1, 1);
    EXPECT_EQ(f.fields, std::vector<int>({2, 1, 2, 1}));
    EXPECT_EQ(f.text, "12" + kDeg + "30\"");
}

TEST_F(FormatTest, DecimalMinutesCarryIntoTheDegrees) {
    // 0.99999 of a degree is 59.9994 minutes, which rounds to 60.0 and carries.
    Formatted f = angle(29.99999, 7, 1, 0.1);
    EXPECT_EQ(f.fields, std::vector<int>({2, 1}));
    EXPECT_EQ(f.text, "30" + kDeg);
    f = angle(-12.5, 7, 1, 1);
    EXPECT_EQ(f.fields, std::vector<int>({2, 1, 2, 1}));
    EXPECT_EQ(f.text, "-12" + kDeg + "30'");
    f = angle(10.25, 3, 1, 0.1);   // any other code: degrees and decimal minutes
    EXPECT_EQ(f.text, "10" + kDeg + "15'");
}

TEST_F(FormatTest, SecondsCarryIntoMinutesAndDegrees) {
    // 59' 59.8" with step 1: the seconds carry to 60 minutes, which carry.
    Formatted f = angle(10 + 59.0 / 60 + 59.8 / 3600, 6, 1, 1);
    EXPECT_EQ(f.text, "11" + kDeg);
    EXPECT_EQ(f.fields, std::vector<int>({2, 1}));
}

TEST_F(FormatTest, DecimalDegreesAndStoredNumbers) {
    Formatted f = angle(45.5, 8, 1, 0.1);
    EXPECT_EQ(f.fields, std::vector<int>({4, 1}));
    EXPECT_EQ(f.text, "45.5" + kDeg);
    f = angle(-45.5, 8, 1, 0.1);
    EXPECT_EQ(f.text, "-45.5" + kDeg);
    Formatted g;
    int count = 0;
    int fields[KW_DIM_FIELDS];
    // Code 9 formats the value as it stands, without a degree mark. The call is direct because the
    // angle helper would first scale 12.25 to radians.
    g.status = format_dim_angle(12.25, 9, 1, 0.01, 2, &count, fields, &g.text);
    EXPECT_EQ(g.status, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(g.text, "12,25");
}

TEST_F(FormatTest, AnglesAreNeverConverted) {
    run_options.pt_assoc = 1;
    run_options.units = 25.4;
    Formatted f;
    int count = 0;
    int fields[KW_DIM_FIELDS];
    // The same options would turn a length of 12.5 into about 0.5.
    EXPECT_EQ(format_dim_angle(12.5, 9, 1, 0.1, 1, &count, fields, &f.text), 0);
    EXPECT_EQ(f.text, "12.5");
}

}  // namespace
