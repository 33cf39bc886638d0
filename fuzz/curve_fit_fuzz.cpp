// libFuzzer target over the B-spline fit of edge curves and its point
// massaging: every input is one curve (a conic of any form, range and size,
// a pcurve of any degree, count, knots and points, or a string), up to two
// surfaces (planes or a bilinear psurface) and a tolerance; the fit runs on
// it, then the massage entries on a cubic made from the input with knots
// that may be unclamped, falling or repeated. Whatever the bytes, the fit
// and the massage must end: no crash, no overrun, no leak, no hang.
//
// Layout (bytes, read in order; missing bytes read as 0):
//   0      kind: low 2 bits 0 arc, 1 ellipse or hyperbola, 2 parabola,
//          3 pcurve; bit 2 string instead; bits 3-4 surfaces (0 none, 1 a
//          plane, 2 two planes, 3 a plane and a psurface); bit 5 degree 5
//          instead of 3
//   1      tolerance code: 10^-(code % 7)
//   then 8 values, each int16 / 256: conic size, second size, start, end,
//          plane offset, plane tilt, psurface bend, work bound of the fit
//          (above 0: that value times 100 units, else the default bound)
//   then for a pcurve or string: count byte (low 4 bits + 1 points), degree
//          byte (low 2 bits + 1), then per knot one byte (the step to the
//          next knot / 16, may be 0) and per point 3 int16 / 256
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
#include "repair/fixups/bspline_point_massage.h"
#include "repair/fixups/curve_bspline_fit.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (open_fuzz_message_sinks(), true);
    (void)ready;
    FuzzByteReader in{data, size};
    const uint8_t kind = in.next();
    const double tol = std::pow(10.0, -static_cast<double>(in.next() % 7));
    double v[8];
    for (double& x : v) x = in.value();
    gco_block block = make_test_block(16);
    const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, vertex[3] = {0, 0, 0};
    int32_t curve = -1;
    std::vector<double> knots, pts;
    int degree = 1, count = 2;
    if (kind & 4 || (kind & 3) == 3) {
        count = 1 + (in.next() & 15);
        degree = 1 + (in.next() & 3);
        const int nk = count + degree - 1;
        double k = 0;
        for (int i = 0; i < nk; ++i) {
            knots.push_back(k);
            k += in.next() / 16.0;
        }
        for (int i = 0; i < 3 * count; ++i) pts.push_back(in.value());
    }
    if (kind & 4) {
        if (count >= 2) {
            gco_string* s = create_string(301, count, pts.data(), 304);
            if (s) curve = append_test_entity(&block, GCO_STRING, s);
        }
    } else if ((kind & 3) == 0) {
        gco_conic* c = create_conic(200, vertex, v[0], v[2], v[3], frame);
        if (c) curve = append_test_entity(&block, GCO_CONIC, c);
    } else if ((kind & 3) == 1) {
        gco_conic* c = create_conic(v[1] < 0 ? 206 : 204, vertex, 0.0, v[0], std::fabs(v[1]), v[2], v[3], frame);
        if (c) curve = append_test_entity(&block, GCO_CONIC, c);
    } else if ((kind & 3) == 2) {
        gco_conic* c = create_conic(208, vertex, 0.0, v[0], v[2], v[3], frame);
        if (c) curve = append_test_entity(&block, GCO_CONIC, c);
    } else if (count >= degree + 1) {
        std::vector<double> p4;
        for (int i = 0; i < count; ++i) p4.insert(p4.end(), {pts[3 * i], pts[3 * i + 1], pts[3 * i + 2], 1.0});
        const double origin[3] = {0, 0, 0};
        gco_pcurve* pc = create_pcurve(702, degree, count, p4.data(), knots.data(), origin, 0,
                                       static_cast<const double*>(nullptr), 0, 0, 0, 0, 0);
        if (pc) curve = append_test_entity(&block, GCO_PCURVE, pc);
    }
    int32_t s1 = -1, s2 = -1;
    const int surfaces = (kind >> 3) & 3;
    if (surfaces >= 1) s1 = append_gap_plane(&block, {0, 0, v[4]}, {1, 0, 0}, {0, std::cos(v[5]), std::sin(v[5])});
    if (surfaces == 2) s2 = append_gap_plane(&block, {0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    if (surfaces == 3)
        s2 = append_gap_psurface(&block, 1, 1, 2, 2, {{-10, -10, 0}, {10, -10, v[6]}, {-10, 10, v[6]}, {10, 10, 0}});
    if (curve >= 0) {
        gco_pcurve* fit = nullptr;
        if (v[7] > 0)
            curve_to_bspline_fit(block.gco_data, curve, kind & 32 ? 5 : 3, 1, s1, s2, tol, &fit,
                                 static_cast<int64_t>(v[7] * 100));
        else
            curve_to_bspline_fit(block.gco_data, curve, kind & 32 ? 5 : 3, 1, s1, s2, tol, &fit);
        if (fit) free_pcurve(&fit);
        // The massage entries on a cubic from the input's points and knots.
        if (pts.size() >= 12 && knots.size() >= 3) {
            const int n = static_cast<int>(pts.size() / 3);
            std::vector<double> k3(static_cast<size_t>(n + 2)), w(static_cast<size_t>(n), 1.0);
            for (size_t i = 0; i < k3.size(); ++i) k3[i] = knots[i % knots.size()] + (i >= k3.size() - 3 ? 1 : 0);
            std::vector<double> p4;
            for (int i = 0; i < n; ++i) p4.insert(p4.end(), {pts[3 * i], pts[3 * i + 1], pts[3 * i + 2], 1.0});
            const double origin[3] = {0, 0, 0};
            gco_pcurve* holder = create_pcurve(702, 3, n, p4.data(), k3.data(), origin, 0,
                                               static_cast<const double*>(nullptr), 0, 0, 0, 0, 0);
            if (holder) {
                std::vector<double> a = pts, b = pts;
                std::vector<double> ka = k3, kb = k3;
                massage_bspline_to_curve(block.gco_data, curve, s1, s2, holder, tol, n, 3, ka.data(), a.data(),
                                         w.data(), 0, 1 + (kind >> 6 & 1));
                if (s1 >= 0)
                    massage_bspline_to_surfaces(block.gco_data, s1, s2, holder, tol, n, 3, kb.data(), b.data(),
                                                w.data(), static_cast<int32_t>(kind >> 7) * 8, 1);
                free_pcurve(&holder);
            }
        }
    }
    free_gco_block(&block);
    return 0;
}
