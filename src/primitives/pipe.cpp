// Pipe primitive as a B-rep entity block: a circular section of the record's
// radius swept along its centre line, closed by two planar caps; a positive
// inner radius below the radius makes the pipe hollow, with an inner wall.
//
// The centre line of one straight string, or of circular arcs only, gives the
// exact pipe: every centre-line curve carries two half surfaces of revolution
// (a half cylinder about a string, a part of a torus about an arc's axis).
// Arcs that close on themselves make a ring without caps. Any other centre
// line (pcurves, several strings, or one string bent at its inner points) is
// cut into Bezier pieces; along each piece
// sections are placed at chord-tolerance positions, carried by a moving frame,
// and two cubic-by-quadratic NURBS half tubes interpolate them. Conics that
// are not circular arcs are refused, as are arcs mixed with other curves.
//
// Layout for n centre-line curves and m walls (wall 0 of the radius, wall 1 of
// the inner radius), 4nm + 5 + 2m(4n + 2) + m(2n + 2) slots:
//   0                  the solid of the faces 2, 4, ..., 4nm + 4
//   1, 2               the start plane and the start cap
//   F(w, k, h) - 1, F  the surface and the face of wall w, curve k, half h (0
//                      the section from 0 to pi, 1 from pi to 2 pi),
//                      F = 4(nw + k) + 4 + 2h
//   4nm + 3, 4nm + 4   the end plane and the end cap
//   B(w) + x           the 4n + 2 edges of wall w from B(w) = 4nm + 5 +
//                      (4n + 2)w: x = 0, 1 the start section's halves; 4k + 2
//                      and 4k + 3 the seams of curve k at angles 0 and pi;
//                      4k + 4 and 4k + 5 the halves of the section at the end
//                      of curve k
//   C0 + x             the curve of the edge at E0 + x, C0 = E0 + m(4n + 2)
//   W(w) + 2j + a      the vertex of section j at angle a pi, from W(w) =
//                      C0 + m(4n + 2) + (2n + 2)w
//
// Sections: section j lies at the centre-line point c[j] with unit axes u[j]
// and v[j] square to the centre line; its point at angle t is
// c + r (cos t u + sin t v). The first u is square to the start tangent (an
// arc's towards its centre), and it is carried along: unchanged along a
// string, turned with the arc along an arc.
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "blockops/solid_blocks.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_moves.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/string_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/uv_boundary_curves.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"
#include "primitives/brep_entity_block.h"
#include "primitives/contour_pieces.h"
#include "primitives/face_builders.h"
#include "primitives/pipe_faces.h"
#include "primitives/primitive_builders.h"
#include "geometry/finite_values.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// One centre-line curve of the exact route.
struct PipeCurve {
    int32_t id = 0;
    gco_string* string = nullptr;  // a straight string of two points, or
    gco_conic* arc = nullptr;      // a circular arc
    double centre[3] = {0, 0, 0};  // an arc's centre in space, its normal and
    double normal[3] = {0, 0, 1};  // its angle range end - start
    double sweep = 0.0;
};

// A section of the pipe: its centre and unit axes.
struct PipeSection {
    double c[3], u[3], v[3];
};

struct ExactPipe {
    int32_t n = 0, m = 1;
    double radii[2] = {0, 0};
    std::vector<PipeCurve> curves;
    std::vector<PipeSection> sections;  // n + 1

    int32_t count() const { return 4 * n * m + 5 + 2 * m * (4 * n + 2) + m * (2 * n + 2); }
    int32_t face(int32_t w, int32_t k, int32_t h) const { return 4 * (n * w + k) + 4 + 2 * h; }
    int32_t end_plane() const { return 4 * n * m + 3; }
    int32_t end_cap() const { return 4 * n * m + 4; }
    int32_t first_edge() const { return 4 * n * m + 5; }
    int32_t edge(int32_t w) const { return first_edge() + (4 * n + 2) * w; }
    int32_t curve_of(int32_t edge_id) const { return edge_id + m * (4 * n + 2); }
    int32_t vertex(int32_t w) const { return first_edge() + 2 * m * (4 * n + 2) + (2 * n + 2) * w; }
};

void free_pipe_plane(gco_plane** plane) {
    void* object = *plane;
    free_plain_object(&object);
    *plane = nullptr;
}

