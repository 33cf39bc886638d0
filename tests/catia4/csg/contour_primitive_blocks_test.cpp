// Parameter blocks of the prism, pyramid, pipe and vase: the contour
// descriptions (counts, flags, the contour plane made from its equation) and
// the decoders (counts, the elements of links 10 onward, the kind's values),
// in both number forms; blocks too short for their counts, counts that differ
// from the caller's arrays and missing element links are refused.
#include "catia4/csg/contour_primitive_blocks.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/model/codecs.h"
#include "catia4/model/xmat.h"

namespace {

// Used to write a vase angle in radians, which the decoder gives back in degrees.
constexpr double kContourBlockPi = 3.141592653589793;

// The nine decoded plane_axes values.
std::array<double, 9> contour_block_values(const FileDouble plane[9]) {
    // The values are held in the file's number form and cannot be compared until they are decoded.
    std::array<double, 9> v{};
    for (int i = 0; i < 9; ++i) v[static_cast<size_t>(i)] = read_buffer_double(plane[i]);
    return v;
}

// Origin, first and second axis of plane_axes, each within 1e-12.
void contour_block_expect_axes(const FileDouble plane[9], const CatiaPoint3& o, const CatiaPoint3& u,
                               const CatiaPoint3& v) {
    // The nine values are interleaved by coordinate: Ox Ux Vx, Oy Uy Vy, Oz Uz Vz. Coordinate k of
    // the origin is therefore at 3k, with U and V right behind it. For k = 2 these are places 6, 7
    // and 8.
    const std::array<double, 9> p = contour_block_values(plane);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(p[static_cast<size_t>(3 * k)], o[static_cast<size_t>(k)], 1e-12) << "O " << k;
        EXPECT_NEAR(p[static_cast<size_t>(3 * k + 1)], u[static_cast<size_t>(k)], 1e-12) << "U " << k;
        EXPECT_NEAR(p[static_cast<size_t>(3 * k + 2)], v[static_cast<size_t>(k)], 1e-12) << "V " << k;
    }
}

const char* contour_block_form_name(CatiaForm form) { return form == CatiaForm::aix ? "aix" : "mvs"; }

// Adds to the base fixture a model with a known numbering and a call of the contour description
// whose outputs start from marker values. A test opens a model, describes the primitive, then runs
// the decoder of its kind with arrays of the sizes described.
class ContourBlockTest : public CsgPrimitiveTest {
protected:
    // Model: the solid stand-in (0), `lines` lines (1 on), then the
    // primitive, whose index is returned through *index; opened.
    bool open_contour_primitive(const CatiaPrimitive& p, int lines, CatiaForm form = CatiaForm::aix,
                                int* index = nullptr) {
        CatiaWriterModel m = model_with_solid();
        m.form = form;
        // The lines serve as elements that the links can name. What matters is their index and not
        // their shape, so they need not form a contour.
        for (int i = 0; i < lines; ++i) m.entities.push_back(catia_line({0, 0, 0}, {1.0 + i, 0, 0}));
        // Added after the lines, so that index i in an element list is line i whatever the
        // primitive is.
        const int at = catia_add_primitive(m, p);
        if (index) *index = at;
        return open_model(m);
    }
    // read_prim_contour_data of the primitive at the index; outputs in the members.
    int32_t describe(int index) {
        // The status starts at a value the tests do not expect, so a call that leaves it unset is
        // noticed.
        int32_t model = 1, s = solid(), prim = number(index), status = -99;
        // -7 marks an output as not written. After a refusal the tests look for it to show that
        // the caller's variables were left alone.
        nbct_ = nbdom_ = iclos_ = -7;
        read_prim_contour_data(&model, &s, &prim, &nbct_, plane_, &iclos_, &nbdom_, &status);
        return status;
    }
    // Entity numbers of the lines at the model indices.
    std::vector<int32_t> numbers_of(const std::vector<int>& indices) const {
        // The order of the indices is kept, so that a comparison also checks the order of the
        // links.
        std::vector<int32_t> out;
        for (int i : indices) out.push_back(number(i));
        return out;
    }

    int32_t nbct_ = 0, nbdom_ = 0, iclos_ = 0;
    FileDouble plane_[9];
};

// ---- Contour descriptions and decoders ----

