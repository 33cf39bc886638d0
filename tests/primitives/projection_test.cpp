// The projection primitive: a planar face projected along a direction onto a
// plane becomes a closed, consistently oriented solid whose slots follow the
// converter's numbering; its volume, measured on the facetted mesh, is the
// face's area times its distance from the plane along the plane's normal,
// whatever the direction; bad primitives and faces are refused with a message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "primitives/brep_linkage.h"
#include "primitives/primitive_test_support.h"
#include "primitives/projection.h"
#include "primitives/projection_test_faces.h"
#include "support/brep_solid_mesh.h"
#include "support/triangle_mesh_check.h"

namespace {

// Each conversion case builds a polygon face and a projection record in a PrimitiveModel, turns
// the primitive into an OwnedBlock and checks the return code. Successful blocks are then checked
// slot by slot, for linkage, and mostly as a facetted mesh. Refusals are recognised by -1 and by
// text in the captured log. The single-shape tests share the fixture's model, while the
// table-driven ones build a fresh model for each case so that no ids or edits carry over. The last
// two tests call the converter's helper functions directly and convert nothing.
const double kProjX[3] = {1, 0, 0}, kProjY[3] = {0, 1, 0}, kProjZ[3] = {0, 0, 1};
const double kProjOrigin[3] = {0, 0, 0};

class ProjectionToBrep : public PrimitiveLogTest {
protected:
    // The base set-up runs first, so the values assigned here are the ones in force during the
    // test. The oblique volume test also reads soltol back as a factor of its error bound.
    void SetUp() override {
        PrimitiveLogTest::SetUp();
        run_options.units = 1.0;
        run_options.soltol = 0.1;
    }
    // The projection of the polygon face along D onto the plane (O, U, V).
    int32_t project(const std::vector<ProjectionCorner>& corners, const double D[3], const double O[3],
                    const double U[3], const double V[3], bool pcurves = false, const std::vector<int>& senses = {}) {
        // The face axes are fixed to x and y, so the corners must share one z. Tilted or standing
        // faces have to call add_projection_polygon_face themselves with their own axes.
        polygon_ = add_projection_polygon_face(&model_.block, corners, kProjX, kProjY, pcurves, senses);
        return add_projection_primitive(model_, polygon_.face, D, O, U, V);
    }
    // The facetted block's mesh check.
    MeshCheck projection_mesh(const OwnedBlock& b) {
        std::vector<MeshTriangle> mesh;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one. After a failed facetting the check still runs on
        // whatever the mesh holds.
        EXPECT_TRUE(facet_brep_solid(b.slots, 0, &mesh)) << log();
        return check_triangle_mesh(mesh, 1e-6);
    }

