// Surface redefinition of one solid before the constraint step (see the
// header).
//
// Divisions: conversions; direction collection and write-back; srev and tcyl
// snapping; plane origins; the stage itself.
#include "repair/solid_surface_redefinition.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "repair/direction_regularisation.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/analytic_srevolution.h"
#include "geometry/face_topology.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/srevolution_axis.h"
#include "geometry/surface_simplification.h"
#include "geometry/surface_trimming.h"
#include "geometry/topology_lists.h"
#include "math/vector_math.h"
#include "repair/fixups/ruled_rail_pcurves.h"

namespace {


bool valid_id(const gco_block* block, int32_t id) {
    return block && block->gco_data && id >= 0 && id < block->num_ents;
}

// An invalid id gives type 0, which lets callers compare against a wanted type without testing the
// id first.
int32_t type_of(const gco_block* block, int32_t id) {
    return valid_id(block, id) ? slot_entity_type(block->gco_data, id) : 0;
}

template <class T>
T* object_of(gco_block* block, int32_t id, int type) {
    // The cast is unchecked beyond the slot's type, so T and type must belong together. A null
    // result covers both a bad id and another type.
    return type_of(block, id) == type ? static_cast<T*>(block->gco_data[id].entity) : nullptr;
}

// The first two points of the string's first section, or null.
double* two_point_section(gco_string* s) {
    if (!s || s->num_sections < 1 || !s->sections || s->sections[0].num_points < 2 || !s->sections[0].points)
        return nullptr;
    // Points into the string's own storage, x, y, z of the first point and then of the second, so
    // writing through it changes the curve itself.
    return s->sections[0].points;
}

// Column k of a conic's frame (0 x, 1 y, 2 normal).
void frame_column(const gco_conic* c, int k, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = c->orient[i][k];
}
void set_frame_column(gco_conic* c, int k, const double v[3]) {
    for (int i = 0; i < 3; ++i) c->orient[i][k] = v[i];
}

// The conic's centre in model space: its vertex is held in the conic's own
// axes, so the model point is orient times vertex.
void conic_model_centre(const gco_conic* c, double out[3]) {
    // With x column (0, 1, 0), y column (-1, 0, 0) and normal (0, 0, 1), a vertex of (2, 0, 5)
    // gives the model point (0, 2, 5).
    const double v[3] = {c->vertex.x, c->vertex.y, c->vertex.z};
    for (int i = 0; i < 3; ++i) out[i] = c->orient[i][0] * v[0] + c->orient[i][1] * v[1] + c->orient[i][2] * v[2];
}

// Stores the model-space centre in the conic's own axes (the transpose of
// its orthonormal frame).
void set_conic_model_centre(gco_conic* c, const double centre[3]) {
    // Uses the frame as it stands at the call, so after a change of frame the columns must be set
    // first. The transpose undoes the frame only while its columns are orthonormal.
    double v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = c->orient[0][k] * centre[0] + c->orient[1][k] * centre[1] + c->orient[2][k] * centre[2];
    c->vertex.x = v[0];
    c->vertex.y = v[1];
    c->vertex.z = v[2];
}

// A new orthonormal frame of the conic with normal n (unit), its in-plane x
// kept as nearly as the new normal allows, its y on the side of the old y
// (so the conic keeps its sense of running) and its model-space centre kept
// at centre. false, conic unchanged, when a cross product fails.
bool reframe_conic(gco_conic* conic, const double n[3], const double centre[3], double tol) {
    double x[3], y[3], nx[3], old_y[3];
    frame_column(conic, 0, x);
    frame_column(conic, 1, old_y);
    // y comes from n cross the old x, so the call fails when the old x is nearly parallel to the
    // new normal.
    if (unit_cross_product(n, x, y, tol) != 0) return false;
    if (dot3(y, old_y) < 0)
        for (double& v : y) v = -v;
    if (unit_cross_product(y, n, nx, tol) != 0) return false;
    if (dot3(nx, x) < 0)
        for (double& v : nx) v = -v;
    // Nothing is written until both cross products have succeeded, which is what leaves the conic
    // unchanged on failure. The centre comes last because it is expressed in the new columns.
    set_frame_column(conic, 0, nx);
    set_frame_column(conic, 1, y);
    set_frame_column(conic, 2, n);
    set_conic_model_centre(conic, centre);
    return true;
}

// The cache was computed from the earlier geometry, so it has to go whenever the axis or generator
// changes.
void drop_srev_cache(gco_srevolution* s) {
    if (s && s->cache) free_srev_eval_cache(&s->cache);
}

// Frees every (u, v) curve of the face.
void free_face_entry_uv_curves(gco_face* face) {
    const int n = face_entry_count(face);
    if (!face->curvelist) return;
    for (int i = 0; i < n; ++i)
        if (face->curvelist[i]) free_pcurve(&face->curvelist[i]);
}

}  // namespace

