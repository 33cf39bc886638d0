// The PMI segment (type 3) of a node, written by the JT 8.1 writer and
// decoded by the independent test reader: the link from the node, the PMI
// Manager element of version 7, annotations as generic entities with their
// frames, polylines, texts and properties, coordinate systems, reference
// points, design groups and model views in their collections, associations,
// and what JT 8.1 cannot carry in its nearest form.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jt_pmi_segment.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_pmi_reader.h"
#include "support/jt_reader.h"
#include "support/test_output_dir.h"

namespace {

// Round trip for the tests: each builds entities with the factory, calls write() once, then
// follows node() and pmiOf() into file_ to compare what was read back with what was set. Faults
// the writer reports stay in result_.
class JtPmiSegmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must run before the first create call of a test. The tests delete none of the entities they
    // make; fini() in TearDown closes each test's use of the factory.
    JtkEntityFactory::init(1, 0, nullptr);
    dir_ = std::string(KW_TEST_OUTPUT_DIR) + "/jtk_pmi";
    // mkdir makes one level at a time, so the shared directory comes first and the one named after
    // the running test second. The results are ignored because the directories may remain from an
    // earlier run.
    mkdir(dir_.c_str(), 0777);
    dir_ += std::string("/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir_.c_str(), 0777);
  }
  void TearDown() override { JtkEntityFactory::fini(); }

  // Writes the tree under top and reads the first written file into file_. An ASSERT here leaves
  // only this function, so after a failure the test body goes on with file_ unfilled and stops at
  // its own null check.
  void write(JtkHierarchy* top) {
    JtWriteRequest request;
    request.top = top;
    request.outputDir = dir_;
    ASSERT_EQ(1, writeJtFiles(request, result_));
    ASSERT_FALSE(result_.files.empty());
    // readFile returns an error text, and an empty one means success. Comparing with "" makes a
    // failure print the reader's reason.
    ASSERT_EQ("", jtread::readFile(result_.files.front(), file_));
  }
  // Gives the first element of the kind in file order, or null. In a file with several parts this
  // can't choose between them; such a test has to search by name.
  const jtread::Element* node(jtread::Kind kind) const {
    for (const auto& e : file_.elements)
      if (e.kind == kind) return &e;
    return nullptr;
  }
  // Follows the node's late-loaded PMI property to a segment id and looks up the decoded manager
  // under that id. Null means that no decoded PMI belongs to the node. The element itself must not
  // be null.
  const jtread::PmiManager* pmiOf(const jtread::Element* e) const {
    auto it = file_.pmi.find(file_.lateLoaded(e->id, "JT_LLPROP_PMI"));
    return it == file_.pmi.end() ? nullptr : &it->second;
  }
  // Counts by code and severity as well as text, so an expected count of 1 also proves that the
  // message came as information and was not repeated.
  int infoFaultsMentioning(const std::string& text) const {
    int n = 0;
    for (const auto& f : result_.faults)
      if (f.code == JtkFAULT_PMI_NOT_WRITTEN && f.severity == JtkFAULT_INFO &&
          f.message.find(text) != std::string::npos)
        ++n;
    return n;
  }
  static std::string property(const jtread::PmiGenericEntity& g, const std::string& key, uint32_t* hidden = nullptr) {
    for (const auto& p : g.properties)
      if (p.key == key) {
        if (hidden) *hidden = p.keyHidden;
        return p.value;
      }
    return "<none>";
  }

  std::string dir_;
  JtWriteResult result_;
  // node() and pmiOf() return pointers into this object, so they stay usable only while it isn't
  // filled again.
  jtread::File file_;
};

// A stroked annotation as the PMI writers make it: frame, text height,
// polylines with a render-text style, two colour properties, a text.
JtkPMIVisualEntity* strokedAnnotation(JtkPart* part, int kind, int id, const char* name, int lines) {
  // The cast result is used unchecked, so kind must be one for which the factory makes a visual
  // entity.
  auto* e = dynamic_cast<JtkPMIVisualEntity*>(JtkEntityFactory::createPMI(kind, part));
  e->setName(name);
  e->setVisualValidity(1);
  // x and y are points on the axes, not directions: (11, 0, 0) lies one unit along x from the
  // origin (10, 0, 0). The file keeps them as points too, which is why the frame checks expect 11
  // and not 1.
  const double o[3] = {10, 0, 0}, x[3] = {11, 0, 0}, y[3] = {10, 1, 0};
  e->setVisualFrame(o, x, y);
  e->setVisualTextHeight(2.5f);
  std::vector<int> starts;
  std::vector<double> vertices;
  for (int k = 0; k < lines; ++k) {
    // Starts count vertices, not coordinates. Line k runs from (k, 0, 0.5) to (k, 1, 0.5), so
    // three lines start at 0, 2 and 4.
    starts.push_back(2 * k);
    for (int j = 0; j < 2; ++j) {
      vertices.push_back(k);
      vertices.push_back(j);
      vertices.push_back(0.5);
    }
  }
  // The closing entry marks the end of the last line, so starts holds one entry more than there
  // are lines: 0, 2, 4, 6 for three.
  starts.push_back(2 * lines);
  const int styles[4] = {lines, 0, lines + 1, 8};  // the last line is render text
  e->setVisualPolylines(3, static_cast<int>(starts.size()), 4, starts.data(), styles, vertices.data(), nullptr,
                        nullptr, 3, nullptr, nullptr);
  e->addAttrProperty("PMITextForegroundColor", "0x00332211", 0);
  e->addAttrProperty("PMIGeometryColor", "0x00332211", 0);
  e->setId(id);
  return e;
}