    PrimitiveModel model_;
    // Holds only ids into model_'s block, so it means nothing without that model. Each test gets a
    // new fixture object, hence a new pair.
    ProjectionPolygon polygon_;
};

TEST_F(ProjectionToBrep, SquareStraightDownGivesFortyFiveSlotsWithFourPlanarSides) {
    const double down[3] = {0, 0, -1};
    const int32_t id = project(projection_rectangle(0, 0, 1, 1, 2), down, kProjOrigin, kProjX, kProjY);
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    ASSERT_EQ(b.count, 45);
    expect_sound_block(b, 1.0);
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
    EXPECT_EQ(b.at<gco_brep>(0)->nfaces[0], 6);
    // Side faces come in pairs from slot 5, the plane in the odd slot and its face in the even
    // one: side 0 is 5 and 6, side 3 is 11 and 12.
    for (int32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(b.type(2 * s + 5), GCO_PLANE) << s;
        EXPECT_EQ(b.type(2 * s + 6), GCO_FACE) << s;
        EXPECT_EQ(b.at<gco_face>(2 * s + 6)->nedges[0], 4) << "a rectangle";
    }
    // Top edges 13..16, bottom edges 17..20, lateral edges 21..24, their curves
    // 12 further on, top vertices 37..40 and bottom vertices 41..44.
    for (int32_t e = 13; e <= 24; ++e) EXPECT_EQ(b.type(e), GCO_EDGE) << e;
    // The offset equals the number of edges, 4 top + 4 bottom + 4 lateral = 12, so edge 13 uses
    // curve 25 and edge 24 uses curve 36.
    for (int32_t e = 13; e <= 24; ++e) EXPECT_EQ(b.at<gco_edge>(e)->curvid, e + 12) << e;
    for (int32_t v = 37; v <= 44; ++v) EXPECT_EQ(b.type(v), GCO_VERTEX) << v;
    // The top keeps the height of the projected face, z = 2, and the bottom lies in the target
    // plane, z = 0.
    EXPECT_DOUBLE_EQ(b.at<gco_vertex>(37)->org[2], 2.0);
    EXPECT_DOUBLE_EQ(b.at<gco_vertex>(41)->org[2], 0.0);
    EXPECT_EQ(b.slots[0].he_id, model_.block.gco_data[id].he_id);
    const MeshCheck m = projection_mesh(b);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    // Base 1 by 1 times height 2. All faces are planar, so facetting loses nothing and the bound
    // can be tight.
    EXPECT_NEAR(m.volume, 2.0, 1e-9);
}

// The exact surface area of the projected polygon: both ends and one
// parallelogram per side.
double projection_exact_area(const std::vector<ProjectionCorner>& c, double area, const double shift[3]) {
    // For a 2 by 1 rectangle shifted by (0, 1.5, -2), the ends give 2 * 2 = 4, the long sides 5
    // each and the short sides 2 each, 18 in total.
    double total = 2.0 * area;
    for (size_t k = 0; k < c.size(); ++k) {
        const ProjectionCorner& a = c[k];
        // The index wraps so that the last corner joins back to the first.
        const ProjectionCorner& b = c[(k + 1) % c.size()];
        const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        // The length of the cross product of side and shift is the area of the parallelogram the
        // side sweeps; its sign does not matter because only the length is summed.
        const double x[3] = {e[1] * shift[2] - e[2] * shift[1], e[2] * shift[0] - e[0] * shift[2],
                             e[0] * shift[1] - e[1] * shift[0]};
        total += std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    }
    return total;
}

// One row of the volume table. Width, depth and height are all scaled by the size, while the
// direction is used as given and need not have unit length.
struct ProjectionVolumeCase {
    const char* name;
    double width, depth;   // of the rectangle, times the size
    double direction[3];
    bool pcurves;
    // One entry per side, negative where the edge's curve runs against the loop; empty means that
    // all run with it.
    std::vector<int> senses;
    bool target_flipped;   // target plane axes y, x: its normal points down
};

TEST_F(ProjectionToBrep, StraightAndObliqueProjectionsCloseAroundAreaTimesPerpendicularDistance) {
    const std::vector<ProjectionVolumeCase> cases = {
        {"square straight", 1, 1, {0, 0, -1}, false, {}, false},
        {"rectangle straight pcurves", 2, 1, {0, 0, -1}, true, {}, false},
        {"rectangle oblique", 2, 1, {0, 0.6, -0.8}, false, {}, false},
        {"square oblique both ways", 1, 1, {0.3, -0.4, -2.0}, true, {}, false},
        {"rectangle oblique reversed edges", 3, 1, {0.5, 0.5, -1}, false, {1, -1, 1, -1}, false},
        {"pcurves reversed edges", 1, 2, {-0.2, 0.1, -1}, true, {-1, -1, 1, 1}, false},
        {"target normal down", 2, 1, {0, 0.6, -0.8}, false, {}, true},
        {"projected upwards onto the plane behind", 1, 1, {0, 0, 1}, false, {}, false},
    };
    for (const ProjectionVolumeCase& c : cases)
        for (double size : {1.0, 2.0, 3.0, 4.0, 5.0, 100.0}) {
            SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(size));
            PrimitiveModel model;
            // The face lies two sizes above the target plane z = 0, so the expected volume grows
            // with the cube of the size.
            const double h = 2.0 * size;
            // The rectangle is placed off the origin, so results do not depend on a corner
            // coinciding with the target plane's origin.
            const auto corners =
                projection_rectangle(0.5 * size, -0.25 * size, (0.5 + c.width) * size, (c.depth - 0.25) * size, h);
            const ProjectionPolygon face =
                add_projection_polygon_face(&model.block, corners, kProjX, kProjY, c.pcurves, c.senses);
            // Swapping the target axes turns the normal from +z to -z but leaves the plane itself
            // at z = 0, so the same volume is expected.
            const int32_t id =
                add_projection_primitive(model, face.face, c.direction, kProjOrigin, c.target_flipped ? kProjY : kProjX,
                                         c.target_flipped ? kProjX : kProjY);
            OwnedBlock b;
            // A failure here ends the whole test, not just this row, since the later checks read
            // slots of the block.
            ASSERT_EQ(primitive_to_brep(model.block.gco_data, id, &b.slots, &b.count), 0) << log();
            EXPECT_EQ(b.count, 45);
            expect_sound_block(b, size);
            EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
            std::vector<MeshTriangle> mesh;
            ASSERT_TRUE(facet_brep_solid(b.slots, 0, &mesh)) << log();
            const MeshCheck m = check_triangle_mesh(mesh, 1e-6 * size);
            const double area = c.width * c.depth * size * size;
            // Steps along the direction, chosen so that the shift always ends at -h in z. With h =
            // 2 and direction (0, 0.6, -0.8), t is -2.5 and the shift is (0, 1.5, -2). For the
            // upward direction t is positive, so the face moves backwards along its direction to
            // reach the plane.
            const double t = h / c.direction[2];
            const double shift[3] = {-t * c.direction[0], -t * c.direction[1], -h};
            EXPECT_EQ(m.open_edges, 0);
            EXPECT_EQ(m.same_way_edges, 0);
            EXPECT_GT(m.volume, 0.0);
            // The allowed error is surface area times chord tolerance. It grows with the square of
            // the size and the volume with the cube, so large sizes test more strictly: for the 2
            // by 1 oblique case it is 1.8 in 4 at size 1, but 18000 in 4000000 at size 100.
            EXPECT_NEAR(m.volume, area * h, projection_exact_area(corners, area, shift) * run_options.soltol);
        }
}

