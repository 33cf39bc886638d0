// Standalone face reader: a loose CATIA face becomes a one-face open solid;
// single-edge loops are split; a face that fails keeps its standalone
// geometry packed from the open solid's slot.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/brep/brep_read_test_support.h"
#include "catia4/brep/standalone_face_reader.h"
#include "catia4/model/entity_info.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "support/brep_test_solids.h"

namespace {

// Builds a model of one plane and one face on it, reads the face alone through process_face_gco
// and checks the open solid, the face, the edges and the map entries that result. The tests cover
// a normal four-edge loop, a single closed edge that has to be split, a face that fails after its
// geometry was read, and a face without a surface. process() looks up the size and layer of the
// face in the opened model, so open_model has to come first. The last test calls the packing step
// directly on slots filled by hand.
std::vector<CatiaWriterEntity> square_edges() {
    const std::array<double, 2> c[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<CatiaWriterEntity> edges;
    for (int k = 0; k < 4; ++k) edges.push_back(straight_edge(c[k][0], c[k][1], c[(k + 1) % 4][0], c[(k + 1) % 4][1]));
    return edges;
}

// One edge of four straight segments round the square: a closed single-edge loop.
CatiaWriterEntity closed_square_edge() {
    const std::array<double, 2> c[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<CatiaWriterEdgeSegment> segs;
    for (int k = 0; k < 4; ++k) {
        const auto& a = c[k];
        const auto& b = c[(k + 1) % 4];
        // Each pair holds a start value and the change over the segment, so parameter 0 gives a
        // and parameter 1 gives b. The first segment has x = 0 + 10t and y = 0, the second x = 10
        // and y = 0 + 10t.
        segs.push_back({{a[0], b[0] - a[0]}, {a[1], b[1] - a[1]}, 1, 1});
    }
    return catia_edge(segs, 0.0, 1.0, 1, 4);
}

class StandaloneFaceTest : public BrepTest {
protected:
    void SetUp() override {
        BrepTest::SetUp();
        // The option is global and some tests switch it on. Saving it here and putting it back in
        // TearDown keeps that from reaching other tests, even when an ASSERT ends one early.
        saved_mprops_ = run_options.mprops;
    }
    void TearDown() override {
        run_options.mprops = saved_mprops_;
        BrepTest::TearDown();
    }
    // The model: a plane (entity 0) and the face.
    int add_face(CatiaWriterModel& m, std::vector<std::vector<CatiaWriterEntity>> loops,
                 std::vector<int> domain_counts = {}, bool link_surface = true) {
        // The plane has to be the first entity, because the face names its surface by index 0 and
        // the tests find the plane's map entry through number(0).
        m.entities = {catia_plane({0, 0, 0}, {10, 0, 0}, {0, 10, 0})};
        CatiaWriterBrepFace f;
        f.surface = 0;
        f.loops = std::move(loops);
        f.layer = 9;
        f.domain_counts = std::move(domain_counts);
        // With this false the face still has its loops but no link to the plane, which is how a
        // test gets a face without a surface.
        f.link_surface = link_surface;
        return catia_add_face(m, f);
    }
    int process(int face_index) {
        int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, derived = 0;
        int32_t model = 1, jent = number(face_index);
        // -999 marks a failed lookup of the face, so that it is not mistaken for a status of the
        // reader.
        if (entity_info(&model, &jent, &type, &subtype, &size, &layer, &shown, &colour, &derived) != 0) return -999;
        if (next_ == 0) next_ = 1;   // slot 0 holds the design
        LogCapture log;
        const int r = process_face_gco(1, jent, size, layer, ids_.data(), slots_, &next_);
        // The log is replaced at each call and not added to, so it describes the latest read only.
        log_ = log.text();
        return r;
    }
    const gco_face* face_of(int32_t id) { return static_cast<const gco_face*>(all()[id].entity); }
    const gco_edge* edge_of(int32_t id) { return static_cast<const gco_edge*>(all()[id].entity); }
    std::string log_;
    int32_t saved_mprops_ = 0;
};

TEST_F(StandaloneFaceTest, LooseFaceBecomesAOneFaceOpenSolid) {
    CatiaWriterModel m;
    const int face = add_face(m, {square_edges()});
    catia_add_mass_props(m.entities[static_cast<size_t>(face)], {100, 5, 5, 0, 0, 0, 0, 0, 0, 0, 100});
    ASSERT_TRUE(open_model(m));
    run_options.mprops = 1;
    ASSERT_EQ(process(face), 0) << log_;
    // process() starts an empty block at slot 1, and the open solid takes that slot before its
    // face, which is why the face id is greater.
    const int32_t S = 1;
    ASSERT_EQ(slot_entity_type(all(), S), GCO_OPEN_SOLID);
    EXPECT_EQ(ids_[number(face)], S);
    EXPECT_EQ(all()[S].he_id, number(face));
    EXPECT_EQ(all()[S].header->usage, 'n');
    EXPECT_EQ(all()[S].header->layer_number, 9);
    const auto* solid = static_cast<const gco_brep*>(all()[S].entity);
    ASSERT_EQ(solid->nshells, 1);
    ASSERT_EQ(solid->nfaces[0], 1);
    const int32_t F = solid->faceid[0];
    EXPECT_GT(F, S);
    ASSERT_EQ(slot_entity_type(all(), F), GCO_FACE);
    EXPECT_EQ(face_of(F)->solid, S);
    EXPECT_EQ(face_of(F)->nedges[0], 4);
    int index = -1;
    // The lookup returns 0 when the attribute is there. The next test keeps the option on but
    // leaves out the mass data, and expects a nonzero result.
    EXPECT_EQ(find_attribute_by_key(all(), S, 80001, &index), 0);
    EXPECT_NE(log_.find("face catia id"), std::string::npos) << log_;
    EXPECT_NE(log_.find("Validation props for face catia id"), std::string::npos);
    EXPECT_EQ(item_start, next_);
}

TEST_F(StandaloneFaceTest, WithoutMassDataNoMpropsAreAttached) {
    CatiaWriterModel m;
    const int face = add_face(m, {square_edges()});
    ASSERT_TRUE(open_model(m));
    run_options.mprops = 1;
    ASSERT_EQ(process(face), 0) << log_;
    int index = -1;
    EXPECT_NE(find_attribute_by_key(all(), 1, 80001, &index), 0);
}

TEST_F(StandaloneFaceTest, SingleEdgeLoopIsSplitInTwo) {
    CatiaWriterModel m;
    const int face = add_face(m, {{closed_square_edge()}});
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(process(face), 0) << log_;
    const auto* solid = static_cast<const gco_brep*>(all()[1].entity);
    ASSERT_NE(solid, nullptr);
    const gco_face* f = face_of(solid->faceid[0]);
    ASSERT_EQ(f->ndom, 1);
    // The loop had one edge in the model, so the second edge can only come from the split.
    ASSERT_EQ(f->nedges[0], 2);
    const int32_t e0 = f->edgeptr[0], e1 = f->edgeptr[1];
    ASSERT_EQ(slot_entity_type(all(), e0), GCO_EDGE);
    ASSERT_EQ(slot_entity_type(all(), e1), GCO_EDGE);
    const gco_edge* a = edge_of(e0);
    const gco_edge* b = edge_of(e1);
    EXPECT_NE(a->curvid, b->curvid);
    // Two vertices, each the end of one edge and the start of the other.
    EXPECT_NE(a->vertid[0], a->vertid[1]);
    // The two edges run on in the same direction: the end of a is the start of b, and the end of b
    // is the start of a. With the check above that a's own vertices differ, this gives a closed
    // ring of two edges.
    EXPECT_EQ(a->vertid[0], b->vertid[1]);
    EXPECT_EQ(a->vertid[1], b->vertid[0]);
    for (const gco_edge* e : {a, b}) {
        double ends[6];
        ASSERT_EQ(gco_curve_end_points(all(), e->curvid, ends), 0);
        for (int s = 0; s < 2; ++s) {
            ASSERT_EQ(slot_entity_type(all(), e->vertid[s]), GCO_VERTEX);
            const auto* v = static_cast<const gco_vertex*>(all()[e->vertid[s]].entity);
            // ends holds the start point in its first three values and the end point in the last
            // three, so 3 * s picks the point that belongs to vertid[s].
            EXPECT_LT(distance3(v->org, ends + 3 * s), 1e-3) << s;
            EXPECT_EQ(v->ncurves, 2);
        }
    }
    // The new vertex lies across the loop from the first.
    const auto* v0 = static_cast<const gco_vertex*>(all()[a->vertid[0]].entity);
    const auto* v1 = static_cast<const gco_vertex*>(all()[a->vertid[1]].entity);
    // The square has a side of 10, so a split half-way round from (0, 0) falls on (10, 10), about
    // 14.1 away. The limit of 5 leaves room for a split that is not exact but rejects one close to
    // the start.
    EXPECT_GT(distance3(v0->org, v1->org), 5.0);
}

TEST_F(StandaloneFaceTest, FaceNotMadeKeepsItsStandaloneGeometryPacked) {
    CatiaWriterModel m;
    // Domain words that do not add up to the face's edges: the face is not
    // made after its surface and edges were read.
    const int face = add_face(m, {square_edges()}, {3, 3});
    ASSERT_TRUE(open_model(m));
    const int r = process(face);
    ASSERT_LT(r, 0);
    // The standalone entities stay, packed from the open solid's slot: the
    // base surface first, each move reported.
    int moved = 0;
    for (size_t at = log_.find("moved to gco_id"); at != std::string::npos; at = log_.find("moved to gco_id", at + 1))
        ++moved;
    ASSERT_GE(moved, 1);
    // Slot 1 is vacated by the open solid, so each kept entity moves down and is reported. The
    // number of move lines is therefore the number of entities kept, and the next free slot is one
    // more.
    EXPECT_EQ(next_, 1 + moved) << log_;
    EXPECT_EQ(slot_entity_type(all(), 1), GCO_PLANE);
    EXPECT_EQ(ids_[number(0)], 1);
    // The plane was read into slot 2, behind the open solid, and takes over slot 1.
    EXPECT_NE(log_.find("Entity with gco_id 2 moved to gco_id 1"), std::string::npos) << log_;
    for (int32_t s = 1; s < next_; ++s) {
        ASSERT_NE(all()[s].header, nullptr) << s;
        EXPECT_EQ(all()[s].header->usage, 'n') << s;
        EXPECT_NE(slot_entity_type(all(), s), GCO_EDGE) << s;
    }
    EXPECT_EQ(ids_[number(face)], -1);
    // Nothing is left past the count, and no map entry names a slot there.
    for (int32_t s = next_; s < block_.max_ents; ++s) EXPECT_EQ(all()[s].header, nullptr) << s;
    // The loop starts at 1 because entry 0 of the map is not a slot of an entity. An entry at or
    // past next_ would name a slot that was emptied.
    for (size_t k = 1; k < ids_.size(); ++k) EXPECT_LT(ids_[k], next_) << k;
}

TEST_F(StandaloneFaceTest, FaceWithoutSurfaceChangesNothing) {
    CatiaWriterModel m;
    const int face = add_face(m, {square_edges()}, {}, false);
    ASSERT_TRUE(open_model(m));
    EXPECT_LT(process(face), 0);
    // The count is back at its starting value, so neither the open solid nor the edges keep a
    // slot.
    EXPECT_EQ(next_, 1);
    EXPECT_EQ(ids_[number(face)], -1);
}

TEST_F(StandaloneFaceTest, PackingMovesStandaloneEntitiesAndDropsTheRest) {
    gco_block b = make_test_block(16);
    b.num_ents = 1;
    std::vector<int32_t> ids(20, -1);
    // Entry 0 holds the highest entity number with a minus sign, here -19 for a map of 20 entries.
    ids[0] = -19;
    // Slots 2..5: standalone, member, standalone, empty.
    const char usage[4] = {'n', 'g', 'n', 0};
    for (int k = 0; k < 3; ++k) {
        const double p[3] = {double(k), 0, 0};
        b.gco_data[2 + k].entity = create_point(101, p);
        b.gco_data[2 + k].header = create_entity_header(600, GCO_POINT, 0, 'm', 'y', 'y', usage[k]);
        // he_id and the map entry point at each other: slot 2 + k belongs to entity 10 + k.
        // Packing has to keep both sides in step when it moves a slot.
        b.gco_data[2 + k].he_id = 10 + k;
        ids[10 + k] = 2 + k;
    }
    // Slots 2 to 5 are packed from slot 1 on. Slot 2 goes to 1, slot 3 is dropped as a member,
    // slot 4 goes to 2 and slot 5 is empty, so the next free slot is 3.
    EXPECT_EQ(pack_standalone_entities(1, 6, b.gco_data, ids.data()), 3);
    EXPECT_EQ(slot_entity_type(b.gco_data, 1), GCO_POINT);
    EXPECT_EQ(slot_entity_type(b.gco_data, 2), GCO_POINT);
    EXPECT_EQ(ids[10], 1);
    EXPECT_EQ(ids[11], -1);   // dropped: its slot is taken by others
    EXPECT_EQ(ids[12], 2);
    for (int32_t s = 3; s < 6; ++s) EXPECT_EQ(b.gco_data[s].header, nullptr);
    // The slots were filled without raising the count. It is set to cover slots 1 and 2 so that it
    // matches what is left when the block is freed.
    b.num_ents = 3;
    free_gco_block(&b);
}

}  // namespace
