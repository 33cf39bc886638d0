// General sweeps of a smart CSG solid whose face reference (kind 13,
// position 1) finds an end face in the sweep's local solid: the contour
// plane is the end face's plane, the end-face variable takes the profile
// from the face's edges, and the dispatcher places the plane by the
// primitive's transform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "catia4/csg/contour_primitive_blocks.h"
#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/sweep_test_support.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/entity_stacks.h"
#include "catia4/csg/face_references.h"
#include "catia4/csg/local_solids.h"
#include "catia4/csg/sweep_members.h"
#include "catia4/model/codecs.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "support/catia_csg_writer.h"

namespace {

// Entities of the models: 0 the CSG solid stand-in (layer and he_id source
// of the reader), then these.
constexpr int kSefPlane = 1;     // reference plane (the xy plane)
constexpr int kSefAxis = 2;      // sweep axis system
constexpr int kSefSpine = 3;     // spine line along z
constexpr int kSefSide = 4;      // the sweep's own profile: sides of the unit square, 4 to 7
constexpr int kSefEndPlane = 8;  // the end face's base plane: origin (1, 2, 3), axes y and z
constexpr int kSefBound = 9;     // the end face's boundary lines, 9 to 12, in edge order

const double kSefIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// How the end face is written.
struct SefEndFace {
    bool plane_readable = true;     // false: its base plane holds three doubles only
    std::vector<bool> edge_curves;  // per edge: the boundary line is on its support ring
    bool decoy_first = false;       // the group lists first a face on the reference plane, numbered after it
    bool childless_after = false;   // the group lists after it a face whose base element cannot be found
};

class SweepEndFaceTest : public CsgPrimitiveTest {
protected:
    void SetUp() override {
        CsgPrimitiveTest::SetUp();
        free_local_solid_tables();
        set_csg_step_state(0, 0);
        unsetenv("KW_USE_END_FACE_FOR_SWEEP");
    }
    void TearDown() override {
        stack_free(0);
        free_local_solid_tables();
        set_csg_step_state(0, 0);
        CsgPrimitiveTest::TearDown();
    }

    // The sweep (nbct as given, -1: its four profile pointers) of the square
    // along the spine, placed by `placement`, as the first operand of a smart
    // CSG solid whose local solid for it lists one face group holding the
    // end face. Opens the model and builds the solid's local solid table.
    bool open_end_face_sweep(const SefEndFace& end, CatiaForm form = CatiaForm::aix, int nbct = -1,
                             const CatiaMatrix3x4& placement = catia_identity_matrix()) {
        CatiaWriterModel m = model_with_solid();
        m.form = form;
        add_square_sweep_elements(m);
        m.entities.push_back(end.plane_readable ? catia_plane({1, 2, 3}, {0, 1, 0}, {0, 0, 1})
                                                : catia_data_entity(4, {1, 2, 3}));
        // The end face's boundary: a unit square in its plane.
        m.entities.push_back(catia_line({1, 2, 3}, {1, 3, 3}));
        m.entities.push_back(catia_line({1, 3, 3}, {1, 3, 4}));
        m.entities.push_back(catia_line({1, 3, 4}, {1, 2, 4}));
        m.entities.push_back(catia_line({1, 2, 4}, {1, 2, 3}));

        CatiaPrimitive p = catia_sweep_primitive(kSefPlane, kSefAxis, {}, {kSefSpine},
                                                 {kSefSide, kSefSide + 1, kSefSide + 2, kSefSide + 3}, nbct);
        p.placed(placement);
        sweep_ = catia_add_primitive(m, p);

        CatiaWriterBrepFace face;
        face.surface = kSefEndPlane;
        face.loops = {{straight_edge(0, 0, 1, 0), straight_edge(1, 0, 1, 1), straight_edge(1, 1, 0, 1),
                       straight_edge(0, 1, 0, 0)}};
        face_ = catia_add_face(m, face);
        const std::vector<bool> curves = end.edge_curves.empty() ? std::vector<bool>(4, true) : end.edge_curves;
        for (int k = 0; k < 4; ++k) {
            if (curves[static_cast<size_t>(k)]) catia_link_support_ring(m, {face_ + 2 + k, kSefBound + k});
        }

        int group = -1;
        if (end.decoy_first) {
            CatiaWriterBrepFace other;
            other.surface = kSefPlane;
            other.loops = {{straight_edge(0, 0, 1, 0), straight_edge(1, 0, 0, 0)}};
            decoy_ = catia_add_face(m, other);
            group = sef_add(m, catia_face_group({decoy_, face_}, {{1, {1}}, {0, {2}}}));
        } else if (end.childless_after) {
            CatiaWriterBrepFace other;
            other.surface = kSefPlane;
            other.link_surface = false;
            other.loops = {{straight_edge(0, 0, 1, 0), straight_edge(1, 0, 0, 0)}};
            decoy_ = catia_add_face(m, other);
            group = sef_add(m, catia_face_group({face_, decoy_}, {{0, {1}}, {1, {2}}}));
        } else {
            group = sef_add(m, catia_face_group({face_}, {{0, {1}}}));
        }
        const int local = sef_add(m, catia_grouped_local_solid({csg_operand(1)}, {group}));
        const int filler = sef_add(m, catia_data_entity(1, {0, 0, 0}));
        CatiaCsgSolid s;
        s.tokens = {csg_op(1), csg_operand(1), csg_operand(2)};
        s.operands = {sweep_, filler};
        s.local_solids = {local};
        s.smart = true;
        smart_solid_ = catia_add_csg_solid(m, s);
        if (!open_model(m)) return false;
        int32_t* table = nullptr;
        int32_t updated = 0, status = -1;
        build_local_solid_table(1, number(smart_solid_), &table, &updated, &status);
        return status == 0;
    }
    static int sef_add(CatiaWriterModel& m, CatiaWriterEntity e) {
        e.ring = -1;
        m.entities.push_back(e);
        return static_cast<int>(m.entities.size()) - 1;
    }

