// The assembly-writer script: its set-up from the arguments and the
// configuration, the part configuration copy, part and alias entries, the
// completed script under its final name, the mirror and scale fix, and the
// script run by sh with names that hold shell characters.
#include "jt/assembly_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/containers/char_char_hash.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "jt/jt_output_test_support.h"
#include "jt/name_sanitizer.h"
#include "jt/product_structure.h"
#include "support/own_process.h"

namespace {

// Reads in binary mode, so line ends are compared byte for byte. A file that cannot be opened
// gives an empty string, which then shows up as a failed text comparison in the calling test.
std::string script_file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A configuration that set-up accepts for an assembly script: writeWhichFiles is ASSEMBLY_ONLY.
// Its writeAssemblyScript line is there to show what the copy made for the part runs does with it.
const char* const kAssemblyConfig =
    "EAITranslator\n{\n\twriteWhichFiles = \"ASSEMBLY_ONLY\"\n\tstructureOption = \"FULL_SHATTER\"\n"
    "\twriteAssemblyScript = \"yes\"\n\tOutputDirectory = \"\"\n}\n";

// Gives each test a stub program, a valid assembly configuration and known run options. Tests that
// need another configuration overwrite config_ before they initialise a script, because its
// content is read during set-up.
class AssemblyScriptTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        run_options.errors = 1;
        run_options.warnings = 1;
        // Makes the part configuration land in the test's own directory, where the set-up test
        // looks for it by its full path.
        setenv("KW_TEMP_DIR", dir_.c_str(), 1);
        // Kept from run to run, so other tests may have left it on.
        kept_expand_node_names_ = run_options.expand_node_names;
        run_options.expand_node_names = 0;
        // The program is an executable script with no commands, so its path can be used as argv[0]
        // and written into entries without a real translator.
        exe_ = write_file(path("bin/catia4jt"), "#!/bin/sh\n");
        chmod(exe_.c_str(), 0755);
        config_ = write_file(path("tess.config"), kAssemblyConfig);
    }
    void TearDown() override {
        unsetenv("KW_TEMP_DIR");
        run_options.expand_node_names = kept_expand_node_names_;
        JtOutputTest::TearDown();
    }

    // Initialises script with the program, an input and extra.
    void initialise(PutPartScript& script, const std::vector<std::string>& extra) {
        // argv only points into the strings of args, so args must be complete before the pointers
        // are taken and must stay alive through the call. The closing null is not counted in the
        // argument count.
        std::vector<std::string> args = {exe_, path("assy.asm")};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        script.initialise(static_cast<int>(args.size()), argv.data(), config_.c_str());
    }
    // A script set up with the output out/asm.jt and the script out/assy.bat.
    void initialise_standard(PutPartScript& script, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"-o", path("out/asm.jt"), "-writeAssemblyScript", path("out/assy.bat")};
        args.insert(args.end(), extra.begin(), extra.end());
        // The directory is made before set-up because the temporary script is opened inside it.
        std::filesystem::create_directories(path("out"));
        initialise(script, args);
    }

    std::string exe_;
    std::string config_;
    int32_t kept_expand_node_names_ = 0;
};

// An output path alone does not ask for a script. Set-up then creates no output directory, and a
// later attempt to add a part returns 0, logs a message and counts as one error.
TEST_F(AssemblyScriptTest, WithoutTheOptionNothingIsWritten) {
    PutPartScript script;
    initialise(script, {"-o", path("out/asm.jt")});
    EXPECT_EQ(script.state, PutPartScript::scriptNotRequested);
    EXPECT_FALSE(exists(path("out")));
    EXPECT_EQ(script.addPartToScript(config_.c_str(), "P"), 0);
    EXPECT_NE(written().find("PutPartScript, no script requested, check command line\n"), std::string::npos);
    EXPECT_EQ(error_counter, 1);
}

