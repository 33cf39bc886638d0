// Space dittos read from models of the test-only writer: the detail and its
// dittos with the structure kept, the moved copies with it exploded, nested
// dittos, the component selection, and dittos that must be refused (a
// workspace inside itself, a placement that is not a number).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "catia4/read/workspace_dittos.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "read_test_support.h"

namespace {

using Values = std::array<double, 12>;

// Nine matrix values row by row, then the translation, applied to a row vector as p M + t. Here
// (3, 1, 2) goes to (16, 22, 34): each coordinate doubled, then 10, 20, 30 added.
const Values kScaledBy2 = {2, 0, 0, 0, 2, 0, 0, 0, 2, 10, 20, 30};
// A quarter turn about z and a lift of 5. The rows are the images of the axes, so x goes to y and
// y to -x: (3, 1, 2) becomes (-1, 3, 7). Being asymmetric, the matrix also shows up a transposed
// read.
const Values kDittoTurned = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 5};

// Fixture for reads that depend on the global `run_options`. Tests set an option just before
// `read_model` and leave the reset to `TearDown`.
class DittoReadTest : public ReadTest {
protected:
    // Puts back the options these tests change, since they are shared by whatever test runs next.
    // It also runs when an ASSERT has ended a test early, which a reset at the end of the test
    // body would not.
    void TearDown() override {
        run_options.offditto = 1;
        run_options.component = 0;
        // The component test points this at an array on its own stack, so it must not outlive that
        // test.
        run_options.component_name = nullptr;
        ReadTest::TearDown();
    }
    // Returns the slots in ascending order. Tests rely on this when they take `details[0]` or
    // `dittos[1]` as the one made first or second. Slots without a header are passed over.
    std::vector<int> slots_of_type(int type) const {
        std::vector<int> ids;
        for (int i = 0; i < block_.num_ents; ++i) {
            const entity_header* h = block_.gco_data[i].header;
            if (h && h->entity_type == type) ids.push_back(i);
        }
        return ids;
    }
    // The cast is unchecked: call it only for a slot whose header says GCO_POINT.
    const gco_point* point_at(int id) const { return static_cast<const gco_point*>(block_.gco_data[id].entity); }
};

// With the structure kept, the geometry is stored once, unmoved, in a detail, and each ditto holds
// only a placement and the detail's slot. Both number forms must give the same result.
TEST_F(DittoReadTest, WorkspacePlacedTwiceGivesOneDetailAndTwoDittos) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        CatiaWriterModel m;
        m.form = form;
        const int w = catia_add_workspace(m, catia_points(5));
        m.entities.push_back(catia_space_ditto(w, kScaledBy2));
        m.entities.push_back(catia_space_ditto(w, kDittoTurned));
        CatiaWriterLayout layout;
        ASSERT_EQ(read_model(m, &layout), 0) << log_text_;
        const std::vector<int> details = slots_of_type(GCO_DETAIL);
        const std::vector<int> dittos = slots_of_type(GCO_DITTO);
        ASSERT_EQ(details.size(), 1u) << log_text_;
        ASSERT_EQ(dittos.size(), 2u);
        const gco_data& d = block_.gco_data[details[0]];
        // A detail is identified by the index record of its workspace, whereas a ditto below
        // carries its own entity number.
        EXPECT_EQ(d.he_id, layout.index_records[static_cast<size_t>(w)]);
        EXPECT_EQ(d.header->usage, 'g');
        const auto* det = static_cast<const detail*>(d.entity);
        ASSERT_EQ(det->num_ents, 5);
        for (int k = 0; k < 5; ++k) {
            const int id = det->members[k];
            ASSERT_EQ(block_.gco_data[id].header->entity_type, GCO_POINT);
            EXPECT_EQ(block_.gco_data[id].header->usage, 'g');
            EXPECT_DOUBLE_EQ(point_at(id)->x, k);   // read once, not moved
        }
        // The reader splits the common scale from the matrix, so a ditto stores a pure rotation
        // and `scale` apart.
        const Values* expected[2] = {&kScaledBy2, &kDittoTurned};
        const double scales[2] = {2.0, 1.0};
        for (int k = 0; k < 2; ++k) {
            const gco_data& s = block_.gco_data[dittos[static_cast<size_t>(k)]];
            // The workspace index is its position in `m.entities`. A workspace of five points
            // takes seven entries there, which puts the first ditto at w + 7 and the second at w +
            // 8.
            EXPECT_EQ(s.he_id, layout.entity_numbers[static_cast<size_t>(w + 7 + k)]);
            EXPECT_EQ(s.header->usage, 'n');
            const auto* dt = static_cast<const ditto*>(s.entity);
            EXPECT_EQ(dt->detail_id, details[0]);
            EXPECT_DOUBLE_EQ(dt->scale, scales[k]);
            // Only the nine matrix values are divided by the scale: 2 / 2 = 1 on the diagonal of
            // the first ditto. Its translation stays 10, 20, 30.
            for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(dt->transform[i], (*expected[k])[i] / scales[k]) << i;
            for (int i = 9; i < 12; ++i) EXPECT_DOUBLE_EQ(dt->transform[i], (*expected[k])[i]) << i;
        }
        // The first ditto makes the detail and the second finds it made, hence one such line for
        // two placements.
        EXPECT_EQ(count("previously processed - gco id " + std::to_string(details[0])), 1) << log_text_;
        EXPECT_EQ(read_status, 0) << log_text_;
    }
}

