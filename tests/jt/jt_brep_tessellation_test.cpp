// The triangles the JT file holds beside the JT B-rep of a solid: faces that
// meet at an edge share its points, so that a closed volume is one closed
// mesh, as fine as the tessellation of the same solid's kernel body in the
// default B-rep mode.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "jt/geometry_writers.h"
#include "jt/jt_brep_writer.h"
#include "jt/model_jt_file_test_support.h"
#include "parasolid/ps_attributes.h"
#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_brep.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_tokens.h"
#include "support/catia_model_writer.h"
#include "support/catia_open_solid_models.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"

namespace {

constexpr double kBrepMeshPi = 3.14159265358979323846;

// The number of pieces of a mesh: triangles joined through corners that lie
// within same of each other (cells of size same, each corner looked up in
// its own and the neighbouring cells).
int brep_mesh_pieces(const std::vector<MeshTriangle>& mesh, double same) {
    const int corners = static_cast<int>(3 * mesh.size());
    std::vector<int> parent(static_cast<size_t>(corners));
    std::iota(parent.begin(), parent.end(), 0);
    std::function<int(int)> root = [&](int i) {
        while (parent[static_cast<size_t>(i)] != i) i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        return i;
    };
    auto join = [&](int a, int b) { parent[static_cast<size_t>(root(a))] = root(b); };
    auto at = [&](int c) -> const std::array<double, 3>& { return mesh[static_cast<size_t>(c / 3)].corner[static_cast<size_t>(c % 3)]; };
    std::map<std::array<long long, 3>, std::vector<int>> cells;
    for (int c = 0; c < corners; ++c) {
        if (c % 3 != 0) join(c, c - c % 3);
        std::array<long long, 3> key;
        for (int k = 0; k < 3; ++k) key[static_cast<size_t>(k)] = std::llround(std::floor(at(c)[static_cast<size_t>(k)] / same));
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    auto it = cells.find({key[0] + dx, key[1] + dy, key[2] + dz});
                    if (it == cells.end()) continue;
                    for (int other : it->second) {
                        double d2 = 0;
                        for (int k = 0; k < 3; ++k) {
                            const double d = at(c)[static_cast<size_t>(k)] - at(other)[static_cast<size_t>(k)];
                            d2 += d * d;
                        }
                        if (d2 <= same * same) join(c, other);
                    }
                }
        cells[key].push_back(c);
    }
    int pieces = 0;
    for (int c = 0; c < corners; ++c)
        if (root(c) == c) ++pieces;
    return pieces;
}

// A model read, its solid written once as a kernel body (the default mode)
// and once as JT B-rep, each part exported alone and read back.
class JtBrepTessellation : public ModelJtFileTest {
protected:
    JtBrepTessellation() : ModelJtFileTest("jt_brep_tessellation_") {}

    void SetUp() override {
        ModelJtFileTest::SetUp();
        ASSERT_EQ(pk_layer_reset(), KI_no_errors);
        ps_attribute_defs() = PsAttributeDefs{};
    }
    void TearDown() override {
        pk_layer_reset();
        ps_attribute_defs() = PsAttributeDefs{};
        ModelJtFileTest::TearDown();
    }

    // The first B-rep or open solid of the block read, or -1.
    int solid_of_block() const {
        for (int i = 0; i < block_.num_ents; ++i) {
            const entity_header* h = block_.gco_data[i].header;
            if (block_.gco_data[i].he_id >= 0 && h && (h->entity_type == GCO_BREP || h->entity_type == GCO_OPEN_SOLID))
                return i;
        }
        return -1;
    }

    // Exports part into its own directory under this test's and reads the
    // file back.
    void export_part(JtkPart* part, const std::string& name, jtread::File& file) {
        JtWriteRequest request;
        request.top = part;
        request.outputDir = dir_ + "/" + name;
        std::filesystem::create_directories(request.outputDir);
        JtWriteResult result;
        ASSERT_EQ(1, writeJtFiles(request, result));
        ASSERT_FALSE(result.files.empty());
        ASSERT_EQ("", jtread::readFile(result.files.front(), file));
    }

