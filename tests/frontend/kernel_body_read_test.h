// The fixture of the tests that read a generated model in this process into
// a block and build its solids as kernel bodies: each test starts and ends
// in a fresh kernel session, and the attribute definitions of the session
// before are gone with it.
#ifndef KW_TESTS_FRONTEND_KERNEL_BODY_READ_TEST_H
#define KW_TESTS_FRONTEND_KERNEL_BODY_READ_TEST_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "catia4/read/read_test_support.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "parasolid/ps_attributes.h"
#include "platform/pk/pk.h"

class KernelBodyReadTest : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        ASSERT_EQ(pk_layer_reset(), 0);
        ps_attribute_defs() = PsAttributeDefs{};
    }
    void TearDown() override {
        pk_layer_reset();
        ps_attribute_defs() = PsAttributeDefs{};
        ReadTest::TearDown();
    }
    // The block's solids, closed and open, in slot order.
    std::vector<int32_t> solids() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < block_.num_ents; ++i) {
            const int t = slot_entity_type(block_.gco_data, i);
            if (t == GCO_BREP || t == GCO_OPEN_SOLID) out.push_back(i);
        }
        return out;
    }
    // The faces of the solid, every shell's.
    std::vector<int32_t> faces_of(int32_t solid) const {
        const auto* brep = static_cast<const gco_brep*>(block_.gco_data[solid].entity);
        int32_t total = 0;
        for (int32_t s = 0; s < brep->nshells; ++s) total += brep->nfaces[s];
        return std::vector<int32_t>(brep->faceid, brep->faceid + total);
    }
};

#endif
