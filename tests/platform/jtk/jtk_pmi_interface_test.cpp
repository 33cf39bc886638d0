// The PMI calls of the JT toolkit layer: what each entity keeps of what the
// PMI writers give it, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Both hooks run around each test, so a test starts from a fresh factory and deletes none of the
// parts, entities or glyphs it asks for. Pointers taken from the factory must not be kept past the
// end of a test.
class JtkPmiInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { JtkEntityFactory::init(0, 0, nullptr); }
  // Runs after a failed ASSERT as well. The glyph test calls fini itself before this, so fini has
  // to bear a second call with nothing left to release.
  void TearDown() override { JtkEntityFactory::fini(); }
};

// Walks a table of kind numbers against classes. The kinds are written as plain numbers, so a
// change in the number a kind is known by shows up here rather than passing unnoticed.
TEST_F(JtkPmiInterfaceTest, EveryKindGetsItsClassOnItsPart) {
  JtkPart* part = JtkEntityFactory::createPart("p");
  struct Case {
    int kind;
    bool (*is)(JtkPMIEntity*);
  };
  // The section row has to stay last, because the checks after the loop expect the last PMI entity
  // of the part to be a section. There must also be just one note row, 136, for the count of notes
  // to be 1.
  const Case cases[] = {
      {124, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMIDimension*>(e) != nullptr; }},
      {126, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMISurfaceFinish*>(e) != nullptr; }},
      {127, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMIFeatureControlFrame*>(e) != nullptr; }},
      {128, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMIDatumFeatureSymbol*>(e) != nullptr; }},
      {129, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMIDatumTarget*>(e) != nullptr; }},
      {130, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMISpotWeld*>(e) != nullptr; }},
      {131, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMILineWeld*>(e) != nullptr; }},
      {136, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMINote*>(e) != nullptr; }},
      {142, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMIVisualEntity*>(e) != nullptr; }},
      {148, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMIModelView*>(e) != nullptr; }},
      {151, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMIDesignGroup*>(e) != nullptr; }},
      {152, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMIViewSet*>(e) != nullptr; }},
      {154, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMIReferencePoint*>(e) != nullptr; }},
      {157, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMICoordinateSystem*>(e) != nullptr; }},
      {159, [](JtkPMIEntity* e) { return dynamic_cast<JtkPMISection*>(e) != nullptr; }},
  };
  // Counted instead of written as 15, so a row added to the table carries the totals below along
  // with it.
  int made = 0;
  for (const Case& c : cases) {
    // The factory call itself enters the entity on the part; no separate add follows, yet the part
    // counts the entity afterwards.
    JtkPMIEntity* e = JtkEntityFactory::createPMI(c.kind, part);
    // Has to stop the test: the calls below go through the pointer.
    ASSERT_NE(nullptr, e) << c.kind;
    EXPECT_TRUE(c.is(e)) << c.kind;
    EXPECT_EQ(c.kind, e->getCadType());
    // An entity answers to the family code and to its own kind, which is why the part can be asked
    // for either in the counts below.
    EXPECT_EQ(1, e->isOfType(JtkPMI_ENTITY));
    EXPECT_EQ(1, e->isOfType(c.kind));
    EXPECT_EQ(part, e->getOwner());
    ++made;
  }
  EXPECT_EQ(made, part->numEntities(JtkPMI_ENTITY));
  EXPECT_EQ(1, part->numEntities(JtkPMI_NOTE));
  // Indices run from 0 in order of making, so with 15 rows the section sits at index 14.
  EXPECT_EQ(JtkPMI_SECTION, part->getEntity(JtkPMI_ENTITY, made - 1)->typeID());
  // An entity of a kind outside the PMI family is listed but not counted as PMI.
  JtkEntityFactory::createPMI(7, part);
  EXPECT_EQ(made, part->numEntities(JtkPMI_ENTITY));
  EXPECT_EQ(JtkPMI_SECTION, part->getEntity(JtkPMI_ENTITY, made - 1)->typeID());
  // Index 15 is one past the PMI count and yields null, although the raw list on the next line
  // holds 16 entries. Indices for getEntity must come from numEntities, not from the size of that
  // list.
  EXPECT_EQ(nullptr, part->getEntity(JtkPMI_ENTITY, made));
  EXPECT_EQ(static_cast<size_t>(made + 1), part->pmiEntities().size());
  int id = 0;
  part->setId(7);
  // The return value tells whether there is an id; the id itself comes back through the argument.
  EXPECT_EQ(1, part->getId(id));
  EXPECT_EQ(7, id);
}

