// The toolkit layer's configuration reader: every exporter setting and its
// values reach the exporter, the application's own blocks and settings are
// passed over, and whatever cannot be used is a warning naming its line while
// the rest of the file still applies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/jtk/jtk_entity_factory.h"
#include "support/test_output_dir.h"

namespace {

// Every test follows one path: a text is written to a file and loaded into a JtkConfig from the
// factory, then the result, the warnings and the accepted options are checked. Most tests go on to
// apply the configuration to a new exporter and read its settings back. SetUp runs the factory's
// init before anything is created and TearDown runs fini, so the plain pointers the helpers return
// are used only within the test that asked for them.
class JtkConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JtkEntityFactory::init(0, 0, nullptr);
    dir_ = std::string(KW_TEST_OUTPUT_DIR) + "/jtk_config";
    // The result is not checked because the directory is usually there already from an earlier
    // test. Only the last level is made, so KW_TEST_OUTPUT_DIR itself must exist.
    mkdir(dir_.c_str(), 0777);
  }
  void TearDown() override { JtkEntityFactory::fini(); }

  // A configuration of text, loaded; the result of the load in *loaded.
  JtkConfig* load(const std::string& text, int* loaded = nullptr) {
    // The file is named after the running test, so tests do not overwrite each other's files; the
    // cases of one table reuse a single file, which each write truncates. The stream lives in its
    // own braces below so that it is flushed and closed before the load reads the file.
    const std::string path = dir_ + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".config";
    { std::ofstream(path) << text; }
    JtkConfig* config = JtkEntityFactory::createConfig();
    // Both names are registered before the load, since the warnings come out of reading the file.
    // A block that is not registered, such as Extras in a later test, is reported as unknown.
    config->passOverBlock("GeneralOptions");
    config->passOverSetting("OutputDirectory");
    const int result = config->load(JtkString(path));
    if (loaded) *loaded = result;
    return config;
  }
  // A new exporter with the configuration applied.
  JtkCADExporter* exporterOf(const JtkConfig* config) {
    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns a pointer.
    EXPECT_EQ(1, config->apply(exporter));
    return exporter;
  }
  static int setting(const JtkCADExporter* exporter, int group) {
    // Starts at a number that no expected setting has, so a getSetting that fails without writing
    // it cannot pass for a real answer.
    int value = -1;
    EXPECT_EQ(1, exporter->getSetting(group, value));
    return value;
  }

  std::string dir_;
};

// The warnings as "line: text" lines.
std::string warningsOf(const JtkConfig* config) {
  // Joining everything into one string lets a single comparison check the number, order, line and
  // wording of the warnings; an empty string means there were none.
  std::string text;
  for (const JtkConfig::Warning& w : config->warnings()) text += std::to_string(w.line) + ": " + w.text + "\n";
  return text;
}