    // read_prim_contour_data of the sweep; the plane decoded.
    std::vector<double> contour_plane(int32_t* nbct, int32_t* status, double preset = 0.0) {
        int32_t model = 1, s = solid(), prim = number(sweep_), iclos = -7, nbdom = -7;
        FileDouble plane[9];
        for (int k = 0; k < 9; ++k) encode_file_double(preset, plane[k]);
        *status = -99;
        read_prim_contour_data(&model, &s, &prim, nbct, plane, &iclos, &nbdom, status);
        EXPECT_EQ(iclos, 1);
        EXPECT_EQ(nbdom, 1);
        std::vector<double> out;
        for (int k = 0; k < 9; ++k) out.push_back(read_buffer_double(plane[k]));
        return out;
    }
    std::vector<int32_t> sef_numbers(const std::vector<int>& indices) const {
        std::vector<int32_t> v;
        for (int i : indices) v.push_back(number(i));
        return v;
    }
    const pswgd* sef_record(int32_t id) { return static_cast<const pswgd*>(psol_at(id)->prim.record); }

    int sweep_ = -1, face_ = -1, decoy_ = -1, smart_solid_ = -1;
};

// The end face's plane interleaved by coordinate: origin (1, 2, 3), first
// axis y, second axis z.
const std::vector<double> kSefEndFaceAxes = {1, 0, 0, 2, 1, 0, 3, 0, 1};

// ---- Contour description ----

TEST_F(SweepEndFaceTest, ContourPlaneIsTheEndFacePlaneInBothNumberForms) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::aix ? "ieee" : "ibm");
        ASSERT_TRUE(open_end_face_sweep({}, form, 3));
        // The reference itself finds the face.
        int32_t count = 0, status = -1;
        int32_t* faces =
            resolve_face_ref(13, 1, (layout_.index_records[static_cast<size_t>(sweep_)] - 1) * 8, &count, &status);
        ASSERT_NE(faces, nullptr);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(faces[0], number(face_));
        delete[] faces;

        int32_t nbct = -7;
        EXPECT_EQ(contour_plane(&nbct, &status), kSefEndFaceAxes);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(nbct, 3);

        // The routine itself gives native doubles.
        std::vector<unsigned char> block(48, 0);
        block[43] = 5;
        double native[9];
        int32_t iclos = -7;
        nbct = -7;
        ASSERT_TRUE(read_sweep_contour_desc(1, number(sweep_), block.data(), 48, &nbct, native, &iclos));
        EXPECT_EQ(nbct, 5);
        EXPECT_EQ(iclos, 1);
        EXPECT_EQ(std::vector<double>(native, native + 9), kSefEndFaceAxes);
    }
}

