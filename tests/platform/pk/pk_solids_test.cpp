// Primitive solids, sweeps and solids from faces: exact volumes, areas and
// places of the bodies made (metres in, millimetres inside), the entities
// an enquiry sees (no seams), the tags a sweep keeps and the lateral faces
// it lists, the pieces CRSOFA makes and their states, bad input (codes,
// nothing made or changed), and roll-back.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/pk/pk_body_test_support.h"
#include "platform/pk/pk_curve_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"
#include "support/test_constants.h"

using namespace pk_test;

namespace {

// The infinity given as a radius, a vector component and an angle in the refusal tests below,
// where a plain range check and not only a check for NaN has to catch it.
const double kInf = std::numeric_limits<double>::infinity();

// --- Calls by value -------------------------------------------------------------

int solid_crspso(const std::vector<double>& centre, double radius, int* body) {
    // The wrapped calls take each argument by address and report through ifail. It starts at -1 so
    // that a call which left it unwritten returns a fixed value instead of an uninitialised one.
    // The wrappers hand the output pointers straight on, so a test can see whether a refused call
    // wrote to them.
    int ifail = -1;
    CRSPSO(centre.data(), &radius, body, &ifail);
    return ifail;
}

// Position and axis go through as bare pointers, so both vectors must hold three components. The
// axis need not be of unit length. Radius and height are in metres.
int crcyso(const std::vector<double>& base, const std::vector<double>& axis, double radius, double height,
           int* body) {
    int ifail = -1;
    CRCYSO(base.data(), axis.data(), &radius, &height, body, &ifail);
    return ifail;
}

// r1 is the radius at the base point and r2 the one at the far end of the axis, height metres
// away. Either may be exactly 0 to give an apex there, but not both.
int crcoso(const std::vector<double>& base, const std::vector<double>& axis, double r1, double r2, double height,
           int* body) {
    int ifail = -1;
    CRCOSO(base.data(), axis.data(), &r1, &r2, &height, body, &ifail);
    return ifail;
}

// The major radius comes before the minor one, and the call wants the minor one to be the smaller:
// 0.1 with 0.1 is refused.
int crtoso(const std::vector<double>& centre, const std::vector<double>& axis, double major, double minor,
           int* body) {
    int ifail = -1;
    CRTOSO(centre.data(), axis.data(), &major, &minor, body, &ifail);
    return ifail;
}

// Sweeps the body in place: the tag passed in is afterwards the swept body, a sheet having become
// a solid and a wire a sheet. On success lateral gets the tag of a new list of the faces swept
// from the edges. The vector is in metres and carries both direction and length.
int sweent(int body, const std::vector<double>& vector, int* lateral) {
    int ifail = -1;
    SWEENT(&body, vector.data(), lateral, &ifail);
    return ifail;
}

// Like sweent(), but turns the body about the axis through point. The angle is in radians and must
// be positive; anything from a full turn up counts as one full turn.
int swient(int body, const std::vector<double>& point, const std::vector<double>& direction, double angle,
           int* lateral) {
    int ifail = -1;
    SWIENT(&body, point.data(), direction.data(), &angle, lateral, &ifail);
    return ifail;
}

// faces is the tag of a list of face tags, not a face. On success bodies and states are the tags
// of two new lists, which the tests read with values_of() and which stay until they are deleted or
// rolled back.
int crsofa(int faces, int option, int* bodies, int* states) {
    int ifail = -1;
    CRSOFA(&faces, &option, bodies, states, &ifail);
    return ifail;
}

// --- Bodies ---------------------------------------------------------------------------

std::shared_ptr<const pk_layer::CompletedBody> solid_completed(int body) {
    // A failure here is recorded but does not stop the test, and the pointer can then come back
    // null, so a caller that wants to go on has to check it as measure() does.
    std::shared_ptr<const pk_layer::CompletedBody> shape;
    EXPECT_EQ(pk_layer::complete_body(body, &shape), KI_no_errors);
    return shape;
}

// The defaults are what measure() returns for a body that can't be completed: zero sizes and valid
// false, so a test that expects a valid body fails on them.
struct Measures {
    double volume = 0.0;  // mm^3
    double area = 0.0;    // mm^2
    gp_Pnt centre;        // of the volume, mm
    bool valid = false;
};

Measures measure(int body) {
    Measures m;
    auto shape = solid_completed(body);
    if (!shape) return m;
    GProp_GProps volume, area;
    // The third argument picks the overload that integrates adaptively to a relative error. It is
    // set a thousand times finer than the 1e-9 that expect_relative_solid() allows, so that the
    // integration of curved faces does not use up the tolerance of the test.
    BRepGProp::VolumeProperties(shape->shape, volume, 1e-12);
    BRepGProp::SurfaceProperties(shape->shape, area, 1e-12);
    // The properties are taken with density 1, so the mass is the volume here and the area in the
    // next line.
    m.volume = volume.Mass();
    m.area = area.Mass();
    m.centre = volume.CentreOfMass();
    m.valid = BRepCheck_Analyzer(shape->shape).IsValid();
    return m;
}

// The tolerance scales with the exact value: a ball of radius 10 mm has 4188.79 mm^3 and may be
// off by about 4.2e-6 mm^3. An exact value of 0 would leave no tolerance at all.
void expect_relative_solid(double value, double exact, const std::string& what) {
    EXPECT_NEAR(value, exact, 1e-9 * std::fabs(exact)) << what;
}

// The number of entities of each class in a body's graph.
std::map<int, int> counts_of(int body) { return pk_test::class_counts(body); }

// Indexing the temporary map gives 0 for a class that isn't in it, which is how a torus can be
// checked for 0 edges and 0 vertices.
int class_count(int body, int cls) { return counts_of(body)[cls]; }

// Gives 0 both when the tag is not found as a body and when the body carries no extras, since the
// type is kept in the extras.
int solid_body_type(int body) {
    const pk_layer::TopologyData* data = nullptr;
    if (pk_layer::find_body(body, &data) != KI_no_errors || !data->extras) return 0;
    return data->extras->body_type;
}

// The class and body of a topological entity (0, 0 for none).
std::pair<int, int> owner_of(int tag) {
    // For a body the second number is its own tag, so comparing the pair with (class, body) checks
    // the kind of an entity and that it still belongs to the expected body in one step.
    const pk_layer::TopologyData* entity = nullptr;
    if (pk_layer::find_topology(tag, &entity) != KI_no_errors) return {0, 0};
    return {entity->cls, entity->body};
}

// The first entity of a class in a body's graph.
int first_of(int body, int cls) {
    // "First" is in the order of body_entities(). The tests use it for sheets of one face, where
    // it is the only one, or where any one edge will do. 0 means there is none.
    for (int tag : pk_layer::body_entities(body))
        if (owner_of(tag).first == cls) return tag;
    return 0;
}

// Keeps the order of body_entities(), so two results can be compared directly to show that the
// same tags are there in the same order, as the test of moved bodies does.
std::vector<int> all_of(int body, int cls) {
    std::vector<int> tags;
    for (int tag : pk_layer::body_entities(body))
        if (owner_of(tag).first == cls) tags.push_back(tag);
    return tags;
}

// Brings an Open CASCADE shape in as a body of the given type. Its coordinates are taken as
// millimetres, unlike those given to the calls wrapped above. After a failure the test goes on.
int solid_imported(const TopoDS_Shape& shape, int type) {
    int body = 0;
    EXPECT_EQ(pk_layer::import_shape(shape, type, nullptr, &body), KI_no_errors);
    return body;
}

// A square sheet of side s (mm) in the plane z = 0 from the origin.
int square_sheet(double s) {
    // The last argument closes the polygon with a fourth edge back to the first corner. Without it
    // the wire would be open and bound no face.
    TopoDS_Wire square =
        BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(s, 0, 0), gp_Pnt(s, s, 0), gp_Pnt(0, s, 0), true);
    return solid_imported(BRepBuilderAPI_MakeFace(square).Face(), KI_body_sheet);
}

