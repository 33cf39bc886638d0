// Faces and edges for the face topology tests and benchmark: a face on a
// surface with loops of (entry, direction) and an edge on a curve, both
// without their neighbours (no solid, no vertices).
#ifndef KW_TESTS_GEOMETRY_FACE_TEST_SUPPORT_H
#define KW_TESTS_GEOMETRY_FACE_TEST_SUPPORT_H

#include <utility>
#include <vector>

#include "gco/objects/topology.h"

namespace face_test {

// A face on surface surf with the given loops of (entry, direction).
inline gco_face* face_with(int surf, const std::vector<std::vector<std::pair<int, int>>>& loops) {
    int total = 0;
    for (const auto& l : loops) total += static_cast<int>(l.size());
    gco_face* f = create_face(2100, 0, surf, static_cast<int>(loops.size()), total, 1);
    int i = 0;
    for (size_t d = 0; d < loops.size(); ++d) {
        f->nedges[d] = static_cast<int32_t>(loops[d].size());
        for (const auto& [entry, dir] : loops[d]) {
            f->edgeptr[i] = entry;
            f->direction[i] = dir;
            ++i;
        }
    }
    return f;
}

// An edge on curve without faces or vertices.
inline gco_edge* edge_on(int curve) {
    const int32_t faces[2] = {-1, -1}, verts[2] = {0, 0};
    return create_edge(2200, curve, 0, faces, verts);
}

}  // namespace face_test

#endif