// ---- Conversions ------------------------------------------------------------

int trim_srev_to_face(gco_block* block, int32_t face_id) {
    auto* face = object_of<gco_face>(block, face_id, GCO_FACE);
    if (!face) return -1;
    auto* srev = object_of<gco_srevolution>(block, face->surfid, GCO_SREVOLUTION);
    if (!srev || !srev->generator || (srev->generator->kind != GCO_CONIC && srev->generator->kind != GCO_STRING))
        return -1;
    // Existing curves are used as they are; the edge data is built only when the face has no curve
    // list at all.
    if (!face->curvelist && generate_face_edge_data(block->gco_data, face_id) != 0) return -1;
    double box[4];
    // The box is ordered umin, vmin, umax, vmax, hence entries 0 and 2 for the u trim and 1 and 3
    // for the v trim.
    if (face_uv_bounds(face, box) != 0) return -1;
    if (box[0] > 0 && box[2] < 1) return 0;
    int rc = trim_surface_u_param_by_type(block->gco_data, face->surfid, box[0], box[2]);
    // The v range is trimmed only for a conic generator and only after the u trim has succeeded; a
    // string generator keeps its full length.
    if (rc == 0 && srev->generator->kind == GCO_CONIC)
        rc = trim_surface_v_param_by_type(block->gco_data, face->surfid, box[1], box[3]);
    return rc == 0 ? 0 : -1;
}

namespace {

// The conversions of one face's surface (steps 1 to 5 of the stage).
void convert_face_surface(gco_block* block, int32_t face_id, double t, double c) {
    auto* face = object_of<gco_face>(block, face_id, GCO_FACE);
    if (!face) return;
    const int32_t s = face->surfid;
    gco_data* slots = block->gco_data;
    // changed means the (u, v) curves must be rebuilt; trim means the new surface is also cut to
    // the face. Only a torus, cone or cylinder sets trim.
    bool changed = false, trim = false;

    // A ruled surface that cannot be converted is logged there and stays.
    if (type_of(block, s) == GCO_RSURFACE && ruled_surface_rails_to_psurface(slots, s, c) == 0) changed = true;
    // Fetched after the ruled conversion, so a ruled surface just made a psurface can go on to
    // become a tcylinder or srevolution in the same call.
    if (auto* ps = object_of<gco_psurface>(block, s, GCO_PSURFACE)) {
        gco_tcylinder* tc = nullptr;
        gco_srevolution* sr = nullptr;
        // The tcylinder is tried first, and the srevolution only when no tcylinder comes out. A
        // replacement that returns 0 passes the new object to the slot; otherwise it is freed
        // here.
        if (psurface_to_tcylinder(ps, &tc, c) == 0 && tc) {
            if (replace_gco_entity(slots, s, GCO_TCYLINDER, tc) == 0) {
                changed = true;
                if (fix_solid_tracing()) log_debug("Psurface %d defined as tcyl\n", s);
            } else {
                free_tcylinder(&tc);
            }
        } else if (psurface_to_srevolution(ps, &sr, c) == 0 && sr) {
            if (replace_gco_entity(slots, s, GCO_SREVOLUTION, sr) == 0) {
                changed = true;
                if (fix_solid_tracing()) log_debug("Psurface %d defined as srev\n", s);
                int32_t on_axis = 0, periodic[2] = {0, 0};
                double range[4];
                if (srevolution_param_range(sr, t, &on_axis, periodic, range) != 0 && fix_solid_tracing())
                    log_debug("Error in degen srev calcs\n");
            } else {
                free_srevolution(&sr);
            }
        }
    }
    gco_srevolution* sr = nullptr;
    // Read again because the slot may have changed type above. A surface that has already become a
    // srevolution matches none of the branches below.
    const int32_t type = type_of(block, s);
    if (type == GCO_SPHERE && sphere_to_srevolution(static_cast<gco_sphere*>(slots[s].entity), &sr) == 0 && sr) {
        if (replace_gco_entity(slots, s, GCO_SREVOLUTION, sr) == 0) {
            // A sphere sets changed but not trim, so its srevolution is not cut to the face.
            changed = true;
            if (fix_solid_tracing()) log_debug("Sphere %d redefined as srev\n", s);
        } else {
            free_srevolution(&sr);
        }
    } else if (type == GCO_TORUS && torus_to_srevolution(static_cast<gco_torus*>(slots[s].entity), &sr) == 0 && sr) {
        if (replace_gco_entity(slots, s, GCO_SREVOLUTION, sr) == 0) {
            changed = trim = true;
            if (fix_solid_tracing()) log_debug("Torus %d redefined as srev\n", s);
        } else {
            free_srevolution(&sr);
        }
    } else if (type == GCO_CONE && cone_to_srevolution(static_cast<gco_cone*>(slots[s].entity), &sr) == 0 && sr) {
        if (replace_gco_entity(slots, s, GCO_SREVOLUTION, sr) == 0) {
            changed = trim = true;
            if (fix_solid_tracing()) log_debug("Cone %d redefined as srev\n", s);
        } else {
            free_srevolution(&sr);
        }
    } else if (type == GCO_CYLINDER &&
               cylinder_to_srevolution(static_cast<gco_cylinder*>(slots[s].entity), &sr) == 0 && sr) {
        if (replace_gco_entity(slots, s, GCO_SREVOLUTION, sr) == 0) {
            changed = trim = true;
            if (fix_solid_tracing()) log_debug("Cylinder %d redefined as srev\n", s);
        } else {
            free_srevolution(&sr);
        }
    }
    // The face's (u, v) curves belong to the old parameterisation.
    if (changed && face->curvelist) {
        // The old curves are freed first, then generated again on the new surface.
        free_face_entry_uv_curves(face);
        generate_face_edge_data(slots, face_id);
    }
    // Must follow the regeneration, since the trim takes its range from the face's new (u, v)
    // curves.
    if (trim) trim_srev_to_face(block, face_id);
}

}  // namespace

