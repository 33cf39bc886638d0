// Face topology generation over 10,000 faces of mixed surface types, side by
// side with Open CASCADE's GeomProjLib::Curve2d making the (u, v) curves of
// the same edges on the same surfaces at the same tolerance.
//
// The faces, shaped like the faces of real parts: planar plates (four
// straight edges and a round hole), cylinder and cone patches (two arcs and
// two rulings, some across the seam), sphere and torus patches (arcs of both
// families), and bicubic B-spline patches (the four boundary B-spline curves
// and a closed string hole). Every surface sits at its own place with its
// own size.
// Before timing, the (u, v) curves of both are made for the first 1000 faces
// and the largest 3D distance of their surface images from the edge curves
// is compared; the benchmark stops with an error when ours are not within
// the tolerance where Open CASCADE's are. Each timed iteration makes the
// curves of all 10,000 faces.
#include <benchmark/benchmark.h>

#include <GeomProjLib.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "base/run_options.h"
#include "geometry/face_test_support.h"
#include "geometry/face_topology.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"

namespace {

constexpr int kFaces = 10000;
constexpr int kChecked = 1000;
constexpr double kTol = 1e-4;
constexpr double kPi = 3.14159265358979323846;

// One edge as Open CASCADE sees it: the 3D curve with its range on the
// surface, and the slot of our edge curve for the checks.
struct Job {
    Handle(Geom_Curve) curve;
    double first, last;
    Handle(Geom_Surface) surface;
    int ours;  // our curve slot
};

struct Setup {
    std::vector<gco_data> slots;
    std::vector<int> faces;               // our face slots
    std::vector<std::vector<Job>> jobs;   // per face
    std::vector<int> edges_of;            // per face, edge count
    bool agree = false;
};

struct Builder {
    Setup& s;
    int put(int type, void* object) {
        gco_data d{};
        d.header = create_entity_header(601, type);
        d.entity = object;
        s.slots.push_back(d);
        const int id = static_cast<int>(s.slots.size()) - 1;
        s.slots.back().he_id = 100 + id;
        return id;
    }
    int edge(int curve) { return put(GCO_EDGE, face_test::edge_on(curve)); }
    // A face on surf with loops of (edge slot, direction).
    void face(int surf, const std::vector<std::vector<std::pair<int, int>>>& loops, std::vector<Job> jobs) {
        int total = 0;
        for (const auto& l : loops) total += static_cast<int>(l.size());
        s.faces.push_back(put(GCO_FACE, face_test::face_with(surf, loops)));
        s.edges_of.push_back(total);
        s.jobs.push_back(std::move(jobs));
    }
    // A straight string from a to b and its Open CASCADE line.
    int line(const gp_Pnt& a, const gp_Pnt& b, Handle(Geom_Surface) surface, std::vector<Job>& jobs) {
        const double xyz[6] = {a.X(), a.Y(), a.Z(), b.X(), b.Y(), b.Z()};
        const int c = put(GCO_STRING, create_string(301, 2, xyz, 304));
        jobs.push_back({new Geom_Line(a, gp_Dir(gp_Vec(a, b))), 0.0, a.Distance(b), surface, c});
        return edge(c);
    }
    // An arc about centre in the plane of the unit axes x, y (z = x cross y)
    // from angle a0 to a1, and its Open CASCADE circle.
    int arc(const gp_Pnt& centre, const gp_Dir& x, const gp_Dir& y, double r, double a0, double a1,
            Handle(Geom_Surface) surface, std::vector<Job>& jobs) {
        const gp_Dir z = x.Crossed(y);
        const double orient[9] = {x.X(), y.X(), z.X(), x.Y(), y.Y(), z.Y(), x.Z(), y.Z(), z.Z()};
        const gp_Vec c(centre.XYZ());
        const double vertex[3] = {c.Dot(gp_Vec(x)), c.Dot(gp_Vec(y)), c.Dot(gp_Vec(z))};
        const int id = put(GCO_CONIC, create_conic(200, vertex, r, a0, a1, orient));
        jobs.push_back({new Geom_Circle(gp_Ax2(centre, z, x), r), a0, a1, surface, id});
        return edge(id);
    }
};

gp_Pnt at(const gp_Pnt& c, double x, double y, double z) { return gp_Pnt(c.X() + x, c.Y() + y, c.Z() + z); }

void plane_face(Builder& b, std::mt19937& rng) {
    std::uniform_real_distribution<double> pos(-100, 100), size(5, 40);
    const gp_Pnt o(pos(rng), pos(rng), pos(rng));
    const double w = size(rng), h = size(rng);
    const double org[3] = {o.X(), o.Y(), o.Z()}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    const int surf = b.put(GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, o.Z(), org, u, v));
    Handle(Geom_Surface) S = new Geom_Plane(gp_Ax3(o, gp::DZ(), gp::DX()));
    std::vector<Job> jobs;
    const gp_Pnt p[4] = {o, at(o, w, 0, 0), at(o, w, h, 0), at(o, 0, h, 0)};
    std::vector<std::pair<int, int>> outer;
    for (int k = 0; k < 4; ++k) outer.push_back({b.line(p[k], p[(k + 1) % 4], S, jobs), 1});
    const double r = 0.2 * std::min(w, h);
    const int hole = b.arc(at(o, 0.5 * w, 0.5 * h, 0), gp::DX(), gp::DY(), r, 0.0, 2 * kPi, S, jobs);
    b.face(surf, {outer, {{hole, -1}}}, std::move(jobs));
}

