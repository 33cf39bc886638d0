// Debug dumps of the geometry objects: the exact lines written to the progress file.
#include "gco/objects/geometry_dumps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"

namespace {

// Closes the string, pcurve, psurface and conic dumps, and shows up again inside the dumps that
// nest them. It is a std::string so that a run of adjacent literals followed by + end_line
// compiles: the literals join first, then std::string's operator+ appends this.
const std::string end_line = "---------------------- END ---------------------------\n";

// Text written by f to the progress file.
// A NURBS pcurve of degree 1 with nknots knots 0.1, 0.2, ...
gco_pcurve* nurbs_with_knots(int nknots) {
    int npoints = nknots;   // degree 1: npoints + 1 - 1 knots
    // Points are packed four values each, here (i, 0, 0, 1). With nknots = 11 the last one is
    // number 10 at x = 10, which is the row NurbsPcurveKnotRows searches for.
    std::vector<double> points;
    for (int i = 0; i < npoints; ++i) points.insert(points.end(), {double(i), 0.0, 0.0, 1.0});
    std::vector<double> knots;
    // The value is computed as 0.1 * (i + 1), the same product knot_text forms from its 1-based
    // index, so both sides print from identical doubles. Eleven knots therefore run from 0.1 to
    // 1.1.
    for (int i = 0; i < nknots; ++i) knots.push_back(0.1 * (i + 1));
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 1, npoints, points.data(), knots.data(), origin, 0, origin, 0, 0, 0, 0, 0);
}

std::string knot_text(int from, int to) {
    std::string text;
    char buffer[32];
    for (int i = from; i <= to; ++i) {
        std::snprintf(buffer, sizeof buffer, " %.9f", 0.1 * i);
        text += buffer;
    }
    return text;
}

}   // namespace

TEST(GeometryDumps, Point) {
    gco_point* point = create_point(100, 1.0, -2.5, 3.0);
    // The comparison is exact, so the tabs, the type labels and the six decimals are all part of
    // the format. A changed label breaks this test even when the values are right.
    EXPECT_EQ(dump_of([&] { print_point(point); }),
              "----------- GCO POINT OBJECT STRUCTURE -----------\n"
              "<int>\tpoint->x\t\t= 1.000000\n"
              "<int>\tpoint->y\t\t= -2.500000\n"
              "<int>\tpoint->z\t\t= 3.000000\n"
              "---------------------------------------------------\n");
    // A null point writes nothing at all, not even the heading line.
    EXPECT_EQ(dump_of([] { print_point(nullptr); }), "");
    free_point(&point);
}

TEST(GeometryDumps, Conic) {
    // Code -1 asks for the default object, and the tests below use it the same way. The default
    // conic has hmajor 1, hminor 0 and an angle range from 0 to 2 pi, printed to eight decimals as
    // 6.28318531.
    gco_conic* conic = create_conic(-1);
    std::string expected =
        "----------- GCO CONIC OBJECT STRUCTURE -----------\n"
        "<char>\t\t conic->type = 'a'\n"
        "<double>\t conic->vertex.x = 0.00000000\n"
        "<double>\t conic->vertex.y = 0.00000000\n"
        "<double>\t conic->vertex.z = 0.00000000\n"
        "<double>\t conic->theta = 0.00000000\n"
        "<double>\t conic->hmajor = 1.00000000\n"
        "<double>\t conic->hminor = 0.00000000\n"
        "<double>\t conic->start_angle = 0.00000000\n"
        "<double>\t conic->end_angle = 6.28318531\n";
    // The default orientation is the identity matrix, printed row by row as nine lines:
    // orient[0][0] is 1, orient[0][1] is 0, and so on to orient[2][2].
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            expected += "<double>\t conic->orient[" + std::to_string(i) + "][" + std::to_string(j) +
                        "] = " + (i == j ? "1.00000000" : "0.00000000") + "\n";
    expected += end_line;
    EXPECT_EQ(dump_of([&] { print_conic(conic); }), expected);
    free_conic(&conic);
}

