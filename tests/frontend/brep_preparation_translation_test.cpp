// Solids whose faces the kernel needs split, translated end to end: a cube
// whose top lies on a bicubic polynomial surface creased along a knot line
// each way (its edges' curves two-segment curves with a C0 knot), and a
// cylinder whose side is one face on a closed surface of four patches with
// its seam edge used twice. Read in this process, each volume becomes a
// kernel body that Open CASCADE's shape check passes, the top in four faces,
// the side at its knot lines, the edges divided, enclosing its volume; with
// no_brep_prep the bodies keep the model's faces. Through the program by
// default the kernel bodies check out and the JT file reads back; with
// no_brep_prep the solids go unprepared and the creased top fails the
// kernel's check; with tess_output, prepared or not, each volume's shape is
// a closed mesh.
#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopExp.hxx>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/read/read_test_support.h"
#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/kernel_body_read_test.h"
#include "frontend/program_run_support.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_topology.h"
#include "repair/brep_split.h"
#include "support/catia_model_writer.h"
#include "support/catia_prep_models.h"
#include "support/catia_seam_volumes.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/program_translation.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

constexpr double kPrepRadius = 10.0, kPrepHeight = 20.0;
const double kPrepCylinderVolume = kPi * kPrepRadius * kPrepRadius * kPrepHeight;

// The creased cube at the origin and the seam cylinder beside it.
CatiaWriterModel prep_model() {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(-20, 0, 0));
    catia_add_creased_top_cube(m);
    catia_add_seam_cylinder_volume(m, kPrepRadius, kPrepHeight, {30, 0, 0});
    return m;
}

struct PrepTranslation {
    std::string log;
    jtread::File file;
};

// Translates the model with the extra options; expects a clean run and a
// JT file that the test reader reads.
void translate_prep(const std::string& name, const std::vector<std::string>& extra, PrepTranslation* out) {
    const std::string dir = config_test::test_directory() + "/" + name;
    ASSERT_NO_FATAL_FAILURE(translate_model_in(dir, "prep.model", prep_model(), extra, &out->log));
    EXPECT_EQ(out->log.find("Read errors found"), std::string::npos) << out->log;
    EXPECT_EQ(out->log.find("not written"), std::string::npos) << out->log;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", out->file), "") << out->log;
}

// The closed mesh of each shape of the file, in the order of the volumes'
// sizes: the cube's first.
void expect_prep_volumes(const jtread::File& file) {
    std::vector<std::vector<MeshTriangle>> meshes;
    for (const auto& entry : file.shapeLods) {
        ShapeTriangles read;
        add_lod_triangles(entry.second, &read);
        EXPECT_EQ(read.normals_against, 0);
        EXPECT_EQ(read.not_triangles, 0);
        if (!read.triangles.empty()) meshes.push_back(read.triangles);
    }
    ASSERT_EQ(meshes.size(), 2u);
    std::vector<std::pair<double, size_t>> by_volume;
    for (size_t i = 0; i < meshes.size(); ++i)
        by_volume.push_back({check_triangle_mesh(meshes[i], 1e-4).volume, i});
    std::sort(by_volume.begin(), by_volume.end());
    expect_closed_around(meshes[by_volume[0].second], kCreasedCubeVolume, 0.01, "creased cube");
    expect_closed_around(meshes[by_volume[1].second], kPrepCylinderVolume, 0.01, "seam cylinder");
}

// The solids whose kernel bodies the program's check found sound.
std::set<std::string> checked_solids_of(const std::string& log) {
    std::set<std::string> out;
    const std::string head = "Validate GCO Solid ", tail = " - Checked Okay";
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        const size_t end = log.find(tail, at);
        const size_t line_end = log.find('\n', at);
        if (end != std::string::npos && end < line_end) out.insert(log.substr(at + head.size(), end - at - head.size()));
    }
    return out;
}
size_t checked_solids(const std::string& log) { return checked_solids_of(log).size(); }

TEST(BrepPreparationTranslation, ByDefaultTheKernelBodiesCheckOut) {
    PrepTranslation t;
    ASSERT_NO_FATAL_FAILURE(translate_prep("default", {"validate_XT", "info"}, &t));
    EXPECT_EQ(checked_solids(t.log), 2u) << t.log;
    EXPECT_EQ(t.log.find("Faults"), std::string::npos) << t.log;
}

// Unprepared, the cube's creased top is a fault to the kernel's check; the
// translation goes on and writes its file.
TEST(BrepPreparationTranslation, WithNoBrepPrepTheCreasedTopIsAFaultAndTheFileIsStillWritten) {
    PrepTranslation t;
    ASSERT_NO_FATAL_FAILURE(translate_prep("no_brep_prep", {"no_brep_prep", "validate_XT", "info"}, &t));
    EXPECT_EQ(checked_solids(t.log), 1u) << t.log;
    EXPECT_NE(t.log.find("Faults"), std::string::npos) << t.log;
}

TEST(BrepPreparationTranslation, TessOutputClosesAroundEachVolume) {
    PrepTranslation t;
    ASSERT_NO_FATAL_FAILURE(translate_prep("tess", {"tess_output"}, &t));
    expect_prep_volumes(t.file);
}

TEST(BrepPreparationTranslation, TessOutputWithNoBrepPrepClosesAroundEachVolume) {
    PrepTranslation t;
    ASSERT_NO_FATAL_FAILURE(translate_prep("tess_no_brep_prep", {"tess_output", "no_brep_prep"}, &t));
    expect_prep_volumes(t.file);
}

