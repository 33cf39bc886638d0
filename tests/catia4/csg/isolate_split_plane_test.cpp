// Isolate and split-plane primitives, and the parameter-block decoders they
// and the later readers share: the side word, the record holding the block
// naming the linked entity, placement by both transforms, mirrors, layers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/isolate_split_plane.h"
#include "catia4/csg/primitive_blocks.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/model/codecs.h"
#include "gco/gco_types.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/surfaces.h"

namespace {

constexpr int kIsolatedLayer = 12;

// A tetrahedron shifted by dx along x, as an isolated solid's body.
struct IsolateBody {
    std::vector<std::array<double, 3>> points;
    std::vector<CatiaWriterFace> faces;
    std::vector<std::array<int, 2>> edges;
};

IsolateBody isolate_tetrahedron(double dx) {
    IsolateBody b;
    b.points = {{dx, 0, 0}, {dx + 1, 0, 0}, {dx, 1, 0}, {dx, 0, 1}};
    b.edges = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    const std::vector<std::vector<int>> loops = {{3, 2, 1, 0}, {1, 5, 4, 0}, {2, 6, 5, 0}, {3, 4, 6, 0}};
    for (const auto& l : loops) b.faces.push_back({0, {CatiaWriterFacet{{0, 0, 1}, {l}}}});
    return b;
}

// The isolated solid of one or two bodies (on no ring, layer kIsolatedLayer).
CatiaWriterEntity isolated_solid(int bodies) {
    const IsolateBody a = isolate_tetrahedron(0), b = isolate_tetrahedron(5);
    CatiaWriterEntity e = catia_facetted_solid(a.points, a.faces, a.edges);
    if (bodies > 1) e.subrecords.push_back(catia_facetted_body(b.points, b.faces, b.edges));
    e.ring = -1;
    e.layer = kIsolatedLayer;
    return e;
}

class IsolateSplitPlaneTest : public CsgPrimitiveTest {
protected:
    // Model: solid stand-in (0), the isolated solid (1), a decoy isolated
    // solid (2), then the primitive (3).
    bool open_isolate(CatiaPrimitive p, int bodies = 1) {
        CatiaWriterModel m = model_with_solid();
        m.entities.push_back(isolated_solid(bodies));
        m.entities.push_back(isolated_solid(1));
        p.base = 1;
        catia_add_primitive(m, p);
        return open_model(m);
    }
    const gco_plane* plane_at(int32_t id) { return static_cast<const gco_plane*>(all()[id].entity); }
    const fsol* fsol_at(int32_t id) { return static_cast<const fsol*>(all()[id].entity); }
};

// ---- Decoders ----

TEST_F(IsolateSplitPlaneTest, SidewordMinusOneNegatesOnlyTheSecondAxis) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        for (int side : {-1, 1, 0, 2}) {
            SCOPED_TRACE(std::string(form == CatiaForm::aix ? "aix " : "mvs ") + std::to_string(side));
            CatiaWriterModel m = model_with_solid();
            m.form = form;
            catia_add_primitive(m, catia_split_plane_primitive({1, 2, 3}, {1, 0, 0}, {0.5, 1, 0}, side));
            ASSERT_TRUE(open_model(m));
            int32_t model = 1, s = solid(), p = number(1), status = -1;
            FileDouble plane[9];
            read_split_plane_data(&model, &s, &p, plane, &status);
            ASSERT_EQ(status, 0);
            const double sign = side == -1 ? -1.0 : 1.0;
            const double expected[9] = {1, 1, 0.5 * sign, 2, 0, sign, 3, 0, 0};
            for (int i = 0; i < 9; ++i) EXPECT_EQ(read_buffer_double(plane[i]) + 0.0, expected[i]) << i;
        }
    }
}

