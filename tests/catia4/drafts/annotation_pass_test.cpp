// The drawing annotation pass: classic dimensions, draw texts and NOTEs,
// arrows and areas read from drafted models made by the test-only writer,
// placed in view or drawing space; and the pieces the builders share.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/drafts/annotation_pass.h"
#include "catia4/drafts/classic_dimension_builders.h"
#include "catia4/drafts/classic_dimension_tables.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/drafts/draw_texts.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/drawings_views.h"
#include "support/catia_model_writer_annotations.h"
#include "support/catia_model_writer_drafts.h"
#include "support/catia_model_writer_drawing.h"

namespace {

constexpr double kPassPi = 3.141592653589793;

// Each test builds a model with drafted(), loads it with read() and looks results up with dim_of()
// or header_of(). The lookups combine first_ from the last drafted() with layout_ and block_ from
// the last read, so building a second model without reading it would pair the wrong numbers.
class AnnotationPassTest : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        run_options.draft = 2;
        // Dimensions, arrows and areas are read only when the masks ask.
        entmask[MASK_DIMENSION] = 1;
        // The separator code is a global that outlives a test. It is cleared here and again in
        // TearDown, so a code set while reading one model cannot reach the next test.
        dim_decimal_separator_code = 0;
    }
    void TearDown() override {
        dim_decimal_separator_code = 0;
        // The variable belongs to the process, not to the fixture. Clearing it here also covers a
        // test that set it and then left early through a failed ASSERT.
        unsetenv("KWC_DEV");
        ReadTest::TearDown();
    }

    // A model with planes 1 and 2 and one draft whose view lies on plane 1
    // (scale `scale`), the drafting standard, then the given entities.
    // drawing_plane > 0: the draft's drawing is numbered with that plane (a
    // sheet view that the developer switch merges into it).
    CatiaWriterModel drafted(const std::vector<CatiaWriterEntity>& entities, double scale = 1.0,
                             const CatiaDraftingStandard& st = CatiaDraftingStandard{}, int drawing_plane = 0) {
        CatiaWriterModel m;
        m.form = form_;
        m.entities.push_back(catia_point(0, 0, 0));
        // Plane 2 carries no view unless drawing_plane names it, which gives the tests a plane
        // that exists but is not needed by the draft.
        CatiaWriterPlane p1, p2;
        p1.number = 1;
        p2.number = 2;
        p2.origin = {1, 2, 3};
        catia_set_planes(m, {p1, p2});
        CatiaWriterDraft d;
        d.name = "SHEET";
        CatiaWriterView v;
        v.name = "FRONT";
        v.plane = 1;
        v.scale = scale;
        v.show = 1;
        d.views = {v};
        if (drawing_plane > 0) catia_number_drawing_with_plane(d, drawing_plane);
        catia_add_draft(m, d);
        // Taken after the point and the draft are in place, so that index k in dim_of() and
        // header_of() counts from the caller's first entity, whatever stands before it.
        first_ = m.entities.size();
        for (const CatiaWriterEntity& e : entities) m.entities.push_back(e);
        m.misc_entities.push_back(catia_drafting_standard(st, form_));
        return m;
    }
    // The dimension2 read from the k-th of the given entities, or null.
    const dimension2* dim_of(size_t k) const {
        // A negative slot means that the entity was not loaded. An entity of another type also
        // gives null, so callers assert the pointer before using it. The result points into block_
        // and is good only until the next read.
        const int id = slot_of(layout_.entity_numbers.at(first_ + k));
        if (id < 0 || slot_entity_type(block_.gco_data, id) != GCO_DIMENSION2) return nullptr;
        return static_cast<const dimension2*>(block_.gco_data[id].entity);
    }
    // Unlike dim_of() this does not look at the entity type, so it gives the header of whatever
    // was loaded for the k-th entity.
    const entity_header* header_of(size_t k) const {
        const int id = slot_of(layout_.entity_numbers.at(first_ + k));
        return id < 0 ? nullptr : block_.gco_data[id].header;
    }
    int read(const CatiaWriterModel& m) { return read_model(m, &layout_); }

    // The number format of the written model. It goes both to the entity builders and to
    // drafted(), so it has to be set before the first entity is built, or the two parts would
    // differ.
    CatiaForm form_ = CatiaForm::aix;
    CatiaWriterLayout layout_;
    size_t first_ = 0;
};

CatiaClassicDimension pass_distance(double value, int decimals = 0) {
    // With the default angle the dimension line starts at (10, 20) and runs along x for the length
    // of the value: 40 ends at (50, 20). The tests on realms and datums rely on these numbers.
    CatiaClassicDimension d;
    d.subtype = 16;
    d.x = 10;
    d.y = 20;
    d.values = {value};
    d.decimals = decimals;
    return d;
}

// ---- Shared pieces ----

TEST(ClassicDimensionPieces, LinearPrecisionFromPreci) {
    // preci is 0.1 to the power of the decimals, made by repeated products.
    double p = 1.0;
    // One and two decimals both give 2; from two decimals on, the result equals the number of
    // decimals.
    const int32_t expected[] = {1, 2, 2, 3, 4, 5};
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(dim_linear_precision(p), expected[n]) << n;
        // Repeated products carry rounding errors: 0.1 * 0.1 is slightly more than 0.01. Literals
        // would not show whether the function tolerates that.
        p *= 0.1;
    }
    EXPECT_EQ(dim_linear_precision(0.0), 4);   // the product never exceeds 1
}

