// Loose planar faces for the sewing tests (see sew_test_faces.h).
#include "support/sew_test_faces.h"

#include <algorithm>
#include <cmath>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"

namespace {

// The slot is looked up only after the block has grown, since growing may move the slot array. The
// id returned is the slot's index.
int32_t put_entity(gco_block* block, int type, void* object, char usage) {
    if (block->num_ents >= block->max_ents) grow_gco_block(block, 64);
    const int32_t id = block->num_ents++;
    gco_data& slot = block->gco_data[id];
    slot.he_id = id;
    slot.tg_id = 0;
    slot.header = create_entity_header(600, type, 1, 'm', 'y', 'y', usage);
    slot.entity = object;
    return id;
}

}  // namespace

// The parts refer to each other, so the order matters: the plane, then the face that names it,
// then for each loop bare vertices, edges that name the face and the vertices, and last the
// vertices again with their edges. The outer loop must enclose an area and its first two points
// must differ, because both lengths are divisors below.
int32_t append_sew_face(gco_block* block, const SewLoop& outer, const std::vector<SewLoop>& inner,
                        const std::vector<std::pair<int, SewPoint>>& bent) {
    if (block->num_ents == 0) put_entity(block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    double n[3] = {0, 0, 0};
    // Summing over all edges gives a normal even when the first corners lie on one line. The unit
    // square counter-clockwise in xy adds up to (0, 0, 2), twice its area along +z.
    for (size_t k = 0; k < outer.size(); ++k) {
        const SewPoint& a = outer[k];
        const SewPoint& b = outer[(k + 1) % outer.size()];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& x : n) x /= len;
    // In-plane directions: u along the first edge, v = n x u.
    double u[3] = {outer[1][0] - outer[0][0], outer[1][1] - outer[0][1], outer[1][2] - outer[0][2]};
    // Takes the part along the normal out of the first edge, so that u is perpendicular to n even
    // when the points are slightly out of plane.
    const double un = u[0] * n[0] + u[1] * n[1] + u[2] * n[2];
    for (int i = 0; i < 3; ++i) u[i] -= un * n[i];
    const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& x : u) x /= ul;
    const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    const double org[3] = {outer[0][0], outer[0][1], outer[0][2]};
    const double d = n[0] * org[0] + n[1] * org[1] + n[2] * org[2];
    const int32_t surf = put_entity(block, GCO_PLANE, create_plane(2500, n[0], n[1], n[2], d, org, u, v), 'g');

    std::vector<const SewLoop*> loops{&outer};
    for (const SewLoop& l : inner) loops.push_back(&l);
    int total = 0;
    for (const SewLoop* l : loops) total += static_cast<int>(l->size());
    // The face is made with room for the edges of all loops together, and its arrays are filled in
    // below. The pointer stays good while the block grows, because a slot holds only the address
    // of the face.
    gco_face* face = create_face(2100, 0, static_cast<int>(surf), static_cast<int>(loops.size()), total, 1);
    const int32_t face_id = put_entity(block, GCO_FACE, face, 'g');
    int entry = 0;
    for (size_t d = 0; d < loops.size(); ++d) {
        const SewLoop& l = *loops[d];
        const int m = static_cast<int>(l.size());
        face->nedges[d] = m;
        std::vector<int32_t> verts(m), edges(m);
        for (int k = 0; k < m; ++k) {
            const double p[3] = {l[k][0], l[k][1], l[k][2]};
            // The edges do not exist yet, so these vertices carry no edge list. They are made now
            // because the edges need their ids.
            verts[k] = put_entity(block, GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr), 'g');
        }
        for (int k = 0; k < m; ++k) {
            const SewPoint& a = l[k];
            const SewPoint& b = l[(k + 1) % m];
            gco_string* s = nullptr;
            const auto it = std::find_if(bent.begin(), bent.end(), [&](const auto& e) { return e.first == k; });
            // An index in bent counts edges of the outer loop only; the same k in an inner loop
            // stays straight.
            if (d == 0 && it != bent.end()) {
                const double pts[9] = {a[0], a[1], a[2], it->second[0], it->second[1], it->second[2], b[0], b[1], b[2]};
                s = create_string(301, 3, pts, 304);
            } else {
                const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
                s = create_string(303, pts, 304);
            }
            const int32_t curve = put_entity(block, GCO_STRING, s, 'g');
            // One face per edge keeps the faces loose: two faces that touch still have separate
            // edges and vertices there.
            const int32_t faces[1] = {face_id};
            const int32_t ends[2] = {verts[k], verts[(k + 1) % m]};
            edges[k] = put_entity(block, GCO_EDGE, create_edge(2200, static_cast<int>(curve), 1, faces, ends), 'g');
            face->edgeptr[entry + k] = edges[k];
            // The edge was made from point k to point k + 1, the way the loop runs, so it is never
            // reversed.
            face->direction[entry + k] = 1;
        }
        for (int k = 0; k < m; ++k) {
            gco_vertex* vx = static_cast<gco_vertex*>(block->gco_data[verts[k]].entity);
            free_vertex(&vx);
            const double p[3] = {l[k][0], l[k][1], l[k][2]};
            // The edge arriving at the vertex comes first, then the one leaving it. Adding m keeps
            // the index from going negative: with m = 4, vertex 0 gets edges 3 and 0.
            const int32_t list[2] = {edges[(k + m - 1) % m], edges[k]};
            block->gco_data[verts[k]].entity = create_vertex(2300, p, 0, 2, list);
        }
        // Loops lie one after another in edgeptr and direction. After an outer loop of 4 edges,
        // the first inner loop starts at entry 4.
        entry += m;
    }
    return face_id;
}

