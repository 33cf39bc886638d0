// The entry-point guard (pk_call.h), the test hooks, the abort request and
// the progress indicator that carries it to Open CASCADE (pk_occt.h), and
// the error callbacks.
#include "platform/pk/pk_call.h"

#include <Message_ProgressRange.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_internal.h"
#include "platform/pk/pk_occt.h"
#include "platform/pk/pk_session.h"

namespace pk_layer {

namespace {

// --- Test hooks ---------------------------------------------------------------

// A call armed by pk_layer_fail_call or pk_layer_throw_in_call.
struct Hook {
    char name[32];   // the call's name
    int code;        // code it answers with; 0 none
    int throw_kind;  // 1 Standard_Failure, 2 another exception, 0 none
    int interrupt_at; // the call, counted from 1, that raises SIGINT; 0 none
};
constexpr int kMaxHooks = 32;
Hook hooks[kMaxHooks];  // the first armed_hooks entries are in use

// Plain reads of a fixed table: KABORT may look here from a signal handler.
const Hook* find_hook(const char* name) {
    for (int i = 0; i < armed_hooks; ++i)
        if (std::strcmp(hooks[i].name, name) == 0) return &hooks[i];
    return nullptr;
}

void drop_if_unarmed(Hook* hook) {
    if (hook->code == 0 && hook->throw_kind == 0 && hook->interrupt_at == 0) *hook = hooks[--armed_hooks];
}

void arm_hook(const char* name, int code, int throw_kind, bool set_code) {
    if (!name || std::strlen(name) >= sizeof hooks[0].name) return;
    Hook* hook = const_cast<Hook*>(find_hook(name));
    if (!hook) {
        if (armed_hooks == kMaxHooks) return;
        hook = &hooks[armed_hooks++];
        std::strcpy(hook->name, name);
        hook->code = 0;
        hook->throw_kind = 0;
        hook->interrupt_at = 0;
    }
    if (set_code)
        hook->code = code;
    else
        hook->throw_kind = throw_kind;
    drop_if_unarmed(hook);
}

void arm_interrupt(const char* name, int nth) {
    if (!name || std::strlen(name) >= sizeof hooks[0].name) return;
    Hook* hook = const_cast<Hook*>(find_hook(name));
    if (!hook) {
        if (nth <= 0 || armed_hooks == kMaxHooks) return;
        hook = &hooks[armed_hooks++];
        std::strcpy(hook->name, name);
        hook->code = 0;
        hook->throw_kind = 0;
    }
    hook->interrupt_at = nth > 0 ? nth : 0;
    drop_if_unarmed(hook);
}

}  // namespace

int armed_hooks = 0;

// --- Abort --------------------------------------------------------------------

// Set by KABORT (possibly in a signal handler), forgotten when an outermost
// call starts.
std::atomic<bool> abort_flag(false);
static_assert(std::atomic<bool>::is_always_lock_free, "KABORT must be safe in a signal handler");

// The time budget of a call (seconds; 0 or less: none), and the moment the
// running call's budget ends once it has started.
namespace {
constexpr double kDefaultTimeBudget = 300.0;
double time_budget = kDefaultTimeBudget;
std::chrono::steady_clock::time_point budget_end;
}  // namespace

bool budget_running = false;

int stop_requested() {
    if (abort_flag.load(std::memory_order_relaxed)) return KI_aborted;
    if (!(time_budget > 0.0)) return KI_no_errors;
    const auto now = std::chrono::steady_clock::now();
    if (!budget_running) {
        budget_running = true;
        budget_end = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(time_budget));
        return KI_no_errors;
    }
    return now > budget_end ? KI_over_time_budget : KI_no_errors;
}

Standard_Boolean AbortProgress::UserBreak() { return stop_requested() != KI_no_errors; }

void AbortProgress::Show(const Message_ProgressScope&, const Standard_Boolean) {}

bool progress_break_requested() {
    Handle(AbortProgress) progress = new AbortProgress();
    return progress->Start().UserBreak();
}

// --- The guard ------------------------------------------------------------------

HookAnswer hook_answer(const char* name) {
    Hook* hook = const_cast<Hook*>(find_hook(name));
    if (!hook) return {KI_no_errors, 0, false};
    bool interrupt = false;
    if (hook->interrupt_at > 0 && --hook->interrupt_at == 0) {
        interrupt = true;
        const HookAnswer answer = {hook->code, hook->throw_kind, interrupt};
        drop_if_unarmed(hook);
        return answer;
    }
    return {hook->code, hook->throw_kind, interrupt};
}

void raise_interrupt_for_hook() { std::raise(SIGINT); }

void throw_for_hook(int kind) {
    if (kind == 1) throw Standard_Failure("test hook");
    throw std::runtime_error("test hook");
}

int code_of_exception(int occt_failure_code) noexcept {
    try {
        throw;
    } catch (const Standard_Failure&) {
        return occt_failure_code;
    } catch (const std::bad_alloc&) {
        return KI_out_of_memory;
    } catch (...) {
        return KI_internal_failure;
    }
}

void report_pk_error(const char* name, int code) {
    if (!pk_layer_is_running()) return;
    const PK_ERROR_handler_t handler = session().callbacks.handler_fn;
    if (!handler) return;
    PK_ERROR_sf_t error = {name, code};
    try {
        handler(&error);
    } catch (...) {
        // A handler's own failure does not change the call's answer.
    }
}

}  // namespace pk_layer

using pk_layer::pk_call;
using pk_layer::session;

extern "C" void KABORT(const int*, int* ifail) {
    // No guard and no session: only the flag, so that a signal handler may call it.
    if (pk_layer::armed_hooks > 0) {
        const pk_layer::Hook* hook = pk_layer::find_hook("KABORT");
        if (hook && hook->code != 0) {
            if (ifail) *ifail = hook->code;
            return;
        }
    }
    pk_layer::abort_flag.store(true, std::memory_order_relaxed);
    if (ifail) *ifail = KI_no_errors;
}

extern "C" PK_ERROR_code_t PK_ERROR_ask_callbacks(PK_ERROR_frustrum_t* callbacks) {
    return pk_call("PK_ERROR_ask_callbacks", [&]() -> int {
        if (!callbacks) return KI_null_argument;
        *callbacks = session().callbacks;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_ERROR_register_callbacks(PK_ERROR_frustrum_t callbacks) {
    return pk_call("PK_ERROR_register_callbacks", [&]() -> int {
        session().callbacks = callbacks;
        return KI_no_errors;
    });
}

extern "C" void pk_layer_fail_call(const char* name, int code) { pk_layer::arm_hook(name, code, 0, true); }

extern "C" void pk_layer_throw_in_call(const char* name, int kind) {
    pk_layer::arm_hook(name, 0, kind == 1 || kind == 2 ? kind : 0, false);
}

extern "C" void pk_layer_interrupt_in_call(const char* name, int nth) { pk_layer::arm_interrupt(name, nth); }

extern "C" void pk_layer_set_time_budget(double seconds) {
    pk_layer::time_budget = std::isnan(seconds) ? 0.0 : std::min(seconds, 1e9);
}

extern "C" double pk_layer_time_budget(void) { return pk_layer::time_budget; }

extern "C" int pk_layer_reset(void) {
    pk_layer_stop();
    pk_layer::armed_hooks = 0;
    pk_layer::time_budget = pk_layer::kDefaultTimeBudget;
    pk_layer::abort_flag.store(false, std::memory_order_relaxed);
    return pk_layer_start();
}
