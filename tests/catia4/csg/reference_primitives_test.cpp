// Volume, polyhedral, planar-face, import and macro primitives of CSG solids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/selection_masks.h"
#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/local_solids.h"
#include "catia4/csg/reference_primitives.h"
#include "catia4/read/workspace_dittos.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "transform/entity_transforms.h"
#include "transform/surface_transforms.h"
#include "transform/transform_record.h"
#include "primitives/primitive_to_brep.h"
#include "support/catia_csg_models.h"
#include "support/catia_csg_writer.h"

namespace {

// Reads volumes, planes, faces, surfaces and workspaces that a CSG primitive refers to, and checks
// the entities they become in the block. A test adds the referred element to a writer model first,
// then the primitive naming it through link 10 or a pointer, opens the model, and either
// dispatches the primitive or calls its reader directly to see the raw outputs. Placement is
// checked by comparing with the same element read unplaced and then transformed by hand. Opening a
// model again starts the block anew, so values needed across two opens are copied. The macro tests
// also depend on global masks, ditto state and local solid tables, which have to be saved, set up
// or freed around the reading.
const CatiaMatrix3x4 kRefPrimMirrorZ = catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 0});

// A primitive of the subtype whose parameter block names the entity at
// `base` through link 10 (the block of a close primitive, 0 x 0 counts).
CatiaPrimitive ref_prim_referring(int subtype, int base) {
    // The close primitive's block is reused because it already carries a reference to a base
    // entity; changing the subtype afterwards makes the dispatcher take it for another kind.
    // Setting base to -1 later gives a primitive without the link.
    CatiaPrimitive p = catia_close_primitive(base, 0, 0);
    p.subtype = subtype;
    return p;
}

// One square planar side [0, 4]^2 in the plane z = 1.
std::vector<CatiaWriterPlanarSide> ref_prim_square_side() {
    // Origin, two axes in the plane, then one loop of corners given in those axes, so the corner
    // {4, 4} lies at (4, 4, 1).
    return {CatiaWriterPlanarSide{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}}};
}

// A flat bilinear surface patch over [0, 2]^2 at z = 0.
CatiaWriterEntity ref_prim_flat_surface() {
    CatiaWriterPatch patch;
    patch.x = {0, 2, 0, 0};
    patch.y = {0, 0, 2, 0};
    // A zero z throughout makes the patch invariant under kRefPrimMirrorZ, which the mirror test
    // of the surface relies on.
    patch.z = {0, 0, 0, 0};
    return catia_surface(1, 1, {patch});
}

// Fixture that remembers the writer indexes of what it added: volume_ or element_ for the referred
// entity and primitive_ for the primitive. They are indexes, so number() has to turn them into
// entity numbers before a reader can use them.
class ReferencePrimitiveTest : public CsgPrimitiveTest {
protected:
    // The model of the solid stand-in, a box volume [0, 10]^3 on layer 9 and
    // the primitive made by make(volume index, first face index).
    template <typename Make>
    bool open_with_volume(Make make) {
        CatiaWriterModel m = model_with_solid();
        std::vector<int> faces;
        volume_ = catia_add_planar_volume(m, catia_box_sides(1), std::vector<int>(6, 1), &faces);
        // The volume and its faces on layer 9 (the CSG solid is on 7).
        m.entities[static_cast<size_t>(volume_)].layer = 9;
        for (int f : faces) m.entities[static_cast<size_t>(f)].layer = 9;
        // make runs after the volume and its faces are in the model, as it needs their indexes to
        // refer to them. The primitive goes last.
        primitive_ = catia_add_primitive(m, make(volume_, faces.at(0)));
        return open_model(m);
    }
    // The model of the solid stand-in, one element (made by add) and a
    // primitive of the subtype referring to it.
    template <typename Add>
    bool open_with_element(int subtype, Add add, const CatiaMatrix3x4& placement = catia_identity_matrix()) {
        CatiaWriterModel m = model_with_solid();
        // The element must be added before the primitive, because the index returned by add
        // becomes the primitive's reference.
        element_ = add(m);
        primitive_ = catia_add_primitive(m, ref_prim_referring(subtype, element_).placed(placement));
        return open_model(m);
    }
    const gco_face* first_face_of(int32_t solid_id) {
        // The slot must hold a B-rep or an open solid, as the cast is not checked here; callers
        // assert the slot type first. faceid holds block slots, not CATIA entity numbers.
        const auto* s = static_cast<const gco_brep*>(all()[solid_id].entity);
        return static_cast<const gco_face*>(all()[s->faceid[0]].entity);
    }
    // Smallest x among the vertices of the block.
    double min_vertex_x() {
        // If the block has no vertex the result stays 1e300, which fails the comparisons with 0 or
        // 5 instead of passing by accident.
        double x = 1e300;
        for (int32_t id = 0; id < next_; ++id) {
            if (slot_entity_type(all(), id) == GCO_VERTEX)
                x = std::min(x, static_cast<const gco_vertex*>(all()[id].entity)->org[0]);
        }
        return x;
    }

