// A GCO B-rep solid built as one kernel body: a cube, a primitive box,
// cylinder and sphere become sound solids of positive, exact volume; the
// mass properties, tag map and timing lines; faces without edges leave the
// solid before its topology is made; a face on part of a closed psurface has
// its surface trimmed first; the check path; and bad solids that
// fail with their messages, without a body, leaving the kernel's interface
// parameters as they were.
#include "parasolid/brep_to_ps_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "base/program_code.h"
#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_test_support.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_builders.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/psurface_fix_solids.h"
#include "support/test_progress_file.h"
#include "support/test_constants.h"

namespace {


// A fresh kernel session, default run options with the info and debug
// levels on, a progress file of the test's own and no timing file.
class BrepToPsBody : public PkTest {
protected:
    void SetUp() override {
        PkTest::SetUp();
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.screenprint = 0;
        ps_output_state() = body_builder_output{};
        // The definitions of the session before are gone with it.
        ps_attribute_defs() = PsAttributeDefs{};
        ASSERT_TRUE(progress_.open("ps_body_"));
        block_ = make_test_block(64);
    }
    void TearDown() override {
        free_gco_block(&block_);
        if (ps_output_state().timing_file != nullptr) std::fclose(ps_output_state().timing_file);
        ps_output_state() = body_builder_output{};
        progress_.close();
        reset_run_options(run_options);
        PkTest::TearDown();
    }

    bool logged(const std::string& text) const { return progress_.written().find(text) != std::string::npos; }
    template <class T>
    T* object(int32_t id) {
        return static_cast<T*>(block_.gco_data[id].entity);
    }
    // Builds the body of solid id of the block; the status.
    int build(int32_t id) { return brep_to_ps_body(&block_, id, &body_); }