TEST_F(ContourBlockTest, PrismOfTwoContoursGivesCountsPlaneAndTheElementsOfLinks10To16) {
    // Both forms must give the same results, since the number form changes how values are stored
    // and not what they mean.
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(contour_block_form_name(form));
        // The indices are out of order on purpose. Elements must come back in the order of the
        // links, not sorted by entity number.
        const std::vector<std::vector<int>> contours = {{3, 1, 4, 2}, {7, 5, 6}};
        int at = 0;
        // After the contours come the sweep, the two limit planes and the contour's own plane. An
        // equation {a, b, c, d} means ax + by + cz + d = 0, so the limits are z = 0 and z = 30 and
        // the contour lies at z = 5.
        ASSERT_TRUE(open_contour_primitive(
            catia_prism_primitive(contours, {0, 0, 30}, {0, 0, 1, 0}, {0, 0, 1, -30}, {0, 0, 1, -5}), 7, form, &at));
        ASSERT_EQ(describe(at), 0);
        // The total over both contours, 4 + 3. A caller sizes its element array from this and its
        // count array from the number of domains.
        EXPECT_EQ(nbct_, 7);
        EXPECT_EQ(nbdom_, 2);
        EXPECT_EQ(iclos_, 1);
        // This is the contour's plane at z = 5. The limit planes come from the decoder below.
        contour_block_expect_axes(plane_, {0, 0, 5}, {0, -1, 0}, {1, 0, 0});

        int32_t model = 1, s = solid(), prim = number(at), nbdom = 0, status = -99;
        std::vector<int32_t> counts(2, -1), elements(7, -1);
        FileDouble sweep[3], first[9], second[9];
        // The sizes passed, 2 and 7, are the ones just described. The decoder refuses any others.
        read_prism_data(&model, &s, &prim, &nbdom, counts.data(), 2, elements.data(), 7, sweep, first, second, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(nbdom, 2);
        EXPECT_EQ(counts, (std::vector<int32_t>{4, 3}));
        EXPECT_EQ(elements, numbers_of({3, 1, 4, 2, 7, 5, 6}));
        EXPECT_EQ(read_buffer_double(sweep[2]), 30.0);
        contour_block_expect_axes(first, {0, 0, 0}, {0, -1, 0}, {1, 0, 0});
        // The second limit, z = 30. It has the same axes as the first because the two normals are
        // equal.
        contour_block_expect_axes(second, {0, 0, 30}, {0, -1, 0}, {1, 0, 0});
    }
}

TEST_F(ContourBlockTest, PrismOfOneContourReadsTheSingleCount) {
    int at = 0;
    // With one contour the count array is a single integer, passed by its address with size 1.
    CatiaPrimitive p = catia_prism_primitive({{1, 2, 3}}, {0, 0, 1}, {0, 0, 1, 0}, {0, 0, 1, -1}, {0, 0, 1, 0});
    ASSERT_TRUE(open_contour_primitive(p, 3, CatiaForm::aix, &at));
    ASSERT_EQ(describe(at), 0);
    EXPECT_EQ(nbct_, 3);
    EXPECT_EQ(nbdom_, 1);
    int32_t model = 1, s = solid(), prim = number(at), nbdom = 0, count = 0, status = -99;
    std::vector<int32_t> elements(3);
    FileDouble sweep[3], first[9], second[9];
    read_prism_data(&model, &s, &prim, &nbdom, &count, 1, elements.data(), 3, sweep, first, second, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(elements, numbers_of({1, 2, 3}));
}

TEST_F(ContourBlockTest, PlaneEquationBecomesOriginAndAxes) {
    // The length of (12, 4), the two components of the normal (3, 4, 12) that remain when the
    // smallest is left out.
    const double r = std::sqrt(160.0);
    struct Case {
        CatiaPlaneEquation equation;
        CatiaPoint3 o, u, v;
    };
    // U comes from leaving out the smallest component of n, exchanging the other two, negating the
    // larger and dividing by their length. For n = (3, 4, 12) this gives (0, -12, 4) / r, and V =
    // n x U = (160, -12, -36) / r. U has length 1, but V has the length of n, here 13, because n
    // is not normalised.
    const Case cases[] = {
        {{0, 0, 1, -5}, {0, 0, 5}, {0, -1, 0}, {1, 0, 0}},   // x dropped, the larger (Uy) negated
        {{1, 0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}},    // y dropped (|ny| <= |nz|)
        {{0, 2, 0, 3}, {0, -1.5, 0}, {0, 0, -1}, {-2, 0, 0}},  // n not normalised: O on the plane, V = n x U
        {{3, 4, 12, 0}, {0, 0, 0}, {0, -12 / r, 4 / r}, {160 / r, -12 / r, -36 / r}},
        {{0, 1, 1, 0}, {0, 0, 0}, {0, -1 / std::sqrt(2.0), 1 / std::sqrt(2.0)}, {2 / std::sqrt(2.0), 0, 0}},  // tie
        {{5, 3, 0, 0}, {0, 0, 0}, {3 / std::sqrt(34.0), -5 / std::sqrt(34.0), 0}, {0, 0, -std::sqrt(34.0)}},  // z
        {{0, 0, 0, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},  // no normal: axes left zero, nothing divided by 0
    };
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(contour_block_form_name(form)) + " " + std::to_string(c.equation[0]) + " " +
                         std::to_string(c.equation[1]) + " " + std::to_string(c.equation[2]));
            int at = 0;
            // The pyramid is just a carrier for the equation under test. One element is enough, as
            // the description does not look at the shape of the base.
            ASSERT_TRUE(open_contour_primitive(catia_pyramid_primitive({1}, {0, 0, 9}, c.equation), 1, form, &at));
            ASSERT_EQ(describe(at), 0);
            contour_block_expect_axes(plane_, c.o, c.u, c.v);
        }
    }
}

