// Kernel bodies on JT parts: a B-rep solid becomes one solid body on its part
// and its record says so; a solid the builder refuses goes to the open-solid
// route, and when that can make nothing of it either, the record, the run's
// error count and the part show the solid missing; merging, the debug
// listing, the face and edge part map, and the open solid, surface and
// primitive routes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "jt/block_passes.h"
#include "jt/geometry_writers.h"
#include "jt/he_id_part_map.h"
#include "jt/jt_output_test_support.h"
#include "parasolid/ps_attributes.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_tokens.h"
#include "postread/xt_brep_results.h"
#include "support/brep_test_solids.h"

namespace {

// A fresh kernel session and empty solid records per test, and a part to
// attach bodies to.
class XtBodyWriters : public JtShapeTest {
protected:
    void SetUp() override {
        JtShapeTest::SetUp();
        ASSERT_EQ(pk_layer_reset(), KI_no_errors);
        ps_attribute_defs() = PsAttributeDefs{};   // the definitions of the session before are gone
        reset_xt_brep_results();
        block_ = make_test_block();
        part_ = JtkEntityFactory::createPart("solids");
    }
    void TearDown() override {
        free_gco_block(&block_);
        solid_he_id_table.clear();
        reset_xt_brep_results();
        unsetenv("KWL_DEBUG");
        pk_layer_reset();
        ps_attribute_defs() = PsAttributeDefs{};
        JtShapeTest::TearDown();
    }

    // The number of the body's faces and edges as the kernel gives them.
    static void count_topology(int body, int* faces, int* edges) {
        PK_FACE_t* f = nullptr;
        PK_EDGE_t* e = nullptr;
        ASSERT_EQ(PK_BODY_ask_faces(body, faces, &f), 0);
        ASSERT_EQ(PK_BODY_ask_edges(body, edges, &e), 0);
        PK_MEMORY_free(f);
        PK_MEMORY_free(e);
    }
    static size_t count_of(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    gco_block block_{};
    JtkPart* part_ = nullptr;
};

// Two cubes on one part: each becomes one solid body of 6 faces and 12 edges,
// the second attached after the first; both records succeed with their ids
// and the run's error count stays 0.
TEST_F(XtBodyWriters, SolidsBecomeSolidBodiesAttachedInOrder) {
    const TestSolid first = append_test_cube(&block_, 50.0);
    const TestSolid second = append_test_cube(&block_, 3.0);
    EXPECT_EQ(put_brep_xt(&block_, first.solid, part_, 4), 0);
    EXPECT_EQ(put_brep_xt(&block_, second.solid, part_, 4), 0);
    ASSERT_EQ(part_->numXTBodies(), 2) << written();
    for (int i = 0; i < 2; ++i) {
        PK_BODY_type_t type = 0;
        ASSERT_EQ(PK_BODY_ask_type(part_->getXTBody(i), &type), 0);
        EXPECT_EQ(type, KI_body_solid);
        int faces = 0, edges = 0;
        count_topology(part_->getXTBody(i), &faces, &edges);
        EXPECT_EQ(faces, 6);
        EXPECT_EQ(edges, 12);
    }
    EXPECT_NE(part_->getXTBody(0), part_->getXTBody(1));
    const std::vector<bsolid_result>& records = xt_bsolid_results();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].success, 1);
    EXPECT_EQ(records[0].gco_id, first.solid);
    EXPECT_EQ(records[0].he_id, block_.gco_data[first.solid].he_id);
    EXPECT_EQ(records[1].success, 1);
    EXPECT_EQ(records[1].gco_id, second.solid);
    EXPECT_EQ(error_counter, 0);
    EXPECT_EQ(written().find("not written"), std::string::npos) << written();
}

