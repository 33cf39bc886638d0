// Terminator symbols of V4 annotations: the implant angles on lines and
// arcs, the terminator shapes an owning annotation prescribes, the symbol
// reader over written models, and the symbol pass that attaches symbols to
// the line pieces they end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/annotations/annotation_reader.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/annotation_symbol_reader.h"
#include "catia4/annotations/annotation_symbols.h"
#include "catia4/annotations/annotations_test_support.h"
#include "catia4/annotations/terminator_shape.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/elements/colours.h"
#include "gco/gco_block.h"
#include "gco/objects/dimension2.h"

namespace {

constexpr double kPi10 = 3.141592654;

// ---- Implant angles ----

TEST(SymbolAngles, OnALineTheDirectionTowardsTheOtherEnd) {
    const double o[2] = {0, 0};
    const struct {
        double q[2];
        int reverse;
        double angle;
    } rows[] = {
        {{-1, 0}, 0, 180},   {{0, -1}, 0, 270},     {{1, -1}, 0, 315},  {{1, 0}, 1, 180},
        {{1, 0}, 0, 0},      {{1, 1}, 0, 45},       {{-1, 1}, 0, 135},  {{-1, -1}, 0, 225},
        {{0.00005, 1}, 0, 90}, {{0.00005, -1}, 0, 270}, {{-0.00005, 2}, 0, 90}, {{0, 0}, 0, 90},
    };
    for (const auto& r : rows)
        // atan against the ten-digit pi: within 1e-7 degrees of the exact angle.
        EXPECT_NEAR(symbol_angle_on_line(o, r.q, r.reverse), r.angle, 1e-7) << r.q[0] << " " << r.q[1];
}

TEST(SymbolAngles, OnAnArcTheTangentByTheMeasuredAngle) {
    const double P[2] = {1, 0}, Q[2] = {0, 1}, C[2] = {0, 0};
    EXPECT_NEAR(symbol_angle_on_arc(P, Q, C, kPi10 / 2), 90.0, 1e-9);
    EXPECT_NEAR(symbol_angle_on_arc(P, Q, C, 3 * kPi10 / 2), 270.0, 1e-9);
    // From the other end: b = pi / 2 above c = 0, the arc matches: pi,
    // reversed to 0.
    EXPECT_NEAR(symbol_angle_on_arc(Q, P, C, kPi10 / 2), 0.0, 1e-9);
    // Off the origin, the same figure moved.
    const double P2[2] = {6, 5}, Q2[2] = {5, 6}, C2[2] = {5, 5};
    EXPECT_NEAR(symbol_angle_on_arc(P2, Q2, C2, kPi10 / 2), 90.0, 1e-9);
    // A point on the centre gives a defined angle (no NaN).
    EXPECT_FALSE(std::isnan(symbol_angle_on_arc(C, Q, C, kPi10 / 2)));
}

// ---- Terminator shapes ----

TEST(TerminatorShapes, TableOfCodes) {
    const struct {
        int code, graphics;
        double iso, ansi;
        int becomes;
    } rows[] = {
        {0, 0, 0, 0, 0},
        {1, 2, kPi10 / 6, kPi10 / 10, 1},
        {12, 2, kPi10 / 6, kPi10 / 10, 12},
        {13, 2, kPi10 / 6, kPi10 / 10, 13},
        {2, 3, kPi10 / 6, kPi10 / 10, 2},
        {4, 3, kPi10 / 6, kPi10 / 10, 4},
        {5, 1, kPi10 / 4, kPi10 / 4, 5},
        {6, 1, 0, 0, 6},
        {8, 1, 0, 0, 8},
        {9, 3, 0, 0, 9},
        {11, 3, 0, 0, 11},
        {14, 2, kPi10 / 6, kPi10 / 6, 1},
        {200, 2, kPi10 / 6, kPi10 / 6, 1},
    };
    for (const auto& r : rows) {
        for (int standard : {1, 2}) {
            int32_t code = r.code, graphics = -1;
            float angle = -1;
            terminator_code_shape(&code, standard, &graphics, &angle);
            EXPECT_EQ(code, r.becomes) << r.code;
            EXPECT_EQ(graphics, r.graphics) << r.code;
            EXPECT_FLOAT_EQ(angle, static_cast<float>(standard == 2 ? r.ansi : r.iso)) << r.code << " " << standard;
        }
    }
}

// ---- Over written models ----

// A distance (or another type) whose symbol parameters are laid out for an
// annotation without texts, frames or chain under ISO: symbol code at short
// 3, colour short 4, scale float 13, length float 24, vertex angle float 25
// (radians), width float 26.
CatiaAnnotation with_symbols(int type, const std::vector<std::pair<int, int>>& items, int symbol_code = 3) {
    CatiaAnnotation a;
    a.type = type;
    a.doubles.assign(8, 0.0);
    a.floats.assign(60, 0.0);
    a.shorts.assign(10, 0);
    a.param_bytes.assign(80, 0);
    a.values.resize(1);
    a.shorts[3] = symbol_code;
    a.shorts[4] = 5;
    a.floats[13] = 1.5;
    a.floats[24] = 3.0;
    a.floats[25] = 0.5;
    a.floats[26] = 0.35;
    a.geometry_size = 256;
    // The list of a dimension with two extension lines at word 68, angular
    // ones 8 words further; items 4 words after the count.
    const size_t list = type == 3 ? 152 : 136;
    a.geometry_words.push_back({list, static_cast<int>(items.size())});
    size_t at = list + 8;
    for (const auto& item : items) {
        a.geometry_words.push_back({at, item.first});
        a.geometry_words.push_back({at + 2, item.second});
        const int words = item.second == 0 ? 4 : item.second == 8 ? 6 : item.second == 780 ? 12 : item.second == 1799 ? 16 : 8;
        at += 2 * static_cast<size_t>(words);
    }
    return a;
}

// Main points of the annotation and its arc centre.
void set_points(CatiaAnnotation& a, double x1, double y1, double x2, double y2, double cx = 0, double cy = 0) {
    a.geometry_doubles = {{8, x1}, {16, y1}, {24, x2}, {32, y2}, {40, cx}, {48, cy}};
}

class SymbolReaderTest : public AnnotationTest {
protected:
    void SetUp() override {
        AnnotationTest::SetUp();
        reset_annotation_symbols();
    }
    void TearDown() override {
        reset_annotation_symbols();
        AnnotationTest::TearDown();
    }
};

TEST_P(SymbolReaderTest, PositionCodesOfADistance) {
    CatiaAnnotation a = with_symbols(1, {{257, 8}, {258, 12}, {1025, 0}, {1026, 1799}});
    set_points(a, 0, 0, 10, 0);
    open_annotations({a});
    const struct {
        int j;
        double x, angle;
    } rows[] = {{1, 0, 0}, {2, 10, 180}, {3, 0, 180}, {4, 10, 0}};
    for (const auto& r : rows) {
        AnnotSymbol s;
        ASSERT_EQ(read_annot_symbol(address(0), r.j, &s), 0) << r.j;
        EXPECT_DOUBLE_EQ(s.x, r.x) << r.j;
        EXPECT_DOUBLE_EQ(s.y, 0.0) << r.j;
        EXPECT_NEAR(s.implant_angle, r.angle, 1e-9) << r.j;
        EXPECT_EQ(s.component_class, 1);
        EXPECT_EQ(s.component, 1);
        EXPECT_EQ(s.colour, 5);
        EXPECT_EQ(s.int_colour, 5);
        EXPECT_EQ(s.font, 1);
        EXPECT_FLOAT_EQ(static_cast<float>(s.width), 0.35f);
        EXPECT_NEAR(s.vertex_angle, static_cast<float>(0.5) * 180.0 / kPi10, 1e-9);
        if (r.j <= 2) {
            // The first pair: code 3, whose class 3 is the graphics count.
            EXPECT_EQ(s.code, 3) << r.j;
            EXPECT_EQ(s.graphics, 3) << r.j;
        } else {
            // The third pair is only laid out for a chained annotation.
            EXPECT_EQ(s.code, 0) << r.j;
            EXPECT_EQ(s.graphics, 0) << r.j;
        }
    }
    // A number above the item count takes the last item: 1026.
    AnnotSymbol s;
    ASSERT_EQ(read_annot_symbol(address(0), 9, &s), 0);
    EXPECT_DOUBLE_EQ(s.x, 10.0);
    EXPECT_NEAR(s.implant_angle, 0.0, 1e-9);
}

TEST_P(SymbolReaderTest, ListFaults) {
    CatiaAnnotation sizes = with_symbols(1, {{257, 9}, {258, 8}});   // an unknown size before the last item
    set_points(sizes, 0, 0, 10, 0);
    CatiaAnnotation empty = with_symbols(1, {});
    set_points(empty, 0, 0, 10, 0);
    CatiaAnnotation unknown = with_symbols(1, {{300, 8}});
    set_points(unknown, 0, 0, 10, 0);
    CatiaAnnotation coincident = with_symbols(1, {{257, 8}});
    set_points(coincident, 4, 4, 4.00005, 4);
    CatiaAnnotation no163 = with_symbols(1, {{257, 8}});
    no163.has163 = false;
    CatiaAnnotation no161 = with_symbols(1, {{257, 8}});
    set_points(no161, 0, 0, 10, 0);
    no161.has161 = false;
    // A count that announces more items than the record holds.
    CatiaAnnotation beyond = with_symbols(1, {{257, 8}});
    set_points(beyond, 0, 0, 10, 0);
    beyond.geometry_words[0].second = 3000;
    open_annotations({sizes, empty, unknown, coincident, no163, no161, beyond});
    AnnotSymbol s;
    EXPECT_EQ(read_annot_symbol(address(0), 1, &s), -7);
    EXPECT_EQ(read_annot_symbol(address(0), 2, &s), -7);
    EXPECT_EQ(read_annot_symbol(address(1), 1, &s), -8);
    EXPECT_EQ(read_annot_symbol(address(2), 1, &s), -8);
    EXPECT_EQ(read_annot_symbol(address(3), 1, &s), KW_SYMBOL_DEGENERATE);
    EXPECT_EQ(read_annot_symbol(address(4), 1, &s), -2);
    // The attributes fail: position and component zeroed.
    EXPECT_LE(read_annot_symbol(address(5), 1, &s), -50);
    EXPECT_EQ(s.x, 0.0);
    EXPECT_EQ(s.component, 0);
    EXPECT_EQ(s.component_class, 0);
    // Item 1 reads; the walk to item 3000 runs out of the record.
    EXPECT_EQ(read_annot_symbol(address(6), 1, &s), 0);
    EXPECT_EQ(read_annot_symbol(address(6), 3000, &s), KW_ANNOT_BAD_INDEX);
}

TEST_P(SymbolReaderTest, StartOfADimensionLineComponent) {
    // A lone distance asks for component 2, which a line without secondary
    // components does not have: the builder's failure less 40.
    CatiaAnnotation a = with_symbols(1, {{1283, 8}});
    set_points(a, 0, 0, 10, 0);
    open_annotations({a});
    AnnotSymbol s;
    EXPECT_EQ(read_annot_symbol(address(0), 1, &s), -6 - 40);
}

TEST_P(SymbolReaderTest, AngularSymbolsFollowTheArc) {
    CatiaAnnotation a = with_symbols(3, {{257, 8}, {258, 8}});
    set_points(a, 10, 0, 0, 10, 0, 0);
    a.values[0].value = kPi10 / 2;   // the measured angle
    a.floats[23] = 3.0;              // the angular layout: length 23, vertex 24, width 25
    a.floats[24] = 0.5;
    a.floats[25] = 0.35;
    a.geometry_bytes = {{1, 1}};     // orientation 1
    CatiaAnnotation swapped = a;
    swapped.geometry_bytes = {{1, 2}};
    CatiaAnnotation on_centre = a;
    set_points(on_centre, 0, 0, 0, 10, 0, 0);
    open_annotations({a, swapped, on_centre});
    AnnotSymbol s;
    ASSERT_EQ(read_annot_symbol(address(0), 1, &s), 0);
    EXPECT_DOUBLE_EQ(s.x, 10.0);
    EXPECT_NEAR(s.implant_angle, 90.0, 1e-9);
    EXPECT_FLOAT_EQ(static_cast<float>(s.width), 0.35f);
    ASSERT_EQ(read_annot_symbol(address(0), 2, &s), 0);
    EXPECT_DOUBLE_EQ(s.y, 10.0);
    EXPECT_NEAR(s.implant_angle, 0.0, 1e-9);
    // Orientation 2: position and reference change places.
    ASSERT_EQ(read_annot_symbol(address(1), 1, &s), 0);
    EXPECT_DOUBLE_EQ(s.x, 0.0);
    EXPECT_DOUBLE_EQ(s.y, 10.0);
    EXPECT_NEAR(s.implant_angle, 0.0, 1e-9);
    EXPECT_EQ(read_annot_symbol(address(2), 1, &s), KW_SYMBOL_DEGENERATE);
}

// A text with leader: the anchor (0, 0), one leader of one vertex and one
// of two, then the attribute list.
CatiaAnnotation leadered() {
    CatiaAnnotation a;
    a.type = 15;
    a.doubles.assign(8, 0.0);
    a.floats.assign(60, 0.0);
    a.shorts.assign(10, 0);
    a.param_bytes.assign(80, 0);
    a.shorts[3] = 3;
    a.shorts[4] = 5;
    a.floats[14] = 0.5;    // vertex angle (type 15 under ISO: length 13, vertex 14, width 15)
    a.floats[15] = 0.25;
    a.geometry_size = 256;
    CatiaAnnotationLeader one;
    one.points = {{5, 5}};
    CatiaAnnotationLeader two;
    two.points = {{-5, 5}, {-3, 4}};
    a.leaders = {one, two};
    // Leaders: 56 + (16 + 24) + (16 + 48) = 160. Three entries from 168.
    a.geometry_words = {{160, 3}};
    a.geometry_bytes = {{168 + 2, 0x03}, {168 + 3, 0x08}, {168 + 5, 7}};
    a.geometry_words.push_back({168 + 12, 9});    // colour
    a.geometry_words.push_back({168 + 14, -1});   // internal colour not given
    a.geometry_bytes.push_back({196 + 3, 0x0C});
    a.geometry_bytes.push_back({196 + 9, 12});
    return a;
}

TEST_P(SymbolReaderTest, TextWithLeaders) {
    CatiaAnnotation a = leadered();
    CatiaAnnotation bad = leadered();
    bad.geometry_bytes.push_back({196 + 9, 14});   // code above 13
    open_annotations({a, bad});
    AnnotSymbol s;
    // Symbol 1: the one-vertex leader, pointing at the anchor.
    ASSERT_EQ(read_annot_symbol(address(0), 1, &s), 0);
    EXPECT_DOUBLE_EQ(s.x, 5.0);
    EXPECT_DOUBLE_EQ(s.y, 5.0);
    EXPECT_NEAR(s.implant_angle, 225.0, 1e-7);
    EXPECT_EQ(s.component_class, 2);
    EXPECT_EQ(s.component, 1);
    EXPECT_EQ(s.code, 7);          // from the attribute list
    EXPECT_EQ(s.colour, 9);
    EXPECT_EQ(s.int_colour, 5);    // not given: the parameter's
    EXPECT_NEAR(s.vertex_angle, static_cast<float>(0.5) * 180.0 / kPi10, 1e-9);
    // Symbol 2: the tip of the second leader, towards its next vertex.
    ASSERT_EQ(read_annot_symbol(address(0), 2, &s), 0);
    EXPECT_DOUBLE_EQ(s.x, -5.0);
    EXPECT_DOUBLE_EQ(s.y, 5.0);
    EXPECT_NEAR(s.implant_angle, symbol_angle_on_line(std::vector<double>{-5, 5}.data(),
                                                      std::vector<double>{-3, 4}.data(), 0), 1e-12);
    EXPECT_EQ(s.component, 2);
    EXPECT_EQ(s.code, 3);          // entry 2 gives nothing
    EXPECT_FLOAT_EQ(static_cast<float>(s.width), 0.25f);
    // Symbol 3: the second leader's last vertex towards the anchor; beyond
    // the count, the last segment again.
    for (int j : {3, 7}) {
        ASSERT_EQ(read_annot_symbol(address(0), j, &s), 0) << j;
        EXPECT_DOUBLE_EQ(s.x, -3.0);
        EXPECT_DOUBLE_EQ(s.y, 4.0);
        EXPECT_EQ(s.component, 3);
    }
    ASSERT_EQ(read_annot_symbol(address(0), 3, &s), 0);
    EXPECT_EQ(s.code, 12);
    EXPECT_EQ(read_annot_symbol(address(1), 3, &s), KW_SYMBOL_BAD_CODE);
}

// A chain: a head (type 98) and three members (type 133).
std::vector<CatiaWriterEntity> chain(const CatiaAnnotation& member, const std::vector<std::pair<size_t, int>>& head_bytes,
                                     int standard, CatiaForm form) {
    CatiaAnnotation head = member;
    head.subtype = 3;
    head.has167 = true;
    head.chain_mode = 3;
    head.head_bytes = head_bytes;
    std::vector<CatiaWriterEntity> entities = {catia_annotation(head, form)};
    CatiaAnnotation m = member;
    m.entity_type = 133;
    m.standard = standard;
    for (int i = 0; i < 3; ++i) entities.push_back(catia_annotation(m, form));
    catia_link_annotation_chain(entities, 0, {1, 2, 3});
    return entities;
}

TEST_P(SymbolReaderTest, TerminatorShapeOfTheOwner) {
    CatiaAnnotation m = with_symbols(1, {{257, 8}, {258, 8}});
    m.chain_element = true;
    set_points(m, 0, 0, 10, 0);
    const struct {
        std::vector<std::pair<size_t, int>> bytes;
        int standard, code, graphics;
        double angle;
    } rows[] = {
        {{{29, 2}, {30, 2}}, 1, 2, 3, kPi10 / 6},
        {{{29, 2}, {30, 2}}, 2, 2, 3, kPi10 / 10},
        {{{29, 0}, {30, 2}, {31, 128}}, 1, 1, 2, kPi10 / 6},
        {{{29, 20}, {30, 2}}, 2, 1, 2, kPi10 / 6},
        {{{29, 5}, {30, 1}}, 1, -1, 0, 0},
    };
    for (const auto& r : rows) {
        open_entities(chain(m, r.bytes, r.standard, form()));
        int32_t code = 0, graphics = 0;
        float angle = 0;
        ASSERT_EQ(terminator_shape(address(2), &code, &graphics, &angle), 0);
        EXPECT_EQ(code, r.code);
        EXPECT_EQ(graphics, r.graphics);
        EXPECT_FLOAT_EQ(angle, static_cast<float>(r.angle));
        // The head is no link entity.
        EXPECT_EQ(terminator_shape(address(0), &code, &graphics, &angle), -7);
        EXPECT_EQ(code, -1);
        reset_model_state();
    }
    // A head whose sub-record 167 is too short to hold the shape.
    open_entities(chain(m, {}, 1, form()));
    int32_t code = 0, graphics = 0;
    float angle = 0;
    EXPECT_EQ(terminator_shape(address(1), &code, &graphics, &angle), -6);
}

TEST_P(SymbolReaderTest, ARingOfLinkEntitiesEndsTheShapeWalk) {
    // Two link entities whose second key-122 pointers name each other: the
    // walk never reaches an annotation and ends with a status.
    CatiaAnnotation m = with_symbols(1, {{257, 8}});
    m.entity_type = 133;
    m.chain_element = true;
    std::vector<CatiaWriterEntity> entities = {catia_annotation(m, form()), catia_annotation(m, form())};
    for (size_t i = 0; i < 2; ++i) {
        for (int word : {10, 11}) {
            CatiaWriterLink l;
            l.word = word;
            l.target = static_cast<int>(1 - i);
            l.key = 122;
            entities[i].links.push_back(l);
        }
    }
    open_entities(entities);
    int32_t code = 0, graphics = 0;
    float angle = 0;
    EXPECT_EQ(terminator_shape(address(0), &code, &graphics, &angle), KW_TERMINATOR_LINK_RING);
    EXPECT_EQ(code, -1);
}

TEST_P(SymbolReaderTest, ChainMembersTakeTheOwnersTerminator) {
    CatiaAnnotation m = with_symbols(1, {{257, 8}, {258, 8}});
    m.chain_element = true;
    m.floats.assign(60, 0.5);
    set_points(m, 0, 0, 10, 0);
    open_entities(chain(m, {{29, 5}, {30, 2}}, 1, form()));
    // Member 2 stands in the middle: both ends take the slash.
    for (int j : {1, 2}) {
        AnnotSymbol s;
        ASSERT_EQ(read_annot_symbol(address(2), j, &s), 0) << j;
        EXPECT_EQ(s.code, 5) << j;
        EXPECT_EQ(s.graphics, 1) << j;
        EXPECT_NEAR(s.vertex_angle, static_cast<float>(kPi10 / 4) * 180.0 / kPi10, 1e-9) << j;
    }
    // The first member: only its end at point 2 does.
    AnnotSymbol s;
    ASSERT_EQ(read_annot_symbol(address(1), 1, &s), 0);
    EXPECT_EQ(s.code, 3);
    ASSERT_EQ(read_annot_symbol(address(1), 2, &s), 0);
    EXPECT_EQ(s.code, 5);
    // The last member: only its end at point 1.
    ASSERT_EQ(read_annot_symbol(address(3), 1, &s), 0);
    EXPECT_EQ(s.code, 5);
    ASSERT_EQ(read_annot_symbol(address(3), 2, &s), 0);
    EXPECT_EQ(s.code, 3);
}

KW_ANNOTATION_FORMS(SymbolReaderTest);

// ---- The symbol pass ----

class SymbolPassTest : public SymbolReaderTest {
protected:
    void SetUp() override {
        SymbolReaderTest::SetUp();
        dim_ = create_dimension2(-1);
        ASSERT_NE(dim_, nullptr);
    }
    void TearDown() override {
        free_dimension2(&dim_);
        SymbolReaderTest::TearDown();
    }
    int32_t line(double x1, double y1, double x2, double y2) {
        const double v[6] = {x1, y1, x2, y2, 0, 0};
        return dr_cat_dim_grapics(0, 0.35, 0x10, 1, 1, v, &dim_->ngraphics, &dim_->graphics);
    }
    int32_t arc(double x1, double y1, double x2, double y2, double cx, double cy) {
        const double v[6] = {x1, y1, x2, y2, cx, cy};
        return dr_cat_dim_grapics(0, 0.35, 0x10, 1, 2, v, &dim_->ngraphics, &dim_->graphics);
    }
    void pass(int32_t n, int32_t graphic, int32_t cls = 1, int32_t component = 1) {
        dr_cat_dim_symbols_v4(0, entity(0), cls, n, component, graphic, dim_, 0x112233);
    }
    dimension2* dim_ = nullptr;
};

TEST_P(SymbolPassTest, SymbolsAttachToTheLineTheyEnd) {
    CatiaAnnotation a = with_symbols(1, {{257, 8}, {258, 8}});
    set_points(a, 0, 0, 10, 0);
    open_annotations({a});
    const int32_t g = line(0, 0, 10, 0);
    pass(2, g);
    ASSERT_EQ(dim_->nsymbols, 2);
    const double va = kPi10 * (static_cast<float>(0.5) * 180.0 / kPi10) / 180.0;
    int32_t colour = 5;
    map_colour_index(0, &colour);
    for (int k = 0; k < 2; ++k) {
        const dim2_term_symbol* s = dim_->term_symbols[k];
        EXPECT_EQ(s->type, 1);
        EXPECT_EQ(s->sub_type, 3);
        EXPECT_EQ(s->assoc_graphics, g);
        EXPECT_EQ(s->location, k + 1);
        EXPECT_EQ(s->visible, 'y');
        EXPECT_NEAR(s->length, 3.0 * std::cos(va / 2) * 1.5, 1e-6);
        EXPECT_NEAR(s->diam, 2 * s->length * std::sin(va / 2), 1e-9);
        EXPECT_EQ(s->symbol_in, 0);
        EXPECT_EQ(s->colour, colour);
        EXPECT_EQ(s->int_colour, colour);
        EXPECT_EQ(s->line_font, 1);
        EXPECT_EQ(s->ngraphics, 0);
        EXPECT_NEAR(s->angle, k == 0 ? 0.0 : 180.0, 1e-9);
    }
    ASSERT_EQ(dim_->graphics[g]->nsymbols, 2);
    EXPECT_EQ(dim_->graphics[g]->term_symbols[0], 0);
    EXPECT_EQ(dim_->graphics[g]->term_symbols[1], 1);
    // Another pass over the same piece and the closing pass store nothing more.
    pass(2, g);
    pass(2, -1, 0, 0);
    EXPECT_EQ(dim_->nsymbols, 2);
}

TEST_P(SymbolPassTest, WhereOnThePieceAndHowFarOff) {
    CatiaAnnotation a = with_symbols(1, {{257, 8}});
    set_points(a, 0, 0, 10, 0);
    open_annotations({a});
    const struct {
        double x1, x2;
        bool stored;
        int location;
    } rows[] = {
        {-5, 10, true, 0},           // in between
        {-1, 0, true, 2},            // at the end
        {0.0009, 1.0009, true, 1},   // just before the start, within the tolerance
        {0.0011, 1.0011, false, 0},  // 0.0011 before the start
        {-1.0011, -0.0011, false, 0},   // 0.0011 past the end
    };
    for (const auto& r : rows) {
        free_dimension2(&dim_);
        dim_ = create_dimension2(-1);
        const int32_t g = line(r.x1, 0, r.x2, 0);
        pass(1, g);
        ASSERT_EQ(dim_->nsymbols, r.stored ? 1 : 0) << r.x1;
        if (r.stored) {
            EXPECT_EQ(dim_->term_symbols[0]->location, r.location) << r.x1;
        }
        pass(1, -1, 0, 0);   // closes the annotation's table
    }
    // A symbol off the line's carrier by more than 0.001.
    free_dimension2(&dim_);
    dim_ = create_dimension2(-1);
    pass(1, line(-1, 0.0011, 1, 0.0011));
    EXPECT_EQ(dim_->nsymbols, 0);
}

TEST_P(SymbolPassTest, OtherClassesAndComponentsAreLeftToTheirPieces) {
    CatiaAnnotation a = with_symbols(1, {{257, 8}, {258, 8}});
    set_points(a, 0, 0, 10, 0);
    open_annotations({a});
    const int32_t g = line(0, 0, 10, 0);
    const int32_t h = line(0, 0, 10, 0);
    pass(2, g, 2, 1);
    pass(2, g, 1, 2);
    EXPECT_EQ(dim_->nsymbols, 0);
    // A graphic index that names no graphic measures nothing.
    pass(2, 7);
    EXPECT_EQ(dim_->nsymbols, 0);
    // Stored for the first piece, not again for the second.
    pass(2, g);
    pass(2, h);
    EXPECT_EQ(dim_->nsymbols, 2);
    EXPECT_EQ(dim_->graphics[h]->nsymbols, 0);
}

TEST_P(SymbolPassTest, TheClosingPassKeepsWhatNoPieceTook) {
    CatiaAnnotation a = with_symbols(1, {{257, 8}, {258, 8}});
    set_points(a, 0, 0, 10, 0);
    open_annotations({a});
    const int32_t g = line(0, 0, 4, 0);
    pass(2, g);
    ASSERT_EQ(dim_->nsymbols, 1);
    pass(2, -1, 0, 0);
    ASSERT_EQ(dim_->nsymbols, 2);
    const dim2_term_symbol* s = dim_->term_symbols[1];
    EXPECT_EQ(s->assoc_graphics, -1);
    EXPECT_EQ(s->location, 0);
    EXPECT_DOUBLE_EQ(s->position.x, 10.0);
    EXPECT_EQ(dim_->graphics[g]->nsymbols, 1);
}

TEST_P(SymbolPassTest, CodeZeroKeepsTheDefaultLength) {
    CatiaAnnotation a = with_symbols(1, {{257, 8}, {258, 8}}, 0);
    a.shorts[4] = 0;   // no colour: the default
    set_points(a, 0, 0, 10, 0);
    open_annotations({a});
    run_options.debug = 1;
    run_options.debug_level = 10;
    LogCapture log;
    // The first symbol measured in the run: one twentieth of the piece.
    pass(2, line(0, 0, 10, 0));
    ASSERT_EQ(dim_->nsymbols, 2);
    EXPECT_DOUBLE_EQ(dim_->term_symbols[0]->length, 0.5);
    EXPECT_NEAR(dim_->term_symbols[0]->diam, std::fabs(2 * 0.5 * std::sin(0.25)), 1e-9);
    EXPECT_EQ(dim_->term_symbols[0]->type, 0);
    EXPECT_EQ(dim_->term_symbols[0]->colour, 0x112233);
    // Only the type line for code 0.
    EXPECT_NE(log.text().find("Debug: Symbol type none\n"), std::string::npos);
    EXPECT_EQ(log.text().find("Debug: symbol length"), std::string::npos);
    pass(2, -1, 0, 0);
    // Another call of the run: 1.
    pass(2, line(0, 0, 10, 0));
    ASSERT_EQ(dim_->nsymbols, 4);
    EXPECT_DOUBLE_EQ(dim_->term_symbols[2]->length, 1.0);
    pass(2, -1, 0, 0);
    // A new run measures afresh.
    reset_annotation_symbols();
    pass(2, line(0, 0, 40, 0));
    ASSERT_EQ(dim_->nsymbols, 6);
    EXPECT_DOUBLE_EQ(dim_->term_symbols[4]->length, 2.0);
    EXPECT_EQ(dim_->term_symbols[5]->location, 0);   // (10, 0) lies inside this piece
    run_options.debug_level = 0;
    run_options.debug = 0;
}

TEST_P(SymbolPassTest, SymbolsOnArcs) {
    CatiaAnnotation a = with_symbols(3, {{257, 8}, {258, 8}});
    set_points(a, 10, 0, 0, 10, 0, 0);
    a.values[0].value = kPi10 / 2;
    a.geometry_bytes = {{1, 1}};
    open_annotations({a});
    const int32_t g = arc(10, 0, 0, 10, 0, 0);
    pass(2, g);
    ASSERT_EQ(dim_->nsymbols, 2);
    EXPECT_EQ(dim_->term_symbols[0]->location, 1);
    EXPECT_EQ(dim_->term_symbols[1]->location, 2);
    pass(2, -1, 0, 0);
    // An arc over angle 0: the symbol at (10, 0) lies in its middle.
    free_dimension2(&dim_);
    dim_ = create_dimension2(-1);
    const double r = 10 / std::sqrt(2.0);
    const int32_t h = arc(r, -r, r, r, 0, 0);
    pass(2, h);
    ASSERT_EQ(dim_->nsymbols, 1);
    EXPECT_EQ(dim_->term_symbols[0]->location, 0);
    EXPECT_EQ(dim_->term_symbols[0]->assoc_graphics, h);
}

TEST_P(SymbolPassTest, FailedReadsAreReportedAtLevelFour) {
    CatiaAnnotation a = with_symbols(1, {{300, 8}});
    set_points(a, 0, 0, 10, 0);
    open_annotations({a});
    run_options.debug = 1;
    run_options.debug_level = 4;
    LogCapture log;
    pass(1, line(0, 0, 10, 0));
    pass(1, -1, 0, 0);
    EXPECT_EQ(dim_->nsymbols, 0);
    EXPECT_NE(log.text().find("Warning: in dr_cat_dim_symbols_v4 from cygayi 1994\n"), std::string::npos) << log.text();
    run_options.debug_level = 0;
}

TEST_P(SymbolPassTest, AnOverlargeSymbolCountIsCut) {
    CatiaAnnotation a = with_symbols(1, {{257, 8}});
    set_points(a, 0, 0, 10, 0);
    open_annotations({a});
    LogCapture log;
    pass(30000, line(0, 0, 10, 0));
    pass(30000, -1, 0, 0);
    EXPECT_EQ(dim_->nsymbols, KW_MAX_ANNOT_SYMBOLS);   // each number past the list takes its last item
    EXPECT_EQ(dim_->graphics[0]->nsymbols, KW_MAX_ANNOT_SYMBOLS);
    EXPECT_NE(log.text().find("announces 30000 symbols: only the first 1024 are read"), std::string::npos) << log.text();
}

TEST_P(SymbolPassTest, ThroughTheAnnotationReader) {
    CatiaAnnotation a = with_symbols(1, {{257, 8}, {258, 8}});
    set_points(a, 0, 0, 10, 0);
    open_annotations({a});
    gco_block block{};
    block.gco_data = static_cast<gco_data*>(std::calloc(4, sizeof(gco_data)));
    block.max_ents = 4;
    for (int i = 0; i < 4; ++i) set_unused_slot(block.gco_data[i]);
    int32_t next = 0;
    ASSERT_EQ(dr_cat_dim_v4(0, entity(0), 2, 3, 'n', 0, 0x112233, &next, &block), 0);
    block.num_ents = next;
    const auto* d = static_cast<const dimension2*>(block.gco_data[0].entity);
    ASSERT_EQ(d->nsymbols, 2);
    EXPECT_DOUBLE_EQ(d->term_symbols[0]->position.x, 0.0);
    EXPECT_DOUBLE_EQ(d->term_symbols[1]->position.x, 10.0);
    EXPECT_EQ(d->term_symbols[0]->type, 1);
    free_gco_block(&block);
}

KW_ANNOTATION_FORMS(SymbolPassTest);

}  // namespace
