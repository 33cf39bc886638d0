// Isolated (facetted) solids: single and multi-body solids into one fsol per
// body with facets and colours; damaged bodies refused without leaving
// entities behind.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/brep/brep_read_test_support.h"
#include "catia4/brep/brep_readers.h"
#include "catia4/elements/colours.h"
#include "catia4/model/codecs.h"
#include "catia4/model/isolated_bodies.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/facetted_solids.h"
#include "gco/well_known_attributes.h"

namespace {

using Points = std::vector<std::array<double, 3>>;
using Edges = std::vector<std::array<int, 2>>;

// A tetrahedron shifted by dx: four triangles, each one facet whose loop
// lists three edges and a spare entry.
struct Body {
    Points points;
    std::vector<CatiaWriterFace> faces;
    // Each edge holds two point numbers counted from 1, so {1, 2} joins points[0] and points[1].
    Edges edges;
};

// Loop entries are edge numbers counted from 1, and the trailing 0 is the spare. The first loop, 3
// 2 1, runs through edges {3, 1}, {2, 3} and {1, 2}, the triangle of points 1, 2 and 3. Over the
// four loops each of the six edges occurs twice, as a closed solid needs. All facets carry the
// same normal (0, 0, 1), so the tests can't rely on it matching the geometry.
Body tetrahedron(double dx, int colour_word = 0) {
    Body b;
    b.points = {{dx, 0, 0}, {dx + 1, 0, 0}, {dx, 1, 0}, {dx, 0, 1}};
    b.edges = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    const std::vector<std::vector<int>> loops = {{3, 2, 1, 0}, {1, 5, 4, 0}, {2, 6, 5, 0}, {3, 4, 6, 0}};
    for (const auto& l : loops) b.faces.push_back({colour_word, {CatiaWriterFacet{{0, 0, 1}, {l}}}});
    return b;
}

// The default of -1 is for undamaged bodies. A test passes another number to make a stated count
// disagree with the points, faces and edges supplied.
CatiaWriterSubRecord body_record(const Body& b, std::array<int, 3> counts = {-1, -1, -1}) {
    return catia_facetted_body(b.points, b.faces, b.edges, counts);
}

class IsolatedSolidTest : public BrepTest {
protected:
    void SetUp() override {
        BrepTest::SetUp();
        // run_options is global, so values set by one test would carry into the next unless
        // TearDown puts them back.
        saved_cnode_ = run_options.cnode;
        saved_mprops_ = run_options.mprops;
    }
    void TearDown() override {
        run_options.cnode = saved_cnode_;
        run_options.mprops = saved_mprops_;
        BrepTest::TearDown();
    }
    int read(int index) {
        // Entities go in from slot 1 on, and the reader advances next_ by one for each it adds. A
        // successful read of n bodies from a fresh block therefore ends with next_ at n + 1.
        if (next_ == 0) next_ = 1;
        LogCapture log;
        const int r = RD_isol_CATIA(1, number(index), slots_, ids_.data(), &next_);
        // The text is kept in a member because the capture ends with this function, while the
        // callers search the log afterwards.
        log_ = log.text();
        return r;
    }
    // The cast is unchecked, so assert that the slot's type is GCO_FSOL before calling this.
    const fsol* fsol_at(int32_t id) { return static_cast<const fsol*>(all()[id].entity); }
    int32_t colour_of(int32_t id) {
        int32_t a = 0, b = 0;
        // -1 stands both for a missing colour and for one whose first value isn't 100. The &&
        // matters, as a is only meaningful after a successful lookup.
        return get_colour_attribute(all(), id, &a, &b) == 0 && a == 100 ? b : -1;
    }
    std::string log_;
    int32_t saved_cnode_ = 0, saved_mprops_ = 0;
};

// The index is replaced in place by its mapped colour. Expected values go through the same
// mapping, so the tests check that the right index reaches the solid, not what the colour table
// contains.
int32_t rgb_of(int index) {
    int32_t c = index;
    map_colour_index(1, &c);
    return c;
}

TEST_F(IsolatedSolidTest, SingleBodyBecomesOneFsolWithColourAndTag) {
    CatiaWriterModel m;
    const Body t = tetrahedron(0);
    m.entities = {catia_facetted_solid(t.points, t.faces, t.edges)};
    m.entities[0].colour = 7;
    catia_set_identifier(m.entities[0], "TETRA");
    ASSERT_TRUE(open_model(m));
    run_options.cnode = 51095;
    ASSERT_EQ(read(0), 0) << log_;
    ASSERT_EQ(next_, 2);
    ASSERT_EQ(slot_entity_type(all(), 1), GCO_FSOL);
    // The link is checked both ways: ids_ leads from the CATIA entity to its slot, he_id from the
    // slot back to the entity.
    EXPECT_EQ(ids_[number(0)], 1);
    EXPECT_EQ(all()[1].he_id, number(0));
    EXPECT_EQ(fsol_at(1)->npts, 4);
    EXPECT_EQ(fsol_at(1)->nfac, 4);
    EXPECT_EQ(colour_of(1), rgb_of(7));
    char tag[16] = {0};
    ASSERT_EQ(get_tag_attribute(all(), 1, tag, sizeof tag), 0);
    EXPECT_STREQ(tag, "TETRA");
    EXPECT_NE(log_.find("solid catia id"), std::string::npos) << log_;
}

TEST_F(IsolatedSolidTest, MultiBodySolidGivesOneFsolPerValidBodyAllOneColour) {
    CatiaWriterModel m;
    const Body a = tetrahedron(0), b = tetrahedron(5), c = tetrahedron(10);
    CatiaWriterEntity e = catia_facetted_solid(a.points, a.faces, a.edges);
    // The colour is set once on the entity, and each of the three resulting solids must carry it.
    e.colour = 12;
    // A body of three vertices is no body: skipped.
    e.subrecords.push_back(body_record(b, {3, -1, -1}));
    e.subrecords.push_back(body_record(b));
    e.continuations = {{body_record(c)}};
    m.entities = {e};
    ASSERT_TRUE(open_model(m));
    // Status starts at -1 so that a call that never sets it can't pass as success.
    int32_t model = 1, jent = number(0), bodies = 0, status = -1;
    count_isol_bodies(&model, &jent, &bodies, &status);
    EXPECT_EQ(status, 0);
    // Four body records go in, spread over the entity, its subrecords and a continuation; the one
    // stating three vertices isn't counted.
    EXPECT_EQ(bodies, 3);
    run_options.mprops = 1;
    ASSERT_EQ(read(0), 0) << log_;
    ASSERT_EQ(next_, 4);
    for (int32_t id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        ASSERT_EQ(slot_entity_type(all(), id), GCO_FSOL);
        EXPECT_EQ(fsol_at(id)->npts, 4);
        EXPECT_EQ(fsol_at(id)->nfac, 4);
        EXPECT_EQ(all()[id].he_id, number(0));
        EXPECT_EQ(colour_of(id), rgb_of(12));
    }
    // The bodies keep their own points: the third is the one shifted by 10.
    EXPECT_DOUBLE_EQ(fsol_at(3)->points[0][0], 10.0);
    EXPECT_EQ(ids_[number(0)], 3);   // the last body wins
    EXPECT_NE(log_.find("multi-body solid catia id"), std::string::npos) << log_;
    EXPECT_NE(log_.find("as consists of more than 1 Body"), std::string::npos);
}

TEST_F(IsolatedSolidTest, RepackedBodyCountsLoopsPerFacet) {
    CatiaWriterModel m;
    Body a = tetrahedron(0), b = tetrahedron(1);
    // Body 2 has one facet of two loops, with 3 and 4 entries (each entry
    // a count and its edge numbers).
    const std::vector<int> entry = {1, 2, 0};
    // Each entry is stored as its count and three numbers, 4 values, so the first loop's 3 entries
    // make 12 values.
    b.faces = {{0, {CatiaWriterFacet{{0, 0, 1}, {entry, entry, entry}}, CatiaWriterFacet{{0, 0, 1}, {entry, entry, entry, entry}}}}};
    CatiaWriterEntity e = catia_facetted_solid(a.points, a.faces, a.edges);
    e.subrecords.push_back(body_record(b));
    m.entities = {e};
    ASSERT_TRUE(open_model(m));
    std::vector<XmatCell> x;
    int32_t cells = 0, status = -1, words = 0;
    get_isol_body_size(1, number(0), 2, &words, &status);
    ASSERT_EQ(status, 0);
    // 10 + 6 V words, no facet lengths in the face headers, 2 per edge-table unit (5 for E = 6).
    EXPECT_EQ(words, 10 + 24 + 10);
    read_isol_body_data(1, number(0), 2, &cells, x, &status);
    ASSERT_EQ(status, 0);
    // The pointers taken from x hold only until the next read into it, which may reallocate the
    // vector.
    const unsigned char* w = x[0].bytes;
    EXPECT_EQ(static_cast<int16_t>(load_be16(w + 6)), 2);   // the total loop count
    const unsigned char* loop1 = x[1 + 12].bytes;           // after word 0 and the vertices
    // The first loop's entry count is stored negated and the second's positive, hence the signed
    // casts.
    EXPECT_EQ(static_cast<int16_t>(load_be16(loop1 + 2)), -3);
    // The second loop follows its header, normal and 12 values (3 cells).
    const unsigned char* loop2 = x[1 + 12 + 4 + 3].bytes;
    EXPECT_EQ(static_cast<int16_t>(load_be16(loop2 + 2)), 4);
    read_isol_body_data(1, number(0), 3, &cells, x, &status);
    EXPECT_EQ(status, 4002);                                 // the chain ends first
}

// Damaged bodies: nothing stays in the block, the count is as it was.
TEST_F(IsolatedSolidTest, DamagedBodiesLeaveTheBlockAsItWas) {
    // Each damage function appends a bad second body to a good first one, so the cases show that
    // one bad body refuses the whole entity, unlike the three-vertex body, which is merely
    // skipped.
    struct Case {
        const char* what;
        const char* message;
        void (*damage)(CatiaWriterEntity&);
    };
    const Case cases[] = {
        {"entry stream longer than the body", "Error: multi-body isolated solid data is invalid",
         [](CatiaWriterEntity& e) {
             Body b = tetrahedron(3);
             // Only the stated count grows; the loops supplied stay as they were.
             b.faces.back().facets[0].loop_count = 30000;
             e.subrecords.push_back(body_record(b));
         }},
        {"edge number beyond the edge table", "Error: isolated solid data read - catia id",
         [](CatiaWriterEntity& e) {
             Body b = tetrahedron(3);
             // The edge table has six entries, so 90 points past its end.
             b.faces[1].facets[0].loops = {{1, 90, 4, 0}};
             e.subrecords.push_back(body_record(b));
         }},
        {"edge naming a point that is not there", "Error: isolated solid data read - catia id",
         [](CatiaWriterEntity& e) {
             Body b = tetrahedron(3);
             // This is edge 5, used by the second and third facets; the body has only four points.
             b.edges[4] = {2, 40};
             e.subrecords.push_back(body_record(b));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_model_state();
        CatiaWriterModel m;
        const Body a = tetrahedron(0);
        CatiaWriterEntity e = catia_facetted_solid(a.points, a.faces, a.edges);
        c.damage(e);
        m.entities = {e};
        ASSERT_TRUE(open_model(m));
        EXPECT_EQ(read(0), -1);
        EXPECT_NE(log_.find(c.message), std::string::npos) << log_;
        EXPECT_EQ(next_, 1);
        EXPECT_EQ(ids_[number(0)], -1);
        // Slot 1 is where the good first body would have gone, so it must be empty again too.
        EXPECT_EQ(all()[1].header, nullptr);
    }
}

TEST_F(IsolatedSolidTest, SingleBodyWithCountsBeyondItsRecordIsRefused) {
    // A stated count of three vertices is an error here, where no other body remains to be read.
    for (const std::array<int, 3> counts : {std::array<int, 3>{4000, -1, -1}, std::array<int, 3>{-1, 9000, -1},
                                            std::array<int, 3>{3, -1, -1}}) {
        reset_model_state();
        CatiaWriterModel m;
        const Body a = tetrahedron(0);
        m.entities = {catia_facetted_solid(a.points, a.faces, a.edges, counts)};
        ASSERT_TRUE(open_model(m));
        EXPECT_EQ(read(0), -1);
        EXPECT_EQ(next_, 1);
        EXPECT_EQ(ids_[number(0)], -1);
    }
}

TEST_F(IsolatedSolidTest, NotANumberPointsAreRefused) {
    CatiaWriterModel m;
    Body a = tetrahedron(0);
    // Comparisons such as x > limit are false for NaN, so a plain range test would let this
    // coordinate through.
    a.points[2][1] = std::numeric_limits<double>::quiet_NaN();
    m.entities = {catia_facetted_solid(a.points, a.faces, a.edges)};
    ASSERT_TRUE(open_model(m));
    EXPECT_EQ(read(0), -1);
    EXPECT_EQ(next_, 1);
    EXPECT_EQ(ids_[number(0)], -1);
}

}  // namespace
