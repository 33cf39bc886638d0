// Facet sets, the point store and the facetting records: growth by the stated
// steps, appends that move facets with their point indices, releases that
// leave nothing behind (the sanitizer build checks for leaks), and the
// facetting attributes that read back what was stored.
#include "facet/facet_records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "geometry/face_test_support.h"
#include "facet/facet_point_store.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_test_support.h"
#include "support/test_progress_file.h"

namespace {

using curve_test::TestBlock;

// A block set of n points (x = first + i) with one triangle (0, 1, n - 1)
// on surface 7, with its vertex normals.
facet_set block_set(int n, double first) {
    facet_set s{};
    EXPECT_EQ(init_facet_set_points(&s, n), 0);
    for (int i = 0; i < n; ++i) {
        // Each axis gets its own pattern (x rising by 1, y falling by 1, z rising by 2), so a
        // swapped coordinate or a wrong box side shows up.
        s.points[3 * i] = first + i;
        s.points[3 * i + 1] = -i;
        s.points[3 * i + 2] = 2.0 * i;
        s.uv[2 * i] = 0.1 * i;
        s.uv[2 * i + 1] = 0.2 * i;
    }
    s.num_points = n;
    EXPECT_EQ(grow_facet_set(&s, 0, 1), 0);
    // The reference is taken after growing, since growing can move the facet array.
    facet_record& f = s.facets[0];
    f = facet_record{};
    f.normal[2] = 1.0;
    f.npoly = 1;
    f.surface = 7;
    // The list is a count followed by that many point indices: 3, then 0, 1, n - 1. It is on the C
    // heap, as are the normals, because the set owns both and releases them with itself.
    f.vertices = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
    f.vertices[0] = 3;
    f.vertices[1] = 0;
    f.vertices[2] = 1;
    f.vertices[3] = n - 1;
    f.vertex_normals = static_cast<double*>(std::calloc(9, sizeof(double)));
    s.num_facets = 1;
    return s;
}

TEST(FacetSet, AppendingTwoBlocksRaisesTheSecondBlocksIndicesByTheFirstBlocksPoints) {
    facet_set face{};
    facet_set a = block_set(4, 0.0), b = block_set(5, 10.0);
    ASSERT_EQ(append_facet_set(&a, &face), 0);
    ASSERT_EQ(append_facet_set(&b, &face), 0);
    ASSERT_EQ(face.num_points, 9);
    ASSERT_EQ(face.num_facets, 2);
    EXPECT_GE(face.alloc_points, 9);
    // The first block brings 4 points, so the second block's indices 0, 1, 4 become 4, 5, 8. The
    // leading 3 is a count and must stay 3.
    const int32_t first[4] = {3, 0, 1, 3}, second[4] = {3, 4, 5, 8};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(face.facets[0].vertices[k], first[k]);
        EXPECT_EQ(face.facets[1].vertices[k], second[k]);
    }
    EXPECT_EQ(face.facets[1].surface, 7);
    EXPECT_DOUBLE_EQ(face.facets[1].normal[2], 1.0);
    // The lists changed owner; the points were copied behind the first block's.
    EXPECT_EQ(b.facets[0].vertices, nullptr);
    EXPECT_EQ(b.facets[0].vertex_normals, nullptr);
    EXPECT_DOUBLE_EQ(face.points[3 * 4], 10.0);
    EXPECT_DOUBLE_EQ(face.uv[2 * 8 + 1], 0.8);
    // Worked from both blocks: x runs from 0 to 10 + 4, y goes down to -4 and z up to 2 * 4. Apart
    // from x = 0, these extremes come from the second block's last point.
    facet_set_box(&face);
    EXPECT_DOUBLE_EQ(face.box_min[0], 0.0);
    EXPECT_DOUBLE_EQ(face.box_max[0], 14.0);
    EXPECT_DOUBLE_EQ(face.box_min[1], -4.0);
    EXPECT_DOUBLE_EQ(face.box_max[2], 8.0);
    // The blocks still own their arrays after the append, so they are released too; the null list
    // pointers keep the lists that face took over from being freed twice.
    free_face_facets(&a);
    free_face_facets(&b);
    free_face_facets(&face);
    EXPECT_EQ(face.points, nullptr);
    EXPECT_EQ(face.facets, nullptr);
    EXPECT_EQ(face.num_points + face.num_facets + face.alloc_points + face.alloc_facets, 0);
}