double distance3(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// p turned by angle about the unit axis n (through the origin).
void turn_about(const double p[3], const double n[3], double angle, double out[3]) {
    const double c = std::cos(angle), s = std::sin(angle);
    double nxp[3];
    cross_product(n, p, nxp);
    const double d = dot3(n, p);
    for (int i = 0; i < 3; ++i) out[i] = p[i] * c + nxp[i] * s + n[i] * d * (1.0 - c);
}

// The point of an arc at its angle t.
void arc_point(const gco_conic* arc, double t, double out[3]) {
    const double local[3] = {arc->vertex.x + arc->hmajor * std::cos(t), arc->vertex.y + arc->hmajor * std::sin(t),
                             arc->vertex.z};
    matrix_times_vector3(local, &arc->orient[0][0], out, nullptr, nullptr, nullptr);
}

// Every string of the centre line becomes, in the model, the degree-1
// pcurve through the points of its first section. -1 after a message when one
// cannot be made.
int replace_centre_line_strings(const ppipe& record, gco_data* model) {
    for (int32_t k = 0; k < record.curve_count; ++k) {
        const int32_t id = record.curves[k];
        if (slot_entity_type(model, id) != GCO_STRING) continue;
        gco_pcurve* curve = nullptr;
        if (string_to_pcurve(static_cast<const gco_string*>(model[id].entity), &curve) != 0 ||
            replace_gco_entity(model, id, GCO_PCURVE, curve) != 0) {
            if (curve) free_pcurve(&curve);
            log_error("Error - pipe centre line string %d cannot be made a pcurve\n", id);
            return -1;
        }
    }
    return 0;
}

// Whether the string is one bent line: one section of three or more points.
bool bent_string(const gco_string* string) {
    return string && string->num_sections == 1 && string->sections && string->sections[0].num_points > 2;
}

// Whether the centre line takes the exact route: one string, or arcs only.
bool exact_centre_line(const ppipe& record, gco_data* model) {
    if (record.curve_count == 1 && slot_entity_type(model, record.curves[0]) == GCO_STRING) return true;
    for (int32_t k = 0; k < record.curve_count; ++k)
        if (slot_entity_type(model, record.curves[k]) != GCO_CONIC) return false;
    return true;
}

// The curves of the exact route, checked: a string of one straight segment, or
// a circular arc of a positive radius over an angle range up to a full turn;
// each curve starting where the one before it ends.
int read_exact_curves(const ppipe& record, gco_data* model, ExactPipe* pipe) {
    pipe->n = record.curve_count;
    pipe->curves.resize(static_cast<size_t>(pipe->n));
    double previous_end[3] = {0, 0, 0};
    for (int32_t k = 0; k < pipe->n; ++k) {
        PipeCurve& c = pipe->curves[static_cast<size_t>(k)];
        c.id = record.curves[k];
        double start[3], end[3];
        if (slot_entity_type(model, c.id) == GCO_STRING) {
            c.string = static_cast<gco_string*>(model[c.id].entity);
            if (c.string->num_sections != 1 || c.string->sections[0].num_points != 2 ||
                !all_finite(c.string->sections[0].points, 3) || !all_finite(c.string->sections[0].points + 3, 3)) {
                log_error("Error - pipe centre line string %d is not one straight segment\n", c.id);
                return -1;
            }
            for (int i = 0; i < 3; ++i) {
                start[i] = c.string->sections[0].points[i];
                end[i] = c.string->sections[0].points[3 + i];
            }
        } else {
            c.arc = static_cast<gco_conic*>(model[c.id].entity);
            if (c.arc->type != 'a') {
                log_error(
                    "Error - pipe centre line conic %d is not a circular arc "
                    "(kind %c)\n",
                    c.id, c.arc->type ? c.arc->type : '?');
                return -1;
            }
            c.sweep = c.arc->end_angle - c.arc->start_angle;
            const double vertex[3] = {c.arc->vertex.x, c.arc->vertex.y, c.arc->vertex.z};
            matrix_times_vector3(vertex, &c.arc->orient[0][0], c.centre, nullptr, nullptr, c.normal);
            if (!std::isfinite(c.sweep) || !(c.sweep > 0.0) || c.sweep > 2.0 * kPi + 1e-9 ||
                !std::isfinite(c.arc->hmajor) || !all_finite(c.centre, 3) || normalise_vector(c.normal) != 0) {
                log_error("Error in evaluating pipe centre line points\n");
                return -1;
            }
            arc_point(c.arc, c.arc->start_angle, start);
            arc_point(c.arc, c.arc->end_angle, end);
        }
        // A centre line with a gap would leave the solid open.
        if (k > 0 && distance3(start, previous_end) > 1e-6 * (1.0 + distance3(start, pipe->curves[0].centre))) {
            log_error(
                "Error - pipe centre line curve %d does not start where the "
                "one before it ends\n",
                c.id);
            return -1;
        }
        for (int i = 0; i < 3; ++i) previous_end[i] = end[i];
    }
    return 0;
}

// The sections at the start and at the end of every curve.
int plan_exact_sections(ExactPipe* pipe) {
    pipe->sections.resize(static_cast<size_t>(pipe->n) + 1);
    PipeSection& s0 = pipe->sections[0];
    const PipeCurve& first = pipe->curves[0];
    double tangent[3];
    if (first.string) {
        const double* p = first.string->sections[0].points;
        for (int i = 0; i < 3; ++i) {
            s0.c[i] = p[i];
            tangent[i] = p[3 + i] - p[i];
        }
        // The start plane's axes as the section builder makes them.
        const double start[6] = {s0.c[0], s0.c[1], s0.c[2], tangent[0], tangent[1], tangent[2]};
        gco_plane* plane = nullptr;
        gco_conic* halves[2] = {nullptr, nullptr};
        if (create_pipe_start_plane(start, 1.0, s0.u, &plane, halves) != 0) {
            log_error("Error in calculating pipe starting plane\n");
            return -1;
        }
        for (int i = 0; i < 3; ++i) {
            s0.v[i] = plane->vvec[i];
        }
        free_pipe_plane(&plane);
        free_conic(&halves[0]);
        free_conic(&halves[1]);
    } else {
        const gco_conic* arc = first.arc;
        arc_point(arc, arc->start_angle, s0.c);
        double x[3], y[3];
        matrix_times_vector3(&arc->vertex.x, &arc->orient[0][0], nullptr, x, y, nullptr);
        for (int i = 0; i < 3; ++i) {
            tangent[i] = -std::sin(arc->start_angle) * x[i] + std::cos(arc->start_angle) * y[i];
            s0.u[i] = first.centre[i] - s0.c[i];
        }
        // An arc that starts at its centre has no section frame.
        if (dot3(s0.u, s0.u) < 1e-10 || normalise_vector(s0.u) != 0 ||
            unit_cross_product(tangent, s0.u, s0.v, 0.001) != 0) {
            log_error("Error in calculating pipe starting plane\n");
            return -1;
        }
    }
    for (int32_t k = 0; k < pipe->n; ++k) {
        const PipeCurve& c = pipe->curves[static_cast<size_t>(k)];
        const PipeSection& a = pipe->sections[static_cast<size_t>(k)];
        PipeSection& b = pipe->sections[static_cast<size_t>(k) + 1];
        if (c.string) {
            for (int i = 0; i < 3; ++i) {
                b.c[i] = c.string->sections[0].points[3 + i];
                b.u[i] = a.u[i];
                b.v[i] = a.v[i];
            }
            continue;
        }
        double rel[3];
        for (int i = 0; i < 3; ++i) rel[i] = a.c[i] - c.centre[i];
        turn_about(rel, c.normal, c.sweep, b.c);
        for (int i = 0; i < 3; ++i) b.c[i] += c.centre[i];
        turn_about(a.u, c.normal, c.sweep, b.u);
        turn_about(a.v, c.normal, c.sweep, b.v);
    }
    return 0;
}

// The section point of section s at angle 0 (side +1) or pi (side -1).
void section_point(const PipeSection& s, double r, double side, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = s.c[i] + side * r * s.u[i];
}

// A cap: the plane of section s in slot surface_id and its face in the next,
// one loop of the two half circles per wall (the inner wall's clockwise).
bool put_pipe_end_face(const ExactPipe& pipe, const PipeSection& s, int32_t sense, int32_t surface_id,
                       const int32_t* edges, gco_data* block, int32_t count) {
    double normal[3];
    cross_product(s.u, s.v, normal);
    gco_plane* plane = create_plane(2500, normal[0], normal[1], normal[2], -dot3(normal, s.c), s.c, s.u, s.v);
    int32_t nedges[2] = {2, 2}, senses[4];
    gco_pcurve* curves[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int32_t w = 0; w < pipe.m; ++w)
        for (int h = 0; h < 2; ++h) {
            gco_pcurve* c = make_uv_half_circle(pipe.radii[w], h);
            if (c && w == 1) reverse_pcurve(&c);
            curves[2 * w + h] = c;
            senses[2 * w + h] = w == 0 ? 1 : -1;
        }
    gco_face* face = make_builder_face(0, surface_id, sense, pipe.m, nedges, edges, senses, curves);
    gco_plane* made_plane = nullptr;
    gco_face* made_face = nullptr;
    const int status = hand_out_plane_face(plane, face, &made_plane, &made_face);
    return put_built_face(block, count, surface_id, status, GCO_PLANE, made_plane, made_face);
}

// A side face over the surface's parameter rectangle, with its four edges.
bool put_pipe_side_face(void* surface, int type, const double range[4], int32_t surface_id, const int32_t edges[4],
                        int32_t sense, gco_data* block, int32_t count) {
    if (!surface) return false;
    gco_pcurve* curves[4] = {nullptr, nullptr, nullptr, nullptr};
    const int32_t nedges[1] = {4}, senses[4] = {1, 1, -1, -1};
    gco_face* face = make_uv_rectangle(range[0], range[1], range[2], range[3], curves) == 0
                         ? make_builder_face(0, surface_id, sense, 1, nedges, edges, senses, curves)
                         : nullptr;
    if (!face) return false;
    if (put_built_face(block, count, surface_id, 0, type, surface, face)) return true;
    free_face(&face);
    return false;
}

// The seam of curve c from section a at the side (+1 angle 0, -1 angle pi).
bool put_pipe_seam(const PipeCurve& c, const PipeSection& a, const PipeSection& b, double r, double side, int32_t slot,
                   gco_data* block, int32_t count) {
    double p[3], q[3];
    section_point(a, r, side, p);
    if (c.string) {
        section_point(b, r, side, q);
        return put_block_line(block, count, slot, p, q) == 0;
    }
    // The circle that the section point traces about the arc's axis.
    double rel[3], foot[3], x[3], y[3];
    for (int i = 0; i < 3; ++i) rel[i] = p[i] - c.centre[i];
    const double along = dot3(rel, c.normal);
    for (int i = 0; i < 3; ++i) {
        foot[i] = c.centre[i] + along * c.normal[i];
        x[i] = p[i] - foot[i];
    }
    const double rho = std::sqrt(dot3(x, x));
    if (!(rho > 1e-8) || normalise_vector(x) != 0) return false;
    cross_product(c.normal, x, y);
    return put_block_arc(block, count, slot, foot, x, y, rho, 0.0, c.sweep) == 0;
}

// The edges of wall w on the curves in their slots, and its vertices at the
// sections' points at angles 0 and pi.
bool put_pipe_edges_and_vertices(const ExactPipe& pipe, int32_t w, const std::vector<PipeSection>& sections, double r,
                                 int32_t B, int32_t W, gco_data* block, int32_t count) {
    const int32_t n = pipe.n;
    // Edges: the start section, then per curve its seams and its end section.
    const int32_t start_cap = 2, end_cap = pipe.end_cap();
    for (int32_t h = 0; h < 2; ++h) {
        if (put_block_edge(block, count, B + h, pipe.curve_of(B + h), start_cap, pipe.face(w, 0, h), W + h,
                           W + 1 - h) != 0)
            return false;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t seam = B + 4 * k + 2 + h;
            if (put_block_edge(block, count, seam, pipe.curve_of(seam), pipe.face(w, k, 0), pipe.face(w, k, 1),
                               W + 2 * k + h, W + 2 * k + 2 + h) != 0)
                return false;
            const int32_t section = B + 4 * k + 4 + h;
            const int32_t next = k + 1 < n ? pipe.face(w, k + 1, h) : end_cap;
            const int32_t face0 = k + 1 < n ? pipe.face(w, k, h) : end_cap;
            const int32_t face1 = k + 1 < n ? next : pipe.face(w, k, h);
            if (put_block_edge(block, count, section, pipe.curve_of(section), face0, face1, W + 2 * k + 2 + h,
                               W + 2 * k + 3 - h) != 0)
                return false;
        }
    }
    // Vertices: section j at angles 0 and pi.
    for (int32_t j = 0; j <= n; ++j)
        for (int32_t a = 0; a < 2; ++a) {
            double p[3];
            section_point(sections[static_cast<size_t>(j)], r, a == 0 ? 1.0 : -1.0, p);
            std::vector<int32_t> edges = {B + 4 * j, B + 4 * j + 1};
            if (j < n) edges.push_back(B + 4 * j + 2 + a);
            if (j > 0) edges.push_back(B + 4 * j - 2 + a);
            if (put_block_vertex(block, count, W + 2 * j + a, p, static_cast<int32_t>(edges.size()), edges.data()) != 0)
                return false;
        }
    return true;
}

