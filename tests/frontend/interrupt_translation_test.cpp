// An interrupt (SIGINT) during the export of a model of many solids: the
// kernel operation under way stops, and the run says so. A solid whose
// kernel work or whose tessellation in the JT write the interrupt stopped is
// reported failed (an error naming it, the solid processing summary, the
// confirm code of a write problem, an incomplete file), and every solid the
// summary counts successful is in the JT file. Scripted with the kernel
// layer's interrupt hook in a child running the program, and with a real
// SIGINT sent to the built program while it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_entry.h"
#include "frontend/program_run_support.h"
#include "platform/pk/pk.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"

namespace {

using config_test::exists;
using config_test::read_file;

// Cylinders of radius 5 and height 10, one every 30 along x from x = 0.
constexpr double kSpacing = 30.0;

CatiaWriterModel row_of_cylinders(int count) {
    CatiaWriterModel m;
    for (int i = 0; i < count; ++i) catia_add_cylinder_volume(m, 5.0, 10.0, {kSpacing * i, 0, 0});
    return m;
}

// The cylinders (by their place in the row) that have triangles in the JT file.
std::set<int> cylinders_in(const std::string& jt_path) {
    std::set<int> found;
    jtread::File file;
    EXPECT_EQ(jtread::readFile(jt_path, file), "") << jt_path;
    for (const MeshTriangle& t : shape_triangles(file).triangles)
        found.insert(static_cast<int>(std::lround(t.corner[0][0] / kSpacing)));
    return found;
}

// The line n lines below the first line of text holding marker; empty when
// there is none.
std::string line_below(const std::string& text, const std::string& marker, int n) {
    size_t at = text.find(marker);
    if (at == std::string::npos) return std::string();
    for (int i = 0; i < n; ++i) {
        at = text.find('\n', at);
        if (at == std::string::npos) return std::string();
        ++at;
    }
    return text.substr(at, text.find('\n', at) - at);
}

// The first number of a summary row ("|  n  | ..."); -1 when there is none.
int first_number_of_row(const std::string& row) {
    int value = -1;
    return std::sscanf(row.c_str(), " | %d", &value) == 1 ? value : -1;
}

std::string summary_row(int processed, int successful, int failed) {
    char row[80];
    std::snprintf(row, sizeof row, "|%7d      |%7d           |%7d        |\n", processed, successful, failed);
    return row;
}

// What one run left behind.
struct InterruptedRun {
    int exit_status = -1;
    std::string output, errors, progress, confirm;
};

class InterruptTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        dir = config_test::test_directory();
        config_test::make_dir(dir + "/jt");
        model = dir + "/cylinders.model";
    }

    // The program in a child process, with the nth call of the kernel layer
    // named call interrupted (as a user's Ctrl-C arriving during it).
    InterruptedRun run_interrupting(int cylinders, const char* call, int nth) {
        EXPECT_TRUE(save_catia_file(model, write_catia_model(row_of_cylinders(cylinders))));
        const std::vector<std::string> args = {"catia4jt", model, dir + "/jt/out.jt", "progress_file",
                                               dir + "/progress.log", "confirm", "5"};
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child == 0) {
            if (!std::freopen((dir + "/stdout.txt").c_str(), "w", stdout)) _exit(99);
            if (!std::freopen((dir + "/stderr.txt").c_str(), "w", stderr)) _exit(98);
            setenv("TEMP", dir.c_str(), 1);
            setenv("TMPDIR", dir.c_str(), 1);
            unsetenv("KW_INST");
            unsetenv("KWC_PROG_FILE");
            pk_layer_interrupt_in_call(call, nth);
            const int status = program_main(static_cast<int>(argv.size()), argv.data());
            std::fflush(stdout);
            std::fflush(stderr);
            _exit(status);
        }
        InterruptedRun run;
        int wait_status = 0;
        if (child > 0 && waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status))
            run.exit_status = WEXITSTATUS(wait_status);
        return collect(run);
    }

    InterruptedRun collect(InterruptedRun run) const {
        run.output = read_file(dir + "/stdout.txt");
        run.errors = read_file(dir + "/stderr.txt");
        run.progress = read_file(dir + "/progress.log");
        run.confirm = read_file(dir + "/kw_confirm5");
        return run;
    }

    std::string dir, model;
};

}  // namespace

