// Point, conic, string, composite curve and fillet point objects.
#include "gco/objects/curves.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gco/gco_error.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"

namespace {

// Goes with report code 3, which modify_string gives for an unknown command or a bad count.
const std::string bad_modify = "BAD ARGUMENT SENT TO MODIFYLIB";

// Points lie packed as x, y, z, so a section of 2 points gives 6 numbers. The section index has to
// be valid, as it is not checked.
std::vector<double> section_points(const gco_string* string, int section) {
    const gco_string_section& s = string->sections[section];
    return std::vector<double>(s.points, s.points + 3 * s.num_points);
}

}   // namespace

// ------------------------------------------------------------------- point

TEST(Point, CreationCodes) {
    // Code 100 takes three numbers and code 101 a pointer to three. Codes 0 and -1 both give the
    // origin, and so does an unknown code, which is reported as well.
    const double xyz[3] = {4, 5, 6};
    struct Case {
        const char* name;
        std::function<gco_point*()> create;
        double x, y, z;
        std::string report;
    } cases[] = {
        {"empty", [] { return create_point(0); }, 0, 0, 0, ""},
        {"default", [] { return create_point(-1); }, 0, 0, 0, ""},
        {"values", [] { return create_point(100, 1.5, -2.0, 3.25); }, 1.5, -2.0, 3.25, ""},
        {"pointer", [&] { return create_point(101, xyz); }, 4, 5, 6, ""},
        {"bad code", [] { return create_point(102); }, 0, 0, 0, gco_report(2, "create_point", bad_create)},
    };
    for (auto& c : cases) {
        gco_point* point = nullptr;
        EXPECT_EQ(stderr_of([&] { point = c.create(); }), c.report) << c.name;
        ASSERT_NE(point, nullptr) << c.name;
        EXPECT_EQ(point->gco_type, GCO_POINT);
        EXPECT_EQ(point->x, c.x) << c.name;
        EXPECT_EQ(point->y, c.y) << c.name;
        EXPECT_EQ(point->z, c.z) << c.name;
        free_point(&point);
        EXPECT_EQ(point, nullptr);
    }
}

TEST(Point, NullPointerAndHolderChecks) {
    gco_point* point = nullptr;
    // A null source under a valid code gives null, not a point at the origin as an unknown code
    // does.
    EXPECT_EQ(stderr_of([&] { point = create_point(101, static_cast<const double*>(nullptr)); }),
              gco_report(7, "create_point", null_pointer));
    EXPECT_EQ(point, nullptr);
    // The holder still contains null from the failed creation above, and the checks down to
    // free_point depend on that. A holder of null and a missing holder are reported alike, with
    // code 1.
    EXPECT_EQ(stderr_of([&] { point = kw_copy_point(&point); }), gco_report(1, "kw_copy_point", bad_object));
    EXPECT_EQ(stderr_of([] { kw_copy_point(nullptr); }), gco_report(1, "kw_copy_point", bad_object));
    EXPECT_EQ(stderr_of([&] { free_point(&point); }), gco_report(1, "free_point", bad_object));
    EXPECT_EQ(stderr_of([] { free_point(nullptr); }), gco_report(1, "free_point", bad_object));
}

TEST(Point, CopyIsIndependent) {
    gco_point* point = create_point(100, 1.0, 2.0, 3.0);
    gco_point* copy = kw_copy_point(&point);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, point);
    // The source changes after the copy was made, so a copy that shared its data would now show 9.
    point->x = 9;
    EXPECT_EQ(copy->x, 1.0);
    EXPECT_EQ(copy->z, 3.0);
    free_point(&point);
    free_point(&copy);
}

// ------------------------------------------------------------------- conic