TEST_F(JtkPmiInterfaceTest, PropertiesKeepTheirFlags) {
  JtkPart* part = JtkEntityFactory::createPart("p");
  auto* note = dynamic_cast<JtkPMINote*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part));
  ASSERT_NE(nullptr, note);
  EXPECT_EQ(1, note->addAttrProperty("PMITextForegroundColor", "0x00332211", 0));
  EXPECT_EQ(1, note->addAttrProperty("hidden one", "x", 1));
  // A property without a name is refused and leaves no flag behind either: the count on the next
  // line is 2, not 3.
  EXPECT_EQ(0, note->addAttrProperty("", "no name", 0));
  EXPECT_EQ(2, note->numProperties());
  // Flags and properties are two lists side by side. Entry i of one belongs to entry i of the
  // other, so whatever adds to one must add to the other.
  ASSERT_EQ(2u, note->attrPropertyFlags().size());
  EXPECT_EQ(0, note->attrPropertyFlags()[0]);
  EXPECT_EQ(1, note->attrPropertyFlags()[1]);
  EXPECT_EQ(std::string("0x00332211"), note->attrProperties()[0].second.str());
}

TEST_F(JtkPmiInterfaceTest, PolylinesFromBoundariesAndStyles) {
  JtkPart* part = JtkEntityFactory::createPart("p");
  // A dimension is made here, not the plain visual kind: the cast succeeds because dimensions
  // carry the visual interface too.
  auto* e = dynamic_cast<JtkPMIVisualEntity*>(JtkEntityFactory::createPMI(JtkPMI_DIMENSION, part));
  ASSERT_NE(nullptr, e);
  // Three polylines of 2, 3 and 2 vertices; the last is render text (style 8).
  const int starts[4] = {0, 2, 5, 7};
  // Pairs with the style in second place. The two pairs {3, 0} and {4, 8} come back as three
  // styles 0, 0, 8, one per polyline and not one per pair.
  const int styles[4] = {3, 0, 4, 8};
  std::vector<double> v;
  // Vertex i is (i + 0.1, -i, i / 2), so a mixed-up axis or a shifted vertex changes the values.
  // The last one, (6.1, -6, 3), lands in floats 18 to 20.
  for (int i = 0; i < 7; ++i) {
    v.push_back(i + 0.1);
    v.push_back(-i);
    v.push_back(0.5 * i);
  }
  // Four boundaries describe three polylines: each length is the difference of two neighbours, 2 -
  // 0, 5 - 2 and 7 - 5. The last boundary is an end and starts nothing.
  EXPECT_EQ(1, e->setVisualPolylines(3, 4, 4, starts, styles, v.data(), nullptr, nullptr, 3, nullptr, nullptr));
  ASSERT_EQ(3u, e->visualPolylineLengths().size());
  EXPECT_EQ(2, e->visualPolylineLengths()[0]);
  EXPECT_EQ(3, e->visualPolylineLengths()[1]);
  EXPECT_EQ(2, e->visualPolylineLengths()[2]);
  ASSERT_EQ(3u, e->visualPolylineStyles().size());
  EXPECT_EQ(0, e->visualPolylineStyles()[0]);
  EXPECT_EQ(0, e->visualPolylineStyles()[1]);
  EXPECT_EQ(8, e->visualPolylineStyles()[2]);
  ASSERT_EQ(21u, e->visualPolylinePoints().size());
  EXPECT_FLOAT_EQ(6.1f, e->visualPolylinePoints()[18]);  // single precision of 6.1
  EXPECT_FLOAT_EQ(3.0f, e->visualPolylinePoints()[20]);

  // Plain style list: every polyline style 0, kept as no styles.
  const int plain[2] = {4, 0};
  // A second call replaces the polylines of the first instead of adding to them: there are still 3
  // lengths afterwards, not 6.
  EXPECT_EQ(1, e->setVisualPolylines(3, 4, 2, starts, plain, v.data(), nullptr, nullptr, 3, nullptr, nullptr));
  // A reader must take an empty style list as style 0 throughout and not index it by polyline.
  EXPECT_TRUE(e->visualPolylineStyles().empty());
  EXPECT_EQ(3u, e->visualPolylineLengths().size());

  // Refused: boundaries going back, a negative count, a bad dimension.
  const int back[3] = {0, 5, 2};
  EXPECT_EQ(0, e->setVisualPolylines(3, 3, 2, back, plain, v.data(), nullptr, nullptr, 3, nullptr, nullptr));
  EXPECT_EQ(0, e->setVisualPolylines(3, -1, 2, starts, plain, v.data(), nullptr, nullptr, 3, nullptr, nullptr));
  EXPECT_EQ(0, e->setVisualPolylines(4, 4, 2, starts, plain, v.data(), nullptr, nullptr, 3, nullptr, nullptr));
  // Missing vertex data is refused too, even with boundaries and styles in order.
  EXPECT_EQ(0, e->setVisualPolylines(3, 4, 2, starts, plain, nullptr, nullptr, nullptr, 3, nullptr, nullptr));
  // The refusals left the last polylines in place.
  EXPECT_EQ(3u, e->visualPolylineLengths().size());
}

