// Polyline, point and primitive sets, colours and made normals of triangle
// shapes, the material attribute and the partition boxes, each written by
// the JT 8.1 writer and read back with the independent test reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"
#include "support/test_output_dir.h"

namespace {

// Each test builds a small scene through JtkEntityFactory, has writeJtFiles write it to a
// directory named after the test, and checks the records the reader finds in the result. SetUp
// opens the factory and TearDown closes it, so entities are made only in between. write() fills
// result_ and file_, and the lookup helpers search just these two, so they mean nothing before it
// has run. The pointers that only() and lodOf() return lead into file_ and must not be used after
// another write().
class JtShapeElementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JtkEntityFactory::init(1, 0, nullptr);
    dir_ = std::string(KW_TEST_OUTPUT_DIR) + "/jtk_shapes";
    // mkdir makes one level at a time, so the common directory has to come before the test's own.
    // The results are ignored because the directories may still be there from an earlier run.
    mkdir(dir_.c_str(), 0777);
    dir_ += std::string("/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir_.c_str(), 0777);
  }
  void TearDown() override { JtkEntityFactory::fini(); }

  // Writes top (one file unless structure says otherwise) and reads the top
  // file back into file_; the write result stays in result_.
  void write(JtkHierarchy* top, int structure = JtkMONOLITHIC) {
    JtWriteRequest request;
    request.top = top;
    request.outputDir = dir_;
    request.structure = structure;
    // An ASSERT that fails here returns from write() only. The test body then runs on with
    // whatever file_ holds, so callers still check what they look up before using it.
    ASSERT_EQ(1, writeJtFiles(request, result_));
    ASSERT_FALSE(result_.files.empty());
    ASSERT_EQ("", jtread::readFile(result_.files.front(), file_));
  }
  // Gives null when the file has no element of the kind. A second one fails the test without
  // stopping it, and the last one found is returned.
  const jtread::Element* only(jtread::Kind kind) const {
    const jtread::Element* found = nullptr;
    for (const auto& e : file_.elements)
      if (e.kind == kind) {
        EXPECT_EQ(nullptr, found) << "more than one element of the kind";
        found = &e;
      }
    return found;
  }
  // The LOD that the shape node's late-loaded property names.
  const jtread::TriStripLod* lodOf(const jtread::Element* shape) const {
    // Two steps: the property of the shape node names a segment, and that name is the key into
    // shapeLods. The node must not be null, since its id is read here; a name without an entry
    // gives null.
    auto it = file_.shapeLods.find(file_.lateLoaded(shape->id, "JT_LLPROP_SHAPEIMPL"));
    return it == file_.shapeLods.end() ? nullptr : &it->second;
  }
  // Counts faults of information severity only, by a case-sensitive substring of the message, so a
  // reworded message in the writer changes the count.
  int infoFaultsMentioning(const std::string& text) const {
    int n = 0;
    for (const auto& f : result_.faults)
      if (f.severity == JtkFAULT_INFO && f.message.find(text) != std::string::npos) ++n;
    return n;
  }

  std::string dir_;          // this test's output directory
  JtWriteResult result_;     // faults and files of the last write
  jtread::File file_;        // the top file read back
};

