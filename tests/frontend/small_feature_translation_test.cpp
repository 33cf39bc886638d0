// The small-feature fix through the program: a model of a prism whose top
// side is broken by an edge 0.0005 long and an edge 0.001 long (each making
// a sliver side face of that width with its short top and bottom edges) and
// by a notch whose opening is 0.0005 wide (a spike in the top and the
// bottom face), translated into kernel bodies with tolerant modelling and
// the small-feature fix (pstolmodel, ps_fix_small): the run reports the
// short edges, the sliver faces and the spikes removed and writes a JT file
// that reads back.
// The same solid read in this process: the fixes one by one, as the fix
// loop hands them out, each leave the solid's links whole; and built as a
// kernel body with those options, Open CASCADE's BRepCheck_Analyzer finds it
// valid and its area differs from the prism's by less than the area of the
// slivers removed.
#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/read/read_test_support.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "blockops/solid_blocks.h"
#include "geometry/brep_link_check.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_topology.h"
#include "repair/small_features/edge_spikes.h"
#include "repair/small_features/small_edges.h"
#include "repair/solid_tolerances.h"
#include "support/program_translation.h"
#include "support/test_progress_file.h"

#include "frontend/config/config_test_support.h"
#include "frontend/kernel_body_read_test.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"
#include "support/catia_small_feature_models.h"
#include "support/jt_reader.h"
#include "support/topology_invariants.h"

namespace {

size_t count_matches(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), re),
                                             std::sregex_iterator()));
}

// The model read in this process.
class SmallFeatureBodies : public KernelBodyReadTest {
protected:
    void TearDown() override {
        progress_.close();
        KernelBodyReadTest::TearDown();
    }
    int32_t the_solid() {
        int32_t solid = -1, count = 0;
        for (int32_t i = 0; i < block_.num_ents; ++i)
            if (slot_entity_type(block_.gco_data, i) == GCO_BREP) {
                solid = i;
                ++count;
            }
        return count == 1 ? solid : -1;
    }
    std::vector<int32_t> faces_of(int32_t solid) {
        const auto* brep = static_cast<const gco_brep*>(block_.gco_data[solid].entity);
        return std::vector<int32_t>(brep->faceid, brep->faceid + brep->nfaces[0]);
    }
    bool row(int32_t id, int key, double* value) {
        int index = -1, n = 1;
        return find_attribute_by_key(block_.gco_data, id, key, &index) == 0 &&
               get_attribute_doubles(block_.gco_data, id, index, &n, value) == 0 && n == 1;
    }
    // Whether the sliver fix works on the model's solid in slot 0 of a copy
    // of it, where the body builder's copy (copy_brep_block) puts every
    // solid it builds.
    bool sliver_fix_takes_slot_zero() {
        if (read_model(catia_small_feature_prism_model()) != 0) return false;
        const int32_t solid = the_solid();
        gco_block copy{nullptr, 0, 0, 1};
        if (solid < 0 || copy_brep_block(block_.gco_data, block_.num_ents, solid, &copy) != 0) return false;
        const double x = 0.0025 / run_unit_scale();
        bool fixed = false;
        if (check_viewer_tols(&copy, 0, x, x, x) == 0) {
            const auto* brep = static_cast<const gco_brep*>(copy.gco_data[0].entity);
            for (int32_t k = 0; k < brep->nfaces[0] && !fixed; ++k) {
                const int32_t f = brep->faceid[k];
                int index = -1, n = 1;
                double width = 1;
                if (find_attribute_by_key(copy.gco_data, f, 5025, &index) == 0 &&
                    get_attribute_doubles(copy.gco_data, f, index, &n, &width) == 0 && width < x) {
                    fixed = fix_sliver_face(&copy, 0, f, x) == 0;
                    break;
                }
            }
        }
        free_gco_block(&copy);
        return fixed;
    }
    TestProgressFile progress_;
};

// The body builder's copy holds the solid in slot 0: the sliver fix must
// take it there (it once refused id 0 as no entity, so no run removed a
// sliver).
TEST_F(SmallFeatureBodies, TheSliverFixTakesTheSolidInSlotZeroOfTheBuildersCopy) {
    EXPECT_TRUE(sliver_fix_takes_slot_zero());
}

TEST_F(SmallFeatureBodies, TheRunReportsTheShortEdgesSliverFacesAndSpikesRemoved) {
    const std::string dir = config_test::test_directory();
    std::string log;
    ASSERT_NO_FATAL_FAILURE(translate_model_in(dir, "small_features.model", catia_small_feature_prism_model(),
                                               {"pstolmodel", "ps_fix_small", "info"}, &log));
    // Two short edges of each tiny edge (at the bottom and the top), then
    // the two sliver sides.
    EXPECT_EQ(count_matches(log, "#AMSG00 Solid [0-9]+ Face [0-9]+ Small Edge REMOVED\n"), 4u) << log;
    EXPECT_EQ(count_matches(log, "#AMSG00 Solid [0-9]+ Sliver Face [0-9]+ REMOVED\n"), 2u) << log;
    EXPECT_EQ(count_matches(log, "#AMSG00 Solid [0-9]+ Face [0-9]+ Edge [0-9]+ Edge Spike FIXED\n"), 2u) << log;
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error in analysis for solid"), std::string::npos) << log;
    EXPECT_EQ(log.find("not written"), std::string::npos) << log;
    jtread::File f;
    EXPECT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
}

