// PK_BODY_sew_bodies: the sheets of a box sewn into a solid of the exact
// volume with the faces' tags and attributes kept, an open set sewn into one
// sheet, untouched bodies listed unsewn, the growing tolerance of the
// iterations, problem groups, the results' blocks, bad input (codes, the
// bodies as they were) and roll-back.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Builder.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/pk/pk_body_test_support.h"
#include "platform/pk/pk_sew_options.h"
#include "platform/pk/pk_sew_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

using namespace pk_test;

namespace {


// The layout the callers fill byte by byte.
static_assert(offsetof(PK_BODY_sew_bodies_o_t, o_t_version) == 0, "");
// Three logicals at offsets 4, 5 and 6 must stay one byte wide each, with byte 7 left unused
// before token_a at 8. A four-byte flag type would move every later field.
static_assert(offsetof(PK_BODY_sew_bodies_o_t, logical_a) == 4, "");
static_assert(offsetof(PK_BODY_sew_bodies_o_t, logical_b) == 5, "");
static_assert(offsetof(PK_BODY_sew_bodies_o_t, logical_c) == 6, "");
static_assert(offsetof(PK_BODY_sew_bodies_o_t, token_a) == 8, "");
static_assert(offsetof(PK_BODY_sew_bodies_o_t, token_b) == 12, "");
static_assert(offsetof(PK_BODY_sew_bodies_o_t, number_of_iterations) == 16, "");
static_assert(offsetof(PK_BODY_sew_bodies_o_t, reserved) == 24, "");
static_assert(offsetof(PK_BODY_sew_bodies_o_t, tokens) == 32, "");
// The total size is checked besides the offsets, so a field added after tokens stops the build
// even though no earlier field moves.
static_assert(sizeof(PK_BODY_sew_bodies_o_t) == 48, "");

// What a sewing gave, copied out of its blocks (which are freed as the
// callers free them).
struct Sewing {
    // Stays -1 only until sew() stores the call's code. The lists below remain empty when that
    // code is an error, so a test has to look at the code before it reads them.
    int code = -1;
    std::vector<int> sewn, unsewn;
    // One pair for each group: the problem code first, then the tags of the edges it names.
    std::vector<std::pair<int, std::vector<int>>> groups;
};

// Runs the call once and turns its raw blocks into vectors. The three pointers start as null so
// that, after a failure, the checks can tell that no block was handed out; in that case nothing is
// freed.
Sewing sew(const std::vector<int>& bodies, double gap, const PK_BODY_sew_bodies_o_t* options) {
    Sewing result;
    int n_sewn = -1, n_unsewn = -1, n_groups = -1;
    PK_BODY_t* sewn = nullptr;
    PK_BODY_t* unsewn = nullptr;
    PK_BODY_problem_group_t* groups = nullptr;
    result.code = PK_BODY_sew_bodies(static_cast<int>(bodies.size()), bodies.data(), gap, options, &n_sewn, &sewn,
                                     &n_unsewn, &unsewn, &n_groups, &groups);
    if (result.code != KI_no_errors) {
        EXPECT_EQ(sewn, nullptr);
        EXPECT_EQ(unsewn, nullptr);
        EXPECT_EQ(groups, nullptr);
        return result;
    }
    // A count of 0 gives an empty range here, even when the block's pointer is null.
    result.sewn.assign(sewn, sewn + n_sewn);
    result.unsewn.assign(unsewn, unsewn + n_unsewn);
    for (int i = 0; i < n_groups; ++i)
        result.groups.push_back({groups[i].problem, std::vector<int>(groups[i].edges, groups[i].edges + groups[i].n_edges)});
    // The callers' three frees.
    EXPECT_EQ(PK_MEMORY_free(sewn), KI_no_errors);
    EXPECT_EQ(PK_MEMORY_free(unsewn), KI_no_errors);
    // The edge arrays inside the groups get no free of their own. They are copied in the loop
    // above because they must not be read once this block is gone.
    EXPECT_EQ(PK_MEMORY_free(groups), KI_no_errors);
    return result;
}

// The gap is in metres, so the default 1e-4 is 0.1 mm, while the shapes are built in millimetres.
// An int as third argument selects this overload; nullptr selects the one above, which is how a
// test calls without options.
Sewing sew(const std::vector<int>& bodies, double gap = 1e-4, int iterations = 5) {
    const PK_BODY_sew_bodies_o_t options = pk_test::callers_sew_options(iterations);
    return sew(bodies, gap, &options);
}

// A sheet body of a copy of a face (millimetres), sharing nothing with any
// other body.
int sheet_of(const TopoDS_Shape& face) {
    // The first flag copies the geometry and the second leaves out any mesh. Faces taken from one
    // box share their edges and vertices; without the copy they would arrive already joined and
    // the sewing would have nothing to do.
    BRepBuilderAPI_Copy copy(face, true, false);
    int body = 0;
    EXPECT_EQ(pk_layer::import_shape(copy.Shape(), KI_body_sheet, nullptr, &body), KI_no_errors);
    return body;
}

// The faces of a box (metres), in Open CASCADE's order.
std::vector<TopoDS_Shape> box_faces(double x, double y, double z, const gp_Vec& at = gp_Vec()) {
    // Position and sizes come in as metres and are scaled by kMm, since the shapes are held in
    // millimetres. The default vector is zero, which puts the box's corner at the origin.
    BRepPrimAPI_MakeBox box(gp_Pnt(at.X() * kMm, at.Y() * kMm, at.Z() * kMm), x * kMm, y * kMm, z * kMm);
    TopTools_IndexedMapOfShape faces;
    // The map keeps the order of exploration and numbers from 1. Tests depend on that order: one
    // lifts faces[5] as the top face, and others take the last face away to open the box.
    TopExp::MapShapes(box.Shape(), TopAbs_FACE, faces);
    std::vector<TopoDS_Shape> list;
    for (int i = 1; i <= faces.Extent(); ++i) list.push_back(faces(i));
    return list;
}

// Returns the tags in the order of the faces, so sheets[i] belongs to faces[i].
std::vector<int> sheets_of(const std::vector<TopoDS_Shape>& faces) {
    std::vector<int> bodies;
    for (const TopoDS_Shape& face : faces) bodies.push_back(sheet_of(face));
    return bodies;
}

// The one face of a sheet body.
int face_of(int body) {
    const std::vector<int> faces = entities_of(body, KI_class_face);
    // Only reports a wrong count, because the ASSERT macros cannot be used in a function that
    // returns a value. The next line therefore has to cope with an empty list, for which it gives
    // 0.
    EXPECT_EQ(faces.size(), 1u);
    return faces.empty() ? 0 : faces.front();
}

// The red of an entity's colours, in order.
std::vector<double> reds_of(int entity) {
    std::vector<double> reds;
    const pk_layer::TopologyData* found = nullptr;
    // An unknown tag and an entity without extras both give an empty list, so a missing colour
    // shows up as a failed comparison in the caller.
    if (pk_layer::find_topology(entity, &found) != KI_no_errors || !found->extras) return reds;
    for (int attribute : found->extras->attributes) {
        const pk_layer::Entity* payload = pk_layer::session().find(attribute);
        const auto* data = payload ? std::get_if<pk_layer::AttributeData>(payload) : nullptr;
        // Attributes that hold no real numbers are passed over. The first real is the red, as
        // colour() writes it in front of 0.5 and 0.25.
        if (data && data->attribute && !data->attribute->reals.empty()) reds.push_back(data->attribute->reals[0]);
    }
    return reds;
}

int type_of(int body) {
    PK_BODY_type_t type = 0;
    EXPECT_EQ(PK_BODY_ask_type(body, &type), KI_no_errors);
    return type;
}

class PkSewTest : public PkTest {};

TEST_F(PkSewTest, TheSixSheetsOfABoxSewIntoOneSolidOfTheExactVolumeKeepingTheFaces) {
    const std::vector<int> sheets = sheets_of(box_faces(0.2, 0.1, 0.05));
    ASSERT_EQ(sheets.size(), 6u);
    std::vector<int> faces;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        faces.push_back(face_of(sheets[i]));
        // Reds of 0.1, 0.2 and so on up to 0.6 make each face recognisable after the sewing.
        colour(faces.back(), 0.1 * static_cast<double>(i + 1));
    }

