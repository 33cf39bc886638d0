#include "support/catia_perturbed_solids.h"

#include <cmath>

namespace {

using Point2 = std::array<double, 2>;   // (x, z) of a profile point
using Point3 = std::array<double, 3>;

constexpr double kQuarter = 1.5707963267948966;

// The boss plate's dimensions.
constexpr double kPlateSide = 10.0, kPlateThickness = 3.0, kBossRadius = 1.5, kBossHeight = 2.0;

// One segment of a profile in the x-z plane: a cubic Bezier span (a line
// has its inner points at a third and two thirds), and the move of its side
// face off the profile.
struct ProfileSegment {
    std::array<Point2, 4> b{};   // control points (x, z)
    bool curved = false;         // false: a line from b[0] to b[3]
    Point2 move{};               // (dx, dz) of the side face's surface
};

struct Profile {
    std::vector<ProfileSegment> segments;   // clockwise in (x, z), x to the right and z up
    double depth = 0;                       // extent along +y
};

ProfileSegment line(const Point2& a, const Point2& b) {
    ProfileSegment s;
    s.b = {a, Point2{a[0] + (b[0] - a[0]) / 3, a[1] + (b[1] - a[1]) / 3},
           Point2{a[0] + 2 * (b[0] - a[0]) / 3, a[1] + 2 * (b[1] - a[1]) / 3}, b};
    return s;
}

ProfileSegment cubic(const std::array<Point2, 4>& b) {
    ProfileSegment s;
    s.b = b;
    s.curved = true;
    return s;
}

// The cubic arc of radius r about centre from angle a0 to a1 (a quarter
// turn at most, either way), with the inner points of the writer's arcs.
ProfileSegment arc(const Point2& centre, double r, double a0, double a1) {
    const double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4.0);
    return cubic({Point2{centre[0] + r * std::cos(a0), centre[1] + r * std::sin(a0)},
                  Point2{centre[0] + r * (std::cos(a0) - k * std::sin(a0)), centre[1] + r * (std::sin(a0) + k * std::cos(a0))},
                  Point2{centre[0] + r * (std::cos(a1) + k * std::sin(a1)), centre[1] + r * (std::sin(a1) - k * std::cos(a1))},
                  Point2{centre[0] + r * std::cos(a1), centre[1] + r * std::sin(a1)}});
}

// Power-basis coefficients (lowest power first) of coordinate i of the
// segment, forwards or backwards.
std::vector<double> power(const ProfileSegment& s, int i, bool reversed) {
    std::array<double, 4> p;
    for (int k = 0; k < 4; ++k) p[static_cast<size_t>(k)] = s.b[static_cast<size_t>(reversed ? 3 - k : k)][static_cast<size_t>(i)];
    if (!s.curved) return {p[0], p[3] - p[0]};
    return {p[0], 3 * (p[1] - p[0]), 3 * (p[0] - 2 * p[1] + p[2]), -p[0] + 3 * p[1] - 3 * p[2] + p[3]};
}

CatiaWriterPatch zero_patch(int mu, int mv) {
    CatiaWriterPatch p;
    p.mu = mu;
    p.mv = mv;
    const size_t n = static_cast<size_t>(mu * mv);
    p.x.assign(n, 0.0);
    p.y.assign(n, 0.0);
    p.z.assign(n, 0.0);
    return p;
}

CatiaWriterEntity straight_edge(const Point2& a, const Point2& b, int iu = 1, int iv = 1) {
    return catia_edge({CatiaWriterEdgeSegment{{a[0], b[0] - a[0]}, {a[1], b[1] - a[1]}, iu, iv}});
}

