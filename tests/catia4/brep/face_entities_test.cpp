// Base surface, geometric curves, edges and computed curves of a face, and
// the walk along an edge's support ring.
#include <gtest/gtest.h>

#include <cstdlib>

#include "brep_test_support.h"
#include "catia4/brep/brep_read_test_support.h"
#include "catia4/read/model_reader.h"
#include "catia4/model/entity_walks.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_dispatch.h"

namespace {

// The plane z = 0 (its (u,v) are x and y in model units); a 10 x 10 square face of four straight edges in its
// (u,v) space; edge 0 has the line (0,0,0)-(10,0,0) as geometric curve, edges
// 1 and 2 share a support ring without a curve, edge 3 stands alone.
struct SquareModel {
    CatiaWriterModel model;
    int plane = 0, line = 1, point = 2, face = 3;
    int edge(int k) const { return face + 2 + k; }
};

SquareModel square_model() {
    SquareModel s;
    s.model.entities = {catia_plane({0, 0, 0}, {10, 0, 0}, {0, 10, 0}), catia_line({0, 0, 0}, {10, 0, 0}),
                        catia_point(1, 2, 3)};
    CatiaWriterBrepFace f;
    f.surface = s.plane;
    f.loops = {{straight_edge(0, 0, 10, 0), straight_edge(10, 0, 10, 10), straight_edge(10, 10, 0, 10),
                straight_edge(0, 10, 0, 0)}};
    s.face = catia_add_face(s.model, f);
    catia_link_support_ring(s.model, {s.edge(0), s.line});
    catia_link_support_ring(s.model, {s.edge(1), s.edge(2)});
    return s;
}

class FaceEntitiesTest : public BrepTest {};

TEST_F(FaceEntitiesTest, BaseSurfaceTakesNextSlotAndMapsBack) {
    SquareModel s = square_model();
    ASSERT_TRUE(open_model(s.model));
    int32_t surface = number(s.plane);
    ASSERT_EQ(util_face_srf(1, &surface, 7, ids_.data(), slots_, &next_), 0);
    EXPECT_EQ(surface, 0);
    EXPECT_EQ(next_, 1);
    EXPECT_EQ(ids_[number(s.plane)], 0);
    EXPECT_EQ(all()[0].he_id, number(s.plane));
    EXPECT_EQ(all()[0].header->entity_type, GCO_PLANE);
    EXPECT_EQ(all()[0].header->layer_number, 7);

    struct Bad {
        int32_t entity;
        int result;
    } bad[] = {{number(s.point), -5}, {0, -3}, {-ids_[0] + 1, -3}};
    for (const Bad& b : bad) {
        int32_t e = b.entity;
        EXPECT_EQ(util_face_srf(1, &e, 0, ids_.data(), slots_, &next_), b.result) << b.entity;
        EXPECT_EQ(next_, 1);
    }
}

TEST_F(FaceEntitiesTest, GeometricCurveReadOncePerItem) {
    SquareModel s = square_model();
    ASSERT_TRUE(open_model(s.model));
    std::vector<XmatCell> xmat;
    int32_t curve = number(s.line);
    ASSERT_EQ(util_face_crv(1, &curve, 0, xmat, ids_.data(), slots_, &next_), 0);
    EXPECT_EQ(curve, 0);
    EXPECT_EQ(next_, 1);
    EXPECT_EQ(all()[0].header->entity_type, GCO_STRING);
    // Read during this item: reused, no slot taken.
    curve = number(s.line);
    LogCapture log;
    ASSERT_EQ(util_face_crv(1, &curve, 0, xmat, ids_.data(), slots_, &next_), 0);
    EXPECT_EQ(curve, 0);
    EXPECT_EQ(next_, 1);
    EXPECT_NE(log.text().find("existing gco curve id 0"), std::string::npos);
    // Read before the item began: read again as a new entity.
    item_start = 1;
    curve = number(s.line);
    ASSERT_EQ(util_face_crv(1, &curve, 0, xmat, ids_.data(), slots_, &next_), 0);
    EXPECT_EQ(curve, 1);
    EXPECT_EQ(next_, 2);
    // A surface is not an edge's curve; an entity number outside the model fails.
    int32_t plane = number(s.plane);
    EXPECT_EQ(util_face_crv(1, &plane, 0, xmat, ids_.data(), slots_, &next_), -1);
    int32_t outside = -ids_[0] + 5;
    EXPECT_EQ(util_face_crv(1, &outside, 0, xmat, ids_.data(), slots_, &next_), -11);
    EXPECT_EQ(next_, 2);
    EXPECT_EQ(all()[2].header, nullptr);
}

// An edge whose geometric curve is a NURBS curve (type 46): it has no data
// for the transfer buffer and is read from its own sub-records into a member
// pcurve with its weights, a negative one included; one whose knot
// multiplicities do not add up is not read and takes no slot.
TEST_F(FaceEntitiesTest, NurbsGeometricCurveIsReadWithItsWeights) {
    SquareModel s = square_model();
    const int nurbs = static_cast<int>(s.model.entities.size());
    s.model.entities.push_back(catia_nurbs_curve(3, {{0, 0, 0}, {1, 0, 0}, {12.5, 0, 0}, {10, 0, 0}},
                                                 {1.0, 0.5, -0.05, 1.0}, {0, 1}, {4, 4}, 0, 1));
    const int broken = nurbs + 1;
    s.model.entities.push_back(catia_nurbs_curve(3, {{0, 10, 0}, {4, 10, 0}, {8, 10, 0}, {10, 10, 0}},
                                                 {1.0, 1.0, 1.0, 1.0}, {0, 1}, {4, 3}, 0, 1));
    catia_link_support_ring(s.model, {s.edge(2), broken});
    ASSERT_TRUE(open_model(s.model));
    std::vector<XmatCell> xmat;
    int32_t curve = number(nurbs);
    ASSERT_EQ(util_face_crv(1, &curve, 5, xmat, ids_.data(), slots_, &next_), 0);
    EXPECT_EQ(curve, 0);
    EXPECT_EQ(next_, 1);
    EXPECT_EQ(ids_[number(nurbs)], 0);
    EXPECT_EQ(all()[0].he_id, number(nurbs));
    ASSERT_NE(all()[0].header, nullptr);
    EXPECT_EQ(all()[0].header->entity_type, GCO_PCURVE);
    EXPECT_EQ(all()[0].header->layer_number, 5);
    EXPECT_EQ(all()[0].header->usage, KW_USAGE_MEMBER);
    const auto* c = static_cast<const gco_pcurve*>(all()[0].entity);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, 'n');
    EXPECT_EQ(c->degree, 3);
    ASSERT_EQ(c->npoints, 4);
    const double weights[4] = {1.0, 0.5, -0.05, 1.0};
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(c->points[4 * k + 3], weights[k]) << k;
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(all(), 0, ends), 0);
    const double start[3] = {0, 0, 0}, end[3] = {10, 0, 0};
    EXPECT_LT(distance3(ends, start), 1e-9);
    EXPECT_LT(distance3(ends + 3, end), 1e-9);
    // Read during this item: reused.
    curve = number(nurbs);
    ASSERT_EQ(util_face_crv(1, &curve, 5, xmat, ids_.data(), slots_, &next_), 0);
    EXPECT_EQ(curve, 0);
    EXPECT_EQ(next_, 1);

    LogCapture log;
    curve = number(broken);
    EXPECT_EQ(util_face_crv(1, &curve, 5, xmat, ids_.data(), slots_, &next_), -12);
    EXPECT_EQ(next_, 1);
    EXPECT_EQ(all()[1].header, nullptr);
    EXPECT_EQ(all()[1].entity, nullptr);
    EXPECT_NE(log.text().find("  edge geometry curve " + std::to_string(number(broken)) + " not read\n"),
              std::string::npos)
        << log.text();
}

