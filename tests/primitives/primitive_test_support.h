// Test support of the primitive converters: primitive solids made in code in a
// model block, the B-rep entity block a converter returns held and released,
// a progress file of the test's own, and independent checks of a block (every
// stored id inside the block and reached from the solid, the solid's links,
// the volume its faces enclose).
#ifndef KW_TESTS_PRIMITIVES_PRIMITIVE_TEST_SUPPORT_H
#define KW_TESTS_PRIMITIVES_PRIMITIVE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "facet/facet_log_fixture.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_to_brep.h"
#include "support/brep_test_solids.h"

// A model block of primitive solids; slot 0 holds a point so that no
// primitive has id 0.
struct PrimitiveModel {
    gco_block block = make_test_block(16);

    PrimitiveModel() { append_test_entity(&block, GCO_POINT, nullptr, 'n'); }
    ~PrimitiveModel() { free_gco_block(&block); }
    PrimitiveModel(const PrimitiveModel&) = delete;
    PrimitiveModel& operator=(const PrimitiveModel&) = delete;

    // A psol of the subtype holding record (may be null); its id.
    int32_t add_psol(int subtype, void* record) {
        psol* solid = create_psol(2600, subtype);
        solid->prim.record = record;
        return append_test_entity(&block, GCO_PSOL, solid, 'n');
    }
    // A box from corner along d1, d2, d3 by the three lengths.
    int32_t add_box(const double corner[3], const double d1[3], const double d2[3], const double d3[3],
                    const double lengths[3]) {
        feature_info* info = create_feature_info(0);
        const char* texts[3] = {"1", "1", "1"};
        ppipd* record = create_ppipd(2600, info, corner, d1, d2, d3, lengths, texts, 0.0, "0.0");
        free_feature_info(&info);
        return add_psol(PSOL_BOX, record);
    }
    // The unit cube along x, y, z with a corner at the origin.
    int32_t add_unit_cube() {
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, l[3] = {1, 1, 1};
        return add_box(o, x, y, z, l);
    }
    // A sphere, cylinder, cone or torus on a prot record.
    int32_t add_rotation(int subtype, const double p1[3], const double p2[3], double value1, double value2) {
        feature_info* info = create_feature_info(0);
        prot* record = create_prot(2600, info, p1, p2, value1, "v1", value2, "v2", 1.0, "v3");
        free_feature_info(&info);
        return add_psol(subtype, record);
    }
    prot* rotation(int32_t id) {
        return static_cast<prot*>(static_cast<psol*>(block.gco_data[id].entity)->prim.record);
    }
    ppipd* box(int32_t id) { return static_cast<ppipd*>(static_cast<psol*>(block.gco_data[id].entity)->prim.record); }
};

// A B-rep entity block received from a converter, released at the end.
struct OwnedBlock {
    gco_data* slots = nullptr;
    int32_t count = 0;

    OwnedBlock() = default;
    ~OwnedBlock() { free_brep_entity_block(&slots, count); }
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;

    // The block seen as a gco_block, for the library's block-wide checks.
    gco_block view() const { return gco_block{slots, count, count, 0xffffffffu}; }
    int type(int32_t id) const { return slot_entity_type(slots, id); }
    template <typename T>
    T* at(int32_t id) const {
        return static_cast<T*>(slots[id].entity);
    }
};

// The block of primitive id of the model through the dispatcher; its status.
inline int to_brep(PrimitiveModel& model, int32_t id, OwnedBlock& b) {
    return primitive_to_brep(model.block.gco_data, id, &b.slots, &b.count);
}

// Errors and debug messages go to a progress file of the test's own.
class PrimitiveLogTest : public FacetLogTest {
protected:
    void SetUp() override {
        FacetLogTest::SetUp();
        run_options.debug = 1;
    }
};

// Every id stored in the block's objects lies in 0 .. count - 1, and following
// them from the solid in slot 0 reaches every slot.
inline void expect_closed_numbering(const OwnedBlock& b) {
    std::set<int32_t> reached{0};
    std::vector<int32_t> todo{0};
    auto follow = [&](int32_t id) {
        EXPECT_GE(id, 0);
        EXPECT_LT(id, b.count);
        if (id >= 0 && id < b.count && reached.insert(id).second) todo.push_back(id);
    };
    while (!todo.empty()) {
        const int32_t id = todo.back();
        todo.pop_back();
        switch (b.type(id)) {
            case GCO_BREP: {
                const auto* s = b.at<gco_brep>(id);
                for (int32_t k = 0; k < s->nfaces[0]; ++k) follow(s->faceid[k]);
                break;
            }
            case GCO_FACE: {
                const auto* f = b.at<gco_face>(id);
                follow(f->solid);
                follow(f->surfid);
                int32_t uses = 0;
                for (int32_t d = 0; d < f->ndom; ++d) uses += f->nedges[d];
                for (int32_t k = 0; k < uses; ++k)
                    if (f->edgeptr[k] != 0) follow(std::abs(f->edgeptr[k]));
                break;
            }
            case GCO_EDGE: {
                const auto* e = b.at<gco_edge>(id);
                follow(e->curvid);
                for (int32_t k = 0; k < e->nface; ++k) follow(e->faceid[k]);
                follow(e->vertid[0]);
                follow(e->vertid[1]);
                break;
            }
            case GCO_VERTEX: {
                const auto* v = b.at<gco_vertex>(id);
                follow(v->solid);
                for (int32_t k = 0; k < v->ncurves; ++k) follow(v->edgelist[k]);
                break;
            }
            default: break;
        }
    }
    EXPECT_EQ(static_cast<int32_t>(reached.size()), b.count);
}