// Puts four kinds of PMI in one part to show which collection each ends in, and that the group's
// members are found again as associations rather than inside the group's record.
TEST_F(JtPmiSegmentTest, PartWithNoteDimensionCoordinateSystemAndGroup) {
  JtkPart* part = JtkEntityFactory::createPart("annotated");
  JtkPMIVisualEntity* note = strokedAnnotation(part, JtkPMI_NOTE, 0, "Note_0", 3);
  const double box[6] = {0, 0, 4, 0, 0, 2};
  note->addVisualTextData("A<$s>5", box, 1, 0.0, 0);
  // Four 2D points. The starts 0, 3, 4 split them into a stroke of three points and one of a
  // single point, hence two strokes and eight coordinates when read back.
  const float strokes[8] = {0, 0, 0.5f, 2, 1, 0, 0.25f, 1};
  const int strokeStarts[3] = {0, 3, 4};
  ASSERT_EQ(1, note->setVisualTextStrokes(0, strokes, 4, strokeStarts, 3));
  // Set on the note alone, so the user flags must come out as 1 for the note and 0 for the
  // dimension.
  note->setShowFlatToScreenOnly(1);
  JtkPMIVisualEntity* dim = strokedAnnotation(part, JtkPMI_DIMENSION, 1, "Note_1", 5);
  dim->addAttrProperty("CAD_PMI_STRING", "25.4", 1);
  auto* cs = dynamic_cast<JtkPMICoordinateSystem*>(JtkEntityFactory::createPMI(JtkPMI_COORDINATE_SYSTEM, part));
  cs->setId(2);
  cs->setName("AXIS1");
  // Here the axes are directions, unlike the points of setVisualFrame. The file stores points
  // again: (1, 2, 3) plus (0, 1, 0) gives the x point (1, 3, 3), and plus (-1, 0, 0) the y point
  // (0, 2, 3).
  const double origin[3] = {1, 2, 3}, xAxis[3] = {0, 1, 0}, yAxis[3] = {-1, 0, 0};
  cs->setCoordinateFrame(origin, xAxis, yAxis);
  auto* group = dynamic_cast<JtkPMIDesignGroup*>(JtkEntityFactory::createPMI(JtkPMI_DESIGN_GROUP, part));
  group->setName("SET1");
  group->setId(3);
  // Members are named by entity id, here 0 for the note and 1 for the dimension. The last
  // argument, 14, returns as the reason of the association.
  group->addEntity(0, 99, "", 14);
  group->addEntity(1, 99, "", 14);
  write(part);

  const jtread::Element* p = node(jtread::Kind::Part);
  ASSERT_NE(nullptr, p);
  const std::string link = file_.lateLoaded(p->id, "JT_LLPROP_PMI");
  ASSERT_FALSE(link.empty());
  const jtread::Segment* segment = file_.segment(link);
  ASSERT_NE(nullptr, segment);
  EXPECT_EQ(3, segment->type);
  EXPECT_TRUE(segment->compressed);
  const jtread::PmiManager* m = pmiOf(p);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(7, m->version);
  EXPECT_TRUE(m->endMarker);
  // Notes and dimensions go into the generic entities, so their own collections have to stay
  // empty.
  EXPECT_TRUE(m->notes.empty());
  EXPECT_TRUE(m->dimensions.empty());

  ASSERT_EQ(2u, m->generic.size());
  // Generic entities keep the order in which they were created. The associations below name them
  // by this position, which here happens to equal their ids.
  const jtread::PmiGenericEntity& n = m->generic[0];
  const jtread::PmiGenericEntity& d = m->generic[1];
  EXPECT_EQ(0x0100, n.type);
  EXPECT_EQ(0x0001, n.parent);
  EXPECT_EQ("Note", m->text(n.typeNameId));
  EXPECT_EQ(0x0082, d.type);
  EXPECT_EQ(0x0080, d.parent);
  EXPECT_EQ("Dimension", m->text(d.typeNameId));
  EXPECT_EQ(0, n.data.base.userLabel);
  EXPECT_EQ(1, d.data.base.userLabel);
  EXPECT_EQ(1, n.data.base.frameFlag);
  EXPECT_FLOAT_EQ(10.0f, n.data.base.frame[0]);
  EXPECT_FLOAT_EQ(11.0f, n.data.base.frame[3]);
  EXPECT_FLOAT_EQ(1.0f, n.data.base.frame[7]);
  EXPECT_FLOAT_EQ(2.5f, n.data.base.textHeight);
  EXPECT_EQ(1, n.data.base.symbolValid);
  EXPECT_EQ(0x0001, n.userFlags);
  EXPECT_EQ(0x0000, d.userFlags);
  // Polylines: 3 and 5 lines of two vertices, the last of each render text.
  EXPECT_EQ(3u, n.data.polylines.count());
  EXPECT_EQ(5u, d.data.polylines.count());
  // Five lines of two vertices with three coordinates each.
  EXPECT_EQ(30u, d.data.polylines.coords.size());
  ASSERT_EQ(5u, d.data.polylines.types.size());
  EXPECT_EQ(0, d.data.polylines.types[0]);
  EXPECT_EQ(8, d.data.polylines.types[4]);
  EXPECT_FLOAT_EQ(0.5f, d.data.polylines.coords[2]);
  // The note's text: its string, font, box and strokes.
  ASSERT_EQ(1u, n.data.texts.size());
  EXPECT_EQ("A<$s>5", m->text(n.data.texts[0].stringId));
  EXPECT_EQ(1, n.data.texts[0].font);
  EXPECT_FLOAT_EQ(4.0f, n.data.texts[0].box[2]);
  EXPECT_EQ(2u, n.data.texts[0].strokes.count());
  EXPECT_EQ(8u, n.data.texts[0].strokes.coords.size());
  EXPECT_TRUE(d.data.texts.empty());
  // Properties with the flag as hidden flag; the name as a hidden property.
  uint32_t hidden = 9;
  EXPECT_EQ("0x00332211", property(n, "PMITextForegroundColor", &hidden));
  EXPECT_EQ(0u, hidden);
  EXPECT_EQ("0x00332211", property(n, "PMIGeometryColor"));
  EXPECT_EQ("25.4", property(d, "CAD_PMI_STRING", &hidden));
  EXPECT_EQ(1u, hidden);
  EXPECT_EQ("Note_1", property(d, "Name", &hidden));
  EXPECT_EQ(1u, hidden);

  ASSERT_EQ(1u, m->coordinateSystems.size());
  const jtread::PmiCoordinateSystem& c = m->coordinateSystems[0];
  EXPECT_EQ("AXIS1", m->text(c.nameId));
  EXPECT_FLOAT_EQ(3.0f, c.origin[2]);
  EXPECT_FLOAT_EQ(3.0f, c.xPoint[1]);  // origin + x axis
  EXPECT_FLOAT_EQ(0.0f, c.yPoint[0]);  // origin + y axis

  ASSERT_EQ(1u, m->designGroups.size());
  EXPECT_EQ("SET1", m->text(m->designGroups[0].nameId));
  ASSERT_EQ(2u, m->associations.size());
  // Member i is the source and the group the destination. The source owner of -1 means that the
  // member belongs to the node holding the segment.
  for (size_t i = 0; i < 2; ++i) {
    const jtread::PmiAssociation& a = m->associations[i];
    EXPECT_EQ(14, a.reason);
    EXPECT_EQ(18u, jtread::PmiAssociation::type(a.source));
    EXPECT_EQ(i, jtread::PmiAssociation::identifier(a.source));
    EXPECT_EQ(12u, jtread::PmiAssociation::type(a.destination));
    EXPECT_EQ(-1, a.sourceOwner);
  }
  // The string table holds each text once.
  std::vector<std::string> expected = {"AXIS1", "SET1", "A<$s>5", "Note", "PMI", "Dimension", "GD&T"};
  for (const std::string& s : expected) {
    // Counts equal strings instead of searching for one, so a text that is absent and a text
    // stored twice both fail.
    int seen = 0;
    for (const std::string& t : m->strings) seen += t == s ? 1 : 0;
    EXPECT_EQ(1, seen) << s;
  }
}

