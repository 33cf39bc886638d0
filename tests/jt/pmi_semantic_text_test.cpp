// The semantic PMI text of annotations: dimensions with their tolerance
// forms and symbols, note and frame texts, datum labels, surface finishes,
// welds, twins and bad input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "jt/jt_output_test_support.h"
#include "jt/pmi_semantic_text.h"
#include "jt/pmi_text.h"
#include "jt/pmi_writers.h"

namespace {

// Builds dimension2 annotations in memory and compares the semantic text made from them with exact
// expected strings. A test takes a bare dimension from make, fills it through values and line, and
// hands it to text_of, which puts it in the fixture's block and runs build_semantic_pmi_text on
// its index. The twin and bad input tests call that function themselves, because they attach
// attributes between the two steps or expect a result other than 0. Symbol codes in the expected
// strings go through markup, so the tests check the order of symbols and not the spelling of the
// font markup.
class SemanticTextTest : public JtOutputTest {
protected:
    // A dimension2 of dim_type with no text.
    static dimension2* make(int dim_type, int sub_type = 0) {
        dimension2* d = create_dimension2(-1);
        d->dim_type = dim_type;
        d->sub_type = sub_type;
        return d;
    }
    // Appends a line of codes with line number nline to block (made when
    // missing).
    static void line(dimension2* d, int block, int nline, const std::vector<int32_t>& codes) {
        // Makes the blocks up to and including the one asked for, so block 1 of a dimension
        // without text brings block 0 with it. realloc of a null pointer acts as malloc, so the
        // first block needs no case of its own.
        while (d->ntext <= block) {
            d->text = static_cast<Gco_char_block2**>(
                std::realloc(d->text, sizeof(Gco_char_block2*) * static_cast<size_t>(d->ntext + 1)));
            d->text[d->ntext++] = create_dimension2_text(0);
        }
        Gco_char_block2* b = d->text[block];
        b->stxt = static_cast<dim2_text_line**>(
            std::realloc(b->stxt, sizeof(dim2_text_line*) * static_cast<size_t>(b->nstxt + 1)));
        dim2_text_line* l = create_dimension2_text_line(0);
        l->nline = nline;
        l->string->nchars = static_cast<int32_t>(codes.size());
        // With no codes just the count is set, to 0. The data pointer of an empty vector may be
        // null, which memcpy must not be given.
        if (!codes.empty()) {
            l->string->chars = static_cast<int32_t*>(std::calloc(codes.size(), sizeof(int32_t)));
            std::memcpy(l->string->chars, codes.data(), codes.size() * sizeof(int32_t));
        }
        b->stxt[b->nstxt++] = l;
    }
    static std::vector<int32_t> codes(const char* s) {
        std::vector<int32_t> c;
        // The step through unsigned char keeps bytes above 127 positive where char is signed.
        for (; *s; ++s) c.push_back(static_cast<unsigned char>(*s));
        return c;
    }
    // Value, tolerances and the first value format of a dimension.
    static void values(dimension2* d, double v, double lower, double upper, int type, int precision) {
        // calloc leaves the format fields that are not set below at zero. Expects a dimension
        // fresh from make, as the pointers are set without a look at what they held.
        d->appearance = static_cast<dim2_appearance*>(std::calloc(1, sizeof(dim2_appearance)));
        d->appearance->first_value = static_cast<dim2_value_format*>(std::calloc(1, sizeof(dim2_value_format)));
        d->appearance->first_value->tolerance_type = type;
        d->appearance->first_value->linear_precision = precision;
        d->nvals = 1;
        d->value = static_cast<double*>(std::malloc(sizeof(double)));
        d->lower_tol_value = static_cast<double*>(std::malloc(sizeof(double)));
        d->upper_tol_value = static_cast<double*>(std::malloc(sizeof(double)));
        d->value[0] = v;
        d->lower_tol_value[0] = lower;
        d->upper_tol_value[0] = upper;
    }
    static std::string markup(int32_t code) {
        char out[16];
        gco_char_to_font_markup(code, out);
        return out;
    }
    std::string text_of(dimension2* d) {
        // Adding comes first, so that the num_ents passed below already covers the new entity.
        // Several dimensions of one test share the block under different indices.
        const int32_t id = b.add(GCO_DIMENSION2, d);
        std::string t;
        EXPECT_EQ(0, build_semantic_pmi_text(b.block.gco_data, b.block.num_ents, id, t));
        return t;
    }
    TestBlock b;
};

TEST_F(SemanticTextTest, PlusMinusToleranceGivesLimits) {
    dimension2* d = make(0);
    values(d, 25.0, 0.1, 0.1, 5, 2);
    // The upper limit comes first: 25.0 + 0.1 = 25.10, then 25.0 - 0.1 = 24.90. The dash belongs
    // to the format, the lower limit itself is positive.
    EXPECT_EQ("DIM\\w\\w25.10\\w-24.90", text_of(d));
}

TEST_F(SemanticTextTest, StackedLimitsWithADiameterSymbol) {
    dimension2* d = make(1);
    values(d, 10.0, 0.05, 0.1, 4, 2);
    // Of this line just the symbol 131 reaches the result. The 10.00 is the stored value at two
    // decimals, not the digits typed here.
    line(d, 0, 1, {131, '1', '0'});
    EXPECT_EQ("DIM\\w" + markup(131) + "10.00\\u-0.05\\n+0.10\\u", text_of(d));
}

TEST_F(SemanticTextTest, LimitTypeOneIsNotStacked) {
    dimension2* d = make(0);
    values(d, 10.0, 0.05, 0.1, 1, 2);
    EXPECT_EQ("DIM\\w10.00\\w-0.05\\w+0.10", text_of(d));
}

TEST_F(SemanticTextTest, EqualTolerancesTakeThePlusMinusSign) {
    dimension2* d = make(0);
    values(d, 10.0, 0.1, 0.1, 3, 2);
    // Lower and upper are both 0.1, so one figure after the sign of code 132 stands for the two.
    EXPECT_EQ("DIM\\w10.00\\w" + markup(132) + "0.10", text_of(d));
}

TEST_F(SemanticTextTest, DegreeSignFollowsTheValueOnce) {
    dimension2* d = make(2);
    values(d, 30.0, 0.5, 0.5, 3, 1);
    line(d, 0, 1, {'3', '0', 130});
    // A further line repeats 130; the result must still hold one sign, placed between 30.0 and the
    // tolerance.
    line(d, 0, 1, {130});
    EXPECT_EQ("DIM\\w30.0" + markup(130) + "\\w" + markup(132) + "0.5", text_of(d));
}

TEST_F(SemanticTextTest, ValuesAreInMillimetres) {
    // The stored length is multiplied by units: 1.0 * 25.4 = 25.4. The two zero tolerances are
    // equal and still written, as 132 and 0.0, here under type 1.
    run_options.units = 25.4;
    dimension2* d = make(0);
    values(d, 1.0, 0.0, 0.0, 1, 1);
    EXPECT_EQ("DIM\\w25.4\\w" + markup(132) + "0.0", text_of(d));
}

TEST_F(SemanticTextTest, NoteLines) {
    dimension2* d = make(9);
    line(d, 0, 1, codes("AB"));
    line(d, 0, 2, codes("C"));
    EXPECT_EQ("TXT\\w" + markup('A') + markup('B') + "\\n" + markup('C'), text_of(d));
    dimension2* late = make(9);
    // Counting starts at line number 1, so a first line numbered 2 gets a break with nothing in
    // front of it.
    line(late, 0, 2, codes("X"));
    EXPECT_EQ("TXT\\w\\n" + markup('X'), text_of(late));
}

TEST_F(SemanticTextTest, KindsByDimType) {
    dimension2* fcf = make(10);
    line(fcf, 0, 1, codes("A"));
    EXPECT_EQ("FCF\\w" + markup('A'), text_of(fcf));
    dimension2* target = make(12);
    line(target, 0, 1, codes("A"));
    EXPECT_EQ("TGT\\w" + markup('A'), text_of(target));
    dimension2* datum = make(11);
    line(datum, 0, 1, codes("A"));
    line(datum, 0, 1, {0x142});
    EXPECT_EQ("DTM\\wAB", text_of(datum));  // low eight bits, no separators
    EXPECT_EQ("WLD", text_of(make(15)));
    EXPECT_EQ("WLD", text_of(make(26)));
    // Types such as -1 and 30 fall back to TXT. With no text to follow, the kind stands alone
    // without a \w.
    EXPECT_EQ("TXT", text_of(make(-1)));
    EXPECT_EQ("TXT", text_of(make(30)));
}

TEST_F(SemanticTextTest, SurfaceFinishCodes) {
    const struct {
        int sub_type;
        const char* start;
    } rows[] = {{2, "SRFMRRA"}, {12, "SRFMRRN"}, {31, "SRFAPAN"}, {23, "SRFNMRA"}, {1, "SRFAPAA"}};
    for (const auto& r : rows) {
        dimension2* d = make(14, r.sub_type);
        line(d, 0, 1, codes("R"));
        EXPECT_EQ(std::string(r.start) + "\\w" + markup('R'), text_of(d)) << r.sub_type;
    }
}

TEST_F(SemanticTextTest, TwinGivesTheContentOwnTypeTheKind) {
    dimension2* twin = make(9);
    line(twin, 0, 1, codes("N"));
    const int32_t t = b.add(GCO_DIMENSION2, twin);
    dimension2* stroked = make(24);
    const int32_t s = b.add(GCO_DIMENSION2, stroked);
    // The attribute holds the twin's index in the block, so the twin has to be added before the
    // link can be made.
    attach_int_attribute(b.block.gco_data, s, ATTR_KEY_SEMANTIC_TWIN, "SEMANTIC_PMI", t);
    std::string text;
    EXPECT_EQ(0, build_semantic_pmi_text(b.block.gco_data, b.block.num_ents, s, text));
    // Type 24 of the stroked entity makes this a DIM, while the content is sought in the twin. Its
    // letter N is note text and does not show up here.
    EXPECT_EQ("DIM\\w", text);  // the twin has no appearance
    dimension2* note = make(23);
    const int32_t n = b.add(GCO_DIMENSION2, note);
    attach_int_attribute(b.block.gco_data, n, ATTR_KEY_SEMANTIC_TWIN, "SEMANTIC_PMI", t);
    text.clear();
    build_semantic_pmi_text(b.block.gco_data, b.block.num_ents, n, text);
    // Type 23 with the same twin gives TXT, and the N comes from the twin, as this note has no
    // line of its own.
    EXPECT_EQ("TXT\\w" + markup('N'), text);
}

TEST_F(SemanticTextTest, BadTwinsAndIndicesKeepTheEntityOrFail) {
    dimension2* note = make(9);
    line(note, 0, 1, codes("Q"));
    const int32_t n = b.add(GCO_DIMENSION2, note);
    // The index 100000 lies far past the last entity, so the link is passed over and the note's
    // own Q is written.
    attach_int_attribute(b.block.gco_data, n, ATTR_KEY_SEMANTIC_TWIN, "SEMANTIC_PMI", 100000);
    std::string text;
    EXPECT_EQ(0, build_semantic_pmi_text(b.block.gco_data, b.block.num_ents, n, text));
    EXPECT_EQ("TXT\\w" + markup('Q'), text);
    text.clear();
    // num_ents is one past the last valid index. After this and the next two failing calls text
    // must still be empty.
    EXPECT_EQ(-1, build_semantic_pmi_text(b.block.gco_data, b.block.num_ents, b.block.num_ents, text));
    EXPECT_EQ(-1, build_semantic_pmi_text(b.block.gco_data, b.block.num_ents, -1, text));
    EXPECT_EQ(-1, build_semantic_pmi_text(nullptr, 0, 0, text));
    EXPECT_TRUE(text.empty());
}

TEST_F(SemanticTextTest, HugePrecisionIsBounded) {
    dimension2* d = make(0);
    // Taken literally, this precision would print a million decimals for the value and as many for
    // the tolerance.
    values(d, 1.0, 0.0, 0.0, 1, 1000000);
    const std::string t = text_of(d);
    EXPECT_LT(t.size(), 200u);
    EXPECT_EQ(0u, t.find("DIM\\w1.00000000000000000\\w"));
}

}  // namespace