TEST_F(ContourBlockTest, PyramidGivesOneClosedContourItsElementsAndApex) {
    int at = 0;
    ASSERT_TRUE(
        open_contour_primitive(catia_pyramid_primitive({2, 1, 3}, {1, 2, 9}, {0, 0, 1, 0}), 3, CatiaForm::mvs, &at));
    ASSERT_EQ(describe(at), 0);
    EXPECT_EQ(nbct_, 3);
    // A pyramid has a single base, so the description reports one domain and a closed contour.
    EXPECT_EQ(nbdom_, 1);
    EXPECT_EQ(iclos_, 1);
    int32_t model = 1, s = solid(), prim = number(at), nbct = 0, status = -99;
    std::vector<int32_t> elements(3);
    FileDouble apex[3];
    read_pyramid_data(&model, &s, &prim, &nbct, elements.data(), 3, apex, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(nbct, 3);
    EXPECT_EQ(elements, numbers_of({2, 1, 3}));
    // Three different coordinates, so that two exchanged ones would show.
    EXPECT_EQ(read_buffer_double(apex[0]), 1.0);
    EXPECT_EQ(read_buffer_double(apex[1]), 2.0);
    EXPECT_EQ(read_buffer_double(apex[2]), 9.0);
}

TEST_F(ContourBlockTest, PipeHasNinePlaneZerosNoDomainAndItsStoredValues) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        for (int closed : {0, 1}) {
            SCOPED_TRACE(std::string(contour_block_form_name(form)) + " closed " + std::to_string(closed));
            int at = 0;
            ASSERT_TRUE(open_contour_primitive(catia_pipe_primitive({2, 1}, 10.0, 4, closed), 2, form, &at));
            // Filled with 7 first, so that the zeros expected below must have been written by the
            // call.
            for (FileDouble& d : plane_) encode_file_double(7.0, d);
            ASSERT_EQ(describe(at), 0);
            EXPECT_EQ(nbct_, 2);
            // A pipe has a centre line and no area to bound, hence no domain. The element count is
            // still given.
            EXPECT_EQ(nbdom_, 0);
            // The closed flag comes from the block, unlike for the pyramid, so both of its values
            // are tried.
            EXPECT_EQ(iclos_, closed);
            for (double v : contour_block_values(plane_)) EXPECT_EQ(v, 0.0);

            int32_t model = 1, s = solid(), prim = number(at), nbct = 0, divisions = 0, status = -99;
            std::vector<int32_t> elements(2);
            FileDouble radius;
            read_pipe_data(&model, &s, &prim, &nbct, elements.data(), 2, radius, &divisions, &status);
            ASSERT_EQ(status, 0);
            EXPECT_EQ(nbct, 2);
            EXPECT_EQ(elements, numbers_of({2, 1}));
            EXPECT_EQ(read_buffer_double(radius), 10.0);
            // Returned as stored. The chord tolerance that follows from the divisions is worked
            // out later, by the primitive reader.
            EXPECT_EQ(divisions, 4);
        }
    }
}