TEST_F(ProjectionToBrep, ProjectionVectorInThePlaneIsRefused) {
    // Not exactly parallel: the direction leaves the plane by about 0.3 degrees, so the refusal
    // must work with a tolerance rather than a test for zero.
    const double along[3] = {1, 0, 0.005};
    const int32_t id = project(projection_rectangle(0, 0, 1, 1, 2), along, kProjOrigin, kProjX, kProjY);
    OwnedBlock b;
    EXPECT_EQ(to_brep(model_, id, b), -1);
    EXPECT_EQ(b.count, 0);
    EXPECT_NE(log().find("Projection vector and plane are parallel\n"), std::string::npos) << log();
}

TEST_F(ProjectionToBrep, VerticesOnBothSidesOfThePlaneAreRefused) {
    // A face tilted through the plane z = 0.
    const std::vector<ProjectionCorner> corners = {{0, 0, 1}, {1, 0, 1}, {1, 1, -1}, {0, 1, -1}};
    // The unit vector along the side from (0, 0, 1) to (0, 1, -1). Corners at z = 1 reach the
    // plane along the direction, those at z = -1 only against it, which is what gets the face
    // refused.
    const double v[3] = {0, 1 / std::sqrt(5.0), -2 / std::sqrt(5.0)};
    polygon_ = add_projection_polygon_face(&model_.block, corners, kProjX, v, false);
    const double down[3] = {0, 0, -1};
    const int32_t id = add_projection_primitive(model_, polygon_.face, down, kProjOrigin, kProjX, kProjY);
    OwnedBlock b;
    EXPECT_EQ(to_brep(model_, id, b), -1);
    EXPECT_NE(log().find("Projection direction altered sides - invalid projection\n"), std::string::npos) << log();
}

