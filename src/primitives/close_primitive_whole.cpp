// The whole route of the close primitive: an open patch keeps one face, its
// planar curved sides get plane caps and the polygon of its straight sides
// and chords is covered by base planes (see close_primitive.h).
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/edge_uv_span_fit.h"
#include "geometry/psurface_iso_curves.h"
#include "math/line_plane_fit.h"
#include "math/vector_math.h"
#include "primitives/brep_entity_block.h"
#include "primitives/close_faces.h"
#include "primitives/close_primitive.h"

namespace {

constexpr double kWholeTol = 0.001;

// Control point j of side s (in increasing column or row order).
double* whole_side_point(gco_psurface* s, int32_t side, int32_t j) {
    // Sides 2 and 3 are walked against the loop C0, C1, C2, C3: point 0 of side 2 is C3 and point
    // 0 of side 3 is C0. The k < 2 tests further down account for this.
    switch (side) {
        case 0:
            return &s->rows[0][4 * j];
        case 1:
            return &s->rows[j][4 * (s->ncols - 1)];
        case 2:
            return &s->rows[s->nrows - 1][4 * j];
        default:
            return &s->rows[j][0];
    }
}

// The slot numbering of one whole-route block.
struct WholeLayout {
    int32_t kinds[4];
    int32_t a = 0, b = 0;  // planar sides, collapsed sides
    int32_t F = 0, E = 0, V = 0, count = 0;
    int32_t side_edge[4] = {0, 0, 0, 0};   // 0 for a collapsed side
    int32_t chord_edge[4] = {0, 0, 0, 0};  // 0 unless planar
    int32_t cap_face[4] = {0, 0, 0, 0};    // 0 unless planar
    int32_t start_vertex[4] = {0, 0, 0, 0};
    int32_t end_vertex[4] = {0, 0, 0, 0};
    int32_t diagonal = 0;

