// The program with the draft option and the dimension mask on a drafted
// model holding one V4 distance annotation with its value (25.4) and a text
// before it: the dimension text engine lays both out over the dimension
// line, so the distance becomes one dimension2 counted in the Dimensions
// row, no type-98 entity is reported not read, and its texts reach the JT
// file's PMI.
#include <gtest/gtest.h>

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

// A distance from (0, 0) to (20, 0) with its value and a text before it.
CatiaAnnotation laid_out_distance() {
    CatiaAnnotation a;
    a.type = 1;
    a.sub_type = 1;
    a.subtype = 2;
    a.doubles.assign(8, 0.0);
    a.floats.assign(40, 0.0);
    a.shorts.assign(10, 0);
    a.param_bytes.assign(80, 0);
    a.floats[5] = 2.0;
    CatiaAnnotationValue v;
    v.value = 25.4;
    v.precision = 0.1;
    a.values = {v};
    a.text_scale = 3.5;
    CatiaAnnotationText before;
    before.kind = 3;
    before.chars = "L=";
    a.texts = {before};
    a.geometry_bytes = {{1, 1}, {2, 1}, {5, 1}};
    a.geometry_doubles = {{8, 0.0}, {16, 0.0}, {24, 20.0}, {32, 0.0}};
    a.has167 = true;
    return a;
}

CatiaWriterModel distance_model(const CatiaAnnotation& distance = laid_out_distance()) {
    CatiaWriterModel m = catia_front_view_model();
    CatiaWriterEntity e = catia_annotation(distance, m.form);
    e.view = 1;
    m.entities.push_back(e);
    m.misc_entities.push_back(catia_drafting_standard(CatiaDraftingStandard{}, m.form));
    return m;
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(V4DimensionTextTranslation, DistanceValueTextReachesThePmi) {
    const std::string dir = config_test::test_directory();
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(config_test::exists(program)) << program;
    ASSERT_TRUE(save_catia_file(dir + "/distance.model", write_catia_model(distance_model())));
    config_test::make_dir(dir + "/jt");
    config_test::write_file(dir + "/dims.mask", "ON DIM\n");
    const std::vector<std::string> arguments = {dir + "/distance.model", dir + "/jt/out.jt", "readents",
                                                "progress_file", dir + "/progress.log", "mask", dir + "/dims.mask",
                                                "draft", "debug"};
    RunSettings settings;
    settings.environment = {{"LIST_ENTITIES", "2"}};
    const BinaryRun run = run_binary(program, arguments, dir, settings);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = config_test::read_file(dir + "/progress.log");
    EXPECT_EQ(count_of(log, "not yet read"), 0u) << log;
    EXPECT_EQ(count_of(log, "Error: for annotation type "), 0u) << log;
    EXPECT_NE(run.output.find("Dimensions    1"), std::string::npos) << run.output;
    EXPECT_EQ(count_of(log, "dimension2 catia id"), 1u) << log;
    // Its texts in the PMI: the value and the text before it.
    size_t elements = 0;
    bool value = false, before = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/jt")) {
        if (entry.path().extension() != ".jt") continue;
        jtread::File file;
        const std::string problem = jtread::readFile(entry.path().string(), file);
        ASSERT_TRUE(problem.empty()) << entry.path() << ": " << problem;
        for (const auto& manager : file.pmi) {
            const jtread::PmiManager& p = manager.second;
            elements += p.dimensions.size() + p.notes.size() + p.generic.size();
            for (const std::string& s : p.strings) {
                if (s.find("25.4") != std::string::npos) value = true;
                if (s.find("L=") != std::string::npos) before = true;
            }
        }
    }
    EXPECT_EQ(elements, 1u);
    EXPECT_TRUE(value);
    EXPECT_TRUE(before);
}

// A distance shown with a second (dual) value: its two value texts, both
// of kind 1, make one "Dimension value" text block of two sub texts.
TEST(V4DimensionTextTranslation, TwoValueTextsMakeOneValueBlock) {
    const std::string dir = config_test::test_directory();
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(config_test::exists(program)) << program;
    CatiaAnnotation a = laid_out_distance();
    a.texts.clear();
    CatiaAnnotationValue dual = a.values[0];
    dual.value = 1.0;
    a.values.push_back(dual);
    a.value_mode = 2;
    ASSERT_TRUE(save_catia_file(dir + "/dual.model", write_catia_model(distance_model(a))));
    config_test::make_dir(dir + "/jt");
    config_test::write_file(dir + "/dims.mask", "ON DIM\n");
    const std::vector<std::string> arguments = {dir + "/dual.model", dir + "/jt/out.jt", "progress_file",
                                                dir + "/progress.log", "mask", dir + "/dims.mask", "draft",
                                                "info", "debug_level", "10"};
    const BinaryRun run = run_binary(program, arguments, dir, RunSettings{});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = config_test::read_file(dir + "/progress.log");
    // The dump of the dimension2: one text block, of the value type, holding
    // the main value above the line and the dual value below it.
    const size_t dump = log.find("GCO DIMENSION2 OBJECT STRUCTURE");
    ASSERT_NE(dump, std::string::npos) << log;
    const size_t next = log.find("GCO DIMENSION2 OBJECT STRUCTURE", dump + 1);
    const std::string d = log.substr(dump, next == std::string::npos ? std::string::npos : next - dump);
    for (const char* line : {"rd->ntext = 1\n", "rd->text_type = 1 Dimension value\n", "rd->nstxt = 2\n",
                             "rd->stxt[0]->string->nchars = 4\n", "rd->stxt[0]->origin.y = 2.750000\n",
                             "rd->stxt[1]->string->nchars = 1\n", "rd->stxt[1]->string->gco_chars[0] = 49  '1'\n",
                             "rd->stxt[1]->origin.y = -2.750000\n"})
        EXPECT_NE(d.find(line), std::string::npos) << line << d.substr(0, 4000);
    EXPECT_EQ(count_of(d, "rd->text_type = "), 1u) << d.substr(0, 4000);
}

}  // namespace
