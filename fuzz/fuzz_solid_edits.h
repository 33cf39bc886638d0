// What the fuzz targets that damage a test solid's topology share: reading
// the edits from the input, and the id an edit writes and the count it may
// lower to, from the edit's 16-bit value.
#ifndef KW_FUZZ_FUZZ_SOLID_EDITS_H
#define KW_FUZZ_FUZZ_SOLID_EDITS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_byte_reader.h"
#include "gco/gco_block.h"
#include "support/brep_test_solids.h"

// An id from the edit's value: small values (0 .. 63) pick an entity of the
// solid (its faces, surfaces, edges, curves and vertices, then the solid
// itself), 64 the first slot past the block; others stand as they are
// (negative, past the block, anything).
inline int32_t fuzz_solid_entity_id(const gco_block& block, const TestSolid& s, int16_t value) {
    if (value >= 0 && value < 64) {
        std::vector<int32_t> all;
        for (const auto* list : {&s.faces, &s.surfaces, &s.edges, &s.curves, &s.vertices})
            all.insert(all.end(), list->begin(), list->end());
        all.push_back(s.solid);
        return all[static_cast<size_t>(value) % all.size()];
    }
    return value == 64 ? block.num_ents : value;
}

// A count from the edit's value no larger than the one the object was made
// with (so never past the arrays it owns): a negative value as it is.
inline int32_t fuzz_lowered_count(int32_t count, int16_t value) {
    if (value < 0) return value;
    return count <= 0 ? 0 : value % (count + 1);
}

// Reads up to most edits of 4 bytes from in (what, which, then a signed
// 16-bit value), stopping where the input ends, and hands each to
// edit(what, which, value).
template <typename Edit>
void read_fuzz_solid_edits(FuzzByteReader* in, int most, Edit edit) {
    for (int k = 0; k < most && in->at < in->size; ++k) {
        const uint8_t what = in->next(), which = in->next();
        const int16_t value = in->next16();
        edit(what, which, value);
    }
}

#endif
