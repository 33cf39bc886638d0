// The guard every entry point of the kernel layer runs its work in.
// Internal to src/platform/pk/.
//
// The guard answers for the call: a test hook armed for the call's name
// gives its code at once; otherwise a pending abort request from before the
// call is forgotten, the work runs, and any exception it throws becomes a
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

#include "platform/pk/pk.h"

namespace pk_layer {

// Runs work(context) under the guard and gives its code. occt_failure_code
// is the answer to an Open CASCADE failure inside the work.
using CallWork = int (*)(void* context);
int run_guarded(const char* name, CallWork work, void* context, int occt_failure_code);

// Hands a PK call's failure to the registered error handler, if any.
void report_pk_error(const char* name, int code);

template <class Work>
int guarded(const char* name, Work& work, int occt_failure_code = KI_invalid_geometry) {
    return run_guarded(name, [](void* context) -> int { return (*static_cast<Work*>(context))(); }, &work,
                       occt_failure_code);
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