TEST_F(ProjectionToBrep, EdgeInTheTargetPlaneIsSharedByTopAndBottomAndHasNoSideFace) {
    // A unit square standing on the plane z = 0, pushed back and down onto it:
    // a wedge of triangular section 1/2.
    const std::vector<ProjectionCorner> corners = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    polygon_ = add_projection_polygon_face(&model_.block, corners, kProjX, kProjZ, false);
    // The two upper corners land at y = 1, z = 0 and the two lower ones stay put, so the section
    // has corners (0, 0), (0, 1) and (1, 0) in y and z.
    const double D[3] = {0, 1, -1};
    const int32_t id = add_projection_primitive(model_, polygon_.face, D, kProjOrigin, kProjX, kProjY);
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    // E 4, B 3, C 2.
    ASSERT_EQ(b.count, 3 * 4 + 4 * 3 + 3 * 2 + 5);
    expect_sound_block(b, 1.0);
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
    // The first top edge (slot 2B + 5 = 11) lies in the plane: top and bottom.
    const auto* shared = b.at<gco_edge>(11);
    // Slot 2 is the top face and slot 4 the bottom one. No separate bottom edge exists here, so
    // the edge must name both for the solid to close.
    EXPECT_EQ(shared->faceid[0], 2);
    EXPECT_EQ(shared->faceid[1], 4);
    const auto* bottom = b.at<gco_face>(4);
    EXPECT_EQ(bottom->edgeptr[0], 11);
    // Two of the three side faces are triangles, all three planes.
    int triangles = 0;
    for (int32_t s = 0; s < 3; ++s) {
        EXPECT_EQ(b.type(2 * s + 5), GCO_PLANE) << s;
        // The sides next to the shared edge are triangles because one of their corners does not
        // move; the side opposite keeps four edges.
        if (b.at<gco_face>(2 * s + 6)->nedges[0] == 3) ++triangles;
    }
    EXPECT_EQ(triangles, 2);
    // The vertices on the plane are top vertices only: 4 top, 2 bottom.
    int vertices = 0;
    for (int32_t k = 0; k < b.count; ++k) vertices += b.type(k) == GCO_VERTEX;
    EXPECT_EQ(vertices, 6);
    const MeshCheck m = projection_mesh(b);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    EXPECT_NEAR(m.volume, 0.5, 1e-9);
}

TEST_F(ProjectionToBrep, PrimitiveWithoutItsRecordIsRefused) {
    const int32_t id = model_.add_psol(PSOL_PROJECTION, nullptr);
    OwnedBlock b;
    EXPECT_EQ(to_brep(model_, id, b), -1);
    EXPECT_EQ(b.slots, nullptr);
    EXPECT_NE(log().find("Error - project primitive has no parameter record\n"), std::string::npos) << log();
}

TEST_F(ProjectionToBrep, PsurfaceEntityIsNotYetSupported) {
    // A psurface gets a message of its own, unlike the other unsupported entity types in the table
    // further down.
    gco_psurface* surface = create_psurface(-1);
    const int32_t entity = append_test_entity(&model_.block, GCO_PSURFACE, surface);
    const double down[3] = {0, 0, -1};
    const int32_t id = add_projection_primitive(model_, entity, down, kProjOrigin, kProjX, kProjY);
    OwnedBlock b;
    EXPECT_EQ(to_brep(model_, id, b), -1);
    EXPECT_NE(log().find("Project primitive - surface not yet supported\n"), std::string::npos) << log();
}

// A bad primitive or face: the message, -1, no block, count 0.
struct ProjectionBadCase {
    const char* name;
    // Changes one thing in an otherwise valid model. It is a plain function pointer, so the
    // lambdas in the table cannot capture and must reach everything through their arguments.
    void (*spoil)(PrimitiveModel&, const ProjectionPolygon&, pproj*);
    const char* message;
};

