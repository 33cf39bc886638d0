// Tests of the semantic writers of notes, datum feature symbols and targets,
// feature control frames and surface finishes: on the stroked entity, through
// the toolkit layer and in the JT PMI element read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "jt/pmi_semantic_test_support.h"

namespace {

// Runs hand-made annotations through the PMI dispatch and checks what the semantic writers set on
// the resulting toolkit entities. write adds a dimension to the block and calls put_pmi_entity,
// and last fetches the newest entity of the part. The setter calls made on an entity can be looked
// up by name, and number and text pick one argument out of one such call. Some tests also read the
// written element back and compare its properties, and one calls the writers without the dispatch.
// run_options is shared state, so the tests that change it set it back.
class PmiSemanticWriterTest : public PmiSemanticTest {
protected:
    // The stroked entity of an annotation of dim_type made by the dispatch.
    int32_t write(dimension2* d) {
        const int32_t id = add(d);
        put_pmi_entity(part_, &b.block, id);
        return id;
    }
    // Relies on new entities going to the end of the part's list, and needs at least one to be
    // there.
    JtkPMIEntity* last() const { return pmi(pmi_count() - 1); }
    static double number(const JtkPMIEntity* e, const std::string& name, size_t at = 0, size_t index = 0) {
        // at picks one of the calls of that name in the order they were made, index one of its
        // numbers. Setters of a tolerance compartment have the compartment index as number 0, so
        // their value is read with index 1. A missing call or number gives -999, which no test
        // expects, instead of a read past the end.
        const auto s = settings(e, name);
        if (at >= s.size() || index >= s[at].numbers.size()) return -999;
        return s[at].numbers[index];
    }
    static std::string text(const JtkPMIEntity* e, const std::string& name, size_t at = 0) {
        const auto s = settings(e, name);
        // The marker keeps a setter that was never called apart from one called with an empty
        // string, as setFont is for notes.
        return at < s.size() ? s[at].text : "<absent>";
    }
};

// ------------------------------------------------------------------- notes ---

TEST_F(PmiSemanticWriterTest, NoteLinesBecomeItemsWithLineBreaks) {
    dimension2* d = bare(9);
    add_text_line(d, 0, 1, ascii("AB"));
    add_text_line(d, 0, 2, ascii("C<D"));
    add_text_line(d, 0, 2, ascii("E"));
    write(d);
    ASSERT_EQ(pmi_count(), 1);
    auto* note = static_cast<JtkPMINote*>(last());
    ASSERT_EQ(note->numTexts(), 1);
    const JtkPMIText* t = note->texts()[0];
    // Three text lines give four items: the step from line number 1 to 2 adds a /n item after AB,
    // and E shares number 2 with the line before it. The < of the second line comes out as $<.
    ASSERT_EQ(t->numItems(), 4);
    EXPECT_EQ(t->items()[0].str(), "AB");
    EXPECT_EQ(t->items()[1].str(), "/n");
    EXPECT_EQ(t->items()[2].str(), "C$<D");
    EXPECT_EQ(t->items()[3].str(), "E");   // same line number: no break
    // The break item has the same format 6 as the items with text.
    for (int f : t->itemFormats()) EXPECT_EQ(f, 6);
    EXPECT_EQ(t->getName().str(), "note text");
    // Only the first item's text gets an outline of type 1.
    ASSERT_EQ(t->outlines().size(), 1u);
    EXPECT_EQ(t->outlines()[0]->getType(), 1);
    EXPECT_EQ(text(note, "setIdentifier"), "note identifier");
    EXPECT_EQ(text(note, "setRevision"), "note revision ...");
    EXPECT_EQ(text(note, "setFont"), "");
    EXPECT_NE(written().find("PMI NOTE entity validity 1\n"), std::string::npos);

    const jtread::PmiManager m = read_back();
    ASSERT_EQ(m.generic.size(), 1u);
    EXPECT_EQ(file_properties(m, 0, "Text0.Name"), std::vector<std::string>{"note text"});
    EXPECT_EQ(file_properties(m, 0, "Text0.Item2.Language"), std::vector<std::string>{"English"});
    EXPECT_EQ(file_properties(m, 0, "Identifier"), std::vector<std::string>{"note identifier"});
    EXPECT_EQ(file_properties(m, 0, "Text0.Outline"), std::vector<std::string>{"1"});
}

TEST_F(PmiSemanticWriterTest, SecondBlockBreaksAndFramedBlocksAddOutlines) {
    dimension2* d = bare(9);
    add_text_line(d, 0, 1, ascii("A"));
    add_text_line(d, 1, 3, {128});   // no exact PMI form: no item, the number still counts
    add_text_line(d, 1, 3, ascii("B"));
    d->text[1]->frame = static_cast<dim2_frame*>(std::calloc(1, sizeof(dim2_frame)));
    d->text[1]->frame->type = 1;
    write(d);
    auto* note = static_cast<JtkPMINote*>(last());
    const JtkPMIText* t = note->texts()[0];
    // The items are A, /n and B. The jump from line number 1 to 3 makes one break, not two.
    ASSERT_EQ(t->numItems(), 3);
    EXPECT_EQ(t->items()[1].str(), "/n");
    EXPECT_EQ(t->items()[2].str(), "B");
    // The frame of the second block becomes an outline of the note itself, not of its text, and
    // frame type 1 turns into outline type 8.
    ASSERT_EQ(note->numOutlines(), 1);
    EXPECT_EQ(note->outlines()[0]->getType(), 8);
}

TEST_F(PmiSemanticWriterTest, NoteOfCodesWithoutExactFormHasATextWithoutItems) {
    // Type 27 is written as a note just as type 9 is. The text object is made even though neither
    // code can be put into an item.
    dimension2* d = bare(27);
    add_text_line(d, 0, 1, {128, 128});
    write(d);
    auto* note = static_cast<JtkPMINote*>(last());
    ASSERT_EQ(note->numTexts(), 1);
    EXPECT_EQ(note->texts()[0]->numItems(), 0);
}

TEST_F(PmiSemanticWriterTest, SemanticModeMakesTheNoteWithVisualText) {
    run_options.semantic_pmi = 1;
    dimension2* d = bare(9);
    add_text_line(d, 0, 1, ascii("X"));
    add_text_line(d, 0, 2, ascii("Y"));
    write(d);
    // Set back before the first ASSERT, since a failing ASSERT leaves the test at once and would
    // skip a later reset.
    run_options.semantic_pmi = 0;
    ASSERT_EQ(pmi_count(), 1);
    auto* note = static_cast<JtkPMINote*>(last());
    EXPECT_EQ(note->getName().str(), "Note_NAME");
    // The block's two lines as one stroked text, as a dimension's block is.
    ASSERT_EQ(note->visualTextData().size(), 1u);
    const JtkPMIVisualEntity::TextData& text = note->visualTextData()[0];
    EXPECT_EQ(text.text.str(), "X\nY");
    EXPECT_FALSE(text.strokeLengths.empty());
    // strokes is a flat list of x and y in turn, so its size has to be even and the loop below
    // goes in steps of two.
    EXPECT_EQ(text.strokes.size() % 2, 0u);
    // The box holds every stroke point.
    for (size_t i = 0; i + 1 < text.strokes.size(); i += 2) {
        // In box, numbers 0 and 1 are the smallest x and y, number 2 is the largest x and number 5
        // the largest y. The 1e-5 allows for rounding.
        EXPECT_GE(text.strokes[i], text.box[0] - 1e-5);
        EXPECT_LE(text.strokes[i], text.box[2] + 1e-5);
        EXPECT_GE(text.strokes[i + 1], text.box[1] - 1e-5);
        EXPECT_LE(text.strokes[i + 1], text.box[5] + 1e-5);
    }
    EXPECT_FLOAT_EQ(note->visualTextHeight(), 8.0f);   // the text properties come last

    // In the file: the stroked text beside the note's items (strings without strokes).
    const jtread::PmiManager m = read_back();
    ASSERT_EQ(m.generic.size(), 1u);
    int stroked = 0;
    for (const jtread::PmiText& t : m.generic[0].data.texts) {
        // The note's items are stored as texts as well, but without strokes, so they are passed
        // over to find the one stroked text.
        if (t.strokes.count() == 0) continue;
        ++stroked;
        EXPECT_EQ(m.text(t.stringId), "X\nY");
        EXPECT_EQ(t.strokes.count(), text.strokeLengths.size());
    }
    EXPECT_EQ(stroked, 1);

    // Y lies below X: the two lines' box is taller than the box of X alone.
    run_options.semantic_pmi = 1;
    dimension2* one = bare(9);
    add_text_line(one, 0, 1, ascii("X"));
    write(one);
    run_options.semantic_pmi = 0;
    // text still refers to the first note, which stays on the part, so the boxes of the two notes
    // can be compared.
    const auto* single = static_cast<JtkPMINote*>(last());
    ASSERT_EQ(single->visualTextData().size(), 1u);
    const double* box = single->visualTextData()[0].box;
    // The second line may add less than a full line height, so the test asks for more than 1.5
    // times the height of X alone. The lower edge must drop, which shows that Y was placed below
    // and not above.
    EXPECT_GT(text.box[5] - text.box[1], 1.5 * (box[5] - box[1]));
    EXPECT_LT(text.box[1], box[1]);
}

TEST_F(PmiSemanticWriterTest, SemanticModeStrokesEachTextBlockAtItsOrigin) {
    run_options.semantic_pmi = 1;
    dimension2* d = bare(9);
    add_text_line(d, 0, 1, ascii("A"));
    add_text_line(d, 1, 1, ascii("A"));
    // Both blocks hold the same letter, so their strokes may differ just by this origin: 100 in x
    // and nothing in y.
    d->text[1]->origin = {100, 0, 0};
    add_text_line(d, 2, 1, {});   // no characters: nothing stroked
    write(d);
    run_options.semantic_pmi = 0;
    auto* note = static_cast<JtkPMINote*>(last());
    ASSERT_EQ(note->visualTextData().size(), 2u);
    const auto& first = note->visualTextData()[0];
    const auto& second = note->visualTextData()[1];
    // Equal sizes are required first, because the loop uses one index for both lists.
    ASSERT_EQ(first.strokes.size(), second.strokes.size());
    for (size_t i = 0; i + 1 < first.strokes.size(); i += 2) {
        EXPECT_NEAR(second.strokes[i] - first.strokes[i], 100.0, 1e-3);
        EXPECT_NEAR(second.strokes[i + 1], first.strokes[i + 1], 1e-5);
    }
}

TEST_F(PmiSemanticWriterTest, NoteWithoutExtendedPmiGetsNothing) {
    run_options.extended_pmi = 0;
    dimension2* d = bare(9);
    add_text_line(d, 0, 1, ascii("X"));
    write(d);
    run_options.extended_pmi = 1;
    // The entity itself is still made, or last would have nothing to return; it is the semantic
    // text that is left out.
    EXPECT_EQ(static_cast<JtkPMINote*>(last())->numTexts(), 0);
}

// ------------------------------------------------------------------ datums ---

TEST_F(PmiSemanticWriterTest, DatumTargetLabelsAndIndices) {
    struct Row {
        const char* line;
        const char* label;
        // The label is the letters before the first digit, and the index is all digits of the line
        // joined together. A1B2 therefore gives A and 12, with the B dropped, and B without digits
        // gives index 0.
        int index;
    } rows[] = {{"A12", "A", 12}, {"B", "B", 0}, {"A1B2", "A", 12}};
    for (const Row& r : rows) {
        dimension2* d = bare(12);
        // Line number 2 holds the label. With no line numbered 1, which would hold the size, the
        // type stays at 4 and the inner diameter at 0.
        add_text_line(d, 0, 2, ascii(r.line));
        write(d);
        JtkPMIEntity* e = last();
        EXPECT_EQ(text(e, "setLabel"), r.label) << r.line;
        EXPECT_EQ(number(e, "setIndex"), r.index) << r.line;
        EXPECT_EQ(number(e, "setType"), 4) << r.line;
        EXPECT_EQ(number(e, "setInnerDiameter"), 0) << r.line;
        EXPECT_EQ(number(e, "setLineFactor"), 1) << r.line;
    }
}

TEST_F(PmiSemanticWriterTest, DatumTargetSizeLines) {
    dimension2* d = bare(12);
    // The sign 131 in the size line changes the type to 3, and the digits after it become the
    // diameter 10.
    add_text_line(d, 0, 1, {131, '1', '0'});
    add_text_line(d, 0, 2, ascii("C3"));
    d->text[0]->frame = static_cast<dim2_frame*>(std::calloc(1, sizeof(dim2_frame)));
    d->text[0]->frame->length = 7;
    d->text[0]->frame->height = 4;
    // A second block without a diameter sign keeps type 3.
    add_text_line(d, 1, 1, ascii("5"));
    write(d);
    JtkPMIEntity* e = last();
    EXPECT_EQ(count(e, "setType"), 2u);
    EXPECT_EQ(number(e, "setType", 0), 3);
    EXPECT_EQ(number(e, "setDiameter", 0), 10);
    EXPECT_EQ(number(e, "setType", 1), 3);
    EXPECT_EQ(number(e, "setDiameter", 1), 5);
    EXPECT_EQ(number(e, "setLength"), 7);
    EXPECT_EQ(number(e, "setWidth"), 4);
    // The second block has no frame, so length and width are set once, from the frame of the
    // first: length 7 as length and height 4 as width.
    EXPECT_EQ(count(e, "setLength"), 1u);

    dimension2* plain = bare(12);
    add_text_line(plain, 0, 1, ascii("10"));
    write(plain);
    // The same digits without the sign 131 leave the type at 4, and no diameter is set at all.
    EXPECT_EQ(number(last(), "setType"), 4);
    EXPECT_EQ(count(last(), "setDiameter"), 0u);
}

TEST_F(PmiSemanticWriterTest, LongDatumTargetLinesAreKeptToTheWorkTextLimit) {
    dimension2* d = bare(12);
    std::vector<int32_t> label(300, 'A');
    label.push_back('7');
    add_text_line(d, 0, 2, label);
    std::vector<int32_t> size = {131};
    size.insert(size.end(), 400, '9');
    // The sign takes one of the 255 places kept, which leaves 254 nines, a value of about 1e254.
    // All 400 nines would go beyond the largest double, about 1.8e308.
    add_text_line(d, 0, 1, size);
    write(d);
    JtkPMIEntity* e = last();
    EXPECT_EQ(text(e, "setLabel").size(), 255u);
    EXPECT_EQ(number(e, "setIndex"), 0);   // the digit lies past the limit
    EXPECT_EQ(number(e, "setType"), 3);
    EXPECT_GT(number(e, "setDiameter"), 1e250);   // 254 nines
}

TEST_F(PmiSemanticWriterTest, DatumFeatureSymbolTakesTheLastLine) {
    dimension2* d = bare(11);
    add_text_line(d, 0, 1, ascii("A"));
    add_text_line(d, 0, 2, ascii("B"));
    add_text_line(d, 0, 3, {128});   // no text: label kept
    write(d);
    JtkPMIEntity* e = last();
    EXPECT_EQ(e->getCadType(), JtkPMI_DATUM_FEATURE_SYMBOL);
    // A and B each set the label in turn, so the second call decides what the entity ends up with.
    // The file read back below lists both settings.
    EXPECT_EQ(count(e, "setLabel"), 2u);
    EXPECT_EQ(text(e, "setLabel", 1), "B");
    EXPECT_EQ(number(e, "setIndividuallyApplied"), 1);
    const jtread::PmiManager m = read_back();
    EXPECT_EQ(file_properties(m, 0, "Label"), (std::vector<std::string>{"A", "B"}));
}

// --------------------------------------------------- feature control frames ---

TEST_F(PmiSemanticWriterTest, FeatureControlFrameCells) {
    dimension2* d = bare(10);
    // Each line added is one cell of the frame: the characteristic, then the tolerance, then the
    // datums. Code 160 gives characteristic 3.
    add_text_line(d, 0, 1, {160});
    add_text_line(d, 0, 1, {131, '0', '.', '1', 167});
    add_text_line(d, 0, 1, ascii("A"));
    add_text_line(d, 0, 1, ascii("B"));
    add_text_line(d, 0, 1, ascii("C"));
    write(d);
    auto* f = static_cast<JtkPMIFeatureControlFrame*>(last());
    EXPECT_EQ(number(f, "setCharacteristic"), 3);
    EXPECT_EQ(f->numToleranceCompartments(), 1);
    // Sign and modifier are taken off the cell and just the number stays: 131 gives zone shape 0,
    // 167 gives modifier 1, and one decimal gives precision 1.
    EXPECT_EQ(text(f, "setToleranceCompartmentValue"), "0.1");
    EXPECT_EQ(number(f, "setToleranceCompartmentPrecision", 0, 1), 1);
    EXPECT_EQ(number(f, "setToleranceCompartmentZoneShape", 0, 1), 0);
    EXPECT_EQ(number(f, "setToleranceCompartmentModifier", 0, 1), 1);
    const auto labels = settings(f, "setToleranceCompartmentDatumLabel");
    ASSERT_EQ(labels.size(), 3u);
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(labels[g].text, std::string(1, static_cast<char>('A' + g)));
        // The numbers are the compartment, the place of the datum within it, and 0. A, B and C
        // take the places 0, 1 and 2.
        EXPECT_EQ(labels[g].numbers, (std::vector<double>{0, double(g), 0}));
    }
    EXPECT_EQ(count(f, "addToleranceCompartmentDatum"), 3u);
    EXPECT_NE(written().find("PMI FCF entity validity 1\n"), std::string::npos);
    const jtread::PmiManager m = read_back();
    EXPECT_EQ(file_properties(m, 0, "Characteristic"), std::vector<std::string>{"3"});
    // A property lists the arguments of the call, so the 0 before the comma is the compartment
    // index and 0.1 the value.
    EXPECT_EQ(file_properties(m, 0, "ToleranceCompartmentValue"), std::vector<std::string>{"0,0.1"});
}

