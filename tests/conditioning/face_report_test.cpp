// The face structure report and its edge section: the context lines and the
// tolerance default, faces without domains, loops running the wrong way, the
// one-edge loop around a cylinder's seam, (u, v) curves at and beyond the
// surface range, 3D edges whose direction flag or position is wrong, the
// deviation measures, and damaged faces that must give their "UNABLE" and "*"
// lines without reading outside an array.
#include "conditioning/face_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "conditioning/face_edge_checks.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "support/brep_test_solids.h"
#include "support/test_constants.h"
#include "support/test_progress_file.h"

namespace {

// A (u, v) corner of a loop.
struct UvCorner {
    double u, v;
};

// A face built in a block of its own: slot 0 a placeholder point, then the
// surface, and for every loop side its string, vertices and edge.
struct ReportModel {
    // The model owns the block and the objects appended to it: the destructor frees them together,
    // so a test must not free an entity it has added, only parts it detaches and replaces.
    gco_block block = make_test_block(32);
    // Both ids stay -1 until something is added. face_object() uses face as an array index without
    // checking it, so it is valid only after build() or a direct assignment of face.
    int32_t surface = -1;
    int32_t face = -1;
    // edges[k] and curves[k] belong to side k, counted through the loops in order, and vertices[k]
    // is the corner where that side starts. They are filled only when build() runs with
    // solid_edges.
    std::vector<int32_t> edges, curves, vertices;

    // Slot 0 must be taken by something unused, because an edge id of 0 in a face means that the
    // side has no 3D edge. A real edge stored there could not be told from a missing one.
    ReportModel() { append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n'); }
    // The destructor frees the block, so a copied model would free the same entities a second
    // time.
    ReportModel(const ReportModel&) = delete;
    ReportModel& operator=(const ReportModel&) = delete;
    ~ReportModel() { free_gco_block(&block); }

    // Returns the slot of the new entity, which serves as its id wherever one entity refers to
    // another.
    int32_t add(int type, void* object) { return append_test_entity(&block, type, object); }
    gco_face* face_object() { return static_cast<gco_face*>(block.gco_data[face].entity); }
    gco_edge* edge_object(int k) { return static_cast<gco_edge*>(block.gco_data[edges[k]].entity); }
    gco_string* string_object(int k) { return static_cast<gco_string*>(block.gco_data[curves[k]].entity); }

    // Loops of straight (u, v) sides; with solid_edges each side gets a
    // straight 3D string from the surface point of its start to that of its
    // end (through map), vertices at the corners and an edge, else id 0.
    void build(const std::vector<std::vector<UvCorner>>& loops, void (*map)(double, double, double*),
               bool solid_edges = true) {
        // The face needs its full number of sides when it is created, since the sides of its loops
        // share one curve list and one edge list.
        int total = 0;
        for (const auto& l : loops) total += static_cast<int>(l.size());
        // The surface has to be added before build() runs, because its id is stored in the face
        // here. The -1 in front of it is the solid, so the report says that the face belongs to
        // none.
        gco_face* f = create_face(2100, -1, surface, static_cast<int>(loops.size()), total, 1);
        // The index i is not reset between loops, so the sides of a loop are contiguous in the
        // lists. With two loops of four sides, the first takes 0 to 3 and the second 4 to 7.
        int i = 0;
        for (size_t d = 0; d < loops.size(); ++d) {
            const auto& l = loops[d];
            const int n = static_cast<int>(l.size());
            f->nedges[d] = n;
            // Neighbouring sides share one vertex entity: the end vertex of side k is the start
            // vertex of side k + 1. Moving or damaging one vertex therefore affects two edges.
            std::vector<int32_t> corner_vertices;
            if (solid_edges)
                for (const UvCorner& c : l) {
                    double p[3];
                    map(c.u, c.v, p);
                    corner_vertices.push_back(add(GCO_VERTEX, create_vertex(2300, p, -1, 0, nullptr)));
                    vertices.push_back(corner_vertices.back());
                }
            for (int k = 0; k < n; ++k, ++i) {
                const UvCorner& a = l[k];
                // The modulo closes the loop: with four corners, side 3 runs from corner 3 back to
                // corner 0. A loop of two corners gives two sides, one there and one back.
                const UvCorner& b = l[(k + 1) % n];
                create_uv_line(a.u, a.v, b.u, b.v, &f->curvelist[i]);
                if (!solid_edges) continue;
                double p[6];
                // The 3D ends come from the same corners as the (u, v) line, so curve and edge
                // agree as long as map matches the surface. Three doubles go to p for the start
                // and three to p + 3 for the end.
                map(a.u, a.v, p);
                map(b.u, b.v, p + 3);
                const int32_t curve = add(GCO_STRING, create_string(303, p, 304));
                const int32_t faces[2] = {-1, -1};
                const int32_t verts[2] = {corner_vertices[k], corner_vertices[(k + 1) % n]};
                const int32_t edge = add(GCO_EDGE, create_edge(2200, curve, 0, faces, verts));
                curves.push_back(curve);
                edges.push_back(edge);
                f->edgeptr[i] = edge;
            }
        }
        // The face goes in last, when the ids of its edges are known. Tests that need damaged data
        // change the finished face through face_object().
        face = add(GCO_FACE, f);
    }
};

// Matches both the plane and the unit psurface used here, where u is x and v is y at z = 0.
// Strings built through it lie exactly on the surface, and a deviation appears only when a test
// moves something.
void on_xy(double u, double v, double* p) {
    p[0] = u;
    p[1] = v;
    p[2] = 0.0;
}

int32_t add_plane(ReportModel& m) { return m.surface = m.add(GCO_PLANE, create_plane(0)); }

// The flat bilinear psurface over the unit square of z = 0, range 0..1 both ways.
int32_t add_unit_psurface(ReportModel& m) {
    // Four control points of x, y, z and weight, with the first direction running fastest: (0,0),
    // (1,0), (0,1), (1,1). All weights are 1, so (u, v) maps straight to (x, y).
    const double pts[16] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1};
    return m.surface = m.add(GCO_PSURFACE, create_psurface(800, 1, 1, 2, 2, pts, 0.0));
}

int32_t add_cylinder(ReportModel& m) {
    const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    return m.surface = m.add(GCO_CYLINDER, create_cylinder(3000, 1.0, c, x, z));
}

// Anticlockwise in (u, v), which is the direction the report expects of an outer loop. An inner
// loop has to run clockwise.
const std::vector<UvCorner> kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Matches any part of the text, so the leading star or blanks and the closing newline in an
// expected string are what tie it to a particular line.
bool fr_has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

// Counts matches that do not overlap, since the search resumes behind the last one. The line must
// not be empty, or the search would never advance.
int count_of(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) ++n;
    return n;
}

