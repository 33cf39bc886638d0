// libFuzzer target over the psurface boundary refits: every input is one
// psurface (degrees 1 to 3, up to 6 x 4 control points of any place and
// weight), a target for one of its sides (a string, a circular arc, or a
// pcurve of any degree, knots and points, linked to a plane or not), a side,
// a direction and a tolerance. The boundary refits, the side massage (on
// knots that may be unclamped, falling or repeated), the degree raising and
// knot insertion, and the edge refit onto a plane through an edge solid run
// on it. Whatever the bytes, they must end: no crash, no overrun, no leak,
// no hang.
//
// Layout (bytes, read in order; missing bytes read as 0):
//   0      low 2 bits udegree - 1 (3 reads as 1), bits 2-3 vdegree - 1,
//          bits 4-5 extra columns, bits 6-7 extra rows
//   1      low 2 bits side - 1, bit 2 direction -1, bits 3-4 target kind
//          (0 string, 1 arc, 2 pcurve, 3 linked pcurve), bit 5 rational,
//          bit 6 bad boundary knots, bit 7 a vertex of three surfaces
//   2      tolerance code: 10^-(1 + code % 6)
//   then per control point 3 int16 / 256 (and one weight byte / 64 when
//          rational), then 8 int16 / 256 values for the target, then for a
//          pcurve target: count byte (low 3 bits + 2), degree byte (low 2
//          bits + 1), per knot a step byte / 16, per point 3 int16 / 256
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fuzz_byte_reader.h"
#include "fuzz_input_file.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "repair/fixups/psurface_edge_onto_neighbour.h"
#include "repair/fixups/psurface_edge_refit.h"
#include "repair/fixups/psurface_point_massage.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

namespace {

// The side's boundary of the psurface: 4 doubles per point, model space.
std::vector<double> boundary(const gco_psurface* s, int side) {
    std::vector<double> out;
    const bool row = side >= 3;
    const int n = row ? s->ncols : s->nrows;
    for (int i = 0; i < n; ++i) {
        const double* P = row ? s->rows[side == 3 ? 0 : s->nrows - 1] + 4 * i
                              : s->rows[i] + 4 * (side == 1 ? 0 : s->ncols - 1);
        out.insert(out.end(), {P[0] + s->origin[0], P[1] + s->origin[1], P[2] + s->origin[2], P[3]});
    }
    return out;
}

std::vector<double> clamped(int degree, int n) {
    std::vector<double> k(static_cast<size_t>(n + degree - 1));
    for (int i = 0; i < n + degree - 1; ++i) k[i] = std::fmin(std::fmax(0, i - degree + 1), n - degree);
    return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (open_fuzz_message_sinks(), true);
    (void)ready;
    FuzzByteReader in{data, size};
    const uint8_t shape = in.next(), mode = in.next();
    const double tol = std::pow(10.0, -1.0 - static_cast<double>(in.next() % 6));
    const int ud = std::min(3, 1 + (shape & 3)), vd = std::min(3, 1 + (shape >> 2 & 3));
    const int nc = ud + 1 + (shape >> 4 & 3), nr = vd + 1 + (shape >> 6 & 3);
    const int side = 1 + (mode & 3);
    const int direction = mode & 4 ? -1 : 1;
    const int kind = mode >> 3 & 3;
    const bool rational = mode & 32;
    std::vector<double> xyzw;
    for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c) {
            const double x = in.value(), y = in.value(), z = in.value();
            xyzw.insert(xyzw.end(), {c + x / 64, r + y / 64, z / 16, rational ? in.next() / 64.0 : 1.0});
        }
    double v[8];
    for (double& x : v) x = in.value();

    gco_block block = make_test_block(32);
    const int32_t plane = append_gap_plane(&block, {0, 0, v[0] / 16}, {1, 0, 0}, {0, std::cos(v[1]), std::sin(v[1])});
    const std::vector<double> uk = clamped(ud, nc), vk = clamped(vd, nr);
    const double origin[3] = {0, 0, 0};
    gco_psurface* made = create_psurface(802, ud, vd, nc, nr, xyzw.data(), 0.0, uk.data(), vk.data(), origin, 0, 0,
                                         rational ? 1 : 0, 0, 0, 0, 0);
    if (made == nullptr) {
        free_gco_block(&block);
        return 0;
    }
    const int32_t ps = append_test_entity(&block, GCO_PSURFACE, made);
    gco_psurface* s = object<gco_psurface>(block, ps);
    const bool row = side >= 3;
    const int n = row ? nc : nr, degree = row ? ud : vd;
    std::vector<double> bk = clamped(degree, n);
    if (mode & 64)
        for (size_t i = 0; i < bk.size(); ++i) bk[i] += (in.next() % 5) * 0.25 - 0.5;
    const double corner_a[3] = {v[2] / 64, v[3] / 64, v[4] / 64};
    const double corner_b[3] = {n - 1 + v[5] / 64, v[6] / 64, v[7] / 64};