    gco_block block_{};
    int body_ = -1;
    TestProgressFile progress_;
};

// What the kernel says of a body.
struct BodyFacts {
    int faces = -1, edges = -1, vertices = -1, faults = -1;
    double area = 0, volume = 0;
};

BodyFacts facts_of(int body) {
    BodyFacts facts;
    int* faces = nullptr;
    int* edges = nullptr;
    if (PK_BODY_ask_faces(body, &facts.faces, &faces) == 0) PK_MEMORY_free(faces);
    if (PK_BODY_ask_edges(body, &facts.edges, &edges) == 0) PK_MEMORY_free(edges);
    int list = 0, ifail = 0;
    const int vertex = 5001;
    IDCOEN(&body, &vertex, &list, &facts.vertices, &ifail);
    if (ifail == 0) DELENT(&list, &ifail);

    facts.faults = pk_test::check_faults(body);
    pk_test::mass_amounts(body, 0.95, &facts.area, &facts.volume);
    return facts;
}

// Interface parameter token's value.
int parameter(int token) {
    int value = -1, ifail = 0;
    double second = 0;
    OUINTP(&token, &value, &second, &ifail);
    return ifail == 0 ? value : -99;
}

// Moves corner vertex k of the cube by delta along axis, the ends of its
// three edges' straight curves with it: the corner stays where its edges meet
// (so the vertex fixes before the kernel leave it there), off the planes of
// its faces.
void move_cube_corner(gco_block* block, const TestSolid& cube, int k, int axis, double delta) {
    const int32_t corner = cube.vertices[static_cast<size_t>(k)];
    static_cast<gco_vertex*>(block->gco_data[corner].entity)->org[axis] += delta;
    for (int32_t e : cube.edges) {
        const auto* edge = static_cast<const gco_edge*>(block->gco_data[e].entity);
        auto* line = static_cast<gco_string*>(block->gco_data[edge->curvid].entity);
        for (int end = 0; end < 2; ++end)
            if (edge->vertid[end] == corner) line->sections[0].points[3 * end + axis] += delta;
    }
}

TEST_F(BrepToPsBody, ACubeBecomesASoundSolidOfSixFacesTwelveEdgesAndEightVertices) {
    const TestSolid cube = append_test_cube(&block_, 50.0);
    ASSERT_EQ(build(cube.solid), 0);
    ASSERT_GT(body_, 0);
    const BodyFacts f = facts_of(body_);
    EXPECT_EQ(f.faces, 6);
    EXPECT_EQ(f.edges, 12);
    EXPECT_EQ(f.vertices, 8);
    EXPECT_EQ(f.faults, 0);
    EXPECT_NEAR(f.volume, 1.25e-4, 1e-12);
    EXPECT_NEAR(f.area, 0.015, 1e-10);
}

// Primitive solids through their B-rep converters: the sense given to faces
// must leave every body with its material inside (positive volume). The
// converters put the round faces on surfaces of revolution; with as_quadric
// those become the GCO cylinder or sphere of the same axis and radius, whose
// normal points into the axis, the other way from the kernel's.
//
// The half-round faces (each circle is split at pi) do not all come out of
// the kernel's completion sound: the check finds faults on the sphere's
// halves at its poles, though their volume is exact. The volume alone does
// not show a face attached against its loops (the check does: the
// cylinder's halves on surfaces of revolution were unsound so). sound and
// exact say what holds.
struct PrimitiveCase {
    const char* name;
    int subtype;
    double length, inner, outer;   // axis length, the record's two values (mm)
    double volume;                 // exact, mm^3
    bool as_quadric;
    bool sound;                    // the body check finds no fault
    bool exact;                    // the volume is the exact one
};

const double kAxisStart[3] = {30, -20, 15};
const double kAxis[3] = {0.48, -0.6, 0.64};
const double kReference[3] = {0.8, 0.6, 0.0};   // perpendicular to kAxis

// Puts a cylinder or sphere (type 31 or 33) on the axis in place of every
// surface of revolution of the block.
void revolutions_to_quadrics(gco_data* slots, int32_t count, const PrimitiveCase& c) {
    for (int32_t id = 0; id < count; ++id) {
        if (slot_entity_type(slots, id) != GCO_SREVOLUTION) continue;
        free_gco_entity(slots, id);
        if (c.subtype == PSOL_SPHERE) {
            slots[id].entity = create_sphere(3200, c.outer, kAxisStart, kReference, kAxis);
            slots[id].header->entity_type = GCO_SPHERE;
        } else {
            slots[id].entity = create_cylinder(3000, c.outer, kAxisStart, kReference, kAxis);
            slots[id].header->entity_type = GCO_CYLINDER;
        }
    }
}

class PrimitiveBodies : public BrepToPsBody, public ::testing::WithParamInterface<PrimitiveCase> {};

TEST_P(PrimitiveBodies, HaveTheirExactPositiveVolume) {
    const PrimitiveCase& c = GetParam();
    gco_data* slots = nullptr;
    int32_t count = 0;
    if (c.subtype == PSOL_BOX) {
        feature_info* info = create_feature_info(0);
        const double o[3] = {20, -10, 5}, x[3] = {0.6, 0.8, 0}, y[3] = {-0.8, 0.6, 0}, z[3] = {0, 0, 1};
        const double l[3] = {c.length, c.inner, c.outer};
        const char* texts[3] = {"1", "1", "1"};
        ppipd* record = create_ppipd(2600, info, o, x, y, z, l, texts, 0.0, "0.0");
        free_feature_info(&info);
        psol* solid = create_psol(2600, PSOL_BOX);
        solid->prim.record = record;
        const int32_t id = append_test_entity(&block_, GCO_PSOL, solid, 'n');
        ASSERT_EQ(ppipd_to_brep_block(block_.gco_data[id], &slots, &count), 0);
    } else {
        feature_info* info = create_feature_info(0);
        const double* p1 = kAxisStart;
        const double* d = kAxis;
        const double p2[3] = {p1[0] + c.length * d[0], p1[1] + c.length * d[1], p1[2] + c.length * d[2]};
        prot* record = create_prot(2600, info, p1, p2, c.inner, "v1", c.outer, "v2", 1.0, "v3");
        free_feature_info(&info);
        psol* solid = create_psol(2600, c.subtype);
        solid->prim.record = record;
        const int32_t id = append_test_entity(&block_, GCO_PSOL, solid, 'n');
        const int made = c.subtype == PSOL_SPHERE ? sphere_to_brep(block_.gco_data[id], &slots, &count)
                                                  : cylinder_to_brep(block_.gco_data[id], &slots, &count);
        ASSERT_EQ(made, 0);
        if (c.as_quadric) revolutions_to_quadrics(slots, count, c);
    }
    gco_block brep{slots, count, count, 0xffffffffu};
    const int status = brep_to_ps_body(&brep, 0, &body_);
    free_brep_entity_block(&slots, count);
    ASSERT_EQ(status, 0) << progress_.written();
    ASSERT_GT(body_, 0);
    const BodyFacts f = facts_of(body_);
    EXPECT_GT(f.volume, 0);
    if (c.sound) {
        EXPECT_EQ(f.faults, 0);
    }
    if (c.exact) {
        EXPECT_NEAR(f.volume * 1e9, c.volume, 1e-3 * c.volume);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrimitiveBodies,
    ::testing::Values(
        PrimitiveCase{"Box", PSOL_BOX, 10, 20, 30, 6000, false, true, true},
        PrimitiveCase{"Cylinder", PSOL_CYLINDER, 40, 0, 15, kPi * 15 * 15 * 40, false, true, true},
        PrimitiveCase{"Sphere", PSOL_SPHERE, 10, 0, 15, 4.0 / 3.0 * kPi * 15 * 15 * 15, false, false, true},
        PrimitiveCase{"QuadricCylinder", PSOL_CYLINDER, 40, 0, 15, kPi * 15 * 15 * 40, true, true, true},
        PrimitiveCase{"QuadricSphere", PSOL_SPHERE, 10, 0, 15, 4.0 / 3.0 * kPi * 15 * 15 * 15, true, false, true}),
    [](const ::testing::TestParamInfo<PrimitiveCase>& info) { return std::string(info.param.name); });

TEST_F(BrepToPsBody, MassPropertiesAreLoggedInMetresOrForASmallBodyInMillimetres) {
    run_options.mprops = 1;
    const TestSolid large = append_test_cube(&block_, 50.0);
    ASSERT_EQ(build(large.solid), 0);
    EXPECT_TRUE(logged("Body mass properties surface area 0.0150000000 m**2 volume 0.0001250000 m**3"))
        << progress_.written();
    const TestSolid small = append_test_cube(&block_, 3.0);
    ASSERT_EQ(build(small.solid), 0);
    EXPECT_TRUE(logged("Body mass properties surface area 54.0000000000 mm**2 volume 27.0000000000 mm**3"))
        << progress_.written();
}

TEST_F(BrepToPsBody, TagMapLinesNameEveryEdgeVertexAndTheBody) {
    run_options.gco_tag_map = 1;
    const TestSolid cube = append_test_cube(&block_, 10.0);
    ASSERT_EQ(build(cube.solid), 0);
    const std::string log = progress_.written();
    auto count = [&](const std::string& text) {
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("GCO_TAG_MAP : [Edge  ] GCO Id ["), 12);
    EXPECT_EQ(count("GCO_TAG_MAP : [Vert  ] GCO Id ["), 8);
    char body_line[128];
    std::snprintf(body_line, sizeof body_line, "GCO_TAG_MAP [solid body] : GCO Id [%d] HeId [%d] PS Tag [%d]",
                  cube.solid, block_.gco_data[cube.solid].he_id, body_);
    EXPECT_EQ(count(body_line), 1) << log;
}

// The tag map line of one entity and the error line of a failed write.
TEST_F(BrepToPsBody, TagMapLineShowsAMissingTagAndAnErrorNamesTheEntity) {
    run_options.gco_tag_map = 1;
    log_gco_tag_map(7, 812, 0, 0, "plane");
    log_gco_tag_map(9, 813, 44, 3, "arc");
    EXPECT_TRUE(logged("GCO_TAG_MAP [plane] : GCO Id [7] HeId [812] PS Tag [??]"));
    EXPECT_TRUE(logged("GCO_TAG_MAP [arc] : GCO Id [9] HeId [813] PS Tag [44]"));
    EXPECT_TRUE(logged("Error in Parasolids write on gco id 9"));
    EXPECT_TRUE(logged("type arc"));
}

// The fields of each line of the timing file.
std::vector<std::vector<std::string>> timing_lines(FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::vector<std::vector<std::string>> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        std::vector<std::string> fields(1);
        for (const char* p = buffer; *p != '\0' && *p != '\n'; ++p) {
            if (*p == ',')
                fields.emplace_back();
            else
                fields.back() += *p;
        }
        lines.push_back(fields);
    }
    return lines;
}

TEST_F(BrepToPsBody, TimingLineHoldsTwelveFieldsOrThoseReachedBeforeATopologyFailure) {
    ps_output_state().timing_file = std::tmpfile();
    ASSERT_NE(ps_output_state().timing_file, nullptr);
    const TestSolid good = append_test_cube(&block_, 10.0);
    const TestSolid bad = append_test_cube(&block_, 10.0);
    // One loop that no longer chains: the kernel refuses the topology.
    object<gco_face>(bad.faces[0])->direction[0] *= -1;
    ASSERT_EQ(build(good.solid), 0);
    body_ = -1;
    ASSERT_EQ(build(bad.solid), -1);
    EXPECT_EQ(body_, -1);

    const auto lines = timing_lines(ps_output_state().timing_file);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 12u);
    EXPECT_EQ(lines[0][0], std::to_string(good.solid));
    // id, copy, prepare, tolerant model 1, overall.
    ASSERT_EQ(lines[1].size(), 5u);
    EXPECT_EQ(lines[1][0], std::to_string(bad.solid));
    for (const auto& line : lines)
        for (const auto& field : line) EXPECT_NE(field.find_first_not_of("0123456789"), 0u) << field;
}

