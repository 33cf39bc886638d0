// Byte-level checks of what the JT writer produces: header, TOC and segment
// framing read straight from the bytes, identical output from run to run,
// and the faults of exports that cannot be done.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"
#include "support/test_output_dir.h"

namespace {

// Creates every prefix of the path in turn, since mkdir makes only one level: "a/b" gives "a" when
// the slash is reached and "a/b" at the end. The loop therefore runs one step past the last
// character. The empty prefix before a leading slash is skipped, and mkdir's result is ignored so
// that existing directories pass.
std::string makeDir(const std::string& dir) {
  std::string partial;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if ((i == dir.size() || dir[i] == '/') && !partial.empty()) mkdir(partial.c_str(), 0777);
    if (i < dir.size()) partial += dir[i];
  }
  return dir;
}

// Must be called from a running test, because current_test_info() is null outside one. The suffix
// keeps several exports of one test apart. Nothing here empties a directory that already exists.
std::string testDir(const std::string& suffix = "") {
  return makeDir(std::string(KW_TEST_OUTPUT_DIR) + "/jtk/" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix);
}

// A file that cannot be opened gives an empty vector and no error, so callers check the size
// before they compare contents.
std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Starts at the highest byte and shifts down to the lowest, so 69 00 00 00 (hex) gives 105. The
// at() call throws past the end of the data, which fails the test instead of reading outside the
// buffer.
int32_t le32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<size_t>(i));
  return static_cast<int32_t>(v);
}

// Names come in readdir order, which is unspecified, so sort them before comparing more than one.
// A directory that cannot be opened looks the same as an empty one.
std::vector<std::string> dirEntries(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
    closedir(d);
  }
  return out;
}

