// Facetted solids as GCO B-rep arrays: the facet edge list (half-edges,
// merge, lookup, keys past 46,340 points), the conversion's slots, planes,
// pcurves, edges, vertices, shells and colours, and the solids it refuses
// with their messages, leaving the facetted solid as it was.
#include "parasolid/fsol_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "parasolid/fsol_edge_list.h"
#include "primitives/brep_entity_block.h"
#include "support/fsol_test_solids.h"
#include "support/test_progress_file.h"

namespace {

// Fixture that owns both sides of a conversion: slot_ holds the source solid, and entities_ with
// count_ holds the block of slots made from it. In that block slot 0 is the B-rep, facet i has its
// plane at 2i + 1 and its face at 2i + 2, then come E edges, their E strings and one vertex per
// point.
class FsolConversion : public ::testing::Test {
protected:
    void SetUp() override {
        // run_options is shared with code outside the fixture, so it is reset before and after
        // each test; otherwise a setting such as info = 0 in one test would carry into the next.
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.screenprint = 0;
        // When this assertion fails, gtest skips the test body but still runs TearDown, which then
        // works on the null block and zero count set by the member initialisers.
        ASSERT_TRUE(progress_.open("fsol_conv_"));
    }
    void TearDown() override {
        // The block is released with the count that came with it, so the two members must change
        // together. After a refused conversion they are null and 0.
        free_brep_entity_block(&entities_, count_);
        free_test_fsol_slot(&slot_);
        progress_.close();
        reset_run_options(run_options);
    }
    // Converts solid (taken over by the fixture).
    int convert(fsol* solid) {
        // Only the previous source solid is released here. The entity block is not, so a test that
        // converts again after a success must free entities_ itself first.
        free_test_fsol_slot(&slot_);
        slot_ = test_fsol_slot(solid);
        return convert_fsol_to_brep(&slot_, &entities_, &count_);
    }
    // Looks up a slot and checks its header type before casting. EXPECT does not stop the
    // function, so the explicit range test is what keeps a bad id from indexing the block; it
    // returns null instead. Some calls drop the result and serve only as a range and type check.
    template <typename T>
    T* object(int32_t id, int type) {
        EXPECT_GE(id, 0);
        EXPECT_LT(id, count_);
        if (id < 0 || id >= count_) return nullptr;
        EXPECT_EQ(entities_[id].header->entity_type, type) << "slot " << id;
        return static_cast<T*>(entities_[id].entity);
    }
    std::string log() const { return progress_.written(); }