// The faces, edges, curves and vertices of wall w.
bool build_exact_wall(const ExactPipe& pipe, int32_t w, gco_data* block, int32_t count) {
    const int32_t n = pipe.n, B = pipe.edge(w), W = pipe.vertex(w);
    const double r = pipe.radii[w];
    const PipeSection& first = pipe.sections[0];
    if (put_block_arc(block, count, pipe.curve_of(B), first.c, first.u, first.v, r, 0.0, kPi) != 0 ||
        put_block_arc(block, count, pipe.curve_of(B + 1), first.c, first.u, first.v, r, kPi, 2.0 * kPi) != 0)
        return false;
    for (int32_t k = 0; k < n; ++k) {
        const PipeCurve& c = pipe.curves[static_cast<size_t>(k)];
        const PipeSection& a = pipe.sections[static_cast<size_t>(k)];
        const PipeSection& b = pipe.sections[static_cast<size_t>(k) + 1];
        for (int32_t h = 0; h < 2; ++h) {
            gco_srevolution* surface = nullptr;
            int32_t edges[4];
            int32_t sense;
            if (c.string) {
                if (create_pipe_straight_srev(c.string, a.u, r, h * kPi, (h + 1) * kPi, &surface) != 0)
                    surface = nullptr;
                const int32_t seam = B + 4 * k + 2 + h, other = B + 4 * k + 3 - h;
                edges[0] = seam;
                edges[1] = B + 4 * k + 4 + h;
                edges[2] = other;
                edges[3] = B + 4 * k + h;
                sense = w == 0 ? -1 : 1;
            } else {
                gco_plane* plane = nullptr;
                gco_conic* halves[2] = {nullptr, nullptr};
                if (create_pipe_section_plane(a.c, r, a.u, a.v, &plane, halves) == 0) {
                    if (create_pipe_bend_srev(c.arc, halves[h], &surface) != 0) surface = nullptr;
                    free_pipe_plane(&plane);
                    free_conic(&halves[0]);
                    free_conic(&halves[1]);
                }
                edges[0] = B + 4 * k + h;
                edges[1] = B + 4 * k + 3 - h;
                edges[2] = B + 4 * k + 4 + h;
                edges[3] = B + 4 * k + 2 + h;
                sense = w == 0 ? 1 : -1;
            }
            const int32_t f = pipe.face(w, k, h);
            double range[4] = {0, 0, 0, 0};
            if (surface) srevolution_range(surface, range);
            if (!put_pipe_side_face(surface, GCO_SREVOLUTION, range, f - 1, edges, sense, block, count)) {
                if (surface) free_srevolution(&surface);
                log_error("Error in generation of pipe surfaces\n");
                return false;
            }
        }
        // Seams from section k to k + 1, and the halves of section k + 1.
        if (!put_pipe_seam(c, a, b, r, 1.0, pipe.curve_of(B + 4 * k + 2), block, count) ||
            !put_pipe_seam(c, a, b, r, -1.0, pipe.curve_of(B + 4 * k + 3), block, count) ||
            put_block_arc(block, count, pipe.curve_of(B + 4 * k + 4), b.c, b.u, b.v, r, 0.0, kPi) != 0 ||
            put_block_arc(block, count, pipe.curve_of(B + 4 * k + 5), b.c, b.u, b.v, r, kPi, 2.0 * kPi) != 0) {
            log_error("Error in generation of pipe surfaces\n");
            return false;
        }
    }
    return put_pipe_edges_and_vertices(pipe, w, pipe.sections, r, B, W, block, count);
}

