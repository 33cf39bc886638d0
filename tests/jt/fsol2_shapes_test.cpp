// Second-form facetted solids as JT shapes: one tri-strip set whose strips
// are grouped per face, fans written as strips, the vertex pool, vertex flag
// and face grouping options, colours, broken data, and the shapes read back
// from a written JT file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/facetted_solids.h"
#include "gco/well_known_attributes.h"
#include "jt/ditto_export_test_support.h"
#include "jt/fsol2_shapes.h"
#include "jt/jt_output_test_support.h"
#include "jt/product_structure.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"

namespace {

// Builds small second-form facetted solids by hand, passes them to put_fsol2_shapes or
// put_fsol2_jt and compares the resulting JT part with expected strips. A test adds a solid to the
// fixture's block, which then owns it, and hands its id with a part to the writer. Checks are made
// on the shape in memory, on the log and, in several tests, on the shape read back from a written
// file. The shared model and its expected vertex order serve most of these tests, so a change to
// one of these constants must be carried through to the others.
struct Facet {
    int32_t kind;                   // 3 a fan, any other value a strip
    std::vector<int32_t> vertices;  // point indices
    int32_t colour = FSOL_NO_COLOUR;
};

using Faces = std::vector<std::vector<int32_t>>;  // facet indices of each face

// A new fsol2 with the points, normals, facets and faces given.
fsol2* make_fsol2(const std::vector<double>& points, const std::vector<double>& normals,
                  const std::vector<Facet>& facets, const Faces& faces) {
    // Points and normals come as flat lists of three doubles per point. The normals must match the
    // points in number, since the solid is sized from the points alone.
    fsol2* s = create_fsol2(2861, static_cast<int>(points.size() / 3), static_cast<int>(facets.size()));
    if (!s) return nullptr;
    std::memcpy(s->points, points.data(), points.size() * sizeof(double));
    std::memcpy(s->normals, normals.data(), normals.size() * sizeof(double));
    for (size_t i = 0; i < facets.size(); ++i) {
        Facet2& f = s->facets[i];
        f.ftype = facets[i].kind;
        f.npoly = 1;
        // The list starts with its own vertex count, hence the extra element: the strip 0 1 2 3 is
        // stored as 4, 0, 1, 2, 3.
        f.polys = static_cast<int32_t*>(std::malloc((facets[i].vertices.size() + 1) * sizeof(int32_t)));
        f.polys[0] = static_cast<int32_t>(facets[i].vertices.size());
        std::memcpy(f.polys + 1, facets[i].vertices.data(), facets[i].vertices.size() * sizeof(int32_t));
        f.colour = facets[i].colour;
    }
    // Without faces, nfaces and ffac stay as create_fsol2 left them, which is the case of a solid
    // written ungrouped.
    if (!faces.empty()) {
        s->nfaces = static_cast<int32_t>(faces.size());
        s->ffac = static_cast<Face_facets**>(std::calloc(faces.size(), sizeof(Face_facets*)));
        for (size_t k = 0; k < faces.size(); ++k) {
            // calloc leaves the facet pointer null, so a face with no facets gets a count of 0 and
            // no list.
            Face_facets* face = static_cast<Face_facets*>(std::calloc(1, sizeof(Face_facets)));
            face->count = static_cast<int32_t>(faces[k].size());
            if (!faces[k].empty()) {
                face->facets = static_cast<int32_t*>(std::malloc(faces[k].size() * sizeof(int32_t)));
                std::memcpy(face->facets, faces[k].data(), faces[k].size() * sizeof(int32_t));
            }
            s->ffac[k] = face;
        }
    }
    return s;
}

// The model of the tests: a bottom square (points 0-3) and a top square
// round its centre (point 4, ring 5-8), each point with the normal of its
// square. Face 0 lists the bottom strip (facet 0) and a side strip (facet
// 3), face 1 the top fan (facet 1); the strip of facet 2 is in no face.
const std::vector<double> kPoints = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0.5, 0.5, 1,
                                     0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
// Points 0 to 3 have normals pointing down, points 4 to 8 normals pointing up. The side strip 2 3
// 8 7 therefore mixes both, which shows that normals are taken by point index and not worked out
// per facet.
const std::vector<double> kNormals = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 1,
                                      0, 0, 1,  0, 0, 1,  0, 0, 1,  0, 0, 1};
