// Face from a bare surface: for each kind of surface the new open solid passes
// the link check, its loop closes, and the (u, v) boundary curves and the 3D
// edges agree on the surface; poles become entries without an edge and the
// seams of closed surfaces one edge used twice.
#include "facet/face_from_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/brep_link_check.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "support/block_references.h"
#include "support/brep_test_solids.h"
#include "support/test_constants.h"

namespace {


// A block holding one bare surface at id 0 (he_id 77, layer 5).
struct BareSurface {
    gco_block block;
    explicit BareSurface(int type, void* surface) {
        block = make_test_block(32);
        block.num_ents = 1;
        block.gco_data[0].he_id = 77;
        block.gco_data[0].tg_id = 0;
        block.gco_data[0].header = create_entity_header(600, type, 5, 'm', 'y', 'y', 'n');
        block.gco_data[0].entity = surface;
    }
    ~BareSurface() { free_gco_block(&block); }
};

// The (u, v) point of a face's boundary curve at fraction t.
void uv_at(const gco_pcurve* c, double t, double uv[2]) {
    double p[3];
    ASSERT_EQ(eval_pcurve(c, 1, &t, 1, p), 0);
    uv[0] = p[0];
    uv[1] = p[1];
}

// Every edge of the face lies on the surface along its boundary curve: the
// surface points of the (u, v) curve lie on the edge's 3D curve, and the use's
// ends are its vertices. Every loop closes in (u, v).
void expect_face_agrees(const gco_block& b, int32_t solid) {
    ASSERT_EQ(check_brep_solid(&b, solid), 0);
    for (const std::string& line : check_block_references(b)) ADD_FAILURE() << line;
    const gco_brep* s = object<gco_brep>(b, solid);
    const int32_t face_id = s->faceid[0];
    const gco_face* f = object<gco_face>(b, face_id);
    ASSERT_EQ(f->ndom, 1);
    ASSERT_EQ(f->nedges[0], 4);
    for (int k = 0; k < 4; ++k) {
        const gco_pcurve* c = f->curvelist[k];
        ASSERT_NE(c, nullptr);
        double end[2], start[2];
        uv_at(c, 1.0, end);
        uv_at(f->curvelist[(k + 1) % 4], 0.0, start);
        EXPECT_NEAR(end[0], start[0], 1e-12);
        EXPECT_NEAR(end[1], start[1], 1e-12);
        const int32_t e = f->edgeptr[k];
        if (e <= 0) continue;
        const gco_edge* edge = object<gco_edge>(b, e);
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            double uv[2], p[3], foot[3], param = 0, distance = 1;
            uv_at(c, t, uv);
            ASSERT_EQ(eval_gco_surface(b.gco_data, f->surfid, 1, uv, p), 0);
            ASSERT_EQ(project_point_to_gco_curve(b.gco_data, edge->curvid, p, foot, &param, &distance), 0);
            EXPECT_LT(distance, 1e-6) << "entry " << k << " t " << t;
        }
        // The use's start vertex is where its (u, v) curve starts.
        double uv[2], p[3];
        uv_at(c, 0.0, uv);
        ASSERT_EQ(eval_gco_surface(b.gco_data, f->surfid, 1, uv, p), 0);
        const int32_t v = edge->vertid[f->direction[k] >= 1 ? 0 : 1];
        const gco_vertex* vertex = object<gco_vertex>(b, v);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(vertex->org[i], p[i], 1e-6) << "entry " << k;
    }
}

// A 3 x 3 biquadratic psurface over [0, 2] x [0, 1]; with a pole, its first
// row (v = v_min) collapses to one point.
gco_psurface* quadratic_patch(bool pole) {
    std::vector<double> net;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double x = pole && r == 0 ? 1.0 : c, y = pole && r == 0 ? 0.0 : r;
            net.insert(net.end(), {x, y, 0.2 * c * r, 1.0});
        }
    const double uk[4] = {0, 0, 2, 2}, vk[4] = {0, 0, 1, 1}, zero[3] = {0, 0, 0};
    return create_psurface(802, 2, 2, 3, 3, net.data(), 0.0, uk, vk, zero, 0, 0, 0, 0, 0, 0, 0);
}

