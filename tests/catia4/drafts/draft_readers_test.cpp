// Drafts into drawings and views, the drawing-equivalent view, background
// planes, visibility attributes and the move of dimensions into drawing
// space, on models written by the test-only writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_status.h"
#include "catia4/drafts/dimension_moves.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/drafts/draft_table.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/model_file.h"
#include "catia4/drafts/view_visibility.h"
#include "catia4/model/model_state.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/drawings_views.h"
#include "support/catia_model_writer_drafts.h"
#include "support/own_process.h"

namespace {

// Fixture for the tests that read a written model into block_. A test builds a CatiaWriterModel,
// reads it with read_model or just opens it with open_written, then looks at slots, attribute rows
// and log_text_. The helpers below turn slot ids into typed entities and decode the two kinds of
// visibility row: key 1 on views and key 2 on the other entities.
class DraftTest : public ReadTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so nothing it does to the run options can undo the draft
        // setting made here.
        ReadTest::SetUp();
        run_options.draft = 2;
        // The environment belongs to the whole process. Clearing the variable here shields a test
        // from a value exported by the shell, and clearing it again in TearDown keeps a test that
        // sets it from changing the next one.
        unsetenv("KWC_DEV");
    }
    void TearDown() override {
        unsetenv("KWC_DEV");
        ReadTest::TearDown();
    }

    std::vector<int> slots_of_type(int type) const {
        std::vector<int> out;
        for (int i = 0; i < block_.num_ents; ++i) {
            // A negative he_id marks a deleted slot, which is skipped before its type is looked
            // at. The result is in ascending slot order, so views come out in the order in which
            // they were stored.
            if (block_.gco_data[i].he_id >= 0 && slot_entity_type(block_.gco_data, i) == type) out.push_back(i);
        }
        return out;
    }
    // Neither cast is checked. The id must come from slots_of_type with the matching type, or from
    // a slot already known to hold such an entity.
    const gco_view* view_at(int id) const { return static_cast<const gco_view*>(block_.gco_data[id].entity); }
    const gco_drawing* drawing_at(int id) const { return static_cast<const gco_drawing*>(block_.gco_data[id].entity); }
    // The view's visibility mask row, or null.
    const gco_attribute* mask_row(int id) const {
        const gco_attribute_list* l = block_.gco_data[id].attributes;
        // An entity may have no attribute list at all. Testing l in the loop condition makes that
        // case fall through to null.
        for (int r = 0; l && r < l->num_attributes; ++r) {
            if (l->attributes[r].key == 1) return &l->attributes[r];
        }
        return nullptr;
    }
    // A view without a mask row counts as showing nothing, so a false result alone does not prove
    // that a bit was cleared. The tests therefore also check views in which the same entity must
    // be visible.
    bool visible_in(int view, int id) const {
        const gco_attribute* row = mask_row(view);
        // Bits run from the most significant end of each byte: id 10 is in byte 1, shifted right
        // by 7 - 2 = 5, which is the bit 0x20. The & binds tighter than the &&, so the row is
        // tested before its mask is read.
        return row && (row->values[1].mask[id / 8] >> (7 - id % 8)) & 1;
    }
    // An entity can have several rows, one for each view or curve portion that differs from the
    // default display. They are returned in list order, which the tests on curve portions rely on.
    std::vector<const gco_attribute*> vis_rows(int id) const {
        std::vector<const gco_attribute*> out;
        const gco_attribute_list* l = block_.gco_data[id].attributes;
        for (int r = 0; l && r < l->num_attributes; ++r) {
            if (l->attributes[r].key == 2) out.push_back(&l->attributes[r]);
        }
        return out;
    }
};

// Two planes; plane 1 at the origin, plane 2 shifted to (1, 2, 3). And one
// point, so that the model holds an entity to read besides its drafts.
void add_two_planes(CatiaWriterModel& m) {
    // This point counts in later checks: a model with one more point of its own has two GCO_POINT
    // slots, and entity indices have to be taken from m.entities.size() rather than assumed to
    // start at 0.
    m.entities.push_back(catia_point(0, 0, 0));
    CatiaWriterPlane p1;
    p1.number = 1;
    CatiaWriterPlane p2;
    p2.number = 2;
    p2.origin = {1, 2, 3};
    catia_set_planes(m, {p1, p2});
}

// The defaults give a shown view at unit scale. A show of 0 makes a blank view, the kind that can
// become the drawing-equivalent view.
CatiaWriterView make_view(const std::string& name, int plane, double scale = 1.0, int show = 1) {
    CatiaWriterView v;
    v.name = name;
    v.plane = plane;
    v.scale = scale;
    v.show = show;
    return v;
}

TEST_F(DraftTest, DraftsBecomeDrawingsFollowedByTheirViews) {
    // The same model is written in both forms and must read back with identical values, so nothing
    // below depends on the form.
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::aix ? "aix" : "mvs");
        CatiaWriterModel m;
        m.form = form;
        add_two_planes(m);
        CatiaWriterDraft d;
        d.name = "SHEET1";
        CatiaWriterView v = make_view("FRONT", 1, 2.0);
        v.angle = 30.0;
        v.tr = {10, 20};
        v.clip = {-5, 50, -7, 70};
        d.views = {v, make_view("TOP", 2, 1.0, 0)};
        CatiaWriterLayout layout;
        // The returned index is that of the draft entity. Its views follow it directly, so di + 1
        // is FRONT and di + 2 is TOP in layout.entity_numbers.
        const int di = catia_add_draft(m, d);
        ASSERT_EQ(read_model(m, &layout), 0) << log_text_;
        EXPECT_EQ(count("drafts not yet read"), 0) << log_text_;
        EXPECT_EQ(count("Info: Draft SHEET1 will be read"), 1) << log_text_;
        const std::vector<int> drawings = slots_of_type(GCO_DRAWING);
        const std::vector<int> views = slots_of_type(GCO_VIEW);
        ASSERT_EQ(drawings.size(), 1u);
        ASSERT_EQ(views.size(), 2u);
        // Views take the slots right after their drawing, in draft order. Other tests use this to
        // reach a view as drawings[0] + 1.
        EXPECT_EQ(views[0], drawings[0] + 1);
        EXPECT_EQ(views[1], drawings[0] + 2);
        const gco_drawing* g = drawing_at(drawings[0]);
        EXPECT_STREQ(g->name, "SHEET1");
        EXPECT_EQ(block_.gco_data[drawings[0]].he_id, layout.entity_numbers[static_cast<size_t>(di)]);
        ASSERT_EQ(g->view_count, 2);
        // view_ids holds the entity numbers of the views, not their slot ids, so a slot has to be
        // looked up before it can index gco_data.
        EXPECT_EQ(g->view_ids[0], layout.entity_numbers[static_cast<size_t>(di + 1)]);
        EXPECT_EQ(g->view_ids[1], layout.entity_numbers[static_cast<size_t>(di + 2)]);
        const gco_view* f = view_at(views[0]);
        EXPECT_STREQ(f->name, "FRONT");
        EXPECT_EQ(f->number, 1);
        EXPECT_NEAR(f->scale.x, 2.0, 1e-6);
        // The writer takes the angle in degrees and the view holds radians: 30 degrees becomes
        // about 0.5236.
        EXPECT_NEAR(f->draw_angle, 30.0 * std::acos(-1.0) / 180.0, 1e-5);
        // Extents: y minimum from word 12, y maximum from word 13.
        EXPECT_NEAR(f->extents.min_extent.x, -5, 1e-6);
        EXPECT_NEAR(f->extents.max_extent.x, 50, 1e-6);
        EXPECT_NEAR(f->extents.min_extent.y, -7, 1e-6);
        EXPECT_NEAR(f->extents.max_extent.y, 70, 1e-6);
        EXPECT_NEAR(f->draw_tr[0], 10, 1e-6);
        EXPECT_EQ(f->zmin, -1000000.0);
        // Plane 2 has origin (1, 2, 3): the view's origin makes the plane
        // origin land at the translation.
        const gco_view* t = view_at(views[1]);
        // The origin is the translation less the scaled plane origin. TOP has no translation and
        // scale 1, so x is 0 - 1 = -1 and y is 0 - 2 = -2.
        EXPECT_NEAR(t->model_origin.x, 0 - 1 * 1.0, 1e-6);
        EXPECT_NEAR(t->model_origin.y, 0 - 2 * 1.0, 1e-6);
        // Visibility masks: all set for a shown view, all clear for one not shown.
        const gco_attribute* shown = mask_row(views[0]);
        const gco_attribute* hidden = mask_row(views[1]);
        ASSERT_TRUE(shown && hidden);
        EXPECT_STREQ(shown->name, "VIEW ENT VIS BITMASK");
        EXPECT_EQ(shown->values[1].mask[0], 0xFF);
        EXPECT_EQ(hidden->values[1].mask[0], 0x00);
        // values[0] is the number of entity bits. The mask has one spare bit after them, hence
        // (bits + 8) / 8 bytes: 16 bits need 3 bytes, as bit 16 lies in byte 2. The loop looks at
        // no more than the first four.
        const int32_t bits = hidden->values[0].i;
        for (int b = 0; b < (bits + 8) / 8 && b < 4; ++b) EXPECT_EQ(hidden->values[1].mask[b], 0) << b;
    }
}

