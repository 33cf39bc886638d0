// The projection primitive to a B-rep entity block (primitives/projection.h).
#include "primitives/projection.h"

#include <cmath>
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
#include "geometry/edge_uv_span_fit.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_eval.h"
#include "geometry/sweep_projection.h"
#include "math/line_plane_fit.h"
#include "math/vector_math.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_builders.h"
#include "primitives/projection_faces.h"
#include "geometry/finite_values.h"

namespace {


// One edge use of the projected face.
struct ProjectionUse {
    int32_t edge;    // model id of the edge
    int32_t curve;   // model id of its curve (string or pcurve)
    int sense;       // the use's direction, 1 or -1
    int32_t start;   // model id of the vertex the use starts at
    int32_t end;     // and ends at
    int32_t next;    // index of the following use of the loop
    int32_t prev;    // and of the preceding one
};

// Casts without looking at the slot's type, so the id must already be known to name a face;
// projection_to_brep checks that before the steps below run.
const gco_face* model_face(gco_data* model, int32_t face) { return static_cast<const gco_face*>(model[face].entity); }

// The real uses of the face, loop after loop. -1 after a message when a loop
// holds a vertex entry or no edge, a use names no edge with a string or pcurve
// curve and two vertices, or a loop does not close.
int collect_projection_uses(gco_data* model, int32_t face_id, std::vector<ProjectionUse>* uses) {
    uses->clear();
    const gco_face* face = model_face(model, face_id);
    if (face->ndom < 1 || !face->nedges || !face->edgeptr || !face->direction) {
        log_error("Project primitive - face %d has no loops\n", face_id);
        return -1;
    }
    // k runs on from loop to loop, since edgeptr and direction are flat arrays over the whole
    // face. With loops of 4 and 3 entries the second loop reads entries 4 to 6.
    int32_t k = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 0) {
            log_error("Project primitive - face %d loop %d has %d edges\n", face_id, d, face->nedges[d]);
            return -1;
        }
        const size_t first = uses->size();
        for (int32_t j = 0; j < face->nedges[d]; ++j, ++k) {
            const int32_t id = face->edgeptr[k];
            // The loop header still advances k here, so after a collapsed side the index of a use
            // in the list is smaller than its index in edgeptr.
            if (id == 0) continue;   // a side collapsed to a pole: no edge to project
            if (id < 0) {
                log_error(
                    "Project primitive - face %d loop %d holds vertex %d: not "
                    "supported\n",
                    face_id, d, -id);
                return -1;
            }
            if (slot_entity_type(model, id) != GCO_EDGE) {
                log_error("Project primitive - face %d use %d: %d is not an edge\n", face_id, k, id);
                return -1;
            }
            const auto* edge = static_cast<const gco_edge*>(model[id].entity);
            const int ctype = slot_entity_type(model, edge->curvid);
            // The later steps cast the curve to one of these two types, so another type must be
            // stopped here.
            if (ctype != GCO_STRING && ctype != GCO_PCURVE) {
                log_error("Unsupported project face edge curve %d", edge->curvid);
                log_error(" type %d\n", ctype);
                return -1;
            }
            if (ctype == GCO_STRING) {
                const auto* s = static_cast<const gco_string*>(model[edge->curvid].entity);
                if (s->num_sections != 1 || !s->sections || s->sections[0].num_points < 2) {
                    log_error(
                        "Project primitive - edge curve %d is not a string of one "
                        "section\n",
                        edge->curvid);
                    return -1;
                }
            } else {
                const auto* c = static_cast<const gco_pcurve*>(model[edge->curvid].entity);
                // A curve of degree p needs at least p + 1 poles: degree 3 with 3 poles is
                // refused, with 4 it passes.
                if (!c->points || !c->knots || c->npoints < 2 || c->degree < 1 || c->npoints <= c->degree) {
                    log_error("Project primitive - edge curve %d is not a usable pcurve\n", edge->curvid);
                    return -1;
                }
            }
            if (slot_entity_type(model, edge->vertid[0]) != GCO_VERTEX ||
                slot_entity_type(model, edge->vertid[1]) != GCO_VERTEX) {
                log_error("Project primitive - edge %d has no vertices\n", id);
                return -1;
            }
            // A direction of 0 or below counts as reversed. For an edge from vertex 7 to vertex 9,
            // sense 1 starts the use at 7 and ends it at 9; sense -1 starts it at 9 and ends it at
            // 7.
            const int sense = face->direction[k] > 0 ? 1 : -1;
            ProjectionUse use{
                id, edge->curvid, sense, edge->vertid[sense > 0 ? 0 : 1], edge->vertid[sense > 0 ? 1 : 0], 0, 0};
            uses->push_back(use);
        }
        const size_t last = uses->size();
        // Catches both a loop of no entries and one whose entries are all 0. The links set below
        // rely on the loop having at least one use.
        if (last == first) {
            log_error("Project primitive - face %d loop %d has no edge\n", face_id, d);
            return -1;
        }
        for (size_t m = first; m < last; ++m) {
            ProjectionUse& use = (*uses)[m];
            // Links are indices into the whole list, not into the loop. With loops of 4 and 3
            // uses, use 3 is followed by 0, use 6 by 4, and use 4 is preceded by 6. A single use
            // is its own neighbour on both sides.
            use.next = static_cast<int32_t>(m + 1 < last ? m + 1 : first);
            use.prev = static_cast<int32_t>(m > first ? m - 1 : last - 1);
        }
        // Closure is judged by vertex ids, not by coordinates: two vertices at the same point but
        // with different ids count as a gap. A loop of one use therefore passes only when its edge
        // starts and ends at the same vertex.
        for (size_t m = first; m < last; ++m)
            if ((*uses)[m].end != (*uses)[(*uses)[m].next].start) {
                log_error("Project primitive - face %d loop %d does not close at edge %d\n", face_id, d,
                          (*uses)[m].edge);
                return -1;
            }
    }
    return 0;
}

