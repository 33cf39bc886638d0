// Test helper: the invariants that every in-place edit of a B-rep or open
// solid's topology must keep, checked over the whole solid and reported as
// one line per broken link, so that a test shows what broke:
//   - the solid lists live faces that name it; each face has a live surface;
//   - every loop entry names a live edge (positive), a live vertex (negative)
//     or nothing (0), and an edge entry's edge names the face;
//   - an edge names live vertices that list it, and a live curve; a vertex
//     lists live edges that end at it;
//   - consecutive edge entries of a loop meet at a vertex (empty entries,
//     which carry no vertex, break the chain there);
//   - an edge is used exactly once by each face it names (twice by a seam's
//     one face), once each way when it has two faces (sense times the face's
//     dirn summing to 0);
//   - nothing points at a deleted slot (he_id -1 with tg_id -999, or a slot
//     without header or object, or with entity type 0).
#ifndef KW_TESTS_SUPPORT_TOPOLOGY_INVARIANTS_H
#define KW_TESTS_SUPPORT_TOPOLOGY_INVARIANTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "gco/gco_block.h"

// True when slot id of the block is deleted or empty as above (ids outside
// the block's used slots count as deleted).
bool slot_is_deleted(const gco_block* block, int32_t id);

// The broken invariants of solid solid_id (type 26 or 27), empty when all
// hold.
std::vector<std::string> solid_topology_violations(const gco_block* block, int32_t solid_id);

// The same over every live solid of the block, followed by the live edges,
// faces and vertices that name a deleted entity.
std::vector<std::string> block_topology_violations(const gco_block* block);

// The lines joined for a test message.
std::string join_violations(const std::vector<std::string>& lines);

#endif
