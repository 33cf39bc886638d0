// Space texts, composite curves, axis systems and drawing elements read from
// written models: the GCO entities, their attributes and messages, and
// damaged texts and composites reported and skipped while the read goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "catia4/elements/element_dispatch.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/pcurve.h"

namespace {

// Slot numbers come back in ascending order, and the tests lean on that: with two texts on one
// entity, the first result is taken as the text written first. A slot without a header is passed
// over, since its type can't be read.
std::vector<int> slots_of(const gco_block& b, int32_t he_id, int type) {
    std::vector<int> ids;
    for (int i = 0; i < b.num_ents; ++i) {
        const gco_data& s = b.gco_data[i];
        if (s.he_id == he_id && s.header && s.header->entity_type == type) ids.push_back(i);
    }
    return ids;
}

// Returns the second value of the colour attribute, or -1 if the call leaves it untouched. The
// tests compare such values with each other and not with fixed numbers, so they don't depend on
// how a file colour is mapped.
int32_t colour_of(const gco_block& b, int id) {
    int32_t v0 = 0, v1 = -1;
    EXPECT_EQ(get_colour_attribute(b.gco_data, id, &v0, &v1), 0);
    EXPECT_EQ(v0, 100);
    return v1;
}

// The attribute text is a heap copy owned by the caller, hence the free once it is in the string.
// A missing attribute gives an empty string, because free accepts null.
std::string tag_of(const gco_block& b, int id) {
    char* text = copy_text_attribute_by_key(b.gco_data, id, 1001);
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

// Reads only the first line of the first text block, so the dimension must hold at least one of
// each. The length comes from nchars and not from a terminator, and codes above 127 stay positive
// as 32-bit values.
std::vector<int32_t> codes_of(const dimension2* d) {
    const dim2_string* s = d->text[0]->stxt[0]->string;
    return std::vector<int32_t>(s->chars, s->chars + s->nchars);
}

// The order of the entities is part of the contract: the test finds them through their position in
// this list, so inserting one shifts the later indices. A composite takes its own position first
// and its members the next ones, here 1, then 2 and 3.
CatiaWriterModel texts_composites_axes(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    // 0: a point carrying three texts (the middle one longer than it may be).
    CatiaWriterEntity point = catia_point(0, 0, 0);
    CatiaWriterText styled;
    styled.chars = "HELLO";
    styled.position = {4, 5, 6};
    // Degrees here; the read gives radians, so 90 is expected as 1.5707963267948966.
    styled.angle = 90;
    styled.colour = 5;
    styled.size = 3;
    styled.thickness = 2;
    styled.centred = false;
    styled.fixed = true;
    styled.italic = true;
    // Base and up span the text plane. Their cross product (0,1,0) x (0,0,1) = (1,0,0) is the
    // normal expected in the third column of the orientation.
    styled.base = {0, 1, 0};
    styled.up = {0, 0, 1};
    CatiaWriterText too_long;
    too_long.chars = "LONG";
    // Only the character count is wrong here, four characters declared as 200. The text after it
    // must still be found, unlike the texts that follow a wrong record length.
    too_long.count_override = 200;
    CatiaWriterText plain;
    plain.chars = "ABC";
    plain.position = {1, 2, 3};
    plain.attributes = false;
    catia_add_texts(point, {styled, too_long, plain});
    m.entities.push_back(point);
    // 1-3: a composite of a line and a curve, identifier C1, colour 5.
    const int composite =
        catia_add_composite(m, {catia_line({0, 0, 0}, {1, 0, 0}), catia_curve({{{1, 1, 0}, {0, 1, 0}, {0, 0, 0}}})});
    // The composite is reached by the returned index because its members were appended after it,
    // so back() would be the last member.
    catia_set_identifier(m.entities[static_cast<size_t>(composite)], "C1");
    m.entities[static_cast<size_t>(composite)].colour = 5;
    // 4: an empty composite.
    m.entities.push_back(catia_composite_curve({}, 0));
    // 5: a left-handed axis system named by its text; 6: the default axis
    // system; 7: one whose identifier only begins like it.
    m.entities.push_back(catia_axis_system({2, 0, 0}, {0, 3, 0}, {0, 0, -1}, {1, 2, 3}));
    CatiaWriterText name;
    // The trailing blanks are deliberate: the name is expected without them, while the blank
    // inside it stays.
    name.chars = "BASE AXIS   ";
    catia_add_texts(m.entities.back(), {name});
    m.entities.push_back(catia_axis_system({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}));
    catia_set_identifier(m.entities.back(), "*AXS1");
    m.entities.push_back(catia_axis_system({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}));
    // The default name has to match as a whole. A comparison of the first five characters would
    // drop this axis system as well.
    catia_set_identifier(m.entities.back(), "*AXS12");
    // 8: a point of colour 5 (the composite's colour for comparison), with a
    // Japanese text in host double-byte codes.
    CatiaWriterEntity coloured = catia_point(9, 9, 9);
    coloured.colour = 5;
    CatiaWriterText japanese;
    // Four bytes forming two double-byte codes. The read is expected to turn them into two pairs
    // of output bytes, each stored as a separate character code.
    japanese.chars = std::string("\x42\xC1\x45\x41", 4);
    japanese.raw = true;
    japanese.font = "KANJ";
    catia_add_texts(coloured, {japanese});
    m.entities.push_back(coloured);
    return m;
}

TEST_F(ReadTest, TextsCompositesAndAxisSystems) {
    entmask[MASK_TEXT] = 1;
    entmask[MASK_AXIS] = 1;
    run_options.cnode = 51095;
    // Both file forms must give the same result. The message counts and the status are exact in
    // each pass, so they hold only if a read starts with an empty log and a cleared status.
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::aix ? "aix" : "mvs");
        CatiaWriterLayout layout;
        ASSERT_EQ(read_model(texts_composites_axes(form), &layout), 0);
        // Turns a position in the model's entity list into the number the writer gave that entity
        // in the file, which is what he_id and the messages carry.
        auto number = [&](int k) { return layout.entity_numbers[static_cast<size_t>(k)]; };
        // Design, 2 points, 3 texts, 2 composite members, 2 axis systems.
        EXPECT_EQ(block_.num_ents, 10) << log_text_;
        EXPECT_EQ(read_status, 1);   // the long text and the empty composite
        // Texts of the point: the styled one and the plain one; the long one
        // is reported and skipped.
        std::vector<int> texts = slots_of(block_, number(0), GCO_DIMENSION2);
        // Has to stop the test on failure, since both elements are indexed below.
        ASSERT_EQ(texts.size(), 2u);
        // Texts are numbered from 1 in the message, so the second of the three is text 2.
        EXPECT_EQ(count("Error: text 2 of catia id " + std::to_string(number(0)) + " skipped\n"), 1) << log_text_;
        const auto* styled = static_cast<const dimension2*>(block_.gco_data[texts[0]].entity);
        EXPECT_EQ(styled->dim_type, 9);
        ASSERT_EQ(styled->ntext, 1);
        const Gco_char_block2* b = styled->text[0];
        EXPECT_EQ(b->nlines, 1);
        EXPECT_EQ(b->params.justification, 'l');
        EXPECT_EQ(b->params.vjustification, 'b');
        EXPECT_EQ(b->params.proportional, 'n');
        EXPECT_EQ(b->params.base_angle, 1.5707963267948966);
        // Columns base (0, 1, 0), up (0, 0, 1), normal (1, 0, 0); the
        // position (4, 5, 6) in that frame.
        EXPECT_EQ(b->orient[1][0], 1);
        EXPECT_EQ(b->orient[2][1], 1);
        EXPECT_EQ(b->orient[0][2], 1);
        // The position is projected on the columns of the orientation: (4,5,6) gives 5 along the
        // base, 6 along up and 4 along the normal.
        EXPECT_EQ(b->origin.x, 5);
        EXPECT_EQ(b->origin.y, 6);
        EXPECT_EQ(b->origin.z, 4);
        const dim2_text_line* line = b->stxt[0];
        EXPECT_EQ(line->params.height, 3);
        EXPECT_EQ(line->params.text_width, 2);
        // Italic comes out as a slant of 30 degrees, in radians.
        EXPECT_EQ(line->params.slant, 0.5235987755982988);
        EXPECT_EQ(line->params.font_id, -1);
        EXPECT_STREQ(line->params.font_name, "CHR_DSUS");
        EXPECT_EQ(codes_of(styled), (std::vector<int32_t>{'H', 'E', 'L', 'L', 'O'}));
        const int coloured = slot_of(number(8));
        ASSERT_GE(coloured, 0);
        const int32_t colour5 = colour_of(block_, coloured);
        EXPECT_EQ(colour_of(block_, texts[0]), colour5);
        // The colour is held twice, as an attribute of the entity and in the parameters of the
        // line, and the two must agree.
        EXPECT_EQ(line->params.colour, colour5);
        // Without an attribute block: centred, shown, in the entity's colour.
        const auto* plain = static_cast<const dimension2*>(block_.gco_data[texts[1]].entity);
        EXPECT_EQ(plain->text[0]->params.justification, 'c');
        // The values fit a frame with base (1,0,0) and up (0,0,1), whose normal is (0,-1,0). The
        // position (1,2,3) then becomes 1 along the base, 3 along up and -2 along the normal.
        EXPECT_EQ(plain->text[0]->origin.x, 1);
        EXPECT_EQ(plain->text[0]->origin.y, 3);
        EXPECT_EQ(plain->text[0]->origin.z, -2);
        EXPECT_EQ(block_.gco_data[texts[1]].header->visible, 'y');
        EXPECT_EQ(colour_of(block_, texts[1]), colour_of(block_, slot_of(number(0))));
        EXPECT_EQ(codes_of(plain), (std::vector<int32_t>{'A', 'B', 'C'}));
        // The Japanese text went through the double-byte table, not EBCDIC.
        std::vector<int> kanji = slots_of(block_, number(8), GCO_DIMENSION2);
        ASSERT_EQ(kanji.size(), 1u);
        EXPECT_EQ(codes_of(static_cast<const dimension2*>(block_.gco_data[kanji[0]].entity)),
                  (std::vector<int32_t>{0x82, 0x60, 0x88, 0xEA}));
        // The composite's members: consecutive curves with its id, colour and tags.
        const int first = slot_of(number(1));
        ASSERT_GE(first, 0);
        EXPECT_EQ(block_.gco_data[first].header->entity_type, GCO_STRING);
        EXPECT_EQ(block_.gco_data[first + 1].header->entity_type, GCO_PCURVE);
        // The member carries the number of the composite and not its own, which is how the curves
        // of one composite are recognised as belonging together.
        EXPECT_EQ(block_.gco_data[first + 1].he_id, number(1));
        EXPECT_EQ(colour_of(block_, first), colour5);
        EXPECT_EQ(colour_of(block_, first + 1), colour5);
        EXPECT_EQ(tag_of(block_, first), "C1");
        // The first member keeps the plain identifier; the second gets a suffix so that the two
        // tags differ.
        EXPECT_EQ(tag_of(block_, first + 1), "C1#1");
        EXPECT_EQ(count("line of ccv catia id"), 1);
        EXPECT_EQ(count("curve of ccv catia id"), 1);
        // The empty composite is reported and skipped.
        EXPECT_EQ(slot_of(number(4)), -1);
        EXPECT_EQ(count("Error: Processing contour curve\n"), 1);
        EXPECT_EQ(count("Error: for catia id " + std::to_string(number(4)) + " type 24\n"), 1) << log_text_;
        // Axis systems: named by the text, left-handed frame kept; *AXS1
        // skipped without a message; *AXS12 translated.
        const int axis = slot_of(number(5));
        ASSERT_GE(axis, 0);
        EXPECT_EQ(block_.gco_data[axis].header->entity_type, GCO_ESPACE);
        const auto* space = static_cast<const gco_espace*>(block_.gco_data[axis].entity);
        EXPECT_STREQ(space->name, "BASE AXIS");
        // The origin is kept as written and is not scaled by the axis lengths.
        EXPECT_EQ(space->offset[2], 3);
        EXPECT_EQ(space->mapping[0][0], 1);
        EXPECT_EQ(space->mapping[1][1], 1);
        EXPECT_EQ(space->mapping[2][2], -1);
        // The axes were written with lengths 2, 3 and 1. The mapping holds unit vectors and the
        // scale stays 1, so the lengths are dropped and only the directions count.
        EXPECT_EQ(space->scale[0], 1);
        EXPECT_EQ(count("Info: 3d text catia id " + std::to_string(number(5)) + " text "), 1);
        EXPECT_EQ(slot_of(number(6)), -1);
        const int other = slot_of(number(7));
        ASSERT_GE(other, 0);
        EXPECT_STREQ(static_cast<const gco_espace*>(block_.gco_data[other].entity)->name, "*AXS12");
        // One message for each translated system, entities 5 and 7; the skipped default one logs
        // none.
        EXPECT_EQ(count("3d axis catia id"), 2);
    }
}

