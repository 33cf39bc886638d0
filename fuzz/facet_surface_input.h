// The input of the facetter's fuzzer: one surface and the (u, v) loops of a
// face on it, as bytes. One description of the fields (transfer) serves both
// the fuzzer, which reads inputs, and the seed writer, which writes them; a
// short input reads as zeros where its bytes end.
//
// Fields in order (u8 a byte, i16 and u16 two bytes, big-endian):
//   u8 kind: 0 plane, 1 psurface, 2 surface of revolution, 3 tabulated
//      cylinder, 4 ruled surface (modulo 5);
//   u8 scale: coordinates are i16 / 256 x 10^(scale % 25 - 12);
//   u8 chord: the chord tolerance, scale x {0.05, 0.01, 0.2, 0.002}[chord % 4];
//   u8 flags: bit 0 rational psurface, bit 1 the face reversed (dirn -1),
//      bit 2 the ruled surface's curves joined end to start, bits 3 and 4
//      the points of each edge curve per side (3, 5, 9 or 17), bit 5 the
//      face facetted through the solid facetter, bit 6 the face's solid
//      validated first (validate_solid: seam split, pole edges);
//   u8 udegree, vdegree (1 to 3, below the points of their direction),
//      ncols, nrows (2 to 7): the psurface's net;
//   u8 points of the first and the second curve (2 to 8);
//   u8 two angles: the surface of revolution's start a0 = b / 256 of a turn
//      and its sweep (b + 1) / 256 of a turn;
//   the psurface's net, row by row: i16 x, y, z and u8 weight (w = 0.25 +
//      b / 64) per point; then u8 knot steps ((b % 8) + 1 each) for its inner
//      knots in u and in v;
//   the first and the second curve: i16 x, y, z per point (the plane's
//      origin, u and v directions are the first curve's first three points;
//      the surface of revolution turns the first curve about the line
//      through the second curve's first two points; the tabulated cylinder
//      sweeps the first curve along the second curve's first two points;
//      the ruled surface joins the two curves);
//   u8 loops (1 or 2); per loop u8 points (3 to 8) and per point u16 u and
//      v: (b - 2048) / 61439 of the surface's parameter range (a little
//      beyond it at both ends).
#ifndef KW_FUZZ_FACET_SURFACE_INPUT_H
#define KW_FUZZ_FACET_SURFACE_INPUT_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/surface_param_range.h"
#include "support/brep_test_solids.h"

struct FacetSurfaceCase {
    uint8_t kind = 1, scale = 12, chord = 0, flags = 0;
    uint8_t udegree = 3, vdegree = 3, ncols = 4, nrows = 4;
    uint8_t points_a = 2, points_b = 2;
    uint8_t angle0 = 0, sweep = 63;
    std::vector<int16_t> net;            // 3 per point of the psurface
    std::vector<uint8_t> weights;        // 1 per point
    std::vector<uint8_t> knot_steps;     // inner knots in u, then in v
    std::vector<int16_t> curve_a, curve_b;   // 3 per point
    std::vector<std::vector<uint16_t>> loops;   // 2 per point

    int cols() const { return 2 + ncols % 6; }
    int rows() const { return 2 + nrows % 6; }
    // Degrees, at most one less than the points of their direction.
    int udeg() const { return std::min(1 + udegree % 3, cols() - 1); }
    int vdeg() const { return std::min(1 + vdegree % 3, rows() - 1); }
    int count_a() const { return 2 + points_a % 7; }
    int count_b() const { return 2 + points_b % 7; }
    double unit() const { return std::pow(10.0, scale % 25 - 12) / 256.0; }
    double chord_tolerance() const {
        constexpr double kShares[4] = {0.05, 0.01, 0.2, 0.002};
        return std::pow(10.0, scale % 25 - 12) * kShares[chord % 4];
    }
    int samples() const { return 2 << ((flags >> 3) & 3); }
};

// Reads fields from bytes (zeros past their end).
struct FacetInputReader {
    const uint8_t* data;
    size_t size, at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    void u8(uint8_t& v) { v = next(); }
    void u16(uint16_t& v) {
        const unsigned hi = next();
        v = static_cast<uint16_t>(hi << 8 | next());
    }
    void i16(int16_t& v) {
        uint16_t u = 0;
        u16(u);
        v = static_cast<int16_t>(u);
    }
    static constexpr bool reading = true;
};