// An interrupt inside one solid's kernel work (the third solid's topology
// call) and inside the tessellation of the third body in the JT write: that
// solid is reported not written, the summary counts it failed, the file is
// incomplete with the other solids in it, and the confirm code is that of a
// write problem (2).
TEST_F(InterruptTranslation, AnInterruptedKernelOperationFailsItsSolid) {
    struct Case {
        const char* where;
        const char* call;
        const char* error;
    };
    const Case cases[] = {
        {"in the solid's kernel work", "CRTOBY", "Solid GCO Id %d not written: interrupted during its kernel work"},
        {"in the JT write", "pk_facet_body",
         "Solid GCO Id %d not written: the JT write was interrupted while it was tessellated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        std::remove((dir + "/kw_confirm5").c_str());
        std::remove((dir + "/jt/out.jt").c_str());
        const InterruptedRun run = run_interrupting(6, c.call, 3);
        ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
        EXPECT_NE(run.errors.find("The translation was interrupted"), std::string::npos) << run.errors;
        EXPECT_EQ(run.output.find("successfully created"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Incomplete JT file created"), std::string::npos) << run.output;
        EXPECT_NE(run.progress.find(summary_row(6, 5, 1)), std::string::npos) << run.progress;
        // The failed solid's row names it; its error the same solid.
        const int failed_id = first_number_of_row(line_below(run.progress, "| Bsol gco id |", 2));
        ASSERT_GE(failed_id, 0) << run.progress;
        char error[160];
        std::snprintf(error, sizeof error, c.error, failed_id);
        EXPECT_NE(run.errors.find(error), std::string::npos) << run.errors;
        EXPECT_NE(run.progress.find(error), std::string::npos) << run.progress;
        EXPECT_EQ(run.confirm.substr(0, 2), "2,") << run.confirm;
        EXPECT_EQ(cylinders_in(dir + "/jt/out.jt"), (std::set<int>{0, 1, 3, 4, 5}));
    }
}

// Without an interrupt the same model is written whole and confirmed 0: the
// hook and the counts change nothing else.
TEST_F(InterruptTranslation, WithoutAnInterruptEverySolidIsWritten) {
    const InterruptedRun run = run_interrupting(6, "pk_facet_body", 0);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    EXPECT_EQ(run.errors.find("interrupted"), std::string::npos) << run.errors;
    EXPECT_NE(run.output.find("JT file successfully created"), std::string::npos) << run.output;
    EXPECT_NE(run.progress.find(summary_row(6, 6, 0)), std::string::npos) << run.progress;
    EXPECT_EQ(run.confirm.substr(0, 2), "0,") << run.confirm;
    EXPECT_EQ(cylinders_in(dir + "/jt/out.jt"), (std::set<int>{0, 1, 2, 3, 4, 5}));
}

// A real SIGINT sent to the built program while it writes the JT file of 80
// solids: the program goes on to the end, never says the file was created
// successfully, confirms a write problem, and every solid the summary counts
// successful is in the file.
TEST_F(InterruptTranslation, SigintToTheRunningProgramIsReportedHonestly) {
    const std::string program = program_run::build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(exists(program)) << program;
    constexpr int kSolids = 80;
    ASSERT_TRUE(save_catia_file(model, write_catia_model(row_of_cylinders(kSolids))));
    const program_run::StartedRun started = program_run::start_binary(
        program, {model, dir + "/jt/out.jt", "progress_file", dir + "/progress.log", "confirm", "5"}, dir);
    ASSERT_GT(started.pid, 0);
    // Once the JT write has begun (the export's banner is in the progress
    // file), the interrupt lands in the write.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    bool writing = false;
    while (!writing && std::chrono::steady_clock::now() < give_up) {
        writing = read_file(dir + "/progress.log").find("Exporting Parts") != std::string::npos;
        if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        int status = 0;
        if (waitpid(started.pid, &status, WNOHANG) == started.pid) FAIL() << "ended before its write";
    }
    ASSERT_TRUE(writing);
    ASSERT_EQ(kill(started.pid, SIGINT), 0);
    int wait_status = 0;
    ASSERT_EQ(waitpid(started.pid, &wait_status, 0), started.pid);
    ASSERT_TRUE(WIFEXITED(wait_status));
    InterruptedRun run;
    run.exit_status = WEXITSTATUS(wait_status);
    run = collect(run);
    EXPECT_EQ(run.exit_status, 0) << run.output << run.errors;
    EXPECT_NE(run.errors.find("The translation was interrupted"), std::string::npos) << run.errors;
    EXPECT_EQ(run.output.find("successfully created"), std::string::npos) << run.output;
    EXPECT_EQ(run.confirm.substr(0, 2), "2,") << run.confirm;
    // The summary's successful count is the number of solids in the file.
    const std::string row = line_below(run.progress, "| B solids    |", 2);
    int processed = 0, successful = 0, failed = 0;
    ASSERT_EQ(std::sscanf(row.c_str(), " | %d | %d | %d", &processed, &successful, &failed), 3) << run.progress;
    EXPECT_EQ(processed, kSolids);
    EXPECT_EQ(successful + failed, kSolids);
    EXPECT_EQ(static_cast<int>(cylinders_in(dir + "/jt/out.jt").size()), successful);
}
