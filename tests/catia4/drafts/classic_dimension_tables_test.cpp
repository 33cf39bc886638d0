// The drawing of classic dimensions: value formatting, text items, the
// table sizes and their filling for every kind the builders draw, text
// placement, and the text table and terminators carried into a dimension2.
// Dimensions come from the test-only writer in both number forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "catia4/drafts/classic_dimension_tables.h"
#include "catia4/drafts/drafts_test_support.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/elements/space_texts.h"
#include "catia4/model/data_records.h"
#include "gco/character_maps.h"
#include "support/test_output_dir.h"

namespace {

// Pi rounded to single precision, about 8.7e-8 too large. Expected angles use it because the
// routines convert with it: half of it gives exactly 90 degrees, whereas converting with full pi
// would give 90.0000025 and miss the 1e-9 tolerance used below.
constexpr double kSinglePi = 3.1415927410125732;

// ---- Value formatting ----

struct Formatted {
    // The -7 presets tell an output that was not written from a real 0.
    int result = -7;
    int32_t count = -7;
    std::string text;
};

// Calls the formatter in mode 1, which produces the text as well as the count. A precision of 0 or
// more is a number of decimals; -2 asks for degrees and minutes, -3 for seconds too.
Formatted fmt(int kind, double x, int precision, int unit = 1) {
    Formatted f;
    f.result = format_dim_value(kind, x, precision, unit, 1, &f.count, &f.text);
    return f;
}

// Units and separator are globals that the formatter reads at each call. They are reset before a
// test as well as after it, so a test does not depend on what ran earlier.
class DimensionValues : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        dim_decimal_separator_code = 0;
    }
    void TearDown() override {
        reset_run_options(run_options);
        dim_decimal_separator_code = 0;
    }
};

TEST_F(DimensionValues, DecimalsWithTrailingZerosDropped) {
    // Three rules meet in these rows: zeros at the end go together with the point (25.000 gives
    // "25"), the sign is dropped (-12.5 gives "12.5"), and an exact half rounds down (0.25 to one
    // decimal is 2.5 tenths, giving "0.2"; 0.5 to none gives "0").
    struct Row {
        double x;
        int precision;
        int32_t count;
        const char* text;
    } rows[] = {
        {25.000, 3, 2, "25"}, {12.5, 2, 4, "12.5"}, {-12.5, 1, 4, "12.5"}, {0.25, 1, 3, "0.2"},
        {0.004, 2, 1, "0"},   {100.0, 0, 3, "100"}, {9.96, 1, 2, "10"},    {0.5, 0, 1, "0"},
    };
    for (const Row& r : rows) {
        const Formatted f = fmt(1, r.x, r.precision);
        EXPECT_EQ(f.result, 0) << r.x;
        EXPECT_EQ(f.count, r.count) << r.x;
        EXPECT_EQ(f.text, r.text) << r.x;
    }
}

TEST_F(DimensionValues, CommaSeparator) {
    // Code 2 selects the comma. It replaces the point one for one, so the count stays 4.
    dim_decimal_separator_code = 2;
    const Formatted f = fmt(1, 12.5, 2);
    EXPECT_EQ(f.count, 4);
    EXPECT_EQ(f.text, "12,5");
}

TEST_F(DimensionValues, AnglesDecimalAndSexagesimal) {
    Formatted f = fmt(4, 30.0, 0);
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.text, std::string("30\xEF"));
    f = fmt(4, 10.5, -2);
    EXPECT_EQ(f.count, 6);
    // The literal is split because a hex escape takes in all hex digits that follow: "\xEF30"
    // would be read as one oversized character, not as the degree byte and "30".
    EXPECT_EQ(f.text, std::string("10\xEF") + "30'");
    // 0.7625 degrees is 45.75 minutes, and 0.75 minutes is 45 seconds. The count is six digits and
    // three marks, 9 bytes.
    f = fmt(4, 45.7625, -3);
    EXPECT_EQ(f.count, 9);
    EXPECT_EQ(f.text, std::string("45\xEF") + "45'45\"");
    // Minutes that round up to 60 are printed so, without a carry.
    f = fmt(4, 0.99999, -2);
    EXPECT_EQ(f.text, std::string("0\xEF") + "60'");
    f = fmt(4, 5.125, -3);
    // 0.125 degrees is 7.5 minutes: the minutes are cut to 7 and padded to "07", and the rest
    // becomes 30 seconds.
    EXPECT_EQ(f.text, std::string("5\xEF") + "07'30\"");
    f = fmt(4, 12.5, 1);
    EXPECT_EQ(f.count, 5);
    EXPECT_EQ(f.text, std::string("12.5\xEF"));
}

TEST_F(DimensionValues, SecondaryUnit) {
    // For unit 2 the model scale decides the conversion: 1.0 divides by 25.4, 25.4 multiplies by
    // it, and another scale such as 1000 leaves the number alone.
    run_options.units = 1.0;
    Formatted f = fmt(1, 25.4, 0, 2);
    EXPECT_EQ(f.text, "1");
    run_options.units = 25.4;
    f = fmt(1, 1.0, 1, 2);
    EXPECT_EQ(f.text, "25.4");
    run_options.units = 1000.0;
    f = fmt(1, 3.0, 0, 2);
    EXPECT_EQ(f.text, "3");
}

TEST_F(DimensionValues, CountOnlyModeAgrees) {
    for (double x : {0.0, 1.5, 123.456, 99999.0}) {
        for (int p : {0, 1, 2, 3}) {
            int32_t n = -1;
            std::string text = "untouched";
            // Mode 0 only counts. The count must equal the length of the text that mode 1 later
            // writes, because space is set aside by it, and the caller's string must stay as it
            // was.
            EXPECT_EQ(format_dim_value(1, x, p, 1, 0, &n, &text), 0);
            EXPECT_EQ(text, "untouched");
            EXPECT_EQ(n, fmt(1, x, p).count);
            EXPECT_EQ(static_cast<size_t>(n), fmt(1, x, p).text.size());
        }
    }
}

TEST_F(DimensionValues, BeyondTheIntegerRangeAndNotFinite) {
    // 3e9 scaled by 10 no longer fits the 32-bit trailing-zero test.
    Formatted f = fmt(1, 3.0e9, 1);
    EXPECT_EQ(f.result, -2);
    EXPECT_EQ(f.count, 0);
    // Scaled by 10 this is 2.0e9, just below 2147483648, so the trailing-zero test can still be
    // made.
    f = fmt(1, 2.0e8, 1);
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.text, "200000000");
    EXPECT_EQ(fmt(1, std::nan(""), 2).result, -2);
    EXPECT_EQ(fmt(4, INFINITY, -2).result, -2);
    // Without decimals the test is not made: a large value prints whole.
    f = fmt(1, 3.0e12, 0);
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.text, "3000000000000");
}

// ---- The formatter against its printf form ----
//
// The value texts were once printed with snprintf ("%W.Mf" and "%0W.0f");
// that formatter is kept here, as it was, to check the digit-by-digit one
// over a table of values, precisions, kinds, units and separators.

