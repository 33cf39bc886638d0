// The offset primitive as a B-rep block: the layout of the open, closed-in-v
// and closed-in-u routes, exact copies for a zero distance, closed meshes
// around the shell's volume, the face builders, and the refusals that leave
// the base surface to be written on its own.
#include "primitives/offset_solid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "primitives/brep_linkage.h"
#include "primitives/offset_faces.h"
#include "primitives/primitive_kinds.h"
#include "primitives/primitive_test_support.h"
#include "support/brep_solid_mesh.h"
#include "support/triangle_mesh_check.h"

namespace {

using primitive_kinds::ContourFrame;

class OffsetSolid : public PrimitiveLogTest {
protected:
    void SetUp() override {
        PrimitiveLogTest::SetUp();
        run_options.units = 1.0;
        run_options.soltol = 0.1;
    }
    int32_t base_of(int32_t offset_id) {
        return static_cast<pofst*>(static_cast<psol*>(model_.block.gco_data[offset_id].entity)->prim.record)->entity;
    }
    char usage_of(int32_t id) { return model_.block.gco_data[id].header->usage; }
    MeshCheck offset_mesh(const OwnedBlock& b) {
        EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
        std::vector<MeshTriangle> mesh;
        EXPECT_TRUE(facet_brep_solid(b.slots, 0, &mesh)) << log();
        return check_triangle_mesh(mesh, 1e-6);
    }
    int count_of(const OwnedBlock& b, int type) {
        int n = 0;
        for (int32_t k = 0; k < b.count; ++k) n += b.type(k) == type;
        return n;
    }

    PrimitiveModel model_;
};

// A full cylinder of radius R and length L about the frame's normal, as
// n rational cubic patches around; around in v (closed in v) or in u.
gco_psurface* offset_test_tube(const ContourFrame& f, double R, double L, int n, bool around_in_v) {
    const double step = 2 * kPi / n, c = std::cos(step / 2);
    std::vector<double> ring;  // 3n + 1 homogeneous points (x, y, w)
    for (int k = 0; k < n; ++k) {
        const double t0 = k * step, t1 = t0 + step;
        const double a[3] = {R * std::cos(t0), R * std::sin(t0), 1.0};
        const double m[3] = {R * std::cos(t0 + step / 2), R * std::sin(t0 + step / 2), c};
        const double e[3] = {R * std::cos(t1), R * std::sin(t1), 1.0};
        if (k == 0) ring.insert(ring.end(), a, a + 3);
        for (int i = 0; i < 3; ++i) ring.push_back((a[i] + 2 * m[i]) / 3);
        for (int i = 0; i < 3; ++i) ring.push_back((2 * m[i] + e[i]) / 3);
        ring.insert(ring.end(), e, e + 3);
    }
    const int m = 3 * n + 1;
    std::vector<double> net(4 * 2 * m);
    // Stored knots (degree + count - 1 = 3n + 3): 0, 0, 0, 1, 1, 1, ..., n, n, n.
    std::vector<double> around, along = {0, 1};
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j < 3; ++j) around.push_back(k);
    // around has 3n + 3 values; stored knots are degree + count - 1 = 3n + 3.
    for (int a = 0; a < m; ++a)
        for (int b = 0; b < 2; ++b) {
            const double w = ring[3 * a + 2];
            const ProjectionCorner p = f.at(ring[3 * a] / w, ring[3 * a + 1] / w, b * L);
            const int row = around_in_v ? a : b, col = around_in_v ? b : a;
            const int ncols = around_in_v ? 2 : m;
            double* pole = &net[4 * (row * ncols + col)];
            for (int i = 0; i < 3; ++i) pole[i] = p[i];
            pole[3] = w;
        }
    const double origin[3] = {0, 0, 0};
    if (around_in_v)
        return create_psurface(802, 1, 3, 2, m, net.data(), 0.0, along.data(), around.data(), origin, 0, 0, 1, 0, 0, 0,
                               0);
    return create_psurface(802, 3, 1, m, 2, net.data(), 0.0, around.data(), along.data(), origin, 0, 0, 1, 0, 0, 0, 0);
}

