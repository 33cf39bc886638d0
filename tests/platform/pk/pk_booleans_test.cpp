// SUBBYS and OFFABY: a sphere hollowed by a smaller one (exact volume, two
// shells, the target's tag and its face's attributes kept, the tool gone,
// roll-back), a cut into two solids, a non-manifold result, bad input
// (codes, the bodies as they were); an offset box of the grown volume; an
// offset too short for the length of the body's edges refused at once.
#include <BRepAlgo_Image.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/pk/pk_body_test_support.h"
#include "platform/pk/pk_crtoby_test_support.h"
#include "platform/pk/pk_graph_test_support.h"
#include "platform/pk/pk_sew_options.h"
#include "platform/pk/pk_sew_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"
#include "support/own_process.h"
#include "support/test_constants.h"

using namespace pk_test;

namespace {


int crspso(double radius, int* body) {
    const double centre[3] = {0.0, 0.0, 0.0};
    int ifail = -1;
    CRSPSO(centre, &radius, body, &ifail);
    return ifail;
}

// A box body (metres) from its lowest corner.
int box(double x0, double y0, double z0, double dx, double dy, double dz) {
    BRepPrimAPI_MakeBox maker(gp_Pnt(x0 * kMm, y0 * kMm, z0 * kMm), dx * kMm, dy * kMm, dz * kMm);
    int body = 0;
    EXPECT_EQ(pk_layer::import_shape(maker.Shape(), KI_body_solid, nullptr, &body), KI_no_errors);
    return body;
}

struct Subtraction {
    int code = -1;
    std::vector<int> results;
    int count = -1;
};

Subtraction subbys(int target, int tools) {
    Subtraction result;
    int list = 0;
    SUBBYS(&target, &tools, &list, &result.count, &result.code);
    if (result.code == KI_no_errors) {
        result.results = values_of(list);
        EXPECT_EQ(delent(list), KI_no_errors);
    }
    return result;
}

int offaby(int body, double offset, double tolerance = 0.1) {
    const int one = 1, zero = 0, twenty = 20;
    int state = -1, ifail = -1;
    OFFABY(&body, &offset, &one, &zero, &zero, &zero, &tolerance, &twenty, &state, &ifail);
    if (ifail == KI_no_errors) {
        EXPECT_EQ(state, 0);
    }
    return ifail;
}

class PkBooleansTest : public PkTest {};

TEST_F(PkBooleansTest, ASphereLessASmallerOneIsOneBodyOfTwoShellsAndTheExactVolume) {
    int outer = 0, inner = 0;
    ASSERT_EQ(crspso(2.0, &outer), KI_no_errors);
    ASSERT_EQ(crspso(1.0, &inner), KI_no_errors);
    const std::vector<int> outer_faces = entities_of(outer, KI_class_face);
    ASSERT_EQ(outer_faces.size(), 1u);
    colour(outer_faces.front(), 0.5);
    const std::string outer_before = body_digest(outer);
    const std::string inner_before = body_digest(inner);
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);

    const int tools = list_of(KI_class_tag_list, {inner});
    const Subtraction result = subbys(outer, tools);
    ASSERT_EQ(result.code, KI_no_errors);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.results, std::vector<int>{outer});
    EXPECT_FALSE(alive(inner));
    EXPECT_EQ(entities_of(outer, KI_class_shell).size(), 2u);
    EXPECT_EQ(entities_of(outer, KI_class_face).size(), 2u);
    const double expected = 4.0 / 3.0 * kPi * (8.0 - 1.0);
    EXPECT_NEAR(volume_of(outer), expected, 1e-9 * expected);
    // The outer face is the face it was, with its colour.
    const pk_layer::TopologyData* face = nullptr;
    ASSERT_EQ(pk_layer::find_topology(outer_faces.front(), &face, KI_class_face), KI_no_errors);
    EXPECT_EQ(face->body, outer);
    ASSERT_TRUE(face->extras);
    EXPECT_EQ(face->extras->attributes.size(), 1u);

    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(body_digest(outer), outer_before);
    EXPECT_EQ(body_digest(inner), inner_before);
}

