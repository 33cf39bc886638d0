/*
 * Projects the edge curves of a base face along a direction onto a target plane and builds the end
 * faces and side faces of the resulting solid. Curves are first read into packed point arrays,
 * which refuses missing points and non-finite coordinates before any geometry is made. The two
 * projection functions serve twice: the end-face builder calls them with the target plane and
 * direction s, and the planar side builders call them with the side's own plane and its normal as
 * direction. Side builders come in pairs, one for strings and one for pcurves, which differ in
 * reading points and knots and then share one helper. No state is kept between calls.
 */
#include "primitives/projection_faces.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/surface_eval.h"
#include "math/vector_math.h"
#include "primitives/brep_entity_block.h"
#include "primitives/face_builders.h"
#include "geometry/finite_values.h"

namespace {


// The points of a curve as plain xyz triples (origin added) with their
// weights, in the curve's own order. False for a curve without points.
struct CurvePoints {
    // Three values per point, so point k starts at 3 * k; w holds one value per point and its size
    // alone defines the point count. Both readers size the two arrays together, and n() relies on
    // that.
    std::vector<double> xyz;
    std::vector<double> w;
    int32_t n() const { return static_cast<int32_t>(w.size()); }
};

// Reads the first section and ignores any later ones. A string carries no weights, so each point
// gets 1, which lets strings and pcurves share the code that follows.
bool string_points(const gco_string* string, CurvePoints* out) {
    if (!string || string->num_sections < 1 || !string->sections) return false;
    const gco_string_section& s = string->sections[0];
    if (s.num_points < 2 || !s.points) return false;
    out->xyz.assign(s.points, s.points + 3 * s.num_points);
    out->w.assign(s.num_points, 1.0);
    for (double x : out->xyz)
        if (!std::isfinite(x)) return false;
    return true;
}

// The knot vector leaves out the outermost knot at each end, so it is two shorter than the
// textbook count of npoints + degree + 1. A straight segment of 2 poles and degree 1 has 2 knots;
// a cubic with 4 poles has 6. Loops over knots must use this count or they read past the array.
int32_t pcurve_knot_count(const gco_pcurve* c) { return c->npoints + c->degree - 1; }

// Poles are stored as x, y, z, w relative to the curve's origin. Adding the origin here lets the
// callers create their new curves with a zero origin; keeping the old one as well would shift the
// curve twice.
bool pcurve_points(const gco_pcurve* curve, CurvePoints* out) {
    if (!curve || curve->npoints < 2 || curve->degree < 1 || !curve->points || !curve->knots) return false;
    out->xyz.resize(3 * curve->npoints);
    out->w.resize(curve->npoints);
    for (int32_t k = 0; k < curve->npoints; ++k) {
        for (int i = 0; i < 3; ++i) out->xyz[3 * k + i] = curve->points[4 * k + i] + curve->origin[i];
        out->w[k] = curve->points[4 * k + 3];
    }
    for (double x : out->xyz)
        if (!std::isfinite(x)) return false;
    // The callers copy, shift or reverse these knots, so a bad value is stopped here before it
    // reaches a new curve or surface.
    for (int32_t k = 0; k < pcurve_knot_count(curve); ++k)
        if (!std::isfinite(curve->knots[k])) return false;
    return true;
}

// Moves every point along s onto the plane (O, N). False when s is parallel
// to the plane or a value is not finite.
bool project_along(std::vector<double>& xyz, const double O[3], const double N[3], const double s[3]) {
    // The distance to travel along s is the height over the plane divided by this product, so s
    // and N need not be unit vectors. With O at zero, N = (0, 0, 1) and s = (0, 0, -1), a point at
    // z = 5 has sn = -1 and t = -5, and lands at z = 0.
    const double sn = dot3(s, N);
    if (!std::isfinite(sn) || std::fabs(sn) < 1e-12 || !all_finite(O, 3)) return false;
    // Points are overwritten in place, so the caller's array holds the projected points afterwards
    // and the unprojected ones are gone.
    for (size_t k = 0; k + 2 < xyz.size(); k += 3) {
        double* p = &xyz[k];
        const double d[3] = {p[0] - O[0], p[1] - O[1], p[2] - O[2]};
        const double t = dot3(d, N) / sn;
        for (int i = 0; i < 3; ++i) p[i] -= t * s[i];
    }
    return true;
}

// (u, v, 0, w) poles of the projected points, in loop order for sense a.
std::vector<double> uv_poles(const CurvePoints& projected, int a, const double O[3], const double U[3],
                             const double V[3]) {
    const int32_t n = projected.n();
    std::vector<double> poles(4 * n);
    for (int32_t k = 0; k < n; ++k) {
        // For a below 1 the order is reversed: three points are taken as 2, 1, 0. The weight is
        // read with the same index, so each pole keeps its own weight.
        const int32_t from = a >= 1 ? k : n - 1 - k;
        const double* p = &projected.xyz[3 * from];
        const double d[3] = {p[0] - O[0], p[1] - O[1], p[2] - O[2]};
        poles[4 * k] = dot3(d, U);
        poles[4 * k + 1] = dot3(d, V);
        poles[4 * k + 2] = 0.0;
        poles[4 * k + 3] = projected.w[from];
    }
    return poles;
}

// New curves get this origin because their poles are already absolute.
const double kZero[3] = {0.0, 0.0, 0.0};

// Straight (u, v) segment of degree 1, knots 0 and 1, every flag 0.
gco_pcurve* connecting_segment(const double from[2], const double to[2]) {
    const double poles[8] = {from[0], from[1], 0.0, 1.0, to[0], to[1], 0.0, 1.0};
    const double knots[2] = {0.0, 1.0};
    return create_pcurve(702, 1, 2, poles, knots, kZero, 0, nullptr, 0, 0, 0, 0, 0);
}

gco_pcurve* flat_segment(double u0, double v0, double u1, double v1) {
    const double from[2] = {u0, v0}, to[2] = {u1, v1};
    return connecting_segment(from, to);
}

// Start (end == 0) or end (u, v) of a clamped (u, v) curve: its first or last
// pole (origin zero).
void uv_end(const gco_pcurve* c, int end, double out[2]) {
    const int32_t k = end ? c->npoints - 1 : 0;
    out[0] = c->points[4 * k] + c->origin[0];
    out[1] = c->points[4 * k + 1] + c->origin[1];
}

// Null entries are allowed, so a list that was only partly filled when a step failed can be passed
// as it is.
void free_curve_list(std::vector<gco_pcurve*>& curves) {
    for (gco_pcurve*& c : curves)
        if (c) free_pcurve(&c);
}

}   // namespace