    const Sewing result = sew(sheets);
    ASSERT_EQ(result.code, KI_no_errors);
    ASSERT_EQ(result.sewn.size(), 1u);
    EXPECT_TRUE(result.unsewn.empty());
    EXPECT_TRUE(result.groups.empty());
    const int solid = result.sewn.front();
    // The result takes over the tag of the first body in the list; the other five tags die.
    EXPECT_EQ(solid, sheets.front());
    EXPECT_EQ(type_of(solid), KI_body_solid);
    // 0.2 x 0.1 x 0.05 is 0.001 cubic metres, and the allowance of 1e-12 is a billionth of that.
    EXPECT_NEAR(volume_of(solid), 0.2 * 0.1 * 0.05, 1e-9 * 0.001);
    const std::map<int, int> counts = class_counts(solid);
    EXPECT_EQ(counts.at(KI_class_shell), 1);
    EXPECT_EQ(counts.at(KI_class_face), 6);
    // Six separate sheets bring 6 x 4 = 24 edges and as many vertices. Joined in pairs the edges
    // become 12, and joined in threes the vertices become 8.
    EXPECT_EQ(counts.at(KI_class_edge), 12);
    EXPECT_EQ(counts.at(KI_class_vertex), 8);
    // The consumed sheets are gone; every face is the face it was, with its
    // colour.
    for (std::size_t i = 1; i < sheets.size(); ++i) EXPECT_FALSE(alive(sheets[i])) << i;
    EXPECT_EQ(entities_of(solid, KI_class_face).size(), 6u);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const pk_layer::TopologyData* face = nullptr;
        ASSERT_EQ(pk_layer::find_topology(faces[i], &face, KI_class_face), KI_no_errors) << i;
        // The face must also point back to its new owner, not to the sheet it came from.
        EXPECT_EQ(face->body, solid);
        // The exact comparison of doubles works because the expected value is computed by the same
        // expression as the one stored. Comparing whole vectors also catches a colour attached
        // twice.
        EXPECT_EQ(reds_of(faces[i]), std::vector<double>{0.1 * static_cast<double>(i + 1)}) << i;
    }
}