TEST_F(DittoReadTest, ExplodedDittosGiveMovedCopiesAndNoDetail) {
    CatiaWriterModel m;
    const int w = catia_add_workspace(m, catia_points(5));
    m.entities.push_back(catia_space_ditto(w, kScaledBy2));
    m.entities.push_back(catia_space_ditto(w, kDittoTurned));
    // Zero explodes the dittos: each one reads the workspace again and moves the entities
    // themselves.
    run_options.offditto = 0;
    ASSERT_EQ(read_model(m), 0) << log_text_;
    EXPECT_TRUE(slots_of_type(GCO_DETAIL).empty());
    EXPECT_TRUE(slots_of_type(GCO_DITTO).empty());
    const std::vector<int> ids = slots_of_type(GCO_POINT);
    ASSERT_EQ(ids.size(), 10u) << log_text_;
    // The copies lie in the order of the dittos: slots 0 to 4 of the list come from the scaled
    // one, 5 to 9 from the turned one.
    for (int k = 0; k < 5; ++k) {
        // Point (k, 1, 2) moved by p M + t.
        const gco_point* a = point_at(ids[static_cast<size_t>(k)]);
        EXPECT_EQ(block_.gco_data[ids[static_cast<size_t>(k)]].header->usage, 'n');
        EXPECT_DOUBLE_EQ(a->x, 2.0 * k + 10);
        EXPECT_DOUBLE_EQ(a->y, 2.0 + 20);
        EXPECT_DOUBLE_EQ(a->z, 4.0 + 30);
        const gco_point* b = point_at(ids[static_cast<size_t>(k + 5)]);
        EXPECT_DOUBLE_EQ(b->x, -1.0);
        EXPECT_DOUBLE_EQ(b->y, k);
        EXPECT_DOUBLE_EQ(b->z, 7.0);
    }
    EXPECT_EQ(read_status, 0) << log_text_;
}