// A spherical shell: a sheet covering a sphere, sewn into a solid.
int sewn_sphere(double radius) {
    const double centre[3] = {0.0, 0.0, 0.0};
    int surface = 0, face = 0, shell = 0, sheet = 0, ifail = -1;
    const int option = 0;
    CRSPSU(centre, &radius, &surface, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    CRBYGE(&surface, &option, &face, &shell, &sheet, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    const PK_BODY_sew_bodies_o_t options = pk_test::callers_sew_options(5);
    int n_sewn = 0, n_unsewn = 0, n_groups = 0;
    PK_BODY_t* sewn = nullptr;
    PK_BODY_t* unsewn = nullptr;
    PK_BODY_problem_group_t* groups = nullptr;
    EXPECT_EQ(PK_BODY_sew_bodies(1, &sheet, 1e-4, &options, &n_sewn, &sewn, &n_unsewn, &unsewn, &n_groups, &groups),
              KI_no_errors);
    const int body = n_sewn == 1 ? sewn[0] : 0;
    EXPECT_EQ(n_unsewn + n_groups, 0);
    PK_MEMORY_free(sewn);
    PK_MEMORY_free(unsewn);
    PK_MEMORY_free(groups);
    PK_BODY_type_t type = 0;
    EXPECT_EQ(PK_BODY_ask_type(body, &type), KI_no_errors);
    EXPECT_EQ(type, KI_body_solid);
    return body;
}

TEST_F(PkBooleansTest, TwoSewnSphericalShellsSubtractIntoOneHollowBody) {
    const int outer = sewn_sphere(2.0), inner = sewn_sphere(1.0);
    const std::string outer_before = body_digest(outer);
    const std::string inner_before = body_digest(inner);
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    const Subtraction result = subbys(outer, list_of(KI_class_tag_list, {inner}));
    ASSERT_EQ(result.code, KI_no_errors);
    EXPECT_EQ(result.results, std::vector<int>{outer});
    EXPECT_EQ(entities_of(outer, KI_class_shell).size(), 2u);
    const double expected = 4.0 / 3.0 * kPi * (8.0 - 1.0);
    EXPECT_NEAR(volume_of(outer), expected, 1e-9 * expected);
    EXPECT_FALSE(alive(inner));
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(body_digest(outer), outer_before);
    EXPECT_EQ(body_digest(inner), inner_before);
}

TEST_F(PkBooleansTest, ACutThroughTheMiddleGivesTheTargetAndANewBody) {
    const int target = box(0, 0, 0, 0.3, 0.1, 0.1);
    const int slab = box(0.1, -0.1, -0.1, 0.1, 0.3, 0.3);
    // One body as the tools (not a list).
    const Subtraction result = subbys(target, slab);
    ASSERT_EQ(result.code, KI_no_errors);
    ASSERT_EQ(result.count, 2);
    ASSERT_EQ(result.results.size(), 2u);
    EXPECT_EQ(result.results[0], target);
    EXPECT_NE(result.results[1], target);
    EXPECT_FALSE(alive(slab));
    for (int body : result.results) {
        EXPECT_EQ(class_of(body), KI_class_body);
        EXPECT_NEAR(volume_of(body), 0.001, 1e-12);
    }
}

TEST_F(PkBooleansTest, AResultOfTwoCubesMeetingAtAnEdgeIsNonManifold) {
    const int target = box(0, 0, 0, 0.2, 0.2, 0.1);
    const std::string before = body_digest(target);
    const int a = box(0.1, -0.1, -0.1, 0.2, 0.2, 0.3);
    const int b = box(-0.1, 0.1, -0.1, 0.2, 0.2, 0.3);
    const int tools = list_of(KI_class_tag_list, {a, b});
    EXPECT_EQ(subbys(target, tools).code, KI_non_manifold);
    EXPECT_EQ(body_digest(target), before);
    EXPECT_TRUE(alive(a));
    EXPECT_TRUE(alive(b));
}

TEST_F(PkBooleansTest, BadInputGivesACodeAndChangesNothing) {
    const int target = box(0, 0, 0, 0.2, 0.2, 0.2);
    const int tool = box(0.1, 0.1, 0.1, 0.2, 0.2, 0.2);
    int dead = box(1, 1, 1, 0.1, 0.1, 0.1);
    ASSERT_EQ(delent(dead), KI_no_errors);
    int sphere = 0;
    ASSERT_EQ(crspso(0.01, &sphere), KI_no_errors);
    const std::string target_before = body_digest(target);
    const std::string tool_before = body_digest(tool);
    const int face = entities_of(target, KI_class_face).front();
    int ints = 0;
    ASSERT_EQ(crlist(KI_class_integer_list, &ints), KI_no_errors);
    int empty = 0;
    ASSERT_EQ(crlist(KI_class_tag_list, &empty), KI_no_errors);
    int swallowing = box(-1, -1, -1, 2, 2, 2);

    struct Case {
        const char* what;
        int target;
        int tools;
        int code;
    };
    const std::vector<Case> cases = {
        {"the target by itself", target, target, KI_tool_is_target},
        {"the target in the list", target, list_of(KI_class_tag_list, {tool, target}), KI_tool_is_target},
        {"a tool twice", target, list_of(KI_class_tag_list, {tool, tool}), KI_body_repeated},
        {"a dead tool", target, list_of(KI_class_tag_list, {tool, dead}), KI_bad_tag},
        {"a dead target", dead, tool, KI_bad_tag},
        {"a face as the target", face, tool, KI_wrong_class},
        {"a face as a tool", sphere, list_of(KI_class_tag_list, {face}), KI_wrong_class},
        {"an integer list", target, ints, KI_wrong_class},
        {"an empty list", target, empty, KI_out_of_range},
        {"nothing left", target, swallowing, KI_nothing_left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(subbys(c.target, c.tools).code, c.code);
        EXPECT_EQ(body_digest(target), target_before);
        EXPECT_EQ(body_digest(tool), tool_before);
        EXPECT_TRUE(alive(swallowing));
    }
    int results = 0, count = 0, ifail = -1;
    SUBBYS(&target, &tool, nullptr, &count, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    SUBBYS(&target, &tool, &results, &count, nullptr);  // no ifail cell: nothing happens
    EXPECT_EQ(body_digest(target), target_before);
}

TEST_F(PkBooleansTest, TheCallsRunInTheGuard) {
    const int target = box(0, 0, 0, 0.2, 0.2, 0.2);
    const int tool = box(0.1, 0.1, 0.1, 0.2, 0.2, 0.2);
    const std::string before = body_digest(target);
    pk_layer_fail_call("SUBBYS", KI_aborted);
    EXPECT_EQ(subbys(target, tool).code, KI_aborted);
    pk_layer_fail_call("SUBBYS", 0);
    for (int kind : {1, 2}) {
        pk_layer_throw_in_call("OFFABY", kind);
        EXPECT_NE(offaby(target, 0.01), KI_no_errors) << kind;
    }
    pk_layer_throw_in_call("OFFABY", 0);
    EXPECT_EQ(body_digest(target), before);
    EXPECT_TRUE(alive(tool));
}

// A call that runs past its time budget stops with a code and changes
// nothing; the budget holds for each call anew.
TEST_F(PkBooleansTest, ACallPastItsTimeBudgetStopsAndChangesNothing) {
    const int target = box(0, 0, 0, 0.2, 0.2, 0.2);
    const int tool = box(0.1, 0.1, 0.1, 0.2, 0.2, 0.2);
    const std::string before = body_digest(target);
    const long entities = pk_layer_live_entities();
    EXPECT_EQ(pk_layer_time_budget(), 300.0);
    pk_layer_set_time_budget(1e-9);
    EXPECT_EQ(subbys(target, tool).code, KI_over_time_budget);
    EXPECT_EQ(body_digest(target), before);
    EXPECT_TRUE(alive(tool));
    EXPECT_EQ(pk_layer_live_entities(), entities);
    int n_options = 0, n_faults = -1, faults = 0, at = 0, positions = 0, ifail = -1;
    CHCKEN(&target, &n_options, nullptr, &n_faults, &faults, &at, &positions, &ifail);
    EXPECT_EQ(ifail, KI_over_time_budget);
    EXPECT_EQ(pk_layer_live_entities(), entities);
    // No budget, then the default one: the same calls run.
    pk_layer_set_time_budget(0.0);
    CHCKEN(&target, &n_options, nullptr, &n_faults, &faults, &at, &positions, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(n_faults, 0);
    pk_layer_set_time_budget(300.0);
    EXPECT_EQ(subbys(target, tool).code, KI_no_errors);
    EXPECT_NE(body_digest(target), before);
}

TEST_F(PkBooleansTest, AnOffsetBoxHasTheGrownVolumeAndKeepsItsTags) {
    const double a = 0.2, b = 0.1, c = 0.05, d = 0.01;
    const int body = box(0, 0, 0, a, b, c);
    const std::vector<int> faces = entities_of(body, KI_class_face);
    ASSERT_EQ(offaby(body, d), KI_no_errors);
    // The box, its faces pushed out, quarter cylinders along the edges and
    // eighth spheres at the corners.
    const double expected = a * b * c + 2 * (a * b + b * c + c * a) * d + kPi * d * d * (a + b + c) +
                            4.0 / 3.0 * kPi * d * d * d;
    EXPECT_NEAR(volume_of(body), expected, 1e-6 * expected);
    const std::vector<int> after = entities_of(body, KI_class_face);
    for (int face : faces) EXPECT_NE(std::find(after.begin(), after.end(), face), after.end()) << face;
    EXPECT_EQ(after.size(), 26u);
}

TEST_F(PkBooleansTest, AnOffsetThatCannotBeMadeOrIsBadGivesACode) {
    const int body = box(0, 0, 0, 0.2, 0.1, 0.05);
    const std::string before = body_digest(body);
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double offset;
        double tolerance;
        int code;
    };
    for (const Case& c : {Case{"zero", 0.0, 0.1, KI_bad_value}, Case{"not a number", kNaN, 0.1, KI_bad_value},
                          Case{"too far", 2000.0, 0.1, KI_bad_value}, Case{"no tolerance", 0.01, 0.0, KI_bad_value},
                          Case{"inwards past the middle", -0.03, 0.1, KI_offset_failed}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(offaby(body, c.offset, c.tolerance), c.code);
        EXPECT_EQ(body_digest(body), before);
    }
    int dead = box(1, 1, 1, 0.1, 0.1, 0.1);
    ASSERT_EQ(delent(dead), KI_no_errors);
    EXPECT_EQ(offaby(dead, 0.01), KI_bad_tag);
    EXPECT_EQ(offaby(entities_of(body, KI_class_face).front(), 0.01), KI_wrong_class);
}

// A sheet of a box's six faces whose corners do not lie where its faces
// and edges meet (one corner 1 cm off, two others 1 micrometre): Open
// CASCADE's offset of it ran for minutes in its approximations, deaf to the
// abort request. It is refused at once, the body as it was.
TEST_F(PkBooleansTest, AnOffsetOfABodyWhoseGeometryDoesNotMeetIsRefused) {
    const pk_crtoby_test::Graph g = pk_crtoby_test::number_topology(pk_crtoby_test::unit_box());
    const pk_crtoby_test::Made made = pk_crtoby_test::crtoby(KI_topology_sheet, g);
    ASSERT_EQ(made.state, KI_topology_ok);
    const int n = static_cast<int>(g.types.size()), first_vertex = n - static_cast<int>(g.vertex_ids.size());
    // The vertices in number order (millimetres).
    const double at[8][3] = {{0, 10, 0},  {0, 0, 0},      {10, 10, 0},     {0, 0, 20},
                             {9.999, 0, 0}, {10, 0, 10}, {10, 9.999, 10}, {0, 10, 10}};
    auto position = [&](int number) { return at[number - 1 - first_vertex]; };
    for (int v = 0; v < 8; ++v) {
        const double* p = at[v];
        ASSERT_EQ(attgeo(made.tags[first_vertex + v], point_at(p[0] / 1000, p[1] / 1000, p[2] / 1000), 1),
                  KI_no_errors);
    }
    for (int i = 0; i < n; ++i) {
        const std::vector<int>& kids = g.children[i];
        if (g.types[i] == KI_class_edge) {
            double a[3], b[3];
            for (int k = 0; k < 3; ++k) {
                a[k] = position(kids.front())[k] / 1000;
                b[k] = position(kids.back())[k] / 1000;
            }
            ASSERT_EQ(attgeo(made.tags[i], line_through(a, b), 1), KI_no_errors);
        }
        if (g.types[i] == KI_class_face) {
            // The plane through the first corner of its loop, normal to the
            // loop (Newell's normal of its corners).
            std::vector<const double*> corners;
            for (int use : g.children[kids.front() - 1]) {
                const std::vector<int>& ends = g.children[std::abs(use) - 1];
                corners.push_back(position(use > 0 ? ends.front() : ends.back()));
            }
            double normal[3];
            pk_crtoby_test::newell_normal(corners, normal);
            const double origin[3] = {corners[0][0] / 1000, corners[0][1] / 1000, corners[0][2] / 1000};
            ASSERT_EQ(attgeo(made.tags[i], plane(origin, normal), 1), KI_no_errors);
        }
    }
    const int body = made.tags[0];
    const std::string before = body_digest(body);
    EXPECT_EQ(offaby(body, -1.52587890625e-05, 1e-5), KI_offset_failed);
    EXPECT_EQ(body_digest(body), before);
}

// A flat cylinder along an axis that lies along none of the coordinate
// axes (the axis of the kept fuzz finding), its base circle about the
// origin.
int tilted_cylinder(double radius, double height) {
    const double base[3] = {0.0, 0.0, 0.0};
    const double axis[3] = {0.7060977937126095, -0.053402354146331814, 0.7060977937126095};
    int body = 0, ifail = -1;
    CRCYSO(base, axis, &radius, &height, &body, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return body;
}

// Open CASCADE splits the edges of the offset where they run near their
// neighbours into pieces about as short as the distance, without looking
// at the abort request or the time budget: the kept fuzz finding (a
// cylinder 280 m across and 25 mm high offset inwards by 15 micrometres)
// ran for minutes. An offset shorter than the body's edges together over
// 100 000 is refused before Open CASCADE starts, even once the call's time
// budget is spent; an offset within that bound is made.
TEST_F(PkBooleansTest, AnOffsetTooShortForTheLengthOfTheEdgesIsRefusedAtOnce) {
    const double fuzzed = -1.52587890625e-05;  // the finding's offset (m)
    struct Case {
        const char* what;
        double radius;
        double offset;
    };
    for (const Case& c : {Case{"the kept fuzz finding", 140.0, fuzzed},
                          Case{"a 40 cm cylinder by the finding's offset", 0.2, fuzzed},
                          Case{"a 40 cm cylinder outwards by the finding's offset", 0.2, -fuzzed}}) {
        SCOPED_TRACE(c.what);
        const int body = tilted_cylinder(c.radius, 0.025);
        const std::string before = body_digest(body);
        pk_layer_set_time_budget(1e-9);
        EXPECT_EQ(offaby(body, c.offset, 1e-5), KI_offset_failed);
        pk_layer_set_time_budget(300.0);
        EXPECT_EQ(offaby(body, c.offset, 1e-5), KI_offset_failed);
        EXPECT_EQ(body_digest(body), before);
        ASSERT_EQ(delent(body), KI_no_errors);
    }

    // Within the bound (edges of some 1.28 m in all, 84 000 times the
    // offset), and by a millimetre: the cylinder shrinks by the offset all
    // round. Open CASCADE's offset is what a spent time budget stops.
    for (const Case& c : {Case{"a 20 cm cylinder by the finding's offset", 0.1, fuzzed},
                          Case{"a 40 cm cylinder by a millimetre", 0.2, -0.001}}) {
        SCOPED_TRACE(c.what);
        const double height = 0.025;
        const int body = tilted_cylinder(c.radius, height);
        const std::string before = body_digest(body);
        pk_layer_set_time_budget(1e-9);
        EXPECT_EQ(offaby(body, c.offset, 1e-5), KI_over_time_budget);
        pk_layer_set_time_budget(300.0);
        EXPECT_EQ(body_digest(body), before);
        ASSERT_EQ(offaby(body, c.offset, 1e-5), KI_no_errors);
        const double r = c.radius + c.offset, h = height + 2 * c.offset;
        const double expected = kPi * r * r * h;
        EXPECT_NEAR(volume_of(body), expected, 1e-6 * expected);
    }
}

// The faces Open CASCADE's offset keeps for the rest of the process: the
// offset puts each face that has no offset face into one list of its own,
// which is never emptied (BRepAlgo_Image::Image of a shape without image).
int faces_kept_by_offsets() { return BRepAlgo_Image().Image(TopoDS_Shape()).Extent(); }

// An offset that takes a face on a cylinder through its axis (inwards past
// its radius) is refused before Open CASCADE starts, the body as it was:
// Open CASCADE's offset kept such a face, which has no offset face, for the
// rest of the process (and could meet it again in a later offset), and its
// result, which is not the offset body, passed the shape check when the
// cylinder's closed face had been split. Offsets that leave the radius are
// made. In a process of its own: the count adds a face without an image to
// Open CASCADE's list, which an offset that needs one would then take.
TEST_F(PkBooleansTest, AnOffsetThatTakesACylinderThroughItsAxisIsRefused) {
    KW_IN_OWN_PROCESS({
    struct Case {
        const char* what;
        double offset;
        int code;
    };
    for (const Case& c : {Case{"inwards far past the radius (the fuzz finding)", -1.765625, KI_offset_failed},
                          Case{"inwards to the radius", -0.01162109375, KI_offset_failed},
                          Case{"inwards by a fifth of the height", -0.0002, KI_no_errors},
                          Case{"outwards past the radius", 0.015, KI_no_errors}}) {
        SCOPED_TRACE(c.what);
        const double base[3] = {0.0, 0.0, 0.0}, axis[3] = {0.0, 0.0, 1.0};
        double radius = 0.01162109375, height = 0.0009765625;
        int body = 0, ifail = -1;
        CRCYSO(base, axis, &radius, &height, &body, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        const std::string before = body_digest(body);
        const double volume = volume_of(body);
        const int kept = faces_kept_by_offsets();
        EXPECT_EQ(offaby(body, c.offset, 1e-5), c.code);
        // One more: the null shape the count itself asked for.
        EXPECT_EQ(faces_kept_by_offsets(), kept + 1);
        if (c.code != KI_no_errors) {
            EXPECT_EQ(body_digest(body), before);
        } else {
            EXPECT_EQ(volume_of(body) > volume, c.offset > 0) << volume_of(body) << " from " << volume;
        }
        ASSERT_EQ(delent(body), KI_no_errors);
    }
    });
}

}  // namespace
