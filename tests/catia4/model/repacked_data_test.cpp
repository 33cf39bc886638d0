// Facetted solid and pipe data extraction: the repacked cell layouts, the
// facet colour bytes, counts larger than their records and the pipe segment
// failures, on models written by the test-only writer.
#include <gtest/gtest.h>

#include <cstring>

#include "catia4/model/repacked_data.h"
#include "catia4/model/xmat.h"
#include "model_test_support.h"

namespace {

// The tetrahedron's points and four one-loop triangles per face list.
const std::vector<std::array<double, 3>> kPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<std::array<int, 2>> kEdges = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};

CatiaWriterFacet triangle(std::vector<int> edges) {
    CatiaWriterFacet f;
    f.normal = {0, 0, 1};
    edges.push_back(0);   // the spare entry
    f.loops = {edges};
    return f;
}

// Two faces of two facets each.
std::vector<CatiaWriterFace> two_faces(int colour_word = 0) {
    CatiaWriterFace a{colour_word, {triangle({1, 2, 3}), triangle({1, 5, 4})}};
    CatiaWriterFace b{0, {triangle({2, 6, 5}), triangle({3, 6, 4})}};
    return {a, b};
}

class RepackedData : public ModelTest {
protected:
    void TearDown() override {
        free_facet_colour_buffer();
        ModelTest::TearDown();
    }
    // Extracts the entity into an array of exactly the size cirsiz gives
    // (so that a write past it shows under the sanitizers), first filled
    // with 0xAB bytes. The status; size and lmat out.
    int32_t extract(int32_t jent) {
        int32_t ier = 0;
        size_ = 0;
        cirsiz(0, &jent, &size_, &ier);
        if (ier != 0) return ier;
        cells_.assign(static_cast<size_t>(size_), XmatCell{});
        for (XmatCell& c : cells_) std::memset(c.bytes, 0xAB, 8);
        lmat_ = size_;
        dr_cat_data(0, &jent, &lmat_, cells_.data(), &ier);
        return ier;
    }
    int16_t half(size_t cell, int k) const {
        return static_cast<int16_t>((cells_.at(cell).bytes[2 * k] << 8) | cells_.at(cell).bytes[2 * k + 1]);
    }
    int32_t word(size_t w) const {
        const unsigned char* b = cells_.at(w / 2).bytes + 4 * (w % 2);
        return static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
    }
    std::vector<XmatCell> cells_;
    int32_t size_ = 0;
    int32_t lmat_ = 0;
};

TEST_F(RepackedData, FacettedSolidIsRepackedWithSignedLoopCounts) {
    CatiaWriterModel m;
    m.entities = {catia_facetted_solid(kPoints, two_faces(), kEdges)};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    ASSERT_EQ(extract(layout.entity_numbers[0]), 0);
    // Cell 0: NV, NF, NT and the total number of facets.
    EXPECT_EQ(half(0, 0), 4);
    EXPECT_EQ(half(0, 1), 2);
    EXPECT_EQ(half(0, 2), 6);
    EXPECT_EQ(half(0, 3), 4);
    EXPECT_EQ(xmat_double(cells_.data(), 1 + 3 * 3 + 2), 1.0);   // z of the fourth point
    // Each facet: header, normal and one cell of loop (count 4 and 4 values
    // padded to 8 values, two cells).
    const int expected_headers[] = {-1, 1, -1, 1};
    size_t at = 1 + 3 * 4;
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(half(at, 0), 6) << f;   // the stored facet length
        EXPECT_EQ(half(at, 1), expected_headers[f]) << f;
        EXPECT_EQ(xmat_double(cells_.data(), static_cast<int64_t>(at) + 3), 1.0);
        EXPECT_EQ(half(at + 4, 0), 4);    // loop count: three edges and the spare
        at += 6;
    }
    // NT = 6: 18 values padded to 20, five cells.
    EXPECT_EQ(half(at, 0), 1);
    EXPECT_EQ(half(at, 1), 2);
    EXPECT_EQ(half(at + 3, 3), 3);   // edge 6 = (3, 4): values 15 and 16
    EXPECT_EQ(half(at + 4, 0), 4);
    EXPECT_EQ(static_cast<size_t>(lmat_), at + 5);
    EXPECT_LE(lmat_, size_);
    EXPECT_EQ(get_facet_colour_buffer(), nullptr);   // facet_colour is off
}

TEST_F(RepackedData, TwoLoopsOfOneFacetFollowEachOtherAcrossCells) {
    // A facet whose first loop (count 3 and three values) fills one cell
    // exactly: the second loop starts at the next cell, the next facet after it.
    CatiaWriterFacet facet;
    facet.normal = {1, 0, 0};
    facet.loops = {{1, 2, 0}, {4, 5, 0}};
    CatiaWriterFace face{0, {facet, triangle({2, 6, 5})}};
    CatiaWriterModel m;
    m.entities = {catia_facetted_solid(kPoints, {face}, kEdges)};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    ASSERT_EQ(extract(layout.entity_numbers[0]), 0);
    const size_t first = 1 + 12;
    EXPECT_EQ(half(first, 1), -2);
    EXPECT_EQ(half(first + 4, 0), 3);
    EXPECT_EQ(half(first + 5, 0), 3);
    EXPECT_EQ(half(first + 5, 1), 4);
    EXPECT_EQ(half(first + 6, 1), 1);   // the second facet's header
}