TEST_F(SweepEndFaceTest, EndFaceIsTheFirstFaceByFaceNumberNotByListOrder) {
    SefEndFace end;
    end.decoy_first = true;
    ASSERT_TRUE(open_end_face_sweep(end));
    int32_t nbct = -7, status = -1;
    EXPECT_EQ(contour_plane(&nbct, &status), kSefEndFaceAxes);
    EXPECT_EQ(status, 0);

    // The profile from the end face too, not from the face listed first.
    SweepEndFaceVariable keep;
    setenv("KW_USE_END_FACE_FOR_SWEEP", "1", 1);
    int32_t model = 1, primitive = number(sweep_), zero_word = -7, zeros1[2] = {-7, -7}, zeros2[2] = {-7, -7};
    int32_t jprof = -1, jspin = -1, iplan[2] = {-1, -1}, iclos = -1, jref = -1, jaxis = -1;
    read_sweep_members(&model, &primitive, &jprof, &jspin, &zero_word, iplan, &iclos, zeros1, &jref, &jaxis, zeros2,
                       &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sweep_stack_items(jprof), sef_numbers({kSefBound, kSefBound + 1, kSefBound + 2, kSefBound + 3}));
}

TEST_F(SweepEndFaceTest, EndFaceFoundBesideAFaceWithoutBaseElementGivesPlaneAndProfile) {
    // The reference still lists the end face, with the failed lookup's
    // status: the plane and the profile both come from that face.
    SefEndFace end;
    end.childless_after = true;
    ASSERT_TRUE(open_end_face_sweep(end));
    int32_t count = 0, status = 0;
    int32_t* faces =
        resolve_face_ref(13, 1, (layout_.index_records[static_cast<size_t>(sweep_)] - 1) * 8, &count, &status);
    ASSERT_NE(faces, nullptr);
    EXPECT_NE(status, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(faces[0], number(face_));
    delete[] faces;

    int32_t nbct = -7;
    EXPECT_EQ(contour_plane(&nbct, &status), kSefEndFaceAxes);
    EXPECT_EQ(status, 0);

    SweepEndFaceVariable keep;
    setenv("KW_USE_END_FACE_FOR_SWEEP", "1", 1);
    int32_t model = 1, primitive = number(sweep_), zero_word = -7, zeros1[2] = {-7, -7}, zeros2[2] = {-7, -7};
    int32_t jprof = -1, jspin = -1, iplan[2] = {-1, -1}, iclos = -1, jref = -1, jaxis = -1;
    read_sweep_members(&model, &primitive, &jprof, &jspin, &zero_word, iplan, &iclos, zeros1, &jref, &jaxis, zeros2,
                       &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sweep_stack_items(jprof), sef_numbers({kSefBound, kSefBound + 1, kSefBound + 2, kSefBound + 3}));
    EXPECT_EQ(jspin, 0);
}

TEST_F(SweepEndFaceTest, EndFacePlaneThatCannotBeReadLeavesThePlaneAndFailsTheRead) {
    SefEndFace end;
    end.plane_readable = false;
    ASSERT_TRUE(open_end_face_sweep(end));
    int32_t nbct = -7, status = -1;
    EXPECT_EQ(contour_plane(&nbct, &status, 7.0), std::vector<double>(9, 7.0));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(nbct, 4);

    // The reader has no plane to place its profile on: no psol.
    run_options.smart = 1;
    EXPECT_NE(dispatch(sweep_), 0);
    EXPECT_TRUE(logged("ERROR  : sweep contour cannot be placed - solid " + std::to_string(solid()) + "\n")) << log_;
    for (int32_t id = 0; id < next_; ++id) EXPECT_NE(slot_entity_type(all(), id), GCO_PSOL) << id;
    EXPECT_EQ(stack_slot_count(), 0);
}

// ---- Members ----

TEST_F(SweepEndFaceTest, EndFaceVariableStacksTheCurvesOfTheFaceEdgesOnly) {
    SweepEndFaceVariable keep;
    setenv("KW_USE_END_FACE_FOR_SWEEP", "", 1);
    const struct {
        const char* name;
        std::vector<bool> edge_curves;
        std::vector<int> expected;
    } cases[] = {
        {"every edge on a line", {}, {kSefBound, kSefBound + 1, kSefBound + 2, kSefBound + 3}},
        {"third edge without curve", {true, true, false, true}, {kSefBound, kSefBound + 1, kSefBound + 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SefEndFace end;
        end.edge_curves = c.edge_curves;
        ASSERT_TRUE(open_end_face_sweep(end));
        int32_t model = 1, primitive = number(sweep_), zero_word = -7, zeros1[2] = {-7, -7}, zeros2[2] = {-7, -7};
        int32_t jprof = -1, jspin = -1, iplan[2] = {-1, -1}, iclos = -1, jref = -1, jaxis = -1, status = -99;
        read_sweep_members(&model, &primitive, &jprof, &jspin, &zero_word, iplan, &iclos, zeros1, &jref, &jaxis, zeros2,
                           &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(sweep_stack_items(jprof), sef_numbers(c.expected));
        EXPECT_EQ(jspin, 0);
        EXPECT_EQ(jref, number(kSefPlane));
        EXPECT_EQ(jaxis, number(kSefAxis));
        stack_free(0);
        free_local_solid_tables();
    }
}

// ---- The reader ----

TEST_F(SweepEndFaceTest, DispatchedSweepTakesTheEndFacePlanePlacedByItsTransform) {
    run_options.smart = 1;
    // A quarter turn about z, then a shift by (10, 0, 0).
    const CatiaMatrix3x4 turn = catia_matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 0, 0});
    for (bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed" : "as written");
        ASSERT_TRUE(open_end_face_sweep({}, CatiaForm::aix, -1, placed ? turn : catia_identity_matrix()));
        ASSERT_EQ(dispatch(sweep_), 0) << log_;
        const int32_t psol_id = next_ - 1;
        ASSERT_EQ(slot_entity_type(all(), psol_id), GCO_PSOL);
        EXPECT_EQ(all()[psol_id].he_id, solid());
        ASSERT_EQ(psol_at(psol_id)->subtype, PSOL_GUIDED_SWEEP);
        const pswgd* r = sef_record(psol_id);
        ASSERT_NE(r, nullptr);
        // The profile is the sweep's own (the variable is not set).
        const cont_dom* dom = r->contour->sols[0]->doms[0];
        ASSERT_EQ(dom->curve_count, 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(all()[dom->curves[i]].he_id, number(kSefSide + i)) << i;
        ASSERT_EQ(r->curve_count, 1);
        EXPECT_EQ(all()[r->curves[0]].he_id, number(kSefSpine));
        // The plane: origin, first axis, second axis.
        const double* f = r->contour->frame;
        if (placed) {
            expect_xyz(f, 8, 1, 3);
            expect_xyz(f + 3, -1, 0, 0);
            expect_xyz(f + 6, 0, 0, 1);
        } else {
            expect_xyz(f, 1, 2, 3);
            expect_xyz(f + 3, 0, 1, 0);
            expect_xyz(f + 6, 0, 0, 1);
        }
        free_local_solid_tables();
    }
}

TEST_F(SweepEndFaceTest, ZeroNbctTakesTheEndFaceProfileSizeThenTheEmptySpineStops) {
    // With the variable set the profile is the end face's boundary and the
    // spine stack stays empty: the contour count comes from the profile
    // stack, and the spine read then ends the sweep.
    SweepEndFaceVariable keep;
    setenv("KW_USE_END_FACE_FOR_SWEEP", "1", 1);
    run_options.smart = 1;
    ASSERT_TRUE(open_end_face_sweep({}, CatiaForm::aix, 0));
    const int saved_level = run_options.debug_level, saved_debug = run_options.debug;
    run_options.debug_level = KW_FEATURE_DEBUG_LEVEL;
    run_options.debug = 1;
    const int32_t status = dispatch(sweep_);
    run_options.debug_level = saved_level;
    run_options.debug = saved_debug;
    EXPECT_NE(status, 0);
    EXPECT_TRUE(logged("<FEAT> : sweep contour data : nbct = 0 iclos = 1 nbdom = 1\n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : sweep data : No. of curves in contour = 4 \n")) << log_;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(logged("<FEAT> : sweep data : contour curve " + std::to_string(i + 1) + " = " +
                           std::to_string(number(kSefBound + i)) + " \n"))
            << i << log_;
    }
    EXPECT_TRUE(logged("getting No. of curves in sweep spine\n")) << log_;
    // Besides the reference plane and the axis system, the four boundary
    // lines were read, in edge order; no psol.
    std::vector<int32_t> read;
    for (int32_t id = 0; id < next_; ++id) {
        const int type = slot_entity_type(all(), id);
        EXPECT_NE(type, GCO_PSOL) << id;
        if (all()[id].header && type != GCO_PLANE && type != GCO_ESPACE) read.push_back(all()[id].he_id);
    }
    EXPECT_EQ(read, sef_numbers({kSefBound, kSefBound + 1, kSefBound + 2, kSefBound + 3}));
    EXPECT_EQ(stack_slot_count(), 0);
}

}  // namespace
