// Transfer arrays for the element converter tests, encoded with the test-only
// writer's own big-endian encoders (independent of the reader's codecs).
#ifndef KW_TESTS_CATIA4_ELEMENTS_ELEMENT_TEST_SUPPORT_H
#define KW_TESTS_CATIA4_ELEMENTS_ELEMENT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "catia4/model/codecs.h"
#include "catia4/model/model_state.h"
#include "catia4/model/model_test_support.h"
#include "catia4/model/xmat.h"
#include "gco/gco_block.h"
#include "support/catia_model_writer.h"

// An xmat array built cell by cell.
struct TestCells {
    std::vector<XmatCell> cells;

    explicit TestCells(size_t n = 0) : cells(n, XmatCell{}) {}
    TestCells(std::initializer_list<double> values) {
        for (double v : values) add(v);
    }
    TestCells& add(double v) {
        cells.push_back(XmatCell{});
        writer_encode_ieee(v, cells.back().bytes);
        return *this;
    }
    TestCells& add(const std::vector<double>& values) {
        for (double v : values) add(v);
        return *this;
    }
    // A cell of four 16-bit words.
    TestCells& add_words(int w0, int w1 = 0, int w2 = 0, int w3 = 0) {
        cells.push_back(XmatCell{});
        const int w[4] = {w0, w1, w2, w3};
        for (int i = 0; i < 4; ++i) writer_store_be16(cells.back().bytes + 2 * i, w[i]);
        return *this;
    }
    void set(size_t k, double v) { writer_encode_ieee(v, cells.at(k).bytes); }
    void set_word(size_t h, int v) { writer_store_be16(cells.at(h / 4).bytes + 2 * (h % 4), v); }
    XmatCell* data() { return cells.data(); }
    int32_t size() const { return static_cast<int32_t>(cells.size()); }
};

class ElementTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        read_status = 0;
    }
};

// An element reader test with a block of 64 slots, slot 0 taken, for the
// readers that append entities themselves.
class ElementBlockTest : public ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        ASSERT_EQ(grow_gco_block(&block_, 64), 0);
        block_.num_ents = 1;
    }
    void TearDown() override {
        free_gco_block(&block_);
        ElementTest::TearDown();
    }
    gco_block block_{nullptr, 0, 0, 1};
};

#endif
