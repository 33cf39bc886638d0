// Edge tolerance improvement (see edge_tolerance.h).
//
// The exact plane / cylinder or cone intersection: with the axis point A,
// unit axis d, radius r at A and half-angle alpha (0 for a cylinder), the
// plane's unit normal n and origin O, beta the angle between n and d, w the
// unit vector along the plane and across the axis, e2 = unit(w x n) in the
// plane and e3 = unit(n x e2):
//   h = n . (O - A), T = tan(alpha), c = cos(beta), s = sin(beta),
//   J = c^2 - (s T)^2, K = r + c h T, H = (K T + c h) s,
//   Q = K^2 - (s h)^2 + H^2 / J,
//   semi-axes a = sqrt(Q / J) along e2 and b = sqrt(Q) along e3,
//   centre M = A - (H / J) e2 + h n.
// J = 0 is a parabola (left alone), J < 0 a hyperbola (refused).
#include "geometry/edge_tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_moves.h"
#include "geometry/conic_conversion.h"
#include "geometry/conic_inversion.h"
#include "geometry/intersection_massage.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/ruled_surface.h"
#include "geometry/string_eval.h"
#include "math/vector_math.h"
#include "geometry/curve_simplification.h"
#include "geometry/analytic_conversion.h"
#include "geometry/face_domains.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The cast is unchecked, so callers must have established the slot's type with slot_entity_type
// first; a wrong type would be read as T without any sign of it.
template <class T>
T* object_of(gco_data* slots, int32_t id) {
    return static_cast<T*>(slots[id].entity);
}

void cross(const double a[3], const double b[3], double out[3]) { cross_product(a, b, out); }