TEST_F(JtPmiSegmentTest, NodesWithoutPmiGetNoSegment) {
  JtkAssembly* a = JtkEntityFactory::createAssembly("top");
  JtkPart* plain = JtkEntityFactory::createPart("plain");
  JtkPart* annotated = JtkEntityFactory::createPart("annotated");
  a->addChild(plain);
  a->addChild(annotated);
  // A user attribute alone is enough for the part to get a segment, although it has no PMI entity.
  annotated->addUserAttribute("NOTE_TAG", "note text");
  write(a);
  int pmiSegments = 0;
  for (const auto& s : file_.segments) pmiSegments += s.type == 3 ? 1 : 0;
  EXPECT_EQ(1, pmiSegments);
  // Kept apart from the segment count: together they show one segment with one node pointing to
  // it. A segment without a link, or a link repeated on the plain part or the assembly, would
  // upset one of the two.
  int linked = 0;
  for (const auto& e : file_.elements) {
    if (e.kind != jtread::Kind::Part && e.kind != jtread::Kind::MetaDataNode) continue;
    if (file_.lateLoaded(e.id, "JT_LLPROP_PMI").empty()) continue;
    ++linked;
    const jtread::PmiManager* m = pmiOf(&e);
    ASSERT_NE(nullptr, m);
    ASSERT_EQ(1u, m->userAttributes.size());
    EXPECT_EQ("NOTE_TAG", m->text(m->userAttributes[0].first));
    EXPECT_EQ("note text", m->text(m->userAttributes[0].second));
    EXPECT_TRUE(m->generic.empty());
  }
  EXPECT_EQ(1, linked);
}