TEST(ClassicDimensionPieces, SymbolWalkKeepsTheLastKindAndOnePointPerSymbol) {
    // Index 0 is the table's own header. Each symbol then takes 6 entries, and the second number
    // of its header is that length, which leads the walk from the header at 1 to the next one at
    // 7.
    DimTable t(1 + 6 + 6);
    t.put_ints(0, 2, 13);
    // Two slashes of length 5 (3-4-5).
    t.put_ints(1, 2, 6);
    t.put_real(2, 0.0);
    t.put_real(3, 0.0);
    t.put_real(4, 3.0);
    t.put_real(5, 4.0);
    t.put_ints(7, 2, 6);
    t.put_real(8, 10.0);
    t.put_real(9, 0.0);
    t.put_real(10, 13.0);
    t.put_real(11, 4.0);
    DimSymbolWalk w;
    walk_dim_symbols(t, 2, &w);
    EXPECT_EQ(w.type, 7);
    EXPECT_EQ(w.sub_type, 0);
    // The distance between the ends of a slash: from (0, 0) to (3, 4) it is 5, and from (10, 0) to
    // (13, 4) it is 5 again.
    EXPECT_DOUBLE_EQ(w.width, 5.0);
    EXPECT_DOUBLE_EQ(w.length, 4.0);
    // Two points stored flat as x, y pairs. Each is the middle of its slash: (0 + 3) / 2 = 1.5 and
    // (0 + 4) / 2 = 2 for the first, (10 + 13) / 2 = 11.5 for the second.
    ASSERT_EQ(w.points.size(), 4u);
    EXPECT_DOUBLE_EQ(w.points[0], 1.5);
    EXPECT_DOUBLE_EQ(w.points[1], 2.0);
    EXPECT_DOUBLE_EQ(w.points[2], 11.5);
    // Room for one point only: the second symbol still sets the kind, adds no point.
    walk_dim_symbols(t, 1, &w);
    // One x, y pair. The same w is used again, so a size of 2 instead of 6 also shows that the
    // walk drops the points of the run before.
    EXPECT_EQ(w.points.size(), 2u);
    // A header of length 0 ends the walk instead of looping.
    DimTable bad(4);
    bad.put_ints(1, 1, 0);
    walk_dim_symbols(bad, 4, &w);
    EXPECT_TRUE(w.points.empty());
}

TEST(ClassicDimensionPieces, UprightTextAngles) {
    // Angles are first brought into one turn (-30 becomes 330, 370 becomes 10), and those that
    // would read upside down are turned by 180: 135 gives 315, 200 gives 20. Exactly 90 stays as
    // it is, and 359.5 is close enough to a full turn to become 0.
    const double in[] = {135, 200, 359.5, -30, 90, 300, 0, 370};
    const double out[] = {315, 20, 0, 330, 90, 300, 0, 10};
    for (size_t k = 0; k < sizeof in / sizeof in[0]; ++k) EXPECT_DOUBLE_EQ(upright_text_angle(in[k]), out[k]) << in[k];
}

// ---- Classic dimensions through the pass ----

TEST_F(AnnotationPassTest, DistancePrecisionAndFields) {
    // Both number formats must give the same results. The value is compared with a tolerance of
    // 1e-4 because it has gone through the written format.
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::aix ? "ieee" : "ibm");
        form_ = form;
        std::vector<CatiaWriterEntity> dims;
        // Only the number of decimals differs, 0 to 3, so the four precisions below are the first
        // four of the LinearPrecisionFromPreci table.
        for (int n = 0; n < 4; ++n) dims.push_back(catia_classic_dimension(pass_distance(40.0, n), form_, 1));
        ASSERT_EQ(read(drafted(dims)), 0) << log_text_;
        const int32_t expected[] = {1, 2, 2, 3};
        for (size_t k = 0; k < 4; ++k) {
            const dimension2* d = dim_of(k);
            ASSERT_TRUE(d) << k << log_text_;
            EXPECT_EQ(d->appearance->first_value->linear_precision, expected[k]) << k;
            EXPECT_EQ(d->appearance->first_value->toler_precision, expected[k]) << k;
            EXPECT_EQ(d->dim_type, 0);
            EXPECT_EQ(d->sub_type, 4);
            ASSERT_EQ(d->nvals, 1);
            EXPECT_NEAR(d->value[0], 40.0, 1e-4);
            EXPECT_EQ(d->associative, 'n');
            EXPECT_EQ(d->appearance->standard, 0);
            EXPECT_STREQ(d->appearance->first_value->units, "MM");
            // The dimension line with its two arrowheads, and the value text.
            ASSERT_GE(d->ngraphics, 1);
            EXPECT_EQ(d->graphics[0]->type, 0);
            EXPECT_NEAR(d->graphics[0]->line_width, 0.1, 1e-12);
            ASSERT_EQ(d->nsymbols, 2);
            // Both arrowheads refer to graphics[0], the dimension line, through assoc_graphics;
            // location tells its two ends apart.
            EXPECT_EQ(d->term_symbols[0]->location, 1);
            EXPECT_EQ(d->term_symbols[1]->location, 2);
            EXPECT_EQ(d->term_symbols[0]->assoc_graphics, 0);
            EXPECT_EQ(d->term_symbols[0]->type, 1);
            // The second arrowhead points the opposite way. The difference is taken as it is and
            // not brought back into 0 to 360, so a dim_angle below 180 gives a negative angle
            // here.
            EXPECT_NEAR(d->term_symbols[1]->angle, d->dim_angle - 180.0, 1e-9);
            EXPECT_EQ(d->ntext, 1);
            // Drawing mode: moved into the drawing.
            const entity_header* h = header_of(k);
            ASSERT_TRUE(h);
            EXPECT_EQ(h->realm, 'd');
        }
        // The line would appear in the log if the dimensions had been passed over instead of being
        // taken by the annotation pass.
        EXPECT_EQ(count("not yet read"), 0) << log_text_;
        // The point and the four dimensions.
        EXPECT_EQ(count("processed"), 1 + 4) << log_text_;
    }
}

