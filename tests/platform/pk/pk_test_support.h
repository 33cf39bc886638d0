// Shared by the kernel layer's tests: a fixture that gives each test a fresh
// session and checks after it that the session holds together and that no
// block handed out is left, and by-value wrappers of the classic calls that
// give back the ifail.
#ifndef KW_TESTS_PLATFORM_PK_PK_TEST_SUPPORT_H
#define KW_TESTS_PLATFORM_PK_PK_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_internal.h"

class PkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pk_layer_reset(), KI_no_errors); }
    void TearDown() override {
        std::string why;
        EXPECT_TRUE(pk_layer::layer_consistent(&why)) << why;
        EXPECT_EQ(pk_layer_live_blocks(), 0);
        pk_layer_reset();
    }
};

namespace pk_test {

// Millimetres per metre: the kernel works in metres, the tests measure in
// millimetres.
inline constexpr double kMm = 1000.0;

inline int crlist(int type, int* list) {
    int ifail = -1;
    CRLIST(&type, list, &ifail);
    return ifail;
}

// A new list of type filled with values (the test fails when it cannot be made).
inline int list_of(int type, const std::vector<int>& values) {
    int list = 0;
    EXPECT_EQ(crlist(type, &list), KI_no_errors);
    int start = 1;
    int count = static_cast<int>(values.size());
    int ifail = -1;
    if (type == KI_class_tag_list)
        PTTGLI(&list, &start, &count, values.data(), &ifail);
    else
        PTINLI(&list, &start, &count, values.data(), &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return list;
}

inline int put_ints(int list, int start, const std::vector<int>& values) {
    int count = static_cast<int>(values.size());
    int ifail = -1;
    PTINLI(&list, &start, &count, values.data(), &ifail);
    return ifail;
}

// The whole of an integer or tag list (empty when it cannot be read).
inline std::vector<int> values_of(int list) {
    int count = 0;
    int ifail = -1;
    COLIST(&list, &count, &ifail);
    if (ifail != KI_no_errors) return {};
    int type[KI_max_entity_codes];
    int n = 0;
    ENENTY(&list, type, &n, &ifail);
    std::vector<int> values(static_cast<std::size_t>(count));
    int start = 1;
    if (type[1] == KI_class_tag_list)
        GTTGLI(&list, &start, &count, values.data(), &ifail);
    else
        GTINLI(&list, &start, &count, values.data(), &ifail);
    return ifail == KI_no_errors ? values : std::vector<int>{};
}

inline int length_of(int list, int* count) {
    int ifail = -1;
    COLIST(&list, count, &ifail);
    return ifail;
}

inline int cclist(int list, int appended) {
    int ifail = -1;
    CCLIST(&list, &appended, &ifail);
    return ifail;
}

inline int delent(int entity) {
    int ifail = -1;
    DELENT(&entity, &ifail);
    return ifail;
}

inline int crcapo(double x, double y, double z, int* point) {
    const double position[3] = {x, y, z};
    int ifail = -1;
    CRCAPO(position, point, &ifail);
    return ifail;
}

inline int outpoi(int point, double position[3]) {
    int ifail = -1;
    OUTPOI(&point, position, &ifail);
    return ifail;
}

inline int ouintp(int token, int* value, double* second) {
    int ifail = -1;
    OUINTP(&token, value, second, &ifail);
    return ifail;
}

inline int seintp(int token, int value, double second) {
    int ifail = -1;
    SEINTP(&token, &value, &second, &ifail);
    return ifail;
}

inline int rolsmk(int* mark) {
    int ifail = -1;
    ROLSMK(mark, &ifail);
    return ifail;
}

inline int rolblm() {
    int ifail = -1;
    ROLBLM(&ifail);
    return ifail;
}

// The class of an entity, or the code asking for it gave.
inline int class_of(int entity) {
    PK_CLASS_t entity_class = 0;
    const PK_ERROR_code_t code = PK_ENTITY_ask_class(entity, &entity_class);
    return code == KI_no_errors ? entity_class : code;
}

}  // namespace pk_test

#endif
