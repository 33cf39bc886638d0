// Primitive solids on their way to the JT file: under tess_output each
// standalone primitive becomes one polygon set of its checked B-rep block,
// closed around its volume and in its colour, through the facet writer and
// through the whole export driver; a primitive that cannot be converted is
// reported and left out while the others are written; without tess_output
// the exact writer reports the primitive as not written.
#include "jt/primitive_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/well_known_attributes.h"
#include "geometry/string_eval.h"
#include "jt/colour_helpers.h"
#include "jt/export_driver.h"
#include "jt/geometry_writers.h"
#include "jt/jt_output_test_support.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "primitives/primitive_kinds.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"

namespace {

using namespace primitive_kinds;

// The colour of kind k: a distinct packed RGB per kind.
int32_t colour_of(size_t k) { return static_cast<int32_t>(0x203040 + 0x1F0000 * k + 0x000F11 * k) & 0xFFFFFF; }

class PrimitiveOutput : public JtShapeTest {
protected:
    void SetUp() override {
        JtShapeTest::SetUp();
        run_options.units = 1.0;
        run_options.tess_output = 1;
    }
    // Every kind at the size, kind k with colour_of(first_colour + k); the
    // ids in kind order.
    std::vector<int32_t> add_kinds(double size, size_t first_colour = 0) {
        std::vector<int32_t> ids;
        for (size_t k = 0; k < std::size(kKinds); ++k) {
            const int32_t id = kKinds[k].make(model_, size);
            EXPECT_EQ(set_colour_attribute(model_.block.gco_data, id, COLOUR_SYSTEM_RGB, colour_of(first_colour + k)),
                      0);
            ids.push_back(id);
        }
        return ids;
    }

