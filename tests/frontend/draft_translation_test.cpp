// The program with the draft option on a model of two drafts, three views
// and draw points, lines and circles on two background planes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catia4/read/read_test_support.h"
#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer_drafts.h"

namespace {

CatiaWriterModel drafted_model() {
    CatiaWriterModel m;
    CatiaWriterPlane p1, p2, p3;
    p1.number = 1;
    p2.number = 2;
    p2.origin = {100, 0, 0};
    p3.number = 3;
    catia_set_planes(m, {p1, p2, p3});
    CatiaWriterView front;
    front.name = "FRONT";
    front.plane = 1;
    CatiaWriterView side = front;
    side.name = "SIDE";
    side.plane = 2;
    CatiaWriterView detail = front;
    detail.name = "DETAIL";
    detail.plane = 2;
    detail.scale = 2.0;
    CatiaWriterDraft a;
    a.name = "SHEET_A";
    a.views = {front, side};
    CatiaWriterDraft b;
    b.name = "SHEET_B";
    b.views = {detail};
    catia_add_draft(m, a);
    catia_add_draft(m, b);
    m.entities.push_back(catia_draw_point(1, 2, 1));
    m.entities.push_back(catia_draw_line(0, 1, 5, -2, 3, 2));
    m.entities.push_back(catia_draw_circle(1, 1, 2, 0, 1, 1));
    m.entities.push_back(catia_draw_point(7, 7, 3));   // plane 3: no view shows it
    m.entities.push_back(catia_point(1, 2, 3));
    return m;
}

TEST(DraftTranslation, ProgramReadsDraftsViewsAndDrawElements) {
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(exists(program)) << program;
    const std::string dir = config_test::test_directory();
    CatiaWriterLayout layout;
    ASSERT_TRUE(save_catia_file(dir + "/drafts.model", write_catia_model(drafted_model(), &layout)));
    config_test::make_dir(dir + "/jt");
    RunSettings settings;
    settings.environment = {{"LIST_ENTITIES", "2"}};
    const std::vector<std::string> arguments = {dir + "/drafts.model", dir + "/jt/out.jt", "draft", "readents",
                                                "progress_file", dir + "/progress.log"};
    const BinaryRun run = run_binary(program, arguments, dir, settings);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = read_file(dir + "/progress.log");
    EXPECT_EQ(log.find("drafts not yet read"), std::string::npos) << log;
    EXPECT_EQ(log.find("Read errors found"), std::string::npos) << log;
    // No entity failed or was left unread.
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("not yet read"), std::string::npos) << log;
    EXPECT_NE(run.output.find("Drawings      2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Views         3"), std::string::npos) << run.output;
    // The drawings and views themselves have no JT element: the console (its
    // error stream, as with every warning) says so.
    auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = run.errors.find(text); at != std::string::npos; at = run.errors.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("WARNING : Drawing GCO Id "), 2u) << run.errors;
    EXPECT_EQ(count("WARNING : Drawing view GCO Id "), 3u) << run.errors;
    // The draw line, the two draw points on planes 1 and 2 and the circle
    // are read; the point on plane 3 is not.
    const size_t n = layout.entity_numbers.size();
    for (size_t k = n - 5; k < n - 2; ++k) {
        EXPECT_NE(log.find("catia id " + std::to_string(layout.entity_numbers[k]) + " "), std::string::npos)
            << k << log;
    }
    EXPECT_EQ(log.find("catia id " + std::to_string(layout.entity_numbers[n - 2]) + " "), std::string::npos) << log;
}

}  // namespace
