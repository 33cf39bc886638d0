// Round trips through the JT 8.1 writer: scenes built with the toolkit
// layer are exported and read back with the independent test reader. The
// files stay in the test output directory so that other JT readers can open
// them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"
#include "support/test_output_dir.h"

namespace {

std::string outputDir(const std::string& testName) {
  std::string dir = std::string(KW_TEST_OUTPUT_DIR) + "/jtk/" + testName;
  std::string partial;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      if (!partial.empty()) mkdir(partial.c_str(), 0777);
    }
    if (i < dir.size()) partial += dir[i];
  }
  return dir;
}

bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

JtkTransform* translation(float x, float y, float z) {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  return JtkEntityFactory::createTransform(m);
}

// A unit cube as six strips of four vertices (12 triangles), with normals.
JtkTriStripSet* cubeStrips(float side) {
  JtkTriStripSet* s = JtkEntityFactory::createTriStripSet(JtkPER_VERTEX, 0, 0);
  const float a = side;
  // Each face: four corners in strip order and its normal.
  const float faces[6][4][3] = {
      {{0, 0, 0}, {0, a, 0}, {a, 0, 0}, {a, a, 0}},  // z = 0
      {{0, 0, a}, {a, 0, a}, {0, a, a}, {a, a, a}},  // z = a
      {{0, 0, 0}, {a, 0, 0}, {0, 0, a}, {a, 0, a}},  // y = 0
      {{0, a, 0}, {0, a, a}, {a, a, 0}, {a, a, a}},  // y = a
      {{0, 0, 0}, {0, 0, a}, {0, a, 0}, {0, a, a}},  // x = 0
      {{a, 0, 0}, {a, a, 0}, {a, 0, a}, {a, a, a}},  // x = a
  };
  const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int f = 0; f < 6; ++f) {
    float v[12], n[12];
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 3; ++c) {
        v[3 * k + c] = faces[f][k][c];
        n[3 * k + c] = normals[f][c];
      }
    EXPECT_EQ(1, s->addPrimitive(v, 4, n, 4, nullptr, 0, nullptr, 0, 0));
  }
  return s;
}

// Exports node into dir and reads the file back.
struct Exported {
  int status = 0;
  JtkEntityList* faults = nullptr;
  std::vector<std::string> files;
  jtread::File file;
  std::string readError;
};

Exported exportAndRead(JtkHierarchy* node, const std::string& dir, JtkCADExporter* exporter = nullptr) {
  Exported e;
  if (!exporter) exporter = JtkEntityFactory::createCADExporter();
  EXPECT_NE(0, exporter->setOutputPath(JtkString(dir)));
  e.status = exporter->exportJt(node, e.faults);
  e.files = exporter->writtenFiles();
  if (!e.files.empty()) e.readError = jtread::readFile(e.files.front(), e.file);
  return e;
}

// Every part placement reached from the file's first element: the part's
// name and its world matrix (row vectors, translation in 12 to 14).
struct Placement {
  std::string name;
  float m[16];
};

void multiply(const float* a, const float* b, float* out) {
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[4 * i + k] * b[4 * k + j];
      r[4 * i + j] = s;
    }
  std::copy(r, r + 16, out);
}

void collect(const jtread::File& f, int32_t id, const float* parent, std::vector<Placement>& out, int depth) {
  const jtread::Element* e = f.element(id);
  ASSERT_NE(nullptr, e);
  ASSERT_LT(depth, 50);
  float m[16];
  std::copy(parent, parent + 16, m);
  for (int32_t a : e->attributes) {
    const jtread::Element* attr = f.element(a);
    if (attr && attr->kind == jtread::Kind::Transform) multiply(attr->matrix, m, m);
  }
  if (e->kind == jtread::Kind::Part) {
    Placement p;
    p.name = f.property(e->id, "JT_PROP_NAME");
    std::copy(m, m + 16, p.m);
    out.push_back(p);
  }
  if (e->kind == jtread::Kind::Instance) collect(f, e->instanceChild, m, out, depth + 1);
  for (int32_t c : e->children) collect(f, c, m, out, depth + 1);
}

std::vector<Placement> placements(const jtread::File& f) {
  std::vector<Placement> out;
  float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (!f.elements.empty()) collect(f, f.elements.front().id, identity, out, 0);
  return out;
}

const jtread::Element* firstOfKind(const jtread::File& f, jtread::Kind kind) {
  for (const auto& e : f.elements)
    if (e.kind == kind) return &e;
  return nullptr;
}

int countOfKind(const jtread::File& f, jtread::Kind kind) {
  int n = 0;
  for (const auto& e : f.elements)
    if (e.kind == kind) ++n;
  return n;
}

