// Faces on cylinders, cones, spheres and tori written as JT B-rep faces: the
// writer converts each surface to a NURBS surface, and the decoded surface
// lies on the face's own analytic surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "jt/jt_brep_writer.h"
#include "jt/jt_face_surfaces.h"
#include "jt/jt_output_test_support.h"
#include "platform/jtk/jtk_brep.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/facet_test_faces.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Axis {
    double o[3], a[3];
};

// Height along the axis and distance from it.
void axial(const Axis& axis, const std::vector<double>& p, double* h, double* rho) {
    const double d[3] = {p[0] - axis.o[0], p[1] - axis.o[1], p[2] - axis.o[2]};
    *h = d[0] * axis.a[0] + d[1] * axis.a[1] + d[2] * axis.a[2];
    *rho = std::sqrt(std::max(0.0, d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - *h * *h));
}

// The distance of p from the analytic surface (radial for a cone, whose half
// angle may open either way along its axis); -1 for another type.
double off_surface(int type, const void* surface, const std::vector<double>& p) {
    double h = 0, rho = 0;
    switch (type) {
        case GCO_CYLINDER: {
            const auto* s = static_cast<const gco_cylinder*>(surface);
            axial({{s->centre_point[0], s->centre_point[1], s->centre_point[2]},
                   {s->centre_vector[0], s->centre_vector[1], s->centre_vector[2]}},
                  p, &h, &rho);
            return std::fabs(rho - s->radius);
        }
        case GCO_CONE: {
            const auto* s = static_cast<const gco_cone*>(surface);
            axial({{s->centre_point[0], s->centre_point[1], s->centre_point[2]},
                   {s->centre_vector[0], s->centre_vector[1], s->centre_vector[2]}},
                  p, &h, &rho);
            const double t = std::tan(s->cone_angle);
            return std::min(std::fabs(rho - (s->radius + h * t)), std::fabs(rho - (s->radius - h * t)));
        }
        case GCO_SPHERE: {
            const auto* s = static_cast<const gco_sphere*>(surface);
            const double d[3] = {p[0] - s->centre_point[0], p[1] - s->centre_point[1], p[2] - s->centre_point[2]};
            return std::fabs(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) - s->radius);
        }
        case GCO_TORUS: {
            const auto* s = static_cast<const gco_torus*>(surface);
            axial({{s->centre_point[0], s->centre_point[1], s->centre_point[2]},
                   {s->centre_vector[0], s->centre_vector[1], s->centre_vector[2]}},
                  p, &h, &rho);
            return std::fabs(std::hypot(rho - s->major_radius, h) - s->minor_radius);
        }
        default:
            return -1;
    }
}

class JtBrepAnalyticFaces : public JtShapeTest {};

