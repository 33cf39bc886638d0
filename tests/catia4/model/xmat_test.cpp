// Entity data extraction: the cell layouts of xmat per entity type, in both
// number forms, with continuation records, capacities and drawing types.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "catia4/model/block_store.h"
#include "catia4/model/index_records.h"
#include "catia4/model/xmat.h"
#include "model_test_support.h"

namespace {

class Xmat : public ModelTest {
protected:
    // Extracts entity k of the last model written; the decoded doubles of
    // the cells and the status.
    std::vector<double> doubles(int32_t jent, int32_t* ier, int32_t capacity = 0) {
        int32_t lmat = 0;
        cirsiz(0, &jent, &lmat, ier);
        if (*ier != 0) return {};
        cells_.assign(static_cast<size_t>(lmat > 0 ? lmat : 1), XmatCell{});
        lmat = capacity;
        dr_cat_data(0, &jent, &lmat, cells_.data(), ier);
        std::vector<double> out;
        for (int32_t i = 0; i < lmat && *ier == 0; ++i) out.push_back(xmat_double(cells_.data(), i));
        return out;
    }
    std::vector<XmatCell> cells_;   // the array of the last extraction
};

CatiaWriterModel geometry_model(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    CatiaWriterSegment seg{{1, 2}, {3, 4}, {5, 6}};
    CatiaWriterPatch patch{2, 1, {1, 2}, {3, 4}, {5, 6}};
    m.entities = {
        catia_point(1.5, -2.25, 3.0),
        catia_line({1, 1, 1}, {1, 1, 21}),
        catia_plane({10, 20, 30}, {1, 0, 0}, {0, 0.5, 0.5}),
        catia_curve({seg}, 0.25, 0.75),
        catia_conic({7, 6, 5, 4, 3, 2, 1}, 2),
        catia_surface(1, 1, {patch}),
    };
    return m;
}

TEST_F(Xmat, CellLayoutsInBothForms) {
    std::vector<std::vector<double>> aix_results;
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        reset_model_state();
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(geometry_model(form), &layout), 0);
        const std::vector<int32_t>& n = layout.entity_numbers;
        int32_t ier = 0;
        EXPECT_EQ(doubles(n[0], &ier), std::vector<double>({1.5, -2.25, 3.0}));
        // Line: t0, t1, then D and O.
        EXPECT_EQ(doubles(n[1], &ier), std::vector<double>({0, 1, 0, 0, 20, 1, 1, 1}));
        EXPECT_EQ(doubles(n[2], &ier), std::vector<double>({10, 1, 0, 20, 0, 0.5, 30, 0, 0.5}));
        // Curve: sub-record 3 (segment numbers, t0, t1), then sub-record 2.
        std::vector<double> curve = doubles(n[3], &ier);
        ASSERT_EQ(curve.size(), 3u + 1 + 1 + 6);
        EXPECT_EQ(ier, 0);
        EXPECT_EQ(xmat_short(cells_.data(), 0), 1);
        EXPECT_EQ(xmat_short(cells_.data(), 1), 1);
        EXPECT_EQ(curve[1], 0.25);
        EXPECT_EQ(curve[2], 0.75);
        EXPECT_EQ(xmat_short(cells_.data(), 12), 1);        // segment count
        EXPECT_EQ(xmat_short(cells_.data(), 16), 7);        // segment length in cells
        EXPECT_EQ(xmat_short(cells_.data(), 17), 2);        // coefficient count
        EXPECT_EQ(std::vector<double>(curve.begin() + 5, curve.end()), std::vector<double>({1, 2, 3, 4, 5, 6}));
        // Conic: the plane of link 14, then its seven doubles.
        EXPECT_EQ(doubles(n[4], &ier),
                  std::vector<double>({10, 1, 0, 20, 0, 0.5, 30, 0, 0.5, 7, 6, 5, 4, 3, 2, 1}));
        // Surface: sub-record 2 whole.
        std::vector<double> surface = doubles(n[5], &ier);
        ASSERT_EQ(surface.size(), 4u + 5 + 6);
        EXPECT_EQ(xmat_short(cells_.data(), 0), 1);
        EXPECT_EQ(xmat_short(cells_.data(), 16), 11);
        EXPECT_EQ(xmat_short(cells_.data(), 17), 2);
        EXPECT_EQ(xmat_short(cells_.data(), 18), 1);
        EXPECT_EQ(std::vector<double>(surface.begin() + 9, surface.end()), std::vector<double>({1, 2, 3, 4, 5, 6}));
        if (form == CatiaForm::aix) {
            for (int32_t e : n) aix_results.push_back(doubles(e, &ier));
        } else {
            // The twins decode to the same numbers cell for cell (integer cells aside).
            for (size_t i = 0; i < n.size(); ++i) {
                if (i == 3 || i == 5) continue;
                EXPECT_EQ(doubles(n[i], &ier), aix_results[i]) << i;
            }
        }
    }
}