TEST_F(AssemblyScriptTest, SetUpOpensTheTemporaryScriptAndWritesThePartConfiguration) {
    PutPartScript script;
    // Of these extra arguments only confirm and 7 are handed on to the part runs. progress_file is
    // dropped together with its value, since each part entry names a progress file of its own.
    initialise_standard(script, {"confirm", "7", "progress_file", "p.log", "plmxml_only"});
    ASSERT_EQ(script.state, PutPartScript::initialisedOK) << written();
    EXPECT_EQ(run_options.struct_read, 1);
    // The .bat extension given on the command line is not kept: the script is written as assy.tmp
    // and appears as assy.sh once finishScript has completed it.
    EXPECT_EQ(script.script_path, path("out/assy.tmp"));
    EXPECT_TRUE(exists(path("out/assy.tmp")));
    EXPECT_EQ(script.exe_path, exe_);
    EXPECT_EQ(script.output_directory, path("out"));
    EXPECT_EQ(script.pass_through, (std::vector<std::string>{"confirm", "7"}));
    // The part configuration has a name of this process's own.
    EXPECT_EQ(script.part_config_path, dir_ + "/" + std::to_string(getpid()) + "_TMP_eai_borvane_tess_file_FS_PART");
    // The copy turns ASSEMBLY_ONLY into ALL, so that a part run writes its geometry, and comments
    // out writeAssemblyScript with its value removed. The other lines are carried over unchanged.
    EXPECT_EQ(script_file_text(script.part_config_path),
              "EAITranslator\n{\n\twriteWhichFiles = \"ALL\"\n\tstructureOption = \"FULL_SHATTER\"\n"
              "# writeAssemblyScript = \n\tOutputDirectory = \"\"\n}\n");
    EXPECT_NE(written().find("status   : initialisedOK\n"), std::string::npos);
    EXPECT_NE(written().find("Auto Run : Disabled\n"), std::string::npos);
    script.finishScript();
    EXPECT_FALSE(exists(path("out/assy.tmp")));
    const std::string text = script_file_text(path("out/assy.sh"));
    const std::string rule = "# " + std::string(67, '=') + "\n";
    EXPECT_EQ(text.substr(0, rule.size() + 3), rule + "# \n");
    // No part was added, so the total is 0. PART_COUNT starts at 1 because an entry prints it
    // before raising it, which makes the first line read as translation 1 of the total.
    EXPECT_NE(text.find("\nBORVANE_SUM_PARTS=0\nPART_COUNT=1\n"), std::string::npos);
    // The last seven characters are "exit 1" and its newline, so nothing may follow that command
    // in a finished script.
    EXPECT_EQ(text.substr(text.size() - 7), "exit 1\n");
    EXPECT_EQ(script.state, PutPartScript::completedScript);
}

// Only a dot in the last path component starts an extension. In out.d/assy the dot belongs to the
// directory, so the new extension is appended, while out/assy.bat has its old one replaced.
TEST_F(AssemblyScriptTest, AScriptPathWithoutExtensionGetsOne) {
    EXPECT_EQ(PutPartScript::replaceExtension("out/assy", "tmp"), "out/assy.tmp");
    EXPECT_EQ(PutPartScript::replaceExtension("out.d/assy", "tmp"), "out.d/assy.tmp");
    EXPECT_EQ(PutPartScript::replaceExtension("out/assy.bat", "sh"), "out/assy.sh");
}

// The script option and the configuration must agree. When writeWhichFiles is ALL, set-up aborts
// before leaving a temporary script or setting struct_read, and the message quotes the offending
// line with its leading tab.
TEST_F(AssemblyScriptTest, AnAssemblyConfigurationWithoutAssemblyOnlyAborts) {
    write_file(config_, "EAITranslator\n{\n\twriteWhichFiles = \"ALL\"\n\tstructureOption = \"FULL_SHATTER\"\n}\n");
    PutPartScript script;
    initialise_standard(script);
    EXPECT_EQ(script.state, PutPartScript::abort);
    EXPECT_NE(written().find("Invalid entry in config file [" + config_ + "]\n"), std::string::npos);
    EXPECT_NE(written().find("      : Found    : \twriteWhichFiles = \"ALL\"\n"), std::string::npos);
    EXPECT_NE(written().find("      : This is not valid with command line option : -writeAssemblyScript\n"),
              std::string::npos);
    EXPECT_FALSE(exists(path("out/assy.tmp")));
    EXPECT_EQ(run_options.struct_read, 0);
}