TEST_F(JtkConfigTest, EverySettingAndValueReachesTheExporter) {
  struct Case {
    const char* line;
    int group;
    int value;   // the setting afterwards
    // Differs from value in every row, so the check passes only if apply really changes the
    // setting, even where the row asks for false or MONOLITHIC.
    int before;  // selected before the configuration is applied
  };
  // Values appear both quoted and bare, since both forms must read alike. The version codes run on
  // without a gap: 9.0 is 13, so 9.5 is 13 + 5 = 18, and 10.0 is 19, so 10.9 is 19 + 9 = 28.
  const Case cases[] = {
      {"structureOption = \"PER_PART\"", JtkSTRUCTURE, JtkPER_PART, JtkMONOLITHIC},
      {"structureOption = FULL_SHATTER", JtkSTRUCTURE, JtkFULL_SHATTER, JtkMONOLITHIC},
      {"structureOption = \"PER_NODE\"", JtkSTRUCTURE, JtkPER_NODE, JtkMONOLITHIC},
      {"structureOption = \"CUSTOM\"", JtkSTRUCTURE, JtkCUSTOM, JtkMONOLITHIC},
      {"structureOption = \"MONOLITHIC\"", JtkSTRUCTURE, JtkMONOLITHIC, JtkPER_PART},
      {"writeWhichFiles = \"ASSEMBLY_ONLY\"", JtkWHAT_TO_WRITE, 1, 3},
      {"writeWhichFiles = \"PARTS_ONLY\"", JtkWHAT_TO_WRITE, 2, 3},
      {"writeWhichFiles = \"ALL\"", JtkWHAT_TO_WRITE, 3, 1},
      {"singlePartsNoAssem = true", JtkSINGLE_PART, 41, 40},
      {"singlePartsNoAssem = false", JtkSINGLE_PART, 40, 41},
      {"autoNameSanitize = true", JtkNAME_SANITIZE, 45, 44},
      {"autoNameSanitize = false", JtkNAME_SANITIZE, 44, 45},
      {"jtFileVersion = \"8.1\"", JtkJT_VERSION, 12, 13},
      {"jtFileVersion = \"9.0\"", JtkJT_VERSION, 13, 12},
      {"jtFileVersion = 9.5", JtkJT_VERSION, 18, 12},
      {"jtFileVersion = \"10.0\"", JtkJT_VERSION, 19, 12},
      {"jtFileVersion = \"10.9\"", JtkJT_VERSION, 28, 12},
      // Names and values are matched ignoring case.
      {"STRUCTUREOPTION = per_part", JtkSTRUCTURE, JtkPER_PART, JtkMONOLITHIC},
      {"autonamesanitize = TRUE", JtkNAME_SANITIZE, 45, 44},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int loaded = 0;
    JtkConfig* config = load(std::string("EAITranslator {\n    ") + c.line + "\n}\n", &loaded);
    ASSERT_EQ(1, loaded);
    EXPECT_EQ("", warningsOf(config));
    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    // The option code is given without its group, so the code alone must tell which setting it
    // belongs to.
    ASSERT_EQ(1, exporter->selectOption(c.before));
    EXPECT_EQ(1, config->apply(exporter));
    EXPECT_EQ(c.value, setting(exporter, c.group));
  }
}

TEST_F(JtkConfigTest, FormOfTheFile) {
  // Comments, blank lines, the brace on a line of its own, a lone "{" inside
  // the block, quotes, the application's block and setting.
  JtkConfig* config = load(
      "# JT settings\n"
      "\n"
      "EAITranslator\n"
      "{\n"
      "    # structure of the output\n"
      "    structureOption   =   \"FULL_SHATTER\"\n"
      "    OutputDirectory = /somewhere/else\n"
      "    {\n"
      "    autoNameSanitize = true\n"
      "}\n"
      "GeneralOptions {\n"
      "    anything = goes here\n"
      "    this is not for the exporter\n"
      "}\n");
  // The lone "{" must not open a nested level. If it did, the first "}" would close only that
  // level and GeneralOptions would be read as lines of the EAITranslator block, each giving a
  // warning.
  EXPECT_EQ("", warningsOf(config));
  // The comparison includes order: the codes stand as their settings do in the file, and the
  // passed-over OutputDirectory adds none.
  EXPECT_EQ((std::vector<int>{JtkFULL_SHATTER, 45}), config->options());
  JtkCADExporter* exporter = exporterOf(config);
  EXPECT_EQ(JtkFULL_SHATTER, setting(exporter, JtkSTRUCTURE));
  EXPECT_EQ(45, setting(exporter, JtkNAME_SANITIZE));
}