TEST(Conic, EmptyAndDefault) {
    // An empty conic has type 0 and zero sizes, but its orientation is already the identity, not
    // zeros.
    gco_conic* empty = create_conic(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->gco_type, GCO_CONIC);
    EXPECT_EQ(empty->type, 0);
    EXPECT_EQ(empty->hmajor, 0.0);
    // Reads the 3 by 3 array as nine consecutive numbers, row by row, the layout that orient
    // arguments use as well.
    for (int i = 0; i < 9; ++i) EXPECT_EQ((&empty->orient[0][0])[i], identity[i]);
    // The check gives 0 for an empty object and -1 for one with content; the default circle below
    // is the second case.
    EXPECT_EQ(check_null_structure(GCO_CONIC, &empty), 0);

    // The default is a full circle of radius 1 around the origin, with an end angle of 2 pi in
    // radians.
    gco_conic* circle = create_conic(-1);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->type, 'a');
    EXPECT_EQ(circle->hmajor, 1.0);
    EXPECT_EQ(circle->start_angle, 0.0);
    EXPECT_EQ(circle->end_angle, 6.283185307179586);
    EXPECT_EQ(circle->vertex.x, 0.0);
    EXPECT_EQ(check_null_structure(GCO_CONIC, &circle), -1);
    free_conic(&empty);
    free_conic(&circle);
}

// The code picks the type letter and which numbers are taken. Code 200 has neither theta nor
// hminor and code 208 has no hminor; a value that is not passed is stored as 0, which is why those
// rows list 0.
TEST(Conic, FullCodesFillTheFields) {
    const double vertex[3] = {1, 2, 3};
    struct Case {
        int code;
        char type;
        double theta, hmajor, hminor, start, end;
    } cases[] = {
        {200, 'a', 0, 5, 0, 0.5, 1.5},
        {204, 'e', 0.25, 5, 2, 0.5, 1.5},
        {206, 'h', 0.25, 5, 2, -1, 1},
        {208, 'p', 0.25, 5, 0, -2, 2},
    };
    for (const auto& c : cases) {
        gco_conic* conic = nullptr;
        // The argument list has to fit the code, so 200 and 208 have their own calls, while 204
        // and 206 share the full list.
        switch (c.code) {
            case 200: conic = create_conic(200, vertex, c.hmajor, c.start, c.end, identity); break;
            case 208: conic = create_conic(208, vertex, c.theta, c.hmajor, c.start, c.end, identity); break;
            default: conic = create_conic(c.code, vertex, c.theta, c.hmajor, c.hminor, c.start, c.end, identity);
        }
        ASSERT_NE(conic, nullptr) << c.code;
        EXPECT_EQ(conic->type, c.type);
        EXPECT_EQ(conic->vertex.x, 1.0);
        EXPECT_EQ(conic->vertex.z, 3.0);
        EXPECT_EQ(conic->theta, c.theta);
        EXPECT_EQ(conic->hmajor, c.hmajor);
        EXPECT_EQ(conic->hminor, c.hminor);
        EXPECT_EQ(conic->start_angle, c.start);
        EXPECT_EQ(conic->end_angle, c.end);
        free_conic(&conic);
    }
}

TEST(Conic, FrameIsRebuiltFromTheFirstAndThirdColumns) {
    const double vertex[3] = {0, 0, 0};
    // Columns x = (1, 0, 0), y = (7, 7, 7) (ignored), z = (0, 0, 2).
    const double orient[9] = {1, 7, 0, 0, 7, 0, 0, 7, 2};
    gco_conic* conic = create_conic(200, vertex, 1.0, 0.0, 1.0, orient);
    ASSERT_NE(conic, nullptr);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR((&conic->orient[0][0])[i], identity[i], 1e-15) << i;
    free_conic(&conic);
}

