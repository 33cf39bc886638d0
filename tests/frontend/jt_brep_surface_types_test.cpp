// Faces on every kind of surface translated in the jt_brep mode: each face
// of the JT B-rep segment gets one NURBS surface of degree 15 or less, and
// that surface lies on the face's own surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/model_program_test.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"

namespace {

using program_run::BinaryRun;

using P3 = std::array<double, 3>;

double dot(const P3& a, const P3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
P3 sub(const P3& a, const P3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Axial height and distance from the axis of p (unit axis direction a).
void axial(const P3& p, const P3& o, const P3& a, double* h, double* rho) {
    const P3 d = sub(p, o);
    *h = dot(d, a);
    *rho = std::sqrt(std::max(0.0, dot(d, d) - *h * *h));
}

// The signed distance of a point from one face's surface, for the shapes of
// the model below.
using Distance = std::function<double(const P3&)>;

Distance plane(int axis, double at) {
    return [axis, at](const P3& p) { return p[static_cast<size_t>(axis)] - at; };
}
Distance cylinder(const P3& o, const P3& a, double r) {
    return [o, a, r](const P3& p) {
        double h, rho;
        axial(p, o, a, &h, &rho);
        return rho - r;
    };
}
Distance torus(const P3& o, const P3& a, double major, double minor) {
    return [o, a, major, minor](const P3& p) {
        double h, rho;
        axial(p, o, a, &h, &rho);
        return std::hypot(rho - major, h) - minor;
    };
}

// One solid or surface of the model: the box round it (each face's surface
// is sampled inside it, with a margin) and the surfaces its faces may lie on.
struct Shape {
    std::string name;
    P3 low, high;
    std::vector<Distance> surfaces;
    double tolerance = 1e-6;
    int faces = 0;   // JT faces found on it
};

bool inside(const Shape& s, const P3& p) {
    for (size_t k = 0; k < 3; ++k)
        if (p[k] < s.low[k] - 1.0 || p[k] > s.high[k] + 1.0) return false;
    return true;
}

std::vector<Distance> box_planes(const P3& low, const P3& high) {
    std::vector<Distance> out;
    for (int k = 0; k < 3; ++k) {
        out.push_back(plane(k, low[static_cast<size_t>(k)]));
        out.push_back(plane(k, high[static_cast<size_t>(k)]));
    }
    return out;
}

double binomial(int n, int k) {
    if (k < 0 || k > n) return 0.0;
    double r = 1.0;
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return r;
}

// The height of the degree-elevated patch over its (s, t) in [0, 1]^2: a
// cubic in s and a quadratic in t.
double patch_height(double s, double t) { return 2.0 * s * s * s - t * t + s * t; }

// A NURBS surface of degree 16 x 16 (17 x 17 points) over [100, 110] x
// [0, 10]: x and y linear in s and t, z 2 s^3 - t^2 + s t. Its Bezier
// coefficients follow from those of the monomials s^k in degree n, C(i, k) /
// C(n, k).
CatiaWriterEntity elevated_patch() {
    const int n = 16;
    std::vector<P3> points;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double s = static_cast<double>(i) / n, t = static_cast<double>(j) / n;
            const double z = 2.0 * binomial(i, 3) / binomial(n, 3) - binomial(j, 2) / binomial(n, 2) + s * t;
            points.push_back({100.0 + 10.0 * s, 10.0 * t, z});
        }
    const std::vector<double> weights(points.size(), 1.0);
    return catia_nurbs_surface(n, n, n + 1, n + 1, points, weights, {0.0, 1.0}, {n + 1, n + 1}, {0.0, 1.0},
                               {n + 1, n + 1});
}



class JtBrepSurfaceTypes : public ModelProgramTest {
protected:
    JtBrepSurfaceTypes() : ModelProgramTest("surfaces.model") {}
};

// A model of a box volume (planes), a pipe of a bend and a run (surfaces of
// revolution of a torus and a cylinder), a square swept along a line
// (tabulated cylinders), a rectangle turned about an axis (surfaces of
// revolution) and a NURBS surface of degree 16: every JT face has a surface
// of degree 15 or less in both directions, and a 9 x 9 grid over each
// surface's knots lies on one surface of the shape it belongs to, within
// 1e-6 (0.01 for the reduced NURBS surface).
TEST_F(JtBrepSurfaceTypes, EveryFaceGetsANurbsSurfaceOnItsOwnSurface) {
    CatiaWriterModel m;
    std::vector<Shape> shapes;
    catia_add_planar_volume(m, catia_box_sides(4, {-40, 0, 0}), std::vector<int>(6, 1));
    shapes.push_back({"box", {-40, 0, 0}, {-36, 4, 4}, box_planes({-40, 0, 0}, {-36, 4, 4})});
    // A pipe of a quarter bend of radius 10 about (0, 200, 0) and a straight
    // run of 20 along -x, of diameter 4: surfaces of revolution of a torus and
    // a cylinder, and plane end caps.
    CatiaWriterPipe pipe;
    pipe.ends = {{{10, 200, 0}, {0, -1, 0}, 4.0}, {{0, 210, 0}, {-1, 0, 0}, 4.0}, {{-20, 210, 0}, {}, 4.0}};
    CatiaWriterPipeSegment straight;
    straight.first_end = 1;
    straight.second_end = 2;
    pipe.segments = {catia_pipe_bend_segment(0, 1), straight};
    catia_add_pipe(m, pipe);
    shapes.push_back({"pipe bend", {-2, 198, -2}, {12, 212, 2},
                      {torus({0, 200, 0}, {0, 0, 1}, 10, 2), plane(1, 200), plane(0, 0)}});
    shapes.push_back({"pipe run", {-20, 208, -2}, {0, 212, 2},
                      {cylinder({0, 210, 0}, {1, 0, 0}, 2), plane(0, 0), plane(0, -20)}});
    // A square swept along z: tabulated cylinders on its sides, planes at its ends.
    m.entities.push_back(catia_str_sweep({0, -50, 0}, {0, -50, 25}, {1, 0, 0}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    shapes.push_back({"swept square", {0, -50, 0}, {10, -40, 25}, box_planes({0, -50, 0}, {10, -40, 25})});
    m.entities.push_back(elevated_patch());
    Shape patch{"degree-16 surface", {100, 0, -1}, {110, 10, 2}, {}};
    patch.surfaces.push_back([](const P3& p) { return p[2] - patch_height((p[0] - 100) / 10, p[1] / 10); });
    patch.tolerance = 0.01;
    shapes.push_back(patch);

    m.entities.push_back(catia_gpr_sweep(2, {10, 0, 100}, {1, 0, 0}, {0, 0, 1}, 2, 1, 90, 50));
    // The rectangle of half sides 2 (radial) and 1 (along the axis), its centre
    // 50 from the axis through (10, 0, 100) along y, turned a quarter turn:
    // surfaces of revolution at radii 48 and 52 and on the planes y = -1 and
    // 1, planes at the ends.
    shapes.push_back({"turned rectangle", {10, -1, 100}, {62, 1, 152},
                      {cylinder({10, 0, 100}, {0, 1, 0}, 48), cylinder({10, 0, 100}, {0, 1, 0}, 52), plane(1, -1),
                       plane(1, 1), plane(0, 10), plane(2, 100)}});
    // NURBS surfaces are read only when their mask bit is on.
    config_test::write_file(dir + "/nurbs.mask", "ON NSU\n");
    const BinaryRun run = translate(m, {"jt_brep", "mask", dir + "/nurbs.mask"});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = progress();
    jtread::File f;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "") << log;
    ASSERT_FALSE(f.breps.empty()) << log;
    int faces = 0;
    for (const auto& entry : f.breps) {
        const jtread::BrepSegment& b = entry.second;
        ASSERT_EQ(b.faceSurface.size(), static_cast<size_t>(b.counts[2]));
        for (int face = 0; face < b.counts[2]; ++face, ++faces) {
            const int index = b.faceSurface[static_cast<size_t>(face)];
            ASSERT_TRUE(index >= 0 && index < static_cast<int>(b.surfaces.size())) << "face " << face;
            const jtread::Nurbs& s = b.surfaces[static_cast<size_t>(index)];
            EXPECT_EQ(s.baseType, 1);
            EXPECT_LE(s.degree, 15);
            EXPECT_LE(s.degreeV, 15);
            ASSERT_GE(s.knots.size(), 2u);
            ASSERT_GE(s.knotsV.size(), 2u);
            const double u0 = s.knots.front(), u1 = s.knots.back(), v0 = s.knotsV.front(), v1 = s.knotsV.back();
            std::vector<P3> grid;
            for (int i = 0; i <= 8; ++i)
                for (int j = 0; j <= 8; ++j) {
                    const std::vector<double> p = s.evaluate(u0 + (u1 - u0) * i / 8.0, v0 + (v1 - v0) * j / 8.0);
                    ASSERT_EQ(p.size(), 3u);
                    grid.push_back({p[0], p[1], p[2]});
                }
            Shape* owner = nullptr;
            for (Shape& shape : shapes)
                if (std::all_of(grid.begin(), grid.end(), [&shape](const P3& p) { return inside(shape, p); }))
                    owner = &shape;
            ASSERT_NE(owner, nullptr) << "face " << face << " at " << grid[40][0] << " " << grid[40][1] << " "
                                      << grid[40][2] << " lies in no shape's box";
            owner->faces++;
            double best = std::numeric_limits<double>::infinity();
            for (const Distance& d : owner->surfaces) {
                double worst = 0.0;
                for (const P3& p : grid) worst = std::max(worst, std::fabs(d(p)));
                best = std::min(best, worst);
            }
            EXPECT_LE(best, owner->tolerance) << owner->name << " face " << face << " degrees " << s.degree << " x "
                                              << s.degreeV;
        }
    }
    // The pipe's faces fall in its bend's box or its run's, its end caps and
    // the face at the joint in either.
    const std::map<std::string, int> expected = {{"box", 6}, {"swept square", 6}, {"turned rectangle", 6},
                                                 {"degree-16 surface", 1}};
    int pipe_faces = 0;
    for (const Shape& shape : shapes) {
        EXPECT_GE(shape.faces, 1) << shape.name << " has no JT face\n" << log;
        const auto it = expected.find(shape.name);
        if (it != expected.end()) EXPECT_EQ(shape.faces, it->second) << shape.name;
        else pipe_faces += shape.faces;
    }
    EXPECT_EQ(pipe_faces, 8) << log;
    EXPECT_EQ(log.find("omit"), std::string::npos) << log;
}

}  // namespace