TEST_F(AssemblyScriptTest, MissingValuesAndBadPartConfigurationsAbort) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The long line sits between two valid settings, so its length is the only reason the file can
    // be refused. In shell.config it is MONOLITHIC that is refused, as parts need FULL_SHATTER or
    // PER_PART.
    const std::string long_line = std::string(2000, 'x');
    write_file(path("long.config"), "\twriteWhichFiles = \"ALL\"\n" + long_line + "\n\tstructureOption = \"PER_PART\"\n");
    write_file(path("shell.config"), "\twriteWhichFiles = \"ALL\"\n\tstructureOption = \"MONOLITHIC\"\n");
    const std::vector<Case> cases = {
        {{"-writeAssemblyScript", path("a.bat"), "-o"}, "no value provided with option : -o\n"},
        {{"-writeAssemblyScript", path("a.bat"), "-z"}, "no value provided with option : -z or -config\n"},
        {{"-writeAssemblyScript"}, "no value provided with option : -writeAssemblyScript\n"},
        {{"-writeAssemblyScript", path("a.bat"), "-zPart"}, "no value provided with option : -zPart\n"},
        {{"-writeAssemblyScript", path("a.bat"), "-useLogDirInAssemblyScript", config_},
         "is not a directory\n"},
        {{"-writeAssemblyScript", path("a.bat"), "-zPart", path("missing.config")}, "Failed to open config file"},
        {{"-writeAssemblyScript", path("a.bat"), "-zPart", path("shell.config")},
         "Expected ALL and FULL_SHATTER/PER_PART options in specified zPart config file\n"},
        {{"-writeAssemblyScript", path("a.bat"), "-zPart", path("long.config")},
         "Line longer than 1023 characters in config file"},
    };
    // Each case gets a new script, so no state carries over from the one before. The messages
    // differ from case to case, which ties a match to the case being checked.
    for (const Case& c : cases) {
        PutPartScript script;
        initialise(script, c.args);
        EXPECT_EQ(script.state, PutPartScript::abort) << c.message;
        EXPECT_NE(written().find(c.message), std::string::npos) << c.message;
    }
    // Most cases name a usable script path and fail on something else, so this shows that an
    // aborted set-up leaves no temporary script behind.
    EXPECT_FALSE(exists(path("a.tmp")));
}

// Pins the limit from both sides: a line of 1024 characters aborts set-up and one of 1023 is
// accepted. The newline is not part of the count. The second half uses a new script because the
// first one has ended in the abort state.
TEST_F(AssemblyScriptTest, AnOverLongAssemblyConfigurationLineAborts) {
    write_file(config_, std::string("\twriteWhichFiles = \"ASSEMBLY_ONLY\"\n") + std::string(1024, 'y') +
                            "\n\tstructureOption = \"FULL_SHATTER\"\n");
    PutPartScript script;
    initialise_standard(script);
    EXPECT_EQ(script.state, PutPartScript::abort);
    EXPECT_NE(written().find("Line longer than 1023 characters in config file [" + config_ + "]"), std::string::npos);
    // 1023 characters are a line like any other.
    write_file(config_, std::string("\twriteWhichFiles = \"ASSEMBLY_ONLY\"\n") + std::string(1023, 'y') +
                            "\n\tstructureOption = \"FULL_SHATTER\"\n");
    PutPartScript again;
    initialise_standard(again);
    EXPECT_EQ(again.state, PutPartScript::initialisedOK) << written();
}