// A cube with a seventh face, in the middle of its shell, whose one loop is
// a vertex loop: the face goes before the topology is made, and every other
// face still gets its own surface (a wrong pairing would leave the body
// unsound).
TEST_F(BrepToPsBody, AFaceWithoutAnEdgeIsRemovedAndTheOthersKeepTheirSurfaces) {
    const TestSolid cube = append_test_cube(&block_, 20.0);
    const int32_t plane = append_test_entity(&block_, GCO_PLANE, create_plane(0));
    gco_face* extra = create_face(2100, static_cast<int>(cube.solid), static_cast<int>(plane), 1, 1, 1);
    extra->nedges[0] = 1;
    extra->edgeptr[0] = -cube.vertices[0];
    const int32_t extra_id = append_test_entity(&block_, GCO_FACE, extra);
    std::vector<int32_t> faces = cube.faces;
    faces.insert(faces.begin() + 3, extra_id);
    const int32_t counts[1] = {7};
    gco_brep* solid = create_bsolid(2400, 0, 1, counts, faces.data());
    gco_brep* old = object<gco_brep>(cube.solid);
    free_bsolid(&old);
    block_.gco_data[cube.solid].entity = solid;

    ASSERT_EQ(build(cube.solid), 0) << progress_.written();
    const BodyFacts f = facts_of(body_);
    EXPECT_EQ(f.faces, 6);
    EXPECT_EQ(f.faults, 0);
    EXPECT_NEAR(f.volume, 8e-6, 1e-12);
    // The caller's solid keeps its seven faces.
    EXPECT_EQ(object<gco_brep>(cube.solid)->nfaces[0], 7);
}

