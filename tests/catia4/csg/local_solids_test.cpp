// Local solid table of smart CSG solids over models from the test-only
// writer: table entries and records from the ring of local solids, the
// queries by operand value and by the CSG step state, the fillet records,
// the marks of non-smart and not updated solids, and damaged rings.
#include "catia4/csg/local_solids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/model/model_test_support.h"
#include "support/catia_csg_writer.h"

namespace {

// An operand entity off every ring (any entity will do: the table only
// compares entity numbers).
CatiaWriterEntity local_table_operand() {
    CatiaWriterEntity p = catia_point(1, 2, 3);
    p.ring = -1;
    return p;
}

// Operands a, b, c, d, f at indexes 0 to 4 (operand tokens 1 to 5).
constexpr int kOperands = 5;

class LocalSolidTableTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        free_local_solid_tables();
        set_csg_step_state(0, 0);
    }
    void TearDown() override {
        free_local_solid_tables();
        ModelTest::TearDown();
    }

    // A model of the five operands, the local solids of the given histories
    // (indexes 5 on) and the solid of `tokens` (smart when local solids or
    // `smart` are given) after them; opened.
    void open_smart(const std::vector<CatiaCsgToken>& tokens, const std::vector<std::vector<CatiaCsgToken>>& locals,
                    bool smart = true, bool not_updated = false) {
        CatiaWriterModel m;
        CatiaCsgSolid s;
        for (int i = 0; i < kOperands; ++i) {
            s.operands.push_back(i);
            m.entities.push_back(local_table_operand());
        }
        for (const auto& l : locals) {
            s.local_solids.push_back(static_cast<int>(m.entities.size()));
            m.entities.push_back(catia_csg_local_solid(l));
        }
        s.tokens = tokens;
        s.smart = smart;
        s.history_not_updated = not_updated;
        solid_index_ = catia_add_csg_solid(m, s);
        model_ = m;
        ASSERT_EQ(open_written(m, &layout_), 0);
    }
    int32_t entity(int index) const { return layout_.entity_numbers[static_cast<size_t>(index)]; }
    int32_t local(int k) const { return entity(kOperands + k); }
    int32_t solid() const { return entity(solid_index_); }

    // Builds the table of the solid; its first `size` entries.
    std::vector<int32_t> build(size_t size, int32_t* status, int32_t* updated = nullptr) {
        int32_t* table = nullptr;
        int32_t flag = -5;
        build_local_solid_table(1, solid(), &table, updated ? updated : &flag, status);
        EXPECT_NE(table, nullptr);
        EXPECT_EQ(table, current_local_solid_table());
        return table ? std::vector<int32_t>(table, table + size) : std::vector<int32_t>();
    }

    struct Lookup {
        int32_t result, position, step, type;
    };
    static Lookup lookup(int32_t value) {
        Lookup l{};
        l.result = get_local_solid(value, &l.position, &l.step, &l.type);
        return l;
    }

    CatiaWriterModel model_;
    CatiaWriterLayout layout_;
    int solid_index_ = 0;
    LogCapture log_;
};

TEST_F(LocalSolidTableTest, SingleOperandLocalSolidsFillTheOperandEntriesWithARecordEach) {
    // (Union: a, b); the ring holds the local solids of a and of b.
    open_smart({csg_op(1), csg_operand(1), csg_operand(2)}, {{csg_operand(1)}, {csg_operand(2)}});
    int32_t status = -1;
    EXPECT_EQ(build(7, &status), (std::vector<int32_t>{0, local(0), local(1), 0, 0, 0, 0}));
    EXPECT_EQ(status, 0);
    Lookup a = lookup(entity(0));
    EXPECT_EQ(a.result, local(0));
    EXPECT_EQ(a.position, 1);
    EXPECT_EQ(a.step, 0);
    Lookup b = lookup(entity(1));
    EXPECT_EQ(b.result, local(1));
    EXPECT_EQ(b.position, 2);
    // The type behind pointer 1 of a local solid without smart marks: none.
    EXPECT_EQ(b.type, 0);
}

TEST_F(LocalSolidTableTest, LocalSolidOfTheFirstStepsSetsTheEntryOfItsLastStep) {
    // Union(Subtract(Union(a, b), c), d); the ring entity is Subtract(Union(a, b), c).
    open_smart({csg_op(1), csg_op(3), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(3), csg_operand(4)},
               {{csg_op(3), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(3)}});
    int32_t status = -1;
    std::vector<int32_t> table = build(17, &status);
    std::vector<int32_t> expected(17, 0);
    expected[3] = local(0);
    EXPECT_EQ(table, expected);
    EXPECT_EQ(status, 0);
    // No record: the booleans add none.
    EXPECT_EQ(lookup(entity(2)).result, 0);
}

