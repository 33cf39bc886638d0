/*
 * Applies one transform to solids: B-rep solids entity by entity, facetted solids as point arrays,
 * and primitives through their parameter records. In a primitive, positions take the full record,
 * directions take only the unit matrix so that they keep their length, and sizes are multiplied by
 * the scale. A mirroring transform needs a further step that turns facets, axes or limits round.
 * transform_csol_operands passes primitive operands to transform_primitive_for_scale, which
 * follows ids into the slot array, while transform_psol stays inside one record and keeps the
 * expression texts in step with the values.
 */
#include "transform/solid_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "geometry/face_topology.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/contours.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "transform/entity_transforms.h"
#include "transform/expression_scaling.h"
#include "transform/surface_transforms.h"
#include "math/vector_math.h"

namespace {

// A result other than null has an id in range, a header of the wanted type and an object, so
// callers cast the entity without further tests.
const gco_data* slot_of_type(const gco_data* slots, int num_ents, int id, int type) {
    if (!slots || id < 0 || id >= num_ents || !slots[id].header || slots[id].header->entity_type != type ||
        !slots[id].entity)
        return nullptr;
    return &slots[id];
}

// A plane record of nine doubles: origin as a point, both axes by R.
void map_frame(double frame[9], const gco_transform* record, const gco_transform* unit) {
    transform_position(*record, frame);
    transform_direction(*unit, frame + 3);
    transform_direction(*unit, frame + 6);
}

// The value and its text multiplied by factor.
void scale_pair(prim_value* pair, double factor) {
    // The text comes first because a missing one is printed from the value: 10 times 2 gives "20",
    // whereas scaling the value first would give "40".
    char* text = scale_expression(pair->expr, pair->value, factor);
    std::free(pair->expr);
    pair->expr = text;
    pair->value *= factor;
}

// Mirror exchange of two limits: A takes -B and B takes -A, with their texts.
void mirror_swap(prim_value* a, prim_value* b, double determinant) {
    // Both new texts are built before either old one is freed, since each comes from the other
    // limit. With a determinant of -1 the limits 30 and 10 become -10 and -30, and the text "b"
    // crosses over as "(b)*-1".
    char* a_text = scale_expression(b->expr, b->value, determinant);
    char* b_text = scale_expression(a->expr, a->value, determinant);
    std::free(a->expr);
    std::free(b->expr);
    const double a_value = a->value;
    a->expr = a_text;
    b->expr = b_text;
    a->value = -b->value;
    b->value = -a_value;
}

// Calls f for every curve id of every domain of every solution of the contour.
template <typename F>
void for_each_contour_curve(const cont_def* contour, F f) {
    for (int32_t s = 0; contour && contour->sols && s < contour->nsols; ++s) {
        const cont_sol* sol = contour->sols[s];
        for (int32_t d = 0; sol && sol->doms && d < sol->ndoms; ++d) {
            const cont_dom* dom = sol->doms[d];
            for (int32_t k = 0; dom && dom->curves && k < dom->curve_count; ++k) f(dom->curves[k]);
        }
    }
}

int transform_psurface_entity(const gco_transform* record, gco_data* slots, int num_ents, int id) {
    const gco_data* slot = slot_of_type(slots, num_ents, id, GCO_PSURFACE);
    if (!slot) {
        log_error("Unsupported primitive type for transformation\n");
        log_error(" surface id %d is not a psurface\n", id);
        return -1;
    }
    auto surface = static_cast<gco_psurface*>(slot->entity);
    const int status = transform_psurface(record, &surface);
    slots[id].entity = surface;
    return status;
}

// A negative shell count adds nothing, and without a face list the result is 0, so loops up to
// this total never read a null list.
int64_t total_faces(const gco_brep* solid) {
    int64_t n = 0;
    for (int32_t s = 0; solid->nfaces && s < solid->nshells; ++s) n += std::max<int32_t>(solid->nfaces[s], 0);
    return solid->faceid ? n : 0;
}

}  // namespace