const jtread::Element* byName(const jtread::File& f, const std::string& name) {
  for (const auto& e : f.elements)
    if (f.property(e.id, "JT_PROP_NAME") == name && e.kind != jtread::Kind::Instance) return &e;
  return nullptr;
}

class JtExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JtkEntityFactory::init(1, 0, nullptr);
    dir_ = outputDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { JtkEntityFactory::fini(); }
  std::string dir_;  // this test's output directory
};

// ------------------------------------------------------------- round trips ---

// One round-trip case: builds a scene and checks the file read back.
struct RoundTripCase {
  const char* name;                                             // test file name
  std::function<JtkHierarchy*()> build;                         // scene
  std::function<void(const jtread::File&)> check;               // expectations
};

TEST_F(JtExportTest, RoundTripTable) {
  const std::vector<RoundTripCase> cases = {
      {"two_instances",
       [] {
         JtkAssembly* root = JtkEntityFactory::createAssembly("two_instances");
         JtkPart* bolt = JtkEntityFactory::createPart("Bolt");
         bolt->addShape(cubeStrips(1.0f));
         bolt->setTransform(translation(10, 0, 0));
         root->addChild(bolt);
         JtkInstance* again = JtkEntityFactory::createInstance(bolt);
         again->setTransform(translation(0, 20, 5));
         root->addChild(again);
         return root;
       },
       [](const jtread::File& f) {
         EXPECT_EQ(1, countOfKind(f, jtread::Kind::Part));
         EXPECT_EQ(1, countOfKind(f, jtread::Kind::TriStripShape));
         EXPECT_EQ(1u, f.shapeLods.size());
         std::vector<Placement> p = placements(f);
         ASSERT_EQ(2u, p.size());
         EXPECT_EQ("Bolt", p[0].name);
         EXPECT_EQ("Bolt", p[1].name);
         EXPECT_FLOAT_EQ(10, p[0].m[12]);
         EXPECT_FLOAT_EQ(0, p[0].m[13]);
         EXPECT_FLOAT_EQ(0, p[1].m[12]);
         EXPECT_FLOAT_EQ(20, p[1].m[13]);
         EXPECT_FLOAT_EQ(5, p[1].m[14]);
         EXPECT_FLOAT_EQ(1, p[1].m[0]);
       }},
      {"non_ascii_names",
       [] {
         JtkAssembly* root = JtkEntityFactory::createAssembly("Baugruppe \xC3\x84rger");
         JtkPart* p = JtkEntityFactory::createPart("Teil \xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x94\xA9");
         root->addChild(p);
         return root;
       },
       [](const jtread::File& f) {
         EXPECT_NE(nullptr, byName(f, "Baugruppe \xC3\x84rger"));
         EXPECT_NE(nullptr, byName(f, "Teil \xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x94\xA9"));
       }},
      {"latin1_name",
       [] {
         // A name that is not UTF-8 is kept as Latin-1 characters.
         return static_cast<JtkHierarchy*>(JtkEntityFactory::createAssembly("M\xFCller"));
       },
       [](const jtread::File& f) { EXPECT_NE(nullptr, byName(f, "M\xC3\xBCller")); }},
      {"units",
       [] {
         JtkAssembly* root = JtkEntityFactory::createAssembly("units");
         root->setUnits(JtkINCHES);
         JtkPart* p = JtkEntityFactory::createPart("metric");
         p->setUnits(JtkMILLIMETERS);
         root->addChild(p);
         return root;
       },
       [](const jtread::File& f) {
         const jtread::Element* root = byName(f, "units");
         ASSERT_NE(nullptr, root);
         EXPECT_EQ("Inches", f.property(root->id, "JT_PROP_MEASUREMENT_UNITS"));
         const jtread::Element* part = byName(f, "metric");
         ASSERT_NE(nullptr, part);
         EXPECT_EQ("Millimeters", f.property(part->id, "JT_PROP_MEASUREMENT_UNITS"));
       }},
      {"material",
       [] {
         JtkAssembly* root = JtkEntityFactory::createAssembly("material");
         JtkPart* p = JtkEntityFactory::createPart("red");
         JtkMaterial* m = JtkEntityFactory::createMaterial(1);
         const float diffuse[4] = {1, 0, 0, 0.5f}, ambient[4] = {0.1f, 0.2f, 0.3f, 1};
         const float specular[4] = {0.9f, 0.9f, 0.9f, 1}, emission[4] = {0, 0, 0.25f, 1};
         m->setDiffuseColor(diffuse, 3, 3);
         m->setAmbientColor(ambient, 0);
         m->setSpecularColor(specular);
         m->setEmissionColor(emission);
         m->setShininess(30);
         m->setName("paint");
         p->attachMaterial(m);
         JtkTriStripSet* s = cubeStrips(2);
         s->attachMaterial(m);
         p->addShape(s);
         root->addChild(p);
         return root;
       },
       [](const jtread::File& f) {
         EXPECT_EQ(1, countOfKind(f, jtread::Kind::Material));  // shared by part and shape
         const jtread::Element* part = byName(f, "red");
         ASSERT_NE(nullptr, part);
         const jtread::Element* mat = nullptr;
         for (int32_t a : part->attributes)
           if (f.element(a)->kind == jtread::Kind::Material) mat = f.element(a);
         ASSERT_NE(nullptr, mat);
         EXPECT_FLOAT_EQ(1, mat->diffuse[0]);
         EXPECT_FLOAT_EQ(0.5f, mat->diffuse[3]);
         EXPECT_FLOAT_EQ(0.3f, mat->ambient[2]);
         EXPECT_FLOAT_EQ(0.9f, mat->specular[1]);
         EXPECT_FLOAT_EQ(0.25f, mat->emission[2]);
         EXPECT_FLOAT_EQ(30, mat->shininess);
         EXPECT_EQ("paint", f.property(mat->id, "JT_PROP_NAME"));
         const jtread::Element* shape = firstOfKind(f, jtread::Kind::TriStripShape);
         ASSERT_NE(nullptr, shape);
         ASSERT_EQ(1u, shape->attributes.size());
         EXPECT_EQ(mat->id, shape->attributes[0]);
       }},
      {"cube_tristrips",
       [] {
         JtkAssembly* root = JtkEntityFactory::createAssembly("cube");
         JtkPart* p = JtkEntityFactory::createPart("cube_part");
         p->addShape(cubeStrips(2));
         root->addChild(p);
         return root;
       },
       [](const jtread::File& f) {
         const jtread::Element* shape = firstOfKind(f, jtread::Kind::TriStripShape);
         ASSERT_NE(nullptr, shape);
         EXPECT_EQ(24, shape->vertexCount.max);
         EXPECT_EQ(12, shape->polygonCount.max);
         EXPECT_NEAR(24.0, shape->area, 1e-4);  // 6 faces of 2 x 2
         EXPECT_EQ(1, shape->normalBinding);
         EXPECT_FLOAT_EQ(2, shape->untransformedBox.v[3]);
         std::string seg = f.lateLoaded(shape->id, "JT_LLPROP_SHAPEIMPL");
         ASSERT_FALSE(seg.empty());
         const jtread::Segment* s = f.segment(seg);
         ASSERT_NE(nullptr, s);
         EXPECT_EQ(7, s->type);
         const jtread::TriStripLod& lod = f.shapeLods.at(seg);
         EXPECT_EQ((std::vector<int32_t>{0, 4, 8, 12, 16, 20, 24}), lod.stripStarts);
         ASSERT_EQ(72u, lod.positions.size());
         ASSERT_EQ(72u, lod.normals.size());
         EXPECT_TRUE(lod.compressedVertices);
         // Face z = 2 is the second strip; its normal is +z.
         EXPECT_FLOAT_EQ(2, lod.positions[12 + 2]);
         EXPECT_FLOAT_EQ(1, lod.normals[12 + 2]);
         EXPECT_FLOAT_EQ(2, lod.positions[3 * 23 + 0]);  // last vertex (2, 2, 2)
         // The chain partition -> part -> range LOD -> group -> shape.
         const jtread::Element* part = byName(f, "cube_part");
         ASSERT_NE(nullptr, part);
         ASSERT_EQ(1u, part->children.size());
         const jtread::Element* lodNode = f.element(part->children[0]);
         EXPECT_EQ(jtread::Kind::RangeLod, lodNode->kind);
         const jtread::Element* group = f.element(lodNode->children.at(0));
         EXPECT_EQ(jtread::Kind::Group, group->kind);
         EXPECT_EQ(shape->id, group->children.at(0));
       }},
      {"part_without_shape",
       [] {
         JtkAssembly* root = JtkEntityFactory::createAssembly("holder");
         JtkPart* p = JtkEntityFactory::createPart("empty_part");
         p->attachProperty(JtkEntityFactory::createProperty("Material", "steel", 1, 1));
         p->attachProperty(JtkEntityFactory::createProperty("Count", 3, 1, 1));
         p->attachProperty(JtkEntityFactory::createProperty("Mass", 1.5f, 1, 1));
         root->addChild(p);
         return root;
       },
       [](const jtread::File& f) {
         const jtread::Element* part = byName(f, "empty_part");
         ASSERT_NE(nullptr, part);
         EXPECT_TRUE(part->children.empty());
         EXPECT_TRUE(f.shapeLods.empty());
         std::string meta = f.lateLoaded(part->id, "JT_LLPROP_METADATA");
         ASSERT_FALSE(meta.empty());
         ASSERT_EQ(1u, f.metaData.count(meta));
         const std::vector<jtread::MetaValue>& v = f.metaData.at(meta);
         ASSERT_EQ(3u, v.size());
         EXPECT_EQ("Material", v[0].key);
         EXPECT_EQ(1, v[0].type);
         EXPECT_EQ("steel", v[0].text);
         EXPECT_EQ(2, v[1].type);
         EXPECT_EQ(3, v[1].intValue);
         EXPECT_EQ(3, v[2].type);
         EXPECT_FLOAT_EQ(1.5f, v[2].floatValue);
       }},
      {"empty_assembly",
       [] { return static_cast<JtkHierarchy*>(JtkEntityFactory::createAssembly("nothing_inside")); },
       [](const jtread::File& f) {
         ASSERT_EQ(2u, f.elements.size());
         EXPECT_EQ(jtread::Kind::Partition, f.elements[0].kind);
         EXPECT_EQ("empty_assembly.jt", f.elements[0].fileName);
         EXPECT_EQ(jtread::Kind::MetaDataNode, f.elements[1].kind);
         EXPECT_TRUE(f.elements[1].children.empty());
         EXPECT_EQ(1u, f.segments.size());
       }},
      {"assembly_properties",
       [] {
         JtkAssembly* root = JtkEntityFactory::createAssembly("props");
         root->attachProperty(JtkEntityFactory::createProperty("Translator Version", "27.0.001", 1, 1));
         root->attachProperty(JtkEntityFactory::createProperty("Level", 7, 1, 1));
         JtkAssembly* sub = JtkEntityFactory::createAssembly("sub");
         sub->setTransform(translation(1, 2, 3));
         root->addChild(sub);
         JtkPart* p = JtkEntityFactory::createPart("leaf");
         p->addShape(cubeStrips(1));
         sub->addChild(p);
         return root;
       },
       [](const jtread::File& f) {
         const jtread::Element* root = byName(f, "props");
         ASSERT_NE(nullptr, root);
         EXPECT_EQ("27.0.001", f.property(root->id, "Translator Version"));
         EXPECT_EQ("7", f.property(root->id, "Level"));
         std::vector<Placement> p = placements(f);
         ASSERT_EQ(1u, p.size());
         EXPECT_FLOAT_EQ(3, p[0].m[14]);
         // The file's partition box holds the moved cube.
         EXPECT_FLOAT_EQ(1, f.elements[0].box.v[0]);
         EXPECT_FLOAT_EQ(3, f.elements[0].box.v[4]);
         EXPECT_FLOAT_EQ(4, f.elements[0].box.v[5]);
       }},
      {"repeated_property_keys",
       [] {
         // A node given the properties of two entities: each key once in the
         // file, with the value attached last; its own units text replaces
         // the one made from its units code.
         JtkAssembly* root = JtkEntityFactory::createAssembly("twice");
         root->setUnits(JtkINCHES);
         root->attachProperty(JtkEntityFactory::createProperty("Level", "1", 1, 1));
         root->attachProperty(JtkEntityFactory::createProperty("JT_PROP_MEASUREMENT_UNITS", "inches", 1, 1));
         root->attachProperty(JtkEntityFactory::createProperty("Level", "2", 1, 1));
         JtkPart* p = JtkEntityFactory::createPart("leaf");
         p->attachProperty(JtkEntityFactory::createProperty("Material", "steel", 1, 1));
         p->attachProperty(JtkEntityFactory::createProperty("Count", 3, 1, 1));
         p->attachProperty(JtkEntityFactory::createProperty("Material", "iron", 1, 1));
         root->addChild(p);
         return root;
       },
       [](const jtread::File& f) {
         const jtread::Element* root = byName(f, "twice");
         ASSERT_NE(nullptr, root);
         EXPECT_EQ("2", f.property(root->id, "Level"));
         EXPECT_EQ("inches", f.property(root->id, "JT_PROP_MEASUREMENT_UNITS"));
         for (const char* key : {"Level", "JT_PROP_MEASUREMENT_UNITS"}) {
           int n = 0;
           for (const auto& kv : f.properties.at(root->id))
             if (f.atom(kv.first) && f.atom(kv.first)->text == key) ++n;
           EXPECT_EQ(1, n) << key;
         }
         const jtread::Element* part = byName(f, "leaf");
         ASSERT_NE(nullptr, part);
         const std::vector<jtread::MetaValue>& v = f.metaData.at(f.lateLoaded(part->id, "JT_LLPROP_METADATA"));
         ASSERT_EQ(2u, v.size());
         EXPECT_EQ("Material", v[0].key);
         EXPECT_EQ("iron", v[0].text);
         EXPECT_EQ("Count", v[1].key);
       }},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    JtkHierarchy* node = c.build();
    node->setFilename(JtkString(std::string(c.name) + ".jt"));
    Exported e = exportAndRead(node, dir_);
    ASSERT_EQ(1, e.status);
    ASSERT_EQ(1u, e.files.size());
    EXPECT_EQ(dir_ + "/" + c.name + ".jt", e.files[0]);
    ASSERT_EQ("", e.readError);
    c.check(e.file);
  }
}

