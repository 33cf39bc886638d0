// The bracket models (the sample a new user translates first, and the larger
// ones of the benchmarks): every kind of entity they are meant to hold is
// read without a message, and the bracket detail reaches the JT file once,
// placed twice, with its solid, wireframe and points.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/facetted_solids.h"
#include "jt/model_jt_file_test_support.h"
#include "support/bracket_model.h"

namespace {

class BracketModelTest : public ModelJtFileTest {
protected:
    BracketModelTest() : ModelJtFileTest("bracket_model_") {}

    // Entities of the block by GCO type.
    std::map<int, int> types() const {
        std::map<int, int> out;
        for (int i = 0; i < block_.num_ents; ++i) {
            const entity_header* h = block_.gco_data[i].header;
            if (block_.gco_data[i].he_id >= 0 && h) ++out[h->entity_type];
        }
        return out;
    }
};

TEST_F(BracketModelTest, SampleHoldsEveryKindItShowsAndReadsCleanly) {
    ASSERT_EQ(read_model(sample_bracket_model()), 0) << log_text_;
    EXPECT_EQ(log_text_.find("rror"), std::string::npos) << log_text_;
    // The one warning: the model keeps no colour table of its own.
    const size_t warning = log_text_.find("Warning");
    EXPECT_EQ(warning, log_text_.find("Warning: No colour table")) << log_text_;
    EXPECT_EQ(log_text_.find("Warning", warning + 1), std::string::npos) << log_text_;
    std::map<int, int> t = types();
    EXPECT_EQ(t[GCO_DETAIL], 1);
    EXPECT_EQ(t[GCO_DITTO], 2);
    EXPECT_EQ(t[GCO_FSOL], 2);    // the plate and the bracket
    EXPECT_EQ(t[GCO_CONIC], 5);   // the fillet arc and four holes
    EXPECT_EQ(t[GCO_POINT], 8);   // four plate corners, four hole centres
    EXPECT_EQ(t[GCO_STRING], 12 + 6);   // the plate's edges and the outline's straight sides
    // The bracket is a closed solid: every edge of its facets is shared by
    // two (a loop read from the edge form ends with its first point again).
    for (int i = 0; i < block_.num_ents; ++i) {
        const entity_header* h = block_.gco_data[i].header;
        if (!h || h->entity_type != GCO_FSOL) continue;
        const fsol* s = static_cast<const fsol*>(block_.gco_data[i].entity);
        std::map<std::pair<int, int>, int> uses;
        for (int32_t f = 0; f < s->nfac; ++f) {
            const fsol_facet& facet = s->facets[f];
            ASSERT_EQ(facet.npoly, 1);
            const int32_t c = facet.polys[0];
            for (int32_t k = 0; k < c; ++k) {
                const int a = facet.polys[1 + k], b = facet.polys[1 + (k + 1) % c];
                if (a != b) ++uses[{std::min(a, b), std::max(a, b)}];
            }
        }
        for (const auto& u : uses) EXPECT_EQ(u.second, 2) << u.first.first << "-" << u.first.second;
    }
}

TEST_F(BracketModelTest, BracketIsWrittenOnceAndPlacedTwice) {
    ASSERT_EQ(read_model(sample_bracket_model()), 0) << log_text_;
    jtread::File file;
    ASSERT_EQ(write_and_read(file), "");
    // The first placement is the part itself, with its transform; each
    // further one an instance node of it.
    int parts = 0, instances = 0;
    int32_t part_id = 0;
    for (const auto& e : file.elements) {
        if (file.property(e.id, "JT_PROP_NAME") != "BRACKET") continue;
        if (e.kind == jtread::Kind::Instance)
            ++instances;
        else {
            ++parts;
            part_id = e.id;
        }
    }
    ASSERT_EQ(parts, 1);
    EXPECT_EQ(instances, 1);
    // Below the part: the solid's facets, the points, and the lines and arcs
    // (wires of the part's B-rep by default, drawn as polylines).
    std::vector<jtread::Kind> kinds;
    std::vector<int32_t> todo = {part_id};
    while (!todo.empty()) {
        const jtread::Element* e = file.element(todo.back());
        todo.pop_back();
        if (!e) continue;
        kinds.push_back(e->kind);
        todo.insert(todo.end(), e->children.begin(), e->children.end());
    }
    for (jtread::Kind k : {jtread::Kind::TriStripShape, jtread::Kind::PointShape, jtread::Kind::PolylineShape})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), k), kinds.end()) << static_cast<int>(k);
}

TEST_F(BracketModelTest, AssemblyModelHasItsDetailsAndPlacements) {
    ASSERT_EQ(read_model(bracket_assembly_model(5, 3, 4)), 0) << log_text_;
    EXPECT_EQ(log_text_.find("rror"), std::string::npos) << log_text_;
    std::map<int, int> t = types();
    EXPECT_EQ(t[GCO_DETAIL], 5);
    EXPECT_EQ(t[GCO_DITTO], 15);
    EXPECT_EQ(t[GCO_FSOL], 6);
}

}  // namespace
