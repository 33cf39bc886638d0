// The toolkit layer's object model: strings and name sanitising, exporter
// options, hierarchy rules, tables, shapes and B-rep
// bookkeeping.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/jtk/jtk_entity_factory.h"

namespace {

// The start-up is run twice in a row with different first arguments and ended once, so a repeated
// init without a fini in between is part of what each test here stands on.
class JtkSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JtkEntityFactory::init(1, 0, nullptr);
    JtkEntityFactory::init(0, 0, nullptr);
    JtkEnvironment::setOption(28, 1);
  }
  void TearDown() override { JtkEntityFactory::fini(); }
};

// ---------------------------------------------------------------- strings ---

TEST_F(JtkSceneTest, Utf8Check) {
  struct Case {
    const char* text;
    int utf8;
  };
  // The string pieces are split before the final e because a hex escape takes in as many hex
  // digits as follow: written in one piece, 9F and e would be read as a single number.
  const Case cases[] = {
      {"", 1},
      {"plain ascii", 1},
      {"Gr\xC3\xBC\xC3\x9F" "e", 1},        // two-byte sequences
      {"\xE6\x97\xA5\xE6\x9C\xAC", 1},      // three-byte
      {"\xF0\x9F\x94\xA9", 1},              // four-byte
      {"M\xFCller", 0},                     // Latin-1
      {"\xC0\xAF", 0},                      // overlong '/'
      {"\xED\xA0\x80", 0},                  // surrogate
      {"\xF4\x90\x80\x80", 0},              // above U+10FFFF
      {"\xE6\x97", 0},                      // cut sequence
  };
  for (const Case& c : cases) EXPECT_EQ(c.utf8, JtkString::isUTF8Encoded(c.text)) << c.text;
  // No text at all counts as valid, like the empty string.
  EXPECT_EQ(1, JtkString::isUTF8Encoded(nullptr));
}

TEST_F(JtkSceneTest, StringOperationsAndHandedOutBuffers) {
  JtkString s("abc");
  s += "def";
  s += JtkString("!");
  EXPECT_EQ(JtkString("abcdef!"), s);
  char* text = nullptr;
  int length = -1;
  // The length starts at -1, so the 7 below can only come from the call. The buffer is the
  // caller's until deleteMemory, and changes to the string afterwards do not concern it.
  s.getString(text, length);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(7, length);
  EXPECT_STREQ("abcdef!", text);
  JtkEntityFactory::deleteMemory(text);
  s.clear();
  EXPECT_EQ(1, s.isEmpty());
  s = "x";
  EXPECT_EQ(0, s.isEmpty());
  // The cast names the character-pointer constructor. A null pointer there makes an empty string.
  JtkString fromNull(static_cast<const char*>(nullptr));
  EXPECT_EQ(1, fromNull.isEmpty());
}

TEST_F(JtkSceneTest, Utf16OfNamesKeepsLatin1Bytes) {
  // The byte FC does not form valid UTF-8 here, so the bytes are carried over one to one as
  // Latin-1.
  EXPECT_EQ((std::vector<uint16_t>{'M', 0xFC, 'l'}), JtkString("M\xFCl").toUtf16());
  // The code point is 1F529, above FFFF, so it needs a surrogate pair. Less 10000 it is F529; the
  // upper ten bits, 3D, give D83D and the lower ten, 129, give DD29.
  EXPECT_EQ((std::vector<uint16_t>{0xD83D, 0xDD29}), JtkString("\xF0\x9F\x94\xA9").toUtf16());
}

TEST_F(JtkSceneTest, Sanitising) {
  JtkString chars;
  ASSERT_EQ(1, JtkSanitizeString::GetCharactersToBeSanitized(chars));
  EXPECT_FALSE(chars.isEmpty());
  struct Case {
    const char* in;
    const char* out;
  };
  // A bad character becomes one underscore and runs are not joined: the five characters after z
  // give five underscores, so the length stays the same.
  const Case cases[] = {
      {"plain", "plain"},
      {"a/b\\c", "a_b_c"},
      {"x:y*z?\"<>|", "x_y_z_____"},
      {"tab\there", "tab_here"},
      {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},  // non-ASCII letters stay
  };
  for (const Case& c : cases) {
    JtkString name(c.in);
    // The name is changed in place; the return value tells whether there was a name to work on.
    EXPECT_EQ(1, JtkSanitizeString::GetSanitizedFileName(name));
    EXPECT_EQ(std::string(c.out), name.str());
  }
  JtkString empty;
  EXPECT_EQ(0, JtkSanitizeString::GetSanitizedFileName(empty));
}

// ------------------------------------------------------ exporter settings ---

TEST_F(JtkSceneTest, OptionsAndSettingGroups) {
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  ASSERT_NE(nullptr, ex);
  struct Case {
    int group;
    int defaultValue;
  };
  // What a new exporter answers before an option has been chosen. Two of these groups are changed
  // further down, so the defaults must be read first.
  const Case defaults[] = {{JtkWHAT_TO_WRITE, 3}, {JtkSTRUCTURE, JtkMONOLITHIC}, {JtkJT_VERSION, 12}};
  for (const Case& c : defaults) {
    int v = -1;
    ASSERT_EQ(1, ex->getSetting(c.group, v));
    EXPECT_EQ(c.defaultValue, v);
  }
  int v = 0;
  // An unknown group is told by the return value 0, not by the value passed back.
  EXPECT_EQ(0, ex->getSetting(99, v));

  // An option belongs to a setting group, and choosing it replaces what the group held: the
  // structure group goes from monolithic to custom.
  EXPECT_EQ(1, ex->selectOption(JtkCUSTOM));
  ex->getSetting(JtkSTRUCTURE, v);
  EXPECT_EQ(JtkCUSTOM, v);
  EXPECT_EQ(1, ex->isOptionSelected(8));
  EXPECT_EQ(0, ex->isOptionSelected(7));

  EXPECT_EQ(0, ex->isOptionSelected(45));
  EXPECT_EQ(1, ex->selectOption(45));
  EXPECT_EQ(1, ex->isOptionSelected(45));
  EXPECT_EQ(1, ex->selectOption(41));
  EXPECT_EQ(1, ex->selectOption(40));  // 40 replaces 41
  EXPECT_EQ(0, ex->isOptionSelected(41));
  EXPECT_EQ(1, ex->selectOption(59));
  EXPECT_EQ(1, ex->isOptionSelected(59));
  // An option number that is not known is refused and not remembered either, as the next line
  // shows.
  EXPECT_EQ(0, ex->selectOption(999));
  EXPECT_EQ(0, ex->isOptionSelected(999));
  // Options of the version group work the same way: the group answered 12 above and answers 28
  // from here on.
  EXPECT_EQ(1, ex->selectOption(28));
  ex->getSetting(JtkJT_VERSION, v);
  EXPECT_EQ(28, v);
}