TEST_F(PkSewTest, FiveSheetsOfABoxSewIntoOneSheetOfFiveFaces) {
    std::vector<TopoDS_Shape> faces = box_faces(0.2, 0.1, 0.05);
    // Without its last face the box cannot close, so a sheet has to come out and not a solid.
    faces.pop_back();
    const std::vector<int> sheets = sheets_of(faces);
    const Sewing result = sew(sheets);
    ASSERT_EQ(result.code, KI_no_errors);
    ASSERT_EQ(result.sewn.size(), 1u);
    EXPECT_TRUE(result.unsewn.empty());
    EXPECT_TRUE(result.groups.empty());
    EXPECT_EQ(type_of(result.sewn.front()), KI_body_sheet);
    const std::map<int, int> counts = class_counts(result.sewn.front());
    EXPECT_EQ(counts.at(KI_class_shell), 1);
    EXPECT_EQ(counts.at(KI_class_face), 5);
    // Four edges of the missing face stay free, once each; eight are shared.
    EXPECT_EQ(counts.at(KI_class_edge), 12);
}

TEST_F(PkSewTest, BodiesTheSewingLeavesAloneAreListedUnsewnAsTheyWere) {
    std::vector<int> bodies = sheets_of(box_faces(0.2, 0.1, 0.05));
    // This sheet starts 1 m away along each axis, far beyond the gap of 0.1 mm.
    const int far_sheet = sheet_of(box_faces(0.1, 0.1, 0.1, gp_Vec(1.0, 1.0, 1.0)).front());
    colour(face_of(far_sheet), 0.75);
    // Placed third, between sheets that do sew, so the call has to pick it out from the middle.
    // The first body stays a side of the box, which the check on the result's tag needs.
    bodies.insert(bodies.begin() + 2, far_sheet);
    // Taken after the colouring, so that the comparison starts from the body exactly as it is
    // handed to the call.
    const std::string before = body_digest(far_sheet);

    const Sewing result = sew(bodies);
    ASSERT_EQ(result.code, KI_no_errors);
    ASSERT_EQ(result.sewn.size(), 1u);
    EXPECT_EQ(result.sewn.front(), bodies.front());
    EXPECT_EQ(result.unsewn, std::vector<int>{far_sheet});
    EXPECT_EQ(body_digest(far_sheet), before);
    EXPECT_EQ(type_of(result.sewn.front()), KI_body_solid);
}

