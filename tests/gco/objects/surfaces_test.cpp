// Psurface, generator, swept and ruled surfaces, plane and analytic surfaces.
#include "gco/objects/surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"

namespace {

// Copies three doubles into a vector so that EXPECT_EQ compares them element by element; comparing
// the raw arrays would compare addresses. The pointer must have at least three readable doubles
// behind it.
std::vector<double> vec3(const double* v) { return std::vector<double>(v, v + 3); }

// Used where components come out of normalising or cross products, so rounding is allowed up to
// 1e-12. Values that are only stored are compared exactly, through vec3. The index in the message
// tells which component is off.
void expect_vec3(const double* actual, std::vector<double> expected, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << what << " [" << i << "]";
}

// ncols x nrows points (c, r, c + r, 1), row after row.
std::vector<double> net(int ncols, int nrows) {
    std::vector<double> points;
    // Columns run fastest, so point (r, c) starts at index 4 * (ncols * r + c). In net(3, 2) the
    // last point starts at 4 * (3 * 1 + 2) = 20 and is (2, 1, 3, 1), out of 24 doubles in all.
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) points.insert(points.end(), {double(c), double(r), double(c + r), 1.0});
    return points;
}

}   // namespace

// ---------------------------------------------------------------- psurface

TEST(Psurface, DefaultPatchAndEmpty) {
    // Code -1 asks for the built-in default object. It needs no further arguments, which makes it
    // the usual source of sample objects in these tests.
    gco_psurface* patch = create_psurface(-1);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->gco_type, GCO_PSURFACE);
    EXPECT_EQ(patch->type, 'z');
    EXPECT_EQ(patch->udegree, 3);
    EXPECT_EQ(patch->vdegree, 1);
    EXPECT_EQ(patch->ncols, 4);
    EXPECT_EQ(patch->nrows, 2);
    // A row holds 4 columns of 4 doubles (x, y, z, weight), hence 16. Both rows have the same x
    // and y and differ in z, 0 and then 1.
    EXPECT_EQ(std::vector<double>(patch->rows[0], patch->rows[0] + 16),
              (std::vector<double>{0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 1, -1, 0, 1}));
    EXPECT_EQ(std::vector<double>(patch->rows[1], patch->rows[1] + 16),
              (std::vector<double>{0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, -1, 1, 1}));
    EXPECT_EQ(patch->rows[1], patch->rows[0] + 16);   // one block, row after row
    EXPECT_EQ(patch->uknots, nullptr);
    // check_null_structure takes the address of the holder, not the object. It gives -1 for a
    // filled object and 0 for one made with code 0.
    EXPECT_EQ(check_null_structure(GCO_PSURFACE, &patch), -1);

    gco_psurface* empty = create_psurface(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->type, 0);
    EXPECT_EQ(empty->rows, nullptr);
    EXPECT_EQ(check_null_structure(GCO_PSURFACE, &empty), 0);

    gco_psurface* bad = nullptr;
    // An unknown code is reported, yet an empty object still comes back, and the caller has to
    // free it. A known code with bad arguments gives null instead, as NullArraysAndBadCounts
    // checks.
    EXPECT_EQ(stderr_of([&] { bad = create_psurface(803); }), gco_report(2, "create_psurface", bad_create));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->rows, nullptr);
    free_psurface(&patch);
    free_psurface(&empty);
    free_psurface(&bad);
    EXPECT_EQ(patch, nullptr);
}

TEST(Psurface, NurbsCodeCopiesKnotsOriginAndFlags) {
    std::vector<double> points = net(3, 2);
    // The knot arrays hold columns or rows plus degree minus one values: 3 + 2 - 1 = 4 in u and 2
    // + 1 - 1 = 2 in v. The surface may read no more than that from them.
    const double uknots[4] = {0, 0, 1, 1};
    const double vknots[2] = {0, 1};
    const double origin[3] = {5, 6, 7};
    // The integers after the origin are all different, so two arguments taken in the wrong order
    // would show up in the checks below.
    gco_psurface* surface =
        create_psurface(802, 2, 1, 3, 2, points.data(), 0.0, uknots, vknots, origin, 1, 2, 3, 4, 5, 128, 7);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->type, 'n');
    EXPECT_EQ(std::vector<double>(surface->uknots, surface->uknots + 4), std::vector<double>(uknots, uknots + 4));
    EXPECT_EQ(surface->vknots[0], 0.0);
    EXPECT_EQ(vec3(surface->origin), vec3(origin));
    EXPECT_EQ(surface->uniform_u, 1);
    EXPECT_EQ(surface->uniform_v, 2);
    EXPECT_EQ(surface->rational, 3);
    EXPECT_EQ(surface->uclosed, 4);
    EXPECT_EQ(surface->vclosed, 5);
    EXPECT_EQ(surface->iges_type, 128);
    EXPECT_EQ(surface->planar, 7);
    // The second row starts with the point for c = 0, r = 1, which is (0, 1, 1, 1). Reading x = 0
    // and y = 1 there shows that the flat array was split by rows and not by columns.
    EXPECT_EQ(surface->rows[1][0], 0.0);
    EXPECT_EQ(surface->rows[1][1], 1.0);

    // These fields are no arguments of the call above, so they are set by hand to see what a copy
    // carries over: the two integers are kept, the knot line cache is not.
    surface->degenerate_sides = 6;
    surface->cache_field2 = 2;
    surface->knot_lines = static_cast<knot_line_cache*>(gco_calloc(1, sizeof(knot_line_cache)));
    gco_psurface* copy = copy_psurface(&surface);
    ASSERT_NE(copy, nullptr);
    // The copy must have arrays of its own, because both surfaces are freed below and a shared
    // array would be freed twice.
    EXPECT_NE(copy->uknots, surface->uknots);
    EXPECT_NE(copy->rows[0], surface->rows[0]);
    EXPECT_EQ(copy->degenerate_sides, 6);
    EXPECT_EQ(copy->cache_field2, 2);
    EXPECT_EQ(copy->knot_lines, nullptr);
    EXPECT_EQ(copy->iges_type, 128);
    // 24 doubles are 2 rows of 3 points of 4 values, read straight through from rows[0]. This
    // relies on the rows lying in one block.
    EXPECT_EQ(std::vector<double>(copy->rows[0], copy->rows[0] + 24), points);
    free_psurface(&surface);
    free_psurface(&copy);
}