TEST_F(ProjectionToBrep, BadEntitiesLoopsAndVectorsAreRefusedWithAMessage) {
    const std::vector<ProjectionBadCase> cases = {
        {"entity naming a plane", [](PrimitiveModel&, const ProjectionPolygon& p, pproj* r) { r->entity = p.plane; },
         "Project primitive - unsupported projection entity type 22\n"},
        {"entity naming the empty slot 0", [](PrimitiveModel&, const ProjectionPolygon&, pproj* r) { r->entity = 0; },
         "Project primitive - unsupported projection entity type 0\n"},
        {"entity naming a string",
         [](PrimitiveModel&, const ProjectionPolygon& p, pproj* r) { r->entity = p.curves[0]; },
         "Project primitive - unsupported projection entity type 3\n"},
        {"negative entity", [](PrimitiveModel&, const ProjectionPolygon&, pproj* r) { r->entity = -4; },
         "Project primitive - unsupported projection entity type 0\n"},
        {"vertex entry in the loop",
         [](PrimitiveModel& m, const ProjectionPolygon& p, pproj*) {
             // A negative loop entry stands for a vertex, not an edge use, hence the negated id.
             // The next case stores the id unnegated, so it is taken as an edge use whose slot
             // holds a vertex.
             object<gco_face>(m.block, p.face)->edgeptr[2] = -p.vertices[2];
         },
         "holds vertex"},
        {"use naming a vertex slot",
         [](PrimitiveModel& m, const ProjectionPolygon& p, pproj*) {
             object<gco_face>(m.block, p.face)->edgeptr[1] = p.vertices[1];
         },
         "is not an edge"},
        {"loop of only collapsed sides",
         [](PrimitiveModel& m, const ProjectionPolygon& p, pproj*) {
             // An entry of 0 is a side without an edge. One such side is accepted, as the
             // collapsed-side test shows, but a loop needs at least one real edge.
             for (int k = 0; k < 4; ++k) object<gco_face>(m.block, p.face)->edgeptr[k] = 0;
         },
         "has no edge"},
        {"edge on a missing curve",
         [](PrimitiveModel& m, const ProjectionPolygon& p, pproj*) {
             object<gco_edge>(m.block, p.edges[3])->curvid = p.plane;
         },
         "Unsupported project face edge curve"},
        {"loop that does not close",
         [](PrimitiveModel& m, const ProjectionPolygon& p, pproj*) {
             // The curve still runs from corner 1 to corner 2, so reversing only the use makes the
             // second side start at (1, 1) while the first ended at (1, 0).
             object<gco_face>(m.block, p.face)->direction[1] = -1;
         },
         "does not close"},
        {"direction not finite", [](PrimitiveModel&, const ProjectionPolygon&, pproj* r) { r->direction[1] = NAN; },
         "is not finite"},
        {"target axes parallel",
         [](PrimitiveModel&, const ProjectionPolygon&, pproj* r) { r->plane[6] = 1, r->plane[7] = 0; },
         "target plane axes are parallel"},
    };
    for (const ProjectionBadCase& c : cases) {
        SCOPED_TRACE(c.name);
        PrimitiveModel model;
        const ProjectionPolygon face =
            add_projection_polygon_face(&model.block, projection_rectangle(0, 0, 1, 1, 1), kProjX, kProjY, false);
        const double down[3] = {0, 0, -1};
        const int32_t id = add_projection_primitive(model, face.face, down, kProjOrigin, kProjX, kProjY);
        // Spoiling comes after the primitive is added because several cases edit its record in
        // place.
        c.spoil(model, face, projection_record(model, id));
        OwnedBlock b;
        // A nonzero start value, so that the 0 expected below proves the converter resets the
        // count on failure.
        b.count = 7;
        EXPECT_EQ(primitive_to_brep(model.block.gco_data, id, &b.slots, &b.count), -1);
        EXPECT_EQ(b.slots, nullptr);
        EXPECT_EQ(b.count, 0);
        EXPECT_NE(log().find(c.message), std::string::npos) << log();
    }
}