// The circle of a surface's profile: its centre's distance from the axis and
// height, and its radius (the profile angle is the arc parameter).
struct ProfileCircle {
    double centre_radius, centre_height, radius;
};

// A patch of a surface of revolution about the z axis through c: profile
// (radius, height) at the two profile values, angles a0 .. a1; its sides are
// straight rulings or, with a profile circle, arcs of it.
template <typename Profile>
void revolved_patch(Builder& b, int surf, Handle(Geom_Surface) S, const gp_Pnt& c, Profile profile, double t0,
                    double t1, double a0, double a1, const ProfileCircle* circle) {
    std::vector<Job> jobs;
    const auto [r0, z0] = profile(t0);
    const auto [r1, z1] = profile(t1);
    const int bottom = b.arc(at(c, 0, 0, z0), gp::DX(), gp::DY(), r0, a0, a1, S, jobs);
    const int top = b.arc(at(c, 0, 0, z1), gp::DX(), gp::DY(), r1, a0, a1, S, jobs);
    auto side = [&](double a) {
        const gp_Dir X(std::cos(a), std::sin(a), 0.0);
        if (circle == nullptr)
            return b.line(at(c, r0 * X.X(), r0 * X.Y(), z0), at(c, r1 * X.X(), r1 * X.Y(), z1), S, jobs);
        const double rc = circle->centre_radius;
        return b.arc(at(c, rc * X.X(), rc * X.Y(), circle->centre_height), X, gp::DZ(), circle->radius, t0, t1, S,
                     jobs);
    };
    const int right = side(a1), left = side(a0);
    b.face(surf, {{{bottom, 1}, {right, 1}, {top, -1}, {left, -1}}}, std::move(jobs));
}

void quadric_face(Builder& b, std::mt19937& rng, int type) {
    std::uniform_real_distribution<double> pos(-100, 100), size(3, 20), unit(0, 1);
    const gp_Pnt c(pos(rng), pos(rng), pos(rng));
    const double R = size(rng);
    const double cc[3] = {c.X(), c.Y(), c.Z()};
    // Angles: a quarter to three quarters of a turn, a third of them across
    // the seam at angle 0.
    const double span = kPi * (0.5 + unit(rng));
    const double a0 = unit(rng) < 0.33 ? -0.3 * span : unit(rng) * (2 * kPi - span);
    const double a1 = a0 + span;
    const gp_Ax3 frame(c, gp::DZ(), gp::DX());
    switch (type) {
        case GCO_CYLINDER: {
            const int surf = b.put(GCO_CYLINDER, create_cylinder(3002, R, cc));
            Handle(Geom_Surface) S = new Geom_CylindricalSurface(frame, R);
            const double h = size(rng);
            revolved_patch(
                b, surf, S, c, [R](double t) { return std::pair<double, double>(R, t); }, 0.0, h, a0, a1, nullptr);
            break;
        }
        case GCO_CONE: {
            const double angle = 0.2 + 0.6 * unit(rng);
            const int surf = b.put(GCO_CONE, create_cone(3102, R, angle, cc));
            Handle(Geom_Surface) S = new Geom_ConicalSurface(frame, angle, R);
            const double sa = std::sin(angle), ca = std::cos(angle);
            const double t0 = -0.5 * R / sa, t1 = size(rng);
            revolved_patch(
                b, surf, S, c, [R, sa, ca](double t) { return std::pair<double, double>(R + t * sa, t * ca); }, t0, t1,
                a0, a1, nullptr);
            break;
        }
        case GCO_SPHERE: {
            const int surf = b.put(GCO_SPHERE, create_sphere(3202, R, cc));
            Handle(Geom_Surface) S = new Geom_SphericalSurface(frame, R);
            const double t0 = -1.2 + unit(rng), t1 = t0 + 0.3 + 0.9 * unit(rng);
            const ProfileCircle meridian{0.0, 0.0, R};
            revolved_patch(
                b, surf, S, c, [R](double t) { return std::pair<double, double>(R * std::cos(t), R * std::sin(t)); },
                t0, t1, a0, a1, &meridian);
            break;
        }
        default: {
            const double r = R * (0.15 + 0.5 * unit(rng));
            const int surf = b.put(GCO_TORUS, create_torus(3302, R, r, cc));
            Handle(Geom_Surface) S = new Geom_ToroidalSurface(frame, R, r);
            const double t0 = -kPi + 2 * kPi * unit(rng), t1 = t0 + 0.5 + 2.0 * unit(rng);
            const ProfileCircle tube{R, 0.0, r};
            revolved_patch(
                b, surf, S, c,
                [R, r](double t) { return std::pair<double, double>(R + r * std::cos(t), r * std::sin(t)); }, t0, t1,
                a0, a1, &tube);
            break;
        }
    }
}

