// Sweep entity readers on transfer arrays built cell by cell: the 'str'
// polygon and the type-165 rectangle with their edge pcurves, contours and
// linear or rotational sweep records, and the data they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "catia4/elements/colours.h"
#include "catia4/elements/sweep_entities.h"
#include "element_test_support.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/well_known_attributes.h"

namespace {

using SweepPoint = std::array<double, 3>;

// A 'str' array: n stored in host byte order in the first four bytes of
// cell 0, the origin, end point and first direction in cells 1-9, fillers in
// cells 10-13, the vertices from cell 14.
TestCells sweep_str_cells(const SweepPoint& origin, const SweepPoint& end, const SweepPoint& u,
                          const std::vector<std::array<double, 2>>& vertices, int32_t stored_count) {
    // The array starts with one cell for the count and grows by appending, so the order of the add
    // calls fixes the cell numbers. Three triples fill cells 1-9, the fillers take 10-13, and n
    // vertices end the array at 14 + 2n cells, which is 22 for a square.
    TestCells t(1);
    // The count is copied as given and not taken from vertices.size(), which lets a test claim 5
    // vertices while supplying 4.
    std::memcpy(t.cells[0].bytes, &stored_count, sizeof stored_count);
    for (const SweepPoint* p : {&origin, &end, &u}) t.add({(*p)[0], (*p)[1], (*p)[2]});
    // The fillers are far from the coordinates the tests expect, so a reader that took one of them
    // for a vertex would fail the edge checks.
    t.add({-777, -777, -777, -777});
    for (const auto& xy : vertices) t.add({xy[0], xy[1]});
    return t;
}

TestCells sweep_str_cells(const SweepPoint& origin, const SweepPoint& end, const SweepPoint& u,
                          const std::vector<std::array<double, 2>>& vertices) {
    // Stores the true vertex count; tests that need a false one call the longer overload directly.
    return sweep_str_cells(origin, end, u, vertices, static_cast<int32_t>(vertices.size()));
}

// A type-165 array: the kind big-endian in cell 0, then origin, U, the
// second vector (V for kind 1, N for kind 2), w, h, the sweep and c.
TestCells sweep_gpr_cells(int32_t kind, const SweepPoint& origin, const SweepPoint& u, const SweepPoint& second,
                          double w, double h, double sweep, double c = 0.0) {
    // One cell for the kind, nine for the three vectors and four for the numbers give 14 cells,
    // the least the reader accepts. Cell 13, holding c, is present for kind 1 as well, though only
    // kind 2 uses it.
    TestCells t(1);
    writer_store_be32(t.cells[0].bytes, kind);
    for (const SweepPoint* p : {&origin, &u, &second}) t.add({(*p)[0], (*p)[1], (*p)[2]});
    t.add({w, h, sweep, c});
    return t;
}

// The first corner is not repeated at the end: the reader has to add the closing edge from (0, 10)
// back to (0, 0) itself.
const std::vector<std::array<double, 2>> kSweepSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// The helpers rely on how a sweep fills the block. A fresh block has num_ents 1, so the edges take
// ids from 1 and the solid follows the last edge: with four edges the solid is slot 5 and num_ents
// becomes 6.
class SweepEntities : public ElementBlockTest {
protected:
    const gco_pcurve* pcurve(int id) const {
        // A non-fatal check is used because the fatal ASSERT macros need a function that returns
        // void. The cast below depends on the slot holding this type.
        EXPECT_EQ(slot_entity_type(block_.gco_data, id), GCO_PCURVE);
        return static_cast<const gco_pcurve*>(block_.gco_data[id].entity);
    }
    // Control point k of a pcurve, origin added.
    SweepPoint pole(int id, int k) const {
        const gco_pcurve* c = pcurve(id);
        // Control points are stored relative to the curve's origin, four doubles apart, and only
        // the first three are coordinates here. Leaving out the origin would shift the result by
        // that offset.
        return {c->origin[0] + c->points[4 * k], c->origin[1] + c->points[4 * k + 1],
                c->origin[2] + c->points[4 * k + 2]};
    }
    const psol* solid(int id) const {
        EXPECT_EQ(slot_entity_type(block_.gco_data, id), GCO_PSOL);
        return static_cast<const psol*>(block_.gco_data[id].entity);
    }
    // The contour's single domain, after checking one solution, one domain,
    // closure flag 1 and the curve ids first, first + 1, ...
    void expect_closed_contour(const cont_def* contour, int first, int count) {
        // A failed ASSERT leaves only this helper and the calling test goes on. The order matters:
        // the counts are verified before the first solution and domain are indexed.
        ASSERT_NE(contour, nullptr);
        ASSERT_EQ(contour->nsols, 1);
        ASSERT_EQ(contour->sols[0]->ndoms, 1);
        EXPECT_EQ(contour->sols[0]->flag, 1);
        const cont_dom* d = contour->sols[0]->doms[0];
        ASSERT_EQ(d->curve_count, count);
        for (int k = 0; k < count; ++k) {
            // The domain refers to its curves by block id, so the ids must run in the order in
            // which the edges were placed.
            EXPECT_EQ(d->curves[k], first + k);
            EXPECT_EQ(d->curve_values[k], 0.0);
            EXPECT_STREQ(d->curve_exprs[k], "0.0");
        }
    }
    // Checks consecutive slots from first on, edge k in slot first + k, as straight two-point
    // curves given by their absolute end points. Since the caller lists the end of one edge as the
    // start of the next, this also proves that the outline is closed.
    void expect_edges(int first, const std::vector<std::array<SweepPoint, 2>>& edges, int32_t jent, int32_t layer) {
        for (size_t k = 0; k < edges.size(); ++k) {
            SCOPED_TRACE(k);
            const int id = first + static_cast<int>(k);
            const gco_pcurve* c = pcurve(id);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->degree, 1);
            ASSERT_EQ(c->npoints, 2);
            for (int e = 0; e < 2; ++e) {
                const SweepPoint p = pole(id, e);
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], edges[k][e][i], 1e-12) << e << " " << i;
            }
            const entity_header* h = block_.gco_data[id].header;
            // Edges carry usage 'g', while expect_psol_header demands 'n' for the solid built on
            // them.
            EXPECT_EQ(h->usage, 'g');
            EXPECT_EQ(h->layer_number, layer);
            EXPECT_EQ(h->realm, 'm');
            EXPECT_EQ(block_.gco_data[id].he_id, jent);
        }
    }
    void expect_psol_header(int id, int32_t jent, int32_t layer, int32_t colour) {
        const entity_header* h = block_.gco_data[id].header;
        EXPECT_EQ(h->usage, 'n');
        EXPECT_EQ(h->layer_number, layer);
        EXPECT_EQ(block_.gco_data[id].he_id, jent);
        int32_t v0 = 0, v1 = 0;
        ASSERT_EQ(get_colour_attribute(block_.gco_data, id, &v0, &v1), 0);
        int32_t rgb = colour;
        // The index is replaced in place by its mapped value. Using the reader's own mapping keeps
        // the expectation right for whatever colour index a test passes, such as 5, 2 or 0.
        map_colour_index(0, &rgb);
        EXPECT_EQ(v0, 100);
        EXPECT_EQ(v1, rgb);
    }
    static void expect_frame(const double* got, const std::vector<double>& want) {
        // The length of want decides how much is compared: three values for a direction, nine for
        // a plane or frame given as point, first and second axis. The array got must hold at least
        // that many.
        for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-12) << k;
    }
};