// A disc sheet of radius r (mm) about centre in the plane through it
// perpendicular to normal.
int disc_sheet(const gp_Pnt& centre, const gp_Dir& normal, double r) {
    // The circle becomes one closed edge, so a disc has a single edge to sweep and gives a single
    // lateral face. The x direction of the axes is left to gp_Ax2, and with it the place where the
    // circle starts.
    gp_Circ circle(gp_Ax2(centre, normal), r);
    TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge());
    return solid_imported(BRepBuilderAPI_MakeFace(wire).Face(), KI_body_sheet);
}

// A wire body of the half circle of radius r (mm) from (0, 0, -r) through
// (r, 0, 0) to (0, 0, r): both ends on the z axis.
int half_circle_wire(double r) {
    // The middle point decides which half is taken: with (r, 0, 0) the arc stays at x >= 0 in the
    // plane y = 0, so it touches the z axis at its ends but does not cross it.
    Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(gp_Pnt(0, 0, -r), gp_Pnt(r, 0, 0), gp_Pnt(0, 0, r)).Value();
    return solid_imported(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(arc).Edge()).Wire(), KI_body_wire);
}

// A wire body of one straight edge from a to b (mm).
int line_wire(const gp_Pnt& a, const gp_Pnt& b) {
    // The points must be apart: for coincident ones no edge is built and Edge() throws.
    return solid_imported(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(a, b).Edge()).Wire(), KI_body_wire);
}

// Gives an entity an attribute of one integer (of a definition of its own),
// as the attribute calls would.
void give_attribute(int owner, int value) {
    // Writes into the session directly, in the order the references need: the definition first,
    // then the attribute that holds its tag, then the owner, which lists the attribute. The
    // assertions leave only this helper when they fail, not the test that called it.
    pk_layer::Session& session = pk_layer::session();
    auto definition = std::make_shared<pk_layer::AttributeDefinition>();
    definition->name = "TEST/VALUE";
    definition->owner_classes = {KI_class_face};
    definition->field_types = {KI_attribute_field_integer};
    int definition_tag = 0;
    ASSERT_EQ(session.add(pk_layer::AttributeDefinitionData{definition}, &definition_tag), KI_no_errors);
    auto attribute = std::make_shared<pk_layer::Attribute>();
    attribute->definition = definition_tag;
    attribute->owner = owner;
    attribute->ints = {value};
    int attribute_tag = 0;
    ASSERT_EQ(session.add(pk_layer::AttributeData{attribute}, &attribute_tag), KI_no_errors);
    const pk_layer::TopologyData* entity = nullptr;
    ASSERT_EQ(pk_layer::find_topology(owner, &entity), KI_no_errors);
    // The stored entity is read through a const pointer, so the change is made on a copy, which is
    // then put back under the same tag by replace().
    pk_layer::TopologyData changed = *entity;
    // The extras are held through a shared pointer, so they are copied before the new tag is
    // added. Adding to them in place would also change them for whatever else still shares them,
    // such as an earlier state of the entity.
    auto extras = entity->extras ? std::make_shared<pk_layer::TopologyExtras>(*entity->extras)
                                 : std::make_shared<pk_layer::TopologyExtras>();
    extras->attributes.push_back(attribute_tag);
    changed.extras = std::move(extras);
    ASSERT_EQ(session.replace(owner, std::move(changed)), KI_no_errors);
}

// The integers of an entity's attributes (each owned by it), in order.
std::vector<int> owner_attribute_values(int owner) {
    // An empty result means the entity has no attributes or isn't found. A broken link gives {-1}
    // instead, so the two can be told apart in a failed comparison.
    std::vector<int> values;
    const pk_layer::TopologyData* entity = nullptr;
    if (pk_layer::find_topology(owner, &entity) != KI_no_errors || !entity->extras) return values;
    for (int tag : entity->extras->attributes) {
        const pk_layer::Entity* payload = pk_layer::session().find(tag);
        const auto* data = payload ? std::get_if<pk_layer::AttributeData>(payload) : nullptr;
        // The link has to hold both ways: the tag listed by the entity must be a live attribute,
        // and that attribute must name this entity as its owner. Copied attributes that still
        // pointed at the face they came from would fail here.
        if (!data || data->attribute->owner != owner) return {-1};
        values.insert(values.end(), data->attribute->ints.begin(), data->attribute->ints.end());
    }
    return values;
}

// Whether nothing was made since: the last tag and the live entities.
struct Untouched {
    // Both values are taken when the object is constructed, so it has to be made after the set-up
    // and just before the calls under test. The two complement each other: an entity made and
    // deleted again leaves the live count as it was, though a tag was used for it.
    int last = pk_layer::session().last_tag();
    long live = pk_layer_live_entities();
    // May be called again on the same snapshot, as after the null-argument calls. It can't see a
    // body changed in place, for which the tests compare body_digest() as well.
    void check(const std::string& what) const {
        EXPECT_EQ(pk_layer::session().last_tag(), last) << what;
        EXPECT_EQ(pk_layer_live_entities(), live) << what;
    }
};

}  // namespace

// --- Primitives -----------------------------------------------------------------------

