// The planar face of the fuzz targets over the face checks and fixes, as
// their inputs give it: points, then loops of point numbers whose entry bytes
// also turn entries against their edges, empty them or make them vertex loop
// entries.
//   per point 4 bytes: x, y as int16 / 1000; x = 0x7fff is not a number
//   per loop: entry count - 1 (low 3 bits), then per entry one byte: low 4
//          bits the point number, bit 4 against the edge, bit 5 empty, bit 6
//          a vertex loop entry
#ifndef KW_FUZZ_PLANAR_FACE_INPUT_H
#define KW_FUZZ_PLANAR_FACE_INPUT_H

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fuzz_byte_reader.h"
#include "gco/objects/topology.h"

struct FuzzPlanarFace {
    std::vector<std::array<double, 2>> points;
    std::vector<std::vector<int>> loops;   // point numbers
    std::vector<uint8_t> entry_flags;      // the entry bytes, loops one after another
};

// Reads npoints points, then nloops loops.
inline FuzzPlanarFace read_fuzz_planar_face(FuzzByteReader& in, int npoints, int nloops) {
    FuzzPlanarFace out;
    for (int i = 0; i < npoints; ++i) {
        std::array<double, 2> p{};
        for (int k = 0; k < 2; ++k) {
            const int16_t raw = in.next16();
            p[k] = raw == 0x7fff ? std::nan("") : raw / 1000.0;
        }
        out.points.push_back(p);
    }
    for (int d = 0; d < nloops; ++d) {
        const int n = 1 + (in.next() & 7);
        out.loops.emplace_back();
        for (int k = 0; k < n; ++k) {
            const uint8_t e = in.next();
            out.loops.back().push_back((e & 15) % npoints);
            out.entry_flags.push_back(e);
        }
    }
    return out;
}

// Applies the entry bytes to the face built on the points (vertices: one per
// point, in point order): bit 4 turns the entry against its edge, bit 5
// empties it, bit 6 makes it the vertex loop entry of its point.
inline void apply_fuzz_entry_flags(gco_face* face, const std::vector<uint8_t>& entry_flags,
                                   const std::vector<int32_t>& vertices, int npoints) {
    for (size_t k = 0; k < entry_flags.size(); ++k) {
        if (entry_flags[k] & 16) face->direction[k] = -1;
        if (entry_flags[k] & 32) face->edgeptr[k] = 0;
        if (entry_flags[k] & 64) face->edgeptr[k] = -vertices[(entry_flags[k] & 15) % npoints];
    }
}

#endif
