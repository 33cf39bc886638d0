// The body report and its small-body filter: one large sheet kept beside
// sheets below a thousandth of its area, the tiny-box limit (just below and
// just above 0.0254 mm, and in an inch model), a solid's area as its surface
// area, bodies whose type cannot be asked (dropped, counted as a mismatch),
// no area at all (only tiny bodies dropped), and bad arguments.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <string>
#include <vector>

#include "base/run_options.h"
#include "parasolid/ps_geometry_test_support.h"
#include "parasolid/ps_sew_bodies.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_topology.h"

namespace ps_body_report_test {

class PsBodyReport : public PsGeometryTest {
protected:
    void SetUp() override {
        PsGeometryTest::SetUp();
        saved_ = run_options;
        run_options.debug = 1;
        run_options.info = 1;
        run_options.screenprint = 0;
    }
    void TearDown() override {
        run_options = saved_;
        PsGeometryTest::TearDown();
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }

    // A sheet of the square [x, x + side]^2 in the plane z = 0, in the
    // layer's millimetres.
    static int report_square(double x, double side) {
        BRepBuilderAPI_MakePolygon polygon(gp_Pnt(x, 0, 0), gp_Pnt(x + side, 0, 0), gp_Pnt(x + side, side, 0),
                                           gp_Pnt(x, side, 0), true);
        int body = 0;
        EXPECT_EQ(pk_layer::import_shape(BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face(), KI_body_sheet, nullptr,
                                         &body),
                  KI_no_errors);
        return body;
    }
    static int report_wire(double length) {
        int body = 0;
        EXPECT_EQ(pk_layer::import_shape(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(length, 0, 0)).Edge(),
                                         KI_body_wire, nullptr, &body),
                  KI_no_errors);
        return body;
    }
    static std::vector<int> kept_of(const std::vector<ps_body_record>& records) {
        std::vector<int> keep;
        for (const ps_body_record& r : records) keep.push_back(r.keep);
        return keep;
    }

private:
    RunOptions saved_{};
};

TEST_F(PsBodyReport, SmallSheetsBesideALargeOneAreDropped) {
    // 100 x 100 = 10000 mm^2; the limit is 10 mm^2.
    const std::vector<int> tags = {report_square(0, 1), report_square(200, 100), report_square(400, 3),
                                   report_square(600, 3.17)};
    std::vector<ps_body_record> records;
    ASSERT_EQ(report_ps_bodies(4, tags.data(), &records), 0);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(kept_of(records), (std::vector<int>{0, 1, 0, 1}));  // 9 below 10, 10.05 not
    EXPECT_NEAR(records[1].area, 10000.0, 1e-6);
    EXPECT_NEAR(records[0].area, 1.0, 1e-9);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].tag, tags[i]);
        EXPECT_EQ(records[i].type, KI_body_sheet);
        EXPECT_EQ(records[i].faces, 1);
        EXPECT_EQ(records[i].tiny, 0);
    }
    EXPECT_TRUE(logged("INFO : Body 1 : tag " + std::to_string(tags[1]) + " : Type : Sheet Body \n")) << log();
    EXPECT_TRUE(logged("INFO : Bounding Box (XT brep) Upper Point X=300.000000 Y=100.000000 Z=0.000000\n")) << log();
    EXPECT_TRUE(logged("INFO : Surface area = 10000.0000000000\n")) << log();
    EXPECT_TRUE(logged("INFO : No. of sheet bodies created = 4\n"));
    EXPECT_TRUE(logged("INFO : Min - Max surface area of bodies = 1.000000 - 10000.000000\n")) << log();
    EXPECT_TRUE(logged("INFO : No. of sheet bodies flagged for keeping = 2\n"));
    EXPECT_TRUE(logged("INFO : No. of solid bodies flagged for keeping = 0\n"));
    EXPECT_TRUE(logged("INFO : A single solid has NOT been created??\n"));
    EXPECT_FALSE(logged("Mis-match"));
}

// The tiny limit 0.0254 mm on the box diagonal: a square of side 0.017
// (diagonal 0.02404) is tiny and dropped although it is the only body, one
// of 0.018 (diagonal 0.02546) is not.
TEST_F(PsBodyReport, TinyBoxIsDroppedWhateverItsArea) {
    const std::vector<int> tags = {report_square(0, 0.017)};
    std::vector<ps_body_record> records;
    ASSERT_EQ(report_ps_bodies(1, tags.data(), &records), 0);
    EXPECT_EQ(records[0].tiny, 1);
    EXPECT_EQ(records[0].keep, 0);
    EXPECT_TRUE(logged("INFO : Body : " + std::to_string(tags[0]) + " : marked as tiny\n")) << log();

    const std::vector<int> more = {report_square(0, 0.018)};
    ASSERT_EQ(report_ps_bodies(1, more.data(), &records), 0);
    EXPECT_EQ(records[0].tiny, 0);
    EXPECT_EQ(records[0].keep, 1);
}