// Columns of the conic's orient: X, Y, N; centre in space.
void conic_frame(const gco_conic* c, double X[3], double Y[3], double N[3], double centre[3]) {
    double m[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[3 * i + j] = c->orient[i][j];
    const double v[3] = {c->vertex.x, c->vertex.y, c->vertex.z};
    matrix_times_vector3(v, m, centre, X, Y, N);
}

// The vertex points of the edge's start and end, or false.
bool edge_vertex_points(gco_data* slots, const gco_edge* edge, const double** p0, const double** p1) {
    if (slot_entity_type(slots, edge->vertid[0]) != GCO_VERTEX || slot_entity_type(slots, edge->vertid[1]) != GCO_VERTEX)
        return false;
    *p0 = object_of<gco_vertex>(slots, edge->vertid[0])->org;
    *p1 = object_of<gco_vertex>(slots, edge->vertid[1])->org;
    return true;
}

// Parameter t shifted by whole turns to lie within pi of the reference.
double near_turn(double t, double reference) {
    const double diff = reference - t;
    const double turns = diff > 0 ? std::trunc((diff + kPi) / (2 * kPi)) : std::trunc((diff - kPi) / (2 * kPi));
    return t + 2 * kPi * turns;
}

// What the two fitters share.
struct FitCase {
    double A[3];          // axis point
    double d[3];          // unit axis
    double r;             // radius at A
    double alpha;         // half-angle, 0 for a cylinder
    double Xref[3];       // x direction for a plane normal along the axis
    double Yref[3];       // y direction of the old frame (frame test and the flip of w)
    bool tcylinder;       // the tabulated-cylinder rules
};

// Steps common to both fitters: the intersection conic written into conic
// with its angles set to the vertices. 0 (also when left alone), -1 refused.
int fit_intersection_conic(const gco_plane* plane, FitCase fc, gco_conic* conic, const double* start_point,
                           const double* end_point, double tol) {
    double X[3], Y[3], N[3], centre[3];
    conic_frame(conic, X, Y, N, centre);
    double n[3];
    if (unit_cross_product(plane->uvec, plane->vvec, n, tol) != 0) return -1;
    if (normalise_vector(fc.d) != 0) return -1;
    if (fc.tcylinder) {
        if (dot3(n, fc.d) < 0)
            for (double& x : n) x = -x;
    } else {
        if (dot3(n, N) < 0)
            for (double& x : n) x = -x;
        if (dot3(fc.d, N) < 0) fc.alpha = -fc.alpha;
    }
    double w[3], beta = 0;
    cross(fc.d, n, w);
    const double wlen = std::sqrt(dot3(w, w));
    // With the plane square to the axis, d x n vanishes and gives no direction, so w is taken from
    // Xref and beta stays 0. Then s = 0, J = 1, H = 0 and Q = K^2, which is a circle of radius |K|
    // about A + h n; a cylinder with r = 5 gives a = b = 5.
    if (wlen < 5e-8) {
        if (unit_cross_product(fc.d, fc.Xref, w, tol) != 0) std::memcpy(w, plane->vvec, sizeof w);
    } else {
        for (double& x : w) x /= wlen;
        double cosine = dot3(n, fc.d);
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN.
        cosine = cosine > 1 ? 1 : (cosine < -1 ? -1 : cosine);
        beta = std::acos(cosine);
    }
    if (dot3(w, fc.Yref) < 0)
        for (double& x : w) x = -x;
    // True when w lies within about 8 degrees (cosine 0.99) of the old y axis, in either sense.
    // Only then do the old angles s0 and e0 mean nearly the same places on the new conic, and only
    // then are they used below to pick the turn.
    bool same_frame = std::fabs(std::fabs(dot3(w, fc.Yref)) - 1) <= 0.01;
    double e1[3], e2[3], e3[3];
    if (unit_cross_product(w, fc.d, e1, tol) != 0 || unit_cross_product(w, n, e2, tol) != 0 ||
        unit_cross_product(n, e2, e3, tol) != 0)
        return -1;
    // acos gives only 0 to pi; the side of e1 on which n lies supplies the sign of beta, and
    // through s the sign of H, which decides to which side of the foot point the centre moves
    // along e2.
    if (dot3(n, e1) < 0) beta = -beta;
    const double O_A[3] = {plane->org[0] - fc.A[0], plane->org[1] - fc.A[1], plane->org[2] - fc.A[2]};
    const double h = dot3(n, O_A), T = std::tan(fc.alpha), c = std::cos(beta), s = std::sin(beta);
    // For a cylinder T is 0 and J is c^2. Example: r = 5, h = 0 and beta = 60 degrees give J =
    // 0.25, K = 5, H = 0 and Q = 25, so a = 10 and b = 5.
    const double J = fc.tcylinder ? c * c : c * c - (s * T) * (s * T);
    if (fc.tcylinder) {
        // For a cylinder |J| < 1e-6 means |c| < 0.001: the plane runs almost along the axis and
        // the section is nearly straight lines, so the conic is left as it is and 0 is returned.
        if (std::fabs(J) < 1e-6 || J <= 0) return 0;
    } else {
        if (std::fabs(J) < 1e-6) return 0;
        if (J < 0) return -1;
    }
    // K is the surface's radius level with the foot point A + h n, which lies c h along the axis
    // from A. A cone with r = 5, T = 0.5, h = 2 and c = 1 has K = 6 there.
    const double K = fc.tcylinder ? fc.r : fc.r + c * h * T;
    const double H = fc.tcylinder ? c * h * s : (K * T + c * h) * s;
    const double Q = K * K - (s * h) * (s * h) + H * H / J;
    // Written as a negated comparison so that a NaN is refused as well as a negative Q, before the
    // square roots.
    if (!(Q >= 0)) return -1;
    const double a = std::sqrt(Q / J), b = std::sqrt(Q);
    double M[3];
    for (int i = 0; i < 3; ++i) M[i] = fc.A[i] - (H / J) * e2[i] + h * n[i];
    if (fc.tcylinder) {
        // A circle has no preferred axes, so its frame is rebuilt from the conic's old X projected
        // into the plane, with the normal on the old side. The old angles then stay comparable,
        // hence same_frame is set. If a cross product fails, the axes found earlier are kept.
        if (std::fabs(a - b) < tol) {
            if (dot3(n, N) < 0)
                for (double& x : n) x = -x;
            double f3[3], f2[3];
            if (unit_cross_product(n, X, f3, tol) == 0) {
                std::memcpy(e3, f3, sizeof e3);
                if (unit_cross_product(e3, n, f2, tol) == 0) std::memcpy(e2, f2, sizeof e2);
            }
            // For an ellipse the axes are fixed by the shape, so only e2 can be turned: e2 x e3
            // equals n, and negating e2 brings it to the side of the old normal N.
            same_frame = true;
        } else if (dot3(n, N) < 0) {
            for (double& x : e2) x = -x;
        }
    }
    double local[3], frame[9];
    if (make_axis_frame(M, e2, e3, local, frame) != 0) return -1;

    // The conic changes from here on.
    const double s0 = conic->start_angle, e0 = conic->end_angle;
    conic->vertex = {local[0], local[1], local[2]};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) conic->orient[i][j] = frame[3 * i + j];
    // J is at most 1, so a is never smaller than b and e2 is the major axis. Semi-axes within tol
    // of each other are stored as an arc, with hminor 0 and the radius in hmajor.
    conic->hmajor = a;
    if (std::fabs(a - b) > tol) {
        conic->hminor = b;
        conic->type = 'e';
    } else {
        conic->hminor = 0;
        conic->type = 'a';
    }
    conic->theta = 0;
    // P is half of the part of the turn that the old arc leaves out, so the range becomes a full
    // turn centred on the old arc before the vertices are projected. For 0 to 1.571, P is 2.356
    // and the range is -2.356 to 3.927.
    const double P = (s0 + 2 * kPi - e0) / 2;
    double start = s0 - P, end = e0 + P;
    conic->start_angle = start;
    conic->end_angle = end;

    double foot[3], t1 = 0, t2 = 0, dist = 0;
    // The projected angle may come back in another turn than the old one; in the same frame it is
    // shifted next to s0. If the projection fails, a tabulated cylinder falls back to s0, while
    // the other case keeps the opened start.
    if (conic_closest_param(conic, start_point, foot, &t1, &dist) == 0)
        start = same_frame && std::fabs(s0 - t1) > kPi ? near_turn(t1, s0) : t1;
    else if (fc.tcylinder)
        start = s0;
    // The opened end belongs to the old angles and says nothing in a different frame, so the end
    // is set just short of one turn after the new start. Both angles must be stored before the
    // second projection, which reads the conic.
    if (!same_frame) end = start + 1.999 * kPi;
    conic->start_angle = start;
    conic->end_angle = end;
    if (conic_closest_param(conic, end_point, foot, &t2, &dist) != 0) {
        if (fc.tcylinder) conic->end_angle = e0;
        return 0;
    }
    end = same_frame && std::fabs(e0 - t2) > kPi ? near_turn(t2, e0) : t2;
    // The arc must run forwards: start 5 and end 1 become 5 to 7.283. Coinciding vertices of a
    // closed edge give equal angles and so a full turn, not an empty arc.
    if (end < start + 1e-6)
        end += 2 * kPi;
    else if (fc.tcylinder && end - start > 2 * kPi)
        end -= 2 * kPi * std::trunc((end - start - 0.001) / (2 * kPi));
    conic->end_angle = end;
    return 0;
}

