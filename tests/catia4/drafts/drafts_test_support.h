// Shared helpers of the drawing routine tests: a model written by the
// test-only writer in either number form, its entities' numbers and data.
#ifndef KW_TESTS_CATIA4_DRAFTS_DRAFTS_TEST_SUPPORT_H
#define KW_TESTS_CATIA4_DRAFTS_DRAFTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "catia4/model/model_state.h"
#include "catia4/model/model_test_support.h"
#include "catia4/model/xmat.h"
#include "support/catia_model_writer.h"
#include "support/catia_model_writer_drawing.h"
#include "support/test_output_dir.h"

constexpr double kPiValue = 3.141592653589793;

// Run options at their defaults, no model open.
class DraftsTest : public ModelTest {};

// Runs each test in the IEEE (AIX) and the IBM (MVS) number form.
class DraftsFormTest : public ModelTest, public ::testing::WithParamInterface<CatiaForm> {
protected:
    CatiaForm form() const { return GetParam(); }

    // Writes and opens a model of the entities (and misc1 entities) in the
    // test's form; the current view is `view`.
    void open_model(const std::vector<CatiaWriterEntity>& entities, const std::vector<CatiaWriterEntity>& misc = {},
                    int view = 0) {
        CatiaWriterModel model;
        model.form = form();
        model.entities = entities;
        model.misc_entities = misc;
        model.current_view = view;
        // The parameterised test's names hold '/': the file gets a plain name.
        path_ = std::string(KW_TEST_OUTPUT_DIR) + "/drafts_" + std::to_string(getpid()) + "_" +
                std::to_string(++files_) + ".cat";
        ASSERT_TRUE(save_catia_file(path_, write_catia_model(model, &layout_)));
        char title[81] = "";
        ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
        set_current_view(view);
    }
    int32_t entity(size_t k) const { return layout_.entity_numbers.at(k); }

    // The entity's data as the extraction gives it.
    std::vector<XmatCell> data_of(size_t k) {
        const int32_t jent = entity(k);
        int32_t lmat = 0, ier = 0;
        cirsiz(0, &jent, &lmat, &ier);
        EXPECT_EQ(ier, 0);
        std::vector<XmatCell> cells(static_cast<size_t>(lmat > 0 ? lmat : 0));
        dr_cat_data(0, &jent, &lmat, cells.data(), &ier);
        EXPECT_EQ(ier, 0);
        return cells;
    }

    CatiaWriterLayout layout_;
    int files_ = 0;
};

inline std::string form_name(const ::testing::TestParamInfo<CatiaForm>& info) {
    return info.param == CatiaForm::aix ? "ieee" : "ibm";
}

#define KW_DRAFTS_FORMS(suite) \
    INSTANTIATE_TEST_SUITE_P(Forms, suite, ::testing::Values(CatiaForm::aix, CatiaForm::mvs), form_name)

#endif