TEST_F(JtPmiSegmentTest, AssemblyPmiGoesOnTheAssemblyNode) {
  JtkAssembly* a = JtkEntityFactory::createAssembly("top");
  a->addChild(JtkEntityFactory::createPart("p"));
  auto* group = dynamic_cast<JtkPMIDesignGroup*>(JtkEntityFactory::createPMI(JtkPMI_DESIGN_GROUP, a));
  group->setName("ROOT_SET");
  group->setId(1);
  // A design group's record has attributes of its own, so this property is expected there as a
  // label and a string, not among the segment's user attributes.
  group->addAttrProperty("OWNER", "me", 0);
  write(a);
  const jtread::Element* meta = node(jtread::Kind::MetaDataNode);
  ASSERT_NE(nullptr, meta);
  const jtread::PmiManager* m = pmiOf(meta);
  ASSERT_NE(nullptr, m);
  ASSERT_EQ(1u, m->designGroups.size());
  ASSERT_EQ(1u, m->designGroups[0].attributes.size());
  EXPECT_EQ(3, m->designGroups[0].attributes[0].type);
  EXPECT_EQ("me", m->text(m->designGroups[0].attributes[0].stringId));
  EXPECT_EQ("OWNER", m->text(m->designGroups[0].attributes[0].labelId));
  // The child part must not receive a link for PMI that belongs to its parent.
  EXPECT_TRUE(file_.lateLoaded(node(jtread::Kind::Part)->id, "JT_LLPROP_PMI").empty());
}

TEST_F(JtPmiSegmentTest, PolygonsAndGlyphsBecomeClosedOutlines) {
  JtkPart* part = JtkEntityFactory::createPart("glyphs");
  JtkPMIVisualEntity* e = strokedAnnotation(part, JtkPMI_NOTE, 4, "Note_4", 1);
  // One 3D triangle of polygon data, listed twice as the stroking writer does.
  const float vertices[9] = {0, 0, 5, 1, 0, 5, 0, 1, 5};
  // Both polygons name the same three vertices, so the second adds no outline and the polyline
  // count stays at four.
  const int indices[6] = {0, 1, 2, 0, 1, 2};
  const int starts[3] = {0, 3, 6};
  const int types[2] = {3, 0};
  ASSERT_EQ(1, e->setVisualPolygonData(3, 3, 2, 3, types, starts, indices, false, false, false, vertices, nullptr,
                                       nullptr, nullptr, nullptr));
  // Two glyphs in a set: 'a' a 3D square, 'b' a 2D triangle in the frame.
  JtkPMIPolygonGlyph* ga = JtkEntityFactory::createGlyph(JtkPMI_GLYPH, 3);
  const float square[12] = {0, 0, 7, 1, 0, 7, 1, 1, 7, 0, 1, 7};
  ga->addPrimitive(1, 4, square);
  JtkPMIPolygonGlyph* gb = JtkEntityFactory::createGlyph(JtkPMI_GLYPH, 2);
  const float tri[6] = {0, 0, 2, 0, 0, 2};
  gb->addPrimitive(1, 3, tri);
  JtkPMIPolygonGlyph* glyphs[2] = {ga, gb};
  const int codes[2] = {'a', 'b'};
  // addGlyphSet returns the number of the new set here. The texts below pass it in the place of a
  // font, and each character is then looked up among the codes.
  int set = -1;
  ASSERT_EQ(1, JtkPMIGlyphSetTable::addGlyphSet("glyph-set", 2, codes, glyphs, set, 0));
  const double zero[6] = {0, 0, 0, 0, 0, 1};
  e->addVisualTextData("a", zero, set, 0.0, 0);
  e->addVisualTextData("b", zero, set, 0.0, 0);
  e->addVisualTextData("z", zero, set, 0.0, 0);  // no glyph: kept as a string
  write(part);
  const jtread::PmiManager* m = pmiOf(node(jtread::Kind::Part));
  ASSERT_NE(nullptr, m);
  ASSERT_EQ(1u, m->generic.size());
  const jtread::PmiPolylines& pl = m->generic[0].data.polylines;
  // The line, the triangle once, the square and the glyph triangle.
  ASSERT_EQ(4u, pl.count());
  EXPECT_EQ(2, pl.indices[1] - pl.indices[0]);
  EXPECT_EQ(4, pl.indices[2] - pl.indices[1]);  // triangle closed
  EXPECT_EQ(5, pl.indices[3] - pl.indices[2]);  // square closed
  EXPECT_EQ(4, pl.indices[4] - pl.indices[3]);  // glyph triangle closed
  // The triangle's first and closing vertex are the same; its z stays 5.
  const size_t t0 = 3 * static_cast<size_t>(pl.indices[1]);
  const size_t t3 = 3 * static_cast<size_t>(pl.indices[2] - 1);
  EXPECT_FLOAT_EQ(pl.coords[t0], pl.coords[t3]);
  EXPECT_FLOAT_EQ(5.0f, pl.coords[t0 + 2]);
  // The 2D glyph lies in the frame: origin (10, 0, 0), point (2, 0) at x 12.
  const size_t g1 = 3 * static_cast<size_t>(pl.indices[3] + 1);
  EXPECT_FLOAT_EQ(12.0f, pl.coords[g1]);
  EXPECT_FLOAT_EQ(0.0f, pl.coords[g1 + 2]);
  ASSERT_EQ(1u, m->generic[0].data.texts.size());
  EXPECT_EQ("z", m->text(m->generic[0].data.texts[0].stringId));
  EXPECT_EQ(1, m->generic[0].data.texts[0].font);
}

