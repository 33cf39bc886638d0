// Box, sphere, cylinder, cone and torus primitives (see analytic_primitives.h).
#include "catia4/csg/analytic_primitives.h"

#include <cmath>
#include <utility>

#include "base/message_log.h"
#include "base/string_utils.h"
#include "catia4/csg/csg_slots.h"
#include "catia4/csg/primitive_blocks.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/model/codecs.h"
#include "catia4/model/entity_info.h"
#include "catia4/read/read_context.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "transform/transform_record.h"
#include "geometry/finite_values.h"
#include "math/vector_math.h"

namespace {

// The count n is in numbers, not points, so one point takes 3. Each value goes through
// read_buffer_double before any arithmetic or check is done on it.
void decode(const FileDouble* from, double* to, int n) {
    for (int i = 0; i < n; ++i) to[i] = read_buffer_double(from[i]);
}

double distance_between(const double a[3], const double b[3]) {
    double d = 0.0;
    point_distance(a, b, &d);
    return d;
}

// The decoder's failure reported: its status kept.
void decoder_failed(const char* kind, int32_t solid, int32_t primitive, int32_t status) {
    // A corrupt block gets two messages: this one names the primitive, and the general one below
    // names the solid. Other decoder statuses give the general one alone.
    if (status == KW_PRIM_CORRUPT_VALUES)
        log_error("Error: parameter block of primitive %d is shorter than its layout\n", primitive);
    log_error("Error: reading %s data - solid %d\n", kind, solid);
}

// Values that are not finite numbers: a corrupt block, refused.
bool values_usable(const char* kind, int32_t solid, int32_t primitive, const double* v, int n, int32_t* status) {
    // The test runs over one contiguous array, which is why the callers gather a whole block into
    // v first. It comes before placement and before any record is created, so a NaN or infinity
    // never reaches the transform.
    if (all_finite(v, static_cast<size_t>(n))) return true;
    log_error("Error: parameter block of primitive %d holds a value that is not a number\n", primitive);
    log_error("Error: reading %s data - solid %d\n", kind, solid);
    *status = KW_PRIM_CORRUPT_VALUES;
    return false;
}

// The decoded points and values of a sphere, cylinder, cone or torus.
struct RoundValues {
    double p1[3], p2[3];   // first and second point, placed
    // The meaning depends on the caller: inner value and radius for a sphere or cylinder, the
    // radii at p1 and p2 for a cone, major and minor radius for a torus.
    double v1, v2;         // the two values, scaled with the placement
};

// Decodes the points (the second one the first again when null; with
// axis_vector the first plus the second) and the two values, refuses values
// that are not numbers, and places both points by the transform. The two
// values are lengths (radii): they grow with the transform's uniform scale,
// as the distance between the points does, so that the placed primitive is
// the read one placed. A transform without a scale is refused.
bool place_round_values(const char* kind, int32_t solid, int32_t primitive, const FileDouble* p1,
                        const FileDouble* p2, const FileDouble v1, const FileDouble v2, bool axis_vector,
                        const double transform[12], RoundValues* out, int32_t* status) {
    // Layout: 0 to 2 the first point, 3 to 5 the second point or axis vector, 6 and 7 the two
    // values.
    double v[8];
    decode(p1, v, 3);
    decode(p2 ? p2 : p1, v + 3, 3);
    v[6] = read_buffer_double(v1);
    v[7] = read_buffer_double(v2);
    if (!values_usable(kind, solid, primitive, v, 8, status)) return false;
    for (int k = 0; k < 3; ++k) {
        out->p1[k] = v[k];
        // The axis is turned into a point before placement, so that transform_position can treat
        // both alike; the translation then cancels in p2 - p1. A centre (1, 2, 3) with axis (0, 0,
        // 1) gives p2 = (1, 2, 4).
        out->p2[k] = axis_vector ? v[k] + v[3 + k] : v[3 + k];
    }
    double scale = 1.0;
    // On this failure out already holds unplaced points and its values are unset, so a caller must
    // not use it after a false return.
    if (transform_values_scale(transform, &scale) != 0) {
        log_error("Error: reading %s data - solid %d\n", kind, solid);
        *status = KW_PRIM_CORRUPT_VALUES;
        return false;
    }
    // With a scale of 2 a radius of 5 becomes 10, while end points 20 apart end up 40 apart, which
    // keeps the proportions of the solid.
    out->v1 = v[6] * scale;
    out->v2 = v[7] * scale;
    const gco_transform t = transform_from_values(transform);
    transform_position(t, out->p1);
    transform_position(t, out->p2);
    return true;
}

// A prot of the two points and three values, as a psol of the sub-type.
void store_prot(int32_t model, int32_t solid, int subtype, const double p1[3], const double p2[3], double v1,
                double v2, double v3, const char* text3, gco_block* block, int32_t* num_ents, int32_t* status) {
    // The feature information is needed only while the record is created and is released on both
    // paths. If it or the prot cannot be made, record is null and still goes to
    // store_primitive_psol, together with the status.
    feature_info* info = create_feature_info(0);
    // These objects own the printed texts, so they must stay in scope until create_prot has
    // returned. A caller passes text3 where the third text must read "0.0", since "%.16g" prints
    // zero as "0".
    const G16Text t1(v1), t2(v2), t3(v3);
    prot* record = info ? create_prot(2600, info, p1, p2, v1, t1.text, v2, t2.text, v3, text3 ? text3 : t3.text)
                        : nullptr;
    free_feature_info(&info);
    store_primitive_psol(model, solid, subtype, record, free_prot, block, num_ents, status);
}

}  // namespace

