// Boundary measure of a face (see face_boundary_measure.h).
#include "repair/face_boundary_measure.h"

#include "geometry/loop_area.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"

int face_boundary_measure(gco_data* entities, int32_t count, int32_t index, double* value) {
    if (!entities || !value || index < 0 || index >= count || slot_entity_type(entities, index) != GCO_FACE) return -1;
    const gco_face* face = static_cast<const gco_face*>(entities[index].entity);
    if (face->ndom <= 0 || !face->nedges || !face->curvelist) return -1;
    int64_t uses = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 0) return -1;
        uses += face->nedges[d];
    }
    double total = 0.0;
    bool any = false;
    for (int64_t i = 0; i < uses; ++i) {
        gco_pcurve* curve = face->curvelist[i];
        if (!curve) continue;
        double term = 0.0;
        if (pcurve_loop_area(curve, &term) != 0) return -1;
        total += term;
        any = true;
    }
    if (!any) return -1;
    *value = total;
    return 0;
}