TEST_F(SweepEntities, StrSquareBecomesAClosedLinearSweep) {
    // U given at length 2: normalised; S = (0, 0, 25), V = S x U = (0, 1, 0).
    TestCells t = sweep_str_cells({1, 2, 3}, {1, 2, 28}, {2, 0, 0}, kSweepSquare);
    int32_t status = 99;
    // The arguments after the size are the entity number 41, layer 7 and colour 5, which the
    // header checks below expect again. Status starts at 99 so that a reader that never writes it
    // is noticed.
    ASSERT_EQ(dr_cat_str_sweep(0, t.data(), t.size(), 41, 7, 5, &block_, &status), 0);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(block_.num_ents, 6);
    expect_edges(1,
                 {{{{1, 2, 3}, {11, 2, 3}}},
                  {{{11, 2, 3}, {11, 12, 3}}},
                  {{{11, 12, 3}, {1, 12, 3}}},
                  {{{1, 12, 3}, {1, 2, 3}}}},
                 41, 7);
    const psol* s = solid(5);
    // The subtype decides which record type prim.record points to, so it must be confirmed before
    // the cast.
    ASSERT_EQ(s->subtype, PSOL_LINEAR_SWEEP);
    const auto* p = static_cast<const plswp*>(s->prim.record);
    ASSERT_NE(p, nullptr);
    expect_closed_contour(p->contour, 1, 4);
    expect_frame(p->contour->frame, {1, 2, 3, 1, 0, 0, 0, 1, 0});
    expect_frame(p->direction, {0, 0, 1});
    EXPECT_EQ(p->mode, 1);
    EXPECT_EQ(p->length1.value, 0.0);
    EXPECT_STREQ(p->length1.expr, "0.0");
    EXPECT_EQ(p->length2.value, 25.0);
    // The 'str' reader writes the length right-aligned in ten characters, here eight spaces and
    // 25. The type-165 reader gives the bare number, so the two forms must not be unified without
    // changing these expectations.
    EXPECT_STREQ(p->length2.expr, "        25");
    expect_frame(p->plane1, {1, 2, 3, 1, 0, 0, 0, 1, 0});
    // The end plane keeps both axes and moves the origin by the length along the direction: z = 3
    // + 25 = 28.
    expect_frame(p->plane2, {1, 2, 28, 1, 0, 0, 0, 1, 0});
    for (const prim_value* v : {&p->value3, &p->value4, &p->value5}) {
        EXPECT_EQ(v->value, 0.0);
        EXPECT_STREQ(v->expr, "0.0");
    }
    EXPECT_EQ(p->flag, 0);
    expect_psol_header(5, 41, 7, 5);
}

