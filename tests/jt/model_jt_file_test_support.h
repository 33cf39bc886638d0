// Test support for models read from a CATIA V4 file and written as a JT file:
// the read fixture with the JT toolkit layer set up and a fresh output
// directory per test, the product structure of the model's top-level dittos
// exported, and the file read back through the in-tree reader.
#ifndef KW_TESTS_JT_MODEL_JT_FILE_TEST_SUPPORT_H
#define KW_TESTS_JT_MODEL_JT_FILE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/containers/string_list.h"
#include "catia4/read/read_test_support.h"
#include "jt/ditto_export_test_support.h"
#include "gco/gco_types.h"
#include "jt/product_structure.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"
#include "support/test_output_dir.h"

class ModelJtFileTest : public ReadTest {
protected:
    // prefix names the output directory: <test output>/<prefix><test name>.
    explicit ModelJtFileTest(const char* prefix) : prefix_(prefix) {}

    void SetUp() override {
        ReadTest::SetUp();
        JtkEntityFactory::init(0, 0, nullptr);
        DetailNodeCache::instance().clear();
        dir_ = std::string(KW_TEST_OUTPUT_DIR) + "/" + prefix_ +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        DetailNodeCache::instance().clear();
        JtkEntityFactory::fini();
        ReadTest::TearDown();
    }

    // Writes every top-level ditto of the block under a root assembly and
    // exports it; the file read back. Empty, or what went wrong.
    std::string write_and_read(jtread::File& file) {
        return export_standalone_dittos_and_read(&block_, JtkEntityFactory::createAssembly("MODEL"), dir_, file);
    }

    const char* prefix_;   // output directory prefix
    std::string dir_;      // this test's output directory
};

#endif
