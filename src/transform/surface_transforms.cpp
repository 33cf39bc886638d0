/*
 * Maps surfaces, vertices and faces in place through pointers to their holders, with row vectors
 * (p M + t), so the matrix step comes before the translation. Analytic surfaces share one set of
 * helpers working on pointers into the object, and swept and ruled surfaces pass their generator
 * curves on to the curve transforms. Faces hold (u, v) curves drawn in their surface's parameters,
 * so a mirror, a scale or a reversal of the surface must be followed by a matching map of those
 * curves. The face functions read the current surface, which ties their result to the order of the
 * calls.
 */
#include "transform/surface_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "transform/curve_transforms.h"
#include "geometry/surface_uv_range.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/psurface_edit.h"
#include "geometry/psurface_knots.h"
#include "geometry/string_eval.h"
#include "math/vector_math.h"

namespace {

// The generator's curve by its kind: conic with the entry operation's scale
// handling (or rigidly), string, pcurve; other kinds are left alone.
void transform_generator_curve(gco_generator* generator, const gco_transform* record, const gco_transform* unit,
                               double scale, double determinant, bool rigid) {
    // A generator without an object is skipped silently, so a surface with an empty generator
    // still has its other parts transformed.
    if (!generator || !generator->object) return;
    switch (generator->kind) {
        case GCO_CONIC:
            with_holder<gco_conic>(generator->object, [&](gco_conic** h) {
                // The rigid callers pass a null unit record, so the rigid branch must stay on
                // transform_conic, which needs the full record only. Strings and pcurves use the
                // full record in both forms.
                return rigid ? transform_conic(record, h) : transform_conic_with_scale(h, record, unit, scale, determinant);
            });
            break;
        case GCO_STRING: with_holder<gco_string>(generator->object, [&](gco_string** h) { return transform_string(record, h); }); break;
        case GCO_PCURVE: with_holder<gco_pcurve>(generator->object, [&](gco_pcurve** h) { return transform_pcurve(record, h); }); break;
        default: break;
    }
}

// The three vectors of an analytic surface, by its type code.
struct analytic_frame {
    double* radius;      // first radius
    double* second;      // cone angle or minor radius; null for cylinder and sphere
    double* point;       // centre point
    double* axis;        // centre vector
    double* reference;   // reference axis
};

// Fills out with pointers into the object itself, so a write through the frame changes the
// surface. The type code is read from the first four bytes, so the object must begin with it.
// cone_layout selects the accepted pair, cylinder and sphere or cone and torus; a cone passed with
// cone_layout false gives false and leaves out unset.
bool frame_of(void* object, bool cone_layout, analytic_frame* out) {
    if (!object) return false;
    const int32_t type = *static_cast<int32_t*>(object);
    if (!cone_layout && type == GCO_CYLINDER) {
        auto s = static_cast<gco_cylinder*>(object);
        *out = {&s->radius, nullptr, s->centre_point, s->centre_vector, s->reference_axis};
    } else if (!cone_layout && type == GCO_SPHERE) {
        auto s = static_cast<gco_sphere*>(object);
        *out = {&s->radius, nullptr, s->centre_point, s->centre_vector, s->reference_axis};
    } else if (cone_layout && type == GCO_CONE) {
        auto s = static_cast<gco_cone*>(object);
        *out = {&s->radius, &s->cone_angle, s->centre_point, s->centre_vector, s->reference_axis};
    } else if (cone_layout && type == GCO_TORUS) {
        auto s = static_cast<gco_torus*>(object);
        *out = {&s->major_radius, &s->minor_radius, s->centre_point, s->centre_vector, s->reference_axis};
    } else {
        return false;
    }
    return true;
}

// The centre point is turned about the model origin before the translation is added; the other
// order would rotate the translation as well. Axis and reference are directions and get no
// translation. The radii are not touched, so a matrix that also scales needs scale_analytic for
// them.
int rotate_analytic(const gco_transform* record, void** holder, bool cone_layout) {
    analytic_frame f;
    if (!record || !holder || !frame_of(*holder, cone_layout, &f)) return -1;
    transform_direction(*record, f.point);
    transform_direction(*record, f.axis);
    transform_direction(*record, f.reference);
    for (int k = 0; k < 3; ++k) f.point[k] += record->translation[k];
    return 0;
}

int scale_analytic(double scale, void** holder, bool cone_layout, bool both_radii) {
    analytic_frame f;
    if (!holder || !frame_of(*holder, cone_layout, &f)) return -1;
    *f.radius *= scale;
    // The second value is a length on a torus but an angle on a cone, and a uniform scale keeps
    // angles. frame_of accepts both types here, so both_radii alone separates them: scale_torus
    // passes true and scale_cone false.
    if (both_radii && f.second) *f.second *= scale;
    for (int k = 0; k < 3; ++k) f.point[k] *= scale;
    return 0;
}

int translate_analytic(const double translation[3], void** holder, bool cone_layout) {
    analytic_frame f;
    if (!translation || !holder || !frame_of(*holder, cone_layout, &f)) return -1;
    for (int k = 0; k < 3; ++k) f.point[k] += translation[k];
    return 0;
}

constexpr double kTwoPi = 6.283185307179586;

// The face object of slot face_id, or null when the slot is not a face with an
// object.
gco_face* face_of(gco_data* slots, int num_ents, int face_id) {
    // The id is range-checked before the slot is indexed. The entity type is checked on the header
    // only, so a face slot without an object gives null through the final cast.
    if (!slots || face_id < 0 || face_id >= num_ents || !slots[face_id].header ||
        slots[face_id].header->entity_type != GCO_FACE)
        return nullptr;
    return static_cast<gco_face*>(slots[face_id].entity);
}

// Type code of the surface in slot id; -1 for an id outside the block or a
// slot without header or object.
int surface_type_of(const gco_data* slots, int num_ents, int32_t id) {
    if (!slots || id < 0 || id >= num_ents || !slots[id].header || !slots[id].entity) return -1;
    return slots[id].header->entity_type;
}

// reverse_face, its failure (loops that cannot be walked) logged.
int reverse_face_logged(gco_face* face, int face_id) {
    if (reverse_face(face) == 0) return 0;
    log_error("Error in face reversal - face %d has unusable loops\n", face_id);
    return -1;
}

// An affine map a x + b of one parameter.
struct parameter_map {
    double a, b;
};

// Every (u, v) curve of the face's edge uses maps its model u and v (origin
// plus control point) through the two maps: the origin is mapped, the control
// points, stored relative to it, only scaled. Sample tables no longer match
// and are dropped.
void map_face_uv_curves(gco_face* face, parameter_map u, parameter_map v) {
    // curvelist is one flat array with an entry for each edge use, domain after domain, so its
    // length is the sum of nedges over the domains. With nedges 4 and 2 the loop visits 6 entries.
    // Negative counts add nothing, and uses without a curve are null and skipped.
    if (!face || !face->curvelist || !face->nedges) return;
    int64_t uses = 0;
    for (int32_t d = 0; d < face->ndom; ++d) uses += std::max<int32_t>(face->nedges[d], 0);
    for (int64_t k = 0; k < uses; ++k) {
        gco_pcurve* curve = face->curvelist[k];
        if (!curve) continue;
        // Example with v -> 2 pi - v: origin 1.0 and control value 0.5 stand for v = 1.5. The
        // origin becomes 2 pi - 1.0 and the control value -0.5, which add up to 2 pi - 1.5. Adding
        // b to the control values too would count the offset twice.
        curve->origin[0] = u.a * curve->origin[0] + u.b;
        curve->origin[1] = v.a * curve->origin[1] + v.b;
        for (int16_t i = 0; curve->points && i < curve->npoints; ++i) {
            // Points lie four doubles apart; the first two are u and v, and the other two keep
            // their values.
            curve->points[4 * i] *= u.a;
            curve->points[4 * i + 1] *= v.a;
        }
        free_pcurve_data(&curve->samples);
    }
}

// Used both by the check in surface_reversible and by the reversal itself, so the two agree on the
// accepted kinds. A kind added here must also be one that reverse_gco_curve can handle.
bool reversible_generator(const gco_generator* generator) {
    return generator && generator->object &&
           (generator->kind == GCO_CONIC || generator->kind == GCO_STRING || generator->kind == GCO_PCURVE);
}

// The generator's curve reversed by its kind (conic, string or pcurve).
void reverse_generator_curve(gco_generator* generator) {
    if (!reversible_generator(generator)) return;
    curve_object_slot view;
    // reverse_gco_curve works on a block slot, while a generator holds only a kind and an object,
    // so a temporary slot is built around them for the call.
    make_curve_object_slot(generator->kind, generator->object, &view);
    reverse_gco_curve(&view.slot);
}

// The parameter range over which a face reversal maps u: the surface's range
// (get_surface_uv_range), except that a swept surface's string generator is
// evaluated at its native parameter, the point index 0 .. L, where the range
// reports 0 .. 1; the two agree only for a string of two points.
void reversal_range(gco_data* slots, int32_t surface, double range[4]) {
    // The slot must already have passed surface_type_of and surface_reversible, since its header
    // and entity are read here without a test. range[0] and range[2] are the lower and upper u
    // limits.
    get_surface_uv_range(slots, surface, range);
    const gco_data& slot = slots[surface];
    const gco_generator* generator = nullptr;
    if (slot.header->entity_type == GCO_TCYLINDER) generator = static_cast<const gco_tcylinder*>(slot.entity)->generator;
    if (slot.header->entity_type == GCO_SREVOLUTION) generator = static_cast<const gco_srevolution*>(slot.entity)->generator;
    if (!generator || generator->kind != GCO_STRING || !generator->object) return;
    auto string = static_cast<const gco_string*>(generator->object);
    if (string->num_sections < 1 || !string->sections || string->sections[0].num_points < 2) return;
    range[0] = 0.0;
    // A string of 5 points is evaluated over 0 .. 4, so the upper limit becomes 4. With the
    // reported 0 .. 1 the uv curves would be shifted by the wrong amount.
    range[2] = string->sections[0].num_points - 1;
}

// True when reverse_surface can reverse the slot's surface.
bool surface_reversible(const gco_data* slot) {
    // Tests without changing anything, which lets reverse_face_surface refuse before it touches
    // the face. Its cases must match the switch in reverse_surface: a type accepted here but not
    // handled there would leave the face turned over on an unreversed surface.
    if (!slot || !slot->header || !slot->entity) return false;
    switch (slot->header->entity_type) {
        case GCO_PSURFACE: return psurface_net_ok(static_cast<const gco_psurface*>(slot->entity));
        case GCO_TCYLINDER: return reversible_generator(static_cast<const gco_tcylinder*>(slot->entity)->generator);
        case GCO_SREVOLUTION: {
            auto r = static_cast<const gco_srevolution*>(slot->entity);
            return r->axis && reversible_generator(r->generator);
        }
        case GCO_PLANE: return true;
        default: return false;
    }
}

}  // namespace

