// Pyramid primitives to B-rep blocks: the layout of a square of four strings
// and of one closed pcurve, the senses of the faces on either side of the
// base plane, rational sides, and the refusals of contours and apexes that
// give no sound solid. The volumes are checked by facetting the block and
// measuring the closed mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "primitive_test_support.h"
#include "primitives/brep_linkage.h"
#include "support/brep_solid_mesh.h"
#include "support/triangle_mesh_check.h"

namespace {

const double kPyramidPi = 4.0 * std::atan(1.0);

// A pyramid model: contour curves appended to the model, then the primitive.
struct PyramidModelBuilder {
    PrimitiveModel model;
    std::vector<int32_t> curves;

    int32_t add_line(const double p[3], const double q[3]) {
        const double points[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
        return add_curve(GCO_STRING, create_string(303, points, 304));
    }
    int32_t add_curve(int type, void* object) {
        const int32_t id = append_test_entity(&model.block, type, object, 'g');
        curves.push_back(id);
        return id;
    }
    // The closed polygon through the corners (3 doubles each) as strings.
    void add_polygon(const std::vector<double>& corners) {
        const size_t n = corners.size() / 3;
        for (size_t k = 0; k < n; ++k) add_line(&corners[3 * k], &corners[3 * ((k + 1) % n)]);
    }
    // The pyramid on the base plane (o, u, v) with the apex; its id.
    int32_t add_pyramid(const double apex[3], const double frame[9]) {
        feature_info* info = create_feature_info(0);
        pprmd* record = create_prmd(2600, info, static_cast<int>(curves.size()), curves.data(), apex, frame);
        free_feature_info(&info);
        return model.add_psol(PSOL_PYRAMID, record);
    }
    int32_t add_pyramid_over_xy(const double apex[3]) {
        const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        return add_pyramid(apex, frame);
    }
};

// A full circle of radius r about (cx, cy, 0) in z = 0, anticlockwise about
// +z, as a rational quadratic NURBS pcurve of four quarter spans.
gco_pcurve* pyramid_test_circle(double cx, double cy, double r) {
    const double w = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    double points[36];
    for (int k = 0; k < 9; ++k) {
        points[4 * k] = cx + r * xy[k][0];
        points[4 * k + 1] = cy + r * xy[k][1];
        points[4 * k + 2] = 0.0;
        points[4 * k + 3] = k % 2 == 0 ? 1.0 : w;
    }
    const double knots[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 2, 9, points, knots, origin, 0, nullptr, 0, 1, 1, 0, 1);
}

class PyramidTest : public PrimitiveLogTest {
protected:
    void SetUp() override {
        PrimitiveLogTest::SetUp();
        run_options.units = 1.0;
    }
    // The mesh of the block's solid facetted at the default chord tolerance.
    MeshCheck pyramid_mesh(const OwnedBlock& b) {
        run_options.soltol = 0.1;
        std::vector<MeshTriangle> mesh;
        EXPECT_TRUE(facet_brep_solid(b.slots, 0, &mesh)) << log();
        return check_triangle_mesh(mesh, 1e-6);
    }
    static int pyramid_type_count(const OwnedBlock& b, int type) {
        int n = 0;
        for (int32_t id = 0; id < b.count; ++id) n += b.type(id) == type ? 1 : 0;
        return n;
    }
};

TEST_F(PyramidTest, SquareOfFourStringsGivesFiveFacesEightEdgesFiveVertices) {
    PyramidModelBuilder m;
    m.add_polygon({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0});
    const double apex[3] = {1, 1, 3};
    const int32_t id = m.add_pyramid_over_xy(apex);
    OwnedBlock b;
    ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
    ASSERT_EQ(b.count, 32);
    EXPECT_EQ(b.type(0), GCO_BREP);
    EXPECT_EQ(b.slots[0].he_id, 0);
    EXPECT_EQ(pyramid_type_count(b, GCO_FACE), 5);
    EXPECT_EQ(pyramid_type_count(b, GCO_EDGE), 8);
    EXPECT_EQ(pyramid_type_count(b, GCO_VERTEX), 5);
    EXPECT_EQ(b.type(1), GCO_PLANE);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(b.type(2 * i + 3), GCO_PSURFACE);
        EXPECT_EQ(b.type(19 + i), GCO_STRING) << "base edge curve " << i;
        EXPECT_EQ(b.type(23 + i), GCO_STRING) << "lateral edge curve " << i;
    }
    EXPECT_EQ(b.type(27), GCO_VERTEX);
    EXPECT_EQ(b.at<gco_vertex>(27)->ncurves, 4);
    // Apex above the plane: the base faces down, the sides along their normals.
    EXPECT_EQ(b.at<gco_face>(2)->dirn, -1);
    for (int32_t i = 0; i < 4; ++i) {
        const auto* s = b.at<gco_psurface>(2 * i + 3);
        EXPECT_EQ(s->udegree, 1);
        EXPECT_EQ(s->vdegree, 1);
        ASSERT_EQ(s->ncols, 2);
        ASSERT_EQ(s->nrows, 2);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(s->rows[1][4 * c + k] + s->origin[k], apex[k]);
        const auto* f = b.at<gco_face>(2 * i + 4);
        EXPECT_EQ(f->dirn, 1);
        ASSERT_EQ(f->nedges[0], 4);
        EXPECT_EQ(f->edgeptr[0], 11 + i);
        EXPECT_EQ(f->edgeptr[1], 15 + (i + 1) % 4);
        EXPECT_EQ(f->edgeptr[2], 0);
        EXPECT_EQ(f->edgeptr[3], 15 + i);
        EXPECT_EQ(f->direction[3], -1);
    }
    expect_sound_block(b, 3.0);
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
}

TEST_F(PyramidTest, ApexBelowTheBasePlaneTurnsTheFacesAndStillEnclosesTheVolume) {
    PyramidModelBuilder m;
    m.add_polygon({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0});
    const double apex[3] = {0.5, 1.5, -3};
    const int32_t id = m.add_pyramid_over_xy(apex);
    OwnedBlock b;
    ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
    EXPECT_EQ(b.at<gco_face>(2)->dirn, 1);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(b.at<gco_face>(2 * i + 4)->dirn, -1);
    expect_sound_block(b, 3.0);
    const MeshCheck mesh = pyramid_mesh(b);
    EXPECT_EQ(mesh.open_edges, 0);
    EXPECT_EQ(mesh.same_way_edges, 0);
    EXPECT_NEAR(mesh.volume, 4.0, 1e-9);
}

TEST_F(PyramidTest, ClockwiseContourIsBuiltOutwardOnEitherSideOfThePlane) {
    for (double height : {3.0, -3.0}) {
        PyramidModelBuilder m;
        m.add_polygon({0, 0, 0, 0, 2, 0, 2, 2, 0, 2, 0, 0});  // clockwise about +z
        const double apex[3] = {1, 1, height};
        const int32_t id = m.add_pyramid_over_xy(apex);
        OwnedBlock b;
        ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
        SCOPED_TRACE(height);
        expect_sound_block(b, 3.0);
        EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
        const MeshCheck mesh = pyramid_mesh(b);
        EXPECT_EQ(mesh.open_edges, 0);
        EXPECT_EQ(mesh.same_way_edges, 0);
        EXPECT_NEAR(mesh.volume, 4.0, 1e-9);
    }
}

TEST_F(PyramidTest, OneClosedPcurveGivesElevenSlotsAndOneSeamLateralEdge) {
    PyramidModelBuilder m;
    m.add_curve(GCO_PCURVE, pyramid_test_circle(1, 2, 1.5));
    const double apex[3] = {1, 2, 4};
    const int32_t id = m.add_pyramid_over_xy(apex);
    OwnedBlock b;
    ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
    ASSERT_EQ(b.count, 11);
    const auto* base_edge = b.at<gco_edge>(5);
    EXPECT_EQ(base_edge->vertid[0], 10);
    EXPECT_EQ(base_edge->vertid[1], 10);
    const auto* side = b.at<gco_face>(4);
    EXPECT_EQ(side->edgeptr[1], 6);
    EXPECT_EQ(side->edgeptr[3], 6);
    // A rational side whose apex row has weight 1.
    const auto* s = b.at<gco_psurface>(3);
    EXPECT_EQ(s->rational, 1);
    EXPECT_EQ(s->udegree, 2);
    ASSERT_EQ(s->ncols, 9);
    EXPECT_NEAR(s->rows[0][4 * 1 + 3], std::sqrt(0.5), 1e-15);
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(s->rows[1][4 * c + 3], 1.0);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(s->rows[1][4 * c + k] + s->origin[k], apex[k], 1e-12);
    }
    EXPECT_EQ(b.type(7), GCO_PCURVE);
    expect_sound_block(b, 4.0);
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
}