TEST(GeometryDumps, StringWritesSegmentLinesOnlyForSeveralSections) {
    // The default string has one section with two points, (0,0,0) and (1,1,1). With a single
    // section the "Segment" line is left out and the points follow the count directly.
    gco_string* one = create_string(-1);
    EXPECT_EQ(dump_of([&] { print_string(one); }),
              "----------- GCO STRING OBJECT STRUCTURE -----------\n"
              "number of sections 1\n"
              "      1   0.00000000 0.00000000 0.00000000\n"
              "      2   1.00000000 1.00000000 1.00000000\n"
              " \n" +
                  end_line);
    const double three[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The nine doubles are three points of x, y, z. They become a second section while the first
    // keeps its two points, and this is what makes the "Segment 1" and "Segment 2" lines appear.
    // Point numbers restart at 1 in each segment.
    modify_string(&one, 1, 3, three);
    EXPECT_EQ(dump_of([&] { print_string(one); }),
              "----------- GCO STRING OBJECT STRUCTURE -----------\n"
              "number of sections 2\n"
              "Segment 1\n"
              "      1   0.00000000 0.00000000 0.00000000\n"
              "      2   1.00000000 1.00000000 1.00000000\n"
              " \n"
              "Segment 2\n"
              "      1   1.00000000 2.00000000 3.00000000\n"
              "      2   4.00000000 5.00000000 6.00000000\n"
              "      3   7.00000000 8.00000000 9.00000000\n"
              " \n" +
                  end_line);
    free_string(&one);
}

TEST(GeometryDumps, BezierPcurve) {
    // The default curve takes the Bezier branch of the dump, which prints no knots, extents or
    // flags. Control points are numbered from 0 here, whereas string points are numbered from 1.
    gco_pcurve* curve = create_pcurve(-1);
    EXPECT_EQ(dump_of([&] { print_pcurve(curve); }),
              "----------- GCO PCURVE OBJECT STRUCTURE -----------\n"
              "Bezier curve\n"
              "pcurve  degree u 2\n"
              "pcurve  npoints 4\n"
              "      origin 0.000000000 0.000000000 0.000000000\n"
              "Control points\n"
              "      0   0.000000000 0.000000000 0.000000000\n"
              "      1   1.000000000 1.000000000 0.000000000\n"
              "      2   1.000000000 0.000000000 0.000000000\n"
              "      3   1.000000000 -1.000000000 0.000000000\n"
              " \n" +
                  end_line);
    // The type field alone selects the branch, so overwriting it on a valid curve is enough to
    // reach the unknown case. The heading, the blank line and the end line are still written; only
    // the body is replaced by one message.
    curve->type = 'k';
    EXPECT_EQ(dump_of([&] { print_pcurve(curve); }),
              "----------- GCO PCURVE OBJECT STRUCTURE -----------\nUnknown curve type\n \n" + end_line);
    free_pcurve(&curve);
}

TEST(GeometryDumps, NurbsPcurveKnotRows) {
    // 11 knots: 5 on the first line and 6 on the second, nothing after.
    gco_pcurve* eleven = nurbs_with_knots(11);
    // The helper creates the curve with zeros for its flags, so setting this by hand shows that
    // the "rational" line reports the field of the object.
    eleven->rational = 1;
    std::string text = dump_of([&] { print_pcurve(eleven); });
    // Everything from the knots to the end is compared, leaving the control points to the separate
    // searches below. The extents match the first and last knots: 0.1 * 1 and 0.1 * 11. Each knot
    // row ends with " \n", and after the full second row the trim line follows at once, without an
    // empty row.
    const std::string tail = " \nknots     " + knot_text(1, 5) + " \n" + knot_text(6, 11) +
                             " \n"
                             "  trim flag not set\n"
                             "  extents 0.100000000 1.100000000\n"
                             "  uniform 0\n"
                             "  rational 1\n"
                             "  closed 0\n"
                             "  iges_type 0\n"
                             "  planar 0\n"
                             " \n" +
                             end_line;
    // The sizes are unsigned, so a dump shorter than the tail would wrap the subtraction to a huge
    // offset and substr would throw. The assertion stops the test first with a readable failure.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_NE(text.find("Nurbs curve\n"), std::string::npos);
    // Eleven points are numbered 0 to 10, so this is the last row. Its fourth column is the fourth
    // packed value of the point, printed with six decimals rather than nine.
    EXPECT_NE(text.find("      10   10.000000000 0.000000000 0.000000000 1.000000\n"), std::string::npos);

    // 12 knots: the 12th stands alone on a third line, closed by " \n".
    gco_pcurve* twelve = nurbs_with_knots(12);
    text = dump_of([&] { print_pcurve(twelve); });
    // The rows hold 5, 6 and 1 knots, which add up to 12. Including the trim line in the searched
    // text proves that nothing comes between the lone knot and the flags.
    const std::string knots = " \nknots     " + knot_text(1, 5) + " \n" + knot_text(6, 11) + " \n" +
                              knot_text(12, 12) + " \n  trim flag not set\n";
    EXPECT_NE(text.find(knots), std::string::npos) << text;
    free_pcurve(&eleven);
    free_pcurve(&twelve);
}

TEST(GeometryDumps, CompCrv) {
    // The three arrays run in parallel with one entry per curve, so their length must match the
    // count of 2 passed below. The dump writes each array as a block of its own, not curve by
    // curve.
    const int32_t ids[2] = {4, 9}, dirs[2] = {1, -1}, cont[2] = {0, 2};
    gco_comp_crv* curve = create_comp_crv(3700, 2, ids, dirs, cont, 1, 0.5);
    EXPECT_EQ(dump_of([&] { print_comp_crv(curve); }),
              "--------- GCO COMP_CRV OBJECT STRUCTURE ---------\n"
              "<int>    comp_crv->ncurves = 2\n"
              "<int>    comp_crv->curve_ids[0] = 4\n"
              "<int>    comp_crv->curve_ids[1] = 9\n"
              "<int>    comp_crv->directions[0] = 1\n"
              "<int>    comp_crv->directions[1] = -1\n"
              "<int>    comp_crv->continuity[0] = 0\n"
              "<int>    comp_crv->continuity[1] = 2\n"
              "<int>    comp_crv->closed = 1\n"
              "<double> comp_crv->tolerance = 0.500000\n"
              "-------------------------------------------------\n");
    // As with a null point, a null composite curve leaves the output empty.
    EXPECT_EQ(dump_of([] { print_comp_crv(nullptr); }), "");
    free_comp_crv(&curve);
}

TEST(GeometryDumps, BezierPsurface) {
    // The default patch has degree 3 by 1 and therefore 4 columns by 2 rows. Row 1 repeats the x
    // and y of row 0 with z raised from 0 to 1. Column numbers restart at 0 in each row, and
    // neither knots nor flags are printed for this kind.
    gco_psurface* patch = create_psurface(-1);
    std::string expected =
        "----------- GCO PSURFACE OBJECT STRUCTURE -----------\n"
        "psurface  degree u 3,  v 1\n"
        "psurface  ncols 4,  nrows 2\n"
        "psurface  uclosed 0,  vclosed 0\n"
        "      origin 0.000000000 0.000000000 0.000000000\n"
        "Row 0\n"
        "      0   0.000000000 0.000000000 0.000000000\n"
        "      1   1.000000000 1.000000000 0.000000000\n"
        "      2   1.000000000 0.000000000 0.000000000\n"
        "      3   1.000000000 -1.000000000 0.000000000\n"
        "Row 1\n"
        "      0   0.000000000 0.000000000 1.000000000\n"
        "      1   1.000000000 1.000000000 1.000000000\n"
        "      2   1.000000000 0.000000000 1.000000000\n"
        "      3   1.000000000 -1.000000000 1.000000000\n" +
        end_line;
    EXPECT_EQ(dump_of([&] { print_psurface(patch); }), expected);
    free_psurface(&patch);
}

TEST(GeometryDumps, NurbsPsurfaceWithFifteenVKnots) {
    // u: degree 1, 2 columns -> 2 knots; v: degree 1, 15 rows -> 15 knots (7 + 8).
    std::vector<double> points;
    // Rows form the outer loop, so the column index runs fastest in the packed array. The point in
    // row 3, column 1 is number 3 * 2 + 1 = 7 and holds (1, 3, 0, 1). In all there are 30 points,
    // or 120 doubles.
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 2; ++c) points.insert(points.end(), {double(c), double(r), 0.0, 1.0});
    std::vector<double> vknots;
    for (int i = 1; i <= 15; ++i) vknots.push_back(i);
    const double uknots[2] = {0, 1};
    const double origin[3] = {0, 0, 0};
    // The values after origin come back in the tail below: the leading 1 as "uniform in u", 128 as
    // the iges_type and the final 1 as planar. The knot arrays carry no length of their own; their
    // sizes follow from degree and point count, 2 + 1 - 1 = 2 in u and 15 + 1 - 1 = 15 in v.
    gco_psurface* surface =
        create_psurface(802, 1, 1, 2, 15, points.data(), 0.0, uknots, vknots.data(), origin, 1, 0, 0, 0, 0, 128, 1);
    std::string text = dump_of([&] { print_psurface(surface); });
    std::string v_line1, v_line2;
    // The knots are whole numbers, so appending ".000000" to the integer gives the same text as
    // printing the double with six decimals. The first row takes knots 1 to 7 and the second takes
    // 8 to 15, which uses up all 15.
    for (int i = 1; i <= 7; ++i) v_line1 += " " + std::to_string(i) + ".000000";
    for (int i = 8; i <= 15; ++i) v_line2 += " " + std::to_string(i) + ".000000";
    const std::string tail = " \nU knots  0.000000 1.000000 \n \nV knots " + v_line1 + " \n" + v_line2 +
                             " \n"
                             "\n\n  uniform in u 1\n"
                             "  uniform in v 0\n"
                             "  rational 0\n"
                             "  uclosed 0\n"
                             "  vclosed 0\n"
                             "  iges_type 128\n"
                             "  planar 1 \n \n" +
                             end_line;
    // This guards the unsigned subtraction below, in the same way as in the pcurve test.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    free_psurface(&surface);
}