// The target is a symbolic link to an existing file. Exclusive creation fails on a link instead of
// following it, so the copy returns 0 and the linked file keeps its text. A missing source also
// returns 0, and it must not leave an empty target behind.
TEST_F(AssemblyScriptTest, ThePartConfigurationIsCreatedExclusively) {
    const std::string target = path("part.config");
    const std::string elsewhere = write_file(path("elsewhere"), "keep\n");
    ASSERT_EQ(symlink(elsewhere.c_str(), target.c_str()), 0);
    EXPECT_EQ(copy_part_config(config_.c_str(), target.c_str()), 0);
    EXPECT_EQ(script_file_text(elsewhere), "keep\n");
    EXPECT_NE(written().find("Failed to open part config file " + target), std::string::npos);
    EXPECT_EQ(copy_part_config(path("none").c_str(), path("other").c_str()), 0);
    EXPECT_NE(written().find("Failed to open assembly config file"), std::string::npos);
    EXPECT_FALSE(exists(path("other")));
}

TEST_F(AssemblyScriptTest, LargeAssemblyVariableMakesEveryStructureLinePerPart) {
    // The variable is set in a separate process so that it cannot change how later tests copy
    // their configurations. Both structure lines are rewritten, and the commented one becomes
    // active, so the result holds PER_PART twice. A configuration with no such line is copied as
    // it is, with none added.
    KW_IN_OWN_PROCESS({
        setenv("KW_JT_LARGE_ASSY_PP", "", 1);
        write_file(config_, "a\n\tstructureOption = \"MONOLITHIC\"\n# structureOption = \"CUSTOM\"\nb\n");
        ASSERT_EQ(copy_part_config(config_.c_str(), path("pp").c_str()), 1);
        EXPECT_EQ(script_file_text(path("pp")),
                  "a\n\tstructureOption = \"PER_PART\"\n\tstructureOption = \"PER_PART\"\nb\n");
        write_file(config_, "a\nb\n");
        ASSERT_EQ(copy_part_config(config_.c_str(), path("none").c_str()), 1);
        EXPECT_EQ(script_file_text(path("none")), "a\nb\n");
    });
}

TEST_F(AssemblyScriptTest, ConfigurationKeysJoinTheArguments) {
    struct Case {
        // TRUE switches the automatic run on. The value yes is logged as a configuration option
        // too, but leaves it off.
        const char* value;
        bool auto_run;
    };
    for (const Case c : {Case{"TRUE", true}, Case{"yes", false}}) {
        Generic_CharChar_Hash map;
        // The keys are stored in lower case, although the log shows the option as
        // -autoRunAssemblyScript.
        map.addToHash("autorunassemblyscript", c.value);
        map.addToHash("writeassemblyscript", path("out/assy.bat").c_str());
        std::filesystem::create_directories(path("out"));
        // Configuration keys count only when an assembly-only run was already asked for, so the
        // flag is set before the call. The last part of the test clears it and gets
        // scriptNotRequested from a map that names a script.
        run_options.struct_read = 1;
        PutPartScript script;
        const std::string input = path("assy.asm");
        const char* argv[] = {exe_.c_str(), input.c_str(), nullptr};
        init_part_script_with_config(&script, 2, argv, &map, config_.c_str(), 49);
        EXPECT_EQ(script.state, PutPartScript::initialisedOK) << written();
        EXPECT_EQ(script.auto_run, c.auto_run) << c.value;
        EXPECT_NE(written().find(std::string("Using config file option -autoRunAssemblyScript = ") + c.value),
                  std::string::npos);
        // Without -o the output directory stays unset.
        EXPECT_EQ(script.output_directory, "");
        script.completeScript();
    }
    // Without an assembly-only request the keys are not looked at.
    run_options.struct_read = 0;
    Generic_CharChar_Hash map;
    map.addToHash("writeassemblyscript", path("out/assy.bat").c_str());
    PutPartScript script;
    const char* argv[] = {exe_.c_str(), "in", nullptr};
    init_part_script_with_config(&script, 2, argv, &map, config_.c_str(), 49);
    EXPECT_EQ(script.state, PutPartScript::scriptNotRequested);
}