// The fixes the loop makes, one at a time in its order (the short edges from
// their first face, the slivers, the spikes, the solid analysed again
// between the kinds), each followed by the link check and the topology
// invariants.
TEST_F(SmallFeatureBodies, EveryFixLeavesTheSolidsLinksWhole) {
    ASSERT_EQ(read_model(catia_small_feature_prism_model()), 0) << log_text_;
    const int32_t solid = the_solid();
    ASSERT_GE(solid, 0) << log_text_;
    ASSERT_EQ(faces_of(solid).size(), 2u + 11u);
    const double x = 0.0025 / run_unit_scale();
    ASSERT_EQ(check_viewer_tols(&block_, solid, x, x, x), 0);
    int edges_removed = 0, slivers_removed = 0;
    for (int32_t f : faces_of(solid)) {
        const auto* face = slot_object<gco_face>(block_.gco_data, f, GCO_FACE);
        if (face == nullptr) continue;
        for (int k = 0; k < face->nedges[0]; ++k) {
            const int32_t e = face->edgeptr[k];
            const auto* edge = e > 0 ? slot_object<gco_edge>(block_.gco_data, e, GCO_EDGE) : nullptr;
            double length = 0;
            if (edge == nullptr || edge->faceid[0] != f || !row(e, 5010, &length) || !(length < x)) continue;
            ASSERT_EQ(remove_small_edge(&block_, e, x), 0) << "edge " << e;
            ++edges_removed;
            EXPECT_EQ(check_brep_solid(&block_, solid), 0) << "after edge " << e;
            EXPECT_EQ(join_violations(solid_topology_violations(&block_, solid)), "") << "after edge " << e;
            face = slot_object<gco_face>(block_.gco_data, f, GCO_FACE);
            if (face == nullptr) break;
            --k;
        }
    }
    EXPECT_EQ(edges_removed, 4);
    ASSERT_EQ(check_viewer_tols(&block_, solid, x, x, x), 0);
    for (int32_t f : faces_of(solid)) {
        double width = 0;
        if (!row(f, 5025, &width) || !(width >= 0 && width < 1.001 * x)) continue;
        ASSERT_EQ(fix_sliver_face(&block_, solid, f, x), 0) << "face " << f;
        ++slivers_removed;
        EXPECT_EQ(check_brep_solid(&block_, solid), 0) << "after face " << f;
        EXPECT_EQ(join_violations(solid_topology_violations(&block_, solid)), "") << "after face " << f;
    }
    EXPECT_EQ(slivers_removed, 2);
    EXPECT_EQ(faces_of(solid).size(), 2u + 9u);
    ASSERT_EQ(check_viewer_tols(&block_, solid, x, x, x), 0);
    int spikes = 0;
    for (int32_t f : faces_of(solid)) {
        const auto* face = slot_object<gco_face>(block_.gco_data, f, GCO_FACE);
        int index = -1;
        if (face == nullptr || find_attribute_by_key(block_.gco_data, f, 5026, &index) != 0) continue;
        const int n = face->nedges[0];
        std::vector<double> widths(static_cast<size_t>(n));
        int count = n;
        ASSERT_EQ(get_attribute_doubles(block_.gco_data, f, index, &count, widths.data()), 0);
        bool narrow = false;
        for (int k = 0; k < count; ++k) narrow = narrow || (widths[static_cast<size_t>(k)] >= 0 && widths[static_cast<size_t>(k)] < 1.01 * x);
        if (!narrow) continue;
        ++spikes;
        EXPECT_EQ(fix_face_all_edge_edge_width(&block_, f, n, widths.data(), x), 0);
        EXPECT_EQ(check_brep_solid(&block_, solid), 0) << "after face " << f;
        EXPECT_EQ(join_violations(solid_topology_violations(&block_, solid)), "") << "after face " << f;
    }
    EXPECT_EQ(spikes, 2);
}

TEST_F(SmallFeatureBodies, TheFixedBodyPassesTheShapeCheckAndKeepsItsArea) {
    ASSERT_EQ(read_model(catia_small_feature_prism_model()), 0) << log_text_;
    const int32_t solid = the_solid();
    ASSERT_GE(solid, 0) << log_text_;
    run_options.pstolmodel = 1;
    run_options.ps_fix_small = 1;
    run_options.errors = 1;
    ASSERT_TRUE(progress_.open("small_feature_bodies_"));
    int body = -1;
    EXPECT_EQ(brep_to_ps_body(&block_, solid, &body), 0);
    ASSERT_GT(body, 0);
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    ASSERT_EQ(pk_layer::complete_body(body, &completed), 0);
    ASSERT_TRUE(completed);
    int faces = 0;
    for (TopExp_Explorer e(completed->shape, TopAbs_FACE); e.More(); e.Next()) ++faces;
    // The slivers went; the notch's walls stay.
    EXPECT_EQ(faces, 2 + 9);
    EXPECT_TRUE(BRepCheck_Analyzer(completed->shape).IsValid());
    GProp_GProps props;
    BRepGProp::SurfaceProperties(completed->shape, props);
    EXPECT_LT(std::fabs(props.Mass() - catia_small_feature_prism_area()), catia_small_feature_prism_removed_area())
        << props.Mass();
    const std::string log = progress_.written();
    EXPECT_EQ(count_matches(log, "Sliver Face [0-9]+ REMOVED\n"), 2u) << log;
    EXPECT_EQ(count_matches(log, "Small Edge REMOVED\n"), 4u) << log;
    EXPECT_EQ(count_matches(log, "Edge Spike FIXED\n"), 2u) << log;
}

}  // namespace