TEST(Conic, TinyOrientValuesAreStoredAsZero) {
    const double vertex[3] = {0, 0, 0};
    // The tiny value is in the second row and first column, so it is part of the x axis. That axis
    // still has length 1 in double precision, so scaling alone would leave the value in place.
    const double orient[9] = {1, 0, 0, 1e-16, 1, 0, 0, 0, 1};
    gco_conic* conic = create_conic(200, vertex, 1.0, 0.0, 1.0, orient);
    ASSERT_NE(conic, nullptr);
    EXPECT_EQ(conic->orient[1][0], 0.0);   // 1e-16 would survive the rebuild otherwise
    EXPECT_EQ(conic->orient[0][0], 1.0);
    free_conic(&conic);
}

// Two axes that are parallel, or one of zero length, cannot span a frame. Unlike a bad code or a
// null pointer, this gives null with no report, so callers have to test the result.
TEST(Conic, DegenerateFrameGivesNullWithoutMessage) {
    const double vertex[3] = {0, 0, 0};
    // By columns, x is (1, 0, 0) and z is (2, 0, 0), so their cross product is zero.
    const double parallel[9] = {1, 0, 2, 0, 1, 0, 0, 0, 0};   // x and z both along the x axis
    const double zero_x[9] = {0, 0, 0, 0, 1, 0, 0, 0, 1};
    for (const double* orient : {parallel, zero_x}) {
        gco_conic* conic = reinterpret_cast<gco_conic*>(1);
        EXPECT_EQ(stderr_of([&] { conic = create_conic(200, vertex, 1.0, 0.0, 1.0, orient); }), "");
        EXPECT_EQ(conic, nullptr);
    }
}

TEST(Conic, BadCodeAndNullPointers) {
    const double vertex[3] = {0, 0, 0};
    gco_conic* conic = reinterpret_cast<gco_conic*>(1);
    // An unknown code gives null here, whereas create_point returns a usable zero object for one.
    EXPECT_EQ(stderr_of([&] { conic = create_conic(201); }), gco_report(2, "create_conic", bad_create));
    EXPECT_EQ(conic, nullptr);
    EXPECT_EQ(stderr_of([&] {
                  conic = create_conic(200, vertex, 1.0, 0.0, 1.0, static_cast<const double*>(nullptr));
              }),
              gco_report(7, "create_conic", null_pointer));
    EXPECT_EQ(conic, nullptr);
}

// The copy is rebuilt from the fields that belong to the type letter, not duplicated byte for
// byte. An ellipse keeps theta and hminor, while an arc loses them.
TEST(Conic, CopyByTypeLetter) {
    const double vertex[3] = {1, 1, 1};
    gco_conic* ellipse = create_conic(204, vertex, 0.3, 4.0, 2.0, 0.0, 1.0, identity);
    gco_conic* copy = copy_conic(&ellipse);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, ellipse);
    EXPECT_EQ(copy->type, 'e');
    EXPECT_EQ(copy->theta, 0.3);
    EXPECT_EQ(copy->hminor, 2.0);
    free_conic(&copy);

    gco_conic* arc = create_conic(200, vertex, 4.0, 0.0, 1.0, identity);
    // Neither field belongs to type 'a'. Setting them by hand to 0.7 and 3.0 shows that the copy
    // resets them to 0 and keeps only values such as hmajor.
    arc->theta = 0.7;
    arc->hminor = 3.0;
    copy = copy_conic(&arc);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->theta, 0.0);
    EXPECT_EQ(copy->hminor, 0.0);
    EXPECT_EQ(copy->hmajor, 4.0);
    free_conic(&copy);

    // Type 0 is a valid source and copies to another empty conic, so it has to be told apart from
    // an unknown letter.
    gco_conic* empty = create_conic(0);
    copy = copy_conic(&empty);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, 0);
    free_conic(&copy);

    // A letter outside the known types cannot be copied: it is reported with code 4 and gives
    // null. The source is left in place and is freed at the end.
    arc->type = 'q';
    EXPECT_EQ(stderr_of([&] { copy = copy_conic(&arc); }), gco_report(4, "copy_conic", bad_copy));
    EXPECT_EQ(copy, nullptr);
    gco_conic* none = nullptr;
    EXPECT_EQ(stderr_of([&] { copy_conic(&none); }), gco_report(1, "copy_conic", bad_object));
    EXPECT_EQ(stderr_of([&] { free_conic(&none); }), gco_report(1, "free_conic", bad_object));
    free_conic(&ellipse);
    free_conic(&arc);
    free_conic(&empty);
}

