// Surface simplification: psurfaces of revolution become surfaces of
// revolution whose surface and sides are the psurface's, those become the
// analytic surfaces they trace (round trips from the analytic forms keep
// every number and the orientation), nets of translated rows become
// tabulated cylinders within 0.9 of the tolerance and no further, and a
// straight profile becomes a plane; flat annuli, steep cones and bent nets
// are refused.
#include "geometry/surface_simplification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/analytic_conversion.h"
#include "geometry/analytic_srevolution.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "support/revolved_psurfaces.h"

namespace {

// Unit normal of a surface at (u, v) by central differences of its points.
template <typename F>
void simp_fd_normal(F points, double u, double v, double n[3]) {
    const double h = 1e-6;
    const double uv[8] = {u - h, v, u + h, v, u, v - h, u, v + h};
    double p[12];
    ASSERT_EQ(points(4, uv, p), 0);
    const double du[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
    const double dv[3] = {p[9] - p[6], p[10] - p[7], p[11] - p[8]};
    n[0] = du[1] * dv[2] - du[2] * dv[1];
    n[1] = du[2] * dv[0] - du[0] * dv[2];
    n[2] = du[0] * dv[1] - du[1] * dv[0];
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) n[k] /= l;
}

double simp_dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void free_analytic(void* object, int type) {
    switch (type) {
        case GCO_CYLINDER: { auto* p = static_cast<gco_cylinder*>(object); free_cylinder(&p); break; }
        case GCO_CONE: { auto* p = static_cast<gco_cone*>(object); free_cone(&p); break; }
        case GCO_SPHERE: { auto* p = static_cast<gco_sphere*>(object); free_sphere(&p); break; }
        case GCO_TORUS: { auto* p = static_cast<gco_torus*>(object); free_torus(&p); break; }
        default: break;
    }
}

TEST(PsurfaceToSrevolution, FullCylinderBecomesRevolutionThenCylinder) {
    for (bool circles_along_u : {false, true}) {
        SCOPED_TRACE(circles_along_u ? "rows are circles" : "columns are circles");
        gco_psurface* ps = make_revolved_psurface(3.0, -1.0, 3.0, 4.0, circles_along_u);
        ASSERT_NE(ps, nullptr);
        gco_srevolution* srev = nullptr;
        ASSERT_EQ(psurface_to_srevolution(ps, &srev, 1e-6), 0);
        ASSERT_NE(srev, nullptr);
        EXPECT_NEAR(srev->start_angle, 0.0, 1e-12);
        EXPECT_NEAR(srev->end_angle, 2 * M_PI, 1e-9);
        ASSERT_NE(srev->generator, nullptr);
        EXPECT_EQ(srev->generator->kind, GCO_STRING);
        // The axis is the z axis.
        const double* axis = srev->axis->sections[0].points;
        EXPECT_NEAR(std::hypot(axis[0], axis[1]), 0.0, 1e-9);
        EXPECT_NEAR(std::fabs(axis[5] - axis[2]), 1.0, 1e-9);
        // The psurface and the srevolution have one normal where both start
        // their generator at its middle: (3, 0, 1.5).
        double n_ps[3], n_srev[3];
        const double pu = circles_along_u ? 0.0 : 0.5, pv = circles_along_u ? 0.5 : 0.0;
        simp_fd_normal([&](int c, const double* uv, double* o) { return eval_psurface_points(ps, c, uv, o); },
                       pu + 1e-4 * (circles_along_u ? 1 : 0), pv + 1e-4 * (circles_along_u ? 0 : 1), n_ps);
        double at[3];
        const double mid[2] = {0.5, 1e-4};
        ASSERT_EQ(eval_srev_points(srev, 1, mid, at), 0);
        EXPECT_NEAR(at[0], 3.0, 1e-6);
        EXPECT_NEAR(at[2], 1.5, 1e-9);
        simp_fd_normal([&](int c, const double* uv, double* o) { return eval_srev_points(srev, c, uv, o); }, 0.5,
                       1e-4, n_srev);
        EXPECT_GT(simp_dot(n_ps, n_srev), 0.999);

        void* analytic = nullptr;
        int32_t type = 0, orientation = 0;
        ASSERT_EQ(srevolution_to_analytic(srev, 1e-6, &analytic, &type, &orientation), 0);
        ASSERT_EQ(type, GCO_CYLINDER);
        const auto* cyl = static_cast<gco_cylinder*>(analytic);
        EXPECT_NEAR(cyl->radius, 3.0, 1e-9);
        EXPECT_NEAR(std::fabs(cyl->centre_vector[2]), 1.0, 1e-12);
        EXPECT_NEAR(std::hypot(cyl->centre_point[0], cyl->centre_point[1]), 0.0, 1e-9);
        // The orientation turns the cylinder's own normal into the
        // revolution's: both point the same way from the axis.
        double n_cyl[3], on_cyl[3];
        const double cuv[2] = {0.3, 0.7};
        ASSERT_EQ(eval_cylinder_points(cyl, 1, cuv, on_cyl), 0);
        simp_fd_normal([&](int c, const double* uv, double* o) { return eval_cylinder_points(cyl, c, uv, o); }, 0.3,
                       0.7, n_cyl);
        const double radial[3] = {on_cyl[0], on_cyl[1], 0.0}, x_axis[3] = {1, 0, 0};
        const int cyl_side = simp_dot(n_cyl, radial) > 0 ? 1 : -1;
        const int srev_side = simp_dot(n_srev, x_axis) > 0 ? 1 : -1;
        EXPECT_EQ(orientation * cyl_side, srev_side);
        free_analytic(analytic, type);
        free_srevolution(&srev);
        free_psurface(&ps);
    }
}

TEST(PsurfaceToSrevolution, FlatAnnulusAndBentNetsAreRefused) {
    gco_psurface* annulus = make_revolved_psurface(1.0, 2.0, 3.0, 2.0, false);
    gco_srevolution* srev = nullptr;
    EXPECT_EQ(psurface_to_srevolution(annulus, &srev, 1e-6), -1);
    EXPECT_EQ(srev, nullptr);
    free_psurface(&annulus);
    // A cone is a surface of revolution.
    gco_psurface* cone = make_revolved_psurface(1.0, 0.0, 3.0, 2.0, true);
    ASSERT_EQ(psurface_to_srevolution(cone, &srev, 1e-6), 0);
    void* analytic = nullptr;
    int32_t type = 0, orientation = 0;
    ASSERT_EQ(srevolution_to_analytic(srev, 1e-6, &analytic, &type, &orientation), 0);
    EXPECT_EQ(type, GCO_CONE);
    EXPECT_NEAR(std::fabs(static_cast<gco_cone*>(analytic)->cone_angle), M_PI / 4, 1e-9);
    free_analytic(analytic, type);
    free_srevolution(&srev);
    // Bend one circle's point out of its circle: no longer a revolution.
    cone->rows[1][4 * 3 + 0] += 0.01;
    EXPECT_EQ(psurface_to_srevolution(cone, &srev, 1e-6), -1);
    free_psurface(&cone);
    gco_psurface* patch = create_psurface(-1);
    EXPECT_EQ(psurface_to_srevolution(patch, &srev, 1e-5), -1);
    EXPECT_EQ(psurface_to_srevolution(nullptr, &srev, 1e-5), -1);
    free_psurface(&patch);
    EXPECT_EQ(srev, nullptr);
}

TEST(PsurfaceToSrevolution, HemisphereWithAPoleBecomesASphere) {
    gco_psurface* ps = make_hemisphere_psurface(5.0);
    ASSERT_NE(ps, nullptr);
    gco_srevolution* srev = nullptr;
    ASSERT_EQ(ps->degenerate_sides, 0);
    ASSERT_EQ(psurface_to_srevolution(ps, &srev, 1e-6), 0);
    // The sides found at this tolerance are not left cached in the input.
    EXPECT_EQ(ps->degenerate_sides, 0);
    EXPECT_NEAR(srev->end_angle, 2 * M_PI, 1e-9);
    ASSERT_EQ(srev->generator->kind, GCO_CONIC);
    // The axis runs through the pole along z.
    const double* axis = srev->axis->sections[0].points;
    EXPECT_NEAR(std::hypot(axis[0], axis[1]), 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(axis[5] - axis[2]), 1.0, 1e-9);
    void* analytic = nullptr;
    int32_t type = 0, orientation = 0;
    ASSERT_EQ(srevolution_to_analytic(srev, 1e-6, &analytic, &type, &orientation), 0);
    ASSERT_EQ(type, GCO_SPHERE);
    const auto* sphere = static_cast<gco_sphere*>(analytic);
    EXPECT_NEAR(sphere->radius, 5.0, 1e-9);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(sphere->centre_point[k], 0.0, 1e-9);
    free_analytic(analytic, type);
    free_srevolution(&srev);
    free_psurface(&ps);
}

// Analytic surface -> surface of revolution (the facetter's form) -> the
// same analytic surface, orientation +1.
TEST(SrevolutionToAnalytic, RoundTripsKeepTheSurface) {
    const double O[3] = {1, 2, 3}, X[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    {
        gco_cylinder* c = create_cylinder(3000, 2.5, O, X, Z);
        gco_srevolution* s = nullptr;
        ASSERT_EQ(cylinder_to_srevolution(c, &s), 0);
        void* a = nullptr;
        int32_t type = 0, o = 0;
        ASSERT_EQ(srevolution_to_analytic(s, 1e-7, &a, &type, &o), 0);
        ASSERT_EQ(type, GCO_CYLINDER);
        EXPECT_EQ(o, 1);
        const auto* r = static_cast<gco_cylinder*>(a);
        EXPECT_NEAR(r->radius, 2.5, 1e-12);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(r->centre_vector[k], Z[k], 1e-12);
            EXPECT_NEAR(r->reference_axis[k], X[k], 1e-12);
        }
        free_analytic(a, type);
        // The generator run the other way: the face must be reversed.
        auto* line = static_cast<gco_string*>(s->generator->object);
        std::swap_ranges(line->sections[0].points, line->sections[0].points + 3, line->sections[0].points + 3);
        ASSERT_EQ(srevolution_to_analytic(s, 1e-7, &a, &type, &o), 0);
        EXPECT_EQ(type, GCO_CYLINDER);
        EXPECT_EQ(o, -1);
        free_analytic(a, type);
        free_srevolution(&s);
        free_cylinder(&c);
    }
    {
        gco_cone* c = create_cone(3100, 2.0, 0.3, O, X, Z);
        gco_srevolution* s = nullptr;
        ASSERT_EQ(cone_to_srevolution(c, &s), 0);
        void* a = nullptr;
        int32_t type = 0, o = 0;
        ASSERT_EQ(srevolution_to_analytic(s, 1e-7, &a, &type, &o), 0);
        ASSERT_EQ(type, GCO_CONE);
        EXPECT_EQ(o, 1);
        const auto* r = static_cast<gco_cone*>(a);
        EXPECT_NEAR(r->radius, 2.0, 1e-12);
        EXPECT_NEAR(r->cone_angle, 0.3, 1e-12);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(r->centre_point[k], O[k], 1e-12);
        free_analytic(a, type);
        free_srevolution(&s);
        free_cone(&c);
    }
    {
        gco_sphere* c = create_sphere(3200, 4.0, O, X, Z);
        gco_srevolution* s = nullptr;
        ASSERT_EQ(sphere_to_srevolution(c, &s), 0);
        void* a = nullptr;
        int32_t type = 0, o = 0;
        ASSERT_EQ(srevolution_to_analytic(s, 1e-7, &a, &type, &o), 0);
        ASSERT_EQ(type, GCO_SPHERE);
        EXPECT_EQ(o, 1);
        const auto* r = static_cast<gco_sphere*>(a);
        EXPECT_NEAR(r->radius, 4.0, 1e-12);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(r->centre_point[k], O[k], 1e-12);
        free_analytic(a, type);
        free_srevolution(&s);
        free_sphere(&c);
    }
    {
        gco_torus* c = create_torus(3300, 5.0, 1.5, O, X, Z);
        gco_srevolution* s = nullptr;
        ASSERT_EQ(torus_to_srevolution(c, &s), 0);
        void* a = nullptr;
        int32_t type = 0, o = 0;
        ASSERT_EQ(srevolution_to_analytic(s, 1e-7, &a, &type, &o), 0);
        ASSERT_EQ(type, GCO_TORUS);
        EXPECT_EQ(o, 1);
        const auto* r = static_cast<gco_torus*>(a);
        EXPECT_NEAR(r->major_radius, 5.0, 1e-12);
        EXPECT_NEAR(r->minor_radius, 1.5, 1e-12);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(r->centre_point[k], O[k], 1e-12);
        free_analytic(a, type);
        free_srevolution(&s);
        free_torus(&c);
    }
}

// A surface of revolution about the z axis of the given generator.
gco_srevolution* simp_srev(int kind, void* curve) {
    gco_string* axis = create_string(302, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 304);
    gco_generator* g = create_generator(1200, kind, &curve);
    gco_srevolution* s = create_srevolution(1300, 0.0, 2 * M_PI, &axis, &g);
    free_generator(&g);
    free_string(&axis);
    return s;
}

TEST(SrevolutionToAnalytic, SteepConesAndCrossingArcs) {
    // A line at 89.5 degrees to the axis folds to an angle above 0.495 pi.
    const double a = 89.5 * M_PI / 180.0;
    gco_string* steep = create_string(302, 1.0, 0.0, 0.0, 1.0 + std::sin(a), 0.0, std::cos(a), 304);
    gco_srevolution* s = simp_srev(GCO_STRING, steep);
    void* out = nullptr;
    int32_t type = 7, o = 0;
    EXPECT_EQ(srevolution_to_analytic(s, 1e-7, &out, &type, &o), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(type, 0);
    free_srevolution(&s);
    free_string(&steep);
    // At 89 degrees it is still a cone.
    const double b = 89.0 * M_PI / 180.0;
    gco_string* cone_line = create_string(302, 1.0, 0.0, 0.0, 1.0 + std::sin(b), 0.0, std::cos(b), 304);
    s = simp_srev(GCO_STRING, cone_line);
    ASSERT_EQ(srevolution_to_analytic(s, 1e-7, &out, &type, &o), 0);
    EXPECT_EQ(type, GCO_CONE);
    free_analytic(out, type);
    free_srevolution(&s);
    free_string(&cone_line);
    // A line off the plane through the axis traces a hyperboloid.
    gco_string* skew = create_string(302, 1.0, 0.0, 0.0, 1.0, 0.5, 1.0, 304);
    s = simp_srev(GCO_STRING, skew);
    EXPECT_EQ(srevolution_to_analytic(s, 1e-7, &out, &type, &o), -1);
    free_srevolution(&s);
    free_string(&skew);
    // An arc of radius 2 centred 1 from the axis whose middle lies beyond the
    // axis: the inner part of a self-intersecting torus.
    const double vertex[3] = {1.0, 0.0, 0.0};
    const double frame[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};   // columns: x, z, -y
    gco_conic* arc = create_conic(200, vertex, 2.0, 2 * M_PI / 3, 4 * M_PI / 3, frame);
    ASSERT_NE(arc, nullptr);
    s = simp_srev(GCO_CONIC, arc);
    ASSERT_EQ(srevolution_to_analytic(s, 1e-7, &out, &type, &o), 0);
    ASSERT_EQ(type, GCO_TORUS);
    const auto* t = static_cast<gco_torus*>(out);
    EXPECT_NEAR(t->major_radius, -1.0, 1e-12);
    EXPECT_NEAR(t->minor_radius, 2.0, 1e-12);
    free_analytic(out, type);
    // The same circle's near part is the outer one, reversed.
    arc->start_angle = -M_PI / 3;
    arc->end_angle = M_PI / 3;
    free_srevolution(&s);
    s = simp_srev(GCO_CONIC, arc);
    ASSERT_EQ(srevolution_to_analytic(s, 1e-7, &out, &type, &o), 0);
    ASSERT_EQ(type, GCO_TORUS);
    EXPECT_NEAR(static_cast<gco_torus*>(out)->major_radius, 1.0, 1e-12);
    const int32_t outer = o;
    free_analytic(out, type);
    arc->start_angle = 2 * M_PI / 3;
    arc->end_angle = 4 * M_PI / 3;
    free_srevolution(&s);
    s = simp_srev(GCO_CONIC, arc);
    ASSERT_EQ(srevolution_to_analytic(s, 1e-7, &out, &type, &o), 0);
    EXPECT_EQ(o, -outer);
    free_analytic(out, type);
    free_srevolution(&s);
    free_conic(&arc);
}

// A bilinear-in-v net: row 1 is row 0 moved by 10 along z, its points after
// the first also shifted by `shift` in x.
gco_psurface* simp_ruled_net(double shift) {
    const double row0[3][3] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}};
    std::vector<double> net;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
            net.insert(net.end(), {row0[k][0] + (i == 1 && k > 0 ? shift : 0.0), row0[k][1], row0[k][2] + 10.0 * i, 1});
    return create_psurface(800, 2, 1, 3, 2, net.data(), 0.0);
}

