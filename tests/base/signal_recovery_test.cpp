// Signal recovery: raised signals inside recovery points, nested points, the
// stack at its edges, and real faults in a child process, with and without a
// recovery point (the end of the program and its exit status).
#include "base/signal_recovery.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Outcome of a function run in a child process with its standard output and
// standard error captured together, in the order they were written.
struct ChildOutcome {
    bool exited = false;   // ended through exit or _exit
    int exit_status = -1;  // the 8-bit status when exited
    int end_signal = 0;    // the signal that ended it otherwise
    std::string output;    // everything written to standard output and standard error
};

ChildOutcome run_in_child(const std::function<void()>& body) {
    ChildOutcome outcome;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        ADD_FAILURE() << "pipe failed";
        return outcome;
    }
    std::fflush(stdout);
    pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return outcome;
    }
    if (child == 0) {
        close(pipe_ends[0]);
        dup2(pipe_ends[1], STDOUT_FILENO);
        dup2(pipe_ends[1], STDERR_FILENO);
        close(pipe_ends[1]);
        body();
        std::fflush(stdout);
        _exit(0);
    }
    close(pipe_ends[1]);
    char buffer[512];
    ssize_t n;
    while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
        outcome.output.append(buffer, static_cast<size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.end_signal = WTERMSIG(status);
    }
    return outcome;
}

// A real segmentation fault: a write into a page that allows no access.
void write_to_protected_page() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) std::abort();
    *static_cast<volatile int*>(page) = 1;
}

// A real floating-point error: integer division by zero (left unchecked here
// so that the processor, not the sanitizer, reports it).
__attribute__((no_sanitize("undefined"), noinline)) int divide(int a, int b) {
    volatile int numerator = a;
    volatile int denominator = b;
    return numerator / denominator;
}

volatile int divisor_zero = 0;
volatile int quotient_sink = 0;   // keeps the divisions from being dropped

// Runs work under a recovery point; the signal that resumed the point, or 0.
int run_under_point(void (*work)()) {
    if (push_recovery_point() != 0) return -1;
    if (sigsetjmp(innermost_recovery_context(), 1) != 0) return last_recovery_signal();
    work();
    pop_recovery_point();
    return 0;
}

void raise_fpe() { std::raise(SIGFPE); }
void raise_ill() { std::raise(SIGILL); }
void raise_int() { std::raise(SIGINT); }
void do_nothing() {}

}  // namespace

TEST(SignalRecoveryTest, TerminationMessages) {
    struct Case {
        int signal_number;
        const char* text;
    };
    const Case cases[] = {
        {4, "Program terminating  due to too many illegal instructions\n\n"},
        {8, "Program terminating  due to too many floating point errors\n\n"},
        {11, "Program terminating  due to segmentation violation\n\n"},
        {0, "Program terminating  due to unknown error\n\n"},
        {2, "Program terminating  due to unknown error (signal 2)\n\n"},
        {15, "Program terminating  due to unknown error (signal 15)\n\n"},
    };
    for (const Case& c : cases) {
        char buffer[128];
        int length = format_termination_message(c.signal_number, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text) << "signal " << c.signal_number;
        EXPECT_EQ(length, static_cast<int>(std::string(c.text).size()));
    }
    char small[10];
    EXPECT_EQ(format_termination_message(11, small, sizeof small), 9);
    EXPECT_STREQ(small, "Program t");
}

TEST(SignalRecoveryTest, RaisedSignalsBecomeErrorReturns) {
    const int depth = recovery_depth();
    EXPECT_EQ(run_under_point(raise_fpe), SIGFPE);
    EXPECT_EQ(recovery_depth(), depth);
    EXPECT_EQ(last_recovery_signal(), SIGFPE);
    EXPECT_EQ(run_under_point(raise_ill), SIGILL);
    EXPECT_EQ(run_under_point(raise_int), SIGINT);
    EXPECT_EQ(recovery_depth(), depth);
    EXPECT_EQ(run_under_point(do_nothing), 0);
    EXPECT_EQ(recovery_depth(), depth);
}

TEST(SignalRecoveryTest, InnerFaultLeavesOuterPoint) {
    const int depth = recovery_depth();
    volatile int outer_resumed = 0;
    volatile int inner_signal = 0;
    ASSERT_EQ(push_recovery_point(), 0);
    if (sigsetjmp(innermost_recovery_context(), 1) != 0) {
        outer_resumed = 1;
    } else {
        ASSERT_EQ(push_recovery_point(), 0);
        if (sigsetjmp(innermost_recovery_context(), 1) != 0) {
            inner_signal = last_recovery_signal();
        } else {
            std::raise(SIGSEGV);
            pop_recovery_point();
        }
        EXPECT_EQ(recovery_depth(), depth + 1);   // the outer point is still there
        pop_recovery_point();
    }
    EXPECT_EQ(outer_resumed, 0);
    EXPECT_EQ(inner_signal, SIGSEGV);
    EXPECT_EQ(recovery_depth(), depth);
}