    PrimitiveModel model_;
};

// The mesh of one shape LOD and its colours.
struct ShapeMesh {
    MeshCheck mesh;
    ShapeTriangles read;
    std::vector<float> colours;
};

std::vector<ShapeMesh> shape_meshes(const jtread::File& file) {
    std::vector<ShapeMesh> out;
    for (const auto& entry : file.shapeLods) {
        ShapeMesh s;
        add_lod_triangles(entry.second, &s.read);
        if (s.read.triangles.empty()) continue;
        s.mesh = check_triangle_mesh(s.read.triangles, 1e-4);
        s.colours = entry.second.colours;
        out.push_back(s);
    }
    return out;
}

// True when every vertex colour of the shape is the packed RGB colour.
bool all_in_colour(const ShapeMesh& s, int32_t packed) {
    double rgb[3];
    colour_to_rgb(COLOUR_SYSTEM_RGB, packed, rgb);
    if (s.colours.empty()) return false;
    for (size_t i = 0; i + 2 < s.colours.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(s.colours[i + c] - rgb[c]) > 1e-6) return false;
    return true;
}

// Exactly one of the shapes is in the colour, and it is closed, its
// triangles turned alike, around the kind's volume at the size (within the
// exact area times the writer's default chord tolerance, 0.1 mm).
void expect_one_closed_set(const std::vector<ShapeMesh>& shapes, int32_t colour, const Kind& kind, double size) {
    SCOPED_TRACE(std::string(kind.name) + " size " + std::to_string(size));
    int found = 0;
    for (const ShapeMesh& s : shapes) {
        if (!all_in_colour(s, colour)) continue;
        ++found;
        EXPECT_EQ(s.mesh.open_edges, 0);
        EXPECT_EQ(s.mesh.same_way_edges, 0);
        EXPECT_GT(s.mesh.volume, 0.0);
        EXPECT_NEAR(s.mesh.volume, kind.volume * size * size * size, kind.area * size * size * 0.1);
    }
    EXPECT_EQ(found, 1);
}

TEST_F(PrimitiveOutput, EachKindBecomesOneClosedSetInItsColour) {
    const std::vector<int32_t> ids = add_kinds(2.0);
    JtkPart* part = JtkEntityFactory::createPart("primitives");
    for (int32_t id : ids) ASSERT_EQ(put_psol_jt_facets(&model_.block, id, part), 0) << written();
    ASSERT_EQ(part->numShapes(), static_cast<int>(ids.size()));
    jtread::File file;
    ASSERT_NO_FATAL_FAILURE(write_and_read(part, file));
    const std::vector<ShapeMesh> shapes = shape_meshes(file);
    ASSERT_EQ(shapes.size(), ids.size());
    // Each kind's set is found by its colour.
    for (size_t k = 0; k < ids.size(); ++k) expect_one_closed_set(shapes, colour_of(k), kKinds[k], 2.0);
    // The model's primitives are untouched: still primitives, attributes kept.
    for (int32_t id : ids) EXPECT_EQ(slot_entity_type(model_.block.gco_data, id), GCO_PSOL);
}

// A linear sweep of two squares (side 1 at the origin, side 2 beside it) in
// the plane z = 0 along z from 0 to 3, each square its own contour solution.
int32_t add_two_square_sweep(PrimitiveModel& model) {
    const double corners[2][4][2] = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{3, 0}, {5, 0}, {5, 2}, {3, 2}}};
    cont_sol* sols[2];
    for (int q = 0; q < 2; ++q) {
        int32_t ids[4];
        for (int k = 0; k < 4; ++k) {
            const double* a = corners[q][k];
            const double* b = corners[q][(k + 1) % 4];
            gco_string* line = create_string(302, a[0], a[1], 0.0, b[0], b[1], 0.0, 304);
            gco_pcurve* curve = nullptr;
            EXPECT_EQ(string_to_pcurve(line, &curve), 0);
            free_string(&line);
            ids[k] = append_test_entity(&model.block, GCO_PCURVE, curve);
        }
        const double values[4] = {0, 0, 0, 0};
        const char* exprs[4] = {"0.0", "0.0", "0.0", "0.0"};
        cont_dom* dom = create_cont_dom(2600, 4, ids, values, exprs);
        sols[q] = create_cont_sol(2600, 1, &dom, 1);
        free_cont_dom(&dom);
    }
    const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const double top[9] = {0, 0, 3, 1, 0, 0, 0, 1, 0};
    const double z[3] = {0, 0, 1};
    cont_def* contour = create_cont_def(2600, 2, sols, frame);
    feature_info* info = create_feature_info(0);
    plswp* record = create_plswp(2600, info, contour, z, 1, 0.0, "0", 3.0, "3", frame, top);
    free_feature_info(&info);
    free_cont_def(&contour);
    for (cont_sol*& sol : sols) free_cont_sol(&sol);
    return model.add_psol(PSOL_LINEAR_SWEEP, record);
}

// A sweep's block holds a solid per contour solution: each becomes a closed
// set of its own, none is left out.
TEST_F(PrimitiveOutput, EverySolidOfASweepBecomesASet) {
    const int32_t id = add_two_square_sweep(model_);
    JtkPart* part = JtkEntityFactory::createPart("sweep");
    ASSERT_EQ(put_psol_jt_facets(&model_.block, id, part), 0) << written();
    ASSERT_EQ(part->numShapes(), 2);
    jtread::File file;
    ASSERT_NO_FATAL_FAILURE(write_and_read(part, file));
    const std::vector<ShapeMesh> shapes = shape_meshes(file);
    ASSERT_EQ(shapes.size(), 2u);
    std::vector<double> volumes;
    for (const ShapeMesh& s : shapes) {
        EXPECT_EQ(s.mesh.open_edges, 0);
        EXPECT_EQ(s.mesh.same_way_edges, 0);
        volumes.push_back(s.mesh.volume);
    }
    std::sort(volumes.begin(), volumes.end());
    EXPECT_NEAR(volumes[0], 3.0, 1e-6);
    EXPECT_NEAR(volumes[1], 12.0, 1e-6);
}