TEST_F(JtkConfigTest, WhatCannotBeUsedIsAWarningNamingItsLineAndTheRestApplies) {
  struct Case {
    const char* what;
    const char* text;
    const char* warnings;
    // Holds only codes the file supplied. A refused value adds nothing, not even the code of the
    // default that stays: of the three settings under "value of the wrong kind", only PARTS_ONLY
    // leaves its code, 2.
    std::vector<int> codes;   // what is applied
  };
  const std::vector<Case> cases = {
      {"unknown block",
       "Extras {\n  structureOption = FULL_SHATTER\n}\nEAITranslator {\n  structureOption = PER_PART\n}\n",
       "1: unknown block \"Extras\"; its settings are ignored\n", {JtkPER_PART}},
      {"unknown setting",
       "EAITranslator {\n  chordalTolerance = 0.1\n  structureOption = PER_PART\n}\n",
       "2: unknown setting \"chordalTolerance\" in block EAITranslator; ignored\n", {JtkPER_PART}},
      {"value of the wrong kind",
       "EAITranslator {\n  singlePartsNoAssem = 1\n  structureOption = SIDEWAYS\n  writeWhichFiles = PARTS_ONLY\n}\n",
       "2: singlePartsNoAssem = \"1\" is not one of false, true; the default false stays\n"
       "3: structureOption = \"SIDEWAYS\" is not one of MONOLITHIC, PER_PART, PER_NODE, FULL_SHATTER, CUSTOM; "
       "the default MONOLITHIC stays\n",
       {2}},
      {"version out of range",
       "EAITranslator {\n  jtFileVersion = 11.0\n}\n",
       "2: jtFileVersion = \"11.0\" is not one of 8.1, 9.0, 9.1, 9.2, 9.3, 9.4, 9.5, 10.0, 10.1, 10.2, 10.3, 10.4, "
       "10.5, 10.6, 10.7, 10.8, 10.9; the default 8.1 stays\n",
       {}},
      {"empty value",
       "EAITranslator {\n  structureOption =\n}\n",
       "2: structureOption = \"\" is not one of MONOLITHIC, PER_PART, PER_NODE, FULL_SHATTER, CUSTOM; "
       "the default MONOLITHIC stays\n",
       {}},
      {"unterminated block",
       "\nEAITranslator {\n  structureOption = PER_PART\n  autoNameSanitize = true\n",
       "2: block EAITranslator has no closing \"}\"; the settings up to the end of the file are used\n",
       {JtkPER_PART, 45}},
      {"unterminated unknown block",
       "EAITranslator {\n  structureOption = PER_PART\n}\nExtras {\n  a = b\n",
       "4: unknown block \"Extras\"; its settings are ignored\n"
       "4: block Extras has no closing \"}\"; it runs to the end of the file\n",
       {JtkPER_PART}},
      {"setting given twice",
       "EAITranslator {\n  structureOption = PER_PART\n  structureOption = FULL_SHATTER\n}\n",
       "3: structureOption is set again; the value of line 2 stays\n", {JtkPER_PART}},
      {"line that is no setting",
       "EAITranslator {\n  structure per part\n  = PER_PART\n  autoNameSanitize = true\n}\n",
       "2: \"structure per part\" is not a setting (name = value); ignored\n"
       "3: \"= PER_PART\" is not a setting (name = value); ignored\n",
       {45}},
      {"lines outside every block",
       "structureOption = PER_PART\n}\nEAITranslator {\n}\n",
       "1: \"structureOption = PER_PART\" stands outside every block; ignored\n"
       "2: \"}\" stands outside every block; ignored\n",
       {}},
      {"the old form of the file",
       "option = 4\n",
       "1: \"option = 4\" stands outside every block; ignored\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int loaded = 0;
    JtkConfig* config = load(c.text, &loaded);
    // Warnings do not make a load fail; the result is 1 even when nothing in the file could be
    // used.
    EXPECT_EQ(1, loaded);
    EXPECT_EQ(c.warnings, warningsOf(config));
    EXPECT_EQ(c.codes, config->options());
  }
}

TEST_F(JtkConfigTest, UnreadableFileIsNotLoadedAndKeepsNothing) {
  // A good load comes first so that there is an option to lose; otherwise the emptiness check
  // after the failed load would prove nothing.
  JtkConfig* config = load("EAITranslator {\n  structureOption = PER_PART\n}\n");
  ASSERT_EQ(1u, config->options().size());
  EXPECT_EQ(0, config->load(JtkString(dir_ + "/missing.config")));
  EXPECT_NE(std::string::npos, config->lastError().str().find("missing.config"));
  EXPECT_TRUE(config->options().empty());
  // A directory exists and on some platforms can even be opened for reading, so it needs an error
  // of its own, apart from the one for a missing file.
  EXPECT_EQ(0, config->load(JtkString(dir_)));
  EXPECT_NE(std::string::npos, config->lastError().str().find("is a directory"));
  EXPECT_EQ(0, config->load(JtkString("")));
  // After failed loads the configuration can still be applied: apply returns 1 and the exporter
  // keeps its default structure.
  JtkCADExporter* exporter = exporterOf(config);
  EXPECT_EQ(JtkMONOLITHIC, setting(exporter, JtkSTRUCTURE));
}

}  // namespace