// One record holds at most kJtPmiMaxVertices vertices, so an entity with more is spread over
// several generic entities that repeat its label, type and properties.
TEST_F(JtPmiSegmentTest, LargeEntityContinuesInRecordsOfSixteenBitIndices) {
  JtkPart* part = JtkEntityFactory::createPart("large");
  auto* e = dynamic_cast<JtkPMIVisualEntity*>(JtkEntityFactory::createPMI(JtkPMI_DIMENSION, part));
  e->setId(9);
  e->addAttrProperty("K", "V", 0);
  // One polyline of 40,000 vertices and 1,000 lines of two.
  std::vector<int> starts = {0, 40000};
  std::vector<double> v;
  for (int i = 0; i < 40000; ++i) {
    v.push_back(i);
    v.push_back(0);
    v.push_back(0);
  }
  for (int k = 0; k < 1000; ++k) {
    for (int j = 0; j < 2; ++j) {
      v.push_back(k);
      v.push_back(1 + j);
      v.push_back(0);
    }
    // Each start is the previous one plus two, from 40002 up to 42000, the total number of
    // vertices.
    starts.push_back(starts.back() + 2);
  }
  // A single pair whose limit is the whole size of starts gives all the lines type 0.
  const int styles[2] = {static_cast<int>(starts.size()), 0};
  ASSERT_EQ(1, e->setVisualPolylines(3, static_cast<int>(starts.size()), 2, starts.data(), styles, v.data(), nullptr,
                                     nullptr, 3, nullptr, nullptr));
  write(part);
  const jtread::PmiManager* m = pmiOf(node(jtread::Kind::Part));
  ASSERT_NE(nullptr, m);
  ASSERT_EQ(2u, m->generic.size());
  size_t lines = 0, vertices = 0;
  for (const auto& g : m->generic) {
    EXPECT_EQ(9, g.data.base.userLabel);
    EXPECT_EQ(0x0082, g.type);
    EXPECT_EQ("V", property(g, "K"));
    EXPECT_LE(g.data.polylines.indices.back(), kJtPmiMaxVertices);
    lines += g.data.polylines.count();
    vertices += static_cast<size_t>(g.data.polylines.indices.back());
  }
  // The long polyline in two pieces sharing a vertex, then the 1,000 lines.
  EXPECT_EQ(1002u, lines);
  // The first record takes vertices 0 to 32766, 32767 in number. The second starts again at 32766
  // and takes the remaining 7234, which makes 40001 with the shared vertex counted twice; the
  // short lines add 2000.
  EXPECT_EQ(40001u + 2000u, vertices);
  // Each vertex of the long line has its own index as x, so the first x of the second record tells
  // where the line was cut.
  EXPECT_FLOAT_EQ(32766.0f, m->generic[1].data.polylines.coords[0]);
  EXPECT_EQ(1, infoFaultsMentioning("continue an entity"));
}

TEST_F(JtPmiSegmentTest, RecordsAtTheIndexLimitAndJustPast) {
  JtkPart* part = JtkEntityFactory::createPart("limit");
  for (int extra = 0; extra < 2; ++extra) {
    auto* e = dynamic_cast<JtkPMIVisualEntity*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part));
    e->setId(extra);
    // The first entity is exactly at the limit and the second one vertex over it, so an off-by-one
    // in the split shows in one of the two.
    const int n = kJtPmiMaxVertices + extra;
    const int starts[2] = {0, n};
    std::vector<double> v(3 * static_cast<size_t>(n), 1.0);
    ASSERT_EQ(1, e->setVisualPolylines(3, 2, 0, starts, nullptr, v.data(), nullptr, nullptr, 3, nullptr, nullptr));
  }
  write(part);
  const jtread::PmiManager* m = pmiOf(node(jtread::Kind::Part));
  ASSERT_NE(nullptr, m);
  ASSERT_EQ(3u, m->generic.size());  // 32,767 vertices fit one record; 32,768 take two
  EXPECT_EQ(kJtPmiMaxVertices, m->generic[0].data.polylines.indices.back());
  EXPECT_EQ(1, m->generic[1].data.base.userLabel);
  EXPECT_EQ(1, m->generic[2].data.base.userLabel);
  EXPECT_EQ(kJtPmiMaxVertices, m->generic[1].data.polylines.indices.back());
  // Vertices 32766 and 32767. A continued piece repeats the last vertex before the cut, so that
  // the drawn line has no gap.
  EXPECT_EQ(2, m->generic[2].data.polylines.indices.back());  // the shared vertex and the last
}

