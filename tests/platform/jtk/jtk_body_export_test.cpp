// Kernel bodies on a part written as tri-strip sets and read back with the
// independent test reader: closed meshes of the right volume, box and
// normals, one set per appearance group, faults for bodies that give no
// triangle, the scene left as it was and the same bytes twice; and the
// part's bodies opened for editing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jtk_kernel_bodies.h"
#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_xt_body.h"
#include "support/jt_reader.h"
#include "support/test_output_dir.h"
#include "support/triangle_mesh_check.h"
#include "support/test_constants.h"

namespace {

using namespace jtk_kernel_test;


// One tri-strip set read back: its node, its material (null for none) and
// its triangles as JT readers draw the strips, with the normal of each
// corner.
struct ReadSet {
  const jtread::Element* node = nullptr;
  const jtread::Element* material = nullptr;
  std::vector<MeshTriangle> triangles;
  std::vector<std::array<std::array<double, 3>, 3>> normals;  // per triangle, per corner
};

class JtkBodyExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pk_layer_reset();
    JtkEntityFactory::init(1, 0, nullptr);
    dir_ = std::string(KW_TEST_OUTPUT_DIR) + "/jtk_bodies";
    mkdir(dir_.c_str(), 0777);
    dir_ += std::string("/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir_.c_str(), 0777);
  }
  void TearDown() override {
    JtkEntityFactory::fini();
    pk_layer_reset();
  }

  // A part in millimetres holding the bodies.
  static JtkPart* part_of(const std::vector<int>& bodies, const char* name = "bodies") {
    JtkPart* part = JtkEntityFactory::createPart(name);
    part->setUnits(JtkMILLIMETERS);
    for (int b : bodies) part->addXTBody(b);
    return part;
  }

  // Writes top into sub (a directory below the test's) and reads it back.
  void write(JtkHierarchy* top, const std::string& sub = "out", JtkBodyTessellationOptions options = {}) {
    const std::string dir = dir_ + "/" + sub;
    mkdir(dir.c_str(), 0777);
    JtWriteRequest request;
    request.top = top;
    request.outputDir = dir;
    request.bodyTessellation = options;
    ASSERT_EQ(1, writeJtFiles(request, result_));
    ASSERT_EQ(1u, result_.files.size());
    ASSERT_EQ("", jtread::readFile(result_.files.front(), file_));
    sets_.clear();
    for (const jtread::Element& e : file_.elements) {
      if (e.kind != jtread::Kind::TriStripShape) continue;
      ReadSet set;
      set.node = &e;
      for (int32_t a : e.attributes)
        if (file_.element(a) && file_.element(a)->kind == jtread::Kind::Material) set.material = file_.element(a);
      auto lod = file_.shapeLods.find(file_.lateLoaded(e.id, "JT_LLPROP_SHAPEIMPL"));
      EXPECT_NE(lod, file_.shapeLods.end());
      if (lod == file_.shapeLods.end()) continue;
      const jtread::TriStripLod& l = lod->second;
      EXPECT_EQ(l.normals.size(), l.positions.size());
      for (size_t s = 0; s + 1 < l.stripStarts.size(); ++s) {
        for (int32_t k = 0; l.stripStarts[s] + k + 2 < l.stripStarts[s + 1]; ++k) {
          int32_t v[3] = {l.stripStarts[s] + k, l.stripStarts[s] + k + 1, l.stripStarts[s] + k + 2};
          if (k % 2 == 1) std::swap(v[0], v[1]);
          MeshTriangle t;
          std::array<std::array<double, 3>, 3> n;
          for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 3; ++i) {
              t.corner[c][i] = l.positions[3 * static_cast<size_t>(v[c]) + i];
              n[c][i] = l.normals[3 * static_cast<size_t>(v[c]) + i];
            }
          set.triangles.push_back(t);
          set.normals.push_back(n);
        }
      }
      sets_.push_back(set);
    }
  }

  // Every triangle read back whose centre passes keep.
  template <class Keep>
  std::vector<MeshTriangle> triangles_where(Keep keep) const {
    std::vector<MeshTriangle> out;
    for (const ReadSet& s : sets_)
      for (const MeshTriangle& t : s.triangles) {
        double c[3];
        for (int i = 0; i < 3; ++i) c[i] = (t.corner[0][i] + t.corner[1][i] + t.corner[2][i]) / 3;
        if (keep(c)) out.push_back(t);
      }
    return out;
  }

  std::vector<const JtWriteFault*> faults_of(int code) const {
    std::vector<const JtWriteFault*> out;
    for (const JtWriteFault& f : result_.faults)
      if (f.code == code) out.push_back(&f);
    return out;
  }

  std::string dir_;
  JtWriteResult result_;
  jtread::File file_;
  std::vector<ReadSet> sets_;
};