// The plane coordinates go to *uv, which is set only on success. With b equal to 1 the projected
// points are also made into a 3D string; a failure there frees the (u, v) curve, so the caller
// never receives half a pair.
int project_string_to_plane_uv(const gco_string* string, int a, const double O[3], const double U[3], const double V[3],
                               const double N[3], const double s[3], int b, gco_pcurve** uv, gco_string** projected) {
    *uv = nullptr;
    if (b == 1 && projected) *projected = nullptr;
    CurvePoints points;
    if (!string_points(string, &points) || !all_finite(U, 3) || !all_finite(V, 3) || !all_finite(N, 3) || !all_finite(s, 3)) return -1;
    if (!project_along(points.xyz, O, N, s)) return -1;
    const int32_t n = points.n();
    // Only the (u, v) poles follow the loop sense. The points array keeps the string's own order,
    // which is what the 3D copy below is made from.
    const std::vector<double> poles = uv_poles(points, a, O, U, V);
    std::vector<double> knots(n);
    // One knot per point, as pcurve_knot_count gives for degree 1: n + 1 - 1 = n.
    for (int32_t k = 0; k < n; ++k) knots[k] = k;
    const double trims[2] = {0.0, 1.0};
    gco_pcurve* made = create_pcurve(702, 1, n, poles.data(), knots.data(), kZero, 0, trims, 0, 0, 0, 1, 1);
    if (!made) return -1;
    if (b == 1 && projected) {
        *projected = create_string(301, static_cast<int>(n), points.xyz.data(), 304);
        if (!*projected) {
            free_pcurve(&made);
            return -1;
        }
    }
    *uv = made;
    return 0;
}