TEST_F(ReadTest, AxisSystemsNamedByIdentifierAndBadAxes) {
    entmask[MASK_AXIS] = 1;
    CatiaWriterModel m;
    m.entities.push_back(catia_axis_system({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}));
    catia_set_identifier(m.entities.back(), "AXIS-A");
    CatiaWriterText name;
    name.chars = "TEXT NAME";
    catia_add_texts(m.entities.back(), {name});
    m.entities.push_back(catia_axis_system({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}));   // no X axis
    catia_set_identifier(m.entities.back(), "AXIS-B");
    m.entities.push_back(catia_axis_system({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}));   // no name at all
    // With the option off, the identifier wins over the attached text, so the first system is
    // named AXIS-A although it has a text.
    run_options.use_axs_txt_name = 0;
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    // Set back directly after the read, so that the changed option covers this read alone.
    run_options.use_axs_txt_name = 1;
    const int a = slot_of(layout.entity_numbers[0]);
    ASSERT_GE(a, 0);
    EXPECT_STREQ(static_cast<const gco_espace*>(block_.gco_data[a].entity)->name, "AXIS-A");
    EXPECT_EQ(slot_of(layout.entity_numbers[1]), -1);
    EXPECT_EQ(count("Error: Axis data invalid vector definition\n"), 1);
    EXPECT_EQ(slot_of(layout.entity_numbers[2]), -1);
    // One for the system without an X axis and one for the system without a name.
    EXPECT_EQ(count("Error: for catia id "), 2);
    EXPECT_EQ(read_status, 1);
}