TEST(SignalRecoveryTest, FaultAfterInnerPopResumesOuterPoint) {
    const int depth = recovery_depth();
    volatile int outer_signal = 0;
    ASSERT_EQ(push_recovery_point(), 0);
    if (sigsetjmp(innermost_recovery_context(), 1) != 0) {
        outer_signal = last_recovery_signal();
    } else {
        ASSERT_EQ(push_recovery_point(), 0);
        if (sigsetjmp(innermost_recovery_context(), 1) == 0) pop_recovery_point();
        std::raise(SIGFPE);
        pop_recovery_point();
    }
    EXPECT_EQ(outer_signal, SIGFPE);
    EXPECT_EQ(recovery_depth(), depth);
}

TEST(SignalRecoveryTest, PushCopiesEnclosingContext) {
    // A fault between a push and the caller's own save resumes the enclosing point.
    volatile int outer_signal = 0;
    const int depth = recovery_depth();
    ASSERT_EQ(push_recovery_point(), 0);
    if (sigsetjmp(innermost_recovery_context(), 1) != 0) {
        outer_signal = last_recovery_signal();
    } else {
        ASSERT_EQ(push_recovery_point(), 0);
        std::raise(SIGILL);
        pop_recovery_point();
        pop_recovery_point();
    }
    EXPECT_EQ(outer_signal, SIGILL);
    // The inner point was consumed by the fault; the outer one is still pushed.
    EXPECT_EQ(recovery_depth(), depth + 1);
    pop_recovery_point();
    EXPECT_EQ(recovery_depth(), depth);
}

TEST(SignalRecoveryTest, PopOnEmptyStackDoesNothing) {
    install_signal_handlers(2, 100, 100, 100);
    while (recovery_depth() > 0) pop_recovery_point();
    pop_recovery_point();
    EXPECT_EQ(recovery_depth(), 0);
}

TEST(SignalRecoveryTest, RealSegmentationFaultInsidePoint) {
    ChildOutcome outcome = run_in_child([] {
        int s = run_under_point(write_to_protected_page);
        std::printf("recovered %d depth %d\n", s, recovery_depth());
    });
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.output, "recovered 11 depth 0\n");
}

TEST(SignalRecoveryTest, RealDivisionByZeroInsidePoint) {
    ChildOutcome outcome = run_in_child([] {
        int s = run_under_point([] { quotient_sink = divide(1, divisor_zero); });
        std::printf("recovered %d\n", s);
        // The handler is still in place for a second fault.
        s = run_under_point([] { quotient_sink = divide(2, divisor_zero); });
        std::printf("recovered %d\n", s);
    });
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.output, "recovered 8\nrecovered 8\n");
}

TEST(SignalRecoveryTest, RealFaultsWithoutPointEndTheProgram) {
    struct Case {
        void (*fault)();
        const char* reason;
    };
    const Case cases[] = {
        {write_to_protected_page, " due to segmentation violation\n"},
        {[] { quotient_sink = divide(3, divisor_zero); }, " due to too many floating point errors\n"},
        {[] { std::raise(SIGINT); }, " due to unknown error (signal 2)\n"},
    };
    for (const Case& c : cases) {
        ChildOutcome outcome = run_in_child([&c] {
            install_signal_handlers(2, 100, 100, 100);
            while (recovery_depth() > 0) pop_recovery_point();
            std::printf("before the fault\n");   // left in the buffer on purpose
            c.fault();
            std::printf("not reached\n");
        });
        EXPECT_TRUE(outcome.exited) << c.reason;
        // -999 as an 8-bit exit status.
        EXPECT_EQ(outcome.exit_status, 25) << c.reason;
        EXPECT_EQ(outcome.exit_status, KW_FAULT_EXIT_STATUS & 0xFF);
        EXPECT_EQ(outcome.output,
                  std::string("before the fault\nProgram terminating ") + c.reason + "\n");
    }
}

TEST(SignalRecoveryTest, FirstCallPopInstallsHandlers) {
    ChildOutcome outcome = run_in_child([] {
        pop_recovery_point();
        struct sigaction current;
        sigaction(SIGSEGV, nullptr, &current);
        std::printf("installed %d depth %d\n", current.sa_handler == on_signal ? 1 : 0,
                    recovery_depth());
        std::fflush(stdout);
        write_to_protected_page();
    });
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_status, 25);
    EXPECT_EQ(outcome.output,
              "installed 1 depth 0\nProgram terminating  due to segmentation violation\n\n");
}