    int volume_ = 0, primitive_ = 0, element_ = 0;
};

// ---- The reference ----

TEST_F(ReferencePrimitiveTest, VolumeBlockInContinuationTakesLinkTenOfTheContinuation) {
    ASSERT_TRUE(open_with_volume([](int volume, int face) {
        CatiaPrimitive p = ref_prim_referring(CATIA_PRIM_VOLUME, volume);
        p.block_place = CatiaRecordPlace::continuation;
        // Were the reader to take link 10 from the primitive's own record, it would come back with
        // the number of a face and the last assertion would fail.
        p.primitive_link10 = face;  // a decoy on the primitive's own record
        return p;
    }));
    int32_t volume = -1, status = -1;
    read_volume_prim_data(1, solid(), number(primitive_), &volume, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(volume, number(volume_));
}

TEST_F(ReferencePrimitiveTest, ReferenceFailuresGiveTheirStatus) {
    struct Case {
        const char* name;
        CatiaRecordPlace place;
        // The point and the volume are both in the model in each case, so what differs is the link
        // and the place of the block. Target 1 thus reaches an existing entity of the wrong type,
        // which gives 3032, while a missing link or block gives 1992.
        int target;  // 0 the volume, 1 a point, -1 no link 10
        int32_t status;
    };
    const Case cases[] = {
        {"volume", CatiaRecordPlace::own, 0, 0},
        {"point", CatiaRecordPlace::own, 1, 3032},
        {"no link 10", CatiaRecordPlace::own, -1, 1992},
        {"no block", CatiaRecordPlace::none, 0, 1992},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatiaWriterModel m = model_with_solid();
        const int point = static_cast<int>(m.entities.size());
        m.entities.push_back(catia_point(1, 2, 3));
        const int volume = catia_add_planar_volume(m, catia_box_sides(1), std::vector<int>(6, 1));
        CatiaPrimitive p = ref_prim_referring(CATIA_PRIM_VOLUME, c.target == 1 ? point : volume);
        if (c.target < 0) p.base = -1;
        p.block_place = c.place;
        const int prim = catia_add_primitive(m, p);
        ASSERT_TRUE(open_model(m));
        int32_t found = -1, status = -1;
        read_volume_prim_data(1, solid(), number(prim), &found, &status);
        EXPECT_EQ(status, c.status);
        // On a failure the volume number is set to 0; the start value of -1 would show an output
        // left untouched.
        EXPECT_EQ(found, c.status == 0 ? number(volume) : 0);
    }
}

// ---- Volume ----

TEST_F(ReferencePrimitiveTest, VolumeFromTheDispatcherIsAPsolOfTheBrepSolid) {
    ASSERT_TRUE(open_with_volume([](int volume, int) { return ref_prim_referring(CATIA_PRIM_VOLUME, volume); }));
    ASSERT_EQ(dispatch(primitive_), 0) << log_;
    // The psol is made after the entities it stands on, so it takes the last slot. It holds the
    // slot of its B-rep in prim.id.
    ASSERT_EQ(gco_id_, next_ - 1);
    ASSERT_EQ(slot_entity_type(all(), gco_id_), GCO_PSOL);
    const psol* p = psol_at(gco_id_);
    EXPECT_EQ(p->subtype, PSOL_BREP);
    const int32_t brep = p->prim.id;
    // The writer's box may fail the volume reader's domain check and come
    // out open; either way it is the B-rep object.
    const int brep_type = slot_entity_type(all(), brep);
    EXPECT_TRUE(brep_type == GCO_BREP || brep_type == GCO_OPEN_SOLID) << brep_type;
    // The two slots trace back to different CATIA entities: the B-rep to the volume, the psol to
    // the CSG solid. Both take layer 9 from the volume, not the solid's layer 7.
    EXPECT_EQ(all()[brep].he_id, number(volume_));
    EXPECT_EQ(all()[brep].header->usage, 'g');
    EXPECT_EQ(all()[brep].header->layer_number, 9);
    EXPECT_EQ(all()[gco_id_].header->layer_number, 9);
    EXPECT_EQ(all()[gco_id_].header->usage, 'n');
    EXPECT_EQ(all()[gco_id_].he_id, solid());
}

// The primitive converter has no builder for the B-rep psol: it says so
// instead of dropping the primitive without a word.
TEST_F(ReferencePrimitiveTest, VolumePsolIsReportedByThePrimitiveConverter) {
    ASSERT_TRUE(open_with_volume([](int volume, int) { return ref_prim_referring(CATIA_PRIM_VOLUME, volume); }));
    ASSERT_EQ(dispatch(primitive_), 0) << log_;
    block_.num_ents = next_;
    LogCapture log;
    gco_data* brep = nullptr;
    // Starts at 7 so that the 0 checked below must have been written by the converter.
    int32_t count = 7;
    EXPECT_EQ(primitive_to_brep(all(), gco_id_, &brep, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_NE(log.text().find("Unsupported prim type 14\n"), std::string::npos) << log.text();
}

TEST_F(ReferencePrimitiveTest, VolumeModeZeroLeavesTheSolidAsRead) {
    // Elements 9 to 11 are the translation, so this moves by 5 in x. The box runs from 0 to 10,
    // hence the smallest vertex x is 5 when the transform is applied and 0 when it is not.
    const double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0};
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Both modes get the same shift, so the mode alone decides the outcome. The block is filled
    // afresh by each open; otherwise vertices left from mode 0 would hold the minimum at 0 in the
    // second round.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(open_with_volume([](int volume, int) { return ref_prim_referring(CATIA_PRIM_VOLUME, volume); }));
        int32_t status = -9;
        read_prim_volume(1, solid(), number(volume_), shift, identity, mode, ids_.data(), &block_, &next_, &status);
        ASSERT_EQ(status, 0);
        EXPECT_NEAR(min_vertex_x(), mode == 1 ? 5.0 : 0.0, 1e-9);
    }
}

TEST_F(ReferencePrimitiveTest, VolumeThatCannotBeReadFails) {
    // The "volume" is a point: the volume reader refuses it.
    CatiaWriterModel m = model_with_solid();
    const int point = static_cast<int>(m.entities.size());
    m.entities.push_back(catia_point(1, 2, 3));
    ASSERT_TRUE(open_model(m));
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    int32_t status = 0;
    read_prim_volume(1, solid(), number(point), identity, identity, 1, ids_.data(), &block_, &next_, &status);
    EXPECT_EQ(status, -1);
    // The failure is allowed to leave slots behind, but none of them may be a psol, as that would
    // stand for a finished primitive.
    for (int32_t id = 0; id < next_; ++id) {
        EXPECT_NE(slot_entity_type(all(), id), GCO_PSOL);
    }
}

// ---- Planar face and polyhedral ----

TEST_F(ReferencePrimitiveTest, PlanarFaceOnAPlaneIsAPlaneOfUsageN) {
    ASSERT_TRUE(open_with_element(
        CATIA_PRIM_PLANAR_FACE,
        [](CatiaWriterModel& m) {
            m.entities.push_back(catia_plane({0, 0, 2}, {1, 0, 0}, {0, 1, 0}));
            return static_cast<int>(m.entities.size()) - 1;
        },
        catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 3})));
    ASSERT_EQ(dispatch(primitive_), 0) << log_;
    ASSERT_EQ(slot_entity_type(all(), gco_id_), GCO_PLANE);
    EXPECT_EQ(all()[gco_id_].header->usage, 'n');
    EXPECT_EQ(all()[gco_id_].he_id, number(element_));
    // The entity map leads from the CATIA number of the plane to its slot, so a later reference to
    // the same plane can find it.
    EXPECT_EQ(ids_[static_cast<size_t>(number(element_))], gco_id_);
    const auto* plane = static_cast<const gco_plane*>(all()[gco_id_].entity);
    // The plane lies at z = 2 and the primitive moves it by 3, giving 5.
    EXPECT_NEAR(plane->org[2], 5.0, 1e-12);  // placed by the primitive transform
}