// ---- Direction collection and write-back --------------------------------------

int collect_surface_directions(gco_block* block, int32_t face_id, double tol, surface_definition_record* record,
                               int32_t* generator_kind) {
    // Cleared before any early return, so the caller reads 0 when nothing was collected.
    if (generator_kind) *generator_kind = 0;
    auto* face = object_of<gco_face>(block, face_id, GCO_FACE);
    if (!face || !record) return 0;
    int32_t kind = 0;
    int rc = 0;
    switch (type_of(block, face->surfid)) {
        case GCO_SREVOLUTION:
            rc = describe_srev_definition(block->gco_data, face->surfid, tol, record, &kind);
            break;
        case GCO_TCYLINDER:
            rc = describe_tcyl_definition(block->gco_data, face->surfid, tol, record, &kind);
            break;
        case GCO_PLANE:
            // A plane is described through its face rather than its surface id, and it has no
            // generator, so kind stays 0.
            rc = describe_plane_definition(block->gco_data, face_id, tol, record);
            break;
        default:
            break;
    }
    if (generator_kind) *generator_kind = kind;
    return rc;
}

int apply_surface_directions(gco_block* block, int32_t surface, double tol, const surface_definition_record& record,
                             int32_t generator_kind) {
    // The counterpart of collect_surface_directions. The record and generator kind must be the
    // ones collected for this same surface, because the kind tells the writer what the record
    // describes; other surface types are left alone with 0.
    switch (type_of(block, surface)) {
        case GCO_SREVOLUTION:
            return fix_srev_definition(block->gco_data, surface, tol, record, generator_kind);
        case GCO_TCYLINDER:
            return fix_tcyl_definition(block->gco_data, surface, tol, record, generator_kind);
        case GCO_PLANE:
            return fix_plane_coefficients(block->gco_data, surface, record, generator_kind);
        default:
            return 0;
    }
}

// ---- Srev and tcyl snapping ------------------------------------------------------

