// Eai_ConfigOptions: loading the blocks, converting blocks to arguments
// through the option table, the selection settings and the file report.
#include "frontend/config/config_options.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <cstring>
#include <string>
#include <vector>

#include "base/containers/text_string.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "config_test_support.h"
#include "frontend/config/config_file_location.h"
#include "frontend/config/config_option_table.h"
#include "frontend/config/config_selection.h"

using config_test::EnvGuard;
using config_test::lines_of;

namespace {

// Selection targets of the tests: tables and a record of the mask service calls.
int32_t test_entmask[KW_CONFIG_ENTITY_MASK_SIZE];
// One entry per layer, with the layer number as the index; a nonzero entry selects the layer.
// SetUp fills it with 1, so a test that expects a choice also shows that the other layers were
// cleared.
int32_t test_laymask[KW_CONFIG_LAYER_MASK_SIZE];
int32_t test_layer_filter_mode;
int32_t test_noshow;
std::vector<std::string> mask_calls;

// The recorders write into one vector, so a test can check the order between calls of different
// kinds, such as the default state before the single names.
void record_filter_name(const char* name) {
    mask_calls.push_back(std::string("filter ") + name);
}
void record_set_default(int32_t state) {
    mask_calls.push_back("set default " + std::to_string(state));
}
void record_set(char* name, int32_t state) {
    mask_calls.push_back(std::string("set ") + name + " " + std::to_string(state));
    name[0] = '#';  // the service may change the name in place
}
void record_tag_default(int32_t state) {
    mask_calls.push_back("tag default " + std::to_string(state));
}
void record_tag(char* name, int32_t state) {
    mask_calls.push_back(std::string("tag ") + name + " " + std::to_string(state));
}

// Loads a file into Eai_ConfigOptions and turns its blocks into program arguments. Selection
// settings such as layers and sets go another way: they write to the registered tables and call
// the recorders, and add no argument. The targets, the numeric locale, run_options and the message
// log belong to the whole process, so SetUp sets them and TearDown puts them back.
class ConfigOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_control_options(run_options);
        reset_message_log_state();
        dir_ = config_test::test_directory();
        temp_ = std::make_unique<EnvGuard>("KW_TEMP_DIR", dir_.c_str());
        for (int32_t& v : test_entmask) v = 1;
        for (int32_t& v : test_laymask) v = 1;
        test_layer_filter_mode = -1;
        test_noshow = 0;
        mask_calls.clear();
        // The initializer goes by position, so this order must follow the members of
        // ConfigSelectionTargets.
        ConfigSelectionTargets targets = {test_entmask,       test_laymask,       &test_layer_filter_mode,
                                          record_filter_name, &test_noshow,       record_set_default,
                                          record_set,         record_tag_default, record_tag};
        set_config_selection_targets(&targets);
        // Number texts are rewritten with the locale's decimal point, so expectations such as
        // "0.05" hold only under a locale that uses a point.
        std::setlocale(LC_NUMERIC, "C");
    }
    void TearDown() override {
        set_config_selection_targets(nullptr);
        set_progress_stream(nullptr);
        std::setlocale(LC_NUMERIC, "C");
        reset_run_control_options(run_options);
        reset_message_log_state();
    }
    std::string config(const std::string& text) {
        std::string path = dir_ + "/tess.config";
        config_test::write_file(path, text);
        return path;
    }

    std::string dir_;
    std::unique_ptr<EnvGuard> temp_;
};

// Runs one conversion from an empty merged list and gives what it appended.
std::vector<std::string> convert(Eai_ConfigOptions& options, const char* block,
                                 std::vector<const char*> argv) {
    // An empty list makes blockToArgs copy the run's own arguments in first. What it adds for the
    // block follows them, so the entries from argv.size() onward are the result of the conversion.
    int32_t merged_argc = 0;
    char** merged_argv = nullptr;
    int32_t added = options.blockToArgs(block, static_cast<int32_t>(argv.size()), argv.data(), &merged_argc,
                                        &merged_argv);
    std::vector<std::string> appended;
    EXPECT_GE(merged_argc, static_cast<int32_t>(argv.size()));
    for (size_t i = 0; i < argv.size() && i < static_cast<size_t>(merged_argc); ++i) {
        EXPECT_STREQ(merged_argv[i], argv[i]);
    }
    for (int32_t i = static_cast<int32_t>(argv.size()); i < merged_argc; ++i)
        appended.push_back(merged_argv[i]);
    // The return value counts the added entries only, not the whole list.
    EXPECT_EQ(added, static_cast<int32_t>(appended.size()));
    if (merged_argv) {
        // The list ends with a null entry beyond its count, as the argument array of main does.
        EXPECT_EQ(merged_argv[merged_argc], nullptr);
    }
    // The merged list is released through its own function, which also resets the pointer and the
    // count, so the pair can start a new list.
    free_config_args(&merged_argc, &merged_argv);
    EXPECT_EQ(merged_argv, nullptr);
    EXPECT_EQ(merged_argc, 0);
    return appended;
}

using Args = std::vector<std::string>;