void read_prim_parallelepiped(int32_t model, int32_t solid, int32_t primitive, const double transform[12],
                              gco_block* block, int32_t* num_ents, int32_t* status) {
    FileDouble corner_f[3], a_f[3], b_f[3], c_f[3], lengths_f[3], extra_f;
    read_cuboid_data(&model, &solid, &primitive, corner_f, a_f, b_f, c_f, lengths_f, extra_f, status);
    if (*status != 0) return decoder_failed("cuboid", solid, primitive, *status);
    // The offsets are 0 corner, 3, 6 and 9 the directions a, b and c, 12 the lengths and 15 the
    // extra value. The calls below address the array by these offsets.
    double v[16];   // corner, a, b, c, lengths, extra
    decode(corner_f, v, 3);
    decode(a_f, v + 3, 3);
    decode(b_f, v + 6, 3);
    decode(c_f, v + 9, 3);
    decode(lengths_f, v + 12, 3);
    v[15] = read_buffer_double(extra_f);
    if (!values_usable("cuboid", solid, primitive, v, 16, status)) return;
    const gco_transform t = transform_from_values(transform);
    // Only the corner takes the translation. The loop covers offsets 3, 6 and 9, and the lengths
    // at 12 to 14 stay as read: under a scale of 2 a direction (1, 0, 0) becomes (2, 0, 0) beside
    // a length of 10, which stands for an edge of 20. Scaling the lengths as well would count the
    // scale twice.
    transform_position(t, v);
    for (int e = 1; e <= 3; ++e) transform_direction(t, v + 3 * e);
    const G16Text l0(v[12]), l1(v[13]), l2(v[14]), extra(v[15]);
    // The pointers lead into l0, l1 and l2, which must therefore outlive the create_ppipd call.
    const char* const texts[3] = {l0.text, l1.text, l2.text};
    feature_info* info = create_feature_info(0);
    ppipd* record = info ? create_ppipd(2600, info, v, v + 3, v + 6, v + 9, v + 12, texts, v[15], extra.text)
                         : nullptr;
    free_feature_info(&info);
    store_primitive_psol(model, solid, PSOL_BOX, record, free_ppipd, block, num_ents, status);
}