// Half a cylinder of radius 20 and height 30 (mm): its round face covers
// half the period of a closed psurface, whose surface is trimmed to that
// half before the face becomes a kernel face; the body is sound and holds
// half the cylinder's volume.
TEST_F(BrepToPsBody, AHalfRoundFaceOnAClosedPsurfaceHasItsSurfaceTrimmed) {
    run_options.no_brep_prep = 1;   // the preparation would split and trim the face itself
    const double r = 20.0, h = 30.0, pi = std::acos(-1.0);
    const int32_t side = append_psurface_cylinder_side(&block_, r, h);
    block_.gco_data[side].he_id = 321;
    const int32_t wall = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});     // normal -y
    const int32_t bottom = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, -1, 0});  // normal -z
    const int32_t top = append_gap_plane(&block_, {0, 0, h}, {1, 0, 0}, {0, 1, 0});      // normal +z
    const std::vector<GapPoint> p = {{r, 0, 0}, {-r, 0, 0}, {r, 0, h}, {-r, 0, h}};
    const std::vector<GapEdge> edges = {
        {append_gap_line(&block_, p[0], p[2]), 0, 2},                                  // 1 seam
        {append_gap_line(&block_, p[1], p[3]), 1, 3},                                  // 2 back
        {append_gap_arc(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, r, 0, pi), 0, 1},   // 3 bottom arc
        {append_gap_arc(&block_, {0, 0, h}, {1, 0, 0}, {0, 1, 0}, r, 0, pi), 2, 3},   // 4 top arc
        {append_gap_line(&block_, p[1], p[0]), 1, 0},                                  // 5 bottom line
        {append_gap_line(&block_, p[2], p[3]), 2, 3}};                                 // 6 top line
    const TestSolid half = append_gap_solid(
        &block_, p, edges, {{side, {3, 2, -4, -1}}, {wall, {1, 6, -2, 5}}, {bottom, {-5, -3}}, {top, {4, -6}}}, 26);
    const char* label = entity_id_label;
    entity_id_label = "CATIA id";
    const int status = build(half.solid);
    entity_id_label = label;
    ASSERT_EQ(status, 0) << progress_.written();
    ASSERT_GT(body_, 0);
    EXPECT_TRUE(logged("Surface CATIA id 321 has been trimmed to avoid continuity problems\n")) << progress_.written();
    const BodyFacts f = facts_of(body_);
    EXPECT_EQ(f.faces, 4);
    EXPECT_EQ(f.faults, 0);
    EXPECT_NEAR(f.volume, pi * r * r * h / 2 * 1e-9, 1e-11);
}