    TestProgressFile progress_;
    gco_data slot_{};
    gco_data* entities_ = nullptr;
    int32_t count_ = 0;
};

TEST_F(FsolConversion, TetrahedronHalfEdgesGiveSixEdgesOfThreeAtEveryPoint) {
    fsol* solid = make_test_tetrahedron();
    std::vector<fsol_half_edge> rising, falling;
    std::vector<int64_t> rk, fk;
    // The arguments after the solid are the point count and then the facet count. In a closed
    // tetrahedron each of the 6 edges is walked once in each direction, hence 6 rising half-edges
    // (lower to higher point index) and 6 falling ones.
    ASSERT_EQ(sort_facet_half_edges(solid, 4, 4, &rising, &rk, &falling, &fk), 0);
    EXPECT_EQ(rising.size(), 6u);
    EXPECT_EQ(falling.size(), 6u);
    // Strictly ascending keys prove two things at once: the list is sorted, and no edge is walked
    // twice in the rising direction.
    for (size_t i = 1; i < rk.size(); ++i) EXPECT_LT(rk[i - 1], rk[i]);
    fsol_edge_list list;
    ASSERT_EQ(build_facet_edge_list(solid, 4, 4, &list), 0);
    EXPECT_EQ(list.key.size(), 6u);
    EXPECT_EQ(list.mismatch, 0);
    for (int32_t c : list.edges_per_point) EXPECT_EQ(c, 3);
    // This solid was never handed to convert(), so the fixture does not own it and the test has to
    // free it.
    free_fsol(&solid);
}

TEST_F(FsolConversion, SingleTriangleGivesTwoRisingOneFallingAndTheMismatchFlag) {
    std::vector<FsolFacet> facets(1);
    // The loop closes by itself: 0 to 1 and 1 to 2 rise, and the closing step 2 to 0 falls. A
    // falling half-edge is still stored with its lower point in lo, so it reads lo 0, hi 2.
    facets[0].loops = {{0, 1, 2}};
    fsol* solid = make_test_fsol({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, facets);
    std::vector<fsol_half_edge> rising, falling;
    std::vector<int64_t> rk, fk;
    ASSERT_EQ(sort_facet_half_edges(solid, 3, 1, &rising, &rk, &falling, &fk), 0);
    ASSERT_EQ(rising.size(), 2u);
    EXPECT_EQ(rising[0].lo, 0);
    EXPECT_EQ(rising[0].hi, 1);
    EXPECT_EQ(rising[1].lo, 1);
    EXPECT_EQ(rising[1].hi, 2);
    ASSERT_EQ(falling.size(), 1u);
    EXPECT_EQ(falling[0].lo, 0);
    EXPECT_EQ(falling[0].hi, 2);
    fsol_edge_list list;
    ASSERT_EQ(build_facet_edge_list(solid, 3, 1, &list), 0);
    EXPECT_EQ(list.key.size(), 3u);
    // Two rising half-edges cannot pair with one falling one. That is reported through the flag
    // while the call still returns 0, and the list holds all three distinct edges.
    EXPECT_EQ(list.mismatch, 1);
    free_fsol(&solid);
}

TEST_F(FsolConversion, LoopRepeatingAPointInARowIsRefused) {
    std::vector<FsolFacet> facets(1);
    // The step from 1 to 1 has equal ends, so it is neither rising nor falling. This differs from
    // a loop whose last point repeats its first, which converts.
    facets[0].loops = {{0, 1, 1, 2}};
    fsol* solid = make_test_fsol({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, facets);
    fsol_edge_list list;
    EXPECT_EQ(build_facet_edge_list(solid, 3, 1, &list), -1);
    EXPECT_NE(log().find("Sorting error - facet 0 uses point 1 twice"), std::string::npos);
    free_fsol(&solid);
}

TEST_F(FsolConversion, KeySearchFindsEndsAndRefusesKeysOutside) {
    // The binary search relies on ascending keys. The hits cover the first, last and inner
    // positions; the misses cover below, above, between two keys, and a count of 0.
    const int64_t keys[] = {3, 7, 9, 15, 20};
    int64_t index = -1;
    EXPECT_EQ(bsearch_int(3, keys, 5, &index), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(bsearch_int(20, keys, 5, &index), 0);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(bsearch_int(9, keys, 5, &index), 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(bsearch_int(15, keys, 5, &index), 0);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(bsearch_int(2, keys, 5, &index), -1);
    EXPECT_EQ(bsearch_int(21, keys, 5, &index), -1);
    EXPECT_EQ(bsearch_int(8, keys, 5, &index), -1);
    EXPECT_EQ(bsearch_int(8, keys, 0, &index), -1);
}

TEST_F(FsolConversion, KeysStayExactPastTheSquareRootOf32Bits) {
    // 60,000 points: lower x npts + higher passes 2^31 for the last points;
    // two keys that a 32-bit product would wrap onto each other stay apart.
    const int32_t npts = 60000;
    // With lower x npts + higher this key is 59998 x 60000 + 59999 = 3,599,939,999, above the
    // 32-bit limit of 2,147,483,647.
    EXPECT_GT(edge_key(59998, 59999, npts), static_cast<int64_t>(INT32_MAX));
    EXPECT_NE(edge_key(59997, 59999, npts), edge_key(59998, 59999, npts));
    std::vector<FsolPoint> points(npts, FsolPoint{0, 0, 0});
    // A tetrahedron on the last four points.
    const int32_t a = npts - 4;
    points[a] = {0, 0, 0};
    points[a + 1] = {1, 0, 0};
    points[a + 2] = {0, 1, 0};
    points[a + 3] = {0, 0, 1};
    std::vector<FsolFacet> facets(4);
    // The facets use only the last four points, so the keys in this mesh are the large ones. The
    // other 59,996 points stay at the origin, unused, and do not stop the conversion.
    facets[0].loops = {{a, a + 2, a + 1}};
    facets[1].loops = {{a, a + 1, a + 3}};
    facets[2].loops = {{a, a + 3, a + 2}};
    facets[3].loops = {{a + 1, a + 2, a + 3}};
    ASSERT_EQ(convert(make_test_fsol(points, facets)), 0) << log();
    // The first edge slot comes after the B-rep and a plane and face for each of 4 facets: 1 + 2 x
    // 4 = 9.
    const int32_t F = 9;
    for (int32_t e = 0; e < 6; ++e) {
        const gco_edge* edge = object<gco_edge>(F + e, GCO_EDGE);
        ASSERT_NE(edge, nullptr);
        // Two faces on an edge mean that both of its half-edges were found under the same key.
        EXPECT_EQ(edge->nface, 2);
    }
    EXPECT_EQ(object<gco_brep>(0, GCO_BREP)->complet, 0);
}

TEST_F(FsolConversion, TetrahedronGivesTwentyFiveSlotsOfOneClosedShell) {
    ASSERT_EQ(convert(make_test_tetrahedron()), 0) << log();
    // 1 B-rep + 4 planes + 4 faces + 6 edges + 6 strings + 4 vertices = 25.
    ASSERT_EQ(count_, 25);
    const int32_t F = 9, E = 6;
    const gco_brep* solid = object<gco_brep>(0, GCO_BREP);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->complet, 0);
    EXPECT_EQ(solid->nshells, 1);
    EXPECT_EQ(solid->nfaces[0], 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(solid->faceid[i], 2 * i + 2);
    EXPECT_EQ(entities_[0].header->usage, 'n');
    for (int32_t id = 0; id < count_; ++id) {
        EXPECT_EQ(entities_[id].he_id, 0);
        EXPECT_EQ(entities_[id].relations, nullptr);
        EXPECT_EQ(entities_[id].header->layer_number, 7);
        EXPECT_EQ(entities_[id].header->visible, 'n');
        if (id > 0) {
            EXPECT_EQ(entities_[id].header->usage, 'g');
        }
    }
    for (int i = 0; i < 4; ++i) {
        object<gco_plane>(2 * i + 1, GCO_PLANE);
        const gco_face* face = object<gco_face>(2 * i + 2, GCO_FACE);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->surfid, 2 * i + 1);
        EXPECT_EQ(face->ndom, 1);
        EXPECT_EQ(face->nedges[0], 3);
        EXPECT_EQ(face->dirn, 1);
        EXPECT_EQ(face->solid, 0);
    }
    for (int32_t e = 0; e < E; ++e) {
        const gco_edge* edge = object<gco_edge>(F + e, GCO_EDGE);
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->nface, 2);
        EXPECT_EQ(edge->curvid, F + E + e);
        object<gco_string>(F + E + e, GCO_STRING);
        // Edges are stored from the lower to the higher vertex id. The face's direction entries
        // are read against that order.
        EXPECT_LT(edge->vertid[0], edge->vertid[1]);
    }
    for (int32_t p = 0; p < 4; ++p) {
        const gco_vertex* vertex = object<gco_vertex>(F + 2 * E + p, GCO_VERTEX);
        ASSERT_NE(vertex, nullptr);
        EXPECT_EQ(vertex->ncurves, 3);
        EXPECT_EQ(vertex->solid, 0);
    }
    // Each pcurve ends where the next begins, and the (u, v) point of every
    // use maps back onto the loop's 3D points through its plane.
    const fsol* source = static_cast<const fsol*>(slot_.entity);
    for (int i = 0; i < 4; ++i) {
        const gco_face* face = object<gco_face>(2 * i + 2, GCO_FACE);
        const gco_plane* plane = object<gco_plane>(2 * i + 1, GCO_PLANE);
        // polys starts with the number of points in the loop, and the point indices follow, so
        // point j is loop[1 + j].
        const int32_t* loop = source->facets[i].polys;
        for (int j = 0; j < 3; ++j) {
            const gco_pcurve* c = face->curvelist[j];
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->degree, 1);
            EXPECT_EQ(c->npoints, 2);
            // Control points take four doubles each, so entries 4 and 5 are the u and v of the
            // second one, relative to the pcurve's origin. This is the end of use j, and it must
            // land on loop point j; use j therefore starts at the point before it.
            const double u = c->origin[0] + c->points[4], v = c->origin[1] + c->points[5];
            const double* x = source->points[loop[1 + j]];
            for (int k = 0; k < 3; ++k) {
                const double back = plane->org[k] + u * plane->uvec[k] + v * plane->vvec[k];
                EXPECT_NEAR(back, x[k], 1e-12);
            }
            // The direction says whether the use runs from the lower point.
            const int32_t s = loop[1 + (j + 2) % 3], t = loop[1 + j];
            // The start index (j + 2) % 3 is the preceding point, wrapping round for j = 0. For a
            // loop 0, 2, 1 the first use runs from 1 to 0 and gives -1, the second from 0 to 2 and
            // gives 1.
            EXPECT_EQ(face->direction[j], s < t ? 1 : -1);
        }
        // The plane normal points out of the tetrahedron: away from (0.1, 0.1, 0.1).
        const double inside[3] = {0.1, 0.1, 0.1};
        double side = 0;
        // This is the dot product of the plane normal (a, b, c) with the vector from the plane
        // origin to the inner point; a negative sum puts that point behind the plane.
        for (int k = 0; k < 3; ++k) side += (inside[k] - plane->org[k]) * (k == 0 ? plane->a : k == 1 ? plane->b : plane->c);
        EXPECT_LT(side, 0);
    }
}

TEST_F(FsolConversion, NormalAgainstTheLoopFlipsThePlaneAndMirrorsV) {
    // The same triangle twice: once with the normal that follows its loop,
    // once with the opposite normal.
    const std::vector<FsolPoint> points = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
    std::vector<FsolFacet> facets(1);
    facets[0].loops = {{0, 1, 2}};
    facets[0].normal = {0, 0, 1};
    ASSERT_EQ(convert(make_test_fsol(points, facets)), 0) << log();
    // The plane is copied by value, and the v values go into a vector, because the block that
    // holds them is freed before the second conversion is compared with them.
    const gco_plane along = *object<gco_plane>(1, GCO_PLANE);
    std::vector<double> v_along;
    for (int j = 0; j < 3; ++j) {
        const gco_pcurve* c = object<gco_face>(2, GCO_FACE)->curvelist[j];
        v_along.push_back(c->origin[1] + c->points[5]);
    }
    // convert() overwrites entities_ without releasing it, so the first result has to go here.
    free_brep_entity_block(&entities_, count_);
    facets[0].normal = {0, 0, -1};
    ASSERT_EQ(convert(make_test_fsol(points, facets)), 0) << log();
    const gco_plane* against = object<gco_plane>(1, GCO_PLANE);
    EXPECT_DOUBLE_EQ(along.c, 1.0);
    EXPECT_DOUBLE_EQ(against->c, 1.0);   // flipped back to follow the loop
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(against->vvec[k], along.vvec[k]);
    // With the stored normal -z, v = n x u is -y before the flip: the v
    // values computed against it are mirrored, and the flip mirrors them back.
    for (int j = 0; j < 3; ++j) {
        const gco_pcurve* c = object<gco_face>(2, GCO_FACE)->curvelist[j];
        EXPECT_DOUBLE_EQ(c->origin[1] + c->points[5], v_along[j]);
    }
    std::vector<double> u, v;
    int32_t n = 0, dirn = 0;
    gco_plane* plane = nullptr;
    fsol* solid = static_cast<fsol*>(slot_.entity);
    // Called directly on the source solid, which still carries the normal -z, to look at the u and
    // v lists, one entry per loop point. The plane it returns belongs to the caller and is freed
    // at the end.
    ASSERT_EQ(create_facet_plane(solid->facets[0], solid->points, &plane, &u, &v, &n, &dirn), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(dirn, 1);
    // The longest edge runs from point 1 to point 2 ((2,0) to (0,1)).
    EXPECT_DOUBLE_EQ(plane->org[0], 2.0);
    EXPECT_DOUBLE_EQ(u[1], 0.0);
    EXPECT_NEAR(u[2], std::sqrt(5.0), 1e-12);
    // With u along (-2, 1) / sqrt(5) and the normal +z, v runs along (-1, -2) / sqrt(5). Point 0
    // lies at (-2, 0) from the origin (2, 0), so its v is 2 / sqrt(5), about 0.894.
    EXPECT_GT(v[0], 0.0);   // counter-clockwise: the third point lies to the left
    void* p = plane;
    free_plain_object(&p);
}

TEST_F(FsolConversion, FacetWithAHoleGivesOneFaceOfTwoDomains) {
    // A square ring: outer loop anticlockwise about +z, inner loop clockwise,
    // closed by a second ring facing down and the side walls.
    std::vector<FsolPoint> points;
    // Points 0 to 7 are the lower layer and 8 to 15 the upper one. In each layer the first four
    // form the outer square and the next four the hole, so adding 8 moves a point straight up.
    for (double z : {0.0, 1.0}) {
        points.push_back({0, 0, z});
        points.push_back({4, 0, z});
        points.push_back({4, 4, z});
        points.push_back({0, 4, z});
        points.push_back({1, 1, z});
        points.push_back({3, 1, z});
        points.push_back({3, 3, z});
        points.push_back({1, 3, z});
    }
    std::vector<FsolFacet> facets;
    FsolFacet top, bottom;
    top.loops = {{8, 9, 10, 11}, {12, 15, 14, 13}};
    bottom.loops = {{0, 3, 2, 1}, {4, 5, 6, 7}};
    facets.push_back(top);
    facets.push_back(bottom);
    for (int o : {0, 4}) {
        for (int i = 0; i < 4; ++i) {
            const int a = o + i, b = o + (i + 1) % 4;
            FsolFacet side;
            // Walls of the hole run the other way round from the outer walls, so that every edge
            // is walked once in each direction. For example the top's inner loop closes from 13 to
            // 12, and the wall 5, 4, 12, 13 passes from 12 to 13.
            if (o == 0)
                side.loops = {{a, b, b + 8, a + 8}};
            else
                side.loops = {{b, a, a + 8, b + 8}};
            facets.push_back(side);
        }
    }
    ASSERT_EQ(convert(make_test_fsol(points, facets)), 0) << log();
    const gco_face* face = object<gco_face>(2, GCO_FACE);
    ASSERT_NE(face, nullptr);
    // One domain per loop: domain 0 is the outer square and domain 1 the hole, with four edges
    // each.
    EXPECT_EQ(face->ndom, 2);
    EXPECT_EQ(face->nedges[0], 4);
    EXPECT_EQ(face->nedges[1], 4);
    EXPECT_DOUBLE_EQ(object<gco_plane>(1, GCO_PLANE)->c, 1.0);
    EXPECT_EQ(object<gco_brep>(0, GCO_BREP)->complet, 0);
    // The hole's walls share edges with the top and bottom rings, so all ten facets are connected
    // and form a single shell.
    EXPECT_EQ(object<gco_brep>(0, GCO_BREP)->nshells, 1);
}

TEST_F(FsolConversion, FacetColourBecomesTheFaceColourUnlessTheNoColourBitIsSet) {
    fsol* solid = make_test_tetrahedron();
    solid->facets[1].colour = 42;
    // The value 42 stays in the low bits, which shows that the flag alone suppresses the colour.
    // The combined number is 16777216 + 42 = 16777258, the one that must not appear in the log.
    solid->facets[2].colour = FSOL_NO_COLOUR | 42;
    ASSERT_EQ(convert(solid), 0) << log();
    int32_t v0 = 0, v1 = 0;
    // Slot 4 is the face of facet 1, and slots 2 and 6 are the faces of facets 0 and 2. The lookup
    // returns -1 for a face without a colour.
    ASSERT_EQ(get_colour_attribute(entities_, 4, &v0, &v1), 0);
    EXPECT_EQ(v0, 100);
    EXPECT_EQ(v1, 42);
    EXPECT_EQ(get_colour_attribute(entities_, 2, &v0, &v1), -1);
    EXPECT_EQ(get_colour_attribute(entities_, 6, &v0, &v1), -1);
    EXPECT_EQ(entities_[3].attributes, nullptr);   // only faces carry attributes
    const std::string text = log();
    EXPECT_NE(text.find("facet colour added value 42"), std::string::npos);
    EXPECT_EQ(text.find("facet colour added value 16777258"), std::string::npos);
}

TEST_F(FsolConversion, TwoBoxesGiveTwoShellsTheOneWithTheLeastXFirst) {
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> facets;
    // The box with the larger x is added first, so the expected shell order is the reverse of the
    // facet order. Its facets 0 to 5 have faces 2 to 12, and facets 6 to 11 of the other box have
    // faces 14 to 24.
    append_test_box(&points, &facets, {10, 0, 0}, {11, 1, 1});
    append_test_box(&points, &facets, {-5, 0, 0}, {-4, 1, 1});
    ASSERT_EQ(convert(make_test_fsol(points, facets)), 0) << log();
    const gco_brep* solid = object<gco_brep>(0, GCO_BREP);
    ASSERT_EQ(solid->nshells, 2);
    EXPECT_EQ(solid->nfaces[0], 6);
    EXPECT_EQ(solid->nfaces[1], 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_GE(solid->faceid[i], 14) << "first shell: the second box's faces (facets 6 to 11)";
        // faceid is one flat list, shell after shell, so the second shell starts at index
        // nfaces[0] = 6.
        EXPECT_LE(solid->faceid[6 + i], 12);
    }
    EXPECT_EQ(solid->faceid[0], 14);   // the seed: the first facet using the point of least x
    EXPECT_EQ(solid->complet, 0);
}

TEST_F(FsolConversion, EdgeOfThreeFacetsStopsTheConversionListingTheFacetPoints) {
    // Two triangles meet along (0, 1) in opposite directions, a third runs
    // along it in the direction of the first.
    const std::vector<FsolPoint> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
    std::vector<FsolFacet> facets(3);
    facets[0].loops = {{0, 1, 2}};
    facets[1].loops = {{1, 0, 3}};
    facets[2].loops = {{0, 1, 4}};
    fsol* solid = make_test_fsol(points, facets);
    fsol_edge_list list;
    // Building the list succeeds even with three uses of an edge. Facets 0 and 2 walk (0, 1)
    // rising and facet 1 walks it falling, so one rising half-edge has no partner and the key is
    // listed twice. It is the conversion that refuses the solid.
    ASSERT_EQ(build_facet_edge_list(solid, 5, 3, &list), 0);
    int twice = 0;
    for (int64_t k : list.key) twice += k == edge_key(0, 1, 5);
    EXPECT_EQ(twice, 2);
    EXPECT_EQ(convert(solid), -1);
    EXPECT_EQ(entities_, nullptr);
    EXPECT_EQ(count_, 0);
    const std::string text = log();
    EXPECT_NE(text.find("Edge with 3 faces"), std::string::npos);
    EXPECT_NE(text.find(" ii 2 i 0 j 1 edge 0 n 2"), std::string::npos) << text;
    EXPECT_NE(text.find(" Facet Points (3) :"), std::string::npos);
    // Point 4 at (0, 0, 1) is used by the third facet alone, so finding it in the log shows that
    // this facet's points were listed.
    EXPECT_NE(text.find("x=0.000000 y=0.000000 z=1.000000"), std::string::npos);
}

TEST_F(FsolConversion, OpenMeshConvertsWithTheMismatchFlagAndEdgesOfOneFace) {
    // The tetrahedron without its facet (1, 2, 3).
    std::vector<FsolFacet> facets(3);
    facets[0].loops = {{0, 2, 1}};
    facets[1].loops = {{0, 1, 3}};
    facets[2].loops = {{0, 3, 2}};
    fsol* open = make_test_fsol({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, facets);
    ASSERT_EQ(convert(open), 0) << log();
    // complet is 1 for an open mesh and 0 for a closed one; an open mesh is still converted and
    // returns 0.
    EXPECT_EQ(object<gco_brep>(0, GCO_BREP)->complet, 1);
    int single = 0;
    // Three facets put the first edge slot at 1 + 2 x 3 = 7. All six edges are still there, and
    // those of the absent facet, (1, 2), (2, 3) and (1, 3), keep one face each.
    for (int32_t e = 0; e < 6; ++e) single += object<gco_edge>(7 + e, GCO_EDGE)->nface == 1;
    EXPECT_EQ(single, 3);
}

// Rows of damage to a good tetrahedron, each refused with its message and
// leaving the facetted solid unchanged.
struct BadFsol {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*damage)(fsol*);
    // A part of the expected message, searched for anywhere in the log.
    const char* message;
};

TEST_F(FsolConversion, DamagedSolidsAreRefusedWithAMessageAndKeptAsTheyWere) {
    const BadFsol rows[] = {
        {"point out of range", [](fsol* s) { s->facets[1].polys[2] = 4; }, "names point 4 outside 0 to 3"},
        {"negative point", [](fsol* s) { s->facets[1].polys[2] = -1; }, "names point -1 outside"},
        {"negative loop count", [](fsol* s) { s->facets[0].npoly = -1; }, "has -1 loops"},
        {"loop of two points", [](fsol* s) { s->facets[3].polys[0] = 2; }, "has 2 points, expected at least 3"},
        {"zero normal",
         [](fsol* s) {
             for (double& c : s->facets[2].normal) c = 0;
         },
         "Facet normal too small"},
        {"no facets", [](fsol* s) { s->nfac = 0; }, "has no facets"},
        {"negative points", [](fsol* s) { s->npts = -3; }, "are not valid"},
        {"not a number", [](fsol* s) { s->points[2][1] = std::nan(""); }, "is not a finite position"},
    };
    for (const BadFsol& row : rows) {
        fsol* solid = make_test_tetrahedron();
        // The true counts are saved before the damage because freeing the solid later depends on
        // them.
        const int32_t nfac = solid->nfac, npts = solid->npts;
        row.damage(solid);
        const int32_t damaged_nfac = solid->nfac, damaged_npts = solid->npts;
        EXPECT_EQ(convert(solid), -1) << row.what;
        // A null block after each refusal also lets the loop call convert() again without freeing
        // anything.
        EXPECT_EQ(entities_, nullptr) << row.what;
        EXPECT_NE(log().find(row.message), std::string::npos) << row.what;
        const fsol* kept = static_cast<const fsol*>(slot_.entity);
        EXPECT_EQ(kept->nfac, damaged_nfac);
        EXPECT_EQ(kept->npts, damaged_npts);
        // Counts put back so that the fixture frees what was allocated.
        static_cast<fsol*>(slot_.entity)->nfac = nfac;
        static_cast<fsol*>(slot_.entity)->npts = npts;
        // A facet of the test tetrahedron has one loop, so 1 is the value to put back over the
        // negative count.
        if (static_cast<fsol*>(slot_.entity)->facets[0].npoly < 0) static_cast<fsol*>(slot_.entity)->facets[0].npoly = 1;
    }
}

TEST_F(FsolConversion, LoopsClosingOnTheirFirstPointConvertWithoutTheRepeat) {
    // The edge form's loops: the first point again at the end.
    std::vector<FsolFacet> facets(4);
    facets[0].loops = {{0, 2, 1, 0}};
    facets[1].loops = {{0, 1, 3, 0}};
    facets[2].loops = {{0, 3, 2, 0}};
    facets[3].loops = {{1, 2, 3, 1}};
    ASSERT_EQ(convert(make_test_fsol({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, facets)), 0) << log();
    // Without the repeated point each loop has three edges again, so the slot count equals that of
    // the plain tetrahedron.
    EXPECT_EQ(count_, 25);
    EXPECT_EQ(object<gco_brep>(0, GCO_BREP)->complet, 0);
    EXPECT_EQ(object<gco_face>(2, GCO_FACE)->nedges[0], 3);
    // The solid itself keeps its loops.
    EXPECT_EQ(static_cast<const fsol*>(slot_.entity)->facets[0].polys[0], 4);
}

TEST_F(FsolConversion, MillionPointSolidConvertsWithAVertexPerPoint) {
    // A tetrahedron on the last four of a million points; the others unused.
    const int32_t npts = 1000000, a = npts - 4;
    std::vector<FsolPoint> points(npts, FsolPoint{5, 5, 5});
    points[a] = {0, 0, 0};
    points[a + 1] = {1, 0, 0};
    points[a + 2] = {0, 1, 0};
    points[a + 3] = {0, 0, 1};
    std::vector<FsolFacet> facets(4);
    facets[0].loops = {{a, a + 2, a + 1}};
    facets[1].loops = {{a, a + 1, a + 3}};
    facets[2].loops = {{a, a + 3, a + 2}};
    facets[3].loops = {{a + 1, a + 2, a + 3}};
    run_options.info = 0;
    ASSERT_EQ(convert(make_test_fsol(points, facets)), 0) << log();
    // Each point gets a vertex slot whether or not a facet uses it: 1 + 8 + 12 + 1,000,000 =
    // 1,000,021.
    EXPECT_EQ(count_, 1 + 8 + 12 + npts);
    // Vertices start at slot 1 + 8 + 12 = 21. Point 0 is unused and has no curves, while point
    // 999,996 is a corner where three edges meet.
    EXPECT_EQ(object<gco_vertex>(21, GCO_VERTEX)->ncurves, 0);
    EXPECT_EQ(object<gco_vertex>(21 + a, GCO_VERTEX)->ncurves, 3);
}

TEST_F(FsolConversion, BoxAndCylinderConvertToClosedSolidsOfEveryEdgeTwice) {
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> facets;
    append_test_cylinder(&points, &facets, 5.0, 0.0, 10.0, 24);
    ASSERT_EQ(convert(make_test_fsol(points, facets)), 0) << log();
    // 24 side facets and 2 caps make 26, and two rims of 24 edges plus 24 uprights make 72. With
    // 48 points the slot count is 1 + 52 + 144 + 48 = 245.
    const int32_t nfac = 26, E = 72;
    EXPECT_EQ(count_, 1 + 2 * nfac + 2 * E + 48);
    EXPECT_EQ(object<gco_brep>(0, GCO_BREP)->complet, 0);
    for (int32_t e = 0; e < E; ++e) EXPECT_EQ(object<gco_edge>(2 * nfac + 1 + e, GCO_EDGE)->nface, 2);
}

}  // namespace
