// Motion data: frames grouped by motion name and node in recording order, and
// the motion step's calls on the JT motion exporter, which keeps what it is
// given because the JT output has no motion element.
#include "jt/motion_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jt/output_preparation.h"
#include "jt_output_test_support.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

class MotionDataTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        MotionList::deleteInstance();
    }
    void TearDown() override {
        MotionList::deleteInstance();
        JtOutputTest::TearDown();
    }
    static JtkTransform* frame(float x) {
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
        return JtkEntityFactory::createTransform(m);
    }
};

TEST_F(MotionDataTest, FramesGroupByMotionAndNodeInRecordingOrder) {
    JtkPart* a = JtkEntityFactory::createPart(JtkString("a"));
    JtkPart* b = JtkEntityFactory::createPart(JtkString("b"));
    MotionList* list = MotionList::instance();
    JtkTransform* f3 = frame(3);
    JtkTransform* f1 = frame(1);
    JtkTransform* f2 = frame(2);
    EXPECT_EQ(list->addInstance("open", 10, a, 3, f3), 0);
    EXPECT_EQ(list->addInstance("open", 20, b, 7, frame(7)), 0);
    EXPECT_EQ(list->addInstance("close", 10, a, 9, frame(9)), 0);
    EXPECT_EQ(list->addInstance("open", 10, a, 1, f1), 0);
    EXPECT_EQ(list->addInstance("open", 10, a, 2, f2), 0);
    EXPECT_EQ(list->addInstance(nullptr, 10, a, 2, f2), -1);
    EXPECT_EQ(list->addInstance("open", 10, a, 2, nullptr), -1);

    ASSERT_EQ(list->count(), 2);
    const MotionDefinition* open = list->definition(0);
    EXPECT_EQ(open->name, "open");
    ASSERT_EQ(open->instances.size(), 2u);
    EXPECT_EQ(open->instances[0].gco_id, 10);
    EXPECT_EQ(open->instances[1].gco_id, 20);
    std::vector<int> ids;
    for (const MotionFrame& f : open->instances[0].frames) ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(list->definition(1)->name, "close");
    ASSERT_EQ(list->definition(1)->instances.size(), 1u);
    EXPECT_EQ(list->definition(1)->instances[0].node, a);
    EXPECT_EQ(list->definition(2), nullptr);
}

TEST_F(MotionDataTest, MotionStepDrivesTheExporterPerDefinitionAndEmptiesTheList) {
    JtkAssembly* root = JtkEntityFactory::createAssembly(JtkString("root"));
    JtkPart* a = JtkEntityFactory::createPart(JtkString("a"));
    JtkPart* b = JtkEntityFactory::createPart(JtkString("b"));
    JtkTransform* f3 = frame(3);
    JtkTransform* f1 = frame(1);
    JtkTransform* f5 = frame(5);
    MotionList* list = MotionList::instance();
    list->addInstance("open", 10, a, 3, f3);
    list->addInstance("open", 11, b, 5, f5);
    list->addInstance("open", 10, a, 1, f1);

    export_motion_data(root, "/out");
    EXPECT_EQ(MotionList::instance()->count(), 0);
    const std::string log = written();
    EXPECT_NE(log.find("1 Motion Definitions Found ...\n"), std::string::npos);
    EXPECT_NE(log.find("  Motion Definitions For 'open' ...\n    There are '2' Instances\n"), std::string::npos);
    EXPECT_NE(log.find("    Motion Instance for GCO ID '10' ...\n      There are '2' Frames\n"
                       "        Frame ID '3' Elements are:\n          1.000000 0.000000 0.000000 0.000000\n"),
              std::string::npos);
    EXPECT_NE(log.find("          3.000000 0.000000 0.000000 1.000000\n"), std::string::npos);
    EXPECT_NE(log.find("Motion 'open' not written"), std::string::npos);
}

TEST_F(MotionDataTest, ExporterCallsFollowTheTwoWalks) {
    JtkAssembly* root = JtkEntityFactory::createAssembly(JtkString("root"));
    JtkPart* a = JtkEntityFactory::createPart(JtkString("a"));
    JtkPart* b = JtkEntityFactory::createPart(JtkString("b"));
    JtkTransform* f3 = frame(3);
    JtkTransform* f1 = frame(1);
    JtkTransform* f2 = frame(2);
    JtkTransform* f5 = frame(5);
    MotionList* list = MotionList::instance();
    list->addInstance("open", 10, a, 3, f3);
    list->addInstance("open", 11, b, 5, f5);
    list->addInstance("open", 10, a, 1, f1);
    list->addInstance("open", 10, a, 2, f2);

    JtkMotionExporter* exporter = JtkEntityFactory::createMotionExporter();
    exporter->setRoot(root);
    list->exportDefinition(exporter, 0);
    EXPECT_EQ(exporter->exportMotion(0, JtkString()), 0);
    list->finishDefinition(exporter, 0);
    list->exportDefinition(exporter, 1);    // beyond the list: nothing
    list->finishDefinition(exporter, -1);

    using K = JtkMotionCall;
    const std::vector<JtkMotionCall>& calls = exporter->calls();
    const std::vector<K::Kind> kinds = {K::ROOT, K::NAME, K::NODE, K::FRAMES, K::NODE, K::FRAMES,
                                        K::EXPORT, K::NAME, K::NODE, K::NODE};
    ASSERT_EQ(calls.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(calls[i].kind, kinds[i]) << i;
    EXPECT_EQ(calls[1].text, "open");
    EXPECT_EQ(calls[2].node, a);
    EXPECT_EQ(calls[3].frames, (std::vector<JtkTransform*>{f3, f1, f2}));
    EXPECT_EQ(calls[5].node, b);
    EXPECT_EQ(calls[5].frames, (std::vector<JtkTransform*>{f5}));
    EXPECT_EQ(calls[7].text, "open");
    EXPECT_EQ(calls[8].node, a);
    EXPECT_EQ(calls[9].node, b);
    EXPECT_EQ(exporter->numFrameSets(), 2);
}

TEST_F(MotionDataTest, NoMotionMeansNoExport) {
    export_motion_data(nullptr, "/out");
    EXPECT_EQ(written().find("Motion Definitions Found"), std::string::npos);
}

}  // namespace