// The JtOptions block mixes 8 settings that give arguments with 7 that give none, such as
// tolerances equal to the default, a choice in the wrong case and an empty author. It also writes
// decimals with a comma, which must come out as a point under the test's locale.
const char* const full_file =
    "EAITranslator {\n"
    "  OutputDirectory = /out/dir\n"
    "  writewhichfiles = ALL\n"
    "}\n"
    "Catia4Options {\n"
    "  ProcessModelNumber = 2\n"
    "  UseColourMethod = LAYER\n"
    "  FacetColour = TRUE\n"
    "  GroupPipes = groupPipelines\n"
    "}\n"
    "JtOptions {\n"
    "  BrepType = XTJT\n"
    "  AddSemanticPMI = false\n"
    "  JtBrepFixup = true\n"
    "  ExpandPart = false\n"
    "  FaceEdgeTol = 0,000006\n"
    "  SewParasolidBodiesTol = 0,05\n"
    "  AnnotationPlanesViewsetName = AnnotationPlanes\n"
    "  SavedViewsViewsetName = MyViews\n"
    "  OutputUnits = mm\n"
    "  IncrementalSewingNoOfIterations = 5\n"
    "  ShineSetting = 40\n"
    "  CollapseHierarchy = toPart\n"
    "  PmiGlyphs = 3D\n"
    "  ViewCalcs = on\n"
    "  PlmxmlAuthor = \"\"\n"
    "}\n"
    "GeneralOptions {\n"
    "  MassProperties = true\n"
    "  AdvancedOptions = \"word \\\"two words\\\" 3,5\"\n"
    "}\n";

TEST_F(ConfigOptionsTest, LoadsTheFourBlocks) {
    // The output directory is a global string on the heap. It is freed and cleared first so that
    // the non-null check below proves that this constructor set it.
    std::free(config_output_directory);
    config_output_directory = nullptr;
    std::string path = config(full_file);
    Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
    EXPECT_EQ(options.hasJtBlock(), 1);
    EXPECT_EQ(options.translatorBlockMap().getCount(), 2u);
    EXPECT_EQ(options.cadBlockMap().getCount(), 4u);
    // All 15 keys of the block are loaded, including those that later give no argument; the option
    // table is applied during conversion and not while loading.
    EXPECT_EQ(options.jtBlockMap().getCount(), 15u);
    EXPECT_EQ(options.generalBlockMap().getCount(), 2u);
    // The outer quotes are gone but the escaped inner ones are still in the map. They are resolved
    // during conversion, where they hold "two words" together as one argument.
    EXPECT_STREQ(options.generalBlockMap().getValue("advancedoptions"), "word \\\"two words\\\" 3,5");
    ASSERT_NE(config_output_directory, nullptr);
    EXPECT_STREQ(config_output_directory, "/out/dir");
    EXPECT_TRUE(lines_of(options).empty());
}

// Eight keys give twelve arguments. BrepType, AddSemanticPMI, JtBrepFixup and CollapseHierarchy
// add one each. The tolerance, the view name, the shine setting and the units add two, the last
// because the argument text "output_units mm" is split at the blank.
TEST_F(ConfigOptionsTest, JtBlockConversion) {
    std::string path = config(full_file);
    Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
    // Rows in table order; defaults, capitals and "_" add nothing; a list
    // value is case-sensitive (ViewCalcs on); an empty char value adds nothing.
    EXPECT_EQ(convert(options, "jtoptions", {"catia4jt", "a.model", "out"}),
              (Args{"extended_pmi_off", "jt_xt_brep", "collapse_hierarchy_toPart", "fixup", "output_units",
                    "mm", "saved_views_name", "MyViews", "pssew", "0.05", "shine_setting", "40"}));
    // Block names ignore case.
    EXPECT_EQ(convert(options, "JTOPTIONS", {"catia4jt"}).size(), 12u);
}

struct WinCase {
    const char* name;               // what the case shows
    std::vector<const char*> argv;  // run arguments
    Args appended;                  // what the JT block conversion appends
};

// An argument of the run blocks the whole table row it belongs to, not just an equal text. jt_brep
// is one choice of the BrepType row, so the file's jt_xt_brep is left out while the other rows
// still apply; no_fixup blocks fixup in the same way.
TEST_F(ConfigOptionsTest, CommandLineArgumentsWin) {
    std::string path = config(full_file);
    Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
    const WinCase cases[] = {
        {"list argument on the command line",
         {"catia4jt", "a.model", "jt_brep"},
         {"extended_pmi_off", "collapse_hierarchy_toPart", "fixup", "output_units", "mm", "saved_views_name",
          "MyViews", "pssew", "0.05", "shine_setting", "40"}},
        {"other argument of the list row",
         {"catia4jt", "a.model", "collapse_hierarchy_false"},
         {"extended_pmi_off", "jt_xt_brep", "fixup", "output_units", "mm", "saved_views_name", "MyViews",
          "pssew", "0.05", "shine_setting", "40"}},
        // Either argument of a bool row blocks it; keywords of value rows too.
        {"bool and value keywords",
         {"catia4jt", "no_fixup", "pssew", "0.1", "saved_views_name", "x", "extended_pmi_off"},
         {"jt_xt_brep", "collapse_hierarchy_toPart", "output_units", "mm", "shine_setting", "40"}},
        // Two-word argument texts never match: OutputUnits is appended anyway.
        {"two-word list arguments",
         {"catia4jt", "a.model", "output_units", "cm"},
         {"extended_pmi_off", "jt_xt_brep", "collapse_hierarchy_toPart", "fixup", "output_units", "mm",
          "saved_views_name", "MyViews", "pssew", "0.05", "shine_setting", "40"}},
    };
    for (const WinCase& c : cases) EXPECT_EQ(convert(options, "jtoptions", c.argv), c.appended) << c.name;
}

// The AdvancedOptions text is split into words: the escaped quotes keep "two words" as one
// argument, and the number 3,5 becomes 3.5. These words follow mprops from the table row.
TEST_F(ConfigOptionsTest, CadAndGeneralBlocks) {
    std::string path = config(full_file);
    Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
    EXPECT_EQ(convert(options, "catia4options", {"catia4jt", "a.model"}),
              (Args{"model", "2", "cvm", "layer"}));
    EXPECT_EQ(convert(options, "generaloptions", {"catia4jt", "a.model"}),
              (Args{"mprops", "word", "two words", "3.5"}));
    // A header the table does not have, or an unknown name, adds nothing.
    EXPECT_TRUE(convert(options, "foooptions", {"catia4jt"}).empty());
    EXPECT_TRUE(convert(options, "BorvaneOptions", {"catia4jt"}).empty());
}

