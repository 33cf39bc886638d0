// Tests of model views: unique names, ids and view sets, the camera in
// single precision, zoom, name fixing, shown annotations and sections.
#include <gtest/gtest.h>

#include <string>

#include "gco/objects/curves.h"
#include "jt/pmi_view_test_support.h"
#include "jt/pmi_writers.h"
#include "platform/jtk/jtk_pmi.h"

namespace {

// Builds views in a GCO block, puts them on the capture list with add_view_capture, lets
// put_model_views turn that list into JT PMI entities on part_, and inspects the result.
// Attributes are attached to a view's slot before it is captured, and put_model_views runs once,
// after the last capture. The tests steer it through run_options and pmi_id_counter, and read back
// from part_, the slots' tg_id, capture_list and the log text in written(). The lookup helpers
// search part_ afresh on each call, so they are of use only after the write.
class ModelViewTest : public PmiViewTest {
protected:
    void SetUp() override {
        PmiViewTest::SetUp();
        b.add(GCO_POINT, std::calloc(1, sizeof(gco_point)));   // slot 0, as the design's would be
    }
    // Takes the first entity with this id and gives null when there is none. View sets share the
    // id -1, so they have to be found by kind instead.
    JtkPMIEntity* by_id(int id) {
        for (JtkPMIEntity* e : part_->pmiEntities())
            if (e->getId() == id) return e;
        return nullptr;
    }
    // Keeps the order of pmiEntities(), which the tests rely on when they match the i-th view to
    // the i-th capture.
    std::vector<JtkPMIEntity*> of_kind(int kind) {
        std::vector<JtkPMIEntity*> out;
        for (JtkPMIEntity* e : part_->pmiEntities())
            if (e->getCadType() == kind) out.push_back(e);
        return out;
    }
};

TEST_F(ModelViewTest, RepeatedNamesAreNumberedOnce) {
    const char* names[5] = {"A", "A", "B", "B", "A"};
    for (const char* n : names) add_view_capture(part_, &b.block, add_view(n));
    // One counter of repeats runs across all names: the second A takes 1, the second B takes 2,
    // the third A takes 3. Counting per name would give B_1 and A_2; using the position in the
    // list would give B_3 and A_4.
    const char* want[5] = {"A", "A_1", "B", "B_2", "A_3"};
    put_model_views(part_, &b.block);
    const std::vector<JtkPMIEntity*> views = of_kind(JtkPMI_MODEL_VIEW);
    ASSERT_EQ(views.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(views[static_cast<size_t>(i)]->getName().str(), want[i]);
}

TEST_F(ModelViewTest, IdsFollowTheCounterInAFixedOrder) {
    const int n = 40;
    // Ids are relative to this start. With n = 40 the views get 44, 46 and 48, their design groups
    // 45, 47 and 49, and the sections, numbered after all views, get 50, 51 and 52.
    pmi_id_counter = n;
    const char* kinds[3] = {"Capture", "View", "Capture Without Camera"};
    int32_t ids[3];
    for (int i = 0; i < 3; ++i) {
        // The first and third views share the name V, which matters for the section names checked
        // below.
        ids[i] = add_view(i == 1 ? "Two" : "V");
        text_attr(ids[i], 30312, kinds[i]);
        // The origin and normal of a clip plane together lead to a section for the view.
        point_attr(ids[i], "CLIP_PLANE_ORG", 1, 2, 3);
        point_attr(ids[i], "CLIP_PLANE_NORM", 0, 0, 1);
        add_view_capture(part_, &b.block, ids[i]);
    }
    // The return value is the last id handed out: 40 + 12 = 52, the id of the third section.
    EXPECT_EQ(put_model_views(part_, &b.block), n + 12);
    const std::vector<JtkPMIEntity*> sets = of_kind(JtkPMI_VIEW_SET);
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0]->getName().str(), "SavedViews");
    EXPECT_EQ(sets[1]->getName().str(), "AnnotationPlanes");
    EXPECT_EQ(sets[2]->getName().str(), "General");
    for (int s = 0; s < 3; ++s) {
        // View sets report -1, yet the first view is n + 4, so the three numbers right after the
        // counter go to no view.
        EXPECT_EQ(sets[static_cast<size_t>(s)]->getId(), -1);
        EXPECT_EQ(static_cast<JtkPMIViewSet*>(sets[static_cast<size_t>(s)])->numModelViews(), 1);
    }
    for (int i = 0; i < 3; ++i) {
        auto* view = dynamic_cast<JtkPMIModelView*>(by_id(n + 4 + 2 * i));
        ASSERT_NE(view, nullptr) << i;
        EXPECT_EQ(by_id(n + 5 + 2 * i)->getCadType(), JtkPMI_DESIGN_GROUP);
        // The view's id is noted in two places, the slot's tg_id and the capture record, and both
        // must agree with the entity on the part.
        EXPECT_EQ(b.block.gco_data[ids[i]].tg_id, n + 4 + 2 * i);
        EXPECT_EQ(capture_list->record(i)->model_view_id, n + 4 + 2 * i);
        auto* section = dynamic_cast<JtkPMISection*>(by_id(n + 10 + i));
        ASSERT_NE(section, nullptr) << i;
        // The section takes the name as captured, without the repeat number: the third view is a
        // second V, but its section is still V-Section.
        EXPECT_EQ(section->getName().str(), std::string(view->getName().str() == "Two" ? "Two" : "V") + "-Section");
        EXPECT_EQ(section->getPosition()[2], 3.0);
        ASSERT_EQ(view->members().size(), 1u);
        EXPECT_EQ(view->members()[0].id, n + 10 + i);
        EXPECT_EQ(view->members()[0].kind, 10);
        EXPECT_EQ(view->members()[0].type, JtkPMI_SECTION);
    }
    // The design groups hold nothing (no mask): no relationships.
    EXPECT_EQ(part_->numRelationships(), 0);
}

