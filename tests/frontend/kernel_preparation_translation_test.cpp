// The block preparation for the kernel through the program: a model of a
// box volume and a cylinder volume translated by default (exact bodies,
// tolerant modelling) and with nopstolmodel logs none of the preparation's
// stage errors and writes both solids as closed meshes. The box read in this
// process with its top plane moved 0.002 off its edges, prepared and built
// as a kernel body with tolerant modelling: the tolerances are attached and
// Open CASCADE's BRepCheck_Analyzer finds the body valid. A model of a box
// and a cube with a flat polynomial top, one of whose top edges has a NURBS
// geometric curve with a negative weight, goes through the program the same
// way: no stage errors, the cube read as a solid, both solids closed meshes.
// The same model read in this process with the box's corner moved 0.002 off
// its top plane and built as kernel bodies: the kernel edges at that corner
// carry the tolerance made from 1.1 times the gap Open CASCADE measures, the
// others none, no tolerance at all without tolerant modelling, every body
// valid.
#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_kernel.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_topology.h"
#include "repair/parasolid_preparation.h"
#include "support/program_translation.h"
#include "support/test_progress_file.h"

#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/kernel_body_read_test.h"
#include "frontend/program_run_support.h"
#include "frontend/volume_model_dimensions.h"
#include "support/catia_kernel_prep_models.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace kernel_preparation_translation_tests {

TEST(KernelPreparationTranslation, DefaultAndNoTolerantModellingRunsPrepareWithoutStageErrors) {
    for (const std::string option : {"", "nopstolmodel"}) {
        const std::string dir = config_test::test_directory() + (option.empty() ? "/default" : "/" + option);
        std::vector<std::string> options;
        if (!option.empty()) options.push_back(option);
        std::string log;
        ASSERT_NO_FATAL_FAILURE(translate_model_in(dir, "volumes.model", box_and_cylinder_model(), options, &log));
        for (const char* stage : {"curves", "solids", "faces"})
            EXPECT_EQ(log.find(std::string("while processing ") + stage + " for Parasolid"), std::string::npos)
                << option << log;
        EXPECT_EQ(log.find("Error in edge and vertex tolerance calcs"), std::string::npos) << option << log;
        EXPECT_EQ(log.find("not written"), std::string::npos) << option << log;
        jtread::File f;
        ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "") << option;
        expect_two_closed_solids(f, 20, kBoxSide * kBoxSide * kBoxSide,
                                 kPi * kCylinderRadius * kCylinderRadius * kCylinderHeight, 0.005, "box " + option,
                                 "cylinder " + option);
    }
}

class KernelPreparationBodies : public KernelBodyReadTest {
protected:
    void TearDown() override {
        progress_.close();
        KernelBodyReadTest::TearDown();
    }
    TestProgressFile progress_;
};

TEST_F(KernelPreparationBodies, BoxWithATopPlaneOffItsEdgesBuildsAValidTolerantBody) {
    CatiaWriterModel m;
    catia_add_planar_volume(m, catia_box_sides(kBoxSide), std::vector<int>(6, 1));
    ASSERT_EQ(read_model(m), 0) << log_text_;
    int32_t solid = -1;
    for (int32_t i = 0; i < block_.num_ents; ++i)
        if (slot_entity_type(block_.gco_data, i) == GCO_BREP) solid = i;
    ASSERT_GE(solid, 0) << log_text_;
    // The plane of the top face (normal +z at z = L) moved up by 0.002.
    int moved = 0;
    for (int32_t i = 0; i < block_.num_ents; ++i) {
        auto* p = slot_object<gco_plane>(block_.gco_data, i, GCO_PLANE);
        if (!p || std::fabs(std::fabs(p->c) - 1) > 1e-9 || std::fabs(p->org[2] - kBoxSide) > 1e-9) continue;
        const bool minus_form = std::fabs(p->d + p->c * p->org[2]) < 1e-9;
        p->org[2] += 0.002;
        p->d = minus_form ? -p->c * p->org[2] : p->c * p->org[2];
        ++moved;
    }
    ASSERT_EQ(moved, 1);
    run_options.pstolmodel = 1;
    run_options.errors = 1;
    ASSERT_TRUE(progress_.open("kernel_preparation_bodies_"));
    ASSERT_EQ(prepare_block_for_parasolid(&block_, block_.num_ents), 0);
    int body = -1;
    EXPECT_EQ(brep_to_ps_body(&block_, solid, &body), 0);
    ASSERT_GT(body, 0);
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    ASSERT_EQ(pk_layer::complete_body(body, &completed), 0);
    ASSERT_TRUE(completed);
    EXPECT_TRUE(BRepCheck_Analyzer(completed->shape).IsValid());
    const std::string log = progress_.written();
    EXPECT_EQ(log.find("Error in edge and vertex tolerance calcs"), std::string::npos) << log;
}