// The three calls share one list, so their order decides what comes first. Four run arguments plus
// 2, 2 and 3 added make eleven. ReportFilename adds nothing because progress_file is already on
// the command line. The words of AdvancedOptions are not checked against the list, so model and
// shine_setting appear a second time, after the values from the earlier blocks.
TEST_F(ConfigOptionsTest, EarlierBlockWinsInOneMergedList) {
    std::string path = config(
        "EAITranslator {\n}\n"
        "Catia4Options {\n  ProcessModelNumber = 3\n}\n"
        "JtOptions {\n  ShineSetting = 10\n}\n"
        "GeneralOptions {\n  AdvancedOptions = \"model 9 shine_setting\"\n  ReportFilename = p.log\n}\n");
    Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
    const char* argv[] = {"catia4jt", "a.model", "progress_file", "cmd.log"};
    int32_t merged_argc = 0;
    char** merged_argv = nullptr;
    EXPECT_EQ(options.blockToArgs("catia4options", 4, argv, &merged_argc, &merged_argv), 2);
    EXPECT_EQ(options.blockToArgs("jtoptions", 4, argv, &merged_argc, &merged_argv), 2);
    EXPECT_EQ(options.blockToArgs("generaloptions", 4, argv, &merged_argc, &merged_argv), 3);
    std::vector<std::string> merged(merged_argv, merged_argv + merged_argc);
    EXPECT_EQ(merged, (Args{"catia4jt", "a.model", "progress_file", "cmd.log", "model", "3", "shine_setting",
                            "10", "model", "9", "shine_setting"}));
    free_config_args(&merged_argc, &merged_argv);
}

// Without a JtOptions block the settings of all kinds stand in the CAD block, so the conversion
// ignores the table's block headers. The name passed in then makes no difference either:
// "anything" gives the same arguments as "catia4options".
TEST_F(ConfigOptionsTest, WithoutJtBlockEveryRowOfTheTableApplies) {
    std::string path = config(
        "EAITranslator {\n}\n"
        "Catia4Options {\n"
        "  BrepType = XTJT\n"
        "  ReadFaceColours = false\n"
        "  MassProperties = true\n"
        "}\n");
    Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
    EXPECT_EQ(options.hasJtBlock(), 0);
    // ReadFaceColours has a row in two blocks: both apply, in table order.
    Args expected = {"jt_xt_brep", "no_face_colour", "disable_face_colours", "mprops"};
    EXPECT_EQ(convert(options, "catia4options", {"catia4jt", "a.model"}), expected);
    EXPECT_EQ(convert(options, "anything", {"catia4jt", "a.model"}), expected);
    EXPECT_TRUE(lines_of(options).empty());
}

// A value that cannot be used adds nothing and is a warning naming the file
// and the line, in every block; the usable values of the block still apply.
TEST_F(ConfigOptionsTest, UnusableValuesAreWarningsWithFileAndLine) {
    std::string path = config(
        "EAITranslator {\n}\n"
        "JtOptions {\n"
        "  StructureOutputType = XMLJT\n"
        "  ProduceTessellatedOutput = yes\n"
        "  IncrementalSewingNoOfIterations = many\n"
        "  SewParasolidBodiesTol = small\n"
        "  NameRootNode = true\n"
        "  ShineSetting = 40\n"
        "}\n"
        "GeneralOptions {\n"
        "}\n"
        "Catia4Options {\n"
        "  \n"
        "  ProcessModelNumber = two\n"
        "}\n");
    Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
    // The two good settings still give their arguments although four others in the same block were
    // refused.
    EXPECT_EQ(convert(options, "jtoptions", {"catia4jt", "a.model"}), (Args{"name_root_node", "shine_setting", "40"}));
    EXPECT_TRUE(convert(options, "catia4options", {"catia4jt", "a.model"}).empty());
    const std::string where = "WARNING : Configuration file " + path + " line ";
    EXPECT_EQ(lines_of(options),
              (Args{where + "6 : IncrementalSewingNoOfIterations = \"many\" is not a whole number; ignored \n",
                    where + "5 : ProduceTessellatedOutput = \"yes\" is not true or false; ignored \n",
                    where + "7 : SewParasolidBodiesTol = \"small\" is not a number; ignored \n",
                    where + "4 : StructureOutputType = \"XMLJT\" is not one of JT, PLMXML, PLMXMLJT, STEPBOM, "
                            "STEPBOM_E2; ignored \n",
                    where + "15 : ProcessModelNumber = \"two\" is not a whole number; ignored \n"}));
}

// Without a JtOptions block every row applies: a key with rows in two blocks
// of the table is said once, and not at all when a row of another kind uses
// the value (a mask row takes TRUE, a list row Fillets, where a bool row
// takes neither).
TEST_F(ConfigOptionsTest, UnusableValueOfAKeyOfTwoRowsIsSaidOnce) {
    std::string path = config(
        "EAITranslator {\n}\nCatia4Options {\n"
        "  ReadFaceColours = maybe\n"
        "  ProcessPoints = TRUE\n"
        "  ConvertSurfacesToNurbs = Fillets\n"
        "  ProcessSolids = perhaps\n"
        "}\n");
    Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
    // Fillets is refused by the bool row but taken by the list row, which gives convert_fillets.
    // ProcessPoints = TRUE is used by its mask row and adds no argument. Neither may cause a
    // warning.
    EXPECT_EQ(convert(options, "catia4options", {"catia4jt", "a.model"}), (Args{"convert_fillets"}));
    const std::string where = "WARNING : Configuration file " + path + " line ";
    // In the order of the option table's rows.
    EXPECT_EQ(lines_of(options), (Args{where + "7 : ProcessSolids = \"perhaps\" is not true or false; ignored \n",
                                       where + "4 : ReadFaceColours = \"maybe\" is not true or false; ignored \n"}));
}