TEST_F(PkTest, PrimitivesHaveTheirExactVolumesAreasAndPlaces) {
    // One row per primitive. The expected values are worked out in millimetres from the same sizes
    // that are passed in metres, so a wrong unit conversion shows up as a factor in the volume or
    // area.
    struct Case {
        const char* name;
        std::function<int(int*)> make;
        double volume, area;  // exact, mm
        gp_Pnt centre;        // of the volume, mm
        int faces, edges, vertices;
    };
    // Axes of any length and direction; sizes in metres.
    const double r = 0.05, h = 0.2, r1 = 0.08, r2 = 0.03;
    // The torus radii: the major one from the axis to the middle of the tube, and the minor one of
    // the tube itself.
    const double R = 0.3, t = 0.04;
    // The cylinder's axis is given as (2, 2, 0), so its length must not count. Half the height of
    // 200 mm along the unit axis is 70.71 mm in x and in y, which puts the centre at (170.71,
    // 70.71, 0).
    const double s = std::sqrt(0.5);  // the unit of (1, 1, 0) per component
    const double rm = r * kMm, hm = h * kMm, r1m = r1 * kMm, r2m = r2 * kMm, Rm = R * kMm, tm = t * kMm;
    // Length of the sloping side, needed for the lateral areas: hypot(200, 50) = 206.16 mm for the
    // frustum and hypot(200, 80) = 215.41 mm for the cones with an apex.
    const double slant = std::hypot(hm, r1m - r2m), slant_apex = std::hypot(hm, r1m);
    // The centroid of a frustum lies h (r1^2 + 2 r1 r2 + 3 r2^2) / (4 (r1^2 + r1 r2 + r2^2)) up its axis.
    const double up = hm * (r1m * r1m + 2 * r1m * r2m + 3 * r2m * r2m) / (4 * (r1m * r1m + r1m * r2m + r2m * r2m));
    // For the frustum, up = 200 * 13900 / 38800 = 71.65 mm, so its centre is at z = -28.35 mm. A
    // full cone has its centre a quarter of the height from the base disc. The cone that starts at
    // its apex therefore has it at 150 mm along the axis, which also shows which end got which
    // radius.
    const Case cases[] = {
        {"sphere", [&](int* b) { return solid_crspso({0.1, -0.2, 0.3}, r, b); }, 4.0 / 3.0 * kPi * rm * rm * rm,
         4 * kPi * rm * rm, gp_Pnt(100, -200, 300), 1, 0, 2},
        {"cylinder", [&](int* b) { return crcyso({0.1, 0.0, 0.0}, {2.0, 2.0, 0.0}, r, h, b); },
         kPi * rm * rm * hm, 2 * kPi * rm * rm + 2 * kPi * rm * hm, gp_Pnt(100 + s * hm / 2, s * hm / 2, 0), 3, 2,
         2},
        {"frustum", [&](int* b) { return crcoso({0.0, 0.0, -0.1}, {0.0, 0.0, 3.0}, r1, r2, h, b); },
         kPi * hm / 3 * (r1m * r1m + r1m * r2m + r2m * r2m),
         kPi * (r1m + r2m) * slant + kPi * r1m * r1m + kPi * r2m * r2m, gp_Pnt(0, 0, -100 + up), 3, 2, 2},
        {"cone to its apex", [&](int* b) { return crcoso({0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, r1, 0.0, h, b); },
         kPi * hm / 3 * r1m * r1m, kPi * r1m * slant_apex + kPi * r1m * r1m, gp_Pnt(0, hm / 4, 0), 2, 1, 2},
        {"cone from its apex", [&](int* b) { return crcoso({0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, 0.0, r1, h, b); },
         kPi * hm / 3 * r1m * r1m, kPi * r1m * slant_apex + kPi * r1m * r1m, gp_Pnt(3 * hm / 4, 0, 0), 2, 1, 2},
        {"torus", [&](int* b) { return crtoso({0.0, 0.1, 0.0}, {0.0, 0.0, -1.0}, R, t, b); },
         2 * kPi * kPi * Rm * tm * tm, 4 * kPi * kPi * Rm * tm, gp_Pnt(0, 100, 0), 1, 0, 0},
    };
    for (const Case& c : cases) {
        int body = 0;
        // Stops at the first refusal, because the checks that follow would otherwise be made on
        // tag 0.
        ASSERT_EQ(c.make(&body), KI_no_errors) << c.name;
        EXPECT_EQ(owner_of(body), std::make_pair(int{KI_class_body}, body)) << c.name;
        EXPECT_EQ(solid_body_type(body), KI_body_solid) << c.name;
        const Measures m = measure(body);
        EXPECT_TRUE(m.valid) << c.name;
        expect_relative_solid(m.volume, c.volume, std::string(c.name) + " volume");
        expect_relative_solid(m.area, c.area, std::string(c.name) + " area");
        // An absolute tolerance of 1e-6 mm, as a centre may lie at or near the origin, where a
        // relative one would mean nothing.
        EXPECT_LT(m.centre.Distance(c.centre), 1e-9 * kMm) << c.name;
        // Seams and degenerate edges are Open CASCADE's and not shown.
        EXPECT_EQ(class_count(body, KI_class_face), c.faces) << c.name;
        EXPECT_EQ(class_count(body, KI_class_edge), c.edges) << c.name;
        EXPECT_EQ(class_count(body, KI_class_vertex), c.vertices) << c.name;
        // The one shell shows that each solid has a single closed boundary and no inner void.
        EXPECT_EQ(class_count(body, KI_class_shell), 1) << c.name;
    }
}

// With equal radii the half angle of the cone is 0, which gp_Cone does not allow. CRCOSO still has
// to accept them, and the result is compared with CRCYSO's in volume and in the number of entities
// of each class.
TEST_F(PkTest, ConeOfEqualRadiiIsTheCylinder) {
    int cone = 0, cylinder = 0;
    ASSERT_EQ(crcoso({0, 0, 0}, {0, 0, 1}, 0.05, 0.05, 0.1, &cone), KI_no_errors);
    ASSERT_EQ(crcyso({0, 0, 0}, {0, 0, 1}, 0.05, 0.1, &cylinder), KI_no_errors);
    expect_relative_solid(measure(cone).volume, measure(cylinder).volume, "volume");
    EXPECT_EQ(counts_of(cone), counts_of(cylinder));
}

TEST_F(PkTest, BadPrimitivesGiveCodesAndNoBody) {
    // Good arguments first, then the bad ones. 1e-310 is not zero, but its square underflows to 0,
    // so a length computed from squares can't be used to normalise the vector; it has to be
    // refused like the zero axis.
    const std::vector<double> at{0.1, 0.2, 0.3}, z{0, 0, 1}, zero{0, 0, 0}, nan{kNaN, 0, 0}, far{0, 600, 0},
        tiny{1e-310, 0, 0};
    struct Case {
        const char* name;
        std::function<int(int*)> make;
        int code;
    };
    // Each row spoils one thing and keeps the rest good, so the code can only come from that. Note
    // the rule for cone radii: exactly 0 is an apex and allowed at one end, while 1e-12 lies
    // between 0 and the smallest size and is refused.
    const Case cases[] = {
        {"sphere centre outside", [&](int* b) { return solid_crspso(far, 0.1, b); }, KI_bad_position},
        {"sphere centre not a number", [&](int* b) { return solid_crspso(nan, 0.1, b); }, KI_bad_position},
        {"sphere radius 0", [&](int* b) { return solid_crspso(at, 0.0, b); }, KI_bad_value},
        {"sphere radius below 1e-8 m", [&](int* b) { return solid_crspso(at, 1e-9, b); }, KI_bad_value},
        {"sphere radius negative", [&](int* b) { return solid_crspso(at, -0.1, b); }, KI_bad_value},
        {"sphere radius not a number", [&](int* b) { return solid_crspso(at, kNaN, b); }, KI_bad_value},
        {"sphere radius infinite", [&](int* b) { return solid_crspso(at, kInf, b); }, KI_bad_value},
        {"sphere radius above 1000 m", [&](int* b) { return solid_crspso(at, 1000.5, b); }, KI_bad_value},
        {"cylinder zero axis", [&](int* b) { return crcyso(at, zero, 0.1, 0.2, b); }, KI_bad_vector},
        {"cylinder vanishing axis", [&](int* b) { return crcyso(at, tiny, 0.1, 0.2, b); }, KI_bad_vector},
        {"cylinder axis not a number", [&](int* b) { return crcyso(at, nan, 0.1, 0.2, b); }, KI_bad_vector},
        {"cylinder base outside", [&](int* b) { return crcyso(far, z, 0.1, 0.2, b); }, KI_bad_position},
        {"cylinder radius 0", [&](int* b) { return crcyso(at, z, 0.0, 0.2, b); }, KI_bad_value},
        {"cylinder height 0", [&](int* b) { return crcyso(at, z, 0.1, 0.0, b); }, KI_bad_value},
        {"cylinder height negative", [&](int* b) { return crcyso(at, z, 0.1, -0.2, b); }, KI_bad_value},
        {"cylinder height not a number", [&](int* b) { return crcyso(at, z, 0.1, kNaN, b); }, KI_bad_value},
        {"cone both radii 0", [&](int* b) { return crcoso(at, z, 0.0, 0.0, 0.2, b); }, KI_bad_value},
        {"cone radius negative", [&](int* b) { return crcoso(at, z, -0.1, 0.1, 0.2, b); }, KI_bad_value},
        {"cone radius not a number", [&](int* b) { return crcoso(at, z, 0.1, kNaN, 0.2, b); }, KI_bad_value},
        {"cone radius below 1e-8 m", [&](int* b) { return crcoso(at, z, 1e-12, 0.1, 0.2, b); }, KI_bad_value},
        {"cone height 0", [&](int* b) { return crcoso(at, z, 0.1, 0.0, 0.0, b); }, KI_bad_value},
        {"cone zero axis", [&](int* b) { return crcoso(at, zero, 0.1, 0.0, 0.2, b); }, KI_bad_vector},
        {"torus minor equal to major", [&](int* b) { return crtoso(at, z, 0.1, 0.1, b); }, KI_bad_value},
        {"torus minor above major", [&](int* b) { return crtoso(at, z, 0.1, 0.2, b); }, KI_bad_value},
        {"torus minor 0", [&](int* b) { return crtoso(at, z, 0.1, 0.0, b); }, KI_bad_value},
        {"torus major not a number", [&](int* b) { return crtoso(at, z, kNaN, 0.05, b); }, KI_bad_value},
        {"torus axis not a number", [&](int* b) { return crtoso(at, nan, 0.1, 0.05, b); }, KI_bad_vector},
        {"torus centre outside", [&](int* b) { return crtoso(far, z, 0.1, 0.05, b); }, KI_bad_position},
    };
    const Untouched untouched;
    for (const Case& c : cases) {
        // -7 is a marker. A refused call must leave the output cell alone, so the marker has to be
        // there afterwards; a cell set to 0 would count as a failure too.
        int body = -7;
        EXPECT_EQ(c.make(&body), c.code) << c.name;
        EXPECT_EQ(body, -7) << c.name;
    }
    untouched.check("refused primitives");

    // Null pointers and a missing ifail cell.
    const double radius = 0.1, height = 0.2;
    int body = -7, ifail = -1;
    CRSPSO(nullptr, &radius, &body, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    CRCYSO(at.data(), z.data(), &radius, nullptr, &body, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    CRCOSO(at.data(), z.data(), &radius, &radius, &height, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    // height and radius serve as major 0.2 and minor 0.1 here, which make a good torus, so the
    // null axis is the only reason to refuse.
    CRTOSO(at.data(), nullptr, &height, &radius, &body, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    // Without an ifail cell the call can't report anything. That it returned without making a body
    // is seen from the marker and from the snapshot.
    CRSPSO(at.data(), &radius, &body, nullptr);
    EXPECT_EQ(body, -7);
    untouched.check("null arguments");
}

TEST_F(PkTest, RolledBackPrimitiveIsGone) {
    int before = 0;
    // A body made before the mark, to show that the roll-back takes away only what came after it.
    ASSERT_EQ(solid_crspso({0, 0, 0}, 0.1, &before), KI_no_errors);
    const std::string digest = body_digest(before);
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    // After the roll-back only the live count of this snapshot is compared. Nothing is claimed
    // about the last tag, so check() is not used.
    const Untouched untouched;
    int body = 0;
    ASSERT_EQ(crcyso({0, 0, 0}, {0, 0, 1}, 0.1, 0.1, &body), KI_no_errors);
    ASSERT_EQ(rolblm(), KI_no_errors);
    // The tag was good before the roll-back and must now be refused like one that was never given.
    EXPECT_EQ(class_of(body), KI_bad_tag);
    EXPECT_EQ(pk_layer_live_entities(), untouched.live);
    EXPECT_EQ(body_digest(before), digest);
}

// --- Sweeps -------------------------------------------------------------------------------

TEST_F(PkTest, SweptSquareIsTheBoxWithFourLateralFaces) {
    const double s = 10.0;  // mm
    const int body = square_sheet(s);
    // The tags are noted before the sweep, because afterwards the body has 6 faces and 12 edges
    // and the original ones could not be picked out.
    const int face = first_of(body, KI_class_face);
    const std::vector<int> edges = all_of(body, KI_class_edge);
    ASSERT_NE(face, 0);
    ASSERT_EQ(edges.size(), 4u);
    int lateral = 0;
    ASSERT_EQ(sweent(body, {0.0, 0.0, -0.02}, &lateral), KI_no_errors);

    EXPECT_EQ(solid_body_type(body), KI_body_solid);
    const Measures m = measure(body);
    EXPECT_TRUE(m.valid);
    // -0.02 m is 20 mm downwards: 10 * 10 * 20 = 2000 mm^3, and an area of 200 + 800 = 1000 mm^2.
    expect_relative_solid(m.volume, s * s * 20.0, "box volume");
    expect_relative_solid(m.area, 2 * s * s + 4 * s * 20.0, "box area");
    // The volume would be the same for a sweep upwards; the centre at z = -10 shows that the sign
    // of the vector was kept.
    EXPECT_LT(m.centre.Distance(gp_Pnt(s / 2, s / 2, -10.0)), 1e-9);
    EXPECT_EQ(class_count(body, KI_class_face), 6);
    EXPECT_EQ(class_count(body, KI_class_edge), 12);
    EXPECT_EQ(class_count(body, KI_class_vertex), 8);

    // The body, its face (now the box's bottom) and its edges keep their tags.
    EXPECT_EQ(owner_of(face), std::make_pair(int{KI_class_face}, body));
    for (int edge : edges) EXPECT_EQ(owner_of(edge), std::make_pair(int{KI_class_edge}, body));

    // Four lateral faces of the body, none of them the swept face.
    const std::vector<int> sides = values_of(lateral);
    ASSERT_EQ(sides.size(), 4u);
    for (int side : sides) {
        EXPECT_EQ(owner_of(side), std::make_pair(int{KI_class_face}, body));
        EXPECT_NE(side, face);
    }
    EXPECT_EQ(class_of(lateral), KI_class_tag_list);
    // The list is an entity apart from the body, so it can be deleted while the body stays.
    EXPECT_EQ(delent(lateral), KI_no_errors);
}

TEST_F(PkTest, SweptFaceKeepsItsAttributes) {
    const int body = square_sheet(10.0);
    const int face = first_of(body, KI_class_face);
    // Given before the sweep, so that it has to survive the rebuilding of the body around the
    // face. The new lateral faces must not inherit it.
    give_attribute(face, 41);
    int lateral = 0;
    ASSERT_EQ(sweent(body, {0.0, 0.0, 0.01}, &lateral), KI_no_errors);
    EXPECT_EQ(owner_attribute_values(face), std::vector<int>{41});
    for (int side : values_of(lateral)) EXPECT_EQ(owner_attribute_values(side), std::vector<int>{});
}

TEST_F(PkTest, DiscSwungAFullTurnIsTheTorus) {
    const double R = 30.0, r = 10.0;  // mm
    // The disc stands in the plane y = 0, which contains the z axis, with its centre 30 mm from it
    // and a radius of 10 mm, so it stays clear of the axis.
    const int body = disc_sheet(gp_Pnt(R, 0, 0), gp_Dir(0, 1, 0), r);
    int lateral = 0;
    ASSERT_EQ(swient(body, {0, 0, 0}, {0, 0, 1}, 2 * kPi, &lateral), KI_no_errors);
    EXPECT_EQ(solid_body_type(body), KI_body_solid);
    const Measures m = measure(body);
    EXPECT_TRUE(m.valid);
    // By Pappus the volume is the disc's area times the path of its centre, 100 pi * 60 pi =
    // 59217.6 mm^3, and the area is the circumference times the same path, 11843.5 mm^2.
    expect_relative_solid(m.volume, 2 * kPi * kPi * R * r * r, "torus volume");
    expect_relative_solid(m.area, 4 * kPi * kPi * R * r, "torus area");
    // One face swept from the disc's one edge; no ends.
    const std::vector<int> sides = values_of(lateral);
    ASSERT_EQ(sides.size(), 1u);
    EXPECT_EQ(owner_of(sides[0]), std::make_pair(int{KI_class_face}, body));
    // After a full turn start and end coincide, so the disc itself is no longer a face of the
    // body. After a part turn both ends would be there.
    EXPECT_EQ(class_count(body, KI_class_face), 1);
    EXPECT_EQ(delent(lateral), KI_no_errors);
}

TEST_F(PkTest, ProfileClosedAlongTheAxisSwingsToASolid) {
    // A vase's profile closed down to the axis and along it: a half disc
    // whose diameter lies on the z axis, and a rectangle with one side on it.
    const double r = 10.0;
    Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(gp_Pnt(0, 0, -r), gp_Pnt(r, 0, 0), gp_Pnt(0, 0, r)).Value();
    // The arc runs up from (0, 0, -r) to (0, 0, r) and the straight edge runs back down, so the
    // two join end to end into a closed wire that can bound a face.
    BRepBuilderAPI_MakeWire half(BRepBuilderAPI_MakeEdge(arc).Edge(),
                                 BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, r), gp_Pnt(0, 0, -r)).Edge());
    const int ball = solid_imported(BRepBuilderAPI_MakeFace(half.Wire()).Face(), KI_body_sheet);
    TopoDS_Wire side =
        BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(r, 0, 0), gp_Pnt(r, 0, 20), gp_Pnt(0, 0, 20), true);
    const int drum = solid_imported(BRepBuilderAPI_MakeFace(side).Face(), KI_body_sheet);
    struct Case {
        int body;
        double volume;
        std::size_t sides;
    };
    // The ball's lateral face comes from its arc, the drum's three from the
    // sides off the axis; the sides on the axis sweep no face.
    for (const Case& c : {Case{ball, 4.0 / 3.0 * kPi * r * r * r, 1}, Case{drum, kPi * r * r * 20, 3}}) {
        // Both bodies go through the same checks: the ball should have 4188.79 mm^3, and the drum,
        // of radius 10 and height 20, 6283.19 mm^3.
        int lateral = 0;
        ASSERT_EQ(swient(c.body, {0, 0, 0}, {0, 0, 1}, 2 * kPi, &lateral), KI_no_errors);
        EXPECT_EQ(solid_body_type(c.body), KI_body_solid);
        const Measures m = measure(c.body);
        EXPECT_TRUE(m.valid);
        expect_relative_solid(m.volume, c.volume, "volume");
        EXPECT_EQ(values_of(lateral).size(), c.sides);
        // The body has as many faces as the lateral list, so neither a start or end face nor a
        // face inside along the axis was left over.
        EXPECT_EQ(class_count(c.body, KI_class_face), static_cast<int>(c.sides));
    }
}

TEST_F(PkTest, SwingBeyondAFullTurnIsAFullTurn) {
    const double R = 30.0, r = 10.0;
    // The first angle falls short of a full turn by less than the angular tolerance and has to
    // close all the same. 7.0 and 100.0 tell limiting from wrapping round: 7.0 - 2 pi = 0.717
    // would give only about 11% of the torus's volume.
    for (double angle : {2 * kPi - 1e-12, 2 * kPi + 1e-9, 7.0, 100.0}) {
        // A new disc for each angle, since the sweep turns the sheet into a solid, and solids are
        // refused.
        const int body = disc_sheet(gp_Pnt(R, 0, 0), gp_Dir(0, 1, 0), r);
        int lateral = 0;
        ASSERT_EQ(swient(body, {0, 0, 0}, {0, 0, 1}, angle, &lateral), KI_no_errors) << angle;
        const Measures m = measure(body);
        EXPECT_TRUE(m.valid) << angle;
        expect_relative_solid(m.volume, 2 * kPi * kPi * R * r * r, "torus volume");
    }
}

TEST_F(PkTest, PartSwingKeepsTheFaceAsItsStart) {
    // A square of side 10 mm from x = 20 mm swung a quarter turn about the
    // y axis: Pappus's volume, the area times the path of its centroid.
    TopoDS_Wire square = BRepBuilderAPI_MakePolygon(gp_Pnt(20, 0, 0), gp_Pnt(30, 0, 0), gp_Pnt(30, 10, 0),
                                                    gp_Pnt(20, 10, 0), true);
    const int body = solid_imported(BRepBuilderAPI_MakeFace(square).Face(), KI_body_sheet);
    const int face = first_of(body, KI_class_face);
    int lateral = 0;
    ASSERT_EQ(swient(body, {0, 0, 0}, {0, 1, 0}, kPi / 2, &lateral), KI_no_errors);
    const Measures m = measure(body);
    EXPECT_TRUE(m.valid);
    // The centroid is 25 mm from the axis, so its path is 25 * pi / 2 = 39.27 mm and the volume
    // 3926.99 mm^3.
    expect_relative_solid(m.volume, 100.0 * 25.0 * kPi / 2, "swung square's volume");
    EXPECT_EQ(owner_of(face), std::make_pair(int{KI_class_face}, body));
    // Four faces swept from the edges, plus the original face at the start and a new one at the
    // end.
    EXPECT_EQ(class_count(body, KI_class_face), 6);
    const std::vector<int> sides = values_of(lateral);
    EXPECT_EQ(sides.size(), 4u);
    for (int side : sides) EXPECT_NE(side, face);
}

TEST_F(PkTest, SweptWireIsASheet) {
    // A line of 10 mm moved 5 mm across itself gives a planar strip of 50 mm^2. The area of a
    // plane needs no adaptive integration, unlike that of the sphere below.
    const int line = line_wire(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    int lateral = 0;
    ASSERT_EQ(sweent(line, {0.0, 0.005, 0.0}, &lateral), KI_no_errors);
    EXPECT_EQ(solid_body_type(line), KI_body_sheet);
    EXPECT_EQ(values_of(lateral).size(), 1u);
    EXPECT_EQ(class_count(line, KI_class_face), 1);
    GProp_GProps area;
    BRepGProp::SurfaceProperties(solid_completed(line)->shape, area);
    expect_relative_solid(area.Mass(), 50.0, "swept line's area");

    // An open profile swung a full turn is a sheet too, closed or not.
    const int arc = half_circle_wire(10.0);
    ASSERT_EQ(swient(arc, {0, 0, 0}, {0, 0, 1}, 2 * kPi, &lateral), KI_no_errors);
    // The swept surface is a whole sphere and encloses a volume, yet a wire gives a sheet. Making
    // a solid of such faces is left to CRSOFA, as a later test does.
    EXPECT_EQ(solid_body_type(arc), KI_body_sheet);
    EXPECT_EQ(values_of(lateral).size(), 1u);
    GProp_GProps sphere;
    BRepGProp::SurfaceProperties(solid_completed(arc)->shape, sphere, 1e-12);
    expect_relative_solid(sphere.Mass(), 4 * kPi * 100.0, "swung half circle's area");
}

TEST_F(PkTest, ProfileAcrossTheAxisIsNotSwung) {
    // A disc whose centre lies on the axis, and a line crossing it.
    const int disc = disc_sheet(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0), 10.0);
    // The line meets the z axis at (0, 0, 5), its middle. Both profiles lie in a plane with the
    // axis and reach to both sides of it, so the swept shape would run through itself.
    const int line = line_wire(gp_Pnt(-5, 0, 0), gp_Pnt(5, 0, 10));
    for (int body : {disc, line}) {
        // Both the digest and the snapshot are needed: the sweep works in place, so a half-done
        // change to the body need not make a new entity.
        const std::string digest = body_digest(body);
        const Untouched untouched;
        int lateral = -7;
        EXPECT_EQ(swient(body, {0, 0, 0}, {0, 0, 1}, kPi, &lateral), KI_invalid_geometry);
        EXPECT_EQ(lateral, -7);
        untouched.check("crossing the axis");
        EXPECT_EQ(body_digest(body), digest);
    }
    // Touching the axis is not crossing it.
    const int half = half_circle_wire(10.0);
    int lateral = 0;
    EXPECT_EQ(swient(half, {0, 0, 0}, {0, 0, 1}, kPi, &lateral), KI_no_errors);
}

TEST_F(PkTest, BadSweepsGiveCodesAndChangeNothing) {
    const int sheet = square_sheet(10.0);
    const int face = first_of(sheet, KI_class_face);
    int solid = 0;
    ASSERT_EQ(crcyso({0, 0, 0}, {0, 0, 1}, 0.1, 0.1, &solid), KI_no_errors);
    int list = 0;
    ASSERT_EQ(crlist(KI_class_tag_list, &list), KI_no_errors);
    // A tag well beyond the last one given, so no entity can have it.
    const int dead = pk_layer::session().last_tag() + 100;
    const std::vector<double> up{0, 0, 0.01}, at{0, 0, 0}, z{0, 0, 1};
    struct Case {
        const char* name;
        std::function<int(int*)> sweep;
        int code;
    };
    // The rows for bad angles use an axis through x = -100 mm parallel to y. It lies in the plane
    // of the sheet but clear of it, so the swing itself would be possible and only the angle is at
    // fault.
    const Case cases[] = {
        {"dead tag", [&](int* l) { return sweent(dead, up, l); }, KI_bad_tag},
        {"tag 0", [&](int* l) { return swient(0, at, z, 1.0, l); }, KI_bad_tag},
        {"a face for the body", [&](int* l) { return sweent(face, up, l); }, KI_wrong_class},
        {"a list for the body", [&](int* l) { return swient(list, at, z, 1.0, l); }, KI_wrong_class},
        {"a solid", [&](int* l) { return sweent(solid, up, l); }, KI_wrong_class},
        {"a solid swung", [&](int* l) { return swient(solid, {1, 0, 0}, z, 1.0, l); }, KI_wrong_class},
        {"zero vector", [&](int* l) { return sweent(sheet, {0, 0, 0}, l); }, KI_bad_vector},
        {"vector of 1e-9 m", [&](int* l) { return sweent(sheet, {0, 0, 1e-9}, l); }, KI_bad_vector},
        {"vector not a number", [&](int* l) { return sweent(sheet, {0, kNaN, 0.01}, l); }, KI_bad_vector},
        {"vector infinite", [&](int* l) { return sweent(sheet, {0, 0, kInf}, l); }, KI_bad_vector},
        {"vector above 1000 m", [&](int* l) { return sweent(sheet, {0, 0, 1000.5}, l); }, KI_bad_vector},
        {"axis point outside", [&](int* l) { return swient(sheet, {0, 600, 0}, z, 1.0, l); }, KI_bad_position},
        {"axis point not a number", [&](int* l) { return swient(sheet, {kNaN, 0, 0}, z, 1.0, l); },
         KI_bad_position},
        {"zero axis", [&](int* l) { return swient(sheet, at, {0, 0, 0}, 1.0, l); }, KI_bad_vector},
        {"axis not a number", [&](int* l) { return swient(sheet, at, {0, kNaN, 1}, 1.0, l); }, KI_bad_vector},
        {"angle 0", [&](int* l) { return swient(sheet, {-0.1, 0, 0}, {0, 1, 0}, 0.0, l); }, KI_bad_value},
        {"angle below 1e-11", [&](int* l) { return swient(sheet, {-0.1, 0, 0}, {0, 1, 0}, 1e-12, l); },
         KI_bad_value},
        {"angle negative", [&](int* l) { return swient(sheet, {-0.1, 0, 0}, {0, 1, 0}, -1.0, l); }, KI_bad_value},
        {"angle not a number", [&](int* l) { return swient(sheet, {-0.1, 0, 0}, {0, 1, 0}, kNaN, l); },
         KI_bad_value},
        {"angle infinite", [&](int* l) { return swient(sheet, {-0.1, 0, 0}, {0, 1, 0}, kInf, l); }, KI_bad_value},
    };
    // The digests show that neither the sheet nor the solid was changed in place. The snapshot
    // below is taken last, after the set-up made its entities.
    const std::string digest = body_digest(sheet);
    const std::string solid_digest = body_digest(solid);
    const Untouched untouched;
    for (const Case& c : cases) {
        int lateral = -7;
        EXPECT_EQ(c.sweep(&lateral), c.code) << c.name;
        EXPECT_EQ(lateral, -7) << c.name;
    }
    untouched.check("refused sweeps");
    EXPECT_EQ(body_digest(sheet), digest);
    EXPECT_EQ(body_digest(solid), solid_digest);

    // Good vector and angle for the direct calls, which are needed because the wrappers can't pass
    // a null pointer.
    const double vector[3] = {0, 0, 0.01};
    int ifail = -1, lateral = -7;
    SWEENT(&sheet, vector, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    SWEENT(&sheet, nullptr, &lateral, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    const double angle = 1.0;
    SWIENT(&sheet, at.data(), z.data(), &angle, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    SWIENT(&sheet, at.data(), z.data(), nullptr, &lateral, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    untouched.check("null arguments");
    EXPECT_EQ(body_digest(sheet), digest);
}

// Planar faces Open CASCADE's face maker takes but its checker refuses: a
// loop that crosses itself, and a hole outside the face. Swept out of their
// plane they would give invalid solids, so they are not swept.
TEST_F(PkTest, InvalidPlanarFacesAreNotSwept) {
    const double s = 10.0;  // mm
    // The second and third corners are swapped against a square's order, so the two diagonals are
    // edges and cross at (5, 5).
    const TopoDS_Wire bow_tie =
        BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(s, s, 0), gp_Pnt(s, 0, 0), gp_Pnt(0, s, 0), true);
    const TopoDS_Wire square =
        BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(s, 0, 0), gp_Pnt(s, s, 0), gp_Pnt(0, s, 0), true);
    // The hole runs the opposite way to the outer loop, as a hole should, so its place is what is
    // wrong: it covers x from 30 to 40 mm while the square ends at 10.
    const TopoDS_Wire far_hole = TopoDS::Wire(
        BRepBuilderAPI_MakePolygon(gp_Pnt(3 * s, 0, 0), gp_Pnt(4 * s, 0, 0), gp_Pnt(4 * s, s, 0),
                                   gp_Pnt(3 * s, s, 0), true)
            .Wire()
            .Reversed());
    BRepBuilderAPI_MakeFace with_far_hole(square);
    with_far_hole.Add(far_hole);
    const struct {
        const char* name;
        TopoDS_Face face;
    } cases[] = {
        {"loop crossing itself", BRepBuilderAPI_MakeFace(bow_tie).Face()},
        {"hole outside the face", with_far_hole.Face()},
    };
    for (const auto& c : cases) {
        // Makes sure the case is what the test needs. If the checker took the face, a refusal by
        // the sweep would prove nothing.
        ASSERT_FALSE(BRepCheck_Analyzer(c.face).IsValid()) << c.name;
        // The import accepts these faces, so it falls to the sweep to refuse them and to leave the
        // sheet as it was.
        const int sheet = solid_imported(c.face, KI_body_sheet);
        ASSERT_NE(sheet, 0) << c.name;
        const std::string digest = body_digest(sheet);
        int lateral = -7;
        EXPECT_EQ(sweent(sheet, {0, 0, 0.01}, &lateral), KI_invalid_geometry) << c.name;
        EXPECT_EQ(lateral, -7) << c.name;
        EXPECT_EQ(solid_body_type(sheet), KI_body_sheet) << c.name;
        EXPECT_EQ(body_digest(sheet), digest) << c.name;
    }
}

TEST_F(PkTest, RolledBackSweepsRestoreTheBody) {
    const int square = square_sheet(10.0);
    const int disc = disc_sheet(gp_Pnt(30, 0, 0), gp_Dir(0, 1, 0), 10.0);
    const int arc = half_circle_wire(10.0);
    struct Case {
        const char* name;
        int body;
        std::function<int(int*)> sweep;
    };
    // The first two rows share the square. The quarter turn can only succeed if the roll-back
    // after the prism has made it a sheet again, since a solid would be refused.
    const Case cases[] = {
        {"prism", square, [&](int* l) { return sweent(square, {0, 0, 0.02}, l); }},
        {"quarter turn", square, [&](int* l) { return swient(square, {-0.01, 0, 0}, {0, 1, 0}, kPi / 2, l); }},
        {"full turn", disc, [&](int* l) { return swient(disc, {0, 0, 0}, {0, 0, 1}, 2 * kPi, l); }},
        {"wire", arc, [&](int* l) { return swient(arc, {0, 0, 0}, {0, 0, 1}, 2 * kPi, l); }},
    };
    for (const Case& c : cases) {
        const std::string digest = body_digest(c.body);
        // Measuring also completes the body before the sweep, so the comparison at the end covers
        // what is derived from the body and not only what the digest reads.
        const Measures before = measure(c.body);
        int mark = 0;
        ASSERT_EQ(rolsmk(&mark), KI_no_errors);
        // Counted after the mark and before the sweep, so the lateral list and the faces, edges
        // and vertices added must all be gone to get back to it.
        const long live = pk_layer_live_entities();
        int lateral = 0;
        ASSERT_EQ(c.sweep(&lateral), KI_no_errors) << c.name;
        // Guards the check that follows: if the digest did not notice the sweep, finding it equal
        // after the roll-back would mean nothing.
        EXPECT_NE(body_digest(c.body), digest) << c.name;
        ASSERT_EQ(rolblm(), KI_no_errors);
        EXPECT_EQ(body_digest(c.body), digest) << c.name;
        EXPECT_EQ(class_of(lateral), KI_bad_tag) << c.name;
        EXPECT_EQ(pk_layer_live_entities(), live) << c.name;
        // The completed shape is the one before, not the swept one.
        const Measures after = measure(c.body);
        // Compared exactly, without a tolerance: the same shape measured in the same way has to
        // give the same numbers.
        EXPECT_EQ(after.area, before.area) << c.name;
        EXPECT_EQ(after.volume, before.volume) << c.name;
    }
}

// --- Solids from faces ---------------------------------------------------------------------

TEST_F(PkTest, LateralFacesOfAFullTurnMakeOneSolid) {
    const double r = 10.0;
    const int arc = half_circle_wire(r);
    int lateral = 0;
    ASSERT_EQ(swient(arc, {0, 0, 0}, {0, 0, 1}, 2 * kPi, &lateral), KI_no_errors);
    // Taken after the swing, because the faces handed to CRSOFA belong to the swung body in that
    // state.
    const std::string digest = body_digest(arc);
    int bodies = 0, states = 0;
    // The one face closes on itself along its seam and at both poles, so it bounds a ball without
    // any other face.
    ASSERT_EQ(crsofa(lateral, KI_solid_from_faces, &bodies, &states), KI_no_errors);
    const std::vector<int> made = values_of(bodies);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(values_of(states), std::vector<int>{KI_solid_made});
    EXPECT_EQ(class_of(states), KI_class_integer_list);
    EXPECT_EQ(solid_body_type(made[0]), KI_body_solid);
    const Measures m = measure(made[0]);
    EXPECT_TRUE(m.valid);
    expect_relative_solid(m.volume, 4.0 / 3.0 * kPi * r * r * r, "ball's volume");
    // The faces were copied: the swung body is as it was.
    EXPECT_EQ(body_digest(arc), digest);
    for (int list : {bodies, states, lateral}) EXPECT_EQ(delent(list), KI_no_errors);
}

TEST_F(PkTest, FacesOfTwoBodiesAreSewnIntoOneSolid) {
    // Two quarter circles, each its own wire body, swung a full turn: two
    // half spheres that meet along the equator but share no edge.
    const double r = 10.0, h = r * std::sqrt(0.5);
    // Collects the lateral faces of both halves. For z = -1 the arc goes from (0, 0, -10) through
    // (7.07, 0, -7.07) to (10, 0, 0), and for z = 1 it is the mirror image, so both end on the
    // equator.
    std::vector<int> faces;
    for (double z : {-1.0, 1.0}) {
        Handle(Geom_TrimmedCurve) arc =
            GC_MakeArcOfCircle(gp_Pnt(0, 0, z * r), gp_Pnt(h, 0, z * h), gp_Pnt(r, 0, 0)).Value();
        const int wire = solid_imported(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(arc).Edge()).Wire(), KI_body_wire);
        int lateral = 0;
        ASSERT_EQ(swient(wire, {0, 0, 0}, {0, 0, 1}, 2 * kPi, &lateral), KI_no_errors);
        const std::vector<int> sides = values_of(lateral);
        faces.insert(faces.end(), sides.begin(), sides.end());
    }
    ASSERT_EQ(faces.size(), 2u);
    // The point of the test is lost if the faces belong to one body, so this has to hold before
    // they are sewn.
    ASSERT_NE(owner_of(faces[0]).second, owner_of(faces[1]).second);
    int bodies = 0, states = 0;
    ASSERT_EQ(crsofa(list_of(KI_class_tag_list, faces), KI_solid_from_faces, &bodies, &states), KI_no_errors);
    const std::vector<int> made = values_of(bodies);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(values_of(states), std::vector<int>{KI_solid_made});
    const Measures m = measure(made[0]);
    EXPECT_TRUE(m.valid);
    expect_relative_solid(m.volume, 4.0 / 3.0 * kPi * r * r * r, "ball's volume");
    // Sewing joins the halves along the equator but does not merge them into one spherical face.
    EXPECT_EQ(class_count(made[0], KI_class_face), 2);
}

TEST_F(PkTest, FacesOfASolidMakeItAgain) {
    int cylinder = 0;
    ASSERT_EQ(crcyso({0.1, 0, 0}, {0, 1, 1}, 0.02, 0.05, &cylinder), KI_no_errors);
    // Each face given twice: taken once.
    std::vector<int> faces = all_of(cylinder, KI_class_face);
    faces.insert(faces.end(), faces.begin(), faces.end());
    const int list = list_of(KI_class_tag_list, faces);
    int bodies = 0, states = 0;
    ASSERT_EQ(crsofa(list, KI_solid_from_faces, &bodies, &states), KI_no_errors);
    const std::vector<int> made = values_of(bodies);
    ASSERT_EQ(made.size(), 1u);
    // A new body must be made, not the tag of the old one handed back, even though the faces
    // already bound a solid.
    EXPECT_NE(made[0], cylinder);
    EXPECT_EQ(values_of(states), std::vector<int>{KI_solid_made});
    const Measures m = measure(made[0]);
    EXPECT_TRUE(m.valid);
    expect_relative_solid(m.volume, measure(cylinder).volume, "cylinder again");
    EXPECT_EQ(counts_of(made[0]), counts_of(cylinder));
}

TEST_F(PkTest, SewnFacesTakeTheAttributesOfTheFacesCopied) {
    int cone = 0;
    // Radii of 30 and 10 mm and a height of 50 mm give faces of about 2827, 314 and 6767 mm^2.
    // Rounded to whole mm^2 they differ, so the area can serve as a key to find the copy of each
    // face.
    ASSERT_EQ(crcoso({0, 0, 0}, {0, 0, 1}, 0.03, 0.01, 0.05, &cone), KI_no_errors);
    const std::vector<int> faces = all_of(cone, KI_class_face);
    ASSERT_EQ(faces.size(), 3u);
    // Each face's attribute tells it by its kind of surface and its area.
    std::map<long, int> value_of_area;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        give_attribute(faces[i], static_cast<int>(100 + i));
        GProp_GProps area;
        BRepGProp::SurfaceProperties(*solid_completed(cone)->find(faces[i]), area);
        value_of_area[std::lround(area.Mass())] = static_cast<int>(100 + i);
    }
    // Three different keys, or two faces would share an entry and the later one would hide the
    // earlier.
    ASSERT_EQ(value_of_area.size(), 3u);
    const int list = list_of(KI_class_tag_list, faces);
    int bodies = 0, states = 0;
    ASSERT_EQ(crsofa(list, KI_solid_from_faces, &bodies, &states), KI_no_errors);
    const std::vector<int> made = values_of(bodies);
    ASSERT_EQ(made.size(), 1u);
    const auto solid = solid_completed(made[0]);
    for (int face : all_of(made[0], KI_class_face)) {
        GProp_GProps area;
        BRepGProp::SurfaceProperties(*solid->find(face), area);
        // An area that matches none of the originals would look up 0, which no face was given, so
        // the comparison fails instead of passing by chance.
        EXPECT_EQ(owner_attribute_values(face), std::vector<int>{value_of_area[std::lround(area.Mass())]});
    }
    // The originals still have theirs, so the attributes were copied and not moved. As
    // owner_attribute_values() checks the owner, each copy must also name its own new face.
    for (std::size_t i = 0; i < faces.size(); ++i)
        EXPECT_EQ(owner_attribute_values(faces[i]), std::vector<int>{static_cast<int>(100 + i)});
}

TEST_F(PkTest, OpenFacesMakeSheetsOnePerPiece) {
    // A tube (a line swung a full turn, not reaching the axis) and, apart
    // from it, a square.
    const int tube = line_wire(gp_Pnt(10, 0, 0), gp_Pnt(10, 0, 20));
    int lateral = 0;
    ASSERT_EQ(swient(tube, {0, 0, 0}, {0, 0, 1}, 2 * kPi, &lateral), KI_no_errors);
    const int square = square_sheet(5.0);
    std::vector<int> faces = values_of(lateral);
    faces.push_back(first_of(square, KI_class_face));
    const int list = list_of(KI_class_tag_list, faces);
    int bodies = 0, states = 0;
    ASSERT_EQ(crsofa(list, KI_solid_from_faces, &bodies, &states), KI_no_errors);
    const std::vector<int> made = values_of(bodies);
    ASSERT_EQ(made.size(), 2u);
    // One state per body made. Faces that don't close up are no error: the call succeeds and the
    // state tells that the piece is open.
    EXPECT_EQ(values_of(states), (std::vector<int>{KI_solid_open, KI_solid_open}));
    for (int body : made) {
        EXPECT_EQ(solid_body_type(body), KI_body_sheet);
        EXPECT_TRUE(measure(body).valid);
    }
}

TEST_F(PkTest, BadSolidsFromFacesGiveCodesAndMakeNothing) {
    const int sheet = square_sheet(10.0);
    const int face = first_of(sheet, KI_class_face);
    const int edge = first_of(sheet, KI_class_edge);
    // Seven lists are made after this line and use up tags, so the distance of 100 is what keeps
    // this one dead.
    const int dead = pk_layer::session().last_tag() + 100;
    const int empty = list_of(KI_class_tag_list, {});
    // It holds a good face tag, so only the type of the list can be the reason to refuse it.
    const int integers = list_of(KI_class_integer_list, {face});
    // The good face comes first in this list and the next, so the call has to look at the later
    // items too, before it makes anything.
    const int with_dead = list_of(KI_class_tag_list, {face, dead});
    const int with_body = list_of(KI_class_tag_list, {face, sheet});
    const int with_edge = list_of(KI_class_tag_list, {edge});
    const int with_list = list_of(KI_class_tag_list, {empty});
    const int good = list_of(KI_class_tag_list, {face});
    struct Case {
        const char* name;
        int list, option, code;
    };
    const Case cases[] = {
        {"dead list", dead, KI_solid_from_faces, KI_bad_tag},
        {"a face for the list", face, KI_solid_from_faces, KI_wrong_class},
        {"empty list", empty, KI_solid_from_faces, KI_out_of_range},
        {"integer list", integers, KI_solid_from_faces, KI_wrong_list_type},
        {"a dead tag listed", with_dead, KI_solid_from_faces, KI_bad_tag},
        {"a body listed", with_body, KI_solid_from_faces, KI_wrong_class},
        {"an edge listed", with_edge, KI_solid_from_faces, KI_wrong_class},
        {"a list listed", with_list, KI_solid_from_faces, KI_wrong_class},
        {"wrong option", good, 13302, KI_bad_token},
    };
    const std::string digest = body_digest(sheet);
    const Untouched untouched;
    for (const Case& c : cases) {
        // Both output cells get the marker, since a refusal must leave the states alone as well as
        // the bodies.
        int bodies = -7, states = -7;
        EXPECT_EQ(crsofa(c.list, c.option, &bodies, &states), c.code) << c.name;
        EXPECT_EQ(bodies, -7) << c.name;
        EXPECT_EQ(states, -7) << c.name;
    }
    const int option = KI_solid_from_faces;
    int bodies = -7, ifail = -1;
    CRSOFA(&good, &option, &bodies, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    CRSOFA(&good, nullptr, &bodies, &bodies, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    untouched.check("refused solids from faces");
    EXPECT_EQ(body_digest(sheet), digest);
}

TEST_F(PkTest, RolledBackSolidsFromFacesAreGone) {
    int cylinder = 0;
    ASSERT_EQ(crcyso({0, 0, 0}, {0, 0, 1}, 0.02, 0.05, &cylinder), KI_no_errors);
    // The list is made before the mark, so it outlives the roll-back and is in the live count on
    // both sides.
    const int list = list_of(KI_class_tag_list, all_of(cylinder, KI_class_face));
    const std::string digest = body_digest(cylinder);
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    const long live = pk_layer_live_entities();
    int bodies = 0, states = 0;
    ASSERT_EQ(crsofa(list, KI_solid_from_faces, &bodies, &states), KI_no_errors);
    // The tags have to be read before the roll-back, which takes the bodies list away together
    // with the solid it names.
    const std::vector<int> made = values_of(bodies);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(rolblm(), KI_no_errors);
    for (int tag : {bodies, states, made[0]}) EXPECT_EQ(class_of(tag), KI_bad_tag);
    EXPECT_EQ(pk_layer_live_entities(), live);
    EXPECT_EQ(body_digest(cylinder), digest);
}

// --- Moving bodies ------------------------------------------------------------------------

// APPTRA moves a body whole: a translated ball and a turned sheet keep their
// tags (faces, edges) and attributes, their volume and area; a move out of
// the modelling space changes nothing; a roll-back puts the body back.
TEST_F(PkTest, MovedBodiesKeepTheirTags) {
    int ball = 0;
    ASSERT_EQ(solid_crspso({0, 0, 0}, 0.01, &ball), KI_no_errors);
    const std::vector<int> faces = all_of(ball, KI_class_face);
    const Measures before = measure(ball);
    int shift = 0;
    ASSERT_EQ(cretra({1, 0, 0}, 0.02, &shift), KI_no_errors);
    int far = 0;
    // With the ball first moved 20 mm, this shift would put its centre at x = 500.015 m, outside
    // the modelling space. It is a good transformation in itself; only applying it to this body
    // fails.
    ASSERT_EQ(cretra({1, 0, 0}, 499.995, &far), KI_no_errors);
    // Set after both transformations are made, so the roll-back undoes the move but leaves them
    // alive to be deleted at the end.
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    ASSERT_EQ(apptra(ball, shift), KI_no_errors);
    EXPECT_EQ(all_of(ball, KI_class_face), faces);
    const Measures after = measure(ball);
    EXPECT_TRUE(after.valid);
    expect_relative_solid(after.volume, before.volume, "moved ball");
    EXPECT_NEAR(after.centre.X(), 20.0, 1e-9);

    // Out of the modelling space: refused, the body where it was.
    EXPECT_EQ(apptra(ball, far), KI_bad_position);
    // The refused move must not be applied in part, nor undo the one before it: the centre stays
    // at 20 mm and not at 0.
    EXPECT_NEAR(measure(ball).centre.X(), 20.0, 1e-9);

    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_NEAR(measure(ball).centre.X(), 0.0, 1e-9);

    // A sheet turned a quarter about z: its edges keep their tags.
    const int sheet = square_sheet(10.0);
    const std::vector<int> edges = all_of(sheet, KI_class_edge);
    int turn = 0;
    ASSERT_EQ(crerot({0, 0, 0}, {0, 0, 1}, kPi / 2, &turn), KI_no_errors);
    // A quarter turn about z takes (x, y) to (-y, x), so the square from 0 to 10 in x comes to lie
    // from -10 to 0 and its centroid moves from (5, 5) to (-5, 5).
    ASSERT_EQ(apptra(sheet, turn), KI_no_errors);
    EXPECT_EQ(all_of(sheet, KI_class_edge), edges);
    std::shared_ptr<const pk_layer::CompletedBody> turned;
    ASSERT_EQ(pk_layer::complete_body(sheet, &turned), KI_no_errors);
    GProp_GProps area;
    BRepGProp::SurfaceProperties(turned->shape, area);
    EXPECT_NEAR(area.Mass(), 100.0, 1e-9);
    EXPECT_NEAR(area.CentreOfMass().X(), -5.0, 1e-9);
    EXPECT_NEAR(area.CentreOfMass().Y(), 5.0, 1e-9);
    // The transformations are entities of their own and can still be deleted after use, so the
    // moved bodies do not hold on to them.
    for (int t : {shift, far, turn}) EXPECT_EQ(delent(t), KI_no_errors);
}
