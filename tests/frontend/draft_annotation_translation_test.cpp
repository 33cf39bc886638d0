// The program with the draft option on a drafted model holding classic
// dimensions, a draw text, a draw arrow, a draw area and a V4 annotation:
// the entity summary counts what the annotation pass read, and only the V4
// annotation, a distance that shows nothing yet, is reported with an error
// line instead of being made. Without the option none is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "catia4/read/read_test_support.h"
#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer_annotations.h"
#include "support/catia_model_writer_drafts.h"
#include "support/catia_model_writer_drawing.h"
#include "support/catia_model_writer_symbols.h"
#include "support/jt_reader.h"

namespace {

CatiaWriterModel annotated_model() {
    CatiaWriterModel m = catia_front_view_model();
    m.entities.push_back(catia_point(1, 2, 3));
    CatiaClassicDimension d;
    d.subtype = 16;
    d.x = 10;
    d.y = 20;
    d.values = {40.0};
    m.entities.push_back(catia_classic_dimension(d, m.form, 1));
    d.values = {25.0};
    m.entities.push_back(catia_classic_dimension(d, m.form, 1));
    CatiaDrawText t;
    t.kind = 1;
    t.x = 5;
    t.y = 5;
    t.font = 1;
    t.pieces = {{1, "HELLO"}};
    m.entities.push_back(catia_draw_text(t, m.form, 1));
    m.entities.push_back(catia_draw_arrow(CatiaDrawArrow{}, 1));
    CatiaDrawArea area;
    area.polygons = {{{0, 0}, {10, 0}, {10, 10}}};
    m.entities.push_back(catia_draw_area(area, 1));
    CatiaAnnotation a4;
    a4.subtype = 2;
    CatiaWriterEntity v4 = catia_annotation(a4, m.form);
    v4.view = 1;
    m.entities.push_back(v4);
    m.misc_entities.push_back(catia_drafting_standard(CatiaDraftingStandard{}, m.form));
    return m;
}

size_t annotation_occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

BinaryRun run_annotated_program(const std::string& dir, bool draft, std::string* log) {
    const std::string program = build_directory() + "/bin/catia4jt";
    EXPECT_TRUE(exists(program)) << program;
    CatiaWriterLayout layout;
    EXPECT_TRUE(save_catia_file(dir + "/annotated.model", write_catia_model(annotated_model(), &layout)));
    config_test::make_dir(dir + "/jt");
    RunSettings settings;
    settings.environment = {{"LIST_ENTITIES", "2"}};
    // Dimensions, arrows and areas are read when the mask file asks for them.
    {
        std::FILE* f = std::fopen((dir + "/dims.mask").c_str(), "w");
        EXPECT_TRUE(f);
        if (f) {
            std::fputs("ON DIM\n", f);
            std::fclose(f);
        }
    }
    std::vector<std::string> arguments = {dir + "/annotated.model", dir + "/jt/out.jt", "readents", "progress_file",
                                          dir + "/progress.log", "mask", dir + "/dims.mask"};
    if (draft) arguments.push_back("draft");
    BinaryRun run = run_binary(program, arguments, dir, settings);
    *log = read_file(dir + "/progress.log");
    return run;
}

TEST(DraftAnnotationTranslation, SummaryCountsTheAnnotations) {
    const std::string dir = config_test::test_directory();
    std::string log;
    const BinaryRun run = run_annotated_program(dir, true, &log);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("Dimensions    2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Texts         1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Cross Hatch   1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Symbols       1"), std::string::npos) << run.output;
    EXPECT_EQ(annotation_occurrences(log, "not yet read"), 0u) << log;
    EXPECT_EQ(annotation_occurrences(log, "type 98"), 1u) << log;
    EXPECT_EQ(annotation_occurrences(log, "dimension catia id"), 2u) << log;
    EXPECT_EQ(annotation_occurrences(log, "draw text catia id"), 1u) << log;
    // What was read into drawing space is not in the JT output: the console says so.
    const std::string console = run.output + run.errors;
    EXPECT_NE(console.find("entities in drawing or view space not written: the JT output holds model-space "
                           "entities only"),
              std::string::npos)
        << console;
}