// Volumes by facetting at the default chord tolerance: within the exact area
// times that tolerance of base area x height / 3.
struct PyramidShape {
    const char* name;
    std::vector<double> corners;  // the base polygon in z = 0 at unit size; empty: the circle
    double apex[3];               // at unit size
    double base_area, area;       // at unit size
};

TEST_F(PyramidTest, FacettedPyramidsCloseAroundAThirdOfBaseAreaTimesHeight) {
    const double slant = std::sqrt(1.5 * 1.5 + 4.0 * 4.0);
    const std::vector<PyramidShape> shapes = {
        // Square 2 by 2, apex 3 above its middle: four sides of slant height
        // sqrt(10).
        {"square", {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}, {1, 1, 3}, 4.0, 4.0 + 4.0 * std::sqrt(10.0)},
        // Right triangle with legs 3 and 4, apex over its right-angle corner at
        // height 2.
        {"triangle",
         {0, 0, 0, 3, 0, 0, 0, 4, 0},
         {0, 0, 2},
         6.0,
         6.0 + 0.5 * 3 * 2 + 0.5 * 4 * 2 + 0.5 * 5 * std::sqrt(4.0 + 2.4 * 2.4)},
        // Circle of radius 1.5, apex 4 above its centre: a right cone.
        {"round", {}, {1, 2, 4}, kPyramidPi * 2.25, kPyramidPi * 2.25 + kPyramidPi * 1.5 * slant},
    };
    for (const PyramidShape& shape : shapes)
        for (double size : {1.0, 2.0, 3.0, 4.0, 5.0, 100.0}) {
            SCOPED_TRACE(std::string(shape.name) + " size " + std::to_string(size));
            PyramidModelBuilder m;
            if (shape.corners.empty()) {
                m.add_curve(GCO_PCURVE, pyramid_test_circle(size, 2 * size, 1.5 * size));
            } else {
                std::vector<double> corners = shape.corners;
                for (double& c : corners) c *= size;
                m.add_polygon(corners);
            }
            const double apex[3] = {shape.apex[0] * size, shape.apex[1] * size, shape.apex[2] * size};
            const int32_t id = m.add_pyramid_over_xy(apex);
            OwnedBlock b;
            ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
            expect_sound_block(b, 5.0 * size);
            EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
            const MeshCheck mesh = pyramid_mesh(b);
            EXPECT_GT(mesh.triangles, 0);
            EXPECT_EQ(mesh.open_edges, 0);
            EXPECT_EQ(mesh.same_way_edges, 0);
            const double volume = shape.base_area * size * size * shape.apex[2] * size / 3.0;
            EXPECT_NEAR(mesh.volume, volume, shape.area * size * size * 0.1);
        }
}

