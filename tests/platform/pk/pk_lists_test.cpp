// Kernel lists: fills, reads, appends and deletion, and the codes every list
// call gives for bad arguments.
#include <cstring>
#include <functional>
#include <limits>

#include "platform/pk/pk_test_support.h"

using namespace pk_test;

TEST_F(PkTest, TagListReadsFromAPositionAppendsAndIsDeletedOnce) {
    const int list = list_of(KI_class_tag_list, {11, 12, 13, 14, 15});
    int start = 3;
    int count = 2;
    int buffer[2] = {-1, -1};
    int ifail = -1;
    GTTGLI(&list, &start, &count, buffer, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(buffer[0], 13);
    EXPECT_EQ(buffer[1], 14);

    // Positions 5 and 6 of a list of 5: refused, the buffer as it was.
    start = 5;
    GTTGLI(&list, &start, &count, buffer, &ifail);
    EXPECT_EQ(ifail, KI_out_of_range);
    EXPECT_EQ(buffer[0], 13);
    EXPECT_EQ(buffer[1], 14);

    const int more = list_of(KI_class_tag_list, {16, 17});
    EXPECT_EQ(cclist(list, more), KI_no_errors);
    EXPECT_EQ(values_of(list), (std::vector<int>{11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(values_of(more), (std::vector<int>{16, 17}));  // the appended list stays

    EXPECT_EQ(delent(list), KI_no_errors);
    EXPECT_EQ(delent(list), KI_bad_tag);
    EXPECT_EQ(delent(more), KI_no_errors);
}

TEST_F(PkTest, FillsOverwriteAndGrowButLeaveNoGap) {
    const int list = list_of(KI_class_integer_list, {1, 2, 3});
    EXPECT_EQ(put_ints(list, 2, {20, 30, 40, 50}), KI_no_errors);  // overwrites two, grows by two
    EXPECT_EQ(values_of(list), (std::vector<int>{1, 20, 30, 40, 50}));
    EXPECT_EQ(put_ints(list, 6, {60}), KI_no_errors);  // one past the end
    EXPECT_EQ(put_ints(list, 8, {80}), KI_out_of_range);  // would leave position 7 empty
    EXPECT_EQ(put_ints(list, 0, {0}), KI_out_of_range);
    EXPECT_EQ(put_ints(list, 3, {}), KI_no_errors);
    EXPECT_EQ(values_of(list), (std::vector<int>{1, 20, 30, 40, 50, 60}));
}

TEST_F(PkTest, ListAppendedToItselfDoubles) {
    const int list = list_of(KI_class_integer_list, {1, 2, 3});
    EXPECT_EQ(cclist(list, list), KI_no_errors);
    EXPECT_EQ(values_of(list), (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST_F(PkTest, RealListsAreReadOnlyByTheRealCall) {
    const double reals[3] = {0.5, -1.25, 3e-9};
    int list = 0;
    EXPECT_EQ(pk_layer::make_real_list(reals, 3, &list), KI_no_errors);
    int codes[KI_max_entity_codes] = {};
    int n = 0;
    int ifail = -1;
    ENENTY(&list, codes, &n, &ifail);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(codes[0], KI_category_list);
    EXPECT_EQ(codes[1], KI_class_real_list);

    int start = 2;
    int count = 2;
    double buffer[2] = {};
    GTRLLI(&list, &start, &count, buffer, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(buffer[0], -1.25);
    EXPECT_EQ(buffer[1], 3e-9);

    int ints[2] = {7, 7};
    GTINLI(&list, &start, &count, ints, &ifail);
    EXPECT_EQ(ifail, KI_wrong_list_type);
    EXPECT_EQ(put_ints(list, 1, {1}), KI_wrong_list_type);

    int other = 0;
    EXPECT_EQ(pk_layer::make_real_list(reals, 1, &other), KI_no_errors);
    EXPECT_EQ(cclist(list, other), KI_no_errors);
    EXPECT_EQ(length_of(list, &count), KI_no_errors);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(pk_layer::make_real_list(reals, -1, &other), KI_bad_count);
    EXPECT_EQ(pk_layer::make_real_list(nullptr, 2, &other), KI_null_argument);
}

// Every list call with a bad argument: its code, and neither the list nor
// the caller's buffer changed.
TEST_F(PkTest, BadListArgumentsGiveCodesAndChangeNothing) {
    const int ints = list_of(KI_class_integer_list, {1, 2, 3});
    const int tags = list_of(KI_class_tag_list, {4, 5});
    const double reals_in[2] = {1.0, 2.0};
    int reals = 0;
    ASSERT_EQ(pk_layer::make_real_list(reals_in, 2, &reals), KI_no_errors);
    int point = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    const int dead = list_of(KI_class_integer_list, {9});
    ASSERT_EQ(delent(dead), KI_no_errors);

    int one = 1;
    int two = 2;
    int three = 3;
    int minus = -1;
    int big = std::numeric_limits<int>::max();
    int zero_type = 0;
    int real_type = KI_class_real_list;
    int made = -7;
    int buffer[4] = {-7, -7, -7, -7};
    double real_buffer[4] = {-7, -7, -7, -7};
    const int values[2] = {8, 9};
    const struct Case {
        const char* what;
        std::function<void(int*)> call;
        int code;
    } cases[] = {
        {"integers read from a tag list", [&](int* f) { GTINLI(&tags, &one, &two, buffer, f); }, KI_wrong_list_type},
        {"tags read from an integer list", [&](int* f) { GTTGLI(&ints, &one, &two, buffer, f); }, KI_wrong_list_type},
        {"reals read from a tag list", [&](int* f) { GTRLLI(&tags, &one, &two, real_buffer, f); }, KI_wrong_list_type},
        {"reals read from an integer list", [&](int* f) { GTRLLI(&ints, &one, &one, real_buffer, f); },
         KI_wrong_list_type},
        {"tags put into an integer list", [&](int* f) { PTTGLI(&ints, &one, &two, values, f); }, KI_wrong_list_type},
        {"integers put into a tag list", [&](int* f) { PTINLI(&tags, &one, &two, values, f); }, KI_wrong_list_type},
        {"a negative read count", [&](int* f) { GTINLI(&ints, &one, &minus, buffer, f); }, KI_bad_count},
        {"a negative fill count", [&](int* f) { PTINLI(&ints, &one, &minus, values, f); }, KI_bad_count},
        {"a read past the end", [&](int* f) { GTINLI(&ints, &three, &two, buffer, f); }, KI_out_of_range},
        {"a read from position 0", [&](int* f) { GTINLI(&ints, &zero_type, &one, buffer, f); }, KI_out_of_range},
        {"a read from a huge position", [&](int* f) { GTINLI(&ints, &big, &one, buffer, f); }, KI_out_of_range},
        {"a fill running past the largest list", [&](int* f) { PTINLI(&ints, &two, &big, values, f); },
         KI_out_of_range},
        {"a null read buffer", [&](int* f) { GTINLI(&ints, &one, &two, nullptr, f); }, KI_null_argument},
        {"a null fill buffer", [&](int* f) { PTINLI(&ints, &one, &two, nullptr, f); }, KI_null_argument},
        {"a null list", [&](int* f) { GTINLI(nullptr, &one, &two, buffer, f); }, KI_null_argument},
        {"a null start", [&](int* f) { GTINLI(&ints, nullptr, &two, buffer, f); }, KI_null_argument},
        {"a null count", [&](int* f) { COLIST(&ints, nullptr, f); }, KI_null_argument},
        {"a point read as a list", [&](int* f) { GTINLI(&point, &one, &one, buffer, f); }, KI_wrong_class},
        {"a point counted as a list", [&](int* f) { COLIST(&point, buffer, f); }, KI_wrong_class},
        {"a point appended", [&](int* f) { CCLIST(&ints, &point, f); }, KI_wrong_class},
        {"a tag list appended to an integer list", [&](int* f) { CCLIST(&ints, &tags, f); }, KI_wrong_list_type},
        {"a real list appended to a tag list", [&](int* f) { CCLIST(&tags, &reals, f); }, KI_wrong_list_type},
        {"a dead list read", [&](int* f) { GTINLI(&dead, &one, &one, buffer, f); }, KI_bad_tag},
        {"a dead list filled", [&](int* f) { PTINLI(&dead, &one, &one, values, f); }, KI_bad_tag},
        {"a dead list appended", [&](int* f) { CCLIST(&ints, &dead, f); }, KI_bad_tag},
        {"a dead list counted", [&](int* f) { COLIST(&dead, buffer, f); }, KI_bad_tag},
        {"an unknown tag", [&](int* f) { int t = 1000000; COLIST(&t, buffer, f); }, KI_bad_tag},
        {"tag 0", [&](int* f) { int t = 0; COLIST(&t, buffer, f); }, KI_bad_tag},
        {"tag -1", [&](int* f) { DELENT(&minus, f); }, KI_bad_tag},
        {"a list type CRLIST does not make", [&](int* f) { CRLIST(&zero_type, &made, f); }, KI_bad_token},
        {"a real list from CRLIST", [&](int* f) { CRLIST(&real_type, &made, f); }, KI_bad_token},
        {"CRLIST without a result cell", [&](int* f) { CRLIST(&one, nullptr, f); }, KI_null_argument},
    };
    const long entities = pk_layer_live_entities();
    for (const Case& c : cases) {
        int ifail = -1;
        c.call(&ifail);
        EXPECT_EQ(ifail, c.code) << c.what;
        EXPECT_EQ(buffer[0], -7) << c.what;
        EXPECT_EQ(buffer[1], -7) << c.what;
        EXPECT_EQ(real_buffer[0], -7) << c.what;
        EXPECT_EQ(made, -7) << c.what;
    }
    EXPECT_EQ(pk_layer_live_entities(), entities);
    EXPECT_EQ(values_of(ints), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(values_of(tags), (std::vector<int>{4, 5}));
}

TEST_F(PkTest, CallWithoutAnIfailCellDoesNothing) {
    int type = KI_class_integer_list;
    int list = -7;
    CRLIST(&type, &list, nullptr);
    EXPECT_EQ(list, -7);
    EXPECT_EQ(pk_layer_live_entities(), 0);
}