// The profile swept along +y from the offset: side faces, the profile face
// at the start (normal -y) and at the end (normal +y), the volume.
int add_swept_profile(CatiaWriterModel& model, const Profile& profile, const Point3& o) {
    const size_t n = profile.segments.size();
    const double W = profile.depth;
    std::vector<int> sides(n);
    for (size_t k = 0; k < n; ++k) {
        const ProfileSegment& s = profile.segments[k];
        const int surface = static_cast<int>(model.entities.size());
        CatiaWriterBrepFace face;
        face.surface = surface;
        if (!s.curved) {
            // A plane from the segment's start: u along the segment, v = +y,
            // so u x v points out of a clockwise profile.
            const double dx = s.b[3][0] - s.b[0][0], dz = s.b[3][1] - s.b[0][1];
            const double L = std::sqrt(dx * dx + dz * dz);
            model.entities.push_back(catia_plane({o[0] + s.b[0][0] + s.move[0], o[1], o[2] + s.b[0][1] + s.move[1]},
                                                 {dx / L, 0, dz / L}, {0, 1, 0}));
            face.loops = {{straight_edge({0, 0}, {L, 0}), straight_edge({L, 0}, {L, W}), straight_edge({L, W}, {0, W}),
                           straight_edge({0, W}, {0, 0})}};
        } else {
            // One patch: x and z the segment's cubic in u, y = W v.
            CatiaWriterPatch p = zero_patch(4, 2);
            const std::vector<double> cx = power(s, 0, false), cz = power(s, 1, false);
            for (size_t a = 0; a < 4; ++a) {
                p.x[a] = cx[a];
                p.z[a] = cz[a];
            }
            p.x[0] += o[0] + s.move[0];
            p.z[0] += o[2] + s.move[1];
            p.y[0] = o[1];
            p.y[4] = W;   // u^0 v^1
            model.entities.push_back(catia_surface(1, 1, {p}));
            face.loops = {{straight_edge({0, 0}, {1, 0}), straight_edge({1, 0}, {1, 1}), straight_edge({1, 1}, {0, 1}),
                           straight_edge({0, 1}, {0, 0})}};
        }
        sides[k] = catia_add_face(model, face);
    }
    // The start face: u = +x, v = +z (normal -y), the profile backwards; the
    // end face: u = +z, v = +x (normal +y), the profile forwards.
    std::array<int, 2> caps{};
    for (int c = 0; c < 2; ++c) {
        const int plane = static_cast<int>(model.entities.size());
        if (c == 0)
            model.entities.push_back(catia_plane(o, {1, 0, 0}, {0, 0, 1}));
        else
            model.entities.push_back(catia_plane({o[0], o[1] + W, o[2]}, {0, 0, 1}, {1, 0, 0}));
        CatiaWriterBrepFace face;
        face.surface = plane;
        face.loops.emplace_back();
        for (size_t j = 0; j < n; ++j) {
            const ProfileSegment& s = profile.segments[c == 0 ? n - 1 - j : j];
            const std::vector<double> x = power(s, 0, c == 0), z = power(s, 1, c == 0);
            face.loops.back().push_back(catia_edge({CatiaWriterEdgeSegment{c == 0 ? x : z, c == 0 ? z : x, 1, 1}}));
        }
        caps[static_cast<size_t>(c)] = catia_add_face(model, face);
    }
    // Edge m of face f is at f + 2 + m: side edges 0 at y = 0, 1 at the
    // segment's end, 2 at the far end, 3 at the segment's start.
    const int ni = static_cast<int>(n);
    for (int k = 0; k < ni; ++k) {
        const int side = sides[static_cast<size_t>(k)];
        catia_link_support_ring(model, {side + 2, caps[0] + 2 + ni - 1 - k});
        catia_link_support_ring(model, {side + 2 + 2, caps[1] + 2 + k});
        catia_link_support_ring(model, {side + 2 + 1, sides[static_cast<size_t>((k + 1) % ni)] + 2 + 3});
    }
    std::vector<int> faces = sides;
    faces.push_back(caps[0]);
    faces.push_back(caps[1]);
    model.entities.push_back(catia_volume(faces, {static_cast<int>(faces.size())}, std::vector<int>(faces.size(), 1)));
    return static_cast<int>(model.entities.size()) - 1;
}