// ------------------------------------------------------------- psurface

int rotate_psurface(const double m[9], gco_psurface** holder) {
    if (!holder || !*holder || !m) return -1;
    gco_psurface* s = *holder;
    free_knot_line_cache(&s->knot_lines);
    // rows[0] is the start of one contiguous net of ncols x nrows points, four doubles each: 4
    // columns and 3 rows give 12 points in 48 doubles. Negative counts become 0, and the product
    // is formed in 64 bits.
    const int64_t count = static_cast<int64_t>(std::max<int16_t>(s->ncols, 0)) * std::max<int16_t>(s->nrows, 0);
    for (int64_t k = 0; s->rows && s->rows[0] && k < count; ++k) rotate_vector(s->rows[0] + 4 * k, m);
    // Origin and control points are summed to give the geometry, and (o + p) M = o M + p M, so
    // both parts must be rotated.
    rotate_vector(s->origin, m);
    return 0;
}

int translate_psurface(const double translation[3], gco_psurface** holder) {
    if (!holder || !*holder || !translation) return -1;
    gco_psurface* s = *holder;
    free_knot_line_cache(&s->knot_lines);
    const int64_t count = static_cast<int64_t>(std::max<int16_t>(s->ncols, 0)) * std::max<int16_t>(s->nrows, 0);
    // Only one part of the sum may take the translation. With origin x 1, control x 2 and t 5, the
    // point moves from 3 to 8; shifting the origin as well would give 13. The fourth value of each
    // point is left alone.
    for (int64_t k = 0; s->rows && s->rows[0] && k < count; ++k)
        for (int j = 0; j < 3; ++j) s->rows[0][4 * k + j] += translation[j];
    return 0;
}