// With a known code, a null array gives a report with number 7, and a count or degree out of range
// one with number 2; both return null. The column count 70000 is above 65535, the largest value 16
// bits can hold.
TEST(Psurface, NullArraysAndBadCounts) {
    std::vector<double> points = net(3, 2);
    const double knots[4] = {0, 0, 1, 1};
    // A typed null, so that it is passed with the same type as a real array of doubles.
    const double* none = nullptr;
    struct Case {
        const char* name;
        std::function<gco_psurface*()> create;
        std::string report;
    } cases[] = {
        {"802 null V knots",
         [&] { return create_psurface(802, 2, 1, 3, 2, points.data(), 0.0, knots, none, knots, 0, 0, 0, 0, 0, 0, 0); },
         gco_report(7, "create_psurface", null_pointer)},
        {"800 null points", [&] { return create_psurface(800, 2, 1, 3, 2, none, 0.0); },
         gco_report(7, "create_psurface", null_pointer)},
        {"negative rows", [&] { return create_psurface(800, 2, 1, 3, -2, points.data(), 0.0); },
         gco_report(2, "create_psurface", bad_create)},
        {"zero degree", [&] { return create_psurface(801, 0, 1, 3, 2, points.data(), 0.0); },
         gco_report(2, "create_psurface", bad_create)},
        {"columns past 16 bits", [&] { return create_psurface(801, 1, 1, 70000, 2, points.data(), 0.0); },
         gco_report(2, "create_psurface", bad_create)},
    };
    for (auto& c : cases) {
        // A non-null start value makes the null check below mean something: it passes only if the
        // call really returned null. The value is a marker and must never be read through or
        // freed.
        gco_psurface* surface = reinterpret_cast<gco_psurface*>(1);
        EXPECT_EQ(stderr_of([&] { surface = c.create(); }), c.report) << c.name;
        EXPECT_EQ(surface, nullptr) << c.name;
    }
}

TEST(Psurface, CopyOfBsplineKeepsNoKnotsAndNoCache) {
    std::vector<double> points = net(4, 3);
    // Code 800 makes a type 's' surface without knot arrays. The last argument ends up in spare,
    // and 0.5 is used so that the copy check cannot pass on a zeroed field.
    gco_psurface* surface = create_psurface(800, 2, 2, 4, 3, points.data(), 0.5);
    surface->knot_lines = static_cast<knot_line_cache*>(gco_calloc(1, sizeof(knot_line_cache)));
    // For this type the copy starts again with 0, whereas the type 'n' surface in the test above
    // hands its value on to the copy.
    surface->degenerate_sides = 3;
    gco_psurface* copy = copy_psurface(&surface);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, 's');
    EXPECT_EQ(copy->uknots, nullptr);
    EXPECT_EQ(copy->vknots, nullptr);
    EXPECT_EQ(copy->knot_lines, nullptr);
    EXPECT_EQ(copy->degenerate_sides, 0);
    EXPECT_EQ(copy->spare, 0.5);
    // The third row starts after 2 rows of 4 points of 4 values, at index 32, and its 16 doubles
    // run to the end of the 48 in the net.
    EXPECT_EQ(std::vector<double>(copy->rows[2], copy->rows[2] + 16),
              std::vector<double>(points.begin() + 32, points.end()));

    // A type letter that copy_psurface does not know makes it report and return null. The surface
    // keeps this letter until it is freed below, so free_psurface must not depend on a valid type.
    surface->type = 'q';
    gco_psurface* bad = nullptr;
    EXPECT_EQ(stderr_of([&] { bad = copy_psurface(&surface); }), gco_report(4, "copy_psurface", bad_copy));
    EXPECT_EQ(bad, nullptr);
    // A holder that contains null is an error for both copy and free: each reports bad_object
    // under its own name.
    gco_psurface* nothing = nullptr;
    EXPECT_EQ(stderr_of([&] { copy_psurface(&nothing); }), gco_report(1, "copy_psurface", bad_object));
    EXPECT_EQ(stderr_of([&] { free_psurface(&nothing); }), gco_report(1, "free_psurface", bad_object));
    free_psurface(&surface);
    free_psurface(&copy);
}