TEST_F(OffsetSolid, AOnePatchSurfaceGivesACurvedBoxOf45Slots) {
    const ContourFrame f(1.0);
    const int32_t id = primitive_kinds::offset_of(model_, primitive_kinds::flat_square_patch(f, 2.0), -1.0, 2.0);
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    EXPECT_EQ(b.count, 45);
    EXPECT_EQ(count_of(b, GCO_FACE), 6);
    EXPECT_EQ(count_of(b, GCO_PSURFACE), 6);
    EXPECT_EQ(count_of(b, GCO_EDGE), 12);
    EXPECT_EQ(count_of(b, GCO_VERTEX), 8);
    EXPECT_EQ(offset_surface_block_count(1, 1, false, false), 45);
    // Slots: faces 1 .. 12, S1's edges 13 (row 0), 14 (row 1), 15, 16
    // (columns), S2's 17 .. 20, connecting edges 21 .. 24, curves 25 .. 36,
    // vertices 37 .. 44. The corner (0, 0) of S1 lists its row edge, its
    // column edge and its connecting edge.
    const auto* corner = b.at<gco_vertex>(37);
    ASSERT_EQ(corner->ncurves, 3);
    EXPECT_EQ(corner->edgelist[0], 13);
    EXPECT_EQ(corner->edgelist[1], 15);
    EXPECT_EQ(corner->edgelist[2], 21);
    EXPECT_EQ(b.at<gco_edge>(21)->vertid[0], 37);
    EXPECT_EQ(b.at<gco_edge>(21)->vertid[1], 41);
    expect_sound_block(b, 10.0);
    const MeshCheck m = offset_mesh(b);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    EXPECT_NEAR(m.volume, 3.0 * 4.0, 1e-9);
    // The model keeps its surface, still used by the primitive.
    EXPECT_EQ(usage_of(base_of(id)), 'g');
}

TEST_F(OffsetSolid, AZeroDistanceMakesAnExactCopyOfTheBase) {
    const ContourFrame f(1.0);
    for (int which = 0; which < 2; ++which) {
        const double d1 = which == 0 ? 0.0 : -2.0, d2 = which == 0 ? 1.5 : 0.0004;
        const int32_t id =
            primitive_kinds::offset_of(model_, primitive_kinds::cylinder_patch(f, 2.0, kPi / 3, 3.0), d1, d2);
        const auto* base = static_cast<const gco_psurface*>(model_.block.gco_data[base_of(id)].entity);
        OwnedBlock b;
        ASSERT_EQ(to_brep(model_, id, b), 0) << log();
        // Slot 1 holds S1's patch, slot 2 + 2 nu nv - 1 = 3 S2's.
        const auto* copy = b.at<gco_psurface>(which == 0 ? 1 : 3);
        ASSERT_EQ(copy->ncols, base->ncols);
        ASSERT_EQ(copy->nrows, base->nrows);
        for (int r = 0; r < base->nrows; ++r)
            for (int c = 0; c < base->ncols; ++c) {
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(copy->rows[r][4 * c + i] + copy->origin[i], base->rows[r][4 * c + i] + base->origin[i]);
                EXPECT_EQ(copy->rows[r][4 * c + 3], base->rows[r][4 * c + 3]);
            }
        expect_sound_block(b, 10.0);
    }
}

