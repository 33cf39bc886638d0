// The options of PK_BODY_sew_bodies as the body builder's sewing stages fill
// them, shared by the sewing tests and the sewing benchmark (no test
// framework here).
#ifndef KW_TESTS_PLATFORM_PK_PK_SEW_OPTIONS_H
#define KW_TESTS_PLATFORM_PK_PK_SEW_OPTIONS_H

#include "platform/pk/pk.h"

namespace pk_test {

inline PK_BODY_sew_bodies_o_t callers_sew_options(int iterations) {
    PK_BODY_sew_bodies_o_t options{};
    options.o_t_version = 8;
    options.logical_a = 0;
    options.logical_b = 1;
    options.logical_c = 1;
    options.token_a = 18073;
    options.token_b = 18076;
    options.number_of_iterations = iterations;
    options.reserved = nullptr;
    options.tokens[0] = 24190;
    options.tokens[1] = 24240;
    options.tokens[2] = 25500;
    options.tokens[3] = 26450;
    return options;
}

}  // namespace pk_test

#endif