// Outer workspace: one point and a ditto of the inner workspace (3 points);
// the master ring holds a ditto of the outer workspace.
CatiaWriterModel nested_model(int* inner, int* outer) {
    CatiaWriterModel m;
    *inner = catia_add_workspace(m, catia_points(3));
    // The outer point starts at x = 100, well away from the inner ones at 0, 1 and 2, so that the
    // exploded test can tell them apart by x.
    std::vector<CatiaWriterEntity> members = catia_points(1, 100.0);
    // The ditto refers to the inner workspace by index, so that workspace has to be added first.
    // This placement moves along z only and the outer one along x only, so each leaves its own
    // mark on a point.
    CatiaWriterEntity d = catia_space_ditto(*inner, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 50});
    members.push_back(d);
    *outer = catia_add_workspace(m, members);
    m.entities.push_back(catia_space_ditto(*outer, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1000, 0, 0}));
    return m;
}

// A detail's members are made before the detail itself, so the inner workspace gets the lower
// detail slot although it is placed from deeper down.
TEST_F(DittoReadTest, NestedDittosKeepTheirNesting) {
    int inner = 0, outer = 0;
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(nested_model(&inner, &outer), &layout), 0) << log_text_;
    const std::vector<int> details = slots_of_type(GCO_DETAIL);
    const std::vector<int> dittos = slots_of_type(GCO_DITTO);
    ASSERT_EQ(details.size(), 2u) << log_text_;
    ASSERT_EQ(dittos.size(), 2u);
    // The inner detail and its ditto come first; both are members of the outer detail.
    const gco_data& inner_detail = block_.gco_data[details[0]];
    EXPECT_EQ(inner_detail.he_id, layout.index_records[static_cast<size_t>(inner)]);
    EXPECT_EQ(static_cast<const detail*>(inner_detail.entity)->num_ents, 3);
    const gco_data& outer_detail = block_.gco_data[details[1]];
    EXPECT_EQ(outer_detail.he_id, layout.index_records[static_cast<size_t>(outer)]);
    const auto* od = static_cast<const detail*>(outer_detail.entity);
    ASSERT_EQ(od->num_ents, 2);
    EXPECT_EQ(block_.gco_data[od->members[0]].header->entity_type, GCO_POINT);
    // Members keep the order of the workspace's ring: the point, then the ditto. The inner detail
    // is reached through the ditto's `detail_id`.
    EXPECT_EQ(od->members[1], dittos[0]);
    // Usage tells the two dittos apart: 'g' for one that belongs to a detail, 'n' for one placed
    // from the master ring.
    EXPECT_EQ(block_.gco_data[dittos[0]].header->usage, 'g');
    EXPECT_EQ(static_cast<const ditto*>(block_.gco_data[dittos[0]].entity)->detail_id, details[0]);
    EXPECT_EQ(block_.gco_data[dittos[1]].header->usage, 'n');
    EXPECT_EQ(static_cast<const ditto*>(block_.gco_data[dittos[1]].entity)->detail_id, details[1]);
    EXPECT_EQ(read_status, 0) << log_text_;
}

TEST_F(DittoReadTest, NestedDittosExplodedComposeBothPlacements) {
    int inner = 0, outer = 0;
    run_options.offditto = 0;
    ASSERT_EQ(read_model(nested_model(&inner, &outer)), 0) << log_text_;
    const std::vector<int> ids = slots_of_type(GCO_POINT);
    // Three inner points and the outer workspace's own point, each copied once.
    ASSERT_EQ(ids.size(), 4u) << log_text_;
    int inner_points = 0;
    for (int id : ids) {
        const gco_point* p = point_at(id);
        EXPECT_GE(p->x, 1000.0);   // all moved by the outer ditto
        // Inner points end at x = 1000 to 1002, the outer one at exactly 100 + 1000 = 1100, which
        // the strict comparison leaves out. The inner z is 2 + 50 = 52.
        if (p->x < 1100.0) {
            ++inner_points;
            EXPECT_DOUBLE_EQ(p->z, 52.0);   // and the inner ones by the inner ditto too
        }
    }
    EXPECT_EQ(inner_points, 3);
    EXPECT_TRUE(slots_of_type(GCO_DITTO).empty());
}

