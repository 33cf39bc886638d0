// Completion: bodies in the kernel's form (a box of planes, lines and
// points; a cylinder without a seam; a cone and a sphere with vertex loops)
// made into valid Open CASCADE solids of exact volume, area and centre; an
// inside-out body stays inside out; missing geometry gives a code.
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeExtend_Status.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <memory>

#include "platform/pk/pk_crtoby_test_support.h"
#include "platform/pk/pk_graph_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

namespace {

using pk_layer::CompletedBody;

// A failed completion is only recorded here, because EXPECT does not stop the test, and the
// pointer comes back empty. Callers therefore assert it before they look at the shape.
std::shared_ptr<const CompletedBody> completed_shape(int body) {
    std::shared_ptr<const CompletedBody> out;
    EXPECT_EQ(pk_layer::complete_body(body, &out), KI_no_errors);
    return out;
}

// The integral runs over the oriented faces, so the sign tells which way they point: positive when
// the normals point out of the material, negative for an inside-out body. Mass() is the plain
// volume since no density is given, here in cubic millimetres. The centre is written only when a
// pointer is passed.
double shape_volume(const TopoDS_Shape& shape, gp_Pnt* centre = nullptr) {
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    if (centre) *centre = properties.CentreOfMass();
    return properties.Mass();
}

double area_of(const TopoDS_Shape& shape) {
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(shape, properties);
    return properties.Mass();
}

// The map holds a shape once however many parents use it and whichever way round, so this counts
// distinct shapes. An edge shared by two faces counts once, where a bare explorer walk would meet
// it twice.
int count_of(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind) {
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map.Extent();
}

// The allowance scales with the exact value: for 24e9 mm^3 it is 24 mm^3. fabs keeps it positive
// for the negative volumes of inside-out bodies. An exact value of zero would leave no allowance
// at all.
void expect_relative(double value, double exact) { EXPECT_NEAR(value, exact, 1e-9 * std::fabs(exact)); }

using CompletionTest = PkTest;

TEST_F(CompletionTest, BoxOfPlanesLinesAndPointsIsAValidSolidOfExactVolumeAreaAndCentre) {
    // 2 x 3 x 4 m: inside, millimetres.
    const pk_test::BoxGraph box = pk_test::box_graph(2.0, 3.0, 4.0);
    pk_test::attach_box(box);
    const auto body = completed_shape(box.body);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->shape.ShapeType(), TopAbs_SOLID);
    EXPECT_TRUE(BRepCheck_Analyzer(body->shape).IsValid());
    gp_Pnt centre;
    // 2 x 3 x 4 m is 24 m^3, and one cubic metre is 1e9 mm^3. The area below comes from pairs of
    // faces of 6, 8 and 12 m^2 at 1e6 mm^2 each, 52e6 in all.
    expect_relative(shape_volume(body->shape, &centre), 24e9);
    expect_relative(area_of(body->shape), 2 * (6e6 + 8e6 + 12e6));
    // Half of each side in millimetres, which also fixes the box's place: one corner at the
    // origin, the rest along the positive axes.
    EXPECT_NEAR(centre.X(), 1000.0, 1e-9);
    EXPECT_NEAR(centre.Y(), 1500.0, 1e-9);
    EXPECT_NEAR(centre.Z(), 2000.0, 1e-9);
    EXPECT_EQ(count_of(body->shape, TopAbs_FACE), 6);
    // Six faces of four sides make 24 edge uses. Twelve distinct edges, and eight vertices, show
    // that neighbouring faces share their boundary shapes instead of each having its own.
    EXPECT_EQ(count_of(body->shape, TopAbs_EDGE), 12);
    EXPECT_EQ(count_of(body->shape, TopAbs_VERTEX), 8);
    // Every entity of the graph has its shape, and the shape its tag.
    for (const std::vector<int>* tags : {&box.faces, &box.loops, &box.edges, &box.vertices}) {
        for (int tag : *tags) {
            const TopoDS_Shape* shape = body->find(tag);
            ASSERT_NE(shape, nullptr) << tag;
            // Find throws on a key that is not bound, so the binding is asserted first and a
            // missing tag ends the test as a plain failure.
            ASSERT_TRUE(body->tag_of.IsBound(*shape));
            EXPECT_EQ(body->tag_of.Find(*shape), tag);
        }
    }
    EXPECT_EQ(body->tag_of.Find(body->shape), box.body);
}