// Closed tubes of four patches around: the closed-in-v and closed-in-u
// routes' slot counts, links and closed meshes around the shell's volume.
TEST_F(OffsetSolid, ClosedSurfacesGiveAShellWithoutSeamFaces) {
    const ContourFrame f(1.0);
    const double R = 3.0, L = 2.0;
    for (bool in_v : {true, false}) {
        SCOPED_TRACE(in_v ? "closed in v" : "closed in u");
        const int32_t id = primitive_kinds::offset_of(model_, offset_test_tube(f, R, L, 4, in_v), -0.5, 1.0);
        OwnedBlock b;
        ASSERT_EQ(to_brep(model_, id, b), 0) << log();
        // nu x nv = 1 x 4 (closed in v) or 4 x 1 (closed in u).
        EXPECT_EQ(b.count, in_v ? 14 * 4 + 14 * 4 + 1 : 14 * 4 + 14 * 4 + 1);
        EXPECT_EQ(b.count,
                  in_v ? offset_surface_block_count(1, 4, false, true) : offset_surface_block_count(4, 1, true, false));
        EXPECT_EQ(count_of(b, GCO_FACE), 2 * 4 + 2 * 4);
        // Every vertex of a tube's shell meets four edges.
        for (int32_t k = 0; k < b.count; ++k)
            if (b.type(k) == GCO_VERTEX) {
                EXPECT_EQ(b.at<gco_vertex>(k)->ncurves, 4) << k;
            }
        expect_sound_block(b, 10.0);
        const MeshCheck m = offset_mesh(b);
        EXPECT_EQ(m.open_edges, 0);
        EXPECT_EQ(m.same_way_edges, 0);
        // Around in v with u along the axis, the normal points inwards.
        const double r1 = in_v ? R + 0.5 : R - 0.5, r2 = in_v ? R - 1.0 : R + 1.0;
        const double volume = kPi * std::fabs(r1 * r1 - r2 * r2) * L;
        const double area = 2 * kPi * (r1 + r2) * L + 2 * kPi * std::fabs(r1 * r1 - r2 * r2);
        EXPECT_GT(m.volume, 0.0);
        EXPECT_NEAR(m.volume, volume, area * 0.1);
    }
    // Closed in both directions takes the closed-in-v route.
    EXPECT_EQ(offset_surface_block_count(2, 3, true, true), offset_surface_block_count(2, 3, false, true));
}

// The flat square of side a between -1 and 2, and the cylindrical patch of
// radius R and angle theta between d1 and d2, at the default chord tolerance.
TEST_F(OffsetSolid, PatchShellsCloseAroundTheirVolumesAtEverySize) {
    for (double a : {1.0, 2.0, 3.0, 4.0, 5.0, 50.0}) {
        SCOPED_TRACE("size " + std::to_string(a));
        const ContourFrame f(a);
        {
            const int32_t id = primitive_kinds::offset_of(model_, primitive_kinds::flat_square_patch(f, a), -1.0, 2.0);
            OwnedBlock b;
            ASSERT_EQ(to_brep(model_, id, b), 0) << log();
            const MeshCheck m = offset_mesh(b);
            EXPECT_EQ(m.open_edges, 0);
            EXPECT_EQ(m.same_way_edges, 0);
            EXPECT_NEAR(m.volume, 3.0 * a * a, (2 * a * a + 12 * a) * 0.1);
        }
        {
            const double R = 2.0 * a, theta = 1.2, L = 1.5 * a, d1 = -0.5, d2 = 1.0;
            const int32_t id =
                primitive_kinds::offset_of(model_, primitive_kinds::cylinder_patch(f, R, theta, L), d1, d2);
            OwnedBlock b;
            ASSERT_EQ(to_brep(model_, id, b), 0) << log();
            const MeshCheck m = offset_mesh(b);
            EXPECT_EQ(m.open_edges, 0);
            const double volume = theta / 2 * ((R + d2) * (R + d2) - (R + d1) * (R + d1)) * L;
            const double area = theta * (2 * R + d1 + d2) * L + 2 * volume / L + 2 * (d2 - d1) * L;
            EXPECT_NEAR(m.volume, volume, area * 0.1);
        }
    }
}

