// Face builders of the close primitive (see close_faces.h).
#include "primitives/close_faces.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/finite_values.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/uv_boundary_curves.h"
#include "math/vector_math.h"
#include "primitives/face_builders.h"

namespace {

// Control point (row r, column c) of the net with the surface origin added.
void close_net_point(const gco_psurface* s, int32_t r, int32_t c, double out[3]) {
    // A net row holds four doubles a point, so column 2 starts at double 8. The fourth value, the
    // weight, is not returned.
    for (int i = 0; i < 3; ++i) out[i] = s->rows[r][4 * c + i] + s->origin[i];
}

// The plane of normal n through o with axes u and v.
gco_plane* close_plane(const double n[3], const double o[3], const double u[3], const double v[3]) {
    return create_plane(2500, n[0], n[1], n[2], -dot3(n, o), o, u, v);
}

// (u, v) of p on the plane (o, u, v).
void close_plane_uv(const double p[3], const double o[3], const double u[3], const double v[3], double uv[2]) {
    // The dot products are lengths only on unit axes at right angles, and any part of p along the
    // normal is dropped. With o = (1, 0, 0) and the x and y axes, p = (4, 2, 0) gives (3, 2).
    double d[3];
    vector_between_points(p, o, d);
    uv[0] = dot3(d, u);
    uv[1] = dot3(d, v);
}

// The plane face of a closed polygon of n corners (u, v) with straight
// (u, v) curves from each corner to the next.
int close_polygon_face(gco_plane* made, int32_t n, const double (*uv)[2], const int32_t* ids, const int32_t* senses,
                       int32_t solid, int32_t surfid, int32_t dirn, gco_plane** plane, gco_face** face) {
    std::vector<gco_pcurve*> curves(static_cast<size_t>(n), nullptr);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t next = (k + 1) % n;
        curves[k] = make_uv_segment(uv[k][0], uv[k][1], uv[next][0], uv[next][1], 1);
    }
    const int32_t counts[1] = {n};
    gco_face* loop = make_builder_face(solid, surfid, dirn, 1, counts, ids, senses, curves.data());
    return hand_out_plane_face(made, loop, plane, face);
}

// Negates the v of every pole of a (u, v) curve.
void close_negate_v(gco_pcurve* c) {
    // Goes with a reversal of the plane's v axis: changing both leaves the poles where they were
    // in space.
    for (int32_t k = 0; k < c->npoints; ++k) c->points[4 * k + 1] = -c->points[4 * k + 1];
}

}  // namespace

int create_full_psurface_face(const gco_psurface* surface, const int32_t edges[4], int32_t surfid, int32_t solid,
                              int32_t dirn, gco_psurface** out_surface, gco_face** out_face) {
    gco_psurface* source = const_cast<gco_psurface*>(surface);
    gco_psurface* copy = copy_psurface(&source);
    // A knot vector here has degree + count - 1 values, so a cubic with 4 columns has 6 knots and
    // the last is at index 5. The loop below starts at 0 in both parameters, so it follows the
    // surface's border when the knots start at 0.
    const double u_max = surface->uknots[surface->udegree + surface->ncols - 2];
    const double v_max = surface->vknots[surface->vdegree + surface->nrows - 2];
    const double corners[5][2] = {{0, 0}, {u_max, 0}, {u_max, v_max}, {0, v_max}, {0, 0}};
    gco_pcurve* curves[4];
    for (int k = 0; k < 4; ++k)
        curves[k] = make_uv_segment(corners[k][0], corners[k][1], corners[k + 1][0], corners[k + 1][1], 0);
    // The loop goes along edges 0 and 1 and back along 2 and 3, since all four edges run towards
    // growing u or v.
    const int32_t counts[1] = {4}, senses[4] = {1, 1, -1, -1};
    gco_face* face = make_builder_face(solid, surfid, dirn, 1, counts, edges, senses, curves);
    // Either part may have failed alone. The other is then released and the outputs stay
    // untouched, so the caller gets both or neither.
    if (!copy || !face) {
        if (copy) free_psurface(&copy);
        if (face) free_face(&face);
        return -1;
    }
    *out_surface = copy;
    *out_face = face;
    return 0;
}

