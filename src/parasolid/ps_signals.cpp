// Signals during kernel work: the handler, its installation and the recovery
// point around each piece of kernel work.
//
// The handler runs on the interrupted thread at any instruction, inside the
// allocator or a stream function as well: it formats its numbers by hand into
// buffers on its stack and writes with write(2) alone
// (log_error_from_signal_handler), and it never returns into an instruction
// that faulted (an interrupt faults no instruction: it returns from one). An illegal instruction or a floating-point error returns to
// the very instruction that raised it, which would raise it again for ever;
// so when kernel work is the innermost recovery point the handler resumes that
// point instead, and the work fails with its messages written outside the
// handler.
#include "parasolid/ps_signals.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "base/message_log.h"
#include "base/run_status.h"
#include "base/signal_recovery.h"
#include "parasolid/body_builder_output.h"
#include "platform/pk/pk_classic.h"

namespace {

const int kHandledSignals[] = {SIGSEGV, SIGINT, SIGILL, SIGFPE};

// Recovery depth of the innermost kernel work's point (1 for the outermost
// point of the stack); 0 while no kernel work runs.
volatile sig_atomic_t kernel_work_depth = 0;

// Set once set_ps_signal_handlers has been called: the program's own handler
// (base/signal_recovery.h) installs itself again whenever it resumes a point,
// so the kernel's handler is put back around every piece of kernel work.
volatile sig_atomic_t handlers_wanted = 0;

// Interrupts caught by the handler (ps_interrupts_caught).
volatile sig_atomic_t interrupts_caught = 0;

void on_kernel_signal(int signal_number, siginfo_t* info, void*) {
    ps_signal_handler(signal_number, info ? info->si_code : 0);
}

void install_kernel_handlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = on_kernel_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    for (int s : kHandledSignals) sigaction(s, &action, nullptr);
}

void reinstall_kernel_handlers() {
    if (handlers_wanted) install_kernel_handlers();
}

// A line built on the stack from text and numbers, for the handler.
class SignalLine {
public:
    // Each piece keeps room for the newline and the terminator.
    SignalLine& text(const char* t) {
        append_text(buffer_, kSize - 1, &length_, t);
        return *this;
    }
    SignalLine& number(int value) {
        append_number(buffer_, kSize - 1, &length_, value);
        return *this;
    }
    // Ends the line and writes it to the progress file and the console.
    void write() {
        buffer_[length_++] = '\n';
        buffer_[length_] = '\0';
        log_error_from_signal_handler(buffer_);
    }

private:
    static constexpr int kSize = 128;
    char buffer_[kSize];
    int length_ = 0;
};

bool kernel_work_is_innermost() {
    const int depth = kernel_work_depth;
    return depth > 0 && depth == recovery_depth();
}

}  // namespace

void ps_signal_handler(int signal_number, int code) {
    SignalLine()
        .text("SIGNAL ")
        .number(signal_number)
        .text(" CODE ")
        .number(code)
        .text(" caught by Parasolid signal handler ")
        .write();
    int how = 2;
    int abort_ifail = 0;
    KABORT(&how, &abort_ifail);
    if (signal_number == SIGINT) interrupts_caught = interrupts_caught + 1;

    if (!kernel_work_is_innermost()) {
        // Outside kernel work an interrupt only stops whatever kernel call
        // may run (the writers see it counted); other signals are the
        // program's own recovery's.
        if (signal_number == SIGINT) return;
        on_signal(signal_number);
        return;
    }
    if (signal_number == SIGINT || signal_number == SIGILL || signal_number == SIGFPE) {
        SignalLine().text("Error - KABORT failure ").number(abort_ifail).write();
        SignalLine().text("Attempt to resume after system error code ").number(signal_number).write();
        error_counter = 1;
        // An interrupt is not raised by the instruction it arrives at: the
        // handler returns, and the kernel call under way stops at its next
        // check with its code, unwinding and freeing as it goes (a jump out
        // of it would leave its memory and its objects behind).
        if (signal_number == SIGINT) return;
        on_signal(signal_number);   // resumes the kernel work's point
        return;
    }
    SignalLine().text("Attempt to restart after catastrophic error has failed").write();
    SignalLine().text("Program terminating").write();
    _exit(KW_FAULT_EXIT_STATUS);
}

int ps_interrupts_caught() { return interrupts_caught; }

void set_ps_signal_handlers() {
    handlers_wanted = 1;
    install_kernel_handlers();
}

int run_kernel_work(int gco_id, int (*work)(void* context), void* context) {
    if (!work) return -1;
    if (push_recovery_point() != 0) {
        log_error("Kernel work on GCO Id %d not started: no memory for its recovery point\n", gco_id);
        return -1;
    }
    reinstall_kernel_handlers();
    const sig_atomic_t enclosing = kernel_work_depth;
    if (sigsetjmp(innermost_recovery_context(), 1) != 0) {
        // A signal stopped the work; its point is gone already. The kernel's
        // abort request is forgotten by the next kernel call as it starts.
        kernel_work_depth = enclosing;
        reinstall_kernel_handlers();
        log_error("Kernel work on GCO Id %d stopped by signal %d\n", gco_id, last_recovery_signal());
        return -1;
    }
    kernel_work_depth = recovery_depth();
    int result = -1;
    try {
        result = work(context);
    } catch (...) {
        kernel_work_depth = enclosing;
        pop_recovery_point();
        reinstall_kernel_handlers();
        throw;
    }
    kernel_work_depth = enclosing;
    pop_recovery_point();
    reinstall_kernel_handlers();
    return result;
}
