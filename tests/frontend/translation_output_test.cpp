// A model translated end to end by the built program: the JT file it writes,
// read back through the in-tree reader, the progress file's footer, the
// confirm file, and what the program leaves behind when the output cannot
// be written.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"

namespace {

using config_test::exists;
using config_test::read_file;
using config_test::write_file;
using program_run::BinaryRun;
using program_run::RunSettings;
using program_run::build_directory;
using program_run::run_binary;

// Closed tetrahedron with corner o and edge length s, written in edge form.
CatiaWriterEntity tetrahedron(const std::array<double, 3>& o, double s) {
    const std::vector<std::array<double, 3>> points = {
        o, {o[0] + s, o[1], o[2]}, {o[0], o[1] + s, o[2]}, {o[0], o[1], o[2] + s}};
    // Edges 1 (1,2) 2 (2,3) 3 (3,1) 4 (1,4) 5 (2,4) 6 (3,4).
    const std::vector<std::array<int, 2>> edges = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    auto facet = [](std::array<double, 3> normal, std::vector<int> loop) {
        CatiaWriterFacet f;
        f.normal = normal;
        loop.push_back(0);
        f.loops = {loop};
        return f;
    };
    const double n = 1.0 / std::sqrt(3.0);
    return catia_facetted_solid(points,
                                {{0, {facet({0, 0, -1}, {1, 2, 3})}},
                                 {0, {facet({0, -1, 0}, {1, 5, 4})}},
                                 {0, {facet({n, n, n}, {2, 6, 5})}},
                                 {0, {facet({-1, 0, 0}, {3, 4, 6})}}},
                                edges);
}

// A bracket-like model: points, lines, an arc on a plane, a polynomial curve,
// a facetted solid, and a detail BOLT (a facetted solid and a line) placed
// twice.
CatiaWriterModel bracket_model() {
    CatiaWriterModel m;
    m.entities.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));   // supports the arc
    m.entities.push_back(catia_point(0, 0, 0));
    m.entities.push_back(catia_point(40, 0, 0));
    m.entities.push_back(catia_point(40, 30, 0));
    m.entities.push_back(catia_line({0, 0, 0}, {40, 0, 0}));
    m.entities.push_back(catia_line({40, 0, 0}, {40, 30, 0}));
    m.entities.push_back(catia_conic({0, 20, 15, 5, 0, 0, 1.5}, 0));   // circle arc, radius 5
    m.entities.push_back(catia_curve({{{0, 10, 0, 0}, {30, 0, 5, 0}, {0, 0, 0, 1}}}));
    m.entities.push_back(tetrahedron({0, 0, 0}, 10));
    const int bolt = catia_add_workspace(m, {tetrahedron({0, 0, 0}, 2), catia_line({0, 0, 0}, {0, 0, 8})}, "BOLT");
    m.entities.push_back(catia_space_ditto(bolt, {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0}));
    m.entities.push_back(catia_space_ditto(bolt, {0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 200, 0}));
    return m;
}

class TranslationOutput : public program_run::ProgramRunTest {
protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        model = dir + "/bracket.model";
        ASSERT_TRUE(save_catia_file(model, write_catia_model(bracket_model())));
    }

    // Runs the program on the model into out_dir/out.jt with a progress file
    // and confirm number 7.
    BinaryRun translate(const std::string& out_dir, std::vector<std::string> extra = {},
                        const RunSettings& settings = RunSettings()) {
        std::vector<std::string> args = {model, out_dir + "/out.jt", "progress_file", dir + "/progress.log",
                                         "confirm", "7"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::remove((dir + "/kw_confirm7").c_str());
        return run_binary(program, args, dir, settings);
    }

    std::string progress() const { return read_file(dir + "/progress.log"); }
    std::string confirm() const { return read_file(dir + "/kw_confirm7"); }

    std::string model;     // the model file
};

// Files in directory whose names start with prefix.
std::vector<std::string> files_starting(const std::string& directory, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = opendir(directory.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).compare(0, prefix.size(), prefix) == 0) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The JT file read back: every graph element, atom, property and shape.
struct ReadBack {
    std::string problem;   // empty when the file was read
    jtread::File file;
};

