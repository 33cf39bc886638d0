// The per-model read that assembly and session files use for their models,
// and the detail lookup by TAG.
#include <gtest/gtest.h>

#include <vector>

#include "catia4/read/assembly_reader.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "support/test_output_dir.h"

namespace {

// Writes small point models to disk, reads them through read_leaf_model and checks what reaches
// the shared entity block. The fixture passes the same count, member list and block to each read,
// so a second read in a test builds on the first. Tests tell entities apart by the header's type
// and usage, where 'g' marks members and 'n' standalone entities. The last test fills the block by
// hand and checks only the lookup by TAG.
CatiaWriterModel leaf_points_model(int n) {
    CatiaWriterModel m;
    for (int i = 0; i < n; ++i) m.entities.push_back(catia_point(i, 2.0 * i, 3.0));
    return m;
}

class LeafReadTest : public ReadTest {
protected:
    // The status is returned rather than asserted, so a test can expect a failure and still look
    // at the log and the block afterwards.
    int read_leaf(const char* code, const std::string& path) {
        LogCapture log;
        const int r = read_leaf_model(code, path.c_str(), &count_, &members_, &block_);
        log_text_ = log.text();
        return r;
    }
    // Starts nonzero and in step with the seven ids below. A read that clears the list (count 0,
    // no code) can then be told from one that leaves it alone (count still 7, struct read).
    int32_t count_ = 7;
    std::vector<int32_t> members_{1, 2, 3, 4, 5, 6, 7};
};

TEST_F(LeafReadTest, WithACodeTheStandaloneEntitiesBecomeMembers) {
    const std::string path = save_model_bytes(write_catia_model(leaf_points_model(5)));
    const int64_t opens = leaf_model_open_count();
    ASSERT_EQ(read_leaf("CODE", path), 0);
    // Compared with the value taken just before the read, so opens made by earlier tests do not
    // count.
    EXPECT_EQ(leaf_model_open_count(), opens + 1);
    ASSERT_GE(block_.num_ents, 5);
    int points = 0;
    for (int32_t id : members_) {
        ASSERT_LT(id, block_.num_ents);
        EXPECT_EQ(block_.gco_data[id].header->usage, 'g');
        if (block_.gco_data[id].header->entity_type == GCO_POINT) ++points;
    }
    EXPECT_EQ(points, 5);
    EXPECT_EQ(count_, static_cast<int32_t>(members_.size()));
    for (int32_t id = 0; id < block_.num_ents; ++id) {
        if (block_.gco_data[id].header) {
            EXPECT_EQ(block_.gco_data[id].header->usage, 'g') << id;
        }
    }
}

TEST_F(LeafReadTest, WithoutACodeTheEntitiesStayStandaloneAndAreAppended) {
    const std::string path = save_model_bytes(write_catia_model(leaf_points_model(3)));
    ASSERT_EQ(read_leaf(nullptr, path), 0);
    const int32_t after_first = block_.num_ents;
    ASSERT_EQ(read_leaf(nullptr, path), 0);
    // Reading the same file twice gives its entities twice: nothing is recognised as already
    // present, and the first read's slots stay in front.
    EXPECT_EQ(block_.num_ents, 2 * after_first);
    EXPECT_EQ(count_, 0);
    EXPECT_TRUE(members_.empty());
    int standalone_points = 0;
    for (int32_t id = 0; id < block_.num_ents; ++id) {
        const entity_header* h = block_.gco_data[id].header;
        if (h && h->entity_type == GCO_POINT && h->usage == 'n') ++standalone_points;
    }
    EXPECT_EQ(standalone_points, 6);
}

TEST_F(LeafReadTest, AMissingOrDamagedModelFailsAndLeavesTheBlock) {
    const std::string good = save_model_bytes(write_catia_model(leaf_points_model(2)));
    std::vector<unsigned char> bytes = write_catia_model(leaf_points_model(2));
    bytes.resize(bytes.size() / 3);
    const std::string cut = save_model_bytes(bytes);
    std::vector<unsigned char> noise(4000, 0xEE);
    const std::string garbage = save_model_bytes(noise);
    ASSERT_EQ(read_leaf(nullptr, good), 0);
    // The block already holds a good model here, so a failing read that left part of its entities
    // behind, or dropped the earlier ones, would change this count.
    const int32_t kept = block_.num_ents;
    for (const std::string& path : {std::string(KW_TEST_OUTPUT_DIR) + "/no_such_model.cat", cut, garbage}) {
        EXPECT_NE(read_leaf("CODE", path), 0) << path;
        EXPECT_EQ(block_.num_ents, kept) << path;
    }
    // The run goes on: a good model still reads afterwards.
    ASSERT_EQ(read_leaf(nullptr, good), 0);
    EXPECT_EQ(block_.num_ents, 2 * kept);
}

TEST_F(LeafReadTest, StructReadOpensTheModelButCopiesNothing) {
    const std::string path = save_model_bytes(write_catia_model(leaf_points_model(4)));
    run_options.struct_read = 1;
    const int64_t opens = leaf_model_open_count();
    EXPECT_EQ(read_leaf("CODE", path), 0);
    EXPECT_EQ(leaf_model_open_count(), opens + 1);
    EXPECT_EQ(block_.num_ents, 0);
    EXPECT_EQ(count_, 7);   // members untouched
}

TEST_F(LeafReadTest, DetailLookupComparesTheWholeTag) {
    block_ = gco_block{nullptr, 0, 0, 1};
    ASSERT_EQ(grow_gco_block(&block_, 8), 0);
    const char* tags[] = {"WHEEL", "AXLE", "AXLE_LONG", "AXLE"};
    for (int i = 0; i < 4; ++i) {
        gco_data& s = block_.gco_data[i];
        s.he_id = 1;
        s.tg_id = 0;
        // Slot 0 is a ditto with a matching TAG: only details count.
        if (i == 0) {
            s.entity = create_ditto(0);
            s.header = create_entity_header(600, GCO_DITTO, 0, 'm', 'y', 'y', 'n');
        } else {
            s.entity = create_detail(0);
            s.header = create_entity_header(600, GCO_DETAIL, 0, 'm', 'y', 'y', 'g');
        }
        set_tag_attribute(block_.gco_data, i, tags[i]);
        block_.num_ents = i + 1;
    }
    EXPECT_EQ(find_detail_by_name(&block_, "WHEEL"), -1);
    // Slots 1 and 3 both carry AXLE and the lower one is the answer. AXLE_LONG in slot 2 starts
    // with the same letters, so a comparison by prefix would confuse the two.
    EXPECT_EQ(find_detail_by_name(&block_, "AXLE"), 1);
    EXPECT_EQ(find_detail_by_name(&block_, "AXLE_LONG"), 2);
    EXPECT_EQ(find_detail_by_name(&block_, "AXL"), -1);
    EXPECT_EQ(find_detail_by_name(&block_, ""), -1);
}

}  // namespace
