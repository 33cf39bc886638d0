// Program entry: the whole program run in a child process (program_main as
// main would call it), with its console output (errors on standard error,
// the rest on standard output), exit status, confirm entries and per-input
// progress files.
#include "frontend/program_entry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/banner.h"
#include "frontend/run_test_support.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/pk/pk.h"
#include "support/own_process.h"

namespace {

using run_test::ArgvView;
using run_test::expand;
using run_test::exists;
using run_test::read_file;
using run_test::write_file;

// Outcome of one program run in a child process.
struct ProgramRun {
    int exit_status = -1;   // as a calling process sees it; -1 when the child did not exit
    std::string output;     // its standard output
    std::string errors;     // its standard error
};

class ProgramEntryTest : public run_test::RunFixture {
protected:
    // Runs the program with args ($D the test directory) in a child process,
    // with the JT layer creation fault given.
    ProgramRun run_program(const std::vector<std::string>& args, int fault = 0) {
        ProgramRun outcome;
        const std::string run = std::to_string(++runs);
        const std::string output_path = path("console_" + run + ".txt");
        const std::string errors_path = path("errors_" + run + ".txt");
        ArgvView view(expand(args, dir));
        std::fflush(stdout);
        std::fflush(stderr);
        pid_t child = fork();
        if (child == 0) {
            if (!std::freopen(output_path.c_str(), "w", stdout)) _exit(99);
            if (!std::freopen(errors_path.c_str(), "w", stderr)) _exit(98);
            JtkEntityFactory::setCreationFault(fault);
            int status = program_main(view.argc(), view.argv());
            std::fflush(stdout);
            std::fflush(stderr);
            _exit(status);
        }
        EXPECT_GT(child, 0);
        int wait_status = 0;
        if (child > 0 && waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status))
            outcome.exit_status = WEXITSTATUS(wait_status);
        outcome.output = read_file(output_path);
        outcome.errors = read_file(errors_path);
        return outcome;
    }

    std::string usage(const char* program) {
        testing::internal::CaptureStdout();
        print_usage(program);
        return testing::internal::GetCapturedStdout();
    }

    int runs = 0;   // child runs so far, for unique console file names
};

TEST_F(ProgramEntryTest, UsageCasesPrintTheUsageAndExitWithZero) {
    write_config("tess.config", "");
    const std::vector<std::vector<std::string>> cases = {
        {"/opt/bin/catia4jt"},
        {"catia4jt", "-h"},
        {"catia4jt", "a.model", "-help"},
        {"catia4jt", "-output_dir", "$D", "-input_dir", "$D"},
        {"catia4jt", "a.model", "-output_file", "x.jt", "-output_dir", "$D"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.size() > 1 ? args[1] : args[0]);
        ProgramRun outcome = run_program(args);
        EXPECT_EQ(outcome.exit_status, 0);
        EXPECT_EQ(outcome.output, usage("catia4jt"));
        EXPECT_EQ(outcome.errors, "");
    }
    EXPECT_FALSE(exists(path("kwcprogress4k.log")));
}

// The kernel session starts where the toolkit is initialised with its
// kernel option and ends once the toolkit is released.
TEST_F(ProgramEntryTest, KernelSessionStartsWithTheToolkitAndEndsWithIt) {
    write_config("tess.config", "");
    KW_IN_OWN_PROCESS({
        pk_layer_stop();
        const unsigned long starts = pk_layer_starts();
        const char* const argv[] = {"catia4jt", "-h"};
        testing::internal::CaptureStdout();
        EXPECT_EQ(program_main(2, argv), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(pk_layer_starts(), starts + 1);
        EXPECT_EQ(pk_layer_is_running(), 0);
    });
}

TEST_F(ProgramEntryTest, MissingListFileIsExplainedBeforeTheUsage) {
    ProgramRun outcome = run_program({"catia4jt", "-l", "$D/none.txt", "-output_dir", "$D"});
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.errors, "ERROR : Unable open file : " + path("none.txt") + " \n");
    EXPECT_EQ(outcome.output, usage("catia4jt"));
}

struct EndToEndCase {
    const char* what;
    std::vector<std::string> args;   // $D the test directory
    int fault;                       // JT layer creation fault
    int exit_status;
    const char* errors;              // text standard error must show
};