double unit_scale() { return run_unit_scale(); }

}   // namespace

// Works on the record in place. The plane's origin, plane[0] to plane[2], is a point and not a
// direction, so it is left alone.
void clean_projection_vectors(pproj* record, double tol) {
    snap_vector_components(record->direction, tol);
    snap_vector_components(&record->plane[3], tol);
    snap_vector_components(&record->plane[6], tol);
}

void fix_reentrant_end(const double* Q0, double* Q1, const double* Q2, const double D[3], double tol,
                       const char* what) {
    const double r[3] = {Q2[0] - Q0[0], Q2[1] - Q0[1], Q2[2] - Q0[2]};
    double dr[3], n[3];
    cross_product(D, r, dr);
    // (D x r) x D is the part of r across D, scaled by D . D, so n points from Q0 towards Q2 as
    // seen along D and a is their distance in that view. With D = (0, 0, -1) and r = (10, 0, 0), D
    // x r is (0, -10, 0), n is (1, 0, 0) and a is 10.
    cross_product(dr, D, n);
    // Without a direction across D, as when Q0 and Q2 coincide or lie in line with D, forward and
    // backward have no meaning and Q1 stays put.
    if (normalise_vector(n) != 0) return;
    const double a = dot3(r, n);
    const double q[3] = {Q1[0] - Q0[0], Q1[1] - Q0[1], Q1[2] - Q0[2]};
    const double w = dot3(q, n);
    if (!(w < 0.0)) return;
    // Adding 2 |w| n mirrors Q1 to the other side of Q0. With w = -0.01, a = 10 and tol = 0.05, Q1
    // goes from -0.01 to 0.01 along n. The test against a keeps the mirrored point short of Q2.
    if (-w < tol && -w < a) {
        for (int i = 0; i < 3; ++i) Q1[i] += -2.0 * w * n[i];
    } else if (-w > tol) {
        log_warn("Warning for project %s - reentrant at\n", what);
        log_warn("    %f %f %f\n", Q1[0], Q1[1], Q1[2]);
    }
}

namespace {

// Reentrant fix at both ends of count points (xyz) stride doubles apart.
void fix_reentrant_polygon(double* points, int32_t count, int32_t stride, const double D[3], double tol,
                           const char* what) {
    // The fix looks at three points, so a shorter polygon has nothing to test. With exactly 3
    // points both calls below work on the middle one, the second seeing what the first left.
    if (count < 3) return;
    fix_reentrant_end(points, points + stride, points + 2 * stride, D, tol, what);
    double* last = points + (count - 1) * stride;
    // Runs inwards from the last point by stepping back, so the last point plays Q0 and the one
    // before it is the point that may move. The end points themselves are never moved.
    fix_reentrant_end(last, last - stride, last - 2 * stride, D, tol, what);
}

}   // namespace