ReadBack read_back(const std::string& path) {
    ReadBack r;
    r.problem = jtread::readFile(path, r.file);
    return r;
}

// Elements whose JT_PROP_NAME is name.
std::vector<const jtread::Element*> named(const jtread::File& f, const std::string& name) {
    std::vector<const jtread::Element*> out;
    for (const jtread::Element& e : f.elements)
        if (f.property(e.id, "JT_PROP_NAME") == name) out.push_back(&e);
    return out;
}

// The decoded contents of a file as text, one line per element, property
// and shape, leaving out the values of the keys in skipped.
std::string contents(const jtread::File& f, const std::set<std::string>& skipped) {
    std::string text;
    for (const jtread::Element& e : f.elements) {
        text += "element " + std::to_string(e.id) + " kind " + std::to_string(static_cast<int>(e.kind)) +
                " children " + std::to_string(e.children.size()) + "\n";
        for (float v : e.matrix) text += std::to_string(v) + " ";
        text += "\n";
    }
    for (const auto& p : f.properties)
        for (const auto& kv : p.second) {
            const jtread::Atom* key = f.atom(kv.first);
            const jtread::Atom* value = f.atom(kv.second);
            const std::string k = key ? key->text : "?";
            text += "property " + std::to_string(p.first) + " " + k + " = " +
                    (skipped.count(k) ? std::string("<skipped>") : value ? value->text : "?") + "\n";
        }
    for (const auto& lod : f.shapeLods) {
        text += "shape " + lod.first + "\n";
        for (float v : lod.second.positions) text += std::to_string(v) + " ";
        text += "\n";
    }
    return text;
}

// Vertices of all the shapes of a kind.
int shape_vertices(const jtread::File& f, jtread::Kind kind) {
    int count = 0;
    for (const auto& lod : f.shapeLods)
        if (lod.second.kind == kind) count += static_cast<int>(lod.second.positions.size() / 3);
    return count;
}

// The configuration the build ships, with the time stamp of the nodes left out.
void write_config_without_time_stamp(const std::string& dir) {
    write_file(dir + "/tess.config", read_file(build_directory() + "/etc/tess.config") +
                                         "\nFilter {\n    MetadataKey = \"Translation Date/Time\"\n}\n");
}

TEST_F(TranslationOutput, ModelBecomesJtFileWithTreeNamesPropertiesTransformsAndShapes) {
    const std::string out = dir + "/jt";
    config_test::make_dir(out);
    BinaryRun run = translate(out);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    ReadBack r = read_back(out + "/out.jt");
    ASSERT_EQ(r.problem, "") << run.output << run.errors;
    const jtread::File& f = r.file;

    // The tree: the root assembly named after the output, the detail BOLT
    // written once and placed twice, the loose geometry in a part of its own.
    std::vector<const jtread::Element*> roots = named(f, "out");
    ASSERT_FALSE(roots.empty()) << contents(f, {});
    std::vector<const jtread::Element*> bolts = named(f, "BOLT");
    ASSERT_FALSE(bolts.empty()) << contents(f, {});
    int instances = 0;
    std::vector<std::array<float, 2>> translations;
    for (const jtread::Element& e : f.elements) {
        if (e.kind != jtread::Kind::Instance) continue;
        ++instances;
        // The placement is an attribute of the instance.
        for (int32_t a : e.attributes) {
            const jtread::Element* t = f.element(a);
            if (t && t->kind == jtread::Kind::Transform) translations.push_back({t->matrix[12], t->matrix[13]});
        }
    }
    EXPECT_GE(instances, 2) << contents(f, {});
    std::sort(translations.begin(), translations.end());
    const std::vector<std::array<float, 2>> expected = {{0.0f, 200.0f}, {100.0f, 0.0f}};
    EXPECT_EQ(translations, expected) << contents(f, {});
    EXPECT_FALSE(named(f, "out_geom").empty()) << contents(f, {});

    // Properties of the design come with the root.
    EXPECT_EQ(f.property(roots.front()->id, "Translator Title"), "Catia V4 to JT") << contents(f, {});
    EXPECT_EQ(f.property(roots.front()->id, "Model Name"), "bracket") << contents(f, {});
    EXPECT_EQ(f.property(roots.front()->id, "JT_PROP_MEASUREMENT_UNITS"), "millimeters");

    // Shapes: the loose points and the facets. The wireframe goes into the
    // parts' JT B-rep by default, which the file does not carry; as line
    // shapes it is checked below.
    EXPECT_GE(shape_vertices(f, jtread::Kind::PointLod), 3) << contents(f, {});
    EXPECT_GE(shape_vertices(f, jtread::Kind::TriStripLod), 4) << contents(f, {});

    // The progress file ends with the footer of a created file, the confirm
    // file names it with code 0.
    const std::string log = progress();
    const size_t footer = log.rfind("JT file successfully created");
    ASSERT_NE(footer, std::string::npos) << log;
    EXPECT_EQ(log.find("Translation Complete...\n      Exporting Parts and Assembly to JT Files\n"),
              log.rfind("Translation Complete...")) << log;
    EXPECT_EQ(confirm(), "0," + out + "/out.jt\n");
    EXPECT_TRUE(files_starting(out, "out.jt.tmp").empty());

    // Lines, arc and curve as line shapes: the two lines alone give four
    // vertices, the arc and the curve are sampled.
    ASSERT_EQ(translate(out, {"no_brep_wire"}).exit_status, 0);
    ReadBack wire = read_back(out + "/out.jt");
    ASSERT_EQ(wire.problem, "");
    EXPECT_GT(shape_vertices(wire.file, jtread::Kind::PolylineLod), 8) << contents(wire.file, {});
}