TEST_F(RepackedData, FacetColourBytesPerFace) {
    run_options.facet_colour = 1;
    CatiaWriterModel m;
    m.entities = {catia_facetted_solid(kPoints, two_faces(0x8000 | 5), kEdges)};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    ASSERT_EQ(extract(layout.entity_numbers[0]), 0);
    const std::vector<unsigned char>* colours = get_facet_colour_buffer();
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(*colours, std::vector<unsigned char>({6, 250, 129, 127}));
}

TEST_F(RepackedData, FacettedSolidCountsOutsideTheirRecordAreRefused) {
    struct Case {
        const char* what;
        std::array<int, 3> counts;   // stored NV, NF, NT (-1 true)
        int facet_count;             // stored facets of the first face (-1 true)
        int loop_value;              // >= 0: the first loop's stored count
    };
    const Case cases[] = {
        {"NV = 3", {3, -1, -1}, -1, -1},
        {"NF = 0", {-1, 0, -1}, -1, -1},
        {"NT = 5", {-1, -1, 5}, -1, -1},
        {"more points than the record holds", {900, -1, -1}, -1, -1},
        {"more faces than the record holds", {-1, 40, -1}, -1, -1},
        {"more facets than the record holds", {-1, -1, -1}, 500, -1},
        {"no facets", {-1, -1, -1}, 0, -1},
        {"edge table longer than the record", {-1, -1, 2000}, -1, -1},
        {"loop longer than the record", {-1, -1, -1}, -1, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CatiaWriterFace> faces = two_faces();
        faces[0].facet_count = c.facet_count;
        CatiaWriterEntity solid = catia_facetted_solid(kPoints, faces, kEdges, c.counts);
        if (c.loop_value >= 0) {
            // The first loop's count: after NV, NF, NT, spare, 32 bytes, the
            // points, the face header and the facet header and normal.
            const size_t at = 8 + 32 + 24 * 4 + 16 + 32;
            // Rewrite the 16-bit item at that offset.
            size_t offset = 0;
            for (CatiaWriterItem& it : solid.subrecords[0].items) {
                if (offset == at && it.kind == CatiaWriterItem::int16) {
                    it.integer = c.loop_value;
                    break;
                }
                offset += it.kind == CatiaWriterItem::number ? 8
                          : it.kind == CatiaWriterItem::int32 ? 4
                          : it.kind == CatiaWriterItem::int16 ? 2
                          : it.kind == CatiaWriterItem::zeros ? static_cast<size_t>(it.integer)
                          : it.kind == CatiaWriterItem::raw   ? it.bytes.size()
                                                              : it.characters.size();
            }
        }
        CatiaWriterModel m;
        m.entities = {solid};
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(m, &layout), 0);
        EXPECT_EQ(extract(layout.entity_numbers[0]), KW_FSOL_BAD_DATA);
        reset_model_state();
    }
}

TEST_F(RepackedData, NvOfThreeWritesNothing) {
    CatiaWriterModel m;
    m.entities = {catia_facetted_solid(kPoints, two_faces(), kEdges, {3, -1, -1})};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    EXPECT_EQ(extract(layout.entity_numbers[0]), 1889);
    for (const XmatCell& c : cells_) EXPECT_EQ(c.bytes[0], 0xAB);
}

// A pipe of one straight segment from `a` to `b`, diameter 10.
CatiaWriterModel straight_pipe(CatiaForm form, std::array<double, 3> a, std::array<double, 3> b) {
    CatiaWriterModel m;
    m.form = form;
    CatiaWriterPipe p;
    p.ends = {{a, {}, 10.0}, {b, {}, 10.0}};
    p.segments = {CatiaWriterPipeSegment{}};
    p.segments[0].colour = 7;
    catia_add_pipe(m, p);
    return m;
}

TEST_F(RepackedData, StraightPipeSegmentInFileForm) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::aix ? "aix" : "mvs");
        reset_model_state();
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(straight_pipe(form, {0, 0, 0}, {10, 0, 0}), &layout), 0);
        ASSERT_EQ(extract(layout.entity_numbers[0]), 0);
        EXPECT_EQ(size_, 4 + 1 + 8);
        EXPECT_EQ(word(0), 1);
        EXPECT_EQ(word(1), 0);
        EXPECT_EQ(word(2), 1);     // kind
        EXPECT_EQ(word(3), 7);     // colour as cirvis gives it
        EXPECT_EQ(word(4), 8);     // size
        EXPECT_EQ(word(5), layout.entity_numbers[2]);
        EXPECT_EQ(word(6), 0);     // no node
        const double expected[8] = {0, 10, 1, 0, 0, 0, 0, 0};
        for (int k = 0; k < 8; ++k) {
            unsigned char stored[8];
            if (form == CatiaForm::aix) {
                writer_encode_ieee(expected[k], stored);
            } else {
                writer_encode_ibm(expected[k], stored);
            }
            EXPECT_EQ(std::memcmp(cells_[static_cast<size_t>(5 + k)].bytes, stored, 8), 0) << k;
        }
        unsigned char diameter[8];
        form == CatiaForm::aix ? writer_encode_ieee(10.0, diameter) : writer_encode_ibm(10.0, diameter);
        EXPECT_EQ(std::memcmp(cells_[4].bytes, diameter, 8), 0);
    }
}