TEST(Psurface, KnotLineCacheFreesEveryBuiltLine) {
    // 3 knot values in u with 5 iso-lines (one between every two knots),
    // their boxes and the scan bounds of all but the second, 2 in v with only
    // the first line built.
    auto cache = static_cast<knot_line_cache*>(gco_calloc(1, sizeof(knot_line_cache)));
    // Fills one direction of the cache. Each array is a separate allocation that belongs to the
    // cache afterwards, so free_knot_line_cache has to release them one by one. count is the
    // number of knot values and nslots the number of possible lines, of which only the first built
    // ones exist.
    auto fill = [](knot_line_direction& d, int count, int slots, int built) {
        d.count = count;
        d.values = static_cast<double*>(gco_calloc(count, sizeof(double)));
        d.spans = static_cast<int32_t*>(gco_calloc(count, sizeof(int32_t)));
        d.nslots = slots;
        d.params = static_cast<double*>(gco_calloc(slots, sizeof(double)));
        d.lines = static_cast<gco_pcurve**>(gco_calloc(slots, sizeof(gco_pcurve*)));
        // Slots from built onwards keep what gco_calloc left there, which stands for lines that
        // have not been computed yet.
        for (int i = 0; i < built; ++i) d.lines[i] = create_uv_line(0, i, 1, i, nullptr);
        // Boxes and scan bounds are added only when all lines exist. So the u direction (5 of 5)
        // gets them and the v direction (1 of 2) goes without, and freeing has to cope with both
        // states.
        if (built == slots) {
            d.boxes = static_cast<double*>(gco_calloc(6 * slots, sizeof(double)));
            d.scan_blocks = static_cast<double**>(gco_calloc(slots, sizeof(double*)));
            // Slot 1 is skipped on purpose: the freeing loop must step over a gap and go on to the
            // later slots rather than stop at the first empty one.
            for (int i = 0; i < slots; ++i)
                if (i != 1) d.scan_blocks[i] = static_cast<double*>(gco_calloc(28, sizeof(double)));
        }
    };
    fill(cache->u, 3, 5, 5);
    fill(cache->v, 2, 2, 1);
    gco_psurface* surface = create_psurface(-1);
    // The surface takes over the cache here, so it must not be freed separately; free_psurface
    // releases it along with every line in it.
    surface->knot_lines = cache;
    free_psurface(&surface);   // the sanitizer build reports a leaked line
    EXPECT_EQ(surface, nullptr);
    knot_line_cache* none = nullptr;
    free_knot_line_cache(&none);
}

TEST(Psurface, CleanSmallValuesSnapsCornersAndRows) {
    // 3 x 3 net; x coordinates: corners (0,0) 0, (last row,0) 3e-7,
    // (0,last col) 5, (last,last) 5.0000004.
    std::vector<double> points = net(3, 3);
    // Gives the x of a net point by reference: x(2, 2) is points[4 * (3 * 2 + 2)] = points[32].
    // These writes must come before create_psurface; later changes go through surface->rows.
    auto x = [&](int r, int c) -> double& { return points[4 * (3 * r + c)]; };
    x(0, 0) = 0;
    x(2, 0) = 3e-7;
    x(0, 2) = 5;
    x(2, 2) = 5.0000004;
    x(0, 1) = 4.9999999;   // row 0: does not snap to column 0, so walks back to the last column's 5
    x(1, 0) = 2e-7;        // column 0: snaps to row 0's 0
    x(1, 1) = 2.5;
    gco_psurface* surface = create_psurface(801, 2, 2, 3, 3, points.data(), 0.0);
    surface->rows[1][4 * 2] = 2.5000001;   // row 1, column 2: snaps to nothing in its row (column 0 is 0)
    surface->rows[0][1] = 1e-7;            // y of (0,0) below the tolerance
    // With a tolerance of 1e-6 the corner gaps 3e-7 and 4e-7 close, giving 0 and 5 exactly. On the
    // edges, 4.9999999 is 1e-7 from the corner value 5 and becomes 5, and 2e-7 becomes 0.
    clean_small_values(surface, 1e-6);
    auto sx = [&](int r, int c) { return surface->rows[r][4 * c]; };
    EXPECT_EQ(sx(0, 0), 0.0);
    EXPECT_EQ(sx(2, 0), 0.0);
    EXPECT_EQ(sx(0, 2), 5.0);
    EXPECT_EQ(sx(2, 2), 5.0);
    EXPECT_EQ(sx(0, 1), 5.0);
    EXPECT_EQ(sx(1, 0), 0.0);
    // 2.5 is close to neither 0 nor 5 and stays as it is, even though the point beside it was set
    // to 2.5000001, well within the tolerance.
    EXPECT_EQ(sx(1, 1), 2.5);
    // The y of the same corner was 1e-7, so cleaning is not limited to the x coordinate.
    EXPECT_EQ(surface->rows[0][1], 0.0);
    free_psurface(&surface);
}

// --------------------------------------------------------------- generator