// Writes fields as bytes.
struct FacetInputWriter {
    std::vector<uint8_t> bytes;
    void u8(uint8_t& v) { bytes.push_back(v); }
    void u16(uint16_t& v) {
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v & 0xff));
    }
    void i16(int16_t& v) {
        uint16_t u = static_cast<uint16_t>(v);
        u16(u);
    }
    static constexpr bool reading = false;
};

// Reads (FacetInputReader) or writes (FacetInputWriter) every field of s.
template <typename IO>
void transfer(IO& io, FacetSurfaceCase& s) {
    for (uint8_t* v : {&s.kind, &s.scale, &s.chord, &s.flags, &s.udegree, &s.vdegree, &s.ncols, &s.nrows, &s.points_a,
                       &s.points_b, &s.angle0, &s.sweep})
        io.u8(*v);
    const size_t points = static_cast<size_t>(s.cols() * s.rows());
    const size_t inner = static_cast<size_t>(std::max(0, s.cols() - s.udeg() - 1) + std::max(0, s.rows() - s.vdeg() - 1));
    if (IO::reading) {
        s.net.assign(3 * points, 0);
        s.weights.assign(points, 0);
        s.knot_steps.assign(inner, 0);
        s.curve_a.assign(3 * static_cast<size_t>(s.count_a()), 0);
        s.curve_b.assign(3 * static_cast<size_t>(s.count_b()), 0);
    } else {
        s.net.resize(3 * points, 0);
        s.weights.resize(points, 192);
        s.knot_steps.resize(inner, 0);
        s.curve_a.resize(3 * static_cast<size_t>(s.count_a()), 0);
        s.curve_b.resize(3 * static_cast<size_t>(s.count_b()), 0);
    }
    if (s.kind % 5 == 1) {
        for (size_t p = 0; p < points; ++p) {
            for (int c = 0; c < 3; ++c) io.i16(s.net[3 * p + static_cast<size_t>(c)]);
            io.u8(s.weights[p]);
        }
        for (uint8_t& k : s.knot_steps) io.u8(k);
    } else {
        for (int16_t& v : s.curve_a) io.i16(v);
        for (int16_t& v : s.curve_b) io.i16(v);
    }
    uint8_t nloops = static_cast<uint8_t>(s.loops.empty() ? 0 : s.loops.size() - 1);
    io.u8(nloops);
    const int loops = 1 + nloops % 2;
    if (IO::reading) s.loops.assign(static_cast<size_t>(loops), {});
    s.loops.resize(static_cast<size_t>(loops));
    for (std::vector<uint16_t>& loop : s.loops) {
        uint8_t n = static_cast<uint8_t>(loop.size() / 2 >= 3 ? loop.size() / 2 - 3 : 0);
        io.u8(n);
        const size_t count = 3 + n % 6;
        if (IO::reading) loop.assign(2 * count, 0);
        loop.resize(2 * count, 0);
        for (uint16_t& v : loop) io.u16(v);
    }
}