TEST(PsurfaceToTcylinder, RowsShiftedWithinNineTenthsOfTheTolerance) {
    const double tol = 0.01;
    gco_psurface* near = simp_ruled_net(0.85 * tol);
    gco_tcylinder* tc = nullptr;
    ASSERT_EQ(psurface_to_tcylinder(near, &tc, tol), 0);
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->low_bound, 0.0);
    EXPECT_NEAR(tc->high_bound, 10.0, 1e-12);
    const auto* d = static_cast<gco_string*>(tc->directrix->object);
    EXPECT_NEAR(d->sections[0].points[5], 10.0, 1e-12);
    // The profile is the first row: the surface starts on it.
    const double uv[2] = {0.5, 0.0};
    double p[3], q[3];
    ASSERT_EQ(eval_tcyl_points(tc, 1, uv, p), 0);
    ASSERT_EQ(eval_psurface_points(near, 1, uv, q), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1e-9);
    free_tcylinder(&tc);
    free_psurface(&near);
    gco_psurface* far = simp_ruled_net(0.95 * tol);
    EXPECT_EQ(psurface_to_tcylinder(far, &tc, tol), -1);
    EXPECT_EQ(tc, nullptr);
    free_psurface(&far);
}

TEST(PsurfaceToTcylinder, StraightProfilesGivePlanesAndColumnsSweepAlongU) {
    // A flat net of straight rows at z = 3: its first row is a straight
    // profile and the tabulated cylinder a plane, a x + b y + c z + d = 0 as
    // the reader writes planes.
    std::vector<double> net;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k) net.insert(net.end(), {5.0 * k, 1.0 * i, 3.0, 1});
    gco_psurface* flat = create_psurface(800, 1, 2, 2, 3, net.data(), 0.0);
    gco_tcylinder* tc = nullptr;
    ASSERT_EQ(psurface_to_tcylinder(flat, &tc, 1e-6), 0);
    ASSERT_EQ(tc->generator->kind, GCO_STRING);
    gco_plane* plane = nullptr;
    ASSERT_EQ(tcylinder_to_plane(tc, &plane), 0);
    EXPECT_NEAR(std::fabs(plane->c), 1.0, 1e-12);
    EXPECT_NEAR(plane->d, -3.0 * plane->c, 1e-12);
    EXPECT_NEAR(plane->a * plane->org[0] + plane->b * plane->org[1] + plane->c * plane->org[2] + plane->d, 0.0, 1e-12);
    void* holder = plane;
    free_plain_object(&holder);
    free_tcylinder(&tc);
    free_psurface(&flat);
    // Columns bent in v but copies of each other along x: the sweep runs
    // along u and the profile is the first column run backwards, so the
    // surface starts at the column's end.
    net.clear();
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k) net.insert(net.end(), {5.0 * k, 1.0 * i, i == 1 ? 1.0 : 0.0, 1});
    gco_psurface* bent = create_psurface(800, 1, 2, 2, 3, net.data(), 0.0);
    ASSERT_EQ(psurface_to_tcylinder(bent, &tc, 1e-6), 0);
    EXPECT_NEAR(tc->high_bound, 5.0, 1e-12);
    const double start[2] = {0.0, 0.0};
    double p[3];
    ASSERT_EQ(eval_tcyl_points(tc, 1, start, p), 0);
    EXPECT_NEAR(p[0], 0.0, 1e-12);
    EXPECT_NEAR(p[1], 2.0, 1e-12);
    EXPECT_NEAR(p[2], 0.0, 1e-12);
    EXPECT_NE(tc->generator->kind, GCO_STRING);
    EXPECT_EQ(tcylinder_to_plane(tc, &plane), -1);
    free_tcylinder(&tc);
    free_psurface(&bent);
}