TEST_F(IsolateSplitPlaneTest, OffsetProjectAndCloseValuesAndCounts) {
    CatiaWriterModel m = model_with_solid();
    m.entities.push_back(catia_point(0, 0, 0));   // 1: the base entity
    catia_add_primitive(m, catia_offset_primitive(1, 2.5, 4.0, 3, 7));
    catia_add_primitive(m, catia_project_primitive(1, {0, 0, 1}, {1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 5, 6));
    catia_add_primitive(m, catia_close_primitive(1, 8, 9));
    ASSERT_TRUE(open_model(m));
    int32_t model = 1, s = solid(), base = 0, u = 0, v = 0, status = -1;

    int32_t p = number(2);
    FileDouble first, second;
    read_offset_data(&model, &s, &p, &base, first, second, &u, &v, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(base, number(1));
    EXPECT_EQ(read_buffer_double(first), -2.5);
    EXPECT_EQ(read_buffer_double(second), 4.0);
    EXPECT_EQ(u, 3);
    EXPECT_EQ(v, 7);

    p = number(3);
    FileDouble direction[3], plane[9];
    read_project_data(&model, &s, &p, &base, direction, plane, &u, &v, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(base, number(1));
    EXPECT_EQ(u, 5);
    EXPECT_EQ(v, 6);
    EXPECT_EQ(read_buffer_double(direction[2]), 1.0);
    EXPECT_EQ(read_buffer_double(plane[0]), 1.0);
    EXPECT_EQ(read_buffer_double(plane[3]), 2.0);
    EXPECT_EQ(read_buffer_double(plane[6]), 3.0);

    p = number(4);
    read_close_data(&model, &s, &p, &base, &u, &v, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(base, number(1));
    EXPECT_EQ(u, 8);
    EXPECT_EQ(v, 9);
}

TEST_F(IsolateSplitPlaneTest, BlockInAContinuationTakesTheContinuationsLinkTen) {
    CatiaPrimitive p = catia_isolate_primitive(1);
    p.block_place = CatiaRecordPlace::continuation;
    p.primitive_link10 = 2;   // the decoy on the primitive's own record
    CatiaWriterModel m = model_with_solid();
    m.entities.push_back(isolated_solid(1));
    m.entities.push_back(isolated_solid(1));
    const int index = catia_add_primitive(m, p);
    ASSERT_TRUE(open_model(m));
    int32_t model = 1, s = solid(), prim = number(index), isolated = 0, status = -1;
    get_isolated_solid_ident(&model, &s, &prim, &isolated, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(isolated, number(1));
    get_isolate_primitive_solid(&model, prim, &isolated, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(isolated, number(1));
}

TEST_F(IsolateSplitPlaneTest, BlockBehindAnEmptyOwnRecordOrWithoutLinkIsNotFound) {
    CatiaWriterModel m = model_with_solid();
    m.entities.push_back(isolated_solid(1));
    CatiaPrimitive moved = catia_isolate_primitive(1);
    moved.transform_place = CatiaRecordPlace::continuation;
    moved.block_place = CatiaRecordPlace::continuation;
    const int a = catia_add_primitive(m, moved);
    CatiaPrimitive unlinked = catia_isolate_primitive(1);
    unlinked.base = -1;
    const int b = catia_add_primitive(m, unlinked);
    ASSERT_TRUE(open_model(m));
    int32_t model = 1, s = solid(), isolated = 0, status = -1;
    for (int index : {a, b}) {
        SCOPED_TRACE(index);
        int32_t prim = number(index);
        get_isolated_solid_ident(&model, &s, &prim, &isolated, &status);
        EXPECT_EQ(status, 1992);
    }
}

// A record of type -1 named by link 11 ends the search for the block as a
// record of type 0 or above does; type -2 and below continue it.
TEST_F(IsolateSplitPlaneTest, BlockBehindARecordOfTypeMinusOneIsNotFound) {
    for (int type_byte : {255, 254}) {
        SCOPED_TRACE(type_byte);
        CatiaPrimitive p = catia_isolate_primitive(1);
        p.block_place = CatiaRecordPlace::continuation;
        CatiaWriterModel m = model_with_solid();
        m.entities.push_back(isolated_solid(1));
        const int index = catia_add_primitive(m, p);
        m.entities[static_cast<size_t>(index) + 1].type_byte = type_byte;
        ASSERT_TRUE(open_model(m));
        int32_t model = 1, s = solid(), prim = number(index), isolated = -1, status = -1;
        get_isolated_solid_ident(&model, &s, &prim, &isolated, &status);
        EXPECT_EQ(status, type_byte == 255 ? 1992 : 0);
        EXPECT_EQ(isolated, type_byte == 255 ? 0 : number(1));
        PrimitiveBlock block;
        EXPECT_EQ(find_primitive_block(prim, &block), type_byte == 255 ? 1992 : 0);
    }
}

// ---- Split plane ----

TEST_F(IsolateSplitPlaneTest, SplitPlaneSideWordReversesTheNormal) {
    double normals[2][3];
    for (int k = 0; k < 2; ++k) {
        const int side = k == 0 ? 1 : -1;
        ASSERT_TRUE(open_primitive(catia_split_plane_primitive({0, 0, 2}, {2, 0, 0}, {0, 3, 0}, side)));
        ASSERT_EQ(dispatch(1), 0) << log_;
        ASSERT_EQ(next_, 1);
        EXPECT_EQ(type_, CSG_SPLIT_PLANE);
        ASSERT_EQ(slot_entity_type(all(), 0), GCO_PLANE);
        EXPECT_EQ(all()[0].header->layer_number, kCsgSolidLayer);
        EXPECT_EQ(all()[0].header->usage, 'n');
        EXPECT_EQ(all()[0].he_id, solid());
        const gco_plane* g = plane_at(0);
        normals[k][0] = g->a;
        normals[k][1] = g->b;
        normals[k][2] = g->c;
        expect_xyz(g->org, 0, 0, 2);
        expect_xyz(g->uvec, 1, 0, 0);
        expect_xyz(g->vvec, 0, side, 0);
        EXPECT_NEAR(g->d, -2.0 * side, 1e-12);   // -(origin . normal)
    }
    expect_xyz(normals[0], 0, 0, 1);
    expect_xyz(normals[1], 0, 0, -1);
}

TEST_F(IsolateSplitPlaneTest, SplitPlanePlacedByParentThenPrimitiveTransform) {
    // Parent: the inverse of a move by (0, 0, 5); primitive: a quarter turn about z.
    const CatiaMatrix3x4 positioning = catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 5});
    const CatiaMatrix3x4 turn = catia_matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0});
    ASSERT_TRUE(open_primitive(
        catia_split_plane_primitive({1, 0, 7}, {1, 0, 0}, {0, 0, 1}).placed(turn).positioned(positioning)));
    ASSERT_EQ(dispatch(1), 0) << log_;
    const gco_plane* g = plane_at(0);
    expect_xyz(g->org, 0, 1, 2);
    expect_xyz(g->uvec, 0, 1, 0);
    expect_xyz(g->vvec, 0, 0, 1);
    const double n[3] = {g->a, g->b, g->c};
    expect_xyz(n, 1, 0, 0);
}

TEST_F(IsolateSplitPlaneTest, MirroringTransformKeepsTheFrameRightHandedWithTheMirroredNormal) {
    const CatiaMatrix3x4 mirror_z = catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 0});
    ASSERT_TRUE(open_primitive(catia_split_plane_primitive({0, 0, 1}, {1, 0, 0}, {0, 1, 0}).placed(mirror_z)));
    ASSERT_EQ(dispatch(1), 0) << log_;
    const gco_plane* g = plane_at(0);
    const double n[3] = {g->a, g->b, g->c};
    expect_xyz(n, 0, 0, -1);   // the mirror image of +z
    expect_xyz(g->org, 0, 0, -1);
    // u x v = n.
    const double* u = g->uvec;
    const double* v = g->vvec;
    const double cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    expect_xyz(cross, n[0], n[1], n[2]);
    expect_xyz(u, -1, 0, 0);
}