TEST_F(ContourBlockTest, VaseAnglesComeBackInDegreesAndAxisPointBeforeDirection) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(contour_block_form_name(form));
        int at = 0;
        // The writer takes the axis direction before the point, while the decoder returns the
        // point first. The values (0,0,1) and (5,6,7) differ enough to show an exchange.
        ASSERT_TRUE(open_contour_primitive(
            catia_vase_primitive({1, 2, 3, 4}, {0, 0, 1}, {5, 6, 7}, 0.0, kContourBlockPi / 2, {0, 1, 0, 0}, 0), 4,
            form, &at));
        ASSERT_EQ(describe(at), 0);
        EXPECT_EQ(nbct_, 4);
        EXPECT_EQ(nbdom_, 1);
        EXPECT_EQ(iclos_, 0);
        // For the plane y = 0 the normal is (0, 1, 0), which gives U = (0, 0, -1) and V = n x U =
        // (-1, 0, 0).
        contour_block_expect_axes(plane_, {0, 0, 0}, {0, 0, -1}, {-1, 0, 0});

        int32_t model = 1, s = solid(), prim = number(at), nbct = 0, status = -99;
        std::vector<int32_t> elements(4);
        FileDouble point[3], direction[3], start, end;
        read_vase_data(&model, &s, &prim, &nbct, elements.data(), 4, point, direction, start, end, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(nbct, 4);
        EXPECT_EQ(elements, numbers_of({1, 2, 3, 4}));
        EXPECT_EQ(read_buffer_double(point[0]), 5.0);
        EXPECT_EQ(read_buffer_double(point[2]), 7.0);
        EXPECT_EQ(read_buffer_double(direction[2]), 1.0);
        EXPECT_EQ(read_buffer_double(start), 0.0);
        // Pi / 2 radians become 90 degrees. The conversion may round, so a small tolerance is
        // allowed; the zero start angle has to be exact.
        EXPECT_NEAR(read_buffer_double(end), 90.0, 1e-12);
    }
}