void read_prim_sphere(int32_t model, int32_t solid, int32_t primitive, const double transform[12], gco_block* block,
                      int32_t* num_ents, int32_t* status) {
    FileDouble centre_f[3], inner_f, radius_f;
    read_sphere_data(&model, &solid, &primitive, centre_f, inner_f, radius_f, status);
    if (*status != 0) return decoder_failed("sphere", solid, primitive, *status);
    RoundValues r;
    // The null second point makes the centre be decoded twice, which fills the whole array for the
    // finite check. The inner value goes first and the radius second, the order the prot gets them
    // in.
    if (!place_round_values("sphere", solid, primitive, centre_f, nullptr, inner_f, radius_f, false, transform, &r,
                            status))
        return;
    store_prot(model, solid, PSOL_SPHERE, r.p1, r.p1, r.v1, r.v2, 0.0, "0.0", block, num_ents, status);
}

void read_prim_cylinder(int32_t model, int32_t solid, int32_t primitive, const double transform[12],
                        gco_block* block, int32_t* num_ents, int32_t* status) {
    FileDouble end1_f[3], end2_f[3], inner_f, radius_f;
    read_cylinder_data(&model, &solid, &primitive, end1_f, end2_f, inner_f, radius_f, status);
    if (*status != 0) return decoder_failed("cylinder", solid, primitive, *status);
    RoundValues r;
    if (!place_round_values("cylinder", solid, primitive, end1_f, end2_f, inner_f, radius_f, false, transform, &r,
                            status))
        return;
    // The height is taken from the placed points and so already contains the scale: ends read 30
    // apart under a scale of 2 give 60. Multiplying it by the scale again would be wrong.
    store_prot(model, solid, PSOL_CYLINDER, r.p1, r.p2, r.v1, r.v2, distance_between(r.p1, r.p2), nullptr, block,
               num_ents, status);
}

void read_prim_cone(int32_t model, int32_t solid, int32_t primitive, const double transform[12], gco_block* block,
                    int32_t* num_ents, int32_t* status) {
    FileDouble a_f[3], b_f[3], ra_f, rb_f;
    read_cone_data(&model, &solid, &primitive, a_f, b_f, ra_f, rb_f, status);
    if (*status != 0) return decoder_failed("cone", solid, primitive, *status);
    RoundValues r;
    if (!place_round_values("cone", solid, primitive, a_f, b_f, ra_f, rb_f, false, transform, &r, status)) return;
    // The radius compared is the scaled one. Points and radii are exchanged together so that each
    // radius stays with its own end: radii 0 and 5 become 5 and 0, and the apex is now p2. The
    // height does not depend on the order of the ends.
    if (r.v1 < kConeApexRadius) {
        for (int k = 0; k < 3; ++k) std::swap(r.p1[k], r.p2[k]);
        std::swap(r.v1, r.v2);
    }
    store_prot(model, solid, PSOL_CONE, r.p1, r.p2, r.v1, r.v2, distance_between(r.p1, r.p2), nullptr, block,
               num_ents, status);
}

void read_prim_torus(int32_t model, int32_t solid, int32_t primitive, const double transform[12], gco_block* block,
                     int32_t* num_ents, int32_t* status) {
    FileDouble centre_f[3], axis_f[3], major_f, minor_f;
    read_torus_data(&model, &solid, &primitive, centre_f, axis_f, major_f, minor_f, status);
    if (*status != 0) return decoder_failed("torus", solid, primitive, *status);
    RoundValues r;
    // The true argument marks the second triple as an axis vector. After placement r.p2 is
    // therefore a point on the axis, not a direction.
    if (!place_round_values("torus", solid, primitive, centre_f, axis_f, major_f, minor_f, true, transform, &r,
                            status))
        return;
    store_prot(model, solid, PSOL_TORUS, r.p1, r.p2, r.v1, r.v2, 0.0, "0.0", block, num_ents, status);
}
