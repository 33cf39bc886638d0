// The rotational sweep's face builders (see revolution_faces.h).
#include "primitives/revolution_faces.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_simplification.h"
#include "geometry/conic_conversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/uv_boundary_curves.h"
#include "math/vector_math.h"
#include "primitives/face_builders.h"

namespace {

// The curve object of slot id and its type; 0 for an empty slot.
int slot_curve(gco_data* slots, int32_t id, void** object) {
    *object = nullptr;
    // Only a null table, a negative id and an empty slot are caught here. The table's length is
    // not known, so the caller must keep id within it.
    if (!slots || id < 0 || !slots[id].header || !slots[id].entity) return 0;
    *object = slots[id].entity;
    return slots[id].header->entity_type;
}

// The direction d placed by the transform (d M).
void place_direction(const gco_transform& t, const double d[3], double out[3]) {
    // Row vector times a matrix stored row by row: d = (1, 0, 0) gives matrix[0], matrix[1],
    // matrix[2]. The translation is left out, so a point needs it added afterwards.
    for (int j = 0; j < 3; ++j) out[j] = d[0] * t.matrix[j] + d[1] * t.matrix[3 + j] + d[2] * t.matrix[6 + j];
}

// The contour plane placed by the transform: origin O M + T, axes U M and
// V M, normal (U x V) M.
gco_plane* placed_contour_plane(const double O[3], const double U[3], const double V[3],
                                const gco_transform& placement) {
    double n[3], o[3], u[3], v[3], normal[3];
    cross_product(U, V, n);
    place_direction(placement, O, o);
    // O is a point, so unlike U, V and n it also takes the translation.
    for (int j = 0; j < 3; ++j) o[j] += placement.translation[j];
    place_direction(placement, U, u);
    place_direction(placement, V, v);
    place_direction(placement, n, normal);
    // The fourth coefficient is minus normal · o, which makes the plane equation zero at the
    // placed origin. It has to use the placed normal and origin, not n and O.
    return create_plane(2500, normal[0], normal[1], normal[2], -dot3(normal, o), o, u, v);
}

// The (u, v) curve of the contour curve in slot id on the plane (O, U, V);
// 0, or -1 after a message.
int contour_curve_uv(gco_data* slots, int32_t id, const double O[3], const double U[3], const double V[3],
                     gco_pcurve** out) {
    *out = nullptr;
    void* object = nullptr;
    const int type = slot_curve(slots, id, &object);
    // The mapping uses the unplaced O, U and V, the frame the slot curves are in. The plane is
    // placed later with its axes, and a rigid placement leaves (u, v) values unchanged.
    if (type == GCO_STRING && object) return map_string_to_plane_uv(static_cast<gco_string*>(object), O, U, V, out);
    if (type == GCO_PCURVE && object) return map_pcurve_to_plane_uv(static_cast<gco_pcurve*>(object), O, U, V, out);
    if (type == GCO_CONIC && object) {
        gco_pcurve* nurbs = nullptr;
        if (conic_to_nurbs_pcurve(static_cast<gco_conic*>(object), &nurbs) != 0 || !nurbs) {
            log_error(
                "Error in rotational sweep - conic curve %d cannot be turned "
                "into a pcurve\n",
                id);
            return -1;
        }
        // The NURBS form is only a stepping stone to the (u, v) curve, so it is freed whether or
        // not the mapping succeeds.
        const int status = map_pcurve_to_plane_uv(nurbs, O, U, V, out);
        free_pcurve(&nurbs);
        return status;
    }
    // An empty slot also ends here, reported as type 0.
    log_error("Unsupported curve type %d\n", type);
    return -1;
}

// Frees the curves made so far.
void free_uv_curves(std::vector<gco_pcurve*>* curves) {
    for (gco_pcurve*& c : *curves)
        if (c) free_pcurve(&c);
}

// The plane face of the placed contour plane with the given uses; takes the
// curves over.
int contour_face(const double O[3], const double U[3], const double V[3], const gco_transform& placement, int32_t dirn,
                 int32_t solid, int32_t surface_id, const int32_t* edges, const std::vector<int32_t>& senses,
                 std::vector<gco_pcurve*>* curves, gco_plane** plane, gco_face** face) {
    const int32_t uses = static_cast<int32_t>(curves->size());
    gco_face* loop = make_builder_face(solid, surface_id, dirn, 1, &uses, edges, senses.data(), curves->data());
    // The face builder now has the curves. Emptying the list keeps a later free_uv_curves from
    // freeing them a second time. The use count had to be read before this.
    curves->clear();
    return hand_out_plane_face(placed_contour_plane(O, U, V, placement), loop, plane, face);
}

// The (u, v) curve of a two-point line string (a lead or closing line).
int line_uv(void* line, const double O[3], const double U[3], const double V[3], gco_pcurve** out) {
    *out = nullptr;
    if (!line || static_cast<gco_string*>(line)->gco_type != GCO_STRING) {
        log_error("Error in rotational sweep - closing line missing\n");
        return -1;
    }
    return map_string_to_plane_uv(static_cast<gco_string*>(line), O, U, V, out);
}

// Centre C on the axis level with P.
void axis_foot(const double A[3], const double D[3], const double P[3], double C[3]) {
    double ap[3];
    vector_between_points(P, A, ap);
    // D must be a unit vector for t to be the distance along the axis. With A = (0, 0, 0), D = (0,
    // 0, 1) and P = (3, 0, 5), t is 5 and C is (0, 0, 5).
    const double t = dot3(ap, D);
    for (int j = 0; j < 3; ++j) C[j] = A[j] + t * D[j];
}

// The plane through C perpendicular to the axis, u axis R, v axis D x R.
gco_plane* axis_plane(const double D[3], const double C[3], const double R[3]) {
    double v[3];
    cross_product(D, R, v);
    // With R a unit vector perpendicular to the unit vector D, R x (D x R) = D, so the axes are
    // right-handed about the plane's normal.
    return create_plane(2500, D[0], D[1], D[2], -dot3(D, C), C, R, v);
}

}  // namespace

