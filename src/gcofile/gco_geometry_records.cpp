// Type records of the GCO interchange file for points, curves and surfaces,
// and the generator record that swept and ruled surfaces embed for their
// curves.
//
// Every record starts with its version word. Counts drive every loop: a count
// of 0 or below is written as the object holds it and is followed by no
// elements. An array that is missing although its count is above 0 is written
// as an empty array with a count of 0 where the count stands just before it
// (string sections, section points, composite-curve members); where the count
// cannot be rewritten (a pcurve's or psurface's knots follow from counts
// written earlier) the object is treated as missing. A slot without an object
// is written as the type's empty object, except the pcurve, which sets the
// status to -1 and writes nothing.
#include <cstdint>

#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gcofile/gco_record_values.h"
#include "gcofile/gco_records.h"

namespace {

// A character kind written as a 32-bit integer holding its character code.
void put_kind_code(GcoWriteStream& s, char kind, int32_t* status) {
    gco_record_int(s, static_cast<unsigned char>(kind), status);
}

void put_xyz(GcoWriteStream& s, double x, double y, double z, int32_t* status) {
    const double point[3] = {x, y, z};
    gco_put_point3(s, point, status);
}

// The string record of a string, also embedded whole by the surface of
// revolution (its axis) and the ruled surface (its polyline).
void put_string_record(GcoWriteStream& s, const gco_string* string, int32_t* status) {
    gco_record_int(s, 1, status);
    if (string == nullptr) {
        gco_record_short(s, 0, status);
        return;
    }
    if (string->num_sections > 0 && string->sections == nullptr) {
        gco_record_short(s, 0, status);
        return;
    }
    gco_record_short(s, string->num_sections, status);
    for (int i = 0; i < string->num_sections && *status == 0; ++i) {
        const gco_string_section& section = string->sections[i];
        if (section.num_points > 0 && section.points == nullptr) {
            gco_record_short(s, 0, status);
        } else if (section.num_points <= 0) {
            gco_record_short(s, section.num_points, status);
        } else {
            gco_put_point_list(s, section.num_points, section.points, status);
        }
    }
}

int64_t pcurve_knot_count(const gco_pcurve& pcurve) {
    return int64_t{pcurve.npoints} + pcurve.degree - 1;
}

// True when every array the psurface's record reads exists for its counts.
bool psurface_writable(const gco_psurface& surface) {
    if (surface.nrows > 0 && surface.ncols > 0) {
        if (surface.rows == nullptr) return false;
        for (int r = 0; r < surface.nrows; ++r)
            if (surface.rows[r] == nullptr) return false;
    }
    if (surface.type == 'n') {
        if (int64_t{surface.ncols} + surface.udegree - 1 > 0 && surface.uknots == nullptr) return false;
        if (int64_t{surface.nrows} + surface.vdegree - 1 > 0 && surface.vknots == nullptr) return false;
    }
    return true;
}

// The binary bytes of a writable pcurve in one go, when the buffer has room
// for them: the same values in the same order as the value writers of
// gco_put_pcurve put them. False when it wrote nothing.
bool put_binary_pcurve(GcoWriteStream& s, const gco_pcurve& c) {
    const size_t points = c.npoints > 0 ? 4 * static_cast<size_t>(c.npoints) : 0;
    const int64_t knot_count = pcurve_knot_count(c);
    const size_t knots = c.type == 'n' && knot_count > 0 ? static_cast<size_t>(knot_count) : 0;
    // Version, kind, degree, count; the points; the NURBS tail: knots,
    // origin, trim flag, extents and five flags.
    const size_t bound = 16 + 8 * points + (c.type == 'n' ? 8 * knots + 24 + 4 + 16 + 20 : 0);
    unsigned char* at = gco_binary_reserve(s, bound);
    if (at == nullptr) return false;
    at = gco_at_int(at, 1);
    at = gco_at_int(at, static_cast<unsigned char>(c.type));
    at = gco_at_int(at, c.degree);
    at = gco_at_int(at, c.npoints);
    at = gco_at_doubles(at, c.points, points);
    if (c.type == 'n') {
        at = gco_at_doubles(at, c.knots, knots);
        at = gco_at_doubles(at, c.origin, 3);
        at = gco_at_int(at, c.trim_flag);
        at = gco_at_doubles(at, c.extents, 2);
        at = gco_at_int(at, c.uniform);
        at = gco_at_int(at, c.rational);
        at = gco_at_int(at, c.closed);
        at = gco_at_int(at, c.iges_type);
        at = gco_at_int(at, c.planar);
    }
    gco_binary_commit(s, at);
    return true;
}

// The binary bytes of a writable psurface in one go, as put_binary_pcurve.
bool put_binary_psurface(GcoWriteStream& s, const gco_psurface& p) {
    const size_t row = p.ncols > 0 && p.nrows > 0 ? 4 * static_cast<size_t>(p.ncols) : 0;
    const size_t rows = row > 0 ? static_cast<size_t>(p.nrows) : 0;
    const int64_t u_count = int64_t{p.ncols} + p.udegree - 1;
    const int64_t v_count = int64_t{p.nrows} + p.vdegree - 1;
    const size_t uknots = p.type == 'n' && u_count > 0 ? static_cast<size_t>(u_count) : 0;
    const size_t vknots = p.type == 'n' && v_count > 0 ? static_cast<size_t>(v_count) : 0;
    // Version, kind, two degrees, two counts, the spare double; the rows; the
    // NURBS tail: knots, origin and seven flags.
    const size_t bound = 24 + 8 + 8 * row * rows + (p.type == 'n' ? 8 * (uknots + vknots) + 24 + 28 : 0);
    unsigned char* at = gco_binary_reserve(s, bound);
    if (at == nullptr) return false;
    at = gco_at_int(at, 1);
    at = gco_at_int(at, static_cast<unsigned char>(p.type));
    at = gco_at_int(at, p.udegree);
    at = gco_at_int(at, p.vdegree);
    at = gco_at_int(at, p.ncols);
    at = gco_at_int(at, p.nrows);
    at = gco_at_double(at, p.spare);
    for (size_t r = 0; r < rows; ++r) at = gco_at_doubles(at, p.rows[r], row);
    if (p.type == 'n') {
        at = gco_at_doubles(at, p.uknots, uknots);
        at = gco_at_doubles(at, p.vknots, vknots);
        at = gco_at_doubles(at, p.origin, 3);
        at = gco_at_int(at, p.uniform_u);
        at = gco_at_int(at, p.uniform_v);
        at = gco_at_int(at, p.rational);
        at = gco_at_int(at, p.uclosed);
        at = gco_at_int(at, p.vclosed);
        at = gco_at_int(at, p.iges_type);
        at = gco_at_int(at, p.planar);
    }
    gco_binary_commit(s, at);
    return true;
}

// Radius, centre line point, reference axis and centre line vector: the record
// of the cylinder and the sphere.
void put_cylinder_shape(GcoWriteStream& s, double radius, const double* centre_point, const double* reference_axis,
                        const double* centre_vector, int32_t* status) {
    gco_record_int(s, 1, status);
    gco_record_double(s, radius, status);
    gco_put_point3(s, centre_point, status);
    gco_record_doubles(s, reference_axis, 3, status);
    gco_record_doubles(s, centre_vector, 3, status);
}

// Two dimensions, then the frame as for the cylinder: the record of the cone
// (radius, cone angle) and the torus (major, minor radius).
void put_cone_shape(GcoWriteStream& s, double first, double second, const double* centre_point,
                    const double* reference_axis, const double* centre_vector, int32_t* status) {
    gco_record_int(s, 1, status);
    gco_record_double(s, first, status);
    gco_record_double(s, second, status);
    gco_put_point3(s, centre_point, status);
    gco_record_doubles(s, reference_axis, 3, status);
    gco_record_doubles(s, centre_vector, 3, status);
}

}  // namespace

