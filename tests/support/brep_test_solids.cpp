// Small B-rep solids for the tests (see brep_test_solids.h).
#include "support/brep_test_solids.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"

namespace {

// Stores object under a new header in slot id (the block already holds it).
void put(gco_block* block, int32_t id, int type, void* object, char usage) {
    // The slot must already be reserved. Its old header and entity pointers are overwritten, not
    // released. Setting he_id to the slot's own id makes it count as live in
    // check_block_references.
    gco_data& slot = block->gco_data[id];
    slot.he_id = id;
    slot.tg_id = 0;
    slot.header = create_entity_header(600, type, 1, 'm', 'y', 'y', usage);
    slot.entity = object;
}

// Reserves n consecutive slots at the end of the block; the first id.
int32_t reserve(gco_block* block, int32_t n) {
    // Grows only when the new slots do not fit: with 5 entities, room for 8 and n = 3, nothing
    // grows and ids 5, 6 and 7 are handed out. They count in num_ents at once, before put fills
    // them.
    if (block->num_ents + n > block->max_ents) grow_gco_block(block, n);
    const int32_t first = block->num_ents;
    block->num_ents += n;
    return first;
}

// The pair (smaller, larger).
std::pair<int, int> ordered(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

}  // namespace

// In an empty block the entity gets id 0, as no filler point is placed first, unlike in the cube
// builders.
int32_t append_test_entity(gco_block* block, int type, void* object, char usage) {
    const int32_t id = reserve(block, 1);
    put(block, id, type, object, usage);
    return id;
}

gco_block make_test_block(int32_t n) {
    gco_block block{};
    block.source_system = 1;
    grow_gco_block(&block, n);
    return block;
}

namespace {

// Loops counter-clockwise seen from outside, as vertex numbers, with the
// outward normal, a point and the (u, v) directions of the face's plane.
struct Side {
    int v[4];
    double n[3], org[3], u[3], w[3];
};
// Corner numbers are bit patterns: bit 0 is x, bit 1 is y and bit 2 is z, as cube_corner reads
// them. In each row u x w equals n; signed_planar_volume takes the normal from the plane's
// directions, so a row that broke this would change the sign of its face's share.
const Side kCubeSides[6] = {
    {{0, 2, 3, 1}, {0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
    {{4, 5, 7, 6}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 1, 5, 4}, {0, -1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
    {{2, 6, 7, 3}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    {{0, 4, 6, 2}, {-1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{1, 3, 7, 5}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
};

// Corner 5 is binary 101, which gives (size, 0, size).
void cube_corner(int k, double size, double p[3]) {
    p[0] = (k & 1) * size;
    p[1] = (k >> 1 & 1) * size;
    p[2] = (k >> 2 & 1) * size;
}

}  // namespace

// Builds a cube whose neighbouring faces share edges and vertices. The entities name each other in
// circles (vertex to edge, edge to face, face back to edge), so all ids are fixed first and the
// objects are made afterwards from those ids.
TestSolid append_test_cube(gco_block* block, double size, int solid_type) {
    const Side* sides = kCubeSides;
    std::vector<std::pair<int, int>> pairs;   // edge k joins vertices pairs[k]
    for (const Side& s : kCubeSides)
        for (int k = 0; k < 4; ++k) {
            // Two faces run along a shared edge in opposite directions; ordering the pair makes
            // both give the same key, so the 24 face sides reduce to 12 edges.
            const std::pair<int, int> p = ordered(s.v[k], s.v[(k + 1) % 4]);
            if (std::find(pairs.begin(), pairs.end(), p) == pairs.end()) pairs.push_back(p);
        }
    // Sorting makes the edge numbers independent of the order of the sides: edge 0 is (0, 1), edge
    // 1 is (0, 2), edge 2 is (0, 4). It must happen before edge_of is used, which returns
    // positions in this list.
    std::sort(pairs.begin(), pairs.end());

    TestSolid out;
    // Id 0 means "none" in the topology fields: slot 0 gets a point.
    if (block->num_ents == 0) put(block, reserve(block, 1), GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    // One block of 45 ids, laid out as 8 vertices, 12 curves, 12 edges, 6 surfaces, 6 faces and
    // the solid. The offsets below are running sums of these counts. In a block that was empty,
    // base is 1 and the solid gets id 45.
    const int32_t base = reserve(block, 8 + 12 + 12 + 6 + 6 + 1);
    for (int k = 0; k < 8; ++k) out.vertices.push_back(base + k);
    for (int k = 0; k < 12; ++k) out.curves.push_back(base + 8 + k);
    for (int k = 0; k < 12; ++k) out.edges.push_back(base + 20 + k);
    for (int k = 0; k < 6; ++k) out.surfaces.push_back(base + 32 + k);
    for (int k = 0; k < 6; ++k) out.faces.push_back(base + 38 + k);
    out.solid = base + 44;

    // The direction does not matter: (3, 1) and (1, 3) both give edge 3. The pair must be a side
    // of the cube, as a missing one would give 12, past the last edge.
    auto edge_of = [&](int a, int b) {
        const auto it = std::find(pairs.begin(), pairs.end(), ordered(a, b));
        return static_cast<int>(it - pairs.begin());
    };

    for (int k = 0; k < 8; ++k) {
        double p[3];
        cube_corner(k, size, p);
        std::vector<int32_t> list;
        // Three edges meet at each corner; corner 0 gets edges 0, 1 and 2.
        for (int e = 0; e < 12; ++e)
            if (pairs[e].first == k || pairs[e].second == k) list.push_back(out.edges[e]);
        put(block, out.vertices[k], GCO_VERTEX,
            create_vertex(2300, p, static_cast<int>(out.solid), static_cast<int>(list.size()), list.data()), 'g');
    }
    for (int e = 0; e < 12; ++e) {
        double p[6];
        cube_corner(pairs[e].first, size, p);
        cube_corner(pairs[e].second, size, p + 3);
        put(block, out.curves[e], GCO_STRING, create_string(303, p, 304), 'g');
        // Two places are enough because each edge of the closed cube lies on exactly two sides.
        // Edge 0, between corners 0 and 1, collects faces 0 and 2.
        int32_t faces[2] = {-1, -1}, n = 0;
        for (int f = 0; f < 6; ++f)
            for (int k = 0; k < 4; ++k)
                if (edge_of(sides[f].v[k], sides[f].v[(k + 1) % 4]) == e) faces[n++] = out.faces[f];
        // The lower corner comes first, the same way the curve runs; the direction signs in the
        // faces depend on this order.
        const int32_t verts[2] = {out.vertices[pairs[e].first], out.vertices[pairs[e].second]};
        put(block, out.edges[e], GCO_EDGE, create_edge(2200, static_cast<int>(out.curves[e]), 2, faces, verts), 'g');
    }
    for (int f = 0; f < 6; ++f) {
        const Side& s = sides[f];
        double org[3];
        for (int i = 0; i < 3; ++i) org[i] = s.org[i] * size;
        // The plane's offset along its normal, taken after org is scaled: 0 for the three sides
        // through the origin and size for the other three.
        const double d = s.n[0] * org[0] + s.n[1] * org[1] + s.n[2] * org[2];
        put(block, out.surfaces[f], GCO_PLANE, create_plane(2500, s.n[0], s.n[1], s.n[2], d, org, s.u, s.w), 'g');
        gco_face* face = create_face(2100, static_cast<int>(out.solid), static_cast<int>(out.surfaces[f]), 1, 4, 1);
        face->nedges[0] = 4;
        for (int k = 0; k < 4; ++k) {
            const int a = s.v[k], b = s.v[(k + 1) % 4];
            face->edgeptr[k] = out.edges[edge_of(a, b)];
            // Positive where the loop runs from the lower corner to the higher one, as the edge
            // does. The loop 0, 2, 3, 1 of the first side gets 1, 1, -1, -1.
            face->direction[k] = a < b ? 1 : -1;
        }
        put(block, out.faces[f], GCO_FACE, face, 'g');
    }
    const int32_t nfaces[1] = {6};
    put(block, out.solid, solid_type, create_bsolid(2400, 1, 1, nfaces, out.faces.data()), 'n');
    return out;
}

// Adds up a pyramid for each face, with its tip at the origin and the face as its base. A cube of
// size 2 at the origin, with outward normals, has three faces at height 0 and three at height 2
// with area 4, so 3 * 2 * 4 / 3 = 8. Reversed faces give a negative result. Anything that is not a
// planar B-rep gives NaN, which compares unequal even to itself, so test for it with isnan.
double signed_planar_volume(const gco_block* block, int32_t solid) {
    const gco_data* slots = block->gco_data;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int32_t type = slot_entity_type(slots, solid);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return nan;
    const gco_brep* b = static_cast<const gco_brep*>(slots[solid].entity);
    int32_t total = 0;
    for (int32_t s = 0; s < b->nshells; ++s) total += b->nfaces[s];
    double volume = 0.0;
    for (int32_t i = 0; i < total; ++i) {
        if (slot_entity_type(slots, b->faceid[i]) != GCO_FACE) return nan;
        const gco_face* f = static_cast<const gco_face*>(slots[b->faceid[i]].entity);
        if (slot_entity_type(slots, f->surfid) != GCO_PLANE) return nan;
        const gco_plane* p = static_cast<const gco_plane*>(slots[f->surfid].entity);
        double n[3] = {p->uvec[1] * p->vvec[2] - p->uvec[2] * p->vvec[1],
                       p->uvec[2] * p->vvec[0] - p->uvec[0] * p->vvec[2],
                       p->uvec[0] * p->vvec[1] - p->uvec[1] * p->vvec[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Parallel or zero plane directions give no normal to measure the height along.
        if (len == 0.0) return nan;
        // Area vector (Newell) summed over the loops, inner loops running the
        // other way; its length is twice the face's area.
        double a[3] = {0.0, 0.0, 0.0};
        const double* q = nullptr;
        int32_t first = 0;
        // first must grow by the count of the loop just read, before d moves on. With nedges {4,
        // 3} the loops cover entries 0 to 3 and 4 to 6.
        for (int32_t d = 0; d < f->ndom; first += f->nedges[d], ++d) {
            std::vector<const double*> loop;
            for (int32_t k = first; k < first + f->nedges[d]; ++k) {
                const int32_t e = f->edgeptr[k];
                // Entries that are not edge ids add no corner.
                if (e <= 0) continue;
                if (slot_entity_type(slots, e) != GCO_EDGE) return nan;
                const gco_edge* edge = static_cast<const gco_edge*>(slots[e].entity);
                // Takes the vertex where this use of the edge starts, so that the corners come in
                // loop order. Only end points are read, so a curved edge counts as its chord.
                const int32_t v = f->direction[k] > 0 ? edge->vertid[0] : edge->vertid[1];
                if (slot_entity_type(slots, v) != GCO_VERTEX) return nan;
                loop.push_back(static_cast<const gco_vertex*>(slots[v].entity)->org);
            }
            for (size_t k = 0; k < loop.size(); ++k) {
                const double* p0 = loop[k];
                const double* p1 = loop[(k + 1) % loop.size()];
                a[0] += p0[1] * p1[2] - p0[2] * p1[1];
                a[1] += p0[2] * p1[0] - p0[0] * p1[2];
                a[2] += p0[0] * p1[1] - p0[1] * p1[0];
            }
            // One corner is enough, as all points of the face's plane have the same height along
            // its normal.
            if (q == nullptr && !loop.empty()) q = loop[0];
        }
        if (q == nullptr) continue;
        const double area = 0.5 * std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        // The distance of the plane from the origin along the unit normal, with dirn turning the
        // sign for a face that points against its surface.
        const double height = (q[0] * n[0] + q[1] * n[1] + q[2] * n[2]) / len * f->dirn;
        volume += height * area / 3.0;
    }
    return volume;
}

// Makes the six sides as separate faces, each with its own 4 edges and 4 vertices, and no solid
// around them. Only the 12 curves are shared, so coincident edges of neighbouring faces can be
// matched by curve or by position but not by id. This adds 72 entities: 12 curves and 10 for each
// side.
TestSolid append_test_cube_faces(gco_block* block, double size) {
    TestSolid out;
    if (block->num_ents == 0) put(block, reserve(block, 1), GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    std::vector<std::pair<int, int>> pairs;
    for (const Side& s : kCubeSides)
        for (int k = 0; k < 4; ++k) {
            const std::pair<int, int> p = ordered(s.v[k], s.v[(k + 1) % 4]);
            if (std::find(pairs.begin(), pairs.end(), p) == pairs.end()) pairs.push_back(p);
        }
    std::sort(pairs.begin(), pairs.end());
    const int32_t first_curve = reserve(block, 12);
    for (int e = 0; e < 12; ++e) {
        double p[6];
        cube_corner(pairs[e].first, size, p);
        cube_corner(pairs[e].second, size, p + 3);
        out.curves.push_back(first_curve + e);
        put(block, first_curve + e, GCO_STRING, create_string(303, p, 304), 'g');
    }
    for (const Side& s : kCubeSides) {
        // surface, face, 4 edges, 4 vertices
        const int32_t base = reserve(block, 10);
        const int32_t surf = base, face_id = base + 1, edge0 = base + 2, vert0 = base + 6;
        double org[3];
        for (int i = 0; i < 3; ++i) org[i] = s.org[i] * size;
        const double d = s.n[0] * org[0] + s.n[1] * org[1] + s.n[2] * org[2];
        put(block, surf, GCO_PLANE, create_plane(2500, s.n[0], s.n[1], s.n[2], d, org, s.u, s.w), 'g');
        gco_face* face = create_face(2100, 0, static_cast<int>(surf), 1, 4, 1);
        face->nedges[0] = 4;
        for (int k = 0; k < 4; ++k) {
            const int a = s.v[k], b = s.v[(k + 1) % 4];
            // The curve's place in the sorted list is also its offset from first_curve, so both
            // faces at a cube edge find the same curve.
            const int c = static_cast<int>(std::find(pairs.begin(), pairs.end(), ordered(a, b)) - pairs.begin());
            // Own vertex k sits at corner a, own vertex k+1 at corner b.
            const int32_t va = vert0 + k, vb = vert0 + (k + 1) % 4;
            // Stored from the lower corner to the higher, like the shared curve, whichever way
            // this loop runs. For the side 0, 2, 3, 1, edge 2 goes from corner 3 to corner 1, so
            // its vertices are own vertex 3, then own vertex 2, with direction -1.
            const int32_t verts[2] = {a < b ? va : vb, a < b ? vb : va};
            const int32_t faces[1] = {face_id};
            put(block, edge0 + k, GCO_EDGE, create_edge(2200, static_cast<int>(first_curve + c), 1, faces, verts), 'g');
            face->edgeptr[k] = edge0 + k;
            face->direction[k] = a < b ? 1 : -1;
            out.edges.push_back(edge0 + k);
        }
        for (int k = 0; k < 4; ++k) {
            double p[3];
            cube_corner(s.v[k], size, p);
            // The edge that arrives at corner k and the one that leaves it. Adding 3 modulo 4
            // steps back by one without going negative: corner 0 gets edges 3 and 0.
            const int32_t list[2] = {edge0 + (k + 3) % 4, edge0 + k};
            put(block, vert0 + k, GCO_VERTEX, create_vertex(2300, p, -1, 2, list), 'g');
            out.vertices.push_back(vert0 + k);
        }
        put(block, face_id, GCO_FACE, face, 'g');
        out.surfaces.push_back(surf);
        out.faces.push_back(face_id);
    }
    return out;
}
