// Face closure check (see the header).
#include "jt/face_closure.h"

#include <algorithm>
#include <cmath>

#include "base/message_log.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_eval.h"

namespace {

double squared(const double* a, const double* b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// The first or last control point of a (u, v) curve plus its origin.
bool uv_end(const gco_pcurve* c, bool last, double uv[2]) {
    if (!c || !c->points || c->npoints < 1) return false;
    const double* p = c->points + 4 * (last ? c->npoints - 1 : 0);
    uv[0] = p[0] + c->origin[0];
    uv[1] = p[1] + c->origin[1];
    return std::isfinite(uv[0]) && std::isfinite(uv[1]);
}

const gco_edge* edge_at(gco_block* block, int id) { return live_block_object<const gco_edge>(block, id, GCO_EDGE); }

}  // namespace

int check_face_closure(gco_block* block, int face_id, double tol) {
    const auto* face = live_block_object<const gco_face>(block, face_id, GCO_FACE);
    if (!face) return -1;
    if (!face->nedges || !face->edgeptr || !face->direction || !face->curvelist) return -1;
    const double tol2 = tol * tol;
    const int surf = face->surfid;
    int result = 0;
    int start = 0;
    for (int d = 0; d < face->ndom; start += std::max(face->nedges[d], 0), d++) {
        const int n = face->nedges[d];
        if (n < 1) continue;
        // Walk from the first ordinary edge; the previous edge is the last
        // ordinary one of the loop.
        int prev = -1;
        for (int k = n - 1; k >= 0; k--)
            if (face->edgeptr[start + k] >= 1) {
                prev = start + k;
                break;
            }
        if (prev < 0) continue;
        for (int k = 0; k < n; k++) {
            const int cur = start + k;
            if (face->edgeptr[cur] < 1) continue;
            const gco_edge* f = edge_at(block, face->edgeptr[prev]);
            const gco_edge* e = edge_at(block, face->edgeptr[cur]);
            if (!f || !e) {
                log_error("Error in curve %d evaluation", f ? face->edgeptr[cur] : face->edgeptr[prev]);
                return -1;
            }
            // 1. The (u, v) curve ends on the surface.
            double uv[4], sp[6];
            if (!uv_end(face->curvelist[prev], true, uv) || !uv_end(face->curvelist[cur], false, uv + 2) ||
                eval_gco_surface(block->gco_data, surf, 2, uv, sp) != 0) {
                log_error("Error in surface %d evaluation", surf);
                return -1;
            }
            if (squared(sp, sp + 3) > tol2) {
                log_error("Error on face %d between uv curves %d & %d = %f\n", face_id, prev, cur,
                          std::sqrt(squared(sp, sp + 3)));
                result = -1;
            }
            // 2. The 3D curve ends along the loop.
            const int a = f->curvid, dcurve = e->curvid;
            const double ta = face->direction[prev] > 0 ? 1.0 : 0.0;
            const double td = face->direction[cur] > 0 ? 0.0 : 1.0;
            double pa[3], pd[3];
            if (eval_gco_curve(block->gco_data, a, 1, &ta, 1, pa) != 0) {
                log_error("Error in curve %d evaluation", a);
                return -1;
            }
            if (eval_gco_curve(block->gco_data, dcurve, 1, &td, 1, pd) != 0) {
                log_error("Error in curve %d evaluation", dcurve);
                return -1;
            }
            if (squared(pa, pd) > tol2) {
                log_error("Error on face %d between curves %d & %d = %f\n", face_id, a, dcurve,
                          std::sqrt(squared(pa, pd)));
                result = -1;
            }
            // 3. The shared vertex against both curves.
            const int vid = face->direction[prev] > 0 ? f->vertid[1] : f->vertid[0];
            if (live_type(block->gco_data, block->num_ents, vid) != GCO_VERTEX) {
                log_error("Error in curve %d normal calculation", a);
                return -1;
            }
            const double* v = static_cast<const gco_vertex*>(block->gco_data[vid].entity)->org;
            double foot_a[3], foot_d[3], param = 0, dist_a = 0, dist_d = 0;
            if (project_point_to_gco_curve(block->gco_data, a, v, foot_a, &param, &dist_a) != 0) {
                log_error("Error in curve %d normal calculation", a);
                return -1;
            }
            if (project_point_to_gco_curve(block->gco_data, dcurve, v, foot_d, &param, &dist_d) != 0) {
                log_error("Error in curve %d normal calculation", dcurve);
                return -1;
            }
            if (dist_a > tol) {
                log_error("Error on face %d between vertex %d & curve %d = %f\n", face_id, vid, a, dist_a);
                result = -1;
            }
            if (dist_d > tol) {
                log_error("Error on face %d between vertex %d & curve %d = %f\n", face_id, vid, dcurve, dist_d);
                result = -1;
            }
            // 4. Curve ends against the vertex's feet (both lines name A).
            if (squared(pd, foot_d) > tol2) {
                log_error("Error on face %d between curve %d end and vertex %d normal = %f\n", face_id, a, vid,
                          std::sqrt(squared(pd, foot_d)));
                result = -1;
            }
            if (squared(pa, foot_a) > tol2) {
                log_error("Error on face %d between curve %d end and vertex %d normal = %f\n", face_id, a, vid,
                          std::sqrt(squared(pa, foot_a)));
                result = -1;
            }
            // 5. Curve ends against the (u, v) curve ends on the surface.
            if (squared(pd, sp + 3) > tol2) {
                log_error("Error on face %d between curve %d end and uv curve end = %f\n", face_id, dcurve,
                          std::sqrt(squared(pd, sp + 3)));
                result = -1;
            }
            if (squared(pa, sp) > tol2) {
                log_error("Error on face %d between curve %d end and uv curve end = %f\n", face_id, a,
                          std::sqrt(squared(pa, sp)));
                result = -1;
            }
            prev = cur;
        }
    }
    return result;
}