TEST_F(JtkSceneTest, OutputPathAcceptance) {
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  // Success is tested as not 0, so the exact value returned is left open.
  EXPECT_NE(0, ex->setOutputPath(JtkString("out/dir")));
  EXPECT_EQ(0, ex->setOutputPath(JtkString("")));
  EXPECT_EQ(0, ex->setOutputPath(JtkString("bad\x01path")));
  // Paths must be valid UTF-8, which is stricter than names: a Latin-1 byte in a name is still
  // converted.
  EXPECT_EQ(0, ex->setOutputPath(JtkString("Latin-1 \xE9")));
  // The three refusals have not touched the path accepted first.
  EXPECT_EQ(std::string("out/dir"), ex->getOutputPath().str());
}

// -------------------------------------------------------------- hierarchy ---

TEST_F(JtkSceneTest, ChildrenRefuseCyclesAndRepeats) {
  JtkAssembly* a = JtkEntityFactory::createAssembly("a");
  JtkAssembly* b = JtkEntityFactory::createAssembly("b");
  JtkPart* p = JtkEntityFactory::createPart("p");
  EXPECT_EQ(1, a->addChild(b));
  EXPECT_EQ(1, b->addChild(p));
  // The new child is searched for the would-be parent among the nodes above it: a already holds b,
  // and a tree that loops would have no end for whoever walks it.
  EXPECT_EQ(0, b->addChild(a));   // a holds b
  EXPECT_EQ(0, a->addChild(a));   // itself
  EXPECT_EQ(0, a->addChild(b));   // already listed
  EXPECT_EQ(0, a->addChild(nullptr));
  EXPECT_EQ(0, p->addChild(a));   // parts have no children
  EXPECT_EQ(1, a->numChildren());
  // addChild also sets the parent of the child, so no separate call is needed to link back.
  EXPECT_EQ(a, b->getParent());
  EXPECT_EQ(b, p->getParent());
  JtkHierarchy* child = nullptr;
  EXPECT_EQ(1, a->getChild(0, child));
  EXPECT_EQ(b, child);
  EXPECT_EQ(0, a->getChild(1, child));
  // A failed lookup clears the argument, which still pointed to b from the call before.
  EXPECT_EQ(nullptr, child);
}

// An assembly with many children (it keeps them as a set past a few) still
// refuses every repeat, the first and the latest alike, and keeps the order.
TEST_F(JtkSceneTest, ManyChildrenStillRefuseRepeats) {
  JtkAssembly* a = JtkEntityFactory::createAssembly("a");
  std::vector<JtkHierarchy*> parts;
  for (int i = 0; i < 100; ++i) {
    parts.push_back(JtkEntityFactory::createPart(("p" + std::to_string(i)).c_str()));
    ASSERT_EQ(1, a->addChild(parts.back()));
    // Every child so far is a repeat now, whichever side of the change to a set.
    if (i == 10 || i == 15 || i == 16 || i == 99) {
      for (int k = 0; k <= i; ++k) {
        EXPECT_EQ(0, a->addChild(parts[static_cast<size_t>(k)])) << i << " " << k;
      }
    }
  }
  // The refused repeats have added nothing, and the loop below finds the children in the order
  // they came.
  ASSERT_EQ(100, a->numChildren());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(parts[static_cast<size_t>(i)], a->getChild(i));
  JtkAssembly* b = JtkEntityFactory::createAssembly("b");
  EXPECT_EQ(1, a->addChild(b));
  // The search for a cycle is separate from the search for repeats and has to work for a large
  // parent as well.
  EXPECT_EQ(0, b->addChild(a));   // a holds b, past the set too
}

// Nodes attached to more than one assembly are looked for among the
// children of each, before and past the change to a set; a node attached
// elsewhere alone is not taken for one of this assembly's.
TEST_F(JtkSceneTest, NodesSharedByAssembliesAreRefusedAsRepeats) {
  JtkAssembly* a = JtkEntityFactory::createAssembly("a");
  JtkAssembly* b = JtkEntityFactory::createAssembly("b");
  JtkAssembly* c = JtkEntityFactory::createAssembly("c");
  std::vector<JtkHierarchy*> parts;
  for (int i = 0; i < 40; ++i) {
    parts.push_back(JtkEntityFactory::createPart(("p" + std::to_string(i)).c_str()));
    ASSERT_EQ(1, a->addChild(parts.back()));
    // b gets the parts with an even number, 20 of the 40, so a holds a mix of shared parts and
    // parts of its own.
    if (i % 2 == 0) {
      ASSERT_EQ(1, b->addChild(parts.back()));
    }
    // The parent pointer of an even part now names b, so a cannot conclude from it that the part
    // is new and has to look among its own children.
    EXPECT_EQ(0, a->addChild(parts.back())) << i;
    if (i % 2 == 0) {
      EXPECT_EQ(0, b->addChild(parts.back())) << i;
    }
    // Every shared node so far is still a repeat in a, whichever side of the
    // change to a set a is on.
    if (i == 5 || i == 20 || i == 39) {
      for (int k = 0; k <= i; ++k) EXPECT_EQ(0, a->addChild(parts[static_cast<size_t>(k)])) << i << " " << k;
    }
  }
  ASSERT_EQ(40, a->numChildren());
  ASSERT_EQ(20, b->numChildren());
  // A node has a single parent pointer, and the latest addChild sets it: part 38 went to b after
  // a, part 39 went to a alone. For a shared node the pointer does not tell which assemblies list
  // it.
  EXPECT_EQ(b, parts[38]->getParent());   // the assembly it was last attached to
  EXPECT_EQ(a, parts[39]->getParent());
  // The nodes a lists and b does not are new to b.
  for (int i = 1; i < 40; i += 2) EXPECT_EQ(1, b->addChild(parts[static_cast<size_t>(i)])) << i;
  ASSERT_EQ(40, b->numChildren());
  for (JtkHierarchy* p : parts) EXPECT_EQ(0, b->addChild(p));
  // A node attached to c alone is new to a; once in both, a repeat in both.
  JtkPart* only_c = JtkEntityFactory::createPart("q");
  ASSERT_EQ(1, c->addChild(only_c));
  EXPECT_EQ(0, c->addChild(only_c));
  // Here the parent pointer names another assembly, but a really does not list the node, so it has
  // to be accepted. After that both a and c must refuse it.
  EXPECT_EQ(1, a->addChild(only_c));
  EXPECT_EQ(0, a->addChild(only_c));
  EXPECT_EQ(0, c->addChild(only_c));
  EXPECT_EQ(41, a->numChildren());
  // Neither the refusals nor the shared nodes have disturbed the order in a, with the late arrival
  // last at index 40.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(parts[static_cast<size_t>(i)], a->getChild(i));
  EXPECT_EQ(only_c, a->getChild(40));
}

