// libFuzzer target over the face checks of the tolerance analysis: every
// input is one planar face whose loops are lists of point numbers (each
// consecutive pair a straight edge, so loops may cross, touch, double back
// or collapse to a point), with points anywhere (also not finite), entries
// turned against their edges, emptied or made vertex loops, (u, v) curves
// present or not, and the three tolerances. The hull trees of the face's
// edges are built, check_face_tolerances runs with them and the width
// clean-up after it. Whatever the bytes, the checks must end: no crash, no
// overrun, no leak, no hang.
//
// Layout (bytes, read in order; missing bytes read as 0):
//   0      point count - 1 (low 4 bits: 1 to 16 points)
//   1      loop count - 1 (low 2 bits: 1 to 4 loops)
//   2      flags: bit 0 no (u, v) curves, bit 1 edge lengths written, bit 2
//          the edges on pcurves from point to point instead of strings:
//          straight ones of degree 1, or cubic Bezier arcs whose inner points
//          stand (((entry byte >> 4) & 7) - 3) / 4 of the chord off it; bit 3
//          the checks under an edge ends memo, as the analysis runs them
//   3..5   tolerance codes a, b, c: 0 off, else 10^-(code % 6) / 2
//   then per point 4 bytes: x, y as int16 / 1000; x = 0x7fff is not a number
//   then per loop: entry count - 1 (low 3 bits), then per entry one byte:
//          low 4 bits the point number, bit 4 against the edge, bit 5 empty,
//          bit 6 a vertex loop entry
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_byte_reader.h"
#include "fuzz_input_file.h"
#include "planar_face_input.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "repair/face_checks.h"
#include "repair/face_tolerance_checks.h"
#include "support/brep_test_solids.h"
#include "support/face_check_faces.h"

namespace {

double tolerance_of(uint8_t code) { return code == 0 ? 0.0 : 0.5 * std::pow(10.0, -(code % 6)); }

// Puts a pcurve from a to b in place of the string of curve slot `curve`:
// straight (degree 1) for bend 0, else a cubic Bezier whose inner points
// stand bend chord lengths off the chord (to its left).
void put_pcurve_edge(gco_block* block, int32_t curve, const std::array<double, 2>& a, const std::array<double, 2>& b,
                     double bend) {
    const double zero[3] = {0, 0, 0};
    gco_pcurve* made = nullptr;
    if (bend == 0.0) {
        const double pts[8] = {a[0], a[1], 0, 1, b[0], b[1], 0, 1};
        const double knots[2] = {0.0, 1.0};
        made = create_pcurve(702, 1, 2, pts, knots, zero, 0, nullptr, 0, 0, 0, 0, 0);
    } else {
        const double dx = b[0] - a[0], dy = b[1] - a[1];
        const double ox = -bend * dy, oy = bend * dx;
        const double pts[16] = {a[0], a[1], 0, 1, a[0] + dx / 3 + ox, a[1] + dy / 3 + oy, 0, 1,
                                a[0] + 2 * dx / 3 + ox, a[1] + 2 * dy / 3 + oy, 0, 1, b[0], b[1], 0, 1};
        const double knots[6] = {0, 0, 0, 1, 1, 1};
        made = create_pcurve(702, 3, 4, pts, knots, zero, 0, nullptr, 0, 0, 0, 0, 0);
    }
    if (made == nullptr) return;
    gco_data& slot = block->gco_data[curve];
    auto* old = static_cast<gco_string*>(slot.entity);
    free_string(&old);
    slot.entity = made;
    slot.header->entity_type = GCO_PCURVE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (open_fuzz_message_sinks(), true);
    (void)ready;
    FuzzByteReader in{data, size};
    const int npoints = 1 + (in.next() & 15);
    const int nloops = 1 + (in.next() & 3);
    const uint8_t flags = in.next();
    const double a = tolerance_of(in.next()), b = tolerance_of(in.next()), c = tolerance_of(in.next());
    const FuzzPlanarFace input = read_fuzz_planar_face(in, npoints, nloops);
    const std::vector<std::array<double, 2>>& points = input.points;
    const std::vector<std::vector<int>>& loops = input.loops;
    const std::vector<uint8_t>& entry_flags = input.entry_flags;
    gco_block block = make_test_block(64);
    TestPlanarFace f = append_planar_test_face(&block, points, loops, (flags & 1) == 0);
    if (flags & 4) {
        size_t k = 0;
        for (const auto& loop : loops) {
            for (size_t i = 0; i < loop.size(); ++i, ++k) {
                const double bend = (((entry_flags[k] >> 4) & 7) - 3) / 4.0;
                put_pcurve_edge(&block, f.curves[k], points[loop[i]], points[loop[(i + 1) % loop.size()]], bend);
            }
        }
    }
    auto* face = static_cast<gco_face*>(block.gco_data[f.face].entity);
    apply_fuzz_entry_flags(face, entry_flags, f.vertices, npoints);
    if (flags & 2) {
        for (size_t k = 0; k < f.edges.size(); ++k) {
            const double length = tolerance_of(entry_flags[k] >> 4);
            attach_double_attribute(block.gco_data, f.edges[k], 5010, "EDGE_CURVE_LENGTH", 1, &length);
        }
    }
    // Trees of the positive entries in entry order, as the analysis hands them.
    std::vector<curve_hull_tree*> trees;
    bool built = true;
    for (size_t k = 0; k < f.edges.size(); ++k) {
        if (face->edgeptr[k] <= 0) continue;
        curve_hull_tree* t = nullptr;
        if (build_curve_hull_tree(&block, f.curves[k], &t) != 0) built = false;
        trees.push_back(t);
    }
    std::vector<double> values;
    {
        // With bit 3, under the memo of edge ends and vertex feet that the
        // analysis keeps while it checks a solid's faces.
        std::unique_ptr<edge_ends_memo> memo(flags & 8 ? new edge_ends_memo(&block) : nullptr);
        check_face_tolerances(&block, f.face, a, b, c, built ? trees.data() : nullptr,
                              static_cast<int32_t>(trees.size()), values);
        prune_face_width_attributes(&block, f.face, a);
    }
    for (curve_hull_tree* t : trees) free_curve_hull_tree(t);
    free_gco_block(&block);
    return 0;
}
