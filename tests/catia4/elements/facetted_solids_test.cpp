// Facetted solids: the point-number form into a GCO fsol, the edge form
// (extracted from written models) rewritten into point loops, facet
// colours, and data that runs out or does not match.
#include <gtest/gtest.h>

#include "catia4/elements/colours.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/elements/facetted_solids.h"
#include "catia4/model/repacked_data.h"
#include "element_test_support.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/facetted_solids.h"

namespace {

// Reads facetted solids in two forms and compares the facets of the resulting fsol. The
// point-number form is built cell by cell and goes straight to dr_cat_fsol, while the edge form is
// written as a model, opened, extracted and passed to dr_cat_ent by read_edge_form. In both cases
// the solid ends up in object_, which TearDown frees. Facet loops lie in one flat array, each as a
// count followed by that many point indices from 0, and loops_of copies them out with their
// counts. Facet colours are gathered only if run_options.facet_colour is set before the model is
// read.
std::vector<int32_t> loops_of(const fsol* s, int j) {
    const fsol_facet& f = s->facets[j];
    std::vector<int32_t> out;
    size_t at = 0;
    for (int32_t l = 0; l < f.npoly; ++l) {
        const int32_t c = f.polys[at];
        out.insert(out.end(), f.polys + at, f.polys + at + c + 1);
        at += static_cast<size_t>(c) + 1;
    }
    return out;
}

// Tetrahedron in point-number form: 4 points, 4 facets of one loop each;
// the second facet's loop count is stored as -1.
TestCells tetrahedron(int facets = 4) {
    TestCells t;
    // Cell 0 holds the point and facet counts, and cells 1 to 12 the coordinates. Each facet then
    // takes five cells: loop count, three for the normal, and one with the point count and three
    // point numbers. Four facets make 33 cells.
    t.add_words(4, 4);
    t.add({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
    const int loops[4][3] = {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}};
    for (int f = 0; f < facets; ++f) {
        t.add_words(f == 1 ? -1 : 1);
        t.add({0, 0, f == 0 ? -1.0 : 1.0});
        t.add_words(3, loops[f][0], loops[f][1], loops[f][2]);
    }
    return t;
}

class FacettedSolid : public ElementTest {
protected:
    void TearDown() override {
        free_facet_colour_buffer();
        fsol* s = static_cast<fsol*>(object_);
        // object_ is still null after a refused read, so free_fsol is also reached with a null
        // pointer.
        free_fsol(&s);
        ElementTest::TearDown();
    }
    // Extracts the solid of the written model and reads it through the
    // element dispatcher as type 117; the dispatcher's result.
    int read_edge_form(const CatiaWriterModel& m) {
        CatiaWriterLayout layout;
        // The results -99, -98 and -97 tell a failure to open, size or extract the model from the
        // dispatcher's own -1.
        if (open_written(m, &layout) != 0) return -99;
        int32_t jent = layout.entity_numbers[0], lmat = 0, ier = 0;
        // The size in cells has to be known first, because dr_cat_data fills an array the caller
        // provides.
        cirsiz(0, &jent, &lmat, &ier);
        if (ier != 0) return -98;
        cells_.assign(static_cast<size_t>(lmat), XmatCell{});
        dr_cat_data(0, &jent, &lmat, cells_.data(), &ier);
        if (ier != 0) return -97;
        gco_data slot{};
        const int r = dr_cat_ent(0, jent, cells_.data(), lmat, 117, 0, 3, 'n', &slot);
        if (r == 0) {
            EXPECT_EQ(slot.header->entity_type, GCO_FSOL);
            // The solid now belongs to the fixture and only the header is freed here. A second
            // successful read in one test would overwrite object_ and lose the first solid.
            object_ = slot.entity;
            free_entity_header(&slot.header);
        }
        return r;
    }
    fsol* solid() { return static_cast<fsol*>(object_); }
    void* object_ = nullptr;
    std::vector<XmatCell> cells_;
};

TEST_F(FacettedSolid, TetrahedronInPointNumberForm) {
    TestCells t = tetrahedron();
    ASSERT_EQ(dr_cat_fsol(0, t.data(), t.size(), &object_), 0);
    ASSERT_EQ(solid()->npts, 4);
    ASSERT_EQ(solid()->nfac, 4);
    EXPECT_EQ(solid()->points[3][2], 1.0);
    EXPECT_EQ(solid()->facets[0].normal[2], -1.0);
    // Stored point numbers count from 1 and those in the solid from 0, so 1, 3, 2 becomes 0, 2, 1
    // behind its count of 3.
    EXPECT_EQ(loops_of(solid(), 0), std::vector<int32_t>({3, 0, 2, 1}));
    EXPECT_EQ(solid()->facets[1].npoly, 1);   // stored as -1
    EXPECT_EQ(loops_of(solid(), 3), std::vector<int32_t>({3, 2, 0, 3}));
    EXPECT_EQ(solid()->facets[2].colour, FSOL_NO_COLOUR);
}

TEST_F(FacettedSolid, DataThatEndsOrNamesNoPointIsRefused) {
    TestCells short_data = tetrahedron(3);
    // Word 1 is the facet count: four facets are announced, but the cells end after the third.
    short_data.set_word(1, 4);
    EXPECT_EQ(dr_cat_fsol(0, short_data.data(), short_data.size(), &object_), -1);
    EXPECT_EQ(object_, nullptr);
    TestCells bad_point = tetrahedron();
    // Cell 17 is the first facet's loop cell, after the header, 12 coordinates, the loop count and
    // the normal. Its word 2 is the second point number.
    bad_point.set_word(4 * (1 + 12 + 4) + 2, 5);   // point 5 of 4 in the first loop
    EXPECT_EQ(dr_cat_fsol(0, bad_point.data(), bad_point.size(), &object_), -1);
    TestCells too_many_points = tetrahedron();
    // 400 points would need 1200 coordinate cells, and the array has 33 in total.
    too_many_points.set_word(0, 400);
    EXPECT_EQ(dr_cat_fsol(0, too_many_points.data(), too_many_points.size(), &object_), -1);
    EXPECT_EQ(object_, nullptr);
}

// A solid with a triangle whose edges (1, 2), (3, 2), (3, 1) run in mixed
// directions, and a quad face of two facets.
CatiaWriterModel edge_form_model(int colour_word = 0) {
    CatiaWriterFacet tri;
    tri.normal = {0, 0, 1};
    // Loops name edges by number from 1, followed by a 0.
    tri.loops = {{1, 2, 3, 0}};
    CatiaWriterFacet second;
    second.normal = {0, 0, 1};
    second.loops = {{3, 5, 4, 0}};
    CatiaWriterModel m;
    m.entities = {catia_facetted_solid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                                       {{colour_word, {tri}}, {0, {second, second}}},
                                       {{1, 2}, {3, 2}, {3, 1}, {2, 4}, {4, 3}, {1, 4}})};
    return m;
}

TEST_F(FacettedSolid, EdgeFormBecomesPointLoops) {
    ASSERT_EQ(read_edge_form(edge_form_model()), 0);
    ASSERT_EQ(solid()->npts, 4);
    ASSERT_EQ(solid()->nfac, 3);
    // Edges 1 and 2 share point 2, so the loop starts at the other end of edge 1 and runs 1, 2, 3,
    // 1. Three edges give four points, with the first repeated at the end.
    EXPECT_EQ(loops_of(solid(), 0), std::vector<int32_t>({4, 0, 1, 2, 0}));
    // Edges (3, 1), (4, 3), (2, 4): from 1 through 3 and 4 to 2.
    EXPECT_EQ(loops_of(solid(), 1), std::vector<int32_t>({4, 0, 2, 3, 1}));
    EXPECT_EQ(solid()->facets[2].npoly, 1);
}

TEST_F(FacettedSolid, EdgesWithoutACommonPointAreReported) {
    CatiaWriterModel m = edge_form_model();
    // First loop (1, 2) then (4, 3): no common point.
    m.entities[0] = catia_facetted_solid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                                         {{0, {CatiaWriterFacet{{0, 0, 1}, {{1, 5, 3, 0}}}}}},
                                         {{1, 2}, {3, 2}, {3, 1}, {2, 4}, {4, 3}, {1, 4}});
    LogCapture log;
    EXPECT_EQ(read_edge_form(m), -1);
    // The message lists the ends of both edges in stored order, hence 4 3 for edge 5.
    EXPECT_NE(log.text().find("Error: Facet edges do not match, pts 1 2 4 3\n"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Error: in reading fsol data\n"), std::string::npos);
}

TEST_F(FacettedSolid, EdgeNumbersAndChainsOutsideTheDataAreRefused) {
    const std::vector<std::array<double, 3>> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const std::vector<std::array<int, 2>> edges = {{1, 2}, {3, 2}, {3, 1}, {2, 4}, {4, 3}, {1, 4}};
    // Edge 90 does not exist among six. The loop of long_facet is the one that reads well in
    // edge_form_model, so its refusal must come from the values after the loops.
    CatiaWriterFacet far_edge{{0, 0, 1}, {{1, 2, 90, 0}}};
    CatiaWriterFacet long_facet{{0, 0, 1}, {{1, 2, 3, 0}}, -1, 40};
    for (const CatiaWriterFacet& f : {far_edge, long_facet}) {
        CatiaWriterModel m;
        m.entities = {catia_facetted_solid(points, {{0, {f}}}, edges)};
        // A result of -1 rather than -97 to -99 shows that the extraction went through and the
        // dispatcher refused the data.
        EXPECT_EQ(read_edge_form(m), -1);
        reset_model_state();
    }
}

TEST_F(FacettedSolid, FacetColoursFromTheExtraction) {
    run_options.facet_colour = 1;
    ASSERT_EQ(read_edge_form(edge_form_model(0x8000 | 4)), 0);
    // Colour word 4 leads to index 5, one higher. The expected value is passed through
    // map_colour_index too, so the test does not depend on which colour that index has.
    int32_t index5 = 5;
    map_colour_index(0, &index5);
    // Face of colour word 4: byte 5 for its facet; the face without a
    // colour gives its two facets no colour.
    EXPECT_EQ(solid()->facets[0].colour, index5);
    EXPECT_EQ(solid()->facets[1].colour, FSOL_NO_COLOUR);
    EXPECT_EQ(solid()->facets[2].colour, FSOL_NO_COLOUR);
    EXPECT_EQ(get_facet_colour_buffer(), nullptr);   // taken and freed
}

TEST_F(FacettedSolid, FurtherFacetsOfAColouredFaceAreMarked) {
    run_options.facet_colour = 1;
    CatiaWriterModel m = edge_form_model();
    CatiaWriterFacet second{{0, 0, 1}, {{3, 5, 4, 0}}};
    m.entities[0] = catia_facetted_solid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                                         {{0x8000 | 5, {second, second}}},
                                         {{1, 2}, {3, 2}, {3, 1}, {2, 4}, {4, 3}, {1, 4}});
    ASSERT_EQ(read_edge_form(m), 0);
    int32_t index6 = 6;
    map_colour_index(0, &index6);
    EXPECT_EQ(solid()->facets[0].colour, index6);
    // Both facets have the same loop, so only their place in the face differs. The added bit lies
    // above the 24 bits of an RGB value and leaves the colour readable.
    EXPECT_EQ(solid()->facets[1].colour, index6 + 0x2000000);
}

TEST_F(FacettedSolid, WithoutFacetColourNothingIsCollected) {
    // This is the model that gives a colour when the option is set. The test relies on
    // facet_colour being off when it starts.
    ASSERT_EQ(read_edge_form(edge_form_model(0x8000 | 4)), 0);
    EXPECT_EQ(solid()->facets[0].colour, FSOL_NO_COLOUR);
    EXPECT_EQ(get_facet_colour_buffer(), nullptr);
}

}  // namespace