// Returns a new list on each call, so a test can set colours on its own copy. Kinds -1 and 1 both
// stand for strips here; the 3 marks the fan.
std::vector<Facet> model_facets() {
    return {{-1, {0, 1, 2, 3}}, {3, {4, 5, 6, 7, 8}}, {-1, {0, 1, 4}}, {1, {2, 3, 8, 7}}};
}
// Strips are written in the order of this list, not by facet index: facet 3 comes second and facet
// 1 last.
const Faces kFaces = {{0, 3}, {1}};
// The points of the strips written for the model, in order: facet 0, facet
// 3, then facet 1's fan as the strip 4 5 4 6 4 7 4 8 4.
const std::vector<int32_t> kWrittenPoints = {0, 1, 2, 3, 2, 3, 8, 7, 4, 5, 4, 6, 4, 7, 4, 8, 4};
// Start of each strip in the vertex list, with the total as a last entry: 0, 0 + 4 = 4, 4 + 4 = 8,
// 8 + 9 = 17. The fan of a centre and four ring points needs 1 + 2 * 4 = 9 vertices.
const std::vector<int32_t> kStripStarts = {0, 4, 8, 17};

class Fsol2ShapesTest : public JtShapeTest {
protected:
    // The node cache is one instance for the whole process. It is cleared before and after a test
    // so that entries made for one block are not found while another is written.
    void SetUp() override {
        JtShapeTest::SetUp();
        DetailNodeCache::instance().clear();
    }
    void TearDown() override {
        DetailNodeCache::instance().clear();
        JtShapeTest::TearDown();
    }
    // The block owns the solid from here on. Usage 'n' is the default; the end to end test passes
    // 'g' for a solid that belongs to a detail.
    int add(fsol2* s, char usage = 'n') { return block_.add(GCO_FSOL2, s, usage); }
    int add_model() { return add(make_fsol2(kPoints, kNormals, model_facets(), kFaces)); }
    // The cast is unchecked, so the id must be that of an fsol2 added by this fixture.
    fsol2* object(int id) { return static_cast<fsol2*>(block_.slots()[id].entity); }
    // The primitive indices of each tessellation group of the part's one
    // association, each group checked to be of shape.
    std::vector<std::vector<int>> groups(JtkPart* part, JtkShape* shape) {
        std::vector<std::vector<int>> out;
        // With no association, or more than one, the list comes back empty, so the comparison in
        // the test fails without a null pointer being followed.
        if (part->numTessAssociations() != 1) return out;
        JtkTessAssociation* a = part->getTessAssociation(0);
        for (int g = 0; g < a->numGroups(); ++g) {
            EXPECT_EQ(shape, a->getGroup(g)->getShape());
            out.push_back(a->getGroup(g)->primitives());
        }
        return out;
    }
};

// The model's vertices as written, and their normals, 3 floats each.
std::vector<float> expected_positions() {
    // Vertices are repeated as often as the strips use them: 17 entries of 3 floats, 51 values,
    // though the model has 9 points. The cast to float matches the precision of the shape.
    std::vector<float> v;
    for (int32_t i : kWrittenPoints)
        for (int a = 0; a < 3; ++a) v.push_back(static_cast<float>(kPoints[3 * static_cast<size_t>(i) + a]));
    return v;
}
std::vector<float> expected_normals() {
    std::vector<float> v;
    for (int32_t i : kWrittenPoints)
        for (int a = 0; a < 3; ++a) v.push_back(static_cast<float>(kNormals[3 * static_cast<size_t>(i) + a]));
    return v;
}

// ------------------------------------------------------------- the shape ---