TEST_F(JtkPmiInterfaceTest, PolygonDataKeepsEachFacetOnce) {
  JtkPart* part = JtkEntityFactory::createPart("p");
  auto* e = dynamic_cast<JtkPMIVisualEntity*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part));
  ASSERT_NE(nullptr, e);
  // Two triangles, the last listed twice (as the stroking writer closes a
  // graphic), starts 0, 3, 6, 9.
  const float vertices[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const int indices[9] = {0, 1, 2, 0, 2, 3, 0, 2, 3};
  const int starts[4] = {0, 3, 6, 9};
  const int types[2] = {4, 0};
  // The third facet, indices 6 to 8, repeats the second (0, 2, 3) and is dropped, so three facets
  // go in and two are kept.
  EXPECT_EQ(1, e->setVisualPolygonData(3, 4, 2, 4, types, starts, indices, false, false, false, vertices,
                                       nullptr, nullptr, nullptr, nullptr));
  ASSERT_EQ(2u, e->visualPolygonLengths().size());
  // Points are laid out facet by facet with no index list: 2 facets of 3 points of 3 floats make
  // 18, and a corner used by both facets is held twice.
  EXPECT_EQ(18u, e->visualPolygonPoints().size());
  // Float 16 is 5 * 3 + 1, the y of the sixth point.
  EXPECT_FLOAT_EQ(1.0f, e->visualPolygonPoints()[16]);  // y of vertex 3, last point of facet 2
  // With four vertices the valid indices are 0 to 3, so 4 is the first one outside. One bad index
  // refuses the whole call and the two facets from before stay.
  const int outside[3] = {0, 1, 4};
  const int one[2] = {0, 3};
  EXPECT_EQ(0, e->setVisualPolygonData(3, 2, 2, 4, types, one, outside, false, false, false, vertices, nullptr,
                                       nullptr, nullptr, nullptr));
  EXPECT_EQ(2u, e->visualPolygonLengths().size());
}

TEST_F(JtkPmiInterfaceTest, TextDataWithBoxFontAndStrokes) {
  JtkPart* part = JtkEntityFactory::createPart("p");
  auto* e = dynamic_cast<JtkPMIVisualEntity*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part));
  ASSERT_NE(nullptr, e);
  const double box[6] = {0, 0, 2, 0, 0, 1};
  EXPECT_EQ(1, e->addVisualTextData("AB", box, 1, 0.0, 0));
  // The short form, with the text alone, still makes an entry in both lists, so text indices count
  // these texts as well.
  EXPECT_EQ(1, e->addVisualTextData("plain"));
  ASSERT_EQ(2u, e->visualTextData().size());
  EXPECT_EQ(2u, e->visualTexts().size());
  EXPECT_EQ(1, e->visualTextData()[0].font);
  EXPECT_DOUBLE_EQ(2.0, e->visualTextData()[0].box[2]);
  const float pts[10] = {0, 0, 0.5f, 1, 1, 0, 0.25f, 0.5f, 0.75f, 0.5f};
  // Boundaries count points, not floats: {0, 3, 5} is one stroke of 3 points and one of 2. With
  // two floats a point, the five points fill ten floats.
  const int strokes[3] = {0, 3, 5};
  EXPECT_EQ(1, e->setVisualTextStrokes(0, pts, 5, strokes, 3));
  ASSERT_EQ(2u, e->visualTextData()[0].strokeLengths.size());
  EXPECT_EQ(3, e->visualTextData()[0].strokeLengths[0]);
  EXPECT_EQ(10u, e->visualTextData()[0].strokes.size());
  EXPECT_EQ(0, e->setVisualTextStrokes(2, pts, 5, strokes, 3));  // no such text
  // The end boundary may equal the number of points, 5 here, but not pass it.
  const int beyond[2] = {0, 6};
  EXPECT_EQ(0, e->setVisualTextStrokes(1, pts, 5, beyond, 2));
  e->setShowFlatToScreenOnly(1);
  e->setVisualValidity(1);
  EXPECT_EQ(1, e->showFlatToScreenOnly());
  EXPECT_EQ(1, e->visualValidity());
}