// Works on poles instead of sampled points, so the result is exact and has the same degree and
// pole count as the input.
int project_pcurve_to_plane_uv(const gco_pcurve* curve, int a, const double O[3], const double U[3], const double V[3],
                               const double N[3], const double s[3], int b, gco_pcurve** uv, gco_pcurve** projected) {
    *uv = nullptr;
    if (b == 1 && projected) *projected = nullptr;
    CurvePoints points;
    if (!pcurve_points(curve, &points) || !all_finite(U, 3) || !all_finite(V, 3) || !all_finite(N, 3) || !all_finite(s, 3)) return -1;
    // A parallel projection is an affine map, so moving the poles and leaving weights and knots
    // alone gives the projection of the whole curve.
    if (!project_along(points.xyz, O, N, s)) return -1;
    const int32_t n = points.n(), nk = pcurve_knot_count(curve);
    const double* k = curve->knots;
    // Stored extents count only when the trim flag is set; otherwise the first and last knots
    // bound the curve.
    const double t0 = curve->trim_flag ? curve->extents[0] : k[0];
    const double t1 = curve->trim_flag ? curve->extents[1] : k[nk - 1];
    std::vector<double> knots(nk);
    double extents[2];
    if (a >= 1) {
        for (int32_t j = 0; j < nk; ++j) knots[j] = k[0] + k[j];
        extents[0] = k[0] + t0;
        extents[1] = k[0] + t1;
    } else {
        // Reversing the poles needs mirrored knots, or the uneven spans would fall on the wrong
        // poles. Knots 0, 0, 1, 3, 3 become 0, 0, 2, 3, 3.
        for (int32_t j = 0; j < nk; ++j) knots[j] = k[nk - 1] - k[nk - 1 - j];
        // The extents swap as well as mirror, which keeps the smaller one first: with a last knot
        // of 3, the range 0.5 to 3 becomes 0 to 2.5.
        extents[0] = k[nk - 1] - t1;
        extents[1] = k[nk - 1] - t0;
    }
    const std::vector<double> poles = uv_poles(points, a, O, U, V);
    gco_pcurve* made = create_pcurve(702, static_cast<int>(curve->degree), static_cast<int>(n), poles.data(),
                                     knots.data(), kZero, static_cast<int>(curve->trim_flag), extents,
                                     static_cast<int>(curve->uniform), static_cast<int>(curve->rational),
                                     static_cast<int>(curve->closed), static_cast<int>(curve->iges_type), 1);
    if (!made) return -1;
    // The 3D copy keeps the curve's own direction, knots and extents whatever a is. Edge senses in
    // the faces depend on this, because the projected edge must run the same way as the base edge.
    if (b == 1 && projected) {
        std::vector<double> xyzw(4 * n);
        for (int32_t j = 0; j < n; ++j) {
            for (int i = 0; i < 3; ++i) xyzw[4 * j + i] = points.xyz[3 * j + i];
            xyzw[4 * j + 3] = points.w[j];
        }
        const double own_extents[2] = {t0, t1};
        *projected = create_pcurve(702, static_cast<int>(curve->degree), static_cast<int>(n), xyzw.data(), k, kZero,
                                   static_cast<int>(curve->trim_flag), own_extents, static_cast<int>(curve->uniform),
                                   static_cast<int>(curve->rational), static_cast<int>(curve->closed),
                                   static_cast<int>(curve->iges_type), 1);
        if (!*projected) {
            free_pcurve(&made);
            return -1;
        }
    }
    *uv = made;
    return 0;
}

namespace {

// The normal of the base surface that the top face's sense is judged by.
int base_surface_normal(gco_data* source, const gco_face* face, double N[3]) {
    const int32_t surface = face->surfid;
    if (slot_entity_type(source, surface) == GCO_PLANE) {
        const auto* plane = static_cast<const gco_plane*>(source[surface].entity);
        N[0] = plane->a;
        N[1] = plane->b;
        N[2] = plane->c;
        return all_finite(N, 3) ? 0 : -1;
    }
    double box[4];
    if (face_uv_bounds(face, box) != 0) return -1;
    // The box holds the u bounds at 0 and 2 and the v bounds at 1 and 3.
    const double uv[2] = {0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3])};
    double d[9];
    if (eval_gco_surface_derivs(source, surface, 1, uv, d) != 0) return -1;
    // The derivative array holds the point in entries 0 to 2, d/du in 3 to 5 and d/dv in 6 to 8.
    // Swapping the factors would flip the normal and with it the sense of the faces.
    cross_product(&d[3], &d[6], N);
    return all_finite(N, 3) ? 0 : -1;
}

// Copy of the base surface for slot 1, or null after the message.
void* copy_base_surface(gco_data* source, int32_t surface, int* type) {
    *type = slot_entity_type(source, surface);
    if (*type == GCO_PLANE) {
        const auto* p = static_cast<const gco_plane*>(source[surface].entity);
        return create_plane(2500, p->a, p->b, p->c, p->d, p->org, p->uvec, p->vvec);
    }
    if (*type == GCO_PSURFACE) {
        auto* holder = static_cast<gco_psurface*>(source[surface].entity);
        return copy_psurface(&holder);
    }
    log_error("Project face - base surface %d", surface);
    log_error(" unsupported face type %d\n", *type);
    return nullptr;
}

}   // namespace

