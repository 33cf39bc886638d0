// The close primitive: its entry and the split route (see close_primitive.h).
#include "primitives/close_primitive.h"

#include <cmath>
#include <cstdint>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/finite_values.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/psurface_knots.h"
#include "geometry/psurface_trim.h"
#include "geometry/surface_eval.h"
#include "math/vector_math.h"
#include "primitives/brep_entity_block.h"
#include "primitives/close_faces.h"
#include "primitives/primitive_builders.h"

namespace {

// The absolute tolerance of every test of the close routes but the closure.
constexpr double kCloseTol = 0.001;

// Releases two psurfaces on leaving a scope.
struct CloseHalves {
    gco_psurface* a = nullptr;
    gco_psurface* b = nullptr;
    CloseHalves() = default;
    CloseHalves(const CloseHalves&) = delete;
    CloseHalves& operator=(const CloseHalves&) = delete;
    ~CloseHalves() {
        if (a) free_psurface(&a);
        if (b) free_psurface(&b);
    }
};

// Point j of end curve e (0 first, 1 last) of a surface closed in kind.
double* close_end_point(gco_psurface* s, int32_t kind, int32_t e, int32_t j) {
    // Kind 1 walks along a row, four doubles per point, and kind 2 down a column, so the frame
    // code can treat both alike.
    if (kind == 1) return &s->rows[e == 0 ? 0 : s->nrows - 1][4 * j];
    return &s->rows[j][4 * (e == 0 ? 0 : s->ncols - 1)];
}

// The frame of one end curve, its points put into the plane. 0 or -1.
int close_end_frame(gco_psurface* s, int32_t kind, int32_t e, double frame[9]) {
    const int32_t n = kind == 1 ? s->ncols : s->nrows;
    double O[3], d1[3], e1[3], w[3], d2[3], e2[3], N[3];
    copy_vector3(close_end_point(s, kind, e, 0), O);
    // The curve is closed, so its last point gives no chord; the point halfway round does. With 9
    // points the chord goes to point 4 and the second direction comes from point 2.
    vector_between_points(close_end_point(s, kind, e, n / 2), O, d1);
    double length = std::sqrt(dot3(d1, d1));
    if (!(length >= kCloseTol)) {
        log_error("Error - close surface primitive boundary is degenerate\n");
        log_error("This construction is not supported\n");
        return -1;
    }
    for (int i = 0; i < 3; ++i) e1[i] = d1[i] / length;
    // Below four points n / 4 would be point 0 itself, so the point past the middle is taken. With
    // 3 points that is point 2, which coincides with point 0 on a closed curve; the perpendicular
    // part then vanishes and the curve is refused as linear.
    const int32_t quarter = n < 4 ? (n / 2 + 1 < n ? n / 2 + 1 : n - 1) : n / 4;
    vector_between_points(close_end_point(s, kind, e, quarter), O, w);
    const double along = dot3(w, e1);
    for (int i = 0; i < 3; ++i) d2[i] = w[i] - along * e1[i];
    length = std::sqrt(dot3(d2, d2));
    if (!(length >= kCloseTol)) {
        log_error("Error - close surface primitive boundary is linear\n");
        log_error("This construction is not supported\n");
        return -1;
    }
    for (int i = 0; i < 3; ++i) e2[i] = d2[i] / length;
    cross_product(e1, e2, N);
    // Each point is rebuilt from its two in-plane coordinates without the height h, so it moves by
    // no more than the tolerance and its weight stays. Points before a refused one have already
    // been moved.
    for (int32_t j = 0; j < n; ++j) {
        double* Q = close_end_point(s, kind, e, j);
        double r[3];
        vector_between_points(Q, O, r);
        const double a = dot3(r, e1), b = dot3(r, e2), h = dot3(r, N);
        if (!(std::fabs(h) <= kCloseTol)) {
            log_error("Error for close surface primitive - non planar boundary\n");
            return -1;
        }
        for (int i = 0; i < 3; ++i) Q[i] = O[i] + a * e1[i] + b * e2[i];
    }
    // Axes of the plane from the normal: V has no component along the axis
    // least along N, U = V x N.
    int32_t k = 0;
    // Ties keep the lower axis. For N = (0, 0, 1), k is 0, m 1 and r 2, so V = (0, 1, 0) and U =
    // (1, 0, 0). Leaving out the smallest component keeps V away from zero, since the other two
    // hold at least two thirds of the squared length of N.
    for (int32_t i = 1; i < 3; ++i)
        if (std::fabs(N[i]) < std::fabs(N[k])) k = i;
    const int32_t m = (k + 1) % 3, r = (k + 2) % 3;
    double V[3], U[3];
    V[k] = 0.0;
    V[m] = N[r];
    V[r] = -N[m];
    cross_product(V, N, U);
    for (int i = 0; i < 3; ++i) {
        frame[i] = s->origin[i] + O[i];
        frame[3 + i] = U[i];
        frame[6 + i] = V[i];
    }
    return 0;
}

// The model's header of slot id, or null.
entity_header* close_model_header(gco_data* model, int32_t id) {
    return (model && id >= 0) ? model[id].header : nullptr;
}

// The surface named by the record, to be worked on: the model's own when it
// is a usable NURBS psurface; for a B-spline or Bezier psurface a NURBS copy
// on its clamped knots in *copy (the same surface: these forms are evaluated
// on those knots), so that the model's surface keeps its form and points.
// Null after a message when the entity is no usable psurface.
gco_psurface* close_model_surface(gco_data* model, int32_t id, gco_psurface** copy) {
    const int type = slot_entity_type(model, id);
    if (type != GCO_PSURFACE) {
        log_error("Error - close primitive entity gco id %d is not a psurface (type %d)\n", id, type);
        return nullptr;
    }
    auto* s = static_cast<gco_psurface*>(model[id].entity);
    psurface_knot_view knots;
    // The tests stop at the first failure, so the knot view is filled before its knots are read.
    // All four values of a control point, weight included, must be finite.
    bool usable = (s->type == 'n' || s->type == 's' || s->type == 'z') &&
                  psurface_knot_view_init(s, false, &knots) == 0 && all_finite(s->origin, 3);
    for (int32_t r = 0; usable && r < s->nrows; ++r)
        for (int32_t c = 0; usable && c < s->ncols; ++c) usable = all_finite(&s->rows[r][4 * c], 4);
    if (usable)
        usable = all_finite(knots.u, knots.nu) && all_finite(knots.v, knots.nv) && knots.u[knots.nu - 1] > knots.u[0] &&
                 knots.v[knots.nv - 1] > knots.v[0];
    if (usable && s->type != 'n') {
        *copy =
            create_psurface(802, static_cast<int>(s->udegree), static_cast<int>(s->vdegree), static_cast<int>(s->ncols),
                            static_cast<int>(s->nrows), s->rows[0], s->spare, knots.u, knots.v, s->origin,
                            static_cast<int>(s->uniform_u), static_cast<int>(s->uniform_v),
                            static_cast<int>(s->rational), static_cast<int>(s->uclosed), static_cast<int>(s->vclosed),
                            static_cast<int>(s->iges_type), static_cast<int>(s->planar));
        usable = *copy != nullptr;
    }
    if (!usable) {
        log_error("Error - close primitive surface gco id %d is not a usable psurface\n", id);
        return nullptr;
    }
    // For type 'n' the model's own object goes back, so the later closure and plane adjustments
    // show in the model; otherwise they touch the copy, which the caller frees.
    return s->type == 'n' ? s : *copy;
}

// The faces of the split route (slots 1 to 8). 0 or -1.
int create_close_split_faces(const CloseHalves& h, int32_t k, const double frames[18], gco_data* block, int32_t count) {
    // The end at 0 has to be built first: it sets s, which becomes the dirn of both half faces.
    // The sense found at the other end is dropped.
    int32_t s = 1, unused = 0;
    gco_plane* plane = nullptr;
    gco_face* face = nullptr;
    const int32_t end0[2] = {11, 12}, end1[2] = {13, 14};
    int status = create_close_end_face(h.a, h.b, 0.0, k, frames, 0, 5, end0, &s, &plane, &face);
    if (!put_built_face(block, count, 5, status, GCO_PLANE, plane, face)) return -1;
    // With k 2 the end curves run in v, so the pair of end curve direction and direction across is
    // (v, u) instead of (u, v). Its handedness is opposite, and the sense changes sign with it.
    if (k == 2) s = -s;
    status = create_close_end_face(h.a, h.b, 1.0, k, frames + 9, 0, 7, end1, &unused, &plane, &face);
    if (!put_built_face(block, count, 7, status, GCO_PLANE, plane, face)) return -1;

    // Each row lists the edges on sides 0 to 3 of a half. For k 1 half a has end curve 11 on row
    // 0, the cut 10 on its last column, 13 on its last row and the seam 9 on column 0. Half b
    // starts at the cut and ends at the seam, so those two swap. For k 2 rows and columns change
    // roles.
    const int32_t edges_a[2][4] = {{11, 10, 13, 9}, {9, 13, 10, 11}};
    const int32_t edges_b[2][4] = {{12, 9, 14, 10}, {10, 14, 9, 12}};
    gco_psurface* copy = nullptr;
    status = create_full_psurface_face(h.a, edges_a[k - 1], 1, 0, s, &copy, &face);
    if (!put_built_face(block, count, 1, status, GCO_PSURFACE, copy, face)) return -1;
    status = create_full_psurface_face(h.b, edges_b[k - 1], 3, 0, s, &copy, &face);
    if (!put_built_face(block, count, 3, status, GCO_PSURFACE, copy, face)) return -1;
    return 0;
}

// Edges 9 to 14 on their iso curves 15 to 20. 0 or -1.
int create_close_split_edges(const CloseHalves& h, int32_t k, gco_data* block, int32_t count) {
    struct Row {
        bool half_b;
        int32_t direction;
        double t;
        int32_t face0, face1, start, end;
    };
    // The direction names the parameter held fixed: k gives the seam (0.0) and the cut (1.0), 3 -
    // k the end curves. Seam and cut are taken from half a alone, as half b shares them. Edge 11
    // runs from 21 to 22 and edge 12 back from 22 to 21, so together they close the end's loop.
    const Row rows[6] = {{false, k, 0.0, 2, 4, 21, 23},     {false, k, 1.0, 2, 4, 22, 24},
                         {false, 3 - k, 0.0, 2, 6, 21, 22}, {true, 3 - k, 0.0, 4, 6, 22, 21},
                         {false, 3 - k, 1.0, 2, 8, 23, 24}, {true, 3 - k, 1.0, 4, 8, 24, 23}};
    for (int32_t e = 0; e < 6; ++e) {
        const Row& r = rows[e];
        gco_pcurve* curve = nullptr;
        if (psurface_iso_curve(r.half_b ? h.b : h.a, r.direction, r.t, 1, &curve) != 0) {
            log_error("Close surface - iso evaluation error at %f\n", r.t);
            return -1;
        }
        if (put_block_object(block, count, 15 + e, GCO_PCURVE, curve) != 0) {
            free_pcurve(&curve);
            return -1;
        }
        if (put_block_edge(block, count, 9 + e, 15 + e, r.face0, r.face1, r.start, r.end) != 0) return -1;
    }
    return 0;
}

// Vertices 21 to 24 at the corners of half a. 0 or -1.
int create_close_split_vertices(const CloseHalves& h, int32_t k, gco_data* block, int32_t count) {
    const gco_psurface* a = h.a;
    // Degree p and n points store n + p - 1 knots, the last at index n + p - 2: a cubic with 7
    // points has 9 knots, the last at index 8.
    const double ua = a->uknots[0], ub = a->uknots[a->udegree + a->ncols - 2];
    const double va = a->vknots[0], vb = a->vknots[a->vdegree + a->nrows - 2];
    // Vertices 21 and 24 have the same parameters for both kinds. 22 (the cut at end 0) and 23
    // (the seam at end 1) trade places with k, which keeps them where the edge rows expect them.
    double uv[8] = {ua, va, 0, 0, 0, 0, ub, vb};
    if (k == 1) {
        uv[2] = ub, uv[3] = va, uv[4] = ua, uv[5] = vb;
    } else {
        uv[2] = ua, uv[3] = vb, uv[4] = ub, uv[5] = va;
    }
    double points[12];
    if (eval_psurface_points(a, 4, uv, points) != 0) {
        log_error("Error in evaluation of split surface vertices\n");
        return -1;
    }
    // These lists must agree with the start and end vertices of the edge rows: 21 and 23 lie on
    // the seam 9, 22 and 24 on the cut 10, and each also has both curves of its end.
    const int32_t edges[4][3] = {{9, 11, 12}, {10, 11, 12}, {9, 13, 14}, {10, 13, 14}};
    for (int32_t v = 0; v < 4; ++v)
        if (put_block_vertex(block, count, 21 + v, &points[3 * v], 3, edges[v]) != 0) return -1;
    return 0;
}

}  // namespace

