// B-rep solids written as facets under tess_output: every face facetted into
// one polygon set of triangles with vertex normals and face colours, the
// solid given back its own type, the chord tolerance rule, a face that
// cannot be facetted, and the triangles read back from a written JT file as
// a closed mesh around the solid's volume.
#include "jt/brep_polygon_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "facet/face_facetting.h"
#include "facet/facet_records.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/well_known_attributes.h"
#include "jt/colour_helpers.h"
#include "jt/fsol_shapes.h"
#include "jt/jt_output_test_support.h"
#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/facet_test_faces.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"

namespace {

class BrepPolygonSetTest : public JtShapeTest {
protected:
    void SetUp() override {
        JtShapeTest::SetUp();
        run_options.units = 1.0;
        run_options.soltol = 0.01;
        run_options.tess_output = 1;
    }
    void make(const std::string& name) { ASSERT_TRUE(make_facet_test_case(name, &case_)); }
    // The case's solid retyped as the export driver does under tess_output.
    void retype() { case_.block.gco_data[case_.solid.solid].header->entity_type = GCO_FSOL; }
    gco_brep* solid() { return static_cast<gco_brep*>(case_.block.gco_data[case_.solid.solid].entity); }
    int type() const { return case_.block.gco_data[case_.solid.solid].header->entity_type; }
    // Facets face alone gets from the face facetter.
    int facets_of(int32_t face) {
        facet_set s{};
        const int n = facet_face(case_.block.gco_data, face, &s) == 0 ? s.num_facets : -1;
        free_face_facets(&s);
        return n;
    }
    FacetTestCase case_;
};

}  // namespace

// The box: one polygon set of every face's triangles, the solid a B-rep
// again, the messages of the run; read back from the file the triangles
// close around the box's volume with their normals outward.
TEST_F(BrepPolygonSetTest, BoxBecomesOneClosedSetOfTriangles) {
    make("box");
    int expected = 0;
    for (int32_t face : case_.solid.faces) expected += facets_of(face);
    ASSERT_GT(expected, 0) << written();
    const int id = case_.solid.solid;
    solid()->complet = 0;   // a closed volume as the reader makes it
    retype();
    JtkPart* part = JtkEntityFactory::createPart("box");
    ASSERT_EQ(put_fsol_jt(&case_.block, id, part), 0) << written();
    EXPECT_EQ(type(), GCO_BREP);
    ASSERT_EQ(part->numShapes(), 1);
    JtkShape* shape = part->getShape(0);
    ASSERT_TRUE(shape->isOfType(JtkPOLYGONSET));
    EXPECT_EQ(shape->numPrimitives(), expected);
    EXPECT_EQ(shape->getMaterial(), nullptr);
    const std::string log = written();
    EXPECT_NE(log.find("Processing Brep GCO Id " + std::to_string(id) + " as a Facetted Solid"), std::string::npos);
    for (int32_t face : case_.solid.faces)
        EXPECT_NE(log.find("facets for GCO Face " + std::to_string(face) + "\n"), std::string::npos) << face;
    EXPECT_NE(log.find("Completed Brep GCO Id " + std::to_string(id)), std::string::npos);
    EXPECT_EQ(log.find("facet_brep_as_polygon_set"), std::string::npos) << log;

    jtread::File file;
    ASSERT_NO_FATAL_FAILURE(write_and_read(part, file));
    const ShapeTriangles read = shape_triangles(file);
    const MeshCheck m = check_triangle_mesh(read.triangles, 1e-5);
    EXPECT_EQ(m.triangles, expected);
    EXPECT_EQ(read.not_triangles, 0);
    EXPECT_EQ(read.without_normals, 0);
    EXPECT_EQ(read.normals_against, 0);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    EXPECT_NEAR(m.volume, case_.exact_volume, 0.01 * case_.exact_volume);
    // Without colours anywhere every triangle is white.
    for (const auto& entry : file.shapeLods)
        for (float c : entry.second.colours) EXPECT_EQ(c, 1.0f);
}