TEST_F(PmiSemanticWriterTest, ToleranceValuesByUnitScale) {
    struct Row {
        double scale;
        int units;
        const char* value;
    } rows[] = {{1.0, 1, "0.05"}, {25.4, 2, "0.05"}, {10.0, 1, "0.50"}, {1000.0, 0, "0.05"}};
    for (const Row& r : rows) {
        run_options.units = r.scale;
        dimension2* d = bare(10);
        add_text_line(d, 0, 1, {152});
        // The decimal comma is turned into a point, and the two decimals give precision 2, which
        // also holds for the scaled 0.50.
        add_text_line(d, 0, 1, ascii("0,05"));
        write(d);
        JtkPMIEntity* f = last();
        EXPECT_EQ(number(f, "setCharacteristic"), 11);
        EXPECT_EQ(text(f, "setToleranceCompartmentValue"), r.value) << r.scale;
        EXPECT_EQ(number(f, "setToleranceCompartmentPrecision", 0, 1), 2) << r.scale;
        EXPECT_EQ(number(f, "setUnits"), r.units) << r.scale;
    }
    run_options.units = 1.0;
}

TEST_F(PmiSemanticWriterTest, ZoneShapesModifiersAndNumberRuns) {
    dimension2* d = bare(10);
    add_text_line(d, 0, 1, {158});
    // One cell with several runs of digits. S before 131 makes zone shape 1 instead of 0. The
    // digits after 170 are the projected value 25, and those after 188 the unequal value 1,5,
    // which keeps its comma.
    add_text_line(d, 0, 1, {'S', 131, '1', 170, '2', '5', 188, '1', ',', '5', 173, 174, 175});
    add_text_line(d, 0, 1, {'A', '-', 'B', 168});
    add_text_line(d, 0, 1, {'A', '-', 'B', 175});
    write(d);
    JtkPMIEntity* f = last();
    EXPECT_EQ(number(f, "setCharacteristic"), 2);
    EXPECT_EQ(count(f, "setToleranceCompartmentZoneShape"), 1u);
    EXPECT_EQ(number(f, "setToleranceCompartmentZoneShape", 0, 1), 1);
    EXPECT_EQ(text(f, "setToleranceCompartmentProjectedValue"), "25");
    EXPECT_EQ(text(f, "setToleranceCompartmentUnequalValue"), "1,5");
    // This flag is set more than once for the compartment, and the later call is the one that
    // counts; the tangent plane flag below is read the same way.
    EXPECT_EQ(number(f, "setToleranceCompartmentProjected", 1, 1), 1);
    EXPECT_EQ(number(f, "setToleranceCompartmentUnequal", 0, 1), 1);
    EXPECT_EQ(number(f, "setToleranceCompartmentUnequalDisplay", 0, 1), 0);
    EXPECT_EQ(count(f, "addToleranceCompartmentStatistical"), 1u);
    EXPECT_EQ(number(f, "setToleranceCompartmentTangentPlane", 1, 1), 1);
    EXPECT_EQ(count(f, "addToleranceCompartmentFreeState"), 1u);
    const auto labels = settings(f, "setToleranceCompartmentDatumLabel");
    ASSERT_EQ(labels.size(), 2u);
    // The first label keeps its hyphen, while the second comes out as AB. The closing code is not
    // part of either label: 168 becomes datum modifier 2 and 175 the free state of datum 1.
    EXPECT_EQ(labels[0].text, "A-B");
    EXPECT_EQ(labels[1].text, "AB");
    EXPECT_EQ(settings(f, "setToleranceCompartmentDatumModifier")[0].numbers, (std::vector<double>{0, 0, 0, 2}));
    EXPECT_EQ(settings(f, "addToleranceCompartmentDatumFreeState")[0].numbers, (std::vector<double>{0, 1, 0}));
}

