// The read-leg surface-check summary and the solid processing summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "postread/xt_brep_results.h"
#include "postread/read_leg_summary.h"
#include "postread/solid_summary.h"
#include "support/postread_test_support.h"

namespace {

// ---- Read-leg summary ----------------------------------------------------------------

class ReadLegSummaryTest : public PostReadTest {
protected:
    // The base SetUp runs first and the options are set after it, so these values stand when a
    // test body starts. A test then changes only the option it is about, such as surf_check = 0 or
    // surf_check_diags = 2.
    void SetUp() override {
        PostReadTest::SetUp();
        run_options.info = 1;
        run_options.surf_check = 1;
        run_options.surf_check_diags = 1;
    }
    // A face of solid solid_id on a new surface of the type, with facet points.
    int32_t add_face(TestBlock& block, int32_t solid_id, int surface_type, const std::vector<double>& points) {
        // Only a plane gets real surface data; a slot of another type holds a null entity. The
        // labels and counts these tests expect therefore have to come from the slot's type and the
        // face's attributes, not from the surface geometry.
        const int32_t surface = block.add(surface_type, surface_type == GCO_PLANE ? create_plane(-1) : nullptr, 'g');
        const int32_t face = block.add(GCO_FACE, create_face(2100, solid_id, surface, 1, 1, 1), 'g');
        const double extra[2] = {0, 0};
        // points is a flat list of x, y, z triples, and each triple becomes one attribute on the
        // face. The bound k + 2 < size drops an incomplete last triple, and an empty list attaches
        // nothing, which gives a face with 0 points.
        for (size_t k = 0; k + 2 < points.size(); k += 3) set_facet_point_attribute(block.slots(), face, &points[k], extra);
        return face;
    }
};

// The head as printed when read_status reports no error and the tolerance is the default. A set
// read_status replaces the NO READ errors line, and a changed edgetol replaces the facet_tol line
// and adds a note giving the default.
const char* const kHead =
    "<CHCK>+----------------------------------------------------------------+\n"
    "<CHCK>|                      READ leg Summary                          |\n"
    "<CHCK>|                      ================                          |\n"
    "<CHCK>|                                                                |\n"
    "<CHCK>|   NO READ errors have been reported                            |\n"
    "<CHCK>|                                                                |\n"
    "<CHCK>+----------------------------------------------------------------+\n"
    "\n\n"
    "<CHCK>|-------------------------------------------------------+\n"
    "<CHCK>|                Surface Checking Summary               |\n"
    "<CHCK>|                ========================               |\n"
    "<CHCK>|                                                       |\n"
    "<CHCK>| Facetting Tolerance used to generate points           |\n"
    "<CHCK>|   facet_tol = 0.010000 (this is the default value)    |\n"
    "<CHCK>|  Use option 'facet_tol  <tol value>' to change this   |\n"
    "<CHCK>|    ***********************************************    |\n"
    "<CHCK>|    *  smaller tol = denser spread of points      *    |\n"
    "<CHCK>|    *              = increased translation times! *    |\n"
    "<CHCK>|    ***********************************************    |\n";
const char* const kEmpty = "<CHCK>|                                                       |\n";
const char* const kDash = "<CHCK>|------------+---------+------------+-------------------+\n";
const char* const kTitles = "<CHCK>| Body Id    | Face Id |  SurfType  |  No. of points    |\n";

// Faces are grouped by solid, not by the order they are collected. They arrive for solids 0, 1, 0,
// so f3 joins f1 in the first group and is printed before f2.
TEST_F(ReadLegSummaryTest, SummaryTableOfTwoBodies) {
    TestBlock block;
    block.add(GCO_BREP, create_bsolid(0));   // id 0
    block.add(GCO_BREP, create_bsolid(0));   // id 1
    std::vector<face_check_group> groups;
    const int32_t f1 = add_face(block, 0, GCO_SREVOLUTION, {0, 0, 0, 1, 0, 0});
    const int32_t f2 = add_face(block, 1, GCO_PLANE, {});
    // This type has no name in the table: its label is blank, and the face is still listed with
    // its point count.
    const int32_t f3 = add_face(block, 0, 40, {0, 0, 0});
    for (int32_t face : {f1, f2, f3}) EXPECT_EQ(collect_face_check_points(block.slots(), block.count(), face, &groups), 0);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_STREQ(groups[0].faces[0].label, "SREV  ");
    EXPECT_STREQ(groups[0].faces[1].label, "       ");
    EXPECT_STREQ(groups[1].faces[0].label, "PLANE ");
    EXPECT_EQ(print_read_leg_summary(&groups), 0);
    char row1[100], row2[100], row3[100];
    // %-10.10s pads or cuts the label to ten characters, so the six-character "SREV  " and the
    // seven-character blank label fill the same column.
    std::snprintf(row1, sizeof row1, "<CHCK>|  %-7d   | %-7d | %-10.10s | %7d           |\n", 0, f1, "SREV  ", 2);
    std::snprintf(row3, sizeof row3, "<CHCK>|  %-7d   | %-7d | %-10.10s | %7d           |\n", 0, f3, "       ", 1);
    std::snprintf(row2, sizeof row2, "<CHCK>|  %-7d   | %-7d | %-10.10s | %7d           |\n", 1, f2, "PLANE ", 0);
    // A dash line closes the rows of each body, not each row: row1 and row3 share solid 0 and
    // stand together, then row2 follows alone.
    EXPECT_EQ(written(), std::string(kHead) + kEmpty + kDash + kTitles + kDash + row1 + row3 + kDash + row2 + kDash + "\n");
}

// With surf_check_diags at 2 the summary also names, for each body, the face with the largest
// point spacing, and prints the two points that gave it.
TEST_F(ReadLegSummaryTest, FullDiagnosticsReportTheWidestFacePerBody) {
    run_options.surf_check_diags = 2;
    // edgetol is the value shown as facet_tol, so 0.5 appears as 0.500000 and no longer carries
    // the default wording.
    run_options.edgetol = 0.5;
    read_status = 1;
    TestBlock block;
    block.add(GCO_BREP, create_bsolid(0));
    std::vector<face_check_group> groups;
    // The x values 0, 1 and 5 include a step of 4, yet the far face with its 3 must win. The
    // measure is thus not the largest step between consecutive points; the closest pair of each
    // face, 1 here against 3 there, agrees with the expected result.
    const int32_t near = add_face(block, 0, GCO_PSURFACE, {0, 0, 0, 1, 0, 0, 5, 0, 0});
    const int32_t far = add_face(block, 0, GCO_TORUS, {0, 0, 0, 0, 3, 0});
    // One point has no neighbour to measure against, so this face must not become the widest,
    // however far out the point lies.
    const int32_t single = add_face(block, 0, GCO_CONE, {9, 9, 9});
    for (int32_t face : {near, far, single}) collect_face_check_points(block.slots(), block.count(), face, &groups);
    EXPECT_EQ(print_read_leg_summary(&groups), 0);
    // The result is kept in the group itself, which is why the groups are passed by pointer. Once
    // the print has returned, max_face and max_distance must agree with the text checked below.
    EXPECT_EQ(groups[0].max_face, far);
    EXPECT_DOUBLE_EQ(groups[0].max_distance, 3.0);
    const std::string log = written();
    EXPECT_NE(log.find("<CHCK>|  READ errors reported  - check progress file for details       |\n"), std::string::npos);
    EXPECT_NE(log.find("<CHCK>|   facet_tol = 0.500000                                |\n"
                       "<CHCK>|  (Note : default = 0.010000)                          |\n"),
              std::string::npos);
    char face_line[100];
    std::snprintf(face_line, sizeof face_line, "<CHCK>|   Face id = %-7d                                   |\n", far);
    // The searched text spans several lines, so it checks their order as well: distance, face id,
    // then the two points (0,0,0) and (0,3,0) of the far face, 3 apart.
    EXPECT_NE(log.find(std::string(kEmpty) + "<CHCK>|  Max dist between adjacent points = 3.000000          |\n" +
                       face_line + "<CHCK>|   Coords (0.000000 0.000000 0.000000)               |\n" +
                       "<CHCK>|          (0.000000 3.000000 0.000000)               |\n" + kEmpty + kDash + "\n"),
              std::string::npos)
        << log;
}

// info stays at 1 here, so it is not enough by itself: with surf_check at 0 both calls return -1
// and the log stays empty, without even the head.
TEST_F(ReadLegSummaryTest, OffWithoutTheOptions) {
    run_options.surf_check = 0;
    std::vector<face_check_group> groups;
    TestBlock block;
    const int32_t face = add_face(block, 0, GCO_PLANE, {});
    EXPECT_EQ(collect_face_check_points(block.slots(), block.count(), face, &groups), -1);
    EXPECT_EQ(print_read_leg_summary(&groups), -1);
    EXPECT_EQ(written(), "");
}

// ---- Solid processing summary -----------------------------------------------------------

class SolidSummaryTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        run_options.info = 1;
        // The results are reached through functions that return references to state outside the
        // fixture. Entries left by an earlier test would be added to the counts here, so they are
        // cleared both before and after each test.
        reset_xt_brep_results();
    }
    void TearDown() override {
        reset_xt_brep_results();
        PostReadTest::TearDown();
    }
    // In each record the first value is 1 for success and 0 for failure, the third is the gco id,
    // and the last two are the successful and failed faces. The second value appears in neither
    // form of the summary. The failed solid sits in the middle, so a report that just took the
    // first or last record would show the wrong id.
    static void three_solids_one_failed() {
        xt_bsolid_results().push_back({1, 10, 12, 6, 0});
        xt_bsolid_results().push_back({0, 11, 17, 2, 5});
        xt_bsolid_results().push_back({1, 12, 20, 4, 0});
    }
};