// Gathers the ids first and then transforms each one, so that a curve shared by two faces moves
// once. The faces come after the surfaces, curves and vertices they refer to. -1 when the solid
// has no faces or the id list would outgrow an int.
int transform_brep_entities(gco_data* slots, int num_ents, int solid_id, const gco_transform* record,
                            const gco_transform* unit, double scale, double determinant) {
    const gco_data* slot = slot_of_type(slots, num_ents, solid_id, GCO_BREP);
    if (!slot) slot = slot_of_type(slots, num_ents, solid_id, GCO_OPEN_SOLID);
    if (!slot) return -1;
    auto solid = static_cast<const gco_brep*>(slot->entity);
    const int64_t faces = total_faces(solid);
    int64_t uses = 0;
    for (int64_t f = 0; f < faces; ++f)
        if (const gco_data* face_slot = slot_of_type(slots, num_ents, solid->faceid[f], GCO_FACE)) {
            auto face = static_cast<const gco_face*>(face_slot->entity);
            for (int32_t d = 0; face->nedges && d < face->ndom; ++d) uses += std::max<int32_t>(face->nedges[d], 0);
        }
    // A face adds itself and its surface, an edge use adds a curve and two vertices. A box with 6
    // faces of 4 edges gives 2 * 6 + 3 * 24 = 84, ample for its distinct 6 surfaces, 12 curves, 8
    // vertices and 6 faces.
    const int64_t bound = 2 * faces + 3 * uses;
    if (bound <= 0 || bound > INT32_MAX) return -1;
    std::vector<int32_t> ids(static_cast<size_t>(bound));
    int count = 0;
    collect_solid_entities(slots, num_ents, solid_id, ids.data(), static_cast<int>(bound), &count);
    for (int64_t f = 0; f < faces && count < bound; ++f) ids[count++] = solid->faceid[f];
    int sum = 0;
    for (int k = 0; k < count; ++k) sum += transform_gco_entity(slots, num_ents, ids[k], record, unit, scale, determinant);
    if (determinant < 0.0) {
        const double units = run_options.units;
        // Units of 0.001 give a tolerance of 0.1; zero, negative or tiny units fall back to 1e-4,
        // which also avoids a division by zero.
        const double tolerance = units > 1e-4 ? 1e-4 / units : 1e-4;
        for (int64_t f = 0; f < faces; ++f) {
            const gco_data* face_slot = slot_of_type(slots, num_ents, solid->faceid[f], GCO_FACE);
            if (!face_slot) continue;
            const int32_t surface = static_cast<const gco_face*>(face_slot->entity)->surfid;
            if (surface < 0 || surface >= num_ents || !slots[surface].header) continue;
            const int type = slots[surface].header->entity_type;
            // The analytic surface types have consecutive codes, so one range test selects them.
            // This step waits until the loop above has been through all collected entities.
            if (type >= GCO_CYLINDER && type <= GCO_TORUS)
                sum += generate_face_topology(slots, solid->faceid[f], tolerance, 1);
        }
    }
    return sum;
}

// The kind tells how the point array is divided. Kind 1 holds n positions and then n vectors; kind
// 2 holds n positions, n vectors and a last third that stays unchanged; any other kind holds
// positions alone. Vectors are rotated but neither scaled nor shifted. With 12 entries of kind 2,
// n is 4: entries 0 to 3 are fully transformed, 4 to 7 only rotated, 8 to 11 left alone.
int transform_fsol_points(int kind, const gco_transform* record, fsol** holder) {
    transform_factors factors;
    if (!holder || !*holder || !record || derive_transform_factors(*record, &factors) != 0) return -1;
    fsol* object = *holder;
    if (object->npts < 0 || (object->npts > 0 && !object->points)) return -1;
    const int32_t npts = object->npts;
    const int32_t n = kind == 1 ? npts / 2 : kind == 2 ? npts / 3 : npts;
    if (npts > 0) {
        double* points = object->points[0];
        for (int32_t i = 0; i < 3 * n; ++i) points[i] *= factors.scale;
        transform_point_array(points, kind == 2 ? 2 * n : npts, factors.unit.matrix);
    }
    for (int32_t f = 0; object->facets && f < object->nfac; ++f)
        rotate_vector(object->facets[f].normal, factors.unit.matrix);
    // The translation is added last so that it is neither scaled nor rotated.
    for (int32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) object->points[i][k] += record->translation[k];
    return 0;
}