TEST_F(PkSewTest, IterationsSewGapsUpToTheWholeTolerance) {
    // The top face lifted by 0.05 mm: sewn at a tolerance of 0.1 mm (the
    // last of five passes reaches it), left open at 0.04 mm.
    struct Case {
        double gap;
        int iterations;
        int type;
    };
    // A gap of 1e-4 m is twice the lift and closes the box in five passes or in a single one. A
    // gap of 4e-5 m is 0.01 mm too small, however many passes are made.
    for (const Case& c : {Case{1e-4, 5, KI_body_solid}, Case{1e-4, 1, KI_body_solid}, Case{4e-5, 5, KI_body_sheet}}) {
        SCOPED_TRACE(c.gap);
        SCOPED_TRACE(c.iterations);
        // Each case builds its sheets in a freshly reset layer, so no body of the case before is
        // left to influence it.
        ASSERT_EQ(pk_layer_reset(), KI_no_errors);
        std::vector<TopoDS_Shape> faces = box_faces(0.2, 0.1, 0.05);
        gp_Trsf lift;
        // Here the number is in millimetres, unlike the gaps in the table, which are in metres.
        lift.SetTranslation(gp_Vec(0.0, 0.0, 0.05));
        faces[5] = BRepBuilderAPI_Transform(faces[5], lift, true).Shape();
        const Sewing result = sew(sheets_of(faces), c.gap, c.iterations);
        ASSERT_EQ(result.code, KI_no_errors);
        // The open case may give back more than one body, so only the first sewn one is judged.
        ASSERT_GE(result.sewn.size(), 1u);
        EXPECT_EQ(type_of(result.sewn.front()), c.type);
    }
}

TEST_F(PkSewTest, ABodyWhoseFacesCloseTwoSolidsIsUsedUpAndItsFacesKeepTheirAttributes) {
    // Two boxes of five sheets each; their sixth faces together in one sheet
    // body of two faces.
    std::vector<TopoDS_Shape> a = box_faces(0.1, 0.1, 0.1);
    // The second box stands 1 m along x from the first, so no gap allowed here could join the two.
    std::vector<TopoDS_Shape> b = box_faces(0.1, 0.1, 0.1, gp_Vec(1.0, 0.0, 0.0));
    BRep_Builder builder;
    TopoDS_Compound lids;
    builder.MakeCompound(lids);
    // Copied so that the lid shares no edge with the four sides it has to be sewn to.
    builder.Add(lids, BRepBuilderAPI_Copy(a.back(), true, false).Shape());
    builder.Add(lids, BRepBuilderAPI_Copy(b.back(), true, false).Shape());
    a.pop_back();
    b.pop_back();
    int both = 0;
    ASSERT_EQ(pk_layer::import_shape(lids, KI_body_sheet, nullptr, &both), KI_no_errors);
    const std::vector<int> lid_faces = entities_of(both, KI_class_face);
    ASSERT_EQ(lid_faces.size(), 2u);
    colour(lid_faces[0], 0.25);
    colour(lid_faces[1], 0.75);
    std::vector<int> bodies = sheets_of(a);
    // The two-faced body goes between the sheets of the boxes, so it is neither the first body of
    // the first solid nor listed after all the sides of the second.
    bodies.push_back(both);
    for (int sheet : sheets_of(b)) bodies.push_back(sheet);

    const Sewing result = sew(bodies);
    ASSERT_EQ(result.code, KI_no_errors);
    ASSERT_EQ(result.sewn.size(), 2u);
    EXPECT_TRUE(result.unsewn.empty());
    // Its two faces end in different solids and neither solid keeps its tag, so the body itself
    // must be gone.
    EXPECT_FALSE(alive(both));
    // A multiset makes no assumption about which solid comes first, yet it would still show a
    // colour that was lost or given to two faces.
    std::multiset<double> reds;
    for (int solid : result.sewn) {
        EXPECT_EQ(type_of(solid), KI_body_solid);
        EXPECT_NEAR(volume_of(solid), 0.001, 1e-12);
        for (int face : entities_of(solid, KI_class_face))
            for (double red : reds_of(face)) reds.insert(red);
    }
    EXPECT_EQ(reds, (std::multiset<double>{0.25, 0.75}));
}