TEST_F(Xmat, ContinuationRecords) {
    CatiaWriterModel m;
    // A point whose data is in a continuation record.
    CatiaWriterEntity p;
    p.type_byte = 1;
    catia_set_identifier(p, "P1");
    CatiaWriterSubRecord xyz;
    xyz.add_doubles({4, 5, 6});
    p.continuations = {{xyz}};
    // A line whose first record holds nothing.
    CatiaWriterEntity l = catia_line({0, 0, 0}, {1, 2, 3});
    l.continuations = {l.subrecords};
    l.subrecords.clear();
    // A point whose first record holds nothing fails.
    CatiaWriterEntity q;
    q.type_byte = 1;
    q.continuations = {{xyz}};
    m.entities = {p, l, q};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    int32_t ier = 0;
    EXPECT_EQ(doubles(layout.entity_numbers[0], &ier), std::vector<double>({4, 5, 6}));
    EXPECT_EQ(doubles(layout.entity_numbers[1], &ier), std::vector<double>({0, 1, 1, 2, 3, 0, 0, 0}));
    int32_t jent = layout.entity_numbers[2];
    int32_t lmat = 0;
    dr_cat_data(0, &jent, &lmat, cells_.data(), &ier);
    EXPECT_EQ(ier, 1992);
}

TEST_F(Xmat, CapacityChecks) {
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(geometry_model(CatiaForm::aix), &layout), 0);
    int32_t jent = layout.entity_numbers[1];
    std::vector<XmatCell> cells(8);
    const unsigned char marker[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    std::memcpy(cells[0].bytes, marker, 8);
    int32_t lmat = 7, ier = 0;
    dr_cat_data(0, &jent, &lmat, cells.data(), &ier);
    EXPECT_EQ(ier, -1);
    EXPECT_EQ(std::memcmp(cells[0].bytes, marker, 8), 0);   // nothing copied
    lmat = 8;
    dr_cat_data(0, &jent, &lmat, cells.data(), &ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(lmat, 8);

    std::vector<XmatCell> growing(2);
    EXPECT_EQ(dr_cat_data_buffer(0, jent, 8, growing), 0);
    EXPECT_EQ(growing.size(), 8u);
    EXPECT_EQ(xmat_double(growing.data(), 4), 20.0);
    std::vector<XmatCell> empty;
    EXPECT_EQ(dr_cat_data_buffer(0, layout.entity_numbers[5], 0, empty), 0);
    EXPECT_EQ(empty.size(), 15u);
    EXPECT_EQ(dr_cat_data_buffer(0, jent, 3, growing), -1);
}

TEST_F(Xmat, CurveShortLengthAndShortSubRecords) {
    CatiaWriterModel m;
    CatiaWriterEntity c;
    c.type_byte = 3;
    CatiaWriterSubRecord s3;
    s3.type = 3;
    s3.add_int16(1).add_int16(1).add_zeros(4).add_doubles({0, 1});
    CatiaWriterSubRecord s2;
    s2.add_doubles({1, 2, 3, 4});   // short length 5
    c.subrecords = {s3, s2};
    CatiaWriterEntity shortpoint;
    shortpoint.type_byte = 1;
    CatiaWriterSubRecord two;
    two.add_doubles({1, 2});
    shortpoint.subrecords = {two};
    m.entities = {c, shortpoint};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    int32_t jent = layout.entity_numbers[0], lmat = 0, ier = 0;
    cirsiz(0, &jent, &lmat, &ier);
    EXPECT_EQ(lmat, 7);
    int32_t ier2 = 0;
    std::vector<double> d = doubles(jent, &ier2);
    EXPECT_EQ(std::vector<double>(d.begin() + 3, d.end()), std::vector<double>({1, 2, 3, 4}));
    // A point sub-record holding two doubles is damage: a failure status.
    d = doubles(layout.entity_numbers[1], &ier);
    EXPECT_EQ(ier, 1992);
}

TEST_F(Xmat, DrawingTypesAndUnknownTypes) {
    CatiaWriterModel m;
    m.current_view = 4;
    auto draw = [](int type, int view, std::vector<double> values) {
        CatiaWriterEntity e;
        e.type_byte = type;
        e.view = view;
        CatiaWriterSubRecord s;
        s.add_doubles(values);
        e.subrecords = {s};
        return e;
    };
    m.entities = {draw(80, 4, {1, 2}), draw(80, 3, {1, 2}), draw(87, 4, {0, 1, 2, 3, 4, 5, 6}),
                  draw(100, 4, {1, 2, 3}), draw(85, 4, {1})};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    const std::vector<int32_t>& n = layout.entity_numbers;
    int32_t ier = 0;
    EXPECT_EQ(doubles(n[0], &ier), std::vector<double>({1, 2}));
    int32_t jent = n[1], lmat = 33;
    cirsiz(0, &jent, &lmat, &ier);
    EXPECT_EQ(ier, 14);
    EXPECT_EQ(lmat, 33);
    // Draw parabola: data doubles 1, 2, 3, 4, 6, 5; cell 6 not written.
    jent = n[2];
    lmat = 0;
    std::vector<XmatCell> cells(7);
    std::memset(cells.data(), 0, 7 * 8);
    dr_cat_data(0, &jent, &lmat, cells.data(), &ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(lmat, 7);
    std::vector<double> got;
    for (int i = 0; i < 7; ++i) got.push_back(xmat_double(cells.data(), i));
    EXPECT_EQ(got, std::vector<double>({1, 2, 3, 4, 6, 5, 0}));
    // Draw arrow without sub-record 194: bytes / 8 + 1 cells, four zero bytes after the data.
    jent = n[3];
    lmat = 0;
    cirsiz(0, &jent, &lmat, &ier);
    EXPECT_EQ(lmat, 4);
    cells.assign(4, XmatCell{{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}});
    lmat = 0;
    dr_cat_data(0, &jent, &lmat, cells.data(), &ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(xmat_double(cells.data(), 2), 3.0);
    EXPECT_EQ(xmat_word(cells.data(), 6), 0);
    EXPECT_EQ(cells[3].bytes[4], 0xAA);
    // Type 85 is not handled: 153 whatever lmat the caller passes, which is kept.
    jent = n[4];
    lmat = 5;
    cirsiz(0, &jent, &lmat, &ier);
    EXPECT_EQ(ier, 153);
    EXPECT_EQ(lmat, 5);
    lmat = 0;
    cirsiz(0, &jent, &lmat, &ier);
    EXPECT_EQ(ier, 153);
    // An entity number outside the Data block.
    jent = 1 << 30;
    cirsiz(0, &jent, &lmat, &ier);
    EXPECT_NE(ier, 0);
    jent = -5;
    cirsiz(0, &jent, &lmat, &ier);
    EXPECT_NE(ier, 0);
}

// The types outside the size table (the draw point grid 85, the draw
// element 93, the elementary circle 20) answer "not handled", never "no
// data", in both the size and the extraction, whatever size the caller
// passes: the callers choose their branch by it.
TEST_F(Xmat, TypesNotHandledAnswer153) {
    CatiaWriterModel m;
    m.current_view = 4;
    const int types[] = {85, 93, 20};
    for (int type : types) {
        CatiaWriterEntity e;
        e.type_byte = type;
        e.view = 4;
        CatiaWriterSubRecord s;
        s.add_doubles({1, 2, 3});
        e.subrecords = {s};
        m.entities.push_back(e);
    }
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(types[i]);
        for (int32_t entry : {0, 9}) {
            int32_t jent = layout.entity_numbers[i], lmat = entry, ier = 0;
            cirsiz(0, &jent, &lmat, &ier);
            EXPECT_EQ(ier, 153);
            EXPECT_EQ(lmat, entry);
            std::vector<XmatCell> cells(9);
            lmat = entry;
            dr_cat_data_type(0, &jent, &lmat, cells.data(), &ier);
            EXPECT_EQ(ier, 153);
            EXPECT_EQ(dr_cat_data_buffer(0, jent, entry, cells), 153);
        }
    }
}

// A walk sizes an entity and then extracts it; the size found is used again
// only while the model is the same. Another model whose entity of the same
// number is of another type and size, opened in between, is sized afresh.
TEST_F(Xmat, TheSizeFoundIsNotCarriedIntoAnotherModel) {
    CatiaWriterModel line_first, point_first;
    line_first.entities = {catia_line({1, 1, 1}, {1, 1, 21}), catia_point(1, 2, 3)};
    point_first.entities = {catia_point(4, 5, 6), catia_line({1, 1, 1}, {1, 1, 21})};
    CatiaWriterLayout a, b;
    ASSERT_EQ(open_written(line_first, &a), 0);
    int32_t jent = a.entity_numbers[0], lmat = 0, ier = 0;
    cirsiz(0, &jent, &lmat, &ier);
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(lmat, 8);
    ASSERT_EQ(open_written(point_first, &b), 0);
    ASSERT_EQ(b.entity_numbers[0], jent);   // the same entity number, now a point
    std::vector<XmatCell> cells;
    EXPECT_EQ(dr_cat_data_buffer(0, jent, 0, cells), 0);
    ASSERT_GE(cells.size(), 3u);
    EXPECT_EQ(xmat_double(cells.data(), 0), 4.0);
    EXPECT_EQ(xmat_double(cells.data(), 2), 6.0);
    lmat = 0;
    cirsiz(0, &jent, &lmat, &ier);
    EXPECT_EQ(lmat, 3);
}

// Whatever may change the answers drawn from the open model changes its
// generation: blocks loaded or written, the lengths and the root record set,
// the reader's phases that entity types depend on, the environment re-read.
TEST_F(Xmat, ModelChangesMoveTheGeneration) {
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(geometry_model(CatiaForm::aix), &layout), 0);
    int32_t length = 0, root = 0;
    get_data_length(&length);
    get_model_root_record(&root);
    const unsigned char byte = 0;
    struct Change {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"data length", [&] { set_data_length(length); }},
        {"root record", [&] { set_model_root_record(root); }},
        {"skin reading", [] { set_skin_reading(0); }},
        {"CSG solid reading", [] { set_csg_solid_reading(0); }},
        {"environment", [] { refresh_model_environment(); }},
        {"block written", [&] { EXPECT_EQ(block_write(KW_DATA_BLOCK, 1, 0, 1, &byte), 0); }},
    };
    for (const Change& c : changes) {
        const uint64_t before = model_generation();
        c.make();
        EXPECT_NE(model_generation(), before) << c.name;
    }
    const uint64_t before = model_generation();
    ASSERT_EQ(open_written(geometry_model(CatiaForm::aix), &layout), 0);
    EXPECT_NE(model_generation(), before) << "model opened";
}