int transform_psurface(const gco_transform* record, gco_psurface** holder) {
    if (!record || rotate_psurface(record->matrix, holder) != 0) return -1;
    return translate_psurface(record->translation, holder);
}

// ---------------------------------------------------------------- plane

int rotate_plane(const gco_transform* record, gco_plane** holder) {
    if (!record || !holder || !*holder) return -1;
    gco_plane* p = *holder;
    transform_direction(*record, p->org);
    transform_direction(*record, p->uvec);
    transform_direction(*record, p->vvec);
    // d is not updated here: a pure rotation turns the normal and org together, so their dot
    // product stays the same.
    double normal[3] = {p->a, p->b, p->c};
    transform_direction(*record, normal);
    p->a = normal[0];
    p->b = normal[1];
    p->c = normal[2];
    return 0;
}

int translate_plane(const double translation[3], gco_plane** holder) {
    if (!translation || !holder || !*holder) return -1;
    gco_plane* p = *holder;
    for (int k = 0; k < 3; ++k) p->org[k] += translation[k];
    // Example: normal (0, 0, 1), d = 2 and t = (0, 0, 3) give d = 5, the height of the moved
    // plane.
    p->d += p->a * translation[0] + p->b * translation[1] + p->c * translation[2];
    return 0;
}

int transform_plane(const gco_transform* record, gco_plane** holder) {
    if (rotate_plane(record, holder) != 0) return -1;
    return translate_plane(record->translation, holder);
}

