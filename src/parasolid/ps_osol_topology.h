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
// the counts of the solid's shells and own faces and loops, and the GCO ids
// of the edges and vertices in topology order.
struct ps_osol_topology {
    std::vector<int> tags;
    std::vector<int32_t> face_ids;     // GCO ids of the solid's own faces, in tag order
    std::vector<int32_t> edge_ids;
    std::vector<int32_t> vertex_ids;
    int shells = 0;
    int faces = 0;
    int loops = 0;
    int edges = 0;
    int vertices = 0;
    int extra_faces = 0;   // extra faces made (and pierced)

    int body_tag() const { return tags.empty() ? 0 : tags[0]; }
    // Indexes into tags of the first face, edge and vertex.
    int first_face() const { return 1 + shells; }
    int first_edge() const { return 1 + shells + faces + loops; }
    int first_vertex() const { return first_edge() + edges; }
};

// The topology of the open solid in slot solid (0) of the working block
// work, which gains the extra faces: every closed chain of free edges (edges
// of one face, nface 1) becomes an extra face on the surface of its first
// edge's face, the other way round, added to the first shell; the body is
// made as a sheet and the extra faces are pierced, which opens the holes
// again. Chains that do not close get no extra face. Every id followed is
// checked first: a face that is not a live face with loops, an entry that is
// neither an edge, a null entry nor a vertex loop, an edge whose vertices are
// not vertices, whose nface is not the number of its uses in the solid or
// whose free face is not the face using it refuse the solid with a message.
// 0, or -1 with no body left in the kernel.
int osol_topology_with_extra_faces(gco_block* work, int32_t solid, ps_osol_topology* out);

#endif
