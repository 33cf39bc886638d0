// Facetted solids as JT shapes: cutting facets with holes into triangles,
// colours, strips, the split into shapes of bounded size, broken facets,
// and the shapes read back from a written JT file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/facetted_solids.h"
#include "gco/well_known_attributes.h"
#include "jt/fsol_shapes.h"
#include "jt/jt_output_test_support.h"
#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"

namespace {

using Loops = std::vector<std::vector<int32_t>>;  // outer loop first, then holes

// One facet as a test describes it. The loops hold zero-based indices into the point list given to
// make_fsol. A facet left at the defaults faces +z and carries FSOL_NO_COLOUR.
struct FacetSpec {
    Loops loops;
    double normal[3] = {0, 0, 1};
    int32_t colour = FSOL_NO_COLOUR;
};

// A new fsol with the points and facets given.
fsol* make_fsol(const std::vector<double>& points, const std::vector<FacetSpec>& facets) {
    // The points come as flat x, y, z triples. The count is rounded down to whole triples while
    // the copy below takes every double, so the list's length must be a multiple of three.
    fsol* f = create_fsol(2851, static_cast<int>(points.size() / 3), static_cast<int>(facets.size()));
    if (!f) return nullptr;
    std::memcpy(f->points, points.data(), points.size() * sizeof(double));
    for (size_t i = 0; i < facets.size(); ++i) {
        // Each loop is stored as its length followed by its indices, one loop after the other. The
        // loops {0,1,2,3} and {4,7,6,5} become 4 0 1 2 3 4 4 7 6 5 with npoly 2.
        std::vector<int32_t> list;
        for (const auto& loop : facets[i].loops) {
            list.push_back(static_cast<int32_t>(loop.size()));
            list.insert(list.end(), loop.begin(), loop.end());
        }
        fsol_facet& r = f->facets[i];
        r.npoly = static_cast<int32_t>(facets[i].loops.size());
        // Every facet owns a separate malloc block for its list. The minimum of one element keeps
        // a facet without loops from asking for zero bytes, for which malloc may return null.
        r.polys = static_cast<int32_t*>(std::malloc(std::max<size_t>(1, list.size()) * sizeof(int32_t)));
        std::memcpy(r.polys, list.data(), list.size() * sizeof(int32_t));
        std::memcpy(r.normal, facets[i].normal, sizeof r.normal);
        r.colour = facets[i].colour;
    }
    return f;
}

// Points of a square [x0, x0 + s] x [y0, y0 + s] in z = 0, counter-clockwise.
void square(std::vector<double>& pts, double x0, double y0, double s) {
    // The points are appended, so when only squares are added the second one gets indices 4 to 7.
    // That is why {4, 7, 6, 5} in the tests below runs round the second square clockwise.
    const double c[4][2] = {{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}};
    for (const auto& p : c) pts.insert(pts.end(), {p[0], p[1], 0.0});
}

// Half the length of the cross product of two edges, so it works for a triangle in any plane. The
// result is never negative and says nothing about the winding.
double tri_area(const double* a, const double* b, const double* c) {
    double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2], z = u[0] * w[1] - u[1] * w[0];
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// Signed area of a loop of the fsol's points projected on z = 0.
double loop_area(const fsol* f, const std::vector<int32_t>& loop) {
    // Shoelace sum: positive for a counter-clockwise loop, negative for a clockwise one. The
    // modulo joins the last point to the first. A square of side 4 at the origin sums to 0 + 16 +
    // 16 + 0 = 32 and gives 16.
    double a = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const double* p = f->points[loop[i]];
        const double* q = f->points[loop[(i + 1) % loop.size()]];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

// Even-odd test: a ray from (x, y) towards +x flips the answer at each edge it crosses, so the
// winding of the loop does not matter. j trails i by one point and starts at the last, which
// covers the closing edge.
bool inside_loop(const fsol* f, const std::vector<int32_t>& loop, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const double* a = f->points[loop[i]];
        const double* b = f->points[loop[j]];
        // The first condition holds only for an edge with one end above y and the other not. It
        // also guards the division, since b[1] - a[1] cannot be zero then. Comparing with > on
        // both ends counts a corner at height y once rather than twice.
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
    }
    return in;
}

// Tests put their solid into block_ with add() and from then on name it by the returned slot id;
// they do not free it themselves. A solid that was never added is freed by its test with
// free_fsol.
class FsolShapesTest : public JtShapeTest {
protected:
    int add(fsol* f) { return block_.add(GCO_FSOL, f); }
    // The cast is unchecked, so the id must be one that add() returned for an fsol.
    fsol* object(int id) { return static_cast<fsol*>(block_.slots()[id].entity); }

