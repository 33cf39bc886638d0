// The output structures end to end: the sample assembly translated by the
// built program in every structure the configuration file can choose (one
// file, one file per part, every node shattered, and each with a PLM XML file
// beside the JT files or alone), the same structures through the command
// line, the confirm file, and what a configuration the exporter cannot use
// gives. Every file is read back: the JT files by the in-tree JT reader, the
// PLM XML file by xmllint and by the Xerces-C check, its representations
// against the JT files they name and its transforms against the JT file's.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/bracket_model.h"
#include "support/jt_reader.h"
#include "support/plmxml_file_check.h"

namespace {

using config_test::exists;
using config_test::read_file;
using config_test::write_file;
using program_run::BinaryRun;
using program_run::build_directory;
using program_run::run_binary;

// Every regular file below directory, as paths relative to it, sorted.
std::vector<std::string> files_below(const std::string& directory, const std::string& prefix = "") {
    std::vector<std::string> out;
    DIR* d = opendir(directory.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = directory + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            for (const std::string& f : files_below(path, prefix + name + "/")) out.push_back(f);
        } else {
            out.push_back(prefix + name);
        }
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

// xmllint --noout on path: its exit status and what it said.
std::pair<int, std::string> xmllint(const std::string& path, const std::string& dir) {
    const std::string said = dir + "/xmllint.txt";
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(said.c_str(), "w", stderr)) _exit(98);
        execlp("xmllint", "xmllint", "--noout", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return {-1, "xmllint did not run"};
    return {WEXITSTATUS(status), read_file(said)};
}

// The configuration the build ships with settings switched on: each
// "# key = default" line of the shipped file whose key is given becomes
// "key = value". A key the shipped file does not document fails the test.
std::string shipped_configuration_with(const std::vector<std::pair<std::string, std::string>>& settings) {
    std::string text = read_file(build_directory() + "/etc/tess.config");
    for (const auto& s : settings) {
        const std::string commented = "# " + s.first + " = ";
        const size_t at = text.find(commented);
        EXPECT_NE(at, std::string::npos) << s.first << " is not documented in the shipped configuration";
        if (at == std::string::npos) continue;
        const size_t end = text.find('\n', at);
        text.replace(at, end - at, s.first + " = " + s.second);
    }
    return text;
}

// The JT file read back.
struct JtFile {
    std::string problem;   // empty when it was read
    jtread::File file;
};

JtFile read_jt(const std::string& path) {
    JtFile f;
    f.problem = jtread::readFile(path, f.file);
    return f;
}

// Names of the nodes of a JT file.
std::set<std::string> node_names(const jtread::File& f) {
    std::set<std::string> names;
    for (const jtread::Element& e : f.elements) {
        const std::string name = f.property(e.id, "JT_PROP_NAME");
        if (!name.empty()) names.insert(name);
    }
    return names;
}

// The matrix of a node's transform attribute, the identity when it has none.
std::vector<float> transform_of(const jtread::File& f, const jtread::Element& node) {
    for (int32_t a : node.attributes) {
        const jtread::Element* t = f.element(a);
        if (t && t->kind == jtread::Kind::Transform) return std::vector<float>(t->matrix, t->matrix + 16);
    }
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Placements of the nodes below the root of a JT file, by the name of the
// node placed: an instance places the node it stands for, any other named
// child of a node places itself (a node that only instances place is not
// placed where it is written). In document order.
std::map<std::string, std::vector<std::vector<float>>> placements(const jtread::File& f, const std::string& root) {
    std::set<int32_t> children;
    for (const jtread::Element& e : f.elements) children.insert(e.children.begin(), e.children.end());
    std::map<std::string, std::vector<std::vector<float>>> out;
    for (const jtread::Element& e : f.elements) {
        std::string name = f.property(e.id, "JT_PROP_NAME");
        if (e.kind == jtread::Kind::Instance) {
            if (name.empty()) name = f.property(e.instanceChild, "JT_PROP_NAME");
        } else if (!children.count(e.id) || e.kind == jtread::Kind::Transform ||
                   e.kind == jtread::Kind::Material) {
            continue;
        }
        if (name.empty() || name == root) continue;
        out[name].push_back(transform_of(f, e));
    }
    return out;
}

// Every element of a JT file, for failure messages.
std::string dump(const jtread::File& f) {
    std::string text;
    for (const jtread::Element& e : f.elements) {
        text += "element " + std::to_string(e.id) + " kind " + std::to_string(static_cast<int>(e.kind)) + " name [" +
                f.property(e.id, "JT_PROP_NAME") + "] file [" + e.fileName + "] children";
        for (int32_t c : e.children) text += " " + std::to_string(c);
        if (e.kind == jtread::Kind::Instance) text += " instance of " + std::to_string(e.instanceChild);
        text += "\n";
    }
    return text;
}

class StructureOutput : public program_run::ProgramRunTest {
protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        model = dir + "/bracket.model";
        ASSERT_TRUE(save_catia_file(model, write_catia_model(sample_bracket_model())));
    }

    // Translates the model into out_dir/bracket.jt with configuration as the
    // tess.config of the working directory, the extra arguments after the
    // standard ones.
    BinaryRun translate(const std::string& out_dir, const std::string& configuration,
                        const std::vector<std::string>& extra = {}) {
        write_file(dir + "/tess.config", configuration);
        // The run writes into a directory that is there; it never makes one.
        config_test::make_dir(out_dir);
        std::vector<std::string> args = {model, out_dir + "/bracket.jt", "progress_file", dir + "/progress.log",
                                         "confirm", "7"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::remove((dir + "/kw_confirm7").c_str());
        return run_binary(program, args, dir);
    }
    std::string progress() const { return read_file(dir + "/progress.log"); }
    std::string confirm() const { return read_file(dir + "/kw_confirm7"); }

    // The PLM XML file of out_dir checked against the JT files: every
    // representation names a JT file beside it or below it that exists and
    // holds the node the view is named after; every instance's transform is
    // the JT file's (translation in metres against millimetres). represented
    // receives the names of the views that have a representation.
    void check_plmxml(const std::string& out_dir,
                      const std::map<std::string, std::vector<std::vector<float>>>& reference,
                      std::set<std::string>& represented) {
        const std::string path = out_dir + "/bracket.plmxml";
        const std::pair<int, std::string> lint = xmllint(path, dir);
        EXPECT_EQ(lint.first, 0) << lint.second;
        const PlmxmlFile f = read_plmxml_file(path);
        EXPECT_EQ(f.problem, "");
        for (int r : f.all("Representation")) {
            const int view = f.elements[static_cast<size_t>(r)].parent;
            const std::string name = f.attribute(view, "name");
            const std::string location = f.attribute(r, "location");
            SCOPED_TRACE(name + " -> " + location);
            EXPECT_EQ(f.attribute(r, "format"), "JT");
            EXPECT_EQ(f.attribute(r, "name"), name);
            EXPECT_NE(location[0], '/');
            EXPECT_EQ(location.find(".."), std::string::npos);
            const JtFile jt = read_jt(out_dir + "/" + location);
            EXPECT_EQ(jt.problem, "");
            // The view and the JT part agree by name.
            EXPECT_EQ(node_names(jt.file).count(name), 1u) << dump(jt.file);
            represented.insert(name);
        }
        std::map<std::string, size_t> seen;
        for (int instance : f.all("ProductInstance")) {
            const int view = f.target(f.attribute(instance, "partRef"));
            const std::string name = f.attribute(view, "name");
            SCOPED_TRACE("instance of " + name);
            const std::vector<double> plm = f.transform(instance);
            ASSERT_EQ(plm.size(), 16u);
            auto it = reference.find(name);
            ASSERT_NE(it, reference.end()) << "no placement of " << name << " in the JT file";
            const size_t k = seen[name]++;
            ASSERT_LT(k, it->second.size()) << "more placements of " << name << " than in the JT file";
            const std::vector<float>& jt = it->second[k];
            for (int i = 0; i < 16; ++i) {
                const double scale = (i >= 12 && i <= 14) ? 1000.0 : 1.0;   // metres to millimetres
                EXPECT_NEAR(plm[static_cast<size_t>(i)] * scale, jt[static_cast<size_t>(i)], 1e-4) << "value " << i;
            }
        }
        for (const auto& p : reference) EXPECT_EQ(seen[p.first], p.second.size()) << p.first;
    }

    std::string model;     // the sample model
};

struct StructureCase {
    const char* what;
    const char* structure;               // structureOption, "" to leave the shipped default
    const char* output_type;             // StructureOutputType, "" to leave the shipped default
    std::vector<std::string> files;      // below the output directory
    std::vector<std::string> confirmed;  // the confirm file's names, below the output directory
    bool refused;                        // the PLM XML file asked for is refused
};

const std::vector<StructureCase>& structure_cases() {
    static const std::vector<StructureCase> cases = {
        {"one file", "", "", {"bracket.jt"}, {"bracket.jt"}, false},
        {"one file per part", "PER_PART", "",
         {"bracket.jt", "bracket/BRACKET.jt", "bracket/bracket_geom.jt"}, {"bracket.jt"}, false},
        {"every node shattered", "FULL_SHATTER", "",
         {"BRACKET.jt", "bracket.jt", "bracket_geom.jt"}, {"bracket.jt"}, false},
        {"one file per part with PLM XML", "PER_PART", "PLMXMLJT",
         {"bracket.jt", "bracket.plmxml", "bracket/BRACKET.jt", "bracket/bracket_geom.jt"},
         {"bracket.plmxml", "bracket.jt"}, false},
        {"every node shattered with PLM XML", "FULL_SHATTER", "PLMXMLJT",
         {"BRACKET.jt", "bracket.jt", "bracket.plmxml", "bracket_geom.jt"}, {"bracket.plmxml", "bracket.jt"},
         false},
        {"one file with PLM XML", "", "PLMXMLJT", {"bracket.jt"}, {"bracket.jt"}, true},
        {"PLM XML and part files", "", "PLMXML", {"BRACKET.jt", "bracket.plmxml", "bracket_geom.jt"},
         {"bracket.plmxml"}, false},
        {"PLM XML and part files, per part", "PER_PART", "PLMXML",
         {"BRACKET.jt", "bracket.plmxml", "bracket_geom.jt"}, {"bracket.plmxml"}, false},
    };
    return cases;
}

std::string configuration_of(const StructureCase& c) {
    std::vector<std::pair<std::string, std::string>> settings;
    if (*c.structure) settings.emplace_back("structureOption", std::string("\"") + c.structure + "\"");
    if (*c.output_type) settings.emplace_back("StructureOutputType", c.output_type);
    return shipped_configuration_with(settings);
}

}  // namespace

TEST_F(StructureOutput, EveryStructureFromTheConfigurationFile) {
    // The placements of the one-file output are the reference of every PLM
    // XML file.
    const std::string reference_dir = dir + "/reference";
    ASSERT_EQ(translate(reference_dir, configuration_of(structure_cases()[0])).exit_status, 0);
    const JtFile reference = read_jt(reference_dir + "/bracket.jt");
    ASSERT_EQ(reference.problem, "");
    const auto reference_placements = placements(reference.file, "bracket");
    ASSERT_EQ(reference_placements.count("BRACKET"), 1u) << dump(reference.file);
    ASSERT_EQ(reference_placements.at("BRACKET").size(), 2u) << dump(reference.file);

    int n = 0;
    for (const StructureCase& c : structure_cases()) {
        SCOPED_TRACE(c.what);
        const std::string out = dir + "/out" + std::to_string(n++);
        const BinaryRun run = translate(out, configuration_of(c));
        ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
        EXPECT_EQ(progress().find("JT configuration file"), std::string::npos) << progress();
        EXPECT_EQ(files_below(out), c.files) << run.output << run.errors;
        for (const std::string& file : c.files) {
            if (file.size() < 3 || file.compare(file.size() - 3, 3, ".jt") != 0) continue;
            const JtFile jt = read_jt(out + "/" + file);
            EXPECT_EQ(jt.problem, "") << file;
        }
        // The confirm file names exactly the files the run wrote.
        std::string confirmed;
        for (const std::string& file : c.confirmed) confirmed += "0," + out + "/" + file + "\n";
        EXPECT_EQ(confirm(), confirmed);
        // A refused PLM XML file is said on standard error.
        EXPECT_EQ(run.errors.find("The option to write a PLMXML file is not available for MONOLITHIC JT Files") !=
                      std::string::npos,
                  c.refused)
            << run.errors;
        if (exists(out + "/bracket.plmxml")) {
            // Against the run's own assembly file when it wrote one, else
            // against the one-file output.
            const JtFile own = read_jt(out + "/bracket.jt");
            if (own.problem.empty()) {
                EXPECT_EQ(placements(own.file, "bracket"), reference_placements) << dump(own.file);
            }
            std::set<std::string> views;
            check_plmxml(out, own.problem.empty() ? placements(own.file, "bracket") : reference_placements, views);
            EXPECT_EQ(views, (std::set<std::string>{"BRACKET", "bracket_geom"}));
        }
    }
}

TEST_F(StructureOutput, TheCommandLineGivesTheSameFiles) {
    // The configuration file named on the command line instead of found in
    // the working directory, and the PLM XML output asked for by keyword.
    const std::string elsewhere = dir + "/elsewhere.config";
    struct Case {
        const char* structure;
        const char* output_type;
        const char* keyword;
    };
    const Case cases[] = {{"PER_PART", "PLMXMLJT", "write_plmxml"},
                          {"FULL_SHATTER", "PLMXMLJT", "write_plmxml"},
                          {"", "PLMXML", "plmxml_only"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.structure) + " " + c.keyword);
        StructureCase from_file{"", c.structure, c.output_type, {}, {}, false};
        const std::string by_file = dir + "/file" + std::to_string(n);
        ASSERT_EQ(translate(by_file, configuration_of(from_file)).exit_status, 0);

        StructureCase structure_only{"", c.structure, "", {}, {}, false};
        write_file(elsewhere, configuration_of(structure_only));
        const std::string by_line = dir + "/line" + std::to_string(n++);
        const BinaryRun run = translate(by_line, "EAITranslator {\n}\n", {"-config", elsewhere, c.keyword});
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        EXPECT_EQ(files_below(by_line), files_below(by_file));
        // The PLM XML files differ only in their date and time.
        auto without_time = [](std::string text) {
            for (const char* attribute : {"date=\"", "time=\""}) {
                const size_t at = text.find(attribute);
                if (at != std::string::npos) text.erase(at, text.find('"', at + std::strlen(attribute)) - at + 1);
            }
            return text;
        };
        EXPECT_EQ(without_time(read_file(by_line + "/bracket.plmxml")),
                  without_time(read_file(by_file + "/bracket.plmxml")));
    }
}

TEST_F(StructureOutput, ConfigurationTheExporterCannotUseIsAWarningAndTheRunGoesOn) {
    // An unknown block before the option blocks, an unknown setting, a value
    // of the wrong kind, and the exporter block left open: each a warning
    // naming the line of the user's file; the defaults stay, the rest applies.
    const std::string configuration =
        "# the user's own file\n"                      // 1
        "Extras {\n"                                   // 2
        "    colour = red\n"                           // 3
        "}\n"                                          // 4
        "EAITranslator {\n"                            // 5
        "    structureOption = \"SIDEWAYS\"\n"         // 6
        "    shading = smooth\n"                       // 7
        "    autoNameSanitize = yes\n"                 // 8
        "    writeWhichFiles = \"ALL\"\n"              // 9
        "Catia4Options {\n"                            // 10: the exporter reads up to here
        "}\n";
    const std::string out = dir + "/out";
    const BinaryRun run = translate(out, configuration);
    EXPECT_EQ(run.exit_status, 0);
    const std::string where = "JT configuration file " + dir + "/tess.config line ";
    for (const std::string& warning :
         {where + "2 : unknown block \"Extras\"; its settings are ignored",
          where + "6 : structureOption = \"SIDEWAYS\" is not one of MONOLITHIC, PER_PART, PER_NODE, FULL_SHATTER, "
                  "CUSTOM; the default MONOLITHIC stays",
          where + "7 : unknown setting \"shading\" in block EAITranslator; ignored",
          where + "8 : autoNameSanitize = \"yes\" is not one of false, true; the default false stays",
          where + "5 : block EAITranslator has no closing \"}\"; the settings up to the end of the file are used"}) {
        EXPECT_NE(run.errors.find(warning), std::string::npos) << warning << "\n" << run.errors;
        EXPECT_NE(progress().find(warning), std::string::npos) << warning;
    }
    EXPECT_EQ(files_below(out), std::vector<std::string>{"bracket.jt"});
    EXPECT_EQ(confirm(), "0," + out + "/bracket.jt\n");
}

TEST_F(StructureOutput, OutputDirectoryOfTheConfigurationTakesANameWithoutDirectory) {
    const std::string configured = dir + "/configured";
    config_test::make_dir(configured);
    write_file(dir + "/tess.config", shipped_configuration_with({{"OutputDirectory", configured}}));
    const BinaryRun run = run_binary(program, {model, "bare.jt", "progress_file", dir + "/progress.log"}, dir);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(files_below(configured), std::vector<std::string>{"bare.jt"});
    EXPECT_EQ(progress().find("JT configuration file"), std::string::npos) << progress();
}
