// One kernel body from the topology of an open solid: the box skin, the
// disc and the holed plate become one sheet body whose holes are where the
// pierced extra faces were, checked with Open CASCADE; the senses of the
// faces; the body check only in check mode; and builds that fail, which
// must leave nothing in the kernel session and the caller's block as it was.
#include <gmock/gmock.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/topology.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_osol_body.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"
#include "support/brep_test_solids.h"
#include "support/open_solid_test_shapes.h"
#include "support/test_progress_file.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr double kPi = 3.14159265358979323846;

// What Open CASCADE makes of a body.
struct BodyShape {
    int faces = 0;
    int free_edges = 0;     // edges of one face
    int closed_holes = 0;   // closed wires of free edges
    bool valid = false;
    double area = 0;        // square millimetres
};

// The run options, builder output state and attribute definitions are reached through global
// accessors, so SetUp puts them in a known state and TearDown resets the options and output state
// again. Without this, an option set in one test, such as nocheck or mprops, would carry over into
// the next.
class PsOsolBodyTest : public PkTest {
public:
    void SetUp() override {
        PkTest::SetUp();
        reset_run_options(run_options);
        // Errors and info are both switched on because the tests look for their text in the log.
        run_options.errors = 1;
        run_options.info = 1;
        run_options.screenprint = 0;
        ps_output_state() = body_builder_output{};
        // The old definitions are cleared before the new ones are made; the other way round, the
        // clearing would wipe what define_ps_attributes() had just set up.
        ps_attribute_defs() = PsAttributeDefs{};
        define_ps_attributes();
        block_ = make_test_block();
        ASSERT_TRUE(log_.open("ps_osol_body_"));
    }
    void TearDown() override {
        log_.close();
        free_gco_block(&block_);
        ps_output_state() = body_builder_output{};
        reset_run_options(run_options);
        PkTest::TearDown();
    }

    // Measures the body with Open CASCADE, independently of the builder's own return code. If the
    // body can't be completed, the default BodyShape comes back with zero counts and valid false,
    // so the caller's expectations fail without a crash.
    static BodyShape shape_of(int body) {
        BodyShape out;
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        if (pk_layer::complete_body(body, &completed) != 0 || !completed) return out;
        const TopoDS_Shape& shape = completed->shape;
        // An indexed map holds a shape once however often it is met, so Extent() counts distinct
        // faces.
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        out.faces = faces.Extent();
        TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
        TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
        // These maps are indexed from 1. An edge shared by two faces lists both and is not free;
        // an edge listing one face lies on a boundary of the sheet.
        for (int k = 1; k <= edge_faces.Extent(); ++k)
            if (edge_faces(k).Extent() == 1) ++out.free_edges;
        // The outer boundary of a sheet is a closed wire of free edges too, so closed_holes counts
        // it along with the inner holes.
        ShapeAnalysis_FreeBounds bounds(shape);
        TopTools_IndexedMapOfShape wires;
        TopExp::MapShapes(bounds.GetClosedWires(), TopAbs_WIRE, wires);
        out.closed_holes = wires.Extent();
        out.valid = BRepCheck_Analyzer(shape).IsValid();
        GProp_GProps props;
        BRepGProp::SurfaceProperties(shape, props, 1e-10);
        // Surface properties are taken with unit density, so the mass is the area.
        out.area = props.Mass();
        return out;
    }
    // The kernel allocates the face array, so it is copied into the vector and then freed here. A
    // failed call gives an empty vector, which the callers catch by its size.
    static std::vector<int> body_faces(int body) {
        int n = 0;
        PK_FACE_t* faces = nullptr;
        std::vector<int> out;
        if (PK_BODY_ask_faces(body, &n, &faces) == 0) out.assign(faces, faces + n);
        if (faces != nullptr) PK_MEMORY_free(faces);
        return out;
    }
    // A failed lookup returns false, the same as a reversed face, so the EXPECT_EQ is what tells
    // the two apart.
    static bool same_sense(int face) {
        const pk_layer::TopologyData* data = nullptr;
        EXPECT_EQ(pk_layer::find_topology(face, &data, KI_class_face), 0);
        return data != nullptr && data->same_sense;
    }
    // The build of solid must fail, leave the session as it was before and
    // the caller's block as it was.
    void expect_refused(int32_t solid) {
        const long before = pk_layer_live_entities();
        const int32_t ents = block_.num_ents;
        // Starts non-zero so that the zero expected below proves the failing build cleared the
        // output itself.
        int body = 77;
        EXPECT_EQ(osol_topology_to_ps_body(&block_, solid, &body), -1);
        EXPECT_EQ(body, 0);
        EXPECT_EQ(pk_layer_live_entities(), before);
        EXPECT_EQ(block_.num_ents, ents);
    }

