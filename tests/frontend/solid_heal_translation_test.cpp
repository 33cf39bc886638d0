// The solid fix (heal) through the program: a model of four perturbed solids
// (a box whose top is two faces on planes 0.0005 apart, a plate with a round
// boss tilted 0.0005 rad, a filleted block whose fillet is moved off its
// planes, a block whose plane top runs into a cylinder through a polynomial
// blend, the blend and the cylinder moved) translated with heal: no
// "Unsuccessful result for healing process", every solid written as a
// closed mesh around its unperturbed volume. The same solids read in this
// process: the unperturbed ones meet exactly and the perturbed ones are open
// by their moves (the generator's own check); the solid fix, run as the body
// builder runs it on a copy of each solid, lowers the largest edge and
// vertex gaps that the tolerance analysis measures on every solid to within
// the healing tolerance; built as kernel bodies with heal, each passes
// Open CASCADE's BRepCheck_Analyzer at its own tolerances with its volume
// within 0.5 % of the unperturbed one; without heal no fix runs (no pass trace even with the fix's debug
// switch set) and the bodies keep the gaps as edge tolerances. A boss tilted
// just enough less to be snapped upright is healed with both its seams kept.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/read/read_test_support.h"
#include "gco/attribute_list.h"
#include "blockops/solid_blocks.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_kernel.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_topology.h"
#include "repair/solid_fix.h"
#include "repair/gap_rows.h"
#include "repair/solid_tolerances.h"
#include "support/program_translation.h"
#include "support/test_progress_file.h"

#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/kernel_body_read_test.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"
#include "support/catia_perturbed_solids.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"

namespace solid_heal_translation_tests {

// The four kinds side by side, 20 apart in x, each perturbed by the scale.
CatiaWriterModel four_solids(double perturbation) {
    CatiaWriterModel m;
    for (size_t k = 0; k < kPerturbedSolidKinds.size(); ++k)
        catia_add_perturbed_solid(m, kPerturbedSolidKinds[k], {20.0 * static_cast<double>(k), 0, 0}, perturbation);
    return m;
}

const char* kind_name(size_t k) {
    static const char* const names[] = {"split-top box", "boss plate", "filleted block", "blend block"};
    return names[k];
}

// The healing tolerance and the fine tolerance the body builder passes to
// the solid fix when heal carries no value.
double healing_tolerance() { return 0.001 / run_unit_scale(); }
double fine_tolerance() { return 2.5e-10 * ps_kernel_scale(); }

// The first double of the first row with the key, or -1 when there is none.
double attribute_double(const gco_block& b, int32_t id, int key) {
    int index = -1;
    if (find_attribute_by_key(b.gco_data, id, key, &index) != 0) return -1;
    double v[4];
    int count = 4;
    if (get_attribute_doubles(b.gco_data, id, index, &count, v) != 0 || count < 1) return -1;
    return v[0];
}

// The largest edge gap (EDGE_TOL) and vertex gap (VERTEX_TOL) that the
// tolerance analysis measures on the solid, divided by the analysis's
// factor 1.02; unmeasured: an edge or vertex without its attribute.
struct MeasuredGaps {
    double edge = 0, vertex = 0;
    int unmeasured = 0;
    int edges = 0, vertices = 0;
};

MeasuredGaps measure_gaps(gco_block* b, int32_t solid) {
    MeasuredGaps g;
    EXPECT_EQ(check_viewer_tols(b, solid, 0, 0, 0), 0) << "solid " << solid;
    gap_tables tables{};
    build_gap_tables(b, solid, &tables);
    g.edges = tables.edge_count;
    g.vertices = tables.vertex_count;
    for (int32_t i = 0; i < tables.edge_count; ++i) {
        const double v = attribute_double(*b, tables.edge_ids[i], kEdgeTolAttr);
        if (v < 0) ++g.unmeasured;
        g.edge = std::max(g.edge, v / 1.02);
    }
    for (int32_t i = 0; i < tables.vertex_count; ++i) {
        const double v = attribute_double(*b, tables.vertex_ids[i], kVertexTolAttr);
        if (v < 0) ++g.unmeasured;
        g.vertex = std::max(g.vertex, v / 1.02);
    }
    free_gap_tables(&tables);
    delete_solid_tolerance_attributes(b, solid);
    return g;
}

TEST(SolidHealTranslation, HealedSolidsAreWrittenWithoutFailureAsClosedMeshes) {
    const std::string dir = config_test::test_directory();
    std::string log;
    ASSERT_NO_FATAL_FAILURE(translate_model_in(dir, "perturbed.model", four_solids(1.0), {"heal"}, &log));
    EXPECT_EQ(log.find("Unsuccessful result for healing process"), std::string::npos) << log;
    EXPECT_EQ(log.find("Read errors found"), std::string::npos) << log;
    EXPECT_EQ(log.find("not written"), std::string::npos) << log;

    jtread::File f;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
    const ShapeTriangles read = shape_triangles(f);
    std::vector<std::vector<MeshTriangle>> solids(kPerturbedSolidKinds.size());
    for (const MeshTriangle& t : read.triangles) {
        const double x = std::min({t.corner[0][0], t.corner[1][0], t.corner[2][0]});
        const size_t k = static_cast<size_t>(std::max(0.0, std::floor((x + 1) / 20)));
        if (k < solids.size()) solids[k].push_back(t);
    }
    for (size_t k = 0; k < solids.size(); ++k)
        expect_closed_around(solids[k], perturbed_solid_nominal_volume(kPerturbedSolidKinds[k]), 0.005, kind_name(k));
}

class SolidHealBodies : public KernelBodyReadTest {
protected:
    void SetUp() override {
        KernelBodyReadTest::SetUp();
        unsetenv("DEBUG_FIX_SOLID");
        unsetenv("KW_DEBUG_FIX_SOLID");
    }
    void TearDown() override {
        unsetenv("DEBUG_FIX_SOLID");
        progress_.close();
        KernelBodyReadTest::TearDown();
    }