const double kOrigin[3] = {0, 0, 0};
const double kTenth[3] = {0.1, 0.1, 0.1};
const double kUp[3] = {0, 0, 1};

// A box of 0.1 m and a cylinder of radius 0.05 m and height 0.1 m beside
// it: one set (one appearance group), each body closed, the box's volume
// exact, the cylinder's within the chordal bound, the part's box the
// bodies', every normal out of its body.
TEST_F(JtkBodyExportTest, BoxAndCylinderAreClosedMeshesOfTheirVolume) {
  const Box box = kernel_box(kOrigin, kTenth);
  const double base[3] = {0.3, 0.05, 0};
  const int cylinder = kernel_cylinder(base, kUp, 0.05, 0.1);
  JtkPart* part = part_of({box.body, cylinder});
  write(part);
  EXPECT_TRUE(result_.faults.empty()) << result_.faults.front().message;
  ASSERT_EQ(1u, sets_.size());
  EXPECT_EQ(nullptr, sets_[0].material);  // the part's material (none here)

  // Millimetres in the file.
  const MeshCheck boxMesh = check_triangle_mesh(triangles_where([](const double* c) { return c[0] < 150; }), 1e-3);
  EXPECT_GT(boxMesh.triangles, 0);
  EXPECT_EQ(0, boxMesh.open_edges);
  EXPECT_EQ(0, boxMesh.same_way_edges);
  EXPECT_NEAR(1e6, boxMesh.volume, 1e-6 * 1e6);  // 100 mm cubed, to float rounding

  const MeshCheck cylMesh = check_triangle_mesh(triangles_where([](const double* c) { return c[0] > 150; }), 1e-3);
  EXPECT_EQ(0, cylMesh.open_edges);
  EXPECT_EQ(0, cylMesh.same_way_edges);
  // The default chordal deviation: 5e-4 of the cylinder's box diagonal.
  const double chordal = 5e-4 * std::sqrt(100.0 * 100 + 100 * 100 + 100 * 100);
  const double exact = kPi * 50 * 50 * 100, area = 2 * kPi * 50 * 100 + 2 * kPi * 50 * 50;
  EXPECT_LT(cylMesh.volume, exact);
  EXPECT_GT(cylMesh.volume, exact - area * chordal);

  // The part's box: the bodies' (the cylinder's to the chordal bound).
  const jtread::Element* partNode = nullptr;
  for (const auto& e : file_.elements)
    if (e.kind == jtread::Kind::Partition && e.children.size() == 1) partNode = &e;
  ASSERT_NE(nullptr, partNode);
  const float expected[6] = {0, 0, 0, 350, 100, 100};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(expected[i], partNode->box.v[i], chordal + 1e-3) << i;

  // Every normal unit and out of its body (both bodies are convex).
  int against = 0;
  for (const ReadSet& s : sets_)
    for (size_t t = 0; t < s.triangles.size(); ++t)
      for (int c = 0; c < 3; ++c) {
        const auto& p = s.triangles[t].corner[c];
        const auto& n = s.normals[t][c];
        EXPECT_NEAR(1.0, std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1e-5);
        const double centre[3] = {p[0] < 150 ? 50.0 : 300.0, 50.0, 50.0};
        double out = 0;
        for (int i = 0; i < 3; ++i) out += n[i] * (p[i] - centre[i]);
        if (out <= 0) ++against;
      }
  EXPECT_EQ(0, against);
  // The scene is as it was: no shape was added to the part.
  EXPECT_EQ(0, part->numShapes());
  EXPECT_EQ(2, part->numXTBodies());
}

