// Test support of the primitive routes of the body builder: a fixture with a
// fresh kernel session, run options of the test's own (millimetre model,
// kernel scale 1000, info, debug and write levels on), a progress file and a model block
// of primitives (tests/primitives' PrimitiveModel), and what the kernel says
// of a body made from them (faces, check faults, volume), measured by Open
// CASCADE through the kernel layer.
#ifndef KW_TESTS_SUPPORT_KERNEL_PRIMITIVE_BODIES_H
#define KW_TESTS_SUPPORT_KERNEL_PRIMITIVE_BODIES_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_options.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_test_support.h"
#include "primitives/primitive_test_support.h"
#include "support/test_progress_file.h"

// What the kernel says of a body.
struct KernelBodyFacts {
    int type = 0;              // ENBYTY: 5601 solid, 5602 sheet
    int faces = -1;            // its faces
    int faults = -1;           // faults of the body check, -1 when the check failed
    double volume = 0;         // cubic metres
};

inline KernelBodyFacts kernel_body_facts(int body) {
    KernelBodyFacts facts;
    int ifail = 0;
    ENBYTY(&body, &facts.type, &ifail);
    int* faces = nullptr;
    if (PK_BODY_ask_faces(body, &facts.faces, &faces) == 0) PK_MEMORY_free(faces);

    facts.faults = pk_test::check_faults(body);
    pk_test::mass_amounts(body, 0.99, nullptr, &facts.volume);
    return facts;
}

// A fresh kernel session and a model of primitives, with everything logged
// to a progress file of the test's own.
class KernelPrimitiveTest : public PkTest {
protected:
    void SetUp() override {
        PkTest::SetUp();
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.debug = 1;
        run_options.errors = 1;
        run_options.warnings = 1;
        run_options.writeents = 1;
        run_options.screenprint = 0;
        run_options.units = 1.0;
        ps_output_state() = body_builder_output{};
        ps_attribute_defs() = PsAttributeDefs{};
        ASSERT_TRUE(progress_.open("ps_route_"));
        // The attribute definitions live for the session: made first, so
        // that the entities a route leaves can be counted.
        define_ps_attributes();
    }
    void TearDown() override {
        progress_.close();
        ps_output_state() = body_builder_output{};
        reset_run_options(run_options);
        PkTest::TearDown();
    }

    std::string log() const { return progress_.written(); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    int times_logged(const std::string& text) const { return static_cast<int>(count_occurrences(log(), text)); }
    // A copy of the primitive's slot, as the routes take it.
    gco_data slot_of(int32_t id) const { return model_.block.gco_data[id]; }

    PrimitiveModel model_;
    TestProgressFile progress_;
};

#endif