// Colours: a face's own COLOUR, else the solid's; an open solid goes back
// to its own type.
TEST_F(BrepPolygonSetTest, FaceColourOverridesTheSolidColour) {
    make("box");
    const int32_t blue_face = case_.solid.faces[1];
    ASSERT_EQ(set_colour_attribute(case_.block.gco_data, blue_face, COLOUR_SYSTEM_RGB, 0x0000FF), 0);
    solid()->complet = 1;
    const int first = facets_of(case_.solid.faces[0]), second = facets_of(blue_face);
    retype();
    JtkPolygonSet* shape = facet_brep_as_polygon_set(&case_.block, case_.solid.solid, 0xFF0000);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(type(), GCO_OPEN_SOLID);
    for (int i = 0; i < shape->numPrimitives(); ++i) {
        ASSERT_EQ(shape->primitiveColourCount(i), 1);
        const float* c = shape->primitiveColours(i);
        const bool blue = i >= first && i < first + second;
        EXPECT_EQ(c[0], blue ? 0.0f : 1.0f) << i;
        EXPECT_EQ(c[2], blue ? 1.0f : 0.0f) << i;
    }
}

// A chord tolerance below 1e-8 model units is replaced by 0.1 mm in model
// units before the first face; a usable one is kept.
TEST_F(BrepPolygonSetTest, TooSmallChordToleranceBecomesATenthOfAMillimetre) {
    const double cases[][3] = {
        // soltol, units, after
        {0.0, 1.0, 0.1}, {-1.0, 25.4, 0.1 / 25.4}, {1e-9, 1.0, 0.1}, {0.05, 1.0, 0.05}, {0.0, 0.0, 0.1}};
    make("box");
    for (const auto& c : cases) {
        run_options.soltol = c[0];
        run_options.units = c[1];
        retype();
        ASSERT_NE(facet_brep_as_polygon_set(&case_.block, case_.solid.solid, -1), nullptr);
        EXPECT_DOUBLE_EQ(run_options.soltol, c[2]) << c[0] << " " << c[1];
    }
}

// A third face that cannot be facetted ends the solid with an error; the
// triangles of the first two stay.
TEST_F(BrepPolygonSetTest, FailingThirdFaceKeepsTheFirstTwo) {
    make("box");
    const int kept = facets_of(case_.solid.faces[0]) + facets_of(case_.solid.faces[1]);
    retype();
    solid()->faceid[2] = case_.solid.edges[0];   // not a face
    JtkPolygonSet* shape = facet_brep_as_polygon_set(&case_.block, case_.solid.solid, -1);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->numPrimitives(), kept);
    EXPECT_NE(written().find("Error in processing face " + std::to_string(case_.solid.edges[0]) + " of solid " +
                             std::to_string(case_.solid.solid)),
              std::string::npos);
    EXPECT_EQ(written().find("facets for GCO Face " + std::to_string(case_.solid.faces[3]) + "\n"),
              std::string::npos);
}

// Entities that are no B-rep solid give nothing; a solid none of whose
// faces can be facetted is not attached and says so.
TEST_F(BrepPolygonSetTest, NothingMadeIsNotAttached) {
    make("box");
    retype();
    EXPECT_EQ(facet_brep_as_polygon_set(&case_.block, case_.solid.faces[0], -1), nullptr);
    EXPECT_EQ(facet_brep_as_polygon_set(&case_.block, case_.block.num_ents, -1), nullptr);
    EXPECT_EQ(facet_brep_as_polygon_set(nullptr, 0, -1), nullptr);
    solid()->faceid[0] = case_.solid.edges[0];
    JtkPart* part = JtkEntityFactory::createPart("none");
    EXPECT_EQ(put_fsol_jt(&case_.block, case_.solid.solid, part), -1);
    EXPECT_EQ(part->numShapes(), 0);
    EXPECT_NE(written().find("Brep GCO Id " + std::to_string(case_.solid.solid) + ": no facets made - not written"),
              std::string::npos);
}

// The closed solids with curved faces, read back from the file, close
// around their volume.
class CurvedBrepPolygonSet : public BrepPolygonSetTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CurvedBrepPolygonSet, ReadBackMeshIsClosedAroundTheVolume) {
    make(GetParam());
    retype();
    JtkPart* part = JtkEntityFactory::createPart("curved");
    ASSERT_EQ(put_fsol_jt(&case_.block, case_.solid.solid, part), 0) << written();
    jtread::File file;
    ASSERT_NO_FATAL_FAILURE(write_and_read(part, file));
    const ShapeTriangles read = shape_triangles(file);
    const MeshCheck m = check_triangle_mesh(read.triangles, 1e-5);
    EXPECT_EQ(read.normals_against, 0);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    EXPECT_NEAR(m.volume, case_.exact_volume, 0.01 * case_.exact_volume);
}

INSTANTIATE_TEST_SUITE_P(Solids, CurvedBrepPolygonSet, ::testing::Values("capped_cylinder", "closed_sphere"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
