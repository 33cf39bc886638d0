// Face builders of the offset converter (primitives/offset_faces.h).
#include "primitives/offset_faces.h"

#include <vector>

#include "base/message_log.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/psurface_knots.h"
#include "geometry/ruled_surface.h"
#include "geometry/uv_boundary_curves.h"
#include "primitives/face_builders.h"

namespace {

// Stored knots of one Bezier span of degree m over 0 .. 1.
std::vector<double> unit_bezier_knots(int32_t m) {
    std::vector<double> knots(2 * m, 0.0);
    for (int32_t k = m; k < 2 * m; ++k) knots[k] = 1.0;
    return knots;
}

// Control point at row-major index k of the net.
const double* net_point(const gco_psurface* s, int32_t k) { return &s->rows[k / s->ncols][4 * (k % s->ncols)]; }

bool index_in_net(const gco_psurface* s, int32_t first, int32_t stride, int32_t n) {
    const int64_t size = static_cast<int64_t>(s->ncols) * s->nrows;
    const int64_t last = first + static_cast<int64_t>(stride) * (n - 1);
    return first >= 0 && stride > 0 && n > 0 && first < size && last < size;
}

// The face of four edges round the parameter rectangle 0 .. umax by 0 .. 1.
int rectangle_face(gco_psurface* made, double umax, int32_t dirn, int32_t solid, int32_t surfid, const int32_t ids[4],
                   gco_psurface** out_surface, gco_face** out_face) {
    if (!made) return -1;
    gco_pcurve* curves[4] = {make_uv_segment(0.0, 0.0, umax, 0.0, 0), make_uv_segment(umax, 0.0, umax, 1.0, 0),
                             make_uv_segment(umax, 1.0, 0.0, 1.0, 0), make_uv_segment(0.0, 1.0, 0.0, 0.0, 0)};
    const int32_t senses[4] = {1, 1, -1, -1}, nedges[1] = {4};
    gco_face* face = make_builder_face(solid, surfid, dirn, 1, nedges, ids, senses, curves);
    if (!face) {
        free_psurface(&made);
        return -1;
    }
    *out_surface = made;
    *out_face = face;
    return 0;
}

// Two rows of n points: a's points from first by stride, then b's.
int side_face(const gco_psurface* a, const gco_psurface* b, int32_t first, int32_t stride, int32_t degree, int32_t dirn,
              int32_t solid, int32_t surfid, const int32_t ids[4], gco_psurface** out_surface, gco_face** out_face) {
    const int32_t n = degree + 1;
    if (!psurface_net_ok(a) || !psurface_net_ok(b) || a->ncols != b->ncols || a->nrows != b->nrows ||
        !index_in_net(a, first, stride, n))
        return -1;
    const double* p0 = net_point(a, first);
    const double origin[3] = {p0[0] + a->origin[0], p0[1] + a->origin[1], p0[2] + a->origin[2]};
    std::vector<double> net(8 * n);
    for (int32_t row = 0; row < 2; ++row) {
        const gco_psurface* s = row == 0 ? a : b;
        for (int32_t k = 0; k < n; ++k) {
            const double* p = net_point(s, first + k * stride);
            double* pole = &net[4 * (row * n + k)];
            for (int i = 0; i < 3; ++i) pole[i] = p[i] + s->origin[i] - origin[i];
            pole[3] = p[3];
        }
    }
    const std::vector<double> uknots = unit_bezier_knots(degree), vknots = unit_bezier_knots(1);
    gco_psurface* made = create_psurface(802, degree, 1, n, 2, net.data(), 0.0, uknots.data(), vknots.data(), origin,
                                         a->uniform_u, a->uniform_v, a->rational, 0, 0, a->iges_type, a->planar);
    return rectangle_face(made, 1.0, dirn, solid, surfid, ids, out_surface, out_face);
}

}  // namespace