int transform_plane_with_scale(gco_plane** holder, const gco_transform* record, const gco_transform* unit,
                               double scale, double determinant) {
    if (!record || !unit) return -1;
    // The unit record keeps the normal, uvec and vvec at their lengths; the scale then goes into
    // org alone. A translation held in the unit record would be scaled along with org below.
    const int status = transform_plane(unit, holder);
    if (status != 0) return status;
    gco_plane* p = *holder;
    // Mirroring turns the surface normal. For a plane mirror_face only negates dirn, so the two
    // changes belong together.
    if (determinant < 0.0) {
        p->a = -p->a;
        p->b = -p->b;
        p->c = -p->c;
        p->d = -p->d;
    }
    for (int k = 0; k < 3; ++k) p->org[k] = p->org[k] * scale + record->translation[k];
    // Computed afresh from the final org, so it must follow the line that scales and moves it.
    // With normal (0, 0, 1), org z = 2, scale 3 and translation z = 1, org z becomes 7 and d
    // becomes -7.
    p->d = -(p->a * p->org[0] + p->b * p->org[1] + p->c * p->org[2]);
    return status;
}

// ------------------------------------------------------ analytic surfaces

int rotate_cylinder(const gco_transform* record, void** holder) { return rotate_analytic(record, holder, false); }
int rotate_cone(const gco_transform* record, void** holder) { return rotate_analytic(record, holder, true); }
int scale_cylinder(double scale, void** holder) { return scale_analytic(scale, holder, false, false); }
int scale_cone(double scale, void** holder) { return scale_analytic(scale, holder, true, false); }
int scale_torus(double scale, void** holder) { return scale_analytic(scale, holder, true, true); }
int translate_cylinder(const double translation[3], void** holder) { return translate_analytic(translation, holder, false); }
int translate_cone(const double translation[3], void** holder) { return translate_analytic(translation, holder, true); }

