// The options of PK_BODY_sew_bodies as the body builder's sewing stages fill
// them. The layer reads only the number of iterations; the other fields keep
// the values the callers have always passed, so that a record built here
// matches theirs byte for byte.
#ifndef KW_PLATFORM_PK_PK_SEW_BODIES_OPTIONS_H
#define KW_PLATFORM_PK_PK_SEW_BODIES_OPTIONS_H

#include "platform/pk/pk.h"

// token_b: 18076, or 18078 when the caller asks for duplicate faces to be
// deleted.
inline PK_BODY_sew_bodies_o_t pk_sew_bodies_options(int iterations, int token_b = 18076) {
    PK_BODY_sew_bodies_o_t options{};
    options.o_t_version = 8;
    options.logical_a = 0;
    options.logical_b = 1;
    options.logical_c = 1;
    options.token_a = 18073;
    options.token_b = token_b;
    options.number_of_iterations = iterations;
    options.reserved = nullptr;
    options.tokens[0] = 24190;
    options.tokens[1] = 24240;
    options.tokens[2] = 25500;
    options.tokens[3] = 26450;
    return options;
}

#endif
