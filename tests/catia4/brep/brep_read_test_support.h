// Shared helpers of the B-rep reader tests that read models: a model written by the test-only
// writer is opened, an id map made for it and a block to read into, which
// the fixture frees.
#ifndef KW_TESTS_CATIA4_BREP_BREP_READ_TEST_SUPPORT_H
#define KW_TESTS_CATIA4_BREP_BREP_READ_TEST_SUPPORT_H

#include <cmath>
#include <string>
#include <vector>

#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/face_entities.h"
#include "catia4/model/model_state.h"
#include "catia4/model/model_test_support.h"
#include "gco/gco_block.h"

class BrepTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        run_options.readents = 1;
        run_options.info = 1;
        run_options.warnings = 1;
        run_options.errors = 1;
        item_start = 0;
    }
    void TearDown() override {
        block_.num_ents = next_;
        free_gco_block(&block_);
        ModelTest::TearDown();
    }

    // Writes and opens the model, makes the id map and an empty block of a
    // few slots (the readers grow it). False when the model does not open.
    bool open_model(const CatiaWriterModel& model) {
        if (open_written(model, &layout_) != 0) return false;
        int32_t limit = 0;
        get_data_length(&limit);
        ids_.assign(static_cast<size_t>(limit) + 1, -1);
        ids_[0] = -limit;
        // A model opened again in one test: the entities read from the last one go too.
        if (next_ > block_.num_ents) block_.num_ents = next_;
        free_gco_block(&block_);
        block_ = gco_block{nullptr, 0, 0, 1};
        grow_gco_block(&block_, 4);
        next_ = 0;
        slots_ = FaceSlots{&block_, nullptr};
        return true;
    }
    // Entity number of the model's entity at this index.
    int32_t number(int index) const { return layout_.entity_numbers.at(static_cast<size_t>(index)); }
    gco_data* all() { return block_.gco_data; }

    CatiaWriterLayout layout_;
    std::vector<int32_t> ids_;
    gco_block block_{nullptr, 0, 0, 1};
    FaceSlots slots_;
    int32_t next_ = 0;   // next free slot of the block
};

inline double distance3(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A straight edge from (u0, v0) to (u1, v1) on patch (1, 1).
inline CatiaWriterEntity straight_edge(double u0, double v0, double u1, double v1) {
    return catia_edge({CatiaWriterEdgeSegment{{u0, u1 - u0}, {v0, v1 - v0}, 1, 1}});
}

#endif
