// The bodies of an isolated (facetted) solid: one body per data sub-record of
// kind 2 along the entity's data-record chain (the entity's own record and
// its continuation records). Bodies are numbered from 1 in chain order,
// counting only valid ones; a kind-2 sub-record that fails the body check is
// skipped.
//
// Body data (offsets from the sub-record's data, big-endian): V vertices at
// 0, F facets at 2, E edge-table entries at 4 (16-bit each); 40 bytes of
// header, 24 V bytes of vertices, the facets (a 16-byte header whose first
// word is the facet's length in 8-byte units, low 15 bits, and whose second
// word is its loop count, then the loops), the edge table in
// (3 E + 3) / 4 units. The sub-record's length is taken from the low 16 bits
// of its length word.
//
// Body check: V >= 4, F >= 1, E >= 6, the data holds more than 6 V + 11 words
// (of 4 bytes), and the measured size fits in it: 10 + 6 V words, 2 words per
// unit of each facet's length (walking facet to facet, stopping at the end
// of the data), 2 words per edge-table unit.
#ifndef KW_CATIA4_MODEL_ISOLATED_BODIES_H
#define KW_CATIA4_MODEL_ISOLATED_BODIES_H

#include <cstdint>
#include <vector>

#include "catia4/model/xmat.h"

// The number of valid bodies; status 0, 1999 (a continuation without a Data
// address) or 1991 (the walk limit reached).
void count_isol_bodies(const int32_t* model, const int32_t* solid, int32_t* bodies, int32_t* status);

// The measured size in words of body n (1-based); status 0, 4001 (not found
// within the walk limit), 4002 (the chain ended first), 1999.
void get_isol_body_size(int32_t model, int32_t solid, int32_t body, int32_t* words, int32_t* status);

// Body n repacked as the facetted solid reader takes it (the facet headers
// and bytes 8-39 dropped, the first loop of each facet counted negative,
// word 1's second half the total loop count) into xmat, which is resized to
// the body's data size; *cells the length in 8-byte units. status 0, 4002,
// 1999, 1991, 1889 (invalid body data).
void read_isol_body_data(int32_t model, int32_t solid, int32_t body, int32_t* cells, std::vector<XmatCell>& xmat,
                         int32_t* status);

#endif