// Instances placed in large numbers each keep their own original, name,
// transform and id, and what few of them are given: file name, material,
// visibility.
TEST_F(JtkSceneTest, ManyInstancesKeepTheirOwnData) {
  JtkPart* p = JtkEntityFactory::createPart("bolt");
  JtkAssembly* top = JtkEntityFactory::createAssembly("top");
  JtkMaterial* red = JtkEntityFactory::createMaterial();
  std::vector<JtkInstance*> instances;
  for (int i = 0; i < 1500; ++i) {
    JtkInstance* in = JtkEntityFactory::createInstance(p);
    ASSERT_NE(nullptr, in);
    // The translation is in elements 12 to 14. Putting i in element 12 gives each instance a
    // transform of its own, checked again in the second loop.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(i), 2, 3, 1};
    in->setTransform(JtkEntityFactory::createTransform(m));
    in->setId(i);
    // True for 7, 107 and so on to 1407, 15 of the 1500 instances. The others have to read as if
    // these calls did not exist.
    if (i % 100 == 7) {
      in->setName(("bolt_" + std::to_string(i)).c_str());
      in->attachMaterial(red);
      in->setVisible(0);
      in->setFilename(("bolt_" + std::to_string(i) + ".jt").c_str());
    }
    ASSERT_EQ(1, top->addChild(in));
    instances.push_back(in);
  }
  ASSERT_EQ(1500, top->numChildren());
  // Checked in a second loop, when the full number has been made, so that data overwritten or
  // moved by later instances would show.
  for (int i = 0; i < 1500; ++i) {
    JtkInstance* in = instances[static_cast<size_t>(i)];
    EXPECT_EQ(in, top->getChild(i));
    EXPECT_EQ(p, in->getOriginal());
    EXPECT_EQ(top, in->getParent());
    EXPECT_EQ(JtkINSTANCE, in->typeID());
    int id = -1;
    EXPECT_EQ(1, in->getId(id));
    EXPECT_EQ(i, id);
    float back[16];
    ASSERT_NE(nullptr, in->getTransform());
    // The transform was handed over as an object, and its numbers must still be those of the
    // array, which went out of scope in the first loop.
    in->getTransform()->getTElements(back);
    EXPECT_EQ(static_cast<float>(i), back[12]);
    EXPECT_EQ(1.0f, back[15]);
    JtkString file;
    if (i % 100 == 7) {
      EXPECT_EQ("bolt_" + std::to_string(i), in->name().str());
      EXPECT_EQ(red, in->getMaterial());
      EXPECT_EQ(0, in->getVisible());
      EXPECT_EQ(1, in->getFilename(file));
      EXPECT_EQ("bolt_" + std::to_string(i) + ".jt", file.str());
    } else {
      // What an instance answers when it was given nothing: the name of its original, no material,
      // visible, and no file name.
      EXPECT_EQ("bolt", in->name().str());
      EXPECT_EQ(nullptr, in->getMaterial());
      EXPECT_EQ(1, in->getVisible());
      EXPECT_EQ(0, in->getFilename(file));
      EXPECT_TRUE(in->filename().isEmpty());
    }
  }
  // A visibility set back to 1 reads 1; any other value is kept as given.
  instances[7]->setVisible(1);
  EXPECT_EQ(1, instances[7]->getVisible());
  // Instance 8 had been given none of the rarer data. Storing its visibility must leave the others
  // as they were: it still has no material.
  instances[8]->setVisible(5);
  EXPECT_EQ(5, instances[8]->getVisible());
  EXPECT_EQ(nullptr, instances[8]->getMaterial());
}

// An instance is given its original's name as it is when the instance is
// made and keeps it through later renames of the original, of the instance
// itself and of the instances it stands between.
TEST_F(JtkSceneTest, InstanceNamesStayAsGiven) {
  JtkPart* p = JtkEntityFactory::createPart("first");
  // The name is settled at this moment. Reading it later from the original would give second below
  // instead of first.
  JtkInstance* a = JtkEntityFactory::createInstance(p);
  EXPECT_EQ("first", a->name().str());
  p->setName("second");
  EXPECT_EQ("second", p->name().str());
  EXPECT_EQ("first", a->name().str());
  JtkInstance* b = JtkEntityFactory::createInstance(p);
  EXPECT_EQ("second", b->name().str());
  p->setName("second");   // the same name again: no rename
  JtkInstance* c = JtkEntityFactory::createInstance(p);
  // b and c were both made while the part was called second, b before the repeated setName and c
  // after it. Both must still read second now.
  p->setName("third");
  EXPECT_EQ("first", a->name().str());
  EXPECT_EQ("second", b->name().str());
  EXPECT_EQ("second", c->name().str());
  EXPECT_EQ("third", p->name().str());
  EXPECT_EQ("third", JtkEntityFactory::createInstance(p)->name().str());

  // An instance renamed holds its own name; the original's renames leave it.
  b->setName("own");
  EXPECT_EQ("own", b->name().str());
  p->setName("fourth");
  EXPECT_EQ("own", b->name().str());
  // Renaming an instance that already has its own name replaces that name.
  b->setName("own again");
  EXPECT_EQ("own again", b->name().str());
  JtkString name;
  EXPECT_EQ(1, b->getName(name));
  EXPECT_EQ("own again", name.str());
  c->setName("second");   // its name already: it keeps following its version
  EXPECT_EQ("second", c->name().str());

  // An instance of an instance keeps the name the middle one had.
  JtkInstance* outer = JtkEntityFactory::createInstance(a);
  EXPECT_EQ("first", outer->name().str());
  a->setName("renamed middle");
  EXPECT_EQ("renamed middle", a->name().str());
  EXPECT_EQ("first", outer->name().str());
  JtkInstance* outer2 = JtkEntityFactory::createInstance(a);
  EXPECT_EQ("renamed middle", outer2->name().str());
  // Renaming the part at the bottom of the chain reaches neither outer instance, whether made
  // before or after the middle one was renamed.
  p->setName("fifth");
  EXPECT_EQ("first", outer->name().str());
  EXPECT_EQ("renamed middle", outer2->name().str());

  // Empty names read as none.
  JtkAssembly* unnamed = JtkEntityFactory::createAssembly("");
  JtkInstance* e = JtkEntityFactory::createInstance(unnamed);
  // Returns 0 and also empties the argument, which still held the last name read above.
  EXPECT_EQ(0, e->getName(name));
  EXPECT_TRUE(name.isEmpty());
  // Having no name is kept like a name: the instance was made while the assembly had none and
  // stays unnamed.
  unnamed->setName("named");
  EXPECT_EQ(0, e->getName(name));
  EXPECT_EQ(1, unnamed->getName(name));
  EXPECT_EQ("named", name.str());
  e->setName("given");
  EXPECT_EQ(1, e->getName(name));
  EXPECT_EQ("given", name.str());
}