TEST_F(ReadTest, DamagedTextRecordsEndTheTextsOfTheirEntity) {
    entmask[MASK_TEXT] = 1;
    CatiaWriterModel m;
    CatiaWriterEntity p = catia_point(1, 1, 1);
    CatiaWriterText good, runaway, after;
    good.chars = "ONE";
    good.font = "$$OLD";
    good.centred = true;
    good.colour_byte = 10;   // no own colour: bit 7 of byte 4 wins over byte 1
    runaway.chars = "TWO";
    // The declared length is also the way to the next record. Once it can't be used, the text
    // after it can't be located, so THREE is lost too, while ONE, read before the damage, is kept.
    runaway.length_override = 4000;   // runs past the sub-record
    after.chars = "THREE";
    catia_add_texts(p, {good, runaway, after});
    m.entities.push_back(p);
    CatiaWriterEntity q = catia_point(2, 2, 2);
    CatiaWriterText zero;
    zero.chars = "ZERO";
    zero.length_override = 0;   // would not advance
    // The intact second text is lost as well: a length of zero would lead back to the same record,
    // so the texts of this entity end at the first one.
    catia_add_texts(q, {zero, good});
    m.entities.push_back(q);
    m.entities.push_back(catia_point(3, 3, 3));
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    const std::vector<int> texts = slots_of(block_, layout.entity_numbers[0], GCO_DIMENSION2);
    ASSERT_EQ(texts.size(), 1u);
    const Gco_char_block2* b = static_cast<const dimension2*>(block_.gco_data[texts[0]].entity)->text[0];
    EXPECT_EQ(b->params.justification, 'l');
    EXPECT_EQ(b->params.vjustification, 'm');
    EXPECT_STREQ(b->stxt[0]->params.font_name, "$$OLD");
    EXPECT_EQ(colour_of(block_, texts[0]), colour_of(block_, slot_of(layout.entity_numbers[0])));
    EXPECT_EQ(slots_of(block_, layout.entity_numbers[1], GCO_DIMENSION2).size(), 0u);
    EXPECT_GE(slot_of(layout.entity_numbers[2]), 0);
    // Two entities have damaged texts, yet the message is expected once for the whole read.
    EXPECT_EQ(count("Error: damaged CATIA model file"), 1) << log_text_;
}