TEST_F(PmiSemanticWriterTest, FrameTextsAndASecondRow) {
    dimension2* d = bare(10);
    // The symbol rows are added before ABOVE, although their line numbers are higher, so the
    // writer meets the symbols first and can place both texts against them.
    add_text_line(d, 0, 2, {154});
    add_text_line(d, 0, 2, ascii("0.2"));
    add_text_line(d, 0, 3, {153});   // second row: no characteristic of its own
    add_text_line(d, 0, 3, ascii("0.3"));
    add_text_line(d, 0, 1, ascii("ABOVE"));
    add_text_line(d, 0, 4, ascii("BELOW"));
    write(d);
    auto* f = static_cast<JtkPMIFeatureControlFrame*>(last());
    EXPECT_EQ(count(f, "setCharacteristic"), 1u);
    EXPECT_EQ(number(f, "setCharacteristic"), 6);
    EXPECT_EQ(f->numToleranceCompartments(), 2);
    ASSERT_EQ(f->fcfTexts().size(), 2u);
    EXPECT_EQ(f->fcfTexts()[0]->items()[0].str(), "ABOVE");
    // The symbol line number is that of the last symbol seen (3).
    EXPECT_EQ(settings(f, "setFCFTextPosition")[0].numbers, (std::vector<double>{0, 1}));
    EXPECT_EQ(settings(f, "setFCFTextPosition")[1].numbers, (std::vector<double>{1, 2}));
    const jtread::PmiManager m = read_back();
    EXPECT_EQ(file_properties(m, 0, "Text1.Item0.TextHeight"), std::vector<std::string>{"2.5"});
}