// In an inch model the limit is 0.0254 / 25.4 = 0.001 inch and areas are
// square inches.
TEST_F(PsBodyReport, InchModelLimitsAndArea) {
    run_options.units = 25.4;
    run_options.scale = 1000.0 / 25.4;
    const std::vector<int> tags = {report_square(0, 25.4), report_square(100, 0.0254 * 0.6)};
    std::vector<ps_body_record> records;
    ASSERT_EQ(report_ps_bodies(2, tags.data(), &records), 0);
    EXPECT_NEAR(records[0].area, 1.0, 1e-9);  // one square inch
    EXPECT_EQ(records[0].tiny, 0);
    EXPECT_EQ(records[1].tiny, 1);  // diagonal 0.00085 inch
    EXPECT_EQ(kept_of(records), (std::vector<int>{1, 0}));
    EXPECT_TRUE(logged("INFO : Bounding Box (XT brep) Upper Point X=1.000000 Y=1.000000 Z=0.000000\n")) << log();
}

TEST_F(PsBodyReport, SolidAreaIsItsSurfaceArea) {
    int solid = 0;
    ASSERT_EQ(pk_layer::import_shape(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid, nullptr, &solid),
              KI_no_errors);
    const std::vector<int> tags = {solid, report_square(100, 1)};
    std::vector<ps_body_record> records;
    ASSERT_EQ(report_ps_bodies(2, tags.data(), &records), 0);
    EXPECT_EQ(records[0].type, KI_body_solid);
    EXPECT_EQ(records[0].faces, 6);
    EXPECT_NEAR(records[0].area, 2 * (200 + 600 + 300), 1e-6);
    EXPECT_EQ(kept_of(records), (std::vector<int>{1, 0}));  // 1 < 2.2
    EXPECT_TRUE(logged("INFO : Body 0 : tag " + std::to_string(solid) + " : Type : Solid Body \n")) << log();
    EXPECT_TRUE(logged("INFO : No. of solid bodies created = 1\n"));
    EXPECT_TRUE(logged("INFO : No. of solid bodies flagged for keeping = 1\n"));
    EXPECT_FALSE(logged("A single solid has NOT been created"));
}

// A tag whose type cannot be asked keeps the start record and is dropped
// when another body has an area; the counts then do not add up.
TEST_F(PsBodyReport, BodyWhoseTypeCannotBeAsked) {
    int stale = report_square(50, 1);
    int ifail = -1;
    DELENT(&stale, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const std::vector<int> tags = {report_square(0, 10), stale};
    std::vector<ps_body_record> records;
    ASSERT_EQ(report_ps_bodies(2, tags.data(), &records), 0);
    EXPECT_EQ(records[1].tag, 0);
    EXPECT_EQ(records[1].type, 0);
    EXPECT_EQ(records[1].area, 0.0);
    EXPECT_EQ(records[1].faces, 0);
    EXPECT_EQ(kept_of(records), (std::vector<int>{1, 0}));
    EXPECT_TRUE(logged("INFO : Mis-match in processed bodies\n")) << log();
    EXPECT_TRUE(logged("INFO : No. of bodies flagged for deleting = 1\n"));
    EXPECT_TRUE(logged("INFO : Total No. of bodies = 2\n"));
}

// No area anywhere (wire bodies have none): only the tiny body goes.
TEST_F(PsBodyReport, WithoutAnyAreaOnlyTinyBodiesAreDropped) {
    const std::vector<int> tags = {report_wire(5), report_wire(0.01), report_wire(2)};
    std::vector<ps_body_record> records;
    ASSERT_EQ(report_ps_bodies(3, tags.data(), &records), 0);
    EXPECT_EQ(kept_of(records), (std::vector<int>{1, 0, 1}));
    for (const ps_body_record& r : records) EXPECT_EQ(r.area, 0.0);
    EXPECT_FALSE(logged("Surface area ="));
}

TEST_F(PsBodyReport, EmptyListAndBadArguments) {
    std::vector<ps_body_record> records(3);
    EXPECT_EQ(report_ps_bodies(0, nullptr, &records), 0);
    EXPECT_TRUE(records.empty());
    const int tag = report_square(0, 1);
    EXPECT_EQ(report_ps_bodies(-1, &tag, &records), -1);
    EXPECT_EQ(report_ps_bodies(1, nullptr, &records), -1);
    EXPECT_EQ(report_ps_bodies(1, &tag, nullptr), -1);
    ASSERT_EQ(report_ps_bodies(1, &tag, &records), 0);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].keep, 1);
}

// A tag listed twice is reported twice, both records the same.
TEST_F(PsBodyReport, RepeatedTagGivesTwoEqualRecords) {
    const int tag = report_square(0, 2);
    const std::vector<int> tags = {tag, tag};
    std::vector<ps_body_record> records;
    ASSERT_EQ(report_ps_bodies(2, tags.data(), &records), 0);
    EXPECT_EQ(records[0].tag, records[1].tag);
    EXPECT_EQ(records[0].area, records[1].area);
    EXPECT_EQ(kept_of(records), (std::vector<int>{1, 1}));
}

}  // namespace ps_body_report_test
