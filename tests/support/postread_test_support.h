// Test support of the post-read stages: a progress file of its own per test
// and a block that entities are appended to.
#ifndef KW_TESTS_SUPPORT_POSTREAD_TEST_SUPPORT_H
#define KW_TESTS_SUPPORT_POSTREAD_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "support/test_progress_file.h"

// Every option at its default, the progress file open (plain form), and
// LIST_ENTITIES unset; all restored afterwards.
class PostReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        reset_message_log_state();
        read_status = 0;
        read_warning_status = 0;
        unsetenv("LIST_ENTITIES");
        ASSERT_TRUE(progress_.open("postread_"));
    }
    void TearDown() override {
        progress_.close();
        reset_run_options(run_options);
        reset_message_log_state();
        read_status = 0;
        read_warning_status = 0;
        unsetenv("LIST_ENTITIES");
    }
    // Everything written to the progress file so far.
    std::string written() const { return progress_.written(); }
    TestProgressFile progress_;
};

// A block that owns what is appended to it.
struct TestBlock {
    gco_block block{nullptr, 0, 0, 1};
    TestBlock() = default;
    TestBlock(const TestBlock&) = delete;
    TestBlock& operator=(const TestBlock&) = delete;
    ~TestBlock() { free_gco_block(&block); }

    // Stores object in the next slot under a new header (layer 1, model space).
    int32_t add(int type, void* object, char usage = 'n') {
        if (block.num_ents >= block.max_ents && grow_gco_block(&block, 1) != 0) return -1;
        const int32_t id = block.num_ents++;
        gco_data& slot = block.gco_data[id];
        slot.he_id = id;
        slot.tg_id = 0;
        slot.header = create_entity_header(600, type, 1, 'm', 'y', 'y', usage);
        slot.entity = object;
        return id;
    }
    gco_data* slots() { return block.gco_data; }
    int32_t count() const { return block.num_ents; }
};

#endif