void fix_reentrant_surface_borders(gco_psurface* surface, const double D[3], double tol) {
    if (!surface || !surface->rows || surface->nrows < 1 || surface->ncols < 1) return;
    const int32_t rows = surface->nrows, cols = surface->ncols;
    if (cols > 2) {
        fix_reentrant_polygon(surface->rows[0], cols, 4, D, tol, "surface edge");
        // With a single row the last row is the first, which has just been done.
        if (rows > 1) fix_reentrant_polygon(surface->rows[rows - 1], cols, 4, D, tol, "surface edge");
    }
    if (rows > 2) {
        // Walking down a column from rows[0] needs the poles of the rows to lie in one unbroken
        // array, 4 doubles a pole. With 5 rows of 4 columns the step is 16 doubles, and the last
        // column starts at offset 12.
        fix_reentrant_polygon(surface->rows[0], rows, 4 * cols, D, tol, "surface edge");
        if (cols > 1) fix_reentrant_polygon(surface->rows[0] + 4 * (cols - 1), rows, 4 * cols, D, tol, "surface edge");
    }
}

void fix_reentrant_edge_curves(gco_data* model, int32_t face_id, const double D[3], double tol) {
    std::vector<ProjectionUse> uses;
    // An unusable face changes nothing here; the reason has already been logged by the collecting
    // step.
    if (collect_projection_uses(model, face_id, &uses) != 0) return;
    for (const ProjectionUse& use : uses) {
        if (slot_entity_type(model, use.curve) != GCO_PCURVE) continue;
        auto* curve = static_cast<gco_pcurve*>(model[use.curve].entity);
        if (curve->npoints > 2) {
            fix_reentrant_polygon(curve->points, curve->npoints, 4, D, tol, "primitive edge curve");
            // The poles may just have moved, so samples held with the curve could describe its old
            // shape; they are dropped whether or not a pole did move.
            free_pcurve_data(&curve->samples);
        }
    }
}

void straighten_projection_face(gco_data* model, int32_t face_id) {
    // t is how far a pole may lie from the fitted line or plane; dir_tol serves only to clean the
    // fitted directions. Both are lengths divided by the run's unit scale.
    const double t = 0.01 / unit_scale(), dir_tol = 1e-4 / unit_scale();
    const gco_face* face = model_face(model, face_id);
    if (slot_entity_type(model, face->surfid) == GCO_PSURFACE)
        straighten_psurface_boundaries(static_cast<gco_psurface*>(model[face->surfid].entity), t);
    std::vector<ProjectionUse> uses;
    if (collect_projection_uses(model, face_id, &uses) != 0) return;
    for (const ProjectionUse& use : uses) {
        if (slot_entity_type(model, use.curve) != GCO_PCURVE) continue;
        auto* curve = static_cast<gco_pcurve*>(model[use.curve].entity);
        const int32_t n = curve->npoints;
        // Two poles already form a straight line.
        if (n < 3) continue;
        // The fitting calls take packed xyz triples, while a pole takes 4 doubles, so the
        // coordinates are copied out. The fourth value of a pole is never written back or changed.
        std::vector<double> xyz(3 * n), params(n), coords(n);
        for (int32_t k = 0; k < n; ++k)
            for (int i = 0; i < 3; ++i) xyz[3 * k + i] = curve->points[4 * k + i];
        double origin[3], d[3], e[3];
        int32_t worst = 0;
        const int line = points_within_chord_tolerance(xyz.data(), n, t, origin, d, params.data(), &worst);
        if (line == 1) {
            // The direction is snapped before the poles are rebuilt as origin + params * d, so
            // they land on the cleaned line and not on the raw fit. Each pole keeps its parameter
            // along the line. With origin (0, 0, 0), d = (1, 0, 0) and a parameter of 3, the pole
            // becomes (3, 0, 0).
            snap_vector_components(d, dir_tol);
            for (int32_t k = 0; k < n; ++k)
                for (int i = 0; i < 3; ++i) curve->points[4 * k + i] = origin[i] + params[k] * d[i];
        } else if (line == 0 &&
                   points_planar_about_line(xyz.data(), n, t, origin, d, params.data(), worst, e, coords.data()) == 1) {
            // Here a pole keeps two coordinates, params along d and coords along e, and loses only
            // what it had outside the plane of d and e. The search for e starts from the pole the
            // line test reported in worst.
            snap_vector_components(d, dir_tol);
            snap_vector_components(e, dir_tol);
            for (int32_t k = 0; k < n; ++k)
                for (int i = 0; i < 3; ++i) curve->points[4 * k + i] = origin[i] + params[k] * d[i] + coords[k] * e[i];
        } else {
            // Neither a line nor a plane fits within t: the poles stay as they are, and so the
            // samples remain valid.
            continue;
        }
        free_pcurve_data(&curve->samples);
    }
}