TEST_F(ProgramEntryTest, SingleRunsEndWithTheirConfirmEntryAndStatus) {
    write_config("tess.config", "");
    write_non_catia("plain.model");
    write_session("s.session");
    const std::vector<EndToEndCase> cases = {
        {"missing input", {"catia4jt", "$D/missing.model", "out.jt", "confirm", "6"}, 0, 0,
         "  Error in accessing file - check file name $D/missing.model\n"},
        {"not a CATIA file", {"catia4jt", "$D/plain.model", "-o", "out.jt", "confirm", "6"}, 0, 0,
         "  Error opening the required CATIA model file\n   $D/plain.model\n"},
        {"exporter cannot be made", {"catia4jt", "$D/s.session", "out.jt", "confirm", "6"},
         JtkEntityFactory::JtkFAULT_CREATE_EXPORTER, 1, "Failed to open a JtTk API Exporter\n"},
        {"configuration of the exporter cannot be made", {"catia4jt", "$D/s.session", "confirm", "6"},
         JtkEntityFactory::JtkFAULT_CREATE_CONFIG, 1, "Failed to open a JtTk API Config\n"},
    };
    for (const EndToEndCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(confirm_file_path(6).c_str());
        ProgramRun outcome = run_program(c.args, c.fault);
        EXPECT_EQ(outcome.exit_status, c.exit_status);
        EXPECT_NE(outcome.errors.find(expand(c.errors, dir)), std::string::npos) << outcome.errors;
        EXPECT_EQ(outcome.output.find("Error"), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find("ERROR"), std::string::npos) << outcome.output;
        EXPECT_EQ(confirm_lines(6), std::vector<std::string>{"1"});
    }
}

TEST_F(ProgramEntryTest, ListBatchRunsEveryInputWithItsOwnProgressFile) {
    write_config("tess.config", "");
    config_test::make_dir(path("out"));
    const std::string utf8 = "r\xC3\xA9sum\xC3\xA9";
    write_non_catia("first.model");
    write_non_catia(utf8 + ".model");
    write_file(path("list.txt"),
               path("first.model") + "\r\n\r\n" + path("missing.model") + "\r\n" + path(utf8 + ".model") + "\r\n");
    ProgramRun outcome =
        run_program({"catia4jt", "-l", "$D/list.txt", "-output_dir", "$D/out", "confirm", "7"});
    EXPECT_EQ(outcome.exit_status, 0);
    // Three runs in list order, each confirmed, none as a success.
    EXPECT_EQ(confirm_lines(7), (std::vector<std::string>{"1", "1", "1"}));
    for (const std::string& base : {std::string("first"), std::string("missing"), utf8}) {
        SCOPED_TRACE(base);
        std::string progress = read_file(path("out/" + base + ".log"));
        EXPECT_NE(progress.find("CATIA Model   : " + path(base + ".model")), std::string::npos) << progress;
        EXPECT_NE(progress.find("JT File       : " + path("out/" + base + ".jt")), std::string::npos) << progress;
    }
    // The UTF-8 name reached the run intact.
    EXPECT_NE(outcome.errors.find("  Error opening the required CATIA model file\n   " + path(utf8 + ".model")),
              std::string::npos)
        << outcome.errors;
    EXPECT_LT(outcome.errors.find(path("first.model")), outcome.errors.find(path("missing.model")));
    EXPECT_LT(outcome.output.find(path("first.model")), outcome.output.find(path("missing.model")));
}

TEST_F(ProgramEntryTest, ExitStatusIsThatOfTheLastRun) {
    write_config("tess.config", "");
    config_test::make_dir(path("out"));
    write_session("a.session");
    write_file(path("list.txt"), path("a.session") + "\n" + path("missing.model") + "\n");
    // The exporter fails in the first run only; the second stops before it.
    ProgramRun outcome = run_program({"catia4jt", "-l", "$D/list.txt", "-output_dir", "$D/out"},
                                     JtkEntityFactory::JtkFAULT_CREATE_EXPORTER);
    EXPECT_NE(outcome.errors.find("Failed to open a JtTk API Exporter\n"), std::string::npos);
    EXPECT_EQ(outcome.exit_status, 0);

    write_file(path("list.txt"), path("missing.model") + "\n" + path("a.session") + "\n");
    outcome = run_program({"catia4jt", "-l", "$D/list.txt", "-output_dir", "$D/out"},
                          JtkEntityFactory::JtkFAULT_CREATE_EXPORTER);
    EXPECT_EQ(outcome.exit_status, 1);
}

}  // namespace