TEST_F(PmiSemanticWriterTest, FirstLineOfSeveralCharactersMakesOnlyFrameTexts) {
    dimension2* d = bare(10);
    for (int k = 0; k < 6; ++k) add_text_line(d, 0, 1, k == 1 ? std::vector<int32_t>{128} : ascii("T" + std::to_string(k)));
    write(d);
    auto* f = static_cast<JtkPMIFeatureControlFrame*>(last());
    EXPECT_EQ(count(f, "setCharacteristic"), 0u);
    EXPECT_EQ(count(f, "setTextHeight"), 0u);
    // Of the five lines with letters four become texts. The line of code 128 leaves no gap, so T2
    // follows directly at index 1.
    ASSERT_EQ(f->fcfTexts().size(), 4u);
    EXPECT_EQ(f->fcfTexts()[1]->items()[0].str(), "T2");
}

TEST_F(PmiSemanticWriterTest, InchUnitsOfTheValueFormat) {
    // Made with -2 here because the test writes into the first value format straight away, and a
    // bare dimension comes without an appearance.
    dimension2* d = create_dimension2(-2);
    d->dim_type = 10;
    std::snprintf(d->appearance->first_value->units, 8, "in");
    add_text_line(d, 0, 1, {160});
    write(d);
    JtkPMIEntity* f = last();
    const auto units = settings(f, "setUnits");
    ASSERT_FALSE(units.empty());
    // The last setUnits call is the one that holds, so the unit name of the value format wins over
    // a value set earlier. The 2 is the code that scale 25.4 gives.
    EXPECT_EQ(units.back().numbers[0], 2);
}