TEST_F(AnnotationPassTest, SlashTerminators) {
    CatiaDraftingStandard st;
    // This setting of the standard replaces the arrowheads by slashes: the symbols below have type
    // 7, the kind the symbol walk reports for its slash table, instead of the type 1 of the
    // default standard.
    st.terminators = 3;
    ASSERT_EQ(read(drafted({catia_classic_dimension(pass_distance(40.0), form_, 1)}, 1.0, st)), 0) << log_text_;
    const dimension2* d = dim_of(0);
    ASSERT_TRUE(d) << log_text_;
    ASSERT_EQ(d->nsymbols, 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(d->term_symbols[k]->type, 7);
        EXPECT_EQ(d->term_symbols[k]->sub_type, 0);
        EXPECT_DOUBLE_EQ(d->term_symbols[k]->length, 8.0);
        EXPECT_GT(d->term_symbols[k]->diam, 0.0);
    }
    // The slash length is that of the table's slash: its two ends are the
    // drafting standard's length apart.
    EXPECT_NEAR(d->term_symbols[0]->diam, st.arrow_length, 1e-4);
}

TEST_F(AnnotationPassTest, AngleOfNinetyDegrees) {
    CatiaClassicDimension a;
    a.subtype = 64;
    a.x = 0;
    a.y = 0;
    a.angle = 0.0;
    a.dimrad = 10.0;
    // The value is in radians. With the centre at (0, 0), a start angle of 0 and a radius of 10,
    // the arc runs from (10, 0) to (0, 10), where the two symbols are expected.
    a.values = {kPassPi / 2};
    // Left in view space, so the arc can be compared directly with the centre and radius given
    // above.
    run_options.dim_view_realm = 1;
    ASSERT_EQ(read(drafted({catia_classic_dimension(a, form_, 1)})), 0) << log_text_;
    const dimension2* d = dim_of(0);
    ASSERT_TRUE(d) << log_text_;
    EXPECT_EQ(d->dim_type, 2);
    ASSERT_GE(d->ngraphics, 1);
    const dim2_graphic* g = d->graphics[0];
    // The kind has to be settled before dim_arc is read, because for a dimension line the same
    // dim_graphics is read through dim_line.
    ASSERT_EQ(g->sub_type, 1);
    EXPECT_NEAR(g->dim_graphics.dim_arc.origin.x, 0.0, 1e-6);
    EXPECT_NEAR(g->dim_graphics.dim_arc.radius, 10.0, 1e-4);
    ASSERT_EQ(d->nsymbols, 2);
    EXPECT_NEAR(d->term_symbols[0]->position.x, 10.0, 1e-4);
    EXPECT_NEAR(d->term_symbols[0]->position.y, 0.0, 1e-4);
    EXPECT_NEAR(d->term_symbols[1]->position.x, 0.0, 1e-4);
    EXPECT_NEAR(d->term_symbols[1]->position.y, 10.0, 1e-4);
    // The arrowheads lie along the tangents of the arc, which is vertical at (10, 0), hence 90,
    // and horizontal at (0, 10), hence 0.
    EXPECT_NEAR(d->term_symbols[0]->angle, 90.0, 1e-4);
    EXPECT_NEAR(d->term_symbols[1]->angle, 0.0, 1e-4);
}

TEST_F(AnnotationPassTest, RadiusOuterPlacements) {
    CatiaClassicDimension r3;
    r3.subtype = 83;
    r3.values = {20.0};
    r3.at32 = 0.5;
    r3.xlen2 = 5.0;
    // A copy of r3, so only the subtype can cause the different sub_type expected below; symbol_in
    // is 1 for both.
    CatiaClassicDimension r6 = r3;
    r6.subtype = 86;
    CatiaClassicDimension r1;
    r1.subtype = 81;
    r1.values = {20.0};
    ASSERT_EQ(read(drafted({catia_classic_dimension(r3, form_, 1), catia_classic_dimension(r6, form_, 1),
                            catia_classic_dimension(r1, form_, 1)})),
              0)
        << log_text_;
    const int32_t sub_types[] = {1, 0, 3};
    const int32_t symbol_in[] = {1, 1, 0};
    for (size_t k = 0; k < 3; ++k) {
        const dimension2* d = dim_of(k);
        ASSERT_TRUE(d) << k << log_text_;
        EXPECT_EQ(d->dim_type, 1);
        EXPECT_EQ(d->sub_type, sub_types[k]) << k;
        // Only the first two kinds must have an arrowhead. For the third, the loop checks whatever
        // symbols are there and accepts none.
        if (k < 2) {
            ASSERT_GE(d->nsymbols, 1) << k;
        }
        for (int s = 0; s < d->nsymbols; ++s) EXPECT_EQ(d->term_symbols[s]->symbol_in, symbol_in[k]) << k;
    }
}