TEST_F(JtShapeElementsTest, LineStripsBecomeAPolylineSet) {
  JtkPart* part = JtkEntityFactory::createPart("lines");
  JtkLineStripSet* lines = JtkEntityFactory::createLineStripSet(0, 0, 0);
  const float strip[9] = {0, 0, 0, 10, 0, 0, 10, 5, 0};
  ASSERT_EQ(1, lines->addPrimitive(strip, 3, nullptr, 0, nullptr, 0, nullptr, 0));
  const float lone[3] = {7, 8, 9};  // a strip of one vertex: drawn as a point-long line
  ASSERT_EQ(1, lines->addPrimitive(lone, 1, nullptr, 0, nullptr, 0, nullptr, 0));
  part->addShape(lines);
  write(part);
  const jtread::Element* node = only(jtread::Kind::PolylineShape);
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(2, node->baseType);
  EXPECT_FLOAT_EQ(1.0f, node->areaFactor);
  EXPECT_EQ(0, node->normalBinding);
  EXPECT_EQ(0, node->colourBinding);
  EXPECT_EQ("Wire", file_.property(node->id, "JT_PROP_SHAPE_DATA_TYPE"));
  // Both strips count towards the box: the largest x, 10, comes from the first strip, while the
  // largest y and z, 8 and 9, come from the lone vertex.
  const float box[6] = {0, 0, 0, 10, 8, 9};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(box[i], node->untransformedBox.v[i]);
  const jtread::TriStripLod* lod = lodOf(node);
  ASSERT_NE(nullptr, lod);
  EXPECT_EQ(jtread::Kind::PolylineLod, lod->kind);
  // The starts are running vertex offsets with the total at the end: strip 0 holds vertices 0 to 2
  // and strip 1 holds 3 and 4. Four vertices went in and five come out, because the lone vertex is
  // written twice to give its line two ends.
  EXPECT_EQ((std::vector<int32_t>{0, 3, 5}), lod->stripStarts);
  EXPECT_EQ((std::vector<float>{0, 0, 0, 10, 0, 0, 10, 5, 0, 7, 8, 9, 7, 8, 9}), lod->positions);
  EXPECT_TRUE(lod->normals.empty());
  EXPECT_TRUE(lod->colours.empty());
  // Doubling the lone vertex loses nothing, so it must not be reported as an omission.
  EXPECT_EQ(0, infoFaultsMentioning("left out"));
}

TEST_F(JtShapeElementsTest, PointsWithColoursBecomeAPointSet) {
  JtkPart* part = JtkEntityFactory::createPart("points");
  JtkPointSet* points = JtkEntityFactory::createPointSet(0, JtkPER_VERTEX);
  const float p[9] = {1, 2, 3, 4, 5, 6, -1, -2, -3};
  const float c[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The counts are vertices here, not floats: 2 stands for six floats of p and six of c. The
  // second call therefore starts at p + 6 and c + 6.
  ASSERT_EQ(1, points->addPrimitive(p, 2, nullptr, 0, c, 2, nullptr, 0));
  ASSERT_EQ(1, points->addPrimitive(p + 6, 1, nullptr, 0, c + 6, 1, nullptr, 0));
  part->addShape(points);
  write(part);
  const jtread::Element* node = only(jtread::Kind::PointShape);
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(1, node->colourBinding);
  EXPECT_FLOAT_EQ(1.0f, node->areaFactor);
  EXPECT_EQ(3, node->vertexCount.max);
  const jtread::TriStripLod* lod = lodOf(node);
  ASSERT_NE(nullptr, lod);
  EXPECT_EQ(jtread::Kind::PointLod, lod->kind);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), lod->stripStarts);  // one primitive per point
  EXPECT_EQ(std::vector<float>(p, p + 9), lod->positions);
  EXPECT_EQ(std::vector<float>(c, c + 9), lod->colours);
}

