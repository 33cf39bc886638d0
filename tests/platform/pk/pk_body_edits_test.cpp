// NEGENT, PIERCE and DELENT of bodies: graphs turned inside out (and their
// kept completed shapes with them), faces pierced out of solids and sheets
// (shells split where a face held them together, edges and vertices no
// face uses gone), bodies deleted with their attributes, bad arguments, and
// roll-back of each.
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>

#include <cstdlib>
#include <map>

#include "platform/pk/pk_body_test_support.h"
#include "platform/pk/pk_crtoby_test_support.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

using namespace pk_test;
using namespace pk_crtoby_test;
using pk_layer::TopologyData;

namespace {

const TopologyData* find_topology_data(int tag) {
    const TopologyData* found = nullptr;
    return pk_layer::find_topology(tag, &found) == KI_no_errors ? found : nullptr;
}

int negent(int body) {
    int ifail = -1;
    NEGENT(&body, &ifail);
    return ifail;
}

int pierce(int face) {
    int ifail = -1;
    PIERCE(&face, &ifail);
    return ifail;
}

// An attribute owned by a topological entity, made directly in the
// session: its tag.
int attach_attribute(int owner, int value) {
    auto attribute = std::make_shared<pk_layer::Attribute>();
    attribute->owner = owner;
    attribute->ints = {value};
    int tag = 0;
    EXPECT_EQ(pk_layer::session().add(pk_layer::AttributeData{attribute}, &tag), KI_no_errors);
    TopologyData changed = *find_topology_data(owner);
    auto extras = changed.extras ? std::make_shared<pk_layer::TopologyExtras>(*changed.extras)
                                 : std::make_shared<pk_layer::TopologyExtras>();
    extras->attributes.push_back(tag);
    changed.extras = std::move(extras);
    EXPECT_EQ(pk_layer::session().replace(owner, std::move(changed)), KI_no_errors);
    return tag;
}

// The loops (of all faces of a body) that use each edge, signed.
std::map<int, std::vector<int>> edge_uses(int body) {
    std::map<int, std::vector<int>> uses;
    for (int tag : pk_layer::body_entities(body)) {
        const TopologyData* entity = find_topology_data(tag);
        if (entity->cls == KI_class_edge) uses[tag];
        if (entity->cls != KI_class_loop) continue;
        for (int child : entity->child_tags())
            if (find_topology_data(std::abs(child))->cls == KI_class_edge) uses[std::abs(child)].push_back(child > 0 ? tag : -tag);
    }
    return uses;
}

double volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

std::shared_ptr<const pk_layer::CompletedBody> completed_body(int body) {
    std::shared_ptr<const pk_layer::CompletedBody> shape;
    EXPECT_EQ(pk_layer::complete_body(body, &shape), KI_no_errors);
    return shape;
}

// A planar contour face body as the contour builder makes it: a square
// face (3) and a rubber face (4) along the same four edges the other way,
// in one shell.
Graph contour_with_rubber_face() {
    Graph g;
    g.add(KI_class_body, {2});
    g.add(KI_class_shell, {3, 4});
    g.add(KI_class_face, {5});
    g.add(KI_class_face, {6});
    g.add(KI_class_loop, {7, 8, 9, 10});
    g.add(KI_class_loop, {-10, -9, -8, -7});
    g.add(KI_class_edge, {11, 12});
    g.add(KI_class_edge, {12, 13});
    g.add(KI_class_edge, {13, 14});
    g.add(KI_class_edge, {14, 11});
    for (int v = 0; v < 4; ++v) g.add(KI_class_vertex);
    return g;
}

// A strip of three squares side by side as a sheet: faces 3, 4, 5, loops
// 6, 7, 8; edges 9-18 (the bottom run 9-11, the rungs 12-15, the top run
// 16-18); vertices 19-26 (19-22 along the bottom, 23-26 along the top).
Graph strip_of_three() {
    Graph g;
    g.add(KI_class_body, {2});
    g.add(KI_class_shell, {3, 4, 5});
    for (int i = 0; i < 3; ++i) g.add(KI_class_face, {6 + i});
    for (int i = 0; i < 3; ++i) g.add(KI_class_loop, {9 + i, 13 + i, -(16 + i), -(12 + i)});
    for (int i = 0; i < 3; ++i) g.add(KI_class_edge, {19 + i, 20 + i});
    for (int i = 0; i < 4; ++i) g.add(KI_class_edge, {19 + i, 23 + i});
    for (int i = 0; i < 3; ++i) g.add(KI_class_edge, {23 + i, 24 + i});
    for (int i = 0; i < 8; ++i) g.add(KI_class_vertex);
    return g;
}

std::vector<int> made(int body_class, const Graph& g) {
    const Made result = crtoby(body_class, g);
    EXPECT_EQ(result.state, KI_topology_ok);
    return result.tags;
}

}  // namespace