TEST_F(ReferencePrimitiveTest, PlanarFaceOnAPlaneUnderAMirrorIsReversed) {
    auto add_plane = [](CatiaWriterModel& m) {
        m.entities.push_back(catia_plane({0, 0, 2}, {1, 0, 0}, {0, 1, 0}));
        return static_cast<int>(m.entities.size()) - 1;
    };
    // Expected: the plane as read, mirrored by the plane transform alone, then reversed.
    ASSERT_TRUE(open_with_element(CATIA_PRIM_PLANAR_FACE, add_plane));
    ASSERT_EQ(dispatch(primitive_), 0) << log_;
    const gco_transform mirror = transform_from_values(kRefPrimMirrorZ.data());
    // transform_plane takes the address of a pointer to the plane, which with_holder provides for
    // the untyped entity pointer of the slot.
    ASSERT_EQ(with_holder<gco_plane>(all()[gco_id_].entity, [&](gco_plane** h) { return transform_plane(&mirror, h); }),
              0);
    // Copied by value, because the second open below replaces the contents of the block. The copy
    // has its origin at z = -2, the mirror image of 2.
    const gco_plane mirrored = *static_cast<const gco_plane*>(all()[gco_id_].entity);

    ASSERT_TRUE(open_with_element(CATIA_PRIM_PLANAR_FACE, add_plane, kRefPrimMirrorZ));
    ASSERT_EQ(dispatch(primitive_), 0) << log_;
    ASSERT_EQ(slot_entity_type(all(), gco_id_), GCO_PLANE);
    const auto* plane = static_cast<const gco_plane*>(all()[gco_id_].entity);
    // A mirror changes the orientation of space, so the reader turns the plane round: the four
    // coefficients change sign while the origin stays at the mirrored point. Negating all four
    // describes the same set of points with the opposite normal.
    EXPECT_NEAR(plane->a, -mirrored.a, 1e-12);
    EXPECT_NEAR(plane->b, -mirrored.b, 1e-12);
    EXPECT_NEAR(plane->c, -mirrored.c, 1e-12);
    EXPECT_NEAR(plane->d, -mirrored.d, 1e-12);
    // Without this check a plane whose coefficients were all zero would pass the four sign
    // comparisons.
    EXPECT_NEAR(std::fabs(plane->c), 1.0, 1e-12);
    expect_xyz(plane->org, mirrored.org[0], mirrored.org[1], mirrored.org[2]);
}