// The solid in slot 0 (the caps and every side face, one shell) and the two
// caps on the planes of the first and last sections.
bool put_pipe_solid_and_caps(const gco_data& primitive, const ExactPipe& pipe, const PipeSection& first,
                             const PipeSection& last, gco_data* block, int32_t count) {
    std::vector<int32_t> faces;
    faces.push_back(2);
    for (int32_t w = 0; w < pipe.m; ++w)
        for (int32_t k = 0; k < pipe.n; ++k)
            for (int32_t h = 0; h < 2; ++h) faces.push_back(pipe.face(w, k, h));
    faces.push_back(pipe.end_cap());
    if (put_block_solid(block, count, primitive.he_id, static_cast<int32_t>(faces.size()), faces.data()) != 0)
        return false;
    int32_t start_edges[4], end_edges[4];
    for (int32_t w = 0; w < pipe.m; ++w)
        for (int32_t h = 0; h < 2; ++h) {
            start_edges[2 * w + h] = pipe.edge(w) + h;
            end_edges[2 * w + h] = pipe.edge(w) + 4 * pipe.n + h;
        }
    return put_pipe_end_face(pipe, first, -1, 1, start_edges, block, count) &&
           put_pipe_end_face(pipe, last, 1, pipe.end_plane(), end_edges, block, count);
}