// --- NEGENT -----------------------------------------------------------------

TEST_F(PkTest, NegentTurnsEveryFaceAndLoopAndTwiceGivesTheBodyBack) {
    const std::vector<int> box = make_unit_box();
    ASSERT_EQ(box.size(), 34u);
    const int body = box[0];
    const std::string before = body_digest(body);
    const std::uint64_t version = find_topology_data(body)->extras->version;

    ASSERT_EQ(negent(body), KI_no_errors);
    EXPECT_NE(body_digest(body), before);
    EXPECT_GT(find_topology_data(body)->extras->version, version);
    EXPECT_EQ(find_topology_data(body)->extras->body_type, KI_body_solid);
    for (int face = 2; face < 8; ++face) EXPECT_FALSE(find_topology_data(box[face])->same_sense);
    // The bottom loop ran -e4 -e3 -e2 -e1 (tags of entities 15-18); now
    // e1 e2 e3 e4.
    EXPECT_EQ(find_topology_data(box[8])->child_tags(), (std::vector<int>{box[17], box[16], box[15], box[14]}));
    // Every edge is still used once each way.
    for (const auto& uses : edge_uses(body)) {
        ASSERT_EQ(uses.second.size(), 2u);
        EXPECT_LT(uses.second[0] * uses.second[1], 0);
    }

    ASSERT_EQ(negent(body), KI_no_errors);
    EXPECT_EQ(body_digest(body), before);
}

TEST_F(PkTest, NegentTurnsAKeptCompletedShapeInsteadOfMakingItAgain) {
    int body = 0;
    ASSERT_EQ(pk_layer::import_shape(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid, nullptr, &body),
              KI_no_errors);
    const auto first = completed_body(body);
    ASSERT_TRUE(first);
    EXPECT_NEAR(volume(first->shape), 6000.0, 6000.0 * 1e-9);

    std::map<int, bool> senses;
    for (int tag : pk_layer::body_entities(body))
        if (find_topology_data(tag)->cls == KI_class_face) senses[tag] = find_topology_data(tag)->same_sense;
    ASSERT_EQ(senses.size(), 6u);
    ASSERT_EQ(negent(body), KI_no_errors);
    const auto turned = completed_body(body);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->version, find_topology_data(body)->extras->version);
    EXPECT_TRUE(turned->shape.IsSame(first->shape));
    EXPECT_NE(turned->shape.Orientation(), first->shape.Orientation());
    EXPECT_NEAR(volume(turned->shape), -6000.0, 6000.0 * 1e-9);
    EXPECT_TRUE(BRepCheck_Analyzer(turned->shape).IsValid());
    // The same sub-shapes carry the same tags, each now the other way.
    EXPECT_EQ(turned->tag_of.Extent(), first->tag_of.Extent());
    for (const auto& entry : first->shape_of) {
        const TopoDS_Shape* now = turned->find(entry.first);
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(now->IsSame(entry.second));
        EXPECT_TRUE(now->IsEqual(entry.second.Reversed()));
        EXPECT_EQ(turned->tag_of.Find(*now), entry.first);
    }
    for (const auto& face : senses) EXPECT_NE(find_topology_data(face.first)->same_sense, face.second);

    ASSERT_EQ(negent(body), KI_no_errors);
    EXPECT_NEAR(volume(completed_body(body)->shape), 6000.0, 6000.0 * 1e-9);
}

TEST_F(PkTest, NegentIsUndoneByRollBack) {
    const std::vector<int> box = make_unit_box();
    const std::string before = body_digest(box[0]);
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    ASSERT_EQ(negent(box[0]), KI_no_errors);
    ASSERT_NE(body_digest(box[0]), before);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(body_digest(box[0]), before);
}