TEST_F(JtShapeElementsTest, CylindersBecomeAPrimitiveSetInAShapeSegment) {
  JtkPart* part = JtkEntityFactory::createPart("cylinders");
  JtkCylinderSet* set = JtkEntityFactory::createCylinderSet(JtkPER_PRIMITIVE, 0);
  const float origin[3] = {1, 2, 3};
  const float axisRadii[5] = {0, 0, 10, 2, 1};  // a frustum from radius 2 to 1
  const float red[3] = {1, 0, 0};
  // Unlike the vertex sets, a cylinder set counts floats: 3 for the origin, 5 for the axis and two
  // radii, 3 for the colour.
  ASSERT_EQ(1, set->addPrimitive(origin, 3, axisRadii, 5, red, 3));
  const float origin2[3] = {-5, 0, 0};
  const float axisRadii2[5] = {4, 0, 0, 0.5f, 0.5f};
  // The set is bound per primitive, yet this cylinder passes no colour. That is allowed, and it
  // makes the writer fall back on the material attached below.
  ASSERT_EQ(1, set->addPrimitive(origin2, 3, axisRadii2, 5, nullptr, 0));
  JtkMaterial* m = JtkEntityFactory::createMaterial();
  const float green[4] = {0, 1, 0, 1};
  m->setDiffuseColor(green);
  set->attachMaterial(m);
  part->addShape(set);
  write(part);
  const jtread::Element* node = only(jtread::Kind::PrimitiveShape);
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(2, node->baseType);
  EXPECT_EQ(1, node->colourBinding);
  EXPECT_EQ(0, node->bitsPerVertex);
  ASSERT_EQ(1u, node->attributes.size());
  // lodOf() does not serve here, since primitives are kept in primitiveSets and not in shapeLods.
  // The same property still names the segment, which is the key into that map.
  std::string segment = file_.lateLoaded(node->id, "JT_LLPROP_SHAPEIMPL");
  const jtread::Segment* seg = file_.segment(segment);
  ASSERT_NE(nullptr, seg);
  EXPECT_EQ(6, seg->type);
  ASSERT_EQ(1u, file_.primitiveSets.count(segment));
  const jtread::PrimitiveSet& ps = file_.primitiveSets.at(segment);
  EXPECT_EQ(1, ps.version);
  ASSERT_EQ(2u, ps.primitives.size());
  const jtread::Primitive& a = ps.primitives[0];
  EXPECT_EQ(1, a.type);
  EXPECT_EQ((std::vector<float>{1, 2, 3}), std::vector<float>(a.params1, a.params1 + 3));
  EXPECT_EQ((std::vector<float>{0, 0, 10}), std::vector<float>(a.params2, a.params2 + 3));
  EXPECT_FLOAT_EQ(2, a.params3[0]);
  EXPECT_FLOAT_EQ(1, a.params3[1]);
  EXPECT_EQ((std::vector<float>{1, 0, 0}), std::vector<float>(a.colour, a.colour + 3));
  // The cylinder without a colour of its own shows the material's colour.
  EXPECT_EQ((std::vector<float>{0, 1, 0}), std::vector<float>(ps.primitives[1].colour, ps.primitives[1].colour + 3));
  // The box holds both cylinders with their radii.
  EXPECT_FLOAT_EQ(-5.5f, node->untransformedBox.v[0]);
  // The box takes in both axis ends and grows by the larger radius in every direction, along the
  // axis too. For the frustum the far end is at z = 3 + 10 = 13, and radius 2 makes it 15,
  // although the radius there is 1. Likewise the second cylinder starts at x = -5 and reaches -5.5
  // with its radius of 0.5. A box fitted tightly to the end caps would fail both checks.
  EXPECT_FLOAT_EQ(15.0f, node->untransformedBox.v[5]);
}

TEST_F(JtShapeElementsTest, MaterialAttributeIsWrittenInFull) {
  struct Case {
    const char* name;
    float diffuseAlpha;
    float shininess;
    // The two values in the table differ in bit 0x10 alone, which is expected when the diffuse
    // alpha is below 1.
    uint16_t flags;
    // Shininess is held to the range 1 to 128 on writing: 0 comes back as 1, 500 as 128, and 30
    // and 64 unchanged.
    float shininessRead;
  };
  const Case cases[] = {
      {"opaque", 1.0f, 64.0f, 0x3980, 64.0f},
      {"see-through", 0.05f, 30.0f, 0x3990, 30.0f},
      {"shininess below the range", 1.0f, 0.0f, 0x3980, 1.0f},
      {"shininess above the range", 1.0f, 500.0f, 0x3980, 128.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts from an empty factory. The first fini() closes what SetUp opened, and the
    // init() of the last round is closed by TearDown, so the calls stay paired.
    JtkEntityFactory::fini();
    JtkEntityFactory::init(1, 0, nullptr);
    JtkPart* part = JtkEntityFactory::createPart("material");
    JtkMaterial* m = JtkEntityFactory::createMaterial();
    // The four colours differ from one another, so one written in the place of another shows up in
    // the comparison.
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float diffuse[4] = {0.5f, 0.6f, 0.7f, c.diffuseAlpha};
    const float specular[4] = {0.8f, 0.9f, 1.0f, 1.0f};
    const float emission[4] = {0.0f, 0.25f, 0.5f, 0.75f};
    m->setAmbientColor(ambient);
    m->setDiffuseColor(diffuse);
    m->setSpecularColor(specular);
    m->setEmissionColor(emission);
    m->setShininess(c.shininess);
    m->setName(JtkString("steel"));
    part->attachMaterial(m);
    write(part);
    const jtread::Element* e = only(jtread::Kind::Material);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(3, e->baseType);
    EXPECT_EQ(c.flags, e->materialFlags);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(ambient[i], e->ambient[i]);
      EXPECT_FLOAT_EQ(diffuse[i], e->diffuse[i]);
      EXPECT_FLOAT_EQ(specular[i], e->specular[i]);
      EXPECT_FLOAT_EQ(emission[i], e->emission[i]);
    }
    EXPECT_FLOAT_EQ(c.shininessRead, e->shininess);
    EXPECT_EQ("steel", file_.property(e->id, "JT_PROP_NAME"));
  }
}