TEST_F(LocalSolidTableTest, HistoriesThatLeaveTheMainOneAfterAMatchOrNeverMeetItSetNothing) {
    // Main: Union(Subtract(a, b), c). Subtract(a, d) matches no step;
    // Union(Subtract(a, b), d) matches step 1, then fails on step 2.
    open_smart({csg_op(1), csg_op(3), csg_operand(1), csg_operand(2), csg_operand(3)},
               {{csg_op(3), csg_operand(1), csg_operand(4)},
                {csg_op(1), csg_op(3), csg_operand(1), csg_operand(2), csg_operand(4)}});
    int32_t status = -1;
    EXPECT_EQ(build(6, &status), std::vector<int32_t>(6, 0));
    EXPECT_EQ(status, 0);
}

TEST_F(LocalSolidTableTest, UntilTransformAndSplitStepsRecordTheirOperand) {
    // The local solid of the step whose history it is: until and transform
    // record operand 2, splits operand 1, a union nothing.
    struct Case {
        int code;
        int recorded;   // operand number recorded, 0 none
    };
    const Case cases[] = {{20, 2}, {30, 2}, {8, 1}, {9, 1}, {105, 1}, {1, 0}, {11, 0}};
    for (const Case& c : cases) {
        free_local_solid_tables();
        const std::vector<CatiaCsgToken> step = {csg_op(c.code), csg_operand(1), csg_operand(2)};
        open_smart(step, {step});
        int32_t status = -1;
        EXPECT_EQ(build(3, &status), (std::vector<int32_t>{local(0), 0, 0})) << c.code;
        EXPECT_EQ(status, 0) << c.code;
        for (int k = 1; k <= 2; ++k) {
            Lookup l = lookup(entity(k - 1));
            EXPECT_EQ(l.result, k == c.recorded ? local(0) : 0) << c.code << " operand " << k;
            EXPECT_EQ(l.position, k == c.recorded ? k : 0) << c.code << " operand " << k;
            EXPECT_EQ(l.step, k == c.recorded ? local(0) : 0) << c.code << " operand " << k;
        }
    }
}

TEST_F(LocalSolidTableTest, FilletWithoutLocalSolidGetsTheSolidItIsAppliedTo) {
    // Fillet(Union(a, b), f): the local solid of the union stands for the fillet feature f.
    open_smart({csg_op(11), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(5)},
               {{csg_op(1), csg_operand(1), csg_operand(2)}});
    int32_t status = -1;
    EXPECT_EQ(build(6, &status), (std::vector<int32_t>{local(0), 0, 0, 0, 0, 0}));
    Lookup f = lookup(entity(4));
    EXPECT_EQ(f.result, local(0));
    EXPECT_EQ(f.position, 5);
    EXPECT_EQ(f.step, 0);
}

TEST_F(LocalSolidTableTest, FilletOfAPrimitiveTakesTheLocalSolidOfItsFirstOperand) {
    // Fillet(a, f) with the local solid of a on the ring.
    open_smart({csg_op(11), csg_operand(1), csg_operand(5)}, {{csg_operand(1)}});
    int32_t status = -1;
    EXPECT_EQ(build(3, &status), (std::vector<int32_t>{0, local(0), 0}));
    EXPECT_EQ(lookup(entity(4)).result, local(0));
    EXPECT_EQ(lookup(entity(4)).position, 2);
    // The record of a comes first for a.
    EXPECT_EQ(lookup(entity(0)).position, 1);
}

TEST_F(LocalSolidTableTest, NotSmartSolidGivesStatusAndZeros) {
    open_smart({csg_op(1), csg_operand(1), csg_operand(2)}, {}, false);
    int32_t status = -1;
    EXPECT_EQ(build(7, &status), std::vector<int32_t>(7, 0));
    EXPECT_EQ(status, 2001);
    EXPECT_EQ(lookup(entity(0)).result, 0);
}

TEST_F(LocalSolidTableTest, PointerOneRecordOfAnotherKindIsNotSmart) {
    open_smart({csg_op(1), csg_operand(1), csg_operand(2)}, {{csg_operand(1)}});
    // The same model with the pointer-1 record of subtype 1 and of type byte 253.
    for (int variant = 0; variant < 2; ++variant) {
        CatiaWriterModel m = model_;
        CatiaWriterEntity& marker = m.entities[static_cast<size_t>(solid_index_) + 1];
        if (variant == 0) marker.subtype = 3;
        if (variant == 1) marker.type_byte = 253;
        ASSERT_EQ(open_written(m, &layout_), 0);
        int32_t status = -1;
        EXPECT_EQ(build(7, &status), std::vector<int32_t>(7, 0)) << variant;
        EXPECT_EQ(status, 2001) << variant;
    }
}