TEST_F(CompletionTest, KeptShapeServesUntilTheBodyChanges) {
    const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
    pk_test::attach_box(box);
    const auto first = completed_shape(box.body);
    // This compares the pointers, not the shapes: a second call on an unchanged body must hand
    // back the very same object.
    EXPECT_EQ(completed_shape(box.body), first);
    int ifail = -1;
    // Taking the surface off one face is a change to the body, so the kept shape may no longer be
    // served. The next call must complete the body anew and find the face bare. It calls
    // complete_body directly because completed_shape expects success.
    DETGEO(&box.faces[0], &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    std::shared_ptr<const CompletedBody> again;
    EXPECT_EQ(pk_layer::complete_body(box.body, &again), KI_geometry_missing);
}

TEST_F(CompletionTest, EveryFaceSenseFlippedGivesANegativeVolume) {
    // The same planes and loops, each face's normal against its surface's.
    const pk_test::BoxGraph box = pk_test::box_graph(2.0, 3.0, 4.0, /*inside_out=*/true);
    // Both halves of the inversion are needed together: the loops run the other way round and the
    // face sense is 0, so loops and normals still agree. That is why the shape is valid and only
    // the sign of its volume changes.
    pk_test::attach_box(box, /*face_sense=*/0);
    const auto body = completed_shape(box.body);
    ASSERT_TRUE(body);
    EXPECT_TRUE(BRepCheck_Analyzer(body->shape).IsValid());
    expect_relative(shape_volume(body->shape), -24e9);
}

// Solids of revolution in the kernel's form: no seam, vertex loops at an
// apex or a pole. Completion adds the seams and degenerate edges (untagged)
// and keeps every graph entity's tag.
TEST_F(CompletionTest, CylinderConeAndSphereInTheKernelsForm) {
    // In metres, like the graph's other lengths; the factors 1e9 and 1e6 in the table bring
    // volumes and areas to millimetres.
    const double r = 0.5, h = 1.5;
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. The sphere
        // and hemisphere take h only to fit the signature and ignore it.
        pk_test::RoundGraph (*make)(double r, double h);
        double volume, area;  // mm^3, mm^2
        int occt_edges;       // with Open CASCADE's seam and degenerate edges
    };
    // Each body reaches three edges differently: the cylinder has two circles and a seam, the cone
    // a base circle, a seam and a degenerate apex edge, the sphere a seam and two degenerate
    // poles, the hemisphere an equator, a seam and one degenerate pole. The hemisphere's area is
    // the dome's 2 pi r^2 plus the flat disc's pi r^2.
    const Case cases[] = {
        {"cylinder: two circle loops", [](double r, double h) { return pk_test::cylinder_solid(r, h); },
         M_PI * r * r * h * 1e9, (2 * M_PI * r * r + 2 * M_PI * r * h) * 1e6, 3},
        {"cone: base loop and apex vertex loop", [](double r, double h) { return pk_test::cone_solid(r, h); },
         M_PI * r * r * h / 3.0 * 1e9, (M_PI * r * r + M_PI * r * std::hypot(r, h)) * 1e6, 3},
        {"sphere: two pole vertex loops", [](double r, double) { return pk_test::sphere_solid(r); },
         4.0 / 3.0 * M_PI * r * r * r * 1e9, 4 * M_PI * r * r * 1e6, 3},
        {"hemisphere: equator loop and pole vertex loop", [](double r, double) { return pk_test::hemisphere_solid(r); },
         2.0 / 3.0 * M_PI * r * r * r * 1e9, 3 * M_PI * r * r * 1e6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pk_test::RoundGraph round = c.make(r, h);
        const auto body = completed_shape(round.body);
        ASSERT_TRUE(body);
        EXPECT_TRUE(BRepCheck_Analyzer(body->shape).IsValid());
        expect_relative(shape_volume(body->shape), c.volume);
        expect_relative(area_of(body->shape), c.area);
        EXPECT_EQ(count_of(body->shape, TopAbs_EDGE), c.occt_edges);
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(body->shape, TopAbs_EDGE, edges);
        int tagged_edges = 0;
        // Indexed maps count from 1 to Extent() inclusive. The tagged edges must equal the graph's
        // own in number, so a seam or degenerate edge that was given a tag would show up here.
        for (int i = 1; i <= edges.Extent(); ++i) tagged_edges += body->tag_of.IsBound(edges(i)) ? 1 : 0;
        EXPECT_EQ(tagged_edges, static_cast<int>(round.edges.size()));
        for (const std::vector<int>* tags : {&round.faces, &round.edges, &round.vertices})
            for (int tag : *tags) {
                const TopoDS_Shape* shape = body->find(tag);
                ASSERT_NE(shape, nullptr) << tag;
                EXPECT_EQ(body->tag_of.Find(*shape), tag);
            }
    }
}

// The distance between each edge's curve and its pcurves that completion
// keeps for the edge repair: for every edge but the degenerate ones, as the
// same-parameter analysis measures it on the shape, and still so on the
// copy made when a tolerance is raised since.
void expect_kept_deviations(const CompletedBody& body) {
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(body.shape, TopAbs_EDGE, edges);
    int measured = 0;
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        // A degenerate edge has no curve in space, only a pcurve, so there is no distance to
        // measure.
        if (BRep_Tool::Degenerated(edge)) continue;
        const double* kept = body.same_parameter_deviation.Seek(edge);
        // Seek gives a null pointer for an edge that was not kept. A failed ASSERT leaves only
        // this helper, not the calling test, and is allowed here because the function returns
        // void.
        ASSERT_NE(kept, nullptr) << "edge " << i;
        ShapeAnalysis_Edge analysis;
        double deviation = 0.0;
        analysis.CheckSameParameter(edge, deviation);
        ASSERT_FALSE(analysis.Status(ShapeExtend_FAIL));
        // Exact equality on purpose: the kept number must be the one the analysis gives for this
        // very shape, not merely one close to it.
        EXPECT_EQ(*kept, deviation) << "edge " << i;
        ++measured;
    }
    // Guards against passing without having compared anything, as would happen if the map were
    // empty or held only degenerate edges.
    EXPECT_GT(measured, 0);
}