Profile split_top_profile(double p) {
    Profile f;
    f.depth = 10;
    f.segments = {line({0, 0}, {0, 6}), line({0, 6}, {5, 6}), line({5, 6}, {10, 6}), line({10, 6}, {10, 0}),
                  line({10, 0}, {0, 0})};
    f.segments[2].move = {0, 0.0005 * p};
    return f;
}

Profile filleted_profile(double p) {
    const double r = 1.5;
    Profile f;
    f.depth = 6;
    f.segments = {line({0, 0}, {0, 4}), line({0, 4}, {8 - r, 4}), arc({8 - r, 4 - r}, r, kQuarter, 0),
                  line({8, 4 - r}, {8, 0}), line({8, 0}, {0, 0})};
    f.segments[2].move = {0.0003 * p, 0.0003 * p};
    return f;
}

Profile blend_profile(double p) {
    const double a = kQuarter * 2 / 3;   // 60 degrees
    const Point2 foot = {6 + 3 * std::cos(a), 3 * std::sin(a)};
    // Tangent to the top at (3, 4) and to the arc (whose clockwise tangent
    // there is (sin a, -cos a)) at its foot.
    const Point2 inner = {foot[0] - 1.5 * std::sin(a), foot[1] + 1.5 * std::cos(a)};
    Profile f;
    f.depth = 6;
    f.segments = {line({0, 0}, {0, 4}), line({0, 4}, {3, 4}), cubic({Point2{3, 4}, Point2{4.5, 4}, inner, foot}),
                  arc({6, 0}, 3, a, 0), line({9, 0}, {0, 0})};
    f.segments[2].move = {0, 0.0002 * p};
    f.segments[3].move = {0.0003 * p, -0.0002 * p};
    return f;
}