TEST_F(ReferencePrimitiveTest, PlanarFaceOnAFaceIsAnOpenSolidWhoseFaceAMirrorReverses) {
    auto add_face = [](CatiaWriterModel& m) { return catia_add_planar_faces(m, ref_prim_square_side()).at(0); };
    ASSERT_TRUE(open_with_element(CATIA_PRIM_PLANAR_FACE, add_face));
    ASSERT_EQ(dispatch(primitive_), 0) << log_;
    ASSERT_EQ(slot_entity_type(all(), gco_id_), GCO_OPEN_SOLID);
    EXPECT_EQ(all()[gco_id_].header->usage, 'n');
    // Expected under the mirror: the face as read, mirrored by the solid
    // transform alone, then reversed.
    const gco_transform mirror = transform_from_values(kRefPrimMirrorZ.data());
    ASSERT_NE(transform_brep_solid(all(), next_, 0, &mirror, gco_id_), -1);
    // Direction and edge list are copied out before the model is opened again, since first_face_of
    // returns a pointer into the block.
    const int32_t mirrored_dirn = first_face_of(gco_id_)->dirn;
    const std::vector<int32_t> mirrored_edges(first_face_of(gco_id_)->edgeptr,
                                              first_face_of(gco_id_)->edgeptr + first_face_of(gco_id_)->nedges[0]);

    ASSERT_TRUE(open_with_element(CATIA_PRIM_PLANAR_FACE, add_face, kRefPrimMirrorZ));
    ASSERT_EQ(dispatch(primitive_), 0) << log_;
    ASSERT_EQ(slot_entity_type(all(), gco_id_), GCO_OPEN_SOLID);
    const gco_face* face = first_face_of(gco_id_);
    // Reversing a face takes two changes that belong together: its direction changes sign and its
    // loop is walked backwards. With one of them missing, the loop would no longer agree with the
    // side the face looks to.
    EXPECT_EQ(face->dirn, -mirrored_dirn);
    std::vector<int32_t> edges(face->edgeptr, face->edgeptr + face->nedges[0]);
    // Edge slots of two separate reads can be compared because both start with an empty block and
    // read the same face in the same order. Turning the list back must give the order of the
    // mirrored face.
    std::reverse(edges.begin(), edges.end());
    EXPECT_EQ(edges, mirrored_edges);
}