// Closes one end of a body made of two halves. The curve each half has at parameter x is mapped to
// the frame's plane, and the two form the loop, b's following on from a's. The frame holds an
// origin and two in-plane vectors; x below 0.1 means the start, any other value the far end.
// *sense becomes -1 when the normal had to be turned against the direction of growing index,
// otherwise 1.
int create_close_end_face(const gco_psurface* a, const gco_psurface* b, double x, int32_t k, const double frame[9],
                          int32_t solid, int32_t surfid, const int32_t edges[2], int32_t* sense, gco_plane** plane,
                          gco_face** face) {
    const double* O = frame;
    double V1[3], V2[3], N[3];
    copy_vector3(frame + 3, V1);
    copy_vector3(frame + 6, V2);
    // The plane keeps unit axes, so the (u, v) curves are measured on them.
    if (!all_finite(frame, 9) || normalise_vector(V1) != 0 || normalise_vector(V2) != 0) return -1;
    cross_product(V1, V2, N);

    // Direction across the end of a, from the end into the net (or out of it
    // at the far end).
    const bool start = x < 0.1;
    const int32_t count = k == 1 ? a->nrows : a->ncols;
    const int32_t last = count - 1;
    // The two points are taken in rising index order at either end: with a count of 5 the start
    // uses 0 and 2 and the far end 2 and 4, while a count of 2 gives 0 and 1 for both.
    int32_t j0, j1;
    if (start) {
        j0 = 0;
        j1 = count > 2 ? 2 : 1;
    } else {
        j1 = last;
        j0 = count > 2 ? last - 2 : last - 1;
    }
    double p0[3], p1[3], D[3];
    if (k == 1) {
        close_net_point(a, j0, 0, p0);
        close_net_point(a, j1, 0, p1);
    } else {
        close_net_point(a, 0, j0, p0);
        close_net_point(a, 0, j1, p1);
    }
    vector_between_points(p1, p0, D);
    // Turning V2 turns the normal too, so that it follows D. N is not updated here; it is computed
    // again after the area test, which may turn V2 once more.
    if (dot3(D, N) < 0.0)
        for (double& c : V2) c = -c;

    gco_pcurve* iso[2] = {nullptr, nullptr};
    gco_pcurve* uv[2] = {nullptr, nullptr};
    const gco_psurface* halves[2] = {a, b};
    for (int h = 0; h < 2; ++h) {
        if (psurface_iso_curve(halves[h], 3 - k, x, 1, &iso[h]) != 0) {
            log_error("Close surface - iso evaluation error at %f\n", x);
            if (iso[0]) free_pcurve(&iso[0]);
            if (uv[0]) free_pcurve(&uv[0]);
            return -1;
        }
        const int status = map_pcurve_to_plane_uv(iso[h], O, V1, V2, &uv[h]);
        free_pcurve(&iso[h]);
        if (status != 0) {
            if (uv[0]) free_pcurve(&uv[0]);
            if (iso[0]) free_pcurve(&iso[0]);
            return -1;
        }
    }

    // Signed area of the loop through a's poles and on into b's: positive
    // when it turns clockwise.
    double area = 0.0, prev[2] = {uv[0]->points[0], uv[0]->points[1]};
    // The polygon of poles stands in for the curves. The first pole of a is the starting value, so
    // a's steps begin at pole 1; the step to b's pole 0 has no length when the curves meet.
    for (int h = 0; h < 2; ++h)
        for (int32_t j = (h == 0 ? 1 : 0); j < uv[h]->npoints; ++j) {
            const double u = uv[h]->points[4 * j], v = uv[h]->points[4 * j + 1];
            // Each step adds twice the area under it: the clockwise square (0, 0), (0, 1), (1, 1),
            // (1, 0) gives 0 + 2 + 0 = 2. No closing step is added, so b has to end where a began.
            area += (u - prev[0]) * (v + prev[1]);
            prev[0] = u;
            prev[1] = v;
        }
    *sense = 1;
    // Reversing V2 and the v values together keeps the curves in place in space but makes the loop
    // counterclockwise on the plane's axes.
    if (area > 0.0) {
        for (double& c : V2) c = -c;
        close_negate_v(uv[0]);
        close_negate_v(uv[1]);
        *sense = -1;
    }
    cross_product(V1, V2, N);
    gco_plane* made = close_plane(N, O, V1, V2);
    const int32_t counts[1] = {2}, senses[2] = {1, 1};
    // The direction makes the face point out of the net at both ends. An unturned N follows D,
    // which leads inward at the start, so the direction is -1 there and 1 at the far end; a turned
    // N swaps the two.
    gco_face* loop = make_builder_face(solid, surfid, start ? -*sense : *sense, 1, counts, edges, senses, uv);
    return hand_out_plane_face(made, loop, plane, face);
}