TEST(GeometryDumps, TcylinderAndSrevolution) {
    gco_tcylinder* cylinder = create_tcylinder(-1);
    std::string text = dump_of([&] { print_tcyl(cylinder); });
    // A search with rfind from position 0 can match only at the very start, so a result of 0 means
    // "begins with". Only the frame around the nested curves is pinned here; the curve dumps have
    // tests of their own.
    EXPECT_EQ(text.rfind("----------- GCO TCYL OBJECT STRUCTURE -----------\n \n"
                         "   low bound 0.000000   high bound 1.000000\n"
                         "Directrix \n"
                         "----------- GCO STRING OBJECT STRUCTURE -----------\n",
                         0),
              0u);
    // The directrix is printed by the full string dump, including its own end line, and the
    // generator heading follows directly. This search checks both the order of the two curves and
    // that the generator is a conic by default.
    EXPECT_NE(text.find(end_line + "Generator curve \n----------- GCO CONIC OBJECT STRUCTURE -----------\n"),
              std::string::npos);
    const std::string last = end_line + "----- TCYLINDER   ---- END ---------------------------\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);

    gco_srevolution* surface = create_srevolution(-1);
    text = dump_of([&] { print_srev(surface); });
    // The default surface turns about an axis from (0,0,0) to (0,1,0), held as a one-section
    // string. The sweep is a full turn, so 2 pi appears as 6.283185 with six decimals.
    EXPECT_EQ(text.rfind("----------- GCO SREV OBJECT STRUCTURE -----------\n"
                         "   start angle 0.000000   end angle 6.283185\n"
                         "Axis \n"
                         "----------- GCO STRING OBJECT STRUCTURE -----------\n"
                         "number of sections 1\n"
                         "      1   0.00000000 0.00000000 0.00000000\n"
                         "      2   0.00000000 1.00000000 0.00000000\n"
                         " \n" +
                             end_line + "Generator curve \n",
                         0),
              0u);
    const std::string srev_last = end_line + "----- SREVOLUTION ---- END ---------------------------\n";
    EXPECT_EQ(text.substr(text.size() - srev_last.size()), srev_last);
    free_tcylinder(&cylinder);
    free_srevolution(&surface);
}

