// The point listing of curve entities: the exact lines written to the progress file.
#include "geometry/curve_point_dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "gco/entity_header.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_test_support.h"

namespace {

using curve_test::kIdentity;
using curve_test::kPi;

// Closing line of a string's listing; the conic's expected text does without it.
const std::string end_line = "---------------------- END ---------------------------\n";

TEST(CurvePointDump, ConicListsFiveEvaluatedPoints) {
    const double v[3] = {0, 0, 0};
    gco_data slots[1] = {};
    slots[0].header = create_entity_header(601, GCO_CONIC);
    // A quarter circle of radius 2 about the origin in the unturned frame, so the expected points
    // are plain cosines and sines.
    slots[0].entity = create_conic(200, v, 2.0, 0.0, kPi / 2, kIdentity);
    std::string text;
    {
        // The inner scope ends the capture before the comparison, so the text is copied out first.
        ProgressCapture capture;
        print_gco_curve_points(slots, 0);
        text = capture.text();
    }
    char line[128];
    std::string expected = "----------- GCO CONIC EVALUATED POINTS ------------\n";
    // Fractions of the sweep, not angles: 0.5 gives the angle pi/4 and the line X 1.414213562 Y
    // 1.414213562 Z 0.000000000.
    for (double f : {0.0, 0.05, 0.5, 0.95, 1.0}) {
        std::snprintf(line, sizeof line, "     X %.9f Y %.9f Z %.9f,\n", 2 * std::cos(f * kPi / 2),
                      2 * std::sin(f * kPi / 2), 0.0);
        expected += line;
    }
    // The whole text is compared, so an extra line, a changed space or another order fails.
    EXPECT_EQ(text, expected);

    // free_conic takes the address of a typed pointer, hence the local copy of the slot's untyped
    // one.
    auto c = static_cast<gco_conic*>(slots[0].entity);
    free_conic(&c);
    free_entity_header(&slots[0].header);
}

TEST(CurvePointDump, StringListsItsPointsAndOtherTypesNothing) {
    gco_data slots[2] = {};
    slots[0].header = create_entity_header(601, GCO_STRING);
    // The string made with -1 has the two points (0, 0, 0) and (1, 1, 1), as the expected text
    // shows.
    slots[0].entity = create_string(-1);
    slots[1].header = create_entity_header(601, GCO_PLANE);
    slots[1].entity = create_plane(-1);
    std::string text;
    {
        ProgressCapture capture;
        print_gco_curve_points(slots, 0);
        text = capture.text();
    }
    EXPECT_EQ(text,
              "----------- GCO STRING CONTROL POINTS   -----------\n"
              "     X 0.000000000 Y 0.000000000 Z 0.000000000,\n"
              "     X 1.000000000 Y 1.000000000 Z 1.000000000,\n"
              " \n" +
                  end_line);
    {
        // One capture spans both calls, so neither the plane nor the negative index may write
        // anything.
        ProgressCapture capture;
        print_gco_curve_points(slots, 1);
        print_gco_curve_points(slots, -1);
        EXPECT_EQ(capture.text(), "");
    }

    auto string = static_cast<gco_string*>(slots[0].entity);
    free_string(&string);
    free_plain_object(&slots[1].entity);
    for (auto& slot : slots) free_entity_header(&slot.header);
}

}  // namespace