// The table's default for the mapping file contains %KW_INST%. With KW_INST at /opt/kw it expands
// to the very text in this file, so the setting equals the default and adds nothing. Only the
// author differs from its default.
TEST_F(ConfigOptionsTest, CharDefaultsCompareWithReferencesExpanded) {
    EnvGuard inst("KW_INST", "/opt/kw");
    std::string path = config(
        "EAITranslator {\n}\n"
        "Catia4Options {\n"
        "  AnnotationPlanesViewsetName = AnnotationPlanes\n"
        "  PlmxmlPropertyMappingFile = /opt/kw\\data\\jt\\plmxml_property_mapping.txt\n"
        "  PlmxmlAuthor = me\n"
        "}\n");
    Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
    EXPECT_EQ(convert(options, "catia4options", {"catia4jt"}), (Args{"plmxml_author", "me"}));
}

TEST_F(ConfigOptionsTest, DecimalCommaFollowsTheLocale) {
    std::string path = config(
        "EAITranslator {\n}\n"
        "JtOptions {\n  FaceEdgeTol = 0.5\n  SewParasolidBodiesTol = 0,01\n}\n"
        "Catia4Options {\n}\nGeneralOptions {\n  AdvancedOptions = 1.5 a.b\n}\n");
    Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
    // Under a "." locale 0,01 is the default and adds nothing.
    EXPECT_EQ(convert(options, "jtoptions", {"catia4jt"}), (Args{"face_edge_tol", "0.5"}));
    // setlocale returns null when a locale isn't installed, so the second name is tried only if
    // the first failed. A call that succeeds has already switched the locale. If neither exists,
    // the rest of the test is skipped.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        GTEST_SKIP() << "no locale with a decimal comma";
    }
    // Under a decimal comma 0.5 is written as 0,5. The file's 0,01 no longer matches the default
    // written with a point, so it is appended here although it added nothing above.
    EXPECT_EQ(convert(options, "jtoptions", {"catia4jt"}), (Args{"face_edge_tol", "0,5", "pssew", "0,01"}));
    // Only words that are numbers are converted: 1.5 becomes 1,5 while a.b keeps its point.
    EXPECT_EQ(convert(options, "generaloptions", {"catia4jt"}), (Args{"1,5", "a.b"}));
}

// Only the first separator that differs from the locale's is replaced: "1,234,5" becomes
// "1.234,5". A locale point that is neither "." nor "," leaves the text alone.
TEST(ConfigDecimalSeparatorTest, FirstSeparatorOnly) {
    struct SeparatorCase {
        const char* text;      // number text
        char point;            // decimal point of the locale
        const char* expected;  // text afterwards
    };
    const SeparatorCase cases[] = {
        {"0,000006", '.', "0.000006"}, {"1,234,5", '.', "1.234,5"}, {"0.5", '.', "0.5"},  {"0.5", ',', "0,5"},
        {"1.2.3", ',', "1,2.3"},       {"0,5", ',', "0,5"},         {"0,5", '\'', "0,5"},
    };
    for (const SeparatorCase& c : cases) {
        // The conversion works in place, so the constant text is copied into a writable buffer,
        // with one extra character for the terminating zero.
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        convert_decimal_separator(text.data(), c.point);
        EXPECT_STREQ(text.data(), c.expected) << c.text << " " << c.point;
    }
}

TEST_F(ConfigOptionsTest, TraceLines) {
    std::string path = config(
        "EAITranslator {\n}\n"
        "JtOptions {\n  OutputUnits = cm\n  NameRootNode = true\n}\n");
    Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
    testing::internal::CaptureStdout();
    // print_args turns the trace on in any case. The ARG numbers are positions in the merged list:
    // with two run arguments at 0 and 1, the first added one is ARG 2. The two words of
    // "output_units cm" are traced on one line, as ARG 3 and 4.
    convert(options, "jtoptions", {"catia4jt", "print_args"});
    convert(options, "catia4options", {"catia4jt", "PRINT_ARGS"});
    convert(options, "solidworksoptions", {"catia4jt", "PRINT_ARGS"});
    convert(options, "nosuchoptions", {"catia4jt", "PRINT_ARGS"});
    convert(options, "generaloptions", {"PRINT_ARGS"});  // the program's own name does not count
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "JT Options Size 2\n"
              "Processing config option namerootnode type bool Value true\n"
              "Added ARG 2 : name_root_node :\n"
              "Processing config option outputunits type list Value cm\n"
              "Added ARG 3 : output_units :Added ARG 4 : cm :\n"
              "Read Leg Options Size 0\n"
              "Read Leg Options Size 0\n"
              "Read Leg Options Size 0\n"
              "CONFIG File block : nosuchoptions : NOT recognised \n");
}