// The edge sections of a report, in order (each from its "   2D edge" line
// to the next).
std::vector<std::string> edge_sections(const std::string& text) {
    // Text before the first mark is dropped and the last section runs to the end of the text,
    // including the end line. Section k is edge k only while the text holds a single report.
    std::vector<std::string> out;
    const std::string mark = "   2D edge   ";
    size_t at = text.find(mark);
    while (at != std::string::npos) {
        const size_t next = text.find(mark, at + mark.size());
        out.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return out;
}

// The number after a label, NaN when the label is missing.
double value_after(const std::string& text, const std::string& label) {
    // Takes the first match only. The label must carry its exact prefix, because a starred line
    // and an unstarred one differ just in the first character. The NaN for a missing label makes
    // EXPECT_NEAR fail, so an absent line cannot pass as a zero.
    const size_t at = text.find(label);
    if (at == std::string::npos) return kNaN;
    return std::strtod(text.c_str() + at + label.size(), nullptr);
}

// Fixture that sends the report to a progress file and reads it back as text. The run options and
// the message log state are global, so they are reset before and after each test to keep one
// test's settings out of the next.
class FaceReport : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come before the assignments below, which it would otherwise undo. With
        // info at 0 the report's structure lines are not written.
        reset_run_options(run_options);
        reset_message_log_state();
        run_options.info = 1;
        run_options.screenprint = 0;
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to read a
        // file that was not opened.
        ASSERT_TRUE(progress_.open("face_report_"));
    }
    void TearDown() override {
        progress_.close();
        reset_run_options(run_options);
        reset_message_log_state();
    }
    // Returns everything written since the file was opened, not just this report. A test that runs
    // several reports must count across them, cut off the earlier text, or close and reopen the
    // file before it checks that a line is absent.
    std::string report(ReportModel& m, int mode = 0, double tol = 0.001) {
        check_gco_face(&m.block, m.face, nullptr, mode, tol);
        return progress_.written();
    }
    std::string written() const { return progress_.written(); }
    TestProgressFile progress_;
};

}  // namespace

// ---- Context ------------------------------------------------------------------------

TEST_F(FaceReport, ToleranceZeroTakesTheDefaultOfTheModelUnit) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    // A tolerance of 0 asks for the default. For mm that is 0.0025, and the inch value checked
    // further down is 0.0001. It is a figure of its own and not a conversion, as 0.0025 / 25.4
    // would print as 0.000098.
    std::string text = report(m, 0, 0.0);
    EXPECT_TRUE(fr_has(text, "3D tolerance being used = 0.002500\n"));
    EXPECT_TRUE(fr_has(text, "Model units are mm\n"));

    run_options.units = 25.4;
    check_gco_face(&m.block, m.face, nullptr, 0, 0.0);
    // The text now holds both reports. The checks still tell them apart because the mm and inch
    // lines differ.
    text = written();
    EXPECT_TRUE(fr_has(text, "3D tolerance being used = 0.000100\n"));
    EXPECT_TRUE(fr_has(text, "Model units are inch\n"));
}

TEST_F(FaceReport, NamesTheFaceAndSolidAndEndsWithTheEndLine) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    set_tag_attribute(m.block.gco_data, m.face, "TOP");
    set_tag_attribute(m.block.gco_data, m.surface, "PLANE1");
    const std::string text = report(m);
    EXPECT_TRUE(fr_has(text, "----------- GCO FACE OBJECT STRUCTURE -----------\n"));
    EXPECT_TRUE(fr_has(text, "Gco id of Face   = " + std::to_string(m.face) + ",   Name : TOP\n"));
    EXPECT_TRUE(fr_has(text, "Does not belong to a solid\n"));
    EXPECT_TRUE(fr_has(text, "Has base Surface = " + std::to_string(m.surface) + ",   Name : PLANE1\n"));
    EXPECT_TRUE(fr_has(text, "  Surface type PLANE\n"));
    EXPECT_TRUE(fr_has(text, "  Face min u,v  = (0.000000,0.000000)\n"));
    EXPECT_TRUE(fr_has(text, "  Face max u,v  = (1.000000,1.000000)\n"));
    // A consistent face: no line of a problem anywhere.
    EXPECT_EQ(count_of(text, "\n*"), 0) << text;
    // The last 55 characters are the end line with its newline, so the comparison also proves that
    // nothing is written after it.
    EXPECT_EQ(text.substr(text.size() - 55), "---------------------- END ---------------------------\n");
}

TEST_F(FaceReport, SolidThatIsNotDefinedIsSaidSo) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    m.face_object()->solid = 5000;   // beyond the block
    EXPECT_TRUE(fr_has(report(m), "Belongs to BREPSOL = 5000, but its not currently defined\n"));
}

TEST_F(FaceReport, SlotThatHoldsNoFaceGivesTheNullReport) {
    ReportModel m;
    add_plane(m);
    // Three ids that lead to no face: a slot holding a plane, one far beyond the block and a
    // negative one. With no face object passed either, each gives a null report that is still
    // closed by its end line.
    check_gco_face(&m.block, m.surface, nullptr, 0, 0.001);
    check_gco_face(&m.block, 100000, nullptr, 0, 0.001);
    check_gco_face(&m.block, -1, nullptr, 0, 0.001);
    EXPECT_EQ(count_of(written(), " NULL \n"), 3);
    EXPECT_EQ(count_of(written(), "---------------------- END"), 3);
}