TEST_F(OffsetSolid, RefusalsSayWhyAndGiveTheBaseBackToTheModel) {
    const ContourFrame f(1.0);
    // A base of another type.
    const double ends[6] = {0, 0, 0, 1, 0, 0};
    const int32_t line = append_test_entity(&model_.block, GCO_STRING, create_string(303, ends, 304));
    feature_info* info = create_feature_info(0);
    const int32_t on_line = model_.add_psol(PSOL_OFFSET, create_pofst(2600, info, line, 0.0, "0", 1.0, "1"));
    free_feature_info(&info);
    OwnedBlock b;
    EXPECT_EQ(to_brep(model_, on_line, b), -1);
    EXPECT_EQ(b.slots, nullptr);
    EXPECT_NE(log().find("Error - cannot create offset solid from type 3\n"), std::string::npos) << log();
    // Two offsets closer than 0.001.
    const int32_t thin = primitive_kinds::offset_of(model_, primitive_kinds::flat_square_patch(f, 1.0), 1.0, 1.0005);
    EXPECT_EQ(to_brep(model_, thin, b), -1);
    EXPECT_EQ(b.slots, nullptr);
    EXPECT_NE(log().find("too close to make an offset solid"), std::string::npos) << log();
    EXPECT_EQ(usage_of(base_of(thin)), 'n');
    // A base without normals: the offset fails and names the surface.
    double net[16];
    for (int k = 0; k < 4; ++k) net[4 * k] = 1.0, net[4 * k + 1] = 2.0, net[4 * k + 2] = 3.0, net[4 * k + 3] = 1.0;
    const int32_t flat = primitive_kinds::offset_of(model_, create_psurface(801, 1, 1, 2, 2, net, 0.0), 0.0, 1.0);
    EXPECT_EQ(to_brep(model_, flat, b), -1);
    EXPECT_EQ(b.slots, nullptr);
    EXPECT_NE(log().find("Surface gco id " + std::to_string(base_of(flat)) + "\n"), std::string::npos) << log();
    EXPECT_EQ(usage_of(base_of(flat)), 'n');
    // A B-spline base of single interior knots.
    std::vector<double> spline(4 * 5 * 4, 1.0);
    for (int k = 0; k < 20; ++k) spline[4 * k] = k % 5, spline[4 * k + 1] = k / 5, spline[4 * k + 2] = 0.0;
    const int32_t bs =
        primitive_kinds::offset_of(model_, create_psurface(800, 3, 3, 5, 4, spline.data(), 0.0), 0.0, 1.0);
    EXPECT_EQ(to_brep(model_, bs, b), -1);
    EXPECT_NE(log().find("Error - offset surface is not made of whole Bezier patches\n"), std::string::npos);
    EXPECT_EQ(usage_of(base_of(bs)), 'n');
}

// The offsets given the wrong way round make the same shell.
TEST_F(OffsetSolid, OffsetsInEitherOrderMakeTheSameShell) {
    const ContourFrame f(1.0);
    const int32_t id = primitive_kinds::offset_of(model_, primitive_kinds::flat_square_patch(f, 1.0), 2.0, -1.0);
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    const MeshCheck m = offset_mesh(b);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_NEAR(m.volume, 3.0, 1e-9);
}

class OffsetFaces : public PrimitiveLogTest {};