// Whether the arcs of the centre line close on themselves: more than one arc,
// their stored angles adding up to a full turn, and the last one ending where
// the first one starts.
bool closes_as_ring(const ExactPipe& pipe) {
    if (pipe.n < 2 || !pipe.curves.front().arc || !pipe.curves.back().arc) return false;
    const double turn = std::fabs(pipe.curves.back().arc->end_angle - pipe.curves.front().arc->start_angle);
    if (!(2.0 * kPi - turn < 0.001)) return false;
    const PipeSection& first = pipe.sections.front();
    const PipeSection& last = pipe.sections.back();
    const double scale = 1.0 + std::fabs(pipe.curves.front().arc->hmajor);
    return distance3(first.c, last.c) < 1e-6 * scale && distance3(first.u, last.u) < 1e-6 &&
           distance3(first.v, last.v) < 1e-6;
}

// Closes a ring: the last curve's faces and seams end on the start section,
// the caps, the end section and its vertices are dropped, and each wall
// becomes a shell of its own. The block is renumbered to the entities in use,
// and its count becomes theirs.
bool close_ring_pipe(const ExactPipe& pipe, gco_data** block, int32_t* count) {
    gco_data* slots = *block;
    const int32_t n = pipe.n;
    for (int32_t w = 0; w < pipe.m; ++w) {
        const int32_t B = pipe.edge(w), W = pipe.vertex(w);
        for (int32_t h = 0; h < 2; ++h) {
            auto* face = static_cast<gco_face*>(slots[pipe.face(w, n - 1, h)].entity);
            face->edgeptr[2] = B + h;
            static_cast<gco_edge*>(slots[B + h].entity)->faceid[0] = pipe.face(w, n - 1, h);
            const int32_t seam = B + 4 * (n - 1) + 2 + h;
            static_cast<gco_edge*>(slots[seam].entity)->vertid[1] = W + h;
            auto* vertex = static_cast<gco_vertex*>(slots[W + h].entity);
            const int32_t edges[4] = {vertex->edgelist[0], vertex->edgelist[1], vertex->edgelist[2], seam};
            gco_vertex* joined = create_vertex(2300, vertex->org, 0, 4, edges);
            if (!joined) return false;
            free_gco_entity(slots, W + h);
            slots[W + h].entity = joined;
        }
    }
    std::vector<int32_t> faces, shells(static_cast<size_t>(pipe.m), 2 * n);
    for (int32_t w = 0; w < pipe.m; ++w)
        for (int32_t k = 0; k < n; ++k)
            for (int32_t h = 0; h < 2; ++h) faces.push_back(pipe.face(w, k, h));
    gco_brep* solid = create_bsolid(2400, 0, pipe.m, shells.data(), faces.data());
    if (!solid) return false;
    free_gco_entity(slots, 0);
    slots[0].entity = solid;
    gco_block ring{};
    if (copy_brep_block(slots, *count, 0, &ring) != 0) return false;
    for (int32_t id = 0; id < ring.num_ents; ++id) {
        if (!ring.gco_data[id].header) continue;
        ring.gco_data[id].header->usage = id == 0 ? 'n' : 'g';
    }
    ring.gco_data[0].he_id = slots[0].he_id;
    free_brep_entity_block(block, *count);
    *block = ring.gco_data;
    *count = ring.num_ents;
    return true;
}