// The plane among a and b and the other surface's id, or false.
bool plane_and_other(gco_data* slots, int32_t a, int32_t b, int other_type, const gco_plane** plane, int32_t* other) {
    if (slot_entity_type(slots, a) == GCO_PLANE && slot_entity_type(slots, b) == other_type) {
        *plane = object_of<gco_plane>(slots, a);
        *other = b;
        return true;
    }
    if (slot_entity_type(slots, b) == GCO_PLANE && slot_entity_type(slots, a) == other_type) {
        *plane = object_of<gco_plane>(slots, b);
        *other = a;
        return true;
    }
    return false;
}

// Replaces the pcurve's control points, weights and knots by the arrays given
// (points in absolute coordinates), untrimmed over the new knot range. 0, or
// -1 with the pcurve unchanged when memory runs out.
int store_curve(gco_pcurve* pc, int32_t n, const std::vector<double>& points, const std::vector<double>& weights,
                const std::vector<double>& knots) {
    // Both arrays are obtained before anything of the pcurve is released, which is what keeps it
    // intact on failure. Points go in relative to the existing origin, which is not changed.
    auto* p4 = static_cast<double*>(gco_malloc(sizeof(double) * 4 * static_cast<size_t>(n)));
    auto* kv = static_cast<double*>(gco_malloc(sizeof(double) * knots.size()));
    if (p4 == nullptr || kv == nullptr) {
        std::free(p4);
        std::free(kv);
        return -1;
    }
    for (int32_t j = 0; j < n; ++j) {
        for (int k = 0; k < 3; ++k) p4[4 * j + k] = points[3 * j + k] - pc->origin[k];
        p4[4 * j + 3] = weights[j];
    }
    std::copy(knots.begin(), knots.end(), kv);
    std::free(pc->points);
    std::free(pc->knots);
    pc->points = p4;
    pc->knots = kv;
    pc->npoints = static_cast<int16_t>(n);
    pc->trim_flag = 0;
    // The old extents and samples describe the former shape. The extents are taken from the ends
    // of knots, so the caller must have shrunk that vector to the curve's real knot count.
    pc->extents[0] = knots.front();
    pc->extents[1] = knots.back();
    free_pcurve_data(&pc->samples);
    return 0;
}

}  // namespace