    explicit WholeLayout(const int32_t k[4]) {
        for (int s = 0; s < 4; ++s) {
            kinds[s] = k[s];
            if (k[s] == kCloseSidePlanar) ++a;
            if (k[s] == kCloseSideCollapsed) ++b;
        }
        // Worked case with side 0 planar and the others straight (a 1, b 0): F = 4, E = 6, V = 4
        // and count = 1 + 8 + 12 + 4 = 25. The side edges take slots 9 to 12, the chord 13, the
        // diagonal 14, the curves 15 to 20 and the vertices 21 to 24.
        F = a - b + 3;
        E = (4 - b) + a + (b == 0 ? 1 : 0);
        V = 4 - b;
        count = 1 + 2 * F + 2 * E + V;
        // Base faces occupy slots 4 and 6, or 4 alone beside a collapsed side, so the first cap
        // face is 8 or 6, its plane one slot lower.
        int32_t next_face = 8 - 2 * b, next_edge = 2 * F + 1;
        for (int s = 0; s < 4; ++s)
            if (k[s] != kCloseSideCollapsed) side_edge[s] = next_edge++;
        for (int s = 0; s < 4; ++s)
            if (k[s] == kCloseSidePlanar) {
                chord_edge[s] = next_edge++;
                cap_face[s] = next_face;
                next_face += 2;
            }
        if (b == 0) diagonal = next_edge++;
        const int32_t V0 = 2 * F + 1 + 2 * E;
        std::vector<int32_t> remaining;
        for (int s = 0; s < 4; ++s)
            if (k[s] != kCloseSideCollapsed) remaining.push_back(s);
        // Each side ends where the next remaining one starts. With side 1 collapsed, sides 0, 2
        // and 3 start at V0, V0 + 1 and V0 + 2, and side 3 wraps round to end at V0.
        for (size_t j = 0; j < remaining.size(); ++j) {
            start_vertex[remaining[j]] = V0 + static_cast<int32_t>(j);
            end_vertex[remaining[j]] = V0 + static_cast<int32_t>((j + 1) % remaining.size());
        }
    }
    int32_t first_vertex() const { return 2 * F + 1 + 2 * E; }
    // The base face that holds side s.
    int32_t base_face(int32_t s) const { return (b == 1 || s < 2) ? 4 : 6; }
    // The previous side not collapsed before s, cyclically.
    int32_t previous_side(int32_t s) const {
        // The search goes backwards round the patch: for side 0 it tries 3, then 2, then 1.
        for (int32_t d = 1; d < 4; ++d) {
            const int32_t p = (s + 4 - d) % 4;
            if (kinds[p] != kCloseSideCollapsed) return p;
        }
        return s;
    }
};

// The faces of the whole route. 0 or -1.
int create_close_whole_faces(gco_psurface* surface, const WholeLayout& L, const double frames[36], gco_data* block,
                             int32_t count) {
    int32_t s = 1;
    // The sense has to be found first: the surface face takes s, the base faces -s and the caps
    // one or the other by side.
    select_degenerate_boundary_side(surface, L.kinds, &s);
    gco_psurface* copy = nullptr;
    gco_face* face = nullptr;
    int status = create_full_psurface_face(surface, L.side_edge, 1, 0, s, &copy, &face);
    if (!put_built_face(block, count, 1, status, GCO_PSURFACE, copy, face)) return -1;

    int32_t base[5];
    // A planar side meets the base along its chord, not its curve; the cap fills the region
    // between the two.
    for (int32_t k = 0; k < 4; ++k) base[k] = L.kinds[k] == kCloseSidePlanar ? L.chord_edge[k] : L.side_edge[k];
    base[4] = L.diagonal;
    gco_plane* plane = nullptr;
    if (L.b == 0) {
        // Half 1 has sides 0 and 1 and goes to face slot 4, half 2 has sides 2 and 3 and goes to
        // slot 6. This pairing must match base_face, from which the edges take their second face.
        status = create_close_base_face(surface, base, 1, 3, 0, -s, &plane, &face);
        if (!put_built_face(block, count, 3, status, GCO_PLANE, plane, face)) return -1;
        status = create_close_base_face(surface, base, 2, 5, 0, -s, &plane, &face);
        if (!put_built_face(block, count, 5, status, GCO_PLANE, plane, face)) return -1;
    } else {
        status = create_close_base_face_all(surface, base, L.kinds, 3, 0, -s, &plane, &face);
        if (!put_built_face(block, count, 3, status, GCO_PLANE, plane, face)) return -1;
    }
    for (int32_t k = 0; k < 4; ++k) {
        if (L.kinds[k] != kCloseSidePlanar) continue;
        const int32_t edges[2] = {L.side_edge[k], L.chord_edge[k]};
        const int32_t slot = L.cap_face[k] - 1;
        // The boundary curves of sides 2 and 3 run against the loop round the patch, which turns
        // the cap's orientation over; hence the opposite sign.
        status = create_close_side_face(surface, k, frames, edges, slot, 0, k < 2 ? -s : s, &plane, &face);
        if (!put_built_face(block, count, slot, status, GCO_PLANE, plane, face)) return -1;
    }
    return 0;
}

// The edges and their curves; corners[s] the start corner of side s. 0 or -1.
int create_close_whole_edges(gco_psurface* surface, const WholeLayout& L, double corners[4][3], gco_data* block,
                             int32_t count) {
    // All corners are collected before any chord is made, because the chord of side 0 already
    // needs the start corner of a later side.
    for (int32_t k = 0; k < 4; ++k) {
        if (L.kinds[k] == kCloseSideCollapsed) continue;
        const int32_t direction = (k == 0 || k == 2) ? 2 : 1;
        const double t = (k == 0 || k == 3) ? 0.0 : 1.0;
        gco_pcurve* curve = nullptr;
        if (psurface_iso_curve(surface, direction, t, 1, &curve) != 0) {
            log_error("Close surface - iso evaluation error at %f\n", t);
            return -1;
        }
        // The start corner is the curve's first point on sides 0 and 1 but its last on 2 and 3:
        // the curve of side 2 runs from C3 to C2, and the side starts at C2 in loop order. Curve
        // points are relative to the curve's origin.
        const double* p = &curve->points[k < 2 ? 0 : 4 * (curve->npoints - 1)];
        for (int i = 0; i < 3; ++i) corners[k][i] = p[i] + curve->origin[i];
        // Once this succeeds the curve belongs to the block; on failure it is still owned here and
        // has to be freed.
        if (put_block_object(block, count, L.side_edge[k] + L.E, GCO_PCURVE, curve) != 0) {
            free_pcurve(&curve);
            return -1;
        }
    }
    for (int32_t k = 0; k < 4; ++k) {
        if (L.kinds[k] == kCloseSideCollapsed) continue;
        // Every edge runs with its curve: sides 0 and 1 from their start
        // corner, sides 2 and 3 from their end corner.
        const bool forward = k < 2;
        const int32_t from = forward ? L.start_vertex[k] : L.end_vertex[k];
        const int32_t to = forward ? L.end_vertex[k] : L.start_vertex[k];
        // Slot 2 holds the surface face. Across the edge lies the cap of a planar side or the base
        // face of a straight one.
        const int32_t second = L.kinds[k] == kCloseSidePlanar ? L.cap_face[k] : L.base_face(k);
        if (put_block_edge(block, count, L.side_edge[k], L.side_edge[k] + L.E, 2, second, from, to) != 0) return -1;
        if (L.kinds[k] != kCloseSidePlanar) continue;
        const int32_t chord = L.chord_edge[k];
        // The corner at the far end of the side is the next side's start.
        const double* start = corners[k];
        // A collapsed side has no start corner of its own, its entry in corners staying zero, so
        // it is skipped. With side 1 collapsed the chord of side 0 ends at corners[2].
        const double* end = nullptr;
        for (int32_t d = 1; d < 4 && !end; ++d)
            if (L.kinds[(k + d) % 4] != kCloseSideCollapsed) end = corners[(k + d) % 4];
        // The chord runs the same way as the side's curve, so its vertices and the two points of
        // its line must be swapped together.
        if (put_block_edge(block, count, chord, chord + L.E, L.base_face(k), L.cap_face[k], from, to) != 0 ||
            put_block_line(block, count, chord + L.E, forward ? start : end, forward ? end : start) != 0)
            return -1;
    }
    if (L.b == 0) {
        // No side is collapsed here, so V0 and V0 + 2 are corners 0 and 2. The diagonal is shared
        // by the base triangles in slots 4 and 6.
        const int32_t V0 = L.first_vertex();
        if (put_block_edge(block, count, L.diagonal, L.diagonal + L.E, 4, 6, V0, V0 + 2) != 0 ||
            put_block_line(block, count, L.diagonal + L.E, corners[0], corners[2]) != 0)
            return -1;
    }
    return 0;
}

// One vertex per side not collapsed, at its start corner. 0 or -1.
int create_close_whole_vertices(const WholeLayout& L, double corners[4][3], gco_data* block, int32_t count) {
    for (int32_t k = 0; k < 4; ++k) {
        if (L.kinds[k] == kCloseSideCollapsed) continue;
        // A vertex joins the side that starts there and the previous remaining side, which ends
        // there, each with its chord if it has one. Corner 0 between two planar sides lists 2 + 2
        // + 1 = 5 edges, the diagonal included.
        std::vector<int32_t> edges{L.side_edge[k]};
        if (L.chord_edge[k]) edges.push_back(L.chord_edge[k]);
        const int32_t p = L.previous_side(k);
        edges.push_back(L.side_edge[p]);
        if (L.chord_edge[p]) edges.push_back(L.chord_edge[p]);
        const int32_t v = L.start_vertex[k];
        if (L.b == 0 && (v == L.first_vertex() || v == L.first_vertex() + 2)) edges.push_back(L.diagonal);
        if (put_block_vertex(block, count, v, corners[k], static_cast<int32_t>(edges.size()), edges.data()) != 0)
            return -1;
    }
    return 0;
}

}  // namespace