TEST(FaceFromSurface, PsurfaceGivesFourSidesInIdOrder) {
    BareSurface s(GCO_PSURFACE, quadratic_patch(false));
    int32_t solid = -1, next = 3;
    ASSERT_EQ(make_face_from_surface(&s.block, 0, &solid, &next), 0);
    // Curves 3..6, edges 7..10, vertices 11..14, solid 15, face 16.
    EXPECT_EQ(solid, 15);
    EXPECT_EQ(next, 17);
    EXPECT_EQ(s.block.num_ents, 17);
    for (int32_t id = 7; id <= 10; ++id) EXPECT_EQ(s.block.gco_data[id].header->entity_type, GCO_EDGE);
    for (int32_t id = 11; id <= 14; ++id) EXPECT_EQ(s.block.gco_data[id].header->entity_type, GCO_VERTEX);
    EXPECT_EQ(s.block.gco_data[15].header->entity_type, GCO_OPEN_SOLID);
    EXPECT_EQ(s.block.gco_data[15].header->usage, 'n');
    EXPECT_EQ(s.block.gco_data[16].header->layer_number, 0);
    EXPECT_EQ(s.block.gco_data[7].header->layer_number, 5);
    EXPECT_EQ(s.block.gco_data[0].header->usage, 'g');
    for (int32_t id = 3; id <= 16; ++id) EXPECT_EQ(s.block.gco_data[id].he_id, 77) << id;
    const gco_face* f = object<gco_face>(s.block, 16);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(f->edgeptr[k], 7 + k);
        EXPECT_EQ(f->direction[k], 1);
    }
    expect_face_agrees(s.block, solid);
}

TEST(FaceFromSurface, PsurfaceWithPoleSideHasNullEntry) {
    BareSurface s(GCO_PSURFACE, quadratic_patch(true));
    int32_t solid = -1, next = 1;
    ASSERT_EQ(make_face_from_surface(&s.block, 0, &solid, &next), 0);
    // Three curves, three edges, three vertices, solid, face.
    EXPECT_EQ(next, 1 + 11);
    const gco_face* f = object<gco_face>(s.block, solid + 1);
    EXPECT_EQ(f->edgeptr[0], 0);
    double uv[2];
    uv_at(f->curvelist[0], 0.5, uv);
    EXPECT_NEAR(uv[1], 0.0, 1e-12);   // still along v = v_min
    expect_face_agrees(s.block, solid);
}

TEST(FaceFromSurface, PlaneGivesItsUnitParameterSquare) {
    const double org[3] = {1, 2, 3}, u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
    BareSurface s(GCO_PLANE, create_plane(2500, 1.0, 0.0, 0.0, 1.0, org, u, v));
    int32_t solid = -1, next = 1;
    ASSERT_EQ(make_face_from_surface(&s.block, 0, &solid, &next), 0);
    expect_face_agrees(s.block, solid);
    const gco_face* f = object<gco_face>(s.block, solid + 1);
    const gco_vertex* corner = object<gco_vertex>(s.block, object<gco_edge>(s.block, f->edgeptr[2])->vertid[0]);
    EXPECT_NEAR(corner->org[1], 3.0, 1e-12);
    EXPECT_NEAR(corner->org[2], 4.0, 1e-12);
}

TEST(FaceFromSurface, CylinderGivesSeamAndTwoCircles) {
    const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    BareSurface s(GCO_CYLINDER, create_cylinder(3000, 2.0, c, x, z));
    int32_t solid = -1, next = 1;
    ASSERT_EQ(make_face_from_surface(&s.block, 0, &solid, &next), 0);
    const gco_face* f = object<gco_face>(s.block, solid + 1);
    // seam (1), circle at u_max (1), seam (-1), circle at u_min (1)
    EXPECT_EQ(f->edgeptr[0], f->edgeptr[2]);
    EXPECT_EQ(f->direction[0], 1);
    EXPECT_EQ(f->direction[1], 1);
    EXPECT_EQ(f->direction[2], -1);
    EXPECT_EQ(f->direction[3], 1);
    EXPECT_EQ(object<gco_edge>(s.block, f->edgeptr[0])->nface, 2);
    // Three curves, three edges, two vertices, solid, face.
    EXPECT_EQ(next, 1 + 10);
    expect_face_agrees(s.block, solid);
}