// A solid whose faces have no surfaces: the builder refuses it, the
// open-solid route cannot separate its faces and says so, nothing is
// attached, the record stays failed with the solid's six faces failed, and
// the run's error count says the output lacks it. The solid after it is
// still written.
TEST_F(XtBodyWriters, RefusedSolidGoesToTheFallbackAndTheRestIsWritten) {
    const TestSolid bad = append_test_cube(&block_, 10.0);
    for (int32_t face : bad.faces) static_cast<gco_face*>(block_.gco_data[face].entity)->surfid = 0;
    const TestSolid good = append_test_cube(&block_, 10.0);
    EXPECT_EQ(put_brep_xt(&block_, bad.solid, part_, 1), -1);
    EXPECT_EQ(part_->numXTBodies(), 0);
    EXPECT_EQ(error_counter, 1);
    const std::string log = written();
    EXPECT_NE(log.find("Error in separation of brep solid faces for Parasolid"), std::string::npos) << log;
    EXPECT_EQ(put_brep_xt(&block_, good.solid, part_, 1), 0);
    EXPECT_EQ(part_->numXTBodies(), 1);
    const std::vector<bsolid_result>& records = xt_bsolid_results();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].success, 0);
    EXPECT_EQ(records[0].good_faces, 0);
    EXPECT_EQ(records[0].failed_faces, 6);
    EXPECT_EQ(records[1].success, 1);
    EXPECT_EQ(error_counter, 1);   // an error before the good solid is not forgiven by it
}

// Errors raised while a solid is made are forgiven when it becomes a solid
// body and the run had none before it.
TEST_F(XtBodyWriters, ErrorsOfASolidThatIsWrittenAreForgivenOnACleanRun) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    error_counter = 0;
    EXPECT_EQ(put_brep_xt(&block_, cube.solid, part_, 1), 0);
    EXPECT_EQ(error_counter, 0);
    ASSERT_EQ(xt_bsolid_results().size(), 1u);
    EXPECT_EQ(xt_bsolid_results()[0].success, 1);
}

// Entities that are not B-rep solids of the block are reported, not read.
TEST_F(XtBodyWriters, WhatIsNotASolidOfTheBlockIsReported) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    for (int id : {-1, block_.num_ents, block_.num_ents + 1000, cube.faces[0]}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(put_brep_xt(&block_, id, part_, 1), -1);
        EXPECT_NE(written().find("Brep GCO Id " + std::to_string(id) + " not written"), std::string::npos);
    }
    EXPECT_EQ(put_brep_xt(nullptr, 0, part_, 1), -1);
    EXPECT_EQ(put_brep_xt(&block_, cube.solid, nullptr, 1), -1);
    EXPECT_EQ(part_->numXTBodies(), 0);
    EXPECT_TRUE(xt_bsolid_results().empty());
}

// With KWL_DEBUG the body is listed: its face and edge counts and one line
// per edge; it is attached all the same.
TEST_F(XtBodyWriters, DebugListingNamesEveryEdgeOfTheBody) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    setenv("KWL_DEBUG", "1", 1);
    EXPECT_EQ(put_brep_xt(&block_, cube.solid, part_, 1), 0);
    ASSERT_EQ(part_->numXTBodies(), 1);
    const std::string log = written();
    EXPECT_NE(log.find("There are 6 faces in the body \n"), std::string::npos) << log;
    EXPECT_NE(log.find("There are 12 edges in the body \n"), std::string::npos) << log;
    EXPECT_EQ(count_of(log, "EDGE "), 12u) << log;
    EXPECT_NE(log.find("EDGE 11 ID "), std::string::npos) << log;
}

// MERGEN's codes: nothing to merge (48) is passed over in silence, any other
// failure is named with the code and the tag.
TEST_F(XtBodyWriters, MergeReportsItsCodeUnlessNothingWasMerged) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    run_options.mergen = 0;
    ASSERT_EQ(put_brep_xt(&block_, cube.solid, part_, 1), 0);
    EXPECT_EQ(written().find("MERGEN"), std::string::npos) << written();
    ASSERT_EQ(part_->numXTBodies(), 1);
    EXPECT_EQ(merge_body_entities(part_->getXTBody(0)), KI_nothing_merged);
    EXPECT_EQ(written().find("MERGEN"), std::string::npos) << written();
    const int dead = 999999;
    EXPECT_EQ(merge_body_entities(dead), KI_bad_tag);
    EXPECT_NE(written().find("INFO : Return code " + std::to_string(KI_bad_tag) + " from MERGEN call for BODY tag " +
                             std::to_string(dead) + " \n"),
              std::string::npos)
        << written();
}

