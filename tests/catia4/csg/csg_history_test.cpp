// CSG history decoding over models from the test-only writer: counting the
// operations, decoding the prefix token list into steps in evaluation order
// (nesting, escapes, split sides, codes 8 and 9), the split side search
// through continuation records, and damaged histories, links and chains.
#include "catia4/csg/csg_history.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "catia4/model/entity_count.h"
#include "catia4/model/model_test_support.h"
#include "support/catia_csg_writer.h"
#include "support/catia_primitive_writer.h"

namespace {

// A primitive off every ring (type byte 232); with a side, its sub-record 14
// holds the 16-bit side word at data byte 4; with a continuation, its link 11
// names that entity.
CatiaWriterEntity history_primitive(int side = INT_MIN, int continuation = -1) {
    CatiaWriterEntity p;
    p.type_byte = 232;
    p.subtype = 9;
    p.ring = -1;
    p.pointer_count = 0;
    if (continuation >= 0) p.links.push_back({11, continuation});
    CatiaWriterSubRecord s2;
    s2.type = 2;
    s2.add_doubles({1, 2, 3});
    p.subrecords.push_back(s2);
    if (side != INT_MIN) {
        CatiaWriterSubRecord s14;
        s14.type = 14;
        s14.add_zeros(4).add_int16(side).add_zeros(2).add_doubles({0, 0, 0});
        p.subrecords.push_back(s14);
    }
    return p;
}

// A record off every ring with one sub-record, reached as a continuation
// through link 11 of another record; its own link 11 names entity `next`
// (-1: none).
CatiaWriterEntity history_continuation(int type_byte, const CatiaWriterSubRecord& sub, int next = -1) {
    CatiaWriterEntity c;
    c.type_byte = type_byte;
    c.ring = -1;
    c.pointer_count = 0;
    if (next >= 0) c.links.push_back({11, next});
    c.subrecords.push_back(sub);
    return c;
}

class CsgHistoryTest : public ModelTest {
protected:
    // A model of the primitives (indexes 0 on) and one solid after them
    // whose operand token t names primitive t - 1; opened.
    void open_history(const std::vector<CatiaCsgToken>& tokens, const std::vector<CatiaWriterEntity>& primitives,
                      int word0 = -1) {
        CatiaWriterModel m;
        CatiaCsgSolid s;
        s.tokens = tokens;
        s.word0 = word0;
        for (const CatiaWriterEntity& p : primitives) {
            s.operands.push_back(static_cast<int>(m.entities.size()));
            m.entities.push_back(p);
        }
        solid_index_ = catia_add_csg_solid(m, s);
        ASSERT_EQ(open_written(m, &layout_), 0);
    }
    int32_t entity(int index) const { return layout_.entity_numbers[static_cast<size_t>(index)]; }
    int32_t solid() const { return entity(solid_index_); }

    int32_t length_of(int32_t e, int32_t resolver = 0) {
        const int32_t entities[2] = {e, resolver};
        int32_t model = 1, count = -7, status = -7;
        get_csg_history_length(&model, entities, &count, &status);
        EXPECT_EQ(status, 0);
        return count;
    }
    // The decoded history of `count` steps; *status the decoder's.
    std::vector<int32_t> decoded(int32_t e, int32_t count, int32_t* status, int32_t resolver = 0) {
        const int32_t entities[2] = {e, resolver};
        int32_t model = 1;
        std::vector<int32_t> history(3 * static_cast<size_t>(count > 0 ? count : 1), 0);
        read_csg_history(&model, entities, count, history.data(), status);
        return history;
    }

