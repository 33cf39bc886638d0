// Links of a face edge's (u,v) curve: link 1 the GCO id of its base surface,
// link 2 the GCO id of its 3D curve (0 when the edge has none). Each link is
// kept in the pcurve as a low and a high 16-bit half (gco/objects/pcurve.h);
// everything that finds an edge's surface or curve goes through these two
// functions.
#ifndef KW_CATIA4_BREP_EDGE_LINKS_H
#define KW_CATIA4_BREP_EDGE_LINKS_H

#include <cstdint>

struct gco_pcurve;

// Sets link `which` (1 or 2) to value (a GCO id, 0 to 2^31 - 1): low half
// value modulo 65536, high half value / 65536 when value > 65535, else 0.
// Nothing for a null pcurve, another `which` or a negative value.
void edge_set_links(gco_pcurve* curve, int which, int32_t value);

// Both links: low half read unsigned plus high half x 65536. 0 and 0 for a
// null pcurve.
void edge_get_links(const gco_pcurve* curve, int32_t* link1, int32_t* link2);

#endif