TEST_F(PkSewTest, EdgesOfMoreThanTwoSheetsAreAProblemGroup) {
    // Three squares hinged on one edge.
    std::vector<int> sheets;
    // The squares reach out along +y, -y and +z from the common side between (0, 0, 0) and (100,
    // 0, 0), so three faces compete for that one edge.
    for (const gp_Pnt& far : {gp_Pnt(0, 100, 0), gp_Pnt(0, -100, 0), gp_Pnt(0, 0, 100)}) {
        BRepBuilderAPI_MakePolygon polygon(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, far.Y(), far.Z()),
                                           gp_Pnt(0, far.Y(), far.Z()), true);
        sheets.push_back(sheet_of(BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face()));
    }
    const Sewing result = sew(sheets);
    ASSERT_EQ(result.code, KI_no_errors);
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(result.groups.front().first, KI_sew_multiple_sheets);
    // Checked first, because the loop over the edges would pass without testing anything if the
    // group were empty.
    ASSERT_FALSE(result.groups.front().second.empty());
    for (int edge : result.groups.front().second) EXPECT_EQ(class_of(edge), KI_class_edge) << edge;
    // Every sheet comes back, sewn or not.
    EXPECT_GE(result.sewn.size() + result.unsewn.size(), 1u);
}

TEST_F(PkSewTest, BadInputGivesACodeAndLeavesTheBodiesAsTheyWere) {
    const std::vector<int> sheets = sheets_of(box_faces(0.2, 0.1, 0.05));
    // Made and then deleted, which leaves a tag that was once a sheet body and no longer names
    // anything.
    int dead = sheet_of(box_faces(0.1, 0.1, 0.1).front());
    ASSERT_EQ(delent(dead), KI_no_errors);
    int list = 0;
    ASSERT_EQ(crlist(KI_class_tag_list, &list), KI_no_errors);
    int wire = 0;
    {
        BRepBuilderAPI_MakePolygon polygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
        ASSERT_EQ(pk_layer::import_shape(polygon.Wire(), KI_body_wire, nullptr, &wire), KI_no_errors);
    }
    std::vector<std::string> before;
    for (int sheet : sheets) before.push_back(body_digest(sheet));

    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The bad body goes after six good sheets, so a call that changed bodies while still reading
    // its list would be caught by the digests.
    auto with = [&](int extra) {
        std::vector<int> bodies = sheets;
        bodies.push_back(extra);
        return bodies;
    };
    struct Case {
        const char* what;
        std::vector<int> bodies;
        double gap;
        int iterations;
        int code;
    };
    // The repeated body is one already in the list. For the iterations, 0 and 101 must both be
    // refused, and the values in the last five rows are wrong while the bodies are good.
    const std::vector<Case> cases = {
        {"dead tag", with(dead), 1e-4, 5, KI_bad_tag},
        {"a body twice", with(sheets[3]), 1e-4, 5, KI_body_repeated},
        {"a list", with(list), 1e-4, 5, KI_wrong_class},
        {"a face", with(face_of(sheets[0])), 1e-4, 5, KI_wrong_class},
        {"a wire body", with(wire), 1e-4, 5, KI_wrong_class},
        {"zero gap", sheets, 0.0, 5, KI_bad_value},
        {"negative gap", sheets, -1e-4, 5, KI_bad_value},
        {"gap not a number", sheets, kNaN, 5, KI_bad_value},
        {"no iterations", sheets, 1e-4, 0, KI_bad_value},
        {"too many iterations", sheets, 1e-4, 101, KI_bad_value},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sew(c.bodies, c.gap, c.iterations).code, c.code);
        // Compared after each case and not just once at the end, so a change is reported under the
        // case that caused it.
        for (std::size_t i = 0; i < sheets.size(); ++i) EXPECT_EQ(body_digest(sheets[i]), before[i]) << i;
    }

    int n = -1;
    PK_BODY_t* array = nullptr;
    PK_BODY_problem_group_t* groups = nullptr;
    // A null options pointer is accepted, as the last call of this test shows, so the codes
    // expected here come from the negative count and then from the null pointers. Sharing n and
    // array between the outputs does no harm, as only the code is read.
    EXPECT_EQ(PK_BODY_sew_bodies(-1, sheets.data(), 1e-4, nullptr, &n, &array, &n, &array, &n, &groups),
              KI_bad_count);
    EXPECT_EQ(PK_BODY_sew_bodies(6, nullptr, 1e-4, nullptr, &n, &array, &n, &array, &n, &groups),
              KI_null_argument);
    EXPECT_EQ(PK_BODY_sew_bodies(6, sheets.data(), 1e-4, nullptr, &n, &array, &n, &array, &n, nullptr),
              KI_null_argument);
    for (std::size_t i = 0; i < sheets.size(); ++i) EXPECT_EQ(body_digest(sheets[i]), before[i]) << i;

    // Nothing to sew: empty results.
    const Sewing none = sew({});
    // An empty vector may pass a null pointer for its data, so a null list is an error only when
    // the count is not 0, as in the call with 6 above.
    EXPECT_EQ(none.code, KI_no_errors);
    EXPECT_TRUE(none.sewn.empty() && none.unsewn.empty() && none.groups.empty());
    // Without options: one iteration.
    const Sewing plain = sew(sheets, 1e-4, nullptr);
    EXPECT_EQ(plain.code, KI_no_errors);
    // The sheets have been through every refused call by now and must still sew into one body.
    EXPECT_EQ(plain.sewn.size(), 1u);
}