TEST(Generator, KindsCopiesAndBadKind) {
    gco_string* string = create_string(-1);
    // Code 1200 takes a kind and the address of a holder of that kind, passed as void*. The
    // generator stores a copy of the object, so the string still belongs to the caller and is
    // freed at the end.
    gco_generator* generator = create_generator(1200, GCO_STRING, static_cast<void*>(&string));
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->gco_type, GCO_STRUCT_GENERATOR);
    EXPECT_EQ(generator->kind, GCO_STRING);
    ASSERT_NE(generator->object, nullptr);
    EXPECT_NE(generator->object, string);
    EXPECT_EQ(check_null_structure(GCO_STRUCT_GENERATOR, &generator), -1);

    gco_generator* copy = copy_generator(&generator);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind, GCO_STRING);
    EXPECT_NE(copy->object, generator->object);
    free_generator(&copy);

    gco_psurface* patch = create_psurface(-1);
    gco_generator* surface_generator = create_generator(1200, GCO_PSURFACE, static_cast<void*>(&patch));
    ASSERT_NE(surface_generator, nullptr);
    // The object is an untyped pointer, and kind alone says what it may be cast to. Here the kind
    // passed was GCO_PSURFACE.
    EXPECT_EQ(static_cast<gco_psurface*>(surface_generator->object)->ncols, 4);
    free_generator(&surface_generator);
    free_psurface(&patch);

    gco_generator* point = create_generator(-1);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->kind, GCO_POINT);
    EXPECT_EQ(static_cast<gco_point*>(point->object)->x, 0.0);
    free_generator(&point);

    // Kind 0 with a null object is a valid empty generator, and copying it gives another empty
    // one. A null object under a real kind is an error, as the hollow generator below shows.
    gco_generator* empty = create_generator(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->kind, 0);
    EXPECT_EQ(check_null_structure(GCO_STRUCT_GENERATOR, &empty), 0);
    copy = copy_generator(&empty);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->object, nullptr);
    free_generator(&copy);
    free_generator(&empty);

    gco_generator* bad = reinterpret_cast<gco_generator*>(1);
    // Kind 4 is not accepted by create_generator. The result is null here, and also for the
    // unknown code 1201, unlike create_psurface, which returns an empty object for an unknown
    // code.
    EXPECT_EQ(stderr_of([&] { bad = create_generator(1200, 4, static_cast<void*>(&string)); }),
              gco_report(2, "create_generator", bad_create));
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(stderr_of([&] { bad = create_generator(1201); }), gco_report(2, "create_generator", bad_create));
    EXPECT_EQ(bad, nullptr);

    // A kind whose holder holds nothing: reported by the copy and by the generator.
    gco_conic* no_conic = nullptr;
    gco_generator* hollow = nullptr;
    // The inner copy fails first and reports, then create_generator adds its own report, so the
    // expected text joins them in that order. The generator is still returned, with its kind set
    // and a null object, and must be freed.
    EXPECT_EQ(stderr_of([&] { hollow = create_generator(1200, GCO_CONIC, static_cast<void*>(&no_conic)); }),
              gco_report(1, "copy_conic", bad_object) + gco_report(1, "create_generator", bad_object));
    ASSERT_NE(hollow, nullptr);
    EXPECT_EQ(hollow->object, nullptr);
    // Copying the hollow generator gives a single report from copy_generator itself, and the
    // result is null rather than another hollow generator.
    EXPECT_EQ(stderr_of([&] { copy = copy_generator(&hollow); }), gco_report(1, "copy_generator", bad_object));
    EXPECT_EQ(copy, nullptr);
    free_generator(&hollow);

    gco_generator* nothing = nullptr;
    EXPECT_EQ(stderr_of([&] { copy_generator(&nothing); }), gco_report(1, "copy_generator", bad_object));
    EXPECT_EQ(stderr_of([&] { free_generator(&nothing); }), gco_report(1, "free_generator", bad_object));
    free_generator(&generator);
    free_string(&string);
}

// -------------------------------------------------- tcylinder, srevolution

TEST(Tcylinder, DefaultCopyAndCache) {
    gco_tcylinder* cylinder = create_tcylinder(-1);
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->gco_type, GCO_TCYLINDER);
    EXPECT_EQ(cylinder->low_bound, 0.0);
    EXPECT_EQ(cylinder->high_bound, 1.0);
    ASSERT_NE(cylinder->directrix, nullptr);
    ASSERT_NE(cylinder->generator, nullptr);
    EXPECT_EQ(cylinder->directrix->kind, GCO_STRING);
    // The default directrix is a straight line from the origin to (0, 0, 1), stored as two points
    // of three doubles.
    auto axis = static_cast<gco_string*>(cylinder->directrix->object);
    EXPECT_EQ(std::vector<double>(axis->sections[0].points, axis->sections[0].points + 6),
              (std::vector<double>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(cylinder->generator->kind, GCO_CONIC);
    EXPECT_EQ(static_cast<gco_conic*>(cylinder->generator->object)->type, 'a');
    EXPECT_EQ(check_null_structure(GCO_TCYLINDER, &cylinder), -1);

    // A hand-made evaluation cache. It belongs to the cylinder, whose free must release both the
    // cache and its array, and a copy must start without one, since a shared cache would be freed
    // twice.
    cylinder->cache = static_cast<tcyl_eval_cache*>(gco_calloc(1, sizeof(tcyl_eval_cache)));
    cylinder->cache->first = static_cast<double*>(gco_calloc(3, sizeof(double)));
    // Moved away from the default 0, so the check on the copy can tell a copied bound from a
    // default one.
    cylinder->low_bound = -2;
    gco_tcylinder* copy = copy_tcylinder(&cylinder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->low_bound, -2.0);
    EXPECT_EQ(copy->cache, nullptr);
    EXPECT_NE(copy->directrix, cylinder->directrix);
    EXPECT_NE(copy->generator->object, cylinder->generator->object);
    free_tcylinder(&copy);
    free_tcylinder(&cylinder);
    EXPECT_EQ(cylinder, nullptr);

    gco_tcylinder* empty = create_tcylinder(0);
    ASSERT_NE(empty, nullptr);
    // Even the empty cylinder has its upper bound set to 1; only the directrix and the generator
    // are missing.
    EXPECT_EQ(empty->high_bound, 1.0);
    EXPECT_EQ(check_null_structure(GCO_TCYLINDER, &empty), 0);
    copy = copy_tcylinder(&empty);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->directrix, nullptr);
    free_tcylinder(&copy);
    free_tcylinder(&empty);
}

