// The topology of open solids with their holes closed by extra faces: which
// extra faces a solid's free edges give, that they are pierced out of the
// kernel body again, the tag list without them, and solids whose ids or
// counts are wrong, which must be refused with a message and nothing left in
// the kernel session.
#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "blockops/solid_blocks.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "parasolid/ps_geometry_test_support.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_osol_topology.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_test_support.h"
#include "support/brep_test_solids.h"
#include "support/open_solid_test_shapes.h"
#include "support/test_progress_file.h"

using ::testing::HasSubstr;

namespace {

class PsOsolTopologyTest : public PsBlockTest {
public:
    PsOsolTopologyTest() : PsBlockTest("ps_osol_topology_") {}
    void TearDown() override {
        if (work_.gco_data != nullptr) free_gco_block(&work_);
        PsBlockTest::TearDown();
    }

    // The solid copied into the working block, as the body builder does.
    void copy_to_work(int32_t solid) {
        ASSERT_EQ(copy_brep_block(block_.gco_data, block_.num_ents, solid, &work_), 0);
    }
    // The faces a kernel body has.
    static int body_faces(int body) { return pk_test::body_face_count(body); }
    // The faces of the working solid after the topology, and the face
    // objects added to it (the extra faces).
    std::vector<int32_t> work_faces() {
        const auto* brep = object<gco_brep>(work_, 0);
        return std::vector<int32_t>(brep->faceid, brep->faceid + brep->nfaces[0]);
    }
    // Runs the topology on solid, which must be refused with a message and
    // leave the session as it was: what it logged.
    std::string refused(int32_t solid) {
        copy_to_work(solid);
        const long before = pk_layer_live_entities();
        const size_t logged = log_.written().size();
        ps_osol_topology topology;
        EXPECT_EQ(osol_topology_with_extra_faces(&work_, 0, &topology), -1);
        EXPECT_EQ(pk_layer_live_entities(), before);
        return log_.written().substr(logged);
    }

    gco_block work_{nullptr, 0, 0, 0};
};

TEST_F(PsOsolTopologyTest, DiscGetsOneExtraFaceOnItsEdgeWhichIsPierced) {
    const TestSolid disc = append_test_disc(&block_, 5.0);
    copy_to_work(disc.solid);
    const int32_t before = work_.num_ents;
    ps_osol_topology topology;
    ASSERT_EQ(osol_topology_with_extra_faces(&work_, 0, &topology), 0);
    EXPECT_EQ(topology.extra_faces, 1);
    ASSERT_EQ(work_.num_ents, before + 1);
    const std::vector<int32_t> faces = work_faces();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[1], before);
    // The extra face: on the disc's plane, the other way round, one loop of
    // the disc's one edge.
    const gco_face* disc_face = object<gco_face>(work_, faces[0]);
    const gco_face* extra = object<gco_face>(work_, faces[1]);
    EXPECT_EQ(extra->surfid, disc_face->surfid);
    EXPECT_EQ(extra->dirn, -disc_face->dirn);
    ASSERT_EQ(extra->ndom, 1);
    ASSERT_EQ(extra->nedges[0], 1);
    EXPECT_EQ(extra->edgeptr[0], disc_face->edgeptr[0]);
    // Body, shell, face, loop, edge, vertex: the extra face and its loop are
    // gone from the list and from the body.
    EXPECT_EQ(topology.faces, 1);
    EXPECT_EQ(topology.loops, 1);
    EXPECT_EQ(topology.edges, 1);
    EXPECT_EQ(topology.vertices, 1);
    EXPECT_EQ(topology.tags.size(), 6u);
    EXPECT_EQ(topology.face_ids, std::vector<int32_t>{faces[0]});
    EXPECT_EQ(pk_test::class_of(topology.tags[0]), KI_class_body);
    EXPECT_EQ(pk_test::class_of(topology.tags[topology.first_face()]), KI_class_face);
    EXPECT_EQ(pk_test::class_of(topology.tags[topology.first_edge()]), KI_class_edge);
    EXPECT_EQ(pk_test::class_of(topology.tags[topology.first_vertex()]), KI_class_vertex);
    EXPECT_EQ(body_faces(topology.body_tag()), 1);
    EXPECT_EQ(pk_test::delent(topology.body_tag()), 0);
}