bool gco_pcurve_writable(const gco_pcurve* pcurve) {
    if (pcurve == nullptr) return false;
    if (pcurve->npoints > 0 && pcurve->points == nullptr) return false;
    if (pcurve->type == 'n' && pcurve_knot_count(*pcurve) > 0 && pcurve->knots == nullptr) return false;
    return true;
}

void gco_put_point(GcoWriteStream& s, const gco_point* point, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_record_int(s, 1, status);
    if (point == nullptr)
        put_xyz(s, 0.0, 0.0, 0.0, status);
    else
        put_xyz(s, point->x, point->y, point->z, status);
}

void gco_put_conic(GcoWriteStream& s, const gco_conic* conic, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_conic empty{};
    empty.gco_type = 2;
    empty.orient[0][0] = empty.orient[1][1] = empty.orient[2][2] = 1.0;
    const gco_conic& c = conic != nullptr ? *conic : empty;
    gco_record_int(s, 1, status);
    put_kind_code(s, c.type, status);
    put_xyz(s, c.vertex.x, c.vertex.y, c.vertex.z, status);
    gco_record_double(s, c.theta, status);
    gco_record_double(s, c.hmajor, status);
    gco_record_double(s, c.hminor, status);
    gco_record_double(s, c.start_angle, status);
    gco_record_double(s, c.end_angle, status);
    gco_put_matrix3(s, &c.orient[0][0], status);
}