TEST(Tcylinder, FullCodeAndBadKind) {
    gco_string* line = create_string(-1);
    gco_conic* circle = create_conic(-1);
    // The arguments of code 1100 are the two bounds, then a kind and a holder address for the
    // directrix, then the same pair for the generator. Both objects are copied, so line and circle
    // stay with the caller.
    gco_tcylinder* cylinder =
        create_tcylinder(1100, 0.5, 2.0, GCO_STRING, static_cast<void*>(&line), GCO_CONIC, static_cast<void*>(&circle));
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->low_bound, 0.5);
    EXPECT_EQ(cylinder->high_bound, 2.0);
    EXPECT_EQ(cylinder->directrix->kind, GCO_STRING);
    EXPECT_NE(cylinder->directrix->object, line);
    EXPECT_EQ(cylinder->generator->kind, GCO_CONIC);
    free_tcylinder(&cylinder);

    gco_tcylinder* bad = nullptr;
    // Kind 9 is refused for the generator after the directrix has been built. The half-made
    // cylinder is returned with a null generator, so a caller cannot take a non-null result as
    // success and still has to free it.
    EXPECT_EQ(stderr_of([&] {
                  bad = create_tcylinder(1100, 0.5, 2.0, GCO_STRING, static_cast<void*>(&line), 9,
                                         static_cast<void*>(&circle));
              }),
              gco_report(2, "create_tcylinder", bad_create));
    ASSERT_NE(bad, nullptr);
    EXPECT_NE(bad->directrix, nullptr);
    EXPECT_EQ(bad->generator, nullptr);
    free_tcylinder(&bad);
    EXPECT_EQ(stderr_of([&] { bad = create_tcylinder(1101); }), gco_report(2, "create_tcylinder", bad_create));
    free_tcylinder(&bad);
    free_string(&line);
    free_conic(&circle);
}

TEST(Srevolution, DefaultFullCopyAndCache) {
    gco_srevolution* surface = create_srevolution(-1);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->gco_type, GCO_SREVOLUTION);
    ASSERT_NE(surface->axis, nullptr);
    // The default axis runs from the origin along y to (0, 1, 0).
    EXPECT_EQ(std::vector<double>(surface->axis->sections[0].points, surface->axis->sections[0].points + 6),
              (std::vector<double>{0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(surface->start_angle, 0.0);
    // The default sweep is a full turn, 2 * pi in radians.
    EXPECT_EQ(surface->end_angle, 6.283185307179586);
    ASSERT_NE(surface->generator, nullptr);
    EXPECT_EQ(surface->generator->kind, GCO_STRING);

    surface->cache = static_cast<srev_eval_cache*>(gco_calloc(1, sizeof(srev_eval_cache)));
    surface->cache->count = 3;
    surface->cache->buffer = static_cast<double*>(gco_calloc(4, sizeof(double)));
    // Room for three conics, of which only the first and the last are made. The free has to use
    // count and skip the empty middle slot, or the third conic would leak.
    surface->cache->conics = static_cast<gco_conic**>(gco_calloc(3, sizeof(gco_conic*)));
    surface->cache->conics[0] = create_conic(-1);
    surface->cache->conics[2] = create_conic(-1);

    // Code 1300 takes the addresses of existing axis and generator holders. Both are copied, so
    // surface and full can be freed in any order.
    gco_srevolution* full = create_srevolution(1300, 0.5, 1.5, &surface->axis, &surface->generator);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->start_angle, 0.5);
    EXPECT_EQ(full->end_angle, 1.5);
    EXPECT_NE(full->axis, surface->axis);
    EXPECT_NE(full->generator->object, surface->generator->object);

    gco_srevolution* copy = copy_srevolution(&surface);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->cache, nullptr);
    EXPECT_EQ(copy->end_angle, 6.283185307179586);
    free_srevolution(&copy);
    free_srevolution(&full);
    free_srevolution(&surface);   // frees the cache and its conics

    gco_srevolution* empty = create_srevolution(0);
    EXPECT_EQ(check_null_structure(GCO_SREVOLUTION, &empty), 0);
    copy = copy_srevolution(&empty);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->axis, nullptr);
    free_srevolution(&copy);
    free_srevolution(&empty);
    EXPECT_EQ(stderr_of([&] { empty = create_srevolution(5); }), gco_report(2, "create_srevolution", bad_create));
    free_srevolution(&empty);
}

TEST(Rsurface, DefaultFullAndCopy) {
    gco_rsurface* surface = create_rsurface(-1);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->gco_type, GCO_RSURFACE);
    ASSERT_NE(surface->string, nullptr);
    EXPECT_EQ(surface->string->sections[0].num_points, 4);
    ASSERT_NE(surface->curves, nullptr);
    // The second boundary curve runs from (0, 1, 0) to (1, 1, 0). The object is cast to a string
    // without looking at its kind, which holds for the default surface.
    auto curve2 = static_cast<gco_string*>(surface->curves[1]->object);
    EXPECT_EQ(std::vector<double>(curve2->sections[0].points, curve2->sections[0].points + 6),
              (std::vector<double>{0, 1, 0, 1, 1, 0}));
    EXPECT_EQ(check_null_structure(GCO_RSURFACE, &surface), -1);

    // The order for code 1400 is jdir, pform, start and end in v, the string and then the two
    // curves. All three objects are copied, so the default surface remains their owner and is
    // freed separately.
    gco_rsurface* full =
        create_rsurface(1400, 1, 1, 0.25, 0.75, &surface->string, &surface->curves[0], &surface->curves[1]);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->jdir, 1);
    EXPECT_EQ(full->pform, 1);
    EXPECT_EQ(full->Vstart, 0.25);
    EXPECT_EQ(full->Vend, 0.75);
    EXPECT_NE(full->string, surface->string);
    EXPECT_NE(full->curves[0]->object, surface->curves[0]->object);

    // Copied from full and not from the default, so the checks see the values passed above.
    gco_rsurface* copy = copy_rsurface(&full);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->jdir, 1);
    EXPECT_EQ(copy->Vend, 0.75);
    EXPECT_EQ(copy->string->sections[0].num_points, 4);
    free_rsurface(&copy);

    gco_rsurface* empty = create_rsurface(0);
    EXPECT_EQ(check_null_structure(GCO_RSURFACE, &empty), 0);
    // An empty surface has no curves array at all, so the copy must test the array itself before
    // it looks at its two entries.
    copy = copy_rsurface(&empty);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->curves, nullptr);
    free_rsurface(&copy);
    EXPECT_EQ(stderr_of([&] { copy = create_rsurface(1401); }), gco_report(2, "create_rsurface", bad_create));
    free_rsurface(&copy);
    gco_rsurface* nothing = nullptr;
    EXPECT_EQ(stderr_of([&] { free_rsurface(&nothing); }), gco_report(1, "free_rsurface", bad_object));
    free_rsurface(&empty);
    free_rsurface(&full);
    free_rsurface(&surface);
}