TEST_F(DraftTest, WithoutTheDraftOptionNoDrawingIsMade) {
    // Replaces the 2 from SetUp. The read still succeeds and still gives the points; just the
    // drawings, their log lines and the visibility rows are absent.
    run_options.draft = -1;
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterDraft d;
    d.views = {make_view("V", 1)};
    catia_add_draft(m, d);
    m.entities.push_back(catia_point(1, 2, 3));
    ASSERT_EQ(read_model(m), 0);
    EXPECT_TRUE(slots_of_type(GCO_DRAWING).empty());
    EXPECT_EQ(count("Info: Draft"), 0);
    // No visibility rows either: a run without drafts is as before.
    EXPECT_TRUE(vis_rows(slots_of_type(GCO_POINT).at(0)).empty());
}

// Drawing numbers count downwards and go on across models: the first model takes -2 and -3, the
// second -4. The test needs a process of its own, because drawings made by earlier tests would
// already have moved the counter.
TEST(DraftNumbers, TwoDraftsThenTheNextModelContinue) {
    KW_IN_OWN_PROCESS({
        reset_run_options(run_options);
        run_options.screenprint = 0;
        run_options.draft = 2;
        select_all_entity_types();
        std::vector<int> numbers;
        for (int model = 0; model < 2; ++model) {
            CatiaWriterModel m;
            add_two_planes(m);
            // The first model has two drafts and the second has one. Draft k has its view on plane
            // 1 + k, so planes 1 and 2 both exist for it.
            for (int k = 0; k < (model == 0 ? 2 : 1); ++k) {
                CatiaWriterDraft d;
                d.name = "D" + std::to_string(k);
                d.views = {make_view("V", 1 + k)};
                catia_add_draft(m, d);
            }
            const std::string path = save_model_bytes(write_catia_model(m));
            char title[81] = "";
            ASSERT_EQ(open_cat_model(title, path.c_str(), 0, 0), 0);
            gco_block b{nullptr, 0, 0, 1};
            get_cat_gco(&b);
            // The model state is reset before the block is searched. The entities in the block
            // stay usable after it, and the drawing counter is not set back either.
            reset_model_state();
            for (int i = 0; i < b.num_ents; ++i) {
                if (slot_entity_type(b.gco_data, i) == GCO_DRAWING) {
                    numbers.push_back(static_cast<gco_drawing*>(b.gco_data[i].entity)->number);
                }
            }
            // The block is local to this loop and has to be freed here. The numbers were copied
            // out above, so nothing points into it afterwards.
            free_gco_block(&b);
        }
        EXPECT_EQ(numbers, (std::vector<int>{-2, -3, -4}));
    });
}

// With KWC_DEV set, a view that is not shown and has a scale close enough to 1 is merged into its
// drawing. A scale of 1.0005 still passes and 1.001 does not, which places the limit between them.
TEST_F(DraftTest, DrawingEquivalentViewByScale) {
    for (double scale : {1.0005, 1.001}) {
        SCOPED_TRACE(scale);
        setenv("KWC_DEV", "1", 1);
        CatiaWriterModel m;
        add_two_planes(m);
        CatiaWriterDraft d;
        CatiaWriterView sheet = make_view("SHEET", 2, scale, 0);
        // The clip box of the sheet, 0 to 400 by 0 to 300, encloses that of FRONT, as a sheet does
        // with the views laid out on it.
        sheet.clip = {0, 400, 0, 300};
        sheet.tr = {5, 7};
        CatiaWriterView front = make_view("FRONT", 1);
        front.clip = {10, 100, 20, 110};
        d.views = {front, sheet};
        catia_add_draft(m, d);
        ASSERT_EQ(read_model(m), 0);
        const std::vector<int> drawings = slots_of_type(GCO_DRAWING);
        ASSERT_EQ(drawings.size(), 1u);
        const gco_drawing* g = drawing_at(drawings[0]);
        // Both places use the literal 1.001 and so hold the same double. The second round
        // therefore compares equal and takes the else branch.
        if (scale < 1.001) {
            // A merged drawing takes the plane number of the absorbed view, here 2, in place of a
            // negative running number. The absorbed view also leaves the view count.
            EXPECT_EQ(g->number, 2);
            EXPECT_EQ(g->view_count, 1);
            const std::vector<int> views = slots_of_type(GCO_VIEW);
            ASSERT_EQ(views.size(), 1u);
            // The remaining views are moved by the translation (5, 7) of the absorbed sheet: x
            // minimum 10 - 5 = 5 and y maximum 110 - 7 = 103.
            EXPECT_NEAR(view_at(views[0])->extents.min_extent.x, 10 - 5, 1e-6);
            EXPECT_NEAR(view_at(views[0])->extents.max_extent.y, 110 - 7, 1e-6);
            EXPECT_TRUE(find_drawing_by_bpln(block_.gco_data, block_.num_ents, 2));
            EXPECT_EQ(count("Warning: A drawing equivalent view could not be identified"), 0);
        } else {
            // Without an equivalent view the drawing keeps its negative number and both views, and
            // the log warns once.
            EXPECT_LT(g->number, 0);
            EXPECT_EQ(g->view_count, 2);
            EXPECT_EQ(count("Warning: A drawing equivalent view could not be identified"), 1) << log_text_;
        }
    }
}