TEST_F(SweepEntities, StrVerticesFillingTheArrayExactly) {
    // n = 3 in an array of 14 + 6 cells: the last vertex in the last cell.
    TestCells t = sweep_str_cells({0, 0, 0}, {0, 0, -4}, {0, 1, 0}, {{0, 0}, {3, 0}, {0, 2}});
    // 14 + 2 * 3 = 20, so a bounds check that is off by one would refuse this valid array.
    ASSERT_EQ(t.size(), 20);
    int32_t status = 0;
    ASSERT_EQ(dr_cat_str_sweep(0, t.data(), t.size(), 9, 0, 0, &block_, &status), 0);
    // S = (0, 0, -1), U = (0, 1, 0), V = S x U = (1, 0, 0).
    expect_edges(1, {{{{0, 0, 0}, {0, 3, 0}}}, {{{0, 3, 0}, {2, 0, 0}}}, {{{2, 0, 0}, {0, 0, 0}}}}, 9, 0);
    const auto* p = static_cast<const plswp*>(solid(4)->prim.record);
    // The length is the distance from origin to end point and stays positive; the downward sense
    // of the -4 is carried by the direction.
    EXPECT_EQ(p->length2.value, 4.0);
    EXPECT_STREQ(p->length2.expr, "         4");
    // Three edges and one solid. The first argument is the entity type, which tells the function
    // how to read the cells.
    EXPECT_EQ(sweep_slots_needed(18, t.data(), t.size()), 4);
}