// ------------------------------------------------------------------- plane

TEST(Plane, DirectionsAreRepairedFromTheNormal) {
    // A zero vector stands for a missing direction. With normal n, a missing u is v x n: (0, 1, 0)
    // x (0, 0, 1) = (1, 0, 0). A missing v is n x u: (0, 0, 1) x (0, 1, 0) = (-1, 0, 0). With both
    // missing, u is the x axis, or the y axis when the normal lies along x. Given vectors are
    // scaled to unit length.
    struct Case {
        const char* name;
        std::vector<double> normal, uvec, vvec, expected_u, expected_v;
    } cases[] = {
        {"both good", {0, 0, 1}, {2, 0, 0}, {0, 3, 0}, {1, 0, 0}, {0, 1, 0}},
        {"u missing", {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        {"v missing", {0, 0, 1}, {0, 2, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
        {"both missing", {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"both missing, normal along x", {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    const double org[3] = {1, 2, 3};
    for (const auto& c : cases) {
        gco_plane* plane = create_plane(2500, c.normal[0], c.normal[1], c.normal[2], 4.0, org, c.uvec.data(),
                                        c.vvec.data());
        ASSERT_NE(plane, nullptr) << c.name;
        EXPECT_EQ(plane->gco_type, GCO_PLANE);
        expect_vec3(plane->uvec, c.expected_u, std::string(c.name) + " uvec");
        expect_vec3(plane->vvec, c.expected_v, std::string(c.name) + " vvec");
        // d is stored as passed and not derived from the origin: for the normal (0, 0, 1) the dot
        // product with org would be 3, not 4.
        EXPECT_EQ(plane->d, 4.0);
        EXPECT_EQ(vec3(plane->org), vec3(org));
        // free_plain_object needs the address of a void* holder, so the pointer is first put in
        // one. Only that holder is set to null; plane keeps the old address and must not be used
        // afterwards.
        void* object = plane;
        free_plain_object(&object);
        EXPECT_EQ(object, nullptr);
    }
}

TEST(Plane, DefaultBadCodeAndFailure) {
    // Codes 0 and -1 give the same plane, with normal z and directions x and y. There is no empty
    // plane.
    for (int code : {0, -1}) {
        gco_plane* plane = create_plane(code);
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(plane->c, 1.0);
        EXPECT_EQ(vec3(plane->uvec), (std::vector<double>{1, 0, 0}));
        EXPECT_EQ(vec3(plane->vvec), (std::vector<double>{0, 1, 0}));
        void* object = plane;
        free_plain_object(&object);
    }
    gco_plane* plane = nullptr;
    // An unknown code is reported but still gives the default plane, which has to be freed.
    EXPECT_EQ(stderr_of([&] { plane = create_plane(-2); }), gco_report(2, "create_plane", bad_create));
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->c, 1.0);
    void* object = plane;
    free_plain_object(&object);

    const double zero[3] = {0, 0, 0};
    // Missing directions can be rebuilt from the normal, but a zero normal leaves nothing to build
    // from, so the call reports and returns null.
    EXPECT_EQ(stderr_of([&] { plane = create_plane(2500, 0.0, 0.0, 0.0, 0.0, zero, zero, zero); }),
              gco_report(2, "create_plane", bad_create));
    EXPECT_EQ(plane, nullptr);
    // A null pointer is not the same as a zero vector: a zero u is repaired from the normal, while
    // a null u is reported with number 7 and gives no plane.
    EXPECT_EQ(stderr_of([&] {
                  plane = create_plane(2500, 0.0, 0.0, 1.0, 0.0, zero, static_cast<const double*>(nullptr), zero);
              }),
              gco_report(7, "create_plane", null_pointer));
    EXPECT_EQ(plane, nullptr);
}

TEST(Plane, CopyAndEmptyHolders) {
    const double org[3] = {1, 2, 3}, u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
    gco_plane* plane = create_plane(2500, 1.0, 0.0, 0.0, 1.0, org, u, v);
    gco_plane* copy = copy_plane(&plane);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, plane);
    EXPECT_EQ(copy->a, 1.0);
    EXPECT_EQ(vec3(copy->uvec), vec3(u));
    gco_plane* nothing = nullptr;
    EXPECT_EQ(stderr_of([&] { copy_plane(&nothing); }), gco_report(1, "copy_plane", bad_object));
    void* empty = nullptr;
    // An empty holder and a null holder address are both accepted here, in contrast to the typed
    // free functions, which report bad_object.
    free_plain_object(&empty);
    free_plain_object(nullptr);
    void* object = plane;
    free_plain_object(&object);
    object = copy;
    free_plain_object(&object);
}

// ------------------------------------------------------- analytic surfaces

TEST(AnalyticSurfaces, FullCodesMakeTheFrameOrthonormal) {
    const double centre[3] = {1, 2, 3};
    const double v[3] = {0, 0, 2}, r[3] = {1, 0, 1};
    // The centre vector leads for cylinder and cone. v = (0, 0, 2) becomes (0, 0, 1), then the
    // part of r = (1, 0, 1) along it is removed, which leaves (1, 0, 0). The reference axis comes
    // before the centre vector in the arguments.
    gco_cylinder* cylinder = create_cylinder(3000, 2.0, centre, r, v);
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->radius, 2.0);
    expect_vec3(cylinder->centre_vector, {0, 0, 1}, "cylinder centre vector");
    expect_vec3(cylinder->reference_axis, {1, 0, 0}, "cylinder reference axis");
    EXPECT_EQ(vec3(cylinder->centre_point), vec3(centre));

    gco_cone* cone = create_cone(3100, 2.0, 0.5, centre, r, v);
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->cone_angle, 0.5);
    expect_vec3(cone->reference_axis, {1, 0, 0}, "cone reference axis");

    const double sr[3] = {2, 0, 0}, sv[3] = {1, 0, 1};
    // For sphere and torus the reference axis leads instead: sr becomes (1, 0, 0), and sv = (1, 0,
    // 1) loses its x part to give (0, 0, 1). Were sv kept and only scaled, the centre vector would
    // have equal x and z.
    gco_sphere* sphere = create_sphere(3200, 3.0, centre, sr, sv);
    ASSERT_NE(sphere, nullptr);
    expect_vec3(sphere->reference_axis, {1, 0, 0}, "sphere reference axis");
    expect_vec3(sphere->centre_vector, {0, 0, 1}, "sphere centre vector");

    gco_torus* torus = create_torus(3300, 5.0, 1.0, centre, sr, sv);
    ASSERT_NE(torus, nullptr);
    EXPECT_EQ(torus->major_radius, 5.0);
    EXPECT_EQ(torus->minor_radius, 1.0);
    expect_vec3(torus->centre_vector, {0, 0, 1}, "torus centre vector");

    free_cylinder(&cylinder);
    free_cone(&cone);
    free_sphere(&sphere);
    free_torus(&torus);
    EXPECT_EQ(cylinder, nullptr);
    EXPECT_EQ(torus, nullptr);
}

TEST(AnalyticSurfaces, ParallelOrZeroVectorsGiveNullSilently) {
    const double centre[3] = {0, 0, 0}, a[3] = {0, 0, 1}, b[3] = {0, 0, 3}, zero[3] = {0, 0, 0};
    // Each maker casts its result to void* so that four different types fit one loop. The vectors
    // are either parallel, (0, 0, 1) and (0, 0, 3), or one of them is zero; in both cases no
    // perpendicular frame exists.
    std::function<void*()> makers[] = {
        [&] { return static_cast<void*>(create_cylinder(3000, 1.0, centre, a, b)); },
        [&] { return static_cast<void*>(create_cone(3100, 1.0, 0.3, centre, zero, b)); },
        [&] { return static_cast<void*>(create_sphere(3200, 1.0, centre, a, b)); },
        [&] { return static_cast<void*>(create_torus(3300, 1.0, 0.2, centre, zero, a)); },
    };
    for (auto& make : makers) {
        void* object = reinterpret_cast<void*>(1);
        // Nothing is printed for such vectors, so the null result is the only sign of failure and
        // callers have to test for it.
        EXPECT_EQ(stderr_of([&] { object = make(); }), "");
        EXPECT_EQ(object, nullptr);
    }
}

TEST(AnalyticSurfaces, DefaultsAndCodesWithoutVectors) {
    gco_cone* cone = create_cone(-1);
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->radius, 1.0);
    // The default cone angle is pi / 4, in radians.
    EXPECT_EQ(cone->cone_angle, 0.7853981633974483);
    EXPECT_EQ(vec3(cone->centre_vector), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(vec3(cone->reference_axis), (std::vector<double>{1, 0, 0}));
    gco_torus* torus = create_torus(-1);
    ASSERT_NE(torus, nullptr);
    EXPECT_EQ(torus->major_radius, 1.0);
    EXPECT_EQ(torus->minor_radius, 0.1);

    const double centre[3] = {4, 5, 6};
    // Codes 3002, 3102, 3202 and 3302 take the sizes and a centre but no vectors. The frame is
    // then the default one, with centre vector z and reference axis x.
    gco_cylinder* cylinder = create_cylinder(3002, 2.5, centre);
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->radius, 2.5);
    EXPECT_EQ(vec3(cylinder->centre_point), vec3(centre));
    EXPECT_EQ(vec3(cylinder->centre_vector), (std::vector<double>{0, 0, 1}));
    gco_sphere* sphere = create_sphere(3202, 7.0, centre);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->radius, 7.0);
    EXPECT_EQ(vec3(sphere->reference_axis), (std::vector<double>{1, 0, 0}));
    gco_torus* placed = create_torus(3302, 3.0, 0.5, centre);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->minor_radius, 0.5);
    gco_cone* placed_cone = create_cone(3102, 3.0, 0.25, centre);
    ASSERT_NE(placed_cone, nullptr);
    EXPECT_EQ(placed_cone->cone_angle, 0.25);
    EXPECT_EQ(placed_cone->centre_point[2], 6.0);

    gco_sphere* bad = nullptr;
    // An unknown code gives back an object whose type is set but whose radius is 0, so it is not a
    // usable default sphere. It still has to be freed.
    EXPECT_EQ(stderr_of([&] { bad = create_sphere(3201); }), gco_report(2, "create_sphere", bad_create));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->gco_type, GCO_SPHERE);
    EXPECT_EQ(bad->radius, 0.0);
    EXPECT_EQ(stderr_of([&] {
                  EXPECT_EQ(create_cylinder(3002, 1.0, static_cast<const double*>(nullptr)), nullptr);
              }),
              gco_report(7, "create_cylinder", null_pointer));
    // Plain std::free takes any pointer, so one loop releases all the types. This works only as
    // long as each object is a single block that owns no other memory.
    for (void* p : {static_cast<void*>(cone), static_cast<void*>(torus), static_cast<void*>(cylinder),
                    static_cast<void*>(sphere), static_cast<void*>(placed), static_cast<void*>(placed_cone),
                    static_cast<void*>(bad)})
        std::free(p);
}