// ------------------------------------------------------------------ string

TEST(String, SectionCommands) {
    const double nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The arguments form a list of commands, each followed by its own data, and 304 ends it. 302
    // takes two points as six numbers; 301 takes a count and a pointer. Each command adds one
    // section, in the order given.
    gco_string* string = create_string(302, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 301, 3, nine, 304);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(string->gco_type, GCO_STRING);
    ASSERT_EQ(string->num_sections, 2);
    EXPECT_EQ(string->sections[0].num_points, 2);
    EXPECT_EQ(string->sections[1].num_points, 3);
    EXPECT_EQ(section_points(string, 0), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(section_points(string, 1), std::vector<double>(nine, nine + 9));
    free_string(&string);
    EXPECT_EQ(string, nullptr);

    const double six[6] = {6, 5, 4, 3, 2, 1};
    // 300 takes a count and then the coordinates themselves, so 2 points need 6 numbers. 303 takes
    // just a pointer and reads two points from it.
    string = create_string(300, 2, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 303, six, 304);
    ASSERT_NE(string, nullptr);
    ASSERT_EQ(string->num_sections, 2);
    EXPECT_EQ(section_points(string, 0), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(section_points(string, 1), std::vector<double>(six, six + 6));
    free_string(&string);
}

TEST(String, EmptyDefaultAndUnknownCommand) {
    // Codes 0 and -1 stand alone and need no closing 304.
    gco_string* empty = create_string(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->num_sections, 0);
    EXPECT_EQ(empty->sections, nullptr);
    EXPECT_EQ(check_null_structure(GCO_STRING, &empty), 0);

    // The default is one section with two points, from the origin to (1, 1, 1).
    gco_string* standard = create_string(-1);
    ASSERT_NE(standard, nullptr);
    ASSERT_EQ(standard->num_sections, 1);
    EXPECT_EQ(section_points(standard, 0), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(check_null_structure(GCO_STRING, &standard), -1);

    // The unknown word 999 is skipped and the next argument read as a command.
    gco_string* skipped = nullptr;
    EXPECT_EQ(stderr_of([&] { skipped = create_string(999, 302, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 304); }),
              gco_report(2, "create_string", bad_create));
    ASSERT_NE(skipped, nullptr);
    EXPECT_EQ(skipped->num_sections, 1);
    free_string(&empty);
    free_string(&standard);
    free_string(&skipped);
}

// One bad section makes the whole string fail, in contrast to an unknown command, which is
// reported and skipped. In the last row a good section precedes the bad one, and the result is
// still null.
TEST(String, BadCountsAndNullPointsGiveNull) {
    struct Case {
        const char* name;
        std::function<gco_string*()> create;
        std::string report;
    } cases[] = {
        {"negative count 300", [] { return create_string(300, -1, 304); }, gco_report(2, "create_string", bad_create)},
        {"count past 16 bits", [] { return create_string(301, 40000, identity, 304); },
         gco_report(2, "create_string", bad_create)},
        {"null points 301", [] { return create_string(301, 3, static_cast<const double*>(nullptr), 304); },
         gco_report(7, "create_string", null_pointer)},
        {"null points 303", [] { return create_string(303, static_cast<const double*>(nullptr), 304); },
         gco_report(7, "create_string", null_pointer)},
        {"second section bad", [] { return create_string(302, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 301, -5, identity, 304); },
         gco_report(2, "create_string", bad_create)},
    };
    for (auto& c : cases) {
        gco_string* string = reinterpret_cast<gco_string*>(1);
        EXPECT_EQ(stderr_of([&] { string = c.create(); }), c.report) << c.name;
        EXPECT_EQ(string, nullptr) << c.name;
    }
}

// Command 1 appends a section from a count and a pointer, and command 61 replaces all sections
// with copies from another string. The object is changed in place, so the returned pointer is the
// one already held.
TEST(String, ModifyAppendsAndReplaces) {
    gco_string* string = create_string(-1);
    const double three[9] = {1, 1, 1, 2, 2, 2, 3, 3, 3};
    EXPECT_EQ(modify_string(&string, 1, 3, three), string);
    ASSERT_EQ(string->num_sections, 2);
    EXPECT_EQ(section_points(string, 1), std::vector<double>(three, three + 9));

    // The three failing calls that follow must leave the string untouched, so the count is still 2
    // after them.
    EXPECT_EQ(stderr_of([&] { modify_string(&string, 1, 2, static_cast<const double*>(nullptr)); }),
              gco_report(7, "modify_string", null_pointer));
    EXPECT_EQ(stderr_of([&] { modify_string(&string, 1, -2, three); }),
              gco_report(3, "modify_string", bad_modify));
    EXPECT_EQ(stderr_of([&] { modify_string(&string, 5); }), gco_report(3, "modify_string", bad_modify));
    EXPECT_EQ(string->num_sections, 2);

    // 303 reads two points, so only the first 6 of the 9 numbers are used, and the replaced
    // section is compared with those 6.
    gco_string* other = create_string(303, three, 304);
    modify_string(&string, 61, &other);
    ASSERT_EQ(string->num_sections, 1);
    EXPECT_EQ(section_points(string, 0), std::vector<double>(three, three + 6));
    // The replacement has its own points, so both strings can be freed separately at the end.
    EXPECT_NE(string->sections[0].points, other->sections[0].points);

    gco_string* none = nullptr;
    // The source is refused before the old section is given up: the string still has its one
    // section afterwards.
    EXPECT_EQ(stderr_of([&] { modify_string(&string, 61, &none); }), gco_report(1, "modify_string", bad_object));
    EXPECT_EQ(string->num_sections, 1);
    EXPECT_EQ(modify_string(&none, 1, 3, three), nullptr);
    free_string(&string);
    free_string(&other);
}

TEST(String, CopyIsDeep) {
    const double nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    gco_string* string = create_string(302, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 301, 3, nine, 304);
    // Adds a third section of one point, so the copy also has to cover sections appended after
    // creation.
    modify_string(&string, 1, 1, nine);
    gco_string* copy = copy_string(&string);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->num_sections, 3);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(section_points(copy, s), section_points(string, s)) << s;
        EXPECT_NE(copy->sections[s].points, string->sections[s].points);
    }
    free_string(&string);
    // Index 8 is the z of the third point in the second section. It is read after the source was
    // freed, so it has to come from the copy's own memory.
    EXPECT_EQ(copy->sections[1].points[8], 9.0);
    free_string(&copy);

    gco_string* empty = create_string(0);
    copy = copy_string(&empty);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->num_sections, 0);
    free_string(&copy);

    // A negative section count marks the object as bad, while a count of 0 copies to an empty
    // string.
    empty->num_sections = -1;
    EXPECT_EQ(stderr_of([&] { copy = copy_string(&empty); }), gco_report(1, "copy_string", bad_object));
    EXPECT_EQ(copy, nullptr);
    // Puts the count back to 0 so that the object is valid again when it is freed.
    empty->num_sections = 0;
    free_string(&empty);
    gco_string* none = nullptr;
    EXPECT_EQ(stderr_of([&] { copy_string(&none); }), gco_report(1, "copy_string", bad_object));
    EXPECT_EQ(stderr_of([&] { free_string(&none); }), gco_report(1, "free_string", bad_object));
}