int32_t close_surface_closure(gco_psurface* s, double tol) {
    const int32_t nr = s->nrows - 1, nc = s->ncols - 1;
    // Only x, y and z are compared, not the weight. The negated comparison makes a coordinate that
    // is not a number count as open.
    auto within = [tol](const double* p, const double* q) {
        for (int i = 0; i < 3; ++i)
            if (!(std::fabs(p[i] - q[i]) <= tol)) return false;
        return true;
    };
    bool closed = true;
    for (int32_t c = 0; c <= nc && closed; ++c) closed = within(&s->rows[0][4 * c], &s->rows[nr][4 * c]);
    // Copying waits until every column has passed, so a surface open in v keeps its last row
    // untouched. A surface closed both ways returns here as 2.
    if (closed) {
        for (int32_t c = 0; c <= nc; ++c)
            for (int i = 0; i < 3; ++i) s->rows[nr][4 * c + i] = s->rows[0][4 * c + i];
        return 2;
    }
    closed = true;
    for (int32_t r = 0; r <= nr && closed; ++r) closed = within(&s->rows[r][0], &s->rows[r][4 * nc]);
    if (closed) {
        for (int32_t r = 0; r <= nr; ++r)
            for (int i = 0; i < 3; ++i) s->rows[r][4 * nc + i] = s->rows[r][i];
        return 1;
    }
    return 0;
}