// A small flat pyramid whose apex lies nearer its base edges than the
// distance within which the facetter takes a pole to be on an edge: the side
// faces' edges are not split at the apex's foot (the base face would not
// share the new vertex), and the mesh closes at the default chord tolerance.
TEST_F(PyramidTest, SmallFlatPyramidClosesAlongItsBaseEdges) {
    PyramidModelBuilder m;
    m.add_polygon({0, 0, 0, 0.06, 0, 0, 0.06, 0.06, 0, 0, 0.06, 0});
    const double apex[3] = {0.03, 0.03, 0.02};
    const int32_t id = m.add_pyramid_over_xy(apex);
    OwnedBlock b;
    ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
    const MeshCheck mesh = pyramid_mesh(b);
    EXPECT_GT(mesh.triangles, 0);
    EXPECT_EQ(mesh.open_edges, 0);
    EXPECT_EQ(mesh.same_way_edges, 0);
    EXPECT_NEAR(mesh.volume, 0.06 * 0.06 * 0.02 / 3.0, 1e-12);
}

TEST_F(PyramidTest, TiltedBasePlaneWithSkewedAxesGivesTheSameSolid) {
    // A frame of a rotated plane whose v axis is not square to u and not of
    // unit length: the plane is still the one through u and v.
    const double c = 0.6, s = 0.8;
    const double o[3] = {10, -5, 7};
    const double u[3] = {c, 0, s}, w[3] = {0, 1, 0};
    const double frame[9] = {
        o[0], o[1], o[2], u[0], u[1], u[2], 2 * (w[0] + 0.3 * u[0]), 2 * (w[1] + 0.3 * u[1]), 2 * (w[2] + 0.3 * u[2])};
    auto at = [&](double a, double b, double h, double p[3]) {
        const double n[3] = {-s, 0, c};  // u x w
        for (int k = 0; k < 3; ++k) p[k] = o[k] + a * u[k] + b * w[k] + h * n[k];
    };
    PyramidModelBuilder m;
    std::vector<double> corners(12);
    at(0, 0, 0, &corners[0]);
    at(2, 0, 0, &corners[3]);
    at(2, 2, 0, &corners[6]);
    at(0, 2, 0, &corners[9]);
    m.add_polygon(corners);
    double apex[3];
    at(1, 1, 3, apex);
    const int32_t id = m.add_pyramid(apex, frame);
    OwnedBlock b;
    ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
    expect_sound_block(b, 20.0);
    const MeshCheck mesh = pyramid_mesh(b);
    EXPECT_EQ(mesh.open_edges, 0);
    EXPECT_NEAR(mesh.volume, 4.0, 1e-9);
}

