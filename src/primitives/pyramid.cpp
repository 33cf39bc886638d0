// Pyramid primitive as a B-rep entity block: a planar base face bounded by a
// closed contour of curves in the base plane, and one side face per contour
// curve running from the curve to the apex.
//
// Layout for n contour curves, 7n + 4 slots:
//   0               the solid of faces 2, 4, ..., 2n + 2 (he_id 0)
//   1, 2            the base plane and the base face
//   2i + 3, 2i + 4  the side psurface and the side face of curve i
//   2n + 3 + i      base edge i, on the curve at 4n + 3 + i (a copy of curve
//   i),
//                   from base vertex i to base vertex i + 1 (after the last, 0)
//   3n + 3 + i      lateral edge i, on the line at 5n + 3 + i, from base
//                   vertex i to the apex
//   6n + 3          the apex vertex
//   6n + 4 + i      base vertex i, the start of curve i
//
// A side face is a psurface of degree 1 across: row 0 the contour curve (a
// two-point string as a line, a pcurve with its own poles, weights and knots),
// row 1 the apex once per column, so that the row collapses into the apex. Its
// loop is base edge i, lateral edge i + 1, an empty entry where the side
// shrinks to the apex, and lateral edge i backwards.
//
// The faces' senses follow the apex: the side faces take the sign of the
// apex's height over the base plane and the base face the opposite, with the
// contour running anticlockwise about the plane's normal. A contour that runs
// clockwise about the record's u x v is built on the plane with its two axes
// exchanged, so that it runs anticlockwise there and the solid is not turned
// inside out.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_trim.h"
#include "geometry/uv_boundary_curves.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_builders.h"
#include "geometry/finite_values.h"

namespace {

// One contour curve as the builders use it.
struct ContourCurve {
    int32_t id = 0;                // GCO id in the model
    int type = 0;                  // GCO_STRING or GCO_PCURVE
    gco_string* string = nullptr;  // the model's string (type 3), one section of two points
    gco_pcurve* nurbs = nullptr;   // owned NURBS copy of the model's pcurve (type
                                   // 6), cut to its extents
    double start[3] = {0, 0, 0};   // the curve's point at its start
    double end[3] = {0, 0, 0};     // and at its end
};

// What the builders of one pyramid share: the base plane's origin and unit
// axes (u x v = normal), the apex, the sense of the side faces and the curves.
struct Pyramid {
    int32_t n = 0;
    double o[3], u[3], v[3], normal[3];
    double apex[3];
    int sense = 1;
    std::vector<ContourCurve> curves;

    Pyramid() = default;
    Pyramid(const Pyramid&) = delete;
    Pyramid& operator=(const Pyramid&) = delete;
    ~Pyramid() {
        for (ContourCurve& c : curves)
            if (c.nurbs) free_pcurve(&c.nurbs);
    }