TEST_F(TranslationOutput, SameRunTwiceGivesTheSameFile) {
    const std::string out = dir + "/jt";
    config_test::make_dir(out);
    // With the shipped configuration each node carries the time of the run,
    // to the second: the files agree in everything but that value.
    ASSERT_EQ(translate(out).exit_status, 0);
    ReadBack first = read_back(out + "/out.jt");
    ASSERT_EQ(first.problem, "");
    ASSERT_EQ(translate(out).exit_status, 0);
    ReadBack second = read_back(out + "/out.jt");
    ASSERT_EQ(second.problem, "");
    EXPECT_EQ(contents(first.file, {"Time stamp"}), contents(second.file, {"Time stamp"}));
    EXPECT_NE(contents(first.file, {}).find("Time stamp"), std::string::npos);

    // Without the time stamp the bytes are the same.
    write_config_without_time_stamp(dir);
    ASSERT_EQ(translate(out).exit_status, 0);
    const std::string bytes = read_file(out + "/out.jt");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(read_back(out + "/out.jt").problem, "");
    ASSERT_EQ(translate(out).exit_status, 0);
    EXPECT_TRUE(bytes == read_file(out + "/out.jt"));
    EXPECT_EQ(contents(read_back(out + "/out.jt").file, {}).find("Time stamp"), std::string::npos);
}

TEST_F(TranslationOutput, OutputExtensionOtherThanJtStaysInTheName) {
    const std::string out = dir + "/jt";
    config_test::make_dir(out);
    BinaryRun run = run_binary(program, {model, out + "/out.xyz", "progress_file", dir + "/progress.log", "confirm", "7"},
                               dir);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    ReadBack r = read_back(out + "/out.xyz.jt");
    ASSERT_EQ(r.problem, "") << run.output;
    EXPECT_FALSE(named(r.file, "out.xyz").empty());
    EXPECT_NE(progress().find(out + "/out.xyz.jt"), std::string::npos) << "the footer names the file";
    EXPECT_EQ(confirm(), "0," + out + "/out.xyz.jt\n");
}

TEST_F(TranslationOutput, AppendedProgressFileGetsNoFooterFromTheExport) {
    const std::string out = dir + "/jt";
    config_test::make_dir(out);
    BinaryRun run = translate(out, {"append_progress_file"});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_TRUE(exists(out + "/out.jt"));
    EXPECT_EQ(progress().find("JT file successfully created"), std::string::npos) << progress();
}

