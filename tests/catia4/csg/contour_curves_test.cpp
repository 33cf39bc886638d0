// Contour curve extraction: composite curves of the contour lists replaced by
// their members (each carrying the composite's source id), and every listed
// curve read into a new GCO entity, CATIA splines as joined pcurves, the
// lists rewritten to GCO ids. Models are written by the test-only writers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/brep/brep_read_test_support.h"
#include "catia4/csg/contour_curves.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/model/entity_info.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "support/catia_spline_writer.h"

namespace {

// Three cubic arcs meeting with tangent legs: one pcurve.
CatiaWriterEntity ccv_tangent_spline() {
    // The legs on either side of each joint share a direction but not a length: (1,0,0) meets
    // (2,0,0) at the first joint, and (1,1,0) meets (0.5,0.5,0) at the second. Direction alone
    // therefore has to be enough for joining. The numbers after the segments are the first and
    // last segment and the parameter range, here the whole span.
    return catia_spline_span({catia_cubic_bezier_segment({0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}),
                              catia_cubic_bezier_segment({3, 1, 0}, {5, 1, 0}, {6, 3, 1}, {7, 4, 1}),
                              catia_cubic_bezier_segment({7, 4, 1}, {7.5, 4.5, 1}, {9, 4, 0}, {10, 0, 0})},
                             1, 3, 0.0, 1.0);
}

// Two cubic arcs meeting at a corner: two pcurves (first and last segment
// numbers as given).
CatiaWriterEntity ccv_corner_spline(int first = 1, int last = 2) {
    // The first arc arrives at (13,0,0) along (1,0,-1) and the second leaves along (0,1,1), so
    // they cannot be joined. The defaults give the whole span. The tests also pass (2, 1), where
    // the first lies after the last and the span is empty, and (0, 2), which starts below segment
    // 1 and fails to read.
    return catia_spline_span({catia_cubic_bezier_segment({10, 0, 0}, {11, 0, 1}, {12, 0, 1}, {13, 0, 0}),
                              catia_cubic_bezier_segment({13, 0, 0}, {13, 1, 1}, {13, 2, 1}, {13, 3, 0})},
                             first, last, 0.0, 1.0);
}

// Holds the lists that the two routines rewrite in place, so that a test can run check() and then
// read() on the same lists. A test opens its model first, then calls lists(), because number() is
// asked for the entity numbers of the opened model.
class ContourCurvesTest : public BrepTest {
protected:
    void SetUp() override {
        BrepTest::SetUp();
        // Set after the base set-up, so that nothing done there can replace it.
        run_options.debug = 1;
    }
    // Lists of one entity number per model index, one contour per group.
    void lists(const std::vector<std::vector<int>>& contours) {
        // Starting from empty lists lets a test call this again after a read, which has replaced
        // the entity numbers with GCO ids.
        counts_.clear();
        ids_list_.clear();
        for (const std::vector<int>& c : contours) {
            counts_.push_back(static_cast<int32_t>(c.size()));
            // A negative value is taken as an entity number with its sign removed, not as a model
            // index, so a test can list an entity that the model does not have.
            for (int index : c) ids_list_.push_back(index < 0 ? -index : number(index));
        }
        // Before any expansion each curve is its own source. read() takes its source ids from
        // here, so this also serves the tests that skip check().
        sources_ = ids_list_;
    }
    int check(int32_t* changed) {
        LogCapture log;
        // The number of contours is fixed, so the counts are changed in place through a plain
        // pointer. The ids and sources are passed as vectors because a composite makes them
        // longer.
        const int r = util_chk_ccv(1, static_cast<int32_t>(counts_.size()), counts_.data(), &ids_list_, &sources_,
                                   changed, &status_);
        // The text is added to what earlier calls logged. A test that needs the messages of one
        // call clears log_ before it.
        log_ += log.text();
        return r;
    }
    int read() {
        LogCapture log;
        // The next free slot is noted before the call, so that the tests can state the expected
        // GCO ids relative to it.
        start_ = next_;
        // The call fills slots of block_ from next_ on, and ids_ maps an entity number to the last
        // GCO id made from it.
        const int r = read_contour_curves(1, static_cast<int32_t>(counts_.size()), counts_.data(), &ids_list_,
                                          &sources_, ids_.data(), &block_, &next_, &status_);
        log_ += log.text();
        return r;
    }
    bool logged(const std::string& text) const { return log_.find(text) != std::string::npos; }
    const entity_header* header(int32_t id) { return all()[id].header; }