TEST_F(JtExportTest, PropertyKeysTheFileCannotHoldBesideTheWritersOwnAreRefused) {
  for (const char* key : {"", "JT_PROP_NAME", "JT_LLPROP_METADATA", "JT_LLPROP_SHAPEIMPL"}) {
    EXPECT_EQ(nullptr, JtkEntityFactory::createProperty(key, "x", 1, 1)) << key;
    EXPECT_EQ(nullptr, JtkEntityFactory::createProperty(key, 1, 1, 1)) << key;
    EXPECT_EQ(nullptr, JtkEntityFactory::createProperty(key, 1.0f, 1, 1)) << key;
  }
  for (const char* key : {"JT_PROP_MEASUREMENT_UNITS", "jt_prop_name", "JT_LLPROP", "Name"})
    EXPECT_NE(nullptr, JtkEntityFactory::createProperty(key, "x", 1, 1)) << key;
}

TEST_F(JtExportTest, PolygonSetIsWrittenAsZigzagStrips) {
  JtkPart* p = JtkEntityFactory::createPart("quad");
  JtkPolygonSet* s = JtkEntityFactory::createPolygonSet(JtkPER_PRIMITIVE, 0, 0);
  const float quad[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const float normal[3] = {0, 0, 1};
  ASSERT_EQ(1, s->addPrimitive(quad, 4, normal, 1, nullptr, 0, nullptr, 0, 0));
  const float tri[9] = {5, 5, 5, 6, 5, 5, 5, 6, 5};
  ASSERT_EQ(1, s->addPrimitive(tri, 3, normal, 1, nullptr, 0, nullptr, 0, 0));
  p->addShape(s);
  Exported e = exportAndRead(p, dir_);
  ASSERT_EQ(1, e.status);
  ASSERT_EQ("", e.readError);
  ASSERT_EQ(1u, e.file.shapeLods.size());
  const jtread::TriStripLod& lod = e.file.shapeLods.begin()->second;
  EXPECT_EQ((std::vector<int32_t>{0, 4, 7}), lod.stripStarts);
  // v0, v1, v3, v2: the two triangles of the quad.
  const std::vector<float> expected = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 5, 5, 5, 6, 5, 5, 5, 6, 5};
  EXPECT_EQ(expected, lod.positions);
  EXPECT_FLOAT_EQ(1, lod.normals[2]);
  const jtread::Element* shape = firstOfKind(e.file, jtread::Kind::TriStripShape);
  ASSERT_NE(nullptr, shape);
  EXPECT_NEAR(1.5, shape->area, 1e-6);
  EXPECT_EQ(3, shape->polygonCount.max);
}