// A primitive whose axis points coincide is reported, gives no set and the
// part stays as it was; an unsupported subtype says so at debug level.
TEST_F(PrimitiveOutput, PrimitivesThatCannotBeConvertedAddNothing) {
    const double p[3] = {1, 2, 3};
    const int32_t bad = model_.add_rotation(PSOL_CYLINDER, p, p, 0.0, 2.0);
    const int32_t plane = model_.add_psol(PSOL_PLANE, nullptr);
    JtkPart* part = JtkEntityFactory::createPart("primitives");
    EXPECT_EQ(put_psol_jt_facets(&model_.block, bad, part), -1);
    EXPECT_EQ(put_psol_jt_facets(&model_.block, plane, part), -1);
    EXPECT_EQ(part->numShapes(), 0);
    const std::string log = written();
    EXPECT_NE(log.find("rotation axis calculation failure\n"), std::string::npos) << log;
    EXPECT_NE(log.find("PRIM SOLID : gco sub type [3] not supported\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Unsupported prim type 10\n"), std::string::npos) << log;
    EXPECT_NE(log.find("PRIM SOLID : gco sub type [10] not supported\n"), std::string::npos) << log;
    part->unref();
}

// Without tess_output the exact B-rep writer, not built yet, reports the
// primitive; the status says it was not written; a primitive that cannot be
// converted gives the converter's status.
TEST_F(PrimitiveOutput, ExactOutputReportsThePrimitiveAsNotWritten) {
    run_options.tess_output = 0;
    const int32_t id = kKinds[0].make(model_, 1.0);
    int status = 0;
    EXPECT_EQ(put_psol_jt_brep(&model_.block, id, 0, nullptr, 0, &status), nullptr);
    EXPECT_EQ(status, -1);
    EXPECT_NE(written().find("Primitive solid GCO Id " + std::to_string(id) + " not written"), std::string::npos)
        << written();
    const int32_t plane = model_.add_psol(PSOL_PLANE, nullptr);
    status = 0;
    EXPECT_EQ(put_psol_jt_brep(&model_.block, plane, 0, nullptr, 0, &status), nullptr);
    EXPECT_EQ(status, -1);
}

}  // namespace