TEST_F(PyramidTest, TrimmedSplineAndBezierContourCurvesBoundTheirSidesExactly) {
    // Triangle (0,0)-(4,0)-(0,4): the first side a line pcurve running on
    // beyond both corners and trimmed back to them, the second a B-spline
    // line, the third a one-span Bezier line.
    PyramidModelBuilder m;
    const double line[8] = {-2, 0, 0, 1, 6, 0, 0, 1};
    const double knots[2] = {0, 1}, extents[2] = {0.25, 0.75}, origin[3] = {0, 0, 0};
    m.add_curve(GCO_PCURVE, create_pcurve(702, 1, 2, line, knots, origin, 1, extents, 0, 0, 0, 0, 1));
    const double spline[12] = {4, 0, 0, 1, 2, 2, 0, 1, 0, 4, 0, 1};
    m.add_curve(GCO_PCURVE, create_pcurve(700, 1, 3, spline));
    const double bezier[12] = {0, 4, 0, 1, 0, 2, 0, 1, 0, 0, 0, 1};
    m.add_curve(GCO_PCURVE, create_pcurve(701, 2, 3, bezier));
    const double apex[3] = {0, 0, 3};
    const int32_t id = m.add_pyramid_over_xy(apex);
    OwnedBlock b;
    ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
    // The side of the trimmed curve starts at the base corner, not at the
    // curve's first pole.
    const auto* s = b.at<gco_psurface>(3);
    EXPECT_NEAR(s->origin[0], 0.0, 1e-12);
    EXPECT_NEAR(s->rows[0][4] + s->origin[0], 4.0, 1e-12);
    expect_sound_block(b, 5.0);
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
    const MeshCheck mesh = pyramid_mesh(b);
    EXPECT_EQ(mesh.open_edges, 0);
    EXPECT_NEAR(mesh.volume, 8.0, 1e-9);
}

// Bad records: each case fails with its message, no block and count 0.
struct PyramidBadCase {
    const char* name;
    const char* message;
    // Fills the model and returns the pyramid's id.
    int32_t (*make)(PyramidModelBuilder& m);
};

const double kPyramidApex[3] = {1, 1, 3};

int32_t pyramid_square(PyramidModelBuilder& m) {
    m.add_polygon({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0});
    return m.add_pyramid_over_xy(kPyramidApex);
}

