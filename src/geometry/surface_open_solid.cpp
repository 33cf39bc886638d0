// One-face open solid of a psurface (see surface_open_solid.h).
#include "geometry/surface_open_solid.h"

#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/psurface_knots.h"

namespace {


// Frees slots first to end - 1 and reports the failure.
int give_up(gco_data* slots, int32_t first, int32_t end, const char* why) {
    // The range is half open. Callers that fill a slot advance their counter before testing the
    // result, so the slot whose fill failed lies inside the range and is freed too. Equal bounds
    // free nothing and only log.
    for (int32_t id = first; id < end; ++id) free_gco_entity_slot(slots, id);
    log_error("Error: surface open solid cannot be made: %s\n", why);
    return -1;
}

}  // namespace

int psurface_boundary_pcurve(const gco_psurface* surface, int boundary, gco_pcurve** out) {
    if (out == nullptr || boundary < 0 || boundary > 3) return -1;
    psurface_knot_view knots;
    if (psurface_knot_view_init(surface, false, &knots) != 0) return -1;
    // Along a row u varies, so the curve takes ncols, udegree and the u knots; boundaries 1 and 3
    // follow a column and take the v counterparts.
    const bool along_row = boundary == 0 || boundary == 2;
    const int count = along_row ? surface->ncols : surface->nrows;
    const int degree = along_row ? surface->udegree : surface->vdegree;
    const double* stored = along_row ? knots.u : knots.v;
    const int nknots = along_row ? knots.nu : knots.nv;
    // The mirroring below reads stored[nknots - 1], and create_pcurve is handed the knots without
    // their length, so the array must fit count and degree exactly.
    if (nknots != count + degree - 1 || nknots < 1) return -1;
    const bool reversed = boundary >= 2;

    // Control point k of the boundary, in its direction.
    auto pole = [&](int k) -> const double* {
        // With count 4 a reversed boundary maps k = 0 to i = 3 and k = 3 to i = 0, so boundary 2
        // starts at the last column, where boundary 1 ends.
        const int i = reversed ? count - 1 - k : k;
        switch (boundary) {
            case 0:
                return surface->rows[0] + 4 * i;
            case 1:
                return surface->rows[i] + 4 * (surface->ncols - 1);
            case 2:
                return surface->rows[surface->nrows - 1] + 4 * i;
            default:
                return surface->rows[i];
        }
    };
    const double* first = pole(0);
    double origin[3];
    // Control points are stored relative to the surface origin; adding it makes the curve origin
    // absolute.
    for (int i = 0; i < 3; ++i) origin[i] = first[i] + surface->origin[i];
    std::vector<double> points(static_cast<size_t>(4 * count));
    double length2 = 0.0;
    for (int k = 0; k < count; ++k) {
        const double* p = pole(k);
        // A difference of two control points, so the surface origin cancels. Point 0 becomes 0, 0,
        // 0; the weight is copied unshifted.
        for (int i = 0; i < 3; ++i) points[static_cast<size_t>(4 * k + i)] = p[i] - first[i];
        points[static_cast<size_t>(4 * k + 3)] = p[3];
        if (k > 0) {
            const double* q = pole(k - 1);
            for (int i = 0; i < 3; ++i) length2 += (p[i] - q[i]) * (p[i] - q[i]);
        }
    }
    // The negated form also rejects a NaN sum. Two points 0.03 apart give 0.0009 and count as a
    // point; 0.04 apart give 0.0016 and make a curve.
    if (!(length2 >= surface_boundary_min_length2)) return -1;

    // A reversed boundary runs through its knot range backwards: knot k of the
    // curve is first + last - knot (n - 1 - k) of the surface.
    std::vector<double> curve_knots(stored, stored + nknots);
    if (reversed) {
        // Knots 0 0 1 3 3 have sum 3 and become 0 0 2 3 3: still ascending over the same range,
        // with the spans in reverse order.
        const double sum = stored[0] + stored[nknots - 1];
        for (int k = 0; k < nknots; ++k) curve_knots[static_cast<size_t>(k)] = sum - stored[nknots - 1 - k];
    }
    gco_pcurve* curve = create_pcurve(702, degree, count, points.data(), curve_knots.data(), origin, 0,
                                      static_cast<const double*>(nullptr), 0, 0, 0, 0, 0);
    if (curve == nullptr) return -1;
    *out = curve;
    return 0;
}

int create_surface_face(gco_data* slots, int32_t solid, int32_t surf, const int32_t edges[4],
                        const int32_t directions[4], double u_min, double u_max, double v_min, double v_max,
                        int32_t* num_ents) {
    const double corner[8] = {u_min, v_min, u_max, v_min, u_max, v_max, u_min, v_max};
    gco_face* face = create_face(2100, solid, surf, 1, 4, 1);
    if (face == nullptr) return -1;
    face->nedges[0] = 4;
    for (int k = 0; k < 4; ++k) {
        face->edgeptr[k] = edges[k];
        face->direction[k] = directions[k];
        const double u0 = corner[2 * k], v0 = corner[2 * k + 1];
        const double u1 = corner[2 * ((k + 1) % 4)], v1 = corner[2 * ((k + 1) % 4) + 1];
        // The line is built from 0, 0 to the step and then moved by its origin. For u 0 to 2 and v
        // 0 to 1, side 2 has origin (2, 1) and step (-2, 0); the modulo leads side 3 back to
        // corner 0.
        gco_pcurve* line = create_uv_line(0.0, 0.0, u1 - u0, v1 - v0, nullptr);
        if (line == nullptr) {
            free_face(&face);
            return -1;
        }
        line->origin[0] = u0;
        line->origin[1] = v0;
        line->origin[2] = 0.0;
        face->curvelist[k] = line;
    }
    gco_data& slot = slots[*num_ents];
    slot.header = create_entity_header(600, GCO_FACE, 0, 'm', 'y', 'y', 'g');
    // The entity is stored only once the header exists, so the slot never points to the face freed
    // here.
    if (slot.header == nullptr) {
        free_face(&face);
        return -1;
    }
    slot.entity = face;
    slot.tg_id = -1;
    if (slot.he_id < 0) slot.he_id = 0;
    ++*num_ents;
    return 0;
}