// ---------------------------------------------------------- surface finish ---

TEST_F(PmiSemanticWriterTest, SurfaceFinishSymbolTypeModifierAndAllAround) {
    struct Row {
        int sub_type, type, modifier, all_around;   // -1 not set
    } rows[] = {{12, 1, 1, 0}, {1, 0, 0, 1}, {35, -1, 0, 0}, {23, 2, 1, 1}, {41, 0, -1, -1}};
    for (const Row& r : rows) {
        dimension2* d = bare(14);
        d->sub_type = r.sub_type;
        add_text_line(d, 0, 1, ascii("3.2"));
        write(d);
        JtkPMIEntity* f = last();
        EXPECT_EQ(f->getCadType(), JtkPMI_SURFACE_FINISH);
        EXPECT_EQ(count(f, "setType"), r.type < 0 ? 0u : 1u) << r.sub_type;
        if (r.type >= 0) {
            EXPECT_EQ(number(f, "setType"), r.type) << r.sub_type;
        }
        if (r.modifier >= 0) {
            EXPECT_EQ(number(f, "setModifier"), r.modifier) << r.sub_type;
            EXPECT_EQ(number(f, "setAllAround"), r.all_around) << r.sub_type;
        } else {
            EXPECT_EQ(count(f, "setModifier"), 0u);
            EXPECT_EQ(count(f, "setAllAround"), 0u);
        }
        // Precision, deltas and maximum roughness are the same for all rows, as they do not depend
        // on sub_type.
        EXPECT_EQ(number(f, "setPrecision"), 2);
        EXPECT_EQ(number(f, "setLowerDelta"), 0);
        EXPECT_EQ(number(f, "setUpperDelta"), 0);
        EXPECT_EQ(text(f, "setMaxRoughness"), "3.2");
    }
}