// The part's units and an assembly's instances: positions in the part's
// units, each instance's body moved by its transformation.
TEST_F(JtkBodyExportTest, AssemblyInstancesArePlacedAndScaled) {
  const Box box = kernel_box(kOrigin, kTenth);
  const int assembly = kernel_assembly({box.body, box.body}, {{0, 0, 0}, {0, 0, 0.5}});
  JtkPart* part = part_of({assembly});
  part->setUnits(JtkCENTIMETERS);
  write(part);
  EXPECT_TRUE(result_.faults.empty()) << result_.faults.front().message;
  ASSERT_EQ(1u, sets_.size());
  const MeshCheck low = check_triangle_mesh(triangles_where([](const double* c) { return c[2] < 20; }), 1e-4);
  const MeshCheck high = check_triangle_mesh(triangles_where([](const double* c) { return c[2] > 20; }), 1e-4);
  EXPECT_EQ(0, low.open_edges);
  EXPECT_EQ(0, high.open_edges);
  EXPECT_NEAR(1000.0, low.volume, 1e-3);  // 10 cm cubed
  EXPECT_NEAR(1000.0, high.volume, 1e-3);
  EXPECT_EQ(low.triangles, high.triangles);
  for (const auto& t : triangles_where([](const double* c) { return c[2] > 20; }))
    for (const auto& p : t.corner) {
      EXPECT_GE(p[2], 50.0 - 1e-4);
      EXPECT_LE(p[2], 60.0 + 1e-4);
    }
}

// Faces are grouped by appearance: a material attached to a face through
// the editable bodies gives that face a set of its own; the other faces
// keep the part's material; a face given the part's own material stays in
// the part's group.
TEST_F(JtkBodyExportTest, AFaceMaterialMakesAGroupOfItsOwn) {
  const Box box = kernel_box(kOrigin, kTenth);
  JtkPart* part = part_of({box.body});
  JtkMaterial* partMaterial = JtkEntityFactory::createMaterial();
  part->attachMaterial(partMaterial);
  JtkMaterial* red = JtkEntityFactory::createMaterial();
  const float rgba[4] = {1, 0, 0, 1};
  red->setDiffuseColor(rgba);
  ASSERT_EQ(1, part->getXTBodiesForEditing());
  JtkXTBody* body = nullptr;
  int error = -1;
  ASSERT_EQ(1, part->getXTBodyForEditing(0, body, error));
  JtkXTShell* shell = body->getRegion(0)->getShell(0);
  for (int f = 0; f < shell->numFaces(); ++f) {
    JtkXTFace* face = shell->getFace(f);
    if (face->getTag() == box.faces[kTop]) {
      EXPECT_EQ(1, face->attachMaterial(red));
    }
    if (face->getTag() == box.faces[kLeft]) {
      EXPECT_EQ(1, face->attachMaterial(partMaterial));
    }
  }
  write(part);
  ASSERT_EQ(2u, sets_.size());
  const ReadSet* top = sets_[0].material ? &sets_[0] : &sets_[1];
  const ReadSet* rest = sets_[0].material ? &sets_[1] : &sets_[0];
  ASSERT_NE(nullptr, top->material);
  EXPECT_FLOAT_EQ(1.0f, top->material->diffuse[0]);
  EXPECT_FLOAT_EQ(0.0f, top->material->diffuse[1]);
  EXPECT_EQ(nullptr, rest->material);
  double topArea = 0;
  for (const MeshTriangle& t : top->triangles)
    for (const auto& p : t.corner) {
      EXPECT_FLOAT_EQ(100.0f, static_cast<float>(p[2]));
    }
  topArea = check_triangle_mesh(top->triangles, 1e-3).area;
  EXPECT_NEAR(1e4, topArea, 1e-2);
  EXPECT_NEAR(5e4, check_triangle_mesh(rest->triangles, 1e-3).area, 1e-1);
  // Both groups together close the box.
  std::vector<MeshTriangle> all = top->triangles;
  all.insert(all.end(), rest->triangles.begin(), rest->triangles.end());
  EXPECT_EQ(0, check_triangle_mesh(all, 1e-3).open_edges);
}