// Six entries are expected: BOLT, BOLT2, NUT, BRACKET and the two aliases of BRACKET. An
// up-to-date part still counts towards the total, but the missing PLAIN part does not. With
// PER_PART the parts go into a directory named after the output file, here out/asm for out/asm.jt.
TEST_F(AssemblyScriptTest, PartEntriesUnitsUpToDatePartsAndAliases) {
    // NUT.jt has time 2000 against 1000 for its model, so its command is kept only as an OMIT
    // comment. With units of 25.4, BOLT.MODEL gets the inch option and BOLT.model2 does not. The
    // two aliases arrive before their base: each returns 0 without an error, and finishScript
    // writes it in the closing section using the file that BRACKET brought later. The process of
    // its own keeps the name sanitizer and the units away from other tests.
    KW_IN_OWN_PROCESS({
        NameSanitizer::instance(1)->init(0);
        write_file(config_, "\twriteWhichFiles = \"ASSEMBLY_ONLY\"\n\tstructureOption = \"PER_PART\"\n");
        PutPartScript script;
        initialise_standard(script);
        ASSERT_EQ(script.state, PutPartScript::initialisedOK);
        EXPECT_EQ(script.isPerPart(), true);
        EXPECT_EQ(script.output_directory, path("out/asm"));
        run_options.units = 25.4;
        const std::string bolt = write_file(path("BOLT.MODEL"), "m");
        const std::string bolt2 = write_file(path("BOLT.model2"), "m");
        const std::string nut = write_file(path("NUT.model"), "m");
        const std::string bracket = write_file(path("BRACKET.model"), "m");
        set_mtime(nut, 1000);
        set_mtime(write_file(path("out/asm/NUT.jt"), "jt"), 2000);
        EXPECT_EQ(script.addPartToScript(bolt.c_str(), "BOLT"), 1);
        EXPECT_EQ(script.addPartToScript(bolt2.c_str(), "BOLT2"), 1);
        EXPECT_EQ(script.addPartToScript(nut.c_str(), "NUT"), 1);
        EXPECT_EQ(script.addPartToScript(path("gone.model").c_str(), "BRACKET-mirrored"), 0);
        EXPECT_EQ(script.addPartToScript(path("gone.model").c_str(), "BRACKET-scale2.0"), 0);
        EXPECT_EQ(script.addPartToScript(bracket.c_str(), "BRACKET"), 1);
        EXPECT_EQ(script.addPartToScript(path("gone.model").c_str(), "PLAIN"), 0);
        EXPECT_EQ(error_counter, 1);   // the plain missing part
        EXPECT_NE(written().find("addPartToScript, passed non existing part [" + path("gone.model") + "]"),
                  std::string::npos);
        EXPECT_NE(written().find("Alias Map adding [BRACKET] - [BRACKET-mirrored]"), std::string::npos);
        script.finishScript();
        const std::string text = script_file_text(path("out/assy.sh"));
        const std::string cfg = sh_quote(script.part_config_path);
        EXPECT_NE(text.find("\nBORVANE_SUM_PARTS=6\n"), std::string::npos) << text;
        EXPECT_NE(text.find(sh_quote(exe_) + " " + sh_quote(bolt) + " -o " + sh_quote(path("out/asm/BOLT.jt")) +
                            "  -z " + cfg + " -outputunits INCHES  progress_file " +
                            sh_quote(path("out/asm/BOLT.jt.log")) + "\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(sh_quote(bolt2) + " -o " + sh_quote(path("out/asm/BOLT2.jt")) + "  -z " + cfg +
                            " progress_file"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("# Up To Date Output JT File Exists [" + path("out/asm/NUT.jt") + "]\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("echo 'No Translation Required - Existing JT File : [" + path("out/asm/NUT.jt") + "]'"),
                  std::string::npos);
        EXPECT_NE(text.find("# OMIT : " + sh_quote(exe_) + " " + sh_quote(nut)), std::string::npos) << text;
        const size_t section = text.find("# Adding Scale and Mirrored Items.\n");
        ASSERT_NE(section, std::string::npos) << text;
        EXPECT_NE(text.find(sh_quote(bracket) + " -o " + sh_quote(path("out/asm/BRACKET-mirrored.jt")), section),
                  std::string::npos)
            << text;
        // A second alias of the same base gets its own entry.
        EXPECT_NE(text.find(sh_quote(bracket) + " -o " + sh_quote(path("out/asm/BRACKET-scale2.0.jt")), section),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("echo Translation ${PART_COUNT} of ${BORVANE_SUM_PARTS}\nPART_COUNT=$((${PART_COUNT}+1))\n"),
                  std::string::npos);
        EXPECT_EQ(text.substr(text.size() - 7), "exit 1\n");
        // A complete script takes no more parts.
        EXPECT_EQ(script.addPartToScript(bolt.c_str(), "LATE"), 0);
        EXPECT_NE(written().find("PutPartScript, script, is complete, cannot add to it"), std::string::npos);
    });
}

TEST_F(AssemblyScriptTest, ACopyOfTheMirrorAndScalePassIsAnAliasOfItsBase) {
    PutPartScript script;
    initialise_standard(script);
    ASSERT_EQ(script.state, PutPartScript::initialisedOK);
    // The copy keeps the file of the detail it was made from; the base
    // itself is placed nowhere.
    const std::string wheel = write_file(path("WHEEL.model"), "m");
    // This file's own name matches the node name, suffix included, which is what separates a real
    // mirrored part from an alias.
    const std::string hinge = write_file(path("HINGE-mirrored.model"), "m");
    // The name says mirrored but the file is the plain WHEEL model, so the part is held back as an
    // alias and the call returns 0, though the file exists.
    EXPECT_EQ(script.addPartToScript(wheel.c_str(), "WHEEL-mirrored"), 0);
    EXPECT_EQ(script.addPartToScript(wheel.c_str(), "WHEEL-mirrored"), 0);   // placed twice: one entry
    EXPECT_EQ(script.addPartToScript(hinge.c_str(), "HINGE-mirrored"), 1);   // a file of its own
    script.finishScript();
    const std::string text = script_file_text(path("out/assy.sh"));
    const size_t section = text.find("# Adding Scale and Mirrored Items.\n");
    ASSERT_NE(section, std::string::npos) << text;
    const std::string entry = sh_quote(wheel) + " -o " + sh_quote(path("out/WHEEL-mirrored.jt"));
    // The first and last match coincide when the entry does not occur twice, so placing the same
    // copy again has not added a second translation.
    EXPECT_EQ(text.find(entry), text.rfind(entry)) << text;
    EXPECT_GT(text.find(entry), section) << text;
    EXPECT_LT(text.find(sh_quote(hinge) + " -o " + sh_quote(path("out/HINGE-mirrored.jt"))), section) << text;
    // One alias and one ordinary part make the total of 2.
    EXPECT_NE(text.find("\nBORVANE_SUM_PARTS=2\n"), std::string::npos) << text;
}

TEST_F(AssemblyScriptTest, ANodeNameWithAParentComponentNeverBecomesAnOutputPath) {
    PutPartScript script;
    initialise_standard(script);
    ASSERT_EQ(script.state, PutPartScript::initialisedOK);
    const std::string part = write_file(path("p.model"), "m");
    // This name and the next contain a whole ".." component and are refused. The name "..x" only
    // begins with two dots, is an ordinary file name and keeps its entry.
    script.addPartToScript(part.c_str(), "../../escape");
    script.addPartToScript(part.c_str(), "a/../b");
    script.addPartToScript(part.c_str(), "..x");
    // Set just before the last part, whose entry must then carry fdn between the part
    // configuration and progress_file.
    run_options.expand_node_names = 1;
    script.addPartToScript(part.c_str(), "EXPANDED");
    script.finishScript();
    const std::string text = script_file_text(path("out/assy.sh"));
    // Neither refused name may come back in a shortened form, such as its last component alone, so
    // the search is for the bare file names.
    EXPECT_EQ(text.find("escape.jt"), std::string::npos) << text;
    EXPECT_EQ(text.find("b.jt"), std::string::npos) << text;
    EXPECT_NE(text.find(sh_quote(path("out/..x.jt"))), std::string::npos) << text;
    EXPECT_NE(text.find(sh_quote(path("out/EXPANDED.jt")) + "  -z " + sh_quote(script.part_config_path) +
                        " fdn  progress_file "),
              std::string::npos)
        << text;
    EXPECT_NE(written().find("Failed to generate output file name from [" + part + "]"), std::string::npos);
}

TEST_F(AssemblyScriptTest, MirrorAndScaleFixOfLeafTransforms) {
    // The fix reads the shared script instance, so the test changes it in a process of its own.
    // The state is set directly, which avoids a full set-up. The later checks rely on the same
    // instance: a leaf with its own A-mirrored.model keeps its transform, and so does B-mirrored
    // once scale_mirror_disabled is set.
    KW_IN_OWN_PROCESS({
        PutPartScript* script = PutPartScript::instance(1);
        script->state = PutPartScript::initialisedOK;
        struct Case {
            const char* name;
            // The value expected at t[0], t[5] and t[10]. A mirrored name negates all three axes,
            // which reverses handedness, and a scale multiplies them: scale2.5-mirrored gives
            // -2.5. A scale with no number, or with 0, leaves 1, so the leaf never collapses to a
            // point.
            float diagonal;
        };
        const Case cases[] = {{"A-mirrored", -1.0f},   {"A-scale2.5-mirrored", -2.5f}, {"A-scale", 1.0f},
                              {"A-scale0", 1.0f},      {"A-scale2.0", 2.0f},            {"PLAIN", 1.0f}};
        for (const Case& c : cases) {
            // Starts from the identity with a translation in elements 12 to 14. The fix must
            // change the diagonal and leave the position alone, which the check of t[12] shows.
            float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
            apply_mirror_scale_fix(nullptr, 0, t, c.name);
            EXPECT_FLOAT_EQ(t[0], c.diagonal) << c.name;
            EXPECT_FLOAT_EQ(t[5], c.diagonal) << c.name;
            EXPECT_FLOAT_EQ(t[10], c.diagonal) << c.name;
            EXPECT_FLOAT_EQ(t[12], 5.0f) << c.name;
        }
        // A leaf with a source file of its own, or with the fix disabled, keeps its transform.
        TestBlock b;
        const int32_t detail_id = b.add(GCO_DETAIL, create_detail(0), 'g');
        const std::string own = write_file(path("A-mirrored.model"), "m");
        attach_text_attribute(b.slots(), detail_id, 21001, "MPARTNAME", own.c_str());
        float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        apply_mirror_scale_fix(&b.block, detail_id, t, "A-mirrored");
        EXPECT_FLOAT_EQ(t[0], 1.0f);
        script->scale_mirror_disabled = true;
        apply_mirror_scale_fix(nullptr, 0, t, "B-mirrored");
        EXPECT_FLOAT_EQ(t[0], 1.0f);
    });
}

TEST_F(AssemblyScriptTest, SourceFileOfANode) {
    TestBlock b;
    const int32_t tag_only = b.add(GCO_DETAIL, create_detail(0), 'g');
    attach_text_attribute(b.slots(), tag_only, 1001, "TAG", "tag.model");
    const int32_t both = b.add(GCO_DETAIL, create_detail(0), 'g');
    // TAG is attached first and still loses to REFASSYNAME, so it serves as a fallback and not
    // simply as the first attribute found.
    attach_text_attribute(b.slots(), both, 1001, "TAG", "tag.model");
    attach_text_attribute(b.slots(), both, 21101, "REFASSYNAME", "ref.model");
    attach_text_attribute(b.slots(), both, 21001, "MPARTNAME", "later.model");
    const int32_t none = b.add(GCO_DETAIL, create_detail(0), 'g');
    EXPECT_EQ(PutPartScript::findNodeSourceFile(b.slots(), tag_only), "tag.model");
    EXPECT_EQ(PutPartScript::findNodeSourceFile(b.slots(), both), "ref.model");
    EXPECT_EQ(PutPartScript::findNodeSourceFile(b.slots(), none), "");
    PutPartScript script;
    // Setting the state by hand is enough here, because the node has no source file and the call
    // ends in an error before a part entry is needed.
    script.state = PutPartScript::initialisedOK;
    script.addNodeToScript(b.slots(), none, "NONE");
    EXPECT_NE(written().find("Failed to find source file for node [NONE]"), std::string::npos);
    EXPECT_EQ(error_counter, 1);
}

TEST_F(AssemblyScriptTest, NamesWithShellCharactersReachThePartRunsUnchanged) {
    // The part "program" records its arguments, one file per run.
    const std::string recorder = write_file(path("record.sh"),
                                            "#!/bin/sh\nn=$(ls \"$RECORD_DIR\" | wc -l)\n"
                                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$RECORD_DIR/run$n\"\n");
    // The generated script runs this file directly as a program, so it needs the executable bit.
    // The recorder counts the existing records before creating its own, so the first run writes
    // run0.
    chmod(recorder.c_str(), 0755);
    std::filesystem::create_directories(path("records"));
    // The part runs inherit this variable through sh, which is how the recorder learns where to
    // write.
    setenv("RECORD_DIR", path("records").c_str(), 1);
    PutPartScript script;
    // The recorder takes the place of the program in the entries. The automatic run option takes
    // no value, so the text after it is an ordinary argument and must reach each part run with its
    // dollar sign and semicolon intact.
    initialise_standard(script, {"-useExeInAssemblyScript", recorder, "-autoRunAssemblyScript", "x$HOME;y"});
    ASSERT_EQ(script.state, PutPartScript::initialisedOK) << written();
    // Each name holds something sh would act on if it were not quoted: a space, quotes, a
    // variable, backticks or a semicolon. The one with a single quote would end a simple quoted
    // string early and then run touch x.
    const std::vector<std::string> names = {"a b", "q\"uote", "d$HOME", "back`id`tick", "a'b; touch x", "semi;colon"};
    std::filesystem::create_directories(path("parts"));
    for (const std::string& n : names) {
        const std::string file = write_file(path("parts/" + n + ".model"), "m");
        ASSERT_EQ(script.addPartToScript(file.c_str(), n.c_str()), 1);
    }
    script.finishScript();
    // With the automatic run on, finishScript goes one step past completedScript and executes the
    // script, so the records can be read straight afterwards.
    EXPECT_EQ(script.state, PutPartScript::executedScript);
    unsetenv("RECORD_DIR");
    // A stray touch x would create the file in the directory it ran from, so the test directory,
    // the output directory and the current directory are all checked.
    EXPECT_FALSE(exists(path("x")));
    EXPECT_FALSE(exists(path("out/x")));
    EXPECT_FALSE(exists("x"));
    for (size_t i = 0; i < names.size(); ++i) {
        // Parts run in the order they were added, so record number i belongs to name i.
        const std::string record = script_file_text(path("records/run" + std::to_string(i)));
        // The recorder prints one argument per line, so the comparison fixes their order as well
        // as their text: input, output, passed-on argument, part configuration and progress file.
        // A name split at its space would show up as two lines.
        const std::string expected = path("parts/" + names[i] + ".model") + "\n-o\n" + path("out/" + names[i] + ".jt") +
                                     "\nx$HOME;y\n-z\n" + script.part_config_path + "\nprogress_file\n" +
                                     path("out/" + names[i] + ".jt.log") + "\n";
        EXPECT_EQ(record, expected) << names[i];
    }
}

}  // namespace
