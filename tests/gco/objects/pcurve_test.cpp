// Pcurve object: creation codes, clamped knots, copies and the sample table.
#include "gco/objects/pcurve.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "math/bspline_basis.h"

namespace {

// A curve stores npoints + degree - 1 knots, two fewer than the common convention, since each
// clamped end is repeated degree times and not degree + 1 times. Four points of degree 3 give 6
// knots. The curve must have a knot array; the default Bezier curve does not.
std::vector<double> knots_of(const gco_pcurve* curve) {
    return std::vector<double>(curve->knots, curve->knots + curve->npoints + curve->degree - 1);
}

// npoints control points (i, 2i, 0, 1).
std::vector<double> control_points(int npoints) {
    std::vector<double> points;
    for (int i = 0; i < npoints; ++i) points.insert(points.end(), {double(i), 2.0 * i, 0.0, 1.0});
    return points;
}

}   // namespace

// Codes 700 and 701 receive no knots, so creation derives them from the degree and the point
// count.
TEST(Pcurve, ClampedKnotsAndExtentsOfBsplineAndBezier) {
    struct Case {
        int code, degree, npoints;
        char type;
        // Zero and the end value each appear degree times, with whole numbers one apart between
        // them. Five points of degree 2 give 0 0 1 2 3 3.
        std::vector<double> knots;
        // The end value is npoints - degree, and also the upper extent: 7 points of degree 3 end
        // at 4.
        double end;
    } cases[] = {
        {701, 3, 4, 'z', {0, 0, 0, 1, 1, 1}, 1},
        {700, 2, 5, 's', {0, 0, 1, 2, 3, 3}, 3},
        {700, 1, 2, 's', {0, 1}, 1},
        {700, 3, 7, 's', {0, 0, 0, 1, 2, 3, 4, 4, 4}, 4},
    };
    for (const auto& c : cases) {
        std::vector<double> points = control_points(c.npoints);
        gco_pcurve* curve = create_pcurve(c.code, c.degree, c.npoints, points.data());
        ASSERT_NE(curve, nullptr) << c.code;
        EXPECT_EQ(curve->gco_type, GCO_PCURVE);
        EXPECT_EQ(curve->type, c.type);
        EXPECT_EQ(curve->degree, c.degree);
        EXPECT_EQ(curve->npoints, c.npoints);
        EXPECT_EQ(knots_of(curve), c.knots) << c.code << " degree " << c.degree;
        EXPECT_EQ(curve->extents[0], 0.0);
        EXPECT_EQ(curve->extents[1], c.end);
        EXPECT_EQ(curve->trim_flag, 0);
        EXPECT_EQ(curve->origin[0], 0.0);
        EXPECT_EQ(std::vector<double>(curve->points, curve->points + 4 * c.npoints), points);
        // Creation leaves the sample table unset; it is attached separately, and freed with the
        // curve.
        EXPECT_EQ(curve->samples, nullptr);
        free_pcurve(&curve);
        EXPECT_EQ(curve, nullptr);
    }
}

// Without the trim flag the extents come from the first and last knot, here 0.5 and 2.0, even
// though an extents array is passed. With the flag set they come from that array, 0.75 and 1.5.
TEST(Pcurve, NurbsExtentsFollowTheTrimFlag) {
    std::vector<double> points = control_points(4);
    // Five knots match 4 points of degree 2, as 4 + 2 - 1 = 5. Starting at 0.5 keeps the expected
    // lower extent apart from a plain zero.
    const double knots[5] = {0.5, 0.5, 1.0, 2.0, 2.0};
    const double origin[3] = {1, 2, 3};
    const double extents[2] = {0.75, 1.5};
    // The five trailing arguments all differ, so two of them stored in each other's fields would
    // show up in the checks.
    gco_pcurve* untrimmed = create_pcurve(702, 2, 4, points.data(), knots, origin, 0, extents, 1, 2, 3, 126, 5);
    ASSERT_NE(untrimmed, nullptr);
    EXPECT_EQ(untrimmed->type, 'n');
    EXPECT_EQ(untrimmed->extents[0], 0.5);
    EXPECT_EQ(untrimmed->extents[1], 2.0);
    EXPECT_EQ(untrimmed->origin[2], 3.0);
    EXPECT_EQ(untrimmed->uniform, 1);
    EXPECT_EQ(untrimmed->rational, 2);
    EXPECT_EQ(untrimmed->closed, 3);
    EXPECT_EQ(untrimmed->iges_type, 126);
    EXPECT_EQ(untrimmed->planar, 5);
    EXPECT_EQ(knots_of(untrimmed), std::vector<double>(knots, knots + 5));

    gco_pcurve* trimmed = create_pcurve(702, 2, 4, points.data(), knots, origin, 1, extents, 0, 0, 0, 0, 0);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->trim_flag, 1);
    EXPECT_EQ(trimmed->extents[0], 0.75);
    EXPECT_EQ(trimmed->extents[1], 1.5);
    free_pcurve(&untrimmed);
    free_pcurve(&trimmed);
}