int create_projection_end_faces(const ProjectionData& projection, int32_t ndom, const int32_t* counts, int a,
                                gco_data* source, int32_t solid, const int* moving, int32_t c, const int* second,
                                gco_data* block, int32_t count, int* side_dirn) {
    // The checks on the base face come before anything is created, so these early returns have
    // nothing to release.
    if (slot_entity_type(source, projection.face) != GCO_FACE) {
        log_error("Project face - entity %d is not a face\n", projection.face);
        return -1;
    }
    const auto* base = static_cast<const gco_face*>(source[projection.face].entity);
    if (ndom != base->ndom || ndom < 1 || !base->nedges) {
        log_error("Project face - face %d has %d loops, %d expected\n", projection.face, base->ndom, ndom);
        return -1;
    }
    // The uses of the base face and the bottom face's count per loop.
    int32_t uses = 0, real = 0;
    // Uses of all loops lie in one flat array, and uses doubles as the start of the current loop.
    // With 4 and 3 entries, the second loop covers indices 4 to 6. If one of those is 0, counts
    // must be 4 and 2, and the totals end as uses = 7 and real = 6.
    for (int32_t d = 0; d < ndom; ++d) {
        int32_t in_loop = 0;
        for (int32_t k = uses; k < uses + base->nedges[d]; ++k) {
            if (base->edgeptr[k] < 0) {
                log_error("Project face - face %d use %d names vertex %d, not an edge\n", projection.face, k,
                          -base->edgeptr[k]);
                return -1;
            }
            if (base->edgeptr[k] > 0) ++in_loop;
        }
        if (base->nedges[d] < 0 || in_loop != counts[d]) {
            log_error("Project face - face %d loop %d has %d edges, %d expected\n", projection.face, d, in_loop,
                      counts[d]);
            return -1;
        }
        uses += base->nedges[d];
        real += in_loop;
    }
    // E counts on from the fixed slots and the side faces. For c = 4 it is 13, so four top edges
    // take ids 13 to 16.
    const int32_t E = 2 * c + 5, n = real;

    int surface_type = 0;
    void* surface = copy_base_surface(source, base->surfid, &surface_type);
    if (!surface) return -1;
    if (put_block_object(block, count, 1, surface_type, surface) != 0) {
        free_plain_object(&surface);
        return -1;
    }
    double Nb[3];
    if (base_surface_normal(source, base, Nb) != 0) {
        log_error("Project face - no normal of base surface %d\n", base->surfid);
        return -1;
    }
    const double* s = projection.direction;
    // The sign combines the surface normal, the direction and the sense a; a product of zero gives
    // 1. For N_b = (0, 0, 1), s = (0, 0, -1) and a = 1 the product is -1, so the top face gets 1
    // and the side faces get -1.
    const int d1 = dot3(Nb, s) * a > 0.0 ? -1 : 1;
    *side_dirn = -d1;

    // The top face: the base face's loops on the copied surface.
    gco_face* top = create_face(2100, static_cast<int>(solid), 1, static_cast<int>(ndom), static_cast<int>(uses), d1);
    if (!top) return -1;
    for (int32_t d = 0; d < ndom; ++d) top->nedges[d] = base->nedges[d];
    // k walks all entries while m advances only on real edges, so ids stay consecutive across a
    // gap. With E = 11, the entries 12, 0, 15 become 11, 0, 12.
    for (int32_t k = 0, m = 0; k < uses; ++k) {
        top->edgeptr[k] = base->edgeptr[k] > 0 ? E + m++ : 0;
        top->direction[k] = base->direction[k];
        gco_pcurve* from = base->curvelist[k];
        top->curvelist[k] = from ? copy_pcurve(&from) : nullptr;
        if (gco_pcurve* copy = top->curvelist[k]) {
            // The model's links mean nothing in the block.
            copy->link1_low = copy->link2_low = 0;
            copy->link1_high = copy->link2_high = 0;
        }
    }
    if (put_block_object(block, count, 2, GCO_FACE, top) != 0) {
        free_face(&top);
        return -1;
    }

    // The target plane, its normal turned against the top face's.
    double U[3] = {projection.u[0], projection.u[1], projection.u[2]};
    const double* V = projection.v;
    double Nt[3];
    if (!all_finite(U, 3) || !all_finite(V, 3) || !all_finite(projection.origin, 3) || unit_cross_product(U, V, Nt, 1e-9) != 0) {
        log_error("Project face - target plane has no normal\n");
        return -1;
    }
    // Only U is negated, because flipping one axis reverses U x V while flipping both would leave
    // it unchanged. This has to happen before the projections below, as their (u, v) values are
    // measured on the final U. In the example with d1 = 1, a target normal of (0, 0, 1) gives -1
    // here and stays.
    if (dot3(Nt, s) * a * d1 > 0.0)
        for (int i = 0; i < 3; ++i) {
            U[i] = -U[i];
            Nt[i] = -Nt[i];
        }
    const double* O = projection.origin;
    // The fourth coefficient makes the plane pass through O: for N_t = (0, 0, 1) and O at height 3
    // it is -3.
    gco_plane* target = create_plane(2500, Nt[0], Nt[1], Nt[2], -dot3(Nt, O), O, U, V);
    if (put_block_object(block, count, 3, GCO_PLANE, target) != 0) {
        void* unused = target;
        free_plain_object(&unused);
        return -1;
    }
    // After the turn above this comes out as the opposite of d1 whenever the direction is not
    // parallel to the target plane.
    const int d2 = dot3(Nt, s) * a > 0.0 ? 1 : -1;

    // The bottom face: every real use projected, the moving ones on new edges.
    int32_t flag_sum = 0;
    // The sum shifts the slots of the projected curves, so it must be complete before the loop
    // below places the first one.
    for (int32_t i = 0; i < n; ++i) flag_sum += moving[i] + second[i];
    std::vector<int32_t> ids(n), senses(n);
    std::vector<gco_pcurve*> curves(n, nullptr);
    // Three counters run together: k over all entries of the base face, i over the real uses,
    // which index moving, second and the new lists, and m over the moving uses. The increment of i
    // sits at the end of the body, after the last use of the current index.
    for (int32_t k = 0, i = 0, m = 0; k < uses; ++k) {
        if (base->edgeptr[k] == 0) continue;
        const int32_t edge_id = base->edgeptr[k];
        const int sense = base->direction[k];
        const int32_t curve_id =
            slot_entity_type(source, edge_id) == GCO_EDGE ? static_cast<gco_edge*>(source[edge_id].entity)->curvid : -1;
        const int curve_type = curve_id < 0 ? 0 : slot_entity_type(source, curve_id);
        // A use that does not move keeps the top edge and its curve, so no 3D copy is requested
        // and made3d stays null.
        const int b = moving[i] ? 1 : 0;
        void* made3d = nullptr;
        int status = -1;
        if (curve_id < 0) {
            log_error("Project face - use %d of face %d names no edge (%d)\n", k, projection.face, edge_id);
        } else if (curve_type == GCO_STRING) {
            gco_string* p = nullptr;
            status = project_string_to_plane_uv(static_cast<gco_string*>(source[curve_id].entity), sense, O, U, V, Nt,
                                                s, b, &curves[i], &p);
            made3d = p;
        } else if (curve_type == GCO_PCURVE) {
            gco_pcurve* p = nullptr;
            status = project_pcurve_to_plane_uv(static_cast<gco_pcurve*>(source[curve_id].entity), sense, O, U, V, Nt,
                                                s, b, &curves[i], &p);
            made3d = p;
        } else {
            log_error("Unsupported face edge geometry curve ");
            log_error(" type %d curve %d\n", curve_type, curve_id);
        }
        if (status != 0) {
            if (curve_id >= 0 && (curve_type == GCO_STRING || curve_type == GCO_PCURVE))
                log_error("Project face - edge curve %d cannot be projected\n", curve_id);
            free_curve_list(curves);
            return -1;
        }
        // With E = 13 and n = 4, a fixed use i = 1 names edge 14, the top face's own edge, while
        // the first moving use names 17.
        ids[i] = moving[i] ? E + n + m : E + i;
        senses[i] = sense;
        if (moving[i]) {
            // With E = 13, n = 4, all four uses moving and second all zero, the sum is 4 and the
            // curves go to slots 25 to 28, above the new edge ids 17 to 20.
            const int32_t slot = E + n + m + n + flag_sum;
            if (put_block_object(block, count, slot, curve_type, made3d) != 0) {
                // A curve the block did not take still belongs to this function. It is not in the
                // list of (u, v) curves, so it is released separately and by its real type.
                if (curve_type == GCO_STRING) {
                    auto* p = static_cast<gco_string*>(made3d);
                    free_string(&p);
                } else {
                    auto* p = static_cast<gco_pcurve*>(made3d);
                    free_pcurve(&p);
                }
                free_curve_list(curves);
                return -1;
            }
            ++m;
        }
        ++i;
    }
    // No curve is released here after this call, whether or not a face comes back, so the code
    // relies on the builder taking charge of them.
    gco_face* bottom = make_builder_face(solid, 3, d2, ndom, counts, ids.data(), senses.data(), curves.data());
    if (put_block_object(block, count, 4, GCO_FACE, bottom) != 0) {
        if (bottom) free_face(&bottom);
        return -1;
    }
    return 0;
}