TEST_F(PkTest, NegentAndPierceRefuseWhatIsNoBodyOrFace) {
    const std::vector<int> box = make_unit_box();
    const std::string before = body_digest(box[0]);
    const int list = list_of(KI_class_integer_list, {1});
    int dead = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &dead), KI_no_errors);
    ASSERT_EQ(delent(dead), KI_no_errors);
    EXPECT_EQ(negent(dead), KI_bad_tag);
    EXPECT_EQ(negent(box[2]), KI_wrong_class);  // a face
    EXPECT_EQ(negent(list), KI_wrong_class);
    EXPECT_EQ(negent(-5), KI_bad_tag);
    EXPECT_EQ(pierce(dead), KI_bad_tag);
    EXPECT_EQ(pierce(box[0]), KI_wrong_class);  // the body
    EXPECT_EQ(pierce(box[8]), KI_wrong_class);  // a loop
    EXPECT_EQ(pierce(list), KI_wrong_class);
    int ifail = -1;
    NEGENT(nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    PIERCE(nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    EXPECT_EQ(body_digest(box[0]), before);

    // A shell's only face cannot go: the body would have no face.
    const std::vector<int> sheet = made(KI_topology_sheet, disc());
    const std::string sheet_before = body_digest(sheet[0]);
    EXPECT_EQ(pierce(sheet[2]), KI_bad_value);
    EXPECT_EQ(body_digest(sheet[0]), sheet_before);
}

// --- PIERCE -----------------------------------------------------------------

TEST_F(PkTest, PiercingABoxFaceLeavesAnOpenSheet) {
    const std::vector<int> box = make_unit_box();
    const int body = box[0], top = box[3], top_loop = box[9];
    const long before = pk_layer_live_entities();
    ASSERT_EQ(pierce(top), KI_no_errors);
    EXPECT_EQ(class_of(top), KI_bad_tag);
    EXPECT_EQ(class_of(top_loop), KI_bad_tag);
    EXPECT_EQ(pk_layer_live_entities(), before - 2);
    EXPECT_EQ(find_topology_data(body)->extras->body_type, KI_body_sheet);
    std::map<int, int> counts = class_counts(body);
    EXPECT_EQ(counts[KI_class_shell], 1);
    EXPECT_EQ(counts[KI_class_face], 5);
    EXPECT_EQ(counts[KI_class_loop], 5);
    EXPECT_EQ(counts[KI_class_edge], 12);
    EXPECT_EQ(counts[KI_class_vertex], 8);
    EXPECT_EQ(find_topology_data(box[1])->child_tags(), (std::vector<int>{box[2], box[4], box[5], box[6], box[7]}));
    // The top's four edges (entities 19-22) now bound one face each.
    for (const auto& uses : edge_uses(body)) {
        const bool top_edge = uses.first >= box[18] && uses.first <= box[21];
        EXPECT_EQ(uses.second.size(), top_edge ? 1u : 2u) << uses.first;
    }
}

TEST_F(PkTest, PiercingTheRubberFaceLeavesTheContourFace) {
    const Graph g = contour_with_rubber_face();
    const std::vector<int> tags = made(KI_topology_sheet, g);
    ASSERT_EQ(tags.size(), 14u);
    ASSERT_EQ(pierce(tags[3]), KI_no_errors);
    std::map<int, int> counts = class_counts(tags[0]);
    EXPECT_EQ(counts[KI_class_face], 1);
    EXPECT_EQ(counts[KI_class_loop], 1);
    EXPECT_EQ(counts[KI_class_edge], 4);
    EXPECT_EQ(counts[KI_class_vertex], 4);
    EXPECT_EQ(find_topology_data(tags[0])->extras->body_type, KI_body_sheet);
    for (const auto& uses : edge_uses(tags[0])) EXPECT_EQ(uses.second, (std::vector<int>{tags[4]}));
}

TEST_F(PkTest, PiercingTakesEdgesAndVerticesNoOtherFaceUses) {
    // A cone: the side face holds the base circle and the apex vertex loop.
    Graph cone;
    cone.add(KI_class_body, {2});
    cone.add(KI_class_shell, {3, 4});
    cone.add(KI_class_face, {5, 6});  // side
    cone.add(KI_class_face, {7});     // base
    cone.add(KI_class_loop, {8});
    cone.add(KI_class_loop, {9});  // apex
    cone.add(KI_class_loop, {-8});
    cone.add(KI_class_edge, {10});
    cone.add(KI_class_vertex);  // 9 apex
    cone.add(KI_class_vertex);  // 10 on the base circle
    std::vector<int> tags = made(KI_topology_solid, cone);
    ASSERT_EQ(pierce(tags[2]), KI_no_errors);  // the side: the apex goes, the circle stays for the base
    EXPECT_EQ(class_of(tags[5]), KI_bad_tag);
    EXPECT_EQ(class_of(tags[8]), KI_bad_tag);
    EXPECT_EQ(class_of(tags[7]), KI_class_edge);
    EXPECT_EQ(class_of(tags[9]), KI_class_vertex);
    EXPECT_EQ(pk_layer::body_entities(tags[0]), (std::vector<int>{tags[0], tags[1], tags[3], tags[6], tags[7], tags[9]}));

    // A wire face beside a real one: piercing the real face leaves the
    // edges the wire runs both ways; piercing the wire's face takes its
    // edge and the vertex only it used.
    Graph both;
    both.add(KI_class_body, {2});
    both.add(KI_class_shell, {3, 4});
    both.add(KI_class_face, {5});           // a disc on closed edge 7
    both.add(KI_class_face, {6});           // its other side, with a spur
    both.add(KI_class_loop, {7});
    both.add(KI_class_loop, {-7, 8, -8});   // round the disc, out along the spur and back
    both.add(KI_class_edge, {9});
    both.add(KI_class_edge, {9, 10});       // 8: the spur
    both.add(KI_class_vertex);              // 9
    both.add(KI_class_vertex);              // 10
    tags = made(KI_topology_sheet, both);
    ASSERT_EQ(pierce(tags[3]), KI_no_errors);
    EXPECT_EQ(class_of(tags[5]), KI_bad_tag);       // the loop
    EXPECT_EQ(class_of(tags[7]), KI_bad_tag);       // the spur
    EXPECT_EQ(class_of(tags[9]), KI_bad_tag);       // its far vertex
    EXPECT_EQ(class_of(tags[6]), KI_class_edge);    // the disc's edge
    EXPECT_EQ(class_of(tags[8]), KI_class_vertex);  // and its vertex
}

TEST_F(PkTest, PiercingAFaceThatHeldAShellTogetherSplitsIt) {
    const std::vector<int> tags = made(KI_topology_sheet, strip_of_three());
    ASSERT_EQ(tags.size(), 26u);
    const int body = tags[0];
    const int next = pk_layer::session().last_tag() + 1;
    ASSERT_EQ(pierce(tags[3]), KI_no_errors);  // the middle square
    // The shell keeps the first square; the third is in a new shell after it.
    EXPECT_EQ(find_topology_data(body)->child_tags(), (std::vector<int>{tags[1], next}));
    EXPECT_EQ(find_topology_data(tags[1])->child_tags(), (std::vector<int>{tags[2]}));
    EXPECT_EQ(class_of(next), KI_class_shell);
    EXPECT_EQ(find_topology_data(next)->child_tags(), (std::vector<int>{tags[4]}));
    EXPECT_EQ(find_topology_data(next)->body, body);
    // The middle square's bottom and top edges went; its rungs stay with
    // the outer squares; every vertex stays.
    EXPECT_EQ(class_of(tags[9]), KI_bad_tag);
    EXPECT_EQ(class_of(tags[16]), KI_bad_tag);
    std::map<int, int> counts = class_counts(body);
    EXPECT_EQ(counts[KI_class_shell], 2);
    EXPECT_EQ(counts[KI_class_face], 2);
    EXPECT_EQ(counts[KI_class_edge], 8);
    EXPECT_EQ(counts[KI_class_vertex], 8);
}

TEST_F(PkTest, PierceIsUndoneByRollBack) {
    const std::vector<int> tags = made(KI_topology_sheet, strip_of_three());
    const int attribute = attach_attribute(tags[9], 5);  // on the middle square's bottom edge
    const std::string before = body_digest(tags[0]);
    const long live = pk_layer_live_entities();
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    const int next = pk_layer::session().last_tag() + 1;
    ASSERT_EQ(pierce(tags[3]), KI_no_errors);
    EXPECT_EQ(class_of(attribute), KI_bad_tag);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(body_digest(tags[0]), before);
    EXPECT_EQ(class_of(attribute), KI_class_attribute);
    EXPECT_EQ(class_of(next), KI_bad_tag);
    EXPECT_EQ(pk_layer_live_entities(), live);
}

// --- DELENT of bodies -------------------------------------------------------

TEST_F(PkTest, DeletingABodyTakesItsGraphAndAttributes) {
    const long empty = pk_layer_live_entities();
    const std::vector<int> box = make_unit_box();
    const int on_face = attach_attribute(box[4], 1);
    const int on_body = attach_attribute(box[0], 2);
    const std::string before = body_digest(box[0]);
    const long live = pk_layer_live_entities();
    ASSERT_EQ(live, empty + 36);

    // A part of a body goes only with it.
    for (int part : {box[1], box[2], box[8], box[14], box[26]}) EXPECT_EQ(delent(part), KI_not_a_body_entity);
    EXPECT_EQ(pk_layer_live_entities(), live);
    EXPECT_EQ(body_digest(box[0]), before);

    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    ASSERT_EQ(delent(box[0]), KI_no_errors);
    EXPECT_EQ(pk_layer_live_entities(), empty);
    for (int tag : box) EXPECT_EQ(class_of(tag), KI_bad_tag);
    EXPECT_EQ(class_of(on_face), KI_bad_tag);
    EXPECT_EQ(class_of(on_body), KI_bad_tag);
    EXPECT_EQ(delent(box[0]), KI_bad_tag);

    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(body_digest(box[0]), before);
    EXPECT_EQ(pk_layer_live_entities(), live);
    EXPECT_EQ(class_of(on_face), KI_class_attribute);
}
