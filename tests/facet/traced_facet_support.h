#pragma once

// Helpers for the tests of traced facets.

#include <cstdint>
#include <vector>

#include "facet/facet_point_store.h"

// The facet's vertex list as stored: per polygon its count, then its
// vertices.
inline std::vector<int32_t> facet_list(const traced_facet& f) {
    int length = 0;
    for (int l = 0; l < f.npoly; ++l) length += 1 + f.vertices[length];
    return std::vector<int32_t>(f.vertices, f.vertices + length);
}