// A bicubic 6 x 6 B-spline height field with its four boundary curves and a
// closed string hole.
void bspline_face(Builder& b, std::mt19937& rng) {
    std::uniform_real_distribution<double> pos(-100, 100), bump(-2, 2), step(3, 8);
    const gp_Pnt o(pos(rng), pos(rng), pos(rng));
    const double dx = step(rng), dy = step(rng);
    constexpr int n = 6, p = 3;
    std::vector<double> net(4 * n * n);
    TColgp_Array2OfPnt poles(1, n, 1, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const gp_Pnt q = at(o, dx * i, dy * j, bump(rng));
            double* w = &net[4 * (j * n + i)];
            w[0] = q.X(), w[1] = q.Y(), w[2] = q.Z(), w[3] = 1.0;
            poles.SetValue(i + 1, j + 1, q);
        }
    const double knots[8] = {0, 0, 0, 1, 2, 3, 3, 3};
    const double origin[3] = {0, 0, 0};
    const int surf = b.put(GCO_PSURFACE,
                           create_psurface(802, p, p, n, n, net.data(), 0.0, knots, knots, origin, 0, 0, 0, 0, 0, 0, 0));
    TColStd_Array1OfReal k(1, 4);
    TColStd_Array1OfInteger m(1, 4);
    for (int i = 0; i < 4; ++i) k.SetValue(i + 1, i);
    m.SetValue(1, 4), m.SetValue(2, 1), m.SetValue(3, 1), m.SetValue(4, 4);
    Handle(Geom_Surface) S = new Geom_BSplineSurface(poles, k, k, m, m, p, p);

    std::vector<Job> jobs;
    // Boundary curve through net points (i0 + di t, j0 + dj t), t = 0 .. 5.
    auto boundary = [&](int i0, int j0, int di, int dj) {
        std::vector<double> pts;
        TColgp_Array1OfPnt cp(1, n);
        for (int t = 0; t < n; ++t) {
            const double* w = &net[4 * ((j0 + dj * t) * n + (i0 + di * t))];
            pts.insert(pts.end(), w, w + 4);
            cp.SetValue(t + 1, gp_Pnt(w[0], w[1], w[2]));
        }
        const int id = b.put(GCO_PCURVE, create_pcurve(702, p, n, pts.data(), knots, origin, 0,
                                                       static_cast<const double*>(nullptr), 0, 0, 0, 0, 0));
        jobs.push_back({new Geom_BSplineCurve(cp, k, m, p), 0.0, 3.0, S, id});
        return b.edge(id);
    };
    const int e0 = boundary(0, 0, 1, 0), e1 = boundary(n - 1, 0, 0, 1), e2 = boundary(0, n - 1, 1, 0),
              e3 = boundary(0, 0, 0, 1);
    // The hole: 33 surface points round a circle of the parameter domain.
    constexpr int kRing = 33;
    std::vector<double> xyz;
    TColgp_Array1OfPnt ring(1, kRing);
    for (int i = 0; i < kRing; ++i) {
        const double a = 2 * kPi * (i % (kRing - 1)) / (kRing - 1);
        const double uv[2] = {1.5 + 0.5 * std::cos(a), 1.5 + 0.5 * std::sin(a)};
        double P[3];
        eval_gco_surface(b.s.slots.data(), surf, 1, uv, P);
        xyz.insert(xyz.end(), P, P + 3);
        ring.SetValue(i + 1, gp_Pnt(P[0], P[1], P[2]));
    }
    const int hole_curve = b.put(GCO_STRING, create_string(301, kRing, xyz.data(), 304));
    TColStd_Array1OfReal rk(1, kRing);
    TColStd_Array1OfInteger rm(1, kRing);
    for (int i = 0; i < kRing; ++i) rk.SetValue(i + 1, i), rm.SetValue(i + 1, i == 0 || i == kRing - 1 ? 2 : 1);
    jobs.push_back({new Geom_BSplineCurve(ring, rk, rm, 1), 0.0, kRing - 1.0, S, hole_curve});
    const int hole = b.edge(hole_curve);
    b.face(surf, {{{e0, 1}, {e1, 1}, {e2, -1}, {e3, -1}}, {{hole, -1}}}, std::move(jobs));
}

