// Entity walks and entity information over files from the test-only writer:
// every entity with its type, layer, flags and colour, in both number forms.
#include <gtest/gtest.h>

#include <algorithm>

#include "catia4/model/block_store.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "model_test_support.h"

namespace {

// What the walk reports for one entity.
struct WalkRow {
    // The status is kept apart from the row, so two walks can be compared row by row, entity
    // numbers included.
    int32_t entity, type, size, layer, shown, colour;
    bool operator==(const WalkRow& o) const {
        return entity == o.entity && type == o.type && size == o.size && layer == o.layer && shown == o.shown &&
               colour == o.colour;
    }
};

// Walks the whole model with next_entity_type; the rows and the last status.
std::vector<WalkRow> walk_all(const std::vector<int32_t>& types, int* last_status) {
    // An empty type list selects every type, as the callers with {} rely on.
    std::vector<WalkRow> rows;
    int32_t model = 1;
    int32_t entity = 0;
    *last_status = 0;
    // The bound keeps a walk that never ends from hanging the test. Running into it leaves status
    // 0, so callers must check the rows or the status as well.
    for (int guard = 0; guard < 10000; ++guard) {
        WalkRow r{};
        // The entity is both input and output: 0 starts the walk, and the number returned is the
        // starting point of the next call.
        int status = next_entity_type(&model, &entity, types.data(), static_cast<int>(types.size()), &r.type, &r.size,
                                      &r.layer, &r.shown, &r.colour);
        *last_status = status;
        // A normal end is entity -1 with status 0, a failure is a nonzero status. Neither adds a
        // row, but rows gathered before a failure are kept.
        if (status != 0 || entity == -1) break;
        r.entity = entity;
        rows.push_back(r);
    }
    return rows;
}

CatiaWriterModel mixed_model(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    // Two rings make the walk order differ from the order in m.entities: point, line and surface
    // come first, then plane, curve and conic from ring 1.
    m.rings = 2;
    CatiaWriterEntity p = catia_point(1, 2, 3);
    p.layer = 5;
    p.colour = 4;
    CatiaWriterEntity l = catia_line({0, 0, 0}, {1, 1, 1});
    l.layer = 12;
    l.shown = false;
    l.colour = 125;
    CatiaWriterEntity pl = catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    pl.ring = 1;
    pl.layer = 255;
    // The walk does not report this flag, so the plane's row still has shown 1.
    pl.pickable = false;
    // Three coefficients for each of x, y and z: these are the 9 cells a segment adds after its
    // header cell.
    CatiaWriterSegment seg{{0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    CatiaWriterEntity c = catia_curve({seg, seg});
    c.ring = 1;
    c.colour = 77;
    CatiaWriterPatch patch{2, 2, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    CatiaWriterEntity s = catia_surface(1, 1, {patch});
    s.layer = 9;
    // Stored as type 3 like the curve, but reported by its kind as 103 in an unrestricted walk.
    CatiaWriterEntity conic = catia_conic({1, 0, 0, 0, 1, 0, 2}, 2);
    conic.ring = 1;
    m.entities = {p, l, pl, c, s, conic};
    return m;
}

class Walks : public ModelTest {};

TEST_F(Walks, EveryEntityWithTypeLayerFlagsAndColour) {
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(mixed_model(CatiaForm::aix), &layout), 0);
    int status = 0;
    std::vector<WalkRow> rows = walk_all({}, &status);
    EXPECT_EQ(status, 0);
    const std::vector<int32_t>& n = layout.entity_numbers;
    // Rows are in ring order, hence n[4] before n[2]. The two sizes of 0 are placeholders,
    // replaced below.
    std::vector<WalkRow> expected = {
        {n[0], 1, 3, 5, 1, 4},      {n[1], 2, 8, 12, 0, 125}, {n[4], 5, 0, 9, 1, 0},
        {n[2], 4, 9, 255, 1, 0},    {n[3], 3, 0, 0, 1, 77},   {n[5], 103, 16, 0, 1, 0},
    };
    // Sizes from the layouts. Surface: four cells before the patch, its
    // five-cell header and 3 x 4 coefficients. Curve: three cells of
    // sub-record 3, then the count cell and two segments of 1 + 9 cells.
    expected[2].size = 4 + 5 + 12;
    // 3 + (1 + 2 * 10) = 24 cells; the surface above comes to 21.
    expected[4].size = 3 + (1 + 2 * (1 + 9));
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(rows[i] == expected[i]) << i << " type " << rows[i].type;
}

TEST_F(Walks, AixAndMvsTwinsGiveIdenticalWalks) {
    ASSERT_EQ(open_written(mixed_model(CatiaForm::aix)), 0);
    int status = 0;
    std::vector<WalkRow> aix = walk_all({}, &status);
    // The first model must be dropped before its twin is opened. Entity numbers are part of the
    // comparison, so both forms must also number their entities alike.
    reset_model_state();
    ASSERT_EQ(open_written(mixed_model(CatiaForm::mvs)), 0);
    std::vector<WalkRow> mvs = walk_all({}, &status);
    ASSERT_EQ(aix.size(), mvs.size());
    for (size_t i = 0; i < aix.size(); ++i) EXPECT_TRUE(aix[i] == mvs[i]) << i;
}

TEST_F(Walks, TypeListsAndCurveKinds) {
    ASSERT_EQ(open_written(mixed_model(CatiaForm::aix)), 0);
    int status = 0;
    auto types_of = [](const std::vector<WalkRow>& rows) {
        std::vector<int32_t> t;
        for (const WalkRow& r : rows) t.push_back(r.type);
        return t;
    };
    // {3}: curve kinds are checked; the conic (kind 103) is not a 3.
    EXPECT_EQ(types_of(walk_all({3}, &status)), std::vector<int32_t>({3}));
    // With 103 listed as well, the conic is matched by its kind and follows the curve, as on their
    // ring.
    EXPECT_EQ(types_of(walk_all({3, 103}, &status)), std::vector<int32_t>({3, 103}));
    // {103} alone: kinds are not checked and stored type 3 is not 103.
    EXPECT_EQ(walk_all({103}, &status).size(), 0u);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(types_of(walk_all({1, 4}, &status)), std::vector<int32_t>({1, 4}));
}

TEST_F(Walks, GisetlEndsAndFailures) {
    CatiaWriterModel m;
    CatiaWriterEntity plane = catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // The model holds only these two planes of subtype 24, and still the first call from 0 reports
    // the end with status 0: gisetl does not hand them out.
    plane.subtype = 24;
    m.entities = {plane, plane};
    ASSERT_EQ(open_written(m), 0);
    int32_t model = 1, n = 0, previous = 0, next = 0, end = 0, status = 0;
    gisetl(&model, &n, nullptr, nullptr, &previous, &next, &end, &status);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(status, 0);
    // A negative start entity is a failure, not an end of the walk.
    n = -1;
    gisetl(&model, &n, nullptr, nullptr, &previous, &next, &end, &status);
    EXPECT_EQ(status, 1999);
}

TEST_F(Walks, MemberWalkMode) {
    CatiaWriterModel m;
    CatiaWriterEntity volume;
    volume.type_byte = 9;
    volume.subrecords.push_back(CatiaWriterSubRecord{});
    // The second number of a link is an index into m.entities. Four links name two points twice
    // over, and the walk below must give each point once.
    volume.links = {{10, 1}, {11, 2}, {12, 1}, {13, 2}};
    m.entities = {volume, catia_point(0, 0, 0), catia_point(1, 1, 1)};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    // The mode is set outside gisetl's own arguments and has to be in place before the first call.
    set_member_walk(layout.entity_numbers[0], 3);
    int32_t model = 1, n = 0, previous = 0, next = 0, end = 0, status = 0;
    gisetl(&model, &n, nullptr, nullptr, &previous, &next, &end, &status);
    EXPECT_EQ(next, layout.entity_numbers[1]);
    // The test leaves n alone between calls, so the walk itself has to keep its place among the
    // members.
    gisetl(&model, &n, nullptr, nullptr, &previous, &next, &end, &status);
    EXPECT_EQ(next, layout.entity_numbers[2]);
    gisetl(&model, &n, nullptr, nullptr, &previous, &next, &end, &status);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(next, 0);
    // Entity 0 takes the member walk off the volume again, since the mode is not tied to this
    // test's variables.
    set_member_walk(0, 3);
}

struct VisCase {
    int type_byte;        // stored type byte
    // The expected colour is this value plus one, for example 124 gives 125. In the cases below
    // 124 leaves both flags at 1, while 125, 126 and 127 turn both to 0.
    int colour_byte;      // bits 0-6 of byte 13 (own colour set)
    int32_t shown, pickable, colour;   // expected
};

TEST_F(Walks, CirvisColourRules) {
    const VisCase cases[] = {
        {2, 126, 0, 0, 127}, {1, 124, 1, 1, 125}, {254, 125, 0, 0, 126}, {1, 127, 0, 0, 128},
    };
    for (const VisCase& c : cases) {
        reset_model_state();
        CatiaWriterModel m;
        CatiaWriterEntity e = catia_point(0, 0, 0);
        e.type_byte = c.type_byte;
        e.colour_byte = c.colour_byte;
        e.thickness = 3;
        e.line_type = 4;
        // Blanking is reported in its own output and does not change shown: the case with colour
        // byte 124 is blanked and still has shown 1.
        e.blanked = true;
        m.entities = {e};
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(m, &layout), 0);
        int32_t model = 1, j = layout.entity_numbers[0], shown, pickable, colour, blanked, thick, line, status;
        cirvis(&model, &j, &shown, &pickable, &colour, &blanked, &thick, &line, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(shown, c.shown) << c.type_byte << "/" << c.colour_byte;
        EXPECT_EQ(pickable, c.pickable);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(blanked, 1);
        EXPECT_EQ(thick, 3);
        EXPECT_EQ(line, 4);
    }
    // Entity 0 gives status 1; the other outputs are not examined.
    int32_t model = 1, j = 0, a, b, c, d, e, f, status = 0;
    cirvis(&model, &j, &a, &b, &c, &d, &e, &f, &status);
    EXPECT_EQ(status, 1);
}

TEST_F(Walks, CirvisKeepsFlagsOfFacettedTypes) {
    // Type byte 7 with colour 126: flags kept, colour 0.
    CatiaWriterModel m;
    CatiaWriterEntity e = catia_point(0, 0, 0);
    e.type_byte = 7;
    // In CirvisColourRules the same byte on type 2 gives shown 0, pickable 0 and colour 127, so
    // the type byte decides which rule applies.
    e.colour_byte = 126;
    m.entities = {e};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    int32_t model = 1, j = layout.entity_numbers[0], shown, pickable, colour, blanked, thick, line, status;
    cirvis(&model, &j, &shown, &pickable, &colour, &blanked, &thick, &line, &status);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(pickable, 1);
    EXPECT_EQ(colour, 0);
}

TEST_F(Walks, LayerFilterClasses) {
    struct FilterCase {
        std::vector<int> set_layers;   // layers whose bit is set (filtered)
        int filter_view;               // view of the filter entity
        int32_t expected_class;
    };
    const FilterCase cases[] = {
        {{7}, 0, 2},      // only the current layer filtered
        {{}, 0, 1},       // nothing filtered
        {{3}, 0, 0},      // another layer filtered, current visible
        {{3, 7}, 0, 3},   // both filtered
        {{}, 5, 1},       // all visible; the current layer is then hidden (filter of another view)
    };
    for (const FilterCase& c : cases) {
        reset_model_state();
        CatiaWriterModel m;
        // The class depends on whether this layer is among the filtered ones: filtering 3 alone
        // gives class 0, 7 alone 2, both 3.
        m.current_layer = 7;
        CatiaWriterEntity f;
        f.type_byte = 30;
        f.view = c.filter_view;
        CatiaWriterSubRecord bits;
        bits.type = 21;
        // 32 bytes hold one bit for each of the 256 layers that circfi reports in flags.
        std::vector<unsigned char> raw(32, 0);
        // Bits count from the high end of each byte: layer 3 is 0x10 and layer 7 is 0x01, both in
        // byte 0.
        for (int layer : c.set_layers) raw[static_cast<size_t>(layer / 8)] |= static_cast<unsigned char>(0x80 >> (layer % 8));
        bits.add_raw(raw);
        f.subrecords = {bits};
        m.entities = {f};
        // The model's own filter gets the same bits, because the second call below passes entity 0
        // instead of the filter entity.
        for (int layer : c.set_layers) m.layer_filter[static_cast<size_t>(layer / 8)] |= static_cast<unsigned char>(0x80 >> (layer % 8));
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(m, &layout), 0);
        // Starting at -1 means an output that circfi leaves unwritten cannot pass for a result.
        int32_t model = 1, j = layout.entity_numbers[0], cls = -1, status = -1;
        int32_t flags[256];
        circfi(&model, &j, &cls, flags, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(cls, c.expected_class);
        for (int layer : c.set_layers) EXPECT_EQ(flags[layer], 0);
        // No case filters layer 100, so its flag must be 1; a filtered layer has 0.
        EXPECT_EQ(flags[100], 1);
        // The current layer is hidden in the flags although its bit is clear and the class stays
        // 1.
        if (c.filter_view != 0) {
            EXPECT_EQ(flags[7], 0);
        }
        // With entity 0 the class is 1 whatever is filtered, and layer 7 follows its own bit
        // alone, even in the case with view 5.
        j = 0;
        circfi(&model, &j, &cls, flags, &status);
        EXPECT_EQ(cls, 1);
        for (int layer : c.set_layers) EXPECT_EQ(flags[layer], 0);
        EXPECT_EQ(flags[7], std::count(c.set_layers.begin(), c.set_layers.end(), 7) ? 0 : 1);
    }
}

TEST_F(Walks, BackplanesOnTheRootRing) {
    CatiaWriterModel m;
    // Stored out of order with 0 in the middle, so a walk that took number 0 for the end would
    // miss 5.
    for (int number : {2, 0, 5}) {
        CatiaWriterEntity bp;
        bp.type_byte = 83;
        bp.subtype = number == 0 ? 129 : 128;
        bp.view = number;
        bp.ring = -2;
        m.entities.push_back(bp);
    }
    // A point on the same ring: cisbpl must pass over it and report the end after 5, while the
    // type walk at the bottom must find it.
    CatiaWriterEntity other = catia_point(0, 0, 0);
    other.ring = -2;
    m.entities.push_back(other);
    ASSERT_EQ(open_written(m), 0);
    struct Step {
        int32_t previous, next, end;
    };
    // A backplane numbered 0 does not stop the walk.
    const Step steps[] = {{0, 2, 0}, {2, 5, 0}, {5, 0, 1}};
    for (const Step& s : steps) {
        int32_t model = 1, previous = s.previous, next = -1, end = -1, status = -1;
        // Both previous and next are backplane numbers, the value stored in view, not entity
        // numbers; 0 asks for the first one.
        cisbpl(&model, &previous, &next, &end, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(next, s.next) << s.previous;
        EXPECT_EQ(end, s.end) << s.previous;
    }
    // The entities of the root ring are walked too.
    int status = 0;
    std::vector<WalkRow> rows = walk_all({1}, &status);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(status, 0);
}

TEST_F(Walks, DefaultEntityTypes) {
    // Larger than the longest list here, 51 entries, to show what happens to the tail.
    int32_t types[59], flags[59];
    EXPECT_EQ(default_entity_types(0, types, flags), 28);
    EXPECT_EQ(types[0], 1);
    EXPECT_EQ(types[27], 18);
    // The first entry past the count of 28 is zero, not left as it was.
    EXPECT_EQ(types[28], 0);
    EXPECT_EQ(default_entity_types(1, types, flags), 51);
    EXPECT_EQ(types[19], 80);
    EXPECT_EQ(types[38], 188);
    // 188 is expected twice in a row, so callers cannot assume that the list has no duplicates.
    EXPECT_EQ(types[39], 188);
    // The point and line grids, read with the drafts.
    EXPECT_EQ(types[40], 85);
    EXPECT_EQ(types[41], 92);
    EXPECT_EQ(types[50], 18);
    // All 59 flags are cleared, including those past the returned count.
    for (int i = 0; i < 59; ++i) EXPECT_EQ(flags[i], 0);
}

TEST_F(Walks, WorkspaceRingEnds) {
    ASSERT_EQ(open_written(mixed_model(CatiaForm::aix)), 0);
    int32_t model = 1, previous = 0, ws = 0, end = 0, status = 0;
    // The mixed model defines no workspace, so the first call already reports the end, and that is
    // not an error.
    next_workspace(&model, &previous, &ws, &end, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(end, 1);
}

}  // namespace

namespace {

// A ring whose last record links back into the ring instead of to its head:
// the walk gives each entity once, then fails (status 1999), however far
// into the ring the link leads back.
TEST_F(Walks, ARingThatLoopsBackGivesEachEntityOnce) {
    // The index of the entity the last record links to: 0 is the first point, 3 is the last point
    // itself.
    for (int back_to : {0, 1, 3}) {
        SCOPED_TRACE(back_to);
        reset_model_state();
        CatiaWriterModel m;
        for (int i = 0; i < 4; ++i) m.entities.push_back(catia_point(i, 0, 0));
        m.entities.back().ring_next = back_to;
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(m, &layout), 0);
        int status = 0;
        const std::vector<WalkRow> rows = walk_all({}, &status);
        // Had the walk kept circling, the guard in walk_all would have stopped it with status 0,
        // so this check catches that too.
        EXPECT_EQ(status, 1999);
        std::vector<int32_t> entities;
        for (const WalkRow& r : rows) entities.push_back(r.entity);
        // The whole list is compared, so a skipped, repeated or reordered entity fails as well.
        EXPECT_EQ(entities, layout.entity_numbers);
    }
}

}  // namespace