TEST_F(BrepToPsBody, CheckModeChecksTheBodyAndRefusesOneWithFaults) {
    run_options.nocheck = 0;
    const TestSolid sound = append_test_cube(&block_, 10.0);
    ASSERT_EQ(build(sound.solid), 0) << progress_.written();
    EXPECT_FALSE(logged("CHCKEN gives"));

    // A corner 0.5 mm off the planes of its three faces, its edges with it:
    // attached without complaint, then found by the check; without repairs
    // or tolerant modelling its faults are not harmless ones, and the
    // analysis keeps no such body. (A corner moved off its edges' ends alone
    // is put back where they meet before the kernel sees it.)
    run_options.repair_bodies = 0;
    run_options.pstolmodel = 0;
    const TestSolid off = append_test_cube(&block_, 10.0);
    move_cube_corner(&block_, off, 7, 2, 0.5);
    body_ = -1;
    EXPECT_EQ(build(off.solid), -1);
    EXPECT_TRUE(logged("CHCKEN gives ")) << progress_.written();
    EXPECT_TRUE(logged(" errors - MENDEN returns 0"));
    EXPECT_TRUE(logged("Solid mend unsuccessful"));

    // Without the check the same solid is taken as it is.
    run_options.nocheck = 1;
    const TestSolid again = append_test_cube(&block_, 10.0);
    move_cube_corner(&block_, again, 7, 2, 0.5);
    EXPECT_EQ(build(again.solid), 0);
}

// Bad solids: each fails with its message, makes no body, and leaves the
// interface parameters of nocheck mode as they were.
struct BadSolid {
    const char* name;
    void (*spoil)(gco_block* block, const TestSolid& cube);
    const char* message;
};

const BadSolid kBadSolids[] = {
    {"FaceWithoutSurface",
     [](gco_block* b, const TestSolid& c) { static_cast<gco_face*>(b->gco_data[c.faces[2]].entity)->surfid = -1; },
     "Failed to copy brep to block"},
    {"FaceOnAPoint",
     [](gco_block* b, const TestSolid& c) { static_cast<gco_face*>(b->gco_data[c.faces[2]].entity)->surfid = 0; },
     "Failed to copy brep to block"},
    {"FaceOnAnEdge",
     [](gco_block* b, const TestSolid& c) {
         static_cast<gco_face*>(b->gco_data[c.faces[2]].entity)->surfid = c.edges[0];
     },
     "Error in creation of surface id"},
    {"EdgeWithoutCurve",
     [](gco_block* b, const TestSolid& c) { static_cast<gco_edge*>(b->gco_data[c.edges[5]].entity)->curvid = 0; },
     "Failed to copy brep to block"},
    {"EdgeOnAVertex",
     [](gco_block* b, const TestSolid& c) {
         static_cast<gco_edge*>(b->gco_data[c.edges[5]].entity)->curvid = c.vertices[0];
     },
     "Error in creation of curve id"},
    {"NaNVertex",
     [](gco_block* b, const TestSolid& c) {
         static_cast<gco_vertex*>(b->gco_data[c.vertices[3]].entity)->org[1] = std::numeric_limits<double>::quiet_NaN();
     },
     "Error in creation of vertex point id"},
    {"CornerSixHundredMetresOut",
     [](gco_block* b, const TestSolid& c) { move_cube_corner(b, c, 3, 0, 600000.0 - 10.0); },
     "Error in creation of curve id"},
    {"FaceWithoutLoops", [](gco_block* b, const TestSolid& c) {
         static_cast<gco_face*>(b->gco_data[c.faces[4]].entity)->ndom = 0;
     },
     "has been encountered when creating the topology of the body"},
    {"LoopThatDoesNotChain",
     [](gco_block* b, const TestSolid& c) {
         static_cast<gco_face*>(b->gco_data[c.faces[1]].entity)->direction[2] *= -1;
     },
     "has been encountered when creating the topology of the body"},
    {"SolidThatIsAFace", [](gco_block*, const TestSolid&) {}, "is not a B-rep solid"},
};