    // Reads the model; the B-rep solids' slots in model order.
    std::vector<int32_t> read_solids(const CatiaWriterModel& m) {
        std::vector<int32_t> solids;
        EXPECT_EQ(read_model(m), 0) << log_text_;
        for (int32_t i = 0; i < block_.num_ents; ++i)
            if (slot_entity_type(block_.gco_data, i) == GCO_BREP) solids.push_back(i);
        return solids;
    }

    // The kernel body of the solid: valid by BRepCheck_Analyzer, its volume
    // and its largest edge tolerance.
    // valid_at_fine: valid once every tolerance of a copy is raised to at
    // least the fix's fine tolerance, the precision the fix works to.
    struct Body {
        bool made = false, valid = false, valid_at_fine = false;
        double volume = 0, largest_edge_tolerance = 0;
    };
    Body build_body(int32_t solid) {
        Body out;
        int body = -1;
        EXPECT_EQ(brep_to_ps_body(&block_, solid, &body), 0) << "solid " << solid;
        if (body <= 0) return out;
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        if (pk_layer::complete_body(body, &completed) != 0 || !completed) return out;
        out.made = true;
        out.valid = BRepCheck_Analyzer(completed->shape).IsValid();
        const TopoDS_Shape raised = BRepBuilderAPI_Copy(completed->shape).Shape();
        ShapeFix_ShapeTolerance().LimitTolerance(raised, fine_tolerance(), 1e9, TopAbs_SHAPE);
        out.valid_at_fine = BRepCheck_Analyzer(raised).IsValid();
        GProp_GProps props;
        BRepGProp::VolumeProperties(completed->shape, props);
        out.volume = props.Mass();
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(completed->shape, TopAbs_EDGE, edges);
        for (int i = 1; i <= edges.Extent(); ++i)
            out.largest_edge_tolerance = std::max(out.largest_edge_tolerance, BRep_Tool::Tolerance(TopoDS::Edge(edges(i))));
        return out;
    }