TEST_F(JtPmiSegmentTest, ViewsSectionsPointsAndRelationships) {
  JtkPart* part = JtkEntityFactory::createPart("views");
  part->setId(1);
  strokedAnnotation(part, JtkPMI_FEATURE_CONTROL_FRAME, 0, "Note_0", 1);
  auto* point = dynamic_cast<JtkPMIReferencePoint*>(JtkEntityFactory::createPMI(JtkPMI_REFERENCE_POINT, part));
  point->setId(1);
  point->setName("Ref_Point_1");
  point->setPoint(4, 5, 6);
  auto* view = dynamic_cast<JtkPMIModelView*>(JtkEntityFactory::createPMI(JtkPMI_MODEL_VIEW, part));
  view->setId(2);
  view->setName("FRONT");
  // The fourth value of the eye direction is the view's angle: it is read back as 15, apart from
  // the three direction components.
  const double eye[4] = {0, 0, -1, 15}, position[3] = {0, 0, 100}, target[3] = {0, 0, 0};
  view->setEyeDirection(eye);
  view->setEyePosition(position);
  view->setTargetPoint(target);
  view->setBActive(1);
  // With -1 no relationship kind is given, and the association gets reason 98. The section added
  // further down passes 10 and keeps it.
  view->addMember(0, 99, "", -1);
  view->addAttrProperty("CAD_PMI_COUNT", "1", 0);
  auto* section = dynamic_cast<JtkPMISection*>(JtkEntityFactory::createPMI(JtkPMI_SECTION, part));
  section->setId(3);
  section->setName("Cut");
  const double at[3] = {1, 2, 3}, normal[3] = {0, 0, 1};
  section->setPosition(at, 1);
  section->setNormal(normal, 1);
  view->addMember(3, 99, "", 10);
  auto* set = dynamic_cast<JtkPMIViewSet*>(JtkEntityFactory::createPMI(JtkPMI_VIEW_SET, part));
  set->setName("Captures");
  set->setId(4);
  // Names the view by its id, 2, with entity type 98. The set has no record in the segment, so its
  // name is looked for in a fault instead.
  set->addModelView(2, 98, -1);
  // Relationships: PMI to PMI (kind 10), PMI to a face (left out).
  JtkPMIReference fcf, pt, face;
  fcf.setEntityId(0);
  fcf.setEntityType(99);
  pt.setEntityId(1);
  pt.setEntityType(99);
  face.setEntityId(77);
  face.setEntityType(49);
  // This one can be written because both ends are entities of the part. The next names a face, and
  // this part has no B-rep in which the face could have an index.
  part->addRelationship(10, fcf, pt);
  part->addRelationship(10, fcf, face);
  write(part);

  const jtread::PmiManager* m = pmiOf(node(jtread::Kind::Part));
  ASSERT_NE(nullptr, m);
  ASSERT_EQ(1u, m->referenceGeometry.size());
  const jtread::Pmi3DData& r = m->referenceGeometry[0];
  EXPECT_EQ(1, r.base.userLabel);
  EXPECT_EQ("Ref_Point_1", m->text(r.stringId));
  // Two indices, 0 and 1, bound one polyline with a single vertex, which is how a reference point
  // is stored.
  ASSERT_EQ(2u, r.polylines.indices.size());
  EXPECT_EQ(1, r.polylines.indices[1]);  // a point
  EXPECT_FLOAT_EQ(6.0f, r.polylines.coords[2]);

  ASSERT_EQ(1u, m->modelViews.size());  // the view set is not written
  const jtread::PmiModelView& v = m->modelViews[0];
  EXPECT_EQ(2, v.id);
  EXPECT_EQ(1, v.active);
  EXPECT_EQ("FRONT", m->text(v.nameId));
  EXPECT_FLOAT_EQ(15.0f, v.angle);
  EXPECT_FLOAT_EQ(100.0f, v.eyePosition[2]);
  EXPECT_FLOAT_EQ(-1.0f, v.eyeDirection[2]);
  EXPECT_EQ(1, infoFaultsMentioning("view set \"Captures\""));
  // The view's property, which its record has no field for, as a user attribute.
  ASSERT_EQ(1u, m->userAttributes.size());
  // The key joins a prefix, the view's id and the property's own key, so equal keys on different
  // views stay apart.
  EXPECT_EQ("PMI:2:CAD_PMI_COUNT", m->text(m->userAttributes[0].first));
  EXPECT_EQ("1", m->text(m->userAttributes[0].second));
  EXPECT_EQ(1, infoFaultsMentioning("user attributes"));

  ASSERT_EQ(2u, m->generic.size());
  // The control frame and the section are the generic entities, in that order. The point and the
  // view have collections of their own and don't count, so the section has position 1 although its
  // id is 3.
  const jtread::PmiGenericEntity& s = m->generic[1];
  EXPECT_EQ(0x0114, s.type);
  EXPECT_EQ("Section", m->text(s.typeNameId));
  EXPECT_EQ("0.000000,0.000000,1.000000", property(s, "CLIP_NORMAL"));
  EXPECT_EQ("1.000000,2.000000,3.000000", property(s, "CLIP_POSITION"));
  EXPECT_EQ(0x0081, m->generic[0].type);

  // Associations: the relationship (reason 10), the view's two members
  // (98 and the section's own kind 10); the face reference is left out.
  ASSERT_EQ(3u, m->associations.size());
  EXPECT_EQ(10, m->associations[0].reason);
  EXPECT_EQ(18u, jtread::PmiAssociation::type(m->associations[0].source));
  EXPECT_EQ(10u, jtread::PmiAssociation::type(m->associations[0].destination));
  EXPECT_EQ(98, m->associations[1].reason);
  EXPECT_EQ(17u, jtread::PmiAssociation::type(m->associations[1].destination));
  EXPECT_EQ(10, m->associations[2].reason);
  EXPECT_EQ(1u, jtread::PmiAssociation::identifier(m->associations[2].source));
  EXPECT_EQ(1, infoFaultsMentioning("faces, edges, vertices or wires"));
}

