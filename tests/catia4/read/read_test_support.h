// Shared helpers of the model read tests: a model written by the test-only
// writer is opened and read into a block, which the fixture frees.
#ifndef KW_TESTS_CATIA4_READ_READ_TEST_SUPPORT_H
#define KW_TESTS_CATIA4_READ_READ_TEST_SUPPORT_H

#include <array>
#include <string>

#include "base/run_status.h"
#include "base/selection_masks.h"
#include "catia4/elements/colours.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/model_test_support.h"
#include "catia4/read/project_attributes.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/well_known_attributes.h"

// Placements of the session tests: a scaled move and a quarter turn with a
// shift, each a 3x3 matrix by rows then the translation.
inline const std::array<double, 12> kMoved = {2, 0, 0, 0, 2, 0, 0, 0, 2, 10, 20, 30};
inline const std::array<double, 12> kTurned = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0};

class ReadTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        select_all_entity_types();
        read_status = 0;
        run_options.readents = 1;
        run_options.info = 1;
        forget_attribute_table();
    }
    void TearDown() override {
        free_gco_block(&block_);
        ModelTest::TearDown();
    }

    // Writes, opens and reads the model; the result of get_cat_gco (-99 when
    // the model did not open). The log of the read is in log_text_.
    int read_model(const CatiaWriterModel& model, CatiaWriterLayout* layout = nullptr) {
        free_gco_block(&block_);
        block_ = gco_block{nullptr, 0, 0, 1};
        LogCapture log;
        if (open_written(model, layout) != 0) return -99;
        int r = get_cat_gco(&block_);
        log_text_ = log.text();
        reset_model_state();
        return r;
    }

    // The slot of the entity with this he_id, or -1.
    int slot_of(int32_t he_id) const {
        for (int i = 0; i < block_.num_ents; ++i) {
            if (block_.gco_data[i].he_id == he_id) return i;
        }
        return -1;
    }

    int count(const std::string& text) const {
        int n = 0;
        for (size_t at = log_text_.find(text); at != std::string::npos; at = log_text_.find(text, at + 1)) ++n;
        return n;
    }

    gco_block block_{nullptr, 0, 0, 1};
    std::string log_text_;
};

#endif