// Many instances of one part, renamed in turns between their making: each
// keeps the name the part had when it was made.
TEST_F(JtkSceneTest, ManyInstancesKeepTheNamesOfTheirTime) {
  JtkPart* p = JtkEntityFactory::createPart("name0");
  std::vector<std::pair<JtkInstance*, std::string>> made;
  for (int round = 0; round < 50; ++round) {
    // 20 instances in each of 50 rounds, 1000 in all, between 50 renames. The expected name is
    // noted beside the pointer, since the part itself moves on.
    for (int k = 0; k < 20; ++k) made.emplace_back(JtkEntityFactory::createInstance(p), "name" + std::to_string(round));
    p->setName(("name" + std::to_string(round + 1)).c_str());
  }
  // Read after the last rename, when the part is called name50, a name that none of the instances
  // was given.
  for (const auto& m : made) EXPECT_EQ(m.second, m.first->name().str());
}

// A pool keeps its objects in place as it grows past a block, destroys them
// newest first and can be filled again.
TEST(JtkEntityPoolTest, KeepsObjectsAndDestroysThemNewestFirst) {
  // Static because the destructor of a local struct cannot use an ordinary local variable of the
  // function. It outlives the test run, so it is cleared before use.
  static std::vector<int> destroyed;
  struct Counted {
    // The 40 letters depend on the value, so an object copied over another one would show in its
    // text as well as in its number.
    explicit Counted(int v) : value(v), text(std::string(40, static_cast<char>('a' + v % 26))) {}
    ~Counted() { destroyed.push_back(value); }
    int value;
    std::string text;  // owns heap memory: released by the destructor
  };
  destroyed.clear();
  // The pool knows objects as raw room of a fixed size, so it needs the size and a function that
  // ends one object. The function captures nothing.
  JtkEntityPool pool(sizeof(Counted), [](void* object) { static_cast<Counted*>(object)->~Counted(); });
  std::vector<Counted*> made;
  for (int i = 0; i < 700; ++i) {
    // The order is room, then placement new, then made. Until made is called the pool does not
    // count the object, and asking again yields the same room, so a second object built too early
    // would land on the first.
    void* room = pool.room();
    EXPECT_EQ(room, pool.room());   // the same room until it is used
    made.push_back(new (room) Counted(i));
    pool.made();
  }
  EXPECT_EQ(700u, pool.size());
  for (int i = 0; i < 700; ++i) {
    // The objects are read through the pointers taken while filling, so growth must not have moved
    // the earlier ones.
    EXPECT_EQ(i, made[static_cast<size_t>(i)]->value);
    EXPECT_EQ(std::string(40, static_cast<char>('a' + i % 26)), made[static_cast<size_t>(i)]->text);
    // Compared with the first three objects alone, which is enough to catch the pool starting over
    // at its first rooms without comparing all pairs.
    for (int k = 0; k < i && k < 3; ++k) EXPECT_NE(made[static_cast<size_t>(i)], made[static_cast<size_t>(k)]);
  }
  pool.releaseAll();
  EXPECT_EQ(0u, pool.size());
  ASSERT_EQ(700u, destroyed.size());
  // The destructor notes its value, so the list reads 699, 698 and so on down to 0. The exact size
  // checked above also shows that none was destroyed twice.
  for (int i = 0; i < 700; ++i) EXPECT_EQ(699 - i, destroyed[static_cast<size_t>(i)]);
  destroyed.clear();
  // After a release the same three steps work again, and the next release ends just this one
  // object.
  Counted* again = new (pool.room()) Counted(3);
  pool.made();
  EXPECT_EQ(3, again->value);
  EXPECT_EQ(1u, pool.size());
  pool.releaseAll();
  EXPECT_EQ(std::vector<int>{3}, destroyed);
}

// Instances and transforms made before a release are gone with it; the
// toolkit makes new ones after the next start as before.
TEST(JtkEntityPoolTest, FactoryObjectsLastUntilTheRelease) {
  // Written as a plain TEST, so it starts and ends the toolkit itself, three times over. The
  // pointers of one round must not be used in the next.
  for (int round = 0; round < 3; ++round) {
    JtkEntityFactory::init(0, 0, nullptr);
    JtkPart* p = JtkEntityFactory::createPart(("part" + std::to_string(round)).c_str());
    for (int i = 0; i < 300; ++i) {
      JtkInstance* in = JtkEntityFactory::createInstance(p);
      // Round and index go into elements 12 and 13. The loop reads element 13 back, so a transform
      // left over from an earlier round or index would not match.
      float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(round), static_cast<float>(i), 0, 1};
      in->setTransform(JtkEntityFactory::createTransform(m));
      ASSERT_EQ(p, in->getOriginal());
      EXPECT_EQ("part" + std::to_string(round), in->name().str());
      EXPECT_EQ(static_cast<float>(i), in->getTransform()->elements()[13]);
    }
    JtkEntityFactory::fini();
  }
}

TEST_F(JtkSceneTest, NodeAttributes) {
  // The second argument is the modification time and the third the id, as the getters below show.
  JtkPart* p = JtkEntityFactory::createPart("wheel", 1234, 77);
  int id = 0;
  EXPECT_EQ(1, p->getId(id));
  EXPECT_EQ(77, id);
  EXPECT_EQ(1234, p->getMTime());
  JtkAssembly* a = JtkEntityFactory::createAssembly("asm");
  // An assembly made without an id says so with a 0 instead of passing back a made-up number.
  EXPECT_EQ(0, a->getId(id));
  EXPECT_EQ(JtkPART, p->typeID());
  EXPECT_EQ(1, p->isOfType(36));
  EXPECT_EQ(1, p->isOfType(JtkHIERARCHY));
  EXPECT_EQ(0, p->isOfType(JtkASSEMBLY));

  int units = 0;
  // Units have no default: until they are set, the return value is 0. A caller has to look at it
  // before using the argument.
  EXPECT_EQ(0, p->getUnits(units));
  EXPECT_EQ(1, p->setUnits(JtkINCHES));
  EXPECT_EQ(1, p->getUnits(units));
  EXPECT_EQ(JtkINCHES, units);
  EXPECT_EQ(0, p->setUnits(0));   // unknown code refused
  EXPECT_EQ(0, p->setUnits(42));

  JtkString file;
  EXPECT_EQ(0, p->getFilename(file));
  EXPECT_EQ(1, p->setFilename("asm\\wheel.jt"));
  EXPECT_EQ(1, p->getFilename(file));
  EXPECT_EQ(0, p->setFilename(""));
  EXPECT_EQ(0, p->setFilename("bad\nname"));
  // The refused names, one empty and one with a line break, have left the file name as it was. The
  // backslash in it is kept, not turned into a slash.
  EXPECT_EQ(std::string("asm\\wheel.jt"), p->filename().str());

  JtkInstance* in = JtkEntityFactory::createInstance(p);
  ASSERT_NE(nullptr, in);
  EXPECT_EQ(p, in->getOriginal());
  EXPECT_EQ(JtkString("wheel"), in->name());
  // An instance without an original cannot be made; the answer is null, not an empty instance.
  EXPECT_EQ(nullptr, JtkEntityFactory::createInstance(nullptr));

  JtkTransform* t = nullptr;
  EXPECT_EQ(0, p->getTransform(t));
  float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
  p->setTransform(JtkEntityFactory::createTransform(m));
  EXPECT_EQ(1, p->getTransform(t));
  float back[16];
  t->getTElements(back);
  // Compared byte for byte: the sixteen floats are stored as given, with no rounding and no scale
  // split off.
  EXPECT_EQ(0, std::memcmp(m, back, sizeof m));
  // Made without numbers, a transform is the identity.
  EXPECT_TRUE(JtkEntityFactory::createTransform()->isIdentity());
}