TEST_F(ContourBlockTest, BlockInAContinuationTakesItsElementsFromTheContinuation) {
    CatiaPrimitive p = catia_pyramid_primitive({2, 3, 4}, {0, 0, 9}, {0, 0, 1, 0});
    p.block_place = CatiaRecordPlace::continuation;
    p.primitive_link10 = 1;  // a decoy on the primitive's own record
    int at = 0;
    ASSERT_TRUE(open_contour_primitive(p, 4, CatiaForm::aix, &at));
    int32_t model = 1, s = solid(), prim = number(at), nbct = 0, status = -99;
    std::vector<int32_t> elements(3);
    FileDouble apex[3];
    read_pyramid_data(&model, &s, &prim, &nbct, elements.data(), 3, apex, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(elements, numbers_of({2, 3, 4}));
    // The description reads the primitive's own record only.
    EXPECT_NE(describe(at), 0);
    EXPECT_EQ(nbct_, -7);
}

TEST_F(ContourBlockTest, SweepWithoutItsCountIsCorruptAndOtherKindsSetNothing) {
    int at = 0;
    ASSERT_TRUE(open_contour_primitive(catia_primitive_of_subtype(CATIA_PRIM_SWEEP), 0, CatiaForm::aix, &at));
    // A sweep is expected to have a contour, so its missing count is an error.
    EXPECT_EQ(describe(at), KW_PRIM_CORRUPT_VALUES);
    EXPECT_EQ(nbct_, -7);
    ASSERT_TRUE(open_contour_primitive(catia_cuboid_primitive({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0,
                                       CatiaForm::aix, &at));
    // A cuboid has no contour, which is not an error. Status 0 alone therefore does not tell a
    // caller that the outputs were set.
    EXPECT_EQ(describe(at), 0);
    EXPECT_EQ(nbct_, -7);
    EXPECT_EQ(nbdom_, -7);
    EXPECT_EQ(iclos_, -7);
}

// ---- Bad blocks ----

TEST_F(ContourBlockTest, CountsDifferentFromTheCallersArraysAreRefusedWithoutWritingThem) {
    // The arrays are one entry larger than the size given, the extra entry
    // a guard that must stay as it was.
    struct Case {
        int subtype;
        int32_t counts_size, elements_size;
    };
    // The prism has 2 contours and 7 elements, the other kinds 3 elements. The prism cases miss
    // one of the two sizes by one, on either side. The others give a size below 3 and one above
    // it, including 0. Sizes that are too large are refused as well, since the arrays must match
    // the block exactly.
    const Case cases[] = {
        {CATIA_PRIM_PRISM, 1, 7},   {CATIA_PRIM_PRISM, 3, 7},   {CATIA_PRIM_PRISM, 2, 6}, {CATIA_PRIM_PRISM, 2, 8},
        {CATIA_PRIM_PYRAMID, 0, 2}, {CATIA_PRIM_PYRAMID, 0, 4}, {CATIA_PRIM_PIPE, 0, 0},  {CATIA_PRIM_PIPE, 0, 4},
        {CATIA_PRIM_VASE, 0, 1},    {CATIA_PRIM_VASE, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.subtype) + " " + std::to_string(c.counts_size) + " " +
                     std::to_string(c.elements_size));
        CatiaPrimitive p;
        if (c.subtype == CATIA_PRIM_PRISM)
            p = catia_prism_primitive({{1, 2, 3, 4}, {5, 6, 7}}, {0, 0, 1}, {0, 0, 1, 0}, {0, 0, 1, -1}, {0, 0, 1, 0});
        if (c.subtype == CATIA_PRIM_PYRAMID) p = catia_pyramid_primitive({1, 2, 3}, {0, 0, 1}, {0, 0, 1, 0});
        if (c.subtype == CATIA_PRIM_PIPE) p = catia_pipe_primitive({1, 2, 3}, 2.0, 8);
        if (c.subtype == CATIA_PRIM_VASE) p = catia_vase_primitive({1, 2, 3}, {0, 0, 1}, {0, 0, 0}, 0, 1, {0, 1, 0, 0});
        int at = 0;
        // Seven lines are enough for the largest case, so the links are valid and the sizes are
        // what is wrong.
        ASSERT_TRUE(open_contour_primitive(p, 7, CatiaForm::aix, &at));
        int32_t model = 1, s = solid(), prim = number(at), n = -5, divisions = 0, status = -99;
        // The extra entry also keeps the vector from being empty when the size is 0.
        std::vector<int32_t> counts(static_cast<size_t>(c.counts_size) + 1, -3);
        std::vector<int32_t> elements(static_cast<size_t>(c.elements_size) + 1, -3);
        FileDouble d3a[3], d3b[3], d9a[9], d9b[9], d1a, d1b;
        LogCapture log;
        if (c.subtype == CATIA_PRIM_PRISM)
            read_prism_data(&model, &s, &prim, &n, counts.data(), c.counts_size, elements.data(), c.elements_size, d3a,
                            d9a, d9b, &status);
        if (c.subtype == CATIA_PRIM_PYRAMID)
            read_pyramid_data(&model, &s, &prim, &n, elements.data(), c.elements_size, d3a, &status);
        if (c.subtype == CATIA_PRIM_PIPE)
            read_pipe_data(&model, &s, &prim, &n, elements.data(), c.elements_size, d1a, &divisions, &status);
        if (c.subtype == CATIA_PRIM_VASE)
            read_vase_data(&model, &s, &prim, &n, elements.data(), c.elements_size, d3a, d3b, d1a, d1b, &status);
        EXPECT_EQ(status, KW_CONTOUR_COUNT_MISMATCH);
        // The whole array is checked, not just the guard, because a refusal must come before the
        // first write.
        for (int32_t v : counts) EXPECT_EQ(v, -3);
        for (int32_t v : elements) EXPECT_EQ(v, -3);
        EXPECT_NE(log.text().find("Error: contour primitive " + std::to_string(prim) + " has "), std::string::npos);
    }
}

TEST_F(ContourBlockTest, BlocksTooShortForTheirCountsOrWithNegativeCountsAreRefused) {
    struct Case {
        const char* name;
        int subtype;
        CatiaWriterSubRecord block;
    };
    // The tables put the counts behind the values: the prism's domain count at byte 144 with its
    // curve counts from 146, and the element counts of the pyramid at 82, the pipe at 34 and the
    // vase at 122. Each short block ends before its count or inside the counts.
    CatiaWriterSubRecord prism_short, prism_counts_short, prism_negative, prism_negative_domains, pyramid_short,
        pyramid_negative, pipe_short, pipe_negative, vase_short, vase_negative;
    prism_short.add_zeros(144);
    prism_counts_short.add_zeros(144).add_int16(5).add_int16(1).add_int16(1).add_int16(1);  // 152 of 156 bytes
    // Two contours of 1 and -1 curves. The sum is 0, which looks harmless, so each count has to be
    // checked by itself.
    prism_negative.add_zeros(144).add_int16(2).add_int16(1).add_int16(-1).add_zeros(2);
    prism_negative_domains.add_zeros(144).add_int16(-1).add_zeros(6);
    pyramid_short.add_zeros(80);
    // The padding behind the count makes the block long enough, so that the negative count is what
    // is refused.
    pyramid_negative.add_zeros(82).add_int16(-2).add_zeros(4);
    pipe_short.add_zeros(32);
    pipe_negative.add_zeros(34).add_int16(-1).add_zeros(4);
    vase_short.add_zeros(120);
    // The smallest 16-bit value, which has no positive counterpart in 16 bits.
    vase_negative.add_zeros(122).add_int16(-32768).add_zeros(4);
    const Case cases[] = {
        {"prism short", CATIA_PRIM_PRISM, prism_short},
        {"prism counts short", CATIA_PRIM_PRISM, prism_counts_short},
        {"prism negative count", CATIA_PRIM_PRISM, prism_negative},
        {"prism negative domains", CATIA_PRIM_PRISM, prism_negative_domains},
        {"pyramid short", CATIA_PRIM_PYRAMID, pyramid_short},
        {"pyramid negative", CATIA_PRIM_PYRAMID, pyramid_negative},
        {"pipe short", CATIA_PRIM_PIPE, pipe_short},
        {"pipe negative", CATIA_PRIM_PIPE, pipe_negative},
        {"vase short", CATIA_PRIM_VASE, vase_short},
        {"vase negative", CATIA_PRIM_VASE, vase_negative},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int at = 0;
        // The model has no lines, because these blocks have to be refused before an element link
        // is followed.
        ASSERT_TRUE(open_contour_primitive(catia_primitive_of_subtype(c.subtype, c.block), 0, CatiaForm::aix, &at));
        EXPECT_EQ(describe(at), KW_PRIM_CORRUPT_VALUES);
        // The description must refuse the block as the decoder does, or a caller would size its
        // arrays from a bad count.
        EXPECT_EQ(nbct_, -7);
        int32_t model = 1, s = solid(), prim = number(at), n = 0, divisions = 0, status = -99;
        // Eight entries are more than these blocks ask for. A negative count also differs from 8,
        // so the status expected below shows that the block is judged before its counts are
        // compared with the arrays.
        int32_t counts[8] = {0}, elements[8] = {0};
        FileDouble d3a[3], d3b[3], d9a[9], d9b[9], d1a, d1b;
        if (c.subtype == CATIA_PRIM_PRISM)
            read_prism_data(&model, &s, &prim, &n, counts, 8, elements, 8, d3a, d9a, d9b, &status);
        if (c.subtype == CATIA_PRIM_PYRAMID) read_pyramid_data(&model, &s, &prim, &n, elements, 8, d3a, &status);
        if (c.subtype == CATIA_PRIM_PIPE) read_pipe_data(&model, &s, &prim, &n, elements, 8, d1a, &divisions, &status);
        if (c.subtype == CATIA_PRIM_VASE)
            read_vase_data(&model, &s, &prim, &n, elements, 8, d3a, d3b, d1a, d1b, &status);
        EXPECT_EQ(status, KW_PRIM_CORRUPT_VALUES);
    }
}

TEST_F(ContourBlockTest, MissingElementLinkOrBlockIsReported) {
    CatiaPrimitive p = catia_pipe_primitive({1, 2}, 3.0, 6);
    // The block was filled when the primitive was made, so removing the element afterwards changes
    // the links and leaves the stored count at two.
    p.elements.pop_back();  // the block counts two elements, link 11 names none
    int at = 0;
    ASSERT_TRUE(open_contour_primitive(p, 2, CatiaForm::aix, &at));
    int32_t model = 1, s = solid(), prim = number(at), nbct = 0, divisions = 0, status = -99;
    int32_t elements[2] = {0, 0};
    FileDouble radius;
    read_pipe_data(&model, &s, &prim, &nbct, elements, 2, radius, &divisions, &status);
    // The missing link has its own status, distinct from the one for corrupt values.
    EXPECT_EQ(status, KW_XMAT_NOT_FOUND);

    CatiaPrimitive none = catia_pipe_primitive({1}, 3.0, 6);
    // The primitive exists but has no parameter block at all, so both the description and the
    // decoder have to fail.
    none.block_place = CatiaRecordPlace::none;
    ASSERT_TRUE(open_contour_primitive(none, 1, CatiaForm::aix, &at));
    EXPECT_NE(describe(at), 0);
    EXPECT_EQ(nbct_, -7);
    // The second model has its own numbering, so the primitive's number is fetched again.
    prim = number(at);
    read_pipe_data(&model, &s, &prim, &nbct, elements, 1, radius, &divisions, &status);
    EXPECT_EQ(status, KW_XMAT_NOT_FOUND);
}

}  // namespace
