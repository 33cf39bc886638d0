// The program with the draft option, the property map file and PMI
// interface level 2 on a drafted model holding a NOTE (and a classic
// distance): the note's PMI entity carries its semantic note content (text
// name, items, identifier, outline, language) and its summary text, and its
// texts show as strokes; with semantic_pmi the note alone is written, its
// text stroked into the entity.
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

std::vector<std::string> note_properties(const jtread::PmiGenericEntity& e, const std::string& key) {
    std::vector<std::string> out;
    for (const jtread::PmiProperty& p : e.properties)
        if (p.key == key) out.push_back(p.value);
    return out;
}

struct NoteRun {
    std::vector<jtread::PmiGenericEntity> generic;
    std::vector<std::vector<std::string>> strings;   // each entity's manager's string table
    std::string problem;
};

// Translates the model with the given extra options; the generic PMI entities written.
NoteRun translate_drafted_note(const std::string& name, const std::vector<std::string>& extra) {
    NoteRun out;
    const std::string dir = config_test::test_directory() + "/" + name;
    config_test::make_dir(dir);
    const std::string program = build_directory() + "/bin/catia4jt";
    if (!exists(program)) {
        out.problem = "no program " + program;
        return out;
    }
    if (!save_catia_file(dir + "/drafted.model", write_catia_model(distance_and_note_model()))) {
        out.problem = "model not written";
        return out;
    }
    config_test::make_dir(dir + "/jt");
    for (const auto& file : {std::pair<std::string, std::string>{"dims.mask", "ON DIM\n"},
                             std::pair<std::string, std::string>{"props.map", "# no mapped properties\n"}}) {
        std::FILE* f = std::fopen((dir + "/" + file.first).c_str(), "w");
        if (!f) {
            out.problem = "cannot write " + file.first;
            return out;
        }
        std::fputs(file.second.c_str(), f);
        std::fclose(f);
    }
    std::vector<std::string> arguments = {dir + "/drafted.model", dir + "/jt/out.jt", "progress_file",
                                          dir + "/progress.log", "mask", dir + "/dims.mask", "draft",
                                          "cad_prop_map_file", dir + "/props.map", "pmi_if_level", "2"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const BinaryRun run = run_binary(program, arguments, dir);
    if (run.exit_status != 0) {
        out.problem = "exit " + std::to_string(run.exit_status) + ": " + run.output + run.errors;
        return out;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/jt")) {
        if (entry.path().extension() != ".jt") continue;
        jtread::File file;
        const std::string problem = jtread::readFile(entry.path().string(), file);
        if (!problem.empty()) {
            out.problem = entry.path().string() + ": " + problem;
            return out;
        }
        for (const auto& manager : file.pmi)
            for (const jtread::PmiGenericEntity& g : manager.second.generic) {
                out.generic.push_back(g);
                std::vector<std::string> texts;
                for (const jtread::PmiText& t : g.data.texts) texts.push_back(manager.second.text(t.stringId));
                out.strings.push_back(texts);
            }
    }
    return out;
}

TEST(DraftNotePmiTranslation, TheNoteCarriesItsSemanticContentAndShowsItsTextAsStrokes) {
    const NoteRun run = translate_drafted_note("stroked", {});
    ASSERT_EQ(run.problem, "");
    ASSERT_EQ(run.generic.size(), 2u);
    int notes = 0;
    for (size_t i = 0; i < run.generic.size(); ++i) {
        const jtread::PmiGenericEntity& e = run.generic[i];
        if (e.type != 0x0100) continue;
        ++notes;
        EXPECT_EQ(note_properties(e, "CAD_PMI_STRING"), std::vector<std::string>{"TXT\\wNOTE TEXT"});
        EXPECT_EQ(note_properties(e, "Text0.Name"), std::vector<std::string>{"note text"});
        EXPECT_EQ(note_properties(e, "Identifier"), std::vector<std::string>{"note identifier"});
        EXPECT_EQ(note_properties(e, "Revision"), std::vector<std::string>{"note revision ..."});
        EXPECT_EQ(note_properties(e, "Text0.Outline"), std::vector<std::string>{"1"});
        EXPECT_EQ(note_properties(e, "Text0.Item0.Format"), std::vector<std::string>{"6"});
        EXPECT_EQ(note_properties(e, "Text0.Item0.Language"), std::vector<std::string>{"English"});
        // The note's item is written as a string of the entity.
        bool item = false;
        for (const std::string& s : run.strings[i]) item = item || s == "NOTE TEXT";
        EXPECT_TRUE(item);
        // Its drawing: the stroked text of the draw text as polylines or text strokes.
        size_t strokes = e.data.polylines.count();
        for (const jtread::PmiText& t : e.data.texts) strokes += t.strokes.count();
        EXPECT_GT(strokes, 0u);
    }
    EXPECT_EQ(notes, 1);
}

TEST(DraftNotePmiTranslation, InTheSemanticModeTheNoteTextIsStrokedIntoTheEntity) {
    const NoteRun run = translate_drafted_note("semantic", {"semantic_pmi"});
    ASSERT_EQ(run.problem, "");
    // Only the note has a writer in this mode.
    ASSERT_EQ(run.generic.size(), 1u);
    const jtread::PmiGenericEntity& e = run.generic[0];
    EXPECT_EQ(e.type, 0x0100);
    EXPECT_EQ(note_properties(e, "Text0.Name"), std::vector<std::string>{"note text"});
    EXPECT_EQ(note_properties(e, "CAD_PMI_STRING"), std::vector<std::string>{"TXT\\wNOTE TEXT"});
    // One stroked text "NOTE TEXT": its strokes lie in its box.
    size_t stroked = 0;
    for (size_t k = 0; k < e.data.texts.size(); ++k) {
        const jtread::PmiText& t = e.data.texts[k];
        if (t.strokes.count() == 0) continue;
        ++stroked;
        EXPECT_EQ(run.strings[0][k], "NOTE TEXT");
        for (size_t p = 0; p + 1 < t.strokes.coords.size(); p += 2) {
            EXPECT_GE(t.strokes.coords[p], t.box[0] - 1e-3f);
            EXPECT_LE(t.strokes.coords[p], t.box[2] + 1e-3f);
            EXPECT_GE(t.strokes.coords[p + 1], t.box[1] - 1e-3f);
            EXPECT_LE(t.strokes.coords[p + 1], t.box[5] + 1e-3f);
        }
    }
    EXPECT_EQ(stroked, 1u);
}

}  // namespace