TEST_F(JtExportTest, ManyStripsUseThePredictor) {
  // More than four strips of different lengths: the stride-1 predictor
  // must give the starts back exactly.
  JtkPart* p = JtkEntityFactory::createPart("strips");
  JtkTriStripSet* s = JtkEntityFactory::createTriStripSet(0, 0, 0);
  std::vector<int32_t> starts{0};
  for (int k = 0; k < 9; ++k) {
    int n = 3 + (k * 7) % 5;
    std::vector<float> v(3 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      v[3 * i] = static_cast<float>(i);
      v[3 * i + 1] = static_cast<float>(i % 2);
      v[3 * i + 2] = static_cast<float>(k);
    }
    ASSERT_EQ(1, s->addPrimitive(v.data(), n, nullptr, 0, nullptr, 0, nullptr, 0, 0));
    starts.push_back(starts.back() + n);
  }
  p->addShape(s);
  Exported e = exportAndRead(p, dir_);
  ASSERT_EQ(1, e.status);
  ASSERT_EQ("", e.readError);
  const jtread::TriStripLod& lod = e.file.shapeLods.begin()->second;
  EXPECT_EQ(starts, lod.stripStarts);
  // Strips given without normals are written with normals made from them.
  EXPECT_EQ(lod.positions.size(), lod.normals.size());
  EXPECT_EQ(static_cast<size_t>(3 * starts.back()), lod.positions.size());
}

