// The program with the draft option, the property map file and PMI
// interface level 2 on a drafted model holding a toleranced classic
// distance, a diameter and a NOTE: each annotation's PMI entity carries its
// semantic summary text, and the dimensions their semantic values,
// tolerances, displays and texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer_drafts.h"
#include "support/catia_model_writer_drawing.h"
#include "support/jt_reader.h"

namespace {

using namespace program_run;

// The expected counts in the test depend on this model. The two classic dimensions and the draw
// text become three generic PMI entities, two of type 0x0082 and one of type 0x0100. The drafting
// standard goes into misc_entities, apart from the annotations, and adds nothing to that count. An
// annotation added here must be added to the counts too.
CatiaWriterModel semantic_model() {
    CatiaWriterModel m = catia_front_view_model();
    CatiaClassicDimension d;
    d.subtype = 16;
    d.x = 10;
    d.y = 20;
    d.values = {40.0};
    d.tolerance_mode = 1;
    d.tolerances = {{0.2, -0.1}};
    d.witness = {{1, 10.0}, {1, 10.0}};
    m.entities.push_back(catia_classic_dimension(d, m.form, 1));
    // No tolerance is set on this one, unlike the distance with its 0.2 and -0.1. The test still
    // looks for LowerDelta and UpperDelta on both dimensions, so those properties must be written
    // for a dimension without tolerances as well.
    CatiaClassicDimension diameter;
    diameter.subtype = 81;
    diameter.x = 30;
    diameter.y = 30;
    diameter.values = {10.0};
    m.entities.push_back(catia_classic_dimension(diameter, m.form, 1));
    CatiaDrawText note;
    note.kind = 0;
    note.x = 5;
    note.y = 5;
    note.font = 1;
    note.pieces = {{1, "NOTE TEXT"}};
    m.entities.push_back(catia_draw_text(note, m.form, 1));
    m.misc_entities.push_back(catia_drafting_standard(CatiaDraftingStandard{}, m.form));
    return m;
}

// Gives the value of the first property with this key. The marker returned when there is none
// keeps a missing property apart from one that is present with an empty value.
std::string property_of(const jtread::PmiGenericEntity& e, const std::string& key) {
    for (const jtread::PmiProperty& p : e.properties)
        if (p.key == key) return p.value;
    return "<absent>";
}

TEST(DraftSemanticPmiTranslation, EntitiesCarryTheirSummaryTextAndDimensionsTheirValues) {
    const std::string dir = config_test::test_directory();
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(exists(program)) << program;
    ASSERT_TRUE(save_catia_file(dir + "/drafted.model", write_catia_model(semantic_model())));
    config_test::make_dir(dir + "/jt");
    for (const auto& file : {std::pair<std::string, std::string>{"dims.mask", "ON DIM\n"},
                             std::pair<std::string, std::string>{"props.map", "# no mapped properties\n"}}) {
        std::FILE* f = std::fopen((dir + "/" + file.first).c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs(file.second.c_str(), f);
        std::fclose(f);
    }
    const std::vector<std::string> arguments = {dir + "/drafted.model", dir + "/jt/out.jt", "progress_file",
                                                dir + "/progress.log", "mask", dir + "/dims.mask", "draft",
                                                "cad_prop_map_file", dir + "/props.map", "pmi_if_level", "2"};
    const BinaryRun run = run_binary(program, arguments, dir);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    ASSERT_TRUE(exists(dir + "/jt/out.jt"));

    std::vector<jtread::PmiGenericEntity> generic;
    // The whole directory is searched, not just out.jt, and the entities of every .jt file are
    // pooled. An annotation written to two files would therefore count twice and break the total
    // of three.
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/jt")) {
        if (entry.path().extension() != ".jt") continue;
        jtread::File file;
        const std::string problem = jtread::readFile(entry.path().string(), file);
        ASSERT_TRUE(problem.empty()) << entry.path() << ": " << problem;
        for (const auto& manager : file.pmi)
            generic.insert(generic.end(), manager.second.generic.begin(), manager.second.generic.end());
    }
    ASSERT_EQ(generic.size(), 3u);
    int dimensions = 0, notes = 0;
    for (const jtread::PmiGenericEntity& e : generic) {
        const std::string summary = property_of(e, "CAD_PMI_STRING");
        if (e.type == 0x0082) {
            ++dimensions;
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means the summary begins with DIM, a backslash and w. The same text further along
            // gives npos and fails.
            EXPECT_EQ(summary.rfind("DIM\\w", 0), 0u) << summary;
            // The semantic content: type, value, tolerances and display.
            EXPECT_NE(property_of(e, "Type"), "<absent>");
            EXPECT_NE(property_of(e, "Value"), "<absent>");
            EXPECT_NE(property_of(e, "LowerDelta"), "<absent>");
            EXPECT_NE(property_of(e, "UpperDelta"), "<absent>");
            EXPECT_NE(property_of(e, "ToleranceDisplay"), "<absent>");
            EXPECT_NE(property_of(e, "Text0.Name"), "<absent>");
            // Its written texts show as strokes (JT 8.1 has no fonts).
            size_t stroked = 0;
            // Each comparison adds 0 or 1, so this counts texts that have strokes, not the
            // strokes: counts of 4, 0 and 2 give 2.
            for (const jtread::PmiText& t : e.data.texts) stroked += t.strokes.count() > 0;
            EXPECT_GE(stroked, 1u);
        }
        if (e.type == 0x0100) {
            ++notes;
            EXPECT_EQ(summary.rfind("TXT\\w", 0), 0u) << summary;
        }
    }
    // With the total fixed at three, 2 and 1 here also prove that no entity of another type was
    // written.
    EXPECT_EQ(dimensions, 2);
    EXPECT_EQ(notes, 1);
}

}  // namespace