TEST_F(AnnotationPassTest, ViewRealmKeepsTheDimensionUnmoved) {
    // A view of scale 2: drawing mode scales the dimension, view mode does not.
    const std::vector<CatiaWriterEntity> dims = {catia_classic_dimension(pass_distance(40.0), form_, 1)};
    ASSERT_EQ(read(drafted(dims, 2.0)), 0) << log_text_;
    const dimension2* moved = dim_of(0);
    ASSERT_TRUE(moved && moved->ngraphics > 0);
    // Kept as a plain number because the second read below fills block_ anew, after which the
    // pointer must not be used.
    const double moved_x = moved->graphics[0]->dim_graphics.dim_line.end.x;
    EXPECT_EQ(header_of(0)->realm, 'd');
    run_options.dim_view_realm = 1;
    ASSERT_EQ(read(drafted(dims, 2.0)), 0) << log_text_;
    const dimension2* kept = dim_of(0);
    ASSERT_TRUE(kept && kept->ngraphics > 0);
    EXPECT_EQ(header_of(0)->realm, 'v');
    EXPECT_EQ(header_of(0)->realm_id, 1);
    EXPECT_EQ(kept->picture_number, 1);
    // The end as written, 10 + 40 = 50. The view of scale 2 takes it to 100 in drawing mode.
    EXPECT_NEAR(kept->graphics[0]->dim_graphics.dim_line.end.x, 50.0, 1e-4);
    EXPECT_NEAR(moved_x, 100.0, 1e-3);
}

TEST_F(AnnotationPassTest, OnThePlaneOfADrawingTheRealmIsTheDrawing) {
    // Plane 2 carries the drawing itself (its sheet view merged into it),
    // plane 1 the view FRONT.
    setenv("KWC_DEV", "1", 1);
    const std::vector<CatiaWriterEntity> dims = {catia_classic_dimension(pass_distance(40.0), form_, 2),
                                                 catia_classic_dimension(pass_distance(40.0), form_, 1)};
    const CatiaWriterModel m = drafted(dims, 2.0, CatiaDraftingStandard{}, 2);
    ASSERT_EQ(read(m), 0) << log_text_;
    // Finds the first drawing in the block. Slots without a header are empty and are passed over
    // before their type is asked.
    int drawing = -1;
    for (int i = 0; i < block_.num_ents && drawing < 0; ++i) {
        if (block_.gco_data[i].header && slot_entity_type(block_.gco_data, i) == GCO_DRAWING) drawing = i;
    }
    ASSERT_GE(drawing, 0) << log_text_;
    // If the sheet view had not been merged, the drawing would not have number 2, and the realm
    // checks that follow would say nothing about this case.
    ASSERT_EQ(static_cast<const gco_drawing*>(block_.gco_data[drawing].entity)->number, 2) << log_text_;
    // On the drawing's plane: drawing space with the plane as realm_id, and
    // not moved (the view of scale 2 would double it).
    const dimension2* on_sheet = dim_of(0);
    ASSERT_TRUE(on_sheet && on_sheet->ngraphics > 0) << log_text_;
    EXPECT_EQ(header_of(0)->realm, 'd');
    EXPECT_EQ(header_of(0)->realm_id, 2);
    EXPECT_EQ(on_sheet->picture_number, 2);
    EXPECT_NEAR(on_sheet->graphics[0]->dim_graphics.dim_line.end.x, 50.0, 1e-4);
    // On the view's plane: moved into the drawing by the view.
    const dimension2* in_view = dim_of(1);
    ASSERT_TRUE(in_view && in_view->ngraphics > 0) << log_text_;
    EXPECT_EQ(header_of(1)->realm, 'd');
    // Once moved, the dimension carries the number of the drawing it was moved into and no longer
    // its own plane 1.
    EXPECT_EQ(header_of(1)->realm_id, 2);
    EXPECT_NEAR(in_view->graphics[0]->dim_graphics.dim_line.end.x, 100.0, 1e-3);

    // The reader on its own: realm 'd' on the drawing's plane, 'v' on any
    // other, realm_id the plane either way.
    ASSERT_EQ(open_written(m, &layout_), 0);
    // In the order of the two dimensions in dims. Read directly, the second one keeps realm 'v'
    // and plane 1, which shows that the move into the drawing seen above is made by the pass and
    // not by this reader.
    const int32_t planes[2] = {2, 1};
    const char realms[2] = {'d', 'v'};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const int32_t jdim = layout_.entity_numbers.at(first_ + k);
        // The first slot past the loaded entities. The reader fills it and moves next on by one,
        // while start keeps the place for the checks and the clean-up.
        const int32_t start = block_.num_ents;
        ASSERT_LT(start, block_.max_ents);
        int32_t next = start;
        ASSERT_EQ(read_cat_dimension(0, jdim, 0, 'n', planes[k], 0, &next, &block_), 0);
        ASSERT_EQ(next, start + 1);
        const entity_header* h = block_.gco_data[start].header;
        ASSERT_TRUE(h);
        EXPECT_EQ(h->realm, realms[k]);
        EXPECT_EQ(h->realm_id, planes[k]);
        // What the reader allocated is released first, then the slot is marked unused, so the next
        // turn starts from an empty slot and nothing refers to freed memory.
        free_gco_entity_slot(block_.gco_data, start);
        set_unused_slot(block_.gco_data[start]);
    }
}