namespace {

// The whole export driver with tess_output on a model of standalone
// primitives, one of each kind at each size with its colour, and one whose
// axis points coincide: the file holds one closed polygon set per good
// primitive, in its colour, around its volume; the bad one is reported and
// written as nothing.
// The B-rep mode (jt_brep) and the part layout (collapse_hierarchy) of a run.
struct OutputMode {
    const char* name;
    int jt_brep;
    int collapse_hierarchy;
};

class PrimitiveExport : public PrimitiveOutput, public ::testing::WithParamInterface<OutputMode> {};

TEST_P(PrimitiveExport, WritesEveryPrimitiveAsAClosedColouredSet) {
    run_options.jt_brep = GetParam().jt_brep;
    if (GetParam().collapse_hierarchy >= 0) run_options.collapse_hierarchy = GetParam().collapse_hierarchy;
    const double sizes[2] = {1.0, 50.0};
    std::vector<int32_t> ids;
    for (double size : sizes) {
        const std::vector<int32_t> made = add_kinds(size, ids.size());
        ids.insert(ids.end(), made.begin(), made.end());
    }
    const double p[3] = {5, 5, 5};
    const int32_t bad = model_.add_rotation(PSOL_CONE, p, p, 2.0, 1.0);

    JtkConfig* config = nullptr;
    JtkCADExporter* exporter = nullptr;
    ASSERT_EQ(create_jt_exporter(&config, &exporter, "27.0.001"), 0);
    int32_t status = 0;
    put_gco_block_dmtk(&model_.block, path("primitives.jt").c_str(), config, exporter, &status, 0);
    ASSERT_FALSE(recorded_output_path.empty()) << written();
    jtread::File file;
    ASSERT_EQ(jtread::readFile(recorded_output_path, file), "");
    const std::vector<ShapeMesh> shapes = shape_meshes(file);
    EXPECT_EQ(shapes.size(), ids.size());
    for (size_t n = 0; n < ids.size(); ++n)
        expect_one_closed_set(shapes, colour_of(n), kKinds[n % std::size(kKinds)], sizes[n / std::size(kKinds)]);
    EXPECT_NE(written().find("rotation axis calculation failure\n"), std::string::npos) << written();
    // The primitive left out is named.
    EXPECT_NE(written().find("Primitive solid GCO Id " + std::to_string(bad) +
                             " not written: it could not be made into facets\n"),
              std::string::npos)
        << written();
    exporter->unref();
}

// A close primitive that cannot be built (its tube's first end lifted out of
// its plane) gives its surface back to the model: the export driver takes up
// the surface, which comes before the primitive, as a standalone surface
// (written as a sheet body of its own, tessellated in its own shape),
// beside the good close primitive's closed set.
TEST_F(PrimitiveOutput, FailedCloseGivesItsSurfaceBackToTheWriter) {
    const ContourFrame f(1.0);
    gco_psurface* tube = close_tube_surface(f, 1.0, 2.0);
    tube->rows[0][4 * 2 + 2] += 0.01;
    const int32_t surface = append_test_entity(&model_.block, GCO_PSURFACE, tube, 'g');
    feature_info* info = create_feature_info(0);
    pclos* record = create_pclos(2600, info, surface);
    free_feature_info(&info);
    const int32_t failed = model_.add_psol(PSOL_CLOSED_SURFACE, record);
    const int32_t good = close_tube(model_, 3.0);
    ASSERT_EQ(set_colour_attribute(model_.block.gco_data, good, COLOUR_SYSTEM_RGB, colour_of(0)), 0);

    JtkConfig* config = nullptr;
    JtkCADExporter* exporter = nullptr;
    ASSERT_EQ(create_jt_exporter(&config, &exporter, "27.0.001"), 0);
    int32_t status = 0;
    put_gco_block_dmtk(&model_.block, path("closes.jt").c_str(), config, exporter, &status, 0);
    ASSERT_FALSE(recorded_output_path.empty()) << written();
    EXPECT_EQ(model_.block.gco_data[surface].header->usage, 'n');
    EXPECT_NE(written().find("Close surface gco id " + std::to_string(surface) + " reset to normal\n"),
              std::string::npos)
        << written();
    EXPECT_NE(written().find("Primitive solid GCO Id " + std::to_string(failed) + " not written"), std::string::npos)
        << written();
    EXPECT_EQ(written().find("Surface GCO Id " + std::to_string(surface) + " not written"), std::string::npos)
        << written();
    jtread::File file;
    ASSERT_EQ(jtread::readFile(recorded_output_path, file), "");
    const std::vector<ShapeMesh> shapes = shape_meshes(file);
    ASSERT_EQ(shapes.size(), 2u) << written();
    const Kind& close_kind = kKinds[std::size(kKinds) - 1];
    ASSERT_EQ(std::string(close_kind.name), "CloseTube");
    expect_one_closed_set(shapes, colour_of(0), close_kind, 3.0);
    exporter->unref();
}

INSTANTIATE_TEST_SUITE_P(Modes, PrimitiveExport,
                         ::testing::Values(OutputMode{"JtBrep", 0, -1}, OutputMode{"ParasolidFromJtBrep", 1, -1},
                                           OutputMode{"ParasolidDirect", 2, -1},
                                           OutputMode{"ParasolidDirectPartPerEntity", 2, 0},
                                           OutputMode{"JtBrepSharedRegion", 0, 3}),
                         [](const ::testing::TestParamInfo<OutputMode>& info) { return std::string(info.param.name); });

}  // namespace