class BadSolids : public BrepToPsBody, public ::testing::WithParamInterface<BadSolid> {};

TEST_P(BadSolids, FailWithTheirMessageAndNoBody) {
    const BadSolid& c = GetParam();
    const TestSolid cube = append_test_cube(&block_, 10.0);
    c.spoil(&block_, cube);
    const int32_t id = std::string(c.name) == "SolidThatIsAFace" ? cube.faces[0] : cube.solid;
    const int relax = parameter(12), check = parameter(10);
    EXPECT_EQ(build(id), -1) << progress_.written();
    EXPECT_EQ(body_, -1);
    EXPECT_TRUE(logged(c.message)) << progress_.written();
    EXPECT_EQ(parameter(12), relax);
    EXPECT_EQ(parameter(10), check);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSolids, ::testing::ValuesIn(kBadSolids),
                         [](const ::testing::TestParamInfo<BadSolid>& info) { return std::string(info.param.name); });

TEST_F(BrepToPsBody, AVertexSixHundredMetresOffItsEdgesIsPutBackWhereTheyMeet) {
    // The vertex alone moves out; its three edges still meet at the corner,
    // where the vertex fixes before the kernel put it back: a sound body.
    const TestSolid cube = append_test_cube(&block_, 10.0);
    object<gco_vertex>(cube.vertices[3])->org[0] = 600000.0;
    ASSERT_EQ(build(cube.solid), 0) << progress_.written();
    const BodyFacts f = facts_of(body_);
    EXPECT_EQ(f.vertices, 8);
    EXPECT_EQ(f.faults, 0);
    EXPECT_NEAR(f.volume, 1e-6, 1e-12);
    EXPECT_FALSE(logged("Error in creation of vertex point id"));
}

TEST_F(BrepToPsBody, NocheckParametersArePutBackAfterABuild) {
    const int relax = parameter(12), check = parameter(10);
    const TestSolid cube = append_test_cube(&block_, 10.0);
    ASSERT_EQ(build(cube.solid), 0);
    EXPECT_EQ(parameter(12), relax);
    EXPECT_EQ(parameter(10), check);
}


// Kernel calls that fail: each gives its message and the status the build
// ends with, and the interface parameters are as they were afterwards.
struct KernelRefusal {
    const char* name;
    const char* call;
    int code;
    int32_t RunOptions::*option;   // set to value for the case; null for none
    int32_t value;
    int status;
    const char* message;
};

const KernelRefusal kKernelRefusals[] = {
    {"SurfaceRefused", "ATTGEO", KI_invalid_geometry, nullptr, 0, -1,
     "The Surface Geometry does not pass Parasolid's checks"},
    {"TopologyRefused", "CRTOBY", KI_bad_tag, nullptr, 0, -1, ""},
    {"ParametersNotSet", "SEINTP", KI_bad_token, nullptr, 0, 0, "Errors in applying nocheck requirements for ATTGEO"},
    {"SimplificationFails", "SIMPEN", KI_bad_tag, &RunOptions::pssimp, 1, 0, "trying to Simplify Body Tag"},
    {"MassPropertiesFail", "MASSPR", KI_bad_tag, &RunOptions::mprops, 1, 0, ""},
    {"CheckFails", "CHCKEN", KI_bad_tag, &RunOptions::nocheck, 0, -1, "in checking body tag"},
};

class KernelRefusals : public BrepToPsBody, public ::testing::WithParamInterface<KernelRefusal> {};

