// Semantic dimensions: type and attachment, standard and formats, values
// and tolerances with and without scaling, tolerance displays, texts with
// their limits, leaders, and dimensions without an entity.
#include <string>
#include <vector>

#include "base/run_options.h"
#include "jt/pmi_semantic_dimensions.h"
#include "jt/pmi_test_support.h"
#include "jt/pmi_writers.h"

namespace {

class SemanticDimensionTest : public PmiWriterTest {
protected:
    void SetUp() override {
        PmiWriterTest::SetUp();
        run_options.extended_pmi = 1;
        run_options.pmi_scale = 0;
        run_options.pmi_semantic_attr_original = 1;
    }
    // A dimension of dim_type with one text block, its stroked entity on the part.
    dimension2* make(int dim_type) {
        dimension2* d = make_dimension(dim_type);
        entity_ = static_cast<JtkPMIDimension*>(JtkEntityFactory::createPMI(JtkPMI_DIMENSION, part_));
        entity_->setId(++pmi_id_counter);
        return d;
    }
    static void values(dimension2* d, double v, double lower, double upper, int type) {
        d->appearance = static_cast<dim2_appearance*>(std::calloc(1, sizeof(dim2_appearance)));
        d->appearance->first_value = static_cast<dim2_value_format*>(std::calloc(1, sizeof(dim2_value_format)));
        d->appearance->first_value->tolerance_type = type;
        d->appearance->first_value->linear_precision = 2;
        std::strcpy(d->appearance->first_value->units, "MM");
        d->nvals = 1;
        d->value = static_cast<double*>(std::malloc(sizeof(double)));
        d->lower_tol_value = static_cast<double*>(std::malloc(sizeof(double)));
        d->upper_tol_value = static_cast<double*>(std::malloc(sizeof(double)));
        d->value[0] = v;
        d->lower_tol_value[0] = lower;
        d->upper_tol_value[0] = upper;
    }
    // Adds a text block of text_type with one line of text.
    static void block(dimension2* d, int text_type, const char* text) {
        d->text = static_cast<Gco_char_block2**>(
            std::realloc(d->text, sizeof(Gco_char_block2*) * static_cast<size_t>(d->ntext + 1)));
        Gco_char_block2* b = create_dimension2_text(0);
        for (int k = 0; k < 3; ++k) b->orient[k][k] = 1.0;
        b->text_type = text_type;
        b->stxt = static_cast<dim2_text_line**>(std::calloc(1, sizeof(dim2_text_line*)));
        b->stxt[0] = create_dimension2_text_line(0);
        b->stxt[0]->nline = 1;
        b->stxt[0]->params.height = 2.5;
        const size_t n = std::strlen(text);
        b->stxt[0]->string->nchars = static_cast<int32_t>(n);
        if (n) {
            b->stxt[0]->string->chars = static_cast<int32_t*>(std::calloc(n, sizeof(int32_t)));
            for (size_t i = 0; i < n; ++i) b->stxt[0]->string->chars[i] = static_cast<unsigned char>(text[i]);
        }
        b->nstxt = 1;
        d->text[d->ntext++] = b;
    }
    // The last setting of that name, or null.
    const JtkPMISetting* setting(const std::string& name) const {
        const JtkPMISetting* found = nullptr;
        for (const JtkPMISetting& s : entity_->settings())
            if (s.name == name) found = &s;
        return found;
    }
    double number(const std::string& name, size_t i = 0) const {
        const JtkPMISetting* s = setting(name);
        return s && i < s->numbers.size() ? s->numbers[i] : -999.0;
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const JtkPMISetting& s : entity_->settings()) n += s.name == name;
        return n;
    }
    void write(dimension2* d) {
        const int32_t id = add(d);
        EXPECT_EQ(pmi_id_counter, put_semantic_dimension(part_, &b.block, id, id, b.block.gco_data[id].attributes));
    }
    JtkPMIDimension* entity_ = nullptr;
};

