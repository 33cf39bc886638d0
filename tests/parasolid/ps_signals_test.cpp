// Signals during kernel work. Each test runs in a process of its own: the
// handlers and the recovery stack are process-wide.
//
// A floating-point error and an illegal instruction are raised by real
// faulting instructions where the machine allows: the handler must not return
// into them (they would fault again at once, for ever), but resume the
// recovery point around the kernel work.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/signal_recovery.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_signals.h"
#include "support/own_process.h"
#include "support/test_output_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Faults as the machine raises them: an integer division by zero (SIGFPE,
// code FPE_INTDIV) and an undefined instruction (SIGILL, code ILL_ILLOPN).
// Elsewhere the signal is raised (code SI_TKILL).
void divide_by_zero() {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("xorl %%ecx, %%ecx\n\tmovl $1, %%eax\n\tcltd\n\tidivl %%ecx" ::: "eax", "ecx", "edx", "cc");
#else
    raise(SIGFPE);
#endif
}

void illegal_instruction() {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("ud2");
#else
    raise(SIGILL);
#endif
}

void interrupt() { raise(SIGINT); }

struct SignalCase {
    int signal_number;
    const char* code;   // the signal's code as the handler reports it
    void (*raise_it)();
};
const SignalCase kSignalsInWork[] = {
#if defined(__x86_64__) || defined(__i386__)
    {SIGFPE, "1", divide_by_zero},
    {SIGILL, "2", illegal_instruction},
#else
    {SIGFPE, "-6", divide_by_zero},
    {SIGILL, "-6", illegal_instruction},
#endif
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string log_path(const char* name) { return std::string(KW_TEST_OUTPUT_DIR) + "/ps_signals_" + name + ".log"; }

// In the child: default options with errors on and the console off, a new
// progress file, the program's own handlers and then the kernel's, a count of
// no errors.
FILE* start_child(const char* name, bool console = false) {
    install_signal_handlers(2, 100, 100, 100);
    reset_run_options(run_options);
    run_options.errors = 1;
    run_options.screenprint = console ? 1 : 0;
    FILE* log = std::fopen(log_path(name).c_str(), "w");
    EXPECT_NE(log, nullptr);
    set_progress_stream(log);
    error_counter = 0;
    set_ps_signal_handlers();
    return log;
}

}  // namespace

// A floating-point error and an illegal instruction inside kernel work: the
// work fails with -1 after the handler's lines and its own,
// the run counts the error, the recovery stack is as before, and the program
// goes on, catching the next signal the same way.
TEST(PsSignals, SignalInKernelWorkFailsTheWorkAlone) {
    KW_IN_OWN_PROCESS({
        start_child("in_work");
        for (int round = 0; round < 2; ++round) {
            for (const SignalCase& c : kSignalsInWork) {
                SCOPED_TRACE(c.signal_number);
                error_counter = 0;
                const std::string before = read_file(log_path("in_work"));
                const int result = run_kernel_work(40 + c.signal_number, [&]() {
                    c.raise_it();
                    return 5;
                });
                EXPECT_EQ(result, -1);
                EXPECT_EQ(error_counter, 1);
                EXPECT_EQ(recovery_depth(), 0);
                const std::string s = std::to_string(c.signal_number);
                const std::string expected = "SIGNAL " + s + " CODE " + c.code +
                                             " caught by Parasolid signal handler \n"
                                             "Error - KABORT failure 0\n"
                                             "Attempt to resume after system error code " +
                                             s + "\nKernel work on GCO Id " + std::to_string(40 + c.signal_number) +
                                             " stopped by signal " + s + "\n";
                EXPECT_EQ(read_file(log_path("in_work")), before + expected);
            }
        }
        // Work that is not stopped gives its own result.
        EXPECT_EQ(run_kernel_work(7, [] { return 3; }), 3);
    });
}

// An interrupt inside kernel work asks the kernel to stop and returns: the
// call under way fails with its code (the work sees it and decides), the
// run counts the error, the recovery point stays the work's, and the work
// gives its own result.
TEST(PsSignals, InterruptInKernelWorkReturnsToTheWork) {
    KW_IN_OWN_PROCESS({
        start_child("interrupt_in_work");
        error_counter = 0;
        int depth_inside = -1;
        const int result = run_kernel_work(42, [&]() {
            interrupt();
            depth_inside = recovery_depth();
            return 5;
        });
        EXPECT_EQ(result, 5);
        EXPECT_EQ(depth_inside, 1);
        EXPECT_EQ(recovery_depth(), 0);
        EXPECT_EQ(error_counter, 1);
        EXPECT_EQ(read_file(log_path("interrupt_in_work")),
                  "SIGNAL 2 CODE -6 caught by Parasolid signal handler \n"
                  "Error - KABORT failure 0\n"
                  "Attempt to resume after system error code 2\n");
    });
}