TEST_F(JtExportTest, SharedNodeAttachedTwiceKeepsBothPlacements) {
  // The same sub-assembly attached to two parents: written once, both
  // placements kept, each with the node's own transform.
  JtkAssembly* root = JtkEntityFactory::createAssembly("shared");
  JtkAssembly* left = JtkEntityFactory::createAssembly("left");
  JtkAssembly* right = JtkEntityFactory::createAssembly("right");
  left->setTransform(translation(-5, 0, 0));
  right->setTransform(translation(5, 0, 0));
  JtkPart* wheel = JtkEntityFactory::createPart("wheel");
  wheel->addShape(cubeStrips(1));
  wheel->setTransform(translation(0, 0, 1));
  left->addChild(wheel);
  right->addChild(wheel);
  root->addChild(left);
  root->addChild(right);
  Exported e = exportAndRead(root, dir_);
  ASSERT_EQ(1, e.status);
  ASSERT_EQ("", e.readError);
  EXPECT_EQ(1, countOfKind(e.file, jtread::Kind::Part));
  std::vector<Placement> p = placements(e.file);
  ASSERT_EQ(2u, p.size());
  EXPECT_FLOAT_EQ(-5, p[0].m[12]);
  EXPECT_FLOAT_EQ(5, p[1].m[12]);
  EXPECT_FLOAT_EQ(1, p[0].m[14]);
  EXPECT_FLOAT_EQ(1, p[1].m[14]);
}