int transform_primitive_data(int kind, const gco_transform* record, fsol** holder) {
    if (!holder || !*holder || !record) return -1;
    // A failure here returns before the reversal, so the facets are not turned round for points
    // that were never transformed.
    const int status = transform_fsol_points(kind, record, holder);
    if (status != 0) return status;
    double determinant = 0.0;
    matrix_determinant(record, &determinant);
    if (determinant < 0.0) reverse_fsol_facets(*holder, kind);
    return 0;
}

// For kinds 1 and 2 the vector block, entries n to 2n - 1, is negated and the polygon lists stay
// as they are. For other kinds the vertex order of each polygon is reversed instead.
void reverse_fsol_facets(fsol* object, int kind) {
    if (!object) return;
    if (kind == 1 || kind == 2) {
        const int32_t n = kind == 1 ? object->npts / 2 : object->npts / 3;
        for (int32_t i = n; object->points && i < 2 * n; ++i)
            for (int k = 0; k < 3; ++k) object->points[i][k] = -object->points[i][k];
        return;
    }
    for (int32_t f = 0; object->facets && f < object->nfac; ++f) {
        int32_t* list = object->facets[f].polys;
        const int32_t polygons = std::abs(object->facets[f].npoly);
        // The list holds a count for each polygon, followed by that many indices. 3 5 6 7 4 1 2 3
        // 4 becomes 3 7 6 5 4 4 3 2 1: the counts keep their places, and at steps from one to the
        // next. A negative count ends the walk, because the next polygon could not be located from
        // it.
        for (int32_t p = 0, at = 0; list && p < polygons; ++p) {
            const int32_t k = list[at];
            if (k < 0) break;
            std::reverse(list + at + 1, list + at + 1 + k);
            at += k + 1;
        }
    }
}

int scale_fsol_points(double scale, void** holder) {
    if (!holder || !*holder) return -1;
    // Both structs begin with their type code as a 32-bit integer, and this read of the untyped
    // holder depends on that member staying first.
    const int32_t type = *static_cast<int32_t*>(*holder);
    Avector* points = nullptr;
    int32_t npts = 0;
    if (type == GCO_FSOL) {
        points = static_cast<fsol*>(*holder)->points;
        npts = static_cast<fsol*>(*holder)->npts;
    } else if (type == GCO_FSOL2) {
        points = static_cast<fsol2*>(*holder)->points;
        npts = static_cast<fsol2*>(*holder)->npts;
    } else {
        return -1;
    }
    for (int32_t i = 0; points && i < npts; ++i)
        for (int k = 0; k < 3; ++k) points[i][k] *= scale;
    return 0;
}

int transform_fsol2(const gco_transform* record, fsol2** holder) {
    if (!holder || !*holder || !record) return -1;
    fsol2* object = *holder;
    if (object->npts < 0) return -1;
    if (object->points) transform_point_array(object->points[0], object->npts, record->matrix);
    if (object->normals) transform_point_array(object->normals[0], object->npts, record->matrix);
    // Only the points are shifted, because a translation does not change a normal.
    for (int32_t i = 0; object->points && i < object->npts; ++i)
        for (int k = 0; k < 3; ++k) object->points[i][k] += record->translation[k];
    return 0;
}

void reverse_fsol2_facets(fsol2* object) {
    if (!object) return;
    for (int32_t f = 0; object->facets && f < object->nfac; ++f) {
        int32_t* list = object->facets[f].polys;
        // The list layout is that of reverse_fsol_facets, but npoly is taken with its sign, so a
        // facet with a negative value is left as it is.
        for (int32_t p = 0, at = 0; list && p < object->facets[f].npoly; ++p) {
            const int32_t k = list[at];
            if (k < 0) break;
            std::reverse(list + at + 1, list + at + 1 + k);
            at += k + 1;
        }
    }
}

