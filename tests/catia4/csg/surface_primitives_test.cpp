// Offset, projection and close primitives read from a model: the element
// read as a surface, a face or a skin, the distances' signs and order, the
// entity each record names, the projected face's edges turned, refusals of
// other element types, of a direction parallel to the target plane and of
// corrupt grid counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "catia4/brep/standalone_face_reader.h"
#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/csg/surface_primitives.h"
#include "catia4/model/entity_info.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_to_brep.h"
#include "support/brep_solid_mesh.h"
#include "support/triangle_mesh_check.h"

namespace {

constexpr int kSurfPrimElementLayer = 5;
constexpr double kSurfPrimSide = 10.0;

enum class SurfPrimKind { offset, project, close };

// The flat square [0, 10]^2 at z = 0 as a one-patch bilinear surface.
CatiaWriterEntity surf_prim_square_surface() {
    CatiaWriterPatch p;
    p.x = {0, kSurfPrimSide, 0, 0};
    p.y = {0, 0, kSurfPrimSide, 0};
    p.z = {0, 0, 0, 0};
    CatiaWriterEntity e = catia_surface(1, 1, {p});
    e.layer = kSurfPrimElementLayer;
    return e;
}

// The straight edges round the square [0, 10]^2 of the plane's (u, v);
// with `reverse_second` the second edge runs from its end to its start.
std::vector<CatiaWriterEntity> surf_prim_square_edges(bool reverse_second) {
    const std::array<double, 2> c[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<CatiaWriterEntity> edges;
    for (int k = 0; k < 4; ++k) {
        std::array<double, 2> a = c[k], b = c[(k + 1) % 4];
        if (reverse_second && k == 1) std::swap(a, b);
        edges.push_back(straight_edge(a[0], a[1], b[0], b[1]));
    }
    return edges;
}

class SurfacePrimitivesTest : public CsgPrimitiveTest {
protected:
    void SetUp() override {
        CsgPrimitiveTest::SetUp();
        saved_prim_surf_ = run_options.prim_surf;
        run_options.prim_surf = 0;
    }
    void TearDown() override {
        run_options.prim_surf = saved_prim_surf_;
        CsgPrimitiveTest::TearDown();
    }

    // Model: solid stand-in (0), the square surface (1), an xy plane (2),
    // a face on the plane (3; its connector and edges follow), a skin of
    // that face, then the primitive made by `make` with the element at the
    // index. Returns the primitive's index.
    template <typename Make>
    int open_with(Make make, int element_kind, bool reverse_edge = false) {
        CatiaWriterModel m = model_with_solid();
        m.entities.push_back(surf_prim_square_surface());
        m.entities.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        m.entities.back().layer = kSurfPrimElementLayer;
        CatiaWriterBrepFace f;
        f.surface = 2;
        f.loops = {surf_prim_square_edges(reverse_edge)};
        f.layer = kSurfPrimElementLayer;
        face_ = catia_add_face(m, f);
        m.entities.push_back(catia_skin({face_}));
        m.entities.back().layer = kSurfPrimElementLayer;
        skin_ = static_cast<int>(m.entities.size()) - 1;
        const int element = element_kind == 5 ? 1 : element_kind == 4 ? 2 : element_kind == 6 ? face_ : skin_;
        const int primitive = catia_add_primitive(m, make(element));
        EXPECT_TRUE(open_model(m));
        return primitive;
    }

    // The reader of the kind called directly on the primitive at the index,
    // with the primitive and the parent transform; next_ starts at 1.
    int32_t read(SurfPrimKind kind, int index, const CatiaMatrix3x4& transform = catia_identity_matrix(),
                 const CatiaMatrix3x4& parent = catia_identity_matrix()) {
        LogCapture log;
        status_ = -99;
        if (next_ == 0) next_ = 1;
        const int32_t model = 1, primitive = number(index);
        if (kind == SurfPrimKind::offset)
            read_prim_offset(model, solid(), primitive, transform.data(), parent.data(), ids_.data(), &block_, &next_,
                             &status_);
        if (kind == SurfPrimKind::project)
            read_prim_project(model, solid(), primitive, transform.data(), parent.data(), ids_.data(), &block_, &next_,
                              &status_);
        if (kind == SurfPrimKind::close) {
            int32_t import_flag = 1;
            read_prim_close(model, solid(), primitive, transform.data(), parent.data(), ids_.data(), &block_, &next_,
                            &import_flag, &status_);
            EXPECT_EQ(import_flag, 0);
        }
        block_.num_ents = next_;
        log_ = log.text();
        return status_;
    }

    // The psol in the last slot (checked: header, layer, he_id).
    const psol* last_psol(int subtype) {
        const int32_t id = next_ - 1;
        EXPECT_EQ(slot_entity_type(all(), id), GCO_PSOL);
        if (slot_entity_type(all(), id) != GCO_PSOL) return nullptr;
        EXPECT_EQ(all()[id].header->usage, 'n');
        EXPECT_EQ(all()[id].header->layer_number, kSurfPrimElementLayer);
        EXPECT_EQ(all()[id].he_id, solid());
        EXPECT_EQ(psol_at(id)->subtype, subtype);
        return psol_at(id);
    }
    const gco_brep* solid_at(int32_t id) { return static_cast<const gco_brep*>(all()[id].entity); }
    const gco_face* face_at(int32_t id) { return static_cast<const gco_face*>(all()[id].entity); }
    const gco_edge* edge_at(int32_t id) { return static_cast<const gco_edge*>(all()[id].entity); }

    int face_ = 0, skin_ = 0;
    int32_t saved_prim_surf_ = 0;
};

CatiaPrimitive surf_prim_offset(int element, double first = 5.0, double second = 2.0, int u = 0, int v = 0) {
    return catia_offset_primitive(element, first, second, u, v);
}
// Projection along -z onto the plane z = -5.
CatiaPrimitive surf_prim_project(int element, const CatiaPoint3& direction = {0, 0, -1}) {
    return catia_project_primitive(element, direction, {0, 0, -5}, {1, 0, 0}, {0, 1, 0}, 0, 0);
}
CatiaPrimitive surf_prim_close(int element, int u = 0, int v = 0) { return catia_close_primitive(element, u, v); }

// ---- Offset ----

TEST_F(SurfacePrimitivesTest, OffsetDistancesAreNegatedUnderAMirrorAndStoredLowerFirst) {
    const CatiaMatrix3x4 mirror = catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 0});
    const struct {
        double first, second;
        bool mirrored;
        double lower, upper;
    } cases[] = {
        {5, 2, false, -5, 2},    // the first negated
        {5, 2, true, -2, 5},     // 5 and -2 under the mirror, swapped
        {-3, -1, false, -1, 3},  // 3 and -1 swapped
        {-3, 4, true, -4, -3},   // -3 and 4, mirrored to 3 and -4, swapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second) + (c.mirrored ? " mirrored" : ""));
        const int p = open_with([&](int e) { return surf_prim_offset(e, c.first, c.second); }, 5);
        ASSERT_EQ(read(SurfPrimKind::offset, p, c.mirrored ? mirror : catia_identity_matrix()), 0) << log_;
        const psol* s = last_psol(PSOL_OFFSET);
        ASSERT_NE(s, nullptr);
        const auto* r = static_cast<const pofst*>(s->prim.record);
        EXPECT_DOUBLE_EQ(r->offset1.value, c.lower);
        EXPECT_DOUBLE_EQ(r->offset2.value, c.upper);
        EXPECT_DOUBLE_EQ(std::stod(r->offset1.expr), c.lower);
        EXPECT_DOUBLE_EQ(std::stod(r->offset2.expr), c.upper);
        // The surface, the first new slot, is what the record names.
        EXPECT_EQ(r->entity, 1);
        EXPECT_EQ(slot_entity_type(all(), 1), GCO_PSURFACE);
        EXPECT_EQ(all()[1].header->usage, 'g');
        EXPECT_EQ(all()[1].he_id, number(1));
        EXPECT_NE(log_.find("Offset simplification of surf id 1\n"), std::string::npos) << log_;
    }
}