// Each case's face goes through the writer as it stands in the model: one JT
// face whose surface has degrees of 15 or less, a 9 x 9 grid over its knots
// within 1e-6 of the original cylinder, cone, sphere or torus.
TEST_F(JtBrepAnalyticFaces, EachAnalyticFaceBecomesANurbsSurfaceOnIt) {
    const struct {
        const char* name;
        int type;
    } cases[] = {{"cylinder_patch_across_seam", GCO_CYLINDER},
                 {"cone_frustum", GCO_CONE},
                 {"sphere_with_poles", GCO_SPHERE},
                 {"torus", GCO_TORUS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FacetTestCase tc;
        if (std::string(c.name) == "cone_frustum") {
            // A cone of radius 2 at its centre point and half angle pi / 6,
            // the face over u in [0, 3] and three quarters of a turn in v.
            tc.block = make_test_block(64);
            const double centre[3] = {0, 0, 0};
            ASSERT_TRUE(append_uv_polygon_face(&tc.block, GCO_CONE, create_cone(3102, 2.0, kPi / 6, centre),
                                               {{0, 0, 3, 0, 3, 1.5 * kPi, 0, 1.5 * kPi}}, 8, 1, &tc.solid));
        } else {
            ASSERT_TRUE(make_facet_test_case(c.name, &tc));
        }
        ASSERT_EQ(tc.solid.faces.size(), 1u);
        const int surf = static_cast<const gco_face*>(tc.block.gco_data[tc.solid.faces[0]].entity)->surfid;
        ASSERT_EQ(slot_entity_type(tc.block.gco_data, surf), c.type);
        // The writer replaces the surface by its conversion: keep a copy of
        // the original's defining data.
        std::vector<unsigned char> original(sizeof(gco_torus) + sizeof(gco_cone));
        const size_t size = c.type == GCO_CYLINDER ? sizeof(gco_cylinder)
                            : c.type == GCO_CONE   ? sizeof(gco_cone)
                            : c.type == GCO_SPHERE ? sizeof(gco_sphere)
                                                   : sizeof(gco_torus);
        std::copy_n(static_cast<const unsigned char*>(tc.block.gco_data[surf].entity), size, original.begin());

        int status = -1;
        JtkRegion* region = put_brep_jt(&tc.block, tc.solid.solid, 0, nullptr, 3, &status);
        ASSERT_NE(region, nullptr) << written();
        EXPECT_EQ(status, 0);
        JtkPart* part = JtkEntityFactory::createPart(c.name);
        JtkBrep* brep = JtkEntityFactory::createBrep();
        brep->addRegion(region);
        part->addBrep(brep);
        jtread::File file;
        ASSERT_NO_FATAL_FAILURE(write_and_read(part, file));
        ASSERT_EQ(file.breps.size(), 1u) << written();
        const jtread::BrepSegment& b = file.breps.begin()->second;
        ASSERT_EQ(b.counts[2], 1) << written();
        const jtread::Nurbs& s = b.surfaces.at(static_cast<size_t>(b.faceSurface[0]));
        EXPECT_LE(s.degree, 15);
        EXPECT_LE(s.degreeV, 15);
        const double u0 = s.knots.front(), u1 = s.knots.back(), v0 = s.knotsV.front(), v1 = s.knotsV.back();
        double worst = 0;
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                const std::vector<double> p = s.evaluate(u0 + (u1 - u0) * i / 8.0, v0 + (v1 - v0) * j / 8.0);
                ASSERT_EQ(p.size(), 3u);
                const double d = off_surface(c.type, original.data(), p);
                ASSERT_GE(d, 0.0);
                worst = std::max(worst, d);
            }
        EXPECT_LT(worst, 1e-6);
    }
}