namespace {

// The plane of a side face: origin O and unit u axis p from the base points in
// loop order, normal N and v axis q towards the projected points. False when
// the curves are degenerate or do not lie in one plane within tol.
bool side_plane(const CurvePoints& base, const CurvePoints& projected, int a, double tol, double O[3], double p[3],
                double q[3], double N[3]) {
    const int32_t nb = base.n(), np = projected.n();
    // Senses below 1 start at the last point, so O and p follow the loop and not the curve's own
    // direction.
    const double* first = &base.xyz[a >= 1 ? 0 : 3 * (nb - 1)];
    const double* last = &base.xyz[a >= 1 ? 3 * (nb - 1) : 0];
    for (int i = 0; i < 3; ++i) {
        O[i] = first[i];
        p[i] = last[i] - first[i];
    }
    // A base curve whose ends coincide has no chord and therefore no u axis, so it is refused
    // here. From here on p has unit length, which the distance search below needs.
    if (normalise_vector(p) != 0) return false;
    // Both factors are unit vectors, so the length of their cross product is the sine of the angle
    // between them and the limit does not depend on the size of the face. On success the normal is
    // left in N.
    auto normal_towards = [&](const double* Q) {
        double to[3] = {Q[0] - O[0], Q[1] - O[1], Q[2] - O[2]};
        return normalise_vector(to) == 0 && unit_cross_product(p, to, N, 1e-5) == 0;
    };
    // Takes a point at or just past the middle: index 1 of 2 points, 3 of 5.
    if (!normal_towards(&projected.xyz[3 * ((np + 1) / 2 < np ? (np + 1) / 2 : np - 1)])) {
        // That point lies on the chord's line (a projected end on the base
        // curve's end, or a projected curve along the chord): the point of
        // either curve farthest from the line fixes the plane.
        const double* far = nullptr;
        // As p is a unit vector, the length of d x p is the distance from the chord's line, and
        // squares are enough for comparing. If no point leaves the line, far stays null and no
        // plane exists.
        double best = 0.0;
        for (const CurvePoints* curve : {&projected, &base})
            for (int32_t k = 0; k < curve->n(); ++k) {
                const double* Q = &curve->xyz[3 * k];
                const double d[3] = {Q[0] - O[0], Q[1] - O[1], Q[2] - O[2]};
                double off[3];
                cross_product(d, p, off);
                if (dot3(off, off) > best) {
                    best = dot3(off, off);
                    far = Q;
                }
            }
        if (!far || !normal_towards(far)) return false;
    }
    // The two end points are skipped because O and the chord between them define the plane.
    // Testing poles also covers the curve, as its points are weighted means of the poles.
    for (int32_t k = 1; k + 1 < nb; ++k) {
        const double* P = &base.xyz[3 * k];
        const double d[3] = {P[0] - O[0], P[1] - O[1], P[2] - O[2]};
        if (std::fabs(dot3(d, N)) > tol) return false;
    }
    for (int32_t k = 0; k < np; ++k) {
        const double* P = &projected.xyz[3 * k];
        const double d[3] = {P[0] - O[0], P[1] - O[1], P[2] - O[2]};
        if (std::fabs(dot3(d, N)) > tol) return false;
    }
    // N x p points from the base curve to the side of the point that fixed N. For p = (1, 0, 0)
    // and a projected point at (4, 0, -2), N is (0, 1, 0) and q is (0, 0, -1).
    return unit_cross_product(N, p, q, 1e-5) == 0;
}

// The face of a planar side: the non-zero ids with their senses, the two (u,
// v) curves already made (base along the loop, projected against it) and
// segments for the connecting edges.
int plane_side_face(gco_pcurve* base_uv, gco_pcurve* projected_uv, const double O[3], const double p[3],
                    const double q[3], const double N[3], int a, int32_t solid, int32_t surfid, int32_t dirn,
                    const int32_t ids[4], gco_plane** plane, gco_face** face) {
    double base_end[2], base_start[2], proj_start[2], proj_end[2];
    uv_end(base_uv, 0, base_start);
    uv_end(base_uv, 1, base_end);
    uv_end(projected_uv, 0, proj_start);
    uv_end(projected_uv, 1, proj_end);
    std::vector<int32_t> use_ids, senses;
    std::vector<gco_pcurve*> curves;
    use_ids.push_back(ids[0]);
    senses.push_back(a >= 1 ? 1 : -1);
    curves.push_back(base_uv);
    // An id of 0 leaves the use out altogether, so the loop has two to four uses. The ids, senses
    // and curves must be pushed together to stay in step.
    if (ids[1] != 0) {
        use_ids.push_back(ids[1]);
        senses.push_back(1);
        curves.push_back(connecting_segment(base_end, proj_start));
    }
    use_ids.push_back(ids[2]);
    // The projected 3D curve runs the same way as the base curve but is passed in the opposite
    // direction round the loop, so its sense is the reverse of the base edge's.
    senses.push_back(a >= 1 ? -1 : 1);
    curves.push_back(projected_uv);
    if (ids[3] != 0) {
        use_ids.push_back(ids[3]);
        senses.push_back(-1);
        curves.push_back(connecting_segment(proj_end, base_start));
    }
    const int32_t nedges[1] = {static_cast<int32_t>(use_ids.size())};
    gco_plane* made = create_plane(2500, N[0], N[1], N[2], -dot3(N, O), O, p, q);
    gco_face* loop = make_builder_face(solid, surfid, dirn, 1, nedges, use_ids.data(), senses.data(), curves.data());
    return hand_out_plane_face(made, loop, plane, face);
}

// Dividing by the scale expresses the limit in model units: a scale of 1000 gives 0.00001. A
// larger value would let more twisted sides pass as planes.
double side_plane_tolerance() { return 0.01 / run_unit_scale(); }

}   // namespace

