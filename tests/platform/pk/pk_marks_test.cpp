// Roll-back marks: what a roll-back undoes (creations, deletions, list
// changes, parameters), marks that stay and marks that are dropped or
// expire, and the interface parameters.
#include <cmath>
#include <limits>

#include "platform/pk/pk_test_support.h"

using namespace pk_test;

TEST_F(PkTest, RollBackUndoesCreationsDeletionsAndParameters) {
    int old_point = 0;
    ASSERT_EQ(crcapo(0.25, 0.5, -0.75, &old_point), KI_no_errors);
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);

    int points[3] = {};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(crcapo(0.001 * i, 0, 0, &points[i]), KI_no_errors);
    const int list = list_of(KI_class_tag_list, {points[0], points[1], points[2]});
    ASSERT_EQ(delent(old_point), KI_no_errors);
    ASSERT_EQ(seintp(KI_param_relax_checks, 1, 0.0), KI_no_errors);

    ASSERT_EQ(rolblm(), KI_no_errors);
    double position[3] = {};
    EXPECT_EQ(outpoi(old_point, position), KI_no_errors);
    EXPECT_EQ(position[0], 0.25);
    EXPECT_EQ(position[1], 0.5);
    EXPECT_EQ(position[2], -0.75);
    for (int point : points) EXPECT_EQ(delent(point), KI_bad_tag);
    int count = 0;
    EXPECT_EQ(length_of(list, &count), KI_bad_tag);
    int value = -1;
    double second = -1;
    EXPECT_EQ(ouintp(KI_param_relax_checks, &value, &second), KI_no_errors);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(pk_layer_live_entities(), 1);
}

TEST_F(PkTest, ClassicMarkStaysForRepeatedRollBacks) {
    const int list = list_of(KI_class_integer_list, {1, 2});
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(put_ints(list, 1, {10 + round, 20 + round, 30 + round}), KI_no_errors);
        int made = 0;
        EXPECT_EQ(crlist(KI_class_tag_list, &made), KI_no_errors);
        EXPECT_EQ(rolblm(), KI_no_errors) << "roll-back " << round;
        EXPECT_EQ(values_of(list), (std::vector<int>{1, 2})) << "roll-back " << round;
        EXPECT_EQ(delent(made), KI_bad_tag) << "roll-back " << round;
    }
}

// Two marks with a change after each, set by either interface: a roll-back
// to the newest (ROLBLM or PK_MARK_goto) undoes only the change after it;
// PK_MARK_goto to the older one undoes both and drops the newer mark, and
// the older one stays live as the newest.
TEST_F(PkTest, GotoAnOlderMarkDropsTheNewerOnes) {
    const struct {
        bool older_classic;
        bool newer_classic;
        bool newest_by_rolblm;
    } rows[] = {
        {false, false, false},
        {true, false, true},
        {false, true, true},
        {true, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.older_classic << row.newer_classic << row.newest_by_rolblm);
        auto set_mark = [](bool classic) {
            PK_MARK_t mark = 0;
            EXPECT_EQ(classic ? rolsmk(&mark) : PK_MARK_create(&mark), KI_no_errors);
            return mark;
        };
        const int list = list_of(KI_class_integer_list, {1});
        const PK_MARK_t older = set_mark(row.older_classic);
        ASSERT_EQ(put_ints(list, 2, {2}), KI_no_errors);
        const PK_MARK_t newer = set_mark(row.newer_classic);
        EXPECT_GT(newer, older);
        ASSERT_EQ(put_ints(list, 3, {3}), KI_no_errors);

        EXPECT_EQ(row.newest_by_rolblm ? rolblm() : PK_MARK_goto(newer), KI_no_errors);
        EXPECT_EQ(values_of(list), (std::vector<int>{1, 2}));
        EXPECT_EQ(PK_MARK_goto(older), KI_no_errors);
        EXPECT_EQ(values_of(list), (std::vector<int>{1}));
        EXPECT_EQ(PK_MARK_goto(newer), KI_expired_mark);
        ASSERT_EQ(put_ints(list, 1, {5}), KI_no_errors);
        EXPECT_EQ(rolblm(), KI_no_errors);
        EXPECT_EQ(values_of(list), (std::vector<int>{1}));
    }
}

TEST_F(PkTest, ListChangesRollBackToTheirValuesAndLength) {
    const int ints = list_of(KI_class_integer_list, {1, 2, 3});
    const int other = list_of(KI_class_integer_list, {7, 8});
    const double reals_in[2] = {0.5, 1.5};
    int reals = 0;
    ASSERT_EQ(pk_layer::make_real_list(reals_in, 2, &reals), KI_no_errors);
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);

    // Overwrite and grow, append, overwrite the grown part, append to itself,
    // delete the appended list.
    ASSERT_EQ(put_ints(ints, 2, {20, 30, 40}), KI_no_errors);
    ASSERT_EQ(cclist(ints, other), KI_no_errors);
    ASSERT_EQ(put_ints(ints, 4, {400, 700}), KI_no_errors);
    ASSERT_EQ(cclist(ints, ints), KI_no_errors);
    ASSERT_EQ(cclist(reals, reals), KI_no_errors);
    ASSERT_EQ(delent(other), KI_no_errors);

    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(values_of(ints), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(values_of(other), (std::vector<int>{7, 8}));
    int count = 0;
    EXPECT_EQ(length_of(reals, &count), KI_no_errors);
    EXPECT_EQ(count, 2);
}

