// The PMI segment's references to faces and edges: where the node writes a
// JT B-rep segment, a relationship to a face or edge made with an id names
// that face or edge by its index in the segment (B-rep face 16, edge 15);
// faces and edges of a node without one, vertices and wires stay out and
// are counted. A leader reference that a leader relationship already
// carries is written once, and a design-group relationship is written with
// the member as source.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jt_pmi_segment.h"
#include "platform/jtk/jtk_brep.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_pmi.h"
#include "support/jt_pmi_reader.h"
#include "support/jt_reader.h"
#include "support/test_output_dir.h"

namespace {

JtkXYZCurve* straightEdgeCurve(const double* p, const double* q) {
  JtkXYZCurve* c = JtkEntityFactory::createXYZCurve(1, 2);
  const double knots[4] = {0, 0, 1, 1};
  const double points[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
  c->setKnotVector(knots, 4);
  c->setControlPoints(points, 2, 3);
  return c;
}

JtkUVCurve* straightUvCurve(double u0, double v0, double u1, double v1) {
  JtkUVCurve* c = JtkEntityFactory::createUVCurve(1, 2);
  const double knots[4] = {0, 0, 1, 1};
  const double points[6] = {u0, v0, 1, u1, v1, 1};
  c->setKnotVector(knots, 4);
  c->setControlPoints(points, 2, 3);
  return c;
}

// A unit square at height z made with face id faceId and edge ids
// firstEdge to firstEdge + 3.
JtkFace* squareFace(double z, int faceId, int firstEdge) {
  JtkFace* face = JtkEntityFactory::createFace(faceId);
  JtkNURBSSurface* s = JtkEntityFactory::createNURBSSurface(1, 1, 2, 2);
  const double knots[4] = {0, 0, 1, 1};
  const double points[12] = {0, 0, z, 1, 0, z, 0, 1, z, 1, 1, z};
  s->setKnotVectors(knots, 4, knots, 4);
  s->setControlPoints(points, 4, 3);
  face->setSurface(s);
  JtkLoop* loop = JtkEntityFactory::createLoop();
  const double uv[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int k = 0; k < 4; ++k) {
    const double p[3] = {uv[k][0], uv[k][1], z}, q[3] = {uv[k + 1][0], uv[k + 1][1], z};
    JtkEdge* edge = JtkEntityFactory::createEdge(firstEdge + k);
    edge->setCurve(straightEdgeCurve(p, q));
    JtkCoedge* coedge = JtkEntityFactory::createCoedge();
    coedge->setEdge(edge, 1);
    coedge->setUVCurve(straightUvCurve(uv[k][0], uv[k][1], uv[k + 1][0], uv[k + 1][1]));
    loop->addCoedge(coedge);
  }
  face->addLoop(loop, 1);
  return face;
}

JtkPMIReference ref(int id, int type) {
  JtkPMIReference r;
  r.setEntityId(id);
  r.setEntityType(type);
  return r;
}

class JtPmiBrepReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JtkEntityFactory::init(1, 0, nullptr);
    dir_ = std::string(KW_TEST_OUTPUT_DIR) + "/jtk_pmi_brep";
    mkdir(dir_.c_str(), 0777);
    dir_ += std::string("/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir_.c_str(), 0777);
  }
  void TearDown() override { JtkEntityFactory::fini(); }

  // A part with two square faces (ids 101, 102; edges 201 to 208) when
  // withBrep, and a note (PMI id 1) with one leader.
  JtkPart* makePart(bool withBrep) {
    JtkPart* part = JtkEntityFactory::createPart(withBrep ? "brep" : "plain");
    part->setId(1);
    if (withBrep) {
      JtkBrep* brep = JtkEntityFactory::createBrep();
      JtkRegion* region = JtkEntityFactory::createRegion();
      JtkShell* shell = JtkEntityFactory::createShell();
      region->addShell(shell);
      shell->addFace(squareFace(0, 101, 201));
      shell->addFace(squareFace(1, 102, 205));
      brep->addRegion(region);
      part->addBrep(brep);
    }
    note_ = dynamic_cast<JtkPMIAnnotation*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part));
    note_->setId(1);
    note_->setName("Note_1");
    note_->addLeader();
    return part;
  }
  void write(JtkHierarchy* top) {
    JtWriteRequest request;
    request.top = top;
    request.outputDir = dir_;
    ASSERT_EQ(1, writeJtFiles(request, result_));
    ASSERT_FALSE(result_.files.empty());
    ASSERT_EQ("", jtread::readFile(result_.files.front(), file_));
  }
  const jtread::PmiManager* pmi() const {
    for (const auto& e : file_.elements) {
      auto it = file_.pmi.find(file_.lateLoaded(e.id, "JT_LLPROP_PMI"));
      if (it != file_.pmi.end()) return &it->second;
    }
    return nullptr;
  }
  const jtread::BrepSegment* brep() const {
    for (const auto& e : file_.elements) {
      auto it = file_.breps.find(file_.lateLoaded(e.id, "JT_LLPROP_JTBREP"));
      if (it != file_.breps.end()) return &it->second;
    }
    return nullptr;
  }
  int faultsMentioning(const std::string& text) const {
    int n = 0;
    for (const auto& f : result_.faults)
      if (f.message.find(text) != std::string::npos) ++n;
    return n;
  }

  std::string dir_;
  JtWriteResult result_;
  jtread::File file_;
  JtkPMIAnnotation* note_ = nullptr;
};