TEST_F(PsOsolTopologyTest, PlateWithTwoHolesGetsThreeExtraFaces) {
    const TestSolid plate = append_test_holed_plate(&block_);
    copy_to_work(plate.solid);
    ps_osol_topology topology;
    ASSERT_EQ(osol_topology_with_extra_faces(&work_, 0, &topology), 0);
    EXPECT_EQ(topology.extra_faces, 3);
    const std::vector<int32_t> faces = work_faces();
    ASSERT_EQ(faces.size(), 4u);
    // Each extra face closes one loop of four edges, the loop's own edges.
    const gco_face* own = object<gco_face>(work_, faces[0]);
    for (int k = 1; k < 4; ++k) {
        const gco_face* extra = object<gco_face>(work_, faces[static_cast<size_t>(k)]);
        ASSERT_EQ(extra->ndom, 1);
        ASSERT_EQ(extra->nedges[0], 4);
        std::vector<int32_t> edges(extra->edgeptr, extra->edgeptr + 4);
        std::vector<int32_t> loop(own->edgeptr + 4 * (k - 1), own->edgeptr + 4 * k);
        EXPECT_THAT(edges, ::testing::UnorderedElementsAreArray(loop)) << "extra face " << k;
    }
    EXPECT_EQ(topology.faces, 1);
    EXPECT_EQ(topology.loops, 3);
    EXPECT_EQ(topology.edges, 12);
    EXPECT_EQ(topology.vertices, 12);
    EXPECT_EQ(topology.tags.size(), static_cast<size_t>(1 + 1 + 1 + 3 + 12 + 12));
    EXPECT_EQ(body_faces(topology.body_tag()), 1);
    EXPECT_EQ(pk_test::delent(topology.body_tag()), 0);
}

TEST_F(PsOsolTopologyTest, BoxSkinGetsTopAndBottomExtraFaces) {
    const TestSolid skin = append_test_box_skin(&block_, 10.0);
    copy_to_work(skin.solid);
    ps_osol_topology topology;
    ASSERT_EQ(osol_topology_with_extra_faces(&work_, 0, &topology), 0);
    EXPECT_EQ(topology.extra_faces, 2);
    EXPECT_EQ(work_faces().size(), 6u);
    EXPECT_EQ(topology.faces, 4);
    EXPECT_EQ(topology.loops, 4);
    EXPECT_EQ(topology.edges, 12);
    EXPECT_EQ(topology.vertices, 8);
    EXPECT_EQ(topology.tags.size(), static_cast<size_t>(1 + 1 + 4 + 4 + 12 + 8));
    for (int k = 0; k < topology.faces; ++k)
        EXPECT_EQ(pk_test::class_of(topology.tags[static_cast<size_t>(topology.first_face() + k)]), KI_class_face);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(pk_test::class_of(topology.tags[static_cast<size_t>(topology.first_face() + 4 + k)]), KI_class_loop);
    EXPECT_EQ(body_faces(topology.body_tag()), 4);
    EXPECT_EQ(pk_test::delent(topology.body_tag()), 0);
}

TEST_F(PsOsolTopologyTest, FacesOfEitherDirectionCloseTheSameHoles) {
    // One side face written the other way: dirn -1, its loop reversed and
    // each use turned, which runs the same edges the same way round.
    const TestSolid skin = append_test_box_skin(&block_, 10.0);
    gco_face* side = object<gco_face>(block_, skin.faces[1]);
    const int n = side->nedges[0];
    std::vector<int32_t> edges(side->edgeptr, side->edgeptr + n), senses(side->direction, side->direction + n);
    for (int k = 0; k < n; ++k) {
        side->edgeptr[k] = edges[static_cast<size_t>(n - 1 - k)];
        side->direction[k] = -senses[static_cast<size_t>(n - 1 - k)];
    }
    side->dirn = -1;
    copy_to_work(skin.solid);
    ps_osol_topology topology;
    ASSERT_EQ(osol_topology_with_extra_faces(&work_, 0, &topology), 0) << log_.written();
    EXPECT_EQ(topology.extra_faces, 2);
    EXPECT_EQ(body_faces(topology.body_tag()), 4);
    EXPECT_EQ(pk_test::delent(topology.body_tag()), 0);
}