namespace {

// The generator's points as pointers into its storage (x, y, z with the
// curve origin added where there is one) grouped in parts: a string's
// sections, a pcurve's control net as one part.
struct generator_points {
    // The pointers lead into the curve's own arrays, so a stored point changes the curve directly.
    // They are valid only while those arrays are neither freed nor reallocated.
    std::vector<std::vector<double*>> parts;
    const double* origin = nullptr;   // pcurve origin, added to every point
};

void point_of(const generator_points& g, const double* p, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = p[i] + (g.origin ? g.origin[i] : 0.0);
}
// The inverse of point_of: with origin (10, 0, 0), a stored (1, 2, 3) reads as (11, 2, 3), and
// storing (11, 2, 3) writes (1, 2, 3) back.
void store_point(const generator_points& g, double* p, const double in[3]) {
    for (int i = 0; i < 3; ++i) p[i] = in[i] - (g.origin ? g.origin[i] : 0.0);
}

// String and pcurve generators: the plane through the axis and the farthest
// point (step 3 of the srev snap). 0, or -1 when the plane's normal fails
// and fail_is_error is set.
int snap_generator_to_axis_plane(generator_points& g, const double P0[3], const double P1[3], double t, double a,
                                 double c, bool fail_is_error, int first_equalised) {
    double A[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
    // An axis of no length has no direction to build a plane on, so the generator stays as it is.
    if (normalise_vector(A) != 0) return 0;
    double* far = nullptr;
    double far_d2 = -1;
    for (auto& part : g.parts)
        for (double* p : part) {
            double q[3];
            point_of(g, p, q);
            const double w[3] = {q[0] - P0[0], q[1] - P0[1], q[2] - P0[2]};
            const double along = dot3(w, A);
            // Squared distance from the axis line by Pythagoras: for w = (3, 4, 12) and an axis
            // along z, along is 12 and the result is 169 - 144 = 25.
            const double d2 = dot3(w, w) - along * along;
            if (d2 > far_d2) {
                far_d2 = d2;
                far = p;
            }
        }
    if (!far || !(far_d2 > t)) return 0;
    double P[3];
    point_of(g, far, P);
    for (int i = 0; i < 3; ++i) {
        // A coordinate close to that of an axis end takes its value exactly. With an axis in y = 0
        // and a of 0.001, a farthest point at y = 0.0004 goes to y = 0, and the plane then lies
        // exactly in y = 0.
        if (std::fabs(P[i] - P0[i]) < a)
            P[i] = P0[i];
        else if (std::fabs(P[i] - P1[i]) < a)
            P[i] = P1[i];
    }
    // Stored at once, so the tests below read the snapped point, and it stays snapped even when
    // the function returns early.
    store_point(g, far, P);
    const double w[3] = {P[0] - P0[0], P[1] - P0[1], P[2] - P0[2]};
    double N[3], R[3];
    if (unit_cross_product(A, w, N, c) != 0) return fail_is_error ? -1 : 0;
    cross_product(N, A, R);   // in the plane, perpendicular to the axis, toward P
    if (normalise_vector(R) != 0) return fail_is_error ? -1 : 0;
    // R points to the farthest point's side of the axis, so radii on that side are positive and a
    // point across the axis gets a negative one.
    if (dot3(R, w) < 0)
        for (double& x : R) x = -x;
    bool all_in = true;
    for (auto& part : g.parts)
        for (double* p : part) {
            double q[3];
            point_of(g, p, q);
            const double v[3] = {q[0] - P0[0], q[1] - P0[1], q[2] - P0[2]};
            if (!(std::fabs(dot3(v, N)) < a)) all_in = false;
        }
    // Every point already lies within a of the plane, so no point is projected and no radius is
    // levelled.
    if (all_in) return 0;
    for (auto& part : g.parts) {
        // Restarts with each part, so radii are never levelled from one string section to the
        // next.
        double previous_r = 0;
        for (size_t k = 0; k < part.size(); ++k) {
            double q[3];
            point_of(g, part[k], q);
            double v[3] = {q[0] - P0[0], q[1] - P0[1], q[2] - P0[2]};
            const double off = dot3(v, N);
            // Removes the part of v along the plane's normal; along and r then describe the point
            // completely within the plane.
            for (int i = 0; i < 3; ++i) v[i] -= off * N[i];
            const double along = dot3(v, A);
            double r = dot3(v, R);
            // A point this close to the axis is put exactly on it. Otherwise a radius near the
            // previous one takes its value: with a = 0.01 and levelling from index 1, radii 5,
            // 5.004 and 5.008 all become 5. From index 2, the second keeps 5.004 and the third
            // takes 5.004.
            if (std::fabs(r) < a) r = 0;
            else if (static_cast<int>(k) >= first_equalised && std::fabs(r - previous_r) < a) r = previous_r;
            for (int i = 0; i < 3; ++i) q[i] = P0[i] + along * A[i] + r * R[i];
            store_point(g, part[k], q);
            previous_r = r;
        }
    }
    return 0;
}

}  // namespace

int snap_srev_geometry(gco_block* block, int32_t srev_id, double t, double c) {
    auto* srev = object_of<gco_srevolution>(block, srev_id, GCO_SREVOLUTION);
    if (!srev) return 0;
    double* axis = two_point_section(srev->axis);
    if (!axis) return 0;
    // The stage passes c as a tenth of t, so a is a hundredth of t: 0.0001 for t = 0.01.
    const double a = 0.1 * c;
    double* P0 = axis;
    double* P1 = axis + 3;
    // Coordinates near zero are cleared first, then the second point is aligned with the first.
    // With a = 0.0001, ends (5, 0, 0) and (5.00005, 0, 10) become an axis running exactly along z.
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(P0[i]) < a) P0[i] = 0;
        if (std::fabs(P1[i]) < a) P1[i] = 0;
    }
    for (int i = 0; i < 3; ++i)
        if (std::fabs(P1[i] - P0[i]) < a) P1[i] = P0[i];
    // Dropped before the generator is looked at, so the cache is gone on each path that follows,
    // including the early returns.
    drop_srev_cache(srev);
    gco_generator* gen = srev->generator;
    if (!gen || !gen->object) return 0;

    if (gen->kind == GCO_CONIC) {
        auto* conic = static_cast<gco_conic*>(gen->object);
        // A copy of the whole conic, since clearing frame entries also shifts the model centre
        // that the vertex stands for; restoring it brings back both.
        const gco_conic saved = *conic;
        double centre[3];
        // Taken before the frame is touched, because the vertex gives the true centre only
        // together with the frame it was stored in.
        conic_model_centre(conic, centre);
        // An error e in a frame entry moves a point at radius hmajor by about e times hmajor.
        // Dividing by hmajor therefore keeps the shift near a: with a = 0.0001 and hmajor 50 the
        // limit is 0.000002.
        const double limit = conic->hmajor > 0 ? a / conic->hmajor : a;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                if (std::fabs(conic->orient[i][k]) < limit) conic->orient[i][k] = 0;
        // The snapped frame made orthonormal again about its normal, the
        // centre kept in place.
        double n[3];
        frame_column(conic, 2, n);
        if (normalise_vector(n) != 0 || !reframe_conic(conic, n, centre, c)) {
            *conic = saved;
            return 0;
        }
        // F and E are the signed distances of the two axis ends from the conic's plane.
        const double F = (P0[0] - centre[0]) * n[0] + (P0[1] - centre[1]) * n[1] + (P0[2] - centre[2]) * n[2];
        const double E = (P1[0] - centre[0]) * n[0] + (P1[1] - centre[1]) * n[1] + (P1[2] - centre[2]) * n[2];
        if (std::fabs(F) < a && std::fabs(E) < a) {
            // The axis lies in the conic's plane: make the normal exactly
            // perpendicular to it and put the centre on the new plane.
            const double A[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
            double w[3], nn[3];
            // The double product (A cross n) cross A keeps the part of n perpendicular to the
            // axis, on the same side as n. It fails for an axis without length or parallel to n,
            // and the conic then keeps the frame set above.
            if (unit_cross_product(A, n, w, c) != 0 || unit_cross_product(w, A, nn, c) != 0) return 0;
            const double off = (centre[0] - P0[0]) * nn[0] + (centre[1] - P0[1]) * nn[1] + (centre[2] - P0[2]) * nn[2];
            // Slides the centre along the new normal onto the plane that contains the axis.
            const double moved[3] = {centre[0] - off * nn[0], centre[1] - off * nn[1], centre[2] - off * nn[2]};
            const gco_conic before = *conic;
            if (!reframe_conic(conic, nn, moved, c)) *conic = before;
        } else if (std::fabs(F) < a) {
            // Only the first end is near the conic's plane, so that end is moved into it and the
            // conic stays as it is. When neither end is near, nothing moves.
            for (int i = 0; i < 3; ++i) P0[i] -= F * n[i];
        } else if (std::fabs(E) < a) {
            for (int i = 0; i < 3; ++i) P1[i] -= E * n[i];
        }
        return 0;
    }
    generator_points g;
    if (gen->kind == GCO_STRING) {
        auto* s = static_cast<gco_string*>(gen->object);
        for (int k = 0; s->sections && k < s->num_sections; ++k) {
            std::vector<double*> part;
            for (int p = 0; s->sections[k].points && p < s->sections[k].num_points; ++p)
                part.push_back(s->sections[k].points + 3 * p);
            // One part per section, even an empty one, which the loops over the points simply pass
            // over.
            g.parts.push_back(part);
        }
        // Strings level radii from their second point on, and a plane normal that cannot be formed
        // is reported as -1.
        return snap_generator_to_axis_plane(g, P0, P1, t, a, c, true, 1);
    }
    if (gen->kind == GCO_PCURVE) {
        auto* pc = static_cast<gco_pcurve*>(gen->object);
        std::vector<double*> part;
        // Control points are four doubles apart; only the first three are read and written, so the
        // fourth keeps its value.
        for (int p = 0; pc->points && p < pc->npoints; ++p) part.push_back(pc->points + 4 * p);
        g.parts.push_back(part);
        g.origin = pc->origin;
        // With fail_is_error false the result is 0 on each path, so it is not looked at. Levelling
        // starts at the third control point, which leaves the second at its own radius.
        snap_generator_to_axis_plane(g, P0, P1, t, a, c, false, 2);
        // The samples were taken from the control points as they were before the snap.
        if (pc->samples) free_pcurve_data(&pc->samples);
    }
    return 0;
}

