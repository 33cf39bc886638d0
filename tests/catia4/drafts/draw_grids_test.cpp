// Point and line grids of a drawing read from drafted models made by the
// test-only writer: their nodes and lines, in order, and damaged grids.
#include <gtest/gtest.h>

#include <vector>

#include "base/run_options.h"
#include "catia4/drafts/draw_grids.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "support/catia_model_writer_drafts.h"
#include "support/catia_model_writer_grids.h"

namespace {

// Builds small drafted models in memory, reads them back and compares the points and lines that
// come out of their grids with known coordinates. read_grids writes a point, plane 1 and a draft
// with one view on it, then the grids, and hands the model to read_model. slots_of later finds the
// output slots of the k-th grid through its entity number, so it needs a read_grids call before
// it. Both share layout_ and first_, which read_grids sets anew on each call.
class DrawGridTest : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        // Has to follow the base SetUp and come before read_grids; a test may still override it,
        // as the one with -1 does.
        run_options.draft = 2;
    }
    // A draft with one view on plane 1, then the grids.
    int read_grids(const std::vector<CatiaWriterEntity>& grids, CatiaForm form = CatiaForm::aix) {
        CatiaWriterModel m;
        m.form = form;
        m.entities.push_back(catia_point(0, 0, 5));
        CatiaWriterPlane p1;
        p1.number = 1;
        catia_set_planes(m, {p1});
        CatiaWriterDraft d;
        CatiaWriterView v;
        v.name = "V";
        v.plane = 1;
        d.views = {v};
        catia_add_draft(m, d);
        // Taken after the draft's own entities are in the list, so that slots_of(0) means the
        // first grid and not the point or a draft entity.
        first_ = m.entities.size();
        for (const CatiaWriterEntity& g : grids) m.entities.push_back(g);
        return read_model(m, &layout_);
    }
    std::vector<int> slots_of(size_t k) const {
        std::vector<int> out;
        const int32_t jent = layout_.entity_numbers.at(first_ + k);
        for (int i = 0; i < block_.num_ents; ++i) {
            // One grid gives several slots with the same he_id; slots without a header are passed
            // over, and slot order is kept because the tests check the order too.
            if (block_.gco_data[i].he_id == jent && block_.gco_data[i].header) out.push_back(i);
        }
        return out;
    }
    CatiaWriterLayout layout_;
    size_t first_ = 0;
};

CatiaGrid example_grid() {
    CatiaGrid g;
    // The counts run from the origin: c[2] = 2 gives x = 0, 10, 20 and c[3] = 1 gives y = 0, 10.
    // That makes 3 x 2 = 6 nodes, or 3 + 2 = 5 lines.
    g.c[0] = 0;
    g.c[1] = 0;
    g.c[2] = 2;
    g.c[3] = 1;
    return g;
}

TEST_F(DrawGridTest, LineGridOfFiveLines) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        ASSERT_EQ(read_grids({catia_line_grid(example_grid())}, form), 0) << log_text_;
        const std::vector<int> ids = slots_of(0);
        ASSERT_EQ(ids.size(), 5u) << log_text_;
        // Start x, y and end x, y: first the three lines of constant x, then the two of constant
        // y.
        const double expected[5][4] = {{0, 0, 0, 10}, {10, 0, 10, 10}, {20, 0, 20, 10}, {0, 0, 20, 0}, {0, 10, 20, 10}};
        for (size_t k = 0; k < 5; ++k) {
            ASSERT_EQ(slot_entity_type(block_.gco_data, ids[k]), GCO_STRING);
            const auto* s = static_cast<const gco_string*>(block_.gco_data[ids[k]].entity);
            ASSERT_EQ(s->num_sections, 1);
            ASSERT_EQ(s->sections[0].num_points, 2);
            const double* p = s->sections[0].points;
            EXPECT_NEAR(p[0], expected[k][0], 1e-9) << k;
            EXPECT_NEAR(p[1], expected[k][1], 1e-9) << k;
            // Points are stored as x, y, z triples, so the second point starts at index 3.
            EXPECT_NEAR(p[3], expected[k][2], 1e-9) << k;
            EXPECT_NEAR(p[4], expected[k][3], 1e-9) << k;
            EXPECT_EQ(block_.gco_data[ids[k]].header->realm, 'v');
        }
    }
}

TEST_F(DrawGridTest, PointGridsInOrder) {
    CatiaGrid sub;
    sub.c[0] = 1;
    sub.c[1] = 0;
    sub.c[2] = 1;
    sub.c[3] = 0;
    // One subdivision halves the spacing: c[0] = 1 and c[2] = 1 give -10, 0, 10, and the nodes at
    // -5 and 5 come between them.
    sub.s[0] = 1;
    ASSERT_EQ(read_grids({catia_point_grid(example_grid()), catia_point_grid(sub)}), 0) << log_text_;
    const std::vector<int> ids = slots_of(0);
    ASSERT_EQ(ids.size(), 6u) << log_text_;
    // The second coordinate runs fastest: both nodes at x = 0 come before those at x = 10.
    const double expected[6][2] = {{0, 0}, {0, 10}, {10, 0}, {10, 10}, {20, 0}, {20, 10}};
    for (size_t k = 0; k < 6; ++k) {
        const auto* p = static_cast<const gco_point*>(block_.gco_data[ids[k]].entity);
        EXPECT_NEAR(p->x, expected[k][0], 1e-9) << k;
        EXPECT_NEAR(p->y, expected[k][1], 1e-9) << k;
    }
    const std::vector<int> five = slots_of(1);
    ASSERT_EQ(five.size(), 5u);
    const double xs[5] = {-10, -5, 0, 5, 10};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(static_cast<const gco_point*>(block_.gco_data[five[k]].entity)->x, xs[k], 1e-9) << k;
    }
}

TEST_F(DrawGridTest, DamagedGridsAreReportedAndTheRestRead) {
    CatiaGrid short_grid = example_grid();
    short_grid.short_data = true;
    CatiaGrid negative = example_grid();
    negative.c[2] = -3;
    CatiaGrid huge = example_grid();
    // 30001 x 30001 is about 900 million nodes, far beyond the limit of 1000000 named in the
    // message.
    huge.c[2] = 30000;
    huge.c[3] = 30000;
    ASSERT_EQ(read_grids({catia_line_grid(short_grid), catia_point_grid(negative), catia_point_grid(huge),
                          catia_line_grid(example_grid())}),
              0)
        << log_text_;
    EXPECT_TRUE(slots_of(0).empty());
    EXPECT_TRUE(slots_of(1).empty());
    EXPECT_TRUE(slots_of(2).empty());
    EXPECT_EQ(slots_of(3).size(), 5u);
    EXPECT_EQ(count("more than 1000000"), 1) << log_text_;
    EXPECT_EQ(count("has counts"), 1) << log_text_;
    // Damaged grids leave a nonzero read_status although read_model itself returns 0 and the last
    // grid gives its five lines.
    EXPECT_NE(read_status, 0);
}

TEST_F(DrawGridTest, WithoutDraftsNoGridIsRead) {
    // Replaces the 2 from SetUp; the read still succeeds but gives no slot for the grid.
    run_options.draft = -1;
    ASSERT_EQ(read_grids({catia_line_grid(example_grid())}), 0) << log_text_;
    EXPECT_TRUE(slots_of(0).empty());
}

}  // namespace