TEST_F(AnnotationPassTest, AnEntityAnotherReaderTookIsSkipped) {
    const std::vector<CatiaWriterEntity> dims = {catia_classic_dimension(pass_distance(40.0), form_, 1),
                                                 catia_classic_dimension(pass_distance(30.0), form_, 1)};
    const CatiaWriterModel m = drafted(dims);
    ASSERT_EQ(read(m), 0) << log_text_;
    ASSERT_TRUE(dim_of(0) && dim_of(1)) << log_text_;
    // The block as the geometry walk left it: without the two dimensions.
    const int32_t first = slot_of(layout_.entity_numbers.at(first_));
    // The two dimensions must be the last two slots, next to each other. Only then does removing
    // everything from first onwards leave the rest of the block whole.
    ASSERT_EQ(slot_of(layout_.entity_numbers.at(first_ + 1)), first + 1);
    ASSERT_EQ(block_.num_ents, first + 2);
    for (int32_t id = first; id < block_.num_ents; ++id) {
        free_gco_entity_slot(block_.gco_data, id);
        set_unused_slot(block_.gco_data[id]);
    }
    block_.num_ents = first;
    DrawingList drawings;
    for (int i = 0; i < first; ++i) {
        if (block_.gco_data[i].header && slot_entity_type(block_.gco_data, i) == GCO_DRAWING) drawings.ids.push_back(i);
    }
    ASSERT_EQ(drawings.ids.size(), 1u);
    // The first dimension was taken by another reader (say a ditto's): its id map entry is set.
    const int32_t taken = layout_.entity_numbers.at(first_);
    const int32_t free_one = layout_.entity_numbers.at(first_ + 1);
    // The limit lies 64 above the largest entity number and is never less than 64: with numbers up
    // to 10 it would be 74. The map gets one entry more, so the limit itself is a valid index.
    int32_t limit = 64;
    for (int32_t n : layout_.entity_numbers) limit = n + 64 > limit ? n + 64 : limit;
    std::vector<int32_t> ids(static_cast<size_t>(limit) + 1, -1);
    // Entry 0 stands for no entity but holds the limit, negated, since the map is handed on as a
    // bare pointer without a size. The other entries start at -1, not taken.
    ids[0] = -limit;
    // Slot 0 is a valid slot, so an entry of 0 already counts as taken; only a negative entry
    // leaves the entity free.
    ids[static_cast<size_t>(taken)] = 0;
    // The pass is called directly here and not through read(), so the written model has to be
    // opened again first.
    ASSERT_EQ(open_written(m, &layout_), 0);
    {
        LogCapture log;
        const int r = read_draw_annotations_gco(1, block_.max_ents, ReadIdMap(ids.data()), &block_, drawings);
        // Fetched while the capture still exists and before the ASSERT, so that both the failure
        // message and the counts below see this log.
        log_text_ = log.text();
        ASSERT_EQ(r, 0) << log_text_;
    }
    // The skipped dimension uses up no slot: the second one lands in first, where the taken one
    // had been after the full read.
    ASSERT_EQ(block_.num_ents, first + 1) << log_text_;
    EXPECT_EQ(block_.gco_data[first].he_id, free_one);
    EXPECT_EQ(ids[static_cast<size_t>(free_one)], first);
    EXPECT_EQ(ids[static_cast<size_t>(taken)], 0);
    // The blank after the number keeps a longer one from matching, such as 123 when 12 is looked
    // for.
    EXPECT_EQ(count("dimension catia id " + std::to_string(taken) + " "), 0) << log_text_;
    EXPECT_EQ(count("dimension catia id " + std::to_string(free_one) + " "), 1) << log_text_;
    const auto* d = static_cast<const dimension2*>(block_.gco_data[first].entity);
    ASSERT_TRUE(d && d->nvals == 1);
    EXPECT_NEAR(d->value[0], 30.0, 1e-4);
}

