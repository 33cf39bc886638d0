// Edge picks of fillets and chamfers over models of the test writer: the
// extra edges a primitive's pointers lead to (relimited edges in the walked
// form), the picks of its pick list, and damaged or unresolvable records.
//
// The face references here are of type 30, which resolve to the record that
// pointer 1 of their primitive leads to; references of a general type find
// no local solid (none is built) and so cannot be resolved.
#include "catia4/csg/edge_picks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "catia4/model/model_test_support.h"
#include "support/catia_csg_writer.h"
#include "support/catia_face_pick_writer.h"

namespace {

// Each test builds a small model, writes and opens it, and compares the records that
// read_edge_picks or read_trimmed_edge returns with the faces it put in. The ep_ builders append
// entities and hand out their indexes; ep_open then fills layout_, which number, address and face
// need to turn indexes into entity numbers and Index addresses. ep_read keeps the returned records
// in picks_ and the log text in log_, where both stay until the next read. Tests that loop over
// cases reset model_ and faces_ each time, so that indexes and holder numbers start again from 0.
class EdgePickTest : public ModelTest {
protected:
    // Links hold the indexes returned here, so entities may be appended but not removed or
    // reordered. Taking e by value lets the ring be set on a copy, so a const entity from a case
    // table can be passed.
    int ep_add(CatiaWriterEntity e) {
        e.ring = -1;
        model_.entities.push_back(e);
        return static_cast<int>(model_.entities.size()) - 1;
    }
    // A face on a plane of its own and a primitive-like holder whose pointer
    // 1 leads to it; the holder's index (references (30, pos, holder) name
    // the face). The face's index in faces_.
    int ep_holder() {
        const int plane = ep_add(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        const int face = catia_add_local_solid_face(model_, plane);
        faces_.push_back(face);
        CatiaWriterEntity holder;
        holder.type_byte = 255;
        holder.subtype = 1;
        holder.subrecords.push_back(CatiaWriterSubRecord().add_int32(0));
        holder.pointer_count = 1;
        // Link 10 is pointer 1 and link 11 would be pointer 2.
        holder.links.push_back({10, face});
        return ep_add(holder);
    }
    // A relimited edge in the fixed form naming the holder's face.
    int ep_fixed(int holder, int type = 30) { return ep_add(catia_relimited_edge(holder, type, 1)); }
    // A relimited edge in the walked form of the kind whose reference blocks
    // (type 30 unless given) point into the holders.
    int ep_walked(int kind, int units, const std::vector<int>& holders, int type = 30, int one_entries = 0) {
        CatiaTrimmedEdge e;
        e.kind = kind;
        e.units = units;
        e.one_entries = one_entries;
        // Blocks and primitives go together by order: holders {a, b} give two blocks, the first
        // resolved through a and the second through b.
        e.references.assign(holders.size(), CatiaFaceRefBlock{type, 1});
        e.primitives = holders;
        return ep_add(catia_trimmed_edge(e));
    }
    // An entry is {pick type, pick number, pointer}, with pointers counted from 1. Two
    // neighbouring entries make one pick: the first names the edge for face 1, the second the edge
    // for face 2. Picks numbered above highest are not read. count_override makes the record state
    // an entry count that differs from what it holds.
    int ep_fillet(const std::vector<int>& pointers, int highest, const std::vector<std::array<int, 3>>& entries,
                  int subtype = 26, int count_override = -1) {
        return catia_add_picking_primitive(model_, subtype, pointers,
                                           {catia_pick_list_record(highest, entries, count_override)});
    }
    void ep_open() { ASSERT_EQ(open_written(model_, &layout_), 0); }
    int32_t number(int index) const { return layout_.entity_numbers[static_cast<size_t>(index)]; }
    // Index records are counted from 1 and lie 8 apart, so record 5 is at (5 - 1) * 8 = 32.
    // Expected messages undo this with address / 8 + 1 where they print a record number.
    int32_t address(int index) const { return (layout_.index_records[static_cast<size_t>(index)] - 1) * 8; }
    // Takes the order of the ep_holder calls, counted from 0, not the index that ep_holder
    // returned: the face of the second holder made is face(1).
    int32_t face(int holder_number) const { return number(faces_[static_cast<size_t>(holder_number)]); }

    // read_edge_picks of the entity at the index; the records stay in picks_.
    int32_t ep_read(int index, int functional = 0) {
        // Frees the records of the previous read first, so a test can read several fillets in turn
        // and check each alone.
        ep_free();
        LogCapture log;
        // Start values that no test expects back: a count left at -1 beside a null array fails the
        // check below, and a status left at -99 fails the caller's.
        int32_t count = -1, status = -99;
        edge_pick** picks = read_edge_picks(number(index), functional, &count, &status);
        // Copied because the capture ends with this function, while logged() searches the text
        // afterwards.
        log_ = log.text();
        EXPECT_TRUE(picks != nullptr || count == 0);
        for (int32_t i = 0; picks && i < count; ++i) picks_.push_back(picks[i]);
        // The array and the records are freed separately: the array goes here, the records later
        // through free_edge_pick.
        delete[] picks;
        return status;
    }
    // Clearing the vector keeps a second call, such as TearDown after ep_read, from freeing a
    // record twice.
    void ep_free() {
        for (edge_pick* p : picks_) free_edge_pick(p);
        picks_.clear();
    }
    void TearDown() override {
        ep_free();
        ModelTest::TearDown();
    }
    // A reference without a face array gives an empty vector, so a missing face shows up as a
    // failed comparison and not as a read through null.
    static std::vector<int32_t> ep_faces(const face_ref& r) {
        return r.faces ? std::vector<int32_t>(r.faces, r.faces + r.nface) : std::vector<int32_t>{};
    }
    bool logged(const std::string& text) const { return log_.find(text) != std::string::npos; }

    CatiaWriterModel model_;
    CatiaWriterLayout layout_;
    std::vector<int> faces_;
    std::vector<edge_pick*> picks_;
    std::string log_;
};

// Pointer 1 is a plane, which ends the search for extra edges with a message, yet the status stays
// 0 and the pick list is read. With no extra edge beside it, a pick of type 2 gives a record of
// kind 2.
TEST_F(EdgePickTest, FirstPointerThatIsNoRelimitedEdgeEndsTheExtraEdgesButNotThePicks) {
    const int a = ep_holder(), b = ep_holder();
    const int plane = ep_add(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const int ra = ep_fixed(a), rb = ep_fixed(b);
    // The entries name pointers 2 and 3, which are ra and rb, so face 1 comes from holder a and
    // face 2 from holder b.
    const int fillet = ep_fillet({plane, ra, rb}, 1, {{2, 1, 2}, {2, 1, 3}});
    ep_open();
    EXPECT_EQ(ep_read(fillet), 0);
    char line[160];
    std::snprintf(line, sizeof line, "Error: Failed to get trimming edge from entity %6d type %6d %6d\n",
                  address(plane) / 8 + 1, 4, 0);
    EXPECT_TRUE(logged(line)) << log_;
    ASSERT_EQ(picks_.size(), 1u);
    EXPECT_EQ(picks_[0]->kind, 2);
    EXPECT_EQ(picks_[0]->ntrims, 0);
    EXPECT_EQ(picks_[0]->face1.type, 30);
    EXPECT_EQ(picks_[0]->face1.prim, address(a));
    EXPECT_EQ(ep_faces(picks_[0]->face1), std::vector<int32_t>{face(0)});
    EXPECT_EQ(ep_faces(picks_[0]->face2), std::vector<int32_t>{face(1)});
}

// A pick is covered when an extra edge already has its two faces, in either order. A covered pick
// of type 2 is dropped, while one of type 3 still adds its record.
TEST_F(EdgePickTest, PicksCoveredByAnExtraEdgeAddNothingUnlessSecondary) {
    const struct {
        const char* name;
        std::vector<std::array<int, 3>> entries;
        std::vector<int> kinds;  // kinds of the records after the extra edge
    } cases[] = {
        {"primary", {{2, 1, 2}, {2, 1, 3}}, {}},
        {"primary crosswise", {{2, 1, 3}, {2, 1, 2}}, {}},
        {"secondary", {{3, 1, 2}, {3, 1, 3}}, {3}},
        {"primary not covered takes kind 3 beside an extra edge", {{2, 1, 2}, {2, 1, 4}}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both must go together: a faces_ left from the case before would make face(0) name an
        // index of the old model.
        model_ = CatiaWriterModel();
        faces_.clear();
        const int a = ep_holder(), b = ep_holder(), other = ep_holder();
        const int extra = ep_walked(7, 8, {a, b});
        const int ra = ep_fixed(a), rb = ep_fixed(b), ro = ep_fixed(other);
        // The extra edge is pointer 1, so entries 2, 3 and 4 name ra, rb and ro. The edges in the
        // fixed form add no extra record of their own.
        const int fillet = ep_fillet({extra, ra, rb, ro}, 1, c.entries);
        ep_open();
        EXPECT_EQ(ep_read(fillet), 0);
        // The extra edge's record comes first and those of the pick list follow. In the last case
        // the pair (a, other) is not covered, which makes 1 + 1 records, the second of kind 3
        // although its entries are of type 2.
        ASSERT_EQ(picks_.size(), 1 + c.kinds.size());
        EXPECT_EQ(ep_faces(picks_[0]->face1), std::vector<int32_t>{face(0)});
        EXPECT_EQ(ep_faces(picks_[0]->face2), std::vector<int32_t>{face(1)});
        for (size_t i = 0; i < c.kinds.size(); ++i) EXPECT_EQ(picks_[1 + i]->kind, c.kinds[i]);
    }
}

// In 1, 2, 4 the third pick has number 4 where 3 would follow, and from that pick on covered picks
// add records: one here, two for 1, 2, 4, 5. The numbers 1, 3 also leave one out, but two picks
// are too few to set the mark.
TEST_F(EdgePickTest, ASkippedPickNumberMarksAGapAfterWhichCoveredPicksAddRecords) {
    const struct {
        const char* name;
        std::vector<int> numbers;
        size_t records;  // besides the extra edge
    } cases[] = {
        {"1, 2, 4: the third marks the gap", {1, 2, 4}, 1},
        {"1, 2, 4, 5: the mark stays", {1, 2, 4, 5}, 2},
        {"1, 3: only two picks, no gap", {1, 3}, 0},
        {"1, 2, 3: no gap", {1, 2, 3}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model_ = CatiaWriterModel();
        faces_.clear();
        const int a = ep_holder(), b = ep_holder();
        const int extra = ep_walked(7, 8, {a, b});
        const int ra = ep_fixed(a), rb = ep_fixed(b);
        std::vector<std::array<int, 3>> entries;
        for (int n : c.numbers) {
            // Each pick names ra and rb, the same faces as the extra edge, so any record beyond
            // the first is owed to the gap alone.
            entries.push_back({2, n, 2});
            entries.push_back({2, n, 3});
        }
        // The highest number, 9, is above all numbers in the cases, so no pick is dropped for its
        // number.
        const int fillet = ep_fillet({extra, ra, rb}, 9, entries);
        ep_open();
        EXPECT_EQ(ep_read(fillet), 0);
        EXPECT_EQ(picks_.size(), 1 + c.records);
    }
}

TEST_F(EdgePickTest, PickNumbersAboveTheHighestAndOtherPickTypesAreSkipped) {
    const int a = ep_holder(), b = ep_holder();
    const int ra = ep_fixed(a), rb = ep_fixed(b);
    // With a highest number of 2, the first pair goes for its number 3 and the second for its type
    // 5. The third pair, type 3 and number 2, is left.
    const int fillet = ep_fillet({ra, rb}, 2, {{2, 3, 1}, {2, 3, 2}, {5, 1, 1}, {5, 1, 2}, {3, 2, 2}, {3, 2, 1}});
    ep_open();
    EXPECT_EQ(ep_read(fillet), 0);
    ASSERT_EQ(picks_.size(), 1u);
    EXPECT_EQ(picks_[0]->kind, 3);
    // The pair that is left names pointer 2 before pointer 1, so face 1 is b's: the order of the
    // entries decides, not that of the pointers.
    EXPECT_EQ(ep_faces(picks_[0]->face1), std::vector<int32_t>{face(1)});
}

// Three entries make 3 / 2 = 1 whole pick and one entry over.
TEST_F(EdgePickTest, OddEntryCountWarnsAndIgnoresTheLastEntry) {
    const int a = ep_holder(), b = ep_holder();
    const int plane = ep_add(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const int ra = ep_fixed(a), rb = ep_fixed(b);
    // The third entry names a pointer that is no relimited edge: read, it
    // would stop the list with status 1.
    const int fillet = ep_fillet({ra, rb, plane}, 1, {{2, 1, 1}, {2, 1, 2}, {2, 1, 3}});
    ep_open();
    EXPECT_EQ(ep_read(fillet), 0);
    char line[120];
    // The type printed is 200 plus the subtype: 226 for 26 here, and 228 for the draft of subtype
    // 28 in a later test.
    std::snprintf(line, sizeof line, "WARNING: Check sr 224 %6d type %6d %6d\n", number(fillet), 226, 26);
    EXPECT_TRUE(logged(line)) << log_;
    EXPECT_EQ(picks_.size(), 1u);
}

// For kind 250 the unit count decides: six units give a record only with the functional flag,
// eight give one without it, and four give none even with it.
TEST_F(EdgePickTest, FunctionalEdgeOfSixUnitsNeedsTheFlagAndNamesOnlyItsSecondFace) {
    const int b = ep_holder(), c = ep_holder();
    const int six = ep_walked(250, 6, {b});
    // The last argument puts two 1-entries into the record, which the reader has to pass over to
    // reach the reference blocks.
    const int eight = ep_walked(250, 8, {b, c}, 30, 2);
    const int plain = ep_walked(250, 4, {b, c});
    // A highest number of 0 and no entries leave the pick list empty, so any record read comes
    // from pointer 1.
    const int fillet6 = ep_fillet({six}, 0, {});
    const int fillet8 = ep_fillet({eight}, 0, {});
    const int fillet4 = ep_fillet({plain}, 0, {});
    ep_open();
    // An edge left out for want of the flag is no failure: the status is 0 and there are simply no
    // records.
    EXPECT_EQ(ep_read(fillet6, 0), 0);
    EXPECT_TRUE(picks_.empty());
    EXPECT_EQ(ep_read(fillet6, 1), 0);
    ASSERT_EQ(picks_.size(), 1u);
    EXPECT_EQ(picks_[0]->kind, 2);
    EXPECT_EQ(picks_[0]->face1.type, 0);
    EXPECT_EQ(picks_[0]->face1.pos, 0);
    EXPECT_EQ(picks_[0]->face1.prim, 0);
    EXPECT_EQ(picks_[0]->face1.nface, 0);
    EXPECT_EQ(picks_[0]->face2.prim, address(b));
    EXPECT_EQ(ep_faces(picks_[0]->face2), std::vector<int32_t>{face(0)});
    // Seven to eleven units: functional without the flag, both faces read
    // past the 1-entries.
    EXPECT_EQ(ep_read(fillet8, 0), 0);
    ASSERT_EQ(picks_.size(), 1u);
    EXPECT_EQ(ep_faces(picks_[0]->face1), std::vector<int32_t>{face(0)});
    EXPECT_EQ(ep_faces(picks_[0]->face2), std::vector<int32_t>{face(1)});
    // Fewer units: an edge that is not functional makes no record.
    EXPECT_EQ(ep_read(fillet4, 1), 0);
    EXPECT_TRUE(picks_.empty());
}

// The first two blocks are the faces of the edge and the later ones its trims, so four blocks on
// a, b, c, d give the trims c and d.
TEST_F(EdgePickTest, TrimmedEdgeTakesItsTrimsWhileWholeBlocksOfSmallTypesFollow) {
    const int a = ep_holder(), b = ep_holder(), c = ep_holder(), d = ep_holder();
    CatiaTrimmedEdge e;
    e.one_entries = 1;
    e.references = {{30, 1}, {30, 1}, {30, 1}, {30, 1}};
    e.primitives = {a, b, c, d};
    const int four = ep_add(catia_trimmed_edge(e));
    e.references.push_back({0x10000, 1});  // its 16-bit word at +4 is not 0: no trim
    // A fifth primitive keeps pointers and blocks equal in number, so the fifth block is refused
    // for its type and not for a missing pointer.
    e.primitives.push_back(d);
    const int stopped = ep_add(catia_trimmed_edge(e));
    ep_open();
    for (int edge : {four, stopped}) {
        int32_t status = -1;
        // Called directly and not through ep_read, so the record is not in picks_ and the loop has
        // to free it.
        edge_pick* p = read_trimmed_edge(0, address(edge), &status);
        EXPECT_EQ(status, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, 2);
        ASSERT_EQ(p->ntrims, 2);  // the data ends right after the last trim
        EXPECT_EQ(ep_faces(p->trims[0]), std::vector<int32_t>{face(2)});
        EXPECT_EQ(ep_faces(p->trims[1]), std::vector<int32_t>{face(3)});
        EXPECT_EQ(p->trims[1].prim, address(d));
        free_edge_pick(p);
    }
}

// A null result comes with a status that tells the cases apart: 4 for kind 251, 3 for a record
// whose content does not fit, 2 for an entity without the sub-record.
TEST_F(EdgePickTest, WalkedRecordsOfOtherKindsOrCutShortGiveNoRecord) {
    const int a = ep_holder(), b = ep_holder();
    CatiaTrimmedEdge cut;
    cut.references = {{30, 1}, {30, 1}};
    cut.primitives = {a, b};
    cut.drop_bytes = 8;
    CatiaTrimmedEdge no_pointer;
    no_pointer.references = {{30, 1}, {30, 1}};
    // One primitive for two blocks: the second block looks for pointer 3, which the edge does not
    // have.
    no_pointer.primitives = {a};
    CatiaTrimmedEdge no_blocks;
    no_blocks.one_entries = 3;
    const struct {
        const char* name;
        CatiaWriterEntity edge;
        int32_t status;
        const char* line;  // with the record number, or null
    } cases[] = {
        {"kind 251", catia_trimmed_edge({251, 8, 0, {{30, 1}, {30, 1}}, {a, b}, 0}), 4, nullptr},
        {"unknown kind", catia_trimmed_edge({9, 8, 0, {{30, 1}, {30, 1}}, {a, b}, 0}), 3,
         "Error: Unrecognised subrecord for trimming relimited edge %6d\n"},
        {"fixed form", catia_relimited_edge(a, 30, 1), 3,
         "Error: Unrecognised subrecord for trimming relimited edge %6d\n"},
        {"second block cut short", catia_trimmed_edge(cut), 3,
         "Error: Subrecord for trimming relimited edge %6d ends before its face references\n"},
        {"only 1-entries", catia_trimmed_edge(no_blocks), 3,
         "Error: Subrecord for trimming relimited edge %6d ends before its face references\n"},
        {"no pointer for the second block", catia_trimmed_edge(no_pointer), 3,
         "Error: Trimming relimited edge %6d has no primitive pointer 3\n"},
    };
    std::vector<int> edges;
    // The edges are added in table order, so edges[i] belongs to cases[i], and all of them before
    // ep_open writes the model.
    for (const auto& c : cases) edges.push_back(ep_add(c.edge));
    CatiaWriterEntity no_record = catia_trimmed_edge(cut);
    no_record.subrecords.clear();
    const int missing = ep_add(no_record);
    ep_open();
    for (size_t i = 0; i < edges.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // A capture for each case, so a message from an earlier one cannot satisfy the check.
        LogCapture log;
        int32_t status = -1;
        // The functional flag is set, so a null here cannot be put down to the flag being off.
        EXPECT_EQ(read_trimmed_edge(1, address(edges[i]), &status), nullptr);
        EXPECT_EQ(status, cases[i].status);
        if (cases[i].line) {
            char line[160];
            // The table supplies the format, so a line added there must hold exactly one %6d, for
            // the record number.
            std::snprintf(line, sizeof line, cases[i].line, address(edges[i]) / 8 + 1);
            EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
        }
    }
    int32_t status = -1;
    EXPECT_EQ(read_trimmed_edge(0, address(missing), &status), nullptr);
    EXPECT_EQ(status, 2);
}

TEST_F(EdgePickTest, UnresolvablePicksAndPointersOutsideTheListAreSkippedAndTheRestRead) {
    const int a = ep_holder(), b = ep_holder(), c = ep_holder();
    // An extra edge whose faces cannot be resolved, then a good one.
    const int bad_extra = ep_walked(7, 8, {a, b}, 1);
    const int extra = ep_walked(7, 8, {b, c});
    const int ra = ep_fixed(a), rb = ep_fixed(b), rc = ep_fixed(c);
    const int unresolved = ep_fixed(a, 1);
    // Pointers 1 to 6 are bad_extra, extra, ra, rb, rc and unresolved. Of the five picks only
    // number 4, with pointers 3 and 4, can be read.
    const int fillet = ep_fillet({bad_extra, extra, ra, rb, rc, unresolved}, 9,
                                 {{2, 1, 3},
                                  {2, 1, 6},  // face 1 cannot be resolved
                                  {2, 2, 3},
                                  {2, 2, 9},  // pointer 9 of 6
                                  {2, 3, 0},
                                  {2, 3, 3},  // pointer 0
                                  {2, 4, 3},
                                  {2, 4, 4},  // read
                                  {2, 5, 3},
                                  {2, 5, 6}});  // the last pick fails again
    ep_open();
    // Faces that cannot be resolved and pointers outside the list are logged but do not change the
    // status.
    EXPECT_EQ(ep_read(fillet), 0);
    EXPECT_TRUE(logged("ERROR  : Failed to resolve the faces of extra edge")) << log_;
    // Messages count picks from 0, so pick number 1 is pick 0 here and number 5 is pick 4 below.
    EXPECT_TRUE(logged("ERROR  : Failed to resolve the faces of pick 0 of primitive")) << log_;
    EXPECT_TRUE(logged("names pointers 3 and 9 of 6\n")) << log_;
    EXPECT_TRUE(logged("names pointers 0 and 3 of 6\n")) << log_;
    EXPECT_TRUE(logged("ERROR  : Failed to resolve the faces of pick 4 of primitive")) << log_;
    ASSERT_EQ(picks_.size(), 2u);
    EXPECT_EQ(ep_faces(picks_[0]->face1), std::vector<int32_t>{face(1)});
    EXPECT_EQ(ep_faces(picks_[0]->face2), std::vector<int32_t>{face(2)});
    // The faces a and b are not those of the extra edge (b, c), so the pick adds a record, of kind
    // 3 because an extra edge stands beside it.
    EXPECT_EQ(picks_[1]->kind, 3);
    EXPECT_EQ(ep_faces(picks_[1]->face1), std::vector<int32_t>{face(0)});
    EXPECT_EQ(ep_faces(picks_[1]->face2), std::vector<int32_t>{face(1)});
}

// Unlike a face that cannot be resolved, a pointer to something other than a relimited edge ends
// the list with status 1. The third pick repeats the readable first one, so a count of 1 shows
// that it was not reached.
TEST_F(EdgePickTest, PickThatNamesNoRelimitedEdgeStopsTheListKeepingEarlierRecords) {
    const int a = ep_holder(), b = ep_holder();
    const int plane = ep_add(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const int ra = ep_fixed(a), rb = ep_fixed(b);
    const int fillet =
        ep_fillet({ra, rb, plane}, 9, {{2, 1, 1}, {2, 1, 2}, {2, 2, 1}, {2, 2, 3}, {2, 3, 1}, {2, 3, 2}});
    ep_open();
    EXPECT_EQ(ep_read(fillet), 1);
    EXPECT_EQ(picks_.size(), 1u);
}

// Status 1 means the primitive's subtype is not one that is read, status 2 that it has no pick
// list. The last two primitives have unusual records but still give their pick.
TEST_F(EdgePickTest, PrimitivesThatAreNoFilletOrHaveNoPickListGiveNoArray) {
    const int a = ep_holder(), b = ep_holder();
    const int ra = ep_fixed(a), rb = ep_fixed(b);
    const int draft = ep_fillet({ra, rb}, 1, {{2, 1, 1}, {2, 1, 2}}, 28);
    const int bare = catia_add_picking_primitive(model_, 30, {ra, rb}, {});
    // A primitive record of type -1 is read like the others.
    CatiaWriterEntity minus_one;
    minus_one.type_byte = 255;
    minus_one.subtype = 30;
    minus_one.subrecords.push_back(catia_pick_list_record(1, {{2, 1, 1}, {2, 1, 2}}));
    // Pointers 1 and 2, set by hand because this entity does not come from
    // catia_add_picking_primitive.
    minus_one.links = {{10, ra}, {11, rb}};
    const int chamfer = ep_add(minus_one);
    // A pick list counting more entries than it holds reads what it holds.
    const int counted = ep_fillet({ra, rb}, 1, {{2, 1, 1}, {2, 1, 2}}, 26, 40);
    ep_open();
    EXPECT_EQ(ep_read(draft), 1);
    char line[160];
    std::snprintf(line, sizeof line, "ERROR  : Failed to get primitive edges for entity %6d type %6d %6d\n",
                  number(draft), 228, 28);
    EXPECT_TRUE(logged(line)) << log_;
    EXPECT_EQ(ep_read(bare), 2);
    std::snprintf(line, sizeof line, "ERROR  : Failed to get subrecord for primitive %6d\n", number(bare));
    EXPECT_TRUE(logged(line)) << log_;
    EXPECT_EQ(ep_read(chamfer), 0);
    EXPECT_EQ(picks_.size(), 1u);
    EXPECT_EQ(ep_read(counted), 0);
    EXPECT_EQ(picks_.size(), 1u);
    // The stated 40 entries would be 40 / 2 = 20 picks, while the two stored make one.
    EXPECT_TRUE(logged("counts 20 picks and holds 1\n")) << log_;
}

// The dump level adds checks and output without changing the result: entries that disagree are
// warned about and still make a pick.
TEST_F(EdgePickTest, PickDumpAndConsistencyWarningsAtTheDumpLevel) {
    const int a = ep_holder(), b = ep_holder(), c = ep_holder();
    const int extra = ep_walked(7, 8, {a, b});
    const int ra = ep_fixed(a), rc = ep_fixed(c);
    // The two entries form one pair but differ in type (2 and 3) and in number (1 and 2), which
    // brings on both warnings.
    const int fillet = ep_fillet({extra, ra, rc}, 2, {{2, 1, 2}, {3, 2, 3}});
    ep_open();
    run_options.debug_level = 22;
    run_options.debug = 1;
    run_options.info = 1;
    EXPECT_EQ(ep_read(fillet), 0);
    // Only the level is put back; debug and info stay on, so the second read shows that the level
    // alone switches the dump.
    run_options.debug_level = 0;
    ASSERT_EQ(picks_.size(), 2u);
    EXPECT_TRUE(logged("WARNING: Non matching pick type\n")) << log_;
    EXPECT_TRUE(logged("WARNING: Non matching pick num\n")) << log_;
    char line[200];
    // The extra edge's references, the second indented; then the pick's.
    std::snprintf(line, sizeof line, "type  30 pos   1 prim %6d nface   1%6d \n", address(a) / 8 + 1, face(0));
    EXPECT_TRUE(logged(line)) << log_;
    std::snprintf(line, sizeof line, "                          type  30 pos   1 prim %6d nface   1%6d \n",
                  address(b) / 8 + 1, face(1));
    EXPECT_TRUE(logged(line)) << log_;
    // The edge rc and its holder c appear as record numbers, the face as an entity number.
    std::snprintf(line, sizeof line, "Debug: xtra %6d %6d type  30 pos   1 prim %6d nface   1%6d \n", 0,
                  address(rc) / 8 + 1, address(c) / 8 + 1, face(2));
    EXPECT_TRUE(logged(line)) << log_;
    // Without the dump level none of this is written.
    EXPECT_EQ(ep_read(fillet), 0);
    EXPECT_FALSE(logged("Non matching")) << log_;
    EXPECT_FALSE(logged("nface")) << log_;
}

}  // namespace