TEST_F(ReferencePrimitiveTest, PlanarFaceRefusesASurfaceThatPolyhedralReads) {
    auto add_surface = [](CatiaWriterModel& m) {
        m.entities.push_back(ref_prim_flat_surface());
        return static_cast<int>(m.entities.size()) - 1;
    };
    ASSERT_TRUE(open_with_element(CATIA_PRIM_PLANAR_FACE, add_surface));
    LogCapture log;
    int32_t id = -7, status = 0;
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Called directly and not through the dispatcher, so that the untouched id of -7 and the
    // reader's own status can be seen.
    read_prim_planar_face(1, solid(), number(primitive_), identity, identity, ids_.data(), &block_, &next_, &id,
                          &status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(id, -7);
    EXPECT_NE(log.text().find("Plane approximation processing type error\n"), std::string::npos) << log.text();

    // The same surface is accepted under the other subtype, so the refusal above comes from the
    // kind of primitive and not from damaged data.
    ASSERT_TRUE(open_with_element(CATIA_PRIM_POLYHEDRAL, add_surface, kRefPrimMirrorZ));
    ASSERT_EQ(dispatch(primitive_), 0) << log_;
    ASSERT_EQ(slot_entity_type(all(), gco_id_), GCO_PSURFACE);
    EXPECT_EQ(all()[gco_id_].header->usage, 'n');
    EXPECT_EQ(all()[gco_id_].he_id, number(element_));
}

TEST_F(ReferencePrimitiveTest, PolyhedralSurfaceUnderAMirrorIsReversedInU) {
    auto add_surface = [](CatiaWriterModel& m) {
        m.entities.push_back(ref_prim_flat_surface());
        return static_cast<int>(m.entities.size()) - 1;
    };
    // Expected: the surface as read, mirrored by the surface transform alone,
    // with its rows read backwards.
    ASSERT_TRUE(open_with_element(CATIA_PRIM_POLYHEDRAL, add_surface));
    ASSERT_EQ(dispatch(primitive_), 0) << log_;
    const gco_transform mirror = transform_from_values(kRefPrimMirrorZ.data());
    ASSERT_EQ(with_holder<gco_psurface>(all()[gco_id_].entity,
                                        [&](gco_psurface** h) { return transform_psurface(&mirror, h); }),
              0);
    const auto* mirrored = static_cast<const gco_psurface*>(all()[gco_id_].entity);
    // With a single column, reading a row backwards would change nothing and the test could not
    // fail.
    ASSERT_GE(mirrored->ncols, 2);
    std::vector<std::vector<double>> expected;
    for (int r = 0; r < mirrored->nrows; ++r) {
        for (int c = mirrored->ncols - 1; c >= 0; --c) {
            // A row stores four values for each point, hence the step of 4 * c; the first three
            // are compared as x, y and z. Columns are gathered from last to first, so a row of
            // points p0 p1 p2 p3 is expected as p3 p2 p1 p0.
            const double* q = mirrored->rows[r] + 4 * c;
            expected.push_back({q[0], q[1], q[2]});
        }
    }

    ASSERT_TRUE(open_with_element(CATIA_PRIM_POLYHEDRAL, add_surface, kRefPrimMirrorZ));
    ASSERT_EQ(dispatch(primitive_), 0) << log_;
    ASSERT_EQ(slot_entity_type(all(), gco_id_), GCO_PSURFACE);
    const auto* surface = static_cast<const gco_psurface*>(all()[gco_id_].entity);
    // The sizes are compared before the loop, since k indexes expected without a bound check of
    // its own.
    ASSERT_EQ(static_cast<size_t>(surface->nrows) * static_cast<size_t>(surface->ncols), expected.size());
    size_t k = 0;
    for (int r = 0; r < surface->nrows; ++r) {
        for (int c = 0; c < surface->ncols; ++c, ++k) {
            SCOPED_TRACE(k);
            // The patch lies in z = 0, where the mirror moves no point, so a mismatch here points
            // to the order of the points and not to their positions.
            expect_xyz(surface->rows[r] + 4 * c, expected[k][0], expected[k][1], expected[k][2]);
        }
    }
}

// A plane under a polyhedral primitive stays a plane, placed as one.
TEST_F(ReferencePrimitiveTest, PolyhedralPlaneIsAPlacedPlane) {
    ASSERT_TRUE(open_with_element(
        CATIA_PRIM_POLYHEDRAL,
        [](CatiaWriterModel& m) {
            m.entities.push_back(catia_plane({0, 0, 2}, {1, 0, 0}, {0, 1, 0}));
            return static_cast<int>(m.entities.size()) - 1;
        },
        catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 3})));
    ASSERT_EQ(dispatch(primitive_), 0) << log_;
    ASSERT_EQ(slot_entity_type(all(), gco_id_), GCO_PLANE);
    EXPECT_NEAR(static_cast<const gco_plane*>(all()[gco_id_].entity)->org[2], 5.0, 1e-12);
}

TEST_F(ReferencePrimitiveTest, PolyhedralFaceIsAnOpenSolid) {
    ASSERT_TRUE(open_with_element(CATIA_PRIM_POLYHEDRAL, [](CatiaWriterModel& m) {
        return catia_add_planar_faces(m, ref_prim_square_side()).at(0);
    }));
    ASSERT_EQ(dispatch(primitive_), 0) << log_;
    ASSERT_EQ(slot_entity_type(all(), gco_id_), GCO_OPEN_SOLID);
    // The face is wrapped in an open solid and is reached through its face list, as for the
    // planar-face primitive.
    EXPECT_EQ(first_face_of(gco_id_)->gco_type, GCO_FACE);
}

TEST_F(ReferencePrimitiveTest, ReferenceReadFailuresAreReported) {
    // Planar-face and polyhedral primitives without link 10.
    CatiaWriterModel m = model_with_solid();
    const int point = static_cast<int>(m.entities.size());
    m.entities.push_back(catia_point(1, 2, 3));
    CatiaPrimitive unlinked = ref_prim_referring(CATIA_PRIM_PLANAR_FACE, point);
    // Dropping the base removes link 10 while the parameter block stays. The point is in the
    // model, but neither primitive refers to it.
    unlinked.base = -1;
    const int planar = catia_add_primitive(m, unlinked);
    // The first primitive has already been added to the model, so changing the description here
    // affects the second one alone.
    unlinked.subtype = CATIA_PRIM_POLYHEDRAL;
    const int polyhedral = catia_add_primitive(m, unlinked);
    ASSERT_TRUE(open_model(m));
    EXPECT_EQ(dispatch(planar), 1992);
    EXPECT_TRUE(logged("Error: reading plane approximation data - solid " + std::to_string(solid()))) << log_;
    EXPECT_NE(dispatch(polyhedral), 0);
    EXPECT_TRUE(logged("Error: reading split surface data - solid " + std::to_string(solid()))) << log_;
}

