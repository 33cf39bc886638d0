// The program with the draft option and the dimension mask on a drafted
// model holding V4 annotations: a distance, an angle, a radius, a chamfer,
// a simple text and a chained annotation of two simple texts; and the same
// with an ANSI distance and a text with two leaders, whose lines reach the
// JT file's PMI. No type-98 entity is reported not yet read; the simple text and the chain become
// one dimension2 each, counted in the Texts row and written as PMI. The
// four bare dimension records give no component counts, so each is
// reported with the error lines and makes no entity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer_annotations.h"
#include "support/catia_model_writer_drafts.h"
#include "support/catia_model_writer_drawing.h"
#include "support/jt_reader.h"

namespace {

using namespace program_run;

CatiaAnnotation simple_text(const std::string& chars) {
    CatiaAnnotation a;
    a.type = 9;
    a.subtype = 1;
    a.anchor_x = 5.0;
    a.anchor_y = 6.0;
    a.text_scale = 3.5;
    a.floats = {0, 0, 0, 0, 0, 0, 0};
    a.shorts = {0};
    a.param_bytes = std::vector<int>(16, 0);
    a.param_bytes[9] = 5;
    a.param_bytes[13] = 1;
    CatiaAnnotationText t;
    t.kind = 9;
    t.chars = chars;
    a.texts = {t};
    return a;
}

CatiaWriterModel annotations_model() {
    CatiaWriterModel m = catia_front_view_model();
    auto add = [&](const CatiaAnnotation& an) {
        CatiaWriterEntity e = catia_annotation(an, m.form);
        e.view = 1;
        m.entities.push_back(e);
        return m.entities.size() - 1;
    };
    for (int type : {1, 3, 4, 6}) {
        CatiaAnnotation d;
        d.type = type;
        d.sub_type = 1;
        d.subtype = 2;
        d.values.resize(1);
        add(d);
    }
    add(simple_text("NOTE"));
    CatiaAnnotation head = simple_text("HEAD");
    head.subtype = 3;
    head.chain_element = true;
    head.has167 = true;
    const size_t h = add(head);
    CatiaAnnotation member = simple_text("ONE");
    member.entity_type = 133;
    member.chain_element = true;
    const size_t m1 = add(member);
    member.texts[0].chars = "TWO";
    const size_t m2 = add(member);
    catia_link_annotation_chain(m.entities, h, {m1, m2});
    m.misc_entities.push_back(catia_drafting_standard(CatiaDraftingStandard{}, m.form));
    return m;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// An ANSI distance of 25.4 between (0, 0) and (20, 0) with two extension
// lines from (0, -10) and (30, -10).
CatiaAnnotation ansi_distance() {
    CatiaAnnotation a;
    a.type = 1;
    a.subtype = 2;
    a.standard = 2;
    a.doubles.assign(8, 0.0);
    a.floats.assign(40, 0.0);
    a.shorts.assign(10, 0);
    a.param_bytes.assign(80, 0);
    CatiaAnnotationValue value;
    value.value = 25.4;
    value.precision = 0.1;
    a.values = {value};
    a.text_scale = 3.5;
    a.geometry_bytes = {{1, 1}, {2, 1}, {5, 1}};
    a.geometry_doubles = {{8, 0.0}, {16, 0.0}, {24, 20.0}, {32, 0.0},
                          {80, 0.0}, {88, -10.0}, {120, 30.0}, {128, -10.0}};
    a.floats[5] = 2.0;
    a.floats[27] = 0.5;
    return a;
}

// A text with two leaders of two vertices each.
CatiaAnnotation leader_text() {
    CatiaAnnotation a = simple_text("LEAD");
    a.type = 15;
    a.doubles.assign(8, 0.0);
    a.floats.assign(40, 0.0);
    a.shorts.assign(10, 0);
    CatiaAnnotationLeader one;
    one.points = {{-20, -5}, {-10, 0}};
    CatiaAnnotationLeader two;
    two.points = {{-20, 15}, {-10, 10}};
    a.leaders = {one, two};
    return a;
}

TEST(V4AnnotationTranslation, DimensionAndLeaderLinesBecomePmi) {
    const std::string dir = config_test::test_directory();
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(config_test::exists(program)) << program;
    CatiaWriterModel model = annotations_model();
    for (const CatiaAnnotation& a : {ansi_distance(), leader_text()}) {
        CatiaWriterEntity e = catia_annotation(a, model.form);
        e.view = 1;
        model.entities.push_back(e);
    }
    ASSERT_TRUE(save_catia_file(dir + "/lines.model", write_catia_model(model)));
    config_test::make_dir(dir + "/jt");
    config_test::write_file(dir + "/dims.mask", "ON DIM\n");
    const std::vector<std::string> arguments = {dir + "/lines.model", dir + "/jt/out.jt", "readents",
                                                "progress_file", dir + "/progress.log", "mask", dir + "/dims.mask",
                                                "draft", "debug"};
    RunSettings settings;
    settings.environment = {{"LIST_ENTITIES", "2"}};
    const BinaryRun run = run_binary(program, arguments, dir, settings);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = config_test::read_file(dir + "/progress.log");
    // The distance and the text with leaders join the two texts; the four
    // bare records are still refused.
    EXPECT_NE(run.output.find("Dimensions    1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Texts         3"), std::string::npos) << run.output;
    EXPECT_EQ(occurrences(log, "dimension2 catia id"), 4u) << log;
    EXPECT_EQ(occurrences(log, "type 98"), 4u) << log;
    const std::string console = run.output + run.errors;
    EXPECT_EQ(occurrences(console, "are not read yet"), 0u) << console;
    // The distance: its dimension line in two pieces either side of the
    // value and its two extension lines; the text: one line per leader
    // segment (two per leader).
    std::vector<size_t> lines;   // polylines per PMI entity
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/jt")) {
        if (entry.path().extension() != ".jt") continue;
        jtread::File file;
        const std::string problem = jtread::readFile(entry.path().string(), file);
        ASSERT_TRUE(problem.empty()) << entry.path() << ": " << problem;
        for (const auto& manager : file.pmi)
            for (const auto& g : manager.second.generic) lines.push_back(g.data.polylines.count());
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<size_t>{0, 0, 4, 4}));
}