// ------------------------------------------------- swept and ruled surfaces

namespace {

int tcylinder_common(gco_tcylinder** holder, const gco_transform* record, const gco_transform* unit, double scale,
                     double determinant, bool rigid) {
    if (!holder || !*holder || !record) return -1;
    gco_tcylinder* t = *holder;
    if (!rigid && t->gco_type != GCO_TCYLINDER) return -1;
    // The directrix is a direction: rotated (and scaled), never translated.
    if (!t->directrix || t->directrix->kind != GCO_STRING || !t->directrix->object) return -1;
    // Dropped before the first geometry change, so a directrix transform that fails part way
    // leaves no cache of the old shape.
    free_tcyl_eval_cache(&t->cache);
    // Only the matrix is applied. The directrix gives the sweep direction and length, and a
    // translation would bend and stretch the sweep; the position comes from the generator curve.
    if (with_holder<gco_string>(t->directrix->object,
                                [&](gco_string** h) { return transform_string_points(record->matrix, h); }) != 0)
        return -1;
    transform_generator_curve(t->generator, record, unit, scale, determinant, rigid);
    return 0;
}

int srevolution_common(gco_srevolution** holder, const gco_transform* record, const gco_transform* unit,
                       double scale, double determinant, bool rigid) {
    if (!holder || !*holder || !record) return -1;
    gco_srevolution* s = *holder;
    if (!rigid && s->gco_type != GCO_SREVOLUTION) return -1;
    // The axis has a place in space as well as a direction, so unlike a directrix it takes the
    // full record, translation included.
    transform_string(record, &s->axis);
    transform_generator_curve(s->generator, record, unit, scale, determinant, rigid);
    free_srev_eval_cache(&s->cache);
    return 0;
}

}  // namespace

int transform_tcylinder(gco_tcylinder** holder, const gco_transform* record, const gco_transform* unit,
                        double scale, double determinant) {
    return tcylinder_common(holder, record, unit, scale, determinant, false);
}

int transform_srevolution(gco_srevolution** holder, const gco_transform* record, const gco_transform* unit,
                          double scale, double determinant) {
    return srevolution_common(holder, record, unit, scale, determinant, false);
}

int transform_rsurface(gco_rsurface** holder, const gco_transform* record, const gco_transform* unit,
                       double scale, double determinant) {
    if (!holder || !*holder || !record || (*holder)->gco_type != GCO_RSURFACE) return -1;
    gco_rsurface* r = *holder;
    transform_string(record, &r->string);
    for (int k = 0; r->curves && k < 2; ++k) transform_generator_curve(r->curves[k], record, unit, scale, determinant, false);
    return 0;
}

int transform_tcylinder_rigid(const gco_transform* record, gco_tcylinder** holder) {
    // The null unit record and the factors of 1.0 are placeholders that the shared body must not
    // use when rigid is true.
    return tcylinder_common(holder, record, nullptr, 1.0, 1.0, true);
}

int transform_srevolution_rigid(const gco_transform* record, gco_srevolution** holder) {
    return srevolution_common(holder, record, nullptr, 1.0, 1.0, true);
}