TEST_F(DraftTest, BackgroundPlaneTransforms) {
    CatiaWriterModel m;
    add_two_planes(m);
    // The model is opened but not converted, since get_bpln_transform reads the plane records
    // themselves.
    ASSERT_EQ(open_written(m), 0);
    double t[12];
    EXPECT_EQ(get_bpln_transform(0, 2, t), 0);
    // The twelve values are the three axis vectors followed by the origin, so the shift (1, 2, 3)
    // is in the last three places.
    const double want[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(t[i], want[i]) << i;
    // Plane 0 (no plane): the identity and 0.
    EXPECT_EQ(get_bpln_transform(0, 0, t), 0);
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(t[i], identity[i]) << i;
    // Plane numbers below 0 or past sub-record 9: nothing read, identity and an error.
    for (int plane : {-1, 3}) {
        EXPECT_EQ(get_bpln_transform(0, plane, t), KW_CATIA_NO_RECORD) << plane;
        for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(t[i], identity[i]) << plane << " " << i;
    }
}

// A plane is required when a view of any drawing lies on it, not just a view of the first. Plane 2
// is used by draft B alone and must still be found, while plane 3 has no view and is not required.
TEST_F(DraftTest, PlaneOfASecondDraftIsRequired) {
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterPlane p3;
    p3.number = 3;
    CatiaWriterDraft a;
    a.name = "A";
    a.views = {make_view("A1", 1)};
    CatiaWriterDraft b;
    b.name = "B";
    b.views = {make_view("B1", 2)};
    catia_add_draft(m, a);
    catia_add_draft(m, b);
    ASSERT_EQ(read_model(m), 0);
    EXPECT_TRUE(is_required_bpln(0, block_.gco_data, block_.num_ents));
    EXPECT_TRUE(is_required_bpln(1, block_.gco_data, block_.num_ents));
    EXPECT_TRUE(is_required_bpln(2, block_.gco_data, block_.num_ents));
    EXPECT_FALSE(is_required_bpln(3, block_.gco_data, block_.num_ents));
    // Without any drawing, only plane 0.
    EXPECT_FALSE(is_required_bpln(1, block_.gco_data, 0));
}

TEST_F(DraftTest, DrawElementsLieOnTheirPlanes) {
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterDraft d;
    d.views = {make_view("V1", 1), make_view("V2", 2)};
    catia_add_draft(m, d);
    m.entities.push_back(catia_draw_point(5, 6, 2));              // on plane 2: shifted by (1, 2, 3)
    m.entities.push_back(catia_draw_line(0, 1, 5, -2, 3, 2));     // from (-2, 5) to (3, 5) on plane 2
    m.entities.push_back(catia_draw_circle(1, 1, 2, 0, 1, 1));    // on plane 1
    m.entities.push_back(catia_draw_point(9, 9, 7));              // plane 7: no such plane
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0) << log_text_;
    // The four draw elements were added last, so counting back from the end finds them however
    // many entities the planes and the draft took up.
    const size_t first = m.entities.size() - 4;
    const int p = slot_of(layout.entity_numbers[first]);
    ASSERT_GE(p, 0) << log_text_;
    const auto* point = static_cast<const gco_point*>(block_.gco_data[p].entity);
    // The element is two-dimensional on its plane: (5, 6) plus the plane origin (1, 2, 3) gives
    // (6, 8, 3).
    EXPECT_DOUBLE_EQ(point->x, 6);
    EXPECT_DOUBLE_EQ(point->y, 8);
    EXPECT_DOUBLE_EQ(point->z, 3);
    // Realm 'v' ties the element to a view instead of model space, and realm_id is the 2 of the
    // plane it was drawn on.
    EXPECT_EQ(block_.gco_data[p].header->realm, 'v');
    EXPECT_EQ(block_.gco_data[p].header->realm_id, 2);
    const int l = slot_of(layout.entity_numbers[first + 1]);
    ASSERT_GE(l, 0);
    ASSERT_EQ(slot_entity_type(block_.gco_data, l), GCO_STRING);
    const auto* line = static_cast<const gco_string*>(block_.gco_data[l].entity);
    ASSERT_EQ(line->sections[0].num_points, 2);
    // The ends (-2, 5) and (3, 5) shifted by (1, 2, 3) give (-1, 7, 3) and (4, 7, 3).
    const double want[6] = {-1, 7, 3, 4, 7, 3};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(line->sections[0].points[i], want[i], 1e-12) << i;
    EXPECT_GE(slot_of(layout.entity_numbers[first + 2]), 0);
    // An element on a plane that does not exist is left out by itself. The read still returns 0
    // and the other three elements are kept.
    EXPECT_EQ(slot_of(layout.entity_numbers[first + 3]), -1);
    // The trailing blank ends the number, so id 12 is not also counted for id 123.
    EXPECT_EQ(count("catia id " + std::to_string(layout.entity_numbers[first + 1]) + " "), 1) << log_text_;
}

// Plane 2 exists in the model but no view lies on it, so the element is dropped. This is a normal
// case and must not log an error.
TEST_F(DraftTest, EntityOnAPlaneNoViewShowsIsNotRead) {
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterDraft d;
    d.views = {make_view("V1", 1)};
    catia_add_draft(m, d);
    m.entities.push_back(catia_draw_point(5, 6, 2));
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    EXPECT_EQ(slot_of(layout.entity_numbers.back()), -1);
    EXPECT_EQ(count("Error"), 0) << log_text_;
}

// ---- Moving dimensions into drawing space ----

TEST(DimensionMove, PointAngleAndArcRules) {
    // The arguments are scale, angle in degrees and translation. They are kept for the move
    // functions called after it, so each change of rule below needs a new call first. The order is
    // scale, turn, shift: (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
    set_draw_move(2.0, 90.0, 10.0, 0.0);
    double out[2];
    move_point_to_draw(1.0, 0.0, out);
    EXPECT_NEAR(out[0], 10.0, 1e-12);
    EXPECT_NEAR(out[1], 2.0, 1e-12);
    set_draw_move(1.0, 20.0, 0.0, 0.0);
    EXPECT_NEAR(turn_dim_angle(350.0), 10.0, 1e-12);
    set_draw_move(1.0, 90.0, 0.0, 0.0);
    // Angles are reduced to the range below 180, as a line has no front or back: 100 + 90 = 190
    // becomes 10.
    EXPECT_NEAR(turn_dim_angle(100.0), 10.0, 1e-12);
    set_draw_move(1.0, 0.0, 0.0, 0.0);
    // An angle just short of 180 counts as 180 and so becomes exactly 0, even when the move itself
    // does not turn anything.
    EXPECT_EQ(turn_dim_angle(179.5), 0.0);
    // Text angles: pi/2 turned by 90 degrees is near pi and becomes 0; pi becomes pi/2.
    const double pi = std::acos(-1.0);
    set_draw_move(1.0, 90.0, 0.0, 0.0);
    double x = 0, y = 0, b = pi / 2;
    move_text_to_draw("t", 0, &x, &y, &b);
    EXPECT_EQ(b, 0.0);
    b = pi;
    move_text_to_draw("t", 0, &x, &y, &b);
    EXPECT_NEAR(b, pi / 2, 1e-12);
}