int create_pcurve_side_plane_face(const gco_pcurve* base, const gco_pcurve* projected, int a, int32_t solid,
                                  int32_t surfid, int32_t dirn, const int32_t ids[4], gco_plane** plane,
                                  gco_face** face) {
    *plane = nullptr;
    *face = nullptr;
    CurvePoints b, p;
    double O[3], u[3], v[3], N[3];
    if (!pcurve_points(base, &b) || !pcurve_points(projected, &p) ||
        !side_plane(b, p, a, side_plane_tolerance(), O, u, v, N))
        return -1;
    gco_pcurve *base_uv = nullptr, *projected_uv = nullptr;
    // Using N as both plane normal and direction drops each pole straight onto the plane, which
    // removes the small offsets the tolerance allowed. No 3D copy is wanted, hence 0 and null.
    if (project_pcurve_to_plane_uv(base, a, O, u, v, N, N, 0, &base_uv, nullptr) != 0) return -1;
    // The sense is inverted so that this curve runs back against the base curve, as the loop
    // requires.
    if (project_pcurve_to_plane_uv(projected, a >= 1 ? -1 : 1, O, u, v, N, N, 0, &projected_uv, nullptr) != 0) {
        free_pcurve(&base_uv);
        return -1;
    }
    return plane_side_face(base_uv, projected_uv, O, u, v, N, a, solid, surfid, dirn, ids, plane, face);
}