// The box [0, 2]^3 and, beside it from x = 10, the cube with the flat
// polynomial top.
constexpr double kFlatTopCubeX = 10.0;

CatiaWriterModel box_and_flat_top_cube() {
    CatiaWriterModel m;
    catia_add_planar_volume(m, catia_box_sides(2.0), std::vector<int>(6, 1));
    catia_add_flat_top_cube(m, kFlatTopCubeX, false);
    return m;
}

// The box and the cube whose top is one flat bilinear patch (a 2 x 2
// psurface) and whose edge A B has the NURBS geometric curve with a negative
// weight.
CatiaWriterModel box_and_bilinear_top_cube() {
    CatiaWriterModel m;
    catia_add_planar_volume(m, catia_box_sides(2.0), std::vector<int>(6, 1));
    catia_add_flat_top_cube(m, kFlatTopCubeX, true, nullptr, nullptr, CatiaFlatTop::bilinear);
    return m;
}

// Translates the model of the box and a flat-top cube by default and with
// nopstolmodel (progress at the info level, in directories named from
// prefix): no stage errors, no edge curve left unread, the JT file reads back
// and both solids are closed meshes.
void translate_box_and_cube(const CatiaWriterModel& cubes, const std::string& prefix) {
    for (const std::string option : {"", "nopstolmodel"}) {
        const std::string dir = config_test::test_directory() + "/" + prefix + (option.empty() ? "default" : option);
        std::vector<std::string> options = {"info"};
        if (!option.empty()) options.push_back(option);
        std::string log;
        ASSERT_NO_FATAL_FAILURE(translate_model_in(dir, "cubes.model", cubes, options, &log));
        for (const char* stage : {"curves", "solids", "faces"})
            EXPECT_EQ(log.find(std::string("ERROR : while processing ") + stage + " for Parasolid\n"),
                      std::string::npos)
                << option << log;
        EXPECT_EQ(log.find("Error in edge and vertex tolerance calcs"), std::string::npos) << option << log;
        EXPECT_EQ(log.find("not written"), std::string::npos) << option << log;
        // Every edge curve is read, so the cube's faces make a solid.
        EXPECT_EQ(log.find("edge geometry curve"), std::string::npos) << option << log;
        jtread::File f;
        ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "") << option;
        expect_two_closed_solids(f, 5, 8.0, 8.0, 0.005, "box " + option, "flat top cube " + option);
    }
}

TEST(KernelPreparationTranslation, BoxAndFlatPsurfaceCubeTranslateWithoutStageErrors) {
    translate_box_and_cube(box_and_flat_top_cube(), "flat_");
}

TEST(KernelPreparationTranslation, BoxAndBilinearTopCubeWithANegativeWeightEdgeTranslateWithoutStageErrors) {
    translate_box_and_cube(box_and_bilinear_top_cube(), "bilinear_");
}

// The largest distance of 101 points along the straight edge from a to b
// from the planes, each projected by Open CASCADE.
double occt_gap(const double* a, const double* b, const std::vector<const gco_plane*>& planes) {
    double worst = 0;
    for (const gco_plane* p : planes) {
        const Handle(Geom_Surface) plane =
            new Geom_Plane(gp_Pln(gp_Pnt(p->org[0], p->org[1], p->org[2]), gp_Dir(p->a, p->b, p->c)));
        for (int i = 0; i <= 100; ++i) {
            const double t = i / 100.0;
            const gp_Pnt X(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2]));
            GeomAPI_ProjectPointOnSurf projection(X, plane);
            EXPECT_GT(projection.NbPoints(), 0);
            if (projection.NbPoints() > 0) worst = std::max(worst, projection.LowerDistance());
        }
    }
    return worst;
}

