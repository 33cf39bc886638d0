// Planar test faces for the face checks (see face_check_faces.h).
#include "support/face_check_faces.h"

#include <cmath>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"

// The face is appended first because each edge names its id. Vertices come next, without edges,
// then curves and edges loop by loop; only then are the edges at each vertex known, so the
// vertices are made a second time at the end.
TestPlanarFace append_planar_test_face(gco_block* block, const std::vector<std::array<double, 2>>& points,
                                       const std::vector<std::vector<int>>& loops, bool uv_curves) {
    TestPlanarFace out;
    // Filling slot 0 of an empty block keeps every id of the fixture above 0.
    if (block->num_ents == 0) append_test_entity(block, GCO_POINT, create_point(-1), 'n');
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, w[3] = {0, 1, 0};
    out.surface = append_test_entity(block, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, w));
    int total = 0;
    for (const auto& l : loops) total += static_cast<int>(l.size());
    gco_face* face = create_face(2100, 0, static_cast<int>(out.surface), static_cast<int>(loops.size()), total, 1);
    out.face = append_test_entity(block, GCO_FACE, face);
    std::vector<std::vector<int32_t>> vertex_edges(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double p[3] = {points[i][0], points[i][1], 0.0};
        out.vertices.push_back(append_test_entity(block, GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr)));
    }
    // e runs on across loops because the face's arrays are flat: with loops of 4 and 3 points the
    // second loop fills entries 4 to 6.
    int e = 0;
    for (std::size_t d = 0; d < loops.size(); ++d) {
        const auto& l = loops[d];
        face->nedges[d] = static_cast<int32_t>(l.size());
        for (std::size_t i = 0; i < l.size(); ++i) {
            // The modulo closes the loop: for points 0, 1, 2 the last edge runs from 2 to 0. A
            // loop of one point gives an edge from that point to itself.
            const int a = l[i], b = l[(i + 1) % l.size()];
            const double pts[6] = {points[a][0], points[a][1], 0.0, points[b][0], points[b][1], 0.0};
            const int32_t curve = append_test_entity(block, GCO_STRING, create_string(303, pts, 304));
            const int32_t faces[1] = {out.face};
            const int32_t verts[2] = {out.vertices[a], out.vertices[b]};
            const int32_t edge = append_test_entity(block, GCO_EDGE, create_edge(2200, static_cast<int>(curve), 1, faces, verts));
            out.edges.push_back(edge);
            out.curves.push_back(curve);
            vertex_edges[a].push_back(edge);
            // An edge that starts and ends at the same vertex is listed there once.
            if (b != a) vertex_edges[b].push_back(edge);
            face->edgeptr[e] = edge;
            face->direction[e] = 1;
            // The plane has its origin at zero and its axes along x and y, so the point
            // coordinates serve directly as u and v.
            if (uv_curves) face->curvelist[e] = create_uv_line(points[a][0], points[a][1], points[b][0], points[b][1], nullptr);
            ++e;
        }
    }
    // The vertices list their edges (the block may have moved as it grew).
    for (std::size_t i = 0; i < points.size(); ++i) {
        auto* v = static_cast<gco_vertex*>(block->gco_data[out.vertices[i]].entity);
        const double p[3] = {v->org[0], v->org[1], v->org[2]};
        // A point used twice in a loop collects four edges, and a point in no loop gets an empty
        // list. The new vertex goes into the same slot, so the ids held by the edges stay valid.
        gco_vertex* made = create_vertex(2300, p, 0, static_cast<int>(vertex_edges[i].size()), vertex_edges[i].data());
        void* old = v;
        block->gco_data[out.vertices[i]].entity = made;
        gco_vertex* holder = static_cast<gco_vertex*>(old);
        free_vertex(&holder);
    }
    return out;
}

// The edge refers to its curve by id, so exchanging the object in the slot bends the edge without
// touching it. The face's (u, v) line for the entry stays straight.
bool bend_planar_test_face_edge(gco_block* block, const TestPlanarFace& f, std::size_t k,
                                const std::array<double, 2>& a, const std::array<double, 2>& b, double bulge) {
    gco_data& slot = block->gco_data[f.curves[k]];
    // The cast is unchecked: the entry must still have its string, so each entry can be bent only
    // once.
    auto* old = static_cast<gco_string*>(slot.entity);
    free_string(&old);
    const double zero[3] = {0, 0, 0};
    gco_pcurve* made = nullptr;
    if (bulge == 0.0) {
        const double pts[8] = {a[0], a[1], 0, 1, b[0], b[1], 0, 1};
        // The knot count is points + degree - 1: 2 for this line and 6 for the cubic below. Each
        // point takes four numbers, the last being its weight 1.
        const double knots[2] = {0.0, 2.5};
        made = create_pcurve(702, 1, 2, pts, knots, zero, 0, nullptr, 0, 0, 0, 0, 0);
    } else {
        const double dx = b[0] - a[0], dy = b[1] - a[1];
        const double len = std::sqrt(dx * dx + dy * dy);
        // This is the chord turned a quarter left and scaled to bulge, so a and b must differ.
        // From (0, 0) to (3, 0) with bulge 0.5 the inner points are (1, 0.5) and (2, 0.5), and the
        // curve's middle stands 0.375 off the chord.
        const double ox = -bulge * dy / len, oy = bulge * dx / len;
        const double pts[16] = {a[0], a[1], 0, 1, a[0] + dx / 3 + ox, a[1] + dy / 3 + oy, 0, 1,
                                a[0] + 2 * dx / 3 + ox, a[1] + 2 * dy / 3 + oy, 0, 1, b[0], b[1], 0, 1};
        const double knots[6] = {0, 0, 0, 1, 1, 1};
        made = create_pcurve(702, 3, 4, pts, knots, zero, 0, nullptr, 0, 0, 0, 0, 0);
    }
    if (!made) return false;
    slot.entity = made;
    // The entity pointer carries no type of its own, so the type in the header has to change
    // together with the object.
    slot.header->entity_type = GCO_PCURVE;
    return true;
}