int exact_pipe_to_brep(const gco_data& primitive, const ppipe& record, gco_data* model, ExactPipe* pipe, gco_data** out,
                       int32_t* out_count) {
    if (read_exact_curves(record, model, pipe) != 0 || plan_exact_sections(pipe) != 0) return -1;
    int32_t count = pipe->count();
    gco_data* block = new_brep_entity_block(primitive, count);
    if (!block) return -1;
    bool made = put_pipe_solid_and_caps(primitive, *pipe, pipe->sections.front(), pipe->sections.back(), block, count);
    for (int32_t w = 0; made && w < pipe->m; ++w) made = build_exact_wall(*pipe, w, block, count);
    int32_t in_use = count;
    if (made && closes_as_ring(*pipe)) made = close_ring_pipe(*pipe, &block, &in_use);
    return hand_out_brep_block(made, block, in_use, out, out_count);
}

// ---- The general route: interpolated half tubes over Bezier pieces ----

// What one wall of a general pipe is made of; released unless handed on.
struct GeneralWall {
    std::vector<gco_psurface*> surfaces;  // 2n: upper and lower half of each piece
    std::vector<gco_pcurve*> curves;      // 4n + 2, in the layout of the edges
    std::vector<PipeSection> sections;    // the section at each piece's start, and the last
    GeneralWall() = default;
    GeneralWall(const GeneralWall&) = delete;
    GeneralWall& operator=(const GeneralWall&) = delete;
    ~GeneralWall() {
        for (gco_psurface*& s : surfaces)
            if (s) free_psurface(&s);
        for (gco_pcurve*& c : curves)
            if (c) free_pcurve(&c);
    }
};

// The most positions a piece may have: the interpolation is solved densely.
constexpr int32_t kMaxPipePositions = 1000;

// The calculation positions of a piece: whole chord-piece counts when the
// piece needs three or more, else its thirds.
int pipe_section_params(const gco_pcurve* piece, double chord, std::vector<double>* out) {
    std::vector<double> counts, params;
    std::vector<int> markers;
    int32_t last = 0;
    if (plan_pipe_centre_line_pieces(piece, chord, &counts, &params, &markers, &last) != 0) return -1;
    const double S = std::ceil(counts[static_cast<size_t>(last)] - 0.01);
    if (!(S < kMaxPipePositions)) return -1;
    if (S >= 3) {
        interpolate_piece_parameters(last, counts, params, static_cast<int32_t>(S), out);
        return 0;
    }
    const double a = piece->knots[0], b = piece->knots[piece->npoints + piece->degree - 2];
    out->clear();
    for (int i = 0; i < 4; ++i) out->push_back(a + i * (b - a) / 3.0);
    return 0;
}

// The next section frame at tangent t, carried on from (u, v).
int pipe_next_frame(const double t[3], double u[3], double v[3]) {
    double nu[3], nv[3];
    if (unit_cross_product(t, u, nv, 0.001) == 0) {
        if (unit_cross_product(nv, t, nu, 0.001) != 0) return -1;
    } else {
        if (unit_cross_product(v, t, nu, 0.001) != 0 || unit_cross_product(t, nu, nv, 0.001) != 0) return -1;
    }
    for (int i = 0; i < 3; ++i) {
        u[i] = nu[i];
        v[i] = nv[i];
    }
    return 0;
}

// The start frame at tangent t: u from the coordinate axis along which t is
// smallest.
int pipe_start_frame(const double t[3], double u[3], double v[3]) {
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(t[i]) < std::fabs(t[k])) k = i;
    double aux[3] = {0, 0, 0};
    aux[k] = 1.0;
    if (unit_cross_product(aux, t, u, 0.001) != 0 || unit_cross_product(t, u, v, 0.001) != 0) return -1;
    return 0;
}

// out row i = the sum over m of matrix[i][m] times row m of the N rows of
// points (columns doubles each).
std::vector<double> multiply_matrix_points(int32_t N, const std::vector<double>& matrix,
                                           const std::vector<double>& points, int32_t columns) {
    std::vector<double> out(static_cast<size_t>(N) * columns, 0.0);
    for (int32_t i = 0; i < N; ++i)
        for (int32_t m = 0; m < N; ++m) {
            const double f = matrix[static_cast<size_t>(i) * N + m];
            if (f == 0.0) continue;
            for (int32_t c = 0; c < columns; ++c)
                out[static_cast<size_t>(i) * columns + c] += f * points[static_cast<size_t>(m) * columns + c];
        }
    return out;
}