    CatiaWriterLayout layout_;
    int solid_index_ = 0;
    LogCapture log_;
};

TEST_F(CsgHistoryTest, SinglePrimitiveHistoryIsOneStepOfTheEntityOfLinkSixteen) {
    // Token 5 names link 16: the fifth operand link.
    std::vector<CatiaWriterEntity> prims(5, history_primitive());
    open_history({csg_operand(5)}, prims);
    ASSERT_EQ(length_of(solid()), 1);
    int32_t status = -1;
    EXPECT_EQ(decoded(solid(), 1, &status), (std::vector<int32_t>{0, entity(4), 0}));
    EXPECT_EQ(status, 0);
}

TEST_F(CsgHistoryTest, InnerOperationComesFirstAndTheOuterStepReferencesIt) {
    open_history({csg_op(3), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(3)},
                 {history_primitive(), history_primitive(), history_primitive()});
    ASSERT_EQ(length_of(solid()), 2);
    int32_t status = -1;
    EXPECT_EQ(decoded(solid(), 2, &status), (std::vector<int32_t>{1, entity(0), entity(1), 3, -1, entity(2)}));
    EXPECT_EQ(status, 0);
}

TEST_F(CsgHistoryTest, SecondOperandOperationAndDeeperNestingKeepEvaluationOrder) {
    // Union(a, Intersect(Subtract(b, c), d)).
    open_history({csg_op(1), csg_operand(1), csg_op(2), csg_op(3), csg_operand(2), csg_operand(3), csg_operand(4)},
                 std::vector<CatiaWriterEntity>(4, history_primitive()));
    ASSERT_EQ(length_of(solid()), 3);
    int32_t status = -1;
    EXPECT_EQ(decoded(solid(), 3, &status),
              (std::vector<int32_t>{3, entity(1), entity(2), 2, -1, entity(3), 1, entity(0), -2}));
    EXPECT_EQ(status, 0);
}

TEST_F(CsgHistoryTest, SplitCodesEightAndNineNeedNoSideButCodeFourAsksThePrimitive) {
    // The first operand's side word would turn a queried code into the other
    // split, so a code 8 or 9 that asked the primitive shows it.
    struct Case {
        int code, side, expected;
    };
    const Case cases[] = {{8, 0, 4}, {9, 1, 5}, {4, 1, 4}, {4, 0, 5}, {4, -1, 5}, {4, 2, 5}};
    for (const Case& c : cases) {
        open_history({csg_op(c.code), csg_operand(1), csg_operand(2)},
                     {history_primitive(c.side), history_primitive()});
        int32_t status = -1;
        std::vector<int32_t> h = decoded(solid(), 1, &status);
        EXPECT_EQ(h, (std::vector<int32_t>{c.expected, entity(0), entity(1)})) << c.code << " side " << c.side;
        EXPECT_EQ(status, 0) << c.code << " side " << c.side;
    }
}

TEST_F(CsgHistoryTest, SplitWithoutSideKeepsCodeFourAndTheFollowingStepsDecode) {
    // Subtract(Split(a, b), c) with no sub-record 14 on a.
    open_history({csg_op(3), csg_op(4), csg_operand(1), csg_operand(2), csg_operand(3)},
                 {history_primitive(), history_primitive(), history_primitive()});
    int32_t status = 0;
    EXPECT_EQ(decoded(solid(), 2, &status), (std::vector<int32_t>{4, entity(0), entity(1), 3, -1, entity(2)}));
    EXPECT_EQ(status, 1992);
}

TEST_F(CsgHistoryTest, EscapePairsAreNoPartOfTheHistory) {
    // Between the operation and its first operand, and one whose second
    // word looks like an operation: neither counts nor decodes.
    const std::vector<std::vector<CatiaCsgToken>> lists = {
        {csg_op(1), csg_escape(3), csg_operand(1), csg_operand(2)},
        {csg_op(1), csg_escape(0x8002), csg_operand(1), csg_escape(0), csg_operand(2)},
    };
    for (const auto& tokens : lists) {
        open_history(tokens, {history_primitive(), history_primitive()});
        ASSERT_EQ(length_of(solid()), 1);
        int32_t status = -1;
        EXPECT_EQ(decoded(solid(), 1, &status), (std::vector<int32_t>{1, entity(0), entity(1)}));
        EXPECT_EQ(status, 0);
    }
}

TEST_F(CsgHistoryTest, EmptyOperandsDecodeAsNone) {
    open_history({csg_op(11), csg_operand(1), csg_operand(0)}, {history_primitive()});
    int32_t status = -1;
    EXPECT_EQ(decoded(solid(), 1, &status), (std::vector<int32_t>{11, entity(0), 0}));
    EXPECT_EQ(status, 0);
}

TEST_F(CsgHistoryTest, SmartCodesAreKeptAsStored) {
    open_history({csg_op(104), csg_operand(1), csg_operand(2)}, {history_primitive(1), history_primitive()});
    int32_t status = -1;
    EXPECT_EQ(decoded(solid(), 1, &status), (std::vector<int32_t>{104, entity(0), entity(1)}));
}

TEST_F(CsgHistoryTest, AnotherEntitysHistoryResolvesThroughTheNamedSolid) {
    // The local solid's tokens name links of the main solid.
    CatiaWriterModel m;
    m.entities = {history_primitive(), history_primitive()};
    m.entities.push_back(catia_csg_local_solid({csg_operand(2)}));
    CatiaCsgSolid s;
    s.tokens = {csg_op(1), csg_operand(1), csg_operand(2)};
    s.operands = {0, 1};
    const int main_solid = catia_add_csg_solid(m, s);
    ASSERT_EQ(open_written(m, &layout_), 0);
    ASSERT_EQ(length_of(entity(2), entity(main_solid)), 1);
    int32_t status = -1;
    EXPECT_EQ(decoded(entity(2), 1, &status, entity(main_solid)), (std::vector<int32_t>{0, entity(1), 0}));
    EXPECT_EQ(status, 0);
    // Through its own Index record, which has no operand links, it names nothing.
    decoded(entity(2), 1, &status);
    EXPECT_EQ(status, 1992);
}

TEST_F(CsgHistoryTest, OperationNamesFollowTheCodeTable) {
    struct Case {
        int32_t code;
        const char* name;
    };
    const Case cases[] = {{0, "Unknown"},  {1, "Union"},   {2, "Intersect"}, {3, "Subtract"}, {4, "Split+ve"},
                          {5, "Split-ve"}, {6, "Assembly"}, {7, "Unknown"},  {10, "Unknown"}, {11, "Fillet"},
                          {12, "Draft"},   {13, "Chamfer"}, {14, "Shell"},   {15, "Unknown"}, {18, "Sew+ve"},
                          {19, "Sew-ve"},  {20, "Until"},   {21, "Unknown"}, {22, "Unknown"}, {28, "Thick"},
                          {29, "Unknown"}, {30, "Transform"}, {31, "Unknown"}, {32, "Limit trim"},
                          {33, "Unknown"}, {-1, "Unknown"}, {101, "Unknown"}, {109, "Unknown"}};
    for (const Case& c : cases) EXPECT_STREQ(csg_operation_name(c.code), c.name) << c.code;
}

TEST_F(CsgHistoryTest, EntityCountCountsTheOperandsOfTheDecodedHistory) {
    // Each primitive counts as one entity while the primitive types are not
    // known; without a history the solid counts as one body.
    open_history({csg_op(3), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(3)},
                 {history_primitive(), history_primitive(), history_primitive()});
    int32_t model = 1;
    EXPECT_EQ(count_ents_csg(&model, solid(), 0), 3);
}

// ---- Damaged histories ----

TEST_F(CsgHistoryTest, LengthWordThatTheSubRecordDoesNotHoldGivesNoHistory) {
    // Three tokens in a sub-record of one cell (four words): 40, 5 and
    // negative counts are refused, whole counts that fit are read.
    struct Case {
        int word0;
        bool readable;
    };
    const Case cases[] = {{40, false}, {5, false}, {-3, false}, {0, false}, {-32768, false}, {4, true}};
    for (const Case& c : cases) {
        log_.text();
        open_history({csg_op(1), csg_operand(1), csg_operand(2)}, {history_primitive(), history_primitive()}, c.word0);
        const int32_t n = length_of(solid());
        int32_t status = -1;
        std::vector<int32_t> h = decoded(solid(), 1, &status);
        if (c.readable) {
            EXPECT_EQ(n, 1) << c.word0;
            EXPECT_EQ(status, 0) << c.word0;
        } else {
            EXPECT_EQ(n, 0) << c.word0;
            EXPECT_EQ(status, 1991) << c.word0;
            EXPECT_EQ(h, (std::vector<int32_t>{0, 0, 0})) << c.word0;
            EXPECT_NE(log_.text().find("history of CSG solid " + std::to_string(solid())), std::string::npos)
                << c.word0;
        }
    }
}

TEST_F(CsgHistoryTest, HistorySubRecordWithoutDataOrOfLengthZeroGivesNoHistory) {
    for (int units : {1, 0}) {
        CatiaWriterModel m;
        CatiaCsgSolid s;
        s.has_history = false;
        const int i = catia_add_csg_solid(m, s);
        CatiaWriterSubRecord empty;
        empty.type = 11;
        if (units == 0) empty.length_override = 0;
        m.entities[static_cast<size_t>(i)].subrecords.push_back(empty);
        ASSERT_EQ(open_written(m, &layout_), 0);
        solid_index_ = i;
        EXPECT_EQ(length_of(solid()), 0) << units;
        int32_t status = -1;
        decoded(solid(), 1, &status);
        EXPECT_EQ(status, 1991) << units;
    }
}

TEST_F(CsgHistoryTest, MissingHistoryOrCountBelowOneGivesNoSteps) {
    CatiaWriterModel m;
    CatiaCsgSolid s;
    s.has_history = false;
    solid_index_ = catia_add_csg_solid(m, s);
    ASSERT_EQ(open_written(m, &layout_), 0);
    const size_t logged = log_.text().size();
    EXPECT_EQ(length_of(solid()), 0);
    EXPECT_EQ(log_.text().size(), logged);   // no history is no damage
    int32_t status = -1;
    decoded(solid(), 1, &status);
    EXPECT_EQ(status, 1991);
    for (int32_t count : {0, -4}) {
        status = -1;
        decoded(solid(), count, &status);
        EXPECT_EQ(status, 1991) << count;
    }
}

TEST_F(CsgHistoryTest, OperandLinkPastTheIndexRecordOrOutsideTheModelDecodesAsNone) {
    // Token 40 names link 51 of a record of a few words; the second operand
    // link holds a record number far outside the model.
    CatiaWriterModel m;
    m.entities = {history_primitive()};
    CatiaCsgSolid s;
    s.tokens = {csg_op(1), csg_operand(40), csg_operand(2)};
    s.operands = {0};
    solid_index_ = catia_add_csg_solid(m, s);
    m.entities[static_cast<size_t>(solid_index_)].links.push_back({13, 0xFFFFF0, 0, CatiaLinkTarget::value});
    ASSERT_EQ(open_written(m, &layout_), 0);
    int32_t status = -1;
    EXPECT_EQ(decoded(solid(), 1, &status), (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(status, 1992);
    const std::string text = log_.text();
    EXPECT_NE(text.find("CSG solid " + std::to_string(solid()) + ": operand token 40"), std::string::npos) << text;
    EXPECT_NE(text.find("operand token 2 "), std::string::npos) << text;
}

TEST_F(CsgHistoryTest, TokensThatNeverFormAStepLeaveTheStepsZero) {
    // Two operations and one operand; an operation whose operand is a word
    // between the operations and the operands (never a step reference); a
    // count larger than the steps the list holds.
    struct Case {
        std::vector<CatiaCsgToken> tokens;
        int32_t count;
        std::vector<int32_t> expected;   // entity indexes as -100 - index
    };
    const Case cases[] = {
        {{csg_op(1), csg_op(1), csg_operand(1)}, 2, {0, 0, 0, 0, 0, 0}},
        {{csg_op(1), csg_word(-5), csg_operand(1)}, 1, {0, 0, 0}},
        {{csg_op(1), csg_word(-1), csg_operand(1)}, 1, {0, 0, 0}},
        {{csg_op(1), csg_operand(1), csg_operand(2)}, 3, {1, -100, -101, 0, 0, 0, 0, 0, 0}},
        {{csg_op(3), csg_op(1), csg_operand(1), csg_word(-1), csg_operand(2)}, 2, {0, 0, 0, 0, 0, 0}},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        const Case& c = cases[k];
        open_history(c.tokens, {history_primitive(), history_primitive()});
        int32_t status = -1;
        std::vector<int32_t> h = decoded(solid(), c.count, &status);
        std::vector<int32_t> expected = c.expected;
        for (int32_t& v : expected) {
            if (v <= -100) v = entity(-100 - v);
        }
        EXPECT_EQ(h, expected) << k;
        EXPECT_EQ(status, 1991) << k;
        EXPECT_NE(log_.text().find("history of CSG solid " + std::to_string(solid()) + " forms"), std::string::npos)
            << k;
    }
    // The counts: only operation tokens count.
    open_history({csg_op(1), csg_word(-5), csg_operand(1)}, {history_primitive()});
    EXPECT_EQ(length_of(solid()), 1);
}

TEST_F(CsgHistoryTest, SingleTokenThatIsNoOperandGivesNoStep) {
    for (int word : {0, -3, 0x8001}) {
        open_history({csg_word(word)}, {history_primitive()});
        int32_t status = -1;
        EXPECT_EQ(decoded(solid(), 1, &status), (std::vector<int32_t>{0, 0, 0})) << word;
        EXPECT_EQ(status, 1991) << word;
    }
}

// ---- Split side ----

TEST_F(CsgHistoryTest, SplitSideIsFoundInAContinuationRecord) {
    CatiaWriterEntity p = history_primitive();
    CatiaWriterSubRecord s14;
    s14.type = 14;
    s14.add_zeros(4).add_int16(1).add_zeros(2);
    p.continuations = {{s14}};
    open_history({csg_op(4), csg_operand(1), csg_operand(2)}, {p, history_primitive()});
    int32_t side = 0, status = -1;
    get_split_side(entity(0), &side, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(side, 4);
}

TEST_F(CsgHistoryTest, SplitSideFailuresGiveTheirStatus) {
    // No sub-record 14 anywhere; a sub-record 14 without data; no sub-records.
    CatiaWriterEntity bare = history_primitive();
    CatiaWriterEntity empty14 = history_primitive();
    CatiaWriterSubRecord s14;
    s14.type = 14;
    empty14.subrecords.push_back(s14);
    CatiaWriterEntity none = history_primitive();
    none.subrecords.clear();
    none.subrecords.push_back(CatiaWriterSubRecord{});
    none.subrecord_count = 0;
    open_history({csg_op(1), csg_operand(1), csg_operand(2)}, {bare, empty14, none});
    for (int i = 0; i < 3; ++i) {
        int32_t side = 0, status = -1;
        get_split_side(entity(i), &side, &status);
        EXPECT_EQ(status, 1992) << i;
    }
    int32_t side = 0, status = -1;
    get_split_side(0, &side, &status);
    EXPECT_EQ(status, 1992);
}

TEST_F(CsgHistoryTest, EndlessContinuationChainEndsAtTheEntityLimit) {
    // The primitive's link 11 names a continuation record whose own link 11
    // names itself: the chain never ends.
    CatiaWriterModel m;
    m.entities.push_back(history_primitive(INT_MIN, 1));
    CatiaWriterSubRecord s2;
    s2.type = 2;
    s2.add_doubles({0});
    m.entities.push_back(history_continuation(254, s2, 1));
    ASSERT_EQ(open_written(m, &layout_), 0);
    int32_t side = 0, status = -1;
    const double seconds = seconds_taken([&] { get_split_side(entity(0), &side, &status); });
    EXPECT_LT(seconds, kHangBudgetSeconds);
    EXPECT_EQ(status, 1991);
}

TEST_F(CsgHistoryTest, ContinuationOfTypeMinusOneEndsTheSearch) {
    CatiaWriterModel m;
    m.entities.push_back(history_primitive(INT_MIN, 1));
    for (int type_byte : {255, 254}) {
        CatiaWriterSubRecord s14;
        s14.type = 14;
        s14.add_zeros(4).add_int16(1).add_zeros(2);
        m.entities.resize(1);
        m.entities.push_back(history_continuation(type_byte, s14));
        ASSERT_EQ(open_written(m, &layout_), 0);
        int32_t side = 0, status = -1;
        get_split_side(entity(0), &side, &status);
        EXPECT_EQ(status, type_byte == 255 ? 1992 : 0) << type_byte;
    }
}

// ---- Debug listing ----

// One expected row: the format with up to two numbers.
std::string listing_row(const char* format, int32_t x = 0, int32_t y = 0) {
    char row[200];
    std::snprintf(row, sizeof row, format, x, y);
    return row;
}

// The lines of the log text from the first border on.
std::vector<std::string> listing_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = text.find("+------------+");
    while (at != std::string::npos && at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

TEST_F(CsgHistoryTest, ListingHasARowPerPrimitiveOperandAndPerStep) {
    // (Subtract, (Union cuboid sphere), cylinder): primitive rows take their
    // kind from the primitive; step rows their code, reference and operands.
    CatiaWriterModel m;
    CatiaCsgSolid s;
    s.operands = {catia_add_primitive(m, catia_cuboid_primitive({0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6})),
                  catia_add_primitive(m, catia_sphere_primitive({0, 0, 0}, 1)),
                  catia_add_primitive(m, catia_cylinder_primitive({0, 0, 0}, {0, 0, 1}, 1))};
    s.tokens = {csg_op(3), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(3)};
    solid_index_ = catia_add_csg_solid(m, s);
    ASSERT_EQ(open_written(m, &layout_), 0);
    int32_t status = -1;
    std::vector<int32_t> h = decoded(solid(), 2, &status);
    const int32_t a = entity(s.operands[0]), b = entity(s.operands[1]), c = entity(s.operands[2]);
    ASSERT_EQ(h, (std::vector<int32_t>{1, a, b, 3, -1, c}));
    std::string row[7];
    const char border[] = "+------------+----------+-------+-------+-------+-----------+------+--------+";
    row[0] = border;
    row[1] = listing_row("|    1 : Cuboid        %6d primitive                    ID= $CUBE1     F |", a);
    row[2] = listing_row("|    2 : Sphere        %6d primitive                    ID= $SPHE2     F |", b);
    row[3] = listing_row("|    3 : Union             -1 boolean   (    1) - %6d %6d           F |", a, b);
    row[4] = listing_row("|    4 : Cylinder      %6d primitive                    ID= $CYLN3     F |", c);
    row[5] = listing_row("|    5 : Subtract          -2 boolean   (    3) -     -1 %6d           F |", c);
    row[6] = border;
    run_options.info = 1;
    const size_t before = log_.text().size();
    print_csg_history_table(1, solid(), 2, h.data(), nullptr);
    std::vector<std::string> lines = listing_lines(log_.text().substr(before));
    ASSERT_EQ(lines.size(), 7u) << log_.text().substr(before);
    for (size_t i = 0; i < 7; ++i) EXPECT_NE(lines[i].find(row[i]), std::string::npos) << lines[i];

    // With a local solid table: its operand entries on the primitive rows,
    // the step entries on the step rows.
    const std::vector<int32_t> table = {71, 72, 73, 74, 0, 76, 0, 0, 0, 0, 0, 0};
    const size_t from = log_.text().size();
    print_csg_history_table(1, solid(), 2, h.data(), table.data());
    lines = listing_lines(log_.text().substr(from));
    ASSERT_EQ(lines.size(), 7u);
    row[1] = listing_row("|    1 : Cuboid        %6d primitive     72             ID= $CUBE1     F |", a);
    row[3] = listing_row("|    3 : Union             -1 boolean   (    1) - %6d %6d     71    F |", a, b);
    row[4] = listing_row("|    4 : Cylinder      %6d primitive     76             ID= $CYLN3     F |", c);
    row[5] = listing_row("|    5 : Subtract          -2 boolean   (    3) -     -1 %6d     74    F |", c);
    for (size_t i : {1, 3, 4, 5}) EXPECT_NE(lines[i].find(row[i]), std::string::npos) << lines[i];
}

TEST_F(CsgHistoryTest, ListingNamesOtherCodesAndUnknownPrimitives) {
    // A single primitive of a subtype without a row lists no step row; the
    // split associations, smart booleans, features and unknown codes list
    // their own forms (marked F only for the plain booleans and the fillet,
    // draft and chamfer).
    CatiaWriterModel m;
    CatiaCsgSolid s;
    s.operands = {catia_add_primitive(m, catia_primitive_of_subtype(201))};
    s.tokens = {csg_operand(1)};
    solid_index_ = catia_add_csg_solid(m, s);
    ASSERT_EQ(open_written(m, &layout_), 0);
    const int32_t p = entity(s.operands[0]);
    const std::vector<int32_t> single = {0, p, 0};
    run_options.info = 1;
    size_t from = log_.text().size();
    print_csg_history_table(1, solid(), 1, single.data(), nullptr);
    std::vector<std::string> lines = listing_lines(log_.text().substr(from));
    ASSERT_EQ(lines.size(), 3u);
    const std::string unsupported =
        listing_row("|    1 : Unsupported   %6d primitive                    ID= $UNSP1     X |", p);
    EXPECT_NE(lines[1].find(unsupported), std::string::npos) << lines[1];

    struct Case {
        int32_t code;
        const char* row;
    };
    const Case cases[] = {
        {108, "|    1 : Split+ve ASSOC    -1 boolean   (  108) -      0      0           X |"},
        {109, "|    1 : Split-ve ASSOC    -1 boolean   (  109) -      0      0           X |"},
        {103, "|    1 : Subtract          -1 boolean   (  103) -      0      0           X |"},
        {11, "|    1 : Fillet            -1 operation (   11) -      0      0           F |"},
        {28, "|    1 : Thickness         -1 operation (   28) -      0      0           X |"},
        {22, "|    1 : Sub   trim        -1 operation (   22) -      0      0           X |"},
        {7, "|    1 : Unknown           -1 operation (    7) -      0      0           X |"},
        {40, "|    1 : Unknown           -1 Operation (   40) -      0      0           X |"},
        {-2, "|    1 : Unknown           -1 Operation (   -2) -      0      0           X |"},
    };
    for (const Case& c : cases) {
        const std::vector<int32_t> step = {c.code, 0, 0};
        from = log_.text().size();
        print_csg_history_table(1, solid(), 1, step.data(), nullptr);
        lines = listing_lines(log_.text().substr(from));
        ASSERT_EQ(lines.size(), 3u) << c.code;
        EXPECT_NE(lines[1].find(c.row), std::string::npos) << c.code << "\n" << lines[1];
    }
}

}  // namespace