// -------------------------------------------------------------- comp_crv

TEST(CompCrv, CreationCodes) {
    gco_comp_crv* empty = create_comp_crv(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->gco_type, GCO_COMP_CRV);
    EXPECT_EQ(empty->ncurves, 0);
    EXPECT_EQ(empty->curve_ids, nullptr);
    // An empty composite curve has a tolerance of -1, not 0, so the field cannot be mistaken for
    // one set to zero.
    EXPECT_EQ(empty->tolerance, -1.0);

    // Three parallel arrays: entry i of each describes the same curve. Here curve 7 has direction
    // -1 and continuity 1.
    const int32_t ids[2] = {4, 7}, dirs[2] = {1, -1}, cont[2] = {0, 1};
    gco_comp_crv* curve = create_comp_crv(3700, 2, ids, dirs, cont, 1, 0.01);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->ncurves, 2);
    EXPECT_EQ(curve->curve_ids[1], 7);
    EXPECT_EQ(curve->directions[1], -1);
    EXPECT_EQ(curve->continuity[1], 1);
    EXPECT_EQ(curve->closed, 1);
    EXPECT_EQ(curve->tolerance, 0.01);

    // Null arrays are accepted when the count is 0. The result differs from code 0, which leaves
    // curve_ids null.
    gco_comp_crv* none = create_comp_crv(3700, 0, static_cast<const int32_t*>(nullptr),
                                         static_cast<const int32_t*>(nullptr), static_cast<const int32_t*>(nullptr),
                                         0, 0.5);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->ncurves, 0);
    EXPECT_NE(none->curve_ids, nullptr);   // one unused entry

    // An unknown code still gives an object of the right type, which has to be freed like the
    // others.
    gco_comp_crv* bad = nullptr;
    EXPECT_EQ(stderr_of([&] { bad = create_comp_crv(3701); }), gco_report(2, "create_comp_crv", bad_create));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->gco_type, GCO_COMP_CRV);
    EXPECT_EQ(stderr_of([&] {
                  // With a count of 2 each array is needed; one missing array among good ones
                  // gives null.
                  EXPECT_EQ(create_comp_crv(3700, 2, ids, static_cast<const int32_t*>(nullptr), cont, 0, 0.0),
                            nullptr);
              }),
              gco_report(7, "create_comp_crv", null_pointer));

    gco_comp_crv* copy = copy_comp_crv(&curve);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->curve_ids, curve->curve_ids);
    EXPECT_EQ(copy->curve_ids[0], 4);
    EXPECT_EQ(copy->tolerance, 0.01);
    // Frees good, empty and wrongly created objects alike; each holder must be null afterwards.
    // The call after the loop depends on that.
    for (gco_comp_crv** c : {&empty, &curve, &none, &bad, &copy}) {
        free_comp_crv(c);
        EXPECT_EQ(*c, nullptr);
    }
    EXPECT_EQ(stderr_of([&] { free_comp_crv(&curve); }), "");   // an empty holder is left alone
}

