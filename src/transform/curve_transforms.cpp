/*
 * Applies a transform record to points and curves, as a rotation followed by a translation or, for
 * conics, with scale and mirroring handled apart. The functions edit the object behind its holder
 * and leave the arithmetic to the bare matrix and vector moves. A composite curve holds ids rather
 * than geometry, so it goes back through transform_gco_entity for its members.
 */
#include "transform/curve_transforms.h"

#include <cstring>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "transform/entity_transforms.h"
#include "geometry/curve_moves.h"
#include "math/vector_math.h"

int transform_point(const gco_transform* record, gco_point** holder) {
    // The matrix has to come first: translating before it would rotate the translation as well. A
    // failed rotation leaves the point untranslated.
    if (!record || rotate_point(record->matrix, holder) != 0) return -1;
    return translate_point(record->translation, holder);
}

// ------------------------------------------------------- strings, pcurves

int transform_string(const gco_transform* record, gco_string** holder) {
    if (!record || transform_string_points(record->matrix, holder) != 0) return -1;
    return translate_string(record->translation, holder);
}

int transform_pcurve(const gco_transform* record, gco_pcurve** holder) {
    if (!record || !holder || !*holder) return -1;
    free_pcurve_data(&(*holder)->samples);
    rotate_pcurve(record->matrix, holder);
    return translate_pcurve(record->translation, holder);
}

// ----------------------------------------------------------------- conics

int rotate_conic_axes(const gco_transform* record, gco_conic** holder) {
    if (!record || !holder || !*holder) return -1;
    rotate_frame_columns(record->matrix, (*holder)->orient);
    return 0;
}

int transform_conic(const gco_transform* record, gco_conic** holder) {
    if (rotate_conic_axes(record, holder) != 0) return -1;
    return translate_conic_in_local_axes(record->translation, holder);
}

int transform_conic_with_scale(gco_conic** holder, const gco_transform* record, const gco_transform* unit,
                               double scale, double determinant) {
    if (!holder || !*holder || (*holder)->gco_type != GCO_CONIC || !record || !unit) return -1;
    // Uses unit so that no scale enters the axes; the lengths are scaled one by one below. The
    // status of this call is the one returned.
    const int status = transform_conic(unit, holder);
    gco_conic* c = *holder;
    if (determinant < 0.0) {
        // The mirrored frame is left-handed: rebuild a right-handed one from
        // its x and y axes about the same centre, so the points stay put and
        // only the local z axis turns over.
        const double vertex[3] = {c->vertex.x, c->vertex.y, c->vertex.z};
        double centre[3], x_axis[3], y_axis[3], local[3], frame[9];
        matrix_times_vector3(vertex, &c->orient[0][0], centre, x_axis, y_axis, nullptr);
        // local receives the centre in the new axes, so orient and vertex must be replaced
        // together. If no frame can be built, both stay as they are.
        if (make_axis_frame(centre, x_axis, y_axis, local, frame) == 0) {
            std::memcpy(c->orient, frame, sizeof frame);
            c->vertex = {local[0], local[1], local[2]};
        }
    }
    // Scaled before the translation, which is already in final units: with vertex.x 3, scale 2 and
    // a local shift of 5 the result is 11, not 16.
    c->vertex.x *= scale;
    c->vertex.y *= scale;
    c->vertex.z *= scale;
    translate_conic_in_local_axes(record->translation, holder);
    c->hmajor *= scale;
    c->hminor *= scale;
    if (c->type == 'p') {
        c->start_angle *= scale;
        c->end_angle *= scale;
    }
    return status;
}

// --------------------------------------------------------- composite curve

int transform_comp_crv(gco_data* slots, int num_ents, int id, const gco_transform* record,
                       const gco_transform* unit, double scale, double determinant) {
    if (!slots || id < 0 || id >= num_ents || !slots[id].header || slots[id].header->entity_type != GCO_COMP_CRV || !slots[id].entity)
        return -1;
    auto curve = static_cast<gco_comp_crv*>(slots[id].entity);
    curve->tolerance *= scale;
    int sum = 0;
    // A null id list counts as empty. transform_gco_entity checks the ids, and its nesting limit
    // ends a curve that lists itself.
    for (int32_t k = 0; curve->curve_ids && k < curve->ncurves; ++k)
        sum += transform_gco_entity(slots, num_ents, curve->curve_ids[k], record, unit, scale, determinant);
    return sum;
}