int classify_close_boundaries(gco_psurface* surface, int32_t kinds[4], double frames[36]) {
    const int32_t order[4] = {0, 2, 3, 1};
    for (int32_t m = 0; m < 4; ++m) {
        const int32_t side = order[m];
        const int32_t n = (side == 0 || side == 2) ? surface->ncols : surface->nrows;
        std::vector<double> points(3 * static_cast<size_t>(n)), t(static_cast<size_t>(n)), coords(t.size());
        // Points are read afresh for each side, so a later side sees shared corners as the earlier
        // ones left them.
        for (int32_t j = 0; j < n; ++j) copy_vector3(whole_side_point(surface, side, j), &points[3 * j]);
        double O[3] = {0, 0, 0}, D[3] = {0, 0, 0}, E[3] = {0, 0, 0};
        int32_t worst = 0;
        const int fit = points_within_chord_tolerance(points.data(), n, kWholeTol, O, D, t.data(), &worst);
        if (fit == -1) {
            // Ends that meet: the side is one point only when all of it is.
            const double* first = &points[0];
            for (int32_t j = 1; j < n; ++j) {
                double d;
                point_distance(&points[3 * j], first, &d);
                if (!(d <= kWholeTol)) {
                    log_error(
                        "Error - close primitive surface side %d ends where it starts but its point %d lies %g from "
                        "there\n",
                        side, j, d);
                    log_error("This construction is not supported\n");
                    return -1;
                }
            }
            // The pointer first refers to the local copy of the points, so overwriting the net
            // does not change the value being spread.
            for (int32_t j = 0; j < n; ++j) copy_vector3(first, whole_side_point(surface, side, j));
            kinds[side] = kCloseSideCollapsed;
            continue;
        }
        if (fit == 1) {
            for (int32_t j = 0; j < n; ++j) {
                double* q = whole_side_point(surface, side, j);
                for (int i = 0; i < 3; ++i) q[i] = O[i] + t[j] * D[i];
            }
            kinds[side] = kCloseSideStraight;
            continue;
        }
        // O, D, t and worst all come from the chord fit above, so this test depends on that call
        // having run for the same side.
        if (points_planar_about_line(points.data(), n, kWholeTol, O, D, t.data(), worst, E, coords.data()) != 1) {
            log_error("Error for close surface primitive - non planar boundary\n");
            return -1;
        }
        for (int32_t j = 0; j < n; ++j) {
            double* q = whole_side_point(surface, side, j);
            for (int i = 0; i < 3; ++i) q[i] = O[i] + t[j] * D[i] + coords[j] * E[i];
        }
        kinds[side] = kCloseSidePlanar;
        for (int i = 0; i < 3; ++i) {
            frames[9 * side + i] = surface->origin[i] + O[i];
            frames[9 * side + 3 + i] = D[i];
            frames[9 * side + 6 + i] = E[i];
        }
    }
    return 0;
}