TEST_F(ProjectionToBrep, CollapsedSideOfTheFaceStaysOnTheTopAndIsLeftOutBelow) {
    // The square with a use of no edge (a side collapsed to its corner) after
    // its second side.
    polygon_ = add_projection_polygon_face(&model_.block, projection_rectangle(0, 0, 1, 1, 1), kProjX, kProjY, false);
    gco_face* old = object<gco_face>(model_.block, polygon_.face);
    // A new face is made because the existing one was created for four uses and the loop now needs
    // five.
    gco_face* face = create_face(2100, 0, static_cast<int>(polygon_.plane), 1, 5, 1);
    face->nedges[0] = 5;
    // k walks the five new uses and j the four old ones, so the new loop is old sides 0 and 1, the
    // collapsed side, then old sides 2 and 3.
    for (int k = 0, j = 0; k < 5; ++k) {
        if (k == 2) {
            face->edgeptr[k] = 0;
            face->direction[k] = 0;
            // Both ends lie at uv (1, 1), the corner where the second side ends and the third
            // begins, so the loop stays closed in uv as well.
            face->curvelist[k] = make_uv_segment(1, 1, 1, 1, 1);
            continue;
        }
        face->edgeptr[k] = old->edgeptr[j];
        face->direction[k] = old->direction[j];
        face->curvelist[k] = old->curvelist[j];
        // The uv curve now belongs to the new face. Clearing the old pointer keeps free_face from
        // releasing a curve still in use.
        old->curvelist[j++] = nullptr;
    }
    free_face(&old);
    // The new face takes over the same slot, so polygon_.face and the face ids stored in the edges
    // stay valid.
    model_.block.gco_data[polygon_.face].entity = face;
    const double down[3] = {0, 0, -1};
    const int32_t id = add_projection_primitive(model_, polygon_.face, down, kProjOrigin, kProjX, kProjY);
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    // The same count as the plain square: the collapsed side adds no edge, curve, vertex or side
    // face.
    ASSERT_EQ(b.count, 45);
    const auto* top = b.at<gco_face>(2);
    ASSERT_EQ(top->nedges[0], 5);
    EXPECT_EQ(top->edgeptr[2], 0);
    // Use 3 of the top is the square's third side, whose edge is 13 + 2 = 15; the collapsed use
    // shifts positions in the loop but not edge slots.
    EXPECT_EQ(top->edgeptr[3], 15);
    EXPECT_EQ(b.at<gco_face>(4)->nedges[0], 4);
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
    const MeshCheck m = projection_mesh(b);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_NEAR(m.volume, 1.0, 1e-9);
}

TEST_F(ProjectionToBrep, ReentrantEndIsMirroredWithinToleranceAndReportedBeyondIt) {
    const double D[3] = {0, 0, 1};
    const double Q0[3] = {0, 0, 0}, Q2[3] = {2, 0, 0};
    double Q1[3] = {-0.01, 0, 5};
    // Q2 lies along +x from Q0, and Q1 lies 0.01 behind Q0, within the 0.05 allowed, so its x is
    // mirrored to 0.01. The offset of 5 along D does not count as distance and must survive.
    fix_reentrant_end(Q0, Q1, Q2, D, 0.05, "primitive edge curve");
    EXPECT_NEAR(Q1[0], 0.01, 1e-12);
    EXPECT_EQ(Q1[2], 5.0);
    double far[3] = {-0.2, 0, 0};
    // Being 0.2 behind is beyond the tolerance: the point is left where it is and only a warning
    // is logged.
    fix_reentrant_end(Q0, far, Q2, D, 0.05, "primitive edge curve");
    EXPECT_EQ(far[0], -0.2);
    EXPECT_NE(log().find("Warning for project primitive edge curve - reentrant at\n"), std::string::npos) << log();
    // A point already ahead of Q0 must not be touched, however far it lies to the side.
    double ahead[3] = {0.5, 1, 0};
    fix_reentrant_end(Q0, ahead, Q2, D, 0.05, "surface edge");
    EXPECT_EQ(ahead[0], 0.5);
}

TEST_F(ProjectionToBrep, NearlyAxisAlignedVectorsAreCleaned) {
    PrimitiveModel model;
    feature_info* info = create_feature_info(0);
    // Components of 0.00001 and 0.00002 are below the 1e-4 passed to the cleaning and must become
    // exactly 0. Index 4 of the plane is the y component of its first axis, since the origin fills
    // the first three entries.
    const double direction[3] = {0.00001, 0, -1}, plane[9] = {0, 0, 0, 1, 0.00002, 0, 0, 1, 0};
    pproj* record = create_pproj(2600, info, 0, direction, plane);
    free_feature_info(&info);
    clean_projection_vectors(record, 1e-4);
    EXPECT_EQ(record->direction[0], 0.0);
    EXPECT_EQ(record->plane[4], 0.0);
    EXPECT_EQ(record->plane[3], 1.0);
    // The record was never added to a model, so the test has to free it itself.
    free_pproj(&record);
}

}   // namespace