TEST_F(JtkPmiInterfaceTest, TextStrokesFromAVectorAsFromAnArray) {
  JtkPart* part = JtkEntityFactory::createPart("p");
  auto* e = static_cast<JtkPMIVisualEntity*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part));
  ASSERT_NE(nullptr, e);
  // Texts 0 and 2 are given strokes from an array, 1 and 3 the same strokes from a vector, so that
  // the pairs can be compared. No box is needed to make a text.
  for (int k = 0; k < 4; ++k) e->addVisualTextData(JtkString("T"), nullptr, 1, 0.0, 0);
  const std::vector<float> pts = {0, 0, 0.5f, 1, 1, 0, 0.25f, 0.5f, 0.75f, 0.5f, 9, 9};
  // Every point used from the first: the vector is taken over.
  const int all[3] = {0, 3, 6};
  EXPECT_EQ(1, e->setVisualTextStrokes(0, pts.data(), 6, all, 3));
  // The temporary copy gives the call a vector it may take over, while pts stays whole for the
  // calls further down.
  EXPECT_EQ(1, e->setVisualTextStrokes(1, std::vector<float>(pts), all, 3));
  // Strokes starting past the first point or ending before the last: copied.
  const int inner[3] = {1, 3, 5};
  // Boundaries {1, 3, 5} use points 1 to 4, which is 8 floats. The first kept float is then
  // pts[2], 0.5, and the unused points at both ends must not be kept.
  EXPECT_EQ(1, e->setVisualTextStrokes(2, pts.data(), 6, inner, 3));
  EXPECT_EQ(1, e->setVisualTextStrokes(3, std::vector<float>(pts), inner, 3));
  // A reference to the entity's own list: the later checks through d see what the calls in between
  // have left there.
  const auto& d = e->visualTextData();
  EXPECT_EQ(d[0].strokes, d[1].strokes);
  EXPECT_EQ(d[0].strokeLengths, d[1].strokeLengths);
  EXPECT_EQ(12u, d[1].strokes.size());
  EXPECT_EQ(d[2].strokes, d[3].strokes);
  EXPECT_EQ(d[2].strokeLengths, d[3].strokeLengths);
  EXPECT_EQ(8u, d[3].strokes.size());
  EXPECT_EQ(0.5f, d[3].strokes[0]);
  // An odd float is no point; refusals as for arrays, the strokes before kept.
  std::vector<float> odd(pts);
  odd.push_back(4);
  // 13 floats hold six whole points and one float over. The boundary 6 is still in range, and the
  // extra float is cut off, leaving 12.
  EXPECT_EQ(1, e->setVisualTextStrokes(1, std::move(odd), all, 3));
  EXPECT_EQ(12u, d[1].strokes.size());
  const int beyond[2] = {0, 7};
  EXPECT_EQ(0, e->setVisualTextStrokes(1, std::vector<float>(pts), beyond, 2));
  EXPECT_EQ(12u, d[1].strokes.size());
  // The second stroke would run from point 4 back to point 2.
  const int falling[3] = {0, 4, 2};
  EXPECT_EQ(0, e->setVisualTextStrokes(1, std::vector<float>(pts), falling, 3));
  EXPECT_EQ(0, e->setVisualTextStrokes(4, std::vector<float>(pts), all, 3));  // no such text
  EXPECT_EQ(0, e->setVisualTextStrokes(-1, std::vector<float>(pts), all, 3));
  // One boundary closes no stroke. That is accepted, unlike the refusals above, and clears the
  // strokes the text had.
  const int one[1] = {0};
  EXPECT_EQ(1, e->setVisualTextStrokes(1, std::vector<float>(pts), one, 1));
  EXPECT_TRUE(d[1].strokes.empty());
  EXPECT_TRUE(d[1].strokeLengths.empty());
}

