// Our side of the benchmarks that facet primitive solids beside Open
// CASCADE: what the JT writer does under tess_output with a primitive's
// B-rep entity block (facet_face on every face of every solid in the block),
// and the figures of the mesh that gives: triangles, area, the largest chord
// error measured against a prepared copy of each face, and the closure and
// volume of the whole mesh.
#ifndef KW_BENCH_BLOCK_MESH_FIGURES_H
#define KW_BENCH_BLOCK_MESH_FIGURES_H

#include <string>
#include <vector>

#include "occt_mesh_figures.h"
#include "facet/face_facetting.h"
#include "facet/facet_records.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "primitives/brep_entity_block.h"
#include "support/facet_test_faces.h"
#include "support/triangle_mesh_check.h"

// Every face of every B-rep solid of a block, in the order of the solids'
// face lists.
inline std::vector<int32_t> block_solid_faces(const gco_data* block, int32_t count) {
    std::vector<int32_t> faces;
    for (int32_t i = 0; i < count; ++i) {
        if (slot_entity_type(block, i) != GCO_BREP) continue;
        const gco_brep* solid = static_cast<const gco_brep*>(block[i].entity);
        int32_t total = 0;
        for (int32_t s = 0; s < solid->nshells; ++s) total += solid->nfaces[s];
        faces.insert(faces.end(), solid->faceid, solid->faceid + total);
    }
    return faces;
}

// Facets every solid face of the block; the face sets go to sets when given
// (released otherwise). The number of faces that gave no facets.
inline int facet_block_faces(gco_data* block, int32_t count, std::vector<facet_set>* sets) {
    int failed = 0;
    for (const int32_t face : block_solid_faces(block, count)) {
        facet_set s{};
        if (facet_face(block, face, &s) != 0 || s.num_facets == 0) ++failed;
        if (sets)
            sets->push_back(s);
        else
            free_face_facets(&s);
    }
    return failed;
}

struct OurFigures {
    MeshFigures figures;
    MeshCheck mesh;
};

// The figures of a block's face sets facetted at chord tolerance tol (sets
// in the order of block_solid_faces); figures.why says what went wrong.
inline OurFigures measure_block_mesh(gco_data* block, int32_t count, const std::vector<facet_set>& sets, double tol) {
    OurFigures out;
    const gco_block view{block, count, count, 0xffffffffu};
    const std::vector<int32_t> faces = block_solid_faces(block, count);
    std::vector<MeshTriangle> triangles;
    for (size_t f = 0; f < sets.size() && f < faces.size(); ++f) {
        PreparedTestFace face;
        std::string why;
        if (face.prepare(view, faces[f], &why) != 0) {
            out.figures.why = "prepared copy: " + why;
            return out;
        }
        const facet_set& s = sets[f];
        auto distance = [&](const double P[3], const double uv[2]) { return face.distance(P, uv, tol); };
        for (int r = 0; r < s.num_facets; ++r) {
            const int32_t* t = s.facets[r].vertices + 1;
            const double* p[3] = {&s.points[3 * t[0]], &s.points[3 * t[1]], &s.points[3 * t[2]]};
            const double* q[3] = {&s.uv[2 * t[0]], &s.uv[2 * t[1]], &s.uv[2 * t[2]]};
            measure_triangle(p, q, distance, &out.figures);
            MeshTriangle m;
            for (int c = 0; c < 3; ++c)
                for (int a = 0; a < 3; ++a) m.corner[c][a] = p[c][a];
            triangles.push_back(m);
        }
    }
    out.mesh = check_triangle_mesh(triangles, 1e-6);
    out.figures.ok = out.figures.triangles > 0;
    return out;
}

#endif