TEST_F(PkTest, TagsAreNeverReusedAfterARollBack) {
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    int undone = 0;
    ASSERT_EQ(crlist(KI_class_integer_list, &undone), KI_no_errors);
    ASSERT_EQ(rolblm(), KI_no_errors);
    int next = 0;
    ASSERT_EQ(crlist(KI_class_integer_list, &next), KI_no_errors);
    EXPECT_EQ(next, undone + 1);
    EXPECT_EQ(class_of(undone), KI_bad_tag);
    EXPECT_EQ(class_of(next), KI_class_integer_list);
}

TEST_F(PkTest, DeletionBeforeTheFirstMarkIsNotUndone) {
    const int list = list_of(KI_class_integer_list, {1});
    ASSERT_EQ(delent(list), KI_no_errors);
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(class_of(list), KI_bad_tag);
}

// 64 marks stay live; the 65th expires the first, whose roll-back then
// fails, while the second still rolls back everything after it.
TEST_F(PkTest, OldestOfTooManyMarksExpires) {
    const int list = list_of(KI_class_integer_list, {0});
    std::vector<PK_MARK_t> marks;
    for (int i = 1; i <= KI_max_live_marks + 1; ++i) {
        PK_MARK_t mark = 0;
        ASSERT_EQ(PK_MARK_create(&mark), KI_no_errors);
        marks.push_back(mark);
        ASSERT_EQ(put_ints(list, i + 1, {i}), KI_no_errors);
    }
    EXPECT_EQ(PK_MARK_goto(marks[0]), KI_expired_mark);
    int count = 0;
    EXPECT_EQ(length_of(list, &count), KI_no_errors);
    EXPECT_EQ(count, KI_max_live_marks + 2);  // the failed roll-back changed nothing
    EXPECT_EQ(PK_MARK_goto(marks[1]), KI_no_errors);
    EXPECT_EQ(values_of(list), (std::vector<int>{0, 1}));
}

TEST_F(PkTest, RollBackWithoutAMarkFails) {
    EXPECT_EQ(rolblm(), KI_no_mark);
    EXPECT_EQ(PK_MARK_goto(0), KI_expired_mark);
    EXPECT_EQ(PK_MARK_goto(1), KI_expired_mark);  // never made
    EXPECT_EQ(PK_MARK_goto(-5), KI_expired_mark);
    EXPECT_EQ(PK_MARK_create(nullptr), KI_null_argument);
    int ifail = -1;
    ROLSMK(nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
}

TEST_F(PkTest, InterfaceParametersKeepTheirValuesAndRefuseOthers) {
    const struct {
        int token;
        int start_value;
        int other_value;
        int refused_value;
    } rows[] = {
        {KI_param_transmit_form, 1, 2, 0},
        {KI_param_transmit_check, 1, 0, 2},
        {KI_param_check_geometry, 1, 0, -1},
        {KI_param_relax_checks, 0, 1, 7},
    };
    for (const auto& row : rows) {
        int value = -1;
        double second = -1;
        EXPECT_EQ(ouintp(row.token, &value, &second), KI_no_errors) << row.token;
        EXPECT_EQ(value, row.start_value) << row.token;
        EXPECT_EQ(second, 0.0) << row.token;
        EXPECT_EQ(seintp(row.token, row.other_value, 2.5), KI_no_errors) << row.token;
        EXPECT_EQ(seintp(row.token, row.refused_value, 0.0), KI_bad_token) << row.token;
        EXPECT_EQ(seintp(row.token, row.start_value, std::nan("")), KI_bad_token) << row.token;
        EXPECT_EQ(ouintp(row.token, &value, &second), KI_no_errors) << row.token;
        EXPECT_EQ(value, row.other_value) << row.token;
        EXPECT_EQ(second, 2.5) << row.token;
    }
    int value = -1;
    double second = -1;
    for (int token : {0, 7, 11, 9999}) {
        EXPECT_EQ(ouintp(token, &value, &second), KI_bad_token) << token;
        EXPECT_EQ(seintp(token, 1, 0.0), KI_bad_token) << token;
    }
    EXPECT_EQ(value, -1);
    int token = KI_param_relax_checks;
    int ifail = -1;
    OUINTP(&token, nullptr, &second, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    SEINTP(&token, &value, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
}