TEST_F(FaceReport, WritesNothingWithInfoOffButThePlaneDetails) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    // Has to follow SetUp, which turns info on. Mode 1 asks for the surface details, and those of
    // the plane are written whatever info says.
    run_options.info = 0;
    const std::string text = report(m, 1);
    EXPECT_FALSE(fr_has(text, "GCO FACE OBJECT STRUCTURE"));
    // The coefficients describe 0x + 0y + 1z + 0 = 0, the plane z = 0, with u along x and v along
    // y.
    EXPECT_TRUE(fr_has(text, "  Plane coeffs = (0.000000, 0.000000, 1.000000, 0.000000)\n"));
    EXPECT_TRUE(fr_has(text, "  uvec = (1.000000, 0.000000, 0.000000)\n"));
    EXPECT_TRUE(fr_has(text, "  vvec = (0.000000, 1.000000, 0.000000)\n"));
}

TEST_F(FaceReport, SphereDetailsGiveTheThirdAxis) {
    const double c[3] = {1, 2, 3}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    // This sphere is never put into a block, so the test has to free it itself.
    gco_sphere* s = create_sphere(3200, 2.0, c, x, z);
    run_options.info = 0;
    EXPECT_EQ(print_sphere_details(s), 0);
    free_sphere(&s);
    const std::string text = written();
    EXPECT_TRUE(fr_has(text, "  radius = 2.000000\n"));
    EXPECT_TRUE(fr_has(text, "  org    = (1.000000, 2.000000, 3.000000)\n"));
    // The y axis is not an input. It is the cross product of z and x: (0,0,1) x (1,0,0) = (0,1,0).
    EXPECT_TRUE(fr_has(text, "  yvec   = (0.000000, 1.000000, 0.000000)\n"));
    EXPECT_TRUE(fr_has(text, "  zvec   = (0.000000, 0.000000, 1.000000)\n"));
}

// ---- Domains and surface check data -------------------------------------------------

TEST_F(FaceReport, FaceWithoutDomainsHasCheckDataWithin) {
    ReportModel m;
    add_plane(m);
    // Made directly with no loops and no sides, since there are no curves to build. The face
    // extents cannot come from a loop here, and the check point at (5, 5) must still count as
    // within them.
    m.face = m.add(GCO_FACE, create_face(2100, -1, m.surface, 0, 0, 1));
    const double p[3] = {5, 5, 0}, uv[2] = {5, 5};
    set_facet_point_attribute(m.block.gco_data, m.face, p, uv);
    const std::string text = report(m);
    EXPECT_TRUE(fr_has(text, "* Face has NO domains\n"));
    EXPECT_TRUE(fr_has(text, "Face has Surface Check data\n"));
    EXPECT_TRUE(fr_has(text, "    Check Data UV extents are within Face UV extents\n"));
    EXPECT_FALSE(fr_has(text, "Domain 0"));
    EXPECT_FALSE(fr_has(text, "2D edge"));
}

TEST_F(FaceReport, CheckPointsFarFromTheSurfaceOrBeyondTheFaceAreStarred) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    const double near[3] = {0.5, 0.5, 0.0}, near_uv[2] = {0.5, 0.5};
    // The far point lies 0.1 above the plane, while its stored v of 1.5 is outside the face's 0 to
    // 1. The expected distance is 0.1, so it is measured to the nearest surface point: the point
    // at the stored (0.25, 1.5) is about 1.005 away.
    const double far[3] = {0.25, 0.5, 0.1}, far_uv[2] = {0.25, 1.5};
    set_facet_point_attribute(m.block.gco_data, m.face, near, near_uv);
    // A second call adds a point to the first instead of replacing it, hence the count of 2 below.
    set_facet_point_attribute(m.block.gco_data, m.face, far, far_uv);
    const std::string text = report(m, 4);
    EXPECT_TRUE(fr_has(text, "  Number of points = 2\n"));
    EXPECT_TRUE(fr_has(text, "  Check Point at max dist  0.250000 0.500000 0.100000\n"));
    EXPECT_TRUE(fr_has(text, "*   Distance from Face = 0.100000\n"));
    // The maximum is taken for u and v separately: 0.5 comes from the near point and 1.5 from the
    // far one, so no single check point has these coordinates.
    EXPECT_TRUE(fr_has(text, "    Max u,v  = (0.500000,1.500000)\n"));
    EXPECT_TRUE(fr_has(text, "*   Check Data UV extents are BEYOND Face UV extents\n"));
    // Mode 4 lists them at the end.
    EXPECT_TRUE(fr_has(text, "     2 3D Surface Check Points :-\nINS POI: X0.500000 Y0.500000 Z0.000000\n"
                          "INS POI: X0.250000 Y0.500000 Z0.100000\n     Corresponding uv data points :-\n"
                          "INS POI: X0.500000 Y0.500000 Z0\nINS POI: X0.250000 Y1.500000 Z0\n"));
}

TEST_F(FaceReport, GivenFaceObjectHasNoNameAndNoCheckData) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    set_tag_attribute(m.block.gco_data, m.face, "TOP");
    const double p[3] = {0.5, 0.5, 0.0}, uv[2] = {0.5, 0.5};
    set_facet_point_attribute(m.block.gco_data, m.face, p, uv);
    // Passing the object with id -1 reports a face that has no slot. The name and the check points
    // hang on the slot, so neither appears, even in mode 4, while the domains are reported as
    // usual.
    check_gco_face(&m.block, -1, m.face_object(), 4, 0.001);
    const std::string text = written();
    EXPECT_TRUE(fr_has(text, "Gco id of Face   = -1,   Name : \n"));
    EXPECT_FALSE(fr_has(text, "Surface Check"));
    EXPECT_TRUE(fr_has(text, "Domain 0\n"));
}

TEST_F(FaceReport, LoopsRunningTheWrongWayAreNamed) {
    ReportModel m;
    add_plane(m);
    // Outer loop clockwise, inner loop anticlockwise: both wrong.
    m.build({{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}}, on_xy, false);
    const std::string wrong = report(m);
    EXPECT_TRUE(fr_has(wrong, "*  Outer loop is CLOCKWISE\n"));
    EXPECT_TRUE(fr_has(wrong, "*  Inner loop is ANTI-CLOCKWISE\n"));

    ReportModel right;
    add_plane(right);
    right.build({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}}, on_xy, false);
    // A fresh file is needed because written() would still return the first report, whose
    // CLOCKWISE lines would defeat the checks for absence.
    progress_.close();
    ASSERT_TRUE(progress_.open("face_report_right_"));
    const std::string fine = report(right);
    // CLOCKWISE is also part of ANTI-CLOCKWISE, so one search rules out both messages.
    EXPECT_FALSE(fr_has(fine, "CLOCKWISE"));
    EXPECT_FALSE(fr_has(fine, "GREATER area"));
    EXPECT_TRUE(fr_has(fine, "   Index range of edges in this domain: 4 to 7\n"));
}