TEST_F(AnnotationPassTest, ADimensionReadsAlikeAfterALargerOne) {
    // The readers keep their work buffers from one dimension to the next: a
    // dimension read after a larger one (more values, witness lines,
    // tolerance texts, ANSI) must come out as when it is read alone, and the
    // larger one as after the smaller one.
    run_options.dim_view_realm = 1;
    CatiaClassicDimension big;
    big.subtype = 17;
    big.standard = 1;
    big.decimals = 2;
    big.values = {10.0, 20.0, 30.0};
    // Four witness entries for three values, and below one pair of tolerances per value, so that
    // the work buffers are filled further than the small dimension needs.
    big.witness = {{1, 10.0}, {1, 0.0}, {1, 10.0}, {1, 10.0}};
    big.tolerance_mode = 1;
    big.tolerances = {{0.2, -0.1}, {0.25, -0.05}, {0.1, -0.1}};
    const CatiaClassicDimension small = pass_distance(40.0, 1);
    // Comparing the whole printout catches a leftover in any field that is printed, without naming
    // the fields one by one. The capture is local, so each call returns the text of one dimension
    // only.
    auto printed = [](const dimension2* d) {
        LogCapture log;
        print_dimension2(d);
        return log.text();
    };
    ASSERT_EQ(read(drafted({catia_classic_dimension(small, form_, 1)})), 0) << log_text_;
    ASSERT_TRUE(dim_of(0)) << log_text_;
    // Kept as text, because the dimension itself does not outlast the next read.
    const std::string small_alone = printed(dim_of(0));
    ASSERT_EQ(read(drafted({catia_classic_dimension(big, form_, 1), catia_classic_dimension(small, form_, 1)})), 0)
        << log_text_;
    ASSERT_TRUE(dim_of(0) && dim_of(1)) << log_text_;
    const std::string big_first = printed(dim_of(0));
    EXPECT_EQ(printed(dim_of(1)), small_alone);
    // Makes sure that big really fills more than small does; otherwise the two orders of reading
    // would prove nothing about the buffers.
    EXPECT_GT(dim_of(0)->ntext, dim_of(1)->ntext);
    EXPECT_GT(dim_of(0)->ngraphics, dim_of(1)->ngraphics);
    ASSERT_EQ(read(drafted({catia_classic_dimension(small, form_, 1), catia_classic_dimension(big, form_, 1)})), 0)
        << log_text_;
    ASSERT_TRUE(dim_of(0) && dim_of(1)) << log_text_;
    EXPECT_EQ(printed(dim_of(0)), small_alone);
    EXPECT_EQ(printed(dim_of(1)), big_first);
    // Two empty printouts would compare equal and let the checks above pass without comparing
    // anything.
    EXPECT_FALSE(small_alone.empty());
}

TEST_F(AnnotationPassTest, UnsupportedKindsMakeNoEntity) {
    std::vector<CatiaWriterEntity> dims;
    for (int subtype : {32, 50, 112}) {
        CatiaClassicDimension d = pass_distance(10.0);
        d.subtype = subtype;
        dims.push_back(catia_classic_dimension(d, form_, 1));
    }
    // A kind that cannot be built is no failure of the read: the result stays 0, each entity is
    // left without a slot, and the log has at least one error line for each.
    ASSERT_EQ(read(drafted(dims)), 0) << log_text_;
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(slot_of(layout_.entity_numbers.at(first_ + k)), -1) << k;
    EXPECT_GE(count("Error: "), 3) << log_text_;
}

TEST_F(AnnotationPassTest, WithoutDraftsNoAnnotationIsRead) {
    const CatiaWriterModel m = drafted({catia_classic_dimension(pass_distance(40.0), form_, 1)});
    // The dimension mask from SetUp is still on and the model still has its draft, so this option
    // alone must keep the pass from reading the dimension.
    run_options.draft = -1;
    ASSERT_EQ(read(m), 0) << log_text_;
    EXPECT_EQ(slot_of(layout_.entity_numbers.at(first_)), -1);
    EXPECT_EQ(count("dimension catia id"), 0) << log_text_;
}

TEST_F(AnnotationPassTest, OnAPlaneNotRequiredNothingIsRead) {
    // Plane 2 carries no view of the drafts.
    ASSERT_EQ(read(drafted({catia_classic_dimension(pass_distance(40.0), form_, 2)})), 0) << log_text_;
    EXPECT_EQ(slot_of(layout_.entity_numbers.at(first_)), -1);
}

// ---- Draw texts and NOTEs ----

CatiaDrawText pass_text(const std::vector<CatiaDrawTextPiece>& pieces, double angle = 0.0) {
    // Each piece is a line number with its string, and the angle is in radians. The character
    // height of 2.5 and width of 2.0 are what the expected offsets between pieces are computed
    // from.
    CatiaDrawText t;
    t.kind = 1;
    t.x = 10;
    t.y = 20;
    t.angle = angle;
    t.pieces = pieces;
    t.font = 1;
    t.height = 2.5;
    t.width = 2.0;
    return t;
}

TEST_F(AnnotationPassTest, TextOfThreePiecesOnTwoLines) {
    run_options.dim_view_realm = 1;
    CatiaDrawText t = pass_text({{1, "AB"}, {1, "CDE"}, {2, "F"}});
    t.xlinsp = 1.0;
    t.justification = 4;
    ASSERT_EQ(read(drafted({catia_draw_text(t, form_, 1)})), 0) << log_text_;
    const dimension2* d = dim_of(0);
    ASSERT_TRUE(d) << log_text_;
    EXPECT_EQ(d->dim_type, 9);
    ASSERT_EQ(d->ntext, 1);
    const Gco_char_block2* b = d->text[0];
    EXPECT_EQ(b->nlines, 2);
    ASSERT_EQ(b->nstxt, 3);
    EXPECT_EQ(b->params.justification, 'c');
    EXPECT_EQ(b->params.vjustification, 'm');
    EXPECT_NEAR(b->stxt[0]->origin.y, b->stxt[1]->origin.y, 1e-9);
    // The second piece starts where "AB" ends: 2 characters of width 2.0 put it 4 further along x.
    EXPECT_NEAR(b->stxt[1]->origin.x - b->stxt[0]->origin.x, 2 * 2.0, 1e-5);
    EXPECT_NEAR(b->stxt[2]->origin.x, b->stxt[0]->origin.x, 1e-9);
    // The second line lies lower by the character height plus the line spacing, 2.5 + 1.0 = 3.5,
    // and starts again at the x of the first piece.
    EXPECT_NEAR(b->stxt[0]->origin.y - b->stxt[2]->origin.y, 2.5 + 1.0, 1e-5);
    EXPECT_EQ(b->stxt[1]->string->nchars, 3);
    EXPECT_EQ(b->stxt[2]->nline, 2);
    EXPECT_EQ(header_of(0)->realm, 'v');
    EXPECT_EQ(header_of(0)->realm_id, 1);
}