TEST_F(ReferencePrimitiveTest, PlanarFaceOnAVolumeIsATypeError) {
    ASSERT_TRUE(open_with_volume([](int volume, int) { return ref_prim_referring(CATIA_PRIM_PLANAR_FACE, volume); }));
    EXPECT_NE(dispatch(primitive_), 0);
    EXPECT_TRUE(logged("Plane approximation processing type error\n")) << log_;
    // The type is refused before anything of the volume is read into the block, as the count of 0
    // shows.
    EXPECT_EQ(next_, 0);
}

// ---- Import ----

TEST_F(ReferencePrimitiveTest, ImportWithoutLocalSolidFailsWithoutMessage) {
    ASSERT_TRUE(open_with_volume([](int, int) { return catia_primitive_of_subtype(CATIA_PRIM_IMPORT); }));
    LogCapture log;
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    int32_t id = -7, status = 0;
    // The count is noted just before the call, so the test asks for no new entity whatever the
    // fixture's start value is.
    const int32_t before = next_;
    read_prim_import(1, solid(), number(primitive_), identity, identity, 0, ids_.data(), &block_, &next_, &id, &status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(next_, before);
    EXPECT_EQ(log.text(), "");
}

// The import primitive's pointer 1 names a local solid record (type 13)
// whose pointer 3 names the volume; with the primitive placed by a shift,
// the dispatcher reads the volume where it lies. Needs the local solid
// lookup of the smart solid reader.
TEST_F(ReferencePrimitiveTest, ImportFromTheDispatcherIsNotTransformed) {
    CatiaWriterModel m = model_with_solid();
    volume_ = catia_add_planar_volume(m, catia_box_sides(1), std::vector<int>(6, 1));
    // The local solid record: type 13 off every ring, pointer 3 the volume.
    CatiaWriterEntity local = catia_data_entity(13, {0.0});
    local.ring = -1;
    // The volume has to be the third pointer, so links 10 and 11 are filled with plain zero values
    // and link 12 carries the reference.
    local.links = {{10, 0, 0, CatiaLinkTarget::value}, {11, 0, 0, CatiaLinkTarget::value}, {12, volume_}};
    const int local_index = static_cast<int>(m.entities.size());
    m.entities.push_back(local);
    CatiaPrimitive p = catia_primitive_of_subtype(CATIA_PRIM_IMPORT);
    p.base = local_index;  // pointer 1 of the primitive's Index record
    p.placed(catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 0, 0}));
    primitive_ = catia_add_primitive(m, p);
    // The local solid table is built from a smart solid that has the import primitive as its
    // operand. Without it the primitive would belong to no table and its local solid could not be
    // looked up.
    CatiaCsgSolid smart;
    smart.tokens = {csg_operand(1)};
    smart.operands = {primitive_};
    smart.smart = true;
    const int smart_solid = catia_add_csg_solid(m, smart);
    ASSERT_TRUE(open_model(m));
    int32_t* table = nullptr;
    int32_t history_updated = 0, table_status = 0;
    // The table must exist before the dispatch, because the import reader finds the volume through
    // it. It stays in force until free_local_solid_tables below.
    build_local_solid_table(1, number(smart_solid), &table, &history_updated, &table_status);
    ASSERT_EQ(table_status, 0);
    // The fixture as the operand lookup of the smart solid reader sees it.
    int32_t position = 0, step_local = 0, pointer_type = 0;
    // Both lookups must lead from the primitive to the same record. Checking them here separates a
    // badly built fixture from a fault in the import reader.
    EXPECT_EQ(get_local_solid(number(primitive_), &position, &step_local, &pointer_type), number(local_index));
    int32_t partner = 0, operation = 0, lookup_type = 0;
    EXPECT_EQ(find_local_solid(number(primitive_), &partner, &operation, &lookup_type), number(local_index));
    // Import is one of the feature kinds that are refused while this option is off.
    run_options.smart = 1;
    EXPECT_EQ(dispatch(primitive_), 0) << log_;
    // Freed before the next ASSERT, which leaves the function when it fails and would otherwise
    // skip the release.
    free_local_solid_tables();
    ASSERT_EQ(slot_entity_type(all(), gco_id_), GCO_PSOL);
    EXPECT_EQ(psol_at(gco_id_)->subtype, PSOL_BREP);
    // The box starts at x = 0; had the primitive's shift of 5 been applied, the smallest x would
    // be 5.
    EXPECT_NEAR(min_vertex_x(), 0.0, 1e-9);  // the shift of the primitive is not applied
}