bool near_point(const double* p, const double* q, double tolerance = 1e-9) {
    return std::fabs(p[0] - q[0]) < tolerance && std::fabs(p[1] - q[1]) < tolerance &&
           std::fabs(p[2] - q[2]) < tolerance;
}

// The tolerance the body builder gave a kernel edge or vertex, in model
// units; 0 when it gave none.
double given_tolerance(int tag) {
    return pk_layer::kept_tolerance(tag) / pk_layer::kMillimetresPerMetre * ps_kernel_scale();
}

// Whether Open CASCADE's checker found the edge faulty, on its own or in a
// face.
bool edge_faulty(const BRepCheck_Analyzer& analyzer, const TopoDS_Edge& edge) {
    const Handle(BRepCheck_Result)& result = analyzer.Result(edge);
    if (result.IsNull()) return false;
    for (BRepCheck_ListOfStatus::Iterator s(result->Status()); s.More(); s.Next())
        if (s.Value() != BRepCheck_NoError) return true;
    for (result->InitContextIterator(); result->MoreShapeInContext(); result->NextShapeInContext())
        for (BRepCheck_ListOfStatus::Iterator s(result->StatusOnShape()); s.More(); s.Next())
            if (s.Value() != BRepCheck_NoError) return true;
    return false;
}

// An edge of a kernel body: its end points, the tolerance it was given and
// whether the checker found it faulty.
struct KernelEdge {
    double a[3], b[3];
    double tolerance;
    bool faulty;
};

// A kernel body as the body builder made it.
struct KernelBody {
    bool valid = false;
    std::vector<KernelEdge> edges;
    std::vector<double> vertex_tolerances;
};

// A straight box edge of the read block: its ends and the gap Open CASCADE
// measures from its faces' planes.
struct BoxEdge {
    double a[3], b[3];
    double gap;
};

class KernelPreparationModelBodies : public KernelPreparationBodies {
protected:
    // Reads the box and the bilinear-top cube, prepares the block and, with
    // lift_corner, moves the box's corner (2, 2, 2) up by 0.002 (its vertex
    // and the strings ending there), then builds every solid as a kernel
    // body (with the given tolerant modelling value) and reads the bodies
    // back from the kernel.
    std::vector<KernelBody> build_bodies(int32_t pstolmodel, bool lift_corner = true) {
        std::vector<KernelBody> bodies;
        EXPECT_EQ(read_model(box_and_bilinear_top_cube()), 0) << log_text_;
        std::vector<int32_t> solids;
        for (int32_t i = 0; i < block_.num_ents; ++i)
            if (slot_entity_type(block_.gco_data, i) == GCO_BREP) solids.push_back(i);
        EXPECT_EQ(solids.size(), 2u) << log_text_;
        EXPECT_TRUE(has_negative_weight()) << "the NURBS edge curve was not read";
        run_options.pstolmodel = pstolmodel;
        run_options.errors = 1;
        EXPECT_TRUE(progress_.open("kernel_preparation_model_bodies_"));
        EXPECT_EQ(prepare_block_for_parasolid(&block_, block_.num_ents), 0);
        EXPECT_FALSE(has_negative_weight()) << "the negative weight was not split away";
        EXPECT_FALSE(has_psurface_face()) << "the flat psurface top was not replaced by a plane";
        if (lift_corner) move_corner();
        box_edges_ = measure_box_edges();
        for (int32_t solid : solids) {
            KernelBody out;
            int body = -1;
            EXPECT_EQ(brep_to_ps_body(&block_, solid, &body), 0) << "solid " << solid;
            EXPECT_GT(body, 0) << "solid " << solid;
            if (body <= 0) continue;
            std::shared_ptr<const pk_layer::CompletedBody> completed;
            EXPECT_EQ(pk_layer::complete_body(body, &completed), 0);
            EXPECT_TRUE(completed) << "solid " << solid;
            if (!completed) continue;
            const BRepCheck_Analyzer analyzer(completed->shape);
            out.valid = analyzer.IsValid();
            TopTools_IndexedMapOfShape edges, vertices;
            TopExp::MapShapes(completed->shape, TopAbs_EDGE, edges);
            TopExp::MapShapes(completed->shape, TopAbs_VERTEX, vertices);
            for (int i = 1; i <= edges.Extent(); ++i) {
                const TopoDS_Edge& e = TopoDS::Edge(edges(i));
                if (!completed->tag_of.IsBound(e)) continue;
                TopoDS_Vertex first, last;
                TopExp::Vertices(e, first, last);
                const gp_Pnt p = BRep_Tool::Pnt(first), q = BRep_Tool::Pnt(last);
                out.edges.push_back(KernelEdge{{p.X(), p.Y(), p.Z()}, {q.X(), q.Y(), q.Z()},
                                               given_tolerance(completed->tag_of.Find(e)), edge_faulty(analyzer, e)});
            }
            for (int i = 1; i <= vertices.Extent(); ++i)
                if (completed->tag_of.IsBound(vertices(i)))
                    out.vertex_tolerances.push_back(given_tolerance(completed->tag_of.Find(vertices(i))));
            bodies.push_back(std::move(out));
        }
        return bodies;
    }