TEST_F(AnnotationPassTest, TextAnglesReadLeftToRight) {
    run_options.dim_view_realm = 1;
    const double in[] = {135, 200, -30, 90};
    const double out[] = {315, 20, 330, 90};
    std::vector<CatiaWriterEntity> texts;
    // The cases are in degrees and the writer takes radians. The results follow the rule shown in
    // UprightTextAngles: 135 and 200 are turned by 180, -30 becomes 330 and 90 stays.
    for (double a : in) texts.push_back(catia_draw_text(pass_text({{1, "X"}}, a * kPassPi / 180.0), form_, 1));
    ASSERT_EQ(read(drafted(texts)), 0) << log_text_;
    for (size_t k = 0; k < 4; ++k) {
        const dimension2* d = dim_of(k);
        ASSERT_TRUE(d) << k;
        EXPECT_NEAR(d->dim_angle, out[k], 1e-3) << k;
    }
}

TEST_F(AnnotationPassTest, FontIndexOutsideTheSlotsIsRefused) {
    run_options.dim_view_realm = 1;
    CatiaDrawText bad = pass_text({{1, "X"}});
    bad.font = 7;
    const CatiaDrawText good = pass_text({{1, "Y"}});
    ASSERT_EQ(read(drafted({catia_draw_text(bad, form_, 1), catia_draw_text(good, form_, 1)})), 0) << log_text_;
    // The refused text costs only itself: it has no slot and one log line, the read still returns
    // 0, and the good text after it is loaded.
    EXPECT_EQ(slot_of(layout_.entity_numbers.at(first_)), -1);
    EXPECT_TRUE(dim_of(1));
    EXPECT_EQ(count("font index 7"), 1) << log_text_;
}

CatiaDrawText pass_note(const std::vector<std::array<double, 2>>& left, const std::vector<std::array<double, 2>>& right) {
    // A leader is a direction in radians and a length. The base line reaches 5 to the left and 10
    // to the right of x = 100, so left leaders start at x = 95 and right leaders at x = 110.
    CatiaDrawText t = pass_text({{1, "NOTE"}});
    t.kind = 0;
    t.x = 100;
    t.y = 49.5;
    t.left = 5;
    t.right = 10;
    t.left_leaders = left;
    t.right_leaders = right;
    return t;
}

TEST_F(AnnotationPassTest, NoteArrowheadAngle) {
    run_options.dim_view_realm = 1;
    // Base line (95, 49.5) to (110, 49.5); the left leader ends at (90, 44.5).
    const CatiaDrawText n = pass_note({{-3 * kPassPi / 4, 5 * std::sqrt(2.0)}}, {});
    ASSERT_EQ(read(drafted({catia_draw_text(n, form_, 1)})), 0) << log_text_;
    const dimension2* d = dim_of(0);
    ASSERT_TRUE(d) << log_text_;
    ASSERT_EQ(d->ngraphics, 2);
    EXPECT_NEAR(d->graphics[0]->dim_graphics.dim_line.start.x, 95.0, 1e-4);
    EXPECT_NEAR(d->graphics[0]->dim_graphics.dim_line.end.x, 110.0, 1e-4);
    EXPECT_EQ(d->graphics[0]->type, 2);
    ASSERT_EQ(d->nsymbols, 1);
    // The leader runs at -135 degrees, and 5 * sqrt(2) takes it 5 left and 5 down from (95, 49.5).
    // The arrowhead's angle is the reverse direction, -135 + 180 = 45.
    EXPECT_NEAR(d->term_symbols[0]->angle, 45.0, 1e-3);
    EXPECT_NEAR(d->term_symbols[0]->position.x, 90.0, 1e-4);
    EXPECT_NEAR(d->term_symbols[0]->position.y, 44.5, 1e-4);
    EXPECT_EQ(d->term_symbols[0]->assoc_graphics, 1);
}

