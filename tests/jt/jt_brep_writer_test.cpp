// The JT B-rep writers: face surfaces made ready for JT (knots normalised,
// clamped knots for B-spline and Bezier psurfaces), solids as regions with
// shared edges whose JT B-rep segment decodes onto the model's geometry,
// loop types, degenerate loops, the B-rep range options and the face closure
// check.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_eval.h"
#include "jt/face_closure.h"
#include "jt/jt_brep_writer.h"
#include "jt/jt_face_surfaces.h"
#include "jt/jt_output_test_support.h"
#include "platform/jtk/jtk_brep.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/brep_test_solids.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"

namespace {

// A NURBS psurface of degree 1 x 1 over [u0, u1] x [v0, v1] that gives the
// plane's points at the plane's own parameters.
gco_psurface* plane_psurface(const gco_plane* p, double u0, double u1, double v0, double v1) {
    double points[16];
    const double us[2] = {u0, u1}, vs[2] = {v0, v1};
    for (int j = 0; j < 2; j++)
        for (int i = 0; i < 2; i++) {
            double* q = points + 4 * (2 * j + i);
            for (int k = 0; k < 3; k++) q[k] = p->org[k] + us[i] * p->uvec[k] + vs[j] * p->vvec[k];
            q[3] = 1;
        }
    const double uk[2] = {u0, u1}, vk[2] = {v0, v1};
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, 1, 1, 2, 2, points, 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 1);
}

// Replaces every plane of the cube's faces by a psurface of it over the
// (u, v) box of the face's vertices widened by margin (the knots then run
// outside 0 to 1, as a surface read from a model may).
void cube_to_psurfaces(gco_block* block, const TestSolid& cube, double margin) {
    for (size_t f = 0; f < cube.faces.size(); f++) {
        const int surf = cube.surfaces[f];
        const auto* plane = static_cast<const gco_plane*>(block->gco_data[surf].entity);
        double box[4] = {1e30, 1e30, -1e30, -1e30};
        for (int32_t v : cube.vertices) {
            const double* o = static_cast<const gco_vertex*>(block->gco_data[v].entity)->org;
            double d[3] = {o[0] - plane->org[0], o[1] - plane->org[1], o[2] - plane->org[2]};
            const double n[3] = {plane->a, plane->b, plane->c};
            if (std::fabs(d[0] * n[0] + d[1] * n[1] + d[2] * n[2]) > 1e-9) continue;
            const double u = d[0] * plane->uvec[0] + d[1] * plane->uvec[1] + d[2] * plane->uvec[2];
            const double w = d[0] * plane->vvec[0] + d[1] * plane->vvec[1] + d[2] * plane->vvec[2];
            box[0] = std::fmin(box[0], u);
            box[1] = std::fmin(box[1], w);
            box[2] = std::fmax(box[2], u);
            box[3] = std::fmax(box[3], w);
        }
        gco_psurface* ps = plane_psurface(plane, box[0] - margin, box[2] + margin, box[1] - margin, box[3] + margin);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(replace_gco_entity(block->gco_data, surf, GCO_PSURFACE, ps), 0);
    }
}

