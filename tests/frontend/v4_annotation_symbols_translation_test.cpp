// The program with the draft option and the dimension mask on a drafted
// model holding a V4 distance annotation with an arrowhead at each end of
// its dimension line: its dimension2 is kept for the two terminator
// symbols, which the debug lines list, and the JT file stays readable.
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

// A distance from (0, 0) to (10, 0) whose symbol list holds its two ends
// (codes 257 and 258), with arrow filled (code 3) as the symbol parameter.
CatiaAnnotation arrowed_distance() {
    CatiaAnnotation a;
    a.type = 1;
    a.subtype = 2;
    a.doubles.assign(8, 0.0);
    a.floats.assign(60, 0.0);
    a.shorts.assign(10, 0);
    a.param_bytes.assign(80, 0);
    a.values.resize(1);
    a.shorts[3] = 3;
    a.floats[13] = 1.0;
    a.floats[24] = 3.0;
    a.floats[25] = 0.5;
    a.floats[26] = 0.35;
    a.geometry_size = 256;
    a.geometry_doubles = {{8, 0.0}, {16, 0.0}, {24, 10.0}, {32, 0.0}};
    a.geometry_words = {{136, 2}, {144, 257}, {146, 8}, {156, 258}, {158, 8}};
    return a;
}

CatiaWriterModel arrowed_model() {
    CatiaWriterModel m = catia_front_view_model();
    CatiaWriterEntity e = catia_annotation(arrowed_distance(), m.form);
    e.view = 1;
    m.entities.push_back(e);
    m.misc_entities.push_back(catia_drafting_standard(CatiaDraftingStandard{}, m.form));
    return m;
}

size_t count_in(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(V4AnnotationSymbolsTranslation, ArrowheadsReachTheDimension2) {
    const std::string dir = config_test::test_directory();
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(config_test::exists(program)) << program;
    ASSERT_TRUE(save_catia_file(dir + "/arrowed.model", write_catia_model(arrowed_model())));
    config_test::make_dir(dir + "/jt");
    config_test::write_file(dir + "/dims.mask", "ON DIM\n");
    const std::vector<std::string> arguments = {dir + "/arrowed.model", dir + "/jt/out.jt", "progress_file",
                                                dir + "/progress.log", "mask", dir + "/dims.mask", "draft",
                                                "debug_level", "10"};
    const BinaryRun run = run_binary(program, arguments, dir, RunSettings{});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = config_test::read_file(dir + "/progress.log");
    EXPECT_EQ(count_in(log, "Debug: Symbol type arrow filled\n"), 2u) << log;
    EXPECT_EQ(count_in(log, "Debug: symbol at 0.000000, 0.000000\n"), 1u) << log;
    EXPECT_EQ(count_in(log, "Debug: symbol at 10.000000, 0.000000\n"), 1u) << log;
    EXPECT_EQ(count_in(log, "Debug: symbol implant angle 180.000000\n"), 1u) << log;
    // Kept for its symbols alone: one entity in the Dimensions row.
    EXPECT_NE(log.find("  Dimensions    1        1"), std::string::npos) << log;
    const std::string console = run.output + run.errors;
    EXPECT_EQ(count_in(console, "V4 annotation terminator symbols are not read yet"), 0u) << console;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/jt")) {
        if (entry.path().extension() != ".jt") continue;
        jtread::File file;
        const std::string problem = jtread::readFile(entry.path().string(), file);
        EXPECT_TRUE(problem.empty()) << entry.path() << ": " << problem;
    }
}

}  // namespace