    // Checks that the facets of the triangulated fsol t cover facet description s of
    // the original: every triangle's centre inside the outer loop and outside
    // the holes, the areas adding up to the facet's.
    void expect_cut_covers(const fsol* original, const FacetSpec& s, const fsol* t, int first, int count) {
        // Area and centres are needed together: the centres show that no triangle lies off the
        // facet, and the sum shows that nothing is missing or covered twice. fabs accepts loops of
        // either winding. A 4 x 4 square with a 2 x 2 hole wants 16 - 4 = 12.
        double want = std::fabs(loop_area(original, s.loops[0]));
        for (size_t h = 1; h < s.loops.size(); ++h) want -= std::fabs(loop_area(original, s.loops[h]));
        double got = 0;
        for (int i = first; i < first + count; ++i) {
            const fsol_facet& r = t->facets[i];
            // polys[0] is the length of the single loop, so the corners sit at 1 to 3. A failed
            // ASSERT leaves only this helper; the calling test goes on.
            ASSERT_EQ(1, r.npoly);
            ASSERT_EQ(3, r.polys[0]);
            const double* a = t->points[r.polys[1]];
            const double* b = t->points[r.polys[2]];
            const double* c = t->points[r.polys[3]];
            got += tri_area(a, b, c);
            // Counter-clockwise about the facet normal (+z here).
            EXPECT_GT((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]), 0) << "triangle " << i;
            double cx = (a[0] + b[0] + c[0]) / 3, cy = (a[1] + b[1] + c[1]) / 3;
            EXPECT_TRUE(inside_loop(original, s.loops[0], cx, cy)) << "triangle " << i;
            for (size_t h = 1; h < s.loops.size(); ++h)
                EXPECT_FALSE(inside_loop(original, s.loops[h], cx, cy)) << "triangle " << i << " in hole " << h;
        }
        // The tolerance grows with the area but never drops below 1e-9, so facets smaller than 1
        // are not held to an unreachable precision.
        EXPECT_NEAR(want, got, 1e-9 * std::max(1.0, want));
    }
};

// ----------------------------------------------------------- cutting ---

TEST_F(FsolShapesTest, CubeOfSquareFacetsBecomesTwelveTriangles) {
    // Points 0 to 3 are the bottom corners and 4 to 7 the ones above them. Each quad is wound
    // counter-clockwise as seen from outside, which agrees with the normal listed for it.
    const std::vector<double> pts = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    std::vector<FacetSpec> faces(6);
    const Loops quads[6] = {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}}, {{2, 3, 7, 6}}, {{0, 4, 7, 3}}, {{1, 2, 6, 5}}};
    const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        faces[i].loops = quads[i];
        std::memcpy(faces[i].normal, normals[i], sizeof faces[i].normal);
    }
    int id = add(make_fsol(pts, faces));
    JtkPart* part = JtkEntityFactory::createPart("cube");
    ASSERT_EQ(0, put_fsol_shapes(&block_.block, id, -1, part, nullptr));
    ASSERT_EQ(1, part->numShapes());
    JtkShape* shape = part->getShape(0);
    EXPECT_EQ(JtkPOLYGONSET, shape->typeID());
    EXPECT_EQ(12, shape->numPrimitives());
    // numVertices counts triangle corners, 12 x 3, not distinct points. The cube has only 8 of
    // those, which numSharedVertices reports in the next test.
    EXPECT_EQ(36, shape->numVertices());
    double area = 0;
    const std::vector<float>& p = shape->positions();
    // positions() is expanded per corner: nine floats a triangle, so triangle t begins at 9 * t
    // and its second and third corners follow at +3 and +6.
    for (size_t t = 0; t < 12; ++t) {
        double a[3], b[3], c[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = p[9 * t + k];
            b[k] = p[9 * t + 3 + k];
            c[k] = p[9 * t + 6 + k];
        }
        area += tri_area(a, b, c);
    }
    EXPECT_NEAR(6.0, area, 1e-6);
    EXPECT_NE(std::string::npos, written().find("Completed Fsol GCO Id " + std::to_string(id) + " Calls 12"));

    // Written and read back: one shape of 12 triangles with vertex normals.
    jtread::File file;
    ASSERT_NO_FATAL_FAILURE(write_and_read(part, file));
    ASSERT_EQ(1u, file.shapeLods.size());
    const jtread::TriStripLod& lod = file.shapeLods.begin()->second;
    // stripStarts holds the start of every strip plus one closing entry for the end of the last,
    // so 12 separate triangles give 13 entries.
    EXPECT_EQ(13u, lod.stripStarts.size());
    EXPECT_EQ(36u * 3, lod.positions.size());
    EXPECT_EQ(lod.positions.size(), lod.normals.size());
}