    gco_block block_{};
    TestProgressFile log_;
};

// The skin is the four 10 by 10 walls of a box, 4 * 100 = 400. Each open end has four free edges,
// making 8 in two closed wires, while the edges between neighbouring walls have two faces each.
TEST_F(PsOsolBodyTest, BoxSkinBecomesOneSheetOfFourFacesWithTwoHoles) {
    const TestSolid skin = append_test_box_skin(&block_, 10.0);
    const int32_t ents = block_.num_ents;
    int body = 0;
    ASSERT_EQ(osol_topology_to_ps_body(&block_, skin.solid, &body), 0) << log_.written();
    ASSERT_NE(body, 0);
    EXPECT_EQ(pk_test::class_of(body), KI_class_body);
    EXPECT_EQ(body_faces(body).size(), 4u);
    const BodyShape shape = shape_of(body);
    EXPECT_EQ(shape.faces, 4);
    EXPECT_EQ(shape.free_edges, 8);
    EXPECT_EQ(shape.closed_holes, 2);
    EXPECT_TRUE(shape.valid);
    EXPECT_NEAR(shape.area, 400.0, 1e-6);
    // The caller's block is not changed: the extra faces went to the copy.
    EXPECT_EQ(block_.num_ents, ents);
    EXPECT_THAT(log_.written(), Not(HasSubstr("ERROR")));
}

TEST_F(PsOsolBodyTest, DiscBecomesABodyOfOneFace) {
    const TestSolid disc = append_test_disc(&block_, 5.0);
    int body = 0;
    ASSERT_EQ(osol_topology_to_ps_body(&block_, disc.solid, &body), 0) << log_.written();
    const BodyShape shape = shape_of(body);
    EXPECT_EQ(shape.faces, 1);
    EXPECT_EQ(shape.free_edges, 1);
    EXPECT_TRUE(shape.valid);
    EXPECT_NEAR(shape.area, kPi * 25.0, 1e-3);
}

// Four outer edges and four round each hole give 4 + 2 * 4 = 12. The outer boundary and two holes
// make three closed wires, and each hole takes 9 from the area of 100, leaving 82.
TEST_F(PsOsolBodyTest, PlateWithTwoHolesKeepsItsThreeBoundaries) {
    const TestSolid plate = append_test_holed_plate(&block_, 10.0);
    int body = 0;
    ASSERT_EQ(osol_topology_to_ps_body(&block_, plate.solid, &body), 0) << log_.written();
    const BodyShape shape = shape_of(body);
    EXPECT_EQ(shape.faces, 1);
    EXPECT_EQ(shape.free_edges, 12);
    EXPECT_EQ(shape.closed_holes, 3);
    EXPECT_TRUE(shape.valid);
    EXPECT_NEAR(shape.area, 100.0 - 2 * 9.0, 1e-6);
}

// The solids are added to one block and built one after another, each picked out by its own index.
// Only the last argument differs between the two hemispheres, so the change of sense comes from
// the direction of the sphere.
TEST_F(PsOsolBodyTest, SphereFaceOfPositiveDirectionIsAttachedWithSenseZeroAPlaneWithOne) {
    const TestSolid dome = append_test_hemisphere(&block_, 5.0, 1);
    int body = 0;
    ASSERT_EQ(osol_topology_to_ps_body(&block_, dome.solid, &body), 0) << log_.written();
    std::vector<int> faces = body_faces(body);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_FALSE(same_sense(faces[0]));

    const TestSolid inward = append_test_hemisphere(&block_, 5.0, -1);
    ASSERT_EQ(osol_topology_to_ps_body(&block_, inward.solid, &body), 0) << log_.written();
    faces = body_faces(body);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(same_sense(faces[0]));

    const TestSolid disc = append_test_disc(&block_, 5.0);
    ASSERT_EQ(osol_topology_to_ps_body(&block_, disc.solid, &body), 0) << log_.written();
    faces = body_faces(body);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(same_sense(faces[0]));
}

TEST_F(PsOsolBodyTest, NocheckRunsNoBodyCheck) {
    const TestSolid skin = append_test_box_skin(&block_, 10.0);
    // A body check would fail; with the default nocheck none runs.
    pk_layer_fail_call("CHCKEN", KI_bad_tag);
    int body = 0;
    EXPECT_EQ(osol_topology_to_ps_body(&block_, skin.solid, &body), 0) << log_.written();
    EXPECT_NE(body, 0);
    // In check mode the failing check refuses the body, and nothing is left.
    run_options.nocheck = 0;
    // The body built above is still in the session; expect_refused counts the live entities after
    // it, so only leftovers of the second build would show.
    expect_refused(skin.solid);
    EXPECT_THAT(log_.written(), HasSubstr("in checking body tag"));
    pk_layer_fail_call("CHCKEN", 0);
}