int transform_rsurface_rigid(const gco_transform* record, gco_rsurface** holder) {
    if (!holder || !*holder || !record) return -1;
    gco_rsurface* r = *holder;
    // Rotation of every part, then translation of every part.
    for (int pass = 0; pass < 2; ++pass) {
        const bool rotating = pass == 0;
        if (r->string && (rotating ? transform_string_points(record->matrix, &r->string)
                                   : translate_string(record->translation, &r->string)) != 0)
            return -1;
        for (int k = 0; r->curves && k < 2; ++k) {
            gco_generator* g = r->curves[k];
            if (!g) continue;
            // Starting at -1 makes a generator of an unlisted kind fail the call. A missing
            // generator is skipped above and is no failure.
            int status = -1;
            switch (g->kind) {
                case GCO_CONIC:
                    status = with_holder<gco_conic>(g->object, [&](gco_conic** h) {
                        return rotating ? rotate_conic_axes(record, h) : translate_conic_in_local_axes(record->translation, h);
                    });
                    break;
                case GCO_STRING:
                    status = with_holder<gco_string>(g->object, [&](gco_string** h) {
                        return rotating ? transform_string_points(record->matrix, h) : translate_string(record->translation, h);
                    });
                    break;
                case GCO_PCURVE:
                    status = with_holder<gco_pcurve>(g->object, [&](gco_pcurve** h) {
                        return rotating ? rotate_pcurve(record->matrix, h) : translate_pcurve(record->translation, h);
                    });
                    break;
                default: break;
            }
            if (status != 0) return -1;
        }
    }
    return 0;
}

// ------------------------------------------------------------ vertex, face

int rotate_vertex(const double m[9], gco_vertex** holder) {
    if (!m || !holder || !*holder) return -1;
    rotate_vector((*holder)->org, m);
    return 0;
}

int translate_vertex(const double translation[3], gco_vertex** holder) {
    if (!translation || !holder || !*holder) return -1;
    for (int k = 0; k < 3; ++k) (*holder)->org[k] += translation[k];
    return 0;
}

int transform_vertex(const gco_transform* record, gco_vertex** holder) {
    if (!record || rotate_vertex(record->matrix, holder) != 0) return -1;
    return translate_vertex(record->translation, holder);
}

int scale_face_uv_curves(gco_face* face, double su, double sv) {
    // Pure scaling about the parameter origin, so both offsets are 0.
    map_face_uv_curves(face, {su, 0.0}, {sv, 0.0});
    return 0;
}

int transform_face(gco_data* slots, int num_ents, int face_id, const gco_transform* record,
                   const gco_transform* unit, double scale, double determinant) {
    (void)record;
    (void)unit;
    gco_face* face = face_of(slots, num_ents, face_id);
    if (!face) return -1;
    int sum = 0;
    // The surface must already be transformed, because mirror_face may read its current parameter
    // range. A failure adds -1 to the sum and does not stop the scale step.
    if (determinant < 0.0) sum += mirror_face(slots, num_ents, face_id);
    if (std::fabs(scale - 1.0) > 1e-6) {
        const int surface_type = surface_type_of(slots, num_ents, face->surfid);
        // On a plane u and v are both lengths. On a cylinder or cone u is a length and v an angle,
        // so scale 2 takes (3, 1.2) to (6, 1.2). Spheres and tori have angles in both directions
        // and need no change.
        if (surface_type == GCO_PLANE) sum += scale_face_uv_curves(face, scale, scale);
        else if (surface_type == GCO_CYLINDER || surface_type == GCO_CONE) sum += scale_face_uv_curves(face, scale, 1.0);
    }
    return sum;
}

int mirror_face(gco_data* slots, int num_ents, int face_id) {
    gco_face* face = face_of(slots, num_ents, face_id);
    if (!face) return -1;
    const int surface_type = surface_type_of(slots, num_ents, face->surfid);
    // Negated first for every surface type. Where the face is then reversed, reverse_face negates
    // it again, so dirn ends as it began.
    face->dirn = -face->dirn;
    int status = 0;
    if (surface_type == GCO_SREVOLUTION) {
        // Mirroring makes the angle about the axis run backwards; reversing the axis string brings
        // v back in step with the existing uv curves. What remains is the reversed generator,
        // which is why only u is mapped there.
        status = reverse_face_surface(slots, num_ents, face_id);
    } else if (surface_type >= GCO_CYLINDER && surface_type <= GCO_TORUS) {
        status = reverse_face_logged(face, face_id);
        // The offset 2 pi keeps angles within one turn: 0 .. 2 pi maps onto itself, and v = 1.5
        // becomes about 4.783. It runs only after reverse_face has succeeded, so a face with
        // unusable loops keeps its curves.
        if (status == 0) map_face_uv_curves(face, {1.0, 0.0}, {-1.0, kTwoPi});
    }
    // Not turned over: the surface kept its outward sense, and so does the face.
    if (status != 0) face->dirn = -face->dirn;
    return status == 0 ? 0 : -1;
}

