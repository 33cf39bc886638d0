// The program with the draft option and the dimension mask on a drafted
// model holding V4 annotations: a distance, an angle, a radius, a chamfer,
// a simple text and a chained annotation of two simple texts. No type-98
// entity is reported not yet read; the simple text and the chain become
// one dimension2 each, counted in the Texts row and written as PMI. The
// four bare dimension records give no component counts (and would show
// nothing yet: their text engine, lines and graphics are not built), so
// each is reported with the error lines and makes no entity.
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
    CatiaWriterModel m;
    CatiaWriterPlane p1;
    p1.number = 1;
    catia_set_planes(m, {p1});
    CatiaWriterView front;
    front.name = "FRONT";
    front.plane = 1;
    CatiaWriterDraft a;
    a.name = "SHEET_A";
    a.views = {front};
    catia_add_draft(m, a);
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

TEST(V4AnnotationTranslation, TextsAndChainsBecomePmi) {
    const std::string dir = config_test::test_directory();
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(config_test::exists(program)) << program;
    ASSERT_TRUE(save_catia_file(dir + "/annotated.model", write_catia_model(annotations_model())));
    config_test::make_dir(dir + "/jt");
    {
        std::FILE* f = std::fopen((dir + "/dims.mask").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("ON DIM\n", f);
        std::fclose(f);
    }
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
    // bare records, and they would show nothing yet besides.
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