TEST_F(FaceReport, InnerLoopLargerThanTheOuterOneAndTinyLoopsAreStarred) {
    ReportModel m;
    add_plane(m);
    // The outer loop has an area of 0.0001 and the inner one of 9. The inner loop runs clockwise,
    // which gives a signed area of -9, so the report has to compare sizes without their sign.
    m.build({{{0, 0}, {0.01, 0}, {0.01, 0.01}, {0, 0.01}}, {{0, 0}, {0, 3}, {3, 3}, {3, 0}}}, on_xy, false);
    const std::string text = report(m);
    EXPECT_TRUE(fr_has(text, "*  Outer 2D loop has VERY small area\n"));
    EXPECT_TRUE(fr_has(text, "*  Inner 2D loop has GREATER area than outer loop\n"));
}

TEST_F(FaceReport, LoopRoundTheSeamOfACylinderIsNeitherReversedNorEmpty) {
    // A band of the cylinder: two circles of one edge each, v running once round.
    const std::vector<std::vector<UvCorner>> band = {{{0, 0}, {0, 2 * kPi}}, {{1, 2 * kPi}, {1, 0}}};
    // build() cannot make these loops: from two corners it would add a second side running back.
    // Here each loop is a single curve whose ends differ by a full turn in v.
    auto one_edge_loops = [&](ReportModel& m) {
        gco_face* f = create_face(2100, -1, m.surface, 2, 2, 1);
        f->nedges[0] = f->nedges[1] = 1;
        for (int d = 0; d < 2; ++d)
            create_uv_line(band[d][0].u, band[d][0].v, band[d][1].u, band[d][1].v, &f->curvelist[d]);
        m.face = m.add(GCO_FACE, f);
    };
    ReportModel cylinder;
    add_cylinder(cylinder);
    one_edge_loops(cylinder);
    const std::string text = report(cylinder);
    EXPECT_TRUE(fr_has(text, "  Surface type CYLINDER\n"));
    EXPECT_TRUE(fr_has(text, "* Domain 0 of Face based on CYLINDER\n"));
    EXPECT_TRUE(fr_has(text, "Surface is CLOSED in v direction\n"));
    // On the cylinder v = 0 and v = 2 pi are the same point, so the loop closes and there is no
    // gap. The area it encloses in (u, v) alone is zero, which must not be reported either.
    EXPECT_FALSE(fr_has(text, "may have reversed 2D edges"));
    EXPECT_FALSE(fr_has(text, "ZERO area"));

    // The same loops on a plane are reported.
    ReportModel plane;
    add_plane(plane);
    one_edge_loops(plane);
    progress_.close();
    ASSERT_TRUE(progress_.open("face_report_plane_"));
    const std::string flat = report(plane);
    // On a plane the curve's ends really are 2 pi = 6.283185 apart. The only edge of a loop is
    // also its own predecessor, so both indices are 0.
    EXPECT_TRUE(fr_has(flat, "* Domain [0] may have reversed 2D edges\n    Gap of 6.283185 between edges [0] and [0]\n"));
    EXPECT_TRUE(fr_has(flat, "*  Outer 2D loop has ZERO area\n"));
    EXPECT_TRUE(fr_has(flat, "*  Inner 2D loop has ZERO area\n"));
}

TEST_F(FaceReport, ReversedEdgeNamesTheEdgeBeforeIt) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy, false);
    // The third side runs from (0, 1) to (1, 1) instead of back.
    gco_pcurve*& c = m.face_object()->curvelist[2];
    // c refers to the slot in the face's own list, so the old curve is released and the new one
    // takes its place. Without the free the old curve would be lost.
    free_pcurve(&c);
    create_uv_line(0, 1, 1, 1, &c);
    const std::string text = report(m);
    // Edge 1 ends at (1, 1) and edge 2 now starts at (0, 1), a gap of 1. The message names the
    // edge that starts in the wrong place first and the one before it second.
    EXPECT_TRUE(fr_has(text, "* Domain [0] may have reversed 2D edges\n    Gap of 1.000000 between edges [2] and [1]\n"));
}

// ---- Modes -------------------------------------------------------------------------------

TEST_F(FaceReport, ModeZeroListsNoPointsAndModeTwoListsTwentyPerCurve) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    std::string text = report(m, 0);
    EXPECT_FALSE(fr_has(text, "INS POI"));
    EXPECT_FALSE(fr_has(text, "20 points"));

    check_gco_face(&m.block, m.face, nullptr, 2, 0.001);
    text = written();
    // The mode 0 report is still in this text, but the checks above showed that it lists no
    // points, so the counts belong to the mode 2 report alone.
    EXPECT_EQ(count_of(text, "     20 points actually on the 2D edge "), 4);
    EXPECT_EQ(count_of(text, "     20 points on surface from 2D edge "), 4);
    EXPECT_EQ(count_of(text, "     20 points on 3D edge "), 4);
    // Four edges with three lists each, namely the 2D curve, the surface points under it and the
    // 3D edge, at 20 points a list: 240 lines.
    EXPECT_EQ(count_of(text, "INS POI: "), 4 * 3 * 20);
    EXPECT_TRUE(fr_has(text, "     20 points on 3D edge 1 :-\nINS POI: X1.000000 Y0.000000 Z0.000000\n"));
}