TEST(FacetSet, ABlockWithoutFacetsAddsNotEvenItsPoints) {
    facet_set face = block_set(3, 0.0);
    facet_set empty{};
    ASSERT_EQ(init_facet_set_points(&empty, 8), 0);
    empty.num_points = 8;
    std::memset(empty.points, 0, 24 * sizeof(double));
    std::memset(empty.uv, 0, 16 * sizeof(double));
    // Nothing to add is a success: the result is 0 and face keeps its 3 points, which would
    // otherwise have become 11.
    ASSERT_EQ(append_facet_set(&empty, &face), 0);
    EXPECT_EQ(face.num_points, 3);
    EXPECT_EQ(face.num_facets, 1);
    free_face_facets(&empty);
    free_face_facets(&face);
}

TEST(FacetSet, GrowingByPointsOnlyKeepsTheFacetArray) {
    facet_set s = block_set(4, 0.0);
    facet_record* facets = s.facets;
    const int facet_room = s.alloc_facets;
    ASSERT_EQ(grow_facet_set(&s, 6, 0), 0);
    // Facet pointers held across a growth by points alone must stay valid, hence the check of the
    // address itself.
    EXPECT_EQ(s.facets, facets);
    EXPECT_EQ(s.alloc_facets, facet_room);
    EXPECT_EQ(s.alloc_points, 10);
    s.points[3 * 9 + 2] = 5.0;   // the new room is writable
    s.uv[2 * 9 + 1] = 5.0;
    ASSERT_EQ(grow_facet_set(&s, 0, 0), 0);
    EXPECT_EQ(s.alloc_points, 10);
    free_face_facets(&s);
}

TEST(FacetSet, InitialCapacityAndItsStep) {
    facet_set s{};
    ASSERT_EQ(init_facet_set_points(&s, 10), 0);
    EXPECT_EQ(s.alloc_points, 10);
    EXPECT_EQ(s.alloc_step, 2);
    EXPECT_EQ(s.alloc_facets, 0);
    EXPECT_EQ(s.facets, nullptr);
    free_face_facets(&s);
    free_face_facets(&s);   // an empty set stays empty
    EXPECT_EQ(s.points, nullptr);
    EXPECT_EQ(s.alloc_points, 0);
}

TEST(FacetSet, RequestsThatCannotBeMetFailWithAMessageAndChangeNothing) {
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("facet_set_"));
    // Nothing after this point ends the test early, as only EXPECT checks follow, so the saved
    // option is put back.
    const int32_t saved = run_options.errors;
    run_options.errors = 1;
    facet_set s = block_set(2, 0.0);
    EXPECT_EQ(grow_facet_set(&s, -1, 0), -1);
    // Added to the 2 points already allocated, this passes the largest 32-bit int, so the growth
    // has to be refused before the sum is used as a size.
    EXPECT_EQ(grow_facet_set(&s, 0x7fffffff, 0), -1);
    EXPECT_EQ(s.alloc_points, 2);
    facet_set bad{};
    EXPECT_EQ(init_facet_set_points(&bad, -5), -1);
    EXPECT_EQ(bad.points, nullptr);
    EXPECT_NE(progress.written().find("cannot allocate initial memory for ogl facetted surface points creation"),
              std::string::npos);
    free_face_facets(&s);
    run_options.errors = saved;
    progress.close();
}

