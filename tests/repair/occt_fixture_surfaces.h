// The fixture solids' face surfaces rebuilt as Open CASCADE surfaces, and the
// gap between the edge curves and their surfaces measured on those: the
// independent check of the tests that solve fixture solids cluster by
// cluster. Planes; psurfaces as B-spline surfaces; surfaces of revolution of
// a two-point line (lengthened by a tenth at each end, so that an edge point
// just past the generator's end is measured to the surface and not to its
// boundary) or of a circular arc (its whole circle, for the same reason).
#ifndef KW_TESTS_REPAIR_OCCT_FIXTURE_SURFACES_H
#define KW_TESTS_REPAIR_OCCT_FIXTURE_SURFACES_H

#include <GC_MakeSegment.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <set>
#include <vector>

#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "math/bspline_basis.h"
#include "repair/constraints/srev_solver_support.h"
#include "repair/gap_rows.h"

namespace occt_fixture {

// One direction of a psurface as Open CASCADE knots and multiplicities:
// the stored knots (implied ones for the forms without) with each end once
// more.
inline void psurface_knots(const gco_psurface* s, int direction, std::vector<double>& values, std::vector<int>& mults) {
    const int32_t p = direction == 1 ? s->udegree : s->vdegree;
    const int32_t n = direction == 1 ? s->ncols : s->nrows;
    std::vector<double> k(static_cast<size_t>(n + p - 1));
    const double* stored = direction == 1 ? s->uknots : s->vknots;
    if (stored)
        k.assign(stored, stored + k.size());
    else
        make_clamped_knots(p, static_cast<int32_t>(k.size()), k.data());
    values.clear();
    mults.clear();
    for (double x : k) {
        if (!values.empty() && std::fabs(x - values.back()) < 1e-12) {
            ++mults.back();
        } else {
            values.push_back(x);
            mults.push_back(1);
        }
    }
    ++mults.front();
    ++mults.back();
}

inline Handle(Geom_Surface) bspline_surface(const gco_psurface* s) {
    TColgp_Array2OfPnt poles(1, s->ncols, 1, s->nrows);
    TColStd_Array2OfReal weights(1, s->ncols, 1, s->nrows);
    for (int r = 0; r < s->nrows; ++r)
        for (int c = 0; c < s->ncols; ++c) {
            const double* P = s->rows[r] + 4 * c;
            poles.SetValue(c + 1, r + 1, gp_Pnt(P[0] + s->origin[0], P[1] + s->origin[1], P[2] + s->origin[2]));
            weights.SetValue(c + 1, r + 1, s->rational > 0 ? P[3] : 1.0);
        }
    std::vector<double> uk, vk;
    std::vector<int> um, vm;
    psurface_knots(s, 1, uk, um);
    psurface_knots(s, 2, vk, vm);
    TColStd_Array1OfReal U(1, static_cast<int>(uk.size())), V(1, static_cast<int>(vk.size()));
    TColStd_Array1OfInteger UM(1, static_cast<int>(um.size())), VM(1, static_cast<int>(vm.size()));
    for (size_t i = 0; i < uk.size(); ++i) {
        U.SetValue(static_cast<int>(i) + 1, uk[i]);
        UM.SetValue(static_cast<int>(i) + 1, um[i]);
    }
    for (size_t i = 0; i < vk.size(); ++i) {
        V.SetValue(static_cast<int>(i) + 1, vk[i]);
        VM.SetValue(static_cast<int>(i) + 1, vm[i]);
    }
    return new Geom_BSplineSurface(poles, weights, U, V, UM, VM, s->udegree, s->vdegree);
}

// A surface of revolution of a two-point line or a circular arc; null for
// another generator.
inline Handle(Geom_Surface) revolution_surface(const gco_srevolution* s) {
    if (!s->generator) return Handle(Geom_Surface)();
    const double* A = s->axis->sections[0].points;
    const gp_Ax1 axis(gp_Pnt(A[0], A[1], A[2]), gp_Dir(A[3] - A[0], A[4] - A[1], A[5] - A[2]));
    Handle(Geom_Curve) generator;
    if (s->generator->kind == GCO_STRING) {
        const double* G = static_cast<const gco_string*>(s->generator->object)->sections[0].points;
        const double d[3] = {0.1 * (G[3] - G[0]), 0.1 * (G[4] - G[1]), 0.1 * (G[5] - G[2])};
        generator = GC_MakeSegment(gp_Pnt(G[0] - d[0], G[1] - d[1], G[2] - d[2]),
                                   gp_Pnt(G[3] + d[0], G[4] + d[1], G[5] + d[2]))
                        .Value();
    } else if (s->generator->kind == GCO_CONIC) {
        const gco_conic* c = static_cast<const gco_conic*>(s->generator->object);
        // The circle runs from X towards Y: its normal is X x Y.
        double C[3], X[3], Y[3];
        srev_support::conic_centre(c, C);
        srev_support::conic_axis(c, 0, X);
        srev_support::conic_axis(c, 1, Y);
        const double Z[3] = {X[1] * Y[2] - X[2] * Y[1], X[2] * Y[0] - X[0] * Y[2], X[0] * Y[1] - X[1] * Y[0]};
        Handle(Geom_Circle) circle =
            new Geom_Circle(gp_Ax2(gp_Pnt(C[0], C[1], C[2]), gp_Dir(Z[0], Z[1], Z[2]), gp_Dir(X[0], X[1], X[2])),
                            c->hmajor);
        generator = circle;
    } else {
        return Handle(Geom_Surface)();
    }
    return new Geom_SurfaceOfRevolution(generator, axis);
}

// The face surface of slot id as an Open CASCADE surface; null for the kinds
// above it cannot rebuild.
inline Handle(Geom_Surface) face_surface(const gco_block& b, int32_t id) {
    const int32_t type = slot_entity_type(b.gco_data, id);
    if (type == GCO_PLANE) {
        const gco_plane* p = static_cast<const gco_plane*>(b.gco_data[id].entity);
        const gp_Dir n(p->uvec[1] * p->vvec[2] - p->uvec[2] * p->vvec[1], p->uvec[2] * p->vvec[0] - p->uvec[0] * p->vvec[2],
                       p->uvec[0] * p->vvec[1] - p->uvec[1] * p->vvec[0]);
        return new Geom_Plane(gp_Pln(gp_Pnt(p->org[0], p->org[1], p->org[2]), n));
    }
    if (type == GCO_PSURFACE) return bspline_surface(static_cast<const gco_psurface*>(b.gco_data[id].entity));
    if (type == GCO_SREVOLUTION) return revolution_surface(static_cast<const gco_srevolution*>(b.gco_data[id].entity));
    return Handle(Geom_Surface)();
}

// The largest distance of edge `edge`'s curve, sampled `samples` times
// evenly over its range (both ends included), from surface `surface`,
// projected with Open CASCADE; -1 when the edge is missing, the surface cannot
// be rebuilt or a point not evaluated or projected.
inline double edge_surface_gap(const gco_block& b, int32_t edge, int32_t surface, int samples) {
    const Handle(Geom_Surface) s = face_surface(b, surface);
    const gco_edge* e = slot_object<gco_edge>(b.gco_data, edge, GCO_EDGE);
    if (s.IsNull() || !e) return -1;
    double worst = 0;
    for (int i = 0; i < samples; ++i) {
        const double t = i / (samples - 1.0);
        double p[3];
        if (eval_gco_curve(b.gco_data, e->curvid, 1, &t, 1, p) != 0) return -1;
        GeomAPI_ProjectPointOnSurf projection(gp_Pnt(p[0], p[1], p[2]), s);
        if (projection.NbPoints() == 0) return -1;
        worst = std::fmax(worst, projection.LowerDistance());
    }
    return worst;
}

// The largest distance of the edge curves' samples (11 per edge) from both
// their surfaces, projected with Open CASCADE: every edge of the tables, or
// only those in `edges` when it is given; -1 when a surface cannot be rebuilt
// or a point not evaluated or projected.
inline double largest_edge_gap(const gco_block& b, const gap_tables& tables, const std::set<int32_t>* edges = nullptr) {
    double worst = 0;
    for (int32_t k = 0; k < tables.edge_count; ++k) {
        const edge_gap_row& r = tables.edges[k];
        if (edges && !edges->count(r.edge)) continue;
        for (const int32_t sid : {r.surface_a, r.surface_b}) {
            if (sid < 0) continue;
            const double gap = edge_surface_gap(b, r.edge, sid, 11);
            if (gap < 0) return -1;
            worst = std::fmax(worst, gap);
        }
    }
    return worst;
}

}  // namespace occt_fixture

#endif