TEST(Pcurve, EmptyDefaultAndBadCode) {
    gco_pcurve* empty = create_pcurve(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->type, 0);
    EXPECT_EQ(empty->points, nullptr);
    EXPECT_EQ(empty->knots, nullptr);
    // The null check returns 0 for a curve without arrays and -1 for the default curve below,
    // which has points.
    EXPECT_EQ(check_null_structure(GCO_PCURVE, &empty), 0);

    // Code -1 gives a ready curve with 4 points, stored as 16 doubles, but without knots, so
    // knots_of must not be called on it.
    gco_pcurve* bezier = create_pcurve(-1);
    ASSERT_NE(bezier, nullptr);
    EXPECT_EQ(bezier->type, 'z');
    EXPECT_EQ(bezier->degree, 2);
    EXPECT_EQ(bezier->npoints, 4);
    EXPECT_EQ(bezier->knots, nullptr);
    EXPECT_EQ(std::vector<double>(bezier->points, bezier->points + 16),
              (std::vector<double>{0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 1, -1, 0, 1}));
    EXPECT_EQ(check_null_structure(GCO_PCURVE, &bezier), -1);

    // An unknown code is reported yet still returns an empty object, which the caller has to free.
    // Bad arguments to a known code give null instead.
    gco_pcurve* bad = nullptr;
    EXPECT_EQ(stderr_of([&] { bad = create_pcurve(703); }), gco_report(2, "create_pcurve", bad_create));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->type, 0);
    EXPECT_EQ(bad->points, nullptr);
    free_pcurve(&empty);
    free_pcurve(&bezier);
    free_pcurve(&bad);
}

TEST(Pcurve, BadArgumentsGiveNull) {
    // There are just four points here, so the row with a count of 40000, above the signed 16-bit
    // limit of 32767, has to be refused before any point is read.
    std::vector<double> points = control_points(4);
    const double knots[5] = {0, 0, 1, 2, 2};
    const double origin[3] = {0, 0, 0};
    const double* none = nullptr;
    struct Case {
        const char* name;
        // The makers capture the arrays above by reference, so those arrays must outlive the
        // table.
        std::function<gco_pcurve*()> create;
        // A missing array is reported with code 7 and null_pointer, a degree or count out of range
        // with code 2 and bad_create.
        std::string report;
    } cases[] = {
        {"700 null points", [&] { return create_pcurve(700, 2, 4, none); }, gco_report(7, "create_pcurve", null_pointer)},
        {"702 null knots", [&] { return create_pcurve(702, 2, 4, points.data(), none, origin, 0, none, 0, 0, 0, 0, 0); },
         gco_report(7, "create_pcurve", null_pointer)},
        {"702 null origin", [&] { return create_pcurve(702, 2, 4, points.data(), knots, none, 0, none, 0, 0, 0, 0, 0); },
         gco_report(7, "create_pcurve", null_pointer)},
        {"702 trimmed without extents",
         [&] { return create_pcurve(702, 2, 4, points.data(), knots, origin, 1, none, 0, 0, 0, 0, 0); },
         gco_report(7, "create_pcurve", null_pointer)},
        {"negative degree", [&] { return create_pcurve(700, -1, 4, points.data()); },
         gco_report(2, "create_pcurve", bad_create)},
        {"zero degree", [&] { return create_pcurve(701, 0, 4, points.data()); },
         gco_report(2, "create_pcurve", bad_create)},
        {"negative count", [&] { return create_pcurve(700, 2, -4, points.data()); },
         gco_report(2, "create_pcurve", bad_create)},
        {"count past 16 bits", [&] { return create_pcurve(700, 2, 40000, points.data()); },
         gco_report(2, "create_pcurve", bad_create)},
    };
    for (auto& c : cases) {
        // A non-null start value, never dereferenced, so that the null checked below has to come
        // from the create call.
        gco_pcurve* curve = reinterpret_cast<gco_pcurve*>(1);
        EXPECT_EQ(stderr_of([&] { curve = c.create(); }), c.report) << c.name;
        EXPECT_EQ(curve, nullptr) << c.name;
    }
}

