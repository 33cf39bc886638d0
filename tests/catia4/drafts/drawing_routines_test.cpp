// Dimension graphic components, draw arrows and draw areas: line fonts, lines
// and arcs appended to a graphics list, arrows resized by the view scale with
// their terminator, areas as closed polygons with their hatch, and data too
// short for what it claims refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "catia4/drafts/drafts_test_support.h"
#include "catia4/drafts/drawing_routines.h"

namespace {

// Checks the builders of dimension graphics, draw arrows and draw areas by calling them directly
// and comparing the returned codes and every figure that matters in the objects. The input is
// either cells packed by hand, where a test needs exact control over the length, or cells taken
// from a written model, where open_model has to run before data_of can fetch an entity by its
// index. Each builder hands its result back through a pointer, which a small holder owns, so the
// object is freed even when an ASSERT leaves the test early. Tests that change the shared run
// options put them back before they end.
struct Dim2Holder {
    dimension2* d = nullptr;
    ~Dim2Holder() {
        if (d) free_dimension2(&d);
    }
};

struct XhatchHolder {
    gco_xhatch* x = nullptr;
    ~XhatchHolder() {
        if (x) free_xhatch(&x);
    }
};

// A graphics list owned by the test.
struct GraphicsList {
    int32_t count = 0;
    dim2_graphic** list = nullptr;
    // The components are freed one by one before the array that points to them. The array itself
    // goes to std::free, so it has to come from the malloc family.
    ~GraphicsList() {
        for (int32_t i = 0; i < count; ++i) free_dim2_graphic(&list[i]);
        std::free(list);
    }
};

// File doubles in the IEEE form.
std::vector<XmatCell> ieee_cells(const std::vector<double>& values) {
    std::vector<XmatCell> cells(values.size());
    // Each value fills one cell of its own, so a list of n doubles gives n cells and the index of
    // a value is also its cell number.
    for (size_t i = 0; i < values.size(); ++i) writer_encode_ieee(values[i], cells[i].bytes);
    return cells;
}

TEST_F(DraftsTest, LineTexturesMapToGcoLineFonts) {
    // Each row is {texture, expected font}. Textures 1 to 6 have a font, 0 stays 0, and the two
    // other values tried, 7 and 9, come back negated, which keeps the unknown number readable.
    const int expected[][2] = {{1, 1}, {2, 5}, {3, 2}, {4, 7}, {5, 3}, {6, 8}, {0, 0}, {9, -9}, {7, -7}};
    for (const auto& row : expected) EXPECT_EQ(map_line_texture(row[0]), row[1]) << row[0];
}

TEST_F(DraftsTest, GraphicComponentsLineAppendedWithItsStyle) {
    GraphicsList g;
    const double v[6] = {1, 2, 3, 4, 0, 0};
    // The return value is the index of the new component, so the first call gives 0 and the second
    // 1. Plot type 1 is a line and uses the first four doubles as start x, start y, end x and end
    // y.
    EXPECT_EQ(dr_cat_dim_grapics(10, 0.35, 0xFF0000, 3, 1, v, &g.count, &g.list), 0);
    EXPECT_EQ(dr_cat_dim_grapics(2, 0.1, 7, 6, 1, v, &g.count, &g.list), 1);
    ASSERT_EQ(g.count, 2);
    const dim2_graphic* c = g.list[0];
    EXPECT_EQ(c->type, 10);
    EXPECT_EQ(c->sub_type, 0);
    EXPECT_EQ(c->visible, 'y');
    EXPECT_EQ(c->colour, 0xFF0000);
    // Texture 3 becomes font 2 through the table checked above; the second component's texture 6
    // becomes 8.
    EXPECT_EQ(c->line_font, 2);
    EXPECT_EQ(c->line_density, 0);
    EXPECT_DOUBLE_EQ(c->line_width, 0.35);
    EXPECT_EQ(c->nsymbols, 0);
    EXPECT_EQ(c->term_symbols, nullptr);
    EXPECT_EQ(c->dim_graphics.dim_line.start.x, 1);
    EXPECT_EQ(c->dim_graphics.dim_line.start.y, 2);
    EXPECT_EQ(c->dim_graphics.dim_line.end.x, 3);
    EXPECT_EQ(c->dim_graphics.dim_line.end.y, 4);
    EXPECT_EQ(g.list[1]->line_font, 8);
}

TEST_F(DraftsTest, GraphicComponentsArcFromItsEndsAndCentre) {
    GraphicsList g;
    // For plot type 2 the doubles are the start point, the end point and the centre. Start (1,0)
    // and end (0,1) about (0,0) give radius 1 and angles 0 and pi/2.
    const double quarter[6] = {1, 0, 0, 1, 0, 0};
    ASSERT_EQ(dr_cat_dim_grapics(0, 0.2, 1, 1, 2, quarter, &g.count, &g.list), 0);
    const dim2_arc& a = g.list[0]->dim_graphics.dim_arc;
    EXPECT_EQ(g.list[0]->sub_type, 1);
    EXPECT_DOUBLE_EQ(a.radius, 1.0);
    EXPECT_NEAR(a.start_angle, 0.0, 1e-12);
    EXPECT_NEAR(a.end_angle, kPiValue / 2, 1e-12);
    EXPECT_EQ(a.origin.x, 0);
    EXPECT_EQ(a.origin.y, 0);

    // Equal ends: a full turn from the start angle.
    const double full[6] = {5, 7, 5, 7, 5, 5};
    // Both ends lie at (5,7), 2 above the centre (5,5), so the radius is 2 and the start angle
    // pi/2. The end angle becomes pi/2 + 2 pi, as equal angles would describe an arc of no length.
    ASSERT_EQ(dr_cat_dim_grapics(0, 0.2, 1, 1, 2, full, &g.count, &g.list), 1);
    const dim2_arc& f = g.list[1]->dim_graphics.dim_arc;
    EXPECT_DOUBLE_EQ(f.radius, 2.0);
    EXPECT_NEAR(f.start_angle, kPiValue / 2, 1e-12);
    EXPECT_NEAR(f.end_angle, kPiValue / 2 + 2 * kPiValue, 1e-12);

    // An end angle below the start angle goes round once more.
    const double back[6] = {0, 1, 1, 0, 0, 0};
    // The start (0,1) lies at pi/2 and the end (1,0) at 0. Adding one turn to the end gives 2 pi,
    // which keeps the end angle above the start angle.
    ASSERT_EQ(dr_cat_dim_grapics(0, 0.2, 1, 1, 2, back, &g.count, &g.list), 2);
    EXPECT_NEAR(g.list[2]->dim_graphics.dim_arc.start_angle, kPiValue / 2, 1e-12);
    EXPECT_NEAR(g.list[2]->dim_graphics.dim_arc.end_angle, 2 * kPiValue, 1e-12);
}

TEST_F(DraftsTest, GraphicComponentsDebugLinesAtLevelTen) {
    // The run options are shared, so they are reset both before the debug settings are made and
    // after the last check; otherwise later tests would log as well.
    reset_run_options(run_options);
    run_options.debug_level = 10;
    run_options.debug = 1;
    LogCapture log;
    GraphicsList g;
    const double v[6] = {1, 0, 0, 1, 0, 0};
    // Only the log matters here. Texture 7 has no font and is reported as unknown, and plot type 2
    // is reported as circular with its centre taken from the last two doubles.
    dr_cat_dim_grapics(0, 0.2, 3, 7, 2, v, &g.count, &g.list);
    const std::string text = log.text();
    EXPECT_NE(text.find("Debug: component thickness is 0.2000"), std::string::npos) << text;
    EXPECT_NE(text.find("Debug: component texture is 7 unknown"), std::string::npos);
    EXPECT_NE(text.find("Debug: plot type is circular"), std::string::npos);
    EXPECT_NE(text.find("Debug: centre coordinates are x   0.0000 y   0.0000"), std::string::npos);
    reset_run_options(run_options);
}

// ---- Draw arrows ----

TEST_F(DraftsTest, DrawArrowsTypeOutsideTheTableGivesNoObject) {
    const auto cells = ieee_cells({0, 0, 0, 10, 1, 0});
    // These are the nearest values on either side of the accepted types 11 to 22. They give -1,
    // which sets them apart from the -2 for unusable data.
    for (int type : {10, 23}) {
        Dim2Holder h;
        EXPECT_EQ(read_draw_arrow(0, type, 1, 1.0, 0.0, cells.data(), 6, 5, &h.d), -1);
        EXPECT_EQ(h.d, nullptr);
    }
}

TEST_F(DraftsTest, DrawArrowsDataWithoutTheScaleWordsIsRefused) {
    // Five doubles end before the scale mode and anchor words at bytes 40-43.
    const auto cells = ieee_cells({0, 0, 0, 10, 1});
    Dim2Holder h;
    LogCapture log;
    // The type is valid and the count of 5 is what fails: the mode and anchor words need a sixth
    // cell.
    EXPECT_EQ(read_draw_arrow(0, 11, 1, 1.0, 0.0, cells.data(), 5, 5, &h.d), -2);
    EXPECT_EQ(h.d, nullptr);
    EXPECT_NE(log.text().find("draw arrow data of 5 doubles"), std::string::npos);
    // Complete data with a view scale of 0 is refused with the same code. The temporary cells live
    // until the end of the whole expression, so the pointer stays valid during the call.
    EXPECT_EQ(read_draw_arrow(0, 11, 1, 0.0, 0.0, ieee_cells({0, 0, 0, 10, 1, 0}).data(), 6, 5, &h.d), -2);
}

TEST_F(DraftsTest, DrawArrowsSymbolKindsByArrowType) {
    // Each row is {arrow type, symbol type, symbol sub-type}. Types 13, 14 and 15 share one
    // symbol, so the arrow type can't be recovered from the result.
    const int kinds[][3] = {{11, 1, 2}, {12, 1, 3}, {13, 1, 1}, {14, 1, 1}, {15, 1, 1}, {16, 1, 4},
                            {17, 4, 2}, {18, 4, 4}, {19, 4, 3}, {20, 4, 5}, {21, 6, 0}, {22, 7, 0}};
    const auto cells = ieee_cells({0, 0, 0, 10, 1, 0});
    for (const auto& k : kinds) {
        // A new holder for each row frees the previous dimension before the next one is read.
        Dim2Holder h;
        ASSERT_EQ(read_draw_arrow(0, k[0], 3, 1.0, 0.0, cells.data(), 6, 5, &h.d), 0);
        ASSERT_EQ(h.d->nsymbols, 1);
        EXPECT_EQ(h.d->term_symbols[0]->type, k[1]) << k[0];
        EXPECT_EQ(h.d->term_symbols[0]->sub_type, k[2]) << k[0];
    }
}

class DrawArrowModel : public DraftsFormTest {};

TEST_P(DrawArrowModel, ViewScaleTwoKeepsTheEndAndHalvesTheLine) {
    CatiaDrawArrow arrow;
    arrow.arrow_type = 12;
    arrow.x = 10;
    arrow.y = 20;
    arrow.angle = 0.0;
    arrow.length = 8;
    arrow.scale = 3;
    open_model({catia_draw_arrow(arrow, 4)});
    auto cells = data_of(0);
    Dim2Holder h;
    // The fourth argument is the view scale, here 2. The picture number 4 and the colour 77 are
    // passed in as well and must come out unchanged in the dimension and its parts.
    ASSERT_EQ(read_draw_arrow(0, 12, 4, 2.0, 0.0, cells.data(), static_cast<int32_t>(cells.size()), 77, &h.d), 0);
    const dimension2* d = h.d;
    EXPECT_EQ(d->dim_type, 21);
    EXPECT_EQ(d->picture_number, 4);
    ASSERT_EQ(d->ngraphics, 1);
    const dim2_graphic* g = d->graphics[0];
    EXPECT_EQ(g->type, 10);
    EXPECT_DOUBLE_EQ(g->line_width, 0.2);
    EXPECT_EQ(g->colour, 77);
    EXPECT_EQ(g->line_font, 1);
    // The full length 8 from x = 10 puts the end at 18. The line is then shortened to 8 / 2 = 4
    // with that end held, so the start moves from 10 to 14.
    EXPECT_DOUBLE_EQ(g->dim_graphics.dim_line.end.x, 18);
    EXPECT_DOUBLE_EQ(g->dim_graphics.dim_line.end.y, 20);
    EXPECT_DOUBLE_EQ(g->dim_graphics.dim_line.start.x, 14);
    EXPECT_DOUBLE_EQ(g->dim_graphics.dim_line.start.y, 20);
    ASSERT_EQ(d->nsymbols, 1);
    const dim2_term_symbol* s = d->term_symbols[0];
    // The head is 5 long and 2.5 wide, times arrow scale over view scale: 3 / 2 = 1.5, giving 7.5
    // and 3.75.
    EXPECT_DOUBLE_EQ(s->length, 5 * 1.5);
    EXPECT_DOUBLE_EQ(s->diam, 2.5 * 1.5);
    // The symbol angle is in degrees and points back along the line: direction 0 plus 180. The
    // hatch angles of draw areas are in radians.
    EXPECT_DOUBLE_EQ(s->angle, 180.0);
    EXPECT_EQ(s->location, 1);
    EXPECT_EQ(s->visible, 'y');
    EXPECT_EQ(s->colour, 77);
    EXPECT_EQ(s->line_font, 1);
    EXPECT_DOUBLE_EQ(s->line_width, 0.2);
    EXPECT_DOUBLE_EQ(s->position.x, 18);
    EXPECT_DOUBLE_EQ(s->position.y, 20);
}

TEST_P(DrawArrowModel, AnchoredStartAndFixedScaleMode) {
    CatiaDrawArrow moved;
    moved.angle = kPiValue / 2;
    moved.length = 8;
    moved.anchor = 1;
    CatiaDrawArrow fixed;
    fixed.length = 8;
    fixed.scale = 2;
    fixed.scale_mode = 1;
    open_model({catia_draw_arrow(moved), catia_draw_arrow(fixed)});
    auto a = data_of(0);
    Dim2Holder h;
    // Anchor 1 holds the start instead of the end. The arrow points up with length 8, so at view
    // scale 2 it runs from (0,0) to (0,4), and the head's angle is 90 + 180 = 270 degrees.
    ASSERT_EQ(read_draw_arrow(0, 11, 0, 2.0, 0.0, a.data(), static_cast<int32_t>(a.size()), 1, &h.d), 0);
    const dim2_line& line = h.d->graphics[0]->dim_graphics.dim_line;
    EXPECT_NEAR(line.start.x, 0, 1e-9);
    EXPECT_NEAR(line.start.y, 0, 1e-9);
    EXPECT_NEAR(line.end.x, 0, 1e-6);
    EXPECT_NEAR(line.end.y, 4, 1e-6);
    EXPECT_NEAR(h.d->term_symbols[0]->angle, 270.0, 1e-4);

    auto b = data_of(1);
    Dim2Holder k;
    ASSERT_EQ(read_draw_arrow(0, 11, 0, 2.0, 0.0, b.data(), static_cast<int32_t>(b.size()), 1, &k.d), 0);
    // The end stays at the full length 8, since the scale mode changes the head and not the place
    // where the line ends.
    EXPECT_DOUBLE_EQ(k.d->graphics[0]->dim_graphics.dim_line.end.x, 8);
    // Scale mode 1: the head is 5 x view scale x (arrow scale / view scale).
    EXPECT_DOUBLE_EQ(k.d->term_symbols[0]->length, 10.0);
    // The width follows the same rule: 2.5 x 2 x (2 / 2) = 5. In scale mode 0 it would be 2.5 x 2
    // / 2 = 2.5.
    EXPECT_DOUBLE_EQ(k.d->term_symbols[0]->diam, 5.0);
}

TEST_P(DrawArrowModel, FiveDoublesExtractWithZeroWords) {
    // The extraction pads an arrow without its words with zeros, so the
    // reader sees scale mode 0 and anchor 0.
    CatiaDrawArrow arrow;
    arrow.words = false;
    arrow.length = 6;
    open_model({catia_draw_arrow(arrow)});
    auto cells = data_of(0);
    // The reader refuses fewer than six cells, so the padding has to be there before the call
    // below can succeed.
    ASSERT_GE(cells.size(), 6u);
    Dim2Holder h;
    ASSERT_EQ(read_draw_arrow(0, 11, 0, 2.0, 0.0, cells.data(), static_cast<int32_t>(cells.size()), 1, &h.d), 0);
    // With anchor 0 the end at 6 is held and the line is halved to 3, so it starts at 3.
    EXPECT_DOUBLE_EQ(h.d->graphics[0]->dim_graphics.dim_line.start.x, 3);
    EXPECT_DOUBLE_EQ(h.d->graphics[0]->dim_graphics.dim_line.end.x, 6);
}

// TEST_P bodies run only once their suite is instantiated, so new tests of this fixture are picked
// up here without further work.
KW_DRAFTS_FORMS(DrawArrowModel);

// ---- Draw areas ----

TEST_F(DraftsTest, DrawAreaPatternsTableRows) {
    struct Row {
        int code, type;
        double angle, offset;
    };
    // An eighth of a turn in radians; 2 * q is upright, and 6 * q is three quarters of a turn.
    const double q = kPiValue / 4;
    // The codes up to 40 are sampled at the ends of their groups of ten: the angle changes from
    // group to group while the offset runs from 0.5 to 20 again. Type -1 marks codes without a
    // hatch, and -3 shows that a negative code still gets type 1, with offset 0.
    const Row rows[] = {{0, -1, 0, 0},        {1, 1, q, 0.5},        {2, 1, q, 1},          {7, 1, q, 6},
                        {8, 1, q, 8},         {9, 1, q, 10},         {10, 1, q, 20},        {11, 1, -q, 0.5},
                        {12, 1, -q, 1},       {20, 1, -q, 20},       {21, 1, 0, 0.5},       {30, 1, 0, 20},
                        {31, 1, 2 * q, 0.5},  {40, 1, 2 * q, 20},    {41, 2, 0, 4.762},     {43, 17, 0, 3.175},
                        {44, 12, 0, 6.773},   {47, 16, 0, 15.24},    {48, 14, 0, 10},       {51, 13, 0, 5},
                        {52, 17, 0, 5.588},   {54, 4, 0, 8.89},      {56, 8, 0, 3.493},     {57, 11, 0, 7.62},
                        {59, 5, 0, 7.62},     {60, 15, kPiValue / 3, 3.3}, {61, 18, 0, 0},  {62, 7, q, 1.5},
                        {63, 19, q, 1.5},     {64, 18, 0, 0},        {65, 18, 0, 0},        {66, 1, q, 5},
                        {67, 1, 6 * q, 3},    {68, 1, q, 3},         {69, -1, 0, 0},        {70, 1, q, 1},
                        {71, 9, 0, 1},        {72, 1, 6 * q, 2},     {75, 1, 6 * q, 1},     {79, 7, q, 3},
                        {80, 1, q, 2},        {81, -1, 0, 0},        {-3, 1, q, 0}};
    for (const Row& r : rows) {
        // The starting values 99 and 9 occur in no row, so an output that the function leaves
        // unset is noticed.
        int32_t type = 99;
        double angle = 9, offset = 9;
        draw_area_pattern(r.code, &type, &angle, &offset);
        EXPECT_EQ(type, r.type) << r.code;
        EXPECT_NEAR(angle, r.angle, 1e-12) << r.code;
        EXPECT_DOUBLE_EQ(offset, r.offset) << r.code;
    }
}

class DrawAreaModel : public DraftsFormTest {};

TEST_P(DrawAreaModel, TwoTrianglesGiveTwoClosedBoundaries) {
    CatiaDrawArea area;
    // Each polygon lists its corners once, without repeating the first. Pattern 12 stands for type
    // 1 at -45 degrees with offset 1.
    area.polygons = {{{{0, 0}}, {{4, 0}}, {{0, 3}}}, {{{10, 10}}, {{12, 10}}, {{10, 12}}}};
    area.pattern = 12;
    CatiaDrawArea single;
    // The smallest polygon has a single vertex, and its one line closes on itself.
    single.polygons = {{{{1, 1}}}};
    single.pattern = 30;
    open_model({catia_draw_area(area), catia_draw_area(single)});
    auto cells = data_of(0);
    XhatchHolder h;
    ASSERT_EQ(read_draw_area(0, 0, 1, 1.0, 0.0, cells.data(), static_cast<int32_t>(cells.size()), 42, &h.x), 0);
    const gco_xhatch* x = h.x;
    EXPECT_EQ(x->nbnds, 2);
    // An ASSERT, because the next two lines index the array.
    ASSERT_NE(x->nbnd_graphics, nullptr);
    EXPECT_EQ(x->nbnd_graphics[0], 3);
    EXPECT_EQ(x->nbnd_graphics[1], 3);
    ASSERT_EQ(x->ngraphics, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(x->graphics[i]->type, 10);
        EXPECT_EQ(x->graphics[i]->colour, 42);
        EXPECT_EQ(x->graphics[i]->line_width, 0.0);
    }
    // The closing line of the first triangle runs back to its first vertex.
    EXPECT_EQ(x->graphics[2]->dim_graphics.dim_line.start.x, 0);
    EXPECT_EQ(x->graphics[2]->dim_graphics.dim_line.start.y, 3);
    EXPECT_EQ(x->graphics[2]->dim_graphics.dim_line.end.x, 0);
    EXPECT_EQ(x->graphics[2]->dim_graphics.dim_line.end.y, 0);
    EXPECT_EQ(x->graphics[3]->dim_graphics.dim_line.start.x, 10);
    EXPECT_EQ(x->graphics[3]->dim_graphics.dim_line.end.x, 12);
    EXPECT_EQ(x->hatch_type, 1);
    EXPECT_NEAR(x->angle, -kPiValue / 4, 1e-12);
    EXPECT_DOUBLE_EQ(x->offset, 1);

    auto one = data_of(1);
    XhatchHolder k;
    ASSERT_EQ(read_draw_area(0, 0, 1, 1.0, 0.0, one.data(), static_cast<int32_t>(one.size()), 1, &k.x), 0);
    EXPECT_EQ(k.x->nbnds, 1);
    EXPECT_EQ(k.x->nbnd_graphics[0], 1);
    EXPECT_EQ(k.x->ngraphics, 1);
    EXPECT_EQ(k.x->hatch_type, 1);
    EXPECT_EQ(k.x->angle, 0.0);
    EXPECT_DOUBLE_EQ(k.x->offset, 20);
}

TEST_P(DrawAreaModel, CountsLargerThanTheDataAreRefused) {
    CatiaDrawArea polygons;
    polygons.polygons = {{{{0, 0}}, {{4, 0}}, {{0, 3}}}};
    polygons.count_override = 3;
    CatiaDrawArea vertices;
    vertices.polygons = {{{{0, 0}}, {{4, 0}}, {{0, 3}}}};
    vertices.first_vertices_override = 500;
    CatiaDrawArea negative;
    negative.polygons = {{{{0, 0}}}};
    // 0x8000 has the top bit of the 16-bit word set: it reads as -32768 when signed and as 32768
    // when unsigned, and one vertex of data satisfies neither.
    negative.count_override = 0x8000;
    open_model({catia_draw_area(polygons), catia_draw_area(vertices), catia_draw_area(negative)});
    for (size_t k = 0; k < 3; ++k) {
        auto cells = data_of(k);
        XhatchHolder h;
        LogCapture log;
        EXPECT_EQ(read_draw_area(0, 0, 1, 1.0, 0.0, cells.data(), static_cast<int32_t>(cells.size()), 1, &h.x), -5)
            << k;
        // A refused area leaves the pointer null, so a caller has nothing to free.
        EXPECT_EQ(h.x, nullptr);
        EXPECT_NE(log.text().find("Error: draw area"), std::string::npos) << k;
    }
    // No data at all.
    XhatchHolder h;
    const auto full = ieee_cells({0, 0, 0, 0});
    // The cells exist but the count is 0; the next call has a count of 4 but no cells. Both must
    // be refused before a cell is read.
    EXPECT_EQ(read_draw_area(0, 0, 1, 1.0, 0.0, full.data(), 0, 1, &h.x), -5);
    EXPECT_EQ(read_draw_area(0, 0, 1, 1.0, 0.0, nullptr, 4, 1, &h.x), -5);
}

KW_DRAFTS_FORMS(DrawAreaModel);

TEST_F(DraftsTest, DrawAreasPatternWordJustPastTheDataIsRefused) {
    // One polygon of one vertex: count at 0, polygon at 32, vertex at 40-55,
    // pattern at 70; seven cells end at byte 56, nine hold the pattern.
    std::vector<XmatCell> cells(9);
    // Cells are 8 bytes, so the polygon count is in cell 0, the vertex count at byte 32 in cell 4,
    // and x and y in cells 5 and 6.
    writer_store_be16(cells[0].bytes, 1);
    writer_store_be16(cells[4].bytes, 1);
    writer_encode_ieee(2.0, cells[5].bytes);
    writer_encode_ieee(3.0, cells[6].bytes);
    // Cell 8 starts at byte 64, so 6 bytes on is byte 70. Pattern 21 means type 1, angle 0 and
    // offset 0.5.
    writer_store_be16(cells[8].bytes + 6, 21);
    XhatchHolder h;
    // All nine cells are in memory, but the stated count of 8 ends the data at byte 64. The
    // refusal has to follow from the count, not from what lies behind it.
    EXPECT_EQ(read_draw_area(0, 0, 1, 1.0, 0.0, cells.data(), 8, 1, &h.x), -5);
    ASSERT_EQ(read_draw_area(0, 0, 1, 1.0, 0.0, cells.data(), 9, 1, &h.x), 0);
    EXPECT_EQ(h.x->hatch_type, 1);
    EXPECT_DOUBLE_EQ(h.x->offset, 0.5);
    // The only vertex is (2,3), so the closing line both starts and ends there.
    EXPECT_EQ(h.x->graphics[0]->dim_graphics.dim_line.start.x, 2.0);
    EXPECT_EQ(h.x->graphics[0]->dim_graphics.dim_line.end.y, 3.0);
}

}  // namespace