TEST_F(ReadTest, ManyTextsGrowTheBlock) {
    entmask[MASK_TEXT] = 1;
    CatiaWriterModel m;
    CatiaWriterEntity p = catia_point(1, 1, 1);
    CatiaWriterText t;
    t.chars = "T";
    catia_add_texts(p, std::vector<CatiaWriterText>(300, t));
    m.entities.push_back(p);
    m.entities.push_back(catia_point(2, 2, 2));
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    EXPECT_EQ(slots_of(block_, layout.entity_numbers[0], GCO_DIMENSION2).size(), 300u);
    EXPECT_GE(slot_of(layout.entity_numbers[1]), 0);
    // One design, two points and 300 texts.
    EXPECT_EQ(block_.num_ents, 303);
    EXPECT_EQ(read_status, 0) << log_text_;
}

TEST_F(ReadTest, FailedCompositeLeavesNothingBehind) {
    CatiaWriterModel m;
    // A line member, then a curve member whose coefficient is not a number.
    catia_add_composite(m, {catia_line({0, 0, 0}, {1, 0, 0}), catia_curve({{{NAN, 1}, {0, 0}, {0, 0}}})});
    // Position 3 in the list, after the composite and its two members.
    m.entities.push_back(catia_point(5, 5, 5));
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    EXPECT_EQ(slot_of(layout.entity_numbers[0]), -1);
    // The design and the last point. The line member is valid by itself, but it must not stay in
    // the block once the curve member has failed.
    EXPECT_EQ(block_.num_ents, 2);
    EXPECT_GE(slot_of(layout.entity_numbers[3]), 0);
    EXPECT_EQ(count("Error: in curve read - catia id "), 1) << log_text_;
    EXPECT_EQ(count("Error: for catia id " + std::to_string(layout.entity_numbers[0]) + " type 24\n"), 1);
    EXPECT_EQ(read_status, 1);
}