TEST_F(DittoReadTest, WorkspaceInsideItselfIsRefusedWithoutEnd) {
    // A workspace whose ring holds a ditto of itself, placed from the master ring.
    for (int offditto : {1, 0}) {
        CatiaWriterModel m;
        // The index is taken before the workspace exists, because its own member needs it. This
        // holds only while nothing else is added to `m.entities` before the `catia_add_workspace`
        // call.
        const int w = static_cast<int>(m.entities.size());
        std::vector<CatiaWriterEntity> members = catia_points(2);
        members.push_back(catia_space_ditto(w, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0}));
        catia_add_workspace(m, members);
        m.entities.push_back(catia_space_ditto(w, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
        run_options.offditto = offditto;
        // Refusing the inner ditto does not fail the read: it must end and still return 0.
        ASSERT_EQ(read_model(m), 0) << log_text_;
        // Reported by the count of the model, and by the exploded read,
        // whose walk reaches the inner ditto.
        EXPECT_GE(count("inside itself"), 1) << log_text_;
        if (offditto == 0) {
            EXPECT_EQ(count("Error: ditto catia id "), 1) << log_text_;
        }
        // The workspace itself is read once: its two points.
        EXPECT_EQ(slots_of_type(GCO_POINT).size(), 2u) << offditto;
        // With the structure kept one ditto remains; exploded, no ditto entity is ever left.
        EXPECT_EQ(slots_of_type(GCO_DITTO).size(), offditto ? 1u : 0u);
    }
}

TEST_F(DittoReadTest, PlacementThatIsNotANumberIsSkipped) {
    const double nan = std::nan("");
    // One case for each way to fail: a NaN in the matrix, an infinite translation, and a zero
    // first row, which makes the determinant 0 and leaves no scale.
    const Values bad[] = {{nan, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                          {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, INFINITY, 0},
                          {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
    for (const Values& v : bad) {
        CatiaWriterModel m;
        const int w = catia_add_workspace(m, catia_points(2));
        m.entities.push_back(catia_space_ditto(w, v));
        m.entities.push_back(catia_point(7, 7, 7));
        ASSERT_EQ(read_model(m), 0) << log_text_;
        EXPECT_EQ(count("has a placement that is not a number or has no scale"), 1) << log_text_;
        // A skipped entity shows in `read_status`, while `read_model` itself still returns 0.
        EXPECT_EQ(read_status, 1);
        EXPECT_TRUE(slots_of_type(GCO_DITTO).empty());
        EXPECT_TRUE(slots_of_type(GCO_DETAIL).empty());
        // A count of one also shows that the refused ditto brought in neither of its workspace's
        // two points.
        EXPECT_EQ(slots_of_type(GCO_POINT).size(), 1u);   // the master ring's point is still read
    }
}

// A ditto that names no workspace costs only itself; the points before it are kept.
TEST_F(DittoReadTest, DittoWithoutWorkspaceIsReportedAndSkipped) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(1, 1, 1));
    m.entities.push_back(catia_point(2, 1, 1));
    m.entities.push_back(catia_data_entity(28, std::vector<double>(12, 1.0)));   // no key-0 pointer
    ASSERT_EQ(read_model(m), 0) << log_text_;
    EXPECT_EQ(count("ERROR : finding workspace from ditto \n"), 1) << log_text_;
    EXPECT_EQ(slots_of_type(GCO_POINT).size(), 2u);
}

// Nothing to place is not an error: the ditto is dropped and `read_status` stays 0.
TEST_F(DittoReadTest, EmptyWorkspaceGivesNoDetailAndNoDitto) {
    CatiaWriterModel m;
    const int w = catia_add_workspace(m, {});
    m.entities.push_back(catia_space_ditto(w, kDittoTurned));
    ASSERT_EQ(read_model(m), 0) << log_text_;
    EXPECT_TRUE(slots_of_type(GCO_DETAIL).empty());
    EXPECT_TRUE(slots_of_type(GCO_DITTO).empty());
    EXPECT_EQ(read_status, 0) << log_text_;
}

TEST_F(DittoReadTest, WorkspacesOfOneNamePlacedInTurnKeepTheirOwnDetails) {
    // Two workspaces named alike, placed A B A B: each keeps one detail of
    // its own entities, and each ditto places its own workspace's detail.
    CatiaWriterModel m;
    // Both names are the same, blanks included, so a reader that looked up finished details by
    // name would give B's dittos the detail of A.
    const int a = catia_add_workspace(m, catia_points(2), "BRACKET   ");
    const int b = catia_add_workspace(m, catia_points(3, 100.0), "BRACKET   ");
    for (int k = 0; k < 2; ++k) {
        m.entities.push_back(catia_space_ditto(a, kDittoTurned));
        m.entities.push_back(catia_space_ditto(b, kScaledBy2));
    }
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0) << log_text_;
    const std::vector<int> details = slots_of_type(GCO_DETAIL);
    const std::vector<int> dittos = slots_of_type(GCO_DITTO);
    ASSERT_EQ(details.size(), 2u) << log_text_;
    ASSERT_EQ(dittos.size(), 4u) << log_text_;
    const int workspaces[2] = {a, b};
    const int members[2] = {2, 3};
    for (int k = 0; k < 2; ++k) {
        const gco_data& d = block_.gco_data[details[static_cast<size_t>(k)]];
        EXPECT_EQ(d.he_id, layout.index_records[static_cast<size_t>(workspaces[k])]);
        EXPECT_EQ(static_cast<const detail*>(d.entity)->num_ents, members[k]);
    }
    // Dittos 0 to 3 must point at details 0, 1, 0, 1. Remembering only the last workspace read
    // would fail here, as the placements alternate.
    for (size_t k = 0; k < dittos.size(); ++k) {
        const auto* dt = static_cast<const ditto*>(block_.gco_data[dittos[k]].entity);
        EXPECT_EQ(dt->detail_id, details[k % 2]) << k;
    }
    // Each workspace is placed twice, so each detail is made once and reused once.
    EXPECT_EQ(count("previously processed - gco id " + std::to_string(details[0])), 1) << log_text_;
    EXPECT_EQ(count("previously processed - gco id " + std::to_string(details[1])), 1) << log_text_;
    EXPECT_EQ(read_status, 0) << log_text_;
}

TEST_F(DittoReadTest, WorkspaceWithoutDetailIsLookedAtAgainByEachDitto) {
    // An empty workspace gives no detail: its second ditto finds none made
    // and places nothing either, while the full workspace's dittos share one.
    CatiaWriterModel m;
    const int empty = catia_add_workspace(m, {});
    const int full = catia_add_workspace(m, catia_points(2));
    for (int k = 0; k < 2; ++k) {
        m.entities.push_back(catia_space_ditto(empty, kDittoTurned));
        m.entities.push_back(catia_space_ditto(full, kDittoTurned));
    }
    ASSERT_EQ(read_model(m), 0) << log_text_;
    const std::vector<int> details = slots_of_type(GCO_DETAIL);
    ASSERT_EQ(details.size(), 1u) << log_text_;
    const std::vector<int> dittos = slots_of_type(GCO_DITTO);
    ASSERT_EQ(dittos.size(), 2u) << log_text_;
    for (int id : dittos) EXPECT_EQ(static_cast<const ditto*>(block_.gco_data[id].entity)->detail_id, details[0]);
    // Counted without a slot number to cover both workspaces: the one line comes from the full
    // workspace's second ditto, and a line for the empty one would make it two.
    EXPECT_EQ(count("previously processed"), 1) << log_text_;
    EXPECT_EQ(read_status, 0) << log_text_;
}

TEST_F(DittoReadTest, NamedDetailCarriesItsNameAsTag) {
    CatiaWriterModel m;
    const int w = catia_add_workspace(m, catia_points(2), "BRACKET   ");
    m.entities.push_back(catia_space_ditto(w, kDittoTurned));
    ASSERT_EQ(read_model(m), 0) << log_text_;
    const std::vector<int> details = slots_of_type(GCO_DETAIL);
    ASSERT_EQ(details.size(), 1u) << log_text_;
    char tag[64] = {};
    ASSERT_EQ(get_tag_attribute(block_.gco_data, details[0], tag, sizeof tag), 0);
    // The blanks that pad the name in the model are cut from the tag.
    EXPECT_STREQ(tag, "BRACKET");
    EXPECT_EQ(count("catia detail BRACKET id "), 1) << log_text_;
}

TEST_F(DittoReadTest, ComponentWorkspaceIsReadAsStandaloneEntities) {
    // Two named workspaces, each placed once; the component names the second.
    CatiaWriterModel m;
    const int a = catia_add_workspace(m, catia_points(2), "FIRST");
    const int b = catia_add_workspace(m, catia_points(3, 50.0), "SECOND");
    m.entities.push_back(catia_space_ditto(a, kDittoTurned));
    m.entities.push_back(catia_space_ditto(b, kDittoTurned));
    m.entities.push_back(catia_point(9, 9, 9));   // master geometry: not the component
    // A writable array, local to this test; `component_name` keeps pointing at it until
    // `TearDown`.
    char name[] = "SECOND";
    run_options.component = 1;
    run_options.component_name = name;
    ASSERT_EQ(read_model(m), 0) << log_text_;
    EXPECT_TRUE(slots_of_type(GCO_DETAIL).empty()) << log_text_;
    EXPECT_TRUE(slots_of_type(GCO_DITTO).empty());
    const std::vector<int> ids = slots_of_type(GCO_POINT);
    ASSERT_EQ(ids.size(), 3u) << log_text_;
    // Both the placement and the other geometry would show in x: the turn would put these points
    // at x = -1, the first workspace's lie at 0 and 1, and the master point at 9.
    for (int id : ids) {
        EXPECT_GE(point_at(id)->x, 50.0);   // unmoved: read as the component itself
        EXPECT_EQ(block_.gco_data[id].header->usage, 'n');
    }
}

}  // namespace