TEST(AnalyticSurfaces, CopiesAndEmptyHolders) {
    const double centre[3] = {1, 1, 1}, r[3] = {0, 1, 0}, v[3] = {1, 0, 0};
    gco_torus* torus = create_torus(3300, 4.0, 0.5, centre, r, v);
    gco_torus* copy = copy_torus(&torus);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, torus);
    EXPECT_EQ(copy->minor_radius, 0.5);
    expect_vec3(copy->reference_axis, {0, 1, 0}, "torus copy reference axis");
    free_torus(&copy);
    free_torus(&torus);

    gco_cylinder* no_cylinder = nullptr;
    gco_cone* no_cone = nullptr;
    gco_sphere* no_sphere = nullptr;
    EXPECT_EQ(stderr_of([&] { copy_cylinder(&no_cylinder); }), gco_report(1, "copy_cylinder", bad_object));
    EXPECT_EQ(stderr_of([&] { copy_cone(&no_cone); }), gco_report(1, "copy_cone", bad_object));
    EXPECT_EQ(stderr_of([&] { copy_sphere(&no_sphere); }), gco_report(1, "copy_sphere", bad_object));
    // free_torus set torus to null above, so it serves as the empty holder here.
    EXPECT_EQ(stderr_of([&] { copy_torus(&torus); }), gco_report(1, "copy_torus", bad_object));
    EXPECT_EQ(stderr_of([&] { free_cylinder(&no_cylinder); }), gco_report(1, "free_cylinder", bad_object));
    EXPECT_EQ(stderr_of([&] { free_cone(&no_cone); }), gco_report(1, "free_cone", bad_object));
    EXPECT_EQ(stderr_of([&] { free_sphere(&no_sphere); }), gco_report(1, "free_sphere", bad_object));
    // A null holder address is reported in the same way as a holder that contains null.
    EXPECT_EQ(stderr_of([&] { free_torus(nullptr); }), gco_report(1, "free_torus", bad_object));
}

