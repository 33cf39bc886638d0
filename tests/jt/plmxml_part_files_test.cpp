// The part files of a PLM XML-only output: every part node of the written
// tree exported once, alone and in its own coordinates, into the output
// directory; the tree left as it was; a failed export said with its reason.
#include "jt/plmxml_part_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "jt/jt_output_test_support.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"

namespace {

class PlmxmlPartFilesTest : public JtOutputTest {
protected:
    void TearDown() override {
        JtkCADExporter::setExportFault(JtkCADExporter::JtkFAULT_EXPORT_NONE);
        JtOutputTest::TearDown();
    }
    static JtkPart* part(const char* name) {
        JtkPart* p = JtkEntityFactory::createPart(name);
        JtkTriStripSet* strips = JtkEntityFactory::createTriStripSet(0, 0, 0);
        const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        strips->addPrimitive(vertices, 3, nullptr, 0, nullptr, 0, nullptr, 0);
        p->addShape(strips);
        return p;
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir_))
            if (e.is_regular_file()) names.push_back(e.path().lexically_relative(dir_).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PlmxmlPartFilesTest, EveryPartOnceInItsOwnCoordinates) {
    // root: A placed at x = 100, A placed again (an instance), sub-assembly S
    // holding B.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1};
    JtkAssembly* root = JtkEntityFactory::createAssembly("root");
    JtkPart* a = part("A");
    JtkTransform* placement = JtkEntityFactory::createTransform(moved);
    a->setTransform(placement);
    root->addChild(a);
    JtkInstance* again = JtkEntityFactory::createInstance(a);
    root->addChild(again);
    JtkAssembly* sub = JtkEntityFactory::createAssembly("S");
    sub->addChild(part("B"));
    root->addChild(sub);

    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    EXPECT_EQ(read_root_node_for_plmxml(root, dir_.c_str(), JtkEntityFactory::createConfig(), exporter), 0);
    EXPECT_EQ(files(), (std::vector<std::string>{"A.jt", "B.jt"}));
    EXPECT_EQ(a->getTransform(), placement);   // the tree keeps its placements
    EXPECT_EQ(write_status, 0);
    EXPECT_EQ(error_counter, 0);

    jtread::File file;
    ASSERT_EQ(jtread::readFile(path("A.jt"), file), "");
    for (const jtread::Element& e : file.elements) {
        if (e.kind != jtread::Kind::Transform) continue;
        EXPECT_FLOAT_EQ(e.matrix[12], 0.0f);   // written where the part is, not where it is placed
    }
    EXPECT_NE(written().find("PLMXML : Reading root node : root"), std::string::npos);
    EXPECT_NE(written().find("PLMXML : Found assembly S with 1 childern"), std::string::npos);
}

TEST_F(PlmxmlPartFilesTest, FailedPartExportIsAnErrorWithItsReason) {
    JtkAssembly* root = JtkEntityFactory::createAssembly("root");
    JtkPart* a = part("A");
    root->addChild(a);
    JtkCADExporter::setExportFault(JtkCADExporter::JtkFAULT_EXPORT_FAIL);
    testing::internal::CaptureStderr();
    read_root_node_for_plmxml(root, dir_.c_str(), JtkEntityFactory::createConfig(),
                              JtkEntityFactory::createCADExporter());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "Error : JT Exporter failed : export failed (" + dir_ + ")\n");
    EXPECT_EQ(error_counter, 1);
    EXPECT_EQ(write_status, 1);
    EXPECT_TRUE(files().empty());

    // Without a configuration or an exporter nothing is written.
    JtkCADExporter::setExportFault(JtkCADExporter::JtkFAULT_EXPORT_NONE);
    EXPECT_EQ(export_part_file(a, dir_.c_str(), nullptr, JtkEntityFactory::createCADExporter()), 0);
    EXPECT_EQ(export_part_file(a, dir_.c_str(), JtkEntityFactory::createConfig(), nullptr), 0);
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(read_root_node_for_plmxml(nullptr, dir_.c_str(), nullptr, nullptr), 0);
}

}  // namespace