// Settings that have no field in a generic entity are kept as properties. Their keys are built
// from positions, so the format of the first item of the first text is found under
// Text0.Item0.Format.
TEST_F(JtPmiSegmentTest, KindSpecificSettingsBecomeHiddenProperties) {
  JtkPart* part = JtkEntityFactory::createPart("semantic");
  auto* dim = dynamic_cast<JtkPMIDimension*>(JtkEntityFactory::createPMI(JtkPMI_DIMENSION, part));
  dim->setId(0);
  dim->setBasic(1, 0);
  JtkPMIText* t = dim->addDimensionText();
  t->setName("main", 1);
  t->addItem("25.4");
  t->setItemFormat(0, 6);
  dim->addOutline()->setType(2, 1);
  auto* note = dynamic_cast<JtkPMINote*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part));
  note->setId(1);
  note->setIdentifier("N1", 1);
  write(part);
  const jtread::PmiManager* m = pmiOf(node(jtread::Kind::Part));
  ASSERT_NE(nullptr, m);
  ASSERT_EQ(2u, m->generic.size());
  uint32_t hidden = 0;
  EXPECT_EQ("1", property(m->generic[0], "Basic", &hidden));
  EXPECT_EQ(1u, hidden);
  EXPECT_EQ("main", property(m->generic[0], "Text0.Name"));
  EXPECT_EQ("6", property(m->generic[0], "Text0.Item0.Format"));
  EXPECT_EQ("2", property(m->generic[0], "Outline"));
  // The item's string also appears as a text of the entity, beside the properties that describe
  // it.
  ASSERT_EQ(1u, m->generic[0].data.texts.size());
  EXPECT_EQ("25.4", m->text(m->generic[0].data.texts[0].stringId));
  EXPECT_EQ("N1", property(m->generic[1], "Identifier"));
}

TEST_F(JtPmiSegmentTest, EntityOfAnUnlistedKindIsWrittenAsUserDefined) {
  JtkPart* part = JtkEntityFactory::createPart("odd");
  // Kept as the base type, since only an id is set and nothing here depends on which class the
  // factory chooses for the number 999.
  JtkPMIEntity* odd = JtkEntityFactory::createPMI(999, part);
  odd->setId(5);
  strokedAnnotation(part, JtkPMI_SURFACE_FINISH, 6, "Note_6", 1);
  EXPECT_EQ(1, part->numEntities(JtkPMI_ENTITY));  // 999 is not of the PMI family
  // The list of the part's PMI entities is wider than the family count above: it holds both, and
  // both are written.
  EXPECT_EQ(2u, part->pmiEntities().size());
  write(part);
  const jtread::PmiManager* m = pmiOf(node(jtread::Kind::Part));
  ASSERT_NE(nullptr, m);
  ASSERT_EQ(2u, m->generic.size());
  // The section in the views test has this same type number, so the type name is what tells the
  // two apart.
  EXPECT_EQ(0x0114, m->generic[0].type);
  EXPECT_EQ("User Defined", m->text(m->generic[0].typeNameId));
  EXPECT_EQ(5, m->generic[0].data.base.userLabel);
  EXPECT_EQ(0x0041, m->generic[1].type);
}

TEST_F(JtPmiSegmentTest, NonFiniteCoordinatesStayInTheirEntity) {
  JtkPart* part = JtkEntityFactory::createPart("nan");
  auto* e = dynamic_cast<JtkPMIVisualEntity*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part));
  e->setId(0);
  const int starts[2] = {0, 2};
  // NaN stands in x of the first vertex and infinity in y of the second, which are coordinates 0
  // and 4 of the six.
  const double v[6] = {std::nan(""), 0, 0, 1, HUGE_VAL, 0};
  ASSERT_EQ(1, e->setVisualPolylines(3, 2, 0, starts, nullptr, v, nullptr, nullptr, 3, nullptr, nullptr));
  write(part);
  const jtread::PmiManager* m = pmiOf(node(jtread::Kind::Part));
  ASSERT_NE(nullptr, m);
  ASSERT_EQ(1u, m->generic.size());
  ASSERT_EQ(6u, m->generic[0].data.polylines.coords.size());
  // NaN compares unequal to everything, itself included, so it has to be tested with isnan. Both
  // special values survive the narrowing from double to float.
  EXPECT_TRUE(std::isnan(m->generic[0].data.polylines.coords[0]));
  EXPECT_TRUE(std::isinf(m->generic[0].data.polylines.coords[4]));
}