TEST_F(IsolateSplitPlaneTest, DegenerateOrMissingSplitPlaneIsRefused) {
    ASSERT_TRUE(open_primitive(catia_split_plane_primitive({0, 0, 0}, {1, 0, 0}, {2, 0, 0})));
    EXPECT_EQ(dispatch(1), -1);
    EXPECT_EQ(next_, 0);
    EXPECT_TRUE(logged("Degenerate plane defined\n")) << log_;

    CatiaPrimitive missing = catia_split_plane_primitive({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    missing.block_place = CatiaRecordPlace::none;
    ASSERT_TRUE(open_primitive(missing));
    EXPECT_EQ(dispatch(1), 1992);
    EXPECT_TRUE(logged("Error: reading split plane data - solid " + std::to_string(solid()))) << log_;
}

// ---- Isolate ----

TEST_F(IsolateSplitPlaneTest, SingleBodyIsolateGivesAPlacedFacettedSolidAndItsPsol) {
    const CatiaMatrix3x4 moved = catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 10});
    ASSERT_TRUE(open_isolate(catia_isolate_primitive(1).placed(moved)));
    ASSERT_EQ(dispatch(3), 0) << log_;
    EXPECT_EQ(type_, CSG_ISOLATE);
    ASSERT_EQ(next_, 2);
    EXPECT_EQ(gco_id_, 1);
    ASSERT_EQ(slot_entity_type(all(), 0), GCO_FSOL);
    EXPECT_EQ(all()[0].header->usage, 'g');
    EXPECT_EQ(all()[0].header->layer_number, kIsolatedLayer);
    EXPECT_EQ(all()[0].he_id, number(1));
    EXPECT_EQ(ids_[static_cast<size_t>(number(1))], 0);
    expect_xyz(fsol_at(0)->points[3], 0, 0, 11);   // (0, 0, 1) moved up by 10
    ASSERT_EQ(slot_entity_type(all(), 1), GCO_PSOL);
    EXPECT_EQ(psol_at(1)->subtype, PSOL_FSOL);
    EXPECT_EQ(psol_at(1)->prim.id, 0);
    EXPECT_EQ(all()[1].header->usage, 'n');
    EXPECT_EQ(all()[1].header->layer_number, kIsolatedLayer);
    EXPECT_EQ(all()[1].he_id, solid());
}