void gco_put_string(GcoWriteStream& s, const gco_string* string, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    put_string_record(s, string, status);
}

void gco_put_pcurve(GcoWriteStream& s, const gco_pcurve* pcurve, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    if (!gco_pcurve_writable(pcurve)) {
        *status = -1;
        return;
    }
    if (put_binary_pcurve(s, *pcurve)) return;
    gco_record_int(s, 1, status);
    put_kind_code(s, pcurve->type, status);
    gco_record_short(s, pcurve->degree, status);
    gco_record_short(s, pcurve->npoints, status);
    gco_put_control_points(s, pcurve->points, pcurve->npoints, status);
    if (pcurve->type != 'n') return;
    gco_record_doubles(s, pcurve->knots, pcurve_knot_count(*pcurve), status);
    gco_put_point3(s, pcurve->origin, status);
    gco_record_short(s, pcurve->trim_flag, status);
    gco_record_doubles(s, pcurve->extents, 2, status);
    gco_record_short(s, pcurve->uniform, status);
    gco_record_short(s, pcurve->rational, status);
    gco_record_short(s, pcurve->closed, status);
    gco_record_short(s, pcurve->iges_type, status);
    gco_record_short(s, pcurve->planar, status);
}

void gco_put_psurface(GcoWriteStream& s, const gco_psurface* psurface, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    // A missing surface, or one whose arrays do not cover its counts, is
    // written as the empty surface: kind 0, every count 0, no points.
    gco_psurface empty{};
    empty.gco_type = 7;
    const gco_psurface& p = psurface != nullptr && psurface_writable(*psurface) ? *psurface : empty;
    if (put_binary_psurface(s, p)) return;
    gco_record_int(s, 1, status);
    put_kind_code(s, p.type, status);
    gco_record_short(s, p.udegree, status);
    gco_record_short(s, p.vdegree, status);
    gco_record_short(s, p.ncols, status);
    gco_record_short(s, p.nrows, status);
    gco_record_double(s, p.spare, status);
    if (p.ncols > 0)
        for (int r = 0; r < p.nrows && *status == 0; ++r) gco_put_control_points(s, p.rows[r], p.ncols, status);
    if (p.type != 'n') return;
    gco_record_doubles(s, p.uknots, int64_t{p.ncols} + p.udegree - 1, status);
    gco_record_doubles(s, p.vknots, int64_t{p.nrows} + p.vdegree - 1, status);
    gco_put_point3(s, p.origin, status);
    gco_record_short(s, p.uniform_u, status);
    gco_record_short(s, p.uniform_v, status);
    gco_record_short(s, p.rational, status);
    gco_record_short(s, p.uclosed, status);
    gco_record_short(s, p.vclosed, status);
    gco_record_short(s, p.iges_type, status);
    gco_record_short(s, p.planar, status);
}

void gco_put_generator(GcoWriteStream& s, const gco_generator* generator, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_record_int(s, 1, status);
    // A surface without this curve (an empty swept or ruled surface) writes
    // kind 0 and no object; the file stays good.
    if (generator == nullptr) {
        gco_record_int(s, 0, status);
        return;
    }
    gco_record_int(s, generator->kind, status);
    if (*status != 0) return;
    switch (generator->kind) {
    case 1: gco_put_point(s, static_cast<const gco_point*>(generator->object), status); break;
    case 2: gco_put_conic(s, static_cast<const gco_conic*>(generator->object), status); break;
    case 3: gco_put_string(s, static_cast<const gco_string*>(generator->object), status); break;
    case 6: gco_put_pcurve(s, static_cast<const gco_pcurve*>(generator->object), status); break;
    case 7: gco_put_psurface(s, static_cast<const gco_psurface*>(generator->object), status); break;
    default: *status = 10; break;
    }
}