TEST_F(RepackedData, ShortStraightSegmentFailsAtTheLimit) {
    struct Case {
        double length;
        int32_t ier;
    };
    for (const Case c : {Case{0.0009, KW_PIPE_SHORT_SEGMENT}, Case{0.0011, 0}, Case{0.0, KW_PIPE_SHORT_SEGMENT}}) {
        reset_model_state();
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(straight_pipe(CatiaForm::aix, {1, 1, 1}, {1, 1 + c.length, 1}), &layout), 0);
        EXPECT_EQ(extract(layout.entity_numbers[0]), c.ier) << c.length;
    }
}

TEST_F(RepackedData, GprIsItsOwnSegmentWithItsCurveData) {
    CatiaWriterModel m;
    CatiaWriterSegment seg{{0, 4}, {0, 0}, {0, 0}};
    m.entities = {catia_gpr({seg}, 6.0)};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    ASSERT_EQ(extract(layout.entity_numbers[0]), 0);
    EXPECT_EQ(word(0), 1);
    EXPECT_EQ(word(2), 3);                            // curve
    EXPECT_EQ(word(5), layout.entity_numbers[0]);     // the gpr itself
    EXPECT_EQ(xmat_double(cells_.data(), 4), 6.0);    // second-to-last double of sub-record 41
    // The curve area: t0, t1 of sub-record 3 then sub-record 2.
    EXPECT_EQ(word(4), 3 + 1 + 1 + 6);
    EXPECT_EQ(xmat_double(cells_.data(), 5 + 2), 1.0);
    EXPECT_EQ(lmat_, size_);
}

TEST_F(RepackedData, ArcWithoutOwnDataIsTakenFromItsEnds) {
    CatiaWriterModel m;
    CatiaWriterPipe p;
    p.ends = {{{1, 0, 0}, {0, -1, 0}, 4.0}, {{0, 1, 0}, {-1, 0, 0}, 4.0}};
    p.segments = {catia_pipe_bend_segment()};
    catia_add_pipe(m, p);
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    ASSERT_EQ(extract(layout.entity_numbers[0]), 0);
    EXPECT_EQ(word(2), 4);
    EXPECT_EQ(word(4), 16);
    const double expected[12] = {1, 0, 0, 0, -1, 0, 0, 1, 0, -1, 0, 0};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(xmat_double(cells_.data(), 5 + k), expected[k]) << k;
}

TEST_F(RepackedData, PipeSegmentFailures) {
    // Diameters of the two ends differing in their first four bytes.
    {
        CatiaWriterModel m = straight_pipe(CatiaForm::aix, {0, 0, 0}, {10, 0, 0});
        CatiaWriterPipe p;
        m.entities.clear();
        p.ends = {{{0, 0, 0}, {}, 10.0}, {{10, 0, 0}, {}, 12.0}};
        p.segments = {CatiaWriterPipeSegment{}};
        catia_add_pipe(m, p);
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(m, &layout), 0);
        int32_t jent = layout.entity_numbers[0], lmat = 0, ier = 0;
        cirsiz(0, &jent, &lmat, &ier);
        ASSERT_EQ(ier, 0);
        EXPECT_EQ(extract(jent), -1207);
        reset_model_state();
    }
    // A straight segment whose second end has no point.
    {
        CatiaWriterModel m;
        CatiaWriterPipe p;
        p.ends = {{{0, 0, 0}, {}, 10.0}, {{10, 0, 0}, {}, 10.0, false}};
        p.segments = {CatiaWriterPipeSegment{}};
        catia_add_pipe(m, p);
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(m, &layout), 0);
        EXPECT_EQ(extract(layout.entity_numbers[0]), 2022);
        reset_model_state();
    }
    // A curve segment without its curve data: the size cannot be found.
    {
        CatiaWriterModel m;
        CatiaWriterPipe p;
        p.ends = {{{0, 0, 0}, {}, 10.0}, {{10, 0, 0}, {}, 10.0}};
        CatiaWriterPipeSegment curve = catia_pipe_bend_segment();
        curve.kind = 3;
        p.segments = {curve};
        catia_add_pipe(m, p);
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(m, &layout), 0);
        int32_t jent = layout.entity_numbers[0], lmat = 0, ier = 0;
        cirsiz(0, &jent, &lmat, &ier);
        EXPECT_EQ(ier, KW_XMAT_NO_SIZE);
    }
}

}  // namespace