// The surface is placed by the parent transform first: a shift along x,
// then a quarter turn about z, takes the corner (10, 0, 0) to (0, 11, 0)
// (the other order would give (1, 10, 0)).
TEST_F(SurfacePrimitivesTest, ElementIsPlacedByTheParentThenThePrimitiveTransform) {
    const CatiaMatrix3x4 turn = catia_matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0});
    const CatiaMatrix3x4 shift = catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    for (SurfPrimKind kind : {SurfPrimKind::offset, SurfPrimKind::close}) {
        const int p = kind == SurfPrimKind::offset ? open_with([](int e) { return surf_prim_offset(e); }, 5)
                                                   : open_with([](int e) { return surf_prim_close(e); }, 5);
        ASSERT_EQ(read(kind, p, turn, shift), 0) << log_;
        ASSERT_EQ(slot_entity_type(all(), 1), GCO_PSURFACE);
        const auto* surface = static_cast<const gco_psurface*>(all()[1].entity);
        ASSERT_GE(surface->ncols, 2);
        const double* corner = surface->rows[0] + 4 * (surface->ncols - 1);
        const double at[3] = {corner[0] + surface->origin[0], corner[1] + surface->origin[1],
                              corner[2] + surface->origin[2]};
        expect_xyz(at, 0, 11, 0);
    }
}

