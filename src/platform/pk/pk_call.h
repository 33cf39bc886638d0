// The guard every entry point of the kernel layer runs its work in.
// Internal to src/platform/pk/.
//
// The guard answers for the call: a test hook armed for the call's name
// gives its code at once; otherwise an abort request from before the call is
// forgotten (then a test hook may raise an interrupt, as a user's would
// arrive during the call), the call's time budget is not started yet, the work runs, and any exception it throws becomes a
// code (an Open CASCADE Standard_Failure the call's failure code, running out
// of memory KI_out_of_memory, anything else KI_internal_failure). A classic
// call leaves the code in its ifail cell; a PK call returns it, after
// handing a failure to the registered error handler.
//
//   void COLIST(const int* list, int* count, int* ifail) {
//       pk_layer::classic_call("COLIST", ifail, [&]() -> int { ...; return KI_no_errors; });
//   }
//
// Work that changes the session does its checks and its allocations before
// its first change, so a code other than 0 leaves the session as it was.
#ifndef KW_PLATFORM_PK_PK_CALL_H
#define KW_PLATFORM_PK_PK_CALL_H

#include <atomic>

#include "platform/pk/pk.h"

namespace pk_layer {

// What the guard reads on every call (pk_call.cpp).
extern int armed_hooks;                // test hooks armed
extern std::atomic<bool> abort_flag;   // set by KABORT
extern bool budget_running;            // the call's time budget has started (pk_occt.h)

// What a test hook arms for a call: the code it answers with (0 none) and
// the kind of exception it throws inside the guard (0 none).
struct HookAnswer {
    int code;
    int throw_kind;
    bool interrupt;  // the call raises SIGINT inside the guard
};
HookAnswer hook_answer(const char* name);
// Raises SIGINT, as a user's interrupt would arrive during the call.
void raise_interrupt_for_hook();
// Throws the test hook's exception of that kind.
[[noreturn]] void throw_for_hook(int kind);
// Inside a catch handler: the code of the exception being handled.
int code_of_exception(int occt_failure_code) noexcept;

// Hands a PK call's failure to the registered error handler, if any.
void report_pk_error(const char* name, int code);

// Runs work() under the guard and gives its code. occt_failure_code is the
// answer to an Open CASCADE failure inside the work. Inline: a list call
// costs little more than its copy.
template <class Work>
int guarded(const char* name, Work& work, int occt_failure_code = KI_invalid_geometry) {
    HookAnswer hook = {KI_no_errors, 0, false};
    if (armed_hooks > 0) {
        hook = hook_answer(name);
        if (hook.code != KI_no_errors) return hook.code;
    }
    // A call is the operation under way: an abort asked for before it is
    // forgotten. (Calls do not call each other, so every call is outermost.)
    abort_flag.store(false, std::memory_order_relaxed);
    budget_running = false;
    try {
        if (hook.interrupt) raise_interrupt_for_hook();
        if (hook.throw_kind != 0) throw_for_hook(hook.throw_kind);
        return work();
    } catch (...) {
        return code_of_exception(occt_failure_code);
    }
}

// A classic call: does nothing without an ifail cell.
template <class Work>
void classic_call(const char* name, int* ifail, Work&& work) {
    if (!ifail) return;
    *ifail = guarded(name, work);
}

// A PK call.
template <class Work>
PK_ERROR_code_t pk_call(const char* name, Work&& work) {
    const int code = guarded(name, work);
    if (code != KI_no_errors) report_pk_error(name, code);
    return code;
}

}  // namespace pk_layer

#endif
