// Extraction of the entity data that is repacked on its way into xmat:
// facetted solids (types 117 and 217) and pipes and gprs (types 163, 164).
// dr_cat_data_type (xmat.h) calls these after cirsiz, with the same status
// contract; numbers stay in the model file's form unless said otherwise.
//
// Facetted solid, input: the last sub-record 2 of the entity's chain
// (byte offsets of its data, integers big-endian):
//   OFFSET  SIZE        DESCRIPTION
//   0       2           NV, number of points (at least 4)
//   2       2           NF, number of faces (at least 1)
//   4       2           NT, entries of the edge table (at least 6)
//   6       2           not used (replaced in the output)
//   8       32          not transferred
//   40      24 * NV     the points, three doubles each
//   then                NF face records
//   then    6 * NT      the edge table (three 16-bit values per entry), padded to 8
// Face record: 16-byte header (bytes 2-3 nE, facets of the face, at least 1;
// bytes 4-5 colour word, bit 15 set when the face has a colour, index in the
// low 15 bits), then nE facets. Facet: 8-byte header (bytes 0-1 the facet's
// length in cells, bytes 2-3 nv, its loops, at least 1), the normal (three
// doubles), then nv loops, each a 16-bit count c and c 16-bit values, the
// loops of one facet padded together to a multiple of 8 bytes.
//
// Facetted solid, output cells:
//   0          input bytes 0-7, bytes 6-7 the total number of facets
//   1 .. 3NV   the points
//   per facet  the header with bytes 2-3 -nv (first facet of a face) or +nv,
//              three cells of normal, the loops in whole cells as stored
//   last       ceil(3 NT / 4) cells: the edge table as stored
// Every write stays within the data length of the input sub-record; a
// layout that would pass it (or counts below their minimums) is 1889.
//
// Facet colour buffer (run option facet_colour): one byte per facet of the
// solid extracted last; first facet of a face (colour + 1) mod 256, further
// facets (256 - (colour + 1)) mod 256, colour 128 for a face without one.
// The facetted solid reader takes the bytes and frees the buffer.
//
// Pipe and gpr, output cells:
//   0            32-bit segment count n, 32-bit 0
//   1 .. 4n      one record of eight 32-bit words per segment: kind (1
//                straight, 2 arc, 3 curve, 4 arc by its end records), colour
//                (cirvis colour, 0 none), data size in cells, segment entity,
//                node entity (0 none), layer, the diameter (8 stored bytes)
//   4n+1 ..      the data areas in segment order:
//                kind 1: 8 cells, 0, L, unit direction, start point (line form)
//                kind 2: 16 cells, sub-record 2 doubles 7-15 then 0-6 (conic form)
//                kind 4: 16 cells (12 used), doubles 0-5 of the two end records
//                kind 3: short length of sub-record 2 + 2, sub 3 doubles 0-2
//                        and sub 2 whole (curve form)
#ifndef KW_CATIA4_MODEL_REPACKED_DATA_H
#define KW_CATIA4_MODEL_REPACKED_DATA_H

#include <cstdint>
#include <vector>

#include "catia4/model/xmat.h"

constexpr int32_t KW_FSOL_BAD_DATA = 1889;       // facetted solid counts or layout do not fit its record
constexpr int32_t KW_PIPE_SHORT_SEGMENT = 2031;  // straight segment shorter than 0.001

// Cells of a facetted solid's data (the 32-bit length of its last sub-record
// 2 minus 1); 0 when there is none or it does not lie in the Data block.
int64_t fsol_data_size(int32_t jent);
// Repacks the facetted solid jent into xmat, which holds *lmat cells (the
// size above); *lmat out: cells written. ier 0, 1889, 1991, 1992, 1999.
void dr_cat_data_fsol(int32_t jent, XmatCell* xmat, int32_t* lmat, int32_t* ier);
// The same repacking of one body's data (n bytes at in, already checked to
// lie in the Data block) into xmat of *lmat cells; *lmat out: cells written.
// ier 0 or 1889 (nothing is reported).
void repack_fsol_bytes(const unsigned char* in, int64_t n, XmatCell* xmat, int32_t* lmat, int32_t* ier);

// The facet colours of the solid extracted last, one byte per facet; null
// when none were collected (facet_colour off, or freed).
const std::vector<unsigned char>* get_facet_colour_buffer();
// Frees the facet colour buffer (its reader does, and so does model close).
void free_facet_colour_buffer();

// Cells of a pipe (163) or gpr (164): 4n + 1 plus the size of each segment;
// 0 when the segments cannot be counted or a pipe's segment fails (a gpr
// whose segment fails stays at 5, its extraction reports why).
int64_t pipe_size(int32_t jent, int32_t type);
// Assembles the pipe or gpr into xmat, which holds `cells` cells. ier 0 or
// the status of the step that failed (see repacked_data.cpp).
void dr_cat_data_pipe(int32_t jent, int32_t type, XmatCell* xmat, int64_t cells, int32_t* ier);

#endif
