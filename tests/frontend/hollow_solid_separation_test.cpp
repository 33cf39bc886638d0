// A hollow box volume (an outer shell and the shell of its void) that the
// direct route cannot make one body of, translated with option ps_fix_osol:
// its faces are separated, made one by one, sewn into two solids and the
// void subtracted, so the part holds one body of two shells whose volume is
// the outer box's less the void's. Checked through the program (progress
// file, solid summary, the tessellated body's enclosed volume) and in this
// process (the kernel body's shells and volume).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/kernel_body_read_test.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_routes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_tokens.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/program_translation.h"
#include "support/test_progress_file.h"

namespace hollow_solid_separation_tests {

constexpr double kOuter = 10.0, kInner = 4.0, kOffset = 3.0;
const double kHollowVolume = kOuter * kOuter * kOuter - kInner * kInner * kInner;

// The box [0, 10]^3 with the void [3, 7]^3, the void's faces reversed in
// the volume (their normals point into the void), but the volume's shell
// record gives one shell of all twelve faces: the kernel refuses a shell
// whose faces do not hang together, so the direct route cannot make the
// body, while the faces themselves are sound.
CatiaWriterModel hollow_box_model() {
    CatiaWriterModel m;
    std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(kOuter);
    const std::vector<CatiaWriterPlanarSide> inner = catia_box_sides(kInner, {kOffset, kOffset, kOffset});
    sides.insert(sides.end(), inner.begin(), inner.end());
    std::vector<int> orientations(6, 1);
    orientations.insert(orientations.end(), 6, 0);
    catia_add_planar_volume(m, sides, orientations, nullptr, {12});
    return m;
}

size_t occurrences_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(HollowSolidSeparation, ProgramWritesOneSewnBodyOfTheHollowVolume) {
    const std::string dir = config_test::test_directory();
    std::string log;
    ASSERT_NO_FATAL_FAILURE(translate_model_in(dir, "hollow.model", hollow_box_model(), {"ps_fix_osol", "info"}, &log));
    EXPECT_NE(log.find("INFO : Solid body with 6 faces"), std::string::npos) << log;
    EXPECT_EQ(occurrences_of(log, "INFO : Solid body with 6 faces"), 2u) << log;
    EXPECT_NE(log.find("INFO : Single body created from 2 sewn bodies"), std::string::npos) << log;
    EXPECT_EQ(occurrences_of(log, "INFO : Solid Body successfully created by Sewing"), 1u) << log;
    EXPECT_EQ(log.find("not built yet"), std::string::npos) << log;
    // The solid processing summary: one B-rep solid, successful.
    EXPECT_NE(log.find("|      1      |      1           |      0        |"), std::string::npos) << log;

    jtread::File f;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
    const ShapeTriangles read = shape_triangles(f);
    expect_closed_around(read.triangles, kHollowVolume, 0.005, "hollow box");
}

class HollowSolidBodies : public KernelBodyReadTest {
protected:
    void SetUp() override {
        KernelBodyReadTest::SetUp();
        saved_ = run_options;
        ASSERT_TRUE(progress_.open("hollow_separation_"));
    }
    void TearDown() override {
        progress_.close();
        run_options = saved_;
        KernelBodyReadTest::TearDown();
    }
    RunOptions saved_{};
    TestProgressFile progress_;
};

TEST_F(HollowSolidBodies, DirectRouteRefusesAndSeparationMakesOneBodyOfTwoShells) {
    ASSERT_EQ(read_model(hollow_box_model()), 0);
    const std::vector<int32_t> found = solids();
    ASSERT_EQ(found.size(), 1u);
    int body = -1;
    EXPECT_NE(brep_to_ps_body(&block_, found[0], &body), 0) << progress_.written();

    std::vector<int> bodies;
    int made = 0, failed = 0;
    ASSERT_EQ(brep_to_ps_by_face_separation(&block_, found[0], &bodies, &made, &failed), 0) << progress_.written();
    EXPECT_EQ(made, 12);
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(bodies.size(), 1u) << progress_.written();
    PK_BODY_type_t type = 0;
    ASSERT_EQ(PK_BODY_ask_type(bodies[0], &type), 0);
    EXPECT_EQ(type, KI_body_solid);
    int shells = 0;
    ASSERT_EQ(PK_BODY_ask_shells(bodies[0], &shells, nullptr), 0);
    EXPECT_EQ(shells, 2);

    const int count = 1, token = KI_mass_amount;
    const double accuracy = 0.95;
    int lists[5] = {0, 0, 0, 0, 0}, ifail = 0;
    MASSPR(&bodies[0], &count, &token, &accuracy, &lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &ifail);
    ASSERT_EQ(ifail, 0);
    double volume = 0;
    const int one = 1;
    GTRLLI(&lists[1], &one, &one, &volume, &ifail);
    EXPECT_NEAR(volume * 1e9, kHollowVolume, 0.005 * kHollowVolume);
}

}  // namespace hollow_solid_separation_tests