int fit_conic_edge_plane_cylinder(gco_data* slots, int32_t edge_id, int32_t a, int32_t b, double tol) {
    if (slot_entity_type(slots, edge_id) != GCO_EDGE) return -1;
    const gco_edge* edge = object_of<gco_edge>(slots, edge_id);
    if (slot_entity_type(slots, edge->curvid) != GCO_CONIC) return -1;
    const gco_plane* plane = nullptr;
    int32_t other = -1;
    if (!plane_and_other(slots, a, b, GCO_SREVOLUTION, &plane, &other)) return -1;
    const gco_srevolution* srev = object_of<gco_srevolution>(slots, other);
    if (srev->generator == nullptr || srev->generator->kind != GCO_STRING) return -1;
    void* analytic = nullptr;
    int32_t type = 0, third = 0;
    // The analytic surface is a new object owned here; its values are copied into fc and it is
    // freed at once, so the later returns have nothing to release.
    if (srevolution_to_analytic(srev, 5e-5, &analytic, &type, &third) != 0 || analytic == nullptr) return -1;
    FitCase fc{};
    if (type == GCO_CONE) {
        gco_cone* cone = static_cast<gco_cone*>(analytic);
        std::memcpy(fc.A, cone->centre_point, sizeof fc.A);
        std::memcpy(fc.d, cone->centre_vector, sizeof fc.d);
        fc.r = cone->radius;
        fc.alpha = cone->cone_angle;
        free_cone(&cone);
    } else {
        gco_cylinder* cyl = static_cast<gco_cylinder*>(analytic);
        std::memcpy(fc.A, cyl->centre_point, sizeof fc.A);
        std::memcpy(fc.d, cyl->centre_vector, sizeof fc.d);
        fc.r = cyl->radius;
        fc.alpha = 0;
        free_cylinder(&cyl);
    }
    gco_conic* conic = object_of<gco_conic>(slots, edge->curvid);
    double X[3], Y[3], N[3], centre[3];
    conic_frame(conic, X, Y, N, centre);
    // The reference axes are those of the edge's own conic, so the frame test in
    // fit_intersection_conic compares the new conic directly with the one whose angles it reuses.
    std::memcpy(fc.Xref, X, sizeof X);
    std::memcpy(fc.Yref, Y, sizeof Y);
    const double *p0 = nullptr, *p1 = nullptr;
    if (!edge_vertex_points(slots, edge, &p0, &p1)) return -1;
    return fit_intersection_conic(plane, fc, conic, p0, p1, tol);
}