namespace {

// The two numbers of the kernel bodies' tessellation: read in their range,
// a value outside it or no number a warning with the kernel's own choice
// kept; given to the exporter only when read.
TEST_F(JtkConfigTest, TessellationNumbersReachTheExporter) {
  struct Case {
    const char* lines;
    // These are compared with what the configuration reports after the load. Zero stands for
    // "nothing accepted", which is unambiguous because 0 itself is outside both ranges; the
    // exporter then keeps the number it had.
    double chordal, angle;  // what the exporter holds afterwards
    const char* warnings;
  };
  // The upper limits 1 and pi/2 are accepted while 0 is refused. A number must fill the whole
  // value, so "0.001mm" is not read as 0.001, and "nan" is refused although common number parsers
  // take it.
  const Case cases[] = {
      {"chordalDeviation = 0.0002\nangularTolerance = \"0.2\"\n", 0.0002, 0.2, ""},
      {"CHORDALDEVIATION = 1\n", 1.0, 0.0, ""},
      {"angularTolerance = 1.5707963267948966\n", 0.0, 1.5707963267948966, ""},
      {"chordalDeviation = 0\n", 0.0, 0.0,
       "3: chordalDeviation = \"0\" is not a length in metres above 0 and at most 1; the kernel's own choice stays\n"},
      {"chordalDeviation = -1e-3\nangularTolerance = 2\n", 0.0, 0.0,
       "3: chordalDeviation = \"-1e-3\" is not a length in metres above 0 and at most 1; the kernel's own choice stays\n"
       "4: angularTolerance = \"2\" is not an angle in radians above 0 and at most pi/2; the kernel's own choice stays\n"},
      {"chordalDeviation = 0.001mm\nangularTolerance = nan\n", 0.0, 0.0,
       "3: chordalDeviation = \"0.001mm\" is not a length in metres above 0 and at most 1; the kernel's own choice "
       "stays\n"
       "4: angularTolerance = \"nan\" is not an angle in radians above 0 and at most pi/2; the kernel's own choice "
       "stays\n"},
      {"chordalDeviation = 0.01\nchordalDeviation = 0.02\n", 0.01, 0.0,
       "4: chordalDeviation is set again; the value of line 3 stays\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    int loaded = 0;
    JtkConfig* config = load(std::string("# tessellation\nEAITranslator {\n") + c.lines + "}\n", &loaded);
    ASSERT_EQ(1, loaded);
    EXPECT_EQ(c.warnings, warningsOf(config));
    EXPECT_DOUBLE_EQ(c.chordal, config->chordalDeviation());
    EXPECT_DOUBLE_EQ(c.angle, config->angularTolerance());
    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    // 0.5 appears in no row, so a number that was kept can be told from one that was applied.
    exporter->setBodyTessellation(0.5, 0.5);  // kept where the file gives nothing
    ASSERT_EQ(1, config->apply(exporter));
    double chordal = -1, angle = -1;
    exporter->getBodyTessellation(chordal, angle);
    // The two numbers are applied independently: with only chordalDeviation = 1 in the file, the
    // exporter must hold 1 for the chord and still 0.5 for the angle.
    EXPECT_DOUBLE_EQ(c.chordal > 0 ? c.chordal : 0.5, chordal);
    EXPECT_DOUBLE_EQ(c.angle > 0 ? c.angle : 0.5, angle);
  }
}

}  // namespace
