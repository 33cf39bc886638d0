// Fixture solids of the edge and face passes (see edge_face_fix_solids.h).
#include "support/edge_face_fix_solids.h"

#include <cmath>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/conic_conversion.h"
#include "geometry/face_topology.h"
#include "support/constraint_test_surfaces.h"
#include "support/fillet_fixture_solids.h"
#include "support/gap_test_solids.h"

namespace {

const double kPi = std::acos(-1.0);

// The line is referenced by nothing; it only takes slot 0 when the block is empty, and a block
// that already has entities is left alone.
void ensure_slot_zero(gco_block* block) {
    if (block->num_ents == 0) append_gap_line(block, {0, 0, 0}, {1, 0, 0});
}

}  // namespace

TiltedBox append_tilted_side_box(gco_block* block, double size, double tilt) {
    TiltedBox out;
    out.solid = append_test_cube(block, size);
    for (const int32_t id : out.solid.surfaces) {
        gco_plane* p = slot_object<gco_plane>(block->gco_data, id, GCO_PLANE);
        // Both tests are needed: the origin alone could also match a neighbouring face whose
        // origin lies at x = size, and the normal alone also matches the face x = 0. The normal
        // may point either way along x. If no plane passes, tilted stays -1.
        if (!p || std::fabs(p->org[0] - size) > 1e-12 || std::fabs(std::fabs(p->a) - 1) > 1e-12) continue;
        // Turn u, v and the normal about y through the face's centre line.
        const double c = std::cos(tilt), s = std::sin(tilt);
        // A normal (1, 0, 0) turned by 0.1 becomes about (0.995, 0, -0.0998); y components do not
        // change.
        auto turn = [c, s](double* w) {
            const double x = w[0], z = w[2];
            w[0] = c * x + s * z;
            w[2] = -s * x + c * z;
        };
        turn(p->uvec);
        turn(p->vvec);
        double n[3] = {p->a, p->b, p->c};
        turn(n);
        // The origin moves to the face centre because the plane turns about the line through it.
        // With size 2 and tilt 0.01 the edges at z = 0 and z = 2 end up about 0.01 off the plane,
        // while the centre line stays on it.
        p->org[0] = size;
        p->org[1] = 0.5 * size;
        p->org[2] = 0.5 * size;
        p->a = n[0];
        p->b = n[1];
        p->c = n[2];
        p->d = n[0] * p->org[0] + n[1] * p->org[1] + n[2] * p->org[2];
        out.tilted = id;
    }
    return out;
}

PcurveBossPlate append_pcurve_boss_plate(gco_block* block, double p, double t, double b, double h, double lift) {
    ensure_slot_zero(block);
    // Vertices: 0-3 bottom corners, 4-7 top corners (counter-clockwise from
    // above, from (-p, -p)), 8 where the boss meets the plate, 9 on the boss
    // top's rim; 8 and 9 at angle 0.
    std::vector<GapPoint> v = square_plate_corners(p, t);
    v.insert(v.end(), {{b, 0, t}, {b, 0, t + h}});
    auto line = [&](int i, int j) { return GapEdge{append_gap_line(block, v[i], v[j]), i, j}; };
    // The foot circle as a B-spline curve lifted off the plate.
    gco_conic* foot = make_test_arc({0, 0, t}, {1, 0, 0}, {0, 1, 0}, b, 0, 2 * kPi);
    gco_pcurve* lifted = nullptr;
    // On failure the three ids of the result stay -1, and at most the slot 0 line has been added
    // to the block.
    if (conic_to_nurbs_pcurve(foot, &lifted) != 0 || !lifted) {
        free_conic(&foot);
        return {};
    }
    free_conic(&foot);
    // Shifting the origin moves the whole curve without touching its control points. Vertex 8
    // stays at z = t, so the edge also misses its own vertex by lift.
    lifted->origin[2] += lift;
    const int32_t foot_curve = append_test_entity(block, GCO_PCURVE, lifted);
    // Loops name edges by their 1-based place in this list, and a minus sign means the edge is run
    // backwards. The plate's 12 edges must therefore come first for the foot, the rim and the seam
    // to be 13, 14 and 15.
    std::vector<GapEdge> e = append_square_plate_edges(block, v);  // 1-12
    e.push_back(GapEdge{foot_curve, 8, 8});                         // 13 the boss's foot
    e.push_back(GapEdge{append_gap_arc(block, {0, 0, t + h}, {1, 0, 0}, {0, 1, 0}, b, 0, 2 * kPi), 9, 9});
    e.push_back(line(8, 9));                                        // 15 the boss side's seam
    // The foot circle runs backwards here because it bounds a hole in the top face; the boss side
    // uses the same edge forwards.
    std::vector<LoopFace> faces = append_square_plate_faces(block, p, t, {-13});
    const int32_t top = faces[1].surface;
    // The full turn brings the side back to its start line, so its loop uses seam 15 twice: round
    // the foot, up the seam, back round the rim and down the seam.
    const int32_t side = append_test_entity(
        block, GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {b, 0, t}, {b, 0, t + h}, 0, 2 * kPi));
    const int32_t cap = append_gap_plane(block, {0, 0, t + h}, {1, 0, 0}, {0, 1, 0});
    // Loops run counter-clockwise seen from outside the material.
    faces.insert(faces.end(), {{side, {{13, 15, -14, -15}}}, {cap, {{14}}}});
    PcurveBossPlate out;
    out.solid = append_loop_solid(block, v, e, faces);
    // The result lists count from 0, so loop edge 13 is found at index 12.
    out.circle_edge = out.solid.edges[12];
    out.plate_top = top;
    out.boss_side = side;
    return out;
}

SpikePsurfaceFace append_spike_psurface_face(gco_block* block, double s, double z, double depth) {
    SpikePsurfaceFace out;
    out.surface = append_gap_psurface(block, 1, 1, 2, 2, {{0, 0, 0}, {s, 0, 0}, {0, s, 0}, {s, s, z}});
    // The closed form of the patch puts every vertex exactly on it: with s = 2, z = 1 and depth
    // 0.4 the tip is (1, 0.8, 0.2).
    auto S = [s, z](double u, double v) { return GapPoint{s * u, s * v, z * u * v}; };
    // Vertices: 0 A, 1 c, 2 g, 3 c', 4 B, 5 D, 6 C.
    const std::vector<GapPoint> pts = {S(0, 0), S(0.5, 0), S(0.5, depth), S(0.5, 0), S(1, 0), S(1, 1), S(0, 1)};
    std::vector<GapEdge> edges;
    // Each pair joins points that share a u or a v, and along such a line the patch is straight,
    // so straight edges lie on it. Points 1 and 3 coincide but are two vertices, so the spike's
    // edges share only the tip.
    const int ends[7][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 0}};
    for (const auto& e : ends) edges.push_back({append_gap_line(block, pts[e[0]], pts[e[1]]), e[0], e[1]});
    out.solid = append_gap_solid(block, pts, edges, {{out.surface, {1, 2, 3, 4, 5, 6, 7}}}, 27);
    out.face = out.solid.faces[0];
    out.spike[0] = out.solid.edges[1];
    out.spike[1] = out.solid.edges[2];
    out.tip = out.solid.vertices[2];
    out.feet[0] = out.solid.vertices[1];
    out.feet[1] = out.solid.vertices[3];
    generate_face_edge_data(block->gco_data, out.face);
    return out;
}