TEST_F(JtkSceneTest, PropertiesKeepKindAndStateCode) {
  // The kind follows from the type of the value passed, not from how it reads: the text 1 stays
  // text, 12 is an integer and 2.5 a float.
  JtkProperty* text = JtkEntityFactory::createProperty("SUBNODE", "1", 0, 1);
  JtkProperty* whole = JtkEntityFactory::createProperty("Count", 12, 1, 1);
  JtkProperty* real = JtkEntityFactory::createProperty("Mass", 2.5, 1, 1);
  EXPECT_EQ(JtkProperty::TEXT, text->getValueKind());
  EXPECT_EQ(JtkProperty::INTEGER, whole->getValueKind());
  EXPECT_EQ(JtkProperty::FLOAT, real->getValueKind());
  EXPECT_EQ(std::string("12"), whole->getValueText().str());
  EXPECT_EQ(std::string("2.5"), real->getValueText().str());
  text->setStateCode(2);
  EXPECT_EQ(2, text->getStateCode());
  JtkAssembly* a = JtkEntityFactory::createAssembly("a");
  EXPECT_EQ(1, a->attachProperty(text));
  EXPECT_EQ(0, a->attachProperty(nullptr));
  EXPECT_EQ(1, a->numProperties());
  EXPECT_EQ(text, a->getProperty(0));
  // One property is held, so index 1 is past the end and yields null. The refused null above has
  // taken no place.
  EXPECT_EQ(nullptr, a->getProperty(1));
}

// The properties of a holder, in order.
std::vector<JtkProperty*> propertiesOf(const JtkPropertyHolder& h) {
  std::vector<JtkProperty*> out(h.properties().begin(), h.properties().end());
  // Reads the properties by walking the list and again by index, and expects both ways to agree in
  // number and order.
  EXPECT_EQ(out.size(), static_cast<size_t>(h.numProperties()));
  for (int i = 0; i < h.numProperties(); ++i) EXPECT_EQ(out[static_cast<size_t>(i)], h.getProperty(i));
  return out;
}

TEST_F(JtkSceneTest, NodesGivenTheSamePropertiesEachKeepTheirOwn) {
  // Nodes given the same properties in the same order share one list; each
  // still sees exactly what it was given, whichever node goes on or turns
  // away, and copies and nodes made after them are not disturbed.
  JtkProperty* p[6];
  for (int i = 0; i < 6; ++i)
    p[i] = JtkEntityFactory::createProperty(JtkString("key" + std::to_string(i)), "v", 1, 1);
  JtkAssembly* a = JtkEntityFactory::createAssembly("a");
  JtkAssembly* b = JtkEntityFactory::createAssembly("b");
  // c is an instance of a, but properties are not passed on: what a is given below must not show
  // up on c.
  JtkInstance* c = JtkEntityFactory::createInstance(a);
  JtkPart* d = JtkEntityFactory::createPart("d");
  JtkMaterial* m = JtkEntityFactory::createMaterial();
  for (int i : {0, 1, 2}) a->attachProperty(p[i]);
  for (int i : {0, 1}) b->attachProperty(p[i]);   // follows a's list so far
  c->attachProperty(p[0]);
  c->attachProperty(p[1]);
  c->attachProperty(p[3]);                         // turns away from a's
  b->attachProperty(p[4]);                         // and b from both
  d->attachProperty(p[1]);                         // starts elsewhere
  // A material holds properties through the same base as the nodes do, so its list can coincide
  // with the list of a node.
  m->attachProperty(p[0]);
  m->attachProperty(p[1]);
  m->attachProperty(p[3]);                         // follows c's, the list grown last but one
  a->attachProperty(p[5]);                         // a goes on after the others
  // Copies just the property part of b. b then takes one more, and the copy must still end at
  // p[4].
  JtkPropertyHolder copy = *b;
  b->attachProperty(p[2]);
  EXPECT_EQ(propertiesOf(*a), (std::vector<JtkProperty*>{p[0], p[1], p[2], p[5]}));
  // b got 0, 1, 4 and, after the copy, 2: the order of attaching is kept, not the order in which
  // the properties were made.
  EXPECT_EQ(propertiesOf(*b), (std::vector<JtkProperty*>{p[0], p[1], p[4], p[2]}));
  EXPECT_EQ(propertiesOf(*c), (std::vector<JtkProperty*>{p[0], p[1], p[3]}));
  EXPECT_EQ(propertiesOf(*d), (std::vector<JtkProperty*>{p[1]}));
  EXPECT_EQ(propertiesOf(*m), (std::vector<JtkProperty*>{p[0], p[1], p[3]}));
  EXPECT_EQ(propertiesOf(copy), (std::vector<JtkProperty*>{p[0], p[1], p[4]}));
  // The same property twice on one node stays twice.
  JtkAssembly* e = JtkEntityFactory::createAssembly("e");
  e->attachProperty(p[0]);
  e->attachProperty(p[0]);
  EXPECT_EQ(propertiesOf(*e), (std::vector<JtkProperty*>{p[0], p[0]}));
}

TEST_F(JtkSceneTest, PartTableFindsByName) {
  JtkPartTable* table = JtkEntityFactory::createPartTable();
  JtkPart* p1 = JtkEntityFactory::createPart("BOLT");
  JtkPart* p2 = JtkEntityFactory::createPart("NUT");
  EXPECT_EQ(1, table->addPart(p1));
  EXPECT_EQ(1, table->addPart(p2));
  EXPECT_EQ(0, table->addPart(nullptr));
  EXPECT_EQ(p1, table->findPart("BOLT"));
  EXPECT_EQ(p2, table->findPart("NUT"));
  // Names are matched with upper and lower case kept apart.
  EXPECT_EQ(nullptr, table->findPart("bolt"));
  JtkPart* p3 = JtkEntityFactory::createPart("BOLT");
  // A second part under a name already in the table takes the place of the first: the lookup finds
  // the new one and the count stays at 2.
  table->addPart(p3);
  EXPECT_EQ(p3, table->findPart("BOLT"));
  EXPECT_EQ(2, table->numParts());
  // Under another name than the part's own, among many.
  std::vector<JtkPart*> many;
  for (int i = 0; i < 500; ++i) {
    many.push_back(JtkEntityFactory::createPart("x"));
    // The name given here is the key and the part's own name is ignored: a lookup of x finds
    // nothing below, although 500 parts are called that.
    table->addPart(JtkString(("PART" + std::to_string(i)).c_str()), many.back());
  }
  EXPECT_EQ(502, table->numParts());
  EXPECT_EQ(many[0], table->findPart("PART0"));
  EXPECT_EQ(many[499], table->findPart("PART499"));
  EXPECT_EQ(nullptr, table->findPart("x"));
  EXPECT_EQ(p3, table->findPart("BOLT"));
}