// The properties of an object as read back: key and value texts in order.
std::vector<std::pair<std::string, std::string>> propertyTexts(const jtread::File& f, int32_t id) {
  std::vector<std::pair<std::string, std::string>> out;
  auto found = f.properties.find(id);
  if (found == f.properties.end()) return out;
  for (const auto& kv : found->second) {
    const jtread::Atom* key = f.atom(kv.first);
    const jtread::Atom* value = f.atom(kv.second);
    if (!key || !value) {
      out.emplace_back("?", "?");
      continue;
    }
    std::string text = value->text;
    if (value->kind == jtread::Kind::IntProp) text = "int " + std::to_string(value->intValue);
    if (value->kind == jtread::Kind::FloatProp) text = "float " + std::to_string(value->floatValue);
    if (value->kind == jtread::Kind::LateLoadedProp) text = "late";
    out.emplace_back(key->text, text);
  }
  return out;
}

TEST_F(JtExportTest, ManyPlacementsEachKeepTheirPropertiesAndAttributes) {
  // A part placed by 300 instances, as a model of many placements gives:
  // every instance with a transform, some with a material too, the same
  // shared properties, properties of its own, and on some a key given again
  // (its first place, its last value) or more than 32 properties. Each
  // instance reads back with exactly its own, and every compressed segment
  // holds the stream compress2 makes of its payload.
  const int kInstances = 300;
  JtkAssembly* root = JtkEntityFactory::createAssembly("placements");
  JtkPart* part = JtkEntityFactory::createPart("bracket");
  part->addShape(cubeStrips(1));
  part->attachProperty(JtkEntityFactory::createProperty("Material", "steel", 1, 1));
  JtkProperty* shared[3] = {JtkEntityFactory::createProperty("Translator Version", "27.0.001", 1, 1),
                            JtkEntityFactory::createProperty("Translator Title", "CATIA V4", 1, 1),
                            JtkEntityFactory::createProperty("CAD_SOURCE", "CATIA", 1, 1)};
  JtkMaterial* red = JtkEntityFactory::createMaterial(0);
  const float rgba[4] = {1, 0, 0, 1};
  red->setDiffuseColor(rgba);
  std::vector<std::vector<std::pair<std::string, std::string>>> expected(kInstances);
  for (int i = 0; i < kInstances; ++i) {
    JtkInstance* in = JtkEntityFactory::createInstance(part);
    in->setTransform(translation(static_cast<float>(i + 1), 0, 0));
    if (i % 7 == 0) in->attachMaterial(red);
    auto& want = expected[static_cast<size_t>(i)];
    want.emplace_back("JT_PROP_NAME", "bracket");
    for (JtkProperty* p : shared) {
      in->attachProperty(p);
      want.emplace_back(p->getKey().str(), p->getTextValue().str());
    }
    in->attachProperty(JtkEntityFactory::createProperty("Index", i, 1, 1));
    want.emplace_back("Index", "int " + std::to_string(i));
    if (i % 5 == 0) {
      in->attachProperty(JtkEntityFactory::createProperty("Mass", 0.5f * static_cast<float>(i), 1, 1));
      want.emplace_back("Mass", "float " + std::to_string(0.5f * static_cast<float>(i)));
    }
    if (i % 3 == 0) {
      // Given again later: the first place keeps the last value.
      in->attachProperty(JtkEntityFactory::createProperty("Translator Title", "again " + std::to_string(i), 1, 1));
      want[2].second = "again " + std::to_string(i);
    }
    if (i % 50 == 1) {
      const size_t first = want.size();
      for (int k = 0; k < 40; ++k) {
        in->attachProperty(JtkEntityFactory::createProperty(JtkString("row" + std::to_string(k % 35)),
                                                            JtkString(std::to_string(k)), 1, 1));
        if (k < 35) want.emplace_back("row" + std::to_string(k), std::to_string(k));
        else want[first + static_cast<size_t>(k % 35)].second = std::to_string(k);
      }
    }
    root->addChild(in);
  }
  Exported e = exportAndRead(root, dir_);
  ASSERT_EQ(1, e.status);
  ASSERT_EQ("", e.readError);
  int seen = 0;
  for (const jtread::Element& el : e.file.elements) {
    if (el.kind != jtread::Kind::Instance) continue;
    ASSERT_LT(seen, kInstances);
    const size_t i = static_cast<size_t>(seen++);
    EXPECT_EQ(propertyTexts(e.file, el.id), expected[i]) << "instance " << i;
    ASSERT_EQ(el.attributes.size(), i % 7 == 0 ? 2u : 1u) << i;
    const jtread::Element* t = e.file.element(el.attributes[0]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, jtread::Kind::Transform);
    EXPECT_FLOAT_EQ(t->matrix[12], static_cast<float>(i + 1));
    if (i % 7 == 0) {
      const jtread::Element* m = e.file.element(el.attributes[1]);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->kind, jtread::Kind::Material);
      EXPECT_FLOAT_EQ(m->diffuse[0], 1.0f);
    }
    const jtread::Element* child = e.file.element(el.instanceChild);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->kind, jtread::Kind::Part);
  }
  EXPECT_EQ(seen, kInstances);

  std::ifstream in(e.files.front(), std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int compressed = 0;
  for (const jtread::Segment& s : e.file.segments) {
    if (!s.compressed) continue;
    ++compressed;
    uLongf bound = compressBound(static_cast<uLong>(s.data.size()));
    std::vector<uint8_t> again(bound);
    ASSERT_EQ(Z_OK, compress2(again.data(), &bound, s.data.data(), static_cast<uLong>(s.data.size()), 6));
    again.resize(bound);
    const size_t at = static_cast<size_t>(s.offset) + 24 + 9;
    ASSERT_LE(at + again.size(), bytes.size());
    EXPECT_TRUE(std::equal(again.begin(), again.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)))
        << "segment of type " << s.type;
  }
  EXPECT_GE(compressed, 2) << "the LSG and the part's meta data";
}