// Builds one triangle of a base split along the diagonal from corner (0, 0) to (nr, nc), edge 4.
// Half 1 returns along the diagonal and the other half sets out along it, so for the same dirn the
// halves use it once each way.
int create_close_base_face(const gco_psurface* surface, const int32_t edges[5], int32_t half, int32_t surfid,
                           int32_t solid, int32_t dirn, gco_plane** plane, gco_face** face) {
    const int32_t nc = surface->ncols - 1, nr = surface->nrows - 1;
    double P[3][3];
    int32_t ids[3], senses[3];
    close_net_point(surface, 0, 0, P[0]);
    if (half == 1) {
        close_net_point(surface, 0, nc, P[1]);
        close_net_point(surface, nr, nc, P[2]);
        ids[0] = edges[0], ids[1] = edges[1], ids[2] = edges[4];
        senses[0] = 1, senses[1] = 1, senses[2] = -1;
    } else {
        close_net_point(surface, nr, nc, P[1]);
        close_net_point(surface, nr, 0, P[2]);
        ids[0] = edges[4], ids[1] = edges[2], ids[2] = edges[3];
        senses[0] = 1, senses[1] = -1, senses[2] = -1;
    }
    // Reverses the loop. Half 1, with edges 0, 1, 4 and senses 1, 1, -1, becomes 4, 1, 0 with 1,
    // -1, -1. As dirn is now in the corner order, and so in the normal, the face itself is built
    // with direction 1.
    if (dirn < 1) {
        for (int i = 0; i < 3; ++i) swap_doubles(&P[1][i], &P[2][i]);
        swap_ints(&ids[0], &ids[2]);
        swap_ints(&senses[0], &senses[2]);
        for (int32_t& s : senses) s = -s;
    }
    const double* O = P[0];
    double E1[3], E2[3], n[3];
    vector_between_points(P[1], P[0], E1);
    vector_between_points(P[2], P[0], E2);
    if (unit_cross_product(E1, E2, n, 0.001) != 0) {
        log_error("Error in generation of close base plane\n");
        log_error("Degenerate edge or included angle of base is < .05 degrees\n");
        return -1;
    }
    // The axis least along the normal: between x and y the later wins a tie,
    // z only when strictly smaller.
    int32_t kx = std::fabs(n[1]) <= std::fabs(n[0]) ? 1 : 0;
    if (std::fabs(n[2]) < std::fabs(n[kx])) kx = 2;
    double e[3] = {0, 0, 0}, q[3], r[3];
    // The axis least along the normal cannot be parallel to it, so the cross product does not
    // vanish. For n = (0, 0, 1), kx is 1, q is (-1, 0, 0) and r is (0, -1, 0).
    e[kx] = 1.0;
    if (unit_cross_product(n, e, q, 0.001) != 0 || unit_cross_product(n, q, r, 0.001) != 0) {
        log_error("Error in generation of close base plane\n");
        return -1;
    }
    double uv[3][2];
    for (int i = 0; i < 3; ++i) close_plane_uv(P[i], O, q, r, uv[i]);
    return close_polygon_face(close_plane(n, O, q, r), 3, uv, ids, senses, solid, surfid, 1, plane, face);
}