// Applies scale 2, a turn of 90 degrees and a shift of (10, 0) to a whole dimension placed by hand
// in the block, so the expected points are the same as in the rules test above.
TEST_F(DraftTest, DimensionIntoTheSheetKeepsArcRadius) {
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterDraft d;
    CatiaWriterView v = make_view("V1", 1, 2.0);
    v.angle = 90.0;
    v.tr = {10, 0};
    d.views = {v};
    catia_add_draft(m, d);
    ASSERT_EQ(read_model(m), 0);
    ASSERT_EQ(open_written(m), 0);   // girvie reads the view again
    // The dimension goes into the first free slot. The check against max_ents comes before any
    // write, because the block is not grown here.
    const int id = block_.num_ents;
    ASSERT_LT(id, block_.max_ents);
    dimension2* dim = create_dimension2(-1);
    ASSERT_TRUE(dim);
    // The picture number names the view the dimension belongs to, and through it the drawing that
    // it is moved into.
    dim->picture_number = 1;
    dim->dim_angle = 350.0;
    // One line from (1, 0) to (3, 0) and one arc of radius 2 about (2, 0).
    dim->ngraphics = 2;
    dim->graphics = static_cast<dim2_graphic**>(std::calloc(2, sizeof(dim2_graphic*)));
    for (int k = 0; k < 2; ++k) {
        // calloc leaves every member zero, so fields that this test does not set have a defined
        // value when the move reads them.
        dim->graphics[k] = static_cast<dim2_graphic*>(std::calloc(1, sizeof(dim2_graphic)));
        // Sub type 0 holds a line and 1 holds an arc. It has to agree with the member filled in
        // below, as it tells which one is valid.
        dim->graphics[k]->sub_type = k;
    }
    dim->graphics[0]->dim_graphics.dim_line = {{1, 0}, {3, 0}};
    dim->graphics[1]->dim_graphics.dim_arc = {{2, 0}, 2.0, 0.0, 1.0};
    gco_data& slot = block_.gco_data[id];
    slot.header = create_entity_header(600, GCO_DIMENSION2, 0, 'v', 'y', 'y', 'n');
    slot.entity = dim;
    slot.he_id = 99999;
    // The slot is counted once its header, entity and he_id are all set, so a loop over num_ents
    // never meets a half-filled slot.
    block_.num_ents += 1;
    ASSERT_EQ(move_dim_to_draw(0, block_.gco_data, id, 1), 0);
    EXPECT_NEAR(dim->graphics[0]->dim_graphics.dim_line.start.x, 10, 1e-5);
    EXPECT_NEAR(dim->graphics[0]->dim_graphics.dim_line.start.y, 2, 1e-5);
    const double radius = dim->graphics[1]->dim_graphics.dim_arc.radius;
    EXPECT_NEAR(radius, 2.0, 1e-9);   // the radius is not scaled
    EXPECT_NEAR(dim->dim_angle, 80.0, 1e-5);   // 350 + 90 = 440 - 360 = 80
    EXPECT_EQ(slot.header->realm, 'd');
    // No view was merged into this drawing, so its number is negative, and the dimension now
    // refers to that number in both its header and its picture number.
    EXPECT_LT(slot.header->realm_id, 0);
    EXPECT_EQ(dim->picture_number, slot.header->realm_id);
    // No view for the picture number: unchanged, -1.
    dim->picture_number = 42;
    // The first move left 'd' here. Putting 'v' back lets the last check show that a failed move
    // does not touch the realm.
    slot.header->realm = 'v';
    EXPECT_EQ(move_dim_to_draw(0, block_.gco_data, id, 1), -1);
    EXPECT_EQ(slot.header->realm, 'v');
}

// ---- Visibility ----

TEST(LineTexture, MapsToLineFonts) {
    EXPECT_EQ(map_line_texture(1), 1);
    EXPECT_EQ(map_line_texture(2), 5);
    EXPECT_EQ(map_line_texture(3), 2);
    EXPECT_EQ(map_line_texture(4), 7);
    EXPECT_EQ(map_line_texture(5), 3);
    EXPECT_EQ(map_line_texture(6), 8);
    EXPECT_EQ(map_line_texture(0), 0);
    // An unknown texture comes back negated, which keeps it apart from the valid fonts and still
    // shows the number that was read.
    EXPECT_EQ(map_line_texture(9), -9);
    EXPECT_EQ(limit_line_type(6), 6);
    EXPECT_EQ(limit_line_type(9), 1);
}

// A model of one draft with views on planes 1 to 3 (the view of plane 3 third).
CatiaWriterModel three_view_model() {
    CatiaWriterModel m;
    CatiaWriterPlane p1, p2, p3;
    p1.number = 1;
    p2.number = 2;
    p3.number = 3;
    // All three planes use the default origin, since the tests on this model look at visibility
    // and not at position.
    catia_set_planes(m, {p1, p2, p3});
    m.entities.push_back(catia_point(0, 0, 0));
    CatiaWriterDraft d;
    d.views = {make_view("V1", 1), make_view("V2", 2), make_view("V3", 3)};
    catia_add_draft(m, d);
    return m;
}

TEST_F(DraftTest, LineHiddenInViewThree) {
    CatiaWriterModel m = three_view_model();
    // The index is taken before push_back, so it is that of the line about to be added.
    const int line = static_cast<int>(m.entities.size());
    m.entities.push_back(catia_line({0, 0, 0}, {10, 0, 0}));
    CatiaWriterCurveView hidden;
    hidden.view = 3;
    hidden.hidden = true;
    catia_add_curve_visibility(m, line, {hidden});
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0) << log_text_;
    const int id = slot_of(layout.entity_numbers[static_cast<size_t>(line)]);
    ASSERT_GE(id, 0) << log_text_;
    const std::vector<int> views = slots_of_type(GCO_VIEW);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_TRUE(visible_in(views[0], id));
    EXPECT_TRUE(visible_in(views[1], id));
    EXPECT_FALSE(visible_in(views[2], id));
    // Rows exist just for views that differ from the default display. Without this flag the loop
    // would pass even if view 3 had no row at all.
    bool found = false;
    for (const gco_attribute* row : vis_rows(id)) {
        EXPECT_STREQ(row->name, "ENT VIS ATTR");
        ASSERT_EQ(row->num_values, 8);
        if (row->values[0].i != 3) continue;
        found = true;
        EXPECT_EQ(row->values[5].i, 0);    // line font 0: hidden
        EXPECT_EQ(row->values[1].i, 0);    // the whole line
        EXPECT_DOUBLE_EQ(row->values[2].d, 0.0);
        EXPECT_DOUBLE_EQ(row->values[4].d, 1.0);
        EXPECT_EQ(row->values[7].i, -1);
    }
    EXPECT_TRUE(found);
}