int32_t append_sew_solid(gco_block* block, const std::vector<int32_t>& faces, int type) {
    const int32_t nfaces[1] = {static_cast<int32_t>(faces.size())};
    const int32_t id = put_entity(block, type, create_bsolid(2400, type == GCO_OPEN_SOLID ? 1 : 0, 1, nfaces,
                                                             faces.data()),
                                  'n');
    // The solid's id is known only now, so the faces and vertices are pointed back to it
    // afterwards. A vertex is reached through both of its edges and simply gets the same id twice.
    for (const int32_t f : faces) {
        gco_face* face = static_cast<gco_face*>(block->gco_data[f].entity);
        face->solid = id;
        int total = 0;
        for (int d = 0; d < face->ndom; ++d) total += face->nedges[d];
        for (int k = 0; k < total; ++k) {
            const gco_edge* e = static_cast<const gco_edge*>(block->gco_data[face->edgeptr[k]].entity);
            for (const int32_t v : e->vertid) static_cast<gco_vertex*>(block->gco_data[v].entity)->solid = id;
        }
    }
    return id;
}

std::vector<int32_t> sew_solid_edges(const gco_block* block, int32_t solid) {
    std::vector<int32_t> out;
    const gco_brep* b = static_cast<const gco_brep*>(block->gco_data[solid].entity);
    int total = 0;
    // The faces of all shells stand one after another in faceid, so one running index over the sum
    // covers them.
    for (int s = 0; s < b->nshells; ++s) total += b->nfaces[s];
    for (int i = 0; i < total; ++i) {
        const gco_face* f = static_cast<const gco_face*>(block->gco_data[b->faceid[i]].entity);
        int n = 0;
        for (int d = 0; d < f->ndom; ++d) n += f->nedges[d];
        // Ids of 0 or less are skipped. An edge shared by several faces is listed once, in the
        // order of first use.
        for (int k = 0; k < n; ++k)
            if (f->edgeptr[k] > 0 && std::find(out.begin(), out.end(), f->edgeptr[k]) == out.end())
                out.push_back(f->edgeptr[k]);
    }
    return out;
}
