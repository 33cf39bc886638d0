// Writes the built-in stroke font table of the PMI text stroking
// (src/jt/stroke_font_table.cpp): fonts 1 and 9, 96 glyphs each for the
// codes 32 to 127.
//
// Font 1 is the Hershey simplex roman font (futural.jhf of Debian's
// hershey-fonts-data), one glyph per line in code order from the space.
// Font 9 is font 1 with the lower-case letters that the font-switch text form
// uses for drafting symbols drawn as those symbols (a angularity, b
// perpendicularity, c flatness, d profile of a surface, e circularity, f
// parallelism, g cylindricity, h circular run-out, i symmetry, j position,
// k profile of a line, o square, q centre line, r concentricity, t total
// run-out, u straightness, v counterbore, w countersink, x depth, y spot
// face, z slope).
//
// Glyph square: a Hershey point (hx, hy), y growing downwards with the base
// line at 9 and the cap line at -12, becomes x = (hx + 10) / 22 and
// y = (10 - hy) / 22, so that the cap line lies at 1 and a glyph centred on
// hx 0 lies about x 0.45. The glyphs of codes 32 and 127 have no polylines.
//
//   g++ -O2 -o make_stroke_font_table tools/make_stroke_font_table.cpp
//   ./make_stroke_font_table /usr/share/hershey-fonts/futural.jhf > src/jt/stroke_font_table.cpp
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Point {
    double x;   // Hershey x
    double y;   // Hershey y, downwards
};
using Polyline = std::vector<Point>;
using Glyph = std::vector<Polyline>;

constexpr int kGlyphs = 96;
constexpr double kPi = 3.14159265358979323846;

// The glyphs of a .jhf file: each record is a 5-column number, a 3-column
// vertex count (the bounds pair included) and the pairs, wrapped over as
// many lines as they need; " R" lifts the pen.
bool read_jhf(const char* path, std::vector<Glyph>& glyphs) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 10) continue;
        const int vertices = std::stoi(line.substr(5, 3));
        std::string pairs = line.substr(8);
        while (static_cast<int>(pairs.size()) < 2 * vertices) {
            std::string more;
            if (!std::getline(in, more)) return false;
            pairs += more;
        }
        Glyph glyph;
        Polyline current;
        for (int v = 1; v < vertices; ++v) {
            const char a = pairs[2 * v], b = pairs[2 * v + 1];
            if (a == ' ' && b == 'R') {
                if (!current.empty()) glyph.push_back(current);
                current.clear();
                continue;
            }
            current.push_back({static_cast<double>(a - 'R'), static_cast<double>(b - 'R')});
        }
        if (!current.empty()) glyph.push_back(current);
        glyphs.push_back(glyph);
    }
    return glyphs.size() >= kGlyphs - 1;
}

Polyline arc(double cx, double cy, double r, double from_degrees, double to_degrees, int segments) {
    Polyline p;
    for (int i = 0; i <= segments; ++i) {
        const double a = (from_degrees + (to_degrees - from_degrees) * i / segments) * kPi / 180.0;
        p.push_back({cx + r * std::cos(a), cy - r * std::sin(a)});
    }
    return p;
}

Polyline circle(double cx, double cy, double r) { return arc(cx, cy, r, 90.0, 450.0, 24); }

// An arrow from (x0, y0) to (x1, y1) with its head at the end.
Glyph arrow(double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    const double ux = dx / len, uy = dy / len, head = 5.0, side = 2.5;
    const Point left{x1 - head * ux - side * uy, y1 - head * uy + side * ux};
    const Point right{x1 - head * ux + side * uy, y1 - head * uy - side * ux};
    return {{{x0, y0}, {x1, y1}}, {left, {x1, y1}, right}};
}