TEST_F(JtShapeElementsTest, TrianglesWithoutNormalsGetVertexNormals) {
  JtkPart* part = JtkEntityFactory::createPart("normals");
  JtkTriStripSet* strips = JtkEntityFactory::createTriStripSet(0, 0, 0);
  // A counter-clockwise quad in z = 2 as a strip: every normal is +z.
  const float quad[12] = {0, 0, 2, 1, 0, 2, 0, 1, 2, 1, 1, 2};
  // Strip triangles alternate in direction. The second one, on vertices 1, 2 and 3, would face -z
  // if taken in stored order and has to be turned round to face +z. Without that turn the two
  // triangles would pull the normals of shared vertices 1 and 2 in opposite directions.
  ASSERT_EQ(1, strips->addPrimitive(quad, 4, nullptr, 0, nullptr, 0, nullptr, 0));
  // A strip whose triangles are degenerate gets a unit normal all the same.
  const float line[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
  ASSERT_EQ(1, strips->addPrimitive(line, 3, nullptr, 0, nullptr, 0, nullptr, 0));
  part->addShape(strips);
  write(part);
  const jtread::Element* node = only(jtread::Kind::TriStripShape);
  ASSERT_NE(nullptr, node);
  // The set was created without normals, so a binding of 1 shows that the writer made them itself.
  EXPECT_EQ(1, node->normalBinding);
  const jtread::TriStripLod* lod = lodOf(node);
  ASSERT_NE(nullptr, lod);
  ASSERT_EQ(lod->positions.size(), lod->normals.size());
  for (size_t v = 0; v < 4; ++v) {
    EXPECT_NEAR(0, lod->normals[3 * v], 1e-6);
    EXPECT_NEAR(0, lod->normals[3 * v + 1], 1e-6);
    EXPECT_NEAR(1, lod->normals[3 * v + 2], 1e-6);
  }
  // This loop also covers the collinear strip. Its triangle has a cross product of zero, which
  // cannot be normalised, so the writer must supply some unit vector; which direction it takes is
  // left open.
  for (size_t v = 0; v < lod->normals.size() / 3; ++v) {
    const float* n = &lod->normals[3 * v];
    EXPECT_NEAR(1.0, std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1e-6);
  }
}

TEST_F(JtShapeElementsTest, PolygonColoursAreWrittenPerVertex) {
  JtkPart* part = JtkEntityFactory::createPart("coloured");
  JtkPolygonSet* polygons = JtkEntityFactory::createPolygonSet(JtkPER_PRIMITIVE, JtkPER_PRIMITIVE, 0);
  const float normal[3] = {0, 0, 1};
  const float t1[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const float t2[9] = {5, 0, 0, 6, 0, 0, 5, 1, 0};
  const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1};
  ASSERT_EQ(1, polygons->addPrimitive(t1, 3, normal, 1, red, 1, nullptr, 0));
  ASSERT_EQ(1, polygons->addPrimitive(t2, 3, normal, 1, blue, 1, nullptr, 0));
  part->addShape(polygons);
  write(part);
  const jtread::Element* node = only(jtread::Kind::TriStripShape);
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(1, node->colourBinding);
  EXPECT_EQ(1, node->normalBinding);
  const jtread::TriStripLod* lod = lodOf(node);
  ASSERT_NE(nullptr, lod);
  // One colour per polygon goes in and is repeated for each corner: 2 polygons of 3 corners with 3
  // floats make 18 values, red for the first three vertices and blue for the rest.
  EXPECT_EQ((std::vector<float>{1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1}), lod->colours);
  EXPECT_EQ(std::vector<float>(t1, t1 + 9), std::vector<float>(lod->positions.begin(), lod->positions.begin() + 9));
  EXPECT_NEAR(1, lod->normals[2], 1e-6);
}

// Triangles on shared vertices are written as the same records as the
// triangles given vertex by vertex: positions, normals (one per triangle,
// neighbours of the same normal included), colours and strip starts.
TEST_F(JtShapeElementsTest, TrianglesOnSharedVerticesAreWrittenVertexByVertex) {
  const float points[15] = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1, 1, 3};
  const int triangles[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 4}, {1, 2, 4}};
  // The first two triangles share a plane and a normal, which makes them candidates for joining.
  // The last two normals are not of unit length: (1, 0, 0.3) is about 1.04 long.
  const float normals[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, -1, 0.3f}, {1, 0, 0.3f}};
  const float colours[4][3] = {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  JtkAssembly* top = JtkEntityFactory::createAssembly("both");
  JtkPart* direct = JtkEntityFactory::createPart("direct");
  JtkPart* indexed = JtkEntityFactory::createPart("indexed");
  JtkPolygonSet* given = JtkEntityFactory::createPolygonSet(JtkPER_PRIMITIVE, JtkPER_PRIMITIVE, 0);
  JtkPolygonSet* shared = JtkEntityFactory::createPolygonSet(JtkPER_PRIMITIVE, JtkPER_PRIMITIVE, 0);
  // addSharedVertex returns the index of the new vertex, counting from 0. The triangles refer to
  // these indices, so all points are added first and in the order of the table.
  for (int p = 0; p < 5; ++p) ASSERT_EQ(p, shared->addSharedVertex(&points[3 * p]));
  for (int t = 0; t < 4; ++t) {
    float v[9];
    for (int c = 0; c < 3; ++c)
      for (int a = 0; a < 3; ++a) v[3 * c + a] = points[3 * triangles[t][c] + a];
    ASSERT_EQ(1, given->addPrimitive(v, 3, normals[t], 1, colours[t], 1, nullptr, 0));
    ASSERT_EQ(1, shared->addIndexedPrimitive(triangles[t], 3, normals[t], 1, colours[t], 1));
  }
  direct->addShape(given);
  indexed->addShape(shared);
  top->addChild(direct);
  top->addChild(indexed);
  write(top);
  // Two shapes of one kind are expected, so only() would fail here and the nodes are collected by
  // hand.
  std::vector<const jtread::TriStripLod*> lods;
  for (const auto& e : file_.elements)
    if (e.kind == jtread::Kind::TriStripShape) lods.push_back(lodOf(&e));
  ASSERT_EQ(2u, lods.size());
  ASSERT_NE(nullptr, lods[0]);
  ASSERT_NE(nullptr, lods[1]);
  EXPECT_EQ(lods[0]->stripStarts, lods[1]->stripStarts);
  EXPECT_EQ(lods[0]->positions, lods[1]->positions);
  EXPECT_EQ(lods[0]->normals, lods[1]->normals);
  EXPECT_EQ(lods[0]->colours, lods[1]->colours);
  // 4 triangles with 3 corners of 3 floats give 36, so no vertex is merged, not even between the
  // two triangles that share a plane.
  ASSERT_EQ(36u, lods[1]->normals.size());
  // Index 35 is the z of vertex 11, the last float. Exact equality with 0.3 shows that a given
  // normal is written as it stands and not scaled to unit length.
  EXPECT_EQ(0.3f, lods[1]->normals[3 * 11 + 2]);  // last vertex of the last triangle
  EXPECT_EQ(std::vector<float>(points + 3, points + 6),
            std::vector<float>(lods[1]->positions.begin() + 3, lods[1]->positions.begin() + 6));
}