TEST_F(JtkPmiInterfaceTest, GlyphSetsCopyTheirGlyphs) {
  std::vector<JtkPMIPolygonGlyph*> glyphs;
  std::vector<int> codes;
  for (int k = 0; k < 26; ++k) {
    JtkPMIPolygonGlyph* g = JtkEntityFactory::createGlyph(JtkPMI_GLYPH, 3);
    // Glyph k has k as the y of its third vertex, float 7, which tells the 26 otherwise equal
    // glyphs apart after a lookup.
    const float tri[9] = {0, 0, 0, 1, 0, 0, 0, float(k), 0};
    EXPECT_EQ(1, g->addPrimitive(1, 3, tri));
    glyphs.push_back(g);
    // Codes 97 to 122, the letters a to z.
    codes.push_back(97 + k);
  }
  int dim = 0, primIndex = 0, primTypes = 0, vertices = 0;
  EXPECT_EQ(1, glyphs[0]->getInternals(dim, primIndex, primTypes, vertices));
  EXPECT_EQ(3, dim);
  // One primitive gives two index entries, its start and its end.
  EXPECT_EQ(2, primIndex);
  EXPECT_EQ(1, primTypes);
  EXPECT_EQ(3, vertices);
  JtkPMIPolygonGlyph* empty = JtkEntityFactory::createGlyph(JtkPMI_GLYPH, 2);
  // A glyph without primitives answers 0 but still fills in its dimension.
  EXPECT_EQ(0, empty->getInternals(dim, primIndex, primTypes, vertices));
  EXPECT_EQ(2, dim);
  EXPECT_EQ(0, empty->addPrimitive(1, 0, nullptr));

  int first = -1, second = -1;
  EXPECT_EQ(1, JtkPMIGlyphSetTable::addGlyphSet("set-a", 26, codes.data(), glyphs.data(), first, 0));
  // The last glyph, made for z, goes in under the code of a. Set b therefore holds one letter, and
  // the lookup of b in it further down finds nothing although the first set has it.
  EXPECT_EQ(1, JtkPMIGlyphSetTable::addGlyphSet("set-b", 1, codes.data(), glyphs.data() + 25, second, 0));
  EXPECT_GE(first, JtkPMIGlyphSetTable::kFirstIndex);
  EXPECT_EQ(first + 1, second);
  // The table is shared by the whole process. The count is 2 because fini emptied it after
  // whichever test ran before.
  EXPECT_EQ(2, JtkPMIGlyphSetTable::numGlyphSets());
  const JtkPMIGlyphSetTable::Glyph* z = JtkPMIGlyphSetTable::findGlyph(first, 'z');
  ASSERT_NE(nullptr, z);
  // 25 is the mark of the 26th glyph: the lookup went by code, z being 97 + 25.
  EXPECT_FLOAT_EQ(25.0f, z->points[7]);
  EXPECT_EQ(nullptr, JtkPMIGlyphSetTable::findGlyph(second, 'b'));
  EXPECT_EQ(nullptr, JtkPMIGlyphSetTable::findGlyph(1, 'a'));  // a font number, no set
  EXPECT_EQ(std::string("set-b"), JtkPMIGlyphSetTable::getName(second).str());
  int refused = -1;
  // A code twice in one set would make a lookup ambiguous, so the whole set is refused.
  const int twice[2] = {97, 97};
  EXPECT_EQ(0, JtkPMIGlyphSetTable::addGlyphSet("dup", 2, twice, glyphs.data(), refused, 0));
  EXPECT_EQ(0, JtkPMIGlyphSetTable::addGlyphSet("", 1, codes.data(), glyphs.data(), refused, 0));
  // Refused sets leave the index argument as it was.
  EXPECT_EQ(-1, refused);
  // fini empties the table with the glyphs.
  JtkEntityFactory::fini();
  EXPECT_EQ(0, JtkPMIGlyphSetTable::numGlyphSets());
  EXPECT_EQ(nullptr, JtkPMIGlyphSetTable::findGlyph(first, 'a'));
}

