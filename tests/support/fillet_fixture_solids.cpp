// Fixture solids with fillets (see fillet_fixture_solids.h).
#include "support/fillet_fixture_solids.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "support/constraint_test_surfaces.h"

namespace {

// Builds closed solids with known tangent edges out of plain numbers: corner points, curves,
// surfaces and signed edge loops. A builder first appends its curves and surfaces to the block,
// then describes the topology by point index and by edge number from 1, and hands both to a
// routine that appends vertices, edges, faces and the solid. Three builders use append_loop_solid
// for this, while the cylinder fillet block goes through append_gap_solid. The tangent edges are
// picked from the construction itself, so the edge numbers in the loops and in the tangent lists
// both depend on the order in which edges are listed.
const double kPi = std::acos(-1.0);

// Keeps id 0 out of a fixture by filling an empty block with a spare line. It has to run before a
// builder's first curve or surface; the later call inside append_loop_solid then finds a block in
// use and does nothing.
void ensure_slot_zero(gco_block* block) {
    if (block->num_ents == 0) append_gap_line(block, {0, 0, 0}, {1, 0, 0});
}

// Returns a + s * b, so s = -1 gives the difference and a fraction gives one term of an average.
GapPoint add(const GapPoint& a, const GapPoint& b, double s = 1.0) {
    return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
}
double dot(const GapPoint& a, const GapPoint& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
GapPoint cross(const GapPoint& a, const GapPoint& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// The unit vector along axis i (0 to 2), scaled by s; s = -1 turns it round, and other values give
// a point on that axis.
GapPoint axis(int i, double s = 1.0) {
    GapPoint e = {0, 0, 0};
    e[i] = s;
    return e;
}

// The tangent edge ids from edge numbers (from 1).
std::vector<int32_t> edge_ids(const TestSolid& s, const std::vector<int>& numbers) {
    std::vector<int32_t> out;
    // Number 13 is s.edges[12]. A number below 1 or past the last edge would read outside the
    // vector, as nothing is checked here.
    for (int n : numbers) out.push_back(s.edges[n - 1]);
    return out;
}

}  // namespace

// Vertices, edges and faces refer to each other, so the ids of all three groups are worked out
// before anything is appended. The curves and surfaces must already be in the block, and edge
// ends, loop entries and ids are used without range checks.
TestSolid append_loop_solid(gco_block* block, const std::vector<GapPoint>& points, const std::vector<GapEdge>& edges,
                            const std::vector<LoopFace>& faces) {
    ensure_slot_zero(block);
    TestSolid out;
    // The three groups must take consecutive ids in the order vertices, edges, faces. With 20
    // entities in the block, 11 points, 17 edges and 9 faces get vertices 20-30, edges 31-47 and
    // faces 48-56. Appending anything else between here and the last face would shift the later
    // ids and break the references already written.
    const int32_t first_vertex = block->num_ents;
    const int32_t first_edge = first_vertex + static_cast<int32_t>(points.size());
    const int32_t first_face = first_edge + static_cast<int32_t>(edges.size());
    for (size_t k = 0; k < points.size(); ++k) {
        std::vector<int32_t> list;
        for (size_t e = 0; e < edges.size(); ++e) {
            // Two separate tests rather than an else: a closed edge has a == b and must enter the
            // list twice, once per end.
            if (edges[e].a == static_cast<int>(k)) list.push_back(first_edge + static_cast<int32_t>(e));
            if (edges[e].b == static_cast<int>(k)) list.push_back(first_edge + static_cast<int32_t>(e));
        }
        out.vertices.push_back(append_test_entity(
            block, GCO_VERTEX, create_vertex(2300, points[k].data(), 0, static_cast<int>(list.size()), list.data())));
    }
    for (size_t e = 0; e < edges.size(); ++e) {
        // Collects the faces by scanning all loops for this edge's number with either sign. A seam
        // appears twice in one loop, once each way, so its face is collected twice.
        std::vector<int32_t> named;
        for (size_t f = 0; f < faces.size(); ++f)
            for (const auto& loop : faces[f].loops)
                for (int entry : loop)
                    if (std::abs(entry) - 1 == static_cast<int>(e)) named.push_back(first_face + static_cast<int32_t>(f));
        // Unused places stay -1. An edge has room for two faces, so further uses are dropped here
        // and the count passed on is capped to match.
        int32_t fid[2] = {-1, -1};
        for (size_t k = 0; k < named.size() && k < 2; ++k) fid[k] = named[k];
        const int32_t verts[2] = {out.vertices[edges[e].a], out.vertices[edges[e].b]};
        out.edges.push_back(append_test_entity(
            block, GCO_EDGE,
            create_edge(2200, static_cast<int>(edges[e].curve), static_cast<int>(std::min<size_t>(named.size(), 2)), fid,
                        verts)));
        out.curves.push_back(edges[e].curve);
    }
    for (const LoopFace& f : faces) {
        // The edge count over all loops is needed up front because the face keeps its loops end to
        // end in one array, with nedges telling where each one stops.
        int total = 0;
        for (const auto& loop : f.loops) total += static_cast<int>(loop.size());
        gco_face* face = create_face(2100, 0, static_cast<int>(f.surface), static_cast<int>(f.loops.size()), total, 1);
        int at = 0;
        for (size_t l = 0; l < f.loops.size(); ++l) {
            face->nedges[l] = static_cast<int32_t>(f.loops[l].size());
            for (int entry : f.loops[l]) {
                // Entry -13 becomes the id of the edge at index 12 with direction -1. Zero cannot
                // be an entry, since it has no sign and would point one id before the first edge.
                face->edgeptr[at] = first_edge + std::abs(entry) - 1;
                face->direction[at] = entry > 0 ? 1 : -1;
                ++at;
            }
        }
        out.faces.push_back(append_test_entity(block, GCO_FACE, face));
        out.surfaces.push_back(f.surface);
    }
    const int32_t nfaces[1] = {static_cast<int32_t>(out.faces.size())};
    out.solid = append_test_entity(block, GCO_BREP, create_bsolid(2400, 1, 1, nfaces, out.faces.data()), 'n');
    // The solid's id is known only after it has been appended, and that needs the face ids, so
    // faces and vertices get their link back to it last.
    for (int32_t f : out.faces) object<gco_face>(*block, f)->solid = out.solid;
    for (int32_t v : out.vertices) object<gco_vertex>(*block, v)->solid = out.solid;
    return out;
}

std::vector<GapPoint> square_plate_corners(double p, double t) {
    return {{-p, -p, 0}, {p, -p, 0}, {p, p, 0}, {-p, p, 0}, {-p, -p, t}, {p, -p, t}, {p, p, t}, {-p, p, t}};
}

// The order is a contract: append_square_plate_faces writes these numbers into its loops, so the
// twelve lines must be the first twelve edges of the solid.
std::vector<GapEdge> append_square_plate_edges(gco_block* block, const std::vector<GapPoint>& points) {
    auto line = [&](int i, int j) { return GapEdge{append_gap_line(block, points[i], points[j]), i, j}; };
    return {line(0, 1), line(1, 2), line(2, 3), line(3, 0),   // 1-4 bottom
            line(4, 5), line(5, 6), line(6, 7), line(7, 4),   // 5-8 top
            line(0, 4), line(1, 5), line(2, 6), line(3, 7)};  // 9-12 uprights
}

// Each plane gets its two directions in the order whose cross product points out of the material:
// y, x for the bottom gives -z, and x, z for the front gives -y.
std::vector<LoopFace> append_square_plate_faces(gco_block* block, double p, double t, const std::vector<int>& hole) {
    const int32_t bottom = append_gap_plane(block, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    const int32_t top = append_gap_plane(block, {0, 0, t}, {1, 0, 0}, {0, 1, 0});
    const int32_t front = append_gap_plane(block, {0, -p, 0}, {1, 0, 0}, {0, 0, 1});
    const int32_t right = append_gap_plane(block, {p, 0, 0}, {0, 1, 0}, {0, 0, 1});
    const int32_t back = append_gap_plane(block, {0, p, 0}, {0, 0, 1}, {1, 0, 0});
    const int32_t left = append_gap_plane(block, {-p, 0, 0}, {0, 0, 1}, {0, 1, 0});
    // The front loop 1, 10, -5, -9 walks corners 0, 1, 5, 4 and back to 0. Each plate edge occurs
    // once with each sign over the six faces, as two neighbours walk it in opposite directions.
    // The hole goes in as a second loop even if it is empty, so a caller is expected to pass one.
    return {{bottom, {{-4, -3, -2, -1}}},   {top, {{5, 6, 7, 8}, hole}},      {front, {{1, 10, -5, -9}}},
            {right, {{2, 11, -6, -10}}}, {back, {{3, 12, -7, -11}}}, {left, {{4, 9, -8, -12}}}};
}

// Starts from the plate's points, edges and faces and adds the boss behind them, so the new
// vertices begin at 8 and the new edges at 13. h must exceed rf: at h = rf vertices 9 and 10
// coincide and the boss side has no height.
FixtureSolid append_boss_plate(gco_block* block, double p, double t, double b, double h, double rf) {
    ensure_slot_zero(block);
    // Vertices: 0-3 bottom corners, 4-7 top corners (counter-clockwise from
    // above, from (-p, -p)), 8 where the ring meets the plate, 9 where it
    // meets the boss, 10 on the boss top's rim; 8 to 10 at angle 0.
    std::vector<GapPoint> v = square_plate_corners(p, t);
    v.insert(v.end(), {{b + rf, 0, t}, {b, 0, t + rf}, {b, 0, t + h}});
    auto line = [&](int i, int j) { return GapEdge{append_gap_line(block, v[i], v[j]), i, j}; };
    // A full circle starts and ends at angle 0, which is where vertex k lies, so the edge has the
    // same vertex at both ends.
    auto circle = [&](double radius, double z, int k) {
        return GapEdge{append_gap_arc(block, {0, 0, z}, {1, 0, 0}, {0, 1, 0}, radius, 0, 2 * kPi), k, k};
    };
    std::vector<GapEdge> e = append_square_plate_edges(block, v);  // 1-12
    e.push_back(circle(b + rf, t, 8));                              // 13-15
    e.push_back(circle(b, t + rf, 9));
    e.push_back(circle(b, t + h, 10));
    // 16: the ring's seam, a quarter arc from the boss down to the plate.
    e.push_back({append_gap_arc(block, {b + rf, 0, t + rf}, {1, 0, 0}, {0, 0, 1}, rf, kPi, 1.5 * kPi), 9, 8});
    e.push_back(line(9, 10));  // 17: the boss side's seam
    // Circle 13 runs counter-clockwise from above; as a hole in the top face it has to be walked
    // the other way, hence -13.
    std::vector<LoopFace> faces = append_square_plate_faces(block, p, t, {-13});
    // The generator is the same quarter arc as edge 16, so the seam lies on the surface at angle
    // 0. With b = 3, rf = 1 and t = 2 its centre is (4, 0, 3), and it runs from (3, 0, 3) on the
    // boss to (4, 0, 2) on the plate.
    const int32_t ring = append_test_entity(
        block, GCO_SREVOLUTION,
        make_arc_srev({0, 0, 0}, {0, 0, 1}, make_test_arc({b + rf, 0, t + rf}, {1, 0, 0}, {0, 0, 1}, rf, kPi, 1.5 * kPi),
                      0, 2 * kPi));
    const int32_t side = append_test_entity(
        block, GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {b, 0, t + rf}, {b, 0, t + h}, 0, 2 * kPi));
    const int32_t cap = append_gap_plane(block, {0, 0, t + h}, {1, 0, 0}, {0, 1, 0});
    // Loops run counter-clockwise seen from outside the material.
    faces.insert(faces.end(), {{ring, {{13, -16, -14, 16}}}, {side, {{14, 17, -15, -17}}}, {cap, {{15}}}});
    FixtureSolid out;
    out.solid = append_loop_solid(block, v, e, faces);
    // The ring's arc is upright where it leaves the boss and level where it reaches the plate,
    // which makes circles 14 and 13 tangent. Circle 15 is the sharp rim of the boss top and stays
    // out.
    out.tangent_edges = edge_ids(out.solid, {13, 14});
    return out;
}

FixtureSolid append_grooved_shaft(gco_block* block, double rs, double l, double r1, double r2, double d) {
    ensure_slot_zero(block);
    // c is the middle radius of the groove, rg the radius of its half round floor and z0 the
    // height where the straight walls end. The floor dips a further rg below z0: l = 10, d = 3, r1
    // = 2 and r2 = 4 give c = 3, rg = 1, z0 = 7 and a lowest point at z = 6. So l must exceed d +
    // rg for the groove to stay inside the shaft.
    const double c = 0.5 * (r1 + r2), rg = 0.5 * (r2 - r1), z0 = l - d;
    // Vertices at angle 0: 0 and 1 on the shaft's bottom and top rims, 2
    // and 3 at the top and foot of the groove's outer wall, 4 and 5 at the
    // foot and top of its inner wall.
    const std::vector<GapPoint> v = {{rs, 0, 0}, {rs, 0, l}, {r2, 0, l}, {r2, 0, z0}, {r1, 0, z0}, {r1, 0, l}};
    auto line = [&](int i, int j) { return GapEdge{append_gap_line(block, v[i], v[j]), i, j}; };
    auto circle = [&](double radius, double z, int k) {
        return GapEdge{append_gap_arc(block, {0, 0, z}, {1, 0, 0}, {0, 1, 0}, radius, 0, 2 * kPi), k, k};
    };
    std::vector<GapEdge> e = {circle(rs, 0, 0), circle(rs, l, 1), circle(r2, l, 2),  // 1-3
                              circle(r2, z0, 3), circle(r1, z0, 4), circle(r1, l, 5),  // 4-6
                              line(0, 1), line(3, 2)};                                 // 7-8 seams
    // 9: the groove's seam, the half circle from the outer wall's foot down
    // and over to the inner wall's (x = c + rg cos a, z = z0 - rg sin a).
    e.push_back({append_gap_arc(block, {c, 0, z0}, {1, 0, 0}, {0, 0, -1}, rg, 0, kPi), 3, 4});
    e.push_back(line(4, 5));  // 10 seam
    const int32_t bottom = append_gap_plane(block, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    const int32_t side = append_test_entity(
        block, GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {rs, 0, 0}, {rs, 0, l}, 0, 2 * kPi));
    const int32_t top = append_gap_plane(block, {0, 0, l}, {1, 0, 0}, {0, 1, 0});
    const int32_t outer = append_test_entity(
        block, GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {r2, 0, z0}, {r2, 0, l}, 0, 2 * kPi));
    // The second direction is -z, so angles 0 to pi pass through the lowest point of the groove
    // rather than over its top. The generator matches edge 9 and keeps the seam on the surface.
    const int32_t groove = append_test_entity(
        block, GCO_SREVOLUTION,
        make_arc_srev({0, 0, 0}, {0, 0, 1}, make_test_arc({c, 0, z0}, {1, 0, 0}, {0, 0, -1}, rg, 0, kPi), 0, 2 * kPi));
    const int32_t inner = append_test_entity(
        block, GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {r1, 0, z0}, {r1, 0, l}, 0, 2 * kPi));
    // The disc inside the groove lies in the same plane as the top ring but is a face of its own,
    // with its own plane entity.
    const int32_t pin = append_gap_plane(block, {0, 0, l}, {1, 0, 0}, {0, 1, 0});
    // Loops run counter-clockwise seen from outside the material.
    const std::vector<LoopFace> faces = {{bottom, {{-1}}},
                                         {side, {{1, 7, -2, -7}}},
                                         {top, {{2}, {-3}}},
                                         {outer, {{8, 3, -8, -4}}},
                                         {groove, {{4, 9, -5, -9}}},
                                         {inner, {{5, 10, -6, -10}}},
                                         {pin, {{6}}}};
    FixtureSolid out;
    out.solid = append_loop_solid(block, v, e, faces);
    // Circles 4 and 5 are the feet of the outer and inner walls, where the half circle starts and
    // ends upright. The rims 2, 3 and 6 are sharp.
    out.tangent_edges = edge_ids(out.solid, {4, 5});
    return out;
}