TEST_F(OffsetFaces, PatchFacesAndSideFacesTakeTheirPatchesControlPoints) {
    // Two bicubic patches side by side: 7 x 4 points, point (c, r) at (c, r, c r).
    std::vector<double> net(4 * 7 * 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 7; ++c) {
            double* p = &net[4 * (7 * r + c)];
            p[0] = c, p[1] = r, p[2] = c * r, p[3] = 1.0 + 0.1 * c;
        }
    const double uk[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2}, vk[6] = {0, 0, 0, 1, 1, 1}, origin[3] = {10, 20, 30};
    gco_psurface* a = create_psurface(802, 3, 3, 7, 4, net.data(), 0.0, uk, vk, origin, 0, 0, 1, 1, 0, 0, 0);
    gco_psurface* b = copy_psurface(&a);
    for (int r = 0; r < 4; ++r) b->rows[r][4 * 6 + 2] += 5.0;
    const int32_t ids[4] = {11, 12, 13, 14};
    gco_psurface* surface = nullptr;
    gco_face* face = nullptr;
    ASSERT_EQ(create_offset_patch_face(a, 1, 0, -1, 0, 3, ids, &surface, &face), 0);
    ASSERT_EQ(surface->ncols, 4);
    ASSERT_EQ(surface->nrows, 4);
    EXPECT_EQ(surface->uclosed, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(surface->rows[r][4 * c] + surface->origin[0], 10.0 + 3 + c);
            EXPECT_EQ(surface->rows[r][4 * c + 3], 1.0 + 0.1 * (3 + c));
        }
    EXPECT_EQ(face->dirn, -1);
    EXPECT_EQ(face->direction[0], 1);
    EXPECT_EQ(face->direction[2], -1);
    free_psurface(&surface);
    free_face(&face);
    // The column side face along the last column: four points of A, four of B.
    ASSERT_EQ(create_offset_side_face_column(a, b, 6, 1, 0, 5, ids, &surface, &face), 0);
    ASSERT_EQ(surface->ncols, 4);
    ASSERT_EQ(surface->nrows, 2);
    EXPECT_EQ(surface->udegree, 3);
    EXPECT_EQ(surface->vdegree, 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(surface->rows[0][4 * k + 2] + surface->origin[2], 30.0 + 6 * k);
        EXPECT_DOUBLE_EQ(surface->rows[1][4 * k + 2] + surface->origin[2], 30.0 + 6 * k + 5.0);
        EXPECT_DOUBLE_EQ(surface->rows[1][4 * k + 1] + surface->origin[1], 20.0 + k);
    }
    free_psurface(&surface);
    free_face(&face);
    // Patch boundary curves: along row 3 of patch 1, and down column 3.
    gco_pcurve* row = create_offset_patch_pcurve(a, 3 * 7 + 3, 1, 3);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->origin[0], 13.0);
    EXPECT_EQ(row->points[4 * 3] + row->origin[0], 16.0);
    free_pcurve(&row);
    EXPECT_EQ(create_offset_patch_pcurve(a, 3 * 7 + 5, 1, 3), nullptr);  // past the net
    EXPECT_NE(create_offset_side_face_row(a, b, 26, 1, 0, 5, ids, &surface, &face), 0);
    free_psurface(&a);
    free_psurface(&b);
}

TEST_F(OffsetFaces, RuledSideFacesNeedEdgeCurvesOfOneDegree) {
    const double p2[12] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1};
    const double p3[16] = {0, 0, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 3, 0, 1, 1};
    gco_pcurve* quadratic = create_pcurve(701, 2, 3, p2);
    gco_pcurve* cubic = create_pcurve(701, 3, 4, p3);
    gco_pcurve* cubic2 = create_pcurve(701, 3, 4, p3);
    for (int k = 0; k < 4; ++k) cubic2->points[4 * k + 2] = 5.0;
    const int32_t ids[4] = {1, 2, 3, 4};
    gco_psurface* surface = nullptr;
    gco_face* face = nullptr;
    EXPECT_EQ(create_offset_face_ruled_side(quadratic, cubic, ids, 0, 5, &surface, &face), -1);
    EXPECT_EQ(surface, nullptr);
    EXPECT_NE(log().find("Error in offset face solid curves - non-equal degree"), std::string::npos);
    ASSERT_EQ(create_offset_face_ruled_side(cubic, cubic2, ids, 0, 5, &surface, &face), 0) << log();
    EXPECT_EQ(surface->nrows, 2);
    EXPECT_EQ(face->dirn, 1);
    EXPECT_EQ(face->nedges[0], 4);
    free_psurface(&surface);
    free_face(&face);
    free_pcurve(&quadratic);
    free_pcurve(&cubic);
    free_pcurve(&cubic2);
}

}  // namespace

