/*
 * Joins two appended test cubes into one solid in place. The inner cube's vertices, curve points
 * and planes must all shift by the same offset, or its faces would no longer lie on their
 * geometry. Its vertices and faces are then pointed at the outer solid's slot, and that slot gets
 * a new B-rep object listing the faces of both cubes.
 */
#include "support/hollow_test_box.h"

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"

#include <utility>
#include <vector>

TestSolid append_hollow_test_box(gco_block* block, double outer, double inner, double offset) {
    TestSolid out = append_test_cube(block, outer, GCO_BREP);
    const TestSolid in = append_test_cube(block, inner, GCO_BREP);
    gco_data* slots = block->gco_data;
    for (int32_t v : in.vertices) {
        auto* vertex = static_cast<gco_vertex*>(slots[v].entity);
        for (double& x : vertex->org) x += offset;
        vertex->solid = out.solid;
    }
    for (int32_t c : in.curves) {
        auto* string = static_cast<gco_string*>(slots[c].entity);
        for (int s = 0; s < string->num_sections; ++s)
            for (int k = 0; k < 3 * string->sections[s].num_points; ++k) string->sections[s].points[k] += offset;
    }
    for (int32_t p : in.surfaces) {
        auto* plane = static_cast<gco_plane*>(slots[p].entity);
        for (double& x : plane->org) x += offset;
        // d follows from the plane equation a*x + b*y + c*z + d = 0, so it is taken after org has
        // moved: normal (0, 0, 1) with org z at 10 gives d = -10.
        plane->d = -(plane->a * plane->org[0] + plane->b * plane->org[1] + plane->c * plane->org[2]);
    }
    for (int32_t f : in.faces) {
        auto* face = static_cast<gco_face*>(slots[f].entity);
        face->solid = out.solid;
    }
    slots[in.solid].he_id = -1;

    std::vector<int32_t> faces = out.faces;
    faces.insert(faces.end(), in.faces.begin(), in.faces.end());
    // These lengths cut the joined face list into shells, so their order must match the order of
    // the ids in faces, outer cube first.
    const int32_t nfaces[2] = {static_cast<int32_t>(out.faces.size()), static_cast<int32_t>(in.faces.size())};
    gco_brep* hollow = create_bsolid(2400, 1, 2, nfaces, faces.data());
    gco_brep* old = static_cast<gco_brep*>(slots[out.solid].entity);
    free_bsolid(&old);
    slots[out.solid].entity = hollow;
    out.faces = faces;
    out.surfaces.insert(out.surfaces.end(), in.surfaces.begin(), in.surfaces.end());
    out.edges.insert(out.edges.end(), in.edges.begin(), in.edges.end());
    out.curves.insert(out.curves.end(), in.curves.begin(), in.curves.end());
    out.vertices.insert(out.vertices.end(), in.vertices.begin(), in.vertices.end());
    return out;
}