// The nested reports come with mode 1 (and 3) only: the psurface derivative
// report of the base surface and the structure report of each 2D curve.
TEST_F(FaceReport, ModeOneAddsTheSurfaceAndCurveReportsThatModeZeroLeavesOut) {
    ReportModel m;
    // The unit square as a NURBS patch, which stores the knots the
    // derivative report reads.
    const double pts[16] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1};
    const double knots[2] = {0, 1}, origin[3] = {0, 0, 0};
    m.surface = m.add(GCO_PSURFACE, create_psurface(802, 1, 1, 2, 2, pts, 0.0, knots, knots, origin, 0, 0, 0, 0, 0, 0, 0));
    m.build({kUnitSquare}, on_xy);
    const std::string plain = report(m, 0);
    EXPECT_FALSE(fr_has(plain, "Checking Uknotslist:"));
    EXPECT_FALSE(fr_has(plain, "Patch ("));
    EXPECT_FALSE(fr_has(plain, "GCO PCURVE OBJECT STRUCTURE"));
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        // Remembers where the file ended, so that each mode is judged by its own output and mode 3
        // cannot pass on text left by mode 1.
        const size_t before = written().size();
        check_gco_face(&m.block, m.face, nullptr, mode, 0.001);
        const std::string full = written().substr(before);
        EXPECT_TRUE(fr_has(full, "Checking Uknotslist:"));
        EXPECT_TRUE(fr_has(full, "Patch (0,0):\n"));
        EXPECT_EQ(count_of(full, "----------- GCO PCURVE OBJECT STRUCTURE -----------\n"), 4);
        // Works both ways: the point lists have to appear in mode 3 and have to be missing in mode
        // 1.
        EXPECT_EQ(fr_has(full, "INS POI: "), mode == 3);
    }
}

// ---- The 2D part of an edge ---------------------------------------------------------------

TEST_F(FaceReport, CurveReachingTheSurfaceRangeIsWithinAndOnItsSides) {
    ReportModel m;
    add_unit_psurface(m);
    m.build({kUnitSquare}, on_xy);
    const std::string text = report(m);
    EXPECT_TRUE(fr_has(text, "  Surface type PSURFACE\n"));
    EXPECT_TRUE(fr_has(text, "   Not degenerate at umin or umax\n"));
    EXPECT_EQ(count_of(text, "     Curve is within parametric bounds of surface\n"), 4);
    // Each side runs along the border of the 0 to 1 range, so its ends lie on an edge of the
    // surface. Touching the limit counts as within, not beyond.
    EXPECT_EQ(count_of(text, "       Start point is right on an edge of the surface *\n"), 4);
    EXPECT_EQ(count_of(text, "       End point is right on an edge of the surface *\n"), 4);
    EXPECT_FALSE(fr_has(text, "GOES BEYOND"));
}

TEST_F(FaceReport, CurvePassingTheSurfaceRangeGoesBeyondWithItsFirstExtremePoint) {
    struct Case {
        UvCorner a, b;
        const char* line;
    };
    const Case cases[] = {
        {{0.2, 0.5}, {1.0 + 2e-7, 0.5}, "*    Curve GOES BEYOND u-max boundary of surface\n       Point index [19] of 20, u,v = (1.000000, 0.500000)\n"},
        {{-2e-7, 0.5}, {0.8, 0.5}, "*    Curve GOES BEYOND u-min boundary of surface\n       Point index [0] of 20, u,v = (-0.000000, 0.500000)\n"},
        {{0.5, 0.3}, {0.5, -0.5}, "*    Curve GOES BEYOND v-min boundary of surface\n       Point index [19] of 20, u,v = (0.500000, -0.500000)\n"},
    };
    for (const Case& c : cases) {
        ReportModel m;
        add_unit_psurface(m);
        // Two corners give one side from a to b and another back. The expected index belongs to
        // the first: a curve that ends outside has its extreme at point 19, one that starts
        // outside at point 0. The second side passes the same extreme, so neither side may be
        // called within bounds.
        m.build({{c.a, c.b}}, on_xy, false);
        progress_.close();
        ASSERT_TRUE(progress_.open("face_report_beyond_"));
        const std::string text = report(m);
        EXPECT_TRUE(fr_has(text, c.line)) << text;
        EXPECT_TRUE(fr_has(text, "       Surf max u,v  = (1.000000,1.000000)\n"));
        EXPECT_FALSE(fr_has(text, "Curve is within parametric bounds"));
    }
    // Within the slack of 1e-7 the curve is still inside.
    ReportModel m;
    add_unit_psurface(m);
    // An overshoot of 5e-8 stays below the slack, while the 2e-7 in the cases above exceeds it.
    // Both would print as 1.000000, so the message is the only visible difference.
    m.build({{{0.2, 0.5}, {1.0 + 5e-8, 0.5}}}, on_xy, false);
    progress_.close();
    ASSERT_TRUE(progress_.open("face_report_slack_"));
    EXPECT_TRUE(fr_has(report(m), "     Curve is within parametric bounds of surface\n"));
}

TEST_F(FaceReport, PlaneFaceNeverGoesBeyond) {
    ReportModel m;
    add_plane(m);
    // Coordinates of 20000 are far outside the unit square, but a plane has no limits for a curve
    // to pass. The three corners give three sides, hence the count of 3.
    m.build({{{0, 0}, {20000, 0}, {20000, 20000}}}, on_xy, false);
    const std::string text = report(m);
    EXPECT_FALSE(fr_has(text, "GOES BEYOND"));
    EXPECT_EQ(count_of(text, "     Curve is within parametric bounds of surface\n"), 3);
}

TEST_F(FaceReport, CurveThatBreaksAtAKnotIsStarred) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy, false);
    // Degree 2 with a double interior knot at a corner.
    const double pts[20] = {0, 0, 0, 1, 0.5, 0, 0, 1, 1, 0, 0, 1, 1, 0.5, 0, 1, 1, 1, 0, 1};
    // The knot 1 occurs twice, as often as the degree, so the curve passes through its third
    // control point (1, 0). It arrives along x and leaves along y. The distinct knots 0, 1 and 2
    // give the three segment end points listed below.
    const double knots[6] = {0, 0, 1, 1, 2, 2}, zero[3] = {0, 0, 0};
    gco_pcurve*& c = m.face_object()->curvelist[0];
    free_pcurve(&c);
    c = create_pcurve(702, 2, 5, pts, knots, zero, 0, nullptr, 0, 0, 0, 0, 0);
    const std::string text = report(m);
    EXPECT_TRUE(fr_has(text, "     Edgecurve degree 2\n     Edgecurve npts 5\n"));
    EXPECT_TRUE(fr_has(text, "*    Curve has at least one NON-PARALLEL breakpoint tangency\n"));
    EXPECT_TRUE(fr_has(text, "     Points on surface from 2D edge seg end points :-\n     Number of points = 3\n"
                          "     (1) 0.000000 0.000000 0.000000\n     (2) 1.000000 0.000000 0.000000\n"
                          "     (3) 1.000000 1.000000 0.000000\n"));
}