// ------------------------------------------------------------- structures ---

TEST_F(JtExportTest, PerPartWritesAnAssemblyFileThatNamesThePartFiles) {
  JtkAssembly* root = JtkEntityFactory::createAssembly("car");
  JtkPart* body = JtkEntityFactory::createPart("body");
  body->addShape(cubeStrips(4));
  body->setTransform(translation(0, 0, 2));
  root->addChild(body);
  JtkPart* wheel = JtkEntityFactory::createPart("wheel");
  wheel->addShape(cubeStrips(1));
  wheel->setTransform(translation(1, 0, 0));
  root->addChild(wheel);
  JtkInstance* wheel2 = JtkEntityFactory::createInstance(wheel);
  wheel2->setTransform(translation(3, 0, 0));
  root->addChild(wheel2);

  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  ASSERT_EQ(1, ex->selectOption(JtkPER_PART));
  Exported e = exportAndRead(root, dir_, ex);
  ASSERT_EQ(1, e.status);
  ASSERT_EQ("", e.readError);
  ASSERT_EQ(3u, e.files.size());
  EXPECT_EQ(dir_ + "/car.jt", e.files[0]);
  EXPECT_TRUE(fileExists(dir_ + "/car/body.jt"));
  EXPECT_TRUE(fileExists(dir_ + "/car/wheel.jt"));

  // The assembly file: no part nodes, partition nodes naming the files,
  // the placements on them and on the instance.
  EXPECT_EQ(0, countOfKind(e.file, jtread::Kind::Part));
  EXPECT_TRUE(e.file.shapeLods.empty());
  std::vector<std::string> names;
  for (const auto& el : e.file.elements)
    if (el.kind == jtread::Kind::Partition && &el != &e.file.elements[0]) names.push_back(el.fileName);
  EXPECT_EQ((std::vector<std::string>{"car/body.jt", "car/wheel.jt"}), names);
  const jtread::Element* wheelRef = byName(e.file, "wheel");
  ASSERT_NE(nullptr, wheelRef);
  EXPECT_EQ(jtread::Kind::Partition, wheelRef->kind);
  EXPECT_FLOAT_EQ(1, wheelRef->box.v[3]);

  // A part file holds the part in its own coordinates.
  jtread::File part;
  ASSERT_EQ("", jtread::readFile(dir_ + "/car/wheel.jt", part));
  std::vector<Placement> p = placements(part);
  ASSERT_EQ(1u, p.size());
  EXPECT_EQ("wheel", p[0].name);
  EXPECT_FLOAT_EQ(0, p[0].m[12]);
  EXPECT_EQ(1u, part.shapeLods.size());
}