// An offset of a face or skin names the open solid's first face; a close of
// a face or skin names the open solid itself.
TEST_F(SurfacePrimitivesTest, OffsetNamesTheFaceAndCloseTheOpenSolid) {
    for (int kind : {6, 13}) {
        for (SurfPrimKind what : {SurfPrimKind::offset, SurfPrimKind::close}) {
            const bool offset = what == SurfPrimKind::offset;
            SCOPED_TRACE(std::to_string(kind) + (offset ? " offset" : " close"));
            const int p = offset ? open_with([](int e) { return surf_prim_offset(e); }, kind)
                                 : open_with([](int e) { return surf_prim_close(e); }, kind);
            ASSERT_EQ(read(what, p), 0) << log_;
            const int32_t S = 1;
            ASSERT_EQ(slot_entity_type(all(), S), GCO_OPEN_SOLID) << log_;
            EXPECT_EQ(all()[S].header->usage, 'g');
            const int32_t first_face = solid_at(S)->faceid[0];
            ASSERT_EQ(slot_entity_type(all(), first_face), GCO_FACE);
            const psol* s = last_psol(offset ? PSOL_OFFSET : PSOL_CLOSED_SURFACE);
            ASSERT_NE(s, nullptr);
            if (offset) {
                EXPECT_EQ(static_cast<const pofst*>(s->prim.record)->entity, first_face);
            } else {
                EXPECT_EQ(static_cast<const pclos*>(s->prim.record)->entity, S);
            }
            EXPECT_NE(log_.find("Offset simplification of face.  surf id "), std::string::npos) << log_;
        }
    }
}

// ---- Projection ----

