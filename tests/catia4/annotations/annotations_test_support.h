// Shared helpers of the annotation tests: models of V4 annotations written by
// the test-only writer in either number form, opened, with each entity's
// data address.
#ifndef KW_TESTS_CATIA4_ANNOTATIONS_ANNOTATIONS_TEST_SUPPORT_H
#define KW_TESTS_CATIA4_ANNOTATIONS_ANNOTATIONS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/dim_values.h"
#include "catia4/annotations/drafting_standard.h"
#include "catia4/model/model_test_support.h"
#include "support/catia_model_writer.h"
#include "support/catia_model_writer_annotations.h"
#include "support/test_output_dir.h"

constexpr double kAnnotPi = 3.141592654;

class AnnotationTest : public ModelTest, public ::testing::WithParamInterface<CatiaForm> {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        unsetenv("KW_CATIA4_DIM_STD");
        reset_dim_standard_override();
        reset_frame_scan_cache();
        reset_dim_value_sign_reference();
    }
    void TearDown() override {
        unsetenv("KW_CATIA4_DIM_STD");
        reset_dim_standard_override();
        reset_frame_scan_cache();
        ModelTest::TearDown();
    }
    CatiaForm form() const { return GetParam(); }

    // Opens a model of the annotations (and any other entities).
    void open_entities(const std::vector<CatiaWriterEntity>& entities) {
        CatiaWriterModel model;
        model.form = form();
        model.entities = entities;
        // The parameterised tests' names hold '/': the file gets a plain name.
        static int files = 0;
        path_ = std::string(KW_TEST_OUTPUT_DIR) + "/annotations_" + std::to_string(getpid()) + "_" +
                std::to_string(++files) + ".cat";
        ASSERT_TRUE(save_catia_file(path_, write_catia_model(model, &layout_)));
        char title[81] = "";
        ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
        // Another model may have left the scan's entry at the same address.
        reset_frame_scan_cache();
    }
    void open_annotations(const std::vector<CatiaAnnotation>& annotations) {
        std::vector<CatiaWriterEntity> entities;
        for (const auto& a : annotations) entities.push_back(catia_annotation(a, form()));
        open_entities(entities);
    }
    // Data address of entity k.
    int32_t address(size_t k) const { return (layout_.entity_numbers.at(k) - 1) * 8; }
    int32_t entity(size_t k) const { return layout_.entity_numbers.at(k); }

    CatiaWriterLayout layout_;
};

inline std::string annotation_form_name(const ::testing::TestParamInfo<CatiaForm>& info) {
    return info.param == CatiaForm::aix ? "ieee" : "ibm";
}

#define KW_ANNOTATION_FORMS(suite) \
    INSTANTIATE_TEST_SUITE_P(Forms, suite, ::testing::Values(CatiaForm::aix, CatiaForm::mvs), annotation_form_name)

#endif