// ----------------------------------------------------------- fillet point

TEST(FilletPoint, CreationCodes) {
    // The radius is kept both as a number and as text. The two are stored side by side, and 2.5 is
    // passed as an argument, not worked out from the text.
    fillet_point* point = create_fillet_point(2600, 2.5, "2.5mm", 0.25, 3, 0.75);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->radius, 2.5);
    ASSERT_NE(point->radius_expression, nullptr);
    EXPECT_STREQ(point->radius_expression, "2.5mm");
    EXPECT_EQ(point->lambda, 0.25);
    EXPECT_EQ(point->tangency_type, 3);
    EXPECT_EQ(point->tangency_value, 0.75);
    free_fillet_point(&point);
    EXPECT_EQ(point, nullptr);

    // Without a text the expression stays null, and freeing such a point has to cope with that.
    for (int code : {0, -1}) {
        point = create_fillet_point(code);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->radius, 0.0);
        EXPECT_EQ(point->radius_expression, nullptr);
        free_fillet_point(&point);
    }
    // An unknown code is reported but yields an object, so the caller still has one to free.
    EXPECT_EQ(stderr_of([&] { point = create_fillet_point(2601); }),
              gco_report(2, "create_fillet_point", bad_create));
    ASSERT_NE(point, nullptr);
    free_fillet_point(&point);
}