TEST_F(PkSewTest, TheCallRunsInTheGuard) {
    const std::vector<int> sheets = sheets_of(box_faces(0.2, 0.1, 0.05));
    const std::string before = body_digest(sheets.front());
    // Makes the next calls of this name fail with the given code, which must reach the caller
    // unchanged. Passing 0 takes the setting back.
    pk_layer_fail_call("PK_BODY_sew_bodies", KI_aborted);
    EXPECT_EQ(sew(sheets).code, KI_aborted);
    pk_layer_fail_call("PK_BODY_sew_bodies", 0);
    for (int kind : {1, 2}) {
        // Here an exception is raised inside the call. It must come back as an error code and must
        // not escape into the test.
        pk_layer_throw_in_call("PK_BODY_sew_bodies", kind);
        EXPECT_NE(sew(sheets).code, KI_no_errors) << kind;
    }
    pk_layer_throw_in_call("PK_BODY_sew_bodies", 0);
    EXPECT_EQ(body_digest(sheets.front()), before);
}

TEST_F(PkSewTest, ARollBackBringsTheSheetsBack) {
    const std::vector<int> sheets = sheets_of(box_faces(0.2, 0.1, 0.05));
    // Digests of all six sheets are taken before the mark, including the five that the sewing uses
    // up.
    std::vector<std::string> before;
    for (int sheet : sheets) before.push_back(body_digest(sheet));
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    const Sewing result = sew(sheets);
    ASSERT_EQ(result.code, KI_no_errors);
    // Proves that the first sheet really was turned into a solid; otherwise the digests would
    // match after the roll-back without having shown anything.
    ASSERT_EQ(type_of(sheets.front()), KI_body_solid);
    ASSERT_EQ(rolblm(), KI_no_errors);
    for (std::size_t i = 0; i < sheets.size(); ++i) EXPECT_EQ(body_digest(sheets[i]), before[i]) << i;
    // And they sew again.
    const Sewing again = sew(sheets);
    // Sewing the same tags a second time shows that the restored sheets are usable and not merely
    // equal in their digests.
    ASSERT_EQ(again.code, KI_no_errors);
    EXPECT_EQ(again.sewn.size(), 1u);
    EXPECT_NEAR(volume_of(again.sewn.front()), 0.001, 1e-12);
}

}  // namespace