    // The triangles of the model's solid in the default mode (kernel body)
    // and in the jt_brep mode (JT B-rep faces), each from a fresh read.
    void both_modes(const CatiaWriterModel& model, const std::string& name, ShapeTriangles* kernel,
                    ShapeTriangles* brep) {
        ASSERT_EQ(read_model(model), 0) << log_text_;
        const int solid = solid_of_block();
        ASSERT_GE(solid, 0);
        JtkPart* xt_part = JtkEntityFactory::createPart(("xt_" + name).c_str());
        ASSERT_EQ(put_brep_xt(&block_, solid, xt_part, 1), 0);
        ASSERT_EQ(xt_part->numXTBodies(), 1);
        jtread::File xt_file;
        ASSERT_NO_FATAL_FAILURE(export_part(xt_part, "xt_" + name, xt_file));
        *kernel = shape_triangles(xt_file);
        ASSERT_NO_FATAL_FAILURE(jt_brep_mode(model, name, brep));
    }

    // The triangles of the model's solid (B-rep or open) in the jt_brep
    // mode, from a fresh read.
    void jt_brep_mode(const CatiaWriterModel& model, const std::string& name, ShapeTriangles* brep,
                      std::vector<int32_t>* brep_face_senses = nullptr) {
        ASSERT_EQ(read_model(model), 0) << log_text_;
        const int solid = solid_of_block();
        ASSERT_GE(solid, 0);
        int status = -1;
        JtkRegion* region = nullptr;
        {
            LogCapture log;
            region = put_brep_jt(&block_, solid, 0, nullptr, 2, &status);
            log_text_ += log.text();
        }
        ASSERT_NE(region, nullptr);
        JtkPart* jt_part = JtkEntityFactory::createPart(("jt_" + name).c_str());
        JtkBrep* jt_brep = JtkEntityFactory::createBrep();
        jt_brep->addRegion(region);
        jt_part->addBrep(jt_brep);
        jtread::File jt_file;
        ASSERT_NO_FATAL_FAILURE(export_part(jt_part, "jt_" + name, jt_file));
        ASSERT_EQ(jt_file.breps.size(), 1u);
        *brep = shape_triangles(jt_file);
        if (brep_face_senses) *brep_face_senses = jt_file.breps.begin()->second.faceReversed;
    }
};

// A cylinder, a sphere and a box volume: the triangles beside the JT B-rep
// make one closed piece round the solid's volume, its vertex normals along
// its triangles, with as many triangles as the kernel body's within 10 %.
TEST_F(JtBrepTessellation, ClosedVolumesAreOneClosedMeshAsFineAsTheKernelBodys) {
    const double r = 20.0, h = 50.0, box = 40.0;
    struct Case {
        const char* name;
        std::function<void(CatiaWriterModel&)> add;
        double volume;
    };
    const Case cases[] = {
        {"cylinder", [&](CatiaWriterModel& m) { catia_add_cylinder_volume(m, r, h); }, kBrepMeshPi * r * r * h},
        {"sphere", [&](CatiaWriterModel& m) { catia_add_sphere_volume(m, r); }, 4.0 / 3.0 * kBrepMeshPi * r * r * r},
        {"box", [&](CatiaWriterModel& m) { catia_add_planar_volume(m, catia_box_sides(box), std::vector<int>(6, 1)); },
         box * box * box},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatiaWriterModel model;
        c.add(model);
        ShapeTriangles kernel, brep;
        ASSERT_NO_FATAL_FAILURE(both_modes(model, c.name, &kernel, &brep));
        ASSERT_FALSE(kernel.triangles.empty());
        ASSERT_FALSE(brep.triangles.empty());
        const MeshCheck m = check_triangle_mesh(brep.triangles, 1e-5);
        EXPECT_EQ(brep_mesh_pieces(brep.triangles, 1e-5), 1);
        EXPECT_EQ(m.open_edges, 0);
        EXPECT_EQ(m.same_way_edges, 0);
        EXPECT_EQ(m.collapsed, 0);
        EXPECT_NEAR(m.volume, c.volume, 0.02 * c.volume);
        EXPECT_EQ(brep.normals_against, 0);
        const double ratio = static_cast<double>(brep.triangles.size()) / static_cast<double>(kernel.triangles.size());
        EXPECT_NEAR(ratio, 1.0, 0.1) << brep.triangles.size() << " against " << kernel.triangles.size();
    }
}