TEST_F(IsolateSplitPlaneTest, TwoBodyIsolateGivesTwoFacettedSolidsAndTwoPsols) {
    ASSERT_TRUE(open_isolate(catia_isolate_primitive(1), 2));
    ASSERT_EQ(dispatch(3), 0) << log_;
    ASSERT_EQ(next_, 4);
    EXPECT_EQ(gco_id_, 3);   // the last psol stands for the primitive
    for (int32_t body = 0; body < 2; ++body) {
        SCOPED_TRACE(body);
        ASSERT_EQ(slot_entity_type(all(), 2 * body), GCO_FSOL);
        ASSERT_EQ(slot_entity_type(all(), 2 * body + 1), GCO_PSOL);
        EXPECT_EQ(psol_at(2 * body + 1)->subtype, PSOL_FSOL);
        EXPECT_EQ(psol_at(2 * body + 1)->prim.id, 2 * body);
        EXPECT_EQ(all()[2 * body + 1].header->layer_number, kIsolatedLayer);
    }
    EXPECT_DOUBLE_EQ(fsol_at(2)->points[0][0], 5.0);   // the second body keeps its own points
    EXPECT_TRUE(logged("catia csol id " + std::to_string(solid()) + " - gco id 1 - isolate primitive processed"))
        << log_;
}

TEST_F(IsolateSplitPlaneTest, IsolateWithoutReferenceIsReported) {
    CatiaPrimitive p = catia_isolate_primitive(1);
    p.block_place = CatiaRecordPlace::none;
    ASSERT_TRUE(open_isolate(p));
    EXPECT_EQ(dispatch(3), 1992);
    EXPECT_EQ(next_, 0);
    EXPECT_TRUE(logged("Error: reading isolated solid identifier - solid " + std::to_string(solid()) + "\n"))
        << log_;
    EXPECT_TRUE(logged("ERROR  : Error reading primitive type 0 isolate\n")) << log_;
}

// A damaged link naming an element that is no facetted solid: the element
// is not taken for a facetted solid's points and facets, and nothing stays.
TEST_F(IsolateSplitPlaneTest, IsolateLinkedToAnotherElementIsRefusedAndLeavesNothing) {
    CatiaWriterModel m = model_with_solid();
    m.entities.push_back(catia_line({0, 0, 0}, {1, 0, 0}));
    CatiaPrimitive p = catia_isolate_primitive(1);
    p.base = 1;
    catia_add_primitive(m, p);
    ASSERT_TRUE(open_model(m));
    EXPECT_NE(dispatch(2), 0);
    EXPECT_EQ(next_, 0);
    EXPECT_EQ(all()[0].entity, nullptr);
    EXPECT_TRUE(logged("Error: isolated solid " + std::to_string(number(1)) + " of solid " + std::to_string(solid()) +
                       " is no facetted solid"))
        << log_;
}

TEST_F(IsolateSplitPlaneTest, MirroredIsolateKeepsItsFacetsFacingOut) {
    const CatiaMatrix3x4 mirror_x = catia_matrix({-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    ASSERT_TRUE(open_isolate(catia_isolate_primitive(1)));
    ASSERT_EQ(dispatch(3), 0) << log_;
    const fsol_facet& plain = fsol_at(0)->facets[0];
    const std::vector<int32_t> before(plain.polys, plain.polys + 4);
    ASSERT_TRUE(open_isolate(catia_isolate_primitive(1).placed(mirror_x)));
    ASSERT_EQ(dispatch(3), 0) << log_;
    const fsol_facet& mirrored = fsol_at(0)->facets[0];
    const std::vector<int32_t> after(mirrored.polys, mirrored.polys + 4);
    EXPECT_NE(before, after);
    expect_xyz(fsol_at(0)->points[1], -1, 0, 0);
}

}  // namespace