Setup make_setup() {
    Setup s;
    s.slots.reserve(static_cast<size_t>(kFaces) * 16);
    Builder b{s};
    std::mt19937 rng(2826);
    std::uniform_real_distribution<double> pick(0, 1);
    for (int f = 0; f < kFaces; ++f) {
        const double x = pick(rng);
        if (x < 0.25) plane_face(b, rng);
        else if (x < 0.45) quadric_face(b, rng, GCO_CYLINDER);
        else if (x < 0.55) quadric_face(b, rng, GCO_CONE);
        else if (x < 0.65) quadric_face(b, rng, GCO_SPHERE);
        else if (x < 0.75) quadric_face(b, rng, GCO_TORUS);
        else bspline_face(b, rng);
    }
    return s;
}

// The 3D curve of slot curve as a fine polyline (4001 points over its
// range), and the distance of a point from it (point to segment), which
// needs no projection that could stop at a local minimum.
std::vector<double> fine_polyline(gco_data* slots, int curve) {
    double t0 = 0, t1 = 0;
    if (get_gco_curve_extents(slots, curve, &t0, &t1) != 0) return {};
    if (slots[curve].header->entity_type == GCO_STRING) {
        const gco_string* str = static_cast<const gco_string*>(slots[curve].entity);
        const double L = str->sections[0].num_points - 1;
        t0 *= L, t1 *= L;
    }
    constexpr int n = 4001;
    std::vector<double> t(n), xyz(3 * n);
    for (int i = 0; i < n; ++i) t[i] = t0 + (t1 - t0) * i / (n - 1);
    if (eval_gco_curve(slots, curve, n, t.data(), 0, xyz.data()) != 0) return {};
    return xyz;
}

double polyline_distance(const std::vector<double>& xyz, const double P[3]) {
    double best = HUGE_VAL;
    for (size_t i = 3; i < xyz.size(); i += 3) {
        const double* a = &xyz[i - 3];
        const double* b = &xyz[i];
        double ab[3], ap[3], ab2 = 0, t = 0;
        for (int k = 0; k < 3; ++k) ab[k] = b[k] - a[k], ap[k] = P[k] - a[k], ab2 += ab[k] * ab[k], t += ab[k] * ap[k];
        t = ab2 > 0 ? std::fmin(1.0, std::fmax(0.0, t / ab2)) : 0.0;
        double d2 = 0;
        for (int k = 0; k < 3; ++k) d2 += (ap[k] - t * ab[k]) * (ap[k] - t * ab[k]);
        best = std::fmin(best, d2);
    }
    return std::sqrt(best);
}

// Largest distance from the surface image of points (u, v) to the polyline.
double image_distance(gco_data* slots, int surf, const std::vector<double>& line, const std::vector<double>& uv) {
    double worst = 0.0;
    std::vector<double> S(3 * (uv.size() / 2));
    if (line.empty() ||
        eval_gco_surface(slots, surf, static_cast<int32_t>(uv.size() / 2), uv.data(), S.data()) != 0)
        return HUGE_VAL;
    for (size_t i = 0; i < S.size(); i += 3) worst = std::fmax(worst, polyline_distance(line, &S[i]));
    return worst;
}