// ---- Macro ----

class MacroPrimitiveTest : public ReferencePrimitiveTest {
protected:
    void SetUp() override {
        ReferencePrimitiveTest::SetUp();
        // Masks, filter state and the ditto option are globals shared by the whole test program.
        // They are saved before select_all_entity_types overwrites the entity mask, and TearDown
        // puts them back.
        std::copy(entmask, entmask + KW_ENTMASK_SIZE, saved_entmask_);
        std::copy(laymask, laymask + KW_LAYMASK_SIZE, saved_laymask_);
        saved_filter_state_ = layer_filter_state;
        select_all_entity_types();
        // CSG solids must be selected, since the macro reads the solids of its workspace by a pass
        // over entities that goes by these masks.
        entmask[MASK_CSG] = 1;
        keep_ditto_ = run_options.offditto;
        // Done here and again in TearDown, so that neither an earlier test nor a later one shares
        // ditto state with this one.
        reset_ditto_state();
    }
    void TearDown() override {
        std::copy(saved_entmask_, saved_entmask_ + KW_ENTMASK_SIZE, entmask);
        std::copy(saved_laymask_, saved_laymask_ + KW_LAYMASK_SIZE, laymask);
        layer_filter_state = saved_filter_state_;
        run_options.offditto = keep_ditto_;
        reset_ditto_state();
        // The base class goes last, in the reverse order of SetUp, so its state is still there
        // while the globals are restored.
        ReferencePrimitiveTest::TearDown();
    }
    // A workspace of n CSG solids, each of one sphere primitive, and the
    // macro primitive (link 10 the workspace). With smart set a smart solid
    // of the macro follows (outer_).
    bool open_macro(int n, bool smart = false) {
        CatiaWriterModel m = model_with_solid();
        std::vector<CatiaWriterEntity> solids;
        for (int i = 0; i < n; ++i) {
            // The centres are 10 apart and the radius is 1, so the spheres do not touch: for n = 3
            // they lie at x = 0, 10 and 20.
            const int sphere = catia_add_primitive(m, catia_sphere_primitive({10.0 * i, 0, 0}, 1));
            CatiaCsgSolid s;
            s.tokens = {csg_operand(1)};
            s.operands = {sphere};
            catia_add_csg_solid_with_facets(m, s);
            // The solid must be the last entity added, as it is taken from the end of the model
            // and handed to the workspace instead. Its sphere stays behind in the model, and the
            // operand index still names it.
            solids.push_back(m.entities.back());
            m.entities.pop_back();
        }
        const int workspace = catia_add_workspace(m, solids);
        // The workspace is added first because the macro refers to it by index.
        primitive_ = catia_add_primitive(m, ref_prim_referring(CATIA_PRIM_MACRO, workspace));
        if (smart) {
            CatiaCsgSolid outer;
            outer.tokens = {csg_operand(1)};
            outer.operands = {primitive_};
            outer.smart = true;
            // The smart solid has the macro as its one operand; its index is kept so that a test
            // can build the table of this solid.
            outer_ = catia_add_csg_solid(m, outer);
        }
        // The solid pass walks at most as many entities as the block has slots.
        return open_model(m) && grow_gco_block(&block_, 512) == 0;
    }
    int32_t read_macro(int32_t* id) {
        LogCapture log;
        int32_t status = -9;
        int32_t masks[KW_ENTMASK_SIZE];
        // The reader gets a copy of the entity mask, so the array it works with is separate from
        // the global one.
        std::copy(entmask, entmask + KW_ENTMASK_SIZE, masks);
        const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        // The primitive's number comes before the solid's here, the other way round from the
        // volume, planar-face and import readers. Both are plain integers, so a swap would
        // compile.
        read_prim_macro(1, number(primitive_), solid(), 0, masks, identity, ids_.data(), &block_, &next_, id, &status);
        // The call bypasses the dispatch helper, so the captured text is stored in log_ by hand
        // for logged() and the failure messages.
        log_ = log.text();
        return status;
    }
    std::vector<int32_t> csols() {
        std::vector<int32_t> out;
        // Slots are visited upwards, so the result lists the solids in the order they were made
        // and a combined solid comes last.
        for (int32_t id = 0; id < next_; ++id) {
            if (slot_entity_type(all(), id) == GCO_CSOL) out.push_back(id);
        }
        return out;
    }

    int32_t saved_entmask_[KW_ENTMASK_SIZE] = {};
    int32_t saved_laymask_[KW_LAYMASK_SIZE] = {};
    int32_t saved_filter_state_ = -1;
    int32_t keep_ditto_ = 1;
    int outer_ = 0;
};