TEST_F(Fsol2ShapesTest, TwoFacesOfStripsAndAFanBecomeOneGroupedTriStripSet) {
    // The -1 passed below as solid colour means that the solid has none.
    const int id = add_model();
    JtkPart* part = JtkEntityFactory::createPart("fsol2");
    ASSERT_EQ(0, put_fsol2_shapes(&block_.block, id, -1, part, nullptr));
    ASSERT_EQ(1, part->numShapes());
    JtkShape* shape = part->getShape(0);
    EXPECT_EQ(JtkTRISTRIPSET, shape->typeID());
    // Facet 2 is in no face: three strips, the fan of 5 vertices one of 9.
    ASSERT_EQ(3, shape->numPrimitives());
    // Runs to 3 inclusive: index 3 is one past the last strip and gives the vertex total, 17.
    for (int p = 0; p <= 3; ++p) EXPECT_EQ(kStripStarts[static_cast<size_t>(p)], shape->primitiveStart(p));
    EXPECT_EQ(expected_positions(), shape->positions());
    EXPECT_EQ(expected_normals(), shape->normals());
    // One group per face: face 0 the first two strips, face 1 the fan.
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 1}, {2}}), groups(part, shape));
    // No colours anywhere: none bound to the strips.
    EXPECT_TRUE(shape->colours().empty());
    const std::string log = written();
    // The message counts the facets of the solid, so facet 2 is included although it is not
    // written. The count of calls further down is 3, one for each strip.
    EXPECT_NE(std::string::npos, log.find("Processing Fsol2 GCO Id " + std::to_string(id) + " as 2 Faces and 4 Facets \n"));
    // The search stops before the figures after FT, whose value the test does not fix.
    EXPECT_NE(std::string::npos, log.find("Completed Fsol2 GCO Id " + std::to_string(id) + " FT "));
    EXPECT_NE(std::string::npos, log.find(") Calls 3 \n"));

    // Read back: the same strips, vertices and normals, no colours.
    jtread::File file;
    // A failed ASSERT inside the helper ends just the helper. This wrapper ends the test too, so
    // the lines below do not take begin() of an empty map.
    ASSERT_NO_FATAL_FAILURE(write_and_read(part, file));
    ASSERT_EQ(1u, file.shapeLods.size());
    const jtread::TriStripLod& lod = file.shapeLods.begin()->second;
    EXPECT_EQ(jtread::Kind::TriStripLod, lod.kind);
    EXPECT_EQ(kStripStarts, lod.stripStarts);
    EXPECT_EQ(expected_positions(), lod.positions);
    EXPECT_EQ(expected_normals(), lod.normals);
    EXPECT_TRUE(lod.colours.empty());
}

TEST_F(Fsol2ShapesTest, FanTrianglesKeepTheirWindingInTheStrip) {
    // The fan 4 5 6 7 8 read as a strip gives the fan's triangles (4 5 6),
    // (4 6 7), (4 7 8) in the fan's own order and triangles of no area.
    const int id = add(make_fsol2(kPoints, kNormals, {{3, {4, 5, 6, 7, 8}}}, {{0}}));
    JtkPart* part = JtkEntityFactory::createPart("fan");
    ASSERT_EQ(0, put_fsol2_shapes(&block_.block, id, -1, part, nullptr));
    jtread::File file;
    ASSERT_NO_FATAL_FAILURE(write_and_read(part, file));
    const jtread::TriStripLod& lod = file.shapeLods.begin()->second;
    // One strip of nine vertices, from the fan of five.
    ASSERT_EQ((std::vector<int32_t>{0, 9}), lod.stripStarts);
    // Gives the address of the three coordinates of strip vertex v.
    auto at = [&](int v) { return &lod.positions[3 * static_cast<size_t>(v)]; };
    double area = 0;
    int with_area = 0;
    // Nine vertices give seven strip triangles, t = 0 to 6. In 4 5 4 6 4 7 4 8 4 the even ones
    // name the centre twice, as 4 5 4, and have no area; the odd ones are the real triangles.
    for (int t = 0; t + 2 < 9; ++t) {
        // Strip triangle t: (t, t+1, t+2), every other one turned round.
        const float* a = at(t % 2 ? t + 1 : t);
        // For t = 1 the swap takes vertices 2, 1 and 3 of the strip, points 4, 5 and 6, which is
        // the fan's first triangle in its own order.
        const float* b = at(t % 2 ? t : t + 1);
        const float* c = at(t + 2);
        // Twice the signed area seen from above; the top square lies at constant z, so x and y are
        // enough. For points 4 5 6 it is 0.25 + 0.25 = 0.5, positive for an anticlockwise turn and
        // an area of 0.25.
        const double z = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        // Skips the triangles that only join the strip together; their cross product is 0.
        if (std::fabs(z) < 1e-9) continue;
        ++with_area;
        EXPECT_GT(z, 0) << "triangle " << t << " turned against the fan";
        area += z / 2;
    }
    // The quarter between points 8 and 5 is missing since the fan does not return to its first
    // ring point.
    EXPECT_EQ(3, with_area);
    EXPECT_NEAR(0.75, area, 1e-6);  // the fan covers three quarters of the top square
}

