// Iso curves of swept and quadric surfaces: every curve is evaluated along
// its own parameter and checked against the surface at the held parameter
// (both directions, absolute and relative values, every generator kind); the
// hand cases pin down the ranges of arcs, the cone beyond its apex, the torus
// cut by its axis, the surface left untouched and the failures.
#include "geometry/surface_iso_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_test_support.h"

using namespace surftest;

namespace {

// kN and kE are unit vectors at right angles (0.36 * 0.8 - 0.48 * 0.6 = 0), so they form a valid
// frame. The tilt and the offset centre expose swapped axes or a forgotten translation that an
// aligned frame at the origin would hide.
const double kN[3] = {0.36, 0.48, 0.8};
const double kE[3] = {0.8, -0.6, 0.0};
const double kC[3] = {1, -2, 0.5};

// The curve at t in [t0, t1] equals the surface at uv(t).
void expect_on_surface(gco_data* slot, int32_t type, void* curve, double t0, double t1,
                       const std::function<void(double, double*)>& uv_of, double tol = 1e-12) {
    // There are 25 samples including both ends, so a wrong start or end shows as well. A fatal
    // assertion in here leaves only this helper; the calling test goes on.
    for (int i = 0; i <= 24; ++i) {
        const double t = t0 + (t1 - t0) * i / 24.0;
        double uv[2], c[3], s[3];
        uv_of(t, uv);
        ASSERT_EQ(curve_point_at(type, curve, t, 0, c), 0);
        ASSERT_EQ(eval_gco_surface(slot, 0, 1, uv, s), 0);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], s[k], tol) << "t " << t;
    }
}

using IsoFn = std::function<int(void*, int32_t, double, int32_t, int32_t*, void**)>;

}  // namespace