TEST_F(JtShapeElementsTest, PartitionNodesCarryTheirUntransformedBox) {
  // One part placed twice, written to a file of its own: each partition
  // node naming it carries the part's own box beside the placed box.
  JtkAssembly* root = JtkEntityFactory::createAssembly("root");
  JtkPart* part = JtkEntityFactory::createPart("block");
  JtkTriStripSet* s = JtkEntityFactory::createTriStripSet(0, 0, 0);
  const float quad[12] = {0, 0, 0, 2, 0, 0, 0, 3, 0, 2, 3, 1};
  ASSERT_EQ(1, s->addPrimitive(quad, 4, nullptr, 0, nullptr, 0, nullptr, 0));
  part->addShape(s);
  // The translation is in the last row, so this moves the part by 100 along x.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1};
  part->setTransform(JtkEntityFactory::createTransform(m));
  root->addChild(part);
  JtkInstance* again = JtkEntityFactory::createInstance(part);
  root->addChild(again);
  write(root, JtkPER_PART);
  int partitions = 0;
  for (const auto& e : file_.elements) {
    if (e.kind != jtread::Kind::Partition) continue;
    ++partitions;
    // The flag bit is required on every partition, the ones skipped by the file name test below
    // included.
    EXPECT_EQ(1, e.partitionFlags & 1);
    if (e.fileName.find("block") == std::string::npos) continue;
    // These are the limits of the quad before the transform. A placed box written here by mistake
    // would run from x = 100 to 102.
    const float own[6] = {0, 0, 0, 2, 3, 1};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(own[i], e.untransformedBox.v[i]);
  }
  // Without this count the loop would also pass on a file that has no partitions at all.
  EXPECT_GE(partitions, 2);
  // The part's own file: its root partition has the flag and the box too.
  ASSERT_GE(result_.files.size(), 2u);
  // The part's file is read into a variable of its own, which leaves file_ holding the top file.
  jtread::File partFile;
  ASSERT_EQ("", jtread::readFile(result_.files[1], partFile));
  ASSERT_FALSE(partFile.elements.empty());
  const jtread::Element& top = partFile.elements.front();
  ASSERT_EQ(jtread::Kind::Partition, top.kind);
  EXPECT_EQ(1, top.partitionFlags & 1);
  EXPECT_FLOAT_EQ(2, top.untransformedBox.v[3]);
}