    std::vector<int32_t> counts_, ids_list_, sources_;
    int32_t status_ = 0, start_ = 0;
    std::string log_;
};

TEST_F(ContourCurvesTest, CompositeOfThreeMembersReadsAsThreeCurvesWithItsSourceId) {
    CatiaWriterModel m;
    // The composite goes in at the returned index and its members directly after it, but the
    // contour lists the composite alone.
    const int composite = catia_add_composite(
        m, {catia_line({0, 0, 0}, {10, 0, 0}), catia_line({10, 0, 0}, {10, 5, 0}), catia_line({10, 5, 0}, {0, 0, 0})});
    ASSERT_TRUE(open_model(m));
    lists({{composite}});
    const int32_t composite_number = number(composite);
    // Neither 0 nor 1, so the checks below show that the routine really set it.
    int32_t changed = -1;
    ASSERT_EQ(check(&changed), 0) << log_;
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(counts_, std::vector<int32_t>{3});
    ASSERT_EQ(ids_list_.size(), 3u);
    EXPECT_EQ(sources_, std::vector<int32_t>(3, composite_number));
    for (int32_t member : ids_list_) {
        int32_t model = 1, entity = member, type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, fm = 0;
        ASSERT_EQ(entity_info(&model, &entity, &type, &subtype, &size, &layer, &shown, &colour, &fm), 0);
        // Type 2 is a line and type 3 a spline, as the messages checked further down show.
        EXPECT_EQ(type, 2);
        EXPECT_NE(member, composite_number);
    }
    // A second expansion finds nothing more to do.
    const std::vector<int32_t> members = ids_list_;
    changed = -1;
    ASSERT_EQ(check(&changed), 0) << log_;
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(ids_list_, members);
    EXPECT_EQ(counts_, std::vector<int32_t>{3});

    ASSERT_EQ(read(), 0) << log_;
    // Three lines take three slots in contour order: start_, start_ + 1 and start_ + 2.
    EXPECT_EQ(next_, start_ + 3);
    EXPECT_EQ(counts_, std::vector<int32_t>{3});
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t id = start_ + k;
        EXPECT_EQ(ids_list_[static_cast<size_t>(k)], id);
        // The slot refers to the composite and not to the member line it was read from.
        EXPECT_EQ(all()[id].he_id, composite_number);
        EXPECT_EQ(header(id)->entity_type, GCO_STRING);
        EXPECT_EQ(header(id)->usage, 'g');
    }
    // The composite's map entry ends at its last member.
    EXPECT_EQ(ids_[static_cast<size_t>(composite_number)], start_ + 2);
}

// A composite of a line and a spline member, listed after a plain line:
// the spline member gives its two pcurves, all three carrying the
// composite's source id.
TEST_F(ContourCurvesTest, SplineMemberOfACompositeReadsAsPcurves) {
    CatiaWriterModel m;
    m.entities = {catia_line({-1, 0, 0}, {0, 0, 0})};
    const int composite = catia_add_composite(m, {catia_line({0, 0, 0}, {10, 0, 0}), ccv_corner_spline()});
    ASSERT_TRUE(open_model(m));
    lists({{0, composite}});
    int32_t changed = -1;
    ASSERT_EQ(check(&changed), 0) << log_;
    ASSERT_EQ(changed, 1);
    // Two listed curves become three: the plain line, the member line and the member spline.
    ASSERT_EQ(counts_, std::vector<int32_t>{3});
    ASSERT_EQ(read(), 0) << log_;
    // The count now covers the entities made, 1 + 1 + 2 = 4, while the list still has three
    // entries.
    EXPECT_EQ(counts_, std::vector<int32_t>{4});
    EXPECT_EQ(next_, start_ + 4);
    const int32_t c = number(composite);
    // A split spline is listed by its last pcurve. The step from start_ + 1 to start_ + 3 is what
    // tells a caller that slot start_ + 2 belongs to the contour too.
    EXPECT_EQ(ids_list_, (std::vector<int32_t>{start_, start_ + 1, start_ + 3}));
    EXPECT_EQ(sources_, (std::vector<int32_t>{number(0), c, c}));
    const int32_t he[4] = {number(0), c, c, c};
    const int types[4] = {GCO_STRING, GCO_STRING, GCO_PCURVE, GCO_PCURVE};
    for (int32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(all()[start_ + k].he_id, he[k]);
        EXPECT_EQ(header(start_ + k)->entity_type, types[k]);
    }
    EXPECT_EQ(ids_[static_cast<size_t>(c)], start_ + 3);
    EXPECT_EQ(ids_[static_cast<size_t>(number(0))], start_);
}

