// Damaged model files: truncated, zero-filled, random, with corrupt counts,
// lengths and cyclic rings. Every case must end with a failure status or a
// sound result: no crash, hang, overrun or huge allocation (run under the
// sanitizers).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "catia4/model/block_store.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/xmat.h"
#include "model_test_support.h"

namespace {

constexpr int kWalkGuard = 100000;   // far above the entities of any test file

CatiaWriterModel rich_model(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    m.rings = 2;
    CatiaWriterSegment seg{{0, 1, 2}, {0, 0, 1}, {1, 0, 0}};
    CatiaWriterPatch patch{2, 2, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}};
    CatiaWriterEntity p = catia_point(1, 2, 3);
    catia_set_identifier(p, "PT");
    CatiaWriterEntity cont = catia_line({0, 0, 0}, {3, 2, 1});
    cont.continuations = {cont.subrecords};
    cont.subrecords.clear();
    CatiaWriterEntity pl = catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    pl.ring = 1;
    CatiaWriterEntity curve = catia_curve({seg, seg});
    curve.ring = 1;
    m.entities = {p, cont, pl, curve, catia_surface(1, 1, {patch}), catia_conic({1, 0, 0, 1, 0, 0, 3}, 2)};
    return m;
}

// Opens the file and, when it opens, walks it and extracts every entity,
// calling the interface routines on each. The number of entities walked;
// -1 when the open failed.
int exercise(const std::string& path) {
    char title[81] = "";
    if (open_cat_model(title, path.c_str(), 0, 0) != 0) {
        reset_model_state();
        return -1;
    }
    print_catia_title(title);
    int32_t model = 1;
    int32_t entity = 0;
    int walked = 0;
    std::vector<XmatCell> cells;
    for (; walked < kWalkGuard; ++walked) {
        int32_t type = 0, size = 0, layer = 0, shown = 0, colour = 0;
        int status = next_entity_type(&model, &entity, nullptr, 0, &type, &size, &layer, &shown, &colour);
        if (entity == -1 || (status != 0 && status != 1997 && status != 153 && status != 14 && status != 1992)) break;
        if (status == 1991 || status == 1999) break;
        dr_cat_data_buffer(0, entity, size, cells);
        dr_cat_data_buffer(0, entity, 0, cells);
        int32_t a = 0, b = 0, c = 0, st = 0;
        cirmnp(&model, &entity, &a, &b, &st);
        int32_t prev = 0;
        next_volume_member(0, &entity, &prev, &a, &b, &st);
        get_entity_child(0, &entity, &a, &b, &st);
        int32_t flags[256];
        circfi(&model, &entity, &a, flags, &st);
        read_layer_filter_bits(0, &entity, flags, 256, &st);
        std::vector<unsigned char> data;
        get_entity_dra(entity_data_offset(entity), 2, 1, data, &st);
        std::string ident;
        read_ident_sub_record(0, entity, ident, &st);
        get_sub75_count(0, entity, &c, &st);
        if (status != 0) break;
    }
    int32_t prev = 0, next = 0, end = 0, st = 0;
    for (int i = 0; i < 1000 && end == 0 && st == 0; ++i) {
        cisbpl(&model, &prev, &next, &end, &st);
        prev = next;
    }
    int32_t ws = 0;
    prev = 0;
    next_workspace(&model, &prev, &ws, &end, &st);
    reset_model_state();
    return walked;
}

class Damage : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        run_options.errors = 1;
    }
    LogCapture log_;   // damage reports go here, not to the console
};

TEST_F(Damage, IntactFilesWalkEveryEntity) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        std::string path = save_model_bytes(write_catia_model(rich_model(form)));
        EXPECT_EQ(exercise(path), 6);
    }
}

TEST_F(Damage, TruncatedAtManyOffsets) {
    std::vector<unsigned char> bytes = write_catia_model(rich_model(CatiaForm::aix));
    std::string path = model_test_path("truncated");
    for (size_t cut = 0; cut < bytes.size(); cut += 37) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        ASSERT_TRUE(save_catia_file(path, part));
        int walked = exercise(path);
        EXPECT_LT(walked, kWalkGuard) << cut;
        // Cut anywhere before the end of the Index section (the trailer and
        // the end record follow it), the open fails.
        if (cut + 160 < bytes.size()) {
            EXPECT_EQ(walked, -1) << cut;
        }
    }
}

TEST_F(Damage, ZeroFilledAndRandomFiles) {
    for (size_t size : {0u, 79u, 80u, 400u, 4000u}) {
        std::string path = save_model_bytes(std::vector<unsigned char>(size, 0), "zeros");
        EXPECT_EQ(exercise(path), -1) << size;
    }
    std::mt19937 random(12345);
    for (int i = 0; i < 40; ++i) {
        std::vector<unsigned char> bytes(80 * (1 + random() % 60));
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
        std::string path = save_model_bytes(bytes, "random");
        EXPECT_LT(exercise(path), kWalkGuard);
    }
}