const PyramidBadCase kPyramidBadCases[] = {
    {"no curves", "has 0 contour curves", [](PyramidModelBuilder& m) { return m.add_pyramid_over_xy(kPyramidApex); }},
    {"empty slot", "which holds no entity",
     [](PyramidModelBuilder& m) {
         m.add_polygon({0, 0, 0, 2, 0, 0, 2, 2, 0});
         m.curves[1] = m.model.block.num_ents + 5;
         return m.add_pyramid_over_xy(kPyramidApex);
     }},
    {"negative id", "which holds no entity",
     [](PyramidModelBuilder& m) {
         m.add_polygon({0, 0, 0, 2, 0, 0, 2, 2, 0});
         m.curves[2] = -4;
         return m.add_pyramid_over_xy(kPyramidApex);
     }},
    {"not a curve", "Unsupported curve type 22 for pyramid",
     [](PyramidModelBuilder& m) {
         m.add_polygon({0, 0, 0, 2, 0, 0, 2, 2, 0});
         m.curves[0] = append_test_entity(&m.model.block, GCO_PLANE, create_plane(-1), 'g');
         return m.add_pyramid_over_xy(kPyramidApex);
     }},
    {"three-point string", "only a string of two points is taken",
     [](PyramidModelBuilder& m) {
         const double points[9] = {0, 0, 0, 2, 0, 0, 2, 2, 0};
         m.add_curve(GCO_STRING, create_string(301, 3, points, 304));
         const double back[6] = {2, 2, 0, 0, 0, 0};
         m.add_curve(GCO_STRING, create_string(303, back, 304));
         return m.add_pyramid_over_xy(kPyramidApex);
     }},
    {"flat", "a flat pyramid is not converted",
     [](PyramidModelBuilder& m) {
         m.add_polygon({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0});
         const double apex[3] = {1, 1, 1e-9};
         return m.add_pyramid_over_xy(apex);
     }},
    {"apex not finite", "apex is not a finite point",
     [](PyramidModelBuilder& m) {
         m.add_polygon({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0});
         const double apex[3] = {1, std::numeric_limits<double>::quiet_NaN(), 3};
         return m.add_pyramid_over_xy(apex);
     }},
    {"axes parallel", "axes are zero or parallel",
     [](PyramidModelBuilder& m) {
         m.add_polygon({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0});
         const double frame[9] = {0, 0, 0, 1, 0, 0, -2, 0, 0};
         return m.add_pyramid(kPyramidApex, frame);
     }},
    {"point not finite", "its end points cannot be evaluated",
     [](PyramidModelBuilder& m) {
         m.add_polygon({0, 0, 0, 2, 0, 0, 2, 2, 0, std::numeric_limits<double>::infinity(), 2, 0});
         return m.add_pyramid_over_xy(kPyramidApex);
     }},
    {"gap", "away from the start of the next curve",
     [](PyramidModelBuilder& m) {
         const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {2, 2, 0}, d[3] = {0.1, 0, 0};
         m.add_line(a, b);
         m.add_line(b, c);
         m.add_line(c, d);
         return m.add_pyramid_over_xy(kPyramidApex);
     }},
    {"off the plane", "does not lie in the base plane",
     [](PyramidModelBuilder& m) {
         m.add_polygon({0, 0, 0, 2, 0, 0, 2, 2, 1, 0, 2, 0});
         return m.add_pyramid_over_xy(kPyramidApex);
     }},
    {"no area", "contour encloses no area",
     [](PyramidModelBuilder& m) {
         const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
         m.add_line(a, b);
         m.add_line(b, a);
         return m.add_pyramid_over_xy(kPyramidApex);
     }},
    {"pcurve without knots", "cannot be taken as a NURBS curve",
     [](PyramidModelBuilder& m) {
         gco_pcurve* c = pyramid_test_circle(1, 1, 1);
         std::free(c->knots);
         c->knots = nullptr;
         m.add_curve(GCO_PCURVE, c);
         return m.add_pyramid_over_xy(kPyramidApex);
     }},
    {"unclamped pcurve", "does not run from its first pole to its last",
     [](PyramidModelBuilder& m) {
         gco_pcurve* c = pyramid_test_circle(1, 1, 1);
         c->knots[0] = -1.0;
         m.add_curve(GCO_PCURVE, c);
         return m.add_pyramid_over_xy(kPyramidApex);
     }},
    {"multi-span Bezier", "cannot be taken as a NURBS curve",
     [](PyramidModelBuilder& m) {
         const double a[3] = {0, 2, 0}, b[3] = {0, 0, 0}, c[3] = {2, 0, 0};
         const double bezier[16] = {2, 0, 0, 1, 2, 1, 0, 1, 1, 2, 0, 1, 0, 2, 0, 1};
         m.add_curve(GCO_PCURVE, create_pcurve(701, 2, 4, bezier));
         m.add_line(a, b);
         m.add_line(b, c);
         return m.add_pyramid_over_xy(kPyramidApex);
     }},
};

TEST_F(PyramidTest, BadRecordsFailWithAMessageAndNoBlock) {
    for (const PyramidBadCase& bad : kPyramidBadCases) {
        SCOPED_TRACE(bad.name);
        PyramidModelBuilder m;
        const int32_t id = bad.make(m);
        const std::string before = log();
        OwnedBlock b;
        b.count = -7;
        EXPECT_EQ(to_brep(m.model, id, b), -1);
        EXPECT_EQ(b.slots, nullptr);
        EXPECT_EQ(b.count, 0);
        EXPECT_NE(log().substr(before.size()).find(bad.message), std::string::npos) << log().substr(before.size());
    }
}

TEST_F(PyramidTest, SquareBaseOfStringsStillConvertsAfterTheBadOnes) {
    // The good record next to the bad ones, as a check that the table's
    // fixtures differ from a valid pyramid only in what they name.
    PyramidModelBuilder m;
    const int32_t id = pyramid_square(m);
    OwnedBlock b;
    EXPECT_EQ(to_brep(m.model, id, b), 0) << log();
}

}  // namespace