TEST_F(JtPmiBrepReferenceTest, FacesAndEdgesAreNamedByTheirSegmentIndex) {
  JtkPart* part = makePart(true);
  part->addRelationship(10, ref(1, JtkPMI_NOTE), ref(102, 49));
  part->addRelationship(11, ref(1, JtkPMI_NOTE), ref(102, 49));
  note_->setLeaderReference(0, ref(102, 49), 1);   // carried by the kind-11 relationship
  part->addRelationship(10, ref(1, JtkPMI_NOTE), ref(206, 48));
  part->addRelationship(10, ref(1, JtkPMI_NOTE), ref(999, 49));   // no such face
  part->addRelationship(10, ref(1, JtkPMI_NOTE), ref(3, 50));     // a vertex
  write(part);
  const jtread::PmiManager* m = pmi();
  ASSERT_NE(m, nullptr);
  const jtread::BrepSegment* b = brep();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->counts[2], 2);
  EXPECT_EQ(jtread::checkBrepAssociations(*m, b->counts[2], b->counts[5]), "");
  ASSERT_EQ(m->associations.size(), 3u);
  const uint32_t note = m->associations[0].source;
  EXPECT_EQ(jtread::PmiAssociation::type(note), 18u);   // the note as a generic entity
  EXPECT_EQ(m->associations[0].destination, (16u << 24) | 1u);   // face 102: the second face
  EXPECT_EQ(m->associations[0].reason, 10);
  EXPECT_EQ(m->associations[1].destination, (16u << 24) | 1u);
  EXPECT_EQ(m->associations[1].reason, 11);
  EXPECT_EQ(m->associations[2].destination, (15u << 24) | 5u);   // edge 206: the sixth edge met
  EXPECT_EQ(faultsMentioning("2 PMI associations to faces, edges, vertices or wires not written"), 1);
  // The strict check refuses a face beyond the segment.
  EXPECT_NE(jtread::checkBrepAssociations(*m, 1, b->counts[5]), "");
}

TEST_F(JtPmiBrepReferenceTest, WithoutASegmentFacesStayOut) {
  JtkPart* part = makePart(false);
  part->addRelationship(10, ref(1, JtkPMI_NOTE), ref(102, 49));
  note_->setLeaderReference(0, ref(102, 49), 1);
  write(part);
  const jtread::PmiManager* m = pmi();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->associations.empty());
  EXPECT_EQ(faultsMentioning("2 PMI associations to faces, edges, vertices or wires not written"), 1);
}

TEST_F(JtPmiBrepReferenceTest, DesignGroupRelationshipsHaveTheMemberAsSource) {
  JtkPart* part = makePart(true);
  auto* group = dynamic_cast<JtkPMIDesignGroup*>(JtkEntityFactory::createPMI(JtkPMI_DESIGN_GROUP, part));
  group->setId(2);
  group->setName("Set");
  part->addRelationship(14, ref(2, 31), ref(1, 99));
  part->addRelationship(14, ref(2, 31), ref(101, 49));
  write(part);
  const jtread::PmiManager* m = pmi();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->associations.size(), 2u);
  for (const auto& a : m->associations) {
    EXPECT_EQ(a.reason, 14);
    EXPECT_EQ(a.destination, 12u << 24);   // design group 0
  }
  EXPECT_EQ(jtread::PmiAssociation::type(m->associations[0].source), 18u);
  EXPECT_EQ(m->associations[1].source, 16u << 24);   // face 101: the first face
}

}  // namespace
