// The topology of an open solid as one kernel body: every hole (a chain of
// edges that bound one face only) is closed with an extra face, so that
// CRTOBY gets a closed topology, and the extra faces are pierced again.
#ifndef KW_PARASOLID_PS_OSOL_TOPOLOGY_H
#define KW_PARASOLID_PS_OSOL_TOPOLOGY_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// What the topology gives the body builder: the topology tags (body, shells,
// faces, loops, edges, vertices, the extra faces and their loops removed),
// the counts of the solid's own faces and loops, and the GCO ids of the
// edges and vertices in topology order.
struct ps_osol_topology {
    std::vector<int> tags;
    std::vector<int32_t> edge_ids;
    std::vector<int32_t> vertex_ids;
    int faces = 0;
    int loops = 0;
    int edges = 0;
    int vertices = 0;
};

// The topology of the open solid in slot solid (0) of the working block
// work, which gains the extra faces. 0, or -1 with no body left.
int osol_topology_with_extra_faces(gco_block* work, int32_t solid, ps_osol_topology* out);

#endif