// ---------------------------------------------------------- surface reversal

int reverse_surface(gco_data* slot) {
    // All tests come before the first change, so -1 leaves the surface as it was. The uv curves of
    // faces on it are not adjusted here; reverse_face_surface does that for one face, and other
    // faces sharing the surface would not follow.
    if (!surface_reversible(slot)) return -1;
    switch (slot->header->entity_type) {
        case GCO_PSURFACE: reverse_psurface_u(static_cast<gco_psurface*>(slot->entity)); break;
        case GCO_TCYLINDER: {
            auto t = static_cast<gco_tcylinder*>(slot->entity);
            reverse_generator_curve(t->generator);
            free_tcyl_eval_cache(&t->cache);
            break;
        }
        case GCO_SREVOLUTION: {
            auto r = static_cast<gco_srevolution*>(slot->entity);
            reverse_generator_curve(r->generator);
            reverse_string(&r->axis);
            free_srev_eval_cache(&r->cache);
            break;
        }
        case GCO_PLANE: reverse_plane(static_cast<gco_plane*>(slot->entity)); break;
        default: return -1;
    }
    return 0;
}

int reverse_face_surface(gco_data* slots, int num_ents, int face_id) {
    gco_face* face = face_of(slots, num_ents, face_id);
    if (!face) {
        log_error("Error in face reversal - entity %d is not a face\n", face_id);
        return -1;
    }
    const int32_t surface = face->surfid;
    // surface_type_of comes first because it checks the id, which makes the slot address in the
    // second test valid.
    if (surface_type_of(slots, num_ents, surface) < 0 || !surface_reversible(&slots[surface])) {
        log_error("Error in face reversal - surface %d of face %d cannot be reversed\n", surface, face_id);
        return -1;
    }
    const bool plane = slots[surface].header->entity_type == GCO_PLANE;
    double before[4];
    // Must be read before the surface is reversed, since the reversal can move the range and the
    // map needs both ends.
    reversal_range(slots, surface, before);
    const double width = before[2] - before[0];
    // The width goes into the slope of the u map, so a zero, infinite or NaN range is refused
    // while nothing has changed. A plane maps v by a plain sign change and needs no range.
    if (!plane && !(width != 0.0 && std::isfinite(width))) {
        log_error("Error in face reversal - surface %d of face %d has an empty u range\n", surface, face_id);
        return -1;
    }
    // The last step that can fail, so it runs before the surface is changed. The status of
    // reverse_surface needs no test, as surface_reversible has already accepted the slot.
    if (reverse_face_logged(face, face_id) != 0) return -1;
    reverse_surface(&slots[surface]);
    if (plane) {
        map_face_uv_curves(face, {1.0, 0.0}, {-1.0, 0.0});
        return 0;
    }
    // Every reversal keeps the width of the range, so k is -1 up to rounding.
    double after[4];
    reversal_range(slots, surface, after);
    const double k = width / (after[0] - after[2]);
    // Sends the old lower limit to the new upper one. With 2 .. 5 before and 0 .. 3 after, k = 3 /
    // (0 - 3) = -1 and the offset is 3 + 2 = 5, so u = 2 becomes 3 and u = 5 becomes 0.
    map_face_uv_curves(face, {k, after[2] - before[0] * k}, {1.0, 0.0});
    return 0;
}