TEST_F(FsolShapesTest, EachShapeHoldsThePointsItsTrianglesUseOnce) {
    // The cube's 12 triangles split 7, 5: every shape holds each point its
    // triangles use once, and its triangles lie on the cube's corners.
    const std::vector<double> pts = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    std::vector<FacetSpec> faces(6);
    const Loops quads[6] = {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}}, {{2, 3, 7, 6}}, {{0, 4, 7, 3}}, {{1, 2, 6, 5}}};
    for (int i = 0; i < 6; ++i) faces[i].loops = quads[i];
    struct Case {
        int limit;
        std::vector<int> shared;  // shared vertices of each shape (-1: not checked)
    };
    // With limit 0 the solid stays in one shape. With 7 the first shape already needs all 8
    // points, because the bottom and top facets come first and between them name every corner.
    const Case cases[] = {{0, {8}}, {7, {8, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // The limit reaches put_fsol_shapes through the global run_options and not as an argument,
        // so it has to be set before the call.
        run_options.max_shape_size = c.limit;
        int id = add(make_fsol(pts, faces));
        JtkPart* part = JtkEntityFactory::createPart("cube");
        ASSERT_EQ(0, put_fsol_shapes(&block_.block, id, -1, part, nullptr));
        ASSERT_EQ(static_cast<int>(c.shared.size()), part->numShapes());
        int triangles = 0;
        for (int k = 0; k < part->numShapes(); ++k) {
            const JtkShape* shape = part->getShape(k);
            ASSERT_TRUE(shape->isIndexed());
            // Walking all corners and keeping distinct positions gives the number of points really
            // used. A point stored twice, or one kept without a triangle using it, would make
            // numSharedVertices larger. Exact comparison works because the coordinates are 0 or 1.
            std::set<std::vector<float>> distinct;
            for (int v = 0; v < shape->numVertices(); ++v) {
                const float* p = shape->position(v);
                distinct.insert(std::vector<float>(p, p + 3));
                for (int a = 0; a < 3; ++a) EXPECT_TRUE(p[a] == 0.0f || p[a] == 1.0f);
            }
            EXPECT_EQ(distinct.size(), static_cast<size_t>(shape->numSharedVertices()));
            if (c.shared[static_cast<size_t>(k)] >= 0) {
                EXPECT_EQ(c.shared[static_cast<size_t>(k)], shape->numSharedVertices()) << "shape " << k;
            }
            triangles += shape->numPrimitives();
        }
        EXPECT_EQ(12, triangles);
    }
}

TEST_F(FsolShapesTest, FacetsWithHolesAreCutInsideAndCovered) {
    struct Case {
        const char* name;
        std::vector<double> pts;
        FacetSpec facet;
        // A facet of n points with h holes is cut into n + 2h - 2 triangles, since each bridge to
        // a hole is walked in both directions. One square hole gives 8 + 2 - 2 = 8, two give 12 +
        // 4 - 2 = 14, and the concave case 9 + 2 - 2 = 9.
        int triangles;
    };
    std::vector<Case> cases;
    {
        Case c{"square with a square hole", {}, {}, 8};
        square(c.pts, 0, 0, 4);
        square(c.pts, 1, 1, 2);
        c.facet.loops = {{0, 1, 2, 3}, {4, 7, 6, 5}};
        cases.push_back(c);
    }
    {
        // Same geometry as the first case with the hole wound like the outline. The cut must come
        // out the same, so a hole need not run opposite to its outer loop.
        Case c{"hole given counter-clockwise", {}, {}, 8};
        square(c.pts, 0, 0, 4);
        square(c.pts, 1, 1, 2);
        c.facet.loops = {{0, 1, 2, 3}, {4, 5, 6, 7}};
        cases.push_back(c);
    }
    {
        // The triangles must still turn counter-clockwise about +z, so their direction follows the
        // facet normal and not the winding of the outer loop.
        Case c{"outer loop clockwise", {}, {}, 8};
        square(c.pts, 0, 0, 4);
        square(c.pts, 1, 1, 2);
        c.facet.loops = {{3, 2, 1, 0}, {4, 7, 6, 5}};
        cases.push_back(c);
    }
    {
        Case c{"two holes side by side", {}, {}, 14};
        square(c.pts, 0, 0, 10);
        square(c.pts, 1, 1, 2);
        square(c.pts, 6, 5, 2);
        c.facet.loops = {{0, 1, 2, 3}, {4, 7, 6, 5}, {8, 11, 10, 9}};
        cases.push_back(c);
    }
    {
        // The bridges line up; the ear clipper never cuts a triangle from a
        // point on a straight line, so all 12 points and 2 bridges make 14.
        Case c{"holes one above the other", {}, {}, 14};
        square(c.pts, 0, 0, 10);
        square(c.pts, 4, 1, 2);
        square(c.pts, 4, 6, 2);
        c.facet.loops = {{0, 1, 2, 3}, {4, 7, 6, 5}, {8, 11, 10, 9}};
        cases.push_back(c);
    }
    {
        // An L-shaped outline (concave) with a triangular hole in its foot.
        Case c{"concave outline with a hole",
               {0, 0, 0, 6, 0, 0, 6, 2, 0, 2, 2, 0, 2, 6, 0, 0, 6, 0, 3, 0.5, 0, 5, 0.5, 0, 4, 1.5, 0},
               {},
               9};
        // Point 3 at (2, 2) is the reflex corner. The outline covers 6 x 2 + 2 x 4 = 20 and the
        // hole 1, so the triangles have to add up to 19.
        c.facet.loops = {{0, 1, 2, 3, 4, 5}, {6, 8, 7}};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fsol* f = make_fsol(c.pts, {c.facet});
        // triangulate_fsol_faces rewrites the solid in place, so a second copy keeps the loops
        // that the result is compared with. Neither copy goes into block_, hence the two frees
        // below.
        fsol* original = make_fsol(c.pts, {c.facet});
        ASSERT_EQ(0, triangulate_fsol_faces(f));
        EXPECT_EQ(c.triangles, f->nfac);
        expect_cut_covers(original, c.facet, f, 0, f->nfac);
        free_fsol(&f);
        free_fsol(&original);
    }
}

TEST_F(FsolShapesTest, SolidOfTrianglesIsLeftAsItIs) {
    fsol* f = make_fsol({0, 0, 0, 1, 0, 0, 0, 1, 0}, {FacetSpec{{{0, 1, 2}}}});
    // Comparing the pointer and not just the contents shows that the facet's list was not even
    // replaced by an equal one.
    int32_t* before = f->facets[0].polys;
    EXPECT_EQ(0, triangulate_fsol_faces(f));
    EXPECT_EQ(before, f->facets[0].polys);
    free_fsol(&f);
}

// ------------------------------------------------------- broken facets ---

TEST_F(FsolShapesTest, BrokenFacetsAreLeftOutWithAMessage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> pts;
    square(pts, 0, 0, 1);                  // 0-3 a good square
    pts.insert(pts.end(), {nan, 0, 0});    // 4 not a number
    square(pts, 5, 5, 1);                  // 5-8
    pts.insert(pts.end(), {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});  // 9-12 one place
    // One good facet and four broken in different ways. Index 99 is out of range because the solid
    // has only the 13 points 0 to 12.
    std::vector<FacetSpec> facets(5);
    facets[0].loops = {{0, 1, 2, 3}};
    facets[1].loops = {{0, 1, 4, 3}};      // a NaN point
    facets[2].loops = {{5, 6}};            // fewer than 3 points
    facets[3].loops = {{5, 6, 7, 99}};     // a point that is not there
    facets[4].loops = {{9, 10, 11, 12}};   // zero area
    int id = add(make_fsol(pts, facets));
    JtkPart* part = JtkEntityFactory::createPart("broken");
    // Broken facets do not fail the solid: the call still returns 0 and writes what is left.
    ASSERT_EQ(0, put_fsol_shapes(&block_.block, id, -1, part, nullptr));
    ASSERT_EQ(1, part->numShapes());
    EXPECT_EQ(2, part->getShape(0)->numPrimitives());  // the good square's two triangles
    // Only three reasons are looked for. The facet of zero area is covered by the triangle count
    // above, which leaves no room for it.
    for (const char* why : {"has a point that is not a number", "has fewer than 3 points",
                            "names a point that is not in the solid"})
        EXPECT_NE(std::string::npos, written().find(why)) << why;
    for (float v : part->getShape(0)->positions()) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(FsolShapesTest, HoleOutsideItsFacetFailsTheCutWithAWarning) {
    std::vector<double> pts;
    square(pts, 0, 0, 2);
    square(pts, -10, 0, 1);  // left of the outline: no edge to bridge to
    FacetSpec s;
    s.loops = {{0, 1, 2, 3}, {4, 7, 6, 5}};
    int id = add(make_fsol(pts, {s}));
    JtkPart* part = JtkEntityFactory::createPart("outside");
    // The counter is a running total, so it is zeroed here for the check below to see just the
    // warnings of this call.
    warning_counter = 0;
    // The failed cut is reported through the message and the counters; the return value stays 0.
    ASSERT_EQ(0, put_fsol_shapes(&block_.block, id, -1, part, nullptr));
    EXPECT_NE(std::string::npos, written().find("triangulating FCETSOL GCO Id " + std::to_string(id) +
                                                ", face may be omitted"));
    EXPECT_EQ(1, warning_counter);
    EXPECT_EQ(1, error_counter);
    // A failed cut must not leave a half-cut solid behind: the one facet still has both its loops.
    EXPECT_EQ(1, object(id)->nfac);  // the facet is kept as it was
    EXPECT_EQ(2, object(id)->facets[0].npoly);
}

TEST_F(FsolShapesTest, OutOfRangeColoursAreWrittenWithoutAColour) {
    std::vector<double> pts = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<FacetSpec> facets(3);
    // All three facets are the same triangle, which needs no cutting, so primitive i of the shape
    // is facet i and its colour can be checked directly.
    for (auto& f : facets) f.loops = {{0, 1, 2}};
    facets[0].colour = 0xFF0000;
    facets[1].colour = 0x0000FF;
    // The value does not fit in the 24 bits of a red, green and blue byte. It costs only this
    // facet its colour; the two beside it keep theirs.
    facets[2].colour = 0x7000000;  // not a colour
    int id = add(make_fsol(pts, facets));
    JtkPart* part = JtkEntityFactory::createPart("colours");
    ASSERT_EQ(0, put_fsol_shapes(&block_.block, id, -1, part, nullptr));
    JtkShape* shape = part->getShape(0);
    ASSERT_EQ(3, shape->numPrimitives());
    EXPECT_EQ(1, shape->primitiveColourCount(0));
    EXPECT_EQ(1, shape->primitiveColourCount(1));
    EXPECT_EQ(0, shape->primitiveColourCount(2));
    EXPECT_NE(std::string::npos, written().find("1 facet colours are not colours"));
}

// ------------------------------------------------------------- colours ---

TEST_F(FsolShapesTest, FacetColourBinding) {
    struct Case {
        const char* name;
        std::vector<int32_t> colours;
        bool material;
        bool bound;
        std::vector<float> first;  // colour of the first facet, when bound
    };
    // Colours are bound when the facets differ in colour, or when they share one and no material
    // is given. A single colour next to a material is not bound. The case with black shows that
    // colour value 0 counts as a real colour and not as none.
    const std::vector<Case> cases = {
        {"all red, no material", {0xFF0000, 0xFF0000}, false, true, {1, 0, 0}},
        {"all red with a material", {0xFF0000, 0xFF0000}, true, false, {}},
        {"red and green", {0xFF0000, 0x00FF00}, false, true, {1, 0, 0}},
        {"black and red and green", {0, 0xFF0000, 0x00FF00}, false, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FacetSpec> facets(c.colours.size());
        for (size_t i = 0; i < facets.size(); ++i) {
            facets[i].loops = {{0, 1, 2}};
            facets[i].colour = c.colours[i];
        }
        int id = add(make_fsol({0, 0, 0, 1, 0, 0, 0, 1, 0}, facets));
        JtkPart* part = JtkEntityFactory::createPart("colours");
        JtkMaterial* m = c.material ? JtkEntityFactory::createMaterial() : nullptr;
        ASSERT_EQ(0, put_fsol_shapes(&block_.block, id, -1, part, m));
        JtkShape* shape = part->getShape(0);
        int normal = 0, colour = 0, texture = 0;
        shape->getBindings(normal, colour, texture);
        EXPECT_EQ(c.bound ? JtkPER_PRIMITIVE : 0, colour);
        EXPECT_EQ(m, shape->getMaterial());
        if (c.bound) {
            ASSERT_EQ(1, shape->primitiveColourCount(0));
            // A bound colour is three floats from 0 to 1 with red taken from the high byte, so
            // 0xFF0000 reads {1, 0, 0}.
            EXPECT_EQ(c.first, std::vector<float>(shape->primitiveColours(0), shape->primitiveColours(0) + 3));
        }
    }
}

TEST_F(FsolShapesTest, AllRedWithoutMaterialWritesEveryPolygonRed) {
    // One colour run and no material: the run colour becomes the solid
    // colour, colours are bound and every polygon takes the solid's.
    std::vector<FacetSpec> facets(2);
    for (auto& f : facets) {
        f.loops = {{0, 1, 2}};
        f.colour = 0xFF0000;
    }
    int id = add(make_fsol({0, 0, 0, 1, 0, 0, 0, 1, 0}, facets));
    JtkPart* part = JtkEntityFactory::createPart("red");
    ASSERT_EQ(0, put_fsol_shapes(&block_.block, id, -1, part, nullptr));
    // The message prints colours in decimal: 16711680 is 0xFF0000.
    EXPECT_NE(std::string::npos, written().find("Fsol No. of Facet Colours 1 Facet Colour 16711680 Solid Colour -1"));
    JtkShape* shape = part->getShape(0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(1, shape->primitiveColourCount(i));
        EXPECT_EQ((std::vector<float>{1, 0, 0}), std::vector<float>(shape->primitiveColours(i), shape->primitiveColours(i) + 3));
    }
}

// -------------------------------------------------------------- strips ---

TEST_F(FsolShapesTest, CgrStripsBecomeTriStripsWithNormals) {
    // Kind 1: four vertices, then their four normals.
    std::vector<double> pts = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    FacetSpec s;
    // The loop names only the four vertices. Their normals, points 4 to 7, are found by position
    // in the point list and are not referred to by the facet.
    s.loops = {{0, 1, 2, 3}};
    int id = add(make_fsol(pts, {s}));
    // This attribute selects the strip path and must be attached before the shapes are made. The
    // cube's facets have four-point loops as well but no attribute, and they came out as a
    // JtkPOLYGONSET.
    ASSERT_EQ(0, attach_text_attribute(block_.slots(), id, ATTR_KEY_CGR_FLAG, "CGR_FLAG", "CGR"));
    JtkPart* part = JtkEntityFactory::createPart("cgr");
    ASSERT_EQ(0, put_fsol_shapes(&block_.block, id, -1, part, nullptr));
    ASSERT_EQ(1, part->numShapes());
    JtkShape* shape = part->getShape(0);
    EXPECT_EQ(JtkTRISTRIPSET, shape->typeID());
    // The whole strip is one primitive of four vertices, not two triangles. The 12 floats of
    // normals below are one normal for each vertex.
    EXPECT_EQ(1, shape->numPrimitives());
    EXPECT_EQ(4, shape->numVertices());
    ASSERT_EQ(12u, shape->normals().size());
    EXPECT_FLOAT_EQ(1, shape->normals()[2]);
    EXPECT_NE(std::string::npos, written().find("as TriStripSet Shape"));
}

// ------------------------------------------------------ shapes of bounded size ---

TEST_F(FsolShapesTest, ShapeCountFollowsTheLimit) {
    struct Case {
        int limit;
        int facets;
        std::vector<int> sizes;
    };
    // With a limit above 0 the number of shapes is facets / limit + 1 in whole numbers. 20 / 10 +
    // 1 = 3 leaves an empty last shape, 19 / 10 + 1 = 2 and 9 / 10 + 1 = 1. Limit 0 means a single
    // shape.
    const Case cases[] = {
        {10, 20, {10, 10, 0}}, {10, 19, {10, 9}}, {10, 9, {9}}, {0, 3, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " " + std::to_string(c.facets));
        run_options.max_shape_size = c.limit;
        std::vector<FacetSpec> facets(static_cast<size_t>(c.facets));
        // Facets that are already triangles keep the triangle count equal to the facet count, so
        // the sizes follow from the limit alone.
        for (auto& f : facets) f.loops = {{0, 1, 2}};
        int id = add(make_fsol({0, 0, 0, 1, 0, 0, 0, 1, 0}, facets));
        JtkPart* part = JtkEntityFactory::createPart("split");
        ASSERT_EQ(0, put_fsol_shapes(&block_.block, id, -1, part, nullptr));
        ASSERT_EQ(static_cast<int>(c.sizes.size()), part->numShapes());
        for (size_t k = 0; k < c.sizes.size(); ++k) EXPECT_EQ(c.sizes[k], part->getShape(static_cast<int>(k))->numPrimitives());
    }
}

TEST_F(FsolShapesTest, MillionFacetsGiveThreeShapesTheLastEmpty) {
    // The two counts lie on either side of a whole multiple of 500000: 1000000 / 500000 + 1 = 3
    // shapes with the last one empty, 999999 / 500000 + 1 = 2.
    for (int count : {1000000, 999999}) {
        SCOPED_TRACE(count);
        fsol* f = create_fsol(2851, 4, count);
        ASSERT_NE(nullptr, f);
        const double p[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        std::memcpy(f->points, p, sizeof p);
        for (int i = 0; i < count; ++i) {
            // Squares: at or above the limit they are not cut, each is
            // written as the triangle of its first three points.
            f->facets[i].npoly = 1;
            f->facets[i].polys = static_cast<int32_t*>(std::malloc(5 * sizeof(int32_t)));
            const int32_t list[5] = {4, 0, 1, 2, 3};
            std::memcpy(f->facets[i].polys, list, sizeof list);
            // Only z is written; x and y stay as create_fsol left them.
            f->facets[i].normal[2] = 1;
        }
        int id = add(f);
        JtkPart* part = JtkEntityFactory::createPart("big");
        ASSERT_EQ(0, put_fsol_shapes(&block_.block, id, -1, part, nullptr));
        const std::vector<int> sizes = count == 1000000 ? std::vector<int>{500000, 500000, 0}
                                                          : std::vector<int>{500000, 499999};
        ASSERT_EQ(static_cast<int>(sizes.size()), part->numShapes());
        for (size_t k = 0; k < sizes.size(); ++k) EXPECT_EQ(sizes[k], part->getShape(static_cast<int>(k))->numPrimitives());
        // The squares were not cut, so the solid still has one facet for each, and the sizes above
        // count one triangle a square rather than two.
        EXPECT_EQ(count, object(id)->nfac);
        // The factory is closed and opened again before the next count creates its part. Nothing
        // made in this pass is used after this point.
        JtkEntityFactory::fini();
        JtkEntityFactory::init(1, 0, nullptr);
    }
}

TEST_F(FsolShapesTest, CutSolidSplitIntoShapesReadsBackFacetByFacet) {
    // 9,000 unit squares with a square hole (8 triangles each), each facet
    // with a normal of its own and one of four colours, cut and split into
    // shapes of 25,000 triangles: read back from the JT file, every triangle
    // carries its facet's normal and colour on all three vertices and lies
    // on its facet's points, and every facet arrives as 8 triangles of its
    // area.
    constexpr int kSide = 90, kFacets = kSide * 100;
    const int32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    std::vector<double> pts;
    std::vector<FacetSpec> facets(kFacets);
    for (int k = 0; k < kFacets; ++k) {
        // Facet k sits in column k % 90 and row k / 90, with the division done in whole numbers.
        // Facet 91 has its corner at (1, 1).
        const double x = k % kSide, y = k / kSide;
        square(pts, x, y, 1.0);
        square(pts, x + 0.25, y + 0.25, 0.5);
        const int32_t b = 8 * k;
        // Each facet owns eight points of its own, outline first. Facet 1 has b = 8, the outline 8
        // to 11 and the hole 12, 15, 14, 13.
        facets[static_cast<size_t>(k)].loops = {{b, b + 1, b + 2, b + 3}, {b + 4, b + 7, b + 6, b + 5}};
        // The x part doubles as the facet's identity in the file. The values run from 0 to 0.8999
        // in steps of 1e-4, far coarser than float precision there, so no two facets share one.
        // The normals are not of unit length and must be written without being normalised.
        facets[static_cast<size_t>(k)].normal[0] = 1e-4 * k;
        facets[static_cast<size_t>(k)].colour = palette[k % 4];
    }
    const int id = add(make_fsol(pts, facets));
    run_options.max_shape_size = 25000;
    JtkPart* part = JtkEntityFactory::createPart("holes");
    ASSERT_EQ(0, put_fsol_shapes(&block_.block, id, -1, part, nullptr));
    // 9,000 facets of 8 triangles make 72,000, and 72000 / 25000 + 1 = 3 shapes of 25,000, 25,000
    // and 22,000.
    ASSERT_EQ(3, part->numShapes());
    EXPECT_EQ(22000, part->getShape(2)->numPrimitives());
    // The cut shows up only in the shapes. triangulate_fsol_faces, by contrast, changes the fsol
    // it is given.
    EXPECT_EQ(kFacets, object(id)->nfac);   // the solid keeps its facets

    jtread::File file;
    ASSERT_NO_FATAL_FAILURE(write_and_read(part, file));
    ASSERT_EQ(3u, file.shapeLods.size());
    std::map<float, int> facet_of;   // normal x -> facet
    // The key is narrowed to float in the same way as the value in the file, because find() below
    // matches exactly.
    for (int k = 0; k < kFacets; ++k) facet_of[static_cast<float>(1e-4 * k)] = k;
    std::vector<int> triangles(kFacets, 0);
    std::vector<double> area(kFacets, 0.0);
    // Nothing is assumed about the order of shapes or triangles: each triangle is traced to its
    // facet by the normal of its first vertex.
    for (const auto& entry : file.shapeLods) {
        const jtread::TriStripLod& lod = entry.second;
        // Equal sizes allow one offset to address position, normal and colour of the same vertex.
        ASSERT_EQ(lod.positions.size(), lod.normals.size());
        ASSERT_EQ(lod.positions.size(), lod.colours.size());
        for (size_t s = 0; s + 1 < lod.stripStarts.size(); ++s) {
            const int32_t first = lod.stripStarts[s];
            ASSERT_EQ(3, lod.stripStarts[s + 1] - first);
            const auto found = facet_of.find(lod.normals[3 * static_cast<size_t>(first)]);
            ASSERT_NE(found, facet_of.end());
            const int k = found->second;
            const int32_t c = palette[k % 4];
            // Unpacks red, green and blue from high byte to low: 0xFFFF00 gives {1, 1, 0}.
            const float rgb[3] = {float((c >> 16) & 255) / 255.0f, float((c >> 8) & 255) / 255.0f,
                                  float(c & 255) / 255.0f};
            double corner[3][3];
            for (int v = 0; v < 3; ++v) {
                const size_t at = 3 * static_cast<size_t>(first + v);
                for (int a = 0; a < 3; ++a) {
                    EXPECT_EQ(static_cast<float>(facets[static_cast<size_t>(k)].normal[a]), lod.normals[at + a]);
                    EXPECT_FLOAT_EQ(rgb[a], lod.colours[at + a]);
                    corner[v][a] = lod.positions[at + a];
                }
                bool on_facet = false;
                for (int q = 0; q < 8; ++q) {
                    const double* p = &pts[3 * static_cast<size_t>(8 * k + q)];
                    // Exact comparison holds because every coordinate is a small multiple of 0.25,
                    // which a float stores without rounding.
                    on_facet = on_facet || (static_cast<float>(p[0]) == lod.positions[at] &&
                                            static_cast<float>(p[1]) == lod.positions[at + 1] &&
                                            static_cast<float>(p[2]) == lod.positions[at + 2]);
                }
                EXPECT_TRUE(on_facet) << "facet " << k;
            }
            ++triangles[static_cast<size_t>(k)];
            area[static_cast<size_t>(k)] += tri_area(corner[0], corner[1], corner[2]);
        }
    }
    for (int k = 0; k < kFacets; ++k) {
        // Exactly 8 shows that no triangle was lost or written twice where one shape ends and the
        // next begins. The area is the unit square less its hole, 1 - 0.5 x 0.5 = 0.75.
        ASSERT_EQ(8, triangles[static_cast<size_t>(k)]) << "facet " << k;
        ASSERT_NEAR(0.75, area[static_cast<size_t>(k)], 1e-3) << "facet " << k;
    }
}

TEST_F(FsolShapesTest, NotAFacettedSolidWritesNothing) {
    // Three inputs that must give -1: a slot of another type with a null entity, a slot number
    // this test never filled, and a null block. The part has to stay without shapes, not even an
    // empty one.
    int id = block_.add(GCO_POINT, nullptr);
    JtkPart* part = JtkEntityFactory::createPart("none");
    EXPECT_EQ(-1, put_fsol_shapes(&block_.block, id, -1, part, nullptr));
    EXPECT_EQ(-1, put_fsol_shapes(&block_.block, 99, -1, part, nullptr));
    EXPECT_EQ(-1, put_fsol_jt(nullptr, 0, part));
    EXPECT_EQ(0, part->numShapes());
}

}  // namespace