TEST_F(AnnotationPassTest, NoteWithALeaderOnEachSide) {
    run_options.dim_view_realm = 1;
    const CatiaDrawText n = pass_note({{kPassPi, 5.0}}, {{0.0, 5.0}});
    const CatiaDrawText bare = pass_note({}, {});
    ASSERT_EQ(read(drafted({catia_draw_text(n, form_, 1), catia_draw_text(bare, form_, 1)})), 0) << log_text_;
    const dimension2* d = dim_of(0);
    ASSERT_TRUE(d) << log_text_;
    // The base line comes first, then the left leader, then the right one. The assoc_graphics of
    // the symbols, 1 and 2, count in this order.
    ASSERT_EQ(d->ngraphics, 3);
    EXPECT_NEAR(d->graphics[1]->dim_graphics.dim_line.start.x, 95.0, 1e-4);
    EXPECT_NEAR(d->graphics[1]->dim_graphics.dim_line.end.x, 90.0, 1e-4);
    EXPECT_NEAR(d->graphics[2]->dim_graphics.dim_line.start.x, 110.0, 1e-4);
    ASSERT_EQ(d->nsymbols, 2);
    EXPECT_EQ(d->term_symbols[0]->assoc_graphics, 1);
    EXPECT_EQ(d->term_symbols[1]->assoc_graphics, 2);
    const dimension2* b = dim_of(1);
    ASSERT_TRUE(b);
    // Without leaders the base line is left out as well, although the same extents to the left and
    // right are given.
    EXPECT_EQ(b->ngraphics, 0);
    EXPECT_EQ(b->nsymbols, 0);
}

// ---- Datums of classic distances ----

// A distance whose parents are model-space lines (GCO strings): each datum
// keeps the end of its line that lies on the dimension's lines as its
// dim_point, and a line that touches none of them is dropped.
TEST_F(AnnotationPassTest, DistanceDatumsKeepTheEndOnTheDimension) {
    run_options.dim_view_realm = 1;
    // The first two lines are the same segment drawn in opposite directions, so the end at x = 10
    // is point 2 of one and point 1 of the other. The third has x from 200 to 210 and reaches
    // neither x = 10 nor x = 50.
    CatiaWriterModel m = drafted({catia_line({0, -30, 0}, {10, -10, 0}), catia_line({10, -10, 0}, {0, -30, 0}),
                                  catia_line({200, 300, 0}, {210, 310, 0})});
    const int first_line = static_cast<int>(first_);
    CatiaClassicDimension d = pass_distance(40.0);
    // Parents are given as indices into m.entities, which is why first_ serves here, while the
    // datums read back carry entity numbers from layout_.
    d.parents = {first_line, first_line + 1, first_line + 2};
    m.entities.push_back(catia_classic_dimension(d, form_, 1));
    ASSERT_EQ(read(m), 0) << log_text_;
    // The dimension was added after the three lines, so it is entity 3 counted from first_.
    const dimension2* dim = dim_of(3);
    ASSERT_TRUE(dim) << log_text_;
    // The dimension line runs from (10, 20) to (50, 20), measured along x
    // (projection angle 90): the lines x = 10 and x = 50 carry the datums.
    ASSERT_GE(dim->ngraphics, 1);
    EXPECT_NEAR(dim->proj_angle, 90.0, 1e-9);
    ASSERT_EQ(dim->ndatum, 2) << log_text_;
    EXPECT_EQ(dim->datum[0]->he_id, layout_.entity_numbers.at(first_));
    EXPECT_EQ(dim->datum[0]->dim_point, 2);
    EXPECT_EQ(dim->datum[1]->he_id, layout_.entity_numbers.at(first_ + 1));
    EXPECT_EQ(dim->datum[1]->dim_point, 1);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(dim->datum[k]->type, 2);
        EXPECT_EQ(dim->datum[k]->picture, 1);
    }
}

// ---- Arrows, areas and V4 annotations ----

TEST_F(AnnotationPassTest, ArrowsAreasAndV4Annotations) {
    CatiaDrawArrow arrow;
    CatiaDrawArea area;
    area.polygons = {{{0, 0}, {10, 0}, {10, 10}}};
    CatiaAnnotation v4;
    v4.subtype = 2;   // a dimension kind: selected with the dimension mask
    CatiaWriterEntity annotation = catia_annotation(v4, form_);
    // The other builders take the plane as an argument. This one does not, so plane 1, which
    // carries the view, is set by hand.
    annotation.view = 1;
    ASSERT_EQ(read(drafted({catia_draw_arrow(arrow, 1), catia_draw_area(area, 1), annotation})), 0) << log_text_;
    // An arrow is stored as a dimension2 too, whereas the area below becomes a GCO_XHATCH.
    EXPECT_TRUE(dim_of(0)) << log_text_;
    const int area_id = slot_of(layout_.entity_numbers.at(first_ + 1));
    ASSERT_GE(area_id, 0) << log_text_;
    EXPECT_EQ(slot_entity_type(block_.gco_data, area_id), GCO_XHATCH);
    EXPECT_EQ(slot_of(layout_.entity_numbers.at(first_ + 2)), -1);
    // The V4 distance is read, but shows nothing (its text engine and lines
    // are not built yet): no dimension2, an error line, no "not yet read".
    EXPECT_EQ(count("not yet read"), 0) << log_text_;
    EXPECT_EQ(count("type 98"), 1) << log_text_;
}

TEST_F(AnnotationPassTest, DecimalSeparatorFromTheTextSettings) {
    CatiaWriterModel m = drafted({catia_classic_dimension(pass_distance(40.0), form_, 1)});
    // An assignment, not an addition: it removes the drafting standard that drafted() put in, so
    // the dimension is read with the text settings as the only entry.
    m.misc_entities = {catia_text_visualisation("DSUSDSUSDSUSDSUS", 0.0, 3.0, form_, 1)};
    ASSERT_EQ(read(m), 0) << log_text_;
    // SetUp left the code at 0, so the 2 can only come from the settings read with this model.
    EXPECT_EQ(dim_decimal_separator_code, 2);
}

}  // namespace