TEST_F(LocalSolidTableTest, SubRecord202MarksTheHistoryAsNotUpdated) {
    for (bool not_updated : {true, false}) {
        open_smart({csg_op(1), csg_operand(1), csg_operand(2)}, {{csg_operand(1)}}, true, not_updated);
        int32_t status = -1, updated = -5;
        build(7, &status, &updated);
        EXPECT_EQ(updated, not_updated ? 0 : 1);
        EXPECT_EQ(status, 0);
    }
}

TEST_F(LocalSolidTableTest, StepStateSelectsTheOperandEntry) {
    open_smart({csg_op(3), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(3)},
               {{csg_op(1), csg_operand(1), csg_operand(2)}, {csg_operand(3)}});
    int32_t status = -1;
    build(9, &status);
    // Step 2 (position 3), operand 2: c, whose local solid is the second one.
    set_csg_step_state(3, 2);
    int32_t position = -1, operand = -1;
    get_csg_step_state(&position, &operand);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(operand, 2);
    Lookup c = lookup(0);
    EXPECT_EQ(c.result, local(1));
    EXPECT_EQ(c.position, 5);
    EXPECT_EQ(c.step, 0);
    // Operand 1 of step 2 is step 1's result: the reader copies the entry
    // of the referenced step; then the state finds it.
    current_local_solid_table()[4] = current_local_solid_table()[0];
    set_csg_step_state(3, 1);
    EXPECT_EQ(lookup(-1).result, local(0));
    // A state outside the table finds nothing.
    for (auto state : {std::pair<int, int>{300, 1}, {-3, 1}, {0, 3}, {0, 0}}) {
        set_csg_step_state(state.first, state.second);
        EXPECT_EQ(lookup(0).result, 0) << state.first << " " << state.second;
    }
}

TEST_F(LocalSolidTableTest, OperandWithoutRecordFallsBackToItsPointerOneRecordOfTypeThirteen) {
    // Operand a's pointer 1 names a record of type byte 253 subtype 0 (type
    // 13 while CSG entities are read as details) with data of its own.
    CatiaWriterModel m;
    CatiaCsgSolid s;
    m.entities.push_back(local_table_operand());
    m.entities.push_back(local_table_operand());
    CatiaWriterEntity volume = local_table_operand();
    volume.type_byte = 253;
    volume.subtype = 0;
    m.entities.push_back(volume);
    m.entities[0].links.push_back({10, 2});
    m.entities[0].pointer_count = -1;
    s.operands = {0, 1};
    s.tokens = {csg_op(1), csg_operand(1), csg_operand(2)};
    s.smart = true;
    solid_index_ = catia_add_csg_solid(m, s);
    ASSERT_EQ(open_written(m, &layout_), 0);
    int32_t status = -1;
    build(3, &status);
    run_options.csg_entity = 1;
    Lookup a = lookup(entity(0));
    EXPECT_EQ(a.result, entity(2));
    EXPECT_EQ(a.type, 13);
    EXPECT_EQ(a.position, 0);
    run_options.csg_entity = 0;
    a = lookup(entity(0));
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.type, -3);
    EXPECT_EQ(lookup(entity(1)).result, 0);
}

TEST_F(LocalSolidTableTest, NoTableBeforeABuildOrAfterTheFree) {
    open_smart({csg_op(1), csg_operand(1), csg_operand(2)}, {{csg_operand(1)}});
    EXPECT_EQ(current_local_solid_table(), nullptr);
    EXPECT_EQ(lookup(entity(0)).result, 0);
    int32_t status = -1;
    build(3, &status);
    EXPECT_EQ(lookup(entity(0)).result, local(0));
    free_local_solid_tables();
    EXPECT_EQ(current_local_solid_table(), nullptr);
    Lookup l = lookup(entity(0));
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(l.position, 0);
}

TEST_F(LocalSolidTableTest, NextSolidOfTheModelGetsFreshTables) {
    open_smart({csg_op(1), csg_operand(1), csg_operand(2)}, {{csg_operand(1)}});
    int32_t status = -1;
    build(3, &status);
    CatiaWriterModel m = model_;
    // Same model key (root record), a solid that is not smart.
    CatiaCsgSolid plain;
    plain.tokens = {csg_op(2), csg_operand(1), csg_operand(2)};
    plain.operands = {0, 1};
    const int other = catia_add_csg_solid(m, plain);
    ASSERT_EQ(open_written(m, &layout_), 0);
    solid_index_ = other;
    EXPECT_EQ(build(3, &status), std::vector<int32_t>(3, 0));
    EXPECT_EQ(status, 2001);
    EXPECT_EQ(lookup(entity(0)).result, 0);
}

// ---- Damaged rings ----