// The translator block is looked for in the working copy, which ends at the first option block. A
// file that starts with Catia4Options therefore counts as having no EAITranslator, and its
// ProcessModelNumber is not converted either. Missing option blocks record nothing.
TEST_F(ConfigOptionsTest, MissingBlocksAreRecorded) {
    struct MissingCase {
        const char* name;                // what the file lacks
        const char* text;                // the file
        std::vector<std::string> lines;  // expected logger lines (%s the path)
        int32_t has_jt;                  // JtOptions block read
    };
    const MissingCase cases[] = {
        {"translator block after the option blocks",
         "# settings\nCatia4Options {\n  ProcessModelNumber = 2\n}\nEAITranslator {\n}\n",
         {"ERROR : Failed to find [EAITranslator] in : %s \n"},
         0},
        {"no translator block", "Other {\n}\n", {"ERROR : Failed to find [EAITranslator] in : %s \n"}, 0},
        // The option blocks are optional.
        {"no CAD block", "EAITranslator {\n}\nJtOptions {\n}\nGeneralOptions {\n}\n", {}, 1},
        {"no general block", "EAITranslator {\n}\nJtOptions {\n}\nCatia4Options {\n}\n", {}, 1},
        {"translator block alone", "EAITranslator {\n}\n", {}, 0},
        {"general block needs no JT block", "EAITranslator {\n}\nCatia4Options {\n}\n", {}, 0},
    };
    for (const MissingCase& c : cases) {
        std::string path = config(c.text);
        Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
        std::vector<std::string> expected;
        // Each expected line must contain "%s": without it, find gives npos and replace throws.
        for (std::string line : c.lines) expected.push_back(line.replace(line.find("%s"), 2, path));
        EXPECT_EQ(lines_of(options), expected) << c.name;
        EXPECT_EQ(options.hasJtBlock(), c.has_jt) << c.name;
        EXPECT_TRUE(convert(options, "catia4options", {"catia4jt", "a.model"}).empty()) << c.name;
    }
}

// Follows a whole run: find the file from the arguments, load it, then convert the CAD, JT and
// general blocks into one list. The result has 6 run arguments plus 4, 11 and 4 added, 25 in all.
// The JT block adds 11 instead of 12 because jt_brep on the command line blocks BrepType.
TEST_F(ConfigOptionsTest, LocatedAndLoadedAsARunDoes) {
    std::string path = config(full_file);
    const char* argv[] = {"catia4jt", "a.model", "out", "-config", path.c_str(), "jt_brep"};
    TextString found;
    Eai_ConfigFile locator(6, argv, KW_CONFIG_DEFAULT_NAME, found);
    ASSERT_STREQ(found.c_str(), path.c_str());
    Eai_ConfigOptions options(found.c_str(), KW_CAD_SYSTEM_CATIA4);
    EXPECT_EQ(options.isValid(), 1);
    EXPECT_STREQ(options.fileName(), path.c_str());
    ASSERT_NE(options.copyName(), nullptr);
    int32_t merged_argc = 0;
    char** merged_argv = nullptr;
    options.blockToArgs("catia4options", 6, argv, &merged_argc, &merged_argv);
    options.blockToArgs("jtoptions", 6, argv, &merged_argc, &merged_argv);
    options.blockToArgs("generaloptions", 6, argv, &merged_argc, &merged_argv);
    std::vector<std::string> merged(merged_argv, merged_argv + merged_argc);
    free_config_args(&merged_argc, &merged_argv);
    EXPECT_EQ(merged, (Args{"catia4jt",
                            "a.model",
                            "out",
                            "-config",
                            path,
                            "jt_brep",
                            "model",
                            "2",
                            "cvm",
                            "layer",
                            "extended_pmi_off",
                            "collapse_hierarchy_toPart",
                            "fixup",
                            "output_units",
                            "mm",
                            "saved_views_name",
                            "MyViews",
                            "pssew",
                            "0.05",
                            "shine_setting",
                            "40",
                            "mprops",
                            "word",
                            "two words",
                            "3.5"}));
}

// A null path is a run without a configuration: no message, and a conversion that only copies the
// run's arguments. assemblyOnly still succeeds and writes 0; the 7 put in beforehand shows that it
// really wrote. Missing list pointers give -1, which can't be mistaken for "nothing added".
TEST_F(ConfigOptionsTest, NoConfigurationConvertsNothing) {
    Eai_ConfigOptions options(nullptr, KW_CAD_SYSTEM_CATIA4);
    EXPECT_TRUE(lines_of(options).empty());
    EXPECT_EQ(convert(options, "catia4options", {"catia4jt", "a.model", "out"}), Args{});
    int32_t flag = 7;
    EXPECT_EQ(options.assemblyOnly(&flag), 1);
    EXPECT_EQ(flag, 0);
    // Null list pointers are refused.
    EXPECT_EQ(options.blockToArgs("catia4options", 0, nullptr, nullptr, nullptr), -1);
}

// Quotes around the value are ignored, even doubled ones, and so is case. The word must match as a
// whole, so ASSEMBLY_ONLY_X gives 0. The flag starts at -1 so that a call which left it alone
// would fail the test.
TEST_F(ConfigOptionsTest, AssemblyOnly) {
    const std::pair<const char*, int32_t> cases[] = {
        {"ASSEMBLY_ONLY", 1},         {"assembly_only", 1}, {"\"ASSEMBLY_ONLY\"", 1},
        {"\"\"Assembly_Only\"\"", 1}, {"ALL", 0},           {"ASSEMBLY_ONLY_X", 0},
    };
    for (const auto& c : cases) {
        std::string path = config(std::string("EAITranslator {\n  WriteWhichFiles = ") + c.first + "\n}\n");
        Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
        int32_t flag = -1;
        EXPECT_EQ(options.assemblyOnly(&flag), 1);
        EXPECT_EQ(flag, c.second) << c.first;
    }
}