TEST(GeometryDumps, RsurfaceJdirAndPformTexts) {
    // Each row pairs field values with the two lines they must give. The values 0 and 1 have a
    // text for both fields, while 2 and 5 fall through to "unknown type", whose line still shows
    // the number but drops the "=>" part.
    struct Case {
        int jdir, pform;
        std::string jline, pline;
    } cases[] = {
        {0, 0, "   jdir = 0 => start of curve 1 joined to start of curve 2\n",
         "   pform = 0 => relative parameter on each curve joined\n"},
        {1, 1, "   jdir = 1 => start of curve 1 joined to end of curve 2\n",
         "   pform = 1 => relative distance on each curve joined\n"},
        {2, 5, "   jdir = 2 unknown type\n", "   pform = 5 unknown type\n"},
    };
    gco_rsurface* surface = create_rsurface(-1);
    // The default surface joins two parallel lines from x = 0 to x = 1, the first at y = 0 and the
    // second at y = 1. That difference lets the comparison notice swapped curves.
    const std::string curve1 =
        "----------- GCO STRING OBJECT STRUCTURE -----------\nnumber of sections 1\n"
        "      1   0.00000000 0.00000000 0.00000000\n      2   1.00000000 0.00000000 0.00000000\n \n" +
        end_line;
    const std::string curve2 =
        "----------- GCO STRING OBJECT STRUCTURE -----------\nnumber of sections 1\n"
        "      1   0.00000000 1.00000000 0.00000000\n      2   1.00000000 1.00000000 0.00000000\n \n" +
        end_line;
    for (const auto& c : cases) {
        // One surface serves all the cases. Only these two fields change between dumps, so any
        // other difference in the text would be an error.
        surface->jdir = c.jdir;
        surface->pform = c.pform;
        EXPECT_EQ(dump_of([&] { print_rsurface(surface); }),
                  "----------- GCO RSURFACE OBJECT STRUCTURE -----------\n" + c.jline + c.pline +
                      "   Vstart 0.000000  Vend 0.000000\n\n"
                      "Generator curve 1\n" +
                      curve1 + " \nGenerator curve 2\n" + curve2 +
                      " \n----- RSURFACE ---- END ---------------------------\n");
    }
    free_rsurface(&surface);
}