// The volume that the solid's faces on surfaces of revolution enclose, by the
// divergence theorem (one third of the integral of P . n over the faces) with
// Gauss-Legendre quadrature over each face's (u, v) rectangle, the box of its
// (u, v) curves' poles. Faces on other surfaces are left out.
inline double revolution_faces_volume(const OwnedBlock& b) {
    static const double node[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                                   -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                                   0.7966664774136267,  0.9602898564975363};
    static const double weight[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066553962838,
                                     0.3626837833783620, 0.3626837833783620, 0.3137066553962838,
                                     0.2223810344533745, 0.1012285362903763};
    const auto* solid = b.at<gco_brep>(0);
    double volume = 0.0;
    for (int32_t k = 0; k < solid->nfaces[0]; ++k) {
        const auto* face = b.at<gco_face>(solid->faceid[k]);
        if (b.type(face->surfid) != GCO_SREVOLUTION) continue;
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (int32_t u = 0; u < face->nedges[0]; ++u) {
            const gco_pcurve* c = face->curvelist[u];
            for (int32_t p = 0; p < c->npoints; ++p)
                for (int i = 0; i < 2; ++i) {
                    lo[i] = std::min(lo[i], c->points[4 * p + i] + c->origin[i]);
                    hi[i] = std::max(hi[i], c->points[4 * p + i] + c->origin[i]);
                }
        }
        // Eight sub-intervals of eight nodes each way.
        const int pieces = 8;
        for (int pu = 0; pu < pieces; ++pu)
            for (int pv = 0; pv < pieces; ++pv)
                for (int i = 0; i < 8; ++i)
                    for (int j = 0; j < 8; ++j) {
                        const double du = (hi[0] - lo[0]) / pieces, dv = (hi[1] - lo[1]) / pieces;
                        const double uv[2] = {lo[0] + du * (pu + 0.5 + 0.5 * node[i]),
                                              lo[1] + dv * (pv + 0.5 + 0.5 * node[j])};
                        double d[9];
                        if (eval_gco_surface_derivs(b.slots, face->surfid, 1, uv, d) != 0) return NAN;
                        const double n[3] = {d[4] * d[8] - d[5] * d[7], d[5] * d[6] - d[3] * d[8],
                                             d[3] * d[7] - d[4] * d[6]};
                        const double pn = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
                        volume += face->dirn * pn * weight[i] * weight[j] * 0.25 * du * dv / 3.0;
                    }
    }
    return volume;
}

// Each face's edge uses start, on the face's surface, at the start vertex of
// the use, and each edge's curve runs from its first vertex to its second:
// the loops close in space. tol is relative to scale.
inline void expect_loops_meet_vertices(const OwnedBlock& b, double scale) {
    const double tol = 1e-9 * scale;
    const auto* solid = b.at<gco_brep>(0);
    for (int32_t k = 0; k < solid->nfaces[0]; ++k) {
        const auto* face = b.at<gco_face>(solid->faceid[k]);
        for (int32_t u = 0; u < face->nedges[0]; ++u) {
            if (face->edgeptr[u] <= 0) continue;
            const auto* edge = b.at<gco_edge>(face->edgeptr[u]);
            const int32_t start = face->direction[u] > 0 ? edge->vertid[0] : edge->vertid[1];
            const double* at = b.at<gco_vertex>(start)->org;
            const gco_pcurve* uv = face->curvelist[u];
            double p[3], s[3];
            ASSERT_EQ(eval_pcurve(uv, 1, &uv->extents[0], 0, p), 0);
            ASSERT_EQ(eval_gco_surface(b.slots, face->surfid, 1, p, s), 0);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(s[i], at[i], tol) << "face " << solid->faceid[k] << " use " << u;
        }
    }
    for (int32_t id = 1; id < b.count; ++id) {
        if (b.type(id) != GCO_EDGE) continue;
        const auto* edge = b.at<gco_edge>(id);
        double ends[6];
        ASSERT_EQ(gco_curve_end_points(b.slots, edge->curvid, ends), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(ends[i], b.at<gco_vertex>(edge->vertid[0])->org[i], tol) << "edge " << id;
            EXPECT_NEAR(ends[3 + i], b.at<gco_vertex>(edge->vertid[1])->org[i], tol) << "edge " << id;
        }
    }
}

// Links, numbering, senses and loops of a block made from a valid primitive.
inline void expect_sound_block(const OwnedBlock& b, double scale) {
    gco_block view = b.view();
    EXPECT_EQ(check_brep_solid(&view, 0), 0);
    expect_closed_numbering(b);
    for (int32_t id = 1; id < b.count; ++id)
        if (b.type(id) == GCO_EDGE) {
            EXPECT_EQ(edge_use_sense_sum(&view, id), 0) << id;
        }
    expect_loops_meet_vertices(b, scale);
}

#endif
