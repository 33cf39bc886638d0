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

// The body's faces, -1 when the kernel cannot say.
inline int body_face_count(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    if (PK_BODY_ask_faces(body, &n, &faces) != KI_no_errors) return -1;
    if (faces != nullptr) PK_MEMORY_free(faces);
    return n;
}

// The body's type (solid, sheet, wire ...), 0 when the kernel cannot say.
inline int body_type_code(int body) {
    PK_BODY_type_t type = 0;
    return PK_BODY_ask_type(body, &type) == KI_no_errors ? type : 0;
}

// The faults the kernel's check of the body finds, -1 when the check
// fails; the lists the check hands out, and what they hold, deleted again.
inline int check_faults(int body) {
    int faults = -1, tokens = 0, entities = 0, positions = 0, ifail = 0;
    const int no_options = 0;
    CHCKEN(&body, &no_options, nullptr, &faults, &tokens, &entities, &positions, &ifail);
    if (ifail != 0) return -1;
    if (faults > 0) {
        std::vector<int> held(static_cast<size_t>(faults));
        int start = 1, count = faults;
        GTTGLI(&positions, &start, &count, held.data(), &ifail);
        for (int& h : held) DELENT(&h, &ifail);
        for (int* l : {&tokens, &entities, &positions}) DELENT(l, &ifail);
    }
    return faults;
}

// The body's surface area and volume (kernel units) at the accuracy, from
// the kernel's mass properties, into those not null; false, with both left
// as they were, when the kernel cannot give them.
inline bool mass_amounts(int body, double accuracy, double* area, double* volume) {
    const int one = 1, token = KI_mass_amount;
    int lists[5] = {}, ifail = 0;
    MASSPR(&body, &one, &token, &accuracy, &lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &ifail);
    if (ifail != 0) return false;
    const int start = 1, count = 1;
    if (area != nullptr) GTRLLI(&lists[0], &start, &count, area, &ifail);
    if (volume != nullptr) GTRLLI(&lists[1], &start, &count, volume, &ifail);
    for (int& l : lists) DELENT(&l, &ifail);
    return true;
}

// One fault as CHCKEN gave it: the token and its entities (the two faces of
// a 13816 fault, whose entity is a list of them; else one entity).
struct CheckFault {
    int token = 0;
    std::vector<int> entities;
};

// CHCKEN of a body, its lists read and deleted; ifail in *ifail.
inline std::vector<CheckFault> listed_faults(int body, int* ifail) {
    std::vector<CheckFault> found;
    int n = -1, lists[3] = {0, 0, 0};
    const int none = 0;
    CHCKEN(&body, &none, nullptr, &n, &lists[0], &lists[1], &lists[2], ifail);
    if (*ifail != KI_no_errors || n == 0) return found;
    const std::vector<int> tokens = values_of(lists[0]);
    const std::vector<int> entities = values_of(lists[1]);
    const std::vector<int> points = values_of(lists[2]);
    for (std::size_t i = 0; i < tokens.size() && i < entities.size(); ++i) {
        CheckFault fault;
        fault.token = tokens[i];
        if (tokens[i] == KI_fault_face_face) {
            EXPECT_EQ(class_of(entities[i]), KI_class_tag_list) << "13816 gives a list of two faces";
            fault.entities = values_of(entities[i]);
            EXPECT_EQ(delent(entities[i]), KI_no_errors);
        } else {
            fault.entities = {entities[i]};
        }
        found.push_back(fault);
    }
    for (int point : points) EXPECT_EQ(delent(point), KI_no_errors);
    for (int list : lists) EXPECT_EQ(delent(list), KI_no_errors);
    return found;
}

// The faults as text for a failure message: token@entities, ...
inline std::string fault_listing(const std::vector<CheckFault>& faults) {
    std::string text;
    for (const CheckFault& f : faults) {
        text += std::to_string(f.token) + "@";
        for (int e : f.entities) text += std::to_string(e) + ",";
        text += " ";
    }
    return text;
}

}  // namespace pk_test

#endif