    int32_t base_edge(int32_t i) const { return 2 * n + 3 + i; }
    int32_t lateral_edge(int32_t i) const { return 3 * n + 3 + i; }
    int32_t base_curve(int32_t i) const { return 4 * n + 3 + i; }
    int32_t lateral_curve(int32_t i) const { return 5 * n + 3 + i; }
    int32_t apex_vertex() const { return 6 * n + 3; }
    int32_t base_vertex(int32_t i) const { return 6 * n + 4 + i; }
    int32_t side_face(int32_t i) const { return 2 * i + 4; }
    int32_t next(int32_t i) const { return (i + 1) % n; }
    int32_t previous(int32_t i) const { return (i + n - 1) % n; }
};

// 0.001 mm in model units: the distance below which two points are one.
double pyramid_length_tolerance() {
    const double units = run_options.units;
    return (std::isfinite(units) && units > 0.0) ? 0.001 / units : 0.001;
}


// The base plane's frame from the record: u the unit first axis, normal the
// unit u x v, v = normal x u (so that a frame whose axes are not quite square
// still gives one plane and one (u, v) rule). -1 after a message when an axis
// is zero or not finite or the two are parallel.
int pyramid_base_frame(const pprmd& record, Pyramid* p) {
    for (int k = 0; k < 3; ++k) {
        p->o[k] = record.frame[k];
        p->u[k] = record.frame[3 + k];
        p->v[k] = record.frame[6 + k];
        p->apex[k] = record.apex[k];
    }
    if (check_primitive_point("pyramid", "base origin", p->o) != 0 ||
        check_primitive_point("pyramid", "base u axis", p->u) != 0 ||
        check_primitive_point("pyramid", "base v axis", p->v) != 0 ||
        check_primitive_point("pyramid", "apex", p->apex) != 0)
        return -1;
    if (normalise_vector(p->u) != 0 || unit_cross_product(p->u, p->v, p->normal, 1e-9) != 0) {
        log_error("Error - pyramid base plane axes are zero or parallel\n");
        return -1;
    }
    cross_product(p->normal, p->u, p->v);
    return 0;
}

// A pcurve as a NURBS curve (type 'n') with its knots: a B-spline ('s') on its
// implied clamped knots with unit weights, a Bezier ('z') of one span with its
// homogeneous poles made Cartesian. Null, nothing made, for a Bezier of more
// poles than one span holds or a rational one with a weight not above zero.
gco_pcurve* nurbs_form_of(const gco_pcurve* c) {
    if (c->type == 'n') {
        gco_pcurve* source = const_cast<gco_pcurve*>(c);
        return c->knots ? copy_pcurve(&source) : nullptr;
    }
    if (c->type == 'z' && c->npoints != c->degree + 1) return nullptr;
    const bool rational = c->type == 'z' && c->rational != 0;
    const int32_t nknots = c->npoints + c->degree - 1;
    std::vector<double> points(c->points, c->points + 4 * c->npoints);
    std::vector<double> knots(static_cast<size_t>(nknots));
    if (make_clamped_knots(c->degree, nknots, knots.data()) != 0) return nullptr;
    for (int32_t k = 0; k < c->npoints; ++k) {
        double* q = &points[4 * static_cast<size_t>(k)];
        if (rational) {
            if (!(q[3] > 0.0)) return nullptr;
            for (int i = 0; i < 3; ++i) q[i] /= q[3];
        } else {
            q[3] = 1.0;
        }
    }
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, static_cast<int>(c->degree), static_cast<int>(c->npoints), points.data(), knots.data(),
                         origin, static_cast<int>(c->trim_flag), c->extents, 0, rational ? 1 : 0,
                         static_cast<int>(c->closed), static_cast<int>(c->iges_type), static_cast<int>(c->planar));
}

// True when the curve's knots repeat at both ends as often as its degree, so
// that it starts at its first pole and ends at its last.
bool clamped_at_both_ends(const gco_pcurve* c) {
    const int32_t nknots = c->npoints + c->degree - 1;
    const double range = c->knots[nknots - 1] - c->knots[0];
    if (!(range > 0.0) || !std::isfinite(range)) return false;
    const double eps = 1e-9 * range;
    for (int32_t k = 1; k < c->degree; ++k)
        if (std::fabs(c->knots[k] - c->knots[0]) > eps ||
            std::fabs(c->knots[nknots - 1 - k] - c->knots[nknots - 1]) > eps)
            return false;
    for (int32_t k = 1; k < nknots; ++k)
        if (!(c->knots[k] >= c->knots[k - 1])) return false;
    return true;
}

// The working NURBS copy of contour curve index (a pcurve), cut to its
// extents. -1 after a message when the curve cannot be used.
int prepare_pcurve(const gco_pcurve* c, int32_t index, ContourCurve* curve) {
    if (c->degree < 1 || c->npoints < c->degree + 1 || !c->points ||
        (c->type != 'n' && c->type != 's' && c->type != 'z')) {
        log_error("Error - pyramid contour curve %d (GCO id %d) is not a usable pcurve\n", index, curve->id);
        return -1;
    }
    curve->nurbs = nurbs_form_of(c);
    if (!curve->nurbs) {
        log_error("Error - pyramid contour curve %d (GCO id %d) cannot be taken as a NURBS curve\n", index, curve->id);
        return -1;
    }
    if (curve->nurbs->trim_flag != 0 && trim_pcurve(&curve->nurbs) != 0) {
        log_error("Error - pyramid contour curve %d (GCO id %d) cannot be cut to its extents\n", index, curve->id);
        return -1;
    }
    const gco_pcurve* w = curve->nurbs;
    bool usable = clamped_at_both_ends(w) && all_finite(w->origin, 3);
    for (int32_t k = 0; usable && k < w->npoints; ++k) {
        const double* q = &w->points[4 * k];
        usable = all_finite(q, 3) && (w->rational == 0 || (std::isfinite(q[3]) && q[3] > 0.0));
    }
    if (!usable) {
        log_error(
            "Error - pyramid contour curve %d (GCO id %d) does not run from its first pole to its last through finite "
            "poles\n",
            index, curve->id);
        return -1;
    }
    return 0;
}