TEST_F(CompletionTest, EdgeDeviationsAreKeptAsTheAnalysisMeasuresThem) {
    const pk_test::BoxGraph box = pk_test::box_graph(2.0, 3.0, 4.0);
    pk_test::attach_box(box);
    const pk_test::RoundGraph cylinder = pk_test::cylinder_solid(0.5, 1.5);
    const pk_test::RoundGraph sphere = pk_test::sphere_solid(0.5);
    for (int body_tag : {box.body, cylinder.body, sphere.body}) {
        SCOPED_TRACE(body_tag);
        const auto body = completed_shape(body_tag);
        ASSERT_TRUE(body);
        expect_kept_deviations(*body);
    }
    // A raised tolerance: the body's shape is a copy of the kept one.
    const auto before = completed_shape(cylinder.body);
    int edge = cylinder.edges[0], results = 0, second = 0, ifail = -1;
    const double tolerance = 1e-5;
    SETLEN(&edge, &tolerance, &results, &second, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    DELENT(&results, &ifail);
    const auto after = completed_shape(cylinder.body);
    ASSERT_TRUE(after);
    ASSERT_NE(after, before);
    // IsSame compares the underlying shape and its location, so this shows that the raised
    // tolerance went to a copy and the shape handed out earlier was not altered. The kept
    // deviations must be bound to the copy's edges, since the old edges would not be found as
    // keys.
    EXPECT_FALSE(after->shape.IsSame(before->shape));
    EXPECT_EQ(after->same_parameter_deviation.Extent(), before->same_parameter_deviation.Extent());
    expect_kept_deviations(*after);
}

TEST_F(CompletionTest, GeometryMissingGivesACodeForEachKindOfEntity) {
    // A face, an edge, a vertex without geometry.
    for (int missing = 0; missing < 3; ++missing) {
        // Each pass starts from an empty session and a fully attached box, so the one entity
        // stripped below is the only cause of the code: a face on pass 0, an edge on pass 1, a
        // vertex on pass 2.
        pk_layer_reset();
        const pk_test::BoxGraph box = pk_test::box_graph(1.0, 1.0, 1.0);
        pk_test::attach_box(box);
        const int entity = missing == 0 ? box.faces[2] : missing == 1 ? box.edges[5] : box.vertices[7];
        int ifail = -1;
        DETGEO(&entity, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        std::shared_ptr<const CompletedBody> out;
        EXPECT_EQ(pk_layer::complete_body(box.body, &out), KI_geometry_missing) << missing;
        // A failure must leave the caller's pointer empty, not pointing to a partial body.
        EXPECT_FALSE(out);
    }
}

// The box of box_graph made by CRTOBY instead, numbered as the body builder
// numbers it: body 1, shell 2, faces 3..8, loops 9..14, edges 15..26,
// vertices 27..34.
pk_test::BoxGraph box_by_crtoby(double a, double b, double c, bool inside_out) {
    // types and children run in parallel, and an entity's identifier is its index plus 1. Entities
    // must therefore be appended in exactly the order of the numbering above, or the identifiers
    // written into children would name the wrong ones.
    std::vector<int> types = {KI_class_body, KI_class_shell}, ids;
    std::vector<std::vector<int>> children = {{2}, {3, 4, 5, 6, 7, 8}};
    const int(*ends)[2] = pk_test::box_edge_ends();
    for (int f = 0; f < 6; ++f) {
        types.push_back(KI_class_face);
        children.push_back({9 + f});
    }
    for (int f = 0; f < 6; ++f) {
        std::vector<int> cycle = pk_test::box_cycles()[f];
        // Keeps the first corner and runs the rest backwards: 0 1 2 3 becomes 0 3 2 1. Every edge
        // use of the loop then changes sign.
        if (inside_out) cycle = {cycle[0], cycle[3], cycle[2], cycle[1]};
        std::vector<int> uses;
        for (int k = 0; k < 4; ++k) {
            const int from = cycle[k], to = cycle[(k + 1) % 4];
            // Finds the edge joining the two corners. Its identifier is positive if it runs from
            // the first to the second and negative if it runs back, so edge 4 used backwards
            // becomes -19. The modulo above closes the cycle from the fourth corner to the first.
            for (int e = 0; e < 12; ++e) {
                if (ends[e][0] == from && ends[e][1] == to) uses.push_back(15 + e);
                if (ends[e][0] == to && ends[e][1] == from) uses.push_back(-(15 + e));
            }
        }
        types.push_back(KI_class_loop);
        children.push_back(uses);
    }
    for (int e = 0; e < 12; ++e) {
        types.push_back(KI_class_edge);
        children.push_back({27 + ends[e][0], 27 + ends[e][1]});
    }
    for (int v = 0; v < 8; ++v) {
        types.push_back(KI_class_vertex);
        children.push_back({});
    }
    for (std::size_t i = 0; i < types.size(); ++i) ids.push_back(static_cast<int>(i) + 1);
    const pk_crtoby_test::Made made = pk_crtoby_test::crtoby(KI_topology_solid, types, ids, children);
    EXPECT_EQ(made.state, KI_topology_ok);
    pk_test::BoxGraph box;
    // A refused graph gives a box without tags, which the callers catch by asserting that its body
    // is not 0. The ranges below are the identifiers less 1, with the end left out: faces 3 to 8
    // are indices 2 to 7.
    if (made.tags.size() != 34) return box;
    box.body = made.tags[0];
    box.shell = made.tags[1];
    box.faces.assign(made.tags.begin() + 2, made.tags.begin() + 8);
    box.loops.assign(made.tags.begin() + 8, made.tags.begin() + 14);
    box.edges.assign(made.tags.begin() + 14, made.tags.begin() + 26);
    box.vertices.assign(made.tags.begin() + 26, made.tags.end());
    for (int f = 0; f < 6; ++f) box.face_cycles.push_back(pk_test::box_cycles()[f]);
    // The sizes play no part in the graph, which is the same for any box; they are only recorded
    // for attaching the geometry.
    box.size[0] = a;
    box.size[1] = b;
    box.size[2] = c;
    return box;
}

int count_by_idcoen(int body, int type) {
    int list = 0, count = -1, ifail = -1;
    IDCOEN(&body, &type, &list, &count, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    // IDCOEN hands its answer back as a list entity, which the caller has to delete. The count
    // starts at -1 so that a call that sets nothing cannot pass for a real number.
    EXPECT_EQ(pk_test::delent(list), KI_no_errors);
    return count;
}

TEST_F(CompletionTest, BoxMadeByCrtobyAndAttachedGeometry) {
    const pk_test::BoxGraph box = box_by_crtoby(2.0, 3.0, 4.0, false);
    ASSERT_NE(box.body, 0);
    pk_test::attach_box(box);
    EXPECT_EQ(count_by_idcoen(box.body, KI_class_face), 6);
    EXPECT_EQ(count_by_idcoen(box.body, KI_class_edge), 12);
    EXPECT_EQ(count_by_idcoen(box.body, KI_class_vertex), 8);
    const auto body = completed_shape(box.body);
    ASSERT_TRUE(body);
    EXPECT_TRUE(BRepCheck_Analyzer(body->shape).IsValid());
    gp_Pnt centre;
    expect_relative(shape_volume(body->shape, &centre), 24e9);
    expect_relative(area_of(body->shape), 2 * (6e6 + 8e6 + 12e6));
    EXPECT_NEAR(centre.Distance(gp_Pnt(1000.0, 1500.0, 2000.0)), 0.0, 1e-9);
}

TEST_F(CompletionTest, InsideOutBoxByCrtobyIsNegativeUntilNegated) {
    const pk_test::BoxGraph box = box_by_crtoby(2.0, 3.0, 4.0, true);
    ASSERT_NE(box.body, 0);
    pk_test::attach_box(box, /*face_sense=*/0);
    expect_relative(shape_volume(completed_shape(box.body)->shape), -24e9);
    int ifail = -1;
    // Negation must also retire the shape completed just before. Serving the kept one again would
    // repeat -24e9, whereas the size has to stay and the sign to turn.
    NEGENT(&box.body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const auto body = completed_shape(box.body);
    ASSERT_TRUE(body);
    EXPECT_TRUE(BRepCheck_Analyzer(body->shape).IsValid());
    expect_relative(shape_volume(body->shape), 24e9);
}

TEST_F(CompletionTest, DiscSheetOnARingEdgeWithoutVertex) {
    // One face on a plane bounded by a circle edge with no vertex.
    pk_test::GraphBuilder g(KI_body_sheet);
    const int ring = g.edge({});
    const int face = g.face({g.loop({ring})});
    g.finish({g.shell({face})});
    const double origin[3] = {0.1, 0.2, 0.3}, up[3] = {0, 0, 1}, r = 0.4;
    ASSERT_EQ(pk_test::attgeo(face, pk_test::plane(origin, up), 1), KI_no_errors);
    ASSERT_EQ(pk_test::attgeo(ring, pk_test::circle(origin, up, r), 1), KI_no_errors);
    const auto body = completed_shape(g.body());
    ASSERT_TRUE(body);
    // A sheet of one shell is that shell itself, with no compound around it.
    EXPECT_EQ(body->shape.ShapeType(), TopAbs_SHELL);
    EXPECT_TRUE(BRepCheck_Analyzer(body->shape).IsValid());
    expect_relative(area_of(body->shape), M_PI * r * r * 1e6);
    // The vertex Open CASCADE needs on the ring has no tag.
    EXPECT_EQ(count_of(body->shape, TopAbs_VERTEX), 1);
    // The count above has shown that there is just one vertex, so the explorer's first is the one
    // added on the ring.
    EXPECT_FALSE(body->tag_of.IsBound(TopExp_Explorer(body->shape, TopAbs_VERTEX).Current()));
    EXPECT_NE(body->find(ring), nullptr);
}

TEST_F(CompletionTest, WireAndAcornBodiesKeepTheirSurfaceLessFaces) {
    pk_test::GraphBuilder wire(KI_body_wire);
    const int v0 = wire.vertex(), v1 = wire.vertex();
    const int edge = wire.edge({v0, v1});
    // The single loop runs out along the edge and back, so the edge is used once in each sense and
    // the loop closes on the vertex it started from.
    wire.finish({wire.shell({wire.face({wire.loop({edge, -edge})})})});
    const double a[3] = {0, 0, 0}, b[3] = {0.5, 0, 0};
    ASSERT_EQ(pk_test::attgeo(edge, pk_test::line_through(a, b), 1), KI_no_errors);
    ASSERT_EQ(pk_test::attgeo(v0, pk_test::point_at(0, 0, 0), 1), KI_no_errors);
    ASSERT_EQ(pk_test::attgeo(v1, pk_test::point_at(0.5, 0, 0), 1), KI_no_errors);
    const auto wire_body = completed_shape(wire.body());
    ASSERT_TRUE(wire_body);
    EXPECT_TRUE(BRepCheck_Analyzer(wire_body->shape).IsValid());
    EXPECT_EQ(count_of(wire_body->shape, TopAbs_EDGE), 1);
    // The face exists only in the graph. With no surface it gives no shape, and that must not
    // count as missing geometry.
    EXPECT_EQ(count_of(wire_body->shape, TopAbs_FACE), 0);
    for (int tag : {edge, v0, v1}) EXPECT_NE(wire_body->find(tag), nullptr) << tag;

    pk_test::GraphBuilder acorn(KI_body_acorn);
    const int point = acorn.vertex();
    acorn.finish({acorn.shell({acorn.face({acorn.loop({point})})})});
    ASSERT_EQ(pk_test::attgeo(point, pk_test::point_at(1, 2, 3), 1), KI_no_errors);
    const auto acorn_body = completed_shape(acorn.body());
    ASSERT_TRUE(acorn_body);
    EXPECT_EQ(acorn_body->shape.ShapeType(), TopAbs_VERTEX);
    // The shape is the body's and its vertex's; its tag, the vertex's (as a
    // sheet's one shell's is the shell's).
    ASSERT_NE(acorn_body->find(acorn.body()), nullptr);
    // One shape stands for two entities here. Looking up by tag can lead from both to the same
    // shape, but tag_of holds a single tag for each shape, and the vertex has it.
    EXPECT_EQ(acorn_body->tag_of.Find(acorn_body->shape), point);
}

TEST_F(CompletionTest, BadTagsGiveCodes) {
    std::shared_ptr<const CompletedBody> out;
    EXPECT_EQ(pk_layer::complete_body(0, &out), KI_bad_tag);
    EXPECT_EQ(pk_layer::complete_body(12345, &out), KI_bad_tag);
    // The point is a live entity, so its tag is good and only its class is wrong. The two tags
    // above name no entity at all.
    EXPECT_EQ(pk_layer::complete_body(pk_test::point_at(0, 0, 0), &out), KI_wrong_class);
}

}  // namespace
