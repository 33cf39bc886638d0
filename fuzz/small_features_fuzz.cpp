// libFuzzer target over the small-feature fixes: every input is one planar
// face whose loops are lists of point numbers (each consecutive pair a
// straight edge, so loops may cross, touch, double back or collapse to a
// point), with points anywhere (also not finite), entries turned against
// their edges, emptied or made vertex loops, (u, v) curves present or not,
// in an open solid of its own; then one of the fixes runs on it: the sliver
// face fix, the spike fix of one entry, the face's spike walk over width
// values from the input (also negative or not finite), the small-edge
// removal of every edge, an edge split at a point, or a corner merge of two
// entries. Whatever the bytes, the fixes must end: no crash, no overrun, no
// leak, no hang.
//
// Layout (bytes, read in order; missing bytes read as 0):
//   0      point count - 1 (low 4 bits: 1 to 16 points)
//   1      loop count - 1 (low 2 bits: 1 to 4 loops)
//   2      flags: bit 0 no (u, v) curves
//   3      the fix: low 3 bits, 0 sliver face, 1 spike of one entry, 2 the
//          spike walk, 3 small edges, 4 edge split, 5 corner merge (6, 7 as
//          0 and 1)
//   4      tolerance code: 10^-(code % 6) / 2
//   5, 6   entry numbers for the fixes that take entries
//   7..12  a point for the edge split: x, y, z as int16 / 1000
//   then per point 4 bytes: x, y as int16 / 1000; x = 0x7fff is not a number
//   then per loop: entry count - 1 (low 3 bits), then per entry one byte:
//          low 4 bits the point number, bit 4 against the edge, bit 5 empty,
//          bit 6 a vertex loop entry
//   then per entry one byte for the spike walk's width: value / 100 of the
//          tolerance, 255 not a number
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fuzz_byte_reader.h"
#include "fuzz_input_file.h"
#include "planar_face_input.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "repair/small_features/edge_spikes.h"
#include "repair/small_features/small_edges.h"
#include "support/brep_test_solids.h"
#include "support/face_check_faces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (open_fuzz_message_sinks(), true);
    (void)ready;
    FuzzByteReader in{data, size};
    const int npoints = 1 + (in.next() & 15);
    const int nloops = 1 + (in.next() & 3);
    const uint8_t flags = in.next();
    const int fix = in.next() & 7;
    const double tol = 0.5 * std::pow(10.0, -(in.next() % 6));
    const int entry_a = in.next(), entry_b = in.next();
    double split_point[3];
    for (double& c : split_point) c = static_cast<int16_t>(in.next16()) / 1000.0;
    const FuzzPlanarFace input = read_fuzz_planar_face(in, npoints, nloops);
    const std::vector<std::array<double, 2>>& points = input.points;
    const std::vector<std::vector<int>>& loops = input.loops;
    const std::vector<uint8_t>& entry_flags = input.entry_flags;
    std::vector<double> widths;
    for (size_t k = 0; k < entry_flags.size(); ++k) {
        const uint8_t w = in.next();
        widths.push_back(w == 255 ? std::nan("") : (w - 20) / 100.0 * tol);
    }

    gco_block block = make_test_block(64);
    TestPlanarFace f = append_planar_test_face(&block, points, loops, (flags & 1) == 0);
    auto* face = static_cast<gco_face*>(block.gco_data[f.face].entity);
    apply_fuzz_entry_flags(face, entry_flags, f.vertices, npoints);
    const int32_t nfaces[1] = {1};
    const int32_t solid =
        append_test_entity(&block, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, &f.face), 'n');
    face->solid = solid;
    for (const int32_t v : f.vertices) static_cast<gco_vertex*>(block.gco_data[v].entity)->solid = solid;

    const int32_t total = static_cast<int32_t>(entry_flags.size());
    const int32_t ka = total > 0 ? entry_a % total : 0, kb = total > 0 ? entry_b % total : 0;
    switch (fix) {
        case 0:
        case 6: fix_sliver_face(&block, solid, f.face, tol); break;
        case 1:
        case 7: fix_edge_spike(&block, f.face, ka, tol); break;
        case 2: fix_face_all_edge_edge_width(&block, f.face, total, widths.data(), tol); break;
        case 3:
            for (const int32_t e : f.edges) remove_small_edge(&block, e, tol);
            break;
        case 4: split_edge_at_point(&block, f.edges.empty() ? 0 : f.edges[static_cast<size_t>(ka)], split_point, tol);
                break;
        case 5:
            if (!f.edges.empty())
                merge_corner_edges(&block, f.edges[static_cast<size_t>(ka)], f.edges[static_cast<size_t>(kb)], f.face,
                                   tol);
            break;
        default: break;
    }
    free_gco_block(&block);
    return 0;
}