TEST_F(PsOsolTopologyTest, DiagnosticsTraceEveryEntityAndTheKernelLists) {
    run_options.tolm_diags = 1;
    const TestSolid disc = append_test_disc(&block_, 5.0);
    copy_to_work(disc.solid);
    ps_osol_topology topology;
    ASSERT_EQ(osol_topology_with_extra_faces(&work_, 0, &topology), 0);
    const std::string log = log_.written();
    // Body, shell, the disc and its extra face, their loops, the edge and
    // the vertex: eight entities before the piercing.
    EXPECT_THAT(log, HasSubstr("Initial topology count total"));
    EXPECT_THAT(log, HasSubstr("       types[0] = BODY\n"));
    EXPECT_THAT(log, HasSubstr("       types[1] = SHELL\n"));
    EXPECT_THAT(log, HasSubstr("       types[3] = FACE\n"));
    EXPECT_THAT(log, HasSubstr("       types[5] = LOOP\n"));
    EXPECT_THAT(log, HasSubstr("       types[6] = EDGE\n"));
    EXPECT_THAT(log, HasSubstr("       types[7] = VERTEX\n"));
    EXPECT_THAT(log, HasSubstr("shell [2] faces -       ic=1\n"));
    EXPECT_THAT(log, HasSubstr("    => 2 face ints (3 4 ) written to childs[ic=1],  Tag "));
    EXPECT_THAT(log, HasSubstr("    => 1 edge ints (7 ) written to childs[4],  Tag "));
    EXPECT_THAT(log, HasSubstr("    => 1 edge ints (-7 ) written to childs[5],  Tag "));
    EXPECT_THAT(log, HasSubstr("edge [  7] vertices -   8 8\n"));
    EXPECT_THAT(log, HasSubstr("    => writing 8 type tags 5006 5005 5004 5004 5003 5003 5002 5001\n"));
    EXPECT_THAT(log, HasSubstr("    => writing 8 id tags 1 2 3 4 5 6 7 8\n"));
    EXPECT_THAT(log, HasSubstr("    => writing 8 child tags "));
    EXPECT_EQ(pk_test::delent(topology.body_tag()), 0);
}

TEST_F(PsOsolTopologyTest, SolidWithoutFreeEdgesGetsNoExtraFaceAndTheFullTopology) {
    const TestSolid cube = append_test_cube(&block_, 2.0, GCO_OPEN_SOLID);
    copy_to_work(cube.solid);
    const int32_t before = work_.num_ents;
    ps_osol_topology topology;
    ASSERT_EQ(osol_topology_with_extra_faces(&work_, 0, &topology), 0);
    EXPECT_EQ(topology.extra_faces, 0);
    EXPECT_EQ(work_.num_ents, before);
    EXPECT_EQ(topology.tags.size(), static_cast<size_t>(1 + 1 + 6 + 6 + 12 + 8));
    EXPECT_EQ(body_faces(topology.body_tag()), 6);
    EXPECT_EQ(pk_test::delent(topology.body_tag()), 0);
}

TEST_F(PsOsolTopologyTest, VertexLoopVertexComesBeforeTheEdgeVertices) {
    const TestSolid disc = append_test_disc(&block_, 5.0);
    const double centre[3] = {0, 0, 0};
    const int32_t apex = append_test_entity(&block_, GCO_VERTEX, create_vertex(2300, centre, disc.solid, 0, nullptr));
    // The disc's face gets a second loop: the vertex at its centre.
    gco_face* old = object<gco_face>(block_, disc.faces[0]);
    gco_face* face = create_face(2100, disc.solid, old->surfid, 2, 2, old->dirn);
    face->nedges[0] = 1;
    face->nedges[1] = 1;
    face->edgeptr[0] = old->edgeptr[0];
    face->direction[0] = old->direction[0];
    face->edgeptr[1] = -apex;
    face->direction[1] = 1;
    free_face(&old);
    block_.gco_data[disc.faces[0]].entity = face;
    copy_to_work(disc.solid);
    ps_osol_topology topology;
    ASSERT_EQ(osol_topology_with_extra_faces(&work_, 0, &topology), 0);
    EXPECT_EQ(topology.extra_faces, 1);
    EXPECT_EQ(topology.loops, 2);
    ASSERT_EQ(topology.vertices, 2);
    // The copy renumbers the entities: the vertex loop's vertex is the
    // working solid's vertex at the centre.
    const gco_vertex* first = object<gco_vertex>(work_, topology.vertex_ids[0]);
    EXPECT_EQ(first->org[0], 0.0);
    EXPECT_EQ(first->org[1], 0.0);
    EXPECT_EQ(pk_test::class_of(topology.tags[static_cast<size_t>(topology.first_vertex())]), KI_class_vertex);
    EXPECT_EQ(body_faces(topology.body_tag()), 1);
    EXPECT_EQ(pk_test::delent(topology.body_tag()), 0);
}

