// Facetted solids: a CATIA polyhedron (points and planar facets, each with a
// normal and one or more loops) as a GCO fsol. Both converters are called
// through dr_cat_ent, which makes the header (GCO type 28).
//
// Point-number form (type 17, and the result of the rewrite below; word h is
// the h-th big-endian 16-bit value of the array, cell k the k-th 8 bytes):
//   word 0          NP, number of points
//   word 1          NF, number of facets
//   cells 1 .. 3NP  the points
//   per facet       a header cell (word 0: number of loops, sign ignored),
//                   three cells of normal, then the loops, each a count c
//                   (sign ignored) and c 1-based point numbers; the next
//                   facet starts at the next whole cell
// Edge form (types 117 and 217, as the facetted solid extraction repacks
// them):
//   word 0          NP;  word 3  NF, the total number of facets
//   cells 1 .. 3NP  the points
//   per facet       a header cell (word 0: the facet's length in cells, bit
//                   15 set breaks the chain; word 1: +- loops, negative for
//                   the first facet of a face), three cells of normal, then
//                   the loops, each a count c, c - 1 edge numbers (1-based
//                   into the edge table) and one spare entry, padded to a cell
//   after them      the edge table: three 16-bit values per edge, the first
//                   two its end point numbers
//
// Facet colours: with the run option facet_colour, the byte the extraction
// collected for facet j gives its colour: b < 128 the colour of index b,
// b > 128 the colour of index 256 - b plus 0x2000000 (a further facet of a
// coloured face), 128 none (FSOL_NO_COLOUR); an index outside 1 to 125 (a
// face without a colour is collected as 128: bytes 129 and 127) none too.
#ifndef KW_CATIA4_ELEMENTS_FACETTED_SOLIDS_H
#define KW_CATIA4_ELEMENTS_FACETTED_SOLIDS_H

#include <cstdint>

#include "catia4/model/xmat.h"

// The point-number form of `cells` cells into a new fsol in *object; 0 or -1
// ("Fsolid xmat expired before all facets defined \n" when the data ends
// before the last facet). Point numbers outside 1 to NP are refused.
int dr_cat_fsol(int32_t model, XmatCell* xmat, int32_t cells, void** object);
// Rewrites the edge form in place into the point-number form (the array
// must be extracted again before it is used for this entity once more),
// then dr_cat_fsol; 0 or -1.
int dr_cat_fsol_edges(int32_t model, XmatCell* xmat, int32_t cells, void** object);

#endif
