// The heal option in the body builder: a box whose side is turned off
// square is healed before it becomes a kernel body, which is sound and of the
// box's volume; without the option the solid fix does not run; a solid whose
// fix fails is reported and built as it stands.
#include "parasolid/brep_to_ps_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_test_support.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

namespace {

class HealedPsBody : public PkTest {
protected:
    void SetUp() override {
        PkTest::SetUp();
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.debug = 1;
        run_options.screenprint = 0;
        ps_output_state() = body_builder_output{};
        ps_attribute_defs() = PsAttributeDefs{};
        const char* v = std::getenv("DEBUG_FIX_SOLID");
        had_debug_ = v != nullptr;
        if (had_debug_) saved_debug_ = v;
        setenv("DEBUG_FIX_SOLID", "1", 1);
        ASSERT_TRUE(progress_.open("ps_heal_"));
        block_ = make_test_block(64);
    }
    void TearDown() override {
        free_gco_block(&block_);
        ps_output_state() = body_builder_output{};
        progress_.close();
        reset_run_options(run_options);
        if (had_debug_) setenv("DEBUG_FIX_SOLID", saved_debug_.c_str(), 1);
        else unsetenv("DEBUG_FIX_SOLID");
        PkTest::TearDown();
    }
    bool logged(const std::string& text) const { return progress_.written().find(text) != std::string::npos; }
    // A cube of side 50 whose side x = 50 is turned by angle about the line
    // y = z = 25 on it: its four vertices lie up to 25 x angle off it.
    TestSolid turned_side_cube(double angle) {
        const TestSolid cube = append_test_cube(&block_, 50.0);
        auto* p = static_cast<gco_plane*>(block_.gco_data[cube.surfaces[5]].entity);
        const double c = std::cos(angle), s = std::sin(angle);
        p->a = c;
        p->b = 0;
        p->c = s;
        p->d = -(50 * c + 25 * s);
        const double u[3] = {0, 1, 0}, w[3] = {-s, 0, c};
        for (int k = 0; k < 3; ++k) {
            p->uvec[k] = u[k];
            p->vvec[k] = w[k];
        }
        // The origin: the corner (50, 0, 0) projected onto the turned plane.
        const double off = 50 * c + p->d;
        p->org[0] = 50 - off * c;
        p->org[1] = 0;
        p->org[2] = -off * s;
        return cube;
    }
    double volume_of(int body) {
        double volume = 0;
        return pk_test::mass_amounts(body, 0.95, nullptr, &volume) ? volume : -1;
    }
    int faults_of(int body) { return pk_test::check_faults(body); }

    gco_block block_{};
    int body_ = -1;
    TestProgressFile progress_;
    bool had_debug_ = false;
    std::string saved_debug_;
};

TEST_F(HealedPsBody, TurnedSideIsHealedAndTheBodyIsSoundWithTheBoxVolume) {
    const TestSolid cube = turned_side_cube(0.0005);
    run_options.heal = 1;
    ASSERT_EQ(brep_to_ps_body(&block_, cube.solid, &body_), 0) << progress_.written();
    ASSERT_GT(body_, 0);
    EXPECT_TRUE(logged("Vertex and edge check - pass 1\n")) << progress_.written();
    EXPECT_FALSE(logged("Unsuccessful result for healing process")) << progress_.written();
    EXPECT_EQ(faults_of(body_), 0);
    // Turned about its centre line the side keeps the volume: 50^3 mm^3.
    EXPECT_NEAR(volume_of(body_), 1.25e-4, 1.25e-4 * 0.005);
}

TEST_F(HealedPsBody, WithoutTheOptionTheSolidFixDoesNotRun) {
    const TestSolid cube = append_test_cube(&block_, 50.0);
    ASSERT_EQ(brep_to_ps_body(&block_, cube.solid, &body_), 0) << progress_.written();
    EXPECT_FALSE(logged("Vertex and edge check - pass")) << progress_.written();
}

TEST_F(HealedPsBody, AFailedFixIsReportedAndTheSolidBuiltAsItStands) {
    const TestSolid cube = append_test_cube(&block_, 50.0);
    // A vertex listing one of its three edges: the fix's tables cannot be built.
    static_cast<gco_vertex*>(block_.gco_data[cube.vertices[7]].entity)->ncurves = 1;
    run_options.heal = 1;
    brep_to_ps_body(&block_, cube.solid, &body_);
    EXPECT_TRUE(logged("Unsuccessful result for healing process\n")) << progress_.written();
    EXPECT_TRUE(logged("Vertex and edge check - pass 1\n")) << progress_.written();
    EXPECT_FALSE(logged("Vertex and edge check - pass 2\n")) << progress_.written();
}

}  // namespace