// The part map of a solid's faces and edges: every he_id of the solid's row,
// its split copies included, maps to the part; a solid without a row, an
// entity that is not a solid and a run without a table map nothing;
// disable_part_mapping_table does not stop it.
TEST_F(XtBodyWriters, FacesAndEdgesOfTheSolidMapToThePart) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    const TestSolid other = append_test_cube(&block_, 10.0);
    const int32_t he_id = block_.gco_data[cube.solid].he_id;
    solid_he_id_table = {
        {cube.solid, he_id, {{cube.faces[0], 9001, 0, {9101, 9102}}, {cube.faces[1], 9002, 0, {}}},
         {{cube.edges[0], 9003, 0, {9103}}}},
        {-1, -1, {}, {}},
        {other.solid, block_.gco_data[other.solid].he_id, {{other.faces[0], 9501, 0, {}}}, {}},   // past the end
    };
    run_options.disable_part_mapping_table = 1;
    EXPECT_EQ(map_solid_faces_edges_to_part(&block_, cube.solid, 77), 0);
    for (int32_t mapped : {9001, 9101, 9102, 9002, 9003, 9103}) {
        int32_t part = -1;
        EXPECT_EQ(he_id_part_map.lookup(mapped, &part), 1) << mapped;
        EXPECT_EQ(part, 77) << mapped;
    }
    EXPECT_EQ(map_solid_faces_edges_to_part(&block_, other.solid, 78), 0);
    EXPECT_EQ(map_solid_faces_edges_to_part(&block_, cube.faces[2], 78), 0);
    EXPECT_EQ(map_solid_faces_edges_to_part(&block_, block_.num_ents + 5, 78), 0);
    int32_t part = -1;
    EXPECT_EQ(he_id_part_map.lookup(9501, &part), 0);
}

// An open solid (the six faces of a cube) is made face by face and sewn
// into one solid body on the part, its faces counted successful. A plane
// surface makes no sheet body: it is counted as failed, and the surface
// route logs nothing of its own. The primitive route fails on an entity
// that is no primitive and attaches nothing.
TEST_F(XtBodyWriters, OpenSolidIsSewnAndPlaneAndNonPrimitiveAttachNothing) {
    const TestSolid open = append_test_cube(&block_, 10.0, GCO_OPEN_SOLID);
    EXPECT_EQ(put_open_solid_xt(&block_, open.solid, part_), 0) << written();
    EXPECT_EQ(written().find("not written"), std::string::npos) << written();
    ASSERT_EQ(part_->numXTBodies(), 1);
    PK_BODY_type_t type = 0;
    EXPECT_EQ(PK_BODY_ask_type(part_->getXTBody(0), &type), 0);
    EXPECT_EQ(type, KI_body_solid);
    EXPECT_EQ(xt_open_solid_results().processed, 1);
    EXPECT_EQ(xt_open_solid_results().good_faces, 6);
    EXPECT_EQ(xt_open_solid_results().failed_faces, 0);

    const int32_t surface = open.surfaces[0];
    EXPECT_EQ(put_surface_xt(&block_, surface, part_), -1);
    EXPECT_NE(written().find("Processing Surface " + std::to_string(surface) + "\n"), std::string::npos);
    EXPECT_EQ(written().find("Surface GCO Id " + std::to_string(surface) + " not written"), std::string::npos);
    EXPECT_EQ(xt_open_solid_results().processed, 2);
    EXPECT_EQ(xt_open_solid_results().failed_faces, 1);
    EXPECT_EQ(xt_open_solid_results().good_faces, 6);

    EXPECT_NE(put_psol_xt(&block_, open.solid, part_), 0);
    EXPECT_NE(written().find("ERROR: Failed to create primitive solid " + std::to_string(open.solid)),
              std::string::npos);
    EXPECT_EQ(part_->numXTBodies(), 1);
    EXPECT_TRUE(xt_bsolid_results().empty());
}

}  // namespace