int analyse_projection_vertices(const pproj* record, gco_data* model, std::vector<int>* side, std::vector<int>* off,
                                std::vector<double>* points, int* side_sign) {
    const double* D = record->direction;
    const double* O = record->plane;
    double N[3];
    if (unit_cross_product(&record->plane[3], &record->plane[6], N, 1e-9) != 0) {
        log_error("Project primitive - target plane axes are parallel\n");
        return -1;
    }
    // D is used at the length given, so this limit is an angle only for a unit D: 0.01 is then
    // about 0.57 degrees between direction and plane. The value divides in distance_parameter, and
    // the negated test below also refuses NaN.
    const double dn = dot3(D, N);
    if (!(std::fabs(dn) >= 0.01)) {
        log_error("Projection vector and plane are parallel\n");
        return -1;
    }
    std::vector<ProjectionUse> uses;
    if (collect_projection_uses(model, record->entity, &uses) != 0) return -1;
    for (const ProjectionUse& use : uses) {
        if (slot_entity_type(model, use.curve) != GCO_PCURVE) continue;
        auto* curve = static_cast<gco_pcurve*>(model[use.curve].entity);
        if (curve->trim_flag && trim_pcurve(&curve) != 0) {
            log_error("Project primitive - edge curve %d cannot be trimmed\n", use.curve);
            // trim_pcurve gets the address of the pointer and so may replace the curve; the slot
            // is updated even on failure, lest it keep a pointer that no longer holds.
            model[use.curve].entity = curve;
            return -1;
        }
        // The trimmed curve goes back into the model, so the copies and side faces made later from
        // this slot use the trimmed shape.
        model[use.curve].entity = curve;
    }
    const int32_t E = static_cast<int32_t>(uses.size());
    side->assign(E, 0);
    off->assign(E, 0);
    points->assign(6 * E, 0.0);
    double largest = 0.0;
    auto distance_parameter = [&](const double P[3]) {
        const double d[3] = {P[0] - O[0], P[1] - O[1], P[2] - O[2]};
        // Solves (P + t D - O) . N = 0 for t, in multiples of D. With O = (0, 0, 0), N = (0, 0,
        // 1), D = (0, 0, -1) and P at z = 5, d . N is 5 and dn is -1, so t = 5 and P + 5 D lies at
        // z = 0.
        return -dot3(d, N) / dn;
    };
    for (int32_t m = 0; m < E; ++m) {
        const double* P = static_cast<const gco_vertex*>(model[uses[m].start].entity)->org;
        if (!all_finite(P, 3)) {
            log_error("Project primitive - vertex %d is not a finite point\n", uses[m].start);
            return -1;
        }
        double* at = &(*points)[3 * m];
        double* projected = &(*points)[3 * (E + m)];
        const double tm = distance_parameter(P);
        // Both points start as P, so a vertex that counts as lying in the plane has itself as its
        // projection.
        for (int i = 0; i < 3; ++i) at[i] = projected[i] = P[i];
        // The vertex counts as in the plane, but its edge may still bulge out between two such
        // ends, and then needs a side face. A step of 1e-4 along D moves 1e-4 |dn| across the
        // plane, hence the tolerance passed to the curve test.
        if (std::fabs(tm) < 1e-4) {
            int leaves = 0;
            is_edge_curve_off_plane(model, uses[m].curve, O, N, 1e-4 * std::fabs(dn), &leaves);
            (*side)[m] = leaves ? 1 : 0;
            continue;
        }
        (*off)[m] = 1;
        (*side)[m] = 1;
        for (int i = 0; i < 3; ++i) projected[i] = P[i] + tm * D[i];
        // largest keeps its sign, so the product is negative when this vertex lies on the other
        // side of the plane from the farthest one so far: 5 followed by -2 gives -10 and is
        // refused. While largest is 0 the test cannot fail.
        if (tm * largest < 0.0) {
            log_error("Projection direction altered sides - invalid projection\n");
            return -1;
        }
        if (std::fabs(tm) > std::fabs(largest)) largest = tm;
    }
    // A use that ends off the plane leaves it, whatever its curve test said.
    for (int32_t m = 0; m < E; ++m)
        if ((*off)[uses[m].next]) (*side)[m] = 1;
    if (std::fabs(largest) < 1e-4) {
        // The whole boundary lies in the plane: the face's middle decides.
        const gco_face* face = model_face(model, record->entity);
        double box[4], middle[3];
        if (face_uv_bounds(face, box) != 0) {
            log_error("Project primitive - face %d has no (u, v) curves\n", record->entity);
            return -1;
        }
        // The box holds the lower u and v, then the upper ones: {0, 0, 2, 4} gives the middle (1,
        // 2). This one point stands in for the boundary, which gives no side to choose.
        const double uv[2] = {0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3])};
        if (eval_gco_surface(model, face->surfid, 1, uv, middle) != 0) {
            log_error("Project primitive - surface %d cannot be evaluated\n", face->surfid);
            return -1;
        }
        largest = distance_parameter(middle);
        // Negated so that a NaN from the evaluation is refused along with a middle too close to
        // the plane.
        if (!(std::fabs(largest) >= 1e-4)) {
            log_error("Project primitive - face %d lies in the target plane\n", record->entity);
            return -1;
        }
    }
    *side_sign = largest > 0.0 ? 1 : -1;
    return 0;
}