// Kernel colours group the faces: a face's SDL/TYSA_COLOUR, else its
// body's, with the translucency likewise; faces of one appearance share a
// set; a material attached through the editable bodies comes first; the
// same bytes twice.
TEST_F(JtkBodyExportTest, KernelColoursGroupTheFaces) {
  const Box plain = kernel_box(kOrigin, kTenth);
  give_reals(plain.faces[kTop], "SDL/TYSA_COLOUR", {1, 0, 0});
  const double beside[3] = {0.3, 0, 0};
  const Box blue = kernel_box(beside, kTenth);
  give_reals(blue.body, "SDL/TYSA_COLOUR", {0, 0, 1});
  give_reals(blue.body, "SDL/TYSA_TRANSLUCENCY", {0.25});
  give_reals(blue.faces[kTop], "SDL/TYSA_COLOUR", {1, 0, 0});
  give_reals(blue.faces[kLeft], "SDL/TYSA_COLOUR", {2, 0, 0});  // out of range: the body's
  JtkPart* part = part_of({plain.body, blue.body});
  JtkMaterial* partMaterial = JtkEntityFactory::createMaterial();
  part->attachMaterial(partMaterial);
  write(part, "first");
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::vector<char> first = bytes(result_.files.front());
  // The plain box's top red, the rest of it in the part's material; the
  // blue box's top red and the rest blue, both three-quarters opaque.
  struct Expected {
    std::array<float, 4> diffuse;  // all 0: no material of its own
    double area;                   // mm2
  };
  const std::vector<Expected> expected = {
      {{1, 0, 0, 1}, 1e4}, {{0, 0, 0, 0}, 5e4}, {{1, 0, 0, 0.75f}, 1e4}, {{0, 0, 1, 0.75f}, 5e4}};
  ASSERT_EQ(expected.size(), sets_.size());
  std::vector<MeshTriangle> all;
  for (const Expected& e : expected) {
    const ReadSet* found = nullptr;
    for (const ReadSet& set : sets_) {
      std::array<float, 4> diffuse = {0, 0, 0, 0};
      if (set.material) std::copy(set.material->diffuse, set.material->diffuse + 4, diffuse.begin());
      if (diffuse == e.diffuse) found = &set;
    }
    ASSERT_NE(nullptr, found) << e.diffuse[0] << " " << e.diffuse[1] << " " << e.diffuse[2] << " " << e.diffuse[3];
    EXPECT_NEAR(e.area, check_triangle_mesh(found->triangles, 1e-3).area, 1e-1);
    all.insert(all.end(), found->triangles.begin(), found->triangles.end());
  }
  EXPECT_EQ(0, check_triangle_mesh(all, 1e-3).open_edges);
  write(part, "second");
  EXPECT_EQ(first, bytes(result_.files.front()));

  // An attached material wins over the face's colour.
  JtkMaterial* green = JtkEntityFactory::createMaterial();
  const float rgba[4] = {0, 1, 0, 1};
  green->setDiffuseColor(rgba);
  part->getXTBodiesForEditing();
  part->attachXTFaceMaterial(plain.faces[kTop], green);
  write(part, "attached");
  ASSERT_EQ(4u, sets_.size());
  bool greenTop = false, plainRed = false;
  for (const ReadSet& set : sets_) {
    if (!set.material) continue;
    greenTop = greenTop || (set.material->diffuse[1] == 1.0f && set.material->diffuse[0] == 0.0f);
    plainRed = plainRed || (set.material->diffuse[0] == 1.0f && set.material->diffuse[3] == 1.0f);
  }
  EXPECT_TRUE(greenTop);
  EXPECT_FALSE(plainRed);
}