TEST(FaceFromSurface, SphereGivesSeamBetweenPoles) {
    const double c[3] = {1, 1, 1};
    BareSurface s(GCO_SPHERE, create_sphere(3202, 3.0, c));
    int32_t solid = -1, next = 1;
    ASSERT_EQ(make_face_from_surface(&s.block, 0, &solid, &next), 0);
    const gco_face* f = object<gco_face>(s.block, solid + 1);
    EXPECT_GT(f->edgeptr[0], 0);
    EXPECT_EQ(f->edgeptr[1], 0);
    EXPECT_EQ(f->edgeptr[2], f->edgeptr[0]);
    EXPECT_EQ(f->edgeptr[3], 0);
    const gco_edge* seam = object<gco_edge>(s.block, f->edgeptr[0]);
    for (int k = 0; k < 2; ++k) {
        const gco_vertex* v = object<gco_vertex>(s.block, seam->vertid[k]);
        EXPECT_EQ(v->ncurves, 1);
        EXPECT_NEAR(std::fabs(v->org[2] - 1.0), 3.0, 1e-9);   // at a pole
    }
    expect_face_agrees(s.block, solid);
}

TEST(FaceFromSurface, TorusGivesOneVertexAndIncompleteSolid) {
    const double c[3] = {0, 0, 0};
    BareSurface s(GCO_TORUS, create_torus(3302, 5.0, 1.0, c));
    int32_t solid = -1, next = 1;
    ASSERT_EQ(make_face_from_surface(&s.block, 0, &solid, &next), 0);
    EXPECT_EQ(object<gco_brep>(s.block, solid)->complet, 0);
    const gco_face* f = object<gco_face>(s.block, solid + 1);
    EXPECT_EQ(f->edgeptr[0], f->edgeptr[2]);
    EXPECT_EQ(f->edgeptr[1], f->edgeptr[3]);
    const gco_edge* e0 = object<gco_edge>(s.block, f->edgeptr[0]);
    const gco_edge* e1 = object<gco_edge>(s.block, f->edgeptr[1]);
    EXPECT_EQ(e0->nface, 2);
    EXPECT_EQ(e1->nface, 2);
    EXPECT_EQ(e0->vertid[0], e1->vertid[1]);
    EXPECT_EQ(object<gco_vertex>(s.block, e0->vertid[0])->ncurves, 4);
    expect_face_agrees(s.block, solid);
}

TEST(FaceFromSurface, ConeApexSideHasNoEdge) {
    const double apex[3] = {0, 0, 0};
    BareSurface s(GCO_CONE, create_cone(3102, 0.0, kPi / 6, apex));
    int32_t solid = -1, next = 1;
    ASSERT_EQ(make_face_from_surface(&s.block, 0, &solid, &next), 0);
    expect_face_agrees(s.block, solid);
}

TEST(FaceFromSurface, NoSurfaceOrNoRoomIsRefused) {
    BareSurface s(GCO_PSURFACE, quadratic_patch(false));
    int32_t solid = -1, next = 1;
    EXPECT_EQ(make_face_from_surface(&s.block, 5, &solid, &next), -1);    // beyond num_ents
    next = s.block.max_ents - 3;
    EXPECT_EQ(make_face_from_surface(&s.block, 0, &solid, &next), -1);    // no room for 14 ids
    EXPECT_EQ(solid, -1);
    EXPECT_EQ(s.block.num_ents, 1);
    // A curve where the surface should be gives no face and leaves no entity.
    BareSurface curve(GCO_STRING, create_string(302, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 304));
    next = 1;
    EXPECT_EQ(make_face_from_surface(&curve.block, 0, &solid, &next), -1);
    EXPECT_EQ(solid, -1);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(curve.block.num_ents, 1);
    for (int32_t id = 1; id < curve.block.max_ents; ++id) EXPECT_EQ(curve.block.gco_data[id].header, nullptr) << id;
}

}  // namespace
