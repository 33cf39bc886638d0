// Writes the seed files of the facetter's fuzzer (facet_surface_input.h): a
// face on each kind of surface, a plane with a hole, a rational psurface
// with two loops, a loop that crosses itself, one that leaves the surface's
// range and a psurface with a control point far off the face.
//
// Usage: facet_fuzz_seeds DIRECTORY
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "facet_surface_input.h"

namespace {

// The u16 of a fraction of the surface's range.
uint16_t at(double fraction) { return static_cast<uint16_t>(2048 + fraction * 61439); }

std::vector<uint16_t> loop(const std::vector<double>& fractions) {
    std::vector<uint16_t> out;
    for (double f : fractions) out.push_back(at(f));
    return out;
}

const std::vector<uint16_t> kSquare = loop({0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9});
const std::vector<uint16_t> kHole = loop({0.4, 0.4, 0.4, 0.6, 0.6, 0.6, 0.6, 0.4});   // clockwise

// Coordinates in units of 1/256 (at scale 12, one model unit is 256).
std::vector<int16_t> points(const std::vector<double>& xyz) {
    std::vector<int16_t> out;
    for (double v : xyz) out.push_back(static_cast<int16_t>(v * 256));
    return out;
}

// A psurface net of cols x rows points over the unit square with heights z(i, j).
std::vector<int16_t> net(int cols, int rows, double (*z)(int, int)) {
    std::vector<double> xyz;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) xyz.insert(xyz.end(), {4.0 * i / (cols - 1), 4.0 * j / (rows - 1), z(i, j)});
    return points(xyz);
}

FacetSurfaceCase psurface(int degree, int cols, int rows, double (*z)(int, int)) {
    FacetSurfaceCase s;
    s.kind = 1;
    s.udegree = s.vdegree = static_cast<uint8_t>(degree - 1);
    s.ncols = static_cast<uint8_t>(cols - 2);
    s.nrows = static_cast<uint8_t>(rows - 2);
    s.net = net(cols, rows, z);
    s.weights.assign(static_cast<size_t>(cols * rows), 192);
    s.knot_steps.assign(16, 0);
    return s;
}

double bump(int i, int j) { return (i > 0 && i < 3 && j > 0 && j < 3) ? 1.5 : 0.0; }
double wave(int i, int j) { return 0.6 * ((i + j) % 3) - 0.4; }

bool save(const std::string& dir, const std::string& name, FacetSurfaceCase facet_case) {
    FacetInputWriter writer;
    transfer(writer, facet_case);
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(writer.bytes.data(), 1, writer.bytes.size(), f) == writer.bytes.size();
    if (f) std::fclose(f);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: facet_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;

    FacetSurfaceCase plane;
    plane.kind = 0;
    plane.points_a = 1;   // three points: origin, u and v directions
    plane.curve_a = points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    plane.loops = {kSquare, kHole};
    ok = save(dir, "plane_with_hole", plane) && ok;

    FacetSurfaceCase bicubic = psurface(3, 4, 4, bump);
    bicubic.loops = {loop({0.1, 0.1, 0.9, 0.1, 0.9, 0.5, 0.5, 0.5, 0.5, 0.9, 0.1, 0.9})};   // an L
    ok = save(dir, "psurface_l", bicubic) && ok;

    FacetSurfaceCase rational = psurface(3, 5, 5, wave);
    rational.flags = 1 | 1 << 3;
    for (size_t k = 0; k < rational.weights.size(); ++k) rational.weights[k] = static_cast<uint8_t>(32 + 40 * (k % 4));
    rational.knot_steps = {3, 0, 5, 1};
    rational.loops = {kSquare, kHole};
    ok = save(dir, "rational_psurface_with_hole", rational) && ok;

    FacetSurfaceCase bow = psurface(2, 3, 3, wave);
    bow.loops = {loop({0.1, 0.1, 0.9, 0.9, 0.9, 0.1, 0.1, 0.9})};
    ok = save(dir, "psurface_bow_tie", bow) && ok;

    FacetSurfaceCase outside = psurface(3, 4, 3, bump);
    outside.flags = 2;   // reversed
    outside.loops = {loop({-0.03, -0.03, 1.03, -0.03, 1.03, 1.03, -0.03, 1.03}), loop({0.2, 0.2, 1.02, 0.5, 0.2, 0.8})};
    ok = save(dir, "psurface_beyond_its_range", outside) && ok;

    FacetSurfaceCase spike = psurface(3, 4, 4, bump);
    spike.net[3 * 5 + 2] = 32767;
    spike.scale = 20;
    spike.chord = 3;
    spike.loops = {kSquare};
    ok = save(dir, "psurface_spike", spike) && ok;

    FacetSurfaceCase revolved;
    revolved.kind = 2;
    revolved.points_a = 3;   // five points
    revolved.curve_a = points({2, 0, 0, 2.5, 0, 1, 2.7, 0, 2, 2.5, 0, 3, 2, 0, 4});
    revolved.curve_b = points({0, 0, 0, 0, 0, 1});
    revolved.sweep = 191;
    revolved.loops = {kSquare};
    ok = save(dir, "surface_of_revolution", revolved) && ok;

    FacetSurfaceCase seam = revolved;   // validated first: the loop runs across the end of the range
    seam.flags = 0x40;
    seam.loops = {loop({0.2, 0.9, 0.8, 0.9, 0.8, 1.03, 0.2, 1.03})};
    ok = save(dir, "surface_of_revolution_across_the_seam", seam) && ok;

    FacetSurfaceCase tabulated;
    tabulated.kind = 3;
    tabulated.points_a = 2;   // four points
    tabulated.curve_a = points({0, 0, 0, 1, 1, 0, 2, -1, 0, 3, 0, 0});
    tabulated.curve_b = points({0, 0, 0, 0, 0, 2});
    tabulated.loops = {kSquare, kHole};
    ok = save(dir, "tabulated_cylinder", tabulated) && ok;

    FacetSurfaceCase ruled;
    ruled.kind = 4;
    ruled.points_a = 2;
    ruled.points_b = 0;
    ruled.curve_a = points({-2, 0, 0, -1, 1.5, 0, 1, 1.5, 0, 2, 0, 0});
    ruled.curve_b = points({-2, 0.5, 2, 2, 0.5, 2});
    ruled.loops = {loop({0.1, 0.1, 0.9, 0.1, 0.5, 0.9})};
    ok = save(dir, "ruled_surface", ruled) && ok;
    return ok ? 0 : 1;
}