// A body that gives no triangle is a fault of severity 1 naming it (first
// in the list), with the part's name; the sound bodies beside it are still
// written and the export succeeds. Each kind of bad body in turn.
TEST_F(JtkBodyExportTest, BodiesWithoutTrianglesAreFaultsAndTheRestIsWritten) {
  // What goes on the part, and the tag the fault names.
  struct Bad {
    int placed;
    int named;
  };
  struct Case {
    const char* what;
    Bad (*bad)();
  };
  const Case cases[] = {
      {"a face without a surface",
       [] {
         const int body = kernel_box(kOrigin, kTenth, kTop).body;
         return Bad{body, body};
       }},
      {"a body undone by a roll-back",
       [] {
         PK_MARK_t mark = 0;
         EXPECT_EQ(KI_no_errors, PK_MARK_create(&mark));
         const int body = kernel_sphere(kOrigin, 0.05);
         EXPECT_EQ(KI_no_errors, PK_MARK_goto(mark));
         return Bad{body, body};
       }},
      {"an assembly instance of a deleted body",
       [] {
         const int body = kernel_sphere(kOrigin, 0.05);
         const int assembly = kernel_assembly({body}, {{0, 0, 0}});
         delete_entity(body);
         return Bad{assembly, body};
       }},
      {"a tag that is no body",
       [] {
         int point = 0, ifail = -1;
         CRCAPO(kOrigin, &point, &ifail);
         return Bad{point, point};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pk_layer_reset();
    const double base[3] = {0.3, 0, 0};
    const int sound = kernel_cylinder(base, kUp, 0.05, 0.1);
    const Bad bad = c.bad();
    JtkPart* part = part_of({bad.placed, sound}, "mixed");
    write(part, c.what);
    ASSERT_FALSE(result_.faults.empty());
    const JtWriteFault& first = result_.faults.front();
    EXPECT_EQ(JtkFAULT_TESSELLATION_FAILED, first.code);
    EXPECT_EQ(JtkFAULT_GEOMETRY, first.severity);
    EXPECT_EQ("XT body " + std::to_string(bad.named) + " could not be tessellated", first.message);
    EXPECT_EQ("mixed", first.context);
    EXPECT_EQ(part, first.entity);
    // The cylinder is written whole.
    ASSERT_EQ(1u, sets_.size());
    const MeshCheck m = check_triangle_mesh(sets_[0].triangles, 1e-3);
    EXPECT_GT(m.triangles, 0);
    EXPECT_EQ(0, m.open_edges);
  }
}

// A wire or acorn body has nothing to draw: an information fault, no
// failure.
TEST_F(JtkBodyExportTest, AnAcornBodyIsLeftOutWithAnInformationFault) {
  int point = 0, acorn = 0, ifail = -1;
  CRCAPO(kOrigin, &point, &ifail);
  CRMINO(&point, &acorn, &ifail);
  ASSERT_EQ(KI_no_errors, ifail);
  const int sphere = kernel_sphere(kTenth, 0.05);
  write(part_of({acorn, sphere}));
  ASSERT_EQ(1u, result_.faults.size());
  EXPECT_EQ(JtkFAULT_INFO, result_.faults[0].severity);
  EXPECT_EQ("XT body " + std::to_string(acorn) + " is a wire or acorn body: nothing to tessellate",
            result_.faults[0].message);
  ASSERT_EQ(1u, sets_.size());
}

// Two exports of one scene give the same bytes; a finer chordal deviation
// gives more triangles and a mesh nearer the exact volume.
TEST_F(JtkBodyExportTest, SameSceneSameBytesAndTheOptionsReachTheMesher) {
  const Box box = kernel_box(kOrigin, kTenth);
  const double centre[3] = {0.3, 0.05, 0.05};
  const int sphere = kernel_sphere(centre, 0.05);
  JtkPart* part = part_of({box.body, sphere});
  JtkMaterial* m = JtkEntityFactory::createMaterial();
  part->getXTBodiesForEditing();
  part->attachXTFaceMaterial(box.faces[kFront], m);
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  write(part, "first");
  const std::vector<char> first = bytes(result_.files.front());
  const size_t coarse = sets_[0].triangles.size() + sets_[1].triangles.size();
  write(part, "second");
  EXPECT_EQ(first, bytes(result_.files.front()));

  JtkBodyTessellationOptions fine;
  fine.chordalDeviation = 1e-5;
  fine.angle = 0.1;
  write(part, "fine", fine);
  ASSERT_EQ(2u, sets_.size());
  const size_t many = sets_[0].triangles.size() + sets_[1].triangles.size();
  EXPECT_GT(many, 2 * coarse);
  const double exact = 4.0 / 3 * kPi * 50 * 50 * 50;
  const MeshCheck sphereMesh = check_triangle_mesh(triangles_where([](const double* c) { return c[0] > 150; }), 1e-3);
  EXPECT_EQ(0, sphereMesh.open_edges);
  EXPECT_NEAR(exact, sphereMesh.volume, 4 * kPi * 50 * 50 * 1e-2 + 1);
}

// The bodies of a box opened for editing: one region, one shell, six faces
// in the kernel's order with their entity identifiers; failures per body.
TEST_F(JtkBodyExportTest, EditableBodiesGiveRegionsShellsAndFaces) {
  const Box box = kernel_box(kOrigin, kTenth);
  for (int f = 0; f < 5; ++f) give_entity_id(box.faces[static_cast<size_t>(f)], 101 + f);  // the last has none
  give_entity_id(box.faces[0], 111);  // a later attribute counts
  PK_MARK_t mark = 0;
  ASSERT_EQ(KI_no_errors, PK_MARK_create(&mark));
  const int undone = kernel_sphere(kOrigin, 0.01);
  ASSERT_EQ(KI_no_errors, PK_MARK_goto(mark));
  const int assembly = kernel_assembly({box.body}, {{0, 0, 0}});

  JtkPart* part = part_of({box.body, undone, assembly});
  JtkXTBody* body = nullptr;
  int error = 0;
  EXPECT_EQ(0, part->getXTBodyForEditing(0, body, error));  // not opened yet
  EXPECT_EQ(-1, error);
  EXPECT_EQ(0, part_of({})->getXTBodiesForEditing());
  ASSERT_EQ(1, part->getXTBodiesForEditing());

  ASSERT_EQ(1, part->getXTBodyForEditing(0, body, error));
  EXPECT_EQ(0, error);
  ASSERT_NE(nullptr, body);
  EXPECT_EQ(box.body, body->getTag());
  ASSERT_EQ(1, body->numRegions());
  ASSERT_EQ(1, body->getRegion(0)->numShells());
  EXPECT_EQ(nullptr, body->getRegion(1));
  JtkXTShell* shell = body->getRegion(0)->getShell(0);
  EXPECT_EQ(box.shell, shell->getTag());
  ASSERT_EQ(6, shell->numFaces());
  const int ids[6] = {111, 102, 103, 104, 105, -1};
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(box.faces[static_cast<size_t>(f)], shell->getFace(f)->getTag());
    EXPECT_EQ(ids[f], shell->getFace(f)->getEntityId());
    EXPECT_EQ(nullptr, shell->getFace(f)->getMaterial());
  }
  EXPECT_EQ(nullptr, shell->getFace(6));
  EXPECT_EQ(0, shell->getFace(0)->attachMaterial(nullptr));

  EXPECT_EQ(0, part->getXTBodyForEditing(1, body, error));
  EXPECT_EQ(nullptr, body);
  EXPECT_EQ(KI_bad_tag, error);
  EXPECT_EQ(0, part->getXTBodyForEditing(2, body, error));
  EXPECT_EQ(KI_wrong_class, error);
  EXPECT_EQ(0, part->getXTBodyForEditing(3, body, error));
  EXPECT_EQ(-1, error);
  EXPECT_EQ(-1, jtkXTEntityId(undone));
}

}  // namespace