TEST_F(TranslationOutput, TimingFileStartsWithItsHeader) {
    const std::string out = dir + "/jt";
    config_test::make_dir(out);
    BinaryRun run = translate(out, {"timing_file", dir + "/timing.csv"});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::string timing = read_file(dir + "/timing.csv");
    EXPECT_EQ(timing.substr(0, timing.find('\n') + 1),
              "gco_id, copy, prepare, tolerant model 1, topology, faces, edges, vertices, tolerant model 2, repair, "
              "simplify, overall\n");
    EXPECT_EQ(confirm(), "0," + out + "/out.jt\n");

    // A timing file that cannot be made is reported; the JT file is still written.
    run = translate(out, {"timing_file", dir + "/no/such/dir/timing.csv"});
    EXPECT_NE(progress().find("No XT Brep Timing file available"), std::string::npos) << progress();
    EXPECT_NE(progress().find("Check permissions on file " + dir + "/no/such/dir/timing.csv"), std::string::npos);
    EXPECT_EQ(confirm(), "0," + out + "/out.jt\n");
}

TEST_F(TranslationOutput, AssemblyOnlyExportSaysSo) {
    const std::string out = dir + "/jt";
    config_test::make_dir(out);
    BinaryRun run = translate(out, {"assy_only"});
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_NE(run.output.find("Translation Complete...\n      Exporting Assembly to JT Files\n\n"), std::string::npos)
        << run.output;
    EXPECT_NE(progress().find("Translation Complete...\n      Exporting Assembly to JT Files\n\n"),
              std::string::npos);
}

TEST_F(TranslationOutput, ModelWithNothingToShowIsNotExported) {
    CatiaWriterModel m;
    m.entities.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    ASSERT_TRUE(save_catia_file(model, write_catia_model(m)));
    const std::string out = dir + "/jt";
    config_test::make_dir(out);
    BinaryRun run = translate(out);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    const std::string log = progress();
    EXPECT_NE(log.find("Translation Complete...\n      No export required\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("JT file successfully created"), std::string::npos) << log;
    EXPECT_EQ(log.find("*****", log.find("No export required")), std::string::npos) << "no footer box";
    EXPECT_FALSE(exists(out + "/out.jt"));
    EXPECT_EQ(confirm(), "1\n");
}

// A model whose read leaves only the design (its one axis system is not
// selected by default): the listing finds nothing, the run writes the empty
// part, and the block still frees its design (under LeakSanitizer a leaked
// design fails the run's exit status).
TEST_F(TranslationOutput, ModelWithNothingToListWritesTheEmptyPartAndFreesTheDesign) {
    CatiaWriterModel m;
    m.entities.push_back(catia_axis_system({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}));
    ASSERT_TRUE(save_catia_file(model, write_catia_model(m)));
    const std::string out = dir + "/jt";
    config_test::make_dir(out);
    BinaryRun run = translate(out);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("LeakSanitizer"), std::string::npos) << run.errors;
    EXPECT_NE(progress().find("No entities found\n"), std::string::npos) << progress();
    const ReadBack r = read_back(out + "/out.jt");
    EXPECT_EQ(r.problem, "");
}

TEST_F(TranslationOutput, DamagedEntityLeavesTheRestWrittenAndSaysSo) {
    CatiaWriterModel m = bracket_model();
    // A facetted solid whose facet names an edge past its edge table.
    m.entities.push_back(catia_facetted_solid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                              {{0, {CatiaWriterFacet{{0, 0, 1}, {{1, 2, 90, 0}}}}}},
                                              {{1, 2}, {2, 3}, {3, 1}}));
    ASSERT_TRUE(save_catia_file(model, write_catia_model(m)));
    const std::string out = dir + "/jt";
    config_test::make_dir(out);
    BinaryRun run = translate(out);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    ReadBack r = read_back(out + "/out.jt");
    ASSERT_EQ(r.problem, "") << run.output << run.errors;
    EXPECT_FALSE(named(r.file, "BOLT").empty());
    EXPECT_NE(progress().find("JT file created - read errors in translation"), std::string::npos) << progress();
    EXPECT_EQ(confirm(), "1," + out + "/out.jt\n");
}

