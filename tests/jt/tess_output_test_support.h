// The fixture of the tess_output tests that read B-rep volumes from a CATIA
// V4 model: each solid retyped as the export driver does, facetted into its
// polygon set, written into a JT file and its triangles read back.
#ifndef KW_TESTS_JT_TESS_OUTPUT_TEST_SUPPORT_H
#define KW_TESTS_JT_TESS_OUTPUT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "jt/block_passes.h"
#include "jt/fsol_shapes.h"
#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/test_output_dir.h"
#include "support/triangle_mesh_check.h"

// Reads the model, retypes its solids for the facet walk and writes each as
// its facet shapes into one part, which is written into a JT file and read
// back.
class TessOutputClosureTest : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        JtkEntityFactory::init(1, 0, nullptr);
        run_options.units = 1.0;
        run_options.tess_output = 1;
        run_options.soltol = -1.0;   // unset: the default chord tolerance of facetted output
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::string(KW_TEST_OUTPUT_DIR) + "/tess_output_closure_" + info->name();
        for (size_t i = std::string(KW_TEST_OUTPUT_DIR).size() + 1; i < dir_.size(); ++i)
            if (dir_[i] == '/') dir_[i] = '_';
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        JtkEntityFactory::fini();
        ReadTest::TearDown();
    }

    // The triangles of the model's solids, as the JT file holds them.
    void facet_model(const CatiaWriterModel& model, std::vector<MeshTriangle>* mesh) {
        // Written into this test's own directory: a parameterised test's
        // name holds a '/'.
        const std::string path = dir_ + "/model.cat";
        ASSERT_TRUE(save_catia_file(path, write_catia_model(model)));
        free_gco_block(&block_);
        block_ = gco_block{nullptr, 0, 0, 1};
        {
            LogCapture read_log;
            char title[81] = "";
            ASSERT_EQ(open_cat_model(title, path.c_str(), 0, 0), 0);
            const int read = get_cat_gco(&block_);
            log_text_ = read_log.text();
            reset_model_state();
            ASSERT_EQ(read, 0) << log_text_;
        }
        std::vector<int> solids;
        for (int id = 0; id < block_.num_ents; ++id)
            if (slot_entity_type(block_.gco_data, id) == GCO_BREP ||
                slot_entity_type(block_.gco_data, id) == GCO_OPEN_SOLID)
                solids.push_back(id);
        ASSERT_FALSE(solids.empty()) << log_text_;
        toggle_solids_as_fsol(&block_, 0);
        JtkPart* part = JtkEntityFactory::createPart("solids");
        LogCapture log;
        for (int id : solids) ASSERT_EQ(put_fsol_jt(&block_, id, part), 0) << log.text();
        facet_log_ = log.text();
        JtWriteRequest request;
        request.top = part;
        request.outputDir = dir_;
        JtWriteResult result;
        ASSERT_EQ(writeJtFiles(request, result), 1);
        jtread::File file;
        ASSERT_EQ(jtread::readFile(result.files.front(), file), "");
        const ShapeTriangles read = shape_triangles(file);
        EXPECT_EQ(read.not_triangles, 0);
        *mesh = read.triangles;
    }

    std::string dir_;         // this test's output directory
    std::string facet_log_;   // what the facetting logged
};

#endif