TEST_F(FaceEntitiesTest, EdgeCarriesLinksAndComputedCurveLiesOnSurface) {
    SquareModel s = square_model();
    ASSERT_TRUE(open_model(s.model));
    std::vector<XmatCell> xmat;
    int32_t surface = number(s.plane);
    ASSERT_EQ(util_face_srf(1, &surface, 3, ids_.data(), slots_, &next_), 0);
    ASSERT_EQ(util_dr_edge(1, number(s.edge(1)), surface, 70000, 3, xmat, ids_.data(), slots_, &next_), 0);
    const int32_t edge = next_ - 1;
    EXPECT_EQ(all()[edge].header->entity_type, GCO_EDGE);
    EXPECT_EQ(ids_[number(s.edge(1))], edge);
    int32_t l1 = 0, l2 = 0;
    edge_get_links(static_cast<gco_pcurve*>(all()[edge].entity), &l1, &l2);
    EXPECT_EQ(l1, surface);
    EXPECT_EQ(l2, 70000);

    ASSERT_EQ(util_create_face_crv(surface, edge, 0.001, slots_, &next_), 0);
    const int32_t curve = next_ - 1;
    EXPECT_EQ(all()[curve].header->entity_type, GCO_PCURVE);
    EXPECT_EQ(all()[curve].header->layer_number, 3);
    EXPECT_EQ(all()[curve].he_id, surface);
    char* created = copy_text_attribute_by_key(all(), curve, 12407);
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created, "CATIA READ");
    std::free(created);
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(all(), curve, ends), 0);
    const double start[3] = {10, 0, 0}, end[3] = {10, 10, 0};
    EXPECT_LT(distance3(ends, start), 1e-6);
    EXPECT_LT(distance3(ends + 3, end), 1e-6);

    const int32_t before = next_;
    EXPECT_EQ(util_dr_edge(1, number(s.point), surface, 0, 0, xmat, ids_.data(), slots_, &next_), -10);
    EXPECT_EQ(util_dr_edge(1, 0, surface, 0, 0, xmat, ids_.data(), slots_, &next_), -9);
    EXPECT_EQ(next_, before);
    // No face took the (u,v) curve: freed here, as the face reader does.
    auto* uv_curve = static_cast<gco_pcurve*>(all()[edge].entity);
    free_pcurve(&uv_curve);
    all()[edge].entity = nullptr;
}