const char* const kRule = "|------------------------------------------------|\n";

// Successful solids are only counted, while a failed one also gets its own row. Three records with
// one failure give 3, 2 and 1, then a single row for id 17 with 2 good and 5 failed faces.
TEST_F(SolidSummaryTest, TextFormWithAFailedSolid) {
    three_solids_one_failed();
    print_solid_processing_summary();
    EXPECT_EQ(written(), std::string("\n") + kRule + "|     Solid Processing Summary                   |\n" + kRule +
                             "| B solids    | Successful       | Failed        |\n" + kRule +
                             "|      3      |      2           |      1        |\n" + kRule +
                             "| Bsol gco id | Successful Faces | Failed Faces  |\n" + kRule +
                             "|     17      |      2           |      5        |\n" + kRule);
}

TEST_F(SolidSummaryTest, TextFormOfOpenSolidsOnly) {
    // The three values are the open solids processed, their successful faces and their failed
    // faces. With no B solid recorded, the B solid table is left out entirely, and the output ends
    // in a dash line without the side bars of kRule.
    xt_open_solid_results() = {4, 30, 2};
    print_solid_processing_summary();
    EXPECT_EQ(written(), std::string("\n") + kRule + "|     Solid Processing Summary                   |\n" + kRule +
                             "| Open Solids | Successful Faces | Failed Faces  |\n" + kRule +
                             "|      4      |     30           |      2        |\n" +
                             "--------------------------------------------------\n");
}

