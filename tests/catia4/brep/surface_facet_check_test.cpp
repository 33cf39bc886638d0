// Surface facet check: the facet tolerance settled once per process, the
// samples spread over a face's facets and stored as FACET_POINT rows, and a
// face that cannot be facetted reported with no samples.
#include "catia4/brep/surface_facet_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/brep/brep_readers.h"
#include "brep_test_support.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "support/brep_test_solids.h"
#include "support/own_process.h"
#include "support/test_output_dir.h"

namespace {

// Checks how points are sampled from a face's facets and stored as attribute rows under this key,
// and how the facet tolerance is chosen. The sampling tests pass hand-made triangles straight to
// surf_check_points and read the rows back with facet_points. The tolerance tests call
// surf_check_face, which makes the facets itself, and each runs in a process of its own because
// the tolerance is kept for the life of a process.
constexpr int kFacetPointKey = 241103;

// n triangles on the plane z = 0 over the unit square's diagonal strip; the
// set's arrays live in the vectors.
struct Facets {
    // set holds bare pointers into these vectors, so it is valid only while this object lives, and
    // a copy of the object would still point into the first one.
    std::vector<double> points;
    std::vector<std::vector<int32_t>> lists;
    std::vector<facet_record> records;
    facet_set set{};

    explicit Facets(int n) {
        for (int i = 0; i < n; ++i) {
            const double x = double(i) / n;
            // Each triangle adds three points of its own, nine numbers in all, and shares none
            // with its neighbour.
            points.insert(points.end(), {x, 0, 0, x + 0.5 / n, 0.3, 0, x, 0.6, 0});
            // A list starts with its number of points, followed by the point indices. Triangle 1
            // gives {3, 3, 4, 5}.
            lists.push_back({3, 3 * i, 3 * i + 1, 3 * i + 2});
        }
        // The records point at the data of the lists, so a test that changes a list afterwards
        // changes what the check reads.
        for (auto& l : lists) {
            facet_record r{};
            r.npoly = 1;
            r.vertices = l.data();
            records.push_back(r);
        }
        set.num_points = 3 * n;
        set.num_facets = n;
        // Taken once the vectors have their final size, since adding to them could move their
        // storage and leave these pointers dangling.
        set.points = points.data();
        set.facets = records.data();
    }
};

std::vector<std::vector<double>> facet_points(gco_data* slots, int32_t id) {
    std::vector<std::vector<double>> out;
    // The search goes on from the row in index, so -1 makes it begin at the first row. Each hit
    // moves index forward until no row with the key is left.
    int index = -1;
    while (find_next_attribute_by_key(slots, id, kFacetPointKey, &index) == 0) {
        double v[5] = {0};
        int count = 5;
        get_attribute_doubles(slots, id, index, &count, v);
        out.push_back(std::vector<double>(v, v + 5));
    }
    return out;
}

TEST(SurfaceFacetCheck, SamplesSpreadEvenlyAndPlanarCentresStay) {
    gco_block b = make_test_block(64);
    const TestSolid cube = append_test_cube(&b);
    const int32_t bottom = cube.faces[0];   // on z = 0
    Facets facets(1000);
    // With 1000 facets and a limit of 10, each hundredth facet is sampled.
    setenv("KWL_MAX_FACETS", "10", 1);
    EXPECT_EQ(surf_check_points(1, b.gco_data, bottom, &facets.set), 0);
    // Cleared before the first ASSERT, so that a failure below cannot leave the limit set for
    // later tests.
    unsetenv("KWL_MAX_FACETS");
    const auto samples = facet_points(b.gco_data, bottom);
    ASSERT_EQ(samples.size(), 10u);
    for (size_t j = 0; j < samples.size(); ++j) {
        // Facet 100 j: its centre.
        const double x = (3 * (100.0 * j) / 1000 + 0.5 / 1000) / 3;
        // The centre is the mean of the three corners. For j = 1 the facet is number 100 with
        // corners at x = 0.1, 0.1005 and 0.1, which gives about 0.100167; in y it is (0 + 0.3 +
        // 0.6) / 3 = 0.3.
        EXPECT_NEAR(samples[j][0], x, 1e-12) << j;
        EXPECT_NEAR(samples[j][1], 0.3, 1e-12);
        EXPECT_NEAR(samples[j][2], 0.0, 1e-12);
    }
    free_gco_block(&b);
}

TEST(SurfaceFacetCheck, CentresOffTheSurfaceTakeTheirFoot) {
    gco_block b = make_test_block(64);
    const TestSolid cube = append_test_cube(&b);
    Facets facets(2);
    // Starts at index 2 and steps by 3, so only the z values change.
    for (size_t k = 2; k < facets.points.size(); k += 3) facets.points[k] = 0.25;   // lifted off z = 0
    surf_check_points(1, b.gco_data, cube.faces[0], &facets.set);
    const auto samples = facet_points(b.gco_data, cube.faces[0]);
    ASSERT_EQ(samples.size(), 2u);
    // x and y are not compared; z back at 0 shows that the stored point is on the face and not at
    // the lifted centre.
    for (const auto& s : samples) EXPECT_NEAR(s[2], 0.0, 1e-9);
    free_gco_block(&b);
}

TEST(SurfaceFacetCheck, FacetsNamingNoPointAreSkipped) {
    gco_block b = make_test_block(64);
    const TestSolid cube = append_test_cube(&b);
    Facets facets(3);
    // Three triangles have nine points, 0 to 8, so index 99 names none of them.
    facets.lists[1][2] = 99;   // beyond the points
    facets.lists[2][0] = 2;    // fewer than three points
    surf_check_points(1, b.gco_data, cube.faces[0], &facets.set);
    // Only facet 0 is left whole. The two bad ones are passed over without stopping the check.
    EXPECT_EQ(facet_points(b.gco_data, cube.faces[0]).size(), 1u);
    free_gco_block(&b);
}

// The tolerance is settled by the first check of the process only; a cube
// face is facetted and sampled, an entity that cannot be facetted is reported
// and gets no samples; the named check file is opened.
TEST(SurfaceFacetCheck, FirstCheckSettlesTheToleranceAndOpensTheFile) {
    KW_IN_OWN_PROCESS({
        const std::string file = std::string(KW_TEST_OUTPUT_DIR) + "/surface_check.txt";
        std::remove(file.c_str());
        gco_block b = make_test_block(64);
        const TestSolid cube = append_test_cube(&b);
        run_options.soltol = -1.0;
        run_options.units = 1.0;
        std::string name = file;
        run_options.surf_check_file = &name[0];
        unsetenv("KWL_SURF_FACET_TOL");
        std::string first, second;
        {
            brep_test::LogCapture log;
            EXPECT_EQ(surf_check_face(1, b.gco_data, cube.faces[0]), 0);
            first = log.text();
        }
        {
            brep_test::LogCapture log;
            surf_check_face(1, b.gco_data, cube.faces[1]);
            second = log.text();
        }
        std::string not_a_face;
        {
            brep_test::LogCapture log;
            EXPECT_EQ(surf_check_face(1, b.gco_data, cube.solid), 0);
            not_a_face = log.text();
        }
        run_options.surf_check_file = nullptr;
        EXPECT_NE(first.find("<INFO> - facet tol -1.000000 too small, using default '0.01/units'"), std::string::npos)
            << first;
        EXPECT_NE(first.find("<SURF_CHCK> - Facetting tol set to '0.010000'"), std::string::npos);
        EXPECT_NE(first.find("can be set with command-line arg 'facet_tol'"), std::string::npos);
        EXPECT_EQ(first.find("<SURF_CHCK> - Error in processing face"), std::string::npos) << first;
        EXPECT_EQ(second.find("Facetting tol"), std::string::npos) << second;
        EXPECT_NEAR(surface_check_facet_tol(), 0.01, 1e-12);
        EXPECT_FALSE(facet_points(b.gco_data, cube.faces[0]).empty());
        EXPECT_NE(not_a_face.find("<SURF_CHCK> - Error in processing face"), std::string::npos) << not_a_face;
        EXPECT_TRUE(facet_points(b.gco_data, cube.solid).empty());
        close_surface_check_file();
        std::FILE* f = std::fopen(file.c_str(), "rb");
        EXPECT_NE(f, nullptr);
        if (f) std::fclose(f);
        free_gco_block(&b);
    });
}

TEST(SurfaceFacetCheck, TooSmallToleranceFromTheEnvironmentFallsBack) {
    // Both sources are too small here, soltol at -1 and the variable at 0.000001. The message has
    // to quote the variable's value, and the default is 0.01 / 1.0 = 0.01.
    KW_IN_OWN_PROCESS({
        gco_block b = make_test_block(64);
        const TestSolid cube = append_test_cube(&b);
        run_options.soltol = -1.0;
        run_options.units = 1.0;
        setenv("KWL_SURF_FACET_TOL", "0.000001", 1);
        brep_test::LogCapture log;
        surf_check_face(1, b.gco_data, cube.faces[0]);
        EXPECT_NE(log.text().find("<INFO> - Error - facet tol supplied 0.000001 too small, using default "
                                  "'0.01/units' = 0.010000"),
                  std::string::npos)
            << log.text();
        unsetenv("KWL_SURF_FACET_TOL");
        free_gco_block(&b);
    });
}

}  // namespace