TEST_F(Damage, RandomBytesInsideAValidFile) {
    CatiaWriterLayout layout;
    std::vector<unsigned char> good = write_catia_model(rich_model(CatiaForm::mvs), &layout);
    std::mt19937 random(777);
    std::string path = model_test_path("mutated");
    size_t from = static_cast<size_t>(layout.section_offsets[0]);
    for (int i = 0; i < 300; ++i) {
        std::vector<unsigned char> bytes = good;
        int changes = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < changes; ++k) {
            size_t at = from + random() % (bytes.size() - from);
            bytes[at] = static_cast<unsigned char>(random());
        }
        ASSERT_TRUE(save_catia_file(path, bytes));
        EXPECT_LT(exercise(path), kWalkGuard) << i;
    }
}

TEST_F(Damage, CorruptCountsAndLengths) {
    CatiaWriterLayout layout;
    std::vector<unsigned char> good = write_catia_model(rich_model(CatiaForm::aix), &layout);
    size_t data = static_cast<size_t>(layout.section_offsets[1]);
    size_t point = data + static_cast<size_t>(layout.entity_numbers[0] - 1) * 8;
    struct Patch {
        const char* what;   // the damage
        size_t offset;      // file offset of the 32-bit word or 16-bit field
        int64_t value;      // value written
        int width;          // 2 or 4 bytes
    };
    const Patch patches[] = {
        {"point sub-record count 0", point + 10, 0, 2},
        {"point sub-record count negative", point + 10, -1, 2},
        {"point sub-record count huge", point + 10, 32767, 2},
        {"identifier length 0", point + 16 + 4, 0, 4},
        {"identifier length huge", point + 16 + 4, 0x7FFFFFFF, 4},
        {"identifier length negative", point + 16 + 4, -3, 4},
        {"Data length huge", static_cast<size_t>(layout.section_offsets[0]) + 40, 0x7FFFFFF0, 4},
        {"Index length huge", static_cast<size_t>(layout.section_offsets[0]) + 44, 0x7FFFFFF0, 4},
        {"Index length negative", static_cast<size_t>(layout.section_offsets[0]) + 44, -100, 4},
        {"root record beyond", static_cast<size_t>(layout.section_offsets[0]) + 648, 0x00FFFFFF, 4},
        {"Data section length huge", static_cast<size_t>(layout.length_record_offsets[1]), 0x7FFFFFF0, 4},
        {"Index section length huge", static_cast<size_t>(layout.length_record_offsets[2]), 0x7FFFFFF0, 4},
    };
    for (const Patch& p : patches) {
        std::vector<unsigned char> bytes = good;
        if (p.width == 2) {
            writer_store_be16(&bytes[p.offset], static_cast<int>(p.value));
        } else {
            writer_store_be32(&bytes[p.offset], p.value);
        }
        std::string path = save_model_bytes(bytes, "patched");
        int walked = exercise(path);
        EXPECT_LT(walked, kWalkGuard) << p.what;
    }
    // A point without sub-records fails its extraction with 1992.
    std::vector<unsigned char> bytes = good;
    writer_store_be16(&bytes[point + 10], 0);
    std::string path = save_model_bytes(bytes, "nocount");
    char title[81] = "";
    ASSERT_EQ(open_cat_model(title, path.c_str(), 0, 0), 0);
    int32_t jent = layout.entity_numbers[0], lmat = 0, ier = 0;
    std::vector<XmatCell> cells(3);
    dr_cat_data(0, &jent, &lmat, cells.data(), &ier);
    EXPECT_EQ(ier, 1992);
    reset_model_state();
    // A huge Data length is cut to the loaded block and reported.
    bytes = good;
    writer_store_be32(&bytes[static_cast<size_t>(layout.section_offsets[0]) + 40], 0x7FFFFFF0);
    path = save_model_bytes(bytes, "datalength");
    ASSERT_EQ(open_cat_model(title, path.c_str(), 0, 0), 0);
    int32_t v = 0;
    get_data_length(&v);
    EXPECT_EQ(v, get_block_size(KW_DATA_BLOCK) / 8 + 1);
    EXPECT_GT(get_model_damage_count(), 0);
    EXPECT_NE(log_.text().find("Data length 2147483632"), std::string::npos);
}