int create_close_base_face_all(const gco_psurface* surface, const int32_t edges[4], const int32_t kinds[4],
                               int32_t surfid, int32_t solid, int32_t dirn, gco_plane** plane, gco_face** face) {
    const int32_t nc = surface->ncols - 1, nr = surface->nrows - 1;
    double C[4][3];
    close_net_point(surface, 0, 0, C[0]);
    close_net_point(surface, 0, nc, C[1]);
    close_net_point(surface, nr, nc, C[2]);
    close_net_point(surface, nr, 0, C[3]);
    const double* O = C[0];
    double E1[3], E2[3], n[3], F2[3];
    vector_between_points(C[1], C[0], E1);
    vector_between_points(C[2], C[0], E2);
    // Kind 2 marks a side collapsed to a point. If that is side 0, corners 0 and 1 coincide and
    // the plane goes through 0, 2 and 3; if it is side 1, corners 1 and 2 coincide and it goes
    // through 0, 1 and 3.
    if (kinds[0] == 2) {
        vector_between_points(C[2], C[0], E1);
        vector_between_points(C[3], C[0], E2);
    } else if (kinds[1] == 2) {
        vector_between_points(C[3], C[0], E2);
    }
    if (normalise_vector(E1) != 0 || unit_cross_product(E1, E2, n, 0.001) != 0 ||
        unit_cross_product(n, E1, F2, 0.001) != 0) {
        log_error("Error in generation of close base plane\n");
        return -1;
    }
    double uv[4][2];
    for (int i = 0; i < 4; ++i) close_plane_uv(C[i], O, E1, F2, uv[i]);
    double area = 0.0;
    for (int i = 1; i < 4; ++i) area += (uv[i][0] - uv[i - 1][0]) * (uv[i][1] + uv[i - 1][1]);
    if (area > 0.0) {
        for (double& c : F2) c = -c;
        for (auto& p : uv) p[1] = -p[1];
    }
    double corners[4][2];
    int32_t ids[4], senses[4], m = 0;
    for (int32_t s = 0; s < 4; ++s) {
        // A collapsed side gives no edge, and its first corner goes with it, the next being the
        // same point. Kinds 1, 2, 1, 1 leave corners 0, 2, 3 with edges 0, 2, 3 and senses 1, -1,
        // -1.
        if (kinds[s] == 2) continue;
        corners[m][0] = uv[s][0];
        corners[m][1] = uv[s][1];
        ids[m] = edges[s];
        senses[m] = s < 2 ? 1 : -1;
        ++m;
    }
    return close_polygon_face(close_plane(n, O, E1, F2), m, corners, ids, senses, solid, surfid, dirn, plane, face);
}

