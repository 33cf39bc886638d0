// Test and benchmark fixture: a block holding every object type of the GCO
// library, with attributes and with the references between entities that the
// block operations rewrite (solid topology, primitive feature lists, CSG
// operands, details, dittos, groups, annotations, sketches, composite curves,
// drawing and view, material links).
#ifndef KW_TESTS_SUPPORT_MIXED_BLOCK_H
#define KW_TESTS_SUPPORT_MIXED_BLOCK_H

#include <cstdint>

#include "gco/gco_block.h"

// Entities one pattern appends (ids base + 0 to base + kMixedPatternSize - 1).
constexpr int32_t kMixedPatternSize = 39;

// Offsets of some entities inside one pattern.
constexpr int32_t kMixedPoint = 0;
constexpr int32_t kMixedArc = 1;
constexpr int32_t kMixedString = 2;
constexpr int32_t kMixedVertex = 10;
constexpr int32_t kMixedEdge = 11;
constexpr int32_t kMixedFace = 12;
constexpr int32_t kMixedSolid = 13;
constexpr int32_t kMixedDimension2 = 26;
constexpr int32_t kMixedSketch = 30;
constexpr int32_t kMixedDetail = 33;
constexpr int32_t kMixedDitto = 34;
constexpr int32_t kMixedGroup = 35;
constexpr int32_t kMixedMaterial = 36;

// Appends one pattern to the block (grown as needed). 0, or -1 when an object
// or the block could not be made.
int append_mixed_pattern(gco_block* block);

// A new block of patterns patterns (source_system 1).
gco_block make_mixed_block(int32_t patterns);

// Stores object under a new header of the type (usage 'n' or 'g') in the next
// slot, with a COLOUR attribute; grows the block as needed. Returns the new id.
int32_t append_entity(gco_block* block, int type, void* object, char usage = 'n');

#endif
