// The meshes of B-rep volumes written with tess_output, over a table of sizes
// and chord tolerances: a cylinder of radius r and height 2r, a box of side
// 5r with a round hole of radius r, and a sphere of radius r, all written by
// the test model writer and translated by the built program. Every mesh must
// close (each edge used by two triangles, once each way), enclose the
// volume of its shape within the chord tolerance times its area, and keep
// every point of its triangles within the chord tolerance of the shape's
// surfaces.
//
// The writer's round surfaces are polynomial: each quarter turn is the cubic
// Bezier arc whose inner control points lie 4/3 tan(pi/8) of the radius
// along the end tangents (at most 2.7e-4 of the radius outside the circle),
// and the sphere is that arc as a profile swept by the same arc about z. The
// distances and volumes below are measured against these surfaces, not
// against the circles they approach.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"
#include "support/test_constants.h"

// One of the address sanitizer's calls, a weak reference: null in a program
// without the sanitizer. The test files are compiled alike for the sanitizer
// build and the optimised one, and without instrumentation, so no macro says
// which one links them.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes(void) __attribute__((weak));

namespace {

constexpr double kQuarter = kPi / 2.0;
// Inner control points of the cubic quarter arc, along the end tangents.
const double kArcK = 4.0 / 3.0 * std::tan(kPi / 8.0);

// The cubic quarter arc of radius 1 from angle 0 to pi/2 at t, and its
// derivative.
void unit_arc(double t, double* x, double* y, double* dx, double* dy) {
    const double p[4][2] = {{1, 0}, {1, kArcK}, {kArcK, 1}, {0, 1}};
    const double s = 1.0 - t;
    const double b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    const double d[4] = {-3 * s * s, 3 * s * s - 6 * s * t, 6 * s * t - 3 * t * t, 3 * t * t};
    *x = *y = *dx = *dy = 0.0;
    for (int i = 0; i < 4; ++i) {
        *x += b[i] * p[i][0];
        *y += b[i] * p[i][1];
        *dx += d[i] * p[i][0];
        *dy += d[i] * p[i][1];
    }
}

// Radius of the unit cubic circle (four quarter arcs) at angle phi.
double arc_radius(double phi) {
    double a = std::fmod(phi, kQuarter);
    if (a < 0) a += kQuarter;
    // The arc's angle grows with t: Newton on the cross product with the
    // direction, from the angle's share of the quarter.
    const double c = std::cos(a), s = std::sin(a);
    double t = a / kQuarter, x, y, dx, dy;
    for (int i = 0; i < 20; ++i) {
        unit_arc(t, &x, &y, &dx, &dy);
        const double f = x * s - y * c, df = dx * s - dy * c;
        if (df == 0.0) break;
        const double step = f / df;
        t = std::clamp(t - step, 0.0, 1.0);
        if (std::fabs(step) < 1e-15) break;
    }
    unit_arc(t, &x, &y, &dx, &dy);
    return std::hypot(x, y);
}

// The integral over t in [0, 1] of f(x, y, x', y') along the unit quarter
// arc, by Simpson's rule with many steps (the integrands below are
// polynomials of low degree: exact to rounding).
template <class F>
double integrate_along_arc(F f) {
    const int n = 2000;
    double sum = 0.0;
    for (int i = 0; i <= n; ++i) {
        double x, y, dx, dy;
        unit_arc(static_cast<double>(i) / n, &x, &y, &dx, &dy);
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        sum += w * f(x, y, dx, dy);
    }
    return sum / (3.0 * n);
}

// Area of the unit cubic circle: four times the sector under one arc,
// 1/2 of the integral of x y' - y x'.
double unit_cubic_disk_area() {
    return 4.0 * 0.5 * integrate_along_arc([](double x, double y, double dx, double dy) { return x * dy - y * dx; });
}

// Volume of the unit cubic sphere: the cross-section at profile parameter v
// is the unit cubic disk scaled by c(v), over height s(v): two halves of
// area * integral of c^2 s'.
double unit_cubic_sphere_volume() {
    return 2.0 * unit_cubic_disk_area() *
           integrate_along_arc([](double c, double, double, double ds) { return c * c * ds; });
}

// Distance in a meridian plane from (rho, z), z >= 0, to the profile
// (k c(v), s(v)) of radius r, v in [0, 1].
double profile_distance(double rho, double z, double r, double k) {
    double v = std::clamp(std::atan2(z, rho / k) / kQuarter, 0.0, 1.0);
    auto gap = [&](double at, double* f, double* df) {
        double c, s, dc, ds;
        unit_arc(at, &c, &s, &dc, &ds);
        const double px = r * k * c - rho, pz = r * s - z;
        *f = px * r * k * dc + pz * r * ds;   // (q - p) . q'
        *df = r * k * dc * r * k * dc + r * ds * r * ds;
        return std::hypot(px, pz);
    };
    double f = 0, df = 0;
    for (int i = 0; i < 30; ++i) {
        gap(v, &f, &df);
        if (df == 0.0) break;
        const double step = f / df;
        v = std::clamp(v - step, 0.0, 1.0);
        if (std::fabs(step) < 1e-14) break;
    }
    return gap(v, &f, &df);
}

// Distance from p to a rectangle [lo, hi] in the plane's two other
// coordinates a and b, the plane at `at` of coordinate `axis`.
double rectangle_distance(const std::array<double, 3>& p, int axis, double at, double lo, double hi) {
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    const double da = std::max({lo - p[a], 0.0, p[a] - hi});
    const double db = std::max({lo - p[b], 0.0, p[b] - hi});
    return std::sqrt((p[axis] - at) * (p[axis] - at) + da * da + db * db);
}

// The shapes of one model, kept apart and near the origin (the file holds
// single precision): the box with the hole at the origin, the cylinder
// beside it in -x and the sphere in -y.
struct Shapes {
    double r;
    double side() const { return 5.0 * r; }
    double height() const { return 2.0 * r; }
    std::array<double, 3> cylinder_base() const { return {-2.5 * r, 2.5 * r, 0.0}; }
    std::array<double, 3> sphere_centre() const { return {2.5 * r, -2.5 * r, 2.5 * r}; }
    // Which shape a point belongs to: 0 box, 1 cylinder, 2 sphere.
    int shape_of(const std::array<double, 3>& p) const { return p[0] < -0.5 * r ? 1 : (p[1] < -0.5 * r ? 2 : 0); }
    // The largest coordinate of the shape's points, for the rounding of
    // single precision.
    double reach(int shape) const { return shape == 0 ? side() : 3.5 * r; }