TEST_F(SurfacePrimitivesTest, ProjectedSurfaceGetsAOneFaceOpenSolidBoundedByItsBoundaries) {
    // Placed by a quarter turn about z and a shift of 1 along z.
    const CatiaMatrix3x4 turn = catia_matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 1});
    const int p = open_with([](int e) { return surf_prim_project(e, {0, 0, -2}); }, 5);
    ASSERT_EQ(read(SurfPrimKind::project, p, turn), 0) << log_;
    ASSERT_EQ(slot_entity_type(all(), 1), GCO_PSURFACE);
    EXPECT_EQ(all()[1].header->usage, 'n');
    const psol* s = last_psol(PSOL_PROJECTION);
    ASSERT_NE(s, nullptr);
    const auto* r = static_cast<const pproj*>(s->prim.record);
    ASSERT_EQ(slot_entity_type(all(), r->entity), GCO_FACE);
    const gco_face* face = face_at(r->entity);
    EXPECT_EQ(face->surfid, 1);
    ASSERT_EQ(slot_entity_type(all(), face->solid), GCO_OPEN_SOLID);
    EXPECT_EQ(solid_at(face->solid)->faceid[0], r->entity);
    ASSERT_EQ(face->ndom, 1);
    ASSERT_EQ(face->nedges[0], 4);
    for (int k = 0; k < 4; ++k) {
        const int32_t e = face->edgeptr[k];
        ASSERT_EQ(slot_entity_type(all(), e), GCO_EDGE);
        EXPECT_EQ(slot_entity_type(all(), edge_at(e)->curvid), GCO_PCURVE);
        EXPECT_EQ(slot_entity_type(all(), edge_at(e)->vertid[0]), GCO_VERTEX);
    }
    // The unit direction and the plane, turned and shifted.
    expect_xyz(r->direction, 0, 0, -1);
    expect_xyz(r->plane, 0, 0, -4);
    expect_xyz(r->plane + 3, 0, 1, 0);
    expect_xyz(r->plane + 6, -1, 0, 0);
}

TEST_F(SurfacePrimitivesTest, ProjectedFaceHasItsReversedEdgesTurned) {
    // The face as the face reader gives it: its second edge used in reverse.
    open_with([](int e) { return surf_prim_project(e); }, 6, true);
    int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, derived = 0;
    int32_t model = 1, jent = number(face_);
    ASSERT_EQ(entity_info(&model, &jent, &type, &subtype, &size, &layer, &shown, &colour, &derived), 0);
    next_ = 1;
    ASSERT_EQ(process_face_gco(1, jent, size, layer, ids_.data(), slots_, &next_), 0);
    block_.num_ents = next_;
    const int32_t raw_face = solid_at(1)->faceid[0];
    std::vector<int32_t> raw_senses, raw_starts;
    for (int k = 0; k < face_at(raw_face)->nedges[0]; ++k) {
        raw_senses.push_back(face_at(raw_face)->direction[k]);
        raw_starts.push_back(edge_at(face_at(raw_face)->edgeptr[k])->vertid[0]);
    }
    ASSERT_EQ(std::count(raw_senses.begin(), raw_senses.end(), -1), 1);

    const int p = open_with([](int e) { return surf_prim_project(e); }, 6, true);
    ASSERT_EQ(read(SurfPrimKind::project, p), 0) << log_;
    const psol* s = last_psol(PSOL_PROJECTION);
    ASSERT_NE(s, nullptr);
    const int32_t face_id = static_cast<const pproj*>(s->prim.record)->entity;
    EXPECT_EQ(face_id, raw_face);
    const gco_face* face = face_at(face_id);
    ASSERT_EQ(face->nedges[0], static_cast<int32_t>(raw_senses.size()));
    for (size_t k = 0; k < raw_senses.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(face->direction[k], 1);
        const gco_edge* edge = edge_at(face->edgeptr[k]);
        // A turned edge starts where it used to end; every edge now starts
        // where the loop reaches it (the previous edge's end).
        if (raw_senses[k] < 0) {
            EXPECT_NE(edge->vertid[0], raw_starts[k]);
        }
        const gco_edge* before = edge_at(face->edgeptr[(k + raw_senses.size() - 1) % raw_senses.size()]);
        EXPECT_EQ(edge->vertid[0], before->vertid[1]);
    }
}