TEST(SurfaceIsoCurves, QuadricCurvesLieOnTheirSurfaces) {
    // One row drives both directions: u is held first and must give a full circle, then v is held,
    // absolute and relative. The held values are absolute parameters of the surface.
    struct Case {
        const char* name;
        int type;
        std::function<void*()> make;
        IsoFn iso;
        double u, v;               // held values
        int32_t u_type, v_type;    // curve types by direction
        double vt0, vt1;           // parameter range of the v-held curve (u runs)
    };
    const std::vector<Case> cases = {
        {"cylinder", GCO_CYLINDER, [] { return static_cast<void*>(create_cylinder(3000, 2.5, kC, kE, kN)); },
         [](void* s, int32_t d, double x, int32_t r, int32_t* t, void** c) {
             // The lambda gives the typed function the common IsoFn signature, so one loop can run
             // every surface type.
             return cylinder_iso_curve(static_cast<gco_cylinder*>(s), d, x, r, t, c);
         },
         1.7, 2.2, GCO_CONIC, GCO_STRING, 0, 1},
        {"cone", GCO_CONE, [] { return static_cast<void*>(create_cone(3100, 2.0, 0.4, kC, kE, kN)); },
         [](void* s, int32_t d, double x, int32_t r, int32_t* t, void** c) {
             return cone_iso_curve(static_cast<gco_cone*>(s), d, x, r, t, c);
         },
         -1.3, 4.0, GCO_CONIC, GCO_STRING, 0, 1},
        {"cone beyond its apex", GCO_CONE, [] { return static_cast<void*>(create_cone(3100, 2.0, 0.4, kC, kE, kN)); },
         [](void* s, int32_t d, double x, int32_t r, int32_t* t, void** c) {
             return cone_iso_curve(static_cast<gco_cone*>(s), d, x, r, t, c);
         },
         -6.0, 1.0, GCO_CONIC, GCO_STRING, 0, 1},
        {"sphere", GCO_SPHERE, [] { return static_cast<void*>(create_sphere(3200, 3.0, kC, kE, kN)); },
         [](void* s, int32_t d, double x, int32_t r, int32_t* t, void** c) {
             // The u range of the sphere runs from pole to pole, so the curve with v held is a
             // half circle from -pi/2 to pi/2.
             return sphere_iso_curve(static_cast<gco_sphere*>(s), d, x, r, t, c);
         },
         0.6, 5.1, GCO_CONIC, GCO_CONIC, -kPi / 2, kPi / 2},
        {"ring torus", GCO_TORUS, [] { return static_cast<void*>(create_torus(3300, 4.0, 1.5, kC, kE, kN)); },
         [](void* s, int32_t d, double x, int32_t r, int32_t* t, void** c) {
             return torus_iso_curve(static_cast<gco_torus*>(s), d, x, r, t, c);
         },
         2.5, 0.9, GCO_CONIC, GCO_CONIC, 0, 2 * kPi},
        {"spindle torus", GCO_TORUS, [] { return static_cast<void*>(create_torus(3300, 1.0, 2.0, kC, kE, kN)); },
         [](void* s, int32_t d, double x, int32_t r, int32_t* t, void** c) {
             // The distance from the axis is 1 + 2 cos u, which reaches zero at cos u = -0.5. The
             // tube is therefore cut at u = -2 pi / 3 and 2 pi / 3, and the curve with v held is
             // an arc between them.
             return torus_iso_curve(static_cast<gco_torus*>(s), d, x, r, t, c);
         },
         1.5, 3.3, GCO_CONIC, GCO_CONIC, -2 * kPi / 3, 2 * kPi / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* object = c.make();
        ASSERT_NE(object, nullptr);
        OneSlot slot(c.type, object);
        // This keeps a bytewise copy of the first 64 bytes of the surface object, compared after
        // all three calls. Data reached through pointers would not be covered.
        std::vector<char> before(static_cast<const char*>(object), static_cast<const char*>(object) + 64);
        int32_t type = 0;
        void* curve = nullptr;
        ASSERT_EQ(c.iso(object, 1, c.u, 0, &type, &curve), 0);
        EXPECT_EQ(type, c.u_type);
        // The cast holds for every row because each u_type is GCO_CONIC.
        EXPECT_EQ(static_cast<gco_conic*>(curve)->start_angle, 0.0);
        EXPECT_DOUBLE_EQ(static_cast<gco_conic*>(curve)->end_angle, 2 * kPi);
        expect_on_surface(slot.slots(), type, curve, 0, 2 * kPi, [&](double t, double* uv) {
            uv[0] = c.u;
            uv[1] = t;
            // The cone radius at u is 2 + u sin 0.4. For u = -1.3 it is about 1.49, but for u = -6
            // it is about -0.34. A negative radius at angle t + pi is the same point as a positive
            // one at t, so the circle keeps a positive radius and its parameter is half a turn
            // from v.
            if (c.type == GCO_CONE && 2.0 + c.u * std::sin(0.4) < 0) uv[1] = t + kPi;   // beyond the apex
        });
        EXPECT_GT(static_cast<gco_conic*>(curve)->hmajor, 0.0);
        free_curve_object(type, curve);

        ASSERT_EQ(c.iso(object, 2, c.v, 0, &type, &curve), 0);
        EXPECT_EQ(type, c.v_type);
        // The parameter of the curve must equal u itself, not merely trace the same points. For
        // the cylinder and cone the string therefore covers u from 0 to 1.
        expect_on_surface(slot.slots(), type, curve, c.vt0, c.vt1, [&](double t, double* uv) {
            uv[0] = t;
            uv[1] = c.v;
        });
        free_curve_object(type, curve);

        // Relative v: a fraction of 2 pi.
        ASSERT_EQ(c.iso(object, 2, c.v / (2 * kPi), 1, &type, &curve), 0);
        expect_on_surface(slot.slots(), type, curve, c.vt0, c.vt1, [&](double t, double* uv) {
            uv[0] = t;
            uv[1] = c.v;
        }, 1e-11);
        free_curve_object(type, curve);
        EXPECT_EQ(std::memcmp(before.data(), object, before.size()), 0);   // surface untouched
    }
}

TEST(SurfaceIsoCurves, RelativeUByType) {
    // Cylinder and cone: u is never mapped; sphere: -pi/2 .. pi/2; torus: its range.
    gco_cylinder* cyl = create_cylinder(3000, 2.0, kC, kE, kN);
    gco_sphere* sph = create_sphere(3200, 2.0, kC, kE, kN);
    gco_torus* tor = create_torus(3300, 1.0, 2.0, kC, kE, kN);
    int32_t ta, tb;
    void *a = nullptr, *b = nullptr;
    // The same 0.25 is passed as relative and as absolute, and the two conics must match byte for
    // byte, so even a last-bit change from a mapping would fail.
    ASSERT_EQ(cylinder_iso_curve(cyl, 1, 0.25, 1, &ta, &a), 0);
    ASSERT_EQ(cylinder_iso_curve(cyl, 1, 0.25, 0, &tb, &b), 0);
    EXPECT_EQ(std::memcmp(a, b, sizeof(gco_conic)), 0);
    free_curve_object(ta, a);
    free_curve_object(tb, b);
    // The fraction 0.75 maps to -pi/2 + 0.75 pi = pi/4, the absolute value used in the next call.
    ASSERT_EQ(sphere_iso_curve(sph, 1, 0.75, 1, &ta, &a), 0);
    ASSERT_EQ(sphere_iso_curve(sph, 1, kPi / 4, 0, &tb, &b), 0);
    EXPECT_NEAR(static_cast<gco_conic*>(a)->hmajor, static_cast<gco_conic*>(b)->hmajor, 1e-15);
    free_curve_object(ta, a);
    free_curve_object(tb, b);
    ASSERT_EQ(torus_iso_curve(tor, 1, 0.0, 1, &ta, &a), 0);   // u = lo = -2 pi / 3
    // The expected radius is 1 + 2 * (-0.5), zero up to rounding: the circle has shrunk to a point
    // on the axis, yet the torus call still has to succeed.
    EXPECT_NEAR(static_cast<gco_conic*>(a)->hmajor, 1.0 + 2.0 * std::cos(2 * kPi / 3), 1e-14);
    free_curve_object(ta, a);
    ASSERT_EQ(torus_iso_curve(tor, 2, 0.0, 0, &ta, &a), 0);
    EXPECT_NEAR(static_cast<gco_conic*>(a)->start_angle, -2 * kPi / 3, 1e-14);
    EXPECT_NEAR(static_cast<gco_conic*>(a)->end_angle, 2 * kPi / 3, 1e-14);
    free_curve_object(ta, a);
    // A frame without a direction fails.
    for (int k = 0; k < 3; ++k) cyl->centre_vector[k] = cyl->reference_axis[k];
    a = nullptr;
    EXPECT_EQ(cylinder_iso_curve(cyl, 1, 0.0, 0, &ta, &a), -1);
    EXPECT_EQ(a, nullptr);
    free_cylinder(&cyl);
    free_sphere(&sph);
    free_torus(&tor);
}

TEST(SurfaceIsoCurves, TabulatedCylinderCurves) {
    const std::vector<std::pair<int, std::function<void*()>>> generators = {
        {GCO_CONIC, [] { return static_cast<void*>(arc(1, 2, 3, 2.5, 0.3, 2.0)); }},
        {GCO_STRING, [] { return static_cast<void*>(string_through({0, 0, 0, 1, 2, 0, 3, 3, 1})); }},
        {GCO_PCURVE, [] {
             return static_cast<void*>(cubic_pcurve({0, 0, 1, 1, 1, 2, 0, 0.5, 2, 1, 1, 2, 3, 0.5, 2, 1}, 0, 2, true));
         }},
    };
    for (const auto& g : generators) {
        SCOPED_TRACE(g.first);
        void* curve_object = g.second();
        gco_string* d = string_through({1, 0, -1, 2, 1, 3});
        // The curves are passed as addresses of pointers, and both are freed before the surface is
        // evaluated, so the test depends on the surface not needing them any more.
        gco_tcylinder* t = create_tcylinder(1100, -1.0, 3.0, GCO_STRING, static_cast<void*>(&d), g.first,
                                            static_cast<void*>(&curve_object));
        free_string(&d);
        free_curve_object(g.first, curve_object);
        OneSlot slot(GCO_TCYLINDER, t);
        double range[4];
        tcyl_param_range(t, range);
        // Entries 0 and 2 of the range are the ends of u. This is the absolute u that the relative
        // 0.3 below must map to, whatever the parameter range of the generator.
        const double u = range[0] + 0.3 * (range[2] - range[0]);

        int32_t type;
        void* curve = nullptr;
        ASSERT_EQ(tcylinder_iso_curve(t, 1, 0.3, 1, &type, &curve), 0);   // relative u
        EXPECT_EQ(type, GCO_STRING);
        expect_on_surface(slot.slots(), type, curve, 0, 1, [&](double s, double* uv) {
            uv[0] = u;
            // The string runs from 0 to 1 while v runs between the bounds -1 and 3, so s = 0.5
            // corresponds to v = 1.
            uv[1] = -1.0 + 4.0 * s;
        }, 1e-11);
        free_curve_object(type, curve);

        for (double v : {-1.0, 0.7}) {
            ASSERT_EQ(tcylinder_iso_curve(t, 2, v, 0, &type, &curve), 0);
            EXPECT_EQ(type, g.first);
            // The curve keeps the kind and the parameter range of the generator, so its parameter
            // can be used directly as u.
            expect_on_surface(slot.slots(), type, curve, range[0], range[2], [&](double s, double* uv) {
                uv[0] = s;
                uv[1] = v;
            });
            free_curve_object(type, curve);
        }
    }
}

TEST(SurfaceIsoCurves, TabulatedCylinderFailures) {
    gco_conic* c = arc(0, 0, 0, 1, 0, 1);
    gco_string* d = string_through({0, 0, 0, 0, 0, 1});
    gco_tcylinder* t = create_tcylinder(1100, 2.0, 2.0, GCO_STRING, static_cast<void*>(&d), GCO_CONIC,
                                        static_cast<void*>(&c));
    int32_t type = -5;
    void* curve = nullptr;
    EXPECT_EQ(tcylinder_iso_curve(t, 2, 2.0, 0, &type, &curve), -1);   // no extent
    // Opening the bounds removes the first cause of failure, so the next call can fail only
    // because of the generator.
    t->high_bound = 3.0;
    free_generator(&t->generator);
    t->generator = create_generator(-1);   // a point: not a curve
    EXPECT_EQ(tcylinder_iso_curve(t, 2, 2.5, 0, &type, &curve), -1);
    // The outputs are checked once after both calls; neither failure may have written to them.
    EXPECT_EQ(type, -5);
    EXPECT_EQ(curve, nullptr);
    free_tcylinder(&t);
    free_conic(&c);
    free_string(&d);
}

namespace {

// The caller keeps ownership of generator_curve and frees it after the call. a0 and a1 are the
// start and end angles of the sweep.
gco_srevolution* revolution(int kind, void* generator_curve, const std::vector<double>& axis, double a0, double a1) {
    return srevolution_with(generator_of(kind, &generator_curve), axis, a0, a1);
}

}  // namespace

TEST(SurfaceIsoCurves, RevolutionCurvesLieOnTheSurface) {
    const std::vector<std::pair<int, std::function<void*()>>> generators = {
        {GCO_PCURVE, [] {
             return static_cast<void*>(cubic_pcurve({2, 0, 1, 1, 3, 1, 2, 0.5, 4, -1, 3, 1, 3, 0.5, 4, 1}, 0, 2, true));
         }},
        {GCO_STRING, [] { return static_cast<void*>(string_through({2, 1, 0, 4, 0, 2, 3, 2, 5})); }},
        {GCO_CONIC, [] {
             // An ellipse beside the axis, in a tilted plane.
             const double vertex[3] = {3, 0, 1};
             // The rows are orthonormal and tilt the ellipse about the y axis, so its plane is not
             // aligned with the coordinate axes.
             const double orient[9] = {0.8, 0, 0.6, 0, 1, 0, -0.6, 0, 0.8};
             return static_cast<void*>(create_conic(204, vertex, 0.3, 1.0, 0.5, 0.2, 2.5, orient));
         }},
    };
    const std::vector<double> axis = {0.5, -1, 0, 0.9, -0.7, 2};
    for (const auto& g : generators) {
        SCOPED_TRACE(g.first);
        void* object = g.second();
        gco_srevolution* s = revolution(g.first, object, axis, 0.4, 5.5);
        free_curve_object(g.first, object);
        OneSlot slot(GCO_SREVOLUTION, s);
        double range[4];
        srevolution_range(s, range);
        int32_t type;
        void* curve = nullptr;
        const double u = range[0] + 0.37 * (range[2] - range[0]);
        ASSERT_EQ(srevolution_iso_curve(s, 1, 0.37, 1, &type, &curve), 0);
        EXPECT_EQ(type, GCO_CONIC);
        // Exact equality is intended: the sweep angles must be carried over as they are, so the
        // parameter of the circle equals v.
        EXPECT_EQ(static_cast<gco_conic*>(curve)->start_angle, 0.4);
        EXPECT_EQ(static_cast<gco_conic*>(curve)->end_angle, 5.5);
        expect_on_surface(slot.slots(), type, curve, 0.4, 5.5, [&](double t, double* uv) {
            uv[0] = u;
            uv[1] = t;
        }, 1e-11);
        free_curve_object(type, curve);

        // Both ends of the sweep and one angle inside it are tried; each result must be the
        // generator kind turned by v, with its parameter unchanged.
        for (double v : {0.4, 2.0, 5.5}) {
            ASSERT_EQ(srevolution_iso_curve(s, 2, v, 0, &type, &curve), 0);
            EXPECT_EQ(type, g.first);
            expect_on_surface(slot.slots(), type, curve, range[0], range[2], [&](double t, double* uv) {
                uv[0] = t;
                uv[1] = v;
            }, 1e-11);
            free_curve_object(type, curve);
        }
    }
}

TEST(SurfaceIsoCurves, RevolutionCurvesNearTheAxisFail) {
    // A generator starting on the axis has no circle there; one whose middle
    // point lies on the axis cannot be turned.
    gco_string* g = string_through({0, 0, 1, 2, 0, 1});
    gco_srevolution* s = revolution(GCO_STRING, g, {0, 0, 0, 0, 0, 1}, 0, kPi);
    free_string(&g);
    int32_t type = -5;
    void* curve = nullptr;
    // At u = 0 the generator is at (0, 0, 1) on the z axis, so the radius is zero. At u = 0.5 it
    // is at (1, 0, 1), which gives the radius 1 checked below.
    EXPECT_EQ(srevolution_iso_curve(s, 1, 0.0, 0, &type, &curve), -1);
    ASSERT_EQ(srevolution_iso_curve(s, 1, 0.5, 0, &type, &curve), 0);
    EXPECT_NEAR(static_cast<gco_conic*>(curve)->hmajor, 1.0, 1e-15);
    free_curve_object(type, curve);
    // The successful call changed both outputs, so they are reset before the next failure is
    // tested.
    curve = nullptr;
    type = -5;
    // The middle of this segment is (0, 0, 1), on the axis, although both ends are one unit away
    // from it.
    g = string_through({-1, 0, 1, 1, 0, 1});
    gco_srevolution* t = revolution(GCO_STRING, g, {0, 0, 0, 0, 0, 1}, 0, kPi);
    free_string(&g);
    EXPECT_EQ(srevolution_iso_curve(t, 2, 1.0, 0, &type, &curve), -1);
    EXPECT_EQ(type, -5);
    EXPECT_EQ(curve, nullptr);
    free_srevolution(&s);
    free_srevolution(&t);
}