int close_end_plane_frames(gco_psurface* surface, int32_t kind, double frames[18]) {
    // The first end fills frames[0] to frames[8], the second the other nine. A failure at the
    // second leaves the first end's points already flattened.
    if (close_end_frame(surface, kind, 0, frames) != 0) return -1;
    return close_end_frame(surface, kind, 1, frames + 9);
}

int divide_close_surface(const gco_psurface* surface, int32_t kind, gco_psurface** a, gco_psurface** b) {
    const int32_t p = kind == 1 ? surface->udegree : surface->vdegree;
    const int32_t n = kind == 1 ? surface->ncols : surface->nrows;
    const double* t = kind == 1 ? surface->uknots : surface->vknots;
    const double mid = 0.5 * (t[0] + t[n + p - 2]);
    double split = mid;
    // Clamped knots repeat each end value p times, so the interior ones start at t[p] and t[n - 1]
    // is already the end. Take degree 3, 6 points and knots 0, 0, 0, 1, 3, 4, 4, 4 with middle 2:
    // t[3] and t[4] are both 1 away, the strict comparison keeps the earlier, and split is 1.
    if (n >= 2 * p) {
        split = t[p];
        for (int32_t i = p + 1; i <= n - 1; ++i)
            if (std::fabs(t[i] - mid) < std::fabs(split - mid)) split = t[i];
    }
    gco_psurface* source = const_cast<gco_psurface*>(surface);
    *a = copy_psurface(&source);
    *b = copy_psurface(&source);
    auto trim = kind == 1 ? trim_psurface_in_u_unclamped : trim_psurface_in_v_unclamped;
    // The null tests come before the trims that use the copies. When one cut fails both copies are
    // freed, so no single half goes back.
    if (!*a || !*b || trim(*a, t[0], split) != 0 || trim(*b, split, t[n - 1]) != 0) {
        log_error("Error - cannot divide surface for close primitive\n");
        if (*a) free_psurface(a);
        if (*b) free_psurface(b);
        return -1;
    }
    return 0;
}