int fit_conic_edge_plane_tcylinder(gco_data* slots, int32_t edge_id, int32_t a, int32_t b, double tol) {
    if (slot_entity_type(slots, edge_id) != GCO_EDGE) return -1;
    gco_edge* edge = object_of<gco_edge>(slots, edge_id);
    const gco_plane* plane = nullptr;
    int32_t other = -1;
    if (!plane_and_other(slots, a, b, GCO_TCYLINDER, &plane, &other)) return -1;
    const gco_tcylinder* tcyl = object_of<gco_tcylinder>(slots, other);
    if (tcyl->generator == nullptr || tcyl->generator->kind != GCO_CONIC || tcyl->generator->object == nullptr)
        return -1;
    const gco_conic* arc = static_cast<const gco_conic*>(tcyl->generator->object);
    if (arc->type != 'a') return -1;
    FitCase fc{};
    fc.tcylinder = true;
    double Na[3];
    // Here the reference axes, the axis point and the first choice of axis come from the generator
    // arc, not from the edge's curve, which may still be a pcurve without a frame.
    conic_frame(arc, fc.Xref, fc.Yref, Na, fc.A);
    fc.r = arc->hmajor;
    fc.alpha = 0;
    std::memcpy(fc.d, Na, sizeof Na);
    if (tcyl->directrix != nullptr && tcyl->directrix->kind == GCO_STRING && tcyl->directrix->object != nullptr) {
        const gco_string* dir = static_cast<const gco_string*>(tcyl->directrix->object);
        if (dir->num_sections > 0 && dir->sections != nullptr && dir->sections[0].num_points >= 2) {
            const double* q = dir->sections[0].points;
            double axis[3] = {q[3] - q[0], q[4] - q[1], q[5] - q[2]}, na[3] = {Na[0], Na[1], Na[2]};
            if (normalise_vector(axis) == 0 && normalise_vector(na) == 0) {
                // Either sense of the directrix is accepted. tol is compared with a cosine here,
                // so tol = 0.001 admits about 2.6 degrees. A directrix that is no string or has no
                // length leaves the arc's normal as the axis.
                if (std::fabs(std::fabs(dot3(axis, na)) - 1) > tol) return -1;
                std::memcpy(fc.d, axis, sizeof axis);
            }
        }
    }
    const double *p0 = nullptr, *p1 = nullptr;
    if (!edge_vertex_points(slots, edge, &p0, &p1)) return -1;

    const int curve_type = slot_entity_type(slots, edge->curvid);
    if (curve_type == GCO_CONIC) return fit_intersection_conic(plane, fc, object_of<gco_conic>(slots, edge->curvid), p0, p1, tol);
    if (curve_type != GCO_PCURVE) return -1;
    // The fit works on a separate arc, so a refusal only has to free that arc and the edge keeps
    // its pcurve.
    gco_conic* made = nullptr;
    if (pcurve_to_arc(object_of<gco_pcurve>(slots, edge->curvid), 0.01, &made) != 0 || made == nullptr) return -1;
    const int result = fit_intersection_conic(plane, fc, made, p0, p1, tol);
    if (result != 0) {
        free_conic(&made);
        return result;
    }
    // The slot takes over ownership of the new conic. Entity and header type must change together,
    // because object_of casts by what the type says; the edge's curvid stays valid since the slot
    // is the same.
    gco_data& slot = slots[edge->curvid];
    gco_pcurve* old = static_cast<gco_pcurve*>(slot.entity);
    free_pcurve(&old);
    slot.entity = made;
    slot.header->entity_type = GCO_CONIC;
    return 0;
}