// The plate with the boss's cylinder tilted by angle about the x axis
// halfway up the boss.
int add_boss_plate(CatiaWriterModel& model, const Point3& o, double angle) {
    const double L = kPlateSide, T = kPlateThickness, r = kBossRadius, h = kBossHeight;
    const auto sq = [](double u, double v) { return std::vector<std::array<double, 2>>{{0, 0}, {u, 0}, {u, v}, {0, v}}; };
    // The sides as catia_box_sides lays out a cube, for a plate.
    const std::vector<CatiaWriterPlanarSide> sides = {
        {{o[0], o[1], o[2]}, {0, 1, 0}, {1, 0, 0}, {sq(L, L)}},
        {{o[0], o[1], o[2] + T}, {1, 0, 0}, {0, 1, 0}, {sq(L, L)}},
        {{o[0], o[1], o[2]}, {1, 0, 0}, {0, 0, 1}, {sq(L, T)}},
        {{o[0], o[1] + L, o[2]}, {0, 0, 1}, {1, 0, 0}, {sq(T, L)}},
        {{o[0], o[1], o[2]}, {0, 0, 1}, {0, 1, 0}, {sq(T, L)}},
        {{o[0] + L, o[1], o[2]}, {0, 1, 0}, {0, 0, 1}, {sq(L, T)}},
    };
    const std::vector<int> box = catia_add_planar_faces(model, sides);
    // The boss's foot: a second loop of the top (u = x, v = y), four quarter
    // arcs clockwise, appended to the model and named after the outer edges.
    const int top = box[1];
    model.entities.at(static_cast<size_t>(top)).subrecords.back() = catia_face({4, 4}).subrecords.back();
    const int foot = static_cast<int>(model.entities.size());
    for (int j = 0; j < 4; ++j) {
        const int k = 3 - j;
        auto c = arc_coefficients(r, kQuarter * k, kQuarter * (k + 1), true);
        c[0][0] += L / 2;
        c[1][0] += L / 2;
        model.entities.at(static_cast<size_t>(top)).links.push_back({15 + j, foot + j});
        CatiaWriterEntity x = catia_edge({CatiaWriterEdgeSegment{c[0], c[1], 1, 1}});
        x.ring = -1;
        x.links.push_back({11, foot + j});
        x.pointer_count = 0;
        model.entities.push_back(x);
    }
    // The boss: two half cylinders of two patches each (a quarter arc in u,
    // the height in v) turned about the x axis through the point halfway up
    // the axis, so that the foot and the rim both move by half the height
    // times the angle; the cap stays level on the unturned rim.
    const double ca = std::cos(angle), sa = std::sin(angle);
    const Point3 centre = {o[0] + L / 2, o[1] + L / 2, o[2] + T};
    const Point3 pivot = {centre[0], centre[1], centre[2] + h / 2};
    auto turn = [&](double& y, double& z) {
        const double yy = y * ca - z * sa, zz = y * sa + z * ca;
        y = yy;
        z = zz;
    };
    std::array<int, 2> halves{};
    for (int s = 0; s < 2; ++s) {
        std::vector<CatiaWriterPatch> patches;
        for (int i = 0; i < 2; ++i) {
            const auto c = arc_coefficients(r, kQuarter * (2 * s + i), kQuarter * (2 * s + i + 1), false);
            CatiaWriterPatch p = zero_patch(4, 2);
            for (size_t a = 0; a < 4; ++a) {
                p.x[a] = c[0][a];
                p.y[a] = c[1][a];
            }
            p.z[0] = -h / 2;
            p.z[4] = h;
            for (size_t a = 0; a < 8; ++a) turn(p.y[a], p.z[a]);
            p.x[0] += pivot[0];
            p.y[0] += pivot[1];
            p.z[0] += pivot[2];
            patches.push_back(p);
        }
        const int surface = static_cast<int>(model.entities.size());
        model.entities.push_back(catia_surface(2, 1, patches));
        CatiaWriterBrepFace face;
        face.surface = surface;
        face.loops = {{straight_edge({0, 0}, {1, 0}, 1, 1), straight_edge({0, 0}, {1, 0}, 2, 1),
                       straight_edge({1, 0}, {1, 1}, 2, 1), straight_edge({1, 1}, {0, 1}, 2, 1),
                       straight_edge({1, 1}, {0, 1}, 1, 1), straight_edge({0, 1}, {0, 0}, 1, 1)}};
        halves[static_cast<size_t>(s)] = catia_add_face(model, face);
    }
    const int cap_plane = static_cast<int>(model.entities.size());
    model.entities.push_back(catia_plane({centre[0], centre[1], centre[2] + h}, {1, 0, 0}, {0, 1, 0}));
    CatiaWriterBrepFace cap;
    cap.surface = cap_plane;
    cap.loops.emplace_back();
    for (int k = 0; k < 4; ++k) {
        const auto c = arc_coefficients(r, kQuarter * k, kQuarter * (k + 1), false);
        cap.loops.back().push_back(catia_edge({CatiaWriterEdgeSegment{c[0], c[1], 1, 1}}));
    }
    const int cap_face = catia_add_face(model, cap);
    // Edge m of face f is at f + 2 + m. Arc k (k / 2 the half, k % 2 its
    // patch): its foot on the top at foot + 3 - k, on the cap at cap + 2 + k.
    catia_link_support_ring(model, {halves[0] + 2 + 2, halves[1] + 2 + 5});
    catia_link_support_ring(model, {halves[1] + 2 + 2, halves[0] + 2 + 5});
    for (int k = 0; k < 4; ++k) {
        const int half = halves[static_cast<size_t>(k / 2)], i = k % 2;
        catia_link_support_ring(model, {foot + 3 - k, half + 2 + i});
        catia_link_support_ring(model, {cap_face + 2 + k, half + 2 + 4 - i});
    }
    std::vector<int> faces = box;
    faces.push_back(halves[0]);
    faces.push_back(halves[1]);
    faces.push_back(cap_face);
    model.entities.push_back(catia_volume(faces, {static_cast<int>(faces.size())}, std::vector<int>(faces.size(), 1)));
    return static_cast<int>(model.entities.size()) - 1;
}