TEST_F(SemanticDimensionTest, TypeAndAttachmentByKind) {
    const int kinds[4][3] = {{0, 1, 2}, {1, 3, 7}, {2, 2, -999}, {3, 0, -999}};
    for (const auto& k : kinds) {
        write(make(k[0]));
        EXPECT_EQ(k[1], number("setType")) << k[0];
        EXPECT_EQ(k[2], number("setAttachmentType")) << k[0];
    }
}

TEST_F(SemanticDimensionTest, ToleranceDisplays) {
    dimension2* pm = make(0);
    values(pm, 25, 0.1, 0.1, 5);
    write(pm);
    EXPECT_EQ(4, number("setToleranceDisplay"));
    EXPECT_EQ(0, number("setZeroToleranceDisplay"));
    EXPECT_EQ(1, setting("setZeroToleranceDisplay")->visibility);

    dimension2* lim = make(0);
    values(lim, 25, -0.1, 0.1, 1);
    write(lim);
    EXPECT_EQ(4, number("setToleranceDisplay"));
    run_options.pmi_semantic_attr_original = 0;
    dimension2* orig = make(0);
    values(orig, 25, -0.1, 0.1, 1);
    write(orig);
    EXPECT_EQ(0, number("setToleranceDisplay"));
    run_options.pmi_semantic_attr_original = 1;

    dimension2* unequal = make(0);
    values(unequal, 25, -0.1, 0.2, 2);
    write(unequal);
    EXPECT_EQ(1, number("setToleranceDisplay"));

    dimension2* basic = make(0);
    values(basic, 25, 0, 0, 9);
    write(basic);
    EXPECT_EQ(1, number("setBasic"));
    EXPECT_EQ(2, count("setBasic"));  // first off, then on
    EXPECT_EQ(1, number("setToleranceDisplay"));
    EXPECT_EQ(1, number("setZeroToleranceDisplay"));
}

TEST_F(SemanticDimensionTest, ValuesScaledOnlyWithPmiScale) {
    run_options.units = 25.4;
    dimension2* d = make(0);
    values(d, 25, -0.1, 0.2, 1);
    write(d);
    EXPECT_EQ(25, number("setValue"));
    EXPECT_EQ(-0.1, number("setLowerDelta"));
    EXPECT_EQ(0.2, number("setUpperDelta"));
    run_options.pmi_scale = 1;
    dimension2* s = make(0);
    values(s, 25, -0.1, 0.2, 1);
    write(s);
    EXPECT_DOUBLE_EQ(25 * 25.4, number("setValue"));
    EXPECT_DOUBLE_EQ(-0.1 * 25.4, number("setLowerDelta"));
    dimension2* in = make(0);
    values(in, 25, -0.1, 0.2, 1);
    std::strcpy(in->appearance->first_value->units, "in");
    write(in);
    EXPECT_DOUBLE_EQ(25 * 25.4 * 25.4, number("setValue"));
}

TEST_F(SemanticDimensionTest, MissingTolerancesDefault) {
    dimension2* d = make(0);
    values(d, 25, 0, 0, 5);
    std::free(d->lower_tol_value);
    std::free(d->upper_tol_value);
    d->lower_tol_value = d->upper_tol_value = nullptr;
    write(d);
    EXPECT_EQ(-0.1, number("setLowerDelta"));
    EXPECT_EQ(0.1, number("setUpperDelta"));
    EXPECT_EQ(4, number("setToleranceDisplay"));
}

