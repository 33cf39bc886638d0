// The type records of points, curves and surfaces in the GCO interchange
// file: the values each record writes and their order, in both forms; the
// embedded generator record; missing objects and arrays; the write status.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gcofile/gco_records.h"
#include "gcofile/gco_write_stream.h"
#include "gcofile/gco_record_test_support.h"

namespace {

using Doubles = std::vector<double>;
using Ints = std::vector<int64_t>;

// Control points (x, y, z, w) numbered so that their order shows: point i is
// (i, i + 0.25, i + 0.5, 1 + i / 8).
std::vector<double> numbered_control_points(int n) {
    // Two points give 0, 0.25, 0.5, 1, 1, 1.25, 1.5, 1.125. Each value is a small multiple of 1/8,
    // which a double holds exactly, so the tests can compare with == and need no tolerance.
    std::vector<double> p;
    for (int i = 0; i < n; ++i) {
        p.push_back(i);
        p.push_back(i + 0.25);
        p.push_back(i + 0.5);
        p.push_back(1.0 + i / 8.0);
    }
    return p;
}

// The curve keeps the caller's pointer and copies nothing, so the points must outlive it. All
// other fields start at zero or null; tests that need another kind overwrite type and add the
// fields that kind uses.
gco_pcurve bezier_pcurve(short degree, short npoints, double* points) {
    gco_pcurve c{};
    c.gco_type = 6;
    c.type = 'z';
    c.degree = degree;
    c.npoints = npoints;
    c.points = points;
    return c;
}

// The scalars and the orient entries all differ from each other, so two fields written in the
// wrong order cannot compare equal by chance.
gco_conic numbered_conic() {
    gco_conic c{};
    c.gco_type = 2;
    c.type = 'e';
    c.vertex = {1.5, 2.5, 3.5};
    c.theta = 0.125;
    c.hmajor = 4.0;
    c.hminor = 2.0;
    c.start_angle = -0.5;
    c.end_angle = 0.75;
    // Row and column both show in the number: r = 1, k = 2 gives 10 * 2 + 2 = 22. A record written
    // column by column would start 10, 20, 30 instead of 10, 11, 12.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) c.orient[r][k] = 10 * (r + 1) + k;   // row r, column k
    return c;
}

// The conic record of numbered_conic.
void expect_numbered_conic_record(GcoRecordValues& v) {
    // This 1 is the record version. It cannot be gco_type, which is 2 in numbered_conic and is not
    // written.
    EXPECT_EQ(v.i32(), 1);
    EXPECT_EQ(v.i32(), 'e');
    // The parentheses around the braced list are needed: the preprocessor would otherwise split
    // the macro's arguments at the commas inside the braces.
    EXPECT_EQ(v.f64s(3), (Doubles{1.5, 2.5, 3.5}));
    // In order: theta, hmajor, hminor, start_angle, end_angle.
    EXPECT_EQ(v.f64s(5), (Doubles{0.125, 4.0, 2.0, -0.5, 0.75}));
    EXPECT_EQ(v.f64s(9), (Doubles{10, 11, 12, 20, 21, 22, 30, 31, 32}));   // row by row
}

TEST(GcoGeometryRecords, PointWritesVersionAndCoordinates) {
    const gco_point point{1, 1.5, -2.25, 1e10};
    int32_t status = 0;
    // The lambda takes status by reference, so one variable runs through the writes of both forms.
    // The check after the call therefore covers both.
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_point(s, &point, &status); },
                         [](GcoRecordValues& v) {
                             EXPECT_EQ(v.i32(), 1);
                             EXPECT_EQ(v.f64s(3), (Doubles{1.5, -2.25, 1e10}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, PointBinaryBytesAreBigEndian) {
    const gco_point point{1, 1.0, 0.0, -2.0};
    int32_t status = 0;
    const std::string body = gco_record_body(GCO_RECORD_BINARY, [&](GcoWriteStream& s) {
        gco_put_point(s, &point, &status);
    });
    // The lengths are given because the bytes contain zeros; a string built from the bare literal
    // would end at the first one. The parts are the version, 1.0, 0.0 and -2.0 with the sign and
    // exponent byte first, 4 + 3 * 8 = 28 bytes in all.
    const std::string expected = std::string("\x00\x00\x00\x01", 4) + std::string("\x3f\xf0\0\0\0\0\0\0", 8) +
                                 std::string(8, '\0') + std::string("\xc0\x00\0\0\0\0\0\0", 8);
    EXPECT_EQ(body, expected);
}

TEST(GcoGeometryRecords, ConicWritesKindCodeAsIntegerAndOrientRowByRow) {
    const gco_conic conic = numbered_conic();
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_conic(s, &conic, &status); },
                         expect_numbered_conic_record);
    EXPECT_EQ(status, 0);
    // The kind is a 32-bit word in the binary form, not one byte.
    const std::string body = gco_record_body(GCO_RECORD_BINARY, [&](GcoWriteStream& s) {
        gco_put_conic(s, &conic, &status);
    });
    // Two integers and 17 doubles: 4 + 4 + 8 * 17 = 144 bytes. A kind stored in one byte would
    // give 141.
    EXPECT_EQ(body.size(), 4u + 4u + 8u * (3 + 5 + 9));
    // The kind follows the 4-byte version. 'e' is 101, which is 0x65, in the last byte of the
    // big-endian word.
    EXPECT_EQ(body.substr(4, 4), std::string("\x00\x00\x00\x65", 4));
}

TEST(GcoGeometryRecords, StringWritesSectionsAsPointLists) {
    double first[6] = {0, 0, 0, 1, 2, 3};
    double second[3] = {4, 5, 6};
    // Each section holds a point count and its coordinates, three per point, so 2 points need 6
    // doubles and 1 point needs 3. The sections differ in length to show that each count belongs
    // to its own section.
    gco_string_section sections[2] = {{2, first}, {1, second}};
    const gco_string string{3, 2, sections};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_string(s, &string, &status); },
                         [](GcoRecordValues& v) {
                             // Version 1, then 2 sections, then the 2 points of the first section.
                             // The second section's count comes after the first one's coordinates,
                             // not in a table at the front.
                             EXPECT_EQ(v.i32s(3), (Ints{1, 2, 2}));
                             EXPECT_EQ(v.f64s(6), (Doubles{0, 0, 0, 1, 2, 3}));
                             EXPECT_EQ(v.i32(), 1);
                             EXPECT_EQ(v.f64s(3), (Doubles{4, 5, 6}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, StringWithMissingArraysWritesNoneOfThem) {
    // Sections announced but absent: no section.
    const gco_string no_sections{3, 3, nullptr};
    // A section whose points are absent: a point list of 0 points; a
    // negative count stays as held and has no points.
    gco_string_section sections[2] = {{4, nullptr}, {-2, nullptr}};
    const gco_string no_points{3, 2, sections};
    int32_t status = 0;
    gco_record_each_form(
        [&](GcoWriteStream& s) {
            // Both strings go into the same stream one after the other, and the reader below must
            // take them in that order.
            gco_put_string(s, &no_sections, &status);
            gco_put_string(s, &no_points, &status);
        },
        [](GcoRecordValues& v) {
            // The held count of 3 is written as 0. A reader trusts the count, so writing 3 with no
            // sections behind it would make it take the next record's values for sections.
            EXPECT_EQ(v.i32s(2), (Ints{1, 0}));
            // Version 1 and 2 sections; the first count falls from 4 to 0 because its points are
            // null, while the second stays -2. No coordinates stand between or after them.
            EXPECT_EQ(v.i32s(4), (Ints{1, 2, 0, -2}));
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, BezierPcurveWritesKindDegreeCountAndPointsOnly) {
    std::vector<double> points = numbered_control_points(4);
    double knots[6] = {9, 9, 9, 9, 9, 9};   // a Bezier curve writes no knots even when it holds some
    gco_pcurve curve = bezier_pcurve(3, 4, points.data());
    curve.knots = knots;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_pcurve(s, &curve, &status); },
                         [&](GcoRecordValues& v) {
                             // The version, then 122, which is 'z', then degree 3 and 4 points.
                             // gco_type 6 does not appear.
                             EXPECT_EQ(v.i32s(4), (Ints{1, 122, 3, 4}));
                             EXPECT_EQ(v.f64s(16), points);
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, BsplinePcurveEndsAfterItsControlPoints) {
    std::vector<double> points = numbered_control_points(3);
    // These knots are complete for the curve (3 + 2 - 1 = 4), so their absence from the record
    // follows from the kind 's' and not from missing data.
    double knots[4] = {0, 0, 1, 1};
    gco_pcurve curve = bezier_pcurve(2, 3, points.data());
    curve.type = 's';
    curve.knots = knots;
    // Set to a non-zero value like the knots above, to show that the tail with knots, origin and
    // trim data belongs to kind 'n' alone among the kinds tested here.
    curve.trim_flag = 1;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_pcurve(s, &curve, &status); },
                         [&](GcoRecordValues& v) {
                             EXPECT_EQ(v.i32s(4), (Ints{1, 's', 2, 3}));
                             EXPECT_EQ(v.f64s(12), points);
                         });
}

TEST(GcoGeometryRecords, NurbsPcurveWritesKnotsOriginTrimExtentsAndFlags) {
    std::vector<double> points = numbered_control_points(3);
    double knots[4] = {0.0, 0.25, 0.75, 1.0};   // npoints + degree - 1
    gco_pcurve curve = bezier_pcurve(2, 3, points.data());
    curve.type = 'n';
    curve.knots = knots;
    // From here on the fields get distinct values, so that the checks below fix the order of the
    // tail as well as its contents.
    curve.origin[0] = 7.5;
    curve.origin[1] = -8.5;
    curve.origin[2] = 9.5;
    curve.trim_flag = 1;
    curve.extents[0] = 0.125;
    curve.extents[1] = 0.875;
    curve.uniform = 2;
    curve.rational = 3;
    curve.closed = 4;
    curve.iges_type = 5;
    curve.planar = -6;
    curve.link1_low = 77;   // links are not part of the record
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_pcurve(s, &curve, &status); },
                         [&](GcoRecordValues& v) {
                             EXPECT_EQ(v.i32s(4), (Ints{1, 'n', 2, 3}));
                             EXPECT_EQ(v.f64s(12), points);
                             EXPECT_EQ(v.f64s(4), (Doubles{0.0, 0.25, 0.75, 1.0}));
                             EXPECT_EQ(v.f64s(3), (Doubles{7.5, -8.5, 9.5}));
                             // trim_flag stands between the origin and the extents, so the tail is
                             // not one run of doubles; a reader must switch to an integer here.
                             EXPECT_EQ(v.i32(), 1);
                             EXPECT_EQ(v.f64s(2), (Doubles{0.125, 0.875}));
                             // In order: uniform, rational, closed, iges_type, planar. The
                             // negative planar value shows that the sign survives.
                             EXPECT_EQ(v.i32s(5), (Ints{2, 3, 4, 5, -6}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, MissingPcurveFailsAndWritesNothing) {
    for (int form : {GCO_RECORD_BINARY, GCO_RECORD_TEXT}) {
        // Declared inside the loop so that each form starts from 0. A -1 left by the first form
        // would itself suppress the second write, and the check would pass without testing the
        // null curve.
        int32_t status = 0;
        const std::string body = gco_record_body(form, [&](GcoWriteStream& s) { gco_put_pcurve(s, nullptr, &status); });
        // A null pcurve is an error, unlike a null point, conic or psurface, which write an empty
        // object and leave the status at 0.
        EXPECT_EQ(status, -1);
        EXPECT_TRUE(gco_record_body_empty(form, body)) << body;
    }
}

TEST(GcoGeometryRecords, PcurveWithoutTheArraysOfItsCountsCountsAsMissing) {
    // Control points announced but absent, and a NURBS curve without knots:
    // the record cannot be written without reading past an array, and a
    // reader would expect the values, so the curve is treated as missing.
    std::vector<double> points = numbered_control_points(3);
    // Three points announced with a null array; the kind is still 'z', so knots play no part here.
    gco_pcurve no_points = bezier_pcurve(2, 3, nullptr);
    // Has its points, but kind 'n' also needs 3 + 2 - 1 = 4 knots, and knots is null from the zero
    // initialisation.
    gco_pcurve no_knots = bezier_pcurve(2, 3, points.data());
    no_knots.type = 'n';
    for (const gco_pcurve* curve : {&no_points, &no_knots}) {
        int32_t status = 0;
        const std::string body = gco_record_body(GCO_RECORD_BINARY, [&](GcoWriteStream& s) {
            gco_put_pcurve(s, curve, &status);
        });
        EXPECT_EQ(status, -1);
        // Not even the version is in the body, so the arrays have to be checked before the first
        // value is written. A check made later would leave a partial record.
        EXPECT_TRUE(body.empty());
    }
}

TEST(GcoGeometryRecords, PcurveWithNegativeCountWritesItAndNoPoints) {
    // The null points are accepted here, in contrast to the test above, because a negative count
    // asks for no points. What fails a curve is a count above zero without its array.
    gco_pcurve curve = bezier_pcurve(1, -3, nullptr);
    curve.type = 'n';   // knot count -3 + 1 - 1 is below 1: no knots either
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_pcurve(s, &curve, &status); },
                         [](GcoRecordValues& v) {
                             EXPECT_EQ(v.i32s(4), (Ints{1, 'n', 1, -3}));
                             // The tail of kind 'n' is still written in full, with zeros for the
                             // origin, trim flag, extents and flags. A reader that derives the
                             // knot count from -3 and 1 finds none and goes straight on to the
                             // origin.
                             EXPECT_EQ(v.f64s(3), (Doubles{0, 0, 0}));
                             EXPECT_EQ(v.i32(), 0);
                             EXPECT_EQ(v.f64s(2), (Doubles{0, 0}));
                             EXPECT_EQ(v.i32s(5), (Ints{0, 0, 0, 0, 0}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, PsurfaceWritesRowAfterRowAndTheNurbsTail) {
    std::vector<double> points = numbered_control_points(6);   // 2 rows of 3 columns
    // A row is 3 columns of 4 doubles, so row 1 starts at offset 12 of the 24 doubles.
    double* rows[2] = {points.data(), points.data() + 12};
    // 3 + 2 - 1 = 4 knots in u, and 2 + 1 - 1 = 2 in v. The lengths differ, so mixing up the two
    // directions would show.
    double uknots[4] = {0, 0.25, 0.5, 1};   // ncols + udegree - 1
    double vknots[2] = {0, 1};              // nrows + vdegree - 1
    gco_psurface surface{};
    surface.gco_type = 7;
    surface.type = 'n';
    surface.udegree = 2;
    surface.vdegree = 1;
    surface.ncols = 3;
    surface.nrows = 2;
    surface.spare = 0.5;
    surface.rows = rows;
    surface.uknots = uknots;
    surface.vknots = vknots;
    surface.origin[0] = 1;
    surface.origin[1] = 2;
    surface.origin[2] = 3;
    surface.uniform_u = 11;
    surface.uniform_v = 12;
    surface.rational = 13;
    surface.uclosed = 14;
    surface.vclosed = 15;
    surface.iges_type = 16;
    surface.planar = 17;
    surface.degenerate_sides = 99;   // caches are not part of the record
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_psurface(s, &surface, &status); },
                         [&](GcoRecordValues& v) {
                             // After the version and kind come both degrees, u then v, and then
                             // ncols before nrows: 3, 2.
                             EXPECT_EQ(v.i32s(6), (Ints{1, 'n', 2, 1, 3, 2}));
                             EXPECT_EQ(v.f64(), 0.5);
                             EXPECT_EQ(v.f64s(12), Doubles(points.begin(), points.begin() + 12));   // row 0
                             EXPECT_EQ(v.f64s(12), Doubles(points.begin() + 12, points.end()));     // row 1
                             // All u knots come before the v knots, and neither array has its own
                             // count in the record; a reader works the lengths out from the
                             // degrees and counts above.
                             EXPECT_EQ(v.f64s(4), (Doubles{0, 0.25, 0.5, 1}));
                             EXPECT_EQ(v.f64s(2), (Doubles{0, 1}));
                             EXPECT_EQ(v.f64s(3), (Doubles{1, 2, 3}));
                             EXPECT_EQ(v.i32s(7), (Ints{11, 12, 13, 14, 15, 16, 17}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, PsurfaceRowsFollowTheirPointersNotOneBlock) {
    // Rows need not be consecutive: each row is read from its own pointer.
    std::vector<double> row0 = numbered_control_points(2);
    std::vector<double> row1 = {5, 6, 7, 1, 8, 9, 10, 1};
    // The arrays are put in the reverse order of their names: rows[0] points to row1. Writing by
    // pointer must give row1 first.
    double* rows[2] = {row1.data(), row0.data()};
    gco_psurface surface{};
    surface.type = 'z';
    surface.udegree = 1;
    surface.vdegree = 1;
    surface.ncols = 2;
    surface.nrows = 2;
    surface.rows = rows;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_psurface(s, &surface, &status); },
                         [&](GcoRecordValues& v) {
                             EXPECT_EQ(v.i32s(6), (Ints{1, 'z', 1, 1, 2, 2}));
                             EXPECT_EQ(v.f64(), 0.0);
                             EXPECT_EQ(v.f64s(8), row1);
                             EXPECT_EQ(v.f64s(8), row0);
                         });
}

TEST(GcoGeometryRecords, PsurfaceWithMissingRowOrKnotsIsWrittenEmpty) {
    std::vector<double> points = numbered_control_points(2);
    // The first row is good and the second is null, so looking at rows[0] alone is not enough to
    // decide whether the surface can be written.
    double* rows[2] = {points.data(), nullptr};
    gco_psurface missing_row{};
    missing_row.type = 's';
    missing_row.udegree = 1;
    missing_row.vdegree = 1;
    missing_row.ncols = 2;
    missing_row.nrows = 2;
    // Non-zero on purpose: the record must show 0.0 here, which proves that the whole surface is
    // replaced by the empty one and not just its points dropped.
    missing_row.spare = 3.0;
    missing_row.rows = rows;
    // Both entries point to the same array. That is allowed, since rows are only read, and it
    // leaves the knots as the one thing missing.
    double* full_rows[2] = {points.data(), points.data()};
    // The copy takes over the degrees, counts and spare, and also the null uknots and vknots. Kind
    // 'n' would need 2 + 1 - 1 = 2 knots in each direction.
    gco_psurface missing_knots = missing_row;
    missing_knots.type = 'n';
    missing_knots.rows = full_rows;
    const gco_psurface* surfaces[3] = {&missing_row, &missing_knots, nullptr};
    for (const gco_psurface* surface : surfaces) {
        int32_t status = 0;
        gco_record_each_form([&](GcoWriteStream& s) { gco_put_psurface(s, surface, &status); },
                             [](GcoRecordValues& v) {
                                 // Kind, degrees and counts are all 0, so a reader expects no
                                 // points and no tail after the spare value.
                                 EXPECT_EQ(v.i32s(6), (Ints{1, 0, 0, 0, 0, 0}));
                                 EXPECT_EQ(v.f64(), 0.0);
                             });
        // The status stays 0, unlike for a pcurve whose arrays are missing: an empty psurface is a
        // valid record, so the records after it can still be written.
        EXPECT_EQ(status, 0);
    }
}

TEST(GcoGeometryRecords, GeneratorEmbedsTheCompleteRecordOfItsCurve) {
    std::vector<double> points = numbered_control_points(2);
    gco_pcurve curve = bezier_pcurve(1, 2, points.data());
    // The 6 tells what the pointer refers to and matches the curve's gco_type. The kind has to
    // agree with the object, since it decides how the pointer is read.
    const gco_generator generator{20, 6, &curve};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_generator(s, &generator, &status); },
                         [&](GcoRecordValues& v) {
                             EXPECT_EQ(v.i32s(2), (Ints{1, 6}));
                             // The embedded curve starts with its own version, exactly as when it
                             // is written alone, so there is one version for the generator and
                             // another for the curve.
                             EXPECT_EQ(v.i32s(4), (Ints{1, 'z', 1, 2}));
                             EXPECT_EQ(v.f64s(8), points);
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, GeneratorOfUnknownKindSetsStatusTen) {
    gco_point point{1, 1, 2, 3};
    // The casts give all elements one type, which the compiler needs to deduce the list. 20 is the
    // generator's own gco_type and is no valid kind of curve. Kind 0 fails here because the
    // generator exists; only a missing generator is written as kind 0 without an error.
    for (int8_t kind : {int8_t{0}, int8_t{4}, int8_t{20}, int8_t{-1}}) {
        // Cast to int because a stream prints an int8_t as a character, which would make the trace
        // unreadable for these values.
        SCOPED_TRACE(static_cast<int>(kind));
        const gco_generator generator{20, kind, &point};
        int32_t status = 0;
        const std::string body = gco_record_body(GCO_RECORD_BINARY, [&](GcoWriteStream& s) {
            gco_put_generator(s, &generator, &status);
        });
        EXPECT_EQ(status, 10);
        GcoRecordValues v(GCO_RECORD_BINARY, body);
        // The kind goes out before it is found to be unknown, so 8 bytes stay in the body; a
        // caller has to judge the file by the status. For -1 the sign is kept when the 8-bit kind
        // becomes a 32-bit word.
        EXPECT_EQ(v.i32s(2), (Ints{1, kind}));   // the kind is written, nothing after it
        EXPECT_TRUE(v.at_end());
    }
}

TEST(GcoGeometryRecords, TcylinderWithConicDirectrixEmbedsTheFullConic) {
    gco_conic conic = numbered_conic();
    gco_point point{1, -1, -2, -3};
    // The directrix is a conic, kind 2, and the generator a point, kind 1. Two different kinds
    // show which of the two is written first.
    gco_generator directrix{20, 2, &conic};
    gco_generator line{20, 1, &point};
    gco_tcylinder cylinder{};
    cylinder.gco_type = 8;
    cylinder.low_bound = -0.5;
    cylinder.high_bound = 2.5;
    cylinder.directrix = &directrix;
    cylinder.generator = &line;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_tcylinder(s, &cylinder, &status); },
                         [](GcoRecordValues& v) {
                             EXPECT_EQ(v.i32(), 1);
                             EXPECT_EQ(v.f64s(2), (Doubles{-0.5, 2.5}));
                             // The directrix's version and kind; the complete conic record, with
                             // its own version, follows at once.
                             EXPECT_EQ(v.i32s(2), (Ints{1, 2}));
                             expect_numbered_conic_record(v);
                             // Generator version, kind 1, then the version of the embedded point.
                             // The three equal numbers are three separate fields.
                             EXPECT_EQ(v.i32s(3), (Ints{1, 1, 1}));
                             EXPECT_EQ(v.f64s(3), (Doubles{-1, -2, -3}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, EmptySweptSurfacesWriteGeneratorsOfKindZeroWithoutFailing) {
    // A tcylinder made empty has no curves; the file stays good.
    gco_tcylinder cylinder{};
    // Gives the cylinder something to keep: its bounds are written as held, 0 and 1, although both
    // curves are null.
    cylinder.high_bound = 1.0;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_tcylinder(s, &cylinder, &status); },
                         [](GcoRecordValues& v) {
                             EXPECT_EQ(v.i32(), 1);
                             EXPECT_EQ(v.f64s(2), (Doubles{0, 1}));
                             // Version 1 and kind 0, twice, once for the directrix and once for
                             // the generator. Kind 0 tells a reader that no curve record follows.
                             EXPECT_EQ(v.i32s(4), (Ints{1, 0, 1, 0}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, SrevolutionWritesAxisStringAnglesAndGenerator) {
    double axis_points[6] = {0, 0, 0, 0, 0, 1};
    gco_string_section section{2, axis_points};
    gco_string axis{3, 1, &section};
    gco_point point{1, 4, 5, 6};
    gco_generator generator{20, 1, &point};
    gco_srevolution surface{};
    surface.axis = &axis;
    surface.start_angle = 0.25;
    surface.end_angle = 1.5;
    surface.generator = &generator;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_srevolution(s, &surface, &status); },
                         [](GcoRecordValues& v) {
                             EXPECT_EQ(v.i32(), 1);
                             // The axis is a full string record: its version, 1 section, 2 points.
                             // The angles come after the axis coordinates and before the
                             // generator.
                             EXPECT_EQ(v.i32s(3), (Ints{1, 1, 2}));
                             EXPECT_EQ(v.f64s(6), (Doubles{0, 0, 0, 0, 0, 1}));
                             EXPECT_EQ(v.f64s(2), (Doubles{0.25, 1.5}));
                             EXPECT_EQ(v.i32s(3), (Ints{1, 1, 1}));
                             EXPECT_EQ(v.f64s(3), (Doubles{4, 5, 6}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, RsurfaceWritesItsFieldsPolylineAndBothCurves) {
    double polyline[6] = {1, 1, 1, 2, 2, 2};
    gco_string_section section{2, polyline};
    gco_string string{3, 1, &section};
    gco_point first{1, 7, 8, 9};
    gco_point second{1, -7, -8, -9};
    gco_generator curve1{20, 1, &first};
    gco_generator curve2{20, 1, &second};
    // The surface holds an array of two generator pointers, and both are written in array order.
    // The points have opposite signs to tell them apart.
    gco_generator* curves[2] = {&curve1, &curve2};
    gco_rsurface surface{10, 1, 0, 0.125, 0.75, &string, curves};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_rsurface(s, &surface, &status); },
                         [](GcoRecordValues& v) {
                             // Version 1 and then the two integer fields 1 and 0; the leading 10
                             // of the object is its gco_type and is not written.
                             EXPECT_EQ(v.i32s(3), (Ints{1, 1, 0}));
                             EXPECT_EQ(v.f64s(2), (Doubles{0.125, 0.75}));
                             EXPECT_EQ(v.i32s(3), (Ints{1, 1, 2}));
                             EXPECT_EQ(v.f64s(6), (Doubles{1, 1, 1, 2, 2, 2}));
                             EXPECT_EQ(v.i32s(3), (Ints{1, 1, 1}));
                             EXPECT_EQ(v.f64s(3), (Doubles{7, 8, 9}));
                             EXPECT_EQ(v.i32s(3), (Ints{1, 1, 1}));
                             EXPECT_EQ(v.f64s(3), (Doubles{-7, -8, -9}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, RsurfaceWithUnexpectedCurveKindFailsWithTenAndStopsFurtherRecords) {
    gco_point point{1, 7, 8, 9};
    gco_generator good{20, 1, &point};
    gco_generator bad{20, 9, &point};
    // The bad generator is put first, so the good one behind it shows that the failure also ends
    // the surface's own record.
    gco_generator* curves[2] = {&bad, &good};
    gco_rsurface surface{10, 0, 1, 0, 1, nullptr, curves};
    int32_t status = 0;
    const std::string body = gco_record_body(GCO_RECORD_BINARY, [&](GcoWriteStream& s) {
        gco_put_rsurface(s, &surface, &status);
        // The shared status is what links the calls: it is already 10 when this one starts, so the
        // point adds nothing to the body.
        gco_put_point(s, &point, &status);   // the next entity's record
    });
    EXPECT_EQ(status, 10);
    GcoRecordValues v(GCO_RECORD_BINARY, body);
    EXPECT_EQ(v.i32s(3), (Ints{1, 0, 1}));
    EXPECT_EQ(v.f64s(2), (Doubles{0, 1}));
    // The null polyline does not fail the surface; it becomes version 1 with 0 sections, and
    // writing goes on to the curves.
    EXPECT_EQ(v.i32s(2), (Ints{1, 0}));   // missing polyline: an empty string
    EXPECT_EQ(v.i32s(2), (Ints{1, 9}));   // the bad generator's kind, then nothing
    EXPECT_TRUE(v.at_end());
}

TEST(GcoGeometryRecords, PlaneWritesEquationOriginAndDirections) {
    const gco_plane plane{22, 0.5, 1.5, 2.5, 3.5, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_plane(s, &plane, &status); },
                         [](GcoRecordValues& v) {
                             EXPECT_EQ(v.i32(), 1);
                             // 4 + 3 + 3 + 3 = 13 doubles in the order of the object's members,
                             // without the leading 22.
                             EXPECT_EQ(v.f64s(13), (Doubles{0.5, 1.5, 2.5, 3.5, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
                         });
}

TEST(GcoGeometryRecords, CylinderAndSphereWriteReferenceAxisBeforeCentreVector) {
    const gco_cylinder cylinder{31, 2.5, {1, 2, 3}, {1, 0, 0}, {0, 0, 1}};
    const gco_sphere sphere{33, 4.5, {-1, -2, -3}, {0, 1, 0}, {0, 0, -1}};
    int32_t status = 0;
    gco_record_each_form(
        [&](GcoWriteStream& s) {
            gco_put_cylinder(s, &cylinder, &status);
            gco_put_sphere(s, &sphere, &status);
        },
        [](GcoRecordValues& v) {
            EXPECT_EQ(v.i32(), 1);
            // One dimension and three vectors make 10 doubles. The last two vectors are different
            // unit axes, so exchanging them would fail the comparison.
            EXPECT_EQ(v.f64s(10), (Doubles{2.5, 1, 2, 3, 1, 0, 0, 0, 0, 1}));
            EXPECT_EQ(v.i32(), 1);
            EXPECT_EQ(v.f64s(10), (Doubles{4.5, -1, -2, -3, 0, 1, 0, 0, 0, -1}));
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, ConeAndTorusWriteTwoDimensionsThenTheFrame) {
    const gco_cone cone{32, 2.5, 0.25, {1, 2, 3}, {1, 0, 0}, {0, 0, 1}};
    const gco_torus torus{34, 10, 0.5, {-1, -2, -3}, {0, 1, 0}, {0, 0, -1}};
    int32_t status = 0;
    gco_record_each_form(
        [&](GcoWriteStream& s) {
            gco_put_cone(s, &cone, &status);
            gco_put_torus(s, &torus, &status);
        },
        [](GcoRecordValues& v) {
            EXPECT_EQ(v.i32(), 1);
            // Two dimensions here, so 2 + 3 * 3 = 11 doubles, one more than for the cylinder and
            // sphere.
            EXPECT_EQ(v.f64s(11), (Doubles{2.5, 0.25, 1, 2, 3, 1, 0, 0, 0, 0, 1}));
            EXPECT_EQ(v.i32(), 1);
            EXPECT_EQ(v.f64s(11), (Doubles{10, 0.5, -1, -2, -3, 0, 1, 0, 0, 0, -1}));
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, CompositeCurveWritesIdsDirectionsContinuityClosedAndTolerance) {
    // 16777216 is 2 to the 24th, the first value that needs the top byte of a 32-bit word; an id
    // cut to three bytes would come out as 0.
    int32_t ids[3] = {5, 16777216, 7};
    int32_t directions[3] = {1, -1, 1};
    int32_t continuity[3] = {0, 1, 2};
    const gco_comp_crv curve{44, 3, ids, directions, continuity, 1, 0.001};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_comp_crv(s, &curve, &status); },
                         [](GcoRecordValues& v) {
                             // The version of this record is 9, not 1 as in the other records
                             // here. The count 3 follows and holds for all three arrays.
                             EXPECT_EQ(v.i32s(2), (Ints{9, 3}));
                             // Each array is written whole before the next one; ids, directions
                             // and continuity are not interleaved per curve.
                             EXPECT_EQ(v.i32s(3), (Ints{5, 16777216, 7}));
                             EXPECT_EQ(v.i32s(3), (Ints{1, -1, 1}));
                             EXPECT_EQ(v.i32s(3), (Ints{0, 1, 2}));
                             EXPECT_EQ(v.i32(), 1);
                             EXPECT_EQ(v.f64(), 0.001);
                         });
    EXPECT_EQ(status, 0);
    // The curve ids are 32-bit integers, not ids with the '#' marker.
    const std::string body = gco_record_body(GCO_RECORD_BINARY, [&](GcoWriteStream& s) {
        gco_put_comp_crv(s, &curve, &status);
    });
    // Offset 8 is the first id, after the 4-byte version and the 4-byte count.
    EXPECT_EQ(body.substr(8, 4), std::string("\x00\x00\x00\x05", 4));
}

TEST(GcoGeometryRecords, CompositeCurveWithoutCurvesOrWithMissingArraysWritesNone) {
    const gco_comp_crv empty{44, 0, nullptr, nullptr, nullptr, 0, -1.0};
    int32_t ids[2] = {5, 6};
    int32_t directions[2] = {1, 1};
    // One of the three arrays is null. Since they share a single count, the two that are present
    // cannot be written either.
    const gco_comp_crv missing_continuity{44, 2, ids, directions, nullptr, 1, 0.5};
    int32_t status = 0;
    gco_record_each_form(
        [&](GcoWriteStream& s) {
            gco_put_comp_crv(s, &empty, &status);
            gco_put_comp_crv(s, &missing_continuity, &status);
            gco_put_comp_crv(s, nullptr, &status);
        },
        [](GcoRecordValues& v) {
            EXPECT_EQ(v.i32s(3), (Ints{9, 0, 0}));
            EXPECT_EQ(v.f64(), -1.0);
            // The count drops from 2 to 0, but closed = 1 and the tolerance 0.5 keep their held
            // values; just the arrays are lost.
            EXPECT_EQ(v.i32s(3), (Ints{9, 0, 1}));
            EXPECT_EQ(v.f64(), 0.5);
            // A null curve gives the same record as the empty one above, with a tolerance of -1.0
            // and not 0.
            EXPECT_EQ(v.i32s(3), (Ints{9, 0, 0}));
            EXPECT_EQ(v.f64(), -1.0);
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, MissingObjectsWriteTheEmptyObjectAndKeepTheFileGood) {
    int32_t status = 0;
    gco_record_each_form(
        [&](GcoWriteStream& s) {
            // The order of these calls is the order in which the reader below takes the records
            // apart; adding a call means adding its checks at the same place.
            gco_put_point(s, nullptr, &status);
            gco_put_string(s, nullptr, &status);
            gco_put_conic(s, nullptr, &status);
            gco_put_cylinder(s, nullptr, &status);
            gco_put_cone(s, nullptr, &status);
            gco_put_plane(s, nullptr, &status);
            gco_put_srevolution(s, nullptr, &status);
            gco_put_rsurface(s, nullptr, &status);
        },
        [](GcoRecordValues& v) {
            EXPECT_EQ(v.i32(), 1);
            EXPECT_EQ(v.f64s(3), (Doubles{0, 0, 0}));
            EXPECT_EQ(v.i32s(2), (Ints{1, 0}));
            EXPECT_EQ(v.i32s(2), (Ints{1, 0}));   // conic of kind 0
            // Three coordinates of the vertex and the five scalars, all 0.
            EXPECT_EQ(v.f64s(8), Doubles(8, 0.0));
            // The default orientation is the identity matrix, not zeros, so the empty conic still
            // has a proper frame.
            EXPECT_EQ(v.f64s(9), (Doubles{1, 0, 0, 0, 1, 0, 0, 0, 1}));
            EXPECT_EQ(v.i32(), 1);
            EXPECT_EQ(v.f64s(10), Doubles(10, 0.0));
            EXPECT_EQ(v.i32(), 1);
            EXPECT_EQ(v.f64s(11), Doubles(11, 0.0));
            EXPECT_EQ(v.i32(), 1);   // the default plane z = 0
            // The equation 0, 0, 1, 0, then the origin, then the directions (1, 0, 0) and (0, 1,
            // 0).
            EXPECT_EQ(v.f64s(13), (Doubles{0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}));
            // The surface's version, then the axis string's version and its 0 sections.
            EXPECT_EQ(v.i32s(3), (Ints{1, 1, 0}));   // srevolution, empty axis
            EXPECT_EQ(v.f64s(2), (Doubles{0, 0}));
            EXPECT_EQ(v.i32s(2), (Ints{1, 0}));
            EXPECT_EQ(v.i32s(3), (Ints{1, 0, 0}));   // rsurface
            EXPECT_EQ(v.f64s(2), (Doubles{0, 0}));
            // The empty polyline (1, 0) and then two generators of kind 0 (1, 0 each), so a
            // missing rsurface still writes both curve places.
            EXPECT_EQ(v.i32s(6), (Ints{1, 0, 1, 0, 1, 0}));
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoGeometryRecords, NothingIsWrittenUnderANonZeroStatus) {
    std::vector<double> points = numbered_control_points(2);
    gco_pcurve curve = bezier_pcurve(1, 2, points.data());
    gco_point point{1, 1, 2, 3};
    gco_generator generator{20, 1, &point};
    const gco_conic conic = numbered_conic();
    for (int form : {GCO_RECORD_BINARY, GCO_RECORD_TEXT}) {
        // Stands for an error left by an earlier record. The calls below must neither write nor
        // set it back to 0.
        int32_t status = -1;
        const std::string body = gco_record_body(form, [&](GcoWriteStream& s) {
            gco_put_point(s, &point, &status);
            gco_put_conic(s, &conic, &status);
            // Null objects are passed as well as real ones because a null would otherwise write
            // its empty object; the status has to be looked at before that substitution.
            gco_put_string(s, nullptr, &status);
            gco_put_pcurve(s, &curve, &status);
            gco_put_pcurve(s, nullptr, &status);
            gco_put_psurface(s, nullptr, &status);
            gco_put_generator(s, &generator, &status);
            gco_put_tcylinder(s, nullptr, &status);
            gco_put_srevolution(s, nullptr, &status);
            gco_put_rsurface(s, nullptr, &status);
            gco_put_plane(s, nullptr, &status);
            gco_put_cylinder(s, nullptr, &status);
            gco_put_sphere(s, nullptr, &status);
            gco_put_cone(s, nullptr, &status);
            gco_put_torus(s, nullptr, &status);
            gco_put_comp_crv(s, nullptr, &status);
        });
        EXPECT_EQ(status, -1);
        EXPECT_TRUE(gco_record_body_empty(form, body)) << body;
    }
}

TEST(GcoGeometryRecords, RefusedWriteFailsTheStatusAndStopsTheRecord) {
    // A file that refuses every block: the record's first full block fails,
    // and the status is -1, not good and not another code.
    std::vector<double> points = numbered_control_points(100);   // 3.2 kB of control points
    // 100 points of 4 doubles are 3200 bytes, four times the block size set below, so blocks fill
    // up while the curve is still being written.
    gco_pcurve curve = bezier_pcurve(3, 100, points.data());
    const gco_generator generator{20, 6, &curve};
    // Built by hand instead of through gco_record_body, because this test needs a file that
    // refuses the data and a small block size.
    GcoWriteStream stream;
    stream.form = 0;
    stream.block_size = 800;
    stream.file = gco_record_open_full_device();
    // GTEST_SKIP returns from the test, so nothing below runs with a null file.
    if (stream.file == nullptr) GTEST_SKIP() << "no /dev/full device";
    // Unbuffered, so that the first full block meets the refusal.
    std::setvbuf(stream.file, nullptr, _IONBF, 0);
    int32_t status = 0;
    gco_put_generator(stream, &generator, &status);
    // The refusal happens inside the embedded curve, and the -1 must come out through the
    // generator unchanged; 10 would wrongly report an unknown kind.
    EXPECT_EQ(status, -1);
    std::fclose(stream.file);
}

}  // namespace