TEST_F(SurfacePrimitivesTest, ProjectedSkinNamesTheFirstFaceOfItsOpenSolid) {
    const int p = open_with([](int e) { return surf_prim_project(e); }, 13);
    ASSERT_EQ(read(SurfPrimKind::project, p), 0) << log_;
    ASSERT_EQ(slot_entity_type(all(), 1), GCO_OPEN_SOLID) << log_;
    EXPECT_EQ(all()[1].header->usage, 'g');
    const psol* s = last_psol(PSOL_PROJECTION);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<const pproj*>(s->prim.record)->entity, solid_at(1)->faceid[0]);
    EXPECT_NE(log_.find("Project simplification of face.  surf id "), std::string::npos) << log_;
}

TEST_F(SurfacePrimitivesTest, DirectionParallelToTheTargetPlaneIsRefused) {
    for (int kind : {5, 6}) {
        SCOPED_TRACE(kind);
        const int p = open_with([](int e) { return surf_prim_project(e, {1, 0, 0}); }, kind);
        EXPECT_EQ(read(SurfPrimKind::project, p), -1);
        EXPECT_NE(log_.find("Error: projection primitive direction is parallel to its plane\n"), std::string::npos)
            << log_;
        EXPECT_NE(slot_entity_type(all(), next_ - 1), GCO_PSOL);
    }
}

TEST_F(SurfacePrimitivesTest, DegenerateTargetPlaneIsRefused) {
    const int p = open_with(
        [](int e) {
            return catia_project_primitive(e, {0, 0, -1}, {0, 0, -5}, {1, 0, 0}, {2, 0, 0}, 0, 0);
        },
        5);
    EXPECT_EQ(read(SurfPrimKind::project, p), -1);
    EXPECT_NE(log_.find("Degenerate plane defined\n"), std::string::npos) << log_;
    EXPECT_EQ(next_, 1);
}

// ---- Refusals shared by the three ----