TEST_F(Fsol2ShapesTest, SolidWithoutFacesIsWrittenWholeWithoutGroups) {
    // With no face list there is nothing to leave facet 2 out, so four strips are written and no
    // groups are made.
    const int id = add(make_fsol2(kPoints, kNormals, model_facets(), {}));
    JtkPart* part = JtkEntityFactory::createPart("ungrouped");
    ASSERT_EQ(0, put_fsol2_shapes(&block_.block, id, -1, part, nullptr));
    ASSERT_EQ(1, part->numShapes());
    EXPECT_EQ(4, part->getShape(0)->numPrimitives());
    EXPECT_EQ(0, part->numTessAssociations());
}

// --------------------------------------------------------------- options ---

TEST_F(Fsol2ShapesTest, OptionsChangeTheShapeButNotTheTrianglesInTheFile) {
    // One row holds the option values and solid colour to set, followed by what the shape in
    // memory should look like. The strips in the file are compared with the same constants for
    // each row.
    struct Case {
        const char* name;
        int vertex_pool, vertex_flag, fsol_faces;
        int32_t solid_colour;
        bool pooled;       // strips refer to a vertex pool
        int flag_binding;  // vertex flag binding of the shape
        size_t flags;      // vertex flags kept
        bool grouped;      // tessellation groups made
    };
    // The 17 is one flag per vertex written. Flags are kept with or without a colour, but the
    // binding is JtkPER_VERTEX just in the second row, where flags are on, no pool is used and a
    // solid colour is given. A pool leaves no flags even with vertex_flag at 1.
    const Case cases[] = {
        {"defaults", 0, 1, 1, -1, false, 0, 17, true},
        {"defaults, solid colour", 0, 1, 1, 0x00FF00, false, JtkPER_VERTEX, 17, true},
        {"vertex_flag_off", 0, 0, 1, 0x00FF00, false, 0, 0, true},
        {"fsol_faces_off", 0, 1, 0, -1, false, 0, 17, false},
        {"vertex_pool", 1, 1, 1, 0x00FF00, true, 0, 0, true},
        {"vertex_pool, no colours", 1, 1, 1, -1, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three options are set on each pass, so no value is carried over from the row before.
        run_options.vertex_pool = c.vertex_pool;
        run_options.vertex_flag = c.vertex_flag;
        run_options.fsol_faces = c.fsol_faces;
        const int id = add_model();
        JtkPart* part = JtkEntityFactory::createPart(c.name);
        ASSERT_EQ(0, put_fsol2_shapes(&block_.block, id, c.solid_colour, part, nullptr));
        ASSERT_EQ(1, part->numShapes());
        JtkShape* shape = part->getShape(0);
        EXPECT_EQ(c.pooled, shape->getVertexPool() != nullptr);
        // Guards the call below: after a mismatch in the EXPECT the pool pointer could still be
        // null.
        if (c.pooled) {
            // The pool holds the 17 strip vertices as written and does not merge repeats into the
            // 9 points of the model.
            EXPECT_EQ(17, shape->getVertexPool()->numVertices());
        }
        EXPECT_EQ(c.flag_binding, shape->getVertexFlagBinding());
        EXPECT_EQ(c.flags, shape->vertexFlags().size());
        // The flags kept are plain zeros; what the options change is their presence and binding.
        for (int f : shape->vertexFlags()) EXPECT_EQ(0, f);
        if (c.grouped) {
            EXPECT_EQ((std::vector<std::vector<int>>{{0, 1}, {2}}), groups(part, shape));
        } else {
            EXPECT_EQ(0, part->numTessAssociations());
        }
        jtread::File file;
        ASSERT_NO_FATAL_FAILURE(write_and_read(part, file));
        ASSERT_EQ(1u, file.shapeLods.size());
        const jtread::TriStripLod& lod = file.shapeLods.begin()->second;
        EXPECT_EQ(kStripStarts, lod.stripStarts);
        EXPECT_EQ(expected_positions(), lod.positions);
        EXPECT_EQ(expected_normals(), lod.normals);
        // The pool keeps no colours (its colour binding is none); without
        // it the solid colour is on every strip.
        EXPECT_EQ(c.solid_colour >= 0 && !c.pooled ? 3 * kWrittenPoints.size() : 0u, lod.colours.size());
    }
}

// --------------------------------------------------------------- colours ---

TEST_F(Fsol2ShapesTest, StripColours) {
    const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0}, blue[3] = {0, 0, 1}, black[3] = {0, 0, 0};
    // An empty strip list means that the shape has no colours bound at all. A null inside the list
    // means that this one strip has none while others do.
    struct Case {
        const char* name;
        std::vector<int32_t> facet_colours;  // of facets 0, 3, 1 (the strips in written order); facet 2 none
        int32_t solid_colour;
        bool material;
        std::vector<const float*> strip;     // colour of each strip written, null for none
    };
    const int32_t none = FSOL_NO_COLOUR;
    // A facet's own colour wins over the solid's. A strip without one takes the solid's colour, or
    // stays without if there is none: red, none, blue with a green solid gives red, green, blue.
    // Zero is a real colour, black, distinct from FSOL_NO_COLOUR. The value 0x2000000 is above
    // 0xFFFFFF, so it is no colour and the strip falls back to the green of the solid.
    const Case cases[] = {
        {"all red", {0xFF0000, 0xFF0000, 0xFF0000}, -1, false, {red, red, red}},
        {"all red with a material", {0xFF0000, 0xFF0000, 0xFF0000}, -1, true, {red, red, red}},
        {"all red, a green solid", {0xFF0000, 0xFF0000, 0xFF0000}, 0x00FF00, false, {red, red, red}},
        {"no colours at all", {none, none, none}, -1, false, {}},
        {"no facet colours, a green solid", {none, none, none}, 0x00FF00, false, {green, green, green}},
        {"two runs and a green solid", {0xFF0000, none, 0x0000FF}, 0x00FF00, false, {red, green, blue}},
        {"two runs, no solid colour", {0xFF0000, none, 0x0000FF}, -1, false, {red, nullptr, blue}},
        {"the solid's colour among others", {0x00FF00, 0xFF0000, 0x0000FF}, 0x00FF00, false, {green, red, blue}},
        {"black is no run but written", {0, 0xFF0000, 0xFF0000}, -1, false, {black, red, red}},
        {"a value that is no colour", {0x2000000, 0xFF0000, 0x0000FF}, 0x00FF00, false, {green, red, blue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Facet> facets = model_facets();
        // The colours are given in written order, so the second goes to facet 3 and the third to
        // the fan, facet 1.
        facets[0].colour = c.facet_colours[0];
        facets[3].colour = c.facet_colours[1];
        facets[1].colour = c.facet_colours[2];
        const int id = add(make_fsol2(kPoints, kNormals, facets, kFaces));
        JtkPart* part = JtkEntityFactory::createPart(c.name);
        JtkMaterial* material = c.material ? JtkEntityFactory::createMaterial() : nullptr;
        ASSERT_EQ(0, put_fsol2_shapes(&block_.block, id, c.solid_colour, part, material));
        JtkShape* shape = part->getShape(0);
        // The material passed in is kept on the shape as it is, null included, and does not
        // displace the strip colours in the second row.
        EXPECT_EQ(material, shape->getMaterial());
        ASSERT_EQ(3, shape->numPrimitives());
        // The rest of the loop would index an empty list, so the row ends here.
        if (c.strip.empty()) {
            EXPECT_TRUE(shape->colours().empty());
            continue;
        }
        for (int p = 0; p < 3; ++p) {
            const float* want = c.strip[static_cast<size_t>(p)];
            SCOPED_TRACE("strip " + std::to_string(p));
            if (!want) {
                EXPECT_EQ(0, shape->primitiveColourCount(p));
                continue;
            }
            // One colour of three floats serves the whole strip; copies for each vertex appear in
            // the file, as the next test shows.
            ASSERT_EQ(1, shape->primitiveColourCount(p));
            const float* got = shape->primitiveColours(p);
            EXPECT_EQ(std::vector<float>(want, want + 3), std::vector<float>(got, got + 3));
        }
    }
    // The log grows over all rows, so these two searches are met if one row wrote the text.
    EXPECT_NE(std::string::npos, written().find("Facet Colour R=0.000000 G=0.000000 B=1.000000 \n"));
    EXPECT_NE(std::string::npos, written().find("facet colours are not colours"));
}

TEST_F(Fsol2ShapesTest, ColourAttributeAndColoursReadBackPerVertex) {
    // put_fsol2_jt takes the solid colour from the entity's COLOUR.
    std::vector<Facet> facets = model_facets();
    // Facets 0 and 3 get their own colours and the fan keeps none, so the green of the entity's
    // attribute has to show up on the fan.
    facets[0].colour = 0xFF0000;
    facets[3].colour = 0x0000FF;
    const int id = add(make_fsol2(kPoints, kNormals, facets, kFaces));
    ASSERT_EQ(0, set_colour_attribute(block_.slots(), id, 100, 0x00FF00));
    JtkPart* part = JtkEntityFactory::createPart("coloured");
    ASSERT_EQ(0, put_fsol2_jt(&block_.block, id, part));
    jtread::File file;
    ASSERT_NO_FATAL_FAILURE(write_and_read(part, file));
    const jtread::TriStripLod& lod = file.shapeLods.begin()->second;
    // In the file the colours are per vertex: 17 vertices with 3 floats each, 51 values, where the
    // shape in memory had one colour a strip.
    ASSERT_EQ(3 * kWrittenPoints.size(), lod.colours.size());
    const float want[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};  // facet 0, facet 3, the fan (solid)
    for (int p = 0; p < 3; ++p)
        for (int v = kStripStarts[static_cast<size_t>(p)]; v < kStripStarts[static_cast<size_t>(p) + 1]; ++v)
            for (int a = 0; a < 3; ++a)
                EXPECT_EQ(want[p][a], lod.colours[3 * static_cast<size_t>(v) + static_cast<size_t>(a)])
                    << "strip " << p << " vertex " << v;
}

// ------------------------------------------------------------- bad data ---

TEST_F(Fsol2ShapesTest, BrokenFacetsAndFaceEntriesAreLeftOutWithAMessage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The damage is done to a sound model already in the block, and the groups say which strips
    // are left. Primitives are numbered after the dropping: without facet 0 the side strip becomes
    // 0 and the fan 1, giving {0} and {1}. A face that loses its last strip keeps an empty group,
    // so groups still match faces by position.
    struct Case {
        const char* name;
        std::function<void(fsol2*)> damage;
        const char* message;
        std::vector<std::vector<int>> groups;  // primitives of each face's group afterwards
    };
    // The bad indices sit right at the limits: with 9 points, 9 is the first invalid one, and with
    // 4 facets, 4 is. The rows that change polys[0] alter just the count while the buffer keeps
    // its four indices, so the count has to be checked before the list is read.
    const Case cases[] = {
        {"index past the points", [](fsol2* s) { s->facets[0].polys[3] = 9; },
         "facet 0 names a point that is not in the solid; it is left out", {{0}, {1}}},
        {"negative index", [](fsol2* s) { s->facets[1].polys[2] = -1; },
         "facet 1 names a point that is not in the solid", {{0, 1}, {}}},
        {"face lists a facet past the facets", [](fsol2* s) { s->ffac[0]->facets[1] = 4; },
         "face 0 lists facet 4, which is not in the solid; it is left out", {{0}, {1}}},
        {"face lists a negative facet", [](fsol2* s) { s->ffac[1]->facets[0] = -7; },
         "face 1 lists facet -7, which is not in the solid", {{0, 1}, {}}},
        {"negative vertex count", [](fsol2* s) { s->facets[3].polys[0] = -4; },
         "facet 3 has a negative vertex count", {{0}, {1}}},
        {"two vertices", [](fsol2* s) { s->facets[3].polys[0] = 2; }, "facet 3 has fewer than 3 vertices", {{0}, {1}}},
        {"oversized vertex count", [](fsol2* s) { s->facets[3].polys[0] = std::numeric_limits<int32_t>::max(); },
         "facet 3 has more vertices than a shape can hold", {{0}, {1}}},
        {"no vertex list", [](fsol2* s) { s->facets[0].npoly = 0; }, "facet 0 has no vertex list", {{0}, {1}}},
        {"point not a number", [nan](fsol2* s) { s->points[6][1] = nan; },
         "facet 1 has a point that is not a number", {{0, 1}, {}}},
        {"normal not a number", [nan](fsol2* s) { s->normals[3][2] = nan; },
         "facet 0 has a normal that is not a number", {{}, {0}}},  // point 3 is in facets 0 and 3
        {"negative face count", [](fsol2* s) { s->ffac[0]->count = -2; },
         "face 0 has a negative facet count; it gets no facets", {{}, {0}}},
        {"face without its record", [](fsol2* s) {
             // The list is freed before its record, and both before the pointer is cleared,
             // because afterwards the block has no way to reach them.
             std::free(s->ffac[1]->facets);
             std::free(s->ffac[1]);
             s->ffac[1] = nullptr;
         },
         "face 1 has no record; it gets no facets", {{0, 1}, {}}},
        {"face count without a list", [](fsol2* s) {
             // The count stays at 2 while the list is gone, so the face claims facets that cannot
             // be read.
             std::free(s->ffac[0]->facets);
             s->ffac[0]->facets = nullptr;
         },
         "face 0 has no facet list", {{}, {0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = add_model();
        // Damage comes after the solid is in the block; each row works on a new model, so faults
        // do not add up.
        c.damage(object(id));
        // The log is cumulative. Its length is noted here so that the search below sees just the
        // text of this row.
        const size_t before = written().size();
        JtkPart* part = JtkEntityFactory::createPart(c.name);
        // Broken facets and face entries do not fail the solid: the result is 0 and the remaining
        // strips are written.
        ASSERT_EQ(0, put_fsol2_shapes(&block_.block, id, -1, part, nullptr));
        const std::string log = written().substr(before);
        EXPECT_NE(std::string::npos, log.find("Fsol2 GCO Id " + std::to_string(id) + ": " + c.message)) << log;
        ASSERT_EQ(1, part->numShapes());
        JtkShape* shape = part->getShape(0);
        EXPECT_EQ(c.groups, groups(part, shape));
        // A value that is not a number must not reach the shape, which is why a facet is dropped
        // whole when one of its points or normals has one.
        for (float v : shape->positions()) EXPECT_TRUE(std::isfinite(v));
        for (float v : shape->normals()) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(Fsol2ShapesTest, SolidWhoseCountsDoNotMatchItsArraysWritesNothing) {
    // These faults make the arrays as a whole unreadable, unlike the single facets of the test
    // above, so the solid is refused with -1 and not written in part.
    struct Case {
        const char* name;
        std::function<void(fsol2*)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"negative point count", [](fsol2* s) { s->npts = -1; }, "has a negative count"},
        {"negative facet count", [](fsol2* s) { s->nfac = -3; }, "has a negative count"},
        {"negative face count", [](fsol2* s) { s->nfaces = -2; }, "has a negative count"},
        {"points without normals", [](fsol2* s) { s->normals = nullptr; }, "has points but no point or normal array"},
        {"facets without their array", [](fsol2* s) { s->facets = nullptr; }, "has facets but no facet array"},
        {"faces without their array", [](fsol2* s) { s->ffac = nullptr; }, "has faces but no face array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = add_model();
        fsol2* s = object(id);
        // This is a copy of the struct's fields, pointers included, not of the arrays. The rows
        // that null a pointer would otherwise lose the address needed to free the memory.
        const fsol2 saved = *s;  // put back before the block frees it
        c.damage(s);
        JtkPart* part = JtkEntityFactory::createPart(c.name);
        // An EXPECT and not an ASSERT: a failure must not leave the loop before the solid has been
        // restored.
        EXPECT_EQ(-1, put_fsol2_shapes(&block_.block, id, -1, part, nullptr));
        *s = saved;
        EXPECT_NE(std::string::npos,
                  written().find("Fsol2 GCO Id " + std::to_string(id) + " " + c.message + "; nothing written"));
        EXPECT_EQ(0, part->numShapes());
    }
}

TEST_F(Fsol2ShapesTest, NotAnFsol2WritesNothing) {
    // This object has the other facetted form, so the entity type must be checked before the
    // pointer is cast to fsol2.
    const int other = block_.add(GCO_FSOL, create_fsol(2851, 3, 1));
    // A slot with the right type but no object behind it.
    const int empty = add(nullptr);
    JtkPart* part = JtkEntityFactory::createPart("none");
    // The last two ids are outside the block, one below the first slot and one past the last.
    for (int id : {other, empty, -1, 99}) {
        SCOPED_TRACE(id);
        // Both entry points refuse the same ids, the one given a colour and the one that reads it
        // from the entity.
        EXPECT_EQ(-1, put_fsol2_shapes(&block_.block, id, -1, part, nullptr));
        EXPECT_EQ(-1, put_fsol2_jt(&block_.block, id, part));
        EXPECT_NE(std::string::npos,
                  written().find("Fsol2 GCO Id " + std::to_string(id) + " is not a second-form facetted solid"));
    }
    // A good solid with no part to write to, then a part with no block: both give -1.
    EXPECT_EQ(-1, put_fsol2_jt(&block_.block, add_model(), nullptr));
    EXPECT_EQ(-1, put_fsol2_jt(nullptr, 0, part));
    EXPECT_EQ(0, part->numShapes());
}

// ------------------------------------------------------------ end to end ---

TEST_F(Fsol2ShapesTest, DetailHoldingAnFsol2IsWrittenAndReadBack) {
    // A top-level ditto of a detail whose one member is the model: the part
    // builder hands it to put_fsol2_jt and the JT file holds its strips.
    const int member = add(make_fsol2(kPoints, kNormals, model_facets(), kFaces), 'g');
    const int32_t members[1] = {member};
    // Detail and member carry usage 'g', while the ditto added below has 'n' and is the entity the
    // export starts from.
    const int detail_id = block_.add(GCO_DETAIL, create_detail(2700, 1, members), 'g');
    // Nine values of an identity matrix followed by a zero shift, so the ditto leaves the detail
    // in place and the positions of the model can be compared unchanged.
    const double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    block_.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, transform), 'n');
    jtread::File file;
    // The helper returns an empty string on success, so comparing with "" prints its error text
    // when the export fails.
    ASSERT_EQ("", export_standalone_dittos_and_read(&block_.block, JtkEntityFactory::createAssembly("MODEL"), dir_,
                                                    file));
    ASSERT_EQ(1u, file.shapeLods.size());
    const jtread::TriStripLod& lod = file.shapeLods.begin()->second;
    EXPECT_EQ(kStripStarts, lod.stripStarts);
    EXPECT_EQ(expected_positions(), lod.positions);
    EXPECT_EQ(expected_normals(), lod.normals);
    // The id in the message is that of the member, which shows that the solid was reached through
    // the ditto and its detail.
    EXPECT_NE(std::string::npos, written().find("Completed Fsol2 GCO Id " + std::to_string(member)));
}

}  // namespace