int square_tcyl_conic_generator(gco_block* block, int32_t tcyl_id, double t, double c) {
    auto* tcyl = object_of<gco_tcylinder>(block, tcyl_id, GCO_TCYLINDER);
    if (!tcyl || !tcyl->generator || tcyl->generator->kind != GCO_CONIC || !tcyl->generator->object ||
        !tcyl->directrix || tcyl->directrix->kind != GCO_STRING)
        return 0;
    double* d = two_point_section(static_cast<gco_string*>(tcyl->directrix->object));
    if (!d) return 0;
    // Direction of the directrix from its first two points; the conic's normal is to be made
    // parallel to it.
    double D[3] = {d[3] - d[0], d[4] - d[1], d[5] - d[2]};
    if (normalise_vector(D) != 0) return 0;
    auto* conic = static_cast<gco_conic*>(tcyl->generator->object);
    double n[3];
    frame_column(conic, 2, n);
    if (normalise_vector(n) != 0) return 0;
    double cosine = dot3(D, n);
    // Rounding can carry the product of two unit vectors just past 1, and the square root below
    // would then be of a negative number.
    cosine = std::fmax(-1.0, std::fmin(1.0, cosine));
    // The sine of the tilt times hmajor is how far the conic's rim leans out of the squared plane.
    // At hmajor 50 a tilt of 0.0001 radians gives 0.005, which is corrected for t = 0.01; a larger
    // lean counts as intended shape and stays.
    if (!(t > std::sqrt(1.0 - cosine * cosine) * conic->hmajor)) return 0;
    // The new normal keeps to the old one's side, so a conic facing against the directrix is not
    // turned over.
    const double s = cosine < 0 ? -1.0 : 1.0;
    const double nn[3] = {s * D[0], s * D[1], s * D[2]};
    double centre[3];
    conic_model_centre(conic, centre);
    gco_conic saved = *conic;
    // The cache is freed only when the frame has really changed; on failure the old conic and its
    // cache still agree.
    if (!reframe_conic(conic, nn, centre, c))
        *conic = saved;
    else if (tcyl->cache)
        free_tcyl_eval_cache(&tcyl->cache);
    return 0;
}