TEST_F(TranslationOutput, FullDiskLeavesNoFileAndFailsTheRun) {
    // Enough scattered points that half the JT file is still far more than
    // the console and progress texts, which meet the same limit.
    CatiaWriterModel m = bracket_model();
    for (int i = 0; i < 4000; ++i)
        m.entities.push_back(catia_point(std::fmod(i * 0.37, 97.0), 50 * std::sin(i), 40 * std::cos(1.3 * i)));
    ASSERT_TRUE(save_catia_file(model, write_catia_model(m)));
    const std::string out = dir + "/jt";
    config_test::make_dir(out);
    ASSERT_EQ(translate(out).exit_status, 0);
    const size_t size = read_file(out + "/out.jt").size();
    ASSERT_GT(size, 40000u);
    std::remove((out + "/out.jt").c_str());

    RunSettings full;
    full.file_size_limit = static_cast<long>(size / 2);
    BinaryRun run = translate(out, {}, full);
    EXPECT_NE(run.exit_status, -1) << "the program ends by itself";
    EXPECT_FALSE(exists(out + "/out.jt"));
    EXPECT_TRUE(files_starting(out, "out.jt").empty()) << "no temporary file left";
    // The failure with its reason (the file and the system's error) on
    // standard error, none of it on standard output.
    EXPECT_NE(run.errors.find("Error : JT Exporter failed : writing the file failed: File too large (" + out +
                              "/out.jt)"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.output.find("JT Exporter failed"), std::string::npos) << run.output;
    const std::string code = confirm();
    ASSERT_FALSE(code.empty());
    EXPECT_NE(code.substr(0, 2), "0,") << code;
    EXPECT_NE(code, "0\n");
}

TEST_F(TranslationOutput, FailedWriteSaysWhyOnStandardErrorAndConfirmsNoFile) {
    config_test::write_file(dir + "/plain_file", "not a directory");
    struct Case {
        const char* what;
        std::string output;     // the output name
        std::string message;    // on standard error
        const char* confirmed;  // the confirm file
        std::string banner;     // the output the banner shows
        bool write_tried;       // the JT write was tried (and failed)
    };
    const Case cases[] = {
        // A directory that is not there is never made: the run stops before
        // the write.
        {"directory below a file", dir + "/plain_file/sub/out.jt",
         "Error : Output directory " + dir + "/plain_file/sub does not exist\n", "1\n",
         dir + "/plain_file/sub/out.jt", false},
        {"name of a directory", dir + "/jt/",
         "ERROR : JT file not written : the output name " + dir + "/jt/ names a directory, not a file\n", "2\n",
         dir + "/jt/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove((dir + "/kw_confirm7").c_str());
        const BinaryRun run = run_binary(
            program, {model, c.output, "progress_file", dir + "/progress.log", "confirm", "7"}, dir);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_EQ(run.output.find("Exporter failed"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("not written"), std::string::npos) << run.output;
        EXPECT_EQ(confirm(), c.confirmed);
        // Neither the banner nor the footer names a file that is not there.
        const std::string log = progress();
        EXPECT_NE(log.find("JT File       : " + c.banner + "\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("Failure to write file data to JT") != std::string::npos, c.write_tried) << log;
        EXPECT_EQ(log.find("JT file created"), std::string::npos) << log;
        EXPECT_EQ(log.find("Incomplete JT file"), std::string::npos) << log;
    }
    EXPECT_FALSE(exists(dir + "/jt"));
}

TEST_F(TranslationOutput, OutputPathThatIsNotUtf8IsAnErrorWhenKeptAsItIs) {
    const std::string out = dir + "/caf\xe9";
    config_test::make_dir(out);
    RunSettings raw;
    raw.environment = {{"KW_JT_WR_ALLOW_EXTENDED_ASCII", "1"}};
    BinaryRun run = translate(out, {}, raw);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.errors.find("is not valid"), std::string::npos) << run.output << run.errors;
    EXPECT_NE(progress().find("Invalid output path - Extended Ascii ?"), std::string::npos) << progress();
    EXPECT_FALSE(exists(out + "/out.jt"));
    EXPECT_FALSE(exists(dir + "/out.jt"));
    EXPECT_NE(progress().find("Failure to write file data to JT"), std::string::npos) << progress();
    EXPECT_EQ(confirm(), "2\n");

    // By default the Latin-1 path is taken as such and written in UTF-8.
    run = translate(out);
    EXPECT_TRUE(exists(dir + "/caf\xc3\xa9/out.jt")) << run.output << run.errors;
    EXPECT_EQ(confirm(), "0," + dir + "/caf\xc3\xa9/out.jt\n");
}

// The output directory is removed while the run is held at the writing of
// the timing file's header (a FIFO whose pipe the test keeps full).
TEST_F(TranslationOutput, OutputDirectoryRemovedDuringTheRunIsAnError) {
    const std::string out = dir + "/jt";
    config_test::make_dir(out);
    const std::string fifo = dir + "/timing.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string filler(4096, 'x');
    size_t filled = 0;
    for (;;) {
        const ssize_t n = write(writer, filler.data(), filler.size());
        if (n > 0) filled += static_cast<size_t>(n);
        if (n < static_cast<ssize_t>(filler.size())) break;
    }
    // Small writes until even one byte does not fit.
    while (write(writer, "x", 1) == 1) ++filled;

    std::vector<std::string> args = {model, out + "/out.jt", "progress_file", dir + "/progress.log",
                                     "confirm", "7", "timing_file", fifo};
    program_run::StartedRun started = program_run::start_binary(program, args, dir);
    ASSERT_GT(started.pid, 0);
    // Wait until the program holds the FIFO open (the test's own ends are
    // closed on exec): it is past the start of the output and blocked on the
    // full pipe.
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(program.c_str(), resolved), nullptr);
    const std::string exe_link = "/proc/" + std::to_string(started.pid) + "/exe";
    bool open_in_child = false;
    for (int tries = 0; tries < 4000 && !open_in_child; ++tries) {
        // Until the exec the child still holds the test's ends.
        char exe[PATH_MAX];
        const ssize_t exe_length = readlink(exe_link.c_str(), exe, sizeof exe - 1);
        if (exe_length <= 0 || std::string(exe, static_cast<size_t>(exe_length)) != resolved) {
            usleep(5000);
            continue;
        }
        const std::string fd_dir = "/proc/" + std::to_string(started.pid) + "/fd";
        if (DIR* d = opendir(fd_dir.c_str())) {
            while (dirent* e = readdir(d)) {
                char target[PATH_MAX];
                const ssize_t n = readlink((fd_dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
                if (n > 0 && std::string(target, static_cast<size_t>(n)) == fifo) open_in_child = true;
            }
            closedir(d);
        }
        if (!open_in_child) usleep(5000);
    }
    EXPECT_TRUE(open_in_child);
    if (!open_in_child) kill(started.pid, SIGKILL);   // it would wait for a reader for ever
    EXPECT_EQ(rmdir(out.c_str()), 0);
    close(writer);
    fcntl(reader, F_SETFL, 0);
    std::string timing;
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) timing.append(buffer, static_cast<size_t>(n));
    close(reader);
    BinaryRun run = program_run::finish_binary(started);

    EXPECT_EQ(timing.substr(filled, timing.find('\n', filled) + 1 - filled),
              "gco_id, copy, prepare, tolerant model 1, topology, faces, edges, vertices, tolerant model 2, repair, "
              "simplify, overall\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.errors.find("the output directory " + out + " no longer exists"), std::string::npos)
        << run.output << run.errors;
    EXPECT_FALSE(exists(out)) << "the directory is not made again";
    EXPECT_NE(progress().find("Failure to write file data to JT"), std::string::npos) << progress();
    EXPECT_EQ(progress().find("JT file created"), std::string::npos);
    EXPECT_EQ(confirm(), "2\n");
}

}  // namespace