TEST_F(JtkPmiInterfaceTest, KindSpecificData) {
  JtkPart* part = JtkEntityFactory::createPart("p");
  auto* cs = dynamic_cast<JtkPMICoordinateSystem*>(JtkEntityFactory::createPMI(JtkPMI_COORDINATE_SYSTEM, part));
  ASSERT_NE(nullptr, cs);
  const double o[3] = {1, 2, 3}, x[3] = {0, 1, 0}, y[3] = {-1, 0, 0};
  EXPECT_EQ(1, cs->setCoordinateFrame(o, x, y));
  EXPECT_EQ(0, cs->setCoordinateFrame(o, nullptr, y));
  // The frame is nine numbers in a row: origin, x axis, y axis. Index 2 is the z of the origin and
  // index 6 the first number of the y axis. The call with a missing axis just before has changed
  // none of them.
  EXPECT_DOUBLE_EQ(3.0, cs->getCoordinateFrame()[2]);
  EXPECT_DOUBLE_EQ(-1.0, cs->getCoordinateFrame()[6]);

  auto* rp = dynamic_cast<JtkPMIReferencePoint*>(JtkEntityFactory::createPMI(JtkPMI_REFERENCE_POINT, part));
  ASSERT_NE(nullptr, rp);
  EXPECT_EQ(1, rp->setPoint(4, 5, 6));
  EXPECT_DOUBLE_EQ(5.0, rp->getPoint()[1]);

  auto* mv = dynamic_cast<JtkPMIModelView*>(JtkEntityFactory::createPMI(JtkPMI_MODEL_VIEW, part));
  ASSERT_NE(nullptr, mv);
  const double eye[4] = {0, 0, -1, 30}, e[3] = {0, 0, 10}, t[3] = {1, 1, 1};
  mv->setEyeDirection(eye);
  mv->setEyePosition(e);
  mv->setTargetPoint(t);
  mv->setBClip(0);
  mv->setClipThickness(0.0);
  mv->setBActive(1);
  // Room for four because the eye direction has a fourth number, 30 here. The target point is then
  // read into the same array and overwrites its start: got[0] goes from 0 to 1.
  double got[4];
  EXPECT_EQ(1, mv->getEyeDirection(got));
  EXPECT_DOUBLE_EQ(30.0, got[3]);
  EXPECT_EQ(1, mv->getTargetPoint(got));
  EXPECT_DOUBLE_EQ(1.0, got[0]);
  EXPECT_EQ(1, mv->addMember(3, 99, "", -1));
  ASSERT_EQ(1u, mv->members().size());
  EXPECT_EQ(99, mv->members()[0].type);

  auto* vs = dynamic_cast<JtkPMIViewSet*>(JtkEntityFactory::createPMI(JtkPMI_VIEW_SET, part));
  ASSERT_NE(nullptr, vs);
  // A view can be listed by its numbers or by the entity itself; both ways add to the same count.
  EXPECT_EQ(1, vs->addModelView(5, 98, -1));
  EXPECT_EQ(1, vs->addModelView(mv));
  EXPECT_EQ(2, vs->numModelViews());

  auto* sec = dynamic_cast<JtkPMISection*>(JtkEntityFactory::createPMI(JtkPMI_SECTION, part));
  ASSERT_NE(nullptr, sec);
  const double n[3] = {0, 1, 0};
  EXPECT_EQ(1, sec->setPosition(o, 1));
  EXPECT_EQ(1, sec->setNormal(n, 1));
  EXPECT_DOUBLE_EQ(2.0, sec->getPosition()[1]);
  EXPECT_DOUBLE_EQ(1.0, sec->getNormal()[1]);

  auto* g = dynamic_cast<JtkPMIDesignGroup*>(JtkEntityFactory::createPMI(JtkPMI_DESIGN_GROUP, part));
  ASSERT_NE(nullptr, g);
  EXPECT_EQ(1, g->addEntity(3, 99, "", 14));
  ASSERT_EQ(1, g->numEntities());
  EXPECT_EQ(14, g->members()[0].kind);

  auto* dim = dynamic_cast<JtkPMIDimension*>(JtkEntityFactory::createPMI(JtkPMI_DIMENSION, part));
  ASSERT_NE(nullptr, dim);
  // A setter leaves a record under its own name, with the last argument kept as the visibility.
  dim->setBasic(1, 1);
  ASSERT_EQ(1u, dim->settings().size());
  EXPECT_EQ(std::string("setBasic"), dim->settings()[0].name);
  EXPECT_EQ(1, dim->settings()[0].visibility);
}