TEST(FacetPointStore, PointsGrowByTheCellStepOrByTheRequestWhenThatIsLarger) {
    facet_point_store store{};
    ASSERT_EQ(init_facet_point_store(&store, 4, 2, 10), 0);
    EXPECT_EQ(store.growth_step, 10);
    const double p[3] = {1, 2, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(add_facet_point(&store, p), i);
    EXPECT_EQ(store.alloc_points, 4);
    EXPECT_EQ(add_facet_point(&store, p), 4);   // full: one step of 10
    EXPECT_EQ(store.alloc_points, 14);
    // The count is set by hand so that the store is full at 14 without nine more calls.
    store.npoints = 14;
    facet_set set{};
    ASSERT_EQ(init_facet_set_points(&set, 14), 0);
    // 14 + 10 + 20 = 44. The set is grown along with the store to the same capacity, so one point
    // index has room in both.
    ASSERT_EQ(grow_store_points(&store, &set, 20), 0);   // 20 >= 10: step plus request
    EXPECT_EQ(store.alloc_points, 44);
    EXPECT_EQ(set.alloc_points, 44);
    ASSERT_EQ(grow_store_points(&store, &set, 30), 0);   // fits: no change
    EXPECT_EQ(store.alloc_points, 44);
    free_face_facets(&set);
    free_facet_point_store(&store);
    EXPECT_EQ(store.points, nullptr);
    EXPECT_EQ(store.npoints + store.alloc_points + store.alloc_facets, 0);
}

TEST(FacetPointStore, EntriesGrowByTheCellStepAndAreReleasedWithTheirLists) {
    facet_point_store store{};
    ASSERT_EQ(init_facet_point_store(&store, 0, 1, 3), 0);
    for (int i = 0; i < 5; ++i) {
        // Room is asked for before each append: the second entry finds 1 of 1 used and grows to 4,
        // the fifth finds 4 of 4 used and grows to 7.
        ASSERT_EQ(grow_store_facets(&store, 1), 0);
        traced_facet& e = store.facets[store.nfacets++];
        e.npoly = 1;
        // Only the leading count is set, as the test never reads the indices; what matters is that
        // every entry owns a block to be freed.
        e.vertices = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
        e.vertices[0] = 3;
    }
    EXPECT_EQ(store.alloc_facets, 7);   // 1, then 1 + 3, then 4 + 3
    free_facet_point_store(&store);      // the sanitizer build sees any list left behind
    EXPECT_EQ(store.facets, nullptr);
    EXPECT_EQ(store.nfacets, 0);
}

TEST(FacetPointStore, AStoreWithoutEntriesReleasesOnlyItsArrays) {
    facet_point_store store{};
    ASSERT_EQ(init_facet_point_store(&store, 8, 0, 4), 0);
    EXPECT_EQ(store.facets, nullptr);
    free_facet_point_store(&store);
    EXPECT_EQ(store.points, nullptr);
    EXPECT_EQ(init_facet_point_store(&store, -1, 0, 4), -1);
}

// ---- Facetting attributes ----

// A one-face solid (slot 1) with face 2 on surface 3 (a plane), edges 4 and 5
// on curves 6 and 7: the loop of the face is (4, 0, 5), an edge of 0 at a pole.
class OglAttributes : public ::testing::Test {
protected:
    void SetUp() override {
        const int32_t nfaces[1] = {1}, faceid[1] = {2};
        block_.put(1, GCO_BREP, create_bsolid(2400, 0, 1, nfaces, faceid));
        block_.put(2, GCO_FACE, face_test::face_with(3, {{{4, 1}, {0, 1}, {5, -1}}}));
        static_cast<gco_face*>(block_[2].entity)->solid = 1;
        block_.put(3, GCO_PLANE, create_plane(-1));
        // Each edge lies on one face, so the second id is only a filler of -1. Edge 4 starts at
        // vertex 8 and edge 5 at vertex 9. Curves 6 and 7 and these vertices serve as ids only; no
        // entity is put at those slots.
        const int32_t faces[2] = {2, -1}, v0[2] = {8, 9}, v1[2] = {9, 8};
        block_.put(4, GCO_EDGE, create_edge(2200, 6, 1, faces, v0));
        block_.put(5, GCO_EDGE, create_edge(2200, 7, 1, faces, v1));
    }
    gco_data* slots() { return block_.slots(); }

    // Edge record i with n points of recognisable values.
    static facet_edge_record edge_record(int i, int n, std::vector<double>& t, std::vector<double>& uv,
                                         std::vector<int32_t>& ipts) {
        // The record only borrows the three buffers, so the vectors must outlive it and must not
        // be resized while it is in use. The formulas make values differ between edges and between
        // points: record 1 has t = 1, 1.25, 1.5, point indices 10, 11, 12 and uv values from 100
        // up.
        facet_edge_record e{};
        e.npts = n;
        e.edge_data_2 = n;
        e.edge_data_3 = 2 * i;
        e.edge_data_4 = -1;
        e.face_block[0] = 0;
        e.face_block[1] = -1;
        t.resize(static_cast<size_t>(n));
        // Four values for each point: one (u, v) pair for each of the two faces an edge can have.
        uv.resize(4 * static_cast<size_t>(n));
        ipts.resize(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            t[static_cast<size_t>(k)] = i + 0.25 * k;
            ipts[static_cast<size_t>(k)] = 10 * i + k;
        }
        for (int k = 0; k < 4 * n; ++k) uv[static_cast<size_t>(k)] = 100 * i + k;
        for (int k = 0; k < 10; ++k) e.tpt[k] = i - 0.5 * k;
        e.t = t.data();
        e.uv = uv.data();
        e.ipts = ipts.data();
        return e;
    }

    // Writes the records of the face and its two edges.
    void write(int n0, int n1) {
        edges_[0] = edge_record(0, n0, t_[0], uv_[0], ipts_[0]);
        edges_[1] = edge_record(1, n1, t_[1], uv_[1], ipts_[1]);
        // Two entries although the loop of the face has three: the 0 at the pole has no edge
        // record and is left out.
        nedges_[0] = 2;
        // The edge ids come first and their record indices follow, so entries 0 and 1 are edges 4
        // and 5, and entries 2 and 3 say that these are records 0 and 1.
        edge_list_[0] = 4;
        edge_list_[1] = 5;
        edge_list_[2] = 0;
        edge_list_[3] = 1;
        // Surface id and type stay zero here; the read has to get them from the entities, which is
        // why the test can expect 3 and GCO_PLANE.
        facet_surface_block b{};
        b.ndom = 1;
        b.nedges = nedges_;
        b.edges = edge_list_;
        const int32_t edge_ids[2] = {4, 5}, face_ids[1] = {2};
        ASSERT_EQ(put_solid_ogl_attributes(slots(), 1, 1, 2, edge_ids), 0);
        ASSERT_EQ(put_face_ogl_attributes(slots(), face_ids, &b, 1), 0);
        ASSERT_EQ(put_edge_ogl_attributes(slots(), edge_ids, edges_, 2), 0);
    }

    TestBlock block_{10};
    facet_edge_record edges_[2]{};
    std::vector<double> t_[2], uv_[2];
    std::vector<int32_t> ipts_[2];
    int32_t nedges_[1]{};
    int32_t edge_list_[4]{};
};

TEST_F(OglAttributes, TheRecordsReadBackWhatWasStored) {
    write(4, 2);
    facet_surface_block* blocks = nullptr;
    facet_edge_record* edges = nullptr;
    int nb = 0, ne = 0;
    ASSERT_EQ(init_ogl_fsurfs(slots(), 1, &blocks, &edges, &nb, &ne), 0);
    ASSERT_EQ(nb, 1);
    ASSERT_EQ(ne, 2);
    EXPECT_EQ(blocks[0].surfid, 3);
    EXPECT_EQ(blocks[0].surface_type, GCO_PLANE);
    EXPECT_EQ(blocks[0].dirn, 1);
    EXPECT_EQ(blocks[0].ndom, 1);
    EXPECT_EQ(blocks[0].nedges[0], 2);
    EXPECT_EQ(blocks[0].nuvals, 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(blocks[0].edges[k], edge_list_[k]);
    for (int i = 0; i < 2; ++i) {
        const facet_edge_record& got = edges[i];
        const facet_edge_record& want = edges_[i];
        // The ids of curve, face and vertex are never set in edges_, so matching them shows that
        // they come from the edge entities.
        EXPECT_EQ(got.curvid, 6 + i);
        EXPECT_EQ(got.npts, want.npts);
        EXPECT_EQ(got.edge_data_2, want.edge_data_2);
        EXPECT_EQ(got.edge_data_3, want.edge_data_3);
        EXPECT_EQ(got.edge_data_4, want.edge_data_4);
        EXPECT_EQ(got.faceid[0], 2);
        EXPECT_EQ(got.faceid[1], -1);   // beyond the edge's single face
        EXPECT_EQ(got.face_block[0], 0);
        EXPECT_EQ(got.face_block[1], -1);
        EXPECT_EQ(got.vertid[0], i == 0 ? 8 : 9);
        for (int k = 0; k < want.npts; ++k) {
            EXPECT_DOUBLE_EQ(got.t[k], want.t[k]);
            EXPECT_EQ(got.ipts[k], want.ipts[k]);
        }
        for (int k = 0; k < 4 * want.npts; ++k) EXPECT_DOUBLE_EQ(got.uv[k], want.uv[k]);
        for (int k = 0; k < 10; ++k) EXPECT_DOUBLE_EQ(got.tpt[k], want.tpt[k]);
    }
    free_ogl_fsurfs(blocks, edges, nb, ne);
}

TEST_F(OglAttributes, ASecondRunReplacesTheAttributesOfTheFirst) {
    write(4, 2);
    write(3, 5);
    for (int id : {1, 2, 4, 5}) {
        const gco_attribute_list* list = block_[id].attributes;
        ASSERT_NE(list, nullptr);
        std::vector<int> keys;
        for (int r = 0; r < list->num_attributes; ++r) {
            // A key met twice on one entity would mean that the second run added its value beside
            // the first.
            for (int k : keys) EXPECT_NE(k, list->attributes[r].key) << "entity " << id;
            keys.push_back(list->attributes[r].key);
            EXPECT_EQ(list->attributes[r].kind, ATTR_UNKNOWN);
        }
    }
    facet_surface_block* blocks = nullptr;
    facet_edge_record* edges = nullptr;
    int nb = 0, ne = 0;
    ASSERT_EQ(init_ogl_fsurfs(slots(), 1, &blocks, &edges, &nb, &ne), 0);
    EXPECT_EQ(edges[0].npts, 3);
    EXPECT_EQ(edges[1].npts, 5);
    free_ogl_fsurfs(blocks, edges, nb, ne);
}

TEST_F(OglAttributes, MissingOrInconsistentAttributesGiveFailureAndNoRecords) {
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("ogl_attr_"));
    const int32_t saved = run_options.errors;
    run_options.errors = 1;
    facet_surface_block* blocks = nullptr;
    facet_edge_record* edges = nullptr;
    // Started at -1 so that the 0 expected after the failure has to be written by the call.
    int nb = -1, ne = -1;
    EXPECT_EQ(init_ogl_fsurfs(slots(), 1, &blocks, &edges, &nb, &ne), -1);   // nothing stored yet
    EXPECT_EQ(blocks, nullptr);
    EXPECT_EQ(nb, 0);

    write(4, 2);
    // An edge whose parameter list is shorter than its point count.
    int row = -1;
    // Edge 5 is record 1 with 2 points. Its parameter list is swapped for one of a single value
    // under the same key, leaving the count of 2 untouched, so the two attributes contradict each
    // other.
    ASSERT_EQ(find_attribute_by_key(slots(), 5, kOglEdgeCurveTKey, &row), 0);
    ASSERT_EQ(delete_attribute(slots(), 5, row), 0);
    const double one[1] = {0.0};
    ASSERT_EQ(add_double_arr_attribute_k_u(slots(), 5, kOglEdgeCurveTKey, "BREP_FACE_OGL_EDGE_CURVE_T", 1, one,
                                           ATTR_UNKNOWN), 0);
    // No free_ogl_fsurfs follows a failing read, so the read itself must release whatever it had
    // built by then.
    EXPECT_EQ(init_ogl_fsurfs(slots(), 1, &blocks, &edges, &nb, &ne), -1);
    EXPECT_NE(progress.written().find("holds 1 values, 2 expected"), std::string::npos);

    // A face edge list that names an edge record beyond the solid's edges.
    write(4, 2);
    // Entry 3 is the record index of the second edge, and only records 0 and 1 exist. Only the
    // face attributes are written again; those of the solid and the edges stay as write() left
    // them.
    edge_list_[3] = 7;
    facet_surface_block b{};
    b.ndom = 1;
    b.nedges = nedges_;
    b.edges = edge_list_;
    const int32_t face_ids[1] = {2};
    ASSERT_EQ(put_face_ogl_attributes(slots(), face_ids, &b, 1), 0);
    EXPECT_EQ(init_ogl_fsurfs(slots(), 1, &blocks, &edges, &nb, &ne), -1);
    EXPECT_NE(progress.written().find("edge record indices"), std::string::npos);

    // A header that counts more faces than the solid has.
    const int32_t edge_ids[2] = {4, 5};
    ASSERT_EQ(put_solid_ogl_attributes(slots(), 1, 3, 2, edge_ids), 0);
    EXPECT_EQ(init_ogl_fsurfs(slots(), 1, &blocks, &edges, &nb, &ne), -1);
    EXPECT_EQ(init_ogl_fsurfs(slots(), 2, &blocks, &edges, &nb, &ne), -1);   // not a solid
    run_options.errors = saved;
    progress.close();
}

}  // namespace
