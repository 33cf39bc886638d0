// B-rep volumes read from a CATIA V4 model and written as facets under
// tess_output, over a table of sizes from 1e-4 to 1e3 units at the default
// chord tolerance: boxes, cylinders, spheres and frustums (cones cut below
// their apex), and frustums whose small radius lies below the chord
// tolerance. Each solid is retyped as the export driver does, facetted into
// its polygon set, written into a JT file and read back; its triangles must
// close (every edge used by exactly two triangles, once each way) and face
// outward (a positive enclosed volume near the solid's own), and no face may
// be left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "jt/tess_output_test_support.h"
#include "support/catia_model_writer.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

enum class TessShape { kBox, kCylinder, kSphere, kFrustum };

// One case: the shape, its size (the box's side; twice the radius of the
// round shapes, whose height is the size too) and, for a frustum, the
// radius of its small end (0: a quarter of the size).
struct TessCase {
    TessShape shape;
    double size;
    double cap_radius;
};

// The volume the mesh must enclose: the round shapes are the cubic arcs of
// the writer, within 3e-4 of their circles, and their meshes cut inside
// them by up to the chord tolerance; a share of the volume is allowed.
double tess_case_volume(const TessCase& c) {
    const double r = c.size / 2.0;
    switch (c.shape) {
        case TessShape::kBox:
            return c.size * c.size * c.size;
        case TessShape::kCylinder:
            return kPi * r * r * c.size;
        case TessShape::kSphere:
            return 4.0 / 3.0 * kPi * r * r * r;
        case TessShape::kFrustum: {
            const double cap = c.cap_radius > 0 ? c.cap_radius : c.size / 4.0;
            const double height = c.size * (1.0 - cap / r);
            return kPi * height * (r * r + r * cap + cap * cap) / 3.0;
        }
    }
    return 0.0;
}

const char* tess_shape_name(TessShape s) {
    switch (s) {
        case TessShape::kBox:
            return "box";
        case TessShape::kCylinder:
            return "cylinder";
        case TessShape::kSphere:
            return "sphere";
        case TessShape::kFrustum:
            return "frustum";
    }
    return "";
}

class TessOutputSizeTable : public TessOutputClosureTest, public ::testing::WithParamInterface<TessCase> {};

std::string tess_case_name(const ::testing::TestParamInfo<TessCase>& info) {
    char text[96];
    std::snprintf(text, sizeof text, "%s_%g_cap%g", tess_shape_name(info.param.shape), info.param.size,
                  info.param.cap_radius);
    std::string s = text;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

}  // namespace

TEST_P(TessOutputSizeTable, MeshIsClosedAndFacesOutward) {
    const TessCase c = GetParam();
    const double r = c.size / 2.0;
    CatiaWriterModel m;
    // The model's identical-point and curve tolerances lie below its
    // smallest feature, as a model of such a part has them.
    const double feature = c.cap_radius > 0 ? std::min(c.size, c.cap_radius) : c.size;
    m.point_tolerance = std::min(m.point_tolerance, 1e-3 * feature);
    m.curve_tolerance = std::min(m.curve_tolerance, 1e-3 * feature);
    switch (c.shape) {
        case TessShape::kBox:
            catia_add_planar_volume(m, catia_box_sides(c.size), std::vector<int>(6, 1));
            break;
        case TessShape::kCylinder:
            catia_add_cylinder_volume(m, r, c.size);
            break;
        case TessShape::kSphere:
            catia_add_sphere_volume(m, r);
            break;
        case TessShape::kFrustum:
            // The apex lies the size above the base: the cap at radius
            // cap_radius sits at size (1 - cap / r).
            catia_add_capped_cone_volume(m, r, c.size, c.cap_radius > 0 ? c.cap_radius : c.size / 4.0);
            break;
    }
    std::vector<MeshTriangle> mesh;
    ASSERT_NO_FATAL_FAILURE(facet_model(m, &mesh));
    ASSERT_FALSE(mesh.empty()) << facet_log_;
    // Corners are written as floats; distinct facet points lie far apart
    // against that.
    const MeshCheck check = check_triangle_mesh(mesh, 1e-5 * c.size);
    const double exact = tess_case_volume(c);
    EXPECT_EQ(check.open_edges, 0);
    EXPECT_EQ(check.same_way_edges, 0);
    EXPECT_EQ(check.collapsed, 0);
    EXPECT_GT(check.volume, 0.0);
    // Triangles cut inside the round faces by at most the chord tolerance
    // (0.1): a shape far above it keeps nearly all of its volume, one below
    // it at least the inscribed polyhedron of its few facets.
    EXPECT_GT(check.volume, (c.size > 10.0 ? 0.95 : 0.3) * exact);
    EXPECT_LT(check.volume, 1.01 * exact);
    EXPECT_EQ(facet_log_.find("rror"), std::string::npos) << facet_log_;
    // Every face is facetted: a loop whose points bound no area (a cap's
    // rim of too few chords) is warned of and its face left out, which a
    // tiny cap's share of the volume would not show.
    EXPECT_EQ(facet_log_.find("incorrect rotation"), std::string::npos) << facet_log_;
}

namespace {

std::vector<TessCase> tess_size_cases() {
    std::vector<TessCase> cases;
    for (TessShape s : {TessShape::kBox, TessShape::kCylinder, TessShape::kFrustum})
        for (double size : {1e-4, 1e-3, 1e-2, 0.05, 0.1, 0.2, 1.0, 10.0, 100.0, 1000.0}) cases.push_back({s, size, 0.0});
    for (double size : {1e-4, 1e-3, 1e-2, 0.05, 0.1, 0.2, 1.0, 10.0, 100.0, 1000.0})
        cases.push_back({TessShape::kSphere, size, 0.0});
    // Frustums whose small radius lies below the chord tolerance (0.1).
    for (double cap : {0.05, 1e-3, 1e-4}) cases.push_back({TessShape::kFrustum, 2.0, cap});
    return cases;
}

// The case as GoogleTest prints it.
void PrintTo(const TessCase& c, std::ostream* os) {
    *os << tess_shape_name(c.shape) << " of size " << c.size;
    if (c.cap_radius > 0) *os << " with small radius " << c.cap_radius;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Sizes, TessOutputSizeTable, ::testing::ValuesIn(tess_size_cases()), tess_case_name);