int close_whole_surface_to_brep(const gco_data& primitive, gco_psurface* surface, gco_data** out, int32_t* out_count) {
    int32_t kinds[4];
    // Sides that are not planar keep these zeros; cap faces, which read the frames, are built for
    // planar sides alone.
    double frames[36] = {0};
    // Classification runs first because it moves boundary points of the net, and the faces and
    // edges below are made from the adjusted points.
    if (classify_close_boundaries(surface, kinds, frames) != 0) return -1;
    const WholeLayout L(kinds);
    // With two collapsed sides V is 2, and two corners span no base plane. The refusal comes
    // before the block is allocated, so there is nothing to release.
    if (L.b > 1) {
        log_error("Close primitive surface has %d zero length edges\n", L.b);
        log_error("This construction is not supported\n");
        return -1;
    }
    gco_data* block = new_brep_entity_block(primitive, L.count);
    if (!block) return -1;
    std::vector<int32_t> faces;
    for (int32_t f = 1; f <= L.F; ++f) faces.push_back(2 * f);
    // Filled while the edges are made and read when the vertices are placed, so the order of those
    // two steps is fixed.
    double corners[4][3] = {{0}};
    const bool made = put_block_solid(block, L.count, 0, L.F, faces.data()) == 0 &&
                      create_close_whole_faces(surface, L, frames, block, L.count) == 0 &&
                      create_close_whole_edges(surface, L, corners, block, L.count) == 0 &&
                      create_close_whole_vertices(L, corners, block, L.count) == 0;
    return hand_out_brep_block(made, block, L.count, out, out_count);
}