namespace {

// A face on the surface surf of one loop of the (u, v) curves, edge ids
// 101, 102, ...; its id.
int32_t offset_test_face(PrimitiveModel& m, int32_t surf, std::vector<gco_pcurve*> curves) {
    const int n = static_cast<int>(curves.size());
    gco_face* face = create_face(2100, 0, surf, 1, n, 1);
    face->nedges[0] = n;
    for (int k = 0; k < n; ++k) {
        face->edgeptr[k] = 101 + k;
        face->direction[k] = 1;
        face->curvelist[k] = curves[k];
    }
    return append_test_entity(&m.block, GCO_FACE, face);
}

int32_t offset_test_on(PrimitiveModel& m, int32_t base, double d1, double d2) {
    feature_info* info = create_feature_info(0);
    const int32_t id = m.add_psol(PSOL_OFFSET, create_pofst(2600, info, base, d1, "d1", d2, "d2"));
    free_feature_info(&info);
    return id;
}

// The (u, v) polyline through the points, degree 1, knots 0, 1, 2, ...
gco_pcurve* offset_test_polyline(std::vector<std::pair<double, double>> uv) {
    const int n = static_cast<int>(uv.size());
    std::vector<double> poles, knots;
    for (int k = 0; k < n; ++k) {
        poles.insert(poles.end(), {uv[k].first, uv[k].second, 0.0, 1.0});
        knots.push_back(k);
    }
    const double origin[3] = {0, 0, 0}, extents[2] = {0, static_cast<double>(n - 1)};
    return create_pcurve(702, 1, n, poles.data(), knots.data(), origin, 0, extents, 0, 0, 0, 0, 1);
}

TEST_F(OffsetSolid, APlaneFaceGivesTenSlotsPerPieceAndFive) {
    const ContourFrame f(1.0);
    const double d = -(f.n[0] * f.o[0] + f.n[1] * f.o[1] + f.n[2] * f.o[2]);
    const int32_t plane =
        append_test_entity(&model_.block, GCO_PLANE, create_plane(2500, f.n[0], f.n[1], f.n[2], d, f.o, f.u, f.v));
    const int32_t face =
        offset_test_face(model_, plane,
                         {offset_test_polyline({{0, 0}, {2, 0}}), offset_test_polyline({{2, 0}, {2, 3}}),
                          offset_test_polyline({{2, 3}, {0, 3}}), offset_test_polyline({{0, 3}, {0, 0}})});
    model_.block.gco_data[face].he_id = 77;
    const int32_t id = offset_test_on(model_, face, -1.0, 2.0);
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    EXPECT_EQ(b.count, 10 * 4 + 5);
    EXPECT_EQ(b.type(1), GCO_PLANE);
    EXPECT_EQ(b.slots[2].he_id, 77);
    expect_sound_block(b, 10.0);
    const MeshCheck m = offset_mesh(b);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    EXPECT_NEAR(m.volume, 3.0 * 6.0, 1e-6);
    // The model's face keeps its own lists.
    const auto* own = static_cast<const gco_face*>(model_.block.gco_data[face].entity);
    EXPECT_EQ(own->nedges[0], 4);
    EXPECT_EQ(own->edgeptr[3], 104);
}

// A psurface face whose first side is a (u, v) curve of two spans: cut into
// two pieces, each its own side face; a span shorter than 0.003 in space is
// dropped first.
TEST_F(OffsetSolid, APsurfaceFaceIsCutIntoBezierPieces) {
    const ContourFrame f(1.0);
    for (double mid : {0.5, 0.0005}) {
        SCOPED_TRACE(mid);
        const int32_t surf =
            append_test_entity(&model_.block, GCO_PSURFACE, primitive_kinds::flat_square_patch(f, 2.0));
        const int32_t face =
            offset_test_face(model_, surf,
                             {offset_test_polyline({{0, 0}, {mid, 0}, {1, 0}}), offset_test_polyline({{1, 0}, {1, 1}}),
                              offset_test_polyline({{1, 1}, {0, 1}}), offset_test_polyline({{0, 1}, {0, 0}})});
        const int32_t id = offset_test_on(model_, face, 0.0, 1.5);
        OwnedBlock b;
        ASSERT_EQ(to_brep(model_, id, b), 0) << log();
        const int32_t i = mid > 0.1 ? 5 : 4;
        EXPECT_EQ(b.count, 10 * i + 5);
        expect_sound_block(b, 10.0);
        const MeshCheck m = offset_mesh(b);
        EXPECT_EQ(m.open_edges, 0);
        EXPECT_NEAR(m.volume, 1.5 * 4.0, 1e-6);
    }
}

// A plane face with a square hole: each loop closes on its own first vertex.
TEST_F(OffsetSolid, EachLoopOfAFaceClosesOnItself) {
    const ContourFrame f(2.0);
    const double d = -(f.n[0] * f.o[0] + f.n[1] * f.o[1] + f.n[2] * f.o[2]);
    const int32_t plane =
        append_test_entity(&model_.block, GCO_PLANE, create_plane(2500, f.n[0], f.n[1], f.n[2], d, f.o, f.u, f.v));
    const double outer[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, inner[4][2] = {{1, 1}, {1, 3}, {3, 3}, {3, 1}};
    gco_face* face = create_face(2100, 0, plane, 2, 8, 1);
    face->nedges[0] = face->nedges[1] = 4;
    for (int k = 0; k < 8; ++k) {
        const auto& c = k < 4 ? outer : inner;
        const int a = k % 4, b = (k + 1) % 4;
        face->edgeptr[k] = 201 + k;
        face->direction[k] = k % 2 ? 1 : -1;
        face->curvelist[k] = offset_test_polyline({{c[a][0], c[a][1]}, {c[b][0], c[b][1]}});
    }
    const int32_t face_id = append_test_entity(&model_.block, GCO_FACE, face);
    const int32_t id = offset_test_on(model_, face_id, 0.5, -0.25);
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    const int32_t i = 8;
    ASSERT_EQ(b.count, 10 * i + 5);
    expect_sound_block(b, 10.0);
    const MeshCheck m = offset_mesh(b);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    EXPECT_NEAR(m.volume, 0.75 * 12.0, 1e-6);
    // The inner loop's first vertex lists the inner loop's closing piece, and
    // its closing edge ends there.
    const auto* v = b.at<gco_vertex>(8 * i + 5 + 4);
    EXPECT_EQ(v->edgelist[1], 2 * i + 5 + 7);
    EXPECT_EQ(b.at<gco_edge>(2 * i + 5 + 7)->vertid[1], 8 * i + 5 + 4);
    EXPECT_EQ(b.at<gco_edge>(2 * i + 5 + 3)->vertid[1], 8 * i + 5 + 0);
}

// Boundary curve ends within 1e-4 of the surface's range go onto its bounds,
// in the model's own curves; ends farther in stay.
TEST_F(OffsetSolid, FaceCurveEndsNearTheSurfaceBoundsAreSnappedOntoThem) {
    const ContourFrame f(1.0);
    const int32_t surf = append_test_entity(&model_.block, GCO_PSURFACE, primitive_kinds::flat_square_patch(f, 2.0));
    const int32_t face = offset_test_face(
        model_, surf,
        {offset_test_polyline({{0, 0}, {1 - 5e-5, 0}}), offset_test_polyline({{1 - 5e-5, 0}, {1, 1 + 3e-5}}),
         offset_test_polyline({{1, 1 + 3e-5}, {0.3, 1}}), offset_test_polyline({{0.3, 1}, {0, 0}})});
    const int32_t id = offset_test_on(model_, face, 0.0, 1.0);
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    const auto* own = static_cast<const gco_face*>(model_.block.gco_data[face].entity);
    EXPECT_EQ(own->curvelist[0]->points[4], 1.0);
    EXPECT_EQ(own->curvelist[1]->points[0], 1.0);
    EXPECT_EQ(own->curvelist[1]->points[5], 1.0);
    EXPECT_EQ(own->curvelist[2]->points[4], 0.3);
    expect_sound_block(b, 10.0);
}

TEST_F(OffsetSolid, AFaceOnAnotherSurfaceIsRefusedAndGivenBack) {
    const double ends[6] = {0, 0, 0, 1, 0, 0};
    const int32_t line = append_test_entity(&model_.block, GCO_STRING, create_string(303, ends, 304));
    const int32_t face = offset_test_face(model_, line, {offset_test_polyline({{0, 0}, {1, 0}, {0, 0}})});
    const int32_t id = offset_test_on(model_, face, 0.0, 1.0);
    OwnedBlock b;
    EXPECT_EQ(to_brep(model_, id, b), -1);
    EXPECT_EQ(b.slots, nullptr);
    EXPECT_NE(log().find("Error - cannot create offset solid on a face of surface type 3\n"), std::string::npos);
    EXPECT_EQ(usage_of(face), 'n');
}

}  // namespace