TEST_F(ContourCurvesTest, ListsWithoutCompositesAreLeftAlone) {
    CatiaWriterModel m;
    m.entities = {catia_line({0, 0, 0}, {1, 0, 0}), ccv_tangent_spline()};
    ASSERT_TRUE(open_model(m));
    lists({{0}, {1}});
    // Comparing the address as well as the values shows that the vector is not rebuilt when there
    // is nothing to expand.
    const int32_t* data = ids_list_.data();
    const std::vector<int32_t> before = ids_list_;
    int32_t changed = -1;
    ASSERT_EQ(check(&changed), 0) << log_;
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(ids_list_.data(), data);
    EXPECT_EQ(ids_list_, before);
    EXPECT_EQ(counts_, (std::vector<int32_t>{1, 1}));
}

// Contour 0: a line, a tangent spline (one pcurve), a corner spline (two);
// contour 1: a spline of an empty span (dropped) and a line.
TEST_F(ContourCurvesTest, SplinesBecomePcurvesAndAnEmptySpanIsDropped) {
    CatiaWriterModel m;
    CatiaWriterEntity tangent = ccv_tangent_spline();
    // A layer of its own, to show below that the joined pcurve takes it from the spline.
    tangent.layer = 5;
    m.entities = {catia_line({0, 0, 0}, {1, 0, 0}), tangent, ccv_corner_spline(), ccv_corner_spline(2, 1),
                  catia_line({1, 0, 0}, {2, 0, 0})};
    ASSERT_TRUE(open_model(m));
    lists({{0, 1, 2}, {3, 4}});
    ASSERT_EQ(read(), 0) << log_;
    // Contour 0 gives 1 + 1 + 2 = 4 entities; contour 1 gives 0 + 1 = 1.
    EXPECT_EQ(counts_, (std::vector<int32_t>{4, 1}));
    EXPECT_EQ(next_, start_ + 5);
    // Five entries went in and four are in use after the drop. What may follow them is left open,
    // so the comparisons stop at the fourth.
    ASSERT_GE(ids_list_.size(), 4u);
    // The last pcurve of each spline; the second line moved up one place.
    EXPECT_EQ(std::vector<int32_t>(ids_list_.begin(), ids_list_.begin() + 4),
              (std::vector<int32_t>{start_, start_ + 1, start_ + 3, start_ + 4}));
    EXPECT_EQ(std::vector<int32_t>(sources_.begin(), sources_.begin() + 4),
              (std::vector<int32_t>{number(0), number(1), number(2), number(4)}));
    const int32_t he[5] = {number(0), number(1), number(2), number(2), number(4)};
    const int types[5] = {GCO_STRING, GCO_PCURVE, GCO_PCURVE, GCO_PCURVE, GCO_STRING};
    for (int32_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(all()[start_ + k].he_id, he[k]);
        EXPECT_EQ(header(start_ + k)->entity_type, types[k]);
        EXPECT_EQ(header(start_ + k)->usage, 'g');
    }
    const auto* joined = static_cast<const gco_pcurve*>(all()[start_ + 1].entity);
    // Three cubic segments joined with tangent continuity need two control points each plus two: 2
    // * 3 + 2 = 8.
    EXPECT_EQ(joined->npoints, 8);
    EXPECT_EQ(header(start_ + 1)->layer_number, 5);
    EXPECT_EQ(header(start_ + 1)->realm, 'm');
    EXPECT_EQ(ids_[static_cast<size_t>(number(2))], start_ + 3);
    // An entity that was read but gave no curve is marked with -1 in the map.
    EXPECT_EQ(ids_[static_cast<size_t>(number(3))], -1);
}

TEST_F(ContourCurvesTest, FeatureDebugLevelListsTheContourAndEachCurve) {
    CatiaWriterModel m;
    m.entities = {catia_line({0, 0, 0}, {1, 0, 0}), ccv_tangent_spline()};
    ASSERT_TRUE(open_model(m));
    lists({{0, 1}});
    run_options.debug_level = KW_FEATURE_DEBUG_LEVEL;
    ASSERT_EQ(read(), 0) << log_;
    // Both lines show the same entity numbers because no composite was expanded. They are printed
    // before the list is rewritten to GCO ids.
    const std::string listed = " " + std::to_string(number(0)) + " " + std::to_string(number(1)) + " \n";
    EXPECT_TRUE(logged("<FEAT> : Contour curves " + listed)) << log_;
    EXPECT_TRUE(logged("<FEAT> : Original ids   " + listed)) << log_;
    EXPECT_TRUE(logged("<FEAT> : contour curve catia id " + std::to_string(number(0)) + " type 2 - gco id " +
                       std::to_string(start_) + "\n"))
        << log_;
    EXPECT_TRUE(logged("<FEAT> : contour curve catia id " + std::to_string(number(1)) + " type 3 - gco id " +
                       std::to_string(start_ + 1) + "\n"))
        << log_;

    for (int level : {0, 20}) {
        SCOPED_TRACE(level);
        log_.clear();
        // The first read left GCO ids in the lists, so they are built again before the next one.
        lists({{0, 1}});
        run_options.debug_level = level;
        ASSERT_EQ(read(), 0) << log_;
        EXPECT_FALSE(logged("<FEAT>")) << log_;
    }
}