// The surfaces, curves and sections of one wall of radius r.
int make_pipe_surfaces(double chord, double r, const std::vector<gco_pcurve*>& pieces, GeneralWall* wall) {
    const int32_t n = static_cast<int32_t>(pieces.size());
    std::vector<std::vector<double>> positions(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        if (pipe_section_params(pieces[static_cast<size_t>(k)], chord, &positions[static_cast<size_t>(k)]) != 0) {
            log_error("Error in evaluating pipe calculation positions\n");
            return -1;
        }
    std::vector<std::vector<double>> frames(static_cast<size_t>(n));  // 6 doubles a position
    for (int32_t k = 0; k < n; ++k) {
        const std::vector<double>& t = positions[static_cast<size_t>(k)];
        frames[static_cast<size_t>(k)].resize(6 * t.size());
        if (eval_nurbs_pcurve_derivs(pieces[static_cast<size_t>(k)], static_cast<int32_t>(t.size()), t.data(), 0,
                                     frames[static_cast<size_t>(k)].data()) != 0) {
            log_error("Error in evaluating pipe centre line points\n");
            return -1;
        }
    }
    wall->surfaces.assign(2 * static_cast<size_t>(n), nullptr);
    wall->curves.assign(4 * static_cast<size_t>(n) + 2, nullptr);
    PipeSection s;
    for (int i = 0; i < 3; ++i) s.c[i] = frames[0][static_cast<size_t>(i)];
    if (pipe_start_frame(&frames[0][3], s.u, s.v) != 0) {
        log_error("Error in calculating pipe starting plane\n");
        return -1;
    }
    gco_pcurve* halves[2] = {nullptr, nullptr};
    auto make_halves = [&](const PipeSection& at) {
        create_arc_nurbs_pcurve(0.0, kPi, r, at.c, at.u, at.v, &halves[0]);
        create_arc_nurbs_pcurve(kPi, 2.0 * kPi, r, at.c, at.u, at.v, &halves[1]);
        if (halves[0] && halves[1]) return true;
        for (gco_pcurve*& half : halves)
            if (half) free_pcurve(&half);
        return false;
    };
    if (!make_halves(s)) return -1;
    wall->curves[0] = halves[0];
    wall->curves[1] = halves[1];
    wall->sections.push_back(s);
    for (int32_t k = 0; k < n; ++k) {
        const std::vector<double>& t = positions[static_cast<size_t>(k)];
        const std::vector<double>& f = frames[static_cast<size_t>(k)];
        const int32_t N = static_cast<int32_t>(t.size());
        const double O[3] = {f[0], f[1], f[2]};
        std::vector<double> rel(t.size());
        for (size_t i = 0; i < t.size(); ++i) rel[i] = t[i] - t[0];
        const double T = rel.back();
        std::vector<double> knots = {0.0, 0.0, 0.0};
        for (int32_t i = 2; i <= N - 3; ++i) knots.push_back(rel[static_cast<size_t>(i)]);
        knots.insert(knots.end(), {T, T, T});
        // The section poles at every position, relative to O: for each half
        // and pole j, N points; gathered as N rows of 2 x 7 x 3 columns.
        const int32_t columns = 2 * 7 * 3;
        std::vector<double> data(static_cast<size_t>(N) * columns);
        std::vector<double> weights(7);
        gco_pcurve* current[2] = {wall->curves[4 * static_cast<size_t>(k)],
                                  wall->curves[4 * static_cast<size_t>(k) + 1]};
        for (int32_t i = 0; i < N; ++i) {
            gco_pcurve* at[2] = {current[0], current[1]};
            gco_pcurve* made[2] = {nullptr, nullptr};
            if (i > 0) {
                for (int c = 0; c < 3; ++c) s.c[c] = f[6 * static_cast<size_t>(i) + c];
                // make_halves keeps nothing when it fails; the halves made
                // before belong to the wall or were released.
                if (pipe_next_frame(&f[6 * static_cast<size_t>(i) + 3], s.u, s.v) != 0 || !make_halves(s)) return -1;
                made[0] = at[0] = halves[0];
                made[1] = at[1] = halves[1];
            }
            for (int h = 0; h < 2; ++h)
                for (int j = 0; j < 7; ++j)
                    for (int c = 0; c < 3; ++c)
                        data[static_cast<size_t>(i) * columns + (h * 7 + j) * 3 + c] =
                            at[h]->points[4 * j + c] + at[h]->origin[c] - O[c];
            for (int j = 0; j < 7; ++j) weights[static_cast<size_t>(j)] = at[0]->points[4 * j + 3];
            if (i == N - 1) {
                if (i == 0) return -1;
                wall->curves[4 * static_cast<size_t>(k) + 4] = made[0];
                wall->curves[4 * static_cast<size_t>(k) + 5] = made[1];
            } else if (i > 0) {
                free_pcurve(&made[0]);
                free_pcurve(&made[1]);
            }
        }
        wall->sections.push_back(s);
        std::vector<double> inverse(static_cast<size_t>(N) * N);
        if (pipe_interpolation_matrix(N, rel.data(), 3, knots.data(), inverse.data()) != 0) return -1;
        data = multiply_matrix_points(N, inverse, data, columns);
        const double* vknots = current[0]->knots;
        for (int h = 0; h < 2; ++h) {
            std::vector<double> poles(4 * static_cast<size_t>(N) * 7);
            for (int j = 0; j < 7; ++j)
                for (int32_t i = 0; i < N; ++i) {
                    double* q = &poles[4 * (static_cast<size_t>(j) * N + i)];
                    for (int c = 0; c < 3; ++c) q[c] = data[static_cast<size_t>(i) * columns + (h * 7 + j) * 3 + c];
                    q[3] = weights[static_cast<size_t>(j)];
                }
            gco_psurface* surface =
                create_psurface(802, 3, 2, N, 7, poles.data(), 0.0, knots.data(), vknots, O, 0, 0, 1, 0, 0, 0, 0);
            if (!surface) return -1;
            wall->surfaces[2 * static_cast<size_t>(k) + h] = surface;
            if (h == 0) {
                // The seams along the upper half's first and last rows.
                for (int e = 0; e < 2; ++e) {
                    std::vector<double> seam(4 * static_cast<size_t>(N));
                    for (int32_t i = 0; i < N; ++i) {
                        for (int c = 0; c < 4; ++c)
                            seam[4 * static_cast<size_t>(i) + c] = poles[4 * (static_cast<size_t>(6 * e) * N + i) + c];
                        seam[4 * static_cast<size_t>(i) + 3] = 1.0;
                    }
                    gco_pcurve* curve =
                        create_pcurve(702, 3, N, seam.data(), knots.data(), O, 0, nullptr, 0, 0, 0, 0, 0);
                    if (!curve) return -1;
                    wall->curves[4 * static_cast<size_t>(k) + 2 + e] = curve;
                }
            }
        }
    }
    return 0;
}

// The faces, edges, curves and vertices of wall w of a general pipe.
bool build_general_wall(const ExactPipe& pipe, int32_t w, GeneralWall* wall, gco_data* block, int32_t count) {
    const int32_t n = pipe.n, B = pipe.edge(w), W = pipe.vertex(w);
    const double r = pipe.radii[w];
    for (int32_t k = 0; k < n; ++k)
        for (int32_t h = 0; h < 2; ++h) {
            const int32_t edges[4] = {B + 4 * k + 2 + h, B + 4 * k + 4 + h, B + 4 * k + 3 - h, B + 4 * k + h};
            gco_psurface*& surface = wall->surfaces[2 * static_cast<size_t>(k) + h];
            double range[4];
            psurface_knot_range(surface, range);
            const int32_t f = pipe.face(w, k, h);
            if (!put_pipe_side_face(surface, GCO_PSURFACE, range, f - 1, edges, w == 0 ? -1 : 1, block, count))
                return false;
            surface = nullptr;  // the block's now
        }
    for (int32_t x = 0; x < 4 * n + 2; ++x)
        if (put_block_curve_copy(block, count, pipe.curve_of(B + x), GCO_PCURVE,
                                 wall->curves[static_cast<size_t>(x)]) != 0)
            return false;
    return put_pipe_edges_and_vertices(pipe, w, wall->sections, r, B, W, block, count);
}

int general_pipe_to_brep(const gco_data& primitive, const ppipe& record, gco_data* model, ExactPipe* pipe,
                         gco_data** out, int32_t* out_count) {
    std::vector<gco_pcurve*> pieces;
    if (split_pipe_centre_line(record.curve_count, record.curves, model, &pieces) != 0) return -1;
    pipe->n = static_cast<int32_t>(pieces.size());
    GeneralWall walls[2];
    for (int32_t w = 0; w < pipe->m; ++w)
        if (make_pipe_surfaces(record.value3, pipe->radii[w], pieces, &walls[w]) != 0) {
            free_contour_pieces(&pieces);
            return -1;
        }
    free_contour_pieces(&pieces);
    pipe->sections = {walls[0].sections.front(), walls[0].sections.back()};
    const int32_t count = pipe->count();
    gco_data* block = new_brep_entity_block(primitive, count);
    if (!block) return -1;
    bool made =
        put_pipe_solid_and_caps(primitive, *pipe, walls[0].sections.front(), walls[0].sections.back(), block, count);
    for (int32_t w = 0; made && w < pipe->m; ++w) made = build_general_wall(*pipe, w, &walls[w], block, count);
    return hand_out_brep_block(made, block, count, out, out_count);
}

}  // namespace