int create_offset_patch_face(const gco_psurface* surface, int32_t i, int32_t j, int32_t dirn, int32_t solid,
                             int32_t surfid, const int32_t ids[4], gco_psurface** out_surface, gco_face** out_face) {
    if (!psurface_net_ok(surface)) return -1;
    const int32_t p = surface->udegree, q = surface->vdegree;
    if (i < 0 || j < 0 || (i + 1) * p >= surface->ncols || (j + 1) * q >= surface->nrows) return -1;
    std::vector<double> net(4 * static_cast<size_t>(p + 1) * (q + 1));
    for (int32_t r = 0; r <= q; ++r)
        for (int32_t c = 0; c <= p; ++c)
            for (int k = 0; k < 4; ++k) net[4 * (r * (p + 1) + c) + k] = surface->rows[j * q + r][4 * (i * p + c) + k];
    const std::vector<double> uknots = unit_bezier_knots(p), vknots = unit_bezier_knots(q);
    gco_psurface* made = create_psurface(802, p, q, p + 1, q + 1, net.data(), 0.0, uknots.data(), vknots.data(),
                                         surface->origin, surface->uniform_u, surface->uniform_v, surface->rational, 0,
                                         0, surface->iges_type, surface->planar);
    return rectangle_face(made, 1.0, dirn, solid, surfid, ids, out_surface, out_face);
}

gco_pcurve* create_offset_patch_pcurve(const gco_psurface* surface, int32_t first, int32_t stride, int32_t m) {
    if (!psurface_net_ok(surface) || m < 1 || !index_in_net(surface, first, stride, m + 1)) return nullptr;
    const double* p0 = net_point(surface, first);
    const double origin[3] = {p0[0] + surface->origin[0], p0[1] + surface->origin[1], p0[2] + surface->origin[2]};
    std::vector<double> poles(4 * (m + 1));
    for (int32_t k = 0; k <= m; ++k) {
        const double* p = net_point(surface, first + k * stride);
        for (int i = 0; i < 3; ++i) poles[4 * k + i] = p[i] + surface->origin[i] - origin[i];
        poles[4 * k + 3] = p[3];
    }
    const std::vector<double> knots = unit_bezier_knots(m);
    const double extents[2] = {0.0, 1.0};
    return create_pcurve(702, m, m + 1, poles.data(), knots.data(), origin, 0, extents, 0, 0, 0, 0, 0);
}

int create_offset_side_face_column(const gco_psurface* a, const gco_psurface* b, int32_t first, int32_t dirn,
                                   int32_t solid, int32_t surfid, const int32_t ids[4], gco_psurface** out_surface,
                                   gco_face** out_face) {
    if (!psurface_net_ok(a)) return -1;
    return side_face(a, b, first, a->ncols, a->vdegree, dirn, solid, surfid, ids, out_surface, out_face);
}

int create_offset_side_face_row(const gco_psurface* a, const gco_psurface* b, int32_t first, int32_t dirn,
                                int32_t solid, int32_t surfid, const int32_t ids[4], gco_psurface** out_surface,
                                gco_face** out_face) {
    if (!psurface_net_ok(a)) return -1;
    return side_face(a, b, first, 1, a->udegree, dirn, solid, surfid, ids, out_surface, out_face);
}

int create_offset_face_ruled_side(const gco_pcurve* curve1, const gco_pcurve* curve2, const int32_t ids[4],
                                  int32_t solid, int32_t surfid, gco_psurface** out_surface, gco_face** out_face) {
    if (!curve1 || !curve2) return -1;
    if (curve1->degree != curve2->degree) {
        log_error("Error in offset face solid curves - non-equal degree\n");
        return -1;
    }
    // The join may change the curves it is given: it works on copies.
    gco_pcurve* held1 = const_cast<gco_pcurve*>(curve1);
    gco_pcurve* held2 = const_cast<gco_pcurve*>(curve2);
    gco_pcurve* c1 = copy_pcurve(&held1);
    gco_pcurve* c2 = copy_pcurve(&held2);
    gco_psurface* ruled = nullptr;
    const int code = c1 && c2 ? ruled_to_psurface(c1, c2, &ruled) : RULED_NO_SURFACE;
    if (c1) free_pcurve(&c1);
    if (c2) free_pcurve(&c2);
    if (code != 0 || !ruled) {
        if (code == RULED_DEGREE_FAILED)
            log_error("Error in offset face solid curves - non-equal degree\n");
        else if (code == RULED_KNOTS_FAILED)
            log_error("Error in rationalisation of offset face solid curve knot vectors\n");
        else if (code == RULED_INSERT_FAILED || code == RULED_COUNT_MISMATCH)
            log_error("Error in rationalisation of offset face solid curve pole points\n");
        else
            log_error("Error in creation of offset face solid ruled surface definition\n");
        return -1;
    }
    const double umax = ruled->uknots ? ruled->uknots[ruled->udegree + ruled->ncols - 2] : 1.0;
    return rectangle_face(ruled, umax, 1, solid, surfid, ids, out_surface, out_face);
}