// A small scene: an assembly, a part with a strip set and properties, an
// instance of it, a material.
JtkAssembly* sampleScene(const char* name) {
  // The framing test expects exactly three TOC entries for this scene, and the damage test takes
  // the second for the shape. Changing the content here can mean changing both.
  JtkAssembly* root = JtkEntityFactory::createAssembly(name);
  root->setUnits(JtkMILLIMETERS);
  JtkPart* part = JtkEntityFactory::createPart("plate");
  JtkTriStripSet* s = JtkEntityFactory::createTriStripSet(JtkPER_VERTEX, 0, 0);
  const float v[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const float n[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  // Counts are in points, not floats: 12 floats make 4 vertices, with one normal for each.
  s->addPrimitive(v, 4, n, 4, nullptr, 0, nullptr, 0, 0);
  part->addShape(s);
  part->attachProperty(JtkEntityFactory::createProperty("Source Model Name", "plate.model", 1, 1));
  JtkMaterial* m = JtkEntityFactory::createMaterial(1);
  const float blue[4] = {0, 0, 1, 1};
  m->setDiffuseColor(blue, 0, 0);
  part->attachMaterial(m);
  // Identity rotation with the translation 7, 8, 9 in elements 12 to 14.
  float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
  JtkInstance* inst = JtkEntityFactory::createInstance(part);
  inst->setTransform(JtkEntityFactory::createTransform(t));
  root->addChild(part);
  // The instance refers to the part that is already a child, and the shape is still expected only
  // once in the file.
  root->addChild(inst);
  return root;
}

class JtFramingTest : public ::testing::Test {
 protected:
  // Runs before each test, so entities have to be created inside the test body, between init and
  // fini.
  void SetUp() override { JtkEntityFactory::init(1, 0, nullptr); }
  void TearDown() override { JtkEntityFactory::fini(); }
};

TEST_F(JtFramingTest, HeaderTocAndSegmentsAtTheirOffsets) {
  std::string dir = testDir();
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  ex->setOutputPath(JtkString(dir));
  ASSERT_EQ(1, ex->exportJt(sampleScene("framing")));
  std::vector<uint8_t> b = fileBytes(dir + "/framing.jt");
  // Header and TOC end at 105 + 4 + 3 * 28 = 193, so this bound keeps the unchecked memcmp and
  // index reads of the header inside the buffer.
  ASSERT_GT(b.size(), 200u);

  // Header: 80-byte version text, byte order, reserved, TOC offset, LSG GUID.
  EXPECT_EQ(0, std::memcmp(b.data(), "Version 8.1 JT", 14));
  // 14 characters of text, 61 blanks and the 5 closing bytes make up the 80.
  for (size_t i = 14; i < 75; ++i) EXPECT_EQ(' ', b[i]) << i;
  const uint8_t tail[5] = {0x20, 0x0A, 0x0D, 0x0A, 0x20};
  EXPECT_EQ(0, std::memcmp(b.data() + 75, tail, 5));
  EXPECT_EQ(0, b[80]);
  EXPECT_EQ(0, le32(b, 81));
  // The offset field at 85 takes 4 bytes and the GUID at 89 takes 16, so the TOC starts directly
  // behind the header at 105.
  EXPECT_EQ(105, le32(b, 85));

  // TOC: LSG, one shape LOD, one meta data segment.
  int32_t count = le32(b, 105);
  // Has to stop the test on a mismatch, because the loop indexes expectedTypes with count.
  ASSERT_EQ(3, count);
  int32_t expectedOffset = 105 + 4 + 28 * count;
  const int expectedTypes[3] = {1, 7, 4};
  for (int i = 0; i < count; ++i) {
    // An entry is 28 bytes: GUID (16), offset, length and attributes (4 each). The entries begin
    // after the 4-byte count at 105.
    size_t e = 109 + 28 * static_cast<size_t>(i);
    int32_t offset = le32(b, e + 16), length = le32(b, e + 20);
    uint32_t attributes = static_cast<uint32_t>(le32(b, e + 24));
    // The type sits in the top byte of the attributes, so type 7 is stored as 0x07000000 and the
    // lower 24 bits stay zero.
    EXPECT_EQ(expectedTypes[i], static_cast<int>(attributes >> 24)) << i;
    EXPECT_EQ(0u, attributes & 0x00FFFFFFu);
    // Segments follow one another without gaps, the first right after the TOC.
    EXPECT_EQ(expectedOffset, offset) << i;
    // Segment header: the same GUID, type and length.
    ASSERT_LE(static_cast<size_t>(offset) + static_cast<size_t>(length), b.size());
    EXPECT_EQ(0, std::memcmp(b.data() + e, b.data() + offset, 16)) << i;
    EXPECT_EQ(expectedTypes[i], le32(b, static_cast<size_t>(offset) + 16));
    EXPECT_EQ(length, le32(b, static_cast<size_t>(offset) + 20));
    // Shape segments carry no compression header; their element data follows the 24-byte segment
    // header directly.
    if (expectedTypes[i] != 7) {
      // Compression header: flag 2, length with the algorithm byte, zlib.
      EXPECT_EQ(2, le32(b, static_cast<size_t>(offset) + 24));
      // The segment length covers the 24-byte header and the two 4-byte fields before the
      // algorithm byte. A segment of 100 bytes thus stores 68 here: 1 for the algorithm byte and
      // 67 for the data.
      EXPECT_EQ(length - 24 - 8, le32(b, static_cast<size_t>(offset) + 28));
      EXPECT_EQ(2, b[static_cast<size_t>(offset) + 32]);
    }
    if (i == 0) {
      EXPECT_EQ(0, std::memcmp(b.data() + 89, b.data() + offset, 16)) << "header names the LSG";
    }
    expectedOffset = offset + length;
  }
  // The last segment ends the file, with no bytes after it.
  EXPECT_EQ(static_cast<size_t>(expectedOffset), b.size());

  jtread::File f;
  // The reader returns an empty string on success and a message otherwise.
  ASSERT_EQ("", jtread::readBytes(b, f));
  EXPECT_EQ(1, f.propertyTableVersion);
  // Segment GUIDs are distinct and none is the end marker.
  EXPECT_NE(f.toc[0].id, f.toc[1].id);
  EXPECT_NE(f.toc[1].id, f.toc[2].id);
  for (const auto& t : f.toc) EXPECT_FALSE(t.id.isEnd());
  // Every string atom carries the common state flags.
  for (const auto& a : f.atoms)
    if (a.kind == jtread::Kind::StringProp) {
      EXPECT_EQ(0x40000000u, a.stateFlags);
    }
}

TEST_F(JtFramingTest, SameSceneGivesIdenticalBytes) {
  std::string dir1 = testDir("_first"), dir2 = testDir("_second");
  // Each pass builds a new exporter and a new scene in the same process, so GUIDs drawn at random
  // or from a running counter would show up as a difference.
  for (const std::string& dir : {dir1, dir2}) {
    JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
    ex->setOutputPath(JtkString(dir));
    ASSERT_EQ(1, ex->exportJt(sampleScene("same")));
  }
  std::vector<uint8_t> a = fileBytes(dir1 + "/same.jt"), b = fileBytes(dir2 + "/same.jt");
  // Two missing files would compare equal as empty vectors.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  // A second export over the first gives the same bytes too.
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  ex->setOutputPath(JtkString(dir1));
  ASSERT_EQ(1, ex->exportJt(sampleScene("same")));
  EXPECT_EQ(a, fileBytes(dir1 + "/same.jt"));
  EXPECT_EQ(1u, dirEntries(dir1).size()) << "no temporary file left behind";
}

TEST_F(JtFramingTest, NullNodeIsAFaultAndAFailure) {
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  ex->setOutputPath(JtkString(testDir()));
  JtkEntityList* faults = nullptr;
  // The list pointer is passed by reference: it starts out null and the export sets it.
  EXPECT_EQ(0, ex->exportJt(nullptr, faults));
  ASSERT_NE(nullptr, faults);
  ASSERT_EQ(1, faults->numEntities());
  JtkFault* f = dynamic_cast<JtkFault*>(faults->getEntity(0));
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(JtkFAULT_NOTHING_TO_EXPORT, f->getCode());
  EXPECT_EQ(JtkFAULT_ERROR, f->getSeverity());
  ASSERT_NE(nullptr, f->getMessage());
  EXPECT_FALSE(f->getMessage()->isEmpty());
}

TEST_F(JtFramingTest, PartsOnlyWithoutPartsIsNothingToExport) {
  std::string dir = testDir();
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  ex->setOutputPath(JtkString(dir));
  ex->selectOption(2);
  JtkEntityList* faults = nullptr;
  // The assembly has no children, so with this option there is no part to write, and the directory
  // has to stay empty.
  EXPECT_EQ(0, ex->exportJt(JtkEntityFactory::createAssembly("no_parts"), faults));
  ASSERT_EQ(1, faults->numEntities());
  EXPECT_EQ(JtkFAULT_NOTHING_TO_EXPORT, dynamic_cast<JtkFault*>(faults->getEntity(0))->getCode());
  EXPECT_TRUE(dirEntries(dir).empty());
}

TEST_F(JtFramingTest, UnwritablePathIsAFaultAndLeavesNoFile) {
  std::string dir = testDir();
  // A plain file in the middle of the path blocks directory creation whatever rights the user
  // running the test has.
  std::string blocker = dir + "/blocker";
  { std::ofstream(blocker) << "a file where a directory is needed"; }
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  // Setting the path succeeds even though it cannot be created; the failure appears only on
  // export.
  ASSERT_NE(0, ex->setOutputPath(JtkString(blocker + "/sub")));
  JtkEntityList* faults = nullptr;
  EXPECT_EQ(0, ex->exportJt(sampleScene("blocked"), faults));
  ASSERT_NE(nullptr, faults);
  ASSERT_GE(faults->numEntities(), 1);
  // Other faults may come first, so the last one is taken as the cause of the failure.
  JtkFault* f = dynamic_cast<JtkFault*>(faults->getEntity(faults->numEntities() - 1));
  EXPECT_EQ(JtkFAULT_CANNOT_CREATE_FILE, f->getCode());
  EXPECT_EQ(JtkFAULT_ERROR, f->getSeverity());
  ASSERT_NE(nullptr, f->getContextString());
  EXPECT_NE(std::string::npos, f->getContextString()->str().find("blocked.jt"));
  EXPECT_EQ(std::vector<std::string>{"blocker"}, dirEntries(dir));
  EXPECT_TRUE(ex->writtenFiles().empty());
}

TEST_F(JtFramingTest, FailedPartFileRemovesTheFilesOfTheExport) {
  // Per part: the part's file name points below a plain file, so the part
  // file cannot be made; the assembly file written before it must not stay.
  std::string dir = testDir();
  { std::ofstream(dir + "/plainfile") << "x"; }
  JtkAssembly* root = JtkEntityFactory::createAssembly("partly");
  JtkPart* ok = JtkEntityFactory::createPart("fine");
  JtkPart* bad = JtkEntityFactory::createPart("bad");
  bad->setFilename(JtkString(dir + "/plainfile/bad.jt"));
  // The good part is added before the bad one, so a file already written for it would have to be
  // removed as well.
  root->addChild(ok);
  root->addChild(bad);
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  ex->setOutputPath(JtkString(dir));
  ex->selectOption(JtkPER_PART);
  JtkEntityList* faults = nullptr;
  EXPECT_EQ(0, ex->exportJt(root, faults));
  std::vector<std::string> top = dirEntries(dir);
  std::sort(top.begin(), top.end());
  // "partly" is the directory for the part files. The assembly's own partly.jt must be missing
  // from this list.
  EXPECT_EQ((std::vector<std::string>{"partly", "plainfile"}), top);
  // The part directory was made for the part files but holds no file.
  std::vector<std::string> sub = dirEntries(dir + "/partly");
  // An unopenable directory would also give an empty list, but the check above has shown that
  // "partly" exists.
  EXPECT_TRUE(sub.empty());
}

TEST_F(JtFramingTest, InstanceOfAnAncestorIsRefused) {
  // An assembly holding an instance of itself would never end; the export
  // fails with a fault instead of looping, also when it sits in a file of
  // its own below the top file.
  for (int structure : {JtkMONOLITHIC, JtkFULL_SHATTER}) {
    std::string dir = testDir(std::to_string(structure));
    JtkAssembly* root = JtkEntityFactory::createAssembly("loop_root");
    JtkAssembly* sub = JtkEntityFactory::createAssembly("loop_sub");
    root->addChild(sub);
    // addChild accepts the loop, so detecting it is left to the export.
    ASSERT_EQ(1, sub->addChild(JtkEntityFactory::createInstance(sub)));
    JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
    ex->setOutputPath(JtkString(dir));
    ex->selectOption(structure);
    JtkEntityList* faults = nullptr;
    EXPECT_EQ(0, ex->exportJt(root, faults)) << structure;
    ASSERT_GE(faults->numEntities(), 1);
    EXPECT_EQ(JtkFAULT_ERROR, dynamic_cast<JtkFault*>(faults->getEntity(faults->numEntities() - 1))->getSeverity());
    EXPECT_TRUE(dirEntries(dir).empty()) << structure;
  }
}

TEST_F(JtFramingTest, LaterVersionIsWrittenAs81WithAnInformationFault) {
  std::string dir = testDir();
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  ex->setOutputPath(JtkString(dir));
  int code = 0;
  ASSERT_EQ(1, ex->getSetting(JtkJT_VERSION, code));
  EXPECT_EQ(12, code);
  // One call serves different settings: the number alone decides that this changes the version,
  // while other tests pass it a structure.
  ASSERT_EQ(1, ex->selectOption(18));
  ex->getSetting(JtkJT_VERSION, code);
  EXPECT_EQ(18, code);
  JtkEntityList* faults = nullptr;
  ASSERT_EQ(1, ex->exportJt(sampleScene("version"), faults));
  ASSERT_EQ(1, faults->numEntities());
  JtkFault* f = dynamic_cast<JtkFault*>(faults->getEntity(0));
  EXPECT_EQ(JtkFAULT_VERSION_WRITTEN_AS_81, f->getCode());
  // The export returns 1 although the list holds a fault, so a caller has to look at the severity,
  // not at whether faults exist.
  EXPECT_EQ(JtkFAULT_INFO, f->getSeverity());
  EXPECT_NE(std::string::npos, f->getMessage()->str().find("9.5"));
  jtread::File file;
  EXPECT_EQ("", jtread::readFile(dir + "/version.jt", file));
}

TEST_F(JtFramingTest, CorruptedFilesAreRefusedByTheReader) {
  // The reader is strict: damage one field at a computed offset and it
  // reports the damage instead of reading on.
  std::string dir = testDir();
  JtkCADExporter* ex = JtkEntityFactory::createCADExporter();
  ex->setOutputPath(JtkString(dir));
  ASSERT_EQ(1, ex->exportJt(sampleScene("damaged")));
  const std::vector<uint8_t> good = fileBytes(dir + "/damaged.jt");
  jtread::File f;
  ASSERT_EQ("", jtread::readBytes(good, f));
  struct Damage {
    const char* what;
    size_t at;
    uint8_t value;
  };
  // The second TOC entry is the shape segment. It starts at 109 + 28 = 137, and its offset field
  // lies 16 bytes in, at 153.
  const size_t shapeOffset = static_cast<size_t>(le32(good, 109 + 28 + 16));
  // Each value must differ from the byte it replaces. Offset 108 is the top byte of the count, so
  // 3 becomes 0x40000003, and 109 + 27 is the type byte of the first entry, so 1 becomes 9. The
  // shape bytes are not fixed, so their replacements are computed from the good file.
  const std::vector<Damage> damages = {
      {"version text", 8, '9'},
      {"byte order", 80, 1},
      {"TOC offset", 86, 0x7F},
      {"TOC count", 108, 0x40},
      {"segment type in TOC", 109 + 27, 9},
      {"shape segment GUID", shapeOffset, static_cast<uint8_t>(good[shapeOffset] ^ 0xFF)},
      {"shape element length", shapeOffset + 24, static_cast<uint8_t>(good[shapeOffset + 24] + 1)},
  };
  for (const Damage& d : damages) {
    // A new copy for each case keeps the damages from adding up, so a refusal comes from one field
    // alone.
    std::vector<uint8_t> bad = good;
    bad[d.at] = d.value;
    jtread::File out;
    EXPECT_NE("", jtread::readBytes(bad, out)) << d.what;
  }
  // The header and TOC stay intact, but the last segment now runs past the end of the data.
  std::vector<uint8_t> cut(good.begin(), good.end() - 10);
  EXPECT_NE("", jtread::readBytes(cut, f)) << "truncated file";
}

}  // namespace