TEST_F(PsOsolTopologyTest, ChainThatDoesNotCloseGivesNoExtraFace) {
    // A face whose loop runs a -> b -> c -> d: its free edges never come back
    // to a, so no extra face is made, and the kernel refuses the open loop.
    TestSolid plate = append_test_holed_plate(&block_);
    gco_face* face = object<gco_face>(block_, plate.faces[0]);
    const int32_t last = face->edgeptr[3];
    gco_edge* edge = object<gco_edge>(block_, last);
    const double p[3] = {-1, -1, 0};
    edge->vertid[1] = append_test_entity(&block_, GCO_VERTEX, create_vertex(2300, p, plate.solid, 1, &last));
    copy_to_work(plate.solid);
    const int32_t before = work_.num_ents;
    const long live = pk_layer_live_entities();
    ps_osol_topology topology;
    EXPECT_EQ(osol_topology_with_extra_faces(&work_, 0, &topology), -1);
    // The two holes close; the outer chain does not.
    EXPECT_EQ(work_.num_ents, before + 2);
    EXPECT_EQ(work_faces().size(), 3u);
    EXPECT_EQ(pk_layer_live_entities(), live);
}

TEST_F(PsOsolTopologyTest, OverCountedVerticesStopTheBuild) {
    // One edge from a to b alone in its loop: two vertices for one edge use.
    const TestSolid disc = append_test_disc(&block_, 5.0);
    gco_edge* edge = object<gco_edge>(block_, disc.edges[0]);
    const double p[3] = {-5, 0, 0};
    const int32_t other = append_test_entity(&block_, GCO_VERTEX, create_vertex(2300, p, disc.solid, 1, &disc.edges[0]));
    edge->vertid[1] = other;
    const std::string logged = refused(disc.solid);
    EXPECT_THAT(logged, HasSubstr("Error ERROR MALLOC verts 1 alloced 2 used"));
}

TEST_F(PsOsolTopologyTest, FaceIdOutsideTheBlockIsRefused) {
    const TestSolid skin = append_test_box_skin(&block_);
    copy_to_work(skin.solid);
    object<gco_brep>(work_, 0)->faceid[2] = work_.num_ents + 100;
    const long before = pk_layer_live_entities();
    ps_osol_topology topology;
    EXPECT_EQ(osol_topology_with_extra_faces(&work_, 0, &topology), -1);
    EXPECT_EQ(pk_layer_live_entities(), before);
    EXPECT_THAT(log_.written(), HasSubstr("is not a face with usable loops"));
}

TEST_F(PsOsolTopologyTest, EdgeIdThatIsNoEdgeIsRefused) {
    const TestSolid skin = append_test_box_skin(&block_);
    copy_to_work(skin.solid);
    const auto* brep = object<gco_brep>(work_, 0);
    gco_face* face = object<gco_face>(work_, brep->faceid[1]);
    face->edgeptr[2] = face->surfid;   // a live entity, but a surface
    const long before = pk_layer_live_entities();
    ps_osol_topology topology;
    EXPECT_EQ(osol_topology_with_extra_faces(&work_, 0, &topology), -1);
    EXPECT_EQ(pk_layer_live_entities(), before);
    EXPECT_THAT(log_.written(), HasSubstr("which is not an edge"));
}

