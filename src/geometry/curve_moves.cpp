/*
 * Moves stored points, strings, conics and pcurves in place, so the object behind a holder keeps
 * its address. Rotations of coordinates go through row_times_matrix, while a conic's translation
 * is first turned into the conic's own axes by add_in_frame. A pcurve's sample table is derived
 * from its poles, so whole-curve moves free it and the end-point setter refreshes one record of
 * it. The end-point setters check their arguments before they write, so a refused call leaves the
 * curve as it was.
 */
#include "geometry/curve_moves.h"

#include <cstring>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/arc_construction.h"
#include "geometry/conic_eval.h"
#include "geometry/pcurve_eval.h"

namespace {

// p M for a row vector p, written back into p.
void row_times_matrix(double* p, const double m[9]) {
    // All three coordinates are read before the first write, because p is both input and output.
    // With rows (0,1,0), (-1,0,0), (0,0,1) the point (1,0,0) becomes (0,1,0).
    const double x = p[0], y = p[1], z = p[2];
    p[0] = x * m[0] + y * m[3] + z * m[6];
    p[1] = x * m[1] + y * m[4] + z * m[7];
    p[2] = x * m[2] + y * m[5] + z * m[8];
}

}  // namespace

double matrix_times_vector3(const double v[3], const double a[9], double out[3],
                            double column0[3], double column1[3], double column2[3]) {
    // The product is held locally and stored last, so out may be the same array as v or a.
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
    // A null array counts as nothing to move, which lets translate_string pass on a section
    // without points.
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
    for (int i = 0; i < s->num_sections && s->sections; ++i)
        translate_points(s->sections[i].points, s->sections[i].num_points, translation);
    return 0;
}

int rotate_pcurve(const double m[9], gco_pcurve** holder) {
    if (!holder || !*holder) return -1;
    gco_pcurve* c = *holder;
    // Poles are four doubles apart and only the first three are turned. Turning poles and origin
    // separately is enough, because (o + p) M = o M + p M.
    for (int i = 0; i < c->npoints && c->points; ++i) row_times_matrix(c->points + 4 * i, m);
    row_times_matrix(c->origin, m);
    free_pcurve_data(&c->samples);
    return 0;
}

int translate_pcurve(const double translation[3], gco_pcurve** holder) {
    if (!holder || !*holder) return -1;
    gco_pcurve* c = *holder;
    // Adding the vector to the origin as well would move the curve twice.
    for (int i = 0; i < c->npoints && c->points; ++i)
        for (int k = 0; k < 3; ++k) c->points[4 * i + k] += translation[k];
    free_pcurve_data(&c->samples);
    return 0;
}

int translate_conic_in_local_axes(const double translation[3], gco_conic** holder) {
    if (!holder || !*holder) return -1;
    gco_conic* c = *holder;
    // add_in_frame adds to what local already holds, so local starts as the old vertex.
    double local[3] = {c->vertex.x, c->vertex.y, c->vertex.z};
    add_in_frame(translation, c->orient, local);
    c->vertex = {local[0], local[1], local[2]};
    return 0;
}

void rotate_frame_columns(const double m[9], double frame[3][3]) {
    // An entry needs a whole old column, so the result is built aside and copied back at the end.
    // Column i is an axis vector and turns just as a point does.
    double rotated[3][3];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            rotated[j][i] = m[j] * frame[0][i] + m[3 + j] * frame[1][i] + m[6 + j] * frame[2][i];
    std::memcpy(frame, rotated, sizeof rotated);
}

// A local component grows by the dot product of the vector with one frame column, which matches
// the model-space move only while the columns are orthonormal. With first column (0,1,0) the
// vector (0,2,0) adds 2 to local[0].
void add_in_frame(const double translation[3], const double frame[3][3], double local[3]) {
    for (int i = 0; i < 3; ++i)
        local[i] += frame[0][i] * translation[0] + frame[1][i] * translation[1] + frame[2][i] * translation[2];
}

// ---------------------------------------------------------------- points

int rotate_point(const double m[9], gco_point** holder) {
    if (!holder || !*holder) return -1;
    double p[3] = {(*holder)->x, (*holder)->y, (*holder)->z};
    row_times_matrix(p, m);
    (*holder)->x = p[0];
    (*holder)->y = p[1];
    (*holder)->z = p[2];
    return 0;
}

