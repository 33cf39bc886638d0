/*
 * Moves curve geometry in place by a 3 x 3 matrix or a translation vector. Strings and pcurves
 * have their coordinate arrays rewritten, through one shared row-vector product for rotations,
 * while a conic only has its vertex shifted. Pcurve moves also drop the sample table, which was
 * computed for the old position. An object whose coordinate array is null is left without point
 * changes and still counts as success.
 */
#include "gco/transform/curve_transforms.h"

#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"

namespace {

// p M for a row vector p, written back into p.
void row_times_matrix(double* p, const double m[9]) {
    // The three coordinates are saved first because p is overwritten while the later sums still
    // need them. With rows (0,1,0), (-1,0,0), (0,0,1) the point (1,0,0) becomes (0,1,0).
    const double x = p[0], y = p[1], z = p[2];
    p[0] = x * m[0] + y * m[3] + z * m[6];
    p[1] = x * m[1] + y * m[4] + z * m[7];
    p[2] = x * m[2] + y * m[5] + z * m[8];
}

}  // namespace

double matrix_times_vector3(const double v[3], const double a[9], double out[3],
                            double column0[3], double column1[3], double column2[3]) {
    // The product is built in a local array and copied to out last, so out may be the same array
    // as v or a, and the return value exists even when out is null.
    double product[3];
    for (int i = 0; i < 3; ++i) product[i] = a[3 * i] * v[0] + a[3 * i + 1] * v[1] + a[3 * i + 2] * v[2];
    double* columns[3] = {column0, column1, column2};
    for (int j = 0; j < 3; ++j) {
        if (!columns[j]) continue;
        for (int i = 0; i < 3; ++i) columns[j][i] = a[3 * i + j];
    }
    if (out)
        for (int i = 0; i < 3; ++i) out[i] = product[i];
    return product[2];
}

int translate_points(double* xyz, int count, const double translation[3]) {
    if (!xyz) return 0;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) xyz[3 * i + k] += translation[k];
    return 0;
}

int transform_string_points(const double m[9], gco_string** holder) {
    if (!holder || !*holder) return -1;
    gco_string* s = *holder;
    for (int i = 0; i < s->num_sections && s->sections; ++i) {
        gco_string_section& section = s->sections[i];
        for (int k = 0; k < section.num_points && section.points; ++k)
            row_times_matrix(section.points + 3 * k, m);
    }
    return 0;
}

int translate_string(const double translation[3], gco_string** holder) {
    if (!holder || !*holder) return -1;
    gco_string* s = *holder;
    // No test for null points is needed here, since translate_points does nothing for a null
    // array.
    for (int i = 0; i < s->num_sections && s->sections; ++i)
        translate_points(s->sections[i].points, s->sections[i].num_points, translation);
    return 0;
}

int rotate_pcurve(const double m[9], gco_pcurve** holder) {
    if (!holder || !*holder) return -1;
    gco_pcurve* c = *holder;
    // Control points are four doubles apart: x, y, z, then the weight, which the product never
    // touches.
    for (int i = 0; i < c->npoints && c->points; ++i) row_times_matrix(c->points + 4 * i, m);
    // Points are relative to the origin, so both parts must turn: (o + q) M equals o M + q M.
    row_times_matrix(c->origin, m);
    free_pcurve_data(&c->samples);
    return 0;
}

int translate_pcurve(const double translation[3], gco_pcurve** holder) {
    if (!holder || !*holder) return -1;
    gco_pcurve* c = *holder;
    for (int i = 0; i < c->npoints && c->points; ++i)
        for (int k = 0; k < 3; ++k) c->points[4 * i + k] += translation[k];
    free_pcurve_data(&c->samples);
    return 0;
}

int translate_conic_in_local_axes(const double translation[3], gco_conic** holder) {
    if (!holder || !*holder) return -1;
    gco_conic* c = *holder;
    // vertex[i] += sum over k of orient[k][i] t[k]: t in the conic's axes.
    double local[3];
    // The first index of orient runs over the components of the translation. With orient rows
    // (0,1,0), (-1,0,0), (0,0,1) the translation (1,0,0) gives local (0,1,0).
    for (int i = 0; i < 3; ++i)
        local[i] = c->orient[0][i] * translation[0] + c->orient[1][i] * translation[1] +
                   c->orient[2][i] * translation[2];
    c->vertex.x += local[0];
    c->vertex.y += local[1];
    c->vertex.z += local[2];
    return 0;
}