TEST_F(SweepEntities, GprKindOneRectangleIsSweptAlongItsNormal) {
    // V given at length 3: normalised; N = U x V = (0, 0, 1).
    TestCells t = sweep_gpr_cells(1, {0, 0, 5}, {1, 0, 0}, {0, 3, 0}, 2, 1, 10, 123);
    int32_t status = 99;
    // The values 2 and 1 are half sizes: the corners lie at plus and minus 2 along U and plus and
    // minus 1 along V around the origin, giving a 4 by 2 rectangle. The 123 passed as c must have
    // no effect for kind 1, or the edges would be shifted.
    ASSERT_EQ(dr_cat_gpr_sweep(0, t.data(), t.size(), 60, 3, 2, &block_, &status), 0);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(block_.num_ents, 6);
    expect_edges(1,
                 {{{{2, -1, 5}, {2, 1, 5}}},
                  {{{2, 1, 5}, {-2, 1, 5}}},
                  {{{-2, 1, 5}, {-2, -1, 5}}},
                  {{{-2, -1, 5}, {2, -1, 5}}}},
                 60, 3);
    const psol* s = solid(5);
    ASSERT_EQ(s->subtype, PSOL_LINEAR_SWEEP);
    const auto* p = static_cast<const plswp*>(s->prim.record);
    expect_closed_contour(p->contour, 1, 4);
    expect_frame(p->direction, {0, 0, 1});
    EXPECT_EQ(p->mode, 1);
    EXPECT_EQ(p->length2.value, 10.0);
    EXPECT_STREQ(p->length2.expr, "10");
    expect_frame(p->plane1, {0, 0, 5, 1, 0, 0, 0, 1, 0});
    // The origin moves by the sweep length along N: z = 5 + 10 = 15.
    expect_frame(p->plane2, {0, 0, 15, 1, 0, 0, 0, 1, 0});
    expect_psol_header(5, 60, 3, 2);
}

TEST_F(SweepEntities, GprKindTwoRectangleTurnsAboutTheAxis) {
    // N given at length 2; V = U x N = (0, -1, 0); the section centre lies
    // 50 along U from O, and the axis runs through O along V.
    TestCells t = sweep_gpr_cells(2, {1, 1, 1}, {1, 0, 0}, {0, 0, 2}, 2, 1, 90, 50);
    int32_t status = 99;
    // For kind 2 the same sweep cell holds an angle in degrees instead of a length, and c moves
    // the section away from the axis.
    ASSERT_EQ(dr_cat_gpr_sweep(0, t.data(), t.size(), 61, 0, 0, &block_, &status), 0);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(block_.num_ents, 6);
    // C = (51, 1, 1); corners C + (w, -h), ... in U and V.
    expect_edges(1,
                 {{{{53, 2, 1}, {53, 0, 1}}},
                  {{{53, 0, 1}, {49, 0, 1}}},
                  {{{49, 0, 1}, {49, 2, 1}}},
                  {{{49, 2, 1}, {53, 2, 1}}}},
                 61, 0);
    const psol* s = solid(5);
    // The kind selects the record: 1 gives a linear sweep, 2 a rotational one, each with its own
    // record type to cast to.
    ASSERT_EQ(s->subtype, PSOL_ROTATIONAL_SWEEP);
    const auto* p = static_cast<const prswp*>(s->prim.record);
    expect_closed_contour(p->contour, 1, 4);
    // The contour frame stays at O although the edges lie around C, 50 further along U. Its second
    // axis is the computed V, not the N given in the data.
    expect_frame(p->contour->frame, {1, 1, 1, 1, 0, 0, 0, -1, 0});
    expect_frame(p->axis_point, {1, 1, 1});
    expect_frame(p->axis_dir, {0, -1, 0});
    EXPECT_EQ(p->angle1.value, 0.0);
    EXPECT_STREQ(p->angle1.expr, "0.0");
    // The comparison is exact, so the reader must use this ten-decimal value of pi. With a
    // full-precision pi the angle would differ by about 5e-12, which the 1e-15 tolerance below
    // would also reject.
    EXPECT_EQ(p->angle2.value, 90.0 * 3.1415926536 / 180.0);
    EXPECT_NEAR(p->angle2.value, 1.5707963268, 1e-15);
    // The value is in radians, but the expression keeps the degrees of the data.
    EXPECT_STREQ(p->angle2.expr, "90");
    for (const prim_value* v : {&p->value3, &p->value4}) {
        EXPECT_EQ(v->value, 0.0);
        EXPECT_STREQ(v->expr, "0.0");
    }
    expect_psol_header(5, 61, 0, 0);
}