TEST_F(DraftTest, PointHiddenInViewTwo) {
    CatiaWriterModel m = three_view_model();
    const int point = static_cast<int>(m.entities.size());
    CatiaWriterEntity p = catia_point(1, 2, 3);
    // View 1 has an entry that is not hidden, view 2 has a hidden one and view 3 has none. A
    // missing entry leaves the point visible.
    p.subrecords.push_back(catia_entity_visibility({{1, true, false}, {2, true, true}}));
    m.entities.push_back(p);
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    const int id = slot_of(layout.entity_numbers[static_cast<size_t>(point)]);
    ASSERT_GE(id, 0);
    const std::vector<int> views = slots_of_type(GCO_VIEW);
    EXPECT_TRUE(visible_in(views[0], id));
    EXPECT_FALSE(visible_in(views[1], id));
    EXPECT_TRUE(visible_in(views[2], id));
    int rows_of_view_two = 0;
    for (const gco_attribute* row : vis_rows(id)) rows_of_view_two += row->values[0].i == 2 ? 1 : 0;
    EXPECT_EQ(rows_of_view_two, 1);
}

// Visibility entries are taken as a run for one view. The first two entries belong to view 1, then
// view 2 interrupts them, and the later entry for view 1 is not picked up.
TEST_F(DraftTest, CurveEntriesOfTheCurrentViewGiveTwoSubParts) {
    CatiaWriterModel m = three_view_model();
    const int line = static_cast<int>(m.entities.size());
    m.entities.push_back(catia_line({0, 0, 0}, {10, 0, 0}));
    // Line parameters t0 = 0, t1 = 1 along the line's stored direction.
    CatiaWriterCurveView a;
    a.view = 1;
    a.line_type = 3;
    a.start_arc = 1;
    a.end_arc = 1;
    a.start = 0.0;
    a.end = 0.5;
    // The second portion starts at 0.5, where the first one ends, so together they cover the line
    // from 0 to 1. The different colour keeps them distinct.
    CatiaWriterCurveView b = a;
    b.start = 0.5;
    b.end = 1.0;
    b.colour = 5;
    CatiaWriterCurveView other = a;
    other.view = 2;
    CatiaWriterCurveView third = a;
    // The line type 5 serves as a marker: if this entry were taken by mistake, a 5 would show up
    // in the rows of view 1.
    third.line_type = 5;
    catia_add_curve_visibility(m, line, {a, b, other, third});
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0) << log_text_;
    const int id = slot_of(layout.entity_numbers[static_cast<size_t>(line)]);
    ASSERT_GE(id, 0) << log_text_;
    std::vector<const gco_attribute*> rows_one;
    for (const gco_attribute* row : vis_rows(id)) {
        if (row->values[0].i == 1) rows_one.push_back(row);
    }
    ASSERT_EQ(rows_one.size(), 2u);
    EXPECT_EQ(rows_one[0]->values[5].i, 3);   // line type 3 (kept as a texture number)
    EXPECT_EQ(rows_one[1]->values[5].i, 3);   // not the third entry's 5
    EXPECT_EQ(rows_one[1]->values[7].i, -1);
}

TEST_F(DraftTest, VisibilityOfAnEntityWithoutDrafts) {
    // A point without its own colour gets the whole-entity row; one with
    // colour, thickness 0 and a solid line gets none.
    CatiaWriterModel m;
    CatiaWriterEntity plain = catia_point(1, 2, 3);
    plain.colour = 0;
    plain.thickness = 0;
    CatiaWriterEntity coloured = catia_point(4, 5, 6);
    coloured.colour = 3;
    coloured.thickness = 0;
    // Assigning the list leaves the model without planes or drafts. With the draft option on,
    // visibility rows are still written, and their view number is -1 because there is no view.
    m.entities = {plain, coloured};
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    const std::vector<const gco_attribute*> rows = vis_rows(slot_of(layout.entity_numbers[0]));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->values[0].i, -1);
    EXPECT_EQ(rows[0]->values[3].i, 0);
    EXPECT_DOUBLE_EQ(rows[0]->values[4].d, 1.0);
    EXPECT_EQ(rows[0]->values[5].i, 1);
    EXPECT_EQ(rows[0]->values[6].i, -1);
    EXPECT_EQ(rows[0]->values[7].i, -1);
    // This display equals the default, and no row is stored for a default.
    EXPECT_TRUE(vis_rows(slot_of(layout.entity_numbers[1])).empty());
}

// ---- Bad input ----

TEST_F(DraftTest, ViewDataTooShortDropsTheDraft) {
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterDraft d;
    CatiaWriterView v = make_view("V", 1);
    // The short view is placed second, so the drawing and the good first view are already under
    // way when the error turns up and have to be dropped as well.
    v.data_bytes = 104;
    d.views = {make_view("OK", 2), v};
    catia_add_draft(m, d);
    m.entities.push_back(catia_point(1, 2, 3));
    ASSERT_EQ(read_model(m), 0);
    EXPECT_TRUE(slots_of_type(GCO_DRAWING).empty());
    EXPECT_TRUE(slots_of_type(GCO_VIEW).empty());
    EXPECT_EQ(count("Error: reading view information"), 1) << log_text_;
    // A damaged draft sets the status but does not stop the read: read_model returned 0, and both
    // points, one from add_two_planes and one behind the draft, are there.
    EXPECT_EQ(read_status, 1);
    EXPECT_EQ(slots_of_type(GCO_POINT).size(), 2u);
}

TEST_F(DraftTest, MoreThanAHundredViews) {
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterDraft d;
    // One view more than the limit. The first 100 are kept and the drawing survives, with one log
    // line and a status of 1.
    for (int k = 0; k < 101; ++k) d.views.push_back(make_view("V" + std::to_string(k), 1 + k % 2));
    catia_add_draft(m, d);
    ASSERT_EQ(read_model(m), 0);
    ASSERT_EQ(slots_of_type(GCO_DRAWING).size(), 1u);
    EXPECT_EQ(slots_of_type(GCO_VIEW).size(), 100u);
    EXPECT_EQ(count("has more than 100 views"), 1) << log_text_;
    EXPECT_EQ(read_status, 1);
}