// The same records as in the text form, chosen by progress_xml alone. The open solids form an
// element of their own after the solid summary has closed, not a child of it.
TEST_F(SolidSummaryTest, XmlForm) {
    run_options.progress_xml = 1;
    three_solids_one_failed();
    xt_open_solid_results() = {1, 3, 0};
    print_solid_processing_summary();
    EXPECT_EQ(written(),
              "<Solid_Processing_Summary>\n"
              "<B_Solid Description=\"Number of B Solids processed\"> 3 </B_Solid>\n"
              "<B_Solid Description=\"Number of B Solids successful\"> 2 </B_Solid>\n"
              "<B_Solid Description=\"Number of B Solids failed\"> 1 </B_Solid>\n"
              "<Solid_Processing_Failure>\n"
              "  <B_Solid_Failure Description=\"B Solid GCO ID\"> 17 </B_Solid_Failure>\n"
              "  <B_Solid_Failure Description=\"Successful Faces\"> 2 </B_Solid_Failure>\n"
              "  <B_Solid_Failure Description=\"Failed Faces\"> 5 </B_Solid_Failure>\n"
              "</Solid_Processing_Failure>\n"
              "</Solid_Processing_Summary>\n"
              "<Open_Solid_Process_Status>\n"
              "<Open_Solid Description=\"Number of Open Solids processed\"> 1 </Open_Solid>\n"
              "<Open_Solid Description=\"Number of Successful Faces\"> 3 </Open_Solid>\n"
              "<Open_Solid Description=\"Number of Failed Faces\"> 0 </Open_Solid>\n"
              "</Open_Solid_Process_Status>\n");
}

TEST_F(SolidSummaryTest, XmlFormOfSurfacesOnlyAndNothingProcessed) {
    print_solid_processing_summary();
    // With nothing recorded the text form writes nothing at all, not even its leading blank line
    // or title.
    EXPECT_EQ(written(), "");
    run_options.progress_xml = 1;
    xt_open_solid_results() = {2, 2, 0};
    print_solid_processing_summary();
    // The opening tag with its newline is 27 characters and the closing one 28, so 55 covers
    // exactly the empty element. Unlike the text form, the XML form writes this wrapper even when
    // there are no B solids; the open solid part after it is not compared.
    EXPECT_EQ(written().substr(0, 55), "<Solid_Processing_Summary>\n</Solid_Processing_Summary>\n");
}

}  // namespace
