// Shared fixture of the pick tests of smart CSG solid features: a smart CSG
// solid of two operands whose second operand's local solid lists the six
// faces of an axis-aligned box, written by the test-only writer, opened, with
// its local solid table built, an entity map and a block to read faces into.
//
// The box [lo, hi]: six faces on planes, each with four straight edges. Each
// of the twelve box edges is a CATIA line (from its lexicographically smaller
// corner to the larger one) on the support ring of the two face edges along
// it, so both faces read it as their edges' curve. Every face carries its
// box (sub-record 180). Split points given to add_pick_box cut the box edges
// they lie on in two pieces, each with its own line.
//
// The fixture also sets the feature primitive (feature_, operand 1; a plain
// primitive unless a test makes its own before open_pick_model), lets further
// face groups join the box's local solid, gives entity numbers and Index
// addresses by writer index, the line between two corners (pick_line), and
// checks that no slot from a given one on is left filled or mapped
// (pick_slots_clear). The message log of the test is in pick_log_.
//
// Typical use:
//   PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5});
//   open_pick_model(box);
//   int32_t n = 0;
//   int32_t* faces = get_operand_local_solid_faces(26, &n);   // the six faces
#ifndef KW_TESTS_CATIA4_CSG_PICK_TEST_SUPPORT_H
#define KW_TESTS_CATIA4_CSG_PICK_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/face_entities.h"
#include "catia4/csg/local_solids.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_state.h"
#include "catia4/model/model_test_support.h"
#include "gco/gco_block.h"
#include "support/catia_csg_writer.h"
#include "support/catia_pick_writer.h"

class PickTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        free_local_solid_tables();
        set_csg_step_state(0, 0);
        item_start = 0;
        run_options.errors = run_options.warnings = run_options.info = run_options.debug = 1;
        unsetenv("KW_USE_UNDERLYING_SURFACE");
        unsetenv("KW_CHECK_CURVES_ARE_TANGENTIAL");
    }
    void TearDown() override {
        block_.num_ents = std::max(block_.num_ents, next_);
        free_gco_block(&block_);
        free_local_solid_tables();
        set_csg_step_state(0, 0);
        unsetenv("KW_USE_UNDERLYING_SURFACE");
        unsetenv("KW_CHECK_CURVES_ARE_TANGENTIAL");
        ModelTest::TearDown();
    }

    // Appends an entity off every ring; its index.
    int pick_add(CatiaWriterEntity e) {
        e.ring = -1;
        model_.entities.push_back(e);
        return static_cast<int>(model_.entities.size()) - 1;
    }

    // Appends the box's planes, faces (with boxes), edge lines and a face
    // group listing the faces numbered 0 to 5 (catia_add_pick_box).
    PickBox add_pick_box(const std::array<double, 3>& lo, const std::array<double, 3>& hi,
                         const std::vector<std::array<double, 3>>& splits = {}) {
        return catia_add_pick_box(model_, lo, hi, splits);
    }

    // A primitive (type byte 255) with the sub-records and pointers (indexes).
    int pick_primitive(const std::vector<CatiaWriterSubRecord>& subrecords, const std::vector<int>& pointers = {},
                       int subtype = 1) {
        return pick_add(catia_pointing_primitive(subrecords, pointers, subtype));
    }

    // Writes the smart solid (Union of the feature primitive, operand 1, and
    // the box primitive, operand 2; the box's local solid lists its group, the
    // feature's none), opens it, builds the local solid table, sets
    // the step state to operand 1 of row 0 (so the operand local solid is
    // the box's) and makes the entity map and an empty block. The feature
    // primitive is feature_ (a plain primitive unless set before).
    void open_pick_model(const PickBox& box, std::vector<int> extra_groups = {}) {
        if (feature_ < 0) feature_ = pick_primitive({});
        box_primitive_ = pick_primitive({});
        feature_local_ = pick_add(catia_grouped_local_solid({csg_operand(1)}, {}));
        std::vector<int> groups = {box.group};
        groups.insert(groups.end(), extra_groups.begin(), extra_groups.end());
        box_local_ = pick_add(catia_grouped_local_solid({csg_operand(2)}, groups));
        CatiaCsgSolid s;
        s.tokens = {csg_op(1), csg_operand(1), csg_operand(2)};
        s.operands = {feature_, box_primitive_};
        s.local_solids = {feature_local_, box_local_};
        s.smart = true;
        solid_ = catia_add_csg_solid(model_, s);
        ASSERT_EQ(open_written(model_, &layout_), 0);
        int32_t* table = nullptr;
        int32_t updated = 0, status = -1;
        build_local_solid_table(1, pick_entity(solid_), &table, &updated, &status);
        ASSERT_EQ(status, 0);
        set_csg_step_state(0, 1);
        int32_t limit = 0;
        get_data_length(&limit);
        ids_.assign(static_cast<size_t>(limit) + 1, -1);
        ids_[0] = -limit;
        block_ = gco_block{nullptr, 0, 0, 1};
        ASSERT_EQ(grow_gco_block(&block_, 8), 0);
        // Slot 0 stays empty as the readers' own slot; entities read for good
        // go from 1 on.
        block_.num_ents = 1;
        next_ = 1;
    }

    int32_t pick_entity(int index) const { return layout_.entity_numbers.at(static_cast<size_t>(index)); }
    int32_t pick_address(int index) const { return (layout_.index_records.at(static_cast<size_t>(index)) - 1) * 8; }
    // The entity number of the line along the box edge between two corners.
    int32_t pick_line(const PickBox& box, std::array<double, 3> a, std::array<double, 3> b) const {
        if (b < a) std::swap(a, b);
        const auto it = box.lines.find({a, b});
        return it == box.lines.end() ? 0 : pick_entity(it->second);
    }
    // Whether no slot from `from` on holds anything and no map entry names one.
    bool pick_slots_clear(int32_t from) const {
        for (int32_t s = from; s < block_.max_ents; ++s) {
            const gco_data& d = block_.gco_data[s];
            if (d.header || d.entity || d.attributes || d.relations) return false;
        }
        for (size_t e = 1; e < ids_.size(); ++e)
            if (ids_[e] >= from) return false;
        return true;
    }

    LogCapture pick_log_;  // the message log of the test
    CatiaWriterModel model_;
    CatiaWriterLayout layout_;
    std::vector<int32_t> ids_;
    gco_block block_{nullptr, 0, 0, 1};
    int32_t next_ = 0;
    int feature_ = -1;  // the feature primitive (operand 1)
    int box_primitive_ = -1;
    int feature_local_ = -1;
    int box_local_ = -1;
    int solid_ = -1;
};

#endif
