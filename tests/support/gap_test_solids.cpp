// Solids for the tolerance analysis tests (see gap_test_solids.h).
#include "support/gap_test_solids.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"

namespace {

// Builders that predict ids from num_ents call this first, since the point added to an empty block
// would shift those ids by one.
void ensure_slot_zero(gco_block* block) {
    if (block->num_ents == 0) append_test_entity(block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
}

int32_t add_vertex(gco_block* block, const double* p, const std::vector<int32_t>& edges) {
    return append_test_entity(block, GCO_VERTEX,
                              create_vertex(2300, p, 0, static_cast<int>(edges.size()), edges.data()));
}

// A face of one loop on the surface; entries and senses as given.
int32_t add_face(gco_block* block, int32_t surface, const std::vector<int32_t>& entries, const std::vector<int32_t>& senses) {
    gco_face* face = create_face(2100, 0, static_cast<int>(surface), 1, static_cast<int>(entries.size()), 1);
    face->nedges[0] = static_cast<int32_t>(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        face->edgeptr[k] = entries[k];
        face->direction[k] = senses[k];
    }
    return append_test_entity(block, GCO_FACE, face);
}

// The solid of the faces; faces and vertices name it.
int32_t add_solid(gco_block* block, TestSolid* out, int solid_type) {
    // Has to run last: the solid needs the face ids, and its own id is known only once it is
    // appended, so the back references in faces and vertices are patched afterwards. There is one
    // shell, hence an array of one face count.
    const int32_t nfaces[1] = {static_cast<int32_t>(out->faces.size())};
    out->solid = append_test_entity(block, solid_type, create_bsolid(2400, 1, 1, nfaces, out->faces.data()), 'n');
    for (int32_t f : out->faces) object<gco_face>(*block, f)->solid = out->solid;
    for (int32_t v : out->vertices) object<gco_vertex>(*block, v)->solid = out->solid;
    return out->solid;
}

}  // namespace

int32_t append_gap_psurface(gco_block* block, int udegree, int vdegree, int ncols, int nrows,
                            const std::vector<GapPoint>& points) {
    ensure_slot_zero(block);
    std::vector<double> xyzw;
    for (const GapPoint& p : points) xyzw.insert(xyzw.end(), {p[0], p[1], p[2], 1.0});
    return append_test_entity(block, GCO_PSURFACE,
                              create_psurface(800, udegree, vdegree, ncols, nrows, xyzw.data(), 0.0));
}

int32_t append_gap_plane(gco_block* block, const GapPoint& org, const GapPoint& u, const GapPoint& v) {
    ensure_slot_zero(block);
    // The cross product is not normalised, so u and v must be unit and perpendicular. u = (1, 0,
    // 0) and v = (0, 1, 0) through (0, 0, 5) give n = (0, 0, 1) and d = 5; swapping u and v turns
    // the plane over.
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double d = n[0] * org[0] + n[1] * org[1] + n[2] * org[2];
    return append_test_entity(block, GCO_PLANE, create_plane(2500, n[0], n[1], n[2], d, org.data(), u.data(), v.data()));
}

int32_t append_gap_line(gco_block* block, const GapPoint& a, const GapPoint& b) {
    ensure_slot_zero(block);
    const double p[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    return append_test_entity(block, GCO_STRING, create_string(303, p, 304));
}

// Vertices, edge and faces name one another, so the vertices get a predicted edge id, and the face
// ids are written into the edge once the faces exist. A closed curve still gets two vertices, both
// at the same place.
TestSolid append_edge_solid(gco_block* block, int32_t surface_a, int32_t surface_b, int32_t curve, int solid_type) {
    ensure_slot_zero(block);
    TestSolid out;
    double ends[6] = {0, 0, 0, 0, 0, 0};
    gco_curve_end_points(block->gco_data, curve, ends);
    // Each vertex lists the edge once per face, so that it has as many
    // curves as surfaces meet there.
    const int32_t edge_id = block->num_ents + 2;   // after the two vertices
    // With 10 entities in the block the vertices take ids 10 and 11 and the edge 12, so nothing
    // else may be appended before the edge.
    const std::vector<int32_t> list(surface_b >= 0 ? 2 : 1, edge_id);
    out.vertices.push_back(add_vertex(block, ends, list));
    out.vertices.push_back(add_vertex(block, ends + 3, list));
    const int32_t faces[2] = {-1, -1}, verts[2] = {out.vertices[0], out.vertices[1]};
    const int32_t edge = append_test_entity(block, GCO_EDGE,
                                            create_edge(2200, static_cast<int>(curve), surface_b >= 0 ? 2 : 1, faces, verts));
    out.edges.push_back(edge);
    out.curves.push_back(curve);
    auto* e = object<gco_edge>(*block, edge);
    out.faces.push_back(add_face(block, surface_a, {edge}, {1}));
    out.surfaces.push_back(surface_a);
    e->faceid[0] = out.faces[0];
    if (surface_b >= 0) {
        out.faces.push_back(add_face(block, surface_b, {edge}, {-1}));
        out.surfaces.push_back(surface_b);
        e->faceid[1] = out.faces[1];
    }
    add_solid(block, &out, solid_type);
    return out;
}

// Relies on edges[e] lying on the string curves[e], whose first point belongs to vertid[0] and
// whose last belongs to vertid[1]. The surfaces keep their place, so an offset out of a face's
// plane opens a gap there.
void move_cube_corner(gco_block* block, const TestSolid& cube, int k, const GapPoint& offset) {
    auto* vertex = object<gco_vertex>(*block, cube.vertices[k]);
    for (int c = 0; c < 3; ++c) vertex->org[c] += offset[c];
    for (size_t e = 0; e < cube.edges.size(); ++e) {
        const auto* edge = object<gco_edge>(*block, cube.edges[e]);
        auto* s = object<gco_string>(*block, cube.curves[e]);
        for (int end = 0; end < 2; ++end)
            if (edge->vertid[end] == cube.vertices[k]) {
                double* p = s->sections[0].points + 3 * (end == 0 ? 0 : s->sections[0].num_points - 1);
                // The string end is set to the vertex's new position rather than shifted by the
                // offset, so the two agree exactly.
                for (int c = 0; c < 3; ++c) p[c] = vertex->org[c];
            }
    }
}

TestSolid append_psurface_cylinder(gco_block* block, double r, double h) {
    ensure_slot_zero(block);
    TestSolid out;
    const double w = std::sqrt(0.5);
    // Columns are x, y and weight. Each quarter arc has its middle point at a corner of the
    // enclosing square: halfway through the first, x and y are (0.25 + 0.5 w) r / (0.5 + 0.5 w) =
    // 0.7071 r, which is on the circle. The first point is repeated as the last to close the ring.
    const double ring[9][3] = {{r, 0, 1}, {r, r, w}, {0, r, 1}, {-r, r, w}, {-r, 0, 1},
                               {-r, -r, w}, {0, -r, 1}, {r, -r, w}, {r, 0, 1}};
    std::vector<double> points;
    for (int row = 0; row < 2; ++row)
        for (const auto& p : ring) points.insert(points.end(), {p[0], p[1], row * h, p[2]});
    // A knot list has control points + degree - 1 values: 9 + 2 - 1 = 10 in u and 2 + 1 - 1 = 2 in
    // v. The doubled inner knots mark where the quarter arcs join.
    const double uknots[10] = {0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1}, vknots[2] = {0, 1};
    const double origin[3] = {0, 0, 0};
    const int32_t side = append_test_entity(
        block, GCO_PSURFACE, create_psurface(802, 2, 1, 9, 2, points.data(), 0.0, uknots, vknots, origin, 0, 1, 1, 1, 0, 0, 0));
    const int32_t bottom = append_gap_plane(block, {0, 0, 0}, {1, 0, 0}, {0, -1, 0});   // normal -z
    const int32_t top = append_gap_plane(block, {0, 0, h}, {1, 0, 0}, {0, 1, 0});       // normal +z
    const double pi = std::acos(-1.0), frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double c0[3] = {0, 0, 0}, c1[3] = {0, 0, h};
    const int32_t low = append_test_entity(block, GCO_CONIC, create_conic(200, c0, r, 0.0, 2 * pi, frame));
    const int32_t high = append_test_entity(block, GCO_CONIC, create_conic(200, c1, r, 0.0, 2 * pi, frame));
    const int32_t seam = append_gap_line(block, {r, 0, 0}, {r, 0, h});
    // From here ids are predicted, so the appends below must keep the order vertices, low, seam,
    // high, side, bottom, top. On a block that began empty the vertices become 7 and 8, the edges
    // 9 to 11 and the faces 12 to 14.
    const int32_t e_low = block->num_ents + 2, e_seam = e_low + 1, e_high = e_low + 2;
    const double p0[3] = {r, 0, 0}, p1[3] = {r, 0, h};
    // A full circle starts and ends at the same vertex, so that vertex lists it twice.
    const int32_t v0 = add_vertex(block, p0, {e_low, e_low, e_seam});
    const int32_t v1 = add_vertex(block, p1, {e_seam, e_high, e_high});
    const int32_t f_side = e_high + 1, f_bottom = e_high + 2, f_top = e_high + 3;
    const int32_t fl[2] = {f_side, f_bottom}, fs[2] = {f_side, f_side}, fh[2] = {f_side, f_top};
    const int32_t vl[2] = {v0, v0}, vs[2] = {v0, v1}, vh[2] = {v1, v1};
    append_test_entity(block, GCO_EDGE, create_edge(2200, static_cast<int>(low), 2, fl, vl));
    append_test_entity(block, GCO_EDGE, create_edge(2200, static_cast<int>(seam), 2, fs, vs));
    append_test_entity(block, GCO_EDGE, create_edge(2200, static_cast<int>(high), 2, fh, vh));
    // Round the low circle, up the seam, back round the high circle and down the seam. The seam is
    // used once in each direction, which is why its edge names the side face twice.
    add_face(block, side, {e_low, e_seam, e_high, e_seam}, {1, 1, -1, -1});
    // The circle runs counter-clockwise seen from +z, but this plane faces -z, so the sense is
    // reversed.
    add_face(block, bottom, {e_low}, {-1});
    add_face(block, top, {e_high}, {1});
    out.faces = {f_side, f_bottom, f_top};
    out.surfaces = {side, bottom, top};
    out.edges = {e_low, e_seam, e_high};
    out.curves = {low, seam, high};
    out.vertices = {v0, v1};
    add_solid(block, &out, GCO_BREP);
    return out;
}

// Vertices, edges, faces and solid are appended in that order, so ids follow from the sizes:
// starting at 20 with 4 points, 4 edges and 1 face, the vertices are 20-23, the edges 24-27, the
// face 28 and the solid 29. Curves and surfaces must be in the block already, and a and b must be
// valid indices into points.
TestSolid append_gap_solid(gco_block* block, const std::vector<GapPoint>& points, const std::vector<GapEdge>& edges,
                           const std::vector<GapFace>& faces, int solid_type) {
    ensure_slot_zero(block);
    TestSolid out;
    const int32_t first_vertex = block->num_ents;
    const int32_t first_edge = first_vertex + static_cast<int32_t>(points.size());
    const int32_t first_face = first_edge + static_cast<int32_t>(edges.size());
    for (size_t k = 0; k < points.size(); ++k) {
        std::vector<int32_t> list;
        for (size_t e = 0; e < edges.size(); ++e)
            if (edges[e].a == static_cast<int>(k) || edges[e].b == static_cast<int>(k))
                list.push_back(first_edge + static_cast<int32_t>(e));
        out.vertices.push_back(add_vertex(block, points[k].data(), list));
    }
    for (const GapEdge& e : edges) {
        std::vector<int32_t> named;
        // Faces are scanned in order, so comparing with the last id found is enough to name a face
        // once even when its loop uses the edge twice.
        for (size_t f = 0; f < faces.size(); ++f)
            for (int entry : faces[f].loop)
                if (std::abs(entry) - 1 == static_cast<int>(&e - edges.data()) &&
                    (named.empty() || named.back() != first_face + static_cast<int32_t>(f)))
                    named.push_back(first_face + static_cast<int32_t>(f));
        int32_t fid[2] = {-1, -1};
        // The edge has room for two face ids: further faces are dropped, and a free place stays
        // -1, as on the rim of an open strip.
        for (size_t k = 0; k < named.size() && k < 2; ++k) fid[k] = named[k];
        const int32_t verts[2] = {out.vertices[e.a], out.vertices[e.b]};
        out.edges.push_back(append_test_entity(
            block, GCO_EDGE, create_edge(2200, static_cast<int>(e.curve), static_cast<int>(std::min<size_t>(named.size(), 2)), fid, verts)));
        out.curves.push_back(e.curve);
    }
    for (const GapFace& f : faces) {
        std::vector<int32_t> entries, senses;
        for (int entry : f.loop) {
            // Numbers count from 1 because 0 could not carry a sign: with first_edge 24, -3
            // becomes edge 26 with sense -1.
            entries.push_back(first_edge + std::abs(entry) - 1);
            senses.push_back(entry > 0 ? 1 : -1);
        }
        out.faces.push_back(add_face(block, f.surface, entries, senses));
        out.surfaces.push_back(f.surface);
    }
    add_solid(block, &out, solid_type);
    return out;
}

int32_t append_gap_arc(gco_block* block, const GapPoint& centre, const GapPoint& x, const GapPoint& y, double r,
                       double a0, double a1) {
    ensure_slot_zero(block);
    const double n[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    // Rows of the frame whose columns are x, y and the normal; the centre is
    // given in the frame's own coordinates.
    const double frame[9] = {x[0], y[0], n[0], x[1], y[1], n[1], x[2], y[2], n[2]};
    // Multiplying by the transposed frame inverts it only if x and y are unit and perpendicular.
    // With x = (0, 1, 0) and y = (0, 0, 1) the normal is (1, 0, 0), and the centre (10, 4, 3)
    // becomes (4, 3, 10).
    const double local[3] = {x[0] * centre[0] + x[1] * centre[1] + x[2] * centre[2],
                             y[0] * centre[0] + y[1] * centre[1] + y[2] * centre[2],
                             n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2]};
    return append_test_entity(block, GCO_CONIC, create_conic(200, local, r, a0, a1, frame));
}

// r must be smaller than d and h, or edges of the top and back faces lose their length.
TestSolid append_fillet_block(gco_block* block, double w, double d, double h, double r) {
    ensure_slot_zero(block);
    const double pi = std::acos(-1.0), c = std::sqrt(0.5);
    // Vertices: 0-3 bottom, 4-5 front top, 6-7 where the top meets the
    // fillet, 8-9 where the back meets it (x = 0, then x = w).
    const std::vector<GapPoint> p = {{0, 0, 0}, {w, 0, 0}, {w, d, 0}, {0, d, 0}, {0, 0, h}, {w, 0, h},
                                     {0, d - r, h}, {w, d - r, h}, {0, d, h - r}, {w, d, h - r}};
    auto line = [&](int a, int b) { return GapEdge{append_gap_line(block, p[a], p[b]), a, b}; };
    std::vector<GapEdge> e = {line(0, 1), line(1, 2), line(3, 2), line(0, 3),     // 1-4 bottom
                              line(0, 4), line(1, 5), line(2, 9), line(3, 8),     // 5-8 upright
                              line(4, 5), line(4, 6), line(5, 7),                  // 9-11 top
                              line(6, 7), line(8, 9)};                             // 12-13 fillet sides
    // Angle 0 points along +y, so the arc begins where the back meets the fillet, at vertex 8, and
    // ends on the top at vertex 6.
    e.push_back({append_gap_arc(block, {0, d - r, h - r}, {0, 1, 0}, {0, 0, 1}, r, 0, 0.5 * pi), 8, 6});   // 14
    e.push_back({append_gap_arc(block, {w, d - r, h - r}, {0, 1, 0}, {0, 0, 1}, r, 0, 0.5 * pi), 9, 7});   // 15
    // In these six planes u and v are ordered so that u x v points out of the box; here y cross x
    // gives -z.
    const int32_t bottom = append_gap_plane(block, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    const int32_t front = append_gap_plane(block, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    const int32_t back = append_gap_plane(block, {0, d, 0}, {0, 0, 1}, {1, 0, 0});
    const int32_t top = append_gap_plane(block, {0, 0, h}, {1, 0, 0}, {0, 1, 0});
    const int32_t left = append_gap_plane(block, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    const int32_t right = append_gap_plane(block, {w, 0, 0}, {0, 1, 0}, {0, 0, 1});
    std::vector<double> pts;
    // The middle point is the sharp corner where the tangents from back and top meet; its weight
    // sqrt(1/2) makes the curve an exact quarter circle.
    const double prof[3][3] = {{d, h - r, 1}, {d, h, c}, {d - r, h, 1}};
    for (double x : {0.0, w})
        for (const auto& q : prof) pts.insert(pts.end(), {x, q[0], q[1], q[2]});
    const double uknots[4] = {0, 0, 1, 1}, vknots[2] = {0, 1}, origin[3] = {0, 0, 0};
    const int32_t fillet = append_test_entity(
        block, GCO_PSURFACE, create_psurface(802, 2, 1, 3, 2, pts.data(), 0.0, uknots, vknots, origin, 0, 1, 1, 0, 0, 0, 0));
    // The fillet loop goes from vertex 8 to 6, 7, 9 and back to 8. Over the seven loops each edge
    // number occurs once with each sign, which closes the solid; a changed loop must keep that
    // balance. Left and right have five edges because of the arc.
    const std::vector<GapFace> faces = {
        {bottom, {4, 3, -2, -1}},          {front, {1, 6, -9, -5}},      {back, {-3, 8, 13, -7}},
        {top, {9, 11, -12, -10}},          {fillet, {14, 12, -15, -13}}, {left, {5, 10, -14, -8, -4}},
        {right, {2, 7, 15, -11, -6}}};
    return append_gap_solid(block, p, e, faces);
}