TEST_F(Damage, CyclicRingEndsTheWalk) {
    CatiaWriterModel m;
    for (int i = 0; i < 4; ++i) m.entities.push_back(catia_point(i, 0, 0));
    CatiaWriterLayout layout;
    std::vector<unsigned char> bytes = write_catia_model(m, &layout);
    // The last entity's link 7 goes back to the first entity, not to the head.
    size_t last = static_cast<size_t>(layout.section_offsets[2]) + static_cast<size_t>(layout.index_records[3] - 1) * 8;
    writer_store_be32(&bytes[last + 28], layout.index_records[0]);
    std::string path = save_model_bytes(bytes, "cyclic");
    char title[81] = "";
    ASSERT_EQ(open_cat_model(title, path.c_str(), 0, 0), 0);
    int32_t model = 1, entity = 0;
    int status = 0;
    int walked = 0;
    for (; walked < kWalkGuard; ++walked) {
        int32_t type, size, layer, shown, colour;
        status = next_entity_type(&model, &entity, nullptr, 0, &type, &size, &layer, &shown, &colour);
        if (status != 0 || entity == -1) break;
    }
    EXPECT_LT(walked, 100);
    EXPECT_NE(status, 0);
    // A ring head whose link 11 chain loops without reaching the root.
    reset_model_state();
    m.rings = 2;
    m.entities[2].ring = 1;
    bytes = write_catia_model(m, &layout);
    size_t head2 = static_cast<size_t>(layout.section_offsets[2]) + static_cast<size_t>(layout.ring_heads[1] - 1) * 8;
    writer_store_be32(&bytes[head2 + 44], layout.ring_heads[0]);
    path = save_model_bytes(bytes, "cyclic_heads");
    EXPECT_LT(exercise(path), 100);
}

TEST_F(Damage, SubRecordOverrunsItsRecord) {
    CatiaWriterModel m;
    CatiaWriterEntity p = catia_point(1, 2, 3);
    p.subrecords[0].length_override = 5000;
    m.entities = {p};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    std::vector<unsigned char> data;
    int32_t status = 0;
    EXPECT_FALSE(get_entity_dra((layout.entity_numbers[0] - 1) * 8, 2, 1, data, &status));
    EXPECT_EQ(status, -2);
    EXPECT_NE(log_.text().find("sub-record of type 2 claims 5000 units"), std::string::npos);
}

TEST_F(Damage, ZeroLengthSubRecordsOnALoopingRing) {
    // A Data record whose header claims 15,873 sub-records, the first of
    // length 0, read by the extraction of an entity on a ring that links to
    // itself (so the walk gives it again until its loop bound, here over
    // 12,000 records): the conic whose plane holds the record, and a point
    // whose own record holds it. The extraction stops at the first such
    // header instead of visiting it again for every sub-record claimed.
    struct Case {
        const char* what;   // whose record is damaged
        bool conic;         // the conic's plane (else a point's own record)
    };
    const Case cases[] = {{"the conic's plane", true}, {"a point", false}};
    for (const Case& c : cases) {
        CatiaWriterModel m;
        CatiaWriterEntity damaged = c.conic ? catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}) : catia_point(1, 2, 3);
        damaged.subrecords.insert(damaged.subrecords.begin(), CatiaWriterSubRecord{});
        damaged.subrecords[0].type = 1;
        damaged.subrecords[0].length_override = 0;
        damaged.subrecord_count = 15873;
        if (c.conic) {
            damaged.ring = -1;
            m.entities.push_back(damaged);
            m.entities.push_back(catia_conic({1, 0, 0, 0, 1, 0, 2}, 0));
        } else {
            m.entities.push_back(damaged);
        }
        m.entities.back().ring_next = static_cast<int>(m.entities.size()) - 1;
        // Records off every ring: a large Index block, so a large loop bound.
        for (int i = 0; i < 2000; ++i) {
            CatiaWriterEntity p = catia_point(i, 0, 0);
            p.ring = -1;
            m.entities.push_back(p);
        }
        std::string path = save_model_bytes(write_catia_model(m));
        int walked = 0;
        const double seconds = seconds_taken([&] { walked = exercise(path); });
        EXPECT_LT(seconds, kHangBudgetSeconds) << c.what;
        EXPECT_GT(walked, 0) << c.what;
        EXPECT_NE(log_.text().find("sub-record of type 1 claims 0 units"), std::string::npos) << c.what;
    }
}

TEST_F(Damage, SizeFromACorruptLengthIsRefused) {
    // A surface whose 32-bit sub-record length claims far more than the
    // file holds (its short length is sound): no size, so no caller sizes
    // an array from it.
    CatiaWriterModel m;
    CatiaWriterPatch patch{2, 2, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}};
    CatiaWriterEntity s = catia_surface(1, 1, {patch});
    s.subrecords[0].length_override = 0x10000000 + 22;
    m.entities = {s};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    int32_t jent = layout.entity_numbers[0], lmat = 0, ier = 0;
    cirsiz(0, &jent, &lmat, &ier);
    EXPECT_EQ(ier, 1997);
    EXPECT_EQ(lmat, 0);
}

}  // namespace