TEST_F(JtPmiSegmentTest, ReferenceToAnotherNodeNamesItsOwner) {
  JtkAssembly* top = JtkEntityFactory::createAssembly("top");
  JtkPart* a = JtkEntityFactory::createPart("a");
  JtkPart* b = JtkEntityFactory::createPart("b");
  top->addChild(a);
  top->addChild(b);
  strokedAnnotation(a, JtkPMI_NOTE, 0, "Note_0", 1);
  // Two entities with ids 7 and 8, so that the position of the second, 1, differs from its id and
  // shows which of them the association holds.
  strokedAnnotation(b, JtkPMI_NOTE, 7, "Note_7", 1);
  strokedAnnotation(b, JtkPMI_NOTE, 8, "Note_8", 1);
  JtkPMIReference here, there;
  here.setEntityId(0);
  here.setEntityType(99);
  there.setEntityId(8);
  there.setEntityType(99);
  // The link makes the id count in b rather than in a. The source has no link, and its owner is
  // therefore -1.
  there.addLink()->setNode(b);
  a->addRelationship(11, here, there);
  write(top);
  const jtread::PmiManager* m = nullptr;
  for (const auto& e : file_.elements)
    if (e.kind == jtread::Kind::Part && file_.property(e.id, "JT_PROP_NAME") == "a") m = pmiOf(&e);
  ASSERT_NE(nullptr, m);
  ASSERT_EQ(1u, m->associations.size());
  const jtread::PmiAssociation& r = m->associations[0];
  EXPECT_EQ(11, r.reason);
  EXPECT_EQ(-1, r.sourceOwner);
  // The owner is a string id, not a node number: it leads to the name of the other node in a's
  // string table.
  EXPECT_EQ("b", m->text(r.destinationOwner));
  EXPECT_EQ(18u, jtread::PmiAssociation::type(r.destination));
  EXPECT_EQ(1u, jtread::PmiAssociation::identifier(r.destination));  // the second entity of b
}

// ------------------------------------------------- the reader's strictness ---

class JtPmiReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { JtkEntityFactory::init(1, 0, nullptr); }
  void TearDown() override { JtkEntityFactory::fini(); }
  // The element of a part with one note, and the end marker.
  std::vector<uint8_t> element() {
    JtkPart* part = JtkEntityFactory::createPart("p");
    JtkPMIVisualEntity* e = strokedAnnotation(part, JtkPMI_NOTE, 0, "Note_0", 2);
    e->addVisualTextData("T");
    JtBytes b;
    jtPmiElement(*part, b, nullptr, nullptr);
    // The end marker: a length of 16 as four bytes with the lowest first, then sixteen bytes of
    // 0xFF. These 20 bytes are the 20 that the tests below subtract.
    for (int i = 0; i < 4; ++i) b.u8(i == 0 ? 16 : 0);
    for (int i = 0; i < 16; ++i) b.u8(0xFF);
    return b.data();
  }
};

// Shows that the undamaged bytes are accepted. Without this, the refusals in the next test could
// come from a fault in element() itself.
TEST_F(JtPmiReaderTest, ReadsTheWritersElement) {
  std::vector<uint8_t> bytes = element();
  jtread::PmiManager m;
  ASSERT_EQ("", jtread::readPmiSegment(bytes.data(), bytes.size(), m));
  EXPECT_EQ(1u, m.generic.size());
  EXPECT_TRUE(m.endMarker);
}

TEST_F(JtPmiReaderTest, RefusesDamagedElements) {
  const std::vector<uint8_t> good = element();
  jtread::PmiManager m;
  // Every truncation is refused with a message.
  for (size_t n = 0; n + 20 < good.size(); n += 7)
    EXPECT_NE("", jtread::readPmiSegment(good.data(), n, m)) << n;
  // A bad version.
  std::vector<uint8_t> bad = good;
  // The offsets used from here on are fixed positions in the writer's layout. A field added ahead
  // of them moves them, and the test would then damage something else.
  bad[21] = 9;
  EXPECT_NE("", jtread::readPmiSegment(bad.data(), bad.size(), m));
  // A string id past the table: the generic entity's type name is near its end.
  bad = good;
  // Counted from the back: 20 bytes of end marker, then 14 to the type name. It depends on the
  // fields that follow the name in the last generic entity.
  const size_t typeName = good.size() - 20 - 14;
  bad[typeName] = 0x7F;
  // Looks for the words of the message, since a refusal for another reason would mean that the
  // damaged byte was not the string id.
  EXPECT_NE(std::string::npos, jtread::readPmiSegment(bad.data(), bad.size(), m).find("string id"));
  // Bytes after the end marker.
  bad = good;
  bad.push_back(0);
  EXPECT_NE("", jtread::readPmiSegment(bad.data(), bad.size(), m));
  // A huge count.
  bad = good;
  // With the lowest byte first these four give 2147483647, the largest signed 32-bit value. It
  // isn't negative, so a test of the sign alone would let it pass.
  bad[25] = 0xFF;
  bad[26] = 0xFF;
  bad[27] = 0xFF;
  bad[28] = 0x7F;
  EXPECT_NE("", jtread::readPmiSegment(bad.data(), bad.size(), m));
}

}  // namespace