TEST_F(Xmat, EntityDataAddress) {
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(geometry_model(CatiaForm::aix), &layout), 0);
    int32_t n = layout.index_records[0], result = 0, ier = -1;
    get_entity_data_address(0, &n, &result, &ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(result, layout.entity_numbers[0]);
    n = 0;
    get_entity_data_address(0, &n, &result, &ier);
    EXPECT_EQ(ier, 8001);
}

// A work array grown to n cells keeps the cells it held and gains zero
// cells, over less and more than one block of the zero storage; it never
// shrinks.
TEST(XmatWorkArray, GrowsWithZeroCellsAndKeepsItsOwn) {
    struct Case {
        size_t held, grown_to, expected;
    };
    const Case cases[] = {{0, 0, 0},        {0, 1, 1},          {0, kXmatWorkCells, kXmatWorkCells},
                          {3, 4096, 4096},  {3, 4097, 4097},    {5, 9000, 9000},
                          {7, 2, 7},        {kXmatWorkCells, kXmatWorkCells, kXmatWorkCells}};
    for (const Case& c : cases) {
        std::vector<XmatCell> xmat(c.held);
        for (size_t i = 0; i < c.held; ++i) std::memset(xmat[i].bytes, static_cast<int>(0x10 + i % 200), 8);
        grow_xmat_cells(xmat, c.grown_to);
        ASSERT_EQ(xmat.size(), c.expected) << c.held << " to " << c.grown_to;
        for (size_t i = 0; i < xmat.size(); ++i) {
            const unsigned char want = i < c.held ? static_cast<unsigned char>(0x10 + i % 200) : 0;
            for (unsigned char byte : xmat[i].bytes)
                ASSERT_EQ(byte, want) << c.held << " to " << c.grown_to << " cell " << i;
        }
    }
}

}  // namespace