double dist3(const double* a, const std::vector<double>& b) {
    if (b.size() != 3) return 1e9;
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

class JtBrepWriter : public JtShapeTest {
protected:
    void SetUp() override {
        JtShapeTest::SetUp();
        block_ = make_test_block();
        saved_ = run_options;
    }
    void TearDown() override {
        run_options = saved_;
        free_gco_block(&block_);
        JtShapeTest::TearDown();
    }
    static size_t count_of(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    gco_block block_{};
    decltype(run_options) saved_;
};

// ---------------------------------------------------------- face surfaces ---

TEST_F(JtBrepWriter, NurbsKnotsFromTwoToSixBecomeZeroToOne) {
    double points[16] = {0};
    for (int i = 0; i < 4; i++) points[4 * i + 3] = 1;
    const double uk[2] = {2, 6}, vk[2] = {0, 1}, origin[3] = {0, 0, 0};
    gco_psurface* s = create_psurface(802, 1, 1, 2, 2, points, 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(normalise_psurface_knots(s), 1);
    EXPECT_DOUBLE_EQ(s->uknots[0], 0.0);
    EXPECT_DOUBLE_EQ(s->uknots[1], 1.0);
    EXPECT_EQ(normalise_psurface_knots(s), 0);   // already 0 to 1: left alone
    // Within 1e-7 of the range: left alone.
    s->uknots[1] = 1.0 + 5e-8;
    EXPECT_EQ(normalise_psurface_knots(s), 0);
    free_psurface(&s);
}

TEST_F(JtBrepWriter, CubeFaceWithKnotsOutsideTheUnitRangeIsNormalisedAndRegenerated) {
    const TestSolid cube = append_test_cube(&block_, 4.0);
    cube_to_psurfaces(&block_, cube, 2.0);   // knots from -2 to 6 in both directions
    const int face = cube.faces[0];
    ASSERT_EQ(prepare_face_surface(&block_, face), 0) << written();
    const auto* s = static_cast<const gco_psurface*>(block_.gco_data[cube.surfaces[0]].entity);
    EXPECT_DOUBLE_EQ(s->uknots[0], 0.0);
    EXPECT_DOUBLE_EQ(s->uknots[1], 1.0);
    EXPECT_DOUBLE_EQ(s->vknots[0], 0.0);
    EXPECT_DOUBLE_EQ(s->vknots[1], 1.0);
    // The face's (u, v) curves were regenerated on the new parameters: their
    // ends lie on the surface at the vertices, inside 0 to 1.
    const auto* f = static_cast<const gco_face*>(block_.gco_data[face].entity);
    for (int k = 0; k < f->nedges[0]; k++) {
        ASSERT_NE(f->curvelist[k], nullptr);
        const gco_pcurve* c = f->curvelist[k];
        for (int i = 0; i < c->npoints; i++) {
            EXPECT_GE(c->points[4 * i] + c->origin[0], -1e-9);
            EXPECT_LE(c->points[4 * i] + c->origin[0], 1 + 1e-9);
        }
    }
}

TEST_F(JtBrepWriter, BezierPsurfaceGetsClampedKnotsAndJtVectors) {
    // A Bezier patch of degree 3 x 2 with 4 x 3 points on a cube face.
    const TestSolid cube = append_test_cube(&block_, 1.0);
    const int surf = cube.surfaces[0];
    const auto* plane = static_cast<const gco_plane*>(block_.gco_data[surf].entity);
    double points[48];
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++) {
            double* q = points + 4 * (4 * j + i);
            for (int k = 0; k < 3; k++) q[k] = plane->org[k] + (i / 3.0) * plane->uvec[k] + (j / 2.0) * plane->vvec[k];
            q[3] = 1;
        }
    gco_psurface* bez = create_psurface(801, 3, 2, 4, 3, points, 0.0);
    ASSERT_NE(bez, nullptr);
    ASSERT_EQ(replace_gco_entity(block_.gco_data, surf, GCO_PSURFACE, bez), 0);
    ASSERT_EQ(prepare_face_surface(&block_, cube.faces[0]), 0) << written();
    const auto* s = static_cast<const gco_psurface*>(block_.gco_data[surf].entity);
    ASSERT_NE(s->uknots, nullptr);
    ASSERT_NE(s->vknots, nullptr);
    const double u[6] = {0, 0, 0, 1, 1, 1}, v[4] = {0, 0, 1, 1};
    for (int i = 0; i < 6; i++) EXPECT_DOUBLE_EQ(s->uknots[i], u[i]);
    for (int i = 0; i < 4; i++) EXPECT_DOUBLE_EQ(s->vknots[i], v[i]);
    JtkNURBSSurface* jt = create_jt_nurbs_surface(&block_, surf);
    ASSERT_NE(jt, nullptr);
    EXPECT_EQ(jt->knotsU().size(), 8u);
    EXPECT_EQ(jt->knotsV().size(), 6u);
    EXPECT_EQ(jt->getDimension(), 3);
    EXPECT_EQ(jt->controlPoints().size(), 36u);
}

TEST_F(JtBrepWriter, SurfaceWithUnusableKnotsGivesNoJtSurface) {
    double points[16] = {0};
    for (int i = 0; i < 4; i++) points[4 * i + 3] = 1;
    const double uk[2] = {1, 0}, vk[2] = {0, 1}, origin[3] = {0, 0, 0};   // decreasing
    const int id = append_test_entity(&block_, GCO_PSURFACE,
                                      create_psurface(802, 1, 1, 2, 2, points, 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(create_jt_nurbs_surface(&block_, id), nullptr);
    EXPECT_NE(written().find("unusable knots"), std::string::npos) << written();
}

// ----------------------------------------------------------------- solids ---

// A cube of six psurface faces: one region of 1 shell, 6 faces, 6 loops,
// 24 coedges, 12 edges and 8 vertices in the file's JT B-rep segment; every
// decoded surface on the model's surface, every coedge's (u, v) curve mapped
// through it onto its edge's curve within 1e-6; the part node has the
// late-loaded link.
TEST_F(JtBrepWriter, CubeOfPsurfaceFacesDecodesOntoTheModel) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    cube_to_psurfaces(&block_, cube, 0.0);
    int status = -1;
    JtkRegion* region = put_brep_jt(&block_, cube.solid, 0, nullptr, 3, &status);
    ASSERT_NE(region, nullptr) << written();
    EXPECT_EQ(status, 0);
    JtkPart* part = JtkEntityFactory::createPart("cube");
    JtkBrep* brep = JtkEntityFactory::createBrep();
    brep->addRegion(region);
    part->addBrep(brep);
    EXPECT_EQ(brep->numEntities(JtkFACE), 6) << written();
    EXPECT_EQ(brep->numEntities(JtkEDGE), 12);
    jtread::File file;
    write_and_read(part, file);
    // Level of detail 0: the faces' triangles close round the cube, outward.
    const ShapeTriangles t = shape_triangles(file);
    EXPECT_EQ(t.normals_against, 0);
    const MeshCheck mesh = check_triangle_mesh(t.triangles, 1e-4);
    EXPECT_EQ(mesh.open_edges, 0);
    EXPECT_EQ(mesh.same_way_edges, 0);
    EXPECT_NEAR(mesh.volume, 1000.0, 1e-6);
    ASSERT_EQ(file.breps.size(), 1u);
    const jtread::Element* node = nullptr;
    for (const auto& e : file.elements)
        if (e.kind == jtread::Kind::Part) node = &e;
    ASSERT_NE(node, nullptr);
    ASSERT_NE(file.lateLoaded(node->id, "JT_LLPROP_JTBREP"), "");
    const jtread::BrepSegment& b = file.breps.begin()->second;
    const int counts[7] = {1, 1, 6, 6, 24, 12, 8};
    for (int i = 0; i < 7; i++) EXPECT_EQ(b.counts[i], counts[i]) << i;
    for (int f = 0; f < 6; f++) {
        const int face = cube.faces[static_cast<size_t>(f)];
        const int surf = static_cast<const gco_face*>(block_.gco_data[face].entity)->surfid;
        const jtread::Nurbs& s = b.surfaces.at(static_cast<size_t>(b.faceSurface[f]));
        for (double u : {0.0, 0.4, 1.0})
            for (double v : {0.0, 0.7, 1.0}) {
                const double uv[2] = {u, v};
                double p[3];
                ASSERT_EQ(eval_gco_surface(block_.gco_data, surf, 1, uv, p), 0);
                EXPECT_LT(dist3(p, s.evaluate(u, v)), 1e-6);
            }
        for (int l = b.faceFirstLoop[f]; l <= b.faceLastLoop[f]; l++)
            for (int c = b.loopFirstCoedge[l]; c <= b.loopLastCoedge[l]; c++) {
                const jtread::Nurbs& uv = b.pcsCurves.at(static_cast<size_t>(b.coedgePcsCurve[c]));
                const jtread::Nurbs& curve = b.mcsCurves.at(static_cast<size_t>(b.edgeMcsCurve[b.coedgeEdge[c]]));
                for (double t : {0.0, 0.3, 1.0}) {
                    const double tu = uv.knots.front() + t * (uv.knots.back() - uv.knots.front());
                    std::vector<double> q = uv.evaluate(tu);
                    ASSERT_EQ(q.size(), 2u);
                    std::vector<double> on_surface = s.evaluate(q[0], q[1]);
                    ASSERT_EQ(on_surface.size(), 3u);
                    double te = b.coedgeMcsReversed[c] ? 1 - t : t;
                    te = curve.knots.front() + te * (curve.knots.back() - curve.knots.front());
                    EXPECT_LT(dist3(on_surface.data(), curve.evaluate(te)), 1e-6) << "face " << f << " coedge " << c;
                }
            }
    }
    // The edge curves lie on the model's edges.
    for (size_t e = 0; e < b.mcsCurves.size(); e++) {
        const jtread::Nurbs& curve = b.mcsCurves[e];
        std::vector<double> mid = curve.evaluate(0.5 * (curve.knots.front() + curve.knots.back()));
        bool on_an_edge = false;
        for (int32_t c : cube.curves) {
            const double half = 0.5;
            double p[3];
            ASSERT_EQ(eval_gco_curve(block_.gco_data, c, 1, &half, 1, p), 0);
            if (dist3(p, mid) < 1e-6) on_an_edge = true;
        }
        EXPECT_TRUE(on_an_edge) << e;
    }
}

TEST_F(JtBrepWriter, BrepRangeWritesOnlyTheThirdAndFourthSolids) {
    run_options.start_brep_range = 3;
    run_options.end_brep_range = 4;
    std::vector<TestSolid> cubes;
    for (int i = 0; i < 5; i++) cubes.push_back(append_test_cube(&block_, 1.0 + i));
    for (const TestSolid& c : cubes) cube_to_psurfaces(&block_, c, 0.0);
    // The counter lives for the process: find where it stands.
    int written_count = 0;
    std::vector<bool> made;
    for (const TestSolid& c : cubes) {
        int status = -1;
        JtkRegion* r = put_brep_jt(&block_, c.solid, 0, nullptr, 1, &status);
        EXPECT_EQ(status, 0);
        made.push_back(r != nullptr);
        written_count += r != nullptr;
    }
    // This test is the first to set the range in its process, so the counter
    // starts at 0: solids 3 and 4 are written.
    EXPECT_EQ(written_count, 2);
    EXPECT_FALSE(made[0]);
    EXPECT_FALSE(made[1]);
    EXPECT_TRUE(made[2]);
    EXPECT_TRUE(made[3]);
    EXPECT_FALSE(made[4]);
    EXPECT_NE(written().find("DEBUG OPTION OMIT BREP RANGE 3 - 4 [1]  GCO ID " + std::to_string(cubes[0].solid)),
              std::string::npos)
        << written();
    // With only one of the two set nothing is omitted.
    run_options.end_brep_range = -1;
    int status = -1;
    EXPECT_NE(put_brep_jt(&block_, cubes[0].solid, 0, nullptr, 1, &status), nullptr);
}

// A face given an inner loop (a second domain): the loop gets type 2.
TEST_F(JtBrepWriter, InnerLoopGetsLoopTypeTwo) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    cube_to_psurfaces(&block_, cube, 0.0);
    // A square hole on the first face, from four new edges.
    gco_face* f = static_cast<gco_face*>(block_.gco_data[cube.faces[0]].entity);
    const auto* ps = static_cast<const gco_psurface*>(block_.gco_data[f->surfid].entity);
    double corner[4][3];
    const double at[4][2] = {{0.4, 0.4}, {0.4, 0.6}, {0.6, 0.6}, {0.6, 0.4}};
    for (int k = 0; k < 4; k++) {
        const double uv[2] = {ps->uknots[0] + at[k][0] * (ps->uknots[1] - ps->uknots[0]),
                              ps->vknots[0] + at[k][1] * (ps->vknots[1] - ps->vknots[0])};
        ASSERT_EQ(eval_gco_surface(block_.gco_data, f->surfid, 1, uv, corner[k]), 0);
    }
    int32_t vertices[4], edges[4];
    for (int k = 0; k < 4; k++)
        vertices[k] = append_test_entity(&block_, GCO_VERTEX, create_vertex(2300, corner[k], cube.solid, 0, nullptr));
    for (int k = 0; k < 4; k++) {
        double pts[6];
        for (int i = 0; i < 3; i++) pts[i] = corner[k][i], pts[3 + i] = corner[(k + 1) % 4][i];
        const int32_t curve = append_test_entity(&block_, GCO_STRING, create_string(303, pts, 304));
        const int32_t faces[2] = {cube.faces[0], -1};
        const int32_t ends[2] = {vertices[k], vertices[(k + 1) % 4]};
        edges[k] = append_test_entity(&block_, GCO_EDGE, create_edge(2200, curve, 1, faces, ends));
    }
    gco_face* holed = create_face(2100, f->solid, f->surfid, 2, 8, f->dirn);
    holed->nedges[0] = 4;
    holed->nedges[1] = 4;
    for (int k = 0; k < 4; k++) {
        holed->edgeptr[k] = f->edgeptr[k];
        holed->direction[k] = f->direction[k];
        holed->edgeptr[4 + k] = edges[k];
        holed->direction[4 + k] = 1;
    }
    ASSERT_EQ(replace_gco_entity(block_.gco_data, cube.faces[0], GCO_FACE, holed), 0);
    JtkFace* face = WR_Face_to_JT(&block_, cube.faces[0], 1);
    ASSERT_NE(face, nullptr) << written();
    ASSERT_EQ(face->numLoops(), 2);
    EXPECT_EQ(face->getLoopType(0), 1);
    EXPECT_EQ(face->getLoopType(1), 2);
    EXPECT_EQ(face->getLoop(1)->numCoedges(), 4);
}

// A face whose only loop is one degenerate edge is omitted with its two
// messages (no_fixup_face and no_reduce_face_knots, so that the face reaches
// its loops with its (u, v) curve as given).
TEST_F(JtBrepWriter, FaceOfOneDegenerateEdgeIsOmitted) {
    run_options.fixup_face = 0;
    run_options.reduce_face_knots = 0;
    const TestSolid cube = append_test_cube(&block_, 1.0);
    cube_to_psurfaces(&block_, cube, 0.0);
    gco_face* degenerate = create_face(2100, cube.solid, cube.surfaces[0], 1, 1, 1);
    degenerate->nedges[0] = 1;
    degenerate->edgeptr[0] = 0;
    degenerate->curvelist[0] = create_uv_line(0, 0, 0, 0, nullptr);
    ASSERT_NE(degenerate->curvelist[0], nullptr);
    const int id = append_test_entity(&block_, GCO_FACE, degenerate);
    EXPECT_EQ(WR_Face_to_JT(&block_, id, 1), nullptr);
    const std::string log = written();
    const size_t first = log.find("unable to look back for NON degenerate edge face " + std::to_string(id));
    const size_t second = log.find("unable find vertex for degenerate edge - omit face");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, second);
}

// A face whose (u, v) curve runs far outside its surface (more than the
// surface's whole width: the surface is not extended) is omitted with its
// message; the other faces of the solid are still written.
TEST_F(JtBrepWriter, FaceWhoseUvCurveLeavesItsSurfaceIsOmitted) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    cube_to_psurfaces(&block_, cube, 0.0);
    run_options.fixup_face = 0;   // the curves stay as given
    const int face = cube.faces[0];
    ASSERT_EQ(ensure_face_uv_curves(&block_, face), 1) << written();
    ASSERT_EQ(prepare_face_surface(&block_, face), 0) << written();
    gco_face* f = static_cast<gco_face*>(block_.gco_data[face].entity);
    f->curvelist[0]->origin[0] += 50.0;   // five widths off in u
    f->curvelist[0]->origin[1] += 50.0;
    EXPECT_EQ(WR_Face_to_JT(&block_, face, 1), nullptr);
    EXPECT_NE(written().find("Face " + std::to_string(face) + " (u, v) curve at edge index 0 leaves its surface"),
              std::string::npos)
        << written();
    int status = -1;
    JtkRegion* region = put_brep_jt(&block_, cube.solid, 0, nullptr, 1, &status);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->getShell(0)->numFaces(), 5);
}