namespace {

// The numbering of the block and what the steps share.
struct ProjectionBlock {
    // For a four-sided face wholly off the plane E, B and C are 4, giving 45 slots: faces at 2, 4,
    // ..., 12, top edges 13 to 16, bottom edges 17 to 20, lateral edges 21 to 24, curves 25 to 36,
    // top vertices 37 to 40 and bottom vertices 41 to 44.
    gco_data* model = nullptr;
    const pproj* record = nullptr;
    std::vector<ProjectionUse> uses;
    std::vector<int> side, off;
    std::vector<double> points;   // E P[m], then E P'[m]
    std::vector<int32_t> side_index, off_index;
    int side_sign = 1;
    int32_t E = 0, B = 0, C = 0;
    gco_data* block = nullptr;
    int32_t count = 0;

    // Valid only where side[m] is set. Otherwise side_index[m] is -1 and the result is 4, the
    // bottom face, with no sign of an error. bottom_edge needs side[m] in the same way, and
    // lateral_edge and bottom_vertex need off[m].
    int32_t side_face(int32_t m) const { return 2 * side_index[m] + 6; }
    int32_t top_edge(int32_t m) const { return 2 * B + 5 + m; }
    int32_t bottom_edge(int32_t m) const { return 2 * B + 5 + E + side_index[m]; }
    int32_t lateral_edge(int32_t m) const { return 2 * B + 5 + E + B + off_index[m]; }
    // The E + B + C edges sit in one run and their curves in the next, in the same order, so one
    // shift serves the three kinds of edge.
    int32_t curve_of(int32_t edge) const { return edge + E + B + C; }
    int32_t top_vertex(int32_t m) const { return 2 * E + 4 * B + 2 * C + 5 + m; }
    int32_t bottom_vertex(int32_t m) const { return 3 * E + 4 * B + 2 * C + 5 + off_index[m]; }
    // The vertex where the bottom face's loop passes use m's start.
    int32_t low_vertex(int32_t m) const { return off[m] ? bottom_vertex(m) : top_vertex(m); }
    const double* P(int32_t m) const { return &points[3 * m]; }
    const double* projected(int32_t m) const { return &points[3 * (E + m)]; }
};

int make_projection_side_faces(ProjectionBlock& pb) {
    const gco_face* face = model_face(pb.model, pb.record->entity);
    ProjectionData data{};
    data.face = pb.record->entity;
    for (int i = 0; i < 3; ++i) {
        data.direction[i] = pb.record->direction[i];
        data.origin[i] = pb.record->plane[i];
        data.u[i] = pb.record->plane[3 + i];
        data.v[i] = pb.record->plane[6 + i];
    }
    // side, off and the uses leave out collapsed sides, so the loop sizes handed on with them must
    // too: a loop of 4 entries with one 0 counts as 3.
    std::vector<int32_t> counts(face->ndom, 0);
    for (int32_t d = 0, k = 0; d < face->ndom; ++d)
        for (int32_t j = 0; j < face->nedges[d]; ++j, ++k)
            if (face->edgeptr[k] > 0) ++counts[d];
    int dirn = 0;
    // Must come before the side faces: it sets dirn, which the side builders take, and the loop
    // below reads the projected curves from the block's bottom edge curve slots.
    if (create_projection_end_faces(data, face->ndom, counts.data(), pb.side_sign, pb.model, 0, pb.side.data(), pb.B,
                                    pb.off.data(), pb.block, pb.count, &dirn) != 0)
        return -1;
    for (int32_t m = 0; m < pb.E; ++m) {
        if (!pb.side[m]) continue;
        const ProjectionUse& use = pb.uses[m];
        const int32_t n = use.next;
        // Goes round the side face: top edge, lateral at the end vertex, bottom edge, lateral at
        // the start. A vertex in the plane has no lateral edge, so its side is 0, the mark of a
        // collapsed side. When the start is off the plane and the end is in it, the face has three
        // real sides.
        const int32_t ids[4] = {pb.top_edge(m), pb.off[n] ? pb.lateral_edge(n) : 0, pb.bottom_edge(m),
                                pb.off[m] ? pb.lateral_edge(m) : 0};
        const int32_t surface = pb.side_face(m) - 1;
        void* base = pb.model[use.curve].entity;
        void* projected = pb.block[pb.curve_of(pb.bottom_edge(m))].entity;
        const int type = slot_entity_type(pb.model, use.curve);
        // The planar side face, or the ruled one when the two curves span no
        // plane.
        auto side_face = [&](auto* curve, auto* copy, auto plane_builder, auto ruled_builder) {
            gco_face* made = nullptr;
            gco_plane* plane = nullptr;
            // use.sense tells the builder which way the face runs along the curve; base and
            // projected curve have the same type here, so one lambda serves strings and pcurves.
            int status = plane_builder(curve, copy, use.sense, 0, surface, dirn, ids, &plane, &made);
            if (status == 0) return put_built_face(pb.block, pb.count, surface, status, GCO_PLANE, plane, made);
            gco_psurface* ruled = nullptr;
            // The failed plane attempt may have touched made, so it is cleared before the ruled
            // builder takes it.
            made = nullptr;
            status = ruled_builder(curve, copy, use.sense, 0, surface, dirn, ids, &ruled, &made);
            return put_built_face(pb.block, pb.count, surface, status, GCO_PSURFACE, ruled, made);
        };
        bool stored = false;
        if (type == GCO_STRING) {
            stored = side_face(static_cast<gco_string*>(base), static_cast<gco_string*>(projected),
                               create_string_side_plane_face, create_string_side_ruled_face);
        } else if (type == GCO_PCURVE) {
            stored = side_face(static_cast<gco_pcurve*>(base), static_cast<gco_pcurve*>(projected),
                               create_pcurve_side_plane_face, create_pcurve_side_ruled_face);
        } else {
            log_error("Unsupported project face edge curve %d", use.curve);
            log_error(" type %d\n", type);
            return -1;
        }
        if (!stored) {
            log_error("Project primitive - no side face for edge %d\n", use.edge);
            return -1;
        }
    }
    return 0;
}

int make_projection_edges(ProjectionBlock& pb) {
    for (int32_t m = 0; m < pb.E; ++m) {
        const ProjectionUse& use = pb.uses[m];
        const int32_t n = use.next;
        // The top edge on a copy of the face edge's curve.
        const int32_t top = pb.top_edge(m);
        if (put_block_curve_copy(pb.block, pb.count, pb.curve_of(top), slot_entity_type(pb.model, use.curve),
                                 pb.model[use.curve].entity) != 0)
            return -1;
        // Slot 2 is the top face and 4 the bottom one. An edge lying in the plane has no side face
        // between them, so it joins the two directly.
        const int32_t top_faces[2] = {2, pb.side[m] ? pb.side_face(m) : 4};
        // The edge must run the way its curve does, while a and b follow the loop. With sense -1
        // the edge therefore goes from b, the start of the next use, to a.
        const int32_t a = pb.top_vertex(m), b = pb.top_vertex(n);
        if (put_block_edge(pb.block, pb.count, top, pb.curve_of(top), top_faces[0], top_faces[1], use.sense > 0 ? a : b,
                           use.sense > 0 ? b : a) != 0)
            return -1;
        if (pb.side[m]) {
            const int32_t bottom = pb.bottom_edge(m);
            // Where an end lies in the plane, the bottom edge shares the top vertex there. Its
            // curve needs no work here, as it was in the block before the side faces were built.
            const int32_t la = pb.low_vertex(m), lb = pb.low_vertex(n);
            if (put_block_edge(pb.block, pb.count, bottom, pb.curve_of(bottom), 4, pb.side_face(m),
                               use.sense > 0 ? la : lb, use.sense > 0 ? lb : la) != 0)
                return -1;
        }
        // Both side faces exist here: the analysis sets side for a use that starts off the plane
        // and also for the one that ends there, which is use.prev.
        if (pb.off[m]) {
            const int32_t lateral = pb.lateral_edge(m);
            if (put_block_line(pb.block, pb.count, pb.curve_of(lateral), pb.P(m), pb.projected(m)) != 0 ||
                put_block_edge(pb.block, pb.count, lateral, pb.curve_of(lateral), pb.side_face(m),
                               pb.side_face(use.prev), pb.top_vertex(m), pb.bottom_vertex(m)) != 0)
                return -1;
        }
    }
    return 0;
}

int make_projection_vertices(ProjectionBlock& pb) {
    for (int32_t m = 0; m < pb.E; ++m) {
        const int32_t p = pb.uses[m].prev;
        std::vector<int32_t> edges{pb.top_edge(m), pb.top_edge(p)};
        if (pb.off[m]) {
            edges.push_back(pb.lateral_edge(m));
        } else {
            // In the plane, top and bottom meet at this one vertex, so it also takes the bottom
            // edges that end here. With a side face on p but none on m the list is top m, top p
            // and bottom p; with both it has four edges.
            if (pb.side[p]) edges.push_back(pb.bottom_edge(p));
            if (pb.side[m]) edges.push_back(pb.bottom_edge(m));
        }
        if (put_block_vertex(pb.block, pb.count, pb.top_vertex(m), pb.P(m), static_cast<int32_t>(edges.size()),
                             edges.data()) != 0)
            return -1;
        if (pb.off[m]) {
            // Both bottom edges exist, since a vertex off the plane gives the uses on either side
            // of it a side face.
            const int32_t low[3] = {pb.bottom_edge(m), pb.bottom_edge(p), pb.lateral_edge(m)};
            if (put_block_vertex(pb.block, pb.count, pb.bottom_vertex(m), pb.projected(m), 3, low) != 0) return -1;
        }
    }
    return 0;
}

}   // namespace

