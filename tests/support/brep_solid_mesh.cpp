// The triangle mesh of a B-rep solid (see brep_solid_mesh.h).
#include "support/brep_solid_mesh.h"

#include "facet/face_facetting.h"
#include "facet/facet_records.h"
#include "gco/objects/brep_solid.h"

bool facet_brep_solid(gco_data* slots, int32_t solid_id, std::vector<MeshTriangle>* mesh) {
    const gco_brep* solid = static_cast<const gco_brep*>(slots[solid_id].entity);
    const int64_t faces = brep_face_total(solid->nshells, solid->nfaces);
    for (int64_t k = 0; k < faces; ++k) {
        facet_set set{};
        if (facet_face(slots, solid->faceid[k], &set) != 0) return false;
        for (int32_t f = 0; f < set.num_facets; ++f) {
            const int32_t* v = set.facets[f].vertices;
            // A facet with several loops, or with more or fewer than three points, is left out
            // without making the call fail.
            if (set.facets[f].npoly != 1 || v == nullptr || v[0] != 3) continue;
            MeshTriangle t;
            // v[0] holds the point count, so the corners are v[1] to v[3]. Points are stored flat:
            // point 5 has its coordinates at 15, 16 and 17.
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < 3; ++i) t.corner[c][i] = set.points[3 * v[1 + c] + i];
            mesh->push_back(t);
        }
        free_face_facets(&set);
    }
    return true;
}