TEST_F(MacroPrimitiveTest, ExplodedMacroOfThreeSolidsIsCombinedIntoAFourth) {
    run_options.offditto = 0;
    ASSERT_TRUE(open_macro(3));
    int32_t id = 0;
    ASSERT_EQ(read_macro(&id), 0) << log_;
    const std::vector<int32_t> c = csols();
    ASSERT_EQ(c.size(), 4u) << log_;
    EXPECT_EQ(id, c[3]);
    EXPECT_EQ(id, next_ - 1);
    const auto* combined = static_cast<const csol*>(all()[id].entity);
    // Each operation joins two operands, so three solids take two operations.
    ASSERT_EQ(combined->nops, 2);
    // An operation is stored as code, first operand, second operand. The first joins slots c[0]
    // and c[1]; the second has -1 in place of a slot, which stands for the result of the first
    // operation, and adds c[2].
    EXPECT_EQ(std::vector<int32_t>(combined->ops[0], combined->ops[0] + 3), (std::vector<int32_t>{1, c[0], c[1]}));
    EXPECT_EQ(std::vector<int32_t>(combined->ops[1], combined->ops[1] + 3), (std::vector<int32_t>{1, -1, c[2]}));
    EXPECT_EQ(combined->op_state[0], 1);
    EXPECT_EQ(combined->op_state[1], 1);
    for (int32_t s : c) {
        EXPECT_EQ(all()[s].header->usage, 'g');
    }
}

TEST_F(MacroPrimitiveTest, ExplodedMacroOfOneSolidGivesThatSolid) {
    run_options.offditto = 0;
    ASSERT_TRUE(open_macro(1));
    int32_t id = 0;
    ASSERT_EQ(read_macro(&id), 0) << log_;
    const std::vector<int32_t> c = csols();
    // With a single solid there is nothing to combine, so no further solid is made and the id is
    // that of the solid itself.
    ASSERT_EQ(c.size(), 1u) << log_;
    EXPECT_EQ(id, c[0]);
}

TEST_F(MacroPrimitiveTest, WorkspaceSolidsReadInsideTheSolidKeepItsTablesAndStepState) {
    // The workspace's solids, read with smart on, build and free tables of
    // their own while the smart solid using the macro is being read: its table and step
    // state must come back unchanged, at the same address.
    run_options.offditto = 0;
    run_options.smart = 1;
    ASSERT_TRUE(open_macro(2, true));
    int32_t* table = nullptr;
    int32_t history_updated = 0, table_status = 0;
    build_local_solid_table(1, number(outer_), &table, &history_updated, &table_status);
    ASSERT_EQ(table_status, 0);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(current_local_solid_table(), table);
    // The values are copied, as the table itself could be overwritten or freed during the macro;
    // comparing it with itself would prove nothing.
    const std::vector<int32_t> before(table, table + 7);
    // A known step state is set before the reading, because the solids of the workspace go through
    // steps of their own and would leave other values behind.
    set_csg_step_state(0, 1);
    int32_t id = 0;
    // The status is kept and asserted only after the cleanup below, so that a failed read still
    // has its table and step state checked and its table freed.
    const int32_t status = read_macro(&id);
    EXPECT_EQ(current_local_solid_table(), table);
    // The contents are read only while the address is still the current one; after a change the
    // old pointer might lead to freed memory.
    if (current_local_solid_table() == table) {
        EXPECT_EQ(std::vector<int32_t>(table, table + 7), before);
    }
    int32_t position = -1, operand = -1;
    // Both start at -1, so the expected 0 and 1 must come from the saved state.
    get_csg_step_state(&position, &operand);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(operand, 1);
    free_local_solid_tables();
    run_options.smart = 0;
    ASSERT_EQ(status, 0) << log_;
    // Two solids from the workspace and the one that combines them.
    EXPECT_EQ(csols().size(), 3u) << log_;
}

TEST_F(MacroPrimitiveTest, KeptStructureGivesTheDitto) {
    run_options.offditto = 1;
    ASSERT_TRUE(open_macro(3));
    int32_t id = 0;
    ASSERT_EQ(read_macro(&id), 0) << log_;
    EXPECT_EQ(id, next_ - 1);
    // With the structure kept, the three solids are not combined: the macro's id is the slot of
    // one ditto, which carries the number of the primitive and not of the workspace.
    EXPECT_EQ(slot_entity_type(all(), id), GCO_DITTO);
    EXPECT_EQ(all()[id].he_id, number(primitive_));
}

TEST_F(MacroPrimitiveTest, FailedDittoReadIsAFailure) {
    // The macro names no workspace (no link 10).
    run_options.offditto = 0;
    CatiaWriterModel m = model_with_solid();
    CatiaPrimitive p = catia_primitive_of_subtype(CATIA_PRIM_MACRO);
    primitive_ = catia_add_primitive(m, p);
    ASSERT_TRUE(open_model(m));
    int32_t id = 5;
    EXPECT_NE(read_macro(&id), 0);
    // The start value 5 has to be replaced by -1, so a caller that looked at the id alone would
    // still not take it for a slot.
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(logged("Error: reading macro primitive")) << log_;
}

}  // namespace