int pipe_to_brep(gco_data primitive, gco_data* model, gco_data** out, int32_t* count) {
    *count = 0;
    const auto* solid = static_cast<const psol*>(primitive.entity);
    const auto* record = solid ? static_cast<const ppipe*>(solid->prim.record) : nullptr;
    if (!record) {
        log_error("Error - pipe primitive has no parameter record\n");
        return -1;
    }
    if (record->curve_count < 1 || !record->curves) {
        log_error("Error - pipe primitive has no centre line\n");
        return -1;
    }
    for (int32_t k = 0; k < record->curve_count; ++k)
        if (record->curves[k] <= 0 || slot_entity_type(model, record->curves[k]) == 0) {
            log_error("Error - pipe centre line curve %d is not in the model\n", record->curves[k]);
            return -1;
        }
    ExactPipe pipe;
    if (check_primitive_length("pipe", "radius", record->radius.value) != 0) return -1;
    pipe.radii[0] = record->radius.value;
    const double inner = record->inner_radius.value;
    if (!std::isfinite(inner)) {
        log_error("Error - pipe primitive inner radius %g is not a finite length\n", inner);
        return -1;
    }
    if (inner > 0.0 && record->radius.value - inner > 0.0) {
        pipe.m = 2;
        pipe.radii[1] = inner;
    }
    // A centre line of several curves, or of one that is not a straight
    // string, a pcurve or an arc, has its strings made degree-1 pcurves in
    // the model: a bent string is swept the general way.
    const int32_t first_type = slot_entity_type(model, record->curves[0]);
    const bool single =
        record->curve_count == 1 &&
        ((first_type == GCO_STRING && !bent_string(static_cast<const gco_string*>(model[record->curves[0]].entity))) ||
         first_type == GCO_PCURVE ||
         (first_type == GCO_CONIC && static_cast<const gco_conic*>(model[record->curves[0]].entity)->type == 'a'));
    if (!single && replace_centre_line_strings(*record, model) != 0) return -1;
    if (!exact_centre_line(*record, model)) return general_pipe_to_brep(primitive, *record, model, &pipe, out, count);
    return exact_pipe_to_brep(primitive, *record, model, &pipe, out, count);
}