    bool has_negative_weight() const {
        for (int32_t i = 0; i < block_.num_ents; ++i) {
            const auto* c = slot_object<gco_pcurve>(block_.gco_data, i, GCO_PCURVE);
            if (!c || !c->points) continue;
            for (int32_t k = 0; k < c->npoints; ++k)
                if (c->points[4 * k + 3] < 0) return true;
        }
        return false;
    }

    bool has_psurface_face() const {
        for (int32_t i = 0; i < block_.num_ents; ++i) {
            const auto* f = slot_object<gco_face>(block_.gco_data, i, GCO_FACE);
            if (f && slot_entity_type(block_.gco_data, f->surfid) == GCO_PSURFACE) return true;
        }
        return false;
    }

    void move_corner() {
        const double corner[3] = {2, 2, 2};
        int moved_vertices = 0;
        for (int32_t i = 0; i < block_.num_ents; ++i) {
            if (auto* v = slot_object<gco_vertex>(block_.gco_data, i, GCO_VERTEX)) {
                if (near_point(v->org, corner)) {
                    v->org[2] += kCornerLift;
                    ++moved_vertices;
                }
                continue;
            }
            if (auto* s = slot_object<gco_string>(block_.gco_data, i, GCO_STRING)) {
                for (int32_t k = 0; k < s->num_sections && s->sections; ++k) {
                    gco_string_section& sec = s->sections[k];
                    for (int32_t j = 0; j < sec.num_points && sec.points; ++j)
                        if (near_point(&sec.points[3 * j], corner)) sec.points[3 * j + 2] += kCornerLift;
                }
            }
        }
        EXPECT_EQ(moved_vertices, 1);
    }

    // The box's edges (strings left of x = 5) with their gaps.
    std::vector<BoxEdge> measure_box_edges() {
        std::vector<BoxEdge> out;
        for (int32_t i = 0; i < block_.num_ents; ++i) {
            const auto* e = slot_object<gco_edge>(block_.gco_data, i, GCO_EDGE);
            const auto* s = e ? slot_object<gco_string>(block_.gco_data, e->curvid, GCO_STRING) : nullptr;
            if (!s || s->num_sections < 1 || !s->sections || s->sections[0].num_points < 2) continue;
            const double* P = s->sections[0].points;
            const double* Q = P + 3 * (s->sections[0].num_points - 1);
            if (P[0] > 5) continue;
            std::vector<const gco_plane*> planes;
            for (int f = 0; f < e->nface; ++f) {
                const auto* face = slot_object<gco_face>(block_.gco_data, e->faceid[f], GCO_FACE);
                const auto* p = face ? slot_object<gco_plane>(block_.gco_data, face->surfid, GCO_PLANE) : nullptr;
                EXPECT_TRUE(p) << "a box face off a plane";
                if (p) planes.push_back(p);
            }
            out.push_back({{P[0], P[1], P[2]}, {Q[0], Q[1], Q[2]}, occt_gap(P, Q, planes)});
        }
        return out;
    }

    // The box edge with these ends, either way round; null when none.
    const BoxEdge* box_edge(const KernelEdge& k) const {
        for (const BoxEdge& e : box_edges_)
            if ((near_point(e.a, k.a, 1e-6) && near_point(e.b, k.b, 1e-6)) ||
                (near_point(e.a, k.b, 1e-6) && near_point(e.b, k.a, 1e-6)))
                return &e;
        return nullptr;
    }