int translate_point(const double translation[3], gco_point** holder) {
    if (!holder || !*holder) return -1;
    (*holder)->x += translation[0];
    (*holder)->y += translation[1];
    (*holder)->z += translation[2];
    return 0;
}

// ------------------------------------------------------ end-point setters

int set_conic_end_point(gco_conic** holder, const double point[3], int end) {
    if (!holder || !*holder || !point || (end != 0 && end != 1)) return -1;
    gco_conic* c = *holder;
    if (c->type != 'a') {
        const double t = end;
        double at[3];
        if (eval_conic(c, 1, &t, 1, at) != 0) return -1;
        const double dx = at[0] - point[0], dy = at[1] - point[1], dz = at[2] - point[2];
        // A miss of 3e-4 gives 9e-8 and passes; 4e-4 gives 1.6e-7 and is refused.
        return dx * dx + dy * dy + dz * dz < 1e-7 ? 0 : -1;
    }
    const double params[3] = {0.0, 0.5, 1.0};
    double points[9];
    if (eval_conic(c, 3, params, 1, points) != 0) return -1;
    // The samples lie start, middle, end, so the new point replaces doubles 0 to 2 or 6 to 8.
    std::memcpy(points + (end == 0 ? 0 : 6), point, 3 * sizeof(double));
    gco_conic* arc = nullptr;
    const int status = arc_through_three_points(points, points + 3, points + 6, &arc);
    if (status != 0 || !arc) return status != 0 ? status : -1;
    // The conic is written only once the new arc exists. Fields not copied here keep their values,
    // and the temporary arc is freed afterwards.
    c->vertex = arc->vertex;
    c->hmajor = arc->hmajor;
    c->start_angle = arc->start_angle;
    c->end_angle = arc->end_angle;
    std::memcpy(c->orient, arc->orient, sizeof c->orient);
    free_conic(&arc);
    return 0;
}

int set_string_end_point(gco_string** holder, const double point[3], int end) {
    if (!holder || !*holder || !point || (end != 0 && end != 1)) return -1;
    gco_string* s = *holder;
    if (s->num_sections <= 0 || !s->sections) return -1;
    gco_string_section& section = s->sections[end == 0 ? 0 : s->num_sections - 1];
    if (section.num_points <= 0 || !section.points) return -1;
    // In a string of one section with one point, both ends are that same point.
    std::memcpy(section.points + (end == 0 ? 0 : 3 * (section.num_points - 1)), point, 3 * sizeof(double));
    return 0;
}

int set_pcurve_end_point(gco_pcurve** holder, const double point[3], int end) {
    if (!holder || !*holder || !point || (end != 0 && end != 1)) return -1;
    gco_pcurve* c = *holder;
    if (c->npoints <= 0 || !c->points) return -1;
    double* control = c->points + 4 * (end == 0 ? 0 : c->npoints - 1);
    for (int k = 0; k < 3; ++k) control[k] = point[k] - c->origin[k];
    pcurve_sample_table* table = c->samples;
    if (!table) return 0;
    // The pole must be written before this evaluation, which reads it through c.
    const double t = end;
    double record[6];
    // A table that cannot be refreshed is dropped and the call still succeeds, since the pole has
    // already moved.
    if (!table->samples || table->nsamples <= 0 || eval_nurbs_pcurve_derivs(c, 1, &t, 1, record) != 0) {
        free_pcurve_data(&c->samples);
        return 0;
    }
    // Records are six doubles long, so with 20 samples the last one starts at index 114.
    std::memcpy(table->samples + (end == 0 ? 0 : 6 * static_cast<size_t>(table->nsamples - 1)), record,
                sizeof record);
    return 0;
}

void rebase_pcurve_origin(gco_pcurve* curve) {
    if (!curve || curve->npoints <= 0 || !curve->points) return;
    // Copied first, because the loop zeroes pole 0 while later poles still need the shift. Origin
    // x 1 with poles at x 2 and 5 becomes origin 3 with poles 0 and 3, still at 3 and 6 in space.
    const double first[3] = {curve->points[0], curve->points[1], curve->points[2]};
    for (int k = 0; k < 3; ++k) curve->origin[k] += first[k];
    for (int i = 0; i < curve->npoints; ++i)
        for (int k = 0; k < 3; ++k) curve->points[4 * i + k] -= first[k];
    // The sample table's Bezier pieces are written without the origin, so
    // they no longer fit the moved poles.
    free_pcurve_data(&curve->samples);
}