// ---- The 3D part of an edge ---------------------------------------------------------------

TEST_F(FaceReport, DirectionFlagAgainstACurveThatFollowsTheEdgeIsWrong) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    // Only the flag is changed. The vertices still agree with the string, so the flag is the odd
    // one out and is blamed.
    m.face_object()->direction[1] = -1;   // the string still runs from (1, 0) to (1, 1)
    const std::vector<std::string> sections = edge_sections(report(m));
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_TRUE(fr_has(sections[1], "(opposite to 2D edge)\n"));
    EXPECT_TRUE(fr_has(sections[1], "*    Edgedirn flag is WRONG\n")) << sections[1];
    EXPECT_TRUE(fr_has(sections[1], "     Start vertex EQUAL to start point of 3D edge\n"));
    for (int k : {0, 2, 3}) EXPECT_FALSE(fr_has(sections[k], "WRONG")) << sections[k];
}

TEST_F(FaceReport, DirectionFlagAndVerticesBothAgainstTheCurveDefineItTheWrongWay) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    m.face_object()->direction[1] = -1;
    // Flag and vertices now agree with each other and contradict the string, so the report blames
    // the 3D curve instead of the flag.
    std::swap(m.edge_object(1)->vertid[0], m.edge_object(1)->vertid[1]);
    const std::vector<std::string> sections = edge_sections(report(m));
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_TRUE(fr_has(sections[1], "*    3D edge defined in WRONG direction\n")) << sections[1];
    EXPECT_FALSE(fr_has(sections[1], "Edgedirn flag"));
}

TEST_F(FaceReport, VerticesAtTheWrongEndsAreNamed) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    // The flag still fits the string and only the vertices are exchanged, so they are named and
    // the edge itself still matches its surface points.
    std::swap(m.edge_object(2)->vertid[0], m.edge_object(2)->vertid[1]);
    const std::vector<std::string> sections = edge_sections(report(m));
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_TRUE(fr_has(sections[2], "*    Vertices associated with WRONG ends of 3D edge\n")) << sections[2];
    EXPECT_TRUE(fr_has(sections[2], "     Edge start is EQUAL to its surface point\n"));
}

TEST_F(FaceReport, EdgeLeavingTheSurfaceHasStarredDeviationsAlone) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    gco_string* s = m.string_object(1);
    // Entries 2 and 5 are the z values of the string's two points. Raising both by 0.01 lifts the
    // edge parallel to the plane, so the distance is the same along its length and ten times the
    // tolerance of 0.001.
    s->sections[0].points[2] = s->sections[0].points[5] = 0.01;
    const std::vector<std::string> sections = edge_sections(report(m));
    ASSERT_EQ(sections.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const bool raised = k == 1;
        // Comparing with raised demands the starred line in section 1 and its absence in the other
        // three, so a false alarm on a good edge fails as well.
        EXPECT_EQ(fr_has(sections[k], "*    Max deviation from surface curve = "), raised) << sections[k];
        EXPECT_EQ(fr_has(sections[k], "*    Max deviation from surface = "), raised) << sections[k];
        EXPECT_EQ(fr_has(sections[k], "*      Dist of 3D edge point from surface = "), raised) << sections[k];
    }
    EXPECT_NEAR(value_after(sections[1], "*    Max deviation from surface curve = "), 0.01, 1e-5);
    EXPECT_NEAR(value_after(sections[1], "*    Max deviation from surface = "), 0.01, 1e-5);
    EXPECT_NEAR(value_after(sections[0], "     Max deviation from surface = "), 0.0, 1e-6);
    EXPECT_TRUE(fr_has(sections[1], "     Edge start DOES NOT match its surface point\n"));
    EXPECT_TRUE(fr_has(sections[1], "*      Gap = 0.010000\n"));
    EXPECT_TRUE(fr_has(sections[1], "     2D and 3D edges are NOT SYNCHRONIZED\n") ||
                fr_has(sections[1], "*    2D and 3D edges are NOT SYNCHRONIZED\n"));
    EXPECT_TRUE(fr_has(sections[0], "     2D and 3D edges are synchronized\n"));
    // The next edge starts away from the raised end.
    EXPECT_TRUE(fr_has(sections[2], "     Edge start DOES NOT match end point of previous 3D edge\n"));
}

TEST_F(FaceReport, DeviationMeasuresGiveTheLargestDistance) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    gco_string* s = m.string_object(1);
    s->sections[0].points[2] = s->sections[0].points[5] = 0.01;
    // No distance is negative, so the start value of -5 shows up if the function returns 0 without
    // storing a result.
    double point[3], param, deviation = -5, uv[2], foot[3];
    ASSERT_EQ(max_deviation_from_surface(&m.block, m.face_object(), 1, 0.001, point, &param, &deviation, uv, foot), 0);
    EXPECT_NEAR(deviation, 0.01, 1e-5);
    // point lies on the 3D edge and foot on the surface below it, so their z values differ by the
    // deviation: 0.01 against 0.
    EXPECT_NEAR(point[2], 0.01, 1e-9);
    EXPECT_NEAR(foot[2], 0.0, 1e-9);
    EXPECT_NEAR(uv[0], point[0], 1e-6);

    double curve_dev = -5, p3[3], t2, t3, sdist, suv[2], spoint[3];
    ASSERT_EQ(max_deviation_from_surface_curve(&m.block, m.face_object(), 1, 0.001, &curve_dev, p3, &t2, &t3, &sdist,
                                               suv, spoint),
              0);
    EXPECT_NEAR(curve_dev, 0.01, 1e-5);
    EXPECT_NEAR(sdist, 0.01, 1e-5);

    // The same variables are used again and still hold the 0.01 of edge 1, so the check for 0 also
    // proves that they are overwritten.
    ASSERT_EQ(max_deviation_from_surface(&m.block, m.face_object(), 0, 0.001, point, &param, &deviation, uv, foot), 0);
    EXPECT_NEAR(deviation, 0.0, 1e-9);
}