// A row of ops is an operation code and two operands. For codes 4 and 5 the first operand is a
// psurface or a plane, transformed right here, and only the second is a primitive; lower codes
// have primitives in both places. Primitive ids of 0 or less are passed over.
int transform_csol_operands(const gco_transform* record, const gco_transform* unit, double scale, csol* object,
                            gco_data* slots, int num_ents) {
    if (!object || !record || !unit) return -1;
    int sum = 0;
    for (int32_t r = 0; object->ops && r < object->nops; ++r) {
        const int32_t operation = object->ops[r][0];
        if (operation >= 6) continue;
        int first_primitive = 1;
        if (operation == 4 || operation == 5) {
            first_primitive = 2;
            const int32_t cut = object->ops[r][1];
            if (slot_of_type(slots, num_ents, cut, GCO_PSURFACE)) {
                sum += transform_psurface_entity(record, slots, num_ents, cut);
            } else if (slot_of_type(slots, num_ents, cut, GCO_PLANE)) {
                auto plane = static_cast<gco_plane*>(slots[cut].entity);
                // Rotation, scale and translation are separate steps, with the translation last so
                // that it is not scaled. With no rotation, a scale of 2 and a translation of (5,
                // 0, 0), the origin (1, 0, 0) goes to (2, 0, 0) and then to (7, 0, 0).
                transform_plane(unit, &plane);
                for (int k = 0; k < 3; ++k) plane->org[k] *= scale;
                plane->d *= scale;
                translate_plane(record->translation, &plane);
            }
        }
        for (int k = first_primitive; k <= 2; ++k)
            if (object->ops[r][k] > 0)
                sum += transform_primitive_for_scale(record, unit, scale, object->ops[r][k], slots, num_ents);
    }
    return sum;
}