TEST(DraftAnnotationTranslation, WithoutTheDraftOptionNoneIsRead) {
    const std::string dir = config_test::test_directory();
    std::string log;
    const BinaryRun run = run_annotated_program(dir, false, &log);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    EXPECT_EQ(run.output.find("Dimensions "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Texts "), std::string::npos) << run.output;
    EXPECT_EQ(annotation_occurrences(log, "dimension catia id"), 0u) << log;
    EXPECT_EQ(annotation_occurrences(log, "draw text catia id"), 0u) << log;
}

// ---- Draw symbols and draw dittos ----

// A draw line element y = 0 from x = t0 to x = t1 (normal (0, 1), distance 0).
CatiaSymbolElement symbol_line(double t0, double t1) {
    CatiaSymbolElement e;
    e.type = 81;
    e.values = {0.0, 1.0, 0.0, t0, t1};
    return e;
}

// A drafted model whose annotations come through a draw symbol and a draw
// ditto: the symbol definition "SYM" holds a draw line and a draw arrow,
// placed once without a background plane (at (10, 20), scale 2) and once on
// the plane of the view; the ditto (on the view's plane) places a workspace
// of a draw line and a draw text.
CatiaWriterModel symbol_ditto_model() {
    CatiaWriterModel m = catia_front_view_model();
    m.entities.push_back(catia_point(1, 2, 3));
    CatiaSymbolElement arrow;
    arrow.type = 100;
    arrow.subtype = 11;
    arrow.values = {1.0, 1.0, 0.5, 4.0, 1.0, 0.0};
    const int def = catia_add_symbol_definition(m, "SYM", {symbol_line(0, 5), arrow});
    m.entities.push_back(catia_draw_symbol(def, 10.0, 20.0, 0.0, 2.0, {}, 0));
    m.entities.push_back(catia_draw_symbol(def, 0.0, 0.0, 0.0, 1.0, {}, 1));
    CatiaDrawText t;
    t.kind = 1;
    t.x = 5;
    t.y = 5;
    t.font = 1;
    t.pieces = {{1, "DITTO"}};
    const int ws = catia_add_workspace(m, {catia_draw_line(0.0, 1.0, 0.0, 0.0, 3.0, 1), catia_draw_text(t, m.form, 1)});
    m.entities.push_back(catia_draw_ditto(ws, 0.0, 0.0, 0.0, 2.0, 1));
    m.misc_entities.push_back(catia_drafting_standard(CatiaDraftingStandard{}, m.form));
    return m;
}

BinaryRun run_symbol_program(const std::string& dir, bool draft, std::string* log) {
    const std::string program = build_directory() + "/bin/catia4jt";
    EXPECT_TRUE(exists(program)) << program;
    EXPECT_TRUE(save_catia_file(dir + "/symbols.model", write_catia_model(symbol_ditto_model())));
    config_test::make_dir(dir + "/jt");
    RunSettings settings;
    settings.environment = {{"LIST_ENTITIES", "2"}};
    {
        std::FILE* f = std::fopen((dir + "/dims.mask").c_str(), "w");
        EXPECT_TRUE(f);
        if (f) {
            std::fputs("ON DIM\n", f);
            std::fclose(f);
        }
    }
    std::vector<std::string> arguments = {dir + "/symbols.model", dir + "/jt/out.jt", "readents", "progress_file",
                                          dir + "/progress.log", "mask", dir + "/dims.mask"};
    if (draft) arguments.push_back("draft");
    BinaryRun run = run_binary(program, arguments, dir, settings);
    *log = read_file(dir + "/progress.log");
    return run;
}

TEST(DraftAnnotationTranslation, SymbolAndDittoContentsReachThePart) {
    const std::string dir = config_test::test_directory();
    std::string log;
    const BinaryRun run = run_symbol_program(dir, true, &log);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    // Both occurrences bring the definition's line and arrow (dimensions are
    // on, so the arrow goes through the annotation dispatch); the ditto
    // brings its workspace's line and text.
    EXPECT_EQ(annotation_occurrences(log, "draw symbol catia id"), 2u) << log;
    EXPECT_EQ(annotation_occurrences(log, "ident SYM"), 4u) << log;
    EXPECT_EQ(annotation_occurrences(log, "draw arrow  catia id"), 2u) << log;
    EXPECT_EQ(annotation_occurrences(log, "draw text catia id"), 1u) << log;
    EXPECT_EQ(annotation_occurrences(log, "not yet read"), 0u) << log;
    EXPECT_EQ(log.find("Read errors found"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    EXPECT_NE(run.output.find("Lines         3"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Symbols       2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Texts         1"), std::string::npos) << run.output;
    // All of it lies in view space (the entity loop places a symbol's and a
    // ditto's contents on the view of their background plane, plane 0
    // included). The two arrows and the text are annotations: they reach the
    // part as PMI. The three lines are view-space geometry, which the JT
    // output does not hold: the part says so and holds the model's point as
    // its only shape.
    const std::string console = run.output + run.errors;
    EXPECT_NE(console.find("3 entities in drawing or view space not written: the JT output holds model-space "
                           "entities only"),
              std::string::npos)
        << console;
    jtread::File file;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", file), "");
    size_t points = 0, others = 0;
    for (const auto& lod : file.shapeLods) (lod.second.kind == jtread::Kind::PointLod ? points : others) += 1;
    EXPECT_EQ(points, 1u);
    EXPECT_EQ(others, 0u);
    size_t annotations = 0;
    for (const auto& manager : file.pmi) annotations += manager.second.generic.size();
    EXPECT_EQ(annotations, 3u) << console;
}

TEST(DraftAnnotationTranslation, WithoutTheDraftOptionNoSymbolOrDittoIsRead) {
    const std::string dir = config_test::test_directory();
    std::string log;
    const BinaryRun run = run_symbol_program(dir, false, &log);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    EXPECT_EQ(annotation_occurrences(log, "Exploding symbol"), 0u) << log;
    EXPECT_EQ(annotation_occurrences(log, "dimension catia id"), 0u) << log;
    EXPECT_EQ(run.output.find("Dimensions "), std::string::npos) << run.output;
}

}  // namespace
