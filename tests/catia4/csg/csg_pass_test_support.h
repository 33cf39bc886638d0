// Fixture of the tests that run the CSG pass alone, as the model reader runs
// it, into a block whose slot 0 stands for the design.
#ifndef KW_TESTS_CATIA4_CSG_CSG_PASS_TEST_SUPPORT_H
#define KW_TESTS_CATIA4_CSG_CSG_PASS_TEST_SUPPORT_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/selection_masks.h"
#include "catia4/csg/csg_reader.h"
#include "catia4/model/model_state.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/primitive_solids.h"

// One step of a csol: code, first and second operand.
using CsgPassStep = std::array<int32_t, 3>;

class CsgPassTest : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        entmask[MASK_CSG] = 1;
        entmask[MASK_ISOL] = 0;
        run_options.errors = 1;
        run_options.warnings = 1;
    }

    // A fresh block and id map for the model, written and opened; the
    // entity limit, or -1 when the model did not open.
    int32_t open_for_read(const CatiaWriterModel& m) {
        free_gco_block(&block_);
        block_ = gco_block{nullptr, 0, 0, 1};
        grow_gco_block(&block_, 4);
        block_.num_ents = 1;
        if (open_written(m, &layout_) != 0) return -1;
        int32_t limit = 0;
        get_data_length(&limit);
        ids_.assign(static_cast<size_t>(limit) + 1, -1);
        ids_[0] = -limit;
        std::copy(entmask, entmask + KW_ENTMASK_SIZE, saved_masks_);
        return limit;
    }

    // Writes and opens the model and runs the pass; its result (-99 when the
    // model did not open). The log of the pass is in log_text_.
    int read_csg(const CatiaWriterModel& m) {
        LogCapture log;
        const int32_t limit = open_for_read(m);
        if (limit < 0) return -99;
        const int r = read_csg_gco(run_options.model, limit, 0, saved_masks_, ids_.data(), &block_);
        log_text_ = log.text();
        reset_model_state();
        return r;
    }

    int32_t number_of(int index) const { return layout_.entity_numbers[static_cast<size_t>(index)]; }

    // The GCO ids of the slots of a type, in slot order.
    std::vector<int32_t> slots_of_type(int type) const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < block_.num_ents; ++i) {
            if (slot_entity_type(block_.gco_data, i) == type) out.push_back(i);
        }
        return out;
    }

    std::vector<CsgPassStep> steps_of(int32_t id) const {
        const auto* c = static_cast<const csol*>(block_.gco_data[id].entity);
        std::vector<CsgPassStep> out;
        for (int32_t s = 0; s < c->nops; ++s) out.push_back({c->ops[s][0], c->ops[s][1], c->ops[s][2]});
        return out;
    }

    const psol* psol_at(int32_t id) const { return static_cast<const psol*>(block_.gco_data[id].entity); }

    bool logged(const std::string& text) const { return log_text_.find(text) != std::string::npos; }

    CatiaWriterLayout layout_;
    std::vector<int32_t> ids_;
    int32_t saved_masks_[KW_ENTMASK_SIZE] = {};
};

#endif