TEST_F(JtkPmiInterfaceTest, PartRelationshipsAndUserAttributes) {
  JtkPart* part = JtkEntityFactory::createPart("p");
  JtkPMIReference a, b;
  a.setEntityId(3);
  a.setEntityType(99);
  b.setEntityId(9);
  b.setEntityType(31);
  EXPECT_EQ(1, part->addRelationship(14, a, b));
  int kind = 0;
  const JtkPMIReference* first = nullptr;
  const JtkPMIReference* second = nullptr;
  EXPECT_EQ(1, part->getRelationship(0, kind, first, second));
  EXPECT_EQ(14, kind);
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(3, first->getEntityId());
  EXPECT_EQ(31, second->getEntityType());
  // One relationship is held, so index 1 is already past the end.
  EXPECT_EQ(0, part->getRelationship(1, kind, first, second));
  EXPECT_EQ(0, part->getRelationship(-1, kind, first, second));
  EXPECT_EQ(1, part->addUserAttribute("NOTE_ATTR", "text"));
  EXPECT_EQ(0, part->addUserAttribute("", "text"));
  EXPECT_EQ(1u, part->userAttributes().size());

  JtkString s("abc");
  char* bytes = nullptr;
  int length = 0;
  // The call hands out a zero-terminated buffer whose length leaves out the terminator. The caller
  // owns the buffer and gives it back through deleteMemory.
  s.getString(bytes, length);
  EXPECT_EQ(3, length);
  EXPECT_EQ(0, std::strcmp("abc", bytes));
  JtkEntityFactory::deleteMemory(bytes);
  s += "d";
  EXPECT_EQ(std::string("abcd"), s.str());
  EXPECT_EQ(1, JtkString::isUTF8Encoded("abc"));
  s.clear();
  EXPECT_EQ(1, s.isEmpty());
}

TEST_F(JtkPmiInterfaceTest, SettingsKeepTheSetterNameAndTheirNumbersInOrder) {
  JtkPart* part = JtkEntityFactory::createPart("p");
  auto* dim = dynamic_cast<JtkPMIDimension*>(JtkEntityFactory::createPMI(124, part));
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(1, dim->setType(3, 1));
  EXPECT_EQ(1, dim->setLeaderDotDiameter(1, 0.25));
  EXPECT_EQ(1, dim->setStandard(2));
  // Four numbers are the most a setting holds; the same call with five, below, is refused.
  EXPECT_EQ(1, dim->record("setFour", {1.0, -2.5, 3.0, 4.0}, JtkString("t"), 1));
  // More numbers than a setting holds are refused, nothing kept.
  EXPECT_EQ(0, dim->record("setFive", {1.0, 2.0, 3.0, 4.0, 5.0}));
  const std::vector<JtkPMISetting>& s = dim->settings();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].name, std::string("setType"));
  // Of setType(3, 1) the 3 is kept as a number and the 1 as the visibility. In
  // setLeaderDotDiameter(1, 0.25) both arguments are numbers.
  EXPECT_EQ(s[0].numbers, std::vector<double>{3.0});
  EXPECT_EQ(s[0].visibility, 1);
  EXPECT_TRUE(s[0].text.empty());
  EXPECT_EQ(s[1].name, "setLeaderDotDiameter");
  EXPECT_EQ(s[1].numbers, (std::vector<double>{1.0, 0.25}));
  // Equality has to look at the length as well as the values: a shorter list with the same start
  // differs, and so does one with another second number.
  EXPECT_NE(s[1].numbers, (std::vector<double>{1.0}));
  EXPECT_NE(s[1].numbers, (std::vector<double>{1.0, 0.5}));
  EXPECT_EQ(s[2].numbers.size(), 1u);
  EXPECT_EQ(s[2].numbers[0], 2.0);
  EXPECT_EQ(s[3].name.str(), "setFour");
  EXPECT_EQ(std::vector<double>(s[3].numbers), (std::vector<double>{1.0, -2.5, 3.0, 4.0}));
  EXPECT_EQ(s[3].text, "t");
  // The name reads as a string key.
  std::map<std::string, std::vector<double>> seen;
  for (const JtkPMISetting& x : s) seen[x.name] = x.numbers;
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen["setLeaderDotDiameter"], (std::vector<double>{1.0, 0.25}));
  EXPECT_EQ(seen.count("setFive"), 0u);
  // Names are compared whole: neither a shorter start of setType nor a longer name passes for it.
  EXPECT_FALSE(s[0].name == "setTyp");
  EXPECT_FALSE(s[0].name == std::string("setTypes"));
}

}  // namespace