TEST_P(KernelRefusals, EndTheBuildWithTheirMessage) {
    const KernelRefusal& c = GetParam();
    if (c.option != nullptr) run_options.*c.option = c.value;
    const TestSolid cube = append_test_cube(&block_, 10.0);
    const int relax = parameter(12), check = parameter(10);
    pk_layer_fail_call(c.call, c.code);
    const int status = build(cube.solid);
    pk_layer_fail_call(c.call, 0);
    EXPECT_EQ(status, c.status) << progress_.written();
    if (c.status == 0) {
        EXPECT_GT(body_, 0);
    }
    EXPECT_TRUE(logged(c.message)) << progress_.written();
    EXPECT_FALSE(logged("Body mass properties"));
    EXPECT_EQ(parameter(12), relax);
    EXPECT_EQ(parameter(10), check);
}

INSTANTIATE_TEST_SUITE_P(Calls, KernelRefusals, ::testing::ValuesIn(kKernelRefusals),
                         [](const ::testing::TestParamInfo<KernelRefusal>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// A 10 mm cube with a 4 mm cube void centred in it, as one solid of two
// shells. The void's faces are left as append_test_cube makes them, pointing
// out of the small cube: the way a second solid's would, not into the void.
// The solid's id; the void cube's entities in *inner.
int32_t append_hollow_cube_pointing_out(gco_block* block, TestSolid* inner) {
    const TestSolid outer = append_test_cube(block, 10.0);
    *inner = append_test_cube(block, 4.0);
    const double by = 3.0;
    for (int32_t v : inner->vertices) {
        auto* vertex = static_cast<gco_vertex*>(block->gco_data[v].entity);
        for (double& x : vertex->org) x += by;
        vertex->solid = outer.solid;
    }
    for (int32_t c : inner->curves) {
        auto* line = static_cast<gco_string*>(block->gco_data[c].entity);
        for (int k = 0; k < 6; ++k) line->sections[0].points[k] += by;
    }
    for (int32_t s : inner->surfaces) {
        auto* plane = static_cast<gco_plane*>(block->gco_data[s].entity);
        for (double& x : plane->org) x += by;
        plane->d = -(plane->a * plane->org[0] + plane->b * plane->org[1] + plane->c * plane->org[2]);
    }
    for (int32_t f : inner->faces) static_cast<gco_face*>(block->gco_data[f].entity)->solid = outer.solid;
    std::vector<int32_t> faces = outer.faces;
    faces.insert(faces.end(), inner->faces.begin(), inner->faces.end());
    const int32_t nfaces[2] = {6, 6};
    auto** holder = reinterpret_cast<gco_brep**>(&block->gco_data[outer.solid].entity);
    free_bsolid(holder);
    *holder = create_bsolid(2400, 1, 2, nfaces, faces.data());
    return outer.solid;
}

// The volume of the hollow cube, mm^3.
constexpr double kHollowCubeVolume = 1000.0 - 64.0;

}  // namespace

// The void's faces pointing out of it would make the body the sum of the two
// cubes (1064 mm^3). With the default repairs the void's shell is turned to
// face into the void, with or without the check: the solid the model holds.
TEST_F(BrepToPsBody, AHollowCubeWhoseVoidPointsOutwardKeepsItsVoid) {
    for (int check = 0; check < 2; ++check) {
        SCOPED_TRACE(check ? "check" : "nocheck");
        run_options.nocheck = check ? 0 : 1;
        TestSolid inner;
        const int32_t solid = append_hollow_cube_pointing_out(&block_, &inner);
        body_ = -1;
        ASSERT_EQ(build(solid), 0) << progress_.written();
        const BodyFacts f = facts_of(body_);
        EXPECT_EQ(f.faces, 12);
        EXPECT_EQ(f.faults, 0);
        EXPECT_NEAR(f.volume * 1e9, kHollowCubeVolume, 0.005 * kHollowCubeVolume);
    }
}

// Without the repairs the check finds the void's shell facing the wrong way
// and the solid is refused with the reason, for the caller's next route.
TEST_F(BrepToPsBody, AHollowCubeWhoseVoidPointsOutwardIsRefusedByTheCheckWithoutRepairs) {
    run_options.nocheck = 0;
    run_options.repair_bodies = 0;
    run_options.pstolmodel = 0;
    TestSolid inner;
    const int32_t solid = append_hollow_cube_pointing_out(&block_, &inner);
    EXPECT_EQ(build(solid), -1) << progress_.written();
    EXPECT_TRUE(logged("CHCKEN error 13828")) << progress_.written();
    EXPECT_TRUE(logged("Solid mend unsuccessful"));
}