TEST_F(DraftTest, LongIdentifierAndOddCurrentLayer) {
    CatiaWriterModel m;
    add_two_planes(m);
    // The layer filter has 32 bytes of 8 bits, so layers run from 0 to 255. A current layer of 300
    // has no bit there and must not lead to an access outside the mask.
    m.current_layer = 300;
    CatiaWriterDraft d;
    d.name = std::string(80, 'N');
    CatiaWriterView v = make_view(std::string(80, 'W'), 1);
    v.layer_filter.assign(32, 0);
    v.layer_filter[0] = 0x80;   // layer 0 filtered out: class 0
    d.views = {v};
    catia_add_draft(m, d);
    ASSERT_EQ(read_model(m), 0) << log_text_;
    const std::vector<int> drawings = slots_of_type(GCO_DRAWING);
    ASSERT_EQ(drawings.size(), 1u);
    // Names of 80 characters are cut to 79, for the drawing and the view alike.
    EXPECT_EQ(std::string(drawing_at(drawings[0])->name), std::string(79, 'N'));
    EXPECT_EQ(std::string(view_at(drawings[0] + 1)->name), std::string(79, 'W'));
}

TEST_F(DraftTest, ViewLayerMaskFromItsFilter) {
    CatiaWriterModel m;
    add_two_planes(m);
    m.current_layer = 7;
    CatiaWriterDraft d;
    CatiaWriterView v = make_view("V", 1);
    v.layer_filter.assign(32, 0);
    v.layer_filter[0] = 0xC0;   // layers 0 and 1 filtered out
    v.layer_filter[31] = 0x01;  // and layer 255
    d.views = {v};
    catia_add_draft(m, d);
    ASSERT_EQ(read_model(m), 0);
    const std::vector<int> views = slots_of_type(GCO_VIEW);
    ASSERT_EQ(views.size(), 1u);
    // The mask is looked at byte by byte, so the check does not depend on the byte order of the
    // machine. Layer 0 is the top bit of byte 0.
    const auto* bytes = reinterpret_cast<const unsigned char*>(view_at(views[0])->layer_mask);
    // Layers 0 and 1 cleared; 255 stays set.
    EXPECT_EQ(bytes[0], 0x3F);
    EXPECT_EQ(bytes[31], 0xFF);
}

// The entities of a draft form a ring from the draft through its views and back. A walk that waits
// for the draft to come round again would never end on this one.
TEST_F(DraftTest, RingThatNeverReturnsIsCut) {
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterDraft d;
    d.views = {make_view("A", 1), make_view("B", 2)};
    const int head = catia_add_draft(m, d);
    // The last view leads back to the first instead of the draft.
    m.entities[static_cast<size_t>(head + 2)].ring_next = head + 1;
    CatiaWriterLayout layout;
    // An ASSERT inside the lambda leaves the lambda alone, not the test, so the checks below run
    // even if the read fails.
    const double seconds = seconds_taken([&] { ASSERT_EQ(read_model(m, &layout), 0); });
    EXPECT_LT(seconds, kHangBudgetSeconds);
    EXPECT_GE(count("does not come back"), 1) << log_text_;
    // No view of it finds its draft: the draft is not read.
    EXPECT_TRUE(slots_of_type(GCO_DRAWING).empty());
    EXPECT_EQ(read_status, 1);
    // The table holds each view once.
    ASSERT_EQ(open_written(m), 0);
    const int32_t draft = layout.entity_numbers[static_cast<size_t>(head)];
    int32_t previous = 0, next = 0, end = 0, error = 0, views = 0;
    // The walk starts with previous 0 and passes each result back in until end is set. The limit
    // of 10 stops the test itself from hanging if the table still had a ring.
    for (int k = 0; k < 10 && end == 0; ++k) {
        cisvi1(0, 0, draft, previous, &next, &end, &error);
        ASSERT_EQ(error, 0);
        if (end == 0) ++views;
        previous = next;
    }
    EXPECT_EQ(views, 2);
}

TEST_F(DraftTest, ZeroLengthIndexRecordEndsTheTableWalk) {
    CatiaWriterModel m;
    add_two_planes(m);
    // The point has to go in before the draft is added: ring links are indices into m.entities,
    // and a later insertion would shift them. Being first also puts its Index record ahead of the
    // draft's.
    m.entities.insert(m.entities.begin(), catia_point(1, 2, 3));
    CatiaWriterDraft d;
    d.views = {make_view("A", 1)};
    catia_add_draft(m, d);
    for (int zeroed = 0; zeroed < 2; ++zeroed) {
        CatiaWriterLayout layout;
        std::vector<unsigned char> bytes = write_catia_model(m, &layout);
        if (zeroed) {
            // Length 0 in the point's Index record, before the draft's.
            const size_t at = static_cast<size_t>(layout.section_offsets[2]) +
                              8 * static_cast<size_t>(layout.index_records.front() - 1);
            bytes[at] = 0;
            bytes[at + 1] = 0;
        }
        path_ = save_model_bytes(bytes);
        char title[81] = "";
        ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
        int32_t next = 0, end = 0, error = 0;
        const double seconds = seconds_taken([&] { next_draft(0, &next, &end, &error); });
        EXPECT_LT(seconds, kHangBudgetSeconds);
        EXPECT_EQ(error, 0);
        // The intact file finds the draft, so end is 0. With the length zeroed, the walk cannot
        // step past the point and reports the end of the table, without an error.
        EXPECT_EQ(end, zeroed ? 1 : 0) << zeroed;
        reset_model_state();
    }
}

TEST_F(DraftTest, DraftsGrowTheBlockWhenTheyDoNotFit) {
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterDraft d;
    d.views = {make_view("A", 1), make_view("B", 2)};
    catia_add_draft(m, d);
    ASSERT_EQ(open_written(m), 0);
    gco_block b{nullptr, 0, 0, 1};
    ASSERT_EQ(grow_gco_block(&b, 1), 0);
    // The block is declared full although its slots are empty, which forces read_drafts_gco to
    // enlarge it before it can store a drawing and two views.
    b.num_ents = b.max_ents;   // full
    DrawingList drawings;
    EXPECT_EQ(read_drafts_gco(0, b.max_ents, nullptr, &b, &drawings), 0);
    ASSERT_EQ(drawings.ids.size(), 1u);
    EXPECT_LE(b.num_ents, b.max_ents);
    EXPECT_EQ(slot_entity_type(b.gco_data, drawings.ids[0]), GCO_DRAWING);
    // Slot + 1 holds view A and slot + 2 holds view B. Checking the last one shows that the whole
    // group fitted after the growth.
    EXPECT_EQ(slot_entity_type(b.gco_data, drawings.ids[0] + 2), GCO_VIEW);
    // The slots in front were counted as used but never given an entity. Marking them deleted
    // comes before the block is freed.
    for (int i = 0; i < drawings.ids[0]; ++i) b.gco_data[i].he_id = -1;
    free_gco_block(&b);
}