TEST_F(SemanticDimensionTest, TextLimits) {
    dimension2* d = make(0);
    // make() gave one block of type 0 (a value, no text); four decorations
    // and the value make five primary blocks: the value is suppressed.
    block(d, 4, "P");
    block(d, 5, "S");
    block(d, 6, "B");
    block(d, 7, "A");
    write(d);
    ASSERT_EQ(4, entity_->numDimensionTexts());
    EXPECT_EQ("Prefix", entity_->dimensionTexts()[0]->getName().str());
    EXPECT_EQ("After", entity_->dimensionTexts()[3]->getName().str());
    ASSERT_EQ(1, entity_->dimensionTexts()[0]->numItems());
    EXPECT_EQ(6, entity_->dimensionTexts()[0]->itemFormats()[0]);

    dimension2* six = make(0);
    block(six, 4, "P");
    block(six, 5, "S");
    block(six, 6, "B");
    block(six, 7, "A");
    block(six, 8, "I");
    write(six);
    EXPECT_EQ(4, entity_->numDimensionTexts());
}

TEST_F(SemanticDimensionTest, DualTextsAndEmptyLines) {
    dimension2* d = make(0);
    d->text[0]->text_type = 1;  // its only line converts to nothing
    block(d, 12, "25.4");
    write(d);
    ASSERT_EQ(1, entity_->numDimensionTexts());
    EXPECT_EQ("Value", entity_->dimensionTexts()[0]->getName().str());
    EXPECT_EQ(0, entity_->dimensionTexts()[0]->numItems());
    ASSERT_EQ(1u, entity_->dualDimensionTexts().size());
    EXPECT_EQ("Value", entity_->dualDimensionTexts()[0]->getName().str());
    // The line number runs on across blocks: line 1 after the first block's
    // line 0 starts with a new-line item.
    ASSERT_EQ(2, entity_->dualDimensionTexts()[0]->numItems());
    EXPECT_EQ("/n", entity_->dualDimensionTexts()[0]->items()[0].str());
    EXPECT_EQ("25.4", entity_->dualDimensionTexts()[0]->items()[1].str());
}

TEST_F(SemanticDimensionTest, WrittenTextsAreStrokedIntoTheEntity) {
    dimension2* d = make(0);
    d->text[0]->text_type = 4;
    block(d, 5, "MM");
    d->text[1]->origin = {20, 0, 0};
    write(d);
    // One stroked text per block that has characters: the first has none.
    ASSERT_EQ(1u, entity_->visualTextData().size());
    const JtkPMIVisualEntity::TextData& t = entity_->visualTextData()[0];
    EXPECT_EQ("MM", t.text.str());
    EXPECT_FALSE(t.strokeLengths.empty());
    EXPECT_GT(t.box[2], t.box[0]);
    EXPECT_GT(t.box[5], t.box[1]);
    // Placed at the block's origin relative to the first block's.
    EXPECT_GE(t.box[0], 19.0);
}

TEST_F(SemanticDimensionTest, AtMostTwoLeaders) {
    dimension2* d = make(0);
    add_line(d, 0, 0, 0, 10, 0);
    d->graphics[0]->colour = 0x0000FF;
    d->graphics[0]->line_font = 2;
    add_line(d, 1, 1, 2, 1, 5);
    add_line(d, 1, 9, 2, 9, 5);
    add_line(d, 2, 3, 3, 4, 4);
    write(d);
    EXPECT_EQ(2, entity_->numLeaders());
    EXPECT_EQ(2, count("setLeaderTerminator"));
    EXPECT_EQ(9, number("setLeaderTerminator", 1));
    EXPECT_EQ("0x00FF0000", setting("setLeaderColour")->text);
    EXPECT_EQ(5, number("setLeaderLineType", 1));
    EXPECT_EQ(5, number("setLeaderStubLength", 1));
}

TEST_F(SemanticDimensionTest, NoDimensionEntityLeavesThePartAlone) {
    dimension2* d = make_dimension(0);
    const int32_t id = add(d);
    EXPECT_EQ(0, put_semantic_dimension(part_, &b.block, id, id, nullptr));
    EXPECT_EQ(0, pmi_count());
}

TEST_F(SemanticDimensionTest, OffWithoutExtendedPmi) {
    run_options.extended_pmi = 0;
    write(make(0));
    EXPECT_TRUE(entity_->settings().empty());
}

}  // namespace
