// Checked access to the topology objects of a block for the sewing, the
// shrink wrap and the fix phase: every id read from an object is looked up
// through these before it is followed, so that a damaged face list or edge
// never reads past the block or casts an object of another type.
#ifndef KW_POSTREAD_SEWING_SUPPORT_H
#define KW_POSTREAD_SEWING_SUPPORT_H

#include <cstdint>
#include <vector>

#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"

inline gco_edge* sew_edge(const gco_block* block, int32_t id) {
    return live_block_object<gco_edge>(block, id, GCO_EDGE);
}
inline gco_face* sew_face(const gco_block* block, int32_t id) {
    return live_block_object<gco_face>(block, id, GCO_FACE);
}
inline gco_vertex* sew_vertex(const gco_block* block, int32_t id) {
    return live_block_object<gco_vertex>(block, id, GCO_VERTEX);
}
// The object of a live B-rep or open solid, else null.
inline gco_brep* sew_solid(const gco_block* block, int32_t id) {
    const int type = block ? live_type(block->gco_data, block->num_ents, id) : 0;
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return nullptr;
    return static_cast<gco_brep*>(block->gco_data[id].entity);
}
// The type of a live curve slot (conic, string, pcurve or comp_crv) with an
// object, else 0.
inline int sew_curve_type(const gco_block* block, int32_t id) {
    const int type = block ? live_type(block->gco_data, block->num_ents, id) : 0;
    if (type != GCO_CONIC && type != GCO_STRING && type != GCO_PCURVE && type != GCO_COMP_CRV) return 0;
    return block->gco_data[id].entity ? type : 0;
}

// The loop entries of a face in a vector (empty when its loop data cannot be
// read), and the first entry of each loop with the end past the last one.
struct FaceLoops {
    std::vector<int32_t> first;   // first entry of loop d, size ndom + 1 (last: the total)
    bool ok = false;
};
inline FaceLoops face_loops(const gco_face* face) {
    FaceLoops out;
    if (!face || face->ndom < 0 || (face->ndom > 0 && !face->nedges)) return out;
    int64_t total = 0;
    out.first.push_back(0);
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 0) return FaceLoops{};
        total += face->nedges[d];
        if (total > (1 << 30)) return FaceLoops{};
        out.first.push_back(static_cast<int32_t>(total));
    }
    if (total > 0 && (!face->edgeptr || !face->direction)) return FaceLoops{};
    out.ok = true;
    return out;
}

// The face ids of all shells of a solid (empty when its counts are unusable).
inline std::vector<int32_t> solid_face_ids(const gco_brep* solid) {
    std::vector<int32_t> out;
    if (!solid) return out;
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    if (total <= 0 || !solid->faceid) return out;
    out.assign(solid->faceid, solid->faceid + total);
    return out;
}

#endif
