// The sub-assembly walk of a written tree, the export of one node as a JT
// file of its own, and the converter runs for details that refer to GCO
// files, with a test converter that records its arguments and times.
#include "jt/structure_writers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/containers/block_list.h"
#include "base/file_utils.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "jt/jt_exporter_setup.h"
#include "jt/jt_output_test_support.h"
#include "jt/referenced_gco_files.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"
#include "support/own_process.h"

namespace {

// Runs the code that marks sub-assembly nodes, exports a node as its own JT file and starts
// outside converters, and checks the files, logs and counters left behind. Three fixtures build on
// each other: the first sets up the entity factory, the second installs a shell script as the
// converter, the third turns on export_parts. The script gets its file names through environment
// variables and appends its arguments and times to files in the test directory, which the tests
// read back. Options, environment, structure_mode and PartProcessContext are shared by the whole
// process, so what a test sets must be undone before the next.
std::string converter_file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The SUBNODE value of a node, "" without one.
std::string subnode_value(const JtkHierarchy* node) {
    // The first property with the key decides. An empty text would look the same as no property,
    // so the tests compare with "1" to prove a mark.
    for (int i = 0; i < node->numProperties(); ++i) {
        const JtkProperty* p = node->getProperty(i);
        if (p && p->getKey().str() == "SUBNODE") {
            EXPECT_EQ(p->getStateCode(), 2);
            return p->getTextValue().str();
        }
    }
    return "";
}

class StructureWritersTest : public JtOutputTest {
protected:
    void SetUp() override {
        // The base goes first, so that the option values set below are not overwritten by its own
        // setup.
        JtOutputTest::SetUp();
        run_options.errors = 1;
        run_options.warnings = 1;
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override {
        // Teardown runs in the reverse order: the factory ends before the base fixture does.
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }
    static JtkPart* part(const char* name) {
        JtkPart* p = JtkEntityFactory::createPart(name);
        JtkTriStripSet* strips = JtkEntityFactory::createTriStripSet(0, 0, 0);
        // One triangle is enough to give the part a shape; the null and zero pairs below leave out
        // every other kind of vertex data.
        const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        strips->addPrimitive(vertices, 3, nullptr, 0, nullptr, 0, nullptr, 0);
        p->addShape(strips);
        return p;
    }
};

TEST_F(StructureWritersTest, SubAssemblyWalkMarksEveryNodeBelowTheStart) {
    JtkAssembly* start = JtkEntityFactory::createAssembly("START");
    JtkPart* a = part("A");
    JtkPart* b = part("B");
    start->addChild(a);
    start->addChild(b);
    // A second reference to a, so the walk has to mark the instance node as well as the part it
    // refers to.
    JtkInstance* again = JtkEntityFactory::createInstance(a);
    start->addChild(again);
    JtkAssembly* nested = JtkEntityFactory::createAssembly("NESTED");
    JtkPart* c = part("C");
    nested->addChild(c);
    start->addChild(nested);
    EXPECT_EQ(read_sub_assembly_nodes(start), 0);
    // The starting assembly is the one node left unmarked; c shows that the walk goes down more
    // than one level.
    EXPECT_EQ(subnode_value(start), "");
    EXPECT_EQ(subnode_value(a), "1");
    EXPECT_EQ(subnode_value(b), "1");
    EXPECT_EQ(subnode_value(again), "1");
    EXPECT_EQ(subnode_value(nested), "1");
    EXPECT_EQ(subnode_value(c), "1");
    EXPECT_NE(written().find("SUBNOD : Reading sub-assembly node : START"), std::string::npos);
    // The four children are a, b, the instance and NESTED; C belongs to NESTED and is not counted.
    // The text must match the log letter by letter, its spelling included.
    EXPECT_NE(written().find("SUBNOD : Found assembly START with 4 childern"), std::string::npos);

    // Started on a part, the part itself is marked.
    JtkPart* alone = part("ALONE");
    read_sub_assembly_nodes(alone);
    EXPECT_EQ(subnode_value(alone), "1");
    // A null start is accepted and gives the same result, 0.
    EXPECT_EQ(read_sub_assembly_nodes(nullptr), 0);
}

TEST_F(StructureWritersTest, NodeFileExportPathFollowsTheStructure) {
    struct Case {
        int structure;
        int plmxml_only;
        // Null means that no file is expected; an empty string means that the file goes straight
        // into dir_.
        const char* directory;   // below dir_, "" for none written
    };
    // Per part, the file goes to the asm directory, but with plmxml_only it goes to dir_ itself,
    // as it does for full shatter. The last two structures write no node file.
    const Case cases[] = {{JtkPER_PART, 0, "asm"}, {JtkPER_PART, 1, ""}, {JtkFULL_SHATTER, 0, ""},
                          {JtkMONOLITHIC, 0, nullptr}, {JtkCUSTOM, 0, nullptr}};
    for (const Case& c : cases) {
        // Starts each case with an empty tree, so that a SUB.jt of an earlier case cannot pass for
        // this one's.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ + "/asm");
        run_options.plmxml_only = c.plmxml_only;
        JtkAssembly* node = JtkEntityFactory::createAssembly("SUB");
        JtkPart* leaf = part("LEAF");
        node->addChild(leaf);
        JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
        exporter->selectOption(c.structure);
        // A marker value: if it is still there afterwards, the export never set an output path.
        exporter->setOutputPath(JtkString("untouched"));
        // The result is 0 whether or not a file was written, so the checks below look at the
        // exporter instead.
        EXPECT_EQ(export_node_file(node, dir_.c_str(), "asm", JtkEntityFactory::createConfig(), exporter, "SUB"), 0);
        int structure = 0;
        exporter->getSetting(JtkSTRUCTURE, structure);
        EXPECT_EQ(structure, c.structure);   // put back after the export
        // Checked ahead of the branch below because the walk marks the leaf even for structures
        // that write no file.
        EXPECT_EQ(subnode_value(leaf), "1");
        if (!c.directory) {
            EXPECT_EQ(exporter->getOutputPath().str(), "untouched") << c.structure;
            EXPECT_TRUE(exporter->writtenFiles().empty());
            continue;
        }
        const std::string expected = *c.directory ? dir_ + "/" + c.directory : dir_;
        EXPECT_EQ(exporter->getOutputPath().str(), expected) << c.structure << " " << c.plmxml_only;
        // Fatal, because front() on an empty list is undefined.
        ASSERT_EQ(exporter->writtenFiles().size(), 1u);
        EXPECT_EQ(exporter->writtenFiles().front(), expected + "/SUB.jt");
        jtread::File file;
        // The reader returns its error text, so an empty string means that the file could be read
        // whole.
        EXPECT_EQ(jtread::readFile(exporter->writtenFiles().front(), file), "");
    }
    EXPECT_EQ(error_counter, 0);
}

// Under export_parts a node whose per-part process cannot run (no GCO file
// for it) is not lost: the screen says why and this run writes it.
TEST_F(StructureWritersTest, UnderExportPartsANodeWithoutItsProcessIsExportedByThisRun) {
    // The context is one object for the whole process; a GCO file left in it by another test would
    // let the per-part process start.
    PartProcessContext::instance().clear();
    run_options.export_parts = 1;
    JtkAssembly* node = JtkEntityFactory::createAssembly("SUB");
    node->addChild(part("LEAF"));
    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    exporter->selectOption(JtkFULL_SHATTER);
    testing::internal::CaptureStdout();
    export_node_file(node, dir_.c_str(), "asm", JtkEntityFactory::createConfig(), exporter, "SUB");
    const std::string screen = testing::internal::GetCapturedStdout();
    PartProcessContext::instance().clear();
    // Exactly one file: this run took over the export that the process could not do.
    EXPECT_EQ(exporter->writtenFiles().size(), 1u);
    // The empty brackets are the GCO file name, which nobody has set.
    EXPECT_NE(screen.find("GCO file [] not found !"), std::string::npos) << screen;
    EXPECT_NE(written().find("export_node - no per-part process ran for node [SUB], exported by this run"),
              std::string::npos)
        << written();
    // Falling back to this run is logged but does not count as an error.
    EXPECT_EQ(error_counter, 0);
}

TEST_F(StructureWritersTest, AFailedNodeExportIsAnError) {
    // The fault is static and hits every exporter, so it has to be taken back before the test
    // ends.
    JtkCADExporter::setExportFault(JtkCADExporter::JtkFAULT_EXPORT_FAIL);
    testing::internal::CaptureStderr();
    JtkAssembly* node = JtkEntityFactory::createAssembly("SUB");
    node->addChild(part("LEAF"));
    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    exporter->selectOption(JtkFULL_SHATTER);
    export_node_file(node, dir_.c_str(), "asm", JtkEntityFactory::createConfig(), exporter, "SUB");
    const std::string errors = testing::internal::GetCapturedStderr();
    JtkCADExporter::setExportFault(JtkCADExporter::JtkFAULT_EXPORT_NONE);
    EXPECT_NE(errors.find("Error : JT Exporter failed"), std::string::npos) << errors;
    // The failure is counted once and also sets the write status.
    EXPECT_EQ(error_counter, 1);
    EXPECT_EQ(write_status, 1);
}

// Details that refer to GCO files, and a converter in $KW_INST/bin that
// records its arguments and its start and end times.
class ReferencedGcoFilesTest : public StructureWritersTest {
protected:
    void SetUp() override {
        StructureWritersTest::SetUp();
        // Each run appends a start line, waits 0.3 seconds, appends its arguments as one line with
        // each in brackets, then an end line. The wait makes runs that overlap visible in the
        // times. CONVERTER_STATUS picks the ending: "crash" makes the script kill itself with
        // SIGSEGV, any other value is the exit status, and unset means 0.
        write_file(path("inst/bin/qel_jt.cmd"),
                   "#!/bin/sh\n"
                   "echo \"start $(date +%s.%N)\" >> \"$CONVERTER_TIMES\"\n"
                   "sleep 0.3\n"
                   // One write per run, so that converters running at once
                   // never interleave their lines.
                   "line=''; for a in \"$@\"; do line=\"$line[$a]\"; done\n"
                   "printf '%s\\n' \"$line\" >> \"$CONVERTER_ARGS\"\n"
                   "echo converter output\n"
                   "echo converter error >&2\n"
                   "echo \"end $(date +%s.%N)\" >> \"$CONVERTER_TIMES\"\n"
                   "if [ \"$CONVERTER_STATUS\" = crash ]; then kill -SEGV $$; fi\n"
                   "exit \"${CONVERTER_STATUS:-0}\"\n");
        // The script is started as a program, so it needs its execute permission.
        chmod(path("inst/bin/qel_jt.cmd").c_str(), 0755);
        setenv("KW_INST", path("inst").c_str(), 1);
        // The converters inherit the environment; this is how they learn where to write their
        // records.
        setenv("CONVERTER_ARGS", path("args.txt").c_str(), 1);
        setenv("CONVERTER_TIMES", path("times.txt").c_str(), 1);
        gco_ = write_file(path("geometry.gco"), "KWC GCO \n");
        // Only the path matters: the config file is not written here, and the first test expects
        // this path behind the -z argument.
        run_options.opts_config = strdup(path("tess.config").c_str());
    }
    void TearDown() override {
        unsetenv("KW_INST");
        unsetenv("CONVERTER_ARGS");
        unsetenv("CONVERTER_TIMES");
        // Set by single tests only; left in place, it would make the converters of later tests
        // fail.
        unsetenv("CONVERTER_STATUS");
        structure_mode = JT_STRUCTURE_OTHER;
        StructureWritersTest::TearDown();
    }
    // A detail named name with the GCO reference, and count dittos of it.
    void add_referencing_detail(const char* name, int count, const char* gco) {
        const int32_t d = b_.add(GCO_DETAIL, create_detail(0), 'g');
        attach_text_attribute(b_.slots(), d, 1001, "TAG", name);
        attach_text_attribute(b_.slots(), d, ATTR_KEY_GCO_FILE, "GCO_FILE", gco);
        // No rotation and no shift: nine numbers of a unit matrix followed by three zeros.
        const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        for (int i = 0; i < count; ++i) {
            const int32_t placement = b_.add(GCO_DITTO, create_ditto(2710, d, 1.0, identity), 'n');
            // All dittos get the name of the detail, which is what makes the names clash when
            // instance names are used.
            attach_text_attribute(b_.slots(), placement, 1001, "TAG", name);   // the instance name
        }
    }
    std::vector<std::string> argument_lines() const {
        std::vector<std::string> lines;
        std::istringstream in(converter_file_text(path("args.txt")));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // Converters that run at once finish in no fixed order; sorting makes the lines
        // comparable.
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // Start and end times of the runs, in the order they were written.
    std::vector<std::pair<std::string, double>> times() const {
        // Pairs of "start" or "end" and the seconds. The order in the file is kept, as it shows
        // whether runs overlapped.
        std::vector<std::pair<std::string, double>> out;
        std::istringstream in(converter_file_text(path("times.txt")));
        std::string what;
        double when;
        while (in >> what >> when) out.emplace_back(what, when);
        return out;
    }

    TestBlock b_;
    std::string gco_;
};

TEST_F(ReferencedGcoFilesTest, FullShatterStartsOneConverterPerReferencedDetail) {
    structure_mode = JT_STRUCTURE_FULL_SHATTER;
    // WHEEL is placed twice but converted once, because here the file is named after the detail
    // and not after its placements.
    add_referencing_detail("WHEEL", 2, gco_.c_str());
    add_referencing_detail("AXLE", 1, gco_.c_str());
    // The part files have to exist beforehand: a detail whose JT file is not found is skipped.
    write_file(path("out/WHEEL.jt"), "jt");
    write_file(path("out/AXLE.jt"), "jt");
    run_options.use_parts = 1;
    // The call returns only when the converters have ended. The script writes its arguments after
    // its wait, so otherwise the check right below would find no lines yet.
    translate_referenced_gco_files(&b_.block, path("out/car.jt").c_str());
    const std::string config = path("tess.config");
    // The parts lie beside car.jt and their logs in car_logs, a directory named after the output.
    // use_parts adds the last argument, and AXLE sorts before WHEEL.
    EXPECT_EQ(argument_lines(),
              (std::vector<std::string>{
                  "[" + gco_ + "][-o][" + path("out/AXLE.jt") + "][-z][" + config + "][progress_file][" +
                      path("out/car_logs/AXLE.progai") + "][use_part]",
                  "[" + gco_ + "][-o][" + path("out/WHEEL.jt") + "][-z][" + config + "][progress_file][" +
                      path("out/car_logs/WHEEL.progai") + "][use_part]"}));
    // The converter's own output lands in its log file.
    EXPECT_EQ(converter_file_text(path("out/car_logs/WHEEL.log")), "converter output\nconverter error\n");
    EXPECT_NE(written().find("Found reference to GCO file - invoking translator"), std::string::npos);
    EXPECT_NE(written().find("has completed with Exit Code 0"), std::string::npos);
    // Nothing is left to wait for, and the result is 0.
    EXPECT_EQ(wait_gco_translations(0), 0);
}

TEST_F(ReferencedGcoFilesTest, InstanceNamesStartOnePerDittoAndClashingNamesGetTheDittoId) {
    structure_mode = JT_STRUCTURE_PER_PART;
    run_options.use_instance_names = 1;
    add_referencing_detail("WHEEL", 2, gco_.c_str());   // both dittos named after the detail
    // Per part, the files lie in a directory named after the output, out/car, and not beside it.
    write_file(path("out/car/WHEEL.jt"), "jt");
    write_file(path("out/car/WHEEL_2.jt"), "jt");
    translate_referenced_gco_files(&b_.block, path("out/car.jt").c_str());
    const std::vector<std::string> lines = argument_lines();
    ASSERT_EQ(lines.size(), 2u) << written();
    // The first taker keeps the plain name. It is also first in sorted order, since '.' comes
    // before '_'.
    EXPECT_NE(lines[0].find("[-o][" + path("out/car/WHEEL.jt") + "]"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("[-o][" + path("out/car/WHEEL_2.jt") + "]"), std::string::npos) << lines[1];
    EXPECT_NE(written().find("Duplcate Part File WHEEL_2 - Add Node Id 2 name"), std::string::npos);
}

TEST_F(ReferencedGcoFilesTest, MonolithicStartsNothing) {
    structure_mode = JT_STRUCTURE_OTHER;
    add_referencing_detail("WHEEL", 1, gco_.c_str());
    // The part file is there, so its absence cannot be the reason why nothing starts.
    write_file(path("out/WHEEL.jt"), "jt");
    translate_referenced_gco_files(&b_.block, path("out/car.jt").c_str());
    EXPECT_FALSE(exists(path("args.txt")));
    // Not even the log directory is made when there is nothing to run.
    EXPECT_FALSE(exists(path("out/car_logs")));
}

TEST_F(ReferencedGcoFilesTest, OneProcessAtATimeRunsThemOneAfterTheOther) {
    structure_mode = JT_STRUCTURE_FULL_SHATTER;
    run_options.max_processes = 1;   // the table is made at the first start of the process
    // A process of its own starts with no table yet, so the limit of 1 takes effect whatever other
    // tests ran before. Three runs then give six lines that must alternate between start and end,
    // with times that never go back.
    KW_IN_OWN_PROCESS({
        for (const char* name : {"A", "B", "C"}) {
            add_referencing_detail(name, 1, gco_.c_str());
            write_file(path(std::string("out/") + name + ".jt"), "jt");
        }
        translate_referenced_gco_files(&b_.block, path("out/car.jt").c_str());
        const std::vector<std::pair<std::string, double>> t = times();
        ASSERT_EQ(t.size(), 6u);
        for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].first, i % 2 == 0 ? "start" : "end") << i;
        for (size_t i = 1; i < t.size(); ++i) EXPECT_LE(t[i - 1].second, t[i].second);
    });
}

TEST_F(ReferencedGcoFilesTest, MissingFilesAndFailingConvertersAreReportedAndTheRunGoesOn) {
    structure_mode = JT_STRUCTURE_FULL_SHATTER;
    add_referencing_detail("NOFILE", 1, path("missing.gco").c_str());   // skipped: its GCO file is not there
    add_referencing_detail("NOJT", 1, gco_.c_str());                    // skipped: the export wrote no part
    add_referencing_detail("../ESCAPE", 1, gco_.c_str());               // never a path out of the directory
    add_referencing_detail("CRASH", 1, gco_.c_str());
    write_file(path("out/CRASH.jt"), "jt");
    // This is where out/../ESCAPE.jt leads. The file exists, so only the check of the name can
    // stop this part.
    write_file(path("ESCAPE.jt"), "jt");
    setenv("CONVERTER_STATUS", "crash", 1);   // the converter dies of a signal
    testing::internal::CaptureStdout();
    translate_referenced_gco_files(&b_.block, path("out/car.jt").c_str());
    const std::string screen = testing::internal::GetCapturedStdout();
    // Of the four details only CRASH reached the converter, which records its arguments before it
    // dies.
    EXPECT_EQ(argument_lines().size(), 1u);
    EXPECT_NE(written().find("JT File (" + path("out/NOJT.jt") + ") not found - skipping part translation"),
              std::string::npos);
    EXPECT_NE(written().find("Part name [../ESCAPE] cannot name a JT part file"), std::string::npos);
    // A death by signal is reported as 128 plus the signal number: SIGSEGV is 11, hence 139.
    EXPECT_NE(written().find("has completed with Exit Code 139"), std::string::npos);
    EXPECT_NE(screen.find("Translation has completed with Exit Code 139 - JT File \"" + path("out/CRASH.jt") + "\""),
              std::string::npos)
        << screen;
    // A converter that fails does not spoil the status of the main output.
    EXPECT_EQ(write_status, 0);

    // Without the converter nothing starts and the reason is given.
    unsetenv("KW_INST");
    setenv("KW_INST", path("nowhere").c_str(), 1);
    testing::internal::CaptureStderr();
    // Called directly, the start reports the missing program by -1 and on the error stream.
    EXPECT_EQ(start_gco_translation(gco_.c_str(), path("out/car.jt").c_str(), "CRASH"), -1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("ERROR : qel_jt executable (" + path("nowhere") + "/bin/qel_jt.cmd) not found"),
              std::string::npos)
        << errors;
}

// The per-part process of export_parts: the converter of the install
// translates the GCO file of the context into the JT file of the node,
// which this run then does not write itself.
class PartProcessTest : public ReferencedGcoFilesTest {
protected:
    void SetUp() override {
        ReferencedGcoFilesTest::SetUp();
        // Clears what earlier tests left; each test then sets the GCO file it needs.
        PartProcessContext::instance().clear();
        run_options.export_parts = 1;
    }
    void TearDown() override {
        PartProcessContext::instance().clear();
        ReferencedGcoFilesTest::TearDown();
    }
    // Exports the sub-assembly SUB under the structure; the exporter.
    JtkCADExporter* export_sub(int structure) {
        // Each call builds a new node and a new exporter, so the exporter's list of written files
        // tells about this one export alone.
        JtkAssembly* node = JtkEntityFactory::createAssembly("SUB");
        node->addChild(part("LEAF"));
        JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
        exporter->selectOption(structure);
        export_node_file(node, dir_.c_str(), "asm", JtkEntityFactory::createConfig(), exporter, "SUB");
        return exporter;
    }
};

TEST_F(PartProcessTest, TheNodeIsTranslatedByItsProcessWithTheArgumentsOfThePart) {
    // The test expects the export to come up with the very same name, so the name must be
    // repeatable within a process.
    char* temp_log = make_temp_file_name("KW_JT_EXPORT_PART", "log");
    ASSERT_NE(temp_log, nullptr);
    const std::string log = temp_log;
    // The name is allocated for the caller, who frees it once the string has its copy.
    std::free(temp_log);
    struct Case {
        int structure;
        int debug;
        std::string jt, log;
    };
    // Without debug the log is the temporary file; with debug it lies beside the JT file under the
    // node's name.
    const Case cases[] = {{JtkPER_PART, 0, path("asm/SUB.jt"), log},
                          {JtkFULL_SHATTER, 0, path("SUB.jt"), log},
                          {JtkPER_PART, 1, path("asm/SUB.jt"), path("asm/SUB.log")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.structure * 10 + c.debug);
        // The script appends to this file, so the lines of the case before have to go first.
        std::filesystem::remove(path("args.txt"));
        // Clearing has to come before the GCO file is set, or it would take the name away again.
        PartProcessContext::instance().clear();
        PartProcessContext::instance().set_gco_file(gco_);
        run_options.debug = c.debug;
        JtkCADExporter* exporter = export_sub(c.structure);
        // The process does the work, so this run's exporter must stay idle.
        EXPECT_TRUE(exporter->writtenFiles().empty());
        // After the clear, the program is found anew from the install directory in KW_INST.
        EXPECT_EQ(PartProcessContext::instance().program(), path("inst/bin/qel_jt.cmd"));
        EXPECT_EQ(argument_lines(),
                  std::vector<std::string>{"[" + gco_ + "][-o][" + c.jt + "][progress_file][" + c.log +
                                           "][export_part][SUB][part_root][noscreenprint]"});
    }
    run_options.debug = 0;
    // The extra arguments follow, each once.
    std::filesystem::remove(path("args.txt"));
    PartProcessContext::instance().add_extra_argument("use_part");
    // Added twice on purpose: the argument must reach the process once.
    PartProcessContext::instance().add_extra_argument("use_part");
    export_sub(JtkFULL_SHATTER);
    const std::vector<std::string> lines = argument_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[noscreenprint][use_part]"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("[use_part][use_part]"), std::string::npos) << lines[0];
    EXPECT_NE(written().find("Start sub-process [" + path("inst/bin/qel_jt.cmd") + "] -->"), std::string::npos);
    EXPECT_NE(written().find("End sub-process - sucessful"), std::string::npos);
    EXPECT_EQ(error_counter, 0);
    EXPECT_EQ(write_status, 0);
}

// A node name that would lead the process's JT file out of the output
// directory starts no process: this run writes the node.
TEST_F(PartProcessTest, ANameThatLeavesTheDirectoryStartsNoProcess) {
    PartProcessContext::instance().set_gco_file(gco_);
    // Both kinds of slash are refused, and so is the bare parent directory.
    for (const char* name : {"../UP", "a/b", "a\\b", ".."}) {
        SCOPED_TRACE(name);
        JtkAssembly* node = JtkEntityFactory::createAssembly("SUB");
        node->addChild(part("LEAF"));
        JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
        exporter->selectOption(JtkFULL_SHATTER);
        // The name that counts is this last argument; the node itself is still called SUB.
        export_node_file(node, dir_.c_str(), "asm", JtkEntityFactory::createConfig(), exporter, name);
        EXPECT_EQ(exporter->writtenFiles().size(), 1u);
        EXPECT_NE(written().find("part name [" + std::string(name) + "] cannot name a JT file of its own"),
                  std::string::npos)
            << written();
    }
    // No argument file exists after all four names, so the converter was never started.
    EXPECT_FALSE(exists(path("args.txt")));
}

TEST_F(PartProcessTest, AFailedProcessIsAnErrorAndAMissingProgramIsSaid) {
    PartProcessContext::instance().set_gco_file(gco_);
    setenv("CONVERTER_STATUS", "3", 1);
    JtkCADExporter* exporter = export_sub(JtkFULL_SHATTER);
    // A process that ran and failed is not made up for: this run writes no file in its place,
    // unlike when the process could not start.
    EXPECT_TRUE(exporter->writtenFiles().empty());
    EXPECT_NE(written().find("End sub-process - with errors"), std::string::npos) << written();
    EXPECT_EQ(error_counter, 1);
    EXPECT_EQ(write_status, 1);
    // Without the program nothing starts: the screen says so and this run
    // writes the node.
    PartProcessContext::instance().set_program(path("nowhere/qel_jt.cmd"));
    testing::internal::CaptureStdout();
    exporter = export_sub(JtkFULL_SHATTER);
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_NE(screen.find("Exe file [" + path("nowhere/qel_jt.cmd") + "] not found !"), std::string::npos) << screen;
    EXPECT_EQ(exporter->writtenFiles().size(), 1u);
    // Still the one error of the failed process; the missing program adds none.
    EXPECT_EQ(error_counter, 1);
}

TEST_F(ReferencedGcoFilesTest, UniquePartsCheck) {
    BlockStringList list;
    list.append("P");
    EXPECT_EQ(part_file_already_listed(&list, "P"), 1);
    // The comparison is by exact case.
    EXPECT_EQ(part_file_already_listed(&list, "p"), 0);
    // With this option at 0 even a listed name is reported as new, so the checks above rely on its
    // being nonzero after the reset.
    run_options.LA_unique_parts_off = 0;
    EXPECT_EQ(part_file_already_listed(&list, "P"), 0);
}

}  // namespace