int create_close_side_face(const gco_psurface* surface, int32_t side, const double frames[36], const int32_t edges[2],
                           int32_t surfid, int32_t solid, int32_t dirn, gco_plane** plane, gco_face** face) {
    // Each side has nine values: an origin, U and a vector whose negative is W; side 2 starts at
    // value 18. U and W are not normalised here, so they must arrive as unit vectors for the (u,
    // v) values to be lengths.
    const double* O = frames + 9 * side;
    double U[3], W[3], n[3];
    copy_vector3(O + 3, U);
    for (int i = 0; i < 3; ++i) W[i] = -O[6 + i];
    if (!all_finite(O, 9) || unit_cross_product(U, W, n, 1e-9) != 0) return -1;

    const bool along_u = side == 0 || side == 2;
    const int32_t count = along_u ? surface->ncols : surface->nrows;
    const int32_t degree = along_u ? surface->udegree : surface->vdegree;
    const double* knots = along_u ? surface->uknots : surface->vknots;
    const bool rational = surface->rational > 0;
    std::vector<double> poles(4 * static_cast<size_t>(count));
    for (int32_t j = 0; j < count; ++j) {
        const int32_t r = side == 0 ? 0 : side == 2 ? surface->nrows - 1 : j;
        const int32_t c = side == 1 ? surface->ncols - 1 : side == 3 ? 0 : j;
        double p[3], uv[2];
        close_net_point(surface, r, c, p);
        close_plane_uv(p, O, U, W, uv);
        poles[4 * j] = uv[0];
        poles[4 * j + 1] = uv[1];
        poles[4 * j + 2] = 0.0;
        // A rational surface's boundary is the rational curve of its weights.
        poles[4 * j + 3] = rational ? surface->rows[r][4 * c + 3] : 1.0;
    }
    const int32_t nknots = count + degree - 1;
    const double extents[2] = {knots[0], knots[nknots - 1]};
    const double zero[3] = {0, 0, 0};
    gco_pcurve* curves[2];
    curves[0] = create_pcurve(702, static_cast<int>(degree), static_cast<int>(count), poles.data(), knots, zero, 0,
                              extents, 0, rational ? 1 : 0, 0, 0, 0);
    const size_t lastp = 4 * static_cast<size_t>(count - 1);
    // The straight curve runs from the last boundary pole back to the first and closes the loop.
    // Its edge runs the other way, hence the sense -1.
    curves[1] = make_uv_segment(poles[lastp], poles[lastp + 1], poles[0], poles[1], 0);
    const int32_t counts[1] = {2}, senses[2] = {1, -1};
    gco_face* loop = make_builder_face(solid, surfid, dirn, 1, counts, edges, senses, curves);
    return hand_out_plane_face(close_plane(n, O, U, W), loop, plane, face);
}

// Compares the chord of one side with the net's normal at the side's first corner. A is the next
// point along the side, B the next one inward and C the far end. Sides 0 to 3 are followed round
// the net, so a x b keeps the same handedness for each.
void select_degenerate_boundary_side(const gco_psurface* s, const int32_t kinds[4], int32_t* sense) {
    const int32_t nc = s->ncols - 1, nr = s->nrows - 1;
    int32_t corner[2], A[2], B[2], C[2];
    auto set = [](int32_t* p, int32_t r, int32_t c) {
        p[0] = r;
        p[1] = c;
    };
    int32_t side = -1;
    for (int32_t k = 0; k < 4 && side < 0; ++k)
        if (kinds[k] == 0) side = k;
    switch (side) {
        case 0:
            set(corner, 0, 0), set(A, 0, 1), set(B, 1, 0), set(C, 0, nc);
            break;
        case 1:
            set(corner, 0, nc), set(A, 1, nc), set(B, 0, nc - 1), set(C, nr, nc);
            break;
        case 2:
            set(corner, nr, nc), set(A, nr, nc - 1), set(B, nr - 1, nc), set(C, nr, 0);
            break;
        case 3:
            set(corner, nr, 0), set(A, nr - 1, 0), set(B, nr, 1), set(C, 0, 0);
            break;
        default:
            set(corner, 0, 0), set(B, 1, 1);
            // No side has kind 0 here. Side 0 is used when its kind is 1; otherwise A and C come
            // from side 1, still measured from corner (0, 0).
            if (kinds[0] == 1)
                set(A, 0, 1), set(C, 0, nc);
            else
                set(A, 1, nc), set(C, nr, nc);
            break;
    }
    double p0[3], pa[3], pb[3], pc[3], a[3], b[3], c[3], axb[3];
    close_net_point(s, corner[0], corner[1], p0);
    close_net_point(s, A[0], A[1], pa);
    close_net_point(s, B[0], B[1], pb);
    close_net_point(s, C[0], C[1], pc);
    vector_between_points(pa, p0, a);
    vector_between_points(pb, p0, b);
    vector_between_points(pc, p0, c);
    // For a = (1, 0, -1), b = (0, 1, 0) and c = (4, 0, 0), a x b is (1, 0, 1) and the product 4,
    // so the sense is -1. A flat net gives 0 and the sense 1.
    cross_product(a, b, axb);
    *sense = dot3(c, axb) > 0.0 ? -1 : 1;
}