int make_surface_open_solid(gco_data* slots, int32_t surf, int32_t* solid_out, int32_t* num_ents) {
    if (slots == nullptr || solid_out == nullptr || num_ents == nullptr || surf < 0 || *num_ents <= surf) {
        log_error("Error: surface open solid cannot be made: no surface slot\n");
        return -1;
    }
    if (slot_entity_type(slots, surf) != GCO_PSURFACE) {
        log_error("Error: surface open solid cannot be made: entity %d is not a psurface\n", static_cast<int>(surf));
        return -1;
    }
    const gco_data& s = slots[surf];
    const gco_psurface* surface = static_cast<const gco_psurface*>(s.entity);
    psurface_knot_view knots;
    if (psurface_knot_view_init(surface, false, &knots) != 0)
        return give_up(slots, *num_ents, *num_ents, "the surface cannot be read");
    const int32_t layer = s.header->layer_number;
    const int32_t he_id = s.he_id;
    // Progress is counted in next alone and *num_ents is written at the very end, so a failure
    // leaves the caller's count as it was.
    const int32_t start = *num_ents;

    // Boundary curves, one slot each for the boundaries that are not points.
    int32_t next = start;
    // Skipped boundaries leave no gap in the curve numbering, so e and j can differ: with boundary
    // 2 degenerate, curves 0, 1, 2 belong to boundaries 0, 1, 3.
    int boundary_of[4] = {0, 0, 0, 0};  // boundary j of curve e
    double start_point[4][3];
    int n = 0;
    for (int j = 0; j < 4; ++j) {
        gco_pcurve* curve = nullptr;
        if (psurface_boundary_pcurve(surface, j, &curve) != 0) continue;
        for (int i = 0; i < 3; ++i) start_point[n][i] = curve->origin[i];
        boundary_of[n] = j;
        ++n;
        if (!fill_model_slot(slots, next++, GCO_PCURVE, layer, 'g', he_id, curve))
            return give_up(slots, start, next, "no memory");
    }
    if (n == 0) return give_up(slots, start, next, "every boundary of the surface is a point");

    // Edges, vertices, solid and face refer to each other, so their slots are fixed before they
    // are made. The fills below must keep this order for next to meet these numbers. With start 10
    // and n = 3: curves 10 to 12, edges 13 to 15, vertices 16 to 18, solid 19, face 20.
    const int32_t edge0 = start + n, vertex0 = edge0 + n, solid = vertex0 + n, face = solid + 1;
    for (int e = 0; e < n; ++e) {
        const int32_t faces[2] = {face, -1};
        const int32_t verts[2] = {vertex0 + e, vertex0 + (e + 1) % n};
        if (!fill_model_slot(slots, next++, GCO_EDGE, layer, 'g', he_id, create_edge(2200, start + e, 1, faces, verts)))
            return give_up(slots, start, next, "no memory");
    }
    for (int e = 0; e < n; ++e) {
        // Adding n - 1 steps back one edge without a negative index: for n = 3, vertex 0 lists
        // edges 0 and 2. With n = 1 both entries are the same edge, whose two ends are also the
        // same vertex.
        const int32_t list[2] = {edge0 + e, edge0 + (e + n - 1) % n};
        if (!fill_model_slot(slots, next++, GCO_VERTEX, layer, 'g', he_id,
                       create_vertex(2300, start_point[e], solid, 2, list)))
            return give_up(slots, start, next, "no memory");
    }
    const int32_t one[1] = {1}, faces[1] = {face};
    if (!fill_model_slot(slots, next++, GCO_OPEN_SOLID, layer, 'n', he_id, create_bsolid(2400, 1, 1, one, faces)))
        return give_up(slots, start, next, "no memory");

    int32_t edge_of_boundary[4] = {0, 0, 0, 0};
    for (int e = 0; e < n; ++e) edge_of_boundary[boundary_of[e]] = edge0 + e;
    const int32_t directions[4] = {1, 1, 1, 1};
    // Set before the call because create_surface_face keeps a he_id that is not negative and turns
    // a negative one into 0. It fills slot next, which equals face by now.
    slots[face].he_id = he_id;
    if (create_surface_face(slots, solid, surf, edge_of_boundary, directions, knots.u[0], knots.u[knots.nu - 1],
                            knots.v[0], knots.v[knots.nv - 1], &next) != 0)
        return give_up(slots, start, next, "no memory");
    *solid_out = solid;
    *num_ents = next;
    return 0;
}

// The object is made in the caller's argument list, before the header, so it is stored even when
// the header fails; otherwise freeing the slot could not reach it. Earlier slot contents are
// overwritten without being released, so the slot must be free on entry.
bool fill_model_slot(gco_data* slots, int32_t id, int type, int32_t layer, char usage, int32_t he_id, void* object) {
    gco_data& slot = slots[id];
    slot.header = create_entity_header(600, type, layer, 'm', 'y', 'y', usage);
    slot.entity = object;
    slot.he_id = he_id;
    slot.tg_id = -1;
    slot.relations = nullptr;
    slot.attributes = nullptr;
    return slot.header != nullptr && object != nullptr;
}