TEST_F(ModelViewTest, NoGroupWhenTheViewAsksForNoneOrTheOptionIsOff) {
    const int32_t a = add_view("A");
    int_attr(a, 30308, 0);
    add_view_capture(part_, &b.block, a);
    // C carries no 30308 attribute, so its missing group is down to the modelviews option alone.
    const int32_t c = add_view("C");
    add_view_capture(part_, &b.block, c);
    run_options.modelviews = 0;
    put_model_views(part_, &b.block);
    EXPECT_TRUE(of_kind(JtkPMI_DESIGN_GROUP).empty());
    // Leaving out the groups must not cost the views themselves.
    EXPECT_EQ(of_kind(JtkPMI_MODEL_VIEW).size(), 2u);
}

TEST_F(ModelViewTest, TheCameraPassesThroughSinglePrecision) {
    const double origin[3] = {0.1, 0.2, 0.3};
    const int32_t id = add_view("P", nullptr, nullptr, origin);
    text_attr(id, 30312, "Capture");
    point_attr(id, "CAMERA_TARGET", 1.0 / 3, 2.0 / 3, 1e-9);
    add_view_capture(part_, &b.block, id);
    put_model_views(part_, &b.block);
    auto* view = static_cast<JtkPMIModelView*>(of_kind(JtkPMI_MODEL_VIEW)[0]);
    double eye[3], target[3];
    view->getEyePosition(eye);
    view->getTargetPoint(target);
    // The comparison is exact on purpose: 0.1 as a double differs from 0.1f widened to double, so
    // a camera kept in double precision would fail here.
    EXPECT_EQ(eye[0], static_cast<double>(0.1f));
    EXPECT_EQ(target[0], static_cast<double>(static_cast<float>(1.0 / 3)));
    EXPECT_EQ(view->getBActive(), 0);
    EXPECT_EQ(view->getBClip(), 0);
}

TEST_F(ModelViewTest, ZoomMovesTheEyeTowardsTheTargetUnlessConic) {
    const double origin[3] = {0, 0, 10};
    const int32_t z = add_view("Z", nullptr, nullptr, origin);
    text_attr(z, 30312, "Capture");
    point_attr(z, "CAMERA_TARGET", 0, 0, 0);
    // This value acts as the zoom factor. The eye's distance to the target is divided by it: 10 /
    // 2 puts the eye at z = 5.
    double_attr(z, 30306, 2.0);
    const int32_t c = add_view("C", nullptr, nullptr, origin);
    text_attr(c, 30312, "Capture");
    point_attr(c, "CAMERA_TARGET", 0, 0, 0);
    double_attr(c, 30306, 2.0);
    text_attr(c, 30305, "3DConicCamera");
    const int32_t tiny = add_view("T", nullptr, nullptr, origin);
    text_attr(tiny, 30312, "Capture");
    // A factor this close to zero would throw the eye almost infinitely far out, so it is reported
    // and the eye stays at z = 10.
    double_attr(tiny, 30306, 1e-9);
    for (int32_t id : {z, c, tiny}) add_view_capture(part_, &b.block, id);
    run_options.disable_capture_zoom = 0;
    put_model_views(part_, &b.block);
    const std::vector<JtkPMIEntity*> views = of_kind(JtkPMI_MODEL_VIEW);
    double eye[3];
    static_cast<JtkPMIModelView*>(views[0])->getEyePosition(eye);
    EXPECT_DOUBLE_EQ(eye[2], 5.0);
    static_cast<JtkPMIModelView*>(views[1])->getEyePosition(eye);
    EXPECT_DOUBLE_EQ(eye[2], 10.0);
    static_cast<JtkPMIModelView*>(views[2])->getEyePosition(eye);
    EXPECT_DOUBLE_EQ(eye[2], 10.0);
    EXPECT_NE(written().find("capture zoom factor too small - near infinity !\n"), std::string::npos);
}

