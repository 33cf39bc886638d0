// The options of PK_BODY_sew_bodies as the body builder's sewing stages fill
// them, shared by the sewing tests and the sewing benchmark (no test
// framework here): the kernel layer's own record.
#ifndef KW_TESTS_PLATFORM_PK_PK_SEW_OPTIONS_H
#define KW_TESTS_PLATFORM_PK_PK_SEW_OPTIONS_H

#include "platform/pk/pk.h"
#include "platform/pk/pk_sew_bodies_options.h"

namespace pk_test {

inline PK_BODY_sew_bodies_o_t callers_sew_options(int iterations) { return pk_sew_bodies_options(iterations); }

}  // namespace pk_test

#endif