// The area inside a clockwise profile, -(closed integral of x dz): exact for
// cubic segments with three Gauss-Legendre points (the integrand is of degree
// five).
double profile_area(const Profile& f) {
    const double g = std::sqrt(0.6);
    const double t[3] = {0.5 - 0.5 * g, 0.5, 0.5 + 0.5 * g}, w[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
    double area = 0;
    for (const ProfileSegment& s : f.segments) {
        const std::vector<double> x = power(s, 0, false), z = power(s, 1, false);
        for (int q = 0; q < 3; ++q) {
            double xv = 0, dz = 0, tp = 1;
            for (size_t k = 0; k < x.size(); ++k, tp *= t[q]) xv += x[k] * tp;
            tp = 1;
            for (size_t k = 1; k < z.size(); ++k, tp *= t[q]) dz += static_cast<double>(k) * z[k] * tp;
            area -= w[q] * xv * dz;
        }
    }
    return area;
}

}  // namespace

int catia_add_perturbed_solid(CatiaWriterModel& model, PerturbedSolidKind kind, const std::array<double, 3>& offset,
                              double perturbation) {
    switch (kind) {
    case PerturbedSolidKind::split_top_box:
        return add_swept_profile(model, split_top_profile(perturbation), offset);
    case PerturbedSolidKind::boss_plate:
        return add_boss_plate(model, offset, 0.0005 * perturbation);
    case PerturbedSolidKind::filleted_block:
        return add_swept_profile(model, filleted_profile(perturbation), offset);
    case PerturbedSolidKind::blend_block:
        return add_swept_profile(model, blend_profile(perturbation), offset);
    }
    return -1;
}

double perturbed_solid_nominal_volume(PerturbedSolidKind kind) {
    switch (kind) {
    case PerturbedSolidKind::split_top_box:
        return profile_area(split_top_profile(0)) * 10;
    case PerturbedSolidKind::boss_plate: {
        // The boss's section: the four cubic quarter arcs, as a clockwise
        // profile in (x, z) the area is the same.
        Profile circle;
        for (int k = 0; k < 4; ++k) circle.segments.push_back(arc({0, 0}, kBossRadius, -kQuarter * k, -kQuarter * (k + 1)));
        return kPlateSide * kPlateSide * kPlateThickness + profile_area(circle) * kBossHeight;
    }
    case PerturbedSolidKind::filleted_block:
        return profile_area(filleted_profile(0)) * 6;
    case PerturbedSolidKind::blend_block:
        return profile_area(blend_profile(0)) * 6;
    }
    return 0;
}

double perturbed_solid_largest_move(PerturbedSolidKind kind) {
    switch (kind) {
    case PerturbedSolidKind::split_top_box:
        return 0.0005;
    case PerturbedSolidKind::boss_plate:
        return (kBossHeight / 2 + kBossRadius) * 0.0005;
    case PerturbedSolidKind::filleted_block:
        return 0.0003 * std::sqrt(2.0);
    case PerturbedSolidKind::blend_block:
        return 0.0005;   // the cylinder against the blend: (0.0003, -0.0004)
    }
    return 0;
}

PerturbedSolidKind perturbed_solid_kind_of(int i) {
    return kPerturbedSolidKinds[static_cast<size_t>(i % 4)];
}

double perturbed_solid_factor_of(int i) {
    return 0.6 + 0.4 * (0.5 + 0.5 * std::cos(1.3 * i));
}

CatiaWriterModel catia_perturbed_solids_model(int copies, double perturbation) {
    CatiaWriterModel m;
    m.title = "PERTURBED SOLIDS";
    for (int i = 0; i < 4 * copies; ++i)
        catia_add_perturbed_solid(m, perturbed_solid_kind_of(i), {20.0 * (i % 25), 20.0 * (i / 25), 0},
                                  perturbation * perturbed_solid_factor_of(i));
    return m;
}