TEST(GeometryDumps, PlaneAndAnalyticSurfaces) {
    // The default plane has coefficients (0, 0, 1, 0), that is z = 0, with its origin at zero,
    // uvec along x and vvec along y.
    gco_plane* plane = create_plane(-1);
    EXPECT_EQ(dump_of([&] { print_plane(plane); }),
              "----------- GCO PLANE OBJECT STRUCTURE -----------\n"
              "<double>\tplane->a\t\t= 0.000000\n"
              "<double>\tplane->b\t\t= 0.000000\n"
              "<double>\tplane->c\t\t= 1.000000\n"
              "<double>\tplane->d\t\t= 0.000000\n"
              "<double>\tplane->org[0]\t= 0.000000\n"
              "<double>\tplane->org[1]\t= 0.000000\n"
              "<double>\tplane->org[2]\t= 0.000000\n"
              "<double>\tplane->uvec[0]\t= 1.000000\n"
              "<double>\tplane->uvec[1]\t= 0.000000\n"
              "<double>\tplane->uvec[2]\t= 0.000000\n"
              "<double>\tplane->vvec[0]\t= 0.000000\n"
              "<double>\tplane->vvec[1]\t= 1.000000\n"
              "<double>\tplane->vvec[2]\t= 0.000000\n"
              "---------------------------------------------------\n");
    EXPECT_EQ(dump_of([] { print_plane(nullptr); }), "");

    // The four analytic surfaces share the same default placement and print it in the same three
    // lines, so one expected text serves them all. Only the heading, the size line and the closing
    // line differ.
    const std::string frame =
        "Centre line point  0.000000 0.000000 0.000000 \n"
        "Centre line vector  0.000000 0.000000 1.000000 \n"
        "Reference axis      1.000000 0.000000 0.000000 \n";
    gco_cylinder* cylinder = create_cylinder(-1);
    gco_cone* cone = create_cone(-1);
    gco_sphere* sphere = create_sphere(-1);
    gco_torus* torus = create_torus(-1);
    EXPECT_EQ(dump_of([&] { print_cylinder(cylinder); }),
              "----------- GCO CYLINDER OBJECT STRUCTURE -------\n   radius 1.000000\n" + frame +
                  "----- CYLINDER-------- END ---------------------------\n");
    // The default cone angle is pi / 4, which six decimals show as 0.785398.
    EXPECT_EQ(dump_of([&] { print_cone(cone); }),
              "----------- GCO CONE OBJECT STRUCTURE -----------\n   radius 1.000000   cone angle 0.785398\n" +
                  frame + "----- CONE ----------- END ---------------------------\n");
    EXPECT_EQ(dump_of([&] { print_sphere(sphere); }),
              "----------- GCO SPHERE   OBJECT STRUCTURE -------\n   radius 1.000000\n" + frame +
                  "----- SPHERE   ------- END ---------------------------\n");
    EXPECT_EQ(dump_of([&] { print_torus(torus); }),
              "----------- GCO TORUS    OBJECT STRUCTURE -------\n   major radius 1.000000   minor radius 0.100000\n" +
                  frame + "----- TORUS    ------- END ---------------------------\n");
    free_cylinder(&cylinder);
    free_cone(&cone);
    free_sphere(&sphere);
    free_torus(&torus);
    // free_plain_object is given the address of a void*, and a gco_plane** does not convert to
    // void**, so the pointer is copied first. The variable plane keeps the old address afterwards
    // and must not be used again.
    void* object = plane;
    free_plain_object(&object);
}