// ------------------------------------------------------- out of memory

TEST(SurfaceObjects, EachFailedAllocationLeavesNothingBehind) {
    std::vector<double> points = net(3, 2);
    const double knots[4] = {0, 0, 1, 1};
    const double centre[3] = {0, 0, 0}, r[3] = {1, 0, 0}, v[3] = {0, 0, 1};
    // The sources for the copy cases are built before any failure is switched on, so only the
    // allocations made by the copy itself are counted.
    gco_tcylinder* source_tcyl = create_tcylinder(-1);
    gco_srevolution* source_srev = create_srevolution(-1);
    gco_rsurface* source_rsurf = create_rsurface(-1);
    // release receives the pointer by value and puts it in a local variable, because the free
    // functions want the address of a typed holder.
    struct Case {
        const char* name;
        std::function<void*()> make;
        std::function<void(void*)> release;
    } cases[] = {
        {"psurface 802",
         [&] {
             return static_cast<void*>(
                 create_psurface(802, 2, 1, 3, 2, points.data(), 0.0, knots, knots, centre, 0, 0, 0, 0, 0, 0, 0));
         },
         [](void* p) { auto o = static_cast<gco_psurface*>(p); free_psurface(&o); }},
        {"tcylinder copy", [&] { return static_cast<void*>(copy_tcylinder(&source_tcyl)); },
         [](void* p) { auto o = static_cast<gco_tcylinder*>(p); free_tcylinder(&o); }},
        {"srevolution copy", [&] { return static_cast<void*>(copy_srevolution(&source_srev)); },
         [](void* p) { auto o = static_cast<gco_srevolution*>(p); free_srevolution(&o); }},
        {"rsurface copy", [&] { return static_cast<void*>(copy_rsurface(&source_rsurf)); },
         [](void* p) { auto o = static_cast<gco_rsurface*>(p); free_rsurface(&o); }},
        {"plane", [&] { return static_cast<void*>(create_plane(2500, 0.0, 0.0, 1.0, 0.0, centre, r, r)); },
         [](void* p) { free_plain_object(&p); }},
        {"cylinder", [&] { return static_cast<void*>(create_cylinder(3000, 1.0, centre, r, v)); },
         [](void* p) { auto o = static_cast<gco_cylinder*>(p); free_cylinder(&o); }},
    };
    for (auto& c : cases) {
        // Each round lets a later allocation fail, starting with number 0, until a round gets
        // through without reaching its failure. That round must give an object and ends the loop.
        // The limit of 40 has to stay above the number of allocations in every case, or the
        // successful round is never reached.
        for (int fail_at = 0; fail_at < 40; ++fail_at) {
            void* object = nullptr;
            bool failed = false;
            std::string out = stderr_of([&] {
                // The failure object lives only inside the lambda, so failed() must be read before
                // it goes out of scope. The checks and the release below run after it has gone.
                AllocationFailure failure(fail_at);
                object = c.make();
                failed = failure.failed();
            });
            if (!failed) {
                EXPECT_NE(object, nullptr) << c.name;
                c.release(object);
                break;
            }
            // A creator that runs out of memory must return null and not a partly filled object.
            // Whatever it had already built would then be unreachable, so it has to free those
            // parts itself.
            EXPECT_EQ(object, nullptr) << c.name << " at " << fail_at;
            // The text is searched rather than compared, because an outer function may add its own
            // report to that of the inner one, as create_generator does for a failed copy.
            EXPECT_NE(out.find(no_memory), std::string::npos) << c.name << " at " << fail_at;
        }
    }
    free_tcylinder(&source_tcyl);
    free_srevolution(&source_srev);
    free_rsurface(&source_rsurf);
}