// Reads contour curve index of the model: its type, its working form and its
// end points. -1 after a message when the id names no string or pcurve, or
// the curve is not one the side surface can be made of.
int prepare_contour_curve(gco_data* model, int32_t index, int32_t id, ContourCurve* curve) {
    curve->id = id;
    curve->type = slot_entity_type(model, id);
    if (curve->type == 0) {
        log_error("Error - pyramid contour curve %d names GCO id %d, which holds no entity\n", index, id);
        return -1;
    }
    if (curve->type != GCO_STRING && curve->type != GCO_PCURVE) {
        log_error("Unsupported curve type %d for pyramid\n", curve->type);
        return -1;
    }
    if (curve->type == GCO_STRING) {
        curve->string = static_cast<gco_string*>(model[id].entity);
        // The side surface is the plane through the string's line and the
        // apex; a string of more points would leave its inner points off it.
        const gco_string* s = curve->string;
        if (s->num_sections != 1 || !s->sections || s->sections[0].num_points != 2 || !s->sections[0].points) {
            log_error(
                "Error - pyramid contour curve %d (GCO id %d) is a string of %d sections and %d points; only a string "
                "of two points is taken\n",
                index, id, s->num_sections, s->num_sections > 0 && s->sections ? s->sections[0].num_points : 0);
            return -1;
        }
    } else if (prepare_pcurve(static_cast<const gco_pcurve*>(model[id].entity), index, curve) != 0) {
        return -1;
    }
    const double fractions[2] = {0.0, 1.0};
    double ends[6];
    if (eval_gco_curve(model, id, 2, fractions, 1, ends) != 0 || !all_finite(ends, 3) || !all_finite(ends + 3, 3)) {
        log_error("Error - pyramid contour curve %d (GCO id %d): its end points cannot be evaluated\n", index, id);
        return -1;
    }
    copy_vector3(ends, curve->start);
    copy_vector3(ends + 3, curve->end);
    return 0;
}

// The points of a contour curve that span it: a string's two points, or the
// poles of a pcurve in space.
std::vector<double> spanning_points(const ContourCurve& c) {
    if (c.type == GCO_STRING)
        return std::vector<double>(c.string->sections[0].points, c.string->sections[0].points + 6);
    std::vector<double> points;
    for (int32_t k = 0; k < c.nurbs->npoints; ++k)
        for (int i = 0; i < 3; ++i) points.push_back(c.nurbs->points[4 * k + i] + c.nurbs->origin[i]);
    return points;
}

// Checks that the contour closes and lies in the base plane, orients the
// frame so that the contour runs anticlockwise about the normal, and finds the
// sense from the apex. -1 after a message when the contour has a gap, leaves
// the plane or encloses no area, or the apex lies in the base plane.
int orient_pyramid(Pyramid* p) {
    const double tol = pyramid_length_tolerance();
    double area = 0.0, extent = 0.0;
    for (int32_t i = 0; i < p->n; ++i) {
        const ContourCurve& c = p->curves[i];
        double gap;
        point_distance(c.end, p->curves[p->next(i)].start, &gap);
        if (!(gap <= tol)) {
            log_error("Error - pyramid contour curve %d (GCO id %d) ends %g away from the start of the next curve\n", i,
                      c.id, gap);
            return -1;
        }
        const std::vector<double> points = spanning_points(c);
        for (size_t k = 0; k < points.size(); k += 3) {
            double d[3];
            vector_between_points(&points[k], p->o, d);
            if (!(std::fabs(dot3(d, p->normal)) <= tol)) {
                log_error("Error - pyramid contour curve %d (GCO id %d) does not lie in the base plane\n", i, c.id);
                return -1;
            }
            extent = std::fmax(extent, std::fabs(dot3(d, p->u)) + std::fabs(dot3(d, p->v)));
        }
        // Shoelace sum over the spanning points in contour order: its sign is
        // the contour's turn about the normal.
        for (size_t k = 0; k + 3 < points.size(); k += 3) {
            double a[3], b[3];
            vector_between_points(&points[k], p->o, a);
            vector_between_points(&points[k + 3], p->o, b);
            area += 0.5 * (dot3(a, p->u) * dot3(b, p->v) - dot3(b, p->u) * dot3(a, p->v));
        }
    }
    if (!(std::fabs(area) > 1e-9 * extent * extent) || !(extent > tol)) {
        log_error("Error - pyramid contour encloses no area\n");
        return -1;
    }
    if (area < 0.0) {
        for (int k = 0; k < 3; ++k) {
            std::swap(p->u[k], p->v[k]);
            p->normal[k] = -p->normal[k];
        }
    }
    double to_apex[3];
    vector_between_points(p->apex, p->o, to_apex);
    const double height = dot3(to_apex, p->normal);
    if (!(std::fabs(height) > tol)) {
        log_error("Error - pyramid apex lies in the base plane (height %g): a flat pyramid is not converted\n", height);
        return -1;
    }
    p->sense = height < 0.0 ? -1 : 1;
    return 0;
}