// Changes just the primitive's own record. It receives no slot array, so curves and surfaces that
// the record names by id are not moved here.
int transform_psol(const gco_transform* record, const gco_transform* unit, double scale, double determinant,
                   psol** holder) {
    if (!holder || !*holder || !record || !unit) return -1;
    psol* object = *holder;
    const int subtype = object->subtype;
    void* prim = object->prim.record;
    if (subtype == PSOL_BREP || subtype == PSOL_FSOL) return 0;
    if (subtype < PSOL_SPHERE || subtype > PSOL_VARIABLE_FILLET || subtype == PSOL_PLANE) {
        log_error("Unsupported primitive type for transformation\n");
        log_error(" type %d\n", subtype);
        return -1;
    }
    if (subtype >= PSOL_HOLE) {
        // Feature primitives keep their parameters; only their axis system moves.
        log_warn("WARNING : Transformation of Feature Primitives not supported\n");
        log_warn(" type %d\n", subtype);
    }
    if (!prim) return 0;
    // The cast relies on every primitive record beginning with a feature_info pointer, which may
    // be null. The first vector there is a position, the other two are directions.
    if (feature_info* info = *static_cast<feature_info**>(prim)) {
        transform_position(*record, info->vector_a);
        transform_direction(*unit, info->vector_b);
        transform_direction(*unit, info->vector_c);
    }
    // A scale within 1e-4 of 1 counts as none, which keeps texts from gaining a needless factor
    // with each rigid move.
    const bool scaling = std::fabs(scale - 1.0) > 1e-4;
    const bool mirroring = determinant < 0.0;
    auto point = [&](double* p) { transform_position(*record, p); };
    auto direction = [&](double* v) { transform_direction(*unit, v); };
    auto scaled = [&](std::initializer_list<prim_value*> pairs) {
        if (scaling)
            for (prim_value* pair : pairs) scale_pair(pair, scale);
    };
    switch (subtype) {
        case PSOL_SPHERE:
        case PSOL_CYLINDER:
        case PSOL_CONE:
        case PSOL_TORUS: {
            auto r = static_cast<prot*>(prim);
            point(r->point1);
            if (subtype != PSOL_SPHERE) point(r->point2);
            // For a cylinder or cone value3 is the height; for a sphere or torus it is left alone.
            if (subtype == PSOL_CYLINDER || subtype == PSOL_CONE) scaled({&r->value1, &r->value2, &r->value3});
            else scaled({&r->value1, &r->value2});
            break;
        }
        case PSOL_BOX: {
            auto r = static_cast<ppipd*>(prim);
            point(r->origin);
            direction(r->edge1);
            direction(r->edge2);
            direction(r->edge3);
            // The edges are directions and stay unscaled, as the size is held in lengths. Their
            // texts sit in a separate array, so the text-before-value order of scale_pair is
            // repeated by hand.
            if (scaling) {
                for (int k = 0; k < 3; ++k) {
                    char* text = scale_expression(r->length_exprs[k], r->lengths[k], scale);
                    std::free(r->length_exprs[k]);
                    r->length_exprs[k] = text;
                    r->lengths[k] *= scale;
                }
                scale_pair(&r->value, scale);
            }
            break;
        }
        case PSOL_ROTATIONAL_SWEEP: {
            auto r = static_cast<prswp*>(prim);
            if (r->contour) map_frame(r->contour->frame, record, unit);
            point(r->axis_point);
            direction(r->axis_dir);
            // The angles are left out because they do not depend on size.
            scaled({&r->value3, &r->value4});
            if (mirroring) {
                // A mirror reverses the sense of rotation: limits of 30 and 90 become -90 and -30,
                // so the smaller one still comes first.
                mirror_swap(&r->angle1, &r->angle2, determinant);
                mirror_swap(&r->value3, &r->value4, determinant);
            }
            break;
        }
        case PSOL_PIPE: {
            auto r = static_cast<ppipe*>(prim);
            scaled({&r->radius, &r->inner_radius});
            if (scaling) r->value3 *= scale;
            break;
        }
        case PSOL_LINEAR_SWEEP: {
            auto r = static_cast<plswp*>(prim);
            if (r->contour) map_frame(r->contour->frame, record, unit);
            map_frame(r->plane1, record, unit);
            map_frame(r->plane2, record, unit);
            direction(r->direction);
            scaled({&r->length1, &r->length2, &r->value3, &r->value4});
            if (mirroring) {
                // Reversing the direction and exchanging the lengths with opposite signs cancel
                // out: lengths 10 and 4 along D become -4 and -10 along -D, which reach the same
                // 4D and 10D. The two ends have traded places, so the planes are exchanged as
                // well.
                for (double& v : r->direction) v = -v;
                mirror_swap(&r->length1, &r->length2, determinant);
                std::swap(r->plane1, r->plane2);
                mirror_swap(&r->value3, &r->value4, determinant);
            }
            break;
        }
        case PSOL_PYRAMID: {
            auto r = static_cast<pprmd*>(prim);
            map_frame(r->frame, record, unit);
            point(r->apex);
            // Mirroring breaks the match between two axes and their normal, and negating the first
            // axis restores it. Reflecting z leaves the axes x and y alone, and their cross
            // product is still z; with -x it becomes -z, the reflected normal.
            if (mirroring)
                for (int k = 3; k < 6; ++k) r->frame[k] = -r->frame[k];
            break;
        }
        case PSOL_CLOSED_SURFACE: break;
        case PSOL_OFFSET: {
            auto r = static_cast<pofst*>(prim);
            scaled({&r->offset1, &r->offset2});
            if (mirroring) mirror_swap(&r->offset1, &r->offset2, determinant);
            break;
        }
        case PSOL_PROJECTION: {
            auto r = static_cast<pproj*>(prim);
            map_frame(r->plane, record, unit);
            direction(r->direction);
            break;
        }
        default:
            break;
    }
    return 0;
}