TEST(MergeCollinearC0Joints, StraightJointGoesAndTheCurveKeepsItsShape) {
    // Two quadratic Bezier spans joined at P = (2, 0, 0) between A = (1, 1, 0)
    // and B = (4, -2, 0): P lies on A B a third of the way, so the joint goes.
    const double pts[20] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 4, -2, 0, 1, 6, 0, 0, 1};
    const double knots[6] = {0, 0, 1, 1, 2, 2};
    const double origin[3] = {0, 0, 0};
    gco_pcurve* c = create_pcurve(702, 2, 5, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
    gco_pcurve* before = copy_pcurve(&c);
    ASSERT_EQ(merge_collinear_c0_joints(c, 1e-9), 0);
    ASSERT_EQ(c->npoints, 4);
    // Same start and end, and every point of the new curve lies on the old.
    std::vector<double> f, p_new(3 * 21), p_old(3 * 4001);
    for (int i = 0; i <= 20; ++i) f.push_back(i / 20.0);
    ASSERT_EQ(eval_pcurve(c, 21, f.data(), 1, p_new.data()), 0);
    std::vector<double> g;
    for (int i = 0; i <= 4000; ++i) g.push_back(i / 4000.0);
    ASSERT_EQ(eval_pcurve(before, 4001, g.data(), 1, p_old.data()), 0);
    for (int i = 0; i <= 20; ++i) {
        double best = 1e9;
        for (int j = 0; j <= 4000; ++j)
            best = std::fmin(best, std::hypot(p_new[3 * i] - p_old[3 * j], p_new[3 * i + 1] - p_old[3 * j + 1]));
        EXPECT_LT(best, 0.003) << i;
    }
    EXPECT_NEAR(p_new[0], 0.0, 1e-12);
    EXPECT_NEAR(p_new[60], 6.0, 1e-12);
    free_pcurve(&before);
    // A joint point beyond B folds the curve back: it stays.
    const double folded[20] = {0, 0, 0, 1, 1, 0, 0, 1, 5, 0, 0, 1, 3, 0, 0, 1, 6, 0, 0, 1};
    gco_pcurve* back = create_pcurve(702, 2, 5, folded, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
    ASSERT_EQ(merge_collinear_c0_joints(back, 1e-6), 0);
    EXPECT_EQ(back->npoints, 5);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back->knots[i], knots[i]);
    free_pcurve(&back);
    // A rational joint whose weights differ would change the curve: it stays.
    double weighted[20];
    std::copy(pts, pts + 20, weighted);
    weighted[7] = 0.5;
    gco_pcurve* rational = create_pcurve(702, 2, 5, weighted, knots, origin, 0, nullptr, 0, 1, 0, 0, 0);
    ASSERT_EQ(merge_collinear_c0_joints(rational, 1e-9), 0);
    EXPECT_EQ(rational->npoints, 5);
    free_pcurve(&rational);
    // A real corner stays.
    const double bent[20] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 2, 0, 1, 6, 0, 0, 1};
    gco_pcurve* corner = create_pcurve(702, 2, 5, bent, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
    ASSERT_EQ(merge_collinear_c0_joints(corner, 1e-6), 0);
    EXPECT_EQ(corner->npoints, 5);
    free_pcurve(&corner);
    free_pcurve(&c);
}

}  // namespace