// Slots 1 and 2: the base plane and the base face, facing away from the apex,
// its loop the base edges in contour order.
int make_pyramid_base_face(const Pyramid& p, gco_data* block, int32_t count) {
    gco_plane* plane = create_plane(2500, p.normal[0], p.normal[1], p.normal[2], -dot3(p.normal, p.o), p.o, p.u, p.v);
    gco_face* face = create_face(2100, 0, 1, 1, p.n, -p.sense);
    int status = plane && face ? 0 : -1;
    if (status == 0) {
        face->nedges[0] = p.n;
        for (int32_t i = 0; i < p.n && status == 0; ++i) {
            face->edgeptr[i] = p.base_edge(i);
            face->direction[i] = 1;
            const ContourCurve& c = p.curves[i];
            status = c.type == GCO_STRING ? map_string_to_plane_uv(c.string, p.o, p.u, p.v, &face->curvelist[i])
                                          : map_pcurve_to_plane_uv(c.nurbs, p.o, p.u, p.v, &face->curvelist[i]);
        }
    }
    if (!put_built_face(block, count, 1, status, GCO_PLANE, plane, face)) {
        void* unused = plane;
        free_plain_object(&unused);
        if (face) free_face(&face);
        log_error("Error - pyramid base face cannot be made\n");
        return -1;
    }
    return 0;
}

// Slots 2i + 3 and 2i + 4: the side psurface of curve i (row 0 the curve, row
// 1 the apex, both relative to the curve's start) and its face.
int make_pyramid_side_face(const Pyramid& p, int32_t i, gco_data* block, int32_t count) {
    const ContourCurve& c = p.curves[i];
    int32_t degree = 1, ncols = 2, rational = 0;
    std::vector<double> row0, uknots;
    double origin[3];
    if (c.type == GCO_STRING) {
        const double* q = c.string->sections[0].points;
        copy_vector3(q, origin);
        row0 = {0.0, 0.0, 0.0, 1.0, q[3] - q[0], q[4] - q[1], q[5] - q[2], 1.0};
        uknots = {0.0, 1.0};
    } else {
        const gco_pcurve* w = c.nurbs;
        degree = w->degree;
        ncols = w->npoints;
        rational = w->rational != 0 ? 1 : 0;
        for (int k = 0; k < 3; ++k) origin[k] = w->points[k] + w->origin[k];
        for (int32_t k = 0; k < ncols; ++k) {
            for (int j = 0; j < 3; ++j) row0.push_back(w->points[4 * k + j] + w->origin[j] - origin[j]);
            row0.push_back(rational ? w->points[4 * k + 3] : 1.0);
        }
        uknots.assign(w->knots, w->knots + (ncols + degree - 1));
    }
    std::vector<double> points = row0;
    for (int32_t k = 0; k < ncols; ++k) {
        for (int j = 0; j < 3; ++j) points.push_back(p.apex[j] - origin[j]);
        points.push_back(1.0);
    }
    const double vknots[2] = {0.0, 1.0};
    gco_psurface* surface =
        create_psurface(802, static_cast<int>(degree), 1, static_cast<int>(ncols), 2, points.data(), 0.0, uknots.data(),
                        vknots, origin, 0, 0, static_cast<int>(rational), 0, 0, 0, 0);
    gco_face* face = create_face(2100, 0, 2 * i + 3, 1, 4, p.sense);
    const double g = uknots.front(), h = uknots.back();
    int status = surface && face ? 0 : -1;
    if (status == 0) {
        face->nedges[0] = 4;
        const int32_t edges[4] = {p.base_edge(i), p.lateral_edge(p.next(i)), 0, p.lateral_edge(i)};
        const int32_t senses[4] = {1, 1, 1, -1};
        const double corners[5][2] = {{g, 0.0}, {h, 0.0}, {h, 1.0}, {g, 1.0}, {g, 0.0}};
        for (int k = 0; k < 4; ++k) {
            face->edgeptr[k] = edges[k];
            face->direction[k] = senses[k];
            face->curvelist[k] = make_uv_segment(corners[k][0], corners[k][1], corners[k + 1][0], corners[k + 1][1], 0);
            if (!face->curvelist[k]) status = -1;
        }
    }
    if (!put_built_face(block, count, 2 * i + 3, status, GCO_PSURFACE, surface, face)) {
        if (surface) free_psurface(&surface);
        if (face) free_face(&face);
        log_error("Error - pyramid side face of contour curve %d (GCO id %d) cannot be made\n", i, c.id);
        return -1;
    }
    return 0;
}

