// The jt_xt_brep mode: the JT file holds the JT B-rep segment of jt_brep and
// no XT B-rep segment, and the run says so once, as a warning on the
// console and in the progress file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "base/run_options.h"
#include "jt/export_driver.h"
#include "jt/jt_brep_writer.h"
#include "jt/jt_exporter_setup.h"
#include "jt/jt_output_test_support.h"
#include "platform/jtk/jtk_brep.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/brep_test_solids.h"
#include "support/console_capture.h"

namespace {

const char kNoXtSegment[] = "jt_xt_brep: no XT B-rep segment can be written";

size_t xt_mode_occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class JtXtBrepMode : public JtShapeTest {
protected:
    void SetUp() override {
        JtShapeTest::SetUp();
        unsetenv("KW_XT_BREP_ON");
        run_options.screenprint = 1;
        solids_ = make_test_block();
    }
    void TearDown() override {
        free_gco_block(&solids_);
        unsetenv("KW_XT_BREP_ON");
        run_options.jt_brep = 2;
        run_options.classify = 0;
        JtShapeTest::TearDown();
    }

    // One run's JT part: the run's exporter set up as the run driver sets it
    // up, then three cubes written as JT B-rep into one part. The console
    // text of the run.
    std::string run_with_three_solids() {
        ConsoleCapture console;
        JtkConfig* config = nullptr;
        JtkCADExporter* exporter = nullptr;
        EXPECT_EQ(create_jt_exporter(&config, &exporter, nullptr), 0);
        JtkPart* part = JtkEntityFactory::createPart("solids");
        JtkBrep* brep = JtkEntityFactory::createBrep();
        for (double size : {1.0, 2.0, 3.0}) {
            const TestSolid cube = append_test_cube(&solids_, size);
            int status = -1;
            JtkRegion* region = put_brep_jt(&solids_, cube.solid, 0, nullptr, 1, &status);
            EXPECT_NE(region, nullptr);
            if (region) brep->addRegion(region);
        }
        part->addBrep(brep);
        EXPECT_EQ(brep->numEntities(JtkREGION), 3);
        return console.text();
    }

    gco_block solids_{};
};

// With jt_xt_brep each run says once, on the console and in the progress
// file, that no XT segment is written, however many solids it writes; a
// second run says it again, once.
TEST_F(JtXtBrepMode, SaysOncePerRunThatNoXtSegmentIsWritten) {
    run_options.jt_brep = 1;
    run_options.classify = 1;   // each line behind its level's prefix
    const std::string console = run_with_three_solids();
    EXPECT_EQ(xt_mode_occurrences(written(), std::string("WARN : ") + kNoXtSegment), 1u) << written();
    EXPECT_EQ(xt_mode_occurrences(console, std::string("WARN : ") + kNoXtSegment), 1u) << console;
    const std::string again = run_with_three_solids();
    EXPECT_EQ(xt_mode_occurrences(written(), kNoXtSegment), 2u) << written();
    EXPECT_EQ(xt_mode_occurrences(again, kNoXtSegment), 1u) << again;
}

// Without the keyword nothing is said: jt_brep, the default direct mode and
// the environment variable that selects the exporter's XT option alone.
TEST_F(JtXtBrepMode, NothingIsSaidWithoutTheKeyword) {
    const struct {
        const char* name;
        int mode;
        bool environment;
    } cases[] = {{"jt_brep", 0, false}, {"xt_brep", 2, false}, {"jt_brep with KW_XT_BREP_ON", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_options.jt_brep = c.mode;
        if (c.environment) setenv("KW_XT_BREP_ON", "1", 1);
        const std::string console = run_with_three_solids();
        EXPECT_EQ(xt_mode_occurrences(console, kNoXtSegment), 0u) << console;
        unsetenv("KW_XT_BREP_ON");
    }
    EXPECT_EQ(xt_mode_occurrences(written(), kNoXtSegment), 0u) << written();
}

}  // namespace