TEST_F(PsOsolBodyTest, CheckModeKeepsASoundBody) {
    run_options.nocheck = 0;
    const TestSolid skin = append_test_box_skin(&block_, 10.0);
    int body = 0;
    EXPECT_EQ(osol_topology_to_ps_body(&block_, skin.solid, &body), 0) << log_.written();
    EXPECT_EQ(shape_of(body).faces, 4);
}

TEST_F(PsOsolBodyTest, CurveThatCannotBeMadeLeavesNoBody) {
    const TestSolid skin = append_test_box_skin(&block_, 10.0);
    // A string of one point: no kernel curve runs along it.
    object<gco_string>(block_, skin.curves[5])->sections[0].num_points = 1;
    expect_refused(skin.solid);
    EXPECT_THAT(log_.written(), HasSubstr("Error in creation of curve id"));
}

// The refusal is logged as information that speaks of sewing, yet this function still returns -1
// and gives no body.
TEST_F(PsOsolBodyTest, SurfaceTheKernelRefusesLeavesNoBody) {
    const TestSolid skin = append_test_box_skin(&block_, 10.0);
    pk_layer_fail_call("ATTGEO", KI_invalid_geometry);
    expect_refused(skin.solid);
    pk_layer_fail_call("ATTGEO", 0);
    EXPECT_THAT(log_.written(), HasSubstr("INFO : A problem (999) occurred attaching surface"));
    EXPECT_THAT(log_.written(), HasSubstr("The body will be created by sewing"));
}

// ATTGEO makes the build fail and DELENT makes its clean-up fail, so both deletion messages must
// appear. The live entity count is not compared here, because the deletions themselves are made to
// fail.
TEST_F(PsOsolBodyTest, RefusedBodyDeletionFallsBackToDetachingTheGeometry) {
    const TestSolid skin = append_test_box_skin(&block_, 10.0);
    pk_layer_fail_call("ATTGEO", KI_invalid_geometry);
    pk_layer_fail_call("DELENT", KI_bad_tag);
    int body = 0;
    EXPECT_EQ(osol_topology_to_ps_body(&block_, skin.solid, &body), -1);
    pk_layer_fail_call("DELENT", 0);
    pk_layer_fail_call("ATTGEO", 0);
    EXPECT_THAT(log_.written(), HasSubstr("in deleting sheet body tag"));
    EXPECT_THAT(log_.written(), HasSubstr("in deleting geometry ent tag"));
}

TEST_F(PsOsolBodyTest, PiercingFailureLeavesNoBody) {
    const TestSolid skin = append_test_box_skin(&block_, 10.0);
    pk_layer_fail_call("PIERCE", KI_bad_value);
    expect_refused(skin.solid);
    pk_layer_fail_call("PIERCE", 0);
}

TEST_F(PsOsolBodyTest, BadTopologyLeavesNoBody) {
    const TestSolid skin = append_test_box_skin(&block_, 10.0);
    // An index 40 past the end of the block, so the edge's first vertex refers to no entity.
    object<gco_edge>(block_, skin.edges[0])->vertid[0] = block_.num_ents + 40;
    expect_refused(skin.solid);
}

TEST_F(PsOsolBodyTest, EntityThatIsNoOpenSolidIsRefused) {
    const TestSolid skin = append_test_box_skin(&block_, 10.0);
    // Tried in turn are an entity of another type, a negative index and the first index past the
    // end, since valid ones run from 0 to num_ents - 1.
    expect_refused(skin.faces[0]);
    expect_refused(-1);
    expect_refused(block_.num_ents);
    int body = 0;
    // Null arguments are tested directly because expect_refused always passes a real block and a
    // real output.
    EXPECT_EQ(osol_topology_to_ps_body(nullptr, 0, &body), -1);
    EXPECT_EQ(osol_topology_to_ps_body(&block_, skin.solid, nullptr), -1);
}

TEST_F(PsOsolBodyTest, SmallBodyMassPropertiesAreInMillimetres) {
    run_options.mprops = 1;
    // The radius is chosen so that pi * r * r is 50, about 3.989 mm. In square metres that area
    // would be 0.00005, so the expected 50.0 shows the conversion; a sheet encloses no volume,
    // hence the zero.
    const TestSolid disc = append_test_disc(&block_, std::sqrt(50.0 / kPi));
    int body = 0;
    ASSERT_EQ(osol_topology_to_ps_body(&block_, disc.solid, &body), 0) << log_.written();
    EXPECT_THAT(log_.written(), HasSubstr("Body mass properties surface area 50.0"));
    EXPECT_THAT(log_.written(), HasSubstr("mm**2 volume 0.0000000000 mm**3"));
}

}  // namespace