// Gathers vertices, edges and faces first, with each face's vertices in no particular order, and
// derives the loops at the end. The result has 24 vertices, 48 edges (24 straight, 24 arcs) and 26
// faces.
FixtureSolid append_rounded_box(gco_block* block, double l, double r) {
    ensure_slot_zero(block);
    // The flat faces reach from -c to c, and c is also the distance of the rounding axes and
    // sphere centres from the middle planes. r must lie strictly between 0 and l, or neighbouring
    // vertices fall together.
    const double c = l - r;
    std::vector<GapPoint> v;
    std::map<std::array<long, 3>, int> vertex_at;
    // Rounds to steps of 1e-6 so that a corner computed along different routes gives one key. The
    // scaled value must fit a long, which with 32 bits limits coordinates to about 2147.
    auto key = [](const GapPoint& q) {
        return std::array<long, 3>{std::lround(q[0] * 1e6), std::lround(q[1] * 1e6), std::lround(q[2] * 1e6)};
    };
    // Hands out the index of the vertex at q and adds it on first sight. Plane faces, cylinders
    // and octants share vertices through this lookup alone.
    auto vertex = [&](const GapPoint& q) {
        const auto k = key(q);
        auto it = vertex_at.find(k);
        if (it != vertex_at.end()) return it->second;
        v.push_back(q);
        return vertex_at[k] = static_cast<int>(v.size()) - 1;
    };
    // The corner of the plane face on side s of axis i with the signs sj, sk
    // of the two other axes (j, k cyclic after i).
    auto corner = [&](int i, double s, double sj, double sk) {
        GapPoint q;
        q[i] = s * l;
        q[(i + 1) % 3] = sj * c;
        q[(i + 2) % 3] = sk * c;
        return vertex(q);
    };
    std::vector<GapEdge> e;
    std::map<std::pair<int, int>, int> edge_of;
    // Records the edge under its two vertices, smaller index first, so it can be found from either
    // side. The stored number counts from 1, as the loops need. A second edge between the same two
    // vertices would replace the first in the map; here no pair is joined twice.
    auto add_edge = [&](int a, int b, int32_t curve) {
        e.push_back({curve, a, b});
        edge_of[{std::min(a, b), std::max(a, b)}] = static_cast<int>(e.size());
    };
    // A face before its loop is known: vertices are sorted only in the last step, and normal gives
    // the outward direction without being of unit length.
    struct Face {
        int32_t surface;
        std::vector<int> vertices;
        GapPoint normal;
    };
    std::vector<Face> face_list;
    const double signs[2] = {-1.0, 1.0};
    // The planes and their straight edges.
    for (int i = 0; i < 3; ++i)
        for (double s : signs) {
            // Swapping the two directions on the minus side keeps their cross product pointing
            // outward: j x k is +i, and k x j is -i.
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            const GapPoint u = s > 0 ? axis(j) : axis(k), w = s > 0 ? axis(k) : axis(j);
            Face f{append_gap_plane(block, axis(i, s * l), u, w), {}, axis(i, s)};
            for (double sj : signs)
                for (double sk : signs) f.vertices.push_back(corner(i, s, sj, sk));
            // Each pass adds two opposite sides: one along k at j = sj * c, and one along j, where
            // sj serves as the sign on k.
            for (double sj : signs) {
                const int a = corner(i, s, sj, -1), b = corner(i, s, sj, 1);
                add_edge(a, b, append_gap_line(block, v[a], v[b]));
                const int a2 = corner(i, s, -1, sj), b2 = corner(i, s, 1, sj);
                add_edge(a2, b2, append_gap_line(block, v[a2], v[b2]));
            }
            face_list.push_back(f);
        }
    // The vertex of the face on side si of axis i next to the box edge along
    // k shared with the face on side sj of axis j, at the end sk of k.
    auto side_vertex = [&](int i, double si, int j, double sj, int k, double sk) {
        GapPoint q;
        q[i] = si * l;
        q[j] = sj * c;
        q[k] = sk * c;
        return vertex(q);
    };
    // The quarter cylinders along each axis k between the faces on axes i
    // and j, and their end arcs.
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        for (double si : signs)
            for (double sj : signs) {
                // dir is plus or minus axis k, chosen so that a quarter turn about it carries ei
                // into ej. With k = z, ei = +x and ej = -y it is -z; a fixed +z would sweep x
                // towards +y, away from the edge being rounded.
                const GapPoint ei = axis(i, si), ej = axis(j, sj), dir = cross(ei, ej);
                const GapPoint mid = add(axis(i, si * c), axis(j, sj * c));
                const GapPoint a0 = mid, a1 = add(mid, dir);
                // The generator lies on the rim of the face on axis i, at distance r from the
                // rounding axis and from -c to c along k, so the sweep starts exactly on that
                // plane's straight edge.
                const GapPoint g0 = add(add(mid, ei, r), axis(k, -c)), g1 = add(add(mid, ei, r), axis(k, c));
                // The generator runs along dir's axis; the angles turn ei into ej.
                Face f{append_test_entity(block, GCO_SREVOLUTION, make_line_srev(a0, a1, g0, g1, 0, 0.5 * kPi)),
                       {},
                       add(ei, ej)};
                for (double sk : signs) {
                    // The arc's angle 0 is at ei, so it starts at the vertex on axis i's face and
                    // ends at the one on axis j's. Both lie on straight edges made above, so no
                    // new vertices arise.
                    const int a = side_vertex(i, si, j, sj, k, sk), b = side_vertex(j, sj, i, si, k, sk);
                    f.vertices.push_back(a);
                    f.vertices.push_back(b);
                    add_edge(a, b, append_gap_arc(block, add(mid, axis(k, sk * c)), ei, ej, r, 0, 0.5 * kPi));
                }
                face_list.push_back(f);
            }
    }
    // The sphere octants: about a line along z through the corner's centre,
    // generated by the quarter arc from the equator (towards x) to the pole.
    for (double sx : signs)
        for (double sy : signs)
            for (double sz : signs) {
                // The octants add no edges: their three sides are end arcs of the three cylinders
                // meeting at this corner. dir again follows the signs, so the quarter turn leads
                // from the x side to the y side.
                const GapPoint centre = {sx * c, sy * c, sz * c};
                const GapPoint dir = cross(axis(0, sx), axis(1, sy));
                Face f{append_test_entity(block, GCO_SREVOLUTION,
                                          make_arc_srev(centre, add(centre, dir),
                                                        make_test_arc(centre, axis(0, sx), axis(2, sz), r, 0, 0.5 * kPi),
                                                        0, 0.5 * kPi)),
                       {side_vertex(0, sx, 1, sy, 2, sz), side_vertex(1, sy, 0, sx, 2, sz), side_vertex(2, sz, 0, sx, 1, sy)},
                       {sx, sy, sz}};
                face_list.push_back(f);
            }
    // Loops: the face's vertices in counter-clockwise order about its
    // outward normal, joined by the edges between them.
    std::vector<LoopFace> faces;
    // Sorting by angle about the centroid gives the right order because each face's vertices, seen
    // along its normal, form a convex polygon around that point.
    for (Face& f : face_list) {
        GapPoint centroid = {0, 0, 0};
        for (int q : f.vertices) centroid = add(centroid, v[q], 1.0 / static_cast<double>(f.vertices.size()));
        // Uses the y axis when the normal has a large x part, so the cross product cannot vanish.
        // Then u, w and the normal are right-handed, and a rising angle means counter-clockwise
        // from outside. A normal such as (1, 1, 0) makes w longer than u, which stretches the
        // angles but leaves their order alone.
        GapPoint u = cross(f.normal, std::fabs(f.normal[0]) < 0.5 ? axis(0) : axis(1));
        const GapPoint w = cross(f.normal, u);
        auto angle = [&](int q) {
            const GapPoint d = add(v[q], centroid, -1.0);
            return std::atan2(dot(d, w), dot(d, u));
        };
        std::sort(f.vertices.begin(), f.vertices.end(), [&](int a, int b) { return angle(a) < angle(b); });
        LoopFace lf{f.surface, {{}}};
        for (size_t q = 0; q < f.vertices.size(); ++q) {
            const int a = f.vertices[q], b = f.vertices[(q + 1) % f.vertices.size()];
            // Neighbours in the sorted order must be joined by an edge; at() throws if they are
            // not, instead of making up a number. The sign then tells whether the loop walks the
            // edge from its a end.
            const int n = edge_of.at({std::min(a, b), std::max(a, b)});
            lf.loops[0].push_back(e[n - 1].a == a ? n : -n);
        }
        faces.push_back(lf);
    }
    FixtureSolid out;
    out.solid = append_loop_solid(block, v, e, faces);
    out.tangent_edges = out.solid.edges;
    return out;
}