TEST(Pcurve, UvLineRunsBetweenItsEnds) {
    gco_pcurve* line = nullptr;
    // The curve comes back both as the result and through the last argument. Both are the same
    // object, so it is freed once.
    gco_pcurve* returned = create_uv_line(0.2, 0.3, 0.8, 0.3, &line);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(returned, line);
    EXPECT_EQ(line->type, 'n');
    EXPECT_EQ(line->degree, 1);
    EXPECT_EQ(line->npoints, 2);
    EXPECT_EQ(knots_of(line), (std::vector<double>{0, 1}));
    EXPECT_EQ(line->extents[0], 0.0);
    EXPECT_EQ(line->extents[1], 1.0);
    EXPECT_EQ(line->iges_type, 1);
    EXPECT_EQ(line->trim_flag, 0);
    // Evaluate at 0.5 through the basis functions of its knot vector.
    double basis[2];
    int32_t first = -1;
    // This must stop the test on failure, because first is used as an index into the points below.
    ASSERT_EQ(bspline_basis_values(2, 1, line->knots, 0.5, 0, basis, &first), 0);
    double u = 0, v = 0;
    for (int i = 0; i < 2; ++i) {
        // Points lie four doubles apart. At 0.5 both basis values are 0.5, so u = 0.5 * 0.2 + 0.5
        // * 0.8 = 0.5, while v stays at 0.3 because both ends have it.
        u += basis[i] * line->points[4 * (first + i)];
        v += basis[i] * line->points[4 * (first + i) + 1];
    }
    EXPECT_NEAR(u, 0.5, 1e-12);
    EXPECT_NEAR(v, 0.3, 1e-12);
    free_pcurve(&line);
}

// A B-spline copy is built again from degree and points, so later edits to the trim flag, extents
// and origin are lost. A NURBS copy carries these over along with its knots.
TEST(Pcurve, CopyRebuildsBsplineAndKeepsNurbs) {
    std::vector<double> points = control_points(5);
    gco_pcurve* bspline = create_pcurve(700, 2, 5, points.data());
    bspline->trim_flag = 1;
    bspline->extents[0] = 0.5;
    bspline->extents[1] = 2.5;
    bspline->origin[0] = 7;
    // The zeroed table checks two things: the copy must not take it over, and freeing the source
    // must cope with a table whose arrays are null.
    bspline->samples = static_cast<pcurve_sample_table*>(gco_calloc(1, sizeof(pcurve_sample_table)));
    gco_pcurve* copy = copy_pcurve(&bspline);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, 's');
    EXPECT_EQ(copy->trim_flag, 0);
    EXPECT_EQ(copy->extents[0], 0.0);
    EXPECT_EQ(copy->extents[1], 3.0);
    EXPECT_EQ(copy->origin[0], 0.0);
    // The rebuilt vector ends at 5 - 2 = 3, which is also why the upper extent is 3.0 again and
    // not the edited 2.5.
    EXPECT_EQ(knots_of(copy), (std::vector<double>{0, 0, 1, 2, 3, 3}));
    EXPECT_EQ(copy->samples, nullptr);
    EXPECT_NE(copy->points, bspline->points);
    free_pcurve(&copy);

    // The uneven spacing tells copied knots from rebuilt ones, which would be whole numbers ending
    // at 3.
    const double knots[6] = {0, 0, 0.5, 0.7, 1, 1};
    const double origin[3] = {1, 2, 3};
    const double extents[2] = {0.1, 0.9};
    gco_pcurve* nurbs = create_pcurve(702, 2, 5, points.data(), knots, origin, 1, extents, 0, 1, 0, 126, 1);
    copy = copy_pcurve(&nurbs);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, 'n');
    EXPECT_EQ(knots_of(copy), std::vector<double>(knots, knots + 6));
    EXPECT_NE(copy->knots, nurbs->knots);
    EXPECT_EQ(copy->extents[0], 0.1);
    EXPECT_EQ(copy->extents[1], 0.9);
    EXPECT_EQ(copy->origin[1], 2.0);
    EXPECT_EQ(copy->rational, 1);
    EXPECT_EQ(copy->iges_type, 126);
    EXPECT_EQ(copy->planar, 1);
    free_pcurve(&copy);

    gco_pcurve* empty = create_pcurve(0);
    copy = copy_pcurve(&empty);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->points, nullptr);
    free_pcurve(&copy);

    // An unknown type letter makes the copy fail with null. The curve is still freed at the end
    // with this letter in place, so releasing its arrays must not depend on a known type.
    nurbs->type = 'x';
    EXPECT_EQ(stderr_of([&] { copy = copy_pcurve(&nurbs); }), gco_report(4, "copy_pcurve", bad_copy));
    EXPECT_EQ(copy, nullptr);
    gco_pcurve* nothing = nullptr;
    EXPECT_EQ(stderr_of([&] { copy_pcurve(&nothing); }), gco_report(1, "copy_pcurve", bad_object));
    EXPECT_EQ(stderr_of([&] { free_pcurve(&nothing); }), gco_report(1, "free_pcurve", bad_object));
    free_pcurve(&bspline);
    free_pcurve(&nurbs);
    free_pcurve(&empty);
}