TEST_F(PmiSemanticWriterTest, SurfaceFinishTextsByLinePositionAndLay) {
    // One lay code of each outcome: the character = gives lay 0, code 158 gives lay 2, and Q is
    // not a lay symbol and leaves it unset.
    for (int32_t lay_code : {int32_t('='), int32_t(158), int32_t('Q')}) {
        dimension2* d = bare(14);
        d->sub_type = 1;
        d->appearance = static_cast<dim2_appearance*>(std::calloc(1, sizeof(dim2_appearance)));
        d->appearance->standard = 4;
        const char* texts[] = {"R1", "R2", "R3", "W", "C", "S"};
        // The place in the block decides the property, not the line number, which is 1 throughout.
        // Place 0 is the maximum roughness, 1 the minimum, 2 the machining allowance, then
        // waviness height, cutoff, spacing and lay.
        for (const char* t : texts) add_text_line(d, 0, 1, ascii(t));
        add_text_line(d, 0, 1, {lay_code});
        write(d);
        JtkPMIEntity* f = last();
        EXPECT_EQ(number(f, "setStandard"), 4);
        EXPECT_EQ(text(f, "setMinRoughness"), "R2");
        EXPECT_EQ(text(f, "setMachiningAllowance"), "R3");
        EXPECT_EQ(text(f, "setWavinessHeight"), "W");
        EXPECT_EQ(text(f, "setRoughnessCutoff"), "C");
        EXPECT_EQ(text(f, "setRoughnessSpacing"), "S");
        if (lay_code == '=') {
            EXPECT_EQ(number(f, "setLay"), 0);
        } else if (lay_code == 158) {
            EXPECT_EQ(number(f, "setLay"), 2);
        } else {
            EXPECT_EQ(count(f, "setLay"), 0u);
        }
    }
    dimension2* three = bare(14);
    add_text_line(three, 0, 1, ascii("A"));
    add_text_line(three, 0, 1, {128});   // no exact form: nothing for position 1
    add_text_line(three, 0, 1, ascii("C"));
    write(three);
    JtkPMIEntity* f = last();
    EXPECT_EQ(count(f, "setMinRoughness"), 0u);
    // The line without a usable text still takes up place 1, so C stays at place 2 and does not
    // move up to become the minimum roughness.
    EXPECT_EQ(text(f, "setMachiningAllowance"), "C");
    EXPECT_EQ(count(f, "setWavinessHeight"), 0u);
    const jtread::PmiManager m = read_back();
    EXPECT_EQ(file_properties(m, m.generic.size() - 1, "MaxRoughness"), std::vector<std::string>{"A"});
}