TEST_F(PsOsolTopologyTest, FaceWithoutLoopIsRefused) {
    const TestSolid skin = append_test_box_skin(&block_);
    gco_face* old = object<gco_face>(block_, skin.faces[1]);
    gco_face* empty = create_face(2100, skin.solid, old->surfid, 0, 0, 1);
    free_face(&old);
    block_.gco_data[skin.faces[1]].entity = empty;
    const std::string logged = refused(skin.solid);
    EXPECT_THAT(logged, HasSubstr("has no loop"));
}

TEST_F(PsOsolTopologyTest, EdgeWhoseFaceCountIsWrongIsRefused) {
    const TestSolid skin = append_test_box_skin(&block_);
    // An upright edge, used by two faces, that says it has one.
    for (int32_t e : skin.edges) {
        gco_edge* edge = object<gco_edge>(block_, e);
        if (edge->nface == 2) {
            edge->nface = 1;
            break;
        }
    }
    const std::string logged = refused(skin.solid);
    EXPECT_THAT(logged, HasSubstr("has 1 faces but 2 uses"));
}

TEST_F(PsOsolTopologyTest, EdgeWithoutFreeUseThatSaysItHasTwoFacesIsRefused) {
    const TestSolid disc = append_test_disc(&block_);
    object<gco_edge>(block_, disc.edges[0])->nface = 2;
    object<gco_edge>(block_, disc.edges[0])->faceid[1] = disc.faces[0];
    const std::string logged = refused(disc.solid);
    EXPECT_THAT(logged, HasSubstr("has 2 faces but 1 uses"));
}

TEST_F(PsOsolTopologyTest, FreeEdgeNamingAnotherFaceIsRefused) {
    const TestSolid skin = append_test_box_skin(&block_);
    for (int32_t e : skin.edges) {
        gco_edge* edge = object<gco_edge>(block_, e);
        if (edge->nface == 1) {
            edge->faceid[0] = edge->faceid[0] == skin.faces[0] ? skin.faces[1] : skin.faces[0];
            break;
        }
    }
    const std::string logged = refused(skin.solid);
    EXPECT_THAT(logged, HasSubstr("names face"));
}

TEST_F(PsOsolTopologyTest, EdgeVertexThatIsNoVertexIsRefused) {
    const TestSolid skin = append_test_box_skin(&block_);
    copy_to_work(skin.solid);
    const auto* brep = object<gco_brep>(work_, 0);
    const gco_face* face = object<gco_face>(work_, brep->faceid[0]);
    object<gco_edge>(work_, face->edgeptr[0])->vertid[1] = -7;
    const long before = pk_layer_live_entities();
    ps_osol_topology topology;
    EXPECT_EQ(osol_topology_with_extra_faces(&work_, 0, &topology), -1);
    EXPECT_EQ(pk_layer_live_entities(), before);
    EXPECT_THAT(log_.written(), HasSubstr("vertex id -7 is not a vertex"));
}

TEST_F(PsOsolTopologyTest, PiercingFailureLeavesNoBody) {
    const TestSolid skin = append_test_box_skin(&block_);
    copy_to_work(skin.solid);
    const long before = pk_layer_live_entities();
    pk_layer_fail_call("PIERCE", KI_bad_value);
    ps_osol_topology topology;
    EXPECT_EQ(osol_topology_with_extra_faces(&work_, 0, &topology), -1);
    pk_layer_fail_call("PIERCE", 0);
    EXPECT_EQ(pk_layer_live_entities(), before);
    EXPECT_THAT(log_.written(), HasSubstr("in piercing face (tag"));
}

TEST_F(PsOsolTopologyTest, EntityThatIsNoOpenSolidIsRefused) {
    const TestSolid skin = append_test_box_skin(&block_);
    copy_to_work(skin.solid);
    ps_osol_topology topology;
    EXPECT_EQ(osol_topology_with_extra_faces(&work_, 1, &topology), -1);
    EXPECT_EQ(osol_topology_with_extra_faces(&work_, -3, &topology), -1);
    EXPECT_EQ(osol_topology_with_extra_faces(&work_, work_.num_ents + 5, &topology), -1);
    EXPECT_EQ(osol_topology_with_extra_faces(nullptr, 0, &topology), -1);
}

}  // namespace