TEST_F(SurfacePrimitivesTest, PlaneElementIsRefusedByAllThree) {
    const struct {
        SurfPrimKind kind;
        int32_t status;
        const char* line;
    } cases[] = {
        {SurfPrimKind::offset, -1, "Offset of CATIA entity type 4 not supported\n"},
        {SurfPrimKind::project, -19, "Projection of CATIA entity type 4 not supported\n"},
        {SurfPrimKind::close, -19, "ERROR: Close of CATIA entity type 4 not supported\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const int p = c.kind == SurfPrimKind::offset    ? open_with([](int e) { return surf_prim_offset(e); }, 4)
                      : c.kind == SurfPrimKind::project ? open_with([](int e) { return surf_prim_project(e); }, 4)
                                                        : open_with([](int e) { return surf_prim_close(e); }, 4);
        EXPECT_EQ(read(c.kind, p), c.status);
        const size_t at = log_.find(c.line);
        ASSERT_NE(at, std::string::npos) << log_;
        EXPECT_NE(log_.find("for more information\n", at), std::string::npos) << log_;
        EXPECT_EQ(next_, 1);
    }
}

// The dispatcher reads the three kinds (the close of a surface named by its
// slot), and reports the plane's refusal as a primitive not read.
TEST_F(SurfacePrimitivesTest, DispatcherReadsTheThreeKinds) {
    for (SurfPrimKind kind : {SurfPrimKind::offset, SurfPrimKind::project, SurfPrimKind::close}) {
        const int p = kind == SurfPrimKind::offset    ? open_with([](int e) { return surf_prim_offset(e); }, 5)
                      : kind == SurfPrimKind::project ? open_with([](int e) { return surf_prim_project(e); }, 5)
                                                      : open_with([](int e) { return surf_prim_close(e); }, 5);
        EXPECT_EQ(dispatch(p), 0) << log_;
        EXPECT_EQ(slot_entity_type(all(), next_ - 1), GCO_PSOL) << log_;
    }
    const int plane = open_with([](int e) { return surf_prim_close(e); }, 4);
    EXPECT_NE(dispatch(plane), 0);
    EXPECT_TRUE(logged("Error reading primitive")) << log_;
}

TEST_F(SurfacePrimitivesTest, CloseOfASurfaceTakesItsIdentifierWithCnodeAndItsColour) {
    for (int32_t cnode : {0, 51095}) {
        SCOPED_TRACE(cnode);
        run_options.cnode = cnode;
        CatiaWriterModel m = model_with_solid();
        m.entities.push_back(surf_prim_square_surface());
        m.entities.back().colour = 3;
        catia_set_identifier(m.entities.back(), "LID");
        const int p = catia_add_primitive(m, surf_prim_close(1));
        ASSERT_TRUE(open_model(m));
        ASSERT_EQ(read(SurfPrimKind::close, p), 0) << log_;
        EXPECT_EQ(all()[1].header->usage, 'g');
        int index = -1;
        EXPECT_EQ(find_attribute_by_key(all(), 1, ATTR_KEY_TAG, &index) == 0, cnode != 0);
        EXPECT_EQ(find_attribute_by_key(all(), 1, ATTR_KEY_COLOUR, &index), 0);
        const psol* s = last_psol(PSOL_CLOSED_SURFACE);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(static_cast<const pclos*>(s->prim.record)->entity, 1);
        EXPECT_NE(log_.find("Close simplification of surf id 1\n"), std::string::npos) << log_;
    }
    run_options.cnode = 0;
}

// ---- Surface refit (prim_surf) ----

TEST_F(SurfacePrimitivesTest, PrimSurfRefitsTheSurfaceThroughTheGridCounts) {
    run_options.prim_surf = 230597;
    const struct {
        int u, v;
        int16_t cols, rows;
    } cases[] = {{0, 0, 8, 8}, {1, 2, 8, 8}, {4, 3, 10, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.u) + " x " + std::to_string(c.v));
        const int p = open_with([&](int e) { return surf_prim_close(e, c.u, c.v); }, 5);
        ASSERT_EQ(read(SurfPrimKind::close, p), 0) << log_;
        ASSERT_EQ(slot_entity_type(all(), 1), GCO_PSURFACE);
        const auto* net = static_cast<const gco_psurface*>(all()[1].entity);
        EXPECT_EQ(net->ncols, c.cols);
        EXPECT_EQ(net->nrows, c.rows);
        EXPECT_EQ(net->udegree, 3);
    }
}

// A grid count beyond the bound (or negative) is a corrupt block when the
// surfaces are to be refitted: refused before anything is read; without
// prim_surf the counts are not used.
TEST_F(SurfacePrimitivesTest, OutOfRangeGridCountsAreRefusedWhenRefitting) {
    for (int32_t prim_surf : {230597, 0}) {
        for (const std::array<int, 2> counts : {std::array<int, 2>{1001, 3}, std::array<int, 2>{3, -2}}) {
            SCOPED_TRACE(std::to_string(prim_surf) + " " + std::to_string(counts[0]) + " " + std::to_string(counts[1]));
            run_options.prim_surf = prim_surf;
            const int p = open_with([&](int e) { return surf_prim_offset(e, 1, 2, counts[0], counts[1]); }, 5);
            if (prim_surf != 0) {
                EXPECT_EQ(read(SurfPrimKind::offset, p), KW_PRIM_CORRUPT_VALUES);
                EXPECT_NE(log_.find("out of range\n"), std::string::npos) << log_;
                EXPECT_NE(log_.find("Error: reading offset data - solid "), std::string::npos) << log_;
                EXPECT_EQ(next_, 1);
            } else {
                EXPECT_EQ(read(SurfPrimKind::offset, p), 0) << log_;
            }
        }
    }
}