TEST_F(ModelViewTest, NamesThatAreNotPlainTextAreReplacedWithTheOption) {
    add_view_capture(part_, &b.block, add_view("Vue \xc3\xa9t\xc3\xa9"));
    run_options.view_name_fix = 1;
    // With the counter at 0 the first view gets id 4, and the replacement name P-4 ends in that
    // same number.
    pmi_id_counter = 0;
    put_model_views(part_, &b.block);
    EXPECT_EQ(of_kind(JtkPMI_MODEL_VIEW)[0]->getName().str(), "P-4");
    // A null name counts as plain text, so callers need no check of their own before asking.
    EXPECT_EQ(is_ascii_text(nullptr), 1);
    EXPECT_EQ(is_ascii_text("plain"), 1);
}

TEST_F(ModelViewTest, ShownAnnotationsBecomeMembersAndMissingOnesAreReported) {
    const int32_t note = add(make_dimension(9));
    const int32_t lost = add(make_dimension(9));
    // Stands for an annotation written to the part earlier. The link from the GCO slot to it is
    // tg_id = 3; the differing he_id of 7 shows which of the two fields is followed.
    auto* written_note = JtkEntityFactory::createPMI(JtkPMI_NOTE, part_);
    written_note->setId(3);
    b.block.gco_data[note].he_id = 7;
    b.block.gco_data[note].tg_id = 3;
    b.block.gco_data[lost].tg_id = 99;
    const int32_t id = add_view("S");
    int_attr(id, 30301, note);
    int_attr(id, 30301, lost);
    int_attr(id, 30301, 123456);   // no such slot: nothing
    int_attr(id, 30308, 0);
    add_view_capture(part_, &b.block, id);
    // Starting above 3 keeps the new ids clear of the note's, so the lookup by id stays
    // unambiguous.
    pmi_id_counter = 10;
    put_model_views(part_, &b.block);
    auto* view = static_cast<JtkPMIModelView*>(of_kind(JtkPMI_MODEL_VIEW)[0]);
    ASSERT_EQ(view->members().size(), 1u);
    EXPECT_EQ(view->members()[0].id, 3);
    // The member's type comes from the entity found on the part, and a shown annotation has kind
    // -1 where a section has 10.
    EXPECT_EQ(view->members()[0].type, JtkPMI_NOTE);
    EXPECT_EQ(view->members()[0].kind, -1);
    EXPECT_NE(written().find("Unable to locate PMI entity created from gco id " + std::to_string(lost) +
                             " entity id = 99\n"),
              std::string::npos);
}

TEST_F(ModelViewTest, AViewCapturedTwiceGivesEachViewItsOwnSection) {
    const int32_t id = add_view("Twice");
    point_attr(id, "CLIP_PLANE_ORG", 1, 2, 3);
    point_attr(id, "CLIP_PLANE_NORM", 0, 0, 1);
    int_attr(id, 30308, 0);
    add_view_capture(part_, &b.block, id);
    add_view_capture(part_, &b.block, id);
    put_model_views(part_, &b.block);
    const std::vector<JtkPMIEntity*> views = of_kind(JtkPMI_MODEL_VIEW);
    ASSERT_EQ(views.size(), 2u);
    for (JtkPMIEntity* v : views) {
        const auto* mv = static_cast<JtkPMIModelView*>(v);
        ASSERT_EQ(mv->members().size(), 1u);
        EXPECT_EQ(mv->members()[0].kind, 10);
    }
    // Both views come from one slot, so a section remembered per slot would be shared and the two
    // ids would be equal.
    EXPECT_NE(static_cast<JtkPMIModelView*>(views[0])->members()[0].id,
              static_cast<JtkPMIModelView*>(views[1])->members()[0].id);
}

// Nothing was captured, so the write stops with -1 before it creates even the view sets.
TEST_F(ModelViewTest, NoListNoViews) {
    EXPECT_EQ(put_model_views(part_, &b.block), -1);
    EXPECT_TRUE(part_->pmiEntities().empty());
}

}  // namespace