// ---- Plane origins ----------------------------------------------------------------

int recentre_plane_origin(gco_block* block, int32_t face_id) {
    auto* face = object_of<gco_face>(block, face_id, GCO_FACE);
    if (!face) return 0;
    auto* plane = object_of<gco_plane>(block, face->surfid, GCO_PLANE);
    if (!plane) return 0;
    double box[4];
    if (face_uv_bounds(face, box) != 0) return 0;
    const double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];
    // Moves the origin only when the face lies farther from it than its own extent in u or in v. A
    // u range of 100 to 110 qualifies (100 > 10); -5 to 5 does not (5 < 10).
    if (!(std::fmin(std::fabs(vmin), std::fabs(vmax)) > vmax - vmin ||
          std::fmin(std::fabs(umin), std::fabs(umax)) > umax - umin))
        return 0;
    const double uc = 0.5 * (umin + umax), vc = 0.5 * (vmin + vmax);
    double org[3];
    // The origin moves within the plane to the middle of the face's box, so the plane itself stays
    // the same set of points.
    for (int i = 0; i < 3; ++i) org[i] = plane->org[i] + uc * plane->uvec[i] + vc * plane->vvec[i];
    if (fix_solid_tracing()) {
        log_debug("Plane definition - face extents shift of org\n");
        log_debug("                   From %-.8f, %-.8f, %-.8f\n", plane->org[0], plane->org[1], plane->org[2]);
        log_debug("                    to  %-.8f, %-.8f, %-.8f\n", org[0], org[1], org[2]);
    }
    for (int i = 0; i < 3; ++i) plane->org[i] = org[i];
    const int n = face_entry_count(face);
    for (int i = 0; face->curvelist && i < n; ++i) {
        gco_pcurve* pc = face->curvelist[i];
        if (!pc) continue;
        // Takes the shift out of the curves again, so they describe the same model points: a curve
        // point at u = 105 with uc = 105 now has u = 0.
        pc->origin[0] -= uc;
        pc->origin[1] -= vc;
        // The samples still hold (u, v) values measured from the old origin.
        if (pc->samples) free_pcurve_data(&pc->samples);
    }
    return 0;
}