bool check_agreement(Setup& s) {
    gco_data* slots = s.slots.data();
    double ours_worst = 0.0, theirs_worst = 0.0;
    int ours_failed = 0, theirs_failed = 0, ours_off = 0, theirs_off = 0, edges = 0;
    for (int f = 0; f < kChecked; ++f) {
        const int id = s.faces[f];
        if (generate_face_topology(slots, id, kTol, 0) != 0) ++ours_failed;
        const gco_face* face = static_cast<const gco_face*>(slots[id].entity);
        for (size_t e = 0; e < s.jobs[f].size(); ++e) {
            const Job& j = s.jobs[f][e];
            const int surf = face->surfid;
            ++edges;
            const std::vector<double> line = fine_polyline(slots, j.ours);
            // Ours: the entry whose edge runs on this curve.
            const gco_pcurve* c = nullptr;
            for (int i = 0; i < s.edges_of[f]; ++i) {
                const gco_edge* edge = static_cast<const gco_edge*>(slots[face->edgeptr[i]].entity);
                if (edge->curvid == j.ours) c = face->curvelist[i];
            }
            if (c == nullptr) {
                ++ours_failed;
            } else {
                std::vector<double> uv;
                for (int i = 0; i <= 32; ++i) {
                    const double t = c->extents[0] + (c->extents[1] - c->extents[0]) * i / 32.0, *tp = &t;
                    double p[3];
                    eval_pcurve(c, 1, tp, 0, p);
                    uv.insert(uv.end(), {p[0], p[1]});
                }
                const double d = image_distance(slots, surf, line, uv);
                ours_worst = std::fmax(ours_worst, d);
                if (!(d <= 1.5 * kTol)) {
                    ++ours_off;
                    std::fprintf(stderr, "  ours: face %d surface type %d curve type %d distance %.3g\n", id,
                                 slots[surf].header->entity_type, slots[j.ours].header->entity_type, d);
                }
            }
            double tol = kTol;
            Handle(Geom2d_Curve) c2 = GeomProjLib::Curve2d(j.curve, j.first, j.last, j.surface, tol);
            if (c2.IsNull()) {
                ++theirs_failed;
                continue;
            }
            // Open CASCADE's (u, v) mean the same surface points, not the same
            // parameters: measure its image on its own surface.
            double worst = 0.0;
            // Its parameters are those of the 3D curve (an analytic result may
            // be an unbounded line).
            for (int i = 0; i <= 32; ++i) {
                const double t = j.first + (j.last - j.first) * i / 32.0;
                const gp_Pnt2d q = c2->Value(t);
                const gp_Pnt P = j.surface->Value(q.X(), q.Y());
                const double xyz[3] = {P.X(), P.Y(), P.Z()};
                worst = std::fmax(worst, line.empty() ? HUGE_VAL : polyline_distance(line, xyz));
            }
            theirs_worst = std::fmax(theirs_worst, worst);
            if (!(worst <= 1.5 * kTol)) {
                ++theirs_off;
                std::fprintf(stderr, "  Open CASCADE: face %d surface type %d curve type %d distance %.3g\n", id,
                             slots[surf].header->entity_type, slots[j.ours].header->entity_type, worst);
            }
        }
    }
    std::fprintf(stderr,
                 "checked %d faces, %d edges: ours %d failed, %d beyond 1.5 tol, largest distance %.3g; "
                 "Open CASCADE %d failed, %d beyond 1.5 tol, largest distance %.3g\n",
                 kChecked, edges, ours_failed, ours_off, ours_worst, theirs_failed, theirs_off, theirs_worst);
    return ours_failed <= theirs_failed && ours_off <= theirs_off;
}

Setup& setup() {
    static Setup s = [] {
        run_options.make_face_force = 0;
        run_options.mfclt_check = 0;
        Setup made = make_setup();
        made.agree = check_agreement(made);
        return made;
    }();
    return s;
}

void BM_FaceTopology_Ours(benchmark::State& state) {
    Setup& s = setup();
    if (!s.agree) {
        state.SkipWithError("our (u, v) curves are worse than Open CASCADE's");
        return;
    }
    gco_data* slots = s.slots.data();
    for (auto _ : state) {
        int failed = 0;
        for (int id : s.faces) failed += generate_face_topology(slots, id, kTol, 0) != 0;
        benchmark::DoNotOptimize(failed);
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
}

void BM_FaceTopology_OcctCurve2d(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        for (const auto& face : s.jobs)
            for (const Job& j : face) {
                double tol = kTol;
                Handle(Geom2d_Curve) c2 = GeomProjLib::Curve2d(j.curve, j.first, j.last, j.surface, tol);
                benchmark::DoNotOptimize(c2);
            }
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
}

}  // namespace

BENCHMARK(BM_FaceTopology_Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FaceTopology_OcctCurve2d)->Unit(benchmark::kMillisecond)->Iterations(1);