TEST_F(ConfigOptionsTest, EntityTypeSettings) {
    struct MaskCase {
        const char* key;                               // lower-case key
        const char* value;                             // setting
        int32_t curve;                                 // entry 5 before
        int32_t surface;                               // entry 6 before
        std::vector<std::pair<int, int32_t>> entries;  // expected entries afterwards
    };
    // Entries 5 and 6 hold bits, so their values before the call matter. processsur false takes
    // entry 6 from 7 to 4, clearing the two low bits, and true sets them again, from 4 to 7.
    // processnrbs handles the remaining bit: false gives 7 to 3, true gives 1 to 5. The other
    // entries listed are plain switches. An unknown key leaves the entries alone and still returns
    // 1.
    const MaskCase cases[] = {
        {"processpoi", "FALSE", 7, 7, {{1, 0}}},
        {"processpoints", "TRUE", 7, 7, {{1, 1}}},
        {"processwireframe", "false", 7, 7, {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {28, 0}}},
        {"processwireframe", "true", 0, 7, {{2, 1}, {3, 1}, {4, 1}, {5, 7}, {28, 1}}},
        {"processsol", "true", 7, 7, {{9, 0}, {8, 1}, {11, 1}, {22, 1}}},
        {"processsolids", "false", 7, 7, {{9, 0}, {8, 0}, {11, 0}, {22, 0}}},
        {"processopensolids", "false", 7, 7, {{7, 0}, {27, 0}}},
        {"processski", "false", 7, 7, {{27, 0}, {7, 1}}},
        {"processfac", "false", 7, 7, {{7, 0}}},
        {"processpip", "false", 7, 7, {{19, 0}}},
        {"processgpr", "false", 7, 7, {{29, 0}}},
        {"processstr", "false", 7, 7, {{30, 0}}},
        {"processsur", "false", 7, 7, {{6, 4}}},
        {"processsur", "true", 7, 4, {{6, 7}}},
        {"processnrbs", "false", 7, 7, {{6, 3}}},
        {"processnrbs", "true", 7, 1, {{6, 5}}},
        {"processunknown", "false", 7, 7, {{1, 1}, {6, 7}}},
    };
    Eai_ConfigOptions options(nullptr, KW_CAD_SYSTEM_CATIA4);
    for (const MaskCase& c : cases) {
        // The fill comes first because it also covers entries 5 and 6, which then get the case's
        // own starting values.
        for (int32_t& v : test_entmask) v = 1;
        test_entmask[5] = c.curve;
        test_entmask[6] = c.surface;
        test_entmask[9] = 1;
        EXPECT_EQ(options.processMaskKey(c.key, c.value), 1) << c.key;
        for (const auto& entry : c.entries) {
            EXPECT_EQ(test_entmask[entry.first], entry.second)
                << c.key << " " << c.value << " entry " << entry.first;
        }
    }
    EXPECT_TRUE(lines_of(options).empty());

    test_noshow = 0;
    // processnoshow and processhiddengeom are two keys for the same flag, so the second call
    // undoes the first.
    EXPECT_EQ(options.processMaskKey("processnoshow", "TRUE"), 1);
    EXPECT_EQ(test_noshow, 1);
    EXPECT_EQ(options.processMaskKey("processhiddengeom", "false"), 1);
    EXPECT_EQ(test_noshow, 0);

    for (int32_t& v : test_entmask) v = 1;
    // The value must be all upper or all lower case; "True" is refused like "yes". A refused value
    // returns 0, records an error and leaves the mask as it was.
    EXPECT_EQ(options.processMaskKey("processpoi", "yes"), 0);
    EXPECT_EQ(options.processMaskKey("processpoi", "True"), 0);
    EXPECT_EQ(test_entmask[1], 1);
    EXPECT_EQ(lines_of(options),
              (std::vector<std::string>{
                  "ERROR : Invalid value for config key processpoi (true or false expected) : yes \n",
                  "ERROR : Invalid value for config key processpoi (true or false expected) : True \n"}));
}

TEST_F(ConfigOptionsTest, MaskRowsAddNoArguments) {
    std::string path = config(
        "EAITranslator {\n}\n"
        "Catia4Options {\n"
        "  ProcessWireFrame = false\n"
        "  ProcessNOSHOW = true\n"
        "  ProcessLayers = 1,3-5\n"
        "  ProcessSetNames = SetA,setB\n"
        "  ProcessEntityNames = ALL_ENTITIES\n"
        "}\n");
    Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
    // Only the bool row of ProcessWireFrame in another block of the table
    // (every row applies without a JtOptions block) gives an argument.
    EXPECT_EQ(convert(options, "catia4options", {"catia4jt", "a.model"}), Args{"disable_wireframe"});
    EXPECT_EQ(test_entmask[2], 0);
    EXPECT_EQ(test_entmask[5], 0);
    EXPECT_EQ(test_noshow, 1);
    EXPECT_EQ(test_layer_filter_mode, -1);
    std::vector<int32_t> layers;
    for (int32_t i = 0; i < KW_CONFIG_LAYER_MASK_SIZE; ++i) {
        if (test_laymask[i]) layers.push_back(i);
    }
    // The list 1,3-5 first clears the layers, which all started selected, and then sets 1 and the
    // range 3 to 5. The filter mode stays at -1 because a list of numbers is not a filter name.
    EXPECT_EQ(layers, (std::vector<int32_t>{1, 3, 4, 5}));
    // Without a JtOptions block all four ProcessLayers rows of the table apply
    // the same value; the set and entity rows apply once each.
    EXPECT_EQ(mask_calls,
              (std::vector<std::string>{"tag default 1", "set default 0", "set SetA 1", "set setB 1"}));
    EXPECT_EQ(options.set_names.count, 2u);
    // record_set writes '#' over the first letter of the name it is given. The list must still say
    // SetA, so the service has to be handed a copy and not the stored text.
    EXPECT_STREQ(options.set_names.get(0), "SetA");
}

