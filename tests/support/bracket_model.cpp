// Bracket-like CATIA V4 models made with the test-only model writer.
#include "support/bracket_model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

using Point = std::array<double, 3>;

// Unit normal of a planar polygon by Newell's method (counter-clockwise seen
// from the side it points to).
Point polygon_normal(const std::vector<Point>& points, const std::vector<int>& loop) {
    Point n{0, 0, 0};
    for (size_t i = 0; i < loop.size(); ++i) {
        const Point& a = points[static_cast<size_t>(loop[i])];
        const Point& b = points[static_cast<size_t>(loop[(i + 1) % loop.size()])];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0)
        for (double& c : n) c /= length;
    return n;
}

// The inner-corner profile of a bracket in the x-z plane, counter-clockwise
// seen from -y, starting at the outer corner (0, 0): the profile is star-shaped
// about that corner, so a fan from it cuts the profile into triangles.
std::vector<std::array<double, 2>> bracket_profile(const BracketShape& s) {
    const double t = s.thickness, r = s.fillet;
    std::vector<std::array<double, 2>> p = {{0, 0}, {s.length, 0}, {s.length, t}, {t + r, t}};
    const int n = std::max(1, s.fillet_segments);
    // The fillet: centre (t + r, t + r), from angle 3 pi / 2 down to pi.
    for (int i = 1; i < n; ++i) {
        const double a = 1.5 * M_PI - 0.5 * M_PI * i / n;
        p.push_back({t + r + r * std::cos(a), t + r + r * std::sin(a)});
    }
    p.push_back({t, t + r});
    p.push_back({t, s.height});
    p.push_back({0, s.height});
    return p;
}

CatiaWriterEntity line(const Point& a, const Point& b) { return catia_line(a, b); }

}  // namespace

CatiaWriterEntity catia_polyhedron(const std::vector<Point>& points,
                                   const std::vector<std::vector<std::vector<int>>>& faces) {
    std::map<std::pair<int, int>, int> edge_numbers;   // (lower, higher point) -> edge number from 1
    std::vector<std::array<int, 2>> edges;             // end point numbers from 1
    std::vector<CatiaWriterFace> written;
    for (const auto& face : faces) {
        CatiaWriterFace f;
        for (const auto& polygon : face) {
            CatiaWriterFacet facet;
            facet.normal = polygon_normal(points, polygon);
            std::vector<int> loop;
            for (size_t i = 0; i < polygon.size(); ++i) {
                const int a = polygon[i], b = polygon[(i + 1) % polygon.size()];
                const auto key = std::make_pair(std::min(a, b), std::max(a, b));
                auto it = edge_numbers.find(key);
                if (it == edge_numbers.end()) {
                    edges.push_back({a + 1, b + 1});
                    it = edge_numbers.emplace(key, static_cast<int>(edges.size())).first;
                }
                loop.push_back(it->second);
            }
            loop.push_back(0);   // the spare entry that ends an edge-form loop
            facet.loops = {loop};
            f.facets.push_back(facet);
        }
        written.push_back(f);
    }
    return catia_facetted_solid(points, written, edges);
}

