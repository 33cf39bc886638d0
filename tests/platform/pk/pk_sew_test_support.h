// Shared by the tests of sewing and subtraction: a colour on an entity and
// whether a tag is alive (a body's volume is pk_body_test_support.h's).
#ifndef KW_TESTS_PLATFORM_PK_PK_SEW_TEST_SUPPORT_H
#define KW_TESTS_PLATFORM_PK_PK_SEW_TEST_SUPPORT_H

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <memory>

#include "platform/pk/pk_body_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

namespace pk_test {

// A colour attribute (red, 0.5, 0.25) on an entity.
inline void colour(int entity, double red) {
    int definition = 0, ifail = -1;
    const char name[] = "SDL/TYSA_COLOUR";
    const int length = static_cast<int>(sizeof name - 1);
    ENDFNM(&length, name, &definition, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const int zero = 0, three = 3;
    const double reals[3] = {red, 0.5, 0.25};
    CREATT(&entity, &definition, &zero, nullptr, &three, reals, &zero, nullptr, &zero, nullptr, nullptr, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
}

inline bool alive(int tag) { return class_of(tag) != KI_bad_tag; }

}  // namespace pk_test

#endif