int projected_face_to_brep(gco_data primitive, gco_data* model, gco_data** block, int32_t* count) {
    *count = 0;
    auto* record = static_cast<pproj*>(static_cast<psol*>(primitive.entity)->prim.record);
    const int32_t face_id = record->entity;
    std::vector<ProjectionUse> uses;
    const int surface_type = slot_entity_type(model, model_face(model, face_id)->surfid);
    if (surface_type != GCO_PLANE && surface_type != GCO_PSURFACE) {
        log_error("Project face - base surface %d", model_face(model, face_id)->surfid);
        log_error(" unsupported face type %d\n", surface_type);
        return -1;
    }
    // Refuse a face that cannot be projected before anything of it is cleaned.
    if (collect_projection_uses(model, face_id, &uses) != 0) return -1;

    // Cleaned first because the steps that follow use record->direction, and the same cleaned
    // vectors must serve the fixes, the analysis and the faces. The record belongs to the model,
    // so the change stays there.
    clean_projection_vectors(record, 1e-4 / unit_scale());
    const gco_face* face = model_face(model, face_id);
    if (surface_type == GCO_PSURFACE)
        fix_reentrant_surface_borders(static_cast<gco_psurface*>(model[face->surfid].entity), record->direction,
                                      0.05 / unit_scale());
    fix_reentrant_edge_curves(model, face_id, record->direction, 0.05 / unit_scale());
    straighten_projection_face(model, face_id);

    ProjectionBlock pb;
    pb.model = model;
    pb.record = record;
    // The uses hold ids and no pointers, so the list stays good even if trimming in the analysis
    // replaces a curve. The analysis collects its own list, in the same order, so side and off
    // match these indices.
    pb.uses = uses;
    if (analyse_projection_vertices(record, model, &pb.side, &pb.off, &pb.points, &pb.side_sign) != 0) return -1;
    pb.E = static_cast<int32_t>(uses.size());
    pb.side_index.assign(pb.E, -1);
    pb.off_index.assign(pb.E, -1);
    // B and C grow in use order, which fixes the slot numbers. They must be final before the count
    // or a slot is worked out, since most of the slot formulas contain them.
    for (int32_t m = 0; m < pb.E; ++m) {
        if (pb.side[m]) pb.side_index[m] = pb.B++;
        if (pb.off[m]) pb.off_index[m] = pb.C++;
    }
    // One solid, B + 2 faces with their surfaces, E + B + C edges with their curves, and E + C
    // vertices: 1 + 2 (B + 2) + 2 (E + B + C) + E + C.
    pb.count = 3 * pb.E + 4 * pb.B + 3 * pb.C + 5;
    *count = pb.count;
    pb.block = new_brep_entity_block(primitive, pb.count);
    if (!pb.block) return -1;
    std::vector<int32_t> faces(pb.B + 2);
    for (int32_t k = 0; k < pb.B + 2; ++k) faces[k] = 2 * k + 2;
    // The steps run left to right and stop at the first failure. The side face step goes before
    // the edges because it also brings in the bottom curves that those edges name.
    const bool made = put_block_solid(pb.block, pb.count, primitive.he_id, pb.B + 2, faces.data()) == 0 &&
                      make_projection_side_faces(pb) == 0 && make_projection_edges(pb) == 0 &&
                      make_projection_vertices(pb) == 0;
    const int status = hand_out_brep_block(made, pb.block, pb.count, block, count);
    if (status != 0) *count = 0;
    return status;
}