TEST_F(JtkSceneTest, LayersAndFilters) {
  JtkLayerManager* lm = JtkEntityFactory::getLayerManager();
  // One manager for the whole toolkit, handed out again on each request.
  ASSERT_EQ(lm, JtkEntityFactory::getLayerManager());
  JtkAssembly* root = JtkEntityFactory::createAssembly("root");
  JtkLayer* layer = lm->createLayer(15);
  // Asking for a layer number again gives the layer that exists, so createLayer also serves as a
  // lookup. Filters behave the same way by name.
  EXPECT_EQ(layer, lm->createLayer(15));
  JtkLayerFilter* visible = lm->getLayerFilter(root, "VISIBLE");
  EXPECT_EQ(visible, lm->getLayerFilter(root, "VISIBLE"));
  EXPECT_NE(visible, lm->getLayerFilter(root, "HIDDEN"));
  EXPECT_EQ(1, visible->addLayer(layer));
  // Adding a layer again reports success without listing it twice. This differs from addChild,
  // which answers a repeat with 0.
  EXPECT_EQ(1, visible->addLayer(layer));
  EXPECT_EQ(1, visible->numLayers());
  EXPECT_EQ(1, lm->setDefaultFilter(visible));
  EXPECT_EQ(visible, lm->getDefaultFilter());
  EXPECT_EQ(1, layer->addNode(root));
}

// ----------------------------------------------------------------- shapes ---