// A cone face running from the cone's apex to a rim (the cone's (u, v) curve
// of the rim projects across the axis from the seam): the face reaches the
// JT B-rep, its surface of degrees 15 or less within 1e-6 of the cone, with
// no omit line, and its level of detail 0 holds triangles on the cone whose
// area is near the cone's pi / 2.
TEST_F(JtBrepAnalyticFaces, ConeFaceReachingItsApexIsWritten) {
    FacetTestCase tc;
    ASSERT_TRUE(make_facet_test_case("cone_with_apex", &tc));
    ASSERT_EQ(tc.solid.faces.size(), 1u);
    const int surf = static_cast<const gco_face*>(tc.block.gco_data[tc.solid.faces[0]].entity)->surfid;
    ASSERT_EQ(slot_entity_type(tc.block.gco_data, surf), GCO_CONE);
    const gco_cone cone = *static_cast<const gco_cone*>(tc.block.gco_data[surf].entity);
    int status = -1;
    JtkRegion* region = put_brep_jt(&tc.block, tc.solid.solid, 0, nullptr, 3, &status);
    ASSERT_NE(region, nullptr) << written();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(written().find("omit"), std::string::npos) << written();
    EXPECT_EQ(written().find("Face Curve Re-Evaluation"), std::string::npos) << written();
    JtkPart* part = JtkEntityFactory::createPart("cone_with_apex");
    JtkBrep* brep = JtkEntityFactory::createBrep();
    brep->addRegion(region);
    part->addBrep(brep);
    EXPECT_EQ(brep->numEntities(JtkFACE), 1) << written();
    jtread::File file;
    ASSERT_NO_FATAL_FAILURE(write_and_read(part, file));
    ASSERT_EQ(file.breps.size(), 1u) << written();
    const jtread::BrepSegment& b = file.breps.begin()->second;
    ASSERT_EQ(b.counts[2], 1) << written();
    const jtread::Nurbs& s = b.surfaces.at(static_cast<size_t>(b.faceSurface[0]));
    EXPECT_LE(s.degree, 15);
    EXPECT_LE(s.degreeV, 15);
    const double u0 = s.knots.front(), u1 = s.knots.back(), v0 = s.knotsV.front(), v1 = s.knotsV.back();
    double worst = 0;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            const std::vector<double> p = s.evaluate(u0 + (u1 - u0) * i / 8.0, v0 + (v1 - v0) * j / 8.0);
            ASSERT_EQ(p.size(), 3u);
            worst = std::max(worst, off_surface(GCO_CONE, &cone, p));
        }
    EXPECT_LT(worst, 1e-6);
    // Level of detail 0.
    const ShapeTriangles t = shape_triangles(file);
    ASSERT_FALSE(t.triangles.empty()) << written();
    double off = 0;
    for (const MeshTriangle& tri : t.triangles)
        for (const auto& c : tri.corner) off = std::max(off, off_surface(GCO_CONE, &cone, {c[0], c[1], c[2]}));
    EXPECT_LT(off, 1e-5);
    const MeshCheck mesh = check_triangle_mesh(t.triangles, 1e-5);
    EXPECT_NEAR(mesh.area, kPi / 2, 0.05 * kPi / 2);
}

// A face the writer cannot prepare is never left out silently: the cone face
// reaching its apex is either written or named by an "omit" line.
TEST_F(JtBrepAnalyticFaces, AFaceLeftOutIsNamedOnTheConsole) {
    FacetTestCase tc;
    ASSERT_TRUE(make_facet_test_case("cone_with_apex", &tc));
    ASSERT_EQ(tc.solid.faces.size(), 1u);
    const int face = tc.solid.faces[0];
    int status = -1;
    JtkRegion* region = put_brep_jt(&tc.block, tc.solid.solid, 0, nullptr, 3, &status);
    ASSERT_NE(region, nullptr) << written();
    JtkPart* part = JtkEntityFactory::createPart("cone_with_apex");
    JtkBrep* brep = JtkEntityFactory::createBrep();
    brep->addRegion(region);
    part->addBrep(brep);
    jtread::File file;
    ASSERT_NO_FATAL_FAILURE(write_and_read(part, file));
    int faces = 0;
    for (const auto& entry : file.breps) faces += entry.second.counts[2];
    if (faces == 0) {
        const std::string log = written();
        EXPECT_NE(log.find("Face " + std::to_string(face) + " "), std::string::npos) << log;
        EXPECT_NE(log.find("omit face"), std::string::npos) << log;
    } else {
        EXPECT_EQ(faces, 1) << written();
    }
}

// A face whose surface cannot be prepared (here its first loop made empty) is
// named by the omit line.
TEST_F(JtBrepAnalyticFaces, AFaceThatCannotBePreparedIsNamedInAnOmitLine) {
    FacetTestCase tc;
    ASSERT_TRUE(make_facet_test_case("cone_with_apex", &tc));
    ASSERT_EQ(tc.solid.faces.size(), 1u);
    const int face = tc.solid.faces[0];
    auto* f = static_cast<gco_face*>(tc.block.gco_data[face].entity);
    const int32_t edges = f->nedges[0];
    f->nedges[0] = 0;
    EXPECT_NE(prepare_face_surface(&tc.block, face), 0);
    f->nedges[0] = edges;
    EXPECT_NE(written().find("Face " + std::to_string(face) + " surface could not be prepared - omit face\n"),
              std::string::npos)
        << written();
}

}  // namespace