TEST_F(FaceReport, DeviationMeasuresRefuseWhatIsMissing) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    gco_face* f = m.face_object();
    double point[3], param, deviation, uv[2], foot[3], t2, t3, sdist;
    // The damage below goes to different edges: 0 loses its 2D curve, 2 its edge id and 3 its 3D
    // curve. One fault then cannot hide another. A missing part returns -2, a bad index or an
    // unusable curve -1.
    free_pcurve(&f->curvelist[0]);
    EXPECT_EQ(max_deviation_from_surface_curve(&m.block, f, 0, 0.001, &deviation, point, &t2, &t3, &sdist, uv, foot), -2);
    f->edgeptr[2] = 0;
    EXPECT_EQ(max_deviation_from_surface(&m.block, f, 2, 0.001, point, &param, &deviation, uv, foot), -2);
    // Indices outside the face's uses.
    EXPECT_EQ(max_deviation_from_surface(&m.block, f, 4, 0.001, point, &param, &deviation, uv, foot), -1);
    EXPECT_EQ(max_deviation_from_surface(&m.block, f, -1, 0.001, point, &param, &deviation, uv, foot), -1);
    EXPECT_EQ(max_deviation_from_surface_curve(&m.block, f, 7, 0.001, &deviation, point, &t2, &t3, &sdist, uv, foot), -1);
    // An edge on something that is no curve: nothing to measure.
    m.edge_object(3)->curvid = m.surface;
    EXPECT_EQ(max_deviation_from_surface(&m.block, f, 3, 0.001, point, &param, &deviation, uv, foot), -1);
    EXPECT_EQ(max_deviation_from_surface_curve(&m.block, f, 3, 0.001, &deviation, point, &t2, &t3, &sdist, uv, foot), -1);
}

TEST_F(FaceReport, SegmentEndsOfA3DPcurveAreMatchedWithThe2DOnes) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    const double zero[3] = {0, 0, 0}, knots[3] = {0, 1, 2};
    // The 2D curve and its 3D partner below cover the same straight line from 0 to 1, but their
    // middle points differ, 0.5 against 0.3. The first and last segment ends match numbers 1 and
    // 3, and the middle one matches nothing.
    const double uv_pts[12] = {0, 0, 0, 1, 0.5, 0, 0, 1, 1, 0, 0, 1};
    const double xyz_pts[12] = {0, 0, 0, 1, 0.3, 0, 0, 1, 1, 0, 0, 1};
    gco_pcurve*& c = m.face_object()->curvelist[0];
    free_pcurve(&c);
    c = create_pcurve(702, 1, 3, uv_pts, knots, zero, 0, nullptr, 0, 0, 0, 0, 0);
    const int32_t curve = m.add(GCO_PCURVE, create_pcurve(702, 1, 3, xyz_pts, knots, zero, 0, nullptr, 0, 0, 0, 0, 0));
    // Points the edge at the new curve. The string it used before stays in the block and is freed
    // with it.
    m.edge_object(0)->curvid = curve;
    const std::vector<std::string> sections = edge_sections(report(m));
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_TRUE(fr_has(sections[0], "     Curve type : PCURVE\n       Degree     = 1\n       Numcontrol = 3\n"));
    EXPECT_TRUE(fr_has(sections[0], "     Points from 3D edge seg end points :-\n     Number of points = 3\n"
                                 "     0.000000 0.000000 0.000000  matches (1)\n"
                                 "     0.300000 0.000000 0.000000  No match\n"
                                 "     1.000000 0.000000 0.000000  matches (3)\n"))
        << sections[0];
}

TEST_F(FaceReport, NullGeometryEdgeBetweenDistantSurfacePointsDisagrees) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    // An id of 0 says that the side has no 3D edge. That does not fit a 2D curve whose ends (0, 0)
    // and (1, 0) lie a distance of 1 apart on the surface.
    m.face_object()->edgeptr[0] = 0;
    const std::vector<std::string> sections = edge_sections(report(m));
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_TRUE(fr_has(sections[0], "   Null geometry edge\n*    This DOES NOT agree with 2D edge\n"));
}

// ---- Damaged faces ------------------------------------------------------------------------

TEST_F(FaceReport, EdgeIdsBeyondTheBlockAreUnable) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    m.face_object()->edgeptr[3] = 9999;
    // The largest possible id is a harder case than 9999, because adding to it overflows before
    // any comparison with the size of the block.
    m.face_object()->edgeptr[1] = INT32_MAX;
    m.edge_object(0)->vertid[1] = 123456;
    m.edge_object(2)->curvid = 77777;
    // Mode 3 adds the nested reports and the point lists, so the bad ids also pass through the
    // code that samples edges.
    const std::string text = report(m, 3);
    EXPECT_TRUE(fr_has(text, "*    UNABLE to find 3D edge 9999 in the model\n"));
    EXPECT_TRUE(fr_has(text, "*    UNABLE to find 3D edge 2147483647 in the model\n"));
    EXPECT_TRUE(fr_has(text, "     End vertex   : (gco_id = 123456)\n*      UNABLE to find vertex 123456 in the model\n"));
    // An id outside the block has no entity to take a type from, so its type is given as 0.
    EXPECT_TRUE(fr_has(text, "*    UNRECOGNISED curve type 0\n"));
    EXPECT_TRUE(fr_has(text, "*    UNABLE to obtain max deviation of 3D edge from surface curve\n"));
    EXPECT_TRUE(fr_has(text, "---------------------- END"));
}

TEST_F(FaceReport, VertexLoopsNamingNoVertexAreUnable) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    gco_face* f = m.face_object();
    // A negative edge id stands for a vertex loop, and the vertex is the id with its sign removed.
    // The vertex has to be looked up and its type checked, because this id exists but holds a
    // plane.
    f->edgeptr[0] = -m.surface;     // names a plane
    f->edgeptr[1] = -99999;         // beyond the block
    // The positive counterpart of INT32_MIN does not fit into an int32_t, so the sign cannot
    // simply be flipped.
    f->edgeptr[2] = INT32_MIN;      // names nothing at all
    f->edgeptr[3] = -m.vertices[0];
    const std::string text = report(m);
    EXPECT_EQ(count_of(text, "   Edge is a VERTEX LOOP\n"), 4);
    EXPECT_TRUE(fr_has(text, "*    UNABLE to find vertex " + std::to_string(m.surface) + " of this VERTEX LOOP\n"));
    EXPECT_TRUE(fr_has(text, "*    UNABLE to find vertex 99999 of this VERTEX LOOP\n"));
    // The one valid case: the id is turned back into vertices[0], the corner at (0, 0), and its
    // position is printed.
    EXPECT_TRUE(fr_has(text, "   3D edge curve  3 (gco_id = " + std::to_string(-m.vertices[0]) +
                              ")\n   Edge is a VERTEX LOOP\n     0.000000 0.000000 0.000000\n"));
    EXPECT_TRUE(fr_has(text, "---------------------- END"));
}