// One refused array: what it damages and the words its message holds.
struct SweepRefusal {
    const char* what;
    // 18 selects the 'str' reader; the other value used, 165, goes to the type-165 reader.
    int type;
    TestCells cells;
    // Only a part of the logged text, enough to show that the array was refused for the intended
    // reason and not by some other check.
    const char* message;
};

TEST_F(SweepEntities, RefusedDataMakeNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Without vertices the array has exactly 14 cells, and cutting it to 13 removes the last
    // filler. The count of 0 is invalid too, but the expected message is about the cells, so the
    // size has to be checked before the count.
    TestCells short_str = sweep_str_cells({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {});
    short_str.cells.resize(13);
    // The cell cut off is c, which kind 1 does not use, yet the array is still refused: the size
    // check does not depend on the kind.
    TestCells short_gpr = sweep_gpr_cells(1, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, 10);
    short_gpr.cells.resize(13);
    // Counts are tested against the room left: (22 - 14) / 2 = 4 vertices, so 5 is refused, and
    // the largest int32_t would overflow a 32-bit 14 + 2n. In the overflow cases the inputs are
    // finite, but 1e308 + 1e308 exceeds the range of a double, so computed points must be tested
    // as well as stored cells.
    const std::vector<SweepRefusal> cases = {
        {"count beyond the array", 18, sweep_str_cells({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, kSweepSquare, 5),
         "5 vertices, its data of 22 cells holds 3 to 4"},
        {"count far beyond the array", 18,
         sweep_str_cells({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, kSweepSquare, std::numeric_limits<int32_t>::max()),
         "vertices"},
        {"two vertices", 18, sweep_str_cells({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {{0, 0}, {1, 0}}), "2 vertices"},
        {"negative count", 18, sweep_str_cells({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, kSweepSquare, -1), "-1 vertices"},
        {"array shorter than its header", 18, short_str, "data of 13 cells, 14 needed before its vertices"},
        {"end point on the origin", 18, sweep_str_cells({1, 1, 1}, {1, 1, 1}, {1, 0, 0}, kSweepSquare),
         "zero, or they are parallel"},
        {"zero direction", 18, sweep_str_cells({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, kSweepSquare),
         "zero, or they are parallel"},
        {"direction along the sweep", 18, sweep_str_cells({0, 0, 0}, {0, 0, 1}, {0, 0, -3}, kSweepSquare),
         "zero, or they are parallel"},
        {"origin not a number", 18, sweep_str_cells({nan, 0, 0}, {0, 0, 1}, {1, 0, 0}, kSweepSquare), "not finite"},
        {"end point infinite", 18, sweep_str_cells({0, 0, 0}, {0, 0, inf}, {1, 0, 0}, kSweepSquare), "not finite"},
        {"vertex not a number", 18, sweep_str_cells({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {{0, 0}, {1, 0}, {nan, 1}}),
         "not finite"},
        {"vertex overflowing", 18,
         sweep_str_cells({1e308, 0, 0}, {1e308, 0, 1}, {1, 0, 0}, {{0, 0}, {1e308, 0}, {0, 1}}), "not finite"},
        {"gpr array too short", 165, short_gpr, "data of 13 cells, 14 needed"},
        {"kind 0", 165, sweep_gpr_cells(0, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, 10), "unknown sweep kind 0"},
        {"kind 3", 165, sweep_gpr_cells(3, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 1, 90, 5), "unknown sweep kind 3"},
        {"zero width", 165, sweep_gpr_cells(1, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 1, 10), "must be positive"},
        {"negative height", 165, sweep_gpr_cells(2, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, -1, 90, 5), "must be positive"},
        {"width not a number", 165, sweep_gpr_cells(1, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, nan, 1, 10), "not finite"},
        {"zero length", 165, sweep_gpr_cells(1, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, 0), "sweep length 0"},
        {"zero angle", 165, sweep_gpr_cells(2, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 1, 0, 5), "sweep angle 0"},
        {"zero first direction", 165, sweep_gpr_cells(1, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, 2, 1, 10),
         "zero or parallel"},
        {"parallel directions", 165, sweep_gpr_cells(1, {0, 0, 0}, {1, 0, 0}, {-2, 0, 0}, 2, 1, 10),
         "zero or parallel"},
        {"normal along the first direction", 165, sweep_gpr_cells(2, {0, 0, 0}, {0, 1, 0}, {0, 5, 0}, 2, 1, 90, 5),
         "zero or parallel"},
        {"centre distance infinite", 165, sweep_gpr_cells(2, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 1, 90, inf),
         "not finite"},
        {"end plane overflowing", 165, sweep_gpr_cells(1, {0, 0, 1e308}, {1, 0, 0}, {0, 1, 0}, 2, 1, 1e308),
         "not finite"},
    };
    for (const SweepRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        TestCells cells = c.cells;
        // A new capture for each case keeps an earlier message from satisfying a later search.
        LogCapture log;
        int32_t status = 0;
        const int r = c.type == 18 ? dr_cat_str_sweep(0, cells.data(), cells.size(), 77, 0, 0, &block_, &status)
                                   : dr_cat_gpr_sweep(0, cells.data(), cells.size(), 77, 0, 0, &block_, &status);
        EXPECT_EQ(r, -1);
        EXPECT_EQ(status, -1);
        // The cases share one block, so this holds only if none of them has left anything behind.
        // The empty header in slot 1 shows that no edge was placed before the refusal.
        EXPECT_EQ(block_.num_ents, 1);
        EXPECT_EQ(block_.gco_data[1].header, nullptr);
        const std::string text = log.text();
        EXPECT_NE(text.find(std::string(c.type == 18 ? "str" : "gpr") + " sweep 77"), std::string::npos) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
}

TEST_F(SweepEntities, BlockWithoutRoomIsLeftAsItWas) {
    // Room for five more slots: a square 'str' needs five, a pentagon six.
    block_.num_ents = block_.max_ents - 5;
    // The starting level is max_ents - 5; the refused pentagon must leave it there, or the square
    // tried afterwards would not fit.
    const int32_t before = block_.num_ents;
    TestCells pentagon = sweep_str_cells({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {{0, 0}, {2, 0}, {3, 1}, {1, 3}, {-1, 1}});
    LogCapture log;
    int32_t status = 0;
    EXPECT_EQ(dr_cat_str_sweep(0, pentagon.data(), pentagon.size(), 12, 0, 0, &block_, &status), -1);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(block_.num_ents, before);
    EXPECT_NE(log.text().find("no room for the 6 slots of str sweep 12"), std::string::npos) << log.text();
    TestCells square = sweep_str_cells({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, kSweepSquare);
    // The square needs four edges and a solid, exactly the five slots left, so a full block is
    // still a success and num_ents may reach max_ents.
    EXPECT_EQ(dr_cat_str_sweep(0, square.data(), square.size(), 12, 0, 0, &block_, &status), 0);
    EXPECT_EQ(block_.num_ents, block_.max_ents);
    // The slot count comes from the cells alone, so it can be asked even though the block is now
    // full: five edges and a solid make 6.
    EXPECT_EQ(sweep_slots_needed(18, pentagon.data(), pentagon.size()), 6);
    TestCells rectangle = sweep_gpr_cells(1, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, 10);
    EXPECT_EQ(sweep_slots_needed(165, rectangle.data(), rectangle.size()), 5);
}

}  // namespace