int close_split_surface_to_brep(const gco_data& primitive, gco_psurface* surface, int32_t kind, gco_data** out,
                                int32_t* out_count) {
    // The frames come before the cut because finding them moves the end curves into their planes;
    // the halves are then copied from the adjusted net and inherit the flat ends.
    double frames[18];
    if (close_end_plane_frames(surface, kind, frames) != 0) return -1;
    CloseHalves h;
    // Two halves that are not cut would overlap: no solid is made of them.
    if (divide_close_surface(surface, kind, &h.a, &h.b) != 0) {
        log_error("Error - failure to split close primitive surface\n");
        return -1;
    }
    // One solid, 4 pairs of surface and face, 6 edges, 6 curves and 4 vertices: 1 + 8 + 6 + 6 + 4
    // = 25.
    const int32_t count = 25;
    gco_data* block = new_brep_entity_block(primitive, count);
    if (!block) return -1;
    const int32_t faces[4] = {2, 4, 6, 8};
    const bool made = put_block_solid(block, count, 0, 4, faces) == 0 &&
                      create_close_split_faces(h, kind, frames, block, count) == 0 &&
                      create_close_split_edges(h, kind, block, count) == 0 &&
                      create_close_split_vertices(h, kind, block, count) == 0;
    return hand_out_brep_block(made, block, count, out, out_count);
}