TEST_F(JtkSceneTest, ShapePrimitivesAreChecked) {
  JtkTriStripSet* s = JtkEntityFactory::createTriStripSet(JtkPER_VERTEX, 0, 0, 1);
  const float v[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const float n[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const int flags[4] = {0, 0, 0, 0};
  const float red[3] = {1, 0, 0};
  // The order of arguments is data, then count, for vertices, normals, colours and texture data in
  // turn. Two vertices do not make a triangle, so the strip is refused.
  EXPECT_EQ(0, s->addPrimitive(v, 2, n, 2, nullptr, 0, nullptr, 0, 0));        // too few for a strip
  EXPECT_EQ(0, s->addPrimitive(nullptr, 4, n, 4, nullptr, 0, nullptr, 0, 0));  // no vertices
  EXPECT_EQ(0, s->addPrimitive(v, 4, n, 3, nullptr, 0, nullptr, 0, 0));        // normal count
  EXPECT_EQ(0, s->addPrimitive(v, 4, nullptr, 4, nullptr, 0, nullptr, 0, 0));  // count without data
  EXPECT_EQ(1, s->addPrimitive(v, 4, flags, 4, n, 4, red, 1, nullptr, 0, 0));
  // One normal is given for four vertices. On a shape that binds normals per vertex it is repeated
  // for each of them, so the shape ends up with 8 normals, 24 floats.
  EXPECT_EQ(1, s->addPrimitive(v, 4, n, 1, red, 1, nullptr, 0, 0));
  EXPECT_EQ(2, s->numPrimitives());
  EXPECT_EQ(8, s->numVertices());
  // Vertices are numbered through the whole shape: the first strip has 0 to 3, so the second
  // starts at 4.
  EXPECT_EQ(4, s->primitiveStart(1));
  EXPECT_EQ(24u, s->normals().size());
  // Colours are bound per primitive here: two primitives with one colour of three floats, not one
  // for each of the 8 vertices.
  EXPECT_EQ(6u, s->colours().size());
  // A primitive without normals drops the shape's normals.
  EXPECT_EQ(1, s->addPrimitive(v, 4, nullptr, 0, nullptr, 0, nullptr, 0, 0));
  EXPECT_TRUE(s->normals().empty());

  JtkPointSet* points = JtkEntityFactory::createPointSet(0, 1);
  int nb, cb, tb;
  points->getBindings(nb, cb, tb);
  EXPECT_EQ(0, nb);
  EXPECT_EQ(1, cb);
  // A single vertex is enough for a point set, where a strip needs three.
  EXPECT_EQ(1, points->addPrimitive(v, 1, nullptr, 0, red, 1, nullptr, 0, 0));
  EXPECT_EQ(1, points->isOfType(JtkPOINTSET));
  EXPECT_EQ(1, points->isOfType(JtkSHAPE));
}

TEST_F(JtkSceneTest, OneNormalPerPrimitiveIsKeptOnceAndGivenToEveryVertex) {
  JtkPolygonSet* s = JtkEntityFactory::createPolygonSet(JtkPER_PRIMITIVE, JtkPER_PRIMITIVE, 0);
  const float v[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
  const float n[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0};
  const float red[3] = {1, 0, 0};
  ASSERT_EQ(1, s->addPrimitive(v, 3, up, 1, nullptr, 0, nullptr, 0));
  ASSERT_EQ(1, s->addPrimitive(v, 4, down, 1, red, 1, nullptr, 0));
  EXPECT_TRUE(s->normalsPerPrimitive());
  // Seven vertices so far but two normals, one for each primitive. Code that reads normals() has
  // to ask normalsPerPrimitive first to know how to index it.
  EXPECT_EQ(6u, s->normals().size());
  // The vertex number counts through the whole shape. Vertex 5 belongs to the second primitive,
  // which has vertices 3 to 6, and gets the one normal kept for it.
  EXPECT_EQ(-1.0f, s->normal(1, 5)[2]);
  EXPECT_EQ(0, s->primitiveColourCount(0));
  // The first primitive was given no colour. It is told apart by a count of 0 and a null pointer
  // and does not borrow the colour of the second.
  EXPECT_EQ(nullptr, s->primitiveColours(0));
  EXPECT_EQ(1, s->primitiveColourCount(1));
  // A primitive with a normal per vertex: from then on every vertex has its own.
  ASSERT_EQ(1, s->addPrimitive(v, 4, n, 4, nullptr, 0, nullptr, 0));
  EXPECT_FALSE(s->normalsPerPrimitive());
  // 3 + 4 + 4 vertices make 11 normals, 33 floats: the two normals kept once have been spread over
  // the vertices of their primitives.
  ASSERT_EQ(33u, s->normals().size());
  for (int vertex = 0; vertex < 11; ++vertex) {
    // Vertices 0 to 2 are the first primitive, 3 to 6 the second and 7 to 10 the third, whose own
    // normals are counted from its first vertex.
    const int prim = vertex < 3 ? 0 : vertex < 7 ? 1 : 2;
    const float* want = prim == 0 ? up : prim == 1 ? down : &n[3 * (vertex - 7)];
    for (int a = 0; a < 3; ++a) EXPECT_EQ(want[a], s->normal(prim, vertex)[a]) << vertex;
  }
  EXPECT_EQ(0, s->primitiveColourCount(2));
  // A primitive without normals: none are kept.
  ASSERT_EQ(1, s->addPrimitive(v, 3, nullptr, 0, nullptr, 0, nullptr, 0));
  EXPECT_FALSE(s->hasNormals());
  // Normals are all or nothing for a shape: one primitive without them removes those of the
  // earlier ones, and readers get null.
  EXPECT_EQ(nullptr, s->normal(0, 0));
}

TEST_F(JtkSceneTest, IndexedShapeHoldsItsVerticesOnce) {
  JtkPolygonSet* s = JtkEntityFactory::createPolygonSet(JtkPER_PRIMITIVE, 0, 0);
  const float v[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
  // The return value is the index of the vertex, to be used by the primitives below. The first
  // such call turns an empty shape into an indexed one.
  for (int p = 0; p < 4; ++p) ASSERT_EQ(p, s->addSharedVertex(&v[3 * p]));
  EXPECT_TRUE(s->isIndexed());
  const int first[3] = {0, 1, 2}, second[3] = {0, 2, 3}, quad[4] = {0, 1, 2, 3};
  ASSERT_EQ(1, s->addIndexedPrimitive(first, 3, up, 1, nullptr, 0));
  ASSERT_EQ(1, s->addIndexedPrimitive(second, 3, up, 1, nullptr, 0));
  ASSERT_EQ(1, s->addIndexedPrimitive(quad, 4, down, 1, nullptr, 0));
  // Refused: an index outside the shared vertices, too few vertices, a
  // primitive of its own vertices on an indexed shape.
  const int outside[3] = {0, 1, 4}, negative[3] = {-1, 1, 2};
  EXPECT_EQ(0, s->addIndexedPrimitive(outside, 3, up, 1, nullptr, 0));
  EXPECT_EQ(0, s->addIndexedPrimitive(negative, 3, up, 1, nullptr, 0));
  EXPECT_EQ(0, s->addIndexedPrimitive(first, 2, up, 1, nullptr, 0));
  EXPECT_EQ(0, s->addIndexedPrimitive(nullptr, 3, up, 1, nullptr, 0));
  EXPECT_EQ(0, s->addPrimitive(v, 3, up, 1, nullptr, 0, nullptr, 0));
  EXPECT_EQ(4, s->numSharedVertices());
  EXPECT_EQ(3, s->numPrimitives());
  // Counts the corners of the primitives, 3 + 3 + 4, not the 4 shared vertices.
  EXPECT_EQ(10, s->numVertices());
  EXPECT_EQ(3, s->primitiveStart(1));
  EXPECT_EQ(6, s->primitiveStart(2));
  // One past the last primitive is allowed and gives the total, so the size of primitive i is the
  // start of i + 1 less the start of i. Beyond that the answer is -1.
  EXPECT_EQ(10, s->primitiveStart(3));
  EXPECT_EQ(-1, s->primitiveStart(4));
  // The shared vertices written out corner by corner in primitive order, 30 floats for 10 corners,
  // as a shape without an index would hold them.
  const std::vector<float> laid = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0,
                                   0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  EXPECT_EQ(laid, s->positions());
  // Corner 9 is the last of the quad and leads to shared vertex 3, (0, 1, 0).
  EXPECT_EQ((std::vector<float>{0, 1, 0}), std::vector<float>(s->position(9), s->position(9) + 3));
  // The two triangles keep one copy of their normal; normals() shows one a primitive.
  EXPECT_EQ(s->normal(0, 0), s->normal(1, 3));
  EXPECT_EQ(-1.0f, s->normal(2, 6)[2]);
  EXPECT_EQ((std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, -1}), s->normals());
  // A primitive added later is seen by both laid-out copies.
  ASSERT_EQ(1, s->addIndexedPrimitive(first, 3, down, 1, nullptr, 0));
  // 10 + 3 corners make 39 floats, and the normals go from 3 to 4. Both lists had been read before
  // the primitive was added, so an older laid-out copy must not be handed out again.
  EXPECT_EQ(39u, s->positions().size());
  EXPECT_EQ(12u, s->normals().size());
  // A shape with primitives of its own vertices takes no shared vertex.
  JtkPolygonSet* plain = JtkEntityFactory::createPolygonSet(JtkPER_PRIMITIVE, 0, 0);
  ASSERT_EQ(1, plain->addPrimitive(v, 3, up, 1, nullptr, 0, nullptr, 0));
  // The two ways of filling a shape do not mix. A refused vertex gives -1, since 0 would be a
  // valid index.
  EXPECT_EQ(-1, plain->addSharedVertex(v));
  EXPECT_EQ(0, plain->addIndexedPrimitive(first, 3, up, 1, nullptr, 0));
  EXPECT_FALSE(plain->isIndexed());
}

TEST_F(JtkSceneTest, VertexPoolStrips) {
  JtkVertexPool* pool = JtkEntityFactory::createVertexPool(1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const float v[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const float n[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const float grey[3] = {0.5f, 0.5f, 0.5f};
  // The 0 is the index of the first vertex added, not a refusal. The second batch accordingly
  // starts at 4, and the batch with too few normals is refused with -1.
  EXPECT_EQ(0, pool->addVertices(v, 4, n, 4, grey, 1));
  EXPECT_EQ(4, pool->addVertices(v, 4, n, 4, nullptr, 0));
  EXPECT_EQ(-1, pool->addVertices(v, 4, n, 2, nullptr, 0));
  JtkTriStripSet* s = JtkEntityFactory::createTriStripSet(pool);
  // The vertices of the second batch. The pool holds 8, so valid indices run from 0 to 7 and 99
  // below is outside.
  const int idx[4] = {4, 5, 6, 7};
  EXPECT_EQ(1, s->addPrimitive(idx, 4));
  const int outside[3] = {0, 1, 99};
  EXPECT_EQ(0, s->addPrimitive(outside, 3));
  EXPECT_EQ(4, s->numVertices());
  // The strip was given indices alone; its normals come out of the pool, one for each of the 4
  // corners.
  EXPECT_EQ(12u, s->normals().size());
}

TEST_F(JtkSceneTest, TessellationGroupsApplyToTheirPart) {
  JtkPart* part = JtkEntityFactory::createPart("fsol2");
  JtkTriStripSet* s = JtkEntityFactory::createTriStripSet(1, 1, 1, 0);
  JtkTessGroup* g = JtkEntityFactory::createTessGroup();
  g->setShape(s);
  g->addPrimitive(0);
  // A primitive number below 0 is refused at once. The number 0 is taken although the shape has no
  // primitives yet.
  EXPECT_EQ(0, g->addPrimitive(-1));
  JtkTessAssociation* a = JtkEntityFactory::createTessAssociation();
  a->addGroup(g);
  // apply depends on the order of calls: the shapes of the groups have to be on the part first. A
  // failed apply can be tried again once the shape has been added.
  EXPECT_EQ(0, a->apply(part));  // shape not on the part yet
  part->addShape(s);
  EXPECT_EQ(1, a->apply(part));
}

TEST_F(JtkSceneTest, BrepCountsEntitiesByType) {
  JtkBrep* brep = JtkEntityFactory::createBrep(-1);
  JtkRegion* region = JtkEntityFactory::createRegion(-1);
  JtkShell* shell = JtkEntityFactory::createShell(-1);
  // One edge object used by both faces, as where two faces meet, while each face has a coedge of
  // its own on it. The last argument of setEdge differs between the two faces.
  JtkEdge* shared = JtkEntityFactory::createEdge(5);
  for (int f = 0; f < 2; ++f) {
    JtkFace* face = JtkEntityFactory::createFace(f);
    JtkLoop* loop = JtkEntityFactory::createLoop(-1);
    for (int c = 0; c < 3; ++c) {
      JtkCoedge* co = JtkEntityFactory::createCoedge(-1);
      // The first coedge of each loop takes the shared edge and the other two get new ones, with
      // ids 1 and 2 on the first face and 11 and 12 on the second.
      co->setEdge(c == 0 ? shared : JtkEntityFactory::createEdge(10 * f + c), f == 0 ? 1 : 0);
      loop->addCoedge(co);
    }
    face->addLoop(loop, 0);
    shell->addFace(face);
  }
  region->addShell(shell);
  brep->addRegion(region);
  brep->addWire(JtkEntityFactory::createWire(9));
  EXPECT_EQ(1, brep->numEntities(JtkREGION));
  EXPECT_EQ(1, brep->numEntities(JtkSHELL));
  EXPECT_EQ(2, brep->numEntities(JtkFACE));
  EXPECT_EQ(2, brep->numEntities(JtkLOOP));
  EXPECT_EQ(6, brep->numEntities(JtkCOEDGE));
  // Six coedges but five edges, 1 shared and 2 for each of the 2 faces: an edge reached twice is
  // counted once.
  EXPECT_EQ(5, brep->numEntities(JtkEDGE));
  EXPECT_EQ(1, brep->numEntities(JtkWIRE));
  EXPECT_EQ(0, brep->numEntities(JtkPOINTSET));

  // Degree 2 with 3 control points needs 3 + 2 + 1 = 6 knots, so the call with 5 is refused.
  JtkXYZCurve* curve = JtkEntityFactory::createXYZCurve(2, 3);
  const double knots[6] = {0, 0, 0, 1, 1, 1};
  const double pts[9] = {0, 0, 0, 1, 1, 0, 2, 0, 0};
  EXPECT_EQ(0, curve->setKnotVector(knots, 5));
  EXPECT_EQ(1, curve->setKnotVector(knots, 6));
  EXPECT_EQ(1, curve->setControlPoints(pts, 3, 3));
  // The curve was made for three points, and the full list has to come in one call: fewer are
  // refused.
  EXPECT_EQ(0, curve->setControlPoints(pts, 2, 3));
  JtkNURBSSurface* surface = JtkEntityFactory::createNURBSSurface(1, 1, 2, 2);
  const double k[4] = {0, 0, 1, 1};
  // Degree 1 with 2 points asks for 2 + 1 + 1 = 4 knots in each direction. One direction with 3 is
  // enough to refuse both.
  EXPECT_EQ(1, surface->setKnotVectors(k, 4, k, 4));
  EXPECT_EQ(0, surface->setKnotVectors(k, 3, k, 4));
}

// -------------------------------------------------------------------- PMI ---

TEST_F(JtkSceneTest, PmiEntitiesBelongToTheirPart) {
  JtkPart* part = JtkEntityFactory::createPart("annotated");
  JtkPMIEntity* note = JtkEntityFactory::createPMI(JtkPMI_NOTE, part);
  JtkPMIEntity* view = JtkEntityFactory::createPMI(JtkPMI_MODEL_VIEW, part);
  JtkPMIEntity* ordinate = JtkEntityFactory::createPMI(JtkPMI_ORDINATE, part);
  ASSERT_NE(nullptr, note);
  ASSERT_NE(nullptr, view);
  ASSERT_NE(nullptr, ordinate);
  EXPECT_NE(nullptr, dynamic_cast<JtkPMINote*>(note));
  EXPECT_NE(nullptr, dynamic_cast<JtkPMIModelView*>(view));
  EXPECT_EQ(JtkPMI_NOTE, note->getCadType());
  EXPECT_EQ(3, part->numEntities(JtkPMI_ENTITY));
  // Entities are listed in the order they were made, whatever their kind.
  EXPECT_EQ(view, part->getEntity(JtkPMI_ENTITY, 1));
  EXPECT_EQ(nullptr, part->getEntity(JtkPMI_ENTITY, 3));
  // An entity does not pass the check before it has been given an id; nothing else changes between
  // the two calls.
  EXPECT_EQ(0, note->validate());
  note->setId(4);
  EXPECT_EQ(1, note->validate());
  JtkPMINote* n = dynamic_cast<JtkPMINote*>(note);
  // Without a text to add, the note makes a new one and returns it. Adding that text again below
  // does not list it twice: the count stays 1.
  JtkPMIText* t = n->addText(nullptr);
  ASSERT_NE(nullptr, t);
  t->setName("note text", 0);
  EXPECT_EQ(0, t->addItem("line"));
  n->addText(t);
  EXPECT_EQ(1, n->numTexts());
  n->addAttrProperty("CAD_PMI_KIND", "note", 1);
  EXPECT_EQ(1, n->numProperties());

  JtkPMIReference first, second;
  first.setEntityId(4);
  // A reference can name its target in two ways, by id and type as here or by a link to a node as
  // in the second one.
  first.setEntityType(136);
  second.addLink()->setNode(part);
  EXPECT_EQ(1, part->addRelationship(10, first, second));
  JtkString path;
  // The path is built from the names of the linked nodes; with a single link it is the name of the
  // part. clear drops the links again.
  EXPECT_EQ(1, second.getPath(path));
  EXPECT_EQ(std::string("annotated"), path.str());
  second.clear();
  EXPECT_EQ(0, second.numLinks());
}

TEST_F(JtkSceneTest, ReferenceSets) {
  JtkReferenceSetManager* m = JtkEntityFactory::getReferenceSetManager();
  JtkAssembly* a = JtkEntityFactory::createAssembly("asm");
  JtkPart* p = JtkEntityFactory::createPart("p");
  JtkReferenceSet* set = m->createReferenceSet("SHOW_ALL", a);
  ASSERT_NE(nullptr, set);
  // Names of sets are unique in the manager. A name in use gives null and not the existing set,
  // unlike the layers and filters above.
  EXPECT_EQ(nullptr, m->createReferenceSet("SHOW_ALL", nullptr));
  EXPECT_EQ(1, set->addNode(p));
  // A node already in the set is refused, and the member count stays 1.
  EXPECT_EQ(0, set->addNode(p));
  EXPECT_EQ(1, set->numMembers());
  EXPECT_EQ(1, set->show(1));
  EXPECT_EQ(1, set->isShown());
}

}  // namespace