TEST_F(JtExportTest, FullShatterPutsEveryNodeBesideTheTopFile) {
  JtkAssembly* root = JtkEntityFactory::createAssembly("plant");
  JtkAssembly* line = JtkEntityFactory::createAssembly("line");
  JtkPart* robot = JtkEntityFactory::createPart("robot");
  robot->addShape(cubeStrips(1));
  line->addChild(robot);
  root->addChild(line);
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  ex->selectOption(JtkFULL_SHATTER);
  Exported e = exportAndRead(root, dir_, ex);
  ASSERT_EQ(1, e.status);
  ASSERT_EQ(3u, e.files.size());
  EXPECT_TRUE(fileExists(dir_ + "/line.jt"));
  EXPECT_TRUE(fileExists(dir_ + "/robot.jt"));
  jtread::File lineFile;
  ASSERT_EQ("", jtread::readFile(dir_ + "/line.jt", lineFile));
  const jtread::Element* ref = byName(lineFile, "robot");
  ASSERT_NE(nullptr, ref);
  EXPECT_EQ("robot.jt", ref->fileName);
}

TEST_F(JtExportTest, AssemblyOnlyWritesNoPartFiles) {
  JtkAssembly* root = JtkEntityFactory::createAssembly("structure");
  JtkPart* p = JtkEntityFactory::createPart("ext");
  p->setFilename("ext_ref.jt");
  root->addChild(p);
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  ex->selectOption(JtkCUSTOM);
  ex->selectOption(1);
  Exported e = exportAndRead(root, dir_, ex);
  ASSERT_EQ(1, e.status);
  ASSERT_EQ(1u, e.files.size());
  EXPECT_FALSE(fileExists(dir_ + "/ext_ref.jt"));
  const jtread::Element* ref = byName(e.file, "ext");
  ASSERT_NE(nullptr, ref);
  EXPECT_EQ("ext_ref.jt", ref->fileName);
}

TEST_F(JtExportTest, LonePartIsExportedAsAPartFile) {
  // The empty-output path: a part exported alone becomes its own file.
  JtkPart* p = JtkEntityFactory::createPart("empty");
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  ex->selectOption(JtkPER_PART);
  Exported e = exportAndRead(p, dir_, ex);
  ASSERT_EQ(1, e.status);
  ASSERT_EQ(1u, e.files.size());
  EXPECT_EQ(dir_ + "/empty.jt", e.files[0]);
  EXPECT_EQ(1, countOfKind(e.file, jtread::Kind::Part));
}

int skipParts(JtkCADExporter*, JtkPart* part, int, int) {
  return part->name() == JtkString("skip_me") ? JtkSKIP_PART : JtkWRITE_PART;
}

TEST_F(JtExportTest, PreCallbackSkipsParts) {
  JtkAssembly* root = JtkEntityFactory::createAssembly("callback");
  JtkPart* keep = JtkEntityFactory::createPart("keep_me");
  JtkPart* skip = JtkEntityFactory::createPart("skip_me");
  root->addChild(keep);
  root->addChild(skip);
  root->addChild(JtkEntityFactory::createInstance(skip));
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  ex->setPartExportPreCallback(skipParts);
  Exported e = exportAndRead(root, dir_, ex);
  ASSERT_EQ(1, e.status);
  ASSERT_EQ("", e.readError);
  EXPECT_NE(nullptr, byName(e.file, "keep_me"));
  EXPECT_EQ(nullptr, byName(e.file, "skip_me"));
  EXPECT_EQ(0, countOfKind(e.file, jtread::Kind::Instance));
  const jtread::Element* rootEl = byName(e.file, "callback");
  ASSERT_NE(nullptr, rootEl);
  EXPECT_EQ(1u, rootEl->children.size());
}

}  // namespace