int close_primitive_to_brep(gco_data primitive, gco_data* model, gco_data** block, int32_t* count) {
    *count = 0;
    const auto* solid = static_cast<const psol*>(primitive.entity);
    const auto* record = solid ? static_cast<const pclos*>(solid->prim.record) : nullptr;
    if (!record || !model) {
        log_error("Error - close primitive has no parameter record\n");
        return -1;
    }
    const int32_t id = record->entity;
    // This stays -1 when no usable surface comes back, so that case also reaches the usage reset
    // below.
    int status = -1;
    gco_psurface* copy = nullptr;
    if (gco_psurface* surface = close_model_surface(model, id, &copy)) {
        // The closure tolerance follows the model's units: a scale of 25.4 gives 0.1 / 25.4, about
        // 0.0039.
        const double units = run_unit_scale();
        const int32_t kind = close_surface_closure(surface, 0.1 / units);
        status = kind > 0 ? close_split_surface_to_brep(primitive, surface, kind, block, count)
                          : close_whole_surface_to_brep(primitive, surface, block, count);
    }
    // The working copy is released on success too; the block does not refer to it, having copies
    // of its own.
    if (copy) free_psurface(&copy);
    if (status != 0) {
        *count = 0;
        // The header is looked up by id alone, so an entity of the wrong type is reset as well; a
        // negative id has no header and is passed over.
        if (entity_header* header = close_model_header(model, id)) {
            header->usage = 'n';
            log_info("Close surface gco id %d reset to normal\n", id);
        }
        return -1;
    }
    return 0;
}