namespace printf_form {

constexpr unsigned char kLegacyDegree = 0xEF;

// A tie goes to the floor, which for negative numbers is the larger magnitude: 2.5 becomes 2 but
// -2.5 becomes -3. As the sign is dropped later, 0.25 prints as "0.2" to one decimal and -0.25 as
// "0.3".
double round_half_down(double x) {
    const double f = std::floor(x);
    return std::fabs(x - f) > std::fabs(x - (f + 1.0)) ? f + 1.0 : f;
}

// Decimal digits of a whole number of at least 0, at least 1.
int digits_of(double whole) {
    // Counts by dividing a float until it falls below 1, so 0 needs the minimum of 1 at the end.
    // The limit of 64 ends the loop for an infinite value.
    int n = 0;
    float y = static_cast<float>(whole);
    while (y >= 1.0f && n < 64) {
        y /= 10.0f;
        ++n;
    }
    return n < 1 ? 1 : n;
}

// Minutes and seconds of 0 or 1 take one place and other values two, so 7 prints as "07" but 1 as
// "1".
int small_width(float v) { return (v == 0.0f || v == 1.0f) ? 1 : 2; }

// printf into a string of exactly n bytes (cut or blank-padded).
template <typename... Args>
bool print_exact(std::string* out, int32_t n, const char* format, Args... args) {
    // The first call writes nothing and returns the length needed. The second writes into a buffer
    // with one byte more, for the terminator that snprintf adds, which the first resize then takes
    // off.
    const int need = std::snprintf(nullptr, 0, format, args...);
    if (need < 0) return false;
    // Running out of memory becomes a false return, which the caller turns into -1.
    try {
        std::string s(static_cast<size_t>(need) + 1, '\0');
        std::snprintf(&s[0], s.size(), format, args...);
        s.resize(static_cast<size_t>(need));
        s.resize(static_cast<size_t>(n), ' ');
        *out = std::move(s);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Returns 0 on success, -1 if the text could not be made and -2 if the number cannot be shown;
// with -2 the count is 0. The text is written in mode 1 alone, while the count is set in other
// modes too.
int printf_dim_value(int kind, double x, int precision, int unit, int mode, int32_t* count, std::string* text) {
    *count = 0;
    if (!std::isfinite(x)) return -2;
    const double scale = run_options.units;
    if (unit == 2) {
        if (scale == 25.4) {
            x *= 25.4;
        } else if (scale == 1.0) {
            x /= 25.4;
        }
    }
    const bool angle = kind == 4;
    if (precision < 0) {
        // The sign goes first, so floor below takes the whole degrees towards zero.
        x = std::fabs(x);
        if (x >= 1e9) return -2;   // degrees past what the field widths can show
        const float D = static_cast<float>(std::floor(x));
        float M = static_cast<float>(60.0 * (x - D));
        float S = 0.0f;
        // Only -2 leaves out the seconds; -1 is treated like -3.
        const bool seconds = precision != -2;
        if (!seconds) {
            // Without seconds the minutes are rounded and can reach 60. With seconds they are cut
            // instead, because their fraction is carried into S.
            M = static_cast<float>(round_half_down(M));
        } else {
            S = static_cast<float>(60.0 * (M - std::floor(M)));
            M = std::floor(M);
            S = static_cast<float>(round_half_down(S));
        }
        const int wd = digits_of(D), wm = small_width(M), ws = small_width(S);
        *count = seconds ? wd + wm + ws + 3 : wd + wm + 2;
        if (mode != 1) return 0;
        // For kinds other than angles the marks are zero bytes. They still count, so the text has
        // to be handled by its length and not as a C string.
        const int deg = angle ? kLegacyDegree : 0, min = angle ? '\'' : 0, sec = angle ? '"' : 0;
        char format[64];
        bool ok;
        if (seconds) {
            // The format itself is built first because the widths vary: for 45.7625 it becomes
            // "%02.0f%c%02.0f%c%02.0f%c".
            std::snprintf(format, sizeof format, "%%0%d.0f%%c%%0%d.0f%%c%%0%d.0f%%c", wd, wm, ws);
            ok = print_exact(text, *count, format, static_cast<double>(D), deg, static_cast<double>(M), min,
                             static_cast<double>(S), sec);
        } else {
            std::snprintf(format, sizeof format, "%%0%d.0f%%c%%0%d.0f%%c", wd, wm);
            ok = print_exact(text, *count, format, static_cast<double>(D), deg, static_cast<double>(M), min);
        }
        return ok ? 0 : -1;
    }
    // Scaling by repeated multiplication, not by a power, fixes how rounding errors build up;
    // another way of scaling could turn a near tie the other way.
    for (int k = 0; k < precision; ++k) x *= 10.0;
    x = round_half_down(x);
    int m = 0;
    bool found = false;
    // Counts the decimals worth keeping while dividing back. For 12.5 with precision 2 the number
    // is 1250: the first digit is 0 and is skipped, the second is 5 and makes m = 1, and x ends at
    // 12.5.
    for (int k = 0; k < precision; ++k) {
        // The whole part is taken as a 32-bit integer: past that range the
        // test cannot be made.
        if (!(std::fabs(x) < 2147483648.0)) {
            *count = 0;
            return -2;
        }
        const int32_t whole = static_cast<int32_t>(x);
        // Once a non-zero digit has been met, zeros count as well: 1.05 is 105, where 5 and then 0
        // give m = 2.
        if (found) {
            ++m;
        } else if (whole % 10 != 0) {
            found = true;
            ++m;
        }
        x /= 10.0;
    }
    // Stays below the largest float, about 3.4e38, because digits_of converts the number to one.
    if (!(std::fabs(x) < 3.0e38)) return -2;
    const int k = digits_of(std::floor(std::fabs(x)));
    *count = m + k + (m > 0 ? 1 : 0) + (angle ? 1 : 0);
    if (mode != 1) return 0;
    x = std::fabs(x);
    // The degree mark is not part of the printed number. 12.5 degrees has count 5, so the number
    // is printed with "%4.1f" and print_exact pads it with a blank that the mark replaces.
    const int w = angle ? *count - 1 : *count;
    char format[32];
    std::snprintf(format, sizeof format, "%%%d.%df", w, m);
    if (!print_exact(text, *count, format, x)) return -1;
    // k digits stand before the point, so the separator is at index k; writing it there also makes
    // the result independent of the locale's own point.
    if (m > 0 && k < *count) (*text)[static_cast<size_t>(k)] = dim_decimal_separator_code == 2 ? ',' : '.';
    if (angle && w >= 0 && w < *count) (*text)[static_cast<size_t>(w)] = static_cast<char>(kLegacyDegree);
    return 0;
}

}  // namespace printf_form

TEST_F(DimensionValues, DigitsAgreeWithThePrintfForm) {
    std::vector<double> values = {0.0,      -0.0,      0.5,      1.0,       1.5,       2.5,        9.95,
                                  9.96,     10.0,      12.345,   25.4,      99.995,    100.0,      0.004,
                                  0.0049,   0.125,     1e-7,     123456.789, 2147483.6, 214748364.0, 2.0e8,
                                  1.0e9,    3.0e9,     4.0e15,   9.0e15,    1.0e16,    1.0e18,     1.8e19,
                                  1.0e20,   12345678901234567890.0, 1.0e30, 2.9e38,  -12.5,     -0.25,
                                  359.9999, 45.7625,   5.125,    0.99999,   89.999999, 1.0 / 3.0,  2.0 / 3.0};
    // A spread of values of many magnitudes and fractions.
    for (int i = 1; i < 400; ++i) {
        values.push_back(i * 0.0137);
        values.push_back(i * 1.37 + 0.005);
        // Exponents run from -20 to 49, and the next line adds negative numbers from about 1e-5 to
        // 2e14, so both the accepted and the refused ranges are met.
        values.push_back(std::ldexp(1.0 + i / 512.0, i % 70 - 20));
        values.push_back(-std::pow(10.0, (i % 20) - 5) * (1.0 + i / 1000.0));
    }
    const int precisions[] = {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 8, 12, 15, 20};
    // One scale for each branch of the unit conversion: divide, multiply, leave alone.
    const double scales[] = {1.0, 25.4, 1000.0};
    int compared = 0;
    for (double scale : scales) {
        run_options.units = scale;
        for (int separator : {0, 2}) {
            dim_decimal_separator_code = separator;
            for (int kind : {1, 4, 5}) {
                for (int unit : {1, 2}) {
                    for (int p : precisions) {
                        for (double x : values) {
                            int32_t n_new = -7, n_old = -7;
                            // Both texts start out equal, so a refused case in which neither
                            // formatter writes compares as equal too.
                            std::string t_new = "x", t_old = "x";
                            const int r_new = format_dim_value(kind, x, p, unit, 1, &n_new, &t_new);
                            const int r_old = printf_form::printf_dim_value(kind, x, p, unit, 1, &n_old, &t_old);
                            ASSERT_EQ(r_new, r_old) << kind << " " << x << " " << p << " " << unit;
                            ASSERT_EQ(n_new, n_old) << kind << " " << x << " " << p << " " << unit;
                            ASSERT_EQ(t_new, t_old) << kind << " " << x << " " << p << " " << unit;
                            ++compared;
                        }
                    }
                }
            }
        }
    }
    // Guards against a loop that has become empty. The 1637 values and 504 combinations of the
    // other settings make 825048 comparisons.
    EXPECT_GT(compared, 100000);
}

// ---- Text item order ----

DimTextItems items_from(const std::vector<std::pair<int32_t, std::string>>& list) {
    // The items hold their characters in one string, and counts tells how to cut it. Positions are
    // numbered 1.0, 2.0 and so on, so a test can see which item moved where.
    DimTextItems items;
    for (const auto& e : list) {
        items.codes.push_back(e.first);
        items.counts.push_back(static_cast<int32_t>(e.second.size()));
        items.chars += e.second;
        items.positions.push_back(static_cast<double>(items.positions.size()) + 1.0);
    }
    return items;
}

TEST(DimensionTextOrder, RadiusSignAndCompanion) {
    DimTextItems items = items_from({{1, " 10"}, {51, "R"}, {-9, "ABC"}});
    order_value_text_items(5, items);
    // The companion comes first, then the sign, then the value. The counts move with their
    // characters, but the codes are given out afresh: 1 to the item now in front and -9 to the
    // others.
    EXPECT_EQ(items.chars, "ABCR 10");
    EXPECT_EQ(items.counts, (std::vector<int32_t>{3, 1, 3}));
    EXPECT_EQ(items.codes, (std::vector<int32_t>{1, -9, -9}));
}

TEST(DimensionTextOrder, NumericCompanionOfADistance) {
    // "2X" is taken as numeric and goes before the value, taking its position with it: the
    // positions 1.0, 2.0 become 2.0, 1.0.
    DimTextItems items = items_from({{1, "25"}, {6, "2X"}});
    order_value_text_items(1, items);
    EXPECT_EQ(items.chars, "2X25");
    EXPECT_EQ(items.codes, (std::vector<int32_t>{1, -9}));
    EXPECT_EQ(items.positions, (std::vector<double>{2.0, 1.0}));
    // A companion that is not a number changes nothing.
    items = items_from({{1, "25"}, {6, "MAX"}});
    order_value_text_items(1, items);
    EXPECT_EQ(items.chars, "25MAX");
    EXPECT_EQ(items.codes, (std::vector<int32_t>{1, 6}));
}

// ---- Dimensions in a model ----

struct Cells {
    // The two integers that share one table cell, usually a number or type followed by a length in
    // cells. Comparing them as a pair checks both at once, and the stream operator makes a failure
    // readable.
    int32_t a = 0, b = 0;
    bool operator==(const Cells& o) const { return a == o.a && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Cells& c) { return os << "(" << c.a << ", " << c.b << ")"; }

// A cell that cannot be read fails the test without stopping it and gives (0, 0), so look at the
// first failure reported, not at later mismatches.
Cells ints_at(const DimTable& t, int64_t k) {
    Cells c;
    EXPECT_TRUE(t.ints(k, &c.a, &c.b)) << "cell " << k;
    return c;
}
double real_at(const DimTable& t, int64_t k) {
    double v = -999.0;
    EXPECT_TRUE(t.real(k, &v)) << "cell " << k;
    return v;
}
// Reads within a single cell, so n may not exceed the bytes of a cell; a cell number past the
// table makes at() throw.
std::string chars_at(const DimTable& t, int64_t k, int n) {
    return std::string(reinterpret_cast<const char*>(t.cells.at(static_cast<size_t>(k)).bytes), static_cast<size_t>(n));
}

struct Drawn {
    int32_t nbwit = -1, nbldl = -1, nbcdl = -1, nbvdl = -1, nbsmb = -1, nbtxt = -1;
    int32_t lenwit = -1, lenldl = -1, lencdl = -1, lenvdl = -1, lensmb = -1, lentxt = -1;
    int32_t sized = -7, filled = -7;
    DimTable wit, ldl, cdl, vdl, smb, txt;
    // A table sets its refused flag when it is asked to write past its end. Tests check this in
    // addition to the error code, so that a lost write in one of the six tables is noticed.
    bool refused() const { return wit.refused || ldl.refused || cdl.refused || vdl.refused || smb.refused || txt.refused; }
};

class DimensionTables : public DraftsFormTest {
protected:
    void TearDown() override {
        clear_dra_context();
        reset_run_options(run_options);
        dim_decimal_separator_code = 0;
        DraftsFormTest::TearDown();
    }
    // Writes the dimensions into a new model file and opens it. The process id and a counter keep
    // file names apart between runs and between calls. An ASSERT that fails here leaves this
    // helper alone; the calling test goes on.
    void open_dims(const std::vector<CatiaClassicDimension>& dims, bool standard = true,
                   const CatiaDraftingStandard& st = CatiaDraftingStandard{}, double unit = 1.0) {
        CatiaWriterModel model;
        model.form = form();
        model.unit = unit;
        for (const CatiaClassicDimension& d : dims) model.entities.push_back(catia_classic_dimension(d, form()));
        if (standard) model.misc_entities.push_back(catia_drafting_standard(st, form()));
        path_ = std::string(KW_TEST_OUTPUT_DIR) + "/dimtables_" + std::to_string(getpid()) + "_" +
                std::to_string(++files_) + ".cat";
        ASSERT_TRUE(save_catia_file(path_, write_catia_model(model, &layout_)));
        char title[81] = "";
        ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
        set_current_view(0);
    }
    // cirdgl, then cirdgv on tables of exactly the sizes it gave.
    Drawn draw(size_t k) {
        Drawn d;
        const int32_t jdim = entity(k);
        cirdgl(0, jdim, &d.nbwit, &d.nbldl, &d.nbcdl, &d.nbvdl, &d.nbsmb, &d.nbtxt, &d.lenwit, &d.lenldl, &d.lencdl,
               &d.lenvdl, &d.lensmb, &d.lentxt, &d.sized);
        // If the sizes could not be found, the tables stay empty and filled stays -7, so a test
        // must look at sized before reading cells.
        if (d.sized != 0) return d;
        d.wit = DimTable(d.lenwit);
        d.ldl = DimTable(d.lenldl);
        d.cdl = DimTable(d.lencdl);
        d.vdl = DimTable(d.lenvdl);
        d.smb = DimTable(d.lensmb);
        d.txt = DimTable(d.lentxt);
        cirdgv(0, jdim, d.wit, d.ldl, d.cdl, d.vdl, d.smb, d.txt, &d.filled);
        return d;
    }
    // The text items of dimension k in the given mode.
    int items_of(size_t k, int mode, DimTextItems& items) {
        // Takes the steps one at a time, without building tables: copy the record, work out its
        // layout, read the items. Mode 1 fills characters and codes; mode 0 gives the counts
        // alone.
        RecordBytes r;
        EXPECT_EQ(copy_dim_record(entity(k), r), 0);
        DimLayout layout;
        analyse_dim_layout(entity_data_offset(entity(k)), r, layout);
        return read_dim_text_items(layout.ityp, layout.detail, layout.groups, mode, r, items);
    }
    std::string item(const DimTextItems& items, size_t j) {
        // An item has no start of its own; it begins after the characters of the items before it.
        size_t at = 0;
        for (size_t k = 0; k < j; ++k) at += static_cast<size_t>(items.counts[k]);
        return items.chars.substr(at, static_cast<size_t>(items.counts[j]));
    }
    double tol(double v) const { return std::fabs(v) * 1e-5 + 1e-5; }
};

CatiaClassicDimension distance(double value, int decimals = 0) {
    CatiaClassicDimension d;
    d.subtype = 16;
    d.x = 10;
    d.y = 20;
    d.values = {value};
    d.decimals = decimals;
    return d;
}

TEST_P(DimensionTables, OneDistanceValue) {
    open_dims({distance(25.0, 2)});
    DimTextItems items;
    ASSERT_EQ(items_of(0, 1, items), 0);
    ASSERT_EQ(items.codes.size(), 1u);
    EXPECT_EQ(items.codes[0], 1);
    EXPECT_EQ(items.chars, "25");
    DimTextItems counted;
    ASSERT_EQ(items_of(0, 0, counted), 0);
    // The sizing pass relies on this: mode 0 must give the same counts as mode 1.
    EXPECT_EQ(counted.counts, items.counts);
    EXPECT_TRUE(counted.codes.empty());
}

TEST_P(DimensionTables, ToleranceItems) {
    CatiaClassicDimension upper_lower = distance(25.0, 1);
    upper_lower.tolerance_mode = 1;
    upper_lower.tolerances = {{0.2, -0.1}};
    CatiaClassicDimension symmetric = distance(25.0, 2);
    symmetric.tolerance_mode = 1;
    // Equal and opposite tolerances are drawn as one plus-or-minus text: codes 4 and 4 hold the
    // sign and the number, instead of 2 and 3 for separate limits.
    symmetric.tolerances = {{0.1, -0.1}};
    CatiaClassicDimension limits = distance(10.0, 1);
    // Mode 2 prints the limits themselves: 10 + 0.2 = 10.2 and 10 - 0.1 = 9.9, with a leading
    // blank in place of a sign.
    limits.tolerance_mode = 2;
    limits.tolerances = {{0.2, -0.1}};
    open_dims({upper_lower, symmetric, limits});
    DimTextItems items;
    ASSERT_EQ(items_of(0, 1, items), 0);
    ASSERT_EQ(items.codes, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(item(items, 1), "+0.2");
    EXPECT_EQ(item(items, 2), "-0.1");
    ASSERT_EQ(items_of(1, 1, items), 0);
    ASSERT_EQ(items.codes, (std::vector<int32_t>{1, 4, 4}));
    EXPECT_EQ(item(items, 1), "\xF0");
    EXPECT_EQ(item(items, 2), " 0.1");
    ASSERT_EQ(items_of(2, 1, items), 0);
    ASSERT_EQ(items.codes, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(item(items, 1), " 10.2");
    EXPECT_EQ(item(items, 2), " 9.9");
}

TEST_P(DimensionTables, DualValuesInTheOtherUnit) {
    CatiaClassicDimension d = distance(25.4, 1);
    d.marker = 201;
    // With marker 201 the values come in pairs, and the second of a pair is shown in the other
    // unit: 25.4 / 25.4 = 1 here, and 1 * 25.4 in the inch model below.
    d.values = {25.4, 25.4};
    open_dims({d});
    DimTextItems items;
    ASSERT_EQ(items_of(0, 1, items), 0);
    ASSERT_EQ(items.codes.size(), 2u);
    EXPECT_EQ(item(items, 0), "25.4");
    EXPECT_EQ(item(items, 1), "1");
}

TEST_P(DimensionTables, DualValuesOfAnInchModel) {
    CatiaClassicDimension d = distance(1.0, 1);
    d.marker = 201;
    d.values = {1.0, 1.0};
    open_dims({d}, true, CatiaDraftingStandard{}, 25.4);
    DimTextItems items;
    ASSERT_EQ(items_of(0, 1, items), 0);
    ASSERT_EQ(items.codes.size(), 2u);
    EXPECT_EQ(item(items, 0), "1");
    EXPECT_EQ(item(items, 1), "25.4");
}

TEST_P(DimensionTables, DiameterAndRadiusSigns) {
    CatiaClassicDimension diameter;
    diameter.subtype = 81;
    diameter.values = {10.0};
    CatiaClassicDimension radius;
    radius.subtype = 84;
    radius.values = {5.0};
    open_dims({diameter, radius});
    DimTextItems items;
    ASSERT_EQ(items_of(0, 1, items), 0);
    ASSERT_EQ(items.codes, (std::vector<int32_t>{1, 51}));
    // The blanks keep room for the sign that is drawn in front, two for the diameter and one for
    // the radius. They count as characters, so they also widen the text when it is placed.
    EXPECT_EQ(item(items, 0), "  10");
    EXPECT_EQ(item(items, 1), "\xF5");
    ASSERT_EQ(items_of(1, 1, items), 0);
    ASSERT_EQ(items.codes, (std::vector<int32_t>{1, 51}));
    EXPECT_EQ(item(items, 0), " 5");
    EXPECT_EQ(item(items, 1), "R");
}

TEST_P(DimensionTables, FreeTextsOfADistance) {
    CatiaClassicDimension d = distance(30.0);
    d.texts = 3;
    // The first pair belongs to the value and the next three to the free texts, in order, so there
    // must be one pair more than there are texts here.
    d.positions = {{0, 0.0}, {1, 50.0}, {-1, 5.0}, {3, 7.0}};
    d.free_texts = {"MAX", "A", "BC"};
    open_dims({d});
    DimTextItems items;
    ASSERT_EQ(items_of(0, 1, items), 0);
    ASSERT_EQ(items.codes, (std::vector<int32_t>{1, 6, 71, 72}));
    EXPECT_EQ(item(items, 1), "MAX");
    EXPECT_EQ(item(items, 2), "A");
    EXPECT_EQ(item(items, 3), "BC");
    ASSERT_EQ(items.positions.size(), 4u);
    EXPECT_NEAR(items.positions[1], 50.0, 1e-6);
    EXPECT_NEAR(items.positions[3], 7.0, 1e-6);
}

TEST_P(DimensionTables, FreeTextsOfAnAngle) {
    CatiaClassicDimension d;
    d.subtype = 64;
    d.values = {0.5};
    d.texts = 2;
    // The free codes decide the kind of item: 1 gives code 5 and 2 gives code 6.
    d.free_codes[0] = 1;
    d.free_codes[1] = 2;
    d.free_texts = {"ABOUT ", " TYP"};
    open_dims({d});
    DimTextItems items;
    ASSERT_EQ(items_of(0, 1, items), 0);
    ASSERT_EQ(items.codes, (std::vector<int32_t>{1, 5, 6}));
    EXPECT_EQ(item(items, 1), "ABOUT ");
    EXPECT_EQ(item(items, 2), " TYP");
}

TEST_P(DimensionTables, FreeTextsRunningPastTheRecord) {
    // A length byte past the end is an empty text; characters past the end
    // are refused.
    CatiaClassicDimension empty = distance(30.0);
    empty.texts = 1;
    empty.positions = {{0, 0.0}, {0, 0.0}};
    // The value area ends at word 14; the free text would start at byte 72.
    empty.truncate = 72;
    CatiaClassicDimension past = distance(30.0);
    past.texts = 1;
    past.positions = {{0, 0.0}, {0, 0.0}};
    past.free_texts = {"ABCDEFGH"};
    // The length byte claims 200 characters where 8 are stored. The reader gives -3 and hands back
    // no items at all, and cirdgl reports the same record as 1994.
    past.free_length_override = 200;
    open_dims({empty, past});
    DimTextItems items;
    ASSERT_EQ(items_of(0, 1, items), 0);
    ASSERT_EQ(items.counts, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(items_of(1, 1, items), -3);
    EXPECT_TRUE(items.counts.empty());
    Drawn dr = draw(1);
    EXPECT_EQ(dr.sized, 1994);
}

TEST_P(DimensionTables, DistanceOfSubtypeSixteen) {
    CatiaClassicDimension d = distance(40.0);
    open_dims({d});
    Drawn dr = draw(0);
    ASSERT_EQ(dr.sized, 0);
    ASSERT_EQ(dr.filled, 0);
    EXPECT_FALSE(dr.refused());
    EXPECT_EQ(dr.nbwit, 0);
    // Cell 0 of a table holds the number of entries and the cells used, itself included. An empty
    // table is therefore (0, 1), not (0, 0).
    EXPECT_EQ(ints_at(dr.wit, 0), (Cells{0, 1}));
    EXPECT_EQ(ints_at(dr.vdl, 0), (Cells{0, 1}));
    EXPECT_EQ(ints_at(dr.cdl, 0), (Cells{0, 1}));
    // One line takes six cells: the table head, the entry head (type 1, length 5) and the
    // coordinates x1, y1, x2, y2 in cells 2 to 5.
    EXPECT_EQ(ints_at(dr.ldl, 0), (Cells{1, 6}));
    EXPECT_EQ(ints_at(dr.ldl, 1), (Cells{1, 5}));
    // The value came from word 10 + 2t + 2v: the line is that long.
    EXPECT_NEAR(real_at(dr.ldl, 2), 10.0, 1e-9);
    EXPECT_NEAR(real_at(dr.ldl, 3), 20.0, 1e-9);
    EXPECT_NEAR(real_at(dr.ldl, 4), 50.0, 1e-5);
    EXPECT_NEAR(real_at(dr.ldl, 5), 20.0, 1e-5);
    // Arrowheads at both ends, pointing outwards.
    EXPECT_EQ(dr.nbsmb, 2);
    // Two arrowheads of 8 cells and the head make 17. An arrowhead has a wing at offset 1 and its
    // tip at offset 3 from its entry head, so the tips are in cells 4 and 12.
    EXPECT_EQ(ints_at(dr.smb, 0), (Cells{2, 17}));
    EXPECT_EQ(ints_at(dr.smb, 1), (Cells{1, 8}));
    EXPECT_NEAR(real_at(dr.smb, 4), 10.0, 1e-6);   // tip at the start
    EXPECT_GT(real_at(dr.smb, 2), 10.0);            // wing inside the line
    EXPECT_EQ(ints_at(dr.smb, 9), (Cells{1, 8}));
    EXPECT_NEAR(real_at(dr.smb, 12), 50.0, 1e-5);
    EXPECT_LT(real_at(dr.smb, 10), 50.0);
    // One text: "40" at the start, one unit above the line, height and width of size 0.
    EXPECT_EQ(dr.nbtxt, 1);
    // A text entry takes 10 cells and one more for every 8 characters begun: "40" needs 11, and
    // the table head makes 12.
    EXPECT_EQ(dr.lentxt, 12);
    EXPECT_EQ(ints_at(dr.txt, 0), (Cells{1, 12}));
    EXPECT_EQ(ints_at(dr.txt, 1), (Cells{1, 11}));
    EXPECT_NEAR(real_at(dr.txt, 2), 10.0, 1e-6);
    EXPECT_NEAR(real_at(dr.txt, 3), 21.0, 1e-6);
    EXPECT_NEAR(real_at(dr.txt, 4), 2.5, 1e-9);
    EXPECT_NEAR(real_at(dr.txt, 5), 2.0, 1e-9);
    EXPECT_NEAR(real_at(dr.txt, 6), 0.0, 1e-9);
    EXPECT_EQ(real_at(dr.txt, 7), 0.0);
    EXPECT_EQ(real_at(dr.txt, 8), 1.25);
    EXPECT_EQ(chars_at(dr.txt, 9, 8), "DSUS    ");
    EXPECT_EQ(ints_at(dr.txt, 10).a, 2);
    EXPECT_EQ(chars_at(dr.txt, 11, 2), "40");
}

TEST_P(DimensionTables, PackedWitnessLinesLastLineFirst) {
    CatiaClassicDimension d;
    d.subtype = 17;
    d.x = 0;
    d.y = 0;
    d.values = {10.0, 20.0, 30.0};
    // Pairs of a line count and a length. The line offsets are the running sums 0, 10, 30 and 60;
    // the line at 10 has length 0 and is not drawn, which leaves 3 lines and 1 + 3 * 5 = 16 cells.
    d.witness = {{1, 10.0}, {1, 0.0}, {1, 10.0}, {1, 10.0}};
    CatiaDraftingStandard st;
    st.overshoot = 2.0;
    open_dims({d}, true, st);
    Drawn dr = draw(0);
    ASSERT_EQ(dr.sized, 0);
    ASSERT_EQ(dr.filled, 0);
    EXPECT_FALSE(dr.refused());
    EXPECT_EQ(dr.nbwit, 3);
    EXPECT_EQ(dr.lenwit, 16);
    EXPECT_EQ(ints_at(dr.wit, 0), (Cells{3, 16}));
    // Lines 3, 2 and 0 (offsets 60, 30, 0) start below the line by the
    // overshoot and rise by their length.
    const double offsets[3] = {60.0, 30.0, 0.0};
    for (int e = 0; e < 3; ++e) {
        const int64_t k = 1 + 5 * e;
        EXPECT_EQ(ints_at(dr.wit, k), (Cells{1, 5}));
        EXPECT_NEAR(real_at(dr.wit, k + 1), offsets[e], 1e-4);
        EXPECT_NEAR(real_at(dr.wit, k + 2), -2.0, 1e-4);
        EXPECT_NEAR(real_at(dr.wit, k + 3), offsets[e], 1e-4);
        EXPECT_NEAR(real_at(dr.wit, k + 4), 10.0, 1e-4);
    }
    EXPECT_NEAR(real_at(dr.ldl, 4), 60.0, 1e-4);
    EXPECT_EQ(dr.nbsmb, 6);
    EXPECT_EQ(dr.nbtxt, 3);
}

TEST_P(DimensionTables, DualDistanceDrawsThePrimaryValues) {
    CatiaClassicDimension d = distance(25.4, 1);
    d.subtype = 17;
    d.marker = 201;
    // Two primary values, each followed by its secondary one. The line is 25.4 + 10 = 35.4 long;
    // adding up all four would give 70.8.
    d.values = {25.4, 25.4, 10.0, 10.0};
    d.witness = {{3, 5.0}};
    open_dims({d});
    Drawn dr = draw(0);
    ASSERT_EQ(dr.sized, 0);
    ASSERT_EQ(dr.filled, 0);
    EXPECT_FALSE(dr.refused());
    EXPECT_EQ(dr.nbwit, 3);
    EXPECT_EQ(dr.nbsmb, 4);
    EXPECT_NEAR(real_at(dr.ldl, 4) - real_at(dr.ldl, 2), 35.4, 1e-4);
}

TEST_P(DimensionTables, DotsForShortValuesAreLeftOut) {
    CatiaClassicDimension d;
    d.subtype = 17;
    // The first value, 0.5, is shorter than the dot diameter of 1.0, so its two dots are left out.
    // Those of the second value remain, at 0.5 and 20.5.
    d.values = {0.5, 20.0};
    d.witness = {{3, 5.0}};
    CatiaDraftingStandard st;
    st.terminators = 2;
    st.dot_diameter = 1.0;
    open_dims({d}, true, st);
    Drawn dr = draw(0);
    ASSERT_EQ(dr.sized, 0);
    ASSERT_EQ(dr.filled, 0);
    EXPECT_FALSE(dr.refused());
    EXPECT_EQ(dr.nbsmb, 2);
    // A dot takes 4 cells: head, x, y and radius. With the table head that makes 1 + 2 * 4 = 9.
    EXPECT_EQ(dr.lensmb, 9);
    EXPECT_EQ(ints_at(dr.smb, 1), (Cells{3, 4}));
    EXPECT_NEAR(real_at(dr.smb, 2), 0.5, 1e-6);
    EXPECT_NEAR(real_at(dr.smb, 4), 0.5, 1e-9);
    EXPECT_NEAR(real_at(dr.smb, 6), 20.5, 1e-5);
}

TEST_P(DimensionTables, NoTextItems) {
    CatiaClassicDimension d = distance(0.0);
    d.values.clear();
    open_dims({d});
    Drawn dr = draw(0);
    ASSERT_EQ(dr.sized, 0);
    ASSERT_EQ(dr.filled, 0);
    EXPECT_EQ(dr.nbtxt, 0);
    EXPECT_EQ(dr.lentxt, 1);
    EXPECT_EQ(ints_at(dr.txt, 0), (Cells{0, 1}));
    EXPECT_EQ(ints_at(dr.smb, 0), (Cells{0, 1}));
}

TEST_P(DimensionTables, UpsideDownDistancesAreTurned) {
    CatiaClassicDimension upright = distance(40.0);
    upright.angle = static_cast<float>(kSinglePi / 2.0);
    CatiaClassicDimension turned = distance(40.0);
    // 2.0 radians is past a quarter turn, so text along the line would stand upside down: it is
    // turned by half a turn and begins at the other end. The line itself keeps its stored
    // direction.
    turned.angle = 2.0;
    open_dims({upright, turned});
    Drawn a = draw(0);
    ASSERT_EQ(a.filled, 0);
    // The IBM short form cannot hold the single-precision pi / 2 exactly.
    if (form() == CatiaForm::aix) {
        EXPECT_NEAR(real_at(a.txt, 6), 90.0, 1e-9);
        // Text at the start of the line, one unit to its left (upward normal).
        EXPECT_NEAR(real_at(a.txt, 2), 10.0 - 1.0, 1e-5);
        EXPECT_NEAR(real_at(a.txt, 3), 20.0, 1e-5);
    }
    Drawn b = draw(1);
    ASSERT_EQ(b.filled, 0);
    const double turned_angle = 2.0 + kSinglePi;
    EXPECT_NEAR(real_at(b.txt, 6), turned_angle * 180.0 / kSinglePi, 1e-4);
    // The text starts from the stored end of the line.
    const double ex = real_at(b.ldl, 4), ey = real_at(b.ldl, 5);
    EXPECT_NEAR(ex, 10.0 + 40.0 * std::cos(2.0), 1e-4);
    EXPECT_NEAR(real_at(b.txt, 2), ex - std::sin(turned_angle), 1e-4);
    EXPECT_NEAR(real_at(b.txt, 3), ey + std::cos(turned_angle), 1e-4);
}

TEST_P(DimensionTables, ToleranceTextsBesideTheValue) {
    CatiaClassicDimension d = distance(25.0, 1);
    d.tolerance_mode = 1;
    d.tolerances = {{0.2, -0.1}};
    d.standard = 1;
    open_dims({d});
    Drawn dr = draw(0);
    ASSERT_EQ(dr.filled, 0);
    EXPECT_FALSE(dr.refused());
    ASSERT_EQ(dr.nbtxt, 3);
    // Value "25" (advance 2 x 1.2 x 2), the upper tolerance after it, raised
    // by 0.625 h, the lower one lowered (ANSI) by a quarter of that.
    const double A = 2 * 1.2 * 2.0, tw = 0.625 * 2.0, th = 0.625 * 2.5;
    EXPECT_EQ(ints_at(dr.txt, 12), (Cells{2, 11}));
    // With A = 4.8, tw = 1.25 and th = 1.5625 the upper tolerance starts at x = 16.05, y =
    // 22.5625, and the lower one at y = 20.609375.
    EXPECT_NEAR(real_at(dr.txt, 13), 10.0 + A + tw, 1e-6);
    EXPECT_NEAR(real_at(dr.txt, 14), 20.0 + 1.0 + th, 1e-6);
    EXPECT_NEAR(real_at(dr.txt, 15), th, 1e-9);
    EXPECT_NEAR(real_at(dr.txt, 16), tw, 1e-9);
    // Entries follow one another by their length of 11: the value at cell 1, the upper tolerance
    // at 12 and the lower one at 23, whose y is in cell 25 and whose characters begin in cell 33.
    EXPECT_EQ(ints_at(dr.txt, 23), (Cells{3, 11}));
    EXPECT_NEAR(real_at(dr.txt, 25), 20.0 + 1.0 - 0.25 * th, 1e-6);
    EXPECT_EQ(chars_at(dr.txt, 33, 4), "-0.1");
}

TEST_P(DimensionTables, AngleArcsAndTexts) {
    CatiaClassicDimension d;
    d.subtype = 65;
    d.x = 5;
    d.y = 5;
    d.angle = 0.25;
    d.dimrad = 30.0;
    d.values = {0.5, 0.3};
    d.witness = {{3, 12.0}};
    d.witness_count = 3;
    d.at32 = 12.0;
    open_dims({d});
    Drawn dr = draw(0);
    ASSERT_EQ(dr.sized, 0);
    ASSERT_EQ(dr.filled, 0);
    EXPECT_FALSE(dr.refused());
    EXPECT_EQ(dr.nbwit, 3);
    EXPECT_EQ(dr.nbcdl, 1);
    EXPECT_EQ(dr.nbsmb, 4);
    EXPECT_EQ(ints_at(dr.cdl, 0), (Cells{1, 8}));
    EXPECT_EQ(ints_at(dr.cdl, 1), (Cells{1, 7}));
    // An arc entry holds its centre in cells 2 and 3, the radius in 4, and in 6 and 7 the start
    // and end in degrees. One arc covers both values: 0.25 + 0.5 + 0.3 = 1.05 radians.
    EXPECT_NEAR(real_at(dr.cdl, 4), 30.0, 1e-5);
    EXPECT_EQ(ints_at(dr.cdl, 5), (Cells{1, 0}));
    EXPECT_NEAR(real_at(dr.cdl, 6), 0.25 * 180.0 / kSinglePi, 1e-4);
    EXPECT_NEAR(real_at(dr.cdl, 7), 1.05 * 180.0 / kSinglePi, 1e-4);
    // Witness slot 0 is the last line, at the end of both values.
    EXPECT_NEAR(real_at(dr.wit, 4), 5.0 + 42.0 * std::cos(1.05), 1e-4);
    EXPECT_NEAR(real_at(dr.wit, 5), 5.0 + 42.0 * std::sin(1.05), 1e-4);
    // Angle values in degrees, texts along the tangents.
    ASSERT_EQ(dr.nbtxt, 2);
    // The middle of the first value: the start angle 0.25 plus half of 0.5. The text follows the
    // tangent there and is turned to be readable: 180 + 90 + 28.65 = 298.65 degrees.
    const double tm = 0.25 + 0.25;
    double expected = (kSinglePi + kSinglePi / 2.0 + tm) * 180.0 / kSinglePi;
    if (expected > 360.0) expected -= 360.0;
    EXPECT_NEAR(real_at(dr.txt, 6), expected, 1e-4);
}

TEST_P(DimensionTables, AngleTextCentredNearHalfATurn) {
    CatiaClassicDimension d;
    d.subtype = 64;
    d.dimrad = 20.0;
    d.angle = 2.75;
    d.values = {0.5};
    open_dims({d});
    Drawn dr = draw(0);
    ASSERT_EQ(dr.filled, 0);
    ASSERT_EQ(dr.nbtxt, 1);
    // 0.5 radians is 28.65 degrees, rounded to 29 without decimals. The degree byte is the third
    // character and counts in the width W below.
    EXPECT_EQ(chars_at(dr.txt, 11, 3), std::string("29\xEF"));
    // The arc's middle (3.0 rad) lies in the left half: the reference ray is
    // the one at 90 degrees, where the tangent at the middle meets it.
    const double tm = 3.0, ts = kSinglePi / 2.0, R = 20.0;
    // A tangent that touches the circle at tm meets the ray at ts at the distance R / cos(tm - ts)
    // from the centre; here the angle between them is 1.43 radians, which puts the point about 142
    // away.
    const double rho = R / std::cos(tm - ts);
    const double Tx = rho * std::cos(ts), Ty = rho * std::sin(ts);
    const double Mx = R * std::cos(tm), My = R * std::sin(tm);
    const double len = std::hypot(Tx - Mx, Ty - My);
    const double ux = (Tx - Mx) / len, uy = (Ty - My) / len;
    const double a = kSinglePi / 2.0 + tm, W = 3 * 1.2 * 2.0;
    // From the middle of the arc go back half the text width along the tangent, then one unit
    // along the normal of the turned text, which is (sin a, -cos a).
    EXPECT_NEAR(real_at(dr.txt, 2), Mx - W / 2.0 * ux + std::sin(a), 1e-5);
    EXPECT_NEAR(real_at(dr.txt, 3), My - W / 2.0 * uy - std::cos(a), 1e-5);
    EXPECT_NEAR(real_at(dr.txt, 6), (kSinglePi + a) * 180.0 / kSinglePi - 360.0, 1e-6);
}

TEST_P(DimensionTables, AngleArrowheadsOnAShortArc) {
    CatiaClassicDimension d;
    d.subtype = 64;
    d.dimrad = 10.0;
    d.values = {0.05};
    CatiaDraftingStandard st;
    st.arrow_length = 3.0;
    st.half_angle = 0.25;
    open_dims({d}, true, st);
    Drawn dr = draw(0);
    ASSERT_EQ(dr.filled, 0);
    // The chord (0.5) is shorter than 2.2 L cos A: the wings change side.
    const double L = 3.0, A = static_cast<float>(0.25);
    // The limit is 2.2 * 3 * cos(0.25) = 6.39, far above the chord of 0.5. The wing therefore lies
    // on the other side of the tip, at -3 * sin(0.25) = -0.74 from it in x.
    const double g1x = -L * std::sin(A - 0.0);
    EXPECT_NEAR(real_at(dr.smb, 2), 10.0 + g1x, 1e-5);
    EXPECT_NEAR(real_at(dr.smb, 4), 10.0, 1e-6);
}

TEST_P(DimensionTables, RadiusLeaderShoulderInModelUnits) {
    CatiaClassicDimension d;
    d.subtype = 85;
    d.standard = 1;
    d.x = 0;
    d.y = 0;
    d.values = {20.0};
    d.at20 = 5.0;
    d.side = 1.0;
    // The shoulder has a fixed real length, so in model units it shrinks with the scale: 10 for
    // 1.0 and 10 / 25.4 = 0.394 for 25.4. The leader's end at 20 + 5 = 25 comes from stored
    // numbers and is not scaled.
    for (double unit : {1.0, 25.4}) {
        open_dims({d}, true, CatiaDraftingStandard{}, unit);
        Drawn dr = draw(0);
        ASSERT_EQ(dr.sized, 0);
        ASSERT_EQ(dr.filled, 0);
        EXPECT_FALSE(dr.refused());
        EXPECT_EQ(dr.nbldl, 2);
        EXPECT_EQ(ints_at(dr.ldl, 0), (Cells{2, 11}));
        EXPECT_NEAR(real_at(dr.ldl, 2), 0.0, 1e-6);
        EXPECT_NEAR(real_at(dr.ldl, 4), 25.0, 1e-5);
        EXPECT_EQ(ints_at(dr.ldl, 6), (Cells{1, 5}));
        EXPECT_NEAR(real_at(dr.ldl, 7), 25.0, 1e-5);
        EXPECT_NEAR(real_at(dr.ldl, 9) - real_at(dr.ldl, 7), 10.0 / unit, 1e-9);
        EXPECT_NEAR(real_at(dr.ldl, 10), real_at(dr.ldl, 8), 1e-12);
        // Closes the model before the loop opens the next one.
        close_cat_model(0);
    }
}

TEST_P(DimensionTables, RadiusFromTheCentreAndDiameterAcross) {
    CatiaClassicDimension radius;
    radius.subtype = 84;
    radius.values = {20.0};
    // With at20 zero the line of subtype 84 runs from the centre itself, so it starts at 0 and not
    // at the circle.
    radius.at20 = 0.0;
    radius.side = 1.0;
    CatiaClassicDimension diameter;
    diameter.subtype = 81;
    diameter.values = {20.0};
    open_dims({radius, diameter});
    Drawn r = draw(0);
    ASSERT_EQ(r.filled, 0);
    EXPECT_FALSE(r.refused());
    EXPECT_NEAR(real_at(r.ldl, 2), 0.0, 1e-9);
    Drawn dm = draw(1);
    ASSERT_EQ(dm.filled, 0);
    EXPECT_FALSE(dm.refused());
    EXPECT_EQ(dm.nbldl, 1);
    EXPECT_EQ(dm.nbsmb, 2);
    // One line across the circle, lengthened at neither end (subtype 81).
    EXPECT_NEAR(real_at(dm.ldl, 2), -10.0, 1e-5);
    EXPECT_NEAR(real_at(dm.ldl, 4), 10.0, 1e-5);
    // Arrowheads at both ends pointing outwards: tips at +-10, wings inside.
    EXPECT_NEAR(real_at(dm.smb, 4), 10.0, 1e-5);
    EXPECT_LT(real_at(dm.smb, 2), 10.0);
    EXPECT_NEAR(real_at(dm.smb, 12), -10.0, 1e-5);
    EXPECT_GT(real_at(dm.smb, 10), -10.0);
}

TEST_P(DimensionTables, RadiusLineGrowsForItsText) {
    CatiaClassicDimension d;
    d.subtype = 82;
    d.values = {2.0};
    d.at20 = 0.0;
    d.side = 1.0;
    d.decimals = 3;
    d.values = {2.125};
    open_dims({d});
    Drawn dr = draw(0);
    ASSERT_EQ(dr.filled, 0);
    EXPECT_FALSE(dr.refused());
    // The line from the circle (r = 1.0625) outwards by xlen1 0 is shorter
    // than "  2.125" (7 characters): it grows by W - L + w at its end.
    const double W = 7 * 1.2 * 2.0;
    EXPECT_NEAR(real_at(dr.ldl, 2), 1.0625, 1e-6);
    EXPECT_NEAR(real_at(dr.ldl, 4), 1.0625 + W + 2.0, 1e-5);
}

TEST_P(DimensionTables, RadiusFromTheCentreGrowsAtItsStart) {
    CatiaClassicDimension d;
    d.subtype = 84;
    d.at20 = 0.0;
    d.side = 1.0;
    d.decimals = 3;
    d.values = {2.125};
    open_dims({d});
    Drawn dr = draw(0);
    ASSERT_EQ(dr.filled, 0);
    // " 2.125" is longer than the line from the centre: the line grows at
    // its start, through the centre, and the text is centred on it.
    const double W = 6 * 1.2 * 2.0, L = 2.125, grow = W - L + 2.0;
    EXPECT_NEAR(real_at(dr.ldl, 2), -grow, 1e-5);
    EXPECT_NEAR(real_at(dr.ldl, 4), L, 1e-6);
    // The value and its R are separate texts.
    ASSERT_EQ(dr.nbtxt, 2);
    const double offset = (L + grow - W) / 2.0;
    EXPECT_NEAR(real_at(dr.txt, 2), -grow + offset, 1e-5);
    EXPECT_NEAR(real_at(dr.txt, 3), 1.0, 1e-6);
}

TEST_P(DimensionTables, MissingDraftingStandard) {
    open_dims({distance(10.0)}, false);
    Drawn dr = draw(0);
    EXPECT_EQ(dr.sized, 5063);
    // No sizes were given for this dimension, so the tables have made-up lengths. cirdgv must find
    // the missing standard by itself and not rely on an earlier cirdgl call.
    DimTable t[6] = {DimTable(8), DimTable(8), DimTable(8), DimTable(8), DimTable(20), DimTable(20)};
    int32_t ier = 0;
    cirdgv(0, entity(0), t[0], t[1], t[2], t[3], t[4], t[5], &ier);
    EXPECT_EQ(ier, 5063);
}

TEST_P(DimensionTables, ShortDraftingStandard) {
    CatiaDraftingStandard st;
    // A standard that is present but too short is treated like a missing one, with 5063.
    st.bytes = 400;
    open_dims({distance(10.0)}, true, st);
    EXPECT_EQ(draw(0).sized, 5063);
}

TEST_P(DimensionTables, TextSizeIndexAboveFourIsRefused) {
    CatiaClassicDimension big = distance(10.0);
    big.text_size = 5;
    CatiaClassicDimension four = distance(10.0);
    four.text_size = 4;
    open_dims({big, four});
    Drawn dr = draw(0);
    // cirdgl does not look at the text size, so it succeeds; the bad index is noticed when cirdgv
    // needs the height and width. A sized result of 0 therefore does not promise that filling will
    // succeed.
    EXPECT_EQ(dr.sized, 0);
    EXPECT_EQ(dr.filled, 1994);
    dr = draw(1);
    ASSERT_EQ(dr.filled, 0);
    // Word 79 is both the height of size 4 and the width of size 0.
    EXPECT_NEAR(real_at(dr.txt, 4), 2.0, 1e-9);
    EXPECT_NEAR(real_at(dr.txt, 5), 8.0, 1e-9);
}

TEST_P(DimensionTables, CountsPastTheRecord) {
    CatiaClassicDimension d = distance(10.0);
    d.values_override = 40;
    // The record is cut to 80 bytes while its head claims 40 values. Both the sizing and the
    // filling routine have to check this for themselves.
    d.truncate = 80;
    open_dims({d});
    Drawn dr = draw(0);
    EXPECT_EQ(dr.sized, 1994);
    DimTable t[6] = {DimTable(8), DimTable(8), DimTable(8), DimTable(8), DimTable(20), DimTable(20)};
    int32_t ier = 0;
    cirdgv(0, entity(0), t[0], t[1], t[2], t[3], t[4], t[5], &ier);
    EXPECT_EQ(ier, 1994);
}

TEST_P(DimensionTables, KindsWithoutGraphics) {
    CatiaClassicDimension cumulative = distance(10.0);
    cumulative.subtype = 32;
    CatiaClassicDimension unknown = distance(10.0);
    unknown.subtype = 99;
    open_dims({cumulative, unknown});
    // A kind that is known but not drawn gives 5064; a subtype that belongs to no kind gives 5063.
    EXPECT_EQ(draw(0).sized, 5064);
    EXPECT_EQ(draw(1).sized, 5063);
}

TEST_P(DimensionTables, TablesShorterThanTheDrawingAreRefused) {
    open_dims({distance(40.0)});
    Drawn dr = draw(0);
    ASSERT_EQ(dr.filled, 0);
    // Only the symbol table is short, by a single cell, so the refusal must come from the check on
    // the last arrowhead.
    DimTable wit(dr.lenwit), ldl(dr.lenldl), cdl(dr.lencdl), vdl(dr.lenvdl), smb(dr.lensmb - 1), txt(dr.lentxt);
    int32_t ier = 0;
    cirdgv(0, entity(0), wit, ldl, cdl, vdl, smb, txt, &ier);
    EXPECT_EQ(ier, 1994);
    EXPECT_TRUE(smb.refused);
}

TEST(DimensionCounts, CountsThatDoNotFitTheirBuilder) {
    DimLayout l;
    l.ityp = 1;
    // A distance takes one straight line and no arc; a second line or an arc is refused with 5065.
    l.nbldl = 2;
    EXPECT_EQ(dim_counts_fit(l), 5065);
    l.nbldl = 1;
    EXPECT_EQ(dim_counts_fit(l), 0);
    l.nbcdl = 1;
    EXPECT_EQ(dim_counts_fit(l), 5065);
    // A fresh layout, so that counts set for the kind before do not cause the refusal.
    l = DimLayout{};
    l.ityp = 4;
    l.nbcdl = 2;
    EXPECT_EQ(dim_counts_fit(l), 5065);
    l = DimLayout{};
    l.ityp = 5;
    l.nbldl = 1;
    l.nbwit = 1;
    EXPECT_EQ(dim_counts_fit(l), 5065);
    // The counts stay the same and the kind changes: kind 3 has no builder, and that is reported
    // as 5063 instead of a count error.
    l.ityp = 3;
    EXPECT_EQ(dim_counts_fit(l), 5063);
}

TEST_P(DimensionTables, BuilderRefusesCountsBeforeDrawing) {
    open_dims({distance(40.0)});
    RecordBytes r;
    ASSERT_EQ(copy_dim_record(entity(0), r), 0);
    DimTable wit(6), ldl(11), smb(17);
    // The counts are checked before the first cell is written, so a refusal leaves the tables
    // zeroed and not half filled.
    EXPECT_EQ(build_distance_graphics(1, 0, 0, 2, 2, r, wit, ldl, smb), -2);
    for (const DimTable* t : {&wit, &ldl, &smb}) {
        for (const DimCell& c : t->cells) {
            for (unsigned char b : c.bytes) EXPECT_EQ(b, 0);
        }
    }
}

// Every kind the builders draw, in both standards, with tolerances, dual
// values and free texts: cirdgv stays within the sizes cirdgl gave, and the
// counts in cell 0 of each table match them.
TEST_P(DimensionTables, EveryFixtureStaysWithinItsSizes) {
    std::vector<CatiaClassicDimension> dims;
    for (int standard : {0, 1}) {
        for (int subtype : {16, 17, 18, 64, 65, 66, 81, 82, 83, 84, 85, 86}) {
            // Variant 0 is plain, 1 has unequal tolerances, 2 has equal ones and the other side, 3
            // has a steeper angle and, for distances, dual values. Variants 2 and 3 add free
            // texts. In all, 2 * 12 * 4 = 96 dimensions.
            for (int variant = 0; variant < 4; ++variant) {
                CatiaClassicDimension d;
                d.subtype = subtype;
                d.standard = standard;
                d.x = 3;
                d.y = 4;
                d.angle = variant == 3 ? 2.5 : 0.3;
                d.decimals = 2;
                d.at20 = subtype >= 81 ? (variant == 1 ? -2.0 : 4.0) : 0.1;
                d.side = variant == 2 ? -1.0 : 1.0;
                d.dimrad = 25.0;
                d.at32 = 0.4;
                d.xlen2 = 6.0;
                const bool distance_kind = subtype <= 18, angle_kind = subtype >= 64 && subtype <= 66;
                d.values = angle_kind ? std::vector<double>{0.4, 0.6} : std::vector<double>{12.5, 30.0};
                if (subtype >= 81) d.values = {16.0};
                if (variant == 1) {
                    d.tolerance_mode = 1;
                    for (size_t i = 0; i < d.values.size(); ++i) d.tolerances.push_back({0.1, -0.05});
                }
                if (variant == 2) {
                    d.tolerance_mode = 1;
                    for (size_t i = 0; i < d.values.size(); ++i) d.tolerances.push_back({0.1, -0.1});
                }
                if (variant == 3 && distance_kind) {
                    d.marker = 201;
                    d.values = {25.4, 25.4, 12.7, 12.7};
                }
                const int v = static_cast<int>(d.values.size());
                if (distance_kind && subtype != 16) {
                    // A distance with v values has v + 1 witness lines, and a dual one v / 2 + 1,
                    // as half its values are secondary. The groups must add up to c; the last line
                    // has length 0 and is not drawn.
                    const int c = d.marker == 201 ? v / 2 + 1 : v + 1;
                    d.witness = {{c - 1, 8.0}, {1, 0.0}};
                }
                if (angle_kind && subtype != 64) {
                    d.witness = {{v + 1, 9.0}};
                    d.witness_count = v + 1;
                    d.at32 = 9.0;
                }
                if (variant >= 2) {
                    d.texts = 2;
                    d.free_texts = {"PRE ", " TYP"};
                    d.free_codes[0] = 1;
                    d.free_codes[1] = 2;
                    if (distance_kind) {
                        // One position for each stored value comes first, then one for each of the
                        // two free texts; the reader takes them in that order.
                        for (int k = 0; k < v; ++k) d.positions.push_back({0, 10.0 * k});
                        d.positions.push_back({-1, 3.0});
                        d.positions.push_back({1, 90.0});
                    }
                }
                dims.push_back(d);
            }
        }
    }
    for (int terminators : {1, 2, 3}) {
        CatiaDraftingStandard st;
        st.terminators = terminators;
        open_dims(dims, true, st);
        for (size_t k = 0; k < dims.size(); ++k) {
            SCOPED_TRACE("fixture " + std::to_string(k) + " subtype " + std::to_string(dims[k].subtype) +
                         " terminators " + std::to_string(terminators));
            Drawn dr = draw(k);
            ASSERT_EQ(dr.sized, 0);
            ASSERT_EQ(dr.filled, 0);
            EXPECT_FALSE(dr.refused());
            EXPECT_EQ(ints_at(dr.wit, 0), (Cells{dr.nbwit, dr.lenwit}));
            EXPECT_EQ(ints_at(dr.cdl, 0), (Cells{dr.nbcdl, dr.lencdl}));
            EXPECT_EQ(ints_at(dr.smb, 0), (Cells{dr.nbsmb, dr.lensmb}));
            EXPECT_EQ(ints_at(dr.txt, 0), (Cells{dr.nbtxt, dr.lentxt}));
            const Cells ldl = ints_at(dr.ldl, 0);
            // The line table alone may use fewer cells than cirdgl set aside, so this is an upper
            // bound where the other tables are compared exactly.
            EXPECT_LE(ldl.b, dr.lenldl);
            EXPECT_EQ(ldl.a == 0, dr.nbldl == 0);
            // The text table reads back into a dimension2.
            dimension2* dim = create_dimension2(-1);
            ASSERT_NE(dim, nullptr);
            EXPECT_EQ(add_dim_texts(dim, 7, dr.txt, dr.lentxt), 0);
            // Some kinds of text entry are passed over on the way into the dimension2, so there
            // can be fewer texts than entries.
            EXPECT_LE(dim->ntext, dr.nbtxt);
            free_dimension2(&dim);
        }
        // The next round opens the same dimensions under another standard, so this model is closed
        // first.
        close_cat_model(0);
    }
}

// ---- Into a dimension2 ----

// A text table of entries (kind, font, characters) written as cirdgv does.
DimTable text_table(const std::vector<std::tuple<int32_t, std::string, std::string>>& entries) {
    int64_t cells = 1;
    // The characters are rounded up to whole cells: 12 characters take 2, which gives an entry of
    // 12 cells. The table gets one spare cell at its end.
    for (const auto& e : entries) cells += 10 + (static_cast<int64_t>(std::get<2>(e).size()) + 7) / 8;
    DimTable t(cells + 1);
    int64_t h = 1;
    for (const auto& e : entries) {
        const std::string& chars = std::get<2>(e);
        const int32_t n = static_cast<int32_t>(chars.size());
        const int32_t length = 10 + (n + 7) / 8;
        t.put_ints(h, std::get<0>(e), length);
        // The x coordinate depends on the entry's place in the table, so entries can be told
        // apart; the first, at cell 1, has x = 4.
        t.put_real(h + 1, 3.0 + h);
        t.put_real(h + 2, 4.0);
        t.put_real(h + 3, 2.5);
        t.put_real(h + 4, 2.0);
        t.put_real(h + 5, 30.0);
        t.put_real(h + 6, 15.0);
        t.put_real(h + 7, 1.25);
        std::string font = std::get<1>(e);
        // Font names fill a whole cell and are padded with blanks, which the reader has to take
        // off again.
        font.resize(8, ' ');
        t.put_chars(h + 8, font.data(), 8);
        t.put_int_float(h + 9, n, 0.0f);
        for (int32_t k = 0; 8 * k < n; ++k) {
            // Junk after the characters in the last cell: never read.
            std::string cell = chars.substr(static_cast<size_t>(8 * k), 8);
            cell.resize(8, 'Z');
            t.put_chars(h + 10 + k, cell.data(), 8);
        }
        h += length;
    }
    // The head is written last, when h has come to the number of cells used.
    t.put_ints(0, static_cast<int32_t>(entries.size()), static_cast<int32_t>(h));
    return t;
}

// Expected codes come from the same conversion routine the code under test is meant to use, so the
// tests check which bytes and which font reach it, not the character map itself.
std::vector<int32_t> widened(const std::string& chars, const char* font) {
    std::vector<int32_t> codes(chars.size() + 1, -1);
    chars_to_gco_chars(GCO_CHAR_MAP_CODE_PAGES, chars.data(), static_cast<int32_t>(chars.size()), -1, font, codes.data());
    codes.resize(chars.size());
    return codes;
}

class DimensionTexts : public ::testing::Test {
protected:
    void SetUp() override { reset_run_options(run_options); }
    void TearDown() override {
        if (dim) free_dimension2(&dim);
        reset_run_options(run_options);
    }
    // GoogleTest builds a new fixture object for each test, so each one starts with an empty
    // dimension2, which TearDown frees.
    dimension2* dim = create_dimension2(-1);
};

TEST_F(DimensionTexts, TwelveCharactersOverTwoCells) {
    DimTable t = text_table({std::make_tuple(1, std::string("DSUS"), std::string("ABCDEFGHIJKL"))});
    ASSERT_EQ(add_dim_texts(dim, 9, t, static_cast<int32_t>(t.size())), 0);
    ASSERT_EQ(dim->ntext, 1);
    const Gco_char_block2* text = dim->text[0];
    EXPECT_EQ(text->text_type, 1);
    EXPECT_EQ(text->nlines, 1);
    ASSERT_EQ(text->nstxt, 1);
    EXPECT_DOUBLE_EQ(text->origin.x, 4.0);
    EXPECT_DOUBLE_EQ(text->origin.y, 4.0);
    // 30 degrees in the table must become pi / 6 within 1e-12, which needs full pi; the
    // single-precision constant above would be off by about 1.5e-8.
    EXPECT_NEAR(text->params.base_angle, kPiValue / 6.0, 1e-12);
    EXPECT_EQ(text->params.justification, 'l');
    EXPECT_EQ(text->params.vjustification, 'b');
    EXPECT_EQ(text->params.proportional, 'n');
    EXPECT_EQ(text->orientation_relative_to, 1);
    EXPECT_EQ(text->text_orientation, 3);
    EXPECT_NEAR(text->orient[0][1], -0.5, 1e-12);
    EXPECT_NEAR(text->orient[1][0], 0.5, 1e-12);
    const dim2_text_line* line = text->stxt[0];
    EXPECT_EQ(std::string(line->params.font_name), "DSUS");
    EXPECT_DOUBLE_EQ(line->params.height, 2.5);
    EXPECT_DOUBLE_EQ(line->params.width, 2.0);
    EXPECT_NEAR(line->params.slant, kPiValue / 12.0, 1e-12);
    EXPECT_DOUBLE_EQ(line->params.line_spacing, 1.5);
    EXPECT_DOUBLE_EQ(line->params.inter_char_spacing, 1.25);
    EXPECT_EQ(line->params.colour, 9);
    EXPECT_DOUBLE_EQ(line->params.text_width, 0.2);
    EXPECT_DOUBLE_EQ(line->origin.x, 0.0);
    // The last cell is filled up with Z, so a count of 12 and not 16 shows that the character
    // count ends the text and not the cells.
    ASSERT_EQ(line->string->nchars, 12);
    EXPECT_EQ(std::vector<int32_t>(line->string->chars, line->string->chars + 12), widened("ABCDEFGHIJKL", "DSUS"));
}

TEST_F(DimensionTexts, KindsToTextTypes) {
    DimTable t = text_table({std::make_tuple(3, std::string("DSUS"), std::string("a")),
                             std::make_tuple(4, std::string("DSUS"), std::string("b")),
                             std::make_tuple(0, std::string("DSUS"), std::string("skipped")),
                             std::make_tuple(8, std::string("DSUS"), std::string("skipped too")),
                             std::make_tuple(-9, std::string("DSUS"), std::string("no")),
                             std::make_tuple(5, std::string("DSUS"), std::string("c")),
                             std::make_tuple(6, std::string("DSUS"), std::string("d")),
                             std::make_tuple(7, std::string("DSUS"), std::string("e")),
                             std::make_tuple(2, std::string("DSUS"), std::string("f"))});
    add_dim_texts(dim, 1, t, static_cast<int32_t>(t.size()));
    ASSERT_EQ(dim->ntext, 6);
    // Kinds 3 and 4 both become type 3, 5 becomes 4, 6 becomes 5, 7 becomes 0 and 2 stays 2. The
    // entries of kind 0, 8 and -9 leave no text.
    const int32_t expected[6] = {3, 3, 4, 5, 0, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dim->text[i]->text_type, expected[i]) << i;
    // The last entry arrives intact only if the skipped ones were stepped over by their full
    // length, two cells of characters in the case of "skipped too".
    EXPECT_EQ(dim->text[5]->stxt[0]->string->chars[0], widened("f", "DSUS")[0]);
}

TEST_F(DimensionTexts, DoubleByteFontsAreConvertedFirst) {
    DimTable t = text_table({std::make_tuple(1, std::string("KANJ"), std::string("AB")),
                             std::make_tuple(1, std::string("KANK"), std::string("AB")),
                             std::make_tuple(1, std::string("KANX"), std::string("AB"))});
    add_dim_texts(dim, 1, t, static_cast<int32_t>(t.size()));
    ASSERT_EQ(dim->ntext, 3);
    unsigned char converted[2] = {'A', 'B'};
    convert_host_dbcs(converted, 2);
    const std::string shifted(reinterpret_cast<const char*>(converted), 2);
    // If the conversion left these bytes alone, the checks below could not tell a converted text
    // from an unconverted one.
    ASSERT_NE(shifted, "AB");
    const dim2_string* kanj = dim->text[0]->stxt[0]->string;
    EXPECT_EQ(std::vector<int32_t>(kanj->chars, kanj->chars + 2), widened(shifted, "KANJ"));
    const dim2_string* kank = dim->text[1]->stxt[0]->string;
    EXPECT_EQ(std::vector<int32_t>(kank->chars, kank->chars + 2), widened(shifted, "KANK"));
    // KANX shares the first three letters but is not converted, so the font name has to be
    // compared in full.
    const dim2_string* plain = dim->text[2]->stxt[0]->string;
    EXPECT_EQ(std::vector<int32_t>(plain->chars, plain->chars + 2), widened("AB", "KANX"));
}

TEST_F(DimensionTexts, SubTextOriginWithPointAssociation) {
    run_options.pt_assoc = 1;
    DimTable t = text_table({std::make_tuple(1, std::string("DSUS"), std::string("12"))});
    add_dim_texts(dim, 1, t, static_cast<int32_t>(t.size()));
    ASSERT_EQ(dim->ntext, 1);
    // With pt_assoc set the line of text carries the text's own origin (4, 4); without it the
    // line's origin is 0, as in the first test of this group.
    EXPECT_DOUBLE_EQ(dim->text[0]->stxt[0]->origin.x, 4.0);
    EXPECT_DOUBLE_EQ(dim->text[0]->stxt[0]->origin.y, 4.0);
}

TEST_F(DimensionTexts, DamagedEntriesEndTheWalk) {
    DimTable t = text_table({std::make_tuple(1, std::string("DSUS"), std::string("12")),
                             std::make_tuple(1, std::string("DSUS"), std::string("34"))});
    // The second entry claims more characters than its cells hold, and a
    // zero length after it would never advance.
    t.put_int_float(12 + 9, 100, 0.0f);
    add_dim_texts(dim, 1, t, static_cast<int32_t>(t.size()));
    EXPECT_EQ(dim->ntext, 1);
    DimTable zero(3);
    zero.put_ints(1, 1, 0);
    add_dim_texts(dim, 1, zero, 3);
    EXPECT_EQ(dim->ntext, 1);
    // A length past the table.
    DimTable longer = text_table({std::make_tuple(1, std::string("DSUS"), std::string("12"))});
    longer.put_ints(1, 1, 50);
    // The length passed in, 60, would allow an entry of 50 cells, but the table has 13. The walk
    // must check the table's own size as well as the number it is given.
    add_dim_texts(dim, 1, longer, 60);
    EXPECT_EQ(dim->ntext, 1);
}

dim2_term_symbol* new_symbol() {
    // Zeroed C memory, so counts and pointers inside start out empty. The tests hand the symbol to
    // add_term_symbol and do not free it afterwards. The -5 shows whether the link to a graphic
    // was set.
    auto* s = static_cast<dim2_term_symbol*>(std::calloc(1, sizeof(dim2_term_symbol)));
    s->type = 1;
    s->assoc_graphics = -5;
    return s;
}

TEST_F(DimensionTexts, TerminatorSymbolsLinkToTheirGraphic) {
    const double line[6] = {0, 0, 10, 0, 0, 0};
    // The return value is the index of the new graphic, 0 and then 1; add_term_symbol takes that
    // index.
    ASSERT_EQ(dr_cat_dim_grapics(0, 0.1, 1, 1, 1, line, &dim->ngraphics, &dim->graphics), 0);
    ASSERT_EQ(dr_cat_dim_grapics(0, 0.1, 1, 1, 1, line, &dim->ngraphics, &dim->graphics), 1);
    add_term_symbol(dim, new_symbol(), 1);
    add_term_symbol(dim, new_symbol(), 1);
    add_term_symbol(dim, new_symbol(), 0);
    // A null symbol is ignored, so the count stays at 3.
    add_term_symbol(dim, nullptr, 0);
    ASSERT_EQ(dim->nsymbols, 3);
    EXPECT_EQ(dim->term_symbols[0]->assoc_graphics, 1);
    EXPECT_EQ(dim->term_symbols[2]->assoc_graphics, 0);
    // The link goes both ways: a symbol names its graphic, and the graphic lists its symbols by
    // their index in the dimension, so graphic 1 holds 0 and 1 and graphic 0 holds 2.
    ASSERT_EQ(dim->graphics[1]->nsymbols, 2);
    EXPECT_EQ(dim->graphics[1]->term_symbols[0], 0);
    EXPECT_EQ(dim->graphics[1]->term_symbols[1], 1);
    ASSERT_EQ(dim->graphics[0]->nsymbols, 1);
    EXPECT_EQ(dim->graphics[0]->term_symbols[0], 2);
    // A graphic that was not made: the symbol is dropped, nothing linked.
    add_term_symbol(dim, new_symbol(), -1);
    // There are two graphics, so 2 is the first index past the end.
    add_term_symbol(dim, new_symbol(), 2);
    EXPECT_EQ(dim->nsymbols, 3);
}

}  // namespace

KW_DRAFTS_FORMS(DimensionTables);
