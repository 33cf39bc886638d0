// Test helper: loose planar faces for the sewing and shrink-wrap tests. Each
// face gets its own plane, its own straight string edges (one face each,
// nface 1) and its own vertices, as a reader leaves the faces of an open
// solid before they are sewn; faces are gathered into open solids.
#ifndef KW_TESTS_SUPPORT_SEW_TEST_FACES_H
#define KW_TESTS_SUPPORT_SEW_TEST_FACES_H

#include <array>
#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

using SewPoint = std::array<double, 3>;
using SewLoop = std::vector<SewPoint>;

// A face on the plane through the loops (normal by Newell's rule from the
// outer loop, which runs counter-clockwise seen from the normal's side;
// inner loops run the other way). Every loop entry is an edge from point k
// to point k + 1 (wrapping round) on a two-point string, except that
// bent[k] (when given, a point) makes edge k of the outer loop a string
// through that point. In an empty block slot 0 receives a point first. The
// face id.
int32_t append_sew_face(gco_block* block, const SewLoop& outer, const std::vector<SewLoop>& inner = {},
                        const std::vector<std::pair<int, SewPoint>>& bent = {});

// A solid of the given type (27 open, 26 B-rep) with one shell of the faces;
// faces and their vertices name it. The solid id.
int32_t append_sew_solid(gco_block* block, const std::vector<int32_t>& faces, int type = 27);

// The distinct edge ids used by the faces of a solid (all shells).
std::vector<int32_t> sew_solid_edges(const gco_block* block, int32_t solid);

#endif