int create_string_side_plane_face(const gco_string* base, const gco_string* projected, int a, int32_t solid,
                                  int32_t surfid, int32_t dirn, const int32_t ids[4], gco_plane** plane,
                                  gco_face** face) {
    *plane = nullptr;
    *face = nullptr;
    CurvePoints b, p;
    double O[3], u[3], v[3], N[3];
    if (!string_points(base, &b) || !string_points(projected, &p) ||
        !side_plane(b, p, a, side_plane_tolerance(), O, u, v, N))
        return -1;
    gco_pcurve *base_uv = nullptr, *projected_uv = nullptr;
    if (project_string_to_plane_uv(base, a, O, u, v, N, N, 0, &base_uv, nullptr) != 0) return -1;
    // A string is projected here with the inverted sense too; on failure the base's (u, v) curve
    // is still owned here and must be freed.
    if (project_string_to_plane_uv(projected, a >= 1 ? -1 : 1, O, u, v, N, N, 0, &projected_uv, nullptr) != 0) {
        free_pcurve(&base_uv);
        return -1;
    }
    return plane_side_face(base_uv, projected_uv, O, u, v, N, a, solid, surfid, dirn, ids, plane, face);
}

namespace {

// The ruled surface of two rows of points in loop order and its face.
int ruled_side_face(const CurvePoints& base, const CurvePoints& projected, int degree,
                    const std::vector<double>& uknots, int rational, int iges_type, int a, int32_t solid,
                    int32_t surfid, int32_t dirn, const int32_t ids[4], gco_psurface** surface, gco_face** face) {
    const int32_t n = base.n();
    const double* first = &base.xyz[a >= 1 ? 0 : 3 * (n - 1)];
    const double origin[3] = {first[0], first[1], first[2]};
    std::vector<double> poles(8 * n);
    for (int32_t row = 0; row < 2; ++row) {
        const CurvePoints& from = row == 0 ? base : projected;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t j = a >= 1 ? k : n - 1 - k;
            // Poles lie row after row with u running fastest. With n = 3, the second point of the
            // projected row is pole 4 and starts at entry 16.
            double* pole = &poles[4 * (row * n + k)];
            // Both rows are taken relative to the one origin, the first base point in loop order,
            // so the surface's first pole is zero.
            for (int i = 0; i < 3; ++i) pole[i] = from.xyz[3 * j + i] - origin[i];
            pole[3] = from.w[j];
        }
    }
    const double vknots[2] = {0.0, 1.0};
    gco_psurface* made = create_psurface(802, degree, 1, static_cast<int>(n), 2, poles.data(), 0.0, uknots.data(),
                                         vknots, origin, 0, 0, rational, 0, 0, iges_type, 0);
    if (!made) return -1;
    const double L = uknots.back();
    // The four segments go round the whole parameter rectangle counter-clockwise. For a string of
    // 3 points the u knots are 0, 1, 2, so L is 2 and the corners are (0, 0), (2, 0), (2, 1) and
    // (0, 1).
    gco_pcurve* curves[4] = {flat_segment(0.0, 0.0, L, 0.0), flat_segment(L, 0.0, L, 1.0),
                             flat_segment(L, 1.0, 0.0, 1.0), flat_segment(0.0, 1.0, 0.0, 0.0)};
    const int sa = a >= 1 ? 1 : -1;
    // Unlike the planar face, a collapsed side keeps its place with id and sense 0, because its
    // segment is still needed to close the rectangle.
    const int32_t senses[4] = {ids[0] ? sa : 0, ids[1] ? 1 : 0, ids[2] ? -sa : 0, ids[3] ? -1 : 0};
    const int32_t nedges[1] = {4};
    gco_face* loop = make_builder_face(solid, surfid, dirn, 1, nedges, ids, senses, curves);
    if (!loop) {
        free_psurface(&made);
        return -1;
    }
    *surface = made;
    *face = loop;
    return 0;
}

}   // namespace