// ------------------------------------------------------- out of memory

// Every allocation of every create and copy of this family fails in turn: the
// result is null with the report of code 6 or a complete object, and nothing
// leaks (the sanitizer build checks).
TEST(CurveObjects, EachFailedAllocationIsReportedAndLeaksNothing) {
    const double nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const int32_t ids[2] = {1, 2};
    // Untyped pointers let one loop drive five kinds of object. Each release function casts back
    // to the real type and makes a local holder, because the free functions take the address of a
    // pointer.
    struct Case {
        const char* name;
        std::function<void*()> make;
        std::function<void(void*)> release;
    } cases[] = {
        {"point", [] { return static_cast<void*>(create_point(100, 1.0, 2.0, 3.0)); },
         [](void* p) { auto o = static_cast<gco_point*>(p); free_point(&o); }},
        {"conic", [] { return static_cast<void*>(create_conic(-1)); },
         [](void* p) { auto o = static_cast<gco_conic*>(p); free_conic(&o); }},
        {"string", [&] { return static_cast<void*>(create_string(301, 3, nine, 302, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 304)); },
         [](void* p) { auto o = static_cast<gco_string*>(p); free_string(&o); }},
        {"comp_crv", [&] { return static_cast<void*>(create_comp_crv(3700, 2, ids, ids, ids, 0, 0.0)); },
         [](void* p) { auto o = static_cast<gco_comp_crv*>(p); free_comp_crv(&o); }},
        {"fillet point", [] { return static_cast<void*>(create_fillet_point(2600, 1.0, "expr", 0.0, 0, 0.0)); },
         [](void* p) { auto o = static_cast<fillet_point*>(p); free_fillet_point(&o); }},
    };
    for (auto& c : cases) {
        // The failure point moves one allocation further each round. The first round without a
        // failure has a complete object, which is released before going on to the next kind.
        for (int fail_at = 0; fail_at < 20; ++fail_at) {
            void* object = nullptr;
            bool failed = false;
            std::string out = stderr_of([&] {
                AllocationFailure failure(fail_at);
                object = c.make();
                // Has to be read before the lambda ends, because the failure object is local to
                // it.
                failed = failure.failed();
            });
            if (!failed) {
                EXPECT_NE(object, nullptr) << c.name;
                c.release(object);
                break;
            }
            EXPECT_EQ(object, nullptr) << c.name << " at " << fail_at;
            EXPECT_NE(out.find(no_memory), std::string::npos) << c.name << " at " << fail_at;
        }
    }
}

TEST(CurveObjects, FailedCopyOfAStringLeaksNothing) {
    const double nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Three sections from three different commands, with 3, 2 and 1 points, so a copy can fail
    // after some sections are already done. The source is built before any failure is set up.
    gco_string* source = create_string(301, 3, nine, 302, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 300, 1, 5.0, 5.0, 5.0, 304);
    for (int fail_at = 0; fail_at < 20; ++fail_at) {
        gco_string* copy = nullptr;
        bool failed = false;
        std::string out = stderr_of([&] {
            AllocationFailure failure(fail_at);
            copy = copy_string(&source);
            failed = failure.failed();
        });
        if (!failed) {
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->num_sections, 3);
            free_string(&copy);
            break;
        }
        EXPECT_EQ(copy, nullptr) << fail_at;
        // A copy that runs out of memory is also reported as a bad object with code 1. The text is
        // searched, not compared, since other reports may stand beside it.
        EXPECT_NE(out.find(gco_report(1, "copy_string", bad_object)), std::string::npos) << fail_at;
    }
    // The source outlives all rounds: a failed copy must neither change it nor free it.
    free_string(&source);
}