// A face whose edge (u, v) curve cannot be made again (the edge's 3D curve
// names a vertex) is omitted with the warnings of each try; the face stays a
// face of the block with its own he_id, so that writing it again gives the
// same warnings, never "not a face of the model".
TEST_F(JtBrepWriter, FaceWhoseUvCurvesCannotBeMadeStaysAFaceOfTheBlock) {
    const TestSolid cube = append_test_cube(&block_, 1.0);
    const int face = cube.faces[0];
    gco_face* f = static_cast<gco_face*>(block_.gco_data[face].entity);
    ASSERT_GT(f->edgeptr[0], 0);
    static_cast<gco_edge*>(block_.gco_data[f->edgeptr[0]].entity)->curvid = cube.vertices[0];
    if (f->curvelist && f->curvelist[0]) free_pcurve(&f->curvelist[0]);
    const int32_t he_id = block_.gco_data[face].he_id;
    ASSERT_GE(he_id, 0);
    const std::string omitted = "Unable to make 2D curves omit face " + std::to_string(face) + "\n";
    for (int write = 1; write <= 2; write++) {
        SCOPED_TRACE(write);
        EXPECT_EQ(WR_Face_to_JT(&block_, face, 1), nullptr);
        EXPECT_EQ(block_.gco_data[face].he_id, he_id);
        const std::string log = written();
        EXPECT_EQ(count_of(log, omitted), static_cast<size_t>(write)) << log;
        EXPECT_EQ(count_of(log, "failed to generate face " + std::to_string(face) + " curves tol 1e-2 mm"),
                  static_cast<size_t>(write))
            << log;
        EXPECT_EQ(log.find("not a face of the model"), std::string::npos) << log;
    }
}