void is_line_generator_perpendicular(const double*, const double D[3], gco_data* slots, int32_t id, int32_t* flag) {
    *flag = 0;
    void* object = nullptr;
    if (slot_curve(slots, id, &object) != GCO_STRING || !object) return;
    const auto* s = static_cast<const gco_string*>(object);
    // Anything but a single line segment leaves the flag at 0, even a longer string that lies
    // wholly across the axis.
    if (s->num_sections != 1 || !s->sections || s->sections[0].num_points != 2) return;
    const double* p = s->sections[0].points;
    const double chord[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
    // The dot product is the chord's advance along a unit D, a length and not an angle. A chord of
    // (10, 0, 0.0005) about the z axis advances 0.0005 and sets the flag.
    if (std::fabs(dot3(chord, D)) < 0.001) *flag = 1;
}

// Settles on a generator and its parameter range g0 to g1, builds the surface over a to b, then
// bounds it with the matching (u, v) rectangle. The outputs are written only when both surface and
// face exist.
int create_revolution_face(const double A[3], const double D[3], gco_data* slots, int32_t id, double a, double b,
                           int32_t solid, int32_t surface_id, const int32_t edges[4], int32_t dirn,
                           gco_srevolution** surface, gco_face** face) {
    void* object = nullptr;
    const int type = slot_curve(slots, id, &object);
    int kind = type;
    void* generator = object;
    gco_conic* arc = nullptr;
    double g0 = 0.0, g1 = 1.0;
    // Only a conic of type 'a' is taken; any other conic falls through to the unsupported message.
    if (type == GCO_CONIC && object && static_cast<gco_conic*>(object)->type == 'a') {
        g0 = static_cast<gco_conic*>(object)->start_angle;
        g1 = static_cast<gco_conic*>(object)->end_angle;
    } else if (type == GCO_STRING && object) {
        g0 = 0.0;
        g1 = 1.0;
    } else if (type == GCO_PCURVE && object) {
        const auto* curve = static_cast<const gco_pcurve*>(object);
        // A pcurve that is an arc within tolerance is swept as that arc, and g0 and g1 become the
        // arc's angles. Otherwise the pcurve itself is the generator with its own extents. Range
        // and generator must change together, or the rectangle would not fit the surface.
        if (pcurve_to_arc(curve, 0.001 / run_unit_scale(), &arc) == 0 && arc) {
            kind = GCO_CONIC;
            generator = arc;
            g0 = arc->start_angle;
            g1 = arc->end_angle;
        } else if (get_pcurve_extents(curve, &g0, &g1) != 0) {
            log_error("Unsupported srev generator type %d\n", type);
            return -1;
        }
    } else {
        log_error("Unsupported srev generator type %d\n", type);
        return -1;
    }
    // The surface builder takes the axis as two points, so the second is A moved by D.
    const double to[3] = {A[0] + D[0], A[1] + D[1], A[2] + D[2]};
    gco_srevolution* made = make_revolution_surface(A, to, kind, generator, a, b);
    // The arc exists only for this call and is freed whether or not a surface was made; generator
    // must not be used after this.
    if (arc) free_conic(&arc);
    gco_pcurve* curves[4] = {nullptr, nullptr, nullptr, nullptr};
    gco_face* loop = nullptr;
    if (made && make_uv_rectangle(g0, a, g1, b, curves) == 0) {
        const int32_t uses = 4;
        int32_t senses[4] = {1, 1, -1, -1};
        // A zero entry means that side has no edge, and its sense becomes 0 too: edges 12, 0, 15,
        // 16 give senses 1, 0, -1, -1. The side keeps its (u, v) curve.
        for (int k = 0; k < 4; ++k)
            if (edges[k] == 0) senses[k] = 0;
        loop = make_builder_face(solid, surface_id, dirn, 1, &uses, edges, senses, curves);
    }
    if (!made || !loop) {
        if (made) free_srevolution(&made);
        if (loop) free_face(&loop);
        return -1;
    }
    *surface = made;
    *face = loop;
    return 0;
}

int create_contour_plane_face(const double O[3], const double U[3], const double V[3], gco_data* slots,
                              const int32_t* ids, int32_t count, int32_t dirn, int32_t solid, int32_t surface_id,
                              const int32_t* edges, const gco_transform& placement, gco_plane** plane,
                              gco_face** face) {
    // Starting with nulls lets the cleanup skip the entries not reached when a curve fails part
    // way.
    std::vector<gco_pcurve*> curves(static_cast<size_t>(count), nullptr);
    for (int32_t k = 0; k < count; ++k)
        if (contour_curve_uv(slots, ids[k], O, U, V, &curves[k]) != 0) {
            free_uv_curves(&curves);
            return -1;
        }
    // Each edge is used forwards, so ids and edges must share one order, with each curve ending
    // where the next begins.
    const std::vector<int32_t> senses(static_cast<size_t>(count), 1);
    return contour_face(O, U, V, placement, dirn, solid, surface_id, edges, senses, &curves, plane, face);
}

// Builds the loop as lead line if f0, contour curves, second line if f1, closing line. The edges
// array must follow that order with the same omissions: count 3 with f0 set and f1 zero needs five
// entries.
int create_closed_contour_plane_face(const double O[3], const double U[3], const double V[3], gco_data* slots,
                                     const int32_t* ids, int32_t count, int32_t dirn, int32_t f0, int32_t f1,
                                     void* lead_line, void* second_line, void* closing_line, int32_t solid,
                                     int32_t surface_id, const int32_t* edges, const gco_transform& placement,
                                     gco_plane** plane, gco_face** face) {
    std::vector<gco_pcurve*> curves;
    std::vector<int32_t> senses;
    // Adds the use's curve (made by the status's call) with its sense.
    auto add = [&](int status, gco_pcurve** made, int32_t sense) {
        // The curve is stored even when its status is a failure, so that whatever was made is
        // released by the one cleanup below.
        curves.push_back(*made);
        senses.push_back(sense);
        *made = nullptr;
        return status == 0;
    };
    gco_pcurve* c = nullptr;
    bool ok = true;
    if (f0) {
        const int status = line_uv(lead_line, O, U, V, &c);
        ok = add(status, &c, 1);
    }
    for (int32_t k = 0; ok && k < count; ++k) {
        const int status = contour_curve_uv(slots, ids[k], O, U, V, &c);
        ok = add(status, &c, 1);
    }
    if (ok && f1) {
        const int status = line_uv(second_line, O, U, V, &c);
        // The second line's edge is the only one used backwards in this loop.
        ok = add(status, &c, -1);
    }
    if (ok) {
        const int status = line_uv(closing_line, O, U, V, &c);
        ok = add(status, &c, 1);
    }
    if (!ok) {
        free_uv_curves(&curves);
        return -1;
    }
    return contour_face(O, U, V, placement, dirn, solid, surface_id, edges, senses, &curves, plane, face);
}

int create_axis_disc_face(const double A[3], const double D[3], int32_t solid, int32_t surface_id,
                          const int32_t edges[2], int32_t dirn, const double P[3], const double R[3], gco_plane** plane,
                          gco_face** face) {
    double C[3], ap[3];
    axis_foot(A, D, P, C);
    vector_between_points(P, A, ap);
    // The radius is the part of P - A along R, so R must be the unit direction from the axis
    // towards P. With A at the origin, the z axis, P = (3, 0, 5) and R = (1, 0, 0), r is 3.
    const double r = dot3(ap, R);
    // The circle is split in two so that each half pairs with one entry of edges. Both are centred
    // on the (u, v) origin, which is C.
    gco_pcurve* curves[2] = {make_uv_half_circle(r, 0), make_uv_half_circle(r, 1)};
    const int32_t uses = 2, senses[2] = {1, 1};
    gco_face* loop = make_builder_face(solid, surface_id, dirn, 1, &uses, edges, senses, curves);
    return hand_out_plane_face(axis_plane(D, C, R), loop, plane, face);
}

int create_axis_sector_face(const double A[3], const double D[3], int32_t solid, int32_t surface_id,
                            const int32_t edges[3], int32_t dirn, double d, double e, const double P[3],
                            const double R[3], gco_plane** plane, gco_face** face) {
    double C[3], cp[3];
    axis_foot(A, D, P, C);
    vector_between_points(P, C, cp);
    // The radius is the distance from C to P, so it is never negative and does not depend on R. R
    // only fixes where angle zero lies.
    const double rs = std::sqrt(dot3(cp, cp));
    // The loop goes out along angle d, round the arc and back along angle e. For rs = 2, d = 0 and
    // e = pi/2 it runs (0, 0), (2, 0), (0, 2), (0, 0).
    gco_pcurve* curves[3] = {make_uv_segment(0.0, 0.0, rs * std::cos(d), rs * std::sin(d), 1), make_uv_arc(rs, d, e),
                             make_uv_segment(rs * std::cos(e), rs * std::sin(e), 0.0, 0.0, 1)};
    // The last segment returns to the centre, so its edge is used backwards: edges[0] and edges[2]
    // both run outwards from the axis.
    const int32_t uses = 3, senses[3] = {1, 1, -1};
    gco_face* loop = make_builder_face(solid, surface_id, dirn, 1, &uses, edges, senses, curves);
    return hand_out_plane_face(axis_plane(D, C, R), loop, plane, face);
}