TEST_F(LocalSolidTableTest, RingThatNeverComesBackEndsWithAMessageNamingTheSolid) {
    // Three local solids; the second ring record leads back to the first
    // instead of on to the pointer-1 record.
    open_smart({csg_op(3), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(3)},
               {{csg_operand(1)}, {csg_operand(2)}, {csg_operand(3)}});
    CatiaWriterModel m = model_;
    for (CatiaWriterLink& l : m.entities[static_cast<size_t>(solid_index_) + 2].links) {
        if (l.word == 11) l.target = solid_index_ + 1;
    }
    ASSERT_EQ(open_written(m, &layout_), 0);
    int32_t status = -1;
    std::vector<int32_t> table;
    const double seconds = seconds_taken([&] { table = build(6, &status); });
    EXPECT_LT(seconds, kHangBudgetSeconds);
    EXPECT_EQ(status, 1991);
    EXPECT_EQ(table, (std::vector<int32_t>{0, local(0), local(1), 0, 0, 0}));
    EXPECT_NE(log_.text().find("local solid ring of CSG solid " + std::to_string(solid())), std::string::npos);
}

TEST_F(LocalSolidTableTest, RingWithABrokenLinkEndsWithAMessage) {
    open_smart({csg_op(1), csg_operand(1), csg_operand(2)}, {{csg_operand(1)}, {csg_operand(2)}});
    CatiaWriterModel m = model_;
    m.entities[static_cast<size_t>(solid_index_) + 1].links.clear();   // no pointer 2, no data
    ASSERT_EQ(open_written(m, &layout_), 0);
    int32_t status = -1;
    EXPECT_EQ(build(3, &status), std::vector<int32_t>(3, 0));
    EXPECT_EQ(status, 1991);
    EXPECT_NE(log_.text().find("local solid ring of CSG solid " + std::to_string(solid())), std::string::npos);
}

TEST_F(LocalSolidTableTest, RingRecordWithoutDataOrWithoutHistoryIsPassedOver) {
    // First ring record without a data address, the second naming an operand
    // entity (no history), the third a local solid.
    open_smart({csg_op(1), csg_operand(1), csg_operand(2)}, {{csg_operand(1)}, {csg_operand(2)}, {csg_operand(2)}});
    CatiaWriterModel m = model_;
    std::vector<CatiaWriterLink>& first = m.entities[static_cast<size_t>(solid_index_) + 1].links;
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i].word == 5) first.erase(first.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (CatiaWriterLink& l : m.entities[static_cast<size_t>(solid_index_) + 2].links) {
        if (l.word == 5) l.target = 0;
    }
    ASSERT_EQ(open_written(m, &layout_), 0);
    int32_t status = -1;
    EXPECT_EQ(build(3, &status), (std::vector<int32_t>{0, 0, local(2)}));
    EXPECT_EQ(status, 0);
}

}  // namespace

TEST_F(LocalSolidTableTest, FeatureLookupPairsEachLocalSolidWithTheOtherOperandAndTheRowsOperation) {
    // Subtract(Union(a, b), c) with the local solids of Union(a, b), a, b and c.
    open_smart({csg_op(3), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(3)},
               {{csg_op(1), csg_operand(1), csg_operand(2)}, {csg_operand(1)}, {csg_operand(2)}, {csg_operand(3)}});
    int32_t status = -1;
    EXPECT_EQ(build(6, &status), (std::vector<int32_t>{local(0), local(1), local(2), 0, 0, local(3)}));
    struct Case {
        int32_t a;
        int32_t result, partner, operation;
    };
    const std::vector<Case> cases = {
        {entity(0), local(1), local(2), local(0)},
        {entity(1), local(2), local(1), local(0)},
        // c in row 1, whose operand 1 (the union) has no entry.
        {entity(2), local(3), 0, 0},
        // Not an operand, nor a type-13 record behind pointer 1.
        {entity(3), 0, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t partner = -1, operation = -1, type = -1;
        EXPECT_EQ(find_local_solid(c.a, &partner, &operation, &type), c.result) << c.a;
        EXPECT_EQ(partner, c.partner) << c.a;
        EXPECT_EQ(operation, c.operation) << c.a;
        EXPECT_EQ(type, 0) << c.a;
    }
    // The operand being read: the other operand's local solid; its own is
    // the partner.
    int32_t partner = -1, operation = -1, type = -1;
    set_csg_step_state(0, 1);
    EXPECT_EQ(find_local_solid(0, &partner, &operation, &type), local(2));
    EXPECT_EQ(partner, local(1));
    EXPECT_EQ(operation, local(0));
    set_csg_step_state(3, 2);
    EXPECT_EQ(find_local_solid(-4, &partner, &operation, &type), 0);
    EXPECT_EQ(partner, local(3));
    EXPECT_EQ(operation, 0);
    EXPECT_EQ(type, 0);
    set_csg_step_state(300, 1);
    EXPECT_EQ(find_local_solid(0, &partner, &operation, &type), 0);
    EXPECT_EQ(partner, 0);
}