// The surface of the input case as a new GCO object of type *type; null when it
// cannot be made.
inline void* make_case_surface(const FacetSurfaceCase& s, int* type) {
    const double unit = s.unit();
    auto point = [&](const std::vector<int16_t>& pts, int k, double out[3]) {
        for (int c = 0; c < 3; ++c) out[c] = pts[3 * static_cast<size_t>(k) + static_cast<size_t>(c)] * unit;
    };
    auto string_of = [&](const std::vector<int16_t>& pts, int count) {
        std::vector<double> xyz(3 * static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) point(pts, k, &xyz[3 * static_cast<size_t>(k)]);
        return create_string(301, count, xyz.data(), 304);
    };
    auto generator = [&](const std::vector<int16_t>& pts, int count) {
        gco_string* string = string_of(pts, count);
        if (!string) return static_cast<gco_generator*>(nullptr);
        gco_generator* g = create_generator(1200, GCO_STRING, &string);
        free_string(&string);
        return g;
    };
    switch (s.kind % 5) {
        case 0: {
            double org[3], u[3], v[3];
            point(s.curve_a, 0, org);
            point(s.curve_a, 1, u);
            point(s.curve_a, s.count_a() > 2 ? 2 : 0, v);
            const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            *type = GCO_PLANE;
            return create_plane(2500, n[0], n[1], n[2], n[0] * org[0] + n[1] * org[1] + n[2] * org[2], org, u, v);
        }
        case 1: {
            const int p = s.udeg(), q = s.vdeg(), nc = s.cols(), nr = s.rows();
            std::vector<double> net;
            for (int k = 0; k < nc * nr; ++k) {
                double x[3];
                point(s.net, k, x);
                net.insert(net.end(), {x[0], x[1], x[2], (s.flags & 1) ? 0.25 + s.weights[static_cast<size_t>(k)] / 64.0 : 1.0});
            }
            // Clamped knots: degree - 1 repeats at each end around the inner steps.
            auto knots = [&](int degree, int count, size_t first) {
                std::vector<double> k(static_cast<size_t>(degree), 0.0);
                double at = 0.0;
                for (int j = 0; j < count - degree - 1; ++j) {
                    at += 1 + s.knot_steps[first + static_cast<size_t>(j)] % 8;
                    k.push_back(at);
                }
                k.insert(k.end(), static_cast<size_t>(degree), at + 1.0);
                return k;
            };
            const std::vector<double> uk = knots(p, nc, 0);
            const std::vector<double> vk = knots(q, nr, static_cast<size_t>(std::max(0, nc - p - 1)));
            const double origin[3] = {0, 0, 0};
            *type = GCO_PSURFACE;
            return create_psurface(802, p, q, nc, nr, net.data(), 0.0, uk.data(), vk.data(), origin, 0, 0,
                                   (s.flags & 1) ? 1 : 0, 0, 0, 0, 0);
        }
        case 2: {
            gco_generator* g = generator(s.curve_a, s.count_a());
            gco_string* axis = string_of(s.curve_b, 2);
            const double turn = 6.283185307179586;
            gco_srevolution* r = g && axis ? create_srevolution(1300, s.angle0 / 256.0 * turn,
                                                                s.angle0 / 256.0 * turn + (s.sweep + 1) / 256.0 * turn,
                                                                &axis, &g)
                                           : nullptr;
            if (axis) free_string(&axis);
            if (g) free_generator(&g);
            *type = GCO_SREVOLUTION;
            return r;
        }
        case 3: {
            gco_string* directrix = string_of(s.curve_b, 2);
            gco_string* profile = string_of(s.curve_a, s.count_a());
            gco_tcylinder* t = directrix && profile ? create_tcylinder(1100, 0.0, 1.0, GCO_STRING,
                                                                       static_cast<void*>(&directrix), GCO_STRING,
                                                                       static_cast<void*>(&profile))
                                                    : nullptr;
            if (directrix) free_string(&directrix);
            if (profile) free_string(&profile);
            *type = GCO_TCYLINDER;
            return t;
        }
        default: {
            gco_generator* a = generator(s.curve_a, s.count_a());
            gco_generator* b = generator(s.curve_b, s.count_b());
            std::vector<double> corners(12, 0.0);
            gco_string* string = create_string(301, 4, corners.data(), 304);
            gco_rsurface* r = a && b && string ? create_rsurface(1400, (s.flags >> 2) & 1, 0, 0.0, 1.0, &string, &a, &b)
                                               : nullptr;
            if (string) free_string(&string);
            if (a) free_generator(&a);
            if (b) free_generator(&b);
            *type = GCO_RSURFACE;
            return r;
        }
    }
}

// The case's (u, v) loops over the parameter range of its surface (of GCO
// type `type`; a unit square where the range is empty or not finite), each
// loop as u, v pairs. The surface stays the caller's.
inline std::vector<std::vector<double>> case_face_loops(const FacetSurfaceCase& s, int type, void* surface) {
    double range[4] = {0.0, 0.0, 1.0, 1.0};
    {
        gco_block probe = make_test_block(4);
        const int32_t id = append_test_entity(&probe, type, surface);
        int32_t pu = 0, pv = 0;
        surface_param_range(probe.gco_data, id, &pu, &pv, range);
        probe.gco_data[id].entity = nullptr;
        free_gco_block(&probe);
    }
    if (!(range[2] > range[0]) || !(range[3] > range[1]) || !std::isfinite(range[2] - range[0]) ||
        !std::isfinite(range[3] - range[1])) {
        range[0] = range[1] = 0.0;
        range[2] = range[3] = 1.0;
    }
    std::vector<std::vector<double>> loops;
    for (const std::vector<uint16_t>& loop : s.loops) {
        loops.emplace_back();
        for (size_t k = 0; k + 1 < loop.size(); k += 2)
            for (int c = 0; c < 2; ++c) {
                const double f = (static_cast<double>(loop[k + static_cast<size_t>(c)]) - 2048.0) / 61439.0;
                loops.back().push_back(range[c] + f * (range[c + 2] - range[c]));
            }
    }
    return loops;
}

#endif
