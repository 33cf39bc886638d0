// The program with the draft option on a drafted model holding a classic
// distance dimension and a NOTE: both annotations reach the JT part as
// stroked PMI entities, the dimension with its lines and arrowheads, and
// the console names what is not written yet (their semantic content).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer_drafts.h"
#include "support/catia_model_writer_drawing.h"

namespace {

using namespace program_run;

CatiaWriterModel distance_and_note_model() {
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
    CatiaClassicDimension d;
    d.subtype = 16;
    d.x = 10;
    d.y = 20;
    d.values = {40.0};
    m.entities.push_back(catia_classic_dimension(d, m.form, 1));
    CatiaDrawText note;
    note.kind = 0;
    note.x = 5;
    note.y = 5;
    note.font = 1;
    note.pieces = {{1, "NOTE TEXT"}};
    m.entities.push_back(catia_draw_text(note, m.form, 1));
    return m;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(DraftPmiTranslation, DistanceAndNoteBecomeTwoStrokedPmiEntities) {
    const std::string dir = config_test::test_directory();
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(exists(program)) << program;
    ASSERT_TRUE(save_catia_file(dir + "/drafted.model", write_catia_model(distance_and_note_model())));
    config_test::make_dir(dir + "/jt");
    {
        std::FILE* f = std::fopen((dir + "/dims.mask").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("ON DIM\n", f);
        std::fclose(f);
    }
    const std::vector<std::string> arguments = {dir + "/drafted.model", dir + "/jt/out.jt", "progress_file",
                                                dir + "/progress.log", "mask", dir + "/dims.mask", "draft", "debug"};
    const BinaryRun run = run_binary(program, arguments, dir);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = read_file(dir + "/progress.log");
    // Two entities, one per annotation, each with its id.
    EXPECT_EQ(occurrences(log, "Added stroked PMI id "), 2u) << log;
    EXPECT_NE(log.find("Added stroked PMI id 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Added stroked PMI id 2\n"), std::string::npos) << log;
    // The dimension's graphics: its lines (sub-type 0) and its arrowheads
    // (terminator symbols, type 3) were stroked.
    EXPECT_NE(log.find("Sub-type 0 - "), std::string::npos) << log;
    EXPECT_NE(log.find("Type 3 Sub-type "), std::string::npos) << log;
    EXPECT_EQ(log.find("Annotation GCO Id"), std::string::npos) << log;
    // Their semantic content is not written yet, and the console says so.
    const std::string console = run.output + run.errors;
    EXPECT_NE(console.find("not built yet"), std::string::npos) << console;
    EXPECT_EQ(console.find("entities in drawing or view space not written"), std::string::npos) << console;
    EXPECT_TRUE(exists(dir + "/jt/out.jt"));
}

}  // namespace
