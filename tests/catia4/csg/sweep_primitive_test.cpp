// General sweep primitives: the sweep's members (profile and spine stacks),
// its contour description, the placing of its curves and the psol of
// sub-type 27 holding a pswgd.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "catia4/csg/contour_primitive_blocks.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/sweep_test_support.h"
#include "catia4/csg/entity_stacks.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/csg/sweep_members.h"
#include "catia4/csg/sweep_primitive.h"
#include "catia4/model/codecs.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"

namespace {

// Entities of the sweep models: 0 the CSG solid stand-in, then these.
constexpr int kSwpPlane = 1;  // reference plane (the xy plane)
constexpr int kSwpAxis = 2;   // sweep axis system
constexpr int kSwpSpine = 3;  // spine line along z
constexpr int kSwpSide = 4;   // four sides of the unit square, 4 to 7
// open_sweep() ignores the index catia_add_primitive returns and relies on this constant: entities
// 0 to 7 come from sweep_model(), so the next one added is 8. A new entity in that model moves it.
// Tests that append elements before the sweep use the returned index instead.
constexpr int kSwpSweep = 8;  // the sweep primitive, with the entities above

// Matrix layout used here: three axis triples first, then the translation in elements 9 to 11.
const double kSwpIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Opens small models holding one sweep and runs either the member read alone, through members(),
// or the whole reader, through dispatch(). Expected values are written as model indices and turned
// into entity numbers by number(), because the stacks and the he_id of a slot hold numbers.
class SweepPrimitiveTest : public CsgPrimitiveTest {
protected:
    void SetUp() override {
        CsgPrimitiveTest::SetUp();
        // The reader looks at this environment variable, so a value inherited from the shell would
        // switch the source of the profile and empty the spine stack in every test that expects
        // the sweep's own pointers.
        unsetenv("KW_USE_END_FACE_FOR_SWEEP");
    }
    void TearDown() override {
        // The stacks made by read_sweep_members outlive the call so that the tests can read them;
        // they are released here also when an assertion ended the test early.
        stack_free(0);
        CsgPrimitiveTest::TearDown();
    }

    // The solid, the plane, the axis system, the spine and the square's sides.
    static CatiaWriterModel sweep_model() {
        CatiaWriterModel m = model_with_solid();
        add_square_sweep_elements(m);
        return m;
    }
    bool open_sweep(const CatiaPrimitive& p, CatiaForm form = CatiaForm::aix) {
        CatiaWriterModel m = sweep_model();
        m.form = form;
        catia_add_primitive(m, p);
        return open_model(m);
    }
    static CatiaPrimitive square_sweep(int nbct = -1) {
        // With nbct -1 the count is that of the profile pointers, here 4. The trailing 5, 1 and 9
        // come back from the member read as iplan[0], iclos and iplan[1].
        return catia_sweep_primitive(kSwpPlane, kSwpAxis, {}, {kSwpSpine},
                                     {kSwpSide, kSwpSide + 1, kSwpSide + 2, kSwpSide + 3}, nbct, 5, 1, 9);
    }

    // read_sweep_members of the primitive at the index.
    void members(int index) {
        // The outputs start at -7 and the status at -99, values the routine is not expected to
        // give, so the zeros checked below must have been written by the call.
        int32_t model = 1, primitive = number(index), zero_word = -7, zeros1[2] = {-7, -7}, zeros2[2] = {-7, -7};
        status_ = -99;
        read_sweep_members(&model, &primitive, &jprof_, &jspin_, &zero_word, iplan_, &iclos_, zeros1, &jref_, &jaxis_,
                           zeros2, &status_);
        EXPECT_EQ(zero_word, 0);
        EXPECT_EQ(zeros1[0], 0);
        EXPECT_EQ(zeros2[0], 0);
    }
    std::vector<int32_t> swp_numbers(const std::vector<int>& indices) const {
        std::vector<int32_t> v;
        // The order of the indices is kept, so a comparison with a stack's items checks the
        // sequence of the curves as well as their identity.
        for (int i : indices) v.push_back(number(i));
        return v;
    }
    // The slot whose he_id is the entity number of the index (-1 for none).
    int32_t swp_slot_of(int index) {
        // The first match wins. The members of an expanded composite share one entity number, so
        // for a composite this gives the slot of its first member only.
        for (int32_t id = 0; id < next_; ++id) {
            if (all()[id].header && all()[id].he_id == number(index)) return id;
        }
        return -1;
    }
    // The cast is unchecked: the slot must hold a psol of sub-type PSOL_GUIDED_SWEEP, since
    // another sub-type would have its record read as the wrong type.
    const pswgd* swp_record(int32_t id) { return static_cast<const pswgd*>(psol_at(id)->prim.record); }