    std::vector<double> side_points = boundary(s, side);
    if (kind == 0) {
        gco_string* line = create_string(302, corner_a[0], corner_a[1], corner_a[2], corner_b[0] + v[0] / 256,
                                         corner_b[1], corner_b[2], 304);
        if (line != nullptr) {
            fix_psurf_edge_string(s, side, line, direction, tol, corner_a, corner_b, n, side_points.data());
            free_string(&line);
        }
    } else if (kind == 1) {
        const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, centre[3] = {0, 0, 0};
        void* arc = create_conic(200, centre, std::fabs(v[0]) + 0.5, v[1], v[1] + std::fabs(v[2]) + 0.1, frame);
        int32_t type = GCO_CONIC;
        if (arc != nullptr) {
            fix_psurf_edge_conic(block.gco_data, s, side, &arc, &type, direction, tol, corner_a, corner_b, n, degree,
                                 bk.data(), side_points.data());
            if (type == GCO_CONIC) {
                auto* c = static_cast<gco_conic*>(arc);
                free_conic(&c);
            } else {
                auto* p = static_cast<gco_pcurve*>(arc);
                free_pcurve(&p);
            }
        }
    } else {
        const int count = 2 + (in.next() & 7), pd = std::min(count - 1, 1 + (in.next() & 3));
        std::vector<double> k;
        double t = 0;
        for (int i = 0; i < count + pd - 1; ++i) {
            k.push_back(t);
            t += in.next() / 16.0;
        }
        std::vector<double> p4;
        for (int i = 0; i < count; ++i) {
            const double x = in.value(), y = in.value(), z = in.value();
            p4.insert(p4.end(), {i * (n - 1.0) / (count - 1) + x / 64, y / 64, z / 16, 1.0});
        }
        gco_pcurve* target = create_pcurve(702, pd, count, p4.data(), k.data(), origin, 0,
                                           static_cast<const double*>(nullptr), 0, 0, 0, 0, 0);
        if (target != nullptr) {
            if (kind == 3) set_pcurve_surface_link(target, plane);
            fix_psurf_edge_pcurve(block.gco_data, s, side, &target, direction, tol, corner_a, corner_b, n, degree,
                                  bk.data(), side_points.data());
            // The side massage on its own, on the possibly broken knots.
            s = object<gco_psurface>(block, ps);
            std::vector<double> again = boundary(s, side), pts, w;
            const int m = static_cast<int>(again.size() / 4);
            for (int i = 0; i < m; ++i) {
                pts.insert(pts.end(), {again[4 * i], again[4 * i + 1], again[4 * i + 2]});
                w.push_back(again[4 * i + 3]);
            }
            std::vector<double> mk = bk;
            mk.resize(static_cast<size_t>(m + degree - 1), bk.empty() ? 0.0 : bk.back());
            if (target != nullptr)
                massage_psurface_side(block.gco_data, s, side, target, direction, tol, corner_a, corner_b, m, degree,
                                      mk.data(), pts.data(), w.data(), rational ? 1 : 0, in.next() % 12);
            free_pcurve(&target);
        }
    }

    // Degree raising and knot insertion on the psurface as it now is.
    s = object<gco_psurface>(block, ps);
    elevate_psurface_degree(s, 1 + (in.next() & 1), 1 + (in.next() & 1));
    const double values[2] = {v[2] / 64, v[3] / 64};
    const int32_t mults[2] = {in.next() % 4, in.next() % 4};
    gco_psurface* holder = s;
    if (insert_psurface_knots_u(&holder, values, mults, 2) == 0) block.gco_data[ps].entity = holder;
    holder = object<gco_psurface>(block, ps);
    if (insert_psurface_knots_v(&holder, values, mults, 2) == 0) block.gco_data[ps].entity = holder;

    // The edge refit onto the plane: an edge between the corners.
    s = object<gco_psurface>(block, ps);
    const int32_t line = append_gap_line(&block, {corner_a[0], corner_a[1], corner_a[2]},
                                         {corner_b[0], corner_b[1], corner_b[2]});
    const TestSolid solid = append_edge_solid(&block, ps, plane, line);
    if (!solid.edges.empty() && solid.vertices.size() >= 2) {
        int32_t surfaces[2][3] = {{ps, plane, plane}, {ps, plane, plane}};
        int32_t codes[2][3] = {{static_cast<int32_t>(in.next() % 9), 0, 0}, {static_cast<int32_t>(in.next() % 9), 0, 0}};
        vertex_gap_row rows[2];
        for (int e = 0; e < 2; ++e) {
            rows[e].vertex = solid.vertices[e == 0 ? 0 : solid.vertices.size() - 1];
            rows[e].surface_count = mode & 128 ? 3 : 2;
            rows[e].slots = 3;
            rows[e].surfaces = surfaces[e];
            rows[e].positions = codes[e];
        }
        edge_gap_row edge_row;
        edge_row.edge = solid.edges[0];
        edge_row.start_vertex_row = 0;
        edge_row.end_vertex_row = 1;
        fix_edge_pspr(block.gco_data, tol, ps, side, plane, edge_row, rows, 2, 0);
    }
    free_gco_block(&block);
    return 0;
}