int projection_to_brep(gco_data primitive, gco_data* model, gco_data** block, int32_t* count) {
    *count = 0;
    const auto* solid = static_cast<const psol*>(primitive.entity);
    // The slot's entity and its record may each be null; both end in the same message instead of a
    // read through null.
    const auto* record = solid ? static_cast<const pproj*>(solid->prim.record) : nullptr;
    if (!record || !model) {
        log_error("Error - project primitive has no parameter record\n");
        return -1;
    }
    // Checked before the cleaning steps, which write to the record and to the model's curves and
    // surface, so a NaN or infinite vector changes nothing.
    if (!all_finite(record->direction, 3) || !all_finite(&record->plane[0], 3) || !all_finite(&record->plane[3], 3) ||
        !all_finite(&record->plane[6], 3)) {
        log_error(
            "Project primitive - projection vector or target plane is not "
            "finite\n");
        return -1;
    }
    const int type = slot_entity_type(model, record->entity);
    if (type == GCO_PSURFACE) {
        log_error("Project primitive - surface not yet supported\n");
        return -1;
    }
    // From here on the entity is cast to a face without a further test.
    if (type != GCO_FACE) {
        log_error("Project primitive - unsupported projection entity type %d\n", type);
        return -1;
    }
    return projected_face_to_brep(primitive, model, block, count);
}
