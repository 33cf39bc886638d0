// Signals during kernel work.
//
// set_ps_signal_handlers (body_builder_output.h) installs ps_signal_handler
// for segmentation faults, interrupts, illegal instructions and
// floating-point errors. Kernel work runs inside run_kernel_work, which sets
// a recovery point around it: a signal during the work aborts the kernel
// operation. An interrupt then returns, so that the call under way stops at
// its next check and fails with its code, freeing what it made, and the
// writers see the interrupt counted (ps_interrupts_caught); an illegal
// instruction or a floating-point error resumes at the point, so that the
// work fails with its messages and the translation goes on; a segmentation
// fault ends the program with status -999. Outside kernel work the handler leaves the
// signal to the program's own recovery (base/signal_recovery.h). The handler
// writes its messages with async-signal-safe calls only.
#ifndef KW_PARASOLID_PS_SIGNALS_H
#define KW_PARASOLID_PS_SIGNALS_H

#include <type_traits>

// The handler: signal number and the signal's code (0 when unknown).
void ps_signal_handler(int signal_number, int code);

// Interrupts the handler has caught in this process, inside kernel work or
// outside it. An interrupt stops the kernel operation under way, so the
// writers compare the count before and after a piece of output: when it
// moved, that output is incomplete and is reported failed, never written
// as whole.
int ps_interrupts_caught();

// Runs work(context) (the kernel work for GCO entity gco_id) inside a
// recovery point. Returns what work returned; when an illegal instruction or
// a floating-point error stopped the work, -1 after an error line naming the
// entity and the signal.
int run_kernel_work(int gco_id, int (*work)(void* context), void* context);

// Convenience for a callable: run_kernel_work(gco_id, f) with f() -> int.
template <typename F>
int run_kernel_work(int gco_id, F&& f) {
    using Callable = std::remove_reference_t<F>;
    return run_kernel_work(
        gco_id, [](void* context) { return (*static_cast<Callable*>(context))(); },
        const_cast<void*>(static_cast<const void*>(&f)));
}

#endif
