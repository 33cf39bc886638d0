// Lookups over the solid he_id table: a solid's row and a face's or edge's
// entry are the first of their he_id, as a walk over the table in order
// finds them, in a table of 10,000 solids and a row of 100,000 faces alike,
// and after the table is changed in place between lookups.
#include "parasolid/ps_he_id_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gco/gco_types.h"
#include "parasolid/ps_attributes.h"

namespace {

class PsHeIdTable : public ::testing::Test {
protected:
    void SetUp() override {
        solid_he_id_table.clear();
        he_id_table_index().clear();
        he_id_counter = 0;
    }
    void TearDown() override {
        solid_he_id_table.clear();
        he_id_table_index().clear();
        he_id_counter = 0;
    }
};

// A row of `faces` faces with he_ids first, first + 1, ..., and as many
// edges with he_ids from first + faces on.
solid_he_id_row numbered_he_id_row(int32_t gco_id, int32_t he_id, int32_t faces, int32_t first) {
    solid_he_id_row row{gco_id, he_id, {}, {}};
    row.faces.reserve(static_cast<size_t>(faces));
    row.edges.reserve(static_cast<size_t>(faces));
    for (int32_t k = 0; k < faces; ++k) {
        row.faces.push_back({gco_id + 1 + k, first + k, 0, {}});
        row.edges.push_back({gco_id + 1 + faces + k, first + faces + k, 0, {}});
    }
    return row;
}

TEST_F(PsHeIdTable, EveryFaceAndEdgeOfALargeSolidKeepsItsHeIdOnceAndGetsACopyAfter) {
    constexpr int32_t kFaces = 100000;
    solid_he_id_table.push_back(numbered_he_id_row(1, 7, kFaces, 1000));
    solid_he_id_table.push_back({-1, -1, {}, {}});
    he_id_counter = 500000;
    const int row = find_he_id_table_row(7);
    ASSERT_EQ(row, 0);
    for (int32_t k = 0; k < kFaces; ++k) {
        ASSERT_EQ(unique_he_id_for_entity(GCO_FACE, row, 1000 + k), 1000 + k) << k;
        ASSERT_EQ(unique_he_id_for_entity(GCO_EDGE, row, 1000 + kFaces + k), 1000 + kFaces + k) << k;
    }
    // A second use of the last face and of the first edge: copies from the counter.
    EXPECT_EQ(unique_he_id_for_entity(GCO_FACE, row, 1000 + kFaces - 1), 500001);
    EXPECT_EQ(unique_he_id_for_entity(GCO_EDGE, row, 1000 + kFaces), 500002);
    EXPECT_EQ(solid_he_id_table[0].faces.back().copies, std::vector<int32_t>{500001});
    EXPECT_EQ(solid_he_id_table[0].edges.front().copies, std::vector<int32_t>{500002});
    // The face he_ids are not edge he_ids of the row.
    EXPECT_EQ(find_he_id_table_entry(row, GCO_EDGE, 1000), nullptr);
    EXPECT_EQ(find_he_id_table_entry(row, GCO_VERTEX, 1000), nullptr);
    EXPECT_EQ(find_he_id_table_entry(1, GCO_FACE, 1000), nullptr);
    EXPECT_EQ(find_he_id_table_entry(-1, GCO_FACE, 1000), nullptr);
}

TEST_F(PsHeIdTable, EachOfTenThousandSolidsFindsItsOwnRow) {
    constexpr int32_t kSolids = 10000;
    for (int32_t k = 0; k < kSolids; ++k) solid_he_id_table.push_back(numbered_he_id_row(10 * k, 100 + k, 2, 50000 + 4 * k));
    solid_he_id_table.push_back({-1, -1, {}, {}});
    for (int32_t k = 0; k < kSolids; ++k) {
        ASSERT_EQ(find_he_id_table_row(100 + k), k);
        ASSERT_EQ(he_id_table_index().row_before_end(solid_he_id_table, 100 + k), k);
        const solid_he_id_entry* edge = find_he_id_table_entry(k, GCO_EDGE, 50000 + 4 * k + 3);
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->gco_id, 10 * k + 4);
    }
    EXPECT_EQ(find_he_id_table_row(99), -1);
    EXPECT_EQ(find_he_id_table_row(-1), -1);   // the end row is no solid's
}

TEST_F(PsHeIdTable, TheFirstRowAndEntryOfARepeatedHeIdAnswer) {
    solid_he_id_row first{3, 30, {{4, 40, 0, {}}, {5, 40, 0, {}}}, {}};
    solid_he_id_row second{6, 30, {{7, 40, 0, {}}}, {}};
    solid_he_id_table = {first, second, {-1, -1, {}, {}}};
    EXPECT_EQ(find_he_id_table_row(30), 0);
    const solid_he_id_entry* face = find_he_id_table_entry(0, GCO_FACE, 40);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->gco_id, 4);
}

TEST_F(PsHeIdTable, OnlyRowsBeforeTheEndRowAreFoundForPartMapping) {
    // A solid row of GCO id -1 is no solid; a row whose he_id is not above
    // 0 ends the rows the part mapping reads.
    solid_he_id_table = {{-1, 20, {}, {}}, {2, 21, {}, {}}, {3, 0, {}, {}}, {4, 22, {}, {}}, {-1, -1, {}, {}}};
    EXPECT_EQ(find_he_id_table_row(20), -1);
    EXPECT_EQ(he_id_table_index().row_before_end(solid_he_id_table, 20), 0);
    EXPECT_EQ(find_he_id_table_row(22), 3);
    EXPECT_EQ(he_id_table_index().row_before_end(solid_he_id_table, 22), -1);
    EXPECT_EQ(he_id_table_index().row_before_end(solid_he_id_table, 0), -1);
}

TEST_F(PsHeIdTable, ATableChangedInPlaceBetweenLookupsIsAnsweredFromItsNewRows) {
    solid_he_id_table = {{1, 10, {{2, 20, 0, {}}}, {}}, {-1, -1, {}, {}}};
    ASSERT_EQ(find_he_id_table_row(10), 0);
    ASSERT_NE(find_he_id_table_entry(0, GCO_FACE, 20), nullptr);
    // The same storage and size, other he_ids.
    solid_he_id_table[0].he_id = 11;
    solid_he_id_table[0].faces[0].he_id = 21;
    EXPECT_EQ(find_he_id_table_row(10), -1);
    EXPECT_EQ(find_he_id_table_row(11), 0);
    EXPECT_EQ(find_he_id_table_entry(0, GCO_FACE, 20), nullptr);
    const solid_he_id_entry* face = find_he_id_table_entry(0, GCO_FACE, 21);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->gco_id, 2);
    // Rows added after a lookup are found too.
    solid_he_id_table.insert(solid_he_id_table.end() - 1, {5, 50, {}, {{6, 60, 0, {}}}});
    EXPECT_EQ(find_he_id_table_row(50), 1);
    EXPECT_NE(find_he_id_table_entry(1, GCO_EDGE, 60), nullptr);
}

}  // namespace