    // Results of the last members() call. jprof_ and jspin_ are stack handles, where 0 means that
    // nothing was stacked; jref_ and jaxis_ are entity numbers.
    int32_t jprof_ = -1, jspin_ = -1, iplan_[2] = {-1, -1}, iclos_ = -1, jref_ = -1, jaxis_ = -1;
};

// ---- Members ----

TEST_F(SweepPrimitiveTest, MembersFollowTheCountsWhenEveryPointerIsThere) {
    const struct {
        const char* name;
        std::vector<int> skipped;
        int spine_pointer;  // 1-based pointer of the spine curve
    } cases[] = {{"no skip", {}, 3}, {"two skipped", {kSwpSide, kSwpSide + 1}, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatiaPrimitive p = catia_sweep_primitive(kSwpPlane, kSwpAxis, c.skipped, {kSwpSpine},
                                                 {kSwpSide, kSwpSide + 1, kSwpSide + 2, kSwpSide + 3}, -1, 5, 1, 9);
        ASSERT_EQ(p.elements.size(), static_cast<size_t>(c.spine_pointer + 4));
        // These two checks cover the test's own input, so that a wrong pointer layout from the
        // helper is not mistaken for an error of the member read.
        EXPECT_EQ(p.elements[static_cast<size_t>(c.spine_pointer - 1)], kSwpSpine);
        ASSERT_TRUE(open_sweep(p));
        members(kSwpSweep);
        ASSERT_EQ(status_, 0);
        EXPECT_EQ(jref_, number(kSwpPlane));
        EXPECT_EQ(jaxis_, number(kSwpAxis));
        EXPECT_EQ(iplan_[0], 5);
        EXPECT_EQ(iplan_[1], 9);
        EXPECT_EQ(iclos_, 1);
        EXPECT_EQ(sweep_stack_items(jspin_), swp_numbers({kSwpSpine}));
        EXPECT_EQ(sweep_stack_items(jprof_), swp_numbers({kSwpSide, kSwpSide + 1, kSwpSide + 2, kSwpSide + 3}));
        // Released per case, so that the next model starts without stacks from this one.
        stack_free(0);
    }
}

TEST_F(SweepPrimitiveTest, TooFewPointersStackNothingAndSucceed) {
    // nbct 4 with three profile pointers: six pointers where seven are needed.
    ASSERT_TRUE(open_sweep(
        catia_sweep_primitive(kSwpPlane, kSwpAxis, {}, {kSwpSpine}, {kSwpSide, kSwpSide + 1, kSwpSide + 2}, 4)));
    // The status is 0 although nothing was stacked, so a caller has to look at the handles too.
    // The count is checked before any stacking: neither the spine nor the three profile curves
    // present are returned, while the reference plane still is.
    members(kSwpSweep);
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(jprof_, 0);
    EXPECT_EQ(jspin_, 0);
    EXPECT_EQ(jref_, number(kSwpPlane));
    EXPECT_EQ(stack_slot_count(), 0);
}

TEST_F(SweepPrimitiveTest, NegativeOrMissingCountsAreRefused) {
    const struct {
        const char* name;
        // The counts are two-byte big-endian numbers at offsets 26, 30 and 42 of the block.
        int at;  // byte of the count made negative; -1: the block cut short
    } cases[] = {{"skip", 26}, {"spine", 30}, {"nbct", 42}, {"short block", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatiaWriterSubRecord block;
        block.type = 14;
        if (c.at < 0) {
            // Forty bytes end before offset 42, so the skip and spine counts can be read but nbct
            // cannot.
            block.add_zeros(40);
        } else {
            std::vector<unsigned char> bytes(48, 0);
            bytes[31] = 1;  // spine count 1
            bytes[43] = 4;  // nbct 4
            // Both bytes become 0xFF, which reads as -1. For the spine and nbct cases this also
            // overwrites the valid low byte set above, while the other counts stay acceptable, so
            // one count alone causes the refusal.
            bytes[static_cast<size_t>(c.at)] = 0xFF;
            bytes[static_cast<size_t>(c.at) + 1] = 0xFF;
            block.add_raw(bytes);
        }
        CatiaPrimitive p = square_sweep();
        // Only the block is replaced. The element pointers remain complete, so the refusal cannot
        // come from a missing pointer.
        p.block = block;
        ASSERT_TRUE(open_sweep(p));
        members(kSwpSweep);
        EXPECT_EQ(status_, KW_PRIM_CORRUPT_VALUES);
        EXPECT_EQ(jprof_, 0);
        EXPECT_EQ(jspin_, 0);
        EXPECT_EQ(stack_slot_count(), 0);
    }
}

TEST_F(SweepPrimitiveTest, WithoutParameterBlockTheLookupStatusComesBack) {
    CatiaPrimitive p = square_sweep();
    p.block_place = CatiaRecordPlace::none;
    ASSERT_TRUE(open_sweep(p));
    members(kSwpSweep);
    EXPECT_NE(status_, 0);
    EXPECT_EQ(jprof_, 0);
    EXPECT_EQ(jspin_, 0);
    // Unlike the case of too few pointers, the reference element is not returned either.
    EXPECT_EQ(jref_, 0);
}

TEST_F(SweepPrimitiveTest, EndFaceVariableTakesTheProfileFromTheEndFaceOnly) {
    SweepEndFaceVariable keep;
    // Any value, even empty, counts. The sweep has no local solids, so no end
    // face is found: nothing is stacked, and above all not the spine.
    for (const char* value : {"1", ""}) {
        SCOPED_TRACE(value);
        setenv("KW_USE_END_FACE_FOR_SWEEP", value, 1);
        ASSERT_TRUE(open_sweep(square_sweep()));
        members(kSwpSweep);
        EXPECT_EQ(status_, 0);
        EXPECT_EQ(jspin_, 0);
        EXPECT_EQ(jprof_, 0);
        EXPECT_EQ(jref_, number(kSwpPlane));
        EXPECT_EQ(jaxis_, number(kSwpAxis));
    }
    // The same sweep read without the variable stacks its spine again, which shows that the empty
    // stacks above came from the variable and not from the model.
    unsetenv("KW_USE_END_FACE_FOR_SWEEP");
    ASSERT_TRUE(open_sweep(square_sweep()));
    members(kSwpSweep);
    EXPECT_EQ(sweep_stack_items(jspin_), swp_numbers({kSwpSpine}));
}

// ---- Contour description ----

TEST_F(SweepPrimitiveTest, ContourDescriptionWithoutEndFaceIsTheXyPlane) {
    // The plane comes back in the model's number form, as every contour
    // description's: decoded alike in an IEEE and in an IBM model.
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::aix ? "ieee" : "ibm");
        // nbct is given as 3 although the sweep has four profile pointers: the contour description
        // passes on the number in the block and does not compare it with the pointers.
        ASSERT_TRUE(open_sweep(square_sweep(3), form));
        int32_t model = 1, s = solid(), prim = number(kSwpSweep), nbct = -7, iclos = -7, nbdom = -7, status = -99;
        FileDouble plane[9];
        read_prim_contour_data(&model, &s, &prim, &nbct, plane, &iclos, &nbdom, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(nbct, 3);
        EXPECT_EQ(iclos, 1);
        EXPECT_EQ(nbdom, 1);
        // Interleaved by coordinate: origin 0, first axis x, second axis y.
        const double expected[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0};
        // Elements 0, 3 and 6 form the origin (0, 0, 0), elements 1, 4 and 7 the first axis (1, 0,
        // 0), and elements 2, 5 and 8 the second axis (0, 1, 0).
        for (int k = 0; k < 9; ++k) EXPECT_EQ(read_buffer_double(plane[k]), expected[k]) << k;
    }
    int32_t model = 1, prim = number(kSwpSweep), nbct = -7, iclos = -7;

    // The routine itself, on a block cut before nbct.
    const unsigned char short_block[42] = {};
    double native[9];
    // A length of 42 covers offsets 0 to 41, and nbct starts at 42. The false return is the only
    // result checked, as the outputs have no meaning then.
    EXPECT_FALSE(read_sweep_contour_desc(model, prim, short_block, 42, &nbct, native, &iclos));
}

// ---- Placing curves ----

TEST_F(SweepPrimitiveTest, PlacingStopsAtACurveThatCannotBeMovedAndOnADegeneratePlane) {
    ASSERT_TRUE(open_model(model_with_solid()));
    // The test fills slots 0 and 1 by hand, without the reader, so the room for them has to be
    // checked first.
    ASSERT_GE(block_.max_ents, 2);
    gco_data* slots = all();
    slots[0].header = create_entity_header(600, GCO_POINT, 0, 'm', 'y', 'y', 'g');
    slots[0].entity = create_point(100, 1.0, 2.0, 3.0);
    slots[1].header = create_entity_header(600, 24, 0, 'm', 'y', 'y', 'g');  // an edge: refused
    next_ = 2;
    const int32_t ids[2] = {0, 1};
    int32_t count = 2;
    const double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
    const double xy[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0};
    // The sevens are a marker: a frame still holding them was not written.
    double frame[12] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    // Curves are moved in place, one after the other, and a failure does not undo those already
    // moved. The point goes from x = 1 to 11 before the edge is refused, and the frame is still
    // unwritten at that moment.
    EXPECT_EQ(transform_contour_curves(slots, ids, &count, 1, xy, shift, kSwpIdentity, frame), -1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(static_cast<const gco_point*>(slots[0].entity)->x, 11.0);
    EXPECT_EQ(frame[0], 7.0);

    // Only the point: moved by both transforms; the frame of the plane placed.
    count = 1;
    // The point goes through both shifts, from 11 to 31, but the plane through only one of them:
    // its origin ends at x = 10, not 20.
    EXPECT_EQ(transform_contour_curves(slots, ids, &count, 1, xy, shift, shift, frame), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(static_cast<const gco_point*>(slots[0].entity)->x, 31.0);
    expect_xyz(frame, 10, 0, 0);
    expect_xyz(frame + 3, 1, 0, 0);
    expect_xyz(frame + 6, 0, 1, 0);
    // The last triple is the plane's normal, the cross product of the two axes: x cross y gives z.
    expect_xyz(frame + 9, 0, 0, 1);

    // The literal default (0, 0, 0, 1, 0, 0, 0, 1, 0) read interleaved has no
    // second axis: refused, frame untouched.
    const double flat[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // The successful call above left 10 here, so the marker is set again.
    frame[0] = 7;
    EXPECT_EQ(transform_contour_curves(slots, ids, &count, 1, flat, kSwpIdentity, kSwpIdentity, frame), -1);
    EXPECT_EQ(frame[0], 7.0);
}

// ---- The reader ----

TEST_F(SweepPrimitiveTest, SquareAlongALineReadsIntoAGuidedSweepPsol) {
    run_options.smart = 1;
    ASSERT_TRUE(open_sweep(square_sweep()));
    ASSERT_EQ(dispatch(kSwpSweep), 0) << log_;
    // The psol is the last entity made, after the elements it refers to, and therefore sits just
    // below next_.
    const int32_t psol_id = next_ - 1;
    ASSERT_GE(psol_id, 0);
    EXPECT_EQ(gco_id_, psol_id);
    ASSERT_EQ(slot_entity_type(all(), psol_id), GCO_PSOL);
    EXPECT_EQ(all()[psol_id].header->usage, 'n');
    EXPECT_EQ(all()[psol_id].header->layer_number, kCsgSolidLayer);
    EXPECT_EQ(all()[psol_id].he_id, solid());
    ASSERT_EQ(psol_at(psol_id)->subtype, PSOL_GUIDED_SWEEP);
    const pswgd* r = swp_record(psol_id);
    ASSERT_NE(r, nullptr);

    const int32_t plane = swp_slot_of(kSwpPlane), axis = swp_slot_of(kSwpAxis), spine = swp_slot_of(kSwpSpine);
    ASSERT_GE(plane, 0);
    ASSERT_GE(axis, 0);
    EXPECT_EQ(r->guide1, plane);
    EXPECT_EQ(r->guide2, axis);
    EXPECT_EQ(slot_entity_type(all(), plane), GCO_PLANE);
    EXPECT_EQ(slot_entity_type(all(), axis), GCO_ESPACE);
    EXPECT_EQ(all()[plane].header->usage, 'g');
    EXPECT_EQ(all()[axis].header->usage, 'g');
    EXPECT_EQ(all()[plane].header->layer_number, kCsgSolidLayer);
    // The reader also enters the plane and the axis system in the table from entity number to
    // slot.
    EXPECT_EQ(ids_[static_cast<size_t>(number(kSwpPlane))], plane);
    EXPECT_EQ(ids_[static_cast<size_t>(number(kSwpAxis))], axis);

    ASSERT_EQ(r->curve_count, 1);
    EXPECT_EQ(r->curves[0], spine);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r->values[k].value, 0.0);

    ASSERT_NE(r->contour, nullptr);
    ASSERT_EQ(r->contour->nsols, 1);
    const cont_sol* sol = r->contour->sols[0];
    ASSERT_EQ(sol->ndoms, 1);
    EXPECT_EQ(sol->flag, 1);
    const cont_dom* dom = sol->doms[0];
    ASSERT_EQ(dom->curve_count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dom->curves[i], swp_slot_of(kSwpSide + i)) << i;
        EXPECT_STREQ(dom->curve_exprs[i], "0.0");
        EXPECT_EQ(all()[dom->curves[i]].header->usage, 'g');
    }
    // The xy plane (no end face found): origin, then the two axes.
    expect_xyz(r->contour->frame, 0, 0, 0);
    // In the psol the frame is stored vector by vector, not interleaved by coordinate as in the
    // contour description.
    expect_xyz(r->contour->frame + 3, 1, 0, 0);
    expect_xyz(r->contour->frame + 6, 0, 1, 0);
}

TEST_F(SweepPrimitiveTest, CompositeCurveOfTheProfileExpandsIntoItsMembers) {
    run_options.smart = 1;
    CatiaWriterModel m = sweep_model();
    const int composite = catia_add_composite(
        m, {catia_line({0, 0, 0}, {2, 0, 0}), catia_line({2, 0, 0}, {2, 2, 0}), catia_line({2, 2, 0}, {0, 2, 0})});
    const int closing = static_cast<int>(m.entities.size());
    m.entities.push_back(catia_line({0, 2, 0}, {0, 0, 0}));
    // Other elements were appended before the sweep, so kSwpSweep is not its index here. The
    // profile has two pointers, the composite and the closing line, yet must give 3 + 1 = 4
    // curves.
    const int at =
        catia_add_primitive(m, catia_sweep_primitive(kSwpPlane, kSwpAxis, {}, {kSwpSpine}, {composite, closing}));
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(dispatch(at), 0) << log_;
    const pswgd* r = swp_record(next_ - 1);
    ASSERT_NE(r, nullptr);
    const cont_dom* dom = r->contour->sols[0]->doms[0];
    ASSERT_EQ(dom->curve_count, 4);
    // Three members carry the composite's number, in order, then the line.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(all()[dom->curves[i]].he_id, number(composite)) << i;
    EXPECT_EQ(all()[dom->curves[3]].he_id, number(closing));
    // Consecutive slots show that the members were put in at the composite's own place in the
    // profile and not added at its end.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(dom->curves[i], dom->curves[0] + i);
}

TEST_F(SweepPrimitiveTest, FailuresStopWithTheirMessages) {
    run_options.smart = 1;
    const std::string solid_text = " - solid ";
    {
        SCOPED_TRACE("too few pointers");
        ASSERT_TRUE(open_sweep(
            catia_sweep_primitive(kSwpPlane, kSwpAxis, {}, {kSwpSpine}, {kSwpSide, kSwpSide + 1, kSwpSide + 2}, 4)));
        // The member read itself succeeds with empty stacks in this case; it is the reader that
        // turns the missing contour curves into a failure.
        EXPECT_NE(dispatch(kSwpSweep), 0);
        EXPECT_TRUE(logged("getting No. of curves in sweep contour\n")) << log_;
        EXPECT_EQ(stack_slot_count(), 0);
    }
    {
        SCOPED_TRACE("nbct 0 without an end face");
        // A zero nbct makes the reader take the count from the profile stack, which is empty as
        // well, so it stops at the same message as above.
        ASSERT_TRUE(open_sweep(catia_sweep_primitive(kSwpPlane, kSwpAxis, {}, {kSwpSpine}, {}, 0)));
        EXPECT_NE(dispatch(kSwpSweep), 0);
        EXPECT_TRUE(logged("getting No. of curves in sweep contour\n")) << log_;
    }
    {
        SCOPED_TRACE("no parameter block");
        CatiaPrimitive p = square_sweep();
        p.block_place = CatiaRecordPlace::none;
        ASSERT_TRUE(open_sweep(p));
        EXPECT_NE(dispatch(kSwpSweep), 0);
        // Both messages are expected: a failed contour read does not keep the reader from trying
        // the members. Since next_ is still 0, no entity was made before it gave up.
        EXPECT_TRUE(logged("ERROR  : reading sweep contour data - solid " + std::to_string(solid()) + "\n")) << log_;
        EXPECT_TRUE(logged("ERROR  : reading sweep data - solid " + std::to_string(solid()) + "\n")) << log_;
        EXPECT_EQ(next_, 0);
    }
    {
        SCOPED_TRACE("reference element that is no plane");
        ASSERT_TRUE(open_sweep(catia_sweep_primitive(kSwpSpine, kSwpAxis, {}, {kSwpSpine},
                                                     {kSwpSide, kSwpSide + 1, kSwpSide + 2, kSwpSide + 3})));
        // A line is no plane: no plane made, the sweep goes on with plane id 0.
        ASSERT_EQ(dispatch(kSwpSweep), 0) << log_;
        // The missing plane leaves guide2 unaffected, so the axis system does not move into the
        // place of the first guide.
        EXPECT_EQ(swp_record(next_ - 1)->guide1, 0);
        EXPECT_EQ(swp_record(next_ - 1)->guide2, swp_slot_of(kSwpAxis));
        EXPECT_EQ(slot_entity_type(all(), swp_slot_of(kSwpAxis)), GCO_ESPACE);
    }
}

TEST_F(SweepPrimitiveTest, FeatureDebugLinesCutTheElementNameAndCountTheExpandedCurves) {
    run_options.smart = 1;
    CatiaWriterModel m = sweep_model();
    // The name is longer than the debug line prints. Finding 79 letters but no run of 80 fixes the
    // cut exactly.
    catia_set_identifier(m.entities[kSwpPlane], std::string(100, 'P'));
    const int composite = catia_add_composite(m, {catia_line({0, 0, 0}, {1, 0, 0}), catia_line({1, 0, 0}, {1, 1, 0})});
    const int at = catia_add_primitive(
        m, catia_sweep_primitive(kSwpPlane, kSwpAxis, {}, {kSwpSpine}, {composite, kSwpSide + 2, kSwpSide + 3}));
    ASSERT_TRUE(open_model(m));
    const int saved_level = run_options.debug_level, saved_debug = run_options.debug;
    run_options.debug_level = KW_FEATURE_DEBUG_LEVEL;
    run_options.debug = 1;
    const int32_t status = dispatch(at);
    // The options are global, so they are restored before the first assertion; ASSERT_EQ leaves
    // the test on failure and would otherwise keep debug output on for later tests.
    run_options.debug_level = saved_level;
    run_options.debug = saved_debug;
    ASSERT_EQ(status, 0) << log_;
    EXPECT_TRUE(logged("<FEAT> : sweep contour data : nbct = 3 iclos = 1 nbdom = 1\n")) << log_;
    EXPECT_TRUE(logged("reference element name = " + std::string(79, 'P') + " type = ")) << log_;
    EXPECT_FALSE(logged(std::string(80, 'P'))) << log_;
    // The first count is that of the pointers, the composite and two sides. Expansion replaces the
    // composite by its two lines, giving 2 + 2 = 4, which is also the count in the psol.
    EXPECT_TRUE(logged("<FEAT> : sweep data : No. of curves in contour = 3 \n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : sweep data : No. of curves in contour (after CCV expansion) = 4 \n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : sweep data : No. of curves in spine = 1 \n")) << log_;
    EXPECT_EQ(swp_record(next_ - 1)->contour->sols[0]->doms[0]->curve_count, 4);
}

TEST_F(SweepPrimitiveTest, ProfileThatCannotBePlacedFailsTheSweep) {
    // A primitive transform without a 3x3 part places no plane: the contour
    // definition would have no plane, so no psol is made.
    ASSERT_TRUE(open_sweep(square_sweep()));
    // The nine axis elements are zero and only the translation (1, 2, 3) is left, so both axes of
    // the plane collapse to zero length.
    const double flat[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    LogCapture log;
    int32_t status = -99;
    // Called directly, because dispatch() offers no way to pass this transform; the test therefore
    // captures the log and updates the entity count of the block itself.
    read_prim_sweep(1, solid(), number(kSwpSweep), flat, kSwpIdentity, ids_.data(), &block_, &next_, &status);
    block_.num_ents = next_;
    const std::string text = log.text();
    EXPECT_EQ(status, -1);
    EXPECT_NE(text.find("ERROR  : sweep contour cannot be placed - solid " + std::to_string(solid()) + "\n"),
              std::string::npos)
        << text;
    // Elements read before the failure may still occupy slots, so the check rules out a psol and
    // not every entity. The stacks must be released on this path too.
    for (int32_t id = 0; id < next_; ++id) EXPECT_NE(slot_entity_type(all(), id), GCO_PSOL) << id;
    EXPECT_EQ(stack_slot_count(), 0);
}

}  // namespace