int add_bracket_detail(CatiaWriterModel& model, const BracketShape& s, const std::string& name) {
    const auto profile = bracket_profile(s);
    const int n = static_cast<int>(profile.size());
    // Points 0 .. n-1 at y = 0, n .. 2n-1 at y = width.
    std::vector<Point> points;
    for (double y : {0.0, s.width})
        for (const auto& p : profile) points.push_back({p[0], y, p[1]});
    std::vector<std::vector<std::vector<int>>> faces;
    std::vector<std::vector<int>> near_cap, far_cap;
    for (int k = 1; k + 1 < n; ++k) {
        near_cap.push_back({0, k, k + 1});
        far_cap.push_back({n, n + k + 1, n + k});
    }
    faces.push_back(near_cap);
    faces.push_back(far_cap);
    // The sides: one face per straight side, one face of flat facets for the fillet.
    const int fillet_first = 3, fillet_last = 3 + std::max(1, s.fillet_segments);
    std::vector<std::vector<int>> fillet;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        std::vector<int> quad = {i, n + i, n + j, j};
        if (i >= fillet_first && i < fillet_last)
            fillet.push_back(quad);
        else
            faces.push_back({quad});
    }
    faces.push_back(fillet);

    const int w = static_cast<int>(model.entities.size());   // the workspace record; members from w + 2
    std::vector<CatiaWriterEntity> members;
    members.push_back(catia_polyhedron(points, faces));
    // The outline at y = 0 on its plane (u along x, v along z): lines and the fillet arc.
    const int outline_plane = w + 2 + static_cast<int>(members.size());
    members.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    const double t = s.thickness, r = s.fillet;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        if (i >= fillet_first && i < fillet_last) continue;
        members.push_back(line(points[static_cast<size_t>(i)], points[static_cast<size_t>(j)]));
    }
    members.push_back(catia_conic({0, t + r, t + r, r, 0, M_PI, 1.5 * M_PI}, outline_plane));
    // Two holes on each flange: circles on the flange's outer face, centres as points.
    const int bottom_plane = w + 2 + static_cast<int>(members.size());
    members.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const int back_plane = w + 2 + static_cast<int>(members.size());
    members.push_back(catia_plane({0, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    const double hx = 0.5 * (t + r + s.length), hz = 0.5 * (t + r + s.height);
    for (double y : {0.3 * s.width, 0.7 * s.width}) {
        members.push_back(catia_conic({0, hx, y, s.hole_radius, 0, 0, 2 * M_PI}, bottom_plane));
        members.push_back(catia_point(hx, y, 0));
        members.push_back(catia_conic({0, y, hz, s.hole_radius, 0, 0, 2 * M_PI}, back_plane));
        members.push_back(catia_point(0, y, hz));
    }
    return catia_add_workspace(model, members, name);
}

void add_base_plate(CatiaWriterModel& model, const std::array<double, 3>& size) {
    const double x = size[0], y = size[1], z = size[2];
    const std::vector<Point> p = {{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0},
                                  {0, 0, z}, {x, 0, z}, {x, y, z}, {0, y, z}};
    model.entities.push_back(catia_polyhedron(p, {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}},
                                                  {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}}));
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) model.entities.push_back(line(p[static_cast<size_t>(e[0])], p[static_cast<size_t>(e[1])]));
    for (int i = 4; i < 8; ++i) model.entities.push_back(catia_point(p[i][0], p[i][1], p[i][2]));
}

CatiaWriterModel sample_bracket_model() {
    CatiaWriterModel m;
    m.title = "SAMPLE BRACKET";
    add_base_plate(m, {200, 100, 10});
    const int bracket = add_bracket_detail(m, BracketShape{}, "BRACKET");
    // Two brackets on the plate, back to back: the second turned half a turn about z.
    m.entities.push_back(catia_space_ditto(bracket, {1, 0, 0, 0, 1, 0, 0, 0, 1, 110, 35, 10}));
    m.entities.push_back(catia_space_ditto(bracket, {-1, 0, 0, 0, -1, 0, 0, 0, 1, 90, 65, 10}));
    return m;
}

void add_placed_bracket(CatiaWriterModel& model, int d, int placements, int fillet_segments) {
    BracketShape s;
    s.length = 40.0 + d % 17;
    s.height = 30.0 + d % 13;
    s.width = 20.0 + d % 11;
    s.fillet = 3.0 + d % 5;
    s.fillet_segments = fillet_segments;
    const int bracket = add_bracket_detail(model, s, "BRACKET_" + std::to_string(d + 1));
    const double pitch = 200.0;
    const double x0 = (d % kBracketGridColumns) * pitch, y0 = (d / kBracketGridColumns) * pitch;
    // Placements around the cell's centre, each a quarter turn further about z.
    static const double turns[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
    for (int k = 0; k < placements; ++k) {
        const double* c = turns[k % 4];
        const double ring = 60.0 + 10.0 * (k / 4);
        const double cx = x0 + 0.5 * pitch + ring * c[0], cy = y0 + 0.5 * pitch + ring * c[2];
        model.entities.push_back(catia_space_ditto(bracket, {c[0], c[1], 0, c[2], c[3], 0, 0, 0, 1, cx, cy, 10}));
    }
}

CatiaWriterModel bracket_assembly_model(int details, int placements, int fillet_segments) {
    CatiaWriterModel m;
    m.title = "BRACKET ASSEMBLY";
    const int rows = (details + kBracketGridColumns - 1) / kBracketGridColumns;
    add_base_plate(m, {kBracketGridColumns * 200.0, std::max(1, rows) * 200.0, 10});
    for (int d = 0; d < details; ++d) add_placed_bracket(m, d, placements, fillet_segments);
    return m;
}