TEST_F(DraftTest, ViewAnglesFromTheirSineAndCosine) {
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterDraft d;
    CatiaWriterView a = make_view("A", 1);
    a.cosine = std::sqrt(0.75);
    a.sine = -0.5;   // cosine positive, sine negative: asin, -30 degrees
    CatiaWriterView b = make_view("B", 2);
    b.cosine = -std::sqrt(0.75);
    b.sine = -0.5;   // both negative: -acos, -150 degrees
    d.views = {a, b};
    const int head = catia_add_draft(m, d);
    CatiaWriterLayout layout;
    // girvie reads views straight from the open model, so no conversion is needed.
    ASSERT_EQ(open_written(m, &layout), 0);
    ViewData v;
    int32_t error = 0;
    girvie(0, layout.entity_numbers[static_cast<size_t>(head + 1)], &v, &error);
    ASSERT_EQ(error, 0);
    EXPECT_NEAR(v.angle, -30.0, 1e-4);
    // jsht is the entity number of the draft that owns the view, and npl is the number of its
    // plane.
    EXPECT_EQ(v.jsht, layout.entity_numbers[static_cast<size_t>(head)]);
    EXPECT_EQ(v.npl, 1);
    girvie(0, layout.entity_numbers[static_cast<size_t>(head + 2)], &v, &error);
    ASSERT_EQ(error, 0);
    EXPECT_NEAR(v.angle, -150.0, 1e-4);
    // asin gives nothing below -90, so this value can only come from the branch that uses the
    // cosine.
    EXPECT_LT(v.angle, -90.0);
    // girvie gives the clip box as x minimum, x maximum, y maximum, y minimum.
    EXPECT_NEAR(v.clip[2], 100, 1e-6);
    EXPECT_NEAR(v.clip[3], 0, 1e-6);
    // An entity that is no view: error 1994.
    girvie(0, 0, &v, &error);
    EXPECT_EQ(error, KW_CATIA_NO_RECORD);
}

TEST_F(DraftTest, DraftNameFilterAndBlankName) {
    // With 1, only drafts that match a mask are read, while 2 takes all of them. The % matches any
    // rest, so SHE% accepts SHEET1 and rejects OTHER.
    run_options.draft = 1;
    char prefix[] = "SHE%";
    add_draft_mask(prefix, 1);
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterDraft wanted;
    wanted.name = "SHEET1";
    wanted.views = {make_view("A", 1)};
    CatiaWriterDraft other;
    other.name = "OTHER";
    other.views = {make_view("B", 2)};
    catia_add_draft(m, wanted);
    catia_add_draft(m, other);
    ASSERT_EQ(read_model(m), 0);
    // The mask outlives the read, so it is cleared before the next assertion can leave the test
    // and pass it on to other tests.
    clear_draft_mask();
    const std::vector<int> drawings = slots_of_type(GCO_DRAWING);
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_STREQ(drawing_at(drawings[0])->name, "SHEET1");
    // A name of blanks keeps its first character.
    run_options.draft = 2;
    CatiaWriterModel b;
    add_two_planes(b);
    CatiaWriterDraft blank;
    blank.name = "    ";
    blank.views = {make_view("A", 1)};
    catia_add_draft(b, blank);
    ASSERT_EQ(read_model(b), 0);
    ASSERT_EQ(slots_of_type(GCO_DRAWING).size(), 1u);
    // Trailing blanks are removed, but never the first character, so four blanks become one and
    // the name is not empty.
    EXPECT_STREQ(drawing_at(slots_of_type(GCO_DRAWING)[0])->name, " ");
}

TEST_F(DraftTest, DraftOfAnotherWorkspaceIsNotRead) {
    CatiaWriterModel m;
    add_two_planes(m);
    const int workspace = catia_add_workspace(m, {catia_point(5, 5, 5)}, "DETAIL");
    CatiaWriterDraft d;
    CatiaWriterView v = make_view("A", 1);
    // The view lies in the DETAIL workspace, not in the one being read, so its draft is not even
    // announced in the log.
    v.workspace = workspace;
    d.views = {v};
    catia_add_draft(m, d);
    CatiaWriterDraft none;
    none.name = "EMPTY";   // a draft without views is never read
    catia_add_draft(m, none);
    ASSERT_EQ(read_model(m), 0);
    EXPECT_TRUE(slots_of_type(GCO_DRAWING).empty());
    EXPECT_EQ(count("Info: Draft"), 0);
}

TEST_F(DraftTest, CurvePortionsInGcoParameters) {
    CatiaWriterModel m = three_view_model();
    const int line = static_cast<int>(m.entities.size());
    m.entities.push_back(catia_line({0, 0, 0}, {10, 0, 0}));
    CatiaWriterCurveView whole;   // arcs 0, parameters 0: the whole line
    whole.view = 1;
    whole.thickness = 2;   // a thickness makes the row differ from the default display
    CatiaWriterCurveView before;  // t = t0 - 1: clamped to 0
    before.view = 2;
    before.start_arc = 1;
    before.end_arc = 1;
    // The start of -1 lies before the line and is clamped to 0, while the end of 0.25 is kept as
    // it is.
    before.start = -1.0;
    before.end = 0.25;
    before.thickness = 2;
    CatiaWriterCurveView nine;    // line type 9 becomes 1: like the default display
    nine.view = 3;
    nine.line_type = 9;
    nine.start_arc = 1;
    nine.end_arc = 1;
    nine.end = 1.0;
    catia_add_curve_visibility(m, line, {whole, before, nine});
    const int circle = static_cast<int>(m.entities.size());
    // The index in circle is that of this supporting plane. The conic that refers to it comes
    // next, which is why it is addressed as circle + 1 from here on.
    m.entities.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    m.entities.push_back(catia_conic({0, 0, 0, 2, 0, 0, std::acos(-1.0)}, circle));
    CatiaWriterCurveView quarter;   // a quarter turn (stored in radians for a conic curve): pi / 2
    quarter.view = 1;
    quarter.start_arc = 1;
    quarter.end_arc = 1;
    quarter.start = 0.0;
    quarter.end = std::acos(-1.0) / 2;
    quarter.thickness = 3;
    catia_add_curve_visibility(m, circle + 1, {quarter});
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0) << log_text_;
    const int id = slot_of(layout.entity_numbers[static_cast<size_t>(line)]);
    ASSERT_GE(id, 0);
    std::vector<const gco_attribute*> rows = vis_rows(id);
    const gco_attribute* r1 = nullptr;
    const gco_attribute* r2 = nullptr;
    const gco_attribute* r3 = nullptr;
    for (const gco_attribute* r : rows) {
        if (r->values[0].i == 1) r1 = r;
        if (r->values[0].i == 2) r2 = r;
        if (r->values[0].i == 3) r3 = r;
    }
    // r3 is left out here on purpose: its entry reduces to the default display, so view 3 must
    // have no row.
    ASSERT_TRUE(r1 && r2);
    EXPECT_DOUBLE_EQ(r1->values[2].d, 0.0);
    EXPECT_DOUBLE_EQ(r1->values[4].d, 1.0);
    EXPECT_DOUBLE_EQ(r2->values[2].d, 0.0);
    EXPECT_DOUBLE_EQ(r2->values[4].d, 0.25);
    EXPECT_EQ(r3, nullptr);
    const int cid = slot_of(layout.entity_numbers[static_cast<size_t>(circle + 1)]);
    ASSERT_GE(cid, 0) << log_text_;
    ASSERT_EQ(slot_entity_type(block_.gco_data, cid), GCO_CONIC);
    const gco_attribute* c1 = nullptr;
    for (const gco_attribute* r : vis_rows(cid)) {
        if (r->values[0].i == 1) c1 = r;
    }
    ASSERT_TRUE(c1);
    // A line is measured from 0 to 1, whereas a conic keeps its angle in radians: a quarter turn
    // ends at about 1.5708.
    EXPECT_NEAR(c1->values[4].d, std::acos(-1.0) / 2, 1e-9);
    EXPECT_EQ(c1->values[6].i, 3);
}