struct LayerCase {
    const char* value;               // ProcessLayers value
    std::vector<int32_t> selected;   // layers selected afterwards; {-1}: every layer
    int32_t mode;                    // layer filter mode
    const char* name;                // filter name; null: not set
    std::vector<std::string> lines;  // logger lines
};

// Text made of numbers, ranges and separators selects layers; other text such as "1;3" is taken as
// a filter name and sets mode 1. A number above 255 refuses the whole setting and leaves no layer
// selected, so "1,256" does not even select 1. A list that is well formed but selects nothing,
// like "5-3", goes back to every layer with a warning.
TEST_F(ConfigOptionsTest, LayerSettings) {
    const LayerCase cases[] = {
        {"1,3-5", {1, 3, 4, 5}, -1, nullptr, {}},
        {"1 3 - 5", {1, 3, 4, 5}, -1, nullptr, {}},
        {"ALL_LAYERS", {-1}, -1, nullptr, {}},
        {"all_layers", {-1}, -1, nullptr, {}},
        {"255", {255}, -1, nullptr, {}},
        {"300", {}, -1, nullptr, {"WARNING : Invalid process layers setting  : 300 \n"}},
        {"1,256", {}, -1, nullptr, {"WARNING : Invalid process layers setting  : 1,256 \n"}},
        {"99999999999999999999",
         {},
         -1,
         nullptr,
         {"WARNING : Invalid process layers setting  : 99999999999999999999 \n"}},
        // Falling ranges select nothing: every layer again, with a warning.
        {"5-3", {-1}, -1, nullptr, {"WARNING : Invalid text in ProcessLayers, will default. \n"}},
        {",", {-1}, -1, nullptr, {"WARNING : Invalid text in ProcessLayers, will default. \n"}},
        {"", {-1}, -1, nullptr, {"WARNING : Invalid process layers setting  :  \n"}},
        {"MyFilter", {}, 1, "MyFilter", {}},
        {"1;3", {}, 1, "1;3", {}},
        {"current_layer_filter", {}, 1, "CURRENT_LAYER_FILTER", {}},
        {"Current_Layer_Filter", {}, 1, "CURRENT_LAYER_FILTER", {}},
    };
    for (const LayerCase& c : cases) {
        Eai_ConfigOptions options(nullptr, KW_CAD_SYSTEM_CATIA4);
        for (int32_t& v : test_laymask) v = 1;
        // The mode starts at 7, which no case expects, so each row shows that the call sets it.
        // The name starts as "unchanged" to show that only filter settings write it.
        int32_t mode = 7;
        std::string name = "unchanged";
        options.processLayerSetting(test_laymask, KW_CONFIG_LAYER_MASK_SIZE, c.value, &mode, &name);
        std::vector<int32_t> selected;
        int32_t count = 0;
        for (int32_t i = 0; i < KW_CONFIG_LAYER_MASK_SIZE; ++i) {
            if (test_laymask[i]) {
                selected.push_back(i);
                ++count;
            }
        }
        // Every layer selected is written as {-1} in the table, which saves listing all the
        // numbers.
        if (count == KW_CONFIG_LAYER_MASK_SIZE) selected = {-1};
        EXPECT_EQ(selected, c.selected) << c.value;
        EXPECT_EQ(mode, c.mode) << c.value;
        EXPECT_EQ(name, c.name ? c.name : "unchanged") << c.value;
        EXPECT_EQ(lines_of(options), c.lines) << c.value;
    }
}

TEST_F(ConfigOptionsTest, LayerTextHelpers) {
    int32_t flags[12] = {0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 1};
    // Set entries 1, 3, 4, 5, 8, 10 and 11 become 1, 3-5, 8 and 10-11. Two neighbours are already
    // written as a range, and the last range must be closed by the end of the table, since no zero
    // entry follows it.
    EXPECT_EQ(layer_ranges_text(flags, 12), "1,3-5,8,10-11");
    int32_t none[3] = {0, 0, 0};
    EXPECT_EQ(layer_ranges_text(none, 3), "");
    const std::pair<const char*, int> valid_cases[] = {{"0,255", 1}, {"256", 0},  {"0255", 1},
                                                       {"00256", 0}, {"a1b2", 1}, {"", 1}};
    // Each run of digits is checked by its value and not its length: 0255 is valid, 00256 is not.
    // Other characters only separate numbers, so "a1b2" passes, and an empty text passes because
    // it contains no number that is too large.
    for (const auto& c : valid_cases) EXPECT_EQ(layer_numbers_valid(c.first), c.second) << c.first;
}

TEST_F(ConfigOptionsTest, SetAndEntityNames) {
    Eai_ConfigOptions options(nullptr, KW_CAD_SYSTEM_CATIA4);
    // Naming sets first turns the default off and then turns on each name; the empty parts between
    // and after the commas are skipped. The entity names below work the same way through the tag
    // calls.
    options.processSetNames("one,,two,");
    options.processEntityNames("E1,e2");
    options.processSetNames("all_sets");
    options.processEntityNames("ALL_ENTITIES");
    EXPECT_EQ(mask_calls,
              (std::vector<std::string>{"set default 0", "set one 1", "set two 1", "tag default 0",
                                        "tag E1 1", "tag e2 1", "set default 1", "tag default 1"}));
    // The words for all sets and all entities turn the default back on and empty the lists, so
    // names from the earlier calls no longer count.
    EXPECT_EQ(options.set_names.count, 0u);
    EXPECT_EQ(options.entity_names.count, 0u);
    options.processSetNames("kept");
    EXPECT_STREQ(options.set_names.get(0), "kept");  // the list keeps its own copy
}