// ------------------------------------------------------------ closure check ---

TEST_F(JtBrepWriter, ClosureGapOfExactlyTheToleranceIsAcceptedAndJustAboveIsReported) {
    const TestSolid cube = append_test_cube(&block_, 1.0);
    cube_to_psurfaces(&block_, cube, 0.0);
    const int face = cube.faces[0];
    ASSERT_EQ(ensure_face_uv_curves(&block_, face), 1) << written();
    EXPECT_EQ(check_face_closure(&block_, face, 1e-6), 0) << written();
    // Move one vertex off its edges by 0.25 (a power of two, so that the gap
    // is exact), along the face's normal.
    gco_face* f = static_cast<gco_face*>(block_.gco_data[face].entity);
    const auto* e = static_cast<const gco_edge*>(block_.gco_data[f->edgeptr[0]].entity);
    const int vid = f->direction[0] > 0 ? e->vertid[1] : e->vertid[0];
    auto* v = static_cast<gco_vertex*>(block_.gco_data[vid].entity);
    const auto* plane_surface = static_cast<const gco_psurface*>(block_.gco_data[f->surfid].entity);
    (void)plane_surface;
    // Find the axis the face is flat in and move the vertex along it.
    double corners[2][3];
    double lo_hi[2] = {0, 1};
    for (int i = 0; i < 2; i++) {
        double uv[2] = {lo_hi[i], lo_hi[i]};
        uv[0] = plane_surface->uknots[0] + uv[0] * (plane_surface->uknots[1] - plane_surface->uknots[0]);
        uv[1] = plane_surface->vknots[0] + uv[1] * (plane_surface->vknots[1] - plane_surface->vknots[0]);
        ASSERT_EQ(eval_gco_surface(block_.gco_data, f->surfid, 1, uv, corners[i]), 0);
    }
    int flat = 0;
    for (int k = 0; k < 3; k++)
        if (std::fabs(corners[0][k] - corners[1][k]) < 1e-12) flat = k;
    v->org[flat] += 0.25;
    const std::string before = written();
    EXPECT_EQ(check_face_closure(&block_, face, 0.25), 0) << written();
    EXPECT_EQ(written().size(), before.size()) << written();
    EXPECT_EQ(check_face_closure(&block_, face, 0.2499), -1);
    const std::string log = written().substr(before.size());
    EXPECT_NE(log.find("between vertex " + std::to_string(vid) + " & curve"), std::string::npos) << log;
    EXPECT_NE(log.find("= 0.250000"), std::string::npos) << log;
    // The writer omits the face under set_face_closure_tol.
    run_options.set_face_closure_tol = 0.2499f;
    EXPECT_EQ(WR_Face_to_JT(&block_, face, 1), nullptr);
    EXPECT_NE(written().find("Face " + std::to_string(face) + " not closed"), std::string::npos);
}

}  // namespace