// The base face, then the side faces in contour order. -1 when one fails.
int make_pyramid_faces(const Pyramid& p, gco_data* block, int32_t count) {
    if (make_pyramid_base_face(p, block, count) != 0) return -1;
    for (int32_t i = 0; i < p.n; ++i)
        if (make_pyramid_side_face(p, i, block, count) != 0) return -1;
    return 0;
}

// Base edge i on a copy of contour curve i (a pcurve's origin moved onto its
// first pole) and lateral edge i on the line from base vertex i to the apex.
// -1 when an object cannot be made.
int make_pyramid_edges(const Pyramid& p, gco_data* block, int32_t count) {
    for (int32_t i = 0; i < p.n; ++i) {
        const ContourCurve& c = p.curves[i];
        int status = put_block_edge(block, count, p.base_edge(i), p.base_curve(i), 2, p.side_face(i), p.base_vertex(i),
                                    p.base_vertex(p.next(i)));
        if (status == 0)
            status = put_block_curve_copy(block, count, p.base_curve(i), c.type,
                                          c.type == GCO_STRING ? static_cast<void*>(c.string) : c.nurbs);
        if (status == 0)
            status = put_block_edge(block, count, p.lateral_edge(i), p.lateral_curve(i), p.side_face(p.previous(i)),
                                    p.side_face(i), p.base_vertex(i), p.apex_vertex());
        if (status == 0) status = put_block_line(block, count, p.lateral_curve(i), c.start, p.apex);
        if (status != 0) {
            log_error("Error - pyramid edges of contour curve %d (GCO id %d) cannot be made\n", i, c.id);
            return -1;
        }
    }
    return 0;
}

// The apex vertex with the n lateral edges, and base vertex i with base edge
// i, lateral edge i and base edge i - 1. -1 when one cannot be made.
int make_pyramid_vertices(const Pyramid& p, gco_data* block, int32_t count) {
    std::vector<int32_t> laterals;
    for (int32_t i = 0; i < p.n; ++i) laterals.push_back(p.lateral_edge(i));
    int status = put_block_vertex(block, count, p.apex_vertex(), p.apex, p.n, laterals.data());
    for (int32_t i = 0; i < p.n && status == 0; ++i) {
        const int32_t edges[3] = {p.base_edge(i), p.lateral_edge(i), p.base_edge(p.previous(i))};
        status = put_block_vertex(block, count, p.base_vertex(i), p.curves[i].start, 3, edges);
    }
    if (status != 0) log_error("Error - pyramid vertices cannot be made\n");
    return status;
}

// The record's contour read and checked into p. -1 after a message.
int read_pyramid(const gco_data& primitive, gco_data* model, Pyramid* p) {
    const auto* solid = static_cast<const psol*>(primitive.entity);
    const auto* record = solid ? static_cast<const pprmd*>(solid->prim.record) : nullptr;
    if (!record || !model) {
        log_error("Error - pyramid primitive has no parameter record\n");
        return -1;
    }
    const int32_t limit = (std::numeric_limits<int32_t>::max() - 4) / 7;
    if (record->curve_count < 1 || record->curve_count > limit || !record->curves) {
        log_error("Error - pyramid primitive has %d contour curves\n", record->curve_count);
        return -1;
    }
    p->n = record->curve_count;
    if (pyramid_base_frame(*record, p) != 0) return -1;
    p->curves.resize(static_cast<size_t>(p->n));
    for (int32_t i = 0; i < p->n; ++i)
        if (prepare_contour_curve(model, i, record->curves[i], &p->curves[i]) != 0) return -1;
    return orient_pyramid(p);
}

}  // namespace

int pyramid_to_brep(gco_data primitive, gco_data* model, gco_data** out, int32_t* out_count) {
    *out_count = 0;
    Pyramid p;
    if (read_pyramid(primitive, model, &p) != 0) return -1;
    const int32_t count = 7 * p.n + 4;
    gco_data* block = new_brep_entity_block(primitive, count);
    if (!block) return -1;
    std::vector<int32_t> faces;
    for (int32_t k = 0; k <= p.n; ++k) faces.push_back(2 * k + 2);
    const bool made = put_block_solid(block, count, 0, p.n + 1, faces.data()) == 0 &&
                      make_pyramid_faces(p, block, count) == 0 && make_pyramid_edges(p, block, count) == 0 &&
                      make_pyramid_vertices(p, block, count) == 0;
    return hand_out_brep_block(made, block, count, out, out_count);
}