    static constexpr double kCornerLift = 0.002;
    std::vector<BoxEdge> box_edges_;
};

TEST_F(KernelPreparationModelBodies, CornerEdgesCarryTheirGapAndTheOthersNone) {
    const std::vector<KernelBody> bodies = build_bodies(3);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(box_edges_.size(), 12u);
    // Tolerant modelling 3 gives a kernel edge 3 x EDGE_TOL, at least
    // pstolmin; an edge without EDGE_TOL gets none.
    const double factor = 3.0, least = run_options.pstolmin * ps_kernel_scale();
    int box_edges = 0, off = 0, cube_edges = 0;
    for (size_t b = 0; b < bodies.size(); ++b) {
        EXPECT_TRUE(bodies[b].valid) << "body " << b << "\n" << progress_.written();
        for (const KernelEdge& k : bodies[b].edges) {
            EXPECT_FALSE(k.faulty);
            const BoxEdge* e = box_edge(k);
            if (k.a[0] < 5) {
                ASSERT_TRUE(e) << "a box edge of the kernel that the block lacks";
                ++box_edges;
                if (e->gap > 1e-6) {
                    ++off;
                    EXPECT_NEAR(e->gap, kCornerLift, 1e-9);
                    ASSERT_GT(factor * 1.1 * e->gap, least);
                    EXPECT_NEAR(k.tolerance / factor, 1.1 * e->gap, 1e-9);
                    continue;
                }
            } else {
                ++cube_edges;
            }
            EXPECT_EQ(k.tolerance, 0.0) << "an edge fitting its faces took a tolerance";
        }
    }
    EXPECT_EQ(box_edges, 12);
    EXPECT_EQ(off, 2);
    EXPECT_GE(cube_edges, 12);
    const std::string log = progress_.written();
    EXPECT_EQ(log.find("Error in edge and vertex tolerance calcs"), std::string::npos) << log;
}

// Without tolerant modelling no edge or vertex is given a tolerance. The
// cube is a valid body; nothing covers the box's 0.002 gap, so the checker
// finds fault with the box's two edges that leave its top plane there and
// with nothing else (the default run does not have the kernel check the body
// and keeps it).
TEST_F(KernelPreparationModelBodies, NoTolerancesWithoutTolerantModelling) {
    const std::vector<KernelBody> bodies = build_bodies(0);
    ASSERT_EQ(bodies.size(), 2u);
    int edges = 0, faulty = 0;
    for (size_t b = 0; b < bodies.size(); ++b) {
        for (const KernelEdge& k : bodies[b].edges) {
            ++edges;
            EXPECT_EQ(k.tolerance, 0.0);
            if (!k.faulty) continue;
            ++faulty;
            const BoxEdge* e = box_edge(k);
            ASSERT_TRUE(e) << "a faulty edge off the box";
            EXPECT_NEAR(e->gap, kCornerLift, 1e-9);
        }
        for (double t : bodies[b].vertex_tolerances) EXPECT_EQ(t, 0.0);
        EXPECT_EQ(bodies[b].valid, b != 0) << "body " << b;
    }
    EXPECT_EQ(faulty, 2);
    EXPECT_GE(edges, 24);
}

// The same bodies without the gap: no tolerance, every body valid.
TEST_F(KernelPreparationModelBodies, WithoutTheGapEveryBodyIsValidAndNoneTakesATolerance) {
    for (int32_t pstolmodel : {3, 0}) {
        const std::vector<KernelBody> bodies = build_bodies(pstolmodel, false);
        ASSERT_EQ(bodies.size(), 2u);
        for (size_t b = 0; b < bodies.size(); ++b) {
            EXPECT_TRUE(bodies[b].valid) << "body " << b << " pstolmodel " << pstolmodel;
            for (const KernelEdge& k : bodies[b].edges) EXPECT_EQ(k.tolerance, 0.0) << "pstolmodel " << pstolmodel;
            for (double t : bodies[b].vertex_tolerances) EXPECT_EQ(t, 0.0) << "pstolmodel " << pstolmodel;
        }
        progress_.close();
        ASSERT_EQ(pk_layer_reset(), 0);
        ps_attribute_defs() = PsAttributeDefs{};
    }
}

}  // namespace kernel_preparation_translation_tests
