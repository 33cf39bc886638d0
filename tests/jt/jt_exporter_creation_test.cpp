// Making the run's JT configuration and exporter: the handles on success,
// the messages and result 1 when the toolkit cannot make one of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "jt/export_driver.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/test_output_dir.h"

namespace {

// Runs create_jt_exporter once per creation fault and compares its result, the two handles, the
// console text and the progress file text with a table row. The fault is switched on in the entity
// factory just before the call and set back to none once the handles are checked, so it cannot
// reach the next row. The progress stream is a file opened for the row and read back through the
// same handle.
struct CreationCase {
    const char* what;
    int fault;                  // JT layer creation fault
    int result;                 // create_jt_exporter's result
    bool config_made;           // the configuration handle is set
    bool exporter_made;         // the exporter handle is set
    const char* console;        // console text
    // Kept apart from the console text because the two differ for the exporter row in the case of
    // one letter.
    const char* logged;         // progress file text
};

TEST(JtExporterCreation, HandlesOrMessages) {
    const std::vector<CreationCase> cases = {
        {"both made", JtkEntityFactory::JtkFAULT_CREATE_NONE, 0, true, true, "", ""},
        {"no configuration", JtkEntityFactory::JtkFAULT_CREATE_CONFIG, 1, false, false,
         "Failed to open a JtTk API Config\n", "Failed to open a JtTk API Config\n"},
        {"no exporter", JtkEntityFactory::JtkFAULT_CREATE_EXPORTER, 1, true, false,
         "Failed to open a JtTk API Exporter\n", "Failed to open a JtTK API Exporter\n"},
    };
    reset_run_options(run_options);
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log_path = std::string(KW_TEST_OUTPUT_DIR) + "/jt_exporter_creation_" +
                                     std::to_string(c.fault) + ".log";
        FILE* log = std::fopen(log_path.c_str(), "w+");
        ASSERT_NE(log, nullptr);
        set_progress_stream(log);
        JtkEntityFactory::setCreationFault(c.fault);

        // Both handles start non-null, so a null afterwards can only have been written by the
        // call.
        JtkConfig* config = reinterpret_cast<JtkConfig*>(&log);          // any non-null value
        JtkCADExporter* exporter = reinterpret_cast<JtkCADExporter*>(&log);
        testing::internal::CaptureStderr();
        EXPECT_EQ(create_jt_exporter(&config, &exporter, "27.0.001"), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.console);
        EXPECT_EQ(config != nullptr, c.config_made);
        EXPECT_EQ(exporter != nullptr, c.exporter_made);
        if (exporter) {
            EXPECT_EQ(exporter->refCount(), 1);
        }

        JtkEntityFactory::setCreationFault(JtkEntityFactory::JtkFAULT_CREATE_NONE);
        // The stream is detached before the file is closed, so that no later message is written to
        // a closed file. The flush and rewind are required between writing and reading one stdio
        // stream.
        set_progress_stream(nullptr);
        std::fflush(log);
        std::rewind(log);
        std::string text;
        // An int, because a char could not tell EOF from a byte of the file.
        for (int ch; (ch = std::fgetc(log)) != EOF;) text += static_cast<char>(ch);
        std::fclose(log);
        EXPECT_EQ(text, c.logged);
    }
    JtkEntityFactory::fini();
}

}  // namespace