// Differs from transform_psol in that it also moves the curves and surfaces the record refers to,
// and in that it multiplies the values alone, leaving their texts and the order of limits as they
// are.
int transform_primitive_for_scale(const gco_transform* record, const gco_transform* unit, double scale, int id,
                                  gco_data* slots, int num_ents) {
    const gco_data* slot = slot_of_type(slots, num_ents, id, GCO_PSOL);
    if (!slot || !record || !unit) return -1;
    auto object = static_cast<psol*>(slot->entity);
    void* prim = object->prim.record;
    auto point = [&](double* p) { transform_position(*record, p); };
    auto direction = [&](double* v) { transform_direction(*unit, v); };
    auto curve = [&](int32_t curve_id) {
        // An id outside the slot array counts as -1 in the sum instead of being used as an index.
        if (curve_id < 0 || curve_id >= num_ents) return -1;
        return transform_gco_curve(record, &slots[curve_id]);
    };
    const int subtype = object->subtype;
    if (subtype == PSOL_BREP) {
        log_error("Unsupported primitive type for transformation\n");
        log_error(" type volume\n");
        return -1;
    }
    if (subtype == PSOL_FSOL) {
        // This subtype names a facetted solid in another slot by id, so the branch has to come
        // before prim is used as a record. Kind 0 makes every entry a position.
        gco_data* fsol_slot = const_cast<gco_data*>(slot_of_type(slots, num_ents, object->prim.id, GCO_FSOL));
        if (!fsol_slot) return -1;
        auto facets = static_cast<fsol*>(fsol_slot->entity);
        return transform_fsol_points(0, record, &facets);
    }
    const bool supported = (subtype >= PSOL_SPHERE && subtype <= PSOL_LINEAR_SWEEP) ||
                           (subtype >= PSOL_CLOSED_SURFACE && subtype <= PSOL_PROJECTION);
    if (!supported) {
        log_error("Unsupported primitive type for transformation\n");
        log_error(" type %d\n", subtype);
        return -1;
    }
    if (!prim) return 0;
    int sum = 0;
    switch (subtype) {
        case PSOL_SPHERE:
        case PSOL_CYLINDER:
        case PSOL_CONE:
        case PSOL_TORUS: {
            auto r = static_cast<prot*>(prim);
            if (subtype != PSOL_SPHERE) point(r->point2);
            point(r->point1);
            r->value1.value *= scale;
            r->value2.value *= scale;
            if (subtype == PSOL_CYLINDER || subtype == PSOL_CONE) r->value3.value *= scale;   // the height
            break;
        }
        case PSOL_BOX: {
            auto r = static_cast<ppipd*>(prim);
            point(r->origin);
            direction(r->edge1);
            direction(r->edge2);
            direction(r->edge3);
            r->value.value *= scale;
            for (double& length : r->lengths) length *= scale;
            break;
        }
        case PSOL_ROTATIONAL_SWEEP: {
            auto r = static_cast<prswp*>(prim);
            // The contour holds its curves as ids, so they are moved in their own slots, whereas
            // the frame is stored in the contour itself.
            for_each_contour_curve(r->contour, [&](int32_t c) { sum += curve(c); });
            if (r->contour) map_frame(r->contour->frame, record, unit);
            point(r->axis_point);
            direction(r->axis_dir);
            break;
        }
        case PSOL_PIPE: {
            auto r = static_cast<ppipe*>(prim);
            for (int32_t k = 0; r->curves && k < r->curve_count; ++k) sum += curve(r->curves[k]);
            r->radius.value *= scale;
            r->inner_radius.value *= scale;
            r->value3 *= scale;
            break;
        }
        case PSOL_LINEAR_SWEEP: {
            auto r = static_cast<plswp*>(prim);
            for_each_contour_curve(r->contour, [&](int32_t c) { sum += curve(c); });
            if (r->contour) map_frame(r->contour->frame, record, unit);
            map_frame(r->plane1, record, unit);
            map_frame(r->plane2, record, unit);
            direction(r->direction);
            r->length1.value *= scale;
            r->length2.value *= scale;
            break;
        }
        case PSOL_CLOSED_SURFACE:
            sum += transform_psurface_entity(record, slots, num_ents, static_cast<pclos*>(prim)->entity);
            break;
        case PSOL_OFFSET: {
            auto r = static_cast<pofst*>(prim);
            // The offset may name a face instead of a surface. The face's surfid is then followed,
            // and transform_psurface_entity refuses whatever is not a psurface.
            int32_t surface = r->entity;
            if (const gco_data* face = slot_of_type(slots, num_ents, surface, GCO_FACE))
                surface = static_cast<const gco_face*>(face->entity)->surfid;
            sum += transform_psurface_entity(record, slots, num_ents, surface);
            r->offset1.value *= scale;
            r->offset2.value *= scale;
            break;
        }
        case PSOL_PROJECTION: {
            auto r = static_cast<pproj*>(prim);
            sum += transform_psurface_entity(record, slots, num_ents, r->entity);
            direction(r->direction);
            map_frame(r->plane, record, unit);
            break;
        }
        default:
            break;
    }
    return sum;
}