    double cylinder_distance(const std::array<double, 3>& p) const {
        const std::array<double, 3> b = cylinder_base();
        const double x = p[0] - b[0], y = p[1] - b[1], z = p[2] - b[2];
        const double rho = std::hypot(x, y), rim = r * arc_radius(std::atan2(y, x));
        const double out = std::max(0.0, rho - rim);
        const double side = std::hypot(rho - rim, std::max({-z, 0.0, z - height()}));
        return std::min({side, std::hypot(z, out), std::hypot(z - height(), out)});
    }
    double box_distance(const std::array<double, 3>& p) const {
        const double L = side();
        const double x = p[0] - L / 2, y = p[1] - L / 2;
        const double rho = std::hypot(x, y), rim = r * arc_radius(std::atan2(y, x));
        // The caps end at the hole's rim; the hole's wall runs from the
        // bottom to the top.
        const double in_hole = std::max(0.0, rim - rho);
        double d = std::hypot(rho - rim, std::max({-p[2], 0.0, p[2] - L}));
        for (int axis = 0; axis < 3; ++axis)
            for (double at : {0.0, L}) {
                const double plane = rectangle_distance(p, axis, at, 0.0, L);
                d = std::min(d, axis == 2 ? std::hypot(plane, in_hole) : plane);
            }
        return d;
    }
    double sphere_distance(const std::array<double, 3>& p) const {
        const std::array<double, 3> c = sphere_centre();
        const double x = p[0] - c[0], y = p[1] - c[1], z = p[2] - c[2];
        return profile_distance(std::hypot(x, y), std::fabs(z), r, arc_radius(std::atan2(y, x)));
    }
    double distance(int shape, const std::array<double, 3>& p) const {
        return shape == 0 ? box_distance(p) : (shape == 1 ? cylinder_distance(p) : sphere_distance(p));
    }
    double volume(int shape) const {
        const double disk = unit_cubic_disk_area() * r * r;
        if (shape == 0) return side() * side() * side() - disk * side();
        if (shape == 1) return disk * height();
        return unit_cubic_sphere_volume() * r * r * r;
    }
};

// The largest distance from the shape of the points of the triangles: each
// triangle's corners, the middles of its sides (where a chord strays
// farthest from a curve) and its centre.
double largest_distance(const Shapes& shapes, int shape, const std::vector<MeshTriangle>& mesh) {
    static const double weights[][3] = {{1, 0, 0},   {0, 1, 0},     {0, 0, 1},
                                        {0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {1. / 3, 1. / 3, 1. / 3}};
    double worst = 0.0;
    for (const MeshTriangle& t : mesh)
        for (const auto& w : weights) {
            std::array<double, 3> p{};
            for (int a = 0; a < 3; ++a) p[a] = w[0] * t.corner[0][a] + w[1] * t.corner[1][a] + w[2] * t.corner[2][a];
            worst = std::max(worst, shapes.distance(shape, p));
        }
    return worst;
}

// One case: the radius, and the chord tolerance (0: the program's default).
using TableCase = std::tuple<double, double>;

const char* const kShapeNames[3] = {"box with round hole", "cylinder", "sphere"};

// Whether the test program, and so the program it runs (the one of its
// build), has the address sanitizer.
bool mesh_table_sanitized() { return __sanitizer_get_current_allocated_bytes != nullptr; }

class TessOutputMeshTable : public ::testing::TestWithParam<TableCase> {};

std::string case_name(const ::testing::TestParamInfo<TableCase>& info) {
    char name[64];
    std::snprintf(name, sizeof name, "r%g_tol%g", std::get<0>(info.param), std::get<1>(info.param));
    std::string s = name;
    for (char& c : s)
        if (c == '.' || c == '-') c = '_';
    return s;
}

}  // namespace

// The three shapes of radius r at one tolerance: closed, their volume and
// their distance from the surfaces within the tolerance.
TEST_P(TessOutputMeshTable, VolumesCloseWithinTheChordTolerance) {
    const double radius = std::get<0>(GetParam()), given_tol = std::get<1>(GetParam());
    // The default chord tolerance of facetted output is 0.1 (model units of
    // millimetres).
    const double tol = given_tol > 0 ? given_tol : 0.1;
    const std::string program = program_run::build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(config_test::exists(program)) << program;
    const std::string dir = config_test::test_directory();
    const Shapes shapes{radius};
    CatiaWriterModel m;
    catia_add_box_with_round_hole(m, shapes.side(), radius);
    catia_add_cylinder_volume(m, radius, shapes.height(), shapes.cylinder_base());
    // The sphere's triangles grow with (r / tol)^2: half a million at
    // 50000, which the sanitizer build leaves to the plain one.
    const bool sphere = !mesh_table_sanitized() || radius / tol <= 5000.0;
    if (sphere) catia_add_sphere_volume(m, radius, shapes.sphere_centre());
    const std::string model = dir + "/volumes.model";
    ASSERT_TRUE(save_catia_file(model, write_catia_model(m)));
    config_test::make_dir(dir + "/jt");
    std::vector<std::string> args = {model, dir + "/jt/out.jt", "progress_file", dir + "/progress.log", "tess_output"};
    char tol_text[32];
    std::snprintf(tol_text, sizeof tol_text, "%.17g", given_tol);
    if (given_tol > 0) args.insert(args.end(), {"soltol", tol_text});
    const auto start = std::chrono::steady_clock::now();
    const program_run::BinaryRun run = program_run::run_binary(program, args, dir);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = config_test::read_file(dir + "/progress.log");
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    jtread::File f;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
    const ShapeTriangles read = shape_triangles(f);
    EXPECT_EQ(read.not_triangles, 0);
    EXPECT_EQ(read.without_normals, 0);
    // Reported, not required: slivers along a curved grid line beside an
    // edge point can face against their vertex normals.
    std::printf("r %g tol %g: %d vertex normals against their triangle's turn\n", radius, tol, read.normals_against);
    std::array<std::vector<MeshTriangle>, 3> meshes;
    for (const MeshTriangle& t : read.triangles) meshes[static_cast<size_t>(shapes.shape_of(t.corner[0]))].push_back(t);

    // Corners written as floats: two writes of one point may differ by a
    // float's step at the model's size.
    const double weld = 2e-6 * std::max(1.0, shapes.side());
    for (int s = 0; s < (sphere ? 3 : 2); ++s) {
        const std::vector<MeshTriangle>& mesh = meshes[static_cast<size_t>(s)];
        const std::string what = std::string(kShapeNames[s]) + " r " + std::to_string(radius) + " tol " +
                                 std::to_string(tol);
        ASSERT_FALSE(mesh.empty()) << what;
        const MeshCheck check = check_triangle_mesh(mesh, weld);
        const double exact = shapes.volume(s);
        const double distance = largest_distance(shapes, s, mesh);
        std::printf("%-20s r %7g tol %5g: %7d triangles, %3d open, %3d turned, volume error %.3e (allowed %.3e), "
                    "largest distance %.3e, %.2f s\n",
                    kShapeNames[s], radius, tol, check.triangles, check.open_edges, check.same_way_edges,
                    check.volume - exact, tol * check.area, distance, seconds);
        EXPECT_EQ(check.open_edges, 0) << what;
        EXPECT_EQ(check.same_way_edges, 0) << what;
        EXPECT_EQ(check.collapsed, 0) << what;
        EXPECT_LE(std::fabs(check.volume - exact), tol * check.area) << what;
        // Each coordinate read back is rounded to single precision.
        EXPECT_LE(distance, tol + 1.2e-7 * shapes.reach(s)) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TessOutputMeshTable,
                         ::testing::Combine(::testing::Values(0.5, 1.0, 2.0, 3.5, 10.0, 50.0, 500.0),
                                            ::testing::Values(0.0, 0.05, 0.01)),
                         case_name);