// The model read in this process, its volumes built as kernel bodies in a
// fresh kernel session.
class BrepPreparationBody : public KernelBodyReadTest {
protected:
    void SetUp() override {
        KernelBodyReadTest::SetUp();
        saved_no_brep_prep_ = run_options.no_brep_prep;
    }
    void TearDown() override {
        run_options.no_brep_prep = saved_no_brep_prep_;
        KernelBodyReadTest::TearDown();
    }
    // The solid whose faces include one on a psurface of the given pieces.
    int32_t solid_with_psurface(int32_t nu, int32_t nv) const {
        for (int32_t s : solids())
            for (int32_t f : faces_of(s)) {
                const int32_t surf = static_cast<const gco_face*>(block_.gco_data[f].entity)->surfid;
                auto* ps = slot_object<gco_psurface>(block_.gco_data, surf, GCO_PSURFACE);
                if (ps == nullptr) continue;
                int32_t a = 0, b = 0;
                count_psurface_pieces(ps, &a, &b);
                if (a == nu && b == nv) return s;
            }
        return -1;
    }
    // Pcurve edge curves of the solid with a C0 knot.
    int c0_pcurve_edges(int32_t solid) const {
        int n = 0;
        std::vector<int32_t> seen;
        for (int32_t f : faces_of(solid)) {
            const auto* face = static_cast<const gco_face*>(block_.gco_data[f].entity);
            int32_t total = 0;
            for (int32_t d = 0; d < face->ndom; ++d) total += face->nedges[d];
            for (int32_t i = 0; i < total; ++i) {
                const int32_t e = face->edgeptr[i];
                const auto* edge = e > 0 ? slot_object<gco_edge>(block_.gco_data, e, GCO_EDGE) : nullptr;
                if (edge == nullptr || std::find(seen.begin(), seen.end(), e) != seen.end()) continue;
                seen.push_back(e);
                const auto* c = slot_object<gco_pcurve>(block_.gco_data, edge->curvid, GCO_PCURVE);
                int32_t pieces = 0;
                if (c != nullptr) count_pcurve_pieces(c, &pieces);
                if (pieces >= 2) ++n;
            }
        }
        return n;
    }
    struct Body {
        bool valid = false;
        int faces = 0, edges = 0;
        double volume = 0;
    };
    Body build(int32_t solid) {
        Body out;
        int body = -1;
        EXPECT_EQ(brep_to_ps_body(&block_, solid, &body), 0) << log_text_;
        if (body <= 0) return out;
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        if (pk_layer::complete_body(body, &completed) != 0 || !completed) return out;
        for (TopExp_Explorer e(completed->shape, TopAbs_FACE); e.More(); e.Next()) ++out.faces;
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(completed->shape, TopAbs_EDGE, edges);
        out.edges = edges.Extent();
        out.valid = BRepCheck_Analyzer(completed->shape).IsValid();
        GProp_GProps props;
        BRepGProp::VolumeProperties(completed->shape, props);
        out.volume = props.Mass();
        return out;
    }
    int32_t saved_no_brep_prep_ = 0;
};

TEST_F(BrepPreparationBody, TheModelHoldsWhatThePreparationSplits) {
    ASSERT_EQ(read_model(prep_model()), 0) << log_text_;
    ASSERT_EQ(solids().size(), 2u) << log_text_;
    const int32_t cube = solid_with_psurface(2, 2);
    ASSERT_GE(cube, 0) << "no face on a psurface with a C0 knot line each way";
    EXPECT_EQ(faces_of(cube).size(), 6u);
    EXPECT_GE(c0_pcurve_edges(cube), 1);
}

TEST_F(BrepPreparationBody, ThePreparedCubeIsASoundBodyWithItsTopInFourFaces) {
    ASSERT_EQ(read_model(prep_model()), 0) << log_text_;
    const int32_t cube = solid_with_psurface(2, 2);
    ASSERT_GE(cube, 0);
    const Body b = build(cube);
    EXPECT_TRUE(b.valid);
    EXPECT_EQ(b.faces, 9);        // five sides, the top in four
    EXPECT_GT(b.edges, 12);       // the top's edges divided at their knots
    EXPECT_NEAR(b.volume, kCreasedCubeVolume, 0.005 * kCreasedCubeVolume);
}

TEST_F(BrepPreparationBody, ThePreparedCylinderIsASoundBodyWithItsSideSplit) {
    ASSERT_EQ(read_model(prep_model()), 0) << log_text_;
    const int32_t cube = solid_with_psurface(2, 2);
    int32_t cylinder = -1;
    for (int32_t s : solids())
        if (s != cube) cylinder = s;
    ASSERT_GE(cylinder, 0);
    EXPECT_EQ(faces_of(cylinder).size(), 3u);
    const Body b = build(cylinder);
    EXPECT_TRUE(b.valid);
    EXPECT_GT(b.faces, 3);        // the side split at its knot lines
    EXPECT_NEAR(b.volume, kPrepCylinderVolume, 0.005 * kPrepCylinderVolume);
}

TEST_F(BrepPreparationBody, WithNoBrepPrepTheBodiesKeepTheModelsFaces) {
    ASSERT_EQ(read_model(prep_model()), 0) << log_text_;
    run_options.no_brep_prep = 1111;
    const int32_t cube = solid_with_psurface(2, 2);
    ASSERT_GE(cube, 0);
    for (int32_t s : solids()) {
        const size_t model_faces = faces_of(s).size();
        const Body b = build(s);
        EXPECT_EQ(b.faces, static_cast<int>(model_faces)) << (s == cube ? "cube" : "cylinder");
    }
}

}  // namespace