TEST_F(ContourCurvesTest, UnknownEntityIsReportedByBothRoutines) {
    CatiaWriterModel m;
    m.entities = {catia_line({0, 0, 0}, {1, 0, 0})};
    ASSERT_TRUE(open_model(m));
    // Entity number 1048576, far beyond a model this small.
    const int32_t missing = 1 << 20;
    lists({{0, -missing}});
    int32_t changed = -1;
    EXPECT_EQ(check(&changed), -1);
    EXPECT_NE(status_, 0);
    EXPECT_TRUE(logged("Contour curve processing read error " + std::to_string(status_) + "\n")) << log_;
    // A failed check leaves the numbers as they were, which lets read() run on the same lists
    // below.
    EXPECT_EQ(ids_list_, (std::vector<int32_t>{number(0), missing}));

    log_.clear();
    EXPECT_EQ(read(), -1);
    EXPECT_NE(status_, 0);
    EXPECT_TRUE(logged("ERROR  : in contour curve processing " + std::to_string(status_) + "  curve " +
                       std::to_string(missing) + "\n"))
        << log_;
    // The line before it is read and stays; the failing entry keeps its number.
    EXPECT_EQ(next_, start_ + 1);
    EXPECT_EQ(ids_list_, (std::vector<int32_t>{start_, missing}));
}

TEST_F(ContourCurvesTest, DamagedSplineIsReportedAsAFailedRead) {
    CatiaWriterModel m;
    // Segment 0 does not exist, so this is an error. The empty span (2, 1) is different: it is
    // dropped and the read succeeds.
    m.entities = {ccv_corner_spline(0, 2)};
    ASSERT_TRUE(open_model(m));
    lists({{0}});
    EXPECT_EQ(read(), -1);
    EXPECT_EQ(status_, -1);
    EXPECT_TRUE(logged("ERROR  : in contour curve read - catia id " + std::to_string(number(0)) + " type 3\n")) << log_;
    // The failed spline takes no slot.
    EXPECT_EQ(next_, start_);
}

// A composite that states three members but chains two: the missing member
// would leave a hole in the contour, so the expansion fails and the lists
// stay as they were.
TEST_F(ContourCurvesTest, CompositeMissingAMemberIsRefused) {
    CatiaWriterModel m;
    const int composite =
        catia_add_composite(m, {catia_line({0, 0, 0}, {10, 0, 0}), catia_line({10, 0, 0}, {10, 5, 0})});
    // Overwrites the composite's own entry: the same two members, at the indices after it, but a
    // stated count of three.
    m.entities[static_cast<size_t>(composite)] = catia_composite_curve({composite + 1, composite + 2}, 3);
    ASSERT_TRUE(open_model(m));
    lists({{composite}});
    const std::vector<int32_t> before = ids_list_;
    int32_t changed = -1;
    EXPECT_EQ(check(&changed), -1);
    // Written on failure too, so a caller does not take the lists as expanded.
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(status_, 1998);
    EXPECT_TRUE(logged("Contour curve processing error\n")) << log_;
    EXPECT_EQ(ids_list_, before);
    EXPECT_EQ(sources_, before);
    EXPECT_EQ(counts_, std::vector<int32_t>{1});
}

TEST_F(ContourCurvesTest, CountsBeyondTheListsAreRefused) {
    CatiaWriterModel m;
    m.entities = {catia_line({0, 0, 0}, {1, 0, 0})};
    ASSERT_TRUE(open_model(m));
    // The first case claims two curves from a list of one. The second adds up to 1, the true
    // length, so comparing the sum is not enough and a negative count has to be refused by itself.
    for (const std::vector<int32_t>& counts : {std::vector<int32_t>{2}, std::vector<int32_t>{-1, 2}}) {
        lists({{0}});
        counts_ = counts;
        int32_t changed = -1;
        EXPECT_EQ(check(&changed), -1);
        EXPECT_EQ(read(), -1);
        EXPECT_EQ(status_, -1);
        EXPECT_TRUE(logged("Error: contour curve lists do not match their counts\n")) << log_;
        // The counts are checked before the first curve is read, so no slot is used.
        EXPECT_EQ(next_, start_);
        EXPECT_EQ(ids_list_, std::vector<int32_t>{number(0)});
    }
}

}  // namespace