// A segmentation fault inside kernel work ends the program with -999 after
// the handler's lines, on the console and in the progress file.
TEST(PsSignals, SegmentationFaultInKernelWorkEndsTheProgram) {
    std::remove(log_path("segv").c_str());
    EXPECT_EXIT(
        {
            start_child("segv", true);
            run_kernel_work(9, [] {
                raise(SIGSEGV);
                return 0;
            });
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(KW_FAULT_EXIT_STATUS & 0xFF),
        "SIGNAL 11 CODE -?[0-9]+ caught by Parasolid signal handler \nAttempt to restart after catastrophic error "
        "has failed\nProgram terminating\n");
    const std::string log = read_file(log_path("segv"));
    EXPECT_THAT(log, HasSubstr(" caught by Parasolid signal handler \n"
                       "Attempt to restart after catastrophic error has failed\n"
                       "Program terminating\n"));
}

// Outside kernel work an interrupt only asks the kernel to stop and the
// program goes on where it was; no error is counted.
TEST(PsSignals, InterruptOutsideKernelWorkReturns) {
    KW_IN_OWN_PROCESS({
        start_child("interrupt");
        raise(SIGINT);
        EXPECT_EQ(error_counter, 0);
        EXPECT_EQ(read_file(log_path("interrupt")),
                  "SIGNAL 2 CODE -6 caught by Parasolid signal handler \n");
    });
}

// Every interrupt the handler catches is counted, inside kernel work and
// outside it, so that a writer can tell that the operation it waited on was
// stopped; the other signals it resumes from are not interrupts.
TEST(PsSignals, InterruptsAreCountedInsideAndOutsideKernelWork) {
    KW_IN_OWN_PROCESS({
        start_child("counted");
        const int before = ps_interrupts_caught();
        raise(SIGINT);
        EXPECT_EQ(ps_interrupts_caught(), before + 1);
        EXPECT_EQ(run_kernel_work(4, [] {
                      raise(SIGINT);
                      return 0;
                  }),
                  0);
        EXPECT_EQ(ps_interrupts_caught(), before + 2);
        EXPECT_EQ(run_kernel_work(5, [] {
                      illegal_instruction();
                      return 0;
                  }),
                  -1);
        EXPECT_EQ(run_kernel_work(6, [] { return 2; }), 2);
        EXPECT_EQ(ps_interrupts_caught(), before + 2);
    });
}

// Outside kernel work a floating-point error goes to the program's own
// recovery: the enclosing recovery point resumes. Kernel work inside a
// recovery point of the program's own fails alone and leaves that point.
TEST(PsSignals, FaultOutsideKernelWorkResumesTheProgramsOwnPoint) {
    KW_IN_OWN_PROCESS({
        start_child("outside");
        volatile int resumed = 0;
        if (push_recovery_point() == 0) {
            if (sigsetjmp(innermost_recovery_context(), 1) != 0) {
                resumed = last_recovery_signal();
            } else {
                divide_by_zero();
                pop_recovery_point();
            }
        }
        EXPECT_EQ(resumed, SIGFPE);
        EXPECT_EQ(recovery_depth(), 0);
        EXPECT_EQ(error_counter, 0);
        std::string log = read_file(log_path("outside"));
        EXPECT_THAT(log, HasSubstr("SIGNAL 8 CODE "));
        EXPECT_THAT(log, Not(HasSubstr("Attempt to resume")));

        // The kernel's handler is back for kernel work, inside a point of
        // the program's own.
        volatile int outer_resumed = 0;
        if (push_recovery_point() == 0) {
            if (sigsetjmp(innermost_recovery_context(), 1) != 0) {
                outer_resumed = 1;
            } else {
                EXPECT_EQ(run_kernel_work(3, [] {
                              illegal_instruction();
                              return 0;
                          }),
                          -1);
                EXPECT_EQ(recovery_depth(), 1);
                pop_recovery_point();
            }
        }
        EXPECT_EQ(outer_resumed, 0);
        log = read_file(log_path("outside"));
        EXPECT_THAT(log, HasSubstr("Attempt to resume after system error code 4\n"
                           "Kernel work on GCO Id 3 stopped by signal 4\n"));
    });
}