// ---- The stage --------------------------------------------------------------------

int redefine_solid_surfaces(gco_block* block, int32_t solid, double t) {
    const int32_t solid_type = type_of(block, solid);
    if (solid_type != GCO_BREP && solid_type != GCO_OPEN_SOLID) return -1;
    // Both accepted types are read through the same gco_brep layout.
    const auto* brep = static_cast<const gco_brep*>(block->gco_data[solid].entity);
    // Summed in 64 bits so that large shell counts cannot overflow; negative counts are left out.
    int64_t total = 0;
    for (int32_t s = 0; brep->nfaces && s < brep->nshells; ++s)
        if (brep->nfaces[s] > 0) total += brep->nfaces[s];
    std::vector<int32_t> faces;
    for (int64_t i = 0; brep->faceid && i < total; ++i) faces.push_back(brep->faceid[i]);
    const double c = 0.1 * t;

    // All conversions finish before any direction is collected, because the records must describe
    // the surface types that the write-back will find.
    for (int32_t f : faces) convert_face_surface(block, f, t, c);

    // records, kinds and faces share one index, and the write-back below relies on it.
    std::vector<surface_definition_record> records(faces.size());
    std::vector<int32_t> kinds(faces.size(), 0);
    for (size_t i = 0; i < faces.size(); ++i) collect_surface_directions(block, faces[i], c, &records[i], &kinds[i]);
    // Works on the records of all faces at once, which is why collecting and writing back are
    // separate loops: no surface may be written before the last one has been collected.
    regularise_directions(records.data(), static_cast<int32_t>(records.size()), c, 1e-12);
    int sum = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        auto* face = object_of<gco_face>(block, faces[i], GCO_FACE);
        if (!face) continue;
        const int32_t s = face->surfid;
        sum += apply_surface_directions(block, s, c, records[i], kinds[i]);
        const int32_t type = type_of(block, s);
        // Snapping follows the write-back, so it starts from the regularised directions rather
        // than being overwritten by them.
        if (type == GCO_TCYLINDER)
            sum += square_tcyl_conic_generator(block, s, t, c);
        else if (type == GCO_SREVOLUTION)
            sum += snap_srev_geometry(block, s, t, c);
    }
    records.clear();
    // Runs after the loop above, so each plane already has its final coefficients when the face
    // box is measured against its origin.
    for (int32_t f : faces)
        if (auto* face = object_of<gco_face>(block, f, GCO_FACE); face && type_of(block, face->surfid) == GCO_PLANE)
            sum += recentre_plane_origin(block, f);
    return sum;
}