// The view has scale 1 and no turn or shift, so coordinates stay exactly the same. The angles are
// still normalised and the dimension is still handed over to the drawing.
TEST_F(DraftTest, UnitViewMoveStillMarksTheDimension) {
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterDraft d;
    d.views = {make_view("V1", 1)};
    catia_add_draft(m, d);
    ASSERT_EQ(read_model(m), 0);
    ASSERT_EQ(open_written(m), 0);
    const int id = block_.num_ents;
    ASSERT_LT(id, block_.max_ents);
    dimension2* dim = create_dimension2(-1);
    ASSERT_TRUE(dim);
    dim->picture_number = 1;
    dim->dim_angle = 200.0;
    dim->ntext = 1;
    dim->text = static_cast<Gco_char_block2**>(std::calloc(1, sizeof(Gco_char_block2*)));
    dim->text[0] = create_dimension2_text(0);
    ASSERT_TRUE(dim->text[0]);
    dim->text[0]->origin = {3, 4, 0};
    // This is about 0.3 degrees past pi. It counts as pi, and so as upside-down text, which is set
    // to exactly 0.
    dim->text[0]->params.base_angle = std::acos(-1.0) + 0.005;
    gco_data& slot = block_.gco_data[id];
    slot.header = create_entity_header(600, GCO_DIMENSION2, 0, 'v', 'y', 'y', 'n');
    slot.entity = dim;
    slot.he_id = 99999;
    block_.num_ents += 1;
    ASSERT_EQ(move_dim_to_draw(0, block_.gco_data, id, 1), 0);
    EXPECT_DOUBLE_EQ(dim->text[0]->origin.x, 3);
    EXPECT_DOUBLE_EQ(dim->text[0]->origin.y, 4);
    EXPECT_EQ(dim->text[0]->params.base_angle, 0.0);
    EXPECT_EQ(dim->text[0]->orientation_relative_to, 2);
    // 200 - 180 = 20: the reduction below 180 happens even without a turn.
    EXPECT_DOUBLE_EQ(dim->dim_angle, 20.0);
    EXPECT_EQ(slot.header->realm, 'd');
    EXPECT_EQ(slot.header->realm_id, drawing_at(slots_of_type(GCO_DRAWING)[0])->number);
}


// The only view of the draft is absorbed, which leaves a drawing without views. Callers must
// therefore accept a view count of 0.
TEST_F(DraftTest, SingleBlankViewMergesIntoItsDrawing) {
    setenv("KWC_DEV", "1", 1);
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterDraft d;
    d.views = {make_view("SHEET", 2, 1.0, 0)};
    catia_add_draft(m, d);
    ASSERT_EQ(read_model(m), 0);
    const std::vector<int> drawings = slots_of_type(GCO_DRAWING);
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawing_at(drawings[0])->number, 2);
    EXPECT_EQ(drawing_at(drawings[0])->view_count, 0);
    EXPECT_TRUE(slots_of_type(GCO_VIEW).empty());   // its slot is deleted (he_id -1)
    // The slot of the absorbed view stays in place with he_id -1. Slots are not moved up, so ids
    // taken earlier remain valid.
    EXPECT_EQ(block_.gco_data[drawings[0] + 1].he_id, -1);
    // Plane 2 has no view of its own any more, but the drawing now carries its number and so keeps
    // it required.
    EXPECT_TRUE(is_required_bpln(2, block_.gco_data, block_.num_ents));
}

TEST_F(DraftTest, IdenticalClipBoxesTheFirstBlankViewWins) {
    setenv("KWC_DEV", "1", 1);
    CatiaWriterModel m;
    add_two_planes(m);
    CatiaWriterDraft d;
    // Both views have the default clip box, so size cannot decide between them. The blank view is
    // chosen although it comes second, as a shown one does not qualify.
    d.views = {make_view("SHOWN", 1, 1.0, 1), make_view("BLANK", 2, 1.0, 0)};
    catia_add_draft(m, d);
    ASSERT_EQ(read_model(m), 0);
    const std::vector<int> drawings = slots_of_type(GCO_DRAWING);
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawing_at(drawings[0])->number, 2);
    const std::vector<int> views = slots_of_type(GCO_VIEW);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_STREQ(view_at(views[0])->name, "SHOWN");
}


TEST_F(DraftTest, ViewsOutsideTheSearchedSlotsAndSmallMasks) {
    CatiaWriterModel m = three_view_model();
    const int point = static_cast<int>(m.entities.size());
    m.entities.push_back(catia_point(1, 2, 3));
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    const int id = slot_of(layout.entity_numbers[static_cast<size_t>(point)]);
    ASSERT_GE(id, 0);
    // dr_vis_attr reads visibility data from the model, so the model has to be open again while
    // block_ still holds the converted entities.
    ASSERT_EQ(open_written(m), 0);
    DrawingList drawings;
    drawings.ids = slots_of_type(GCO_DRAWING);
    ASSERT_EQ(drawings.ids.size(), 1u);
    // Only the drawing's slot searched: its views are not among them.
    EXPECT_EQ(dr_vis_attr(0, block_.gco_data, drawings.ids[0] + 1, id, layout.entity_numbers[static_cast<size_t>(point)],
                          nullptr, 0, 1, drawings),
              -1);
    // An entity number below 1: cirvis's error 1, nothing written.
    EXPECT_EQ(dr_vis_attr(0, block_.gco_data, id, id, 0, nullptr, 0, 1, drawings), 1);
    // A mask smaller than the id: the warning, and the spare bit at the count is cleared.
    const int view = slots_of_type(GCO_VIEW)[0];
    // This takes the first attribute row of the view as its mask row, without searching by key as
    // mask_row does.
    gco_attribute* row = block_.gco_data[view].attributes->attributes;
    const int32_t bits = row->values[0].i;
    LogCapture log;
    // An entity 100 past the bit count has no bit of its own. The call must stay inside the mask,
    // so it warns and clears the spare bit at index bits, the one that (bits + 8) / 8 leaves room
    // for.
    clear_view_entity_bit(block_.gco_data[view].attributes, 1, bits + 100);
    EXPECT_NE(log.text().find("Warning: View 1 VIEW ENT VIS BITMASK is too small"), std::string::npos) << log.text();
    EXPECT_EQ((row->values[1].mask[bits / 8] >> (7 - bits % 8)) & 1, 0);
}

}  // namespace