TEST_F(JtShapeElementsTest, WhatTheWriterCannotCarryIsReportedAsInformation) {
  JtkPart* part = JtkEntityFactory::createPart("rich");
  part->addBrep(JtkEntityFactory::createBrep());
  JtkTriStripSet* coarse = JtkEntityFactory::createTriStripSet(0, 0, 0);
  const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  ASSERT_EQ(1, coarse->addPrimitive(tri, 3, nullptr, 0, nullptr, 0, nullptr, 0));
  // The second argument is the level of detail. This shape must not reach the file: if it did,
  // only() at the end would find two tri-strip shapes and fail.
  part->addShape(coarse, 1);
  JtkTriStripSet* textured = JtkEntityFactory::createTriStripSet(0, 0, JtkPER_VERTEX);
  const float uv[6] = {0, 0, 1, 0, 0, 1};
  ASSERT_EQ(1, textured->addPrimitive(tri, 3, nullptr, 0, nullptr, 0, uv, 3));
  part->addShape(textured);
  part->addShape(JtkEntityFactory::createLineStripSet(0, 0, 0));  // no vertices
  write(part);
  // Each loss is reported exactly once and does not fail the export, since write() already
  // requires writeJtFiles to return 1.
  EXPECT_EQ(1, infoFaultsMentioning("JT B-rep left out"));
  EXPECT_EQ(1, infoFaultsMentioning("level of detail 1 left out"));
  EXPECT_EQ(1, infoFaultsMentioning("texture coordinates of a shape left out"));
  EXPECT_EQ(1, infoFaultsMentioning("shape without vertices left out"));
  // The textured shape itself is written, without its coordinates.
  EXPECT_NE(nullptr, only(jtread::Kind::TriStripShape));
}

}  // namespace