// A composite whose first member is the composite itself: refused with the
// contour error instead of reading itself without end; the rest of the model
// is read.
TEST_F(ReadTest, CompositeContainingItselfIsRefused) {
    CatiaWriterModel m;
    // The member list holds positions in the model, and 0 is the position this composite itself
    // takes.
    m.entities.push_back(catia_composite_curve({0}));
    m.entities.push_back(catia_point(5, 5, 5));
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    EXPECT_EQ(slot_of(layout.entity_numbers[0]), -1);
    EXPECT_GE(slot_of(layout.entity_numbers[1]), 0);
    EXPECT_EQ(block_.num_ents, 2);
    EXPECT_EQ(count("Error: Processing contour curve\n"), 1) << log_text_;
    EXPECT_EQ(read_status, 1);
}

// Drawing elements of the current view, extracted from a written model and
// converted: the file layout of each kind against the converter's cells.
TEST_F(ReadTest, DrawingElementsFromTheFile) {
    CatiaWriterModel m;
    // The last argument of each drawing element below is its view. Those in view 3 can be
    // extracted; the last point, in view 4, is refused.
    m.current_view = 3;
    m.entities.push_back(catia_draw_point(1, 2, 3));
    m.entities.push_back(catia_draw_line(0, 1, 5, -2, 3, 3));
    m.entities.push_back(catia_draw_circle(1, 1, 2, 0, 1, 3));
    m.entities.push_back(catia_draw_ellipse(0.8, 0, 0, 10, 0, 0, 1, 3));
    m.entities.push_back(catia_draw_parabola(0, 0, 2, 0, -1, 3, 3));
    m.entities.push_back(catia_draw_hyperbola(2, 0, 0, 1, 0, 0, 1, 3));
    m.entities.push_back(catia_draw_curve({{{0, 1}, {0, 0}}, {{1, 1}, {0, 1}}}, 1, -1, 0, 1, 3));
    m.entities.push_back(catia_draw_point(7, 7, 4));   // another view
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::aix ? "aix" : "mvs");
        m.form = form;
        CatiaWriterLayout layout;
        path_ = save_model_bytes(write_catia_model(m, &layout));
        char title[81] = "";
        ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
        // Runs parallel to the expected GCO types and to the first seven entities, so the three
        // must be kept in the same order.
        const int types[] = {80, 81, 182, 186, 187, 188, 89};
        const int gco[] = {GCO_POINT, GCO_STRING, GCO_CONIC, GCO_CONIC, GCO_CONIC, GCO_CONIC, GCO_PCURVE};
        std::vector<gco_data> made(7);
        for (int k = 0; k < 7; ++k) {
            std::vector<XmatCell> xmat;
            const int32_t jent = layout.entity_numbers[static_cast<size_t>(k)];
            // Extraction must come first: it fills the cells that the converter reads below, and
            // cirsiz supplies the cell count passed along with them.
            ASSERT_EQ(dr_cat_data_buffer(0, jent, 0, xmat), 0) << k;
            int32_t cells = 0, ier = 0;
            cirsiz(0, &jent, &cells, &ier);
            set_unused_slot(made[static_cast<size_t>(k)]);
            ASSERT_EQ(dr_cat_ent(1, jent, xmat.data(), cells, types[k], 0, 0, 'n', &made[static_cast<size_t>(k)]), 0)
                << k;
            EXPECT_EQ(made[static_cast<size_t>(k)].header->entity_type, gco[k]);
        }
        EXPECT_EQ(static_cast<gco_point*>(made[0].entity)->y, 2);
        EXPECT_EQ(static_cast<gco_string*>(made[1].entity)->sections[0].points[3], 3);
        EXPECT_EQ(static_cast<gco_conic*>(made[2].entity)->hmajor, 2);
        // Half the minor axis follows from eccentricity 0.8 and half major axis 10: 10 * sqrt(1 -
        // 0.64) = 6. The root is not exact in floating point, hence the tolerance.
        EXPECT_NEAR(static_cast<gco_conic*>(made[3].entity)->hminor, 6, 1e-12);
        // The parameter limits -1 and 3 come out doubled, as -2 and 6.
        EXPECT_EQ(static_cast<gco_conic*>(made[4].entity)->start_angle, -2);
        EXPECT_EQ(static_cast<gco_conic*>(made[4].entity)->end_angle, 6);
        // For a hyperbola the root is sqrt(e * e - 1): eccentricity 2 and half axis 1 give
        // sqrt(3).
        EXPECT_NEAR(static_cast<gco_conic*>(made[5].entity)->hminor, std::sqrt(3.0), 1e-12);
        // Two arcs sharing a joint give three points.
        EXPECT_EQ(static_cast<gco_pcurve*>(made[6].entity)->npoints, 3);
        // Releases the entities the converter put into the slots before the vector goes out of
        // scope at the end of the pass.
        for (gco_data& d : made) free_gco_entity_slot(&d, 0);
        // The element of another view is not extracted.
        std::vector<XmatCell> xmat;
        EXPECT_EQ(dr_cat_data_buffer(0, layout.entity_numbers[7], 0, xmat), KW_XMAT_OTHER_VIEW);
        // Comes after the last extraction, which still needs the open model, and clears the state
        // before the next form is opened.
        reset_model_state();
    }
}

}  // namespace