int massage_edge_curve_to_intersection(gco_data* slots, int32_t edge_id, int32_t a, int32_t b, double tol) {
    if (slot_entity_type(slots, edge_id) != GCO_EDGE) return -1;
    const gco_edge* edge = object_of<gco_edge>(slots, edge_id);
    const int32_t cid = edge->curvid;
    const int type = slot_entity_type(slots, cid);
    gco_data& slot = slots[cid];
    if (type == GCO_CONIC || type == GCO_STRING) {
        gco_pcurve* pc = nullptr;
        if (type == GCO_CONIC) {
            // The pcurve is made before the old curve is freed, so a failed conversion leaves the
            // slot as it was. Once the slot is switched, a later -1 does not bring the conic or
            // string back.
            if (conic_to_nurbs_pcurve(object_of<gco_conic>(slots, cid), &pc) != 0 || pc == nullptr) return -1;
            gco_conic* old = object_of<gco_conic>(slots, cid);
            free_conic(&old);
        } else {
            if (string_to_pcurve(object_of<gco_string>(slots, cid), &pc) != 0 || pc == nullptr) return -1;
            // A straight piece of degree 1 has no inner control points that could follow a curved
            // intersection; raising the degree supplies them.
            if (elevate_pcurve_degree(pc, 2) != 0) {
                free_pcurve(&pc);
                return -1;
            }
            gco_string* old = object_of<gco_string>(slots, cid);
            free_string(&old);
        }
        slot.entity = pc;
        slot.header->entity_type = GCO_PCURVE;
    } else if (type != GCO_PCURVE) {
        return -1;
    }
    gco_pcurve* pc = object_of<gco_pcurve>(slots, cid);
    double ends[2];
    // Ends that cannot be found or do not increase are ignored, and the pcurve keeps the extents
    // and trim flag it had.
    if (edge_curve_end_data(slots, edge_id, ends) == 0 && ends[0] < ends[1]) {
        pc->extents[0] = ends[0];
        pc->extents[1] = ends[1];
        pc->trim_flag = 1;
    }
    if (trim_pcurve(&pc) != 0 || pc == nullptr) return -1;
    // trim_pcurve takes the address of the pointer and can change it, so the slot is pointed at
    // whatever came back.
    slot.entity = pc;

    const double *p0 = nullptr, *p1 = nullptr;
    if (!edge_vertex_points(slots, edge, &p0, &p1)) return -1;
    // The vertex points are copied: only the curve's ends move here, and the vertices stay until
    // move_vertex_to_intersection is called. The ends are held to a hundredth of tol, tighter than
    // the curve between them.
    double q0[3] = {p0[0], p0[1], p0[2]}, q1[3] = {p1[0], p1[1], p1[2]}, na[3], nb[3];
    double ua[2] = {0, 0}, ub[2] = {0, 0};
    if (edge_point_to_intersection(slots, a, b, 0.01 * tol, q0, na, nb, ua, ub, 0) != 0) return -1;
    if (edge_point_to_intersection(slots, a, b, 0.01 * tol, q1, na, nb, ua, ub, 0) != 0) return -1;

    int32_t n = pc->npoints;
    const int32_t p = pc->degree;
    if (n < 2 || p < 1 || pc->points == nullptr || pc->knots == nullptr) return -1;
    // This knot form has n + p - 1 values, without the extra one at each end: a cubic with 4
    // points has 6. Each later resize must keep to that count.
    std::vector<double> points(3 * static_cast<size_t>(n)), weights(n), knots(pc->knots, pc->knots + n + p - 1);
    bool rational = false;
    for (int32_t j = 0; j < n; ++j) {
        for (int k = 0; k < 3; ++k) points[3 * j + k] = pc->points[4 * j + k] + pc->origin[k];
        weights[j] = pc->points[4 * j + 3];
        // Weights count as rational only when they differ from one another; equal weights other
        // than 1 do not change the curve's shape.
        rational = rational || std::fabs(weights[j] - weights[0]) > 1e-7;
    }
    // When the moved ends lie well inside the curve, the curve is cut there
    // first (at the end, then at the start), so that the overshooting pieces
    // are not dragged onto the moved end points.
    double f0[3], f1[3], d0 = 0, d1 = 0, ts = 0, te = 0, r0 = 0, r1 = 0;
    if (pcurve_closest_param(pc, q0, f0, &ts, &d0) == 0 && pcurve_closest_param(pc, q1, f1, &te, &d1) == 0 &&
        te > ts && get_pcurve_extents(pc, &r0, &r1) == 0 && r1 > r0) {
        int32_t m = n;
        const int32_t flag = rational ? 1 : 0;
        // Positions are fractions of the range before any cut. On 0 to 10, te = 9.5 is cut but
        // 9.95 is near enough to the end to be left. The limit of 0.5 keeps the two cuts in
        // opposite halves, so they cannot cross.
        const double rend = (te - r0) / (r1 - r0);
        if (rend > 0.5 && rend < 0.99)
            split_bspline_at_param(points.data(), &m, p, knots.data(), flag, weights.data(), 3, te, 1);
        const double rstart = (ts - r0) / (r1 - r0);
        if (rstart > 0.01 && rstart < 0.5)
            split_bspline_at_param(points.data(), &m, p, knots.data(), flag, weights.data(), 3, ts, 2);
        // m is the point count after the cuts. The arrays are shrunk to it before store_curve,
        // which reads the new extents from the ends of knots.
        points.resize(3 * static_cast<size_t>(m));
        weights.resize(m);
        knots.resize(static_cast<size_t>(m) + p - 1);
        n = m;
        if (store_curve(pc, n, points, weights, knots) != 0) return -1;
    }
    // Only the working arrays receive the moved ends; pc still holds the unmoved ones when both
    // are handed to massage_point_to_intersection. The points are absolute, without pc's origin.
    for (int k = 0; k < 3; ++k) {
        points[k] = q0[k];
        points[3 * (n - 1) + k] = q1[k];
    }
    return massage_point_to_intersection(slots, a, b, pc, tol, n, p, knots.data(), points.data(), weights.data(),
                                         rational ? 1 : 0, 0);
}

int move_vertex_to_intersection(gco_data* slots, int32_t vertex_id, int32_t a, int32_t b, double tol) {
    if (slot_entity_type(slots, vertex_id) != GCO_VERTEX) return -1;
    gco_vertex* v = object_of<gco_vertex>(slots, vertex_id);
    // The search runs on a copy, so org is written only after success. It uses the same 0.01 tol
    // as the curve ends above, which holds vertex and curve end equally close to the intersection.
    double q[3] = {v->org[0], v->org[1], v->org[2]}, na[3], nb[3], ua[2] = {0, 0}, ub[2] = {0, 0};
    if (edge_point_to_intersection(slots, a, b, 0.01 * tol, q, na, nb, ua, ub, 0) != 0) return -1;
    std::memcpy(v->org, q, sizeof q);
    return 0;
}