// Sample parameters may point at the distinct knots or have an array of their own. Freeing has to
// compare the two pointers' ownership: once for a shared block, separately otherwise.
TEST(Pcurve, SampleTableIsFreedWithSharedOrSeparateArrays) {
    for (bool shared : {true, false}) {
        std::vector<double> points = control_points(3);
        gco_pcurve* curve = create_pcurve(700, 2, 3, points.data());
        auto table = static_cast<pcurve_sample_table*>(gco_calloc(1, sizeof(pcurve_sample_table)));
        table->ndistinct = 4;
        table->distinct_knots = static_cast<double*>(gco_calloc(4, sizeof(double)));
        table->knot_mults = static_cast<int32_t*>(gco_calloc(4, sizeof(int32_t)));
        table->nsamples = 4;
        // In the shared case both fields hold the same address, so freeing each field blindly
        // would release one block twice.
        table->sample_params = shared ? table->distinct_knots : static_cast<double*>(gco_calloc(8, sizeof(double)));
        table->samples = static_cast<double*>(gco_calloc(24, sizeof(double)));
        curve->samples = table;
        free_pcurve(&curve);   // the sanitizer build reports a double free or a leak
        EXPECT_EQ(curve, nullptr);
    }
    // Both a holder with null in it and a null holder must be accepted.
    pcurve_sample_table* none = nullptr;
    free_pcurve_data(&none);
    free_pcurve_data(nullptr);
}

// Runs each maker again and again, failing one allocation later each time, until a run gets
// through without reaching the failing one. This covers every allocation without the test knowing
// how many there are.
TEST(Pcurve, EachFailedAllocationIsReportedAndLeaksNothing) {
    std::vector<double> points = control_points(5);
    const double knots[6] = {0, 0, 0.5, 0.7, 1, 1};
    const double origin[3] = {0, 0, 0};
    std::function<gco_pcurve*()> makers[] = {
        [&] { return create_pcurve(700, 2, 5, points.data()); },
        [&] { return create_pcurve(-1); },
        [&] { return create_pcurve(702, 2, 5, points.data(), knots, origin, 0, origin, 0, 0, 0, 0, 0); },
        [&] { return create_uv_line(0, 0, 1, 1, nullptr); },
    };
    for (auto& make : makers) {
        // The limit of 10 only stops a runaway loop; a maker with ten or more allocations would
        // never reach its successful run and would need a higher limit.
        for (int fail_at = 0; fail_at < 10; ++fail_at) {
            gco_pcurve* curve = nullptr;
            bool failed = false;
            std::string out = stderr_of([&] {
                // The failure is active only inside this lambda, so the flag has to be read before
                // it ends, and the checks afterwards allocate normally.
                AllocationFailure failure(fail_at);
                curve = make();
                failed = failure.failed();
            });
            if (!failed) {
                EXPECT_NE(curve, nullptr);
                free_pcurve(&curve);
                break;
            }
            EXPECT_EQ(curve, nullptr) << fail_at;
            // Searching for the report allows other messages around it.
            EXPECT_NE(out.find(gco_report(6, "create_pcurve", no_memory)), std::string::npos) << fail_at;
        }
    }
}