TEST_F(FaceReport, NullCurveListsGiveNullEdges) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    gco_face* f = m.face_object();
    // The list itself remains and its four entries become null, which is a different case from the
    // missing list further down.
    for (int i = 0; i < 4; ++i) free_pcurve(&f->curvelist[i]);
    std::string text = report(m, 3);
    EXPECT_TRUE(fr_has(text, "* Unable to calculate Face extents\n"));
    EXPECT_TRUE(fr_has(text, "*  NO outer 2D loop\n"));
    EXPECT_TRUE(fr_has(text, "   but face->curvelist[3] = NULL\n"));
    EXPECT_EQ(count_of(text, "     Null 2D edge\n"), 4);
    EXPECT_EQ(count_of(text, "     2D edge NULL, no 3D edge deviation calculated\n"), 4);
    EXPECT_EQ(count_of(text, "     2D edge NULL, no edge synchronization calculated\n"), 4);

    // No list at all.
    std::free(f->curvelist);
    // The list has just been freed, so the pointer must be cleared before the report reads it and
    // before the destructor frees the face. Its curves were released above, so none is lost with
    // it.
    f->curvelist = nullptr;
    check_gco_face(&m.block, m.face, nullptr, 3, 0.001);
    text = written();
    // Four lines from the first report and four from this one, since the file was not reopened.
    // The same holds for the two end lines.
    EXPECT_EQ(count_of(text, "     Null 2D edge\n"), 8);
    EXPECT_EQ(count_of(text, "---------------------- END"), 2);
}

TEST_F(FaceReport, SurfaceOutsideTheBlockIsUnrecognisedAndUnable) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    // The edges and strings remain intact, so the only thing missing is the surface. Each of the
    // four sides must then fail both its end point evaluation and its deviation from the surface.
    m.face_object()->surfid = 55555;
    const std::string text = report(m);
    EXPECT_TRUE(fr_has(text, "* UNRECOGNISED surface type 0\n"));
    EXPECT_EQ(count_of(text, "*    UNABLE TO EVALUATE SURFACE AT 2D EDGE END POINTS\n"), 4);
    EXPECT_EQ(count_of(text, "*    UNABLE to obtain max deviation of 3D edge from surface\n"), 4);
    EXPECT_TRUE(fr_has(text, "---------------------- END"));
}

TEST_F(FaceReport, PointsThatAreNotNumbersGiveStarredLines) {
    ReportModel m;
    add_plane(m);
    m.build({kUnitSquare}, on_xy);
    // Four separate places get a NaN: the 2D curve of edge 1, the end of the string of edge 2, the
    // vertex at corner 3 and the check point. The report has to reach its end line in spite of
    // them.
    m.face_object()->curvelist[1]->points[0] = kNaN;
    m.string_object(2)->sections[0].points[4] = kNaN;
    static_cast<gco_vertex*>(m.block.gco_data[m.vertices[3]].entity)->org[0] = kNaN;
    const double p[3] = {kNaN, 0, 0}, uv[2] = {kNaN, 0.5};
    set_facet_point_attribute(m.block.gco_data, m.face, p, uv);
    const std::string text = report(m, 4);
    EXPECT_TRUE(fr_has(text, "---------------------- END"));
    const std::vector<std::string> sections = edge_sections(text);
    ASSERT_EQ(sections.size(), 4u);
    // A NaN is neither above nor below the tolerance, so a plain test for a gap that is too large
    // would leave this line without its star. Whether the sign is printed depends on the C
    // library, so both spellings are accepted.
    EXPECT_TRUE(fr_has(sections[2], "*      Gap = nan\n") || fr_has(sections[2], "*      Gap = -nan\n")) << sections[2];
}

TEST(FaceEdgeChecks, BreakpointTangencyLooksOnlyAtFullKnots) {
    const double zero[3] = {0, 0, 0};
    // Degree 2, double knot at 1: straight through the breakpoint, then kinked.
    const double straight[20] = {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4, 0, 0, 1};
    // The first three points run along x to (2, 0) and the last two along y, so the direction
    // turns by 90 degrees at the third point.
    const double kinked[20] = {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 2, 1, 0, 1, 2, 2, 0, 1};
    const double double_knot[6] = {0, 0, 1, 1, 2, 2};
    // The inner knots 1 and 2 occur once each. A curve of degree 2 keeps its tangent direction
    // through a single knot, so the corner in the points does not become a corner in the curve.
    const double single_knots[6] = {0, 0, 1, 2, 3, 3};
    gco_pcurve* a = create_pcurve(702, 2, 5, straight, double_knot, zero, 0, nullptr, 0, 0, 0, 0, 0);
    gco_pcurve* b = create_pcurve(702, 2, 5, kinked, double_knot, zero, 0, nullptr, 0, 0, 0, 0, 0);
    // The same kinked points without a breakpoint of full multiplicity: smooth.
    gco_pcurve* c = create_pcurve(702, 2, 5, kinked, single_knots, zero, 0, nullptr, 0, 0, 0, 0, 0);
    // With nullptr as the target, the new line is taken from the return value. It is one straight
    // segment and has no inner breakpoint to examine.
    gco_pcurve* line = create_uv_line(0, 0, 1, 1, nullptr);
    EXPECT_EQ(check_pcurve_breakpoint_tangency(a, 0.001), 0);
    EXPECT_EQ(check_pcurve_breakpoint_tangency(b, 0.001), 1);
    EXPECT_EQ(check_pcurve_breakpoint_tangency(c, 0.001), 0);
    EXPECT_EQ(check_pcurve_breakpoint_tangency(line, 0.001), 0);
    EXPECT_EQ(check_pcurve_breakpoint_tangency(nullptr, 0.001), 0);
    // p is a copy of each pointer, so freeing through it leaves a, b, c and line dangling. They
    // must not be used after the loop.
    for (gco_pcurve* p : {a, b, c, line}) free_pcurve(&p);
}