int create_pcurve_side_ruled_face(const gco_pcurve* base, const gco_pcurve* projected, int a, int32_t solid,
                                  int32_t surfid, int32_t dirn, const int32_t ids[4], gco_psurface** surface,
                                  gco_face** face) {
    *surface = nullptr;
    *face = nullptr;
    CurvePoints b, p;
    // Equal degree and pole count let one u knot vector serve both rows. The projected curve's own
    // knots are not compared; those of the base are used.
    if (!pcurve_points(base, &b) || !pcurve_points(projected, &p) || projected->npoints != base->npoints ||
        projected->degree != base->degree)
        return -1;
    const int32_t nk = pcurve_knot_count(base);
    std::vector<double> uknots(nk);
    // Either way the knots start at 0 and rise. Knots 2, 2, 3, 5, 5 become 0, 0, 1, 3, 3 in the
    // curve's order and 0, 0, 2, 3, 3 when reversed.
    for (int32_t i = 0; i < nk; ++i)
        uknots[i] = a >= 1 ? base->knots[i] - base->knots[0] : base->knots[nk - 1] - base->knots[nk - 1 - i];
    // A knot range of zero length would collapse the (u, v) rectangle into a line.
    if (!(uknots.back() > 0.0)) return -1;
    return ruled_side_face(b, p, base->degree, uknots, base->rational, base->iges_type, a, solid, surfid, dirn, ids,
                           surface, face);
}

int create_string_side_ruled_face(const gco_string* base, const gco_string* projected, int a, int32_t solid,
                                  int32_t surfid, int32_t dirn, const int32_t ids[4], gco_psurface** surface,
                                  gco_face** face) {
    *surface = nullptr;
    *face = nullptr;
    CurvePoints b, p;
    if (!string_points(base, &b) || !string_points(projected, &p) || p.n() != b.n()) return -1;
    // Evenly spaced knots read the same in both directions, so no reversed case is needed for a
    // string.
    std::vector<double> uknots(b.n());
    for (int32_t i = 0; i < b.n(); ++i) uknots[i] = i;
    return ruled_side_face(b, p, 1, uknots, 0, 1, a, solid, surfid, dirn, ids, surface, face);
}
