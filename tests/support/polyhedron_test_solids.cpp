// Plane-faced test solids from corner lists (see polyhedron_test_solids.h).
#include "support/polyhedron_test_solids.h"

#include <cmath>
#include <cstdlib>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"

namespace {

// out must not be a or b, since its components are written while the inputs are still being read.
void poly_cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double poly_length(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

}  // namespace

std::vector<PolyPoint> unit_cube_corners() {
    std::vector<PolyPoint> out;
    // Bit 0 of k is x, bit 1 is y and bit 2 is z: corner 6 (binary 110) lies at (0, 1, 1).
    for (int k = 0; k < 8; ++k) out.push_back({double(k & 1), double(k >> 1 & 1), double(k >> 2 & 1)});
    return out;
}

// On the unit cube the corners 0, 2, 3, 1 give {2, 6, -4, -1}: edges 0-2 and 2-3 along their
// strings, 1-3 and 0-1 against them. Edges already taken are not excluded, so the corners a, b of
// a two-edge face give the same edge twice; such a loop has to be written by hand or joined from
// calls with different skip lists.
std::vector<int> poly_loop(const std::vector<PolyEdge>& edges, const std::vector<int>& corners,
                           const std::vector<int>& skip) {
    std::vector<int> out;
    for (size_t k = 0; k < corners.size(); ++k) {
        const int a = corners[k], b = corners[(k + 1) % corners.size()];
        int use = 0;
        for (size_t e = 0; e < edges.size() && use == 0; ++e) {
            bool skipped = false;
            for (const int s : skip) skipped = skipped || s == static_cast<int>(e);
            if (skipped) continue;
            if (edges[e].a == a && edges[e].b == b)
                use = static_cast<int>(e) + 1;
            else if (edges[e].a == b && edges[e].b == a)
                use = -(static_cast<int>(e) + 1);
        }
        // A 0 marks a step without an edge. It must not reach append_test_polyhedron, which uses
        // abs(use) - 1 as an index.
        out.push_back(use);
    }
    return out;
}

std::vector<std::vector<int>> unit_cube_face_corners() {
    // Neighbouring faces run through their common edge in opposite directions, as in a closed
    // shell: the bottom goes from 1 to 0 and the face y = 0 from 0 to 1.
    return {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
}

std::vector<PolyEdge> unit_cube_edges() {
    std::vector<PolyEdge> out;
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b) {
            const int diff = a ^ b;
            // Two corners share an edge when their numbers differ in exactly one bit. 3 and 5
            // differ by 6, a face diagonal, and are left out.
            if (diff == 1 || diff == 2 || diff == 4) out.push_back({a, b, {}});
        }
    return out;
}

int count_live_entities(const gco_block& block, int type) {
    int n = 0;
    for (int32_t id = 0; id < block.num_ents; ++id)
        if (slot_entity_type(block.gco_data, id) == type) ++n;
    return n;
}

// Each loop needs at least one edge, and every number in it must lie within 1 to the edge count in
// size; neither is checked. The entities refer to each other in both directions, so all ids are
// worked out first and the entities are then appended in that same order.
TestSolid append_test_polyhedron(gco_block* block, const std::vector<PolyPoint>& points,
                                 const std::vector<PolyEdge>& edges, const std::vector<std::vector<int>>& loops,
                                 int solid_type) {
    TestSolid out;
    // This has to come before base is read, because it moves the first free slot from 0 to 1.
    if (block->num_ents == 0) append_test_entity(block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    // Ids are known before the objects are made: vertices, curves, edges,
    // surfaces, faces, then the solid.
    const int32_t nv = static_cast<int32_t>(points.size()), ne = static_cast<int32_t>(edges.size());
    const int32_t nf = static_cast<int32_t>(loops.size());
    // The ids hold only if each append takes the next slot. A cube in an empty block gets vertices
    // 1 to 8, curves 9 to 20, edges 21 to 32, surfaces 33 to 38, faces 39 to 44 and solid 45.
    const int32_t base = block->num_ents;
    for (int32_t k = 0; k < nv; ++k) out.vertices.push_back(base + k);
    for (int32_t k = 0; k < ne; ++k) out.curves.push_back(base + nv + k);
    for (int32_t k = 0; k < ne; ++k) out.edges.push_back(base + nv + ne + k);
    for (int32_t k = 0; k < nf; ++k) out.surfaces.push_back(base + nv + 2 * ne + k);
    for (int32_t k = 0; k < nf; ++k) out.faces.push_back(base + nv + 2 * ne + nf + k);
    out.solid = base + nv + 2 * ne + 2 * nf;

    for (int32_t k = 0; k < nv; ++k) {
        std::vector<int32_t> list;
        for (int32_t e = 0; e < ne; ++e) {
            if (edges[e].a == k) list.push_back(out.edges[e]);
            // A closed edge has the same corner at both ends and is listed once.
            if (edges[e].b == k && edges[e].a != k) list.push_back(out.edges[e]);
        }
        append_test_entity(block, GCO_VERTEX,
                           create_vertex(2300, points[k].data(), static_cast<int>(out.solid),
                                         static_cast<int>(list.size()), list.data()));
    }
    for (int32_t e = 0; e < ne; ++e) {
        std::vector<double> p(points[edges[e].a].begin(), points[edges[e].a].end());
        for (const PolyPoint& q : edges[e].inner) p.insert(p.end(), q.begin(), q.end());
        p.insert(p.end(), points[edges[e].b].begin(), points[edges[e].b].end());
        append_test_entity(block, GCO_STRING, create_string(301, static_cast<int>(p.size() / 3), p.data(), 304));
    }
    for (int32_t e = 0; e < ne; ++e) {
        int32_t faces[2] = {-1, -1}, n = 0;
        for (int32_t f = 0; f < nf; ++f)
            for (const int use : loops[f])
                if (std::abs(use) - 1 == e && n < 2) faces[n++] = out.faces[f];
        const int32_t verts[2] = {out.vertices[edges[e].a], out.vertices[edges[e].b]};
        append_test_entity(block, GCO_EDGE, create_edge(2200, static_cast<int>(out.curves[e]), n, faces, verts));
    }
    for (int32_t f = 0; f < nf; ++f) {
        // The loop's corners: the start of each use.
        std::vector<const double*> corners;
        for (const int use : loops[f]) {
            const PolyEdge& edge = edges[std::abs(use) - 1];
            corners.push_back(points[use > 0 ? edge.a : edge.b].data());
        }
        // Newell's sum gives a vector along the normal with twice the enclosed area as its length:
        // 2 for a unit square. It sees the corners only, not the inner points, so a two-edge loop
        // cancels to zero however its strings bulge.
        double n[3] = {0, 0, 0};
        for (size_t k = 0; k < corners.size(); ++k) {
            const double* p = corners[k];
            const double* q = corners[(k + 1) % corners.size()];
            n[0] += (p[1] - q[1]) * (p[2] + q[2]);
            n[1] += (p[2] - q[2]) * (p[0] + q[0]);
            n[2] += (p[0] - q[0]) * (p[1] + q[1]);
        }
        const PolyEdge& first = edges[std::abs(loops[f][0]) - 1];
        double u[3];
        // The plane's u direction follows the first edge from a to b, even when the loop uses it
        // backwards. A closed edge has no such direction, so its first inner point is taken.
        for (int i = 0; i < 3; ++i) u[i] = points[first.b][i] - points[first.a][i];
        if (poly_length(u) < 1e-12 && !first.inner.empty())
            for (int i = 0; i < 3; ++i) u[i] = first.inner[0][i] - points[first.a][i];
        if (poly_length(n) < 1e-12) {
            // Crossing u with an axis nearly parallel to it would give almost nothing, so y
            // replaces x when u runs mostly along x: u = (2, 0, 0) gives n = (0, 0, 2).
            const double axis[3] = {std::fabs(u[0]) < 0.9 * poly_length(u) ? 1.0 : 0.0,
                                    std::fabs(u[0]) < 0.9 * poly_length(u) ? 0.0 : 1.0, 0.0};
            poly_cross(u, axis, n);
        }
        const double ln = poly_length(n);
        // Reached when u has no length either, as for a closed edge without inner points; +z then
        // avoids a division by zero.
        if (ln < 1e-12) {
            n[0] = n[1] = 0.0;
            n[2] = 1.0;
        } else {
            for (double& c : n) c /= ln;
        }
        double w[3];
        poly_cross(n, u, w);
        const double* org = corners[0];
        // d is taken at the first corner after n is normalised, so n . x = d holds there: the top
        // of the unit cube gets d = 1.
        const double d = n[0] * org[0] + n[1] * org[1] + n[2] * org[2];
        append_test_entity(block, GCO_PLANE, create_plane(2500, n[0], n[1], n[2], d, org, u, w));
    }
    for (int32_t f = 0; f < nf; ++f) {
        const int uses = static_cast<int>(loops[f].size());
        gco_face* face = create_face(2100, static_cast<int>(out.solid), static_cast<int>(out.surfaces[f]), 1, uses, 1);
        face->nedges[0] = uses;
        for (int k = 0; k < uses; ++k) {
            // The sign of a loop number goes into direction and its size into the edge id, so -4
            // becomes out.edges[3] with direction -1.
            face->edgeptr[k] = out.edges[std::abs(loops[f][k]) - 1];
            face->direction[k] = loops[f][k] > 0 ? 1 : -1;
        }
        append_test_entity(block, GCO_FACE, face);
    }
    const int32_t nfaces[1] = {nf};
    // The solid goes last, into the slot whose id the vertices and faces already carry.
    append_test_entity(block, solid_type, create_bsolid(2400, 1, 1, nfaces, out.faces.data()), 'n');
    return out;
}