// A box volume one of whose faces carries the reversed orientation byte: the
// kernel body of the default mode is a sound box, and so are the triangles
// beside the JT B-rep (sewn into one closed solid, which faces outward), not
// a box with that face turned inward.
TEST_F(JtBrepTessellation, BoxWithOneFaceFlaggedReversedIsDrawnFacingOutward) {
    const double box = 40.0;
    std::vector<int> orientations(6, 1);
    orientations[5] = 0;
    CatiaWriterModel model;
    catia_add_planar_volume(model, catia_box_sides(box), orientations);
    ShapeTriangles kernel, brep;
    ASSERT_NO_FATAL_FAILURE(both_modes(model, "flagged_box", &kernel, &brep));
    const MeshCheck k = check_triangle_mesh(kernel.triangles, 1e-5);
    EXPECT_EQ(k.same_way_edges, 0);
    EXPECT_NEAR(k.volume, box * box * box, 0.02 * box * box * box);
    const MeshCheck m = check_triangle_mesh(brep.triangles, 1e-5);
    EXPECT_EQ(brep_mesh_pieces(brep.triangles, 1e-5), 1);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    EXPECT_NEAR(m.volume, box * box * box, 0.02 * box * box * box);
    EXPECT_EQ(brep.normals_against, 0);
}

// The JT B-rep faces of a box whose sixth face's sense flag contradicts its
// loops say what its loops say, as the kernel body does: the same face
// senses as the sound box's, and a warning names the face.
TEST_F(JtBrepTessellation, BoxFaceFlaggedAgainstItsLoopsIsWrittenByItsLoops) {
    const double box = 40.0;
    std::vector<int32_t> sound_flags, flagged_flags;
    ShapeTriangles brep;
    {
        CatiaWriterModel model;
        catia_add_planar_volume(model, catia_box_sides(box), std::vector<int>(6, 1));
        ASSERT_NO_FATAL_FAILURE(jt_brep_mode(model, "sound_box_flags", &brep, &sound_flags));
        EXPECT_EQ(log_text_.find("runs against the edges of its shell"), std::string::npos) << log_text_;
    }
    std::vector<int> orientations(6, 1);
    orientations[5] = 0;
    CatiaWriterModel model;
    catia_add_planar_volume(model, catia_box_sides(box), orientations);
    ASSERT_NO_FATAL_FAILURE(jt_brep_mode(model, "flagged_box_flags", &brep, &flagged_flags));
    ASSERT_EQ(sound_flags.size(), 6u);
    EXPECT_EQ(flagged_flags, sound_flags);
    EXPECT_NE(log_text_.find("runs against the edges of its shell - written by its loops"), std::string::npos)
        << log_text_;
    const MeshCheck m = check_triangle_mesh(brep.triangles, 1e-5);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    EXPECT_NEAR(m.volume, box * box * box, 0.02 * box * box * box);
}

// An open solid of four box sides, every face outward: sewn into one piece,
// its triangles still face outward (away from the box's axis), the sewing
// turning none of them.
TEST_F(JtBrepTessellation, OpenSolidKeepsEveryFaceOutward) {
    const double side = 40.0;
    CatiaWriterModel model;
    catia_add_four_sided_open_volume(model, side);
    ShapeTriangles brep;
    ASSERT_NO_FATAL_FAILURE(jt_brep_mode(model, "open_sides", &brep));
    ASSERT_FALSE(brep.triangles.empty());
    EXPECT_EQ(brep_mesh_pieces(brep.triangles, 1e-5), 1);
    EXPECT_EQ(brep.normals_against, 0);
    int inward = 0;
    for (const MeshTriangle& t : brep.triangles) {
        double a[3], b[3], centre[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = t.corner[1][static_cast<size_t>(k)] - t.corner[0][static_cast<size_t>(k)];
            b[k] = t.corner[2][static_cast<size_t>(k)] - t.corner[0][static_cast<size_t>(k)];
            centre[k] = (t.corner[0][static_cast<size_t>(k)] + t.corner[1][static_cast<size_t>(k)] +
                         t.corner[2][static_cast<size_t>(k)]) / 3.0;
        }
        const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        if (n[0] * (centre[0] - side / 2) + n[1] * (centre[1] - side / 2) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
}

}  // namespace