// --------------------------------------------------------------- bad input ---

TEST_F(PmiSemanticWriterTest, PartWithoutAnEntityOfTheKindGetsNothing) {
    dimension2* d = bare(14);
    add_text_line(d, 0, 1, ascii("A"));
    // Added to the block but not sent through the dispatch, so the part has no PMI entity that the
    // writers could fill.
    const int32_t id = add(d);
    // With nothing to fill, a writer gives back the current id counter and creates no entity.
    EXPECT_EQ(put_semantic_surface_finish(part_, &b.block, id, 0, nullptr), pmi_id_counter);
    EXPECT_EQ(put_semantic_fcf(part_, &b.block, id, 0, nullptr), pmi_id_counter);
    EXPECT_EQ(put_semantic_note(part_, &b.block, id, 0, nullptr), pmi_id_counter);
    EXPECT_EQ(pmi_count(), 0);
    EXPECT_NE(written().find("No PMI entity of kind 126 on the part"), std::string::npos);
    // A link outside the block is reported, not followed.
    EXPECT_EQ(put_semantic_datum_target(part_, &b.block, id, 999, nullptr), pmi_id_counter);
    EXPECT_NE(written().find("Semantic PMI source 999 is not an entity of the block"), std::string::npos);
}

TEST_F(PmiSemanticWriterTest, StrokedFrameTakesItsCellsFromTheTwin) {
    add(bare(9));   // slot 0: a twin's id is positive
    dimension2* twin = bare(10);
    add_text_line(twin, 0, 1, {159});
    const int32_t twin_id = add(twin);
    dimension2* stroked = bare(10);
    stroked->sub_type = 99;
    add_text_line(stroked, 0, 1, ascii("drawn"));
    add_line(stroked, 0, 0, 0, 1, 0);
    const int32_t id = add(stroked);
    add_int_attribute_k_u(b.block.gco_data, id, ATTR_KEY_SEMANTIC_TWIN, "", twin_id, ATTR_KNOWN);
    put_pmi_entity(part_, &b.block, id);
    // Code 159 stands in the twin alone, so characteristic 9 shows that the cells came from there.
    // The text drawn on the stroked entity must not turn up as a frame text.
    EXPECT_EQ(number(last(), "setCharacteristic"), 9);
    EXPECT_TRUE(static_cast<JtkPMIFeatureControlFrame*>(last())->fcfTexts().empty());
}

}  // namespace