// A skin the skin reader skips (no faces) leaves no open solid: each reader
// reports it and fails instead of taking whatever lies in the slot.
TEST_F(SurfacePrimitivesTest, SkinWithoutFacesIsRefused) {
    const struct {
        SurfPrimKind kind;
        const char* line;
    } cases[] = {
        {SurfPrimKind::offset, "Offset of CATIA skin entity not supported\n"},
        {SurfPrimKind::project, "Project of CATIA skin entity not supported\n"},
        {SurfPrimKind::close, "Offset of CATIA skin entity not supported\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CatiaWriterModel m = model_with_solid();
        m.entities.push_back(catia_skin({}));
        const CatiaPrimitive p = c.kind == SurfPrimKind::offset    ? surf_prim_offset(1)
                                 : c.kind == SurfPrimKind::project ? surf_prim_project(1)
                                                                   : surf_prim_close(1);
        const int index = catia_add_primitive(m, p);
        ASSERT_TRUE(open_model(m));
        EXPECT_EQ(read(c.kind, index), -1);
        EXPECT_NE(log_.find(c.line), std::string::npos) << log_;
        EXPECT_NE(slot_entity_type(all(), next_ - 1), GCO_PSOL);
    }
}

TEST_F(SurfacePrimitivesTest, MissingElementLinkIsAReadFailure) {
    CatiaWriterModel m = model_with_solid();
    CatiaPrimitive p = surf_prim_close(-1);
    const int index = catia_add_primitive(m, p);
    ASSERT_TRUE(open_model(m));
    EXPECT_NE(read(SurfPrimKind::close, index), 0);
    EXPECT_NE(log_.find("ERROR  : reading close data - solid "), std::string::npos) << log_;
    EXPECT_EQ(next_, 1);
}

// A face placed by a turn, a move and a scale of 2: its plane keeps unit
// axes (turned) with its origin placed, its (u, v) curves and edges grow
// with the scale, and the projection converts into a closed block of 8 times
// the unplaced volume (10 x 10 x 5).
TEST_F(SurfacePrimitivesTest, FacePlacedByAScaleKeepsUnitPlaneAxesAndScalesItsCurves) {
    const CatiaMatrix3x4 placed = catia_matrix({0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {7, -3, 2});
    const int p = open_with([](int e) { return surf_prim_project(e); }, 6);
    ASSERT_EQ(read(SurfPrimKind::project, p, placed), 0) << log_;
    const auto* record = static_cast<const pproj*>(last_psol(PSOL_PROJECTION)->prim.record);
    const gco_face* face = face_at(record->entity);
    ASSERT_EQ(slot_entity_type(all(), face->surfid), GCO_PLANE);
    const auto* plane = static_cast<const gco_plane*>(all()[face->surfid].entity);
    expect_xyz(plane->org, 7, -3, 2);
    expect_xyz(plane->uvec, 0, 1, 0);
    expect_xyz(plane->vvec, -1, 0, 0);
    double far_corner[2] = {0, 0};
    for (int32_t k = 0; k < face->nedges[0]; ++k) {
        const gco_pcurve* c = face->curvelist[k];
        for (int i = 0; i < 2; ++i)
            far_corner[i] = std::max(far_corner[i], c->origin[i] + c->points[4 * (c->npoints - 1) + i]);
    }
    EXPECT_NEAR(far_corner[0], 20.0, 1e-9);
    EXPECT_NEAR(far_corner[1], 20.0, 1e-9);
    gco_data* brep = nullptr;
    int32_t count = 0;
    ASSERT_EQ(primitive_to_brep(all(), next_ - 1, &brep, &count), 0) << log_;
    std::vector<MeshTriangle> mesh;
    EXPECT_TRUE(facet_brep_solid(brep, 0, &mesh));
    free_brep_entity_block(&brep, count);
    const MeshCheck m = check_triangle_mesh(mesh, 1e-6);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    EXPECT_NEAR(m.volume, 8.0 * 500.0, 1e-6 * 4000.0);
}

}  // namespace