TEST_F(FaceEntitiesTest, SupportRingWalk) {
    SquareModel s = square_model();
    ASSERT_TRUE(open_model(s.model));
    int32_t model = 1, next = 0, is_edge = -1, end = -1, status = -1;
    int32_t e1 = number(s.edge(1)), e2 = number(s.edge(2)), e3 = number(s.edge(3)), none = 0;
    cisedg(&model, &e1, &none, &next, &is_edge, &end, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(next, e2);
    EXPECT_EQ(is_edge, 1);
    EXPECT_EQ(end, 0);
    // From the member found the ring comes back to the edge: exhausted.
    cisedg(&model, &e1, &e2, &next, &is_edge, &end, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(end, 1);
    // An edge alone on its ring.
    cisedg(&model, &e3, &none, &next, &is_edge, &end, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(end, 1);
    // The geometric curve is a member, not an edge.
    int32_t e0 = number(s.edge(0));
    cisedg(&model, &e0, &none, &next, &is_edge, &end, &status);
    EXPECT_EQ(next, number(s.line));
    EXPECT_EQ(is_edge, 0);
    int32_t outside = -5;
    cisedg(&model, &outside, &none, &next, &is_edge, &end, &status);
    EXPECT_EQ(status, 1992);
}

// ---- Slot growth ----

// A block of `slots` unused slots holding `count` entities: slot 5 a point
// header standing for the entities read so far.
gco_block counted_block(int32_t slots, int32_t count) {
    gco_block b{nullptr, 0, 0, 1};
    realloc_gco_data(&b, slots, DrawingList{});
    b.gco_data[5].header = create_entity_header(601, GCO_POINT);
    b.gco_data[5].he_id = 77;
    b.num_ents = count;
    return b;
}

void expect_grown(const gco_block& b, int32_t from, int32_t to) {
    ASSERT_EQ(b.max_ents, to);
    ASSERT_NE(b.gco_data[5].header, nullptr);
    EXPECT_EQ(b.gco_data[5].header->entity_type, GCO_POINT);
    EXPECT_EQ(b.gco_data[5].he_id, 77);
    for (int32_t s = from; s < to; ++s) {
        EXPECT_EQ(b.gco_data[s].he_id, GCO_SLOT_UNUSED) << s;
        EXPECT_EQ(b.gco_data[s].header, nullptr) << s;
        EXPECT_EQ(b.gco_data[s].entity, nullptr) << s;
    }
}

TEST(SlotGrowth, NextItemFindsAnEighthOfTheCountFreeAndTheBlockGrowsByAQuarter) {
    // 1000 entities in 1100 slots: 100 free, fewer than 1000 / 8 + 64.
    gco_block b = counted_block(1100, 1000);
    ASSERT_TRUE(item_slot_headroom(&b, DrawingList{}));
    expect_grown(b, 1100, 1000 + 250 + 64);
    // 314 free now: enough, nothing changes.
    ASSERT_TRUE(item_slot_headroom(&b, DrawingList{}));
    EXPECT_EQ(b.max_ents, 1314);
    // 1130 entities leave 184 free, fewer than 1130 / 8 + 64 = 205.
    b.num_ents = 1130;
    ASSERT_TRUE(item_slot_headroom(&b, DrawingList{}));
    expect_grown(b, 1314, 1130 + 282 + 64);
    b.num_ents = 6;
    free_gco_block(&b);
}

TEST(SlotGrowth, FaceSlotsGrowTheBlockByAQuarterOfTheSlotsAsked) {
    gco_block b = counted_block(10, 8);
    FaceSlots slots{&b, nullptr};
    EXPECT_TRUE(face_slot_room(slots, 10));
    EXPECT_EQ(b.max_ents, 10);
    ASSERT_TRUE(face_slot_room(slots, 400));
    expect_grown(b, 10, 400 + 100 + 64);
    b.num_ents = 6;
    free_gco_block(&b);
}

void* refused_realloc(void*, size_t) { return nullptr; }

TEST(SlotGrowth, NextItemWithoutRoomIsRefusedOnlyWhenNoSlotIsFree) {
    gco_block b = counted_block(100, 90);
    set_gco_allocator(nullptr, refused_realloc);
    {
        // Growth refused with slots still free: the item goes on in them.
        brep_test::LogCapture log;
        EXPECT_TRUE(item_slot_headroom(&b, DrawingList{}));
        EXPECT_EQ(b.max_ents, 100);
    }
    b.num_ents = 100;
    {
        brep_test::LogCapture log;
        EXPECT_FALSE(item_slot_headroom(&b, DrawingList{}));
        EXPECT_EQ(b.max_ents, 100);
        EXPECT_NE(log.text().find("Error: realloc gco_data failed for 100 to 189"), std::string::npos) << log.text();
    }
    set_gco_allocator(nullptr, nullptr);
    b.num_ents = 6;
    free_gco_block(&b);
}

}  // namespace