// The drafting symbols of font 9, on the Hershey grid of font 1.
std::map<char, Glyph> drafting_symbols() {
    std::map<char, Glyph> s;
    s['a'] = {{{10, 9}, {-8, 9}, {8, -9}}};
    s['b'] = {{{-8, 9}, {10, 9}}, {{1, 9}, {1, -12}}};
    s['c'] = {{{-9, 6}, {5, 6}, {11, -6}, {-3, -6}, {-9, 6}}};
    {
        Polyline d = arc(1, 4, 9, 0, 180, 12);
        d.push_back(d.front());
        s['d'] = {d};
    }
    s['e'] = {circle(1, -1.5, 9)};
    s['f'] = {{{-6, 9}, {2, -12}}, {{2, 9}, {10, -12}}};
    s['g'] = {circle(1, -1.5, 6.5), {{-9, 9}, {3, -12}}, {{-1, 9}, {11, -12}}};
    s['h'] = arrow(-8, 9, 10, -12);
    s['i'] = {{{-8, -1.5}, {10, -1.5}}, {{-4, -7}, {6, -7}}, {{-4, 4}, {6, 4}}};
    s['j'] = {circle(1, -1.5, 6), {{-9, -1.5}, {11, -1.5}}, {{1, -11.5}, {1, 8.5}}};
    s['k'] = {arc(1, 4, 9, 0, 180, 12)};
    s['o'] = {{{-7, 9}, {9, 9}, {9, -7}, {-7, -7}, {-7, 9}}};
    {
        Polyline c = arc(1, -1.5, 9, 45, 315, 18);
        s['q'] = {c, {{-1, -12}, {-1, 9}, {10, 9}}, {{3, -12}, {3, 9}}};
    }
    s['r'] = {circle(1, -1.5, 9), circle(1, -1.5, 5)};
    {
        Glyph t = arrow(-7, 9, 1, -12);
        const Glyph second = arrow(3, 9, 11, -12);
        t.insert(t.end(), second.begin(), second.end());
        t.push_back({{-9, 9}, {11, 9}});
        s['t'] = t;
    }
    s['u'] = {{{-8, -1.5}, {10, -1.5}}};
    s['v'] = {{{-8, -10}, {-8, 6}, {10, 6}, {10, -10}}};
    s['w'] = {{{-8, -10}, {1, 6}, {10, -10}}};
    {
        Glyph x = {{{1, -12}, {1, 9}}, {{-6, 9}, {8, 9}}, {{-4, 2}, {1, 9}, {6, 2}}};
        s['x'] = x;
    }
    s['y'] = {{{-8, -4}, {-8, 6}, {10, 6}, {10, -4}}, {{-4, 6}, {-4, 2}, {6, 2}, {6, 6}}};
    s['z'] = {{{-8, 9}, {10, 9}, {-8, -3}, {-8, 9}}};
    return s;
}

void print_font(const char* name, const std::vector<Glyph>& glyphs) {
    std::vector<int> glyph_polylines{0}, glyph_points{0}, ends;
    std::vector<double> coords;
    for (const Glyph& glyph : glyphs) {
        ends.push_back(0);
        int count = 0;
        for (const Polyline& p : glyph) {
            for (const Point& q : p) {
                coords.push_back((q.x + 10.0) / 22.0);
                coords.push_back((10.0 - q.y) / 22.0);
            }
            count += static_cast<int>(p.size());
            ends.push_back(count);
        }
        glyph_polylines.push_back(static_cast<int>(ends.size()));
        glyph_points.push_back(static_cast<int>(coords.size() / 2));
    }
    auto print_ints = [](const char* what, const char* type, const char* font, const std::vector<int>& v) {
        std::printf("const %s %s_%s[%zu] = {", type, font, what, v.size());
        for (size_t i = 0; i < v.size(); ++i) std::printf("%s%d,", i % 16 == 0 ? "\n    " : " ", v[i]);
        std::printf("\n};\n\n");
    };
    print_ints("glyph_polylines", "int16_t", name, glyph_polylines);
    print_ints("glyph_points", "int16_t", name, glyph_points);
    print_ints("polyline_ends", "int16_t", name, ends);
    std::printf("const double %s_coords[%zu] = {", name, coords.size());
    for (size_t i = 0; i < coords.size(); ++i) std::printf("%s%.9g,", i % 8 == 0 ? "\n    " : " ", coords[i]);
    std::printf("\n};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_stroke_font_table futural.jhf\n");
        return 2;
    }
    std::vector<Glyph> font1;
    if (!read_jhf(argv[1], font1)) {
        std::fprintf(stderr, "cannot read the glyphs of %s\n", argv[1]);
        return 1;
    }
    font1.resize(kGlyphs);
    font1[0].clear();            // the space
    font1[kGlyphs - 1].clear();  // code 127
    std::vector<Glyph> font9 = font1;
    for (const auto& symbol : drafting_symbols()) font9[symbol.first - 32] = symbol.second;

    std::printf("// Generated by tools/make_stroke_font_table.cpp from the Hershey simplex roman\n");
    std::printf("// font (futural.jhf of hershey-fonts-data) and the drafting symbols drawn there;\n");
    std::printf("// do not edit.\n");
    std::printf("#include \"jt/stroke_font_table.h\"\n\n");
    std::printf("namespace {\n\n");
    print_font("font1", font1);
    print_font("font9", font9);
    std::printf("}  // namespace\n\n");
    std::printf("const builtin_stroke_font builtin_stroke_font_1 = {font1_glyph_polylines, font1_glyph_points,\n");
    std::printf("                                                  font1_polyline_ends, font1_coords};\n");
    std::printf("const builtin_stroke_font builtin_stroke_font_9 = {font9_glyph_polylines, font9_glyph_points,\n");
    std::printf("                                                  font9_polyline_ends, font9_coords};\n");
    return 0;
}