void gco_put_tcylinder(GcoWriteStream& s, const gco_tcylinder* tcylinder, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_tcylinder empty{};
    empty.gco_type = 8;
    empty.high_bound = 1.0;
    const gco_tcylinder& t = tcylinder != nullptr ? *tcylinder : empty;
    gco_record_int(s, 1, status);
    gco_record_double(s, t.low_bound, status);
    gco_record_double(s, t.high_bound, status);
    gco_put_generator(s, t.directrix, status);
    gco_put_generator(s, t.generator, status);
}

void gco_put_srevolution(GcoWriteStream& s, const gco_srevolution* srevolution, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_srevolution empty{};
    empty.gco_type = 9;
    const gco_srevolution& r = srevolution != nullptr ? *srevolution : empty;
    gco_record_int(s, 1, status);
    put_string_record(s, r.axis, status);
    gco_record_double(s, r.start_angle, status);
    gco_record_double(s, r.end_angle, status);
    gco_put_generator(s, r.generator, status);
}

void gco_put_rsurface(GcoWriteStream& s, const gco_rsurface* rsurface, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_rsurface empty{};
    empty.gco_type = 10;
    const gco_rsurface& r = rsurface != nullptr ? *rsurface : empty;
    gco_record_int(s, 1, status);
    gco_record_int(s, r.jdir, status);
    gco_record_int(s, r.pform, status);
    gco_record_double(s, r.Vstart, status);
    gco_record_double(s, r.Vend, status);
    put_string_record(s, r.string, status);
    gco_put_generator(s, r.curves != nullptr ? r.curves[0] : nullptr, status);
    gco_put_generator(s, r.curves != nullptr ? r.curves[1] : nullptr, status);
}

void gco_put_plane(GcoWriteStream& s, const gco_plane* plane, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    // No plane: the default plane z = 0 with the x and y axes.
    const gco_plane fallback{22, 0.0, 0.0, 1.0, 0.0, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
    const gco_plane& p = plane != nullptr ? *plane : fallback;
    gco_record_int(s, 1, status);
    gco_record_double(s, p.a, status);
    gco_record_double(s, p.b, status);
    gco_record_double(s, p.c, status);
    gco_record_double(s, p.d, status);
    gco_put_point3(s, p.org, status);
    gco_record_doubles(s, p.uvec, 3, status);
    gco_record_doubles(s, p.vvec, 3, status);
}

void gco_put_cylinder(GcoWriteStream& s, const gco_cylinder* cylinder, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_cylinder empty{};
    const gco_cylinder& c = cylinder != nullptr ? *cylinder : empty;
    put_cylinder_shape(s, c.radius, c.centre_point, c.reference_axis, c.centre_vector, status);
}

void gco_put_sphere(GcoWriteStream& s, const gco_sphere* sphere, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_sphere empty{};
    const gco_sphere& c = sphere != nullptr ? *sphere : empty;
    put_cylinder_shape(s, c.radius, c.centre_point, c.reference_axis, c.centre_vector, status);
}

void gco_put_cone(GcoWriteStream& s, const gco_cone* cone, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_cone empty{};
    const gco_cone& c = cone != nullptr ? *cone : empty;
    put_cone_shape(s, c.radius, c.cone_angle, c.centre_point, c.reference_axis, c.centre_vector, status);
}

void gco_put_torus(GcoWriteStream& s, const gco_torus* torus, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_torus empty{};
    const gco_torus& t = torus != nullptr ? *torus : empty;
    put_cone_shape(s, t.major_radius, t.minor_radius, t.centre_point, t.reference_axis, t.centre_vector, status);
}

void gco_put_comp_crv(GcoWriteStream& s, const gco_comp_crv* curve, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_comp_crv empty{};
    empty.gco_type = 44;
    empty.tolerance = -1.0;
    const gco_comp_crv& c = curve != nullptr ? *curve : empty;
    // Members whose arrays are missing are written as none.
    const bool members_missing =
        c.ncurves > 0 && (c.curve_ids == nullptr || c.directions == nullptr || c.continuity == nullptr);
    const int32_t ncurves = members_missing ? 0 : c.ncurves;
    gco_record_int(s, 9, status);
    gco_record_int(s, ncurves, status);
    gco_record_ints(s, c.curve_ids, ncurves, status);
    gco_record_ints(s, c.directions, ncurves, status);
    gco_record_ints(s, c.continuity, ncurves, status);
    gco_record_int(s, c.closed, status);
    gco_record_double(s, c.tolerance, status);
}