// Draws the profile in the yz plane and extends it along x. Besides rc > h - r, the sizes must
// leave d > r and yb > 0, so that the top and bottom faces have some width.
FixtureSolid append_cylinder_fillet_block(gco_block* block, double w, double d, double h, double r, double rc) {
    ensure_slot_zero(block);
    const double pi = kPi, c = std::sqrt(0.5);
    // The cylinder's axis and the angle below its generator (at +y) where
    // it meets the bottom.
    const double cy = d - rc, cz = h - r;
    // The cylinder's axis lies cz above the bottom, so its arc drops by asin(cz / rc) before
    // reaching z = 0. For d = 10, h = 5, r = 1 and rc = 5: cy = 5, cz = 4, a = asin(0.8) and yb =
    // 5 + 5 * 0.6 = 8. If cz exceeded rc, asin would give NaN and spoil the bottom vertices.
    const double a = std::asin(cz / rc);
    const double yb = cy + rc * std::cos(a);
    // Vertices: 0-3 bottom, 4-5 front top, 6-7 where the top meets the
    // fillet, 8-9 where the cylinder meets it (x = 0, then x = w).
    const std::vector<GapPoint> p = {{0, 0, 0}, {w, 0, 0}, {w, yb, 0}, {0, yb, 0}, {0, 0, h}, {w, 0, h},
                                     {0, d - r, h}, {w, d - r, h}, {0, d, h - r}, {w, d, h - r}};
    auto line = [&](int i, int j) { return GapEdge{append_gap_line(block, p[i], p[j]), i, j}; };
    std::vector<GapEdge> e = {line(0, 1), line(1, 2), line(3, 2), line(0, 3),  // 1-4 bottom
                              line(0, 4), line(1, 5)};                         // 5-6 front uprights
    // 7-8: the cylinder's profile arcs from the bottom up to the fillet.
    e.push_back({append_gap_arc(block, {w, cy, cz}, {0, 1, 0}, {0, 0, 1}, rc, 2 * pi - a, 2 * pi), 2, 9});
    e.push_back({append_gap_arc(block, {0, cy, cz}, {0, 1, 0}, {0, 0, 1}, rc, 2 * pi - a, 2 * pi), 3, 8});
    e.push_back(line(4, 5));                                                    // 9
    e.push_back(line(4, 6));                                                    // 10
    e.push_back(line(5, 7));                                                    // 11
    e.push_back(line(6, 7));                                                    // 12 fillet-top
    e.push_back(line(8, 9));                                                    // 13 fillet-cylinder
    e.push_back({append_gap_arc(block, {0, d - r, h - r}, {0, 1, 0}, {0, 0, 1}, r, 0, 0.5 * pi), 8, 6});  // 14
    e.push_back({append_gap_arc(block, {w, d - r, h - r}, {0, 1, 0}, {0, 0, 1}, r, 0, 0.5 * pi), 9, 7});  // 15
    const int32_t bottom = append_gap_plane(block, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    const int32_t front = append_gap_plane(block, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    // The same angle range as arcs 7 and 8, turned about +x, so those arcs lie on the surface at
    // its two ends in x.
    const int32_t back = append_test_entity(
        block, GCO_SREVOLUTION, make_line_srev({0, cy, cz}, {1, cy, cz}, {0, d, cz}, {w, d, cz}, 2 * pi - a, 2 * pi));
    const int32_t top = append_gap_plane(block, {0, 0, h}, {1, 0, 0}, {0, 1, 0});
    const int32_t left = append_gap_plane(block, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    const int32_t right = append_gap_plane(block, {w, 0, 0}, {0, 1, 0}, {0, 0, 1});
    std::vector<double> pts;
    // Rows are y, z and weight of a quadratic arc: its end points and the corner where their
    // tangents meet, weighted cos 45 degrees to make it an exact quarter circle. With d = 10, h =
    // 5 and r = 1 the middle parameter gives y = (10 + 14.142 + 9) / 3.414 = 9.707, which is 9 +
    // cos 45 degrees.
    const double prof[3][3] = {{d, h - r, 1}, {d, h, c}, {d - r, h, 1}};
    // The profile index varies fastest, giving three points along u for each of the two x
    // positions. Coordinates go in as they are, not multiplied by their weight.
    for (double x : {0.0, w})
        for (const auto& q : prof) pts.insert(pts.end(), {x, q[0], q[1], q[2]});
    // The knot lists leave out one repeat at each end: 3 points of degree 2 take 4 knots here, and
    // 2 points of degree 1 take 2.
    const double uknots[4] = {0, 0, 1, 1}, vknots[2] = {0, 1}, origin[3] = {0, 0, 0};
    const int32_t fillet = append_test_entity(
        block, GCO_PSURFACE, create_psurface(802, 2, 1, 3, 2, pts.data(), 0.0, uknots, vknots, origin, 0, 1, 1, 0, 0, 0, 0));
    const std::vector<GapFace> faces = {
        {bottom, {4, 3, -2, -1}},          {front, {1, 6, -9, -5}},      {back, {-3, 8, 13, -7}},
        {top, {9, 11, -12, -10}},          {fillet, {14, 12, -15, -13}}, {left, {5, 10, -14, -8, -4}},
        {right, {2, 7, 15, -11, -6}}};
    FixtureSolid out;
    // Each face has a single loop, so append_gap_solid serves here. Left and right have five
    // sides, because their back border is made of the cylinder arc and the fillet arc.
    out.solid = append_gap_solid(block, p, e, faces);
    // Edge 12 is where the fillet runs level into the top, and 13 where it runs upright into the
    // cylinder, whose axis is at the same height h - r as the fillet's.
    out.tangent_edges = edge_ids(out.solid, {12, 13});
    return out;
}
