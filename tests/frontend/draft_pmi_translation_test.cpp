// The program with the draft option on a drafted model holding a classic
// distance dimension and a NOTE: both annotations reach the JT part as
// stroked PMI entities, the dimension with its lines, and their semantic
// content is written with them (the console names nothing left unwritten).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/drafted_note_model.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer_drafts.h"
#include "support/catia_model_writer_drawing.h"
#include "support/jt_reader.h"

namespace {

using namespace program_run;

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
    config_test::write_file(dir + "/dims.mask", "ON DIM\n");
    const std::vector<std::string> arguments = {dir + "/drafted.model", dir + "/jt/out.jt", "progress_file",
                                                dir + "/progress.log", "mask", dir + "/dims.mask", "draft", "debug"};
    const BinaryRun run = run_binary(program, arguments, dir);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = read_file(dir + "/progress.log");
    // Two entities, one per annotation, each with its id.
    EXPECT_EQ(occurrences(log, "Added stroked PMI id "), 2u) << log;
    EXPECT_NE(log.find("Added stroked PMI id 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Added stroked PMI id 2\n"), std::string::npos) << log;
    // The dimension's graphics: the two halves of its dimension line, broken
    // round the value. (Its arrowheads are terminator symbol records, which
    // the stroked graphics do not draw.)
    EXPECT_NE(log.find("Type 0 Sub-type 0 - 2 occurrences"), std::string::npos) << log;
    EXPECT_NE(log.find("DIMENSION2 - zero graphic entity found"), std::string::npos) << log;   // the NOTE
    EXPECT_EQ(log.find("Annotation GCO Id"), std::string::npos) << log;
    // Their semantic content is written too: nothing is left unwritten.
    const std::string console = run.output + run.errors;
    EXPECT_EQ(console.find("not built yet"), std::string::npos) << console;
    EXPECT_EQ(console.find("entities in drawing or view space not written"), std::string::npos) << console;
    ASSERT_TRUE(exists(dir + "/jt/out.jt"));

    // The JT files hold the two entities as generic PMI: a dimension (type
    // 0x0082) with polylines, and a note (0x0100).
    std::vector<jtread::PmiGenericEntity> generic;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/jt")) {
        if (entry.path().extension() != ".jt") continue;
        jtread::File file;
        const std::string problem = jtread::readFile(entry.path().string(), file);
        ASSERT_TRUE(problem.empty()) << entry.path() << ": " << problem;
        for (const auto& manager : file.pmi)
            generic.insert(generic.end(), manager.second.generic.begin(), manager.second.generic.end());
    }
    ASSERT_EQ(generic.size(), 2u);
    int dimensions = 0, notes = 0;
    for (const jtread::PmiGenericEntity& e : generic) {
        if (e.type == 0x0082) {
            ++dimensions;
            // Both halves: two lines (joined where they meet) of 3D vertices.
            EXPECT_GE(e.data.polylines.count(), 1u);
            EXPECT_GE(e.data.polylines.coords.size(), 9u);
        }
        if (e.type == 0x0100) ++notes;
    }
    EXPECT_EQ(dimensions, 1);
    EXPECT_EQ(notes, 1);
}

}  // namespace