    TestProgressFile progress_;
};

TEST_F(SolidHealBodies, UnperturbedSolidsMeetAndPerturbedOnesAreOpenByTheirMoves) {
    const std::vector<int32_t> exact = read_solids(four_solids(0.0));
    ASSERT_EQ(exact.size(), kPerturbedSolidKinds.size()) << log_text_;
    for (size_t k = 0; k < exact.size(); ++k) {
        const MeasuredGaps g = measure_gaps(&block_, exact[k]);
        EXPECT_EQ(g.unmeasured, 0) << kind_name(k);
        EXPECT_GT(g.edges, 0) << kind_name(k);
        EXPECT_LT(g.edge, 1e-7) << kind_name(k);
        EXPECT_LT(g.vertex, 1e-7) << kind_name(k);
    }
    const std::vector<int32_t> moved = read_solids(four_solids(1.0));
    ASSERT_EQ(moved.size(), kPerturbedSolidKinds.size()) << log_text_;
    for (size_t k = 0; k < moved.size(); ++k) {
        const MeasuredGaps g = measure_gaps(&block_, moved[k]);
        const double move = perturbed_solid_largest_move(kPerturbedSolidKinds[k]);
        EXPECT_EQ(g.unmeasured, 0) << kind_name(k);
        EXPECT_GT(std::max(g.edge, g.vertex), 0.2 * move) << kind_name(k);
        EXPECT_LT(std::max(g.edge, g.vertex), 1.05 * move) << kind_name(k);
    }
}

TEST_F(SolidHealBodies, TheFixLowersEveryGapToWithinTheHealingTolerance) {
    const std::vector<int32_t> solids = read_solids(four_solids(1.0));
    ASSERT_EQ(solids.size(), kPerturbedSolidKinds.size()) << log_text_;
    ASSERT_TRUE(progress_.open("solid_heal_fix_"));
    for (size_t k = 0; k < solids.size(); ++k) {
        gco_block copy{nullptr, 0, 0, 1};
        ASSERT_EQ(copy_brep_block(block_.gco_data, block_.num_ents, solids[k], &copy), 0) << kind_name(k);
        const MeasuredGaps before = measure_gaps(&copy, 0);
        EXPECT_EQ(fix_solid(&copy, 0, healing_tolerance(), fine_tolerance()), 0) << kind_name(k);
        const MeasuredGaps after = measure_gaps(&copy, 0);
        EXPECT_EQ(after.unmeasured, 0) << kind_name(k);
        EXPECT_LT(after.edge, before.edge) << kind_name(k);
        EXPECT_LT(after.vertex, before.vertex) << kind_name(k);
        EXPECT_LE(after.edge, healing_tolerance()) << kind_name(k);
        EXPECT_LE(after.vertex, healing_tolerance()) << kind_name(k);
        free_gco_block(&copy);
    }
    const std::string log = progress_.written();
    EXPECT_EQ(log.find("Error in fix processing for solid surfaces"), std::string::npos) << log;
}

TEST_F(SolidHealBodies, HealedBodiesPassTheShapeCheckWithTheUnperturbedVolume) {
    const std::vector<int32_t> solids = read_solids(four_solids(1.0));
    ASSERT_EQ(solids.size(), kPerturbedSolidKinds.size()) << log_text_;
    run_options.heal = 1;
    run_options.errors = 1;
    ASSERT_TRUE(progress_.open("solid_heal_bodies_"));
    std::vector<Body> healed;
    for (size_t k = 0; k < solids.size(); ++k) {
        healed.push_back(build_body(solids[k]));
        const Body& b = healed.back();
        ASSERT_TRUE(b.made) << kind_name(k);
        // The boss plate's healed foot edges end within the fine tolerance
        // (2.5e-7) of the tilted cylinder, above the kernel layer's edge
        // tolerance of 1e-7 but within the kernel's precision: the layer
        // gives such edges their deviation as tolerance, so every body is
        // valid at its own tolerances.
        EXPECT_TRUE(b.valid) << kind_name(k);
        EXPECT_TRUE(b.valid_at_fine) << kind_name(k);
        const double nominal = perturbed_solid_nominal_volume(kPerturbedSolidKinds[k]);
        EXPECT_NEAR(b.volume, nominal, 0.005 * nominal) << kind_name(k);
    }
    const std::string log = progress_.written();
    EXPECT_EQ(log.find("Unsuccessful result for healing process"), std::string::npos) << log;

    // Without heal the same solids are built as they stand: valid through
    // tolerant modelling, their gaps kept as edge tolerances above the
    // healed bodies' on the solids the fix closes.
    run_options.heal = 0;
    for (size_t k = 0; k < solids.size(); ++k) {
        const Body b = build_body(solids[k]);
        ASSERT_TRUE(b.made) << kind_name(k);
        EXPECT_TRUE(b.valid) << kind_name(k);
        EXPECT_GT(b.largest_edge_tolerance, 0.5 * perturbed_solid_largest_move(kPerturbedSolidKinds[k])) << kind_name(k);
        EXPECT_GT(b.largest_edge_tolerance, healed[k].largest_edge_tolerance) << kind_name(k);
    }
}

TEST_F(SolidHealBodies, WithoutHealNoFixRunsEvenWithItsTraceSwitchedOn) {
    const std::vector<int32_t> solids = read_solids(four_solids(1.0));
    ASSERT_EQ(solids.size(), kPerturbedSolidKinds.size()) << log_text_;
    setenv("DEBUG_FIX_SOLID", "", 1);
    run_options.debug = 1;
    run_options.heal = 0;
    ASSERT_TRUE(progress_.open("solid_heal_off_"));
    std::vector<double> before;
    for (int32_t s : solids) before.push_back(measure_gaps(&block_, s).edge);
    for (size_t k = 0; k < solids.size(); ++k) EXPECT_TRUE(build_body(solids[k]).made) << kind_name(k);
    // The model's own solids are as they were read.
    for (size_t k = 0; k < solids.size(); ++k) EXPECT_EQ(measure_gaps(&block_, solids[k]).edge, before[k]) << kind_name(k);
    const std::string log = progress_.written();
    EXPECT_EQ(log.find("Vertex and edge check - pass"), std::string::npos) << log;
    EXPECT_EQ(log.find("healing process"), std::string::npos) << log;

    // With heal the trace shows the passes.
    run_options.heal = 1;
    progress_.close();
    ASSERT_TRUE(progress_.open("solid_heal_on_"));
    EXPECT_TRUE(build_body(solids[0]).made);
    EXPECT_NE(progress_.written().find("Vertex and edge check - pass 1\n"), std::string::npos) << progress_.written();
}

// A tilt of 0.000447 rad lies within the direction regularisation's reach:
// both half cylinders become tabulated cylinders along exactly +z, joined by
// their two seams, and the tabulated-cylinder solver re-solves one against
// the other. The seam on the other ruling keeps its place (it was once moved
// across the boss onto the first seam's ruling, 3 mm away, and the fix
// failed): the fix succeeds, every gap ends within the healing tolerance and
// no vertex moves farther than the tilt could have put it.
TEST_F(SolidHealBodies, ABossSnappedUprightKeepsBothSeams) {
    CatiaWriterModel m;
    catia_add_perturbed_solid(m, PerturbedSolidKind::boss_plate, {0, 0, 0}, 0.8935);
    const std::vector<int32_t> solids = read_solids(m);
    ASSERT_EQ(solids.size(), 1u) << log_text_;
    gco_block copy{nullptr, 0, 0, 1};
    ASSERT_EQ(copy_brep_block(block_.gco_data, block_.num_ents, solids[0], &copy), 0);
    std::vector<std::array<double, 3>> before;
    for (int32_t i = 0; i < copy.num_ents; ++i)
        if (const gco_vertex* v = slot_object<gco_vertex>(copy.gco_data, i, GCO_VERTEX))
            before.push_back({v->org[0], v->org[1], v->org[2]});
    ASSERT_FALSE(before.empty());
    setenv("DEBUG_FIX_SOLID", "", 1);
    run_options.debug = 1;
    ASSERT_TRUE(progress_.open("solid_heal_upright_"));
    EXPECT_EQ(fix_solid(&copy, 0, healing_tolerance(), fine_tolerance()), 0);
    const std::string log = progress_.written();
    EXPECT_NE(log.find("defined as tcyl"), std::string::npos) << log;
    EXPECT_NE(log.find("on another ruling - not moved"), std::string::npos) << log;
    size_t k = 0;
    double moved = 0;
    for (int32_t i = 0; i < copy.num_ents; ++i)
        if (const gco_vertex* v = slot_object<gco_vertex>(copy.gco_data, i, GCO_VERTEX)) {
            ASSERT_LT(k, before.size());
            const auto& b = before[k++];
            moved = std::max(moved, std::sqrt((v->org[0] - b[0]) * (v->org[0] - b[0]) + (v->org[1] - b[1]) * (v->org[1] - b[1]) +
                                              (v->org[2] - b[2]) * (v->org[2] - b[2])));
        }
    EXPECT_LT(moved, perturbed_solid_largest_move(PerturbedSolidKind::boss_plate) * 2);
    const MeasuredGaps after = measure_gaps(&copy, 0);
    EXPECT_EQ(after.unmeasured, 0);
    EXPECT_LE(after.edge, healing_tolerance());
    EXPECT_LE(after.vertex, healing_tolerance());
    free_gco_block(&copy);
}

}  // namespace solid_heal_translation_tests