// The ANSI distance with an arrowhead at each end of its dimension line
// (symbol list codes 257 and 258, arrow filled): each terminator is stored
// with the dimension-line piece it ends, at that piece's outer end.
TEST(V4AnnotationTranslation, TerminatorsAttachToTheLinePiecesTheyEnd) {
    const std::string dir = config_test::test_directory();
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(config_test::exists(program)) << program;
    CatiaAnnotation a = ansi_distance();
    a.floats.resize(60, 0.0);
    a.shorts[3] = 3;
    a.floats[13] = 1.0;
    a.floats[24] = 3.0;
    a.floats[25] = 0.5;
    a.floats[26] = 0.35;
    a.geometry_size = 256;
    a.geometry_words = {{136, 2}, {144, 257}, {146, 8}, {156, 258}, {158, 8}};
    CatiaWriterModel model = annotations_model();
    CatiaWriterEntity e = catia_annotation(a, model.form);
    e.view = 1;
    model.entities.push_back(e);
    ASSERT_TRUE(save_catia_file(dir + "/arrows.model", write_catia_model(model)));
    config_test::make_dir(dir + "/jt");
    config_test::write_file(dir + "/dims.mask", "ON DIM\n");
    const std::vector<std::string> arguments = {dir + "/arrows.model", dir + "/jt/out.jt", "progress_file",
                                                dir + "/progress.log", "mask", dir + "/dims.mask", "draft",
                                                "info", "debug_level", "10"};
    const BinaryRun run = run_binary(program, arguments, dir, RunSettings{});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = config_test::read_file(dir + "/progress.log");
    // The dimension2 dump: the two pieces of the dimension line either side
    // of the value, each holding one terminator, and the two extension lines
    // holding none; each terminator names the piece it ends.
    const size_t dump = log.find("rd->ngraphics = 4\n");
    ASSERT_NE(dump, std::string::npos) << log;
    const std::string d = log.substr(dump);
    for (const char* line : {"rd->graphics[0]->type = 0 dimension", "rd->graphics[0]->nsymbols = 1",
                             "rd->graphics[0]->term_symbols[0] = 0", "rd->graphics[1]->type = 0 dimension",
                             "rd->graphics[1]->nsymbols = 1", "rd->graphics[1]->term_symbols[0] = 1",
                             "rd->graphics[2]->type = 1 extension", "rd->graphics[2]->nsymbols = 0",
                             "rd->graphics[3]->type = 1 extension", "rd->graphics[3]->nsymbols = 0",
                             "rd->nsymbols = 2", "rd->term_symbols[0]->type = 1 Arrow",
                             "rd->term_symbols[0]->assoc_graphics = 0", "rd->term_symbols[1]->type = 1 Arrow",
                             "rd->term_symbols[1]->assoc_graphics = 1"})
        EXPECT_NE(d.find(line), std::string::npos) << line << "\n" << d.substr(0, 6000);
    const std::string console = run.output + run.errors;
    EXPECT_EQ(occurrences(console, "are not read yet"), 0u) << console;
}

TEST(V4AnnotationTranslation, TextsAndChainsBecomePmi) {
    const std::string dir = config_test::test_directory();
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(config_test::exists(program)) << program;
    ASSERT_TRUE(save_catia_file(dir + "/annotated.model", write_catia_model(annotations_model())));
    config_test::make_dir(dir + "/jt");
    config_test::write_file(dir + "/dims.mask", "ON DIM\n");
    const std::vector<std::string> arguments = {dir + "/annotated.model", dir + "/jt/out.jt", "readents",
                                                "progress_file", dir + "/progress.log", "mask", dir + "/dims.mask",
                                                "draft", "debug"};
    RunSettings settings;
    settings.environment = {{"LIST_ENTITIES", "2"}};
    const BinaryRun run = run_binary(program, arguments, dir, settings);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = config_test::read_file(dir + "/progress.log");
    EXPECT_EQ(occurrences(log, "not yet read"), 0u) << log;
    EXPECT_NE(run.output.find("Texts         2"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Dimensions "), std::string::npos) << run.output;
    EXPECT_EQ(occurrences(log, "dimension2 catia id"), 2u) << log;   // the two "processed" lines
    // The four dimensions: their component counts cannot be read from these
    // bare records.
    EXPECT_EQ(occurrences(log, "type 98"), 4u) << log;
    EXPECT_EQ(occurrences(log, "Error: for annotation type "), 4u) << log;
    // The placeholders say once on the console that the drawing is missing;
    // the terminator symbols are read.
    const std::string console = run.output + run.errors;
    EXPECT_EQ(occurrences(console, "V4 annotation terminator symbols are not read yet"), 0u) << console;
    // Both reach the JT part as PMI.
    EXPECT_EQ(occurrences(log, "Added stroked PMI id "), 2u) << log;
    size_t generic = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/jt")) {
        if (entry.path().extension() != ".jt") continue;
        jtread::File file;
        const std::string problem = jtread::readFile(entry.path().string(), file);
        ASSERT_TRUE(problem.empty()) << entry.path() << ": " << problem;
        for (const auto& manager : file.pmi) generic += manager.second.generic.size();
    }
    EXPECT_EQ(generic, 2u);
}

}  // namespace