TEST_F(ConfigOptionsTest, PrintConfigFile) {
    std::string path = config("EAITranslator {\n}\n");
    Eai_ConfigOptions options(path.c_str(), KW_CAD_SYSTEM_CATIA4);
    testing::internal::CaptureStdout();
    options.printConfigFile();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n  Using config file (" + path + ")\n\n");

    std::string log_path = dir_ + "/progress.log";
    FILE* progress = std::fopen(log_path.c_str(), "w");
    ASSERT_NE(progress, nullptr);
    set_progress_stream(progress);
    // With info off, the two lines must still reach the progress file, because debug is on. The
    // info switch has to read 0 again after the call.
    run_options.info = 0;
    run_options.debug = 1;
    options.setOutput(progress);
    testing::internal::CaptureStdout();
    options.printConfigFile();
    // This ends the capture and drops its text; only the progress file matters in this step.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(run_options.info, 0);
    set_progress_stream(nullptr);
    std::fclose(progress);
    EXPECT_EQ(config_test::read_file(log_path),
              "    Config File     : " + path + "\n    Copied Config   : " + options.copyName() + "\n");

    Eai_ConfigOptions none(nullptr, KW_CAD_SYSTEM_CATIA4);
    testing::internal::CaptureStdout();
    none.printConfigFile();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n  Using config file (NULL PTR)\n\n");
}

TEST_F(ConfigOptionsTest, CadBlockNames) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Catia4Options"}, {1, "Catia5Options"},     {2, "PROTKOptions"},   {3, "InventorOptions"},
        {4, "CaddsOptions"},  {5, "SolidWorksOptions"}, {6, "BorvaneOptions"}, {-1, "BorvaneOptions"},
    };
    // Systems 0 to 5 have block names of their own. Numbers outside that range, here 6 and -1,
    // share one fallback name, so the result is never null for them.
    for (const auto& c : cases) {
        Eai_ConfigOptions options(nullptr, c.first);
        EXPECT_STREQ(options.cadBlockName(), c.second);
    }
}

TEST(ConfigOptionTableTest, ShapeOfTheTable) {
    // The numbers are row positions of the block headers. A block's options run from its header to
    // the row before the next one, so JtOptions has rows 1 to 55. Adding or removing a row shifts
    // each later position here, along with the end row and the rows checked by number at the end.
    const std::pair<int, const char*> headers[] = {
        {0, "JtOptions"},        {56, "Catia5Options"},      {127, "Catia4Options"}, {148, "InventorOptions"},
        {151, "Catia5iOptions"}, {173, "SolidworksOptions"}, {191, "CaddsOptions"},  {199, "GeneralOptions"},
    };
    for (const auto& h : headers) {
        EXPECT_STREQ(config_option_table[h.first].type, "****");
        EXPECT_STREQ(config_option_table[h.first].key, h.second);
    }
    EXPECT_STREQ(config_option_table[206].type, "end");
    EXPECT_STREQ(config_option_table[206].key, "endflag");

    std::map<std::string, int> kinds;
    int unquoted_char_defaults = 0;
    for (int i = 0; i < KW_CONFIG_OPTION_ROW_COUNT; ++i) {
        const ConfigOptionRow& row = config_option_table[i];
        ++kinds[row.type];
        if (std::strcmp(row.type, "list") == 0) {
            size_t choices = 1, arguments = 1;
            // Choices and arguments of a list row are matched by position in two texts split at
            // ";". One semicolon more or less would pair the rest with the wrong argument, so both
            // must have the same number of parts.
            for (const char* p = row.column2; *p; ++p) choices += *p == ';';
            for (const char* p = row.column3; *p; ++p) arguments += *p == ';';
            EXPECT_EQ(choices, arguments) << row.key;
        }
        if (std::strcmp(row.type, "char") == 0) {
            size_t n = std::strlen(row.default_value);
            // The length check comes first so that a single quote character is not taken for a
            // quoted text and an empty default is never indexed at n - 1. A char default without
            // quotes has to be empty.
            bool quoted = n >= 2 && row.default_value[0] == '"' && row.default_value[n - 1] == '"';
            if (!quoted) {
                EXPECT_EQ(n, 0u) << row.key;
                ++unquoted_char_defaults;
            }
        }
        if (std::strcmp(row.type, "bool") == 0) {
            EXPECT_TRUE(std::strcmp(row.default_value, "true") == 0 ||
                        std::strcmp(row.default_value, "false") == 0)
                << row.key;
        }
    }
    EXPECT_EQ(unquoted_char_defaults, 4);
    // The counts add up to 207, the rows 0 to 206 including the end row. A new option changes the
    // count of its kind, and a misspelled type shows up as a kind of its own.
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"****", 8},
                                                 {"end", 1},
                                                 {"bool", 107},
                                                 {"char", 24},
                                                 {"double", 9},
                                                 {"int", 8},
                                                 {"list", 18},
                                                 {"mask", 25},
                                                 {"kmask", 4},
                                                 {"smask", 1},
                                                 {"tmask", 1},
                                                 {"aopt", 1}}));
    // The table keeps the reference and the quotes as written. They are resolved only when a
    // setting is compared with its default.
    EXPECT_STREQ(config_option_table[28].default_value,
                 "\"%KW_INST%\\data\\jt\\plmxml_property_mapping.txt\"");
    // The first choice, "_", adds nothing. The second gives two words, the last of them a comma,
    // which shows why choices are split at ";" and not at ",".
    EXPECT_STREQ(config_option_table[65].column3, "_;decimal_separator ,");
}

}  // namespace