TEST(GeometryDumps, GeneratorDumpByKind) {
    // The default generator prints nothing, although it is a valid object. An empty dump therefore
    // does not mean that the generator is null.
    gco_generator* point = create_generator(-1);
    EXPECT_EQ(dump_of([&] { print_gco_object_debug(point); }), "");
    gco_pcurve* curve = create_pcurve(-1);
    // The generator is given the address of the curve pointer, not the curve itself. At the end
    // both the generator and the curve are freed, so freeing the generator must leave the caller's
    // curve alone.
    gco_generator* held = create_generator(1200, GCO_PCURVE, static_cast<void*>(&curve));
    // The expected text comes from the curve's own printer. The comparison thus tests that the
    // right printer is chosen and stays valid if the pcurve format changes.
    std::string expected = dump_of([&] { print_pcurve(curve); });
    EXPECT_EQ(dump_of([&] { print_gco_object_debug(held); }), expected);
    EXPECT_EQ(dump_of([] { print_gco_object_debug(nullptr); }), "");
    free_generator(&point);
    free_generator(&held);
    free_pcurve(&curve);
}

TEST(GeometryDumps, DumpsByEntityType) {
    // The header of a slot says what its entity is, and the printers choose by that type. Starting
    // with zeroed slots leaves no stray pointers in them before they are filled.
    gco_data slots[3] = {};
    slots[0].header = create_entity_header(601, GCO_PLANE);
    slots[0].entity = create_plane(-1);
    slots[1].header = create_entity_header(601, GCO_FACE);
    slots[1].entity = create_plane(-1);   // any object: a face is not a surface
    slots[2].header = create_entity_header(601, GCO_STRING);
    slots[2].entity = create_string(-1);

    EXPECT_EQ(dump_of([&] { print_gco_surface(slots, 0); }),
              dump_of([&] { print_plane(static_cast<gco_plane*>(slots[0].entity)); }));
    // Slot 1 holds a real plane under a face header, so an empty result shows that the header type
    // decides and not the object behind the pointer.
    EXPECT_EQ(dump_of([&] { print_gco_surface(slots, 1); }), "");
    EXPECT_EQ(dump_of([&] { print_gco_surface(slots, 2); }), "");
    EXPECT_EQ(dump_of([&] { print_gco_curve(slots, 0); }), "");
    EXPECT_EQ(dump_of([&] { print_gco_curve(slots, 2); }),
              dump_of([&] { print_string(static_cast<gco_string*>(slots[2].entity)); }));
    // A negative index must be turned away before the array is touched, because slots[-1] lies
    // outside it.
    EXPECT_EQ(dump_of([&] { print_gco_surface(slots, -1); }), "");

    // The planes in slots 0 and 1 can go through free_plain_object, while the string has a free
    // function of its own. That function takes the address of a gco_string*, hence the typed local
    // copy below.
    for (int i = 0; i < 2; ++i) free_plain_object(&slots[i].entity);
    auto string = static_cast<gco_string*>(slots[2].entity);
    free_string(&string);
    for (auto& slot : slots) free_entity_header(&slot.header);
}

TEST(GeometryDumps, PcurvePointsCarryTheOrigin) {
    // Two points of four values each; the fourth value does not appear in this dump.
    const double points[8] = {1, 2, 3, 1, 4, 5, 6, 1};
    const double knots[2] = {0, 1};
    // The three offsets differ so that a mixed-up axis would show. Each printed coordinate is
    // point plus origin: 1 + 10 = 11 for the first X and 6 + 30 = 36 for the last Z. The comma
    // follows every point, the last one included.
    const double origin[3] = {10, 20, 30};
    gco_pcurve* curve = create_pcurve(702, 1, 2, points, knots, origin, 0, origin, 0, 0, 0, 0, 0);
    EXPECT_EQ(dump_of([&] { print_pcurve_points(curve); }),
              "----------- GCO PCURVE CONTROL POINTS   -----------\n"
              "     X 11.000000000 Y 22.000000000 Z 33.000000000,\n"
              "     X 14.000000000 Y 25.000000000 Z 36.000000000,\n"
              " \n" +
                  end_line);
    free_pcurve(&curve);
}