TEST_F(DittoReadTest, ExplodedDittosFanningOutStopAtTheModelsReadLimit) {
    // Ten levels of workspaces, each placing the one below four times: read
    // exploded, the innermost point would be copied four to the tenth power
    // times. The reads stop at the model's limit, once reported.
    CatiaWriterModel m;
    // `below` is the workspace that the next level places. The model stays small, with one point,
    // 40 dittos in workspaces and 4 in the master ring; only exploding it multiplies the work.
    int below = catia_add_workspace(m, catia_points(1));
    for (int level = 0; level < 10; ++level) {
        std::vector<CatiaWriterEntity> members;
        for (int i = 0; i < 4; ++i) {
            members.push_back(catia_space_ditto(below, {1, 0, 0, 0, 1, 0, 0, 0, 1, double(i), 0, 0}));
        }
        below = catia_add_workspace(m, members);
    }
    // Each of these four places the whole tower, so a full read would make 4 times 4^10 =
    // 4,194,304 points.
    for (int i = 0; i < 4; ++i) m.entities.push_back(catia_space_ditto(below, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, double(i)}));
    run_options.offditto = 0;
    ASSERT_EQ(read_model(m), 0) << log_text_;
    EXPECT_EQ(count("the remaining exploded dittos of this model are skipped"), 1) << log_text_;
    // The exact number depends on the reader's limit, so only bounds are checked: copies made
    // before the stop are kept, and the stop comes early.
    const size_t copies = slots_of_type(GCO_POINT).size();
    EXPECT_GT(copies, 0u);
    EXPECT_LT(copies, 100000u);   // far below the 1,048,576 copies of an unbounded read
}
